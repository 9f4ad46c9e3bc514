// The standard decoder plug-in, loaded through the host's own plug-in code,
// against the reference decoders: JPEG against djpeg, PNG against ImageMagick.
#include "DecodeTestSupport.h"

#include <filesystem>

namespace decode_test {

using namespace decodetest;

namespace
{
constexpr uint32_t kJpegId = 0x47504Au;
constexpr uint32_t kPngId = 0x474E50u;
} // namespace

TEST_F(AStandardDecoder, describesItsSixFormatsWithTheirExtensions)
{
    const IDP_PlugInInfoHost* info = decoder.Info();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->info.formatCount, 6);
    std::vector<uint32_t> ids;
    std::vector<std::string> shortNames;
    std::vector<std::string> firstExtensions;
    for (const IDP_FormatInfoHost& f : info->formatList)
    {
        ids.push_back(f.format.formatId);
        shortNames.push_back(f.format.shortName);
        firstExtensions.push_back(f.format.extensions);
    }
    // Identifiers are the short tags packed little-endian: "TIFF" is 0x46464954.
    EXPECT_EQ(ids, (std::vector<uint32_t>{kJpegId, kPngId, 0x46464954u, 0x464947u, 0x50424557u, 0x504D42u}));
    EXPECT_EQ(shortNames, (std::vector<std::string>{"JPG", "PNG", "TIFF", "GIF", "WEBP", "BMP"}));
    EXPECT_EQ(firstExtensions, (std::vector<std::string>{"jpg", "png", "tif", "gif", "webp", "bmp"}));
    // Every format but BMP carries metadata the plug-in hands over.
    for (const IDP_FormatInfoHost& f : info->formatList)
        EXPECT_EQ(f.metadataKindCount > 0, f.format.formatId != 0x504D42u) << f.format.shortName;
}

TEST_F(AStandardDecoder, reportsTheFormatItFoundInTheImageInformationWhateverTheName)
{
    struct Case
    {
        const char* name; // the extension names another format on purpose
        const char* format;
        uint32_t id;
    };
    const Case cases[] = {
        {"a.png", "JPEG", kJpegId},        {"b.jpg", "PNG", kPngId},  {"c.gif", "TIFF", 0x46464954u},
        {"d.bmp", "GIF", 0x464947u},       {"e.tif", "WEBP", 0x50424557u}, {"f.webp", "BMP3", 0x504D42u},
    };
    for (const Case& c : cases)
    {
        const std::string file =
            Make(c.name, "/usr/bin/convert -size 12x8 gradient:red-blue " + std::string(c.format) + ":%out", "");
        int32_t result = -1;
        LPX_HANDLE h = OpenFile(file, &result);
        ASSERT_EQ(result, 0) << c.name;
        IDP_ImageInfo info{};
        info.flags = IDP_IMAGEINFO_ASK;
        EXPECT_EQ(decoder.GetImageInfo(h, &info), 0) << c.name;
        EXPECT_EQ(info.values[0], c.id) << c.name;
        EXPECT_EQ(decoder.CloseImage(h), 0);
    }
}

TEST_F(AStandardDecoder, decodesJpegsByteForByteLikeTheReferenceDecoder)
{
    struct Case
    {
        const char* name;
        int width, height;
        const char* options;
        int channels;
    };
    const Case cases[] = {
        {"baseline", 61, 37, "-quality 85", 3},
        {"progressive", 64, 48, "-quality 90 -progressive", 3},
        {"unsubsampled", 33, 17, "-quality 95 -sample 1x1", 3},
        {"restart markers", 80, 41, "-restart 1 -optimize", 3},
        {"grey", 45, 29, "-grayscale", 1},
        {"grey progressive", 19, 70, "-grayscale -progressive", 1},
        {"one pixel", 1, 1, "", 3},
    };
    for (const Case& c : cases)
    {
        const std::string jpg = pics + "/" + c.name + ".jpg";
        const std::string ref = pics + "/" + c.name + ".pnm";
        ASSERT_EQ(Shell(std::string("cjpeg ") + c.options + " -outfile '" + jpg + "' '" + Source(c.width, c.height) +
                      "'"),
                  0)
            << c.name;
        ASSERT_EQ(Shell("djpeg -pnm -outfile '" + ref + "' '" + jpg + "'"), 0) << c.name;
        Decoded d = Decode(jpg);
        ASSERT_EQ(d.openResult, 0) << c.name;
        ASSERT_EQ(d.decodeResult, 0) << c.name;
        EXPECT_EQ(d.page.width, c.width) << c.name;
        EXPECT_EQ(d.page.height, c.height) << c.name;
        EXPECT_EQ(d.page.bitsPerSample, 8) << c.name;
        EXPECT_EQ(d.page.samplesPerPixel, c.channels) << c.name;
        EXPECT_EQ((d.page.flags & IDP_PAGEINFO_GREY) != 0, c.channels == 1) << c.name;
        ExpectSame(d.pixels, ReadPnm(ref), c.name);
    }
}

