#include "Common/foundation/Semaphore.h"
#include "Common/foundation/ThreadLib.h"

#include "Platform/win32/tests/WaitTestSupport.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace thread_lib_test {

using namespace threadtest;

namespace
{
// A gate a routine waits at until the test opens it (polling, so that it
// holds no lock while it waits).
struct Gate
{
    std::atomic<bool> open{false};
    void Wait() const
    {
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class AThreadRegistry : public ::testing::Test
{
protected:
    void SetUp() override { EnsureRegistry(); }
};

unsigned WaitAtGate(void* gate)
{
    static_cast<Gate*>(gate)->Wait();
    return 0;
}

// A sender thread: sends word1 to the target and keeps what came back.
struct Sender
{
    std::atomic<DWORD> id{0};
    std::atomic<DWORD> result{0};
    std::atomic<bool> done{false};
    DWORD_PTR sentWord1 = 0;
    std::atomic<DWORD_PTR> word1{0};
    std::atomic<DWORD_PTR> word2{0};
    std::thread thread;

    void Start(DWORD target, DWORD_PTR w1, DWORD_PTR w2 = 0)
    {
        sentWord1 = w1;
        thread = RegisteredThread([this, target, w1, w2] {
            id = ::GetCurrentThreadId();
            ThreadMessage message(w1, w2);
            result = ThreadLib::Send(target, &message);
            word1 = message.word1;
            word2 = message.word2;
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return id.load() != 0; }));
    }
    ~Sender()
    {
        if (thread.joinable())
            thread.join();
    }
};
} // namespace

TEST_F(AThreadRegistry, startsAThreadSuspendedAndRunsItOnResume)
{
    std::atomic<int> ran{0};
    const int countBefore = ThreadLib::GetThreadCount();
    const DWORD id = ThreadLib::CreateThread(
        [](void* flag) -> unsigned {
            static_cast<std::atomic<int>*>(flag)->store(1);
            return 0;
        },
        &ran);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(ThreadLib::GetThreadState(id), ThreadLib::StateCreated);
    EXPECT_TRUE(ThreadLib::IsThread(id));
    EXPECT_EQ(ThreadLib::GetThreadCount(), countBefore + 1);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(ThreadLib::ResumeThread(id));
    EXPECT_TRUE(WaitFor([&] { return ran.load() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return Gone(id); }));
    EXPECT_FALSE(ThreadLib::IsThread(id));
    EXPECT_EQ(ThreadLib::GetThreadCount(), countBefore);
}

// Ended before it ran, its record still goes with it: the thread is let
// through its start to end in its wrapper (the leak check of the asan preset
// sees a record left behind).
TEST_F(AThreadRegistry, endsAThreadTerminatedBeforeItRanWithoutRunningItsRoutine)
{
    std::atomic<int> ran{0};
    const int countBefore = ThreadLib::GetThreadCount();
    const DWORD id = ThreadLib::CreateThread(
        [](void* flag) -> unsigned {
            static_cast<std::atomic<int>*>(flag)->store(1);
            return 0;
        },
        &ran);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(ThreadLib::GetThreadState(id), ThreadLib::StateCreated);
    EXPECT_TRUE(ThreadLib::TerminateThread(id));
    EXPECT_TRUE(Gone(id));
    EXPECT_FALSE(ThreadLib::IsThread(id));
    EXPECT_FALSE(ThreadLib::TerminateThread(id));
    EXPECT_FALSE(ThreadLib::ResumeThread(id));
    EXPECT_EQ(ThreadLib::GetThreadCount(), countBefore);
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(AThreadRegistry, resumesAThreadOnlyFromItsCreatedState)
{
    Gate gate;
    const DWORD id = ThreadLib::CreateThread(WaitAtGate, &gate);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(ThreadLib::ResumeThread(id));
    EXPECT_FALSE(ThreadLib::ResumeThread(id));
    EXPECT_EQ(ThreadLib::GetThreadState(id), ThreadLib::StateRunning);
    gate.open = true;
    ASSERT_TRUE(WaitFor([&] { return Gone(id); }));
    EXPECT_FALSE(ThreadLib::ResumeThread(id));
}

TEST_F(AThreadRegistry, refusesUnknownThreadsEverywhere)
{
    const DWORD unknown = 0x7FFFFFF0u;
    ThreadMessage message;
    EXPECT_FALSE(ThreadLib::ResumeThread(unknown));
    EXPECT_FALSE(ThreadLib::SuspendThread(unknown));
    EXPECT_FALSE(ThreadLib::TerminateThread(unknown));
    EXPECT_FALSE(ThreadLib::IsThread(unknown));
    EXPECT_FALSE(ThreadLib::SetThreadName(unknown, u"x"));
    EXPECT_FALSE(ThreadLib::SetThreadPriority(unknown, 2));
    EXPECT_EQ(ThreadLib::Send(unknown, &message), 0u);
    EXPECT_EQ(ThreadLib::Send(unknown, nullptr), 0u);
    EXPECT_FALSE(ThreadLib::Reply(unknown, &message));
    EXPECT_EQ(ThreadLib::Receive(nullptr), 0u);
    EXPECT_EQ(ThreadLib::CreateThread(nullptr, nullptr), 0u);
}

TEST_F(AThreadRegistry, registersAnAdoptedThreadOnlyOnce)
{
    std::atomic<int> results[5] = {};
    std::thread adopted([&] {
        results[0] = ThreadLib::RegisterCurrentThread();
        results[1] = ThreadLib::RegisterCurrentThread();
        results[2] = ThreadLib::IsThread(::GetCurrentThreadId());
        results[3] = ThreadLib::UnregisterCurrentThread();
        results[4] = ThreadLib::UnregisterCurrentThread();
    });
    adopted.join();
    EXPECT_TRUE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(results[2]);
    EXPECT_TRUE(results[3]);
    EXPECT_FALSE(results[4]);
}

TEST_F(AThreadRegistry, acceptsTheFivePriorityLevelsOnly)
{
    Gate gate;
    const DWORD id = ThreadLib::CreateThread(WaitAtGate, &gate);
    ASSERT_NE(id, 0u);
    struct Case
    {
        int level;
        BOOL accepted;
    };
    const Case cases[] = {{-1, FALSE}, {0, TRUE}, {1, TRUE}, {2, TRUE}, {3, TRUE}, {4, TRUE}, {5, FALSE}, {15, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(ThreadLib::SetThreadPriority(id, c.level) != FALSE, c.accepted != FALSE) << "level " << c.level;
    ThreadLib::ResumeThread(id);
    gate.open = true;
    EXPECT_TRUE(WaitFor([&] { return Gone(id); }));
}

TEST_F(AThreadRegistry, givesItsThreadsTheRegistrysLanguage)
{
    std::atomic<LCID> locale{0xFFFFFFFFu};
    const DWORD id = ThreadLib::CreateThread(
        [](void* out) -> unsigned {
            static_cast<std::atomic<LCID>*>(out)->store(ThreadLib::GetThreadLocale());
            return 0;
        },
        &locale);
    ASSERT_NE(id, 0u);
    ThreadLib::ResumeThread(id);
    ASSERT_TRUE(WaitFor([&] { return Gone(id); }));
    EXPECT_EQ(locale.load(), static_cast<LCID>(kLanguage));
}

TEST_F(AThreadRegistry, handsAMessageAtOnceToAThreadWaitingInReceive)
{
    struct Receiver
    {
        Gate replyGate;
        std::atomic<DWORD> from{0};
        std::atomic<DWORD_PTR> word1{0}, word2{0};
    } receiver;
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* r = static_cast<Receiver*>(raw);
            ThreadMessage m;
            const DWORD from = ThreadLib::Receive(&m);
            r->word1 = m.word1;
            r->word2 = m.word2;
            r->from = from;
            r->replyGate.Wait();
            ThreadMessage answer(m.word1 + 1, 0);
            ThreadLib::Reply(from, &answer);
            return 0;
        },
        &receiver);
    ASSERT_NE(rid, 0u);
    ThreadLib::ResumeThread(rid);
    ASSERT_TRUE(WaitFor([&] { return ThreadLib::GetThreadState(rid) == ThreadLib::StateReceiveBlocked; }));

    Sender sender;
    sender.Start(rid, 41, 0xABCD);
    ASSERT_TRUE(WaitFor([&] { return receiver.from.load() != 0; }));
    EXPECT_EQ(receiver.from.load(), sender.id.load());
    EXPECT_EQ(receiver.word1.load(), 41u);
    EXPECT_EQ(receiver.word2.load(), 0xABCDu);
    EXPECT_EQ(ThreadLib::GetThreadState(sender.id), ThreadLib::StateReplyBlocked);
    EXPECT_FALSE(sender.done.load());

    receiver.replyGate.open = true;
    ASSERT_TRUE(WaitFor([&] { return sender.done.load(); }));
    EXPECT_EQ(sender.result.load(), rid);
    EXPECT_EQ(sender.word1.load(), 42u);
    EXPECT_TRUE(WaitFor([&] { return Gone(rid); }));
}

TEST_F(AThreadRegistry, servesQueuedSendersInOrderOfArrival)
{
    constexpr int kSenders = 5;
    struct Receiver
    {
        Gate gate;
        std::mutex lock;
        std::vector<DWORD_PTR> order;
    } receiver;
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* r = static_cast<Receiver*>(raw);
            r->gate.Wait();
            for (int i = 0; i < kSenders; ++i)
            {
                ThreadMessage m;
                const DWORD from = ThreadLib::Receive(&m);
                {
                    std::lock_guard guard(r->lock);
                    r->order.push_back(m.word1);
                }
                ThreadMessage answer(m.word1 * 10, 0);
                ThreadLib::Reply(from, &answer);
            }
            return 0;
        },
        &receiver);
    ASSERT_NE(rid, 0u);
    ThreadLib::ResumeThread(rid);

