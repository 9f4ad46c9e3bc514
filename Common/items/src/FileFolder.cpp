#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/FileFolder.h"

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/KestrelShim.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#define SFGAO_CANCOPY 0x1u
#define SFGAO_CANMOVE 0x2u
#define SFGAO_CANRENAME 0x10u
#define SFGAO_CANDELETE 0x20u
#define SFGAO_FILESYSTEM 0x40000000u

namespace
{
// The folder probe's message when every probe name is taken (text 17111).
constexpr const char16_t* kNoFreeProbeName = u"No free name is left for a test folder here.";

void CopyMessage(WCHAR* buffer, int length, const std::u16string& text)
{
    if (!buffer || length <= 0)
        return;
    int n = static_cast<int>(text.size()) < length - 1 ? static_cast<int>(text.size()) : length - 1;
    for (int i = 0; i < n; ++i)
        buffer[i] = text[static_cast<size_t>(i)];
    buffer[n] = 0;
}

// The names of a folder read in blocks, and their stats taken on the
// process's worker threads: stats are most of a listing's cost. The first
// blocks are small and read on the caller's thread, so a walk stopped after
// a few items (the first four pictures of a folder) stats little more than
// it visits; a larger folder's later blocks are read and stat'ed ahead by a
// reader thread of the walk's own while the caller visits the block before.
class FolderBlocks
{
public:
    struct Block
    {
        std::vector<char> names; // each name with its terminator
        std::vector<size_t> starts;
        std::vector<struct stat> stats;
        std::vector<char> found; // 0: vanished meanwhile
        std::vector<unsigned char> types; // the folder's d_type of each name
        std::vector<char> links;          // 1: the name is a symbolic link
        size_t Count() const { return starts.size(); }
        bool IsLink(size_t i) const { return links[i] != 0; }
        const char* Name(size_t i) const { return names.data() + starts[i]; }
        // The item's stat; null when it vanished meanwhile.
        const struct stat* Stat(size_t i) const { return found[i] ? &stats[i] : nullptr; }
    };

    static constexpr size_t kFirstBlock = 16;
    static constexpr size_t kLastCallerBlock = 256; // larger blocks come from the reader
    static constexpr size_t kLargestBlock = 4096;
    static constexpr size_t kBlocksAhead = 2;
    // Names a runner stats at a time, and the helpers a block takes.
    static constexpr size_t kNamesPerTask = 256;
    static constexpr int kStatHelpers = 3;

    // With foldersOnly, names the folder reads as neither folders nor links
    // (nor of unknown type) are passed over without a stat.
    FolderBlocks(int dirfd, DIR* dir, bool foldersOnly = false) : dirfd(dirfd), dir(dir), foldersOnly(foldersOnly)
    {
    }
    ~FolderBlocks()
    {
        if (!reader.joinable())
            return;
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        changed.notify_all();
        reader.join();
    }
    FolderBlocks(const FolderBlocks&) = delete;
    FolderBlocks& operator=(const FolderBlocks&) = delete;

    // The next block of the folder, in its order; null at its end.
    const Block* Next()
    {
        if (!reader.joinable())
        {
            if (ended)
                return nullptr;
            const size_t wanted = blockSize;
            blockSize = std::min(blockSize * 2, kLargestBlock);
            if (!Read(current, wanted))
                return nullptr;
            if (current.Count() < wanted)
                ended = true; // the folder's end was met
            else if (blockSize > kLastCallerBlock && !readerRefused)
            {
                try
                {
                    reader = std::thread([this] { ReadAhead(); });
                }
                catch (const std::system_error&)
                {
                    readerRefused = true; // no thread: the caller reads on
                }
            }
            return &current;
        }
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return !ready.empty() || readerDone; });
        if (ready.empty())
            return nullptr;
        spare.push_back(std::move(current));
        current = std::move(ready.front());
        ready.pop_front();
        hold.unlock();
        changed.notify_all();
        return &current;
    }