TEST_F(AStandardDecoder, decodesASmallerRequestAtTheCoarsestCoveringDctScale)
{
    struct Case
    {
        int width, height;      // of the picture
        int askWidth, askHeight;
        const char* scale;      // what the reference decoder is told
    };
    const Case cases[] = {
        {101, 67, 51, 34, "1/2"}, {101, 67, 26, 17, "1/4"}, {101, 67, 13, 9, "1/8"},
        {101, 67, 13, 10, "1/4"}, {101, 67, 1, 1, "1/8"},   {101, 67, 101, 67, "1/1"},
        {101, 67, 60, 1, "1/1"},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::to_string(c.askWidth) + "x" + std::to_string(c.askHeight);
        const std::string jpg = pics + "/scaled.jpg";
        const std::string ref = pics + "/scaled.ppm";
        ASSERT_EQ(Shell("cjpeg -quality 80 -outfile '" + jpg + "' '" + Source(c.width, c.height) + "'"), 0);
        ASSERT_EQ(Shell(std::string("djpeg -pnm -scale ") + c.scale + " -outfile '" + ref + "' '" + jpg + "'"), 0);
        Decoded d = Decode(jpg, c.askWidth, c.askHeight);
        ASSERT_EQ(d.decodeResult, 0) << what;
        // A raster page, however cheaply it scales, is no vector page: the host would
        // otherwise apply its pixel budget and decode it whole.
        EXPECT_FALSE(d.page.flags & IDP_PAGEINFO_SCALABLE) << what;
        EXPECT_EQ(d.page.width, c.width) << what;
        ExpectSame(d.pixels, ReadPnm(ref), what);
    }
}

