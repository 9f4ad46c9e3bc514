#include "Platform/win32/Format.h"

#include "Platform/win32/Utf.h"

#include "FormatSpec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using win32::format::Size;

struct Spec
{
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    bool narrowText = false; // h
    bool wideText = false;   // l or w
};

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Runs snprintf for one conversion with a narrow format built from spec.
template <typename T>
std::string Narrow(const Spec& spec, const char* length, char conversion, T value)
{
    std::string f = "%" + spec.flags;
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0)
        f += "." + std::to_string(spec.precision);
    f += length;
    f.push_back(conversion);
    const int n = std::snprintf(nullptr, 0, f.c_str(), value);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), f.c_str(), value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

void AppendAscii(std::u16string& out, const std::string& s)
{
    for (unsigned char c : s)
        out.push_back(c);
}

void AppendPadded(std::u16string& out, std::u16string_view text, const Spec& spec)
{
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (!left)
        out.append(pad, u' ');
    out.append(text);
    if (left)
        out.append(pad, u' ');
}

// UTF-16 text cut to at most max units, never inside a surrogate pair.
std::u16string_view CutWide(const WCHAR* s, int precision)
{
    if (precision < 0)
        return std::u16string_view(s, wcslen(s));
    const std::size_t max = static_cast<std::size_t>(precision);
    std::size_t n = wcsnlen(s, max);
    if (n == max && n > 0 && IsHigh(s[n - 1]))
        --n;
    return std::u16string_view(s, n);
}

// UTF-8 text cut to at most max bytes, never inside a sequence.
std::string_view CutNarrow(const char* s, int precision)
{
    if (precision < 0)
        return std::string_view(s);
    const std::size_t max = static_cast<std::size_t>(precision);
    std::size_t n = strnlen(s, max);
    if (n == max && n > 0)
    {
        // Only the bytes before the cut are read: the text may be a field of
        // exactly max bytes with no NUL after it.
        std::size_t k = n - 1;
        while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80)
            --k;
        const auto lead = static_cast<unsigned char>(s[k]);
        const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (k + len > n)
            n = k;
    }
    return std::string_view(s, n);
}

UINT64 UnsignedArg(Size size, va_list& args)
{
    switch (size)
    {
    case Size::Char:
        return static_cast<unsigned char>(va_arg(args, int));
    case Size::Short:
        return static_cast<unsigned short>(va_arg(args, int));
    case Size::Int64:
        return va_arg(args, unsigned long long);
    case Size::Ptr:
        return va_arg(args, std::size_t);
    default:
        return va_arg(args, unsigned int);
    }
}

INT64 SignedArg(Size size, va_list& args)
{
    switch (size)
    {
    case Size::Char:
        return static_cast<signed char>(va_arg(args, int));
    case Size::Short:
        return static_cast<short>(va_arg(args, int));
    case Size::Int64:
        return va_arg(args, long long);
    case Size::Ptr:
        return static_cast<INT64>(va_arg(args, std::ptrdiff_t));
    default:
        return va_arg(args, int);
    }
}

int ReadNumber(const WCHAR*& p)
{
    long long v = 0;
    while (*p >= u'0' && *p <= u'9')
    {
        v = v * 10 + (*p - u'0');
        if (v > std::numeric_limits<int>::max())
            v = std::numeric_limits<int>::max();
        ++p;
    }
    return static_cast<int>(v);
}

// Flags ("-+ 0#"), then the width: digits, or '*' taking an int argument (a
// negative one means '-' and its magnitude).
void ReadFlagsAndWidth(const WCHAR*& p, va_list& args, Spec& spec)
{
    for (; *p == u'-' || *p == u'+' || *p == u' ' || *p == u'0' || *p == u'#'; ++p)
        spec.flags.push_back(static_cast<char>(*p));
    if (*p == u'*')
    {
        spec.width = va_arg(args, int);
        if (spec.width < 0)
        {
            spec.flags.push_back('-');
            spec.width =
                spec.width == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -spec.width;
        }
        ++p;
    }
    else if (*p >= u'0' && *p <= u'9')
        spec.width = ReadNumber(p);
}

// ".digits" or ".*" (a negative argument means none).
void ReadPrecision(const WCHAR*& p, va_list& args, Spec& spec)
{
    if (*p != u'.')
        return;
    ++p;
    if (*p != u'*')
    {
        spec.precision = ReadNumber(p);
        return;
    }
    spec.precision = std::max(-1, va_arg(args, int));
    ++p;
}

void ReadSizePrefix(const WCHAR*& p, Spec& spec)
{
    win32::format::SizePrefix prefix = win32::format::ReadSizePrefix(p);
    spec.size = prefix.size;
    spec.narrowText = prefix.narrowText;
    spec.wideText = prefix.wideText;
}

// %c and %C: one character, narrow with 'h' (or 'C' without 'l'/'w').
void AppendChar(std::u16string& out, WCHAR conversion, const Spec& spec, va_list& args)
{
    const int value = va_arg(args, int);
    const bool narrow = spec.narrowText || (conversion == u'C' && !spec.wideText);
    std::u16string text;
    if (narrow)
        text = win32::Utf8ToUtf16(std::string(1, static_cast<char>(value)));
    else
        text.push_back(static_cast<char16_t>(value));
    AppendPadded(out, text, spec);
}

