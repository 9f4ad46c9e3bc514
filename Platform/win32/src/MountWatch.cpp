#include "Platform/win32/MountWatch.h"

#include "MountTable.h"

#include "Platform/win32/Volumes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace win32
{
// One reading of the table: asking for the size and then for the list, as
// GetLogicalDriveStringsW is called, could see two different tables.
std::vector<std::u16string> GetDriveRoots() { return DriveRootsNow(); }

struct MountWatch::State
{
    RootSource source;
    std::mutex pollLock; // the known roots
    std::vector<std::u16string> known;
    bool primed = false;
    std::mutex runLock; // start and stop
    std::thread thread;
    int stopFd = -1;
};

MountWatch::MountWatch(RootSource source) : state(std::make_unique<State>())
{
    state->source = source ? std::move(source) : RootSource(GetDriveRoots);
}

MountWatch::~MountWatch()
{
    Stop();
}

int MountWatch::Poll(const Listener& report)
{
    std::vector<std::u16string> now = state->source();
    std::sort(now.begin(), now.end());
    std::vector<std::u16string> added, removed;
    {
        std::lock_guard guard(state->pollLock);
        if (!state->primed)
        {
            state->known = now;
            state->primed = true;
            return 0;
        }
        std::set_difference(now.begin(), now.end(), state->known.begin(), state->known.end(),
                            std::back_inserter(added));
        std::set_difference(state->known.begin(), state->known.end(), now.begin(), now.end(),
                            std::back_inserter(removed));
        state->known = std::move(now);
    }
    if (report)
    {
        for (const auto& root : removed)
            report(MountEvent::Removed, root);
        for (const auto& root : added)
            report(MountEvent::Added, root);
    }
    return static_cast<int>(added.size() + removed.size());
}

bool MountWatch::Start(Listener listener, DWORD interval)
{
    Stop();
    std::lock_guard run(state->runLock);
    Poll(nullptr); // the roots as they are now
    state->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->stopFd < 0)
        return false;
    const int stopFd = state->stopFd;
    // The kernel marks its mount table with POLLPRI when a mount comes or
    // goes; a table kept in a plain file is followed through its folder. Both
    // are opened before Start returns, so that no change after it is missed.
    const std::string table = CurrentMountTableFile();
    const int tableFd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    int notifyFd = -1;
    if (table.rfind("/proc/", 0) != 0)
    {
        notifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        const auto slash = table.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : table.substr(0, slash);
        if (notifyFd >= 0)
            ::inotify_add_watch(notifyFd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    }
    state->thread = std::thread([this, listener = std::move(listener), interval, stopFd, tableFd, notifyFd] {
        for (;;)
        {
            pollfd fds[3] = {{stopFd, POLLIN, 0}, {tableFd, POLLPRI, 0}, {notifyFd, POLLIN, 0}};
            int n = ::poll(fds, 3, interval ? static_cast<int>(interval) : -1);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            if (fds[2].revents)
            {
                char drain[4096];
                while (::read(notifyFd, drain, sizeof drain) > 0)
                {
                }
            }
            Poll(listener);
        }
        if (tableFd >= 0)
            ::close(tableFd);
        if (notifyFd >= 0)
            ::close(notifyFd);
        ::close(stopFd); // the thread's own: Stop may have left before it ends
    });
    return true;
}

void MountWatch::Stop()
{
    std::lock_guard run(state->runLock);
    if (state->stopFd >= 0)
    {
        const uint64_t one = 1;
        (void)!::write(state->stopFd, &one, sizeof one);
    }
    if (state->thread.joinable())
    {
        if (state->thread.get_id() == std::this_thread::get_id())
            state->thread.detach(); // asked from a listener: the thread ends after it
        else
            state->thread.join();
    }
    state->stopFd = -1;
}
} // namespace win32
