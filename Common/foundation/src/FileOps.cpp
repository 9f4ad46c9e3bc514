#include "Common/foundation/FileOps.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/WideString.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
bool Put(const std::u16string& text, LPWSTR out, int size)
{
    if (!out || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
    out[text.size()] = 0;
    return true;
}

bool Exists(const std::u16string& path) { return win32::PathExists(path.c_str()); }

// The pieces of a path between its separators, and how many leading pieces
// are a network server and share that are never created.
std::vector<std::u16string> Pieces(const std::u16string& path, std::size_t& fixedPieces, bool& absolute)
{
    std::vector<std::u16string> pieces;
    std::size_t at = 0;
    fixedPieces = 0;
    absolute = !path.empty() && path[0] == u'/';
    if (path.size() >= 2 && path[0] == u'/' && path[1] == u'/')
    {
        at = 2;
        fixedPieces = 2;
    }
    while (at <= path.size())
    {
        std::size_t slash = path.find(u'/', at);
        std::u16string piece = path.substr(at, slash == std::u16string::npos ? std::u16string::npos : slash - at);
        if (!piece.empty())
            pieces.push_back(piece);
        if (slash == std::u16string::npos)
            break;
        at = slash + 1;
    }
    return pieces;
}

bool IsSymbolicLink(const std::u16string& path)
{
    struct stat st;
    return ::lstat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::u16string DriveRoot(int drive)
{
    if (drive < 0)
        return {};
    DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    std::vector<WCHAR> buf(needed + 1);
    if (GetLogicalDriveStringsW(needed, buf.data()) == 0)
        return {};
    const WCHAR* p = buf.data();
    for (int i = 0; *p; ++i)
    {
        if (i == drive)
            return p;
        p += wcslen(p) + 1;
    }
    return {};
}
} // namespace

bool GetTempFilePath(LPWSTR out, LPCWSTR prefix)
{
    WCHAR folder[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH)
        return false;
    return GetTempFileNameW(folder, prefix, 0, out) != 0;
}

bool IsFolderWritable(LPCWSTR folder)
{
    WCHAR name[MAX_PATH];
    if (!folder || GetTempFileNameW(folder, u"vor", 0, name) == 0)
        return false;
    DeleteFileW(name);
    return true;
}

bool CreateDirectoryPath(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::u16string p = pathutil::WithoutTrailingSlash<char16_t>(path);
    std::size_t fixed;
    bool absolute;
    auto pieces = Pieces(p, fixed, absolute);
    std::u16string partial = fixed ? u"/" : u"";
    BOOL last = FALSE;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (!partial.empty() || absolute)
            partial += u'/';
        partial += pieces[i];
        if (i < fixed)
            continue;
        last = CreateDirectoryW(partial.c_str(), security);
    }
    return last != FALSE;
}

bool CreateFolderTree(LPCWSTR path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::u16string p(path);
    std::size_t fixed;
    bool absolute;
    auto pieces = Pieces(p, fixed, absolute);
    std::u16string partial = fixed ? u"/" : u"";
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (!partial.empty() || absolute)
            partial += u'/';
        partial += pieces[i];
        if (i < fixed || Exists(partial))
            continue;
        if (!CreateDirectoryW(partial.c_str(), nullptr))
            return false;
    }
    return win32::IsDirectoryPath(path);
}

bool CreateFolderTree(LPCSTR path)
{
    if (!path || std::strlen(path) >= MAX_PATH)
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return CreateFolderTree(win32::Utf8ToUtf16(path).c_str());
}

