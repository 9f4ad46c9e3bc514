// Windows made and destroyed on several threads at once. The desktop and the
// message root belong to no thread, so every thread that makes or destroys a
// top-level or message-only window changes their child lists; every thread
// counts its windows in the class they share.

#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace window_threads_test {

namespace
{
constexpr const WCHAR* kClass = u"TestWindowsOnThreads";

// A parent's child list as GetWindow walks it: the windows of the test's
// class in it, and whether it still names a window that is gone (a removal
// lost to another thread's change).
struct ChildList
{
    int ours = 0;
    bool stale = false;
};

ChildList Walk(HWND parent)
{
    ChildList list;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    {
        if (!IsWindow(h))
        {
            list.stale = true;
            break;
        }
        WCHAR name[64] = {};
        if (GetClassNameW(h, name, 64) > 0 && std::u16string(name) == kClass)
            ++list.ours;
    }
    return list;
}

// Each round makes a message-only window, a top-level window and two
// children of it, then destroys them; false when a window was not made or
// outlived its destruction.
bool MakeAndDestroy(int rounds)
{
    bool ok = true;
    for (int r = 0; r < rounds; ++r)
    {
        HWND message =
            CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        HWND top = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
        HWND first = CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 5, 5, top,
                                     reinterpret_cast<HMENU>(1), nullptr, nullptr);
        HWND second = CreateWindowExW(0, kClass, u"", WS_CHILD, 5, 0, 5, 5, top,
                                      reinterpret_cast<HMENU>(2), nullptr, nullptr);
        ok = ok && message && top && first && second;
        DestroyWindow(second);
        DestroyWindow(message);
        DestroyWindow(top); // and `first` with it
        ok = ok && !IsWindow(message) && !IsWindow(top) && !IsWindow(first) && !IsWindow(second);
    }
    return ok;
}
} // namespace

TEST(WindowsOnSeveralThreads, leaveTheSharedChildListsAndTheClassCountAsTheyFoundThem)
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassW(&wc), 0);

    // A message-only window of this thread leads to the message root.
    HWND anchor = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(anchor, nullptr);
    HWND messageRoot = GetAncestor(anchor, GA_PARENT);
    ASSERT_NE(messageRoot, nullptr);

    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::latch start(kThreads);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            start.arrive_and_wait(); // all at once
            if (!MakeAndDestroy(kRounds))
                ++failed;
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(failed.load(), 0);
    ChildList desktop = Walk(GetDesktopWindow());
    EXPECT_FALSE(desktop.stale);
    EXPECT_EQ(desktop.ours, 0);
    ChildList messageOnly = Walk(messageRoot);
    EXPECT_FALSE(messageOnly.stale);
    EXPECT_EQ(messageOnly.ours, 1); // the anchor alone
    DestroyWindow(anchor);
    // The class counts no window left: it can go.
    EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
}

} // namespace window_threads_test
