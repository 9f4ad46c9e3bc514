#include "Common/foundation/TextConvert.h"

#include "Platform/win32/CodePage.h"
#include "Platform/win32/WideString.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
std::atomic<StringResourceLoader> g_loader{nullptr};

int HexDigit(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The byte of the two digits at text[at] and text[at + 1], or -1.
int HexByte(const std::u16string& text, std::size_t at)
{
    if (at + 1 >= text.size())
        return -1;
    const int hi = HexDigit(text[at]);
    const int lo = HexDigit(text[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

void AppendEscape(std::u16string& out, unsigned byte)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    out += u'=';
    out += digits[(byte >> 4) & 0xF];
    out += digits[byte & 0xF];
}
} // namespace

char* WideToMultiByte(char* dest, LPCWSTR source, int destBytes, UINT codePage)
{
    if (!dest || !source || destBytes <= 0)
        return nullptr;
    dest[0] = 0;
    if (WideCharToMultiByte(codePage, 0, source, -1, dest, destBytes, nullptr, nullptr) == 0)
    {
        dest[0] = 0;
        return nullptr;
    }
    return dest;
}

WCHAR* MultiByteToWide(WCHAR* dest, const char* source, int destChars, UINT codePage)
{
    if (!dest || !source || destChars <= 0)
        return nullptr;
    dest[0] = 0;
    if (MultiByteToWideChar(codePage, 0, source, -1, dest, destChars) == 0)
    {
        dest[0] = 0;
        return nullptr;
    }
    return dest;
}

int AnsiToWideN(WCHAR* dest, int destChars, const char* source, int sourceBytes)
{
    if (!dest || !source || destChars <= 0)
        return 0;
    return MultiByteToWideChar(CP_ACP, 0, source, sourceBytes, dest, destChars);
}

int AnsiToWideLength(const char* source)
{
    if (!source)
        return -1;
    const int n = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    return n > 0 ? n - 1 : -1;
}

int WideToUtf8(LPCWSTR source, std::string& out)
{
    if (!source)
        return 0;
    const int needed = WideCharToMultiByte(CP_UTF8, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return 0;
    std::vector<char> buf(static_cast<std::size_t>(needed));
    const int n = WideCharToMultiByte(CP_UTF8, 0, source, -1, buf.data(), needed, nullptr, nullptr);
    if (n <= 0)
        return 0;
    out.assign(buf.data(), static_cast<std::size_t>(n - 1));
    return n;
}

int Utf8ToWide(const char* source, CWideString& out)
{
    if (!source)
        return 0;
    const int needed = MultiByteToWideChar(CP_UTF8, 0, source, -1, nullptr, 0);
    if (needed <= 0)
        return 0;
    std::vector<WCHAR> buf(static_cast<std::size_t>(needed));
    const int n = MultiByteToWideChar(CP_UTF8, 0, source, -1, buf.data(), needed);
    if (n <= 0)
        return 0;
    out.Assign(buf.data());
    return n;
}

WCHAR* CopyPath260(WCHAR* dest, LPCWSTR source)
{
    if (!dest)
        return nullptr;
    return wcscpy_s(dest, MAX_PATH + 1, source) == 0 ? dest : nullptr;
}

void SetStringResourceLoader(StringResourceLoader loader) { g_loader.store(loader); }

CWideString LoadResourceString(HINSTANCE module, UINT id)
{
    StringResourceLoader loader = g_loader.load();
    if (!loader)
        return CWideString();
    // String resources hold at most 4095 characters.
    std::vector<WCHAR> buf(4096, 0);
    const int n = loader(module, id, buf.data(), static_cast<int>(buf.size()));
    if (n <= 0 || n >= static_cast<int>(buf.size()))
        return CWideString();
    return CWideString(buf.data(), n);
}

CWideString MakeWString(LPCWSTR textOrId)
{
    const auto value = reinterpret_cast<std::uintptr_t>(textOrId);
    if (value == 0)
        return CWideString();
    if (value <= 0xFFFF)
        return LoadResourceString(nullptr, static_cast<UINT>(value));
    return CWideString(textOrId);
}

CWideString EscapeNonAscii(LPCWSTR text)
{
    std::u16string out;
    for (const WCHAR* p = text; p && *p; ++p)
    {
        const unsigned c = *p;
        if (c == u'=')
            AppendEscape(out, 0x3D);
        else if (c < 0x80)
            out += static_cast<char16_t>(c);
        else if (c < 0x800)
        {
            AppendEscape(out, 0xC0 + (c >> 6));
            AppendEscape(out, 0x80 + (c & 0x3F));
        }
        else
        {
            AppendEscape(out, 0xE0 + (c >> 12));
            AppendEscape(out, 0x80 + ((c >> 6) & 0x3F));
            AppendEscape(out, 0x80 + (c & 0x3F));
        }
    }
    return CWideString(out.c_str());
}

CWideString UnescapeNonAscii(LPCWSTR text)
{
    const std::u16string in = text ? text : u"";
    const std::size_t length = in.size();
    std::u16string out;
    std::size_t i = 0;
    while (i < length)
    {
        if (in[i] != u'=')
        {
            out += in[i++];
            continue;
        }
        if (i + 2 >= length)
            break; // an escape cut off at the end
        const int b = HexByte(in, i + 1);
        // The bytes of a sequence of n escapes, all of which must be
        // hexadecimal; false when one is not.
        auto bytes = [&](int n, int* got) {
            for (int k = 0; k < n; ++k)
            {
                got[k] = HexByte(in, i + 1 + 3 * static_cast<std::size_t>(k));
                if (got[k] < 0)
                    return false;
            }
            return true;
        };
        int seq[6] = {};
        int count = 0;
        if (b >= 0 && b <= 0x7E)
            count = 1;
        else if (b >= 0xC0 && b <= 0xDF)
            count = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            count = 3;
        else if (b >= 0xF0 && b <= 0xF7)
            count = 4;
        else if (b >= 0xF8 && b <= 0xFB)
            count = 5;
        else if (b == 0xFC || b == 0xFD)
            count = 6;
        if (count == 0)
        {
            // Not a lead byte (or not hexadecimal): drop the "=" only.
            ++i;
            continue;
        }
        const std::size_t span = 3 * static_cast<std::size_t>(count);
        if (count > 1 && i + span > length)
            break; // a sequence cut off at the end
        if (!bytes(count, seq))
        {
            ++i;
            continue;
        }
        unsigned value;
        if (count == 1)
            value = static_cast<unsigned>(b);
        else if (count == 2)
            value = (static_cast<unsigned>(seq[0] - 0xC0) << 6) + static_cast<unsigned>(seq[1] - 0x80);
        else
        {
            const int x = seq[count - 3], y = seq[count - 2], z = seq[count - 1];
            const unsigned high = count == 3 ? static_cast<unsigned>(seq[0] - 0xE0) : static_cast<unsigned>(x - 0x80);
            // Longer forms keep only their last three bytes.
            value = (high << 12) + (static_cast<unsigned>(y - 0x80) << 6) + static_cast<unsigned>(z - 0x80);
        }
        out += static_cast<char16_t>(value & 0xFFFF);
        i += span;
    }
    return CWideString(out.c_str());
}
