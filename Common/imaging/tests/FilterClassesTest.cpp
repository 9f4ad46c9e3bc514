/*
 * Checks the filter classes against values worked out by hand or by a plain reference loop. The
 * first tests ask for what the framework relies on: type codes, splitting, overlap, accepted
 * depths and cancelling. The later ones go effect by effect, mostly through RunBasic, which runs a
 * filter directly, while ExpectBandsMatchOneRun uses Run to compare a split run with an undivided
 * one. The last test follows the base class's caches, whose kept pictures depend on the source,
 * the record and whether caching is on.
 */
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/AddNoise.h"
#include "Common/imaging/AntialiasAroundCircle.h"
#include "Common/imaging/Convolve.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/HybridNoiseRemoval.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/PointToneFilters.h"

#include "FilterTestImages.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace filter_classes_test {

using namespace testimages;

namespace
{
// Takes red, green, blue in reading order and hands them on as blue, green, red, the order of the
// stored bytes. Results read through At are in stored order too, so expected values appear
// reversed against these arguments.
CDIBPtr Uniform24(int width, int height, BYTE red, BYTE green, BYTE blue)
{
    return MakeUniform(width, height, 24, {blue, green, red});
}

// Blue, green, red of stored row y, column x.
std::vector<int> At(const CDIBPtr& p, int x, int y)
{
    const BYTE* q = p->GetScanLine(y) + 3 * x;
    return {q[0], q[1], q[2]};
}

// Progress callback that answers 0 at once, which cancels the run. The tests expect an empty
// picture then.
int StopAtOnce(void*, int, int)
{
    return 0;
}

// The same filter run split among four threads and on one.
template <typename Filter, typename Record>
void ExpectBandsMatchOneRun(const CDIBPtr& input, const Record& record, const char* name)
{
    // Two filter objects and two copies of the record keep the runs apart, as Run takes the record
    // by reference. One run may use four threads; the other has allowBands at 0 and stays
    // undivided. Equal pixels mean that no row depends on where a band begins or ends.
    Filter split, single;
    split.maxThreads = 4;
    Record a = record, b = record;
    b.allowBands = 0;
    CDIBPtr x = split.Run(input, a), y = single.Run(input, b);
    ASSERT_FALSE(x.IsNull()) << name;
    EXPECT_TRUE(SamePixels(x, y)) << name;
}
} // namespace

// ---- the answers to the framework ----------------------------------------------------------

