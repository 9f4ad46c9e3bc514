// The originals controller (see Originals.h).
#include "Products/Lumio/fileops/Originals.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/ItemsTexts.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Trash.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Common/metadata/ExifMetadata.h"
#include "FileCopy.h"
#include "SideFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fileops
{
namespace originals
{
using filecopy::CopyContext;

// Texts of the item library.
constexpr UINT kKeepFailedCaption = 21482;
constexpr UINT kFolderFailedText = 21483;
constexpr UINT kCopyFailedText = 21491;
// Why an original could not be kept.
enum KeepFailure : int
{
    // Only the starting value: each path that reaches the question in SaveOriginal has set one of
    // the two failures below, and these pick the text shown.
    kNoFailure = 0,
    kCopyFailed = 1,
    kFolderFailed = 2,
};
// Deletes of originals: for good, no questions, no error boxes.
constexpr DWORD kSilentDeleteFlags =
    FOP_NO_ERROR_UI | FOP_NO_RECYCLE | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_FOLDERS | FOP_NO_CONFIRM_READONLY;
// Tries of the restore's last rename while another program holds the file.
constexpr int kRenameTries = 20;
// Twenty tries with 50 ms after each refused one make the restore wait about a second at most.
constexpr DWORD kRenamePauseMs = 50;
// The temporary name of a restore: a fixed number, so a leftover is reused.
constexpr UINT kRestoreUnique = 1;
// EXIF tags of the restored picture that stay the original's.
constexpr uint16_t kExifOrientation = 274;
constexpr uint16_t kExifPixelXDimension = 40962;
constexpr uint16_t kExifPixelYDimension = 40963;

// The POSIX calls here take UTF-8 bytes, while paths travel through this code as UTF-16.
std::string U8(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

// What follows the last slash: "/p/a.jpg" gives "a.jpg". A path without a slash comes back whole,
// and one that ends in a slash gives an empty name.
std::u16string NamePart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsFilePath(const std::u16string& path)
{
    // lstat does not follow links, so a symbolic link does not count as a file here, even when it
    // leads to one.
    struct stat st{};
    return ::lstat(U8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry itself, or a shortcut's target (null when gone).

// Takes the write bits away (the read-only attribute) or gives the owner's back.
bool SetReadOnly(const std::u16string& path, bool readOnly)
{
    struct stat st{};
    if (::stat(U8(path).c_str(), &st) != 0)
        return false;
    // The 07777 mask drops the file type and keeps the permission and special bits. Mode 0664
    // becomes 0444 when made read-only and 0644 when given back: the group's write bit does not
    // return.
    const mode_t mode = readOnly ? (st.st_mode & 07777 & ~mode_t(0222)) : (st.st_mode & 07777) | S_IWUSR;
    return ::chmod(U8(path).c_str(), mode) == 0;
}

// One entry deleted for good through the engine.
int DeleteForGood(CDataManager* dm, const DirEntryRefCountPtr& entry)
{
    // The result is the engine's own code. DiscardOriginal compares it with CFileOperation::kDone
    // to see whether the original is really gone.
    CFileOperation request;
    request.kind = CFileOperation::kDelete;
    request.flags = kSilentDeleteFlags;
    request.AddEntry(entry);
    return RunFileOperation(&request, dm, nullptr, {});
}

// The fixed metadata kinds a restore carries over, the catalog's own last.
const MD_GUID* const kRestoredKinds[] = {&MDKIND_EXIF,     &MDKIND_IPTC,  &MDKIND_XMP,
                                         &MDKIND_COMMENT,  &MDKIND_ICC,   &MDKIND_RESOLUTION,
                                         &MDKIND_AUDIO,    &MDKIND_MEDIA, &MDKIND_DEVELOP_DEFAULTS,
                                         &MDKIND_VOR};

// Gives the first entry with the tag. A null chain, as for a picture without EXIF, gives null.
MD_ExifEntry* FindExifTag(MD_ExifEntry* first, uint16_t tag)
{
    for (MD_ExifEntry* e = first; e; e = e->next)
        if (e->tag == tag)
            return e;
    return nullptr;
}

// The original's orientation and pixel size into the current EXIF entries:
// its values where it holds the tags, else upright (1) and the original
// picture's own size (the restored pixels are the original's, unturned).
void KeepOriginalGeometry(MD_MetadataList* current, MD_MetadataList* original, int width, int height)
{
    // A picture without EXIF leaves its chain null, so no tag is found in it. Tags are changed
    // here but not added: without EXIF in the current list the whole loop does nothing.
    auto* now = static_cast<MD_ExifEntry*>(FindMetadataItemByKey(current, MDKIND_EXIF));
    auto* was = static_cast<MD_ExifEntry*>(original ? FindMetadataItemByKey(original, MDKIND_EXIF) : nullptr);
    constexpr uint16_t kShort = 3, kLong = 4;
    struct Kept
    {
        uint16_t tag;
        int fallback;
    };
    // Each tag with the value used when the original doesn't hold it. For an original of 6000 x
    // 4000 these are 1, 6000 and 4000.
    for (const Kept kept : {Kept{kExifOrientation, 1}, Kept{kExifPixelXDimension, width},
                            Kept{kExifPixelYDimension, height}})
    {
        MD_ExifEntry* to = FindExifTag(now, kept.tag);
        const MD_ExifEntry* from = FindExifTag(was, kept.tag);
        // Short and long values of one count sit inside the entry.
        if (!to || MetadataTypeSize(to->type) > 4)
            continue;
        // Type and value are copied together, because the type tells how many of the value's bytes
        // count: a long from the original may replace a short. A value with a count other than 1,
        // or one too wide for the entry, is passed over for the fallback.
        if (from && from->count == 1 && MetadataTypeSize(from->type) <= 4)
        {
            to->type = from->type;
            to->value = from->value;
        }
        else if (kept.fallback > 0)
        {
            // Cleared first, so that a two-byte short leaves no old bytes behind it in the
            // four-byte value.
            to->value = {};
            // Orientation becomes a short whatever it was. A size over 65535 needs a long: 70000
            // switches the type, while 6000 leaves a short entry short.
            if (kept.tag == kExifOrientation || kept.fallback > 0xFFFF)
            {
                to->type = kept.tag == kExifOrientation ? kShort : kLong;
            }
            if (to->type == kShort)
            {
                // The cast loses nothing: a short entry holds either orientation 1 or a size of at
                // most 65535, since larger ones became long above.
                const uint16_t v = uint16_t(kept.fallback);
                std::memcpy(to->value.bytes, &v, sizeof v);
            }
            else
            {
                // Reached by long entries and by those of other small types, which are turned into
                // long so that type and bytes agree.
                to->type = kLong;
                const uint32_t v = uint32_t(kept.fallback);
                std::memcpy(to->value.bytes, &v, sizeof v);
            }
        }
        else
            continue;
        // Both ways of setting a value store a single one, so an entry that claimed more is
        // corrected too. Sizes of zero or less took the continue above and leave the entry as it
        // was.
        to->count = 1;
    }
}
} // namespace originals

using namespace originals;

// The name lies in the picture's own folder, so the last rename of a restore stays within one
// folder. The picture's extension is added at the end: for "a.jpg" the name ends in ".jpg", and
// for a name without a dot nothing is added. An empty result means failure, and Restore stops on
// it.
std::u16string MakeRestoreTemporaryName(const std::u16string& path)
{
    const std::u16string folder = FolderPart(path);
    WCHAR name[2 * MAX_PATH] = {};
    // With a number other than zero, GetTempFileNameW only builds the name. It neither creates the
    // file nor looks whether one is there.
    if (folder.empty() || GetTempFileNameW(folder.c_str(), u"VOR", kRestoreUnique, name) == 0)
        return {};
    const std::u16string file = NamePart(path);
    const size_t dot = file.find_last_of(u'.');
    return std::u16string(name) + (dot == std::u16string::npos ? std::u16string() : file.substr(dot));
}

// Walks the whole chain instead of stopping at the first hit, so repeated orientation entries all
// become 1. Without EXIF the loop doesn't run.
void MarkPixelsUpright(MD_MetadataList* metadata)
{
    constexpr uint16_t kUpright = 1;
    for (auto* e = static_cast<MD_ExifEntry*>(FindMetadataItemByKey(metadata, MDKIND_EXIF)); e; e = e->next)
        if (e->tag == ExifTagOrientation && e->count == 1)
            std::memcpy(e->value.bytes, &kUpright, sizeof kUpright);
}

// Passes upright as false because the restored pixels are the original's, unturned: they still
// need the original's orientation, which KeepOriginalGeometry puts into the list.
bool CopyMetadataForRestore(const WCHAR* current, const WCHAR* restored, const WCHAR* original)
{
    return CopyMetadataInto(current, restored, original, /*upright=*/false);
}

// Reads the metadata of `current`, adjusts it in memory against `original`, then writes it kind by
// kind into `restored`, the one file changed here. An unreadable `current` is a failure. An
// unreadable `original` merely leaves the geometry as it is in `current`.
bool CopyMetadataInto(const WCHAR* current, const WCHAR* restored, const WCHAR* original, bool upright)
{
    if (!current || !restored || !original)
        return false;
    Image now(current, u"CopyMetadataForRestore");
    if (!now.ReadInfo())
        return false;
    MD_MetadataList* list = now.GetMetadata(-1, nullptr);
    if (!list)
        return false;
    // Declared outside the block because the list is still used after the Image it came from is
    // gone. It is released once the geometry has been taken over.
    MD_MetadataList* was = nullptr;
    int width = 0, height = 0;
    {
        Image kept(original, u"CopyMetadataForRestore");
        if (kept.ReadInfo())
        {
            was = kept.GetMetadata(-1, nullptr);
            width = kept.GetOriginalWidth(0);
            height = kept.GetOriginalHeight(0);
        }
    }
    if (was)
        KeepOriginalGeometry(list, was, width, height);
    if (was)
        was->vtbl->Release(was);
    // Must come after KeepOriginalGeometry, which would otherwise put the original's orientation
    // back over the upright mark.
    if (upright)
        MarkPixelsUpright(list);
    // Every kind the restored file's encoder writes; the others stay the original's.
    bool ok = true;
    for (const MD_GUID* kind : kRestoredKinds)
    {
        MD_MetadataItem* item = FindMetadataItem(list, *kind);
        if (!item)
            continue;
        // The write stands to the left of &&, so it runs even after an earlier kind has failed:
        // one failure makes the result false but doesn't keep later kinds from being written. A
        // kind the file can't hold is no failure.
        if (CanWriteMetadataKind(restored, *kind))
            ok = WriteMetadataItemToFile(restored, 0, item, nullptr, nullptr) == kMetadataWritten && ok;
        // Each item found is released here, whether it was written or not.
        item->vtbl->Release(item);
    }
    list->vtbl->Release(list);
    return ok;
}

namespace originals
{
// SaveOriginal puts an untouched copy of a picture into a side folder before the picture is
// changed. RestoreOriginal brings that copy back and DiscardOriginal gives it up. BeforeReplace
// chooses between saving and discarding when a file is about to be replaced.
class Controller final : public COriginalsController
{
public:
    explicit Controller(CDataManager* dm) : dm(dm) {}

    // Returns 1 when the caller may go on and 0 when it should stop. A 1 does not prove that an
    // original exists: it also comes back when keeping is switched off, when the file is read-only
    // and when the user agrees to go on without one.
    int SaveOriginal(const WCHAR* path, HWND owner, BOOL force) override
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        // `force` skips only the user's setting. The checks for read-only files and for an empty
        // folder name below still apply.
        if (!force && (!dm || !host.getSaveOriginals || host.getSaveOriginals() == 0))
            return 1;
        if (!path || !*path)
            return 0;
        // Read-only files are never kept; nor anything while originals are switched off.
        const DWORD attributes = GetFileAttributesW(path);
        // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would
        // pass for a read-only one.
        if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) ||
            GetOriginalsFolderName().GetLength() == 0)
            return 1;
        KeepFailure failure = kNoFailure;
        CWideString folder;
        const std::u16string original = TextOf(GetOriginalPath(path));
        if (!MakeOriginalsFolder(path, folder))
            failure = kFolderFailed;
        else if (original.empty())
            failure = kCopyFailed;
        else
        {
            // Whole and read-only under a hidden name first, then linked into
            // place: never over an original kept before.
            CopyContext quiet;
            int error = 0;
            // The copy is made in the originals folder itself. It gets its final name only when it
            // is complete and read-only, so a half-written file can't be taken for an original.
            const std::u16string temporary =
                filecopy::WriteTemporaryCopy(path, TextOf(folder), NamePart(original), /*durable=*/true, quiet, error);
            if (temporary.empty())
                failure = kCopyFailed;
            else if (!SetReadOnly(temporary, true))
            {
                ::unlink(U8(temporary).c_str());
                return 0;
            }
            else
            {
                // EEXIST counts as success: a picture edited twice keeps the original from before
                // the first edit.
                const int placed = filecopy::PutInPlace(temporary, original, /*replace=*/false, /*durable=*/true);
                if (placed == 0 || placed == EEXIST)
                    return 1;
                failure = kCopyFailed;
            }
        }
        // Without a data manager the user is not asked, and the failure goes straight back as 0.
        if (!dm)
            return 0;
        // Go on without an original?
        const CWideString text = LoadItemsString(failure == kFolderFailed ? kFolderFailedText : kCopyFailedText);
        const CWideString caption = LoadItemsString(kKeepFailedCaption);
        return MessageBoxW(owner, text.GetText(), caption.GetText(), MB_YESNO | MB_ICONWARNING) == IDYES ? 1 : 0;
    }

    // `out` is emptied first, so a path without a folder part leaves no old value in it. Whether
    // the folder is new doesn't matter here, so that answer is dropped.
    BOOL MakeOriginalsFolder(const WCHAR* path, CWideString& out) override
    {
        out = CWideString();
        const std::u16string folder = FolderPart(path ? path : u"");
        BOOL created = FALSE;
        return !folder.empty() && CreateOriginalsFolder(folder.c_str(), out, &created);
    }

    BOOL CreateOriginalsFolder(const WCHAR* folder, CWideString& out, BOOL* created) override
    {
        return MakeSideFolder(dm, folder, GetOriginalsFolderName(), out, created);
    }

    int RestoreOriginal(const DirEntryRefCountPtr& given, CDataCache* cache) override
    {
        const DirEntryRefCountPtr entry = TargetOf(given);
        if (entry.IsNull())
            return 0;
        const std::u16string path = TextOf(entry->GetPath(FALSE));
        // Restore also gives 1 when there is no original, so the warning below appears for real
        // failures and not for pictures that were never changed.
        const int result = Restore(entry, path, cache);
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        if (result == 0 && dm && host.warnWithPath)
        {
            const CString shown(path.c_str());
            host.warnWithPath(&shown);
        }
        return result;
    }

    // The order matters: the original goes first, and if that fails, companion and settings stay
    // as they are. The folder comes last, since it can be empty only after both files are gone.
    // Where no original is found, the rest is still tidied up and the result is 1.
    int DiscardOriginal(const DirEntryRefCountPtr& given) override
    {
        const DirEntryRefCountPtr entry = TargetOf(given);
        if (!IsWritable(entry) || !dm)
            return 0;
        const std::u16string path = TextOf(entry->GetPath(FALSE));
        const std::u16string original = TextOf(GetOriginalPath(path.c_str()));
        if (original.empty())
            return 0;
        const DirEntryRefCountPtr kept = dm->GetDirEntry(original.c_str());
        if (!kept.IsNull() && kept->Exists(TRUE, FALSE))
        {
            // SaveOriginal made the file read-only, so the write bit is given back before the
            // engine deletes it.
            SetReadOnly(original, false);
            if (DeleteForGood(dm, kept) != CFileOperation::kDone)
                return 0;
        }
        const std::u16string companion = TextOf(GetOriginalCompanionPath(path.c_str()));
        if (!companion.empty() && IsFilePath(companion))
            if (const DirEntryRefCountPtr side = dm->GetDirEntry(companion.c_str()); !side.IsNull())
                DeleteForGood(dm, side);
        ForgetDevelopSettings(entry, nullptr);
        RemoveOriginalsFolderIfEmpty(entry);
        return 1;
    }

    void RemoveOriginalsFolderIfEmpty(const DirEntryRefCountPtr& entry) override
    {
        if (entry.IsNull())
            return;
        const std::u16string folder = TextOf(GetOriginalsFolderPath(entry->GetPath(FALSE).GetText()));
        if (folder.empty())
            return;
        std::error_code error;
        // With an error code the iterator doesn't throw, and a missing folder ends the method
        // quietly. It skips "." and "..", so being equal to the end iterator means the folder is
        // empty.
        std::filesystem::directory_iterator it(U8(folder), error);
        if (error || it != std::filesystem::directory_iterator())
            return;
        if (dm)
        {
            if (const DirEntryRefCountPtr sub = dm->GetDirEntry(folder.c_str()); !sub.IsNull())
                DeleteForGood(dm, sub);
        }
        else
            ::rmdir(U8(folder).c_str());
    }

    // Collects the entries into a Job and lets the host run Job::Work behind its progress dialog.
    // The Job lives on this stack, so the host must be done with it before the call returns.
    int RestoreOriginals(const CDirRefTable& entries, CDataCache* cache) override
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        if (!dm || !host.runWorkerBehindDialog)
            return 0;
        Job job;
        job.controller = this;
        job.cache = cache;
        for (int i = 0; i < entries.GetCount(); ++i)
            job.entries.Add(entries.GetAt(i));
        return host.runWorkerBehindDialog(&Job::Work, &job);
    }

    BOOL InvokeHook(HWND owner) override
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        return dm && host.confirmRestoreOriginal ? host.confirmRestoreOriginal(owner) : FALSE;
    }

    // With no original and `keepNew` set, one is saved, forced past the user's setting, and
    // SaveOriginal's answer decides whether the replacing goes on. With an original and
    // `discardExisting` set, it is discarded. Each other case changes nothing, and all but the
    // first return 1.
    int BeforeReplace(const WCHAR* path, int force, int discardExisting, int keepNew) override
    {
        (void)force;
        if (path && *path)
        {
            const bool exists = OriginalExists(path, dm);
            if (!exists && keepNew)
                return SaveOriginal(path, nullptr, TRUE);
            if (exists && discardExisting && dm)
                DiscardOriginal(dm->GetDirEntry(path));
        }
        return 1;
    }

    void AfterReplace(const WCHAR* path, int value) override
    {
        if (!dm || !path || !*path || value == 0)
            return;
        const DirEntryRefCountPtr entry = dm->GetDirEntry(path);
        if (CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset())
        {
            // The answer itself is not used: the call is made so that the edited mark is read from
            // the file again and stored.
            bool edited = false;
            asset->IsImageEdited(edited, AccessFileAndStore);
        }
    }

private:
    // The restore job behind the host's progress dialog.
    struct Job : WorkerBlockHead
    {
        Controller* controller = nullptr;
        CDataCache* cache = nullptr;
        CDirRefTable entries;

        // Runs on the block that RestoreOriginals handed over, and needs `progress` to be filled
        // in by then. Without it nothing is restored and the result is left alone.
        static unsigned Work(void* block)
        {
            auto* job = static_cast<Job*>(block);
            IOriginalsRestoreProgress* progress = job->progress;
            if (!progress || !job->controller)
                return 0;
            job->result = 1;
            progress->Begin(job->entries.GetCount(), 0, 1);
            bool first = true;
            // `running` is looked at between pictures, so a stop lets the current restore finish
            // and leaves the remaining entries untouched.
            for (int i = 0; i < job->entries.GetCount() && job->running.load() != 0; ++i)
            {
                const DirEntryRefCountPtr entry = TargetOf(job->entries.GetAt(i));
                // Entries that are skipped don't touch the result: if all of them are, it stays 1.
                if (entry.IsNull() || !IsWritable(entry))
                    continue;
                progress->Step(entry->GetFileName().GetText());
                const int restored = job->controller->RestoreOriginal(entry, job->cache);
                // The first restore sets the result and later ones are combined with it, so one
                // failure holds: answers of 1, 0, 1 give 1, 0, 0.
                job->result = first ? restored : (job->result & restored);
                first = false;
            }
            // The exchange reads and clears the flag in one step. WM_CLOSE is posted only if it
            // was still set, so a run that was stopped from outside doesn't close the window
            // again.
            if (job->running.exchange(0) != 0)
                if (HWND window = progress->GetWindow())
                    ::PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
    };

    // The entry's develop settings go (with the kept original's companion)
    // and its marks are read again from the files.
    void ForgetDevelopSettings(const DirEntryRefCountPtr& entry, CDataCache* cache)
    {
        if (CAsset* asset = entry->GetAsset())
        {
            CAsset::DevelopSettingsRequest clear;
            clear.text = u"";
            clear.entry = entry;
            clear.cache = cache;
            asset->SetDevelopSettings(clear);
            // Comes after the settings are cleared, so that the stored mark fits the new state.
            bool edited = false;
            asset->IsImageEdited(edited, AccessFileAndStore);
        }
    }

    // Builds the restored picture under a temporary name, links the changed one aside, renames the
    // new one into place and only then deletes the original. Up to the rename each failure removes
    // the temporary file and returns 0 with the original still kept, so a restore can be tried
    // again. With no original there is nothing to do, and the result is 1.
    int Restore(const DirEntryRefCountPtr& entry, const std::u16string& path, CDataCache* cache)
    {
        if (path.empty())
            return 0;
        if (!OriginalExists(path.c_str(), dm))
            return 1;
        const std::u16string original = TextOf(GetOriginalPath(path.c_str()));
        const std::u16string temporary = MakeRestoreTemporaryName(path);
        // The changed file goes to the trash: none, no restore.
        if (original.empty() || temporary.empty() || win32::TrashFolderFor(U8(path)).empty())
            return 0;
        // The original's bytes under the temporary name, with the file's own mode.
        if (!CopyFileW(original.c_str(), temporary.c_str(), /*bFailIfExists=*/FALSE))
        {
            ::unlink(U8(temporary).c_str());
            return 0;
        }
        // The kept original is read-only, so the copy gets the picture's own mode, such as 0644.
        // This has to come before CopyMetadataForRestore, which writes into the copy.
        struct stat st{};
        if (::stat(U8(path).c_str(), &st) != 0 || ::chmod(U8(temporary).c_str(), st.st_mode & 07777) != 0)
        {
            ::unlink(U8(temporary).c_str());
            return 0;
        }
        ForgetDevelopSettings(entry, cache);
        if (!CopyMetadataForRestore(path.c_str(), temporary.c_str(), original.c_str()))
        {
            ::unlink(U8(temporary).c_str());
            return 0;
        }
        // The changed file is linked aside, the restored one renamed over
        // it, and only then the aside link goes to the trash: the picture's
        // place is never empty.
        std::string aside = U8(pathutil::JoinPath<char16_t>(FolderPart(path), u"." + NamePart(path) + u".lumio-XXXXXX"));
        // mkstemp finds a free name by creating the file, for "a.jpg" something like
        // ".a.jpg.lumio-" and six characters. The file is removed again at once because link
        // refuses a name that exists.
        const int made = ::mkstemp(aside.data());
        if (made < 0)
        {
            ::unlink(U8(temporary).c_str());
            return 0;
        }
        ::close(made);
        ::unlink(aside.c_str());
        // A second name for the same file: when the rename replaces the picture's name, the
        // changed version lives on under this one. Both lie in one folder, as a hard link needs
        // them on the same file system.
        if (::link(U8(path).c_str(), aside.c_str()) != 0)
        {
            ::unlink(U8(temporary).c_str());
            return 0;
        }
        bool renamed = false;
        for (int attempt = 0; attempt < kRenameTries && !renamed; ++attempt)
        {
            // Only a sharing violation is worth another try. On a different error the loop ends
            // and the picture stays as it was.
            renamed = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
            if (!renamed && GetLastError() != ERROR_SHARING_VIOLATION)
                break;
            if (!renamed)
                Sleep(kRenamePauseMs);
        }
        if (!renamed)
        {
            ::unlink(aside.c_str());
            ::unlink(U8(temporary).c_str());
            return 0;
        }
        filecopy::SyncFolder(FolderPart(path));
        // The picture's own path is passed along with the hidden link, so the trash is told the
        // real name and not the temporary one.
        if (win32::MoveToTrashAs(aside, U8(path)) != 0)
            ::unlink(aside.c_str());
        // The original and its companion are spent.
        const std::u16string companion = TextOf(GetOriginalCompanionPath(path.c_str()));
        if (!companion.empty())
        {
            SetReadOnly(companion, false);
            ::unlink(U8(companion).c_str());
        }
        // Not before this point, with the restored picture in place, may the original go: until
        // then it is the only untouched copy.
        SetReadOnly(original, false);
        ::unlink(U8(original).c_str());
        // Read again only now, because the original and its companion are gone and the mark has to
        // match that.
        if (CAsset* asset = entry->GetAsset())
        {
            bool edited = false;
            asset->IsImageEdited(edited, AccessFileAndStore);
        }
        return 1;
    }

    // A plain pointer that is not deleted here, so the data manager must outlive the controller.
    // It may be null: then the folder work uses plain file calls, and RestoreOriginals and
    // DiscardOriginal do nothing.
    CDataManager* dm;
};
} // namespace originals

