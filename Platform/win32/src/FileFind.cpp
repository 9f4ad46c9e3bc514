// Finding files by pattern, and file attributes (with the ".hidden" list).
#include "FileObject.h"
#include "HiddenLists.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <dirent.h>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32
{
namespace
{
constexpr char kHiddenList[] = ".hidden";

// Upper-cases one UTF-16 unit. Surrogates stay as they are, so characters outside the 16-bit range
// compare exactly, and a result that would not fit one unit is dropped in favour of the original.
char16_t FoldCase(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    // Uses its own locale, made once, so folding does not depend on the program's current one. If
    // it cannot be made, just ASCII is folded.
    static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8)
        return c;
    wint_t u = ::towupper_l(static_cast<wint_t>(c), utf8);
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

std::u16string Folded(std::u16string_view s)
{
    std::u16string r(s);
    for (auto& c : r)
        c = FoldCase(c);
    return r;
}

// '*' matches any run (also empty), '?' any one unit; both patterns folded.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name)
{
    // starP is the latest star and starN the place in the name where its run currently ends. On a
    // mismatch the star takes one more unit and matching resumes behind it. With *AB against AAB,
    // the star first takes nothing, B fails against the second A, then the star takes one A and AB
    // matches.
    std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n]))
        {
            ++p;
            ++n;
        }
        else if (p < pattern.size() && pattern[p] == u'*')
        {
            starP = p++;
            starN = n;
        }
        else if (starP != std::u16string_view::npos)
        {
            p = starP + 1;
            n = ++starN;
        }
        else
        {
            return false;
        }
    }
    // Stars left over at the end of the pattern match the empty run.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Rewrites the folder's ".hidden" list with the name added or removed.
bool EditHiddenList(const std::string& folder, const std::string& name, bool add)
{
    auto names = ReadHiddenList(folder);
    auto it = std::find(names.begin(), names.end(), name);
    // The list already says what is wanted, so the file is not touched.
    if ((it != names.end()) == add)
        return true;
    if (add)
        names.push_back(name);
    else
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
    const std::string list = folder + "/" + kHiddenList;
    // The new list is written next to the old one and renamed over it, so a reader sees either the
    // old list or the new one, not a half-written file. The process id keeps two processes from
    // sharing a temporary file.
    const std::string tmp = list + ".lumio-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (auto& n : names)
            out << n << '\n';
        // Flushing before the rename brings write errors to light while the old list is still in
        // place.
        if (!out.flush())
        {
            ::unlink(tmp.c_str());
            return false;
        }
    }
    const bool renamed = ::rename(tmp.c_str(), list.c_str()) == 0;
    if (!renamed)
        ::unlink(tmp.c_str());
    ForgetHiddenList(folder);
    return renamed;
}

