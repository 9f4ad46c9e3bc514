// A decoder and encoder of one small format for the sound tests: a picture
// that carries its spoken annotation inside the file. Files with the
// extension "tsa" start with "LTSA", two little-endian 32-bit values (width
// and height), a 32-bit sound length and that many sound bytes. The decoder
// hands the sound out as an audio-annotation item; the encoder's metadata
// writer rewrites the file with the sound of the list's audio item (none, or
// an item without bytes, leaves the file without sound) and counts its calls.
#include "FlatDecoder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kFormat = 0x415354; // "TSA"
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kMostSound = 1u << 20;
constexpr int32_t kBadFile = -1000;
constexpr int32_t kWriteFailed = -1001;
constexpr int32_t kRgb24 = 40;

// The audio-annotation kind, as the host spells it.
const MD_GUID kKindAudio = {0x71E96A15, 0x9A0D, 0x400A, {0x90, 0xDA, 0x32, 0x35, 0x1F, 0xC2, 0x0C, 0x82}};

const IDP_FormatInfoS decoderFormats[] = {
    {0, kFormat, "Test annotated", "TSA", "tsa\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo decoderInfo = {1, 1, "Annotated test decoder", 0, 1, decoderFormats};
const IEP_FormatInfoS encoderFormats[] = {{0, kFormat, "Test annotated", "TSA", "tsa"}};
const IEP_PlugInInfo encoderInfo = {1, 1, "Annotated test encoder", 0, 1, encoderFormats};

std::atomic<int> metadataWrites{0};
std::atomic<int> failWrites{0};

using flatdecoder::Read32;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::string Narrow(const LPX_WCHAR* w)
{
    std::string out;
    for (; w && *w; ++w)
        out.push_back(char(*w)); // the tests' paths are ASCII
    return out;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

struct Open
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> sound;
};

// An item made here, freed here: a 32-bit length and the bytes.
struct Item
{
    MD_MetadataItem base;
    int refs;
    uint8_t* payload;
};

MD_GUID* ItemKind(MD_MetadataItem*, MD_GUID* out)
{
    *out = kKindAudio;
    return out;
}
void* ItemData(MD_MetadataItem* self) { return reinterpret_cast<Item*>(self)->payload; }
void ItemDestroy(MD_MetadataItem* self) { std::free(reinterpret_cast<Item*>(self)->payload); }
void ItemDestroyAndFree(MD_MetadataItem* self)
{
    ItemDestroy(self);
    delete reinterpret_cast<Item*>(self);
}
int32_t ItemRelease(MD_MetadataItem* self)
{
    const int n = --reinterpret_cast<Item*>(self)->refs;
    if (n == 0)
        self->vtbl->DestroyAndFree(self);
    return n;
}
int32_t ItemAddRef(MD_MetadataItem* self) { return ++reinterpret_cast<Item*>(self)->refs; }
const MD_MetadataItemVtbl itemVtbl = {ItemKind, ItemData, ItemRelease, ItemAddRef, ItemDestroy, ItemDestroyAndFree};

MD_MetadataItem* SoundItem(const std::vector<uint8_t>& sound)
{
    Item* item = new Item;
    item->base.vtbl = &itemVtbl;
    item->refs = 1;
    const uint32_t n = uint32_t(sound.size());
    item->payload = static_cast<uint8_t*>(std::malloc(4 + n));
    std::memcpy(item->payload, &n, 4);
    if (n)
        std::memcpy(item->payload + 4, sound.data(), n);
    return &item->base;
}

bool IsAudio(MD_MetadataItem* item)
{
    MD_GUID kind{};
    return item && item->vtbl->GetKind(item, &kind) && std::memcmp(&kind, &kKindAudio, sizeof kind) == 0;
}
} // namespace

extern "C" {

LPX_EXPORT int TestAnnotatedMetadataWrites() { return metadataWrites.load(); }
LPX_EXPORT void TestAnnotatedFailWrites(int fail) { failWrites = fail; }
LPX_EXPORT void TestAnnotatedReset()
{
    metadataWrites = 0;
    failWrites = 0;
}

// ---- decoder ------------------------------------------------------------------------------

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*) { return 0; }
LPX_EXPORT int32_t IDP_Free() { return 0; }

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    *out = &decoderInfo;
    return 0;
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const uint8_t* p = flatdecoder::Header(source, kHeaderSize, "LTSA");
    if (!p)
        return kBadFile;
    const uint32_t width = Read32(p + 4), height = Read32(p + 8), sound = Read32(p + 12);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || sound > kMostSound ||
        source->size - kHeaderSize < sound)
        return kBadFile;
    uint32_t present = 0;
    if (source->available && !source->available(source->context, kHeaderSize + sound, &present))
        return kBadFile;
    Open* o = new Open;
    o->width = int32_t(width);
    o->height = int32_t(height);
    o->sound.assign(p + kHeaderSize, p + kHeaderSize + sound);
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
    static const uint8_t colour[3] = {20, 140, 60};
    result->picture = flatdecoder::Picture(o->width, o->height, colour);
    return result->picture ? 0 : -1003;
}

