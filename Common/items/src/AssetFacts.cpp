// The asset's kind tests, its cached picture, the image type and the metadata
// kinds it carries, the picture's columns, a listing's facts, the sound file
// and the texts made from them.
#include "Common/items/Asset.h"
#include "AssetLock.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileTypes.h"
#include "Common/items/ItemsTexts.h"
#include "Common/items/VirtualFolder.h"
#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/SystemMetrics.h"
#include "FieldIds.h"
#include "ItemSupport.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Under the asset's lock: whether the picture carries a sound of its own
// (an audio item with bytes); bytes, when given, takes them.
bool EmbeddedSound(Image& picture, std::vector<BYTE>* bytes)
{
    MD_MetadataList* list = picture.GetMetadata(-1, &MDKIND_AUDIO);
    if (!list)
        return false;
    uint32_t length = 0;
    const BYTE* blob = GetMetadataBlob(list, MDKIND_AUDIO, &length);
    const bool carries = blob && length > 0;
    if (carries && bytes)
        bytes->assign(blob, blob + length);
    list->vtbl->Release(list);
    return carries;
}

// Decoder format flags the kind tests read.
enum : DWORD
{
    kFormatFlag4 = 0x4,
    kFormatFlag8 = 0x8,
    kFormatFlagRaw = 0x20,
};

// Image flag word bit HasAttributeFlag4 tests.
constexpr int kAttributeFlag4 = 0x4;

// Format ids that name no picture.
constexpr DWORD kNoFormat = 0;

// The colour a format without one of its own is tinted with.
constexpr DWORD kFormatWithoutColour = 0xFFFF;

// Language texts of the orientation.
constexpr int kLandscapeText = 17092;
constexpr int kPortraitText = 17093;

bool ContainsNoCase(const std::string& text, const char* part)
{
    return pathutil::LowerCase(text).find(pathutil::LowerCase(part)) != std::string::npos;
}

CWideString Number(long long value)
{
    std::u16string text;
    for (char c : std::to_string(value))
        text += char16_t(c);
    return CWideString(text.c_str());
}

// The handler's kind GUIDs in the asset's flag order.
const MD_GUID* const kKindGuids[] = {&MDKIND_COMMENT, &MDKIND_EXIF, &MDKIND_MEDIA, &MDKIND_IPTC,
                                     &MDKIND_VOR,     &MDKIND_ICC, &MDKIND_AUDIO};

CMetadataHandler* HandlerOf(CDataManager* manager) { return manager ? manager->GetMetadataHandler() : nullptr; }
} // namespace

// ---- kind tests ----------------------------------------------------------------------------------

bool CAsset::IsRootPathItem()
{
    const CWideString full = GetPath();
    AssetLock held(*this);
    if (rootPathState == 0)
    {
        const std::u16string root = pathutil::WithTrailingSlash<char16_t>(Text(full).c_str());
        rootPathState = full.GetLength() > 0 && IsRootPath(root.c_str()) ? 1 : -1;
    }
    return rootPathState == 1;
}

bool CAsset::IsArchive()
{
    Lock();
    const signed char known = archiveState;
    Unlock();
    if (known != 0)
        return known == 1;
    const CWideString full = GetPath();
    const std::u16string extension = ExtensionOf(full);
    int index = -1;
    const bool archive = !extension.empty() && GetPlugInManager().FindArchivePlugIn(extension.c_str(), &index) &&
                         !IsFolder(false);
    AssetLock held(*this);
    archiveState = archive ? 1 : -1;
    return archive;
}

