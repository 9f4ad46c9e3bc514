/*
 * Exercises the filter base class through small test filters: how a run is divided into
 * overlapping bands or row ranges, how it is cancelled, how it fails and when it converts formats.
 * The test filters are registered under type codes, so a split run can build further instances for
 * its workers, and atomic counters reveal how many were built, are alive or were stopped. Later
 * tests check the negative, colourise and hue filters by known values, by a peer program or by
 * comparing a split run with a single-threaded one. The last one covers the cached pictures and
 * tables.
 */
#include "Common/imaging/Colorize.h"
#include "Common/imaging/HSL.h"
#include "Common/imaging/ImageFilter.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/Negative.h"

#include "FilterTestImages.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace image_filter_test {

using namespace testimages;

namespace
{
// hardware_concurrency may return 0 when the count is unknown, so the result is raised to at least
// 1 and can be used directly as a thread limit.
int Processors()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// ---- a band filter with overlap: each row becomes the mean of its neighbours ----

std::atomic<int> g_liveBlurs{0};
// Only ever grows, so the difference between two readings around a Run is the number of instances
// built during that run.
std::atomic<int> g_madeBlurs{0};

// Each output byte is (above + 2 · own + below) / 4, so 10, 20 and 30 in a column give 20. The
// result depends on neighbouring rows, which makes a wrongly joined band show up as different
// bytes. It treats rows as 3 bytes a pixel, so the input has to be 24-bit.
class CTestVerticalBlur : public CImageFilter
{
public:
    CTestVerticalBlur()
    {
        ++g_liveBlurs;
        ++g_madeBlurs;
    }
    ~CTestVerticalBlur() override { --g_liveBlurs; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override
    {
        CDIBFactoryLock factory;
        int w = input->GetWidth(), h = input->GetHeight();
        CDIBPtr out = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
        for (int y = 0; y < h; ++y)
        {
            // At the first and last row the row itself stands in for the missing neighbour. A
            // band's view has such edges too, and there the result differs from the whole
            // picture's. The overlap rows exist so that these edge rows can be dropped.
            const BYTE* a = input->GetScanLine(std::max(0, y - 1));
            const BYTE* b = input->GetScanLine(y);
            const BYTE* c = input->GetScanLine(std::min(h - 1, y + 1));
            BYTE* d = out->GetScanLine(y);
            for (int i = 0; i < 3 * w; ++i)
                d[i] = static_cast<BYTE>((a[i] + 2 * b[i] + c[i]) / 4);
            // A callback result of 0 means stop, and the filter answers with an empty pointer
            // instead of a half-finished picture.
            if (params.progress && !params.progress(params.progressData, y, h))
                return CDIBPtr();
        }
        return out;
    }
    // Has to equal the code registered for this class below, because a worker instance is created
    // from the code alone.
    int GetTypeCode() override { return 1003; }
    int CanRunInBands() override { return 1; }
    // The kernel reaches one row up and one down, so three rows are more than it needs.
    int GetOverlapRows(int, CFilterParams&) override { return 3; }
};

// Adds no fields of its own. The test filters read only what the base record carries, so this one
// type serves them all.
class CTestBlurParams : public CFilterParams
{
public:
    LUMIO_FILTER_PARAMS_CLONE(CTestBlurParams)
};

// ---- a filter that spins on its progress callback until told to stop ----

std::atomic<int> g_liveSpinners{0};
// Counts the RunBasic calls that ended because the callback returned 0. It is shared by all
// spinners and has to be reset before a test reads it.
std::atomic<int> g_spinnersStoppedByFlag{0};

class CTestSpinner : public CImageFilter
{
public:
    CTestSpinner() { ++g_liveSpinners; }
    ~CTestSpinner() override { --g_liveSpinners; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override
    {
        // Bounded, so that a stop that never comes fails the test instead of hanging it.
        for (long i = 0; i < 400000000L; ++i)
            if (params.progress && !params.progress(params.progressData, 0, 1))
            {
                ++g_spinnersStoppedByFlag;
                return CDIBPtr();
            }
        // Reached only if no callback asked for a stop. The copy is not empty, so a test that
        // expects an empty result fails here.
        CDIBFactoryLock factory;
        return factory->DuplicateDIB(input);
    }
    int GetTypeCode() override { return 1004; }
    int CanRunInBands() override { return 1; }
};

// ---- a row-range filter that counts how often each output row is written ----

std::vector<std::atomic<int>>* g_rowWrites = nullptr;

// Bands of this filter write straight into one shared destination instead of returning pieces to
// be joined. g_rowWrites must point to at least as many counters as the picture has rows before
// Run is called, since RunBasic uses it unchecked.
class CTestRowRanges : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override
    {
        // Without a destination nobody has divided the work, so the filter makes its own and takes
        // the whole height. The range is half open: lastRow itself is not written.
        if (params.dest.IsNull())
        {
            CDIBFactoryLock factory;
            params.dest = factory->DuplicateDIB(input);
            params.firstRow = 0;
            params.lastRow = input->GetHeight();
        }
        for (int y = params.firstRow; y < params.lastRow; ++y)
        {
            ++(*g_rowWrites)[y];
            // The whole stride, padding included, gets the row number, so the content of a row
            // tells which row it was written as. Numbers repeat after 256 rows.
            std::memset(params.dest->GetScanLine(y), y & 0xFF, params.dest->GetStride());
        }
        return params.dest;
    }
    int GetTypeCode() override { return 1005; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
};

// ---- a filter that throws, and one that records the format it was given ----

class CTestThrower : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr&, CFilterParams&) override { throw std::runtime_error("bad band"); }
    int GetTypeCode() override { return 1006; }
    int CanRunInBands() override { return 1; }
};

// Leaves the type code and the band methods at their base versions. seenFormat is read from the
// caller's own object after Run and keeps the value of the latest RunBasic call.
class CTestFormatProbe : public CImageFilter
{
public:
    int seenFormat = 0;
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams&) override
    {
        seenFormat = input->GetPixelFormat();
        CDIBFactoryLock factory;
        return factory->DuplicateDIB(input);
    }
};

