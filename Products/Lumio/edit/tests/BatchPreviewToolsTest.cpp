/*
 * Puts the batch wizard's three preview tools, for crop, resize and text, on a view with a sample
 * photograph and checks their layers, sizes and pixels. A test gives the tool its parameters and
 * hands it to the view, then reads the result either with Composite, for one point of the layered
 * picture, or with RenderClient, for the painted window, which needs the message queue pumped
 * first. The drag test also sends mouse input, and what the tool reports lands in a log attached
 * to it. The saved PNG pictures are for looking at; no test compares them.
 */
#include "Products/Lumio/edit/tools/BatchPreviewTools.h"

#include "Products/Lumio/edit/tools/BatchTextTool.h"

#include "LayerToolTestSupport.h"

#include <array>

namespace batch_preview_tools_test {
namespace
{
// The wizard's sample view.
using BatchPreviewTest = edittest::LayerToolViewTest;

using TheBatchCropTool = BatchPreviewTest;

// Outside the crop the picture is tinted at the opacity, the rectangle's
// outline is opaque, its inside shows the picture as it is.
TEST_F(TheBatchCropTool, tintsTheOutsideAndOutlinesTheCrop)
{
    CBatchCropTool tool;
    view.SetTool(&tool);
    ASSERT_NE(tool.GetLayer(), nullptr);
    // With both flags clear and the layer not selectable, the frame is there to be looked at, not
    // to be dragged.
    EXPECT_EQ(tool.GetLayer()->GetFlags() & (kLayerResizable | kLayerMovable), 0);
    EXPECT_FALSE(tool.GetLayer()->IsSelectable());
    // Left, top, right and bottom come first, then the opacity, the outline's colour and the
    // colour laid over the outside. Of the points read below, (150, 130) lies inside, (50, 130) on
    // the left edge and (20, 20) outside.
    tool.SetCropParameters(50, 60, 250, 200, 128, RGB(255, 255, 255), RGB(0, 0, 0));
    const COLORREF inside = Composite(150, 130), original = edittest::PixelOf(photo, 150, 130);
    EXPECT_EQ(inside, original) << "the crop shows the picture";
    EXPECT_EQ(Composite(50, 130), RGB(255, 255, 255)) << "the outline";
    const COLORREF under = edittest::PixelOf(photo, 20, 20), tinted = Composite(20, 20);
    // Black at 128 of 255 leaves 127/255 of the picture, so a channel of 200 comes out near 99.
    // The tolerance of 2 takes up rounding.
    EXPECT_NEAR(GetRValue(tinted), GetRValue(under) * 127 / 255, 2) << "half black outside";
    EXPECT_NEAR(GetGValue(tinted), GetGValue(under) * 127 / 255, 2);
    win::test::PumpUntilIdle();
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("batch-crop"));
    // The whole picture as the crop: only the outline shows.
    tool.SetCropParameters(0, 0, 408, 820, 128, RGB(255, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Composite(0, 300), RGB(255, 0, 0));
    EXPECT_EQ(Composite(200, 300), edittest::PixelOf(photo, 200, 300));
}

class TheBatchResizeTool : public BatchPreviewTest
{
protected:
    // Forces a repaint and empties the queue before the capture, so that the shot shows this tool
    // and not the one the view had before.
    win::test::Image Painted(CBatchResizeTool& tool)
    {
        view.SetTool(&tool);
        view.Invalidate(FALSE);
        win::test::PumpUntilIdle();
        return edittest::RenderClient(view.m_hWnd);
    }
};

// Before and after side by side at one scale, the after picture fitted into
// its backdrop; the labels in black on a light ground, white on a dark one.
TEST_F(TheBatchResizeTool, showsBothSizesAtOneScaleWithTheirLabels)
{
    CBatchResizeTool tool;
    // The sizes come in pairs: the source 408 x 820, the result 300 x 300 and the picture fitted
    // into it 150 x 300. The empty pointer leaves the view's own picture as the sample; blue is
    // the backdrop and dark grey the ground.
    tool.SetResizeParameters(CDIBPtr(), 408, 820, 300, 300, 150, 300, RGB(0, 0, 255), RGB(30, 30, 30));
    const win::test::Image shot = Painted(tool);
    win::test::SavePng(shot, edittest::PicturePath("batch-resize"));
    RECT client{};
    view.GetClientRect(&client);
    const int m = kResizeLabelMargin, room = client.bottom - (2 * m + 2);
    // The source's height sets the scale: 820 shown as `room` pixels.
    EXPECT_EQ(tool.GetScaled(0).cy, room);
    // Index 0 is the source, 1 the result and 2 the fitted picture, all scaled by room / 820. With
    // a room of 410 the source would be 204 wide and the result 150.
    EXPECT_EQ(tool.GetScaled(0).cx, MulDiv(408, room, 820));
    EXPECT_EQ(tool.GetScaled(1).cx, MulDiv(300, room, 820));
    const RECT before = tool.GetBeforeBox(), after = tool.GetAfterBox();
    EXPECT_LT(before.right, after.left) << "side by side";
    // The after box: the backdrop's blue left and right of the fitted picture.
    const int midY = (after.top + after.bottom) / 2;
    // The fitted picture takes half the result's width, 150 of 300, so a point three pixels from
    // the left edge is backdrop while the middle is picture. The mask leaves only the three colour
    // bytes to compare.
    EXPECT_EQ(shot.At(after.left + 3, midY) & 0xFFFFFF, RGB(0, 0, 255) & 0xFFFFFF);
    EXPECT_NE(shot.At((after.left + after.right) / 2, midY) & 0xFFFFFF, RGB(0, 0, 255) & 0xFFFFFF);
    // White labels on the dark ground under each box.
    int white = 0;
    // The box includes its label, which sits in the lowest m rows. Only pure white counts, so
    // softened glyph edges add nothing.
    for (int y = before.bottom - m; y < before.bottom; ++y)
        for (int x = before.left; x < before.right; ++x)
            white += (shot.At(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 5) << "the size text";

    CBatchResizeTool light;
    light.SetResizeParameters(CDIBPtr(), 408, 820, 300, 300, 150, 300, RGB(0, 0, 255), RGB(220, 220, 220));
    const win::test::Image lit = Painted(light);
    int black = 0;
    // The first tool's box still gives the right rows, since both tools have the same sizes in the
    // same view and differ only in the ground colour.
    for (int y = before.bottom - m; y < before.bottom; ++y)
        for (int x = before.left; x < before.right; ++x)
            black += (lit.At(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(black, 5) << "black labels on a light ground";
}

TEST_F(TheBatchResizeTool, drawsSizesThatScaleBelowOnePixelOnePixelWide)
{
    CBatchResizeTool tool;
    // Beside 4000 pixels, a side of 2 scales to room / 2000 of a pixel, which rounds to zero in a
    // room below 1000. The scaled size has to stop at one for anything to be drawn.
    tool.SetResizeParameters(CDIBPtr(), 4000, 4000, 1, 2, 1, 1, RGB(255, 255, 255), RGB(0, 0, 0));
    Painted(tool);
    EXPECT_EQ(tool.GetScaled(1).cx, 1);
    EXPECT_EQ(tool.GetScaled(1).cy, 1);
    EXPECT_EQ(tool.GetScaled(2).cx, 1);
    // A sample of its own replaces the view's picture.
    CDIBPtr red;
    {
        CDIBFactoryLock factory;
        red = factory->GetDIB(40, 40, 24, 0, nullptr, nullptr, FALSE);
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // A 24-bit row holds three bytes a pixel in the order blue, green, red, so this is
            // pure red.
            BYTE* p = red->GetScanLine(y) + 3 * x;
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    CBatchResizeTool own;
    own.SetResizeParameters(red, 40, 40, 40, 40, 40, 40, RGB(255, 255, 255), RGB(0, 0, 0));
    const win::test::Image shot = Painted(own);
    const RECT b = own.GetBeforeBox();
    EXPECT_EQ(shot.At((b.left + b.right) / 2, (b.top + b.bottom) / 2) & 0xFFFFFF, RGB(255, 0, 0));
}
} // namespace
} // namespace batch_preview_tools_test

namespace batch_preview_tools_test {
namespace
{
class TheBatchTextTool : public BatchPreviewTest
{
protected:
    void SetUp() override
    {
        // The base class prepares the view that the tool is handed to below, so it has to run
        // first.
        BatchPreviewTest::SetUp();
        tool.Attach(&log);
        view.SetTool(&tool);
        win::test::PumpUntilIdle();
    }
    // Makes a new object on each call; the tests pass it to SetSettings and do not delete it. The
    // margins of 8 and 6 and the text shadow's offset of 3 are behind the positions expected
    // below.
    TextOverlaySettings* Settings(RECT rect) const
    {
        auto* s = new TextOverlaySettings;
        s->rect = rect;
        s->text = u"Summer 2026";
        s->font = TextFont{u"DejaVu Sans", 180, 1, 0, 0, 0};
        s->textColour = RGB(255, 255, 255);
        s->boxFill = 1;
        s->boxBorder = 1;
        s->boxFillOpacity = 60;
        s->boxShadow.on = 1;
        s->textShadow.on = 1;
        s->textShadow.offsetX = 3;
        s->textShadow.offsetY = 3;
        s->boxMarginX = 8;
        s->boxMarginY = 6;
        return s;
    }
    CBatchTextTool tool;
    // A note carries eight ints, which are two rectangles in a row: the new one, then the starting
    // one.
    edittest::CNoteLog log{8 * sizeof(int)};
};

// Stacked from the bottom: picture, box shadow, box, text shadow, text; the
// box grown by the margins, the shadows offset.
TEST_F(TheBatchTextTool, stacksTheDecorationsUnderTheTextAndPlacesThemByTheSettings)
{
    tool.SetSettings(Settings(RECT{40, 50, 240, 110}));
    CLayerManager* layers = view.GetLayerManager();
    ASSERT_EQ(layers->GetLayerCount(), 5);
    EXPECT_EQ(layers->GetLayer(1), tool.GetBoxShadow()->GetLayer());
    EXPECT_EQ(layers->GetLayer(2), tool.GetBox()->GetLayer());
    EXPECT_EQ(layers->GetLayer(3), tool.GetTextShadow()->GetLayer());
    EXPECT_EQ(layers->GetLayer(4), tool.GetTextLayer());
    // The margins move the box from (40, 50) to (32, 44) and widen it from 200 to 216. The text
    // shadow's x is 40 + 3; the box shadow counts its 4 from the box, not from the text.
    EXPECT_EQ(tool.GetBox()->GetLayer()->GetPosition().x, 32);
    EXPECT_EQ(tool.GetBox()->GetLayer()->GetPosition().y, 44);
    EXPECT_EQ(tool.GetBox()->GetSize().cx, 216);
    EXPECT_EQ(tool.GetTextShadow()->GetLayer()->GetPosition().x, 43);
    EXPECT_EQ(tool.GetBoxShadow()->GetLayer()->GetPosition().x, 32 + 4);
    EXPECT_TRUE(tool.GetTextShadow()->GetLayer()->IsVisible());
    EXPECT_EQ(tool.GetTextShadow()->GetLayer()->GetOpacity(), 50);
    // The box's own fill opacity weakens its shadow: 50 at 60 % gives 30, while the text's shadow
    // above keeps its 50.
    EXPECT_EQ(tool.GetBoxShadow()->GetLayer()->GetOpacity(), MulDiv(50, 60, 100));
    int white = 0;
    for (int y = 50; y < 110; ++y)
        for (int x = 40; x < 240; ++x)
            white += Composite(x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 100) << "the text over the box";
    win::test::PumpUntilIdle();
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("batch-text"));
}

TEST_F(TheBatchTextTool, keepsTheBoxWhenOnlyTheTextChanges)
{
    tool.SetSettings(Settings(RECT{40, 50, 240, 110}));
    const CDIBPtr boxImage = tool.GetBox()->GetLayer()->GetImage();
    const CDIBPtr boxShadowMask = tool.GetBoxShadow()->GetLayer()->GetMask();
    const CDIBPtr textShadowMask = tool.GetTextShadow()->GetLayer()->GetMask();
    TextOverlaySettings* other = Settings(RECT{40, 50, 240, 110});
    other->text = u"Winter";
    tool.SetSettings(other);
    EXPECT_TRUE(tool.GetBox()->GetLayer()->GetImage() == boxImage) << "the box stays";
    EXPECT_TRUE(tool.GetBoxShadow()->GetLayer()->GetMask() == boxShadowMask) << "and its shadow";
    EXPECT_FALSE(tool.GetTextShadow()->GetLayer()->GetMask() == textShadowMask) << "the text's shadow follows it";
    TextOverlaySettings* recoloured = Settings(RECT{40, 50, 240, 110});
    recoloured->text = u"Winter";
    // Against the settings before, only the fill colour differs, so the new box image and shadow
    // mask can come from nothing else.
    recoloured->boxFillColour = RGB(0, 120, 0);
    tool.SetSettings(recoloured);
    EXPECT_FALSE(tool.GetBox()->GetLayer()->GetImage() == boxImage) << "a new box";
    EXPECT_FALSE(tool.GetBoxShadow()->GetLayer()->GetMask() == boxShadowMask) << "a new box shadow";
}

// A drag moves the box and both shadows with the text on every step; the
// page hears once, at the end, of the new and the starting rectangle.
TEST_F(TheBatchTextTool, movesItsDecorationsAlongAndReportsTheMoveOnce)
{
    tool.SetSettings(Settings(RECT{40, 50, 240, 110}));
    log.notes.clear();
    // The clock moves on so that the press is not taken for the second half of a double click. The
    // pointer then rests on the text's centre before the button goes down.
    win::test::AdvanceClock(1000);
    win::test::MouseMove(Screen(POINT{140, 80}));
    win::test::PumpUntilIdle();
    win::test::MouseDown(Screen(POINT{140, 80}));
    win::test::PumpUntilIdle();
    int steps = 0, along = 0;
    for (int i = 1; i <= 5; ++i)
    {
        win::test::MouseMove(Screen(POINT{140 + 8 * i, 80 + 6 * i}));
        win::test::PumpUntilIdle();
        const POINT t = tool.GetTextLayer()->GetPosition();
        ++steps;
        along += tool.GetBox()->GetLayer()->GetPosition().x == t.x - 8 &&
                 tool.GetTextShadow()->GetLayer()->GetPosition().y == t.y + 3 &&
                 tool.GetBoxShadow()->GetLayer()->GetPosition().x == t.x - 8 + 4;
    }
    EXPECT_EQ(log.notes.size(), 0u) << "nothing during the drag";
    win::test::MouseUp(Screen(POINT{180, 110}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(along, steps);
    ASSERT_EQ(log.notes.size(), 1u);
    // Five steps of (8, 6) take the corner from (40, 50) to (80, 80). Entries 0 to 3 are the new
    // rectangle, 4 to 7 the starting one.
    const auto told = log.notes[0].As<std::array<int, 8>>();
    EXPECT_EQ(told[0], 80);
    EXPECT_EQ(told[1], 80);
    EXPECT_EQ(told[4], 40) << "the starting rectangle";
    EXPECT_EQ(told[5], 50);
    // Given the view again, the text layer stays where it is.
    view.SetTool(nullptr);
    CBatchTextTool* same = &tool;
    view.SetTool(same);
    EXPECT_EQ(tool.GetTextLayer()->GetPosition().x, 80);
}
} // namespace
} // namespace batch_preview_tools_test
