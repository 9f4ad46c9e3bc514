// Internal: the kernel object behind a file handle, and helpers shared by
// the file, find, mapping and volume calls.
#pragma once

#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"

#include <string>
#include <sys/stat.h>

namespace win32
{

// What a handle may do, in the three classes the share-mode matrix knows.
enum ShareAccess : unsigned
{
    kAccessRead = 1,
    kAccessWrite = 2,
    kAccessDelete = 4,
};

// The read/write/delete classes of a desired access mask.
unsigned ShareAccessOf(DWORD desiredAccess);

// Publishes an open with the given access classes and FILE_SHARE_* bits on
// lockFd, after checking that no other open conflicts with it. False when one
// does (the caller reports ERROR_SHARING_VIOLATION). An open without read,
// write or delete access is never refused and publishes nothing.
bool AcquireShareMode(int lockFd, unsigned access, DWORD shareMode);

// True when some open of the file denies the given access classes, or has
// an access the given sharing does not allow.
bool ShareModeConflicts(int fd, unsigned access, DWORD shareMode);

// True when the file at path is open somewhere without FILE_SHARE_DELETE
// (deleting or renaming it would be a sharing violation).
bool PathDeniesDelete(const std::string& path);

class FileObject : public KernelObject
{
public:
    FileObject(int fd, int lockFd, std::string path, DWORD access, DWORD flags);
    ~FileObject() override;
    const char* KindName() const override { return "File"; }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }
    DWORD access() const { return access_; }

private:
    int fd_;
    int lockFd_; // a second descriptor holding the share locks, or -1
    std::string path_;
    DWORD access_;
    DWORD flags_;
    bool canRead_;
    bool canWrite_;
    dev_t dev = 0;
    ino_t ino = 0;
};

// UTF-8 path of a wide path (empty for null).
std::string NativePath(LPCWSTR path);

// The error for a path that was not found: ERROR_PATH_NOT_FOUND when its
// folder is missing too, else ERROR_FILE_NOT_FOUND.
DWORD MissingPathError(const std::string& path);

// Sets the last error from errno, telling a missing folder from a missing file.
void SetLastErrorFromErrno(int err, const std::string& path);

// Attributes from a stat of the file at folder/name.
DWORD AttributesOf(const struct stat& st, const std::string& folder, const std::string& name);
bool NameIsListedInHiddenFile(const std::string& folder, const std::string& name);

// Times of an open file or a path (creation as described in Files.h).
struct FileTimes
{
    FILETIME creation;
    FILETIME access;
    FILETIME write;
};
bool TimesOfFd(int fd, FileTimes& times);
bool TimesOfPath(const std::string& path, FileTimes& times);
// The path's kind, mode, size and times with its times, in one statx (and
// the recorded creation time); false as stat would fail (errno set).
bool FactsOfPath(const std::string& path, struct stat& st, FileTimes& times);
// Records a creation time on the file (false when the file system keeps none).
bool RecordCreationTime(int fd, const FILETIME& ft);

// Copies bytes, permission bits and access/write times from one path to
// another; progress as CopyFileExW. Sets the last error on failure.
bool CopyFileContents(const std::string& from, const std::string& to, bool failIfExists,
                      LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel, bool keepCreationTime);

// Copies a wide string with the usual buffer rules; returns what the API returns.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size);

// 32-bit serial of the volume holding a device number: from the volume layer.
DWORD VolumeSerialOfDevice(dev_t device);

} // namespace win32
