#include "Products/Lumio/edit/tools/CropTool.h"

#include "EditFakes.h"
#include "ToolTestSupport.h"

#include <cmath>

namespace crop_tool_test {
namespace
{
using edittest::CNoteLog;

// The camera's photograph enlarged four times (408 x 820), at 100 % from its
// top left, so that client and image points are the same.
class TheCropTool : public edittest::ToolViewTest
{
protected:
    std::string Enlarge() const override { return "-resize 400%"; }
    void SetUp() override
    {
        ToolViewTest::SetUp();
        // Presses a drag apart are never a double click: the clock moves on between them.
        win::test::UseTestClock();
        const POINT origin{0, 0};
        view.CentreOn(&origin, false);
        win::test::PumpUntilIdle();
        ASSERT_EQ(view.ClientToImage(POINT{10, 20}).x, 10);
        view.SetTool(&tool);
        tool.Attach(&log);
        tool.SetCropRect(100, 80, 200, 180);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::test::MouseUp(win::test::ScreenPoint(view.m_hWnd, 0, 0));
        ToolViewTest::TearDown();
    }
    POINT Screen(POINT client) const { return win::test::ScreenPoint(view.m_hWnd, client.x, client.y); }
    // The pointer over a point, pressed, moved in steps and released, as a
    // person drags (the cursor query picks the zone under the pointer).
    void Drag(POINT from, POINT to, int steps = 6, bool release = true)
    {
        win::test::AdvanceClock(1000);
        win::test::MouseMove(Screen(from));
        win::test::PumpUntilIdle();
        win::test::MouseDown(Screen(from));
        win::test::PumpUntilIdle();
        for (int i = 1; i <= steps; ++i)
        {
            win::test::MouseMove(Screen(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}));
            win::test::PumpUntilIdle();
        }
        if (release)
        {
            win::test::MouseUp(Screen(to));
            win::test::PumpUntilIdle();
        }
    }
    static bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
    static std::string Text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    CCropTool tool;
    CNoteLog log{sizeof(RECT)};
};

// A handle dragged past the opposite edge becomes the mirrored handle and
// the rectangle goes on growing beyond the old edge: each axis alone, both
// at once, corners and edges, from the rectangle (100, 70, 180, 150) (all
// points away from the 30-pixel margins where the view would scroll).
TEST_F(TheCropTool, turnsAHandleDraggedPastTheOppositeEdgeIntoTheMirroredOne)
{
    struct Case
    {
        const char* what;
        POINT from, to;
        RECT expected;
        int handle;
    };
    const Case cases[] = {
        {"top left right past the right edge", {100, 70}, {230, 110}, {180, 110, 230, 150}, kCropTopRight},
        {"top left down past the bottom", {100, 70}, {140, 200}, {140, 150, 180, 200}, kCropBottomLeft},
        {"top left past both", {100, 70}, {240, 210}, {180, 150, 240, 210}, kCropBottomRight},
        {"bottom right past both", {180, 150}, {60, 40}, {60, 40, 100, 70}, kCropTopLeft},
        {"top right left past the left edge", {180, 70}, {50, 100}, {50, 100, 100, 150}, kCropTopLeft},
        {"bottom left up past the top", {100, 150}, {120, 40}, {120, 40, 180, 70}, kCropTopLeft},
        {"left edge past the right", {100, 110}, {230, 110}, {180, 70, 230, 150}, kCropRight},
        {"bottom edge past the top", {140, 150}, {140, 40}, {100, 40, 180, 70}, kCropTop},
        {"a corner not crossing", {180, 150}, {210, 190}, {100, 70, 210, 190}, kCropBottomRight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const POINT origin{0, 0};
        view.CentreOn(&origin, true);
        tool.SetCropRect(100, 70, 180, 150);
        log.notes.clear();
        Drag(c.from, c.to);
        EXPECT_EQ(view.GetScrollPosition().y, 0);
        EXPECT_TRUE(Same(tool.GetCropRect(), c.expected)) << Text(tool.GetCropRect());
        EXPECT_EQ(tool.GetActiveHandle(), c.handle);
        EXPECT_FALSE(tool.IsDragging());
        ASSERT_FALSE(log.notes.empty());
        EXPECT_EQ(log.notes.back().code, kCropChanged);
        EXPECT_TRUE(Same(log.notes.back().As<RECT>(), tool.GetCropRect()));
    }
}

// A press on the picture away from the frame begins a new rectangle there,
// dragged open by its bottom-right corner (notification 2 at once); a press
// inside moves the frame, held inside the picture.
TEST_F(TheCropTool, beginsANewRectangleAwayFromTheFrameAndMovesItFromInside)
{
    Drag(POINT{250, 40}, POINT{290, 100});
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{250, 40, 290, 100})) << Text(tool.GetCropRect());
    ASSERT_GE(log.notes.size(), 2u);
    EXPECT_TRUE(Same(log.notes.front().As<RECT>(), RECT{250, 40, 250, 40})) << "begun empty at the press";
    // Moved from inside, then against the picture's left edge.
    tool.SetCropRect(100, 80, 200, 180);
    Drag(POINT{150, 130}, POINT{180, 150});
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{130, 100, 230, 200})) << Text(tool.GetCropRect());
    Drag(POINT{180, 150}, POINT{20, 150});
    EXPECT_EQ(tool.GetCropRect().left, 0) << "stops at the picture's edge";
    EXPECT_EQ(tool.GetCropRect().right - tool.GetCropRect().left, 100);
}

