#include "Platform/win32/WideString.h"
#include "Common/foundation/ShortcutFile.h"

#include "Platform/win32/Utf.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string NarrowText(const WCHAR* text) { return win32::Utf16ToUtf8(text); }
CWideString Wide(const std::string& text) { return CWideString(win32::Utf8ToUtf16(text).c_str()); }

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string JoinPath(const std::string& folder, const std::string& relative)
{
    if (!relative.empty() && relative[0] == '/')
        return relative;
    return folder == "/" ? "/" + relative : folder + "/" + relative;
}

bool ReadAll(const std::string& path, std::vector<unsigned char>& out, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out.size() <= limit;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string PercentDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '%' && i + 2 < s.size())
        {
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0)
            {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The value of key in section of an ini-style file ("[Section]", "Key=Value").
bool ReadIniValue(const std::string& path, const char* section, const char* key, std::string& value)
{
    std::vector<unsigned char> bytes;
    if (!ReadAll(path, bytes, 1 << 20))
        return false;
    std::string text(bytes.begin(), bytes.end());
    std::string wantedSection = std::string("[") + section + "]";
    bool inSection = false;
    size_t pos = 0;
    while (pos <= text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line = line.substr(first);
        if (line[0] == '[')
        {
            inSection = line == wantedSection;
            continue;
        }
        if (!inSection || line[0] == '#' || line[0] == ';')
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string k = line.substr(0, eq);
        while (!k.empty() && (k.back() == ' ' || k.back() == '\t'))
            k.pop_back();
        if (k == key)
        {
            value = line.substr(eq + 1);
            size_t v = value.find_first_not_of(" \t");
            value = v == std::string::npos ? std::string() : value.substr(v);
            return true;
        }
    }
    return false;
}

bool TargetFromUrl(const std::string& url, ShortcutTarget& target)
{
    if (url.empty())
        return false;
    if (url.rfind("file://", 0) == 0)
    {
        std::string rest = url.substr(7);
        size_t slash = rest.find('/'); // "file://host/path": the local host only
        if (slash == std::string::npos)
            return false;
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return false;
        target.path = Wide(PercentDecode(rest.substr(slash)));
        target.isUrl = false;
        return target.path.GetLength() > 0;
    }
    CWideString wide = Wide(url);
    if (!PathIsURLW(wide.GetText()))
        return false;
    target.path = wide;
    target.isUrl = true;
    return true;
}

// Little-endian readers over a checked range.
struct Reader
{
    const std::vector<unsigned char>& b;
    bool Has(size_t offset, size_t n) const { return offset <= b.size() && n <= b.size() - offset; }
    unsigned U16(size_t o) const { return b[o] | (b[o + 1] << 8); }
    unsigned U32(size_t o) const
    {
        return static_cast<unsigned>(b[o]) | (static_cast<unsigned>(b[o + 1]) << 8) |
               (static_cast<unsigned>(b[o + 2]) << 16) | (static_cast<unsigned>(b[o + 3]) << 24);
    }
    // A zero-terminated narrow string inside [offset, limit); false when it
    // runs past limit.
    bool Narrow(size_t offset, size_t limit, std::string& out) const
    {
        out.clear();
        for (size_t i = offset; i < limit && i < b.size(); ++i)
        {
            if (b[i] == 0)
                return true;
            out.push_back(static_cast<char>(b[i]));
        }
        return false;
    }
    bool Wide16(size_t offset, size_t limit, std::u16string& out) const
    {
        out.clear();
        for (size_t i = offset; i + 1 < limit && i + 1 < b.size(); i += 2)
        {
            char16_t c = static_cast<char16_t>(U16(i));
            if (c == 0)
                return true;
            out.push_back(c);
        }
        return false;
    }
};

const unsigned char LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : unsigned
{
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};
} // namespace

bool PathIsURLW(const WCHAR* text)
{
    if (!text)
        return false;
    int n = 0;
    for (; text[n] && text[n] != u':'; ++n)
    {
        WCHAR c = text[n];
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                  (n > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!ok)
            return false;
    }
    return text[n] == u':' && n >= 2;
}

