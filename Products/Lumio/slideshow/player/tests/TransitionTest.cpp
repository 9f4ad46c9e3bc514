// The transitions frame by frame at 10-ms frames: their progress numbers
// at chosen points against the rules, pixels of solid slides against the
// weights those numbers give, and every transition rendered at t = 0, D/2
// and D over two real photographs (1024 x 768 PNG files).
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/ImageTransition.h"
#include "Products/Lumio/slideshow/player/ModeTransitions.h"

#include <cmath>
#include <memory>

namespace transition_test {

using namespace player_test;

namespace
{
constexpr double kFrame = 0.010;       // seconds
constexpr double kRenderFrame = 0.025; // the renders' frames, a quarter of the drawing
constexpr std::uint32_t kRed = 0xFFC81E14u;  // A
constexpr std::uint32_t kBlue = 0xFF1432DCu; // B

int Mix(int b, int a, int n) { return static_cast<int>(std::lround(b * n / 255.0 + a * (255 - n) / 255.0)); }
} // namespace

class ATransition : public PlayerFixture
{
protected:
    void SolidSlides()
    {
        AddEntry(MakeSolid(width, height, kRed), 1);
        AddEntry(MakeSolid(width, height, kBlue), 2);
    }
    // Frames until `seconds` have passed (the first drawn at Δ = 0).
    void RunFor(CImageAnimation& animation, double seconds, double frame = kFrame)
    {
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i)
            animation.Render(frame);
    }
};

TEST_F(ATransition, fadeAddsTwoPointFiveSixAFrameOverOneSecondAndHoldsAt255)
{
    MakeScreen(64, 48);
    SolidSlides();
    CFadeTransition fade;
    Configure(fade, 1.0);
    fade.SetSlides(cache, 0);
    for (int k = 1; k <= 120; ++k)
    {
        const int n = static_cast<int>(fade.Progress()) & 0xFF; // the weight this frame draws with
        fade.Render(kFrame);
        EXPECT_NEAR(fade.Progress(), std::min(2.56 * k, 255.0), 1e-9) << k;
        const std::uint32_t c = Presented().At(32, 24);
        ASSERT_EQ(R(c), Mix(R(kBlue), R(kRed), n)) << k;
        ASSERT_EQ(B(c), Mix(B(kBlue), B(kRed), n)) << k;
    }
    EXPECT_EQ(Presented().At(10, 10), kBlue);
}

TEST_F(ATransition, flipIsEdgeOnAtHalfTimeAndTheFramePassingItShowsBTurnedBack)
{
    // The presenter's projection keeps only what lies 100 units beyond the
    // eye: screens of 128 pixels and more show the plane z = 0.
    MakeScreen(128, 96);
    SolidSlides();
    CFlipTransition flip;
    flip.SetFlipVertically(0);
    Configure(flip, 1.0);
    flip.SetSlides(cache, 0);
    int crossed = 0;
    for (int k = 1; k <= 100; ++k)
    {
        const bool wasFirst = flip.FirstHalf();
        flip.Render(kFrame);
        const std::uint32_t centre = Presented().At(64, 48);
        if (flip.FirstHalf())
        {
            EXPECT_GE(flip.Angle(), 0.0f);
            EXPECT_EQ(centre, kRed) << k;
        }
        else
        {
            if (wasFirst)
            {
                crossed = k;
                // The angle went past π/2 and now stands at -(π - angle).
                EXPECT_LT(flip.Angle(), 0.0f);
                EXPECT_GT(flip.Angle(), -kFloatHalfPi);
            }
            EXPECT_EQ(centre, kBlue) << k;
        }
    }
    EXPECT_NEAR(crossed, 51, 1); // just after 0.5 s
    EXPECT_EQ(flip.Angle(), 0.0f);
    EXPECT_EQ(Presented().At(0, 0), kBlue);
    EXPECT_EQ(Presented().At(127, 95), kBlue);
}

TEST_F(ATransition, cubePushesItsBoxBackFromHalfTheWidthToItsDiagonalAndBack)
{
    MakeScreen(128, 96);
    SolidSlides();
    CCubeTransition cube;
    Configure(cube, 1.0);
    cube.SetSlides(cache, 0);
    const float W = 128;
    EXPECT_NEAR(cube.Depth(), W / 2, 1e-3);
    RunFor(cube, 0.5);
    EXPECT_NEAR(cube.Angle(), kFloatQuarterPi, 1e-4);
    EXPECT_NEAR(cube.Depth(), W / std::sqrt(2.0f), 1e-2);
    // Halfway both faces show, A on the left and B on the right.
    EXPECT_EQ(Presented().At(20, 48), kRed);
    EXPECT_EQ(Presented().At(108, 48), kBlue);
    RunFor(cube, 0.6);
    EXPECT_NEAR(cube.Angle(), kFloatHalfPi, 1e-6);
    EXPECT_NEAR(cube.Depth(), W / 2, 1e-3);
    EXPECT_EQ(Presented().At(64, 48), kBlue);
}

