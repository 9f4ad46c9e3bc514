#include "Common/imaging/Border.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/KernelThreads.h"

#include "FilterTestImages.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace blur_emboss_border_test {

using namespace testimages;

namespace
{
CDIBPtr Grey(int w, int h, BYTE value)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetGreyDIB(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        std::memset(p->GetScanLine(y), value, w);
    return p;
}

CDIBPtr Blur(const CDIBPtr& in, int radius, int fastMode = 1)
{
    CGaussianBlurParams blur;
    blur.radius = radius;
    blur.fastMode = fastMode;
    return CGaussianBlur().Run(in, blur);
}

BYTE At(const CDIBPtr& p, int x, int row, int c = 0)
{
    return p->GetScanLine(row)[x * (p->GetBitCount() / 8) + c];
}

bool AllBytes(const CDIBPtr& p, BYTE value)
{
    for (int y = 0; y < p->GetHeight(); ++y)
        for (int x = 0; x < p->GetWidth() * (p->GetBitCount() / 8); ++x)
            if (p->GetScanLine(y)[x] != value)
                return false;
    return true;
}
} // namespace

TEST(AGaussianBlur, choosesItsMethodByRadiusDepthAndSize)
{
    struct Case
    {
        int radius, fast, bits, w, h;
        bool box;
    } cases[] = {
        {7, 1, 24, 50, 50, false},  {8, 1, 24, 50, 50, true},   {8, 0, 24, 50, 50, false},
        {248, 0, 24, 50, 50, false}, {249, 0, 24, 50, 50, true}, {46, 0, 16, 50, 50, true},
        {46, 0, 64, 50, 50, true},  {45, 0, 64, 50, 50, false}, {46, 0, 24, 50, 50, false},
        {10, 1, 24, 4, 50, false},  {10, 1, 24, 5, 4, false},   {10, 1, 24, 5, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGaussianBlur::ChoosesBoxMethod(c.radius, c.fast, c.bits, c.w, c.h), c.box)
            << c.radius << " " << c.fast << " " << c.bits << " " << c.w << "x" << c.h;
}

// a·b / c rounded to the nearest whole number, as each pass of the blur rounds.
int Nearest(int a, int b, int c)
{
    return (a * b + c / 2) / c;
}

TEST(AGaussianBlur, spreadsADotByTheSquaredTriangle)
{
    // Weights 1, 4, 9, 4, 1 (total 19): 255·9/19 = 120.8 → 121 across, 121·9/19 = 57.3 → 57 down.
    CDIBPtr dot = Grey(9, 9, 0);
    dot->GetScanLine(4)[4] = 255;
    CDIBPtr out = Blur(dot, 2);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(At(out, 4, 4), 57);
    EXPECT_EQ(At(out, 5, 4), Nearest(Nearest(255, 4, 19), 9, 19));
    EXPECT_EQ(At(out, 4, 5), Nearest(Nearest(255, 9, 19), 4, 19));
    EXPECT_EQ(At(out, 3, 4), At(out, 5, 4));
    EXPECT_EQ(At(out, 7, 4), 0) << "beyond the radius";
}

TEST(AGaussianBlur, clipsItsKernelAtTheEdgesOfASmallPicture)
{
    // 4 × 4, radius 10: the box averages are off (width below 5). A lit left
    // column: at x = 0 the taps weigh 121, 100, 81, 64.
    CDIBPtr p = Grey(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        p->GetScanLine(y)[0] = 255;
    CDIBPtr out = Blur(p, 10);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(At(out, 0, y), Nearest(255, 121, 366));
        EXPECT_EQ(At(out, 3, y), Nearest(255, 64, 366));
    }
}

TEST(AGaussianBlur, keepsFlatPicturesFlatInEveryDepthAndMethod)
{
    struct Case
    {
        int bits;
        BOOL grey16;
        int radius;
    } cases[] = {{8, FALSE, 3}, {8, FALSE, 30}, {24, FALSE, 3}, {24, FALSE, 300},
                 {16, TRUE, 5}, {16, TRUE, 60}, {64, FALSE, 2}, {64, FALSE, 50}};
    for (const Case& c : cases)
    {
        CDIBFactoryLock factory;
        CDIBPtr p = factory->GetDIB(23, 17, c.bits, c.bits == 8 ? 256 : 0, nullptr, nullptr, c.grey16);
        std::memset(p->GetBits(), 0x77, p->GetImageSize());
        CDIBPtr out = Blur(p, c.radius);
        ASSERT_FALSE(out.IsNull()) << c.bits << " " << c.radius;
        EXPECT_TRUE(AllBytes(out, 0x77)) << c.bits << " " << c.radius;
    }
}

TEST(AGaussianBlur, carriesTheFourthSampleOfDeepPixels)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(10, 10, 64, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            WORD* px = reinterpret_cast<WORD*>(p->GetScanLine(y)) + 4 * x;
            px[0] = px[1] = px[2] = static_cast<WORD>(x * 6000);
            px[3] = static_cast<WORD>(y * 1000 + x);
        }
    CDIBPtr out = Blur(p, 2);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(reinterpret_cast<WORD*>(out->GetScanLine(y))[4 * x + 3], y * 1000 + x);
    EXPECT_GT(reinterpret_cast<WORD*>(out->GetScanLine(5))[0], 0) << "the dark edge takes light";
}

