// The standard decoder plug-in, loaded through the host's own plug-in code,
// against the reference decoders: djpeg for JPEG, ImageMagick for PNG.
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugIn.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kJpegId = 0x47504Au;
constexpr uint32_t kPngId = 0x474E50u;

// A picture as plain top-down lines: RGB or grey bytes, no padding.
struct Pixels
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A binary PPM (P6) or PGM (P5) of 8 bits per sample.
Pixels ReadPnm(const std::string& file)
{
    std::vector<uint8_t> b = ReadAll(file);
    Pixels p;
    size_t at = 2;
    int values[3] = {};
    for (int& v : values)
    {
        while (at < b.size() && (b[at] == ' ' || b[at] == '\n' || b[at] == '\r' || b[at] == '\t'))
            ++at;
        while (at < b.size() && b[at] >= '0' && b[at] <= '9')
            v = v * 10 + (b[at++] - '0');
    }
    ++at; // the one white-space byte before the samples
    if (b.size() < 2 || b[0] != 'P' || (b[1] != '5' && b[1] != '6') || values[2] != 255)
        return p;
    p.width = values[0];
    p.height = values[1];
    p.channels = b[1] == '6' ? 3 : 1;
    if (at <= b.size())
        p.bytes.assign(b.begin() + long(at), b.end());
    return p;
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A packed DIB (bottom line first, BGR or 8-bit grey with a grey table) as
// top-down RGB or grey lines.
Pixels FromDib(const uint8_t* dib)
{
    Pixels p;
    p.width = int(Get32(dib + 4));
    p.height = int(int32_t(Get32(dib + 8)));
    const int bits = dib[14];
    p.channels = bits / 8;
    const uint8_t* table = dib + Get32(dib);
    const uint8_t* pixels = table + (bits == 8 ? 4 * (Get32(dib + 32) ? Get32(dib + 32) : 256) : 0);
    const size_t stride = ((size_t(p.width) * bits + 31) / 32) * 4;
    for (int y = 0; y < p.height; ++y)
    {
        const uint8_t* line = pixels + size_t(p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x)
        {
            if (bits == 8)
                p.bytes.push_back(table[4 * line[x]]); // grey table: blue = green = red
            else
                p.bytes.insert(p.bytes.end(), {line[3 * x + 2], line[3 * x + 1], line[3 * x]});
        }
    }
    return p;
}

class AStandardDecoder : public lumio_test::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        pics = dir + "/pictures";
        ASSERT_EQ(Shell("mkdir -p '" + pics + "'"), 0);
        std::u16string w = win32::Utf8ToUtf16(LUMIO_VORSTD_FILE);
        std::copy(w.begin(), w.end(), decoder.path);
        ASSERT_EQ(decoder.Load(), PLUGIN_LOADED);
    }

    // A noisy colour picture of the given size, as a PPM.
    std::string Source(int width, int height)
    {
        std::string file = pics + "/source-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
        EXPECT_EQ(Shell("/usr/bin/convert -seed 5 -size " + std::to_string(width) + "x" + std::to_string(height) +
                      " plasma:fractal '" + file + "'"),
                  0);
        return file;
    }

    struct Decoded
    {
        int32_t openResult = -1;
        int32_t decodeResult = -1;
        IDP_PageInfo page{};
        Pixels pixels;
    };

    Decoded Decode(const std::string& file, int32_t width = 0, int32_t height = 0)
    {
        Decoded d;
        std::u16string name = win32::Utf8ToUtf16(file);
        IDP_OpenRecord source{};
        source.name = name.c_str();
        LPX_HANDLE h = nullptr;
        d.openResult = decoder.OpenImage(&source, &h);
        if (d.openResult != 0)
            return d;
        IDP_ImageInfo info{};
        info.flags = IDP_IMAGEINFO_ASK;
        EXPECT_EQ(decoder.GetImageInfo(h, &info), 0);
        EXPECT_EQ(info.pageCount, 1);
        d.page.flags = IDP_PAGEINFO_ASK;
        EXPECT_EQ(decoder.GetPageInfo(h, 0, &d.page), 0);
        DecodeRequest request{};
        request.width = width;
        request.height = height;
        DecodeResult result{};
        d.decodeResult = decoder.PageDecode(h, &request, &result);
        if (d.decodeResult == 0 && result.picture)
            d.pixels = FromDib(static_cast<const uint8_t*>(result.picture));
        EXPECT_EQ(d.decodeResult == 0, result.picture != nullptr);
        std::free(result.picture);
        EXPECT_EQ(decoder.CloseImage(h), 0);
        return d;
    }

    std::string ErrorText(int32_t code)
    {
        char text[200] = {};
        return decoder.GetError(code, text, sizeof text) == 0 ? std::string(text) : std::string();
    }

    ID_PlugIn decoder;
    std::string pics;
};

