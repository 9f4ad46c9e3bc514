/*
 * Checks the record of a pixel's eight neighbours: how many are set, where runs of set neighbours
 * begin and end round the pixel, which run end lies nearest an angle, and the mean colour of the
 * unset neighbours in a matching colour picture. Cells draws the 8-bit picture from text, and At
 * loads the record and finds its runs before handing it over. Text rows count from the top, but
 * positions inside the record count from the bottom.
 */
#include "Common/imaging/effects/PixelNeighbourhood.h"

#include "EffectsTestImages.h"

namespace pixel_neighbourhood_test {

using namespace effectsimages;

// An 8-bit picture from rows of '#' and '.', the first row the top.
CDIBPtr Cells(const std::vector<std::string>& rows)
{
    std::vector<BYTE> bytes;
    for (const std::string& r : rows)
        for (char c : r)
            bytes.push_back(c == '#' ? 200 : 0);
    // Zero is unset; the 200 used for '#' is just some non-zero value.
    return GreyFromTopDown(int(rows[0].size()), int(rows.size()), bytes);
}

// The record of the pixel at (x, y from the top).
CPixelNeighbourhood At(const CDIBPtr& cells, int x, int y)
{
    CPixelNeighbourhood n;
    // Turns the row round: in a picture 3 high, y = 0 from the top is row 2.
    n.Load(cells->GetInfoHeader(), cells->GetBits(), x, cells->GetHeight() - 1 - y);
    n.FindRunStarts();
    n.FindRunEnds();
    return n;
}

TEST(APixelNeighbourhood, countsItsRunsAndFindsWhereTheyBeginAndEnd)
{
    // Runs go clockwise: for the corner of a block, the right, lower right and lower neighbours
    // form one run that starts at (1, 0) and ends at (0, -1). Neighbours on opposite sides are two
    // runs, and the left one comes last. Without any run, the position given is the pixel's own.
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        int x, y, set, starts, ends;
        POINT lastStart, lastEnd; // offsets from the pixel, rows up positive
    } cases[] = {
        {"inside a horizontal line", {".....", "#####", "....."}, 2, 1, 2, 2, 2, {-1, 0}, {-1, 0}},
        {"an isolated pixel", {"...", ".#.", "..."}, 1, 1, 0, 0, 0, {0, 0}, {0, 0}},
        {"the end of a line", {"...", ".##", "..."}, 1, 1, 1, 1, 1, {1, 0}, {1, 0}},
        {"a corner of a filled block", {"...", ".##", ".##"}, 1, 1, 3, 1, 1, {1, 0}, {0, -1}},
        {"at the picture's corner, outside reads unset", {"##", "##"}, 0, 0, 3, 1, 1, {1, 0}, {0, -1}},
    };
    for (const Case& c : cases)
    {
        const CDIBPtr cells = Cells(c.rows);
        const CPixelNeighbourhood n = At(cells, c.x, c.y);
        EXPECT_EQ(n.CountSetNeighbours(), c.set) << c.what;
        EXPECT_EQ(n.HasAnyNeighbour(), c.set > 0) << c.what;
        EXPECT_EQ(n.GetRunStartCount(), c.starts) << c.what;
        EXPECT_EQ(n.GetRunEndCount(), c.ends) << c.what;
        POINT s{}, e{};
        n.LastRunStartPosition(&s);
        n.LastRunEndPosition(&e);
        EXPECT_EQ(s.x - n.x, c.lastStart.x) << c.what;
        EXPECT_EQ(s.y - n.y, c.lastStart.y) << c.what;
        EXPECT_EQ(e.x - n.x, c.lastEnd.x) << c.what;
        EXPECT_EQ(e.y - n.y, c.lastEnd.y) << c.what;
        EXPECT_TRUE(n.IsCentreSet()) << c.what;
    }
}

TEST(APixelNeighbourhood, goesOnTowardTheRunEndNearestAnAngle)
{
    // Runs ending at E (0 degrees) and at N (90 degrees).
    const CDIBPtr cells = Cells({".#.", ".##", "..."});
    const CPixelNeighbourhood n = At(cells, 1, 1);
    ASSERT_EQ(n.GetRunEndCount(), 2);
    // At 50 degrees the upper end wins, 40 away against 50; at 40 it is the other way round.
    // Differences are not taken round the circle: -170 is 170 from the right end and 260 from the
    // upper one, so it goes right.
    struct Case
    {
        double angle;
        POINT offset;
    } cases[] = {{80, {0, 1}}, {10, {1, 0}}, {50, {0, 1}}, {40, {1, 0}}, {-170, {1, 0}}, {170, {0, 1}}};
    for (const Case& c : cases)
    {
        POINT p{};
        n.ClosestRunEnd(&p, c.angle);
        EXPECT_EQ(p.x - n.x, c.offset.x) << c.angle;
        EXPECT_EQ(p.y - n.y, c.offset.y) << c.angle;
    }
    const CPixelNeighbourhood lone = At(Cells({"...", ".#.", "..."}), 1, 1);
    POINT p{};
    // Without a run end there is nowhere to go, and the pixel's own position comes back.
    lone.ClosestRunEnd(&p, 0);
    EXPECT_EQ(p.x, lone.x);
    EXPECT_EQ(p.y, lone.y);
}

TEST(APixelNeighbourhood, averagesTheColoursOfItsUnsetNeighboursInTheColourTwin)
{
    // Five columns: the 8-bit rows are 8 bytes long, the colour rows 16,
    // not three times as long.
    const CDIBPtr cells = Cells({"#....", "#.#..", "###.."});
    CDIBPtr colour = MakeUniform(5, 3, 24, {0, 0, 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            BYTE* p = colour->GetScanLine(2 - y) + 3 * x;
            p[0] = BYTE(10 * x), p[1] = BYTE(20 * y), p[2] = BYTE(x + y);
        }
    // Round (1, 1): unset are (1, 0), (2, 0) on top; set the rest.
    const CPixelNeighbourhood n = At(cells, 1, 1);
    // Blue is (10 + 20) / 2 = 15, green 0 in the top row, and red 3 / 2, rounded down to 1.
    EXPECT_EQ(n.AverageUnsetNeighbourColour(colour->GetInfoHeader(), colour->GetBits()),
              RGB((1 + 2) / 2, 0, (10 + 20) / 2));
    // Every neighbour set: the pixel's own colour.
    const CDIBPtr full = Cells({"###", "###", "###"});
    CDIBPtr colour3 = MakeUniform(3, 3, 24, {9, 8, 7});
    // Byte 3 of the middle row is the blue of the centre pixel. Its neighbours keep 9, so a 50 in
    // the result can only come from the centre.
    colour3->GetScanLine(1)[3] = 50;
    const CPixelNeighbourhood m = At(full, 1, 1);
    EXPECT_EQ(m.AverageUnsetNeighbourColour(colour3->GetInfoHeader(), colour3->GetBits()), RGB(7, 8, 50));
}

} // namespace pixel_neighbourhood_test
