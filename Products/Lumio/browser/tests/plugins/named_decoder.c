/* A decoder named after its own file ("ID_Test07.lpx" is "ID_Test07"), so
 * that copies of it under other names are told apart in plug-in lists. */
#define _GNU_SOURCE
#include "Common/plugins/PlugInInterface.h"

#include <dlfcn.h>
#include <string.h>

static const IDP_FormatInfoS formats[] = {
    {0, 0x4D414E, "Named test pictures", "NAM", "nam\0\0", "", 0, 0, 0},
};
/* Not const, unlike the format table: IDP_GetPlugInInfo writes the name into it, and it stays
   empty if the lookup there fails. */
static IDP_PlugInInfo info = {1, 1, "", 0, 1, formats};

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    Dl_info self;
    memset(&self, 0, sizeof self);
    /* The function's own address makes dladdr report the path of the library holding it, so each
       loaded copy finds its own file. */
    if (dladdr((void*)&IDP_GetPlugInInfo, &self) && self.dli_fname)
    {
        const char* name = strrchr(self.dli_fname, '/');
        name = name ? name + 1 : self.dli_fname;
        /* Stops at the first dot, so "ID_Test07.lpx" gives 9 characters and "a.b.lpx" would give
           just "a". */
        size_t length = strcspn(name, ".");
        /* Cuts a long name to leave room for the terminating zero. */
        if (length >= sizeof info.name)
            length = sizeof info.name - 1;
        memcpy(info.name, name, length);
        info.name[length] = 0;
    }
    *out = &info;
    return 0;
}
/* No picture state is ever allocated; the handle is always null, so IDP_CloseImage has nothing to
   free. */
LPX_EXPORT int32_t IDP_OpenImage(const IDP_OpenRecord* r, LPX_HANDLE* h) { (void)r; *h = 0; return 1; }
LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE h) { (void)h; return 0; }
LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE h, IDP_ImageInfo* i) { (void)h; (void)i; return 0; }
LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE h, int32_t p, IDP_PageInfo* i) { (void)h; (void)p; (void)i; return 0; }
LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE h, const DecodeRequest* q, DecodeResult* r) { (void)h; (void)q; (void)r; return 0; }
