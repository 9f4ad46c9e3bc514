/*
 * Reads and writes settings files made of "[section]" headers and "key=value" lines. No state is
 * kept between calls: each one loads the whole file into an IniFile, finds the section's line
 * range and then the key's line. Readers hold the lock just for the load and then work on their
 * own copy. Writers hold it from Load to Save, change the list of lines in memory and replace the
 * file as a whole, so comments and lines they do not touch survive. Names are compared after
 * trimming and folding.
 */
#include "Platform/win32/Profile.h"

#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "RegistryHive.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// One writer at a time inside the process: read, change and replace.
std::mutex& FileLock()
{
    // The mutex is never destroyed, so calls made while static objects are being torn down at exit
    // can still lock it.
    static std::mutex* m = new std::mutex;
    return *m;
}

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

// Returns an empty string when the text is all blanks, as b then meets e.
std::u16string Trim(std::u16string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::u16string(s.substr(b, e - b));
}

// The form in which section and key names are compared. Both sides of a comparison must pass
// through here, or names that differ just in outer blanks would not match.
std::string Fold(std::u16string_view s) { return win32::reg::FoldName(Trim(s)); }

// The file's lines without their endings. Load sets crlf as soon as one line ends in CR LF, and
// Save then writes that ending after each line.
struct IniFile
{
    std::vector<std::u16string> lines;
    bool crlf = false;
};

// A name starting with '/' is used as it is. Another nonempty name is placed in a fixed folder
// below the user's configuration folder, and that folder is created first, even when the call just
// reads.
std::string ResolvePath(LPCWSTR name)
{
    std::string path = win32::Utf16ToUtf8(name);
    if (!path.empty() && path[0] != '/')
    {
        std::string folder = win32::UserConfigDir() + "/Vor Systems";
        win32::MakeFolders(folder);
        path = folder + "/" + path;
    }
    return path;
}

// Reads a file into lines; a missing file is empty.
bool Load(const std::string& path, IniFile* file, DWORD* error)
{
    file->lines.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        *error = Win32ErrorFromErrno(errno);
        return errno == ENOENT;
    }
    std::string bytes;
    char buf[8192];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
        bytes.append(buf, n);
    std::fclose(f);
    std::u16string text;
    // The bytes FF FE mark UTF-16 text with the low byte first; anything else is read as UTF-8,
    // with its own mark removed if there is one.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
    {
        // An odd last byte is dropped: 7 bytes, less the 2 of the mark, give 2 characters.
        text.resize((bytes.size() - 2) / 2);
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                            (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    }
    else
    {
        std::string_view v(bytes);
        if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF")
            v.remove_prefix(3);
        text = win32::Utf8ToUtf16(v);
    }
    std::size_t start = 0;
    // A final newline ends the last line and does not start another, so "a\r\nb\n" gives the two
    // lines "a" and "b". Blank lines inside the text are kept, because Save must write them back.
    while (start < text.size())
    {
        std::size_t nl = text.find(u'\n', start);
        std::size_t end = nl == std::u16string::npos ? text.size() : nl;
        std::size_t cut = end;
        // The test against start keeps an empty line from looking at the character before it,
        // which belongs to the previous line.
        if (cut > start && text[cut - 1] == u'\r')
        {
            --cut;
            file->crlf = true;
        }
        file->lines.emplace_back(text.substr(start, cut - start));
        start = end + 1;
    }
    return true;
}

