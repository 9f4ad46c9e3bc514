// The overlay copy of edit mode's geometry tools beside libvips' insert at
// 8, 24 and 64 bits, with the piece inside and partly outside on every side,
// and the positions that copy nothing.
#include "Common/imaging/effects/OverlayCopy.h"

#include "EffectsTestImages.h"

namespace overlay_copy_test {

using namespace effectsimages;

TEST(TheOverlayCopy, equalsLibvipsInsertAtEachDepthInsideAndAcrossEverySide)
{
    TempFolder folder;
    // Capitals give the size of the base picture, small letters that of the piece.
    const int W = 23, H = 17, w = 8, h = 6;
    const struct
    {
        int bits, bands;
        const char* format;
    } depths[] = {{8, 1, "uchar"}, {24, 3, "uchar"}, {64, 4, "ushort"}};
    // At x = -3 the 8-wide piece keeps 5 columns, at W - 4 it keeps 4. At (-5, -4) only its last 3
    // columns and 2 rows remain, so both axes are clipped at once.
    const POINT places[] = {{6, 5}, {-3, 5}, {W - 4, 3}, {4, -2}, {2, H - 3}, {-5, -4}, {W - 3, H - 2}, {-6, H - 4}, {0, 0}};
    for (const auto& d : depths)
    {
        const CDIBPtr base = MakePicture(W, H, d.bits);
        const CDIBPtr piece = MakeUniform(w, h, d.bits, std::vector<BYTE>(size_t(d.bits / 8), 0xC3));
        const std::string main = folder.File("main.raw"), sub = folder.File("sub.raw"), out = folder.File("out.raw");
        // A raw file has no header, so size, bands and sample format must be passed along.
        auto load = [&](const std::string& file, int width, int height) {
            return "vips rawload " + file + " " + file + ".v " + std::to_string(width) + " " + std::to_string(height) +
                   " " + std::to_string(d.bands) + " --format " + d.format;
        };
        // Raw rows follow each other without gaps, while a 24-bit row of 23 pixels is padded from
        // 69 to 72 bytes; the padding has to go first.
        ASSERT_TRUE(WriteRaw(main, Unpadded(base)));
        ASSERT_TRUE(WriteRaw(sub, Unpadded(piece)));
        ASSERT_EQ(RunPeer(load(main, W, H) + " && " + load(sub, w, h)), 0);
        const std::vector<BYTE> before = Unpadded(base);
        for (const POINT& at : places)
        {
            // The "--" ends the options, so that a negative position such as -3 is not taken for
            // one. Without --expand the output keeps the size of the base.
            ASSERT_EQ(RunPeer("vips insert -- " + main + ".v " + sub + ".v " + out + " " + std::to_string(at.x) + " " +
                              std::to_string(at.y)),
                      0);
            const CDIBPtr shown = IP_OverlayCopy(base, piece, at.x, at.y);
            ASSERT_FALSE(shown.IsNull());
            EXPECT_EQ(Unpadded(shown), ReadRaw(out)) << d.bits << " bits at " << at.x << "," << at.y;
            EXPECT_EQ(Unpadded(base), before) << "the base picture is not touched";
        }
    }
}

TEST(TheOverlayCopy, copiesNothingAtOrBeyondTheEdges)
{
    const int W = 12, H = 9;
    const CDIBPtr piece = MakeUniform(4, 3, 24, {1, 2, 3});
    // The first two places start exactly at the right and bottom edges; the next two end one pixel
    // short of the left and top ones.
    const POINT places[] = {{W, 0}, {0, H}, {-4 - 1, 2}, {3, -3 - 1}, {W + 7, H + 7}};
    for (const POINT& at : places)
    {
        CDIBPtr target = MakePicture(W, H, 24);
        // IP_OverlayInto writes into its target, so the reference is a second picture made with
        // the same arguments, not another pointer to the first.
        const CDIBPtr before = MakePicture(W, H, 24);
        IP_OverlayInto(target, piece, at.x, at.y);
        EXPECT_TRUE(SamePixels(target, before)) << at.x << "," << at.y;
    }
    // A piece just touching the left edge (x + width = 0) lies wholly outside too.
    CDIBPtr target = MakePicture(W, H, 24);
    IP_OverlayInto(target, piece, -4, 0);
    EXPECT_TRUE(SamePixels(target, MakePicture(W, H, 24)));
    // A null base gives a null result.
    EXPECT_TRUE(IP_OverlayCopy(CDIBPtr(), piece, 0, 0).IsNull());
}

} // namespace overlay_copy_test