private:
    // Reads up to `wanted` names into the block and stats them; false when
    // none was left.
    bool Read(Block& b, size_t wanted)
    {
        b.names.clear();
        b.starts.clear();
        b.types.clear();
        while (b.starts.size() < wanted)
        {
            const dirent* e = ::readdir(dir);
            if (!e)
                break;
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (foldersOnly && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
                continue;
            b.starts.push_back(b.names.size());
            b.names.insert(b.names.end(), name, name + std::strlen(name) + 1);
            b.types.push_back(e->d_type);
        }
        if (b.starts.empty())
            return false;
        b.stats.resize(b.starts.size());
        b.found.assign(b.starts.size(), 0);
        b.links.assign(b.starts.size(), 0);
        auto statRange = [this, &b](int task, int) {
            const size_t first = size_t(task) * kNamesPerTask;
            const size_t last = std::min(first + kNamesPerTask, b.starts.size());
            for (size_t i = first; i < last; ++i)
            {
                const char* name = b.Name(i);
                // A link that leads nowhere is reported as itself. Whether a
                // name is a link comes from the folder's own type; a file
                // system that keeps none is asked.
                const bool followed = ::fstatat(dirfd, name, &b.stats[i], 0) == 0;
                b.found[i] = followed || ::fstatat(dirfd, name, &b.stats[i], AT_SYMLINK_NOFOLLOW) == 0;
                struct stat own;
                b.links[i] = b.types[i] == DT_LNK || (b.found[i] && !followed) ||
                             (b.types[i] == DT_UNKNOWN && ::fstatat(dirfd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISLNK(own.st_mode));
            }
        };
        const int tasks = int((b.starts.size() + kNamesPerTask - 1) / kNamesPerTask);
        if (tasks == 1)
            statRange(0, 0);
        else
            win32::RunPoolTasks(tasks, std::min(tasks - 1, kStatHelpers), statRange);
        return true;
    }

    // The reader thread: blocks read ahead of the caller, at most
    // kBlocksAhead waiting, until the folder's end or the walk stops.
    void ReadAhead()
    {
        for (;;)
        {
            Block b;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [this] { return stop || ready.size() < kBlocksAhead; });
                if (stop)
                    return;
                if (!spare.empty())
                {
                    b = std::move(spare.back());
                    spare.pop_back();
                }
            }
            const size_t wanted = blockSize;
            blockSize = std::min(blockSize * 2, kLargestBlock);
            const bool any = Read(b, wanted);
            {
                std::lock_guard<std::mutex> hold(lock);
                if (any)
                    ready.push_back(std::move(b));
                else
                    readerDone = true;
            }
            changed.notify_all();
            if (!any)
                return;
        }
    }

    const int dirfd;
    DIR* const dir;     // read by the caller until the reader starts, then by the reader alone
    const bool foldersOnly;
    size_t blockSize = kFirstBlock;
    bool ended = false;
    bool readerRefused = false;
    Block current;      // the block the caller visits
    std::thread reader;
    std::mutex lock;    // guards what follows
    std::condition_variable changed;
    std::deque<Block> ready;
    std::vector<Block> spare;
    bool readerDone = false;
    bool stop = false;
};

