// The argument sizes of the printf- and scanf-style conversions and the
// prefixes that name them, shared by the formatter and the scanner.
#pragma once

#include <cstddef>
#include <string_view>

namespace win32::format
{
enum class Size
{
    Default,
    Char,  // hh
    Short, // h
    Long,  // l: 32-bit integers (as on Windows), double
    Int64, // ll, I64, j
    Ptr,   // I, z, t
    LongDouble,
    Wide // w
};

// A size prefix read from a format: the size, and whether it also makes
// %s, %c (and %S, %C) narrow ('h') or wide ('l', 'w').
struct SizePrefix
{
    std::u16string_view text;
    Size size = Size::Default;
    bool narrowText = false;
    bool wideText = false;
};

// Reads the size prefix at p, if any, and steps past it.
inline SizePrefix ReadSizePrefix(const char16_t*& p)
{
    // Longest first where one begins another.
    static constexpr SizePrefix prefixes[] = {
        {u"hh", Size::Char},
        {u"h", Size::Short, true},
        {u"ll", Size::Int64},
        {u"l", Size::Long, false, true},
        {u"w", Size::Wide, false, true},
        {u"I64", Size::Int64},
        {u"I32", Size::Long},
        {u"I", Size::Ptr},
        {u"z", Size::Ptr},
        {u"t", Size::Ptr},
        {u"j", Size::Int64},
        {u"L", Size::LongDouble},
    };
    for (const SizePrefix& prefix : prefixes)
    {
        // The format ends in a 0, which stops the comparison before its end.
        std::size_t n = 0;
        while (n < prefix.text.size() && p[n] == prefix.text[n])
            ++n;
        if (n == prefix.text.size())
        {
            p += n;
            return prefix;
        }
    }
    return {};
}
} // namespace win32::format
