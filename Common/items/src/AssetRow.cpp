// The asset's catalog row: fetching, writing, merging and the column getters
// and setters by access mode.
#include "Common/items/Asset.h"
#include "Common/items/ItemsTexts.h"
#include "AssetLock.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/imaging/Image.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Volumes.h"

#include "Platform/win32/WideString.h"
#include "FieldIds.h"
#include <string>
#include <vector>

namespace
{
// Ranges of field ids by where a file keeps them.
enum : int
{
    // Both ends count as inside the range: EmbedFields tests id >= 17 and id <= 38. It tests them
    // after the comment field and the IPTC range, and an id that fits none of the three falls
    // through to the EXIF writer.
    kOwnFirst = 17, // the own kind
    kOwnLast = 38,
};

// Folder kinds whose items never get the catalog-newer mark: archives (1),
// disc folders (4) and archive-like containers (8).
bool IsArchiveLikeKind(int kind) { return kind == 1 || kind == 4 || kind == 8; }

// Low-word columns that do not count when two known masks are compared.
constexpr DWORD kMergeIgnored =
    AssetColumn::FileTypeId | AssetColumn::FolderId | AssetColumn::Name | AssetColumn::FullPath;

// Turns a null text into an empty one, so that the result can go straight to wcscmp or a catalog
// look-up. The pointer is either the string's own text or a literal, so it must not be used after
// s is changed or destroyed.
const WCHAR* TextOf(const CWideString& s) { return s.GetText() ? s.GetText() : u""; }

// Null and empty count as the same text here, so setting a null text on an empty column is no
// change and does not mark the catalog newer. The comparison is exact: a change of letter case
// alone is a change.
bool SameText(const CWideString& a, const WCHAR* b) { return wcscmp(TextOf(a), b ? b : u"") == 0; }

// The cataloguing fields the row keeps in columns of its own.
struct CataloguingField
{
    int field;
    // Each entry of the table has its bit in one of the two words and 0 in the other.
    // SetCataloguingValue therefore tests each mask for zero before it compares.
    DWORD low, high;
};
// SetCataloguingValue uses the table to drop file values that a new column value replaces, and
// AnswerCataloguingField uses it to recognise the fields a column can answer. A field added here
// also needs a case in the switch of AnswerCataloguingField, which otherwise answers false for it.
constexpr CataloguingField kCataloguingFields[] = {
    {kFieldAuthor, AssetColumn::Author, 0},   {kFieldVorDate, AssetColumn::VorDate, 0},
    {kFieldCaption, AssetColumn::Caption, 0}, {kFieldNotes, AssetColumn::Notes, 0},
    {kFieldRating, AssetColumn::Rating, 0},   {kFieldTagged, 0, AssetColumn2::Tagged},
};

} // namespace

// ---- the row --------------------------------------------------------------------------------

CEntryAssetRec& CEntryAssetRec::operator=(const CEntryAssetRec& other)
{
    // The members are copied by hand because the field values sit behind a unique_ptr, which
    // cannot be copied by default. A new column has to be added to this list and to CopyColumn, or
    // it is lost when rows are copied or merged.
    if (this == &other)
        return *this;
    assetId = other.assetId;
    folderId = other.folderId;
    fileTypeId = other.fileTypeId;
    imageType = other.imageType;
    name = other.name;
    crc = other.crc;
    sortOrder = other.sortOrder;
    isReadOnly = other.isReadOnly;
    isHidden = other.isHidden;
    hasAudio = other.hasAudio;
    hasEmbeddedProfile = other.hasEmbeddedProfile;
    hasExifScan = other.hasExifScan;
    tagged = other.tagged;
    imageEdited = other.imageEdited;
    developed = other.developed;
    rppUsed = other.rppUsed;
    thumbnailRotated = other.thumbnailRotated;
    catalogNewer = other.catalogNewer;
    catalogInfoEmbedded = other.catalogInfoEmbedded;
    online = other.online;
    attributes = other.attributes;
    modified = other.modified;
    created = other.created;
    accessed = other.accessed;
    vorDate = other.vorDate;
    exifDate = other.exifDate;
    lastScan = other.lastScan;
    recordCreated = other.recordCreated;
    rawDate = other.rawDate;
    size = other.size;
    width = other.width;
    height = other.height;
    bitsPerPixel = other.bitsPerPixel;
    pageCount = other.pageCount;
    caption = other.caption;
    author = other.author;
    notes = other.notes;
    rpp = other.rpp;
    rating = other.rating;
    categorised = other.categorised;
    hasText = other.hasText;
    derived3 = other.derived3;
    // The map is copied in depth, so that the two rows never share field values: a change to one
    // does not show in the other. A row without a map gives a row without a map.
    fieldValues = other.fieldValues ? std::make_unique<CEntryFieldValueMap>(*other.fieldValues) : nullptr;
    // The masks go along with the values. The copy thus claims the same columns as known and still
    // has the same columns to write as the row it was made from.
    known[0] = other.known[0];
    known[1] = other.known[1];
    dirty[0] = other.dirty[0];
    dirty[1] = other.dirty[1];
    folderPath = other.folderPath;
    writeStatus = other.writeStatus;
    flags = other.flags;
    loadFlags = other.loadFlags;
    return *this;
}

// Copies the one column named by a single bit of the given mask word. It answers false for a bit
// without a case, such as FullPath in the low word, and then changes nothing. The known and dirty
// masks are left to the caller; MergeRecord sets the known bit only after a true answer.
bool CEntryAssetRec::CopyColumn(int word, DWORD bit, const CEntryAssetRec& from)
{
    using namespace AssetColumn;
    if (word == 0)
    {
        switch (bit)
        {
        case FileTypeId: fileTypeId = from.fileTypeId; return true;
        case FolderId: folderId = from.folderId; return true;
        case Name: name = from.name; return true;
        case Crc: crc = from.crc; return true;
        case SortOrder: sortOrder = from.sortOrder; return true;
        case IsReadOnly: isReadOnly = from.isReadOnly; return true;
        case IsHidden: isHidden = from.isHidden; return true;
        case HasAudio: hasAudio = from.hasAudio; return true;
        case HasEmbeddedProfile: hasEmbeddedProfile = from.hasEmbeddedProfile; return true;
        case Attributes: attributes = from.attributes; return true;
        case Modified: modified = from.modified; return true;
        case Created: created = from.created; return true;
        case Accessed: accessed = from.accessed; return true;
        case VorDate: vorDate = from.vorDate; return true;
        case ExifDate: exifDate = from.exifDate; return true;
        case LastScan: lastScan = from.lastScan; return true;
        case Size: size = from.size; return true;
        case Width: width = from.width; return true;
        case Height: height = from.height; return true;
        case BitsPerPixel: bitsPerPixel = from.bitsPerPixel; return true;
        case PageCount: pageCount = from.pageCount; return true;
        case ImageType: imageType = from.imageType; return true;
        case Caption: caption = from.caption; return true;
        case Author: author = from.author; return true;
        case Notes: notes = from.notes; return true;
        case Rating: rating = from.rating; return true;
        case HasExifScan: hasExifScan = from.hasExifScan; return true;
        case Categorised: categorised = from.categorised; return true;
        case HasText: hasText = from.hasText; return true;
        case Derived3: derived3 = from.derived3; return true;
        case RecordCreated: recordCreated = from.recordCreated; return true;
        default: return false;
        }
    }
    using namespace AssetColumn2;
    // Reached for any word other than 0, so callers must pass 0 or 1. The same bit value means a
    // different column in each word.
    switch (bit)
    {
    case Tagged: tagged = from.tagged; return true;
    case RawDate: rawDate = from.rawDate; return true;
    case Rpp: rpp = from.rpp; return true;
    case RppUsed: rppUsed = from.rppUsed; return true;
    case ThumbnailRotated: thumbnailRotated = from.thumbnailRotated; return true;
    case CatalogNewer: catalogNewer = from.catalogNewer; return true;
    case CatalogInfoEmbedded: catalogInfoEmbedded = from.catalogInfoEmbedded; return true;
    case ImageEdited: imageEdited = from.imageEdited; return true;
    case Developed: developed = from.developed; return true;
    case Online: online = from.online; return true;
    default: return false;
    }
}

// ---- entries, veto, ids ------------------------------------------------------------------------

