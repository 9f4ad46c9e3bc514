// The events list's fetches: the first fills the months and days, later
// ones change the days that changed (a day's new count, a month whose last
// day went) and two fetches that end in either order leave the newer
// one's counts.
#include "Products/Lumio/browse/calendar/CalendarEventsList.h"

#include "Products/Lumio/browse/calendar/CalendarView.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

namespace calendar_events_list_test
{
using calendartest::Day;

TEST(CalendarEventsList, followsItsFetchesInTheOrderTheyStarted)
{
    CCalendarView view(nullptr);
    CEventsListCtrl list(view);
    const std::vector<CDBDateCountRec> first = {Day(2012, 6, 2, 2), Day(2012, 6, 20, 1), Day(2014, 4, 26, 1)};
    ASSERT_TRUE(list.ApplyFetch(1, first, /*answered=*/true));
    EXPECT_EQ(list.DescribeTable(), (std::vector<std::string>{"2014-04 1: 26=1", "2012-06 3: 20=1 2=2"}));

    // Two more pictures on the 2nd; April's only day gone; a new month.
    const std::vector<CDBDateCountRec> second = {Day(2012, 6, 2, 4), Day(2012, 6, 20, 1), Day(2014, 9, 1, 1)};
    // A fetch started after it, with the 20th gone too, ends first.
    const std::vector<CDBDateCountRec> third = {Day(2012, 6, 2, 4), Day(2014, 9, 1, 1)};
    ASSERT_TRUE(list.ApplyFetch(3, third, true));
    EXPECT_FALSE(list.ApplyFetch(2, second, true)) << "the older fetch ends last: dropped";
    EXPECT_EQ(list.DescribeTable(), (std::vector<std::string>{"2014-09 1: 1=1", "2012-06 4: 2=4"}));
    EXPECT_EQ(list.GetAppliedFetch(), 3);

    // A failed question keeps the days.
    EXPECT_TRUE(list.ApplyFetch(4, {}, /*answered=*/false));
    EXPECT_EQ(list.DescribeTable(), (std::vector<std::string>{"2014-09 1: 1=1", "2012-06 4: 2=4"}));
    // Every picture deleted: no months.
    EXPECT_TRUE(list.ApplyFetch(5, {}, true));
    EXPECT_TRUE(list.DescribeTable().empty());
}
} // namespace calendar_events_list_test
