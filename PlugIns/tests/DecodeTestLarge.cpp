// Pictures far larger than the box asked for: PNG lines averaged as they are
// read, progressive JPEGs read from their DC scans at an eighth of their size,
// so that memory grows with the box, not the picture (measured as the peak
// resident size of a child process that decodes); the results against the
// reference decoder and ImageMagick's thumbnails. JPEGs that hold metadata
// but no picture open, and only their decode fails.
#include "DecodeTestSupport.h"

#include <cmath>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>

using namespace decodetest;

namespace
{
const std::string kPixbuf = "/usr/libexec/installed-tests/gdk-pixbuf";
constexpr long kPeakLimitKb = 200 * 1024;

// The mean of each sample over each cell of a grid laid on the picture
// (RGB pictures; cells by proportion, so pictures of different sizes compare).
std::vector<double> CellMeans(const Pixels& p, int columns, int rows)
{
    std::vector<double> means(size_t(columns) * size_t(rows) * 3, 0.0);
    std::vector<double> counts(size_t(columns) * size_t(rows), 0.0);
    const Pixels rgba = ToRgba(p);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const size_t cell = size_t(y * rows / p.height) * size_t(columns) + size_t(x * columns / p.width);
            const uint8_t* s = &rgba.bytes[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                means[cell * 3 + size_t(c)] += s[c];
            counts[cell] += 1;
        }
    for (size_t i = 0; i < means.size(); ++i)
        means[i] /= std::max(1.0, counts[i / 3]);
    return means;
}

// Pictures of the same scene at different sizes agree cell by cell.
void ExpectCloseCells(const Pixels& got, const Pixels& want, double maxDifference, const std::string& what)
{
    ASSERT_GT(got.width, 0) << what;
    ASSERT_GT(want.width, 0) << what;
    EXPECT_NEAR(double(got.width) / got.height, double(want.width) / want.height, 0.05) << what;
    const std::vector<double> a = CellMeans(got, 8, 6), b = CellMeans(want, 8, 6);
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    EXPECT_LE(worst, maxDifference) << what;
}

class ALargePicture : public AStandardDecoder
{
protected:
    struct Measured
    {
        int32_t result = -1;
        long peakKb = 0;
        Pixels pixels;
    };

    // Opens and decodes the file into the box in a child process, whole or
    // band by band, and hands back its result, picture and peak resident
    // size: what the decode itself took, whatever this process holds.
    Measured DecodeInChild(const std::string& file, int32_t width, int32_t height, bool inSteps)
    {
        const std::string out = pics + "/child.pam";
        std::remove(out.c_str());
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(ChildDecode(file, width, height, inSteps, out));
        Measured m;
        int status = 0;
        rusage use{};
        EXPECT_EQ(::wait4(child, &status, 0, &use), child);
        m.peakKb = use.ru_maxrss;
        EXPECT_TRUE(WIFEXITED(status)) << file;
        const std::vector<uint8_t> bytes = ReadAll(out);
        if (bytes.size() >= 4)
        {
            std::memcpy(&m.result, bytes.data(), 4);
            WriteAll(out + ".pnm", std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
            m.pixels = ReadPnm(out + ".pnm");
        }
        return m;
    }

    // No test macros here: the child only writes its result (four bytes)
    // and its picture as a PPM or PGM.
    int ChildDecode(const std::string& file, int32_t width, int32_t height, bool inSteps, const std::string& out)
    {
        int32_t r = 0;
        LPX_HANDLE h = OpenFile(file, &r);
        Pixels p;
        if (h)
        {
            DecodeRequest request{};
            request.width = width;
            request.height = height;
            if (inSteps)
                r = StepsInChild(h, request, p);
            else
            {
                DecodeResult result{};
                r = decoder.PageDecode(h, &request, &result);
                if (result.picture)
                    p = FromDib(static_cast<const uint8_t*>(result.picture));
                std::free(result.picture);
            }
            decoder.CloseImage(h);
        }
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &r, 4);
        if (p.width > 0 && (p.channels == 1 || p.channels == 3))
        {
            const std::string header = std::string(p.channels == 1 ? "P5\n" : "P6\n") + std::to_string(p.width) +
                                       " " + std::to_string(p.height) + "\n255\n";
            bytes.insert(bytes.end(), header.begin(), header.end());
            bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
        }
        WriteAll(out, bytes);
        return 0;
    }