void CAsset::ReadDecoderFormatFlags()
{
    const CWideString full = GetPath();
    const std::u16string extension = ExtensionOf(full);
    AssetLock held(*this);
    int formatIndex = -1;
    ID_PlugIn* decoder = extension.empty() ? nullptr
                                           : GetPlugInManager().FindDecoderForExtension(extension.c_str(), &formatIndex);
    // Each record is read once: a failed load on another thread may drop it.
    const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
    if (!info || formatIndex < 0 || size_t(formatIndex) >= info->formatList.size())
    {
        flag4State = flag8State = flag48State = rawState = -1;
        return;
    }
    const DWORD flags = info->formatList[size_t(formatIndex)].format.formatFlags;
    flag4State = (flags & kFormatFlag4) ? 1 : -1;
    flag8State = (flags & kFormatFlag8) ? 1 : -1;
    flag48State = (flags & (kFormatFlag4 | kFormatFlag8)) ? 1 : -1;
    bool raw = false;
    if (SameNoCase(extension, u"tif") || SameNoCase(extension, u"tiff"))
    {
        // A TIFF is RAW when the decoder that accepts the file is a RAW one,
        // whatever the format's own flag says.
        Image picture(full.GetText(), u"CAsset");
        picture.ReadInfo();
        const ID_PlugIn* accepting = picture.GetDecoderPlugIn();
        const IDP_PlugInInfoHost* accepted = accepting ? accepting->Info() : nullptr;
        raw = accepted &&
              ContainsNoCase(std::string(accepted->info.name, strnlen(accepted->info.name, sizeof accepted->info.name)),
                             "RAW Plug-in");
    }
    else
        raw = (flags & kFormatFlagRaw) != 0;
    rawState = raw ? 1 : -1;
}

bool CAsset::DecoderFlag(signed char CAsset::*state)
{
    Lock();
    const bool known = this->*state != 0;
    Unlock();
    if (!known)
        ReadDecoderFormatFlags();
    AssetLock held(*this);
    return this->*state == 1;
}

bool CAsset::IsDecoderFlag4() { return DecoderFlag(&CAsset::flag4State); }
bool CAsset::IsDecoderFlag8() { return DecoderFlag(&CAsset::flag8State); }
bool CAsset::IsDecoderFlag4Or8() { return DecoderFlag(&CAsset::flag48State); }

bool CAsset::HasFolderCapability()
{
    Lock();
    const signed char known = folderCapabilityState;
    Unlock();
    if (known != 0)
        return known == 1;
    // The folder object is asked without the asset's lock.
    const DirEntryRefCountPtr folderEntry = GetParent();
    const CVirtualFolderPtr folder = folderEntry.IsNull() ? CVirtualFolderPtr() : folderEntry->GetFolder();
    const bool capable = !folder.IsNull() && folder->IsRealFolder();
    AssetLock held(*this);
    folderCapabilityState = capable ? 1 : -1;
    return capable;
}

bool CAsset::QueryFolderCapability()
{
    const DirEntryRefCountPtr folderEntry = GetParent();
    const CVirtualFolderPtr folder = folderEntry.IsNull() ? CVirtualFolderPtr() : folderEntry->GetFolder();
    return !folder.IsNull() && folder->SupportsFileOperations();
}

bool CAsset::IsImage()
{
    Lock();
    const signed char known = imageState;
    const bool typeKnown = record->IsKnown(AssetColumn::ImageType);
    Unlock();
    if (known != 0)
        return known == 1;
    bool picture = false;
    DWORD code = 0;
    const CWideString full = GetPath();
    if (typeKnown && GetImageTypeCode(&code, AccessDefault))
        picture = code != kNoFormat && code != NO_FORMAT_ID;
    else
    {
        const DWORD format = full.GetText() ? GetPlugInManager().CanDecodeFile(full.GetText()) : NO_FORMAT_ID;
        // A folder named like a picture is no picture the decoders read.
        picture = format != kNoFormat && format != NO_FORMAT_ID && !IsFolder(false);
        if (!picture && GetPlugInManager().GetIgnoreFileExtension() && full.GetLength() > 0 && !IsFolder(false))
        {
            // The plug-ins look at the content, whatever the name says.
            Image probe(full.GetText(), u"CAsset");
            picture = probe.ReadInfo();
        }
    }
    AssetLock held(*this);
    imageState = picture ? 1 : -1;
    return picture;
}

