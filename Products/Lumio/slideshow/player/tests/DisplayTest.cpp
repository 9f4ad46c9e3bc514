// The displays: the multi-picture margins and cells, caption placement and
// boxes, the collage's frames and cells, the pan-and-zoom rectangle
// running on, and every display and mode transition rendered to PNG.
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/ModeTransitions.h"

#include <cmath>
#include <memory>

namespace display_test {

using namespace player_test;

// Tests fill the fixture's cache with AddEntry, configure a display for the screen made by
// MakeScreen, hand it the cache with the index of its first entry, render, and read the pixels
// back through Presented. RunFor adds time in equal steps, so a run does not depend on the speed
// of the machine.
class ADisplay : public PlayerFixture
{
protected:
    void RunFor(CImageAnimation& animation, double seconds, double frame = 0.025)
    {
        // Rounding to the nearest count keeps a quotient that lands just under a whole number from
        // losing a frame: 0.5 s at 0.025 s gives 20 frames. Seconds that are no multiple of the
        // frame are not met exactly.
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i)
            animation.Render(frame);
    }
};

TEST_F(ADisplay, ofTwoOrFourPicturesKeepsAMarginOf8point192AndAGapOf12point288On1024)
{
    MakeScreen(1024, 768);
    CMultiImageDisplay grid;
    Configure(grid, 1.0);
    // On a width of 1024 these are 0.8 and 1.2 per cent, the gap being one and a half margins.
    EXPECT_FLOAT_EQ(grid.Margin(), 8.192f);
    EXPECT_FLOAT_EQ(grid.Gap(), 12.288f);
}

TEST_F(ADisplay, ofFourPicturesFillsItsCellsFromTheTagOfTheFirstEntryOnAndWrapsToEntryZero)
{
    MakeScreen(256, 192);
    const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    // Three entries for four cells make the entries run out before the cells do, so entry 0 is
    // placed twice. The tags 1, 3 and 4 also leave no entry tagged 2, yet cell 2 must be filled:
    // just the first entry's tag chooses a cell, the rest follow by position.
    AddEntry(MakeSolid(16, 12, colours[0]), 1);
    AddEntry(MakeSolid(16, 12, colours[1]), 3);
    AddEntry(MakeSolid(16, 12, colours[2]), 4);
    CMultiImageDisplay grid;
    grid.SetCellCount(4);
    Configure(grid, 1.0);
    grid.SetSlides(cache, 1);
    // Entries 1, 2, 0, 0 from cell 3 (entry 1's tag) on: cells 3, 4, 1, 2.
    EXPECT_EQ(grid.Cell(3).texture, cache[1].texture);
    EXPECT_EQ(grid.Cell(4).texture, cache[2].texture);
    EXPECT_EQ(grid.Cell(1).texture, cache[0].texture);
    EXPECT_EQ(grid.Cell(2).texture, cache[0].texture);
    // A tag outside 1..4 leaves every cell empty.
    cache[1].tag = 7;
    // The same grid is loaded again while its cells still hold the pictures checked above, so null
    // textures show that a bad tag clears the old contents and does not merely skip the filling.
    grid.SetSlides(cache, 1);
    for (int cell = 1; cell <= 4; ++cell)
        EXPECT_EQ(grid.Cell(cell).texture, nullptr);
    // Two cells: the first entry's tag 1 fills cell 1, tag 2 cell 2.
    CMultiImageDisplay pair;
    pair.SetCellCount(2);
    Configure(pair, 1.0);
    cache[1].tag = 2;
    // With two cells the wrap comes after cell 2: entry 1 takes cell 2 and entry 2 goes round to
    // cell 1, although its own tag is 4.
    pair.SetSlides(cache, 1);
    EXPECT_EQ(pair.Cell(2).texture, cache[1].texture);
    EXPECT_EQ(pair.Cell(1).texture, cache[2].texture);
}