TEST_F(AStandardDecoder, refusesDamagedAndForeignFilesWithAnExplainedResult)
{
    const std::string jpg = pics + "/good.jpg";
    const std::string png = pics + "/good.png";
    ASSERT_EQ(Shell("cjpeg -quality 85 -outfile '" + jpg + "' '" + Source(64, 64) + "'"), 0);
    ASSERT_EQ(Shell("/usr/bin/convert '" + Source(64, 64) + "' -strip PNG24:'" + png + "'"), 0);
    const std::vector<uint8_t> goodJpg = ReadAll(jpg);
    const std::vector<uint8_t> goodPng = ReadAll(png);
    ASSERT_GT(goodJpg.size(), 400u);
    ASSERT_GT(goodPng.size(), 400u);

    auto cut = [](std::vector<uint8_t> b, size_t size) {
        b.resize(size);
        return b;
    };
    auto scribble = [](std::vector<uint8_t> b, size_t from) {
        for (size_t i = from; i < b.size(); i += 3)
            b[i] ^= 0x5A;
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"jpeg cut in its data", cut(goodJpg, goodJpg.size() / 2)},
        {"jpeg cut in its header", cut(goodJpg, 40)},
        {"jpeg of its start marker only", cut(goodJpg, 3)},
        {"jpeg with scribbled data", scribble(goodJpg, goodJpg.size() / 3)},
        {"png cut in its data", cut(goodPng, goodPng.size() / 2)},
        {"png cut in its header", cut(goodPng, 20)},
        {"png with scribbled data", scribble(goodPng, goodPng.size() / 3)},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        const std::string file = pics + "/damaged";
        WriteAll(file, c.bytes);
        Decoded d = Decode(file);
        const int32_t result = d.openResult != 0 ? d.openResult : d.decodeResult;
        EXPECT_LE(result, -1000) << c.name;
        EXPECT_FALSE(ErrorText(result).empty()) << c.name;
    }
    EXPECT_LE(Decode(pics + "/missing.jpg").openResult, -1000);
    EXPECT_FALSE(ErrorText(Decode(pics + "/missing.jpg").openResult).empty());

    // A WebP of 34 bytes (found by the fuzzer) whose extended header claims
    // a canvas of 337 x 2,817,636 pixels, more than a still picture's
    // bitstream holds (16383 a side): damaged when it opens, before a
    // picture of 3.8 GB is made for it.
    const std::vector<uint8_t> canvas = {'R',  'I',  'F',  'F',  0x70, 0x00, 0x00, 0x00, 'W',  'E',  'B', 'P',
                                         'V',  'P',  '8',  'X',  0x0a, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
                                         0x50, 0x01, 0x00, 0x63, 0xfe, 0x2a, 0x14, 0x52, 0x00, 0x00};
    WriteAll(pics + "/canvas.webp", canvas);
    constexpr int32_t kDamaged = -1001; // the standard plug-in's answer for damaged picture data
    EXPECT_EQ(Decode(pics + "/canvas.webp").openResult, kDamaged);
}

TEST_F(AStandardDecoder, decodesAnOpenJpegAgainAndAgainLikeTheReferenceDecoder)
{
    // One open image decoded several times, whole, scaled and in steps, in
    // each order: the first decode after the opening and the later ones
    // give the reference decoder's pixels alike.
    const std::string jpg = pics + "/again.jpg";
    ASSERT_EQ(Shell("cjpeg -quality 90 -outfile '" + jpg + "' '" + Source(101, 67) + "'"), 0);
    struct Ask
    {
        int width, height;
        bool steps;
        const char* scale; // what the reference decoder is told
    };
    const Ask whole{0, 0, false, "1/1"}, quarter{26, 17, false, "1/4"}, stepwise{0, 0, true, "1/1"};
    const std::vector<std::vector<Ask>> orders = {
        {whole, whole, quarter}, {quarter, whole}, {stepwise, whole}, {whole, stepwise, quarter}};
    for (std::size_t o = 0; o < orders.size(); ++o)
    {
        int32_t opened = -1;
        LPX_HANDLE h = OpenFile(jpg, &opened);
        ASSERT_EQ(opened, 0);
        for (std::size_t i = 0; i < orders[o].size(); ++i)
        {
            const Ask& ask = orders[o][i];
            const std::string what = "order " + std::to_string(o) + ", decode " + std::to_string(i);
            const std::string ref = pics + "/again-" + std::to_string(o) + "-" + std::to_string(i) + ".ppm";
            ASSERT_EQ(Shell(std::string("djpeg -pnm -scale ") + ask.scale + " -outfile '" + ref + "' '" + jpg + "'"),
                      0);
            DecodeRequest request{};
            request.width = ask.width;
            request.height = ask.height;
            Pixels got;
            if (ask.steps)
                ASSERT_EQ(DecodeInSteps(decoder, h, request, got), 0) << what;
            else
            {
                DecodeResult result{};
                ASSERT_EQ(decoder.PageDecode(h, &request, &result), 0) << what;
                ASSERT_NE(result.picture, nullptr) << what;
                got = FromDib(static_cast<const uint8_t*>(result.picture));
                std::free(result.picture);
            }
            ExpectSame(got, ReadPnm(ref), what);
        }
        EXPECT_EQ(decoder.CloseImage(h), 0);
    }
}