bool DeleteFolderTree(LPCWSTR folder)
{
    if (!folder || !*folder)
        return false;
    std::u16string base(folder);
    if (!Exists(base))
        return true;
    base = pathutil::WithoutTrailingSlash(std::move(base));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((base + u"/*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::u16string name(data.cFileName);
            if (name == u"." || name == u"..")
                continue;
            std::u16string child = base + u'/' + name;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsSymbolicLink(child))
                DeleteFolderTree(child.c_str());
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return RemoveDirectoryW(base.c_str()) != FALSE;
}

LPWSTR MakeUniqueFileName(LPCWSTR path, LPWSTR out, int outSize, WCHAR separator, int prefixMode)
{
    if (!path || !out)
        return nullptr;
    if (separator == 0)
        separator = u'_';
    std::u16string candidate(path);
    auto taken = [&](const std::u16string& c) {
        if (!prefixMode)
            return Exists(c);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((c + u"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        FindClose(find);
        return true;
    };
    while (taken(candidate))
    {
        std::size_t nameStart = candidate.find_last_of(u'/');
        nameStart = nameStart == std::u16string::npos ? 0 : nameStart + 1;
        std::size_t ext = candidate.find_last_of(u'.');
        if (ext == std::u16string::npos || ext < nameStart)
            ext = candidate.size();
        std::size_t digits = ext;
        while (digits > nameStart && candidate[digits - 1] >= u'0' && candidate[digits - 1] <= u'9')
            --digits;
        long long next = 2;
        std::size_t from = ext;
        if (digits < ext && digits > nameStart && candidate[digits - 1] == separator && ext - digits <= 9)
        {
            long long value = 0;
            for (std::size_t i = digits; i < ext; ++i)
                value = value * 10 + (candidate[i] - u'0');
            next = value + 1;
            from = digits - 1;
        }
        const std::u16string extension = candidate.substr(ext);
        candidate.resize(from);
        candidate += separator;
        candidate += win32::Utf8ToUtf16(std::to_string(next));
        candidate += extension;
        if (candidate.size() + 1 > static_cast<std::size_t>(outSize))
        {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
    }
    return Put(candidate, out, outSize) ? out : nullptr;
}

namespace
{
constexpr int kMaxBackupNumber = 1000;
constexpr int kMaxLinkHops = 40; // as the kernel follows them
constexpr char kTempTemplate[] = "VorXXXXXX";
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kUsualUmask = 022;

// The process's file-creation mask, read without changing it.
mode_t ProcessUmask()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return kUsualUmask;
    char line[256];
    unsigned mask = kUsualUmask;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1)
            break;
    std::fclose(status);
    return mode_t(mask);
}

void SetErrorFromErrno(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EACCES:
    case EPERM:
    case EROFS: SetLastError(ERROR_ACCESS_DENIED); break;
    case ENOSPC:
    case EDQUOT: SetLastError(ERROR_DISK_FULL); break;
    case EEXIST: SetLastError(ERROR_FILE_EXISTS); break;
    case ENAMETOOLONG: SetLastError(ERROR_FILENAME_EXCED_RANGE); break;
    default: SetLastError(ERROR_GEN_FAILURE); break;
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link); relative link texts count from the link's folder.
std::string FinalTarget(std::string path)
{
    for (int hops = 0; hops < kMaxLinkHops; ++hops)
    {
        struct stat s;
        if (::lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode))
            return path;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size() - 1);
        if (n <= 0)
            return path;
        const std::string link(text.data(), size_t(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return path;
}

bool SyncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The old file's mode, owner (where allowed) and extended attributes on the
// new one.
void CarryOver(const std::string& from, const std::string& to, const struct stat& old)
{
    ::chmod(to.c_str(), old.st_mode & 07777);
    // Giving the file away needs the right to; a failure keeps our owner.
    if (::chown(to.c_str(), old.st_uid, old.st_gid) != 0)
        (void)::chown(to.c_str(), uid_t(-1), old.st_gid);
    const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < got;)
    {
        const char* name = names.data() + at;
        at += ssize_t(std::strlen(name)) + 1;
        const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(size_t(length) + 1);
        const ssize_t read = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (read >= 0)
            ::setxattr(to.c_str(), name, value.data(), size_t(read), 0);
    }
}

// A file moved across file systems: copied beside the target, then renamed.
bool MoveAcross(const std::string& from, const std::string& to)
{
    return MoveFileExW(win32::Utf8ToUtf16(from).c_str(), win32::Utf8ToUtf16(to).c_str(), MOVEFILE_COPY_ALLOWED) !=
           FALSE;
}
// The new file's path (which must exist) and the file the target names in
// the end (through its links); false with the reason set otherwise.
bool ReplacementPaths(LPCWSTR target, LPCWSTR newFile, std::string& fresh, std::string& path)
{
    if (!target || !newFile || !*target || !*newFile)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    fresh = win32::Utf16ToUtf8(newFile);
    path = FinalTarget(win32::Utf16ToUtf8(target));
    struct stat freshFacts;
    if (::lstat(fresh.c_str(), &freshFacts) != 0)
    {
        SetErrorFromErrno(errno);
        return false;
    }
    return true;
}
} // namespace

bool ReplaceFileWithBackup(LPCWSTR target, LPCWSTR newFile)
{
    std::string fresh, path;
    if (!ReplacementPaths(target, newFile, fresh, path))
        return false;
    struct stat old;
    if (::stat(path.c_str(), &old) != 0)
    {
        if (errno != ENOENT)
        {
            SetErrorFromErrno(errno);
            return false;
        }
        if (::rename(fresh.c_str(), path.c_str()) != 0)
        {
            if (errno != EXDEV)
            {
                SetErrorFromErrno(errno);
                return false;
            }
            return MoveAcross(fresh, path);
        }
        SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
        return true;
    }
    CarryOver(path, fresh, old);
    // The backup is a second name of the old file: the target's name is
    // never empty, and the old bytes stay reachable until the new file is in.
    std::string backup = path + ".bak";
    for (int i = 1; ::link(path.c_str(), backup.c_str()) != 0; ++i)
    {
        if (errno != EEXIST || i > kMaxBackupNumber)
        {
            // No second name possible (a file system without hard links):
            // the rename below is atomic all the same.
            backup.clear();
            break;
        }
        backup = path + ".bak" + std::to_string(i);
    }
    SyncPath(fresh, O_RDONLY);
    if (::rename(fresh.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        if (!backup.empty())
            ::unlink(backup.c_str());
        SetErrorFromErrno(error);
        return false;
    }
    SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
    if (!backup.empty())
        ::unlink(backup.c_str());
    return true;
}

bool ReplaceFileFromTemp(LPCWSTR target, LPCWSTR temporary)
{
    std::string fresh, path;
    if (!ReplacementPaths(target, temporary, fresh, path))
        return false;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0)
        CarryOver(path, fresh, old);
    else if (errno != ENOENT)
    {
        SetErrorFromErrno(errno);
        return false;
    }
    SyncPath(fresh, O_RDONLY);
    if (::rename(fresh.c_str(), path.c_str()) != 0)
    {
        if (errno == EXDEV)
            SetLastError(ERROR_NOT_SAME_DEVICE);
        else
            SetErrorFromErrno(errno);
        return false;
    }
    SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
    return true;
}

bool MakeTempFileBeside(LPCWSTR path, LPWSTR out, int outSize)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string folder = FolderOf(FinalTarget(win32::Utf16ToUtf8(path)));
    std::string name = folder + "/" + kTempTemplate;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0)
    {
        SetErrorFromErrno(errno);
        return false;
    }
    // mkstemp makes the file for its owner alone; a file that replaces
    // nothing gets the mode a new file gets.
    ::fchmod(fd, kNewFileMode & ~ProcessUmask());
    ::close(fd);
    if (!Put(win32::Utf8ToUtf16(buffer.data()), out, outSize))
    {
        ::unlink(buffer.data());
        return false;
    }
    return true;
}

