// PNG through the standard decoder plug-in against ImageMagick: every colour
// type and depth, 16 bits a sample when asked, alpha, interlaced pictures in
// passes, PngSuite, and damaged files.
#include "DecodeTestSupport.h"

#include <filesystem>

namespace decode_test_png {

using namespace decodetest;

namespace
{

struct PngCase
{
    const char* name;
    const char* command; // makes %out from the plasma pictures below
    int bits;            // of the page decoded at 8 bits a sample
    int deepBits;        // of the page decoded with 16 bits a sample kept
};

// Colour plasma, with a varying alpha where a case needs one.
const char* const kPlasma = "/usr/bin/convert -seed 7 -size 37x29 plasma:fractal";
const char* const kPlasmaAlpha = "/usr/bin/convert -seed 7 -size 37x29 plasma:fractal \\( -size 37x29 gradient: "
                                 "-rotate 90 -resize 37x29! \\) -alpha off -compose CopyOpacity -composite";

// ImageMagick's 16-bit decode, narrowed when the page came at 8 bits.
Pixels Narrow16(int bits, const Pixels& reference)
{
    return bits == 16 || bits == 64 ? reference : Narrow(reference);
}

std::string Command(const char* maker, const char* rest)
{
    return std::string(maker) + " -depth 16 " + rest;
}
} // namespace

TEST_F(AStandardDecoder, decodesEveryKindOfPngLikeImageMagick)
{
    const std::vector<PngCase> cases = {
        {"truecolour", "-strip PNG24:%out", 24, 24},
        {"truecolour 16", "-strip PNG48:%out", 24, 64},
        {"palette", "-strip -colors 50 PNG8:%out", 8, 8},
        {"grey 1", "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=1 PNG:%out", 8, 8},
        {"grey 2", "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=2 PNG:%out", 8, 8},
        {"grey 4", "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=4 PNG:%out", 8, 8},
        {"grey 8", "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 PNG:%out", 8, 8},
        {"grey 16", "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=16 PNG:%out", 8, 16},
        {"interlaced", "-strip -interlace PNG PNG24:%out", 24, 24},
        {"interlaced 16", "-strip -interlace PNG PNG48:%out", 24, 64},
    };
    const std::vector<PngCase> alphaCases = {
        {"alpha", "-strip PNG32:%out", 32, 32},
        {"alpha 16", "-strip PNG64:%out", 32, 32},
        {"grey alpha", "-strip -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 PNG:%out", 32, 32},
        {"palette with transparency", "-strip -channel A -threshold 50% +channel -colors 40 PNG8:%out", 32, 32},
        {"interlaced alpha", "-strip -interlace PNG PNG32:%out", 32, 32},
    };
    for (const auto* list : {&cases, &alphaCases})
        for (const PngCase& c : *list)
        {
            const std::string png =
                Make(std::string(c.name) + ".png", Command(list == &cases ? kPlasma : kPlasmaAlpha, c.command), "");
            const Pixels reference = Magick(png, 16, pics);
            for (bool deep : {false, true})
            {
                const std::string what = std::string(c.name) + (deep ? " deep" : "");
                Decoded d = Decode(png, 0, 0, 0, deep ? IDP_REQUEST_KEEP_DEEP : 0);
                ASSERT_EQ(d.result(), 0) << what;
                EXPECT_EQ(d.bits, deep ? c.deepBits : c.bits) << what;
                EXPECT_EQ(d.page.width, 37) << what;
                EXPECT_EQ(d.page.height, 29) << what;
                ExpectSame(ToRgba(d.pixels), Narrow16(d.bits, reference), what);
            }
        }
}

// The files of the PNG test suite that another project ships.
TEST_F(AStandardDecoder, decodesPngSuiteLikeImageMagick)
{
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/libjxl-testdata/external/pngsuite"))
    {
        if (entry.path().extension() != ".png")
            continue;
        const std::string file = entry.path().string();
        ++seen;
        Decoded d = Decode(file, 0, 0, 0, IDP_REQUEST_KEEP_DEEP);
        ASSERT_EQ(d.result(), 0) << file;
        const std::string plain = pics + "/plain.png";
        WriteAll(plain, WithoutColourChunks(ReadAll(file)));
        ExpectSame(ToRgba(d.pixels), Narrow16(d.bits, Magick(plain, 16, pics)), file);
    }
    EXPECT_GT(seen, 0);
}

// A stepwise decode gives the whole-page picture: plain files in bands top
// line first, interlaced ones line by line, every pass a finer picture.
TEST_F(AStandardDecoder, deliversAPngInStepsThatEndWithTheWholePage)
{
    struct Case
    {
        const char* name;
        const char* options;
        uint32_t startFlags;
        int32_t passes;
    };
    const Case cases[] = {
        {"plain", "-strip PNG24:%out", 0x01, 1},
        {"plain palette", "-strip -colors 20 PNG8:%out", 0x01, 1},
        {"interlaced", "-strip -interlace PNG PNG24:%out", 0x10, 7},
        {"interlaced grey", "-strip -interlace PNG -colorspace Gray PNG:%out", 0x10, 7},
        {"interlaced one column", "-strip -interlace PNG -crop 1x29+0+0 PNG24:%out", 0x10, 7},
    };
    for (const Case& c : cases)
    {
        const std::string png = Make(std::string(c.name) + ".png", Command(kPlasma, c.options), "");
        int32_t opened = 0;
        LPX_HANDLE h = OpenFile(png, &opened);
        ASSERT_EQ(opened, 0) << c.name;
        Pixels stepped;
        uint32_t flags = 0;
        int32_t passes = 0;
        EXPECT_EQ(DecodeInSteps(decoder, h, DecodeRequest{}, stepped, &flags, &passes), 0) << c.name;
        EXPECT_EQ(decoder.CloseImage(h), 0);
        EXPECT_EQ(flags, c.startFlags) << c.name;
        EXPECT_EQ(passes, c.passes) << c.name;
        Decoded whole = Decode(png);
        ExpectSame(stepped, whole.pixels, c.name);
    }
}

// A cut file keeps the lines read before the cut (the rest stays black) and
// gives the damaged result; files another project keeps as crashers and
// invalid ones are refused without harm.
TEST_F(AStandardDecoder, keepsTheLinesOfACutPngAndRefusesBrokenOnes)
{
    const std::string png = Make("whole.png", Command(kPlasma, "-strip -define png:compression-level=0 PNG24:%out"), "");
    const Decoded whole = Decode(png);
    ASSERT_EQ(whole.result(), 0);
    std::vector<uint8_t> bytes = ReadAll(png);
    bytes.resize(bytes.size() / 2);
    const std::string cut = pics + "/cut.png";
    WriteAll(cut, bytes);
    const Decoded d = Decode(cut);
    EXPECT_EQ(d.openResult, 0);
    EXPECT_LE(d.decodeResult, -1000);
    ASSERT_EQ(d.pixels.bytes.size(), whole.pixels.bytes.size());
    const size_t line = size_t(whole.pixels.width) * 3;
    size_t sameLines = 0;
    while (sameLines < size_t(whole.pixels.height) &&
           std::memcmp(&d.pixels.bytes[sameLines * line], &whole.pixels.bytes[sameLines * line], line) == 0)
        ++sameLines;
    // Uncompressed, half the file holds about half the lines.
    EXPECT_GT(sameLines, size_t(whole.pixels.height) / 4);
    EXPECT_LT(sameLines, size_t(whole.pixels.height));
    const std::vector<uint8_t> black(line, 0);
    EXPECT_EQ(std::memcmp(&d.pixels.bytes[d.pixels.bytes.size() - line], black.data(), line), 0);

    const std::string gdk = "/usr/libexec/installed-tests/gdk-pixbuf";
    for (const std::string& file :
         {gdk + "/test-images/fail/bug793470-crasher.png",
          gdk + "/test-images/fail/invalid.1.png", gdk + "/test-images/fail/invalid.2.png",
          gdk + "/test-images/fail/invalid.3.png", gdk + "/test-images/fail/invalid.4.png"})
    {
        const Decoded bad = Decode(file);
        EXPECT_LE(bad.result(), -1000) << file;
        EXPECT_FALSE(ErrorText(bad.result()).empty()) << file;
    }
}

} // namespace decode_test_png
