#include "Common/foundation/Timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace timing_test {

namespace
{
std::vector<std::u16string> g_lines;
void Collect(const WCHAR* line) { g_lines.emplace_back(line); }

// Watches the trace while it lives.
struct TraceWatch
{
    TraceWatch()
    {
        g_lines.clear();
        SetTraceSinkForTests(Collect);
    }
    ~TraceWatch() { SetTraceSinkForTests(nullptr); }
};

// "DeltaTimer: " followed by a right-aligned count and " ms\n".
bool LooksLike(const std::u16string& line, const std::u16string& head, const std::u16string& tail)
{
    return line.size() > head.size() + tail.size() && line.compare(0, head.size(), head) == 0 &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST(ADeltaTimer, roundsToWholeMillisecondsAtTheHalf)
{
    struct Case
    {
        LONGLONG counts; // at 10 MHz
        int milliseconds;
    };
    const Case cases[] = {{0, 0}, {4000, 0}, {6000, 1}, {14000, 1}, {16000, 2}, {10000000, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(DeltaTimer::ToMilliseconds(DeltaTimer::SecondsBetween(0, c.counts, 1.0e7f)), c.milliseconds)
            << c.counts;
}

TEST(ADeltaTimer, reportsUnderItsNameOrUnderDeltaTimer)
{
    TraceWatch watch;
    {
        DeltaTimer unnamed(nullptr);
        unnamed.Report(nullptr, FALSE, FALSE);
        unnamed.Report(u"load", TRUE, FALSE);
    }
    ASSERT_EQ(g_lines.size(), 2u) << "an unnamed timer does not report at its end";
    EXPECT_TRUE(LooksLike(g_lines[0], u"DeltaTimer: ", u" ms\n")) << std::string(g_lines[0].begin(), g_lines[0].end());
    EXPECT_TRUE(LooksLike(g_lines[1], u"DeltaTimer (load): ", u" ms)\n"));
    EXPECT_NE(g_lines[1].find(u" ms ("), std::u16string::npos);

    g_lines.clear();
    {
        DeltaTimer named(u"Scan");
        named.Report(u"pass", FALSE, TRUE);
    }
    ASSERT_EQ(g_lines.size(), 2u) << "a named timer reports once more at its end";
    EXPECT_TRUE(LooksLike(g_lines[0], u"Scan (pass): ", u" ms\n"));
    EXPECT_TRUE(LooksLike(g_lines[1], u"Scan: ", u" ms\n"));
    EXPECT_EQ(g_lines[1].size(), std::u16string(u"Scan:     0 ms\n").size()) << "a five-wide count";
}

TEST(ADeltaTimer, measuresForwardFromItsStartAndItsLap)
{
    DeltaTimer timer(nullptr);
    const float first = timer.TotalSeconds();
    const float second = timer.TotalSeconds();
    EXPECT_GE(first, 0.0f);
    EXPECT_GE(second, first);
    timer.StartLap();
    EXPECT_LE(timer.LapSeconds(), timer.TotalSeconds());
    timer.Restart();
    EXPECT_GE(timer.TotalMilliseconds(), 0);
}

TEST(TheTraceRoutines, formatTheirLinesAsGiven)
{
    TraceWatch watch;
    DebugTrace(u"%d files in %s", 12, u"Photos");
    DebugPrintf("Scan.cpp", 42, u"step %d", 3);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], u"12 files in Photos");
    EXPECT_EQ(g_lines[1], u"[dbg_printf(Scan.cpp:42)]: step 3");
}

TEST(TheTraceRoutines, reportAMessageThatDoesNotFit)
{
    TraceWatch watch;
    const std::u16string huge(5000, u'x');
    DebugPrintf("Scan.cpp", 7, u"%s", huge.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], u"[dbg_printf(Scan.cpp:7)]: *** vsprintf error ***");
}

TEST(TheTraceRoutines, appendTheSystemsTextForAnErrorOrAnswerFalse)
{
    TraceWatch watch;
    EXPECT_TRUE(TraceError(ERROR_FILE_NOT_FOUND, u"opening %s", u"a.jpg"));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].substr(0, 15), u"opening a.jpg :");
    EXPECT_GT(g_lines[0].size(), 16u);
    EXPECT_FALSE(TraceError(0x7FFF0001u, u"unknown"));
    EXPECT_EQ(g_lines.size(), 1u);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(TraceLastError(u"writing"));
    EXPECT_EQ(g_lines.size(), 2u);
}

TEST(ShowElapsedTime, showsMillisecondsUnderItsTitle)
{
    static std::u16string text, caption;
    StartElapsedTime();
    auto previous = SetElapsedTimeDisplay([](const WCHAR* t, const WCHAR* c) {
        text = t;
        caption = c;
    });
    ShowElapsedTime();
    SetElapsedTimeDisplay(previous);
    EXPECT_EQ(caption, u"Elapsed Time");
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 3), u" ms");
    for (std::size_t i = 0; i + 3 < text.size(); ++i)
        EXPECT_TRUE(text[i] >= u'0' && text[i] <= u'9');
}

TEST(ATraceScope, tracesItsNameWhenItClosesOnEveryPathOut)
{
    TraceWatch watch;
    auto early = [](bool leave) {
        TraceScope scope(u"CDBExample::Method(3,==1)", /*timed=*/FALSE);
        if (leave)
            return 1;
        return 2;
    };
    EXPECT_EQ(early(true), 1);
    ASSERT_EQ(g_lines.size(), 1u) << "closed on the early return";
    EXPECT_EQ(g_lines[0], u"CDBExample::Method(3,==1)");
    {
        TraceScope timed(u"CDBExample::Timed", /*timed=*/TRUE);
        EXPECT_EQ(g_lines.size(), 1u) << "nothing while it is open";
    }
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_TRUE(LooksLike(g_lines[1], u"CDBExample::Timed: ", u" ms"));
}

TEST(TheTrace, isWatchedWhileASinkTakesIt)
{
    EXPECT_FALSE(TraceWatched());
    {
        TraceWatch watch;
        EXPECT_TRUE(TraceWatched());
    }
    EXPECT_FALSE(TraceWatched());
}

} // namespace timing_test
