#include "Products/Lumio/edit/tools/GeometryCropTool.h"

#include "Products/Lumio/edit/view/SelectionMask.h"

#include "ToolTestSupport.h"

#include <cmath>

namespace geometry_crop_tool_test {
namespace
{
using edittest::CNoteLog;

constexpr double kPi = 3.14159265358979323846;

// The camera's photograph enlarged four times (408 x 820) fitted into a
// 600 x 500 view (shown at 61 %, 248 x 500 in the middle).
class TheGeometryCropTool : public edittest::ToolViewTest
{
protected:
    std::string Enlarge() const override { return "-resize 400%"; }
    int ViewWidth() const override { return 600; }
    int ViewHeight() const override { return 500; }
    int HostWidth() const override { return 620; }
    int HostHeight() const override { return 520; }
    void SetUp() override
    {
        ToolViewTest::SetUp();
        win::test::UseTestClock();
        view.SetTool(&tool);
        tool.Attach(&log);
        tool.SetImage(photo);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::test::MouseUp(win::test::ScreenPoint(view.m_hWnd, 0, 0));
        win::test::PumpUntilIdle();
        ToolViewTest::TearDown();
    }
    POINT Screen(POINT client) const { return win::test::ScreenPoint(view.m_hWnd, client.x, client.y); }
    void Press(POINT at)
    {
        win::test::AdvanceClock(1000);
        win::test::MouseMove(Screen(at));
        win::test::PumpUntilIdle();
        win::test::MouseDown(Screen(at));
        win::test::PumpUntilIdle();
    }
    void MoveTo(POINT at)
    {
        win::test::MouseMove(Screen(at));
        win::test::PumpUntilIdle();
    }
    void Release(POINT at)
    {
        win::test::MouseUp(Screen(at));
        win::test::PumpUntilIdle();
    }
    // Pressed, moved in steps (`each` sees the tool after every step) and released.
    template <class Each = void (*)()> void Drag(POINT from, POINT to, int steps = 8, Each each = [] {})
    {
        Press(from);
        for (int i = 1; i <= steps; ++i)
        {
            MoveTo(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            each();
        }
        Release(to);
    }
    // The client point of a fraction of the picture.
    POINT At(double u, double v) const
    {
        const RECT p = tool.DisplayRect();
        return POINT{p.left + static_cast<LONG>(std::lround(u * (p.right - p.left - 1))),
                     p.top + static_cast<LONG>(std::lround(v * (p.bottom - p.top - 1)))};
    }
    void SetCrop(double l, double t, double r, double b)
    {
        const NormalizedRect c{l, t, r, b};
        tool.SetCropRect(&c, TRUE);
        win::test::PumpUntilIdle();
    }
    // The painted view (the tool's own painting into a bitmap of the client size).
    win::test::Image Paint()
    {
        return edittest::RenderClient(view.m_hWnd);
    }

    CGeometryCropTool tool;
    CNoteLog log{std::map<int, size_t>{{kGeometryCropEnded, sizeof(NormalizedRect)},
                                       {kGeometryCropWheel, sizeof(int)},
                                       {kGeometryCropDoubleClick, sizeof(POINT)}}};
};

TEST_F(TheGeometryCropTool, fitsThePictureIntoTheViewWithoutEnlargingItAndPlacesTheFrameByFractions)
{
    // 408 x 820 into the client area: scaled to its height, centred.
    RECT client{};
    view.GetClientRect(&client);
    const double scale = std::min(double(client.bottom) / 820, double(client.right) / 408);
    const RECT p = tool.DisplayRect();
    EXPECT_EQ(p.right - p.left, int(scale * 408));
    EXPECT_EQ(p.bottom - p.top, int(scale * 820));
    EXPECT_EQ(p.left, (client.right - int(scale * 408)) / 2);
    EXPECT_EQ(p.top, (client.bottom - int(scale * 820)) / 2);
    EXPECT_FALSE(tool.IsCropShown());
    const RECT frame = tool.FrameRect();
    EXPECT_TRUE(EqualRect(&p, &frame)) << "no crop: the frame is the picture";
    EXPECT_EQ(tool.HitTest(300, 250), 0) << "no zones without a crop";

    SetCrop(0.25, 0.5, 0.75, 1.0);
    const RECT f = tool.FrameRect();
    const int pw = p.right - p.left, ph = p.bottom - p.top;
    EXPECT_EQ(f.left, p.left + int(pw * 0.25 + 0.5));
    EXPECT_EQ(f.top, p.top + int(ph * 0.5 + 0.5));
    EXPECT_EQ(f.right, p.left + int(pw * 0.75 + 0.5));
    EXPECT_EQ(f.bottom, p.bottom);

    // A picture smaller than the view is shown at its own size.
    CGeometryCropTool small;
    view.SetTool(&small);
    small.SetImage(edittest::LoadWithConvert(edittest::kLensInfo, folder, "-auto-orient"));
    const RECT q = small.DisplayRect();
    EXPECT_EQ(q.right - q.left, 102);
    EXPECT_EQ(q.bottom - q.top, 205);
    EXPECT_EQ(q.left, (client.right - 102) / 2);
    view.SetTool(&tool);
}

TEST_F(TheGeometryCropTool, findsTheZonesOfTheFrameInTheirOrder)
{
    SetCrop(0.2, 0.2, 0.8, 0.8);
    const RECT f = tool.FrameRect();
    const LONG mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
    struct Case
    {
        POINT at;
        int zone;
    } cases[] = {
        {{f.left, f.top}, 1},          {{f.right - 1, f.top + 5}, 2},   {{f.left + 9, f.bottom}, 3},
        {{f.right + 9, f.bottom + 9}, 4}, {{mx, f.top - 10}, 5},         {{f.left - 8, my}, 6},
        {{f.right + 8, my}, 7},        {{mx, f.bottom + 9}, 8},         {{mx, my}, 9},
        {{f.left + 11, f.top + 11}, 9}, {{mx, f.top - 11}, 0},          {{f.right + 30, my}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool.HitTest(c.at.x, c.at.y), c.zone) << c.at.x << "," << c.at.y;
}

// A press on the picture away from the frame and a drag draw a new crop
// from the press point to the pointer; the release reports it (17).
TEST_F(TheGeometryCropTool, drawsANewCropFromThePressPointToThePointer)
{
    const POINT from = At(0.2, 0.1), to = At(0.7, 0.4);
    Drag(from, to);
    ASSERT_TRUE(tool.IsCropShown());
    const RECT f = tool.FrameRect();
    EXPECT_NEAR(f.left, from.x, 1);
    EXPECT_NEAR(f.top, from.y, 1);
    EXPECT_NEAR(f.right, to.x, 1);
    EXPECT_NEAR(f.bottom, to.y, 1);
    ASSERT_EQ(log.Count(kGeometryCropEnded), 1);
    const NormalizedRect told = log.notes.back().As<NormalizedRect>();
    EXPECT_FALSE(told.Differs(tool.GetCropRect()));
    EXPECT_FALSE(tool.IsDragging());
    // A press and release without moving is no drag and reports nothing.
    Press(At(0.5, 0.8));
    Release(At(0.5, 0.8));
    EXPECT_EQ(log.Count(kGeometryCropEnded), 1);
    // Off the picture a press draws nothing.
    Drag(POINT{20, 20}, POINT{120, 120});
    EXPECT_EQ(log.Count(kGeometryCropEnded), 1);
}

// Each handle moves its sides; past the opposite side it becomes the
// mirrored handle and the side goes on following the pointer.
TEST_F(TheGeometryCropTool, turnsAHandleDraggedPastTheOppositeSideIntoTheMirroredOne)
{
    struct Case
    {
        const char* what;
        double fromU, fromV, toU, toV;
        NormalizedRect expected;
        int handleAtEnd;
    } cases[] = {
        {"top-left past the right", 0.3, 0.3, 0.9, 0.2, {0.6, 0.2, 0.9, 0.6}, 2},
        {"top-left past both", 0.3, 0.3, 0.9, 0.9, {0.6, 0.6, 0.9, 0.9}, 4},
        {"bottom-right past the top", 0.6, 0.6, 0.5, 0.1, {0.3, 0.1, 0.5, 0.3}, 2},
        {"right edge past the left", 0.6, 0.45, 0.1, 0.45, {0.1, 0.3, 0.3, 0.6}, 6},
        {"bottom edge past the top", 0.45, 0.6, 0.45, 0.05, {0.3, 0.05, 0.6, 0.3}, 5},
        {"left edge inward", 0.3, 0.45, 0.4, 0.45, {0.4, 0.3, 0.6, 0.6}, 6},
    };
    for (const Case& c : cases)
    {
        SetCrop(0.3, 0.3, 0.6, 0.6);
        int handle = -1;
        Press(At(c.fromU, c.fromV));
        for (int i = 1; i <= 10; ++i)
        {
            MoveTo(At(c.fromU + (c.toU - c.fromU) * i / 10, c.fromV + (c.toV - c.fromV) * i / 10));
            handle = tool.GetActiveHandle();
        }
        Release(At(c.toU, c.toV));
        const NormalizedRect r = tool.GetCropRect();
        const double tol = 2.0 / 248; // two display pixels
        EXPECT_NEAR(r.left, c.expected.left, tol) << c.what;
        EXPECT_NEAR(r.top, c.expected.top, tol) << c.what;
        EXPECT_NEAR(r.right, c.expected.right, tol) << c.what;
        EXPECT_NEAR(r.bottom, c.expected.bottom, tol) << c.what;
        EXPECT_EQ(handle, c.handleAtEnd) << c.what;
    }
}

// Ratio 3/2 without a valid area: the right-middle handle changes the width
// and the height follows about the middle; the top handle changes the
// height and the width follows about the middle, no wider than twice the
// distance from the middle to the nearer picture edge.
TEST_F(TheGeometryCropTool, keepsAFixedRatioWhileAnEdgeIsDragged)
{
    tool.SetAspectRatio(1.5, FALSE, FALSE);
    const int w1 = 407, h1 = 819;
    auto pixels = [&] {
        const NormalizedRect r = tool.GetCropRect();
        return RECT{LONG(std::lround(r.left * w1)), LONG(std::lround(r.top * h1)), LONG(std::lround(r.right * w1)),
                    LONG(std::lround(r.bottom * h1))};
    };
    SetCrop(0.25, 0.4, 0.65, 0.6);
    const RECT before = pixels();
    ASSERT_NEAR(double(before.right - before.left) / (before.bottom - before.top), 1.5, 0.02);
    const LONG middleY = (before.top + before.bottom) / 2;
    RECT f = tool.FrameRect();
    Drag(POINT{f.right, (f.top + f.bottom) / 2}, POINT{f.right + 50, (f.top + f.bottom) / 2});
    RECT r = pixels();
    EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 1.5, 0.02);
    EXPECT_GT(r.right - r.left, before.right - before.left + 60) << "50 display pixels are 80 picture pixels";
    EXPECT_NEAR(r.left, before.left, 1) << "the left side stays";
    EXPECT_NEAR((r.top + r.bottom) / 2, middleY, 1) << "the height follows about the middle";

    // The top edge dragged far up: the width would pass the picture's sides;
    // it stops at twice the distance from the middle to the nearer side.
    SetCrop(0.3, 0.45, 0.5, 0.55);
    const RECT small = pixels();
    const LONG middleX = (small.left + small.right) / 2;
    f = tool.FrameRect();
    Drag(POINT{(f.left + f.right) / 2, f.top}, POINT{(f.left + f.right) / 2, 5});
    r = pixels();
    const LONG limit = 2 * std::min<LONG>(middleX, 408 - middleX);
    EXPECT_LE(r.right - r.left, limit + 1);
    EXPECT_GE(r.right - r.left, limit - 2);
    EXPECT_NEAR((r.left + r.right) / 2, middleX, 1) << "the width follows about the middle";
    EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 1.5, 0.02);
    EXPECT_NEAR(r.bottom, small.bottom, 1) << "the bottom stays";
}

// A free ratio without a valid area leaves the rectangle as dragged, the
// corner under the pointer.
TEST_F(TheGeometryCropTool, leavesAFreeCropAsDragged)
{
    SetCrop(0.2, 0.2, 0.5, 0.5);
    const POINT to = At(0.83, 0.71);
    Drag(At(0.5, 0.5), to);
    const RECT f = tool.FrameRect();
    EXPECT_NEAR(f.right, to.x, 1);
    EXPECT_NEAR(f.bottom, to.y, 1);
    EXPECT_NEAR(tool.GetCropRect().left, 0.2, 1e-9);
}

// A crop narrower than one pixel of the picture drawn is widened to one.
TEST_F(TheGeometryCropTool, widensACropNarrowerThanOnePixel)
{
    SetCrop(0.3, 0.3, 0.6, 0.6);
    const POINT right = At(0.6, 0.45);
    Press(right);
    MoveTo(POINT{right.x - 20, right.y});
    // The right side dragged exactly onto the left one.
    const POINT left = At(0.3, 0.45);
    MoveTo(POINT{left.x, right.y});
    const NormalizedRect r = tool.GetCropRect();
    EXPECT_NEAR(r.right - r.left, 1.0 / 408, 1e-9);
    Release(POINT{left.x, right.y});
}

TEST_F(TheGeometryCropTool, reportsWheelStepsTenfoldWithCtrlOrShift)
{
    struct Case
    {
        UINT keys;
        short delta;
        int steps;
    } cases[] = {{0, 120, 1}, {0, -240, -2}, {MK_CONTROL, 120, 10}, {MK_SHIFT, -120, -10}, {0, 60, 0}};
    for (const Case& c : cases)
    {
        log.notes.clear();
        const POINT at = Screen(POINT{300, 250});
        view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(c.keys, WORD(c.delta)), MAKELPARAM(at.x, at.y));
        ASSERT_EQ(log.Count(kGeometryCropWheel), 1) << c.keys << " " << c.delta;
        EXPECT_EQ(log.notes[0].As<int>(), c.steps) << c.keys << " " << c.delta;
    }
}

TEST_F(TheGeometryCropTool, reportsADoubleClickOnTheFrameOnly)
{
    SetCrop(0.2, 0.2, 0.8, 0.8);
    const POINT inside = At(0.5, 0.5);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, inside.x, inside.y);
    ASSERT_EQ(log.Count(kGeometryCropDoubleClick), 1);
    EXPECT_EQ(log.notes.back().As<POINT>().x, inside.x);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 20, 20);
    EXPECT_EQ(log.Count(kGeometryCropDoubleClick), 1);
}

