/*
 * Checks the box layer, the shadow layer, the bubble renderer and the bubble tool by reading
 * single pixels of the pictures and masks they produce. The layer tests put one layer on a stack
 * the engine builds beforehand. The renderer tests need no view and call the renderer with a
 * parameter block. The tool tests start without a stack, so that setting the tool has to bring one
 * up. Render and draw counters show when a result was reused, and a log of notifications shows
 * what the tool told its observer.
 */
#include "Products/Lumio/edit/tools/BubbleText.h"
#include "Products/Lumio/edit/tools/BubbleTextTool.h"
#include "Products/Lumio/edit/tools/TextEffects.h"
#include "Products/Lumio/edit/tools/TextLayers.h"

#include "Products/Lumio/edit/view/SelectionMask.h"

#include "LayerToolTestSupport.h"

#include <cmath>

namespace text_layers_test {
namespace
{
// Returns only the first of the three bytes read, which is enough for a grey mask. Colour pictures
// are compared through edittest::PixelOf instead.
BYTE GreyAt(const CDIBPtr& grey, int x, int y)
{
    BYTE bgr[3];
    grey->GetPixelColor(x, y, bgr);
    return bgr[0];
}

// The layer tools' view; the engine's stack built before each test.
class TextLayerTest : public edittest::LayerToolViewTest
{
protected:
    void SetUp() override
    {
        LayerToolViewTest::SetUp();
        engine.BuildLayerStack();
    }
};

// ---- the box ---------------------------------------------------------------------------------------------------

using TheBoxLayer = TextLayerTest;

TEST_F(TheBoxLayer, fillsItsInnerRectangleAtTheFillOpacityAndDrawsTheBorder)
{
    // The layer gets its size and is shown before the settings arrive, so every SetSettings below
    // renders at once and no separate refresh is needed.
    CBoxLayer box;
    box.AddToView(&view);
    ASSERT_NE(box.GetLayer(), nullptr);
    EXPECT_FALSE(box.GetLayer()->IsSelectable());
    EXPECT_FALSE(view.GetLayerManager()->GetLayer(0)->IsSelectable());
    box.Resize(120, 80);
    box.SetVisible(1);
    // The fill opacity is a percentage and the mask holds 0 to 255, rounded to nearest: 50 % is
    // 127.5 and gives 128, 25 % is 63.75 and gives 64.
    struct Case
    {
        int fillOpacity;
        BYTE grey;
    } cases[] = {{50, 128}, {100, 255}, {0, 0}, {25, 64}};
    for (const Case& c : cases)
    {
        // A fresh settings object for each case keeps everything but the fill opacity the same.
        BoxSettings s;
        s.fillOn = 1;
        s.fillColour = RGB(10, 200, 30);
        s.fillOpacity = c.fillOpacity;
        s.borderOn = 1;
        s.borderColour = RGB(250, 0, 0);
        s.borderWidth = 3;
        box.SetSettings(s);
        const CDIBPtr mask = box.GetLayer()->GetMask(), picture = box.GetLayer()->GetImage();
        ASSERT_FALSE(mask.IsNull());
        EXPECT_EQ(mask->GetPixelFormat(), PF_GREY8);
        // The middle of the 120 x 80 box lies clear of the margin and the border, so the mask
        // there shows the fill opacity alone.
        EXPECT_EQ(GreyAt(mask, 60, 40), c.grey) << c.fillOpacity;
        EXPECT_EQ(GreyAt(mask, 4, 40), 0) << "the margin";
        // The border's mask value does not depend on the fill: it stays 255 even in the case where
        // the fill opacity is 0.
        EXPECT_EQ(GreyAt(mask, 10, 40), 255) << "the border at full opacity";
        EXPECT_EQ(edittest::PixelOf(picture, 60, 40), RGB(10, 200, 30));
        EXPECT_EQ(edittest::PixelOf(picture, 11, 40), RGB(250, 0, 0)) << "the border, 3 pixels wide";
        // The picture carries the fill colour out here although the mask is 0 at the same point,
        // so it is the mask that cuts the margin away.
        EXPECT_EQ(edittest::PixelOf(picture, 4, 40), RGB(10, 200, 30)) << "the fill reaches the margin";
    }
}

TEST_F(TheBoxLayer, neverHasASizeBelowOneAndRendersNothingNewForTheSameSettings)
{
    CBoxLayer box;
    box.AddToView(&view);
    box.SetVisible(1);
    // A size of 0 is raised to 1 in each direction, so a shown box still has a picture to render
    // into.
    box.Resize(0, 0);
    EXPECT_EQ(box.GetSize().cx, 1);
    EXPECT_EQ(box.GetSize().cy, 1);
    BoxSettings s;
    s.fillOn = 1;
    box.SetSettings(s);
    ASSERT_FALSE(box.GetLayer()->GetImage().IsNull());
    EXPECT_EQ(box.GetLayer()->GetImage()->GetWidth(), 1);
    // The counter is read after the first render; comparing against it tells a skipped render from
    // one that gave the same pixels.
    const int renders = box.GetRenderCount();
    box.SetSettings(s);
    EXPECT_EQ(box.GetRenderCount(), renders) << "the same settings: nothing new";
    EXPECT_FALSE(box.IsDirty());
    // Hidden, the layer is not shown and nothing renders.
    box.SetVisible(0);
    // The colour really changes here, so the unchanged counter below comes from the layer being
    // hidden and not from equal settings.
    s.fillColour = RGB(1, 2, 3);
    box.SetSettings(s);
    EXPECT_FALSE(box.GetLayer()->IsVisible());
    EXPECT_EQ(box.GetRenderCount(), renders);
}

// A 1 x 1 box with everything on (fill, a border wider than the box,
// margins larger than it, the bevel and each edge effect) renders a 1 x 1
// picture and mask and nothing beyond them (edit_asan_tests runs it).
TEST_F(TheBoxLayer, rendersAOnePixelBoxWithEveryDecoration)
{
    CBoxLayer box;
    box.AddToView(&view);
    box.Resize(1, 1);
    box.SetVisible(1);
    // The loop starts at -1, where the edge effect is switched off, and its inclusive end also
    // tries kEdgeEffectCount itself.
    for (int kind = -1; kind <= kEdgeEffectCount; ++kind)
    {
        BoxSettings s;
        s.fillOn = 1;
        s.borderOn = 1;
        s.borderWidth = 3;
        s.bevelOn = 1;
        s.edgeOn = kind >= 0;
        s.edgeKind = kind;
        box.SetSettings(s);
        ASSERT_FALSE(box.GetLayer()->GetImage().IsNull()) << kind;
        EXPECT_EQ(box.GetLayer()->GetImage()->GetWidth(), 1) << kind;
        EXPECT_EQ(box.GetLayer()->GetMask()->GetHeight(), 1) << kind;
        EXPECT_EQ(box.GetLayer()->GetMask()->GetPixelFormat(), PF_GREY8) << kind;
    }
}

// The expected angle is 180 minus the given one, plus 360 when that is not positive: 315 gives
// -135 + 360 = 225, 180 gives 0 + 360 = 360, and -10 gives 190 directly. The input 360 stands
// apart: it stays 360 while 0 gives 180, so the two are not interchangeable.
TEST(TheBevel, turnsTheLightAngleForTheEmboss)
{
    struct Case
    {
        int angle, expected;
    } cases[] = {{315, 225}, {90, 90}, {360, 360}, {0, 180}, {180, 360}, {359, 181}, {-10, 190}};
    for (const Case& c : cases)
        EXPECT_EQ(EmbossLightAngle(c.angle), c.expected) << c.angle;
}

// The bevel lights the box's edges: the relief added to the fill is the
// emboss of the blurred mask, grey 98 leaving a pixel as it is.
TEST_F(TheBoxLayer, bevelsTheFillByTheEmbossedMask)
{
    CBoxLayer box;
    box.AddToView(&view);
    box.Resize(120, 80);
    box.SetVisible(1);
    // A middle grey leaves room to go both lighter and darker, so the relief is not lost by
    // clamping at black or white.
    BoxSettings s;
    s.fillOn = 1;
    s.fillOpacity = 100;
    s.fillColour = RGB(128, 128, 128);
    box.SetSettings(s);
    // This handle is kept across the next render and serves as the unlit base of the expected
    // picture, so rendering again must not write into it.
    const CDIBPtr flat = box.GetLayer()->GetImage();
    s.bevelOn = 1;
    box.SetSettings(s);
    const CDIBPtr bevelled = box.GetLayer()->GetImage();
    // The same relief computed here from the mask.
    CDIBPtr expected;
    {
        // The inner block releases the factory lock as soon as the copy exists, before the blur
        // and the emboss run. The copy is needed because the emboss changes the picture it is
        // given.
        CDIBFactoryLock factory;
        expected = factory->DuplicateDIB(flat);
    }
    // No bevel value is set in this test, so both the layer and this call use the defaults held in
    // s.
    ASSERT_TRUE(EmbossWithRelief(expected, BlurredMask(box.GetLayer()->GetMask(), s.bevelSoftness), s.bevelAngle,
                                 s.bevelDepth, s.bevelAmount));
    // Two counts are needed: differing proves the layer matches the separate calculation pixel for
    // pixel, and lit proves the relief did something, since two flat pictures would match as well.
    int differing = 0, lit = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
        {
            differing += edittest::PixelOf(bevelled, x, y) != edittest::PixelOf(expected, x, y);
            lit += edittest::PixelOf(bevelled, x, y) != RGB(128, 128, 128);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 200) << "the edges are lit and shaded";
    // Light from the top left: the top inner edge brighter than the bottom one.
    BYTE top[3], bottom[3];
    // Rows 10 and 69 are equally far from the top and the bottom of the 80 rows (79 - 69 = 10), so
    // only light with a direction can make them differ.
    bevelled->GetPixelColor(60, 10, top);
    bevelled->GetPixelColor(60, 69, bottom);
    EXPECT_NE(top[0], bottom[0]);
}

TEST_F(TheBoxLayer, runsTheEdgeEffectOnItsMaskAndIgnoresAnUnknownOne)
{
    CBoxLayer box;
    box.AddToView(&view);
    box.Resize(120, 80);
    box.SetVisible(1);
    BoxSettings s;
    s.fillOn = 1;
    s.fillOpacity = 100;
    box.SetSettings(s);
    // The mask without an edge effect is the reference for each case below.
    const CDIBPtr plain = box.GetLayer()->GetMask();
    // Counts over the size of the first mask. Both masks come from the same 120 x 80 box, so the
    // second is read within its bounds.
    auto differing = [](const CDIBPtr& a, const CDIBPtr& b) {
        int n = 0;
        for (int y = 0; y < a->GetHeight(); ++y)
            for (int x = 0; x < a->GetWidth(); ++x)
                n += GreyAt(a, x, y) != GreyAt(b, x, y);
        return n;
    };
    // The last two kinds, 11 and -1, name no effect. They run with the effect switched on and must
    // leave the mask exactly as it was.
    struct Case
    {
        int kind, p1, p2;
        bool changes;
    } cases[] = {{kEdgeGaussianBlur, 6, 0, true}, {kEdgeSpread, 300, 0, true}, {kEdgeWeave, 27, 99, true},
                 {kEdgePixelate, 100, 100, true},   {11, 27, 99, false},         {-1, 27, 99, false}};
    for (const Case& c : cases)
    {
        // Each case sets the kind and both parameters anew, because s is shared and would
        // otherwise carry values over from the case before.
        s.edgeOn = 1;
        s.edgeKind = c.kind;
        s.edgeParam1 = c.p1;
        s.edgeParam2 = c.p2;
        box.SetSettings(s);
        const CDIBPtr edged = box.GetLayer()->GetMask();
        ASSERT_EQ(edged->GetPixelFormat(), PF_GREY8) << c.kind;
        EXPECT_EQ(differing(plain, edged) > 0, c.changes) << c.kind;
    }
}

// ---- the shadow ------------------------------------------------------------------------------------------------

using TheDropShadowLayer = TextLayerTest;

TEST_F(TheDropShadowLayer, rendersOnlyWhenItsSourceHasItsSizeAndFollowsBlurAndOpacity)
{
    // The steps are kept apart on purpose: setters only store values or mark the picture as out of
    // date, and Refresh does the rendering. The opacity is the exception and reaches the layer at
    // once.
    CDropShadowLayer shadow;
    shadow.AddToView(&view);
    shadow.SetVisible(1);
    shadow.SetBlurAndOpacity(4, 60);
    CDIBContext source(50, 30, /*grey=*/true);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Despite its name this is a rectangle. FillRect leaves out the right and bottom edges, so
    // white covers x 10 to 39 and y 5 to 24.
    const RECT disk{10, 5, 40, 25};
    FillRect(source.GetDC(), &disk, white);
    DeleteObject(white);
    // GDI may hold drawing calls back in a batch, so they are flushed before the image's pixels
    // are read by other code.
    GdiFlush();
    shadow.SetSource(source.GetImage());
    shadow.Refresh();
    EXPECT_TRUE(shadow.GetLayer()->GetImage().IsNull()) << "100 x 100 layer, 50 x 30 source: nothing";
    EXPECT_EQ(shadow.GetLayer()->GetOpacity(), 60) << "the opacity is taken at once";
    // With the layer now as large as the source, the same source renders without being set again.
    shadow.Resize(50, 30);
    shadow.Refresh();
    const CDIBPtr mask = shadow.GetLayer()->GetMask(), picture = shadow.GetLayer()->GetImage();
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(edittest::PixelOf(picture, 25, 15), RGB(0, 0, 0)) << "a black shadow";
    // This point is at least 10 pixels from each edge of the white rectangle, well beyond the blur
    // radius of 4, so it keeps its full value.
    EXPECT_EQ(GreyAt(mask, 25, 15), 255) << "the middle, far from the edge";
    EXPECT_GT(GreyAt(mask, 9, 15), 0) << "blurred beyond the edge";
    EXPECT_LT(GreyAt(mask, 11, 15), 255) << "and inside it";
    // Column 8 lies two pixels outside the white rectangle, which starts at 10. It serves to
    // compare the reach of radius 4 with that of radius 1.
    const BYTE at8 = GreyAt(mask, 8, 15);
    shadow.SetBlurAndOpacity(1, 60);
    EXPECT_TRUE(shadow.IsImageDirty());
    shadow.Refresh();
    // The mask is fetched from the layer again, because the handle taken earlier belongs to the
    // previous render.
    EXPECT_LT(GreyAt(shadow.GetLayer()->GetMask(), 8, 15), at8) << "a smaller blur reaches less far";
    // Hidden and shown again it renders again.
    shadow.SetVisible(0);
    shadow.Refresh();
    EXPECT_FALSE(shadow.GetLayer()->IsVisible());
    shadow.SetVisible(1);
    // Showing the layer marks the picture as out of date even though neither the source nor the
    // blur has changed.
    EXPECT_TRUE(shadow.IsImageDirty());
    shadow.Refresh();
    EXPECT_TRUE(shadow.GetLayer()->IsVisible());
    EXPECT_FALSE(shadow.IsImageDirty());
}

// ---- the renderer ----------------------------------------------------------------------------------------------

class TheBubbleRenderer : public edittest::EditUiTest
{
protected:
    // Builds a bubble whose border is blue, fill pale yellow and text red, far enough apart for a
    // single pixel to tell which part was drawn. The tail setting stays at its default, which
    // gives the factor k = 1 used below.
    BubbleTextParams Speech(int angle, int w = 200, int h = 120) const
    {
        BubbleTextParams p;
        p.shape = kShapeSpeechBubble;
        p.box = RECT{0, 0, w, h};
        p.tailAngle = angle;
        p.text = u"Hello there";
        p.faceName = u"DejaVu Sans";
        p.fontSize = 12;
        p.borderColour = RGB(0, 0, 200);
        p.fillColour = RGB(255, 255, 220);
        p.textColour = RGB(200, 0, 0);
        return p;
    }
};

// The tail of 2 points one reach from the centre, just outside the
// ellipse: 0 to the right, 90 up, 180 left, 270 down.
TEST_F(TheBubbleRenderer, pointsTheSpeechBubblesTailByItsAngle)
{
    CBubbleTextRenderer renderer;
    // The tips follow from the centre (100, 60) and the reaches 87 and 52: angle 0 gives 100 + 87
    // = 187, and angle 90 gives 60 - 52 = 8, since image rows count downward while the angle turns
    // upward.
    struct Case
    {
        int angle;
        POINT tip;
    } cases[] = {{0, {187, 60}}, {90, {100, 8}}, {180, {13, 60}}, {270, {100, 112}}};
    for (const Case& c : cases)
    {
        const BubbleTextParams p = Speech(c.angle);
        const auto g = CBubbleTextRenderer::SpeechBubbleGeometry(p);
        // a = (200 - 25) / 2 = 87, b = (120 - 15) / 2 = 52, k = 1.
        EXPECT_NEAR(g.tail[1].x, c.tip.x, 1) << c.angle;
        EXPECT_NEAR(g.tail[1].y, c.tip.y, 1) << c.angle;
        // The second argument chooses the mask (TRUE) or the colour picture (FALSE); the third
        // discards kept results first.
        const CDIBPtr mask = renderer.Render(p, TRUE, FALSE);
        ASSERT_FALSE(mask.IsNull());
        EXPECT_EQ(mask->GetPixelFormat(), PF_GREY8);
        // Just inside the tip toward the centre the mask is white; the opposite
        // point as far out is outside the bubble.
        const int inX = c.tip.x + (100 - c.tip.x) / 10, inY = c.tip.y + (60 - c.tip.y) / 10;
        // The probe lies a tenth of the way from the tip to the centre. For angle 0 that is 187 +
        // (-87) / 10 = 179, the division cutting toward zero, and its mirror point is (20, 59).
        EXPECT_EQ(GreyAt(mask, inX, inY), 255) << c.angle;
        EXPECT_EQ(GreyAt(mask, 200 - 1 - inX, 120 - 1 - inY), 0) << c.angle << ": no tail on the other side";
    }
    // A longer tail factor reaches further: tail 12 gives k = 2, clamped to the box.
    BubbleTextParams longer = Speech(0);
    longer.tail = 12;
    // Without the clamp the tip would lie at 100 + 2 * 87 = 274; the box is 200 wide, so it stops
    // at the last column, 199.
    EXPECT_EQ(CBubbleTextRenderer::SpeechBubbleGeometry(longer).tail[1].x, 199);
}

// The colour picture: the fill inside, the border around, the text in its
// colour in the middle; the mask white over the whole shape, without text.
TEST_F(TheBubbleRenderer, drawsTheBubbleInItsColoursAndTheMaskWhite)
{
    CBubbleTextRenderer renderer;
    // Angle 225 sends the tail to the lower left, away from the probes at the top centre and in
    // the top left corner.
    const BubbleTextParams p = Speech(225);
    const CDIBPtr picture = renderer.Render(p, FALSE, FALSE), mask = renderer.Render(p, TRUE, FALSE);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetBitCount(), 24);
    EXPECT_EQ(edittest::PixelOf(picture, 100, 25), RGB(255, 255, 220)) << "inside";
    EXPECT_EQ(edittest::PixelOf(picture, 26, 60), RGB(0, 0, 200)) << "the border at the ellipse's left";
    EXPECT_EQ(edittest::PixelOf(picture, 2, 2), RGB(0, 0, 0)) << "outside";
    int red = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 50; x < 150; ++x)
        {
            const COLORREF c = edittest::PixelOf(picture, x, y);
            // The limits are looser than the pure text colour so that glyph edges blended with the
            // pale fill still count.
            red += GetRValue(c) > 150 && GetGValue(c) < 100;
        }
    EXPECT_GT(red, 20) << "the text in the middle";
    // The centre may be covered by a letter in the picture, so a full 255 here shows that the text
    // leaves no hole in the mask.
    EXPECT_EQ(GreyAt(mask, 100, 60), 255) << "the mask has no text";
    EXPECT_EQ(GreyAt(mask, 26, 60), 255);
    EXPECT_EQ(GreyAt(mask, 2, 2), 0);
}

