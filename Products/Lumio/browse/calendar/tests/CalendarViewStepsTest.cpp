// The date views' units and arrow steps, without their windows: the year
// view steps a month sideways and a row of four up and down, the month
// views a day and a week, the day view a column of six hours and an hour,
// each carried through days, months and years (29 February 2000; none in
// 1900 and 2100); the units counted between two dates and stepped on; the
// month page's tips for its arrows and count square (the program's texts).
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/calendar/CalendarDayCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarMonthCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarMonthExpandedCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/browse/calendar/CalendarYearCtrl.h"

#include "CalendarTestSupport.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <gtest/gtest.h>

namespace calendar_view_steps_test
{
using calendartest::At;
using calendartest::Text;

// The controls are built from references to `view` and `cache`, so both are declared first:
// members are constructed in declaration order and destroyed in reverse. GoogleTest makes a new
// fixture for each test, so nothing carries over between them.
class ViewSteps : public ::testing::Test
{
protected:
    CCalendarView view{nullptr};
    CCalendarCache cache{CalendarCacheOptions{}};
    CCalendarYearCtrl years{view, cache};
    CCalendarMonthCtrl months{view, cache};
    CCalendarDayCtrl days{view, cache};
};

// Each case is a single StepPick call through the base class pointer, so one table covers the
// three views, and the view in the row decides how far an arrow moves.
TEST_F(ViewSteps, moveTheChosenUnitByTheArrowCommandsAcrossDaysMonthsAndYears)
{
    constexpr UINT kLeft = CCalendarBaseCtrl::kCommandLeft, kRight = CCalendarBaseCtrl::kCommandRight,
                   kUp = CCalendarBaseCtrl::kCommandUp, kDown = CCalendarBaseCtrl::kCommandDown;
    struct Case
    {
        const char* what;
        const CCalendarBaseCtrl* view;
        CalendarTime from;
        UINT command;
        CalendarTime to;
    };
    // The first case starts at 03:20 and expects 21:00, not 21:20: six hours back, with the
    // minutes dropped. From 5 March 1900 a week back is 26 February, as that February has 28 days;
    // a 29th would give the 27th. A row up from February 2004 is four months back, October 2003.
    const Case cases[] = {
        {"day view: left from 03:00 is 21:00 the day before", &days, At(2009, 3, 1, 3, 20), kLeft, At(2009, 2, 28, 21)},
        {"day view: right from 21:00 on New Year's Eve", &days, At(2008, 12, 31, 21), kRight, At(2009, 1, 1, 3)},
        {"day view: up from midnight into 29 February", &days, At(2000, 3, 1, 0), kUp, At(2000, 2, 29, 23)},
        {"day view: down an hour", &days, At(2100, 2, 28, 23), kDown, At(2100, 3, 1, 0)},
        {"month view: left from 1 March 2000", &months, At(2000, 3, 1), kLeft, At(2000, 2, 29)},
        {"month view: up a week from 5 March 1900", &months, At(1900, 3, 5), kUp, At(1900, 2, 26)},
        {"month view: down a week from 25 February 2100", &months, At(2100, 2, 25), kDown, At(2100, 3, 4)},
        {"month view: right from 31 December", &months, At(2012, 12, 31), kRight, At(2013, 1, 1)},
        {"year view: up a row from February", &years, At(2004, 2, 1), kUp, At(2003, 10, 1)},
        {"year view: right from December", &years, At(2004, 12, 1), kRight, At(2005, 1, 1)},
        {"year view: down a row from October", &years, At(2004, 10, 1), kDown, At(2005, 2, 1)},
        {"year view: left from January", &years, At(2004, 1, 1), kLeft, At(2003, 12, 1)},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing case by its
    // `what`.
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.view->StepPick(c.from, c.command)), Text(c.to)) << c.what;
}

