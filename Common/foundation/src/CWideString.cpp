#include "Common/foundation/CWideString.h"

#include "Platform/win32/CodePage.h"
#include "Platform/win32/WideString.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace
{
int UnitsOf(const WCHAR* text)
{
    if (!text)
        return 0;
    std::size_t n = wcslen(text);
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1) ? -1 : static_cast<int>(n);
}

WCHAR LowerAscii(WCHAR c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c - u'A' + u'a') : c;
}

std::u16string_view View(const WCHAR* text, int length)
{
    return text ? std::u16string_view(text, static_cast<std::size_t>(length)) : std::u16string_view();
}

// The text of every empty string: only its terminator, never freed, so that
// an empty string (the fields of a new catalog row, a moved-from string)
// costs no allocation.
WCHAR g_emptyText[1] = {0};

void FreeText(WCHAR* text)
{
    if (text != g_emptyText)
        delete[] text;
}
} // namespace

void CWideString::SetUnits(const WCHAR* units, int n)
{
    // A text as long as the one held goes into the buffer held (it has room
    // for that length and the terminator): copying a column of equal texts
    // item after item allocates nothing.
    if (n > 0 && n == length && text && text != g_emptyText)
    {
        std::memmove(text, units, static_cast<std::size_t>(n) * sizeof(WCHAR));
        text[n] = 0;
        return;
    }
    WCHAR* fresh = n == 0  ? g_emptyText
                   : n > 0 ? new (std::nothrow) WCHAR[static_cast<std::size_t>(n) + 1]
                           : nullptr;
    if (fresh && n > 0)
    {
        std::memcpy(fresh, units, static_cast<std::size_t>(n) * sizeof(WCHAR));
        fresh[n] = 0;
    }
    FreeText(text);
    text = fresh;
    length = fresh ? n : 0;
}

CWideString::CWideString() : length(0), text(nullptr)
{
    SetUnits(nullptr, 0);
}

CWideString::CWideString(const WCHAR* source) : length(0), text(nullptr)
{
    SetUnits(source, UnitsOf(source));
}

CWideString::CWideString(const WCHAR* source, int n) : length(0), text(nullptr)
{
    // Never past the source's terminator, whatever n says.
    int units = 0;
    if (source && n > 0)
        units = static_cast<int>(wcsnlen(source, static_cast<std::size_t>(n)));
    SetUnits(source, units);
}

CWideString::CWideString(const char* narrow) : length(0), text(nullptr)
{
    if (!narrow || !*narrow)
    {
        SetUnits(nullptr, 0);
        return;
    }
    int needed = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
    if (needed <= 0)
    {
        SetUnits(nullptr, 0);
        return;
    }
    const std::unique_ptr<WCHAR[]> converted(new (std::nothrow) WCHAR[static_cast<std::size_t>(needed)]);
    int written = converted ? MultiByteToWideChar(CP_ACP, 0, narrow, -1, converted.get(), needed) : 0;
    SetUnits(converted.get(), written > 0 ? written - 1 : 0);
}

CWideString::CWideString(WCHAR character) : length(0), text(nullptr)
{
    Assign(character);
}

CWideString::CWideString(const CWideString& other) : length(0), text(nullptr)
{
    SetUnits(other.text, other.text ? other.length : 0);
}

CWideString::CWideString(CWideString&& other) noexcept : length(other.length), text(other.text)
{
    other.text = nullptr;
    other.length = 0;
    other.SetUnits(nullptr, 0);
}

CWideString::~CWideString()
{
    FreeText(text);
}

CWideString& CWideString::operator=(const CWideString& other)
{
    Assign(other);
    return *this;
}

CWideString& CWideString::operator=(CWideString&& other) noexcept
{
    if (this != &other)
    {
        FreeText(text);
        text = other.text;
        length = other.length;
        other.text = nullptr;
        other.length = 0;
        other.SetUnits(nullptr, 0);
    }
    return *this;
}

CWideString& CWideString::operator=(const WCHAR* source)
{
    Assign(source);
    return *this;
}

void CWideString::Assign(const WCHAR* source)
{
    // SetUnits copies before it frees, so the source may be this string's own text.
    SetUnits(source, UnitsOf(source));
}

void CWideString::Assign(const CWideString& other)
{
    if (this == &other)
        return;
    SetUnits(other.text, other.text ? other.length : 0);
}

void CWideString::Assign(WCHAR character)
{
    WCHAR one[1] = {character};
    SetUnits(one, character ? 1 : 0);
}

WCHAR* CWideString::CharAt(int index)
{
    return (text && index >= 0 && index <= length) ? text + index : nullptr;
}

const WCHAR* CWideString::CharAt(int index) const
{
    return (text && index >= 0 && index <= length) ? text + index : nullptr;
}

bool CWideString::ToNarrow(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return false;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    if (!text || size < length + 1)
        return false;
    if (length == 0)
        return true;
    // The terminator comes from the zeroed buffer; the conversion may use
    // every byte but the last.
    return WideCharToMultiByte(CP_ACP, 0, text, length, buffer, size - 1, nullptr, nullptr) > 0;
}

int CWideString::Compare(const WCHAR* other, int otherLength) const
{
    return View(text, length).compare(View(other, otherLength));
}

