// The develop processor on a 20-megapixel camera raw made for the run in
// tmpfs: Debian's sample Canon raw (rawtran-doc) developed linear in its
// camera colours by dcraw_emu, enlarged by libvips to 5472 x 3648, sampled to
// an RGGB mosaic (the camera's balance taken out, 12 bits with a black of
// 128) and written as a CFA DNG with libtiff. In one run, on all cores and
// on one thread:
//   - ours: the RAW plug-in's sensor picture of the DNG developed at full
//     quality in standard mode (as shot, +0.3 EV, contrast 20, a tone curve,
//     saturation 10, straightened 2 degrees, cropped to 0.05-0.95,
//     sharpening 100 / 2 / 5, luma noise 0.3);
//   - the peer: dcraw_emu -w -W -6 -q 3 -T of the same file, then a libvips
//     chain of the other steps (linear, maplut, recomb, rotate,
//     extract_area, sharpen, gaussblur of sigma 1).
// It prints ours / (dcraw_emu + libvips) for both and each of our steps'
// share of our time. Target: at most 1.0.
#include "RatioReporter.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/LegacyDevelopSettings.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugIn.h"
#include "Platform/win32/Utf.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <vips/vips.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
// Both sizes are even, so the 2 x 2 colour pattern fits the frame without a cut tile.
constexpr int kWidth = 5472, kHeight = 3648;
// main fills these before MakeRaw. PeerOnce writes g_peerTiff anew on each pass.
std::string g_dir, g_dng, g_peerTiff;
// Points at main's local plug-in object, set once that has loaded; DecodeSensor must not run
// earlier.
ID_PlugIn* g_sensor = nullptr;
// The settings as XML, built once in main so that writing them out is not part of the measured
// time.
std::u16string g_settings;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Returns the status of std::system as it comes, which is not a plain exit code on Linux, so
// callers compare it with 0 only.
int Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The DNG: the sample developed linear (camera colours, balanced), enlarged,
// mosaicked back.
void MakeRaw()
{
    const std::string linear = g_dir + "/linear.tiff", big = g_dir + "/big.v";
    // The -w here multiplies the as-shot balance into the channels; the mosaic loop below divides
    // the same factors out again.
    if (Run("dcraw_emu -4 -o 0 -w -W -T -Z " + linear + " " + kRaw) != 0)
        Fail("dcraw_emu failed");
    // The factors are target over source size: 5472 / 3522 = 1.553663, and 3648 / 2348 gives the
    // same, so the proportions stay.
    if (Run("vips resize " + linear + " " + big + " " + std::to_string(double(kWidth) / 3522) + " --vscale " +
            std::to_string(double(kHeight) / 2348)) != 0)
        Fail("vips resize failed");
    VipsImage* image = vips_image_new_from_file(big.c_str(), nullptr);
    // A picture slightly larger than asked for is accepted, because the loop reads only its first
    // kWidth x kHeight pixels. A smaller one would make it read past the end of the buffer.
    if (!image || vips_image_get_width(image) < kWidth || vips_image_get_height(image) < kHeight ||
        vips_image_get_bands(image) != 3 || image->BandFmt != VIPS_FORMAT_USHORT)
        Fail("the enlarged picture is not 16-bit RGB of " + std::to_string(kWidth) + " x " + std::to_string(kHeight));
    size_t bytes = 0;
    // The buffer is a separate allocation that g_free releases below, so the image can go before
    // the pixels are used.
    auto* pixels = static_cast<uint16_t*>(vips_image_write_to_memory(image, &bytes));
    // Counted in samples and taken from the real width, which may exceed kWidth; it has to be read
    // before the image is released.
    const int stride = vips_image_get_width(image) * 3;
    g_object_unref(image);
    // The camera's as-shot balance taken out again; 12 bits over a black of 128.
    const double balance[3] = {2226.0 / 1024, 1.0, 1485.0 / 1024};
    constexpr int kBlack = 128, kWhite = 4095;
    TIFF* tif = TIFFOpen(g_dng.c_str(), "w");
    if (!tif)
        Fail("cannot write " + g_dng);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(tif, TIFFTAG_MAKE, "Canon");
    TIFFSetField(tif, TIFFTAG_MODEL, "Canon EOS 30D");
    const uint16_t dim[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    // Red, green, then green, blue. The choice of channel in the pixel loop must follow the same
    // layout, or the file would announce other colours than it holds.
    const uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Canon EOS 30D");
    // The camera's own colour matrix (XYZ to camera, D65) as raw-identify tells it.
    const float matrix[9] = {0.6257f, -0.0303f, -0.1000f, -0.7880f, 1.5621f, 0.2396f, -0.1714f, 0.1904f, 0.7046f};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    // The neutral is what the camera records for white, hence the inverse of the balance: about
    // 0.460, 1, 0.690. A reader that divides by it arrives at the multipliers taken out below.
    const float neutral[3] = {float(1 / balance[0]), 1.0f, float(1 / balance[2])};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    // libtiff takes this tag and the white level as a count and a pointer, so each value needs a
    // variable of the type the tag expects: float here, uint32_t for the white.
    const float black = kBlack;
    TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 1, &black);
    const uint32_t white = kWhite;
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    std::vector<uint16_t> row(kWidth);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            // Even rows alternate red and green, odd rows green and blue: x = 0, y = 0 gives
            // channel 0, x = 1, y = 1 gives channel 2.
            const int c = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
            // Full scale maps onto the span between black and white, 3967 steps. Green 65535
            // becomes 3967 and ends at 4095 with the black added; red 65535 is first divided by
            // 2.174, giving 1825 and ending at 1953.
            const double v = pixels[size_t(y) * stride + x * 3 + c] / balance[c] * (kWhite - kBlack) / 65535.0;
            row[size_t(x)] = uint16_t(std::clamp(std::lround(v) + kBlack, 0L, long(kWhite)));
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            Fail("a DNG row was refused");
    }
    // Closing writes the TIFF directory, so the DNG can be read only from here on.
    TIFFClose(tif);
    g_free(pixels);
    // The intermediates are large and, in /dev/shm, take up memory that the measured runs would
    // otherwise have to share.
    std::remove(linear.c_str());
    std::remove(big.c_str());
}

