// scanf-style reading of UTF-16 text.

#include "Platform/win32/Format.h"

#include "Platform/win32/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace
{
enum class Size
{
    Default,
    Char,  // hh
    Short, // h
    Long,  // l: 32-bit integers, double
    Int64, // ll, I64, j
    Ptr,   // I, z, t
    LongDouble
};

bool IsBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The ASCII text at p, at most width units, stopping at a blank or NUL.
std::string AsciiField(const char16_t* p, std::size_t width)
{
    std::string out;
    for (std::size_t i = 0; i < width && p[i] != 0 && p[i] < 0x80 && !IsBlank(p[i]); ++i)
        out.push_back(static_cast<char>(p[i]));
    return out;
}

// A %[...] set: the characters (with a-z ranges) and whether it is negated.
struct CharSet
{
    std::u16string chars;
    bool negated = false;

    bool Contains(char16_t c) const
    {
        bool in = false;
        for (std::size_t i = 0; i < chars.size() && !in; ++i)
        {
            if (i + 2 < chars.size() && chars[i + 1] == u'-')
            {
                in = c >= chars[i] && c <= chars[i + 2];
                i += 2;
            }
            else
            {
                in = c == chars[i];
            }
        }
        return in != negated;
    }
};

class Scanner
{
public:
    Scanner(const char16_t* text, bool secure, va_list& args) : m_in(text), m_start(text), m_secure(secure), m_args(args)
    {
    }

    int Run(const char16_t* f)
    {
        while (*f != 0)
        {
            if (IsBlank(*f))
            {
                while (IsBlank(*f))
                    ++f;
                SkipBlanks();
                continue;
            }
            if (*f != u'%' || f[1] == u'%')
            {
                if (*f == u'%')
                {
                    ++f;
                    SkipBlanks();
                }
                if (*m_in == 0)
                    return Result(true);
                if (*m_in != *f)
                    return Result(false);
                ++m_in;
                ++f;
                continue;
            }
            ++f;
            bool store = true;
            if (*f == u'*')
            {
                store = false;
                ++f;
            }
            std::size_t width = 0;
            while (*f >= u'0' && *f <= u'9')
            {
                width = std::min<std::size_t>(width * 10 + static_cast<std::size_t>(*f - u'0'), 1u << 30);
                ++f;
            }
            Size size = Size::Default;
            bool narrow = false, wide = false;
            if (f[0] == u'h' && f[1] == u'h')
            {
                size = Size::Char;
                f += 2;
            }
            else if (f[0] == u'h')
            {
                size = Size::Short;
                narrow = true;
                ++f;
            }
            else if (f[0] == u'l' && f[1] == u'l')
            {
                size = Size::Int64;
                f += 2;
            }
            else if (f[0] == u'l' || f[0] == u'w')
            {
                size = Size::Long;
                wide = true;
                ++f;
            }
            else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4')
            {
                size = Size::Int64;
                f += 3;
            }
            else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2')
            {
                size = Size::Long;
                f += 3;
            }
            else if (f[0] == u'I' || f[0] == u'z' || f[0] == u't')
            {
                size = Size::Ptr;
                ++f;
            }
            else if (f[0] == u'j')
            {
                size = Size::Int64;
                ++f;
            }
            else if (f[0] == u'L')
            {
                size = Size::LongDouble;
                ++f;
            }
            const char16_t conversion = *f;
            if (conversion == 0)
                return Result(false);
            ++f;

            bool ok = true;
            switch (conversion)
            {
            case u'd':
            case u'i':
            case u'u':
            case u'o':
            case u'x':
            case u'X': {
                SkipBlanks();
                if (*m_in == 0)
                    return Result(true);
                const int base = conversion == u'd' || conversion == u'u' ? 10
                                 : conversion == u'i'                      ? 0
                                 : conversion == u'o'                      ? 8
                                                                           : 16;
                ok = ReadInteger(base, conversion == u'd' || conversion == u'i', width, size, store);
                break;
            }
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
            case u'a':
            case u'A':
                SkipBlanks();
                if (*m_in == 0)
                    return Result(true);
                ok = ReadFloat(width, size, store);
                break;
            case u's':
            case u'S':
                SkipBlanks();
                if (*m_in == 0)
                    return Result(true);
                ok = ReadText(width == 0 ? std::numeric_limits<std::size_t>::max() : width,
                              narrow || (conversion == u'S' && !wide), store,
                              [](char16_t c) { return !IsBlank(c); }, true);
                break;
            case u'c':
            case u'C':
                if (*m_in == 0)
                    return Result(true);
                ok = ReadText(width == 0 ? 1 : width, narrow || (conversion == u'C' && !wide), store,
                              [](char16_t) { return true; }, false);
                break;
            case u'[': {
                CharSet set;
                if (*f == u'^')
                {
                    set.negated = true;
                    ++f;
                }
                if (*f == u']')
                    set.chars.push_back(*f++);
                while (*f != 0 && *f != u']')
                    set.chars.push_back(*f++);
                if (*f == 0)
                    return Result(false);
                ++f;
                if (*m_in == 0)
                    return Result(true);
                ok = ReadText(width == 0 ? std::numeric_limits<std::size_t>::max() : width, narrow, store,
                              [&set](char16_t c) { return set.Contains(c); }, true);
                break;
            }
            case u'n':
                if (store)
                    *va_arg(m_args, int*) = static_cast<int>(m_in - m_start);
                break;
            default:
                return Result(false);
            }
            if (!ok)
                return Result(false);
        }
        return m_stored;
    }

private:
    // EOF when the text ended before anything was converted.
    int Result(bool inputEnded) const { return (inputEnded && !m_converted) ? -1 : m_stored; }

    void SkipBlanks()
    {
        while (IsBlank(*m_in))
            ++m_in;
    }

    bool ReadInteger(int base, bool isSigned, std::size_t width, Size size, bool store)
    {
        const std::string field = AsciiField(m_in, width == 0 ? std::numeric_limits<std::size_t>::max() : width);
        if (field.empty())
            return false;
        char* end = nullptr;
        const int savedErrno = errno;
        std::uint64_t bits = 0;
        if (isSigned)
            bits = static_cast<std::uint64_t>(std::strtoll(field.c_str(), &end, base));
        else
            bits = std::strtoull(field.c_str(), &end, base);
        errno = savedErrno;
        const std::size_t used = static_cast<std::size_t>(end - field.c_str());
        if (used == 0)
            return false;
        m_in += used;
        m_converted = true;
        if (!store)
            return true;
        switch (size)
        {
        case Size::Char:
            *va_arg(m_args, unsigned char*) = static_cast<unsigned char>(bits);
            break;
        case Size::Short:
            *va_arg(m_args, unsigned short*) = static_cast<unsigned short>(bits);
            break;
        case Size::Int64:
            *va_arg(m_args, std::uint64_t*) = bits;
            break;
        case Size::Ptr:
            *va_arg(m_args, std::size_t*) = static_cast<std::size_t>(bits);
            break;
        default: // int, and long as 32 bits
            *va_arg(m_args, std::uint32_t*) = static_cast<std::uint32_t>(bits);
            break;
        }
        ++m_stored;
        return true;
    }

    bool ReadFloat(std::size_t width, Size size, bool store)
    {
        const std::string field = AsciiField(m_in, width == 0 ? std::numeric_limits<std::size_t>::max() : width);
        if (field.empty())
            return false;
        char* end = nullptr;
        const int savedErrno = errno;
        const long double value = strtold_l(field.c_str(), &end, CLocale());
        errno = savedErrno;
        const std::size_t used = static_cast<std::size_t>(end - field.c_str());
        if (used == 0)
            return false;
        m_in += used;
        m_converted = true;
        if (!store)
            return true;
        if (size == Size::Long)
            *va_arg(m_args, double*) = static_cast<double>(value);
        else if (size == Size::LongDouble)
            *va_arg(m_args, long double*) = value;
        else
            *va_arg(m_args, float*) = static_cast<float>(value);
        ++m_stored;
        return true;
    }

    // Reads up to max units that pass accept; strings get a NUL, %c fields
    // do not. With the _s rules a field that does not fit its buffer ends
    // the reading with an empty string stored.
    template <class Accept>
    bool ReadText(std::size_t max, bool narrowTarget, bool store, Accept accept, bool terminate)
    {
        std::size_t n = 0;
        while (n < max && m_in[n] != 0 && accept(m_in[n]))
            ++n;
        if (n == 0)
            return false;
        const std::u16string_view field(m_in, n);
        m_in += n;
        m_converted = true;
        if (!store)
            return true;
        void* target = va_arg(m_args, void*);
        std::size_t capacity = std::numeric_limits<std::size_t>::max();
        if (m_secure)
            capacity = va_arg(m_args, unsigned);
        if (target == nullptr)
            return false;
        if (narrowTarget)
        {
            const std::string bytes = win32::Utf16ToUtf8(field);
            const std::size_t need = bytes.size() + (terminate ? 1 : 0);
            auto* out = static_cast<char*>(target);
            if (need > capacity)
            {
                if (capacity > 0)
                    out[0] = 0;
                return false;
            }
            std::memcpy(out, bytes.data(), bytes.size());
            if (terminate)
                out[bytes.size()] = 0;
        }
        else
        {
            const std::size_t need = field.size() + (terminate ? 1 : 0);
            auto* out = static_cast<char16_t*>(target);
            if (need > capacity)
            {
                if (capacity > 0)
                    out[0] = 0;
                return false;
            }
            std::memcpy(out, field.data(), field.size() * sizeof(char16_t));
            if (terminate)
                out[field.size()] = 0;
        }
        ++m_stored;
        return true;
    }

    const char16_t* m_in;
    const char16_t* m_start;
    bool m_secure;
    va_list& m_args;
    int m_stored = 0;
    bool m_converted = false;
};

int Scan(const char16_t* text, const char16_t* format, bool secure, va_list args)
{
    if (text == nullptr || format == nullptr)
    {
        errno = EINVAL;
        return -1;
    }
    va_list copy;
    va_copy(copy, args);
    Scanner scanner(text, secure, copy);
    const int result = scanner.Run(format);
    va_end(copy);
    return result;
}
} // namespace

int vswscanf_s(const WCHAR* text, const WCHAR* format, va_list args) { return Scan(text, format, true, args); }

int swscanf_s(const WCHAR* text, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = Scan(text, format, true, args);
    va_end(args);
    return n;
}

int vswscanf(const char16_t* text, const char16_t* format, va_list args) { return Scan(text, format, false, args); }

int swscanf(const char16_t* text, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = Scan(text, format, false, args);
    va_end(args);
    return n;
}
