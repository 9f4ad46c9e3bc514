/*
 * Checks the routines that lay one bitmap onto another: pastes into a copy or in place, clipped
 * block copies, placement on a coloured backdrop, stretching, and copies between raw headers and
 * bit arrays. A test builds small uniform or patterned pictures, calls the routine and compares
 * pixels with values worked out by hand. Two tests instead pass the same pixels to the vips
 * command through files in a temporary folder and compare its output with ours. Each test builds
 * its own pictures, so none depends on another having run.
 */
#include "Common/imaging/Paste.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Scale.h"

#include "FilterTestImages.h"

#include <cstdlib>

namespace paste_test {

using namespace testimages;

TEST(APictureCopy, laysTheSourceIntoTheCopyAndLeavesTheDestination)
{
    CDIBPtr dst = MakeUniform(20, 20, 24, {5, 5, 5});
    CDIBPtr src = MakePicture(8, 6, 24);
    IP_PasteParams p;
    p.x = 4;
    p.y = 3;
    CDIBPtr copy = IP_PasteDIBCopy(dst, CDIBPtr(), src, CDIBPtr(), p, nullptr, nullptr);
    ASSERT_FALSE(copy.IsNull());
    BYTE a[3], b[3];
    // (7, 5) is the far corner of the 8 x 6 source, so a row or column lost at the end shows here.
    // The same position in the destination, (11, 8), must still hold 5 afterwards.
    copy->GetPixelColor(4 + 7, 3 + 5, a);
    src->GetPixelColor(7, 5, b);
    EXPECT_EQ(std::memcmp(a, b, 3), 0);
    dst->GetPixelColor(11, 8, a);
    EXPECT_EQ(a[0], 5);
}

TEST(APictureCopy, widensEightBitMasksForDeepPictures)
{
    CDIBPtr dst = MakeUniform(4, 4, 64, {0, 0, 0, 0, 0, 0, 0, 0});
    // Four 16-bit samples a pixel, low byte first: the pairs 0, 0xFF make 0xFF00 in the first
    // three samples and the last pair leaves the fourth at 0.
    CDIBPtr src = MakeUniform(4, 4, 64, {0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0});
    CDIBFactoryLock factory;
    CDIBPtr mask = factory->GetDIB(4, 4, 8, 0, nullptr, nullptr, FALSE);
    std::memset(mask->GetBits(), 255, mask->GetImageSize());
    mask->GetScanLine(0)[0] = 0;
    IP_PasteParams p;
    CDIBPtr out = IP_PasteDIBCopy(dst, CDIBPtr(), src, mask, p, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    WORD first, second;
    std::memcpy(&first, out->GetScanLine(0), 2);
    std::memcpy(&second, out->GetScanLine(0) + 8, 2);
    // Weight 0 keeps the destination's 0. For the next pixel, 65280 x 65280 / 65536 = 65025, a
    // little under the source's 65280. The product exceeds a 32-bit int, hence the LL in the
    // expected value.
    EXPECT_EQ(first, 0);
    // The widened mask is 255 × 256: just under full weight.
    EXPECT_EQ(second, (0xFF00LL * 0xFF00) >> 16);
}

TEST(APaste, atMinusTenChangesOnlyTheFirstTenColumns)
{
    CDIBPtr dst = MakeUniform(30, 5, 24, {0, 0, 0});
    CDIBPtr src = MakeUniform(20, 5, 24, {9, 9, 9});
    IP_PasteParams p;
    p.x = -10;
    ASSERT_EQ(IP_PasteDIB(dst, CDIBPtr(), src, CDIBPtr(), p), 1);
    // Source columns 10 to 19 fall on destination columns 0 to 9. The paste works in place, so the
    // destination itself is read.
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(dst->GetScanLine(2)[3 * x], x < 10 ? 9 : 0) << x;
    EXPECT_EQ(IP_PasteDIB(CDIBPtr(), CDIBPtr(), src, CDIBPtr(), p), 0);
}

TEST(ACopyInto, clipsToTheDestinationAndRefusesPositionsBeyondIt)
{
    CDIBPtr dst = MakeUniform(10, 10, 24, {0, 0, 0});
    CDIBPtr src = MakeUniform(6, 6, 24, {7, 7, 7});
    // The 6 x 6 block overlaps the 10 x 10 picture only in columns 7 to 9 and rows 8 to 9, and a
    // clipped copy still returns 1.
    EXPECT_EQ(IP_CopyDIBInto(dst, src, 7, 8), 1);
    BYTE c[3];
    dst->GetPixelColor(9, 9, c);
    EXPECT_EQ(c[0], 7);
    dst->GetPixelColor(6, 9, c);
    EXPECT_EQ(c[0], 0);
    // Partly left of the destination: the columns inside are copied.
    CDIBPtr left = MakeUniform(10, 10, 24, {0, 0, 0});
    EXPECT_EQ(IP_CopyDIBInto(left, src, -1, 0), 1);
    left->GetPixelColor(4, 5, c);
    EXPECT_EQ(c[0], 7);
    left->GetPixelColor(5, 5, c);
    EXPECT_EQ(c[0], 0);
    // Column 10 is the first one outside, so the call returns 0; the next one returns 0 because
    // the depths differ.
    EXPECT_EQ(IP_CopyDIBInto(dst, src, 10, 0), 0);
    EXPECT_EQ(IP_CopyDIBInto(dst, MakePicture(2, 2, 8), 0, 0), 0);
    CDIBFactoryLock factory;
    CDIBPtr bits1 = factory->GetDIB(16, 2, 1, 0, nullptr, nullptr, FALSE);
    std::memset(bits1->GetBits(), 0, bits1->GetImageSize());
    // Five 1-bit pixels from x = 3 fill bits 4 to 0 of the first byte, so the copy has to shift
    // bits and cannot move whole bytes.
    CDIBPtr one = MakePicture(5, 1, 1);
    ASSERT_EQ(IP_CopyDIBInto(bits1, one, 3, 0), 1);
    for (int i = 0; i < 5; ++i)
    {
        BYTE a[3], b[3];
        bits1->GetPixelColor(3 + i, 0, a);
        one->GetPixelColor(i, 0, b);
        EXPECT_EQ(a[0], b[0]);
    }
}

TEST(ABackdrop, takesTheDepthFromThePictureAndTheFill)
{
    struct Case
    {
        CDIBPtr picture;
        COLORREF fill;
        int bits;
    } cases[] = {{MakePicture(40, 30, 24), RGB(128, 128, 128), 24},
                 {MakeUniform(40, 30, 8, {77}), RGB(255, 255, 255), 8},
                 {MakeUniform(40, 30, 8, {77}), RGB(255, 0, 0), 24},
                 {MakePicture(40, 30, 64), RGB(1, 2, 3), 64}};
    for (const Case& c : cases)
    {
        // 29 and 34 are the right and bottom edges, not a size: a width of 29 from x = 10 would
        // reach column 38, yet column 30 must hold the fill.
        CDIBPtr out = IP_PlaceOnBackdrop(c.picture, 100, 80, 10, 20, 29, 34, c.fill, 5, 1, nullptr, nullptr);
        ASSERT_FALSE(out.IsNull()) << c.bits;
        EXPECT_EQ(out->GetBitCount(), c.bits);
        BYTE corner[3];
        out->GetPixelColor(0, 0, corner);
        EXPECT_EQ(corner[2], GetRValue(c.fill)) << c.bits;
        if (c.bits == 8)
        {
            BYTE inside[3];
            out->GetPixelColor(15, 25, inside);
            EXPECT_EQ(inside[0], 77);
            out->GetPixelColor(30, 25, inside);
            EXPECT_EQ(inside[0], 255);
        }
    }
    EXPECT_TRUE(IP_PlaceOnBackdrop(MakePicture(4, 4, 32), 10, 10, 0, 0, 4, 4, 0, 5, 1, nullptr, nullptr).IsNull());
}

// The batch resize's bars: the colour all round, the photograph resampled
// into the inclusive rectangle as libvips' Lanczos resize makes it.
TEST(AResizeOntoABackground, fillsTheBarsAndResamplesIntoTheInclusiveRectangleLikeLibvips)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 300, 200);
    ASSERT_FALSE(photo.IsNull());
    const RECT rect{20, 10, 20 + 150, 10 + 100}; // 151 x 101 placed
    CDIBPtr out = IP_ResizeOntoBackground(photo, 200, 130, rect, RGB(10, 200, 30), /*method=*/5, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    ASSERT_EQ(out->GetWidth(), 200);
    ASSERT_EQ(out->GetHeight(), 130);
    ASSERT_EQ(out->GetBitCount(), 24);
    // Bars: every pixel outside the rectangle is the colour, none inside.
    int wrong = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 200; ++x)
        {
            BYTE bgr[3];
            out->GetPixelColor(x, y, bgr);
            const bool bar = bgr[0] == 30 && bgr[1] == 200 && bgr[2] == 10;
            const bool inside = x >= 20 && x <= 170 && y >= 10 && y <= 110;
            // Equal flags are the error: the fill colour inside the rectangle, or another colour
            // outside it. This relies on the resampled photograph not producing exactly the fill
            // colour.
            wrong += bar == inside;
        }
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 300, 200, TopDownRGB(photo)));
    ASSERT_EQ(RunPeer("vips resize " + folder.File("in.ppm") + " " + folder.File("out.ppm") +
                      " 0.503333333 --vscale 0.505 --kernel lanczos3"),
              0);
    int w = 0, h = 0;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    ASSERT_EQ(w, 151);
    ASSERT_EQ(h, 101);
    // 171 and 111 lie one past the inclusive edges, which gives 151 x 101 pixels. The loop below
    // indexes the peer's buffer by our size, so the two sizes must agree.
    CDIBPtr cut = IP_CropDIB(out, RECT{20, 10, 171, 111}, nullptr, nullptr);
    ASSERT_FALSE(cut.IsNull());
    std::vector<BYTE> ours = TopDownRGB(cut);
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        sum += std::abs(int(ours[i]) - int(theirs[i]));
    const double mad = sum / double(ours.size());
    std::printf("mean absolute difference from libvips: %.3f\n", mad);
    EXPECT_LE(mad, 2.5);
    EXPECT_TRUE(IP_ResizeOntoBackground(CDIBPtr(), 10, 10, rect, 0, 5, nullptr, nullptr).IsNull());
}

