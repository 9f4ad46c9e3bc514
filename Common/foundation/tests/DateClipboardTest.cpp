#include "Common/foundation/DateClipboard.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/windows/Clipboard.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace date_clipboard_test {

namespace
{
SYSTEMTIME Date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
{
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    return t;
}

void PutText(const std::u16string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

std::u16string ClipboardText()
{
    std::u16string out;
    if (!OpenClipboard(nullptr))
        return out;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
    {
        out = static_cast<const char16_t*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
}

class ClipboardDate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegionalSettings s;
        s.shortDate = u"dd.MM.yyyy";
        s.time = u"HH:mm:ss";
        SetRegionalSettingsForTests(&s);
    }
    void TearDown() override { SetRegionalSettingsForTests(nullptr); }
};

bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST_F(ClipboardDate, travelsAsTheRecordAndAsText)
{
    SYSTEMTIME taken = Date(2010, 3, 5, 9, 4, 3);
    taken.wMilliseconds = 250; // only the record keeps this
    ASSERT_TRUE(CopyDateToClipboard(nullptr, taken));
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(u"LumioSYSTEMTIME")));
    EXPECT_EQ(ClipboardText(), u"05.03.2010 09:04:03");
    SYSTEMTIME pasted{};
    ASSERT_TRUE(PasteDateFromClipboard(nullptr, &pasted));
    EXPECT_TRUE(Same(pasted, taken));
}

TEST_F(ClipboardDate, refusesToCopyAnImplausibleDateAndKeepsTheClipboard)
{
    PutText(u"kept");
    EXPECT_FALSE(CopyDateToClipboard(nullptr, Date(1600, 1, 1)));
    EXPECT_FALSE(CopyDateToClipboard(nullptr, Date(2000, 13, 1)));
    EXPECT_EQ(ClipboardText(), u"kept");
}

TEST_F(ClipboardDate, readsTextOfOtherProgramsByTheRegionalPictures)
{
    struct Case
    {
        std::u16string text;
        bool result;
        SYSTEMTIME expected;
    };
    const Case cases[] = {
        {u"05.03.2010 09:04:03", true, Date(2010, 3, 5, 9, 4, 3)},
        {u"24.12.1999", true, Date(1999, 12, 24)},
        {u" 1.2.05", true, Date(2005, 2, 1)},        // two-digit year, single digits
        {u"01.01.1600", false, Date(1600, 1, 1)},    // read, but implausible
        {u"sunny day", false, SYSTEMTIME{}},          // does not read: left zero
        {u"12.2010", false, SYSTEMTIME{}},            // a field missing
        {u"", false, SYSTEMTIME{}},
    };
    for (const auto& c : cases)
    {
        PutText(c.text);
        SYSTEMTIME pasted = Date(1, 1, 1);
        EXPECT_EQ(PasteDateFromClipboard(nullptr, &pasted), c.result) << std::string(c.text.begin(), c.text.end());
        EXPECT_TRUE(Same(pasted, c.expected)) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(ClipboardDate, readsMonthNamesAndTwelveHourTimes)
{
    RegionalSettings s;
    s.shortDate = u"MMMM d, yyyy";
    s.time = u"h:mm tt";
    s.months[5] = u"June";
    s.shortMonths[5] = u"Jun";
    s.months[6] = u"July";
    SetRegionalSettingsForTests(&s);
    SYSTEMTIME t{};
    ASSERT_TRUE(ParseLocalDateTime(u"june 7, 2021 3:05 PM", t));
    EXPECT_TRUE(Same(t, Date(2021, 6, 7, 15, 5, 0)));
    ASSERT_TRUE(ParseLocalDateTime(u"July 1, 2021 12:30 AM", t));
    EXPECT_TRUE(Same(t, Date(2021, 7, 1, 0, 30, 0)));
    EXPECT_FALSE(ParseLocalDateTime(u"Juno 7, 2021", t));
}

TEST_F(ClipboardDate, failsWithoutAnOutputOrWhileAnotherWindowHoldsTheClipboard)
{
    EXPECT_FALSE(PasteDateFromClipboard(nullptr, nullptr));
    ASSERT_TRUE(CopyDateToClipboard(nullptr, Date(2020, 1, 2)));
    ASSERT_TRUE(OpenClipboard(reinterpret_cast<HWND>(0x1234)));
    SYSTEMTIME t = Date(1, 1, 1);
    EXPECT_FALSE(PasteDateFromClipboard(nullptr, &t));
    EXPECT_FALSE(CopyDateToClipboard(nullptr, Date(2020, 1, 2)));
    CloseClipboard();
    EXPECT_TRUE(PasteDateFromClipboard(nullptr, &t));
    EXPECT_TRUE(Same(t, Date(2020, 1, 2)));
}

} // namespace date_clipboard_test
