// CSplitterWnd: the static grid places its views, keeps the rows as set,
// gives the last row the rest, and a drag on the bar shares the room anew.

#include "Platform/mfc/SplitterWnd.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

namespace splitter_test {

namespace
{
RECT PlaceIn(HWND window, HWND parent)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SplitterWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 40, 40, 200, 300, nullptr, nullptr));
        ASSERT_TRUE(split.CreateStatic(&host, 2, 1, WS_CHILD | WS_VISIBLE, 666));
        ASSERT_TRUE(upper.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &split,
                                   CSplitterWnd::IdFromRowCol(0, 0)));
        ASSERT_TRUE(lower.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &split,
                                   CSplitterWnd::IdFromRowCol(1, 0)));
        ASSERT_TRUE(split.SetView(0, 0, &upper));
        ASSERT_TRUE(split.SetView(1, 0, &lower));
        split.SetRowInfo(0, 100, 10);
        split.MoveWindow(0, 0, 200, 300);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        host.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    POINT Screen(int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(split.m_hWnd, &p);
        return p;
    }
    CWnd host, upper, lower;
    CSplitterWnd split;
};
} // namespace

TEST_F(SplitterWnd, placesItsViewsWithTheFirstRowAsSetAndTheLastTakingTheRest)
{
    EXPECT_TRUE(Same(PlaceIn(upper.m_hWnd, split.m_hWnd), RECT{0, 0, 200, 100}));
    EXPECT_TRUE(Same(PlaceIn(lower.m_hWnd, split.m_hWnd), RECT{0, 100 + CSplitterWnd::kBarSize, 200, 300}));
    int current = 0, minimum = 0;
    split.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 100);
    EXPECT_EQ(minimum, 10);
    EXPECT_EQ(split.GetPane(1, 0), &lower);
    EXPECT_EQ(split.GetPane(2, 0), nullptr);
    EXPECT_EQ(split.GetPane(0, 1), nullptr);

    // Squeezed below the first row's height: it gets what there is, the last none.
    split.MoveWindow(0, 0, 200, 60);
    win::test::PumpUntilIdle();
    split.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 60 - CSplitterWnd::kBarSize);
    split.GetRowInfo(1, current, minimum);
    EXPECT_EQ(current, 0);
    // Room again: the row is back at the height it keeps.
    split.MoveWindow(0, 0, 200, 300);
    win::test::PumpUntilIdle();
    split.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 100);
}

TEST_F(SplitterWnd, aDragOnTheBarMovesItAndStopsAtTheRowsMinimum)
{
    // Taken two pixels into the bar, let go 50 pixels lower.
    win::test::MouseDown(Screen(80, 102));
    win::test::PumpUntilIdle();
    win::test::MouseMove(Screen(80, 130));
    win::test::PumpUntilIdle();
    win::test::MouseUp(Screen(80, 152));
    win::test::PumpUntilIdle();
    int current = 0, minimum = 0;
    split.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 150);
    EXPECT_TRUE(Same(PlaceIn(lower.m_hWnd, split.m_hWnd), RECT{0, 150 + CSplitterWnd::kBarSize, 200, 300}));

    win::test::MouseDown(Screen(80, 152));
    win::test::PumpUntilIdle();
    win::test::MouseUp(Screen(80, 1));
    win::test::PumpUntilIdle();
    split.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 10);

    // A press outside the bar drags nothing.
    win::test::MouseDown(Screen(80, 200));
    win::test::PumpUntilIdle();
    win::test::MouseUp(Screen(80, 40));
    win::test::PumpUntilIdle();
    split.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 10);
}

TEST(SplitterWndGrid, refusesGridsOutsideItsRange)
{
    win::test::InitGui();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    struct Case
    {
        int rows, columns;
        BOOL made;
    };
    for (const Case c : {Case{0, 1, FALSE}, Case{1, 0, FALSE}, Case{17, 1, FALSE}, Case{1, 2, TRUE}, Case{16, 16, TRUE}})
    {
        CSplitterWnd split;
        EXPECT_EQ(split.CreateStatic(&host, c.rows, c.columns), c.made) << c.rows << "x" << c.columns;
        if (c.made)
        {
            EXPECT_EQ(split.GetRowCount(), c.rows);
            EXPECT_EQ(split.GetColumnCount(), c.columns);
            split.DestroyWindow();
        }
    }
    host.DestroyWindow();
}

} // namespace splitter_test
