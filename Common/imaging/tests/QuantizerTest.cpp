#include "Common/imaging/ColorCubeQuantizer.h"
#include "Common/imaging/MedianCutQuantizer.h"

#include "PeerImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace quantizer_test {

TEST(AColourCube, splitsTheRequestedColoursIntoLevels)
{
    struct Case
    {
        int requested;
        int blue, green, red;
    };
    const Case cases[] = {{240, 5, 8, 6}, {256, 6, 7, 6}, {255, 6, 7, 6}, {8, 2, 2, 2}, {7, 0, 0, 0},
                          {2, 0, 0, 0},   {27, 3, 3, 3},  {12, 2, 3, 2}, {18, 2, 3, 3}, {257, 0, 0, 0}};
    for (const auto& c : cases)
    {
        CColorCubeQuantizer cube(c.requested, 0, 4, 24, nullptr);
        EXPECT_EQ(cube.GetLevels(0), c.blue) << c.requested;
        EXPECT_EQ(cube.GetLevels(1), c.green) << c.requested;
        EXPECT_EQ(cube.GetLevels(2), c.red) << c.requested;
        RGBQUAD map[256];
        EXPECT_EQ(cube.GetColorMap(map), c.blue * c.green * c.red) << c.requested;
    }
}

TEST(AColourCube, numbersItsColoursBlueMajorWithEvenlySpreadLevels)
{
    CColorCubeQuantizer cube(240, 0, 4, 24, nullptr);
    RGBQUAD map[256];
    ASSERT_EQ(cube.GetColorMap(map), 240);
    std::set<std::tuple<int, int, int>> distinct;
    for (int i = 0; i < 240; ++i)
    {
        const int b = i / 48, g = (i / 6) % 8, r = i % 6;
        EXPECT_EQ(map[i].rgbBlue, (b * 255 + 2) / 4) << i;
        EXPECT_EQ(map[i].rgbGreen, (g * 255 + 3) / 7) << i;
        EXPECT_EQ(map[i].rgbRed, (r * 255 + 2) / 5) << i;
        EXPECT_EQ(map[i].rgbReserved, 0);
        distinct.insert({map[i].rgbBlue, map[i].rgbGreen, map[i].rgbRed});
    }
    EXPECT_EQ(distinct.size(), 240u);
    EXPECT_EQ(map[239].rgbBlue, 255);
    EXPECT_EQ(map[239].rgbRed, 255);
}

TEST(AColourCube, mapsEachComponentToTheLevelWhoseIntervalHoldsIt)
{
    CColorCubeQuantizer two(8, 0, 4, 24, nullptr); // two levels per component
    for (int v = -255; v <= 510; ++v)
        EXPECT_EQ(two.GetIndexContribution(2, v), v <= 128 ? 0 : 1) << v;
    EXPECT_EQ(two.GetIndexContribution(0, 129), 4); // blue carries the stride green × red
    // Every level interval lies around its output value.
    CColorCubeQuantizer cube(240, 0, 4, 24, nullptr);
    const int stride[3] = {48, 6, 1};
    for (int c = 0; c < 3; ++c)
    {
        const int n = cube.GetLevels(c);
        const double step = 255.0 / (n - 1);
        for (int v = 0; v < 256; ++v)
        {
            const int level = cube.GetIndexContribution(c, v) / stride[c];
            ASSERT_GE(level, 0);
            ASSERT_LT(level, n);
            EXPECT_LE(std::abs(v - cube.GetMapValue(c, level * stride[c])), step / 2 + 1) << c << " " << v;
        }
    }
}

namespace
{
std::vector<BYTE> FlatRow(int width, BYTE b, BYTE g, BYTE r)
{
    std::vector<BYTE> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x)
    {
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
    }
    return row;
}
} // namespace

