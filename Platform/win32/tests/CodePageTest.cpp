/*
 * Checks conversion between UTF-16 and bytes in UTF-8 or the OEM code pages 437 and 850, including
 * the calls that convert text in place. ToWide and ToBytes wrap the usual pair of calls, one to
 * learn the size and one to fill the buffer, and the tests call the functions directly where
 * lengths, flags or errors matter. Expected results come from literals, from the UTF helpers of
 * the library and, for whole OEM pages, from the iconv program, which must be installed. Error
 * tests clear the last error beforehand, so that a stale code cannot pass for the expected one.
 */
#include "Platform/win32/CodePage.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace code_page_test {

namespace
{
// Asks for the size with no buffer, then converts into a string of exactly that size. The length
// is passed explicitly, so no NUL is counted. A size of 0, as after a refusal, gives an empty
// string.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0)
{
    const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n > 0)
    {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    }
    return out;
}

// The reverse of ToWide. The used flag goes to both calls, and the caller sees what the later one
// left in it.
std::string ToBytes(UINT cp, const std::u16string& text, LPCCH defaultChar = nullptr, BOOL* used = nullptr)
{
    const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, used);
    std::string out(static_cast<std::size_t>(n), '\0');
    if (n > 0)
    {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                                      used),
                  n);
    }
    return out;
}

// Runs the iconv program over bytes and returns its UTF-8 output.
std::string IconvToUtf8(const std::string& bytes, const char* from)
{
    // mkstemp replaces the six X's in place with a unique suffix, so it needs the string's own
    // writable buffer.
    std::string path = lumiotest::TempBase() + "/lumio-codepage-XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    const std::string command = std::string("iconv -f ") + from + " -t UTF-8 " + path;
    // Closes the pipe and waits for the program when the function returns. The deleter is not run
    // if popen gave null, and the loop below tests for that too.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[512];
    std::size_t n;
    while (pipe && (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.append(buf, n);
    // By now the output has been read to its end, so iconv no longer needs its input file.
    unlink(path.c_str());
    return out;
}
} // namespace

TEST(MultiByteToWideChar, convertsUtf8ForEveryNameOfIt)
{
    const std::string text = "Grüße, 東京 \xF0\x9F\x98\x80";
    // The ANSI page, the thread's page and UTF-8 itself must agree. The last character takes four
    // bytes and becomes a surrogate pair.
    for (UINT cp : {CP_ACP, CP_THREAD_ACP, CP_UTF8})
        EXPECT_EQ(ToWide(cp, text), u"Grüße, 東京 \U0001F600") << cp;
}

TEST(MultiByteToWideChar, countsTheNulWhenTheLengthIsMinusOne)
{
    const char* text = "abc\xC3\xA9";
    // Three letters and one two-byte character make 4 units, and the terminating NUL makes 5.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 5);
    char16_t buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, buf, 8), 5);
    EXPECT_EQ(std::u16string(buf), u"abcé");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, buf, 8), 3); // no NUL counted or written
    // Left over from the call before: a conversion of exactly 3 bytes must not write a terminator
    // at index 3.
    EXPECT_EQ(buf[3], u'é');
}

TEST(MultiByteToWideChar, reportsATooSmallBuffer)
{
    char16_t buf[4];
    SetLastError(0);
    // Four characters and the NUL need 5 units but the buffer has 4. With an explicit length of 4
    // the same text just fits, as checked below.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", -1, buf, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", 4, buf, 4), 4);
}

TEST(MultiByteToWideChar, replacesOrRefusesMalformedUtf8)
{
    // In order: a byte that never occurs in UTF-8, a lead byte with nothing after it, a sequence
    // cut short, an overlong slash, an encoded surrogate, and a value above U+10FFFF.
    const std::string cases[] = {"a\xFFz", "\xC3", "\xE2\x82z", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    for (const auto& bad : cases)
    {
        const std::u16string replaced = ToWide(CP_UTF8, bad);
        EXPECT_NE(replaced.find(u'\uFFFD'), std::u16string::npos) << bad;
        // The number of replacement characters must match the library's own converter too, so both
        // paths treat bad input alike.
        EXPECT_EQ(replaced, win32::Utf8ToUtf16(bad));
        char16_t buf[16];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(), static_cast<int>(bad.size()), buf, 16),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << bad;
    }
    char16_t buf[16];
    // The strict flag does not disturb good text: six characters and the NUL make 7.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "fine \xC3\xA9", -1, buf, 16), 7);
}

