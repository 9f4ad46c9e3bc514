#include "Products/Lumio/edit/tools/QuadTools.h"

#include "Products/Lumio/edit/view/SelectionMask.h"

#include "EditFakes.h"
#include "ToolTestSupport.h"

#include <cmath>

namespace quad_tools_test {
namespace
{
using edittest::CNoteLog;
constexpr double kPi = 3.14159265358979323846;

// The camera's photograph enlarged (408 x 820) at 100 % from its top left.
class TheQuadTools : public edittest::ToolViewTest
{
protected:
    std::string Enlarge() const override { return "-resize 400%"; }
    void SetUp() override
    {
        ToolViewTest::SetUp();
        const POINT origin{0, 0};
        view.CentreOn(&origin, false);
        win::test::PumpUntilIdle();
    }
    // The client point of a normalised point (v upwards) at 100 %.
    POINT ClientOfUv(double u, double v) const
    {
        return ClientOf(int(u * photo->GetWidth()), int((1 - v) * photo->GetHeight()));
    }
};

// The free-angle quadrilateral: the first press starts it (15, point 4
// dragged: 14); a press outside it and away from its points rotates, and a
// quarter turn of the pointer around the centre sums to pi / 2; a press
// inside moves it, and a move that changes nothing sends no 13; every
// release sends 16.
TEST_F(TheQuadTools, freeAngleCropStartsRotatesAndMovesTheQuadrilateral)
{
    CFreeAngleCropTool tool;
    CNoteLog log({{kQuadRotated, sizeof(double)},
                  {kQuadMoved, 2 * sizeof(double)},
                  {kQuadPointMoved, sizeof(QuadPointMove)},
                  {kQuadStarted, 2 * sizeof(double)},
                  {kQuadGestureEnded, 0}});
    view.SetTool(&tool);
    tool.Attach(&log);
    tool.SetActive(TRUE); // as its panel does: the moves are the tool's, the view does not pan
    // Corners on whole pixels of the 408 x 820 picture: x 102-306, y 164-246 from the top.
    QuadPoint quad[8] = {{0.25, 0.8}, {}, {0.75, 0.8}, {}, {0.75, 0.7}, {}, {0.25, 0.7}, {}};
    tool.SetOption(kOptionQuadPoints, quad);
    const POINT first = ClientOfUv(0.2, 0.9);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, first.x, first.y);
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_EQ(log.notes[0].code, kQuadStarted);
    const auto corner = log.notes[0].As<edittest::Fractions>();
    const QuadPoint pressed = tool.Normalise(first.x, first.y);
    EXPECT_NEAR(corner[0], pressed.u - 0.01, 1e-12);
    EXPECT_NEAR(corner[1], pressed.v - 0.01, 1e-12);
    Send(WM_MOUSEMOVE, MK_LBUTTON, first.x + 30, first.y + 20);
    EXPECT_EQ(log.notes.back().code, kQuadPointMoved);
    EXPECT_EQ(log.notes.back().As<QuadPointMove>().index, 4);
    Send(WM_LBUTTONUP, 0, first.x + 30, first.y + 20);
    EXPECT_EQ(log.notes.back().code, kQuadGestureEnded);
    EXPECT_TRUE(tool.IsQuadStarted());

