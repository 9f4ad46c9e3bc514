#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace format_test {

using win32::Format;
using win32::Utf8ToUtf16;

namespace
{
// The C library's output for the same narrow format, as UTF-16.
template <typename T>
std::u16string LikeC(const char* format, T value)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return Utf8ToUtf16(buf);
}

template <typename T>
std::u16string Ours(const char* format, T value)
{
    return Format(Utf8ToUtf16(format).c_str(), value);
}
} // namespace

TEST(Format, printsIntegersAsTheCLibraryDoes)
{
    const char* formats[] = {"%d",   "%i",   "%5d",  "%-5d|", "%05d", "%+d", "% d",  "%.3d", "%8.3d", "%-+6d|",
                             "%u",   "%x",   "%X",   "%08x",  "%#x",  "%#o", "%o",   "%#X",  "%.0d",  "%hd",
                             "%hu",  "%hhd", "%hhu", "%+.0d", "%-08d|"};
    const int values[] = {0, 1, -1, 42, -42, 65535, 65536, 123456, INT_MAX, INT_MIN};
    for (const char* f : formats)
    {
        for (int v : values)
            EXPECT_EQ(Ours(f, v), LikeC(f, v)) << f << " " << v;
    }
}

TEST(Format, printsSixtyFourBitIntegersUnderEveryPrefix)
{
    const long long values[] = {0, -1, 4294967296LL, LLONG_MAX, LLONG_MIN, 1234567890123LL};
    const struct
    {
        const char* ours;
        const char* c;
    } formats[] = {{"%I64d", "%lld"}, {"%I64u", "%llu"}, {"%I64x", "%llx"}, {"%I64X", "%llX"}, {"%lld", "%lld"},
                   {"%llu", "%llu"},  {"%20lld", "%20lld"}, {"%-20I64d|", "%-20lld|"}, {"%016I64X", "%016llX"},
                   {"%jd", "%jd"},     {"%zu", "%zu"},   {"%Iu", "%zu"},   {"%zx", "%zx"}};
    for (const auto& f : formats)
    {
        for (long long v : values)
            EXPECT_EQ(Ours(f.ours, v), LikeC(f.c, v)) << f.ours << " " << v;
    }
}

TEST(Format, readsLongAsThirtyTwoBitsAsWindowsDoes)
{
    const LONG negative = -5;
    const DWORD big = 0xFFFFFFFFu;
    EXPECT_EQ(Format(u"%ld %lu %lx %I32d", negative, big, big, negative), u"-5 4294967295 ffffffff -5");
}

TEST(Format, printsFloatingPointAsTheCLibraryDoes)
{
    const char* formats[] = {"%f",    "%.2f",   "%10.3f", "%-10.1f|", "%010.2f", "%+f",  "% .1f", "%e",  "%E",
                             "%.3e",  "%g",     "%G",     "%.10g",    "%#g",     "%#.0f", "%.0f", "%a",  "%12.4e",
                             "%-+9.2f|", "%.15g", "%F"};
    const double values[] = {0.0, -0.0, 1.0, -1.5, 0.125, 2.5, 3.14159265358979, 1e-7, 1e21, 123456789.0,
                             DBL_MAX, DBL_MIN, INFINITY, -INFINITY, NAN};
    for (const char* f : formats)
    {
        for (double v : values)
            EXPECT_EQ(Ours(f, v), LikeC(f, v)) << f << " " << v;
    }
    EXPECT_EQ(Ours("%Lf", 2.5L), LikeC("%Lf", 2.5L));
}

TEST(Format, takesWidthAndPrecisionFromTheArguments)
{
    EXPECT_EQ(Format(u"[%*d]", 5, 42), u"[   42]");
    EXPECT_EQ(Format(u"[%*d]", -5, 42), u"[42   ]");
    EXPECT_EQ(Format(u"[%.*f]", 3, 2.0), u"[2.000]");
    EXPECT_EQ(Format(u"[%.*f]", -1, 2.0), u"[2.000000]");
    EXPECT_EQ(Format(u"[%*.*s]", 6, 2, u"abcdef"), u"[    ab]");
}