bool CAsset::IsCatalogVetoed()
{
    // A folder item answers for itself through its own entry (which holds
    // this asset, so it lives while its caller is here); a file asks its
    // folder entry. Both may take DirEntryLock: asked before the asset lock.
    if (IsFolder(false))
    {
        CDirEntry* own = GetRegisteredEntry();
        // A folder item without a registered entry is not vetoed, and neither is a file without a
        // parent folder below.
        return own && own->IsCatalogVetoed();
    }
    const DirEntryRefCountPtr folder = GetParent();
    return !folder.IsNull() && folder->IsCatalogVetoed();
}

// Gives the folder id held in the row, 0 when there is none yet, without looking for it. Callers
// use it as a cheap test before GetFolderID, which may have to ask the folder entry and must then
// run without the asset's lock.
INT64 CAsset::KnownFolderID()
{
    AssetLock held(*this);
    return record->folderId;
}

INT64 CAsset::GetAssetID() const
{
    // The method is const and AssetLock takes a non-const asset, so the critical section is
    // entered and left by hand. No early return may be put between the two calls.
    EnterCriticalSection(&lock);
    const INT64 id = record->assetId;
    LeaveCriticalSection(&lock);
    return id;
}

// Answers from the row when it can, otherwise asks the parent folder's entry and keeps the result.
// Call it before taking the asset's lock; the methods below fetch the id first and pass it into
// their locked part for that reason. The answer is 0 when there is no parent or the folder has no
// catalog id.
INT64 CAsset::GetFolderID()
{
    Lock();
    INT64 id = record->folderId;
    Unlock();
    if (id != 0)
        return id;
    // The folder entry is asked without the asset's lock (it may take
    // DirEntryLock and the folder objects' locks).
    const DirEntryRefCountPtr folder = GetParent();
    if (folder.IsNull() || !folder->GetCatalogFolderID(&id, TRUE) || id == 0)
        return 0;
    Lock();
    // Tested again because the lock was given up while the folder was asked, and another thread
    // may have filled in the id meanwhile. The id stored first stays, and it is the one returned.
    if (record->folderId == 0)
    {
        record->folderId = id;
        record->MarkChanged(AssetColumn::FolderId);
    }
    id = record->folderId;
    Unlock();
    return id;
}

// Finds the type id once and keeps it in the row: 1 for folders, 2 for names without an extension,
// otherwise what the catalog gives for the extension. WriteLocked and others call it with the
// asset's lock already held, so that lock has to be re-entrant for the same thread.
INT64 CAsset::GetFileTypeID()
{
    AssetLock held(*this);
    if (record->fileTypeId != 0)
        return record->fileTypeId;
    constexpr INT64 kFolderType = 1, kNoExtensionType = 2;
    INT64 id = 0;
    if (IsFolder(false))
        id = kFolderType;
    else
    {
        std::u16string extension = pathutil::ExtensionOf<char16_t>(TextOf(record->name));
        if (extension.empty())
            id = kNoExtensionType;
        else if (dataManager)
        {
            // Longer extensions are cut to 2047 characters before the look-up, so two that differ
            // only beyond that point are looked up as the same text.
            constexpr size_t kMaxExtension = 2047;
            if (extension.size() > kMaxExtension)
                extension.resize(kMaxExtension);
            // Only the letters a to z are raised, independent of the locale: "jpg" is looked up as
            // "JPG", while an accented letter stays as it is.
            for (char16_t& c : extension)
                if (c >= u'a' && c <= u'z')
                    c = char16_t(c - u'a' + u'A');
            id = dataManager->FindFileTypeID(extension.c_str());
        }
    }
    // An id of 0 is not kept, so an extension that could not be resolved, or a call without a data
    // manager, is tried again next time.
    if (id != 0)
    {
        record->fileTypeId = id;
        record->MarkChanged(AssetColumn::FileTypeId);
    }
    return id;
}

void CAsset::SetFileTypeID(INT64 id)
{
    AssetLock held(*this);
    record->fileTypeId = id;
    record->MarkChanged(AssetColumn::FileTypeId);
}

// ---- reading and writing the row ---------------------------------------------------------------

bool CAsset::FetchLocked(const INT64* fieldIds, int count, DWORD low, DWORD high)
{
    // The asset's lock must be held, as the row is filled in place. Whatever may ask other
    // entries, such as the veto and the folder id, has to be settled by the caller before that
    // lock is taken.
    if (!dataManager)
        return false;
    const DWORD mask[2] = {low, high};
    // Without a field list the vector is empty, whatever count says, and only the columns of the
    // mask are asked for.
    std::vector<INT64> ids(fieldIds, fieldIds + (fieldIds ? count : 0));
    // Cleared first, so that the status tested after the call belongs to this fetch and not to an
    // earlier one. The fetch succeeds only when the call returns true and the status is still 0.
    record->writeStatus = 0;
    return dataManager->FetchAssetRow(*record, mask, ids) && record->writeStatus == 0;
}

bool CAsset::Fetch(const INT64* fieldIds, int count, DWORD low, DWORD high)
{
    // The folder id is filled in before the lock, since finding it may lock other entries. Its
    // result is not tested: the fetch is tried even when the id stays 0.
    if (KnownFolderID() == 0)
        GetFolderID();
    AssetLock held(*this);
    return FetchLocked(fieldIds, count, low, high);
}

// Fetches the columns and answers whether they come from a scanned row. The last scan date is
// added to the request when it is not known, because the answer depends on it: a row that was read
// without trouble but has a zero scan date still gives false.
bool CAsset::FetchColumns(DWORD low, DWORD high)
{
    Lock();
    if (!record->IsKnown(AssetColumn::LastScan))
        low |= AssetColumn::LastScan;
    Unlock();
    if (!Fetch(nullptr, 0, low, high))
        return false;
    AssetLock held(*this);
    return !IsZeroDate(record->lastScan);
}

// Goes to the catalog only when the date is not known. The result of the fetch is not tested;
// after a failed one, the date the row holds decides, and a zero date means not scanned.
bool CAsset::HasLastScanDate()
{
    Lock();
    const bool known = record->IsKnown(AssetColumn::LastScan);
    Unlock();
    if (!known)
        Fetch(nullptr, 0, AssetColumn::LastScan, 0);
    AssetLock held(*this);
    return !IsZeroDate(record->lastScan);
}

// Writes the row with the asset's lock held by the caller. addIfMissing lets the catalog create a
// row that is not there yet, which is how an asset gets its id in EnsureCataloguedLocked.
bool CAsset::WriteLocked(bool addIfMissing, bool replaceMetadata)
{
    if (!dataManager)
        return false;
    // A new row should carry its type, so the id is resolved now. If it stays 0 the write goes on
    // without it.
    if (record->fileTypeId == 0)
        GetFileTypeID();
    // On failure the dirty masks and the modified marks stay as they are, so that the next write
    // still includes these changes.
    if (!dataManager->UpdateAssetRow(*record, addIfMissing, replaceMetadata))
        return false;
    // A written row has nothing left to write.
    record->dirty[0] = record->dirty[1] = 0;
    if (record->fieldValues)
        for (auto& [id, value] : *record->fieldValues)
            value.modified = false;
    return true;
}

bool CAsset::WriteToCatalog(bool addIfMissing, bool replaceMetadata)
{
    if (KnownFolderID() == 0)
        GetFolderID();
    AssetLock held(*this);
    return WriteLocked(addIfMissing, replaceMetadata);
}

bool CAsset::StoreLocked()
{
    // Only a row that already has an id is stored; this path never adds one.
    // EnsureCataloguedLocked is the way to add.
    if (record->assetId == 0)
        return false;
    // Column setters never write field values.
    std::unique_ptr<CEntryFieldValueMap> values = std::move(record->fieldValues);
    // The field values are out of the row during the write, so WriteLocked neither sends them nor
    // clears their modified marks. They are put back whether or not the write succeeded, and a
    // later full write can still send them.
    const bool written = WriteLocked(false, false);
    record->fieldValues = std::move(values);
    return written;
}

bool CAsset::StoreRecord()
{
    AssetLock held(*this);
    return StoreLocked();
}

// A vetoed location counts as success, so true does not prove that a row was written.
bool CAsset::Sync(bool addIfMissing, bool replaceMetadata)
{
    if (IsCatalogVetoed())
        return true; // nothing is to be written for this location
    return WriteToCatalog(addIfMissing, replaceMetadata);
}