// Reads a folder as FindFirstFileW would, with one stat per item: the
// attributes (directory, read-only, hidden for dot names and the names of
// the folder's ".hidden" list, a symbolic link marked as a reparse point),
// size and times. "." and ".." are not
// reported. Calls visit for each item, in the folder's order, until it
// answers false; false when the folder cannot be read. With foldersOnly,
// only the sub-folders (and links, which may lead to one) are visited. The
// ".hidden" list is read when the first name not starting with a dot is met,
// so an empty folder's walk opens nothing more.
template <class Visit> bool WalkFolder(const std::string& folder, Visit visit, bool foldersOnly = false)
{
    int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return false;
    DIR* dir = ::fdopendir(dirfd);
    if (!dir)
    {
        ::close(dirfd);
        return false;
    }
    std::vector<std::string> hiddenList;
    bool hiddenListRead = false;
    const auto listedAsHidden = [&](const char* name) {
        if (!hiddenListRead)
        {
            hiddenListRead = true;
            std::ifstream in(folder + "/.hidden");
            std::string line;
            while (std::getline(in, line))
            {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    hiddenList.push_back(line);
            }
        }
        return !hiddenList.empty() && std::find(hiddenList.begin(), hiddenList.end(), name) != hiddenList.end();
    };
    WIN32_FIND_DATAW data;
    bool more = true;
    {
    FolderBlocks blocks(dirfd, dir, foldersOnly);
    while (const FolderBlocks::Block* block = more ? blocks.Next() : nullptr)
        for (size_t i = 0; i < block->Count() && more; ++i)
        {
            const char* name = block->Name(i);
            const struct stat* found = block->Stat(i);
            if (!found)
                continue; // vanished meanwhile
            const struct stat& st = *found;
            if (foldersOnly && !S_ISDIR(st.st_mode))
                continue; // a link to a file, or a name of unknown type
            std::memset(&data, 0, offsetof(WIN32_FIND_DATAW, cFileName));
            size_t written = 0;
            for (const char* p = name; *p && written < MAX_PATH - 1;)
            {
                unsigned char c = static_cast<unsigned char>(*p);
                if (c < 0x80)
                {
                    data.cFileName[written++] = c;
                    ++p;
                    continue;
                }
                // Anything beyond ASCII goes through the layer's converter.
                std::u16string wide = win32::Utf8ToUtf16(name);
                written = 0;
                for (char16_t w : wide)
                    if (written < MAX_PATH - 1)
                        data.cFileName[written++] = w;
                break;
            }
            // Names here hold at most 255 bytes, so they always fit.
            data.cFileName[written] = 0;
            DWORD attributes = 0;
            if (S_ISDIR(st.st_mode))
                attributes |= FILE_ATTRIBUTE_DIRECTORY;
            if (!(st.st_mode & S_IWUSR))
                attributes |= FILE_ATTRIBUTE_READONLY;
            if (name[0] == '.' || listedAsHidden(name))
                attributes |= FILE_ATTRIBUTE_HIDDEN;
            // A link is marked as FindFirstFileW marks it (a reparse point).
            if (block->IsLink(i))
                attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
            data.dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
            const UINT64 size = S_ISDIR(st.st_mode) ? 0 : static_cast<UINT64>(st.st_size);
            data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data.nFileSizeLow = static_cast<DWORD>(size);
            data.ftLastWriteTime = win32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
            data.ftLastAccessTime = win32::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
            data.ftCreationTime = data.ftLastWriteTime;
            more = visit(data);
        }
    }
    ::closedir(dir);
    return true;
}

} // namespace

CFileFolder::CFileFolder(int rootLevel, CDataManager* dataManager) : CVirtualFolder(dataManager, 2)
{
    this->rootLevel = rootLevel;
    InitializeCriticalSection(&enumLock);
}

CFileFolder::~CFileFolder() { DeleteCriticalSection(&enumLock); }

BOOL CFileFolder::ListLibrary(DirEntryRefCountPtr folderEntry, CDirRefTable* table, IListingCancel* cancel)
{
    KestrelShimPtr shim;
    KestrelShim::Acquire(shim);
    if (shim.IsNull())
        return FALSE;
    std::vector<std::u16string> folders;
    HRESULT hr = shim->GetLibraryFolders(folderEntry->GetPath(FALSE).GetText(), folders);
    KestrelShim::Release(shim);
    if (hr < 0)
        return FALSE;
    for (const auto& path : folders)
    {
        if (cancel && cancel->IsCancelled())
            return FALSE;
        DirEntryRefCountPtr entry = dataManager->GetDirEntry(path.c_str());
        if (!entry.IsNull() && table)
            table->Add(entry);
    }
    return TRUE;
}

