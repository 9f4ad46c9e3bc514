// A camera-raw decoder for the item tests: it claims the extension "trw" as
// a RAW format (format flag 0x20) and reads files that start with "LTRW"
// and two little-endian 32-bit values, width and height. Every picture is
// one flat colour. It remembers the develop settings and the load mode of
// the last decode request, so a test sees what reached the decoder through the image.
#include "FlatDecoder.h"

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

using flatdecoder::Read32;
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
    const uint8_t* p = flatdecoder::Header(source, 12, "LTRW");
    if (!p)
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
    flatdecoder::ImageInfo(out, 0x575254, o->width, o->height);
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* out)
{
    const Open* o = static_cast<Open*>(image);
    return flatdecoder::PageInfo(page, out, o->width, o->height);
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
    static const uint8_t colour[3] = {40, 80, 160};
    result->picture = flatdecoder::Picture(o->width, o->height, colour);
    return result->picture ? 0 : -1003;
}
}
