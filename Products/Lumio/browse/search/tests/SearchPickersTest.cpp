// The criteria list's two pickers, run modal and driven by messages while
// they show: the fraction picker (a negative numerator over 0 shows and
// gives -3/1; a typed 0 denominator is put back; the negative box turns
// 1/125 into -1/125) and the date-range picker (the ready-made ranges from a
// fixed clock, the kind that follows the two dates' check boxes, OK only
// with a date); the ready-made ranges' arithmetic as a table. Rendered.
#include "BrowseTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/search/SearchPickers.h"

#include <filesystem>
#include <functional>

namespace searchpickerstest
{
// Runs a step inside the next modal dialog's loop: the posted message
// arrives once the dialog shows.
class WhileModal : public CWnd
{
public:
    // Numbers from WM_APP upwards are left to the application, so this one does not clash with a
    // system message.
    static constexpr UINT kRun = WM_APP + 11;
    std::function<void(HWND)> step;
    // Call it before DoModal. The message is posted, so the call returns at once and the dialog's
    // own loop delivers it later. The step must end by closing the dialog, or DoModal would not
    // return; that is also why the steps use EXPECT and not ASSERT, which would leave the lambda
    // before the closing press.
    void Next(std::function<void(HWND)> then)
    {
        step = std::move(then);
        ::PostMessageW(m_hWnd, kRun, 0, 0);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kRun)
            return CWnd::WindowProc(message, wParam, lParam);
        // The driver does not know the dialog's handle, so it passes on the thread's active
        // window, which is the dialog while it runs modal.
        if (step)
            step(::GetActiveWindow());
        return 0;
    }
};

// Returns at most 127 characters, and an empty string if the control has no text.
std::u16string TextOf(HWND dialog, int id)
{
    char16_t text[128] = {};
    ::GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

// Sends only the notification of a click and does not change a check mark itself. The message is
// sent and not posted, so the dialog has finished handling it when the call returns.
void Press(HWND dialog, int id)
{
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

// Makes the folder if needed and checks only that the picture could be written. It is not compared
// with a reference picture.
void SaveRender(HWND window, const std::string& name)
{
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), png));
}

// A picker's date as the picker holds it, or "none".
std::string PickerDate(HWND dialog, int id)
{
    SYSTEMTIME st{};
    // A picker whose check box is off answers GDT_NONE and fills in no date, so the structure must
    // not be read then.
    if (::SendDlgItemMessageW(dialog, id, DTM_GETSYSTEMTIME, 0, LPARAM(&st)) != GDT_VALID)
        return "none";
    // Six WORD parts of at most five digits and five separators come to 35 characters, so 40 is
    // enough for any content.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return text;
}

// Uses the same layout as PickerDate, so dates held by the caller and dates shown in the dialog
// compare with the same literals.
std::string DateText(const COleDateTime& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(),
                  t.GetHour(), t.GetMinute(), t.GetSecond());
    return text;
}

// The picker's date set or taken away as the user does with its check box.
void SetPickerDate(HWND dialog, int id, const SYSTEMTIME* st)
{
    HWND picker = ::GetDlgItem(dialog, id);
    ::SendMessageW(picker, DTM_SETSYSTEMTIME, st ? GDT_VALID : GDT_NONE, LPARAM(st));
    // The dialog reacts to the change notification, so it is built by hand and sent to the dialog
    // after the control is set. This is what makes it look at its OK button again.
    NMDATETIMECHANGE change{};
    change.nmhdr = NMHDR{picker, UINT_PTR(id), UINT(DTN_DATETIMECHANGE)};
    change.dwFlags = st ? GDT_VALID : GDT_NONE;
    // A null st means the date is taken away, and then the notification carries no date, only
    // GDT_NONE.
    if (st)
        change.st = *st;
    ::SendMessageW(dialog, WM_NOTIFY, WPARAM(id), LPARAM(&change));
}

