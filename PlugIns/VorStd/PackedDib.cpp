#include "VorStd.h"

#include <cstdlib>
#include <cstring>

namespace vorstd
{
namespace
{
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
} // namespace

bool PackedDib::Create(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24))
        return false;
    const uint64_t lineBytes = ((uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32) * 4;
    const uint64_t imageBytes = lineBytes * uint64_t(height);
    const uint64_t tableBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
    if (imageBytes > 0xFFFFFFFFull - 40 - tableBytes)
        return false;
    std::free(block);
    block = static_cast<uint8_t*>(std::calloc(1, size_t(40 + tableBytes + imageBytes)));
    if (!block)
        return false;
    Put32(block + 0, 40);                       // header size
    Put32(block + 4, uint32_t(width));
    Put32(block + 8, uint32_t(height));         // positive: bottom line first
    block[12] = 1;                              // planes
    block[14] = uint8_t(bitsPerPixel);
    Put32(block + 16, 0);                       // uncompressed
    Put32(block + 20, uint32_t(imageBytes));
    Put32(block + 32, bitsPerPixel == 8 ? 256 : 0); // colours used
    if (bitsPerPixel == 8)
        for (int i = 0; i < 256; ++i)
            std::memset(block + 40 + 4 * i, i, 3); // grey ramp, reserved byte 0
    pixels = block + 40 + tableBytes;
    this->height = height;
    stride = size_t(lineBytes);
    return true;
}

uint8_t* PackedDib::Line(int32_t y) const
{
    return pixels + size_t(height - 1 - y) * stride;
}

void* PackedDib::Release()
{
    void* b = block;
    block = nullptr;
    pixels = nullptr;
    return b;
}

PackedDib::~PackedDib()
{
    std::free(block);
}
} // namespace vorstd
