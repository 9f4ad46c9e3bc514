// JPEG over libjpeg-turbo. The library's error exit would end the process;
// here it jumps back to the decoder, which gives a result code instead.
#include "VorStd.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace vorstd
{
namespace
{
struct ErrorTrap
{
    jpeg_error_mgr base;
    std::jmp_buf back;
    bool corrupt = false;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->back, 1);
}

// Warnings (level -1) are damaged data: a cut-short file, a bad marker. The
// page is refused rather than shown half grey.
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
    Reader()
    {
        cinfo.err = jpeg_std_error(&trap.base);
        trap.base.error_exit = ErrorExit;
        trap.base.emit_message = EmitMessage;
        trap.base.output_message = OutputMessage;
    }
    ~Reader() { jpeg_destroy_decompress(&cinfo); }
};

// Greys stay 8 bits; every colour space libjpeg turns into RGB becomes 24
// bits. CMYK and YCCK pictures are not read.
bool Samples(const jpeg_decompress_struct& cinfo, int32_t& samples)
{
    if (cinfo.num_components == 1)
        samples = 1;
    else if (cinfo.num_components == 3)
        samples = 3;
    else
        return false;
    return true;
}
// A smaller size asked for: the coarsest DCT scale whose picture still
// covers it in both directions.
void ChooseScale(jpeg_decompress_struct& cinfo, int32_t wantWidth, int32_t wantHeight)
{
    if (wantWidth <= 0 || wantHeight <= 0)
        return;
    for (unsigned denom : {8u, 4u, 2u})
    {
        const uint64_t w = (uint64_t(cinfo.image_width) + denom - 1) / denom;
        const uint64_t h = (uint64_t(cinfo.image_height) + denom - 1) / denom;
        if (w >= uint64_t(wantWidth) && h >= uint64_t(wantHeight))
        {
            cinfo.scale_num = 1;
            cinfo.scale_denom = denom;
            return;
        }
    }
}

constexpr int32_t kBandLines = 16;
} // namespace

// The decompressor of a stepwise decode and the lines of its current band
// (DIB lines: BGR or grey, each padded to a multiple of four bytes).
struct JpegSteps
{
    Reader reader;
    std::vector<uint8_t> band;
    size_t stride = 0;
};

OpenImage::~OpenImage()
{
    delete steps;
}

int32_t StartJpegSteps(OpenImage& image, int32_t wantWidth, int32_t wantHeight, DecodeStartInfo& start)
{
    StopJpeg(image);
    JpegSteps* steps = new (std::nothrow) JpegSteps;
    if (!steps)
        return kNoMemory;
    image.steps = steps;
    Reader& r = steps->reader;
    if (setjmp(r.trap.back))
    {
        StopJpeg(image);
        return kDamaged;
    }
    jpeg_create_decompress(&r.cinfo);
    jpeg_mem_src(&r.cinfo, image.bytes.data(), static_cast<unsigned long>(image.bytes.size()));
    jpeg_read_header(&r.cinfo, TRUE);
    int32_t samples = 0;
    if (!Samples(r.cinfo, samples))
    {
        StopJpeg(image);
        return kUnsupported;
    }
    r.cinfo.out_color_space = samples == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    ChooseScale(r.cinfo, wantWidth, wantHeight);
    jpeg_start_decompress(&r.cinfo);
    steps->stride = ((size_t(r.cinfo.output_width) * size_t(samples) + 3) / 4) * 4;
    steps->band.assign(steps->stride * kBandLines, 0);
    start.flags = 0x01; // top line first
    start.width = int32_t(r.cinfo.output_width);
    start.height = int32_t(r.cinfo.output_height);
    start.bitsPerPixel = samples * 8;
    start.paletteEntries = samples == 1 ? 256 : 0;
    if (samples == 1)
        for (int i = 0; i < 256; ++i)
            start.palette[i][0] = start.palette[i][1] = start.palette[i][2] = uint8_t(i);
    return 0;
}

int32_t StepJpeg(OpenImage& image, DecodeBand& band)
{
    JpegSteps* steps = image.steps;
    if (!steps)
        return kBadRequest;
    Reader& r = steps->reader;
    if (setjmp(r.trap.back))
    {
        StopJpeg(image);
        return kDamaged;
    }
    const int32_t top = int32_t(r.cinfo.output_scanline);
    int32_t lines = 0;
    while (lines < kBandLines && r.cinfo.output_scanline < r.cinfo.output_height)
    {
        JSAMPROW line = steps->band.data() + size_t(lines) * steps->stride;
        lines += int32_t(jpeg_read_scanlines(&r.cinfo, &line, 1));
    }
    if (r.trap.corrupt)
    {
        StopJpeg(image);
        return kDamaged;
    }
    band.left = 0;
    band.top = top;
    band.right = lines ? int32_t(r.cinfo.output_width) : 0;
    band.bottom = top + lines;
    band.data = steps->band.data();
    band.linesDone = int32_t(r.cinfo.output_scanline);
    band.linesTotal = int32_t(r.cinfo.output_height);
    band.passesDone = 1;
    band.passesTotal = 1;
    return 0;
}

void StopJpeg(OpenImage& image)
{
    delete image.steps;
    image.steps = nullptr;
}

int32_t ReadJpegFacts(const std::vector<uint8_t>& bytes, PageFacts& facts)
{
    Reader r;
    if (setjmp(r.trap.back))
        return kDamaged;
    jpeg_create_decompress(&r.cinfo);
    jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&r.cinfo, TRUE) != JPEG_HEADER_OK)
        return kDamaged;
    if (!Samples(r.cinfo, facts.samplesPerPixel))
        return kUnsupported;
    facts.width = int32_t(r.cinfo.image_width);
    facts.height = int32_t(r.cinfo.image_height);
    facts.scalable = true;
    return 0;
}

int32_t DecodeJpeg(const std::vector<uint8_t>& bytes, int32_t wantWidth, int32_t wantHeight, PackedDib& dib)
{
    Reader r;
    if (setjmp(r.trap.back))
        return kDamaged;
    jpeg_create_decompress(&r.cinfo);
    jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&r.cinfo, TRUE) != JPEG_HEADER_OK)
        return kDamaged;
    int32_t samples = 0;
    if (!Samples(r.cinfo, samples))
        return kUnsupported;
    r.cinfo.out_color_space = samples == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    ChooseScale(r.cinfo, wantWidth, wantHeight);
    jpeg_start_decompress(&r.cinfo);
    if (!dib.Create(int32_t(r.cinfo.output_width), int32_t(r.cinfo.output_height), samples * 8))
        return kNoMemory;
    while (r.cinfo.output_scanline < r.cinfo.output_height)
    {
        JSAMPROW line = dib.Line(int32_t(r.cinfo.output_scanline));
        jpeg_read_scanlines(&r.cinfo, &line, 1);
    }
    jpeg_finish_decompress(&r.cinfo);
    return r.trap.corrupt ? kDamaged : 0;
}
} // namespace vorstd
