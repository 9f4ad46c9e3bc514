#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <random>

namespace utf_test {

using win32::Utf16ToUtf8;
using win32::Utf8ToUtf16;

TEST(Utf8ToUtf16, convertsEveryLengthOfSequence)
{
    EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8ToUtf16, replacesMalformedInputAndGoesOn)
{
    struct Case
    {
        const char* in;
        std::u16string out;
    };
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},              // never a lead byte
        {"a\x80z", u"a\uFFFDz"},          // stray continuation
        {"\xC3", u"\uFFFD"},              // truncated at the end
        {"\xE2\x82z", u"\uFFFDz"},        // truncated in the middle
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong form
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

// Plain ASCII text of every length, alone and followed by other text, both ways.
TEST(Utf8ToUtf16, convertsAsciiRunsOfEveryLengthAndWhatFollowsThem)
{
    const std::string ascii = "DSC100437.JPG and a longer name, with digits 0123456789 and signs ~!@#";
    const std::pair<std::string, std::u16string> tails[] = {
        {"", u""}, {"\xC3\xA9", u"\u00E9"}, {"\xF0\x9F\x98\x80z", u"\U0001F600z"}, {"\x80", u"\uFFFD"}};
    for (std::size_t n = 0; n <= ascii.size(); ++n)
        for (const auto& [tail8, tail16] : tails)
        {
            const std::string in = ascii.substr(0, n) + tail8;
            const std::u16string wide = std::u16string(ascii.begin(), ascii.begin() + std::ptrdiff_t(n)) + tail16;
            EXPECT_EQ(Utf8ToUtf16(in), wide) << in;
            if (tail8 != "\x80")
            {
                EXPECT_EQ(Utf16ToUtf8(wide), in) << in;
            }
        }
    const char16_t loneAfterAscii[] = {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', 0xDC00, 0};
    EXPECT_EQ(Utf16ToUtf8(loneAfterAscii), "abcdefghi\xEF\xBF\xBD");
}

TEST(Utf16ToUtf8, replacesUnpairedSurrogates)
{
    const char16_t lone_high[] = {u'a', 0xD800, u'b', 0};
    const char16_t lone_low[] = {0xDC00, 0};
    EXPECT_EQ(Utf16ToUtf8(lone_high), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf16ToUtf8(lone_low), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(static_cast<const WCHAR*>(nullptr)), "");
}

TEST(Utf16ToUtf8, roundTripsRandomValidText)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> dist(1, 0x10FFFF);
    for (int round = 0; round < 200; ++round)
    {
        std::u16string s;
        for (int i = 0; i < 50; ++i)
        {
            char32_t c = dist(rng);
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (c < 0x10000)
                s.push_back(static_cast<char16_t>(c));
            else
            {
                s.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                s.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            }
        }
        ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(s)), s);
    }
}

namespace
{
struct Probe : win32::KernelObject
{
    explicit Probe(bool* alive) : alive(alive) { *alive = true; }
    ~Probe() override { *alive = false; }
    const char* KindName() const override { return "Probe"; }
    bool* alive;
};
} // namespace

TEST(AHandle, isNeverReusedAndClosesOnce)
{
    bool alive = false;
    HANDLE h = win32::RegisterHandle(std::make_shared<Probe>(&alive));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    auto held = win32::LookupHandleAs<Probe>(h);
    ASSERT_TRUE(held);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(alive) << "a holder keeps the object";
    held.reset();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE h2 = win32::RegisterHandle(std::make_shared<Probe>(&alive));
    EXPECT_NE(h2, h);
    EXPECT_FALSE(win32::LookupHandle(h));
    EXPECT_TRUE(CloseHandle(h2));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(AHandle, ofTheCurrentThreadClosesAsANoOp)
{
    HANDLE self = GetCurrentThread();
    EXPECT_TRUE(CloseHandle(self));
    EXPECT_EQ(GetThreadPriority(self), GetThreadPriority(GetCurrentThread()));
}

} // namespace utf_test