// Goes through the parameter structure and DevelopParamsToXML, so the whole develop and the
// step-by-step one, which parses the text back, work from the same values.
std::u16string BenchSettings()
{
    auto p = std::make_unique<CDevelopParams>();
    p->exposureActive = 1, p->exposureExposure = 0.3, p->exposureContrast = 20, p->exposureSaturation = 10;
    p->toneCurvesActive = 1;
    p->toneCurves[0].nodeCount = 3;
    // One inner node lifts the middle from 0.5 to 0.55, while both ends stay where they are.
    const double xs[3] = {0, 0.5, 1}, ys[3] = {0, 0.55, 1};
    std::copy(xs, xs + 3, p->toneCurves[0].nodesX);
    std::copy(ys, ys + 3, p->toneCurves[0].nodesY);
    p->rotationActive = 1, p->rotationStraightenAngle = 2;
    p->cropActive = 1, p->cropLeft = 0.05, p->cropTop = 0.05, p->cropRight = 0.95, p->cropBottom = 0.95;
    p->sharpeningActive = 1, p->sharpeningAsShot = 0, p->sharpeningAmount = 100, p->sharpeningRadius = 2,
    p->sharpeningThreshold = 5;
    p->noiseReductionActive = 1, p->noiseReductionAsShot = 0, p->noiseReductionLuma = 0.3,
    p->noiseReductionColor = 0;
    CWideString text;
    DevelopParamsToXML(*p, text);
    return text.GetText();
}

