// The events list's rows in a window: the first fetch shows the newest
// day focused under the newest month; the days a history step chooses are
// the rows selected; new pictures on a chosen day keep the choice and the
// scroll; a month whose last picture went loses its header; a month the
// user closed stays closed across rebuilds, full and incremental.
#include "Products/Lumio/browse/calendar/CalendarEventsList.h"

#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calendar_events_rows_test
{
using calendartest::At;
using calendartest::Date;
using calendartest::Day;



class EventsRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr));
        ASSERT_TRUE(list.Create(&owner, CCalendarView::kEventsId));
        ::SetWindowPos(list.m_hWnd, nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_SHOWWINDOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        list.DestroyWindow();
        owner.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    // A fetch's days applied and the rows built again, as the fetch posts it.
    void Apply(int sequence, const std::vector<CDBDateCountRec>& records, bool incremental)
    {
        ASSERT_TRUE(list.ApplyFetch(sequence, records, /*answered=*/true));
        ::SendMessageW(list.m_hWnd, CEventsListCtrl::kMessageRebuild, incremental ? 1 : 0, 0);
        win::test::PumpUntilIdle();
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> out;
        for (const std::string& row : list.DescribeRows())
            if (row.size() > 9 && row.compare(row.size() - 9, 9, " selected") == 0)
                out.push_back(row.substr(2, 10));
        return out;
    }
    bool HasRow(const std::string& start) const
    {
        const auto rows = list.DescribeRows();
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
    }

    CWnd owner;
    CCalendarView view{nullptr};
    CEventsListCtrl list{view};
};

// September and April 2014, twelve days of June and one of May 2012.
std::vector<CDBDateCountRec> Catalog(int onTheThird, bool april)
{
    std::vector<CDBDateCountRec> days = {Day(2012, 5, 5, 1)};
    for (int d = 1; d <= 12; ++d)
        days.push_back(Day(2012, 6, d, d == 3 ? onTheThird : 1));
    if (april)
        days.push_back(Day(2014, 4, 26, 1));
    days.push_back(Day(2014, 9, 1, 1));
    return days;
}

TEST_F(EventsRows, keepTheChosenDaysTheScrollAndTheClosedMonthsAsTheCatalogChanges)
{
    Apply(1, Catalog(1, true), /*incremental=*/false);
    std::vector<std::string> rows = list.DescribeRows();
    ASSERT_EQ(rows.size(), 4u + 15u);
    EXPECT_EQ(rows[0], "M 2014-09 1");
    EXPECT_EQ(rows[1], "D 2014-09-01 1");
    EXPECT_EQ(rows[2], "M 2014-04 1");
    EXPECT_EQ(rows[4], "M 2012-06 12");
    EXPECT_EQ(rows[5], "D 2012-06-12 1");
    EXPECT_EQ(rows.back(), "D 2012-05-05 1");
    // The newest day has the focus.
    CDBDate focused;
    ASSERT_TRUE(list.GetFocusedDayDate(focused));
    EXPECT_TRUE(focused == Date(2014, 9, 1));

    // Scrolled to the end; a history step's dates, the 3rd and 4th of June, chosen.
    list.EnsureVisible(int(rows.size()) - 1, FALSE);
    win::test::PumpUntilIdle();
    const int firstVisible = list.GetFirstVisibleRow();
    ASSERT_GT(firstVisible, 0) << "the rows are more than the window shows";
    view.GetSelection().Add(CalendarRange(At(2012, 6, 3), At(2012, 6, 4, 23, 59, 59)));
    list.SelectRangesInList(/*focusFirst=*/false);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"2012-06-04", "2012-06-03"}));

    // Four more pictures on the 3rd: chosen and scrolled as they were.
    Apply(2, Catalog(5, true), /*incremental=*/true);
    EXPECT_TRUE(HasRow("D 2012-06-03 5 selected"));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"2012-06-04", "2012-06-03"}));
    EXPECT_EQ(list.GetFirstVisibleRow(), firstVisible);

    // April's only picture deleted: its header goes with its day.
    Apply(3, Catalog(5, false), /*incremental=*/true);
    EXPECT_FALSE(HasRow("M 2014-04"));
    EXPECT_FALSE(HasRow("D 2014-04-26"));
    EXPECT_EQ(list.DescribeRows().size(), rows.size() - 2);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"2012-06-04", "2012-06-03"}));

    // June closed stays closed across a full and an incremental rebuild.
    list.SetCollapsedMonths({Date(2012, 6, 1)});
    EXPECT_TRUE(HasRow("M 2012-06 12 collapsed"));
    Apply(4, Catalog(5, false), /*incremental=*/false);
    EXPECT_TRUE(HasRow("M 2012-06 12 collapsed"));
    Apply(5, Catalog(6, false), /*incremental=*/true);
    EXPECT_TRUE(HasRow("M 2012-06 12 collapsed"));
    EXPECT_FALSE(HasRow("M 2014-09 1 collapsed"));
    ASSERT_EQ(list.GetCollapsedMonths().size(), 1u);
}
} // namespace calendar_events_rows_test
