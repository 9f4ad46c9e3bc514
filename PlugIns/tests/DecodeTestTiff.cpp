// TIFF and WebP through the standard decoder plug-in: every kind ImageMagick
// writes, pages counted as tiffinfo counts them, reduced-resolution images
// for boxed decodes, the peers' valid and broken files; WebP against
// ImageMagick (lossless) and dwebp (lossy).
#include "DecodeTestSupport.h"

#include <filesystem>

namespace decode_test_tiff {

using namespace decodetest;

namespace
{

// tiffinfo's directories that are not reduced-resolution images.
int TiffinfoPages(const std::string& file)
{
    const std::string text = Output("tiffinfo '" + file + "'");
    int pages = 0;
    for (size_t at = 0; (at = text.find("TIFF Directory", at)) != std::string::npos; ++at)
    {
        const size_t next = text.find("TIFF Directory", at + 1);
        const std::string directory = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (directory.find("reduced-resolution") == std::string::npos)
            ++pages;
    }
    return pages;
}
} // namespace

TEST_F(AStandardDecoder, decodesEveryKindOfTiffLikeImageMagick)
{
    struct Case
    {
        const char* name;
        const char* options;
        int bits;     // of the page at 8 bits a sample
        int deepBits; // with 16 bits a sample kept
    };
    const Case cases[] = {
        {"rgb", "-compress None", 24, 24},
        {"rgb lzw", "-compress LZW", 24, 24},
        {"rgb deflate big-endian", "-compress Zip -endian MSB", 24, 24},
        {"rgb 16", "-depth 16 -compress Zip", 24, 64},
        {"rgb planes", "-interlace Plane -compress LZW", 24, 24},
        {"rgb tiles", "-define tiff:tile-geometry=16x16 -compress LZW", 24, 24},
        {"rgb alpha", "-alpha set -channel A -fx 'i/w' +channel", 32, 32},
        {"grey", "-colorspace Gray -compress LZW", 8, 8},
        {"grey 16", "-colorspace Gray -depth 16", 8, 16},
        {"grey 4", "-colorspace Gray -depth 4", 8, 8},
        {"grey min-is-white", "-colorspace Gray -define quantum:polarity=min-is-white", 8, 8},
        {"bilevel fax", "-monochrome -compress Group4", 8, 8},
        {"palette", "-colors 40 -type Palette", 8, 8},
    };
    for (const Case& c : cases)
    {
        const std::string tif = Make(std::string(c.name) + ".tif",
                                     std::string("/usr/bin/convert %in -depth 8 ") + c.options + " %out", Source(41, 27));
        const Pixels want = Magick(tif, 16, pics);
        for (bool deep : {false, true})
        {
            const std::string what = std::string(c.name) + (deep ? " deep" : "");
            Decoded d = Decode(tif, 0, 0, 0, deep ? IDP_REQUEST_KEEP_DEEP : 0);
            ASSERT_EQ(d.result(), 0) << what;
            EXPECT_EQ(d.bits, deep ? c.deepBits : c.bits) << what;
            EXPECT_EQ(d.page.width, 41) << what;
            EXPECT_EQ(d.page.height, 27) << what;
            ExpectSame(ToRgba(d.pixels), d.bits == 16 || d.bits == 64 ? want : Narrow(want), what);
        }
    }
}

// YCbCr in JPEG-coded TIFFs goes through libtiff's RGBA reader: the same
// picture as ImageMagick's within the rounding of the two colour conversions.
TEST_F(AStandardDecoder, readsJpegCodedTiffsThroughTheRgbaReader)
{
    const std::string tif = Make("jpeg.tif", "/usr/bin/convert %in -compress JPEG -quality 90 %out", Source(48, 32));
    Decoded d = Decode(tif);
    ASSERT_EQ(d.result(), 0);
    EXPECT_EQ(d.bits, 24);
    const Pixels want = Narrow(Magick(tif, 16, pics));
    const Pixels got = ToRgba(d.pixels);
    ASSERT_EQ(got.bytes.size(), want.bytes.size());
    int worst = 0;
    for (size_t i = 0; i < got.bytes.size(); ++i)
        worst = std::max(worst, std::abs(int(got.bytes[i]) - int(want.bytes[i])));
    EXPECT_LE(worst, 3);
}

TEST_F(AStandardDecoder, countsAndDecodesTheDirectoriesOfAMultiPageTiff)
{
    const std::string a = Source(30, 20);
    const std::string b = Make("b.png", "/usr/bin/convert %in -flop -resize 17x23! %out", a);
    const std::string tif = Make("pages.tif", "/usr/bin/convert %in '" + b + "' \\( %in -colorspace Gray \\) %out", a);
    const int pages = TiffinfoPages(tif);
    EXPECT_EQ(pages, 3);
    for (int page = 0; page < pages; ++page)
    {
        const std::string what = "page " + std::to_string(page);
        Decoded d = Decode(tif, 0, 0, page);
        ASSERT_EQ(d.result(), 0) << what;
        EXPECT_EQ(d.pageCount, pages) << what;
        ExpectSame(ToRgba(d.pixels), Narrow(Magick(tif + "[" + std::to_string(page) + "]", 16, pics)), what);
    }
    EXPECT_LE(Decode(tif, 0, 0, pages).decodeResult, -1000);
}

// A pyramid's smaller levels serve a boxed decode: the smallest level that
// still covers the box, whether the levels follow the page or hang below it.
TEST_F(AStandardDecoder, decodesABoxFromTheReducedImagesOfAPyramid)
{
    const std::string source = Make("big.png", "/usr/bin/convert %in -resize 256x192! %out", Source(64, 48));
    const std::string chain = Make("chain.tif",
                                   "vips tiffsave %in %out --pyramid --tile --tile-width 64 --tile-height 64 "
                                   "--compression deflate",
                                   source);
    const std::string subs = Make("subs.tif",
                                  "vips tiffsave %in %out --pyramid --subifd --tile --tile-width 64 --tile-height 64 "
                                  "--compression deflate",
                                  source);
    EXPECT_EQ(TiffinfoPages(chain), 1);
    struct Case
    {
        int box;
        int level; // the pyramid level (directory of the chained file) that serves it
    };
    const Case cases[] = {{0, 0}, {200, 0}, {128, 1}, {100, 1}, {64, 2}, {40, 2}, {10, 2}};
    for (const std::string& file : {chain, subs})
        for (const Case& c : cases)
        {
            const std::string what = file + " box " + std::to_string(c.box);
            Decoded d = Decode(file, c.box, c.box * 3 / 4);
            ASSERT_EQ(d.result(), 0) << what;
            EXPECT_EQ(d.pageCount, 1) << what;
            EXPECT_EQ(d.page.width, 256) << what;
            EXPECT_FALSE(d.page.flags & IDP_PAGEINFO_SCALABLE) << what; // raster, not vector
            ExpectSame(ToRgba(d.pixels), Narrow(Magick(chain + "[" + std::to_string(c.level) + "]", 16, pics)), what);
        }
}

// The valid files of a TIFF checker's test set decode as ImageMagick decodes
// them; of its broken files, those ImageMagick refuses are refused, and none
// brings the decoder down.
TEST_F(AStandardDecoder, agreesWithImageMagickOnTheCheckersTiffs)
{
    const std::string root = "/usr/share/checkit_tiff";
    int valid = 0, refused = 0;
    for (const char* folder : {"/tiffs_should_pass", "/tiffs_should_pass/bigendian", "/tiffs_should_fail"})
        for (const auto& entry : std::filesystem::directory_iterator(root + folder))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string file = entry.path().string();
            // The decoder reads no EXIF; ImageMagick is told not to either.
            const Pixels want = Magick(file, 16, pics, "-define tiff:exif-properties=false");
            Decoded d = Decode(file, 0, 0, 0, IDP_REQUEST_KEEP_DEEP);
            if (want.width == 0)
            {
                ++refused;
                EXPECT_LE(d.result(), -1000) << file;
                continue;
            }
            if (std::string(folder).find("pass") != std::string::npos)
            {
                ++valid;
                EXPECT_EQ(d.result(), 0) << file;
            }
            if (d.result() == 0)
                ExpectSame(ToRgba(d.pixels), d.bits == 16 || d.bits == 64 ? want : Narrow(want), file);
        }
    EXPECT_GT(valid, 5);
    EXPECT_GT(refused, 0);