// /a/b.txt gives /a and b.txt, /x gives / and x, and a bare x gives "." and x. A path that ends in
// a slash gives an empty name, which callers test for.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        name = path;
    }
    else
    {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

struct Entry
{
    std::u16string name;
    // Kept next to the name so that sorting need not fold both names again for each comparison.
    std::u16string folded;
    WIN32_FIND_DATAW data;
};

// Fills d for one entry of the folder. False means that the entry is gone or its name is too long
// for cFileName.
bool FillFindData(const std::string& folder, const std::string& name, const std::vector<std::string>& hidden,
                  WIN32_FIND_DATAW& d)
{
    const std::string full = folder == "/" ? "/" + name : folder + "/" + name;
    // One statx; a link whose target is gone reports the link itself.
    struct stat st;
    FileTimes t;
    // Describes the target of a link. For a dangling link it falls back to the link itself and
    // uses its modification time for all three times.
    if (!FactsOfPath(full, st, t))
    {
        if (::lstat(full.c_str(), &st) != 0)
            return false;
        t.creation = t.access = t.write = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    d = {};
    // The empty name switches off the hidden test in AttributesOf. The test is made below against
    // the list the caller passed in, so a long listing needs no lookup per entry.
    DWORD attrs = AttributesOf(st, folder, "");
    if (name != "." && name != ".." &&
        (name[0] == '.' || std::find(hidden.begin(), hidden.end(), name) != hidden.end()))
    {
        // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it goes when another bit is added.
        attrs = (attrs & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN;
    }
    d.dwFileAttributes = attrs;
    d.ftCreationTime = t.creation;
    d.ftLastAccessTime = t.access;
    d.ftLastWriteTime = t.write;
    const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    // The size is split into two 32-bit halves: 5 GiB, or 0x140000000, gives high 1 and low
    // 0x40000000.
    d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d.nFileSizeLow = static_cast<DWORD>(size);
    std::u16string wide = Utf8ToUtf16(name);
    // A name of MAX_PATH units would leave no room for the terminator. That terminator comes from
    // zeroing d above, as copy adds none.
    if (wide.size() >= MAX_PATH)
        return false;
    wide.copy(d.cFileName, wide.size());
    return true;
}

// A symbolic link is listed with its target's facts and, as a reparse point
// is on Windows, marked, so that a walk can decline to follow it.
void MarkLink(WIN32_FIND_DATAW& d)
{
    d.dwFileAttributes = (d.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
}

// A search in progress: the complete result list, taken when the search began, and the index of
// the next entry to hand out. Files that appear or vanish later do not change it.
class FindObject : public KernelObject
{
public:
    const char* KindName() const override { return "Find"; }
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};
} // namespace

bool NameIsListedInHiddenFile(const std::string& folder, const std::string& name)
{
    return HiddenListHas(folder, name);
}

// Builds Windows attributes from a stat result. An empty name skips the hidden test, and folder is
// then unused. FILE_ATTRIBUTE_NORMAL is returned when no other bit applies.
DWORD AttributesOf(const struct stat& st, const std::string& folder, const std::string& name)
{
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        a |= FILE_ATTRIBUTE_DEVICE;
    // Looks at the owner's write bit alone, not at what the calling user may do: 0444 is
    // read-only, 0644 is not.
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name != "." && name != ".." &&
        (name[0] == '.' || NameIsListedInHiddenFile(folder, name)))
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

} // namespace win32

using namespace win32;

// Collects all matches at once, returns the first and leaves the rest to FindNextFileW through the
// handle. Wildcards count in the last path component; the folder part is taken literally.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    if (!lpFileName || !lpFindFileData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = NativePath(lpFileName);
    std::string folder, pattern;
    SplitPath(path, folder, pattern);
    // Happens when the path is empty or ends in a slash, so that there is no name to look for.
    if (pattern.empty())
    {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    const bool wild = pattern.find_first_of("*?") != std::string::npos;
    if (!wild)
    {
        // A plain name is looked up as it is (names are case-sensitive here).
        WIN32_FIND_DATAW d;
        struct stat st;
        // lstat looks at the entry itself, which FillFindData does not do for a link with a live
        // target. It also provides the errno for a missing name.
        if (::lstat(path.c_str(), &st) != 0)
        {
            SetLastErrorFromErrno(errno, path);
            return INVALID_HANDLE_VALUE;
        }
        auto hidden = HiddenListOf(folder);
        if (!FillFindData(folder, pattern, hidden, d))
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (S_ISLNK(st.st_mode))
            MarkLink(d);
        find->entries.push_back(d);
    }
    else
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
        {
            // Saved at once, before later calls can overwrite errno. A missing folder is reported
            // as a missing path, not as a missing file.
            int err = errno;
            SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err));
            return INVALID_HANDLE_VALUE;
        }
        // A volume's root has no "." and ".." entries to report.
        struct stat self, parent;
        // The folder is a root if its parent lies on another device, as at a mount point, or if it
        // is its own parent, as with "/".
        const bool volumeRoot = ::stat(folder.c_str(), &self) == 0 &&
                                ::stat((folder + "/..").c_str(), &parent) == 0 &&
                                (self.st_dev != parent.st_dev || self.st_ino == parent.st_ino);
        std::u16string pat = Folded(Utf8ToUtf16(pattern));
        // Without this, names that contain no dot would fail to match.
        if (pat == u"*.*")
            pat.resize(1); // "*.*" lists everything, as "*" does
        auto hidden = HiddenListOf(folder);
        std::vector<Entry> found;
        while (dirent* e = ::readdir(dir))
        {
            std::string name = e->d_name;
            if (volumeRoot && (name == "." || name == ".."))
                continue;
            std::u16string folded = Folded(Utf8ToUtf16(name));
            if (!WildcardMatch(pat, folded))
                continue;
            Entry entry;
            if (!FillFindData(folder, name, hidden, entry.data))
                continue; // vanished meanwhile
            struct stat own;
            // The type from readdir saves a call per entry. Some file systems report DT_UNKNOWN,
            // and then lstat has to decide.
            if (e->d_type == DT_LNK ||
                (e->d_type == DT_UNKNOWN && ::lstat((folder + "/" + name).c_str(), &own) == 0 && S_ISLNK(own.st_mode)))
                MarkLink(entry.data);
            entry.name = Utf8ToUtf16(name);
            entry.folded = std::move(folded);
            found.push_back(std::move(entry));
        }
        ::closedir(dir);
        auto rank = [](const std::u16string& n) { return n == u"." ? 0 : n == u".." ? 1 : 2; };
        // readdir gives no useful order, so entries are sorted: "." and ".." first, then by folded
        // name. Names that differ just in case are ordered by their exact units, so README comes
        // before readme.
        std::sort(found.begin(), found.end(),
                  [&](const Entry& a, const Entry& b)
                  {
                      if (rank(a.name) != rank(b.name))
                          return rank(a.name) < rank(b.name);
                      if (a.folded != b.folded)
                          return a.folded < b.folded;
                      return a.name < b.name;
                  });
        for (auto& e : found)
            find->entries.push_back(e.data);
        if (find->entries.empty())
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *lpFindFileData = find->entries[0];
    // Entry 0 has just been handed out.
    find->next = 1;
    HANDLE h = RegisterHandle(std::move(find));
    SetLastError(ERROR_SUCCESS);
    return h;
}

