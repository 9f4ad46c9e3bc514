/*
 * Converts text between UTF-16 and byte code pages in the manner of Win32, with UTF-8 as the ANSI
 * code page and 850 as the OEM one. The two main converters check their arguments, resolve the
 * requested page to a Kind, build the whole result in a string and copy it out once it is known to
 * fit. OEM pages go through tables built from iconv on first use and shared between threads, while
 * UTF-8 goes through the Utf helpers. The CharToOem and OemToChar functions sit on top, and their
 * A variants pass through UTF-16 on the way.
 */
#include "Platform/win32/CodePage.h"

#include "Platform/win32/Utf.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
constexpr UINT kOemCodePage = 850;

// A single-byte code page as two tables, filled from iconv once.
struct SingleByteTable
{
    // Stays false when iconv does not know the page; OemTable then hands out null instead of an
    // empty table.
    bool valid = false;
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, unsigned char> fromUnicode;
};

// Converts the 256 byte values one at a time, so a byte without a mapping costs just its own entry
// and not the rest of the table.
SingleByteTable BuildTable(const char* iconvName)
{
    SingleByteTable t;
    iconv_t cd = iconv_open("UTF-16LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return t;
    for (int b = 0; b < 256; ++b)
    {
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof(out);
        // Resets the converter, so a failed byte cannot leave state behind that would affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Exactly two of the four output bytes must be used, which means one UTF-16 unit. Anything
        // else becomes U+FFFD and gets no reverse entry, so U+FFFD never maps back to such a byte.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 2)
        {
            t.toUnicode[b] = 0xFFFD;
            continue;
        }
        // Joins the little-endian pair: byte 0x82 of page 850 gives E9 00, which becomes 0x00E9.
        // If two bytes shared a character, emplace would keep the lower byte.
        const char16_t u = static_cast<char16_t>(out[0] | (out[1] << 8));
        t.toUnicode[b] = u;
        t.fromUnicode.emplace(u, static_cast<unsigned char>(b));
    }
    iconv_close(cd);
    t.valid = true;
    return t;
}

// Returns the table for a real page number, or null for a page other than 437 and 850 or one iconv
// could not open. The tables are static, so the pointer stays valid between calls. A failed build
// is not retried, because call_once counts it as done.
const SingleByteTable* OemTable(UINT codePage)
{
    static std::once_flag once437, once850;
    static SingleByteTable t437, t850;
    if (codePage == 437)
    {
        std::call_once(once437, [] { t437 = BuildTable("IBM437"); });
        return t437.valid ? &t437 : nullptr;
    }
    if (codePage == 850)
    {
        std::call_once(once850, [] { t850 = BuildTable("IBM850"); });
        return t850.valid ? &t850 : nullptr;
    }
    return nullptr;
}

enum class Kind
{
    Invalid,
    Utf8,      // named explicitly: strict flags as on Windows
    AnsiUtf8,  // the ANSI code page, which is UTF-8 here
    SingleByte // an OEM code page
};

// Replaces an alias such as CP_OEMCP in the caller's variable with the real page number. The
// converters rely on this, since they call OemTable again with the same variable and use the
// result without a null check.
Kind Resolve(UINT& codePage)
{
    switch (codePage)
    {
    case CP_ACP:
    case CP_THREAD_ACP:
        codePage = CP_UTF8;
        return Kind::AnsiUtf8;
    case CP_UTF8:
        return Kind::Utf8;
    case CP_OEMCP:
        codePage = kOemCodePage;
        return OemTable(codePage) != nullptr ? Kind::SingleByte : Kind::Invalid;
    default:
        return OemTable(codePage) != nullptr ? Kind::SingleByte : Kind::Invalid;
    }
}

// Sets the last error and returns the 0 that both converters use for failure. Their empty inputs
// are refused, so 0 is not also the length of a successful result.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

// Returns the number of UTF-16 units. With cchWideChar 0 it measures and writes nothing; a buffer
// that is too small also stays untouched, because the result is built apart and copied last.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar)
{
    // A length of -1 means null-terminated input; 0 and other negative lengths are refused. A null
    // output is accepted just for measuring.
    if (multiByte == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (wideChar == nullptr && cchWideChar != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const Kind kind = Resolve(codePage);
    if (kind == Kind::Invalid)
        return Fail(ERROR_INVALID_PARAMETER);
    // Strict flags apply to a caller who names CP_UTF8; the ANSI alias lets other flags pass.
    if (kind == Kind::Utf8 && (flags & ~MB_ERR_INVALID_CHARS) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if ((flags & MB_PRECOMPOSED) != 0 && (flags & MB_COMPOSITE) != 0)
        return Fail(ERROR_INVALID_FLAGS);

    // With -1 the terminator is part of the input and of the count: "abc" gives 4, while an
    // explicit length of 3 gives 3 and no terminator.
    const std::size_t n = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(cbMultiByte);
    const std::string_view in(multiByte, n);
    std::u16string out;
    if (kind == Kind::SingleByte)
    {
        const SingleByteTable* table = OemTable(codePage);
        out.reserve(n);
        // Reading as unsigned char matters: byte 0x82 must index entry 130, not a negative one
        // where char is signed.
        for (unsigned char b : in)
            out.push_back(table->toUnicode[b]);
    }
    else
    {
        out = win32::Utf8ToUtf16(in);
        // Well-formed UTF-8 survives the round trip unchanged; anything that
        // was replaced does not.
        if ((flags & MB_ERR_INVALID_CHARS) != 0 && win32::Utf16ToUtf8(out) != in)
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    if (out.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Fail(ERROR_ARITHMETIC_OVERFLOW);
    const int needed = static_cast<int>(out.size());
    if (cchWideChar == 0)
        return needed;
    if (needed > cchWideChar)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(wideChar, out.data(), out.size() * sizeof(char16_t));
    return needed;
}

// Mirrors MultiByteToWideChar: returns a byte count, measures when cbMultiByte is 0 and leaves the
// output alone if it is too small.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCCH defaultChar, LPBOOL usedDefaultChar)
{
    if (wideChar == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (multiByte == nullptr && cbMultiByte != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const Kind kind = Resolve(codePage);
    if (kind == Kind::Invalid)
        return Fail(ERROR_INVALID_PARAMETER);
    if (kind == Kind::Utf8)
    {
        if ((flags & ~WC_ERR_INVALID_CHARS) != 0)
            return Fail(ERROR_INVALID_FLAGS);
        // With CP_UTF8 named explicitly, both default-character parameters must be null; the ANSI
        // alias accepts them although it also writes UTF-8.
        if (defaultChar != nullptr || usedDefaultChar != nullptr)
            return Fail(ERROR_INVALID_PARAMETER);
    }
    if (kind == Kind::SingleByte && (flags & WC_ERR_INVALID_CHARS) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    // Cleared before converting, so the flag reads FALSE on the failures below. It receives the
    // real answer on the two successful returns.
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = FALSE;

    std::size_t n = 0;
    if (cchWideChar == -1)
    {
        while (wideChar[n] != 0)
            ++n;
        // Counts the terminator, so it is converted and written like any other unit.
        ++n;
    }
    else
    {
        n = static_cast<std::size_t>(cchWideChar);
    }

    std::string out;
    out.reserve(n);
    bool usedDefault = false;
    if (kind == Kind::SingleByte)
    {
        const SingleByteTable* table = OemTable(codePage);
        // A single-byte page takes just the first byte of the default; the UTF-8 branch below
        // appends the whole string.
        const char fallback = defaultChar != nullptr ? defaultChar[0] : '?';
        for (std::size_t i = 0; i < n; ++i)
        {
            const char16_t c = wideChar[i];
            const auto it = table->fromUnicode.find(c);
            if (it != table->fromUnicode.end())
            {
                out.push_back(static_cast<char>(it->second));
                continue;
            }
            // A surrogate pair is one character and gets one default character.
            if (IsHigh(c) && i + 1 < n && IsLow(wideChar[i + 1]))
                ++i;
            out.push_back(fallback);
            usedDefault = true;
        }
    }
    else
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            const char16_t c = wideChar[i];
            if (IsHigh(c) && i + 1 < n && IsLow(wideChar[i + 1]))
            {
                // Joins the pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                win32::AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (wideChar[i + 1] - 0xDC00));
                ++i;
                continue;
            }
            // Reached by a surrogate without its partner, including a high one at the end of the
            // input. It either fails the call or is replaced, and a replacement counts as a
            // default even when it is U+FFFD.
            if (IsHigh(c) || IsLow(c))
            {
                if ((flags & WC_ERR_INVALID_CHARS) != 0)
                    return Fail(ERROR_NO_UNICODE_TRANSLATION);
                if (defaultChar != nullptr)
                    out.append(defaultChar);
                else
                    win32::AppendUtf8(out, 0xFFFD);
                usedDefault = true;
                continue;
            }
            win32::AppendUtf8(out, c);
        }
    }
    if (out.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Fail(ERROR_ARITHMETIC_OVERFLOW);
    const int needed = static_cast<int>(out.size());
    if (cbMultiByte == 0)
    {
        if (usedDefaultChar != nullptr)
            *usedDefaultChar = usedDefault ? TRUE : FALSE;
        return needed;
    }
    if (needed > cbMultiByte)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(multiByte, out.data(), out.size());
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return needed;
}

UINT GetACP() { return CP_UTF8; }

UINT GetOEMCP() { return kOemCodePage; }

// Accepts real page numbers, so the aliases CP_ACP and CP_OEMCP give FALSE even though the
// converters take them. Asking about an OEM page builds its table if needed.
BOOL IsValidCodePage(UINT codePage)
{
    if (codePage == CP_UTF8)
        return TRUE;
    return OemTable(codePage) != nullptr ? TRUE : FALSE;
}

// ---- ANSI (UTF-8) and OEM text ------------------------------------------------------
namespace
{
// Measures first, then converts into a string of that size. Empty text returns early because the
// converter treats length 0 as an error. A failed conversion gives an empty string.
std::string WideToOem(std::u16string_view text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Same two steps as WideToOem, with the same early return for empty input and the same empty
// result on failure.
std::u16string OemToWide(std::string_view oem)
{
    if (oem.empty())
        return {};
    const int n = MultiByteToWideChar(CP_OEMCP, 0, oem.data(), static_cast<int>(oem.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_OEMCP, 0, oem.data(), static_cast<int>(oem.size()), out.data(), n);
    return out;
}

std::size_t WideLength(LPCWSTR s)
{
    std::size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}
} // namespace

namespace win32
{
std::string AnsiToOem(std::string_view ansi) { return WideToOem(Utf8ToUtf16(ansi)); }
std::string OemToAnsi(std::string_view oem) { return Utf16ToUtf8(OemToWide(oem)); }
} // namespace win32

// Needs no more room than the source, as a multibyte character shrinks to one byte: "é" is two
// bytes in UTF-8 and one in page 850. The copy includes the terminator.
BOOL CharToOemA(LPCSTR src, LPSTR dst)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    const std::string oem = win32::AnsiToOem(src);
    std::memcpy(dst, oem.c_str(), oem.size() + 1);
    return TRUE;
}

BOOL CharToOemW(LPCWSTR src, LPSTR dst)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    const std::string oem = WideToOem(std::u16string_view(src, WideLength(src)));
    std::memcpy(dst, oem.c_str(), oem.size() + 1);
    return TRUE;
}

// Here length counts source bytes. Multibyte characters can make the result shorter, in which case
// the tail of dst keeps its old content; no terminator is added.
BOOL CharToOemBuffA(LPCSTR src, LPSTR dst, DWORD length)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    const std::string oem = win32::AnsiToOem(std::string_view(src, length));
    std::memcpy(dst, oem.data(), oem.size());
    return TRUE;
}

// Here length counts UTF-16 units. A surrogate pair becomes one byte, so fewer than length bytes
// may be written, without a terminator.
BOOL CharToOemBuffW(LPCWSTR src, LPSTR dst, DWORD length)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    const std::string oem = WideToOem(std::u16string_view(src, length));
    std::memcpy(dst, oem.data(), oem.size());
    return TRUE;
}

BOOL OemToCharA(LPCSTR src, LPSTR dst)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    // UTF-8 can be longer than the OEM text, so the result is held to the source's length and a
    // buffer of the source's size is enough.
    const std::size_t room = std::strlen(src);
    std::string ansi = win32::OemToAnsi(src);
    if (ansi.size() > room)
    {
        // Cut before the sequence that would cross the source's length.
        std::size_t cut = room;
        // For the OEM bytes 61 82 the result is 61 C3 A9 and room is 2. Index 2 holds the
        // continuation byte A9, so cut moves to 1, where C3 starts the character, and just "a" is
        // kept.
        while (cut > 0 && (static_cast<unsigned char>(ansi[cut]) & 0xC0) == 0x80)
            --cut;
        ansi.resize(cut);
    }
    std::memmove(dst, ansi.c_str(), ansi.size() + 1);
    return TRUE;
}

// One OEM byte becomes one UTF-16 unit, so dst needs as many units as src has bytes, plus the
// terminator.
BOOL OemToCharW(LPCSTR src, LPWSTR dst)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    const std::u16string wide = OemToWide(src);
    std::memcpy(dst, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL OemToCharBuffW(LPCSTR src, LPWSTR dst, DWORD length)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    const std::u16string wide = OemToWide(std::string_view(src, length));
    std::memcpy(dst, wide.data(), wide.size() * sizeof(WCHAR));
    return TRUE;
}
