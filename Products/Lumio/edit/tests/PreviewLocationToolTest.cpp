#include "Products/Lumio/edit/tools/PreviewLocationTool.h"
#include "Products/Lumio/edit/view/FilterGrid.h"

#include "ToolTestSupport.h"

namespace preview_location_tool_test {
namespace
{
using edittest::CNoteLog;

// The camera's photograph (102 x 205) stands for a full picture four times
// its size (408 x 820); the preview shows 100 x 80 full-size pixels.
class ThePreviewLocation : public edittest::ToolViewTest
{
protected:
    void SetUp() override
    {
        ToolViewTest::SetUp();
        view.SetTool(&tool);
        tool.Attach(&log);
        tool.fullWidth = 408;
        tool.fullHeight = 820;
        tool.SetPreviewSize(100, 80);
    }
    edittest::Fractions Last() const { return log.notes.back().As<edittest::Fractions>(); }
    CSetPreviewLocationTool tool;
    CNoteLog log{2 * sizeof(double)};
};

// A click moves the previewed area there; near a corner the area stops at
// the picture's edge and the centre reported is the area's, not the click's;
// a drag follows the pointer; a press off the picture is the view's.
TEST_F(ThePreviewLocation, movesTheAreaToTheClickKeptInsideThePicture)
{
    struct Case
    {
        const char* what;
        int ix, iy; // the shown picture's pixel clicked
        double u, v;
    };
    const Case cases[] = {
        {"the middle", 51, 102, 204.0 / 408, 408.0 / 820},
        {"near the top left", 1, 1, 50.0 / 408, 40.0 / 820},
        {"near the bottom right", 101, 204, (408 - 50.0) / 408, (820 - 40.0) / 820},
        {"near the left edge", 2, 150, 50.0 / 408, 600.0 / 820},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.notes.clear();
        const POINT at = ClientOf(c.ix, c.iy);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
        Send(WM_LBUTTONUP, 0, at.x, at.y);
        ASSERT_EQ(log.notes.size(), 1u);
        EXPECT_EQ(log.notes[0].code, kPreviewCentreSet);
        EXPECT_NEAR(Last()[0], c.u, 1e-9);
        EXPECT_NEAR(Last()[1], c.v, 1e-9);
        const RECT area = tool.GetPreviewRect();
        EXPECT_EQ(area.right - area.left, 100);
        EXPECT_GE(area.left, 0);
        EXPECT_LE(area.bottom, 820);
    }
    // A drag: every move reports.
    log.notes.clear();
    const POINT a = ClientOf(40, 100), b = ClientOf(60, 120);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, a.x, a.y);
    EXPECT_TRUE(tool.IsDragging());
    Send(WM_MOUSEMOVE, MK_LBUTTON, b.x, b.y);
    Send(WM_LBUTTONUP, 0, b.x, b.y);
    EXPECT_FALSE(tool.IsDragging());
    ASSERT_EQ(log.notes.size(), 2u);
    EXPECT_NEAR(Last()[0], 240.0 / 408, 1e-9);
    // Off the picture: not the tool's.
    log.notes.clear();
    const POINT off = ClientOf(-4, 50);
    EXPECT_EQ(tool.OnLButtonDown(MK_LBUTTON, off.x, off.y), 0);
    EXPECT_EQ(tool.OnMouseMove(MK_LBUTTON, off.x, off.y), 0);
    EXPECT_TRUE(log.notes.empty());
}

// The view painting the engine's picture at full size with the outline
// over it after a click (white at alpha 100 on its left side, the inside
// untouched): edit-pictures/preview-location.png.
TEST_F(ThePreviewLocation, outlinesThePreviewedAreaOverThePicture)
{
    const CDIBPtr large = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-resize 400%");
    view.ReplaceImage(large, true);
    tool.fullWidth = large->GetWidth();
    tool.fullHeight = large->GetHeight();
    const POINT origin{0, 0};
    view.CentreOn(&origin, false);
    win::test::PumpUntilIdle();
    const win::test::Image plain = edittest::RenderClient(view.m_hWnd);
    view.SetImage(large, 0, 0, /*exactZoom=*/1);
    const POINT at = ClientOf(150, 200); // the house and the grass below it
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    Send(WM_LBUTTONUP, 0, at.x, at.y);
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::test::PumpUntilIdle();
    const win::test::Image outlined = edittest::RenderClient(view.m_hWnd);
    win::test::SavePng(outlined, edittest::PicturePath("preview-location"));
    const RECT o = tool.GetOutlineClientRect();
    EXPECT_EQ(o.right - o.left, 100);
    EXPECT_EQ(o.bottom - o.top, 80);
    const int middle = (o.top + o.bottom) / 2;
    EXPECT_GT(GetGValue(outlined.At(o.left, middle)), GetGValue(plain.At(o.left, middle)) + 20);
    EXPECT_EQ(outlined.At(o.left + 3, middle), plain.At(o.left + 3, middle)) << "inside untouched";
}

// A preview larger than the picture both ways: the centre is 0.5, 0.5 once
// the area is computed, and no outline is drawn; a smaller one draws the
// outline (black, then white one pixel up and left, both at alpha 100).
TEST_F(ThePreviewLocation, drawsNoOutlineForAPreviewLargerThanThePicture)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ old = SelectObject(mem, bitmap);
    const RECT all{0, 0, 400, 300};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(mem, &all, grey);
    tool.SetCentre(0.1, 0.9);
    const RECT outline = tool.GetOutlineClientRect();
    tool.DrawOutline(mem);
    const int white = 128 + (255 - 128) * 100 / 255, black = 128 - 128 * 100 / 255;
    EXPECT_NEAR(GetRValue(GetPixel(mem, outline.left, (outline.top + outline.bottom) / 2)), white, 2);
    EXPECT_NEAR(GetRValue(GetPixel(mem, outline.left + 1 + 1, (outline.top + outline.bottom) / 2)), 128, 2)
        << "inside the outline untouched";
    EXPECT_NEAR(GetRValue(GetPixel(mem, outline.right, (outline.top + outline.bottom) / 2)), black, 2);