TEST(Format, printsWideAndNarrowText)
{
    struct Case
    {
        std::u16string got, expected;
    };
    const Case cases[] = {
        {Format(u"%s", u"Grüße"), u"Grüße"},
        {Format(u"%ls|%ws", u"a", u"b"), u"a|b"},
        {Format(u"%S|%hs", "Gr\xC3\xBC\xC3\x9F" "e", "x"), u"Grüße|x"},
        {Format(u"[%8s]", u"abc"), u"[     abc]"},
        {Format(u"[%-8s]", u"abc"), u"[abc     ]"},
        {Format(u"[%.2s]", u"abc"), u"[ab]"},
        {Format(u"[%s]", static_cast<const WCHAR*>(nullptr)), u"[(null)]"},
        {Format(u"[%S]", static_cast<const char*>(nullptr)), u"[(null)]"},
        {Format(u"%c%c%C", u'é', u'\u6771', 'x'), u"é東x"},
        {Format(u"[%3c]", u'z'), u"[  z]"},
        {Format(u"100%% %d%%", 5), u"100% 5%"},
        {Format(u"%s and %s", u"\U0001F600", u"\U0001F601"), u"\U0001F600 and \U0001F601"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, cutsTextByUnitsButNeverInsideACharacter)
{
    const WCHAR* pair = u"a\U0001F600b"; // a, two surrogate units, b
    EXPECT_EQ(Format(u"[%.1s]", pair), u"[a]");
    EXPECT_EQ(Format(u"[%.2s]", pair), u"[a]"); // would split the pair
    EXPECT_EQ(Format(u"[%.3s]", pair), u"[a\U0001F600]");
    EXPECT_EQ(Format(u"[%.4s]", pair), u"[a\U0001F600b]");
    EXPECT_EQ(Format(u"[%5s]", pair), u"[ a\U0001F600b]"); // width counts units

    const char* utf8 = "a\xC3\xA9z"; // a, é in two bytes, z
    EXPECT_EQ(Format(u"[%.1S]", utf8), u"[a]");
    EXPECT_EQ(Format(u"[%.2S]", utf8), u"[a]");
    EXPECT_EQ(Format(u"[%.3S]", utf8), u"[aé]");

    // A field of exactly the precision, with no NUL after it, is read no further.
    const char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(Format(u"[%.4hs]", field), u"[abcd]");
    const WCHAR wideField[3] = {u'x', u'y', u'z'};
    EXPECT_EQ(Format(u"[%.3s]", wideField), u"[xyz]");
}

TEST(Format, printsPointersAsSixteenHexDigits)
{
    int local = 0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&local)));
    EXPECT_EQ(Format(u"%p", static_cast<void*>(&local)), Utf8ToUtf16(expected));
    EXPECT_EQ(Format(u"%p", nullptr), u"0000000000000000");
}

TEST(Format, neverWritesThroughPercentNAndCopiesUnknownConversions)
{
    int target = 1234;
    EXPECT_EQ(Format(u"ab%ncd%d", &target, 7), u"abcd7");
    EXPECT_EQ(target, 1234);
    EXPECT_EQ(Format(u"%k %d", 3), u"%k 3");
    EXPECT_EQ(Format(u"tail %"), u"tail %");
    EXPECT_EQ(Format(u"tail %-5"), u"tail %-5");
    EXPECT_EQ(Format(nullptr), u"");
}

TEST(SwprintfS, writesWhenItFitsAndEmptiesTheBufferWhenNot)
{
    WCHAR buf[8];
    EXPECT_EQ(swprintf_s(buf, 8, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(buf), u"12-ab");
    EXPECT_EQ(swprintf_s(buf, u"%s", u"1234567"), 7); // array form: exactly fits
    EXPECT_EQ(swprintf_s(buf, u"%s", u"12345678"), -1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(swprintf_s(nullptr, 8, u"x"), -1);
    buf[0] = u'#';
    EXPECT_EQ(swprintf_s(buf, 0, u"x"), -1);
    EXPECT_EQ(buf[0], u'#');
    EXPECT_EQ(swprintf_s(buf, 8, nullptr), -1);
    EXPECT_EQ(buf[0], 0);
}

TEST(SnwprintfS, cutsAtTheCountOrWhatFits)
{
    struct Case
    {
        std::size_t size;
        std::size_t count;
        int result;
        std::u16string text;
    };
    const Case cases[] = {
        {8, _TRUNCATE, 6, u"abcdef"},
        {5, _TRUNCATE, -1, u"abcd"},
        {8, 3, -1, u"abc"},
        {8, 6, 6, u"abcdef"},
        {4, 8, -1, u""}, // the count does not fit the buffer
    };
    for (const auto& c : cases)
    {
        WCHAR buf[8];
        EXPECT_EQ(_snwprintf_s(buf, c.size, c.count, u"%s", u"abcdef"), c.result) << c.size << " " << c.count;
        EXPECT_EQ(std::u16string(buf), c.text) << c.size << " " << c.count;
    }
    WCHAR pairBuf[3];
    EXPECT_EQ(_snwprintf_s(pairBuf, _TRUNCATE, u"a%s", u"\U0001F600"), -1);
    EXPECT_EQ(std::u16string(pairBuf), u"a"); // the lead surrogate is not left alone
}

TEST(Wsprintf, cutsItsOutputToTheSystemLimit)
{
    std::u16string longText(2000, u'x');
    std::u16string buf(1100, u'#');
    EXPECT_EQ(wsprintfW(buf.data(), u"%s!", longText.c_str()), 1023);
    EXPECT_EQ(buf[1022], u'x');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], u'#');
    EXPECT_EQ(wsprintfW(buf.data(), u"*.%s", u"dll"), 5);
    EXPECT_EQ(std::u16string(buf.c_str()), u"*.dll");
}