TEST_F(AStandardDecoder, readsAMemorySourceLikeItsFile)
{
    const std::string jpg = pics + "/memory.jpg";
    ASSERT_EQ(Shell("cjpeg -outfile '" + jpg + "' '" + Source(30, 20) + "'"), 0);
    const std::vector<uint8_t> bytes = ReadAll(jpg);
    IDP_OpenRecord source{};
    source.flags = IDP_OPEN_NOT_A_FILE;
    source.data = bytes.data();
    source.size = uint32_t(bytes.size());
    LPX_HANDLE h = nullptr;
    ASSERT_EQ(decoder.OpenImage(&source, &h), 0);
    DecodeRequest request{};
    DecodeResult result{};
    ASSERT_EQ(decoder.PageDecode(h, &request, &result), 0);
    ASSERT_NE(result.picture, nullptr);
    Pixels fromMemory = FromDib(static_cast<const uint8_t*>(result.picture));
    std::free(result.picture);
    EXPECT_EQ(decoder.CloseImage(h), 0);
    ExpectSame(fromMemory, Decode(jpg).pixels, "memory");
}

namespace
{
// A memory source of which only the first `present` bytes have arrived.
int32_t Arrived(void* context, uint32_t count, uint32_t* present)
{
    const uint32_t have = *static_cast<const uint32_t*>(context);
    if (present)
        *present = have;
    return count <= have ? 1 : 0;
}
} // namespace

TEST_F(AStandardDecoder, readsOnlyTheBytesAMemorySourceSaysHaveArrived)
{
    const std::string jpg = pics + "/arriving.jpg";
    ASSERT_EQ(Shell("cjpeg -outfile '" + jpg + "' '" + Source(40, 40) + "'"), 0);
    const std::vector<uint8_t> bytes = ReadAll(jpg);
    struct Case
    {
        uint32_t arrived;
        bool decodes;
    };
    const Case cases[] = {{uint32_t(bytes.size()), true}, {uint32_t(bytes.size() / 2), false}, {10, false}};
    for (const Case& c : cases)
    {
        uint32_t arrived = c.arrived;
        IDP_OpenRecord source{};
        source.flags = IDP_OPEN_NOT_A_FILE;
        source.data = bytes.data();
        source.size = uint32_t(bytes.size());
        source.available = Arrived;
        source.context = &arrived;
        LPX_HANDLE h = nullptr;
        int32_t result = decoder.OpenImage(&source, &h);
        if (result == 0)
        {
            DecodeRequest request{};
            DecodeResult out{};
            result = decoder.PageDecode(h, &request, &out);
            if (result == 0)
            {
                EXPECT_NE(out.picture, nullptr) << c.arrived;
            }
            std::free(out.picture);
            EXPECT_EQ(decoder.CloseImage(h), 0);
        }
        EXPECT_EQ(result == 0, c.decodes) << c.arrived;
        if (!c.decodes)
        {
            EXPECT_LE(result, -1000) << c.arrived;
        }
    }
}

TEST_F(AStandardDecoder, leavesTheOrientationToTheHostWhileExifRotateIsOff)
{
    StoreExifRotate(0);
    Reload();
    const std::string jpg = pics + "/turned.jpg";
    ASSERT_EQ(Shell("cjpeg -outfile '" + jpg + "' '" + Source(8, 8) + "'"), 0);
    std::u16string name = win32::Utf8ToUtf16(jpg);
    IDP_OpenRecord source{};
    source.name = name.c_str();
    LPX_HANDLE h = nullptr;
    ASSERT_EQ(decoder.OpenImage(&source, &h), 0);
    EXPECT_EQ(decoder.IsAutoRotated(h), 0);
    EXPECT_EQ(decoder.CloseImage(h), 0);
}

