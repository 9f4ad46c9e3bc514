// The noise removal's pieces: the neighbourhood median, the range-weighted
// mean, the Laplacian pyramid, and the pyramid noise removal itself.

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImagePyramid.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/imaging/RangeWeights.h"

#include "FilterTestImages.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace pyramid_noise_test {

using namespace testimages;

namespace
{
// Rows of a small grey picture held as vectors, and the centred row pointers
// the neighbourhood routines take.
struct GreyRows
{
    int width, height;
    std::vector<std::vector<int>> values; // storage order
    std::vector<std::vector<BYTE>> bytes;
    std::vector<const BYTE*> pointers;

    // Takes its size from the first row, so at least one row is needed, and assumes the others are
    // as long. The pointers are taken once the byte rows are built, and they point into this
    // object's own buffers; a copy of the object would still point into the original's.
    GreyRows(std::vector<std::vector<int>> rows) : width(int(rows[0].size())), height(int(rows.size())), values(rows)
    {
        for (const auto& r : rows)
            bytes.emplace_back(r.begin(), r.end());
        for (const auto& b : bytes)
            pointers.push_back(b.data());
    }
    // Gives the address of row y's entry inside the pointer table, so a routine reaches the row
    // above at index -1 and the row below at index 1. The table holds only height entries, which
    // is why y and the height are passed to the routines along with it.
    const BYTE* const* At(int y) const { return pointers.data() + y; }
};

// Builds a mask of (2r + 1) · (2r + 1) entries, row by row, with 1 where the offset lies within
// the radius. Disk(1) is 0 1 0, 1 1 1, 0 1 0, and Disk(2) has 13 ones out of 25. The centre is
// entry r · (2r + 1) + r, so 4 for radius 1.
std::vector<int> Disk(int r)
{
    std::vector<int> mask;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            mask.push_back(dx * dx + dy * dy <= r * r ? 1 : 0);
    return mask;
}
} // namespace

TEST(TheNeighbourhoodMedian, takesTheMedianOfItsRowColumnAndDiagonalMediansClampedAtTheBorders)
{
    // A lone bright speck goes; a line along the row stays (its row median is the line's value).
    GreyRows speck({{10, 10, 10, 10, 10}, {10, 10, 10, 10, 10}, {10, 10, 250, 10, 10}, {10, 10, 10, 10, 10},
                    {10, 10, 10, 10, 10}});
    EXPECT_EQ(IP_NeighbourhoodMedian8(speck.At(2), 2, 2, 5, 5), 10);
    GreyRows line({{10, 10, 10, 10, 10}, {10, 10, 10, 10, 10}, {200, 200, 200, 200, 200}, {10, 10, 10, 10, 10},
                   {10, 10, 10, 10, 10}});
    // m2 = median(200, row 200, second diagonal 10) = 200; m1 = median(200, 10, 10) = 10; median(200, 10, 200).
    EXPECT_EQ(IP_NeighbourhoodMedian8(line.At(2), 2, 2, 5, 5), 200);
    // At the corner the window repeats the first row and column: (0, 0) of a bright corner block.
    GreyRows corner({{90, 90, 10}, {90, 90, 10}, {10, 10, 10}});
    // Offsets of -1, 0 and 1 become coordinates 0, 0 and 1 in both directions, and these samples
    // are all 90, so the 10s further out are outvoted.
    EXPECT_EQ(IP_NeighbourhoodMedian8(corner.At(0), 0, 0, 3, 3), 90);
    const std::vector<WORD> wideRow = {1000, 60000, 1000};
    // The table has a single row pointer, so a vertical offset that was not clamped to the height
    // of 1 would read outside it. By the formula above, m1 = median(60000, column 60000, diagonal
    // 1000) = 60000 and m2 = median(60000, row 1000, diagonal 1000) = 1000, and the median of the
    // pixel and these two is 60000.
    const WORD* wideRows[1] = {wideRow.data()};
    // One row: the column (the pixel itself, repeated) outvotes the row and the diagonals.
    EXPECT_EQ(IP_NeighbourhoodMedian16(wideRows, 1, 0, 3, 1), 60000);
}