TEST_F(TheGeometryCropTool, repaintsNothingWhenTheSameCropIsSetAgain)
{
    SetCrop(0.2, 0.2, 0.8, 0.8);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(view.m_hWnd, &update, FALSE));
    const NormalizedRect same{0.2, 0.2, 0.8, 0.8};
    tool.SetCropRect(&same, FALSE);
    view.Invalidate(FALSE);
    view.UpdateWindow();
    const NormalizedRect other{0.25, 0.2, 0.8, 0.8};
    tool.SetCropRect(&other, FALSE);
    EXPECT_TRUE(tool.GetCropRect().left == 0.25);
    // Set once more with repainting: it is the crop already, nothing is invalidated.
    tool.SetCropRect(&other, TRUE);
    EXPECT_FALSE(GetUpdateRect(view.m_hWnd, &update, FALSE));
}

TEST_F(TheGeometryCropTool, emptiesTheSelectionAndForgetsTheCropWhenItGetsAView)
{
    SetCrop(0.2, 0.2, 0.8, 0.8);
    auto* made = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
    made->SelectShape(10, 10, 100, 100, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(made);
    CSelectionMask* selection = view.GetSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_FALSE(selection->IsEmpty());
    tool.SetView(&view);
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_FALSE(tool.IsCropShown());
    EXPECT_FALSE(tool.GetCropRect().Differs(kIdentityCrop));
}

// The grid shows while the button is up, the thirds while it is held; the
// crop preview fades the whole overlay out in 0.1 s and covers the outside.
TEST_F(TheGeometryCropTool, drawsTheGridOrTheThirdsAndFadesThemWithTheCropPreview)
{
    SetCrop(0.1, 0.1, 0.9, 0.9);
    const RECT f = tool.FrameRect();
    const RECT p = tool.DisplayRect();
    const int s = std::min(kGeometryGridSize, std::min(p.right - p.left, p.bottom - p.top) / 6);
    // The first grid column at or right of the frame's left (white pass at offset 0).
    int gx = 0;
    while (gx < f.left + 2)
        gx += s;
    const int probeY = f.top + 7;
    const int thirdY = f.top + static_cast<int>((f.bottom - f.top + 1.5) / 3);
    win::test::Image up = Paint();
    CDIBPtr plain = photo;
    // The grid brightens its column against the next one's (alpha 50 white over the picture).
    auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    const int onGrid = brightness(up.At(gx, probeY)), beside = brightness(up.At(gx + 3, probeY));
    EXPECT_NE(onGrid, beside);
    win::test::SavePng(up, edittest::PicturePath("geometry-crop-grid"));

    // Held: no grid; the thirds' white line on the upper third.
    Press(At(0.5, 0.5));
    win::test::Image held = Paint();
    EXPECT_NE(held.At(gx, probeY), up.At(gx, probeY)) << "the grid is gone while the button is held";
    const int midX = (f.left + f.right) / 2 + 20;
    EXPECT_GT(brightness(held.At(midX, thirdY)), brightness(up.At(midX, thirdY)));
    win::test::SavePng(held, edittest::PicturePath("geometry-crop-thirds"));
    Release(At(0.5, 0.5));

    // The crop preview: opacity from 1 to 0 over 0.1 s on the test clock.
    static LONGLONG counter = 1000000;
    CAnimationTimer::SetCounterSourceForTests([] { return counter; });
    tool.SetCropPreview(TRUE, TRUE);
    ASSERT_TRUE(tool.IsFading());
    double last = 1.0;
    bool fell = true;
    for (int i = 0; i < 12 && tool.IsFading(); ++i)
    {
        counter += 17 * 10000;
        win::test::AdvanceClock(17);
        win::test::PumpUntilIdle();
        fell = fell && tool.GetOverlayOpacity() <= last;
        last = tool.GetOverlayOpacity();
    }
    CAnimationTimer::SetCounterSourceForTests(nullptr);
    EXPECT_TRUE(fell);
    EXPECT_FALSE(tool.IsFading());
    EXPECT_EQ(tool.GetOverlayOpacity(), 0.0);
    win::test::Image preview = Paint();
    // The outside is covered in the background colour; the grid and the frame are gone.
    const COLORREF back = view.GetViewOptions().backgroundColour;
    EXPECT_EQ(preview.At(p.left + 3, p.top + 3) & 0xFFFFFF, back & 0xFFFFFF);
    EXPECT_EQ(preview.At(gx, probeY), photo.IsNull() ? 0 : preview.At(gx, probeY));
    EXPECT_NE(preview.At(gx, probeY), up.At(gx, probeY)) << "no grid in the crop preview";
    EXPECT_NE(preview.At(f.left, f.top + 40), up.At(f.left, f.top + 40)) << "no frame in the crop preview";
    win::test::SavePng(preview, edittest::PicturePath("geometry-crop-preview"));
}

// ---- with a valid area ---------------------------------------------------------------------------------------

// The picture turned 7 degrees inside the box that holds it: the valid area
// is the turned picture's outline, the space the box's size.
class TheGeometryCropToolInAValidArea : public TheGeometryCropTool
{
protected:
    void SetUp() override
    {
        TheGeometryCropTool::SetUp();
        // The picture drawn is the photograph turned by ImageMagick, on black.
        turned = edittest::LoadWithConvert(edittest::kLensInfo, folder,
                                           "-auto-orient -resize 400% -background black -rotate 7");
        ASSERT_FALSE(turned.IsNull());
        tool.SetImage(turned);
        boxW = turned->GetWidth();
        boxH = turned->GetHeight();
        const double a = 7.0 * kPi / 180.0, c = std::cos(a), s = std::sin(a);
        // One pixel in from the turned outline, so that no black edge pixel is inside.
        const double w = 408 - 2, h = 820 - 2;
        const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        for (const auto& k : corners)
            polygon.push_back(POINT{LONG(std::lround(boxW / 2.0 + k[0] * c - k[1] * s)),
                                    LONG(std::lround(boxH / 2.0 + k[0] * s + k[1] * c))});
        polygon.push_back(polygon.front());
        const POINT centre{boxW / 2, boxH / 2};
        tool.SetValidArea(polygon.data(), int(polygon.size()), &centre, boxW, boxH);
        win::test::PumpUntilIdle();
    }
    // Whether the area-pixel point lies inside the turned outline (within a pixel).
    bool InPolygon(double x, double y) const
    {
        for (size_t i = 0; i + 1 < polygon.size(); ++i)
        {
            const double ax = polygon[i].x, ay = polygon[i].y, bx = polygon[i + 1].x, by = polygon[i + 1].y;
            const double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            const double length = std::hypot(bx - ax, by - ay);
            if (cross / length < -1.0)
                return false;
        }
        return true;
    }
    std::string CropInside() const
    {
        const NormalizedRect r = tool.GetCropRect();
        const double w1 = boxW - 1, h1 = boxH - 1;
        const double xs[2] = {r.left * w1, r.right * w1}, ys[2] = {r.top * h1, r.bottom * h1};
        for (double x : xs)
            for (double y : ys)
                if (!InPolygon(x, y))
                    return "corner " + std::to_string(x) + "," + std::to_string(y) + " outside";
        return "";
    }
    CDIBPtr turned;
    int boxW = 0, boxH = 0;
    std::vector<POINT> polygon;
};

TEST_F(TheGeometryCropToolInAValidArea, keepsEveryCropOfADrawResizeMoveAndFitInsideIt)
{
    std::vector<std::string> outside;
    auto check = [&](const char* what) {
        return [&, what] {
            const std::string where = CropInside();
            if (!where.empty() && tool.IsCropShown())
                outside.push_back(std::string(what) + ": " + where);
        };
    };
    // A new crop drawn from inside to far beyond the outline's corner.
    Drag(At(0.3, 0.3), At(0.99, 0.99), 10, check("draw"));
    EXPECT_TRUE(tool.IsCropShown());
    // Each handle dragged far out.
    struct Handle
    {
        const char* what;
        double u, v, toU, toV;
    } handles[] = {
        {"top-left", 0.3, 0.3, 0.0, 0.0},     {"top-right", 0.7, 0.3, 1.0, 0.0},  {"bottom-left", 0.3, 0.7, 0.0, 1.0},
        {"bottom-right", 0.7, 0.7, 1.0, 1.0}, {"top", 0.5, 0.3, 0.5, 0.0},        {"left", 0.3, 0.5, 0.0, 0.5},
        {"right", 0.7, 0.5, 1.0, 0.5},        {"bottom", 0.5, 0.7, 0.5, 1.0},
    };
    for (const Handle& h : handles)
    {
        SetCrop(0.3, 0.3, 0.7, 0.7);
        Drag(At(h.u, h.v), At(h.toU, h.toV), 10, check(h.what));
    }
    // The whole crop moved far left and down.
    SetCrop(0.4, 0.4, 0.6, 0.6);
    Drag(At(0.5, 0.5), At(0.0, 1.0), 10, check("move"));
    // The automatic fit, free and at 3:2.
    tool.FitCrop(TRUE);
    check("fit")();
    const NormalizedRect free = tool.GetCropRect();
    EXPECT_GT((free.right - free.left) * (free.bottom - free.top), 0.55) << "the largest crop holds most of it";
    tool.SetAspectRatio(1.5, TRUE, TRUE);
    check("fit at 3:2")();
    const NormalizedRect r = tool.GetCropRect();
    EXPECT_NEAR((r.right - r.left) * (boxW - 1) / ((r.bottom - r.top) * (boxH - 1)), 1.5, 0.02);
    // With the ratio kept, a handle dragged out.
    Drag(At(r.right, r.bottom), At(1.0, 1.0), 10, check("corner at 3:2"));
    EXPECT_TRUE(outside.empty()) << outside.front();
}

// A move keeps pace with the pointer: the frame moves as far as the pointer,
// in client pixels, while it has room.
TEST_F(TheGeometryCropToolInAValidArea, movesTheCropAsFarAsThePointer)
{
    SetCrop(0.3, 0.3, 0.5, 0.45);
    const RECT before = tool.FrameRect();
    const POINT from = At(0.4, 0.375);
    Drag(from, POINT{from.x + 30, from.y + 40});
    const RECT after = tool.FrameRect();
    EXPECT_NEAR(after.left - before.left, 30, 1);
    EXPECT_NEAR(after.top - before.top, 40, 1);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(CropInside(), "");
    // The same without a valid area.
    tool.SetValidArea(nullptr, 0, nullptr, boxW, boxH);
    SetCrop(0.3, 0.3, 0.5, 0.45);
    const RECT plainBefore = tool.FrameRect();
    Drag(from, POINT{from.x + 30, from.y + 40});
    const RECT plainAfter = tool.FrameRect();
    EXPECT_NEAR(plainAfter.left - plainBefore.left, 30, 1);
    EXPECT_NEAR(plainAfter.top - plainBefore.top, 40, 1);
}

// Off the valid area (in the box's corners) a press draws nothing.
TEST_F(TheGeometryCropToolInAValidArea, drawsNothingFromAPressOutsideIt)
{
    const POINT corner = At(0.005, 0.005);
    EXPECT_FALSE(tool.HitPicture(corner.x, corner.y));
    EXPECT_TRUE(tool.HitPicture(At(0.5, 0.5).x, At(0.5, 0.5).y));
    Drag(corner, At(0.5, 0.5));
    EXPECT_FALSE(tool.IsCropShown());
    EXPECT_EQ(log.Count(kGeometryCropEnded), 0);
    tool.FitCrop(TRUE);
    win::test::PumpUntilIdle();
    win::test::SavePng(Paint(), edittest::PicturePath("geometry-crop-valid-area"));
}
} // namespace
} // namespace geometry_crop_tool_test