TEST(TheFilterClasses, answerTheFrameworkWithTheirCodesSplitsAndNames)
{
    struct Case
    {
        std::function<CImageFilter*()> make;
        // Expected answers to the virtual questions of the same names. In the table CConvolve is
        // alone in refusing bands, and row ranges go with the three distortions and the circular
        // frame.
        int typeCode, bands, rowRanges, nameId;
        // Whether the filter accepts PF_RGB48 besides 24-bit colour; in this table that holds for
        // the noise removal alone.
        bool takes48;
    };
    const Case cases[] = {
        {[] { return new CConvolve; }, 4, 0, 0, 8142, false},
        {[] { return new CHybridNoiseRemoval; }, 9, 1, 0, 8154, true},
        {[] { return new CSolarize; }, 11, 1, 0, 8168, false},
        {[] { return new CThreshold; }, 14, 1, 0, 8170, false},
        {[] { return new COilPaint; }, 17, 1, 0, 8156, false},
        {[] { return new CBulge; }, 20, 1, 1, 8138, false},
        {[] { return new CRadialWaves; }, 23, 1, 1, 8161, false},
        {[] { return new CShear; }, 24, 1, 1, 8166, false},
        {[] { return new CAddNoise; }, 30, 1, 0, 8135, false},
        {[] { return new CAntialiasAroundCircle; }, 32, 1, 1, 8136, false},
        {[] { return new CPosterize; }, 33, 1, 0, 8158, false},
        {[] { return new CRGB; }, 39, 1, 0, 8163, false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CImageFilter> filter(c.make());
        EXPECT_EQ(filter->GetTypeCode(), c.typeCode);
        EXPECT_EQ(filter->CanRunInBands(), c.bands) << c.typeCode;
        EXPECT_EQ(filter->UsesRowRanges(), c.rowRanges) << c.typeCode;
        EXPECT_EQ(filter->GetNameID(), c.nameId) << c.typeCode;
        EXPECT_TRUE(filter->IsFormatSupported(PF_RGB24)) << c.typeCode;
        EXPECT_EQ(filter->IsFormatSupported(PF_RGB48), c.takes48) << c.typeCode;
        // Workers re-create the filter from its code.
        std::unique_ptr<CImageFilter> worker(CImageFilter::CreateFromTypeCode(c.typeCode));
        ASSERT_TRUE(worker) << c.typeCode;
        // The name is compared as well, so a code that created some other filter class would be
        // noticed.
        EXPECT_EQ(worker->GetNameID(), c.nameId);
    }
}

TEST(TheFilterClasses, askForTheOverlapTheirRadiusNeeds)
{
    CConvolve convolve;
    CConvolveParams kernel;
    // Asked with a record as constructed. The first argument, 100, is the same in all overlap
    // checks here, so the answers differ through the records alone.
    EXPECT_EQ(convolve.GetOverlapRows(100, kernel), 7);
    CHybridNoiseRemoval hybrid;
    CHybridMedianNoiseRemovalParams h;
    h.windowSize = 5;
    EXPECT_EQ(hybrid.GetOverlapRows(100, h), 3);
    h.windowSize = 0;
    // A window of 0 asks for no neighbouring rows at all, where a window of 5 asks for 3.
    EXPECT_EQ(hybrid.GetOverlapRows(100, h), 0);
    COilPaint oil;
    COilPaintParams o;
    o.radius = 30;
    int overlap = oil.GetOverlapRows(100, o);
    EXPECT_EQ(overlap, 30);
    // Two bands of 100 rows have 50 rows each, against 30 extra rows of overlap. With 70 rows they
    // would have 35, hardly more than the overlap itself, and the split is turned down.
    EXPECT_TRUE(CImageFilter::ShouldSplit(100, 2, overlap));
    EXPECT_FALSE(CImageFilter::ShouldSplit(70, 2, overlap));
}

TEST(TheFilterClasses, refuseOtherDepthsWhenRunDirectlyAndEndEmptyWhenCancelled)
{
    CDIBPtr grey = MakePicture(30, 30, 8);
    CDIBPtr colour = MakePicture(30, 30, 24);
    struct Case
    {
        const char* name;
        std::function<CDIBPtr(const CDIBPtr&, IP_ProgressCallback)> run;
    };
    // Wraps a filter factory and a record into one callable. The factory is needed because
    // std::function requires a copyable callable, and a captured unique_ptr could not be copied.
    // Each call builds a new filter and copies the record, so a progress callback set for one run
    // does not remain for the next.
    auto with = [](auto filter, auto record) {
        return [filter, record](const CDIBPtr& in, IP_ProgressCallback progress) mutable {
            auto r = record;
            r.progress = progress;
            auto f = filter();
            return f->RunBasic(in, r);
        };
    };
    // Kept out of the table because the noise removal accepts the grey picture that the other
    // filters here must refuse.
    CHybridMedianNoiseRemovalParams hybrid;
    hybrid.windowSize = 6;
    hybrid.luminanceThreshold = 1;
    hybrid.chromaThreshold = 1;
    const Case cases[] = {
        {"solarize", with([] { return std::make_unique<CSolarize>(); }, CSolarizeParams())},
        {"threshold", with([] { return std::make_unique<CThreshold>(); }, CThresholdParams())},
        {"posterize", with([] { return std::make_unique<CPosterize>(); }, CPosterizeParams())},
        {"rgb", with([] { return std::make_unique<CRGB>(); }, CRGBParams())},
        {"convolve", with([] { return std::make_unique<CConvolve>(); }, CConvolveParams())},
        {"oil", with([] { return std::make_unique<COilPaint>(); }, COilPaintParams())},
        {"noise", with([] { return std::make_unique<CAddNoise>(); }, CAddNoiseParams())},
        {"circle", with([] { return std::make_unique<CAntialiasAroundCircle>(); }, CAntialiasAroundCircleParams())},
        {"bulge", with([] { return std::make_unique<CBulge>(); }, CBulgeParams())},
        {"waves", with([] { return std::make_unique<CRadialWaves>(); }, CRadialWavesParams())},
        {"shear", with([] { return std::make_unique<CShear>(); }, CShearParams())},
    };
    for (const Case& c : cases)
    {
        // The picture's size suits the filters, as the 24-bit one of the same size passes below.
        // Its depth is what makes RunBasic refuse.
        EXPECT_TRUE(c.run(grey, nullptr).IsNull()) << c.name;
        // An empty input must be answered with an empty result.
        EXPECT_TRUE(c.run(CDIBPtr(), nullptr).IsNull()) << c.name;
        EXPECT_FALSE(c.run(colour, nullptr).IsNull()) << c.name;
        EXPECT_TRUE(c.run(colour, StopAtOnce).IsNull()) << c.name;
    }
    // The noise removal takes grey, but not 4-bit pictures.
    CHybridNoiseRemoval h;
    // The filter runs with its progress still unset; the callback is put into this same record
    // further down.
    EXPECT_FALSE(h.RunBasic(grey, hybrid).IsNull());
    EXPECT_TRUE(h.RunBasic(MakePicture(30, 30, 4), hybrid).IsNull());
    hybrid.progress = StopAtOnce;
    EXPECT_TRUE(h.RunBasic(colour, hybrid).IsNull());
}

// ---- point tone filters -------------------------------------------------------------------------

TEST(TheSolarize, clampsItsThresholdAndNeverInvertsAtIt)
{
    struct Case
    {
        // above chooses which side of the threshold is inverted: 1 for brighter pixels, 0 for
        // darker ones.
        int threshold, above;
        BYTE in[3];
        bool inverted;
    };
    // A threshold of 300 acts as 255. White then lies exactly on it and is left alone in both
    // directions, while one channel of 254 is enough to fall below it and be inverted.
    const Case cases[] = {
        {300, 1, {255, 255, 255}, false}, {300, 0, {255, 255, 255}, false}, {300, 0, {254, 255, 255}, true},
        {180, 1, {181, 180, 179}, false}, // brightness 180 equals the threshold
        {180, 1, {182, 180, 181}, true},  {180, 0, {10, 10, 10}, true},   {180, 0, {200, 200, 200}, false},
    };
    for (const Case& c : cases)
    {
        CSolarize filter;
        CSolarizeParams params;
        params.threshold = c.threshold;
        params.invertAbove = c.above;
        CDIBPtr out = filter.RunBasic(Uniform24(2, 2, c.in[0], c.in[1], c.in[2]), params);
        ASSERT_FALSE(out.IsNull());
        // The case lists red first and At returns blue first, hence the reversed indices.
        std::vector<int> want = {c.in[2], c.in[1], c.in[0]};
        if (c.inverted)
            for (int& v : want)
                v = 255 - v;
        EXPECT_EQ(At(out, 1, 1), want) << c.threshold << " " << c.above << " " << int(c.in[0]);
    }
}

TEST(TheThreshold, makesWhiteOnlyAboveTheThreshold)
{
    struct Case
    {
        BYTE red, green, blue;
        int white;
    };
    // The record is used as constructed. A channel one step up, {129, 128, 128}, is not enough for
    // white, and neither is pure red, so it is the pixel's overall brightness that counts and not
    // its strongest channel.
    const Case cases[] = {{128, 128, 128, 0}, {129, 128, 128, 0}, {130, 129, 129, 255}, {255, 0, 0, 0}};
    for (const Case& c : cases)
    {
        CThreshold filter;
        CThresholdParams params;
        CDIBPtr out = filter.RunBasic(Uniform24(3, 1, c.red, c.green, c.blue), params);
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(At(out, 2, 0), std::vector<int>(3, c.white)) << int(c.red);
    }
}

TEST(ThePosterize, stepsItsTableWhereTheLevelsFall)
{
    BYTE table[256];
    // Two levels leave 0 and 255. Index 128 still belongs to the black half, so 129 entries are
    // black and 127 white.
    CPosterize::BuildTable(2, table);
    for (int j = 0; j < 256; ++j)
        ASSERT_EQ(table[j], j <= 128 ? 0 : 255) << j;
    CPosterize::BuildTable(5, table);
    // Collects each index at which the table's value changes, together with the new value. Four
    // steps after the initial 0 make the five levels asked for.
    std::vector<std::pair<int, int>> steps;
    for (int j = 1; j < 256; ++j)
        if (table[j] != table[j - 1])
            steps.push_back({j, table[j]});
    std::vector<std::pair<int, int>> expected = {{52, 65}, {105, 131}, {158, 197}, {211, 255}};
    EXPECT_EQ(steps, expected);
    for (int levels : {255, 1000})
    {
        // Large requests do not give more and more levels: 255 and 1000 both end with 86 distinct
        // values.
        CPosterize::BuildTable(levels, table);
        std::set<int> distinct(table, table + 256);
        EXPECT_EQ(distinct.size(), 86u) << levels;
        EXPECT_EQ(table[2], 2);
        EXPECT_EQ(table[5], 5);
    }
    // The filter maps every channel through the table.
    CPosterize filter;
    CPosterizeParams params;
    CDIBPtr out = filter.RunBasic(Uniform24(2, 2, 60, 110, 220), params);
    // Read from the five-level steps above: 60 lies between 52 and 105 and becomes 65, 110 becomes
    // 131, and 220 is past 211 and becomes 255. The result lists blue first.
    EXPECT_EQ(At(out, 0, 0), (std::vector<int>{255, 131, 65}));
}

TEST(TheChannelGains, scaleEachChannelAndSaturateInBothDepths)
{
    CRGB filter;
    CRGBParams params;
    // The gains are percentages added to the channel: 100 doubles it, -100 removes it, and 10 adds
    // a tenth.
    params.red = 100;
    params.green = -100;
    params.blue = 10;
    CDIBPtr out = filter.RunBasic(Uniform24(2, 2, 100, 90, 200), params);
    ASSERT_FALSE(out.IsNull());
    // Blue is 200 * 1.1 = 220, green 90 * 0 = 0, red 100 * 2 = 200.
    EXPECT_EQ(At(out, 0, 0), (std::vector<int>{220, 0, 200}));
    out = filter.RunBasic(Uniform24(2, 2, 200, 90, 250), params);
    // Blue would be 250 * 1.1 = 275 and red 200 * 2 = 400. Both must stop at 255 instead of
    // wrapping around.
    EXPECT_EQ(At(out, 1, 1), (std::vector<int>{255, 0, 255}));
    // 64-bit pixels: red, green, blue, fourth word (copied).
    CDIBPtr wide = MakeUniform(2, 2, 64, {0x10, 0x27, 0x00, 0x10, 0x34, 0x12, 0x78, 0x56}); // 10000, 4096, 4660
    out = filter.RunBasic(wide, params);
    ASSERT_FALSE(out.IsNull());
    WORD s[4];
    // Copies one pixel of four 16-bit words out of the byte row, without reading the row through a
    // pointer of another type.
    std::memcpy(s, out->GetScanLine(0), 8);
    EXPECT_EQ(s[0], 20000);
    EXPECT_EQ(s[1], 0);
    // 4660 * 1.1 = 5126, so the gain works on the full 16-bit value and not on its upper byte.
    EXPECT_EQ(s[2], 5126);
    EXPECT_EQ(s[3], 0x5678);
    // In bands through the framework, the same bytes as one run.
    ExpectBandsMatchOneRun<CRGB>(MakePicture(40, 90, 24), params, "rgb");
}

// ---- convolution --------------------------------------------------------------------------------

TEST(TheConvolution, dividesByTheDivisorOrTheWeightSum)
{
    CDIBPtr flat = Uniform24(9, 9, 90, 100, 110);
    CConvolve filter;
    CConvolveParams laplace; // weights sum to 0: black inside and at the border
    CDIBPtr out = filter.RunBasic(flat, laplace);
    ASSERT_FALSE(out.IsNull());
    // On a flat area the sum is the pixel's value times the weight sum, so with a weight sum of 0
    // the centre must be black whatever the colour.
    EXPECT_EQ(At(out, 4, 4), std::vector<int>(3, 0));
    EXPECT_EQ(At(out, 0, 0), std::vector<int>(3, 0));

    // A box of ones: divided by 9 with divisor 0 and with divisor 1; by 3 with divisor 3.
    CDIBPtr picture = MakePicture(12, 10, 24);
    int ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int divisor : {0, 1, 3})
    {
        CConvolveParams box;
        box.kernel = ones;
        box.divisor = divisor;
        // Added after the division. With the weights summing to 9, a flat area of 50 gives 450 / 9
        // - 5 = 45, whereas offsetting the sum first would give 49.
        box.offset = -5;
        out = filter.RunBasic(picture, box);
        ASSERT_FALSE(out.IsNull());
        // Divisors 0 and 1 both stand for the weight sum, here 9. Divisor 3 is taken as it is and
        // makes the picture about three times as bright, so the clamp is exercised as well.
        int d = divisor == 3 ? 3 : 9;
        for (int y = 1; y < 9; ++y)
            for (int x = 1; x < 11; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += picture->GetScanLine(y + dy)[3 * (x + dx) + c];
                    int want = std::clamp(sum / d - 5, 0, 255);
                    ASSERT_EQ(out->GetScanLine(y)[3 * x + c], want) << divisor << " " << x << "," << y;
                }
        // Border pixels weigh only themselves: 9 × v divided, offset and clamped.
        int v = picture->GetScanLine(0)[0];
        EXPECT_EQ(out->GetScanLine(0)[0], std::clamp(9 * v / d - 5, 0, 255));
    }
}

