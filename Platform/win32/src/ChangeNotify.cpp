#include "Platform/win32/ChangeNotify.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/Waitable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <mutex>
#include <thread>
#include <vector>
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
    if (filter & FILE_NOTIFY_CHANGE_CLOSE_WRITE)
        mask |= IN_CLOSE_WRITE;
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
    if ((event & IN_CLOSE_WRITE) && (filter & FILE_NOTIFY_CHANGE_CLOSE_WRITE))
        return !folder;
    return false;
}

class ChangeNotification;

// What one handle watches: its folders (by the process instance's watch
// descriptors) and what it counts. The process's reading thread hands it
// the kernel's events of its descriptors.
struct Watch : std::enable_shared_from_this<Watch>
{
    DWORD filter = 0;
    bool subtree = false;
    uint32_t mask = 0;
    std::atomic<int> rootWd{-1}; // set once its folders are watched
    std::mutex lock;                    // guards folders; taken after the instance's lock
    std::map<int, std::string> folders; // watch descriptor -> folder
    std::weak_ptr<ChangeNotification> owner;

    // Watches a folder and, for a subtree, every folder below it. The number
    // of entries met in new folders (they may have come before the watch).
    int Add(const std::string& folder, bool walk);
    std::string FolderOf(int wd)
    {
        std::lock_guard guard(lock);
        auto found = folders.find(wd);
        return found == folders.end() ? std::string() : found->second;
    }
};

// The process's one inotify instance and the one thread that reads it: the
// user's limit of instances (128 by default) would otherwise cap the folders
// a program can watch at once. One folder watched by several handles has one
// kernel watch whose mask is the union of theirs; each handle counts only the
// events its own filter asks for.
class Inotify
{
public:
    // Null when the kernel gives no instance.
    static Inotify* Get()
    {
        static Inotify* const instance = [] {
            auto* made = new Inotify; // never destroyed: its thread reads until the process ends
            if (made->fd < 0)
            {
                delete made;
                return static_cast<Inotify*>(nullptr);
            }
            std::thread([made] { made->Read(); }).detach();
            return made;
        }();
        return instance;
    }

    // The descriptor of the folder's kernel watch, the handle's events
    // added; -1 when the kernel refuses. A handle that joins a folder others
    // watch hears only the events queued from now on.
    int AddWatch(const std::shared_ptr<Watch>& watch, const std::string& folder)
    {
        std::lock_guard guard(lock);
        const int wd = ::inotify_add_watch(fd, folder.c_str(), watch->mask | IN_MASK_ADD);
        if (wd < 0)
            return -1;
        int queued = 0;
        if (::ioctl(fd, FIONREAD, &queued) < 0)
            queued = 0;
        auto& list = subscribers[wd];
        if (std::find_if(list.begin(), list.end(), [&](const Subscriber& s) { return s.watch.lock() == watch; }) ==
            list.end())
            list.push_back(Subscriber{watch, consumed + static_cast<uint64_t>(queued)});
        std::lock_guard own(watch->lock);
        watch->folders[wd] = folder;
        return wd;
    }

    // The handle hears no more; a kernel watch nobody else hears goes.
    void Remove(Watch& watch)
    {
        std::lock_guard guard(lock);
        std::lock_guard own(watch.lock);
        for (const auto& [wd, folder] : watch.folders)
        {
            auto found = subscribers.find(wd);
            if (found == subscribers.end())
                continue;
            auto& list = found->second;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Subscriber& s) {
                                          auto held = s.watch.lock();
                                          return !held || held.get() == &watch;
                                      }),
                       list.end());
            if (list.empty())
            {
                ::inotify_rm_watch(fd, wd);
                subscribers.erase(found);
            }
        }
        watch.folders.clear();
    }

private:
    Inotify() : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

    struct Subscriber
    {
        std::weak_ptr<Watch> watch;
        uint64_t from = 0; // the first byte of the event stream it hears
    };

    struct Tally
    {
        std::shared_ptr<Watch> watch;
        int count = 0;
        bool gone = false;
    };

    void Read();
    // One event for one handle.
    static void Hand(Tally& tally, const inotify_event& e);

    const int fd;
    std::mutex lock;                                        // the reads of fd, consumed and subscribers
    uint64_t consumed = 0;                                  // bytes of the event stream read so far
    std::map<int, std::vector<Subscriber>> subscribers;     // watch descriptor -> handles
};