TEST_F(ViewSteps, countAndStepTheirUnitsWithFebruaryAsTheYearHasIt)
{
    // The month views' unit of February ends on the 29th in 2000 only.
    for (const auto& [year, last] : {std::pair{2000, 29}, std::pair{1900, 28}, std::pair{2100, 28}, std::pair{2012, 29}})
        EXPECT_EQ(Text(months.UnitEnd(At(year, 2, 10, 9))), Text(At(year, 2, last, 23, 59, 59))) << year;
    struct Case
    {
        const char* what;
        const CCalendarBaseCtrl* view;
        // Both ends count as units: November 2003 to February 2004 is 4 months, though only three
        // steps lie between them.
        CalendarTime a, b;
        int units;
        // Signed, and counted from `a`, not `b`; a negative step goes back.
        int step;
        // The start of the unit reached, whatever day `a` was: 30 November 2003 and 3 months on
        // gives 1 February 2004.
        CalendarTime stepped;
    };
    // 27 February to 2 March is 5 days in 2000 and 4 in 1900, which has no 29th. In 2100, 59 days
    // from 1 January pass 31 and 28 days and reach 1 March; a leap year would give 29 February.
    const Case cases[] = {
        {"years", &years, At(2003, 5, 5), At(2005, 1, 1), 3, -2, At(2001, 1, 1)},
        {"months over a year's end", &months, At(2003, 11, 30), At(2004, 2, 1), 4, 3, At(2004, 2, 1)},
        {"days over 29 February 2000", &days, At(2000, 2, 27), At(2000, 3, 2), 5, 3, At(2000, 3, 1)},
        {"days over 1900's February", &days, At(1900, 2, 27), At(1900, 3, 2), 4, 2, At(1900, 3, 1)},
        {"days of 2100", &days, At(2100, 1, 1), At(2100, 12, 31), 365, 59, At(2100, 3, 1)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.view->UnitsBetween(c.a, c.b), c.units) << c.what;
        EXPECT_EQ(Text(c.view->StepUnits(c.a, c.step)), Text(c.stepped)) << c.what;
    }
}
TEST_F(ViewSteps, nameTheMonthPagesArrowsAndCountSquareInTheirTipsAndTheRestAsTheMonthView)
{
    const HINSTANCE module = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    // ASSERT_NE leaves the test here on null, before the resource handle is changed, so there is
    // nothing to put back.
    ASSERT_NE(module, nullptr);
    const HINSTANCE previous = AfxGetResourceHandle();
    // Set before the table below, because its title row already asks the month view for a tip
    // while the table is built.
    AfxSetResourceHandle(module);
    CCalendarMonthExpandedCtrl page(view, cache, /*days=*/nullptr);
    const CalendarTime june = At(2012, 6, 1);
    struct Case
    {
        int kind;
        std::u16string tip;
    };
    // The title row takes its expected text from the month view itself, so the two controls must
    // agree whatever the wording is.
    const Case cases[] = {
        {CCalendarMonthExpandedCtrl::kHitPreviousMonth, u"Previous month"},
        {CCalendarMonthExpandedCtrl::kHitNextMonth, u"Next month"},
        {CCalendarMonthExpandedCtrl::kHitCountSquare, u"Pictures this month"},
        {CCalendarBaseCtrl::kHitTitle, months.TipText(june, CCalendarBaseCtrl::kHitTitle)},
        {CCalendarBaseCtrl::kHitNothing, u""},
        {CCalendarBaseCtrl::kHitStrip, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.TipText(june, c.kind), c.tip) << c.kind;
    // Without this the title case would also pass if both controls answered with an empty text.
    EXPECT_FALSE(months.TipText(june, CCalendarBaseCtrl::kHitTitle).empty());
    // The handle outlives this test, so the earlier one goes back, and does so before the module
    // it pointed to is freed.
    AfxSetResourceHandle(previous);
    win::FreeResourceModule(module);
}
} // namespace calendar_view_steps_test
