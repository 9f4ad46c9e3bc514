// The kernels the texture effects draw with (Perlin noise, fading lines,
// angled projections, point lists) and the filter base's sub-filter caches.
#include "Common/imaging/AngledProjection.h"
#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/FadingLines.h"
#include "Common/imaging/PerlinNoise.h"

#include "FilterTestImages.h"

#include <cmath>
#include <vector>

namespace texture_kernels_test {

using namespace testimages;

namespace
{
// Only sets the values: the caller still has to call Init before sampling, and owns the object
// made with new here. The tests below hand it straight to a unique_ptr.
CPerlinNoise2D* MakeNoise(int octaves, float frequency, float persistence, int w = 40, int h = 30)
{
    auto* noise = new CPerlinNoise2D;
    noise->SetOctaveCount(octaves);
    noise->SetFrequency(frequency);
    noise->SetPersistence(persistence);
    noise->SetWidth(w);
    noise->SetHeight(h);
    return noise;
}

// A filter that only exposes the base's caches over a source of the test's choosing.
class CCacheProbe : public CImageFilter
{
public:
    // The tests call the cache getters directly, so the filter's own run has nothing to do and
    // returns a null picture.
    CDIBPtr RunBasic(const CDIBPtr&, CFilterParams&) override { return CDIBPtr(); }
    // Writes the base's own source member, which the cache getters read. Nothing is reset here, so
    // a cached result has to notice for itself that the source changed.
    void SetSource(const CDIBPtr& p) { source = p; }
};

// A progress callback that returns 0 asks the running kernel to stop; Go below returns 1 and lets
// it continue.
int Cancel(void*, int, int)
{
    return 0;
}
int Go(void*, int, int)
{
    return 1;
}
} // namespace

// ---- Perlin noise ---------------------------------------------------------------------------------

TEST(PerlinNoise, keepsOnlyTheOctavesItsFrequencyRulesAllow)
{
    struct Case
    {
        int octaves;
        float frequency;
        int kept;
    };
    // Octave i runs at (i + 1)² times the base frequency. At 0.014 the four octaves are 0.014,
    // 0.056, 0.126 and 0.224, all below the limit, so all four stay.
    const Case cases[] = {
        {6, 1.0f, 3},    // 1, 4, 9; 16 is past 15
        {2, 1.0f, 2},    // no more than asked for
        {5, 16.0f, 0},   // the first is past 15
        {4, 0.0f, 0},    // a frequency not above 0 keeps none
        {4, -0.5f, 0},
        {4, 0.014f, 4},
        {0, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CPerlinNoise> noise(MakeNoise(c.octaves, c.frequency, 0.5f));
        // Init succeeds even when no octave survives; an empty set of octaves is a valid state and
        // not a failure.
        ASSERT_EQ(noise->Init(), 1) << c.frequency;
        EXPECT_EQ(noise->GetOctaveCount(), c.kept) << c.octaves << " at " << c.frequency;
        // The count is read after Init, which has cut it down to the kept octaves. With
        // persistence 0.5 the amplitudes go 0.5, 0.25, 0.125, so the first octave is already
        // scaled once.
        for (int i = 0; i < noise->GetOctaveCount(); ++i)
        {
            EXPECT_FLOAT_EQ(noise->GetOctaveFrequency(i), float((i + 1) * (i + 1)) * c.frequency);
            EXPECT_FLOAT_EQ(noise->GetOctaveAmplitude(i), std::pow(0.5f, float(i + 1)));
        }
        // With no octaves the sum is empty, so the value is exactly 0 and can be compared without
        // a tolerance.
        if (c.kept == 0)
            EXPECT_EQ(noise->GetValue(13.5f, 7.25f), 0.0f);
    }
}

TEST(PerlinNoise, followsItsLatticeAndItsBounds)
{
    std::unique_ptr<CPerlinNoise> noise(MakeNoise(4, 0.05f, 0.5f));
    ASSERT_EQ(noise->Init(), 1);
    // The lattice hashes x + 57 y alone, the same in every octave.
    EXPECT_EQ(noise->LatticeNoise(57, 0, 0), noise->LatticeNoise(0, 1, 3));
    // The range is open at -1 and closed at 1. Each step moves the hashed number by 7 + 57 · 3 =
    // 178, so the 200 samples reach from 0 to 35422.
    for (int i = 0; i < 200; ++i)
    {
        const float v = noise->LatticeNoise(i * 7, i * 3, 0);
        EXPECT_GT(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Nothing is sampled on the row or column 0.
    EXPECT_EQ(noise->GetValue(0.0f, 9.0f), 0.0f);
    EXPECT_EQ(noise->GetValue(9.0f, 0.0f), 0.0f);
    // A point off both axes, to show that the zeros above come from row and column 0 and not from
    // noise that is flat everywhere.
    EXPECT_NE(noise->GetValue(9.0f, 9.0f), 0.0f);
    // Between lattice points the value is the cosine blend of the corners.
    const float a = noise->SmoothedNoise(3 + 22, 4 + 22, 0); // margin 2 + 1 / 0.05
    // At whole coordinates the fraction is 0 and the cosine blend gives the neighbouring corners
    // no weight, which leaves the smoothed value of one corner. SmoothedNoise is indexed with the
    // margin of 22 included, InterpolatedNoise without it.
    EXPECT_FLOAT_EQ(noise->InterpolatedNoise(3.0f, 4.0f, 0), a);
    // The bound adds persistence times 1 + 1/2 + 1/3 for the three octaves after the first: about
    // 1.917 here. A single octave has no such terms, so its bound is 1.
    EXPECT_FLOAT_EQ(CPerlinNoise::GetAmplitudeBound(4, 0.5f), 1 + 0.5f * (1 + 1.0f / 2 + 1.0f / 3));
    EXPECT_EQ(CPerlinNoise::GetAmplitudeBound(1, 0.5f), 1.0f);
}

TEST(PerlinNoise, givesWholeRowsAsItsValuesOneByOne)
{
    // Five octaves are asked for each time, but at 1.0 only 1, 4 and 9 are kept, so the row code
    // is also run with a shortened set.
    for (const float frequency : {0.014f, 0.05f, 1.0f})
    {
        std::unique_ptr<CPerlinNoise2D> noise(MakeNoise(5, frequency, 0.7f, 61, 37));
        ASSERT_EQ(noise->Init(), 1);
        std::vector<float> row(61);
        for (int y = 0; y < 37; ++y)
        {
            // The comparison below is exact, without a float tolerance, so a faster GetRow must
            // keep the order of the float operations in GetValue. Row 0 and column 0 are part of
            // the loop, so their special case has to match as well.
            noise->GetRow(y, 61, row.data());
            for (int x = 0; x < 61; ++x)
                ASSERT_EQ(row[size_t(x)], noise->GetValue(float(x), float(y))) << frequency << ": " << x << "," << y;
        }
    }
}

// ---- fading lines -----------------------------------------------------------------------------------

TEST(AFadingLine, fadesFromItsMiddleToHalfAtItsEnds)
{
    const CDIBPtr picture = MakeUniform(20, 10, 24, {0, 0, 0});
    FadingLine line{0, 0, 10, 3};
    // The last two arguments are the height and then the width, the reverse of the order
    // MakeUniform takes.
    IP_DrawFadingLine(&line, picture->GetBits(), int(picture->GetStride()), 10, 20);
    // Runs to x = 11 so that both the end column 10 and the column beyond it are seen to stay
    // black.
    for (int x = 0; x < 12; ++x)
    {
        // An antialiased line shares its brightness between pixels above one another, so a single
        // pixel says little. The sum down the column is what follows the fade, and lit counts how
        // many pixels share it.
        int column = 0, lit = 0;
        for (int y = 0; y < 10; ++y)
        {
            const BYTE* px = picture->GetScanLine(y) + 3 * x;
            EXPECT_TRUE(px[0] == px[1] && px[1] == px[2]);
            column += px[0];
            lit += px[0] != 0;
        }
        if (x >= 10)
            EXPECT_EQ(column, 0) << x; // the end column is not drawn
        else
        {
            EXPECT_LE(lit, 2) << x;
            // The weight is 1 at the middle, x = 5, and falls by a tenth per column: 0.5 at x = 0,
            // and 0.6 at x = 9, where the column should sum to about 153. The tolerance of 2
            // leaves room for the whole-number rounding of two pixels.
            const double weight = 1 - std::abs(5 - x) / 10.0;
            EXPECT_NEAR(column, 255 * weight, 2.0) << x;
        }
    }
}

TEST(AFadingLine, drawnRightToLeftIsTheSameLineAndHoldsItsEndsExchanged)
{
    struct Case
    {
        FadingLine line;
    };
    // One line each of the shallow, steep, vertical and horizontal kind.
    const FadingLine lines[] = {{0, 0, 10, 3}, {2, 1, 5, 9}, {1, 1, 1, 8}, {0, 4, 12, 4}};
    for (const FadingLine& forward : lines)
    {
        const CDIBPtr a = MakeUniform(16, 12, 24, {0, 0, 0}), b = MakeUniform(16, 12, 24, {0, 0, 0});
        // Both are copies, because drawing can exchange the ends inside the struct it is given. A
        // caller that needs its original ends afterwards must keep its own copy.
        FadingLine f = forward, r{forward.x2, forward.y2, forward.x1, forward.y1};
        IP_DrawFadingLine(&f, a->GetBits(), int(a->GetStride()), 12, 16);
        IP_DrawFadingLine(&r, b->GetBits(), int(b->GetStride()), 12, 16);
        // The end column is left out in both directions, so the reversed line has to drop the same
        // column as the forward one: 10 for the first case, not 0.
        EXPECT_TRUE(SamePixels(a, b)) << forward.x1 << "," << forward.y1;
        // For slanted lines the exchange is visible to the caller: {10, 3, 0, 0} comes back with
        // x1 = 0 and y2 = 3. Vertical and horizontal lines are left out of this check.
        if (forward.x1 != forward.x2 && forward.y1 != forward.y2)
        {
            EXPECT_EQ(r.x1, forward.x1);
            EXPECT_EQ(r.y2, forward.y2);
        }
    }
}

TEST(AFadingLine, drawsOnlyInsideItsTargetAndNothingForOnePoint)
{
    const CDIBPtr picture = MakeUniform(8, 8, 24, {7, 7, 7});
    // Starts and ends outside the 8 × 8 picture but crosses it on the way.
    FadingLine outside{-5, -3, 20, 12};
    IP_DrawFadingLine(&outside, picture->GetBits(), int(picture->GetStride()), 8, 8);
    FadingLine point{3, 3, 3, 3};
    const CDIBPtr before = MakeUniform(8, 8, 24, {7, 7, 7});
    IP_DrawFadingLine(&point, before->GetBits(), int(before->GetStride()), 8, 8);
    EXPECT_TRUE(SamePixels(before, MakeUniform(8, 8, 24, {7, 7, 7})));
    // Both ends are (4, 2), so this too is a single point and leaves the picture uniform.
    FadingLine flat{4, 2, 4, 2};
    IP_DrawFadingLine(&flat, before->GetBits(), int(before->GetStride()), 8, 8);
    EXPECT_TRUE(SamePixels(before, MakeUniform(8, 8, 24, {7, 7, 7})));
    // A grey of (255 − c) / 255 × 255 × weight, truncated in double precision.
    for (int c : {0, 1, 100, 254, 255})
    {
        // The same pixel is plotted five times over, and each time it must hold the new grey
        // alone: a plot replaces what is there and does not add to it. The expected value repeats
        // the double arithmetic step by step, since a product just under a whole number truncates
        // one lower.
        IP_PlotGrey(2, 2, c, before->GetBits(), int(before->GetStride()), 8, 8, 1.0);
        EXPECT_EQ(before->GetScanLine(2)[6], int(double(255 - c) * (1.0 / 255.0) * 255.0 * 1.0)) << c;
    }
    IP_PlotGrey(9, 2, 0, before->GetBits(), int(before->GetStride()), 8, 8, 1.0); // outside: nothing
}

// ---- angled projection and point list -------------------------------------------------------------

TEST(AnAngledProjection, atZeroAndNinetyDegreesIsTheRowsAndTheColumns)
{
    const CDIBPtr picture = MakePicture(12, 9, 24);
    for (const int angle : {0, 90})
    {
        AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
        ASSERT_EQ(lines.Build(12, 9, angle, picture->GetInfoHeader(), picture->GetBits()), 1);
        // One past the last line gives null, which the coverage test below uses to end its loop.
        EXPECT_EQ(lines.GetLine(lines.GetLineCount()), nullptr);
        const int across = angle == 0 ? 9 : 12, along = angle == 0 ? 12 : 9;
        const int firstOffset = angle == 0 ? -int(12 / std::sin(0.7853981625)) : -int(9 / std::sin(0.7853981625));
        for (int i = 0; i < lines.GetLineCount(); ++i)
        {
            const AngledProjection::Line* line = lines.GetLine(i);
            ASSERT_NE(line, nullptr);
            const int o = firstOffset + i;
            // Offset −1 also gives the first row (trunc(−0.5) = 0); lower ones nothing.
            const int at = o == -1 ? 0 : o;
            // A line that misses the picture is still present in the list, marked empty by -1 in
            // both first and last.
            if (at < 0 || at >= across)
            {
                EXPECT_EQ(line->first, -1) << o;
                EXPECT_EQ(line->last, -1) << o;
                continue;
            }
            // At these two angles a line that meets the picture crosses all of it, so its entries
            // fill the whole range from 0 to along - 1.
            EXPECT_EQ(line->first, 0);
            EXPECT_EQ(line->last, along - 1);
            for (int j = 0; j < along; ++j)
            {
                const AngledProjection::Entry& e = line->entries[size_t(j)];
                const int x = angle == 0 ? j : at, y = angle == 0 ? at : j;
                ASSERT_EQ(e.x, x);
                ASSERT_EQ(e.y, y);
                const BYTE* px = picture->GetScanLine(y) + 3 * x;
                // An entry carries its own copy of the colour, taken from the blue, green, red
                // byte order of a 24-bit pixel.
                ASSERT_TRUE(e.blue == px[0] && e.green == px[1] && e.red == px[2]);
            }
        }
    }
}

TEST(AnAngledProjection, coversEveryPixelOnceAtAnyAngle)
{
    const CDIBPtr picture = MakePicture(23, 17, 24);
    for (const int angle : {0, 17, 45, 60, 90, 120, 135, 179, 200, 250, 300, 359})
    {
        AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
        ASSERT_EQ(lines.Build(23, 17, angle, picture->GetInfoHeader(), picture->GetBits()), 1);
        std::vector<int> seen(23 * 17, 0);
        // GetLine returns null past the end and stops the outer loop. An empty line has first =
        // -1, so the j >= 0 test skips it before entries is indexed.
        for (int i = 0; const AngledProjection::Line* line = lines.GetLine(i); ++i)
            for (int j = line->first; j >= 0 && j <= line->last; ++j)
                ++seen[size_t(line->entries[size_t(j)].y * 23 + line->entries[size_t(j)].x)];
        // Only pixels that no line reached are counted. Repeats are allowed: at 0 degrees the
        // first row comes from both offset -1 and offset 0.
        int missing = 0;
        for (int n : seen)
            missing += n == 0;
        EXPECT_EQ(missing, 0) << angle;
    }
    // A cancel ends the build.
    AngledProjection cancelled(Cancel, nullptr, 0.0, 1.0);
    EXPECT_EQ(cancelled.Build(23, 17, 30, picture->GetInfoHeader(), picture->GetBits()), 0);
}

TEST(APointList, holdsItsCapacityAndRotatesWithRoundingTowardZeroOfAHalfAdded)
{
    PointList list;
    // The capacity is fixed here. Add does not grow the list; it returns 0 once both places are
    // taken.
    ASSERT_EQ(list.Init(2), 1);
    EXPECT_EQ(list.Add(10, 0), 1);
    EXPECT_EQ(list.Add(-3, 0), 1);
    EXPECT_EQ(list.Add(5, 5), 0); // full: unchanged
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Contains(-3, 0), 1);
    EXPECT_EQ(list.Contains(5, 5), 0);
    // Turns the points about the origin, so (10, 0) goes to (0, 10). Adding 0.5 and truncating
    // rounds positive values to the nearest, but moves negative whole numbers up by one.
    list.Rotate(90);
    EXPECT_EQ(list.GetPoint(0).x, 0);
    EXPECT_EQ(list.GetPoint(0).y, 10);
    EXPECT_EQ(list.GetPoint(1).x, 0);
    EXPECT_EQ(list.GetPoint(1).y, -2); // trunc(−3 + 0.5) = −2
    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Init(-1), 0);
}

// ---- the filter base's caches -------------------------------------------------------------------

TEST(TheSubFilterCaches, keyARecordByItsOwnValuesAndNeverByItsBasePart)
{
    CCacheProbe probe;
    probe.SetSource(MakePicture(40, 30, 24));
    CCloudParams clouds;
    clouds.persistence = 0.5, clouds.frequency = 0.05, clouds.sharpness = 0.99;
    const CDIBPtr a = probe.GetClouds(clouds);
    ASSERT_FALSE(a.IsNull());
    CCloudParams other = clouds;
    // Callback, target picture, row range and progress start all differ now, but none of them is
    // part of the key, so the next call must still hand out the first picture.
    other.progress = Go;
    other.dest = MakePicture(40, 30, 24);
    other.firstRow = 3, other.lastRow = 9;
    other.progressStart = 0.25;
    EXPECT_TRUE(probe.GetClouds(other) == a); // ran once
    // A value of the cloud effect itself, so the key changes and the effect has to run again.
    other.cover = 21;
    const CDIBPtr b = probe.GetClouds(other);
    EXPECT_FALSE(b == a);
    // A cancelled run keeps nothing and keeps the earlier key: the next call runs again.
    CCloudParams cancelled = clouds;
    cancelled.progress = Cancel;
    EXPECT_TRUE(probe.GetClouds(cancelled).IsNull());
    // The earlier key still matches these values, but the picture it belonged to is gone. A
    // matching key alone must therefore not count as a hit.
    const CDIBPtr again = probe.GetClouds(other);
    ASSERT_FALSE(again.IsNull());
    // The == of picture pointers compares identity, SamePixels the contents: the second run gives
    // equal pixels in a new picture. The test still holds b, so its memory cannot have been reused
    // for the new one.
    EXPECT_FALSE(again == b);
    EXPECT_TRUE(SamePixels(again, b));
    EXPECT_TRUE(probe.GetClouds(other) == again);

    // The integer-keyed blur: a cancel leaves no key behind.
    EXPECT_TRUE(probe.GetGaussianBlur(3, Cancel, nullptr, 0.0, 1.0).IsNull());
    EXPECT_FALSE(probe.HasGaussianBlur(3));
    const CDIBPtr blur = probe.GetGaussianBlur(3, nullptr, nullptr, 0.0, 1.0);
    EXPECT_TRUE(probe.HasGaussianBlur(3));
    // Another callback and another progress range do not make another blur; the radius alone is
    // asked for again and the kept picture comes back.
    EXPECT_TRUE(probe.GetGaussianBlur(3, Go, nullptr, 0.5, 0.9) == blur);
}

TEST(TheSubFilterCaches, withoutAKeyRunOnceUntilReset)
{
    CCacheProbe probe;
    probe.SetSource(MakePicture(40, 30, 24));
    const CDIBPtr sobel = probe.GetSobel(nullptr, nullptr);
    const CDIBPtr crayon = probe.GetCrayonDrawing(nullptr, nullptr);
    // A bare pointer into a table the probe keeps, so it is good only while the probe keeps that
    // table.
    const float* table = probe.GetHSLTable(nullptr, nullptr);
    ASSERT_FALSE(sobel.IsNull());
    ASSERT_FALSE(crayon.IsNull());
    ASSERT_NE(table, nullptr);
    // These results take no parameters besides the callback and its user pointer, and changing
    // those must not cause a second run.
    EXPECT_TRUE(probe.GetSobel(Go, &probe) == sobel);
    EXPECT_TRUE(probe.GetCrayonDrawing(Go, &probe) == crayon);
    EXPECT_EQ(probe.GetHSLTable(Go, &probe), table);
    const AngledProjection* lines = probe.GetProjection(30, nullptr, nullptr);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(probe.GetProjection(30, nullptr, nullptr), lines);
    EXPECT_GT(lines->GetLineCount(), 0);
    // Turning caching off also drops what is already kept. The test still holds the old pictures,
    // so a new run cannot return the same address, and the table pointer from above is not read
    // past this point.
    probe.EnableCaching(0);
    EXPECT_FALSE(probe.GetSobel(nullptr, nullptr) == sobel);
    EXPECT_FALSE(probe.GetCrayonDrawing(nullptr, nullptr) == crayon);
    EXPECT_EQ(probe.KeptHSLTable(), nullptr);
}

TEST(TheSubFilterCaches, recomputeForASourceOfAnotherSize)
{
    CCacheProbe probe;
    probe.SetSource(MakePicture(40, 30, 24));
    CPixelateParams cells;
    const CDIBPtr sobel = probe.GetSobel(nullptr, nullptr);
    const CDIBPtr pixelated = probe.GetPixelate(cells);
    ConvolutionKernel kernel;
    // The kernel and the cell parameters stay the same throughout, so a changed result can come
    // only from the changed source.
    IP_SetKernelPreset(&kernel, 8);
    const CDIBPtr edges = probe.GetConvolved(kernel, nullptr, nullptr);
    ASSERT_NE(probe.GetHSLTable(nullptr, nullptr), nullptr);
    ASSERT_NE(probe.GetDistanceTable(0, nullptr, nullptr), nullptr);
    const CDIBPtr smaller = MakePicture(20, 10, 24);
    // Only the source is exchanged, with no reset, so each cache has to compare the size itself.
    // The keys used below are the same as before.
    probe.SetSource(smaller);
    // Nothing made from the larger picture is handed out for the smaller one.
    EXPECT_EQ(probe.KeptHSLTable(), nullptr);
    const struct
    {
        const char* what;
        CDIBPtr kept, now;
    } cases[] = {
        {"sobel", sobel, probe.GetSobel(nullptr, nullptr)},
        {"pixelate", pixelated, probe.GetPixelate(cells)},
        {"convolution", edges, probe.GetConvolved(kernel, nullptr, nullptr)},
    };
    // The kept pictures are still held here, so an unequal pointer proves a new run, and the width
    // and height show that it was made from the new source.
    for (const auto& c : cases)
    {
        ASSERT_FALSE(c.now.IsNull()) << c.what;
        EXPECT_FALSE(c.now == c.kept) << c.what;
        EXPECT_EQ(c.now->GetWidth(), 20) << c.what;
        EXPECT_EQ(c.now->GetHeight(), 10) << c.what;
    }
    ASSERT_NE(probe.GetDistanceTable(0, nullptr, nullptr), nullptr);
    // The table size follows the diagonal: 20² + 10² = 500, whose root 22.36 truncates to 22, plus
    // 1 makes 23. The 40 × 30 picture needed 51.
    EXPECT_EQ(probe.GetDistanceTableSize(), int(std::sqrt(500.0)) + 1);
}

TEST(TheSubFilterCaches, buildTheDistanceTableOfAPicturesDiagonal)
{
    CCacheProbe probe;
    probe.SetSource(MakePicture(3, 4, 24));
    const float* row = probe.GetDistanceTable(3, nullptr, nullptr);
    ASSERT_NE(row, nullptr);
    // The diagonal of 3 × 4 is 5, and the extra place makes 5 itself a valid index: rows and
    // columns run from 0 to 5, and row 6 gives null.
    EXPECT_EQ(probe.GetDistanceTableSize(), 6);
    EXPECT_FLOAT_EQ(row[4], 5.0f);
    EXPECT_EQ(probe.GetDistanceTable(6, nullptr, nullptr), nullptr);
    for (int i = 0; i < 6; ++i)
    {
        // Each call gives one row of a square table, where entry j of row i is the root of i² +
        // j². The two indices can be exchanged: row 3 at 4 and row 4 at 3 are both 5.
        const float* r = probe.GetDistanceTable(i, nullptr, nullptr);
        for (int j = 0; j < 6; ++j)
            EXPECT_FLOAT_EQ(r[j], float(std::sqrt(double(i * i + j * j))));
    }
}

} // namespace texture_kernels_test
