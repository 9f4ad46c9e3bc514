#include "Products/Lumio/edit/tools/RedeyeTool.h"

#include "Products/Lumio/edit/view/LayerStack.h"
#include "Common/imaging/RedEye.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "LayerToolTestSupport.h"

namespace redeye_tool_test {
namespace
{
// Two eyes drawn on the camera's photograph (enlarged to 408 x 820) by
// ImageMagick: red pupils of radius 12 in light rings, at (120, 200) and
// (280, 200); the view at 100 % from the top left, the engine's layer stack
// built on it.
class TheRedeyeTool : public edittest::LayerToolViewTest
{
protected:
    std::string Enlarge() const override
    {
        std::string eyes = "-resize 400%";
        for (const Eye& e : kEyes)
        {
            const std::string cx = std::to_string(e.cx), cy = std::to_string(e.cy);
            eyes += " -fill 'rgb(200,30,30)' -draw 'circle " + cx + "," + cy + " " + std::to_string(e.cx + e.r) + "," +
                    cy + "'";
        }
        return eyes;
    }
    int ApplyCount() const
    {
        int n = 0;
        for (const std::string& r : engine.renders)
            n += r == "apply, stay open";
        return n;
    }
    void Click(POINT at)
    {
        win::test::AdvanceClock(1000);
        win::test::MouseMove(Screen(at));
        win::test::MouseDown(Screen(at));
        win::test::MouseUp(Screen(at));
        win::test::PumpUntilIdle();
    }
    void Drag(POINT from, POINT to, int steps)
    {
        win::test::AdvanceClock(1000);
        win::test::MouseMove(Screen(from));
        win::test::MouseDown(Screen(from));
        win::test::PumpUntilIdle();
        for (int i = 1; i <= steps; ++i)
        {
            win::test::MouseMove(Screen(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}));
            win::test::PumpUntilIdle();
        }
        win::test::MouseUp(Screen(to));
        win::test::PumpUntilIdle();
    }
    struct Eye
    {
        int cx, cy, r;
    };
    static constexpr Eye kEyes[2] = {{120, 200, 12}, {280, 200, 12}};
    CRedeyeTool tool;
};

// Attached without a selection the mark has no size; a click on each pupil
// puts the mark on the square the pupil search finds around it (which holds
// the whole disk) and asks the engine to apply with the panel kept open; a
// click that finds no pupil leaves the mark as it was.
TEST_F(TheRedeyeTool, fitsTheMarkToThePupilClickedAndLeavesItOnAMiss)
{
    view.SetTool(&tool);
    ASSERT_NE(view.GetLayerManager(), nullptr) << "the engine built its stack";
    ASSERT_NE(tool.GetMarkLayer(), nullptr);
    EXPECT_FALSE(view.GetLayerManager()->GetLayer(0)->IsSelectable());
    const RECT none = tool.GetMarkRect();
    EXPECT_EQ(none.right - none.left, 0);
    EXPECT_EQ(none.bottom - none.top, 0);
    for (const Eye& e : kEyes)
    {
        SCOPED_TRACE(std::to_string(e.cx));
        const int applied = ApplyCount();
        const POINT click{e.cx + e.r / 2, e.cy - e.r / 3};
        RECT found{};
        ASSERT_EQ(IP_RedeyeRectFromPoint(photo->GetInfoHeader(), photo->GetBits(), click.x, click.y, &found, nullptr,
                                         nullptr),
                  1);
        Click(ClientOf(click.x, click.y));
        const RECT mark = tool.GetMarkRect();
        EXPECT_TRUE(EqualRect(&mark, &found)) << mark.left << "," << mark.top << "," << mark.right << "," << mark.bottom;
        EXPECT_TRUE(mark.left <= e.cx - e.r && mark.top <= e.cy - e.r && mark.right >= e.cx + e.r &&
                    mark.bottom >= e.cy + e.r)
            << "the whole pupil inside";
        const RECT layerRect = tool.GetMarkLayer()->GetRect();
        EXPECT_TRUE(EqualRect(&mark, &layerRect) != 0) << "the layer is the mark";
        EXPECT_EQ(ApplyCount(), applied + 1);
    }
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("redeye-mark"));
    // A miss on the sky: the mark stays, the apply still follows.
    const RECT before = tool.GetMarkRect();
    const int applied = ApplyCount();
    Click(ClientOf(330, 60));
    const RECT after = tool.GetMarkRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(ApplyCount(), applied + 1);
}

// A press off the mark and a drag of 3 pixels does not open a new mark; a
// drag of 4 opens one, dragged open by the layer controller to the pointer.
TEST_F(TheRedeyeTool, opensANewMarkOnlyFromAFourPixelDrag)
{
    view.SetTool(&tool);
    tool.SetAutoDetect(false);
    const POINT from = ClientOf(60, 120);
    Drag(from, POINT{from.x + 3, from.y + 2}, 1);
    RECT mark = tool.GetMarkRect();
    EXPECT_LE(mark.right - mark.left, 1) << "3 pixels: no mark dragged open";
    Drag(from, POINT{from.x + 40, from.y + 30}, 5);
    mark = tool.GetMarkRect();
    // The layer controller drags the corner from the press (its own rounding: a pixel).
    EXPECT_NEAR(mark.left, 60, 1);
    EXPECT_NEAR(mark.top, 120, 1);
    EXPECT_NEAR(mark.right - mark.left, 40, 1);
    EXPECT_NEAR(mark.bottom - mark.top, 30, 1);
    // A press on the mark (or within 8 pixels of it) is the controller's: no apply.
    const int applied = ApplyCount();
    win::test::AdvanceClock(1000);
    const POINT near = ClientOf(mark.right + 5, mark.top + 10);
    win::test::MouseMove(Screen(near));
    win::test::MouseDown(Screen(near));
    win::test::MouseUp(Screen(near));
    win::test::PumpUntilIdle();
    EXPECT_EQ(ApplyCount(), applied);
}

// Sizes: resized to zero width the mark stays one pixel wide; attached to a
// view with a selection the mark takes the selection's bounds and the
// selection is cleared; the tool's going drops the engine's stack.
TEST_F(TheRedeyeTool, keepsAtLeastOnePixelAndStartsFromTheSelection)
{
    view.SetTool(&tool);
    tool.Resize(0, 12);
    EXPECT_EQ(tool.GetMarkRect().right - tool.GetMarkRect().left, 1);
    EXPECT_EQ(tool.GetMarkRect().bottom - tool.GetMarkRect().top, 12);
    view.SetTool(nullptr);

    auto* selection = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
    selection->SelectShape(30, 40, 90, 120, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(selection);
    {
        CRedeyeTool fresh;
        view.SetTool(&fresh);
        const RECT mark = fresh.GetMarkRect();
        const RECT bounds{30, 40, 90, 120};
        EXPECT_TRUE(EqualRect(&mark, &bounds) != 0)
            << mark.left << "," << mark.top << "," << mark.right << "," << mark.bottom;
        EXPECT_TRUE(view.GetSelection()->IsEmpty());
        view.SetTool(nullptr);
    }
    EXPECT_EQ(view.GetLayerManager(), nullptr) << "dropped with the tool";
    EXPECT_EQ(view.GetImage(), photo) << "the plain picture again";
}
} // namespace
} // namespace redeye_tool_test
