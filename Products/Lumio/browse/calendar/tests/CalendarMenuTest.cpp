// The date picker: where its nine rows start and end for years, months and
// days within the catalog's dates; the real pop-up (template 223 of the
// program's texts) opened at a point on the test clock, driven by the
// mouse while it runs: a release over a row picks it, a release of the
// other button does nothing, a release outside, on a blank row or Escape
// keep the date, and holding the mouse below or above the list scrolls it
// every 200 ms less the distance, at least every 10 ms.
#include "Products/Lumio/browse/calendar/CalendarMenu.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace calendar_menu_test
{
using calendartest::At;
using calendartest::Text;

// The picker with the test's hands on it while it runs: `drive` is called
// once from inside its modal loop, the window shown and holding the mouse.
class DrivenMenu : public CCalendarMenu
{
public:
    // Posted by OnInitDialog to the picker itself. It lies in the WM_APP range, clear of the
    // system's own messages.
    static constexpr UINT kDrive = WM_APP + 40;
    std::function<void(DrivenMenu&)> drive;
    // Recorded while the picker is open, because its window is gone by the time PickDate returns
    // and the test can look.
    RECT shownAt{};
    bool captured = false;

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first: the rectangle and the mouse capture recorded below are the
        // state it leaves behind.
        const BOOL result = CCalendarMenu::OnInitDialog();
        ::GetWindowRect(m_hWnd, &shownAt);
        captured = ::GetCapture() == m_hWnd;
        ::PostMessageW(m_hWnd, kDrive, 0, 0);
        // The base's answer is passed on unchanged, since it tells the dialog manager whether to
        // set the default focus.
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message was posted, not sent, so it arrives once the modal loop is running. The
        // script then pumps messages from inside this handler, which lets the picker react to each
        // input before the next one.
        if (message == kDrive)
        {
            if (drive)
                drive(*this);
            // The script may have closed the picker by now, so nothing of the window is used after
            // it.
            return 0;
        }
        return CCalendarMenu::WindowProc(message, wParam, lParam);
    }
};

// Gives each test the program's resources, from which the picker loads its template, and a clock
// that moves when the test says so. Timer steps can then be checked to the millisecond without
// waiting.
class CalendarMenuWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        module = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(module, nullptr);
        // Kept so that TearDown can put it back; the handle is shared by the whole process.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        win::test::UseTestClock();
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        // Put back before the module is freed, so that the process is not left with a handle to an
        // unloaded module.
        AfxSetResourceHandle(previous);
        // TearDown runs even when SetUp failed to load the module, hence the check.
        if (module)
            win::FreeResourceModule(module);
        win::test::PumpUntilIdle();
    }
    // The screen point in the middle of a row of the shown picker.
    static POINT RowPoint(const DrivenMenu& menu, int row)
    {
        RECT r{};
        ::GetWindowRect(menu.m_hWnd, &r);
        // Rows are counted from the window's top edge, with no frame or caption between. With rows
        // 20 high and the top at 100, row 6 gives 100 + 120 + 10 = 230.
        return POINT{(r.left + r.right) / 2, r.top + row * menu.GetRowHeight() + menu.GetRowHeight() / 2};
    }
    static RECT Shown(const DrivenMenu& menu)
    {
        RECT r{};
        ::GetWindowRect(menu.m_hWnd, &r);
        return r;
    }
    static void Move(POINT p)
    {
        // Pumped at once, so the picker has handled the move before the test looks at it or moves
        // the clock.
        win::test::MouseMove(p);
        win::test::PumpUntilIdle();
    }
    static void Advance(std::uint64_t ms)
    {
        // Moving the clock only makes timers due; the pump that follows delivers them.
        win::test::AdvanceClock(ms);
        win::test::PumpUntilIdle();
    }
    std::string Artifact(const std::string& name) const
    {
        std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }

    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
    // Where the picker is asked to open. It opens centred on this point, so the middle row, row 4,
    // lies under the mouse at the start.
    const POINT click{400, 300};
};