    tool.SetPreviewSize(1000, 1000);
    FillRect(mem, &all, grey);
    log.notes.clear();
    tool.SetCentre(0.2, 0.7);
    EXPECT_NEAR(Last()[0], 0.5, 1e-12);
    EXPECT_NEAR(Last()[1], 0.5, 1e-12);
    tool.DrawOutline(mem);
    for (int x = 0; x < 400; x += 7)
        for (int y = 0; y < 300; y += 7)
            ASSERT_EQ(GetPixel(mem, x, y), RGB(128, 128, 128)) << x << "," << y;
    DeleteObject(grey);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// The grid at the default opacity: black lines at alpha 127 every 50 pixels
// from the rectangle's edge, white ones a pixel right and below; nothing
// while hidden.
TEST(AFilterGrid, drawsBlackAndWhiteLinesEveryFiftyPixels)
{
    win::test::InitGui();
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 220, 160);
    HGDIOBJ old = SelectObject(mem, bitmap);
    const RECT all{0, 0, 220, 160};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(mem, &all, grey);
    CFilterGrid grid;
    const RECT r{10, 10, 210, 150};
    grid.Draw(CDC::FromHandle(mem), &r);
    EXPECT_EQ(GetPixel(mem, 10, 30), RGB(128, 128, 128)) << "hidden: nothing";
    grid.SetVisible(TRUE);
    grid.Draw(CDC::FromHandle(mem), &r);
    const int black = 128 - 128 * 127 / 255, white = 128 + (255 - 128) * 127 / 255;
    struct Probe
    {
        int x, y, expected;
    };
    const Probe probes[] = {{10, 30, black}, {60, 33, black}, {110, 37, black}, {11, 30, white}, {61, 33, white},
                            {30, 10, black}, {30, 60, black}, {33, 61, white}, {35, 35, 128},   {200, 140, 128}};
    for (const Probe& p : probes)
        EXPECT_NEAR(GetRValue(GetPixel(mem, p.x, p.y)), p.expected, 2) << p.x << "," << p.y;
    DeleteObject(grey);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}
} // namespace
} // namespace preview_location_tool_test

namespace preview_location_tool_test {
namespace
{
// The edit view draws its grid over the engine's picture: a line 50 pixels
// from the client's left edge is darker than the picture there, the pixel
// right of it lighter; the view hides the grid for a scroll and shows it
// again after it.
TEST_F(ThePreviewLocation, theEditViewDrawsItsGridOverThePictureAndKeepsItThroughAScroll)
{
    view.SetTool(nullptr);
    const CDIBPtr large = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-resize 400%");
    view.ReplaceImage(large, true);
    view.SetImage(large, 0, 0, /*exactZoom=*/1);
    const POINT origin{0, 0};
    view.CentreOn(&origin, false);
    win::test::PumpUntilIdle();
    const win::test::Image plain = edittest::RenderClient(view.m_hWnd);
    CFilterGrid grid;
    grid.SetVisible(TRUE);
    view.SetGrid(&grid);
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::test::PumpUntilIdle();
    const win::test::Image gridded = edittest::RenderClient(view.m_hWnd);
    win::test::SavePng(gridded, edittest::PicturePath("filter-grid"));
    auto level = [](const win::test::Image& im, int x, int y) {
        const COLORREF c = im.At(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c);
    };
    int darker = 0, lighter = 0;
    for (int y = 5; y < 45; ++y)
    {
        darker += level(gridded, 50, y) < level(plain, 50, y);
        lighter += level(gridded, 51, y) > level(plain, 51, y) || level(plain, 51, y) >= 3 * 250;
    }
    EXPECT_GE(darker, 38) << "the black line at x = 50";
    EXPECT_GE(lighter, 38) << "the white line at x = 51";
    view.ScrollBy(0, 40);
    EXPECT_TRUE(grid.IsVisible()) << "shown again after the scroll";
    view.SetGrid(nullptr);
}
} // namespace
} // namespace preview_location_tool_test
