/*
 * Condenses a selection of entries into flags that say what can be done with it as a whole and
 * what it contains. Compute resets the flags and folds in the entries one by one, skipping many
 * questions whose answer is already settled. The free functions answer for a single entry. Whether
 * a picture has a usable encoder is remembered in CIsEncodableMap, a process-wide cache guarded by
 * a critical section; on a miss ComputeEncodability asks the encoder source, by default the
 * plug-in manager, and stores the answer.
 */
#include "Common/items/SelectionProperties.h"

#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileTypes.h"
#include "Common/items/VirtualFolder.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/win32/Volumes.h"

#include <string>

namespace selectionproperties
{
// The entry questions the computation asks, each answered from the entry's
// own facts, its folder's and its parent's.

struct Operations
{
    // FALSE by default, so an early return in GetOperations refuses whatever it has not set.
    BOOL canDelete = FALSE, canRename = FALSE, canMove = FALSE, canCopy = FALSE, acceptsFiles = FALSE;
};

// Gives a null handle when there is no parent, so callers test it before use.
DirEntryRefCountPtr ParentOf(CDirEntry& entry)
{
    DirEntryRefCountPtr parent;
    entry.GetParent(parent, FALSE);
    return parent;
}

BOOL IsPrivateFolderKind(int kind) { return kind == FOLDER_PRIVATE_ROOT || kind == FOLDER_PRIVATE_ARCHIVE; }

// Its folder can receive new files: a container unless it is an offline
// disc's catalogue (always under the desktop and documents entries); any
// other entry answers as its parent.
BOOL AcceptsFiles(CDirEntry& entry)
{
    const int folderKind = entry.GetFolderKind();
    if (folderKind != FOLDER_INVALID)
        return entry.IsDesktopEntry() || entry.IsDocumentsEntry() || folderKind != FOLDER_SHELFDISC;
    // The climb ends at the first entry with a valid folder kind: a file in a FOLDER_FILE folder
    // gets TRUE from that folder. Running out of parents gives FALSE.
    const DirEntryRefCountPtr parent = ParentOf(entry);
    return !parent.IsNull() && AcceptsFiles(*parent.Get());
}

// The five permissions: the fixed roots by their kind, libraries, then the
// parent's folder for the entry's name.
Operations GetOperations(CDirEntry& entry)
{
    Operations o;
    // These kinds are tested before the parent is fetched, so their answer does not depend on
    // where the entry sits.
    const int kind = entry.GetKind();
    if (kind == 1 || kind == 14 || entry.IsLibrary())
    {
        o.acceptsFiles = TRUE;
        return o;
    }
    if (kind == 2 || kind == 3)
    {
        o.canRename = o.acceptsFiles = TRUE;
        return o;
    }
    if (kind == 4)
        return o;
    if (kind == 5 || kind == 8)
    {
        o.canDelete = TRUE;
        return o;
    }
    // Past the fixed kinds the parent matters, and an entry without one gets no permission.
    const DirEntryRefCountPtr parent = ParentOf(entry);
    if (parent.IsNull())
        return o;
    if (parent->IsLibrary())
    {
        o.canCopy = o.acceptsFiles = TRUE;
        return o;
    }
    // The entry fills in four permissions; the fifth may need a climb to the nearest container.
    entry.GetItemCapabilities(&o.canDelete, &o.canRename, &o.canMove, &o.canCopy, nullptr);
    o.acceptsFiles = AcceptsFiles(entry);
    return o;
}

// Works out all five permissions to read one, so Compute calls it only when it has not just
// fetched the full set.
BOOL CanRenameEntry(CDirEntry& entry) { return GetOperations(entry).canRename; }

// The decoder's format flags of the extension: 0x4 time-based media, 0x8
// audio. Without a decoder for it, the file's shared MIME type decides.
constexpr DWORD kMediaFormatFlag = 0x4;
constexpr DWORD kAudioFormatFlag = 0x8;

// Returns the extension without its dot and in the path's own case. A dot before the last slash
// belongs to a folder: "/a.b/c" gives an empty string, "/a/b.JPG" gives "JPG".
std::u16string ExtensionOfPath(const CWideString& path)
{
    const std::u16string text = path.GetText() ? path.GetText() : u"";
    const size_t slash = text.find_last_of(u'/');
    const size_t dot = text.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return text.substr(dot + 1);
}

DWORD MediaFlagsOf(CDirEntry& entry)
{
    if (entry.IsFolder(FALSE, FALSE, FALSE))
        return 0;
    const CWideString path = entry.GetPath(TRUE);
    const std::u16string extension = ExtensionOfPath(path);
    int formatIndex = -1;
    // The decoder counts only if it reports a format index inside its list; otherwise the MIME
    // type decides, as it does without a decoder.
    if (!extension.empty())
        if (ID_PlugIn* decoder = GetPlugInManager().FindDecoderForExtension(extension.c_str(), &formatIndex))
        {
            const IDP_PlugInInfoHost* info = decoder->Info();
            // A listed format ends the search even with neither bit set, so the result can be 0
            // without a MIME lookup.
            if (info && formatIndex >= 0 && size_t(formatIndex) < info->formatList.size())
                return info->formatList[size_t(formatIndex)].format.formatFlags & (kMediaFormatFlag | kAudioFormatFlag);
        }
    const CWideString mime = GetMimeTypeForName(path.GetText() ? path.GetText() : u"");
    const std::u16string type = mime.GetText() ? mime.GetText() : u"";
    // rfind at position 0 can match only at the start, which makes it a prefix test.
    if (type.rfind(u"audio/", 0) == 0)
        return kAudioFormatFlag;
    return type.rfind(u"video/", 0) == 0 ? kMediaFormatFlag : 0;
}

BOOL IsAudio(CDirEntry& entry) { return (MediaFlagsOf(entry) & kAudioFormatFlag) != 0; }
// Either bit counts, so audio is media too.
BOOL IsMedia(CDirEntry& entry) { return MediaFlagsOf(entry) != 0; }

// The path is a volume's mount point or a network share's root.
BOOL IsVolumeRoot(CDirEntry& entry) { return entry.GetAsset() && entry.GetAsset()->IsRootPathItem(); }

// A file-system folder on neither removable nor optical storage.
BOOL IsFixedFileFolder(CDirEntry& entry)
{
    const int kind = entry.GetKind();
    if (kind == 2 || kind == 3 || kind == 14 || entry.IsLibrary() || entry.GetFolderKind() != FOLDER_FILE)
        return FALSE;
    // A network drive passes as fixed here, unlike in the slow test in Compute.
    const UINT drive = entry.GetDriveType();
    return drive != DRIVE_REMOVABLE && drive != DRIVE_CDROM;
}

// An archive file, a shortcut answering for its target.
BOOL IsArchive(CDirEntry& entry)
{
    if (entry.IsShortcut())
    {
        // A target that cannot be obtained means no archive. The target is asked directly, so a
        // shortcut to another shortcut is not followed further here.
        DirEntryRefCountPtr target;
        entry.GetShortcutTarget(target, FALSE, FALSE);
        return !target.IsNull() && target->IsArchiveFile();
    }
    return entry.IsArchiveFile();
}

BOOL IsMultiPage(CDirEntry& entry)
{
    int pages = 0;
    // A failed page count gives FALSE, the same as a single page.
    return entry.GetPageCount(&pages, /*loadPolicy=*/1) && pages > 1;
}
} // namespace selectionproperties