    // A quarter turn from the right of the centre (204, 205) to above it, in
    // steps on a circle of 130 pixels, outside the quadrilateral all the way.
    const QuadPoint c = tool.GetQuadCentre();
    ASSERT_NEAR(c.u, 0.5, 1e-12);
    ASSERT_NEAR(c.v, 0.75, 1e-12);
    log.notes.clear();
    auto around = [&](double angle) {
        return POINT{LONG(std::lround(204 + 130 * std::cos(angle))), LONG(std::lround(205 - 130 * std::sin(angle)))};
    };
    POINT at = around(0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    EXPECT_TRUE(tool.IsRotating());
    for (int i = 1; i <= 12; ++i)
    {
        at = around(kPi / 2 * i / 12);
        Send(WM_MOUSEMOVE, MK_LBUTTON, at.x, at.y);
    }
    Send(WM_LBUTTONUP, 0, at.x, at.y);
    double turned = 0;
    for (const auto& n : log.notes)
        if (n.code == kQuadRotated)
            turned += n.As<double>();
    // The measured angle of the end point from the centre (the client grid rounds it).
    const QuadPoint end = tool.Normalise(at.x, at.y), start = tool.Normalise(around(0).x, around(0).y);
    const double expected = std::atan2(end.v - c.v, end.u - c.u) - std::atan2(start.v - c.v, start.u - c.u);
    EXPECT_NEAR(turned, expected, 1e-9);
    EXPECT_NEAR(turned, kPi / 2, 0.01);

    // Across the half turn (atan2's jump from pi to -pi): small steps, not a whole turn.
    log.notes.clear();
    at = around(kPi * 0.9);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    at = around(kPi * 1.1);
    Send(WM_MOUSEMOVE, MK_LBUTTON, at.x, at.y);
    Send(WM_LBUTTONUP, 0, at.x, at.y);
    ASSERT_EQ(log.Count(kQuadRotated), 1);
    EXPECT_LT(std::abs(log.notes[0].As<double>()), 1.0);

    // Inside: a move; the same point again sends no 13.
    log.notes.clear();
    const POINT inside = ClientOfUv(0.45, 0.75);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, inside.x, inside.y);
    EXPECT_TRUE(tool.IsMoving());
    Send(WM_MOUSEMOVE, MK_LBUTTON, inside.x, inside.y);
    EXPECT_EQ(log.Count(kQuadMoved), 0);
    Send(WM_MOUSEMOVE, MK_LBUTTON, inside.x + 10, inside.y - 4);
    ASSERT_EQ(log.Count(kQuadMoved), 1);
    const auto step = log.notes.back().As<edittest::Fractions>();
    EXPECT_NEAR(step[0], 10.0 / photo->GetWidth(), 1e-9);
    EXPECT_NEAR(step[1], 4.0 / photo->GetHeight(), 1e-9);
    Send(WM_LBUTTONUP, 0, inside.x + 10, inside.y - 4);
    EXPECT_EQ(log.notes.back().code, kQuadGestureEnded);
    // A press on a midpoint drags it (it became the middle of its corners first).
    quad[1] = QuadPoint{0.1, 0.1};
    const POINT mid = ClientOf(204, 164);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, mid.x, mid.y);
    EXPECT_EQ(tool.GetActiveHandle(), 1);
    EXPECT_NEAR(quad[1].u, 0.5, 1e-12);
    Send(WM_LBUTTONUP, 0, mid.x, mid.y);
}

// The rotation cursors by direction from the centre.
TEST_F(TheQuadTools, freeAngleCropPicksTheRotationCursorByDirection)
{
    CFreeAngleCropTool tool;
    view.SetTool(&tool);
    QuadPoint quad[8] = {{0.4, 0.6}, {}, {0.6, 0.6}, {}, {0.6, 0.4}, {}, {0.4, 0.4}, {}};
    tool.SetOption(kOptionQuadPoints, quad);
    struct Case
    {
        double degrees;
        UINT cursor;
    };
    const Case cases[] = {{0, kCursorRotateEast},      {45, kCursorRotateNorthEast}, {90, kCursorRotateNorth},
                          {135, kCursorRotateNorthWest}, {180, kCursorRotateWest},   {-135, kCursorRotateSouthWest},
                          {-90, kCursorRotateSouth},   {-45, kCursorRotateSouthEast}, {10, kCursorRotateEast}};
    for (const Case& c : cases)
    {
        const double a = c.degrees * kPi / 180;
        EXPECT_EQ(tool.GetRotateCursor(0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a)), c.cursor) << c.degrees;
    }
}

