// JPEG over libjpeg-turbo. The library's error exit would end the process;
// here it jumps back to the decoder, which gives a result code instead.
// Warnings (a cut-short file, a bad marker) mean damaged data: the page comes
// with as much picture as the library could make of it and the damaged result.
#include "JpegDc.h"
#include "VorStd.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace vorstd
{
namespace
{
struct ErrorTrap
{
    jpeg_error_mgr base;
    std::jmp_buf back;
    bool corrupt = false;
    bool noMemory = false; // the error was the memory cap, not the data
};

void ErrorExit(j_common_ptr cinfo)
{
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    const int code = trap->base.msg_code;
    trap->noMemory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
    std::longjmp(trap->back, 1);
}

// What an error stop means.
int32_t Failure(const ErrorTrap& trap)
{
    return trap.noMemory ? kNoMemory : kDamaged;
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        reinterpret_cast<ErrorTrap*>(cinfo->err)->corrupt = true;
}

void OutputMessage(j_common_ptr) {}

// The decompressor with its trap; the trap must be armed by the caller
// (setjmp) before any library call.
struct Reader
{
    jpeg_decompress_struct cinfo{};
    ErrorTrap trap;
    bool created = false;
    Reader()
    {
        cinfo.err = jpeg_std_error(&trap.base);
        trap.base.error_exit = ErrorExit;
        trap.base.emit_message = EmitMessage;
        trap.base.output_message = OutputMessage;
    }
    ~Reader()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// Greys stay 8 bits; every colour space libjpeg turns into RGB becomes 24
// bits, and so do CMYK and YCCK pictures (four components).
bool Samples(const jpeg_decompress_struct& cinfo, int32_t& samples)
{
    if (cinfo.num_components == 1)
        samples = 1;
    else if (cinfo.num_components == 3 || cinfo.num_components == 4)
        samples = 3;
    else
        return false;
    return true;
}

// CMYK as the library delivers it (inverted, as Adobe writes it) to BGR:
// each colour times the black, the way the reference decoder does it.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3)
    {
        const double k = cmyk[3];
        bgr[0] = uint8_t(double(cmyk[2]) * k / 255.0 + 0.5);
        bgr[1] = uint8_t(double(cmyk[1]) * k / 255.0 + 0.5);
        bgr[2] = uint8_t(double(cmyk[0]) * k / 255.0 + 0.5);
    }
}

// Reads the next line into `line` (DIB layout), through `cmyk` for four
// components.
JDIMENSION ReadLine(jpeg_decompress_struct& cinfo, uint8_t* line, std::vector<uint8_t>& cmyk)
{
    if (cinfo.out_color_space != JCS_CMYK)
    {
        JSAMPROW row = line;
        return jpeg_read_scanlines(&cinfo, &row, 1);
    }
    JSAMPROW row = cmyk.data();
    const JDIMENSION read = jpeg_read_scanlines(&cinfo, &row, 1);
    CmykToBgr(cmyk.data(), line, cinfo.output_width);
    return read;
}

// A smaller size asked for: the coarsest DCT scale (denominator 8, 4, 2 or
// 1) whose picture still covers it in both directions.
unsigned ScaleFor(uint64_t width, uint64_t height, int32_t wantWidth, int32_t wantHeight)
{
    if (wantWidth <= 0 || wantHeight <= 0)
        return 1;
    for (unsigned denom : {8u, 4u, 2u})
        if ((width + denom - 1) / denom >= uint64_t(wantWidth) && (height + denom - 1) / denom >= uint64_t(wantHeight))
            return denom;
    return 1;
}

void ChooseScale(jpeg_decompress_struct& cinfo, int32_t wantWidth, int32_t wantHeight)
{
    const unsigned denom = ScaleFor(cinfo.image_width, cinfo.image_height, wantWidth, wantHeight);
    if (denom > 1)
    {
        cinfo.scale_num = 1;
        cinfo.scale_denom = denom;
    }
}

// The library's working memory is capped: a small file that claims a huge
// progressive picture asks for its whole coefficient buffer at once, and the
// cap turns that request into a "not enough memory" result instead of
// exhausting memory.
constexpr long kLibraryMemory = 1024L * 1024L * 1024L;
// A progressive picture whose coefficients would take more than this, asked
// for at an eighth of its size or less, is read from its DC scans alone: the
// library's own eighth holds every coefficient (a camera's 8 megapixels 25 MB,
// a 1600 x 1200 picture 5.8 MB, for each picture that thumbnail threads make
// at once) and decodes every AC scan it then does not use; the DC scans alone
// took a folder scan of such pictures, a third of them progressive, from 8.0 s
// to 3.6 s. Smaller pictures keep the library's own eighth.
constexpr uint64_t kDcOnlyAbove = 1u << 20;

constexpr int32_t kBandLines = 16;

class JpegDecoder : public FormatDecoder
{
public:
    using FormatDecoder::FormatDecoder;
    ~JpegDecoder() override { Stop(); }

    int32_t Open() override;
    int32_t Facts(int32_t page, PageFacts& facts) override;
    int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) override;
    bool WritesIntoTarget() const override { return true; }
    int32_t Start(int32_t page, const DecodeAsk& ask, DecodeStartInfo& start) override;
    int32_t Step(DecodeBand& band) override;
    void Stop() override;

private:
    // Sets up the decompressor for the output; the caller has armed the trap.
    int32_t Begin(Reader& r, const DecodeAsk& ask, int32_t& samples);
    // The stepwise decode's start on its decompressor (steps).
    int32_t StartSteps(Reader& r, const DecodeAsk& ask, DecodeStartInfo& start);
    // Headers the library could not read: a file that holds metadata (a
    // thumbnail-only file, one cut before its picture) still opens, with the
    // size of its frame where there is one; only decoding fails.
    int32_t OpenWithoutPicture();
    bool ReadsDcOnly(const DecodeAsk& ask) const;

    // The decompressor that read the headers while opening, kept for the
    // first decode, which then need not read them again.
    std::unique_ptr<Reader> opened;
    PageFacts facts;
    bool pictureless = false;      // opened for its metadata: there is no picture to decode
    bool progressive = false;
    uint64_t coefficientBytes = 0; // the library's buffer for a progressive picture
    bool viaWhole = false;         // the stepwise decode hands out a whole decoded page
    std::vector<uint8_t> cmyk; // one line of four components
    // The stepwise decode under way: its decompressor and the lines of its
    // current band (DIB lines: BGR or grey, each padded to four bytes).
    std::unique_ptr<Reader> steps;
    std::vector<uint8_t> band;
    size_t stride = 0;
    bool damaged = false; // the last band ended where damaged data began
};

void LimitMemory(jpeg_decompress_struct& cinfo)
{
    cinfo.mem->max_memory_to_use = kLibraryMemory;
}

int32_t JpegDecoder::Open()
{
    std::unique_ptr<Reader> kept(new (std::nothrow) Reader);
    if (!kept)
        return kNoMemory;
    Reader& r = *kept;
    if (setjmp(r.trap.back))
        return r.trap.noMemory ? kNoMemory : OpenWithoutPicture();
    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    LimitMemory(r.cinfo);
    jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&r.cinfo, TRUE) != JPEG_HEADER_OK)
        return OpenWithoutPicture();
    if (!Samples(r.cinfo, facts.samplesPerPixel))
        return kUnsupported;
    facts.width = int32_t(r.cinfo.image_width);
    facts.height = int32_t(r.cinfo.image_height);
    facts.grey = facts.samplesPerPixel == 1;
    progressive = r.cinfo.progressive_mode;
    int h[MAX_COMPONENTS] = {}, v[MAX_COMPONENTS] = {};
    const int components = std::min(r.cinfo.num_components, MAX_COMPONENTS);
    for (int i = 0; i < components; ++i)
        h[i] = r.cinfo.comp_info[i].h_samp_factor, v[i] = r.cinfo.comp_info[i].v_samp_factor;
    coefficientBytes = JpegCoefficientBytes(facts.width, facts.height, h, v, components);
    opened = std::move(kept);
    return 0;
}

