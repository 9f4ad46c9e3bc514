#include "Common/ui/CurveControl.h"

#include "Common/imaging/ImageHistogram.h"
#include "Platform/mfc/Wnd.h"
#include "UiTestSupport.h"

namespace curve_control_test {

namespace
{
// Counts the control's change reports.
class CCurveParent : public CWnd
{
public:
    int changes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kCurveChanged)
            ++changes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

constexpr int kSize = 256;

class CurveControls : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(RegisterCurveControlClass(nullptr));
        ASSERT_TRUE(RegisterCurveControlClass(nullptr)) << "again is harmless";
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 400, nullptr, nullptr));
        control = CreateWindowExW(0, kCurveControlClass, u"", WS_CHILD | WS_VISIBLE, 20, 20, kSize, kSize,
                                  parent.m_hWnd, nullptr, nullptr, nullptr);
        ASSERT_TRUE(control);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (control)
            DestroyWindow(control);
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    std::vector<POINT> Points()
    {
        std::vector<POINT> out(256);
        int count = -1;
        SendMessageW(control, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(out.data()));
        out.resize(static_cast<std::size_t>(std::max(count, 0)));
        return out;
    }
    void Press(POINT p)
    {
        win::test::MouseDown(win::test::ScreenPoint(control, p.x, p.y));
        win::test::PumpUntilIdle();
    }
    void Move(POINT p)
    {
        win::test::MouseMove(win::test::ScreenPoint(control, p.x, p.y));
        win::test::PumpUntilIdle();
    }
    void Release(POINT p)
    {
        win::test::MouseUp(win::test::ScreenPoint(control, p.x, p.y));
        win::test::PumpUntilIdle();
    }
    void Drag(POINT from, POINT to)
    {
        Press(from);
        Move(to);
        Release(to);
    }
    CCurveParent parent;
    HWND control = nullptr;
};
} // namespace

TEST_F(CurveControls, resetInTheBlackModeIsTheDiagonalAndTheTableFollowsIt)
{
    SendMessageW(control, kCurveReset, 0, 0);
    const std::vector<POINT> points = Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, kSize);
    EXPECT_EQ(points[1].x, kSize);
    EXPECT_EQ(points[1].y, 0);
    int table[256] = {};
    ASSERT_EQ(SendMessageW(control, kCurveGetTable, 256, reinterpret_cast<LPARAM>(table)), 1);
    for (int i = 0; i < 256; i += 17)
        EXPECT_EQ(table[i], i) << i;

    // In a colour mode the reset line is flat across the middle.
    SendMessageW(control, kCurveSetBackground, 0, kCurveHueSaturation);
    SendMessageW(control, kCurveReset, 0, 0);
    const std::vector<POINT> flat = Points();
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[0].y, kSize / 2);
    EXPECT_EQ(flat[1].y, kSize / 2);
    EXPECT_EQ(parent.changes, 0) << "the owner's own changes are not reported";
}

TEST_F(CurveControls, clicksAddPointsExceptWhereOneHasTheSameX)
{
    Press(POINT{100, 60});
    Release(POINT{100, 60});
    std::vector<POINT> points = Points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 100);
    EXPECT_EQ(points[1].y, 60);
    EXPECT_EQ(parent.changes, 1);

    // Same x, far from the point's square: nothing is added.
    Press(POINT{100, 200});
    Release(POINT{100, 200});
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_EQ(parent.changes, 1);

    // The curve passes through the new point: the table's entry there is 256 - 60.
    int table[256] = {};
    SendMessageW(control, kCurveGetTable, 256, reinterpret_cast<LPARAM>(table));
    EXPECT_EQ(table[100], kSize - 60);
}