    Sender senders[kSenders];
    for (int i = 0; i < kSenders; ++i)
    {
        senders[i].Start(rid, static_cast<DWORD_PTR>(i + 1));
        ASSERT_TRUE(WaitFor([&] { return ThreadLib::GetThreadState(senders[i].id) == ThreadLib::StateSendBlocked; }));
    }
    receiver.gate.open = true;
    for (auto& s : senders)
    {
        ASSERT_TRUE(WaitFor([&] { return s.done.load(); }));
        EXPECT_EQ(s.result.load(), rid);
        EXPECT_EQ(s.word1.load(), s.sentWord1 * 10);
    }
    std::lock_guard guard(receiver.lock);
    EXPECT_EQ(receiver.order, (std::vector<DWORD_PTR>{1, 2, 3, 4, 5}));
}

TEST_F(AThreadRegistry, refusesAReplyToAThreadThatDidNotSendAndASecondReply)
{
    struct Receiver
    {
        std::atomic<int> toStranger{-1}, first{-1}, second{-1};
        DWORD stranger = 0;
    } receiver;
    receiver.stranger = ::GetCurrentThreadId();
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* r = static_cast<Receiver*>(raw);
            ThreadMessage m;
            const DWORD from = ThreadLib::Receive(&m);
            ThreadMessage answer(1, 0);
            r->toStranger = ThreadLib::Reply(r->stranger, &answer);
            r->first = ThreadLib::Reply(from, &answer);
            r->second = ThreadLib::Reply(from, &answer);
            return 0;
        },
        &receiver);
    ThreadLib::ResumeThread(rid);
    Sender sender;
    sender.Start(rid, 7);
    ASSERT_TRUE(WaitFor([&] { return sender.done.load() && receiver.second.load() != -1; }));
    EXPECT_EQ(receiver.toStranger.load(), FALSE);
    EXPECT_EQ(receiver.first.load(), TRUE);
    EXPECT_EQ(receiver.second.load(), FALSE);
    EXPECT_EQ(sender.result.load(), rid);
}