// Gives the asset a catalog row if it can, then stores the pending columns. The lock must be held,
// and folderId must have been found before it was taken. A folder id of 0 or a shortcut skips the
// look-up and the adding, but a row that already has an id is still stored. The answer is true
// only when there is an id and the store succeeded.
bool CAsset::EnsureCataloguedLocked(INT64 folderId, bool shortcut)
{
    if (record->assetId == 0 && !shortcut && folderId != 0 && dataManager)
    {
        INT64 id = 0;
        BOOL found = FALSE;
        // The row is looked up by folder and name before one is added, so that a file already
        // catalogued gets its existing id and not a second row.
        if (dataManager->LookUpAssetID(folderId, TextOf(record->name), &id, &found) && found && id != 0)
        {
            record->assetId = id;
            // The scan date is fetched along with a new id, because later reads count known
            // columns only when the row was scanned.
            if (!record->IsKnown(AssetColumn::LastScan))
                FetchLocked(nullptr, 0, AssetColumn::LastScan, 0);
        }
        else if (GetFileTypeID() != 0)
        {
            // Adding needs a file type, hence the test above. Whether the write gave the row an id
            // is seen from assetId and not from the result of the call.
            WriteLocked(true, false);
            if (record->assetId != 0 && !record->IsKnown(AssetColumn::LastScan))
                FetchLocked(nullptr, 0, AssetColumn::LastScan, 0);
        }
    }
    return record->assetId != 0 && StoreLocked();
}

bool CAsset::EnsureCatalogued(bool create)
{
    const bool vetoed = IsCatalogVetoed();
    const bool shortcut = IsShortcut();
    // The folder id is looked for only when a row may have to be found or added. With an id of 7
    // already held, for example, folderId stays 0 and EnsureCataloguedLocked goes straight to the
    // store.
    const INT64 folderId = create && !vetoed && !shortcut && GetAssetID() == 0 ? GetFolderID() : 0;
    AssetLock held(*this);
    // Without create, only a row already held is stored; nothing is looked up or added.
    if (!create || vetoed)
        return record->assetId != 0 && !vetoed && StoreLocked();
    return EnsureCataloguedLocked(folderId, shortcut);
}

INT64 CAsset::GetAssetID(int mode)
{
    // Mode 0 gives the id the row holds and mode 2 may add a row. Any other mode looks the id up
    // but adds nothing.
    constexpr int kHeld = 0, kLookUpAndAdd = 2;
    if (mode == kHeld || GetAssetID() != 0)
        return GetAssetID();
    if (IsCatalogVetoed() || GetParent().IsNull())
        return 0;
    const INT64 folderId = GetFolderID();
    if (folderId == 0 || !dataManager)
        return 0;
    AssetLock held(*this);
    // Another thread may have found the id between the first test and this lock. Without this
    // second test a row could be looked up or added again.
    if (record->assetId != 0)
        return record->assetId;
    INT64 id = 0;
    BOOL found = FALSE;
    if (dataManager->LookUpAssetID(folderId, TextOf(record->name), &id, &found) && found && id != 0)
    {
        record->assetId = id;
        if (!record->IsKnown(AssetColumn::LastScan))
            FetchLocked(nullptr, 0, AssetColumn::LastScan, 0);
    }
    else if (mode == kLookUpAndAdd && GetFileTypeID() != 0 && WriteLocked(true, false) && record->assetId != 0 &&
             !record->IsKnown(AssetColumn::LastScan))
        FetchLocked(nullptr, 0, AssetColumn::LastScan, 0);
    return record->assetId;
}

// Fills the gaps of this row from another one: a column or field value already known here is never
// replaced. The other row is read without a lock taken here, so the caller must see that it does
// not change meanwhile.
void CAsset::MergeRecord(const CEntryAssetRec& other)
{
    AssetLock held(*this);
    if (record->assetId == 0)
        record->assetId = other.assetId;
    // The identity columns are switched on in both masks before the comparison, so they cancel
    // out. Two rows that differ only in knowing the name count as equal and the loop over the
    // columns is skipped.
    const bool differ = ((record->known[0] | kMergeIgnored) != (other.known[0] | kMergeIgnored)) ||
                        record->known[1] != other.known[1];
    if (differ)
        for (int word = 0; word < 2; ++word)
            for (int b = 0; b < 32; ++b)
            {
                const DWORD bit = DWORD(1) << b;
                if ((record->known[word] & bit) || !(other.known[word] & bit))
                    continue;
                if (!record->CopyColumn(word, bit, other))
                    continue;
                // The column becomes known but not dirty: the value was not changed here, so it
                // gives no reason to write the row.
                record->known[word] |= bit;
                if (word == 0 && bit == AssetColumn::ImageType)
                    recordValues.erase(kFieldImageType);
            }
    if (other.fieldValues)
    {
        if (!record->fieldValues)
            record->fieldValues = std::make_unique<CEntryFieldValueMap>();
        for (const auto& [id, value] : *other.fieldValues)
        {
            // An id already present stays, even when its value is empty, and value types that
            // IsCopiedType refuses are left out. This part runs even when the column masks did not
            // differ.
            if (record->fieldValues->count(id) || !CEntryFieldValue::IsCopiedType(value.typeCode))
                continue;
            CEntryFieldValue copy = value;
            if (!value.hasValue)
            {
                // A source without a value gives a cleared copy of its type.
                copy = CEntryFieldValue{};
                copy.typeCode = value.typeCode;
                copy.status = value.status;
            }
            (*record->fieldValues)[id] = std::move(copy);
        }
    }
}

void CAsset::ResetForNewCatalogEntry()
{
    AssetLock held(*this);
    CEntryAssetRec& r = *record;
    // With the id gone, the next write that may add rows makes a new one. What the user entered is
    // cleared with it, while facts about the file, such as its size and dimensions, stay.
    r.assetId = 0;
    r.vorDate = FILETIME{};
    r.caption = r.author = r.notes = CWideString();
    r.rating = r.sortOrder = r.categorised = r.hasText = 0;
    r.tagged = RowNo;
    // Every column is marked for writing first, since the new row has none of them. The steps
    // below then take out the type, folder and name when they are empty, and four columns that are
    // not to be written from here.
    r.dirty[0] = r.dirty[1] = ~DWORD(0);
    if (r.fileTypeId == 0)
        r.dirty[0] &= ~AssetColumn::FileTypeId;
    if (r.folderId == 0)
        r.dirty[0] &= ~AssetColumn::FolderId;
    if (r.name.GetLength() == 0)
        r.dirty[0] &= ~AssetColumn::Name;
    r.dirty[0] &= ~(AssetColumn::Categorised | AssetColumn::HasText | AssetColumn::Derived3 | AssetColumn::FullPath);
    // The new row has no field values either, so all those held are marked to be written with it.
    if (r.fieldValues)
        for (auto& [id, value] : *r.fieldValues)
            value.modified = true;
}

void CAsset::DropCatalogData()
{
    AssetLock held(*this);
    // A fresh row is built and swapped in rather than clearing members one by one, so every column
    // and mask starts from its default. Only the name and a set online flag are carried over, and
    // both are marked again because the fresh masks know nothing of them.
    auto fresh = std::make_unique<CEntryAssetRec>();
    fresh->name = record->name;
    fresh->MarkChanged(AssetColumn::Name);
    if (record->online == RowYes)
    {
        fresh->online = RowYes;
        fresh->MarkChanged(0, AssetColumn2::Online);
    }
    // The old row is gone after this, so no reference into it may be kept across the call.
    record = std::move(fresh);
}

bool CAsset::DiscardScannedMetadata()
{
    AssetLock held(*this);
    record->fieldValues.reset();
    record->exifDate = FILETIME{};
    // The column is forgotten as well as zeroed; otherwise the zero would count as a known date
    // and GetExifDate would not ask the catalog again.
    record->Forget(AssetColumn::ExifDate);
    return true;
}