using namespace selectionproperties;

// ---- CSelectionProperties -----------------------------------------------------------------

void CSelectionProperties::Reset()
{
    // Neutral starting values for the folding in Compute: one entry is enough to lower a TRUE flag
    // or raise a FALSE one. They must be restored before a new selection, because settled flags
    // are not asked again.
    count = 0;
    canDelete = canMove = canCopy = canRename = TRUE;
    anyFile = anyFolder = anyPicture = anyEncodable = anyNotEncodable = anyRenamable = FALSE;
    anyVolumeRoot = anyReadOnly = FALSE;
    allPictures = TRUE;
    anyMedia = anyAcceptsFiles = anyExcluded = FALSE;
    allExcluded = TRUE;
    anyNotFixedFolder = anyRaw = anyRotatable = FALSE;
    allExist = TRUE;
    anyInArchive = FALSE;
    allArchives = TRUE;
    anyOnShelfDisc = anyCataloguedDisc = anyMultiPage = anyPrivate = anyLibrariesRoot = anyLibrary = FALSE;
}

void CSelectionProperties::Set(BOOL deletable, BOOL movable, BOOL copyable, BOOL renamable, BOOL file, BOOL folder,
                               BOOL pictures)
{
    // Flags without a parameter keep their Reset values, and count stays 0.
    Reset();
    canDelete = deletable ? TRUE : FALSE;
    canMove = movable ? TRUE : FALSE;
    canCopy = copyable ? TRUE : FALSE;
    canRename = renamable ? TRUE : FALSE;
    anyFile = file ? TRUE : FALSE;
    anyFolder = folder ? TRUE : FALSE;
    allPictures = pictures ? TRUE : FALSE;
}

