/* A decoder that counts the host's requests to read its settings again. */
#include "Common/plugins/PlugInInterface.h"

/* Keeps a count in the loaded module that each ReloadOptions call raises by one and
   TestReloadCount reads back. The decoder entry points around it decode nothing: IDP_OpenImage
   hands out a null handle and returns 1, the other IDP_ functions just return 0. */
static int reloads;
LPX_EXPORT int TestReloadCount(void) { return reloads; }
LPX_EXPORT void ReloadOptions(void) { ++reloads; }
LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out) { *out = 0; return 0; }
LPX_EXPORT int32_t IDP_OpenImage(const IDP_OpenRecord* r, LPX_HANDLE* h) { (void)r; *h = 0; return 1; }
LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE h) { (void)h; return 0; }
LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE h, IDP_ImageInfo* i) { (void)h; (void)i; return 0; }
LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE h, int32_t p, IDP_PageInfo* i) { (void)h; (void)p; (void)i; return 0; }
LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE h, const DecodeRequest* q, DecodeResult* r) { (void)h; (void)q; (void)r; return 0; }