// The lambda runs while this file's globals are initialised, so the four codes are known before a
// test body starts a split run. The codes must stay in step with each class's GetTypeCode.
const bool g_registered = [] {
    CImageFilter::RegisterTypeCode(1003, []() -> CImageFilter* { return new CTestVerticalBlur; });
    CImageFilter::RegisterTypeCode(1004, []() -> CImageFilter* { return new CTestSpinner; });
    CImageFilter::RegisterTypeCode(1005, []() -> CImageFilter* { return new CTestRowRanges; });
    CImageFilter::RegisterTypeCode(1006, []() -> CImageFilter* { return new CTestThrower; });
    return true;
}();

int CancelAtOnce(void*, int, int)
{
    return 0;
}
} // namespace

// The limits are pinned from both sides: 19 against 20 rows, and an overlap of 40 against 41 for
// 100 rows. An overlap of 30 passes with 100 rows but not with 70, so the limit depends on the
// height.
TEST(ABandSplit, isRefusedBelowTwentyRowsAndWhenTheOverlapCoversTooMuch)
{
    struct Case
    {
        int height, threads, overlap;
        bool splits;
    } cases[] = {{19, 4, 0, false}, {20, 4, 0, true},  {100, 2, 40, true}, {100, 2, 41, false},
                 {100, 1, 0, false}, {100, 0, 0, false}, {100, 2, 30, true}, {70, 2, 30, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CImageFilter::ShouldSplit(c.height, c.threads, c.overlap), c.splits)
            << c.height << " rows, " << c.threads << " threads, overlap " << c.overlap;
}

// Each of the four bands delivers 25 rows, and its view adds 3 rows on every side that has a
// neighbour. Band 1 delivers rows 25 to 49, so its view starts at 22 and has 3 + 25 + 3 = 31 rows.
// The outer bands have one neighbour and 28 rows. skip is the distance from the view's start to
// the first delivered row.
TEST(ABandSplit, laysOutOverlappingViewsAndTheRowsEachBandGives)
{
    std::vector<FilterBandLayout> bands = CImageFilter::PlanBands(100, 4, 3);
    ASSERT_EQ(bands.size(), 4u);
    int starts[] = {0, 22, 47, 72}, heights[] = {28, 31, 31, 28}, skips[] = {0, 3, 3, 3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(bands[i].viewStart, starts[i]);
        EXPECT_EQ(bands[i].viewHeight, heights[i]);
        EXPECT_EQ(bands[i].skip, skips[i]);
        EXPECT_EQ(bands[i].outputStart, 25 * i);
        EXPECT_EQ(bands[i].outputRows, 25);
    }
}

TEST(ABandSplit, keepsViewsInsideThePictureWhateverTheOverlap)
{
    for (int height : {20, 21, 40, 99})
        for (int threads : {2, 3, 8})
            for (int overlap : {0, 3, 9, 15})
            {
                // Serves as the expected start of the next band and, after the loop, as the total.
                // Together these rule out gaps and rows delivered twice.
                int covered = 0;
                for (const FilterBandLayout& b : CImageFilter::PlanBands(height, threads, overlap))
                {
                    EXPECT_GE(b.viewStart, 0);
                    EXPECT_LE(b.viewStart + b.viewHeight, height);
                    // The delivered rows must lie inside the view, otherwise joining the bands
                    // would read past the end of a band's result.
                    EXPECT_LE(b.skip + b.outputRows, b.viewHeight);
                    EXPECT_EQ(b.outputStart, covered);
                    covered += b.outputRows;
                }
                EXPECT_EQ(covered, height);
            }
}

// Row ranges are not rounded like bands: 100 rows over 4 threads give three ranges of 26 rows and
// a last one of 22, where bands get 25 each.
TEST(ARowRangeSplit, givesEveryRowToExactlyOneBand)
{
    std::vector<FilterRowRange> ranges = CImageFilter::PlanRowRanges(100, 4);
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].last, 26);
    EXPECT_EQ(ranges[2].first, 52);
    EXPECT_EQ(ranges[2].last, 78);
    EXPECT_EQ(ranges[3].first, 78);
    EXPECT_EQ(ranges[3].last, 100);
    for (int height : {20, 23, 100, 101})
        for (int threads : {2, 3, 4, 8, 16})
        {
            int next = 0;
            for (const FilterRowRange& r : CImageFilter::PlanRowRanges(height, threads))
            {
                EXPECT_LE(r.first, r.last);
                // With more threads than the rows can fill, a range may be empty. Such a range
                // only has to be well formed; its position is not compared.
                if (r.first < r.last)
                {
                    EXPECT_EQ(r.first, next);
                    next = r.last;
                }
            }
            EXPECT_EQ(next, height);
        }
}

