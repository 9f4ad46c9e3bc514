// A decoder that hands every call on to the standard plug-in and counts the
// calls the colour-profile tests watch: opens, metadata lists and profile
// extractions. It can also answer the image information with a list of
// metadata kinds, as decoders that know them up front do.
//
// The test sets the decoder to forward to with TestCountingTarget before the
// host loads this module (the test's own dlopen reaches the same instance).
#include "Common/plugins/PlugInInterface.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace
{
enum Counter
{
    kOpens = 0,
    kMetadataLists = 1,
    kProfiles = 2,
    kCounters = 3
};
std::atomic<int> counters[kCounters];

// 0: no list of kinds; 1: a list holding the colour-profile kind; 2: a list
// without it.
std::atomic<int> kindsMode{0};

std::mutex lock;
std::string target;
void* library = nullptr;

template <class F> F Entry(const char* name)
{
    std::lock_guard<std::mutex> hold(lock);
    if (!library && !target.empty())
        library = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

const MD_GUID kIcc = {0x5374B17D, 0xFDBE, 0x4355, {0x82, 0xCB, 0xBA, 0x0D, 0x9A, 0x85, 0xEC, 0x4F}};
const MD_GUID kExif = {0x51493775, 0xA5B1, 0x4CA7, {0xBB, 0x31, 0x7C, 0x46, 0x85, 0x6D, 0x35, 0xB9}};
} // namespace

#define FORWARD(name, type, ...)                                                                                    \
    do                                                                                                              \
    {                                                                                                               \
        auto e = Entry<type>(name);                                                                                 \
        return e ? e(__VA_ARGS__) : -4;                                                                             \
    } while (0)

extern "C" {

LPX_EXPORT void TestCountingTarget(const char* path)
{
    std::lock_guard<std::mutex> hold(lock);
    target = path;
}

LPX_EXPORT int TestCountingCounter(int which)
{
    return which >= 0 && which < kCounters ? counters[which].load() : -1;
}

LPX_EXPORT void TestCountingReset(int kinds)
{
    for (auto& c : counters)
        c = 0;
    kindsMode = kinds;
}

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* host)
{
    FORWARD("IDP_Init", PI_InitProc, host);
}

LPX_EXPORT int32_t IDP_Free()
{
    FORWARD("IDP_Free", PI_FreeProc);
}

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    FORWARD("IDP_GetPlugInInfo", IDP_GetPlugInInfoProc, out);
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    ++counters[kOpens];
    FORWARD("IDP_OpenImageW", IDP_OpenImageProc, source, image);
}

LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    FORWARD("IDP_CloseImage", IDP_CloseImageProc, image);
}

LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* info)
{
    auto e = Entry<IDP_GetImageInfoProc>("IDP_GetImageInfo");
    if (!e)
        return -4;
    const bool asked = info && (info->flags & IDP_IMAGEINFO_ASK);
    const int32_t r = e(image, info);
    if (r == 0 && asked && kindsMode.load() != 0)
    {
        // Handed over: the host frees the block.
        auto* kinds = static_cast<MD_GUID*>(std::malloc(2 * sizeof(MD_GUID)));
        kinds[0] = kExif;
        kinds[1] = kIcc;
        info->value28 = kindsMode.load() == 1 ? 2 : 1;
        info->memory = kinds;
    }
    return r;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* info)
{
    FORWARD("IDP_GetPageInfo", IDP_GetPageInfoProc, image, page, info);
}

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    FORWARD("IDP_PageDecode", IDP_PageDecodeProc, image, request, result);
}

LPX_EXPORT int32_t IDP_GetMetadataList(LPX_HANDLE image, int32_t page, int32_t a, int32_t b, MD_MetadataList* list)
{
    ++counters[kMetadataLists];
    FORWARD("IDP_GetMetadataList", IDP_GetMetadataListProc, image, page, a, b, list);
}

LPX_EXPORT int32_t IDP_GetColorProfileW(LPX_HANDLE image, const IDP_ColorProfileRecord* record)
{
    ++counters[kProfiles];
    FORWARD("IDP_GetColorProfileW", IDP_GetColorProfileProc, image, record);
}

} // extern "C"
