/* An encoder with only the narrow encode entry. */
#include "Common/plugins/PlugInInterface.h"

#include <string.h>

/* Keeps the path and two texts of the last encode call for a test to read by index, 0 to 2. No
   file is written. */
static char seen[3][512];
static const IEP_FormatInfoS formats[] = {{9, 0x545354, "Test pictures", "TST", "tst"}};
static const IEP_PlugInInfo info = {0, 100, "Narrow encoder", 0, 1, formats};
LPX_EXPORT const char* TestSeen(int i) { return seen[i]; }
LPX_EXPORT int32_t IEP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out) { *out = &info; return 0; }
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t f, const void* p, int32_t* n, int32_t* out)
{
    (void)f; (void)p;
    /* On entry n is the room in out, on return the number of formats. With room 0 only the count
       is given. */
    if (*n > 0) out[0] = 24;
    *n = 1;
    return 0;
}
/* A null string is kept as "(null)", which tells it apart from an empty one. Text is cut to 511
   characters. */
static void Keep(int i, const void* s) { strncpy(seen[i], s ? (const char*)s : "(null)", sizeof seen[i] - 1); }
LPX_EXPORT int32_t IEP_ImageEncode(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                                   const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    (void)params; (void)values; (void)progress;
    Keep(0, file->path);
    Keep(1, image->text1);
    Keep(2, image->text2);
    return 0;
}
LPX_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    (void)formatId;
    /* A null buffer asks for the size. A caller then passes at least 12 bytes; less gives -5 with
       nothing copied. The block's first word repeats its size, 12. */
    if (!buffer) { *size = 12; return 0; }
    if (*size < 12) return -5;
    uint32_t block[3] = {12, 1, 77};
    memcpy(buffer, block, 12);
    return 0;
}