TEST_F(ADisplay, ofFourPicturesWithTwoShownDrawsOnlyCellsOneAndTwo)
{
    MakeScreen(256, 192);
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int t = 1; t <= 4; ++t)
        AddEntry(MakeSolid(40, 30, colours[t - 1]), t);
    CMultiImageDisplay grid;
    grid.SetCellCount(4);
    // The layout stays that of four cells; the shown count limits what is drawn and does not
    // enlarge the two pictures that remain.
    grid.SetShownCount(2);
    Configure(grid, 1.0);
    grid.SetSlides(cache, 0);
    grid.Render(0.01);
    const present::test::Frame f = Presented();
    // The samples are the centres of the four 128 x 96 quarters, well away from margins and gaps.
    // The lower two must show the black background.
    EXPECT_EQ(f.At(64, 48), colours[0]);
    EXPECT_EQ(f.At(192, 48), colours[1]);
    EXPECT_EQ(f.At(64, 144), 0xFF000000u);
    EXPECT_EQ(f.At(192, 144), 0xFF000000u);
}

TEST_F(ADisplay, boxesACaptionTwoPixelsOutOnTheLeftAndTopAndThreeOnTheRightWithAOnePixelBorder)
{
    MakeScreen(400, 300);
    // A COLORREF keeps red in its low byte while a frame's pixels are ARGB, so the yellow text
    // reads back as 0xFFFFFF00 and the blue box as 0xFF0000A0.
    const COLORREF text = RGB(255, 255, 0), box = RGB(0, 0, 160);
    header = CaptionStyle(24, text, box, kCaptionLeft, 1);
    caption = CaptionStyle(24, RGB(255, 255, 255), RGB(160, 0, 0), kCaptionLeft, 1);
    AddEntry(MakeSolid(400, 300, 0xFF808080u), 1, u"Header", u"", u"Caption");
    CDisplayImage display;
    Configure(display, 1.0);
    display.SetSlides(cache, 0);
    display.Render(0.01);
    const present::test::Frame f = Presented();
    // The header's box: find its border's top-left corner on the diagonal from (0, 0).
    int left = -1, top = -1;
    // Rows are searched from the top and each from the left, so the first yellow pixel is the
    // corner of the border: the text has the same colour but lies further in. The inner break
    // leaves one row, and the test on top ends the outer loop.
    for (int y = 0; y < 40 && top < 0; ++y)
        for (int x = 0; x < 40; ++x)
            if (f.At(x, y) == 0xFFFFFF00u)
            {
                left = x;
                top = y;
                break;
            }
    // Text at L + 8, T + 8: the border two pixels out.
    EXPECT_EQ(left, 6);
    EXPECT_EQ(top, 6);
    EXPECT_EQ(f.At(7, 7), 0xFF0000A0u) << "the fill inside the border";
    // The right side: border at right + 2, nothing at right + 3.
    int right = -1;
    // Row 12 crosses the header's box. Coming from the right, the border is met before the text of
    // the same yellow.
    for (int x = 399; x > 0; --x)
        if (f.At(x, 12) == 0xFFFFFF00u)
        {
            right = x;
            break;
        }
    // A search that found nothing leaves -1, and one that met just the left border leaves 6; the
    // fatal check stops both before the neighbouring pixels are read.
    ASSERT_GT(right, 20);
    EXPECT_EQ(f.At(right + 1, 12), 0xFF808080u);
    EXPECT_EQ(f.At(right - 1, 12), 0xFF0000A0u);
    // The caption, of the same alignment, moves below the header with an 8-pixel gap.
    int captionTop = -1;
    // Both boxes are left aligned, so their left borders share a column. The caption's border is
    // white and the header's yellow, which keeps the two apart.
    for (int y = top + 10; y < 150 && captionTop < 0; ++y)
        if (f.At(left, y) == 0xFFFFFFFFu)
            captionTop = y;
    // Following the left border down from the corner gives its last yellow row, B + 1. The
    // caption's border begins at B + 8 - 2 = B + 6, hence the difference of 5.
    int headerBottom = -1;
    for (int y = top + 1; y < 100; ++y)
        if (f.At(left, y) != 0xFFFFFF00u)
        {
            headerBottom = y - 1;
            break;
        }
    // The header's border ends one row below its text (bottom B + 1); the
    // caption's text starts at B + 8, its border two rows above it.
    EXPECT_EQ(captionTop - headerBottom, 5);
    Save(f, "display-caption-boxes");
}

