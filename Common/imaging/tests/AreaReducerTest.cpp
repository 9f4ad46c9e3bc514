#include "Common/imaging/AreaReducer.h"

#include "FilterTestImages.h"

namespace area_reducer_test {

namespace
{
const RGBQUAD* GreyPalette()
{
    static RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return table;
}
} // namespace

TEST(AnAreaReducer, averagesWindowsCentredOnEachOutputSample)
{
    AreaReducer reducer;
    ASSERT_EQ(reducer.Setup(4, 1, 2, 1, 8, 1, GreyPalette(), 0), 0);
    BYTE row[4] = {10, 20, 31, 200}, out[4] = {0};
    reducer.ConvertRow(row, out);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], (20 + 31 + 1) / 2);
}

TEST(AnAreaReducer, averagesEachRowWithThePreviousOneAtEqualHeights)
{
    AreaReducer reducer;
    ASSERT_EQ(reducer.Setup(2, 3, 2, 3, 8, 1, GreyPalette(), 0), 0);
    BYTE rows[3][4] = {{10, 10}, {21, 21}, {40, 40}};
    BYTE out[4];
    std::vector<int> got;
    for (int i = 0; i < 3 && got.size() < 3; ++i)
        if (reducer.ProcessRow(rows[i], out))
            got.push_back(out[0]);
    while (got.size() < 3)
        if (reducer.ProcessRow(rows[2], out))
            got.push_back(out[0]);
    std::vector<int> expected = {10, (10 + 21 + 1) / 2, (21 + 40 + 1) / 2};
    EXPECT_EQ(got, expected);
}

TEST(AnAreaReducer, givesIntermediateGreysFromABlackAndWhitePicture)
{
    RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    AreaReducer reducer;
    ASSERT_EQ(reducer.Setup(8, 8, 2, 2, 1, 1, bw, 0), 0);
    BYTE row[4] = {0xAA, 0, 0, 0}; // alternating pixels
    BYTE out[4] = {0};
    int rows = 0;
    std::vector<int> values;
    for (int i = 0; i < 20 && rows < 2; ++i)
        if (reducer.ProcessRow(row, out))
        {
            ++rows;
            values.push_back(out[1]);
        }
    ASSERT_EQ(rows, 2);
    EXPECT_GT(values[1], 0);
    EXPECT_LT(values[1], 255);
}

TEST(AnAreaReducer, holdsTheFirstSharpenedRowAndFlushesTheLast)
{
    AreaReducer reducer;
    ASSERT_EQ(reducer.Setup(8, 8, 4, 4, 24, 0, nullptr, 1), 0);
    std::vector<BYTE> row(24, 100), out(16, 0);
    int firstWritten = -1, written = 0;
    for (int call = 0; call < 20 && written < 4; ++call)
        if (reducer.ProcessRow(row.data(), out.data()))
        {
            if (firstWritten < 0)
                firstWritten = call;
            ++written;
            EXPECT_EQ(out[3], 100); // uniform rows come out unchanged
        }
    EXPECT_EQ(written, 4);
    EXPECT_GT(firstWritten, 1);
}

TEST(AnAreaReducer, refusesEnlargementAndUnknownDepths)
{
    AreaReducer reducer;
    EXPECT_EQ(reducer.Setup(4, 4, 8, 4, 24, 0, nullptr, 0), -1);
    EXPECT_EQ(reducer.Setup(4, 4, 2, 2, 32, 0, nullptr, 0), -1);
    EXPECT_EQ(reducer.Setup(4, 4, 2, 2, 8, 1, nullptr, 0), -1);
}

TEST(ARowSharpener, passesSmallPicturesThroughAndKeepsUniformRows)
{
    RowSharpener s;
    s.Start(2, 5, 8);
    BYTE in[8] = {7, 9}, out[8] = {0};
    EXPECT_EQ(s.Push(in, out), 1);
    EXPECT_EQ(out[1], 9);
    s.Start(5, 3, 8);
    BYTE rows[3][8] = {{10, 10, 10, 10, 10}, {10, 10, 90, 10, 10}, {10, 10, 10, 10, 10}};
    EXPECT_EQ(s.Push(rows[0], out), 0);
    EXPECT_EQ(s.Push(rows[1], out), 1); // first row, unsharpened
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(s.Push(rows[2], out), 1); // middle row, sharpened
    int sum = 28 * 90 - 2 * (10 + 10 + 10 + 10) - 40;
    EXPECT_EQ(out[2], sum > 4080 ? 255 : (sum + 7) >> 4);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(s.Push(rows[2], out), 1); // flush: the last row
    EXPECT_EQ(s.Push(rows[2], out), 0);
}

} // namespace area_reducer_test