// The sensor picture of the DNG through the RAW plug-in.
struct Sensor
{
    CDIBPtr picture;
    DecoderRawInfo info{};
    // The text that came in info.decoderName, held as a copy of its own; the develop calls receive
    // it as the curves argument.
    std::u16string curves;
};
// Opens the DNG, decodes its page, copies the result into a factory picture and closes the file
// again. OursOnce calls it inside the measured time, so opening and copying count as part of our
// decode.
bool DecodeSensor(Sensor& out)
{
    // The open record holds only a pointer to this string, which therefore has to outlive the
    // calls that use the record.
    const std::u16string name = win32::Utf8ToUtf16(g_dng);
    IDP_OpenRecord source{};
    source.name = name.c_str();
    LPX_HANDLE h = nullptr;
    if (g_sensor->OpenImage(&source, &h) != 0)
        return false;
    DecodeRequest request{};
    request.flags = IDP_REQUEST_UNDEVELOPED;
    request.mode = 1;
    DecodeResult result{};
    // The raw record is as necessary as the picture: the develop step takes both.
    bool ok = g_sensor->PageDecode(h, &request, &result) == 0 && result.picture && result.rawInfo;
    if (ok)
    {
        out.info = *static_cast<const DecoderRawInfo*>(result.rawInfo);
        out.curves = out.info.decoderName ? out.info.decoderName : u"";
        // Cleared once the text is copied, so the Sensor keeps no pointer into the plug-in's data
        // after the file is closed.
        out.info.decoderName = nullptr;
        // The packed picture (a 40-byte header, then rows from the bottom)
        // into a picture of the factory's.
        const auto* block = static_cast<const uint8_t*>(result.picture);
        // Width, height and bit depth sit at offsets 4, 8 and 14 of the header; memcpy reads them
        // without assuming that the block is aligned.
        int32_t w = 0, h = 0;
        uint16_t bits = 0;
        std::memcpy(&w, block + 4, 4);
        std::memcpy(&h, block + 8, 4);
        std::memcpy(&bits, block + 14, 2);
        // The copy below counts 8 bytes a pixel, so another depth must be refused. At 8 bytes a
        // pixel a row is a multiple of 4 bytes anyway and needs no padding: 5472 pixels make 43776
        // bytes.
        ok = bits == 64 && w > 0 && h > 0;
        if (ok)
        {
            CDIBFactoryLock factory;
            out.picture = factory->GetDIB(w, h, 64, 0, nullptr, nullptr, FALSE);
            ok = !out.picture.IsNull();
            if (ok)
                std::memcpy(out.picture->GetBits(), block + 40, size_t(w) * 8 * size_t(h));
        }
        // The caller owns the packed block; its pixels have been copied by now.
        std::free(result.picture);
    }
    g_sensor->CloseImage(h);
    return ok;
}

// Uses the steady clock, so a change of the system time cannot distort a measurement.
double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Our time's shares: decode, demosaic, tune, geometry, detail.
double g_share[5] = {};

// Without shares it runs the develop as one call, which is what the benchmarks measure. With
// shares it runs the stages separately and fills g_share; main does that after the benchmarks, so
// it does not touch the ratios.
bool OursOnce(bool shares)
{
    const auto start = std::chrono::steady_clock::now();
    Sensor s;
    if (!DecodeSensor(s))
        return false;
    const double decoded = Seconds(start);
    if (!shares)
    {
        const CDIBPtr out = ApplyDevelopProcessing(s.picture, true, s.info, s.curves.c_str(), g_settings.c_str(), 1.0,
                                                   nullptr, nullptr, 1, true);
        benchmark::DoNotOptimize(out.GetSafeDIB());
        return !out.IsNull();
    }
    // The same steps one by one, timed.
    CDevelopParams params;
    // Everything from here to the first reading of t is preparation and counts towards none of the
    // shares.
    DevelopParamsFromXML(g_settings.c_str(), params);
    CDevelopState state;
    state.isRaw = 1;
    state.rawDecodeRecord = s.info;
    state.rawReady = state.rawMosaic = 1;
    state.output8Bit = 1;
    state.source = s.picture;
    ReadCameraCurveDocument(s.curves.c_str(), &state, nullptr);
    CDevelopProcessor processor;
    // The processor receives the state here, so the source, the raw record and the camera curves
    // have to be in it already.
    processor.InvalidateCaches(state);
    auto t = std::chrono::steady_clock::now();
    CDIBPtr p = processor.ApplyHighQualityDemosaiking(s.picture, s.picture->GetRect(), params, 1, false);
    const double demosaic = Seconds(t);
    t = std::chrono::steady_clock::now();
    p = processor.RAWApplyTuning(p, p->GetRect(), params, true, true, true, true, false, 0, 0, p);
    // The conversion to 24 bits is counted as tuning; geometry and detail then work on the smaller
    // pixels.
    p = IP_ConvertDIB(p, PF_RGB24, nullptr, nullptr, nullptr, 0);
    const double tune = Seconds(t);
    t = std::chrono::steady_clock::now();
    p = processor.ApplyGeometry(p, params, true);
    const double geometry = Seconds(t);
    t = std::chrono::steady_clock::now();
    p = processor.ApplyDetail(p, RECT{0, 0, 0, 0}, params, false, true);
    const double detail = Seconds(t);
    // The sum of the five stages and not the elapsed time, so the shares add up to 100%.
    const double total = decoded + demosaic + tune + geometry + detail;
    const double parts[5] = {decoded, demosaic, tune, geometry, detail};
    for (int i = 0; i < 5; ++i)
        g_share[i] = parts[i] / total;
    return !p.IsNull();
}

