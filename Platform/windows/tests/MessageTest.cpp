#include "Support.h"

#include "Platform/win32/Threads.h"

#include <atomic>
#include <memory>
#include <thread>

namespace message_test {

using namespace support;

namespace
{
class AMessage : public WindowTest
{
};

struct Counted
{
    static inline std::atomic<int> alive{0};
    int value;
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
};
} // namespace

TEST_F(AMessage, postedFromAWorkerArriveOnTheGuiThreadInOrder)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    DWORD gui = win::CurrentThreadId();
    std::vector<WPARAM> received;
    std::vector<DWORD> threads;
    Reactions() = {[&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m != WM_APP)
            return false;
        received.push_back(wp);
        threads.push_back(win::CurrentThreadId());
        return true;
    }};
    std::thread worker([w] {
        for (WPARAM i = 0; i < 200; ++i)
            ASSERT_TRUE(PostMessageW(w, WM_APP, i, 0));
    });
    ASSERT_TRUE(win::test::PumpUntil([&] { return received.size() == 200; }));
    worker.join();
    for (WPARAM i = 0; i < 200; ++i)
        ASSERT_EQ(received[i], i);
    for (DWORD t : threads)
        ASSERT_EQ(t, gui);
}

TEST_F(AMessage, sentFromAWorkerBlocksUntilHandledAndReturnsTheAnswer)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    std::atomic<bool> senderReturned{false};
    bool senderWasWaiting = false;
    DWORD handledOn = 0;
    Reactions() = {[&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_APP + 1)
            return false;
        senderWasWaiting = !senderReturned;
        handledOn = win::CurrentThreadId();
        r = static_cast<LRESULT>(wp * 2);
        return true;
    }};
    LRESULT answer = 0;
    std::thread worker([&] {
        answer = SendMessageW(w, WM_APP + 1, 21, 0);
        senderReturned = true;
    });
    ASSERT_TRUE(win::test::PumpUntil([&] { return senderReturned.load(); }));
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(senderWasWaiting);
    EXPECT_EQ(handledOn, win::CurrentThreadId());
}

TEST_F(AMessage, sentBackWhileTheSenderWaitsIsHandledWithoutDeadlock)
{
    HWND guiWindow = Make(WS_POPUP, 0, 0, 10, 10);
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<bool> done{false};
    LRESULT answer = 0;
    Reactions() = {[&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (h == guiWindow && m == WM_APP + 2)
        {
            // Ask the waiting worker's own window something while it waits on us.
            r = SendMessageW(workerWindow.load(), WM_APP + 3, 0, 0) + 1;
            return true;
        }
        if (m == WM_APP + 3)
        {
            r = 10;
            return true;
        }
        return false;
    }};
    std::thread worker([&] {
        HWND mine = CreateWindowExW(0, RecordingClass(), u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        workerWindow = mine;
        answer = SendMessageW(guiWindow, WM_APP + 2, 0, 0);
        DestroyWindow(mine);
        done = true;
    });
    ASSERT_TRUE(win::test::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer, 11);
}

TEST_F(AMessage, sendWithTimeOutGivesUpWhenTheOwnerDoesNotPump)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    BOOL ok = TRUE;
    DWORD error = 0;
    std::thread worker([&] {
        DWORD_PTR result = 5;
        ok = static_cast<BOOL>(SendMessageTimeoutW(w, WM_APP, 0, 0, SMTO_NORMAL, 30, &result));
        error = GetLastError();
    });
    worker.join(); // the GUI thread does not pump meanwhile
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(w, WM_APP), 0); // the withdrawn call never runs
}

