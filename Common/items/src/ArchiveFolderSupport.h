// Helpers shared by the archive folder's sources: names, times and the
// extraction folders on disk.
#pragma once

#include "Common/items/ArchiveFolder.h"
#include "Common/plugins/ArchivePlugIn.h"
#include "ItemSupport.h"
#include "Platform/win32/Utf.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace archivefolder
{
namespace fs = std::filesystem;

inline constexpr uint64_t kFileTimeEpoch = 11644473600ull;

inline std::string U8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
inline std::string U8(const WCHAR* s) { return s ? win32::Utf16ToUtf8(s) : std::string(); }
inline std::u16string U16(const std::string& s) { return win32::Utf8ToUtf16(s); }

// A member's name without a folder's trailing '/'.
inline std::string NameOf(const AMP_FileInfo& f)
{
    std::string n(f.name, strnlen(f.name, sizeof f.name));
    if (!n.empty() && n.back() == '/')
        n.pop_back();
    return n;
}

inline bool IsDirectory(const AMP_FileInfo& f)
{
    const size_t n = strnlen(f.name, sizeof f.name);
    return (f.flags & AMP_FILE_DIRECTORY) || (n > 0 && f.name[n - 1] == '/');
}

inline bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The parent part and last element of a member name.
inline void SplitName(const std::string& name, std::string& parent, std::string& last)
{
    const size_t slash = name.rfind('/');
    parent = slash == std::string::npos ? std::string() : name.substr(0, slash);
    last = slash == std::string::npos ? name : name.substr(slash + 1);
}

inline FILETIME ToFileTime(const AMP_FileTime& t) { return FILETIME{t.dwLowDateTime, t.dwHighDateTime}; }

inline timespec ToTimespec(const AMP_FileTime& t)
{
    const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    timespec ts{};
    ts.tv_sec = time_t(ticks / 10000000ull) - time_t(kFileTimeEpoch);
    ts.tv_nsec = long(ticks % 10000000ull) * 100;
    return ts;
}

// Makes each missing folder of `relative` below `base` without following a
// link; false when a level is a link or not a folder.
inline bool MakeFoldersBelow(const std::string& base, const std::string& relative)
{
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t start = 0;
    bool ok = true;
    while (ok && start < relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        if (part == "." || part == "..")
        {
            ok = false;
            break;
        }
        ::mkdirat(fd, part.c_str(), 0755);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        ok = fd >= 0;
    }
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// True while path still names the folder open as fd: a folder removed and
// made again under the same number is another folder.
inline bool StillNamed(int fd, const std::string& path)
{
    struct stat open{}, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
           open.st_dev == named.st_dev;
}

// A new numbered folder in the temporary root, held with flock through
// lockFd until the caller closes it; CleanTemporaryFolders of any program
// keeps a held folder.
inline std::string NewNumberedFolder(const std::string& root, int& lockFd)
{
    ::mkdir(root.c_str(), 0700);
    for (int n = 0; n < 100000; ++n)
    {
        const std::string folder = root + "/" + std::to_string(n);
        if (::mkdir(folder.c_str(), 0700) != 0)
            continue;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Another program's cleaning may have taken the lock first and removed
        // the folder after we opened it: the lock then holds nothing.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, folder))
        {
            lockFd = fd;
            return folder;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return {};
}

inline void DeleteTree(const std::string& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored); // removes links, never what they point to
}

// Empties a folder, keeping it (and the lock on it).
inline void EmptyFolder(const std::string& folder)
{
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored))
        fs::remove_all(e.path(), ignored);
}

// Holds an archive lock; while a password prompt runs every hold of this
// thread is let go (Unwind) and taken again (Rewind).
class ArchiveLock
{
public:
    explicit ArchiveLock(CRITICAL_SECTION* section) : section(section) { EnterCriticalSection(section); }
    ~ArchiveLock() { LeaveCriticalSection(section); }
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

private:
    CRITICAL_SECTION* section;
};
} // namespace archivefolder

// An archive opened once and shared by every folder object of it.
struct CArchiveFolder::OpenArchive
{
    std::vector<AMP_FileInfo> members; // sorted by name, case-insensitive
    LPX_HANDLE handle = nullptr;
    CRITICAL_SECTION lock;
    AM_PlugIn* plugIn = nullptr;
    std::string sourcePath; // the file the plug-in opened
    std::string extractionFolder;
    BOOL nested = FALSE;

    OpenArchive() { InitializeCriticalSection(&lock); }
    // The plug-in's handle is closed when the last user lets go, so that
    // letting a folder go (under the entries' lock) never waits for this
    // archive's lock.
    ~OpenArchive()
    {
        if (plugIn && handle)
            plugIn->CloseArchive(handle, nullptr);
        DeleteCriticalSection(&lock);
    }

    bool ReadMembers()
    {
        AMP_ArchiveInfo info{};
        if (!plugIn || plugIn->GetArchiveInfo(handle, reinterpret_cast<void**>(&info)) != 0)
            return false;
        members.assign(info.files, info.files + (info.count > 0 && info.files ? info.count : 0));
        for (AMP_FileInfo& f : members)
            if (archivefolder::IsDirectory(f))
                f.flags |= AMP_FILE_DIRECTORY;
        std::stable_sort(members.begin(), members.end(), [](const AMP_FileInfo& a, const AMP_FileInfo& b) {
            return strcasecmp(a.name, b.name) < 0;
        });
        return true;
    }
    // The member of that name (case-insensitive), or null.
    AMP_FileInfo* Find(const std::string& name)
    {
        for (AMP_FileInfo& f : members)
            if (archivefolder::EqualNoCase(archivefolder::NameOf(f), name))
                return &f;
        return nullptr;
    }
    // A member of that name, or members below it (case-sensitive).
    bool Exists(const std::string& name)
    {
        for (const AMP_FileInfo& f : members)
        {
            const std::string n = archivefolder::NameOf(f);
            if (n == name || archivefolder::StartsWith(n, name + "/"))
                return true;
        }
        return false;
    }
};