TEST(AGaussianBlur, refusesRadiiItsMethodsCannotTake)
{
    CDIBPtr p = MakePicture(12, 12, 24);
    EXPECT_TRUE(Blur(p, 0, 0).IsNull()) << "radius 0 by the kernel";
    EXPECT_TRUE(Blur(MakePicture(5, 3, 24), 300).IsNull()) << "too low for boxes, too wide for the kernel";
    EXPECT_FALSE(Blur(MakePicture(6, 6, 24), 100).IsNull()) << "lowered to the smaller side";
    EXPECT_FALSE(Blur(MakePicture(6, 6, 24), 3, 0).IsNull()) << "the kernel takes small radii";
}

TEST(AGaussianBlur, givesTheSameBytesWhateverTheThreadCountAndStopsWhenAsked)
{
    CDIBPtr p = MakePicture(61, 47, 24);
    for (int radius : {3, 20})
    {
        IP_SetKernelThreads(1);
        CDIBPtr one = Blur(p, radius);
        IP_SetKernelThreads(4);
        CDIBPtr four = Blur(p, radius);
        IP_SetKernelThreads(0);
        ASSERT_FALSE(one.IsNull());
        EXPECT_TRUE(SamePixels(one, four)) << radius;
    }
    CGaussianBlurParams blur;
    blur.radius = 4;
    blur.progress = [](void*, int, int) { return 0; };
    EXPECT_TRUE(CGaussianBlur().Run(p, blur).IsNull());
}

// A picture's samples as whole numbers: 1, 3 or 4 a pixel of 8 or 16 bits,
// the first `used` of them blurred (a 64-bit pixel's fourth is carried).
struct SampleLayout
{
    explicit SampleLayout(int bits)
        : samples(bits == 64 ? 4 : (bits == 16 ? 1 : bits / 8)), used(bits == 64 ? 3 : samples),
          deep(bits == 16 || bits == 64)
    {
    }
    long long At(const CDIBPtr& p, int x, int y, int k) const
    {
        const BYTE* row = p->GetScanLine(y);
        return deep ? reinterpret_cast<const WORD*>(row)[x * samples + k] : row[x * samples + k];
    }
    int samples, used;
    bool deep;
};

// The blur with the kernels' thread count set for the run.
CDIBPtr BlurAt(const CDIBPtr& picture, int radius, int threads)
{
    IP_SetKernelThreads(threads);
    CDIBPtr out = Blur(picture, radius);
    IP_SetKernelThreads(0);
    return out;
}