TEST_F(AMessage, workerThreadRunsItsOwnLoopForThreadMessagesAndWindows)
{
    std::atomic<DWORD> workerId{0};
    std::atomic<HWND> workerWindow{nullptr};
    std::vector<UINT> seen;
    int exitCode = -1;
    std::thread worker([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        workerWindow = CreateWindowExW(0, RecordingClass(), u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        workerId = GetCurrentThreadId(); // the kernel layer's id is the one PostThreadMessageW takes
        while (GetMessageW(&msg, nullptr, 0, 0))
        {
            seen.push_back(msg.message);
            DispatchMessageW(&msg);
        }
        exitCode = static_cast<int>(msg.wParam);
        DestroyWindow(workerWindow);
    });
    while (!workerId)
        std::this_thread::yield();
    EXPECT_EQ(SendMessageW(workerWindow, WM_USER + 9, 0, 0), 0);
    EXPECT_TRUE(PostThreadMessageW(workerId, WM_APP + 7, 0, 0));
    EXPECT_TRUE(PostMessageW(workerWindow, WM_APP + 8, 0, 0));
    EXPECT_TRUE(PostThreadMessageW(workerId, WM_QUIT, 3, 0));
    worker.join();
    std::vector<UINT> expected{WM_APP + 7, WM_APP + 8};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(PostThreadMessageW(workerId, WM_APP, 0, 0)); // its queue went with it
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(AMessage, payloadPostedToADestroyedWindowIsReleased)
{
    Counted::alive = 0;
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(win::PostMessageWithPayload(w, WM_APP, 0, std::make_unique<Counted>(1)));
    ASSERT_TRUE(win::PostMessageWithPayload(w, WM_APP, 0, std::make_unique<Counted>(2)));
    EXPECT_EQ(Counted::alive, 2);
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_FALSE(win::PostMessageWithPayload(w, WM_APP, 0, std::make_unique<Counted>(3)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(AMessage, payloadFromAWorkerRacingDestructionIsReleased)
{
    Counted::alive = 0;
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    std::atomic<int> posted{0};
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            posted += win::PostMessageWithPayload(w, WM_APP, 0, std::make_unique<Counted>(i)) ? 1 : 0;
    });
    while (posted < 50)
        std::this_thread::yield();
    DestroyWindow(w);
    worker.join();
    win::test::PumpUntilIdle(); // drops what reached the queue after the window went
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(AMessage, payloadDeliveredBelongsToTheReceiver)
{
    Counted::alive = 0;
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    int value = 0;
    Reactions() = {[&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (m != WM_APP)
            return false;
        value = win::TakePayload<Counted>(lp)->value;
        return true;
    }};
    ASSERT_TRUE(win::PostMessageWithPayload(w, WM_APP, 0, std::make_unique<Counted>(17)));
    win::test::PumpUntilIdle();
    EXPECT_EQ(value, 17);
    EXPECT_EQ(Counted::alive, 0);
}

// The object in wParam (a text buffer first, a number in lParam): the
// receiver that takes the message gets both and owns the object; one the
// window never takes (destroyed first, or gone at posting) is released, once.
TEST_F(AMessage, payloadInWParamIsTheReceiversOrReleasedWithTheWindow)
{
    static int released = 0;
    static void* last = nullptr;
    released = 0;
    const win::PayloadDeleter release = [](void* p) {
        ++released;
        last = p;
        delete static_cast<int*>(p);
    };
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    int value = 0;
    LPARAM number = 0;
    Reactions() = {[&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT&) {
        if (m != WM_APP + 3)
            return false;
        std::unique_ptr<int> taken(reinterpret_cast<int*>(wp));
        value = *taken;
        number = lp;
        return true;
    }};
    ASSERT_TRUE(win::PostMessageWithWParamPayload(w, WM_APP + 3, new int(41), 7, release));
    win::test::PumpUntilIdle();
    EXPECT_EQ(value, 41);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(released, 0) << "taken by the receiver";

    int* queued = new int(42);
    ASSERT_TRUE(win::PostMessageWithWParamPayload(w, WM_APP + 3, queued, 8, release));
    DestroyWindow(w);
    EXPECT_EQ(released, 1) << "left in the queue as the window went";
    EXPECT_EQ(last, queued);
    int* late = new int(43);
    EXPECT_FALSE(win::PostMessageWithWParamPayload(w, WM_APP + 3, late, 9, release));
    EXPECT_EQ(released, 2) << "the window was gone";
    EXPECT_EQ(last, late);
    win::test::PumpUntilIdle();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(value, 41);
}

TEST_F(AMessage, payloadLeftInAFinishedThreadsQueueIsReleased)
{
    Counted::alive = 0;
    std::thread worker([] {
        ASSERT_TRUE(win::PostMessageWithPayload(nullptr, WM_APP, 0, std::make_unique<Counted>(5)));
        EXPECT_EQ(Counted::alive, 1);
    });
    worker.join();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(AMessage, peekHonoursRangesAndRemoval)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    win::test::PumpUntilIdle();
    PostMessageW(w, WM_USER + 1, 1, 0);
    PostMessageW(w, WM_USER + 5, 5, 0);
    PostMessageW(w, WM_USER + 3, 3, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 4, WM_USER + 6, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    ASSERT_TRUE(PeekMessageW(&msg, w, WM_USER + 4, WM_USER + 6, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 4, WM_USER + 6, PM_REMOVE));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
}

TEST_F(AMessage, quitComesAfterWhatWasPostedBeforeIt)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    win::test::PumpUntilIdle();
    PostMessageW(w, WM_APP, 0, 0);
    PostQuitMessage(7);
    MSG msg;
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(ARegisteredMessage, isTheSameNumberForTheSameName)
{
    UINT a = RegisterWindowMessageW(u"LumioTestMessage");
    UINT b = RegisterWindowMessageW(u"lumiotestmessage");
    UINT c = RegisterWindowMessageW(u"LumioOtherMessage");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

namespace
{
std::vector<UINT_PTR> procTimers;
void OnTimer(HWND, UINT msg, UINT_PTR id, DWORD) { procTimers.push_back(msg == WM_TIMER ? id : 0); }
} // namespace

TEST_F(AMessage, timerFiresWhenDueOnceEvenIfLateAndStopsWhenKilled)
{
    win::test::UseTestClock();
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    win::test::AdvanceClock(99);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(w, WM_TIMER), 0);
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    ASSERT_EQ(Count(w, WM_TIMER), 1);
    EXPECT_EQ(Log().back().wParam, 7u);
    win::test::AdvanceClock(350); // late: still one message
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(w, WM_TIMER), 2);
    EXPECT_TRUE(KillTimer(w, 7));
    win::test::AdvanceClock(1000);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(w, WM_TIMER), 2);
    EXPECT_FALSE(KillTimer(w, 7));
}

TEST_F(AMessage, timerProcedureIsCalledByDispatch)
{
    win::test::UseTestClock();
    procTimers.clear();
    UINT_PTR id = SetTimer(nullptr, 0, 50, OnTimer);
    ASSERT_NE(id, 0u);
    win::test::AdvanceClock(50);
    win::test::PumpUntilIdle();
    ASSERT_EQ(procTimers.size(), 1u);
    EXPECT_EQ(procTimers[0], id);
    EXPECT_TRUE(KillTimer(nullptr, id));
    win::test::AdvanceClock(500);
    win::test::PumpUntilIdle();
    EXPECT_EQ(procTimers.size(), 1u);
}

TEST_F(AMessage, timerOfADestroyedWindowStops)
{
    win::test::UseTestClock();
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1));
    win::test::AdvanceClock(100);
    EXPECT_EQ(win::test::PumpUntilIdle(), 0);
}

TEST_F(AMessage, realTimerArrivesThroughTheQtLoop)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 3, 10, nullptr);
    EXPECT_TRUE(win::test::PumpUntil([&] { return Count(w, WM_TIMER) >= 3; }));
    KillTimer(w, 3);
}

TEST_F(AMessage, getMessageWaitsForAPostFromAnotherThread)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    win::test::PumpUntilIdle();
    std::thread worker([w] { PostMessageW(w, WM_APP + 4, 4, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, w, WM_APP + 4, WM_APP + 4));
    EXPECT_EQ(msg.wParam, 4u);
    worker.join();
}

TEST_F(AMessage, windowsOfAThreadThatEndsGoWithIt)
{
    std::atomic<HWND> orphan{nullptr};
    std::thread worker([&] {
        orphan = CreateWindowExW(0, RecordingClass(), u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // ends without destroying it
    });
    worker.join();
    ASSERT_NE(orphan.load(), nullptr);
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_EQ(Count(orphan, WM_NCDESTROY), 1);
    EXPECT_EQ(SendMessageW(orphan, WM_APP, 0, 0), 0); // answered at once, not waited for
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

} // namespace message_test
