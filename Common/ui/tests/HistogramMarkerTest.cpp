#include "Common/ui/HistogramMarker.h"

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <cmath>

namespace histogram_marker_test {

namespace
{
struct Sent
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Keeps the strip's messages.
class CMarkerParent : public CWnd
{
public:
    std::vector<Sent> sent;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_MARKER_MOVED && message <= WM_MARKER_CONTEXTMENU)
            sent.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class LevelsMarkers : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 30, 30, 320, 80, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    // A 270 × 12 strip: track from x 10, 250 pixels wide for 0..255.
    BOOL Make(CHistogramMarker& strip, int w = 270, int h = 12)
    {
        CStatic place;
        place.Create(u"", WS_CHILD, CRect(CPoint(20, 30), CSize(w, h)), &parent, 77);
        const BOOL made = strip.CreateInPlaceOf(&place, 78);
        win::test::PumpUntilIdle();
        return made;
    }
    POINT At(const CHistogramMarker& strip, int x, int y) { return win::test::ScreenPoint(strip.m_hWnd, x, y); }
    CMarkerParent parent;
};
} // namespace

TEST_F(LevelsMarkers, turnTheMiddleMarkerIntoAGammaAndBack)
{
    CHistogramMarker strip;
    EXPECT_NEAR(strip.GetGamma(), std::pow(10.0, -(254.0 / 253.0 - 1.0)), 1e-12);
    EXPECT_NEAR(strip.GetGamma(), 0.9909, 0.0001) << "the default middle 128 is not quite gamma 1";

    strip.SetGamma(1.0);
    EXPECT_EQ(strip.GetMiddle(), 127);
    EXPECT_DOUBLE_EQ(strip.GetMidRatio(), 127.0 / 255.0);

    struct Case
    {
        int black, white;
        double gamma;
        int middle;
        double gammaBack;
    };
    const Case cases[] = {
        {0, 255, 10.0, 1, 10.0},           // right after black
        {0, 255, 0.1, 254, 0.1},           // right before white
        {10, 12, 1.0, 11, 10.0},           // one place between: always 10
        {50, 150, 1.0, 100, std::pow(10.0, -(2.0 * 49 / 98 - 1))},
    };
    for (const Case& c : cases)
    {
        strip.SetMarkers(c.black, c.white, c.gamma);
        EXPECT_EQ(strip.GetMiddle(), c.middle) << c.black << ".." << c.white << " at " << c.gamma;
        EXPECT_NEAR(strip.GetGamma(), c.gammaBack, 1e-9) << c.black << ".." << c.white;
    }

    // A gamma of 0 or less has no place on the scale: refused.
    strip.SetMarkers(0, 255, 1.0);
    for (double bad : {0.0, -1.0, std::nan("")})
    {
        strip.SetGamma(bad);
        strip.SetMarkers(3, 4, bad);
        EXPECT_EQ(strip.GetMiddle(), 127);
        EXPECT_EQ(strip.GetBlack(), 0);
    }
    // SetGamma keeps the middle marker strictly inside.
    strip.SetMarkers(0, 255, 1.0);
    strip.SetGamma(1e9);
    EXPECT_EQ(strip.GetMiddle(), 1);
    strip.SetGamma(1e-9);
    EXPECT_EQ(strip.GetMiddle(), 254);
}

TEST_F(LevelsMarkers, clampEachMarkerAndLetTheMiddleFollowAtItsRatio)
{
    CHistogramMarker strip;
    strip.SetMarkers(0, 200, 1.0); // middle 100, ratio 0.5
    EXPECT_EQ(strip.SetMarker(CHistogramMarker::kBlack, 250), 199) << "the middle's lower bound was last";
    EXPECT_EQ(strip.GetBlack(), 198) << "black stops at white - 2";
    EXPECT_EQ(strip.GetMiddle(), 199) << "the middle follows and stays inside";

    strip.SetMarkers(0, 200, 1.0);
    strip.SetMarker(CHistogramMarker::kBlack, 100);
    EXPECT_EQ(strip.GetMiddle(), 150) << "half way between 100 and 200";
    strip.SetMarker(CHistogramMarker::kWhite, 400);
    EXPECT_EQ(strip.GetWhite(), 255);
    EXPECT_EQ(strip.GetMiddle(), 177);
    strip.SetMarker(CHistogramMarker::kWhite, 0);
    EXPECT_EQ(strip.GetWhite(), 102) << "white stays 2 above black";
    strip.SetMarker(CHistogramMarker::kMiddle, 500);
    EXPECT_EQ(strip.GetMiddle(), 101);
    strip.SetMarker(CHistogramMarker::kMiddle, -5);
    EXPECT_EQ(strip.GetMiddle(), 101);
    strip.SetMarker(CHistogramMarker::kBlack, -20);
    EXPECT_EQ(strip.GetBlack(), 0);

    // Without keepRatio the middle stays where it is.
    strip.keepRatio = FALSE;
    strip.SetMarkers(0, 200, 1.0);
    strip.SetMarker(CHistogramMarker::kBlack, 50);
    EXPECT_EQ(strip.GetMiddle(), 100);
}

TEST_F(LevelsMarkers, refuseAStripWithNoTrackBetweenItsEnds)
{
    CHistogramMarker tooNarrow;
    EXPECT_FALSE(Make(tooNarrow, 20, 12)) << "20 - 24 + 4 = 0 pixels of track";
    EXPECT_EQ(tooNarrow.m_hWnd, nullptr);
    CHistogramMarker justWide;
    EXPECT_TRUE(Make(justWide, 21, 12));
    EXPECT_NE(parent.GetDlgItem(78), nullptr);
    EXPECT_EQ(parent.GetDlgItem(77), nullptr) << "the placeholder is gone";
}