TEST(AStretchToSize, givesA24BitPictureOfTheSizeFromEveryDepth)
{
    struct Case
    {
        int bits;
        int width, height;
        int result;
    } cases[] = {{24, 37, 11, 1}, {8, 5, 90, 1}, {64, 64, 64, 1}, {32, 20, 20, 1}, {24, 0, 5, 0}, {24, 5, -1, 0}};
    for (const Case& c : cases)
    {
        // Starts out non-empty, so that a refused size has to clear the handle and not merely
        // leave it alone.
        CDIBPtr result = MakePicture(3, 3, 24);
        EXPECT_EQ(IP_StretchToSize(MakePicture(40, 30, c.bits), result, c.width, c.height), c.result) << c.bits;
        if (!c.result)
        {
            EXPECT_TRUE(result.IsNull());
            continue;
        }
        ASSERT_FALSE(result.IsNull());
        EXPECT_EQ(result->GetPixelFormat(), PF_RGB24) << c.bits;
        EXPECT_EQ(result->GetWidth(), c.width);
        EXPECT_EQ(result->GetHeight(), c.height);
    }
    CDIBPtr result;
    EXPECT_EQ(IP_StretchToSize(CDIBPtr(), result, 4, 4), 0);
    // The same picture at its own size comes back unchanged.
    CDIBPtr same = MakeUniform(9, 7, 24, {12, 34, 56});
    ASSERT_EQ(IP_StretchToSize(same, result, 9, 7), 1);
    EXPECT_TRUE(SamePixels(same, result));
}

} // namespace paste_test

