#include "Products/Lumio/edit/tools/PickerTools.h"

#include "ToolTestSupport.h"

#include <cmath>

namespace picker_tools_test {
namespace
{
using edittest::CNoteLog;

class ThePickers : public edittest::ToolViewTest
{
};

// The point picker on the camera's photograph (102 x 205 upright, centred in
// the view): fractions x / width and 1 - y / height at the picture's edges,
// nothing outside it; hover only with trackHover; release as 22.
TEST_F(ThePickers, pointPickerReportsFractionsOfThePictureAndNothingOffIt)
{
    CPointSelectTool tool;
    CNoteLog log(2 * sizeof(double));
    view.SetTool(&tool);
    tool.Attach(&log);
    const int w = photo->GetWidth(), h = photo->GetHeight();
    ASSERT_EQ(w, 102);
    ASSERT_EQ(h, 205);
    struct Case
    {
        const char* what;
        int ix, iy;
        bool counts;
        double u, v;
    };
    const Case cases[] = {
        {"top left", 0, 0, true, 0.0, 1.0},
        {"bottom right", w - 1, h - 1, true, (w - 1.0) / w, 1.0 - (h - 1.0) / h},
        {"middle", w / 2, h / 2, true, 0.5, 1.0 - double(h / 2) / h},
        {"left of the picture", -1, 10, false, 0, 0},
        {"below the picture", 10, h, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.notes.clear();
        const POINT at = ClientOf(c.ix, c.iy);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
        Send(WM_MOUSEMOVE, MK_LBUTTON, at.x, at.y + (c.iy == h - 1 ? 0 : 0));
        Send(WM_LBUTTONUP, 0, at.x, at.y);
        if (!c.counts)
        {
            EXPECT_TRUE(log.notes.empty());
            continue;
        }
        ASSERT_EQ(log.notes.size(), 3u);
        EXPECT_EQ(log.notes[0].code, kPointPicked);
        EXPECT_EQ(log.notes[1].code, kPointPicked);
        EXPECT_EQ(log.notes[2].code, kPointReleased);
        const auto uv = log.notes[0].As<edittest::Fractions>();
        EXPECT_DOUBLE_EQ(uv[0], c.u);
        EXPECT_DOUBLE_EQ(uv[1], c.v);
    }
    // A move without the button tells nothing unless the tool tracks hovering.
    log.notes.clear();
    const POINT middle = ClientOf(w / 2, h / 2);
    Send(WM_MOUSEMOVE, 0, middle.x, middle.y);
    EXPECT_TRUE(log.notes.empty());
    tool.trackHover = 1;
    Send(WM_MOUSEMOVE, 0, middle.x + 1, middle.y);
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_EQ(log.notes[0].code, kPointHovered);
    // PickCentre: the view's client centre.
    log.notes.clear();
    EXPECT_EQ(tool.PickCentre(), 1);
    RECT client{};
    view.GetClientRect(&client);
    const POINT centre = view.ClientToImage(POINT{client.right / 2, client.bottom / 2});
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_DOUBLE_EQ(log.notes[0].As<edittest::Fractions>()[0], double(centre.x) / w);
    CPointSelectTool unattached;
    EXPECT_EQ(unattached.PickCentre(), 0);
}

// The eyedropper at 100 % averages the 3 x 3 pixels around the point (fewer
// at the picture's corner), at 200 % it reads the one pixel; with the
// button down after a press it says 1, otherwise 8; outside the picture it
// says nothing.
TEST_F(ThePickers, colourPickerAveragesAtFullSizeAndReadsOnePixelWhenEnlarged)
{
    CColorSelectTool tool;
    CNoteLog log(3);
    view.SetTool(&tool);
    tool.Attach(&log);
    auto mean = [&](int x, int y) {
        int sums[3] = {}, n = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (photo->IsInside(x + i, y + j))
                {
                    BYTE c[3];
                    photo->GetPixelColor(x + i, y + j, c);
                    for (int k = 0; k < 3; ++k)
                        sums[k] += c[k];
                    ++n;
                }
        return edittest::Bgr{BYTE(sums[0] / n), BYTE(sums[1] / n), BYTE(sums[2] / n)};
    };
    auto single = [&](int x, int y) {
        edittest::Bgr c{};
        photo->GetPixelColor(x, y, c.data());
        return c;
    };
    struct Case
    {
        const char* what;
        int num, den;
        int ix, iy;
        bool averaged;
    };
    const Case cases[] = {
        {"100 %, inside", 1, 1, 40, 90, true},
        {"100 %, the corner", 1, 1, 0, 0, true},
        {"200 %", 2, 1, 30, 60, false},
        {"400 %", 4, 1, 31, 61, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        view.SetZoom(c.num, c.den, false);
        const POINT centre{c.ix, c.iy};
        view.CentreOn(&centre, false);
        win::test::PumpUntilIdle();
        const POINT at = ClientOf(c.ix, c.iy);
        ASSERT_EQ(view.ClientToImage(at).x, c.ix);
        log.notes.clear();
        Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
        Send(WM_LBUTTONUP, 0, at.x, at.y);
        Send(WM_MOUSEMOVE, 0, at.x + 1, at.y);
        ASSERT_EQ(log.notes.size(), 2u);
        EXPECT_EQ(log.notes[0].code, kColourPicked);
        EXPECT_EQ(log.notes[1].code, kColourHovered);
        EXPECT_EQ(log.notes[0].As<edittest::Bgr>(), c.averaged ? mean(c.ix, c.iy) : single(c.ix, c.iy));
    }
    // Off the picture: nothing.
    view.SetZoom(1, 1, false);
    win::test::PumpUntilIdle();
    log.notes.clear();
    const POINT left = ClientOf(-3, 10);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, left.x, left.y);
    Send(WM_MOUSEMOVE, 0, left.x - 1, left.y);
    EXPECT_TRUE(log.notes.empty());
    // Pick modes 1-4 claim the moves.
    for (int mode : {0, 1, 2, 3, 4, 5})
    {
        tool.SetPickMode(mode);
        EXPECT_EQ(tool.OnMouseMove(0, 5 + mode, 5), mode >= 1 && mode <= 4 ? 1 : 0) << mode;
    }
}

// Sample mode 4 reads the 64-bit picture's words: the 7 x 7 neighbourhood
// weighted 1 - d / sqrt(18) (the corners weigh nothing), the sum rounded;
// the single pixel when zoomed in 2:1 or more.
TEST_F(ThePickers, colourPickerWeighsSixteenBitSamplesByDistance)
{
    const CDIBPtr deep = edittest::LoadPpm16(edittest::kFlower16);
    ASSERT_FALSE(deep.IsNull());
    ASSERT_EQ(deep->GetBitCount(), 64);
    const int h = deep->GetHeight();
    auto words = [&](int x, int y) { return reinterpret_cast<const WORD*>(deep->GetScanLine(h - 1 - y)) + 4 * x; };
    const POINT at{50, 40};
    double sums[4] = {}, weights = 0;
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
        {
            const double weight = 1.0 - std::sqrt(double(i * i + j * j)) / std::sqrt(18.0);
            for (int c = 0; c < 4; ++c)
                sums[c] += weight * words(at.x + i, at.y + j)[c];
            weights += weight;
        }
    WORD got[4] = {};
    BYTE bgr[3] = {};
    ASSERT_TRUE(CColorSelectTool::Sample(*deep, at, kSample16Bit, /*average=*/true, got, bgr));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(got[c], WORD(std::trunc(sums[c] / weights + 0.5))) << c;
    // A corner of the 7 x 7 block: weight 0, whatever its value.
    const double corner = 1.0 - std::sqrt(18.0) / std::sqrt(18.0);
    EXPECT_EQ(corner, 0.0);
    ASSERT_TRUE(CColorSelectTool::Sample(*deep, at, kSample16Bit, /*average=*/false, got, bgr));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(got[c], words(at.x, at.y)[c]);
    EXPECT_FALSE(CColorSelectTool::Sample(*deep, POINT{-1, 0}, kSample16Bit, true, got, bgr));

    // Through the view: notified with the four words.
    view.ReplaceImage(deep, true);
    view.SetZoom(1, 1, false);
    view.CentreOn(&at, false);
    win::test::PumpUntilIdle();
    CColorSelectTool tool;
    CNoteLog log(4 * sizeof(WORD));
    view.SetTool(&tool);
    tool.Attach(&log);
    tool.SetSampleMode(kSample16Bit);
    const POINT client = ClientOf(at.x, at.y);
    Send(WM_MOUSEMOVE, 0, client.x, client.y);
    ASSERT_EQ(log.notes.size(), 1u);
    const auto told = log.notes[0].As<edittest::Words>();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(told[c], WORD(std::trunc(sums[c] / weights + 0.5))) << c;
}

// The information window: pure red is shown as red 254 (red is the window's
// transparent key); the three bands carry the values; negative values hide it.
TEST_F(ThePickers, colourInfoShowsPureRedAs254AndHidesWithoutValues)
{
    EXPECT_EQ(CColorSelectInfo::SwatchColour(255, 0, 0), RGB(254, 0, 0));
    EXPECT_EQ(CColorSelectInfo::SwatchColour(255, 1, 0), RGB(255, 1, 0));
    EXPECT_EQ(CColorSelectInfo::SwatchColour(10, 20, 30), RGB(10, 20, 30));
    CColorSelectTool tool;
    view.SetTool(&tool);
    EXPECT_EQ(tool.OnSetCursor(&view, HTCLIENT, WM_MOUSEMOVE), 1);
    CColorSelectInfo& info = tool.GetInfo();
    ASSERT_NE(info.m_hWnd, nullptr) << "made on the first cursor request";
    EXPECT_TRUE(info.GetExStyle() & WS_EX_LAYERED);
    tool.ShowValues(255, 0, 0);
    RECT client{};
    info.GetClientRect(&client);
    ASSERT_GT(client.right, 0);
    // Painted into a bitmap: the swatch's middle is red 254, the top band red 127.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    info.PaintInto(mem, client);
    const int a = 2 * client.right / 3;
    EXPECT_EQ(GetPixel(mem, a / 2, client.bottom / 2), RGB(254, 0, 0));
    EXPECT_EQ(GetPixel(mem, a + 2, client.bottom / 6), RGB(127, 0, 0));
    EXPECT_EQ(GetPixel(mem, a + 2, client.bottom / 2), RGB(0, 100, 0));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    info.ShowWindow(SW_SHOWNOACTIVATE);
    win::test::PumpUntilIdle();
    win::test::SavePng(win::test::RenderWindow(info.m_hWnd), edittest::PicturePath("colour-info-red"));
    tool.ShowValues(-1, 10, 10);
    EXPECT_FALSE(info.IsWindowVisible());
    // The mouse leaving the view empties and hides it.
    tool.ShowValues(1, 2, 3);
    info.ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_EQ(tool.OnMouseLeave(), 1);
    EXPECT_FALSE(info.HasValues());
    EXPECT_FALSE(info.IsWindowVisible());
}
} // namespace
} // namespace picker_tools_test