class SearchPickers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsetest::InitProcess();
        win::test::InitGui();
        // The driver is a 1 by 1 popup without WS_VISIBLE. It exists only to own a handle that
        // messages can be posted to.
        ASSERT_TRUE(driver.CreateEx(0, nullptr, u"driver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    }
    void TearDown() override
    {
        // SetUp may have failed before the window was made, hence the check.
        if (driver.GetSafeHwnd())
            driver.DestroyWindow();
    }
    browsetest::ProgramTexts texts; // the templates
    WhileModal driver;
};

// The ranges are static functions of a given time, so this test needs neither the fixture nor a
// dialog.
TEST(SearchPickerRanges, countBackFromTheDayAcrossMonthAndYearStarts)
{
    struct Case
    {
        COleDateTime now;
        const char* sevenDays;
        const char* oneMonth;
        const char* oneYear;
    };
    // Seven days before 3 March crosses into February: 3 - 7 = -4, and 29 - 4 gives 25 February in
    // 2008, but 28 - 4 gives 24 February in 2009. The years 2000 and 1900 test the century rule:
    // from 7 March the count ends on the 29th in 2000 and on the 28th in 1900.
    const Case cases[] = {
        // A leap year's March starts after 29 February days.
        {COleDateTime(2008, 3, 3, 14, 30, 5), "2008-02-25 14:30:05", "2008-02-03 14:30:05", "2007-03-03 14:30:05"},
        {COleDateTime(2009, 3, 3, 8, 0, 0), "2009-02-24 08:00:00", "2009-02-03 08:00:00", "2008-03-03 08:00:00"},
        {COleDateTime(2009, 1, 3, 23, 59, 59), "2008-12-27 23:59:59", "2008-12-03 23:59:59", "2008-01-03 23:59:59"},
        {COleDateTime(2009, 5, 15, 12, 0, 0), "2009-05-08 12:00:00", "2009-04-15 12:00:00", "2008-05-15 12:00:00"},
        // A day the earlier month or year lacks: that month's last day.
        {COleDateTime(2009, 3, 31, 9, 0, 0), "2009-03-24 09:00:00", "2009-02-28 09:00:00", "2008-03-31 09:00:00"},
        {COleDateTime(2008, 2, 29, 9, 0, 0), "2008-02-22 09:00:00", "2008-01-29 09:00:00", "2007-02-28 09:00:00"},
        {COleDateTime(2000, 3, 7, 0, 0, 0), "2000-02-29 00:00:00", "2000-02-07 00:00:00", "1999-03-07 00:00:00"},
        {COleDateTime(1900, 3, 7, 0, 0, 0), "1900-02-28 00:00:00", "1900-02-07 00:00:00", "1899-03-07 00:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(DateText(c.now));
        EXPECT_EQ(DateText(CSelectTimeRangeDlg::SevenDaysBefore(c.now)), c.sevenDays);
        // The day is cut to the length of the earlier month, so 31 March 2009 gives 28 February
        // and does not run over into March. The time of day is kept.
        EXPECT_EQ(DateText(CSelectTimeRangeDlg::OneMonthBefore(c.now)), c.oneMonth);
        EXPECT_EQ(DateText(CSelectTimeRangeDlg::OneYearBefore(c.now)), c.oneYear);
    }
}

TEST_F(SearchPickers, theFractionPickerShowsANegativeNumeratorOverZeroAsMinusThreeOverOneAndGivesItBack)
{
    CSearchRationalDlg picker(nullptr, -3, 0, TRUE);
    driver.Next([&](HWND d) {
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kPreview), u"-3/1");
        // The sign is not in the number's box: -3 is split into a 3 here and a checked negative
        // box, and the preview puts the two together.
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kNumerator), u"3");
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kDenominator), u"1");
        EXPECT_EQ(::IsDlgButtonChecked(d, CSearchRationalDlg::kNegative), BST_CHECKED);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
        SaveRender(d, "search-fraction-picker.png");
        Press(d, IDOK);
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    // Signed() joins the sign to the number again, and the denominator comes out as the 1 that was
    // shown, not the 0 passed in.
    EXPECT_EQ(picker.Signed(), -3);
    EXPECT_EQ(picker.denominator, 1);
}

