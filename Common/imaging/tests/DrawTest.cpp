/*
 * Checks the routines that draw, scale, gamma-correct and reduce the colours of pictures, by
 * running them on small known pictures and comparing the resulting bytes. Canvas supplies a
 * drawing surface filled with a marker colour, and the two Pixel functions read a canvas and a
 * picture in the same order, blue, green, red from the top, so that they compare directly.
 * Expected values come from arithmetic done in the test, from a sibling routine called with the
 * same boxes, or from ImageMagick. A refusal shows as a zero or null result, in several tests
 * together with a canvas that still holds only the marker.
 */
#include "Common/imaging/Draw.h"
#include "Common/imaging/Gamma.h"
#include "Common/imaging/ReduceColours.h"
#include "Common/imaging/Scale.h"

#include "FilterTestImages.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

#include <cstdlib>
#include <memory>

namespace draw_test {

using namespace testimages;

namespace
{
// The three channels differ, so a swapped channel order shows up too: read as blue, green, red the
// marker is {3, 2, 1}.
constexpr COLORREF kMarker = RGB(1, 2, 3);

// A memory DC over a top-down 32-bit DIB section, filled with a marker colour.
class Canvas
{
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        win::test::InitGui();
        BITMAPINFO info{};
        // The negative height makes the section top-down, so row 0 in memory is the top row and At
        // needs no flip. At 32 bits the rows have no padding, which lets the loops here treat the
        // pixels as one run of width × height.
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* memory = nullptr;
        section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        pixels = static_cast<BYTE*>(memory);
        dc = CreateCompatibleDC(nullptr);
        // The DC's original bitmap is kept because it has to go back before the section can be
        // deleted.
        old = SelectObject(dc, section);
        for (int i = 0; i < width * height; ++i)
        {
            // Only the three colour bytes are set and later checked by Untouched; a routine that
            // alters just the fourth byte still counts as having drawn nothing.
            pixels[4 * i] = GetBValue(kMarker);
            pixels[4 * i + 1] = GetGValue(kMarker);
            pixels[4 * i + 2] = GetRValue(kMarker);
        }
    }
    ~Canvas()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one is put
        // back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
    // Blue, green, red at (x, y) from the top.
    const BYTE* At(int x, int y) const { return pixels + 4 * (static_cast<size_t>(y) * width_ + x); }
    bool Untouched() const
    {
        for (int i = 0; i < width_ * height_; ++i)
            if (RGB(pixels[4 * i + 2], pixels[4 * i + 1], pixels[4 * i]) != kMarker)
                return false;
        return true;
    }

    HDC dc = nullptr;

private:
    int width_, height_;
    HBITMAP section = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* pixels = nullptr;
};

// The picture's pixel (x, y from the top) as blue, green, red.
std::array<BYTE, 3> Pixel(const CDIBPtr& p, int x, int y)
{
    std::array<BYTE, 3> bgr{};
    if (p->GetBitCount() == 16) // 5-5-5, each channel shifted left by 3
    {
        // GetScanLine counts stored rows from the bottom, so the top row, y = 0, is line height −
        // 1. GetPixelColor further down takes y from the top and needs no flip.
        const BYTE* row = p->GetScanLine(p->GetHeight() - 1 - y);
        const unsigned v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
        // Blue sits in the low five bits. A full channel of 31 becomes 248 and not 255, and the
        // test at natural size expects the canvas to hold that same value.
        return {BYTE((v & 31) << 3), BYTE(((v >> 5) & 31) << 3), BYTE(((v >> 10) & 31) << 3)};
    }
    if (p->GetBitCount() == 32)
    {
        const BYTE* px = p->GetScanLine(p->GetHeight() - 1 - y) + 4 * x;
        return {px[0], px[1], px[2]};
    }
    p->GetPixelColor(x, y, bgr.data());
    return bgr;
}

// Both overloads return std::array by value, so a single == or ASSERT_EQ compares the three
// channels at once.
std::array<BYTE, 3> Pixel(const Canvas& c, int x, int y)
{
    return {c.At(x, y)[0], c.At(x, y)[1], c.At(x, y)[2]};
}

// A cut of a real photograph (libjxl-testdata's flower, 2268 x 1512), read by ImageMagick.
CDIBPtr RealPhotograph(const TempFolder& folder, int width, int height)
{
    const std::string ppm = folder.File("flower.ppm");
    if (RunPeer("/usr/bin/convert /usr/share/libjxl-testdata/jxl/flower/flower.png -crop " + std::to_string(width) +
                "x" + std::to_string(height) + "+700+400 +repage -depth 8 " + ppm) != 0)
        return CDIBPtr();
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    // A cut that runs past the photograph's edge comes out smaller than asked, so the size is
    // checked. Failure of any step gives a null handle, which the caller has to test.
    if (!ReadPpm(ppm, w, h, rgb) || w != width || h != height)
        return CDIBPtr();
    return FromTopDownRGB(w, h, rgb);
}

// A 24-bit DIB section (bottom-up) with the pattern, for the section routines.
HBITMAP PatternSection(int width, int height, CDIBPtr& picture)
{
    picture = MakePicture(width, height, 24);
    BITMAPINFO info{};
    // Using the picture's own header gives the section the same row order and padding, which is
    // what allows the pixels to be copied in one block. A 24-bit picture needs no colour table, so
    // the single entry in BITMAPINFO is enough. The caller receives the section and must delete
    // it.
    info.bmiHeader = *picture->GetInfoHeader();
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    std::memcpy(memory, picture->GetBits(), picture->GetImageSize());
    return section;
}
} // namespace