int32_t JpegDecoder::OpenWithoutPicture()
{
    const Bytes b = bytes;
    bool segments = false;
    size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF)
    {
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (length < 2)
            break;
        segments = true;
        // A frame header: the page's size and components, where its bytes are there.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 10 <= b.size())
        {
            facts.height = int32_t(b[at + 5]) << 8 | b[at + 6];
            facts.width = int32_t(b[at + 7]) << 8 | b[at + 8];
            facts.samplesPerPixel = b[at + 9] == 1 ? 1 : 3;
            facts.grey = facts.samplesPerPixel == 1;
            break;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        at += 2 + length;
    }
    if (!segments)
        return kDamaged;
    if (facts.samplesPerPixel == 0)
        facts.samplesPerPixel = 3;
    pictureless = true;
    return 0;
}

bool JpegDecoder::ReadsDcOnly(const DecodeAsk& ask) const
{
    return progressive && coefficientBytes > kDcOnlyAbove &&
           ScaleFor(uint64_t(facts.width), uint64_t(facts.height), ask.width, ask.height) == 8 && JpegDcSuits(bytes);
}

int32_t JpegDecoder::Facts(int32_t page, PageFacts& out)
{
    if (page != 0)
        return kBadRequest;
    out = facts;
    return 0;
}

int32_t JpegDecoder::Begin(Reader& r, const DecodeAsk& ask, int32_t& samples)
{
    // A decompressor kept from the opening has read the headers already.
    if (!r.created)
    {
        jpeg_create_decompress(&r.cinfo);
        r.created = true;
        LimitMemory(r.cinfo);
        jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&r.cinfo, TRUE) != JPEG_HEADER_OK)
            return kDamaged;
    }
    if (!Samples(r.cinfo, samples))
        return kUnsupported;
    r.cinfo.out_color_space = samples == 1 ? JCS_GRAYSCALE : r.cinfo.num_components == 4 ? JCS_CMYK : JCS_EXT_BGR;
    ChooseScale(r.cinfo, ask.width, ask.height);
    jpeg_start_decompress(&r.cinfo);
    if (r.cinfo.out_color_space == JCS_CMYK)
        cmyk.assign(size_t(r.cinfo.output_width) * 4, 0);
    return 0;
}