TEST(TheConvolution, weighsTheLowerStoredRowsFirstAndCanCopyItsEdges)
{
    // Rows of 10, 20, 30 … from the bottom: the kernel (1, 0, −1) in its first
    // row takes the row below minus the row below on the right … i.e. row i − 1.
    CDIBFactoryLock factory;
    CDIBPtr rows = factory->GetDIB(6, 6, 24, 0, nullptr, nullptr, FALSE);
    // Each row adds 10 and each column adds 1, so a result reveals which pixels were weighed. Row
    // 1, column 2 holds 22 and row 3, column 2 holds 42.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            std::memset(rows->GetScanLine(y) + 3 * x, 10 * (y + 1) + x, 3);
    int kernel[9] = {0, 2, 0, 0, 0, 0, 0, -1, 0}; // sum 1: no division
    CConvolve filter;
    CConvolveParams params;
    params.kernel = kernel;
    params.offset = 100;
    CDIBPtr out = filter.RunBasic(rows, params);
    ASSERT_FALSE(out.IsNull());
    // 2 × (row below) − (row above) + 100 at (2, 2): 2 × 22 − 42 + 100.
    EXPECT_EQ(out->GetScanLine(2)[6], 2 * 22 - 42 + 100);

    // Border pixels now have to equal the input exactly, without the offset of 100 that they would
    // get when computed.
    params.copyEdges = 1;
    out = filter.RunBasic(rows, params);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (y == 0 || y == 5 || x == 0 || x == 5)
            {
                ASSERT_EQ(At(out, x, y), At(rows, x, y)) << x << "," << y;
            }
}