LPX_EXPORT int32_t IDP_GetMetadataList(LPX_HANDLE image, int32_t page, int32_t, int32_t, MD_MetadataList* list)
{
    const Open* o = static_cast<Open*>(image);
    if (!o || !list || page != 0)
        return kBadFile;
    if (!o->sound.empty())
    {
        MD_MetadataItem* item = SoundItem(o->sound);
        list->vtbl->Add(list, item);
        item->vtbl->Release(item);
    }
    return 0;
}

LPX_EXPORT int32_t IDP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    if (!count || !kinds)
        return kBadFile;
    *count = formatId == kFormat ? 1 : 0;
    *kinds = formatId == kFormat ? &kKindAudio : nullptr;
    return 0;
}

// ---- encoder ------------------------------------------------------------------------------

LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*) { return 0; }
LPX_EXPORT int32_t IEP_Free() { return 0; }

LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out)
{
    *out = &encoderInfo;
    return 0;
}

LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void*, int32_t* count, int32_t* list)
{
    if (formatId != kFormat || !count || !list || *count < 1)
        return kBadFile;
    list[0] = kRgb24;
    *count = 1;
    return 0;
}

// Pictures are never encoded anew in these tests.
LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord*, const void*, const IEP_TwoValues*, const IEP_ImageRecord*,
                                    const IEP_ProgressRecord*)
{
    return kBadFile;
}

LPX_EXPORT int32_t IEP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    return IDP_GetSupportedMetadata(formatId, count, kinds);
}

// The file again with the list's sound in place of its own.
LPX_EXPORT int32_t IEP_SetMetadataListW(const void* path, intptr_t, MD_MetadataList* list, const IEP_ProgressRecord*)
{
    ++metadataWrites;
    if (failWrites.load())
        return kWriteFailed;
    const std::string file = Narrow(static_cast<const LPX_WCHAR*>(path));
    std::vector<uint8_t> old;
    if (!ReadWhole(file, old) || old.size() < kHeaderSize || std::memcmp(old.data(), "LTSA", 4) != 0)
        return kBadFile;
    std::vector<uint8_t> sound;
    const int32_t count = list ? list->vtbl->GetCount(list) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        MD_MetadataItem* item = list->vtbl->GetItem(list, i);
        if (IsAudio(item))
        {
            sound.clear();
            if (const auto* block = static_cast<const uint8_t*>(item->vtbl->GetData(item)))
            {
                const uint32_t n = Read32(block);
                sound.assign(block + 4, block + 4 + n);
            }
        }
        if (item)
            item->vtbl->Release(item);
    }
    std::vector<uint8_t> out(old.begin(), old.begin() + 12);
    Put32(out, uint32_t(sound.size()));
    out.insert(out.end(), sound.begin(), sound.end());
    const std::string temporary = file + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return kWriteFailed;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), file.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return kWriteFailed;
    }
    return 0;
}
}
