// Base64 decoding of the service's page contents, over the foundation's
// Base64: every group, the last one included, must be complete (filled up
// with "="); white space and line breaks are errors.
#pragma once

#include "Platform/win32/Types.h"

namespace beacon
{
// Decodes one group of four characters into up to three bytes.
HRESULT DecodeBase64Group(BYTE* out, int* count, const char* in);
// S_OK; E_POINTER for a null output, count or input, or a length of 0;
// E_UNEXPECTED for anything that is not Base64. Decoding stops after the
// first filled-up group; out holds three bytes per four characters.
HRESULT DecodeBase64(BYTE* out, int* count, const char* in, int length);
} // namespace beacon