// The thought bubble: the main ellipse moved away from the trail, `tail`
// small ellipses toward the angle, each 1.5 times smaller.
TEST_F(TheBubbleRenderer, drawsTheThoughtBubblesTrailOfShrinkingEllipses)
{
    BubbleTextParams p = Speech(315, 240, 160);
    p.shape = kShapeThoughtBubble;
    // For this shape the tail value is a number of ellipses, while for the speech bubble it scales
    // how far the tail reaches.
    p.tail = 3;
    const auto g = CBubbleTextRenderer::ThoughtBubbleGeometry(p);
    // Asserted rather than expected, because the lines below index three entries.
    ASSERT_EQ(g.trail.size(), 3u);
    // t = 90, m = 60; the ellipse's centre moved up and left, away from the bottom-right trail.
    EXPECT_LT((g.ellipse.left + g.ellipse.right) / 2, 120);
    EXPECT_LT((g.ellipse.top + g.ellipse.bottom) / 2, 80);
    // Each radius is cut to a whole number before the next is derived from it: 90 / 6 = 15, then
    // 15 / 1.5 = 10, then 10 / 1.5 = 6. The widths are therefore 30, 20 and 12.
    EXPECT_EQ(g.trail[0].right - g.trail[0].left, 2 * (90 / 6));
    EXPECT_EQ(g.trail[1].right - g.trail[1].left, 2 * int(15 / 1.5));
    EXPECT_EQ(g.trail[2].right - g.trail[2].left, 2 * int(int(15 / 1.5) / 1.5));
    for (size_t i = 1; i < g.trail.size(); ++i)
    {
        EXPECT_GT(g.trail[i].left, g.trail[i - 1].left) << "toward the bottom right";
        EXPECT_GT(g.trail[i].top, g.trail[i - 1].top);
    }
    CBubbleTextRenderer renderer;
    const CDIBPtr mask = renderer.Render(p, TRUE, FALSE);
    for (const RECT& e : g.trail)
        EXPECT_EQ(GreyAt(mask, (e.left + e.right) / 2, (e.top + e.bottom) / 2), 255);
}

