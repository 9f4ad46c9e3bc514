// A decoder whose pictures carry an embedded preview: a quick decode (load
// mode 3) answers with the preview and marks it as one, any other decode
// with the full picture, each in a colour of its own so that a test sees
// which one it got.
#include "Common/plugins/PlugInInterface.h"
#include "FlatDecoder.h"
#include "PreviewControl.h"

#include <atomic>

namespace
{
std::atomic<int> counters[PREVIEW_COUNT_N];

const IDP_FormatInfoS formats[] = {
    {0, 0x565054, "Preview test", "TPV", "tpv\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Preview test decoder", 0, 1, formats};

struct Open
{
    int32_t width = 0, height = 0, previewWidth = 0, previewHeight = 0;
};

using flatdecoder::Picture;
using flatdecoder::Read32;
} // namespace

extern "C" {

LPX_EXPORT int TestPreviewCounter(int which)
{
    return which >= 0 && which < PREVIEW_COUNT_N ? counters[which].load() : -1;
}

LPX_EXPORT void TestPreviewReset()
{
    for (auto& c : counters)
        c = 0;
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
    const uint8_t* p = flatdecoder::Header(source, 20, "LTPV");
    if (!p)
        return -1000;
    Open* o = new Open;
    o->width = int32_t(Read32(p + 4));
    o->height = int32_t(Read32(p + 8));
    o->previewWidth = int32_t(Read32(p + 12));
    o->previewHeight = int32_t(Read32(p + 16));
    if (o->width <= 0 || o->height <= 0 || o->width > 8192 || o->height > 8192 || o->previewWidth < 0 ||
        o->previewHeight < 0 || o->previewWidth > o->width || o->previewHeight > o->height)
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
    flatdecoder::ImageInfo(out, 0x565054, o->width, o->height);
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
        ++counters[PREVIEW_COUNT_MODE4];
    const bool preview = request->mode == 3 && o->previewWidth > 0 && o->previewHeight > 0;
    result->picture = preview ? Picture(o->previewWidth, o->previewHeight, PREVIEW_COLOUR)
                              : Picture(o->width, o->height, FULL_COLOUR);
    if (!result->picture)
        return -1003;
    if (preview)
        result->flags |= 0x02; // the picture is an embedded preview
    ++counters[preview ? PREVIEW_COUNT_PREVIEWS : PREVIEW_COUNT_FULL];
    return 0;
}

} // extern "C"
