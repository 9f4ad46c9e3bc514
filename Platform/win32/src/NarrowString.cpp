#include "Platform/win32/NarrowString.h"

#include <cstdio>
#include <cstring>

namespace
{
std::size_t Nlen(const char* s, std::size_t max)
{
    const void* end = std::memchr(s, 0, max);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - s) : max;
}

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
} // namespace

errno_t strcpy_s(char* dest, std::size_t destSize, const char* src)
{
    if (dest == nullptr || destSize == 0)
        return EINVAL;
    if (src == nullptr)
    {
        dest[0] = 0;
        return EINVAL;
    }
    const std::size_t len = Nlen(src, destSize);
    if (len >= destSize)
    {
        dest[0] = 0;
        return ERANGE;
    }
    std::memmove(dest, src, len);
    dest[len] = 0;
    return 0;
}

errno_t strncpy_s(char* dest, std::size_t destSize, const char* src, std::size_t count)
{
    if (dest == nullptr || destSize == 0)
        return EINVAL;
    if (src == nullptr)
    {
        dest[0] = 0;
        return count == 0 ? 0 : EINVAL;
    }
    std::size_t len = Nlen(src, count == _TRUNCATE ? destSize : count);
    errno_t result = 0;
    if (len >= destSize)
    {
        if (count != _TRUNCATE)
        {
            dest[0] = 0;
            return ERANGE;
        }
        len = destSize - 1;
        result = STRUNCATE;
    }
    std::memmove(dest, src, len);
    dest[len] = 0;
    return result;
}

errno_t strcat_s(char* dest, std::size_t destSize, const char* src)
{
    return strncat_s(dest, destSize, src, src ? std::strlen(src) : 1);
}

errno_t strncat_s(char* dest, std::size_t destSize, const char* src, std::size_t count)
{
    if (dest == nullptr || destSize == 0)
        return EINVAL;
    if (src == nullptr && count != 0)
    {
        dest[0] = 0;
        return EINVAL;
    }
    const std::size_t have = Nlen(dest, destSize);
    if (have == destSize)
    {
        dest[0] = 0;
        return EINVAL;
    }
    if (src == nullptr)
        return 0;
    const std::size_t room = destSize - have;
    std::size_t len = Nlen(src, count == _TRUNCATE ? room : count);
    errno_t result = 0;
    if (len >= room)
    {
        if (count != _TRUNCATE)
        {
            dest[0] = 0;
            return ERANGE;
        }
        len = room - 1;
        result = STRUNCATE;
    }
    std::memmove(dest + have, src, len);
    dest[have + len] = 0;
    return result;
}

int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0 || format == nullptr)
        return -1;
    const int n = std::vsnprintf(buffer, size, format, args);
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
        if (x == 0)
            return 0;
    }
    return 0;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<std::size_t>(-1)); }