// Every sample of the kernel method as the two passes of its definition
// compute it, one tap at a time: across each row, then down each column, each
// pass over the weights inside the picture and rounded to nearest. A table of
// depths and radii whose sums take 16, 32 bits, at one thread and at eight.
TEST(AGaussianBlur, givesEverySampleOfItsKernelsTwoPassesAtAnyThreadCount)
{
    struct Case
    {
        int bits;
        BOOL grey16;
        int radius;
    } cases[] = {{24, FALSE, 1}, {24, FALSE, 4}, {24, FALSE, 7}, {8, FALSE, 6}, {64, FALSE, 3}, {16, TRUE, 5}};
    for (const Case& c : cases)
    {
        const CDIBPtr picture = MakePicture(301, 233, c.bits, c.grey16);
        ASSERT_FALSE(picture.IsNull());
        const int w = picture->GetWidth(), h = picture->GetHeight();
        const SampleLayout layout(c.bits);
        const int samples = layout.samples, used = layout.used;
        auto sample = [&](const CDIBPtr& p, int x, int y, int k) { return layout.At(p, x, y, k); };
        auto weight = [&](int k) { return static_cast<long long>(c.radius + 1 - std::abs(k)) * (c.radius + 1 - std::abs(k)); };
        // The kernel's mean at i of a line of n values, the window clipped to the line.
        auto mean = [&](int n, int i, auto at) {
            long long sum = 0, total = 0;
            for (int t = -c.radius; t <= c.radius; ++t)
                if (i + t >= 0 && i + t < n)
                    sum += weight(t) * at(i + t), total += weight(t);
            return (sum + total / 2) / total;
        };
        auto index = [&](int x, int y, int k) { return (static_cast<size_t>(y) * w + x) * samples + k; };
        std::vector<long long> across(static_cast<size_t>(w) * h * samples), want(across.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < used; ++k)
                    across[index(x, y, k)] = mean(w, x, [&](int t) { return sample(picture, t, y, k); });
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < used; ++k)
                    want[index(x, y, k)] = mean(h, y, [&](int t) { return across[index(x, t, k)]; });
        for (int threads : {1, 8})
        {
            const CDIBPtr out = BlurAt(picture, c.radius, threads);
            ASSERT_FALSE(out.IsNull()) << c.bits << " bits, radius " << c.radius;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < used; ++k)
                        ASSERT_EQ(sample(out, x, y, k), want[index(x, y, k)])
                            << c.bits << " bits, radius " << c.radius << ", " << threads << " threads at " << x
                            << "," << y << " sample " << k;
        }
    }
}

// The box method as its definition computes it: four box averages across
// each row, then four down each column, radii r / 4 (the first r % 4 one
// more), each average over the values inside the line and rounded to nearest.
TEST(AGaussianBlur, givesEverySampleOfItsFourBoxAveragesEachWayAtAnyThreadCount)
{
    struct Case
    {
        int bits;
        BOOL grey16;
        int radius;
    } cases[] = {{24, FALSE, 13}, {8, FALSE, 9}, {64, FALSE, 22}, {16, TRUE, 50}, {64, FALSE, 140}, {24, FALSE, 200}};
    for (const Case& c : cases)
    {
        const CDIBPtr picture = MakePicture(203, 157, c.bits, c.grey16);
        ASSERT_FALSE(picture.IsNull());
        ASSERT_TRUE(CGaussianBlur::ChoosesBoxMethod(c.radius, 1, c.bits, 203, 157));
        const int w = picture->GetWidth(), h = picture->GetHeight();
        const SampleLayout layout(c.bits);
        const int samples = layout.samples, used = layout.used;
        auto sample = [&](const CDIBPtr& p, int x, int y, int k) { return layout.At(p, x, y, k); };
        const int r = std::min(c.radius, std::min(w, h));
        std::vector<int> radii(4, r / 4);
        for (int i = 0; i < r % 4; ++i)
            ++radii[i];
        auto boxes = [&](std::vector<long long> line) {
            const int n = static_cast<int>(line.size());
            for (int j : radii)
            {
                std::vector<long long> next(n);
                for (int i = 0; i < n; ++i)
                {
                    long long sum = 0, count = 0;
                    for (int t = std::max(0, i - j); t <= std::min(n - 1, i + j); ++t)
                        sum += line[t], ++count;
                    next[i] = (sum + count / 2) / count;
                }
                line = next;
            }
            return line;
        };
        std::vector<long long> want(static_cast<size_t>(w) * h * samples);
        for (int k = 0; k < used; ++k)
        {
            for (int y = 0; y < h; ++y)
            {
                std::vector<long long> line(w);
                for (int x = 0; x < w; ++x)
                    line[x] = sample(picture, x, y, k);
                line = boxes(line);
                for (int x = 0; x < w; ++x)
                    want[(static_cast<size_t>(y) * w + x) * samples + k] = line[x];
            }
            for (int x = 0; x < w; ++x)
            {
                std::vector<long long> line(h);
                for (int y = 0; y < h; ++y)
                    line[y] = want[(static_cast<size_t>(y) * w + x) * samples + k];
                line = boxes(line);
                for (int y = 0; y < h; ++y)
                    want[(static_cast<size_t>(y) * w + x) * samples + k] = line[y];
            }
        }
        for (int threads : {1, 8})
        {
            const CDIBPtr out = BlurAt(picture, c.radius, threads);
            ASSERT_FALSE(out.IsNull()) << c.bits << " bits, radius " << c.radius;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < samples; ++k)
                        ASSERT_EQ(sample(out, x, y, k),
                                  k < used ? want[(static_cast<size_t>(y) * w + x) * samples + k] : sample(picture, x, y, k))
                            << c.bits << " bits, radius " << c.radius << ", " << threads << " threads at " << x
                            << "," << y << " sample " << k;
        }
    }
}