TEST(ARowRangeRun, writesEveryOutputRowOnce)
{
    if (Processors() < 2)
        GTEST_SKIP() << "one processor: runs never split";
    // Atomics cannot be copied, so the vector gets its full size here and is never grown. The
    // counters start at zero.
    std::vector<std::atomic<int>> writes(100);
    g_rowWrites = &writes;
    CTestRowRanges filter;
    filter.maxThreads = std::min(4, Processors());
    CTestBlurParams params;
    CDIBPtr out = filter.Run(MakePicture(30, 100, 24), params);
    // The counters are local to this test, so the global pointer must not outlive them.
    g_rowWrites = nullptr;
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 100; ++y)
    {
        EXPECT_EQ(writes[y].load(), 1) << "row " << y;
        EXPECT_EQ(out->GetScanLine(y)[5], y);
    }
}

// The heights lie on both sides of the 20-row limit and include ones that do not divide evenly,
// where the last band differs in size.
TEST(ABandRun, givesTheSameBytesAsOneThreadForEdgeHeights)
{
    for (int height : {19, 20, 21, 100, 257})
    {
        CDIBPtr input = MakePicture(37, height, 24);
        CTestVerticalBlur split, single;
        split.maxThreads = std::min(4, Processors());
        CTestBlurParams p, q;
        q.allowBands = 0;
        // Read after split and single were built, so the difference counts only the instances Run
        // makes. The caller's object handles one band itself: 4 threads mean 3 new instances.
        int before = g_madeBlurs.load();
        CDIBPtr a = split.Run(input, p);
        int workers = g_madeBlurs.load() - before;
        CDIBPtr b = single.Run(input, q);
        ASSERT_FALSE(a.IsNull());
        EXPECT_TRUE(SamePixels(a, b)) << height;
        if (height < 20 || split.maxThreads < 2)
            EXPECT_EQ(workers, 0) << height;
        else
            EXPECT_EQ(workers, split.maxThreads - 1) << height;
    }
}

