// Whole-file operations: copy, move, replace, delete, and folders.
#include "FileObject.h"

#include "Platform/win32/Utf.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32
{
namespace
{
// Size of the fallback buffer and of a watched kernel request, 1 MiB, and so also the longest
// stretch between two progress reports or cancel checks.
constexpr std::size_t kCopyChunk = 1 << 20;
constexpr std::size_t kQuietCopyRequest = std::size_t{1} << 30; // the kernel copies at most this a call

LARGE_INTEGER Li(std::int64_t v)
{
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

// Only the owner's write bit decides: 0444 is read-only, 0644 is not. A symbolic link never is, as
// its own mode bits do not protect anything.
bool IsReadOnly(const struct stat& st)
{
    return !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR);
}
} // namespace

// Opens the source before the destination, so a missing source cannot truncate an existing target.
// The data goes through copy_file_range where that works and through a buffer otherwise, then mode
// and times are applied. A read or write error, or a cancel, removes the output; a stop requested
// by the callback leaves the partial file.
bool CopyFileContents(const std::string& from, const std::string& to, bool failIfExists,
                      LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel, bool keepCreationTime)
{
    const std::u16string wfrom = Utf8ToUtf16(from), wto = Utf8ToUtf16(to);
    HANDLE src = CreateFileW(wfrom.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (src == INVALID_HANDLE_VALUE)
        return false;
    struct stat st;
    const int sfd = FileDescriptorOf(src);
    if (::fstat(sfd, &st) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        CloseHandle(src);
        return false;
    }
    // An existing read-only destination is refused, as is overwriting a folder.
    struct stat dst;
    // With failIfExists set, an existing target is left for CREATE_NEW below to refuse.
    if (::stat(to.c_str(), &dst) == 0 && !failIfExists && (S_ISDIR(dst.st_mode) || IsReadOnly(dst)))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        CloseHandle(src);
        return false;
    }
    HANDLE out = CreateFileW(wto.c_str(), GENERIC_WRITE, 0, nullptr,
                             failIfExists ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
    {
        // Kept across CloseHandle, which may change the last error.
        DWORD err = GetLastError();
        CloseHandle(src);
        SetLastError(err);
        return false;
    }
    const int dfd = FileDescriptorOf(out);
    const std::int64_t total = st.st_size;
    bool quiet = !progress;
    DWORD failure = ERROR_SUCCESS;
    bool removeOutput = false;
    // Returns false when the copy must end, with failure already set. After PROGRESS_QUIET the
    // callback is not called again, and without a cancel flag the kernel requests then grow to the
    // large size.
    auto report = [&](std::int64_t done, DWORD reason)
    {
        if (quiet)
            return true;
        DWORD r = progress(Li(total), Li(done), Li(total), Li(done), 1, reason, src, out, data);
        if (r == PROGRESS_QUIET)
            quiet = true;
        else if (r == PROGRESS_CANCEL || r == PROGRESS_STOP)
        {
            failure = ERROR_REQUEST_ABORTED;
            removeOutput = r == PROGRESS_CANCEL;
            return false;
        }
        return true;
    };
    std::vector<char> buffer;
    std::int64_t done = 0;
    // The kernel copies a regular file itself (no trip through this
    // process, shared extents where the file system has them); pseudo files
    // that report no size, and file systems that refuse, go through the buffer.
    bool kernelCopy = S_ISREG(st.st_mode) && total > 0;
    // Called before any data moves, so the callback can refuse the copy at 0 bytes.
    bool ok = report(0, CALLBACK_STREAM_SWITCH);
    while (ok)
    {
        if (cancel && *cancel)
        {
            failure = ERROR_REQUEST_ABORTED;
            removeOutput = true;
            break;
        }
        if (kernelCopy)
        {
            // A copy nobody watches or cancels goes in one request, as cp
            // asks; a watched one in chunks, so that it reports and stops.
            const std::size_t request = quiet && !cancel ? kQuietCopyRequest : kCopyChunk;
            // Null offsets make the kernel use and advance both descriptors' own positions, which
            // is what lets the buffered loop take over midway without seeking.
            const ssize_t n = ::copy_file_range(sfd, nullptr, dfd, nullptr, request, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // These errors mean that the kernel cannot copy between these two files, not that the
            // data is bad. A zero result short of the expected size is also handed to read, which
            // settles where the file ends.
            if ((n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                           errno == EPERM || errno == EBADF)) ||
                (n == 0 && done < total))
            {
                kernelCopy = false; // the offsets stand where it stopped
                continue;
            }
            if (n < 0)
            {
                failure = Win32ErrorFromErrno(errno);
                removeOutput = true;
                break;
            }
            // The loop ends at the end of the file and not at total, so data appended during the
            // copy is taken along.
            if (n == 0)
                break;
            done += n;
            ok = report(done, CALLBACK_CHUNK_FINISHED);
            continue;
        }
        if (buffer.empty())
            buffer.resize(kCopyChunk);
        ssize_t n = ::read(sfd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            failure = Win32ErrorFromErrno(errno);
            removeOutput = true;
            break;
        }
        if (n == 0)
            break;
        // write may accept less than asked: if it takes 400000 of 1048576 bytes, the next round
        // writes the remaining 648576.
        for (ssize_t w = 0; w < n;)
        {
            ssize_t m = ::write(dfd, buffer.data() + w, static_cast<std::size_t>(n - w));
            if (m < 0 && errno == EINTR)
                continue;
            if (m < 0)
            {
                failure = Win32ErrorFromErrno(errno);
                removeOutput = true;
                break;
            }
            w += m;
        }
        // The break in the write loop leaves only that loop, so the failure has to be checked
        // again here.
        if (failure != ERROR_SUCCESS)
            break;
        done += n;
        ok = report(done, CALLBACK_CHUNK_FINISHED);
    }
    if (failure == ERROR_SUCCESS)
    {
        // The copy keeps the permission bits and the access and write times.
        (void)::fchmod(dfd, st.st_mode & 07777);
        // Set after the last write, since each write would move the modification time again.
        struct timespec ts[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(dfd, ts);
        if (keepCreationTime)
        {
            FileTimes t;
            if (TimesOfFd(sfd, t))
                (void)RecordCreationTime(dfd, t.creation);
        }
    }
    CloseHandle(out);
    CloseHandle(src);
    // Both handles are closed by now, and the error is set last so that neither closing nor
    // unlinking can overwrite it.
    if (failure != ERROR_SUCCESS)
    {
        if (removeOutput)
            ::unlink(to.c_str());
        SetLastError(failure);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace win32

using namespace win32;

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    return CopyFileExW(lpExistingFileName, lpNewFileName, nullptr, nullptr, nullptr,
                       bFailIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

// The copy does not take over the source's creation time, hence the final false; moves across
// devices and backups pass true.
BOOL CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine,
                 LPVOID lpData, LPBOOL pbCancel, DWORD dwCopyFlags)
{
    if (!lpExistingFileName || !lpNewFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CopyFileContents(NativePath(lpExistingFileName), NativePath(lpNewFileName),
                            dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS, lpProgressRoutine, lpData, pbCancel,
                            false)
               ? TRUE
               : FALSE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

// Tries a rename first and falls back to copy and delete only when source and target are on
// different file systems. The checks before it supply refusals that rename would not make: sharing
// violations, read-only targets and replacing folders.
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName || (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = NativePath(lpExistingFileName), to = NativePath(lpNewFileName);
    struct stat sst, dst;
    // lstat looks at a symbolic link itself, so the link is moved and not the file it points to.
    if (from.empty() || ::lstat(from.c_str(), &sst) != 0)
    {
        SetLastErrorFromErrno(from.empty() ? ENOENT : errno, from);
        return FALSE;
    }
    if (PathDeniesDelete(from))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    // dst is filled in only when this is true.
    const bool targetExists = ::lstat(to.c_str(), &dst) == 0;
    if (targetExists)
    {
        if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino)
        {
            // The same file under another spelling: a plain rename (or nothing).
            if (from != to && ::rename(from.c_str(), to.c_str()) != 0)
            {
                SetLastError(Win32ErrorFromErrno(errno));
                return FALSE;
            }
            return TRUE;
        }
        if (!replace)
        {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dst.st_mode) || S_ISDIR(sst.st_mode) || IsReadOnly(dst))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (PathDeniesDelete(to))
        {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    // Without replace, the kernel itself refuses an existing target. One that appears after the
    // lstat above then gives EEXIST instead of being overwritten.
    int r = replace ? ::rename(from.c_str(), to.c_str())
                    : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (r != 0 && !replace && (errno == EINVAL || errno == ENOSYS))
        r = ::rename(from.c_str(), to.c_str()); // no such flag here; the target was checked above
    if (r == 0)
        return TRUE;
    int err = errno;
    if (err == EEXIST)
    {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (err == EXDEV)
    {
        // Only a single file is copied across; a folder is refused even when copying is allowed.
        if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(sst.st_mode))
        {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        // Whole and on the disk under a temporary name beside the target
        // before it takes the target's place and the source goes: a copy
        // cut short leaves the source, and a replaced target, as they were.
        std::string temporary = to + ".~XXXXXX";
        // Used only to find a free name, which it writes into the string in place. The file is
        // removed again because the copy insists on creating its output. Being beside the target
        // keeps the final rename within one file system.
        const int made = ::mkstemp(temporary.data());
        if (made < 0)
        {
            SetLastError(Win32ErrorFromErrno(errno));
            return FALSE;
        }
        ::close(made);
        ::unlink(temporary.c_str());
        if (!CopyFileContents(from, temporary, true, nullptr, nullptr, nullptr, true))
        {
            const DWORD failed = GetLastError();
            ::unlink(temporary.c_str());
            SetLastError(failed);
            return FALSE;
        }
        // The copy has closed its handles, so the file is opened again to flush it; fsync accepts
        // a read-only descriptor.
        const int synced = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        const bool durable = synced >= 0 && ::fsync(synced) == 0;
        // Taken before close can change errno, and used only when the flush or the open failed.
        const int syncError = errno;
        if (synced >= 0)
            ::close(synced);
        const int placed = !durable ? -1
                           : replace ? ::rename(temporary.c_str(), to.c_str())
                                     : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (placed != 0)
        {
            const int placeError = durable ? errno : syncError;
            ::unlink(temporary.c_str());
            SetLastError(placeError == EEXIST ? DWORD(ERROR_ALREADY_EXISTS) : Win32ErrorFromErrno(placeError));
            return FALSE;
        }
        // The source goes last. If this fails, the call reports an error although the target is
        // already in place, and both files exist.
        if (::unlink(from.c_str()) != 0)
        {
            SetLastError(Win32ErrorFromErrno(errno));
            return FALSE;
        }
        return TRUE;
    }
    // ENOENT may concern either name. A missing target folder gives ERROR_PATH_NOT_FOUND;
    // otherwise the source has vanished since it was checked.
    if (err == ENOENT)
        SetLastError(MissingPathError(to) == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND
                                                                  : ERROR_FILE_NOT_FOUND);
    else
        SetLastError(Win32ErrorFromErrno(err));
    return FALSE;
}

// Prepares the replacement's metadata, then the optional backup, and renames over the replaced
// name last, so that name refers to either the old or the new file throughout. The flags are
// ignored. A failed final rename leaves the backup and the changed metadata behind.
BOOL ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName, DWORD,
                  LPVOID, LPVOID)
{
    if (!lpReplacedFileName || !lpReplacementFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string replaced = NativePath(lpReplacedFileName),
                      replacement = NativePath(lpReplacementFileName);
    const std::string backup = lpBackupFileName ? NativePath(lpBackupFileName) : std::string();
    struct stat rst, nst;
    if (::stat(replaced.c_str(), &rst) != 0 || ::stat(replacement.c_str(), &nst) != 0)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (S_ISDIR(rst.st_mode) || S_ISDIR(nst.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (PathDeniesDelete(replaced))
    {
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return FALSE;
    }
    if (PathDeniesDelete(replacement))
    {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    // The new file takes over the replaced one's permissions and creation time.
    {
        FileTimes t;
        bool haveTimes = TimesOfPath(replaced, t);
        // A read-only descriptor is enough for fchmod. Failures here are ignored, so the
        // replacement may go ahead with its own permissions.
        int fd = ::open(replacement.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            (void)::fchmod(fd, rst.st_mode & 07777);
            if (haveTimes)
                (void)RecordCreationTime(fd, t.creation);
            ::close(fd);
        }
    }
    if (!backup.empty())
    {
        // The backup is a second name of the replaced file (a copy where
        // links are not possible), put in place before the replaced name
        // changes, so the replaced file never goes missing.
        const std::string linkName = backup + ".lumio-" + std::to_string(::getpid());
        ::unlink(linkName.c_str());
        // link refuses an existing name, so the link is made under a temporary one and renamed
        // over an older backup in one step.
        bool ok = ::link(replaced.c_str(), linkName.c_str()) == 0;
        if (ok && ::rename(linkName.c_str(), backup.c_str()) != 0)
        {
            ::unlink(linkName.c_str());
            ok = false;
        }
        // Overwrites an older backup. If the copy fails too, the call stops before the replaced
        // file is touched.
        if (!ok && !CopyFileContents(replaced, backup, false, nullptr, nullptr, nullptr, true))
        {
            SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
            return FALSE;
        }
    }
    // The old contents live on through the backup's link or copy; without a backup, this drops the
    // old name.
    if (::rename(replacement.c_str(), replaced.c_str()) != 0)
    {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = NativePath(lpFileName);
    struct stat st;
    // Checks the link itself, so deleting a symbolic link leaves its target alone. The empty path
    // is tested first, as errno means nothing when lstat was not called.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
    {
        SetLastErrorFromErrno(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    // unlink looks at the permissions of the folder and not of the file, so a read-only file would
    // go if it were not refused here.
    if (S_ISDIR(st.st_mode) || IsReadOnly(st))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // unlink also succeeds on a file that is open, so an open without delete sharing has to be
    // looked for explicitly.
    if (PathDeniesDelete(path))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::unlink(path.c_str()) != 0)
    {
        SetLastErrorFromErrno(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = NativePath(lpPathName);
    // The umask narrows 0777. Parents are not created, which is why ENOENT is reported below as a
    // missing path.
    if (path.empty() || ::mkdir(path.c_str(), 0777) != 0)
    {
        int err = path.empty() ? ENOENT : errno;
        SetLastError(err == EEXIST   ? ERROR_ALREADY_EXISTS
                     : err == ENOENT ? ERROR_PATH_NOT_FOUND
                                     : Win32ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    if (!lpPathName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = NativePath(lpPathName);
    if (path.empty() || ::rmdir(path.c_str()) != 0)
    {
        int err = path.empty() ? ENOENT : errno;
        if (err == ENOTDIR)
        {
            struct stat st;
            // ENOTDIR has two causes. If the path itself exists, it is not a folder; if stat fails
            // as well, as for "/a/file/x" where "file" is a regular file, the path leads through
            // something that is not a folder.
            SetLastError(::stat(path.c_str(), &st) == 0 ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        }
        else if (err == EEXIST)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else
            SetLastErrorFromErrno(err, path);
        return FALSE;
    }
    return TRUE;
}