// ---- the quadratic blur ---------------------------------------------------------------------

int QuadraticBlur(const CDIBPtr& in, const CDIBPtr& out, int radius, IP_ProgressCallback progress = nullptr,
                  void* data = nullptr)
{
    return IP_QuadraticBlur(in->GetInfoHeader(), in->GetBits(), out->GetInfoHeader(), out->GetBits(), radius,
                            progress, data, 0.2, 0.6);
}

CDIBPtr Like(const CDIBPtr& p)
{
    CDIBFactoryLock factory;
    return factory->GetDIB(p->GetWidth(), p->GetHeight(), p->GetBitCount(), p->GetBitCount() == 8 ? 256 : 0, nullptr,
                           nullptr, p->GetBitCount() == 16);
}

TEST(AQuadraticBlur, weighsOneFourOneAtRadiusOneAndBlursAColumnOnlyDownwards)
{
    CDIBPtr dot = Grey(5, 5, 0);
    dot->GetScanLine(2)[2] = 240;
    CDIBPtr out = Like(dot);
    ASSERT_EQ(QuadraticBlur(dot, out, 1), 1);
    EXPECT_EQ(At(out, 2, 2), Nearest(Nearest(240, 4, 6), 4, 6));
    EXPECT_EQ(At(out, 1, 2), Nearest(Nearest(240, 1, 6), 4, 6));
    EXPECT_EQ(At(out, 1, 1), Nearest(Nearest(240, 1, 6), 1, 6));
    EXPECT_EQ(At(out, 0, 2), 0) << "beyond the radius";

    // One column: the horizontal window holds the pixel alone.
    CDIBPtr column = Grey(1, 7, 0);
    column->GetScanLine(3)[0] = 200;
    CDIBPtr down = Like(column);
    ASSERT_EQ(QuadraticBlur(column, down, 1), 1);
    EXPECT_EQ(At(down, 0, 3), Nearest(200, 4, 6));
    EXPECT_EQ(At(down, 0, 2), Nearest(200, 1, 6));
    EXPECT_EQ(At(down, 0, 4), Nearest(200, 1, 6));
    EXPECT_EQ(At(down, 0, 1), 0);
}