TEST(TheDrawingRoutines, drawAPictureAtItsOwnSizeByteForByte)
{
    for (int bits : {24, 8, 16, 32})
    {
        CDIBPtr picture = MakePicture(10, 10, bits);
        Canvas canvas(14, 14);
        // The rectangle is exactly 10 x 10 but shifted by (2, 3), with a margin around it, so an
        // ignored offset or a draw that spills over would be seen.
        RECT r{2, 3, 12, 13};
        ASSERT_NE(IP_DrawDIB(picture, canvas.dc, r), 0) << bits;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(Pixel(canvas, x + 2, y + 3), Pixel(picture, x, y)) << bits << " at " << x << "," << y;
        EXPECT_EQ(Pixel(canvas, 1, 3), (std::array<BYTE, 3>{3, 2, 1})) << "left of the rectangle";
    }
}

TEST(TheDrawingRoutines, refuseARectangleLargerOneWayAndSmallerTheOther)
{
    CDIBPtr picture = MakePicture(10, 10, 24);
    Canvas canvas(30, 30);
    // 20 x 5 doubles the width and halves the height, and the next call does the reverse; neither
    // the enlarging nor the reducing way fits such a box.
    EXPECT_EQ(IP_DrawDIB(picture, canvas.dc, RECT{0, 0, 20, 5}), 0);
    EXPECT_EQ(IP_DrawDIB(picture, canvas.dc, RECT{0, 0, 5, 20}), 0);
    EXPECT_EQ(IP_DrawDIB(CDIBPtr(), canvas.dc, RECT{0, 0, 10, 10}), 0);
    // One check serves the three refusals, since they share the canvas.
    EXPECT_TRUE(canvas.Untouched());
}

TEST(DrawingBits, choosesThePlainEnlargingOrReducingWayAndNothingForAMixedBox)
{
    CDIBPtr picture = MakePicture(12, 10, 24);
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    // Compares only the w x hgt area from the top left, which here is the whole of both canvases.
    auto same = [](const Canvas& a, const Canvas& b, int w, int hgt) {
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x)
                if (Pixel(a, x, y) != Pixel(b, x, y))
                    return false;
        return true;
    };
    // 1:1: the picture's own pixels.
    Canvas plain(12, 10);
    ASSERT_NE(IP_DrawBits(plain.dc, 0, 0, 12, 10, h, picture->GetBits(), 0, 0, 12, 10, TRUE), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Pixel(plain, x, y), Pixel(picture, x, y)) << x << "," << y;
    // Larger both ways: the enlarging renderer; smaller both ways: the reducing one.
    Canvas enlarged(30, 25), byEnlarger(30, 25);
    // 12 x 10 to 30 x 25 is 2.5 times both ways. The choice made inside IP_DrawBits is shown by
    // calling the expected renderer directly with the same boxes and asking for identical pixels.
    ASSERT_NE(IP_DrawBits(enlarged.dc, 0, 0, 30, 25, h, picture->GetBits(), 0, 0, 12, 10, TRUE), 0);
    ASSERT_NE(IP_DrawEnlarged(byEnlarger.dc, 0, 0, 30, 25, h, picture->GetBits(), nullptr, 0, 0, 12, 10, TRUE, nullptr),
              0);
    EXPECT_TRUE(same(enlarged, byEnlarger, 30, 25));
    // Two canvases left blank would also be equal, so this makes sure something was drawn.
    EXPECT_FALSE(enlarged.Untouched());
    Canvas reduced(6, 5), byReducer(6, 5);
    ASSERT_NE(IP_DrawBits(reduced.dc, 0, 0, 6, 5, h, picture->GetBits(), 0, 0, 12, 10, TRUE), 0);
    ASSERT_NE(IP_DrawReduced(byReducer.dc, 0, 0, 6, 5, h, picture->GetBits(), nullptr, 0, 0, 12, 10, TRUE, 0, 0,
                             kWarningsOffLow, kWarningsOffHigh, nullptr, nullptr),
              0);
    EXPECT_TRUE(same(reduced, byReducer, 6, 5));
    // Larger one way and smaller the other: nothing.
    for (const SIZE box : {SIZE{24, 5}, SIZE{6, 20}})
    {
        Canvas mixed(30, 30);
        EXPECT_EQ(IP_DrawBits(mixed.dc, 0, 0, box.cx, box.cy, h, picture->GetBits(), 0, 0, 12, 10, TRUE), 0);
        EXPECT_TRUE(mixed.Untouched());
    }
}