// The peer's time includes starting dcraw_emu and passing the picture on through a TIFF, which
// libvips then reads back.
bool PeerOnce()
{
    if (Run("dcraw_emu -w -W -6 -q 3 -T -Z " + g_peerTiff + " " + g_dng) != 0)
        return false;
    VipsImage* in = vips_image_new_from_file(g_peerTiff.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!in)
        return false;
    // Exposure, then contrast and the tone curve as one table, saturation,
    // straightening, the crop, sharpening and a blur standing for noise removal.
    VipsImage* lut = nullptr;
    {
        std::vector<uint16_t> table(65536);
        for (int i = 0; i < 65536; ++i)
        {
            const double x = i / 65535.0;
            // Moves x 40% of the way towards a sine S-curve; 0, 0.5 and 1 stay put. For x = 0.25
            // the sine gives 0.146, so c = 0.25 - 0.4 * 0.104 = 0.209.
            const double c = x + 0.4 * ((std::sin((x - 0.5) * 3.14159265358979) + 1) / 2 - x);
            table[size_t(i)] = uint16_t(std::clamp(c * (c < 0.5 ? 1.1 : 0.9 + 0.1 * c) * 65535.0, 0.0, 65535.0));
        }
        // The copying variant is needed because the table is destroyed at the end of this block,
        // while the image is used further down. The size is in bytes, two for each entry.
        lut = vips_image_new_from_memory_copy(table.data(), table.size() * 2, 65536, 1, 1, VIPS_FORMAT_USHORT);
    }
    // Each row sums to 1, so greys pass unchanged and only the distance between the channels
    // grows.
    VipsImage* matrix = vips_image_new_matrixv(3, 3, 1.0766, -0.0666, -0.01, -0.0234, 1.0834, -0.06, -0.0234,
                                              -0.0666, 1.09);
    const int w = vips_image_get_width(in), h = vips_image_get_height(in);
    // One image for each step, null until the step succeeds; the cleanup can thus release whatever
    // exists after a failure at any point.
    VipsImage *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr, *g = nullptr;
    const double gain = std::pow(2.0, 0.3), zero = 0;
    // The gain is 2^0.3 = 1.231, computed in floating point. The cast back to 16 bits clips what
    // exceeds 65535 and gives vips_maplut the integer index it needs.
    bool ok = vips_linear(in, &a, &gain, &zero, 1, "uchar", FALSE, nullptr) == 0 &&
              vips_cast(a, &b, VIPS_FORMAT_USHORT, nullptr) == 0 && vips_maplut(b, &c, lut, nullptr) == 0 &&
              vips_recomb(c, &d, matrix, nullptr) == 0 && vips_rotate(d, &e, 2.0, nullptr) == 0;
    if (ok)
    {
        // Rotating enlarges the canvas, so the crop is measured on the rotated picture. A width of
        // 1000 gives a start at 50 and a width of 900, that is 0.05 to 0.95.
        const int ew = vips_image_get_width(e), eh = vips_image_get_height(e);
        ok = vips_extract_area(e, &f, int(ew * 0.05), int(eh * 0.05), int(ew * 0.9), int(eh * 0.9), nullptr) == 0 &&
             vips_sharpen(f, &g, "sigma", 2.0, nullptr) == 0;
    }
    VipsImage* blurred = nullptr;
    ok = ok && vips_gaussblur(g, &blurred, 1.0, nullptr) == 0;
    size_t bytes = 0;
    // libvips computes lazily: the steps above mostly set up a pipeline, and this call pulls the
    // pixels through it. Without it the peer's work would hardly be measured.
    void* memory = ok ? vips_image_write_to_memory(blurred, &bytes) : nullptr;
    ok = ok && memory;
    g_free(memory);
    // Released only after the pixels were written, as the pipeline still draws on its earlier
    // images until then.
    for (VipsImage* i : {in, lut, matrix, a, b, c, d, e, f, g, blurred})
        if (i)
            g_object_unref(i);
    (void)w, (void)h;
    return ok;
}