TEST(AColourCube, keepsTheMeanColourOfFlatAreasWhenDithering)
{
    // Modes 1 (ordered) and 2 (error diffusion) on flat areas of a coarse cube:
    // the mean of the mapped colours stays near the input colour.
    struct Case
    {
        int mode;
        BYTE b, g, r;
    };
    const Case cases[] = {{1, 100, 30, 200}, {1, 17, 240, 128}, {2, 100, 30, 200}, {2, 17, 240, 128}};
    const int width = 64, height = 64;
    for (const auto& c : cases)
    {
        CColorCubeQuantizer cube(8, c.mode, width, 24, nullptr);
        RGBQUAD map[256];
        const int colours = cube.GetColorMap(map);
        auto row = FlatRow(width, c.b, c.g, c.r);
        std::vector<BYTE> out(width);
        double sum[3] = {0, 0, 0};
        for (int y = 0; y < height; ++y)
        {
            cube.MapRow(row.data(), out.data(), y, 0, -1);
            for (int x = 0; x < width; ++x)
            {
                ASSERT_LT(out[x], colours);
                sum[0] += map[out[x]].rgbBlue;
                sum[1] += map[out[x]].rgbGreen;
                sum[2] += map[out[x]].rgbRed;
            }
        }
        const double n = width * height;
        EXPECT_NEAR(sum[0] / n, c.b, 8.0) << "mode " << c.mode;
        EXPECT_NEAR(sum[1] / n, c.g, 8.0) << "mode " << c.mode;
        EXPECT_NEAR(sum[2] / n, c.r, 8.0) << "mode " << c.mode;
    }
}

TEST(AColourCube, readsPaletteAnd555InputThroughTheSameCube)
{
    RGBQUAD palette[256] = {};
    palette[3] = RGBQUAD{200, 10, 90, 0};
    std::vector<BYTE> indexRow(8, 3);
    BYTE packed555[16];
    for (int x = 0; x < 8; ++x)
    {
        unsigned w = ((90 >> 3) << 10) | ((10 >> 3) << 5) | (200 >> 3);
        packed555[2 * x] = static_cast<BYTE>(w);
        packed555[2 * x + 1] = static_cast<BYTE>(w >> 8);
    }
    auto rgbRow = FlatRow(8, 200 & ~7, 10 & ~7, 90 & ~7);
    CColorCubeQuantizer fromRgb(27, 1, 8, 24, nullptr);
    CColorCubeQuantizer fromPalette(27, 1, 8, 8, palette);
    CColorCubeQuantizer from555(27, 1, 8, 16, nullptr);
    auto rgbExact = FlatRow(8, 200, 10, 90);
    std::vector<BYTE> a(8), b(8), c(8), d(8);
    for (int y = 0; y < 8; ++y)
    {
        fromRgb.MapRow(rgbExact.data(), a.data(), y, 0, -1);
        fromPalette.MapRow(indexRow.data(), b.data(), y, 0, -1);
        fromRgb.MapRow(rgbRow.data(), c.data(), y, 0, -1);
        from555.MapRow(packed555, d.data(), y, 0, -1);
        EXPECT_EQ(a, b) << y;
        EXPECT_EQ(c, d) << y;
    }
}

TEST(AColourCube, dithersTo555AndToFiveSignificantBits)
{
    const int width = 16;
    CColorCubeQuantizer words(32768, 3, width, 24, nullptr);
    CColorCubeQuantizer bytes(32768, 4, width, 24, nullptr);
    for (int v : {0, 7, 8, 100, 131, 247, 248, 255})
    {
        auto row = FlatRow(width, static_cast<BYTE>(v), static_cast<BYTE>(255 - v), static_cast<BYTE>(v / 2));
        std::vector<BYTE> w(2 * width), b(3 * width);
        for (int y = 0; y < 8; ++y)
        {
            words.MapRow(row.data(), w.data(), y, 0, -1);
            bytes.MapRow(row.data(), b.data(), y, 0, -1);
            for (int x = 0; x < width; ++x)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const int in = row[3 * x + c], o = b[3 * x + c];
                    // Rounded down or up to the next multiple of 8, clamped to 255.
                    EXPECT_TRUE(o == (in & ~7) || o == std::min(255, (in & ~7) + 8)) << v << " " << c;
                }
                const unsigned word = w[2 * x] | (w[2 * x + 1] << 8);
                EXPECT_EQ(word & 31, static_cast<unsigned>(b[3 * x] >> 3));
                EXPECT_EQ((word >> 5) & 31, static_cast<unsigned>(b[3 * x + 1] >> 3));
                EXPECT_EQ((word >> 10) & 31, static_cast<unsigned>(b[3 * x + 2] >> 3));
            }
        }
    }
}

TEST(AColourCube, packsTo555WithoutDitherBeyond256Colours)
{
    CColorCubeQuantizer cube(65536, 0, 4, 24, nullptr);
    BYTE row[12] = {255, 0, 8, 7, 15, 200, 1, 2, 3, 9, 9, 9};
    BYTE out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    cube.MapRow(row, out, 0, 1, 2); // only columns 1 and 2
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(out[2] | (out[3] << 8), ((200 >> 3) << 10) | ((15 >> 3) << 5) | (7 >> 3));
    EXPECT_EQ(out[4] | (out[5] << 8), 0);
    EXPECT_EQ(out[6], 0xEE);
}