bool CAsset::RefreshFromDisk()
{
    const CWideString full = GetPath();
    // FindFirstFileW cannot be used on a root directory such as C:\, so roots are turned away
    // together with empty paths.
    if (full.GetLength() == 0 || IsRootPathItem())
        return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(full.GetText(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    // The data is already in found, so the search handle is closed at once and cannot leak on a
    // later path.
    FindClose(search);
    ApplyFindData(found);
    return true;
}

// Makes file facts such as dates and size available for the given access. The cached access
// answers true without looking, even for a column never read; reload asks only the catalog; the
// two file accesses go straight to the disk. The default access tries the row, then the catalog,
// then the disk. It must be called without the asset's lock.
bool CAsset::FetchColumnOrFile(DWORD low, DWORD high, int access)
{
    switch (access)
    {
    case AccessCached: return true;
    case AccessReload: return !IsCatalogVetoed() && FetchColumns(low, high);
    case AccessDefault:
    case AccessCatalog:
    case AccessFileAndStore:
    case AccessFile: break;
    default: return false;
    }
    const bool vetoed = IsCatalogVetoed();
    if (access == AccessDefault || access == AccessCatalog)
    {
        Lock();
        // Being known is not enough. If the size is known but the last scan date is zero, the
        // default access goes on to the disk and the catalog access answers false.
        const bool known = record->IsKnown(low, high);
        Unlock();
        // A known value counts only when the row was scanned; otherwise the
        // catalog, and with 0 the disk after it.
        const bool have = known ? HasLastScanDate() : !vetoed && FetchColumns(low, high);
        if (have || access == AccessCatalog)
            return have;
    }
    if (!RefreshFromDisk())
        return false;
    // Only this access writes the facts back, and only to a row that already has an id. After a
    // default access they are refreshed in memory alone.
    if (access == AccessFileAndStore && !vetoed)
        StoreRecord();
    return true;
}

// Serves the three date getters through a pointer to the member they want. The output is set from
// the row even when the answer is false, so callers have to test the result before they use the
// date.
bool CAsset::GetTimeColumn(FILETIME CEntryAssetRec::*column, DWORD bit, FILETIME& out, int access)
{
    const bool ok = FetchColumnOrFile(bit, 0, access);
    AssetLock held(*this);
    out = (*record).*column;
    return ok;
}

bool CAsset::GetModified(FILETIME& out, int access)
{
    return GetTimeColumn(&CEntryAssetRec::modified, AssetColumn::Modified, out, access);
}
bool CAsset::GetCreated(FILETIME& out, int access)
{
    return GetTimeColumn(&CEntryAssetRec::created, AssetColumn::Created, out, access);
}
bool CAsset::GetAccessed(FILETIME& out, int access)
{
    return GetTimeColumn(&CEntryAssetRec::accessed, AssetColumn::Accessed, out, access);
}

bool CAsset::GetFileSize(double& out, int access)
{
    const bool ok = FetchColumnOrFile(AssetColumn::Size, 0, access);
    const bool folder = IsFolder(false);
    AssetLock held(*this);
    out = record->size;
    // A folder with size 0 is reported as having no size, while an empty file is a valid answer of
    // 0.
    return ok && !(folder && record->size == 0);
}

// ---- display texts --------------------------------------------------------------------------

CWideString CAsset::FormatDimensions(int pages, int width, int height, int bits)
{
    // One missing fact makes the whole text empty. GetDimensionsText relies on that, as it treats
    // an empty text as not made yet.
    if (pages <= 0 || width <= 0 || height <= 0 || bits <= 0)
        return {};
    constexpr int kPaletteBits = 8;
    std::u16string text;
    const auto number = [&text](long long value) {
        for (char c : std::to_string(value))
            text += char16_t(c);
    };
    if (pages != 1)
    {
        number(pages);
        text += u'@';
    }
    number(width);
    text += u'x';
    number(height);
    text += u'x';
    // Up to 8 bits the number of colours is shown, above that the depth. One page of 4000 by 3000
    // at 24 bits gives "4000x3000x24b"; three pages of 640 by 480 at 8 bits give "3@640x480x256".
    if (bits > kPaletteBits)
    {
        number(bits);
        text += u'b';
    }
    else
        number(1LL << bits);
    return CWideString(text.c_str());
}

CWideString CAsset::FormatKilobytes(double bytes)
{
    constexpr int kKilobyteUnitText = 17232;
    // Rounds up to whole kilobytes: 1 byte and 1024 bytes both give 1, 1025 bytes give 2, and only
    // an empty file gives 0.
    const LONGLONG kilobytes = (LONGLONG(bytes) + 1023) / 1024;
    WCHAR number[40] = {};
    if (!FormatInt64Grouped(kilobytes, number, 40))
        return {};
    std::u16string text = number;
    const CWideString unit = LoadItemsString(kKilobyteUnitText);
    // When the unit text cannot be loaded, the number is shown alone.
    if (unit.GetLength() > 0)
    {
        text += u' ';
        text += unit.GetText();
    }
    return CWideString(text.c_str());
}

bool CAsset::GetDimensionsText(CWideString& out, int access)
{
    const bool vetoed = IsCatalogVetoed();
    AssetLock held(*this);
    // A text made before answers every access, reload included. SetPictureFacts clears it when one
    // of its four values changes.
    if (dimensionsText.GetLength() > 0)
    {
        out = dimensionsText;
        return true;
    }
    constexpr DWORD kFacts = AssetColumn::Width | AssetColumn::Height | AssetColumn::BitsPerPixel |
                             AssetColumn::PageCount;
    const bool read = FetchColumn(kFacts, 0, 0, access, vetoed);
    // The text is made from what the row holds even if the fetch failed. With a fact missing it
    // comes out empty, and the next call tries again.
    dimensionsText = FormatDimensions(record->pageCount, record->width, record->height, record->bitsPerPixel);
    out = dimensionsText;
    return read;
}

bool CAsset::GetFileSizeText(CWideString& out, int access)
{
    if (CachedText(fileSizeText, out))
        return true;
    double size = 0;
    if (!GetFileSize(size, access))
        return false;
    // Taken only now because GetFileSize may ask the folder entry, which must not happen under the
    // asset's lock.
    AssetLock held(*this);
    fileSizeText = FormatKilobytes(size);
    out = fileSizeText;
    return true;
}

bool CAsset::SetAttributes(int flags, int access)
{
    if (access != AccessDefault && access != AccessCatalog && access != AccessReload)
        return false;
    // For a setter the reload access means memory only: the column is marked for a later write and
    // nothing is stored. The veto matters only for storing, so it is not asked then.
    const bool vetoed = access != AccessReload && IsCatalogVetoed();
    AssetLock held(*this);
    record->attributes = flags;
    record->MarkChanged(AssetColumn::Attributes);
    if (access != AccessReload && !vetoed)
        StoreLocked();
    return true;
}

void CAsset::SetPictureFacts(int width, int height, int bits, int pages, int access)
{
    if (access != AccessDefault && access != AccessCatalog && access != AccessReload)
        return;
    const bool vetoed = access != AccessReload && IsCatalogVetoed();
    AssetLock held(*this);
    CEntryAssetRec& r = *record;
    // The texts made from a changed value are made again.
    if (r.width != width || r.height != height)
        orientationText = sizeInPixelsText = CWideString();
    // These two texts also depend on depth and page count, while the orientation and pixel size
    // above depend on width and height alone. A change from 24 to 8 bits thus clears only these.
    // Both tests must come before the new values are assigned.
    if (r.width != width || r.height != height || r.bitsPerPixel != bits || r.pageCount != pages)
        dimensionsText = uncompressedSizeText = CWideString();
    r.width = width;
    r.height = height;
    r.bitsPerPixel = bits;
    r.pageCount = pages;
    r.MarkChanged(AssetColumn::Width | AssetColumn::Height | AssetColumn::BitsPerPixel | AssetColumn::PageCount);
    if (access != AccessReload && !vetoed)
        StoreLocked();
}

// ---- getters ------------------------------------------------------------------------------------

bool CAsset::FetchColumn(DWORD low, DWORD high, int fieldId, int access, bool vetoed)
{
    (void)fieldId;
    // The caller holds the asset's lock and has asked for the veto before taking it, which is why
    // the answer comes in as a parameter. The cached access gives true even when the column was
    // never read.
    switch (access)
    {
    case AccessReload: return !vetoed && FetchLocked(nullptr, 0, low, high);
    case AccessCached: return true;
    case AccessDefault:
    case AccessCatalog:
        // A known column is the answer even at a vetoed location; the veto only stops the catalog
        // from being asked.
        if (record->IsKnown(low, high))
            return true;
        return !vetoed && FetchLocked(nullptr, 0, low, high);
    default:
        // Reading these columns from the file is the metadata scan's work.
        return false;
    }
}

bool CAsset::ScanEmbeddedField(int fieldId)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    if (!handler || !(IsRaw() || HasDecoderForExtension()))
        return false; // not a picture
    const CWideString full = GetPath();
    const DirEntryRefCountPtr entry = dataManager->GetDirEntry(full.GetText());
    if (entry.IsNull())
        return false;
    // A picture of its own, so that the metadata is read afresh; the values
    // reach this asset through the entry (no asset lock is held meanwhile).
    Image image(full.GetText(), u"ScanEmbeddedField");
    const bool read = CEmbeddedMetadataMap::CollectFileMetadata(&image, entry, fieldId, handler,
                                                                CEmbeddedMetadataMap::kClearKeep,
                                                                CEmbeddedMetadataMap::kFromFile,
                                                                /*includeReserved=*/0, nullptr);
    // The mark tells GetExifDate that the file has already been read, so its default access does
    // not scan a file without a date again and again.
    if (read)
        SetHasExifScan(RowYes);
    return read;
}

bool CAsset::GetText(CWideString CEntryAssetRec::*column, DWORD bit, int fieldId, CWideString& out, int access)
{
    // A column known, of a row with its folder, is the answer of 0 and 1
    // whatever the veto says (a list's texts are asked for every entry).
    if (access == AccessDefault || access == AccessCatalog)
    {
        // The lock is held for this block only, since the veto below has to be asked without it.
        AssetLock held(*this);
        if (record->IsKnown(bit, 0) && record->folderId != 0)
        {
            out = (*record).*column;
            return true;
        }
    }
    const bool vetoed = IsCatalogVetoed();
    if (!vetoed && KnownFolderID() == 0)
        GetFolderID();
    if (access == AccessFileAndStore || access == AccessFile)
    {
        // Read from the file: the scan's value becomes the column (known and
        // dirty); with access 4 the row is written unless vetoed.
        const bool read = ScanEmbeddedField(fieldId);
        MetadataValue value;
        CWideString text;
        // The scan has put its values where the cached access finds them, so the text is taken
        // from memory here. If the scan found none, the column keeps what it held.
        const bool found = read && GetMetadataValue(fieldId, value, AccessCached) && value.GetString(text);
        AssetLock held(*this);
        if (found)
        {
            (*record).*column = text;
            record->MarkChanged(bit);
        }
        // Depends on the scan having worked and not on this one text having been found, as a scan
        // may bring in other values that belong in the row.
        if (read && access == AccessFileAndStore && !vetoed)
            WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/true);
        // The output is the column as it stands now, and the answer tells whether the file could
        // be read. A file without this text therefore still gives true.
        out = (*record).*column;
        return read;
    }
    AssetLock held(*this);
    const bool ok = FetchColumn(bit, 0, fieldId, access, vetoed);
    out = (*record).*column;
    return ok;
}