BOOL CFileFolder::GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int, BOOL, DWORD,
                             IListingCancel* cancel, BOOL firstFourPictures)
{
    if (folderEntry.IsNull() || !table || !dataManager)
        return FALSE;
    if (folderEntry->IsLibrary())
        return ListLibrary(folderEntry, table, cancel);
    // Every folder here is a file-system folder: the walk is the listing.
    CWideString folderPath = folderEntry->GetPath(FALSE);
    if (folderPath.GetLength() == 0)
        return TRUE;
    CFolderFactory* factory = dataManager->GetFolderFactory();
    CRootInfo* record = nullptr;
    if (factory)
    {
        CWideString root = folderEntry->GetAssetFolderPath();
        record = factory->GetRootInfo(root.GetText());
    }
    std::u16string parentRelative;
    if (record)
        parentRelative = factory->RelativePathIn(record, folderPath.GetText());
    BOOL cancelled = FALSE;
    WalkFolder(win32::Utf16ToUtf8(folderPath.GetText()), [&](const WIN32_FIND_DATAW& data) {
        const WCHAR* name = data.cFileName;
        DirEntryRefCountPtr entry;
        if (record && factory)
        {
            entry = factory->MakeEntryFromFindData(record, data, folderEntry, &parentRelative);
        }
        else
        {
            const std::u16string full = pathutil::JoinPath<char16_t>(folderPath.GetText(), name);
            entry = dataManager->GetDirEntry(full.c_str(), folderEntry);
        }
        if (!entry.IsNull())
        {
            if (firstFourPictures)
            {
                // A picture the decoders know (by the catalog's type, else by
                // a decoder for the file), never an archive or a folder.
                if (!entry->IsArchiveFolder(FALSE) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    entry->HasImageInfo())
                    table->Add(entry);
                if (table->GetCount() >= 4)
                    return false;
            }
            else
            {
                table->Add(entry);
            }
        }
        if (cancel && cancel->IsCancelled())
        {
            cancelled = TRUE;
            return false;
        }
        return true;
    });
    return cancelled ? FALSE : TRUE;
}

BOOL CFileFolder::IsShellFolderItem(IShellFolder*, const ItemIDListHolder* list, const WCHAR* path)
{
    if (!list || list->IsEmpty())
        return FALSE;
    CWideString listPath = ItemIDListToPath(list);
    const WCHAR* p = listPath.GetLength() ? listPath.GetText() : path;
    // Archives are folders only through their folder kind, never here.
    return p && win32::IsDirectoryPath(p) ? TRUE : FALSE;
}

BOOL CFileFolder::CanCreateFiles(const WCHAR* folderPath, WCHAR* message, int messageLength)
{
    if (fileProbePending)
    {
        WCHAR made[MAX_PATH + 16] = {};
        if (folderPath && GetTempFileNameW(folderPath, u"vor", 0, made) != 0)
        {
            canCreateFiles = TRUE;
            DeleteFileW(made);
        }
        else
        {
            canCreateFiles = FALSE;
            fileProbeError = win32::SystemErrorText(GetLastError());
        }
        fileProbePending = FALSE;
    }
    if (!canCreateFiles)
        CopyMessage(message, messageLength, fileProbeError);
    return canCreateFiles;
}

BOOL CFileFolder::CanExtractInto(WCHAR*, int) { return TRUE; }

BOOL CFileFolder::CanCreateFolders(const WCHAR* folderPath, WCHAR* message, int messageLength)
{
    if (folderProbePending)
    {
        const std::u16string base = pathutil::WithTrailingSlash<char16_t>(folderPath ? folderPath : u"");
        std::u16string candidate;
        bool free = false;
        for (unsigned n = 0; n <= 0xFFFF && !free; ++n)
        {
            WCHAR name[16];
            swprintf_s(name, 16, u"vor%x", n);
            candidate = base + name;
            free = !FileExists(candidate.c_str());
        }
        if (!free)
        {
            canCreateFolders = FALSE;
            folderProbeError = kNoFreeProbeName;
        }
        else if (CreateDirectoryW(candidate.c_str(), nullptr))
        {
            canCreateFolders = TRUE;
            RemoveDirectoryW(candidate.c_str());
        }
        else
        {
            canCreateFolders = FALSE;
            folderProbeError = win32::SystemErrorText(GetLastError());
        }
        folderProbePending = FALSE;
    }
    if (!canCreateFolders)
        CopyMessage(message, messageLength, folderProbeError);
    return canCreateFolders;
}

