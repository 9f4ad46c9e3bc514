#include "Platform/win32/ChangeNotify.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/Waitable.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// The kernel events a filter needs, besides the ones every watch takes.
uint32_t KernelMask(DWORD filter, bool subtree)
{
    uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & FILE_NOTIFY_CHANGE_CREATION)
        mask |= IN_CREATE | IN_MOVED_TO;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY))
        mask |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY;
    if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS)
        mask |= IN_ACCESS;
    if (subtree)
        mask |= IN_CREATE | IN_MOVED_TO; // to watch the folders that appear
    return mask;
}

// Whether one kernel event is a change the filter asks for.
bool Counts(uint32_t event, DWORD filter)
{
    const bool folder = event & IN_ISDIR;
    const DWORD names = folder ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
    if ((event & (IN_DELETE | IN_MOVED_FROM)) && (filter & names))
        return true;
    if ((event & (IN_CREATE | IN_MOVED_TO)) && (filter & (names | FILE_NOTIFY_CHANGE_CREATION)))
        return true;
    if ((event & IN_ATTRIB) && (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)))
        return true;
    if ((event & IN_MODIFY) && (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
        return !folder;
    if ((event & IN_ACCESS) && (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS))
        return true;
    return false;
}

// What the reading thread owns: the kernel handles and the folders watched.
struct Watch
{
    int inotifyFd = -1;
    int stopFd = -1;
    DWORD filter = 0;
    bool subtree = false;
    uint32_t mask = 0;
    int rootWd = -1;
    std::map<int, std::string> folders; // watch descriptor -> folder

    ~Watch()
    {
        if (inotifyFd >= 0)
            ::close(inotifyFd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    // Watches a folder and, for a subtree, every folder below it. The number
    // of entries met in new folders (they may have come before the watch).
    int Add(const std::string& folder, bool walk)
    {
        int wd = ::inotify_add_watch(inotifyFd, folder.c_str(), mask);
        if (wd < 0)
            return 0;
        folders[wd] = folder;
        if (!subtree)
            return 0;
        int entries = 0;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return 0;
        while (dirent* e = ::readdir(dir))
        {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            ++entries;
            std::string child = folder + "/" + e->d_name;
            bool isFolder = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN)
            {
                struct stat st;
                isFolder = ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (isFolder)
                entries += Add(child, walk);
        }
        ::closedir(dir);
        return walk ? 0 : entries;
    }
};

class ChangeNotification : public win32::Waitable
{
public:
    const char* KindName() const override { return "ChangeNotification"; }

    bool IsSignalled(win32::WaitContext&) override { return changes > armedAt; }
    bool Acquire(win32::WaitContext&) override
    {
        observed = changes;
        return false;
    }

    // Starts the reading thread once the object is shared.
    void Start(std::shared_ptr<Watch> w)
    {
        std::weak_ptr<ChangeNotification> self =
            std::static_pointer_cast<ChangeNotification>(shared_from_this());
        watch = std::move(w);
        reader = std::thread([self, shared = watch] { Read(self, *shared); });
    }

    ~ChangeNotification() override
    {
        const uint64_t one = 1;
        if (watch)
            (void)!::write(watch->stopFd, &one, sizeof one);
        if (reader.joinable())
        {
            if (reader.get_id() == std::this_thread::get_id())
                reader.detach(); // the last holder was the reader itself; it ends on its own
            else
                reader.join();
        }
    }

    // Under WaitMutex().
    uint64_t Count() const { return changes; }
    bool Rearm()
    {
        armedAt = observed;
        return !rootGone;
    }

private:
    void Note(int count, bool gone)
    {
        std::lock_guard guard(win32::WaitMutex());
        changes += static_cast<uint64_t>(count);
        rootGone = rootGone || gone;
        WakeWaiters();
    }

    static void Read(std::weak_ptr<ChangeNotification> self, Watch& watch)
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;)
        {
            pollfd fds[2] = {{watch.inotifyFd, POLLIN, 0}, {watch.stopFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            ssize_t n = ::read(watch.inotifyFd, buffer, sizeof buffer);
            if (n <= 0)
            {
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                return;
            }
            int count = 0;
            bool gone = false;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW)
                {
                    ++count;
                    continue;
                }
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF))
                {
                    if (e->wd == watch.rootWd)
                    {
                        gone = true;
                        ++count;
                    }
                    continue;
                }
                if (e->mask & IN_IGNORED)
                {
                    watch.folders.erase(e->wd);
                    continue;
                }
                if (Counts(e->mask, watch.filter))
                    ++count;
                if (watch.subtree && (e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len)
                {
                    auto folder = watch.folders.find(e->wd);
                    if (folder != watch.folders.end())
                    {
                        // Entries made before the new folder's watch took hold
                        // count as one change when the filter asks for names.
                        int early = watch.Add(folder->second + "/" + e->name, false);
                        if (early && (watch.filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)))
                            ++count;
                    }
                }
            }
            if (count || gone)
            {
                auto owner = self.lock();
                if (!owner)
                    return;
                owner->Note(count, gone);
            }
        }
    }

    uint64_t changes = 0;  // changes counted so far
    uint64_t armedAt = 0;  // the count the handle was last armed at
    uint64_t observed = 0; // the count a satisfied wait saw
    bool rootGone = false;
    std::shared_ptr<Watch> watch; // shared with the reading thread, so its handles outlive both
    std::thread reader;
};
} // namespace

HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter)
{
    constexpr DWORD kAnyChange = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                                 FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;
    if (!path || !*path || (filter & kAnyChange) == 0)
    {
        SetLastError(!path || !*path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = win32::Utf16ToUtf8(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    auto watch = std::make_shared<Watch>();
    watch->filter = filter;
    watch->subtree = watchSubtree != FALSE;
    watch->mask = KernelMask(filter, watch->subtree);
    watch->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watch->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watch->inotifyFd < 0 || watch->stopFd < 0)
    {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    watch->Add(folder == "/" ? std::string() + "/" : folder, true);
    if (watch->folders.empty())
    {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    watch->rootWd = watch->folders.begin()->first;
    for (const auto& [wd, name] : watch->folders)
        if (name == folder)
            watch->rootWd = wd;
    auto object = std::make_shared<ChangeNotification>();
    object->Start(std::move(watch));
    return win32::RegisterHandle(object);
}

BOOL FindNextChangeNotification(HANDLE handle)
{
    auto object = win32::LookupHandleAs<ChangeNotification>(handle);
    if (!object)
        return FALSE;
    std::lock_guard guard(win32::WaitMutex());
    if (!object->Rearm())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE handle)
{
    if (!win32::LookupHandleAs<ChangeNotification>(handle))
        return FALSE;
    return CloseHandle(handle);
}

namespace win32
{
ULONGLONG ChangeNotificationCount(HANDLE handle)
{
    auto object = LookupHandleAs<ChangeNotification>(handle);
    if (!object)
        return 0;
    std::lock_guard guard(WaitMutex());
    return object->Count();
}
} // namespace win32
