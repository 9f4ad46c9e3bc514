/*
 * Converts text between UTF-8 and UTF-16 and never fails on bad input: a broken sequence or a lone
 * surrogate becomes U+FFFD. Both directions first copy the leading ASCII run as it is and return
 * at once when that was the whole text. The rest goes one code point at a time through a char32_t,
 * decoded on one side and handed to AppendUtf16 or AppendUtf8 on the other.
 */
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace win32
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// The length of the ASCII run at the start of the text, eight bytes at a time.
std::size_t AsciiPrefix(const char* p, std::size_t n)
{
    // A byte of 0x80 or more has its top bit set, so one AND tests eight bytes at once. memcpy
    // loads the word because the text may start at an unaligned address.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    for (std::uint64_t w; i + 8 <= n && (std::memcpy(&w, p + i, 8), (w & kHighBits) == 0);)
        i += 8;
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    return i;
}

std::size_t AsciiPrefix(const char16_t* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}
} // namespace

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000)
    {
        out.push_back(static_cast<char16_t>(cp));
    }
    else
    {
        cp -= 0x10000;
        // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits 0x3D give 0xD83D, the
        // lower ten bits 0x200 give 0xDE00.
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
    {
        out.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns the number of bytes used, or 0 for empty, cut off or malformed input. After a 0 the
// value in cp means nothing.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& cp)
{
    if (n == 0)
        return 0;
    const unsigned char b = p[0];
    if (b < 0x80)
    {
        cp = b;
        return 1;
    }
    std::size_t extra;
    // The smallest value that needs this length. It rejects overlong forms: E0 80 80 decodes to 0,
    // below 0x800.
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF)
    {
        extra = 1;
        cp = b & 0x1F;
        min = 0x80;
    }
    else if (b >= 0xE0 && b <= 0xEF)
    {
        extra = 2;
        cp = b & 0x0F;
        min = 0x800;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        extra = 3;
        cp = b & 0x07;
        min = 0x10000;
    }
    else
    {
        return 0;
    }
    if (extra >= n)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k)
    {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

std::u16string Utf8ToUtf16(std::string_view in)
{
    // An ASCII run is widened byte by byte, the rest decoded.
    const std::size_t ascii = AsciiPrefix(in.data(), in.size());
    std::u16string out(ascii, u'\0');
    std::copy(in.begin(), in.begin() + std::ptrdiff_t(ascii), out.begin());
    if (ascii == in.size())
        return out;
    // UTF-16 never needs more units than the UTF-8 had bytes: four bytes make two units, shorter
    // sequences one.
    out.reserve(in.size());
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = ascii;
    while (i < n)
    {
        char32_t cp = 0;
        if (std::size_t len = DecodeUtf8(p + i, n - i, cp))
        {
            AppendUtf16(out, cp);
            i += len;
            continue;
        }
        // A broken sequence yields one replacement: skip its lead byte and the
        // continuation bytes that follow it, at most three.
        out.push_back(static_cast<char16_t>(kReplacement));
        // For E2 82 41 the lead byte and 82 are skipped under one U+FFFD, and 41 is then read as
        // the letter A.
        const unsigned char b = p[i++];
        const int extra = (b >= 0xF0 && b <= 0xF4) ? 3 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xC2 && b <= 0xDF) ? 1 : 0;
        for (int k = 0; k < extra && i < n && (p[i] & 0xC0) == 0x80; ++k)
            ++i;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    const std::size_t ascii = AsciiPrefix(in.data(), in.size());
    std::string out(ascii, '\0');
    std::copy(in.begin(), in.begin() + std::ptrdiff_t(ascii), out.begin());
    if (ascii == in.size())
        return out;
    out.reserve(in.size());
    const std::size_t n = in.size();
    for (std::size_t i = ascii; i < n; ++i)
    {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is
                // consumed here, so the loop does not meet it again as a lone surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
            }
            else
            {
                c = kReplacement;
            }
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf16ToUtf8(const WCHAR* utf16)
{
    if (!utf16)
        return {};
    return Utf16ToUtf8(std::u16string_view(utf16));
}

} // namespace win32