TEST_F(AThreadRegistry, releasesEverySenderWithItsOwnIdWhenTheTargetEnds)
{
    struct Receiver
    {
        Gate gate;
    } receiver;
    // The target takes one message and ends without answering; two more
    // senders wait in its queue.
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            static_cast<Receiver*>(raw)->gate.Wait();
            ThreadMessage m;
            ThreadLib::Receive(&m);
            return 0;
        },
        &receiver);
    ThreadLib::ResumeThread(rid);
    Sender senders[3];
    for (int i = 0; i < 3; ++i)
    {
        senders[i].Start(rid, static_cast<DWORD_PTR>(100 + i), static_cast<DWORD_PTR>(200 + i));
        ASSERT_TRUE(BlockedSending(senders[i].id));
    }
    receiver.gate.open = true;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(WaitFor([&] { return senders[i].done.load(); })) << i;
        EXPECT_EQ(senders[i].result.load(), senders[i].id.load()) << "released, not answered";
        EXPECT_EQ(senders[i].word1.load(), static_cast<DWORD_PTR>(100 + i));
        EXPECT_EQ(senders[i].word2.load(), static_cast<DWORD_PTR>(200 + i));
    }
    EXPECT_TRUE(Gone(rid));
}

TEST_F(AThreadRegistry, releasesEverySenderWhenTheTargetIsTerminated)
{
    struct Target
    {
        Gate gate;
        std::atomic<bool> entered{false};
        std::atomic<bool> left{false};
    } target;
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* t = static_cast<Target*>(raw);
            t->entered = true;
            t->gate.Wait();
            t->left = true;
            return 0;
        },
        &target);
    ThreadLib::ResumeThread(rid);
    // A thread terminated before its routine starts never runs it: let it start.
    ASSERT_TRUE(WaitFor([&] { return target.entered.load(); }));
    Sender senders[2];
    for (auto& s : senders)
    {
        s.Start(rid, 5);
        ASSERT_TRUE(BlockedSending(s.id));
    }
    EXPECT_TRUE(ThreadLib::TerminateThread(rid));
    for (auto& s : senders)
    {
        ASSERT_TRUE(WaitFor([&] { return s.done.load(); }));
        EXPECT_EQ(s.result.load(), s.id.load());
    }
    EXPECT_FALSE(ThreadLib::IsThread(rid));
    EXPECT_FALSE(ThreadLib::TerminateThread(rid));
    target.gate.open = true; // it runs on to its next poll
    EXPECT_TRUE(WaitFor([&] { return target.left.load(); }));
}