bool CAsset::GetCaption(CWideString& out, int access)
{
    return GetText(&CEntryAssetRec::caption, AssetColumn::Caption, kFieldCaption, out, access);
}
bool CAsset::GetAuthor(CWideString& out, int access)
{
    return GetText(&CEntryAssetRec::author, AssetColumn::Author, kFieldAuthor, out, access);
}
bool CAsset::GetNotes(CWideString& out, int access)
{
    return GetText(&CEntryAssetRec::notes, AssetColumn::Notes, kFieldNotes, out, access);
}

bool CAsset::GetVorDate(FILETIME& out, int access)
{
    const bool vetoed = IsCatalogVetoed();
    AssetLock held(*this);
    const bool ok = FetchColumn(AssetColumn::VorDate, 0, kFieldVorDate, access, vetoed);
    out = record->vorDate;
    return ok;
}

bool CAsset::GetRating(int& out, int access)
{
    const bool vetoed = IsCatalogVetoed();
    AssetLock held(*this);
    const bool ok = FetchColumn(AssetColumn::Rating, 0, kFieldRating, access, vetoed);
    out = record->rating;
    return ok;
}

bool CAsset::IsRated(int access)
{
    int rating = 0;
    // The result is not tested, because the row is asked below in any case. When nothing could be
    // read, the rating held decides, and 0 means not rated.
    if (access != AccessCached)
        GetRating(rating, access);
    AssetLock held(*this);
    return record->rating > 0;
}

int CAsset::GetSortOrder(int access)
{
    const bool vetoed = IsCatalogVetoed();
    AssetLock held(*this);
    // The cached access and the two file accesses fetch nothing. As only the value is returned, a
    // caller cannot tell an order of 0 from one that was never read.
    const bool fetch = access == AccessReload ||
                       ((access == AccessDefault || access == AccessCatalog) && !record->IsKnown(AssetColumn::SortOrder));
    if (fetch && !vetoed)
        FetchLocked(nullptr, 0, AssetColumn::SortOrder, 0);
    return record->sortOrder;
}

bool CAsset::IsTagged(int access)
{
    const bool vetoed = IsCatalogVetoed();
    AssetLock held(*this);
    const bool fetch = access == AccessReload || ((access == AccessDefault || access == AccessCatalog) &&
                                                  !record->IsKnown(0, AssetColumn2::Tagged));
    if (fetch && !vetoed)
        FetchLocked(nullptr, 0, 0, AssetColumn2::Tagged);
    // False covers both a picture known to be untagged and a flag that could not be read.
    // AnswerCataloguingField asks the known mask afterwards to tell the two apart.
    return record->tagged == RowYes;
}

bool CAsset::GetCatalogNewer(bool& out, int access)
{
    const bool vetoed = IsCatalogVetoed();
    AssetLock held(*this);
    // Stays false for the cached access and for both file accesses, although the output still gets
    // the flag the row holds.
    bool ok = false;
    if (access == AccessDefault || access == AccessCatalog)
        ok = record->IsKnown(0, AssetColumn2::CatalogNewer) ||
             (!vetoed && FetchLocked(nullptr, 0, 0, AssetColumn2::CatalogNewer));
    else if (access == AccessReload)
        ok = !vetoed && FetchLocked(nullptr, 0, 0, AssetColumn2::CatalogNewer);
    out = record->catalogNewer == RowYes;
    return ok;
}

FILETIME CAsset::GetLastScanDate()
{
    AssetLock held(*this);
    return record->lastScan;
}

// ---- setters ------------------------------------------------------------------------------------

bool CAsset::CanMarkCatalogNewer()
{
    // Asked before the lock: the folder entry, its folder kind and the drive.
    if (IsXmpFile())
        return false;
    const DirEntryRefCountPtr folder = GetParent();
    if (folder.IsNull() || IsArchiveLikeKind(folder->GetFolderKind()))
        return false;
    // The buffer has one character more than the length passed on, and it starts out zeroed.
    WCHAR volume[MAX_PATH * 2 + 1] = {};
    const CWideString full = GetPath();
    // GetDriveTypeW needs the root of the volume and not the path of the file, so the root is
    // found first. If that fails, the drive is taken as one that is not a disc and the asset can
    // be marked.
    if (GetVolumePathNameW(TextOf(full), volume, MAX_PATH * 2) && GetDriveTypeW(volume) == DRIVE_CDROM)
        return false;
    return true;
}

void CAsset::MarkCatalogNewer()
{
    // The test asks the folder entry and the drive, so it runs before the lock is taken. When it
    // refuses, the row is left alone.
    if (!CanMarkCatalogNewer())
        return;
    AssetLock held(*this);
    record->catalogNewer = RowYes;
    record->MarkChanged(0, AssetColumn2::CatalogNewer);
}

// Shared by caption, author and notes, which differ only in member and bit. A vetoed location is
// the one case that gives false. After a successful store the HasText column is made unknown,
// because its old value may not match the new text.
bool CAsset::SetText(CWideString CEntryAssetRec::*column, DWORD bit, const WCHAR* text, int access, bool noMark)
{
    if (IsCatalogVetoed())
        return false;
    if (access != AccessDefault && access != AccessCatalog && access != AccessReload)
        return true;
    Lock();
    // The old text is compared before anything is written, as only a real change marks the catalog
    // newer. Setting the same text again still marks and stores the column itself.
    const bool changed = !SameText((*record).*column, text);
    Unlock();
    const bool markable = changed && !noMark && CanMarkCatalogNewer();
    const bool shortcut = IsShortcut();
    // Everything that may ask the folder entry, namely the mark test, the shortcut test and the
    // folder id, is settled before the lock below and handed in as plain values.
    const INT64 folderId = GetFolderID();
    AssetLock held(*this);
    if (markable)
    {
        record->catalogNewer = RowYes;
        record->MarkChanged(0, AssetColumn2::CatalogNewer);
    }
    (*record).*column = CWideString(text ? text : u"");
    record->MarkChanged(bit);
    if (access == AccessReload)
        return true;
    // The row is looked up (or added) when nobody read it yet: the text
    // must reach the catalog, not stay in this entry alone. As for the
    // cataloguing values, the answer is the entry's: a location the
    // catalog cannot hold keeps the value in the entry.
    if (EnsureCataloguedLocked(folderId, shortcut))
        record->known[0] &= ~AssetColumn::HasText;
    return true;
}