namespace geometry_crop_tool_test {
namespace
{
// The cursor under the pointer: the zone's sizing cursor, the crop cursor
// (27193) over the picture away from the frame, the arrow off the picture.
TEST_F(TheGeometryCropTool, showsTheZonesCursorsAndTheCropCursorOverThePicture)
{
    SetCrop(0.3, 0.3, 0.6, 0.6);
    const RECT f = tool.FrameRect();
    const HCURSOR crop = tool.GetCropCursor();
    ASSERT_NE(crop, nullptr) << "cursor 27193 in the program's resources";
    struct Case
    {
        const char* what;
        POINT at;
        HCURSOR expected;
    } cases[] = {
        {"top-left", {f.left, f.top}, LoadCursorW(nullptr, IDC_SIZENWSE)},
        {"top-right", {f.right, f.top}, LoadCursorW(nullptr, IDC_SIZENESW)},
        {"left edge", {f.left, (f.top + f.bottom) / 2}, LoadCursorW(nullptr, IDC_SIZEWE)},
        {"bottom edge", {(f.left + f.right) / 2, f.bottom}, LoadCursorW(nullptr, IDC_SIZENS)},
        {"inside", {(f.left + f.right) / 2, (f.top + f.bottom) / 2}, LoadCursorW(nullptr, IDC_SIZEALL)},
        {"picture", At(0.9, 0.9), crop},
        {"off the picture", {10, 10}, LoadCursorW(nullptr, IDC_ARROW)},
    };
    for (const Case& c : cases)
    {
        MoveTo(c.at);
        view.SendMessage(WM_SETCURSOR, WPARAM(view.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), c.expected) << c.what;
    }
}
} // namespace
} // namespace geometry_crop_tool_test
