#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace scan_test {

using win32::Utf8ToUtf16;

TEST(Swscanf, readsIntegersAsTheCLibraryDoes)
{
    struct Case
    {
        const char* text;
        const char* format;
    };
    const Case cases[] = {
        {"12 34 56", "%d %d %d"},     {"  -7,+8;9", "%d,%d;%d"},  {"0x1F 017 42", "%i %i %i"},
        {"ff FF 10", "%x %X %o"},     {"123456", "%2d%3d%d"},     {"12abc", "%d%d%d"},
        {"", "%d"},                   {"   ", "%d"},              {"x1", "%d"},
        {"5 - 6", "%d - %d"},         {"5-6", "%d - %d"},         {"7%8", "%d%%%d"},
        {"1 2", "%d %*d %d"},         {"4294967295", "%u"},        {"-1", "%u"},
        {"0x", "%x"},                 {"1A", "%02X"},              {"3", "%d %d"},
    };
    for (const auto& c : cases)
    {
        int expected[3] = {-99, -99, -99};
        const int expectedCount = std::sscanf(c.text, c.format, &expected[0], &expected[1], &expected[2]);
        int got[3] = {-99, -99, -99};
        const int gotCount = swscanf_s(Utf8ToUtf16(c.text).c_str(), Utf8ToUtf16(c.format).c_str(), &got[0], &got[1],
                                       &got[2]);
        EXPECT_EQ(gotCount, expectedCount) << c.text << " / " << c.format;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[i], expected[i]) << c.text << " / " << c.format << " #" << i;
    }
}

TEST(Swscanf, readsFloatsAndSizedIntegers)
{
    float f = 0;
    double d = 0;
    long double ld = 0;
    EXPECT_EQ(swscanf_s(u"1.5 -2.25e2 0.125", u"%f %lf %Lf", &f, &d, &ld), 3);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -225.0);
    EXPECT_EQ(ld, 0.125L);

    short s = 0;
    LONG l = 0;
    INT64 big = 0;
    unsigned char byte = 0;
    std::size_t z = 0;
    EXPECT_EQ(swscanf_s(u"-3 -2147483648 9223372036854775807 255 77", u"%hd %ld %I64d %hhu %zu", &s, &l, &big, &byte,
                        &z),
              5);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(l, -2147483647 - 1);
    EXPECT_EQ(big, 9223372036854775807LL);
    EXPECT_EQ(byte, 255);
    EXPECT_EQ(z, 77u);
}

TEST(Swscanf, readsHexPairsFromAShortCopy)
{
    // Two hexadecimal digits from a three-character copy, as an escaped name does.
    const WCHAR copy[] = u"4A";
    unsigned value = 0;
    EXPECT_EQ(swscanf_s(copy, u"%02X", &value), 1);
    EXPECT_EQ(value, 0x4Au);
    EXPECT_EQ(swscanf_s(u"G1", u"%02X", &value), 0);
}

TEST(Swscanf, readsTextWithTheBufferSizesOfTheSecureForm)
{
    WCHAR word[8];
    WCHAR rest[16];
    EXPECT_EQ(swscanf_s(u"  Grüße  welt", u"%s %s", word, 8u, rest, 16u), 2);
    EXPECT_EQ(std::u16string(word), u"Grüße");
    EXPECT_EQ(std::u16string(rest), u"welt");

    WCHAR tiny[4] = u"###";
    int after = -1;
    EXPECT_EQ(swscanf_s(u"toolong 5", u"%s %d", tiny, 4u, &after), 0);
    EXPECT_EQ(tiny[0], 0); // emptied, and the reading stops
    EXPECT_EQ(after, -1);

    char narrow[8];
    EXPECT_EQ(swscanf_s(u"Grün", u"%S", narrow, 8u), 1);
    EXPECT_STREQ(narrow, "Gr\xC3\xBCn");

    WCHAR chars[3] = {u'#', u'#', u'#'};
    EXPECT_EQ(swscanf_s(u" ab", u"%2c", chars, 3u), 1);
    EXPECT_EQ(chars[0], u' '); // %c does not skip blanks
    EXPECT_EQ(chars[1], u'a');
    EXPECT_EQ(chars[2], u'#'); // and adds no NUL
}

TEST(Swscanf, readsCharacterSetsAndCounts)
{
    WCHAR key[16], value[16];
    int consumed = 0;
    EXPECT_EQ(swscanf_s(u"Name=Grüße Wörld;", u"%[^=]=%[^;]%n", key, 16u, value, 16u, &consumed), 2);
    EXPECT_EQ(std::u16string(key), u"Name");
    EXPECT_EQ(std::u16string(value), u"Grüße Wörld");
    EXPECT_EQ(consumed, 16);

    WCHAR digits[8];
    EXPECT_EQ(swscanf(u"2024-05x", u"%[0-9-]", digits), 1);
    EXPECT_EQ(std::u16string(digits), u"2024-05");
    EXPECT_EQ(swscanf(u"]]a", u"%[]]", digits), 1);
    EXPECT_EQ(std::u16string(digits), u"]]");
    EXPECT_EQ(swscanf(u"abc", u"%[0-9]", digits), 0);
}

TEST(Swscanf, refusesNullArguments)
{
    int v = 0;
    EXPECT_EQ(swscanf_s(nullptr, u"%d", &v), -1);
    EXPECT_EQ(swscanf_s(u"1", nullptr), -1);
}

} // namespace scan_test
