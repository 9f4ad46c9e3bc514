// The date-count cache over a recording count source: the spans asked of
// the catalog per level, the keep windows (24 months each side of a
// quarter), a refused backwards span, five waiting at most, one span at
// two levels answered twice and once per level after, the seconds left
// out of the key, answers told on the worker, a Reload while a question
// runs, and the catalog's range (all zero without dated items).
#include "Products/Lumio/browse/calendar/CalendarCache.h"

#include "Common/catalog/Records.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace calendar_cache_test
{
using calendartest::At;
using calendartest::Text;

// Records each question and answers one record per question; holds the
// worker inside a question while `hold` is set, until released.
class RecordingSource : public CalendarCountSource
{
public:
    bool CountDates(const CalendarCountQuestion& q, std::vector<CDBDateCountRec>& out) override
    {
        std::unique_lock lock(mutex);
        asked.push_back(std::to_string(q.granularity) + " " + Text(CalendarRange(q.start, q.end)));
        inside = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !hold; });
        inside = false;
        CDBDateCountRec record;
        record.AssetIDs.Add(INT64(asked.size()));
        out.push_back(record);
        return true;
    }
    bool GetDateRange(int, int, CalendarTime& first, CalendarTime& last) override
    {
        first = rangeFirst, last = rangeLast;
        return true;
    }
    bool FindDate(bool, int, int, const CalendarTime&, CalendarTime&) override { return false; }

    void Hold()
    {
        std::lock_guard lock(mutex);
        hold = true;
    }
    void WaitInside()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inside; });
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    std::vector<std::string> Asked()
    {
        std::lock_guard lock(mutex);
        return asked;
    }

    CalendarTime rangeFirst, rangeLast;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false, inside = false;
    std::vector<std::string> asked;
};

// What the observers heard, and on which thread.
struct Heard : Observer
{
    int Update(Observable*, UpdateType* what) override
    {
        std::lock_guard lock(mutex);
        if (auto* set = dynamic_cast<CalendarDateCountSetUT*>(what))
            answers.push_back(std::to_string(set->kind) + " " + Text(CalendarRange(set->start, set->end)) + " " +
                              std::to_string(set->count));
        if (auto* range = dynamic_cast<CalendarDateRangeUT*>(what))
        {
            ranges.push_back(Text(CalendarRange(range->start, range->end)));
            heardRange.notify_all();
        }
        threads.push_back(std::this_thread::get_id());
        return 1;
    }
    std::vector<std::string> Answers()
    {
        std::lock_guard lock(mutex);
        return answers;
    }
    std::string WaitRange()
    {
        std::unique_lock lock(mutex);
        heardRange.wait(lock, [&] { return !ranges.empty(); });
        return ranges.back();
    }
    std::mutex mutex;
    std::condition_variable heardRange;
    std::vector<std::string> answers, ranges;
    std::vector<std::thread::id> threads;
};

TEST(ACalendarCache, asksTheCatalogForWholeUnitsAndKeepsAWindowAroundEachLevel)
{
    struct Case
    {
        const char* what;
        CalendarTime start, end;
        int level;
        std::string asked, window;
    };
    const Case cases[] = {
        {"three months from the 15th: to 14 April", At(2009, 1, 15), At(2009, 3, 20, 23, 59, 59), 1,
         "2009-01-15 00:00:00 - 2009-04-14 23:59:59", "2007-01-15 00:00:00 - 2011-03-20 23:59:59"}, // 24 steps of a month
        {"a quarter: itself, 24 months each side", At(2009, 1, 1), At(2009, 3, 31, 23, 59, 59), 1,
         "2009-01-01 00:00:00 - 2009-03-31 23:59:59", "2007-01-01 00:00:00 - 2011-03-31 23:59:59"},
        {"a year of months: 4 years each side", At(2009, 1, 1), At(2009, 12, 31, 23, 59, 59), 0,
         "2009-01-01 00:00:00 - 2009-12-31 23:59:59", "2005-01-01 00:00:00 - 2013-12-31 23:59:59"},
        {"two days of hours: the end's time, 64 days each side", At(2009, 2, 28), At(2009, 3, 1, 23, 59, 59), 2,
         "2009-02-28 00:00:00 - 2009-03-01 23:59:59", "2008-12-26 00:00:00 - 2009-05-04 23:59:59"},
        {"29 February of a leap year", At(2008, 2, 29), At(2008, 2, 29, 23, 59, 59), 2,
         "2008-02-29 00:00:00 - 2008-02-29 23:59:59", "2008-01-28 00:00:00 - 2008-04-01 23:59:59"},
    };
    RecordingSource source;
    CCalendarCache cache({.source = &source});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(CCalendarCache::RequestRange(c.start, c.end, c.level)), c.asked);
        ASSERT_TRUE(cache.RequestDateCounts(c.start, c.end, c.level));
        EXPECT_EQ(Text(cache.GetKeepWindow(c.level)), c.window);
        cache.WaitUntilIdle();
        EXPECT_EQ(source.Asked().back(), std::to_string(c.level + 1) + " " + c.asked);
    }
    // Backwards: refused, the window stays.
    EXPECT_FALSE(cache.RequestDateCounts(At(2010, 1, 1), At(2009, 1, 1), 1));
    EXPECT_EQ(Text(cache.GetKeepWindow(1)), cases[1].window);
    EXPECT_EQ(CCalendarCache::RequestKey(At(2009, 3, 1), At(2009, 3, 31, 23, 59, 59), 1), "1:200903010000200903312359");
}

