// GIF through the standard decoder plug-in: pages of animated files as
// ImageMagick coalesces them, page counts as identify counts them,
// transparency, interlacing, bands, and broken files.
#include "DecodeTestSupport.h"

#include <filesystem>

namespace decode_test_gif {

using namespace decodetest;

namespace
{
// ImageMagick's pages of a GIF, each the screen after its frame.
std::vector<Pixels> Coalesced(const std::string& gif, const std::string& folder)
{
    std::vector<Pixels> pages;
    const std::string pattern = folder + "/page-%d.pam";
    if (Shell("rm -f '" + folder + "'/page-*.pam && /usr/bin/convert '" + gif + "' -coalesce -depth 8 " +
              "-type TrueColorAlpha 'pam:" + pattern + "'") != 0)
        return pages;
    for (int i = 0;; ++i)
    {
        const std::string file = folder + "/page-" + std::to_string(i) + ".pam";
        if (!std::filesystem::exists(file))
            break;
        pages.push_back(ReadPnm(file));
    }
    return pages;
}

int IdentifyCount(const std::string& file)
{
    const std::string lines = Output("/usr/bin/identify -format '%p\\n' '" + file + "'");
    int n = 0;
    for (char c : lines)
        n += c == '\n';
    return n;
}
} // namespace

TEST_F(AStandardDecoder, decodesTheFramesOfAGifAsImageMagickCoalescesThem)
{
    struct Case
    {
        const char* name;
        const char* command;
        int firstPageBits; // 8 for the file's palette, 24 opaque, 32 with transparency
    };
    const Case cases[] = {
        {"still", "/usr/bin/convert %in -colors 64 %out", 8},
        {"interlaced", "/usr/bin/convert %in -colors 64 -interlace GIF %out", 8},
        {"transparent", "/usr/bin/convert %in -colors 32 -fuzz 20% -transparent '#808080' %out", 32},
        {"animated, kept and restored",
         "/usr/bin/convert -delay 10 -dispose None -size 20x16 xc:red -dispose Previous -page +3+2 -size 8x6 xc:blue "
         "-dispose None -page +10+8 -size 6x6 xc:lime -page +1+1 -size 4x4 xc:yellow %out",
         8},
        {"animated, cleared to the background",
         "/usr/bin/convert -delay 10 -dispose Background -size 20x16 xc:red -page +4+4 -size 8x6 xc:blue "
         "-page +0+0 -size 5x5 xc:lime %out",
         8},
        {"animated with local colours", "/usr/bin/convert -delay 10 %in -colors 16 \\( %in -negate -colors 8 \\) %out", 8},
    };
    for (const Case& c : cases)
    {
        const std::string gif = Make(std::string(c.name) + ".gif", c.command, Source(20, 16));
        const std::vector<Pixels> want = Coalesced(gif, pics);
        ASSERT_FALSE(want.empty()) << c.name;
        const int pages = IdentifyCount(gif);
        EXPECT_EQ(int(want.size()), pages) << c.name;
        for (int page = 0; page < pages; ++page)
        {
            const std::string what = std::string(c.name) + " page " + std::to_string(page);
            Decoded d = Decode(gif, 0, 0, page);
            ASSERT_EQ(d.result(), 0) << what;
            EXPECT_EQ(d.pageCount, pages) << what;
            if (page == 0)
            {
                EXPECT_EQ(d.bits, c.firstPageBits) << what;
            }
            ExpectSameVisible(ToRgba(d.pixels), want[size_t(page)], what);
        }
    }
}

// Pages decoded out of order give the same pictures as in order.
TEST_F(AStandardDecoder, givesTheSamePageOfAGifWhateverWasDecodedBefore)
{
    const std::string gif = Make("anim.gif",
                                 "/usr/bin/convert -delay 10 -size 12x12 xc:red -dispose Previous -page +2+2 -size 4x4 "
                                 "xc:blue -dispose Background -page +6+6 -size 4x4 xc:lime -page +0+0 -size 3x3 "
                                 "xc:white %out",
                                 "");
    const std::vector<Pixels> want = Coalesced(gif, pics);
    ASSERT_EQ(want.size(), 4u);
    int32_t opened = 0;
    LPX_HANDLE h = OpenFile(gif, &opened);
    ASSERT_EQ(opened, 0);
    for (int32_t page : {3, 1, 2, 0, 3, 2})
    {
        DecodeRequest request{};
        request.pageNumber = page;
        DecodeResult result{};
        ASSERT_EQ(decoder.PageDecode(h, &request, &result), 0) << page;
        ExpectSameVisible(ToRgba(FromDib(static_cast<const uint8_t*>(result.picture))), want[size_t(page)],
                          "page " + std::to_string(page));
        std::free(result.picture);
    }
    DecodeRequest beyond{};
    beyond.pageNumber = 4;
    DecodeResult result{};
    EXPECT_LE(decoder.PageDecode(h, &beyond, &result), -1000);
    EXPECT_EQ(result.picture, nullptr);
    EXPECT_EQ(decoder.CloseImage(h), 0);
}

TEST_F(AStandardDecoder, deliversGifPagesInBandsThatMakeUpTheWholePage)
{
    const std::string gif = Make("bands.gif", "/usr/bin/convert -delay 5 %in -colors 30 \\( %in -flip -colors 20 \\) %out",
                                 Source(31, 40));
    for (int32_t page : {0, 1})
    {
        int32_t opened = 0;
        LPX_HANDLE h = OpenFile(gif, &opened);
        ASSERT_EQ(opened, 0);
        DecodeRequest request{};
        request.pageNumber = page;
        Pixels stepped;
        EXPECT_EQ(DecodeInSteps(decoder, h, request, stepped), 0) << page;
        EXPECT_EQ(decoder.CloseImage(h), 0);
        Decoded whole = Decode(gif, 0, 0, page);
        ExpectSame(stepped, whole.pixels, "page " + std::to_string(page));
    }
}

// Files another project keeps as broken or hostile GIFs, and a GIF cut short.
TEST_F(AStandardDecoder, refusesBrokenGifs)
{
    const std::string fail = "/usr/libexec/installed-tests/gdk-pixbuf/test-images/fail/";
    for (const char* name : {"bug778584.gif", "bug785973.gif", "hang_114.gif", "invalid.1.gif", "invalid.2.gif",
                             "invalid.3.gif", "invalid.4.gif"})
    {
        const Decoded d = Decode(fail + name);
        EXPECT_LE(d.result(), -1000) << name;
        EXPECT_FALSE(ErrorText(d.result()).empty()) << name;
    }
    const std::string gif = Make("whole.gif", "/usr/bin/convert %in -colors 200 %out", Source(40, 40));
    std::vector<uint8_t> bytes = ReadAll(gif);
    bytes.resize(bytes.size() * 2 / 3);
    WriteAll(pics + "/cut.gif", bytes);
    const Decoded d = Decode(pics + "/cut.gif");
    EXPECT_EQ(d.openResult, 0);
    EXPECT_LE(d.decodeResult, -1000);
    // The lines before the cut are the whole file's; the lines the frame's
    // data never reached show what lies under it (nothing: transparent).
    const Decoded whole = Decode(gif);
    const Pixels cutRgba = ToRgba(d.pixels), wholeRgba = ToRgba(whole.pixels);
    ASSERT_EQ(cutRgba.bytes.size(), wholeRgba.bytes.size());
    const size_t line = size_t(wholeRgba.width) * 4;
    EXPECT_EQ(std::memcmp(cutRgba.bytes.data(), wholeRgba.bytes.data(), 10 * line), 0);
    const std::vector<uint8_t> lastLine(cutRgba.bytes.end() - long(line), cutRgba.bytes.end());
    EXPECT_EQ(lastLine, std::vector<uint8_t>(line, 0));
}

// Files of 26 bytes (found by the fuzzer): a screen of up to some 33
// million pixels, no colour table, and one frame covering it whose data
// ends at once. Nothing of the frame was decoded, so nothing of it is shown: the
// page is transparent, into a small box and at full size, and no line of
// the screen is composed (they took the fuzzer's whole time limit when the
// frame's rectangle was composed as if decoded).
TEST_F(AStandardDecoder, showsNothingOfAFrameWhoseDataEndsBeforeItsFirstLine)
{
    const struct
    {
        const char* name;
        uint16_t width, height;
        int32_t boxWidth, boxHeight;
    } cases[] = {{"square", 5792, 5792, 64, 64},
                 {"narrow", 512, 65535, 64, 64},
                 {"wide", 65535, 512, 64, 64},
                 {"at full size", 2048, 2048, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint8_t w[2] = {uint8_t(c.width), uint8_t(c.width >> 8)}, h[2] = {uint8_t(c.height), uint8_t(c.height >> 8)};
        const std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', w[0], w[1], h[0], h[1], 0x00, 0x00, 0x00,
                                            // the frame: at 0, 0, as large as the screen, not interlaced
                                            ',', 0x00, 0x00, 0x00, 0x00, w[0], w[1], h[0], h[1], 0x00,
                                            // code size 2, no data block, the trailer
                                            0x02, 0x00, ';'};
        ASSERT_EQ(bytes.size(), 26u);
        const std::string file = pics + "/empty-frame.gif";
        WriteAll(file, bytes);
        const Decoded d = Decode(file, c.boxWidth, c.boxHeight);
        EXPECT_EQ(d.openResult, 0);
        EXPECT_EQ(d.decodeResult, -1001);
        EXPECT_EQ(d.page.width, c.width);
        EXPECT_EQ(d.page.height, c.height);
        ASSERT_FALSE(d.pixels.bytes.empty());
        const Pixels rgba = ToRgba(d.pixels);
        EXPECT_EQ(std::count(rgba.bytes.begin(), rgba.bytes.end(), 0), long(rgba.bytes.size()));
        if (c.boxWidth == 0)
        {
            EXPECT_EQ(rgba.width, c.width);
            EXPECT_EQ(rgba.height, c.height);
        }
    }
}

} // namespace decode_test_gif
