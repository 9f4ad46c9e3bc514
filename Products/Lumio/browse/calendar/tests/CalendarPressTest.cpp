// The four date views in a window, driven by the mouse as a user drives
// them: presses, drags and releases per view (an hour dragged back to an
// earlier one, Ctrl-clicks splitting and joining, Shift from the focus, a
// drag over the weekday names across months, a morning label to the next
// day's afternoon label, titles of months and years); the hand-over of the
// selection to the browser 70 ms after the last change of a burst on the
// test clock, and none when the browser lists those dates already; "N" and
// "P" with nothing chosen; Ctrl + wheel through the modes; the grid's
// rows, columns and scroll range for panes measured in cells, an empty
// catalog's message; the parts each view finds under the pointer; the
// pop-up of a unit with items where the pointer rests. The user is in the
// United States.
#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/calendar/CalendarDayCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarMonthCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarMonthExpandedCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/browse/calendar/CalendarYearCtrl.h"

#include "Common/catalog/Records.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/src/RegionalSettings.h"
#include "Common/items/BrowseParams.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace calendar_press_test
{
using calendartest::At;
using calendartest::Text;

// The browser the views hand their dates to: what it was handed, when (on
// the test clock), and whether its view filter lists calendar dates now.
class RecordingBrowser : public browsetest::HostBrowserFake
{
public:
    RecordingBrowser() : HostBrowserFake(nullptr) {}
    struct HandOver
    {
        std::vector<std::string> ranges;
        // Kept as the view passed it: the tests expect 1 after a Ctrl change and 0 after a plain
        // one.
        int modifying = 0;
        std::uint64_t at = 0;
    };
    std::vector<HandOver> handOvers;
    // Answered by IsCalendarFilterActive. A test sets it to 1 to play a browser that already lists
    // the dates it was handed.
    int filtering = 0;
    // Moved by the fixture's Advance together with the test clock; a test that moved the clock
    // directly would leave it behind.
    std::uint64_t now = 0;

    // Each call adds one entry, also when the list of ranges is empty, so the number of entries is
    // the number of hand-overs and an emptied selection can be told from silence.
    void ApplyCalendarRanges(const std::vector<CCalendarDateRange>& ranges, int modifying) override
    {
        HandOver h;
        h.modifying = modifying;
        h.at = now;
        for (const CCalendarDateRange& r : ranges)
        {
            // The ranges arrive as file times. They are turned back into calendar times and
            // written with the same Text as the selection, so that both compare against the same
            // strings.
            FILETIME start{}, end{};
            r.GetStart(start);
            r.GetEnd(end);
            CalendarTime s, e;
            CalendarTimeFromFileTime(start, s);
            CalendarTimeFromFileTime(end, e);
            h.ranges.push_back(Text(CalendarRange(s, e)));
        }
        handOvers.push_back(h);
    }
    void IsCalendarFilterActive(int* active) override
    {
        // The out pointer may be null, in which case nothing is answered.
        if (active)
            *active = filtering;
    }
};

// The catalog as the cache sees it: no counts, the next and previous dated
// items the test names, and the dates it was asked from.
class FakeSource : public CalendarCountSource
{
public:
    // What FindDate answers, whatever date it is asked from. A time with day 0 stands for no such
    // item and makes FindDate return false.
    CalendarTime next, previous;
    std::vector<std::string> askedFrom;
    // Succeeds with no records, so the counts a test sees come from what it passes to Deliver and
    // not from here.
    bool CountDates(const CalendarCountQuestion&, std::vector<CDBDateCountRec>& out) override
    {
        out.clear();
        return true;
    }
    bool GetDateRange(int, int, CalendarTime& first, CalendarTime& last) override
    {
        first = At(2008, 1, 1);
        last = At(2010, 12, 31, 23, 59, 59);
        return true;
    }
    bool FindDate(bool forward, int, int, const CalendarTime& from, CalendarTime& found) override
    {
        // Calls take turns here, so entries in askedFrom stay whole and in order even if the cache
        // asks from another thread.
        std::lock_guard<std::mutex> hold(lock);
        // Noted before the answer is chosen, so a search that finds nothing leaves an entry too,
        // such as "next after 2009-02-28 23:59:59".
        askedFrom.push_back((forward ? "next after " : "previous before ") + Text(from));
        found = forward ? next : previous;
        return found.day != 0;
    }

private:
    std::mutex lock;
};

// The views with their hit test in the test's hands.
template <class View> struct Probe : View
{
    using View::View;
    using View::HitTest;
};

// Keeps the list's own order, which need not be by date: a range that was split can stand with its
// later part first. Expected lists have to follow that order.
std::vector<std::string> Texts(const CalendarRangeList& list)
{
    std::vector<std::string> out;
    for (const CalendarRange& r : list.Ranges())
        out.push_back(Text(r));
    return out;
}

// Compares all six fields down to the second, so the date has to be exactly what the hit test
// returns for a part: its first moment, 15:00:00 for the 15:00 hour.
bool Same(const CalendarTime& a, const CalendarTime& b)
{
    return a.Equals(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

// The size of the owner window and the default pane of each view; Show takes another size where a
// test depends on the number of cells.
constexpr int kWidth = 600, kHeight = 420;

// Holds the four views as hidden children of one owner, sharing one selection, one cache and one
// recording browser. A test calls Show for the view it needs, then works it with Drive, Click,
// Send or Deliver, and moves the test clock with Advance where it expects a hand-over. Parts are
// found by asking the view's own hit test, so the tests carry few pixel positions.
class CalendarViewsWindow : public ::testing::Test
{
protected:
    // The values index the vector that Views returns, so both have to keep the same order.
    enum Which
    {
        kYear,
        kMonth,
        kDay,
        kPage,
    };
    void SetUp() override
    {
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        // The locale variable is set first, then the settings are reset and the name tables
        // rebuilt from them. In another order the tables could keep names of the former locale,
        // and titles such as "Thu,  March 5,  2009" would not match.
        SetRegionalSettingsForTests(nullptr);
        BuildNameTables();
        ForgetYearMonthFormat();
        win::test::InitGui();
        win::RegisterStandardControls();
        SelectColorScheme(kColorSchemeLight);
        module = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(module, nullptr);
        // Remembered so that TearDown can put it back. MFC looks resources up through this handle,
        // so it is switched before the views are created.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        // Switched on before any window exists, so that timers the views start run on the test
        // clock and come due only through Advance.
        win::test::UseTestClock();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                   nullptr));
        // The views are created with the ids 1 to 4, at the default size and hidden; Show brings
        // up one at a time.
        UINT id = 1;
        for (CCalendarBaseCtrl* v : Views())
        {
            ASSERT_TRUE(v->Create(&owner, id++));
            ::SetWindowPos(v->m_hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_HIDEWINDOW);
        }
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The views go before their owner, and the queue is emptied while the test clock still
        // runs; only then does the real clock return.
        for (CCalendarBaseCtrl* v : Views())
            v->DestroyWindow();
        owner.DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        // The former handle is put back before the module is freed, so that MFC is never left
        // pointing at an unloaded module.
        AfxSetResourceHandle(previous);
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the module can still be
        // null here.
        if (module)
            win::FreeResourceModule(module);
        ::unsetenv("LC_ALL");
        // The same three steps as in SetUp, now with LC_ALL gone, so that the English tables do
        // not outlive the test.
        SetRegionalSettingsForTests(nullptr);
        BuildNameTables();
        ForgetYearMonthFormat();
    }
    // In the order of Which, on which ViewOf relies.
    std::vector<CCalendarBaseCtrl*> Views() { return {&years, &months, &days, &page}; }
    CCalendarBaseCtrl& ViewOf(Which w) { return *Views()[size_t(w)]; }
    // Goes through the concrete Probe members because ViewOf returns the base class, where HitTest
    // is not opened to the tests. The kind comes back through the reference, the date as the
    // result.
    CalendarTime HitAt(Which w, int x, int y, int& kind, RECT* rect = nullptr)
    {
        switch (w)
        {
        case kYear: return years.HitTest(x, y, kind, rect);
        case kMonth: return months.HitTest(x, y, kind, rect);
        case kDay: return days.HitTest(x, y, kind, rect);
        default: return page.HitTest(x, y, kind, rect);
        }
    }
    // The view alone shown at w × h over the catalog's range (2008-2010 as
    // the cache gives it), its first unit the shown date's.
    void Show(Which w, const CalendarTime& shown, int width = kWidth, int height = kHeight,
              CalendarRange catalog = CalendarRange(At(2008, 1, 1), At(2010, 12, 31, 23, 59, 59)))
    {
        for (CCalendarBaseCtrl* v : Views())
            v->ShowWindow(SW_HIDE);
        // The catalog's range is sent below as a heap copy in the message's LPARAM. Nothing here
        // frees it, so it passes to the receiving view with the message.
        CCalendarBaseCtrl& v = ViewOf(w);
        ::SetWindowPos(v.m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
        ::SendMessageW(v.m_hWnd, CCalendarBaseCtrl::kMessageRangeArrived, 0,
                       reinterpret_cast<LPARAM>(new CalendarRange(catalog)));
        // A date with day 0 skips this step and leaves the view where the arrival of the range has
        // put it.
        if (shown.day != 0)
            v.ShowUnitAt(shown);
        win::test::RenderWindow(v.m_hWnd); // the page lays itself out as it paints
        win::test::PumpUntilIdle();
    }
    // The middle of the part of that kind standing for the date (scanned).
    POINT PointOf(Which w, int kind, const CalendarTime& date)
    {
        // The part has to be visible in the pane as it stands: the scan covers the client area and
        // never scrolls.
        RECT client{};
        ::GetClientRect(ViewOf(w).m_hWnd, &client);
        // The edges start reversed, the left and top at the far sides and the right and bottom at
        // -1. The first hit therefore sets all four, and a right edge still at -1 means that
        // nothing was found.
        int left = client.right, top = client.bottom, right = -1, bottom = -1;
        for (int y = 0; y < client.bottom; y += 2)
            for (int x = 0; x < client.right; x += 2)
            {
                int k = -1;
                // The date alone is not enough: in March 2009 the title, Sunday's name and the
                // first day all answer 1 March, and only the kind tells them apart.
                if (Same(HitAt(w, x, y, k), date) && k == kind)
                {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        // An ASSERT cannot be used in a function that returns a value, so a missing part is
        // recorded as a failure and the test goes on with a point that means nothing.
        EXPECT_GE(right, 0) << "no part " << kind << " for " << Text(date);
        // The middle of the box around all hits, which lies inside the part as long as the part is
        // a plain rectangle.
        return POINT{(left + right) / 2, (top + bottom) / 2};
    }
    void Advance(std::uint64_t ms)
    {
        // Moved before the clock, so a hand-over that happens during the step is stamped with the
        // end of the step, not with the moment its timer came due. To pin a moment, a test splits
        // the step, as in Advance(69) followed by Advance(1).
        browser.now += ms;
        win::test::AdvanceClock(ms);
        win::test::PumpUntilIdle();
    }
    // The message goes straight to the view's window procedure with client coordinates, past the
    // real mouse position. The pump afterwards lets the messages posted in answer take effect
    // before the test looks.
    void Send(Which w, UINT message, UINT keys, POINT p)
    {
        ::SendMessageW(ViewOf(w).m_hWnd, message, keys, MAKELPARAM(p.x, p.y));
        win::test::PumpUntilIdle();
    }
    // A press on one part, a drag to another and the release there.
    struct Step
    {
        int kind;
        CalendarTime date;
        // Modifier flags such as MK_CONTROL, held from the press to the release. Drive adds
        // MK_LBUTTON itself while the button is down.
        UINT keys;
        int toKind;
        CalendarTime to;
    };
    void Drive(Which w, const Step& s)
    {
        // Both ends are found before the press, so both have to be on the pane at once and the
        // scan does not fall into the drag.
        const POINT from = PointOf(w, s.kind, s.date), to = PointOf(w, s.toKind, s.to);
        Send(w, WM_LBUTTONDOWN, MK_LBUTTON | s.keys, from);
        // A stop halfway, so that the drag passes over other parts on its way. The expected ranges
        // follow from the two ends alone.
        Send(w, WM_MOUSEMOVE, MK_LBUTTON | s.keys, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        Send(w, WM_MOUSEMOVE, MK_LBUTTON | s.keys, to);
        // Without MK_LBUTTON, since the button is up by the time Windows sends this message.
        Send(w, WM_LBUTTONUP, s.keys, to);
    }
    void Click(Which w, int kind, const CalendarTime& date, UINT keys = 0)
    {
        // Both ends are the same part, so the two moves of Drive stay on the spot where the press
        // was.
        Drive(w, Step{kind, date, keys, kind, date});
    }
    // The cache's answer of a level as its worker tells it: a record per
    // unit with that many items.
    struct Counted
    {
        // Any moment within the unit will do: a day's count delivered for 14:00 is read back with
        // the plain date.
        CalendarTime unit;
        int items;
    };
    // Hands the counts to the views directly, without asking the source. All four views receive
    // every notice, and each has to pick out the level it shows.
    void Deliver(int kind, const std::vector<Counted>& units)
    {
        std::vector<CDBDateCountRec> records(units.size());
        for (size_t i = 0; i < units.size(); ++i)
        {
            const CalendarTime& t = units[i].unit;
            // The third field of SYSTEMTIME is the day of the week, left at 0; the day of the
            // month comes fourth.
            records[i].Day.FromSystemTime(
                SYSTEMTIME{WORD(t.year), WORD(t.month), 0, WORD(t.day), WORD(t.hour), 0, 0, 0});
            // Each unit has its own block of ids, so a test can tell whose items it got: the first
            // unit's start at 100, the second's at 200. The blocks stay apart up to 100 items a
            // unit.
            for (int n = 0; n < units[i].items; ++n)
                records[i].AssetIDs.Add(INT64(100 * (i + 1) + n));
        }
        // The notice only points at the records. They live until this function returns, past the
        // updates and the pump below.
        CalendarDateCountSetUT notice;
        notice.kind = kind;
        notice.count = int(records.size());
        notice.records = records.data();
        for (CCalendarBaseCtrl* v : Views())
            v->Update(&cache, &notice);
        win::test::PumpUntilIdle();
    }
    std::string Artifact(const std::string& name) const
    {
        // Creates the folder on demand, as a fresh build tree has none; an existing one is left as
        // it is.
        std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }

    HINSTANCE module = nullptr, previous = nullptr;
    // The order of these members matters: the view takes the browser, the cache takes the source,
    // and the four controls take the view and the cache. Members are built from top to bottom and
    // destroyed from bottom to top, so each finds what it refers to alive.
    RecordingBrowser browser;
    FakeSource source;
    CCalendarView view{&browser};
    CCalendarCache cache{CalendarCacheOptions{.source = &source}};
    CWnd owner;
    Probe<CCalendarYearCtrl> years{view, cache};
    Probe<CCalendarMonthCtrl> months{view, cache};
    Probe<CCalendarDayCtrl> days{view, cache};
    Probe<CCalendarMonthExpandedCtrl> page{view, cache, nullptr};
};

constexpr int kTitle = CCalendarBaseCtrl::kHitTitle, kWeekday = CCalendarBaseCtrl::kHitWeekday,
              kMorning = CCalendarBaseCtrl::kHitMorning, kAfternoon = CCalendarBaseCtrl::kHitAfternoon,
              kUnit = CCalendarBaseCtrl::kHitUnit;
constexpr UINT kCtrl = MK_CONTROL, kShift = MK_SHIFT;

TEST_F(CalendarViewsWindow, makeTheRangesThePressesDragsAndReleasesOfEachViewCover)
{
    struct Case
    {
        const char* what;
        Which view;
        CalendarTime shown;
        // Carried out one after another on the same selection, so a later step can split, join or
        // replace what an earlier one chose.
        std::vector<Step> steps;
        // In the order in which the selection keeps them, which differs from the order by date
        // once a range has been split.
        std::vector<std::string> ranges;
    };
    const auto day = [](int d, int h) { return At(2009, 3, d, h); };
    // A range runs from the start of the earlier unit to the last second of the later one: 15:00
    // dragged back to 10:00 gives 10:00:00 to 15:59:59. In the year view, taking March out of
    // February to April leaves April in the range's old place and puts February right after it,
    // ahead of June, which was added before the split. In the weekday drag, April is covered whole
    // and so comes out as one range between the pieces of March and May.
    const Case cases[] = {
        {"day view: the 15:00 hour dragged back to 10:00", kDay, At(2009, 3, 1),
         {{kUnit, day(2, 15), 0, kUnit, day(2, 10)}},
         {"2009-03-02 10:00:00 - 2009-03-02 15:59:59"}},
        {"day view: a Ctrl-click on the chosen 11:00 splits 09:00-13:59", kDay, At(2009, 3, 1),
         {{kUnit, day(2, 9), 0, kUnit, day(2, 13)}, {kUnit, day(2, 11), kCtrl, kUnit, day(2, 11)}},
         // The range keeps its place as the part after the hour, the part before follows it.
         {"2009-03-02 12:00:00 - 2009-03-02 13:59:59", "2009-03-02 09:00:00 - 2009-03-02 10:59:59"}},
        {"day view: a Ctrl-click on 11:00 next to 09:00-10:59 joins them", kDay, At(2009, 3, 1),
         {{kUnit, day(2, 9), 0, kUnit, day(2, 10)}, {kUnit, day(2, 11), kCtrl, kUnit, day(2, 11)}},
         {"2009-03-02 09:00:00 - 2009-03-02 11:59:59"}},
        {"day view: a Ctrl-click apart adds, a plain click replaces all", kDay, At(2009, 3, 1),
         {{kUnit, day(2, 9), 0, kUnit, day(2, 10)},
          {kUnit, day(3, 20), kCtrl, kUnit, day(3, 20)},
          {kUnit, day(4, 7), 0, kUnit, day(4, 7)}},
         {"2009-03-04 07:00:00 - 2009-03-04 07:59:59"}},
        {"day view: a morning label dragged to the next day's afternoon label", kDay, At(2009, 3, 1),
         {{kMorning, day(2, 0), 0, kAfternoon, day(3, 12)}},
         {"2009-03-02 00:00:00 - 2009-03-03 23:59:59"}},
        {"day view: an afternoon label alone", kDay, At(2009, 3, 1),
         {{kAfternoon, day(5, 12), 0, kAfternoon, day(5, 12)}},
         {"2009-03-05 12:00:00 - 2009-03-05 23:59:59"}},
        {"day view: a title, the whole day", kDay, At(2009, 3, 1),
         {{kTitle, At(2009, 3, 6), 0, kTitle, At(2009, 3, 6)}},
         {"2009-03-06 00:00:00 - 2009-03-06 23:59:59"}},
        {"month view: Shift runs from the focus day to the day clicked", kMonth, At(2009, 3, 1),
         {{kUnit, At(2009, 3, 2), 0, kUnit, At(2009, 3, 2)}, {kUnit, At(2009, 3, 5), kShift, kUnit, At(2009, 3, 5)}},
         {"2009-03-02 00:00:00 - 2009-03-05 23:59:59"}},
        {"month view: March's Friday column dragged to May's Monday column", kMonth, At(2009, 3, 1),
         {{kWeekday, At(2009, 3, 6), 0, kWeekday, At(2009, 5, 4)}},
         {"2009-03-06 00:00:00 - 2009-03-07 23:59:59", "2009-03-13 00:00:00 - 2009-03-14 23:59:59",
          "2009-03-20 00:00:00 - 2009-03-21 23:59:59", "2009-03-27 00:00:00 - 2009-03-28 23:59:59",
          "2009-04-01 00:00:00 - 2009-04-30 23:59:59", "2009-05-03 00:00:00 - 2009-05-04 23:59:59",
          "2009-05-10 00:00:00 - 2009-05-11 23:59:59", "2009-05-17 00:00:00 - 2009-05-18 23:59:59",
          "2009-05-24 00:00:00 - 2009-05-25 23:59:59", "2009-05-31 00:00:00 - 2009-05-31 23:59:59"}},
        {"month view: a title dragged to the next month's", kMonth, At(2009, 3, 1),
         {{kTitle, At(2009, 3, 1), 0, kTitle, At(2009, 4, 1)}},
         {"2009-03-01 00:00:00 - 2009-04-30 23:59:59"}},
        {"month view: days dragged backwards over a month's end", kMonth, At(2009, 3, 1),
         {{kUnit, At(2009, 4, 2), 0, kUnit, At(2009, 3, 30)}},
         {"2009-03-30 00:00:00 - 2009-04-02 23:59:59"}},
        {"year view: February to April", kYear, At(2008, 1, 1),
         {{kUnit, At(2008, 2, 1), 0, kUnit, At(2008, 4, 1)}},
         {"2008-02-01 00:00:00 - 2008-04-30 23:59:59"}},
        {"year view: a Ctrl-click on another month adds it, on a chosen one takes it away", kYear, At(2008, 1, 1),
         {{kUnit, At(2008, 2, 1), 0, kUnit, At(2008, 4, 1)},
          {kUnit, At(2009, 6, 1), kCtrl, kUnit, At(2009, 6, 1)},
          {kUnit, At(2008, 3, 1), kCtrl, kUnit, At(2008, 3, 1)}},
         {"2008-04-01 00:00:00 - 2008-04-30 23:59:59", "2008-02-01 00:00:00 - 2008-02-29 23:59:59",
          "2009-06-01 00:00:00 - 2009-06-30 23:59:59"}},
        {"year view: a title dragged to the next year's", kYear, At(2008, 1, 1),
         {{kTitle, At(2008, 1, 1), 0, kTitle, At(2009, 1, 1)}},
         {"2008-01-01 00:00:00 - 2009-12-31 23:59:59"}},
        {"month page: days of one week", kPage, At(2009, 3, 1),
         {{kUnit, At(2009, 3, 12), 0, kUnit, At(2009, 3, 10)}},
         {"2009-03-10 00:00:00 - 2009-03-12 23:59:59"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one selection and one focus. Without this reset a Ctrl-click would work
        // on the ranges of the case before, and a Shift-click would run from its focus day. The
        // focus is set to a time without a date.
        view.GetSelection().RemoveAll();
        view.SetFocusDateAll(CalendarTime(0, 0, 0, 12, 0, 0));
        Show(c.view, c.shown);
        for (const Step& s : c.steps)
            Drive(c.view, s);
        EXPECT_EQ(Texts(view.GetSelection()), c.ranges);
        // The release has to give the mouse back; a capture left over would send the next case's
        // mouse input to the wrong window.
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST_F(CalendarViewsWindow, emptyTheSelectionOnAPressOnNothingAndSaySo)
{
    Show(kMonth, At(2009, 3, 1));
    Click(kMonth, kUnit, At(2009, 3, 2));
    ASSERT_EQ(view.GetSelection().GetCount(), 1);
    // March 2009 has five weeks: its sixth week's row is empty.
    RECT cell{};
    months.GetCellRect(0, 0, cell);
    // A fourteenth of the cell's width is half of one of its seven columns, so the point is in the
    // middle of the first column, four pixels above the cell's lower edge.
    const POINT blank{cell.left + (cell.right - cell.left) / 14, cell.bottom - 4};
    int kind = -1;
    HitAt(kMonth, blank.x, blank.y, kind);
    // Makes sure that the point really is empty. If the layout changed and a day came to lie
    // there, the press would choose it and the test would check something else.
    ASSERT_EQ(kind, CCalendarBaseCtrl::kHitNothing);
    Send(kMonth, WM_LBUTTONDOWN, MK_LBUTTON, blank);
    Send(kMonth, WM_LBUTTONUP, 0, blank);
    EXPECT_EQ(view.GetSelection().GetCount(), 0);
    // The browser hears that nothing is chosen now: no ranges.
    Advance(70);
    // One hand-over and not two: the clock has not moved between the click on 2 March and the
    // press on nothing, so both belong to one burst and only its last state goes out.
    ASSERT_EQ(browser.handOvers.size(), 1u);
    EXPECT_TRUE(browser.handOvers[0].ranges.empty());
}

TEST_F(CalendarViewsWindow, takeTheCountsOfTheirOwnLevelOnly)
{
    Show(kMonth, At(2009, 3, 1));
    // Kind 24, the counts per day: the month view and the month page.
    Deliver(kCalendarDayCounts, {{At(2009, 3, 5, 14), 3}, {At(2009, 3, 20, 9), 1}});
    // Delivered for 14:00 and read by the date alone: the day views file a count under its day.
    EXPECT_EQ(months.GetCount(At(2009, 3, 5)), 3);
    EXPECT_EQ(months.GetCount(At(2009, 3, 20)), 1);
    EXPECT_EQ(months.GetCount(At(2009, 3, 6)), 0);
    EXPECT_EQ(page.GetCount(At(2009, 3, 5)), 3);
    // The year view and the day view heard the same notice and must have passed it over.
    EXPECT_EQ(years.GetCount(At(2009, 3, 1)), 0);
    EXPECT_EQ(days.GetCount(At(2009, 3, 5, 14)), 0);
    // Kind 23 per month to the year view, 25 per hour to the day view.
    Deliver(kCalendarMonthCounts, {{At(2009, 3, 5), 4}});
    Deliver(kCalendarHourCounts, {{At(2009, 3, 5, 14), 2}});
    EXPECT_EQ(years.GetCount(At(2009, 3, 1)), 4);
    EXPECT_EQ(days.GetCount(At(2009, 3, 5, 14)), 2);
    EXPECT_EQ(days.GetCount(At(2009, 3, 5, 15)), 0);
    // The month view's counts have to survive the two notices for other levels.
    EXPECT_EQ(months.GetCount(At(2009, 3, 5)), 3);
    // Ids from the first block that Deliver numbers: 100 × 1 + 0 to 2.
    EXPECT_EQ(months.GetCountedAssets(At(2009, 3, 5)), (std::vector<INT64>{100, 101, 102}));
}

TEST_F(CalendarViewsWindow, handABurstOfChangesToTheBrowserOnce70MsAfterTheLast)
{
    Show(kMonth, At(2009, 3, 1));
    Click(kMonth, kUnit, At(2009, 3, 2));
    Advance(30);
    Click(kMonth, kUnit, At(2009, 3, 3));
    Advance(30);
    Click(kMonth, kUnit, At(2009, 3, 4));
    // The clicks came at 0, 30 and 60 ms, so the clock now stands at 129. A wait that was not
    // restarted by the later clicks would have ended at 70 or 100 and shown up here.
    Advance(69);
    EXPECT_TRUE(browser.handOvers.empty());
    Advance(1);
    ASSERT_EQ(browser.handOvers.size(), 1u);
    EXPECT_EQ(browser.handOvers[0].ranges, std::vector<std::string>{"2009-03-04 00:00:00 - 2009-03-04 23:59:59"});
    EXPECT_EQ(browser.handOvers[0].modifying, 0);
    // 30 + 30 + 69 + 1 = 130, which is 70 ms after the last click at 60.
    EXPECT_EQ(browser.handOvers[0].at, 130u);
    // Much longer than the wait, to show that it does not repeat and that nothing of the first two
    // clicks is still to come.
    Advance(1000);
    EXPECT_EQ(browser.handOvers.size(), 1u);

    // A Ctrl change goes as a modifying one (timer 7), a plain one after it
    // within 70 ms as a plain one in its place.
    Click(kMonth, kUnit, At(2009, 3, 9), kCtrl);
    Advance(70);
    ASSERT_EQ(browser.handOvers.size(), 2u);
    EXPECT_EQ(browser.handOvers[1].modifying, 1);
    EXPECT_EQ(browser.handOvers[1].ranges, (std::vector<std::string>{"2009-03-04 00:00:00 - 2009-03-04 23:59:59",
                                                                     "2009-03-09 00:00:00 - 2009-03-09 23:59:59"}));
    Click(kMonth, kUnit, At(2009, 3, 10), kCtrl);
    Advance(20);
    // The plain click comes 20 ms into the wait of the Ctrl-click. Had that wait gone on, it would
    // have ended within the next 70 ms and made a fourth hand-over; the count of three shows that
    // the plain change took its place.
    Click(kMonth, kUnit, At(2009, 3, 11));
    Advance(70);
    ASSERT_EQ(browser.handOvers.size(), 3u);
    EXPECT_EQ(browser.handOvers[2].modifying, 0);
    EXPECT_EQ(browser.handOvers[2].ranges, std::vector<std::string>{"2009-03-11 00:00:00 - 2009-03-11 23:59:59"});

    // The arrow keys: three steps 20 ms apart, one hand-over of the last day.
    const size_t before = browser.handOvers.size();
    // The keys move on from the day clicked last, 11 March, to the 12th, 13th and 14th.
    for (int i = 0; i < 3; ++i)
    {
        ::SendMessageW(months.m_hWnd, WM_COMMAND, CCalendarBaseCtrl::kCommandRight, 0);
        Advance(20);
    }
    EXPECT_EQ(browser.handOvers.size(), before);
    // The last key came 20 ms ago, and 20 + 50 = 70. The first two keys' waits would have ended
    // earlier in this step, so a single new entry shows that each key restarted the wait.
    Advance(50);
    ASSERT_EQ(browser.handOvers.size(), before + 1);
    EXPECT_EQ(browser.handOvers.back().ranges, std::vector<std::string>{"2009-03-14 00:00:00 - 2009-03-14 23:59:59"});
}

TEST_F(CalendarViewsWindow, handNothingOverWhenTheBrowserListsTheSameDatesAlready)
{
    Show(kDay, At(2009, 3, 1));
    Click(kDay, kUnit, At(2009, 3, 2, 9));
    Advance(70);
    ASSERT_EQ(browser.handOvers.size(), 1u);
    // From here on the browser reports an active calendar filter. Together with unchanged dates
    // that is what holds a hand-over back; either one alone does not, as the next two clicks show.
    browser.filtering = 1;
    Click(kDay, kUnit, At(2009, 3, 2, 9));
    // Far beyond 70 ms, so that a hand-over which is merely late would be caught as well.
    Advance(1000);
    EXPECT_EQ(browser.handOvers.size(), 1u);
    // A press on another hour changes the dates: handed over.
    Click(kDay, kUnit, At(2009, 3, 2, 10));
    Advance(70);
    ASSERT_EQ(browser.handOvers.size(), 2u);
    // The browser lists other dates now (its filter off): the same hour again goes.
    browser.filtering = 0;
    Click(kDay, kUnit, At(2009, 3, 2, 10));
    Advance(70);
    ASSERT_EQ(browser.handOvers.size(), 3u);
    EXPECT_EQ(browser.handOvers[2].ranges, std::vector<std::string>{"2009-03-02 10:00:00 - 2009-03-02 10:59:59"});
}

TEST_F(CalendarViewsWindow, chooseTheNextOrPreviousDateWithItemsFromTheShownOnesWithNothingChosen)
{
    // A moment in the middle of a day: the month view has to choose the whole day around it, from
    // 00:00:00 to 23:59:59.
    source.next = At(2009, 3, 14, 10, 20);
    source.previous = At(2008, 11, 30, 8);
    Show(kMonth, At(2009, 3, 1));
    ::SendMessageW(months.m_hWnd, WM_COMMAND, CCalendarBaseCtrl::kButtonNext, 0);
    Advance(70);
    EXPECT_EQ(Texts(view.GetSelection()), std::vector<std::string>{"2009-03-14 00:00:00 - 2009-03-14 23:59:59"});
    ASSERT_EQ(browser.handOvers.size(), 1u);
    // Emptied directly, so that Previous again starts from the shown months instead of a chosen
    // day. This by itself hands nothing over: the two entries counted at the end come from the two
    // buttons.
    view.GetSelection().RemoveAll();
    ::SendMessageW(months.m_hWnd, WM_COMMAND, CCalendarBaseCtrl::kButtonPrevious, 0);
    Advance(70);
    // November lies before the shown months: it becomes the first shown.
    EXPECT_EQ(Texts(view.GetSelection()), std::vector<std::string>{"2008-11-30 00:00:00 - 2008-11-30 23:59:59"});
    EXPECT_EQ(Text(months.GetFirstShownDate()), "2008-11-01 00:00:00");
    // The forward search starts one second before the first shown month, so that an item at the
    // very start of 1 March would still count as later. The backward search starts at that month's
    // first moment and so leaves the shown months out.
    EXPECT_EQ(source.askedFrom, (std::vector<std::string>{"next after 2009-02-28 23:59:59",
                                                          "previous before 2009-03-01 00:00:00"}));
    // Nothing later: the selection stays.
    source.next = CalendarTime();
    ::SendMessageW(months.m_hWnd, WM_COMMAND, CCalendarBaseCtrl::kButtonNext, 0);
    Advance(70);
    // The source's answer now has day 0, so the search fails. The chosen day stays, and the count
    // below shows that the browser is not told again.
    EXPECT_EQ(Texts(view.GetSelection()), std::vector<std::string>{"2008-11-30 00:00:00 - 2008-11-30 23:59:59"});
    EXPECT_EQ(browser.handOvers.size(), 2u);
}

TEST_F(CalendarViewsWindow, turnThroughTheModesWithCtrlAndTheWheel)
{
    Show(kMonth, At(2009, 3, 1));
    view.SetMode(CCalendarView::kModeYear);
    // The wheel always turns over the month view, whichever mode is set, because the mode belongs
    // to the view object that all four controls share. The distance travels as a signed 16-bit
    // value in the high word, so -120 has to be cut to a short before it is packed. The pump runs
    // before the mode is read.
    const auto wheel = [&](int delta, UINT keys) {
        ::SendMessageW(months.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, WORD(short(delta))), MAKELPARAM(10, 10));
        win::test::PumpUntilIdle();
        return view.GetMode();
    };
    // Up goes forward: year, month, day, month page, events list, year.
    EXPECT_EQ(wheel(120, MK_CONTROL), CCalendarView::kModeMonth);
    EXPECT_EQ(wheel(120, MK_CONTROL), CCalendarView::kModeDay);
    EXPECT_EQ(wheel(120, MK_CONTROL), CCalendarView::kModeExpandedMonth);
    EXPECT_EQ(wheel(120, MK_CONTROL), CCalendarView::kModeEvents);
    // The fifth turn wraps round from the last mode to the first.
    EXPECT_EQ(wheel(120, MK_CONTROL), CCalendarView::kModeYear);
    // Down goes back: from the year view to the events list.
    EXPECT_EQ(wheel(-120, MK_CONTROL), CCalendarView::kModeEvents);
    EXPECT_EQ(wheel(-120, MK_CONTROL), CCalendarView::kModeExpandedMonth);
    // Without Ctrl the wheel scrolls the months and keeps the mode.
    const std::string first = Text(months.GetFirstShownDate());
    // The same turn as the one before but without MK_CONTROL; only the key makes the difference
    // between changing the mode and scrolling.
    EXPECT_EQ(wheel(-120, 0), CCalendarView::kModeExpandedMonth);
    EXPECT_NE(Text(months.GetFirstShownDate()), first);
}

TEST_F(CalendarViewsWindow, layTheirCellsOutInRowsAndColumnsThatFitThePaneAndTheCatalog)
{
    // What the scroll bar takes from the pane's width, including three pixels beside it; the cells
    // have to fit into the rest.
    const int strip = GetSystemMetrics(SM_CXVSCROLL) + 3;
    const int cw = months.GetCellWidth(), ch = months.GetCellHeight();
    // Cells: the stock GUI font's text height × 8 + 17 high, × 7 + 37 wide.
    HDC screen = ::GetDC(nullptr);
    // The measured font is selected only for the reading, and the old one goes back in before the
    // screen's device context is released.
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    // With a text height of 16, for example, a cell is 16 × 8 + 17 = 145 high and 16 × 7 + 37 =
    // 149 wide.
    EXPECT_EQ(ch, metrics.tmHeight * 8 + 17);
    EXPECT_EQ(cw, metrics.tmHeight * 7 + 37);
    // One cell size for all views, which lets the cases below measure every pane with the month
    // view's cells.
    for (CCalendarBaseCtrl* v : Views())
    {
        EXPECT_EQ(v->GetCellWidth(), cw);
        EXPECT_EQ(v->GetCellHeight(), ch);
    }

    struct Case
    {
        const char* what;
        Which view;
        int columns, rows;         // the pane in cells (plus the scroll bar's strip, a few pixels over)
        CalendarRange catalog;
        int shownColumns, shownRows; // what the view lays out
        int scrollUnits;           // the scroll range: one position a unit of the catalog
    };
    const CalendarRange threeYears(At(2008, 1, 1), At(2010, 12, 31, 23, 59, 59));
    const CalendarRange oneYear(At(2009, 1, 1), At(2009, 12, 31, 23, 59, 59));
    // Columns beyond the number of units are dropped: three years in a pane of four by two take
    // three columns, and then one row is enough. Five by three keeps all 15 cells for twelve
    // months, as two rows would hold only ten. A pane smaller than a cell still gets one. The day
    // view's range is 366 + 365 + 365 = 1096, 2008 being a leap year.
    const Case cases[] = {
        {"year view: three years in a pane of four by two", kYear, 4, 2, threeYears, 3, 1, 3},
        {"year view: three years in a pane one wide", kYear, 1, 2, threeYears, 1, 2, 3},
        {"month view: 36 months in four by two", kMonth, 4, 2, threeYears, 4, 2, 36},
        {"month view: twelve months in five by three", kMonth, 5, 3, oneYear, 5, 3, 12},
        {"month view: twelve months in twelve by three", kMonth, 12, 3, oneYear, 12, 1, 12},
        {"month view: a pane smaller than a cell", kMonth, 0, 0, oneYear, 1, 1, 12},
        {"day view: the days of three years in three by three", kDay, 3, 3, threeYears, 3, 3, 1096},
        {"month page: one month whatever the pane", kPage, 4, 3, threeYears, 1, 1, 36},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The strip and three spare pixels come on top of the cells, so that rounding or a border
        // cannot cost a column or a row. No date is passed, so the arrival of the range alone
        // places the view.
        Show(c.view, CalendarTime(), c.columns * cw + strip + 3, c.rows * ch + 3, c.catalog);
        CCalendarBaseCtrl& v = ViewOf(c.view);
        v.GoToDate(c.catalog.end, /*atEnd=*/true);
        EXPECT_EQ(v.GetColumns(), c.shownColumns);
        EXPECT_EQ(v.GetRows(), c.shownRows);
        SCROLLINFO info{};
        // GetScrollInfo needs the size set beforehand and fails without it.
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        // The scroll bar is a child control, so it is found by its id and asked with SB_CTL
        // instead of being read as part of the view's own window.
        HWND bar = ::GetDlgItem(v.m_hWnd, CCalendarBaseCtrl::kScrollBarId);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
        // Both ends of the range count, hence the + 1: 1096 days take positions such as 0 to 1095.
        EXPECT_EQ(info.nMax - info.nMin + 1, c.scrollUnits);
        // The page is capped at the range: 15 cells over twelve months give a page of 12, not 15.
        EXPECT_EQ(int(info.nPage), std::min(c.scrollUnits, c.shownColumns * c.shownRows));
        // As soon as all units fit there is nothing to scroll and the bar has to be disabled;
        // twelve months in exactly twelve cells are such a case.
        EXPECT_EQ(::IsWindowEnabled(bar) != FALSE, c.scrollUnits > c.shownColumns * c.shownRows);
        // Gone to its end, the last shown unit is the catalog's last, or
        // with more cells than units the first the catalog's first.
        if (c.scrollUnits >= c.shownColumns * c.shownRows)
        {
            // The first shown unit plus one less than the number of cells is the last shown one.
            // In the day view with nine cells the first day is 23 December 2010, and eight days on
            // is the 31st.
            EXPECT_EQ(Text(v.StepUnits(v.GetFirstShownDate(), c.shownColumns * c.shownRows - 1)),
                      Text(v.UnitStart(c.catalog.end)));
        }
        else
        {
            // Twelve months in 15 cells: the view stays at January and leaves the last three cells
            // over, although it was sent to the end.
            EXPECT_EQ(Text(v.GetFirstShownDate()), Text(v.UnitStart(c.catalog.start)));
        }
    }
}

TEST_F(CalendarViewsWindow, showTheEmptyCatalogsMessageAndNoCells)
{
    Show(kMonth, CalendarTime(), kWidth, kHeight, CalendarRange());
    // No cells at all, unlike a pane that is too small, which still gets one.
    EXPECT_EQ(months.GetRows(), 0);
    EXPECT_EQ(months.GetColumns(), 0);
    HWND bar = ::GetDlgItem(months.m_hWnd, CCalendarBaseCtrl::kScrollBarId);
    EXPECT_FALSE(::IsWindowEnabled(bar));
    const win::test::Image shot = win::test::RenderWindow(months.m_hWnd);
    win::test::SavePng(shot, Artifact("calendar-empty-catalog.png"));
    // Text 1162 on one line at the top of the drawing area, centred; the
    // rest the background.
    const COLORREF back = GetSchemeColor<22>();
    const int area = kWidth - GetSystemMetrics(SM_CXVSCROLL) - 3;
    // The same search as in PointOf, here for the box around every pixel that is not background,
    // within the area left of the scroll bar.
    int left = area, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < area; ++x)
            if (shot.At(x, y) != back)
                left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
    // Stops here if the area is blank, since the edges then hold their starting values and the
    // checks below would say nothing about the text.
    ASSERT_GE(right, 0) << "nothing written";
    EXPECT_LT(bottom, 24);
    // Three pixels of play for the halved whole numbers and for the blank margins that glyphs
    // carry at their sides.
    EXPECT_LE(std::abs((left + right) / 2 - area / 2), 3);
    // Shows that the text exists in the loaded resources; the picture above is checked only for
    // where something is written, not for its words.
    const CString text = LoadAppString(1162);
    EXPECT_FALSE(text.IsEmpty());
}

TEST_F(CalendarViewsWindow, findTheTitlesWeekdaysHalfDaysAndUnitsUnderThePointer)
{
    struct Case
    {
        const char* what;
        Which view;
        // The point as parts of the first cell: x in sevenths (month views),
        // quarters (year and day views); y in eighths.
        double x, y;
        int kind;
        CalendarTime date;
    };
    // The values follow from the eighths. The title takes two of them in the year view and one in
    // the others. Each row of four months is two eighths high, so 2.5 across and 4.5 down is the
    // second row's third month, July. Hours run down columns of six: the third column's second row
    // is 2 × 6 + 1 = 13. Weeks begin at the third eighth, so column 2 of the fifth week is 4 × 7 +
    // 2 + 1 = 31 March.
    const Case cases[] = {
        {"year view: the title band", kYear, 1.5, 0.5, kTitle, At(2008, 1, 1)},
        {"year view: the title's second row", kYear, 3.5, 1.5, kTitle, At(2008, 1, 1)},
        {"year view: the first month", kYear, 0.5, 2.5, kUnit, At(2008, 1, 1)},
        {"year view: the second row's third month", kYear, 2.5, 4.5, kUnit, At(2008, 7, 1)},
        {"year view: December", kYear, 3.5, 7.5, kUnit, At(2008, 12, 1)},
        {"month view: the title", kMonth, 3.5, 0.5, kTitle, At(2009, 3, 1)},
        {"month view: Sunday's name", kMonth, 0.5, 1.5, kWeekday, At(2009, 3, 1)},
        {"month view: Friday's name", kMonth, 5.5, 1.5, kWeekday, At(2009, 3, 6)},
        {"month view: the first Sunday, 1 March", kMonth, 0.5, 2.5, kUnit, At(2009, 3, 1)},
        {"month view: Saturday of the second week", kMonth, 6.5, 3.5, kUnit, At(2009, 3, 14)},
        {"month view: 31 March", kMonth, 2.5, 6.5, kUnit, At(2009, 3, 31)},
        {"month view: after the month's last day", kMonth, 3.5, 6.5, CCalendarBaseCtrl::kHitNothing, CalendarTime()},
        {"month view: the empty sixth week", kMonth, 0.5, 7.5, CCalendarBaseCtrl::kHitNothing, CalendarTime()},
        {"day view: the title", kDay, 1.5, 0.5, kTitle, At(2009, 3, 1)},
        {"day view: the morning label", kDay, 0.5, 1.5, kMorning, At(2009, 3, 1, 0)},
        {"day view: the afternoon label", kDay, 3.5, 1.5, kAfternoon, At(2009, 3, 1, 12)},
        {"day view: the first column's first hour", kDay, 0.5, 2.5, kUnit, At(2009, 3, 1, 0)},
        {"day view: the third column's second hour", kDay, 2.5, 3.5, kUnit, At(2009, 3, 1, 13)},
        {"day view: the last hour", kDay, 3.5, 7.5, kUnit, At(2009, 3, 1, 23)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Show(c.view, c.view == kYear ? At(2008, 1, 1) : At(2009, 3, 1));
        RECT cell{};
        ViewOf(c.view).GetCellRect(0, 0, cell);
        const int across = c.view == kMonth ? 7 : 4;
        // The width inside the cell's frame of one pixel on each side; the year and day views also
        // keep a further inset on the right.
        const int w = cell.right - cell.left - 2 - (c.view == kMonth ? 0 : CCalendarBaseCtrl::kFrameRightInset);
        const int h = cell.bottom - cell.top - 2;
        RECT area{};
        ViewOf(c.view).GetDrawArea(area);
        // The cell's rectangle counts from the drawing area, so the area's corner is added to get
        // client coordinates. The 1 steps over the frame, and a half such as 5.5 aims at the
        // middle of a column, away from edges where a rounded pixel could fall to the neighbour.
        const int x = area.left + cell.left + 1 + int(c.x * w / across), y = area.top + cell.top + 1 + int(c.y * h / 8);
        int kind = -1;
        const CalendarTime date = HitAt(c.view, x, y, kind);
        EXPECT_EQ(kind, c.kind) << x << "," << y;
        // Where nothing is hit, only the kind is checked and the date is left open.
        if (c.kind != CCalendarBaseCtrl::kHitNothing)
        {
            EXPECT_EQ(Text(date), Text(c.date));
        }
    }
    // The scroll bar's strip, and beside the cells.
    Show(kMonth, At(2009, 3, 1));
    int kind = -1;
    // Five pixels from the right edge is inside the strip, whatever cells are shown beside it.
    HitAt(kMonth, kWidth - 5, kHeight / 3, kind);
    EXPECT_EQ(kind, CCalendarBaseCtrl::kHitStrip);
}

TEST_F(CalendarViewsWindow, findTheMonthPagesArrowsAndCountSquareOnAPaneWiderThan360)
{
    // The large page (a drawing area above 360 × 270): arrows beside the
    // title, the count square in its corner.
    Show(kPage, At(2009, 3, 1), 640, 480);
    // The rest depends on the large page, as the small one has no arrows to measure.
    ASSERT_TRUE(page.GetLayout().large);
    const RECT previousArrow = page.GetArrowRect(/*next=*/false), nextArrow = page.GetArrowRect(/*next=*/true);
    ASSERT_FALSE(::IsRectEmpty(&previousArrow));
    ASSERT_FALSE(::IsRectEmpty(&nextArrow));
    EXPECT_LT(previousArrow.right, nextArrow.left);
    struct Case
    {
        const char* what;
        POINT at;
        int kind;
    };
    const ExpandedMonthLayout& l = page.GetLayout();
    // The points come from the page's own layout, so they hold for any font size. The title is the
    // grid's first row. The fourth column of the first week surely holds a day, because March 2009
    // begins on a Sunday and fills that week.
    const Case cases[] = {
        {"the previous month's arrow", {(previousArrow.left + previousArrow.right) / 2, (previousArrow.top + previousArrow.bottom) / 2},
         CCalendarMonthExpandedCtrl::kHitPreviousMonth},
        {"the next month's arrow", {(nextArrow.left + nextArrow.right) / 2, (nextArrow.top + nextArrow.bottom) / 2},
         CCalendarMonthExpandedCtrl::kHitNextMonth},
        {"the title between them", {l.left + l.GridWidth() / 2, l.top + l.rowHeight / 2}, kTitle},
        {"a day of the first week", {l.left + l.columnWidth * 3 + l.columnWidth / 2, l.firstWeekTop + l.rowHeight / 2},
         kUnit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int kind = -1;
        page.HitTest(c.at.x, c.at.y, kind, nullptr);
        EXPECT_EQ(kind, c.kind);
        // The tip is empty exactly when nothing is hit, so each of the four parts has to have a
        // text.
        EXPECT_EQ(page.TipText(At(2009, 3, 1), kind).empty(), kind == CCalendarBaseCtrl::kHitNothing);
    }
    // The count square: in the title band's corner once the month has items.
    Deliver(kCalendarDayCounts, {{At(2009, 3, 5), 3}, {At(2009, 3, 20), 1}});
    // The page lays itself out as it paints, so it has to be painted with the new counts before
    // the hit test can know the square.
    win::test::RenderWindow(page.m_hWnd);
    bool found = false;
    // Tries every pixel of the title row, since the test does not assume in which corner the
    // square stands; both loops end at the first hit.
    for (int y = l.top; y < l.top + l.rowHeight && !found; ++y)
        for (int x = l.left; x < l.left + l.GridWidth() && !found; ++x)
        {
            int kind = -1;
            page.HitTest(x, y, kind, nullptr);
            found = kind == CCalendarMonthExpandedCtrl::kHitCountSquare;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(page.HitTipText(CCalendarMonthExpandedCtrl::kHitCountSquare), u"Pictures this month");
    // A click on the next arrow shows April, the previous one March again.
    const POINT next{(nextArrow.left + nextArrow.right) / 2, (nextArrow.top + nextArrow.bottom) / 2};
    // The arrow is worked like a button, with a press and a release on the same point.
    Send(kPage, WM_LBUTTONDOWN, MK_LBUTTON, next);
    Send(kPage, WM_LBUTTONUP, 0, next);
    EXPECT_EQ(Text(page.GetFirstShownDate()), "2009-04-01 00:00:00");
    // The small page has none of them.
    Show(kPage, At(2009, 3, 1), 300, 300);
    EXPECT_FALSE(page.GetLayout().large);
    const RECT none = page.GetArrowRect(/*next=*/true);
    // An arrow that is not there is reported as an empty rectangle, so a caller can test for it
    // without asking for the layout.
    EXPECT_TRUE(::IsRectEmpty(&none));
}
} // namespace calendar_press_test

namespace calendar_press_test
{
// Turned into UTF-8 so that the texts compare with plain literals and print readably when a check
// fails.
std::string N(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

TEST_F(CalendarViewsWindow, popUpTheDateAndCountOfAUnitWithItemsWhereThePointerRests)
{
    Show(kMonth, At(2009, 3, 1));
    Deliver(kCalendarDayCounts, {{At(2009, 3, 5), 10}, {At(2009, 3, 20), 1}});
    // Sends the hover message itself, so that the test need not wait for the time Windows takes to
    // decide that the pointer rests.
    const auto hover = [&](Which w, POINT p) { Send(w, WM_MOUSEHOVER, 0, p); };
    // The pop-up may not have been made yet, or may exist without a window, so both are asked
    // before its visibility; in either case it counts as not shown.
    const auto shown = [](const CCalendarBaseCtrl& v) {
        return v.GetHoverTip() && v.GetHoverTip()->GetSafeHwnd() && v.GetHoverTip()->IsWindowVisible();
    };
    // A day without items: no pop-up.
    hover(kMonth, PointOf(kMonth, kUnit, At(2009, 3, 6)));
    EXPECT_FALSE(shown(months));
    hover(kMonth, PointOf(kMonth, kUnit, At(2009, 3, 5)));
    ASSERT_TRUE(shown(months));
    // A unit with items gets the group kind; the month page's arrows further down get the plain
    // text kind.
    EXPECT_EQ(months.GetHoverTip()->GetKind(), CThumbnailInfoTips::kGroupTip);
    EXPECT_EQ(N(months.GetHoverTitle()), "Thu,  March 5,  2009");
    EXPECT_EQ(N(months.GetHoverLine()), "- 10 items");
    win::test::SavePng(win::test::RenderWindow(months.GetHoverTip()->m_hWnd), Artifact("calendar-hover-day.png"));
    // Of ten items the pop-up shows four: the first, third, fifth and seventh.
    EXPECT_EQ(months.SampleCountedAssets(At(2009, 3, 5), CCalendarBaseCtrl::kHoverPictures),
              (std::vector<INT64>{100, 102, 104, 106}));
    // Fewer items than pictures: the single one comes back once, with nothing repeated to fill up.
    // Its id opens the second block, 100 × 2.
    EXPECT_EQ(months.SampleCountedAssets(At(2009, 3, 20), CCalendarBaseCtrl::kHoverPictures),
              std::vector<INT64>{200});
    // Straight from one day to another: the pop-up stays up, and its line changes to the singular.
    hover(kMonth, PointOf(kMonth, kUnit, At(2009, 3, 20)));
    EXPECT_TRUE(shown(months));
    EXPECT_EQ(N(months.GetHoverLine()), "- 1 item");
    // Over a day without items, a title, or out of the window: it goes.
    hover(kMonth, PointOf(kMonth, kUnit, At(2009, 3, 6)));
    EXPECT_FALSE(shown(months));
    hover(kMonth, PointOf(kMonth, kUnit, At(2009, 3, 5)));
    // Each of the remaining ways to lose the pop-up starts with it up again, otherwise the check
    // after it would hold without proving anything.
    ASSERT_TRUE(shown(months));
    hover(kMonth, PointOf(kMonth, kTitle, At(2009, 3, 1)));
    EXPECT_FALSE(shown(months));
    hover(kMonth, PointOf(kMonth, kUnit, At(2009, 3, 5)));
    ASSERT_TRUE(shown(months));
    // This message carries no position, so the zeros only fill the parameter.
    Send(kMonth, WM_MOUSELEAVE, 0, POINT{0, 0});
    EXPECT_FALSE(shown(months));

    // The year view names the month, the day view the day and the hour.
    Show(kYear, At(2008, 1, 1));
    Deliver(kCalendarMonthCounts, {{At(2009, 3, 5), 2}});
    // The view starts with 2008, so the pane has to be wide enough to show 2009 as well, or
    // PointOf finds no March. The items were delivered for 5 March and count for the whole month.
    hover(kYear, PointOf(kYear, kUnit, At(2009, 3, 1)));
    ASSERT_TRUE(shown(years));
    EXPECT_EQ(N(years.GetHoverTitle()), "March 2009");
    EXPECT_EQ(N(years.GetHoverLine()), "- 2 items");
    Show(kDay, At(2009, 3, 1));
    Deliver(kCalendarHourCounts, {{At(2009, 3, 5, 14), 3}});
    hover(kDay, PointOf(kDay, kUnit, At(2009, 3, 5, 14)));
    ASSERT_TRUE(shown(days));
    // Hour 14 appears as 2:00 PM, and the month is shortened, unlike in the month view's title.
    EXPECT_EQ(N(days.GetHoverTitle()), "Thu,  Mar 5,  2009  2:00 PM");

    // The month page's arrows answer with their names alone.
    Show(kPage, At(2009, 3, 1), 640, 480);
    const RECT arrow = page.GetArrowRect(/*next=*/false);
    hover(kPage, POINT{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2});
    ASSERT_TRUE(shown(page));
    // The arrow stands for no unit and has no items, so its pop-up holds just a line of text.
    EXPECT_EQ(page.GetHoverTip()->GetKind(), CThumbnailInfoTips::kTextTip);
    EXPECT_EQ(N(page.GetHoverTip()->GetText().GetString()), "Previous month");
    const win::test::Image shot = win::test::RenderWindow(page.GetHoverTip()->m_hWnd);
    win::test::SavePng(shot, Artifact("calendar-page-arrow-tip.png"));
}
} // namespace calendar_press_test
