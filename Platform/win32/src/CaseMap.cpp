#include "Platform/win32/CaseMap.h"

#include "Platform/win32/Utf.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

namespace win32
{
namespace
{
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <char32_t (*Map)(char32_t)>
void MapInPlace(WCHAR* text, std::size_t length)
{
    if (text == nullptr)
        return;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < length && IsLow(text[i + 1]))
        {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            const char32_t m = Map(cp);
            if (m >= 0x10000)
            {
                text[i] = static_cast<char16_t>(0xD800 + ((m - 0x10000) >> 10));
                text[i + 1] = static_cast<char16_t>(0xDC00 + ((m - 0x10000) & 0x3FF));
            }
            ++i;
            continue;
        }
        if (IsHigh(c) || IsLow(c))
            continue;
        const char32_t m = Map(c);
        if (m < 0x10000)
            text[i] = static_cast<char16_t>(m);
    }
}

// ASCII maps as the simple case mapping maps it, without asking ICU: most
// text a table's keys are made of is ASCII.
char AsciiUpper(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c); }
char AsciiLower(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// Eight ASCII bytes at once: each byte from first to last gets bit 5
// flipped (the other case). The bytes are below 0x80, so the sums never
// carry from one byte into the next.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
template <unsigned char First, unsigned char Last> std::uint64_t FlipRange(std::uint64_t w)
{
    const std::uint64_t atLeastFirst = (w + kOnes * (0x80 - First)) & kHigh;
    const std::uint64_t pastLast = (w + kOnes * (0x80 - Last - 1)) & kHigh;
    return w ^ ((atLeastFirst & ~pastLast) >> 2);
}
std::uint64_t AsciiUpper8(std::uint64_t w) { return FlipRange<'a', 'z'>(w); }
std::uint64_t AsciiLower8(std::uint64_t w) { return FlipRange<'A', 'Z'>(w); }

template <char32_t (*Map)(char32_t), char (*Ascii)(unsigned char), std::uint64_t (*Ascii8)(std::uint64_t)>
std::string MapUtf8(std::string_view in)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    // An ASCII run is mapped in place in a copy (column values come padded
    // with blanks), eight bytes at a time; from the first other byte on, the
    // text is built anew.
    std::string out(in);
    std::size_t i = 0;
    for (; i + 8 <= in.size(); i += 8)
    {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & kHigh)
            break;
        w = Ascii8(w);
        std::memcpy(out.data() + i, &w, 8);
    }
    for (; i < in.size() && p[i] < 0x80; ++i)
        out[i] = Ascii(p[i]);
    if (i == in.size())
        return out;
    out.resize(i);
    while (i < in.size())
    {
        if (p[i] < 0x80)
        {
            out.push_back(Ascii(p[i]));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(p + i, in.size() - i, cp);
        if (len == 0)
        {
            out.push_back(static_cast<char>(p[i]));
            ++i;
            continue;
        }
        AppendUtf8(out, Map(cp));
        i += len;
    }
    return out;
}
} // namespace

char32_t SimpleUpper(char32_t cp)
{
    if (cp > kMaxCodePoint)
        return cp;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
}

char32_t SimpleLower(char32_t cp)
{
    if (cp > kMaxCodePoint)
        return cp;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
}

WCHAR ToUpper16(WCHAR ch)
{
    if (ch < 0x80)
        return ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - (u'a' - u'A')) : ch;
    if (IsHigh(ch) || IsLow(ch))
        return ch;
    const char32_t m = SimpleUpper(ch);
    return m < 0x10000 ? static_cast<WCHAR>(m) : ch;
}

WCHAR ToLower16(WCHAR ch)
{
    // ASCII maps by itself: names are mostly ASCII, and sorting folds each unit.
    if (ch < 0x80)
        return ch >= u'A' && ch <= u'Z' ? static_cast<WCHAR>(ch + (u'a' - u'A')) : ch;
    if (IsHigh(ch) || IsLow(ch))
        return ch;
    const char32_t m = SimpleLower(ch);
    return m < 0x10000 ? static_cast<WCHAR>(m) : ch;
}

void UpperInPlace(WCHAR* text, std::size_t length) { MapInPlace<SimpleUpper>(text, length); }
void LowerInPlace(WCHAR* text, std::size_t length) { MapInPlace<SimpleLower>(text, length); }

std::u16string Utf16Upper(std::u16string_view text)
{
    std::u16string out(text);
    UpperInPlace(out.data(), out.size());
    return out;
}

std::u16string Utf16Lower(std::u16string_view text)
{
    std::u16string out(text);
    LowerInPlace(out.data(), out.size());
    return out;
}

std::string Utf8Upper(std::string_view utf8) { return MapUtf8<SimpleUpper, AsciiUpper, AsciiUpper8>(utf8); }
std::string Utf8Lower(std::string_view utf8) { return MapUtf8<SimpleLower, AsciiLower, AsciiLower8>(utf8); }
} // namespace win32
