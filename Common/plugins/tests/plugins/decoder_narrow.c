/* A decoder with only the narrow open and colour-profile entries, and no
 * information record. */
#include "Common/plugins/PlugInInterface.h"

#include <string.h>

/* Records the narrow strings a host passes to open and colour-profile calls, so that a test can
   read them back. The other entries succeed without doing anything. */
static char lastName[512];
static char lastProfile[512];
static int handles;
LPX_EXPORT const char* TestLastName(void) { return lastName; }
LPX_EXPORT const char* TestLastProfile(void) { return lastProfile; }
LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* host) { (void)host; return 0; }
/* Reports success with a null record, so the return value alone does not promise one. */
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out) { *out = 0; return 0; }
LPX_EXPORT int32_t IDP_OpenImage(const IDP_OpenRecord* r, LPX_HANDLE* h)
{
    /* The static buffer starts zeroed and its last byte is not written, so a longer name is cut to
       511 characters and stays terminated. */
    strncpy(lastName, r->name ? (const char*)r->name : "(null)", sizeof lastName - 1);
    *h = (LPX_HANDLE)(intptr_t)(++handles);
    /* Handles count up from 1, so the first is not null, and they own no memory. */
    return 0;
}
LPX_EXPORT int32_t IDP_GetColorProfile(LPX_HANDLE h, const IDP_ColorProfileRecord* r)
{
    (void)h;
    strncpy(lastProfile, r->path ? (const char*)r->path : "(null)", sizeof lastProfile - 1);
    return 0;
}
LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE h) { (void)h; return 0; }
LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE h, IDP_ImageInfo* i) { (void)h; (void)i; return 0; }
LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE h, int32_t p, IDP_PageInfo* i) { (void)h; (void)p; (void)i; return 0; }
LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE h, const DecodeRequest* q, DecodeResult* r) { (void)h; (void)q; (void)r; return 0; }
