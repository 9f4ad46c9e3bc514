#include "Common/foundation/AnimationTimer.h"

#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace animation_timer_test {

namespace
{
// The performance counter (10 MHz) and the message clock move together.
LONGLONG g_counter = 0;
LONGLONG Counter() { return g_counter; }

struct Received
{
    WPARAM first;
    LPARAM value;
};
std::vector<Received> g_received;
constexpr UINT kFadeMessage = WM_USER + 5;

LRESULT ReceiverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kFadeMessage)
    {
        g_received.push_back({wParam, lParam});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::vector<double> g_callbackValues;
DWORD g_callbackData = 0;
void Collect(DWORD data, double value)
{
    g_callbackData = data;
    g_callbackValues.push_back(value);
}

// The whole value after `ms` of a linear move, with the elapsed time in
// single precision as the stopwatch keeps it.
LPARAM WholeValueAt(int ms, double from, double to, double duration)
{
    const float elapsed = static_cast<float>(static_cast<LONGLONG>(ms) * 10000) / 1.0e7f;
    return static_cast<LPARAM>(static_cast<LONG>(from + elapsed * (to - from) / duration));
}

class AnAnimationTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        g_counter = 1000000;
        CAnimationTimer::SetCounterSourceForTests(&Counter);
        win::test::UseTestClock();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ReceiverProc;
        wc.lpszClassName = u"FadeReceiver";
        RegisterClassW(&wc);
        receiver = CreateWindowExW(0, u"FadeReceiver", u"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
        g_received.clear();
        g_callbackValues.clear();
    }
    void TearDown() override
    {
        DestroyWindow(receiver);
        UnregisterClassW(u"FadeReceiver", nullptr);
        win::test::UseRealClock();
        CAnimationTimer::SetCounterSourceForTests(nullptr);
    }
    static void Advance(int ms)
    {
        g_counter += static_cast<LONGLONG>(ms) * 10000;
        win::test::AdvanceClock(static_cast<std::uint64_t>(ms));
        win::test::PumpUntilIdle();
    }
    HWND receiver = nullptr;
};

TEST_F(AnAnimationTimer, sendsRisingWholeValuesEndingExactlyAtTheEndValue)
{
    CAnimationTimer timer;
    ASSERT_EQ(timer.Start(0.5, 0.02, 0, 255, receiver, kFadeMessage, 7), TRUE);
    EXPECT_TRUE(timer.IsRunning());
    for (int i = 0; i < 30; ++i)
        Advance(20);
    EXPECT_FALSE(timer.IsRunning());
    ASSERT_EQ(g_received.size(), 25u);
    for (std::size_t i = 0; i < g_received.size(); ++i)
    {
        EXPECT_EQ(g_received[i].first, 7u);
        EXPECT_EQ(g_received[i].value, WholeValueAt(20 * static_cast<int>(i + 1), 0, 255, 0.5)) << i;
        if (i > 0)
        {
            EXPECT_GT(g_received[i].value, g_received[i - 1].value);
        }
    }
    EXPECT_EQ(g_received.back().value, 255);
    EXPECT_EQ(timer.GetValue(), 255.0);
}

TEST_F(AnAnimationTimer, valuesFollowElapsedTimeNotTheNumberOfTicks)
{
    CAnimationTimer timer;
    ASSERT_TRUE(timer.Start(1.0, 0.1, 100, 0, receiver, kFadeMessage, 0));
    Advance(100);
    g_counter += 150 * 10000; // the thread was busy: the next tick comes late
    Advance(100);
    EXPECT_EQ(static_cast<LPARAM>(static_cast<LONG>(timer.GetValue())), WholeValueAt(350, 100, 0, 1.0));
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].value, WholeValueAt(100, 100, 0, 1.0));
    EXPECT_EQ(g_received[1].value, WholeValueAt(350, 100, 0, 1.0));
    EXPECT_NEAR(static_cast<double>(g_received[1].value), 65.0, 1.0);
    g_counter += 2000 * 10000; // long past the end: the next tick delivers the end value
    Advance(100);
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[2].value, 0);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(AnAnimationTimer, roundsItsIntervalDownToWholeMilliseconds)
{
    CAnimationTimer timer;
    ASSERT_TRUE(timer.Start(10.0, 0.0155, 0, 1000, receiver, kFadeMessage, 0));
    Advance(14);
    EXPECT_EQ(g_received.size(), 0u);
    Advance(1);
    EXPECT_EQ(g_received.size(), 1u);
    Advance(15);
    EXPECT_EQ(g_received.size(), 2u);
}

TEST_F(AnAnimationTimer, refusesEmptyAnimationsAndStaysStopped)
{
    struct Case
    {
        double duration, interval, from, to;
    };
    const Case cases[] = {{0, 0.02, 0, 255}, {0.5, 0, 0, 255}, {0.5, 0.02, 40, 40}};
    for (const auto& c : cases)
    {
        CAnimationTimer timer;
        EXPECT_EQ(timer.Start(c.duration, c.interval, c.from, c.to, receiver), FALSE);
        EXPECT_FALSE(timer.IsRunning());
        EXPECT_EQ(timer.Stop(), FALSE);
        EXPECT_EQ(timer.GetValue(), 0.0);
    }
    Advance(100);
    EXPECT_TRUE(g_received.empty());
}

TEST_F(AnAnimationTimer, stoppedEarlyAnswersTheEndValueOfItsLastStart)
{
    CAnimationTimer timer;
    ASSERT_TRUE(timer.Start(1.0, 0.05, 10, 20, receiver, kFadeMessage, 0));
    Advance(50);
    EXPECT_EQ(timer.GetValue(), 10 + 0.05f * 10.0);
    EXPECT_EQ(timer.Stop(), TRUE);
    EXPECT_EQ(timer.GetValue(), 20.0);
    Advance(200);
    EXPECT_EQ(g_received.size(), 1u);
}

TEST_F(AnAnimationTimer, withoutATargetHandsValuesToItsCallback)
{
    CAnimationTimer timer;
    timer.SetCallback(&Collect, 42);
    ASSERT_TRUE(timer.Start(0.1, 0.05, 0, 1, nullptr));
    for (int i = 0; i < 4; ++i)
        Advance(50);
    ASSERT_EQ(g_callbackValues.size(), 2u);
    EXPECT_EQ(g_callbackValues[0], 0.05f / 0.1);
    EXPECT_EQ(g_callbackValues[1], 1.0);
    EXPECT_EQ(g_callbackData, 42u);
}

TEST_F(AnAnimationTimer, aNewStartOrItsEndStopsTheRunningAnimation)
{
    {
        CAnimationTimer timer;
        ASSERT_TRUE(timer.Start(1.0, 0.05, 0, 100, receiver, kFadeMessage, 1));
        ASSERT_TRUE(timer.Start(1.0, 0.05, 0, 100, receiver, kFadeMessage, 2));
        Advance(50);
        ASSERT_EQ(g_received.size(), 1u);
        EXPECT_EQ(g_received[0].first, 2u);
    }
    Advance(50); // destroyed: no more ticks
    EXPECT_EQ(g_received.size(), 1u);
}
} // namespace

} // namespace animation_timer_test