TEST(AQuadraticBlur, isTheBlurFiltersKernelAndZeroesTheFourthSample)
{
    for (int bits : {8, 24, 64})
    {
        CDIBPtr p = MakePicture(37, 29, bits);
        CDIBPtr out = Like(p);
        ASSERT_EQ(QuadraticBlur(p, out, 5), 1) << bits;
        CDIBPtr filter = Blur(p, 5, /*fastMode=*/0);
        ASSERT_FALSE(filter.IsNull()) << bits;
        for (int y = 0; y < p->GetHeight(); ++y)
            for (int x = 0; x < p->GetWidth(); ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(SampleAt(out, x, y, c), SampleAt(filter, x, y, c)) << bits << " at " << x << "," << y;
        if (bits == 64)
            for (int y = 0; y < p->GetHeight(); ++y)
                for (int x = 0; x < p->GetWidth(); ++x)
                {
                    ASSERT_NE(reinterpret_cast<WORD*>(p->GetScanLine(y))[4 * x + 3], 0) << "the pattern fills it";
                    ASSERT_EQ(reinterpret_cast<WORD*>(out->GetScanLine(y))[4 * x + 3], 0) << x << "," << y;
                }
    }
}

TEST(AQuadraticBlur, refusesRadiiAndDepthsItCannotTakeAndReportsEachStageInHalfItsRange)
{
    CDIBPtr p = MakePicture(20, 10, 24);
    CDIBPtr out = Like(p);
    EXPECT_EQ(QuadraticBlur(p, out, 0), 0);
    EXPECT_EQ(QuadraticBlur(p, out, 249), 0);
    EXPECT_EQ(QuadraticBlur(p, out, 248), 1) << "the largest radius";
    CDIBPtr colours = MakePicture(20, 10, 32);
    CDIBPtr colourOut = Like(colours);
    EXPECT_EQ(QuadraticBlur(colours, colourOut, 2), 0) << "32 bits";

    struct Calls
    {
        std::vector<int> percents;
        size_t stopAt = 0;
    } calls;
    auto record = [](void* data, int done, int total) {
        auto* c = static_cast<Calls*>(data);
        EXPECT_EQ(total, 100);
        c->percents.push_back(done);
        return c->stopAt && c->percents.size() >= c->stopAt ? 0 : 1;
    };
    IP_SetKernelThreads(1);
    ASSERT_EQ(QuadraticBlur(p, out, 3, record, &calls), 1);
    ASSERT_EQ(calls.percents.size(), 20u) << "ten rows across, then the same ten down";
    EXPECT_EQ(calls.percents[0], static_cast<int>((0.2 + 0.4 / 20) * 100));
    EXPECT_EQ(calls.percents[9], 40) << "the rows end half way";
    EXPECT_EQ(calls.percents.back(), 60);
    EXPECT_TRUE(std::is_sorted(calls.percents.begin(), calls.percents.end()));
    calls = Calls{{}, 4};
    EXPECT_EQ(QuadraticBlur(p, out, 3, record, &calls), 0) << "stopped by the callback";
    IP_SetKernelThreads(0);
}

// ---- the blur beside libvips on real photographs ---------------------------------------------

// Largest difference, PSNR and the two means over the samples at least
// `margin` from every edge.
struct Comparison
{
    int largest = 0;
    double psnr = 0, oursMean = 0, theirsMean = 0;
};

Comparison Compare(const CDIBPtr& ours, const Ppm& theirs, int margin)
{
    Comparison result;
    double squares = 0, sumOurs = 0, sumTheirs = 0;
    long n = 0;
    for (int y = margin; y < theirs.height - margin; ++y)
        for (int x = margin; x < theirs.width - margin; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const int a = SampleAt(ours, x, y, c), b = theirs.At(x, y, c);
                result.largest = std::max(result.largest, std::abs(a - b));
                squares += double(a - b) * (a - b);
                sumOurs += a, sumTheirs += b, ++n;
            }
    const double top = theirs.maxValue;
    result.psnr = squares == 0 ? 99.0 : 10 * std::log10(top * top / (squares / n));
    result.oursMean = sumOurs / n, result.theirsMean = sumTheirs / n;
    return result;
}

TEST(AGaussianBlur, agreesWithLibvipsOnRealPhotographsInBothMethods)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        const char* depth = wide ? "16 bits" : "8 bits";
        const std::string in = folder.File("photo.ppm"), step = folder.File("step.v"),
                          rounded = folder.File("rounded.v"), result = folder.File("theirs.ppm");
        const std::string type = wide ? "ushort" : "uchar";
        Ppm photo;
        ASSERT_TRUE(PeerPhotograph(folder, wide, in, photo)) << depth;
        CDIBPtr picture = FromPpm(photo);
        const double level = wide ? 257.0 : 1.0; // one 8-bit level in the picture's samples

        struct Case
        {
            int radius, fastMode;
        } cases[] = {{3, 0}, {7, 0}, {20, 1}, {36, 1}};
        for (const Case& c : cases)
        {
            const bool box = CGaussianBlur::ChoosesBoxMethod(c.radius, c.fastMode, picture->GetBitCount(),
                                                             photo.width, photo.height);
            CDIBPtr ours = Blur(picture, c.radius, c.fastMode);
            ASSERT_FALSE(ours.IsNull()) << depth << " radius " << c.radius;
            // The spread of the method's own weights: the squared triangle, or four boxes.
            const std::vector<double> weights = box ? std::vector<double>() : SquaredTriangle(c.radius);
            double sigma = box ? 0.0 : Spread(weights);
            if (box)
            {
                double variance = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const int j = c.radius / 4 + (i < c.radius % 4 ? 1 : 0);
                    variance += j * (j + 1) / 3.0;
                }
                sigma = std::sqrt(variance);
            }
            if (!box)
            {
                // The same weights through convsep: equal within one level away from the edges.
                const std::string mask = folder.File("mask.mat");
                ASSERT_TRUE(WriteVipsMask(mask, weights));
                // In floating point, rounded once: the exact convolution.
                ASSERT_EQ(RunPeer("vips convsep " + in + " " + step + " " + mask + " --precision float && vips round " +
                                  step + " " + rounded + " rint && vips cast " + rounded + " " + result + " " + type),
                          0)
                    << depth;
                Ppm theirs;
                ASSERT_TRUE(ReadAnyPpm(result, theirs));
                EXPECT_LE(Compare(ours, theirs, c.radius).largest, 1)
                    << depth << " radius " << c.radius << " against convsep";
            }
            // A true Gaussian of that spread.
            std::ostringstream command;
            command << "vips gaussblur " << in << " " << step << " " << sigma
                    << " --precision float --min-ampl 0.001 && vips round " << step << " " << rounded
                    << " rint && vips cast " << rounded << " " << result << " " << type;
            ASSERT_EQ(RunPeer(command.str()), 0) << depth;
            Ppm theirs;
            ASSERT_TRUE(ReadAnyPpm(result, theirs));
            // Away from the border, where the two treat the picture's end apart (weights renormalised
            // here, edge pixels repeated there).
            const Comparison near = Compare(ours, theirs, static_cast<int>(std::ceil(3 * sigma)) + 1);
            EXPECT_GE(near.psnr, 40.0) << depth << " radius " << c.radius << (box ? " boxes" : " kernel");
            EXPECT_NEAR(near.oursMean, near.theirsMean, 0.5 * level)
                << depth << " radius " << c.radius << (box ? " boxes" : " kernel") << ": no drift";
        }

        // White stays white.
        const int top = wide ? 65535 : 255;
        CDIBPtr white = FromPpm(Ppm{photo.width, photo.height, top,
                                    std::vector<int>(static_cast<size_t>(photo.width) * photo.height * 3, top)});
        for (const Case& c : cases)
        {
            CDIBPtr out = Blur(white, c.radius, c.fastMode);
            ASSERT_FALSE(out.IsNull());
            int darkest = top;
            for (int y = 0; y < photo.height; ++y)
                for (int x = 0; x < photo.width; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        darkest = std::min(darkest, SampleAt(out, x, y, ch));
            EXPECT_EQ(darkest, top) << depth << " radius " << c.radius;
        }
    }
}