TEST(ABandRun, givesEveryBandEnoughRowsForItsKernelOnAShortPicture)
{
    // The crosshatch's 5 x 5 kernel overlaps its bands by 3 rows; split 15 ways a
    // 25-row picture left the first band 4 rows, and the run failed.
    class CWideCrosshatch : public CCrosshatch
    {
    public:
        // Replaces the base's answer, so 15 threads are asked for however many processors the
        // machine has.
        int GetThreadCount() override { return 15; }
    };
    for (int height : {20, 25, 31, 64})
    {
        CDIBPtr input = MakePicture(40, height, 24);
        CWideCrosshatch split;
        CCrosshatch single;
        CCrosshatchParams p, q;
        q.allowBands = 0;
        CDIBPtr a = split.Run(input, p);
        CDIBPtr b = single.Run(input, q);
        // The unsplit result is checked first: if that one is empty, the fault is not in the
        // splitting.
        ASSERT_FALSE(b.IsNull()) << height;
        ASSERT_FALSE(a.IsNull()) << height;
        EXPECT_TRUE(SamePixels(a, b)) << height;
    }
}

TEST(ABandRun, neverSplitsWithOneOrZeroThreads)
{
    for (int threads : {0, 1})
    {
        CTestVerticalBlur filter;
        filter.maxThreads = threads;
        // A limit of 0 is reported as 0, not raised to 1, and the run must still produce a picture
        // on the calling thread.
        EXPECT_EQ(filter.GetThreadCount(), threads);
        CTestBlurParams p;
        int before = g_madeBlurs.load();
        EXPECT_FALSE(filter.Run(MakePicture(10, 200, 24), p).IsNull());
        EXPECT_EQ(g_madeBlurs.load(), before);
    }
}

// The counters are read straight after Run returns. They are right only if Run waits for its
// workers and destroys their instances before it returns, even when cancelled.
TEST(ACancelledBandRun, endsEmptyAfterEveryWorkerStoppedAndEnded)
{
    if (Processors() < 2)
        GTEST_SKIP() << "one processor: runs never split";
    g_spinnersStoppedByFlag = 0;
    CTestSpinner filter;
    filter.maxThreads = std::min(4, Processors());
    CTestBlurParams p;
    p.progress = CancelAtOnce;
    CDIBPtr out = filter.Run(MakePicture(8, 100, 24), p);
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(g_liveSpinners.load(), 1); // only the caller's own object is left
    EXPECT_EQ(g_spinnersStoppedByFlag.load(), filter.maxThreads); // the caller and every worker
}

namespace
{
// Handed to the callback through progressData. It does not own the flag, which has to outlive the
// run that polls it.
struct SlowCancel
{
    std::atomic<int>* go;
};
int CancelWhenTold(void* data, int, int)
{
    return static_cast<SlowCancel*>(data)->go->load() ? 0 : 1;
}
} // namespace

TEST(ACancelledBandRun, doesNotStopAnotherRunAtTheSameTime)
{
    if (Processors() < 2)
        GTEST_SKIP() << "one processor: runs never split";
    std::atomic<int> go{0};
    SlowCancel cancel{&go};
    // Each result is written by one thread and read only after both joins, so no lock is needed.
    CDIBPtr cancelledResult, otherResult;
    // This run can end early only through go, which the other thread sets just before it starts
    // its own run. A stop flag shared between runs would then empty the second result as well.
    std::thread first([&] {
        CTestSpinner filter;
        filter.maxThreads = 2;
        CTestBlurParams p;
        p.progress = CancelWhenTold;
        p.progressData = &cancel;
        cancelledResult = filter.Run(MakePicture(8, 40, 24), p);
    });
    std::thread second([&] {
        CTestVerticalBlur filter;
        filter.maxThreads = 2;
        CTestBlurParams p;
        go = 1; // the first run is told to stop while this one runs
        otherResult = filter.Run(MakePicture(300, 400, 24), p);
    });
    second.join();
    go = 1;
    first.join();
    EXPECT_TRUE(cancelledResult.IsNull());
    EXPECT_FALSE(otherResult.IsNull());
}