// The whole-row routines against the one-sample ones, every sample of noisy
// pictures from one pixel wide to wider than the widest disk, both depths.
TEST(TheNeighbourhoodRows, giveEverySampleTheOneSampleRoutinesGive)
{
    unsigned seed = 12345;
    // The comma first steps the generator, then yields 16 of its bits, 0 to 65535. Unsigned
    // arithmetic wraps by definition and the seed is fixed, so the same pictures come up on each
    // run and a failure can be repeated.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    RangeWeightTable bytes, words;
    // There is one table per depth, since the differences between samples reach 255 in one and
    // 65535 in the other. The shape settings are the same for both.
    bytes.Init(255);
    bytes.SetGaussian(12, 2.718281828459045, 0.08);
    words.Init(65535);
    words.SetGaussian(12, 2.718281828459045, 0.08);
    // Naming the first element as a pair fixes the list's type, and the other braces convert to
    // it. In the 1x1 picture each neighbour falls outside, the widths 4 and 5 are narrower than
    // the 7 samples of a radius 3 disk, 7 just equals them, and 33 leaves room for an interior.
    for (auto [w, h] : {std::pair{1, 1}, {4, 3}, {5, 5}, {7, 2}, {33, 17}})
    {
        std::vector<std::vector<BYTE>> b(h, std::vector<BYTE>(w));
        std::vector<std::vector<WORD>> v(h, std::vector<WORD>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Patches of near values beside noise, so weights of every size and a zero sum occur.
                const int base = ((x / 4 + y / 3) % 2) ? 200 : 40;
                // About one sample in seven is plain noise. The others lie at 40 to 48 or 200 to
                // 208, in patches 4 wide and 3 high. At 16 bits the largest patch value is 200 ·
                // 257 + 1999 = 53399, which still fits a WORD.
                const int n = next();
                b[y][x] = static_cast<BYTE>(n % 7 == 0 ? n % 256 : base + n % 9);
                v[y][x] = static_cast<WORD>(n % 7 == 0 ? n : base * 257 + n % 2000);
            }
        std::vector<const BYTE*> br;
        std::vector<const WORD*> vr;
        for (int y = 0; y < h; ++y)
            br.push_back(b[y].data()), vr.push_back(v[y].data());
        // One buffer of ints serves the four row routines in turn and is compared before the next
        // one overwrites it. Ints hold the samples of both depths.
        std::vector<int> row(w);
        for (int y = 0; y < h; ++y)
        {
            IP_NeighbourhoodMedianRow8(br.data() + y, y, w, h, row.data());
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(row[x], IP_NeighbourhoodMedian8(br.data() + y, x, y, w, h)) << w << "x" << h << " " << x << "," << y;
            IP_NeighbourhoodMedianRow16(vr.data() + y, y, w, h, row.data());
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(row[x], IP_NeighbourhoodMedian16(vr.data() + y, x, y, w, h)) << w << "x" << h << " " << x << "," << y;
            for (int r : {1, 2, 3})
            {
                // The mask must be built for the same radius that is passed beside it, because the
                // routine gets only a pointer and cannot know the mask's length.
                const std::vector<int> disk = Disk(r);
                bytes.WeightedMeanRow8(br.data() + y, y, w, h, r, disk.data(), row.data());
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(row[x], bytes.WeightedMean8(br.data() + y, x, y, w, h, r, disk.data()))
                        << w << "x" << h << " radius " << r << " at " << x << "," << y;
                words.WeightedMeanRow16(vr.data() + y, y, w, h, r, disk.data(), row.data());
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(row[x], words.WeightedMean16(vr.data() + y, x, y, w, h, r, disk.data()))
                        << w << "x" << h << " radius " << r << " at " << x << "," << y;
            }
        }
    }
}

