/*
 * Supplies the helpers behind the option tables: reading raw and text values, converting real
 * numbers, checking item-ID lists and building data-folder paths. ReadText builds on ReadBytes,
 * and both report a missing value by returning false, so the caller picks the default. Real
 * numbers use the classic locale in both directions, so a stored text still parses after the
 * user's locale changes.
 */
#include "Products/Lumio/app/src/OptionValues.h"

#include "Platform/win32/UserFolders.h"

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale>
#include <sstream>

namespace options
{
bool ReadBytes(const CSettingsKey& key, const WCHAR* name, std::vector<BYTE>& out)
{
    DWORD size = 0;
    // Asks for the size alone; the second query below fills the buffer.
    if (key.QueryValue(name, nullptr, &size) != ERROR_SUCCESS)
        return false;
    out.assign(size, 0);
    // A value of zero bytes exists but is empty, so it counts as read.
    if (size == 0)
        return true;
    if (key.QueryValue(name, out.data(), &size) != ERROR_SUCCESS)
        return false;
    out.resize(size);
    return true;
}

bool ReadText(const CSettingsKey& key, const WCHAR* name, CString& out)
{
    std::vector<BYTE> bytes;
    if (!ReadBytes(key, name, bytes))
        return false;
    // The division drops an odd last byte: 5 bytes give 2 characters.
    std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
    // The text ends at its first terminator.
    if (auto end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    out = CString(text);
    return true;
}

CString IndexedName(const WCHAR* pattern, int index)
{
    CString name;
    name.Format(pattern, index);
    return name;
}

CString FormatReal(double value)
{
    // "%f" in the C locale: the program writes '.' whatever the user's locale.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(6);
    out << value;
    return CString(out.str().c_str());
}

double ParseReal(const CString& text)
{
    std::string narrow = text.ToUtf8();
    std::istringstream in(narrow);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> std::ws >> value;
    // A comma ends the number here, so "1,5" reads as 1.0.
    return in.fail() ? 0.0 : value;
}

bool IsWholeItemIdList(const std::vector<BYTE>& bytes)
{
    // Each item starts with its own size, low byte first. For 04 00 AA BB 00 00 the walk goes from
    // 0 to 4, finds size 0 there and succeeds. Without the last two bytes, or with a size that
    // leads past the end, the loop runs out and the list is refused.
    size_t at = 0;
    while (at + 2 <= bytes.size())
    {
        size_t item = bytes[at] | (size_t{bytes[at + 1]} << 8);
        if (item == 0)
            return true;
        if (item < 2)
            return false; // an item holds at least its size field
        at += item;
    }
    return false;
}

WCHAR* NewTableString(const CString& text)
{
    WCHAR* copy = new WCHAR[text.GetLength() + 1];
    std::memcpy(copy, text.GetString(), (text.GetLength() + 1) * sizeof(WCHAR));
    return copy;
}

CString LocalAppDataFolder()
{
    return CString(win32::UserDataDir().c_str());
}

CString AppDataFolder()
{
    return CString(win32::UserDataDir().c_str());
}

CString JoinFolder(const CString& folder, const WCHAR* relative)
{
    if (folder.IsEmpty())
        return CString();
    std::u16string rel(relative);
    for (auto& c : rel)
        if (c == u'\\')
            c = u'/';
    std::u16string path = folder.str();
    if (!rel.empty() && rel.front() != u'/')
        path += u'/';
    path += rel;
    return CString(path);
}
} // namespace options