TEST_F(ATransition, stretchShowsNothingOfBUntilItsWidthReachesOnePixel)
{
    MakeScreen(64, 48);
    SolidSlides();
    CStretchTransition stretch;
    Configure(stretch, 20.0); // 64 / 20 s x 10 ms = 0.032 pixels a frame
    stretch.SetSlides(cache, 0);
    int firstShown = 0;
    for (int k = 1; k <= 40 && !firstShown; ++k)
    {
        stretch.Render(kFrame);
        const present::test::Frame f = Presented();
        bool anyB = false;
        for (std::uint32_t p : f.argb)
            anyB |= p != kRed;
        if (anyB)
            firstShown = k;
        else
            EXPECT_LT(stretch.StretchWidth(), 1.0) << k;
    }
    // The frame that draws width 1.024 first shows a column of B.
    EXPECT_EQ(firstShown, 32);
}

TEST_F(ATransition, slideShowsAUnmovedFirstAndAEntirelyGoneAtTheEnd)
{
    MakeScreen(64, 48);
    SolidSlides();
    CSlideTransition slide;
    Configure(slide, 0.5);
    slide.SetSlides(cache, 0);
    slide.Render(kFrame);
    for (std::uint32_t p : Presented().argb)
        ASSERT_EQ(p, kRed);
    RunFor(slide, 0.25);
    EXPECT_EQ(Presented().At(0, 24), kRed);
    EXPECT_EQ(Presented().At(63, 24), kBlue);
    RunFor(slide, 0.3);
    for (std::uint32_t p : Presented().argb)
        ASSERT_EQ(p, kBlue);
}

TEST_F(ATransition, venetianBlindsWithoutTheirMaskPresentTheLastFrameUnchanged)
{
    MakeScreen(64, 48);
    SolidSlides();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 0, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    CVenetianBlindsTransition blinds;
    blinds.SetMaskFile(u"/nonexistent/VenetianBlindsMaskLarger.dds");
    Configure(blinds, 0.5);
    blinds.SetSlides(cache, 0);
    EXPECT_FALSE(blinds.HasMask());
    for (int k = 0; k < 60; ++k)
    {
        blinds.Render(kFrame);
        for (std::uint32_t p : Presented().argb)
            ASSERT_EQ(p, 0xFF00FF00u) << k;
    }
}

TEST_F(ATransition, venetianBlindsOpenTheRowsWhoseMaskAlphaIsBelowTheProgress)
{
    MakeScreen(128, 512);
    SolidSlides();
    CVenetianBlindsTransition blinds;
    Configure(blinds, 1.0);
    blinds.SetSlides(cache, 0);
    ASSERT_TRUE(blinds.HasMask()) << win32::Utf16ToUtf8(VenetianBlindsMaskFile());
    RunFor(blinds, 0.5);
    // The frame just drawn used p before its last step; the installed mask
    // ramps 0..255 down each 32-row stripe.
    const double p = blinds.Progress() - 2.56;
    const present::test::Frame f = Presented();
    for (int y = 0; y < 512; ++y)
    {
        const int alpha = (y % 32) * 255 / 31;
        const bool open = alpha < static_cast<int>(p);
        EXPECT_EQ(f.At(64, y), open ? kBlue : kRed) << y;
    }
}

TEST_F(ATransition, pixelateWithALongTimeKeepsItsCounterAtZeroAndSwitchesToBWhenTheBlocksShrink)
{
    MakeScreen(64, 48);
    SolidSlides();
    CPixelateTransition pixelate;
    Configure(pixelate, 4.0); // 10 ms x 80 / 2.5 s = 0.32 a frame, dropped each time
    pixelate.SetSlides(cache, 0);
    bool sawGrowing = false, sawShrinking = false;
    for (int k = 0; k < 400; ++k)
    {
        const bool growing = pixelate.Growing();
        pixelate.Render(kFrame);
        ASSERT_EQ(pixelate.BlendCounter(), 0) << k;
        const std::uint32_t centre = Presented().At(32, 24);
        EXPECT_EQ(centre, growing ? kRed : kBlue) << k;
        (growing ? sawGrowing : sawShrinking) = true;
    }
    EXPECT_TRUE(sawGrowing);
    EXPECT_TRUE(sawShrinking);
    EXPECT_EQ(pixelate.BlockSize(), 1.0f);
}

