// Pictures far larger than the box asked for: PNG, TIFF, GIF and bitmap lines
// averaged as they are read (interlaced PNGs pass by pass), progressive JPEGs
// read from their DC scans at an eighth of their size,
// so that memory grows with the box, not the picture (measured as what the
// peak resident size of a child process grows by as it decodes); the results
// against the reference decoder and ImageMagick's thumbnails. JPEGs that hold
// metadata but no picture open, and only their decode fails.
#include "DecodeTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>

#include <atomic>

#include <malloc.h>
#include <sys/wait.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_get_ownership(const volatile void* block);
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
#endif

namespace decode_test_large {

using namespace decodetest;

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under AddressSanitizer a child's resident size holds the shadow of this
// process's memory and the allocator's quarantine of blocks freed long ago;
// under ThreadSanitizer the shadow of every word this process and the child
// touched, larger than the words themselves.
// So the child measures the peak of the heap it holds live instead, counted
// by the allocator's hooks from the fork on.
constexpr bool kPeakIsLiveHeap = true;
std::atomic<long long> gLiveBytes{0};
std::atomic<long long> gPeakBytes{0};
void CountMalloc(const volatile void*, size_t size)
{
    const long long now = gLiveBytes.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = gPeakBytes.load();
    while (now > peak && !gPeakBytes.compare_exchange_weak(peak, now))
    {
    }
}
void CountFree(const volatile void* block)
{
    if (block != nullptr && __sanitizer_get_ownership(block))
        gLiveBytes.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)));
}
void StartCountingLiveHeap()
{
    __sanitizer_install_malloc_and_free_hooks(CountMalloc, CountFree);
}
long LiveHeapPeakKb()
{
    return static_cast<long>(gPeakBytes.load() / 1024);
}
#endif
#if defined(__SANITIZE_ADDRESS__)
// It also writes a shadow byte for every eight bytes of a block when the
// block is made, used or not: the pages a decode touches grow by an eighth of
// what it allocates.
constexpr long kShadowShareOfAllocated = 8;
constexpr bool kCallocWritesTheBlock = false;
void StopWatchingAccesses() {}
#elif defined(__SANITIZE_THREAD__)
// ThreadSanitizer writes the shadow of each word as it is used, larger than
// the word, so the pages a decode touches would count several times over. The
// child that counts them stops that first (it runs alone and only writes its
// result), and its pages are the decode's own.
constexpr long kShadowShareOfAllocated = 0;
// Its calloc writes zeros over the whole block it hands out, where the C
// library's takes fresh pages that are zero already: a zeroed picture counts
// whole, however little of it the decode writes.
constexpr bool kCallocWritesTheBlock = true;
void StopWatchingAccesses()
{
    __tsan_ignore_thread_begin();
}
#else
constexpr bool kPeakIsLiveHeap = false;
constexpr long kShadowShareOfAllocated = 0;
constexpr bool kCallocWritesTheBlock = false;
void StartCountingLiveHeap() {}
long LiveHeapPeakKb()
{
    return 0;
}
void StopWatchingAccesses() {}
#endif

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

// The plain PNGs of a scene the cases make their files from (ImageMagick's).
// PNGs are written at zlib's quickest level (a fifth of the time of its
// default): how the lines are deflated is no part of what these cases read.
const char* const kColourPng = "/usr/bin/convert %in -strip -define png:compression-level=1 PNG24:%out";
const char* const kPalettePng = "/usr/bin/convert %in -strip -colors 60 -define png:compression-level=1 PNG8:%out";
const char* const kGreyPng =
    "/usr/bin/convert %in -strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 "
    "-define png:compression-level=1 PNG:%out";