bool CAsset::SetCaption(const WCHAR* text, int access, bool noMark)
{
    return SetText(&CEntryAssetRec::caption, AssetColumn::Caption, text, access, noMark);
}
bool CAsset::SetAuthor(const WCHAR* text, int access, bool noMark)
{
    return SetText(&CEntryAssetRec::author, AssetColumn::Author, text, access, noMark);
}
bool CAsset::SetNotes(const WCHAR* text, int access, bool noMark)
{
    return SetText(&CEntryAssetRec::notes, AssetColumn::Notes, text, access, noMark);
}

bool CAsset::SetVorDate(const FILETIME& date, int access, bool noMark)
{
    if (IsCatalogVetoed())
        return false;
    if (access != AccessDefault && access != AccessCatalog && access != AccessReload)
        return true;
    Lock();
    const bool changed = !SameDate(record->vorDate, date);
    Unlock();
    const bool markable = changed && !noMark && CanMarkCatalogNewer();
    const bool shortcut = IsShortcut();
    // A memory-only change writes nothing, so the folder id is not looked for and 0 is passed
    // along unused.
    const INT64 folderId = access != AccessReload ? GetFolderID() : 0;
    AssetLock held(*this);
    if (markable)
    {
        record->catalogNewer = RowYes;
        record->MarkChanged(0, AssetColumn2::CatalogNewer);
    }
    record->vorDate = date;
    record->MarkChanged(AssetColumn::VorDate);
    if (access == AccessReload)
        return true;
    // As for the texts: a row nobody read yet is looked up (or added).
    EnsureCataloguedLocked(folderId, shortcut);
    return true;
}

// The common path of the rating, tag and thumbnail setters. The value travels as a plain pointer,
// so it must point to the very type that apply and still cast it to, and live until the call
// returns. The caller works out changed beforehand; low and high name the columns that apply
// writes.
bool CAsset::SetCataloguingValue(DWORD low, DWORD high, int access, bool changed, bool noMark,
                                 void (*apply)(CEntryAssetRec&, const void*), const void* value,
                                 bool (*still)(const CEntryAssetRec&, const void*))
{
    if (IsCatalogVetoed())
        return false;
    if (access != AccessDefault && access != AccessCatalog && access != AccessReload)
        return true;
    const bool markable = changed && !noMark && CanMarkCatalogNewer();
    const bool shortcut = IsShortcut();
    const INT64 folderId = access != AccessReload ? GetFolderID() : 0;
    AssetLock held(*this);
    // Asked under the same lock under which the value is written, so nothing can slip in between
    // the test and the change. When it fails, the row is untouched and the answer is false.
    if (still && !still(*record, value))
        return false;
    if (markable)
    {
        record->catalogNewer = RowYes;
        record->MarkChanged(0, AssetColumn2::CatalogNewer);
    }
    apply(*record, value);
    record->MarkChanged(low, high);
    // The column is now the value: a file's value read before is stale.
    for (const CataloguingField& f : kCataloguingFields)
        if ((f.low && (low & f.low)) || (f.high && (high & f.high)))
            recordValues.erase(f.field);
    // The result is not tested: where no row can be made, the value stays in memory, marked for a
    // later write.
    if (access != AccessReload)
        EnsureCataloguedLocked(folderId, shortcut);
    return true;
}

// Answers a metadata request from the row's own column when the field has one. False means that it
// is not answered here, either because the field has no column, because the file itself was asked
// for, or because no value could be read.
bool CAsset::AnswerCataloguingField(int field, MetadataValue& value, int access)
{
    const CataloguingField* own = nullptr;
    for (const CataloguingField& f : kCataloguingFields)
        if (f.field == field)
            own = &f;
    const MetadataField* descriptor = own ? FieldOf(field) : nullptr;
    if (!descriptor || access == AccessFileAndStore || access == AccessFile)
        return false;
    if (access == AccessCached)
    {
        // The row as it is: a value read from the file since comes first,
        // then a known column.
        AssetLock held(*this);
        // For the cached access a value held in recordValues comes before the column, so this
        // method steps aside for it. SetCataloguingValue erases such a value when the column is
        // set, and the column then answers again.
        if (recordValues.count(field) || !record->IsKnown(own->low, own->high))
            return false;
    }
    CWideString text;
    FILETIME date{};
    int rating = 0;
    switch (field)
    {
    case kFieldAuthor: return GetAuthor(text, access) && value.SetString(descriptor, text.GetText() ? text.GetText() : u"");
    case kFieldCaption: return GetCaption(text, access) && value.SetString(descriptor, text.GetText() ? text.GetText() : u"");
    case kFieldNotes: return GetNotes(text, access) && value.SetString(descriptor, text.GetText() ? text.GetText() : u"");
    case kFieldVorDate: return GetVorDate(date, access) && value.SetDateTime(descriptor, date);
    case kFieldRating: return GetRating(rating, access) && value.SetInteger(descriptor, rating);
    case kFieldTagged: {
        const bool tagged = IsTagged(access);
        AssetLock held(*this);
        // IsTagged cannot say whether the flag was read at all, so the known mask is asked after
        // it. Without that, a flag that was never read would be reported as untagged.
        return record->IsKnown(own->low, own->high) && value.SetInteger(descriptor, tagged ? 1 : 0);
    }
    default: return false;
    }
}

bool CAsset::SetRating(int rating, int access, bool noMark)
{
    Lock();
    const bool changed = record->rating != rating;
    Unlock();
    // The lambda captures nothing, so it can be passed as a plain function pointer; the rating
    // reaches it through the last argument.
    return SetCataloguingValue(
        AssetColumn::Rating, 0, access, changed, noMark,
        [](CEntryAssetRec& r, const void* v) { r.rating = *static_cast<const int*>(v); }, &rating);
}

// Takes over a rating found in the file when the row has no newer one of its own. The answer is
// true only when the row was changed.
bool CAsset::TakeFileRating()
{
    MetadataValue read;
    double stars = 0;
    if (IsCatalogVetoed() || !HasRecordValue(kFieldRating) ||
        !GetMetadataValue(kFieldRating, read, AccessCached) || !read.GetNumber(&stars))
        return false;
    // The row's own rating and flag, from the catalog when not known yet.
    bool newer = false;
    GetCatalogNewer(newer, AccessDefault);
    int column = 0;
    GetRating(column, AccessDefault);
    // The catalog's own rating wins here, so the file's value is dropped and no longer comes
    // before the column in cached reads.
    if (newer)
    {
        ClearRecordValue(kFieldRating);
        return false;
    }
    // Fractions are cut off: 3.7 stars from the file equal a rating of 3 in the row, and nothing
    // is written.
    if (int(stars) == column)
        return false;
    // The user may rate the picture between the reads above and the write:
    // the file's value goes in only while the row still holds what was read
    // and is not marked newer, so a rating just given is never replaced.
    struct Taken
    {
        int stars;
        int column;
    };
    // Keeps the new rating together with the one it was compared with. If the file says 4, the row
    // said 2 and the user sets 5 meanwhile, the test under the lock finds 5 instead of 2 and the
    // user's rating stays. The value comes from the file itself, so it does not mark the catalog
    // as newer than that file.
    const Taken taken{int(stars), column};
    return SetCataloguingValue(
        AssetColumn::Rating, 0, AccessDefault, /*changed=*/true, /*noMark=*/true,
        [](CEntryAssetRec& r, const void* v) { r.rating = static_cast<const Taken*>(v)->stars; }, &taken,
        [](const CEntryAssetRec& r, const void* v)
        { return r.catalogNewer != RowYes && r.rating == static_cast<const Taken*>(v)->column; });
}

bool CAsset::SetTagged(bool tagged, int access, bool noMark)
{
    // The column holds the row's yes and no values and not a bool, so the flag is converted before
    // it is compared and stored.
    const BYTE value = tagged ? RowYes : RowNo;
    Lock();
    const bool changed = record->tagged != value;
    Unlock();
    return SetCataloguingValue(
        0, AssetColumn2::Tagged, access, changed, noMark,
        [](CEntryAssetRec& r, const void* v) { r.tagged = *static_cast<const BYTE*>(v); }, &value);
}

bool CAsset::SetThumbnailRotated(bool rotated, int access)
{
    const BYTE value = rotated ? RowYes : RowNo;
    Lock();
    const bool changed = record->thumbnailRotated != value;
    Unlock();
    // The flag says how the stored thumbnail was made, not what the file
    // holds: it never marks the catalog newer than the file.
    return SetCataloguingValue(
        0, AssetColumn2::ThumbnailRotated, access, changed, /*noMark=*/true,
        [](CEntryAssetRec& r, const void* v) { r.thumbnailRotated = *static_cast<const BYTE*>(v); }, &value);
}

