#include "Platform/win32/WideString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace wide_string_test {

namespace
{
// A buffer pre-filled with a marker, to see what a call wrote.
struct Buffer
{
    char16_t data[16];
    Buffer()
    {
        for (auto& c : data)
            c = u'#';
    }
};
} // namespace

TEST(WideOverloads, resolveForUtf16AndLeaveTheCLibraryAlone)
{
    const char16_t* s = u"abc";
    EXPECT_EQ(wcslen(u"abc"), 3u);
    EXPECT_EQ(wcslen(s), 3u);
    EXPECT_EQ(wcslen(L"abcd"), 4u); // the C library's own, for wchar_t
    char16_t buf[8] = u"xyz";
    EXPECT_EQ(wcschr(buf, u'y'), buf + 1);
    EXPECT_EQ(wcschr(s, 'c'), s + 2);
    EXPECT_EQ(wcsnlen(u"abcdef", 4), 4u);
    EXPECT_EQ(wcsnlen(u"ab", 4), 2u);
}

TEST(WcscpyS, copiesWhatFitsAndEmptiesTheDestinationOtherwise)
{
    struct Case
    {
        std::size_t size;
        const char16_t* src;
        errno_t result;
        std::u16string dest;
    };
    const Case cases[] = {
        {8, u"hello", 0, u"hello"},
        {6, u"hello", 0, u"hello"},  // exactly fits with its NUL
        {5, u"hello", ERANGE, u""},  // one short
        {8, nullptr, EINVAL, u""},   // null source
        {1, u"", 0, u""},
    };
    for (const auto& c : cases)
    {
        Buffer b;
        EXPECT_EQ(wcscpy_s(b.data, c.size, c.src), c.result) << c.size;
        EXPECT_EQ(std::u16string(b.data), c.dest) << c.size;
    }
}

TEST(WcscpyS, leavesANullOrZeroSizedDestinationUntouched)
{
    Buffer b;
    EXPECT_EQ(wcscpy_s(nullptr, 8, u"x"), EINVAL);
    EXPECT_EQ(wcscpy_s(b.data, 0, u"x"), EINVAL);
    EXPECT_EQ(b.data[0], u'#');
}

TEST(WcscpyS, takesTheSizeFromAnArray)
{
    char16_t small[4];
    EXPECT_EQ(wcscpy_s(small, u"abc"), 0);
    EXPECT_EQ(std::u16string(small), u"abc");
    EXPECT_EQ(wcscpy_s(small, u"abcd"), ERANGE);
    EXPECT_EQ(small[0], 0);
}

TEST(WcsncpyS, copiesAtMostCountAndTruncatesOnRequest)
{
    struct Case
    {
        std::size_t size;
        const char16_t* src;
        std::size_t count;
        errno_t result;
        std::u16string dest;
    };
    const Case cases[] = {
        {8, u"hello", 3, 0, u"hel"},
        {8, u"hi", 5, 0, u"hi"},
        {4, u"hello", 3, 0, u"hel"},
        {4, u"hello", 4, ERANGE, u""},
        {4, u"hello", _TRUNCATE, STRUNCATE, u"hel"},
        {8, u"hello", _TRUNCATE, 0, u"hello"},
        {8, nullptr, 0, 0, u""},
        {8, nullptr, 2, EINVAL, u""},
    };
    for (const auto& c : cases)
    {
        Buffer b;
        EXPECT_EQ(wcsncpy_s(b.data, c.size, c.src, c.count), c.result) << c.size << " " << c.count;
        EXPECT_EQ(std::u16string(b.data), c.dest) << c.size << " " << c.count;
    }
}

TEST(WcscatS, appendsOrFailsAsTheSecureRulesSay)
{
    struct Case
    {
        std::size_t size;
        const char16_t* start;
        const char16_t* src;
        errno_t result;
        std::u16string dest;
    };
    const Case cases[] = {
        {8, u"abc", u"de", 0, u"abcde"},
        {6, u"abc", u"de", 0, u"abcde"},
        {5, u"abc", u"de", ERANGE, u""},
        {8, u"abc", nullptr, EINVAL, u""},
        {8, u"", u"", 0, u""},
    };
    for (const auto& c : cases)
    {
        Buffer b;
        std::memcpy(b.data, c.start, (wcslen(c.start) + 1) * sizeof(char16_t));
        EXPECT_EQ(wcscat_s(b.data, c.size, c.src), c.result) << c.size;
        EXPECT_EQ(std::u16string(b.data), c.dest) << c.size;
    }
}