void CSelectionProperties::Compute(const Table<CDirEntry, DirEntryRefCountPtr>& entries)
{
    Reset();
    count = entries.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const DirEntryRefCountPtr handle = entries.GetAt(i);
        if (handle.IsNull())
            continue;
        CDirEntry& entry = *handle.Get();
        const DirEntryRefCountPtr parent = ParentOf(entry);

        // Permissions, while one of them can still change.
        BOOL accepts = FALSE;
        // Tells the existence test further down whether accepts already holds an answer.
        bool acceptsAsked = false;
        // One call answers five questions, so it is skipped only when all four permissions are
        // FALSE and some entry accepts files.
        if (canDelete || canMove || canCopy || canRename || !anyAcceptsFiles)
        {
            const Operations o = GetOperations(entry);
            // The values are normalised because &= works on bits: 1 & 2 is 0 although both mean
            // true.
            canDelete &= o.canDelete ? TRUE : FALSE;
            canRename &= o.canRename ? TRUE : FALSE;
            canMove &= o.canMove ? TRUE : FALSE;
            canCopy &= o.canCopy ? TRUE : FALSE;
            anyAcceptsFiles |= o.acceptsFiles ? TRUE : FALSE;
            // Recorded here too, so the separate CanRenameEntry call is needed only when this
            // block is skipped.
            anyRenamable |= o.canRename ? TRUE : FALSE;
            accepts = o.acceptsFiles;
            acceptsAsked = true;
        }
        else if (!anyRenamable)
            anyRenamable = CanRenameEntry(entry) ? TRUE : FALSE;

        // A picture: an image that is not audio.
        const BOOL picture = entry.IsImage() && !IsAudio(entry) ? TRUE : FALSE;
        allPictures &= picture;

        if (!anyMedia)
            anyMedia = IsMedia(entry);
        if (!anyRaw)
            anyRaw = entry.IsRaw() ? TRUE : FALSE;
        // The media test is needed besides picture, which rules out audio but not other time-based
        // formats.
        if (!anyRotatable)
            anyRotatable = !IsMedia(entry) && picture && !entry.IsReadOnly(/*loadPolicy=*/1) ? TRUE : FALSE;
        if (!anyLibrariesRoot)
            anyLibrariesRoot = entry.IsLibrariesEntry();
        if (!anyLibrary)
            anyLibrary = entry.IsLibrary() ? TRUE : FALSE;

        // The parent is asked as well, so an item directly inside a private folder counts.
        if (!anyPrivate)
            anyPrivate = IsPrivateFolderKind(entry.GetFolderKind()) ||
                                 (!parent.IsNull() && IsPrivateFolderKind(parent->GetFolderKind()))
                             ? TRUE
                             : FALSE;

        const BOOL volumeRoot = IsVolumeRoot(entry);
        anyFile |= entry.IsFile() ? TRUE : FALSE;
        anyFolder |= entry.IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) ? TRUE : FALSE;
        anyVolumeRoot |= volumeRoot;
        anyPicture |= picture;

        // The two catalogue flags settle on opposite answers: the first excluded entry ends this
        // question, the first one not excluded ends the next.
        if (!anyExcluded)
            anyExcluded = entry.IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE) ? TRUE : FALSE;
        if (allExcluded)
            allExcluded = entry.IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE) ? TRUE : FALSE;

        // anyFile must be updated before this line: a file then settles the flag without a
        // question about folder kind or drive.
        if (!anyNotFixedFolder)
            anyNotFixedFolder = anyFile || !IsFixedFileFolder(entry) ? TRUE : FALSE;

        // The roots of removable, network and optical drives are never read
        // for existence or the read-only mark.
        bool slow = false;
        if (volumeRoot)
        {
            // The drive type is asked for volume roots alone; a folder inside a removable drive is
            // still read.
            const UINT drive = entry.GetDriveType();
            slow = drive == DRIVE_REMOVABLE || drive == DRIVE_REMOTE || drive == DRIVE_CDROM;
        }
        if (!anyReadOnly && !slow)
            anyReadOnly = entry.IsReadOnly(/*loadPolicy=*/1) ? TRUE : FALSE;
        if (allExist && !slow)
        {
            // If the permission block was skipped, accepts is still its initial FALSE and has to
            // be worked out now.
            if (!acceptsAsked)
                accepts = AcceptsFiles(entry);
            // An entry that accepts no files is not checked and leaves allExist as it is.
            if (accepts)
                allExist = entry.Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE) ? TRUE : FALSE;
        }

        // Once both outcomes have been seen, further entries cannot change either flag.
        if (!anyEncodable || !anyNotEncodable)
            ComputeEncodability(entry, picture);

        // An entry without a parent leaves this flag and the two shelf disc flags unchanged.
        if (!anyInArchive && !parent.IsNull())
            anyInArchive = parent->IsArchiveFolder(FALSE) ? TRUE : FALSE;
        if (allArchives)
            allArchives = IsArchive(entry);
        if (!anyOnShelfDisc && !parent.IsNull())
            anyOnShelfDisc = parent->IsShelfDiscFolder(FALSE) ? TRUE : FALSE;
        if (!anyCataloguedDisc && !parent.IsNull())
            anyCataloguedDisc = entry.IsShelfDiscFolder(FALSE) && parent->IsOfflineMediaEntry() ? TRUE : FALSE;
        if (!anyMultiPage)
            anyMultiPage = IsMultiPage(entry);
    }
    // With no entries nothing has lowered these flags, and their starting TRUE would permit
    // actions on an empty selection.
    if (count == 0)
        canDelete = canMove = canCopy = canRename = allPictures = allExist = allArchives = FALSE;
}

