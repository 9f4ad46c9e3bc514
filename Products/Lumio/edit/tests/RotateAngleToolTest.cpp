/*
 * Drives the angle tool with mouse messages sent to the view it is set on, and checks the note it
 * gives and the pixels it paints. A press fixes the start, moves shift the end, and the release
 * reports the angle as a double and drops the line, so the drawn line has to be examined while the
 * button is still down. SetImage(TRUE) comes before the gestures: after SetImage(FALSE) the
 * handlers return 0 and note nothing.
 */
#include "Products/Lumio/edit/tools/RotateAngleTool.h"

#include "ToolTestSupport.h"

#include <cmath>

namespace rotate_angle_tool_test {
namespace
{
using edittest::CNoteLog;

class TheRotateLine : public edittest::ToolViewTest
{
protected:
    std::string Enlarge() const override { return "-resize 400%"; }
};

// The angle of the drawn line: 90 for a vertical one, the same whichever way
// a line was drawn, between -90 and 90 with y growing downwards.
TEST_F(TheRotateLine, reportsTheLinesAngleTheSameWhicheverWayItWasDrawn)
{
    CRotateAngleTool tool;
    CNoteLog log(sizeof(double));
    view.SetTool(&tool);
    tool.Attach(&log);
    tool.cursorMode = kRotateCursorCross;
    tool.SetImage(TRUE);
    struct Case
    {
        const char* what;
        POINT from, to;
        double degrees;
    };
    // A plain arctangent of dy / dx would give -90 for the vertical line drawn upwards; the tool
    // has to turn that into 90. Reversing the falling line changes both differences from 100 to
    // -100, so the quotient stays 1 and the angle 45. The slight tilt comes to about 1.9 degrees.
    const Case cases[] = {
        {"vertical down", {100, 40}, {100, 200}, 90.0},
        {"vertical up", {100, 200}, {100, 40}, 90.0},
        {"horizontal", {40, 100}, {240, 100}, 0.0},
        {"falling to the right", {40, 40}, {140, 140}, 45.0},
        {"the same from the right", {140, 140}, {40, 40}, 45.0},
        {"rising to the right", {40, 140}, {140, 40}, -45.0},
        {"a slight tilt", {20, 100}, {320, 110}, std::atan(10.0 / 300.0) * 180.0 / 3.14159265358979323846},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared before the press, so that the count of 1 below also proves the press and both
        // moves silent.
        log.notes.clear();
        Send(WM_LBUTTONDOWN, MK_LBUTTON, c.from.x, c.from.y);
        Send(WM_MOUSEMOVE, MK_LBUTTON, (c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2);
        Send(WM_MOUSEMOVE, MK_LBUTTON, c.to.x, c.to.y);
        // Read before the release, which resets the line.
        EXPECT_EQ(tool.GetEnd().x, c.to.x);
        Send(WM_LBUTTONUP, 0, c.to.x, c.to.y);
        ASSERT_EQ(log.notes.size(), 1u);
        EXPECT_EQ(log.notes[0].code, kRotateAngleDrawn);
        EXPECT_NEAR(log.notes[0].As<double>(), c.degrees, 1e-9);
        EXPECT_EQ(tool.GetStart().x, 0) << "the line goes after the release";
    }
    // Off: nothing is taken, nothing told.
    tool.SetImage(FALSE);
    log.notes.clear();
    EXPECT_EQ(tool.OnLButtonDown(MK_LBUTTON, 10, 10), 0);
    EXPECT_EQ(tool.OnLButtonUp(0, 50, 50), 0);
    EXPECT_TRUE(log.notes.empty());
    EXPECT_EQ(tool.OnPaint(), 0);
}

// The picture fitted into the view (scale 1 above 0.9999, centred), the line
// drawn white over a dark shadow; cursors by mode. Render:
// edit-pictures/rotate-line.png.
TEST_F(TheRotateLine, drawsTheWholePictureFittedWithTheLine)
{
    struct Fit
    {
        SIZE picture, client;
        RECT expected;
    };
    // 408 x 820 is limited by its height: 260 / 820 is 0.317, the width becomes 129, and half of
    // the spare 231 columns, cut to 115, is the left edge. 100 x 50 is centred without being
    // enlarged: (360 - 100) / 2 = 130. 720 x 520 halves exactly and leaves no margin.
    const Fit fits[] = {{{408, 820}, {360, 260}, {115, 0, 244, 260}},
                        {{100, 50}, {360, 260}, {130, 105, 230, 155}},
                        {{720, 520}, {360, 260}, {0, 0, 360, 260}}};
    for (const Fit& f : fits)
    {
        const RECT r = CRotateAngleTool::FittedRect(f.picture, f.client);
        EXPECT_TRUE(EqualRect(&r, &f.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    CRotateAngleTool tool;
    view.SetTool(&tool);
    tool.SetImage(TRUE);
    ASSERT_EQ(tool.GetPicture(), photo);
    // The button stays down until the picture is saved, or there would be no line to see. The
    // line's midpoint is (170, 130), the pixel read below.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 40, 60);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 300, 200);
    RECT client{};
    view.GetClientRect(&client);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // that would have no colours to check.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    tool.PaintInto(mem, client);
    // On the line (smoothed): light grey to white on every channel.
    const COLORREF onLine = GetPixel(mem, 170, 130);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(int((onLine >> (8 * k)) & 0xFF), 180) << k;
    // Beside the fitted picture the view's background; inside it the picture.
    const RECT at = CRotateAngleTool::FittedRect(SIZE{photo->GetWidth(), photo->GetHeight()},
                                                 SIZE{client.right, client.bottom});
    EXPECT_EQ(GetPixel(mem, at.left - 2, 10), view.GetViewOptions().backgroundColour);
    long brightness = 0;
    for (int x = at.left; x < at.right; ++x)
        brightness += GetRValue(GetPixel(mem, x, 20)) + GetGValue(GetPixel(mem, x, 20)) + GetBValue(GetPixel(mem, x, 20));
    EXPECT_GT(brightness / (3 * (at.right - at.left)), 40) << "the sky of the photograph";
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::test::PumpUntilIdle();
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("rotate-line"));
    Send(WM_LBUTTONUP, 0, 300, 200);
    EXPECT_NE(tool.GetCursorOfMode(kRotateCursorClockwise), nullptr) << "icon 26132";
    EXPECT_NE(tool.GetCursorOfMode(kRotateCursorAnticlockwise), nullptr) << "icon 26131";
    EXPECT_EQ(tool.GetCursorOfMode(kRotateCursorCross), nullptr);
}
} // namespace
} // namespace rotate_angle_tool_test