// With two processors the first run throws inside a split run, and with allowBands at 0 the second
// throws on the caller's thread. In both cases the exception must not leave Run, which returns an
// empty picture.
TEST(AFilterRun, failsWhenABandThrowsOrItsTypeIsUnknown)
{
    CTestThrower thrower;
    thrower.maxThreads = std::min(2, Processors());
    CTestBlurParams p;
    EXPECT_TRUE(thrower.Run(MakePicture(8, 40, 24), p).IsNull());
    p.allowBands = 0;
    EXPECT_TRUE(thrower.Run(MakePicture(8, 40, 24), p).IsNull());
    EXPECT_EQ(CImageFilter::CreateFromTypeCode(9999), nullptr);
    EXPECT_EQ(CImageFilter::CreateFromTypeCode(-1), nullptr);
}

TEST(AFilterRun, convertsUnlistedFormatsAndBackOnlyWhenAllowed)
{
    CDIBPtr grey = MakePicture(16, 8, 8);
    ASSERT_EQ(grey->GetPixelFormat(), PF_GREY8);
    CTestFormatProbe probe;
    CTestBlurParams p;
    CDIBPtr out = probe.Run(grey, p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(probe.seenFormat, PF_RGB24);
    EXPECT_EQ(out->GetPixelFormat(), PF_GREY8);
    // The trip to 24 bits and back loses nothing, because a grey level becomes three equal
    // channels.
    EXPECT_TRUE(SamePixels(out, grey));
    p.allowConvert = 0;
    out = probe.Run(grey, p);
    EXPECT_EQ(probe.seenFormat, PF_GREY8);
    EXPECT_TRUE(probe.Run(CDIBPtr(), p).IsNull());
}

// Needs ImageMagick's convert at the given path. The photograph is passed as PPM, which stores
// samples without loss, so the bytes can be compared exactly.
TEST(TheNegative, equalsImageMagicksNegate)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 351, 234);
    ASSERT_FALSE(photo.IsNull());
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 351, 234, TopDownRGB(photo)));
    ASSERT_EQ(RunPeer("/usr/bin/convert " + folder.File("in.ppm") + " -negate " + folder.File("out.ppm")), 0);
    int w, h;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    CNegative negative;
    CNegativeParams p;
    CDIBPtr ours = negative.Run(photo, p);
    ASSERT_FALSE(ours.IsNull());
    EXPECT_EQ(TopDownRGB(ours), theirs);
}

// The one-bit case changes the palette and keeps the indices, so the 0xA5 pattern survives. The
// eight-bit case does the reverse: index 10 becomes 245, while palette entry 10 still holds its
// blue of 10.
TEST(TheNegative, swapsTheTwoColoursOfAOneBitPaletteAndInvertsIndicesOfEightBits)
{
    CDIBFactoryLock factory;
    RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    CDIBPtr one = factory->GetDIB(9, 3, 1, 2, bw, nullptr, FALSE);
    std::memset(one->GetBits(), 0xA5, one->GetImageSize());
    CNegative negative;
    CNegativeParams p;
    CDIBPtr out = negative.Run(one, p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetPalette()[0].rgbRed, 255);
    EXPECT_EQ(out->GetPalette()[1].rgbRed, 0);
    EXPECT_EQ(out->GetScanLine(1)[0], 0xA5);
    RGBQUAD colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};
    CDIBPtr eight = factory->GetDIB(4, 2, 8, 256, colours, nullptr, FALSE);
    std::memset(eight->GetBits(), 10, eight->GetImageSize());
    out = negative.Run(eight, p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetScanLine(0)[0], 245);
    EXPECT_EQ(out->GetPalette()[10].rgbBlue, 10);
    // Samples are stored low byte first: 0, 0xFFFF, 0x1234 and 7. The third becomes 0xFFFF -
    // 0x1234 = 0xEDCB; the fourth is not checked.
    CDIBPtr deep = MakeUniform(2, 2, 64, {0, 0, 0xFF, 0xFF, 0x34, 0x12, 7, 0});
    out = negative.Run(deep, p);
    WORD s[4];
    std::memcpy(s, out->GetScanLine(0), 8);
    EXPECT_EQ(s[0], 0xFFFF);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 0xFFFF - 0x1234);
}