TEST(TheDrawingRoutines, enlargeThroughTheSourcePixelsAtTheStartOfTheirRuns)
{
    // At twice the size the even destination pixels fall on the nodes of
    // both interpolations and keep the source values exactly.
    CDIBPtr picture = MakePicture(16, 12, 24);
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    for (bool linear : {false, true})
    {
        Canvas canvas(32, 24);
        const int lines = linear ? IP_DrawEnlargedLinear(canvas.dc, 0, 0, 32, 24, h, picture->GetBits(), nullptr, 0, 0,
                                                         16, 12, TRUE, nullptr)
                                 : IP_DrawEnlarged(canvas.dc, 0, 0, 32, 24, h, picture->GetBits(), nullptr, 0, 0, 16,
                                                   12, TRUE, nullptr);
        // The return value is the number of destination lines drawn, not merely a success flag.
        EXPECT_EQ(lines, 24);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(Pixel(canvas, 2 * x, 2 * y), Pixel(picture, x, y)) << linear << " " << x << "," << y;
        // Between two nodes the linear draw lies between its neighbours.
        if (linear)
            for (int c = 0; c < 3; ++c)
            {
                // Destination column 7 falls between columns 6 and 8, which carry source columns 3
                // and 4, and row 10 carries source row 5. Only the linear draw is held to these
                // bounds, because a cubic curve may overshoot its nodes.
                const int a = Pixel(picture, 3, 5)[c], b = Pixel(picture, 4, 5)[c];
                const int m = Pixel(canvas, 7, 10)[c];
                EXPECT_TRUE(m >= std::min(a, b) && m <= std::max(a, b)) << c;
            }
    }
}

TEST(TheDrawingRoutines, keepAUniformPictureUniformAtEveryZoom)
{
    CDIBPtr picture = MakeUniform(9, 7, 24, {40, 130, 220});
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    // The sizes cover no scaling, a whole factor of three, uneven enlarging (40 / 9 by 31 / 7) and
    // reduction down to a single pixel. On a flat picture any weights that do not add up to one
    // shift the colour, so exact equality is asked for. No case mixes growing with shrinking,
    // which IP_DrawBits refuses.
    struct Case
    {
        int width, height;
    } cases[] = {{9, 7}, {27, 21}, {40, 31}, {5, 4}, {2, 1}, {1, 1}};
    for (const Case& c : cases)
    {
        Canvas canvas(c.width, c.height);
        ASSERT_NE(IP_DrawBits(canvas.dc, 0, 0, c.width, c.height, h, picture->GetBits(), 0, 0, 9, 7, TRUE), 0)
            << c.width;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(Pixel(canvas, x, y), (std::array<BYTE, 3>{40, 130, 220})) << c.width << " " << x << "," << y;
    }
}

TEST(TheDrawingRoutines, reduceByTheMeanOfBlocksOfTheFactorsSide)
{
    CDIBPtr picture = MakePicture(64, 48, 24);
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    for (int factor : {2, 4, 8})
    {
        const int w = 64 / factor, hgt = 48 / factor;
        Canvas canvas(w, hgt);
        // Set by the routine to a buffer holding the rows it drew; ownership passes to the caller,
        // who frees it with delete[], here through the unique_ptr.
        BYTE* kept = nullptr;
        ASSERT_EQ(IP_DrawReduced(canvas.dc, 0, 0, w, hgt, h, picture->GetBits(), nullptr, 0, 0, 64, 48, TRUE, 0, 0,
                                 kWarningsOffLow, kWarningsOffHigh, nullptr, &kept),
                  hgt);
        ASSERT_NE(kept, nullptr);
        std::unique_ptr<BYTE[]> rows(kept);
        // Kept rows are 24-bit and rounded up to a multiple of four bytes. The widths used here
        // give 96, 48 and 24 bytes, which need no padding, but another width such as 5 would turn
        // 15 bytes into 16.
        const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    int sum = 0;
                    for (int j = 0; j < factor; ++j)
                        for (int i = 0; i < factor; ++i)
                            sum += Pixel(picture, factor * x + i, factor * y + j)[c];
                    // Adding half the block's pixel count rounds to nearest: for a factor of 2, a
                    // sum of 10 gives (10 + 2) / 4 = 3, where plain division would give 2.
                    const int mean = (sum + factor * factor / 2) / (factor * factor);
                    ASSERT_EQ(Pixel(canvas, x, y)[c], mean) << factor << " " << x << "," << y;
                    // The kept rows run from the top down like the canvas, so the same y serves
                    // both.
                    ASSERT_EQ(rows[stride * y + 3 * x + c], mean) << "the kept rows are the drawn ones";
                }
    }
}

