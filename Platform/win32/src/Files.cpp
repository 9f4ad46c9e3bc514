// File handles: opening with dispositions and share modes, reading, writing,
// the file pointer, sizes, information and times.
#include "FileObject.h"

#include "Platform/win32/Utf.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr std::int64_t kEpochDifference = 11644473600LL; // 1601-01-01 to 1970-01-01, in seconds
// Holds the creation time as eight bytes, lowest first. RecordCreationTime writes it and
// CreatedFromAttr reads it, so both must change together if the layout does.
constexpr char kCreatedAttr[] = "user.lumio.created";

std::uint64_t ToU64(const FILETIME& ft)
{
    // The high half is widened before the shift: shifting a 32-bit value by 32 would be undefined.
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromU64(std::uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// Asks by descriptor when fd is not negative, by path otherwise, so path may be null only in the
// first case. Returns false and leaves out alone if there is no usable record.
bool CreatedFromAttr(int fd, const char* path, FILETIME& out)
{
    unsigned char b[8];
    ssize_t n =
        fd >= 0 ? ::fgetxattr(fd, kCreatedAttr, b, sizeof b) : ::getxattr(path, kCreatedAttr, b, sizeof b);
    // A missing attribute gives -1, as does one too large for the buffer. A shorter one gives its
    // own length, so this single test covers all three.
    if (n != 8)
        return false;
    std::uint64_t v = 0;
    // Goes from the last byte down so that b[0] ends lowest: bytes 2, 1, 0, 0, 0, 0, 0, 0 give
    // 0x0102.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    out = FromU64(v);
    return true;
}

// Takes its target either as a descriptor (fd set, empty path, AT_EMPTY_PATH) or as a name (fd is
// -1). Returns false with errno from statx and leaves t and facts untouched if that call fails.
bool TimesFromStatx(int dirfd, const char* path, int flags, int fd, FileTimes& t, struct stat* facts = nullptr)
{
    struct statx sx;
    if (::statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    // Zeroed first because only mode, size, inode, device and two times are carried over. Link
    // count and owner stay 0 here, so callers must not rely on them.
    if (facts)
    {
        *facts = {};
        facts->st_mode = sx.stx_mode;
        facts->st_size = off_t(sx.stx_size);
        facts->st_ino = sx.stx_ino;
        facts->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        facts->st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
        facts->st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    }
    t.access = FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    t.write = FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // The creation time comes from the first source that has one: the recorded attribute, then the
    // file system's birth time, then the last write. The attribute goes first because it holds
    // what SetFileTime was given, which Linux offers no call to store as birth time.
    if (!CreatedFromAttr(fd, fd >= 0 ? nullptr : path, t.creation))
    {
        // Asking for STATX_BTIME does not mean getting it; the returned mask tells whether this
        // file system supplied the value.
        if (sx.stx_mask & STATX_BTIME)
            t.creation = FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        else
            t.creation = t.write;
    }
    return true;
}

// The shared pointer keeps the object and its descriptors alive for the length of a call, even if
// the handle is closed meanwhile. Callers here return at once on null and set no error of their
// own.
std::shared_ptr<FileObject> FileOf(HANDLE h)
{
    return LookupHandleAs<FileObject>(h);
}
} // namespace

// ---- helpers shared inside the layer ---------------------------------------

FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds)
{
    // Counts in steps of 100 ns from 1601. One second and 250 ns after 1970 gives 11644473601 *
    // 10000000 + 2 = 116444736010000002; the remaining 50 ns are lost. Times before 1601 are
    // clamped to 0 below, since the result is unsigned.
    std::int64_t ticks = (seconds + kEpochDifference) * 10000000LL + nanoseconds / 100;
    if (ticks < 0)
        ticks = 0;
    return FromU64(static_cast<std::uint64_t>(ticks));
}

// Reverses FileTimeFromUnix. The division is done unsigned and the epoch subtracted afterwards, so
// nanoseconds stays within 0 to 999999900 even before 1970, when seconds is negative. A zero
// FILETIME gives -11644473600 seconds.
void UnixFromFileTime(const FILETIME& ft, std::int64_t& seconds, long& nanoseconds)
{
    std::uint64_t v = ToU64(ft);
    seconds = static_cast<std::int64_t>(v / 10000000ULL) - kEpochDifference;
    nanoseconds = static_cast<long>((v % 10000000ULL) * 100);
}

std::string NativePath(LPCWSTR path)
{
    return Utf16ToUtf8(path);
}

// Tells a missing file from a missing folder by testing the parent: "/a/b.txt" looks at "/a",
// "/b.txt" at "/", and "b.txt" at the current directory. The stat call can change errno, so
// callers must have saved it.
DWORD MissingPathError(const std::string& path)
{
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

void SetLastErrorFromErrno(int err, const std::string& path)
{
    // ENOENT alone does not say which part of the path was missing, so only this code needs the
    // second look.
    if (err == ENOENT)
        SetLastError(MissingPathError(path));
    else
        SetLastError(Win32ErrorFromErrno(err));
}

// The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself, so the answer
// holds even after the file is renamed.
bool TimesOfFd(int fd, FileTimes& times)
{
    return TimesFromStatx(fd, "", AT_EMPTY_PATH, fd, times);
}

// No flags means symbolic links are followed, and the attribute lookup by path follows them too,
// so all the times describe the same target.
bool TimesOfPath(const std::string& path, FileTimes& times)
{
    return TimesFromStatx(AT_FDCWD, path.c_str(), 0, -1, times);
}

// Fills st and the times from one statx call, so they belong to the same moment. Only the fields
// copied in TimesFromStatx are meaningful in st.
bool FactsOfPath(const std::string& path, struct stat& st, FileTimes& times)
{
    return TimesFromStatx(AT_FDCWD, path.c_str(), 0, -1, times, &st);
}

bool RecordCreationTime(int fd, const FILETIME& ft)
{
    std::uint64_t v = ToU64(ft);
    unsigned char b[8];
    // Shifting writes the lowest byte first whatever the machine's byte order, which is what
    // CreatedFromAttr expects.
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
    // Flag 0 creates the attribute or replaces an old one. The result is false where the file
    // system or the file's permissions do not allow it.
    return ::fsetxattr(fd, kCreatedAttr, b, sizeof b, 0) == 0;
}

// Returns the length without the terminator on success, but the size needed including it when the
// text does not fit. For three characters, a size of 3 returns 4 and writes nothing, while a size
// of 4 writes the text and returns 3.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    if (!buffer || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

bool PathExists(LPCWSTR path)
{
    struct stat st;
    // Follows symbolic links, so a link whose target is gone counts as missing. A null path is
    // simply false.
    return path && ::stat(NativePath(path).c_str(), &st) == 0;
}

bool IsDirectoryPath(LPCWSTR path)
{
    struct stat st;
    return path && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The number is only lent: the object still owns it, so the caller must not close it and must keep
// the handle open while using it. A handle that is not a file gives -1.
int FileDescriptorOf(HANDLE hFile)
{
    auto f = FileOf(hFile);
    return f ? f->fd() : -1;
}

// ---- the file object ---------------------------------------------------------

FileObject::FileObject(int fd, int lockFd, std::string path, DWORD access, DWORD flags)
    : fd_(fd), lockFd_(lockFd), path_(std::move(path)), access_(access), flags_(flags)
{
    // What the handle can do is read back from the descriptor rather than worked out from access_.
    // If fcntl fails, -1 masks to a mode that matches neither test, so both end up false.
    int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    canRead_ = mode == O_RDONLY || mode == O_RDWR;
    canWrite_ = mode == O_WRONLY || mode == O_RDWR;
    struct stat st;
    // Device and inode identify the file independently of its name; the destructor compares them
    // before deleting.
    if (::fstat(fd, &st) == 0)
    {
        dev = st.st_dev;
        ino = st.st_ino;
    }
}

FileObject::~FileObject()
{
    if (flags_ & FILE_FLAG_DELETE_ON_CLOSE)
    {
        // Only while the name still leads to this file: it may have been
        // renamed or replaced since.
        struct stat st;
        // Done while fd_ is still open, so the inode number cannot have been reused by another
        // file. lstat describes a symbolic link itself, so a path that is a link does not match
        // and nothing is removed.
        if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino)
        {
            // rmdir succeeds only on an empty directory. A failure of either call is ignored, as a
            // destructor has nobody to report to.
            if (S_ISDIR(st.st_mode))
                ::rmdir(path_.c_str());
            else
                ::unlink(path_.c_str());
        }
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
    ::close(fd_);
}

} // namespace win32

using namespace win32;

// ---- opening -----------------------------------------------------------------

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = NativePath(lpFileName);
    if (path.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A delete-on-close handle deletes: it takes part in sharing as such.
    const unsigned access = ShareAccessOf(dwDesiredAccess) |
                            ((dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) ? kAccessDelete : 0u);
    // The open mode is taken from the same answer the share check uses, so the two cannot disagree
    // about what the handle does.
    const bool wantRead = access & kAccessRead;
    const bool wantWrite = access & kAccessWrite;
    const DWORD disposition = dwCreationDisposition;
    // The valid dispositions are consecutive values, so a range test is enough. Truncating without
    // write access is refused here, before the file is touched.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !wantWrite))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode))
    {
        // Tested before the general directory rules so that CREATE_NEW reports that the name is
        // taken rather than that access is denied.
        if (disposition == CREATE_NEW)
        {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        // A directory opens only with FILE_FLAG_BACKUP_SEMANTICS, and never for writing or
        // emptying.
        if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite ||
            disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (existed && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR) &&
        (wantWrite || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING ||
         (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)))
    {
        // Read-only: refused for everybody, the superuser included.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Only a missing name may go on, since it can still be created. This reads errno from the stat
    // above, so no call that could change it may be put in between on the path where existed is
    // false.
    if (!existed && errno != ENOENT)
    {
        SetLastErrorFromErrno(errno, path);
        return INVALID_HANDLE_VALUE;
    }

    int flags = O_CLOEXEC | O_NOCTTY;
    // A handle that asks for neither reading nor writing still needs some mode for open, and gets
    // O_RDONLY.
    flags |= wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;
    if ((dwDesiredAccess & FILE_APPEND_DATA) &&
        !(dwDesiredAccess & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)))
        flags |= O_APPEND; // may only add to the end
    // Replaces the flags chosen above. O_DIRECTORY makes the open fail if the name has stopped
    // being a directory since the stat.
    if (existed && S_ISDIR(st.st_mode))
        flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // The mode only governs later opens, so a new read-only file can still be written through the
    // handle that creates it. The process umask also applies.
    const mode_t createMode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = -1;
    bool created = false;
    // Only CREATE_ALWAYS and OPEN_ALWAYS can come round again, when the file is deleted between
    // the two opens. The limit matters for a symbolic link with no target: it gives EEXIST, then
    // ENOENT, every time, and after eight rounds ENOENT is reported.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        switch (disposition)
        {
        case CREATE_NEW:
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, createMode);
            created = fd >= 0;
            break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            // Exclusive creation is tried first because it alone proves that this call made the
            // file. The truncation, the hidden attribute and the last error below all depend on
            // created.
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, createMode);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                fd = ::open(path.c_str(), flags);
            break;
        default:
            fd = ::open(path.c_str(), flags);
            break;
        }
        // Lost a race with a creation or a deletion: look again.
        if (fd < 0 && !(errno == ENOENT && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)))
            break;
    }
    if (fd < 0)
    {
        // Saved at once, as the calls below may overwrite errno.
        int err = errno;
        if (err == EEXIST && disposition == CREATE_NEW)
            SetLastError(ERROR_FILE_EXISTS);
        else if (err == EISDIR)
            SetLastError(ERROR_ACCESS_DENIED);
        else
            SetLastErrorFromErrno(err, path);
        return INVALID_HANDLE_VALUE;
    }

    // The share locks need a readable description; a write-only handle gets a
    // second, read-only description of the same file to carry them.
    int lockFd = -1;
    int lockOn = fd;
    if (access != 0 && (flags & O_ACCMODE) == O_WRONLY)
    {
        // Opening through /proc reaches the same file even if its name has changed. A dup would
        // share the write-only description and so not help.
        lockFd = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
        lockOn = lockFd;
    }
    if (lockOn >= 0 && !AcquireShareMode(lockOn, access, dwShareMode))
    {
        // No FileObject owns the descriptors yet, so each failure from here to its construction
        // must close both by hand.
        if (lockFd >= 0)
            ::close(lockFd);
        ::close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }

    // Emptying waits until the share mode is granted: with O_TRUNC in the open, a call refused for
    // sharing would already have destroyed the contents.
    if (!created && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) &&
        ::ftruncate(fd, 0) != 0)
    {
        int err = errno;
        if (lockFd >= 0)
            ::close(lockFd);
        ::close(fd);
        SetLastError(Win32ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }

    // From here the object owns both descriptors and its destructor closes them.
    auto object = std::make_shared<FileObject>(fd, lockFd, path, dwDesiredAccess, dwFlagsAndAttributes);
    if (created && (dwFlagsAndAttributes & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(lpFileName, FILE_ATTRIBUTE_HIDDEN);
    HANDLE h = RegisterHandle(std::move(object));
    // Set last, so nothing above can overwrite it. A valid handle may come with
    // ERROR_ALREADY_EXISTS, so callers must judge failure by the handle, not by the last error.
    SetLastError(!created && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h;
}

// ---- reading and writing ------------------------------------------------------

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    // Cleared before any check, so an early failure also reports 0 bytes.
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    if (!f->canRead())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToRead)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* p = static_cast<char*>(lpBuffer);
    // -1 means the file pointer is used. An OVERLAPPED supplies the position instead: OffsetHigh 1
    // and Offset 16 give 4294967312.
    off_t at = -1;
    if (lpOverlapped)
        at = static_cast<off_t>((static_cast<std::uint64_t>(lpOverlapped->u.s.OffsetHigh) << 32) |
                                lpOverlapped->u.s.Offset);
    DWORD done = 0;
    // A short read is not the end of the file, so reading goes on until the request is filled or
    // read returns 0. An interrupted call is repeated.
    while (done < nNumberOfBytesToRead)
    {
        ssize_t n = at >= 0 ? ::pread(f->fd(), p + done, nNumberOfBytesToRead - done, at + done)
                            : ::read(f->fd(), p + done, nNumberOfBytesToRead - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            SetLastError(errno == EISDIR ? ERROR_INVALID_FUNCTION : Win32ErrorFromErrno(errno));
            // Bytes that arrived before the failure are still reported.
            if (lpNumberOfBytesRead)
                *lpNumberOfBytesRead = done;
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (at >= 0)
        ::lseek(f->fd(), at + done, SEEK_SET); // a synchronous handle's pointer follows the transfer
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    if (lpOverlapped)
    {
        lpOverlapped->Internal = 0;
        lpOverlapped->InternalHigh = done;
        // The end of the file shows in two ways: without an OVERLAPPED as success with 0 bytes,
        // with one as ERROR_HANDLE_EOF. With 40 bytes left, a request for 100 succeeds with 40,
        // and only the next one fails. Asking for 0 bytes is never the end.
        if (done == 0 && nNumberOfBytesToRead > 0)
        {
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    if (!f->canWrite())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToWrite)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* p = static_cast<const char*>(lpBuffer);
    off_t at = -1;
    if (lpOverlapped)
        at = static_cast<off_t>((static_cast<std::uint64_t>(lpOverlapped->u.s.OffsetHigh) << 32) |
                                lpOverlapped->u.s.Offset);
    DWORD done = 0;
    // The system may take only part of the data. If 6 of 10 bytes are accepted, the next round
    // writes the 4 that start at p + 6.
    while (done < nNumberOfBytesToWrite)
    {
        ssize_t n = at >= 0 ? ::pwrite(f->fd(), p + done, nNumberOfBytesToWrite - done, at + done)
                            : ::write(f->fd(), p + done, nNumberOfBytesToWrite - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            SetLastError(Win32ErrorFromErrno(errno));
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    // pwrite leaves the file pointer alone, so it is moved past the written bytes as in ReadFile.
    if (at >= 0)
        ::lseek(f->fd(), at + done, SEEK_SET);
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    if (lpOverlapped)
    {
        lpOverlapped->Internal = 0;
        lpOverlapped->InternalHigh = done;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// ---- pointer and size -----------------------------------------------------------

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    off_t base;
    switch (dwMoveMethod)
    {
    case FILE_BEGIN:
        base = 0;
        break;
    case FILE_CURRENT:
        base = ::lseek(f->fd(), 0, SEEK_CUR);
        break;
    case FILE_END:
    {
        struct stat st;
        // The size comes from fstat because seeking to the end would move the pointer before the
        // target has been checked.
        base = ::fstat(f->fd(), &st) == 0 ? st.st_size : -1;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (base < 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    const std::int64_t move = liDistanceToMove.QuadPart;
    // The overflow test comes first so that the addition is never done when it would overflow.
    // Base 10 with a move of -20 gives -10 and ERROR_NEGATIVE_SEEK, and the pointer stays put. A
    // position past the end is allowed.
    if ((move > 0 && base > LLONG_MAX - move) || base + move < 0)
    {
        SetLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t at = ::lseek(f->fd(), base + move, SEEK_SET);
    if (at < 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = at;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    LARGE_INTEGER move;
    // Both halves form one signed number: high -1 with low -20 is -20. The low half goes through
    // DWORD because its sign would otherwise spread over the high half.
    if (lpDistanceToMoveHigh)
        move.QuadPart = static_cast<LONGLONG>(
            (static_cast<std::uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
            static_cast<DWORD>(lDistanceToMove));
    else
        move.QuadPart = lDistanceToMove;
    auto f = FileOf(hFile);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    if (!lpDistanceToMoveHigh)
    {
        // Without a high part the new position must fit in 32 bits.
        off_t cur = ::lseek(f->fd(), 0, SEEK_CUR);
        struct stat st;
        off_t base = dwMoveMethod == FILE_BEGIN     ? 0
                     : dwMoveMethod == FILE_CURRENT ? cur
                                                    : (::fstat(f->fd(), &st) == 0 ? st.st_size : 0);
        // The limit is 0xFFFFFFFE because 0xFFFFFFFF is the failure value. From 4294967290 a move
        // of 4 is accepted and one of 10 refused before the pointer moves. Negative results go on
        // to SetFilePointerEx, which reports them.
        if (base + move.QuadPart > 0xFFFFFFFELL && base + move.QuadPart >= 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
    }
    LARGE_INTEGER now;
    if (!SetFilePointerEx(hFile, move, &now, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = now.u.HighPart;
    // With a high part, the low half can equal INVALID_SET_FILE_POINTER on success. The
    // ERROR_SUCCESS set by SetFilePointerEx lets the caller tell the difference.
    return now.u.LowPart;
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    struct stat st;
    if (::fstat(f->fd(), &st) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    // A directory's st_size depends on the file system and says nothing about contents, so 0 is
    // reported.
    if (lpFileSize)
        lpFileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size.u.HighPart);
    // A file of 4294967295 bytes returns the same low half as INVALID_FILE_SIZE, so the last error
    // must be cleared for callers to tell success from failure.
    SetLastError(ERROR_SUCCESS);
    return size.u.LowPart;
}

BOOL SetEndOfFile(HANDLE hFile)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    if (!f->canWrite())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t at = ::lseek(f->fd(), 0, SEEK_CUR);
    // Cuts or extends the file at the current pointer: with the pointer at 100, a 40-byte file
    // gains 60 zero bytes.
    if (at < 0 || ::ftruncate(f->fd(), at) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    if (!f->canWrite())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // fsync gives EINVAL for objects that cannot be synchronized, such as pipes; there is nothing
    // to flush there, so it counts as success.
    if (::fsync(f->fd()) != 0 && errno != EINVAL)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileType(HANDLE hFile)
{
    auto f = FileOf(hFile);
    if (!f)
        return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (::fstat(f->fd(), &st) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FILE_TYPE_UNKNOWN;
    }
    // FILE_TYPE_UNKNOWN is both the failure value and a possible answer, so the last error is
    // cleared to mark the second case.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION info)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    if (!info)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    FileTimes t;
    if (::fstat(f->fd(), &st) != 0 || !TimesOfFd(f->fd(), t))
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    // Everything else comes from the descriptor, but AttributesOf also wants a folder and a name,
    // which are cut from the stored path: "/a/b.txt" gives "/a" and "b.txt".
    const std::string& p = f->path();
    auto slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    info->dwFileAttributes = AttributesOf(st, folder, name);
    info->ftCreationTime = t.creation;
    info->ftLastAccessTime = t.access;
    info->ftLastWriteTime = t.write;
    info->dwVolumeSerialNumber = VolumeSerialOfDevice(st.st_dev);
    const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    // A size of 5368709120 is split into high 1 and low 1073741824.
    info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info->nFileSizeLow = static_cast<DWORD>(size);
    info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    const std::uint64_t index = st.st_ino;
    info->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    info->nFileIndexLow = static_cast<DWORD>(index);
    return TRUE;
}

// ---- times -----------------------------------------------------------------------

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    FileTimes t;
    if (!TimesOfFd(f->fd(), t))
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    if (lpCreationTime)
        *lpCreationTime = t.creation;
    if (lpLastAccessTime)
        *lpLastAccessTime = t.access;
    if (lpLastWriteTime)
        *lpLastWriteTime = t.write;
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    // Writing attributes is enough without writing data, since futimens accepts a read-only
    // descriptor.
    if (!f->canWrite() && !(f->access() & (FILE_WRITE_ATTRIBUTES | GENERIC_ALL)))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A null pointer and an all-zero FILETIME both mean that this time is to be left as it is.
    auto given = [](const FILETIME* ft) { return ft && (ft->dwLowDateTime || ft->dwHighDateTime); };
    struct timespec ts[2];
    // UTIME_OMIT tells futimens to skip an entry and also marks it as not given for the test
    // below. Converted times stay under 1000000000 ns, so they cannot be mistaken for it.
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_nsec = UTIME_OMIT;
    for (int i = 0; i < 2; ++i)
    {
        const FILETIME* ft = i == 0 ? lpLastAccessTime : lpLastWriteTime;
        if (given(ft))
        {
            std::int64_t s;
            long ns;
            UnixFromFileTime(*ft, s, ns);
            ts[i].tv_sec = s;
            ts[i].tv_nsec = ns;
        }
    }
    if ((ts[0].tv_nsec != UTIME_OMIT || ts[1].tv_nsec != UTIME_OMIT) && ::futimens(f->fd(), ts) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    // Runs after futimens, so a failure there leaves the creation time unrecorded. A failure here
    // is dropped and the call still succeeds.
    if (given(lpCreationTime))
        (void)RecordCreationTime(f->fd(), *lpCreationTime); // kept where the file system allows
    return TRUE;
}