TEST_F(CurveControls, aPointDraggedOutIsRemovedButAnEndPointStaysAtTheEdge)
{
    Press(POINT{128, 100});
    Release(POINT{128, 100});
    ASSERT_EQ(Points().size(), 3u);
    parent.changes = 0;

    // Dragged within the control the point follows, limited to lie between its neighbours.
    Drag(POINT{130, 102}, POINT{300, 150});
    std::vector<POINT> points = Points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, kSize - 1) << "strictly left of the last point";
    EXPECT_EQ(points[1].y, 150);
    EXPECT_GE(parent.changes, 1);

    // Released above the top: gone.
    parent.changes = 0;
    Drag(POINT{kSize - 1, 150}, POINT{kSize - 1, -30});
    EXPECT_EQ(Points().size(), 2u);
    EXPECT_GE(parent.changes, 2) << "the move and the removal";

    // An end point dragged out stays, held at the edge.
    Drag(POINT{1, kSize - 1}, POINT{1, kSize + 40});
    points = Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].y, kSize);
}

TEST_F(CurveControls, theOffsetMovesEveryPointOnceAndReports)
{
    SendMessageW(control, kCurveMoveOffset, 0, 10);
    std::vector<POINT> points = Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].y, kSize - 10);
    EXPECT_EQ(points[1].y, -10);
    EXPECT_EQ(parent.changes, 1);
    SendMessageW(control, kCurveMoveOffset, 0, 10);
    EXPECT_EQ(Points()[0].y, kSize - 10) << "the same offset again does nothing";
    EXPECT_EQ(parent.changes, 1);
    // Storing the offset alone moves nothing; a later move counts from it.
    SendMessageW(control, kCurveSetOffset, 0, 0);
    SendMessageW(control, kCurveMoveOffset, 0, 5);
    EXPECT_EQ(Points()[0].y, kSize - 15);
    EXPECT_EQ(SendMessageW(control, kCurveReset, 0, 0), 0);
    SendMessageW(control, kCurveMoveOffset, 0, 0);
    EXPECT_EQ(Points()[0].y, kSize) << "reset set the offset back to 0";
}

TEST_F(CurveControls, inAColourModeTheEndsStayAtOneHeight)
{
    SendMessageW(control, kCurveSetBackground, 0, kCurveHueSaturation);
    SendMessageW(control, kCurveReset, 0, 0);
    Drag(POINT{1, kSize / 2}, POINT{1, 20});
    std::vector<POINT> points = Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].y, 20);
    EXPECT_EQ(points[1].y, 20) << "the right end follows the left";
    Drag(POINT{kSize - 1, 20}, POINT{kSize - 1, 200});
    points = Points();
    EXPECT_EQ(points[0].y, 200);
    EXPECT_EQ(points[1].y, 200);
}

TEST_F(CurveControls, pointListsOfTwoTo256AreTakenOthersRefused)
{
    std::vector<POINT> many;
    for (int i = 0; i < 257; ++i)
        many.push_back(POINT{i, 255 - i});
    EXPECT_EQ(SendMessageW(control, kCurveSetPoints, 1, reinterpret_cast<LPARAM>(many.data())), 0);
    EXPECT_EQ(SendMessageW(control, kCurveSetPoints, 257, reinterpret_cast<LPARAM>(many.data())), 0);
    EXPECT_EQ(SendMessageW(control, kCurveSetPoints, 2, 0), 0);
    EXPECT_EQ(Points().size(), 2u);
    EXPECT_EQ(Points()[0].y, kSize) << "the refused lists left the points alone";

    // Given out of order, kept in x order.
    const POINT three[] = {{200, 10}, {0, 250}, {100, 90}};
    EXPECT_EQ(SendMessageW(control, kCurveSetPoints, 3, reinterpret_cast<LPARAM>(three)), 1);
    std::vector<POINT> points = Points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1].x, 100);
    EXPECT_EQ(points[2].x, 200);

    // Full: a click adds nothing more.
    EXPECT_EQ(SendMessageW(control, kCurveSetPoints, 256, reinterpret_cast<LPARAM>(many.data())), 1);
    ASSERT_EQ(Points().size(), 256u);
    parent.changes = 0;
    Press(POINT{kSize - 1, 20});
    Release(POINT{kSize - 1, 20});
    EXPECT_EQ(Points().size(), 256u);
}