// %s and %S: a string, narrow (UTF-8) with 'h' (or 'S' without 'l'/'w'); a
// null pointer shows as "(null)".
void AppendString(std::u16string& out, WCHAR conversion, const Spec& spec, va_list& args)
{
    const bool narrow = spec.narrowText || (conversion == u'S' && !spec.wideText);
    if (narrow)
    {
        const char* s = va_arg(args, const char*);
        AppendPadded(out, win32::Utf8ToUtf16(CutNarrow(s ? s : "(null)", spec.precision)), spec);
        return;
    }
    const WCHAR* s = va_arg(args, const WCHAR*);
    AppendPadded(out, CutWide(s ? s : u"(null)", spec.precision), spec);
}

// %p: the pointer in upper-case hexadecimal digits, as many as it has.
void AppendPointer(std::u16string& out, const Spec& spec, va_list& args)
{
    const auto value = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
    Spec hex;
    hex.flags = "0";
    hex.width = static_cast<int>(sizeof(void*) * 2);
    const std::string digits = Narrow(hex, "ll", 'X', static_cast<unsigned long long>(value));
    AppendPadded(out, win32::Utf8ToUtf16(digits), spec);
}

// Appends one conversion; false for a conversion character it does not know.
bool AppendConversion(std::u16string& out, WCHAR conversion, const Spec& spec, va_list& args)
{
    switch (conversion)
    {
    case u'd':
    case u'i':
        AppendAscii(out, Narrow(spec, "ll", 'd', static_cast<long long>(SignedArg(spec.size, args))));
        return true;
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        AppendAscii(out, Narrow(spec, "ll", static_cast<char>(conversion),
                                static_cast<unsigned long long>(UnsignedArg(spec.size, args))));
        return true;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
        if (spec.size == Size::LongDouble)
            AppendAscii(out, Narrow(spec, "L", static_cast<char>(conversion), va_arg(args, long double)));
        else
            AppendAscii(out, Narrow(spec, "", static_cast<char>(conversion), va_arg(args, double)));
        return true;
    case u'p': AppendPointer(out, spec, args); return true;
    case u'c':
    case u'C': AppendChar(out, conversion, spec, args); return true;
    case u's':
    case u'S': AppendString(out, conversion, spec, args); return true;
    case u'n':
        // Writing through a caller's pointer from a format is not done.
        (void)va_arg(args, void*);
        return true;
    default: return false;
    }
}

void FormatInto(std::u16string& out, const WCHAR* format, va_list& args)
{
    const WCHAR* p = format;
    while (*p != 0)
    {
        if (*p != u'%')
        {
            out.push_back(*p++);
            continue;
        }
        const WCHAR* start = p++;
        if (*p == u'%')
        {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Spec spec;
        ReadFlagsAndWidth(p, args, spec);
        ReadPrecision(p, args, spec);
        ReadSizePrefix(p, spec);
        const WCHAR conversion = *p;
        if (conversion == 0)
        {
            // A format that ends inside a conversion: copy what is there.
            out.append(start, p);
            break;
        }
        ++p;
        // An unknown conversion is copied as it stands.
        if (!AppendConversion(out, conversion, spec, args))
            out.append(start, p);
    }
}

int ToInt(std::size_t n)
{
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(n);
}
} // namespace

namespace win32
{
std::u16string FormatV(const WCHAR* format, va_list args)
{
    std::u16string out;
    if (format == nullptr)
        return out;
    va_list copy;
    va_copy(copy, args);
    FormatInto(out, format, copy);
    va_end(copy);
    return out;
}

std::u16string Format(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = FormatV(format, args);
    va_end(args);
    return out;
}
} // namespace win32

int vswprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* format, va_list args)
{
    if (buffer == nullptr || size == 0)
        return -1;
    if (format == nullptr)
    {
        buffer[0] = 0;
        return -1;
    }
    const std::u16string text = win32::FormatV(format, args);
    if (text.size() + 1 > size)
    {
        buffer[0] = 0;
        return -1;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return ToInt(text.size());
}

int swprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return n;
}

int _vsnwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, va_list args)
{
    if (buffer == nullptr || size == 0)
        return -1;
    if (format == nullptr)
    {
        buffer[0] = 0;
        return -1;
    }
    const std::u16string text = win32::FormatV(format, args);
    const std::size_t limit = count == _TRUNCATE ? size - 1 : count;
    if (text.size() <= limit && text.size() < size)
    {
        std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
        buffer[text.size()] = 0;
        return ToInt(text.size());
    }
    if (count != _TRUNCATE && count >= size)
    {
        buffer[0] = 0;
        return -1;
    }
    std::size_t n = std::min(text.size(), limit);
    if (n > 0 && IsHigh(text[n - 1]))
        --n;
    std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return -1;
}

int _snwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf_s(buffer, size, count, format, args);
    va_end(args);
    return n;
}

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    constexpr std::size_t kLimit = 1024;
    if (buffer == nullptr || format == nullptr)
        return 0;
    const std::u16string text = win32::FormatV(format, args);
    std::size_t n = std::min(text.size(), kLimit - 1);
    if (n < text.size() && n > 0 && IsHigh(text[n - 1]))
        --n;
    std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return static_cast<int>(n);
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = wvsprintfW(buffer, format, args);
    va_end(args);
    return n;
}

int _vscwprintf(const WCHAR* format, va_list args)
{
    if (format == nullptr)
        return -1;
    return ToInt(win32::FormatV(format, args).size());
}

int _scwprintf(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vscwprintf(format, args);
    va_end(args);
    return n;
}
