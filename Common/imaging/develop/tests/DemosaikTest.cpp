// Bayer demosaicking: the stage rules on small mosaics made to show them,
// refusals, cancellation, the binned and split form, and the same bytes
// whatever the thread count on the sensor data of a real camera raw.
#include "SensorSource.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/develop/Demosaik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace demosaik_test
{
constexpr uint32_t kRggb = 0x94949494u;   // LibRaw's RGGB, rows from the top
constexpr uint32_t kRggbG3 = 0xB4B4B4B4u; // the same with the second green (odd rows) as colour 3

// A mosaic of w x h whose site (stored row r, column c) holds value(r, c, k)
// in its own colour's sample k.
CDIBPtr MakeMosaic(int w, int h, uint32_t pattern, const std::function<uint16_t(int, int, int)>& value)
{
    CDIBFactoryLock factory;
    CDIBPtr dib = factory->GetDIB(w, h, 64, 0, nullptr, nullptr, FALSE);
    for (int r = 0; r < h; ++r)
    {
        uint16_t* row = reinterpret_cast<uint16_t*>(dib->GetScanLine(r));
        std::memset(row, 0, size_t(w) * 8);
        for (int c = 0; c < w; ++c)
        {
            const int k = MosaicColour(pattern, r, c);
            row[c * 4 + k] = value(r, c, k);
        }
    }
    return dib;
}

const uint16_t* Pixel(const CDIBPtr& dib, int r, int c)
{
    return reinterpret_cast<const uint16_t*>(dib->GetScanLine(r)) + c * 4;
}

CDIBPtr Copy(const CDIBPtr& dib)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(dib);
}

bool SameBytes(const CDIBPtr& a, const CDIBPtr& b)
{
    return a->GetImageSize() == b->GetImageSize() && std::memcmp(a->GetBits(), b->GetBits(), a->GetImageSize()) == 0;
}

// PSNR of samples 0-2 in 16-bit units; rows [skipFrom, skipTo) left out.
double Psnr(const CDIBPtr& a, const CDIBPtr& b, int skipFrom = 0, int skipTo = 0)
{
    double sum = 0.0;
    long long n = 0;
    for (int r = 0; r < a->GetHeight(); ++r)
    {
        if (r >= skipFrom && r < skipTo)
            continue;
        for (int c = 0; c < a->GetWidth(); ++c)
            for (int k = 0; k < 3; ++k)
            {
                const double d = double(Pixel(a, r, c)[k]) - Pixel(b, r, c)[k];
                sum += d * d;
                ++n;
            }
    }
    return sum == 0.0 ? 999.0 : 10.0 * std::log10(65535.0 * 65535.0 / (sum / double(n)));
}

// The sensor data of the sample raw, decoded once; a cut of `w` x `h` at the
// picture's middle, its pattern for the cut's stored rows.
struct RealMosaic
{
    CDIBPtr picture;
    uint32_t pattern = 0;
};
const developtest::SensorSource& Sensor()
{
    return developtest::SampleSensor(/*half=*/false);
}
RealMosaic Cut(int w, int h)
{
    const developtest::SensorSource& s = Sensor();
    RealMosaic m;
    if (s.width == 0)
        return m;
    const int left = (s.width / 2 - w / 2) & ~1, top = (s.height / 2 - h / 2) & ~1;
    CDIBFactoryLock factory;
    m.picture = factory->GetDIB(w, h, 64, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < h; ++y)
        std::memcpy(m.picture->GetScanLine(h - 1 - y), s.At(left, top + y), size_t(w) * 8);
    m.pattern = StoredRowPattern(s.info.mosaicPattern, h, top);
    return m;
}

struct KernelThreadsScope
{
    int kept = IP_GetKernelThreads();
    explicit KernelThreadsScope(int threads) { IP_SetKernelThreads(threads); }
    ~KernelThreadsScope() { IP_SetKernelThreads(kept); }
};