class ALargePicture : public AStandardDecoder
{
protected:
    // Pictures several cases read and none changes are made once for the
    // suite, in a temporary folder of its own (on the memory file system
    // where it has room: its scenes, some 140 MB, are then never flushed to a
    // disk nor discarded from one).
    static void SetUpTestSuite()
    {
        shared = lumiotest::MakeTempFolder("large");
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!shared.empty())
            std::filesystem::remove_all(shared, ignored);
        shared.clear();
    }
    // `command` run once for the suite (see Make); its output file.
    static std::string Shared(const std::string& name, const std::string& command, const std::string& in)
    {
        EXPECT_FALSE(shared.empty());
        const std::string file = shared + "/" + name;
        return ::access(file.c_str(), F_OK) == 0 ? file : MakeIn(shared, name, command, in);
    }
    static inline std::string shared;

    // A copy of a GIF whose logical screen is made width x height (its
    // frames stay where they are).
    std::string OnScreen(const std::string& gif, int width, int height)
    {
        std::vector<uint8_t> bytes = ReadAll(gif);
        EXPECT_GE(bytes.size(), 10u) << gif;
        if (bytes.size() < 10)
            return gif;
        const uint8_t size[4] = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
        std::copy(size, size + 4, bytes.begin() + 6);
        const std::string out = gif.substr(0, gif.size() - 4) + "-" + std::to_string(width) + "x" +
                                std::to_string(height) + ".gif";
        WriteAll(out, bytes);
        return out;
    }

    struct Measured
    {
        int32_t result = -1;
        long peakKb = 0;
        Pixels pixels;
    };

    // Opens and decodes the file into the box in a child process, whole or
    // band by band, and hands back its result, picture and peak resident
    // size: what the decode itself took, whatever this process holds. (The
    // child starts with this process's pages resident, so its own peak from
    // the fork on counts them too: it is measured from a reset instead.)
    Measured DecodeInChild(const std::string& file, int32_t width, int32_t height, bool inSteps)
    {
        const std::string out = pics + "/child.pam";
        std::remove(out.c_str());
        const std::string peakFile = out + ".peak";
        std::remove(peakFile.c_str());
        const pid_t child = ::fork();
        if (child == 0)
        {
            const long base = kPeakIsLiveHeap ? 0 : StartOwnPeak();
            if (kPeakIsLiveHeap)
                StartCountingLiveHeap();
            const int code = ChildDecode(file, width, height, inSteps, out);
            const long peak = kPeakIsLiveHeap ? LiveHeapPeakKb() : base < 0 ? -1 : StatusKb("VmHWM:") - base;
            std::vector<uint8_t> bytes(sizeof peak);
            std::memcpy(bytes.data(), &peak, sizeof peak);
            WriteAll(peakFile, bytes);
            ::_exit(code);
        }
        Measured m;
        m.peakKb = -1;
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        const std::vector<uint8_t> peak = ReadAll(peakFile);
        EXPECT_EQ(peak.size(), sizeof m.peakKb) << file;
        if (peak.size() == sizeof m.peakKb)
            std::memcpy(&m.peakKb, peak.data(), sizeof m.peakKb);
        EXPECT_GE(m.peakKb, 0) << file << ": the peak resident size could not be reset";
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

    // What one decode touches: the resident memory it adds to a child
    // process, which decodes into the box and does not read the picture it
    // gets. Large blocks are mapped fresh, so a picture's lines count only
    // once something is written to them. Also the result and the picture's
    // size.
    struct Touched
    {
        int32_t result = -1;
        int32_t width = 0, height = 0;
        long kb = -1;
    };
    Touched TouchedInChild(const std::string& file, int32_t width, int32_t height)
    {
        const std::string out = pics + "/touched.bin";
        std::remove(out.c_str());
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
            StopWatchingAccesses();
            const long before = StatusKb("VmRSS:");
            int32_t r = 0;
            Touched t;
            if (LPX_HANDLE h = OpenFile(file, &r))
            {
                DecodeRequest request{};
                request.width = width;
                request.height = height;
                DecodeResult result{};
                t.result = decoder.PageDecode(h, &request, &result);
                if (result.picture)
                {
                    std::memcpy(&t.width, static_cast<const uint8_t*>(result.picture) + 4, 4);
                    std::memcpy(&t.height, static_cast<const uint8_t*>(result.picture) + 8, 4);
                }
                t.kb = StatusKb("VmHWM:") - before;
                std::free(result.picture);
                decoder.CloseImage(h);
            }
            else
                t.result = r;
            std::vector<uint8_t> bytes(sizeof t);
            std::memcpy(bytes.data(), &t, sizeof t);
            WriteAll(out, bytes);
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << file;
        Touched t;
        const std::vector<uint8_t> bytes = ReadAll(out);
        EXPECT_EQ(bytes.size(), sizeof t) << file;
        if (bytes.size() == sizeof t)
            std::memcpy(&t, bytes.data(), sizeof t);
        return t;
    }

    // In a child: gives the C library's free memory back and has blocks of
    // a megabyte and more mapped afresh, so that what the child allocates
    // takes pages of its own, then resets the peak resident size to the
    // resident size now. Answers that size (kB), from which the peak read
    // later grows; -1 when the peak cannot be reset.
    static long StartOwnPeak()
    {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ::malloc_trim(0);
        std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
        if (!f)
            return -1;
        const bool written = std::fputs("5", f) >= 0;
        if (std::fclose(f) != 0 || !written)
            return -1;
        return StatusKb("VmRSS:");
    }

    // A figure of this process's /proc status, in kB; -1 when absent.
    static long StatusKb(const char* key)
    {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        if (!f)
            return -1;
        char line[256];
        long kb = -1;
        const size_t keyLength = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, keyLength) == 0)
                kb = std::strtol(line + keyLength, nullptr, 10);
        std::fclose(f);
        return kb;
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

    // A smooth scene of the given size (the plasma enlarged), as a PPM
    // (made once for the suite).
    static std::string Scene(int width, int height)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        return Shared("scene-" + size + ".ppm", "/usr/bin/convert %in -resize " + size + "! %out",
                      SourceIn(shared, width / 8, height / 8));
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

