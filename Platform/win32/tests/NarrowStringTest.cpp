#include "Platform/win32/NarrowString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace narrow_string_test {

TEST(NarrowSecureCopies, copyWhatFitsAndEmptyTheDestinationOtherwise)
{
    char buf[6] = "xxxxx";
    EXPECT_EQ(strcpy_s(buf, "abcdef"), ERANGE);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(strcpy_s(buf, "abcd"), 0);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(strcpy_s(buf, nullptr), EINVAL);
    EXPECT_STREQ(buf, "");
    char untouched[2] = "q";
    EXPECT_EQ(strcpy_s(untouched, 0, "a"), EINVAL);
    EXPECT_STREQ(untouched, "q");
    EXPECT_EQ(strcpy_s(nullptr, 4, "a"), EINVAL);
}

TEST(NarrowSecureCopies, countedCopiesTruncateOnlyWhenAsked)
{
    struct Case
    {
        const char* src;
        std::size_t count;
        errno_t result;
        const char* expected;
    } cases[] = {
        {"abcdef", 3, 0, "abc"},
        {"abcdef", 5, 0, "abcde"},
        {"abcdef", 6, ERANGE, ""},
        {"abcdef", _TRUNCATE, STRUNCATE, "abcde"},
        {"ab", _TRUNCATE, 0, "ab"},
        {nullptr, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        char buf[6] = "zzzzz";
        EXPECT_EQ(strncpy_s(buf, c.src, c.count), c.result) << (c.src ? c.src : "null") << " " << c.count;
        EXPECT_STREQ(buf, c.expected);
    }
}

TEST(NarrowSecureConcatenation, appendsWithinTheBuffer)
{
    char buf[8] = "ab";
    EXPECT_EQ(strcat_s(buf, "cde"), 0);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(strcat_s(buf, "fgh"), ERANGE);
    EXPECT_STREQ(buf, "");
    strcpy_s(buf, "ab");
    EXPECT_EQ(strncat_s(buf, "cdefghij", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(buf, "abcdefg");
    char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(strcat_s(unterminated, "d"), EINVAL);
    EXPECT_EQ(unterminated[0], 0);
}

TEST(NarrowFormatting, writesOrEmptiesTheBuffer)
{
    char buf[8];
    EXPECT_EQ(sprintf_s(buf, "%d-%s", 42, "ab"), 5);
    EXPECT_STREQ(buf, "42-ab");
    EXPECT_EQ(sprintf_s(buf, "%s", "12345678"), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(sprintf_s(buf, sizeof buf, "%lld", 1234567LL), 7);
    EXPECT_EQ(sprintf_s(nullptr, 8, "x"), -1);

    EXPECT_EQ(_snprintf_s(buf, sizeof buf, _TRUNCATE, "%s", "123456789"), -1);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(_snprintf_s(buf, sizeof buf, 3, "%s", "123456789"), -1);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(_snprintf_s(buf, sizeof buf, 5, "%s", "ab"), 2);
    EXPECT_EQ(_snprintf_s(buf, sizeof buf, 8, "%s", "ab"), -1);
    EXPECT_STREQ(buf, "");
}

TEST(NarrowCaseInsensitiveComparison, foldsOnlyAsciiLetters)
{
    EXPECT_EQ(_stricmp("Holiday.JPG", "holiday.jpg"), 0);
    EXPECT_LT(_stricmp("apple", "Banana"), 0);
    EXPECT_GT(_stricmp("b", "A"), 0);
    EXPECT_LT(_stricmp("ab", "abc"), 0);
    EXPECT_NE(_stricmp("\xC3\xA9", "\xC3\x89"), 0); // é and É differ as bytes
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_EQ(_stricmp(nullptr, ""), 0);
}

} // namespace narrow_string_test