void CAsset::MarkNoPicture()
{
    AssetLock held(*this);
    DeriveImageTypeLocked(nullptr, /*folder=*/false);
    imageState = -1;
}

// ---- the picture ---------------------------------------------------------------------------------

Image* CAsset::OpenImage()
{
    const CWideString full = GetPath();
    if (full.GetLength() == 0)
        return nullptr;
    const DirEntryRefCountPtr folderEntry = GetParent();
    if (folderEntry.IsNull())
        return new Image(full.GetText(), u"CAsset");
    const CVirtualFolderPtr folder = folderEntry->GetFolder();
    if (GetFileAttributesW(full.GetText()) != INVALID_FILE_ATTRIBUTES)
    {
        // On disk: the folder makes the picture of the path; a folder kind
        // without sources of its own leaves it to the imaging layer.
        Image* made = folder.IsNull() ? nullptr : folder->OpenPathImage(full.GetText(), 0);
        return made ? made : new Image(full.GetText(), u"CAsset");
    }
    // Inside a container: the entry of the path, opened by its folder.
    const DirEntryRefCountPtr entry = dataManager ? dataManager->GetDirEntry(full.GetText()) : DirEntryRefCountPtr();
    if (entry.IsNull() || folder.IsNull())
        return nullptr;
    return folder->OpenEntryImage(nullptr, entry, 0);
}

Image* CAsset::GetImage(bool fresh, bool applyDevelop)
{
    Image* picture = nullptr;
    if (fresh)
        picture = OpenImage();
    else
    {
        Lock();
        picture = image.get();
        Unlock();
        if (!picture)
        {
            // Made without the asset's lock (the folder objects take the
            // entries' lock); the first one made is kept.
            std::unique_ptr<Image> made(OpenImage());
            AssetLock held(*this);
            if (!image)
                image = std::move(made);
            picture = image.get();
        }
    }
    if (picture && applyDevelop && !IsWritableFormat())
    {
        const CWideString settings = GetDevelopSettings(AccessDefault);
        AssetLock held(*this);
        picture->SetDevelopSettings(settings.GetText());
    }
    return picture;
}

bool CAsset::HasColorProfile()
{
    std::unique_ptr<Image> picture(GetImage(/*fresh=*/true, /*applyDevelop=*/false));
    return picture && picture->HasColorProfile();
}

// ---- image type --------------------------------------------------------------------------------

bool CAsset::LookUpImageTypeLocked(CMetaLookupItemRec* out, bool setFlags)
{
    CMetadataHandler* handler = HandlerOf(dataManager);
    CMetaLookupItemRec item;
    bool found = false;
    if (handler && record->imageType != 0)
        found = handler->FindFormatEntryById(record->imageType, &item);
    if (!found)
    {
        // A type the catalog gave no item id is kept as the field's value.
        const auto held = recordValues.find(kFieldImageType);
        MetadataItemList list;
        if (held != recordValues.end() && held->second.GetList(list) && list.GetCount() > 0)
        {
            item = list.items[0];
            found = true;
        }
    }
    if (!found)
        return false;
    if (setFlags && handler)
    {
        const DWORD code = static_cast<DWORD>(_wtoi(MetadataItemList::TextOf(item).GetText()));
        for (int kind = 0; kind < kKindCount; ++kind)
        {
            DWORD w[4];
            static_assert(sizeof w == sizeof(MD_GUID));
            std::memcpy(w, kKindGuids[kind], sizeof w);
            kindFlags[kind] = handler->SupportsMetadataKind(code, w[0], w[1], w[2], w[3]) ? 1 : -1;
        }
    }
    if (out)
        *out = item;
    return true;
}