TEST_F(AStandardDecoder, deliversAJpegInBandsThatMakeUpTheReferencePicture)
{
    struct Case
    {
        const char* name;
        const char* options;
        int askWidth, askHeight;
        const char* scale;
    };
    const Case cases[] = {
        {"baseline", "-quality 85", 0, 0, "1/1"},
        {"progressive", "-progressive", 0, 0, "1/1"},
        {"grey", "-grayscale", 0, 0, "1/1"},
        {"quarter", "-progressive", 20, 11, "1/4"},
    };
    for (const Case& c : cases)
    {
        const std::string jpg = pics + "/" + c.name + ".jpg";
        const std::string ref = pics + "/" + c.name + ".pnm";
        ASSERT_EQ(Shell(std::string("cjpeg ") + c.options + " -outfile '" + jpg + "' '" + Source(77, 45) + "'"), 0);
        ASSERT_EQ(Shell(std::string("djpeg -pnm -scale ") + c.scale + " -outfile '" + ref + "' '" + jpg + "'"), 0);
        std::u16string name = win32::Utf8ToUtf16(jpg);
        IDP_OpenRecord source{};
        source.name = name.c_str();
        LPX_HANDLE h = nullptr;
        ASSERT_EQ(decoder.OpenImage(&source, &h), 0) << c.name;
        Pixels got;
        DecodeRequest request{};
        request.width = c.askWidth;
        request.height = c.askHeight;
        EXPECT_EQ(DecodeInSteps(decoder, h, request, got), 0) << c.name;
        EXPECT_EQ(decoder.CloseImage(h), 0);
        ExpectSame(got, ReadPnm(ref), c.name);
    }
}

TEST_F(AStandardDecoder, endsAStepwiseDecodeOfADamagedFileWithAnError)
{
    const std::string jpg = pics + "/good.jpg";
    const std::string png = pics + "/good.png";
    ASSERT_EQ(Shell("cjpeg -outfile '" + jpg + "' '" + Source(64, 64) + "'"), 0);
    ASSERT_EQ(Shell("/usr/bin/convert '" + Source(64, 64) + "' -strip PNG24:'" + png + "'"), 0);
    for (const std::string& file : {jpg, png})
    {
        std::vector<uint8_t> bytes = ReadAll(file);
        bytes.resize(bytes.size() / 2);
        const std::string cut = file + ".cut";
        WriteAll(cut, bytes);
        int32_t opened = 0;
        LPX_HANDLE h = OpenFile(cut, &opened);
        ASSERT_EQ(opened, 0) << file;
        Pixels got;
        EXPECT_LE(DecodeInSteps(decoder, h, DecodeRequest{}, got), -1000) << file;
        DecodeBand band{};
        EXPECT_LE(decoder.PageDecodeStep(h, &band), -1000) << file; // nothing under way any more
        EXPECT_EQ(decoder.CloseImage(h), 0);
    }
}

// A JPEG cut short, like a damaged one, gives the damaged result together
// with the picture the library could make: the reference decoder's picture.
TEST_F(AStandardDecoder, givesTheDamagedResultWithThePictureOfACutJpeg)
{
    struct Case
    {
        const char* name;
        const char* options;
        size_t keepPercent;
    };
    const Case cases[] = {
        {"baseline", "-quality 90", 60},
        {"progressive", "-progressive", 50},
        {"restart markers", "-restart 2", 40},
    };
    for (const Case& c : cases)
    {
        const std::string cut = CutJpeg(c.options, 96, 80, c.keepPercent);
        const std::string ref = pics + "/cut.ppm";
        // djpeg warns (exit status 2) and still writes the picture.
        int status = 0;
        Output("djpeg -pnm -outfile '" + ref + "' '" + cut + "'", &status);
        ASSERT_EQ(status, 2) << c.name;
        Decoded d = Decode(cut);
        EXPECT_EQ(d.openResult, 0) << c.name;
        EXPECT_LE(d.decodeResult, -1000) << c.name;
        EXPECT_FALSE(ErrorText(d.decodeResult).empty()) << c.name;
        ExpectSame(d.pixels, ReadPnm(ref), c.name);
    }
    // A real file from another project's test data.
    const std::string premature = "/usr/libexec/installed-tests/gdk-pixbuf/premature-end.jpg";
    int status = 0;
    Output("djpeg -pnm -outfile '" + pics + "/premature.ppm' '" + premature + "'", &status);
    ASSERT_EQ(status, 2);
    Decoded d = Decode(premature);
    EXPECT_LE(d.decodeResult, -1000);
    ExpectSame(d.pixels, ReadPnm(pics + "/premature.ppm"), premature);
}

