// A media decoder for the item tests under the media plug-in's file name
// ("ID_Clip.lpx"): it claims the extension "tclip" as time-based media
// (format flag 0x4) and opens files that start with "LCLP" and two
// little-endian 32-bit values, width and height, as one flat frame.
#include "FlatDecoder.h"

namespace
{
constexpr uint32_t kFormat = 0x504C43; // "CLP"
const IDP_FormatInfoS formats[] = {
    {0x4, kFormat, "Test clip", "CLP", "tclip\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Test media decoder", 0, 1, formats};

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
    const uint8_t* p = flatdecoder::Header(source, 12, "LCLP");
    if (!p)
        return -1000;
    const int32_t width = int32_t(Read32(p + 4)), height = int32_t(Read32(p + 8));
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return -1000;
    *image = new Open{width, height};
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
    flatdecoder::ImageInfo(out, kFormat, o->width, o->height);
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* out)
{
    const Open* o = static_cast<Open*>(image);
    return flatdecoder::PageInfo(page, out, o->width, o->height);
}

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    const Open* o = static_cast<Open*>(image);
    if (request->pageNumber != 0)
        return -9;
    static const uint8_t colour[3] = {10, 200, 30};
    result->picture = flatdecoder::Picture(o->width, o->height, colour);
    return result->picture ? 0 : -1003;
}
}