void ExpectSame(const Pixels& got, const Pixels& want, const std::string& what)
{
    ASSERT_GT(want.width, 0) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.channels, want.channels) << what;
    EXPECT_TRUE(got.bytes == want.bytes) << what;
}
} // namespace

TEST_F(AStandardDecoder, describesItsJpegAndPngFormats)
{
    const IDP_PlugInInfoHost* info = decoder.Info();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->info.formatCount, 2);
    std::vector<uint32_t> ids;
    std::vector<std::string> shortNames;
    for (const IDP_FormatInfoHost& f : info->formatList)
    {
        ids.push_back(f.format.formatId);
        shortNames.push_back(f.format.shortName);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{kJpegId, kPngId}));
    EXPECT_EQ(shortNames, (std::vector<std::string>{"JPG", "PNG"}));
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
        EXPECT_TRUE(d.page.flags & IDP_PAGEINFO_SCALABLE) << what;
        EXPECT_EQ(d.page.width, c.width) << what;
        ExpectSame(d.pixels, ReadPnm(ref), what);
    }
}

TEST_F(AStandardDecoder, decodesPngsByteForByteLikeImageMagick)
{
    struct Case
    {
        const char* name;
        const char* options; // how ImageMagick writes the PNG
        int channels;
    };
    const Case cases[] = {
        {"truecolour", "-strip PNG24:", 3},
        {"palette", "-strip -colors 50 PNG8:", 3},
        {"grey", "-strip -colorspace Gray -depth 8 -type Grayscale PNG:", 1},
        {"interlaced", "-strip -interlace PNG PNG24:", 3},
    };
    for (const Case& c : cases)
    {
        const std::string png = pics + "/" + c.name + ".png";
        const std::string ref = pics + "/" + c.name + (c.channels == 1 ? ".pgm" : ".ppm");
        ASSERT_EQ(Shell("/usr/bin/convert '" + Source(43, 27) + "' " + c.options + "'" + png + "'"), 0) << c.name;
        ASSERT_EQ(Shell("/usr/bin/convert '" + png + "' -depth 8 '" + ref + "'"), 0) << c.name;
        Decoded d = Decode(png);
        ASSERT_EQ(d.openResult, 0) << c.name;
        ASSERT_EQ(d.decodeResult, 0) << c.name;
        EXPECT_EQ(d.page.samplesPerPixel, c.channels) << c.name;
        ExpectSame(d.pixels, ReadPnm(ref), c.name);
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
            EXPECT_EQ(result == 0, out.picture != nullptr) << c.arrived;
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

TEST_F(AStandardDecoder, leavesTheOrientationToTheHost)
{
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

namespace
{
// A stepwise decode gathered band by band into top-down lines; the result of
// the first call that failed, or 0.
int32_t DecodeInSteps(ID_PlugIn& decoder, LPX_HANDLE h, int32_t width, int32_t height, Pixels& out)
{
    DecodeRequest request{};
    request.width = width;
    request.height = height;
    DecodeStartInfo start{};
    int32_t r = decoder.PageDecodeStart(h, &request, &start);
    if (r != 0)
        return r;
    EXPECT_EQ(start.flags & 0x01u, 0x01u);
    out.width = start.width;
    out.height = start.height;
    out.channels = start.bitsPerPixel / 8;
    out.bytes.assign(size_t(out.width) * size_t(out.height) * size_t(out.channels), 0);
    const size_t stride = ((size_t(out.width) * size_t(out.channels) + 3) / 4) * 4;
    int32_t expectedTop = 0;
    while (expectedTop < out.height)
    {
        DecodeBand band{};
        r = decoder.PageDecodeStep(h, &band);
        if (r != 0)
            break;
        EXPECT_EQ(band.top, expectedTop);
        EXPECT_GT(band.bottom, band.top);
        EXPECT_EQ(band.linesDone, band.bottom);
        EXPECT_EQ(band.linesTotal, out.height);
        if (band.bottom <= band.top)
            break;
        const uint8_t* lines = static_cast<const uint8_t*>(band.data);
        for (int32_t y = band.top; y < band.bottom; ++y)
        {
            const uint8_t* line = lines + size_t(y - band.top) * stride;
            uint8_t* to = out.bytes.data() + size_t(y) * size_t(out.width) * size_t(out.channels);
            for (int32_t x = 0; x < out.width; ++x)
            {
                if (out.channels == 1)
                    to[x] = start.palette[line[x]][0];
                else
                {
                    to[3 * x] = line[3 * x + 2];
                    to[3 * x + 1] = line[3 * x + 1];
                    to[3 * x + 2] = line[3 * x];
                }
            }
        }
        expectedTop = band.bottom;
    }
    EXPECT_EQ(decoder.PageDecodeStop(h), 0);
    return r;
}
} // namespace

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
        EXPECT_EQ(DecodeInSteps(decoder, h, c.askWidth, c.askHeight, got), 0) << c.name;
        EXPECT_EQ(decoder.CloseImage(h), 0);
        ExpectSame(got, ReadPnm(ref), c.name);
    }
}

TEST_F(AStandardDecoder, endsAStepwiseDecodeOfADamagedFileWithAnError)
{
    const std::string jpg = pics + "/good.jpg";
    const std::string png = pics + "/good.png";
    ASSERT_EQ(Shell("cjpeg -outfile '" + jpg + "' '" + Source(64, 64) + "'"), 0);
    ASSERT_EQ(Shell("/usr/bin/convert '" + Source(16, 16) + "' -strip PNG24:'" + png + "'"), 0);
    std::vector<uint8_t> bytes = ReadAll(jpg);
    bytes.resize(bytes.size() / 2);
    const std::string cut = pics + "/cut.jpg";
    WriteAll(cut, bytes);
    for (const std::string& file : {cut, png})
    {
        std::u16string name = win32::Utf8ToUtf16(file);
        IDP_OpenRecord source{};
        source.name = name.c_str();
        LPX_HANDLE h = nullptr;
        ASSERT_EQ(decoder.OpenImage(&source, &h), 0) << file;
        Pixels got;
        EXPECT_LE(DecodeInSteps(decoder, h, 0, 0, got), -1000) << file;
        DecodeBand band{};
        EXPECT_LE(decoder.PageDecodeStep(h, &band), -1000) << file; // nothing under way any more
        EXPECT_EQ(decoder.CloseImage(h), 0);
    }
}

// Camera files with EXIF blocks, some without picture data and some with
// damaged EXIF: where the reference decoder gives a picture without a
// complaint ours gives the same picture; where it fails or warns, ours refuses.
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
    for (const std::string& file : files)
    {
        const std::string ref = pics + "/camera.pnm";
        std::remove(ref.c_str());
        const bool referenceDecodes = Shell("djpeg -pnm -outfile '" + ref + "' '" + file + "'") == 0;
        Decoded d = Decode(file);
        const int32_t result = d.openResult != 0 ? d.openResult : d.decodeResult;
        if (referenceDecodes)
        {
            ++pictures;
            EXPECT_EQ(result, 0) << file;
            ExpectSame(d.pixels, ReadPnm(ref), file);
        }
        else
        {
            ++refused;
            EXPECT_LE(result, -1000) << file;
        }
    }
    // The folder holds both kinds; a run that saw only one proves little.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(refused, 0);
}
