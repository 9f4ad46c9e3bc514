// Numbers in develop texts, written and read the same whatever the
// process's locale: integers as "%d" reads them back, reals as the C
// library's conversion without its locale.
#pragma once

#include "Platform/win32/Types.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

namespace developtext
{
inline bool Space(WCHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The ASCII run of a number at text (white space skipped first): at most 64
// characters, ended by the first character no number holds.
inline std::string NumberText(LPCWSTR text)
{
    std::string out;
    if (!text)
        return out;
    while (Space(*text))
        ++text;
    for (; *text && out.size() < 64; ++text)
    {
        const WCHAR c = *text;
        const bool part = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' ||
                          c == u'E' || c == u'x' || c == u'X' || (c >= u'a' && c <= u'f') ||
                          (c >= u'A' && c <= u'F') || c == u'i' || c == u'n' || c == u'N' || c == u'I' ||
                          c == u't' || c == u'y' || c == u'T' || c == u'Y';
        if (!part)
            break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// A decimal integer as "%d" reads it back: an optional sign and the digits
// up to the first other character, 0 when there are none; beyond an int's
// range, its nearest end.
inline int ReadInt(LPCWSTR text)
{
    const std::string s = NumberText(text);
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1LL << 32);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A decimal floating-point number, whatever the process's locale: an
// optional sign then what from_chars takes, 0 when there is none.
inline double ReadFloat(LPCWSTR text)
{
    const std::string s = NumberText(text);
    const char* p = s.c_str();
    const char* end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    double value = 0;
    if (std::from_chars(p, end, value, std::chars_format::general).ec != std::errc())
        return 0;
    return negative ? -value : value;
}

inline void AppendAscii(std::u16string& out, const char* first, const char* last)
{
    for (; first < last; ++first)
        out.push_back(static_cast<WCHAR>(*first));
}

// "%d", "%f" and "%g" as the C locale writes them.
inline void AppendInt(std::u16string& out, int value)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendAscii(out, buffer, r.ptr);
}

inline void AppendFixed(std::u16string& out, double value)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    AppendAscii(out, buffer, r.ec == std::errc() ? r.ptr : buffer);
}

inline void AppendGeneral(std::u16string& out, double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    AppendAscii(out, buffer, r.ec == std::errc() ? r.ptr : buffer);
}

} // namespace developtext