TEST_F(SearchPickers, theFractionPickerPutsTheLastDenominatorBackForAZeroAndFollowsTheNegativeBox)
{
    CSearchRationalDlg picker(nullptr, 1, 125, FALSE);
    driver.Next([&](HWND d) {
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kPreview), u"1/125");
        // Typing 0 as the denominator: the 125 comes back, OK stays usable.
        ::SetDlgItemTextW(d, CSearchRationalDlg::kDenominator, u"0");
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kDenominator), u"125");
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kPreview), u"1/125");
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
        // The negative box.
        ::CheckDlgButton(d, CSearchRationalDlg::kNegative, BST_CHECKED);
        // The line above only sets the mark. The press tells the dialog about it, and only then
        // does the preview turn to -1/125.
        Press(d, CSearchRationalDlg::kNegative);
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kPreview), u"-1/125");
        // Another numerator and denominator.
        ::SetDlgItemTextW(d, CSearchRationalDlg::kNumerator, u"7");
        ::SetDlgItemTextW(d, CSearchRationalDlg::kDenominator, u"10");
        // The negative box stays in force when the numbers are edited, so 7 and 10 show as -7/10.
        EXPECT_EQ(TextOf(d, CSearchRationalDlg::kPreview), u"-7/10");
        Press(d, IDOK);
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.Signed(), -7);
    EXPECT_EQ(picker.denominator, 10);

    // Cancel: the caller's numbers are its own still (nothing is written back).
    CSearchRationalDlg cancelled(nullptr, 2, 3, FALSE);
    driver.Next([&](HWND d) { Press(d, IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(SearchPickers, theDateRangePickerCountsTheLastSevenDaysBackFromTheThirdOfMarch2008)
{
    int kind = CSelectTimeRangeDlg::kBetween;
    COleDateTime start(2001, 1, 1, 0, 0, 0), end(2001, 1, 2, 0, 0, 0);
    // The dialog gets the addresses of the three variables. It starts from their values and writes
    // its results to them on OK, so they must outlive DoModal.
    CSelectTimeRangeDlg picker(&kind, &start, &end, nullptr);
    // A fixed clock makes the ready-made ranges predictable. They are counted back from 3 March
    // 2008, 10:15.
    picker.SetClock([] { return COleDateTime(2008, 3, 3, 10, 15, 0); });
    driver.Next([&](HWND d) {
        // Opened on the caller's own dates.
        EXPECT_EQ(::IsDlgButtonChecked(d, CSelectTimeRangeDlg::kCustom), BST_CHECKED);
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kStart), "2001-01-01 00:00:00");
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kEnd), "2001-01-02 00:00:00");
        Press(d, CSelectTimeRangeDlg::kToday);
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kStart), "2008-03-03 00:00:00");
        // Today covers the whole day and ignores the clock's 10:15, unlike the ranges counted back
        // from now.
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kEnd), "2008-03-03 23:59:59");
        Press(d, CSelectTimeRangeDlg::kOneYearBack);
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kStart), "2007-03-03 10:15:00");
        Press(d, CSelectTimeRangeDlg::kLastSevenDays);
        // Press sends only a notification, so the dialog itself must have moved the mark from one
        // choice to the other.
        EXPECT_EQ(::IsDlgButtonChecked(d, CSelectTimeRangeDlg::kLastSevenDays), BST_CHECKED);
        EXPECT_EQ(::IsDlgButtonChecked(d, CSelectTimeRangeDlg::kToday), BST_UNCHECKED);
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kStart), "2008-02-25 10:15:00");
        // The end is set again too: the 23:59:59 left by Today gives way to the clock's time.
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kEnd), "2008-03-03 10:15:00");
        SaveRender(d, "search-date-range-picker.png");
        Press(d, IDOK);
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    // A ready-made range is handed back as two plain dates of the kind kBetween. The caller does
    // not learn which button was used.
    EXPECT_EQ(kind, CSelectTimeRangeDlg::kBetween);
    EXPECT_EQ(DateText(start), "2008-02-25 10:15:00");
    EXPECT_EQ(DateText(end), "2008-03-03 10:15:00");
}

TEST_F(SearchPickers, theDateRangePickersKindFollowsItsTwoDatesAndOkNeedsOne)
{
    int kind = CSelectTimeRangeDlg::kUpTo;
    COleDateTime start(2010, 6, 1, 0, 0, 0), end(2010, 6, 30, 12, 0, 0);
    CSelectTimeRangeDlg picker(&kind, &start, &end, nullptr);
    driver.Next([&](HWND d) {
        // Kind 4 opens with only the end date.
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kStart), "none");
        EXPECT_EQ(PickerDate(d, CSelectTimeRangeDlg::kEnd), "2010-06-30 12:00:00");
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
        // With the end gone and the start never set, no date is left and OK must be disabled.
        SetPickerDate(d, CSelectTimeRangeDlg::kEnd, nullptr);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDOK))) << "neither date";
        // The fields not set stay 0, so the start reads 08:00:00.
        SYSTEMTIME from{};
        from.wYear = 2010;
        from.wMonth = 5;
        from.wDay = 4;
        from.wHour = 8;
        SetPickerDate(d, CSelectTimeRangeDlg::kStart, &from);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDOK))) << "a start date";
        Press(d, IDOK);
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    // The kind is worked out from the dates that are present: opened with only an end as kUpTo, it
    // closes with only a start as kFrom.
    EXPECT_EQ(kind, CSelectTimeRangeDlg::kFrom);
    EXPECT_EQ(DateText(start), "2010-05-04 08:00:00");
    EXPECT_EQ(DateText(end), "2010-06-30 12:00:00") << "kind 6 writes only the start";

    // Cancel writes nothing.
    int kept = CSelectTimeRangeDlg::kBetween;
    COleDateTime a(2011, 1, 1, 0, 0, 0), b(2011, 2, 1, 0, 0, 0);
    CSelectTimeRangeDlg cancelled(&kept, &a, &b, nullptr);
    // The clock's 2012 differs from the caller's 2011 dates, so a range written in spite of the
    // cancel would show.
    cancelled.SetClock([] { return COleDateTime(2012, 7, 7, 7, 7, 7); });
    driver.Next([&](HWND d) {
        // Changes the dialog's dates before cancelling. Without this step unchanged variables
        // would not show that only OK writes back.
        Press(d, CSelectTimeRangeDlg::kToday);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(kept, CSelectTimeRangeDlg::kBetween);
    EXPECT_EQ(DateText(a), "2011-01-01 00:00:00");
    EXPECT_EQ(DateText(b), "2011-02-01 00:00:00");
}
} // namespace searchpickerstest
