#include "GdiSupport.h"

#include "Platform/windows/GdiPlus.h"

#include <cmath>

namespace gdi_plus_test {

namespace
{
using namespace Gdiplus;
using support::Canvas;

class TheGdiPlusLayer : public support::WindowTest
{
};

int Red(COLORREF c) { return GetRValue(c); }
} // namespace

TEST_F(TheGdiPlusLayer, fillsAndFramesRectanglesOnTheDcsPixels)
{
    Canvas c(30, 30);
    Graphics g(c.dc);
    SolidBrush black(Color(255, 0, 0, 0));
    ASSERT_EQ(g.FillRectangle(&black, 2, 3, 10, 10), Ok);
    RECT ink = c.Ink(RGB(255, 255, 255));
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.right, 12);
    EXPECT_EQ(ink.bottom, 13);

    Canvas frame(30, 30);
    Graphics gf(frame.dc);
    Pen pen(Color(255, 255, 0, 0));
    ASSERT_EQ(gf.DrawRectangle(&pen, 2, 2, 10, 10), Ok);
    ink = frame.Ink(RGB(255, 255, 255));
    EXPECT_EQ(ink.right - ink.left, 11) << "an outline covers width + 1 pixels";
    EXPECT_EQ(frame.At(7, 7), RGB(255, 255, 255));
    EXPECT_EQ(frame.At(2, 7), RGB(255, 0, 0));

    EXPECT_EQ(g.FillRectangle(static_cast<const Brush*>(nullptr), 0, 0, 1, 1), InvalidParameter);
}

TEST_F(TheGdiPlusLayer, blendsAlphaOverTheDcAndFollowsItsOrigin)
{
    Canvas c(20, 20, RGB(0, 0, 0));
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    Graphics g(c.dc);
    SolidBrush half(Color(128, 255, 255, 255));
    g.FillRectangle(&half, 0, 0, 4, 4);
    EXPECT_EQ(c.At(4, 4), RGB(0, 0, 0));
    EXPECT_NEAR(Red(c.At(5, 5)), 128, 2);
    EXPECT_NEAR(Red(c.At(8, 8)), 128, 2);
    EXPECT_EQ(c.At(9, 9), RGB(0, 0, 0));
}

TEST_F(TheGdiPlusLayer, runsLinearGradientsFromTheFirstColourToTheSecond)
{
    struct Case
    {
        LinearGradientMode mode;
        bool vertical;
    } cases[] = {{LinearGradientModeHorizontal, false}, {LinearGradientModeVertical, true}};
    for (const auto& k : cases)
    {
        Canvas c(101, 101);
        Graphics g(c.dc);
        LinearGradientBrush b(Rect(0, 0, 100, 100), Color(255, 0, 0, 0), Color(255, 200, 0, 0), k.mode);
        g.FillRectangle(&b, 0, 0, 100, 100);
        auto at = [&](int t) { return Red(k.vertical ? c.At(50, t) : c.At(t, 50)); };
        EXPECT_LE(at(0), 3);
        EXPECT_NEAR(at(50), 100, 4);
        EXPECT_GE(at(99), 195);
        for (int t = 1; t < 100; ++t)
            ASSERT_GE(at(t), at(t - 1)) << t;
    }
    // From point to point, transparent at the start: the glow strip of a button.
    Canvas strip(20, 10, RGB(0, 0, 0));
    Graphics gs(strip.dc);
    LinearGradientBrush glow(Point(14, 0), Point(20, 0), Color(0, 255, 255, 255), Color(255, 255, 255, 255));
    gs.FillRectangle(&glow, 15, 0, 5, 10);
    EXPECT_EQ(strip.At(14, 5), RGB(0, 0, 0));
    EXPECT_LT(Red(strip.At(15, 5)), Red(strip.At(19, 5)));
    EXPECT_GT(Red(strip.At(19, 5)), 180);
}

TEST_F(TheGdiPlusLayer, smoothsEdgesOnlyWhenAsked)
{
    auto greys = [](SmoothingMode mode) {
        Canvas c(40, 40);
        Graphics g(c.dc);
        g.SetSmoothingMode(mode);
        SolidBrush black(Color(255, 0, 0, 0));
        g.FillEllipse(&black, 5, 5, 30, 30);
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                n += c.At(x, y) != RGB(0, 0, 0) && c.At(x, y) != RGB(255, 255, 255);
        return n;
    };
    EXPECT_EQ(greys(SmoothingModeNone), 0);
    EXPECT_GT(greys(SmoothingModeAntiAlias), 20);
}