TEST(AnEmboss, lightsFlatPicturesAndBordersAtTheLightsHeight)
{
    CEmbossParams emboss;
    CDIBPtr out = CEmboss().Run(Grey(8, 8, 90), emboss);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(AllBytes(out, 66)) << "trunc(255.9 sin 15°)";
    out = CEmboss().Run(Grey(8, 2, 90), emboss);
    EXPECT_TRUE(AllBytes(out, 66)) << "two rows are both border rows";
    emboss.depth = 0;
    EXPECT_TRUE(CEmboss().Run(Grey(8, 8, 90), emboss).IsNull());
}

TEST(AnEmboss, shadesAnEdgeByWhereTheLightComesFrom)
{
    // Dark left half, bright right half; at the edge Nx = −765, Ny = 0, Nz = 102.
    CDIBPtr p = Grey(6, 5, 0);
    for (int y = 0; y < 5; ++y)
        std::memset(p->GetScanLine(y) + 3, 255, 3);
    struct Case
    {
        int azimuth;
        BYTE edge;
    } cases[] = {{0, 0}, {180, 253}};
    for (const Case& c : cases)
    {
        CEmbossParams emboss;
        emboss.azimuth = c.azimuth;
        CDIBPtr out = CEmboss().Run(p, emboss);
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(At(out, 2, 2), c.edge) << c.azimuth;
        EXPECT_EQ(At(out, 3, 2), c.edge) << c.azimuth;
        EXPECT_EQ(At(out, 1, 2), 66) << "flat";
    }
}

TEST(AnEmboss, turnsColourBackOnlyWhenAsked)
{
    CDIBPtr p = MakePicture(30, 30, 24);
    CEmbossParams emboss;
    EXPECT_EQ(CEmboss().Run(p, emboss)->GetBitCount(), 24);
    emboss.restoreFormat = 0;
    EXPECT_EQ(CEmboss().Run(p, emboss)->GetPixelFormat(), PF_GREY8);
    CDIBPtr tall = MakePicture(40, 300, 24);
    emboss.allowBands = 0;
    CDIBPtr whole = CEmboss().Run(tall, emboss);
    emboss.allowBands = 1;
    CDIBPtr banded = CEmboss().Run(tall, emboss);
    EXPECT_TRUE(SamePixels(whole, banded));
}

