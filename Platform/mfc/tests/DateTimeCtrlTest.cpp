// CDateTimeCtrl drives the date and time picker: the time given comes back
// (as SYSTEMTIME and as FILETIME), none is shown only by a picker that may
// show none, and its picture decides the text it shows.
#include "Platform/mfc/DateTimeCtrl.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace date_time_ctrl_test
{
class DateTimeCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(pane.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 20, 20, 300, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    static std::u16string Text(CWnd& w)
    {
        WCHAR text[64] = {};
        ::GetWindowTextW(w.GetSafeHwnd(), text, 64);
        return text;
    }
    CWnd pane;
};

TEST_F(DateTimeCtrl, givesBackTheTimeItWasGivenAndShowsItInItsPicture)
{
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, CRect(0, 0, 120, 20), &pane, 10));
    SYSTEMTIME st{2023, 3, 0, 26, 2, 59, 58, 0};
    ASSERT_TRUE(picker.SetTime(&st));
    SYSTEMTIME back{};
    EXPECT_EQ(picker.GetTime(&back), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(back.wYear * 10000 + back.wMonth * 100 + back.wDay, 20230326);
    EXPECT_EQ(back.wHour * 10000 + back.wMinute * 100 + back.wSecond, 25958);
    ASSERT_TRUE(picker.SetFormat(u"yyyy'-'MM'-'dd HH':'mm"));
    EXPECT_EQ(Text(picker), u"2023-03-26 02:59");

    FILETIME ft{};
    ASSERT_TRUE(::SystemTimeToFileTime(&st, &ft));
    ft.dwLowDateTime += 600000000u; // one minute later
    ASSERT_TRUE(picker.SetTime(ft));
    FILETIME ftBack{};
    ASSERT_TRUE(picker.GetTime(&ftBack));
    EXPECT_EQ(Text(picker), u"2023-03-26 03:00");

    // None: shown as no text, answered as GDT_NONE.
    ASSERT_TRUE(picker.SetTime(static_cast<const SYSTEMTIME*>(nullptr)));
    EXPECT_EQ(picker.GetTime(&back), static_cast<DWORD>(GDT_NONE));
    EXPECT_EQ(Text(picker), u"");
    EXPECT_FALSE(picker.GetTime(&ftBack));

    // A picker without DTS_SHOWNONE refuses none and keeps its time.
    CDateTimeCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 120, 50), &pane, 11));
    ASSERT_TRUE(plain.SetTime(&st));
    EXPECT_FALSE(plain.SetTime(static_cast<const SYSTEMTIME*>(nullptr)));
    EXPECT_EQ(plain.GetTime(&back), static_cast<DWORD>(GDT_VALID));
}
} // namespace date_time_ctrl_test