    // The bands as the host takes them, each line as it comes: every
    // factor-th pixel of every factor-th line is kept, the factor making the
    // kept picture about the size of the box.
    int32_t StepsInChild(LPX_HANDLE h, const DecodeRequest& request, Pixels& out)
    {
        DecodeStartInfo start{};
        int32_t r = decoder.PageDecodeStart(h, &request, &start);
        if (r != 0)
            return r;
        const int32_t factor = std::max(1, std::min(start.width / request.width, start.height / request.height));
        const int32_t width = (start.width + factor - 1) / factor, height = (start.height + factor - 1) / factor;
        const size_t stride = StrideOf(width, start.bitsPerPixel);
        const size_t pixel = size_t(start.bitsPerPixel / 8);
        std::vector<uint8_t> lines(stride * size_t(height));
        for (;;)
        {
            DecodeBand band{};
            r = decoder.PageDecodeStep(h, &band);
            if (r != 0 || band.bottom <= band.top)
                break;
            for (int32_t y = band.top; y < band.bottom; ++y)
                if (y % factor == 0)
                {
                    const uint8_t* from = static_cast<const uint8_t*>(band.data) +
                                          size_t(y - band.top) * StrideOf(start.width, start.bitsPerPixel);
                    for (int32_t x = 0; x < width; ++x)
                        std::memcpy(&lines[size_t(y / factor) * stride + size_t(x) * pixel],
                                    from + size_t(x) * size_t(factor) * pixel, pixel);
                }
            if (band.linesDone >= band.linesTotal)
                break;
        }
        decoder.PageDecodeStop(h);
        if (r == 0)
            out = FromLines(width, height, start.bitsPerPixel, &start.palette[0][0], start.paletteEntries,
                            [&](int y) { return lines.data() + size_t(y) * stride; });
        return r;
    }

    // A smooth scene of the given size (the plasma enlarged), as a PPM.
    std::string Scene(int width, int height)
    {
        return Make("scene-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm",
                    "/usr/bin/convert %in -resize " + std::to_string(width) + "x" + std::to_string(height) +
                        "! %out",
                    Source(width / 8, height / 8));
    }

    Pixels Thumbnail(const std::string& file)
    {
        const std::string ref = pics + "/thumbnail.ppm";
        std::remove(ref.c_str());
        EXPECT_EQ(Shell("/usr/bin/convert '" + file + "' -thumbnail 160x160 -type TrueColor '" + ref + "'"), 0);
        return ReadPnm(ref);
    }
};
} // namespace

// Debian's large test pictures of another picture library: a 25200×33300 PNG
// and a progressive 22500×33300 JPEG (2.5 and 2.2 gigabytes of pixels).
TEST_F(ALargePicture, decodesTheHugePngAndJpegIntoASmallBoxInLittleMemory)
{
    // The PNG's stepwise decode hands out its lines as it reads them, as it
    // always did; the JPEG's is new.
    const std::pair<std::string, bool> decodes[] = {{"large.png", false}, {"large.jpg", false}, {"large.jpg", true}};
    for (const auto& [name, inSteps] : decodes)
        {
            const std::string what = name + (inSteps ? " in steps" : " whole");
            const Measured m = DecodeInChild(kPixbuf + "/" + name, 160, 160, inSteps);
            EXPECT_EQ(m.result, 0) << what;
            EXPECT_LT(m.peakKb, kPeakLimitKb) << what;
            // The picture covers the box and keeps the page's proportions.
            EXPECT_GE(m.pixels.width, 160) << what;
            EXPECT_GE(m.pixels.height, 160) << what;
            EXPECT_LE(std::min(m.pixels.width, m.pixels.height), 320) << what;
            EXPECT_NEAR(double(m.pixels.width) / m.pixels.height, name == "large.png" ? 25200.0 / 33300 : 22500.0 / 33300,
                        0.02)
                << what;
            if (name == "large.png")
            {
                // A white page: every pixel of the thumbnail is white.
                const std::vector<uint8_t> white(m.pixels.bytes.size(), 0xFF);
                EXPECT_TRUE(m.pixels.bytes == white) << what;
            }
        }
}

// The file the fuzzer found: the huge PNG cut short. The lines before the cut
// make their part of the small picture, in little memory.
TEST_F(ALargePicture, givesThePartBeforeTheCutOfAHugePngCutShort)
{
    std::vector<uint8_t> bytes = ReadAll(kPixbuf + "/large.png");
    ASSERT_GT(bytes.size(), 1000000u);
    bytes.resize(bytes.size() / 2);
    const std::string cut = pics + "/cut-large.png";
    WriteAll(cut, bytes);
    const Measured m = DecodeInChild(cut, 160, 160, false);
    EXPECT_EQ(m.result, -1001);
    EXPECT_LT(m.peakKb, kPeakLimitKb);
    ASSERT_GE(m.pixels.height, 160);
    const size_t line = size_t(m.pixels.width) * 3;
    EXPECT_EQ(m.pixels.bytes[0], 0xFF);
    EXPECT_EQ(m.pixels.bytes[line * size_t(m.pixels.height) - 1], 0) << "the rows after the cut stay black";
}

