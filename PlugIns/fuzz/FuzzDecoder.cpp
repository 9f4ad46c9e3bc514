// libFuzzer target over one decoder of the standard plug-in (the format is
// chosen at build time by LUMIO_FUZZ_MAGIC): the input is a file in memory,
// opened, described, decoded whole and stepwise, its metadata read.
#include "DecoderSequence.h"

#include <cstring>
#include <vector>

extern "C" {
int32_t IDP_OpenImage(const IDP_OpenRecord*, LPX_HANDLE*);
int32_t IDP_CloseImage(LPX_HANDLE);
int32_t IDP_GetImageInfo(LPX_HANDLE, IDP_ImageInfo*);
int32_t IDP_GetPageInfo(LPX_HANDLE, int32_t, IDP_PageInfo*);
int32_t IDP_PageDecode(LPX_HANDLE, const DecodeRequest*, DecodeResult*);
int32_t IDP_PageDecodeStart(LPX_HANDLE, const DecodeRequest*, DecodeStartInfo*);
int32_t IDP_PageDecodeStep(LPX_HANDLE, DecodeBand*);
int32_t IDP_PageDecodeStop(LPX_HANDLE);
int32_t IDP_GetMetadataList(LPX_HANDLE, int32_t, int32_t, int32_t, MD_MetadataList*);
}

namespace
{
// The smallest list that keeps what it is given and releases it again.
struct List : MD_MetadataList
{
    std::vector<MD_MetadataItem*> items;
};

int32_t Count(MD_MetadataList* l) { return int32_t(static_cast<List*>(l)->items.size()); }
MD_MetadataItem* Get(MD_MetadataList* l, int32_t i)
{
    auto& v = static_cast<List*>(l)->items;
    if (i < 0 || size_t(i) >= v.size())
        return nullptr;
    v[size_t(i)]->vtbl->AddRef(v[size_t(i)]);
    return v[size_t(i)];
}
int32_t Add(MD_MetadataList* l, MD_MetadataItem* item)
{
    item->vtbl->AddRef(item);
    // Touch the payload as a host would.
    MD_GUID kind;
    item->vtbl->GetKind(item, &kind);
    if (const uint8_t* p = static_cast<const uint8_t*>(item->vtbl->GetData(item)))
        (void)*(volatile const uint8_t*)p;
    static_cast<List*>(l)->items.push_back(item);
    return Count(l) - 1;
}
void RemoveKind(MD_MetadataList*, MD_GUID) {}
void RemoveAt(MD_MetadataList*, int32_t) {}
int32_t Release(MD_MetadataList* l)
{
    for (MD_MetadataItem* item : static_cast<List*>(l)->items)
        item->vtbl->Release(item);
    static_cast<List*>(l)->items.clear();
    return 0;
}
int32_t AddRef(MD_MetadataList*) { return 1; }
void Destroy(MD_MetadataList*) {}
const MD_MetadataListVtbl kOperations = {Count, Get, Add, RemoveKind, RemoveAt, Release, AddRef, Destroy, Destroy};

const fuzzseq::Entries& Direct()
{
    static const fuzzseq::Entries e = {
        IDP_OpenImage, IDP_CloseImage, IDP_GetImageInfo, IDP_GetPageInfo, IDP_PageDecode, IDP_PageDecodeStart,
        IDP_PageDecodeStep, IDP_PageDecodeStop,
        [](LPX_HANDLE h, int32_t page) {
            List list;
            list.vtbl = &kOperations;
            const int32_t r = IDP_GetMetadataList(h, page, 0, 0, &list);
            Release(&list);
            return r;
        }};
    return e;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char magic[] = LUMIO_FUZZ_MAGIC;
    const size_t n = sizeof magic - 1;
    if (size < n || std::memcmp(data, magic, n) != 0)
        return -1; // not of this target's format: not added to the corpus
    fuzzseq::Run(Direct(), data, size);
    return 0;
}