// Plain text keeps its results: the same settings draw nothing again, the
// text's colour (in the font group) draws again, the bubble's colours do
// not; after a reset the picture and mask equal the first ones.
TEST_F(TheBubbleRenderer, keepsThePlainTextsResultsUntilTheTextOrItsFontChange)
{
    // One renderer serves the whole test, since the results being kept live in it.
    CBubbleTextRenderer renderer;
    BubbleTextParams p = Speech(0);
    p.shape = kShapePlainText;
    p.fontSize = 20;
    p.textColour = RGB(255, 255, 0);
    const CDIBPtr mask1 = renderer.Render(p, TRUE, FALSE), picture1 = renderer.Render(p, FALSE, FALSE);
    ASSERT_FALSE(mask1.IsNull());
    ASSERT_FALSE(picture1.IsNull());
    const int draws = renderer.GetTextDrawCount();
    renderer.Render(p, TRUE, FALSE);
    renderer.Render(p, FALSE, FALSE);
    EXPECT_EQ(renderer.GetTextDrawCount(), draws) << "unchanged: from the kept results";
    // Each variant starts as a copy of p and changes one group of colours, so a new draw can be
    // traced to that group.
    BubbleTextParams bubbleColours = p;
    bubbleColours.fillColour = RGB(1, 2, 3);
    bubbleColours.borderColour = RGB(4, 5, 6);
    renderer.Render(bubbleColours, FALSE, FALSE);
    EXPECT_EQ(renderer.GetTextDrawCount(), draws) << "the bubble's colours leave the text alone";
    BubbleTextParams textColour = p;
    textColour.textColour = RGB(0, 255, 255);
    const CDIBPtr cyan = renderer.Render(textColour, FALSE, FALSE);
    EXPECT_GT(renderer.GetTextDrawCount(), draws) << "the text's colour draws it again";
    // Reset: the same settings give the same picture and mask, byte for byte.
    const CDIBPtr mask2 = renderer.Render(p, TRUE, TRUE), picture2 = renderer.Render(p, FALSE, FALSE);
    // The reset goes with the mask, which is initialised before the picture in the same
    // declaration, so both are drawn anew. The render before it used cyan, so equality also shows
    // that nothing of that colour stays behind. Comparing the sizes first keeps memcmp within both
    // buffers.
    ASSERT_EQ(mask2->GetImageSize(), mask1->GetImageSize());
    EXPECT_EQ(std::memcmp(mask2->GetBits(), mask1->GetBits(), mask1->GetImageSize()), 0);
    ASSERT_EQ(picture2->GetImageSize(), picture1->GetImageSize());
    EXPECT_EQ(std::memcmp(picture2->GetBits(), picture1->GetBits(), picture1->GetImageSize()), 0);
    // White text in the mask, where the picture has the text's colour.
    int both = 0, text = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (GreyAt(mask1, x, y) == 255)
            {
                ++text;
                both += edittest::PixelOf(picture1, x, y) == RGB(255, 255, 0);
            }
    EXPECT_GT(text, 50);
    // A quarter of the white pixels may differ from the pure text colour, which leaves room for
    // softened glyph edges.
    EXPECT_GT(both, text * 3 / 4);
}

