/*
 * Moves files and folders into a trash made of a "files" and an "info" folder, the latter holding
 * a record of each item's path and deletion time. FindTrash picks a trash on the item's own
 * volume, because the move is a rename and cannot cross volumes, and Prepare makes its folders.
 * MoveToTrashAs then claims a free name by creating the record, and only after that moves the
 * item. Failures come back as Win32 error codes, and 0 means success.
 */
#include "Platform/win32/Trash.h"

#include "Platform/win32/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr mode_t kTrashMode = 0700;
constexpr int kMostNameTries = 10000;

struct Trash
{
    std::string top;  // the volume's top folder; empty for the home trash
    std::string root; // the trash folder holding "files" and "info"
};

// lstat does not follow links, so a link to a folder does not count as one.
bool IsPlainFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The highest folder above `path` on the same volume.
std::string TopOf(const std::string& path, dev_t device)
{
    std::string top = path;
    // Needs an absolute path, so that the climb can end at "/". If /mnt/usb is a volume of its
    // own, /mnt/usb/a/b gives /mnt/usb, as /mnt has another device number.
    while (top != "/")
    {
        const std::string parent = ParentOf(top);
        struct stat st;
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// A trash folder with its two sub-folders, made when missing; false when it
// cannot be, or when any of them is a link.
bool Prepare(const std::string& root)
{
    struct stat st;
    if (::lstat(root.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : !MakeFolders(root, kTrashMode))
        return false;
    for (const char* part : {"/files", "/info"})
    {
        const std::string folder = root + part;
        // EEXIST is let through because another process may have just made the folder; the test
        // below decides whether it really is one.
        if (!IsPlainFolder(folder) && ::mkdir(folder.c_str(), kTrashMode) != 0 && errno != EEXIST)
            return false;
        if (!IsPlainFolder(folder))
            return false;
    }
    return IsPlainFolder(root);
}

// The trash for an item (absolute path); false when none can be used.
bool FindTrash(const std::string& path, Trash& trash, DWORD& error)
{
    struct stat item, home;
    // A link is judged by the volume it lies on, not by that of its target.
    if (::lstat(path.c_str(), &item) != 0)
    {
        error = Win32ErrorFromErrno(errno);
        return false;
    }
    const std::string data = UserDataDir();
    if (::stat(data.c_str(), &home) == 0 && home.st_dev == item.st_dev)
    {
        trash = Trash{"", data + "/Trash"};
        if (Prepare(trash.root))
            return true;
        // Items of the home volume go nowhere else.
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    const std::string top = TopOf(ParentOf(path), item.st_dev);
    const std::string uid = std::to_string(::getuid());
    // The top "/" is left out when joining, so that the path does not begin with two slashes.
    const std::string shared = (top == "/" ? "" : top) + "/.Trash";
    struct stat st;
    // A shared trash counts only when it is a sticky folder of its own, not a link.
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
        Prepare(shared + "/" + uid))
    {
        trash = Trash{top, shared + "/" + uid};
        return true;
    }
    const std::string own = (top == "/" ? "" : top) + "/.Trash-" + uid;
    // The name may already be taken, so an existing entry counts only when it is a real folder
    // owned by this user.
    if (::lstat(own.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()))
    {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    if (::lstat(own.c_str(), &st) != 0 && ::mkdir(own.c_str(), kTrashMode) != 0)
    {
        error = ERROR_NOT_SAME_DEVICE;
        return false;
    }
    if (!Prepare(own))
    {
        error = ERROR_NOT_SAME_DEVICE;
        return false;
    }
    trash = Trash{top, own};
    return true;
}

// Percent-encodes all but the unreserved characters and '/'.
std::string Encode(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned, so that c >> 4 stays within 0 to 15 for those above 127 too. A
    // space (0x20) becomes %20.
    for (unsigned char c : path)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain)
            out += char(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The number goes before the last extension and starts at 2: a.txt gives a.txt, a_2.txt, a_3.txt.
// A leading dot starts no extension, so .profile gives .profile_2.
std::string CandidateName(const std::string& name, int attempt)
{
    if (attempt == 0)
        return name;
    const std::size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    return stem + "_" + std::to_string(attempt + 1) + extension;
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return path;
    return std::string(here) + "/" + path;
}

// A trailing slash would make lstat follow a link and would leave the item's name empty. The root
// keeps its slash.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

// Asking has an effect: FindTrash makes missing trash folders. The result is empty when there is
// no usable trash.
std::string TrashFolderFor(const std::string& path)
{
    Trash trash;
    DWORD error = 0;
    return FindTrash(WithoutTrailingSlashes(Absolute(path)), trash, error) ? trash.root + "/files" : std::string();
}

DWORD MoveToTrash(const std::string& given)
{
    return MoveToTrashAs(given, given);
}

DWORD MoveToTrashAs(const std::string& given, const std::string& recordedAs)
{
    const std::string path = WithoutTrailingSlashes(Absolute(given));
    const std::string shown = WithoutTrailingSlashes(Absolute(recordedAs));
    Trash trash;
    DWORD error = 0;
    // For the root FindTrash does not run, error stays 0 and access denied is returned.
    if (path == "/" || shown == "/" || !FindTrash(path, trash, error))
        return error ? error : ERROR_ACCESS_DENIED;
    // The path as the record keeps it: relative to the volume's top for a volume's trash.
    std::string recorded = shown;
    // With the top /mnt/usb, /mnt/usb/a/b.txt is recorded as a/b.txt. A path outside the top stays
    // absolute, as it does for the home trash.
    if (!trash.top.empty() && trash.top != "/" && shown.rfind(trash.top + "/", 0) == 0)
        recorded = shown.substr(trash.top.size() + 1);
    else if (trash.top == "/")
        recorded = shown.substr(1);
    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record = "[Trash Info]\nPath=" + Encode(recorded) + "\nDeletionDate=" + when + "\n";
    const std::string name = shown.substr(shown.find_last_of('/') + 1);
    for (int attempt = 0; attempt < kMostNameTries; ++attempt)
    {
        const std::string chosen = CandidateName(name, attempt);
        const std::string info = trash.root + "/info/" + chosen + ".trashinfo";
        // O_EXCL makes creating the record the claim on the name: of two processes trying the same
        // one, only one succeeds and the other goes on to the next.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return Win32ErrorFromErrno(errno);
        }
        // A short write counts as a failure, so no cut-off record is kept.
        const bool written = ::write(fd, record.data(), record.size()) == ssize_t(record.size());
        const bool closed = ::close(fd) == 0;
        if (!written || !closed)
        {
            ::unlink(info.c_str());
            return ERROR_WRITE_FAULT;
        }
        const std::string target = trash.root + "/files/" + chosen;
        // RENAME_NOREPLACE refuses to overwrite an item already in the trash.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        // Saved at once, because unlink may change errno.
        const int failure = errno;
        ::unlink(info.c_str());
        if (failure == EEXIST)
            continue; // a file without its record holds the name
        return failure == EXDEV ? ERROR_NOT_SAME_DEVICE : Win32ErrorFromErrno(failure);
    }
    // Reached when all 10000 names were taken.
    return ERROR_FILE_EXISTS;
}
} // namespace win32