// Expansion against its definition: every sample of the larger level moved by
// the weighed distances from the offset of the smaller level's samples that
// reach it (1, 8, 1 at an even coordinate, 5, 5 at an odd one, positions
// clamped to the level), over 100 with half added and truncated toward zero.
TEST(AnImagePyramid, expandsEveryLevelSampleByItsDefinition)
{
    unsigned seed = 99;
    // This generator is not masked, so it yields 24 bits, enough to cover the 65536 values of a
    // 16-bit sample after the remainder is taken.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    for (int bits : {8, 16})
        for (auto [sw, sh, w, h] : {std::tuple{7, 5, 13, 9}, {7, 5, 14, 10}, {1, 1, 2, 1}, {2, 3, 3, 5}, {33, 9, 66, 17}})
            for (bool add : {true, false})
            {
                CDIBFactoryLock factory;
                CDIBPtr small = bits == 8 ? factory->GetGreyDIB(sw, sh, nullptr)
                                          : factory->GetDIB(sw, sh, 16, 0, nullptr, nullptr, TRUE);
                CDIBPtr large = bits == 8 ? factory->GetGreyDIB(w, h, nullptr)
                                          : factory->GetDIB(w, h, 16, 0, nullptr, nullptr, TRUE);
                const int top = bits == 8 ? 255 : 65535, offset = bits == 8 ? ImagePyramid::kOffset8 : ImagePyramid::kOffset16;
                // Reading and writing go through this pair of lambdas, so the rest of the loop
                // works in ints and is the same for both depths.
                auto at = [&](const CDIBPtr& p, int x, int y) {
                    return bits == 8 ? int(p->GetScanLine(y)[x]) : int(reinterpret_cast<const WORD*>(p->GetScanLine(y))[x]);
                };
                auto put = [&](const CDIBPtr& p, int x, int y, int v) {
                    if (bits == 8)
                        p->GetScanLine(y)[x] = static_cast<BYTE>(v);
                    else
                        reinterpret_cast<WORD*>(p->GetScanLine(y))[x] = static_cast<WORD>(v);
                };
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x)
                        put(small, x, y, static_cast<int>(next() % (top + 1)));
                // ExpandInto changes the larger level in place, so its samples are kept here
                // first, row by row, at index y · w + x.
                std::vector<int> before;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        // The remainder by top, not top + 1, keeps the starting samples at or
                        // below top - 1, the highest value the result may take.
                        put(large, x, y, static_cast<int>(next() % top));
                        before.push_back(at(large, x, y));
                    }
                ASSERT_EQ(ImagePyramid::ExpandInto(small, large, add, nullptr, nullptr, 0, 1), 1);
                // Fills in the smaller level's positions and weights along one axis for coordinate
                // v, and returns how many count. The weights add up to 10 either way, so two axes
                // give the divisor 100. For v = 13 and size 7 the positions 6 and 7 both become 6,
                // which then carries the whole weight; for v = 0, sample 0 gets 1 + 8 = 9 and
                // sample 1 gets 1.
                auto reach = [](int v, int size, int (&pos)[3], int (&weight)[3]) {
                    const int i = v / 2;
                    const int n = v % 2 == 0 ? 3 : 2;
                    // The third odd entry only fills the array: its weight is 0 and the returned
                    // count of 2 leaves it out.
                    const int evenPos[3] = {i - 1, i, i + 1}, oddPos[3] = {i, i + 1, 0};
                    for (int k = 0; k < 3; ++k)
                    {
                        pos[k] = std::clamp(v % 2 == 0 ? evenPos[k] : oddPos[k], 0, size - 1);
                        weight[k] = v % 2 == 0 ? (k == 1 ? 8 : 1) : (k < 2 ? 5 : 0);
                    }
                    return n;
                };
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        int rp[3], rw[3], cp[3], cw[3];
                        const int rn = reach(y, sh, rp, rw), cn = reach(x, sw, cp, cw);
                        int sum = 0;
                        // The weights of the two axes multiply. The sum stays within 100 · 65535,
                        // so an int holds it at both depths.
                        for (int a = 0; a < rn; ++a)
                            for (int b = 0; b < cn; ++b)
                                sum += rw[a] * cw[b] * (at(small, cp[b], rp[a]) - offset);
                        // Truncation toward zero makes the two signs round differently: a sum of
                        // 150 gives 200 / 100 = 2, while -150 gives -100 / 100 = -1. A shift or a
                        // floor in its place would give other results for negative sums.
                        const int e = (sum + 50) / 100;
                        const int was = before[static_cast<size_t>(y) * w + x];
                        // The upper limit is top - 1, so 254 or 65534, and a larger level
                        // therefore does not reach the full white of its depth.
                        const int want = std::clamp(add ? was + e : was - e, 0, top - 1);
                        ASSERT_EQ(at(large, x, y), want) << bits << " bits " << sw << "x" << sh << " to " << w << "x" << h
                                                         << (add ? " adding" : " taking") << " at " << x << "," << y;
                    }
            }
}