TEST(WcscatS, refusesADestinationWithoutItsNul)
{
    Buffer b; // all '#', no terminator inside the stated size
    EXPECT_EQ(wcscat_s(b.data, 4, u"x"), EINVAL);
    EXPECT_EQ(b.data[0], 0);
}

TEST(WcsncatS, appendsAtMostCountAndTruncatesOnRequest)
{
    struct Case
    {
        std::size_t size;
        std::size_t count;
        errno_t result;
        std::u16string dest;
    };
    const Case cases[] = {
        {8, 2, 0, u"abde"},
        {8, 10, 0, u"abdefg"},
        {5, 3, ERANGE, u""},
        {5, _TRUNCATE, STRUNCATE, u"abde"},
        {5, 0, 0, u"ab"},
    };
    for (const auto& c : cases)
    {
        Buffer b;
        std::memcpy(b.data, u"ab", 3 * sizeof(char16_t));
        EXPECT_EQ(wcsncat_s(b.data, c.size, u"defg", c.count), c.result) << c.size << " " << c.count;
        EXPECT_EQ(std::u16string(b.data), c.dest) << c.size << " " << c.count;
    }
}

TEST(Wcsdup, makesAnIndependentCopyThatFreeReleases)
{
    char16_t* copy = _wcsdup(u"Grüße 😀");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"Grüße 😀");
    copy[0] = u'g';
    EXPECT_EQ(std::u16string(copy), u"grüße 😀");
    std::free(copy);
    EXPECT_EQ(_wcsdup(nullptr), nullptr);
}

TEST(WcsCompare, ordersByCodeUnitsAndFoldsCaseByTheUnicodeMapping)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int exact;    // sign of wcscmp
        int noCase;   // sign of _wcsicmp
    };
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"ABC", 1, 0},
        {u"a", u"B", 1, -1},
        {u"ab", u"abc", -1, -1},
        {u"Ärger", u"äRGER", -1, 0},
        {u"ǅ", u"ǆ", -1, 0},                 // title case folds too
        {u"\U00010400", u"\U00010428", -1, 0}, // Deseret, outside the BMP
        {u"straße", u"STRASSE", 1, 1},         // no one-to-one mapping for ß
        {u"\uFF5A", u"\U00010000", 1, 1},      // code units: U+FF5A above a lead surrogate
        {u"", u"", 0, 0},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sign(wcscmp(c.a, c.b)), c.exact) << std::string(c.a, c.a + wcslen(c.a)).size();
        EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.noCase);
        EXPECT_EQ(sign(_wcsicmp(c.b, c.a)), -c.noCase);
    }
}

TEST(WcsCompare, limitsTheCountedForms)
{
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_LT(wcsncmp(u"abcX", u"abcY", 4), 0);
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
    EXPECT_GT(_wcsnicmp(u"ABCz", u"abcy", 4), 0);
    EXPECT_EQ(_wcsnicmp(u"a", u"b", 0), 0);
}

TEST(WcsCollate, ordersLettersBeforeCaseAndIgnoresCaseWhenAsked)
{
    EXPECT_LT(lstrcmpW(u"a", u"B"), 0); // linguistic: a before B
    EXPECT_GT(wcscmp(u"a", u"B"), 0);   // code units: B (0x42) before a
    EXPECT_NE(lstrcmpW(u"abc", u"ABC"), 0);
    EXPECT_EQ(lstrcmpW(u"Résumé", u"Résumé"), 0);
    EXPECT_EQ(lstrcmpiW(u"apple", u"APPLE"), 0);
    EXPECT_LT(lstrcmpiW(u"apple", u"Banana"), 0);
    EXPECT_LT(lstrcmpiW(u"cote", u"côte"), 0); // accents still count
    EXPECT_EQ(lstrcmpiW(nullptr, u""), 0);
    EXPECT_LT(lstrcmpiW(nullptr, u"a"), 0);
    EXPECT_EQ(_wcsicoll(u"ÉTÉ", u"été"), 0);
    EXPECT_EQ(_wcsnicoll(u"Xa", u"xB", 1), 0);
    EXPECT_NE(_wcsnicoll(u"Xa", u"xB", 2), 0);
}