bool ExpandLongPath(LPCWSTR path, LPWSTR out, int outSize)
{
    if (!path)
        return false;
    std::u16string p(path);
    if (p.find(u'~') == std::u16string::npos)
        return Put(p, out, outSize);
    std::size_t slash = p.find_last_of(u'/');
    if (p.find_first_of(u"*?") != std::u16string::npos)
    {
        if (slash == std::u16string::npos)
            return Put(p, out, outSize);
        std::vector<WCHAR> folder(static_cast<std::size_t>(outSize > 0 ? outSize : 1));
        std::u16string folderPart = slash == 0 ? u"/" : p.substr(0, slash);
        if (!ExpandLongPath(folderPart.c_str(), folder.data(), outSize))
            return false;
        return Put(pathutil::JoinPath<char16_t>(folder.data(), p.substr(slash + 1)), out, outSize);
    }
    std::size_t fixed;
    bool absolute;
    auto pieces = Pieces(p, fixed, absolute);
    std::u16string result = fixed ? u"/" : u"";
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (!result.empty() || absolute)
            result += u'/';
        if (i < fixed)
        {
            result += pieces[i];
            continue;
        }
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((result + pieces[i]).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        FindClose(find);
        result += data.cFileName;
    }
    return Put(result, out, outSize);
}

