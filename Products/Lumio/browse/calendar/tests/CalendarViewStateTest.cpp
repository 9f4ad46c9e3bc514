// The calendar's state snapshot on a real view (its events list made by
// the view): the selection with the events list's focused day, the months
// closed in the events list and the mode are taken and given back, a copy
// keeps them after the original is emptied, and the closed months stay
// closed across the rebuilds that follow; the pane keeps nothing before
// its view exists.
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include "Products/Lumio/browse/calendar/CalendarEventsList.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calendar_view_state_test
{
using calendartest::At;
using calendartest::Date;
using calendartest::Day;
using calendartest::Text;



class CalendarViewState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::RegisterStandardControls();
        module = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 320, 400, nullptr, nullptr));
        ASSERT_TRUE(view.Create(&owner, 1));
        ::SetWindowPos(view.m_hWnd, nullptr, 0, 0, 320, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
        view.SetMode(CCalendarView::kModeEvents);
        win::test::PumpUntilIdle();
        events = view.GetEventsList();
        ASSERT_NE(events, nullptr);
    }
    void TearDown() override
    {
        view.DestroyWindow();
        owner.DestroyWindow();
        win::test::PumpUntilIdle();
        AfxSetResourceHandle(previous);
        if (module)
            win::FreeResourceModule(module);
    }
    // A fetch's days applied and the rows built again (numbered after the
    // fetches the view's own list started when it was made).
    void Apply(int sequence, const std::vector<CDBDateCountRec>& records, bool incremental)
    {
        ASSERT_TRUE(events->ApplyFetch(1000 + sequence, records, /*answered=*/true));
        ::SendMessageW(events->m_hWnd, CEventsListCtrl::kMessageRebuild, incremental ? 1 : 0, 0);
        win::test::PumpUntilIdle();
    }
    bool HasRow(const std::string& start) const
    {
        const auto rows = events->DescribeRows();
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
    }
    std::vector<std::string> Selection()
    {
        std::vector<std::string> out;
        for (const CalendarRange& r : view.GetSelection().Ranges())
            out.push_back(Text(r));
        return out;
    }

    HINSTANCE module = nullptr, previous = nullptr;
    browsetest::HostBrowserFake browser{nullptr};
    CWnd owner;
    CCalendarView view{&browser};
    CEventsListCtrl* events = nullptr;
};

const std::vector<CDBDateCountRec> kDays = {Day(2012, 5, 5, 1), Day(2012, 6, 2, 2), Day(2012, 6, 20, 1),
                                            Day(2014, 4, 26, 1), Day(2014, 9, 1, 1)};

TEST_F(CalendarViewState, takesAndGivesBackTheSelectionTheClosedMonthsAndTheMode)
{
    Apply(1, kDays, /*incremental=*/false);
    events->SetCollapsedMonths({Date(2012, 5, 1)});
    view.GetSelection().RemoveAll();
    view.GetSelection().Add(CalendarRange(At(2012, 6, 20), At(2012, 6, 20, 23, 59, 59)));
    view.GetSelection().Add(CalendarRange(At(2014, 4, 26), At(2014, 4, 26, 23, 59, 59)));
    events->SelectRangesInList(/*focusFirst=*/false);
    ASSERT_TRUE(events->SelectDay(Date(2012, 6, 20)));
    ASSERT_TRUE(HasRow("M 2012-05 1 collapsed"));

    CCalendarViewState state;
    state.Capture(view, CCalendarViewState::kAllParts);
    EXPECT_TRUE(state.IsValid());
    EXPECT_EQ(state.GetMode(), CCalendarView::kModeEvents);
    ASSERT_EQ(state.GetCollapsedMonths().size(), 1u);
    EXPECT_TRUE(state.GetFocusedDay() == Date(2012, 6, 20));
    // A copy stands on its own.
    const CCalendarViewState copy = state;
    state.Reset();
    EXPECT_FALSE(state.IsValid());
    EXPECT_TRUE(state.GetCollapsedMonths().empty());

    // Everything changed: May open, June closed, nothing chosen, the year view.
    events->SetCollapsedMonths({Date(2012, 6, 1)});
    view.GetSelection().RemoveAll();
    view.GetPreviousSelection().Add(CalendarRange(At(2014, 9, 1), At(2014, 9, 1, 23, 59, 59)));
    events->SelectRangesInList(/*focusFirst=*/false);
    view.SetMode(CCalendarView::kModeYear);
    ASSERT_FALSE(HasRow("M 2012-05 1 collapsed"));

    copy.Apply(view);
    EXPECT_EQ(view.GetMode(), CCalendarView::kModeEvents);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"2012-06-20 00:00:00 - 2012-06-20 23:59:59",
                                                     "2014-04-26 00:00:00 - 2014-04-26 23:59:59"}));
    EXPECT_EQ(view.GetPreviousSelection().GetCount(), 0);
    EXPECT_TRUE(HasRow("M 2012-05 1 collapsed"));
    EXPECT_TRUE(HasRow("M 2012-06 2"));
    EXPECT_FALSE(HasRow("M 2012-06 2 collapsed"));
    EXPECT_TRUE(HasRow("D 2014-04-26 1 selected"));
    CDBDate focused;
    ASSERT_TRUE(events->GetFocusedDayDate(focused));
    EXPECT_TRUE(focused == Date(2014, 4, 26)) << "the rows chosen from the ranges, the first focused";

    // The closed month (its header counts days) stays closed as the catalog changes.
    std::vector<CDBDateCountRec> more = kDays;
    more.push_back(Day(2012, 5, 9, 2));
    Apply(2, more, /*incremental=*/true);
    EXPECT_TRUE(HasRow("M 2012-05 2 collapsed"));
    Apply(3, more, /*incremental=*/false);
    EXPECT_TRUE(HasRow("M 2012-05 2 collapsed"));
}

TEST_F(CalendarViewState, takesOnlyThePartsAskedFor)
{
    Apply(1, kDays, /*incremental=*/false);
    events->SetCollapsedMonths({Date(2014, 9, 1)});
    CCalendarViewState modeOnly;
    modeOnly.Capture(view, CCalendarViewState::kPartMode);
    events->SetCollapsedMonths({});
    view.GetSelection().Add(CalendarRange(At(2012, 6, 2), At(2012, 6, 2, 23, 59, 59)));
    view.SetMode(CCalendarView::kModeDay);
    modeOnly.Apply(view);
    EXPECT_EQ(view.GetMode(), CCalendarView::kModeEvents);
    EXPECT_TRUE(events->GetCollapsedMonths().empty());
    EXPECT_EQ(Selection(), std::vector<std::string>{"2012-06-02 00:00:00 - 2012-06-02 23:59:59"});
}

TEST(CalendarPaneState, isNotTakenBeforeThePaneHasItsView)
{
    browsetest::HostBrowserFake browser(nullptr);
    CCalendarBar pane(&browser);
    CCalendarViewState state;
    EXPECT_FALSE(pane.SaveState(state));
    EXPECT_FALSE(state.IsValid());
    EXPECT_EQ(pane.GetCalendarMode(), CCalendarView::kModeYear);
}
} // namespace calendar_view_state_test
