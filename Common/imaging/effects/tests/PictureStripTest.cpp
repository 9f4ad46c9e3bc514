/*
 * Draws a 24-bit, a 16-bit-per-channel and a grey picture side by side with captions and reads the
 * strip's bitmap back to compare pixels. The strip is a single shared object: it has to be created
 * before GetPictureStrip returns it, and after DestroyPictureStrip that returns null. Each picture
 * drawn moves the next position by 210, that is 200 for the picture and 10 for the gap.
 */
#include "Common/imaging/effects/PictureStrip.h"

#include "EffectsTestImages.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

namespace picture_strip_test {

using namespace effectsimages;

TEST(ThePictureStrip, drawsPicturesOfEachDepthTwoHundredAndTenPixelsApartWithTheirCaptions)
{
    win::test::InitGui();
    TempFolder folder;
    const CDIBPtr colour = Flower(folder, 200, 200, 900, 500);
    ASSERT_FALSE(colour.IsNull());
    const CDIBPtr wide = Widened(colour, 0);
    CDIBPtr grey;
    {
        // The inner block releases the factory lock as soon as the grey picture is made.
        CDIBFactoryLock factory;
        grey = factory->GetGreyDIB(200, 200, nullptr);
        for (int row = 0; row < 200; ++row)
            for (int x = 0; x < 200; ++x)
                grey->GetScanLine(row)[x] = BYTE((x + row) & 0xFF);
    }
    CreatePictureStrip();
    CPictureStrip* strip = GetPictureStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetNextX(), 0);
    strip->Draw(colour, u"Colour");
    EXPECT_EQ(strip->GetNextX(), 210);
    strip->Draw(CDIBPtr(), u"Nothing");
    EXPECT_EQ(strip->GetNextX(), 210) << "an empty picture takes no box";
    strip->Draw(wide, u"Sixteen bits");
    EXPECT_EQ(strip->GetNextX(), 420);
    strip->Draw(grey, u"Grey");
    EXPECT_EQ(strip->GetNextX(), 630);

    const win::test::Image shot = win::test::ReadBitmap(strip->GetBitmap());
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/effects-pictures";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    // The picture is also kept as a PNG in the build folder, to be looked at.
    ASSERT_TRUE(win::test::SavePng(shot, dir + "/picture-strip.png"));

    // Each box holds its picture 1:1 (the 16-bit one by its high bytes).
    for (int y = 0; y < 200; y += 17)
        for (int x = 0; x < 200; x += 13)
        {
            const BYTE* p = Pixel24(colour, x, y);
            // The pixel stores blue first, while RGB takes red first.
            const COLORREF expected = RGB(p[2], p[1], p[0]);
            ASSERT_EQ(shot.At(x, y), expected) << x << "," << y;
            ASSERT_EQ(shot.At(210 + x, y), expected) << x << "," << y;
            const BYTE g = BYTE((x + 199 - y) & 0xFF);
            ASSERT_EQ(shot.At(420 + x, y), RGB(g, g, g)) << x << "," << y;
        }
    // Under each box three lines of text, in the box's width and nowhere between the boxes.
    for (int box = 0; box < 3; ++box)
    {
        int lit = 0, between = 0;
        for (int y = 200; y < 290; ++y)
        {
            // Any pixel that is not black counts as text.
            for (int x = 0; x < 200; ++x)
                lit += shot.At(210 * box + x, y) != 0;
            for (int x = 200; x < 210; ++x)
                between += shot.At(210 * box + x, y) != 0;
        }
        EXPECT_GT(lit, 30) << "box " << box;
        EXPECT_EQ(between, 0) << "box " << box;
    }
    strip->Reset();
    EXPECT_EQ(strip->GetNextX(), 0);
    DestroyPictureStrip();
    EXPECT_EQ(GetPictureStrip(), nullptr);
}

} // namespace picture_strip_test