// Pictures large enough to be shared among threads: every pixel as the plain
// sum, truncated towards zero, at one thread and at eight, for kernels whose
// sums need more than 32 bits, negative weights and divisors, and offsets.
TEST(TheConvolution, givesThePlainSumsBytesOnLargePicturesAtAnyThreadCount)
{
    struct Case
    {
        const char* what;
        int size;
        std::vector<int> weights;
        int divisor, offset;
    };
    // All weights are 2^22 except the centre, set on the next line to -2^23. They add up to 22 *
    // 2^22, and the divisor 2^24 makes that a gain of 5.5: a flat area of 40 gives 220 + 7 = 227.
    std::vector<int> wide(25, 1 << 22); // 255 · 25 · 2^22 overflows 32 bits
    wide[12] = -(1 << 23);
    std::vector<int> seven(49);
    // Spreads the weights over -5 to 5 without symmetry, so swapped rows or columns would change
    // the result. They add up to -7, which becomes the divisor because the case passes 0.
    for (int i = 0; i < 49; ++i)
        seven[i] = (i * 37) % 11 - 5;
    // These cover each way to the divisor: sharpen sums to 1 and is not divided, the edge kernel
    // sums to 0 and is not divided either, two cases give their own divisor, and the last uses its
    // weight sum.
    const Case cases[] = {
        {"sharpen", 3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 0, 0},
        {"negative divisor", 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, -3, 200},
        {"edge sum 0", 3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 0, 128},
        {"wide sums", 5, wide, 1 << 24, 7},
        {"seven", 7, seven, 0, -40},
    };
    const CDIBPtr picture = MakePicture(333, 241, 24); // above the one-thread size
    const int width = picture->GetWidth(), height = picture->GetHeight();
    CConvolve filter;
    for (const Case& c : cases)
    {
        long long sum = 0;
        for (int w : c.weights)
            sum += w;
        // Reference rule: a divisor other than 0 and 1 is used as given. Otherwise the weight sum
        // is taken, unless that is 0 or 1, in which case nothing is divided.
        const long long d = c.divisor != 0 && c.divisor != 1 ? c.divisor : (sum != 0 && sum != 1 ? sum : 1);
        const int half = c.size / 2;
        for (int threads : {1, 8})
        {
            // The thread count is a setting outside the filter and its record, so it must be put
            // back. That is done right after the run, before an assertion can leave the test with
            // the setting still in force.
            IP_SetKernelThreads(threads);
            CConvolveParams params;
            params.kernelSize = c.size;
            // The record's pointer is not const, but the weights are. The record does not copy
            // them here, so they have to outlive the run, which the table of cases ensures.
            params.kernel = const_cast<int*>(c.weights.data());
            params.divisor = c.divisor;
            params.offset = c.offset;
            CDIBPtr out = filter.RunBasic(picture, params);
            IP_SetKernelThreads(0);
            ASSERT_FALSE(out.IsNull()) << c.what;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                    {
                        // 64 bits are needed here for the same reason as in the filter: the wide
                        // case passes 2^31. Pixels closer to the border than half the kernel take
                        // the branch that multiplies their own value by the weight sum.
                        long long v = 0;
                        if (y >= half && y < height - half && x >= half && x < width - half)
                            for (int r = 0; r < c.size; ++r)
                                for (int k = 0; k < c.size; ++k)
                                    v += static_cast<long long>(c.weights[r * c.size + k]) *
                                         picture->GetScanLine(y - half + r)[3 * (x - half + k) + ch];
                        else
                            v = sum * picture->GetScanLine(y)[3 * x + ch];
                        // Integer division in C++ drops the fraction towards zero, for negative
                        // sums too. For the negative divisor a flat area of 30 gives 480 / -3 =
                        // -160, and the offset of 200 lifts it to 40 before the clamp.
                        const long long want = std::clamp<long long>(v / d + c.offset, 0, 255);
                        ASSERT_EQ(out->GetScanLine(y)[3 * x + ch], want)
                            << c.what << " at " << threads << " threads, " << x << "," << y;
                    }
        }
    }
}

TEST(TheConvolution, refusesEvenSizesAndPicturesNarrowerThanTheKernel)
{
    CConvolve filter;
    CConvolveParams params;
    params.kernelSize = 4;
    EXPECT_TRUE(filter.RunBasic(MakePicture(10, 10, 24), params).IsNull());
    params.kernelSize = 3;
    // Each direction is tested by itself, because one side of 2 pixels is already too small for a
    // kernel of 3.
    EXPECT_TRUE(filter.RunBasic(MakePicture(2, 10, 24), params).IsNull());
    EXPECT_TRUE(filter.RunBasic(MakePicture(10, 2, 24), params).IsNull());
    // The smallest picture accepted: it has exactly one pixel that the kernel fits around.
    EXPECT_FALSE(filter.RunBasic(MakePicture(3, 3, 24), params).IsNull());
    // A missing kernel must be refused before any weight is read. The size is still a valid 3, so
    // the null pointer is the sole reason.
    params.kernel = nullptr;
    EXPECT_TRUE(filter.RunBasic(MakePicture(10, 10, 24), params).IsNull());
}