TEST(ARangeWeightTable, weighsNeighboursByTheirDifferenceAndFallsBackToTheMedian)
{
    RangeWeightTable table;
    table.Init(255);
    table.SetStep(10);
    const std::vector<int> disk = Disk(2);
    // Within 10 of the centre 100: 95, 105 and 100s count, 200 is ignored.
    GreyRows mixed({{100, 100, 100, 100, 100}, {100, 95, 100, 105, 100}, {100, 100, 100, 200, 200},
                    {100, 100, 100, 100, 100}, {100, 100, 100, 100, 100}});
    // The disk covers 13 samples. The two 200s drop out and the other eleven add up to 95 + 105 +
    // 9 · 100 = 1100, which over 11 is 100. With the 200s counted the mean would be 1500 / 13,
    // about 115.
    EXPECT_EQ(table.WeightedMean8(mixed.At(2), 2, 2, 5, 5, 2, disk.data()), 100);
    GreyRows flat({{77, 77, 77}, {77, 77, 77}, {77, 77, 77}});
    // Only part of the radius 2 disk lies inside the 3x3 picture here. The sum has to be divided
    // by the weights that took part, or a flat picture would change along its borders.
    EXPECT_EQ(table.WeightedMean8(flat.At(0), 0, 0, 3, 3, 2, disk.data()), 77) << "a clipped corner window";
    EXPECT_EQ(table.Weight(0, 255), 0) << "the table reaches a difference of -255";
    EXPECT_EQ(table.Weight(255, 0), 0);
    EXPECT_EQ(table.Weight(5, 0), 1);

    // A narrow Gaussian: a difference of 255 weighs 0 both ways, so a window
    // of only far samples gives the median's answer.
    table.SetGaussian(12, 2.718281828459045, 0.05);
    EXPECT_EQ(table.Weight(0, 0), 4096);
    EXPECT_EQ(table.Weight(255, 0), 0);
    EXPECT_EQ(table.Weight(0, 255), 0);
    GreyRows far({{255, 255, 255}, {255, 0, 255}, {255, 255, 255}});
    const std::vector<int> centreless = [] {
        std::vector<int> m = Disk(1);
        // With the centre left in, its own difference of 0 would weigh 4096 and the mean would be
        // its value, 0. Without it the four neighbours all weigh 0, and the median's answer is
        // 255, so the two outcomes can be told apart.
        m[4] = 0; // the centre does not take part
        return m;
    }();
    EXPECT_EQ(table.WeightedMean8(far.At(1), 1, 1, 3, 3, 1, centreless.data()),
              IP_NeighbourhoodMedian8(far.At(1), 1, 1, 3, 3));

    table.SetPower(12, 4.0, 2.0);
    // A difference of 8 over 4 gives (2 + 1) to the power -2, or 1/9, and 4096 / 9 truncates to
    // 455.
    EXPECT_EQ(table.Weight(8, 0), static_cast<int>(std::pow(8 / 4.0 + 1, -2.0) * 4096));
    // The same table can be set up again for another range. A maximum difference of 64 means that
    // each row is read from index 0 up to and including 64.
    table.Init(64);
    table.SetGaussian2D(12, 2.718281828459045, 0.5, 1.0, 2);
    EXPECT_EQ(table.kind, RangeWeightTable::kTwoDimensional);
    EXPECT_EQ(table.Row2D(0, 0)[0], 4096);
    // The 5 is 2 · 2 + 1 · 1, the squared distance of the offset. At difference 0 only the
    // distance counts: exp(-0.625) · 4096 truncates to 2192.
    EXPECT_EQ(table.Row2D(2, 1)[0], static_cast<int>(std::exp(-5.0 / 4 / 2) * 4096));
    // At offset (0, 0) only the difference counts. The largest one, 64 of 64, gives exp(-4) ·
    // 4096, which truncates to 75.
    EXPECT_EQ(table.Row2D(0, 0)[64], static_cast<int>(std::exp(-1.0 / 0.25) * 4096)) << "d = n";
}

namespace
{
// Fills a grey picture from a function of the coordinates. The parameter is a plain function
// pointer, so only lambdas without captures fit, and what they need must be written inside them.
// Values are cut to the depth without clamping, so the function has to stay in range.
CDIBPtr GreyPicture(int width, int height, int bits, int (*value)(int x, int y))
{
    CDIBFactoryLock factory;
    CDIBPtr p = bits == 8 ? factory->GetGreyDIB(width, height, nullptr)
                          : factory->GetDIB(width, height, 16, 0, nullptr, nullptr, TRUE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (bits == 8)
                p->GetScanLine(y)[x] = static_cast<BYTE>(value(x, y));
            else
                reinterpret_cast<WORD*>(p->GetScanLine(y))[x] = static_cast<WORD>(value(x, y));
        }
    return p;
}
} // namespace

TEST(AnImagePyramid, reducesByTheFiveTapKernelAndRefusesWhatItCannotReduce)
{
    CDIBPtr three = GreyPicture(3, 3, 8, [](int x, int y) { return x == 1 && y == 1 ? 200 : 0; });
    // Three samples reduce to two, half rounded up. The weights 1, 8, 1 and 5, 5 of the expansion
    // interleave to 1, 5, 8, 5, 1, whose sum of 20, squared, is the 400 used below. The expected
    // value is 5000 / 400 = 12.5, rounded up to 13.
    CDIBPtr reduced = ImagePyramid::Reduce(three, nullptr, nullptr, 0, 1);
    ASSERT_FALSE(reduced.IsNull());
    EXPECT_EQ(reduced->GetWidth(), 2);
    EXPECT_EQ(reduced->GetHeight(), 2);
    // (0, 0): the centre (1, 1) is at offset +1 both ways: 5 · 5 · 200 / 400, rounded.
    EXPECT_EQ(reduced->GetScanLine(0)[0], (25 * 200 + 200) / 400);
    // (1, 1): offset -1 both ways around 2 (clamped to 2): 25 again.
    EXPECT_EQ(reduced->GetScanLine(1)[1], (25 * 200 + 200) / 400);
    CDIBPtr thin = GreyPicture(1, 5, 8, [](int, int) { return 9; });
    // A picture one pixel wide cannot be reduced, even though it is 5 high. The refusal is a null
    // picture from Reduce, and 0 with no levels kept from BuildGaussian.
    EXPECT_TRUE(ImagePyramid::Reduce(thin, nullptr, nullptr, 0, 1).IsNull());
    ImagePyramid pyramid;
    EXPECT_EQ(pyramid.BuildGaussian(thin->GetInfoHeader(), thin->GetBits(), 2, nullptr, nullptr, 0, 1), 0);
    EXPECT_EQ(pyramid.GetCount(), 0);
    CDIBPtr colour = MakePicture(8, 8, 24);
    EXPECT_EQ(pyramid.BuildGaussian(colour->GetInfoHeader(), colour->GetBits(), 2, nullptr, nullptr, 0, 1), 0);
    // The same object can still be used after the two refusals above. With two levels built, index
    // 1 is the last that SetLevel accepts.
    EXPECT_EQ(pyramid.Build(three->GetInfoHeader(), three->GetBits(), 2, nullptr, nullptr, 0, 1), 1);
    EXPECT_EQ(pyramid.SetLevel(2, three), 0) << "index = count";
    EXPECT_EQ(pyramid.SetLevel(1, three), 1);
}

