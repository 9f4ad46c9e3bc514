// Code page conversion between multi-byte text and UTF-16.
//
// The "ANSI" code page (CP_ACP, CP_THREAD_ACP) is UTF-8 here. The OEM code
// page (CP_OEMCP) is 850; 437 and 850 can also be named explicitly. Any other
// code page is refused with ERROR_INVALID_PARAMETER.
//
// The calls keep the Windows conventions: a length of -1 means the input is
// NUL-terminated and the NUL is converted (and counted) too; an output size
// of 0 asks for the size needed; a too small buffer fails with
// ERROR_INSUFFICIENT_BUFFER. Malformed UTF-8 and unpaired surrogates become
// U+FFFD, or fail with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS
// / WC_ERR_INVALID_CHARS. A UTF-16 character with no place in an OEM code page
// becomes the default character ('?' unless one is given) and sets
// *usedDefaultChar.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <string_view>

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_SYMBOL 42u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_COMPOSITECHECK 0x00000200u
#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

using LPCCH = const char*;
using LPCWCH = const WCHAR*;

// Returns the number of UTF-16 units written (or needed, when cchWideChar is
// 0), or 0 on failure with the reason in GetLastError().
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);

// Returns the number of bytes written (or needed, when cbMultiByte is 0), or
// 0 on failure with the reason in GetLastError(). For UTF-8 the default
// character arguments must be null, as on Windows.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCCH defaultChar, LPBOOL usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

// ---- ANSI (UTF-8) and OEM text ------------------------------------------------------
// The OEM page is GetOEMCP(). A character with no place in it becomes '?'.
namespace win32
{
std::string AnsiToOem(std::string_view ansi);
std::string OemToAnsi(std::string_view oem);
} // namespace win32

// The user32 shapes. The OEM text is never longer than its source (one byte
// per character), so CharToOem* may convert in place into the source's
// buffer. OemToCharA writes UTF-8, which can be longer than the OEM bytes: it
// writes at most strlen(src) + 1 bytes, cutting the text before a character
// that does not fit. FALSE for a null argument.
BOOL CharToOemA(LPCSTR src, LPSTR dst);
BOOL CharToOemW(LPCWSTR src, LPSTR dst);
BOOL CharToOemBuffA(LPCSTR src, LPSTR dst, DWORD length);
BOOL CharToOemBuffW(LPCWSTR src, LPSTR dst, DWORD length);
BOOL OemToCharA(LPCSTR src, LPSTR dst);
BOOL OemToCharW(LPCSTR src, LPWSTR dst);
BOOL OemToCharBuffW(LPCSTR src, LPWSTR dst, DWORD length);