// ---- added noise ----------------------------------------------------------------------------------

namespace
{
// Starts from a new filter and a new record for each picture and lets the caller change just the
// fields that matter, so two pictures differ through those fields alone.
CDIBPtr Noise(const CDIBPtr& in, const std::function<void(CAddNoiseParams&)>& set)
{
    CAddNoise filter;
    CAddNoiseParams params;
    set(params);
    return filter.RunBasic(in, params);
}

// Share of pixels that differ in at least one channel. Both pictures are expected to have the size
// of the first, whose dimensions drive the loops.
double ChangedShare(const CDIBPtr& a, const CDIBPtr& b)
{
    int changed = 0, total = a->GetWidth() * a->GetHeight();
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
            changed += At(a, x, y) != At(b, x, y);
    return static_cast<double>(changed) / total;
}
} // namespace

TEST(TheAddedNoise, repeatsItselfForOneSeedAndClampsTheSeed)
{
    CDIBPtr in = Uniform24(64, 64, 128, 128, 128);
    auto seeded = [&](int seed) { return Noise(in, [seed](CAddNoiseParams& p) { p.seed = seed; }); };
    EXPECT_TRUE(SamePixels(seeded(97), seeded(97)));
    EXPECT_FALSE(SamePixels(seeded(97), seeded(98)));
    // Seeds outside the range are moved to its nearest end, so 0 acts as 1 and 5000 as 999.
    EXPECT_TRUE(SamePixels(seeded(0), seeded(1)));
    EXPECT_TRUE(SamePixels(seeded(5000), seeded(999)));
}

TEST(TheAddedNoise, touchesTheShareItsDensityAsks)
{
    CDIBPtr in = Uniform24(200, 200, 128, 128, 128);
    struct Case
    {
        int density;
        double low, high;
    };
    // A pixel is touched when rand() / 32 (0 … 1023) is not above the density;
    // a draw of 0 leaves it as it was.
    const Case cases[] = {{1000, 0.96, 0.985}, {1, 0.0005, 0.004}, {500, 0.47, 0.5}};
    // The expected shares follow from that rule: density 1 admits 2 draws of 1024, about 0.002;
    // density 500 admits 501, about 0.489; density 1000 admits 1001, about 0.978. The bounds leave
    // room for chance over 40000 pixels and for draws that change nothing.
    for (const Case& c : cases)
    {
        CDIBPtr out = Noise(in, [&](CAddNoiseParams& p) {
            p.density = c.density;
            p.monochrome = 0;
        });
        double share = ChangedShare(in, out);
        EXPECT_GE(share, c.low) << c.density;
        EXPECT_LE(share, c.high) << c.density;
    }
}

TEST(TheAddedNoise, leavesPixelsFarFromTheReferenceAndStaysWithinItsAmplitude)
{
    CDIBPtr in = Uniform24(100, 100, 0, 0, 255);
    CDIBPtr out = Noise(in, [](CAddNoiseParams& p) {
        // Limits the noise to pixels near the reference colour. With pure blue against a reference
        // full of red no pixel qualifies, so even a density of 1000 must leave the picture as it
        // was.
        p.nearColor = 1;
        p.refRed = 255; // distance sum 765: far beyond the density
        p.density = 1000;
    });
    EXPECT_TRUE(SamePixels(in, out));
    // Monochrome noise on pure blue follows red (0): grey values from 0 up to 204.
    out = Noise(in, [](CAddNoiseParams& p) { p.density = 1000; });
    int highest = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            std::vector<int> v = At(out, x, y);
            // Stored order is blue, green, red, so this is the input's pure blue. Every other
            // pixel must have been turned grey, with three equal channels.
            if (v == std::vector<int>{255, 0, 0})
                continue; // untouched
            ASSERT_EQ(v[0], v[1]);
            ASSERT_EQ(v[1], v[2]);
            highest = std::max(highest, v[0]);
        }
    EXPECT_LE(highest, 204);
    // The upper limit alone would also hold for a filter that adds hardly any noise, so the
    // brightest pixel must come near it as well.
    EXPECT_GT(highest, 150);
}

// ---- the circular frame ------------------------------------------------------------------------

TEST(TheCircularFrame, keepsTheDiscBlendsItsRimAndFillsTheRest)
{
    CDIBPtr in = Uniform24(210, 210, 200, 100, 0);
    CAntialiasAroundCircle filter;
    CAntialiasAroundCircleParams params;
    // The colour keeps red in its lowest byte, so 0x0000FF is pure red and reads back as {0, 0,
    // 255} in stored order.
    params.color = 0x0000FF; // red
    CDIBPtr out = filter.RunBasic(in, params);
    ASSERT_FALSE(out.IsNull());
    const std::vector<int> picture = {0, 100, 200}, colour = {0, 0, 255};
    // The disc in a 210-pixel picture: its centre is at 105, 105 and its radius 100, which leaves
    // a margin of 5 pixels at each side.
    const double R = 100.0;
    bool sawEvenMix = false;
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 210; ++x)
        {
            // Distance from the centre. It splits the picture into three zones: the untouched disc
            // up to R, a rim one pixel wide, and the plain frame colour from R + 1.
            double d = std::hypot(x - 105.0, y - 105.0);
            std::vector<int> v = At(out, x, y);
            // The small tolerance sends pixels that lie on the circle, such as 100 to the right of
            // the centre, to the rim formula, which gives the picture's colour there as well.
            if (d <= R - 1e-9)
                ASSERT_EQ(v, picture) << x << "," << y;
            else if (d >= R + 1)
                ASSERT_EQ(v, colour) << x << "," << y;
            else
            {
                // The rim: green falls from 100 to 0 and red rises from 200 to 255 with d.
                double a = d - R;
                ASSERT_NEAR(v[1], 100 * (1 - a), 1.0) << x << "," << y;
                ASSERT_NEAR(v[2], 255 * a + 200 * (1 - a), 1.0) << x << "," << y;
                if (std::abs(a - 0.5) < 0.05)
                    sawEvenMix = v[1] >= 47 && v[1] <= 53;
            }
        }
    EXPECT_TRUE(sawEvenMix);
    // Pictures below 3 pixels on their shorter side are all colour.
    out = filter.RunBasic(Uniform24(2, 9, 1, 2, 3), params);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(At(out, 1, y), colour);
    // A wide picture takes its radius from the height; bands give the same picture.
    out = filter.RunBasic(Uniform24(300, 42, 1, 2, 3), params);
    EXPECT_EQ(At(out, 150, 21), (std::vector<int>{3, 2, 1}));
    // 21 columns beside the centre is half the height, so this pixel already lies in the frame. A
    // radius taken from the width of 300 would have kept it in the disc.
    EXPECT_EQ(At(out, 150 + 21, 21), colour);
    ExpectBandsMatchOneRun<CAntialiasAroundCircle>(MakePicture(150, 120, 24), params, "circle");
}