TEST_F(AThreadRegistry, releasesSendersWhenAnAdoptedTargetUnregisters)
{
    std::atomic<DWORD> rid{0};
    Gate unregister;
    std::atomic<bool> left{false};
    std::thread adopted([&] {
        ThreadLib::RegisterCurrentThread();
        rid = ::GetCurrentThreadId();
        unregister.Wait();
        ThreadLib::UnregisterCurrentThread();
        left = true;
    });
    ASSERT_TRUE(WaitFor([&] { return rid.load() != 0; }));
    Sender sender;
    sender.Start(rid, 9);
    ASSERT_TRUE(BlockedSending(sender.id));
    unregister.open = true;
    ASSERT_TRUE(WaitFor([&] { return sender.done.load(); }));
    EXPECT_EQ(sender.result.load(), sender.id.load());
    adopted.join();
    EXPECT_TRUE(left.load());
}

TEST_F(AThreadRegistry, givesUpATimedSendAndATimedReceive)
{
    Gate gate;
    struct Receiver
    {
        Gate* gate;
        std::atomic<DWORD> lateReceive{1};
    } receiver{&gate};
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* r = static_cast<Receiver*>(raw);
            r->gate->Wait();
            ThreadMessage m;
            r->lateReceive = ThreadLib::ReceiveTimeout(&m, 0); // the timed-out sender is no longer queued
            return 0;
        },
        &receiver);
    ThreadLib::ResumeThread(rid);
    ThreadMessage message(3, 0);
    EXPECT_EQ(ThreadLib::SendTimeout(rid, &message, 30), 0u);
    EXPECT_EQ(ThreadLib::GetThreadState(::GetCurrentThreadId()), ThreadLib::StateRunning);
    gate.open = true;
    ASSERT_TRUE(WaitFor([&] { return Gone(rid); }));
    EXPECT_EQ(receiver.lateReceive.load(), 0u);

    ThreadMessage nothing;
    EXPECT_EQ(ThreadLib::ReceiveTimeout(&nothing, 20), 0u);
    EXPECT_EQ(ThreadLib::GetThreadState(::GetCurrentThreadId()), ThreadLib::StateRunning);
}

