// Change notification for registry keys.
//
// Every write call raises a change stamp on the key it changed and a tree
// stamp on that key and each key above it, in the same transaction, and after
// committing touches the hive's "-notify" file. A request remembers the stamp
// its key had when it was made. One thread watches the folders of the hives
// with inotify: any write to a hive's files (by this process or another one)
// makes it compare each waiting request's stamp with the stored one, and
// signal the event of every request whose key changed or disappeared.
#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"
#include "RegistryHive.h"
#include "RegistryKey.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <new>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win32::reg
{
namespace
{
struct Request
{
    std::weak_ptr<Hive> hive;
    std::string folder;
    KeyId key = 0;
    bool subtree = false;
    std::int64_t stamp = 0;
    HANDLE event = nullptr;
    HKEY owner = nullptr;
};

class Notifier
{
public:
    static Notifier& Instance()
    {
        // Never destroyed (its thread runs until the process ends), and kept
        // in this copy of the layer's own static storage rather than on the
        // heap: the copy a plug-in links goes with its module at unload.
        alignas(Notifier) static unsigned char storage[sizeof(Notifier)];
        static Notifier* n = new (storage) Notifier;
        return *n;
    }

    // A hive's lock is always taken before the notifier's: the thread of a
    // write group holds its hive while it closes keys (EndFor).
    LONG Add(const std::shared_ptr<Hive>& hive, KeyId key, bool subtree, HANDLE event, HKEY owner)
    {
        auto hiveLock = hive->Lock();
        std::lock_guard guard(lock_);
        if (!Start())
            return ERROR_NOT_ENOUGH_MEMORY;
        // The folder is watched before the stamp is read, so no write can
        // fall between the two unseen.
        if (!folders_.count(hive->Folder()))
        {
            int wd = ::inotify_add_watch(fd_, hive->Folder().c_str(),
                                         IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE);
            if (wd < 0)
                return Win32ErrorFromErrno(errno);
            folders_[hive->Folder()] = wd;
            watches_[wd] = hive->Folder();
        }
        Request r;
        r.hive = hive;
        r.folder = hive->Folder();
        r.key = key;
        r.subtree = subtree;
        r.event = event;
        r.owner = owner;
        if (LONG s = hive->Stamp(key, subtree, &r.stamp); s != ERROR_SUCCESS)
            return s;
        requests_.push_back(std::move(r));
        return ERROR_SUCCESS;
    }

    // A closed key ends its requests, signalling them.
    void EndFor(HKEY owner)
    {
        std::lock_guard guard(lock_);
        for (auto it = requests_.begin(); it != requests_.end();)
            if (it->owner == owner)
            {
                SetEvent(it->event);
                it = requests_.erase(it);
            }
            else
                ++it;
    }

private:
    bool Start()
    {
        if (fd_ >= 0)
            return true;
        fd_ = ::inotify_init1(IN_CLOEXEC);
        if (fd_ < 0)
            return false;
        std::thread([this] { Run(); }).detach();
        return true;
    }

    void Run()
    {
        alignas(inotify_event) char buf[16384];
        for (;;)
        {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            std::vector<std::string> changed;
            bool all = false;
            {
                std::lock_guard guard(lock_);
                for (char* p = buf; p < buf + n;)
                {
                    auto* e = reinterpret_cast<inotify_event*>(p);
                    p += sizeof(inotify_event) + e->len;
                    if (e->mask & IN_Q_OVERFLOW)
                        all = true;
                    auto w = watches_.find(e->wd);
                    if (w == watches_.end())
                        continue;
                    if (e->mask & IN_IGNORED)
                    {
                        folders_.erase(w->second);
                        watches_.erase(w);
                        continue;
                    }
                    changed.push_back(w->second);
                }
            }
            Check(changed, all);
        }
    }

    static bool Concerned(const Request& r, const std::vector<std::string>& folders, bool all)
    {
        if (all)
            return true;
        for (const auto& f : folders)
            if (f == r.folder)
                return true;
        return false;
    }

    // Signals and ends every request whose key changed. The hives concerned
    // are gathered first; each is then locked before the notifier, so a
    // write group's thread closing a key meanwhile never waits on this one.
    void Check(const std::vector<std::string>& folders, bool all)
    {
        std::vector<std::shared_ptr<Hive>> hives;
        {
            std::lock_guard guard(lock_);
            for (auto it = requests_.begin(); it != requests_.end();)
            {
                if (!Concerned(*it, folders, all))
                {
                    ++it;
                    continue;
                }
                auto hive = it->hive.lock();
                if (!hive)
                {
                    SetEvent(it->event);
                    it = requests_.erase(it);
                    continue;
                }
                if (std::find(hives.begin(), hives.end(), hive) == hives.end())
                    hives.push_back(std::move(hive));
                ++it;
            }
        }
        for (const auto& hive : hives)
        {
            auto hiveLock = hive->Lock();
            std::lock_guard guard(lock_);
            for (auto it = requests_.begin(); it != requests_.end();)
            {
                if (!Concerned(*it, folders, all) || it->hive.lock() != hive)
                {
                    ++it;
                    continue;
                }
                std::int64_t now = 0;
                const LONG s = hive->Stamp(it->key, it->subtree, &now);
                if (s == ERROR_KEY_DELETED || (s == ERROR_SUCCESS && now != it->stamp))
                {
                    SetEvent(it->event);
                    it = requests_.erase(it);
                }
                else
                    ++it;
            }
        }
    }

    std::mutex lock_;
    int fd_ = -1;
    std::map<std::string, int> folders_;
    std::map<int, std::string> watches_;
    std::vector<Request> requests_;
};
} // namespace

void EndNotifications(HKEY owner) { Notifier::Instance().EndFor(owner); }

LONG RequestNotification(const std::shared_ptr<Hive>& hive, KeyId key, bool subtree, HANDLE event, HKEY owner)
{
    return Notifier::Instance().Add(hive, key, subtree, event, owner);
}
} // namespace win32::reg