TEST_F(CurveControls, drawTheHistogramOnlyFromAValidSource)
{
    const COLORREF red = RGB(215, 0, 0);
    SendMessageW(control, kCurveSetChannel, 0, 0);
    SendMessageW(control, kCurveShowHistogram, 0, 1);
    CImageHistogram empty;
    SendMessageW(control, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&empty));
    InvalidateRect(control, nullptr, FALSE);
    win::test::PumpUntilIdle();
    win::test::Image none = win::test::RenderWindow(control);
    EXPECT_EQ(uitest::InkOf(none, red).right, 0) << "no histogram without valid data";
    EXPECT_EQ(none.At(5, 5), RGB(0, 0, 0)) << "black background";
    EXPECT_EQ(none.At(0, 100), RGB(100, 100, 100)) << "the grid's first column";
    EXPECT_EQ(none.At(32, 100), RGB(100, 100, 100)) << "width / 8";

    std::vector<DWORD> counts(256, 0);
    counts[128] = 1000;
    counts[64] = 500;
    CImageHistogram histogram;
    ASSERT_TRUE(histogram.SetData(counts.data(), counts.data(), counts.data(), counts.data(), 256, 1500, 0));
    SendMessageW(control, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&histogram));
    InvalidateRect(control, nullptr, FALSE);
    win::test::PumpUntilIdle();
    win::test::Image shown = win::test::RenderWindow(control);
    const RECT ink = uitest::InkOf(shown, red);
    EXPECT_LT(ink.top, 10) << "the peak reaches the top";
    EXPECT_EQ(ink.bottom, kSize) << "filled down to the bottom";

    // The other views: gamma curve, reference, marker, a hue background.
    const double gamma = 2.2;
    SendMessageW(control, kCurveSetGamma, 0, reinterpret_cast<LPARAM>(&gamma));
    SendMessageW(control, kCurveShowGamma, 0, 1);
    std::vector<int> reference(256);
    for (int i = 0; i < 256; ++i)
        reference[static_cast<std::size_t>(i)] = 255 - i;
    SendMessageW(control, kCurveSetReference, 0, reinterpret_cast<LPARAM>(reference.data()));
    SendMessageW(control, kCurveShowReference, 1, 0);
    const float quarter = 0.25f;
    SendMessageW(control, kCurveSetMarker, 0, reinterpret_cast<LPARAM>(&quarter));
    SendMessageW(control, kCurveShowMarker, 0, 1);
    win::test::PumpUntilIdle();
    win::test::Image extras = win::test::RenderWindow(control);
    EXPECT_EQ(extras.At(64, 2), RGB(0, 0, 0)) << "the marker's black inside";
    EXPECT_EQ(extras.At(64 - 7, 0), RGB(200, 200, 200)) << "its rim";
    EXPECT_NE(uitest::InkOf(extras, RGB(255, 255, 0)).right, 0) << "gamma curve or fixed points in yellow";
    std::vector<win::test::Image> hues;
    for (int mode : {kCurveHueSaturation, kCurveHueLightness, kCurveHueShifted})
    {
        SendMessageW(control, kCurveSetBackground, 0, mode);
        SendMessageW(control, kCurveReset, 0, 0);
        win::test::PumpUntilIdle();
        hues.push_back(win::test::RenderWindow(control));
    }
    const COLORREF topLeft = hues[0].At(3, 3);
    EXPECT_GT(GetRValue(topLeft), 200) << "hue 0, full saturation: red";
    EXPECT_LT(GetGValue(topLeft), 60);
    win::test::SavePng(uitest::Row({none, shown, extras, hues[0], hues[1], hues[2]}), uitest::PngPath("curve-control"));
}

} // namespace curve_control_test
