/*
 * Decides whether a file is in use by another process by combining three sources. A lease attempt
 * shows whether the file has other open descriptors, a scan of this process's descriptors tells
 * whether one of them is our own, and an optional folder watch knows which names are still being
 * written. IsFileOpenElsewhere tries the lease first and turns to the other two where that answer
 * is not enough. The watch has no thread: queued events are read when a name is asked about.
 */
#include "Platform/win32/FileLease.h"

#include "Platform/win32/Utf.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace win32
{
LeaseAnswer TryWriteLease(const std::u16string& path)
{
    const std::string native = Utf16ToUtf8(path);
    // O_NONBLOCK keeps the open from waiting on a FIFO or on someone else's lease. O_NOFOLLOW
    // makes a symbolic link fail, which is answered as Missing like every other failed open.
    const int file = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return LeaseAnswer::Missing;
    LeaseAnswer answer = LeaseAnswer::Closed;
    // The kernel grants a write lease only while no other descriptor has the file open.
    if (::fcntl(file, F_SETLEASE, F_WRLCK) == 0)
        ::fcntl(file, F_SETLEASE, F_UNLCK); // dropped at once: nobody waits for it to be broken
    else if (errno == EAGAIN || errno == EBUSY)
        answer = LeaseAnswer::Open;
    else
        answer = LeaseAnswer::NotOwner;
    ::close(file);
    return answer;
}

WriteWatch::WriteWatch(const std::u16string& folder)
{
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    const std::string native = Utf16ToUtf8(folder);
    if (::inotify_add_watch(fd, native.c_str(),
                            IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE |
                                IN_ONLYDIR) < 0)
    {
        ::close(fd);
        fd = -1;
    }
}

WriteWatch::~WriteWatch()
{
    if (fd >= 0)
        ::close(fd);
}

// Changes the set without locking, so the caller holds the lock. It reads until the non-blocking
// descriptor has nothing left: creating "a" adds the name, closing it after writing removes it.
void WriteWatch::Drain()
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW)
                continue; // what was lost cannot be told; the names known stay
            if (!event->len)
                continue;
            // The kernel pads the name with nulls up to len, so the text ends at the first of
            // them.
            const std::string name(event->name, strnlen(event->name, event->len));
            if (event->mask & (IN_CREATE | IN_MODIFY))
                writing.insert(name);
            // A file moved in whole was written and closed elsewhere.
            if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE))
                writing.erase(name);
        }
    }
}

bool WriteWatch::IsBeingWritten(const std::u16string& name)
{
    std::lock_guard guard(lock);
    if (fd < 0)
        return false;
    Drain();
    return writing.count(Utf16ToUtf8(name)) != 0;
}

bool IsOpenInThisProcess(const std::u16string& path, int except)
{
    struct stat file;
    if (::stat(Utf16ToUtf8(path).c_str(), &file) != 0)
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool open = false;
    while (dirent* e = ::readdir(fds))
    {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which do not parse as numbers, and the descriptor of this very scan.
        if (end == e->d_name || *end || fd == except || fd == ::dirfd(fds))
            continue;
        struct stat held;
        // Device and inode identify the file, so an open through another hard link counts too.
        if (::fstat(int(fd), &held) == 0 && held.st_dev == file.st_dev && held.st_ino == file.st_ino)
        {
            open = true;
            break;
        }
    }
    ::closedir(fds);
    return open;
}

bool IsFileOpenElsewhere(const std::u16string& path, WriteWatch* watch)
{
    const auto writing = [&] {
        if (!watch)
            return false;
        const size_t slash = path.find_last_of(u'/');
        // The watch knows bare names: "/a/b.txt" is asked about as "b.txt".
        return watch->IsBeingWritten(slash == std::u16string::npos ? path : path.substr(slash + 1));
    };
    switch (TryWriteLease(path))
    {
    // Refused while this process reads the file too (a listing, a
    // thumbnail): the lease cannot tell the others apart then.
    case LeaseAnswer::Open: return !IsOpenInThisProcess(path, -1) || writing();
    case LeaseAnswer::NotOwner: return writing();
    default: return false;
    }
}
} // namespace win32
