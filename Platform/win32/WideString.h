// The wide CRT and user32 string routines, for UTF-16 text (WCHAR = char16_t).
//
// The C library declares wcslen and its kin for wchar_t (32-bit here); these
// are overloads of the same names for char16_t, so code written against the
// wide CRT calls them unchanged with u"..." text and WCHAR buffers.
//
// The secure (_s) routines follow their rules: a null or zero-sized
// destination gives EINVAL and is not touched; any other failure writes an
// empty string to the destination (dest[0] = 0) and returns EINVAL (null
// source, unterminated destination) or ERANGE (no room). With _TRUNCATE as the
// count, the n-variants copy what fits and return STRUNCATE.
//
// Case-insensitive comparisons (_wcsicmp, _wcsnicmp) compare by the Unicode
// simple lower-case mapping, code point by code point; the result orders by
// the lower-cased UTF-16 code units. Collating comparisons (lstrcmpW,
// lstrcmpiW, wcscoll, _wcsicoll, _wcsnicoll) order by the user's locale
// (LC_COLLATE / LANG; the root order for "C" and "POSIX").
//
// Number parsing follows the Windows C library: leading white space, optional
// sign, digits until the first non-digit. long and unsigned long are 32 bits
// on Windows, so _wtol, wcstol and wcstoul work in the 32-bit range (clamping
// with errno = ERANGE as wcstol does); _wtoi and _wtoi64 clamp likewise.
#pragma once

#include "Platform/win32/Types.h"

#include <cerrno>
#include <cstddef>
#include <cwchar>
#include <cwctype>

using errno_t = int;

#ifndef STRUNCATE
#define STRUNCATE 80
#endif
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<std::size_t>(-1))
#endif
#ifndef _countof
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
#endif

// ---- lengths, copies and concatenation ------------------------------------
std::size_t wcslen(const char16_t* s);
std::size_t wcsnlen(const char16_t* s, std::size_t maxCount);

errno_t wcscpy_s(char16_t* dest, std::size_t destSize, const char16_t* src);
errno_t wcsncpy_s(char16_t* dest, std::size_t destSize, const char16_t* src, std::size_t count);
errno_t wcscat_s(char16_t* dest, std::size_t destSize, const char16_t* src);
errno_t wcsncat_s(char16_t* dest, std::size_t destSize, const char16_t* src, std::size_t count);

template <std::size_t N>
errno_t wcscpy_s(char16_t (&dest)[N], const char16_t* src)
{
    return wcscpy_s(dest, N, src);
}
template <std::size_t N>
errno_t wcsncpy_s(char16_t (&dest)[N], const char16_t* src, std::size_t count)
{
    return wcsncpy_s(dest, N, src, count);
}
template <std::size_t N>
errno_t wcscat_s(char16_t (&dest)[N], const char16_t* src)
{
    return wcscat_s(dest, N, src);
}
template <std::size_t N>
errno_t wcsncat_s(char16_t (&dest)[N], const char16_t* src, std::size_t count)
{
    return wcsncat_s(dest, N, src, count);
}

// A malloc'd copy (free with free()); null for a null source or no memory.
char16_t* _wcsdup(const char16_t* s);

// ---- comparison -----------------------------------------------------------
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count);
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, std::size_t count);
int wcscoll(const char16_t* a, const char16_t* b);
int _wcsicoll(const char16_t* a, const char16_t* b);
int _wcsnicoll(const char16_t* a, const char16_t* b, std::size_t count);

// ---- searching --------------------------------------------------------------
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* sub);
char16_t* wcsstr(char16_t* s, const char16_t* sub);
const char16_t* wcspbrk(const char16_t* s, const char16_t* set);
char16_t* wcspbrk(char16_t* s, const char16_t* set);
std::size_t wcsspn(const char16_t* s, const char16_t* set);
std::size_t wcscspn(const char16_t* s, const char16_t* set);

// Splits str at any of the delimiters, skipping empty pieces; context keeps
// the position between calls (pass str = null to continue).
char16_t* wcstok_s(char16_t* str, const char16_t* delimiters, char16_t** context);
char16_t* wcstok(char16_t* str, const char16_t* delimiters, char16_t** context);
// The two-argument form keeps its position per thread.
char16_t* wcstok(char16_t* str, const char16_t* delimiters);

