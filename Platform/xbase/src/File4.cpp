// Raw file access.
#include "Platform/xbase/File4.h"

#include "Internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Opens, reads, writes, resizes, flushes and closes a file through one descriptor kept in FILE4. A
// negative fd means closed, and the other calls test for it before touching the system. Opening
// closes what the FILE4 held before, so its fd must be initialised by then, and stores the new
// descriptor only once the sharing lock is granted. Reads and writes carry their own offsets, so
// no file position is shared.
int file4open(FILE4* file, CODE4* code, const char* name)
{
    if (!file || !code || !name)
        return code ? error4(code, e4parmNull, "file4open needs a file and a name") : e4parmNull;
    file4close(file);
    file->code = code;
    file->readOnly = code->readOnly;
    int fd = ::open(name, (code->readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return error4(code, e4open, std::strerror(errno), name);
    if (xbase::LockShare(fd, code->accessMode, !code->readOnly) != 0)
    {
        ::close(fd);
        code->errorCode = r4noOpen;
        code->errorText = "the file is in use by another connection";
        code->errorFile = name;
        return r4noOpen;
    }
    file->fd = fd;
    return r4success;
}

// Returns the bytes actually read, fewer than asked at the end of the file or on an error. Short
// reads are continued and interrupted ones repeated.
unsigned file4read(FILE4* file, std::int64_t offset, void* buffer, unsigned length)
{
    if (!file || file->fd < 0 || offset < 0 || !buffer)
        return 0;
    unsigned done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < length)
    {
        ssize_t n = ::pread(file->fd, p + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += unsigned(n);
    }
    return done;
}

int file4write(FILE4* file, std::int64_t offset, const void* buffer, unsigned length)
{
    if (!file || file->fd < 0 || offset < 0 || (!buffer && length))
        return e4parm;
    // A read-only file is refused before any write is tried.
    if (file->readOnly || !xbase::WriteAt(file->fd, std::uint64_t(offset), buffer, length))
        return error4(file->code, e4write, "cannot write the file");
    return r4success;
}

std::int64_t file4len(FILE4* file)
{
    if (!file || file->fd < 0)
        return -1;
    return xbase::FileSize(file->fd);
}

int file4lenSet(FILE4* file, std::int64_t length)
{
    if (!file || file->fd < 0 || length < 0)
        return e4parm;
    if (file->readOnly || ::ftruncate(file->fd, off_t(length)) != 0)
        return error4(file->code, e4write, "cannot set the file length");
    return r4success;
}

int file4flush(FILE4* file)
{
    if (!file || file->fd < 0)
        return e4parm;
    // A failed sync does not matter for a file opened read-only.
    return ::fdatasync(file->fd) == 0 || file->readOnly ? r4success : error4(file->code, e4write, "cannot flush");
}

int file4close(FILE4* file)
{
    if (!file || file->fd < 0)
        return r4success;
    int rc = ::close(file->fd);
    // Cleared even when close reports an error, so the descriptor is not closed twice.
    file->fd = -1;
    return rc == 0 ? r4success : error4(file->code, e4close, "cannot close the file");
}