int CWideString::Compare(const WCHAR* other) const
{
    return Compare(other, UnitsOf(other));
}

bool CWideString::operator==(const CWideString& other) const
{
    return text && other.text && Compare(other.text, other.length) == 0;
}

bool CWideString::operator==(const WCHAR* other) const
{
    return text && other && Compare(other) == 0;
}

bool CWideString::EqualsNoCase(const CWideString& other) const
{
    return text && other.text && _wcsicmp(text, other.text) == 0;
}

int CWideString::Find(const CWideString& other) const
{
    if (!text || !other.text)
        return -1;
    std::size_t at = View(text, length).find(View(other.text, other.length));
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

bool CWideString::ContainsNoCase(const CWideString& other) const
{
    return ToLowerAscii().Contains(other.ToLowerAscii());
}

CWideString CWideString::Concat(const WCHAR* a, int la, const WCHAR* b, int lb)
{
    CWideString result;
    if (la < 0 || lb < 0 || la > std::numeric_limits<int>::max() - 1 - lb)
        return result;
    WCHAR* joined = new (std::nothrow) WCHAR[static_cast<std::size_t>(la) + static_cast<std::size_t>(lb) + 1];
    if (!joined)
        return result;
    if (la > 0)
        std::memcpy(joined, a, static_cast<std::size_t>(la) * sizeof(WCHAR));
    if (lb > 0)
        std::memcpy(joined + la, b, static_cast<std::size_t>(lb) * sizeof(WCHAR));
    joined[la + lb] = 0;
    FreeText(result.text);
    result.text = joined;
    result.length = la + lb;
    return result;
}

CWideString operator+(const CWideString& a, const WCHAR* b)
{
    return CWideString::Concat(a.text, a.text ? a.length : 0, b, UnitsOf(b));
}

CWideString operator+(const CWideString& a, const CWideString& b)
{
    return CWideString::Concat(a.text, a.text ? a.length : 0, b.text, b.text ? b.length : 0);
}

CWideString operator+(const CWideString& a, WCHAR b)
{
    return CWideString::Concat(a.text, a.text ? a.length : 0, &b, b ? 1 : 0);
}

CWideString operator+(const WCHAR* a, const CWideString& b)
{
    return CWideString::Concat(a, UnitsOf(a), b.text, b.text ? b.length : 0);
}

CWideString operator+(WCHAR a, const CWideString& b)
{
    return CWideString::Concat(&a, a ? 1 : 0, b.text, b.text ? b.length : 0);
}

CWideString& CWideString::operator+=(const WCHAR* other)
{
    return *this = *this + other;
}

CWideString& CWideString::operator+=(const CWideString& other)
{
    return *this = *this + other;
}

CWideString& CWideString::operator+=(WCHAR character)
{
    return *this = *this + character;
}

CWideString CWideString::ToLowerAscii() const
{
    CWideString copy(*this);
    for (int i = 0; i < copy.length; ++i)
        copy.text[i] = LowerAscii(copy.text[i]);
    return copy;
}

CWideString CWideString::Trim(WCHAR character) const
{
    WCHAR set[2] = {character, 0};
    return TrimAny(set);
}

CWideString CWideString::TrimAny(const WCHAR* set) const
{
    if (!text || !set)
        return *this;
    std::u16string_view members(set, wcslen(set));
    auto inSet = [&](WCHAR c) { return c != 0 && members.find(c) != std::u16string_view::npos; };
    int first = 0, last = length;
    while (first < last && inSet(text[first]))
        ++first;
    while (last > first && inSet(text[last - 1]))
        --last;
    return CWideString(text + first, last - first);
}

CWideString CWideString::CollapseSeparators(WCHAR separator) const
{
    if (!text)
        return CWideString();
    // The result is never longer than the text.
    const std::unique_ptr<WCHAR[]> out(new (std::nothrow) WCHAR[static_cast<std::size_t>(length) + 1]);
    if (!out)
        return CWideString();
    int n = 0;
    int i = 0;
    while (i < length)
    {
        while (i < length && text[i] == separator)
            ++i;
        if (i == length)
            break;
        if (n > 0)
            out[n++] = separator;
        while (i < length && text[i] != separator)
            out[n++] = text[i++];
    }
    return CWideString(out.get(), n);
}

int CWideString::ReplaceAll(const CWideString& find, const CWideString& replacement)
{
    if (!text || !find.text || find.length == 0)
        return 0;
    std::u16string_view source = View(text, length);
    std::u16string_view pattern = View(find.text, find.length);
    std::u16string_view with = View(replacement.text, replacement.text ? replacement.length : 0);
    std::u16string result;
    int replaced = 0;
    try
    {
    std::size_t from = 0;
        for (std::size_t at = source.find(pattern); at != std::u16string_view::npos;
             at = source.find(pattern, from))
        {
            result.append(source.substr(from, at - from));
            result.append(with);
            from = at + pattern.size();
            ++replaced;
        }
        if (replaced == 0)
            return 0;
        result.append(source.substr(from));
    }
    catch (const std::bad_alloc&)
    {
        SetUnits(nullptr, 0);
        return replaced;
    }
    if (result.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1))
    {
        SetUnits(nullptr, 0);
        return replaced;
    }
    SetUnits(result.data(), static_cast<int>(result.size()));
    return replaced;
}