int Watch::Add(const std::string& folder, bool walk)
{
    Inotify* inotify = Inotify::Get();
    if (!inotify || inotify->AddWatch(shared_from_this(), folder) < 0)
        return 0;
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
        std::string child = (folder == "/" ? std::string() : folder) + "/" + e->d_name;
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

    // From here on the handle hears its folders' events.
    void Start(std::shared_ptr<Watch> w)
    {
        watch = std::move(w);
        watch->owner = std::static_pointer_cast<ChangeNotification>(shared_from_this());
    }

    ~ChangeNotification() override
    {
        if (watch)
            if (Inotify* inotify = Inotify::Get())
                inotify->Remove(*watch);
    }

    // Under WaitMutex().
    uint64_t Count() const { return changes; }
    bool Rearm()
    {
        armedAt = observed;
        return !rootGone;
    }

    void Note(int count, bool gone)
    {
        std::lock_guard guard(win32::WaitMutex());
        changes += static_cast<uint64_t>(count);
        rootGone = rootGone || gone;
        WakeWaiters();
    }

private:
    uint64_t changes = 0;  // changes counted so far
    uint64_t armedAt = 0;  // the count the handle was last armed at
    uint64_t observed = 0; // the count a satisfied wait saw
    bool rootGone = false;
    std::shared_ptr<Watch> watch;
};

void Inotify::Hand(Tally& tally, const inotify_event& e)
{
    Watch& watch = *tally.watch;
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF))
    {
        if (e.wd == watch.rootWd)
        {
            tally.gone = true;
            ++tally.count;
        }
        return;
    }
    if (Counts(e.mask, watch.filter))
        ++tally.count;
    if (watch.subtree && (e.mask & IN_ISDIR) && (e.mask & (IN_CREATE | IN_MOVED_TO)) && e.len)
    {
        const std::string folder = watch.FolderOf(e.wd);
        if (folder.empty())
            return;
        // Entries made before the new folder's watch took hold count as one
        // change when the filter asks for names.
        const int early = watch.Add((folder == "/" ? std::string() : folder) + "/" + e.name, false);
        if (early && (watch.filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)))
            ++tally.count;
    }
}

void Inotify::Read()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;)
    {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Each handle's share of this read, counted outside the lock (a
        // subtree's new folders are watched from there).
        std::vector<Tally> tallies;
        std::vector<std::pair<size_t, const inotify_event*>> events; // tally index, event
        {
            // Read under the lock, so that a joining handle knows where in
            // the stream its events begin.
            std::lock_guard guard(lock);
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
            {
                if (n < 0 && errno != EINTR && errno != EAGAIN)
                    return;
                continue;
            }
            const auto tallyOf = [&](const std::shared_ptr<Watch>& w) {
                for (size_t i = 0; i < tallies.size(); ++i)
                    if (tallies[i].watch == w)
                        return i;
                tallies.push_back(Tally{w});
                return tallies.size() - 1;
            };
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const uint64_t position = consumed + static_cast<uint64_t>(at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW)
                {
                    // Every handle may have lost a change.
                    for (const auto& [wd, list] : subscribers)
                        for (const Subscriber& s : list)
                            if (auto held = s.watch.lock())
                                tallies[tallyOf(held)].count = 1;
                    continue;
                }
                auto found = subscribers.find(e->wd);
                if (found == subscribers.end())
                    continue;
                if (e->mask & IN_IGNORED)
                {
                    for (const Subscriber& s : found->second)
                        if (auto held = s.watch.lock())
                        {
                            std::lock_guard own(held->lock);
                            held->folders.erase(e->wd);
                        }
                    subscribers.erase(found);
                    continue;
                }
                for (const Subscriber& s : found->second)
                    if (position >= s.from)
                        if (auto held = s.watch.lock())
                            events.emplace_back(tallyOf(held), e);
            }
            consumed += static_cast<uint64_t>(n);
        }
        for (const auto& [index, e] : events)
            Hand(tallies[index], *e);
        for (Tally& tally : tallies)
            if (tally.count || tally.gone)
                if (auto owner = tally.watch->owner.lock())
                    owner->Note(tally.count, tally.gone);
    }
}
} // namespace

HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter)
{
    constexpr DWORD kAnyChange = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                                 FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY |
                                 FILE_NOTIFY_CHANGE_CLOSE_WRITE;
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
    if (!Inotify::Get())
    {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    auto watch = std::make_shared<Watch>();
    watch->filter = filter;
    watch->subtree = watchSubtree != FALSE;
    watch->mask = KernelMask(filter, watch->subtree);
    // The handle exists before its folders are watched, so that no event of
    // theirs finds it missing.
    auto object = std::make_shared<ChangeNotification>();
    object->Start(watch);
    watch->Add(folder, true);
    {
        std::lock_guard own(watch->lock);
        if (watch->folders.empty())
        {
            SetLastError(ERROR_TOO_MANY_OPEN_FILES);
            return INVALID_HANDLE_VALUE;
        }
        int root = watch->folders.begin()->first;
        for (const auto& [wd, name] : watch->folders)
            if (name == folder)
                root = wd;
        watch->rootWd = root;
    }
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
