// The draw manager: gradient bands, solid and textured fills, frames and
// lines, and images with mask colour, alpha, effects and shadows, checked
// pixel by pixel on canvases.
#include "Common/ui/PPDrawManager.h"

#include "Platform/win32/Random.h"
#include "UiTestSupport.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace pp_draw_manager_test {

namespace
{
const COLORREF White = RGB(255, 255, 255), Green = RGB(0, 160, 0), Red = RGB(220, 20, 20), Blue = RGB(20, 40, 230),
               Magenta = RGB(255, 0, 255);
using DM = CPPDrawManager;

// A 32-bit DIB section holding the given pixels (0xAARRGGBB), row by row from the top.
HBITMAP MakeDib(int w, int h, const std::vector<DWORD>& pixels)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    return bitmap;
}

DWORD Px(COLORREF c, BYTE alpha = 0)
{
    return (DWORD(alpha) << 24) | (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
}

COLORREF Colour(DWORD p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

int Grey(COLORREF c) { return GetRValue(c); }

class DrawManager : public uitest::UiTest
{
};
} // namespace

TEST_F(DrawManager, gradientsAreSixtyFourBandsAndNarrowOnesAreSkipped)
{
    DM draw;
    // 128 pixels: 64 bands of 2, band i at (255 i) >> 6.
    uitest::Canvas wide(128, 4, White);
    draw.FillGradientBands(wide.dc, RECT{0, 0, 128, 4}, RGB(0, 0, 0), RGB(255, 0, 0), true);
    std::set<COLORREF> colours;
    for (int x = 0; x < 128; ++x)
    {
        const int band = x / 2;
        EXPECT_EQ(wide.At(x, 2), RGB((255 * band) >> 6, 0, 0)) << "x " << x;
        colours.insert(wide.At(x, 0));
    }
    EXPECT_EQ(colours.size(), 64u);
    EXPECT_EQ(wide.At(127, 0), RGB((255 * 63) >> 6, 0, 0)) << "the last band is 63/64 of the way";

    // 32 pixels: the even bands are empty, pixel k shows band 2k + 1.
    uitest::Canvas narrow(4, 32, White);
    draw.FillGradientBands(narrow.dc, RECT{0, 0, 4, 32}, RGB(0, 0, 0), RGB(0, 0, 255), false);
    colours.clear();
    for (int y = 0; y < 32; ++y)
    {
        EXPECT_EQ(narrow.At(1, y), RGB(0, 0, (255 * (2 * y + 1)) >> 6)) << "y " << y;
        colours.insert(narrow.At(1, y));
    }
    EXPECT_EQ(colours.size(), 32u);

    // Centre gradients turn back at the middle.
    uitest::Canvas both(128, 2, White);
    draw.FillArea(both.dc, DM::kFillHCGradient, RECT{0, 0, 128, 2}, RGB(0, 0, 0), 0, RGB(0, 255, 0));
    EXPECT_EQ(both.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(both.At(63, 0), RGB(0, (255 * 63) >> 6, 0));
    EXPECT_EQ(both.At(64, 0), RGB(0, 255, 0));
    EXPECT_EQ(both.At(127, 0), RGB(0, (255 * (64 - 63)) >> 6, 0)) << "back to the begin colour";
}

TEST_F(DrawManager, kindZeroAndUnknownKindsFillSolid)
{
    DM draw;
    for (int kind : {0, 20, -3})
    {
        uitest::Canvas c(30, 20, White);
        draw.FillArea(c.dc, kind, RECT{5, 5, 25, 15}, Red, Green, Blue);
        EXPECT_EQ(c.At(5, 5), Red) << kind;
        EXPECT_EQ(c.At(24, 14), Red) << kind;
        EXPECT_EQ(c.At(25, 15), White) << kind;
        EXPECT_EQ(c.At(4, 5), White) << kind;
    }
}

TEST_F(DrawManager, shadesRampSmoothlyAndTheirGrainStaysWithinItsSteps)
{
    // A grey palette: black (end) to mid grey to white (begin), so a pixel's
    // grey is its palette step within one.
    DM draw;
    constexpr int W = 40, H = 100;
    uitest::Canvas smooth(W, H, White), grainy(W, H, White);
    draw.FillArea(smooth.dc, DM::kFillHShade, RECT{0, 0, W, H}, White, RGB(128, 128, 128), RGB(0, 0, 0), 0);
    win32::Srand(7);
    constexpr int A = 5;
    draw.FillArea(grainy.dc, DM::kFillHShade, RECT{0, 0, W, H}, White, RGB(128, 128, 128), RGB(0, 0, 0), A);
    int varied = 0;
    for (int y = 0; y < H; ++y)
    {
        const int r = H - 1 - y; // rows count from the bottom
        for (int x = 0; x < W; ++x)
        {
            EXPECT_EQ(smooth.At(x, y), smooth.At(0, y)) << "one grey per row";
            const int expected = A + r * (255 - 2 * A) / H;
            const int step = Grey(grainy.At(x, y));
            EXPECT_LE(std::abs(step - expected), A + 1) << x << "," << y;
            varied += step != Grey(grainy.At(0, y));
        }
        if (y > 0)
        {
            EXPECT_LE(Grey(smooth.At(0, y)), Grey(smooth.At(0, y - 1))) << "brighter towards the top";
        }
    }
    EXPECT_GT(varied, W * H / 4) << "the grain shows";
    EXPECT_GT(Grey(smooth.At(0, 0)), 240);
    EXPECT_LT(Grey(smooth.At(0, H - 1)), 8);
}

TEST_F(DrawManager, framesAreCentredInsideAndDoubleFramesAddAnInnerOne)
{
    DM draw;
    uitest::Canvas c(40, 40, White);
    draw.DrawFrame(c.dc, RECT{0, 0, 40, 40}, Red, Blue, DM::kPenSolid, 3);
    EXPECT_EQ(c.At(0, 20), Red);
    EXPECT_EQ(c.At(2, 20), Red);
    EXPECT_EQ(c.At(3, 20), White) << "a 3-pixel pen centred 1 pixel in";
    EXPECT_EQ(c.At(20, 1), Red);
    EXPECT_EQ(c.At(38, 20), Blue) << "right edge in the second colour";
    EXPECT_EQ(c.At(20, 38), Blue);
    EXPECT_EQ(c.At(20, 20), White);

    uitest::Canvas d(40, 40, White);
    draw.DrawFrame(d.dc, RECT{0, 0, 40, 40}, Red, Red, DM::kPenDouble, 1);
    EXPECT_EQ(d.At(0, 20), Red);
    EXPECT_EQ(d.At(1, 20), White);
    EXPECT_EQ(d.At(2, 20), Red) << "the inner frame 2 x width further in";
    EXPECT_EQ(d.At(20, 2), Red);
    EXPECT_EQ(d.At(38, 20), Red) << "the inner right edge (the outer one lies on the rectangle's right)";
    EXPECT_EQ(d.At(37, 20), White);
    EXPECT_EQ(d.At(20, 20), White);

    uitest::Canvas none(10, 10, White);
    draw.DrawFrame(none.dc, RECT{0, 0, 10, 10}, Red, Red, DM::kPenNull, 3);
    draw.DrawFrame(none.dc, RECT{0, 0, 10, 10}, Red, Red, DM::kPenSolid, 0);
    draw.DrawStyledLine(none.dc, 0, 5, 10, 5, Red, DM::kPenNull, 1);
    EXPECT_TRUE(none.AllOf(White));

    uitest::Canvas line(20, 20, White);
    draw.DrawStyledLine(line.dc, 0, 4, 20, 4, Blue, DM::kPenDouble, 1);
    EXPECT_EQ(line.At(10, 4), Blue);
    EXPECT_EQ(line.At(10, 6), Blue) << "a horizontal double line: the second one below";
    EXPECT_EQ(line.At(10, 5), White);
}

TEST_F(DrawManager, theMaskColourShowsTheBackgroundAndAlphaIsBlended)
{
    DM draw;
    // Mask colour: red where the picture is, the background where it is magenta.
    const std::vector<DWORD> masked = {Px(Red), Px(Magenta), Px(Red), Px(Magenta)};
    HBITMAP plain = MakeDib(2, 2, masked);
    uitest::Canvas c(4, 4, Green);
    draw.DrawBitmapImage(c.dc, 1, 1, 2, 2, plain, true, Magenta);
    EXPECT_FALSE(draw.HasAlpha());
    EXPECT_EQ(c.At(1, 1), Red);
    EXPECT_EQ(c.At(2, 1), Green);
    EXPECT_EQ(c.At(1, 2), Red);
    EXPECT_EQ(c.At(2, 2), Green);
    EXPECT_EQ(c.At(0, 0), Green);
    // Without the mask colour everything is drawn.
    draw.DrawBitmapImage(c.dc, 1, 1, 2, 2, plain, false, Magenta);
    EXPECT_EQ(c.At(2, 1), Magenta);
    DeleteObject(plain);

    // Any alpha: every pixel weighted by its own, the mask colour not looked at.
    const std::vector<DWORD> alpha = {Px(Red, 255), Px(Blue, 128), Px(Magenta, 0), Px(Blue, 64)};
    HBITMAP blended = MakeDib(2, 2, alpha);
    uitest::Canvas b(2, 2, Green);
    draw.DrawBitmapImage(b.dc, 0, 0, 2, 2, blended, true, Magenta);
    EXPECT_TRUE(draw.HasAlpha());
    for (int i = 0; i < 4; ++i)
    {
        const double a = (alpha[i] >> 24) / 255.0;
        const COLORREF expected = Colour(DM::PixelMix(alpha[i], a, Px(Green), 1 - a));
        EXPECT_EQ(b.At(i % 2, i / 2), expected) << "pixel " << i;
    }
    DeleteObject(blended);
}

TEST_F(DrawManager, effectsChangeTheImagePixels)
{
    const COLORREF source = RGB(200, 100, 50);
    EXPECT_EQ(Colour(DM::PixelGrey(Px(source))), RGB(124, 124, 124));
    EXPECT_EQ(Colour(DM::PixelScale(Px(source), 0.75)), RGB(150, 75, 37));
    EXPECT_EQ(Colour(DM::PixelBrighten(Px(source), 0.25)), RGB(250, 125, 62));
    EXPECT_EQ(Colour(DM::PixelBrighten(Px(RGB(240, 10, 0)), 0.25)), RGB(255, 12, 0)) << "capped";
    EXPECT_EQ(DM::PixelScale(Px(source, 200), 1.0), Px(source)) << "1 leaves the colour, alpha 0";
    EXPECT_EQ(Colour(DM::PixelInvert(Px(source))), RGB(55, 155, 205));

    struct Case
    {
        DWORD effect;
        COLORREF shown;
    };
    const Case cases[] = {
        {0, source},
        {DM::kEffectGray, RGB(124, 124, 124)},
        {DM::kEffectDarker, RGB(150, 75, 37)},
        {DM::kEffectLighter, RGB(250, 125, 62)},
        {DM::kEffectMono, Blue},
        {DM::kEffectInverse, RGB(55, 155, 205)},
        {DM::kEffectGray | DM::kEffectDarker, RGB(93, 93, 93)},
    };
    DM draw;
    HBITMAP one = MakeDib(1, 1, {Px(source)});
    for (const Case& c : cases)
    {
        uitest::Canvas canvas(1, 1, White);
        draw.DrawBitmapImage(canvas.dc, 0, 0, 1, 1, one, false, 0, c.effect, false, 0, 0, 0, 0, Blue);
        EXPECT_EQ(canvas.At(0, 0), c.shown) << std::hex << c.effect;
    }
    DeleteObject(one);
}

TEST_F(DrawManager, shadowsDarkenBelowTheImageAndABlurOfSixIsSeven)
{
    DM draw;
    HBITMAP square = MakeDib(4, 4, std::vector<DWORD>(16, Px(Red)));
    // Hard shadow in black, offset by 2: darkened where the image is not.
    uitest::Canvas c(10, 10, White);
    draw.DrawBitmapImage(c.dc, 1, 1, 4, 4, square, false, 0, DM::kEffectHardShadow, true, 2, 2, 0, 0, RGB(0, 0, 0));
    EXPECT_EQ(c.At(1, 1), Red);
    EXPECT_EQ(c.At(6, 6), RGB(0, 0, 0)) << "the shadow's corner";
    EXPECT_EQ(c.At(7, 7), White);
    EXPECT_EQ(c.At(6, 1), White);

    // The shadow flag without a shadow effect moves the image instead.
    uitest::Canvas moved(10, 10, White);
    draw.DrawBitmapImage(moved.dc, 1, 1, 4, 4, square, false, 0, 0, true, 3, 2);
    EXPECT_EQ(moved.At(1, 1), White);
    EXPECT_EQ(moved.At(4, 3), Red);
    EXPECT_EQ(moved.At(7, 6), Red);
    EXPECT_EQ(moved.At(8, 6), White) << "no shadow beside it";

    // Blur windows are odd: 6 by 6 averages as 7 by 7 does, 8 by 8 does not.
    HBITMAP dark = MakeDib(8, 8, std::vector<DWORD>(64, Px(RGB(0, 0, 0))));
    std::vector<double> six, seven, eight;
    draw.ShadowValues(c.dc, 24, 24, dark, six, true, 6, 6);
    draw.ShadowValues(c.dc, 24, 24, dark, seven, true, 7, 7);
    draw.ShadowValues(c.dc, 24, 24, dark, eight, true, 8, 8);
    ASSERT_EQ(six.size(), 24u * 24u);
    EXPECT_EQ(six, seven);
    EXPECT_NE(seven, eight);
    EXPECT_DOUBLE_EQ(seven[0], (49 - 1) / 49.0) << "one dark pixel of 49 at the corner (3, 3)";
    EXPECT_LT(seven[12 * 24 + 12], 0.01) << "dark in the middle";
    DeleteObject(dark);
    DeleteObject(square);
}

TEST_F(DrawManager, stripFramesTilesAndTexturesLookRight)
{
    DM draw;
    // A strip of three 2 x 2 frames: red, green, blue.
    std::vector<DWORD> strip(6 * 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            strip[y * 6 + x] = Px(x < 2 ? Red : x < 4 ? Green : Blue);
    HBITMAP frames = MakeDib(6, 2, strip);
    uitest::Canvas c(8, 4, White);
    draw.DrawStripImage(c.dc, 0, 0, 4, 4, frames, 2, 2, 2, false, 0);
    EXPECT_EQ(c.At(0, 0), Blue) << "frame 2, drawn at twice its size";
    EXPECT_EQ(c.At(3, 3), Blue);
    draw.DrawStripImage(c.dc, 4, 0, 2, 2, frames, 3, 2, 2, false, 0);
    EXPECT_EQ(c.At(4, 0), White) << "no frame 3";

    // Tiles from the top-left, cut at the edges.
    {
        uitest::Canvas tile(3, 3, Red);
        SetPixel(tile.dc, 0, 0, Blue);
        uitest::Canvas t(8, 7, White);
        draw.TileBitmap(t.dc, 0, 0, 8, 7, tile.dc, 0, 0, 3, 3);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(t.At(x, y), x % 3 == 0 && y % 3 == 0 ? Blue : Red) << x << "," << y;
    }
    DeleteObject(frames);

    // Every fill kind on one sheet, to look at.
    uitest::Canvas sheet(4 * 72, 4 * 48, White);
    for (int kind = 0; kind < 16; ++kind)
    {
        const RECT r{(kind % 4) * 72 + 2, (kind / 4) * 48 + 2, (kind % 4) * 72 + 70, (kind / 4) * 48 + 46};
        draw.FillArea(sheet.dc, kind, r, RGB(250, 230, 120), RGB(90, 140, 220), RGB(20, 30, 90), 10, 0);
    }
    win::test::Image image;
    image.width = sheet.w;
    image.height = sheet.h;
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x)
        {
            const COLORREF p = sheet.At(x, y);
            image.argb.push_back(0xFF000000u | (DWORD(GetRValue(p)) << 16) | (DWORD(GetGValue(p)) << 8) | GetBValue(p));
        }
    EXPECT_TRUE(win::test::SavePng(image, uitest::PngPath("draw-manager-fills")));
    // The metal texture of a huge side does not divide by zero.
    draw.FillTexture(40000, 2, DM::kFillMetal, 0, 0, White, Green, Blue);
}

} // namespace pp_draw_manager_test
