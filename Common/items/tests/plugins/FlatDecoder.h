// Pieces the one-page test decoders share: reading their small headers and
// handing out flat-coloured 24-bit pictures.
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <cstdlib>
#include <cstring>

namespace flatdecoder
{
inline uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The first `size` bytes of a source that starts with the four-byte `magic`,
// or nullptr where the source is shorter or another kind.
inline const uint8_t* Header(const IDP_OpenRecord* source, uint32_t size, const char* magic)
{
    if (!source || !source->data || source->size < size)
        return nullptr;
    uint32_t present = 0;
    if (source->available && !source->available(source->context, size, &present))
        return nullptr;
    const uint8_t* p = static_cast<const uint8_t*>(source->data);
    return std::memcmp(p, magic, 4) == 0 ? p : nullptr;
}

// A packed bottom-up 24-bit picture of one colour.
inline void* Picture(int32_t width, int32_t height, const uint8_t bgr[3])
{
    const size_t stride = ((size_t(width) * 3 + 3) / 4) * 4;
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, 40 + stride * size_t(height)));
    if (!block)
        return nullptr;
    int32_t header[10] = {40, width, height, 0, 0, 0, int32_t(stride * size_t(height)), 0, 0, 0};
    std::memcpy(block, header, sizeof header);
    block[12] = 1; // planes
    block[14] = 24;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(block + 40 + size_t(y) * stride + size_t(x) * 3, bgr, 3);
    return block;
}

// The answers for a one-page 8-bit RGB picture of `format`.
inline void ImageInfo(IDP_ImageInfo* out, uint32_t format, int32_t width, int32_t height)
{
    out->flags &= IDP_IMAGEINFO_ASK;
    out->values[0] = format;
    out->values[1] = uint32_t(width);
    out->values[2] = uint32_t(height);
    out->values[3] = 8;
    out->values[4] = 3;
    out->pageCount = 1;
    out->memory = nullptr;
}

inline int32_t PageInfo(int32_t page, IDP_PageInfo* out, int32_t width, int32_t height)
{
    if (page != 0)
        return -9;
    out->width = width;
    out->height = height;
    out->bitsPerSample = 8;
    out->samplesPerPixel = 3;
    return 0;
}
} // namespace flatdecoder