TEST_F(TheBubbleRenderer, usesThePlainTextForAnUnknownEdgeEffectAndEmbossesTheColourOnly)
{
    CBubbleTextRenderer renderer;
    BubbleTextParams p = Speech(0);
    p.shape = kShapePlainText;
    p.fontSize = 28;
    p.bold = 1;
    p.textColour = RGB(180, 180, 180);
    const CDIBPtr plainMask = renderer.Render(p, TRUE, TRUE);
    const CDIBPtr plain = renderer.Render(p, FALSE, FALSE);
    BubbleTextParams unknown = p;
    unknown.edgeOn = 1;
    // This kind names no effect. The render below asks for a reset, so the text is drawn anew and
    // not returned from the earlier plain result.
    unknown.edgeEffect = 11;
    const CDIBPtr same = renderer.Render(unknown, TRUE, TRUE);
    ASSERT_EQ(same->GetImageSize(), plainMask->GetImageSize());
    EXPECT_EQ(std::memcmp(same->GetBits(), plainMask->GetBits(), plainMask->GetImageSize()), 0);
    BubbleTextParams embossed = p;
    embossed.embossOn = 1;
    embossed.embossBlur = 2;
    // This mask is not looked at; the call is made for its reset, so that the colour picture after
    // it comes from the emboss settings alone.
    renderer.Render(embossed, TRUE, TRUE);
    const CDIBPtr lit = renderer.Render(embossed, FALSE, FALSE);
    int changed = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            changed += edittest::PixelOf(lit, x, y) != edittest::PixelOf(plain, x, y);
    EXPECT_GT(changed, 100) << "the emboss lights the text";
    // The kept result equals the picture rendered before the emboss was switched on. The relief is
    // therefore added to what is handed out, and repeated renders do not pile it up.
    const CDIBPtr kept = renderer.GetColourResult();
    ASSERT_EQ(kept->GetImageSize(), plain->GetImageSize());
    EXPECT_EQ(std::memcmp(kept->GetBits(), plain->GetBits(), plain->GetImageSize()), 0)
        << "the kept colour result is without the emboss";
}

