// PNG over libpng's simplified reader, which reports errors through its
// result instead of ending the process.
#include "VorStd.h"

#include <png.h>

namespace vorstd
{
namespace
{
bool IsGrey(const png_image& image)
{
    return (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
}
} // namespace

int32_t ReadPngFacts(const std::vector<uint8_t>& bytes, PageFacts& facts)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return kDamaged;
    facts.width = int32_t(image.width);
    facts.height = int32_t(image.height);
    facts.samplesPerPixel = IsGrey(image) && !(image.format & PNG_FORMAT_FLAG_ALPHA) ? 1 : 3;
    png_image_free(&image);
    return facts.width > 0 && facts.height > 0 ? 0 : kDamaged;
}

int32_t DecodePng(const std::vector<uint8_t>& bytes, PackedDib& dib)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return kDamaged;
    const bool grey = IsGrey(image) && !(image.format & PNG_FORMAT_FLAG_ALPHA);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
    if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu ||
        !dib.Create(int32_t(image.width), int32_t(image.height), grey ? 8 : 24))
    {
        png_image_free(&image);
        return kNoMemory;
    }
    // The DIB keeps its bottom line first: a negative row stride tells the
    // reader that the buffer (its lowest address) starts with the bottom line.
    const png_int_32 stride = -png_int_32(dib.Stride());
    // Transparent parts are put on white.
    png_color background{255, 255, 255};
    if (!png_image_finish_read(&image, &background, dib.Line(int32_t(image.height) - 1), stride, nullptr))
        return kDamaged;
    return 0;
}
} // namespace vorstd