TEST_F(ATransition, rotateSpinShrinksATurnedThreeHalfTurnsThenBringsBBack)
{
    MakeScreen(64, 48);
    SolidSlides();
    CRotateSpinTransition spin;
    Configure(spin, 1.0);
    spin.SetSlides(cache, 0);
    RunFor(spin, 0.51);
    // Past the turn: held at -3π/2 and 0.2 for the second half's start.
    EXPECT_EQ(spin.Angle(), -4.71238911151886);
    EXPECT_EQ(spin.Scale(), 0.2);
    RunFor(spin, 0.6);
    EXPECT_EQ(spin.Angle(), 0.0);
    EXPECT_EQ(spin.Scale(), 1.0);
    EXPECT_EQ(Presented().At(32, 24), kBlue);
}

// ---- the transitions of the display modes --------------------------------------------------------------

TEST_F(ATransition, fourUpWithTwoShownFadesFromCellsOneAndTwoToCellsOneToThree)
{
    MakeScreen(256, 192);
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int t = 1; t <= 4; ++t)
        AddEntry(MakeSolid(40, 30, colours[t - 1]), t);
    CMultiImageTransition grid(/*shownCount=*/2, /*cellCount=*/4);
    Configure(grid, 1.0);
    grid.SetSlides(cache, 0);
    ASSERT_NE(grid.SlideA(), nullptr);
    ASSERT_NE(grid.SlideB(), nullptr);
    IDirect3DSurface9* a = nullptr;
    IDirect3DSurface9* b = nullptr;
    grid.SlideA()->GetSurfaceLevel(0, &a);
    grid.SlideB()->GetSurfaceLevel(0, &b);
    const present::test::Frame fa = present::test::ReadSurface(a), fb = present::test::ReadSurface(b);
    a->Release();
    b->Release();
    // Cell centres: a quarter of the way in on each side.
    const int cx[4] = {64, 192, 64, 192}, cy[4] = {48, 48, 144, 144};
    for (int cell = 0; cell < 4; ++cell)
    {
        EXPECT_EQ(fa.At(cx[cell], cy[cell]), cell < 2 ? colours[cell] : 0xFF000000u) << "A cell " << cell + 1;
        EXPECT_EQ(fb.At(cx[cell], cy[cell]), cell < 3 ? colours[cell] : 0xFF000000u) << "B cell " << cell + 1;
    }
    EXPECT_EQ(grid.ShownCount(), 3);
}

TEST_F(ATransition, collageSendsPictureOneToTheUpperRightAndTheFifthOverThePlainBackground)
{
    MakeScreen(256, 192);
    CCollageRecord records[4];
    for (CCollageRecord& r : records)
        r = {0.3f, 0.0f, 0.2f, 0.4f, 0, 0};
    // Five entries, as the cache of the collage holds them: the four on show and the next.
    for (int t = 1; t <= 5; ++t)
        AddEntry(MakeSolid(40, 30, 0xFF000000u | (0x30u * t) << 8), t <= 4 ? t : 1);
    struct Case
    {
        int placed;
        int targetCell;
        bool snapshot;
    };
    for (const Case c : {Case{1, 1, true}, Case{4, 0, false}})
    {
        SCOPED_TRACE(c.placed);
        CCollageTransition collage(c.placed);
        collage.SetCollageParameters(records);
        Configure(collage, 1.0, RGB(255, 255, 255));
        collage.SetSlides(cache, 0);
        EXPECT_EQ(collage.TargetCell(), c.targetCell);
        EXPECT_EQ(collage.SlideA() != nullptr, c.snapshot);
        EXPECT_FLOAT_EQ(collage.Size(), 0.2f);
        EXPECT_FLOAT_EQ(collage.Angle(), 0.3f);
        RunFor(collage, 1.0);
        EXPECT_NEAR(collage.Size(), 0.4f, 1e-4);
        EXPECT_NEAR(collage.Angle(), 0.0f, 1e-4);
        const present::test::Frame f = Presented();
        // The incoming picture sits at its cell's centre, framed in black on white.
        const int centreX = c.targetCell % 2 ? 192 : 64, centreY = c.targetCell < 2 ? 48 : 144;
        EXPECT_NE(f.At(centreX, centreY), 0xFFFFFFFFu);
        EXPECT_NE(f.At(centreX, centreY), 0xFF000000u);
        if (!c.snapshot)
        {
            // Nothing of an old collage: the other quarters are the background.
            EXPECT_EQ(f.At(192, 144), 0xFFFFFFFFu);
            EXPECT_EQ(f.At(64, 144), 0xFFFFFFFFu);
        }
    }
}