TEST(AMedianCutHistogram, saturatesItsCells)
{
    const int width = 70000;
    CMedianCutQuantizer q(16, FALSE, width, nullptr);
    auto row = FlatRow(width, 40, 80, 120);
    q.AddRow(row.data());
    EXPECT_EQ(q.GetHistogramCell(40, 80, 120), 65535u);
    EXPECT_EQ(q.GetHistogramCell(48, 80, 120), 0u);
}

TEST(AMedianCut, neverChoosesMoreColoursThanFilledCells)
{
    struct Case
    {
        int distinctCells;
        int wanted;
    };
    for (Case c : {Case{1, 256}, Case{5, 256}, Case{5, 3}, Case{300, 256}, Case{300, 16}, Case{2, 2}})
    {
        std::vector<BYTE> row;
        for (int i = 0; i < c.distinctCells; ++i)
        {
            // Distinct cells: vary blue and red by 8, green by 4.
            row.push_back(static_cast<BYTE>((i % 32) * 8));
            row.push_back(static_cast<BYTE>(((i / 32) % 64) * 4));
            row.push_back(static_cast<BYTE>((i / 7 % 32) * 8));
        }
        std::set<int> cells;
        for (size_t i = 0; i < row.size(); i += 3)
            cells.insert((row[i] >> 3) * 4096 + (row[i + 1] >> 2) * 64 + (row[i + 2] >> 3));
        CMedianCutQuantizer q(c.wanted, FALSE, c.distinctCells, nullptr);
        q.AddRow(row.data());
        q.SelectColors();
        EXPECT_LE(q.GetColorCount(), std::min<int>(c.wanted, static_cast<int>(cells.size())));
        EXPECT_GE(q.GetColorCount(), std::min<int>(c.wanted, 1));
        if (static_cast<int>(cells.size()) <= c.wanted)
        {
            EXPECT_EQ(q.GetColorCount(), static_cast<int>(cells.size()));
        }
    }
    CMedianCutQuantizer empty(256, FALSE, 4, nullptr);
    empty.SelectColors();
    EXPECT_EQ(empty.GetColorCount(), 0);
}

TEST(AMedianCut, mapsEveryCellToTheNearestPaletteColour)
{
    // A fixed palette, and a row with the centre of every 4th cell.
    std::vector<BYTE> map;
    for (int i = 0; i < 37; ++i)
    {
        map.push_back(static_cast<BYTE>((i * 97) % 256));
        map.push_back(static_cast<BYTE>((i * 53 + 20) % 256));
        map.push_back(static_cast<BYTE>((i * 29 + 100) % 256));
    }
    std::vector<BYTE> row;
    for (int b = 0; b < 32; b += 3)
        for (int g = 0; g < 64; g += 5)
            for (int r = 0; r < 32; r += 3)
            {
                row.push_back(static_cast<BYTE>(b * 8 + 4));
                row.push_back(static_cast<BYTE>(g * 4 + 2));
                row.push_back(static_cast<BYTE>(r * 8 + 4));
            }
    const int width = static_cast<int>(row.size() / 3);
    CMedianCutQuantizer q(37, FALSE, width, map.data());
    std::vector<BYTE> out(width);
    q.MapRow(row.data(), out.data());
    for (int x = 0; x < width; ++x)
    {
        long long best = -1;
        int bestIndex = -1;
        for (int i = 0; i < 37; ++i)
        {
            long long db = row[3 * x] - map[3 * i], dg = row[3 * x + 1] - map[3 * i + 1],
                      dr = row[3 * x + 2] - map[3 * i + 2];
            long long d = 4 * dr * dr + 9 * dg * dg + db * db;
            if (bestIndex < 0 || d < best)
            {
                best = d;
                bestIndex = i;
            }
        }
        EXPECT_EQ(out[x], bestIndex) << x;
    }
}

