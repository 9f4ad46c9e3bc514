// printf-style formatting into UTF-16.
//
// One formatter serves every wide printf shape. Conversions, as the Windows
// wide printf functions read them:
//   %s %ls %ws     WCHAR* text           %S %hs    char* UTF-8 text
//   %c %lc %wc     WCHAR (passed as int) %C %hc    char
//   %d %i %u %x %X %o  int; with hh, h (short), l (32 bits, as LONG/DWORD),
//                  ll / I64 / j (64 bits), I / z / t (pointer size), I32
//   %p             pointer as 16 upper-case hexadecimal digits
//   %f %F %e %E %g %G %a %A  double (L: long double)
//   %%             a percent sign
// Flags - + space 0 #, widths and precisions (also as *) as in C. Widths and
// precisions of text count UTF-16 code units; a precision never splits a
// surrogate pair or a UTF-8 sequence (the cut moves before it). A null text
// prints "(null)". %n writes nothing (its pointer is skipped). An unknown
// conversion is copied to the output as written.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/win32/WideString.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace win32
{
std::u16string FormatV(const WCHAR* format, va_list args);
std::u16string Format(const WCHAR* format, ...);

// The system's text for an error code (GetLastError's), as a message box or
// trace shows it; empty for a code the system has no text for.
std::u16string SystemErrorText(DWORD code);
} // namespace win32

// FormatMessageW for the system's texts: with FORMAT_MESSAGE_FROM_SYSTEM the
// text of an error code (SystemErrorText's, which take no inserts) goes into
// the buffer; the language is the system's whatever is asked. The
// characters written without the NUL; 0 with ERROR_MR_MID_NOT_FOUND when the
// system has no text for the code, ERROR_INSUFFICIENT_BUFFER when the text
// and its NUL do not fit (the buffer then empty), ERROR_INVALID_PARAMETER for
// other sources or allocation. The arguments are never read.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);

// Secure shapes: the result is the length written (without the NUL). When the
// text and its NUL do not fit, the buffer becomes empty and the result is -1;
// a null buffer, zero size or null format gives -1 as well.
int swprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* format, ...);
int vswprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* format, va_list args);
template <std::size_t N>
int swprintf_s(WCHAR (&buffer)[N], const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vswprintf_s(buffer, N, format, args);
    va_end(args);
    return n;
}

// Writes at most count units (or what fits, with count = _TRUNCATE) and always
// terminates; the result is the length, or -1 when the text was cut. A count
// that does not fit the buffer empties it and gives -1.
int _snwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, ...);
int _vsnwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, va_list args);
template <std::size_t N>
int _snwprintf_s(WCHAR (&buffer)[N], std::size_t count, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf_s(buffer, N, count, format, args);
    va_end(args);
    return n;
}

// The user32 shapes: the buffer is taken to hold 1024 units, as the system
// documents, and the output is cut to 1023 units plus the NUL. The result is
// the number of units written without the NUL.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);

// The length the text would have, without the NUL.
int _scwprintf(const WCHAR* format, ...);
int _vscwprintf(const WCHAR* format, va_list args);

// ---- reading formatted text -------------------------------------------------------
// scanf-style reading of UTF-16 text, as the wide scanf functions read it:
//   %d %i %u %o %x %X  int*; with hh, h, l (32 bits, LONG*), ll / I64 / j
//                  (64 bits), I / z / t (pointer size)
//   %f %e %g %a    float*; l double*, L long double*
//   %s %ls %ws     WCHAR* of non-blank text   %S %hs  char* (UTF-8)
//   %c %lc         WCHAR* (width characters, default 1)  %C %hc  char*
//   %[set] %[^set] WCHAR* of characters in (or not in) the set; a-z ranges
//   %n             int*: the units read so far (not counted)
//   %*...          read without storing
// A blank in the format matches any run of white space. The result is the
// number of fields stored, or EOF (-1) when the text ends before the first
// conversion. The _s forms take the size (in characters, as an unsigned) after
// every %s, %c and %[ pointer; text that does not fit leaves an empty string
// and ends the reading. The forms without _s take no sizes.
int swscanf_s(const WCHAR* text, const WCHAR* format, ...);
int vswscanf_s(const WCHAR* text, const WCHAR* format, va_list args);
int swscanf(const char16_t* text, const char16_t* format, ...);
int vswscanf(const char16_t* text, const char16_t* format, va_list args);