TEST(TheColourise, mapsWhiteTo254WithoutSaturationAndMatchesItselfInBands)
{
    CColorize colorize;
    CColorizeParams p;
    p.saturation = 0;
    CDIBPtr out = colorize.Run(MakeUniform(3, 2, 24, {255, 255, 255}), p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetScanLine(0)[0], 254);
    CDIBPtr grey = MakePicture(50, 120, 8);
    CColorize split;
    split.maxThreads = std::min(4, Processors());
    CColorizeParams q;
    CColorizeParams r;
    r.allowBands = 0;
    CDIBPtr a = split.Run(grey, q);
    CDIBPtr b = colorize.Run(grey, r);
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_EQ(a->GetBitCount(), 24); // grey input is listed, so it is read as it is; the output is colour
}

// Pixel bytes run blue, green, red. Red and cyan lie opposite each other on the colour circle, so
// a shift of 50 is half a turn and 100 would be a full one.
TEST(TheHueShift, turnsRedIntoCyanAndLeavesGreyHueless)
{
    CHSL hsl;
    CHSLParams p;
    p.hueShift = 50;
    CDIBPtr out = hsl.Run(MakeUniform(2, 2, 24, {0, 0, 255}), p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetScanLine(0)[0], 255);
    EXPECT_EQ(out->GetScanLine(0)[1], 255);
    EXPECT_EQ(out->GetScanLine(0)[2], 0);
    CHSLParams q;
    // Equal channels carry no hue, so the shift of 30 must leave them equal and only the lightness
    // change may show.
    q.hueShift = 30;
    q.lightnessShift = 10;
    out = hsl.Run(MakeUniform(2, 2, 24, {100, 100, 100}), q);
    const BYTE* g = out->GetScanLine(0);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    EXPECT_GT(g[0], 100);
}

TEST(TheHueShift, givesTheSameBytesSplitAndOnOneThread)
{
    CDIBPtr input = MakePicture(64, 90, 24);
    CHSL split, single;
    split.maxThreads = std::min(4, Processors());
    CHSLParams p, q;
    p.hueShift = q.hueShift = 17;
    p.saturationShift = q.saturationShift = -20;
    q.allowBands = 0;
    EXPECT_TRUE(SamePixels(split.Run(input, p), single.Run(input, q)));
}

TEST(TheCaches, keepTheHueAdjustmentUntilItsKeyChangesOrCachingStops)
{
    class CProbe : public CImageFilter
    {
    public:
        CDIBPtr RunBasic(const CDIBPtr&, CFilterParams&) override { return CDIBPtr(); }
        void SetSource(const CDIBPtr& p) { source = p; }
    } probe;
    probe.EnableCaching(1);
    probe.SetSource(MakePicture(10, 10, 24));
    CDIBPtr a = probe.GetHSLAdjusted(10, 0, 0, nullptr, nullptr);
    CDIBPtr b = probe.GetHSLAdjusted(10, 0, 0, nullptr, nullptr);
    // Changing the first argument from 10 to 11 changes the key, so a new picture is made in place
    // of the kept one.
    CDIBPtr c = probe.GetHSLAdjusted(11, 0, 0, nullptr, nullptr);
    ASSERT_FALSE(a.IsNull());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(c == b);
    const float* row = probe.GetDistanceTable(3, nullptr, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(probe.GetDistanceTableSize(), 15); // ⌊√200⌋ + 1
    // Entry 4 of row 3 is the distance √(3² + 4²) = 5.
    EXPECT_FLOAT_EQ(row[4], 5.0f);
    probe.EnableCaching(0);
    // The arguments equal those that produced c, so with caching on this would be c again.
    EXPECT_FALSE(probe.GetHSLAdjusted(11, 0, 0, nullptr, nullptr) == c);
}

} // namespace image_filter_test