TEST(AStoredRowPattern, countsTheRowsFromTheBottom)
{
    // RGGB from the top of a picture 5 rows high: stored row 0 is the
    // top's row 4, an R row; of 6 rows, stored row 0 is a G B row.
    EXPECT_EQ(MosaicColour(StoredRowPattern(kRggb, 5), 0, 0), MosaicColour(kRggb, 0, 0));
    EXPECT_EQ(MosaicColour(StoredRowPattern(kRggb, 6), 0, 1), MosaicColour(kRggb, 1, 1));
    // A cut starting one row down shifts the rows once more.
    EXPECT_EQ(StoredRowPattern(kRggb, 6, 1), StoredRowPattern(kRggb, 5));
}

TEST(TheDemosaikEngine, refusesWhatItCannotRunAndLeavesThePictureAlone)
{
    const CDIBPtr mosaic = MakeMosaic(16, 16, kRggbG3, [](int r, int c, int) { return uint16_t(r * 97 + c); });
    struct Case
    {
        const char* what;
        std::function<void(CDemosaikParams&)> change;
    } cases[] = {
        {"no pattern", [](CDemosaikParams& p) { p.cfaPattern = 0; }},
        {"a layout flag", [](CDemosaikParams& p) { p.layoutFlag = 1; }},
        {"four colours", [](CDemosaikParams& p) { p.colorCount = 4; }},
        {"method 3", [](CDemosaikParams& p) { p.method = 3; }},
        {"method -1", [](CDemosaikParams& p) { p.method = -1; }},
    };
    for (const Case& c : cases)
    {
        CDIBPtr work = Copy(mosaic);
        CDemosaikParams p;
        p.cfaPattern = kRggbG3;
        c.change(p);
        CDemosaikEngine engine;
        EXPECT_EQ(engine.Demosaik(work, p), 0) << c.what;
        EXPECT_TRUE(SameBytes(work, mosaic)) << c.what;
    }
}

TEST(TheDemosaikEngine, keepsAUniformMosaicUniformWithEveryMethodAndForm)
{
    const uint32_t pattern = StoredRowPattern(kRggbG3, 40);
    const uint16_t level[4] = {1000, 2000, 3000, 2000};
    for (int method = 0; method <= 2; ++method)
        for (int binned = 0; binned < 2; ++binned)
        {
            CDIBPtr work = MakeMosaic(40, 40, pattern, [&](int, int, int k) { return level[k]; });
            CDemosaikParams p;
            p.cfaPattern = pattern;
            p.method = method;
            p.columnFactor = binned ? 2 : 1; // the binned form without binning
            CDemosaikEngine engine;
            ASSERT_EQ(engine.Demosaik(work, p), 1) << method;
            int off = 0;
            for (int r = 0; r < 40; ++r)
                for (int c = 0; c < 40; ++c)
                    for (int k = 0; k < 3; ++k)
                    {
                        // Next to the edge, where the stages read differences
                        // no earlier stage filled, halving may lose a unit.
                        const bool margin = r < 5 || c < 5 || r >= 35 || c >= 35;
                        const int d = std::abs(int(Pixel(work, r, c)[k]) - level[k]);
                        off += margin ? d > 1 : d != 0;
                    }
            EXPECT_EQ(off, 0) << "method " << method << " binned " << binned;
        }
}

TEST(TheDemosaikEngine, leavesASmallPictureAsTheBorderStageMakesIt)
{
    const uint32_t pattern = StoredRowPattern(kRggbG3, 6);
    std::mt19937 random(7);
    const CDIBPtr mosaic = MakeMosaic(6, 6, pattern, [&](int, int, int) { return uint16_t(random() % 60000); });
    CDIBPtr work = Copy(mosaic);
    CDemosaikParams p;
    p.cfaPattern = pattern;
    p.method = 0;
    CDemosaikEngine engine;
    ASSERT_EQ(engine.Demosaik(work, p), 1);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
        {
            int sum[3] = {0, 0, 0}, count[3] = {0, 0, 0};
            for (int y = std::max(0, r - 1); y <= std::min(5, r + 1); ++y)
                for (int x = std::max(0, c - 1); x <= std::min(5, c + 1); ++x)
                {
                    const int k = MosaicColour(pattern, y, x);
                    sum[k == 3 ? 1 : k] += Pixel(mosaic, y, x)[k];
                    ++count[k == 3 ? 1 : k];
                }
            const int own = MosaicColour(pattern, r, c);
            for (int k = 0; k < 4; ++k)
            {
                const int want = (k < 3 && k != own) ? sum[k] / count[k] : Pixel(mosaic, r, c)[k];
                EXPECT_EQ(Pixel(work, r, c)[k], want) << r << "," << c << " sample " << k;
            }
        }
}