// A progressive picture too large for the library's memory cap, asked for at
// its full size, answers "not enough memory", not "damaged"; its size is known.
TEST_F(ALargePicture, answersNotEnoughMemoryForAHugeProgressiveJpegAtFullSize)
{
    int32_t r = 0;
    LPX_HANDLE h = OpenFile(kPixbuf + "/large.jpg", &r);
    ASSERT_EQ(r, 0);
    IDP_PageInfo page{};
    ASSERT_EQ(decoder.GetPageInfo(h, 0, &page), 0);
    EXPECT_EQ(page.width, 22500);
    EXPECT_EQ(page.height, 33300);
    DecodeRequest request{};
    DecodeResult result{};
    EXPECT_EQ(decoder.PageDecode(h, &request, &result), -1003);
    EXPECT_EQ(result.picture, nullptr);
    DecodeStartInfo start{};
    EXPECT_EQ(decoder.PageDecodeStart(h, &request, &start), -1003);
    EXPECT_EQ(decoder.CloseImage(h), 0);
    EXPECT_EQ(ErrorText(-1003), "There is not enough memory for the picture.");
}

// PNGs of every kind, much larger than the box: the averaged picture covers
// the box and agrees with ImageMagick's thumbnail of the same file.
TEST_F(ALargePicture, averagesTheLinesOfALargePngLikeImageMagicksThumbnail)
{
    struct Case
    {
        const char* name;
        const char* command;
        int bits;
    };
    const Case cases[] = {
        {"truecolour", "-strip PNG24:%out", 24},
        {"truecolour 16", "-strip PNG48:%out", 24},
        {"palette", "-strip -colors 60 PNG8:%out", 24},
        {"grey", "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 PNG:%out", 8},
        {"opaque alpha", "-strip -alpha on PNG32:%out", 32},
    };
    const std::string scene = Scene(1203, 901);
    for (const Case& c : cases)
    {
        const std::string png = Make("large.png", std::string("/usr/bin/convert %in ") + c.command, scene);
        const Decoded d = Decode(png, 160, 160);
        ASSERT_EQ(d.decodeResult, 0) << c.name;
        EXPECT_EQ(d.page.width, 1203) << c.name;
        EXPECT_EQ(d.bits, c.bits) << c.name;
        // The largest whole factor that still covers the box: 5 (901 / 5 = 180.2).
        EXPECT_EQ(d.pixels.width, 241) << c.name;
        EXPECT_EQ(d.pixels.height, 181) << c.name;
        ExpectCloseCells(d.pixels, Thumbnail(png), 3.0, c.name);
    }
}

// Progressive JPEGs whose coefficients would take much memory, asked for at
// an eighth of their size or less: the DC scans give the reference decoder's
// eighth-size picture (its chroma of subsampled pictures comes from more than
// the DC, so those agree closely, not exactly), and the thumbnail agrees with
// ImageMagick's.
TEST_F(ALargePicture, readsALargeProgressiveJpegFromItsDcScans)
{
    struct Case
    {
        const char* name;
        int width, height;
        const char* options;
        bool exact;
    };
    const Case cases[] = {
        {"colour 4:4:4", 3000, 2000, "-progressive -sample 1x1", true},
        {"grey", 5000, 3500, "-progressive -grayscale", true},
        {"restart markers", 3000, 2000, "-progressive -sample 1x1 -restart 3", true},
        {"colour 4:2:0", 4000, 3000, "-progressive -sample 2x2", false},
        {"colour 4:2:2", 4000, 3000, "-progressive -sample 2x1", false},
    };
    for (const Case& c : cases)
    {
        const std::string jpg = Make("progressive.jpg", std::string("cjpeg -quality 85 ") + c.options + " -outfile %out %in",
                                     Scene(c.width, c.height));
        const std::string ref = pics + "/eighth.pnm";
        ASSERT_EQ(Shell("djpeg -pnm -scale 1/8 -outfile '" + ref + "' '" + jpg + "'"), 0) << c.name;
        const Pixels eighth = ReadPnm(ref);
        const Decoded d = Decode(jpg, eighth.width, eighth.height);
        ASSERT_EQ(d.decodeResult, 0) << c.name;
        if (c.exact)
            ExpectSame(d.pixels, eighth, c.name);
        else
            ExpectCloseCells(d.pixels, eighth, 2.0, c.name);
        // Band by band, the same picture.
        int32_t r = 0;
        LPX_HANDLE h = OpenFile(jpg, &r);
        ASSERT_EQ(r, 0);
        DecodeRequest request{};
        request.width = eighth.width;
        request.height = eighth.height;
        Pixels stepped;
        EXPECT_EQ(DecodeInSteps(decoder, h, request, stepped), 0) << c.name;
        EXPECT_EQ(decoder.CloseImage(h), 0);
        ExpectSame(stepped, d.pixels, std::string(c.name) + " in steps");
        const Decoded small = Decode(jpg, 160, 160);
        ASSERT_EQ(small.decodeResult, 0) << c.name;
        EXPECT_GE(std::min(small.pixels.width, small.pixels.height), 160) << c.name;
        ExpectCloseCells(small.pixels, Thumbnail(jpg), 3.0, c.name);
    }
}

