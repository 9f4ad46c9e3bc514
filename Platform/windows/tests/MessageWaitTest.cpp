// MsgWaitForMultipleObjects: an event another thread sets, a message posted
// to the thread, input, and the time running out each end the wait with
// their own answer.
#include "Platform/windows/MessageWait.h"

#include "Platform/win32/Sync.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <thread>

TEST(AMessageWait, endsOnTheEventOnAMessageOrWhenTheTimeIsUp)
{
    win::test::InitGui();
    win::test::PumpUntilIdle();
    HANDLE events[2] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    ASSERT_TRUE(events[0] && events[1]);
    // Nothing: the time runs out.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 30, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
    // The second event, set by another thread while the wait runs.
    std::thread setter([&] { SetEvent(events[1]); });
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    setter.join();
    // Auto-reset: taken by the wait.
    EXPECT_EQ(WaitForSingleObject(events[1], 0), DWORD(WAIT_TIMEOUT));
    // A posted message: count; one the mask leaves out does not end it.
    ASSERT_TRUE(PostThreadMessageW(win::CurrentThreadId(), WM_APP, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 30, QS_KEY), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_APP));
    // An event already set answers at once, before a waiting message.
    SetEvent(events[0]);
    ASSERT_TRUE(PostThreadMessageW(win::CurrentThreadId(), WM_APP, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    win::test::PumpUntilIdle();
    // No handles: a message alone.
    ASSERT_TRUE(PostThreadMessageW(win::CurrentThreadId(), WM_APP, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0);
    win::test::PumpUntilIdle();
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}
