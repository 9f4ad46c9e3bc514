// Unicode simple case mapping.
//
// One code point maps to one code point (the UnicodeData.txt simple mappings:
// 'ß' stays 'ß', 'ǅ' upper-cases to 'Ǆ', 'ı' to 'I'). This is the one mapping
// the whole system upper- and lower-cases with: CharUpperW, _wcsicmp, the
// CString case functions and the xBase engine's UPPER() all come here.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <string_view>

namespace win32
{
// Simple upper/lower case of one code point; a code point without a mapping
// (and any value outside the Unicode range) comes back unchanged.
char32_t SimpleUpper(char32_t cp);
char32_t SimpleLower(char32_t cp);

// Upper/lower case of one UTF-16 code unit. Only BMP characters map; a
// surrogate code unit on its own is returned unchanged. Where a BMP character's
// mapping lies outside the BMP (none does today), it is returned unchanged.
WCHAR ToUpper16(WCHAR ch);
WCHAR ToLower16(WCHAR ch);

// Upper/lower-cases UTF-16 text in place, code point by code point (surrogate
// pairs are mapped as one character; an unpaired surrogate is left as it is).
void UpperInPlace(WCHAR* text, std::size_t length);
void LowerInPlace(WCHAR* text, std::size_t length);
std::u16string Utf16Upper(std::u16string_view text);
std::u16string Utf16Lower(std::u16string_view text);

// Upper/lower-cases UTF-8 text by the simple mapping. Bytes that are not
// well-formed UTF-8 are copied unchanged, so text in another encoding is never
// damaged. The byte length can change ('ı', two bytes, becomes 'I', one byte).
std::string Utf8Upper(std::string_view utf8);
std::string Utf8Lower(std::string_view utf8);
} // namespace win32

// CRT-shaped names for one UTF-16 code unit.
inline WCHAR towupper16(WCHAR ch) { return win32::ToUpper16(ch); }
inline WCHAR towlower16(WCHAR ch) { return win32::ToLower16(ch); }