TEST_F(ATransition, fadeIntoPanAndZoomLeavesOnlyTheNewPictureAt255)
{
    MakeScreen(64, 48);
    SolidSlides();
    CFadePanAndZoomTransition fade;
    Configure(fade, 0.5);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    fade.SetUsePanZoomMatrices(1);
    fade.SetPanZoomMatrices(identity, identity);
    fade.SetPanZoomRects(0, 0, 48, 64, 2, 2, 46, 62);
    fade.SetSlides(cache, 0);
    fade.Render(kFrame);
    EXPECT_EQ(Presented().At(32, 24), kRed); // the old frame unchanged on top
    RunFor(fade, 0.6);
    EXPECT_EQ(fade.Progress(), 255.0);
    EXPECT_EQ(Presented().At(32, 24), kBlue);
    float rect[4];
    fade.GetCurrentRect(rect);
    EXPECT_GT(rect[0], 2.0f); // the rectangle kept moving past its end
}

// ---- renders of every transition over two photographs ------------------------------------------------

TEST_F(ATransition, rendersEveryTransitionAtTheStartHalfwayAndTheEnd)
{
    MakeScreen(1024, 768);
    header = CaptionStyle(28, RGB(255, 255, 255), RGB(40, 40, 120), kCaptionCentred, 1);
    footer = CaptionStyle(20, RGB(255, 255, 0), RGB(0, 0, 0), kCaptionRight, 0);
    caption = CaptionStyle(20, RGB(0, 0, 0), RGB(255, 255, 255), kCaptionLeft, 1);
    AddEntry(PictureTexture(kFlower), 1, u"Flower", u"2268 x 1512", u"Slide 1");
    AddEntry(PictureTexture(kPortrait), 2, u"Portrait", u"3120 x 4208", u"Slide 2");
    const double D = 1.0;
    // What A and B look like on the screen: a fade's first and last frames.
    present::test::Frame shownA, shownB;
    {
        CFadeTransition fade;
        Configure(fade, D);
        fade.SetSlides(cache, 0);
        fade.Render(0);
        shownA = Presented();
        RunFor(fade, D + 0.05, kRenderFrame);
        shownB = Presented();
    }
    for (int id = kTransitionFade; id <= kTransitionCube; ++id)
    {
        SCOPED_TRACE(id);
        std::unique_ptr<CImageTransition> t(CreateTransition(id));
        ASSERT_NE(t, nullptr);
        Configure(*t, D);
        t->SetSlides(cache, 0);
        t->Render(0);
        const present::test::Frame first = Presented();
        Save(first, "transition-" + std::to_string(id) + "-0");
        RunFor(*t, D / 2, kRenderFrame);
        const present::test::Frame half = Presented();
        Save(half, "transition-" + std::to_string(id) + "-half");
        RunFor(*t, D / 2 + 0.05, kRenderFrame);
        const present::test::Frame last = Presented();
        Save(last, "transition-" + std::to_string(id) + "-end");
        // The start shows A and the end B: pixels off by more than a few
        // levels are counted (the cube's front face lies half a unit before
        // the screen, so its texels land a fraction of a pixel apart).
        const int tolerance = id == kTransitionCube ? 96 : 8;
        auto off = [tolerance](const present::test::Frame& f, const present::test::Frame& ref) {
            int count = 0;
            for (size_t i = 0; i < f.argb.size(); i += 97)
                count += std::abs(R(f.argb[i]) - R(ref.argb[i])) > tolerance ||
                         std::abs(G(f.argb[i]) - G(ref.argb[i])) > tolerance ||
                         std::abs(B(f.argb[i]) - B(ref.argb[i])) > tolerance;
            return count;
        };
        const int samples = static_cast<int>(first.argb.size() / 97);
        EXPECT_LT(off(first, shownA), samples / 50) << "start";
        // Pixelate ends on B at the weight 255 M / 80 its counter reached
        // (M ~ 62 at D = 1 s): its own test covers where it shows B whole.
        if (id != kTransitionPixelate)
            EXPECT_LT(off(last, shownB), samples / 50) << "end";
        EXPECT_NE(half.argb, first.argb);
    }
}

} // namespace transition_test