// ---- the bubble tool -------------------------------------------------------------------------------------------

class TheBubbleTextTool : public TextLayerTest
{
protected:
    // The stack built by the base fixture is dropped again so that the tool has to create its own.
    // The log is attached before a test sets the tool, because the first placement is already
    // reported at that moment.
    void SetUp() override
    {
        TextLayerTest::SetUp();
        engine.DropLayerStack();
        tool.Attach(&log);
    }
    // Returns a new object on every call. The tests hand it to SetParams and neither delete it nor
    // touch it afterwards, so changes have to be made before that call.
    BubbleTextParams* Speech(RECT box) const
    {
        auto* p = new BubbleTextParams;
        p->shape = kShapeSpeechBubble;
        p->box = box;
        p->tailAngle = 225;
        p->tail = 4;
        p->text = u"What a view!";
        p->faceName = u"DejaVu Sans";
        p->fontSize = 14;
        p->bold = 1;
        p->borderColour = RGB(30, 30, 30);
        p->fillColour = RGB(255, 255, 255);
        p->textColour = RGB(20, 20, 140);
        p->borderWidth = 2;
        p->opacity = 100;
        p->shadowOn = 1;
        p->shadowX = 6;
        p->shadowY = -5;
        p->shadowBlur = 4;
        p->shadowOpacity = 60;
        return p;
    }
    CBubbleTextTool tool;
    // The log copies this many bytes from each notification that carries data, so its data must be
    // at least as large as a RECT.
    edittest::CNoteLog log{sizeof(RECT)};
};