void CAsset::DeriveImageTypeLocked(Image* picture, bool folder)
{
    if (folder || !picture || !picture->ReadInfo())
    {
        record->imageType = 0;
        recordValues.erase(kFieldImageType);
        for (signed char& flag : kindFlags)
            flag = -1;
    }
    else
    {
        const DWORD code = static_cast<DWORD>(picture->GetImageType());
        CMetadataHandler* handler = HandlerOf(dataManager);
        CMetaLookupItemRec item;
        if (!handler || !handler->FindFormatEntry(code, &item))
            item.key = std::to_string(static_cast<int>(code));
        record->imageType = item.itemId;
        MetadataItemList list;
        list.items.push_back(item);
        MetadataValue value;
        if (value.SetList(FieldOf(kFieldImageType), list))
            recordValues[kFieldImageType] = value;
    }
    record->MarkChanged(AssetColumn::ImageType);
}

bool CAsset::ResolveImageType(int access, CMetaLookupItemRec* out)
{
    if (access < AccessDefault || access > AccessFile)
        return false;
    const bool vetoed = access != AccessCached && IsCatalogVetoed();
    if (access == AccessCached)
    {
        AssetLock held(*this);
        return record->IsKnown(AssetColumn::ImageType) && LookUpImageTypeLocked(out, false);
    }
    bool fromFile = access == AccessFileAndStore || access == AccessFile;
    if (!fromFile)
    {
        Lock();
        const bool known = record->IsKnown(AssetColumn::ImageType);
        // A type found in the file since the last write is as new as it gets.
        const bool foundHere = known && record->IsDirty(AssetColumn::ImageType);
        Unlock();
        bool fetched = false;
        if (access == AccessReload)
            fetched = !vetoed && FetchColumns(AssetColumn::ImageType, 0);
        else if (known && (foundHere || vetoed || HasLastScanDate()))
        {
            AssetLock held(*this);
            return LookUpImageTypeLocked(out, false);
        }
        else
            fetched = !vetoed && FetchColumns(AssetColumn::ImageType, 0);
        if (fetched || access == AccessReload)
        {
            AssetLock held(*this);
            return fetched && LookUpImageTypeLocked(out, true);
        }
        if (access == AccessCatalog)
            return false;
        fromFile = true; // 0 after a failed fetch
    }
    const bool folder = IsFolder(false);
    Image* picture = folder ? nullptr : GetImage(/*fresh=*/false, /*applyDevelop=*/false);
    {
        AssetLock held(*this);
        DeriveImageTypeLocked(picture, folder);
    }
    if (access == AccessFileAndStore && !vetoed)
        EnsureCatalogued(false);
    AssetLock held(*this);
    return LookUpImageTypeLocked(out, true);
}

bool CAsset::SupportsKind(int kind, bool& out, int access)
{
    Lock();
    const bool known = kindFlags[kind] != 0;
    Unlock();
    bool answered = access == AccessCached || known;
    if (!answered)
        answered = ResolveImageType(access, nullptr);
    AssetLock held(*this);
    out = kindFlags[kind] == 1;
    return answered;
}

void CAsset::RefreshImageTypeFlags()
{
    AssetLock held(*this);
    if (record->IsKnown(AssetColumn::ImageType))
        LookUpImageTypeLocked(nullptr, true);
}

// ---- image properties --------------------------------------------------------------------------

bool CAsset::ReadImageProperties()
{
    if (!IsImage())
        return false;
    Image* picture = GetImage(/*fresh=*/false, /*applyDevelop=*/false);
    if (!picture)
        return false;
    AssetLock held(*this);
    if (!picture->ReadInfo())
        return false;
    DeriveImageTypeLocked(picture, /*folder=*/false);
    LookUpImageTypeLocked(nullptr, true);
    CEntryAssetRec& r = *record;
    const int width = picture->GetOriginalWidth(-1);
    const int height = picture->GetOriginalHeight(-1);
    const int bits = picture->GetBitDepth(-1);
    const int pages = picture->GetPageCount();
    if (r.width != width || r.height != height || r.bitsPerPixel != bits || r.pageCount != pages)
        dimensionsText = orientationText = sizeInPixelsText = uncompressedSizeText = CWideString();
    r.width = width;
    r.height = height;
    r.bitsPerPixel = bits;
    r.pageCount = pages;
    r.attributes = static_cast<int>(picture->GetImageFlags());
    r.MarkChanged(AssetColumn::Width | AssetColumn::Height | AssetColumn::BitsPerPixel | AssetColumn::PageCount |
                  AssetColumn::Attributes);
    return true;
}

