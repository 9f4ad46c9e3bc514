// UTF-8 and UTF-16 conversion.
//
// Text is UTF-16 in memory; these convert where the operating system or a
// UTF-8 library is called. Malformed input never fails: an invalid UTF-8
// sequence or an unpaired surrogate becomes U+FFFD.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <string_view>

namespace win32
{
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// For NUL-terminated UTF-16 (null gives an empty string).
std::string Utf16ToUtf8(const WCHAR* utf16);

// The single steps, for converters with rules of their own.
// Decodes one UTF-8 sequence at p (n bytes available) into cp: its length in
// bytes, or 0 when it is malformed (truncated, overlong, a surrogate, beyond
// U+10FFFF). An ASCII byte is a sequence of length 1.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);
} // namespace win32
