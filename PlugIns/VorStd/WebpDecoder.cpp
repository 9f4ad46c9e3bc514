// WebP over libwebp: still pictures, lossy and lossless; alpha gives 32-bit
// pages. Animated files are not read.
#include "VorStd.h"

#include <new>

#include <webp/decode.h>

namespace vorstd
{
namespace
{
// The largest side a WebP bitstream holds (libwebp's WEBP_MAX_DIMENSION).
// The extended header's canvas may claim 16 million pixels a side; a still
// picture whose canvas is larger than its bitstream can be is damaged, and
// its whole picture is not made first (a file of 34 bytes asked for 3.8 GB).
constexpr int kMostSide = 16383;

class WebpDecoder : public FormatDecoder
{
public:
    using FormatDecoder::FormatDecoder;

    int32_t Open() override
    {
        WebPBitstreamFeatures features;
        const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
        if (status == VP8_STATUS_NOT_ENOUGH_DATA || status == VP8_STATUS_BITSTREAM_ERROR)
            return kDamaged;
        if (status != VP8_STATUS_OK)
            return kUnsupported;
        if (features.has_animation)
            return kUnsupported;
        if (features.width <= 0 || features.height <= 0 || features.width > kMostSide || features.height > kMostSide)
            return kDamaged;
        facts.width = features.width;
        facts.height = features.height;
        facts.samplesPerPixel = features.has_alpha ? 4 : 3;
        return 0;
    }

    int32_t Facts(int32_t page, PageFacts& out) override
    {
        if (page != 0)
            return kBadRequest;
        out = facts;
        return 0;
    }

    int32_t Decode(int32_t page, const DecodeAsk&, PackedDib& dib) override
    {
        if (page != 0)
            return kBadRequest;
        const bool alpha = facts.samplesPerPixel == 4;
        if (!dib.Create(facts.width, facts.height, alpha ? 32 : 24))
            return kNoMemory;
        // The DIB keeps its bottom line first: the decoder is told to flip.
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
        {
            dib.Clear();
            return kUnsupported;
        }
        config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
        config.output.is_external_memory = 1;
        config.options.flip = 1;
        config.output.u.RGBA.rgba = dib.Line(facts.height - 1);
        config.output.u.RGBA.stride = int(dib.Stride());
        config.output.u.RGBA.size = dib.Stride() * size_t(facts.height);
        const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
        WebPFreeDecBuffer(&config.output);
        if (status == VP8_STATUS_OK)
            return 0;
        dib.Clear();
        return status == VP8_STATUS_OUT_OF_MEMORY ? kNoMemory : kDamaged;
    }

private:
    PageFacts facts;
};
} // namespace

std::unique_ptr<FormatDecoder> MakeWebpDecoder(Bytes bytes)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) WebpDecoder(bytes));
}
} // namespace vorstd