void CAsset::SetSortOrder(int value, bool catalogue)
{
    if (IsCatalogVetoed())
        return;
    const bool shortcut = IsShortcut();
    // Without catalogue the new order is only marked in the row, no folder id is needed, and the
    // value goes out with a later write.
    const INT64 folderId = catalogue ? GetFolderID() : 0;
    AssetLock held(*this);
    record->sortOrder = value;
    record->MarkChanged(AssetColumn::SortOrder);
    if (catalogue)
        EnsureCataloguedLocked(folderId, shortcut);
}

// Mode 0 changes the file first (read-only: every write bit taken away, or
// the owner's given back; hidden: the name added to or taken from the
// folder's ".hidden" list, never a rename) and leaves the row alone when it
// cannot; modes 0 and 1 then store the row unless vetoed; mode 2 marks it.
bool CAsset::SetAttributeColumn(DWORD attribute, bool on, int mode)
{
    constexpr int kChangeFile = 0, kStore = 1, kMarkOnly = 2;
    if (mode != kChangeFile && mode != kStore && mode != kMarkOnly)
        return false;
    if (mode == kChangeFile)
    {
        const CWideString full = GetPath();
        const WCHAR* text = full.GetText() ? full.GetText() : u"";
        const DWORD attributes = GetFileAttributesW(text);
        // The file is checked before the row is touched, so a path that cannot be read leaves the
        // row as it was.
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        // When the bit already has the wanted state, the call that changes the file is skipped and
        // only the row is updated.
        const DWORD wanted = on ? (attributes | attribute) : (attributes & ~attribute);
        // The directory bit cannot be set through this call, and the normal bit is valid only when
        // it stands alone. A plain file with 0x80 that becomes read-only gives 0x81, and 0x01 is
        // what is passed on.
        if (wanted != attributes &&
            !SetFileAttributesW(text, wanted & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL)))
            return false;
    }
    const bool vetoed = mode != kMarkOnly && IsCatalogVetoed();
    AssetLock held(*this);
    const BYTE value = on ? RowYes : RowNo;
    // Any attribute other than read-only is handled as hidden below, so no third one can be passed
    // without a branch of its own.
    if (attribute == FILE_ATTRIBUTE_READONLY)
    {
        record->isReadOnly = value;
        record->MarkChanged(AssetColumn::IsReadOnly);
    }
    else
    {
        record->isHidden = value;
        record->MarkChanged(AssetColumn::IsHidden);
        // What the listing found no longer holds.
        if (mode == kChangeFile)
            hiddenState = 0;
    }
    if (mode != kMarkOnly && !vetoed)
        StoreLocked();
    return true;
}

bool CAsset::SetReadOnly(bool on, int mode) { return SetAttributeColumn(FILE_ATTRIBUTE_READONLY, on, mode); }
bool CAsset::SetHidden(bool on, int mode) { return SetAttributeColumn(FILE_ATTRIBUTE_HIDDEN, on, mode); }

void CAsset::SetHasExifScan(BYTE value)
{
    AssetLock held(*this);
    record->hasExifScan = value;
    record->MarkChanged(AssetColumn::HasExifScan);
}

void CAsset::SetHasCatalogInfoEmbedded(BYTE value)
{
    AssetLock held(*this);
    record->catalogInfoEmbedded = value;
    record->MarkChanged(0, AssetColumn2::CatalogInfoEmbedded);
}

void CAsset::CopyModifiedToLastScan()
{
    AssetLock held(*this);
    // Gives the row a scan date equal to the file's modified date. Once that date is not zero,
    // FetchColumnOrFile counts the row's known columns as valid.
    record->lastScan = record->modified;
    record->MarkChanged(AssetColumn::LastScan);
}

bool CAsset::ClearLastScanDate()
{
    const bool vetoed = IsCatalogVetoed();
    if (!vetoed && KnownFolderID() == 0)
        GetFolderID();
    AssetLock held(*this);
    // A zero date means not scanned, so FetchColumnOrFile no longer settles for known columns and
    // looks further.
    record->lastScan = FILETIME{};
    record->MarkChanged(AssetColumn::LastScan);
    // A vetoed location counts as done. Otherwise an existing row is updated but none is added,
    // and modified field values are written too, since this does not go through StoreLocked.
    return vetoed || WriteLocked(false, false);
}

void CAsset::SetCatalogNewer(bool on, bool store)
{
    // Setting the mark can be refused, for instance inside an archive or on a disc, and the row is
    // then stored without it. Clearing the mark below needs no such test.
    if (on)
        MarkCatalogNewer();
    AssetLock held(*this);
    if (!on)
    {
        record->catalogNewer = RowNo;
        record->MarkChanged(0, AssetColumn2::CatalogNewer);
    }
    if (store)
        StoreLocked();
}

int CAsset::GetCategorySortPosition()
{
    AssetLock held(*this);
    return categorySortPosition;
}

void CAsset::SetCategorySortPosition(int position, INT64 categoryId, bool store)
{
    if (IsCatalogVetoed())
        return;
    AssetLock held(*this);
    categorySortPosition = position;
    // The position belongs to the pair of category and asset and is no column of the row, so it is
    // written directly and not through the dirty mask.
    if (store && dataManager)
        dataManager->SetCategorySortOrder(categoryId, record->assetId, position);
}

// ---- values written into the file ----------------------------------------------------------

bool CAsset::EmbeddedValue(int fieldId, MetadataValue& value)
{
    // Gives the value that should go into the file: the known column of a cataloguing field first,
    // and otherwise what the cached access finds.
    const MetadataField* field = FieldOf(fieldId);
    {
        // The row's cataloguing columns are the values of their fields.
        AssetLock held(*this);
        const CEntryAssetRec& r = *record;
        switch (fieldId)
        {
        case kFieldAuthor:
            // An author that is known but empty is handed on as an empty text and not as a missing
            // value. Only an unknown column leads on to the metadata values below.
            if (r.IsKnown(AssetColumn::Author))
                return field && value.SetString(field, r.author.GetText() ? r.author.GetText() : u"");
            break;
        case kFieldCaption:
            if (r.IsKnown(AssetColumn::Caption))
                return field && value.SetString(field, r.caption.GetText() ? r.caption.GetText() : u"");
            break;
        case kFieldNotes:
            if (r.IsKnown(AssetColumn::Notes))
                return field && value.SetString(field, r.notes.GetText() ? r.notes.GetText() : u"");
            break;
        case kFieldVorDate:
            if (r.IsKnown(AssetColumn::VorDate))
                return field && value.SetDateTime(field, r.vorDate);
            break;
        case kFieldRating:
            if (r.IsKnown(AssetColumn::Rating))
                return field && value.SetInteger(field, r.rating);
            break;
        default: break;
        }
    }
    return GetMetadataValue(fieldId, value, AccessCached);
}

bool CAsset::EmbedFields(const int* fieldIds, int count)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    // A count of 0 is allowed even without a handler: the file is left alone and the call only
    // writes the row.
    if (count > 0 && (!fieldIds || !handler))
        return false;
    // Asked before any lock: the veto and the kind tests may ask entries.
    const bool vetoed = IsCatalogVetoed();
    const bool raw = count > 0 && IsRaw();
    const bool xmp = IsXmpFile();
    struct Group
    {
        std::vector<int> ids;
        std::vector<MetadataValue> values;
    };
    Group comment, iptc, own, exif;
    for (int i = 0; i < count; ++i)
    {
        const int id = fieldIds[i];
        if (id >= kMediaFirst && id <= kMediaLast)
            continue; // media properties are read-only
        MetadataValue value;
        if (!EmbeddedValue(id, value))
            continue; // a field without a value is left as the file has it
        // The tests run in this order and the first match wins, so the EXIF group takes whatever
        // the others did not claim.
        Group& group = id == kFieldComment                  ? comment
                       : id >= kIptcFirst && id <= kIptcLast ? iptc
                       : id >= kOwnFirst && id <= kOwnLast   ? own
                                                             : exif;
        // The two lists stay in step: the value at an index belongs to the id at the same index,
        // and the writers get both with a single count.
        group.ids.push_back(id);
        group.values.push_back(value);
    }
    // Written in this order; the first failure ends the work. The writers
    // run without the asset's lock: they rewrite the file and ask no entry.
    const CWideString full = GetPath();
    const WCHAR* path = full.GetText() ? full.GetText() : u"";
    const auto size = [](const Group& g) { return int(g.ids.size()); };
    if (!comment.ids.empty() &&
        !CEmbeddedMetadataMap::WriteCommentField(path, comment.ids.data(), comment.values.data(), size(comment), handler))
        return false;
    if (!iptc.ids.empty() &&
        !CEmbeddedMetadataMap::WriteIptcFields(path, iptc.ids.data(), iptc.values.data(), size(iptc), handler))
        return false;
    int error = 0;
    if (!own.ids.empty() &&
        !CEmbeddedMetadataMap::WriteOwnFields(path, own.ids.data(), own.values.data(), size(own), handler,
                                              /*allowCompanion=*/raw, /*refuse=*/xmp, &error,
                                              /*forceCompanion=*/false))
        return false;
    if (!exif.ids.empty() &&
        !CEmbeddedMetadataMap::WriteExifFields(path, exif.ids.data(), exif.values.data(), size(exif), handler))
        return false;
    // Reached only when every group was written. After a failure the groups before it are already
    // in the file, but the row is not written.
    if (!vetoed)
        WriteToCatalog(/*addIfMissing=*/true, /*replaceMetadata=*/false);
    return true;
}

