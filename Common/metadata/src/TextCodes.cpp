#include "Common/metadata/TextCodes.h"

#include <iconv.h>

#include <vector>

bool IsValidUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        const unsigned c = p[i];
        size_t extra = 0;
        unsigned minimum = 0;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1, minimum = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2, minimum = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3, minimum = 0x10000;
        else
            return false;
        unsigned code = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k)
        {
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool ConvertCodePage(const char* bytes, size_t length, const char* fromCode, std::u16string& out)
{
    out.clear();
    iconv_t cd = iconv_open("UTF-16LE", fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> in(bytes, bytes + length);
    std::vector<char> buffer(length * 4 + 8);
    char* source = in.data();
    size_t left = in.size();
    char* target = buffer.data();
    size_t room = buffer.size();
    const bool ok = iconv(cd, &source, &left, &target, &room) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    const size_t written = buffer.size() - room;
    for (size_t i = 0; i + 1 < written; i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                            static_cast<unsigned char>(buffer[i + 1]) << 8));
    return true;
}

std::u16string Windows1252ToUtf16(const char* bytes, size_t length)
{
    // 0x80-0x9F; zero where the code page defines no character.
    static const char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::u16string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char16_t mapped = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : 0;
        out.push_back(mapped ? mapped : static_cast<char16_t>(b));
    }
    return out;
}