DWORD CFileFolder::ItemAttributes(const ItemIDListHolder* list)
{
    CWideString path = ItemIDListToPath(list);
    if (path.GetLength() == 0 || GetFileAttributesW(path.GetText()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    DWORD attributes = SFGAO_CANCOPY | SFGAO_FILESYSTEM;
    // Renaming, deleting and moving change the item's folder.
    WCHAR parent[MAX_PATH] = {};
    std::u16string p = path.GetText();
    auto slash = p.find_last_of(u'/');
    std::u16string folder = slash == 0 ? u"/" : p.substr(0, slash);
    wcscpy_s(parent, MAX_PATH, folder.c_str());
    if (::access(win32::Utf16ToUtf8(parent).c_str(), W_OK) == 0)
        attributes |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    return attributes;
}

BOOL CFileFolder::CanRename(IShellFolder*, const ItemIDListHolder* list, const WCHAR*)
{
    return (ItemAttributes(list) & SFGAO_CANRENAME) ? TRUE : FALSE;
}

BOOL CFileFolder::CanDelete(IShellFolder*, const ItemIDListHolder* list, const WCHAR*)
{
    return (ItemAttributes(list) & SFGAO_CANDELETE) ? TRUE : FALSE;
}

BOOL CFileFolder::SupportsFileOperations() { return TRUE; }

BOOL CFileFolder::CanCopy(IShellFolder*, const ItemIDListHolder* list)
{
    return (ItemAttributes(list) & SFGAO_CANCOPY) ? TRUE : FALSE;
}

BOOL CFileFolder::CanMove(IShellFolder*, const ItemIDListHolder* list)
{
    return (ItemAttributes(list) & SFGAO_CANMOVE) ? TRUE : FALSE;
}

BOOL CFileFolder::IsFixedMedia(const WCHAR* path)
{
    UINT type = GetDriveType(path);
    return type == DRIVE_REMOVABLE || type == DRIVE_CDROM ? FALSE : TRUE;
}

BOOL CFileFolder::IsFileSystemItem(IShellFolder*, const ItemIDListHolder* list)
{
    return (ItemAttributes(list) & SFGAO_FILESYSTEM) ? TRUE : FALSE;
}

BOOL CFileFolder::IsExcludedFolder(DirEntryRefCountPtr folderEntry, CAsset* asset, const ItemIDListHolder* list,
                                   BOOL known)
{
    if (asset)
    {
        // The type once read is kept: the path is made only to read it (every
        // catalog read of a file in the folder asks this).
        UINT type = GetKnownDriveType();
        if (type == kDriveTypeNotRead)
        {
            CWideString path = asset->GetPath();
            // A folder its listing found to be no link is on its holder's
            // volume unless something is mounted there: no stat of its own.
            type = GetDriveType(path.GetText(), /*knownNotLink=*/!asset->IsShortcut());
        }
        BOOL removable = TRUE, cdrom = TRUE;
        if (dataManager)
            dataManager->GetMediaExclusion(removable, cdrom);
        if ((type == DRIVE_REMOVABLE && removable) || (type == DRIVE_CDROM && cdrom))
            return TRUE;
    }
    return CVirtualFolder::IsExcludedFolder(folderEntry, asset, list, known);
}

void CFileFolder::GetItemCapabilities(IShellFolder*, const ItemIDListHolder* list, const WCHAR*, BOOL* canDelete,
                                      BOOL* canRename, BOOL* canMove, BOOL* canCopy, BOOL* isFileSystem)
{
    DWORD a = (list && !list->IsEmpty()) ? ItemAttributes(list) : 0;
    if (canDelete)
        *canDelete = (a & SFGAO_CANDELETE) ? TRUE : FALSE;
    if (canRename)
        *canRename = (a & SFGAO_CANRENAME) ? TRUE : FALSE;
    if (canMove)
        *canMove = (a & SFGAO_CANMOVE) ? TRUE : FALSE;
    if (canCopy)
        *canCopy = (a & SFGAO_CANCOPY) ? TRUE : FALSE;
    if (isFileSystem)
        *isFileSystem = (a & SFGAO_FILESYSTEM) ? TRUE : FALSE;
}

DWORD CFileFolder::GetDropEffects() { return SupportsFileOperations() ? 7u : 0u; }

BOOL CFileFolder::HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden, BOOL)
{
    (void)countArchives; // no archive plug-in lists an extension yet
    if (entry.IsNull())
        return FALSE;
    if (entry->IsLibrary())
    {
        CDirRefTable locations;
        if (!ListLibrary(entry, &locations, nullptr))
            return TRUE;
        if (locations.GetCount() == 0)
            return FALSE;
        for (int i = 0; i < locations.GetCount(); ++i)
            if (locations.GetAt(i)->IsFolder(countArchives, FALSE, FALSE))
                return TRUE;
    }
    CWideString path = entry->GetPath(FALSE);
    UINT type = GetDriveType(path.GetText());
    if (type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_CDROM)
        return TRUE; // slow media are never enumerated for an expand button
    if (path.GetLength() == 0)
        return FALSE;
    // The walk stops at the first sub-folder it meets.
    EnterCriticalSection(&enumLock);
    BOOL answer = FALSE;
    WalkFolder(
        win32::Utf16ToUtf8(path.GetText()),
        [&](const WIN32_FIND_DATAW& data) {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                (includeHidden || !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)))
                answer = TRUE;
            return !answer;
        },
        /*foldersOnly=*/true);
    LeaveCriticalSection(&enumLock);
    return answer;
}