TEST(AnImagePyramid, collapsesBackToThePictureItWasBuiltFromInBothDepths)
{
    // The samples run from 60 to 149 in 8 bits and from 9000 to 38999 in 16. They stay well below
    // the top of their depth, so the limit of one below the top does not touch them and the
    // rebuilt picture can be compared exactly.
    for (int bits : {8, 16})
    {
        // Smooth enough that no detail exceeds the offset.
        CDIBPtr picture = bits == 8 ? GreyPicture(97, 61, 8, [](int x, int y) { return 60 + (x * 2 + y) % 90; })
                                    : GreyPicture(97, 61, 16, [](int x, int y) { return 9000 + (x * 400 + y * 97) % 30000; });
        ImagePyramid pyramid;
        ASSERT_EQ(pyramid.Build(picture->GetInfoHeader(), picture->GetBits(), 5, nullptr, nullptr, 0, 1), 1);
        ASSERT_EQ(pyramid.GetCount(), 5);
        EXPECT_EQ(pyramid.GetLevel(4)->GetWidth(), 7) << "97 → 49 → 25 → 13 → 7";
        // The height halves upward just as the width does: 61, 31, 16, 8, 4.
        EXPECT_EQ(pyramid.GetLevel(4)->GetHeight(), 4);
        const int offset = bits == 8 ? ImagePyramid::kOffset8 : ImagePyramid::kOffset16;
        EXPECT_NEAR(SampleAt(pyramid.GetLevel(0), 50, 30, 0), offset, offset / 2) << "a detail level sits at the offset";
        // Collapsing uses up the pyramid: of its five levels only one is left afterwards, so
        // whatever is to be read from the detail levels must be read before this.
        CDIBPtr rebuilt = pyramid.CollapseAll(nullptr, nullptr, 0, 1);
        ASSERT_FALSE(rebuilt.IsNull());
        EXPECT_EQ(pyramid.GetCount(), 1);
        // Equality is exact, not approximate. ExpandInto takes off and adds the same rounded
        // amount for the same smaller level, so the rounding cancels out.
        EXPECT_TRUE(SamePixels(rebuilt, picture)) << bits;
    }
    // A pixel that would collapse to the top comes back one below it.
    CDIBPtr white = GreyPicture(8, 8, 8, [](int, int) { return 255; });
    ImagePyramid pyramid;
    ASSERT_EQ(pyramid.Build(white->GetInfoHeader(), white->GetBits(), 2, nullptr, nullptr, 0, 1), 1);
    CDIBPtr back = pyramid.CollapseAll(nullptr, nullptr, 0, 1);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back->GetScanLine(3)[3], 254);
}

TEST(AnImagePyramid, givesTheSameLevelsOnOneThreadOrManyAndStopsWhenAsked)
{
    CDIBPtr picture = GreyPicture(130, 90, 8, [](int x, int y) { return (x * 7 + y * 3) % 256; });
    ImagePyramid one, many;
    IP_SetKernelThreads(1);
    ASSERT_EQ(one.Build(picture->GetInfoHeader(), picture->GetBits(), 4, nullptr, nullptr, 0, 1), 1);
    // The thread count is a global setting that lasts from call to call, hence the change before
    // each build and the 0 after the last one.
    IP_SetKernelThreads(6);
    ASSERT_EQ(many.Build(picture->GetInfoHeader(), picture->GetBits(), 4, nullptr, nullptr, 0, 1), 1);
    IP_SetKernelThreads(0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SamePixels(one.GetLevel(i), many.GetLevel(i))) << i;
    ImagePyramid stopped;
    // A progress callback that returns 0 asks for a stop. Build then reports 0 and leaves no
    // levels behind, so a caller does not meet a half-built pyramid.
    EXPECT_EQ(stopped.Build(picture->GetInfoHeader(), picture->GetBits(), 4, [](void*, int, int) { return 0; },
                            nullptr, 0, 1),
              0);
    EXPECT_EQ(stopped.GetCount(), 0);
}