LPSTR GetShortPathNarrow(LPCWSTR path)
{
    if (!path)
        return nullptr;
    std::u16string use(path);
    DWORD needed = GetShortPathNameW(path, nullptr, 0);
    if (needed > 0)
    {
        std::vector<WCHAR> buf(needed + 1);
        DWORD n = GetShortPathNameW(path, buf.data(), needed + 1);
        if (n > 0 && n <= needed)
            use.assign(buf.data(), n);
    }
    std::string narrow = win32::Utf16ToUtf8(use);
    return DupStringA(narrow.c_str());
}

bool GetFileTimeAndSize(LPCWSTR path, FILETIME* lastWrite, ULONGLONG* size)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    if (lastWrite)
        ok = GetFileTime(file, nullptr, nullptr, lastWrite) != FALSE;
    if (ok && size)
    {
        LARGE_INTEGER s;
        ok = GetFileSizeEx(file, &s) != FALSE;
        if (ok)
            *size = static_cast<ULONGLONG>(s.QuadPart);
    }
    CloseHandle(file);
    return ok;
}

bool GetFileCreationTime(LPCWSTR path, FILETIME* created)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileTime(file, created, nullptr, nullptr) != FALSE;
    CloseHandle(file);
    return ok;
}

bool SetFileCreationTime(LPCWSTR path, const FILETIME& created)
{
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = SetFileTime(file, &created, nullptr, nullptr) != FALSE;
    CloseHandle(file);
    return ok;
}

bool GetDiskFreeSpace(LPCWSTR path, ULONGLONG* availableToCaller, ULONGLONG* total)
{
    std::u16string root = path ? path : u"";
    if (!root.empty())
    {
        std::vector<WCHAR> buf(root.size() + 4096);
        wcscpy_s(buf.data(), buf.size(), root.c_str());
        if (GetRootOfPath(buf.data(), static_cast<int>(buf.size())))
            root = buf.data();
    }
    ULARGE_INTEGER avail{}, size{};
    if (!GetDiskFreeSpaceExW(root.empty() ? nullptr : root.c_str(), &avail, &size, nullptr))
        return false;
    if (availableToCaller)
        *availableToCaller = avail.QuadPart;
    if (total)
        *total = size.QuadPart;
    return true;
}

bool IsDriveReady(int drive)
{
    std::u16string root = DriveRoot(drive);
    if (root.empty())
        return false;
    DWORD serial = 0;
    return GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) != FALSE;
}

bool IsCDROMDrive(int drive)
{
    std::u16string root = DriveRoot(drive);
    return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_CDROM;
}

bool GetVolumeLabel(LPCWSTR root, LPWSTR out)
{
    if (!out)
        return false;
    WCHAR label[256];
    if (!GetVolumeInformationW(root, label, 256, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    label[11] = 0;
    return Put(label, out, 12);
}

bool GetCommonAppDataFolder(HMODULE module, LPCWSTR firstFolder, LPCWSTR secondFolder, LPWSTR out, int outSize,
                            BOOL create)
{
    {
        CSettingsKey key(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
        WCHAR common[MAX_PATH + 1] = {};
        DWORD size = sizeof(common) - sizeof(WCHAR);
        DWORD type = 0;
        if (key.QueryValueEx(u"Common AppData", &type, common, &size) == ERROR_SUCCESS && common[0])
        {
            std::u16string folder = std::u16string(common) + u'/' + (firstFolder ? firstFolder : u"") + u'/' +
                                    (secondFolder ? secondFolder : u"");
            if (Put(folder, out, outSize) && (!create || CreateFolderTree(out)))
                return true;
        }
    }
    WCHAR self[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(module, self, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return false;
    return GetFolderOfPath(self, out, outSize);
}

HRESULT GetDllVersion(LPCWSTR library, DWORD* major, DWORD* minor)
{
    if (!major || !minor)
        return E_INVALIDARG;
    if (!library || !*library)
        return E_FAIL;
    void* handle = ::dlopen(win32::Utf16ToUtf8(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return E_FAIL;
    HRESULT status = S_OK;
    auto entry = reinterpret_cast<DLLGETVERSIONPROC>(::dlsym(handle, "DllGetVersion"));
    if (!entry)
    {
        *major = 4;
        *minor = 0;
    }
    else
    {
        DLLVERSIONINFO info{};
        info.cbSize = sizeof info;
        status = entry(&info);
        if (SUCCEEDED(status))
        {
            *major = info.dwMajorVersion;
            *minor = info.dwMinorVersion;
        }
        else
            status = E_FAIL;
    }
    ::dlclose(handle);
    return status;
}