TEST(Scwprintf, countsWithoutWriting)
{
    EXPECT_EQ(_scwprintf(u"%d:%s", 12345, u"ab"), 8);
    EXPECT_EQ(_scwprintf(u""), 0);
    EXPECT_EQ(_scwprintf(nullptr), -1);
}

TEST(ASystemErrorText, isTheCLibrarysTextOfTheErrnoACodeComesFrom)
{
    struct Case
    {
        DWORD code;
        int errnoValue; // 0: the system's own text, or none
        const char16_t* own;
    };
    const Case cases[] = {
        {ERROR_SUCCESS, 0, u"The operation completed successfully."},
        {ERROR_FILE_NOT_FOUND, ENOENT, nullptr},
        {ERROR_ALREADY_EXISTS, EEXIST, nullptr},
        {ERROR_DISK_FULL, ENOSPC, nullptr},
        // Every errno without a code of its own falls to this one: the text is EIO's.
        {ERROR_GEN_FAILURE, EIO, nullptr},
        // No errno comes to it: the system's own text.
        {ERROR_SHARING_VIOLATION, 0, u"The file is in use by another program, which does not share it."},
        {0x7FFF, 0, u""},
    };
    for (const Case& c : cases)
    {
        const std::u16string expected = c.errnoValue ? Utf8ToUtf16(std::strerror(c.errnoValue)) : c.own;
        EXPECT_EQ(win32::SystemErrorText(c.code), expected) << c.code;
    }
}

TEST(AFormatMessage, givesTheSystemsTextOfACodeIntoTheBufferOrNothingWithTheReason)
{
    constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD kLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
    struct Case
    {
        DWORD flags;
        DWORD code;
        DWORD size;
        std::u16string text; // what the buffer holds after the call
        DWORD error;         // GetLastError after a result of 0
    };
    const std::u16string sharing = win32::SystemErrorText(ERROR_SHARING_VIOLATION);
    ASSERT_FALSE(sharing.empty());
    const Case cases[] = {
        {kFromSystem, ERROR_SHARING_VIOLATION, 5000, sharing, 0},
        {kFromSystem, ERROR_FILE_NOT_FOUND, 5000, Utf8ToUtf16(std::strerror(ENOENT)), 0},
        // The text and its NUL exactly fit, and one unit short.
        {kFromSystem, ERROR_SHARING_VIOLATION, DWORD(sharing.size() + 1), sharing, 0},
        {kFromSystem, ERROR_SHARING_VIOLATION, DWORD(sharing.size()), u"", ERROR_INSUFFICIENT_BUFFER},
        {kFromSystem, 0x7FFF, 5000, u"", ERROR_MR_MID_NOT_FOUND},
        {FORMAT_MESSAGE_FROM_STRING, ERROR_SHARING_VIOLATION, 5000, u"x", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
    {
        std::u16string buffer(5000, u'x');
        SetLastError(0);
        const DWORD written = FormatMessageW(c.flags, nullptr, c.code, kLanguage, buffer.data(), c.size, nullptr);
        EXPECT_EQ(written, c.error ? 0u : DWORD(c.text.size())) << c.code;
        if (c.error == ERROR_INVALID_PARAMETER)
            EXPECT_EQ(buffer[0], u'x') << "an unread source leaves the buffer as it was";
        else
            EXPECT_EQ(std::u16string(buffer.c_str()), c.text) << c.code;
        if (c.error)
        {
            EXPECT_EQ(GetLastError(), c.error) << c.code;
        }
    }
}

} // namespace format_test