// The file the fuzzer found: the huge PNG cut short (here after an eighth of
// its bytes, some 4,000 of its lines, as the decode reads up to the cut). The
// lines before the cut make their part of the small picture, in little memory.
TEST_F(ALargePicture, givesThePartBeforeTheCutOfAHugePngCutShort)
{
    std::vector<uint8_t> bytes = ReadAll(kPixbuf + "/large.png");
    ASSERT_GT(bytes.size(), 1000000u);
    bytes.resize(bytes.size() / 8);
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
        const char* shared; // the suite's file of the same command, or none
        int bits;
    };
    const Case cases[] = {
        {"truecolour", kColourPng, "colour.png", 24},
        {"truecolour 16", "/usr/bin/convert %in -strip -define png:compression-level=1 PNG48:%out", nullptr, 24},
        {"palette", kPalettePng, "palette.png", 24},
        {"grey", kGreyPng, "grey.png", 8},
        {"opaque alpha", "/usr/bin/convert %in -strip -alpha on -define png:compression-level=1 PNG32:%out", nullptr,
         32},
    };
    const std::string scene = Scene(1203, 901);
    for (const Case& c : cases)
    {
        const std::string png = c.shared ? Shared(c.shared, c.command, scene) : Make("large.png", c.command, scene);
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
        // 5.8 MB of coefficients: read from its DC scans too.
        {"colour 4:2:0, 1600 x 1200", 1600, 1200, "-progressive -sample 2x2", false},
        // 0.7 MB: the library's own eighth, exactly djpeg's.
        {"colour 4:2:0, 640 x 480", 640, 480, "-progressive -sample 2x2", true},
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
// with the damaged result. A camera's 8 megapixels are read so too (the
// library's whole decode would show the blocks after the cut grey).
TEST_F(ALargePicture, keepsTheBlocksBeforeTheCutOfALargeProgressiveJpeg)
{
    struct Case
    {
        const char* name;
        int width, height;
        const char* sampling;
    };
    const Case cases[] = {
        {"6 megapixels 4:4:4", 3000, 2000, "-sample 1x1"},
        {"a camera's 8 megapixels 4:2:0", 3504, 2336, "-sample 2x2"},
    };
    for (const Case& c : cases)
    {
        const std::string jpg =
            Make("progressive.jpg",
                 std::string("cjpeg -quality 85 -progressive ") + c.sampling + " -outfile %out %in",
                 Scene(c.width, c.height));
        std::vector<uint8_t> bytes = ReadAll(jpg);
        // The first scan carries the DC of every block; cut it in the middle.
        const std::string text(bytes.begin(), bytes.end());
        const size_t first = text.find("\xFF\xDA");
        const size_t second = text.find("\xFF\xDA", first + 2);
        ASSERT_NE(second, std::string::npos) << c.name;
        bytes.resize(first + (second - first) / 2);
        const std::string cut = pics + "/cut.jpg";
        WriteAll(cut, bytes);
        const int eighthWidth = c.width / 8, eighthHeight = c.height / 8;
        const Decoded d = Decode(cut, eighthWidth, eighthHeight);
        EXPECT_EQ(d.openResult, 0) << c.name;
        EXPECT_EQ(d.decodeResult, -1001) << c.name;
        ASSERT_EQ(d.pixels.width, eighthWidth) << c.name;
        ASSERT_EQ(d.pixels.height, eighthHeight) << c.name;
        // The first scan holds all but the last bit of each DC: the top rows
        // are within that of the whole picture; rows never reached stay black.
        const Pixels whole = Decode(jpg, eighthWidth, eighthHeight).pixels;
        ASSERT_EQ(whole.bytes.size(), d.pixels.bytes.size()) << c.name;
        const size_t line = size_t(eighthWidth) * 3;
        int worst = 0;
        for (size_t i = 0; i < line * 50; ++i)
            worst = std::max(worst, std::abs(int(d.pixels.bytes[i]) - int(whole.bytes[i])));
        EXPECT_LE(worst, 4) << c.name;
        const std::vector<uint8_t> last(d.pixels.bytes.end() - long(line), d.pixels.bytes.end());
        EXPECT_EQ(last, std::vector<uint8_t>(line, 0)) << c.name << ": the bottom rows were never read";
    }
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

namespace
{
// A GIF whose picture is coded without compression: 9-bit literal codes, a
// clear code before the table would widen them (any size made quickly).
template <typename IndexAt>
std::vector<uint8_t> PlainGif(int width, int height, const std::vector<std::array<uint8_t, 3>>& colours,
                              const IndexAt& indexAt)
{
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    put16(width);
    put16(height);
    b.insert(b.end(), {0xF7, 0, 0}); // a global table of 256 entries
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            b.push_back(size_t(i) < colours.size() ? colours[size_t(i)][size_t(c)] : 0);
    b.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    b.push_back(0);
    b.push_back(8); // the smallest code size
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int held = 0;
    auto code = [&](uint32_t c) {
        bits |= c << held;
        held += 9;
        while (held >= 8)
        {
            data.push_back(uint8_t(bits));
            bits >>= 8;
            held -= 8;
        }
    };
    constexpr uint32_t kClear = 256, kEnd = 257;
    int run = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (run++ % 250 == 0)
                code(kClear);
            code(indexAt(x, y));
        }
    code(kEnd);
    if (held > 0)
        data.push_back(uint8_t(bits));
    for (size_t at = 0; at < data.size(); at += 255)
    {
        const size_t n = std::min<size_t>(255, data.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

// An 8-bit run-length coded bitmap, bottom line first, each line runs of at
// most 255 pixels of one index.
template <typename IndexAt>
std::vector<uint8_t> RleBitmap(int width, int height, const std::vector<std::array<uint8_t, 3>>& colours,
                               const IndexAt& indexAt)
{
    std::vector<uint8_t> data;
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width;)
        {
            const uint8_t index = indexAt(x, y);
            int n = 1;
            while (n < 255 && x + n < width && indexAt(x + n, y) == index)
                ++n;
            data.insert(data.end(), {uint8_t(n), index});
            x += n;
        }
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    std::vector<uint8_t> b(14 + 40 + 256 * 4, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, uint32_t(b.size() + data.size()));
    put32(10, uint32_t(b.size()));
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = 8;
    put32(30, 1); // run-length coded, 8 bits
    put32(34, uint32_t(data.size()));
    put32(46, 256);
    for (size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 3; ++c)
            b[54 + 4 * i + size_t(c)] = colours[i][size_t(2 - c)];
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
} // namespace

// Every other kind of picture that can come line by line (interlaced PNGs
// pass by pass), much larger than the box: the same samples give the same
// small picture whatever format holds them, and it agrees with ImageMagick's
// thumbnail of the file.
TEST_F(ALargePicture, averagesLargePicturesOfEveryFormatAsTheirPlainPngs)
{
    const std::string scene = Scene(1203, 901);
    const std::string colour = Shared("colour.png", kColourPng, scene);
    const std::string palette = Shared("palette.png", kPalettePng, scene);
    const std::string grey = Shared("grey.png", kGreyPng, scene);
    // Alpha rising from left to right, so colours are weighted by it.
    const std::string alpha = Make("alpha.png",
                                   "/usr/bin/convert %in -strip -alpha set -channel A -fx 'i/w' +channel "
                                   "-define png:compression-level=1 PNG32:%out",
                                   scene);
    struct Case
    {
        const char* name;
        const char* command; // %in is the plain PNG
        const std::string* from;
        bool exact; // lossless: the plain PNG's small picture exactly
    };
    const Case cases[] = {
        {"interlaced colour png", "/usr/bin/convert %in -interlace PNG -define png:compression-level=1 PNG24:%out",
         &colour, true},
        {"interlaced 16-bit png",
         "/usr/bin/convert %in -interlace PNG -depth 16 -define png:compression-level=1 PNG48:%out", &colour, true},
        {"interlaced palette png", "/usr/bin/convert %in -interlace PNG -define png:compression-level=1 PNG8:%out",
         &palette, true},
        {"interlaced grey png", "/usr/bin/convert %in -interlace PNG -define png:compression-level=1 %out", &grey,
         true},
        {"interlaced alpha png", "/usr/bin/convert %in -interlace PNG -define png:compression-level=1 PNG32:%out",
         &alpha, true},
        {"tiff in strips", "/usr/bin/convert %in -compress zip -define tiff:rows-per-strip=7 TIFF:%out", &colour, true},
        {"tiff in one strip", "/usr/bin/convert %in -compress lzw -define tiff:rows-per-strip=901 TIFF:%out",
         &colour, true},
        {"tiff in tiles", "vips tiffsave %in %out --tile --tile-width 64 --tile-height 32 --compression deflate",
         &colour, true},
        {"tiff in planes", "/usr/bin/convert %in -interlace plane -compress zip TIFF:%out", &colour, true},
        {"tiff palette", "/usr/bin/convert %in -type Palette -compress zip TIFF:%out", &palette, true},
        {"tiff grey", "/usr/bin/convert %in -type Grayscale -compress zip TIFF:%out", &grey, true},
        {"tiff alpha", "/usr/bin/convert %in -compress zip TIFF:%out", &alpha, true},
        {"tiff jpeg", "vips tiffsave %in %out --compression jpeg --Q 95 --tile", &colour, false},
        {"gif", "/usr/bin/convert %in GIF:%out", &palette, true},
        {"interlaced gif", "/usr/bin/convert %in -interlace GIF GIF:%out", &palette, true},
        {"bitmap", "/usr/bin/convert %in BMP3:%out", &colour, true},
        {"palette bitmap", "/usr/bin/convert %in -type Palette BMP3:%out", &palette, true},
        {"run-length bitmap", "/usr/bin/convert %in -type Palette -compress RLE BMP3:%out", &palette, true},
        {"bitmap with alpha", "/usr/bin/convert %in BMP:%out", &alpha, true},
    };
    std::map<const std::string*, Pixels> plain;
    for (const std::string* png : {&colour, &palette, &grey, &alpha})
    {
        const Decoded d = Decode(*png, 160, 160);
        ASSERT_EQ(d.decodeResult, 0) << *png;
        plain[png] = ToRgba(d.pixels);
    }
    for (const Case& c : cases)
    {
        const std::string file = Make("large.pic", c.command, *c.from);
        const Decoded d = Decode(file, 160, 160);
        ASSERT_EQ(d.decodeResult, 0) << c.name;
        EXPECT_EQ(d.page.width, 1203) << c.name;
        EXPECT_EQ(d.pixels.width, 241) << c.name;
        EXPECT_EQ(d.pixels.height, 181) << c.name;
        if (c.exact)
            ExpectSame(ToRgba(d.pixels), plain[c.from], c.name);
        if (c.from != &alpha)
            ExpectCloseCells(d.pixels, Thumbnail(file), 3.0, c.name);
    }
}

// A GIF screen larger than its frame: the lines no frame reaches are not
// composed, and the small picture equals the one of the coalesced screen
// saved as a PNG. A fuzzer-found file of 113 bytes claims a screen of
// 16386 x 1538 with frames of a pixel or two; all three of its pages go into
// a box without composing its empty lines.
TEST_F(ALargePicture, averagesOnlyTheLinesTheFramesOfAGifReach)
{
    const std::string scene = Scene(1203, 901);
    const std::string gif = Make("framed.gif",
                                 "/usr/bin/convert %in -strip -colors 60 -crop 400x200+0+0 +repage "
                                 "-repage 1203x901+100+300 GIF:%out",
                                 scene);
    const std::string png =
        Make("framed.png", "/usr/bin/convert %in -coalesce -define png:compression-level=1 PNG32:%out", gif);
    const Decoded d = Decode(gif, 160, 160);
    ASSERT_EQ(d.decodeResult, 0);
    EXPECT_EQ(d.page.width, 1203);
    EXPECT_EQ(d.page.height, 901);
    const Decoded plain = Decode(png, 160, 160);
    ASSERT_EQ(plain.decodeResult, 0);
    // Wholly transparent blocks agree by their alpha (the PNG keeps the
    // background's colour under them, the GIF's screen none).
    ExpectSameVisible(ToRgba(d.pixels), ToRgba(plain.pixels), "framed gif");
    const Pixels got = ToRgba(d.pixels);
    EXPECT_EQ(got.bytes[3], 0) << "the top left is outside the frame";
    EXPECT_EQ(got.bytes[(size_t(60) * size_t(got.width) + 50) * 4 + 3], 255) << "inside the frame";

    const std::string tiny = std::string(LUMIO_CODECS_DATA) + "/huge-screen-tiny-frames.gif";
    const Decoded first = Decode(tiny, 64, 64);
    ASSERT_EQ(first.openResult, 0);
    EXPECT_EQ(first.page.width, 16386);
    EXPECT_EQ(first.page.height, 1538);
    ASSERT_GE(first.pageCount, 1);
    for (int32_t page = 0; page < first.pageCount; ++page)
    {
        const Decoded t = Decode(tiny, 64, 64, page);
        EXPECT_EQ(t.pixels.width, 683) << page; // a factor of 24
        EXPECT_EQ(t.pixels.height, 65) << page;
    }
}

// Files of a few bytes (found by the fuzzer) that claim a screen far larger
// than their frames, and a narrow frame of whole data on such a screen,
// asked for a box one side of the screen does not cover, so they are made at
// full size: only the lines and columns the frames' data reach are written,
// the rest of the picture stays transparent and untouched.
TEST_F(ALargePicture, writesOnlyThePartOfAGifScreenItsFramesReach)
{
    struct Case
    {
        std::string file;
        int32_t width, height;
        int32_t reachedLines; // from the top; the lines below stay transparent
        int32_t result;
    };
    const std::string data = std::string(LUMIO_CODECS_DATA) + "/";
    const Case cases[] = {
        // A frame 2 pixels wide and 6188 lines high on a screen of 45 x 63233
        // whose data ends before its first line.
        {data + "tall-screen-narrow-frame.gif", 45, 63233, 0, -1001},
        // A frame that starts beyond the right side of a 99 x 65280 screen.
        {data + "frame-beside-screen.gif", 99, 65280, 0, -1001},
        // ImageMagick's frame of 2 x 6188 on the same screen as the first.
        {OnScreen(Make("narrow.gif", "/usr/bin/convert -size 2x6188 gradient:red-blue -colors 16 GIF:%out", ""), 45,
                  63233),
         45, 63233, 6188, 0},
    };
    for (const Case& c : cases)
    {
        const std::string& file = c.file;
        // What the screen would take composed and converted in full: four
        // bytes a pixel for the screen and for the picture.
        const long wholeKb = long(int64_t(c.width) * c.height * 8 / 1024);
        const Touched t = TouchedInChild(file, 64, 64);
        EXPECT_EQ(t.result, c.result) << c.file;
        EXPECT_EQ(t.width, c.width) << c.file;
        EXPECT_EQ(t.height, c.height) << c.file;
        ASSERT_GE(t.kb, 0) << c.file;
        const long shadowKb = kShadowShareOfAllocated > 0 ? wholeKb / kShadowShareOfAllocated : 0;
        // The picture handed back (four bytes a pixel), where calloc writes it.
        const long zeroedKb = kCallocWritesTheBlock ? long(int64_t(c.width) * c.height * 4 / 1024) : 0;
        EXPECT_LT(t.kb, wholeKb / 8 + shadowKb + zeroedKb) << c.file;

        const Decoded d = Decode(file, 64, 64);
        EXPECT_EQ(d.decodeResult, c.result) << c.file;
        ASSERT_EQ(d.pixels.width, c.width) << c.file;
        ASSERT_EQ(d.pixels.height, c.height) << c.file;
        const Pixels rgba = ToRgba(d.pixels);
        const size_t below = size_t(c.reachedLines) * size_t(c.width) * 4;
        EXPECT_EQ(std::count(rgba.bytes.begin() + long(below), rgba.bytes.end(), 0), long(rgba.bytes.size() - below))
            << c.file;
        if (c.reachedLines > 0)
        {
            EXPECT_EQ(rgba.bytes[3], 255) << c.file << ": the frame's top left";
        }
    }

    // A frame 2 pixels wide on a screen of 63746 x 253, reduced by 4: only
    // the first column of blocks shows it, as the alpha-weighted mean of the
    // full-size picture's first four columns; the others stay transparent.
    // (The fuzzer's file of this shape, whose frame has no data, shows
    // nothing at all.)
    {
        const std::string empty = std::string(LUMIO_CODECS_DATA) + "/wide-screen-narrow-frame.gif";
        const Pixels none = ToRgba(Decode(empty, 64, 64).pixels);
        EXPECT_EQ(std::count(none.bytes.begin(), none.bytes.end(), 0), long(none.bytes.size()));
        const std::string wide =
            OnScreen(Make("wide.gif", "/usr/bin/convert -size 2x253 gradient:red-blue -colors 16 GIF:%out", ""), 63746,
                     253);
        const Decoded small = Decode(wide, 64, 64);
        ASSERT_EQ(small.pixels.width, 15937);
        ASSERT_EQ(small.pixels.height, 64);
        const Decoded full = Decode(wide);
        EXPECT_EQ(full.decodeResult, small.decodeResult);
        ASSERT_EQ(full.pixels.width, 63746);
        ASSERT_EQ(full.pixels.height, 253);
        const Pixels got = ToRgba(small.pixels), whole = ToRgba(full.pixels);
        int shown = 0, wrong = 0;
        for (int y = 0; y < got.height; ++y)
        {
            uint64_t sums[3] = {}, alpha = 0, count = 0;
            for (int sy = y * 4; sy < std::min(253, y * 4 + 4); ++sy)
                for (int sx = 0; sx < 4; ++sx, ++count)
                {
                    const uint8_t* p = &whole.bytes[(size_t(sy) * 63746 + size_t(sx)) * 4];
                    for (int c = 0; c < 3; ++c)
                        sums[c] += uint64_t(p[c]) * p[3];
                    alpha += p[3];
                }
            const uint8_t* q = &got.bytes[size_t(y) * size_t(got.width) * 4];
            shown += q[3] > 0;
            wrong += q[3] != uint8_t((alpha + count / 2) / count);
            for (int c = 0; c < 3 && alpha > 0; ++c)
                wrong += q[c] != uint8_t((sums[c] + alpha / 2) / alpha);
            wrong += std::count(q + 4, q + size_t(got.width) * 4, 0) != long(got.width - 1) * 4;
        }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(wrong, 0);
    }

    // The partial path against ImageMagick: a frame in the middle of a
    // larger screen, at full size, equals the coalesced screen's PNG.
    const std::string scene = Scene(603, 451);
    const std::string gif = Make("framed.gif",
                                 "/usr/bin/convert %in -strip -colors 60 -crop 200x100+0+0 +repage "
                                 "-repage 603x451+50+150 GIF:%out",
                                 scene);
    const std::string png =
        Make("framed.png", "/usr/bin/convert %in -coalesce -define png:compression-level=1 PNG32:%out", gif);
    const Decoded framed = Decode(gif);
    ASSERT_EQ(framed.decodeResult, 0);
    const Decoded plain = Decode(png);
    ASSERT_EQ(plain.decodeResult, 0);
    // Transparent pixels compare by their alpha alone (the PNG keeps the
    // background's colour under them).
    const Pixels got = ToRgba(framed.pixels), want = ToRgba(plain.pixels);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int transparent = 0, differing = 0;
    for (size_t i = 0; i + 3 < got.bytes.size(); i += 4)
    {
        transparent += want.bytes[i + 3] == 0;
        const bool same = got.bytes[i + 3] == want.bytes[i + 3] &&
                          (want.bytes[i + 3] == 0 || std::equal(&got.bytes[i], &got.bytes[i + 3], &want.bytes[i]));
        differing += !same;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(transparent, 603 * 451 - 200 * 100);
}

// Large files of the formats read line by line, into a 160 x 160 box, each
// in a child process: the peak stays far below the picture's own size (an
// 81 MB picture for the PNG and TIFFs, 108 MB of indices for the bitmap, a
// screen of 80 MB for the GIF) and the small picture shows the file's scene.
TEST_F(ALargePicture, decodesLargeFilesOfEveryFormatIntoASmallBoxInLittleMemory)
{
    constexpr long kLimitKb = 48 * 1024;
    // The plasma's blocks forty pixels wide: 6000 x 4520.
    const std::string small = Make("small.png", "/usr/bin/convert %in -depth 8 PNG24:%out", Source(150, 113));
    const std::string zoomed = Make("zoomed.v", "vips zoom %in %out 40 40", small);
    const std::string tiffs = Make("strips.tif", "vips tiffsave %in %out --compression deflate", zoomed);
    const std::string files[] = {
        Make("interlaced.png", "vips pngsave %in %out --interlace --compression 1", zoomed),
        tiffs,
        Make("tiles.tif", "vips tiffsave %in %out --compression deflate --tile", zoomed),
        Make("one-strip.tif", "tiffcp -c zip -r 100000 %in %out", tiffs),
    };
    std::remove(zoomed.c_str());
    const Pixels thumbnail = Thumbnail(small);
    // Meanwhile this process holds twice the limit resident, as it may late
    // in a long run: the children's figures are still their decodes' own.
    std::vector<uint8_t> held(size_t(2 * kLimitKb) * 1024, 1);
    asm volatile("" : : "r"(held.data()) : "memory");
    for (const std::string& file : files)
    {
        const Measured m = DecodeInChild(file, 160, 160, false);
        EXPECT_EQ(m.result, 0) << file;
        EXPECT_LT(m.peakKb, kLimitKb) << file;
        EXPECT_EQ(m.pixels.width, 215) << file; // 6000 / 28, rounded up
        EXPECT_EQ(m.pixels.height, 162) << file;
        // Blocks of 40 pixels averaged by 28 against a resampled thumbnail.
        ExpectCloseCells(m.pixels, thumbnail, 6.0, file);
    }

    // Squares of four colours, 500 pixels wide, in a GIF of 4000 x 3000 and
    // a run-length bitmap of 12000 x 9000: every pixel of the small picture
    // whose block lies in one square has that square's colour. (The GIF's
    // file and indices, 25 MB, are held whole; its screen is not made.)
    const std::vector<std::array<uint8_t, 3>> colours = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {240, 240, 240}};
    auto square = [](int x, int y) { return uint8_t((x / 500 + y / 500) % 4); };
    struct Big
    {
        std::string name;
        int width, height;
    };
    const Big bigs[] = {{"squares.gif", 4000, 3000}, {"squares.bmp", 12000, 9000}};
    for (const Big& big : bigs)
    {
        const std::string file = pics + "/" + big.name;
        // Made and let go of before the child starts with this process's memory.
        WriteAll(file, big.name.ends_with(".gif") ? PlainGif(big.width, big.height, colours, square)
                                                  : RleBitmap(big.width, big.height, colours, square));
        const Measured m = DecodeInChild(file, 160, 160, false);
        EXPECT_EQ(m.result, 0) << file;
        EXPECT_LT(m.peakKb, kLimitKb) << file;
        // The largest whole factor whose picture still covers the box.
        int factor = 1;
        while ((big.width + factor) / (factor + 1) >= 160 && (big.height + factor) / (factor + 1) >= 160)
            ++factor;
        ASSERT_EQ(m.pixels.width, (big.width + factor - 1) / factor) << file;
        ASSERT_EQ(m.pixels.height, (big.height + factor - 1) / factor) << file;
        ASSERT_EQ(m.pixels.channels, 3) << file;
        int checked = 0, wrong = 0;
        for (int y = 0; y < m.pixels.height; ++y)
            for (int x = 0; x < m.pixels.width; ++x)
            {
                const int x0 = x * factor, y0 = y * factor;
                const int x1 = std::min(big.width, x0 + factor) - 1, y1 = std::min(big.height, y0 + factor) - 1;
                if (x0 / 500 != x1 / 500 || y0 / 500 != y1 / 500)
                    continue;
                const uint8_t* p = &m.pixels.bytes[(size_t(y) * size_t(m.pixels.width) + size_t(x)) * 3];
                const auto& want = colours[square(x0, y0)];
                ++checked;
                if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2])
                    ++wrong;
            }
        EXPECT_GT(checked, m.pixels.width * m.pixels.height / 2) << file;
        EXPECT_EQ(wrong, 0) << file;
        std::remove(file.c_str());
    }
}

// A strip that claims far more data than the file holds (a 65535 x 130
// RGBA picture in one strip, cut after a few lines' worth): the lines decoded
// before the cut come, the rest stay black, and the page is damaged.
TEST_F(AStandardDecoder, keepsTheDecodedLinesOfATiffStripCutShort)
{
    constexpr int kWidth = 65535, kHeight = 130;
    const std::vector<uint8_t> line = [&] {
        std::vector<uint8_t> l;
        for (int x = 0; x < kWidth; ++x)
            l.insert(l.end(), {200, 20, 20, 255});
        return l;
    }();
    struct Case
    {
        const char* name;
        uint16_t compression;
        size_t keep; // bytes of strip data the file holds
        int lines;   // whole lines they hold (uncompressed)
    };
    // The library reads nothing of a compressed strip it cannot read whole.
    const Case cases[] = {{"uncompressed", 1, 5 * line.size() + 100, 5}, {"deflate", 8, 3000, 0}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> strip;
        for (int y = 0; y < kHeight; ++y)
            strip.insert(strip.end(), line.begin(), line.end());
        if (c.compression == 8)
        {
            uLongf size = compressBound(uLong(strip.size()));
            std::vector<uint8_t> packed(size);
            ASSERT_EQ(compress(packed.data(), &size, strip.data(), uLong(strip.size())), Z_OK);
            packed.resize(size);
            strip.swap(packed);
        }
        // Little-endian TIFF: header, the directory, the sample sizes, the strip.
        std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        struct Entry
        {
            uint16_t tag, type;
            uint32_t count, value;
        };
        constexpr uint16_t kShort = 3, kLong = 4;
        const uint32_t entries = 11, sizesAt = 8 + 2 + 12 * entries + 4, stripAt = sizesAt + 8;
        const Entry directory[] = {{256, kLong, 1, kWidth},      {257, kLong, 1, kHeight},
                                   {258, kShort, 4, sizesAt},    {259, kShort, 1, c.compression},
                                   {262, kShort, 1, 2},          {273, kLong, 1, stripAt},
                                   {277, kShort, 1, 4},          {278, kLong, 1, kHeight},
                                   {279, kLong, 1, uint32_t(strip.size())}, {284, kShort, 1, 1},
                                   {338, kShort, 1, 2}};
        put(entries, 2);
        for (const Entry& e : directory)
        {
            put(e.tag, 2);
            put(e.type, 2);
            put(e.count, 4);
            put(e.value, 4);
        }
        put(0, 4);
        for (int i = 0; i < 4; ++i)
            put(8, 2);
        b.insert(b.end(), strip.begin(), strip.begin() + long(c.keep));
        const std::string file = pics + "/cut-strip.tif";
        WriteAll(file, b);
        const Decoded d = Decode(file);
        EXPECT_EQ(d.decodeResult, -1001) << c.name;
        ASSERT_EQ(d.pixels.width, kWidth) << c.name;
        ASSERT_EQ(d.pixels.height, kHeight) << c.name;
        const Pixels rgba = ToRgba(d.pixels);
        const auto pixel = [&](int x, int y) { return &rgba.bytes[(size_t(y) * kWidth + size_t(x)) * 4]; };
        if (c.lines > 0)
        {
            EXPECT_EQ(pixel(0, 0)[0], 200) << c.name;
            EXPECT_EQ(pixel(kWidth - 1, 0)[1], 20) << c.name;
            EXPECT_EQ(pixel(kWidth - 1, c.lines - 1)[0], 200) << c.name;
            // The line the data end in: its first pixels.
            EXPECT_EQ(pixel(0, c.lines)[0], 200) << c.name;
            EXPECT_EQ(pixel(kWidth - 1, c.lines)[0], 0) << c.name;
        }
        EXPECT_EQ(pixel(kWidth / 2, kHeight - 1)[0], 0) << c.name;
        EXPECT_EQ(pixel(kWidth / 2, kHeight - 1)[3], 0) << c.name;
    }
}

// Files of a few hundred bytes (found by the fuzzer) that claim huge
// pictures. One of 32800 x 65527 in tiles no part of which can be read:
// decoded into a box it gives a black picture of the box's size and the
// damaged result, after trying a bounded number of its bands.
TEST_F(AStandardDecoder, givesUpOnHugeTiffsOfWhichNothingCanBeRead)
{
    const std::string file = std::string(LUMIO_CODECS_DATA) + "/huge-tiles-no-data.tif";
    const Decoded d = Decode(file, 160, 160);
    ASSERT_EQ(d.openResult, 0);
    EXPECT_EQ(d.page.width, 32800);
    EXPECT_EQ(d.page.height, 65527);
    EXPECT_EQ(d.decodeResult, -1001);
    EXPECT_EQ(d.pixels.width, 160); // a factor of 206
    EXPECT_EQ(d.pixels.height, 319);
    const Pixels rgba = ToRgba(d.pixels);
    EXPECT_EQ(std::count(rgba.bytes.begin(), rgba.bytes.end(), 0), long(rgba.bytes.size()) * 3 / 4);
    // At its full size it would take far more memory than a picture may.
    EXPECT_EQ(Decode(file).decodeResult, -1003);

    // One of 32800 x 65527 one-bit pixels in strips of an unknown coding.
    const std::string strips = std::string(LUMIO_CODECS_DATA) + "/huge-strips-no-codec.tif";
    const Decoded s = Decode(strips, 160, 160);
    EXPECT_EQ(s.decodeResult, -1001);
    EXPECT_EQ(s.pixels.width, 160);

    // The same picture in tiles 1024 lines high of an unknown coding and no
    // colour kind, so read through libtiff's RGBA reader: each of its 64
    // bands would fill a raster of 134 MB.
    const std::string rgbaTiles = std::string(LUMIO_CODECS_DATA) + "/huge-tiles-no-codec.tif";
    const Decoded t = Decode(rgbaTiles, 160, 160);
    ASSERT_EQ(t.openResult, 0);
    EXPECT_EQ(t.decodeResult, -1001);
    EXPECT_EQ(t.pixels.width, 160);
    EXPECT_EQ(t.pixels.height, 319);
    const Pixels tiles = ToRgba(t.pixels);
    EXPECT_EQ(std::count(tiles.bytes.begin(), tiles.bytes.end(), 0), long(tiles.bytes.size()) * 3 / 4);

    // One of 32800 x 65527 one-bit pixels whose first strip lies past the
    // file's end and whose others have neither an offset nor a count:
    // libtiff would read the file from its start as each strip's data, a
    // line of it to every band (and every band's lines converted). Nothing
    // of it is shown.
    const std::string without = std::string(LUMIO_CODECS_DATA) + "/huge-strips-without-bytes.tif";
    const Decoded w = Decode(without, 64, 64);
    ASSERT_EQ(w.openResult, 0);
    EXPECT_EQ(w.decodeResult, -1001);
    EXPECT_EQ(w.pixels.width, 64); // a factor of 520
    const Pixels none = ToRgba(w.pixels);
    EXPECT_EQ(std::count(none.bytes.begin(), none.bytes.end(), 0), long(none.bytes.size()) * 3 / 4);

    // Another: 12820 x 10 pixels of 65535 one-bit samples, cut short
    // (rows of 105 MB). Not read, whatever the box.
    const std::string samples = std::string(LUMIO_CODECS_DATA) + "/many-samples-cut.tif";
    for (int32_t box : {0, 160})
        EXPECT_LE(Decode(samples, box, box).result(), -1000) << box;
}

// A file of 370 bytes (found by the fuzzer) claiming 32800 x 65527 pixels
// in strips 1024 lines high, of no colour kind and with no strip that can be
// read, so read through libtiff's RGBA reader: the reader's band raster
// (134 MB) is never written, so the decode touches little memory.
TEST_F(ALargePicture, touchesLittleMemoryForAHugeTiffWithoutReadableStrips)
{
    const std::string rgbaStrips = std::string(LUMIO_CODECS_DATA) + "/huge-strips-rgba-no-data.tif";
    const Touched touched = TouchedInChild(rgbaStrips, 64, 64);
    EXPECT_EQ(touched.result, -1001);
    EXPECT_EQ(touched.width, 64); // a factor of 520
    EXPECT_EQ(touched.height, 127);
    ASSERT_GE(touched.kb, 0);
    EXPECT_LT(touched.kb, 16 * 1024);

    const Decoded d = Decode(rgbaStrips, 64, 64);
    EXPECT_EQ(d.decodeResult, -1001);
    ASSERT_EQ(d.pixels.width, 64);
    const Pixels rgba = ToRgba(d.pixels);
    EXPECT_EQ(std::count(rgba.bytes.begin(), rgba.bytes.end(), 0), long(rgba.bytes.size()) * 3 / 4);

    // One of 32800 x 65527 one-bit pixels in a single strip of a coding
    // libtiff does not know: nothing is tried (libtiff would fill a buffer of
    // the whole strip, 268 MB, first).
    const std::string unknown = std::string(LUMIO_CODECS_DATA) + "/huge-strip-unknown-coding.tif";
    const Touched coding = TouchedInChild(unknown, 64, 64);
    EXPECT_EQ(coding.result, -1001);
    EXPECT_EQ(coding.width, 64);
    ASSERT_GE(coding.kb, 0);
    EXPECT_LT(coding.kb, 16 * 1024);

    // One of 771751936 x 32 pixels through the same reader: a line of 3 GB
    // is more than it takes, so it answers not enough memory at once.
    const std::string longLine = std::string(LUMIO_CODECS_DATA) + "/line-of-three-gigabytes.tif";
    const Touched line = TouchedInChild(longLine, 64, 64);
    EXPECT_EQ(line.result, -1003);
    ASSERT_GE(line.kb, 0);
    EXPECT_LT(line.kb, 16 * 1024);
}

} // namespace decode_test_large