bool CAsset::FetchImageProperty(DWORD low, DWORD high, int access)
{
    if (access == AccessCached)
        return true;
    if (access < AccessDefault || access > AccessFile || !IsImage())
        return false;
    const bool vetoed = IsCatalogVetoed();
    if (access == AccessReload)
        return !vetoed && FetchColumns(low, high);
    if (access == AccessDefault || access == AccessCatalog)
    {
        Lock();
        const bool known = record->IsKnown(low, high);
        Unlock();
        const bool have = known ? HasLastScanDate() : !vetoed && FetchColumns(low, high);
        if (have || access == AccessCatalog)
            return have;
    }
    if (!ReadImageProperties())
        return false;
    if (access == AccessFileAndStore && !vetoed)
        StoreRecord();
    return true;
}

bool CAsset::GetImageColumn(int CEntryAssetRec::*column, DWORD bit, int& out, int access)
{
    if (!IsImage())
        return false;
    const bool ok = FetchImageProperty(bit, 0, access);
    AssetLock held(*this);
    out = (*record).*column;
    return ok;
}

bool CAsset::GetWidth(int& out, int access)
{
    return GetImageColumn(&CEntryAssetRec::width, AssetColumn::Width, out, access);
}
bool CAsset::GetHeight(int& out, int access)
{
    return GetImageColumn(&CEntryAssetRec::height, AssetColumn::Height, out, access);
}
bool CAsset::GetBitsPerPixel(int& out, int access)
{
    return GetImageColumn(&CEntryAssetRec::bitsPerPixel, AssetColumn::BitsPerPixel, out, access);
}
bool CAsset::GetPageCount(int& out, int access)
{
    return GetImageColumn(&CEntryAssetRec::pageCount, AssetColumn::PageCount, out, access);
}
bool CAsset::GetAttributes(int& out, int access)
{
    return GetImageColumn(&CEntryAssetRec::attributes, AssetColumn::Attributes, out, access);
}

bool CAsset::HasRotatedThumbnail(bool& out, int access)
{
    if (!IsImage())
        return false;
    const bool ok = FetchImageProperty(0, AssetColumn2::ThumbnailRotated, access);
    AssetLock held(*this);
    out = record->thumbnailRotated == RowYes;
    return ok;
}

bool CAsset::HasAttributeFlag4(int access)
{
    int attributes = 0;
    return GetAttributes(attributes, access) && (attributes & kAttributeFlag4);
}

// ---- a listing's facts -------------------------------------------------------------------------