// ---- case -------------------------------------------------------------------
errno_t _wcslwr_s(char16_t* str, std::size_t size);
errno_t _wcsupr_s(char16_t* str, std::size_t size);
template <std::size_t N>
errno_t _wcslwr_s(char16_t (&str)[N])
{
    return _wcslwr_s(str, N);
}
template <std::size_t N>
errno_t _wcsupr_s(char16_t (&str)[N])
{
    return _wcsupr_s(str, N);
}
char16_t* _wcslwr(char16_t* str);
char16_t* _wcsupr(char16_t* str);

// ---- character classes (Unicode properties; iswdigit is '0'..'9' only) ----
int iswspace(char16_t c);
int iswdigit(char16_t c);
int iswxdigit(char16_t c);
int iswalpha(char16_t c);
int iswalnum(char16_t c);
int iswupper(char16_t c);
int iswlower(char16_t c);
int iswpunct(char16_t c);
int iswcntrl(char16_t c);
char16_t towupper(char16_t c);
char16_t towlower(char16_t c);

// ---- numbers from text ------------------------------------------------------
int _wtoi(const char16_t* s);
long _wtol(const char16_t* s);
INT64 _wtoi64(const char16_t* s);
double _wtof(const char16_t* s);
long wcstol(const char16_t* s, char16_t** end, int base);
unsigned long wcstoul(const char16_t* s, char16_t** end, int base);
INT64 _wcstoi64(const char16_t* s, char16_t** end, int base);
UINT64 _wcstoui64(const char16_t* s, char16_t** end, int base);
double wcstod(const char16_t* s, char16_t** end);

// ---- numbers to text ----------------------------------------------------------
// Radix 2..36, lower-case digits; negative values carry a '-' in radix 10
// only (other radices show the two's complement, as the C library does).
errno_t _itow_s(int value, char16_t* buffer, std::size_t size, int radix);
errno_t _ltow_s(long value, char16_t* buffer, std::size_t size, int radix);
errno_t _i64tow_s(INT64 value, char16_t* buffer, std::size_t size, int radix);
errno_t _ui64tow_s(UINT64 value, char16_t* buffer, std::size_t size, int radix);
errno_t _ultow_s(unsigned long value, char16_t* buffer, std::size_t size, int radix);
template <std::size_t N>
errno_t _itow_s(int value, char16_t (&buffer)[N], int radix)
{
    return _itow_s(value, buffer, N, radix);
}
template <std::size_t N>
errno_t _i64tow_s(INT64 value, char16_t (&buffer)[N], int radix)
{
    return _i64tow_s(value, buffer, N, radix);
}
template <std::size_t N>
errno_t _ultow_s(unsigned long value, char16_t (&buffer)[N], int radix)
{
    return _ultow_s(value, buffer, N, radix);
}

// ---- user32 text routines ------------------------------------------------------
// CharUpperW/CharLowerW take either a string (converted in place, returned)
// or, when the pointer's high bits are zero, one character in the low word
// (the converted character comes back the same way).
LPWSTR CharUpperW(LPWSTR text);
LPWSTR CharLowerW(LPWSTR text);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
DWORD CharLowerBuffW(LPWSTR text, DWORD length);
// The next character: past a surrogate pair and any combining marks after
// it; at the terminating NUL the same pointer.
LPWSTR CharNextW(LPCWSTR text);
// The previous character, or start when text is at start.
LPWSTR CharPrevW(LPCWSTR start, LPCWSTR text);

int lstrlenW(LPCWSTR s);
// Collating comparisons by the user's locale; null counts as empty.
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
// Copies at most maxLength - 1 characters and always terminates; returns
// dest, or null for a null dest or source.
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength);

// ---- the shell's logical order ---------------------------------------------------
// Natural order: runs of '0'..'9' compare by their value (leading zeros do
// not count, and runs of any length compare without overflow), the text
// between them by the user's locale without regard to case. -1, 0 or 1;
// null counts as empty.
int StrCmpLogicalW(LPCWSTR a, LPCWSTR b);