void BM_Ours(benchmark::State& state)
{
    // A failed pass is marked as an error, so that an early return does not pass for a fast time.
    for (auto _ : state)
        if (!OursOnce(false))
            state.SkipWithError("ours");
}

void BM_Peer(benchmark::State& state)
{
    for (auto _ : state)
        if (!PeerOnce())
            state.SkipWithError("dcraw_emu + libvips");
}

void BM_OursOneThread(benchmark::State& state)
{
    IP_SetKernelThreads(1);
    BM_Ours(state);
    // The setting outlives this function, and main still runs OursOnce(true) for the shares
    // afterwards, so it is put back.
    IP_SetKernelThreads(0);
}

void BM_PeerOneThread(benchmark::State& state)
{
    ::setenv("OMP_NUM_THREADS", "1", 1);
    // The peer needs two limits: the environment variable reaches the dcraw_emu child process,
    // this call covers libvips inside our own process.
    vips_concurrency_set(1);
    BM_Peer(state);
    vips_concurrency_set(0);
    ::unsetenv("OMP_NUM_THREADS");
}

// One pass is a complete develop, so each repetition holds a single iteration; the all-core runs
// are repeated three times, the slower one-thread runs are done once.
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Peer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OursOneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_PeerOneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
} // namespace

int main(int argc, char** argv)
{
    if (::access(kRaw, R_OK) != 0)
        Fail(std::string("no ") + kRaw + " (rawtran-doc)");
    if (VIPS_INIT(argv[0]))
        Fail("libvips does not start");
    // DecodeSensor takes its pictures from this factory, so it has to exist before the trial
    // decode below.
    CreateDIBFactory();
    // The process id keeps simultaneous runs apart; /tmp serves where /dev/shm cannot be written.
    g_dir = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/lumio-bench-develop-" +
            std::to_string(::getpid());
    if (Run("mkdir -p " + g_dir) != 0)
        Fail("no folder " + g_dir);
    g_dng = g_dir + "/bench.dng";
    g_peerTiff = g_dir + "/peer.tiff";
    MakeRaw();
    ID_PlugIn sensor;
    const std::u16string path = win32::Utf8ToUtf16(LUMIO_SENSOR_FILE);
    std::copy(path.begin(), path.end(), sensor.path);
    if (sensor.Load() != PLUGIN_LOADED)
        Fail("cannot load " + std::string(LUMIO_SENSOR_FILE));
    g_sensor = &sensor;
    g_settings = BenchSettings();
    {
        Sensor s;
        // A trial decode before anything is measured. It insists on a mosaic and allows the
        // plug-in to trim up to 16 columns, so 5456 is the smallest width accepted.
        if (!DecodeSensor(s) || s.info.mosaicPattern == 0 || s.picture->GetWidth() < kWidth - 16)
            Fail("the DNG gives no sensor mosaic of its size");
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    OursOnce(true);
    // The names are those of the registered functions; renaming a benchmark means changing its
    // lookup here too.
    const double ours = reporter.Time("BM_Ours"), peer = reporter.Time("BM_Peer");
    const double ours1 = reporter.Time("BM_OursOneThread"), peer1 = reporter.Time("BM_PeerOneThread");
    std::printf("\n%d x %d CFA DNG made from %s\n", kWidth, kHeight, kRaw);
    // Both times must be positive, which also keeps the division from meeting a zero.
    if (ours > 0 && peer > 0)
        std::printf("ratio ours / (dcraw_emu -w -W -6 -q 3 -T + libvips), all cores: %.3f (target at most 1.0)\n",
                    ours / peer);
    if (ours1 > 0 && peer1 > 0)
        std::printf("ratio ours / (dcraw_emu -w -W -6 -q 3 -T + libvips), one thread: %.3f (target at most 1.0)\n",
                    ours1 / peer1);
    const char* steps[5] = {"decode", "demosaic", "tuning", "geometry", "detail"};
    for (int i = 0; i < 5; ++i)
        std::printf("share of ours: %-8s %5.1f%%\n", steps[i], 100.0 * g_share[i]);
    Run("rm -rf " + g_dir);
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
