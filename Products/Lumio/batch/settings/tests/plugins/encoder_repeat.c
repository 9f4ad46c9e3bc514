/* An encoder offering a format code the standard plug-in offers already
   (JPG), a "DNG" record, and one format of its own. */
#include "Common/plugins/PlugInInterface.h"

static const IEP_FormatInfoS formats[] = {
    {9, 0x0047504A, "Another JPEG", "JPG", "jpg"},
    {9, 0x00474E44, "Digital negative", "DNG", "dng"},
    {9, 0x00545354, "Test pictures", "TST", "tst"},
};
static const IEP_PlugInInfo info = {0, 100, "Repeating encoder", 0, 3, formats};
LPX_EXPORT int32_t IEP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out) { *out = &info; return 0; }
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t f, const void* p, int32_t* n, int32_t* out)
{
    (void)f; (void)p;
    if (*n > 0) out[0] = 24;
    *n = 1;
    return 0;
}
/* It encodes nothing: the tests only list its formats. */
LPX_EXPORT int32_t IEP_ImageEncode(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                                   const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    (void)file; (void)params; (void)values; (void)image; (void)progress;
    return -1;
}