bool CAsset::SetMetadataValue(int fieldId, const MetadataValue& value, int access, bool noMark)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    if (!handler || !FieldOf(fieldId))
        return false;
    CWideString text;
    double number = 0;
    FILETIME date{};
    // A value that holds no number counts as 0, which switches a flag off and sets the rating to
    // 0.
    const auto numberOf = [&] { return value.GetNumber(&number) ? number : 0.0; };
    switch (fieldId)
    {
    // The access is passed on as the mode of SetAttributeColumn: 0 changes the file first, 1
    // stores the row only and 2 just marks it.
    case kFieldReadOnly: return SetReadOnly(numberOf() != 0, access);
    case kFieldHidden: return SetHidden(numberOf() != 0, access);
    case kFieldAuthor:
    case kFieldCaption:
    case kFieldNotes: {
        value.GetString(text);
        const WCHAR* t = text.GetText() ? text.GetText() : u"";
        return fieldId == kFieldAuthor    ? SetAuthor(t, access, noMark)
               : fieldId == kFieldCaption ? SetCaption(t, access, noMark)
                                          : SetNotes(t, access, noMark);
    }
    // A value without a date is refused and the column stays, unlike a rating, where a missing
    // number becomes 0.
    case kFieldVorDate: return value.GetDateTime(&date) && SetVorDate(date, access, noMark);
    case kFieldRating: return SetRating(int(numberOf()), access, noMark);
    case kFieldTagged: return SetTagged(numberOf() != 0, access, noMark);
    case kFieldImageEdited: return SetImageEdited(numberOf() != 0, access);
    case kFieldRppUsed: return SetRppUsed(numberOf() != 0, access);
    case kFieldDevelopSettings:
        // The rest of the develop settings is SetDevelopSettings' work.
        if (access == AccessReload)
        {
            // For this field only the memory-only access changes the row; the other accesses
            // answer true and leave it as it is.
            value.GetString(text);
            AssetLock held(*this);
            record->rpp = text;
            record->MarkChanged(0, AssetColumn2::Rpp);
        }
        return true;
    // Texts made from other values, and the name, folder and type: nothing
    // to set.
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 23:
    case 45:
    case 46:
    case 47:
    case 48:
    case 350:
    case 351: return true;
    default: break;
    }
    // Only the default access writes the file here. With any other access these fields go straight
    // to the row below.
    if (fieldId > kLastOwnField && access == AccessDefault)
    {
        // The file first: a failed write changes nothing.
        if (fieldId >= kMediaFirst && fieldId <= kMediaLast)
            return false; // media properties are read-only
        const CWideString full = GetPath();
        const WCHAR* path = full.GetText() ? full.GetText() : u"";
        // One field is written, so the addresses of the id and the value serve as lists of length
        // 1.
        const bool written =
            fieldId == kFieldComment ? CEmbeddedMetadataMap::WriteCommentField(path, &fieldId, &value, 1, handler)
            : fieldId >= kIptcFirst && fieldId <= kIptcLast
                ? CEmbeddedMetadataMap::WriteIptcFields(path, &fieldId, &value, 1, handler)
                : CEmbeddedMetadataMap::WriteExifFields(path, &fieldId, &value, 1, handler);
        if (!written)
            return false;
    }
    // Typed fields go through SetFieldValue, which gets the access and the mark setting as well.
    // The rest are kept as record values below.
    if (TypedFieldOf(fieldId))
        return SetFieldValue(fieldId, value, access, noMark);
    SetRecordValue(fieldId, value);
    // The row is written at once only if it already has an id; a value set on an asset that is not
    // catalogued stays in memory.
    if (access != AccessReload && !IsCatalogVetoed() && GetAssetID() != 0)
        WriteToCatalog(/*addIfMissing=*/false, /*replaceMetadata=*/false);
    return true;
}

// ---- the EXIF date ------------------------------------------------------------------------------

bool CAsset::GetExifDate(FILETIME& out, int access)
{
    // The veto and the folder id come first, before any lock, because each of them may ask the
    // folder entry.
    const bool vetoed = IsCatalogVetoed();
    if (!vetoed && KnownFolderID() == 0)
        GetFolderID();
    // The file's date read again: the scan's value becomes the column.
    const auto readFile = [this](bool store, bool vetoedHere) {
        const bool read = ScanEmbeddedField(kFieldExifDate);
        MetadataValue value;
        FILETIME date{};
        const bool found = read && GetMetadataValue(kFieldExifDate, value, AccessCached) && value.GetDateTime(&date);
        AssetLock held(*this);
        if (found)
        {
            record->exifDate = date;
            record->MarkChanged(AssetColumn::ExifDate);
        }
        if (read && store && !vetoedHere)
            WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/true);
        // Tells whether the row has a date now, not whether this scan found one: a date held
        // earlier still counts when the file gives none.
        return !IsZeroDate(record->exifDate);
    };
    bool result = false;
    switch (access)
    {
    case AccessReload: {
        AssetLock held(*this);
        result = !vetoed && FetchLocked(nullptr, 0, AssetColumn::ExifDate, 0) && !IsZeroDate(record->exifDate);
        break;
    }
    // The cached access answers true even when the date is zero, so the caller has to look at the
    // date itself.
    case AccessCached: result = true; break;
    case AccessFileAndStore:
    case AccessFile: result = readFile(access == AccessFileAndStore, vetoed); break;
    case AccessDefault:
    case AccessCatalog: {
        bool scanned = false;
        {
            AssetLock held(*this);
            // The scan flag is fetched together with the date, because both are needed to decide
            // whether the file has to be read.
            if (!record->IsKnown(AssetColumn::ExifDate) && !vetoed)
                FetchLocked(nullptr, 0, AssetColumn::ExifDate | AssetColumn::HasExifScan, 0);
            result = !IsZeroDate(record->exifDate);
            // A file whose EXIF was read already has nothing more to give.
            scanned = record->IsKnown(AssetColumn::HasExifScan) && record->hasExifScan == RowYes;
        }
        // Runs after the block above has released the lock, since the scan must not hold it. The
        // default access does not write the catalog; a date found is marked in the row and waits
        // for a later write.
        if (!result && access == AccessDefault && !scanned)
            result = readFile(false, vetoed);
        break;
    }
    default: return false;
    }
    AssetLock held(*this);
    out = record->exifDate;
    return result;
}

bool CAsset::SetExifDate(const FILETIME& date, int mode)
{
    constexpr int kWriteFile = 0, kStore = 1, kMarkOnly = 2;
    if (mode != kWriteFile && mode != kStore && mode != kMarkOnly)
        return false;
    // The file is written before the row, so a missing handler or a failed write leaves the row
    // unchanged.
    if (mode == kWriteFile)
    {
        CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
        MetadataValue value;
        const CWideString full = GetPath();
        const int field = kFieldExifDate;
        if (!handler || !value.SetDateTime(FieldOf(field), date) ||
            !CEmbeddedMetadataMap::WriteExifFields(full.GetText() ? full.GetText() : u"", &field, &value, 1, handler))
            return false;
    }
    const bool vetoed = mode != kMarkOnly && IsCatalogVetoed();
    AssetLock held(*this);
    record->exifDate = date;
    record->MarkChanged(AssetColumn::ExifDate);
    // Only a row that already has an id is updated, and the result is not tested: the new date is
    // in memory either way.
    if (mode != kMarkOnly && !vetoed)
        StoreLocked();
    return true;
}
