// Text in the code pages metadata comes in: UTF-8 checks and conversions
// from a named code page (iconv: "CP932" for JIS comments) and from
// Windows-1252 (IPTC text written without a character-set mark).
#pragma once

#include <cstddef>
#include <string>

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates).
bool IsValidUtf8(const char* bytes, size_t length);
// The bytes converted from the code page to UTF-16; false (out empty) when
// the code page is unknown or the bytes cannot be converted.
bool ConvertCodePage(const char* bytes, size_t length, const char* fromCode, std::u16string& out);
// Windows-1252 to UTF-16; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, so that no text is lost.
std::u16string Windows1252ToUtf16(const char* bytes, size_t length);
