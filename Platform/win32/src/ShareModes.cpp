// Share modes over open-file-description locks.
//
// Every open that reads, writes or deletes takes shared (read) locks on
// single bytes near the top of the offset range, far beyond any data:
//   kBase+0..2  "opened for" read / write / delete
//   kBase+3..5  "denies"     read / write / delete (the FILE_SHARE_* bits it leaves out)
// Locks of one open file description are seen by every other description,
// in this process or another, and vanish when the descriptor is closed (or
// the process dies), so the published state is always that of the live opens.
//
// A new open first publishes its own bytes and then tests the others' with
// F_OFD_GETLK (which ignores the caller's own locks). Two racing conflicting
// opens can thus both fail, but never both succeed.
#include "FileObject.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr off_t kBase = LLONG_MAX - 0x1000;
constexpr off_t kOpenedFor = kBase;  // + 0 read, 1 write, 2 delete
constexpr off_t kDenies = kBase + 3; // + 0 read, 1 write, 2 delete

// Index 0, 1, 2 for read, write, delete.
constexpr unsigned kClasses[3] = {kAccessRead, kAccessWrite, kAccessDelete};
constexpr DWORD kShareBits[3] = {FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE};

// True when a description other than fd's holds a lock on the byte.
bool OthersHold(int fd, off_t byte)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false; // locks not supported here: nothing to honour
    return fl.l_type != F_UNLCK;
}

bool LockByte(int fd, off_t byte)
{
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return true;
    // A file system without locks cannot publish anything; a held exclusive
    // lock of another program on the whole file reads as a conflict.
    return errno != EAGAIN && errno != EACCES;
}

void UnlockAll(int fd)
{
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase;
    fl.l_len = 6;
    (void)::fcntl(fd, F_OFD_SETLK, &fl);
}
} // namespace

unsigned ShareAccessOf(DWORD a)
{
    unsigned r = 0;
    if (a & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE))
        r |= kAccessRead;
    if (a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        r |= kAccessWrite;
    if (a & (DELETE | GENERIC_ALL))
        r |= kAccessDelete;
    return r;
}

bool ShareModeConflicts(int fd, unsigned access, DWORD shareMode)
{
    for (int i = 0; i < 3; ++i)
    {
        if ((access & kClasses[i]) && OthersHold(fd, kDenies + i))
            return true;
        if (!(shareMode & kShareBits[i]) && OthersHold(fd, kOpenedFor + i))
            return true;
    }
    return false;
}

bool AcquireShareMode(int lockFd, unsigned access, DWORD shareMode)
{
    if (access == 0 || lockFd < 0)
        return true;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i)
    {
        if (access & kClasses[i])
            ok = LockByte(lockFd, kOpenedFor + i);
        if (ok && !(shareMode & kShareBits[i]))
            ok = LockByte(lockFd, kDenies + i);
    }
    if (ok && !ShareModeConflicts(lockFd, access, shareMode))
        return true;
    UnlockAll(lockFd);
    return false;
}

bool PathDeniesDelete(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false; // cannot look: nothing this layer published is visible
    bool denied =
        ShareModeConflicts(fd, kAccessDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ::close(fd);
    return denied;
}

} // namespace win32