// ---- distortion effects -------------------------------------------------------------------------

TEST(TheDistortionEffects, copyTheInputWhenTheyHaveNothingToDo)
{
    CDIBPtr in = MakePicture(60, 50, 24);
    CBulgeParams bulge;
    bulge.strength = 0;
    CRadialWavesParams waves;
    // The idle setting differs by filter: a strength or amount of 0 for the bulge and the shear,
    // but a frequency of 500 for the waves.
    waves.frequency = 500;
    CShearParams shear;
    shear.amount = 0;
    CBulge b;
    CRadialWaves w;
    CShear s;
    EXPECT_TRUE(SamePixels(b.RunBasic(in, bulge), in));
    EXPECT_TRUE(SamePixels(w.RunBasic(in, waves), in));
    EXPECT_TRUE(SamePixels(s.RunBasic(in, shear), in));
}

TEST(TheBulge, movesOnlyThePixelsInsideItsDisc)
{
    CDIBPtr in = MakePicture(100, 100, 24);
    for (int strength : {100, -100})
    {
        CBulge filter;
        CBulgeParams params;
        params.strength = strength;
        // With 0 the results are compared as exact bytes, so a pixel that is left in place must
        // come back unchanged.
        params.interpolation = 0;
        CDIBPtr out = filter.RunBasic(in, params);
        ASSERT_FALSE(out.IsNull());
        // Three tenths of the diagonal: 1.4142 * 100 * 0.3 is about 42.4 pixels around the centre
        // at 50, 50.
        const double R = std::sqrt(2.0) * 100 * 0.3;
        int moved = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
            {
                double d = std::hypot(x - 50.0, y - 50.0);
                if (d > R + 1e-6) // on the rim itself the source distance equals d
                    ASSERT_EQ(At(out, x, y), At(in, x, y)) << strength << " " << x << "," << y;
                else
                    moved += At(out, x, y) != At(in, x, y);
            }
        // The disc covers more than 5000 pixels. Requiring 100 moved ones rules out a filter that
        // merely copies, without fixing how many happen to land on an equal colour.
        EXPECT_GT(moved, 100) << strength;
        // Positive strength magnifies: the pixel at distance 10 comes from nearer the centre.
        std::vector<int> probe = At(out, 60, 50);
        if (strength > 0)
        {
            EXPECT_NE(probe, At(in, 60, 50));
        }
    }
}

TEST(TheShear, keepsItsPivotRowInPlace)
{
    CDIBPtr in = MakePicture(40, 40, 24);
    struct Case
    {
        int pivot, row;
    };
    // A pivot of 0 holds the middle row, 20 of 40, in place, and -500 holds stored row 0.
    for (const Case& c : {Case{0, 20}, Case{-500, 0}})
    {
        CShear filter;
        CShearParams params;
        params.pivot = c.pivot;
        params.interpolation = 0;
        CDIBPtr out = filter.RunBasic(in, params);
        ASSERT_FALSE(out.IsNull());
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(At(out, x, c.row), At(in, x, c.row)) << c.pivot << " " << x;
        // Row 39 is far from both pivots and must have moved; otherwise a filter that copies its
        // input would pass.
        EXPECT_NE(At(out, 0, 39), At(in, 0, 39));
    }
}

TEST(TheDistortionEffects, giveTheSamePictureInRowRangesAsInOneRun)
{
    CDIBPtr in = MakePicture(90, 120, 24);
    CBulgeParams bulge;
    // The three records choose different paths: another interpolation for the bulge, the area
    // outside handled differently for the waves, and the other direction for the shear. Each
    // result must be independent of the row ranges it was computed in.
    bulge.interpolation = 2;
    ExpectBandsMatchOneRun<CBulge>(in, bulge, "bulge");
    CRadialWavesParams waves;
    waves.keepOutside = 0;
    waves.bgRed = 7;
    ExpectBandsMatchOneRun<CRadialWaves>(in, waves, "waves");
    CShearParams shear;
    shear.verticalShear = 1;
    ExpectBandsMatchOneRun<CShear>(in, shear, "shear");
}

// ---- oil paint ------------------------------------------------------------------------------------

TEST(TheOilPaint, keepsFlatAreasAndBoostsTheDominantChannel)
{
    COilPaint filter;
    COilPaintParams params;
    // Without a boost the painted colour of a flat area is the area's own, so the whole picture
    // must come back byte for byte.
    params.boost = 0;
    CDIBPtr flat = Uniform24(12, 12, 30, 140, 200);
    EXPECT_TRUE(SamePixels(filter.RunBasic(flat, params), flat));
    params.boost = 2;
    CDIBPtr out = filter.RunBasic(Uniform24(12, 12, 120, 120, 120), params);
    // All channels are equal here, and green is the one that is raised, by 3 * 2 = 6.
    EXPECT_EQ(At(out, 5, 5), (std::vector<int>{120, 126, 120}));
    out = filter.RunBasic(Uniform24(12, 12, 150, 20, 20), params); // red: 150 < 180, +3k
    // Red dominates and rises from 150 to 156; the other two channels stay at 20.
    EXPECT_EQ(At(out, 5, 5), (std::vector<int>{20, 20, 156}));
    // A boost far outside −10 … 10 saturates instead of wrapping.
    params.boost = 40;
    out = filter.RunBasic(Uniform24(12, 12, 10, 10, 130), params);
    EXPECT_EQ(At(out, 5, 5), (std::vector<int>{255, 10, 10}));
}