TEST(TheDrawingRoutines, countRowsFromTheTopOnlyWhenAskedOrStoredThatWay)
{
    // The same band of a bottom-up picture: rows 2..5 from the top with the
    // top-down flag, stored rows 4..7 (the same pixels) without it.
    CDIBPtr picture = MakePicture(8, 10, 24);
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    Canvas a(16, 8), b(16, 8);
    // With ten rows, row 5 from the top is stored row 10 − 1 − 5 = 4, so a start of 2 with the
    // flag and a start of 4 without it name the same four rows. Both draws must also come out the
    // same way up.
    ASSERT_NE(IP_DrawEnlarged(a.dc, 0, 0, 16, 8, h, picture->GetBits(), nullptr, 0, 2, 8, 4, TRUE, nullptr), 0);
    ASSERT_NE(IP_DrawEnlarged(b.dc, 0, 0, 16, 8, h, picture->GetBits(), nullptr, 0, 4, 8, 4, FALSE, nullptr), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(a, x, y), Pixel(b, x, y)) << x << "," << y;
    // Ties the band to the picture itself; two draws that were wrong in the same way would still
    // pass the loop above.
    EXPECT_EQ(Pixel(a, 0, 0), Pixel(picture, 0, 2));
}

TEST(TheDrawingRoutines, replicatePixelsIntoExactBlocks)
{
    CDIBPtr picture;
    HBITMAP section = PatternSection(12, 9, picture);
    Canvas canvas(48, 36);
    ASSERT_EQ(IP_DrawDIBReplicate(canvas.dc, 0, 0, 48, 36, 0, 0, 12, 9, TRUE, section, 0, 0, kWarningsOffLow,
                                  kWarningsOffHigh, nullptr),
              36);
    // 12 x 9 to 48 x 36 is four times both ways, so destination columns 0 to 3 all show source
    // column 0. Nothing is blended, hence the exact comparison.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(Pixel(canvas, x, y), Pixel(picture, x / 4, y / 4)) << x << "," << y;
    DeleteObject(section);
}

TEST(TheDrawingRoutines, refuseWhatIsNotADIBSection)
{
    Canvas canvas(8, 8);
    // A device bitmap has no DIB bits that could be read directly, which is what the section
    // routines work from.
    HBITMAP device = CreateCompatibleBitmap(canvas.dc, 4, 4);
    CDIBPtr picture;
    HBITMAP section = PatternSection(4, 4, picture);
    EXPECT_EQ(IP_DrawDIBBicubic(canvas.dc, 0, 0, 8, 8, 0, 0, 4, 4, TRUE, nullptr, nullptr), 0);
    EXPECT_EQ(IP_DrawDIBBilinear(canvas.dc, 0, 0, 8, 8, 0, 0, 4, 4, TRUE, device, nullptr), 0);
    // From here the section is valid and the sizes are at fault: first a destination of zero
    // width, then a source of zero height.
    EXPECT_EQ(IP_DrawDIBReduce(canvas.dc, 0, 0, 0, 8, 0, 0, 4, 4, TRUE, section, 0, 0, 1, 254, nullptr, nullptr), 0);
    EXPECT_EQ(IP_DrawDIBBicubic(canvas.dc, 0, 0, 8, 8, 0, 0, 4, 0, TRUE, section, nullptr), 0);
    EXPECT_TRUE(canvas.Untouched());
    DeleteObject(device);
    DeleteObject(section);
}

TEST(TheDrawingRoutines, markClippedPixelsTowardsRedOrGreenByTheirChannelCount)
{
    // A marked pixel moves towards pure red or pure green by a third for each clipped channel. For
    // {90, 255, 30} one channel is clipped, so blue goes 90 to 60, green 255 to 170 and red 30 to
    // 30 + 225 / 3 = 105. With three clipped channels the mark replaces the colour completely.
    struct Case
    {
        std::vector<BYTE> pixel; // blue, green, red
        int highlight, shadow;
        std::array<BYTE, 3> drawn;
    } cases[] = {
        {{255, 255, 255}, 1, 0, {0, 0, 255}},     // three channels clipped: red
        {{90, 255, 30}, 1, 0, {60, 170, 105}},    // one channel: a third of the way
        {{90, 255, 30}, 0, 1, {90, 255, 30}},     // highlights not asked for
        {{0, 0, 0}, 0, 1, {0, 255, 0}},           // three channels black: green
        {{0, 60, 240}, 0, 1, {0, 125, 160}},      // one channel at the low threshold
        {{128, 128, 128}, 1, 1, {128, 128, 128}}, // nothing clipped
    };
    for (const Case& c : cases)
    {
        CDIBPtr picture;
        picture = MakeUniform(4, 4, 24, c.pixel);
        BITMAPINFO info{};
        info.bmiHeader = *picture->GetInfoHeader();
        void* memory = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        std::memcpy(memory, picture->GetBits(), picture->GetImageSize());
        Canvas canvas(8, 8);
        // With thresholds of 0 and 255 only the extreme values count as clipped, so 240 in the
        // table above is left unmarked.
        ASSERT_NE(IP_DrawDIBReplicate(canvas.dc, 0, 0, 8, 8, 0, 0, 4, 4, TRUE, section, c.highlight, c.shadow, 0, 255,
                                      nullptr),
                  0);
        EXPECT_EQ(Pixel(canvas, 5, 5), c.drawn) << int(c.pixel[0]) << " " << int(c.pixel[1]) << " " << int(c.pixel[2]);
        DeleteObject(section);
    }
}

