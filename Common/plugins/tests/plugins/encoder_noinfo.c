/* An encoder that answers its information request without a record. */
#include "Common/plugins/PlugInInterface.h"

/* Accepts initialization and encode calls but describes no formats: the information request
   succeeds with a null record, the pixel format count is 0, and an encode reports success without
   writing a file. */
LPX_EXPORT int32_t IEP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out) { *out = 0; return 0; }
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t f, const void* p, int32_t* n, int32_t* out)
{
    (void)f; (void)p; (void)out;
    *n = 0;
    return 0;
}
LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                                    const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    (void)file; (void)params; (void)values; (void)image; (void)progress;
    return 0;
}