// The end of the list is checked before the output pointer, and a null pointer does not use up an
// entry.
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    auto find = LookupHandleAs<FindObject>(hFindFile);
    if (!find)
        return FALSE;
    if (find->next >= find->entries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    if (!lpFindFileData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!LookupHandleAs<FindObject>(hFindFile))
        return FALSE;
    return CloseHandle(hFindFile);
}

// ---- attributes ------------------------------------------------------------------

namespace
{
// The native path of a name asked about, without trailing separators.
std::string AttributePath(LPCWSTR name)
{
    std::string path = NativePath(name);
    // A trailing slash would make SplitPath return an empty name and lose the hidden test. The
    // size check keeps "/" itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// One stat of that path; false with the last error set when it fails.
bool StatAttributePath(const std::string& path, struct stat& st)
{
    // stat follows links, so the attribute functions describe the target and fail on a dangling
    // link.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
    {
        SetLastErrorFromErrno(path.empty() ? ENOENT : errno, path);
        return false;
    }
    return true;
}
} // namespace

// A link is reported as its target, without the reparse mark that FindFirstFileW adds.
DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    // One stat: the attributes need no times.
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = AttributePath(lpFileName);
    struct stat st;
    if (!StatAttributePath(path, st))
        return INVALID_FILE_ATTRIBUTES;
    std::string folder, name;
    SplitPath(path, folder, name);
    return AttributesOf(st, folder, name);
}

// Works like GetFileAttributesW but leaves out the hidden bit and so the hidden list lookup. A
// file that is merely hidden comes back as FILE_ATTRIBUTE_NORMAL.
DWORD win32::GetOwnFileAttributes(LPCWSTR path)
{
    if (!path)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string native = AttributePath(path);
    struct stat st;
    if (!StatAttributePath(native, st))
        return INVALID_FILE_ATTRIBUTES;
    // No name: no hidden mark.
    return AttributesOf(st, std::string(), std::string());
}

// Fills in the same attributes as GetFileAttributesW, plus times and size. Directories report size
// 0, and other information levels are refused.
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID lpFileInformation)
{
    if (!lpFileName || !lpFileInformation || level != GetFileExInfoStandard)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = AttributePath(lpFileName);
    // One statx for the kind, size and times.
    struct stat st;
    FileTimes t;
    if (path.empty() || !FactsOfPath(path, st, t))
    {
        SetLastErrorFromErrno(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    std::string folder, name;
    SplitPath(path, folder, name);
    auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    d->dwFileAttributes = AttributesOf(st, folder, name);
    d->ftCreationTime = t.creation;
    d->ftLastAccessTime = t.access;
    d->ftLastWriteTime = t.write;
    const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

// Acts on the read-only and hidden bits and ignores the others. The mode is changed first, so it
// stays changed if updating the hidden list then fails.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = AttributePath(lpFileName);
    struct stat st;
    if (!StatAttributePath(path, st))
        return FALSE;
    mode_t mode = st.st_mode & 07777;
    // Read-only removes write permission for everyone, but clearing it gives it back to the owner
    // alone: 0664 becomes 0444 and then 0644.
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    // Skipping a chmod that changes nothing lets the call succeed for a file the user may not
    // chmod.
    if (wanted != mode && ::chmod(path.c_str(), wanted) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    std::string folder, name;
    SplitPath(path, folder, name);
    // The name is empty for "/", which has no parent folder whose list could hold it.
    if (name != "." && name != ".." && !name.empty())
    {
        // A dot name is hidden by its name alone; others through the list.
        const bool hide = dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
        const bool listed = NameIsListedInHiddenFile(folder, name);
        // Hiding adds a name that is neither listed nor dotted; unhiding removes a listed one.
        // Unhiding .x when it is not listed therefore succeeds without a change, and the file
        // stays hidden.
        const bool change = hide ? (!listed && name[0] != '.') : listed;
        if (change && !EditHiddenList(folder, name, hide))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return TRUE;
}
