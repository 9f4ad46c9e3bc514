// The crash handler: a fault or an escaped exception outside a plug-in guard
// writes text 659 to the event log and ends the process; a fault inside a
// guard stays the guard's.
#include "ShellTestSupport.h"

#include "Common/plugins/PlugInGuard.h"
#include "Platform/win32/EventLog.h"
#include "Products/Lumio/app/CrashHandler.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace crash_test {

using namespace shelltest;

namespace
{
class Crash : public ShellTest
{
protected:
    // The event log's reports go to standard error, where the death test reads them.
    static void ReportToStandardError()
    {
        win32::SetEventLogSinkForTests([](const win32::EventLogRecord& record) {
            std::fprintf(stderr, "event %u %s: %s\n", static_cast<unsigned>(record.eventId),
                         N(record.source).c_str(), record.strings.empty() ? "" : N(record.strings[0]).c_str());
        });
    }
};

volatile int* nowhere = nullptr;

// Real faults, also in builds that stop at undefined behaviour first.
__attribute__((no_sanitize("undefined"))) void WriteNowhere() { *nowhere = 1; }
__attribute__((no_sanitize("undefined"))) int ReadNowhere() { return *nowhere; }
} // namespace

TEST_F(Crash, aFaultOutsideAGuardIsLoggedAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        std::function<void()> crash;
    } cases[] = {
        {"segmentation fault", [] { WriteNowhere(); }},
        {"abort", [] { std::abort(); }},
        {"escaped exception", [] { std::thread([] { throw std::runtime_error("lost"); }).join(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ReportToStandardError();
                SetCrashHandler(true);
                c.crash();
            },
            ::testing::ExitedWithCode(3), "event 659 Lumio12: Lumio ended unexpectedly after an internal error.");
    }
}

TEST_F(Crash, aFaultInsideAPlugInGuardStaysTheGuards)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ReportToStandardError();
            std::int32_t result = 0;
            int signal = 0;
            // The guard's handlers are in place first; the crash handler comes on top of them.
            GuardedCall([] { return 0; }, result, &signal);
            SetCrashHandler(true);
            const GuardOutcome outcome = GuardedCall([] { return ReadNowhere(); }, result, &signal);
            std::fprintf(stderr, "guarded %d signal %d\n", static_cast<int>(outcome), signal);
            std::exit(outcome == GuardOutcome::Signal && signal == SIGSEGV ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "guarded");
}

} // namespace crash_test
