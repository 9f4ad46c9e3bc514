#include "Platform/win32/MountWatch.h"

#include "MountTable.h"

#include "Platform/win32/Volumes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <memory>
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

namespace
{
// The descriptors one run of the watch thread polls: its stop signal, the
// mount table and a file table's folder. Shared by the watch and its thread
// and closed when the last of them lets go, so that neither closes one the
// other may still use.
struct Channel
{
    int stopFd = -1;
    int tableFd = -1;
    int notifyFd = -1;

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel()
    {
        for (int fd : {stopFd, tableFd, notifyFd})
            if (fd >= 0)
                ::close(fd);
    }
    void Signal() const
    {
        const uint64_t one = 1;
        (void)!::write(stopFd, &one, sizeof one);
    }
};

// The watch whose thread this is, and that thread's channel: a listener that
// calls Stop or Start runs here.
thread_local const void* t_watch = nullptr;
thread_local const Channel* t_channel = nullptr;
} // namespace

struct MountWatch::State
{
    RootSource source;
    std::mutex pollLock; // the known roots
    std::vector<std::u16string> known;
    bool primed = false;
    std::mutex runLock; // start and stop, from other threads than the watch's
    std::thread thread;
    std::shared_ptr<Channel> channel;

    bool OnWatchThread() const { return t_watch == this; }
};

MountWatch::MountWatch(RootSource source) : state(std::make_unique<State>())
{
    state->source = source ? std::move(source) : RootSource(GetDriveRoots);
}

MountWatch::~MountWatch()
{
    if (state->OnWatchThread())
    {
        // Destroyed by its own listener: this thread ends after it, holding
        // its channel and touching nothing of the watch.
        t_channel->Signal();
        std::lock_guard run(state->runLock);
        if (state->thread.get_id() == std::this_thread::get_id())
            state->thread.detach();
        else if (state->thread.joinable())
        {
            state->channel->Signal(); // a newer thread, started by a listener of this one
            state->thread.join();
        }
        return;
    }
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
    if (state->thread.joinable())
        state->thread.detach(); // started from its own listener: the old thread ends after it
    Poll(nullptr); // the roots as they are now
    auto channel = std::make_shared<Channel>();
    channel->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (channel->stopFd < 0)
        return false;
    // The kernel marks its mount table with POLLPRI when a mount comes or
    // goes; a table kept in a plain file is followed through its folder. Both
    // are opened before Start returns, so that no change after it is missed.
    const std::string table = CurrentMountTableFile();
    channel->tableFd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    if (table.rfind("/proc/", 0) != 0)
    {
        channel->notifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        const auto slash = table.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : table.substr(0, slash);
        if (channel->notifyFd >= 0)
            ::inotify_add_watch(channel->notifyFd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    }
    state->channel = channel;
    state->thread = std::thread([this, watch = state.get(), listener = std::move(listener), interval, channel] {
        t_watch = watch;
        t_channel = channel.get();
        for (;;)
        {
            pollfd fds[3] = {{channel->stopFd, POLLIN, 0}, {channel->tableFd, POLLPRI, 0}, {channel->notifyFd, POLLIN, 0}};
            int n = ::poll(fds, 3, interval ? static_cast<int>(interval) : -1);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            if (fds[2].revents)
            {
                char drain[4096];
                while (::read(channel->notifyFd, drain, sizeof drain) > 0)
                {
                }
            }
            // A stop asked by a listener ends the loop before the next poll
            // of the table, and Poll touches the watch no more once its
            // listener has returned.
            Poll(listener);
            pollfd stop{channel->stopFd, POLLIN, 0};
            if (::poll(&stop, 1, 0) != 0)
                break;
        }
        t_watch = nullptr;
        t_channel = nullptr;
    });
    return true;
}

void MountWatch::Stop()
{
    if (state->OnWatchThread())
    {
        // Asked from a listener: the thread ends after it; whoever stops,
        // starts or destroys the watch next from another thread joins it.
        t_channel->Signal();
        return;
    }
    std::lock_guard run(state->runLock);
    if (state->channel)
        state->channel->Signal();
    if (state->thread.joinable())
        state->thread.join();
    state->channel.reset();
}
} // namespace win32
