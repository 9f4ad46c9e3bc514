// The file-operation engine (see FileOperationEngine.h): the request's
// preparation, the delete and rename procedures, the totals pass and the
// runner of copies and moves with their side files.
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "FileCopy.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/ItemsTexts.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/ShellFolder.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ShellFileOperation.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fileops
{
namespace
{
// The system's code for a failed call's errno, as the progress window shows it; a write past
// the file-size limit is a full disk to the user.
DWORD SystemErrorOf(int error) { return error == EFBIG ? DWORD(ERROR_DISK_FULL) : Win32ErrorFromErrno(error); }

namespace fs = std::filesystem;

// Folder kinds: files on the disk, and members of an archive.
constexpr int kFileSystemKind = 2;
constexpr int kArchiveKind = 1;
constexpr int kPrivateArchiveKind = 8;
// Texts of copies into the folder they come from.
constexpr UINT kCopyOfText = 17097;         // a prefix before the name
constexpr UINT kNumberedCopyOfText = 17098; // a number, then the name
// The question before a typed rename changes an extension.
constexpr UINT kExtensionChangeText = 17102;
constexpr UINT kRenameCaption = 17100;
// The question before a shortcut replaces one of the same name, and the
// warning after an extraction was cancelled (the program's texts).
constexpr UINT kShortcutExistsText = 17096;
constexpr UINT kExtractCancelledText = 17090;
constexpr UINT kExtractCancelledCaption = 17124;
constexpr UINT kNotExtractedText = 17125;
// Shortcuts are the desktop's link files.
constexpr char16_t kShortcutExtension[] = u"desktop";
// The chunk a copy reports its progress after.
constexpr size_t kCopyChunk = size_t(1) << 20;
// Flags of the deletes the engine makes for itself: for good, without questions.
constexpr DWORD kSilentDeleteFlags = FOP_NO_RECYCLE | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_FOLDERS |
                                     FOP_NO_CONFIRM_READONLY;

std::string U8(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    return pathutil::JoinPath<char16_t>(pathutil::WithoutTrailingSlash(folder), name);
}

bool PathTaken(const std::u16string& path)
{
    struct stat st{};
    return ::lstat(U8(path).c_str(), &st) == 0;
}

bool IsDirectory(const std::u16string& path)
{
    struct stat st{};
    return ::lstat(U8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The extension after the last dot of the last component ("" when none).
std::u16string ExtensionOfName(const std::u16string& name)
{
    const std::u16string last = NameOf(name);
    const size_t dot = last.find_last_of(u'.');
    return dot == std::u16string::npos || dot == 0 ? std::u16string() : last.substr(dot + 1);
}

std::u16string StemOf(const std::u16string& name)
{
    const std::u16string extension = ExtensionOfName(name);
    return extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
}

// "name" followed by an extension: a dot between them unless the name ends in one.
std::u16string AppendExtension(const std::u16string& name, const std::u16string& extension)
{
    if (extension.empty())
        return name;
    return !name.empty() && name.back() == u'.' ? name + extension : name + u"." + extension;
}

std::u16string ReplaceExtension(const std::u16string& name, const std::u16string& extension)
{
    return AppendExtension(StemOf(name), extension);
}

bool SameText(const std::u16string& a, const char16_t* b) { return pathutil::LowerCase(a) == pathutil::LowerCase(b); }

std::u16string Text(const CWideString& text) { return text.GetText() ? std::u16string(text.GetText()) : u""; }

// A text of the program's language library, or `fallback` without one.
std::u16string ProgramText(UINT id, const char16_t* fallback)
{
    WCHAR buffer[1024] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 1024) > 0 ? std::u16string(buffer) : fallback;
}

CVirtualFolderPtr HoldingFolder(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    return parent.IsNull() ? CVirtualFolderPtr() : parent->GetFolder();
}

bool IsArchiveFolderKind(int kind) { return kind == kArchiveKind || kind == kPrivateArchiveKind; }

bool InArchive(const DirEntryRefCountPtr& entry)
{
    const CVirtualFolderPtr holder = HoldingFolder(entry);
    return !holder.IsNull() && IsArchiveFolderKind(holder->GetKind());
}

// The catalog's own data manager (moves, renames and removals are told to it).
CCatalogDataManager* CatalogOf(CDataManager* dm) { return dynamic_cast<CCatalogDataManager*>(dm); }

// The entry leaves the catalog and the caches (its record deleted); the
// windows hear of it when `notify` is set.
void NotifyEntryRemoved(CDataManager* dm, const DirEntryRefCountPtr& entry, bool notify)
{
    if (!dm || entry.IsNull())
        return;
    CDataManager::CatalogRemoval how;
    how.deleteRecord = 1;
    how.deleteEmptiedFolder = 0;
    how.tellFrames = notify ? 1 : 0;
    dm->RemoveFromCatalog(entry, how);
}

// The catalog record of `source` follows it to `newPath` (a move or a
// rename): copied to the new file's folder under its name, the old one gone.
void CatalogFollows(CDataManager* dm, const DirEntryRefCountPtr& source, INT64 assetId,
                    const std::u16string& newPath, bool notify)
{
    if (!dm || source.IsNull() || assetId <= 0)
        return;
    const DirEntryRefCountPtr moved = dm->GetDirEntry(newPath.c_str());
    INT64 folderId = 0;
    if (!moved.IsNull())
        moved->GetParentFolderID(&folderId, TRUE, FALSE);
    if (folderId > 0)
        dm->CopyCatalogAsset(assetId, folderId, NameOf(newPath).c_str());
    NotifyEntryRemoved(dm, source, notify);
    if (!moved.IsNull())
        moved->RefreshAssetState(TRUE, FALSE);
}
} // namespace

namespace filecopy
{

namespace
{
// Copies the data of `in` (a regular file of `st`) into `out` with its mode
// and times, the callback hearing the bytes; false on failure (errno kept)
// or when the callback said stop (`context.cancelled`).
// The process's file-creation mask, read once without changing it (umask()
// would, for an instant, for every thread); 077 when it cannot be read.
mode_t CreationMask()
{
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("Umask:"))
                return mode_t(std::stoul(line.substr(6), nullptr, 8));
        return mode_t(077);
    }();
    return mask;
}

// The mode a new file made with `st`'s permissions gets from open() as it
// is; 0 when it needs an fchmod (the mask takes bits, or set-id and sticky bits).
mode_t ModeAtOpen(const struct stat& st)
{
    const mode_t wanted = st.st_mode & 07777;
    return (wanted & 07000) == 0 && (wanted & CreationMask()) == 0 ? wanted : 0;
}

// `modeGiven`: the file was made with the source's mode (ModeAtOpen).
bool CopyData(int in, const struct stat& st, int out, CopyContext& context, bool modeGiven = false)
{
    bool ok = modeGiven || ::fchmod(out, st.st_mode & 07777) == 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    UINT64 copied = 0;
    while (ok)
    {
        ssize_t n = -1;
        if (kernelCopy)
        {
            n = ::copy_file_range(in, nullptr, out, nullptr, kCopyChunk, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            {
                kernelCopy = false;
                continue;
            }
        }
        else
        {
            buffer.resize(kCopyChunk);
            n = ::read(in, buffer.data(), buffer.size());
            for (ssize_t at = 0; n > 0 && at < n;)
            {
                const ssize_t w = ::write(out, buffer.data() + at, size_t(n - at));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                {
                    n = -1;
                    break;
                }
                at += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        copied += UINT64(n);
        // The size it had when opened, whole: no further call to learn the end.
        const bool whole = copied == UINT64(st.st_size);
        if (context.request && context.request->callback && context.record)
        {
            context.record->reason = FileOperationProgress::kProgress;
            context.record->bytesDone = copied;
            context.record->bytesTotal = UINT64(st.st_size);
            if (context.request->callback(*context.record) == 0)
            {
                context.cancelled = true;
                ok = false;
            }
        }
        if (whole)
            break;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    return ok && ::futimens(out, times) == 0;
}

// The source opened for reading, never through a link: a regular file.
int OpenSource(const std::u16string& from, struct stat& st, int& error)
{
    const int in = ::open(U8(from).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
    {
        error = errno;
        return -1;
    }
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        error = errno ? errno : EINVAL;
        ::close(in);
        return -1;
    }
    return in;
}
} // namespace

std::u16string WriteTemporaryCopy(const std::u16string& from, const std::u16string& folder,
                                  const std::u16string& name, bool durable, CopyContext& context, int& error)
{
    error = 0;
    struct stat st{};
    const int in = OpenSource(from, st, error);
    if (in < 0)
        return {};
    // Hidden beside the target, so that no list shows it half-written.
    std::string pattern = U8(Join(folder, u"." + name.substr(0, 200) + u".lumio-XXXXXX"));
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0)
    {
        error = errno;
        ::close(in);
        return {};
    }
    errno = 0;
    bool ok = CopyData(in, st, out, context);
    const int copyError = errno;
    // On the disk before it takes the place of a file or of a moved source.
    if (ok && durable && ::fsync(out) != 0)
        ok = false;
    if (::close(out) != 0)
        ok = false;
    ::close(in);
    if (!ok)
    {
        error = copyError ? copyError : EIO;
        ::unlink(pattern.c_str());
        return {};
    }
    return win32::Utf8ToUtf16(pattern);
}

int LinkNewCopy(const std::u16string& from, const std::u16string& target, bool durable, CopyContext& context)
{
    int error = 0;
    struct stat st{};
    const int in = OpenSource(from, st, error);
    if (in < 0)
        return error;
    // A file without a name until it is whole: nothing to clean up if the run dies.
    const mode_t mode = ModeAtOpen(st);
    const int out = ::open(U8(FolderOf(target)).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode ? mode : 0600);
    if (out < 0)
    {
        error = errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL ? ENOTSUP : errno;
        ::close(in);
        return error;
    }
    errno = 0;
    bool ok = CopyData(in, st, out, context, mode != 0);
    error = errno;
    if (ok && durable && ::fsync(out) != 0)
        ok = false, error = errno;
    // The name only now, and only when free (EEXIST otherwise).
    if (ok)
    {
        // By the descriptor itself where the process may (it needs the
        // capability to search any folder), else through its /proc name.
        const std::string name = U8(target);
        int linked = ::linkat(out, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked != 0 && (errno == ENOENT || errno == EPERM))
        {
            const std::string self = "/proc/self/fd/" + std::to_string(out);
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (linked != 0)
            ok = false, error = errno;
    }
    ::close(out);
    ::close(in);
    if (!ok)
        return context.cancelled ? ECANCELED : (error ? error : EIO);
    if (durable)
        SyncFolder(FolderOf(target));
    return 0;
}

void SyncFolder(const std::u16string& folder)
{
    const int fd = ::open(U8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

// Puts a whole temporary file in place: over the target when `replace`,
// else only under a free name (EEXIST when it was taken meanwhile); with
// `durable` the folder's new entry is on the disk before it returns.
int PutInPlace(const std::u16string& temporary, const std::u16string& target, bool replace, bool durable)
{
    const std::string from = U8(temporary), to = U8(target);
    const int r = replace ? ::rename(from.c_str(), to.c_str())
                          : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (r != 0)
    {
        const int error = errno;
        ::unlink(from.c_str());
        return error;
    }
    if (durable)
        SyncFolder(FolderOf(target));
    return 0;
}
} // namespace filecopy

namespace
{
using namespace filecopy;

// One node of a run: a source or one of its side files.
struct Node
{
    DirEntryRefCountPtr entry;
    std::u16string newName; // side files: their name at the target
    int main = -1;          // the main node of a side file (-1: a main node)
};

class Runner
{
public:
    Runner(CFileOperation& request, CDataManager* dm) : request(request), dm(dm), catalogued(dm && dm->HasCatalog()) {}
    int Run(const std::u16string& targetFolder);

private:
    int RunMain(size_t index, const std::u16string& targetFolder, std::u16string& placedName);
    int RunSide(size_t index, const std::u16string& targetFolder);
    int Step(const Node& node, size_t index, const std::u16string& targetFolder, const std::u16string& name,
             bool side, FileOperationProgress& record);
    int CopyStep(const Node& node, const std::u16string& targetFolder, const std::u16string& name, bool side,
                 FileOperationProgress& record);
    int MoveStep(const Node& node, const std::u16string& targetFolder, const std::u16string& name, bool side,
                 FileOperationProgress& record);
    int CopyOneFile(const std::u16string& from, const std::u16string& targetFolder,
                    const std::u16string& target, bool replace, bool durable, FileOperationProgress& record);
    int FolderStep(const DirEntryRefCountPtr& source, const std::u16string& target, bool move,
                   FileOperationProgress& record);
    int ShortcutStep(const Node& node, const std::u16string& targetFolder, const std::u16string& name,
                     FileOperationProgress& record);
    int ExtractStep(const Node& node, const std::u16string& targetFolder, const std::u16string& name,
                    FileOperationProgress& record);
    int ExtractChildren(const DirEntryRefCountPtr& folder, const std::u16string& target);
    // The "target exists" question of a copy or an extraction: -1 refuses
    // (-11), 0 cancels (-7), 2 replaces (or puts the item under the name the
    // answer wrote), anything else leaves the existing file (0, nothing
    // written: `proceed` false).
    int AskCopyOnto(FileOperationProgress& record, std::u16string& name, std::u16string& target,
                    const std::u16string& targetFolder, bool& replace, bool& proceed);
    // The line an extraction keeps for an item it could not write out: the
    // member's name and the system's text, or the program's own.
    // A folder's members tell their own (`noted`: the lines before its step).
    void NoteNotExtracted(const Node& node, int result, const FileOperationProgress& record, size_t noted)
    {
        if (request.kind != CFileOperation::kExtract || result == CFileOperation::kDone ||
            request.messages.size() > noted)
            return;
        const std::u16string why = result == CFileOperation::kSystemError && record.systemError != 0
                                       ? win32::SystemErrorText(record.systemError)
                                       : ProgramText(kNotExtractedText, u"It could not be taken out of its archive.");
        request.messages.push_back(NameOf(EntryPathText(node.entry)) + u": " + why);
    }
    int Ask(FileOperationProgress& record, int reason, int code = 0)
    {
        record.reason = reason;
        record.errorCode = code;
        return request.callback(record);
    }
    // Whether a target folder is kept out of the catalog: asked once per
    // folder and run (each answer reads the volume's mount table).
    bool TargetExcluded(const std::u16string& folder)
    {
        if (const auto known = excludedTargets.find(folder); known != excludedTargets.end())
            return known->second;
        const DirEntryRefCountPtr entry = dm ? dm->GetDirEntry(folder.c_str()) : DirEntryRefCountPtr();
        return excludedTargets[folder] = !entry.IsNull() && entry->IsExcludedFolder(FALSE);
    }
    // Whether copies get catalog records: a catalog, not told otherwise,
    // the folder not excluded and the source no shortcut.
    bool CopiesRecord(const DirEntryRefCountPtr& source, const std::u16string& targetFolder)
    {
        return catalogued && !(request.flags & FOP_NO_CATALOG_COPY) && !source->IsShortcut() &&
               !TargetExcluded(targetFolder);
    }
    void RecordReplaced(const std::u16string& target)
    {
        request.removedPaths[target] = DDES_FILE_REPLACED;
        if (!request.pathMap.MarkReplaced(target.c_str()))
            request.replacedPaths.push_back(target);
    }

    // The name the step's callback sees and may change (FileOperationProgress::itemName).
    void OfferName(FileOperationProgress& record, const std::u16string& name)
    {
        const size_t n = std::min(name.size(), size_t(FileOperationProgress::kItemNameSize - 1));
        std::copy(name.begin(), name.begin() + std::ptrdiff_t(n), offeredName);
        offeredName[n] = 0;
        record.itemName = offeredName;
    }
    // The name the callback left there (the offered one when it left none).
    std::u16string AnsweredName(const std::u16string& offered) const
    {
        return offeredName[0] ? std::u16string(offeredName) : offered;
    }

    // Whether a copy's target name is taken. A run of many items reads each
    // target folder's names once instead of asking the disk per item; a name
    // listed there is asked again (it may have gone), one not listed is free
    // unless this run made it since (noted as it does) or another program did
    // (the new file's link then finds it taken, and the step asks again).
    bool TargetTaken(const std::u16string& targetFolder, const std::u16string& target)
    {
        if (nodes.size() < kListedRunSize)
            return PathTaken(target);
        auto known = listedTargets.find(targetFolder);
        if (known == listedTargets.end())
        {
            std::unordered_set<std::string> names;
            DIR* folder = ::opendir(U8(targetFolder).c_str());
            if (!folder)
                return PathTaken(target);
            while (const dirent* item = ::readdir(folder))
                names.insert(item->d_name);
            ::closedir(folder);
            known = listedTargets.emplace(targetFolder, std::move(names)).first;
        }
        return known->second.contains(U8(NameOf(target))) && PathTaken(target);
    }
    void NoteTargetMade(const std::u16string& targetFolder, const std::u16string& target)
    {
        if (const auto known = listedTargets.find(targetFolder); known != listedTargets.end())
            known->second.insert(U8(NameOf(target)));
    }
    // From this many nodes on, target folders are listed (TargetTaken).
    static constexpr size_t kListedRunSize = 16;

    CFileOperation& request;
    CDataManager* dm;
    const bool catalogued;
    std::map<std::u16string, bool> excludedTargets;
    std::unordered_map<std::u16string, std::unordered_set<std::string>> listedTargets;
    std::vector<Node> nodes;
    FileOperationProgress context;
    WCHAR offeredName[FileOperationProgress::kItemNameSize] = {};
    // The name the last main step put its item under.
    std::u16string placedName;
};

int Runner::Run(const std::u16string& targetFolder)
{
    context.callerValue = request.callerValue;
    context.targetFolderText = targetFolder;
    context.bytesTotal = 1;
    for (int i = 0; i < request.GetItemCount(); ++i)
    {
        const int main = int(nodes.size());
        nodes.push_back(Node{request.GetItem(i), {}, -1});
        if (const CDirRefTable* sides = request.GetSideFiles(i))
            for (int s = 0; s < sides->GetCount(); ++s)
                nodes.push_back(Node{sides->GetAt(s), {}, main});
    }
    context.itemCount = context.itemCount2 = int(nodes.size());
    int result = CFileOperation::kDone;
    for (size_t i = 0; i < nodes.size() && result == CFileOperation::kDone;)
    {
        std::u16string placedName;
        const int r = RunMain(i, targetFolder, placedName);
        size_t next = i + 1;
        // The side files follow their main item under its new name.
        while (next < nodes.size() && nodes[next].main == int(i))
        {
            if (r == CFileOperation::kDone)
            {
                std::u16string sideName;
                const bool raw = nodes[i].entry->IsRaw() != FALSE;
                GetSideFileKind(EntryPathText(nodes[i].entry), placedName, EntryPathText(nodes[next].entry), raw, sideName);
                nodes[next].newName = sideName.empty() ? NameOf(EntryPathText(nodes[next].entry)) : sideName;
                if (const int s = RunSide(next, targetFolder); s != CFileOperation::kDone && result == 0)
                    result = s;
            }
            ++next;
        }
        if (r != CFileOperation::kDone && r != CFileOperation::kPassedOver && r != CFileOperation::kSkipped)
            result = r;
        i = next;
    }
    return result;
}

int Runner::RunMain(size_t index, const std::u16string& targetFolder, std::u16string& placedName)
{
    const Node& node = nodes[index];
    const std::u16string sourcePath = EntryPathText(node.entry);
    std::u16string name = NameOf(sourcePath);
    const bool named = request.GetItemCount() == 1 && request.newName.GetLength() > 0;
    if (named)
        name = Text(request.newName);
    else if (request.kind == CFileOperation::kCopy && FolderOf(sourcePath) == pathutil::WithoutTrailingSlash(targetFolder))
        name = CopyInPlaceName(targetFolder, name);
    if (request.kind == CFileOperation::kShortcut && !named)
    {
        DirEntryRefCountPtr linked = node.entry;
        if (node.entry->IsShortcut())
            node.entry->GetShortcutTarget(linked, FALSE, FALSE);
        if (!linked.IsNull())
            name = ShortcutName(EntryPathText(linked), linked->IsFolder(TRUE, FALSE, FALSE) != FALSE);
    }
    this->placedName = name;
    FileOperationProgress record = context;
    const int r = Step(node, index, targetFolder, name, /*side=*/false, record);
    // A conflict answered with another name: the side files follow that one.
    placedName = this->placedName;
    return r;
}

int Runner::RunSide(size_t index, const std::u16string& targetFolder)
{
    const Node& node = nodes[index];
    const Node& main = nodes[size_t(node.main)];
    const std::u16string sidePath = EntryPathText(node.entry), mainPath = EntryPathText(main.entry);
    std::u16string folder = targetFolder;
    const std::u16string sideFolder = FolderOf(sidePath);
    if (sideFolder != FolderOf(mainPath))
    {
        // A kept original or developed output goes into the same sub-folder of the target.
        const std::u16string subName = NameOf(sideFolder);
        const std::u16string originals = Text(GetOriginalsFolderName()), developed = Text(GetDevelopedFolderName());
        if (subName != originals && subName != developed)
            return CFileOperation::kDone;
        folder = Join(targetFolder, subName);
        if (folder == sideFolder)
            return CFileOperation::kDone;
        if (!IsDirectory(folder))
        {
            if (::mkdir(U8(folder).c_str(), 0755) != 0)
                return CFileOperation::kFolderNotMade;
            request.createdPaths.push_back(folder);
        }
    }
    FileOperationProgress record = context;
    const DirEntryRefCountPtr previous = request.currentFolder;
    if (folder != targetFolder && dm)
        request.currentFolder = dm->GetDirEntry(folder.c_str());
    const int r = Step(node, index, folder, node.newName, /*side=*/true, record);
    request.currentFolder = previous;
    return r;
}

int Runner::Step(const Node& node, size_t index, const std::u16string& targetFolder, const std::u16string& name,
                 bool side, FileOperationProgress& record)
{
    const std::u16string target = Join(targetFolder, name);
    if (target.size() > MAX_PATH)
        return CFileOperation::kPathTooLong;
    record.reason = FileOperationProgress::kProgress;
    record.entry = node.entry;
    OfferName(record, name);
    record.bytesDone = 0;
    record.itemIndex = record.itemIndex2 = int(index);
    if (request.callback && Ask(record, FileOperationProgress::kProgress) == 0)
        return CFileOperation::kCancelled;
    const size_t noted = request.messages.size();
    int r = CFileOperation::kDone;
    for (;;)
    {
        switch (request.kind)
        {
        case CFileOperation::kMove: r = MoveStep(node, targetFolder, name, side, record); break;
        case CFileOperation::kShortcut: r = ShortcutStep(node, targetFolder, name, record); break;
        case CFileOperation::kExtract: r = ExtractStep(node, targetFolder, name, record); break;
        default: r = CopyStep(node, targetFolder, name, side, record); break;
        }
        // Results that are no error, or that the user chose, are not put to the error question.
        if (r == CFileOperation::kDone || !request.callback || r == CFileOperation::kCancelled ||
            r == CFileOperation::kPassedOver || r == CFileOperation::kSkipped || r == CFileOperation::kPathTooLong ||
            r == CFileOperation::kNoSourcePath || r == CFileOperation::kLinkTargetTooLong ||
            (request.kind == CFileOperation::kShortcut && r == CFileOperation::kTargetExists))
            break;
        const int answer = Ask(record, FileOperationProgress::kError, r);
        if (answer == 0)
            return CFileOperation::kCancelled;
        if (answer == CFileOperation::kAnswerRetry)
            continue;
        if (answer == CFileOperation::kAnswerRefuse || answer == CFileOperation::kAnswerReplace)
        {
            NoteNotExtracted(node, r, record, noted);
            r = CFileOperation::kSkipped;
        }
        break;
    }
    if (r != CFileOperation::kDone && r != CFileOperation::kCancelled && r != CFileOperation::kPassedOver &&
        r != CFileOperation::kSkipped)
        NoteNotExtracted(node, r, record, noted);
    if (r == CFileOperation::kDone)
        request.handled.Add(node.entry);
    return r;
}

int Runner::CopyOneFile(const std::u16string& from, const std::u16string& targetFolder,
                        const std::u16string& target, bool replace, bool durable, FileOperationProgress& record)
{
    CopyContext copy{&request, &record, false};
    if (!replace)
    {
        // A new file: whole before it takes its name, which it takes only when free.
        const int linked = LinkNewCopy(from, target, durable, copy);
        if (linked == 0)
        {
            request.createdPaths.push_back(target);
            return CFileOperation::kDone;
        }
        if (copy.cancelled)
            return CFileOperation::kCancelled;
        if (linked != ENOTSUP)
        {
            record.systemError = SystemErrorOf(linked);
            return linked == EEXIST ? CFileOperation::kTargetExists : CFileOperation::kSystemError;
        }
    }
    int error = 0;
    const std::u16string temporary = WriteTemporaryCopy(from, targetFolder, NameOf(target), durable || replace, copy, error);
    if (temporary.empty())
    {
        if (copy.cancelled)
            return CFileOperation::kCancelled;
        record.systemError = SystemErrorOf(error);
        return CFileOperation::kSystemError;
    }
    const DirEntryRefCountPtr old = replace && dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();
    if (!old.IsNull())
        request.pathMap.Add(old);
    if (const int placed = PutInPlace(temporary, target, replace, durable || replace); placed != 0)
    {
        record.systemError = SystemErrorOf(placed);
        return placed == EEXIST ? CFileOperation::kTargetExists : CFileOperation::kSystemError;
    }
    if (replace)
    {
        // The old file's catalog record goes with it.
        if (!old.IsNull())
            NotifyEntryRemoved(dm, old, false);
        RecordReplaced(target);
    }
    else
        request.createdPaths.push_back(target);
    return CFileOperation::kDone;
}

int Runner::FolderStep(const DirEntryRefCountPtr& source, const std::u16string& target, bool move,
                       FileOperationProgress& record)
{
    (void)record;
    const std::u16string sourcePath = EntryPathText(source);
    if (!IsDirectory(target))
    {
        if (::mkdir(U8(target).c_str(), 0755) != 0)
            return CFileOperation::kFolderNotMade;
        request.createdPaths.push_back(target);
    }
    CFileOperation sub;
    sub.kind = request.kind;
    sub.flags = request.flags;
    sub.callback = request.callback;
    sub.callerValue = request.callerValue;
    sub.includeWritable = request.includeWritable;
    std::error_code error;
    std::vector<std::u16string> children;
    for (fs::directory_iterator it(fs::path(U8(sourcePath)), error), end; !error && it != end; it.increment(error))
        children.push_back(win32::Utf8ToUtf16(it->path().string()));
    std::sort(children.begin(), children.end());
    // A sidecar beside its picture travels as the picture's side file (a
    // picture put under another name takes its sidecar along), not as an
    // item of its own.
    std::vector<DirEntryRefCountPtr> entries;
    for (const std::u16string& child : children)
        entries.push_back(dm->GetDirEntry(child.c_str()));
    const std::vector<std::u16string> companions = CompanionsAmong(entries);
    const std::set<std::u16string> sideFiles(companions.begin(), companions.end());
    for (const DirEntryRefCountPtr& entry : entries)
        if (!entry.IsNull() && !sideFiles.count(EntryPathText(entry)))
            sub.AddEntry(entry);
    // An empty folder is done once it is made.
    FolderOperationOptions options;
    int r = children.empty() ? CFileOperation::kDone : RunFileOperation(&sub, dm, target.c_str(), options);
    for (const std::u16string& p : sub.createdPaths)
        request.createdPaths.push_back(p);
    for (const std::u16string& p : sub.replacedPaths)
        request.replacedPaths.push_back(p);
    for (const auto& [path, state] : sub.removedPaths)
        request.removedPaths[path] = state;
    if (r == CFileOperation::kDone && move)
    {
        if (::rmdir(U8(sourcePath).c_str()) == 0)
            NotifyEntryRemoved(dm, source, !(request.flags & FOP_NO_NOTIFY));
    }
    return r;
}

int Runner::AskCopyOnto(FileOperationProgress& record, std::u16string& name, std::u16string& target,
                        const std::u16string& targetFolder, bool& replace, bool& proceed)
{
    replace = proceed = false;
    if (!request.callback)
        return CFileOperation::kDone; // the existing file stays
    const int answer = Ask(record, FileOperationProgress::kTargetExists);
    if (answer == CFileOperation::kAnswerRefuse)
        return CFileOperation::kTargetExists;
    if (answer == 0)
        return CFileOperation::kCancelled;
    if (answer != CFileOperation::kAnswerReplace)
        return CFileOperation::kDone;
    proceed = true;
    // Another name given: the item goes there, never over a file.
    if (const std::u16string chosen = AnsweredName(name); chosen != name)
    {
        name = chosen;
        target = Join(targetFolder, name);
        placedName = name;
    }
    else
        replace = true;
    return CFileOperation::kDone;
}

int Runner::CopyStep(const Node& node, const std::u16string& targetFolder, const std::u16string& offered, bool side,
                     FileOperationProgress& record)
{
    const DirEntryRefCountPtr& source = node.entry;
    const std::u16string sourcePath = EntryPathText(source);
    if (sourcePath.empty())
        return CFileOperation::kNoSourcePath;
    std::u16string name = offered;
    std::u16string target = Join(targetFolder, name);
    if (source->IsFolder(FALSE, FALSE, FALSE))
        return target == sourcePath ? CFileOperation::kPassedOver : FolderStep(source, target, false, record);
    bool replace = false;
    const bool taken = TargetTaken(targetFolder, target);
    if (taken)
    {
        if (target == sourcePath)
            return CFileOperation::kPassedOver;
        if (side)
        {
            if (request.currentFolder.IsNull())
                return CFileOperation::kDone;
            replace = true;
        }
        else
        {
            bool proceed = false;
            if (const int r = AskCopyOnto(record, name, target, targetFolder, replace, proceed); !proceed)
                return r;
        }
    }
    // The replaced file's own side files go once the new file is in place.
    std::vector<DirEntryRefCountPtr> oldSides;
    if (replace && !side && dm)
    {
        const DirEntryRefCountPtr old = dm->GetDirEntry(target.c_str());
        if (!old.IsNull())
        {
            CDirRefTable table;
            std::vector<DirEntryRefCountPtr> one{old};
            std::vector<CDirRefTable*> tables{&table};
            FindCompanions(one, tables, false);
            for (int i = 0; i < table.GetCount(); ++i)
                oldSides.push_back(table.GetAt(i));
        }
    }
    const int r = CopyOneFile(sourcePath, targetFolder, target, replace, /*durable=*/false, record);
    // Taken since the folder was listed: the step again, which asks the disk.
    if (r == CFileOperation::kTargetExists && !taken && PathTaken(target))
    {
        NoteTargetMade(targetFolder, target);
        record.systemError = 0;
        return CopyStep(node, targetFolder, offered, side, record);
    }
    if (r != CFileOperation::kDone)
        return r;
    NoteTargetMade(targetFolder, target);
    // Side files of the new file arrive under the same names; the others of the old one go.
    for (const DirEntryRefCountPtr& old : oldSides)
    {
        const std::u16string oldPath = EntryPathText(old);
        bool arriving = false;
        if (const int self = request.GetItemCount(); self > 0)
            for (size_t n = 0; n < nodes.size(); ++n)
                if (nodes[n].main >= 0 && nodes[size_t(nodes[n].main)].entry.Get() == source.Get())
                {
                    std::u16string sideName;
                    GetSideFileKind(sourcePath, name, EntryPathText(nodes[n].entry), source->IsRaw() != FALSE, sideName);
                    const std::u16string sideFolder = FolderOf(EntryPathText(nodes[n].entry)) == FolderOf(sourcePath)
                                                          ? targetFolder
                                                          : Join(targetFolder, NameOf(FolderOf(EntryPathText(nodes[n].entry))));
                    if (Join(sideFolder, sideName) == oldPath)
                        arriving = true;
                }
        if (!arriving && ::unlink(U8(oldPath).c_str()) == 0)
        {
            request.removedPaths[oldPath] = DDES_DIRENTRY_DELETED;
            request.pathMap.Add(old);
            NotifyEntryRemoved(dm, old, false);
        }
    }
    if (CopiesRecord(source, targetFolder))
    {
        CatalogCopyOf(source, target);
        if (dm)
            if (const DirEntryRefCountPtr made = dm->GetDirEntry(target.c_str()); !made.IsNull())
                made->RefreshAssetState(TRUE, FALSE);
    }
    return CFileOperation::kDone;
}

int Runner::MoveStep(const Node& node, const std::u16string& targetFolder, const std::u16string& offered, bool side,
                     FileOperationProgress& record)
{
    const DirEntryRefCountPtr& source = node.entry;
    const std::u16string sourcePath = EntryPathText(source);
    if (sourcePath.empty())
        return CFileOperation::kNoSourcePath;
    std::u16string name = offered;
    std::u16string target = Join(targetFolder, name);
    if (FolderOf(sourcePath) == pathutil::WithoutTrailingSlash(targetFolder) && target == sourcePath)
        return CFileOperation::kPassedOver;
    bool replace = false;
    if (PathTaken(target))
    {
        bool renamed = false;
        if (side)
            replace = !request.currentFolder.IsNull();
        else if (!request.callback)
            return CFileOperation::kDone; // nothing is moved
        else
        {
            const int answer = Ask(record, FileOperationProgress::kTargetExists);
            if (answer == 0)
                return CFileOperation::kCancelled;
            if (answer != CFileOperation::kAnswerReplace)
                return CFileOperation::kSkipped;
            // Another name given: the item goes there, never over a file.
            if (const std::u16string chosen = AnsweredName(name); chosen != name)
            {
                name = chosen;
                target = Join(targetFolder, name);
                placedName = name;
                renamed = true;
            }
            else
                replace = true;
        }
        if (!replace && !renamed)
            return CFileOperation::kDone;
    }
    const bool folder = source->IsFolder(FALSE, FALSE, FALSE) != FALSE;
    const INT64 assetId = folder || source->IsExcludedFolder(FALSE) ? 0 : source->GetAssetID(1);
    const bool notify = !(request.flags & FOP_NO_NOTIFY);
    const DirEntryRefCountPtr old = replace && dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();
    const std::string from = U8(sourcePath), to = U8(target);
    int moved = replace ? ::rename(from.c_str(), to.c_str())
                        : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EXDEV)
    {
        // Another file system: a durable copy first, the source only then.
        if (folder)
            return FolderStep(source, target, true, record);
        const int r = CopyOneFile(sourcePath, targetFolder, target, replace, /*durable=*/true, record);
        if (r != CFileOperation::kDone)
            return r;
        if (::unlink(from.c_str()) != 0)
        {
            record.systemError = SystemErrorOf(errno);
            return CFileOperation::kSystemError;
        }
        moved = 0;
        if (replace)
            replace = false; // recorded by the copy
        else
            request.createdPaths.pop_back();
    }
    else if (moved != 0)
    {
        const int failed = errno;
        record.systemError = SystemErrorOf(failed);
        return failed == EEXIST ? CFileOperation::kTargetExists : CFileOperation::kSystemError;
    }
    if (replace)
    {
        if (!old.IsNull())
        {
            request.pathMap.Add(old);
            NotifyEntryRemoved(dm, old, false);
        }
        RecordReplaced(target);
    }
    request.createdPaths.push_back(target);
    request.removedPaths[sourcePath] = DDES_DIRENTRY_DELETED;
    if (folder)
    {
        if (CCatalogDataManager* catalog = CatalogOf(dm))
            catalog->NotifyItemMoved(source, sourcePath.c_str(), target.c_str(), 0, notify ? TRUE : FALSE);
    }
    else if (TargetExcluded(targetFolder))
        NotifyEntryRemoved(dm, source, notify);
    else if (assetId > 0)
        CatalogFollows(dm, source, assetId, target, notify);
    return CFileOperation::kDone;
}

// What an archive's transfer of a member reports to (FolderTransferProgress).
struct TransferContext
{
    CFileOperation* request = nullptr;
    FileOperationProgress* record = nullptr;
    bool cancelled = false;
};

// The archive's progress while it writes a member out: the bytes of the
// member; 0 stops it when the callback answers 0.
int32_t FolderTransferProgress(void* cookie, int32_t, const char*, uint32_t done, uint32_t total)
{
    TransferContext* context = static_cast<TransferContext*>(cookie);
    if (!context->request->callback)
        return 1;
    context->record->reason = FileOperationProgress::kProgress;
    context->record->bytesDone = done;
    context->record->bytesTotal = total;
    if (context->request->callback(*context->record) != 0)
        return 1;
    context->cancelled = true;
    return 0;
}

int Runner::ShortcutStep(const Node& node, const std::u16string& targetFolder, const std::u16string& offered,
                         FileOperationProgress& record)
{
    DirEntryRefCountPtr entry = node.entry;
    if (entry.IsNull())
        return CFileOperation::kNoTarget;
    // A shortcut to a shortcut leads where that one leads.
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr linked;
        entry->GetShortcutTarget(linked, FALSE, FALSE);
        if (linked.IsNull() || !linked->Exists(TRUE, FALSE))
            return CFileOperation::kNoTarget;
        entry = linked;
    }
    const std::u16string linkedPath = EntryPathText(entry);
    const std::u16string name =
        offered.empty() ? ShortcutName(linkedPath, entry->IsFolder(TRUE, FALSE, FALSE) != FALSE) : offered;
    if (linkedPath.empty() || linkedPath.size() > MAX_PATH)
        return CFileOperation::kLinkTargetTooLong;
    const std::u16string linkPath = Join(targetFolder, name);
    int result = CFileOperation::kDone;
    if (PathTaken(linkPath))
    {
        // Among several, a shortcut there already is passed over; a single one
        // replaces it only when the user says so.
        if (request.GetItemCount() > 1)
            return CFileOperation::kPassedOver;
        const std::u16string text = ProgramText(kShortcutExistsText, u"A shortcut of this name exists. Replace it?");
        const std::u16string caption = request.host.caption ? request.host.caption() : std::u16string();
        if (MessageBoxW(request.host.owner, text.c_str(), caption.empty() ? nullptr : caption.c_str(),
                        MB_YESNO | MB_ICONWARNING) != IDYES)
            return CFileOperation::kTargetExists;
        if (dm)
            NotifyEntryRemoved(dm, dm->GetDirEntry(linkPath.c_str()), true);
        result = CFileOperation::kPassedOver;
    }
    errno = 0;
    if (FAILED(CreateShellLinkToPath(linkedPath.c_str(), linkPath.c_str(), nullptr)))
    {
        record.systemError = SystemErrorOf(errno ? errno : EIO);
        return CFileOperation::kSystemError;
    }
    request.createdPaths.push_back(linkPath);
    return result;
}

int Runner::ExtractChildren(const DirEntryRefCountPtr& folder, const std::u16string& target)
{
    const CVirtualFolderPtr inner = folder->GetFolder();
    if (inner.IsNull())
        return CFileOperation::kFailed;
    CDirRefTable children;
    if (!inner->GetEntries(folder, &children, 0, TRUE, 0, nullptr, FALSE))
        return CFileOperation::kFailed;
    if (children.GetCount() == 0)
        return CFileOperation::kDone;
    CFileOperation sub;
    sub.kind = CFileOperation::kExtract;
    sub.flags = request.flags;
    sub.host.owner = request.host.owner;
    sub.host.caption = request.host.caption;
    sub.callback = request.callback;
    sub.callerValue = request.callerValue;
    sub.SetEntries(children);
    sub.SetCompanionsFound();
    const int r = RunFileOperation(&sub, dm, target.c_str(), FolderOperationOptions{});
    for (const std::u16string& p : sub.createdPaths)
        request.createdPaths.push_back(p);
    request.messages.insert(request.messages.end(), sub.messages.begin(), sub.messages.end());
    for (const std::u16string& p : sub.replacedPaths)
        request.replacedPaths.push_back(p);
    return r;
}

int Runner::ExtractStep(const Node& node, const std::u16string& targetFolder, const std::u16string& offered,
                        FileOperationProgress& record)
{
    const DirEntryRefCountPtr& source = node.entry;
    const std::u16string sourcePath = EntryPathText(source);
    if (sourcePath.empty())
        return CFileOperation::kNoSourcePath;
    std::u16string name = offered;
    std::u16string target = Join(targetFolder, name);
    if (target.size() > MAX_PATH)
        return CFileOperation::kPathTooLong;
    // An archive itself: its members go into the target folder.
    if (!InArchive(source))
        return source->IsArchiveFolder(FALSE) ? ExtractChildren(source, targetFolder) : CFileOperation::kNotSupported;
    const CVirtualFolderPtr holder = HoldingFolder(source);
    // A folder of the archive: made at the target, its members extracted into it.
    if (source->IsFolder(FALSE, FALSE, FALSE))
    {
        if (!IsDirectory(target))
        {
            if (::mkdir(U8(target).c_str(), 0755) != 0)
                return CFileOperation::kFolderNotMade;
            request.createdPaths.push_back(target);
        }
        return ExtractChildren(source, target);
    }
    bool replace = false;
    if (PathTaken(target))
    {
        bool proceed = false;
        if (const int r = AskCopyOnto(record, name, target, targetFolder, replace, proceed); !proceed)
            return r;
    }
    // The archive writes the member out into its own extraction folder ...
    TransferContext transfer{&request, &record, false};
    const AMP_ProgressRecord progress{FolderTransferProgress, &transfer};
    CWideString local;
    if (!holder->GetLocalPath(sourcePath.c_str(), local, 0, /*progressValue=*/0, const_cast<AMP_ProgressRecord*>(&progress)))
    {
        if (!transfer.cancelled)
            return CFileOperation::kFailed;
        if (request.host.owner)
        {
            const std::u16string text = ProgramText(kExtractCancelledText, u"The extraction was cancelled.");
            const std::u16string caption = ProgramText(kExtractCancelledCaption, u"Extract");
            MessageBoxW(request.host.owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
        }
        return CFileOperation::kCancelled;
    }
    // ... from where it is made whole beside the target and renamed into place
    // (a folder the entry did not know as one: the whole tree, then renamed).
    const std::u16string from = Text(local);
    if (IsDirectory(from))
    {
        if (replace)
            return CFileOperation::kTargetExists;
        const int r = CopyOntoDisk(from, target);
        if (r == CFileOperation::kDone)
            request.createdPaths.push_back(target);
        return r;
    }
    const int r = CopyOneFile(from, targetFolder, target, replace, /*durable=*/replace, record);
    if (r != CFileOperation::kDone)
        return r;
    if (CopiesRecord(source, targetFolder))
    {
        CatalogCopyOf(source, target);
        if (dm)
            if (const DirEntryRefCountPtr made = dm->GetDirEntry(target.c_str()); !made.IsNull())
                made->RefreshAssetState(TRUE, FALSE);
    }
    return CFileOperation::kDone;
}

// The side files of the sources, once per request (a rename's too).
void GatherSideFiles(CFileOperation& request)
{
    if (request.CompanionsFound())
        return;
    request.SetCompanionsFound();
    std::vector<DirEntryRefCountPtr> entries;
    std::vector<CDirRefTable*> tables;
    for (int i = 0; i < request.GetItemCount(); ++i)
    {
        entries.push_back(request.GetItem(i));
        tables.push_back(request.GetSideFiles(i));
    }
    FindCompanions(entries, tables, request.kind == CFileOperation::kCopy && request.includeWritable == 0);
}

// The totals pass's check: -9 when the target is (or lies inside) a source folder.
int CheckTargetOutsideSources(CFileOperation& request, const std::u16string& target)
{
    for (int i = 0; i < request.GetItemCount(); ++i)
    {
        const DirEntryRefCountPtr entry = request.GetItem(i);
        if (!entry.IsNull() && entry->IsFolder(TRUE, FALSE, FALSE) && IsPathInside(target, EntryPathText(entry)))
            return CFileOperation::kTargetInSource;
    }
    return CFileOperation::kDone;
}

bool NameStorableInArchive(const std::u16string& name)
{
    return name.find_first_of(u"*?\"<>|") == std::u16string::npos;
}

int RunDelete(CFileOperation& request, CDataManager* dm)
{
    GatherSideFiles(request);
    const bool notify = !(request.flags & FOP_NO_NOTIFY);
    // Members of archives go through their archives.
    CFileOperation members;
    members.kind = CFileOperation::kDelete;
    members.host = request.host;
    members.host.flags |= FileOperationHostRecord::kNoConfirmation;
    std::vector<int> plain;
    for (int i = 0; i < request.GetItemCount(); ++i)
    {
        if (InArchive(request.GetItem(i)))
            members.AddEntry(request.GetItem(i));
        else
            plain.push_back(i);
    }
    bool anyGone = false;
    if (members.GetItemCount() > 0 && RunDeleteOperation(members, FALSE) == CFileOperation::kDone)
        for (int i = 0; i < members.GetItemCount(); ++i)
        {
            request.handled.Add(members.GetItem(i));
            anyGone = true;
        }
    if (plain.empty())
        return anyGone ? CFileOperation::kDone : CFileOperation::kCancelled;
    // Files and folders on the disk in one call of the shell.
    const auto shellDelete = [&](const std::vector<DirEntryRefCountPtr>& entries, DWORD flags, bool silent,
                                 BOOL& aborted) {
        aborted = FALSE;
        if (entries.empty())
            return 0;
        std::u16string list;
        bool anyFolder = false, confirm = false;
        for (const DirEntryRefCountPtr& e : entries)
        {
            list += EntryPathText(e);
            list.push_back(u'\0');
            const bool isFolder = e->IsFolder(FALSE, FALSE, FALSE) != FALSE;
            anyFolder = anyFolder || isFolder;
            confirm = confirm || (!isFolder && !(flags & FOP_NO_CONFIRM_FILES)) ||
                      (isFolder && !(flags & FOP_NO_CONFIRM_FOLDERS)) ||
                      (e->IsReadOnly(0) && !(flags & FOP_NO_CONFIRM_READONLY));
        }
        list.push_back(u'\0');
        SHFILEOPSTRUCTW op{};
        op.hwnd = request.host.owner;
        op.wFunc = FO_DELETE;
        op.pFrom = list.c_str();
        FILEOP_FLAGS shellFlags = 0;
        if (!(flags & FOP_NO_RECYCLE))
            shellFlags |= FOF_ALLOWUNDO;
        if (silent)
            shellFlags |= FOF_SILENT | FOF_NOCONFIRMATION;
        else
        {
            if (!anyFolder && entries.size() < 10)
                shellFlags |= FOF_SILENT;
            if (!confirm)
                shellFlags |= FOF_NOCONFIRMATION;
        }
        op.fFlags = shellFlags;
        const int r = SHFileOperationW(&op);
        aborted = op.fAnyOperationsAborted;
        return r;
    };
    std::vector<DirEntryRefCountPtr> files;
    for (int i : plain)
        files.push_back(request.GetItem(i));
    BOOL aborted = FALSE;
    const int shell = shellDelete(files, request.flags, false, aborted);
    if (shell != 0 && !aborted)
    {
        // What went, went: it is recorded below all the same.
        bool someGone = false;
        for (const DirEntryRefCountPtr& e : files)
            someGone = someGone || !PathTaken(EntryPathText(e));
        if (!someGone)
            return anyGone ? CFileOperation::kDone : CFileOperation::kFailed;
    }
    std::vector<DirEntryRefCountPtr> sides;
    for (int i : plain)
    {
        const DirEntryRefCountPtr e = request.GetItem(i);
        if (PathTaken(EntryPathText(e)))
            continue;
        NotifyEntryRemoved(dm, e, notify);
        request.handled.Add(e);
        request.removedPaths[EntryPathText(e)] = DDES_DIRENTRY_DELETED;
        anyGone = true;
        if (const CDirRefTable* table = request.GetSideFiles(i))
            for (int s = 0; s < table->GetCount(); ++s)
                sides.push_back(table->GetAt(s));
    }
    // The side files follow silently, to the same place (the trash, or for good).
    shellDelete(sides, request.flags, true, aborted);
    for (const DirEntryRefCountPtr& e : sides)
        if (!PathTaken(EntryPathText(e)))
        {
            NotifyEntryRemoved(dm, e, notify);
            request.handled.Add(e);
            request.removedPaths[EntryPathText(e)] = DDES_DIRENTRY_DELETED;
        }
    return anyGone ? CFileOperation::kDone : CFileOperation::kCancelled;
}

int RunRename(CFileOperation& request, CDataManager* dm)
{
    if (request.GetItemCount() != 1)
        return CFileOperation::kFailed;
    const DirEntryRefCountPtr entry = request.GetItem(0);
    const std::u16string name = Text(request.newName);
    if (entry.IsNull() || name.empty() || name.find(u'/') != std::u16string::npos || name == u"." || name == u"..")
        return CFileOperation::kNotSupported;
    if (InArchive(entry))
    {
        DirEntryRefCountPtr parent;
        entry->GetParent(parent, FALSE);
        const std::u16string newPath = Join(FolderOf(EntryPathText(entry)), name);
        return parent.IsNull() ? CFileOperation::kFailed
                               : parent->RenameItem(entry, name.c_str(), newPath.c_str(), request.flags);
    }
    GatherSideFiles(request);
    const std::u16string oldPath = EntryPathText(entry);
    const std::u16string folder = FolderOf(oldPath);
    const std::u16string newPath = Join(folder, name);
    if (newPath.size() > MAX_PATH)
        return CFileOperation::kPathTooLong;
    if (newPath == oldPath)
        return CFileOperation::kPassedOver;
    const bool isFolder = entry->IsFolder(FALSE, FALSE, FALSE) != FALSE;
    // A name typed by the user that changes a file's extension: asked first
    // (No, the default, keeps the name).
    if (!isFolder && request.flags == FOP_INTERACTIVE_RENAME && request.host.owner &&
        !SameText(ExtensionOfName(oldPath), ExtensionOfName(name).c_str()))
    {
        const CWideString text = LoadItemsString(kExtensionChangeText), caption = LoadItemsString(kRenameCaption);
        if (MessageBoxW(request.host.owner, text.GetText(), caption.GetText(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return CFileOperation::kCancelled;
    }
    const INT64 assetId = isFolder || entry->IsExcludedFolder(FALSE) ? 0 : entry->GetAssetID(1);
    const bool notify = !(request.flags & FOP_NO_NOTIFY);
    // The shell renames, never over a taken name.
    std::u16string from = oldPath, to = newPath;
    from.push_back(u'\0');
    from.push_back(u'\0');
    to.push_back(u'\0');
    to.push_back(u'\0');
    SHFILEOPSTRUCTW op{};
    op.hwnd = request.host.owner;
    op.wFunc = FO_RENAME;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_NOCONFIRMATION | ((request.flags & FOP_NO_ERROR_UI) ? FOF_NOERRORUI : 0);
    const int shell = SHFileOperationW(&op);
    if (shell != 0)
        return PathTaken(newPath) ? CFileOperation::kTargetExists : CFileOperation::kFailed;
    request.handled.Add(entry);
    if (isFolder)
    {
        if (CCatalogDataManager* catalog = CatalogOf(dm))
            catalog->NotifyItemMoved(entry, oldPath.c_str(), newPath.c_str(), 0, notify ? TRUE : FALSE);
    }
    else if (assetId > 0)
        CatalogFollows(dm, entry, assetId, newPath, notify);
    // The side files follow the new name.
    const bool raw = entry->IsRaw() != FALSE;
    if (const CDirRefTable* sides = request.GetSideFiles(0))
        for (int s = 0; s < sides->GetCount(); ++s)
        {
            const DirEntryRefCountPtr side = sides->GetAt(s);
            const std::u16string sidePath = EntryPathText(side);
            std::u16string sideName;
            if (GetSideFileKind(oldPath, name, sidePath, raw, sideName) == kSideOther || sideName.empty())
                continue;
            const std::u16string sideTarget = Join(FolderOf(sidePath), sideName);
            if (sideTarget == sidePath)
                continue;
            if (::renameat2(AT_FDCWD, U8(sidePath).c_str(), AT_FDCWD, U8(sideTarget).c_str(), RENAME_NOREPLACE) ==
                0)
            {
                request.handled.Add(side);
                NotifyEntryRemoved(dm, side, notify);
            }
        }
    return CFileOperation::kDone;
}
} // namespace

std::u16string ShortcutName(const std::u16string& path, bool folder)
{
    std::u16string name = NameOf(pathutil::WithoutTrailingSlash(path));
    // A volume's root is named by its label in parentheses.
    if (path == u"/" || win32::IsVolumeRoot(path.c_str()))
    {
        WCHAR label[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(path.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
            label[0])
            name = label;
        if (name.empty())
            name = u"Root";
        std::replace(name.begin(), name.end(), u'/', u'_');
        return u"(" + name + u")." + kShortcutExtension;
    }
    return folder ? AppendExtension(name, kShortcutExtension) : ReplaceExtension(name, kShortcutExtension);
}

bool IsPathInside(const std::u16string& path, const std::u16string& folder)
{
    const std::u16string p = pathutil::WithoutTrailingSlash(path), f = pathutil::WithoutTrailingSlash(folder);
    if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0)
        return false;
    return p.size() == f.size() || p[f.size()] == u'/' || f == u"/";
}

int GetSideFileKind(const std::u16string& mainPath, const std::u16string& newName, const std::u16string& sidePath,
                    bool extensionReplaced, std::u16string& sideName)
{
    sideName.clear();
    const std::u16string sideExtension = ExtensionOfName(sidePath);
    if (sideExtension.empty())
        return kSideOther;
    const bool extensionKept = pathutil::LowerCase(ExtensionOfName(mainPath)) == pathutil::LowerCase(ExtensionOfName(newName));
    if (SameText(sideExtension, u"thm") && extensionKept)
    {
        sideName = ReplaceExtension(newName, u"thm");
        return kSideThumbnail;
    }
    const std::u16string folderName = NameOf(FolderOf(sidePath));
    const std::u16string originals = Text(GetOriginalsFolderName()), developed = Text(GetDevelopedFolderName());
    if (!originals.empty() && folderName == originals && FolderOf(sidePath) != FolderOf(mainPath))
    {
        sideName = SameText(sideExtension, u"xmp") ? AppendExtension(newName, u"xmp") : newName;
        return kSideOriginal;
    }
    if (!developed.empty() && folderName == developed && FolderOf(sidePath) != FolderOf(mainPath))
    {
        sideName = AppendExtension(newName, u"jpg");
        return kSideDeveloped;
    }
    if (SameText(sideExtension, u"xmp"))
    {
        sideName = extensionReplaced ? ReplaceExtension(newName, u"xmp") : AppendExtension(newName, u"xmp");
        return kSideSidecar;
    }
    return kSideOther;
}

std::u16string CopyInPlaceName(const std::u16string& folder, const std::u16string& name)
{
    std::u16string prefix = Text(LoadItemsString(kCopyOfText));
    if (prefix.empty())
        prefix = u"Copy of ";
    std::u16string candidate = prefix + name;
    if (!PathTaken(Join(folder, candidate)))
        return candidate;
    std::u16string format = Text(LoadItemsString(kNumberedCopyOfText));
    if (format.empty() || format.find(u"%d") == std::u16string::npos || format.find(u"%s") == std::u16string::npos ||
        format.find(u"%d") > format.find(u"%s"))
        format = u"Copy (%d) of %s";
    for (int n = 2;; ++n)
    {
        std::u16string text = format;
        const std::u16string number = win32::Utf8ToUtf16(std::to_string(n));
        text.replace(text.find(u"%d"), 2, number);
        text.replace(text.find(u"%s"), 2, name);
        if (!PathTaken(Join(folder, text)))
            return text;
    }
}

std::u16string MakeFreeName(const std::u16string& folder, const std::u16string& name)
{
    if (!PathTaken(Join(folder, name)))
        return name;
    const std::u16string extension = ExtensionOfName(name);
    const std::u16string stem = StemOf(name);
    const std::u16string dotted = extension.empty() ? u"" : u"." + extension;
    // A trailing number counts on: "photo_2" -> "photo_3", "IMG_0007" -> "IMG_8".
    size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= u'0' && stem[digits - 1] <= u'9')
        --digits;
    std::u16string base = stem;
    long long next = 2;
    if (digits < stem.size() && digits > 0 && (stem[digits - 1] == u'_' || stem[digits - 1] == u'-'))
    {
        base = stem.substr(0, digits);
        next = std::stoll(U8(stem.substr(digits))) + 1;
    }
    else
        base = stem + u"_";
    for (;; ++next)
    {
        const std::u16string candidate = base + win32::Utf8ToUtf16(std::to_string(next)) + dotted;
        if (!PathTaken(Join(folder, candidate)))
            return candidate;
    }
}

std::u16string NumberedName(const std::u16string& folder, const std::u16string& name)
{
    if (!PathTaken(Join(folder, name)))
        return name;
    const std::u16string extension = ExtensionOfName(name);
    const std::u16string stem = StemOf(name);
    const std::u16string dotted = extension.empty() ? u"" : u"." + extension;
    for (int n = 2;; ++n)
    {
        const std::u16string candidate = stem + u" (" + win32::Utf8ToUtf16(std::to_string(n)) + u")" + dotted;
        if (!PathTaken(Join(folder, candidate)))
            return candidate;
    }
}

int RunFileOperation(CFileOperation* operation, CDataManager* dm, const WCHAR* targetPath,
                     const FolderOperationOptions& options)
{
    if (!operation)
        return CFileOperation::kNotSupported;
    CFileOperation& request = *operation;
    request.PrepareTargets();
    request.PrepareSources();
    if (request.kind == CFileOperation::kDelete)
        return RunDelete(request, dm);
    if (request.kind == CFileOperation::kRename)
        return RunRename(request, dm);
    const bool linkOrExtract = request.kind == CFileOperation::kShortcut || request.kind == CFileOperation::kExtract;
    if (request.kind != CFileOperation::kCopy && request.kind != CFileOperation::kMove && !linkOrExtract)
        return PerformFolderOperationWithoutEngine(operation, dm, targetPath, options);
    if (request.GetItemCount() == 0)
        return CFileOperation::kNotSupported;
    if (!dm || !targetPath || !*targetPath)
        return CFileOperation::kNoTarget;
    std::u16string target = pathutil::WithoutTrailingSlash(std::u16string(targetPath));
    if (!options.linked.IsNull())
        target = EntryPathText(options.linked);
    const DirEntryRefCountPtr targetEntry = dm->GetDirEntry(target.c_str());
    if (targetEntry.IsNull() || !targetEntry->IsFolder(TRUE, FALSE, FALSE))
        return CFileOperation::kNoTarget;
    const CVirtualFolderPtr targetFolder = targetEntry->GetFolder();
    if (targetFolder.IsNull())
        return CFileOperation::kNoTarget;
    if (linkOrExtract)
    {
        // Written into folders of the disk only; they carry no side files.
        if (targetFolder->GetKind() != kFileSystemKind)
            return CFileOperation::kNotSupported;
        request.SetCompanionsFound();
        request.currentFolder = targetEntry;
        return Runner(request, dm).Run(target);
    }
    if (const int inside = CheckTargetOutsideSources(request, target))
        return inside;
    // Into an archive, or out of one: the archive folders carry it out.
    bool throughArchive = targetFolder->GetKind() != kFileSystemKind;
    for (int i = 0; i < request.GetItemCount(); ++i)
        throughArchive = throughArchive || InArchive(request.GetItem(i));
    if (throughArchive)
    {
        if (IsArchiveFolderKind(targetFolder->GetKind()))
            for (int i = 0; i < request.GetItemCount(); ++i)
                if (!NameStorableInArchive(EntryPathText(request.GetItem(i))))
                    return CFileOperation::kNameNotStorable;
        return PerformFolderOperationWithoutEngine(operation, dm, target.c_str(), options);
    }
    GatherSideFiles(request);
    request.currentFolder = targetEntry;
    // The background engine rests while files change under it.
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    CBackgroundEngine* engine = host.getBackgroundEngine ? host.getBackgroundEngine() : nullptr;
    if (engine && host.pauseBackgroundEngine)
        host.pauseBackgroundEngine(engine);
    const int result = Runner(request, dm).Run(target);
    if (engine && host.resumeBackgroundEngine)
        host.resumeBackgroundEngine(engine);
    return result;
}

void InstallFileOperationEngine() { SetFileOperationEngine(&RunFileOperation); }

void CollectFileOperationResults(CFileOperation& operation, bool includeMissing, CDirRefTable* created,
                                 CDirRefTable* removed, CDirRefTable* replaced, CDirEntryPathMap* pathMapCopy)
{
    const DirEntryRefCountPtr folder = operation.currentFolder;
    CDataManager* dm = folder.IsNull() ? nullptr : folder->GetDataManager();
    if (dm && (operation.kind == CFileOperation::kCopy || operation.kind == CFileOperation::kMove))
    {
        std::set<std::u16string> seen;
        for (const std::u16string& path : operation.createdPaths)
        {
            if (!created || !seen.insert(path).second)
                continue;
            const DirEntryRefCountPtr e = dm->GetDirEntry(path.c_str());
            if (!e.IsNull() && (includeMissing || e->Exists(TRUE, FALSE)))
                created->Add(e);
        }
        if (removed && operation.kind == CFileOperation::kMove)
            for (int i = 0; i < operation.handled.GetCount(); ++i)
            {
                const DirEntryRefCountPtr e = operation.handled.GetAt(i);
                const std::u16string path = EntryPathText(e);
                if (!e->Exists(TRUE, FALSE) && !operation.pathMap.Contains(path.c_str()) &&
                    !operation.removedPaths.count(path))
                    removed->Add(e);
            }
        if (replaced)
            for (const std::u16string& path : operation.replacedPaths)
                if (const DirEntryRefCountPtr e = dm->GetDirEntry(path.c_str()); !e.IsNull())
                    replaced->Add(e);
        if (removed)
        {
            for (const auto& [path, state] : operation.removedPaths)
                if (!path.empty() && state == DDES_DIRENTRY_DELETED)
                    if (const DirEntryRefCountPtr e = dm->GetDirEntry(path.c_str()); !e.IsNull())
                        removed->Add(e);
            for (DirEntryRefCountPtr e = operation.pathMap.GetFirstRemoved(); !e.IsNull();
                 e = operation.pathMap.GetNextRemoved())
                removed->Add(e);
        }
    }
    else if (operation.kind == CFileOperation::kDelete && removed)
    {
        for (int i = 0; i < operation.handled.GetCount(); ++i)
            removed->Add(operation.handled.GetAt(i));
    }
    else if (operation.kind == CFileOperation::kShortcut && removed)
    {
        for (int i = 0; i < operation.GetItemCount(); ++i)
            removed->Add(operation.GetItem(i));
    }
    if (pathMapCopy)
        operation.pathMap.CopyTo(*pathMapCopy);
}
} // namespace fileops