// A fixed ratio: every step of a corner or edge drag keeps height / width
// within one pixel of 0.5.
TEST_F(TheCropTool, keepsAFixedRatioWithinOnePixelThroughEveryDragStep)
{
    struct Case
    {
        const char* what;
        POINT from, to;
    };
    const Case cases[] = {{"bottom right out", {200, 130}, {300, 190}}, {"bottom right in", {200, 130}, {150, 110}},
                          {"top left", {100, 80}, {60, 30}},            {"right edge", {200, 105}, {280, 105}},
                          {"bottom edge", {150, 130}, {150, 200}},      {"top edge", {150, 80}, {150, 40}}};
    tool.SetRatio(0.5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tool.SetCropRect(100, 80, 200, 130);
        log.notes.clear();
        Drag(c.from, c.to, 8);
        ASSERT_FALSE(log.notes.empty());
        for (const auto& note : log.notes)
        {
            const RECT r = note.As<RECT>();
            const int w = r.right - r.left, h = r.bottom - r.top;
            EXPECT_LE(std::abs(h - w * 0.5), 1.0) << Text(r);
        }
    }
}

// Near the window's edge the view scrolls by the pointer's overshoot of the
// 30-pixel margin and the rectangle follows; at the end of the scroll range
// it stops at the picture's edge.
TEST_F(TheCropTool, scrollsTheViewNearItsEdgeAndStopsAtThePicturesEnd)
{
    RECT client{};
    view.GetClientRect(&client);
    const POINT before = view.GetScrollPosition();
    Drag(POINT{200, 180}, POINT{200, client.bottom - 10}, 4, /*release=*/false);
    const POINT after = view.GetScrollPosition();
    EXPECT_GT(after.y, before.y) << "scrolled down";
    EXPECT_EQ(after.x, before.x);
    EXPECT_GT(tool.GetCropRect().bottom, client.bottom - 40);
    // On down to the picture's bottom: the view at its end, the frame at the picture's edge.
    for (int i = 0; i < 60; ++i)
    {
        win::test::MouseMove(Screen(POINT{200, client.bottom - 5 + (i % 2)}));
        win::test::PumpUntilIdle();
    }
    win::test::MouseUp(Screen(POINT{200, client.bottom - 5}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.GetScrollPosition().y, view.GetScrollMax().y);
    EXPECT_EQ(tool.GetCropRect().bottom, photo->GetHeight());
}

// A double click inside the frame applies (3); on a handle or outside it
// does not. The zones' cursors are asked of the zone under the pointer.
TEST_F(TheCropTool, appliesOnADoubleClickInsideOnly)
{
    struct Case
    {
        POINT at;
        int zone;
        bool applies;
    };
    const Case cases[] = {{{150, 130}, kCropInside, true},  {{100, 80}, kCropTopLeft, false},
                          {{200, 130}, kCropRight, false},  {{150, 181}, kCropBottom, false},
                          {{300, 300}, kCropNone, false},   {{95, 75}, kCropTopLeft, false}};
    for (const Case& c : cases)
    {
        log.notes.clear();
        EXPECT_EQ(tool.HitTest(c.at.x, c.at.y), c.zone) << c.at.x << "," << c.at.y;
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, c.at.x, c.at.y);
        EXPECT_EQ(log.Count(kCropApply), c.applies ? 1 : 0) << c.at.x << "," << c.at.y;
    }
}