bool ReadShellLink(const std::vector<unsigned char>& bytes, CWideString& localPath, CWideString& relativePath)
{
    Reader r{bytes};
    localPath = CWideString();
    relativePath = CWideString();
    if (!r.Has(0, 76) || r.U32(0) != 0x4C || std::memcmp(&bytes[4], LinkClsid, 16) != 0)
        return false;
    unsigned flags = r.U32(20);
    size_t pos = 76;
    if (flags & HasLinkTargetIDList)
    {
        if (!r.Has(pos, 2))
            return false;
        size_t size = r.U16(pos);
        if (!r.Has(pos + 2, size))
            return false;
        pos += 2 + size;
    }
    if (flags & HasLinkInfo)
    {
        if (!r.Has(pos, 28))
            return false;
        size_t infoSize = r.U32(pos);
        size_t headerSize = r.U32(pos + 4);
        unsigned infoFlags = r.U32(pos + 8);
        if (infoSize < 28 || headerSize < 28 || headerSize > infoSize || !r.Has(pos, infoSize))
            return false;
        size_t end = pos + infoSize;
        size_t baseOffset = r.U32(pos + 16);
        size_t suffixOffset = r.U32(pos + 24);
        if (infoFlags & 0x1) // VolumeIDAndLocalBasePath
        {
            std::u16string base16, suffix16;
            bool unicode = false;
            if (headerSize >= 0x24 && r.Has(pos, 0x24))
            {
                size_t baseU = r.U32(pos + 28), suffixU = r.U32(pos + 32);
                if (baseU && baseU < infoSize && r.Wide16(pos + baseU, end, base16))
                {
                    unicode = true;
                    if (suffixU && suffixU < infoSize)
                        r.Wide16(pos + suffixU, end, suffix16);
                }
            }
            if (!unicode)
            {
                std::string base, suffix;
                if (baseOffset < infoSize && r.Narrow(pos + baseOffset, end, base))
                {
                    if (suffixOffset && suffixOffset < infoSize)
                        r.Narrow(pos + suffixOffset, end, suffix);
                    base16 = win32::Utf8ToUtf16(base);
                    suffix16 = win32::Utf8ToUtf16(suffix);
                }
            }
            if (!base16.empty())
            {
                std::u16string joined = base16;
                if (!suffix16.empty())
                {
                    if (joined.back() != u'/' && joined.back() != u'\\' && suffix16.front() != u'/')
                        joined.push_back(u'/');
                    joined += suffix16;
                }
                localPath = CWideString(joined.c_str());
            }
        }
        pos = end;
    }
    // String data: each a 16-bit character count and the characters.
    const unsigned stringFlags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    for (unsigned f : stringFlags)
    {
        if (!(flags & f))
            continue;
        if (!r.Has(pos, 2))
            return localPath.GetLength() > 0;
        size_t chars = r.U16(pos);
        size_t size = (flags & IsUnicode) ? chars * 2 : chars;
        if (!r.Has(pos + 2, size))
            return localPath.GetLength() > 0;
        if (f == HasRelativePath)
        {
            std::u16string text;
            for (size_t i = 0; i < chars; ++i)
                text.push_back((flags & IsUnicode) ? static_cast<char16_t>(r.U16(pos + 2 + 2 * i))
                                                   : static_cast<char16_t>(bytes[pos + 2 + i]));
            if (!(flags & IsUnicode))
                text = win32::Utf8ToUtf16(std::string(bytes.begin() + static_cast<long>(pos) + 2,
                                               bytes.begin() + static_cast<long>(pos + 2 + chars)));
            relativePath = CWideString(text.c_str());
        }
        pos += 2 + size;
    }
    return localPath.GetLength() > 0 || relativePath.GetLength() > 0;
}

bool ResolveShortcut(const WCHAR* path, ShortcutTarget& target)
{
    if (!path || !*path)
        return false;
    std::string p = NarrowText(path);
    struct stat st{};
    if (lstat(p.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
    {
        std::vector<char> buf(4096);
        ssize_t n = readlink(p.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0)
            return false;
        target.path = Wide(JoinPath(FolderOf(p), std::string(buf.data(), static_cast<size_t>(n))));
        target.isUrl = false;
        return true;
    }
    if (!S_ISREG(st.st_mode))
        return false;
    if (EndsWithNoCase(p, ".desktop"))
    {
        std::string type, url;
        if (!ReadIniValue(p, "Desktop Entry", "Type", type) || type != "Link")
            return false;
        if (!ReadIniValue(p, "Desktop Entry", "URL", url))
            return false;
        return TargetFromUrl(url, target);
    }
    if (EndsWithNoCase(p, ".url"))
    {
        std::string url;
        if (!ReadIniValue(p, "InternetShortcut", "URL", url))
            return false;
        return TargetFromUrl(url, target);
    }
    if (EndsWithNoCase(p, ".lnk"))
    {
        std::vector<unsigned char> bytes;
        if (!ReadAll(p, bytes, 1 << 20))
            return false;
        CWideString local, relative;
        if (!ReadShellLink(bytes, local, relative))
            return false;
        if (local.GetLength() > 0)
        {
            target.path = local;
        }
        else
        {
            std::string rel = win32::Utf16ToUtf8(relative.GetText());
            for (char& c : rel)
                if (c == '\\')
                    c = '/';
            target.path = Wide(JoinPath(FolderOf(p), rel));
        }
        target.isUrl = false;
        return true;
    }
    return false;
}

// ---- writing ---------------------------------------------------------------------------

namespace
{
// A desktop entry's string value: a backslash and the control characters
// the format escapes, escaped.
std::string EntryValue(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.push_back(c);
        }
    return out;
}
} // namespace

std::string FileUrlOfPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool WriteDesktopLink(const WCHAR* linkFile, const WCHAR* target, const WCHAR* description)
{
    if (!linkFile || !*linkFile || !target || !*target)
        return false;
    const std::string link = Narrow(linkFile);
    const std::string to = Narrow(target);
    const bool isUrl = PathIsURLW(target);
    std::string name = to;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (!isUrl && name.size() > 1)
        name = name.substr(name.find_last_of('/') + 1);
    std::string text = "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + EntryValue(name) + "\n";
    if (description && *description)
        text += "Comment=" + EntryValue(Narrow(description)) + "\n";
    text += "URL=" + (isUrl ? EntryValue(to) : FileUrlOfPath(to)) + "\n";
    const std::string part = link + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        out.close();
        if (!out)
        {
            ::unlink(part.c_str());
            return false;
        }
    }
    if (::rename(part.c_str(), link.c_str()) != 0)
    {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}