std::unique_ptr<COriginalsController> MakeOriginalsController(CDataManager* dataManager)
{
    return std::make_unique<originals::Controller>(dataManager);
}

// Registers the function and builds no controller itself.
void InstallOriginalsController() { SetOriginalsControllerMaker(&MakeOriginalsController); }
// Makes the folder `name` inside `folder`, or accepts one already there, and hides it. TRUE means
// the folder can be used, while `created` tells whether this call made it. `out` gets the path
// before the folder is made, so it may be filled even when the result is FALSE.
BOOL MakeSideFolder(CDataManager* dm, const WCHAR* folder, const CWideString& name, CWideString& out, BOOL* created)
{
    if (created)
        *created = FALSE;
    if (!folder || !*folder || name.GetLength() == 0)
        return FALSE;
    const std::u16string path = pathutil::JoinPath<char16_t>(pathutil::WithoutTrailingSlash(std::u16string(folder)), name.GetText());
    out = CWideString(path.c_str());
    BOOL made = FALSE;
    if (dm)
    {
        const DirEntryRefCountPtr parent = dm->GetDirEntry(folder);
        if (parent.IsNull())
            return FALSE;
        int alreadyExists = 0;
        made = parent->CreateFolder(path.c_str(), &alreadyExists);
        // Only a failure without an existing folder counts. One already there goes on to be marked
        // like a new one.
        if (!made && !alreadyExists)
            return FALSE;
    }
    else
    {
        made = ::mkdir(win32::Utf16ToUtf8(path).c_str(), 0755) == 0;
        // errno has to be read before another call can change it. EEXIST is the plain counterpart
        // of `alreadyExists` above.
        if (!made && errno != EEXIST)
            return FALSE;
    }
    if (created)
        *created = made;
    // Hidden from lists and kept out of the catalog.
    if (dm)
    {
        // This runs for an existing folder too, so one that lost its hidden mark gets it back. A
        // missing entry is passed over and the result stays TRUE.
        const DirEntryRefCountPtr sub = dm->GetDirEntry(path.c_str());
        if (!sub.IsNull())
        {
            sub->SetHidden(TRUE);
            if (!sub->IsExcluded(/*known=*/FALSE, /*useParent=*/FALSE))
                sub->SetExcluded(TRUE);
        }
    }
    else
    {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // The hidden bit is added to the attributes just read, since setting it alone would clear
        // the others.
        if (attributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
    }
    return TRUE;
}

} // namespace fileops