TEST_F(ADisplay, ofACollageFramesItsPicturesBlackOnAPureWhiteBackgroundAndWhiteOtherwise)
{
    MakeScreen(256, 192);
    CCollageRecord records[4];
    for (CCollageRecord& r : records)
        r = {0.0f, 0.0f, 0.25f, 0.25f, 0, 0};
    for (int t = 1; t <= 4; ++t)
        AddEntry(MakeSolid(40, 30, 0xFF30A030u), t);
    struct Case
    {
        COLORREF background;
        std::uint32_t frame;
    };
    // The third background is one step of red away from white and must still get the white frame,
    // so the comparison has to be exact, without a tolerance for nearly white.
    for (const Case c : {Case{RGB(255, 255, 255), 0xFF000000u}, Case{RGB(30, 30, 30), 0xFFFFFFFFu},
                         Case{RGB(254, 255, 255), 0xFFFFFFFFu}})
    {
        CCollageDisplay collage;
        collage.SetPlacedCount(4);
        collage.SetCollageParameters(records);
        Configure(collage, 1.0, c.background);
        collage.SetSlides(cache, 0);
        collage.Render(0.01);
        const present::test::Frame f = Presented();
        // Cell 0's picture is 64 x 48 about (64, 48) (the quarter's share
        // 0.25 of the screen); its frame 3.84 larger, 1.92 out on each side.
        EXPECT_EQ(f.At(64, 48), 0xFF30A030u);
        // The picture's left edge is at x = 32 and its frame reaches out to 30.08, so pixel 31
        // lies in the frame. Below, the edge is at y = 72 and the frame ends at 73.92, which
        // covers the centre of pixel 73.
        EXPECT_EQ(f.At(64 - 32 - 1, 48), c.frame);
        EXPECT_EQ(f.At(64, 48 + 24 + 1), c.frame);
        // Pixel 24 is beyond the frame's outer edge at 30.08 and must keep the background.
        EXPECT_EQ(f.At(64 - 32 - 8, 48), D3DCOLOR_XRGB(GetRValue(c.background), GetGValue(c.background),
                                                      GetBValue(c.background)));
    }
}

TEST_F(ADisplay, ofPanAndZoomKeepsMovingItsRectanglePastItsDuration)
{
    MakeScreen(256, 192);
    AddEntry(MakeSolid(256, 192, 0xFF2060A0u), 1);
    CPanAndZoomDisplay panZoom;
    Configure(panZoom, 1.0);
    // Each rectangle is given as top, left, bottom, right: the first is the whole 256 x 192
    // screen, and the second starts at top 20, left 30.
    panZoom.SetPanZoomRects(0, 0, 192, 256, 20, 30, 172, 226);
    panZoom.SetSlides(cache, 0);
    RunFor(panZoom, 1.0, 0.01);
    EXPECT_NEAR(panZoom.GetCurrentRect().left, 30, 1e-3);
    // Half a duration more carries the movement on at the same rate: left 30 x 1.5 = 45 and top 20
    // x 1.5 = 30. A rectangle held at its target would stay at 30 and 20. The tolerance takes up
    // the rounding of many small steps.
    RunFor(panZoom, 0.5, 0.01);
    EXPECT_NEAR(panZoom.GetCurrentRect().left, 45, 1e-3);
    EXPECT_NEAR(panZoom.GetCurrentRect().top, 30, 1e-3);
}