TEST(TheDrawingRoutines, passEveryBuiltRowThroughTheGammaTable)
{
    IP_GammaTable gamma;
    gamma.SetGamma(2.0);
    CDIBPtr picture;
    HBITMAP section = PatternSection(6, 6, picture);
    Canvas plain(12, 12), corrected(12, 12);
    ASSERT_NE(IP_DrawDIBBilinear(plain.dc, 0, 0, 12, 12, 0, 0, 6, 6, TRUE, section, nullptr), 0);
    ASSERT_NE(IP_DrawDIBBilinear(corrected.dc, 0, 0, 12, 12, 0, 0, 6, 6, TRUE, section, &gamma), 0);
    // Gamma has to be applied to the finished row, after interpolation. Mapping the source pixels
    // first and blending afterwards would give other values between the nodes.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(corrected.At(x, y)[c], gamma.Map(plain.At(x, y)[c]));
    DeleteObject(section);
}

TEST(TheDrawingRoutines, stretchWithTheModeGivenAndLeaveItAloneForMode0)
{
    CDIBPtr picture = MakePicture(8, 8, 24);
    Canvas canvas(16, 16);
    // Set beforehand so that the check after the draw can tell whether mode 0 left the DC's own
    // mode in place.
    SetStretchBltMode(canvas.dc, COLORONCOLOR);
    EXPECT_EQ(IP_StretchDrawDIB(picture, canvas.dc, RECT{0, 0, 16, 16}, 0), 1);
    EXPECT_EQ(GetStretchBltMode(canvas.dc), COLORONCOLOR);
    Canvas smooth(16, 16), shrunk(5, 5);
    EXPECT_EQ(IP_StretchDrawDIB(picture, smooth.dc, RECT{0, 0, 16, 16}, HALFTONE), 1);
    // A mode other than 0 is set on the DC and stays there after the call, so later stretches on
    // the same DC are affected.
    EXPECT_EQ(GetStretchBltMode(smooth.dc), HALFTONE);
    EXPECT_FALSE(smooth.Untouched());
    EXPECT_EQ(IP_StretchDrawDIB(picture, shrunk.dc, RECT{0, 0, 5, 5}, HALFTONE), 1);
    EXPECT_FALSE(shrunk.Untouched());
    // A smooth stretch keeps the colours: a flat picture stays that colour,
    // whatever its depth (32-bit pictures carry no alpha of their own here).
    for (int bits : {24, 32})
    {
        CDIBPtr flat = MakePicture(8, 8, bits);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Every pixel gets the same colour, so the stored row order does not matter here.
                BYTE* px = flat->GetBits() + y * flat->GetStride() + x * (bits / 8);
                px[0] = 40, px[1] = 120, px[2] = 200;
                if (bits == 32)
                    px[3] = 0;
            }
        Canvas up(20, 20), down(3, 3);
        ASSERT_EQ(IP_StretchDrawDIB(flat, up.dc, RECT{0, 0, 20, 20}, HALFTONE), 1);
        ASSERT_EQ(IP_StretchDrawDIB(flat, down.dc, RECT{0, 0, 3, 3}, HALFTONE), 1);
        // 20 x 20 enlarges and 3 x 3 reduces. The pixel at (1, 1) lies inside both, and a
        // difference of 1 is allowed for rounding while resampling.
        for (const Canvas* c : {&up, &down})
        {
            const BYTE* px = c->At(1, 1);
            EXPECT_NEAR(px[0], 40, 1) << bits;
            EXPECT_NEAR(px[1], 120, 1) << bits;
            EXPECT_NEAR(px[2], 200, 1) << bits;
        }
    }
    EXPECT_EQ(IP_StretchDrawDIB(CDIBPtr(), canvas.dc, RECT{0, 0, 16, 16}, 0), 0);
    // 16 bits per sample are drawn from their high bytes.
    CDIBPtr deep = MakePicture(8, 8, 64);
    Canvas other(8, 8);
    EXPECT_EQ(IP_StretchDrawDIB(deep, other.dc, RECT{0, 0, 8, 8}, 0), 1);
    EXPECT_FALSE(other.Untouched());
}

