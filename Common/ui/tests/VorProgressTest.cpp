#include "Common/ui/VorProgress.h"

#include "UiTestSupport.h"

namespace vor_progress_test {

namespace
{
const COLORREF kBar = RGB(255, 102, 0);
const COLORREF kTrack = RGB(255, 255, 255);

// Answers the static-control colour message with a brush of its own, or none.
class CBarParent : public CWnd
{
public:
    HBRUSH brush = nullptr;
    bool answer = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTLCOLORSTATIC)
            return answer ? reinterpret_cast<LRESULT>(brush) : 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CapsuleBar : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 300, 100, nullptr, nullptr));
        win::test::UseTestClock();
        ASSERT_TRUE(bar.Create(CRect(10, 10, 210, 30), &parent, 77));
        EXPECT_FALSE(bar.IsWindowVisible()) << "made hidden";
        bar.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    void Tick(int ms)
    {
        win::test::AdvanceClock(static_cast<std::uint64_t>(ms));
        win::test::PumpUntilIdle();
    }
    win::test::Image Render()
    {
        bar.Invalidate(FALSE);
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(bar.m_hWnd);
    }
    CBarParent parent;
    CVorProgress bar;
};
} // namespace

TEST_F(CapsuleBar, glidesUpByAFifthOfTheRangeEvery100Ms)
{
    bar.SetRange(0, 100);
    bar.SetPos(60);
    EXPECT_EQ(bar.GetShownPos(), 0);
    EXPECT_EQ(bar.GetTargetPos(), 60);
    for (int expected : {20, 40, 60, 60})
    {
        Tick(100);
        EXPECT_EQ(bar.GetShownPos(), expected);
    }
    bar.SetPos(30);
    EXPECT_EQ(bar.GetShownPos(), 30) << "lower shows at once";
    bar.SetPos(90, /*immediate=*/true);
    EXPECT_EQ(bar.GetShownPos(), 90);
    bar.SetPos(500, true);
    EXPECT_EQ(bar.GetShownPos(), 100) << "clamped";

    bar.SetRange(0, 9);
    EXPECT_EQ(bar.GetShownPos(), 9) << "above the new maximum";
    bar.SetPos(0);
    bar.SetPos(9);
    for (int expected : {2, 4, 6, 8, 9})
    {
        Tick(100);
        EXPECT_EQ(bar.GetShownPos(), expected);
    }
    // A range narrower than five still arrives, a step at a time.
    bar.SetRange(0, 3);
    bar.SetPos(0);
    bar.SetPos(3);
    Tick(100);
    Tick(100);
    Tick(100);
    EXPECT_EQ(bar.GetShownPos(), 3);
    bar.SetRange(5, 2);
    bar.SetPos(3, true);
    EXPECT_EQ(bar.GetShownPos(), 3) << "a reversed range was ignored";
}

TEST_F(CapsuleBar, marqueeSweepsAndIgnoresPositions)
{
    bar.SetRange(0, 100);
    bar.SetPos(40, true);
    bar.StartMarquee();
    EXPECT_TRUE(bar.IsMarquee());
    EXPECT_EQ(bar.GetShownPos(), 0);
    bar.SetPos(70, true);
    bar.SetRange(0, 500);
    EXPECT_EQ(bar.GetShownPos(), 0) << "SetPos ignored";
    Tick(90);
    EXPECT_EQ(bar.GetShownPos(), 1);
    for (int i = 0; i < 30; ++i)
        Tick(90);
    EXPECT_EQ(bar.GetShownPos(), 0) << "wrapped after 30: SetRange was ignored too";
    Tick(90);
    Tick(90);
    win::test::Image sweeping = Render();
    bar.StopMarquee();
    EXPECT_FALSE(bar.IsMarquee());
    EXPECT_EQ(bar.GetShownPos(), 0);
    bar.SetPos(0, true); // nothing for the glide to go to
    Tick(90);
    Tick(90);
    EXPECT_EQ(bar.GetShownPos(), 0) << "the marquee timer is gone";
    bar.SetPos(15, true);
    EXPECT_EQ(bar.GetShownPos(), 15) << "0..30 stays until a range is set";
    win::test::SavePng(uitest::Scaled(sweeping, 2), uitest::PngPath("capsule-marquee"));
}

TEST_F(CapsuleBar, drawsTheLengthAsPositionOverMaximumOfTheWidth)
{
    bar.SetRange(0, 100);
    bar.SetPos(50, true);
    win::test::Image half = Render();
    EXPECT_EQ(half.At(0, 0), RGB(0, 0, 0)) << "black without a brush from the parent";
    parent.brush = CreateSolidBrush(RGB(0, 90, 0));
    parent.answer = true;
    EXPECT_EQ(Render().At(0, 0), RGB(0, 90, 0)) << "the parent's brush";
    parent.answer = false;
    DeleteObject(parent.brush);
    EXPECT_EQ(half.At(50, 10), kBar);
    EXPECT_EQ(half.At(150, 10), kTrack);
    EXPECT_EQ(half.At(3, 10), kBar) << "the left cap";
    EXPECT_EQ(half.At(196, 10), kTrack) << "the right cap";

    // A minimum above 0 does not enter: 75 of 100 is three quarters of the width.
    bar.SetRange(50, 100);
    bar.SetPos(75, true);
    win::test::Image quarter = Render();
    EXPECT_EQ(quarter.At(140, 10), kBar);
    EXPECT_EQ(quarter.At(160, 10), kTrack);

    bar.SetRange(0, 100);
    bar.SetPos(100, true);
    win::test::Image full = Render();
    EXPECT_EQ(full.At(196, 10), kBar) << "the whole right cap";

    // A maximum of 0 or less draws an empty bar.
    bar.SetRange(-10, 0);
    bar.SetPos(-5, true);
    win::test::Image none = Render();
    EXPECT_EQ(uitest::InkOf(none, kBar).right, 0);
    EXPECT_EQ(none.At(100, 10), kTrack);

    bar.SetRange(0, 100);
    bar.SetPos(30, true);
    bar.SetBarColor(RGB(0, 120, 215));
    bar.SetTrackColor(RGB(230, 230, 230));
    win::test::Image coloured = Render();
    EXPECT_EQ(coloured.At(30, 10), RGB(0, 120, 215));
    EXPECT_EQ(coloured.At(100, 10), RGB(230, 230, 230));
    win::test::SavePng(uitest::Scaled(uitest::Column({half, quarter, full, none, coloured}), 2),
                       uitest::PngPath("capsule"));
}

} // namespace vor_progress_test
