#include "Platform/win32/Utf.h"

namespace win32
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000)
    {
        out.push_back(static_cast<char16_t>(cp));
    }
    else
    {
        cp -= 0x10000;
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
} // namespace

std::u16string Utf8ToUtf16(std::string_view in)
{
    std::u16string out;
    out.reserve(in.size());
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n)
    {
        unsigned char b = p[i];
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra;
        char32_t cp, min;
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
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        // A truncated or broken sequence yields one replacement and resumes at
        // the first byte that is not a continuation byte.
        std::size_t j = i + 1;
        int k = 0;
        for (; k < extra && j < n && (p[j] & 0xC0) == 0x80; ++k, ++j)
            cp = (cp << 6) | (p[j] & 0x3F);
        if (k < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out.push_back(static_cast<char16_t>(kReplacement));
        else
            AppendUtf16(out, cp);
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            {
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
