#include "Common/foundation/TextConvert.h"

#include "Platform/win32/CodePage.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace text_convert_test {

namespace
{
std::string N(const CWideString& s) { return win32::Utf16ToUtf8(s.GetText() ? s.GetText() : u""); }
std::u16string W(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }
} // namespace

TEST(TheEscapeForm, writesNonAsciiAsTheEscapesOfItsUtf8Bytes)
{
    struct Case
    {
        std::u16string text;
        const char* escaped;
    } cases[] = {
        {u"a=b", "a=3Db"},
        {u"\u00E9", "=C3=A9"},
        {u"\u20AC", "=E2=82=AC"},
        {u"\U0001F600", "=ED=A0=BD=ED=B8=80"}, // each surrogate half on its own
        {u"plain text/1", "plain text/1"},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(EscapeNonAscii(c.text.c_str())), c.escaped);
    EXPECT_EQ(N(EscapeNonAscii(nullptr)), "");
}

TEST(TheEscapeForm, isUndoneByTheReader)
{
    struct Case
    {
        const char16_t* escaped;
        std::u16string text;
    } cases[] = {
        {u"=C3=A9x", u"\u00E9x"},
        {u"abc=4", u"abc"},
        {u"=C3", u""},
        {u"=9F41", u"9F41"},
        {u"a=3Db", u"a=b"},
        {u"=e2=82=ac", u"\u20AC"},            // lower-case digits are digits too
        {u"=F0=9F=98=80", u"\uF600"},         // a four-byte form keeps its last three bytes
        {u"=C3xA9", u"\u00E9"},               // the "=" between the bytes is not examined
        {u"x=E2=82", u"x"},                   // a sequence cut off at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(UnescapeNonAscii(c.escaped)), c.text) << win32::Utf16ToUtf8(c.escaped);
}

TEST(TheEscapeForm, readsNonHexadecimalDigitsAsLiteralText)
{
    struct Case
    {
        const char16_t* escaped;
        const char16_t* text;
    } cases[] = {
        {u"=ZZend", u"ZZend"},
        {u"= 4x", u" 4x"},  // no white space skipped inside an escape
        {u"=+4x", u"+4x"},  // no sign either
        {u"=4Gx", u"4Gx"},
        {u"=C3=G9x", u"C3G9x"}, // a bad second byte: the lead "=" is dropped, the rest read on
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(UnescapeNonAscii(c.escaped)), std::u16string(c.text)) << win32::Utf16ToUtf8(c.escaped);
}

TEST(TheEscapeForm, roundTripsEveryUtf16Unit)
{
    std::u16string all;
    for (unsigned c = 1; c <= 0xFFFF; ++c)
        all += static_cast<char16_t>(c);
    const CWideString escaped = EscapeNonAscii(all.c_str());
    for (const WCHAR* p = escaped.GetText(); *p; ++p)
        ASSERT_LT(*p, 0x80);
    EXPECT_EQ(W(UnescapeNonAscii(escaped.GetText())), all);

    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n)
    {
        std::u16string t;
        for (int k = 0; k < 20; ++k)
            t += static_cast<char16_t>(1 + rng() % 0xFFFF);
        EXPECT_EQ(W(UnescapeNonAscii(EscapeNonAscii(t.c_str()).GetText())), t);
    }
}

TEST(NarrowConversions, fillTheBufferOrReportFailure)
{
    char narrow[8];
    ASSERT_EQ(WideToMultiByte(narrow, u"\u00E9t\u00E9", 8, CP_UTF8), narrow);
    EXPECT_STREQ(narrow, "\xC3\xA9t\xC3\xA9");
    ASSERT_EQ(WideToMultiByte(narrow, u"\u00E9t\u00E9", 8, CP_OEMCP), narrow);
    EXPECT_STREQ(narrow, "\x82t\x82"); // code page 850
    std::memset(narrow, 'x', sizeof narrow);
    EXPECT_EQ(WideToMultiByte(narrow, u"much too long", 8, CP_UTF8), nullptr);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(WideToMultiByte(narrow, nullptr, 8, CP_UTF8), nullptr);
    EXPECT_EQ(WideToMultiByte(nullptr, u"a", 8, CP_UTF8), nullptr);

    WCHAR wide[8];
    ASSERT_EQ(MultiByteToWide(wide, "\x82t\x82", 8, CP_OEMCP), wide);
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
    EXPECT_EQ(MultiByteToWide(wide, "far too long", 8, CP_UTF8), nullptr);
    EXPECT_EQ(wide[0], 0);
}

TEST(AnsiConversions, countCharacters)
{
    WCHAR wide[8];
    EXPECT_EQ(AnsiToWideN(wide, 8, "\xC3\xA9t\xC3\xA9", -1), 4); // with the terminator
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
    EXPECT_EQ(AnsiToWideN(wide, 8, "abcdef", 3), 3);
    EXPECT_EQ(AnsiToWideN(wide, 2, "abcdef", -1), 0);
    EXPECT_EQ(AnsiToWideLength("\xC3\xA9t\xC3\xA9"), 3);
    EXPECT_EQ(AnsiToWideLength(""), 0);
    EXPECT_EQ(AnsiToWideLength(nullptr), -1);
}

TEST(Utf8Conversions, countWithTheTerminatorAndLeaveTheOutputOnFailure)
{
    std::string out = "before";
    EXPECT_EQ(WideToUtf8(u"\u20AC1", out), 5);
    EXPECT_EQ(out, "\xE2\x82\xAC" "1");
    out = "before";
    EXPECT_EQ(WideToUtf8(nullptr, out), 0);
    EXPECT_EQ(out, "before");
    CWideString wide;
    EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC" "1", wide), 3);
    EXPECT_EQ(W(wide), u"\u20AC1");
    EXPECT_EQ(Utf8ToWide(nullptr, wide), 0);
    EXPECT_EQ(W(wide), u"\u20AC1");
}

TEST(APathCopy, fitsIn261Characters)
{
    WCHAR buf[MAX_PATH + 1];
    std::u16string fits(MAX_PATH, u'a');
    EXPECT_EQ(CopyPath260(buf, fits.c_str()), buf);
    EXPECT_EQ(std::u16string(buf), fits);
    std::u16string tooLong(MAX_PATH + 1, u'b');
    EXPECT_EQ(CopyPath260(buf, tooLong.c_str()), nullptr);
    EXPECT_EQ(buf[0], 0);
}

namespace
{
int TestLoader(HINSTANCE module, UINT id, LPWSTR buffer, int size)
{
    if (id != 3009 || module != nullptr)
        return 0;
    return wcscpy_s(buffer, static_cast<std::size_t>(size), u"bytes") == 0 ? 5 : 0;
}
} // namespace

TEST(AWideStringFromTextOrNumber, takesTextOrTheResourceOfThatNumber)
{
    EXPECT_EQ(N(MakeWString(u"hello")), "hello");
    EXPECT_EQ(MakeWString(nullptr).GetLength(), 0);
    SetStringResourceLoader(nullptr);
    EXPECT_EQ(MakeWString(reinterpret_cast<LPCWSTR>(std::uintptr_t{3009})).GetLength(), 0);
    SetStringResourceLoader(&TestLoader);
    EXPECT_EQ(N(MakeWString(reinterpret_cast<LPCWSTR>(std::uintptr_t{3009}))), "bytes");
    EXPECT_EQ(MakeWString(reinterpret_cast<LPCWSTR>(std::uintptr_t{4711})).GetLength(), 0);
    SetStringResourceLoader(nullptr);
}

} // namespace text_convert_test