TEST(AMedianCut, alternatesTheDirectionOfDiffusedRows)
{
    CMedianCutQuantizer q(2, TRUE, 8, std::vector<BYTE>{0, 0, 0, 255, 255, 255}.data());
    auto row = FlatRow(8, 100, 100, 100);
    std::vector<BYTE> out(8);
    q.MapRow(row.data(), out.data());
    EXPECT_FALSE(q.LastRowWasReversed());
    // Left to right: the first pixel carries no error and maps to black.
    EXPECT_EQ(out[0], 0);
    q.MapRow(row.data(), out.data());
    EXPECT_TRUE(q.LastRowWasReversed());
    q.MapRow(row.data(), out.data());
    EXPECT_FALSE(q.LastRowWasReversed());
}

namespace
{
struct Reduction
{
    RgbImage image;
    int colours = 0;
};

// Median cut of a whole photograph to 256 colours, mapped with or without
// error diffusion, back as RGB.
Reduction ReduceWithMedianCut(const RgbImage& photo, BOOL dither)
{
    const int w = photo.width, h = photo.height;
    std::vector<std::vector<BYTE>> rows(h, std::vector<BYTE>(3 * static_cast<size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) // RGB to blue-green-red
                rows[y][3 * x + c] = photo.rgb[(static_cast<size_t>(y) * w + x) * 3 + 2 - c];
    CMedianCutQuantizer q(256, dither, w, nullptr);
    for (auto& row : rows)
        q.AddRow(row.data());
    q.SelectColors();
    RGBQUAD map[256];
    Reduction result{photo, q.GetColorMap(map)};
    std::vector<BYTE> indices(w);
    for (int y = 0; y < h; ++y)
    {
        q.MapRow(rows[y].data(), indices.data());
        for (int x = 0; x < w; ++x)
        {
            const int i = std::min<int>(indices[x], result.colours - 1);
            unsigned char* p = &result.image.rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = map[i].rgbRed;
            p[1] = map[i].rgbGreen;
            p[2] = map[i].rgbBlue;
        }
    }
    return result;
}

// Each channel averaged over 4 × 4 blocks: what the eye sees of a dithered picture.
RgbImage BlockMeans(const RgbImage& in)
{
    RgbImage out;
    out.width = in.width / 4;
    out.height = in.height / 4;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int by = 0; by < out.height; ++by)
        for (int bx = 0; bx < out.width; ++bx)
            for (int c = 0; c < 3; ++c)
            {
                int sum = 0;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        sum += in.rgb[((static_cast<size_t>(by) * 4 + y) * in.width + bx * 4 + x) * 3 + c];
                out.rgb[(static_cast<size_t>(by) * out.width + bx) * 3 + c] = static_cast<unsigned char>((sum + 8) / 16);
            }
    return out;
}
} // namespace

TEST(AMedianCut, reducesAPhotographAsWellAsImageMagick)
{
    RgbImage photo = ConvertToPpm(kPhotograph);
    ASSERT_GT(photo.width, 0) << "the photograph from rawtran-doc is missing";
    RgbImage peer = ConvertToPpm(std::string(kPhotograph) + " -dither FloydSteinberg -colors 256");
    ASSERT_EQ(peer.width, photo.width);
    ASSERT_EQ(peer.height, photo.height);

    Reduction plain = ReduceWithMedianCut(photo, FALSE);
    Reduction diffused = ReduceWithMedianCut(photo, TRUE);
    EXPECT_GT(plain.colours, 200);
    EXPECT_LE(plain.colours, 256);
    EXPECT_EQ(diffused.colours, plain.colours);

    const double peerError = MeanSquaredError(photo, peer);
    const double plainError = MeanSquaredError(photo, plain.image);
    const double diffusedError = MeanSquaredError(photo, diffused.image);
    const double peerBlockError = MeanSquaredError(BlockMeans(photo), BlockMeans(peer));
    const double plainBlockError = MeanSquaredError(BlockMeans(photo), BlockMeans(plain.image));
    const double diffusedBlockError = MeanSquaredError(BlockMeans(photo), BlockMeans(diffused.image));
    std::printf("per-pixel mean squared error: ImageMagick %.3f, median cut %.3f (ratio %.3f), "
                "with diffusion %.3f (ratio %.3f)\n",
                peerError, plainError, plainError / peerError, diffusedError, diffusedError / peerError);
    std::printf("4x4 block-mean squared error: ImageMagick %.3f, median cut %.3f, with diffusion %.3f\n",
                peerBlockError, plainBlockError, diffusedBlockError);
    EXPECT_GT(peerError, 0.0);
    EXPECT_LE(plainError, 1.2 * peerError);
    // Diffusion trades per-pixel error for faithful local means.
    EXPECT_LT(diffusedBlockError, plainBlockError);
}

} // namespace quantizer_test