// Camera files with EXIF blocks, some without picture data and some with
// damaged EXIF: where the reference decoder gives a picture without a
// complaint ours gives the same picture; where it warns, ours gives the same
// picture with the damaged result; where it fails, ours fails.
TEST_F(AStandardDecoder, agreesWithTheReferenceDecoderOnRealCameraFiles)
{
    const std::string root = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif";
    std::vector<std::string> files;
    for (const char* folder : {"/samples", "/corrupt"})
        for (const auto& entry : std::filesystem::directory_iterator(root + folder))
            if (entry.path().extension() == ".jpg")
                files.push_back(entry.path().string());
    int pictures = 0;
    int refused = 0;
    // djpeg gives the stored pixels.
    StoreExifRotate(0);
    Reload();
    for (const std::string& file : files)
    {
        const std::string ref = pics + "/camera.pnm";
        std::remove(ref.c_str());
        int status = 0;
        Output("djpeg -pnm -outfile '" + ref + "' '" + file + "'", &status);
        Decoded d = Decode(file);
        if (status == 0)
        {
            ++pictures;
            EXPECT_EQ(d.result(), 0) << file;
            ExpectSame(d.pixels, ReadPnm(ref), file);
        }
        else
        {
            ++refused;
            EXPECT_LE(d.result(), -1000) << file;
            if (status == 2 && d.openResult == 0)
                ExpectSame(d.pixels, ReadPnm(ref), file);
        }
    }
    // The folders hold both kinds; a run that saw only one proves little.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(refused, 0);
}

// A page's information carries the depth the file's header gives, as the
// peers read it, though the page is delivered widened to 8 bits: a bilevel
// picture is 1 bit, whatever its format.
TEST_F(AStandardDecoder, reportsTheDepthTheFileItselfHolds)
{
    struct Case
    {
        const char* name;
        const char* command;
        const char* peerTag; // exiftool's name for the depth
        int bitsPerSample;
        int samplesPerPixel;
    };
    // The netpbm pipes run in a subshell of their own: what they write is the file.
    const Case cases[] = {
        {"bilevel.png", "(pbmmake -g 21 13 | pnmtopng > %out)", "BitDepth", 1, 1},
        {"grey4.png", "(pgmramp -lr 21 13 | pnmdepth 15 | pnmtopng > %out)", "BitDepth", 4, 1},
        {"grey16.png", "/usr/bin/convert %in -colorspace Gray -depth 16 %out", "BitDepth", 16, 1},
        {"palette.png", "/usr/bin/convert %in -colors 4 PNG8:%out", "BitDepth", 8, 1},
        {"bilevel.tif", "(pbmmake -g 21 13 | pnmtotiff > %out)", "BitsPerSample", 1, 1},
        {"fax.tif", "/usr/bin/convert %in -monochrome -compress Group4 %out", "BitsPerSample", 1, 1},
        {"mono.bmp", "(pbmmake -g 21 13 | ppmtobmp -bpp 1 > %out)", "BitDepth", 1, 1},
        {"four.bmp", "(pbmmake -g 21 13 | ppmtobmp -bpp 4 > %out)", "BitDepth", 4, 1},
        {"two.gif", "(pbmmake -g 21 13 | ppmtogif > %out)", "BitsPerPixel", 1, 1},
    };
    for (const Case& c : cases)
    {
        const std::string file = Make(c.name, c.command, Source(21, 13));
        ASSERT_EQ(Output(std::string("exiftool -s3 -") + c.peerTag + " '" + file + "'"),
                  std::to_string(c.bitsPerSample) + "\n")
            << c.name;
        Decoded d = Decode(file);
        ASSERT_EQ(d.result(), 0) << c.name;
        EXPECT_EQ(d.page.bitsPerSample, c.bitsPerSample) << c.name;
        EXPECT_EQ(d.page.samplesPerPixel, c.samplesPerPixel) << c.name;
        EXPECT_EQ(d.bits, 8) << c.name; // delivered as 8-bit indices or greys
    }
}

} // namespace decode_test
