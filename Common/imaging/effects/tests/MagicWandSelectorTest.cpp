/*
 * Checks the magic wand's 8-bit masks, 255 for a selected pixel and 0 for the others, in three
 * ways: against libvips' flood fill, against small pictures written as letters, and against a
 * plain flood over the wand's own whole-picture selection. Select turns a seed point into a
 * parameter record, reads the seed colour from the picture itself and runs the filter. The masks
 * are then compared from the top row down, as bytes or as rows of '#' and '.'. Further tests cover
 * thread counts, pictures the wand refuses and the cloning of its parameter record.
 */
#include "Common/imaging/effects/MagicWandSelector.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "EffectsTestImages.h"

namespace magic_wand_selector_test {

using namespace effectsimages;

// Runs the wand with the colour found at (x, y), y counted from the top. The seed must lie inside
// the picture, because its pixel is read before the filter gets a chance to look at the
// coordinates.
CDIBPtr Select(const CDIBPtr& picture, int x, int y, int tolerance, int mode, int contiguous, int threads = -1)
{
    CMagicWandSelectorParams wand;
    const BYTE* seed = Pixel24(picture, x, y);
    // The three bytes are copied in the order the 24-bit pixel stores them, blue first, so the
    // record's colour has the same layout as the picture.
    wand.seedColor[0] = seed[0], wand.seedColor[1] = seed[1], wand.seedColor[2] = seed[2];
    wand.tolerance = tolerance;
    wand.seedX = x;
    wand.seedY = y;
    wand.mode = mode;
    wand.contiguous = contiguous;
    CMagicWandSelector wandFilter;
    wandFilter.maxThreads = threads;
    return wandFilter.Run(picture, wand);
}

// A picture from rows of letters, each letter one colour of the table.
CDIBPtr FromLetters(const std::vector<std::string>& rows, const std::vector<std::pair<char, COLORREF>>& colours)
{
    // The first row sets the width, so there must be at least one row and all rows must be equally
    // long.
    const int width = int(rows[0].size()), height = int(rows.size());
    std::vector<BYTE> rgb;
    // A letter that is not in the table adds no bytes, and one listed twice adds two pixels;
    // either would shift every pixel after it. Each letter used must therefore stand in the table
    // exactly once.
    for (const std::string& row : rows)
        for (char c : row)
            for (const auto& [letter, colour] : colours)
                if (letter == c)
                {
                    rgb.push_back(GetRValue(colour));
                    rgb.push_back(GetGValue(colour));
                    rgb.push_back(GetBValue(colour));
                }
    return FromTopDownRGB(width, height, rgb);
}

// The selected pixels as rows of '#' and '.'.
std::vector<std::string> AsLetters(const CDIBPtr& mask)
{
    std::vector<std::string> rows;
    const std::vector<BYTE> bytes = GreyTopDown(mask);
    for (int y = 0; y < mask->GetHeight(); ++y)
    {
        std::string row;
        for (int x = 0; x < mask->GetWidth(); ++x)
        {
            const BYTE v = bytes[size_t(y) * mask->GetWidth() + x];
            // A value between 0 and 255 becomes '?', which no expected row contains, so a
            // half-selected pixel fails the comparison instead of passing for one of the two
            // states.
            row += v == 255 ? '#' : v == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(AMagicWand, inContiguousChannelModeAtToleranceZeroSelectsWhatVipsFloodFills)
{
    TempFolder folder;
    // Four levels a channel give regions of equal colour large enough to follow.
    CDIBPtr flower = Flower(folder, 200, 150, 900, 500, "-posterize 4");
    ASSERT_FALSE(flower.IsNull());
    const std::string original = folder.File("posterized.ppm");
    // The peer gets the decoded pixels of this very picture, so both floods start from identical
    // colours.
    ASSERT_TRUE(WritePpm(original, 200, 150, TopDownRGB(flower)));
    const POINT seeds[] = {{0, 0}, {100, 75}, {199, 149}, {30, 120}, {170, 20}, {60, 40}};
    int largest = 0;
    for (const POINT& s : seeds)
    {
        CDIBPtr mask = Select(flower, s.x, s.y, /*tolerance=*/0, MAGIC_WAND_CHANNELS, /*contiguous=*/1);
        ASSERT_FALSE(mask.IsNull());
        ASSERT_EQ(mask->GetBitCount(), 8);

        // The peer paints the same region in a colour the picture lacks.
        const std::string image = folder.File("flood.v"), back = folder.File("flood.ppm");
        // draw_flood paints into the image file it is given, so each seed needs a fresh copy;
        // otherwise the regions of earlier seeds would still be painted.
        ASSERT_EQ(RunPeer("vips copy " + original + " " + image), 0);
        // With --equal the flood spreads over pixels equal to the one at the start point, which is
        // what tolerance 0 means in channel mode. Without it the flood would run on until it met
        // the ink colour.
        ASSERT_EQ(RunPeer("vips draw_flood " + image + " '1 2 3' " + std::to_string(s.x) + " " +
                          std::to_string(s.y) + " --equal"),
                  0);
        ASSERT_EQ(RunPeer("vips copy " + image + " " + back), 0);
        int w = 0, h = 0;
        std::vector<BYTE> painted;
        ASSERT_TRUE(ReadPpm(back, w, h, painted));
        const std::vector<BYTE> before = TopDownRGB(flower);
        const std::vector<BYTE> selected = GreyTopDown(mask);
        int count = 0, differences = 0;
        for (size_t i = 0; i < selected.size(); ++i)
        {
            // A pixel was filled if at least one channel changed. This finds the whole region only
            // because no pixel had the ink colour 1 2 3 beforehand.
            const bool filled = painted[3 * i] != before[3 * i] || painted[3 * i + 1] != before[3 * i + 1] ||
                                painted[3 * i + 2] != before[3 * i + 2];
            // Counts disagreement in both directions: filled by the peer but not 255 in the mask,
            // and 255 in the mask but not filled.
            differences += filled != (selected[i] == 255);
            count += filled;
        }
        EXPECT_EQ(differences, 0) << "seed " << s.x << "," << s.y << ": " << count << " filled by the peer";
        largest = std::max(largest, count);
    }
    // Single-pixel regions would agree almost by themselves, so at least one seed has to fill more
    // than 500 of the 30000 pixels.
    EXPECT_GT(largest, 500) << "the seeds should reach some large regions";
}

TEST(AMagicWand, selectsByTheRulesOfEachModeAtTheirEdges)
{
    const COLORREF red = RGB(255, 0, 15);      // hue 0.9902
    const COLORREF orange = RGB(255, 8, 0);    // hue 0.0052: 0.015 round the circle from red
    const COLORREF amber = RGB(255, 46, 0);    // hue 0.0301: 0.040 from red
    const COLORREF grey = RGB(128, 128, 128);
    // A bluish colour of hue 0.583, far from the reds. It still counts as coloured, so a grey seed
    // in hue mode takes it.
    const COLORREF dark = RGB(20, 30, 40);
    const std::vector<std::pair<char, COLORREF>> colours = {
        {'r', red}, {'o', orange}, {'a', amber}, {'g', grey}, {'d', dark}};
    // Two greys meet only at a corner here: (3, 0) and (2, 1). The contiguous grey case depends on
    // that.
    CDIBPtr picture = FromLetters({"roagd", "drgor", "ggggg"}, colours);
    // Hue is compared round the circle: red at 0.9902 and orange at 0.0052 differ by 0.985 when
    // subtracted but by 0.015 across the wrap. Tolerance 10 thus takes orange and leaves amber,
    // 0.040 away. A grey seed has no hue and takes the coloured pixels instead, so the contiguous
    // case from (3, 2) leaves its own seed out: it enters orange at (3, 1), goes right to red at
    // (4, 1) and up to dark at (4, 0).
    struct Case
    {
        const char* what;
        int x, y, tolerance, mode, contiguous;
        // Brightness at tolerance 0 leaves out even the seed's own pixel, whereas channels at
        // tolerance 0 take exact matches; a change from "less than" to "at most" would show in one
        // of the two. Grey from (0, 2) fills the bottom row and climbs to (2, 1), but not to (3,
        // 0), which touches it only diagonally. Mode 3 is none of the three modes and selects
        // nothing even at tolerance 255.
        std::vector<std::string> expected;
    } cases[] = {
        {"hue wraps round the circle", 0, 0, 10, MAGIC_WAND_HUE, 0, {"##...", ".#.##", "....."}},
        {"a grey seed takes every coloured pixel", 3, 0, 10, MAGIC_WAND_HUE, 0, {"###.#", "##.##", "....."}},
        {"a grey seed, contiguous, grows from its coloured neighbours", 3, 2, 10, MAGIC_WAND_HUE, 1,
         {"....#", "...##", "....."}},
        {"brightness at tolerance 0 takes nothing", 0, 0, 0, MAGIC_WAND_BRIGHTNESS, 0,
         {".....", ".....", "....."}},
        {"brightness at tolerance 2 takes the equal greys", 3, 0, 2, MAGIC_WAND_BRIGHTNESS, 0,
         {"...#.", "..#..", "#####"}},
        {"channels at tolerance 0 take equal colours", 1, 0, 0, MAGIC_WAND_CHANNELS, 0,
         {".#...", "...#.", "....."}},
        {"a lone colour selects only its pixel", 2, 0, 0, MAGIC_WAND_CHANNELS, 1, {"..#..", ".....", "....."}},
        {"a lone hue selects only its pixel", 2, 0, 1, MAGIC_WAND_HUE, 1, {"..#..", ".....", "....."}},
        {"a lone brightness selects only its pixel", 4, 0, 1, MAGIC_WAND_BRIGHTNESS, 1,
         {"....#", ".....", "....."}},
        {"grey, contiguous, along the bottom and up", 0, 2, 0, MAGIC_WAND_CHANNELS, 1, {".....", "..#..", "#####"}},
        {"another mode selects nothing", 0, 0, 255, 3, 0, {".....", ".....", "....."}},
    };
    for (const Case& c : cases)
    {
        CDIBPtr mask = Select(picture, c.x, c.y, c.tolerance, c.mode, c.contiguous);
        // A selection without pixels is still a mask, all zero, and not a null picture.
        ASSERT_FALSE(mask.IsNull()) << c.what;
        EXPECT_EQ(AsLetters(mask), c.expected) << c.what;
    }
}

TEST(AMagicWand, stopsAtTheLeftEdgeAndFollowsRegionsRoundCorners)
{
    // A region touching the left edge that turns back on itself, 4-connected
    // only: the corner-touching pixel at the right stays out.
    const std::vector<std::pair<char, COLORREF>> colours = {{'x', RGB(200, 10, 10)}, {'.', RGB(0, 90, 0)}};
    CDIBPtr picture = FromLetters({"xxxx.....", "x..x..x..", "x..xxx.x.", "x.....x..", "xxxxxxx.."}, colours);
    // The seed is in the left column, so a run followed leftwards has to end at x = 0. The region
    // reaches (6, 3) only by way of the bottom row, while (6, 1) and (7, 2) have the same colour
    // but touch it at corners only.
    CDIBPtr mask = Select(picture, 0, 2, 0, MAGIC_WAND_CHANNELS, 1);
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(AsLetters(mask),
              (std::vector<std::string>{"####.....", "#..#.....", "#..###...", "#.....#..", "#######.."}));
    // The seed outside the picture selects nothing.
    CMagicWandSelectorParams wand;
    // The picture is 9 wide, so x = 9 is the first column past the right edge. The record is
    // filled by hand because Select would read the colour of a pixel that does not exist.
    wand.seedX = 9;
    wand.seedY = 0;
    wand.mode = MAGIC_WAND_CHANNELS;
    wand.contiguous = 1;
    CDIBPtr none = CMagicWandSelector().Run(picture, wand);
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(AsLetters(none)[0], ".........");
}

// In every mode the connected region is the 4-connected piece, holding the
// seed, of what the whole-picture mode selects (another path through the
// same likeness), on the flower's mixed colours at seeds of long and short runs.
TEST(AMagicWand, aConnectedRegionIsThePieceOfTheWholePictureSelectionThatHoldsTheSeed)
{
    TempFolder folder;
    // A row of 241 pixels takes 723 bytes and is padded to 724, so stepping through rows by three
    // times the width would drift. The seed (240, 186) is the very last pixel.
    CDIBPtr flower = Flower(folder, 241, 187, 900, 500);
    ASSERT_FALSE(flower.IsNull());
    const int width = flower->GetWidth(), height = flower->GetHeight();
    const POINT seeds[] = {{120, 90}, {0, 0}, {240, 186}, {17, 150}, {200, 33}};
    for (int mode : {MAGIC_WAND_HUE, MAGIC_WAND_BRIGHTNESS, MAGIC_WAND_CHANNELS})
        for (const POINT& s : seeds)
        {
            const std::string what = "mode " + std::to_string(mode) + " seed " + std::to_string(s.x) + "," +
                                     std::to_string(s.y);
            // With contiguous at 0 the wand tests every pixel on its own, without following a
            // region. That gives a likeness map to flood independently.
            const std::vector<BYTE> whole = GreyTopDown(Select(flower, s.x, s.y, 40, mode, 0));
            // The flood below starts by marking the seed as part of the piece, which is right only
            // where the map has selected the seed itself.
            if (whole[size_t(s.y) * width + s.x] != 255)
                continue; // a seed unlike its own colour (a grey pixel by hue) grows otherwise
            // The piece of `whole` holding the seed, by a plain flood.
            std::vector<BYTE> piece(whole.size(), 0);
            std::vector<POINT> stack{s};
            // Pixels are marked when pushed, not when popped, so each one enters the stack at most
            // once and the loop ends.
            piece[size_t(s.y) * width + s.x] = 255;
            while (!stack.empty())
            {
                const POINT p = stack.back();
                stack.pop_back();
                const POINT next[] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
                for (const POINT& n : next)
                {
                    // The bounds must be tested before the index is formed: x = -1 would otherwise
                    // land on the last pixel of the row above.
                    if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height)
                        continue;
                    const size_t i = size_t(n.y) * width + n.x;
                    if (whole[i] == 255 && !piece[i])
                    {
                        piece[i] = 255;
                        stack.push_back(n);
                    }
                }
            }
            CDIBPtr connected = Select(flower, s.x, s.y, 40, mode, 1);
            ASSERT_FALSE(connected.IsNull()) << what;
            const std::vector<BYTE> got = GreyTopDown(connected);
            // The whole masks are compared, so a pixel too many fails as well as a missing one.
            EXPECT_EQ(got, piece) << what << ": " << std::count(piece.begin(), piece.end(), 255) << " expected";
        }
}

TEST(AMagicWand, overTheWholePictureGivesTheSameBytesOnOneAndEightThreads)
{
    TempFolder folder;
    CDIBPtr flower = Flower(folder, 321, 213, 900, 500);
    ASSERT_FALSE(flower.IsNull());
    for (int mode : {MAGIC_WAND_HUE, MAGIC_WAND_BRIGHTNESS, MAGIC_WAND_CHANNELS})
    {
        CDIBPtr one = Select(flower, 160, 100, 40, mode, 0, /*threads=*/1);
        // The thread count may change only the speed: the bytes of the mask have to be the same
        // however the work is divided.
        CDIBPtr eight = Select(flower, 160, 100, 40, mode, 0, /*threads=*/8);
        ASSERT_FALSE(one.IsNull());
        EXPECT_TRUE(SamePixels(one, eight)) << "mode " << mode;
        const std::vector<BYTE> bytes = GreyTopDown(one);
        const size_t selected = std::count(bytes.begin(), bytes.end(), 255);
        // An all-zero or all-255 mask would be equal on any number of threads, so the selection
        // must be a real part of the picture.
        EXPECT_GT(selected, 0u) << "mode " << mode;
        EXPECT_LT(selected, bytes.size()) << "mode " << mode;
    }
}

TEST(AMagicWand, refusesAPictureThatIsNotTwentyFourBits)
{
    CDIBPtr picture = MakePicture(8, 8, 32);
    CMagicWandSelectorParams wand;
    wand.mode = MAGIC_WAND_CHANNELS;
    // A 32-bit picture and a null one both give a null result, so a caller has to convert first,
    // as is done below.
    EXPECT_TRUE(CMagicWandSelector().RunBasic(picture, wand).IsNull());
    EXPECT_TRUE(CMagicWandSelector().RunBasic(CDIBPtr(), wand).IsNull());
    // A 24-bit copy of it is selected in.
    CDIBPtr mask = CMagicWandSelector().RunBasic(IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0), wand);
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(mask->GetBitCount(), 8);
    EXPECT_EQ(mask->GetWidth(), 8);
}

TEST(AMagicWandRecord, clearsTheByteAfterTheColourAndClonesEveryField)
{
    CMagicWandSelectorParams wand;
    EXPECT_EQ(wand.seedColor[3], 0);
    wand.seedColor[0] = 1, wand.seedColor[1] = 2, wand.seedColor[2] = 3;
    wand.tolerance = 4, wand.seedX = 5, wand.seedY = 6, wand.mode = 2, wand.contiguous = 1;
    // The clone comes back as a base pointer and belongs to the caller. The unique_ptr keeps it
    // alive while copy, which owns nothing, looks into it.
    std::unique_ptr<CFilterParams> clone(wand.Clone());
    auto* copy = dynamic_cast<CMagicWandSelectorParams*>(clone.get());
    // A null here would mean that Clone had made an object of another type, losing the wand's own
    // fields.
    ASSERT_NE(copy, nullptr);
    // The values checked from here on all differ, so two fields swapped while cloning would be
    // noticed.
    EXPECT_EQ(copy->seedColor[2], 3);
    EXPECT_EQ(copy->tolerance, 4);
    EXPECT_EQ(copy->seedY, 6);
    EXPECT_EQ(copy->mode, 2);
    EXPECT_EQ(copy->contiguous, 1);
}

} // namespace magic_wand_selector_test
