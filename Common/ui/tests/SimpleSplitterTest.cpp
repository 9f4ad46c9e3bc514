#include "Common/ui/SimpleSplitter.h"

#include "Platform/mfc/Controls.h"

#include "UiTestSupport.h"

namespace simple_splitter_test {

namespace
{
class Splitter : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(host.CreateEx(WS_EX_CLIENTEDGE, nullptr, u"host", WS_POPUP | WS_VISIBLE, 40, 40, 300, 120, nullptr,
                                  nullptr));
    }
    void TearDown() override
    {
        splitter.reset();
        host.DestroyWindow();
        UiTest::TearDown();
    }
    CSimpleSplitter& Make(int panes, int arrangement = CSimpleSplitter::kSideBySide)
    {
        splitter = std::make_unique<CSimpleSplitter>(CSimpleSplitter::Options{panes, arrangement, 30, 4});
        EXPECT_TRUE(splitter->Create(&host));
        // The parent lost its sunken edge: the splitter covers the grown client area.
        CRect client;
        host.GetClientRect(&client);
        EXPECT_EQ(client.Width(), 300);
        splitter->MoveWindow(&client, TRUE);
        win::test::PumpUntilIdle();
        return *splitter;
    }
    std::vector<int> Sizes()
    {
        std::vector<int> sizes(static_cast<std::size_t>(splitter->GetPaneCount()));
        splitter->GetSizes(sizes.data());
        return sizes;
    }
    void Resize(int width, int height)
    {
        host.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        CRect client;
        host.GetClientRect(&client);
        splitter->MoveWindow(&client, TRUE);
        win::test::PumpUntilIdle();
    }
    void Drag(int from, int to)
    {
        win::test::MouseDown(win::test::ScreenPoint(splitter->m_hWnd, from, 50));
        win::test::PumpUntilIdle();
        win::test::MouseMove(win::test::ScreenPoint(splitter->m_hWnd, to, 50));
        win::test::PumpUntilIdle();
        win::test::MouseUp(win::test::ScreenPoint(splitter->m_hWnd, to, 50));
        win::test::PumpUntilIdle();
    }
    CWnd host;
    std::unique_ptr<CSimpleSplitter> splitter;
};
} // namespace

TEST_F(Splitter, startsWithEqualSharesAndTakesSizesInProportion)
{
    Make(3);
    EXPECT_EQ(Sizes(), (std::vector<int>{10923, 10923, 10922}));
    EXPECT_FALSE(host.GetExStyle() & WS_EX_CLIENTEDGE) << "the parent's sunken edge goes";
    splitter.reset();
    Make(2);
    const int oneToThree[] = {1, 3};
    EXPECT_TRUE(splitter->SetSizes(oneToThree));
    EXPECT_EQ(Sizes(), (std::vector<int>{8192, 24576}));
    const int nothing[] = {0, 0};
    EXPECT_FALSE(splitter->SetSizes(nothing)) << "a sum of 0 is refused";
    EXPECT_EQ(Sizes(), (std::vector<int>{8192, 24576}));
    // 300 wide: 296 to share; pane 0 gets a quarter, 74 pixels.
    EXPECT_EQ(splitter->GetPosition(1), 74 + 4);
    EXPECT_EQ(splitter->GetPosition(2), 304) << "the end lies one bar past the client area";
}

TEST_F(Splitter, shrinkingRaisesAPaneToTheMinimumAndTooSmallGivesMinimumsInOrder)
{
    Make(3);
    CStatic panes[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(splitter->CreatePane(i, &panes[i], SS_LEFT, 0, u"Static"));
    EXPECT_EQ(panes[1].GetDlgCtrlID(), 0xE901);
    const int sizes[] = {2, 2, 6};
    ASSERT_TRUE(splitter->SetSizes(sizes));
    EXPECT_EQ(Sizes(), (std::vector<int>{6554, 6554, 19660}));
    Resize(150, 120);
    // 142 to share: 28 pixels would be under 30, so both small panes take 30
    // and the third gives up the room.
    EXPECT_EQ(Sizes(), (std::vector<int>{6923, 6923, 18922}));
    EXPECT_EQ(splitter->GetPosition(1), 34);
    EXPECT_EQ(splitter->GetPosition(2), 68);
    CRect rect;
    panes[0].GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 30);
    panes[2].GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 150 - 68);

    Resize(50, 120);
    EXPECT_EQ(Sizes(), (std::vector<int>{23406, 9362, 0})) << "minimum shares while they last";
}

TEST_F(Splitter, barsStopAtTheMinimumFromTheirNeighbours)
{
    Make(2);
    ASSERT_EQ(splitter->GetPosition(1), 152);
    Drag(150, 5);
    EXPECT_FALSE(splitter->IsDragging());
    EXPECT_EQ(splitter->GetPosition(1), 34) << "30 pixels and a bar from the left";
    EXPECT_EQ(Sizes()[0], (30 * 32768 + 148) / 296);
    Drag(32, 295);
    EXPECT_EQ(splitter->GetPosition(1), 304 - 30 - 4) << "30 pixels and a bar from the end";

    // A press beyond the last bar starts nothing.
    win::test::MouseDown(win::test::ScreenPoint(splitter->m_hWnd, 290, 50));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(splitter->IsDragging());
    win::test::MouseUp(win::test::ScreenPoint(splitter->m_hWnd, 290, 50));
    win::test::PumpUntilIdle();
}

TEST_F(Splitter, stacksPanesAndPaintsItsBars)
{
    Make(2, CSimpleSplitter::kStacked);
    CStatic top, bottom;
    ASSERT_TRUE(top.Create(u"top", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), splitter.get(), 1));
    ASSERT_TRUE(bottom.Create(u"bottom", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), splitter.get(), 2));
    splitter->SetPane(0, &top);
    splitter->SetPane(1, &bottom);
    EXPECT_EQ(splitter->GetPane(1), &bottom);
    CRect rect;
    top.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 300);
    EXPECT_EQ(rect.Height(), (120 - 4 + 1) / 2);
    splitter->SetActivePane(1);
    int active = -1;
    EXPECT_EQ(splitter->GetActivePane(&active), &bottom);
    EXPECT_EQ(active, 1);
    win::test::Image img = win::test::RenderWindow(host.m_hWnd);
    const int bar = splitter->GetPosition(1) - 2;
    EXPECT_EQ(img.At(150, bar), GetSysColor(COLOR_BTNFACE));
    win::test::SavePng(img, uitest::PngPath("splitter"));
}

} // namespace simple_splitter_test