TEST(TheOilPaint, takesTheLargerRegionAndTheDarkerOnATie)
{
    CDIBFactoryLock factory;
    CDIBPtr split = factory->GetDIB(10, 5, 24, 0, nullptr, nullptr, FALSE);
    // Columns 0 to 4 are dark and 5 to 9 bright. All rows are alike, so the number of columns of
    // each kind in a window decides its outcome.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            std::memset(split->GetScanLine(y) + 3 * x, x < 5 ? 40 : 200, 3);
    COilPaint filter;
    COilPaintParams params;
    params.boost = 0;
    params.radius = 1;
    CDIBPtr out = filter.RunBasic(split, params);
    EXPECT_EQ(At(out, 5, 2)[0], 200); // window columns 4, 5, 6: two bright of three
    params.radius = 2;
    // Columns 0 … 3 of 4 … 5 and 6 … 7: at x = 5 the window 3 … 7 has two dark, three bright.
    out = filter.RunBasic(split, params);
    EXPECT_EQ(At(out, 5, 2)[0], 200);
    // An even window at the edge: x = 9 sees columns 7 … 9, all bright; x = 4 with
    // radius 1 sees 3, 4 dark and 5 bright.
    params.radius = 1;
    out = filter.RunBasic(split, params);
    // This mirrors the check at column 5: both sides of the border keep their own colour, so the
    // edge does not move.
    EXPECT_EQ(At(out, 4, 2)[0], 40);
}

TEST(TheOilPaint, treatsOneLevelAsTwoAndTooManyAsEight)
{
    CDIBPtr in = MakePicture(30, 30, 24);
    // Paints the same picture with a given number of levels and otherwise the record as
    // constructed.
    auto run = [&](int levels) {
        COilPaint filter;
        COilPaintParams params;
        params.levels = levels;
        return filter.RunBasic(in, params);
    };
    EXPECT_TRUE(SamePixels(run(1), run(2)));
    EXPECT_TRUE(SamePixels(run(300), run(8)));
    // 255 is still accepted as it is. A request of 300 is therefore not cut down to the largest
    // valid number but replaced by 8.
    EXPECT_FALSE(SamePixels(run(300), run(255)));
    COilPaintParams params;
    // A radius of 3 makes each band need rows of its neighbours, so the comparison also covers the
    // overlap.
    params.radius = 3;
    ExpectBandsMatchOneRun<COilPaint>(MakePicture(40, 100, 24), params, "oil");
}

TEST(TheOilPaint, countsWideWindowsWithoutWrapping)
{
    // A 17 × 17 window of 289 pixels: 200 bright against 89 dark. Counters of
    // 8 bits would wrap the bright count to 44 and hand the pixel to the dark.
    CDIBFactoryLock factory;
    CDIBPtr in = factory->GetDIB(17, 17, 24, 0, nullptr, nullptr, FALSE);
    int n = 0;
    // n counts the pixels in stored order. The first 89 are dark: rows 0 to 4 make 85, and four
    // more follow in row 5.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x, ++n)
            std::memset(in->GetScanLine(y) + 3 * x, n < 89 ? 10 : 250, 3);
    COilPaint filter;
    COilPaintParams params;
    params.radius = 8;
    params.boost = 0;
    CDIBPtr out = filter.RunBasic(in, params);
    // Pixel 8, 8 is the centre. With radius 8 its window covers the whole picture, so all 289
    // pixels take part in the count.
    EXPECT_EQ(At(out, 8, 8)[0], 250);
}

// ---- hybrid median noise removal ----------------------------------------------------------------

namespace
{
// Runs the filter directly with the three settings under test. Window and thresholds are passed
// separately because the tests vary one while holding the other.
CDIBPtr Hybrid(const CDIBPtr& in, int window, double luminance, double chroma)
{
    CHybridNoiseRemoval filter;
    CHybridMedianNoiseRemovalParams params;
    params.windowSize = window;
    params.luminanceThreshold = luminance;
    params.chromaThreshold = chroma;
    return filter.RunBasic(in, params);
}
} // namespace

TEST(TheHybridNoiseRemoval, removesALonePixelButNotOneAtTheEdge)
{
    struct Case
    {
        int x, y;
        bool removed;
    };
    // Radius 1 reaches the second row and column, not the first.
    const Case cases[] = {{10, 10, true}, {1, 1, true}, {0, 5, false}, {5, 0, false}};
    for (const Case& c : cases)
    {
        // Built anew for each case, so there is just one outlying pixel in the picture. All its
        // neighbours are 100, which is the value it must take when it is removed.
        CDIBPtr grey = MakeUniform(21, 21, 8, {100});
        grey->GetScanLine(c.y)[c.x] = 250;
        CDIBPtr out = Hybrid(grey, 6, 2.0, 2.0); // thresholds 66, 100, 400, 2000
        ASSERT_FALSE(out.IsNull());
        // On the first row or column the smallest neighbourhood would reach outside the picture,
        // so the pixel keeps its 250 there. One step further in, at 1, 1, it is removed.
        EXPECT_EQ(out->GetScanLine(c.y)[c.x], c.removed ? 100 : 250) << c.x << "," << c.y;
    }
    // A low threshold leaves the pixel alone at every level.
    CDIBPtr grey = MakeUniform(21, 21, 8, {100});
    grey->GetScanLine(10)[10] = 250;
    // Same picture and window as the centre case above, where 2.0 removed the pixel. With 0.1 it
    // survives, so the thresholds decide how strongly the filter acts.
    EXPECT_EQ(Hybrid(grey, 6, 0.1, 0.1)->GetScanLine(10)[10], 250);
    // Window 0 keeps the radius-1 level alone, which still removes it.
    EXPECT_EQ(Hybrid(grey, 0, 2.0, 2.0)->GetScanLine(10)[10], 100);
}