TEST(TheDemosaikEngine, takesGreenByItsStageRules)
{
    // 11 x 11, RGGB by stored rows, red site at (4, 4) of value 200; greens
    // 100 around it; the reds two away along the row 180, along the column
    // 220: both gradients are 40, so the four-neighbour formula gives 100
    // (the row alone would give 120, the column 80).
    const uint32_t pattern = kRggbG3;
    const CDIBPtr mosaic = MakeMosaic(11, 11, pattern, [](int r, int c, int k) -> uint16_t {
        if (k == 1 || k == 3)
            return 100;
        if (k == 0)
            return r == 4 && c == 4 ? 200 : r == 4 ? 180 : c == 4 ? 220 : 200;
        return 50;
    });
    struct Case
    {
        int row, column, sample, want;
        const char* what;
    } cases[] = {
        {4, 4, 1, 100, "equal gradients: the four-neighbour formula"},
        {5, 4, 1, 100, "a second-green site keeps its own sensor value as green"},
    };
    CDIBPtr work = Copy(mosaic);
    CDemosaikParams p;
    p.cfaPattern = pattern;
    p.method = 0;
    CDemosaikEngine engine;
    ASSERT_EQ(engine.Demosaik(work, p), 1);
    ASSERT_EQ(MosaicColour(pattern, 5, 4), 3);
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(work, c.row, c.column)[c.sample], c.want) << c.what;
    // Along the row alone (greens above and below differing) the row's rule holds.
    const CDIBPtr rowWise = MakeMosaic(11, 11, pattern, [](int r, int c, int k) -> uint16_t {
        if (k == 1 || k == 3)
            return r == 3 && c == 4 ? 400 : 100; // N1 far from S1: the vertical gradient grows
        if (k == 0)
            return r == 4 && c == 4 ? 200 : r == 4 ? 180 : c == 4 ? 220 : 200;
        return 50;
    });
    work = Copy(rowWise);
    ASSERT_EQ(engine.Demosaik(work, p), 1);
    EXPECT_EQ(Pixel(work, 4, 4)[1], ((100 + 100) >> 1) + (40 >> 1));
}

TEST(TheDemosaikEngine, stopsWhenTheProgressCallbackSaysSo)
{
    const CDIBPtr mosaic = MakeMosaic(64, 64, kRggbG3, [](int r, int c, int) { return uint16_t(r * 300 + c); });
    for (int binned = 0; binned < 2; ++binned)
    {
        CDIBPtr work = Copy(mosaic);
        CDemosaikParams p;
        p.cfaPattern = kRggbG3;
        p.columnFactor = binned ? 2 : 1;
        int calls = 0;
        p.progressData = &calls;
        p.progress = [](void* data, int, int) {
            ++*static_cast<int*>(data);
            return 0;
        };
        CDemosaikEngine engine;
        EXPECT_EQ(engine.Demosaik(work, p), 0) << binned;
        EXPECT_GE(calls, 1);
    }
}

TEST(TheMedianOf25, isTheThirteenthSmallest)
{
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round)
    {
        int32_t v[25];
        for (int32_t& x : v)
            x = int32_t(random() % 2001) - 1000;
        std::vector<int32_t> sorted(v, v + 25);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(MedianOf25(v), sorted[12]);
    }
}