// A progressive JPEG cut in its first scan: the blocks read before the cut,
// with the damaged result.
TEST_F(ALargePicture, keepsTheBlocksBeforeTheCutOfALargeProgressiveJpeg)
{
    const std::string jpg = Make("progressive.jpg", "cjpeg -quality 85 -progressive -sample 1x1 -outfile %out %in",
                                 Scene(3000, 2000));
    std::vector<uint8_t> bytes = ReadAll(jpg);
    // The first scan carries the DC of every block; cut it in the middle.
    const std::string text(bytes.begin(), bytes.end());
    const size_t first = text.find("\xFF\xDA");
    const size_t second = text.find("\xFF\xDA", first + 2);
    ASSERT_NE(second, std::string::npos);
    bytes.resize(first + (second - first) / 2);
    const std::string cut = pics + "/cut.jpg";
    WriteAll(cut, bytes);
    const Decoded d = Decode(cut, 375, 250);
    EXPECT_EQ(d.openResult, 0);
    EXPECT_EQ(d.decodeResult, -1001);
    ASSERT_EQ(d.pixels.width, 375);
    ASSERT_EQ(d.pixels.height, 250);
    // The first scan holds all but the last bit of each DC: the top rows
    // are within that of the whole picture; rows never reached stay black.
    const Pixels whole = Decode(jpg, 375, 250).pixels;
    ASSERT_EQ(whole.bytes.size(), d.pixels.bytes.size());
    const size_t line = 375 * 3;
    int worst = 0;
    for (size_t i = 0; i < line * 50; ++i)
        worst = std::max(worst, std::abs(int(d.pixels.bytes[i]) - int(whole.bytes[i])));
    EXPECT_LE(worst, 4);
    const std::vector<uint8_t> last(d.pixels.bytes.end() - long(line), d.pixels.bytes.end());
    EXPECT_EQ(last, std::vector<uint8_t>(line, 0)) << "the bottom rows were never read";
}

// JPEGs that hold metadata but no picture (thumbnail-only camera files, files
// cut before their picture) open with their page record; only the decode
// fails.
TEST_F(AStandardDecoder, opensAJpegWithoutAPictureForItsMetadata)
{
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";
    int pictureless = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples))
    {
        const std::string file = entry.path().string();
        if (Output("djpeg -pnm -outfile /dev/null '" + file + "' 2>&1 | grep -c 'contains no image'") != "1\n")
            continue;
        ++pictureless;
        const Decoded d = Decode(file);
        EXPECT_EQ(d.openResult, 0) << file;
        EXPECT_EQ(d.decodeResult, -1001) << file;
        EXPECT_TRUE(d.pixels.bytes.empty()) << file;
    }
    EXPECT_GT(pictureless, 10);

    // A real picture cut before its scan: the frame's size is known.
    const std::string jpg = pics + "/whole.jpg";
    ASSERT_EQ(Shell("cjpeg -outfile '" + jpg + "' '" + Source(120, 90) + "'"), 0);
    std::vector<uint8_t> bytes = ReadAll(jpg);
    const std::string text(bytes.begin(), bytes.end());
    bytes.resize(text.find("\xFF\xDA"));
    const std::string cut = pics + "/no-scan.jpg";
    WriteAll(cut, bytes);
    const Decoded d = Decode(cut);
    EXPECT_EQ(d.openResult, 0);
    EXPECT_EQ(d.page.width, 120);
    EXPECT_EQ(d.page.height, 90);
    EXPECT_EQ(d.decodeResult, -1001);
    // A file of nothing but the start marker is no picture at all.
    WriteAll(cut, {0xFF, 0xD8, 0xFF});
    EXPECT_EQ(Decode(cut).openResult, -1001);
}