TEST_F(LevelsMarkers, moveTheNearestMarkerOnAClickAndTellTheParent)
{
    CHistogramMarker strip;
    ASSERT_TRUE(Make(strip));
    EXPECT_EQ(strip.XOfValue(0), 10);
    EXPECT_EQ(strip.XOfValue(255), 260);
    EXPECT_EQ(strip.ValueAtX(135, 0), 127);

    // A click on the black marker at its own value sends nothing.
    win::test::Click(At(strip, 10, 10));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(parent.sent.empty());

    // Between black and middle, nearer to black, on no triangle.
    win::test::Click(At(strip, 40, 2));
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.sent.size(), 1u);
    EXPECT_EQ(parent.sent[0].message, WM_MARKER_MOVED);
    EXPECT_EQ(LOWORD(parent.sent[0].lParam), CHistogramMarker::kBlack);
    EXPECT_EQ(HIWORD(parent.sent[0].lParam), 30);
    EXPECT_EQ(strip.GetBlack(), 30);
    EXPECT_EQ(HIWORD(parent.sent[0].wParam), strip.GetMiddle());
    EXPECT_EQ(LOWORD(parent.sent[0].wParam), 1) << "keepRatio";
    EXPECT_EQ(strip.GetDragMarker(), 0) << "released";

    // Drag the white marker left: a report on every move, changed or not.
    parent.sent.clear();
    const int whiteX = strip.XOfValue(strip.GetWhite());
    win::test::MouseDown(At(strip, whiteX, 8));
    win::test::PumpUntilIdle();
    EXPECT_EQ(strip.GetDragMarker(), CHistogramMarker::kWhite);
    win::test::MouseMove(At(strip, 210, 8));
    win::test::MouseMove(At(strip, 210, 9));
    win::test::MouseUp(At(strip, 210, 9));
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.sent.size(), 2u);
    EXPECT_EQ(HIWORD(parent.sent[1].lParam), 204);
    EXPECT_EQ(strip.GetWhite(), 204);

    // With limits on, a white marker stays 3 above whiteLimit.
    strip.limitsOn = TRUE;
    strip.whiteLimit = 100;
    EXPECT_EQ(strip.ValueAtX(strip.XOfValue(50), CHistogramMarker::kWhite), 103);
    strip.blackLimit = 60;
    EXPECT_EQ(strip.ValueAtX(strip.XOfValue(200), CHistogramMarker::kBlack), 59);
    EXPECT_EQ(strip.ValueAtX(210, CHistogramMarker::kMiddle), 204) << "no limits for the middle";
}

TEST_F(LevelsMarkers, reportTheMarkerUnderADoubleClickOrAMenuRequest)
{
    CHistogramMarker strip;
    ASSERT_TRUE(Make(strip));
    strip.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(strip.XOfValue(128), 6));
    strip.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(60, 6));
    const POINT menuAt = At(strip, strip.XOfValue(255), 9);
    strip.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(strip.m_hWnd), MAKELPARAM(menuAt.x, menuAt.y));
    ASSERT_EQ(parent.sent.size(), 3u);
    EXPECT_EQ(parent.sent[0].message, WM_MARKER_DBLCLK);
    EXPECT_EQ(parent.sent[0].lParam, MAKELPARAM(CHistogramMarker::kMiddle, 128));
    EXPECT_EQ(parent.sent[1].lParam, MAKELPARAM(0, 0)) << "no nearest-marker fallback";
    EXPECT_EQ(parent.sent[2].message, WM_MARKER_CONTEXTMENU);
    EXPECT_EQ(parent.sent[2].lParam, MAKELPARAM(CHistogramMarker::kWhite, 255));
    EXPECT_EQ(strip.GetBlack(), 0);
}

TEST_F(LevelsMarkers, paintTheTrackLineAndThreeTriangles)
{
    CHistogramMarker strip;
    ASSERT_TRUE(Make(strip));
    strip.SetMarkers(40, 220, 1.0);
    strip.UpdateWindow();
    win::test::PumpUntilIdle();
    const win::test::Image img = win::test::RenderWindow(strip.m_hWnd);
    win::test::SavePng(uitest::Scaled(img, 3), uitest::PngPath("levels-markers"));
    // The parent's background shows through where nothing is drawn.
    const COLORREF face = win::test::RenderWindow(parent.m_hWnd).At(5, 5);
    EXPECT_EQ(img.At(9, 0), face);
    EXPECT_EQ(img.At(10, 0), RGB(0, 0, 0));
    EXPECT_EQ(img.At(260, 0), RGB(0, 0, 0));
    EXPECT_EQ(img.At(261, 0), face);
    struct Case
    {
        int value;
        COLORREF fill;
    };
    for (const Case c : {Case{40, RGB(0, 0, 0)}, Case{strip.GetMiddle(), RGB(127, 127, 127)},
                         Case{220, RGB(255, 255, 255)}})
    {
        const int x = strip.XOfValue(c.value);
        EXPECT_EQ(img.At(x, 8), c.fill) << c.value;
        EXPECT_EQ(img.At(x, 11), RGB(0, 0, 0)) << "the base line is outlined";
        EXPECT_EQ(img.At(x - 7, 4), face) << "outside the triangle";
    }
}

} // namespace histogram_marker_test
