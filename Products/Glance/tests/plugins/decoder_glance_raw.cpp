// A camera-RAW decoder for the quick viewer's tests: it names itself a
// "RAW Plug-in", lists "cr2", "nef" and "crw" as a RAW format (format flag 0x20,
// the identifier the manager asks first for TIFF files) and reads the
// TIFF-looking files that begin "II*\0LRAW" and two little-endian 32-bit
// values, width and height. It counts the decodes in the read-ahead mode 4.
#include "Common/items/tests/plugins/FlatDecoder.h"

namespace
{
const IDP_FormatInfoS formats[] = {
    {0x20, 0x00325243, "Test camera raw", "CR2", "cr2\0nef\0crw\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Test RAW Plug-in", 0, 1, formats};

struct Open
{
    int32_t width = 0, height = 0;
};
using flatdecoder::Read32;
int readAheadDecodes = 0;
} // namespace

extern "C" {
LPX_EXPORT int GlanceRawReadAheadDecodes() { return readAheadDecodes; }
LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*) { return 0; }
LPX_EXPORT int32_t IDP_Free() { return 0; }
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}
LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const uint8_t* p = flatdecoder::Header(source, 16, "II*");
    if (!p || std::memcmp(p + 4, "LRAW", 4) != 0)
        return -1000;
    Open* o = new Open{int32_t(Read32(p + 8)), int32_t(Read32(p + 12))};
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
    flatdecoder::ImageInfo(out, 0x00325243, o->width, o->height);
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
    if (request->mode == 4)
        ++readAheadDecodes;
    static const uint8_t colour[3] = {10, 20, 30};
    result->picture = flatdecoder::Picture(o->width, o->height, colour);
    return result->picture ? 0 : -1003;
}
}