// The panel's operations on a 1000 x 800 picture: ratio 0.5 from the whole
// picture gives 1000 x 500 centred; 1.5 (portrait) 533 x 800; a size larger
// than the picture fails and changes nothing; SetCropRect clamps.
TEST_F(TheCropTool, appliesRatiosAroundTheCentreAndRefusesSizesLargerThanThePicture)
{
    const CDIBPtr wide = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-resize 1000x800!");
    ASSERT_EQ(wide->GetWidth(), 1000);
    view.SetTool(nullptr);
    view.ReplaceImage(wide, true);
    CCropTool panelTool;
    view.SetTool(&panelTool);
    const SIZE half = panelTool.ApplyRatio(0.5, TRUE, TRUE);
    EXPECT_EQ(half.cx, 1000);
    EXPECT_EQ(half.cy, 500);
    EXPECT_TRUE(Same(panelTool.GetCropRect(), RECT{0, 150, 1000, 650})) << Text(panelTool.GetCropRect());
    EXPECT_DOUBLE_EQ(panelTool.GetRatio(), 0.5) << "kept";
    const SIZE portrait = panelTool.ApplyRatio(1.5, TRUE, FALSE);
    EXPECT_EQ(portrait.cx, 533);
    EXPECT_EQ(portrait.cy, 800);
    EXPECT_DOUBLE_EQ(panelTool.GetRatio(), 0.0) << "not kept";
    const RECT before = panelTool.GetCropRect();
    EXPECT_FALSE(panelTool.ResizeAroundCentre(1200, 100));
    EXPECT_TRUE(Same(panelTool.GetCropRect(), before));
    EXPECT_TRUE(panelTool.ResizeAroundCentre(200, 100));
    EXPECT_EQ(panelTool.GetCropSize().cx, 200);
    EXPECT_EQ(panelTool.GetCropSize().cy, 100);
    // Against the right edge the growth goes left.
    panelTool.SetCropRect(900, 0, 1000, 100);
    EXPECT_TRUE(panelTool.ResizeAroundCentre(300, 100));
    EXPECT_TRUE(Same(panelTool.GetCropRect(), RECT{700, 0, 1000, 100})) << Text(panelTool.GetCropRect());
    panelTool.SetCropRect(-5, -7, 1200, 900);
    EXPECT_TRUE(Same(panelTool.GetCropRect(), RECT{0, 0, 1000, 800}));
    EXPECT_TRUE(panelTool.IsOutsidePicture(0, 0, 1000, 10));
    EXPECT_FALSE(panelTool.IsOutsidePicture(0, 0, 999, 799));
    view.SetTool(nullptr);
    view.ReplaceImage(photo, true);
    view.SetTool(&tool);
}

// The painting: outside the frame the picture darkened by the shade (153 of
// 255 black for -30), nothing for 0, black for -50; inside it unchanged
// away from the guides; handles in RGB(255, 200, 0). Render:
// edit-pictures/crop-tool.png.
TEST_F(TheCropTool, shadesTheOutsideByTheAmountAndDrawsTheFrameWithHandles)
{
    RECT client{};
    view.GetClientRect(&client);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    auto photoAt = [&](int x, int y) { return edittest::PixelOf(photo, x, y); };
    struct Case
    {
        int shade;
        int alpha;
    };
    for (const Case& c : {Case{-30, 153}, Case{0, 0}, Case{-50, 255}})
    {
        tool.SetShadeAmount(c.shade);
        tool.PaintInto(mem, client);
        const COLORREF outside = GetPixel(mem, 40, 40), original = photoAt(40, 40);
        for (int k = 0; k < 3; ++k)
        {
            const int got = (outside >> (8 * k)) & 0xFF, was = (original >> (8 * k)) & 0xFF;
            EXPECT_NEAR(got, was * (255 - c.alpha) / 255.0, 1.5) << "shade " << c.shade << " channel " << k;
        }
        EXPECT_EQ(GetPixel(mem, 120, 100), photoAt(120, 100)) << "inside: the picture";
    }
    tool.SetShadeAmount(kCropDefaultShade);
    tool.PaintInto(mem, client);
    EXPECT_EQ(GetPixel(mem, 150, 80 - 3), kCropHandleFill) << "the top handle";
    EXPECT_EQ(GetPixel(mem, 200 + 2, 180 + 2), kCropHandleFill) << "the bottom-right handle";
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::test::PumpUntilIdle();
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("crop-tool"));
}

// Attached to a view whose selection has bounds, the frame takes them and
// the selection is cleared; the engine's working picture is the one drawn.
TEST_F(TheCropTool, takesTheSelectionsBoundsAndTheEnginesWorkingPicture)
{
    view.SetTool(nullptr);
    auto* selection = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
    selection->SelectShape(30, 40, 90, 120, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(selection);
    edittest::FakeEngine engine;
    engine.working = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-resize 400% -negate");
    view.SetEditMgr(&engine);
    CCropTool fresh;
    view.SetTool(&fresh);
    EXPECT_TRUE(Same(fresh.GetCropRect(), RECT{30, 40, 90, 120})) << Text(fresh.GetCropRect());
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    EXPECT_EQ(fresh.GetImage(), engine.working);
    view.SetTool(nullptr);
    view.SetEditMgr(nullptr);
    // Without a selection: the middle half of the visible picture.
    CCropTool plain;
    view.SetTool(&plain);
    RECT client{};
    view.GetClientRect(&client);
    const LONG dx = static_cast<LONG>(std::lround(client.right * 0.25));
    const LONG dy = static_cast<LONG>(std::lround(client.bottom * 0.25));
    const RECT expected = view.ClientRectToImage(RECT{dx, dy, client.right - dx, client.bottom - dy});
    EXPECT_TRUE(Same(plain.GetCropRect(), expected)) << Text(plain.GetCropRect());
    view.SetTool(&tool);
}
} // namespace
} // namespace crop_tool_test