TEST(WcsSearch, findsCharactersSubstringsAndSpans)
{
    const char16_t* s = u"one/two/three";
    EXPECT_EQ(wcschr(s, u'/'), s + 3);
    EXPECT_EQ(wcsrchr(s, u'/'), s + 7);
    EXPECT_EQ(wcschr(s, u'x'), nullptr);
    EXPECT_EQ(wcschr(s, u'\0'), s + 13);
    EXPECT_EQ(wcsstr(s, u"two"), s + 4);
    EXPECT_EQ(wcsstr(s, u"twx"), nullptr);
    EXPECT_EQ(wcsstr(s, u""), s);
    EXPECT_EQ(wcspbrk(s, u"wt"), s + 4);
    EXPECT_EQ(wcspbrk(s, u"xyz"), nullptr);
    EXPECT_EQ(wcsspn(u"  \tabc", u" \t"), 3u);
    EXPECT_EQ(wcscspn(u"abc;def", u";,"), 3u);
    EXPECT_EQ(wcscspn(u"abc", u";"), 3u);
}

TEST(Wcstok, splitsAndSkipsEmptyPieces)
{
    char16_t text[] = u"\x0004" u"alpha\x0004\x0004" u"beta\x0004gamma\x0004";
    char16_t* context = nullptr;
    std::u16string pieces;
    for (char16_t* t = wcstok_s(text, u"\x0004", &context); t != nullptr; t = wcstok_s(nullptr, u"\x0004", &context))
        pieces += std::u16string(t) + u"|";
    EXPECT_EQ(pieces, u"alpha|beta|gamma|");

    char16_t second[] = u",,a,b";
    EXPECT_EQ(std::u16string(wcstok(second, u",")), u"a");
    EXPECT_EQ(std::u16string(wcstok(nullptr, u",")), u"b");
    EXPECT_EQ(wcstok(nullptr, u","), nullptr);

    char16_t onlyDelims[] = u";;;";
    context = nullptr;
    EXPECT_EQ(wcstok_s(onlyDelims, u";", &context), nullptr);
    EXPECT_EQ(wcstok_s(nullptr, u";", nullptr), nullptr);
}

TEST(WcsCase, convertsInPlaceAndRefusesAnUnterminatedBuffer)
{
    char16_t text[] = u"Grüße aus Ísafjörður \U00010428";
    EXPECT_EQ(_wcsupr_s(text), 0);
    EXPECT_EQ(std::u16string(text), u"GRÜßE AUS ÍSAFJÖRÐUR \U00010400");
    EXPECT_EQ(_wcslwr_s(text, _countof(text)), 0);
    EXPECT_EQ(std::u16string(text), u"grüße aus ísafjörður \U00010428");

    Buffer b;
    EXPECT_EQ(_wcsupr_s(b.data, 4), EINVAL);
    EXPECT_EQ(b.data[0], 0);
    EXPECT_EQ(_wcslwr_s(nullptr, 4), EINVAL);
}