namespace copy_bits_at_test {

using namespace testimages;

TEST(CopyingBitsAtAPoint, equalsVipsInsertForEveryDepthAndSide)
{
    TempFolder folder;
    const int W = 20, H = 15, w = 7, h = 6;
    struct Depth
    {
        int bits, bands;
        const char* format;
    } depths[] = {{8, 1, "uchar"}, {24, 3, "uchar"}, {64, 4, "ushort"}};
    // One place wholly inside, one across each of the four sides, then three corners. At x = -3,
    // for example, 4 of the 7 source columns remain.
    const POINT places[] = {{5, 4}, {-3, 4}, {W - 3, 2}, {2, -3}, {1, H - 2}, {-2, -2}, {W - 4, H - 3}, {-4, H - 5}};
    for (const Depth& d : depths)
    {
        const CDIBPtr source = MakePicture(w, h, d.bits);
        const std::string main = folder.File("main.raw"), sub = folder.File("sub.raw"), out = folder.File("out.raw");
        // The peer's two pictures, loaded once a depth.
        auto load = [&](const std::string& file, int width, int height) {
            // A raw file has no header, so size, bands and sample format are spelled out here; the
            // .v copy carries them for the inserts below.
            return "vips rawload " + file + " " + file + ".v " + std::to_string(width) + " " + std::to_string(height) +
                   " " + std::to_string(d.bands) + " --format " + d.format;
        };
        ASSERT_TRUE(WriteRaw(main, Unpadded(MakeUniform(W, H, d.bits, std::vector<BYTE>(d.bits / 8, 0x5A)))));
        ASSERT_TRUE(WriteRaw(sub, Unpadded(source)));
        ASSERT_EQ(RunPeer(load(main, W, H) + " && " + load(sub, w, h)), 0);
        for (const POINT& at : places)
        {
            // The copy writes into its destination, so each place needs a new one, or an earlier
            // block would remain.
            CDIBPtr destination = MakeUniform(W, H, d.bits, std::vector<BYTE>(d.bits / 8, 0x5A));
            // The -- ends the options, so that a negative x is read as a position. Without
            // --expand the output keeps the main picture's size.
            ASSERT_EQ(RunPeer("vips insert -- " + main + ".v " + sub + ".v " + out + " " + std::to_string(at.x) + " " +
                              std::to_string(at.y)),
                      0);
            ASSERT_EQ(IP_CopyBitsAt(destination->GetInfoHeader(), destination->GetBits(), source->GetInfoHeader(),
                                    source->GetBits(), &at),
                      1);
            EXPECT_EQ(Unpadded(destination), ReadRaw(out)) << d.bits << " bits at " << at.x << "," << at.y;
        }
    }
}

// Pixel x of a packed 1- or 4-bit row.
int Packed(const BYTE* row, int bits, int x)
{
    // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 reads byte 1 shifted right by
    // 5; at 4 bits, an even x takes the upper half of the byte.
    return bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : (x & 1 ? row[x >> 1] & 15 : row[x >> 1] >> 4);
}

TEST(CopyingBitsAtAPoint, keepsTheNeighbouringBitsOfPackedPixels)
{
    struct Case
    {
        int bits, x, y;
    } cases[] = {{1, 3, 0}, {1, 5, 1}, {1, 0, 0}, {1, -2, 1}, {1, 22, 0}, {4, 1, 0}, {4, -1, 1}, {4, 6, 1}, {4, 11, 0}};
    CDIBFactoryLock factory;
    for (const Case& c : cases)
    {
        CDIBPtr destination = factory->GetDIB(16, 4, c.bits, 0, nullptr, nullptr, FALSE);
        std::memset(destination->GetBits(), 0xA5, destination->GetImageSize());
        const CDIBPtr before = factory->DuplicateDIB(destination);
        const CDIBPtr source = MakePicture(9, 2, c.bits);
        const POINT at{c.x, c.y};
        ASSERT_EQ(IP_CopyBitsAt(destination->GetInfoHeader(), destination->GetBits(), source->GetInfoHeader(),
                                source->GetBits(), &at),
                  c.x < 16 ? 1 : 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const int sx = x - c.x, sy = y - c.y;
                const bool covered = sx >= 0 && sx < 9 && sy >= 0 && sy < 2 && c.x < 16;
                const int expected = covered ? Packed(source->GetScanLine(1 - sy), c.bits, sx)
                                             : Packed(before->GetScanLine(3 - y), c.bits, x);
                EXPECT_EQ(Packed(destination->GetScanLine(3 - y), c.bits, x), expected)
                    << c.bits << " bits at " << c.x << "," << c.y << ": pixel " << x << "," << y;
            }
    }
}

TEST(CopyingBitsAtAPoint, copiesNothingFromJustBesideTheDestination)
{
    CDIBPtr destination = MakeUniform(10, 10, 24, {1, 1, 1});
    CDIBPtr source = MakeUniform(4, 3, 24, {9, 9, 9});
    CDIBFactoryLock factory;
    const CDIBPtr before = factory->DuplicateDIB(destination);
    // The edges are not alike. A source ending exactly at the left or top edge (x = -4 with width
    // 4, y = -3 with height 3) returns 1 although no pixel overlaps, and one step further returns
    // 0. At the right and bottom, position 10 already returns 0.
    struct Case
    {
        POINT at;
        int result;
    } cases[] = {{{-4, 2}, 1}, {{2, -3}, 1}, {{-5, 2}, 0}, {{10, 0}, 0}, {{0, 10}, 0}, {{2, -4}, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IP_CopyBitsAt(destination->GetInfoHeader(), destination->GetBits(), source->GetInfoHeader(),
                                source->GetBits(), &c.at),
                  c.result)
            << c.at.x << "," << c.at.y;
        EXPECT_TRUE(SamePixels(destination, before));
    }
    CDIBPtr other = MakePicture(4, 3, 8);
    const POINT at{1, 1};
    EXPECT_EQ(IP_CopyBitsAt(destination->GetInfoHeader(), destination->GetBits(), other->GetInfoHeader(),
                            other->GetBits(), &at),
              0);
}

} // namespace copy_bits_at_test