TEST_F(AThreadRegistry, letsAnotherThreadAnswerForTheReceiver)
{
    // The receiver takes a message and lives on without answering; a helper
    // answers for it.
    struct Receiver
    {
        Gate gate;
        std::atomic<DWORD> from{0};
    } receiver;
    const DWORD rid = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* r = static_cast<Receiver*>(raw);
            ThreadMessage m;
            r->from = ThreadLib::Receive(&m);
            r->gate.Wait();
            return 0;
        },
        &receiver);
    ThreadLib::ResumeThread(rid);
    Sender sender;
    sender.Start(rid, 1);
    ASSERT_TRUE(WaitFor([&] { return receiver.from.load() != 0; }));

    std::atomic<int> wrongReceiver{-1}, answered{-1};
    std::atomic<DWORD> helperId{0};
    const DWORD mainId = ::GetCurrentThreadId();
    std::thread helper = RegisteredThread([&] {
        helperId = ::GetCurrentThreadId();
        ThreadMessage answer(55, 0);
        wrongReceiver = ThreadLib::ReplyFor(receiver.from, mainId, &answer);
        answered = ThreadLib::ReplyFor(receiver.from, rid, &answer);
    });
    helper.join();
    ASSERT_TRUE(WaitFor([&] { return sender.done.load(); }));
    EXPECT_EQ(wrongReceiver.load(), FALSE);
    EXPECT_EQ(answered.load(), TRUE);
    EXPECT_EQ(sender.result.load(), helperId.load());
    EXPECT_EQ(sender.word1.load(), 55u);
    receiver.gate.open = true;
    EXPECT_TRUE(WaitFor([&] { return Gone(rid); }));
}

namespace
{
unsigned ThrowsRuntimeError(void*) { throw std::runtime_error("broken"); }
unsigned ThrowsAnInteger(void*) { throw 42; }
// Real faults; the sanitizer build checks the undefined behaviour itself
// before the fault happens, so there the same signals are raised instead.
unsigned WritesThroughNull(void*)
{
#if defined(__SANITIZE_ADDRESS__)
    ::raise(SIGSEGV);
    return 1;
#else
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 1;
#endif
}
unsigned DividesByZero(void*)
{
#if defined(__SANITIZE_ADDRESS__)
    ::raise(SIGFPE);
    return 1;
#else
    volatile int zero = 0;
    volatile int one = 1;
    return static_cast<unsigned>(one / zero);
#endif
}

// Starts the routine under the registry, named, and waits for its end.
DWORD RunToEnd(ThreadRoutine routine, const WCHAR* name)
{
    const DWORD id = ThreadLib::CreateThread(routine, nullptr);
    if (!id)
        return 0;
    if (name)
        ThreadLib::SetThreadName(id, name);
    ThreadLib::ResumeThread(id);
    return WaitFor([&] { return Gone(id); }) ? id : 0;
}
} // namespace

TEST_F(AThreadRegistry, reportsARoutineThatRaisesOnceInTheEventLogAndLivesOn)
{
    struct Case
    {
        const char* what;
        ThreadRoutine routine;
    };
    const Case cases[] = {
        {"a C++ exception", ThrowsRuntimeError},
        {"a thrown integer", ThrowsAnInteger},
        {"an access violation", WritesThroughNull},
        {"an integer division by zero", DividesByZero},
    };
    for (const Case& c : cases)
    {
        EventCapture capture;
        ASSERT_NE(RunToEnd(c.routine, u"Cataloguer"), 0u) << c.what;
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].source, u"ThreadLib");
        EXPECT_EQ(records[0].type, EVENTLOG_ERROR_TYPE);
        EXPECT_EQ(records[0].category, 0);
        EXPECT_EQ(records[0].eventId, 0u);
        ASSERT_EQ(records[0].strings.size(), 1u);
        EXPECT_EQ(records[0].strings[0], u"ThreadLib::Thread Exception::Cataloguer") << c.what;
        EXPECT_TRUE(records[0].data.empty());
    }
}