TEST(MultiByteToWideChar, refusesBadArguments)
{
    struct Case
    {
        UINT cp;
        DWORD flags;
        const char* in;
        int inLength;
        // False passes a null buffer together with a non-zero size, a contradiction that is
        // refused, unlike the null buffer with size 0 used to ask for the length.
        bool withBuffer;
        int outLength;
        DWORD error;
    };
    // Each row spoils one thing in a call that would otherwise work: input pointer, input length,
    // output size, buffer, code page or flags.
    const Case cases[] = {
        {CP_UTF8, 0, nullptr, -1, true, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "abc", 0, true, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "abc", -2, true, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "abc", -1, true, -1, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, "abc", -1, false, 8, ERROR_INVALID_PARAMETER},
        {1234, 0, "abc", -1, true, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF7, 0, "abc", -1, true, 8, ERROR_INVALID_PARAMETER},
        {CP_UTF8, MB_PRECOMPOSED, "abc", -1, true, 8, ERROR_INVALID_FLAGS},
        {850, MB_PRECOMPOSED | MB_COMPOSITE, "abc", -1, true, 8, ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases)
    {
        char16_t buf[8];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.in, c.inLength, c.withBuffer ? buf : nullptr, c.outLength), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.cp << " " << c.inLength;
    }
    char16_t buf[8];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", -1, buf, 8), 4); // the ANSI page takes it
}