TEST(TheFastScaler, shrinksAPhotographLikeImageMagicksBoxFilter)
{
    TempFolder folder;
    // Both 640 and 424 divide by 8, so for each factor a target pixel covers whole source pixels
    // and the box filter is a plain block mean. A size that does not divide would bring in partial
    // weights.
    CDIBPtr photo = RealPhotograph(folder, 640, 424);
    ASSERT_FALSE(photo.IsNull());
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 640, 424, TopDownRGB(photo)));
    for (int factor : {2, 4, 8})
    {
        const std::string out = folder.File("box" + std::to_string(factor) + ".ppm");
        // The exclamation mark makes ImageMagick use exactly the given size instead of fitting the
        // picture's proportions.
        ASSERT_EQ(RunPeer("/usr/bin/convert " + folder.File("in.ppm") + " -filter box -resize " +
                          std::to_string(640 / factor) + "x" + std::to_string(424 / factor) + "! -depth 8 " + out),
                  0);
        int w = 0, h = 0;
        std::vector<BYTE> theirs;
        ASSERT_TRUE(ReadPpm(out, w, h, theirs));
        CDIBPtr ours = IP_FastScaleDIBCopy(photo, w, h);
        ASSERT_FALSE(ours.IsNull());
        ASSERT_EQ(ours->GetBitCount(), 24);
        std::vector<BYTE> mine = TopDownRGB(ours);
        ASSERT_EQ(mine.size(), theirs.size());
        int worst = 0;
        for (size_t i = 0; i < mine.size(); ++i)
            worst = std::max(worst, std::abs(int(mine[i]) - int(theirs[i])));
        // One level of difference is allowed, since the two programs may round a mean differently.
        EXPECT_LE(worst, 1) << "1/" << factor;
    }
}

TEST(TheFastScaler, growsAndShrinksEachWayAndRefusesAnEmptySource)
{
    CDIBPtr picture = MakePicture(20, 10, 8);
    // Unlike the drawing routines, the scaler accepts a size that grows one way and shrinks the
    // other, as in 40 x 5 and 5 x 40. The 8-bit source gives a 24-bit target every time.
    struct Case
    {
        int width, height;
    } cases[] = {{40, 30}, {10, 5}, {40, 5}, {5, 40}, {20, 10}};
    for (const Case& c : cases)
    {
        CDIBPtr target;
        ASSERT_EQ(IP_FastScaleDIB(picture, target, c.width, c.height), 1) << c.width << "x" << c.height;
        EXPECT_EQ(target->GetWidth(), c.width);
        EXPECT_EQ(target->GetHeight(), c.height);
        EXPECT_EQ(target->GetBitCount(), 24);
    }
    // At the original size the colours must survive the change from palette indices to 24 bits
    // exactly.
    CDIBPtr same = IP_FastScaleDIBCopy(picture, 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Pixel(same, x, y), Pixel(picture, x, y));
    CDIBPtr target;
    EXPECT_EQ(IP_FastScaleDIB(CDIBPtr(), target, 4, 4), 0);
    // An empty target size gives a null handle, where IP_FastScaleDIB reports a missing source
    // with 0.
    EXPECT_TRUE(IP_FastScaleDIBCopy(picture, 0, 4).IsNull());
}

TEST(TheGammaTable, mapsMidtonesAndKeepsTheEnds)
{
    IP_GammaTable table;
    EXPECT_EQ(table.GetGamma(), 1.0);
    for (int i : {0, 64, 200, 255})
        EXPECT_EQ(table.Map(BYTE(i)), i);
    table.SetGamma(2.0);
    // The exponent is the inverse of the gamma and the result is cut, not rounded: 255 × √(64 /
    // 255) is about 127.75, giving 127.
    EXPECT_EQ(table.Map(64), 127);
    EXPECT_EQ(table.Map(0), 0);
    EXPECT_EQ(table.Map(255), 255);
    // The five-bit table works over 0 to 31 in the same manner: 31 × √(8 / 31) is about 15.7,
    // giving 15.
    EXPECT_EQ(table.Map5(8), 15);
    EXPECT_EQ(table.Map5(31), 31);
    table.SetGamma(0.0); // counts as 1
    EXPECT_EQ(table.GetGamma(), 1.0);
    EXPECT_EQ(table.Map(64), 64);

    table.SetGamma(2.0);
    // Red is 8, green 31 and blue 0, with the unused top bit set to show that it passes through
    // unchanged.
    WORD word = static_cast<WORD>(0x8000 | (8 << 10) | (31 << 5) | 0);
    table.ApplyRGB555(&word, 1);
    EXPECT_EQ(word, static_cast<WORD>(0x8000 | (15 << 10) | (31 << 5) | 0));
    RGBQUAD quad{64, 0, 255, 77};
    table.ApplyQuads(&quad, 1);
    EXPECT_EQ(quad.rgbBlue, 127);
    EXPECT_EQ(quad.rgbReserved, 77) << "the fourth byte stays";
}

