/* A decoder without its page entries: not loadable as a decoder. */
#include "Common/plugins/PlugInInterface.h"

static const IDP_PlugInInfo info = {0, 0, "Incomplete", 0, 0, 0};
LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out) { *out = &info; return 0; }
