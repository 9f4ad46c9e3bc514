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
} // namespace win32