TEST(TheHybridNoiseRemoval, keepsAStraightEdgeAndFlatColour)
{
    CDIBFactoryLock factory;
    CDIBPtr edge = factory->GetDIB(30, 30, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            BYTE* p = edge->GetScanLine(y) + 3 * x;
            // All three channels change at column 15, two of them upwards and red downwards, so
            // brightness and colour both have an edge there.
            p[0] = x < 15 ? 30 : 200, p[1] = x < 15 ? 60 : 180, p[2] = x < 15 ? 90 : 20;
        }
    // The window and thresholds are large, which gives the filter every chance to smear the border
    // between the two halves.
    CDIBPtr out = Hybrid(edge, 12, 50.0, 50.0);
    ASSERT_FALSE(out.IsNull());
    // The YCbCr round trip may move a value by one; the edge stays where it was.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(out->GetScanLine(y)[3 * x + c], edge->GetScanLine(y)[3 * x + c], 1) << x << "," << y;
}

TEST(TheHybridNoiseRemoval, cleansSixteenBitPicturesAndMatchesItselfInBands)
{
    // Four 16-bit words per pixel, low byte first: 0x5000, 0x6000, 0x7000 and 0.
    CDIBPtr wide = MakeUniform(25, 25, 64, {0x00, 0x50, 0x00, 0x60, 0x00, 0x70, 0x00, 0x00});
    WORD bright[4] = {0xF000, 0xF000, 0xF000, 0};
    // Pixels take 8 bytes here, so column 12 begins at byte 96 of its row.
    std::memcpy(wide->GetScanLine(12) + 8 * 12, bright, 8);
    CDIBPtr out = Hybrid(wide, 6, 2.0, 2.0);
    ASSERT_FALSE(out.IsNull());
    WORD s[4], n[4];
    std::memcpy(s, out->GetScanLine(12) + 8 * 12, 8);
    // A pixel far from the bright one serves as reference. The cleaned pixel must match what the
    // filter made of flat colour, small conversion differences included.
    std::memcpy(n, out->GetScanLine(5) + 8 * 5, 8);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(s[c], n[c], 2) << c;
    // Ties the reference to the input. Without it the comparison above would also hold if the
    // filter had changed both pixels in the same way.
    EXPECT_NEAR(n[0], 0x5000, 2);
    CHybridMedianNoiseRemovalParams params;
    params.windowSize = 10;
    params.luminanceThreshold = 3;
    params.chromaThreshold = 5;
    ExpectBandsMatchOneRun<CHybridNoiseRemoval>(MakePicture(50, 120, 24), params, "hybrid");
}

// ---- the caches these filters fill ----------------------------------------------------------------

TEST(TheCaches, keepAConvolutionAndRadialWavesUntilTheirRecordChanges)
{
    // Makes the base class usable and its source settable. RunBasic returns an empty picture, so
    // whatever the requests below deliver was produced by the base's derived pictures and not by
    // this filter.
    class CProbe : public CImageFilter
    {
    public:
        CDIBPtr RunBasic(const CDIBPtr&, CFilterParams&) override { return CDIBPtr(); }
        void SetSource(const CDIBPtr& p) { source = p; }
    } probe;
    // Keeping pictures has to be switched on; the end of the test shows that without it the same
    // request gives a new picture.
    probe.EnableCaching(1);
    // Without a source nothing is computed and nothing kept.
    ConvolutionKernel laplace;
    laplace.size = 3;
    laplace.divisor = 1;
    const int laplaceWeights[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    std::copy(laplaceWeights, laplaceWeights + 9, laplace.kernel);
    // The same kernel is asked for again once a source is set and must then succeed, so the empty
    // answer must not have been kept under that kernel.
    EXPECT_TRUE(probe.GetConvolved(laplace, nullptr, nullptr).IsNull());
    CDIBPtr picture = MakePicture(30, 25, 24);
    probe.SetSource(picture);
    CDIBPtr a = probe.GetConvolved(laplace, nullptr, nullptr);
    ASSERT_FALSE(a.IsNull());
    // The convolution of the picture, as 8-bit grey.
    CConvolve direct;
    CConvolveParams same;
    // The direct filter runs with its record as constructed, which must match the kernel built by
    // hand above. Converting its result to grey gives the picture that the base is expected to
    // keep.
    EXPECT_TRUE(SamePixels(a, IP_ConvertDIB(direct.Run(picture, same), PF_GREY8, nullptr, nullptr, nullptr, 0)));
    EXPECT_EQ(a->GetBitCount(), 8);
    ConvolutionKernel again = laplace;
    again.preset = 17; // not part of the key: the same weights give the same picture
    EXPECT_TRUE(probe.GetConvolved(again, nullptr, nullptr) == a);
    // A changed centre weight raises the weight sum from 0 to 1, so the picture itself must differ
    // and not just its place in the cache.
    again.kernel[4] = 5;
    again.preset = laplace.preset; // the same number with other weights is another kernel
    CDIBPtr b = probe.GetConvolved(again, nullptr, nullptr);
    EXPECT_FALSE(b == a);
    EXPECT_FALSE(SamePixels(a, b));
    again.kernel[4] = 6;
    // A third set of weights under the same preset number must not be answered with the second
    // picture.
    EXPECT_FALSE(probe.GetConvolved(again, nullptr, nullptr) == b);

    CRadialWavesParams waves;
    CDIBPtr w = probe.GetRadialWaves(waves);
    ASSERT_FALSE(w.IsNull());
    EXPECT_TRUE(probe.GetRadialWaves(waves) == w);
    // One changed field makes it another request. The picture kept for the old record may not be
    // returned for it.
    waves.shading = 31;
    EXPECT_FALSE(probe.GetRadialWaves(waves) == w);
    // Fetched while caching is on, with the record as it stands now. When the next request
    // differs, the switch is the sole possible cause.
    CDIBPtr kept = probe.GetRadialWaves(waves);
    probe.EnableCaching(0);
    EXPECT_FALSE(probe.GetRadialWaves(waves) == kept);
}

} // namespace filter_classes_test
