// The developed output of pictures (see DevelopedOutput.h).
#include "Products/Lumio/fileops/DevelopedOutput.h"
#include "Products/Lumio/fileops/Originals.h"

#include "SideFolder.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/SaveImageDialog.h"
#include "Common/items/Asset.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops
{
namespace
{
// Developed output is written and read only while it is offered.
constexpr int kDevelopedFeature = 3;
// The movie and sound decoder: its files have no developed output of their own.
constexpr char16_t kMediaDecoderFile[] = u"ID_CLIP.LPX";

// POSIX calls below take UTF-8 bytes while paths travel as UTF-16, so each path passes through
// here on its way to the file system.
std::string Narrow(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

bool Offered() { return IsFeatureAvailable(kDevelopedFeature) != 0; }


// Uses lstat, so a symbolic link does not count even when it leads to a file; a folder or a
// missing path gives false as well. Deleting and replacing rely on this to act on a real file.
bool FileThere(const std::u16string& path)
{
    struct stat st{};
    return ::lstat(Narrow(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host hears that a folder is about to change, and that the change is
// over when this goes (only when told it began).
class FolderChange
{
public:
    // Pausing needs both callbacks, since a pause that could not be ended would leave the folder
    // unwatched. With no manager, no wish to notify or an empty folder the object does nothing, so
    // callers can create it unconditionally and let its scope mark the length of the change.
    FolderChange(CDataManager* dm, bool notify, const std::u16string& folder) : folder(folder)
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        told = dm && notify && !folder.empty() && host.pauseFolderWatch && host.resumeFolderWatch;
        if (told)
            host.pauseFolderWatch(folder.c_str(), &paused);
    }
    ~FolderChange()
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        // The callback is looked up again because the host's table is read afresh here and need
        // not be the one the constructor saw.
        if (told && host.resumeFolderWatch)
            host.resumeFolderWatch(folder.c_str(), &paused);
    }
    // A copy would end the same pause twice, once for each destructor.
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;

private:
    std::u16string folder;
    // Filled by the pause call and handed back to the resume call, so it has to live as long as
    // this object.
    PausedFolderWatches paused;
    bool told = false;
};

// Whether the decoders turn pictures upright by their EXIF orientation.
bool DecodersTurnPictures()
{
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    // A host without the callback counts as turning pictures, the same as one that answers
    // non-zero.
    return !host.getExifRotate || host.getExifRotate() != 0;
}

// A free hidden name beside `path` for its temporary output (the file's
// extension kept, so the save routine writes its format): reserved by
// mkstemps, then given up for the save routine to make anew.
std::u16string TemporaryOutputBeside(const std::u16string& path)
{
    const std::u16string folder = FolderPart(path);
    // The root folder already ends in its separator, any other folder needs one more unit skipped:
    // "/p/a.jpg" drops 2 + 1 units and "/a.jpg" drops 1 + 0, both leaving "a.jpg".
    const std::u16string name = path.substr(folder.size() + (folder == u"/" ? 0 : 1));
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(path);
    const std::string suffix = extension.empty() ? std::string() : "." + Narrow(extension);
    // For "/p/a.jpg" the pattern becomes "/p/.a.jpg.lumio-XXXXXX.jpg". At most 120 units of the
    // old name are used, and staying in the same folder is what later lets one rename put the file
    // in place.
    std::string pattern = Narrow(pathutil::JoinPath<char16_t>(folder, u"." + name.substr(0, 120) + u".lumio-XXXXXX")) + suffix;
    // mkstemps expects the six X just before the suffix, so it must be told the suffix length in
    // bytes, 4 for ".jpg". On failure the empty result makes WriteDevelopedImage give up.
    const int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    ::unlink(pattern.c_str());
    return win32::Utf8ToUtf16(pattern);
}
} // namespace

// The manager may be null: folder notices are then left out and ReplaceWithFile refuses to work.
CDevelopedOutputManager::CDevelopedOutputManager(CDataManager* dataManager) : dm(dataManager) {}

// Looks for the developed folder beside the entry, in its parent. Unlike FileThere this uses stat,
// so a link that leads to a folder counts as the folder.
BOOL CDevelopedOutputManager::DevelopedFolderExists(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    if (entry.IsNull())
        return FALSE;
    entry->GetParent(parent, FALSE);
    if (parent.IsNull())
        return FALSE;
    const std::u16string folder =
        pathutil::JoinPath<char16_t>(TextOf(parent->GetPath(FALSE)), TextOf(GetDevelopedFolderName()));
    struct stat st{};
    return ::stat(Narrow(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL CDevelopedOutputManager::CreateDevelopedFolder(const WCHAR* folder, CWideString& out, BOOL* created)
{
    return MakeSideFolder(dm, folder, GetDevelopedFolderName(), out, created);
}

// A null path turns into an empty folder and so into FALSE. Whether the folder was new is not
// passed on; WriteDevelopedImage finds that out beforehand with DevelopedFolderExists.
BOOL CDevelopedOutputManager::MakeDevelopedFolder(const WCHAR* path, CWideString& out)
{
    const std::u16string folder = path ? FolderPart(path) : std::u16string();
    BOOL created = FALSE;
    return !folder.empty() && CreateDevelopedFolder(folder.c_str(), out, &created);
}

BOOL CDevelopedOutputManager::MakeDevelopedFolderFor(const DirEntryRefCountPtr& entry, CWideString& out)
{
    const std::u16string path = entry.IsNull() ? std::u16string() : TextOf(entry->GetPath(FALSE));
    return !path.empty() && MakeDevelopedFolder(path.c_str(), out);
}

// Succeeds only when the file is really on disk; the mark alone is not enough. The result is
// emptied first, so after FALSE the caller holds no path from an earlier call.
BOOL CDevelopedOutputManager::FindDevelopedFile(const DirEntryRefCountPtr& given, CWideString& out, BOOL skipMark)
{
    out = CWideString();
    const DirEntryRefCountPtr entry = TargetOf(given);
    if (entry.IsNull())
        return FALSE;
    if (!skipMark)
    {
        // A movie or a sound never counts; a picture only with the mark.
        const std::u16string path = TextOf(entry->GetPath(FALSE));
        int index = -1;
        ID_PlugIn* decoder = GetPlugInManager().FindDecoderForExtension(pathutil::ExtensionOf<char16_t>(path).c_str(), &index);
        // Both names are lowered before comparing, so the case in which the decoder reports its
        // file name does not matter.
        if (decoder && pathutil::LowerCase(decoder->FileName()) ==
                           pathutil::LowerCase(std::u16string(kMediaDecoderFile)))
            return FALSE;
        BOOL marked = FALSE;
        // WriteDevelopedImage sets this mark after writing into the developed folder;
        // DeleteDevelopedFile on request and ReplaceWithFile clear it. An entry whose mark cannot
        // be read is treated as unmarked.
        if (!entry->GetRppUsed(&marked, 0) || !marked)
            return FALSE;
    }
    CWideString developed;
    if (!GetDevelopedPath(entry, developed) || !FileThere(TextOf(developed)))
        return FALSE;
    out = developed;
    return TRUE;
}

BOOL CDevelopedOutputManager::HasDevelopedFile(const DirEntryRefCountPtr& entry, BOOL skipMark)
{
    CWideString ignored;
    return FindDevelopedFile(entry, ignored, skipMark);
}

// Gives null when the feature is not offered or no developed file is found. The caller owns the
// returned image.
std::unique_ptr<Image> CDevelopedOutputManager::OpenDevelopedImage(const DirEntryRefCountPtr& given, BOOL skipMark)
{
    CWideString developed;
    if (!Offered() || !FindDevelopedFile(given, developed, skipMark))
        return nullptr;
    // Cannot be null here, because FindDevelopedFile has just resolved the same entry and refuses
    // a null target.
    const DirEntryRefCountPtr entry = TargetOf(given);
    auto image = std::make_unique<Image>(developed.GetText(), u"CDevelopedOutputManager");
    // The settings belong to the picture's entry, not to the developed file, so they are carried
    // over to the image by hand; empty settings leave it as it was opened.
    const CWideString settings = entry->GetDevelopSettings();
    if (settings.GetLength() > 0)
        image->SetDevelopSettings(settings.GetText());
    return image;
}

// Returns 1 also when there was no developed file to begin with; 0 means the feature is off, the
// entry has no target or its developed path cannot be told.
int CDevelopedOutputManager::DeleteDevelopedFile(const DirEntryRefCountPtr& given, CDataCache* cache, BOOL clearMark)
{
    if (!Offered())
        return 0;
    const DirEntryRefCountPtr entry = TargetOf(given);
    if (entry.IsNull())
        return 0;
    // A picture written in place has no file of its own to delete.
    if (!IsWritable(entry))
    {
        CWideString developed;
        if (!GetDevelopedPath(entry, developed))
            return 0;
        const std::u16string path = TextOf(developed);
        // The cache is touched only once the file has been removed, and the entry is looked up by
        // the developed file's path, so the picture's own cached data stays.
        if (FileThere(path) && ::unlink(Narrow(path).c_str()) == 0 && cache && dm)
            if (const DirEntryRefCountPtr gone = dm->GetDirEntry(path.c_str()); !gone.IsNull())
                cache->RemoveEntry(gone);
    }
    if (clearMark)
        entry->SetRppUsed(FALSE, 1);
    return 1;
}

// Works along two routes. A writable picture is written to a temporary file beside it, which the
// caller must then move into place or delete, as SaveDeveloped does; any other picture goes
// straight to its final name in the developed folder and is marked. In both cases `out` names the
// file written, and it stays empty on failure.
int CDevelopedOutputManager::WriteDevelopedImage(const DirEntryRefCountPtr& given, const CDIBPtr& picture,
                                                 BOOL copyMetadata, CWideString& out, BOOL notify)
{
    out = CWideString();
    if (!Offered())
        return 0;
    const DirEntryRefCountPtr entry = TargetOf(given);
    if (entry.IsNull() || picture.IsNull())
        return 0;
    const std::u16string path = TextOf(entry->GetPath(FALSE));
    const std::u16string folder = FolderPart(path);
    if (path.empty() || folder.empty())
        return 0;
    const bool inPlace = IsWritable(entry);
    // Deferred because only the in-place route needs it; once taken, it is held until the method
    // returns.
    std::unique_lock<std::mutex> held(writing, std::defer_lock);
    std::u16string target;
    if (inPlace)
    {
        held.lock(); // the temporary name and the write that uses it
        target = TemporaryOutputBeside(path);
    }
    else
    {
        {
            // Asked before the folder is made, as afterwards the answer would be lost. The host is
            // told only when the parent folder is about to gain a sub-folder, and the inner scope
            // ends that pause before the one around the save begins.
            const bool missing = !DevelopedFolderExists(entry);
            const FolderChange change(dm, notify && missing, folder);
            CWideString made;
            if (!MakeDevelopedFolderFor(entry, made))
                return 0;
        }
        CWideString developed;
        if (GetDevelopedPath(entry, developed))
            target = TextOf(developed);
    }
    // The copy into the save options takes size() + 1 units with the final NUL, so the longest
    // path accepted is MAX_PATH - 1 units. An empty target means that no temporary name or
    // developed path could be had.
    if (target.empty() || target.size() >= MAX_PATH)
        return 0;
    // A picture written in place takes its metadata through the save
    // routine; a camera's goes kind by kind into the developed JPEG
    // afterwards (its list as a whole holds more than a JPEG takes).
    Image source(path.c_str(), u"CDevelopedOutputManager");
    // Stays null for a camera picture, for a source whose pages cannot be read and when no copy is
    // wanted; the save then goes ahead without metadata.
    MD_MetadataList* metadata = nullptr;
    if (copyMetadata && inPlace && source.ReadAllPageInfo() >= 0)
        metadata = source.GetMetadata(0, nullptr);
    // In these cases the pixels already stand upright, so the metadata must say so too; with the
    // old orientation kept, a viewer would turn the picture a second time.
    const bool upright = DecodersTurnPictures() || entry->IsRaw();
    if (metadata && upright)
        MarkPixelsUpright(metadata);
    int saved = 0;
    {
        const FolderChange change(dm, notify != FALSE, folder);
        CSaveImageOptions save;
        save.resources = LibraryTexts("Foundation"); // the save routine's texts and dialog live there
        save.bitmap = picture;
        save.metadata = metadata;
        save.keepExif = metadata != nullptr;
        save.sourcePath = path.substr(0, MAX_PATH - 1);
        save.quiet = TRUE;
        save.showProgress = FALSE;
        save.paramsKey = u"SOFTWARE\\Vor Systems\\Lumio\\120";
        save.paramsName = u"SaveOptions";
        std::copy_n(target.c_str(), target.size() + 1, save.targetPath);
        saved = RunSaveImageAsDialog(save);
        // The save routine may have changed the path in its options, so everything from here on
        // uses the one it left there.
        if (saved)
            target = save.targetPath;
        // Has to follow the save, because it adds to a file that must already exist, and it stays
        // within the pause so that the host sees one change rather than two.
        if (saved && copyMetadata && !inPlace && FileThere(target))
            CopyMetadataInto(path.c_str(), target.c_str(), target.c_str(), upright);
    }
    // Released before the success test, so that the failing return does not leak it; by now the
    // save routine has finished with it.
    if (metadata)
        metadata->vtbl->Release(metadata);
    if (!saved || !FileThere(target))
    {
        // Only the temporary file is cleared away. On the other route the target is the developed
        // file's final name, and it is left alone.
        if (inPlace && FileThere(target))
            ::unlink(Narrow(target).c_str());
        return 0;
    }
    // A picture written in place gets no mark, since its output will become the picture itself.
    if (!inPlace)
        entry->SetRppUsed(TRUE, 1);
    out = CWideString(target.c_str());
    return 1;
}

// Moves a finished file over the picture and keeps the original first. On 0 the new file has not
// been moved and still belongs to the caller, who has to delete it.
int CDevelopedOutputManager::ReplaceWithFile(const DirEntryRefCountPtr& given, const WCHAR* newPath)
{
    if (!Offered() || !dm || !newPath || !*newPath)
        return 0;
    const DirEntryRefCountPtr entry = TargetOf(given);
    if (entry.IsNull() || !FileThere(newPath))
        return 0;
    const std::u16string path = TextOf(entry->GetPath(FALSE));
    struct stat st{};
    // False when nothing stands at the path yet; there is then no original to keep and there are
    // no permission bits to carry over.
    const bool known = ::stat(Narrow(path).c_str(), &st) == 0;
    // The original first: without it the picture is not replaced.
    COriginalsController* originals = dm->GetOriginalsController();
    // SaveOriginal answers 0 when it could not keep the original, and a missing controller counts
    // the same, so an existing picture is never replaced without that step.
    if (known && (!originals || originals->SaveOriginal(path.c_str(), nullptr, TRUE) == 0))
        return 0;
    // Beside the file, so one rename puts the whole new file in its place.
    if (known)
        ::chmod(Narrow(newPath).c_str(), st.st_mode & 07777);
    // rename replaces the old file in one step within a file system, so a reader sees either the
    // whole old picture or the whole new one.
    if (::rename(Narrow(newPath).c_str(), Narrow(path).c_str()) != 0)
        return 0;
    // The developed pixels are now the picture's own content, so it must no longer point to a
    // separate developed file.
    entry->SetRppUsed(FALSE, 1);
    if (originals)
        originals->AfterReplace(path.c_str(), 1);
    return 1;
}

// Writes the output and, for a writable picture, completes it with ReplaceWithFile. Returns the
// path where the result finally stands, or an empty text on failure.
CWideString CDevelopedOutputManager::SaveDeveloped(const DirEntryRefCountPtr& entry, const CDIBPtr& picture)
{
    CWideString written;
    if (!WriteDevelopedImage(entry, picture, /*copyMetadata=*/TRUE, written, /*notify=*/TRUE))
        return CWideString();
    const DirEntryRefCountPtr target = TargetOf(entry);
    // For a picture that is not writable, the path written is already the final one in the
    // developed folder.
    if (!IsWritable(target))
        return written;
    if (!ReplaceWithFile(target, written.GetText()))
    {
        ::unlink(Narrow(TextOf(written)).c_str());
        return CWideString();
    }
    return target->GetPath(FALSE);
}

CWideString CDevelopedOutputManager::CacheDeveloped(const CDIBPtr& picture, const CWideString& developText,
                                                    const DirEntryRefCountPtr& entry, CDataCache* cache,
                                                    const DevelopCallback callbacks[3])
{
    (void)developText;
    (void)callbacks;
    // An empty text means nothing was saved; the cache then keeps what it has, as that still
    // matches the file.
    const CWideString written = SaveDeveloped(entry, picture);
    // The cache makes the entry's pictures again from what now stands.
    if (written.GetLength() > 0 && cache)
        cache->RemoveEntry(TargetOf(entry));
    return written;
}

// Compares path texts exactly and does not look at the disk. The expected path is the picture's
// own when it is writable, otherwise the one in the developed folder, which are the two places
// SaveDeveloped can return.
bool CDevelopedOutputManager::IsOutputCurrent(const DirEntryRefCountPtr& entry, const CWideString& name)
{
    const DirEntryRefCountPtr target = TargetOf(entry);
    if (target.IsNull() || name.GetLength() == 0)
        return false;
    if (IsWritable(target))
        return TextOf(name) == TextOf(target->GetPath(FALSE));
    CWideString developed;
    return GetDevelopedPath(target, developed) && TextOf(developed) == TextOf(name);
}

void CDevelopedOutputManager::NotifyEntryChanged(const DirEntryRefCountPtr& entry)
{
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    if (dm && host.postEntry && !entry.IsNull())
        host.postEntry(entry);
}

std::unique_ptr<DevelopedOutputManager> MakeDevelopedOutputManager(CDataManager* dataManager)
{
    return std::make_unique<CDevelopedOutputManager>(dataManager);
}

// Registers only the maker; a manager comes into being when the maker is called with its data
// manager.
void InstallDevelopedOutputManager() { SetDevelopedOutputManagerMaker(&MakeDevelopedOutputManager); }
} // namespace fileops