TEST_F(ADisplay, rendersEveryDisplayAndModeTransitionAtTheStartHalfwayAndTheEnd)
{
    MakeScreen(1024, 768);
    header = CaptionStyle(28, RGB(255, 255, 255), RGB(40, 40, 120), kCaptionCentred, 1);
    footer = CaptionStyle(20, RGB(255, 255, 0), RGB(0, 0, 0), kCaptionRight, 0);
    caption = CaptionStyle(20, RGB(0, 0, 0), RGB(255, 255, 255), kCaptionLeft, 1);
    AddEntry(PictureTexture(kFlower), 1, u"Flower", u"", u"One");
    AddEntry(PictureTexture(kPortrait), 2, u"Portrait", u"", u"Two");
    AddEntry(PictureTexture(kSmall), 3, u"Small", u"", u"Three");
    AddEntry(PictureTexture(kGoexif + "has-lens-info.jpg"), 4, u"", u"goexif", u"");
    AddEntry(PictureTexture(kFlower, kEffectChannelMixer), 1, u"Grey flower", u"", u"");
    CCollageRecord records[4];
    // The first two values step from 0.4 and 0.15 down to -0.2 and -0.15, so each picture gets a
    // placing of its own.
    for (int i = 0; i < 4; ++i)
        records[i] = {0.4f - 0.2f * i, 0.15f - 0.1f * i, 0.7f, 0.55f, 0, 0};
    struct Case
    {
        const char* name;
        // A factory rather than a finished object: each display is built when its turn comes and
        // destroyed before the next, so no state passes between cases.
        std::function<std::unique_ptr<CImageAnimation>()> make;
        COLORREF background;
    };
    const Case cases[] = {
        {"display-0-one", [] { return std::make_unique<CDisplayImage>(); }, RGB(0, 0, 0)},
        {"display-1-panzoom",
         [] {
             auto p = std::make_unique<CPanAndZoomDisplay>();
             p->SetPanZoomRects(0, 0, 768, 1024, 100, 150, 560, 760);
             return p;
         },
         RGB(0, 0, 0)},
        {"display-2-pair",
         [] {
             auto m = std::make_unique<CMultiImageDisplay>();
             m->SetCellCount(2);
             m->SetShownCount(2);
             return m;
         },
         RGB(30, 30, 30)},
        {"display-3-grid",
         [] {
             auto m = std::make_unique<CMultiImageDisplay>();
             m->SetCellCount(4);
             m->SetShownCount(4);
             return m;
         },
         RGB(30, 30, 30)},
        {"display-4-collage",
         [&records] {
             // The records are captured by reference, which holds because the array outlives the
             // loop that calls these factories.
             auto c = std::make_unique<CCollageDisplay>();
             c->SetPlacedCount(4);
             c->SetCollageParameters(records);
             return c;
         },
         RGB(255, 255, 255)},
        {"mode-1-fade-panzoom",
         [] {
             auto t = std::make_unique<CFadePanAndZoomTransition>();
             D3DXMATRIX from, to;
             const D3DXVECTOR2 centre(0, 0), scaling(1.3f, 1.3f), move(-150, -100);
             // The start matrix scales by 1.3 about (0, 0) and then moves by (-150, -100), taking
             // (0, 0) to (-150, -100) and (1024, 768) to (1181.2, 898.4). The end matrix is the
             // identity.
             D3DXMatrixTransformation2D(&from, &centre, 0, &scaling, nullptr, 0, &move);
             D3DXMatrixIdentity(&to);
             t->SetUsePanZoomMatrices(1);
             t->SetPanZoomMatrices(from, to);
             t->SetPanZoomRects(0, 0, 768, 1024, 40, 60, 700, 940);
             return t;
         },
         RGB(0, 0, 0)},
        {"mode-2-pair", [] { return std::make_unique<CMultiImageTransition>(2, 2); }, RGB(30, 30, 30)},
        {"mode-3-grid", [] { return std::make_unique<CMultiImageTransition>(2, 4); }, RGB(30, 30, 30)},
        {"mode-4-collage-1",
         [&records] {
             auto t = std::make_unique<CCollageTransition>(1);
             t->SetCollageParameters(records);
             return t;
         },
         RGB(255, 255, 255)},
        {"mode-4-collage-4",
         [&records] {
             auto t = std::make_unique<CCollageTransition>(4);
             t->SetCollageParameters(records);
             return t;
         },
         RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CImageAnimation> a = c.make();
        Configure(*a, 1.0, c.background);
        a->SetSlides(cache, 0);
        // A step of zero draws the starting state without using up any of the duration; the two
        // runs of 20 frames below then add up to the full second.
        a->Render(0);
        const present::test::Frame first = Presented();
        Save(first, std::string(c.name) + "-0");
        RunFor(*a, 0.5);
        const present::test::Frame half = Presented();
        Save(half, std::string(c.name) + "-half");
        RunFor(*a, 0.5);
        Save(Presented(), std::string(c.name) + "-end");
        EXPECT_GT(first.count, 0u);
        // Every one draws something besides the background.
        const std::uint32_t bg = D3DCOLOR_XRGB(GetRValue(c.background), GetGValue(c.background), GetBValue(c.background));
        int drawn = 0;
        // Every 53rd pixel is enough. As 53 does not divide the width of 1024, the samples fall in
        // different columns from row to row instead of forming vertical lines.
        for (size_t i = 0; i < half.argb.size(); i += 53)
            drawn += half.argb[i] != bg;
        // More than a tenth of the samples must differ from the background: 786432 / 53 / 10 gives
        // 1483 in whole numbers, so a few stray pixels do not pass.
        EXPECT_GT(drawn, static_cast<int>(half.argb.size() / 53 / 10));
    }
}

} // namespace display_test