TEST_F(TheBubbleTextTool, takesTheSelectionsSizeAtTheMiddleHalfOfThePicture)
{
    auto* selection = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
    selection->SelectShape(30, 40, 230, 140, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(selection);
    view.SetTool(&tool);
    // Setting the tool uses the selection up. Its size, 230 - 30 by 140 - 40, passes to the box,
    // but its place does not: the selection began at (30, 40) and the box begins at (102, 205).
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    EXPECT_EQ(tool.GetSize().cx, 200);
    EXPECT_EQ(tool.GetSize().cy, 100);
    RECT r{};
    tool.GetTextRect(&r);
    EXPECT_EQ(r.left, 102);
    EXPECT_EQ(r.top, 205);
    ASSERT_GE(log.notes.size(), 1u);
    EXPECT_EQ(log.notes[0].As<RECT>().right - log.notes[0].As<RECT>().left, 200);
    EXPECT_NE(tool.GetShadow(), nullptr);
    EXPECT_FALSE(view.GetLayerManager()->GetLayer(0)->IsSelectable());
}

TEST_F(TheBubbleTextTool, keepsAtLeastOnePixelAndRendersNothingNewForTheSameSettings)
{
    view.SetTool(&tool);
    tool.Resize(0, 50);
    EXPECT_EQ(tool.GetSize().cx, 1);
    tool.SetParams(Speech(RECT{40, 30, 240, 150}));
    const int renders = tool.GetRenderCount();
    // Clearing the log here leaves only what the second SetParams reports. That call gets a
    // separate object with equal values, so the settings are compared by content and not by
    // pointer.
    log.notes.clear();
    tool.SetParams(Speech(RECT{40, 30, 240, 150}));
    EXPECT_EQ(tool.GetRenderCount(), renders) << "identical settings render nothing new";
    ASSERT_EQ(log.Count(kBubblePlaced), 1) << "but the layer is placed and reported";
    const RECT told = log.notes.back().As<RECT>();
    EXPECT_EQ(told.left, 40);
    EXPECT_EQ(told.right, 240);
    EXPECT_EQ(tool.GetTextLayer()->GetImage()->GetWidth(), 200);
}

// The shadow sits offset right and up by the settings under the bubble,
// blurred by their radius at their opacity, and follows every step of a move.
TEST_F(TheBubbleTextTool, keepsTheShadowUnderTheBubbleThroughAMove)
{
    view.SetTool(&tool);
    tool.SetParams(Speech(RECT{40, 30, 240, 150}));
    // The same layer pointer is used to the end of the test, so the shadow's layer has to survive
    // the move and the later SetParams.
    CLayer* shadowLayer = tool.GetShadow()->GetLayer();
    ASSERT_NE(shadowLayer, nullptr);
    EXPECT_TRUE(shadowLayer->IsVisible());
    EXPECT_EQ(shadowLayer->GetOpacity(), 60);
    EXPECT_EQ(tool.GetShadow()->GetBlurRadius(), 4);
    EXPECT_EQ(shadowLayer->GetPosition().x, 40 + 6);
    // A negative shadowY moves the shadow down: the setting -5 puts it at 30 + 5 = 35.
    EXPECT_EQ(shadowLayer->GetPosition().y, 30 + 5);
    // Below the bubble's bottom, where only the shadow reaches, the photograph is darker.
    ASSERT_FALSE(shadowLayer->GetMask().IsNull());
    const CDIBPtr composite = view.GetLayerManager()->GetComposite();
    int darker = 0;
    // Forty columns are compared with the bare photograph. A column counts only if its three
    // channels together are darker by more than 6, and over half of them must be.
    for (int x = 120; x < 160; ++x)
    {
        const COLORREF shown = edittest::PixelOf(composite, x, 138);
        const COLORREF under = edittest::PixelOf(photo, x, 138);
        darker += GetRValue(shown) + GetGValue(shown) + GetBValue(shown) + 6 <
                  GetRValue(under) + GetGValue(under) + GetBValue(under);
    }
    EXPECT_GT(darker, 20) << "the shadow under the bubble's lower edge";
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("speech-bubble"));
    int steps = 0, behind = 0;
    // The drag starts at the middle of the box, (140, 90), and moves it by (60, 40), so its left
    // edge ends at 40 + 60 = 100. The callback checks the positions while the move is still going
    // on.
    Drag(POINT{140, 90}, POINT{200, 130}, 6, [&] {
        ++steps;
        const POINT t = tool.GetTextLayer()->GetPosition(), s = shadowLayer->GetPosition();
        // Counts the steps at which the shadow stands at its proper offset, so equality with steps
        // below means that none was missed.
        behind += s.x == t.x + 6 && s.y == t.y + 5;
    });
    EXPECT_EQ(behind, steps) << "the shadow follows every step";
    EXPECT_EQ(tool.GetTextLayer()->GetPosition().x, 100);
    EXPECT_GE(log.Count(kBubblePlaced), 1);
    EXPECT_EQ(log.notes.back().As<RECT>().left, 100) << "the end of the move is reported";
    // Shadow off hides it.
    BubbleTextParams* off = Speech(RECT{100, 70, 300, 190});
    off->shadowOn = 0;
    tool.SetParams(off);
    EXPECT_FALSE(shadowLayer->IsVisible());
}

TEST_F(TheBubbleTextTool, dropsTheLayersWhenItGoes)
{
    {
        CBubbleTextTool other;
        view.SetTool(&other);
        ASSERT_NE(view.GetLayerManager(), nullptr);
        // The tool is taken out of the view before the block ends, since the view would otherwise
        // keep a pointer to a destroyed local object.
        view.SetTool(nullptr);
    }
    EXPECT_EQ(view.GetLayerManager(), nullptr);
}
} // namespace
} // namespace text_layers_test