// ---- the pyramid noise removal --------------------------------------------------------------

namespace
{
// The default table with the two amounts and a scale.
CPyramidNoiseRemovalParams FilterDefaults(double luminance, double colour, double scale = 1.0)
{
    CPyramidNoiseRemovalParams p;
    p.scale = scale, p.luminanceAmount = luminance, p.colorAmount = colour;
    return p;
}

CDIBPtr GreyOfPpm(const Ppm& ppm)
{
    return FromPpm(ppm, /*grey=*/true);
}

// Gives the peak signal-to-noise ratio in decibels over the three channels; higher means closer to
// b. An error of 8 in each sample at a top of 255 gives 10 · log10(65025 / 64), about 30 dB.
// Picture a must be at least as large as b and on the same sample scale, since b's maximum sets
// the peak.
double Psnr(const CDIBPtr& a, const Ppm& b)
{
    double squares = 0;
    long n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const double d = SampleAt(a, x, y, c) - b.At(x, y, c);
                squares += d * d, ++n;
            }
    const double top = b.maxValue;
    return 10 * std::log10(top * top / (squares / n));
}
} // namespace

TEST(ThePyramidNoiseRemoval, movesItsSettingsToTheCoarserLevelsAPreviewStandsFor)
{
    CPyramidNoiseLevel luma[5], chroma[5];
    CPyramidNoiseRemovalParams p = FilterDefaults(1.0, 0.5, 0.25);
    ASSERT_TRUE(CPyramidNoiseRemoval::EffectiveLevels(p, luma, chroma));
    // 0.25: levels 2 and 3 act on detail levels 0 and 1, their thresholds and sigmas times 2.
    EXPECT_DOUBLE_EQ(luma[0].coringThreshold, 12 * 2.0);
    EXPECT_DOUBLE_EQ(luma[1].coringThreshold, 6 * 2.0);
    EXPECT_DOUBLE_EQ(luma[0].strength, 0.8 * 0.5) << "times the blend";
    EXPECT_DOUBLE_EQ(chroma[0].sigma, 0.4 * 0.5 * 2.0);
    // 2.5 truncates to 2, and with one added there are 3 passes.
    EXPECT_EQ(chroma[0].passes, static_cast<int>(5 * 0.5) + 1);
    // The slots that no table level moves into must come out as doing nothing. The same two arrays
    // are filled again by the calls below, so settings left over from an earlier call would show
    // up in the later checks.
    for (int k : {2, 3, 4})
    {
        EXPECT_EQ(luma[k].coringThreshold, 0) << k;
        EXPECT_EQ(chroma[k].passes, 0) << k;
    }
    p.scale = 0.5;
    ASSERT_TRUE(CPyramidNoiseRemoval::EffectiveLevels(p, luma, chroma));
    EXPECT_DOUBLE_EQ(luma[0].coringThreshold, 50 * 2.0);
    EXPECT_DOUBLE_EQ(luma[0].medianStrength, 0.0) << "level 1's";
    p.scale = 1.0;
    ASSERT_TRUE(CPyramidNoiseRemoval::EffectiveLevels(p, luma, chroma));
    EXPECT_DOUBLE_EQ(luma[0].medianStrength, 0.5) << "times the blend, at most 1";

    // Below an eighth the very input comes back.
    CDIBPtr picture = MakePicture(40, 30, 24);
    CPyramidNoiseRemoval filter;
    // Both amounts are at 1 here, so it is the scale of 0.1, below 0.125, that turns the filter
    // off. The comparison is of the pointers: the input itself is returned, not an equal copy.
    CPyramidNoiseRemovalParams tiny = FilterDefaults(1, 1, 0.1);
    EXPECT_TRUE(filter.RunBasic(picture, tiny) == picture);
}