TEST(WideCharToMultiByte, convertsToUtf8AndCountsTheNul)
{
    EXPECT_EQ(ToBytes(CP_UTF8, u"Grüße \U0001F600"), "Grüße \xF0\x9F\x98\x80");
    // Two bytes for the character and one for the NUL. Below, two such characters need 5 bytes and
    // so fail in a buffer of 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"é", -1, nullptr, 0, nullptr, nullptr), 3);
    char buf[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"é", -1, buf, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(buf, "\xC3\xA9");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"éé", -1, buf, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(WideCharToMultiByte, replacesOrRefusesUnpairedSurrogates)
{
    // A lone high surrogate between letters, a lone low one, a high one at the end, and a pair in
    // the wrong order.
    const std::u16string cases[] = {u"a\xD800z", u"\xDC00", std::u16string(1, u'\xD83D'), u"\xDE00\xD83D"};
    for (const auto& bad : cases)
    {
        const std::string replaced = ToBytes(CP_UTF8, bad);
        // These three bytes are U+FFFD, the replacement character, in UTF-8.
        EXPECT_NE(replaced.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(replaced, win32::Utf16ToUtf8(bad));
        char buf[16];
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, bad.data(), static_cast<int>(bad.size()), buf, 16,
                                      nullptr, nullptr),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
}

TEST(WideCharToMultiByte, takesDefaultCharactersOnlyWhereTheyMeanSomething)
{
    // Starts as TRUE so that the EXPECT_FALSE below proves the flag was really written.
    BOOL used = TRUE;
    char buf[8];
    SetLastError(0);
    // Asking whether a default character was used is refused for CP_UTF8, yet accepted below for
    // CP_ACP, even though that page is UTF-8 as well.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, buf, 8, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", -1, buf, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // The ANSI page is UTF-8 and loses nothing but unpaired surrogates.
    EXPECT_EQ(ToBytes(CP_ACP, u"ok é", nullptr, &used), "ok é");
    EXPECT_FALSE(used);
    EXPECT_EQ(ToBytes(CP_ACP, u"x\xD800y", "?", &used), "x?y");
    EXPECT_TRUE(used);
}

TEST(OemCodePages, decodeEveryByteAsTheIconvProgramDoes)
{
    // Byte 0 is left out, which leaves 255 bytes to compare.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    struct Case
    {
        UINT cp;
        const char* iconvName;
    };
    for (const Case& c : {Case{437, "CP437"}, Case{850, "CP850"}, Case{CP_OEMCP, "CP850"}})
    {
        const std::u16string wide = ToWide(c.cp, all);
        // One UTF-16 unit per byte. CP_OEMCP is run as a third case and must behave as page 850.
        ASSERT_EQ(wide.size(), all.size());
        EXPECT_EQ(win32::Utf16ToUtf8(wide), IconvToUtf8(all, c.iconvName)) << c.cp;
        // Every character of a single-byte page goes back to its byte.
        EXPECT_EQ(ToBytes(c.cp, wide), all) << c.cp;
    }
}

TEST(OemCodePages, placeTheLettersWhereTheTablesHaveThem)
{
    struct Case
    {
        UINT cp;
        unsigned char byte;
        char16_t ch;
    };
    // Byte 0x9B is a cent sign in 437 and an o with stroke in 850, so a mix-up of the two tables
    // would show here.
    const Case cases[] = {
        {437, 0x81, u'ü'}, {850, 0x81, u'ü'}, {437, 0xE1, u'ß'}, {850, 0xE1, u'ß'},
        {437, 0x9B, u'¢'}, {850, 0x9B, u'ø'}, {850, 0xD5, u'ı'}, {437, 0xB3, u'│'},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ToWide(c.cp, std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.ch)) << int(c.byte);
        EXPECT_EQ(ToBytes(c.cp, std::u16string(1, c.ch)), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
    }
}

TEST(OemCodePages, useTheDefaultCharacterForWhatTheyCannotHold)
{
    BOOL used = FALSE;
    // The emoji is two UTF-16 units but yields a single question mark, because a surrogate pair is
    // replaced as one character.
    EXPECT_EQ(ToBytes(850, u"a€b\U0001F600c", nullptr, &used), "a?b?c");
    EXPECT_TRUE(used);
    EXPECT_EQ(ToBytes(437, u"€", "_", &used), "_");
    EXPECT_TRUE(used);
    // The flag is still TRUE from the call before, so this also checks that a lossless conversion
    // resets it.
    EXPECT_EQ(ToBytes(437, u"plain", nullptr, &used), "plain");
    EXPECT_FALSE(used);
    char buf[8];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(850, WC_ERR_INVALID_CHARS, u"a", -1, buf, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(CodePages, nameTheAnsiAndOemPages)
{
    EXPECT_EQ(GetACP(), CP_UTF8);
    EXPECT_EQ(GetOEMCP(), 850u);
    EXPECT_TRUE(IsValidCodePage(437));
    EXPECT_TRUE(IsValidCodePage(850));
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
    EXPECT_FALSE(IsValidCodePage(1234));
}

TEST(CharToOem, convertsBetweenUtf8AndTheOemPageInPlace)
{
    // Converting in place works because the result is never longer here: 11 bytes shrink to 7. The
    // literal is split before the e so that it is not read as part of the hex escape.
    char text[] = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"; // Grüße €
    EXPECT_TRUE(CharToOemA(text, text));
    EXPECT_STREQ(text, "Gr\x81\xE1" "e ?"); // ü 0x81, ß 0xE1 in 850; no euro sign there
    EXPECT_EQ(win32::OemToAnsi("Gr\x81\xE1" "e"), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(win32::OemToAnsi(win32::AnsiToOem("K\xC3\xB8" "benhavn")), "K\xC3\xB8" "benhavn");

    WCHAR wide[8];
    EXPECT_TRUE(OemToCharW("\x9B\x81", wide));
    EXPECT_EQ(std::u16string(wide), u"øü");
    char oem[8];
    EXPECT_TRUE(CharToOemW(u"øü\U0001F600", oem));
    EXPECT_STREQ(oem, "\x9B\x81?");
    char buff[3] = {'#', '#', '#'};
    // Three characters are offered with a length of 2, so the third byte keeps its marker and no
    // NUL is appended.
    EXPECT_TRUE(CharToOemBuffW(u"üüü", buff, 2));
    EXPECT_EQ(buff[1], '\x81');
    EXPECT_EQ(buff[2], '#'); // only the given length
    EXPECT_FALSE(CharToOemA(nullptr, oem));
    EXPECT_FALSE(OemToCharA("x", nullptr));
}

TEST(CharToOem, neverWritesMoreUtf8ThanTheOemTextTook)
{
    // Four OEM bytes become eight UTF-8 bytes: only what fits in five is kept,
    // and never half a character.
    char buffer[5] = "\x81\x81\x81\x81";
    EXPECT_TRUE(OemToCharA(buffer, buffer));
    // Two characters take 4 bytes and the NUL takes the fifth. A third character would need 7
    // bytes in all.
    EXPECT_STREQ(buffer, "\xC3\xBC\xC3\xBC");
}

} // namespace code_page_test
