// The narrow (char) secure CRT string routines.
//
// Narrow text is UTF-8, the "ANSI" code page here. The routines keep the
// rules of their wide twins in WideString.h: a null or zero-sized destination
// gives EINVAL and is not touched; any other failure writes an empty string
// to the destination and returns EINVAL (null source, unterminated
// destination) or ERANGE (no room). With _TRUNCATE as the count, the
// n-variants copy what fits and return STRUNCATE.
//
// The printf shapes format with the C library's conversions (C99: %lld and
// %zu for 64-bit and size values, %s for char text).
#pragma once

#include "Platform/win32/WideString.h"

#include <cstdarg>
#include <cstddef>

errno_t strcpy_s(char* dest, std::size_t destSize, const char* src);
errno_t strncpy_s(char* dest, std::size_t destSize, const char* src, std::size_t count);
errno_t strcat_s(char* dest, std::size_t destSize, const char* src);
errno_t strncat_s(char* dest, std::size_t destSize, const char* src, std::size_t count);

template <std::size_t N>
errno_t strcpy_s(char (&dest)[N], const char* src)
{
    return strcpy_s(dest, N, src);
}
template <std::size_t N>
errno_t strncpy_s(char (&dest)[N], const char* src, std::size_t count)
{
    return strncpy_s(dest, N, src, count);
}
template <std::size_t N>
errno_t strcat_s(char (&dest)[N], const char* src)
{
    return strcat_s(dest, N, src);
}
template <std::size_t N>
errno_t strncat_s(char (&dest)[N], const char* src, std::size_t count)
{
    return strncat_s(dest, N, src, count);
}

// The length written (without the NUL). When the text and its NUL do not fit,
// the buffer becomes empty and the result is -1; a null buffer, zero size or
// null format gives -1 as well.
int sprintf_s(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
template <std::size_t N>
__attribute__((format(printf, 2, 3))) int sprintf_s(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vsprintf_s(buffer, N, format, args);
    va_end(args);
    return n;
}

// Writes at most count bytes (or what fits, with count = _TRUNCATE) and
// always terminates; the result is the length, or -1 when the text was cut. A
// count that does not fit the buffer empties it and gives -1.
int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Case-insensitive comparison of the ASCII letters, byte by byte; other bytes
// compare by value (unsigned). Null counts as empty.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t count);