TEST(ThePyramidNoiseRemoval, coresSmallDetailsTowardTheMiddleAndLeavesLargeOnes)
{
    // Below the threshold t, a distance d from the middle becomes d · d / t, with half of t added
    // for rounding. For 6 and 12 that is 42 / 12, truncated to 3. At d = t the curve gives t
    // again, so there is no jump where the unchanged samples begin. In 16 bits the threshold is
    // scaled by 256: 1536 becomes 768.
    struct Case
    {
        int bits, sample, expected;
    } cases[] = {
        {8, 127 + 6, 127 + 3},      // (36 + 6) / 12
        {8, 127 - 6, 127 - 3},
        {8, 127 + 12, 127 + 12},    // at the threshold: unchanged
        {8, 127 + 40, 127 + 40},
        {8, 127, 127},
        {16, 32767 + 6 * 256, 32767 + (6 * 256 * 6 * 256 + 12 * 128) / (12 * 256)},
        {16, 32767 + 12 * 256, 32767 + 12 * 256},
    };
    for (const Case& c : cases)
    {
        // The picture starts black and is filled by the loop below, because the function passed to
        // GreyPicture cannot capture the sample of the case.
        CDIBPtr level = GreyPicture(3, 2, c.bits, [](int, int) { return 0; });
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                if (c.bits == 8)
                    level->GetScanLine(y)[x] = static_cast<BYTE>(c.sample);
                else
                    reinterpret_cast<WORD*>(level->GetScanLine(y))[x] = static_cast<WORD>(c.sample);
        CPyramidNoiseRemoval::CoreLevel(level, 12.0, 1.0);
        EXPECT_EQ(SampleAt(level, 1, 1, 0), c.expected) << c.bits << " " << c.sample;
    }
    // Half strength: half way between the sample and its target, truncated.
    CDIBPtr half = GreyPicture(1, 1, 8, [](int, int) { return 127 + 6; });
    // The level is changed in place. The blend is 0.5 · 133 + 0.5 · 130 = 131.5, which is stored
    // as 131.
    CPyramidNoiseRemoval::CoreLevel(half, 12.0, 0.5);
    EXPECT_EQ(half->GetScanLine(0)[0], static_cast<int>(0.5 * 133 + 0.5 * 130));
}

TEST(ThePyramidNoiseRemoval, smoothsByRangeWeightsAlikeInBothDepthsAndKeepsFlatPictures)
{
    CDIBPtr flat = GreyPicture(20, 20, 8, [](int, int) { return 99; });
    CDIBPtr same = CPyramidNoiseRemoval::RangeWeightedPass(flat, 1.0, 0.8, 2, nullptr, nullptr, 0, 0);
    ASSERT_FALSE(same.IsNull());
    EXPECT_TRUE(SamePixels(same, flat));

    // An edge of 120 levels with a little noise on both sides: the noise goes,
    // the edge stays, and the 16-bit twin (samples · 257) comes out the same.
    auto value = [](int x, int y) { return (x < 16 ? 60 : 180) + ((x * 7 + y * 13) % 9) - 4; };
    CDIBPtr narrow = GreyPicture(32, 24, 8, value);
    CDIBPtr wide = GreyPicture(32, 24, 16, [](int x, int y) {
        return ((x < 16 ? 60 : 180) + ((x * 7 + y * 13) % 9) - 4) * 257;
    });
    CDIBPtr a = CPyramidNoiseRemoval::RangeWeightedPass(narrow, 1.0, 0.8, 3, nullptr, nullptr, 0, 0);
    CDIBPtr b = CPyramidNoiseRemoval::RangeWeightedPass(wide, 1.0, 0.8, 3, nullptr, nullptr, 0, 0);
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(b.IsNull());
    int largest = 0;
    double spreadBefore = 0, spreadAfter = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // Dividing by 257 brings the 16-bit result back to the 8-bit scale. The two depths
            // round at different steps, so a difference of one level is allowed.
            largest = std::max(largest, std::abs(SampleAt(b, x, y, 0) / 257 - SampleAt(a, x, y, 0)));
            // Columns 3 to 11 keep clear of both the left border and the edge at column 16, so the
            // spread around 60 measures the noise alone.
            if (x >= 3 && x < 12)
            {
                spreadBefore += std::abs(SampleAt(narrow, x, y, 0) - 60);
                spreadAfter += std::abs(SampleAt(a, x, y, 0) - 60);
            }
        }
    EXPECT_LE(largest, 1) << "one sigma, one set of weights in both depths";
    EXPECT_LT(spreadAfter, spreadBefore / 2) << "the noise is smoothed";
    // Columns 15 and 16 are the two sides of the edge. The limits allow 6 levels beyond the noise
    // on each side, while a plain mean across the edge would pull both toward 120 and fail.
    EXPECT_LE(SampleAt(a, 15, 10, 0), 70) << "the dark side of the edge stays dark";
    EXPECT_GE(SampleAt(a, 16, 10, 0), 170);
}