void CSelectionProperties::ComputeEncodability(CDirEntry& entry, BOOL picture)
{
    if (!picture)
    {
        anyNotEncodable = TRUE;
        return;
    }
    CIsEncodableMap& map = CIsEncodableMap::Get();
    BOOL encodable = FALSE;
    DWORD type = 0;
    // The image type is the preferred key. The extension stands in when the type cannot be read or
    // is 0, and it has its own table.
    if (entry.GetImageType(&type, /*loadPolicy=*/1) && type != 0)
    {
        if (!map.IsEncodableType(int32_t(type), &encodable))
        {
            // A missing plug-in becomes FALSE and is stored as well, so a type without an encoder
            // is not searched for again.
            encodable = CIsEncodableMap::IsUsableEncoder(CIsEncodableMap::EncoderSource().FindEncoderPlugIn(type));
            map.AddType(int32_t(type), encodable);
        }
    }
    else
    {
        const std::u16string extension = ExtensionOfPath(entry.GetPath(TRUE));
        if (extension.empty())
        {
            anyNotEncodable = TRUE;
            return;
        }
        // An extension longer than kMaxExtension is a miss here and is ignored by AddExtension, so
        // the encoder source is asked again for each such entry.
        if (!map.IsEncodableExtension(extension.c_str(), &encodable))
        {
            encodable = CIsEncodableMap::IsUsableEncoder(
                CIsEncodableMap::EncoderSource().FindEncodersForExtension(extension.c_str()));
            map.AddExtension(extension.c_str(), encodable);
        }
    }
    if (encodable)
        anyEncodable = TRUE;
    else
        anyNotEncodable = TRUE;
}

// ---- CIsEncodableMap -------------------------------------------------------------------

namespace selectionproperties
{
struct ManagerEncoders : CIsEncodableMap::IEncoderSource
{
    PlugIn* FindEncoderPlugIn(uint32_t type) override { return GetPlugInManager().FindEncoderPlugIn(type, nullptr); }
    PlugIn* FindEncodersForExtension(LPCWSTR extension) override
    {
        return GetPlugInManager().FindEncodersForExtension(extension, nullptr);
    }
};
ManagerEncoders managerEncoders;
// Not owned: a source set here has to outlive its use. Null means managerEncoders.
CIsEncodableMap::IEncoderSource* encoderSource = nullptr;

size_t ExtensionLength(LPCWSTR extension)
{
    size_t n = 0;
    while (extension && extension[n])
        ++n;
    return n;
}
} // namespace selectionproperties

