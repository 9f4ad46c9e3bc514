// Path helpers: temporary folder and names, full paths, the current folder,
// the program's own path.
#include "FileObject.h"

#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace win32;

namespace
{
// Upper-case hexadecimal without leading zeros, so 0x2A becomes "2A" and a 16-bit number takes at
// most four digits.
std::u16string Hex(UINT v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return Utf8ToUtf16(buf);
}

std::string CurrentDirectory()
{
    std::vector<char> buf(PATH_MAX);
    // ERANGE means the path is longer than the buffer, so the buffer doubles and the call is
    // repeated. Another error ends the loop with an empty string, which GetCurrentDirectoryW takes
    // as failure.
    while (!::getcwd(buf.data(), buf.size()))
    {
        if (errno != ERANGE)
            return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}
} // namespace

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::u16string path = Utf8ToUtf16(UserTempDir());
    // Callers can append a file name directly, as the path handed out ends in '/'.
    if (path.empty() || path.back() != u'/')
        path.push_back(u'/');
    return CopyOut(path, lpBuffer, nBufferLength);
}

// Builds folder, up to three characters of prefix, a hexadecimal number and ".tmp". A nonzero
// uUnique fixes the number and leaves the disk alone; zero searches for a free number and leaves
// an empty file behind to reserve the name. The return value is the number used, and 0 means
// failure.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder(lpPathName);
    if (!folder.empty() && folder.back() != u'/')
        folder.push_back(u'/');
    std::u16string prefix = lpPrefixString ? std::u16string(lpPrefixString).substr(0, 3) : std::u16string();
    auto nameFor = [&](UINT n) { return folder + prefix + Hex(n) + u".tmp"; };
    // Tested with 0xFFFF because its four digits make the longest name possible. A length equal to
    // MAX_PATH is refused too, as the terminator needs a place.
    if (nameFor(0xFFFF).size() >= MAX_PATH)
    {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (uUnique != 0)
    {
        // Only the name is made; the file is not created.
        std::u16string name = nameFor(uUnique & 0xFFFF);
        name.copy(lpTempFileName, name.size());
        lpTempFileName[name.size()] = 0;
        return uUnique & 0xFFFF;
    }
    if (!IsDirectoryPath(folder.c_str()))
    {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Start somewhere different in each process and call, then take the first
    // number whose file can be created exclusively.
    static std::atomic<UINT> counter{0};
    // The shared counter moves on by 7919 with each search, so two calls in the same second of one
    // process start at different numbers.
    UINT start = static_cast<UINT>((::time(nullptr) ^ (::getpid() << 4)) + counter.fetch_add(7919)) & 0xFFFF;
    for (UINT i = 0; i < 0xFFFF; ++i)
    {
        // Maps onto 1 to 0xFFFF, leaving out 0 because that is the failure result. A start of
        // 0xFFFF gives 1, then 2, and the loop tries each number once.
        UINT n = ((start + i) % 0xFFFF) + 1;
        std::u16string name = nameFor(n);
        // O_EXCL makes the test for existence and the creation one step, so two processes cannot
        // both take the same name.
        int fd = ::open(Utf16ToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close(fd);
            name.copy(lpTempFileName, name.size());
            lpTempFileName[name.size()] = 0;
            SetLastError(ERROR_SUCCESS);
            return n;
        }
        // Only an existing file is a reason to try the next number; an error such as a missing
        // folder or no permission would come back for each of them.
        if (errno != EEXIST)
        {
            SetLastError(errno == ENOENT ? ERROR_DIRECTORY : Win32ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Makes a path absolute and tidies it without looking at the disk, so the file need not exist and
// links are not followed. With the current folder "/home/u", "../x/./y" becomes "/home/x/y".
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart)
{
    if (lpFilePart)
        *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName)
    {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string in(lpFileName);
    if (in[0] != u'/')
        in = Utf8ToUtf16(CurrentDirectory()) + u"/" + in;
    // Splitting loses a final '/', so it is remembered here and put back below: "/a//b/../c/"
    // gives "/a/c/".
    const bool trailing = in.back() == u'/';
    // Collapse "//", "." and ".." by text alone, as the file system is not asked.
    std::vector<std::u16string> parts;
    std::size_t i = 0;
    while (i < in.size())
    {
        std::size_t j = in.find(u'/', i);
        if (j == std::u16string::npos)
            j = in.size();
        std::u16string part = in.substr(i, j - i);
        if (part == u"..")
        {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != u".")
        {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::u16string out;
    for (auto& p : parts)
        out += u"/" + p;
    if (out.empty())
        out = u"/";
    else if (trailing)
        out += u"/";
    DWORD r = CopyOut(out, lpBuffer, nBufferLength);
    // The file part is set only when CopyOut returns exactly the path's length, and a path ending
    // in '/' has none. For "/a/c" the last '/' is at 2, so the pointer goes to index 3.
    if (r == out.size() && lpFilePart && out.back() != u'/')
        *lpFilePart = lpBuffer + out.find_last_of(u'/') + 1;
    return r;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::string cwd = CurrentDirectory();
    if (cwd.empty())
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return 0;
    }
    return CopyOut(Utf8ToUtf16(cwd), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName)
{
    if (!lpPathName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = NativePath(lpPathName);
    if (path.empty() || ::chdir(path.c_str()) != 0)
    {
        // With an empty path chdir is not called and errno would hold an unrelated value, so
        // ENOENT is used instead.
        int err = path.empty() ? ENOENT : errno;
        SetLastError(err == ENOTDIR  ? ERROR_DIRECTORY
                     : err == ENOENT ? MissingPathError(path)
                                     : Win32ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    // Only the program itself, named by a null module, has a path here.
    if (hModule)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::vector<char> buf(PATH_MAX);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return 0;
    }
    // readlink writes no terminator, so the string is built from the returned count.
    std::u16string path = Utf8ToUtf16(std::string(buf.data(), static_cast<std::size_t>(n)));
    if (!lpFilename || nSize == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path of exactly nSize characters is cut too, since the terminator needs a place. With
    // nSize 5, "/bin/x" becomes "/bin" and 5 is returned.
    if (path.size() >= nSize)
    {
        // Truncated, NUL-terminated, and the size of the buffer returned.
        path.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    path.copy(lpFilename, path.size());
    lpFilename[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

namespace
{
// Checks that the path exists and then returns it as the caller wrote it, not in its native form.
DWORD SamePath(LPCWSTR in, LPWSTR out, DWORD size)
{
    if (!in)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string path = NativePath(in);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
    {
        SetLastErrorFromErrno(path.empty() ? ENOENT : errno, path);
        return 0;
    }
    // The text is copied out of the input before anything is written, so the caller may pass one
    // buffer for both input and output. If that buffer already has room for the text and its
    // terminator, nothing needs writing.
    std::u16string text(in);
    if (out == in && size > text.size())
        return static_cast<DWORD>(text.size());
    return CopyOut(text, out, size);
}
} // namespace

// Names have one form here: the long and the short name are the name itself.
DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer)
{
    return SamePath(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer)
{
    return SamePath(lpszLongPath, lpszShortPath, cchBuffer);
}
