// Test formats for the quick viewer's listing rule: "hd4" and "hd8" carry the
// format flags 0x4 and 0x8 (formats the viewer does not show), "tst" is a
// plain format whose files begin "LTST" and two little-endian 32-bit values,
// width and height; every picture is one flat colour.
#include "Common/items/tests/plugins/FlatDecoder.h"

namespace
{
const IDP_FormatInfoS formats[] = {
    {0x4, 0x344448, "Hidden four", "HD4", "hd4\0\0", "", 0, 0, nullptr},
    {0x8, 0x384448, "Hidden eight", "HD8", "hd8\0\0", "", 0, 0, nullptr},
    {0x0, 0x545354, "Test picture", "TST", "tst\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Test formats", 0, 3, formats};

struct Open
{
    int32_t width = 0, height = 0;
};
using flatdecoder::Read32;
} // namespace

extern "C" {
LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*) { return 0; }
LPX_EXPORT int32_t IDP_Free() { return 0; }
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}
LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const uint8_t* p = flatdecoder::Header(source, 12, "LTST");
    if (!p)
        return -1000;
    Open* o = new Open{int32_t(Read32(p + 4)), int32_t(Read32(p + 8))};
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
    flatdecoder::ImageInfo(out, 0x545354, o->width, o->height);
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
    if (request->pageNumber != 0)
        return -9;
    static const uint8_t colour[3] = {200, 100, 50};
    result->picture = flatdecoder::Picture(o->width, o->height, colour);
    return result->picture ? 0 : -1003;
}
}