// Writes the whole text to a temporary file and renames it over the old one, so a reader sees
// either the old file or the new one and a failed write leaves the old one in place. The caller
// must hold FileLock, because the temporary name differs between processes but not between
// threads.
bool Save(const std::string& path, const IniFile& file, DWORD* error)
{
    std::string out;
    for (const auto& line : file.lines)
    {
        out += win32::Utf16ToUtf8(std::u16string_view(line));
        out += file.crlf ? "\r\n" : "\n";
    }
    struct stat st;
    // The new file takes over the permission bits of the one it replaces. They are set again by
    // fchmod after writing, since open applies the process's umask to them.
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // The temporary file sits in the same folder as the target, because rename cannot move a file
    // to another file system.
    std::string temp = path + ".new-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
    {
        *error = errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
        return false;
    }
    std::size_t done = 0;
    // write may accept just part of the data, so the loop continues from the bytes already taken;
    // an interruption by a signal is simply tried again.
    while (done < out.size())
    {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            *error = Win32ErrorFromErrno(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, mode);
    // close can report a write error that came late, so the rename happens only after it succeeds.
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
    {
        *error = Win32ErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Accepts a header with text after the bracket: "[ Main ] x" has its ']' at 7, and the six
// characters between the brackets trim to "Main". "[]" is a header with an empty name.
bool SectionName(const std::u16string& line, std::u16string* name)
{
    std::u16string t = Trim(line);
    if (t.size() < 2 || t[0] != u'[')
        return false;
    std::size_t close = t.find(u']');
    if (close == std::u16string::npos)
        return false;
    *name = Trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

// Splits at the first '=', so "a = b = c" gives the key "a" and the value "b = c". Blank lines,
// lines starting with ';', headers and lines without '=' are not keys. Quotes stay on the value.
bool KeyLine(const std::u16string& line, std::u16string* key, std::u16string* value)
{
    std::u16string t = Trim(line);
    if (t.empty() || t[0] == u';' || t[0] == u'[')
        return false;
    std::size_t eq = t.find(u'=');
    if (eq == std::u16string::npos)
        return false;
    *key = Trim(std::u16string_view(t).substr(0, eq));
    *value = Trim(std::u16string_view(t).substr(eq + 1));
    return true;
}

// The line range [header, end) of the first section of the name; false when
// there is none.
bool FindSection(const IniFile& file, const std::string& fold, std::size_t* header, std::size_t* end)
{
    std::u16string name;
    // A later section with the same name is not looked at, for reading or for writing. The section
    // ends at the next header or at the end of the file.
    for (std::size_t i = 0; i < file.lines.size(); ++i)
        if (SectionName(file.lines[i], &name) && Fold(name) == fold)
        {
            *header = i;
            std::size_t j = i + 1;
            while (j < file.lines.size() && !SectionName(file.lines[j], &name))
                ++j;
            *end = j;
            return true;
        }
    return false;
}

// The index of the first line of the key within a section, or npos.
std::size_t FindKey(const IniFile& file, std::size_t header, std::size_t end, const std::string& fold)
{
    std::u16string key, value;
    for (std::size_t i = header + 1; i < end; ++i)
        if (KeyLine(file.lines[i], &key, &value) && Fold(key) == fold)
            return i;
    return std::u16string::npos;
}

// Removes one pair of matching quotes, which lets a value keep outer blanks: "' a '" in single
// quotes yields a blank, a and a blank. A lone quote or an unequal pair is left alone.
std::u16string Unquote(std::u16string value)
{
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// Copies a NUL-separated list (each item followed by NUL) with the final NUL
// and the truncation rule of lists.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    std::u16string all;
    for (const auto& item : items)
    {
        all += item;
        all.push_back(u'\0');
    }
    // The items "ab" and "c" take 5 characters with their terminators, so they fit from size 6 on,
    // and 5 is returned.
    if (all.size() + 1 <= size)
    {
        std::copy(all.begin(), all.end(), buffer);
        buffer[all.size()] = u'\0';
        // An empty list still gets two terminators where there is room, so a caller walking the
        // list finds its end.
        if (all.empty() && size > 1)
            buffer[1] = u'\0';
        return static_cast<DWORD>(all.size());
    }
    if (size < 2)
    {
        buffer[0] = u'\0';
        return 0;
    }
    // The last two places are kept for the terminators. With size 4, the items "ab" and "c" are
    // cut to "ab", and size - 2, here 2, is returned.
    std::copy(all.begin(), all.begin() + (size - 2), buffer);
    buffer[size - 2] = u'\0';
    buffer[size - 1] = u'\0';
    return size - 2;
}

DWORD CopyValue(const std::u16string& value, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    // One place is kept for the terminator: "hello" with size 4 is stored as "hel" and 3 is
    // returned.
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::copy(value.begin(), value.begin() + n, buffer);
    buffer[n] = u'\0';
    return static_cast<DWORD>(n);
}

// Reads a value; false when the key (or section, or file) is missing.
bool ReadValue(const IniFile& file, LPCWSTR app, LPCWSTR key, std::u16string* value)
{
    std::size_t header = 0, end = 0;
    if (!FindSection(file, Fold(app), &header, &end))
        return false;
    std::size_t line = FindKey(file, header, end, Fold(key));
    if (line == std::u16string::npos)
        return false;
    std::u16string k;
    // This split cannot fail, as FindKey has already accepted the same line.
    KeyLine(file.lines[line], &k, value);
    *value = Unquote(*value);
    return true;
}
} // namespace

// Three kinds of query share this call: without a section name it lists the sections, without a
// key name it lists the keys of one section, and with both it reads a value.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName)
{
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    IniFile file;
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard guard(FileLock());
        // A file that cannot be opened leaves the list of lines empty, so the lookups below find
        // nothing and the default is used.
        Load(ResolvePath(lpFileName), &file, &error);
    }
    if (!lpAppName)
    {
        std::vector<std::u16string> names;
        std::u16string name;
        for (const auto& line : file.lines)
            if (SectionName(line, &name))
                names.push_back(name);
        return CopyList(names, lpReturnedString, nSize);
    }
    if (!lpKeyName)
    {
        std::vector<std::u16string> keys;
        std::size_t header = 0, end = 0;
        if (FindSection(file, Fold(lpAppName), &header, &end))
        {
            std::u16string key, value;
            for (std::size_t i = header + 1; i < end; ++i)
                if (KeyLine(file.lines[i], &key, &value))
                    keys.push_back(key);
        }
        return CopyList(keys, lpReturnedString, nSize);
    }
    std::u16string value;
    if (!ReadValue(file, lpAppName, lpKeyName, &value))
    {
        value = lpDefault ? std::u16string(lpDefault) : std::u16string();
        // Blanks at the end of the default are removed, while those at its start stay.
        while (!value.empty() && IsBlank(value.back()))
            value.pop_back();
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return CopyValue(value, lpReturnedString, nSize);
}

// Returns the default when the value is missing, but a value that is present without leading
// digits gives 0. Reading stops at the first character that is no digit, so "12px" gives 12.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName)
{
    if (!lpFileName || !lpAppName || !lpKeyName)
        return static_cast<UINT>(nDefault);
    IniFile file;
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard guard(FileLock());
        Load(ResolvePath(lpFileName), &file, &error);
    }
    std::u16string value;
    if (!ReadValue(file, lpAppName, lpKeyName, &value))
        return static_cast<UINT>(nDefault);
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    unsigned base = 10;
    // Needs a character after the '0', so a plain "0" is read as decimal.
    if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X'))
    {
        base = 16;
        i += 2;
    }
    std::uint32_t n = 0;
    for (; i < value.size(); ++i)
    {
        char16_t c = value[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // Unsigned arithmetic wraps on overflow, so 4294967297 reads as 1.
        n = n * base + digit;
    }
    // A negative number is returned as its two's complement: "-0x1F" collects 31 and gives
    // 0xFFFFFFE1.
    return negative ? static_cast<UINT>(0u - n) : static_cast<UINT>(n);
}

// A null key removes the whole section, a null string removes one key, and otherwise the key is
// set. Removing something that is not there succeeds without writing the file.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    if (!lpFileName || (!lpAppName && (lpKeyName || lpString)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpAppName)
        return TRUE; // nothing is cached: the flush has nothing to do
    std::string path = ResolvePath(lpFileName);
    // Held until the function returns, so that no other writer of this process can change the file
    // between Load and Save and have its change overwritten.
    std::lock_guard guard(FileLock());
    IniFile file;
    DWORD error = ERROR_SUCCESS;
    if (!Load(path, &file, &error))
    {
        SetLastError(error);
        return FALSE;
    }
    std::size_t header = 0, end = 0;
    bool hasSection = FindSection(file, Fold(lpAppName), &header, &end);
    if (!lpKeyName)
    {
        if (!hasSection)
            return TRUE;
        file.lines.erase(file.lines.begin() + header, file.lines.begin() + end);
    }
    else if (!lpString)
    {
        if (!hasSection)
            return TRUE;
        std::size_t line = FindKey(file, header, end, Fold(lpKeyName));
        if (line == std::u16string::npos)
            return TRUE;
        file.lines.erase(file.lines.begin() + line);
    }
    else
    {
        std::u16string keyName = Trim(lpKeyName);
        std::u16string newLine = keyName + u"=" + lpString;
        if (!hasSection)
        {
            file.lines.push_back(u"[" + Trim(lpAppName) + u"]");
            file.lines.push_back(newLine);
        }
        else if (std::size_t line = FindKey(file, header, end, Fold(lpKeyName)); line != std::u16string::npos)
        {
            std::u16string key, value;
            KeyLine(file.lines[line], &key, &value);
            file.lines[line] = key + u"=" + lpString; // the key keeps its spelling
        }
        else
        {
            // After the section's last non-blank line.
            std::size_t at = end;
            // Keeps the blank lines that separate two sections behind the new key. With the header
            // at 3, a key at 4, a blank line at 5 and end at 6, the key goes in at 5. In a section
            // without content it lands right after the header.
            while (at > header + 1 && Trim(file.lines[at - 1]).empty())
                --at;
            file.lines.insert(file.lines.begin() + at, newLine);
        }
    }
    if (!Save(path, file, &error))
    {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName)
{
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

// Returns the section's keys as trimmed "key=value" items, leaving out comments. Unlike a single
// value read through ReadValue, these keep their quotes.
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName)
{
    if (!lpFileName || !lpAppName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    IniFile file;
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard guard(FileLock());
        Load(ResolvePath(lpFileName), &file, &error);
    }
    std::vector<std::u16string> lines;
    std::size_t header = 0, end = 0;
    if (FindSection(file, Fold(lpAppName), &header, &end))
    {
        std::u16string key, value;
        for (std::size_t i = header + 1; i < end; ++i)
            if (KeyLine(file.lines[i], &key, &value))
                lines.push_back(key + u"=" + value);
    }
    return CopyList(lines, lpReturnedString, nSize);
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    if (!lpFileName || !lpAppName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Must come before the lock below, because the called function takes the same mutex, which
    // cannot be locked twice by one thread.
    if (!lpString)
        return WritePrivateProfileStringW(lpAppName, nullptr, nullptr, lpFileName);
    std::vector<std::u16string> lines;
    // Walks items that each end in NUL until an empty one: "a=1", NUL, "b=2", NUL, NUL gives two
    // lines.
    for (const WCHAR* p = lpString; *p; p += std::char_traits<char16_t>::length(p) + 1)
        lines.emplace_back(p);
    std::string path = ResolvePath(lpFileName);
    std::lock_guard guard(FileLock());
    IniFile file;
    DWORD error = ERROR_SUCCESS;
    if (!Load(path, &file, &error))
    {
        SetLastError(error);
        return FALSE;
    }
    std::size_t header = 0, end = 0;
    if (FindSection(file, Fold(lpAppName), &header, &end))
    {
        // The header line stays and everything below it in the section is replaced, comments and
        // blank lines included.
        file.lines.erase(file.lines.begin() + header + 1, file.lines.begin() + end);
        file.lines.insert(file.lines.begin() + header + 1, lines.begin(), lines.end());
    }
    else
    {
        file.lines.push_back(u"[" + Trim(lpAppName) + u"]");
        file.lines.insert(file.lines.end(), lines.begin(), lines.end());
    }
    if (!Save(path, file, &error))
    {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
