// The owner mark of a per-process scratch folder: a lock file beside it
// ("<folder>.lock") that the owning process holds (flock) while it lives.
// Any program can then tell a live owner's folder from one left behind,
// whatever program the owner runs and whatever process has its number now.
// Forked children share the mark; programs they exec do not.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace xbase
{

class FolderOwnerLock
{
public:
    // Takes the mark of folder (made or not yet), waiting while a cleaner
    // is looking at it.
    explicit FolderOwnerLock(const std::string& folder) : path_(folder + ".lock")
    {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR)
        {
        }
    }
    ~FolderOwnerLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderOwnerLock(const FolderOwnerLock&) = delete;
    FolderOwnerLock& operator=(const FolderOwnerLock&) = delete;

    // Gives the mark up for good, once the folder is gone.
    void Release()
    {
        if (fd_ < 0)
            return;
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Removes folder when its owner has gone: its mark is held by nobody (the
// mark goes too); a folder without a mark when ownerGone() says so. True
// when it was removed.
template <class OwnerGone> bool RemoveIfLeftBehind(const std::string& folder, OwnerGone ownerGone)
{
    const std::string mark = folder + ".lock";
    std::error_code ignored;
    const int fd = ::open(mark.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
    {
        if (!ownerGone())
            return false;
        std::filesystem::remove_all(folder, ignored);
        return true;
    }
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (gone)
    {
        std::filesystem::remove_all(folder, ignored);
        ::unlink(mark.c_str());
    }
    ::close(fd);
    return gone;
}

} // namespace xbase