    const std::string gdk = "/usr/libexec/installed-tests/gdk-pixbuf/test-images/fail/";
    for (const char* name : {"bug780269.tif", "bug784903-overflow-dimensions.tiff"})
        EXPECT_LE(Decode(gdk + name).result(), -1000) << name;
}

TEST_F(AStandardDecoder, decodesWebpLikeItsReferenceDecoders)
{
    struct Case
    {
        const char* name;
        const char* command;
        bool lossless;
        int bits;
    };
    const Case cases[] = {
        {"lossless", "/usr/bin/convert %in -define webp:lossless=true %out", true, 24},
        {"lossless alpha",
         "/usr/bin/convert %in -alpha set -channel A -fx 'j/h' +channel -define webp:lossless=true -define "
         "webp:exact=true %out",
         true, 32},
        {"lossy", "cwebp -quiet -q 80 %in -o %out", false, 24},
    };
    const std::string png = Make("source.png", "/usr/bin/convert %in %out", Source(35, 22));
    for (const Case& c : cases)
    {
        const std::string webp = Make(std::string(c.name) + ".webp", c.command, png);
        Decoded d = Decode(webp);
        ASSERT_EQ(d.result(), 0) << c.name;
        EXPECT_EQ(d.bits, c.bits) << c.name;
        if (c.lossless)
            ExpectSame(ToRgba(d.pixels), Narrow(Magick(webp, 16, pics)), c.name);
        else
        {
            const std::string ref = pics + "/lossy.ppm";
            ASSERT_EQ(Shell("dwebp -quiet '" + webp + "' -ppm -o '" + ref + "'"), 0);
            ExpectSame(d.pixels, ReadPnm(ref), c.name);
        }
    }
    std::vector<uint8_t> bytes = ReadAll(pics + "/lossless.webp");
    bytes.resize(bytes.size() / 2);
    WriteAll(pics + "/cut.webp", bytes);
    EXPECT_LE(Decode(pics + "/cut.webp").result(), -1000);
}

} // namespace decode_test_tiff
