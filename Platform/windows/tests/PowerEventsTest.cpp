// Sleep and resume from logind's signal, on a bus of the test's own.

#include "Support.h"

#include "Platform/windows/PowerEvents.h"

namespace power_events_test {

using namespace support;

namespace
{
constexpr char kLogin1[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSignal[] = "PrepareForSleep";

class PowerEventsTest : public WindowTest
{
protected:
    std::vector<WPARAM> Received() const
    {
        std::vector<WPARAM> out;
        for (const Logged& entry : Log())
        {
            if (entry.hwnd == window && entry.msg == WM_POWERBROADCAST)
                out.push_back(entry.wParam);
        }
        return out;
    }
    HWND window = nullptr;
};
} // namespace

TEST_F(PowerEventsTest, logindsSignalBecomesSuspendAndResumeAndOtherSendersAreIgnored)
{
    win::test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    ASSERT_TRUE(bus.Own(kLogin1));
    window = Make(WS_POPUP, 0, 0, 10, 10);
    win::PowerEvents events({window, bus.Address()});
    ASSERT_TRUE(events.IsListening());

    // Anyone may send the signal; only logind's counts. The stranger's is
    // routed before logind's, so it would arrive first.
    ASSERT_TRUE(bus.EmitBool("", kPath, kManager, kSignal, true));
    ASSERT_TRUE(bus.EmitBool("", kPath, kManager, kSignal, false));
    ASSERT_TRUE(bus.EmitBool(kLogin1, kPath, kManager, kSignal, true));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !Received().empty(); }));
    EXPECT_EQ(Received(), std::vector<WPARAM>{PBT_APMSUSPEND});

    // Another signal of logind's, then waking up.
    ASSERT_TRUE(bus.EmitBool(kLogin1, kPath, kManager, "PrepareForShutdown", true));
    ASSERT_TRUE(bus.EmitBool(kLogin1, kPath, kManager, kSignal, false));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Received().size() >= 2; }));
    EXPECT_EQ(Received(), (std::vector<WPARAM>{PBT_APMSUSPEND, PBT_APMRESUMESUSPEND}));
}

TEST_F(PowerEventsTest, aBusThatCannotBeReachedListensToNothing)
{
    const std::string folder = ::testing::TempDir() + "no-bus-here";
    win::PowerEvents events({nullptr, "unix:path=" + folder + "/socket"});
    EXPECT_FALSE(events.IsListening());
}

} // namespace power_events_test
