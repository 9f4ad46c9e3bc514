// JPEG over libjpeg-turbo. The library's error exit would end the process;
// here it jumps back to the decoder, which gives a result code instead.
#include "VorStd.h"

#include <csetjmp>
#include <cstdio>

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
} // namespace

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
    // A smaller size asked for: the coarsest DCT scale whose picture still
    // covers it in both directions.
    if (wantWidth > 0 && wantHeight > 0)
    {
        for (unsigned denom : {8u, 4u, 2u})
        {
            const uint64_t w = (uint64_t(r.cinfo.image_width) + denom - 1) / denom;
            const uint64_t h = (uint64_t(r.cinfo.image_height) + denom - 1) / denom;
            if (w >= uint64_t(wantWidth) && h >= uint64_t(wantHeight))
            {
                r.cinfo.scale_num = 1;
                r.cinfo.scale_denom = denom;
                break;
            }
        }
    }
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