TEST(ACalendarCache, answersOnItsWorkerOncePerLevelAndSpanAndDropsTheOldestOfSixWaiting)
{
    RecordingSource source;
    Heard heard;
    CCalendarCache cache({.source = &source});
    cache.Attach(&heard);
    const CalendarTime march = At(2009, 3, 1), marchEnd = At(2009, 3, 31, 23, 59, 59);
    // One span at two levels: two questions, two answers of their own kinds.
    ASSERT_TRUE(cache.RequestDateCounts(march, marchEnd, 0));
    ASSERT_TRUE(cache.RequestDateCounts(march, marchEnd, 1));
    cache.WaitUntilIdle();
    EXPECT_EQ(source.Asked().size(), 2u);
    // Asked again, and again differing only in seconds: from the cache.
    ASSERT_TRUE(cache.RequestDateCounts(march, marchEnd, 1));
    ASSERT_TRUE(cache.RequestDateCounts(march, At(2009, 3, 31, 23, 59, 58), 0));
    cache.WaitUntilIdle();
    EXPECT_EQ(source.Asked().size(), 2u);
    const std::string span = " 2009-03-01 00:00:00 - 2009-03-31 23:59:59 1";
    EXPECT_EQ(heard.Answers(), (std::vector<std::string>{"23" + span, "24" + span, "24" + span, "23" + span}));
    for (std::thread::id id : heard.threads)
        EXPECT_NE(id, std::this_thread::get_id()) << "told on the worker";

    // The worker held in a question; six more wait: the first is dropped.
    source.Hold();
    ASSERT_TRUE(cache.RequestDateCounts(At(2001, 1, 1), At(2001, 1, 31, 23, 59, 59), 1));
    source.WaitInside();
    for (int month = 1; month <= 6; ++month)
        ASSERT_TRUE(cache.RequestDateCounts(At(2002, month, 1), At(2002, month, DaysInMonth(2002, month), 23, 59, 59), 1));
    EXPECT_EQ(cache.CountWaiting(), CCalendarCache::kMaxWaiting);
    source.Release();
    cache.WaitUntilIdle();
    const std::vector<std::string> asked = source.Asked();
    ASSERT_EQ(asked.size(), 2u + 1u + 5u);
    EXPECT_EQ(asked[3], "2 2002-02-01 00:00:00 - 2002-02-28 23:59:59") << "January was dropped unanswered";
    EXPECT_EQ(asked.back(), "2 2002-06-01 00:00:00 - 2002-06-30 23:59:59");
    cache.Detach(&heard);
}

TEST(ACalendarCache, reloadsAfterTheQuestionInProgressAndTellsTheCatalogsWholeYears)
{
    RecordingSource source;
    source.rangeFirst = At(2003, 5, 17, 10, 0, 0);
    source.rangeLast = At(2008, 2, 29, 18, 30, 0);
    Heard heard;
    CCalendarCache cache({.source = &source});
    cache.Attach(&heard);
    source.Hold();
    ASSERT_TRUE(cache.RequestDateCounts(At(2004, 1, 1), At(2004, 1, 31, 23, 59, 59), 1));
    source.WaitInside();
    ASSERT_TRUE(cache.RequestDateCounts(At(2004, 2, 1), At(2004, 2, 29, 23, 59, 59), 1)); // waits, then goes
    std::thread reloading([&] { cache.Reload(); });
    // Reload empties the queue first, then waits for the question held.
    while (cache.CountWaiting() != 0)
        std::this_thread::yield();
    source.Release();
    reloading.join();
    EXPECT_EQ(heard.WaitRange(), "2003-01-01 00:00:00 - 2008-12-31 23:59:59");
    cache.WaitUntilIdle();
    EXPECT_EQ(heard.Answers().size(), 1u) << "the answer in progress was told";
    EXPECT_EQ(source.Asked().size(), 1u) << "the waiting February was never asked";
    EXPECT_EQ(cache.CountKept(), 0) << "emptied after it was kept";
    cache.Detach(&heard);

    // No dated items: a range of zeros.
    RecordingSource undated;
    Heard told;
    CCalendarCache empty({.source = &undated});
    empty.Attach(&told);
    empty.Reload();
    EXPECT_EQ(told.WaitRange(), "0000-00-00 00:00:00 - 0000-00-00 00:00:00");
    empty.Detach(&told);
}
} // namespace calendar_cache_test