TEST(WcsClasses, answerByUnicodeProperties)
{
    struct Case
    {
        char16_t c;
        int space, digit, alpha, alnum, upper, lower;
    };
    const Case cases[] = {
        {u' ', 1, 0, 0, 0, 0, 0},      {u'\t', 1, 0, 0, 0, 0, 0},   {u'\u3000', 1, 0, 0, 0, 0, 0},
        {u'7', 0, 1, 0, 1, 0, 0},      {u'\u0663', 0, 0, 0, 1, 0, 0}, // Arabic-Indic three: not '0'..'9'
        {u'A', 0, 0, 1, 1, 1, 0},      {u'é', 0, 0, 1, 1, 0, 1},    {u'Ж', 0, 0, 1, 1, 1, 0},
        {u'漢', 0, 0, 1, 1, 0, 0},     {u'-', 0, 0, 0, 0, 0, 0},    {u'\xD800', 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(iswspace(c.c) != 0, c.space != 0) << int(c.c);
        EXPECT_EQ(iswdigit(c.c) != 0, c.digit != 0) << int(c.c);
        EXPECT_EQ(iswalpha(c.c) != 0, c.alpha != 0) << int(c.c);
        EXPECT_EQ(iswalnum(c.c) != 0, c.alnum != 0) << int(c.c);
        EXPECT_EQ(iswupper(c.c) != 0, c.upper != 0) << int(c.c);
        EXPECT_EQ(iswlower(c.c) != 0, c.lower != 0) << int(c.c);
    }
    EXPECT_TRUE(iswxdigit(u'f'));
    EXPECT_FALSE(iswxdigit(u'g'));
    EXPECT_EQ(towupper(u'ä'), u'Ä');
    EXPECT_EQ(towlower(u'Ä'), u'ä');
}

TEST(WideToInteger, parsesLikeTheCLibraryAndClampsOnOverflow)
{
    struct Case
    {
        const char16_t* text;
        int i;
        INT64 i64;
    };
    const Case cases[] = {
        {u"42", 42, 42},
        {u"  \t\n-17xyz", -17, -17},
        {u"+5", 5, 5},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"- 5", 0, 0},
        {u"2147483647", INT_MAX, 2147483647},
        {u"2147483648", INT_MAX, 2147483648LL},
        {u"-2147483649", INT_MIN, -2147483649LL},
        {u"99999999999999999999", INT_MAX, LLONG_MAX},
        {u"-9223372036854775808", INT_MIN, LLONG_MIN},
        {u"0x1F", 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(_wtoi(c.text), c.i) << std::string(c.text, c.text + wcslen(c.text)).size();
        EXPECT_EQ(_wtoi64(c.text), c.i64);
    }
    EXPECT_EQ(_wtoi(nullptr), 0);
    EXPECT_EQ(_wtol(u"3000000000"), 2147483647L); // long is 32 bits on Windows
}

TEST(WideToInteger, agreesWithStrtolOnBasesAndEndPointers)
{
    struct Case
    {
        const char* text;
        int base;
    };
    const Case cases[] = {
        {"0x1A", 0}, {"0x1A", 16}, {"1A", 16}, {"010", 0},    {"010", 10}, {"0x", 0},  {"0xg", 16},
        {"z", 36},   {"-101", 2},  {"777", 8}, {"89", 8},     {" +12 ", 10}, {"", 10}, {"-0", 10},   {"2147483647", 10},        {"-2147483648", 10},
    };
    for (const auto& c : cases)
    {
        const std::u16string wide(c.text, c.text + std::strlen(c.text));
        char* narrowEnd = nullptr;
        errno = 0;
        const long expected = std::strtol(c.text, &narrowEnd, c.base);
        char16_t* end = nullptr;
        EXPECT_EQ(wcstol(wide.c_str(), &end, c.base), expected) << c.text << " base " << c.base;
        EXPECT_EQ(end - wide.c_str(), narrowEnd - c.text) << c.text << " base " << c.base;
    }
}

TEST(WideToInteger, refusesAnImpossibleBase)
{
    const char16_t* text = u"12";
    for (int base : {-1, 1, 37})
    {
        char16_t* end = const_cast<char16_t*>(text) + 1;
        errno = 0;
        EXPECT_EQ(wcstol(text, &end, base), 0) << base;
        EXPECT_EQ(end, text) << base;
        EXPECT_EQ(errno, EINVAL) << base;
    }
}

TEST(WideToInteger, keepsTheWindowsWidthsForLongAndUnsignedLong)
{
    char16_t* end = nullptr;
    errno = 0;
    EXPECT_EQ(wcstol(u"4294967295", &end, 10), 2147483647L);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(wcstol(u"-2147483649", &end, 10), -2147483647L - 1);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(wcstoul(u"4294967295", &end, 10), 4294967295UL);
    EXPECT_EQ(wcstoul(u"-1", &end, 10), 4294967295UL);
    errno = 0;
    EXPECT_EQ(wcstoul(u"4294967296", &end, 10), 4294967295UL);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(_wcstoi64(u"-9223372036854775808", &end, 10), LLONG_MIN);
    EXPECT_EQ(_wcstoui64(u"ffffffffffffffff", &end, 16), ULLONG_MAX);
}

TEST(WideToDouble, agreesWithStrtod)
{
    const char* cases[] = {"3.25", "  -1.5e3xyz", "1e-310", ".5", "5.", "abc", "", "1e400", "inf", "-nan",
                           "0x1p4", "+.e1", "1,5"};
    for (const char* text : cases)
    {
        const std::u16string wide(text, text + std::strlen(text));
        char* narrowEnd = nullptr;
        const double expected = std::strtod(text, &narrowEnd);
        char16_t* end = nullptr;
        const double got = wcstod(wide.c_str(), &end);
        if (expected != expected)
            EXPECT_NE(got, got) << text;
        else
            EXPECT_EQ(got, expected) << text;
        EXPECT_EQ(end - wide.c_str(), narrowEnd - text) << text;
        EXPECT_EQ(_wtof(wide.c_str()) == got || got != got, true) << text;
    }
    char16_t* end = nullptr;
    const char16_t* nonAscii = u"12\u00B35";
    EXPECT_EQ(wcstod(nonAscii, &end), 12.0);
    EXPECT_EQ(end, nonAscii + 2);
}

TEST(IntegerToWide, matchesPrintfInEveryRadixItShares)
{
    const long long values[] = {0, 1, -1, 42, -42, 255, 2147483647LL, -2147483647LL - 1, 4294967295LL,
                                9223372036854775807LL, -9223372036854775807LL - 1};
    for (long long v : values)
    {
        char16_t buf[70];
        char expected[70];
        ASSERT_EQ(_i64tow_s(v, buf, _countof(buf), 10), 0);
        std::snprintf(expected, sizeof expected, "%lld", v);
        EXPECT_EQ(std::u16string(buf), std::u16string(expected, expected + std::strlen(expected)));
        ASSERT_EQ(_i64tow_s(v, buf, _countof(buf), 16), 0);
        std::snprintf(expected, sizeof expected, "%llx", static_cast<unsigned long long>(v));
        EXPECT_EQ(std::u16string(buf), std::u16string(expected, expected + std::strlen(expected)));
        ASSERT_EQ(_i64tow_s(v, buf, _countof(buf), 8), 0);
        std::snprintf(expected, sizeof expected, "%llo", static_cast<unsigned long long>(v));
        EXPECT_EQ(std::u16string(buf), std::u16string(expected, expected + std::strlen(expected)));

        const int i = static_cast<int>(v);
        ASSERT_EQ(_itow_s(i, buf, _countof(buf), 16), 0);
        std::snprintf(expected, sizeof expected, "%x", static_cast<unsigned>(i));
        EXPECT_EQ(std::u16string(buf), std::u16string(expected, expected + std::strlen(expected)));
    }
}

TEST(IntegerToWide, failsOnBadRadixOrTooSmallBuffer)
{
    char16_t buf[4] = u"###";
    EXPECT_EQ(_itow_s(123, buf, 4, 10), 0);
    EXPECT_EQ(std::u16string(buf), u"123");
    EXPECT_EQ(_itow_s(-123, buf, 4, 10), ERANGE);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(_itow_s(5, buf, 4, 1), EINVAL);
    EXPECT_EQ(_itow_s(5, buf, 4, 37), EINVAL);
    EXPECT_EQ(_itow_s(5, nullptr, 4, 10), EINVAL);
    EXPECT_EQ(_itow_s(35, buf, 36), 0);
    EXPECT_EQ(std::u16string(buf), u"z");
    EXPECT_EQ(_ultow_s(4294967295UL, buf, 4, 16), ERANGE);
    char16_t wide[40];
    EXPECT_EQ(_ultow_s(4294967295UL, wide, 2), 0);
    EXPECT_EQ(std::u16string(wide), std::u16string(32, u'1'));
    char16_t narrow[32];
    EXPECT_EQ(_ultow_s(4294967295UL, narrow, 2), ERANGE);
    EXPECT_EQ(narrow[0], 0);
}

TEST(CharUpperW, convertsAStringInPlaceOrOneCharacterInThePointer)
{
    char16_t text[] = u"ärger ı ſ";
    EXPECT_EQ(CharUpperW(text), text);
    EXPECT_EQ(std::u16string(text), u"ÄRGER I S");
    EXPECT_EQ(CharLowerW(text), text);
    EXPECT_EQ(std::u16string(text), u"ärger i s");

    const auto single = [](char16_t c) { return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(c)); };
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharUpperW(single(u'ß'))), static_cast<std::uintptr_t>(u'ß'));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharUpperW(single(u'é'))), static_cast<std::uintptr_t>(u'É'));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharLowerW(single(u'Ж'))), static_cast<std::uintptr_t>(u'ж'));
}