namespace
{
CBorderParams Record(int mode, int margin)
{
    CBorderParams b;
    b.borderMode = mode;
    b.backgroundColor = RGB(40, 80, 160);
    b.marginTop = b.marginBottom = b.marginLeft = b.marginRight = margin;
    b.bevelSize = 180;
    b.bevelStrength = 20;
    b.angle = 225;
    b.shadowDistance = 0.3;
    b.shadowOpacity = 60;
    b.shadowBlur = 30;
    return b;
}
} // namespace

TEST(ABorder, leavesThePictureAsItIsWithoutMarginsModeOrRim)
{
    CDIBPtr p = MakePicture(40, 30, 24);
    CBorderParams b = Record(0, 0);
    b.fullWidth = 40;
    b.fullHeight = 30;
    CDIBPtr out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(SamePixels(out, p));
    b.marginLeft = -300;
    b.marginRight = 100;
    out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetWidth(), 40 + CBorder::MarginPixels(40, 30, 100)) << "a negative margin adds nothing";
    EXPECT_EQ(At(out, 0, 0, 0), At(p, 0, 0, 0)) << "nor moves the picture";
}

TEST(ABorder, measuresMarginsAndRadiiFromThePicture)
{
    CBorderParams b = Record(2, 285);
    b.fullWidth = 170;
    b.fullHeight = 24;
    EXPECT_EQ(CBorder::MarginPixels(510, 72, 285), 27);
    EXPECT_EQ(CBorder::BevelRadius(b, 510, 72), 12);
    EXPECT_EQ(CBorder::RimRadius(b, 510, 72), 0);
    b.bevelSize = 0;
    EXPECT_EQ(CBorder::BevelRadius(b, 510, 72), 1) << "at least 1";
    b.bevelSize = 100000;
    b.fullWidth = b.fullHeight = 5000;
    EXPECT_EQ(CBorder::BevelRadius(b, 5000, 5000), 248) << "at most 248";
    b.edgeType = 1;
    EXPECT_TRUE(CBorder().Run(MakePicture(10, 10, 24), b).IsNull()) << "no edge picture";
}

TEST(ABorder, bevelsThePictureOnItsColour)
{
    CDIBPtr p = MakeUniform(120, 60, 24, {200, 200, 200});
    CBorderParams b = Record(2, 285);
    b.fullWidth = 120;
    b.fullHeight = 60;
    CDIBPtr out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    const int m = CBorder::MarginPixels(120, 60, 285);
    EXPECT_EQ(out->GetWidth(), 120 + 2 * m);
    EXPECT_EQ(out->GetHeight(), 60 + 2 * m);
    // The backdrop keeps its colour in the corner; the middle is the picture.
    EXPECT_EQ(At(out, 0, 0, 2), 40);
    EXPECT_EQ(At(out, 0, 0, 0), 160);
    const int cx = m + 60, row = m + 30;
    EXPECT_EQ(At(out, cx, row, 0), 200);
    // The rim is tinted: bluer than red somewhere on the picture's edge.
    bool tinted = false;
    for (int x = m; x < m + 120; ++x)
        tinted = tinted || At(out, x, m + 1, 0) > At(out, x, m + 1, 2) + 10;
    EXPECT_TRUE(tinted);
}

TEST(ABorder, dropsAShadowAwayFromTheLight)
{
    CDIBPtr p = MakeUniform(60, 60, 24, {255, 255, 255});
    CBorderParams b = Record(1, 400);
    b.fullWidth = b.fullHeight = 60;
    b.backgroundColor = RGB(255, 255, 255);
    b.shadowOpacity = 100;
    b.shadowDistance = 1.0;
    b.angle = 90;
    CDIBPtr out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    // Angle 90: θ = 0, the shadow moves d = 6 pixels down the rows (trunc(d cos θ)).
    const int m = CBorder::MarginPixels(60, 60, 400);
    int darkest = 255;
    for (int x = 0; x < out->GetWidth(); ++x)
    {
        const int top = out->GetHeight() - 1 - (m + 60 + 3); // just under the picture
        darkest = std::min<int>(darkest, At(out, x, top, 0));
    }
    EXPECT_LT(darkest, 200);
}

} // namespace blur_emboss_border_test
