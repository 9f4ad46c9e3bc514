// Encoder look-ups the save routines share: by format id, by extension, a
// format's default extension and the extension of a file-dialog filter entry.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>

class IE_PlugIn;

// The entry'th pattern ("*.png" gives "png") of a NUL-separated filter list,
// 1-based; empty when there is none.
std::u16string FilterExtension(const WCHAR* filter, DWORD entry);
// The encoder of a format id (foundId gets the id), or null.
IE_PlugIn* EncoderFor(uint32_t formatId, uint32_t* foundId);
// The encoder of an extension (without the dot; foundId gets its format), or null.
IE_PlugIn* EncoderForExtension(const std::u16string& extension, uint32_t* foundId);
// The format's extension as the encoder names it, lower case; empty when unknown.
std::u16string DefaultExtension(IE_PlugIn* encoder, uint32_t formatId);
// The format's flags (the first value of its record: bit 0 a settings
// dialog, bit 1 several pages); 0 when unknown.
uint32_t EncoderFormatFlags(IE_PlugIn* encoder, uint32_t formatId);