TEST(TheGammaFilter, correctsPixelsOrTheCallersColourTableByDepth)
{
    CGamma filter;
    // 24-bit: every byte.
    CDIBPtr rgb = MakeUniform(3, 2, 24, {64, 0, 255});
    CGammaParams p;
    p.gamma = 2.0;
    CDIBPtr out = filter.Run(rgb, p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(Pixel(out, 2, 1), (std::array<BYTE, 3>{127, 0, 255}));
    EXPECT_EQ(Pixel(rgb, 2, 1), (std::array<BYTE, 3>{64, 0, 255})) << "the input stays";
    // In place: the input changes.
    p.inPlace = 1;
    // The return value is not needed, because with inPlace the correction is written into the
    // picture that was passed in.
    filter.Run(rgb, p);
    EXPECT_EQ(Pixel(rgb, 0, 0), (std::array<BYTE, 3>{127, 0, 255}));
    // 8-bit: the indices stay, the caller's table is mapped.
    CDIBPtr indexed = MakePicture(4, 4, 8);
    // The filter writes its result into this array through the pointer, so a caller who still
    // needs the old colours has to copy them first.
    RGBQUAD table[2] = {{64, 64, 64, 0}, {255, 0, 8, 0}};
    CGammaParams q;
    q.gamma = 2.0;
    q.palette = table;
    q.paletteCount = 2;
    CDIBPtr same = filter.Run(indexed, q);
    ASSERT_FALSE(same.IsNull());
    EXPECT_TRUE(SamePixels(same, indexed));
    EXPECT_EQ(table[0].rgbRed, 127);
    // Red 8 becomes 45, from 255 × √(8 / 255), about 45.2.
    EXPECT_EQ(table[1].rgbRed, 45);
}

TEST(TheColourReduction, followsTheDisplaysDepth)
{
    CDIBPtr photo = MakePicture(40, 30, 24);
    CDIBPtr indexed = MakePicture(40, 30, 8);
    // Depth decides first: the source comes back as it is when the screen can show it. The fixed
    // flag makes a difference for an indexed picture on 8 bits, which is converted with it and
    // returned as it is without it.
    struct Case
    {
        const char* what;
        CDIBPtr source;
        BOOL fixed;
        int screen;
        int bits;    // 0: the same handle back
        int colours; // biClrUsed of an 8-bit result
    } cases[] = {
        {"true colour on 32 bits", photo, FALSE, 32, 0, 0},
        {"true colour on 24 bits", photo, TRUE, 24, 0, 0},
        {"true colour on 16 bits", photo, FALSE, 16, 16, 0},
        {"indexed on 16 bits", indexed, FALSE, 16, 0, 0},
        {"true colour on 8 bits, adaptive", photo, FALSE, 8, 8, 236},
        {"true colour on 8 bits, fixed", photo, TRUE, 8, 8, 236},
        {"indexed on 8 bits, fixed", indexed, TRUE, 8, 8, 240},
        {"indexed on 8 bits, adaptive", indexed, FALSE, 8, 0, 0},
    };
    for (const Case& c : cases)
    {
        CDIBPtr out = IP_AdaptToDepth(c.source, c.fixed, c.screen);
        ASSERT_FALSE(out.IsNull()) << c.what;
        if (c.bits == 0)
        {
            // This compares handles, not pixels: no copy was made, so changing the returned
            // picture would also change the source.
            EXPECT_TRUE(out == c.source) << c.what;
            continue;
        }
        EXPECT_FALSE(out == c.source) << c.what;
        EXPECT_EQ(out->GetBitCount(), c.bits) << c.what;
        EXPECT_EQ(out->GetWidth(), 40);
        if (c.bits == 8)
        {
            EXPECT_EQ(int(out->GetInfoHeader()->biClrUsed), c.colours) << c.what;
        }
    }
    EXPECT_TRUE(IP_AdaptToDisplay(photo, FALSE) == photo) << "the offscreen screen has 32 bits";
}

TEST(TheColourReduction, refusesCombinationsWithoutARule)
{
    CDIBPtr photo = MakePicture(8, 8, 24);
    RGBQUAD palette[4] = {};
    EXPECT_TRUE(IP_ReduceColours(photo, kReduceOrdered, 8, 4, palette).IsNull()) << "a palette needs mode 2";
    // One colour is too few for an 8-bit result and, in the next call, 257 is too many for byte
    // indices.
    EXPECT_TRUE(IP_ReduceColours(photo, kReduceNearest, 8, 1, nullptr).IsNull());
    EXPECT_TRUE(IP_ReduceColours(photo, kReduceNearest, 8, 257, nullptr).IsNull());
    EXPECT_TRUE(IP_ReduceColours(photo, kReduceOrdered, 16, 5, nullptr).IsNull());
    EXPECT_TRUE(IP_ReduceColours(photo, kReduceOrdered, 4, 16, nullptr).IsNull());
    EXPECT_TRUE(IP_ReduceColours(CDIBPtr(), kReduceNearest, 8, 16, nullptr).IsNull());
    // A given palette is the target's table, and every pixel one of its colours.
    RGBQUAD four[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
    // With a palette given, its four entries become the table of the 8-bit result, in the order
    // passed in.
    CDIBPtr mapped = IP_ReduceColours(photo, kReduceDiffused, 8, 4, four);
    ASSERT_FALSE(mapped.IsNull());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mapped->GetPalette()[i].rgbRed, four[i].rgbRed);
    // The stored bytes are indices, and one of 4 or more would point outside the given palette.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_LT(mapped->GetScanLine(y)[x], 4);
}

namespace {

TEST(TheDownscaledDraw, averagesTheLargestBlockThatFitsEachSpan)
{
    // A source whose every pixel differs; each case reduces it by a factor
    // and every destination pixel must be the rounded mean of its block.
    CDIBPtr source = MakePicture(64, 48, 24);
    struct Case
    {
        int width, height; // destination size for the whole source
        int block;
    };
    // The block side is a power of two that still fits the span: 64 / 21 is about 3.05, so 2 is
    // used, and 64 / 7 is about 9.1, so 8 is used.
    const Case cases[] = {{64, 48, 1}, {32, 24, 2}, {21, 16, 2}, {16, 12, 4}, {8, 6, 8}, {7, 5, 8}};
    for (const Case& c : cases)
    {
        Canvas canvas(c.width, c.height);
        const BITMAPINFOHEADER* h = source->GetInfoHeader();
        ASSERT_EQ(IP_DrawDownscaled(canvas.dc, 0, 0, c.width, c.height, h, source->GetBits(), FALSE, 0, 0, 64, 48, TRUE, 0,
                                    0, 0, 0, nullptr, 0, 0),
                  c.height)
            << c.width;
        for (int j = 0; j < c.height; ++j)
            for (int i = 0; i < c.width; ++i)
            {
                // A block starts at the truncated beginning of its span, and source pixels left
                // over behind it are skipped. At width 21, destination column 1 starts at 64 / 21
                // = 3 and averages columns 3 and 4; column 5 is not read, as column 2 starts at 6.
                const int x0 = i * 64 / c.width, y0 = j * 48 / c.height;
                int sum[3] = {0, 0, 0};
                for (int y = y0; y < y0 + c.block; ++y)
                    for (int x = x0; x < x0 + c.block; ++x)
                    {
                        BYTE bgr[3];
                        source->GetPixelColor(x, y, bgr);
                        for (int k = 0; k < 3; ++k)
                            sum[k] += bgr[k];
                    }
                const int n = c.block * c.block;
                // Adding n / 2 rounds the mean to nearest; for a block of one pixel it adds 0 and
                // the source value comes through unchanged.
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(canvas.At(i, j)[k], (sum[k] + n / 2) / n) << c.width << " at " << i << "," << j;
            }
    }
    // Through a gamma table, and nothing for an empty size.
    IP_GammaTable gamma;
    gamma.SetGamma(2.2);
    Canvas canvas(32, 24);
    IP_DrawDownscaled(canvas.dc, 0, 0, 32, 24, source->GetInfoHeader(), source->GetBits(), FALSE, 0, 0, 64, 48, TRUE, 0,
                      0, 0, 0, &gamma, 0, 0);
    Canvas plain(32, 24);
    IP_DrawDownscaled(plain.dc, 0, 0, 32, 24, source->GetInfoHeader(), source->GetBits(), FALSE, 0, 0, 64, 48, TRUE, 0,
                      0, 0, 0, nullptr, 0, 0);
    // Gamma is applied to the averaged value, so mapping the plain draw afterwards must give the
    // same byte.
    EXPECT_EQ(canvas.At(5, 5)[1], gamma.Map(plain.At(5, 5)[1]));
    EXPECT_EQ(IP_DrawDownscaled(plain.dc, 0, 0, 0, 24, source->GetInfoHeader(), source->GetBits(), FALSE, 0, 0, 64, 48,
                                TRUE, 0, 0, 0, 0, nullptr, 0, 0),
              0);
}

TEST(TheResizeHelpers, scaleACopyOrIntoAPictureOfAnotherDepth)
{
    CDIBPtr source = MakeUniform(40, 30, 24, {10, 200, 90});
    // Twice the width and half the height in one call, a mix that the scaler accepts.
    CDIBPtr copy = IP_ResizeDIB(source, 80, 15);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(copy->GetWidth(), 80);
    EXPECT_EQ(copy->GetHeight(), 15);
    BYTE bgr[3];
    copy->GetPixelColor(40, 7, bgr);
    EXPECT_NEAR(bgr[1], 200, 1);
    CDIBFactoryLock factory;
    // The target already has its own size and depth, and IP_ResizeDIBInto has to fit the colour
    // source to both.
    CDIBPtr grey = factory->GetGreyDIB(20, 60, nullptr);
    ASSERT_TRUE(IP_ResizeDIBInto(source, grey, TRUE)) << "one side shrinks, the other grows";
    // The grey level is the weighted sum of blue, green and red: (1140 + 117400 + 26910) / 1000 =
    // 145, with 2 levels allowed for rounding in scaling and conversion.
    EXPECT_NEAR(grey->GetScanLine(30)[10], (10 * 114 + 200 * 587 + 90 * 299) / 1000, 2);
    CDIBPtr colour = factory->GetDIB(10, 10, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_TRUE(IP_ResizeDIBInto(source, colour, FALSE));
    colour->GetPixelColor(5, 5, bgr);
    EXPECT_NEAR(bgr[2], 90, 1);
    // A null handle on either side, source or target, gives a false result.
    EXPECT_FALSE(IP_ResizeDIBInto(CDIBPtr(), colour, TRUE));
    EXPECT_FALSE(IP_ResizeDIBInto(source, CDIBPtr(), TRUE));
}
} // namespace
} // namespace draw_test