void CAsset::ApplyFindData(const WIN32_FIND_DATAW& data)
{
    AssetLock held(*this);
    CEntryAssetRec& r = *record;
    // The times in local time; a time equal to the write time (a file's
    // creation and access times often are) takes its conversion.
    const FILETIME& write = data.ftLastWriteTime;
    const bool writeConverted = !IsZeroDate(write) && FileTimeToLocalFileTime(&write, &r.modified);
    const auto local = [&](const FILETIME& utc, FILETIME& column) {
        if (writeConverted && SameDate(utc, write))
            column = r.modified;
        else if (!IsZeroDate(utc))
            FileTimeToLocalFileTime(&utc, &column);
    };
    local(data.ftCreationTime, r.created);
    local(data.ftLastAccessTime, r.accessed);
    r.isReadOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? RowYes : RowNo;
    r.isHidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? RowYes : RowNo;
    r.size = double((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    r.MarkChanged(AssetColumn::Modified | AssetColumn::Created | AssetColumn::Accessed | AssetColumn::IsReadOnly |
                  AssetColumn::IsHidden | AssetColumn::Size);
    fileSizeText = CWideString();
    if (folderState == 0)
        folderState = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : -1;
}

// ---- sound -------------------------------------------------------------------------------------

bool CAsset::HasAudio(bool skip, bool force)
{
    if (!skip)
    {
        Lock();
        const bool known = record->IsKnown(AssetColumn::HasAudio);
        Unlock();
        if ((!known || force) && IsImage())
        {
            const bool found = HasAudioFile(nullptr);
            AssetLock held(*this);
            record->hasAudio = found ? RowYes : RowNo;
            record->MarkChanged(AssetColumn::HasAudio);
        }
    }
    AssetLock held(*this);
    return record->hasAudio == RowYes;
}

bool CAsset::SaveAudioAnnotation(const WCHAR* target)
{
    if (!target || !*target)
        return false;
    if (Image* picture = GetImage(/*fresh=*/false, /*applyDevelop=*/false))
    {
        // An embedded sound: its bytes into a new file.
        std::vector<BYTE> bytes;
        {
            AssetLock held(*this);
            EmbeddedSound(*picture, &bytes);
        }
        if (!bytes.empty())
        {
            std::FILE* file = std::fopen(win32::Utf16ToUtf8(target).c_str(), "wb");
            if (!file)
                return false;
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            return std::fclose(file) == 0 && written;
        }
    }
    CWideString sound;
    if (!HasAudioFile(&sound) || Text(sound) == std::u16string(target))
        return false;
    return CopyFileW(sound.GetText(), target, /*bFailIfExists=*/FALSE) != FALSE;
}

bool CAsset::DeleteAudioAnnotation()
{
    bool embedded = false;
    if (Image* picture = GetImage(/*fresh=*/false, /*applyDevelop=*/false))
    {
        AssetLock held(*this);
        embedded = EmbeddedSound(*picture, nullptr);
    }
    if (!embedded)
    {
        CWideString wav;
        return HasAudioFile(&wav) && DeleteFileW(wav.GetText()) != FALSE;
    }
    // The sound inside the picture: an empty sound item takes its place.
    const CWideString full = GetPath();
    if (full.GetLength() == 0 ||
        WriteFileContentToFile(full.GetText(), /*flags=*/0, /*sourcePath=*/nullptr, nullptr, nullptr) != kMetadataWritten)
        return false;
    // The kept picture shows the file as it was: it is opened again from the
    // item's local copy, and its flag word goes to the row.
    CWideString local = full;
    const DirEntryRefCountPtr folderEntry = GetParent();
    const CVirtualFolderPtr folder = folderEntry.IsNull() ? CVirtualFolderPtr() : folderEntry->GetFolder();
    if (CWideString copy; !folder.IsNull() && folder->GetLocalPath(full.GetText(), copy, 0, 0, nullptr) &&
                          copy.GetLength() > 0)
        local = copy;
    auto reopened = std::make_unique<Image>(local.GetText(), u"CAsset");
    const bool read = reopened->ReadInfo();
    const int flags = read ? static_cast<int>(reopened->GetImageFlags()) : 0;
    std::unique_ptr<Image> dropped;
    {
        AssetLock held(*this);
        dropped = std::move(image);
        image = std::move(reopened);
    }
    dropped.reset();
    if (read)
        SetAttributes(flags, AccessCatalog);
    return true;
}

// ---- texts -------------------------------------------------------------------------------------

bool CAsset::CachedText(const CWideString& cache, CWideString& out)
{
    AssetLock held(*this);
    if (cache.GetLength() == 0)
        return false;
    out = cache;
    return true;
}

// The row's width and height by access; values the row holds already (a
// decode set them) stand even when the access could not read them afresh.
bool CAsset::GetKnownSize(int& width, int& height, int access)
{
    if (!IsImage())
        return false;
    const bool read = GetWidth(width, access) & GetHeight(height, access);
    return read || (width > 0 && height > 0);
}

bool CAsset::GetOrientationText(CWideString& out, int access)
{
    if (CachedText(orientationText, out))
        return true;
    int width = 0, height = 0;
    if (!GetKnownSize(width, height, access))
        return false;
    AssetLock held(*this);
    orientationText = LoadItemsString(width > height ? kLandscapeText : kPortraitText);
    out = orientationText;
    return true;
}

bool CAsset::GetSizeInPixelsText(CWideString& out, int access)
{
    if (CachedText(sizeInPixelsText, out))
        return true;
    int width = 0, height = 0;
    if (!GetKnownSize(width, height, access))
        return false;
    AssetLock held(*this);
    if (width > 0 && height > 0)
        sizeInPixelsText = CWideString((Text(Number(width)) + u"x" + Text(Number(height))).c_str());
    out = sizeInPixelsText;
    return true;
}

bool CAsset::GetUncompressedSizeText(CWideString& out, int access)
{
    if (CachedText(uncompressedSizeText, out))
        return true;
    int width = 0, height = 0, bits = 0, pages = 0;
    if (!IsImage() || !GetWidth(width, access) || !GetHeight(height, access) || !GetBitsPerPixel(bits, access) ||
        !GetPageCount(pages, access))
        return false;
    if (width <= 0 || height <= 0 || bits <= 0 || pages <= 0)
        return false;
    const LONGLONG bytes = LONGLONG(width) * height * bits * pages / 8;
    if (bytes <= 0)
        return false;
    AssetLock held(*this);
    uncompressedSizeText = FormatKilobytes(double(bytes));
    out = uncompressedSizeText;
    return true;
}

bool CAsset::GetCompositeText(const int* fields, int count, CWideString& cache, CWideString& out, int access)
{
    if (CachedText(cache, out))
        return true;
    if (!IsImage())
        return false;
    for (int i = 0; i < count; ++i)
    {
        MetadataValue value;
        CWideString text;
        if (GetMetadataValue(fields[i], value, access) && value.Format(text) && text.GetLength() > 0)
        {
            AssetLock held(*this);
            cache = text;
            out = text;
            return true;
        }
    }
    return false;
}

bool CAsset::GetField350Text(CWideString& out, int access)
{
    static const int kCameraFields[] = {195, 208, 224, 247, 262, 318};
    return GetCompositeText(kCameraFields, int(std::size(kCameraFields)), field350Text, out, access);
}

bool CAsset::GetField351Text(CWideString& out, int access)
{
    static const int kLensFields[] = {196, 237, 291};
    return GetCompositeText(kLensFields, int(std::size(kLensFields)), field351Text, out, access);
}

bool CAsset::GetFileTypeText(CWideString& out)
{
    if (CachedText(fileTypeText, out))
        return true;
    // As for a plain file of that name: the disk is not asked.
    const CWideString name = GetMimeTypeName(GetMimeTypeForName(GetName().GetText()).GetText());
    if (name.GetLength() == 0)
        return false;
    AssetLock held(*this);
    fileTypeText = name;
    out = name;
    return true;
}

bool CAsset::GetTint(COLORREF& out)
{
    Lock();
    const DWORD cached = tint;
    Unlock();
    if (cached != kNoTint)
    {
        out = cached;
        return true;
    }
    const CWideString full = GetPath();
    const DWORD format = full.GetText() ? GetPlugInManager().CanDecodeFile(full.GetText()) : NO_FORMAT_ID;
    if (format == kNoFormat || format == NO_FORMAT_ID || !IsImage())
        return false;
    const int32_t own = GetPlugInManager().GetDecoderFormatColor(format);
    const DWORD colour = own == -1 ? kFormatWithoutColour : DWORD(own);
    const DWORD background = GetSysColor(COLOR_WINDOW);
    DWORD mixed = 0;
    for (int shift = 0; shift < 32; shift += 8)
        mixed |= ((((colour >> shift) & 0xFF) + ((background >> shift) & 0xFF)) / 2) << shift;
    AssetLock held(*this);
    tint = mixed;
    out = mixed;
    return true;
}