TEST(TheBinnedDemosaicer, spreadsEachDemosaickedRowOverTheRowsItStandsFor)
{
    const uint32_t pattern = kRggbG3;
    const CDIBPtr mosaic = MakeMosaic(12, 10, pattern, [](int r, int c, int k) { return uint16_t(1000 * (k + 1) + 10 * r + c); });
    CDIBPtr work = Copy(mosaic);
    CDemosaikParams p;
    p.cfaPattern = pattern;
    p.rowFactor = 3;
    CDemosaikEngine engine;
    ASSERT_EQ(engine.Demosaik(work, p), 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 1; j < 3; ++j)
            EXPECT_EQ(std::memcmp(work->GetScanLine(i * 3), work->GetScanLine(i * 3 + j), 12 * 8), 0) << i << "," << j;
    EXPECT_EQ(std::memcmp(work->GetScanLine(9), mosaic->GetScanLine(9), 12 * 8), 0) << "row 9 keeps its sensor values";
    // Row 0 of the result is the demosaicked stored row 0 (sample 0 of an R site unchanged).
    EXPECT_EQ(Pixel(work, 0, 0)[MosaicColour(pattern, 0, 0)], Pixel(mosaic, 0, 0)[MosaicColour(pattern, 0, 0)]);
}

TEST(TheBinnedDemosaicer, splitsOnlyNearTheSeamFromTheSerialRun)
{
    const RealMosaic m = Cut(600, 400);
    ASSERT_FALSE(m.picture.IsNull()) << "rawtran-doc's IMG_5952.CR2";
    for (int method = 0; method <= 2; ++method)
    {
        CDemosaikParams p;
        p.cfaPattern = m.pattern;
        p.method = method;
        p.columnFactor = 2;
        CDIBPtr serial = Copy(m.picture), split = Copy(m.picture);
        {
            KernelThreadsScope one(1);
            CDemosaikEngine engine;
            ASSERT_EQ(engine.Demosaik(serial, p), 1);
        }
        {
            KernelThreadsScope eight(8);
            CDemosaikEngine engine;
            ASSERT_EQ(engine.Demosaik(split, p), 1);
        }
        const int e = (400 / 2) & ~1;
        EXPECT_GE(Psnr(serial, split), 50.0) << "method " << method;
        EXPECT_FALSE(SameBytes(serial, m.picture));
        if (method == 0)
        {
            // The basic stages compute the same values in both forms: only
            // the rows about the seam differ.
            EXPECT_EQ(Psnr(serial, split, e - 12, e + 12), 999.0);
        }
    }
}

TEST(TheDemosaikEngine, givesTheSameBytesAtOneAndEightThreads)
{
    const RealMosaic m = Cut(512, 384);
    ASSERT_FALSE(m.picture.IsNull()) << "rawtran-doc's IMG_5952.CR2";
    for (int method = 0; method <= 2; ++method)
    {
        CDemosaikParams p;
        p.cfaPattern = m.pattern;
        p.method = method;
        CDIBPtr one = Copy(m.picture), eight = Copy(m.picture);
        {
            KernelThreadsScope t(1);
            CDemosaikEngine engine;
            ASSERT_EQ(engine.Demosaik(one, p), 1);
        }
        {
            KernelThreadsScope t(8);
            CDemosaikEngine engine;
            ASSERT_EQ(engine.Demosaik(eight, p), 1);
        }
        EXPECT_TRUE(SameBytes(one, eight)) << "method " << method;
        // The refined methods change the colour samples of the sensor's own sites too.
        if (method > 0)
        {
            int changed = 0;
            for (int r = 10; r < 370; ++r)
                for (int c = 10; c < 500; ++c)
                {
                    const int k = MosaicColour(m.pattern, r, c);
                    if (k == 0 || k == 2)
                        changed += Pixel(one, r, c)[k] != Pixel(m.picture, r, c)[k];
                }
            EXPECT_GT(changed, 1000) << "method " << method;
        }
    }
}
} // namespace demosaik_test
