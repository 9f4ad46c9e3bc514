// A camera-raw decoder for the item tests: it claims the extension "trw" as
// a RAW format (format flag 0x20) and reads files that start with "LTRW"
// and two little-endian 32-bit values, width and height. Every picture is
// one flat colour. It remembers the develop settings and the load mode of
// the last decode request, so a test sees what reached the decoder through the image.
#include "Common/plugins/PlugInInterface.h"

#include <cstdlib>
#include <cstring>

namespace
{
const IDP_FormatInfoS formats[] = {
    {0x20, 0x575254, "Test raw", "TRW", "trw\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Test raw decoder", 0, 1, formats};

struct Open
{
    int32_t width = 0, height = 0;
};

char lastDevelop[512];
int lastMode = -1;
int decodes = 0;

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

extern "C" {

LPX_EXPORT const char* TestRawLastDevelop() { return lastDevelop; }
LPX_EXPORT int TestRawDecodes() { return decodes; }
LPX_EXPORT int TestRawLastMode() { return lastMode; }
LPX_EXPORT void TestRawReset()
{
    lastDevelop[0] = 0;
    lastMode = -1;
    decodes = 0;
}

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*) { return 0; }
LPX_EXPORT int32_t IDP_Free() { return 0; }

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    if (!source || !source->data || source->size < 12)
        return -1000;
    uint32_t present = 0;
    if (source->available && !source->available(source->context, 12, &present))
        return -1000;
    const uint8_t* p = static_cast<const uint8_t*>(source->data);
    if (std::memcmp(p, "LTRW", 4) != 0)
        return -1000;
    Open* o = new Open;
    o->width = int32_t(Read32(p + 4));
    o->height = int32_t(Read32(p + 8));
    if (o->width <= 0 || o->height <= 0 || o->width > 4096 || o->height > 4096)
    {
        delete o;
        return -1000;
    }
    *image = o;
    return 0;
}

LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    delete static_cast<Open*>(image);
    return 0;
}

LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* out)
{
    const Open* o = static_cast<Open*>(image);
    out->flags &= IDP_IMAGEINFO_ASK;
    out->values[0] = 0x575254;
    out->values[1] = uint32_t(o->width);
    out->values[2] = uint32_t(o->height);
    out->values[3] = 8;
    out->values[4] = 3;
    out->pageCount = 1;
    out->memory = nullptr;
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* out)
{
    const Open* o = static_cast<Open*>(image);
    if (page != 0)
        return -9;
    out->width = o->width;
    out->height = o->height;
    out->bitsPerSample = 8;
    out->samplesPerPixel = 3;
    return 0;
}

LPX_EXPORT int32_t IDP_IsAutoRotated(LPX_HANDLE) { return 1; }

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    const Open* o = static_cast<Open*>(image);
    const char* text = request->developSettings ? request->developSettings : "";
    std::strncpy(lastDevelop, text, sizeof lastDevelop - 1);
    lastDevelop[sizeof lastDevelop - 1] = 0;
    lastMode = request->mode;
    ++decodes;
    if (request->pageNumber != 0)
        return -9;
    const size_t stride = ((size_t(o->width) * 3 + 3) / 4) * 4;
    const size_t bytes = 40 + stride * size_t(o->height);
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, bytes));
    if (!block)
        return -1003;
    int32_t header[10] = {40, o->width, o->height, 0, 0, 0, int32_t(stride * size_t(o->height)), 0, 0, 0};
    std::memcpy(block, header, sizeof header);
    block[12] = 1; // planes
    block[14] = 24;
    uint8_t* pixels = block + 40;
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
        {
            uint8_t* px = pixels + size_t(y) * stride + size_t(x) * 3;
            px[0] = 40, px[1] = 80, px[2] = 160;
        }
    result->picture = block;
    return 0;
}
}