TEST(ThePyramidNoiseRemoval, withItsDefaultsGivesTheLuminanceOnlyTheMedianBlendAtFullSize)
{
    TempFolder folder;
    Ppm photo;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), photo));
    const CDIBPtr grey = GreyOfPpm(photo);
    CPyramidNoiseLevel luma[5], chroma[5];
    // Both amounts are 0, yet the luminance table still carries its median strength of 0.5, the
    // same value that is passed to MedianBlend below.
    ASSERT_TRUE(CPyramidNoiseRemoval::EffectiveLevels(FilterDefaults(0, 0), luma, chroma));
    CDIBPtr ours = CPyramidNoiseRemoval::GreyKernel(grey, luma, false, nullptr, nullptr, 0, 1);
    CDIBPtr median = CPyramidNoiseRemoval::MedianBlend(grey, 0.5, nullptr, nullptr, 0, 0);
    ASSERT_FALSE(ours.IsNull());
    ASSERT_FALSE(median.IsNull());
    EXPECT_TRUE(SamePixels(ours, median)) << "the pyramid rebuilds exactly";
    // Without this, two routines that both returned the input untouched would pass the comparison
    // above.
    EXPECT_FALSE(SamePixels(ours, grey));
    EXPECT_TRUE(CPyramidNoiseRemoval::GreyKernel(grey, chroma, false, nullptr, nullptr, 0, 1) == grey)
        << "the chroma table does nothing";
}

TEST(ThePyramidNoiseRemoval, raisesTheSignalToNoiseOfANoisedCameraPicture)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        const char* depth = wide ? "16 bits" : "8 bits";
        const std::string clean = folder.File("clean.ppm"), noisy = folder.File("noisy.ppm");
        // The CR2 developed; 8 bits by scaling its 16-bit samples down.
        Ppm photo;
        ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/true, clean, photo));
        const std::string type = wide ? "ushort" : "uchar";
        const std::string source = folder.File("source.v");
        ASSERT_EQ(RunPeer(wide ? "vips copy " + clean + " " + source
                               : "vips shift " + clean + " " + source + " -8 2>/dev/null || vips linear " + clean +
                                     " " + folder.File("l.v") + " 0.00389105 0 && vips cast " + folder.File("l.v") +
                                     " " + source + " uchar"),
                  0);
        ASSERT_EQ(RunPeer("vips cast " + source + " " + clean + " " + type), 0);
        // The reference is read again after the cast, so the picture the results are measured
        // against is the very one the noise is added to, at the depth of this round.
        ASSERT_TRUE(ReadAnyPpm(clean, photo));
        // Scaling by 257 makes the noise equally strong relative to the top at both depths, so one
        // required gain serves both.
        const double sigma = wide ? 8.0 * 257 : 8.0;
        // A single band of noise is joined three times, so the three channels of a pixel get the
        // same error. The sum is then cast back to the sample type, which clips what falls outside
        // its range.
        ASSERT_EQ(RunPeer("vips gaussnoise " + folder.File("n.v") + " " + std::to_string(photo.width) + " " +
                          std::to_string(photo.height) + " --sigma " + std::to_string(sigma) +
                          " --mean 0 && vips bandjoin \"" + folder.File("n.v") + " " + folder.File("n.v") + " " +
                          folder.File("n.v") + "\" " + folder.File("n3.v") + " && vips add " + clean + " " +
                          folder.File("n3.v") + " " + folder.File("sum.v") + " && vips cast " + folder.File("sum.v") +
                          " " + noisy + " " + type),
                  0);
        Ppm dirty;
        ASSERT_TRUE(ReadAnyPpm(noisy, dirty));
        CDIBPtr picture = FromPpm(dirty);
        CPyramidNoiseRemoval filter;
        CPyramidNoiseRemovalParams p = FilterDefaults(1.0, 1.0);
        p.allowConvert = 0; // 64-bit pictures straight to the filter
        CDIBPtr cleaned = filter.Run(picture, p);
        ASSERT_FALSE(cleaned.IsNull()) << depth;
        const double before = Psnr(picture, photo), after = Psnr(cleaned, photo);
        // A gain of 1 dB means that the mean squared error falls by about a fifth.
        EXPECT_GE(after, before + 1.0) << depth << ": " << before << " dB before";
    }
}

TEST(ThePyramidNoiseRemoval, givesTheSameBytesOnOneThreadOrManyAndStopsWhenAsked)
{
    CDIBPtr picture = MakePicture(90, 70, 24);
    CPyramidNoiseRemovalParams p = FilterDefaults(1.0, 1.0);
    CPyramidNoiseRemoval filter;
    IP_SetKernelThreads(1);
    CDIBPtr one = filter.Run(picture, p);
    IP_SetKernelThreads(8);
    CDIBPtr eight = filter.Run(picture, p);
    IP_SetKernelThreads(0);
    ASSERT_FALSE(one.IsNull());
    EXPECT_TRUE(SamePixels(one, eight));
    // The filter must have changed something, or equal results from one and eight threads would
    // prove nothing.
    EXPECT_FALSE(SamePixels(one, picture));
    p.progress = [](void*, int, int) { return 0; };
    // When the progress callback returns 0 the result is a null picture, neither the input nor a
    // partly filtered one, so callers that pass a callback have to check for null.
    EXPECT_TRUE(filter.Run(picture, p).IsNull());
}

} // namespace pyramid_noise_test