TEST(CharUpperBuffW, stopsAtTheGivenLength)
{
    char16_t text[] = u"abcdef";
    EXPECT_EQ(CharUpperBuffW(text, 3), 3u);
    EXPECT_EQ(std::u16string(text), u"ABCdef");
    EXPECT_EQ(CharLowerBuffW(text, 2), 2u);
    EXPECT_EQ(std::u16string(text), u"abCdef");
    EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);
}

TEST(CharNextW, stepsOverPairsAndCombiningMarks)
{
    const char16_t* text = u"a\U0001F600e\u0301\u0327x";
    const char16_t* p = CharNextW(text);
    EXPECT_EQ(p, text + 1);
    p = CharNextW(p);
    EXPECT_EQ(p, text + 3); // past the pair
    p = CharNextW(p);
    EXPECT_EQ(p, text + 6); // e and its two marks
    p = CharNextW(p);
    EXPECT_EQ(p, text + 7);
    EXPECT_EQ(CharNextW(p), p); // at the NUL
    EXPECT_EQ(CharPrevW(text, text + 6), text + 3);
    EXPECT_EQ(CharPrevW(text, text + 3), text + 1);
    EXPECT_EQ(CharPrevW(text, text), text);
}

TEST(Lstr, measuresAndCopiesWithTheUser32Rules)
{
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    char16_t buf[8] = u"#######";
    EXPECT_EQ(lstrcpynW(buf, u"abcdef", 4), buf);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(lstrcpynW(buf, u"xy", 8), buf);
    EXPECT_EQ(std::u16string(buf), u"xy");
    EXPECT_EQ(lstrcpynW(buf, u"q", 1), buf);
    EXPECT_EQ(std::u16string(buf), u"");
    EXPECT_EQ(lstrcpynW(nullptr, u"q", 4), nullptr);
    EXPECT_EQ(lstrcpynW(buf, nullptr, 4), nullptr);
}

TEST(StrCmpLogicalW, ordersDigitRunsByValueAndTextWithoutCase)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    const Case cases[] = {
        {u"img2.jpg", u"img10.jpg", -1},
        {u"IMG_5", u"img_5", 0},
        {u"a01", u"a1", 0},
        {u"a1b", u"a1c", -1},
        {u"file", u"file1", -1},
        {u"1", u"a", -1},
        {u"x99999999999999999999", u"x100000000000000000000", -1}, // beyond 64 bits
        {u"Zebra", u"apple", 1},
        {u"ÉTÉ 2", u"été 10", -1},
        {u"ete 10", u"été 2", -1}, // accents count before numbers further on
        {u"", u"", 0},
        {nullptr, u"a", -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(StrCmpLogicalW(c.a, c.b), c.expected) << (c.a ? std::u16string(c.a).size() : 0);
        EXPECT_EQ(StrCmpLogicalW(c.b, c.a), -c.expected);
    }
}

} // namespace wide_string_test
