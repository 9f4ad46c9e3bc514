// Our own BMP writer: a file header, an information header, the colour
// table, then the lines bottom line first, each padded to four bytes.
#include "Encoders.h"

#include <cstring>

namespace vorstd
{
namespace
{
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
} // namespace

int32_t EncodeBmp(const Raster& r, const Progress& progress, std::vector<uint8_t>& out)
{
    // 32-bit pictures keep their alpha through the version 4 header's masks.
    const bool alpha = r.format == kRgba32;
    const uint32_t infoSize = alpha ? 108 : 40;
    std::vector<std::array<uint8_t, 4>> table = r.palette;
    if (r.format == kGrey8)
    {
        table.resize(256);
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    const uint64_t pixels = uint64_t(r.stride) * uint64_t(r.height);
    const uint64_t offset = 14 + infoSize + 4 * table.size();
    if (offset + pixels > 0xFFFFFFFFu)
        return kBadPixels;
    out.clear();
    out.reserve(size_t(offset + pixels));
    out.insert(out.end(), {'B', 'M'});
    Put32(out, uint32_t(offset + pixels));
    Put32(out, 0);
    Put32(out, uint32_t(offset));
    Put32(out, infoSize);
    Put32(out, uint32_t(r.width));
    Put32(out, uint32_t(r.height));
    Put16(out, 1);
    Put16(out, uint32_t(r.bitsPerPixel));
    Put32(out, alpha ? 3 : 0); // BI_BITFIELDS or BI_RGB
    Put32(out, uint32_t(pixels));
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, uint32_t(table.size()));
    Put32(out, 0);
    if (alpha)
    {
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            Put32(out, mask);
        Put32(out, 0x73524742); // 'sRGB'
        out.resize(out.size() + 48, 0);
    }
    for (const auto& entry : table)
        out.insert(out.end(), {entry[0], entry[1], entry[2], 0});
    for (int32_t y = r.height - 1; y >= 0; --y)
    {
        const uint8_t* line = r.Row(y);
        out.insert(out.end(), line, line + r.stride);
        if ((y & 255) == 0 && !progress.Report(r.height - y, r.height))
            return kStopped;
    }
    return 0;
}
} // namespace vorstd
