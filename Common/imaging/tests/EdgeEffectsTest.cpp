/*
 * Runs the edge and drawing filters on small synthetic pictures and compares bytes with
 * hand-computed values or with a second run. The tests fill a parameter record, hand it with the
 * picture to Run or RunBasic, and then read the result through GetScanLine or GetPixelColor; an
 * empty pointer stands for refusal or cancellation. CCacheProbe serves the last test alone, giving
 * it a filter whose source can be set so that the base's kept Sobel and crayon pictures can be
 * requested directly.
 */
#include "Common/imaging/EdgeEffects.h"

#include "FilterTestImages.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace edge_effects_test {

using namespace testimages;

namespace
{
// Progress callback that answers 0 on its first call, which the filters take as a cancel. The run
// must then return an empty picture, not a partly filled one.
int CancelAtOnce(void*, int, int)
{
    return 0;
}

// Holds for 24-bit pictures: it compares 3 * width bytes in each row and leaves any padding at the
// row's end out of account.
bool AllBytes(const CDIBPtr& p, BYTE value)
{
    for (int y = 0; y < p->GetHeight(); ++y)
        for (int x = 0; x < 3 * p->GetWidth(); ++x)
            if (p->GetScanLine(y)[x] != value)
                return false;
    return true;
}

// A filter that hands its base's derived pictures out.
class CCacheProbe : public CImageFilter
{
public:
    // The override is needed to make the class concrete. Returning the input unchanged keeps this
    // filter's own work out of the pictures that the base derives.
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams&) override { return input; }
    void SetSource(const CDIBPtr& s) { source = s; }
};
} // namespace

TEST(TheSobelFilter, isBlackOnAUniformPictureAndComputesOnlyInnerPixels)
{
    CSobel sobel;
    CSobelParams p;
    CDIBPtr uniform = MakeUniform(9, 7, 24, {200, 30, 90});
    CDIBPtr edges = sobel.Run(uniform, p);
    ASSERT_FALSE(edges.IsNull());
    EXPECT_TRUE(AllBytes(edges, 0));

    // 3 x 3: the border is black, the centre the larger absolute response per channel.
    CDIBPtr small = MakePicture(3, 3, 24);
    CDIBPtr out = sobel.Run(small, p);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            BYTE bgr[3];
            out->GetPixelColor(x, y, bgr);
            // The centre is the one pixel of a 3 x 3 picture with all eight neighbours, so it is
            // skipped here and computed below.
            if (x == 1 && y == 1)
                continue;
            EXPECT_EQ(bgr[0] | bgr[1] | bgr[2], 0) << x << "," << y;
        }
    for (int c = 0; c < 3; ++c)
    {
        // Reads the generator's formula, not the picture, so the expected value doesn't depend on
        // how the rows are stored.
        auto v = [&](int x, int y) { return int(PatternByte(x, y, c)); }; // rows from the top
        const int gy = (v(0, 2) + 2 * v(1, 2) + v(2, 2)) - (v(0, 0) + 2 * v(1, 0) + v(2, 0));
        const int gx = (v(2, 0) + 2 * v(2, 1) + v(2, 2)) - (v(0, 0) + 2 * v(0, 1) + v(0, 2));
        BYTE bgr[3];
        out->GetPixelColor(1, 1, bgr);
        // The two responses are not added: gx = -300 with gy = 120 gives max(300, 120) = 300,
        // which is capped to 255.
        EXPECT_EQ(bgr[c], std::min(255, std::max(std::abs(gx), std::abs(gy)))) << c;
    }
}

TEST(TheSobelFilter, refusesPicturesNarrowerOrLowerThanThree)
{
    CSobel sobel;
    CSobelParams p;
    EXPECT_TRUE(sobel.Run(MakePicture(2, 9, 24), p).IsNull());
    EXPECT_TRUE(sobel.Run(MakePicture(9, 2, 24), p).IsNull());
    // The 9 x 9 picture is large enough to be filtered, so an empty result here can come from the
    // cancel alone.
    p.progress = CancelAtOnce;
    EXPECT_TRUE(sobel.Run(MakePicture(9, 9, 24), p).IsNull());
}

TEST(TheSobelFilter, fillsOnlyTheRowsOfItsBand)
{
    CDIBPtr input = MakePicture(12, 10, 24);
    // Run takes its record by non-const reference, to which a plain temporary can't bind.
    // Dereferencing the unique_ptr gives an lvalue that lives until the end of the statement.
    CDIBPtr whole = CSobel().Run(input, *std::make_unique<CSobelParams>());
    // 0x77 marks bytes that the filter has not written, so a write outside the band shows up.
    CDIBPtr dest = MakeUniform(12, 10, 24, {0x77, 0x77, 0x77});
    CSobel sobel;
    CSobelParams band;
    band.dest = dest;
    band.firstRow = 3;
    // The end is exclusive: firstRow 3 with lastRow 6 fills rows 3, 4 and 5.
    band.lastRow = 6;
    band.allowBands = 0;
    ASSERT_FALSE(sobel.RunBasic(input, band).IsNull());
    for (int row = 0; row < 10; ++row)
    {
        const bool inside = row >= 3 && row < 6;
        // A row has 12 pixels of 3 bytes, so 36 bytes are compared inside the band. Outside it the
        // first and last byte, 0 and 35, stand for the row.
        const BYTE* got = dest->GetScanLine(row);
        if (inside)
            EXPECT_EQ(std::memcmp(got, whole->GetScanLine(row), 36), 0) << row;
        else
            EXPECT_EQ(got[0] == 0x77 && got[35] == 0x77, true) << row;
    }
}

