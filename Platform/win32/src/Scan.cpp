// scanf-style reading of UTF-16 text.

#include "Platform/win32/Format.h"

#include "Platform/win32/Utf.h"

#include "FormatSpec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace
{
using win32::format::Size;

bool IsScanBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The ASCII text at p, at most width units, stopping at a blank or NUL.
std::string AsciiField(const char16_t* p, std::size_t width)
{
    std::string out;
    for (std::size_t i = 0; i < width && p[i] != 0 && p[i] < 0x80 && !IsScanBlank(p[i]); ++i)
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

// One conversion of a format, as read from it.
struct Conversion
{
    char16_t kind = 0;     // 'd', 's', '[' ...
    bool store = true;     // false after '*'
    std::size_t width = 0; // 0: none given
    Size size = Size::Default;
    bool narrow = false, wide = false; // from the size prefix
    CharSet set;                       // of %[...]
};

// What converting a field came to.
enum class Outcome
{
    Done,
    InputEnded, // the text ended before the field
    Failed,     // the field does not match, or the format is malformed
};

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kLargestWidth = std::size_t{1} << 30;

// Reads a conversion after its '%': '*', the width, the size prefix, the
// kind and, for '[', the set up to its ']'. False when the format ends inside it.
bool ReadConversion(const char16_t*& f, Conversion& c)
{
    if (*f == u'*')
    {
        c.store = false;
        ++f;
    }
    for (; *f >= u'0' && *f <= u'9'; ++f)
        c.width = std::min<std::size_t>(c.width * 10 + static_cast<std::size_t>(*f - u'0'), kLargestWidth);
    win32::format::SizePrefix prefix = win32::format::ReadSizePrefix(f);
    c.size = prefix.size == Size::Wide ? Size::Long : prefix.size; // 'w' reads as 'l'
    c.narrow = prefix.narrowText;
    c.wide = prefix.wideText;
    c.kind = *f;
    if (c.kind == 0)
        return false;
    ++f;
    if (c.kind != u'[')
        return true;
    if (*f == u'^')
    {
        c.set.negated = true;
        ++f;
    }
    if (*f == u']')
        c.set.chars.push_back(*f++); // a leading ']' belongs to the set
    while (*f != 0 && *f != u']')
        c.set.chars.push_back(*f++);
    if (*f == 0)
        return false;
    ++f;
    return true;
}

class Scanner
{
public:
    Scanner(const char16_t* text, bool secure, va_list& args)
        : in_(text), start(text), secure_(secure), args_(args)
    {
    }

    int Run(const char16_t* f)
    {
        while (*f != 0)
        {
            if (IsScanBlank(*f))
            {
                // Blanks in the format match any run of blanks, none included.
                while (IsScanBlank(*f))
                    ++f;
                SkipBlanks();
                continue;
            }
            if (*f != u'%' || f[1] == u'%')
            {
                Outcome o = MatchLiteral(f);
                if (o != Outcome::Done)
                    return Result(o == Outcome::InputEnded);
                continue;
            }
            ++f;
            Conversion c;
            if (!ReadConversion(f, c))
                return Result(false);
            Outcome o = Convert(c);
            if (o != Outcome::Done)
                return Result(o == Outcome::InputEnded);
        }
        return stored_;
    }

private:
    // EOF when the text ended before anything was converted.
    int Result(bool inputEnded) const { return (inputEnded && !converted_) ? -1 : stored_; }

    void SkipBlanks()
    {
        while (IsScanBlank(*in_))
            ++in_;
    }

    // A character of the format other than a conversion matches itself;
    // "%%" matches a '%' after blanks.
    Outcome MatchLiteral(const char16_t*& f)
    {
        if (*f == u'%')
        {
            ++f;
            SkipBlanks();
        }
        if (*in_ == 0)
            return Outcome::InputEnded;
        if (*in_ != *f)
            return Outcome::Failed;
        ++in_;
        ++f;
        return Outcome::Done;
    }

    static int BaseOf(char16_t kind)
    {
        switch (kind)
        {
        case u'd':
        case u'u': return 10;
        case u'i': return 0; // as the text's prefix says
        case u'o': return 8;
        default: return 16;
        }
    }

    static bool Known(char16_t kind)
    {
        return std::u16string_view(u"diuoxXfFeEgGaAsScC[n").find(kind) != std::u16string_view::npos;
    }

    Outcome Convert(const Conversion& c)
    {
        if (!Known(c.kind))
            return Outcome::Failed;
        if (c.kind == u'n')
        {
            // The count of characters read so far; nothing is read.
            if (c.store)
                *va_arg(args_, int*) = static_cast<int>(in_ - start);
            return Outcome::Done;
        }
        // All but %c and %[ skip blanks first; each needs text.
        if (c.kind != u'c' && c.kind != u'C' && c.kind != u'[')
            SkipBlanks();
        if (*in_ == 0)
            return Outcome::InputEnded;
        bool ok = false;
        switch (c.kind)
        {
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X': ok = ReadInteger(BaseOf(c.kind), c.kind == u'd' || c.kind == u'i', c); break;
        case u's':
        case u'S':
            ok = ReadText(
                c.width == 0 ? kNoLimit : c.width, c.narrow || (c.kind == u'S' && !c.wide), c.store,
                [](char16_t ch) { return !IsScanBlank(ch); }, true);
            break;
        case u'c':
        case u'C':
            ok = ReadText(
                c.width == 0 ? 1 : c.width, c.narrow || (c.kind == u'C' && !c.wide), c.store,
                [](char16_t) { return true; }, false);
            break;
        case u'[':
            ok = ReadText(
                c.width == 0 ? kNoLimit : c.width, c.narrow, c.store,
                [&set = c.set](char16_t ch) { return set.Contains(ch); }, true);
            break;
        default: ok = ReadFloat(c); break; // f, F, e, E, g, G, a, A
        }
        return ok ? Outcome::Done : Outcome::Failed;
    }

    bool ReadInteger(int base, bool isSigned, const Conversion& c)
    {
        const std::string field = AsciiField(in_, c.width == 0 ? kNoLimit : c.width);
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
        in_ += used;
        converted_ = true;
        if (!c.store)
            return true;
        switch (c.size)
        {
        case Size::Char: *va_arg(args_, unsigned char*) = static_cast<unsigned char>(bits); break;
        case Size::Short: *va_arg(args_, unsigned short*) = static_cast<unsigned short>(bits); break;
        case Size::Int64: *va_arg(args_, std::uint64_t*) = bits; break;
        case Size::Ptr: *va_arg(args_, std::size_t*) = static_cast<std::size_t>(bits); break;
        default: // int, and long as 32 bits
            *va_arg(args_, std::uint32_t*) = static_cast<std::uint32_t>(bits);
            break;
        }
        ++stored_;
        return true;
    }

    bool ReadFloat(const Conversion& c)
    {
        const std::string field = AsciiField(in_, c.width == 0 ? kNoLimit : c.width);
        if (field.empty())
            return false;
        char* end = nullptr;
        const int savedErrno = errno;
        const long double value = strtold_l(field.c_str(), &end, CLocale());
        errno = savedErrno;
        const std::size_t used = static_cast<std::size_t>(end - field.c_str());
        if (used == 0)
            return false;
        in_ += used;
        converted_ = true;
        if (!c.store)
            return true;
        if (c.size == Size::Long)
            *va_arg(args_, double*) = static_cast<double>(value);
        else if (c.size == Size::LongDouble)
            *va_arg(args_, long double*) = value;
        else
            *va_arg(args_, float*) = static_cast<float>(value);
        ++stored_;
        return true;
    }

    // Reads up to max units that pass accept; strings get a NUL, %c fields
    // do not. With the _s rules a field that does not fit its buffer ends
    // the reading with an empty string stored.
    template <class Accept>
    bool ReadText(std::size_t max, bool narrowTarget, bool store, Accept accept, bool terminate)
    {
        std::size_t n = 0;
        while (n < max && in_[n] != 0 && accept(in_[n]))
            ++n;
        if (n == 0)
            return false;
        const std::u16string_view field(in_, n);
        in_ += n;
        converted_ = true;
        if (!store)
            return true;
        void* target = va_arg(args_, void*);
        std::size_t capacity = kNoLimit;
        if (secure_)
            capacity = va_arg(args_, unsigned);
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
        ++stored_;
        return true;
    }

    const char16_t* in_;
    const char16_t* start;
    bool secure_;
    va_list& args_;
    int stored_ = 0;
    bool converted_ = false;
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