TEST_F(TheGdiPlusLayer, fillsRoundedPathsAndPolygonsAndClips)
{
    Canvas c(40, 40);
    Graphics g(c.dc);
    GraphicsPath path;
    const int d = 10; // corner diameter
    path.AddArc(0, 0, d, d, 180, 90);
    path.AddArc(39 - d, 0, d, d, 270, 90);
    path.AddArc(39 - d, 39 - d, d, d, 0, 90);
    path.AddArc(0, 39 - d, d, d, 90, 90);
    path.CloseFigure();
    SolidBrush black(Color(255, 0, 0, 0));
    ASSERT_EQ(g.FillPath(&black, &path), Ok);
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255)) << "the corner is rounded off";
    EXPECT_EQ(c.At(20, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(20, 20), RGB(0, 0, 0));
    RectF bounds;
    path.GetBounds(&bounds);
    EXPECT_NEAR(bounds.Width, 39, 0.01);

    Canvas tri(40, 40);
    Graphics gt(tri.dc);
    gt.SetClip(Rect(0, 0, 20, 40));
    Point points[] = {{0, 0}, {39, 0}, {0, 39}};
    gt.FillPolygon(&black, points, 3);
    EXPECT_EQ(tri.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(tri.At(25, 2), RGB(255, 255, 255)) << "clipped away";
    EXPECT_EQ(tri.At(15, 30), RGB(255, 255, 255)) << "outside the triangle";
    EXPECT_EQ(gt.FillPolygon(&black, points, 2), InvalidParameter);
}

TEST_F(TheGdiPlusLayer, drawsTextInsideItsLayoutAndMeasuresIt)
{
    Canvas c(120, 40);
    Graphics g(c.dc);
    Font font(u"Tahoma", 10.0f, FontStyleRegular, UnitPoint);
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    SolidBrush black(Color(255, 0, 0, 0));
    ASSERT_EQ(g.DrawString(u"Lumio", -1, &font, RectF(0, 0, 120, 40), &centred, &black), Ok);
    RECT ink = c.Ink(RGB(255, 255, 255));
    ASSERT_LT(ink.left, ink.right);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 4);

    RectF one, two, spaced;
    g.MeasureString(u"Lumio", -1, &font, PointF(0, 0), nullptr, &one);
    g.MeasureString(u"Lumio Lumio", -1, &font, PointF(0, 0), nullptr, &two);
    StringFormat trailing(StringFormatFlagsMeasureTrailingSpaces);
    g.MeasureString(u"Lumio  ", -1, &font, PointF(0, 0), &trailing, &spaced);
    EXPECT_GT(one.Width, 20);
    EXPECT_GT(two.Width, 2 * one.Width);
    EXPECT_GT(spaced.Width, one.Width);

    // The font of a DC is the one selected into it.
    HFONT bold = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(c.dc, bold);
    Font fromDc(c.dc);
    EXPECT_EQ(fromDc.logfont.lfWeight, FW_BOLD);
    EXPECT_EQ(fromDc.GetPixelSize(), 20);
    SelectObject(c.dc, old);
    DeleteObject(bold);
}

TEST_F(TheGdiPlusLayer, paintsIntoBitmapsAndDrawsThemOver)
{
    Bitmap bitmap(10, 10, PixelFormat32bppARGB);
    Color px;
    ASSERT_EQ(bitmap.GetPixel(3, 3, &px), Ok);
    EXPECT_EQ(px.GetA(), 0) << "a new bitmap is transparent";
    {
        Graphics g(&bitmap);
        SolidBrush red(Color(128, 255, 0, 0));
        g.FillRectangle(&red, 0, 0, 5, 10);
    }
    bitmap.GetPixel(2, 2, &px);
    EXPECT_EQ(px.GetA(), 128);
    EXPECT_NEAR(px.GetR(), 255, 2);
    EXPECT_EQ(bitmap.GetPixel(10, 0, &px), InvalidParameter);

    Canvas c(10, 10, RGB(0, 0, 255));
    Graphics g(c.dc);
    ASSERT_EQ(g.DrawImage(&bitmap, 0, 0), Ok);
    EXPECT_NEAR(Red(c.At(2, 2)), 128, 2);
    EXPECT_NEAR(GetBValue(c.At(2, 2)), 127, 2);
    EXPECT_EQ(c.At(7, 2), RGB(0, 0, 255));

    HBITMAP section = nullptr;
    ASSERT_EQ(bitmap.GetHBITMAP(Color(255, 0, 0, 0), &section), Ok);
    Bitmap back(section, nullptr);
    back.GetPixel(2, 2, &px);
    EXPECT_EQ(px.GetA(), 255);
    EXPECT_NEAR(px.GetR(), 128, 2);
    DeleteObject(section);
}

} // namespace gdi_plus_test