TEST_F(AThreadRegistry, reportsAnUnnamedThreadAndCutsALongName)
{
    {
        EventCapture capture;
        ASSERT_NE(RunToEnd(ThrowsRuntimeError, nullptr), 0u);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Records()[0].strings.at(0), u"ThreadLib::Thread Exception::");
    }
    {
        EventCapture capture;
        const std::u16string longName(2000, u'n');
        ASSERT_NE(RunToEnd(ThrowsRuntimeError, longName.c_str()), 0u);
        ASSERT_EQ(capture.Count(), 1u);
        const std::u16string text = capture.Records()[0].strings.at(0);
        EXPECT_EQ(text.size(), 1023u);
        EXPECT_EQ(text.substr(0, 29), u"ThreadLib::Thread Exception::");
    }
}

TEST_F(AThreadRegistry, reportsNothingForARoutineThatReturns)
{
    EventCapture capture;
    ASSERT_NE(RunToEnd([](void*) -> unsigned { return 5; }, u"Quiet"), 0u);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(AThreadRegistry, leavesAnUncaughtExceptionToEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const DWORD id = ThreadLib::CreateThread(ThrowsRuntimeError, nullptr, FALSE);
            ThreadLib::ResumeThread(id);
            WaitFor([] { return false; });
        },
        "");
}

namespace
{
// Shuts the registry down while a thread runs, lets the thread end, and
// exits with 0 when the registry stayed as Shutdown left it.
[[noreturn]] void ShutDownWhileAThreadRuns()
{
    struct Data
    {
        Gate gate;
        std::atomic<int> ended{0};
    } data;
    const DWORD id = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* d = static_cast<Data*>(raw);
            d->gate.Wait();
            d->ended.store(1);
            return 0;
        },
        &data);
    ThreadLib::ResumeThread(id);
    const int shutdown = ThreadLib::Shutdown();
    data.gate.open = true;
    WaitFor([&] { return data.ended.load() == 1; });
    const bool cleanedUp = WaitFor([&] { return lumiotest::ThreadGone(id); }); // its clean-up is over
    const bool ok = cleanedUp && shutdown == 1 && data.ended.load() == 1 &&
                    ThreadLib::GetThreadCount() == 0 && !ThreadLib::IsThread(id);
    std::_Exit(ok ? 0 : 1);
}
} // namespace

TEST_F(AThreadRegistry, stopsCleaningUpAfterShutdown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShutDownWhileAThreadRuns(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AThreadRegistry, endsATerminatedThreadAtItsWaitOnASemaphore)
{
    struct Data
    {
        CSemaphore never{0, 1};
        std::atomic<bool> waiting{false};
        std::atomic<bool> unwound{false};
        std::atomic<bool> passedTheWait{false};
        ~Data() { never.Close(); }
    } data;
    const DWORD id = ThreadLib::CreateThread(
        [](void* raw) -> unsigned {
            auto* d = static_cast<Data*>(raw);
            struct Unwind
            {
                std::atomic<bool>* flag;
                ~Unwind() { flag->store(true); }
            } unwind{&d->unwound};
            d->waiting = true;
            d->never.Lock();
            d->passedTheWait = true;
            return 0;
        },
        &data);
    ThreadLib::ResumeThread(id);
    ASSERT_TRUE(WaitFor([&] { return data.waiting.load(); }));
    EXPECT_TRUE(ThreadLib::TerminateThread(id));
    EXPECT_TRUE(WaitFor([&] { return data.unwound.load(); })) << "its stack unwinds from the wait";
    EXPECT_FALSE(data.passedTheWait.load());
    EXPECT_FALSE(ThreadLib::IsThread(id));
}

} // namespace thread_lib_test
