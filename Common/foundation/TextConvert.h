// Moving text between the wide (UTF-16) form used throughout the system and
// the narrow forms older interfaces, files and libraries need, building wide
// strings from text or string-resource numbers, and the system's own escape
// form for non-ASCII text.
//
// The escape form writes a byte as "=" and two upper-case hexadecimal digits;
// each UTF-16 unit below 0x80 other than "=" stays as it is, every other unit
// is written as the escapes of its two- or three-byte UTF-8 form (each half
// of a surrogate pair on its own). It is what the batch-profile writer stores
// in attribute values, and UnescapeNonAscii(EscapeNonAscii(t)) == t for any t.
//
// Conversions report failure by a null result or a 0 count and never throw.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <string>

// Writes a 0 into dest first, then converts the whole source with its
// terminator. dest, or null when a pointer is null, destBytes is not positive
// or the conversion fails (dest then holds an empty string).
char* WideToMultiByte(char* dest, LPCWSTR source, int destBytes, UINT codePage);
// The reverse, with the destination size in characters.
WCHAR* MultiByteToWide(WCHAR* dest, const char* source, int destChars, UINT codePage);

// ANSI (UTF-8) to wide: the number of characters written, 0 on failure.
// sourceBytes -1 converts a terminated source with its terminator.
int AnsiToWideN(WCHAR* dest, int destChars, const char* source, int sourceBytes);
// The number of wide characters a terminated ANSI text converts to, without
// the terminator; -1 when it cannot be converted.
int AnsiToWideLength(const char* source);

// UTF-16 to UTF-8 into out: the byte count with the terminator, or 0 (out is
// then left as it was).
int WideToUtf8(LPCWSTR source, std::string& out);
// UTF-8 to UTF-16 into out: the character count with the terminator, or 0.
int Utf8ToWide(const char* source, CWideString& out);

// Bounded copy into a buffer of MAX_PATH + 1 characters: dest, or null (dest
// emptied) when the source does not fit.
WCHAR* CopyPath260(WCHAR* dest, LPCWSTR source);

// A wide string from text (a pointer above 0xFFFF) or from the string
// resource of that number (a non-zero value up to 0xFFFF), empty when there
// is no such resource; null gives an empty string.
CWideString MakeWString(LPCWSTR textOrId);

// String resources come from the language library, which the window layer
// loads: the program installs the window layer's LoadStringW here at
// start-up (SetStringResourceLoader(&LoadStringW)). The loader has the shape
// of LoadStringW: it copies at most size - 1 units and the terminator into
// buffer and returns the length, 0 when there is no such string. Without a
// loader every resource is empty.
using StringResourceLoader = int (*)(HINSTANCE module, UINT id, LPWSTR buffer, int size);
void SetStringResourceLoader(StringResourceLoader loader);
// The installed loader's string from the module (null: the default
// language library), or an empty string.
CWideString LoadResourceString(HINSTANCE module, UINT id);

// The escape form (see above). Unescaping never fails: a cut-off escape ends
// the text, and an "=" followed by anything but two hexadecimal digits that
// begin a valid sequence is dropped and the characters after it are kept.
CWideString EscapeNonAscii(LPCWSTR text);
CWideString UnescapeNonAscii(LPCWSTR text);