int32_t JpegDecoder::Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib)
{
    if (page != 0)
        return kBadRequest;
    if (pictureless)
        return kDamaged;
    if (ReadsDcOnly(ask))
    {
        opened.reset();
        dib.SetTarget(nullptr); // an eighth-size page, made here
        return DecodeJpegDc(bytes, ask, dib);
    }
    std::unique_ptr<Reader> kept = std::move(opened);
    if (!kept)
        kept.reset(new (std::nothrow) Reader);
    if (!kept)
        return kNoMemory;
    Reader& r = *kept;
    if (setjmp(r.trap.back))
    {
        // An error stops the library: lines already made are kept, the
        // rest of the page stays black. The library stops between lines,
        // so the lines from the next one on were not written.
        if (r.cinfo.output_scanline == 0)
            dib.Clear();
        else
            dib.ZeroLinesFrom(int32_t(r.cinfo.output_scanline));
        return Failure(r.trap);
    }
    int32_t samples = 0;
    const int32_t begun = Begin(r, ask, samples);
    if (begun != 0)
        return begun;
    if (!dib.Create(int32_t(r.cinfo.output_width), int32_t(r.cinfo.output_height), samples * 8))
        return kNoMemory;
    while (r.cinfo.output_scanline < r.cinfo.output_height)
        ReadLine(r.cinfo, dib.Line(int32_t(r.cinfo.output_scanline)), cmyk);
    jpeg_finish_decompress(&r.cinfo);
    return r.trap.corrupt ? kDamaged : 0;
}

