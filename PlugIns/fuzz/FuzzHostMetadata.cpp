// libFuzzer target over the host side of metadata: the input as a file in
// memory through the standard plug-in's readers into the host's tables,
// maker notes and display texts (HostMetadataSequence.h).
#include "HostMetadataSequence.h"

extern "C" {
int32_t IDP_OpenImage(const IDP_OpenRecord*, LPX_HANDLE*);
int32_t IDP_CloseImage(LPX_HANDLE);
int32_t IDP_GetMetadataList(LPX_HANDLE, int32_t, int32_t, int32_t, MD_MetadataList*);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hostmeta::Entries entries;
    entries.open = [](const IDP_OpenRecord* r, LPX_HANDLE* h) { return IDP_OpenImage(r, h); };
    entries.close = [](LPX_HANDLE h) { return IDP_CloseImage(h); };
    entries.metadata = [](LPX_HANDLE h, int32_t page, MD_MetadataList* list) {
        return IDP_GetMetadataList(h, page, 0, 0, list);
    };
    hostmeta::Run(entries, data, size);
    return 0;
}
