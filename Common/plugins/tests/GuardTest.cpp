#include "Common/plugins/PlugInGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <thread>

namespace guard_test {

namespace
{
volatile int zero = 0;
// Read at run time, so that no optimiser sees the null pointer and drops
// the store that is to fault.
int* volatile nowhere = nullptr;

// These fault on purpose: no sanitizer may stop them first.
#define FAULTS_ON_PURPOSE __attribute__((no_sanitize("undefined", "address")))

FAULTS_ON_PURPOSE int WriteNull()
{
    *nowhere = 1;
    return 0;
}

FAULTS_ON_PURPOSE int Divide()
{
    return 7 / zero;
}

FAULTS_ON_PURPOSE int Deep(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == 1 << 30)
        return 0;
    return Deep(depth + 1) + pad[0];
}

struct Case
{
    const char* what;
    int (*call)();
    GuardOutcome outcome;
    int signal;
};

const Case cases[] = {
    {"a null write", WriteNull, GuardOutcome::Signal, SIGSEGV},
    {"a division by zero", Divide, GuardOutcome::Signal, SIGFPE},
    {"a stack overflow", [] { return Deep(0); }, GuardOutcome::Signal, SIGSEGV},
    {"an exception", []() -> int { throw std::runtime_error("x"); }, GuardOutcome::Exception, 0},
    {"an illegal instruction", [] { __builtin_trap(); return 0; }, GuardOutcome::Signal, SIGILL},
    {"a normal return", [] { return 42; }, GuardOutcome::Completed, 0},
};
} // namespace

TEST(AGuardedCall, returnsControlAfterEveryKindOfFault)
{
    for (const Case& c : cases)
    {
        for (int round = 0; round < 2; ++round) // a second fault is caught as well as the first
        {
            std::int32_t result = -1;
            int signal = 0;
            GuardOutcome outcome = GuardedCall(c.call, result, &signal);
            EXPECT_EQ(outcome, c.outcome) << c.what;
            if (c.outcome == GuardOutcome::Signal)
            {
                EXPECT_EQ(signal, c.signal) << c.what;
            }
            if (c.outcome == GuardOutcome::Completed)
            {
                EXPECT_EQ(result, 42);
            }
            EXPECT_FALSE(pluginguard::InsideGuard());
        }
    }
}

TEST(AGuardedCall, leavesTheThreadsSignalMaskAsTheCallFoundItAfterEveryKindOfFault)
{
    // Once with nothing blocked, once with a signal the caller blocked.
    for (const bool blockUsr2 : {false, true})
    {
        sigset_t saved;
        ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &saved), 0);
        if (blockUsr2)
        {
            sigset_t usr2;
            sigemptyset(&usr2);
            sigaddset(&usr2, SIGUSR2);
            ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr2, nullptr), 0);
        }
        sigset_t before;
        ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
        for (const Case& c : cases)
            for (int round = 0; round < 2; ++round)
            {
                std::int32_t result = 0;
                EXPECT_EQ(GuardedCall(c.call, result), c.outcome) << c.what;
                sigset_t after;
                ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
                for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGUSR2})
                    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig))
                        << c.what << ", round " << round << ", signal " << sig;
            }
        ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
}

TEST(AGuardedCall, catchesFaultsOnAnyThread)
{
    for (const Case& c : cases)
    {
        GuardOutcome outcome = GuardOutcome::Completed;
        std::thread t([&] {
            std::int32_t result = 0;
            outcome = GuardedCall(c.call, result);
        });
        t.join();
        EXPECT_EQ(outcome, c.outcome) << c.what;
    }
}

TEST(AGuardedCall, nestsSoAFaultInsideAnInnerGuardLeavesTheOuterRunning)
{
    std::int32_t outer = 0;
    GuardOutcome inner = GuardOutcome::Completed;
    GuardOutcome outcome = GuardedCall(
        [&] {
            std::int32_t r = 0;
            inner = GuardedCall(Divide, r);
            EXPECT_TRUE(pluginguard::InsideGuard());
            return 5;
        },
        outer);
    EXPECT_EQ(inner, GuardOutcome::Signal);
    EXPECT_EQ(outcome, GuardOutcome::Completed);
    EXPECT_EQ(outer, 5);
}

TEST(AFaultOutsideAnyGuard, keepsItsNormalEffect)
{
    // Install the handlers first, then fault outside the guard. The normal
    // effect is the handler that was there before: none (the process dies of
    // the signal), or the sanitizer's report in a sanitized build (the
    // sanitizers' default exit codes: 1 for the address sanitizer, 66 for the
    // thread sanitizer).
    std::int32_t r = 0;
    GuardedCall([] { return 0; }, r);
    struct Effect
    {
        std::function<bool(int)> status;
        const char* report;
    };
#if defined(__SANITIZE_ADDRESS__)
    const Effect segv{::testing::ExitedWithCode(1), "AddressSanitizer: SEGV"};
    const Effect fpe{::testing::ExitedWithCode(1), "AddressSanitizer: FPE"};
#elif defined(__SANITIZE_THREAD__)
    const Effect segv{::testing::ExitedWithCode(66), "ThreadSanitizer: SEGV"};
    const Effect fpe{::testing::ExitedWithCode(66), "ThreadSanitizer: FPE"};
#else
    const Effect segv{::testing::KilledBySignal(SIGSEGV), ""};
    const Effect fpe{::testing::KilledBySignal(SIGFPE), ""};
#endif
    EXPECT_EXIT(
        {
            WriteNull();
            std::exit(0);
        },
        segv.status, segv.report);
    EXPECT_EXIT(
        {
            volatile int kept = Divide();
            (void)kept;
            std::exit(0);
        },
        fpe.status, fpe.report);
}

} // namespace guard_test