int32_t JpegDecoder::Start(int32_t page, const DecodeAsk& ask, DecodeStartInfo& start)
{
    Stop();
    if (page != 0)
        return kBadRequest;
    if (pictureless)
        return kDamaged;
    if (ReadsDcOnly(ask))
    {
        // The eighth-size page is small: decoded whole, handed out in bands.
        const int32_t r = FormatDecoder::Start(page, ask, start);
        viaWhole = r == 0;
        return r;
    }
    steps = std::move(opened);
    if (!steps)
        steps.reset(new (std::nothrow) Reader);
    if (!steps)
        return kNoMemory;
    return StartSteps(*steps, ask, start);
}

int32_t JpegDecoder::StartSteps(Reader& r, const DecodeAsk& ask, DecodeStartInfo& start)
{
    if (setjmp(r.trap.back))
    {
        const int32_t failure = Failure(r.trap);
        Stop();
        return failure;
    }
    int32_t samples = 0;
    int32_t begun = Begin(r, ask, samples);
    // A progressive file is read whole while the decode starts; damage found
    // then leaves the page to the whole-page decode.
    if (begun == 0 && r.trap.corrupt)
        begun = kDamaged;
    if (begun != 0)
    {
        Stop();
        return begun;
    }
    stride = ((size_t(r.cinfo.output_width) * size_t(samples) + 3) / 4) * 4;
    try
    {
        band.assign(stride * kBandLines, 0);
    }
    catch (const std::bad_alloc&)
    {
        Stop();
        return kNoMemory;
    }
    damaged = false;
    start.flags = IDP_START_TOP_FIRST;
    start.width = int32_t(r.cinfo.output_width);
    start.height = int32_t(r.cinfo.output_height);
    start.bitsPerPixel = samples * 8;
    start.paletteEntries = samples == 1 ? 256 : 0;
    if (samples == 1)
        for (int i = 0; i < 256; ++i)
            start.palette[i][0] = start.palette[i][1] = start.palette[i][2] = uint8_t(i);
    return 0;
}

// Each band holds the lines read before damaged data showed; the step after
// such a band reports the damage and ends the decode.
int32_t JpegDecoder::Step(DecodeBand& out)
{
    if (viaWhole)
        return FormatDecoder::Step(out);
    if (!steps)
        return kBadRequest;
    if (damaged)
    {
        Stop();
        return kDamaged;
    }
    Reader& r = *steps;
    if (setjmp(r.trap.back))
    {
        Stop();
        return kDamaged;
    }
    const int32_t top = int32_t(r.cinfo.output_scanline);
    int32_t lines = 0;
    while (lines < kBandLines && r.cinfo.output_scanline < r.cinfo.output_height)
    {
        const int32_t read = int32_t(ReadLine(r.cinfo, band.data() + size_t(lines) * stride, cmyk));
        if (r.trap.corrupt)
        {
            damaged = true;
            break;
        }
        lines += read;
    }
    if (damaged && lines == 0)
    {
        Stop();
        return kDamaged;
    }
    out.left = 0;
    out.top = top;
    out.right = lines ? int32_t(r.cinfo.output_width) : 0;
    out.bottom = top + lines;
    out.data = band.data();
    out.linesDone = top + lines;
    out.linesTotal = int32_t(r.cinfo.output_height);
    out.passesDone = 1;
    out.passesTotal = 1;
    return 0;
}

void JpegDecoder::Stop()
{
    steps.reset();
    band.clear();
    band.shrink_to_fit();
    viaWhole = false;
    FormatDecoder::Stop();
}
} // namespace

std::unique_ptr<FormatDecoder> MakeJpegDecoder(Bytes bytes)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) JpegDecoder(bytes));
}
} // namespace vorstd