// The perspective quadrilateral starts on the whole picture, or on the
// selection's bounds (the selection emptied); corners drag freely but stop a
// pixel short of their neighbour, a drag that would turn both diagonals over
// is refused (still 7), and the left middle point moves the left edge only.
TEST_F(TheQuadTools, perspectiveKeepsItsCornersApartAndMovesEdgesByTheirMiddles)
{
    auto* selection = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
    selection->SelectShape(40, 30, 240, 200, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(selection);
    CPerspectiveTool tool;
    CNoteLog log(0);
    view.SetTool(&tool);
    tool.Attach(&log);
    EXPECT_TRUE(tool.IsFromSelection());
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    auto corners = tool.GetCorners();
    EXPECT_EQ(corners[0].x, 40);
    EXPECT_EQ(corners[0].y, 30);
    EXPECT_EQ(corners[2].x, 240);
    EXPECT_EQ(corners[2].y, 200);
    EXPECT_EQ(tool.GetPoints()[CPerspectiveTool::kTopMiddle].x, 140);

    auto drag = [&](POINT from, POINT to) {
        const POINT a = ClientOf(from.x, from.y), b = ClientOf(to.x, to.y);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, a.x, a.y);
        Send(WM_MOUSEMOVE, MK_LBUTTON, (a.x + b.x) / 2, (a.y + b.y) / 2);
        Send(WM_MOUSEMOVE, MK_LBUTTON, b.x, b.y);
        Send(WM_LBUTTONUP, 0, b.x, b.y);
    };
    // Top left past the top right: one pixel short of it.
    drag(POINT{40, 30}, POINT{300, 50});
    corners = tool.GetCorners();
    EXPECT_EQ(corners[0].x, 239);
    EXPECT_EQ(corners[0].y, 50);
    EXPECT_GT(log.Count(kPerspectiveChanged), 0);
    tool.Reset();
    corners = tool.GetCorners();
    EXPECT_EQ(corners[2].x, photo->GetWidth());
    EXPECT_EQ(corners[2].y, photo->GetHeight());
    // The validity test: from the whole picture, a corner anywhere that keeps
    // a diagonal the right way is valid, a vertical diagonal too; after the
    // left edge was dragged past the right one both diagonals have turned
    // over and the quadrilateral as it stands is not valid.
    const int w = photo->GetWidth(), h = photo->GetHeight();
    tool.Reset();
    EXPECT_TRUE(tool.IsQuadValid(CPerspectiveTool::kTopLeft, POINT{100, 100}));
    EXPECT_TRUE(tool.IsQuadValid(CPerspectiveTool::kTopLeft, POINT{w, 50})) << "a vertical diagonal";
    drag(POINT{0, h / 2}, POINT{w + 100, h / 2});
    corners = tool.GetCorners();
    ASSERT_EQ(corners[0].x, w + 100) << "edges are moved without the corner checks";
    EXPECT_FALSE(tool.IsQuadValid(CPerspectiveTool::kTopRight, POINT{w, 0}));
    EXPECT_TRUE(tool.IsQuadValid(CPerspectiveTool::kTopRight, POINT{w + 200, 0}));
    // The left middle point: the left edge moves sideways, both left corners keep their y.
    tool.Reset();
    log.notes.clear();
    const int midY = h / 2;
    drag(POINT{0, midY}, POINT{60, midY + 40});
    corners = tool.GetCorners();
    EXPECT_EQ(corners[0].x, 60);
    EXPECT_EQ(corners[3].x, 60);
    EXPECT_EQ(corners[0].y, 0);
    EXPECT_EQ(corners[3].y, h);
    EXPECT_EQ(tool.GetPoints()[CPerspectiveTool::kLeftMiddle].x, 60);
    EXPECT_EQ(log.Count(kPerspectiveChanged), 2);
    // The cursor zones.
    const POINT top = ClientOf(tool.GetPoints()[CPerspectiveTool::kTopMiddle].x, 0);
    EXPECT_EQ(tool.GetCursorZone(top.x, top.y), 1);
    EXPECT_EQ(tool.GetCursorZone(ClientOf(60, 0).x, ClientOf(60, 0).y), 5);
    EXPECT_EQ(tool.GetCursorZone(ClientOf(150, 150).x, ClientOf(150, 150).y), 0);
    // The overlay: handles in RGB(255, 200, 0), over a quadrilateral made
    // from a selection and pulled out of square by two corners, all of it
    // in view. Render: edit-pictures/perspective.png.
    view.SetTool(nullptr);
    auto* inView = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
    inView->SelectShape(60, 40, 260, 210, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(inView);
    view.SetTool(&tool);
    drag(POINT{60, 40}, POINT{100, 60});
    drag(POINT{260, 210}, POINT{230, 240});
    corners = tool.GetCorners();
    ASSERT_EQ(corners[0].x, 100);
    ASSERT_EQ(corners[2].y, 240);
    RECT client{};
    view.GetClientRect(&client);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT drawn{};
    view.DrawImage(photo, &client, mem, &drawn);
    tool.DrawOverlay(CDC::FromHandle(mem));
    const POINT handle = ClientOf(100, 60);
    EXPECT_EQ(GetPixel(mem, handle.x + 1, handle.y + 2), kPerspectiveHandleFill);
    // The top side in white, a pixel above the line between the corners.
    const POINT side = ClientOf(140, 55);
    EXPECT_EQ(GetPixel(mem, side.x, side.y - 1), RGB(255, 255, 255));
    win::test::Image out;
    out.width = client.right;
    out.height = client.bottom;
    out.argb.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const COLORREF c = GetPixel(mem, x, y);
            out.argb[size_t(y) * out.width + x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    win::test::SavePng(out, edittest::PicturePath("perspective"));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}
} // namespace
} // namespace quad_tools_test
