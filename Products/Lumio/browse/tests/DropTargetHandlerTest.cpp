// The scrolling a drag resting near a window's edges asks for: a line
// towards the edge the pointer is near after the first wait, then again
// sooner the deeper it is in the band (150 - 3 x the distance, in ms);
// nothing while it is 16 pixels or more inside every edge, and no more once
// the drag leaves. Each step is waited for as the scroll message it sends.
#include "BrowseTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/DropTargetHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drop_target_handler_test {

namespace
{
// The scroll messages a window was sent, as "H0" (WM_HSCROLL, SB_LINEUP) ...
std::vector<std::string> scrolls;

LRESULT RecordScrolls(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_HSCROLL || msg == WM_VSCROLL)
    {
        scrolls.push_back((msg == WM_HSCROLL ? "H" : "V") + std::to_string(LOWORD(wParam)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ADragNearTheEdges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = RecordScrolls;
            wc.lpszClassName = u"ScrollRecorder";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(registered, 0);
        window = CreateWindowExW(0, u"ScrollRecorder", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        RECT client{};
        GetClientRect(window, &client);
        ASSERT_EQ(client.right, kWidth);
        ASSERT_EQ(client.bottom, kHeight);
        scrolls.clear();
    }
    void TearDown() override { DestroyWindow(window); }

    static constexpr int kWidth = 200, kHeight = 150;
    HWND window = nullptr;
};
} // namespace

TEST_F(ADragNearTheEdges, scrollsALineTowardsTheEdgeAndAgainSoonerTheDeeperItIs)
{
    using H = CMyDropTargetHandler;
    struct Case
    {
        POINT at;
        std::vector<std::string> scrolled; // one step's messages, empty: none
        UINT nextDelay;
    };
    const std::string hUp = "H" + std::to_string(SB_LINEUP), hDown = "H" + std::to_string(SB_LINEDOWN),
                      vUp = "V" + std::to_string(SB_LINEUP), vDown = "V" + std::to_string(SB_LINEDOWN);
    const Case cases[] = {
        {{10, 75}, {hUp}, 81},                // 23 pixels into the left band
        {{kWidth - 5, 75}, {hDown}, 66},      // 28 into the right one
        {{100, 5}, {vUp}, 66},                // 28 into the top one
        {{100, kHeight - 10}, {vDown}, 81},   // 23 into the bottom one
        {{5, 5}, {hUp, vUp}, 66},             // a corner: both, timed by the horizontal distance
        {{15, 75}, {hUp}, 96},                // just inside the border band
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        scrolls.clear();
        H handler(H::Options{});
        EXPECT_EQ(handler.OnDragScroll(window, MK_LBUTTON, c.at), static_cast<DWORD>(H::kEffectNone));
        EXPECT_EQ(handler.GetScrollDelay(), H::kFirstScrollDelay) << "the first wait";
        ASSERT_TRUE(win::test::PumpUntil([&] { return scrolls.size() >= c.scrolled.size(); }));
        EXPECT_EQ(scrolls, c.scrolled);
        EXPECT_EQ(handler.GetScrollDelay(), c.nextDelay);
        // Still resting there: the next step comes.
        ASSERT_TRUE(win::test::PumpUntil([&] { return scrolls.size() >= 2 * c.scrolled.size(); }));
        EXPECT_EQ(handler.GetScrollDelay(), c.nextDelay);
        // The drag leaves: no more steps.
        handler.OnDragLeave();
        EXPECT_EQ(handler.GetScrollDelay(), 0u);
    }
}

TEST_F(ADragNearTheEdges, startsNothingSixteenPixelsInsideEveryEdge)
{
    using H = CMyDropTargetHandler;
    for (const POINT at : {POINT{100, 75}, POINT{16, 75}, POINT{kWidth - 17, 16}, POINT{30, kHeight - 17}})
    {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        H handler(H::Options{});
        handler.OnDragScroll(window, MK_LBUTTON, at);
        EXPECT_EQ(handler.GetScrollDelay(), 0u);
    }
    // One handler scrolls at a time: a second drag's scrolling stops the first's.
    H first(H::Options{}), second(H::Options{});
    first.OnDragScroll(window, MK_LBUTTON, POINT{10, 75});
    second.OnDragScroll(window, MK_LBUTTON, POINT{100, 5});
    EXPECT_EQ(first.GetScrollDelay(), 0u);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !scrolls.empty(); }));
    EXPECT_EQ(scrolls, std::vector<std::string>{"V" + std::to_string(SB_LINEUP)});
    second.OnDragLeave();
}

} // namespace drop_target_handler_test