void CFileFolder::TakeHoldersDriveType(UINT type)
{
    holdersDriveType.store(type, std::memory_order_release);
}

namespace
{
// Neither a mount point nor a link: the folder is on its holder's volume.
// Asked at the first read of the type, not when the folder is made (a
// folder tree's expansion makes one per child on the window thread).
bool OnHoldersVolume(const WCHAR* path, bool knownNotLink)
{
    if (win32::IsMountPointText(path))
        return false;
    if (knownNotLink)
        return true;
    struct stat st{};
    return ::lstat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
}
} // namespace

UINT CFileFolder::GetDriveType(const WCHAR* path) { return GetDriveType(path, /*knownNotLink=*/false); }

UINT CFileFolder::GetDriveType(const WCHAR* path, bool knownNotLink)
{
    UINT type = driveType.load(std::memory_order_acquire);
    if (type == kDriveTypeNotRead && path && *path)
    {
        const UINT held = holdersDriveType.load(std::memory_order_acquire);
        WCHAR root[MAX_PATH + 1] = {};
        if (held != kDriveTypeNotRead && OnHoldersVolume(path, knownNotLink))
            type = held;
        else if (GetVolumePathNameW(path, root, MAX_PATH))
            type = GetDriveTypeW(root);
        else if (path[0] == u'/' && path[1] == u'/')
            type = DRIVE_REMOTE;
        driveType.store(type, std::memory_order_release);
    }
    return type;
}

int CFileFolder::PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder* list,
                                      DirEntryRefCountPtr entry, IShellFolder* parent)
{
    // Dropped on a folder shortcut, the sources go into its target. (Renames
    // go through RenameItem; no other kind is run here.)
    FolderOperationOptions options;
    options.linked = operation ? ResolveFolderLink(parent, list, entry) : DirEntryRefCountPtr();
    options.pauseBackgroundEngine = true;
    return PerformFolderOperation(operation, GetDataManager(), targetPath, options);
}
