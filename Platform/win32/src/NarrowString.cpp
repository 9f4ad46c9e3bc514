/*
 * Formats text into caller-sized buffers and compares narrow strings without regard to ASCII case.
 * The variadic functions build a va_list and hand it to their va_list twins, which hold the
 * argument checks. Text that does not fit is wiped by vsprintf_s but left cut short by
 * _vsnprintf_s, and both then return -1.
 */
#include "Platform/win32/NarrowString.h"

#include <cstdio>
#include <cstring>

namespace
{
// Folds A to Z alone, so the bytes of a multi-byte UTF-8 character compare by their plain value.
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
} // namespace

int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0 || format == nullptr)
        return -1;
    const int n = std::vsnprintf(buffer, size, format, args);
    // vsnprintf returns the length the whole text needs: with size 4, "abc" gives 3 and passes,
    // "abcd" gives 4 and is wiped.
    if (n < 0 || static_cast<std::size_t>(n) >= size)
    {
        buffer[0] = 0;
        return -1;
    }
    return n;
}

int sprintf_s(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vsprintf_s(buffer, size, format, args);
    va_end(args);
    return n;
}

int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0 || format == nullptr)
        return -1;
    if (count != _TRUNCATE && count >= size)
    {
        // The count must leave room for the terminator.
        buffer[0] = 0;
        return -1;
    }
    // With size 8, _TRUNCATE gives a limit of 7, and the terminator takes the eighth byte.
    const std::size_t limit = count == _TRUNCATE ? size - 1 : count;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, limit + 1, format, copy);
    va_end(copy);
    if (n < 0)
    {
        buffer[0] = 0;
        return -1;
    }
    if (static_cast<std::size_t>(n) > limit)
        return -1; // cut to limit bytes and terminated
    return n;
}

int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vsnprintf_s(buffer, size, count, format, args);
    va_end(args);
    return n;
}

int _strnicmp(const char* a, const char* b, std::size_t count)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        // Both strings end here, which is what stops the loop for the huge count _stricmp passes.
        if (x == 0)
            return 0;
    }
    return 0;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<std::size_t>(-1)); }
