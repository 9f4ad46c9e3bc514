// BMP through the standard decoder plug-in: every depth and coding against
// ImageMagick, hand-made run-length and top-down files, and headers that lie.
#include "DecodeTestSupport.h"

namespace decode_test_bmp {

using namespace decodetest;

namespace
{
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A bitmap of a 40-byte header with the given palette (blue, green, red
// quads) and pixel bytes.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                            const std::vector<uint8_t>& palette, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, uint32_t(54 + palette.size()));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 46, uint32_t(palette.size() / 4));
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    Put32(b, 2, uint32_t(b.size()));
    return b;
}

// Four colours: black, red, green, blue.
const std::vector<uint8_t> kFour = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};

// Top-down RGB of a picture whose pixels are palette indices.
Pixels FromIndices(int width, int height, const std::vector<int>& indices)
{
    Pixels p;
    p.width = width;
    p.height = height;
    p.channels = 3;
    for (int i : indices)
        p.bytes.insert(p.bytes.end(), {kFour[4 * size_t(i) + 2], kFour[4 * size_t(i) + 1], kFour[4 * size_t(i)]});
    return p;
}
} // namespace

TEST_F(AStandardDecoder, decodesBitmapsOfEveryDepthLikeImageMagick)
{
    struct Case
    {
        const char* name;
        const char* options;
        int bits; // of the delivered page
    };
    const Case cases[] = {
        {"24 bits", "-type TrueColor BMP3:", 24},
        {"8-bit palette", "-colors 200 -type Palette BMP3:", 8},
        {"4-bit palette", "-colors 12 -type Palette -compress None BMP3:", 8},
        {"1 bit", "-colors 2 -type Palette BMP3:", 8},
        {"run-length 8", "-colors 12 -type Palette -compress RLE BMP3:", 8},
        {"grey", "-colorspace Gray -type Palette -compress None BMP3:", 8},
        {"os2 header", "BMP2:", 24},
        {"565", "-define bmp:subtype=RGB565 BMP:", 24},
        {"555", "-define bmp:subtype=RGB555 BMP:", 24},
        {"alpha", "-alpha set -channel A -fx 'i/w' +channel BMP:", 32},
    };
    for (const Case& c : cases)
    {
        const std::string bmp = Make(std::string(c.name) + ".bmp", std::string("/usr/bin/convert %in ") + c.options + "%out",
                                     Source(23, 13));
        Decoded d = Decode(bmp);
        ASSERT_EQ(d.result(), 0) << c.name;
        EXPECT_EQ(d.bits, c.bits) << c.name;
        EXPECT_EQ(d.page.width, 23) << c.name;
        EXPECT_EQ(d.page.height, 13) << c.name;
        ExpectSame(ToRgba(d.pixels), Narrow(Magick(bmp, 16, pics)), c.name);
    }
}

TEST_F(AStandardDecoder, readsTopDownAndRunLengthBitmapsMadeByHand)
{
    // 5 x 3, 8 bits, rows bottom first: runs and end of line; a literal run
    // (padded), a run of one and end of line; a move two to the right, a run
    // and end of picture.
    const std::vector<uint8_t> rle8 = {3, 1, 2, 2, 0, 0,          //
                                       0, 3, 3, 0, 1, 0, 1, 0, 0, 0, //
                                       0, 2, 2, 0, 3, 2, 0, 1};
    // 5 x 2, 4 bits: a run of alternating 1 and 2, a literal of four.
    const std::vector<uint8_t> rle4 = {5, 0x12, 0, 0, 0, 4, 0x31, 0x23, 1, 0x30, 0, 1};
    // 3 x 2, 8 bits, top line first (negative height), rows padded to 4 bytes.
    const std::vector<uint8_t> topDown = {1, 2, 3, 0, 0, 0, 1, 0};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        Pixels want;
    };
    const Case cases[] = {
        {"run-length 8", Bitmap(5, 3, 8, 1, kFour, rle8),
         FromIndices(5, 3, {0, 0, 2, 2, 2, 3, 0, 1, 0, 0, 1, 1, 1, 2, 2})},
        {"run-length 4", Bitmap(5, 2, 4, 2, kFour, rle4), FromIndices(5, 2, {3, 1, 2, 3, 3, 1, 2, 1, 2, 1})},
        {"top-down", Bitmap(3, -2, 8, 0, kFour, topDown), FromIndices(3, 2, {1, 2, 3, 0, 0, 1})},
    };
    for (const Case& c : cases)
    {
        const std::string file = pics + "/hand.bmp";
        WriteAll(file, c.bytes);
        Decoded d = Decode(file);
        EXPECT_EQ(d.result(), 0) << c.name;
        ExpectSame(d.pixels, c.want, c.name);
    }
}

// Numbers in the header that do not fit the file are refused with a result,
// never read past the end; a file cut inside its lines keeps the lines it has.
TEST_F(AStandardDecoder, refusesBitmapsWhoseHeadersLie)
{
    const std::vector<uint8_t> pixels(4 * 4, 1); // 4 x 4, 8 bits
    const std::vector<uint8_t> good = Bitmap(4, 4, 8, 0, kFour, pixels);
    auto with = [&good](size_t at, uint32_t v, bool wide = true) {
        std::vector<uint8_t> b = good;
        if (wide)
            Put32(b, at, v);
        else
            Put16(b, at, v);
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"data offset past the end", with(10, 100000)},
        {"header longer than the file", with(14, 5000)},
        {"header shorter than any", with(14, 20)},
        {"zero width", with(18, 0)},
        {"width of two thousand million", with(18, 0x7FFFFFFF)},
        {"most negative height", with(22, 0x80000000u)},
        {"sixty-seven million lines in sixteen bytes", with(22, 0x04000020u)},
        {"seven bits", with(28, 7, false)},
        {"palette count past the file", with(46, 0x10000)},
        {"embedded jpeg", with(30, 4)},
        {"bit fields on 8 bits", with(30, 3)},
        {"run-length 4 on 8 bits", with(30, 2)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
    };
    for (const Case& c : cases)
    {
        const std::string file = pics + "/lying.bmp";
        WriteAll(file, c.bytes);
        Decoded d = Decode(file);
        EXPECT_LE(d.result(), -1000) << c.name;
        EXPECT_FALSE(ErrorText(d.result()).empty()) << c.name;
    }
    // The height lie is caught when the file opens, before a picture of that size is made.
    WriteAll(pics + "/tall.bmp", with(22, 0x04000020u));
    EXPECT_LE(Decode(pics + "/tall.bmp").openResult, -1000);

    // Cut after two of four lines: the bottom two lines come, the result says damaged.
    const std::string file = pics + "/cut.bmp";
    WriteAll(file, std::vector<uint8_t>(good.begin(), good.end() - 8));
    Decoded d = Decode(file);
    EXPECT_EQ(d.openResult, 0);
    EXPECT_LE(d.decodeResult, -1000);
    ExpectSame(d.pixels, FromIndices(4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}), "cut");

    // Files another project keeps as crashers and broken bitmaps.
    const std::string gdk = "/usr/libexec/installed-tests/gdk-pixbuf";
    for (const std::string& bad : {gdk + "/test-images/fail/bug776694.bmp", gdk + "/test-images/fail/bug777315.bmp",
                                   gdk + "/test-images/fail/invalid.1.bmp", gdk + "/cve-2015-4491.bmp"})
        EXPECT_LE(Decode(bad).result(), -1000) << bad;
}

} // namespace decode_test_bmp