// Works on the static date functions alone, with no window. A date outside the catalog is first
// brought to its nearest end and then taken four units back: 2009 becomes 2005, so the first row
// is 2001.
TEST(TheDatePickersRows, startFourUnitsBeforeTheDateWithinTheCatalogsDates)
{
    struct Case
    {
        const char* what;
        int mode;
        CalendarTime current, lowest, highest;
        // The limits are the catalog's ends widened to whole units. A catalog from 5 March 2003
        // starts on 1 January in years, on 1 March in months and on the 5th in days; the upper
        // limit is the last second of its unit.
        CalendarTime firstRow, lower, upper;
        // May be left empty where the first row says enough; the loop over the rows then makes no
        // pass.
        std::vector<CalendarTime> rows; // the nine rows' dates
    };
    const CalendarTime from2003 = At(2003, 3, 5, 10), to2005 = At(2005, 8, 20, 18);
    const Case cases[] = {
        {"years of a catalog of 2003-2005 on 1 January 2004", CCalendarMenu::kYears, At(2004, 1, 1), from2003, to2005,
         At(2000, 1, 1), At(2003, 1, 1), At(2005, 12, 31, 23, 59, 59),
         {At(2000, 1, 1), At(2001, 1, 1), At(2002, 1, 1), At(2003, 1, 1), At(2004, 1, 1), At(2005, 1, 1),
          At(2006, 1, 1), At(2007, 1, 1), At(2008, 1, 1)}},
        {"years on a date after the catalog's: its last year in the middle", CCalendarMenu::kYears, At(2009, 1, 1),
         from2003, to2005, At(2001, 1, 1), At(2003, 1, 1), At(2005, 12, 31, 23, 59, 59), {}},
        {"months on January 2004: September 2003 to May 2004", CCalendarMenu::kMonths, At(2004, 1, 1), from2003,
         to2005, At(2003, 9, 1), At(2003, 3, 1), At(2005, 8, 31, 23, 59, 59),
         {At(2003, 9, 1), At(2003, 10, 1), At(2003, 11, 1), At(2003, 12, 1), At(2004, 1, 1), At(2004, 2, 1),
          At(2004, 3, 1), At(2004, 4, 1), At(2004, 5, 1)}},
        {"months on a date before the catalog's: its first month in the middle", CCalendarMenu::kMonths,
         At(2001, 6, 1), from2003, to2005, At(2002, 11, 1), At(2003, 3, 1), At(2005, 8, 31, 23, 59, 59), {}},
        {"days across 29 February 2000", CCalendarMenu::kDays, At(2000, 3, 2), At(1999, 1, 1), At(2001, 1, 1),
         At(2000, 2, 27), At(1999, 1, 1), At(2001, 1, 1, 23, 59, 59),
         {At(2000, 2, 27), At(2000, 2, 28), At(2000, 2, 29), At(2000, 3, 1), At(2000, 3, 2), At(2000, 3, 3),
          At(2000, 3, 4), At(2000, 3, 5), At(2000, 3, 6)}},
        {"days after the catalog's last: its last day in the middle", CCalendarMenu::kDays, At(2006, 1, 1), from2003,
         to2005, At(2005, 8, 16), At(2003, 3, 5), At(2005, 8, 20, 23, 59, 59), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first row may lie before the lower limit: 2000 here, with a catalog from 2003. The
        // limits do not move the list, they decide which rows count as within the catalog.
        const CCalendarMenu::Start start = CCalendarMenu::StartOf(c.current, c.mode, c.lowest, c.highest);
        EXPECT_EQ(Text(start.firstRow), Text(c.firstRow));
        EXPECT_EQ(Text(start.lower), Text(c.lower));
        EXPECT_EQ(Text(start.upper), Text(c.upper));
        for (size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(Text(CCalendarMenu::Advance(start.firstRow, c.mode, int(row))), Text(c.rows[row])) << row;
    }
    // A month on is the month's length: from the 1st, always the next 1st;
    // a row up in months goes to the 1st of the month before.
    EXPECT_EQ(Text(CCalendarMenu::Advance(At(2100, 2, 1), CCalendarMenu::kMonths, 1)), Text(At(2100, 3, 1)));
    EXPECT_EQ(Text(CCalendarMenu::Advance(At(2004, 3, 1), CCalendarMenu::kMonths, -2)), Text(At(2004, 1, 1)));
    // Starting from the 17th shows that the day is not carried over: the result is 1 December, not
    // the 17th.
    EXPECT_EQ(Text(CCalendarMenu::Back(At(2004, 1, 17), CCalendarMenu::kMonths)), Text(At(2003, 12, 1)));
    // The scroll period: 200 ms less the distance, at least 10.
    EXPECT_EQ(CCalendarMenu::ScrollPeriod(0), 200u);
    EXPECT_EQ(CCalendarMenu::ScrollPeriod(150), 50u);
    // 190 is where the difference, 200 - 190, first reaches the floor of 10. At 400 the difference
    // would be negative, and the floor holds.
    EXPECT_EQ(CCalendarMenu::ScrollPeriod(190), 10u);
    EXPECT_EQ(CCalendarMenu::ScrollPeriod(400), 10u);
}

TEST_F(CalendarMenuWindow, picksTheMonthOfTheRowTheRightButtonIsReleasedOver)
{
    DrivenMenu menu;
    // Starts as true so that the test also fails if the script never gets as far as looking.
    bool leftClosed = true;
    std::vector<std::u16string> texts;
    menu.drive = [&](DrivenMenu& m) {
        for (int row = 0; row < CCalendarMenu::kRows; ++row)
            texts.push_back(CCalendarMenu::RowText(CCalendarMenu::Advance(m.GetFirstRow(), CCalendarMenu::kMonths, row),
                                                   CCalendarMenu::kMonths));
        // Row 6 is two below the middle. The list starts four months before January 2004, in
        // September 2003, and six months on is March 2004.
        Move(RowPoint(m, 6));
        // The left button is not the picker's here.
        win::test::MouseDown(RowPoint(m, 6), win::test::Button::Left);
        win::test::MouseUp(RowPoint(m, 6), win::test::Button::Left);
        // Pumped before the check, so that a picker that wrongly closed on the left button would
        // be gone by then.
        win::test::PumpUntilIdle();
        leftClosed = !::IsWindow(m.m_hWnd) || !::IsWindowVisible(m.m_hWnd);
        ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(m.m_hWnd), Artifact("calendar-date-picker.png")));
        // A release without a press: the picker is opened for a button that is already held down,
        // and its release makes the choice.
        win::test::MouseUp(RowPoint(m, 6), win::test::Button::Right);
    };
    // Does not return until the picker closes; the script above runs inside this call.
    const CalendarTime chosen = menu.PickDate(click.x, click.y, At(2004, 1, 1), CCalendarMenu::kMonths,
                                              CCalendarMenu::kRightButton, At(2003, 3, 5), At(2005, 8, 20));
    EXPECT_EQ(Text(chosen), Text(At(2004, 3, 1))) << "two months after the middle row";
    EXPECT_FALSE(leftClosed);
    EXPECT_TRUE(menu.captured);
    // Centred on the point, nine rows high, as wide as the widest heading and 32.
    EXPECT_GT(menu.GetRowHeight(), 0);
    EXPECT_EQ(menu.shownAt.bottom - menu.shownAt.top, CCalendarMenu::kRows * menu.GetRowHeight());
    EXPECT_EQ(menu.shownAt.right - menu.shownAt.left, menu.GetWidth());
    EXPECT_EQ(menu.shownAt.left, click.x - menu.GetWidth() / 2);
    // Multiplied before halving, which matters for odd heights: nine rows of 15 give 135 / 2 = 67,
    // while nine times 15 / 2 would give 63.
    EXPECT_EQ(menu.shownAt.top, click.y - CCalendarMenu::kRows * menu.GetRowHeight() / 2);
    // The rows read as the locale writes a month's heading.
    ASSERT_EQ(texts.size(), 9u);
    WCHAR september[64] = {};
    SYSTEMTIME first{};
    first.wYear = 2003, first.wMonth = 9, first.wDay = 1;
    // The system itself writes the expected heading, so the comparison follows the user's own
    // year-month picture.
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_YEARMONTH, &first, nullptr, september, 64), 0);
    EXPECT_EQ(texts[0], std::u16string(september));
    EXPECT_EQ(texts[8], u"May 2004");
}