TEST(TheSobelFilter, givesTheSameBytesInRowRangesOnWorkerThreads)
{
    CDIBPtr input = MakePicture(64, 120, 24);
    CSobel one, many;
    one.maxThreads = 1;
    many.maxThreads = 4;
    // Each run gets a record of its own, because Run receives it by reference and could leave
    // changes in it for the next run.
    CSobelParams a, b;
    EXPECT_TRUE(SamePixels(one.Run(input, a), many.Run(input, b)));
    CCrosshatch crossOne, crossMany;
    crossOne.maxThreads = 1;
    crossMany.maxThreads = 4;
    CCrosshatchParams c, d;
    EXPECT_TRUE(SamePixels(crossOne.Run(input, c), crossMany.Run(input, d)));
}

TEST(TheDrawingEffects, turnAUniformPictureWhiteBlackOrLeaveIt)
{
    struct Case
    {
        const char* what;
        std::function<CDIBPtr(const CDIBPtr&)> run;
        // The byte expected throughout the result. A flat picture has no edges, so the two
        // drawings come out as white paper and the edge picture as black.
        BYTE expected;
    } cases[] = {
        {"crayon", [](const CDIBPtr& in) { CCrayonDrawingParams p; return CCrayonDrawing().Run(in, p); }, 255},
        {"pencil", [](const CDIBPtr& in) { CPencilParams p; return CPencil().Run(in, p); }, 255},
        {"edge detect", [](const CDIBPtr& in) { CEdgeDetectParams p; return CEdgeDetect().Run(in, p); }, 0},
    };
    CDIBPtr uniform = MakeUniform(11, 9, 24, {120, 60, 240});
    for (const Case& c : cases)
    {
        CDIBPtr out = c.run(uniform);
        ASSERT_FALSE(out.IsNull()) << c.what;
        EXPECT_TRUE(AllBytes(out, c.expected)) << c.what;
    }
    // The crosshatch kernel's weights add up to 5, by which the sums are divided.
    CCrosshatchParams p;
    // On a flat picture the weighted sum is 5 * v, and dividing by 5 gives v back, so the output
    // must equal the input.
    EXPECT_TRUE(SamePixels(CCrosshatch().Run(uniform, p), uniform));
}

TEST(TheDrawingEffects, drawDarkEdgesOnWhite)
{
    // A bright square on black: the crayon drawing's edge is dark, the rest white.
    CDIBPtr picture = MakeUniform(12, 12, 24, {0, 0, 0});
    // The square covers 4 to 7 of 0 to 11 in both directions. Counting rows from the other end
    // maps it onto itself, so the probes below hold for either row order.
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            picture->SetPixel24(x, y, 0xFFFFFF);
    CCrayonDrawingParams p;
    CDIBPtr out = CCrayonDrawing().Run(picture, p);
    ASSERT_FALSE(out.IsNull());
    BYTE edge[3], beside[3], outside[3], inside[3];
    // Column 4 is the square's first white column and column 3 the last black one. Both have
    // neighbours of the other colour, so the drawn line is two pixels wide.
    out->GetPixelColor(4, 6, edge);
    out->GetPixelColor(3, 6, beside);
    // The neighbours of column 1 are columns 0 to 2, all black, so no edge reaches this pixel.
    out->GetPixelColor(1, 6, outside);
    out->GetPixelColor(5, 5, inside); // every neighbour white: no edge
    EXPECT_EQ(edge[0], 0);
    EXPECT_EQ(beside[0], 0);
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(inside[0], 255);
    CCrayonDrawingParams cancelled;
    cancelled.progress = CancelAtOnce;
    EXPECT_TRUE(CCrayonDrawing().Run(picture, cancelled).IsNull());
}

TEST(TheFilterBase, keepsItsSobelAndCrayonPicturesUntilEmptied)
{
    CCacheProbe probe;
    CDIBPtr picture = MakePicture(10, 8, 24);
    probe.SetSource(picture);
    CDIBPtr sobel = probe.GetSobel(nullptr, nullptr);
    ASSERT_FALSE(sobel.IsNull());
    EXPECT_TRUE(SamePixels(sobel, CSobel().Run(picture, *std::make_unique<CSobelParams>())));
    // The second request must hand out the same picture object, not an equal copy computed again.
    EXPECT_TRUE(probe.GetSobel(nullptr, nullptr) == sobel);
    CDIBPtr crayon = probe.GetCrayonDrawing(nullptr, nullptr);
    ASSERT_FALSE(crayon.IsNull());
    EXPECT_TRUE(probe.GetCrayonDrawing(nullptr, nullptr) == crayon);
    probe.ResetCaches();
    // The source has not changed, so the new picture has the same pixels. The comparison still
    // fails because it is another object, which shows that the kept one was dropped.
    EXPECT_FALSE(probe.GetSobel(nullptr, nullptr) == sobel);
    // Workers know the filters by their type codes.
    for (int code : {2, 3, 10, 12})
    {
        // CreateFromTypeCode returns a raw pointer that the caller owns, so it goes straight into
        // a unique_ptr.
        std::unique_ptr<CImageFilter> made(CImageFilter::CreateFromTypeCode(code));
        ASSERT_NE(made, nullptr) << code;
        EXPECT_EQ(made->GetTypeCode(), code);
    }
}

} // namespace edge_effects_test