// The signed remainder, folded into the table for negative types.
int CIsEncodableMap::ImageType::Bucket(int buckets) const
{
    // With 5 buckets, type -7 leaves -2 and goes to bucket 2, since a bucket index cannot be
    // negative.
    const int remainder = type % buckets;
    return remainder < 0 ? -remainder : remainder;
}

int CIsEncodableMap::Extension::Bucket(int buckets) const { return int(HashExtension(extension) % uint32_t(buckets)); }

bool CIsEncodableMap::Extension::Equals(const Extension& probe) const
{
    // Characters are compared exactly, so "JPG" and "jpg" are separate keys. The loop ends at the
    // first difference or at a shared terminator, so both arrays need one.
    for (size_t i = 0;; ++i)
    {
        if (extension[i] != probe.extension[i])
            return false;
        if (!extension[i])
            return true;
    }
}

CIsEncodableMap::CIsEncodableMap()
{
    InitializeCriticalSection(&lock);
    // The tables are told to own their elements, which AddType and AddExtension allocate with new.
    types.SetOwnsItems(1);
    extensions.SetOwnsItems(1);
}

CIsEncodableMap::~CIsEncodableMap() { DeleteCriticalSection(&lock); }

CIsEncodableMap& CIsEncodableMap::Get()
{
    // Built on first use; C++ makes concurrent first calls wait for a single construction.
    static CIsEncodableMap map;
    return map;
}

uint32_t CIsEncodableMap::HashExtension(LPCWSTR extension)
{
    uint32_t h = 0;
    // "ab" gives 97 * 33 = 3201, then 3201 * 256 + 98 * 33 = 822690. In 32 bits a character drops
    // out after four more, so the last four decide the hash and Equals has to tell longer
    // extensions apart.
    for (size_t i = 0; extension && extension[i]; ++i)
        h = h * 256u + uint32_t(extension[i]) * 33u;
    return h;
}

// The return value says whether the type is known, not whether it is encodable; on a miss
// *encodable is left alone.
BOOL CIsEncodableMap::IsEncodableType(int32_t type, BOOL* encodable)
{
    ImageType probe;
    probe.type = type;
    win32::SectionLock held(&lock);
    const ImageType* found = types.Find(&probe);
    if (found && encodable)
        *encodable = found->encodable;
    return found ? TRUE : FALSE;
}

BOOL CIsEncodableMap::IsEncodableExtension(LPCWSTR extension, BOOL* encodable)
{
    const size_t length = ExtensionLength(extension);
    // An extension that does not fit is reported as unknown instead of being cut short, which
    // could match a different one.
    if (length == 0 || length > size_t(kMaxExtension))
        return FALSE;
    Extension probe;
    for (size_t i = 0; i < length; ++i)
        probe.extension[i] = extension[i];
    win32::SectionLock held(&lock);
    const Extension* found = extensions.Find(&probe);
    if (found && encodable)
        *encodable = found->encodable;
    return found ? TRUE : FALSE;
}

void CIsEncodableMap::AddType(int32_t type, BOOL encodable)
{
    // Built before the lock is taken, so the allocation does not hold up other threads.
    auto* element = new ImageType;
    element->type = type;
    element->encodable = encodable ? TRUE : FALSE;
    win32::SectionLock held(&lock);
    types.Add(element);
}

void CIsEncodableMap::AddExtension(LPCWSTR extension, BOOL encodable)
{
    const size_t length = ExtensionLength(extension);
    // Same limits as the lookup, so nothing is stored that could not be found again.
    if (length == 0 || length > size_t(kMaxExtension))
        return;
    auto* element = new Extension;
    for (size_t i = 0; i < length; ++i)
        element->extension[i] = extension[i];
    element->encodable = encodable ? TRUE : FALSE;
    win32::SectionLock held(&lock);
    extensions.Add(element);
}

// Null brings back the plug-in manager. Cached answers stay, so a new source is asked only about
// keys the map does not hold.
void CIsEncodableMap::SetEncoderSource(IEncoderSource* source) { encoderSource = source; }

CIsEncodableMap::IEncoderSource& CIsEncodableMap::EncoderSource()
{
    return encoderSource ? *encoderSource : managerEncoders;
}

// Accepts null, so the result of a failed search can be passed straight in.
BOOL CIsEncodableMap::IsUsableEncoder(const PlugIn* encoder)
{
    return encoder && !IsNegFileEncoderPlugIn(encoder) && !IsRawDecoderPlugIn(encoder) ? TRUE : FALSE;
}