TEST_F(CalendarMenuWindow, keepsTheDateWhenNothingIsPicked)
{
    struct Case
    {
        const char* what;
        std::function<void(DrivenMenu&)> drive;
        CalendarTime expected;
    };
    // The first row is four days earlier, 8 June, which makes row 4 the 12th, row 6 the catalog's
    // last day and row 8 the 16th.
    const CalendarTime current = At(2004, 6, 12);
    const Case cases[] = {
        {"released where it opened: the middle row, the date itself",
         [](DrivenMenu& m) { win::test::MouseUp(POINT{400, 300}, win::test::Button::Right); }, current},
        {"released outside the list",
         [](DrivenMenu& m) {
             const RECT r = Shown(m);
             // Beside the list, between its top and bottom, so this is a release off the rows and
             // not a scroll.
             Move(POINT{r.right + 30, r.top + 5});
             win::test::MouseUp(POINT{r.right + 30, r.top + 5}, win::test::Button::Right);
         },
         current},
        {"released over a row after the catalog's last day (blank)",
         [](DrivenMenu& m) {
             Move(RowPoint(m, 8));
             win::test::MouseUp(RowPoint(m, 8), win::test::Button::Right);
         },
         current},
        {"Escape", [](DrivenMenu&) { win::test::KeyDown(VK_ESCAPE), win::test::KeyUp(VK_ESCAPE); }, current},
        {"released over the first row", [](DrivenMenu& m) { win::test::MouseUp(RowPoint(m, 0), win::test::Button::Right); },
         At(2004, 6, 8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new picker for each case, so no scroll position or choice carries over.
        DrivenMenu menu;
        menu.drive = [&](DrivenMenu& m) {
            c.drive(m);
            win::test::PumpUntilIdle();
        };
        // The catalog ends on 14 June: rows 7 and 8 (the 15th, 16th) stay blank.
        const CalendarTime chosen = menu.PickDate(click.x, click.y, current, CCalendarMenu::kDays,
                                                  CCalendarMenu::kRightButton, At(2003, 1, 1), At(2004, 6, 14, 9));
        // The last case expects 8 June, not the current date. It shows that a release does pick in
        // this setup, so the unchanged dates of the others mean something.
        EXPECT_EQ(Text(chosen), Text(c.expected));
        EXPECT_EQ(menu.m_hWnd, nullptr) << "closed";
    }
}

TEST_F(CalendarMenuWindow, scrollsWhileTheMouseIsHeldBelowOrAboveFasterFurtherAway)
{
    DrivenMenu menu;
    struct Seen
    {
        std::string when, firstRow;
    };
    // Filled while the picker runs and compared after it has closed. The catalog's dates are far
    // from June 2004 on both sides, so no limit stops the scrolling.
    std::vector<Seen> seen;
    menu.drive = [&](DrivenMenu& m) {
        const auto note = [&](const char* when) { seen.push_back({when, Text(m.GetFirstRow())}); };
        const RECT r = Shown(m);
        Move(POINT{(r.left + r.right) / 2, r.bottom + 150});
        note("150 below");
        // 199 ms and then 1 ms pin the step to exactly 200 ms. The first step takes that long
        // whatever the distance; the distance of 150 shortens the following ones to 200 - 150 = 50
        // ms.
        Advance(199);
        note("199 ms");
        Advance(1);
        note("200 ms: a day on");
        for (int step = 0; step < 3; ++step)
        {
            Advance(49);
            note("49 ms more");
            Advance(1);
            note("50 ms: a day on");
        }
        // Further away: the step after the next comes 10 ms apart.
        Move(POINT{(r.left + r.right) / 2, r.bottom + 190});
        // The step already under way keeps its 50 ms. The new distance of 190 counts from the next
        // one on, which comes after 10 ms.
        Advance(50);
        note("190 below, 50 ms");
        for (int step = 0; step < 3; ++step)
        {
            Advance(10);
            note("10 ms");
        }
        // Back over the list: no more steps.
        Move(RowPoint(m, 4));
        note("back inside");
        // Long enough for many steps at the last period, so a timer still running would show.
        Advance(1000);
        note("a second inside");
        // Above, 100 pixels: a day back after 200 ms, then every 100 ms.
        Move(POINT{(r.left + r.right) / 2, r.top - 100});
        // Being inside the list started the count afresh: the first step again takes 200 ms, the
        // next 200 - 100 = 100 ms, and both go back a day.
        Advance(200);
        note("100 above, 200 ms");
        Advance(100);
        note("100 ms");
        win::test::KeyDown(VK_ESCAPE);
        win::test::KeyUp(VK_ESCAPE);
        win::test::PumpUntilIdle();
    };
    const CalendarTime current = At(2004, 6, 12);
    // Escape gives back the date passed in, however far the list has scrolled.
    EXPECT_EQ(Text(menu.PickDate(click.x, click.y, current, CCalendarMenu::kDays, CCalendarMenu::kRightButton,
                                 At(2003, 1, 1), At(2005, 1, 1))),
              Text(current));
    // Holds the first row after each note, in the same order. The labels are for the reader; the
    // comparison below uses the dates alone.
    const std::vector<std::pair<std::string, CalendarTime>> expected = {
        {"150 below", At(2004, 6, 8)},          {"199 ms", At(2004, 6, 8)},
        {"200 ms: a day on", At(2004, 6, 9)},   {"49 ms more", At(2004, 6, 9)},
        {"50 ms: a day on", At(2004, 6, 10)},   {"49 ms more", At(2004, 6, 10)},
        {"50 ms: a day on", At(2004, 6, 11)},   {"49 ms more", At(2004, 6, 11)},
        {"50 ms: a day on", At(2004, 6, 12)},   {"190 below, 50 ms", At(2004, 6, 13)},
        {"10 ms", At(2004, 6, 14)},             {"10 ms", At(2004, 6, 15)},
        {"10 ms", At(2004, 6, 16)},             {"back inside", At(2004, 6, 16)},
        {"a second inside", At(2004, 6, 16)},   {"100 above, 200 ms", At(2004, 6, 15)},
        {"100 ms", At(2004, 6, 14)},
    };
    // Stops on a different number of notes, as the loop indexes both lists together. It also
    // catches a script that did not run.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].firstRow, Text(expected[i].second)) << i << ": " << seen[i].when;
}

TEST_F(CalendarMenuWindow, doesNotScrollPastTheCatalogsYears)
{
    DrivenMenu menu;
    std::vector<std::string> firstRows;
    std::vector<bool> written;
    menu.drive = [&](DrivenMenu& m) {
        // The rows are 2000 to 2008 and the catalog spans 2003 to 2005, so rows 3, 4 and 5 are
        // within the limits.
        for (int row = 0; row < CCalendarMenu::kRows; ++row)
            written.push_back(m.WithinLimits(CCalendarMenu::Advance(m.GetFirstRow(), CCalendarMenu::kYears, row)));
        const RECT r = Shown(m);
        ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(m.m_hWnd), Artifact("calendar-year-picker.png")));
        Move(POINT{(r.left + r.right) / 2, r.bottom + 60});
        // At 60 pixels the steps would come after 200 ms and then every 140 ms, so these three
        // advances leave time for three. The list stays at 2000, as all the catalog's years are
        // already showing.
        Advance(200);
        Advance(140);
        Advance(140);
        firstRows.push_back(Text(m.GetFirstRow()));
        // The same from above, with time for two steps back; the first row is again 2000.
        Move(POINT{(r.left + r.right) / 2, r.top - 60});
        Advance(200);
        Advance(140);
        firstRows.push_back(Text(m.GetFirstRow()));
        // Row 5 is 2005.
        Move(RowPoint(m, 5));
        win::test::MouseUp(RowPoint(m, 5), win::test::Button::Right);
        win::test::PumpUntilIdle();
    };
    const CalendarTime chosen = menu.PickDate(click.x, click.y, At(2004, 1, 1), CCalendarMenu::kYears,
                                              CCalendarMenu::kRightButton, At(2003, 3, 5), At(2005, 8, 20));
    EXPECT_EQ(chosen.year, 2005);
    EXPECT_EQ(written, (std::vector<bool>{false, false, false, true, true, true, false, false, false}));
    EXPECT_EQ(firstRows, (std::vector<std::string>{Text(At(2000, 1, 1)), Text(At(2000, 1, 1))}));
    // Four digits and 32 wide.
    EXPECT_GT(menu.GetWidth(), CCalendarMenu::kMargin);
}
} // namespace calendar_menu_test
