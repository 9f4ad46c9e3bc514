// The secure copy and concatenation routines of the C runtime, narrow
// (strcpy_s ...) and wide (wcscpy_s ...): one template over the character
// type, so both follow the rules WideString.h states.

#include "Platform/win32/NarrowString.h"
#include "Platform/win32/WideString.h"

#include <cstring>
#include <string>

namespace
{
// The count of the routines without one (strcpy_s, wcscat_s ...): the whole
// source, which must fit.
constexpr std::size_t kWhole = _TRUNCATE - 1;

// The length of s, looking at no more than max units.
template <class Char> std::size_t BoundedLength(const Char* s, std::size_t max)
{
    const Char* end = std::char_traits<Char>::find(s, max, Char{});
    return end ? static_cast<std::size_t>(end - s) : max;
}

// Writes src after the first `have` units of dest: `count` units at most,
// the whole source (kWhole) or what fits (_TRUNCATE, then STRUNCATE when cut).
// A source that does not fit otherwise empties dest and gives ERANGE.
template <class Char>
errno_t PutAfter(Char* dest, std::size_t destSize, std::size_t have, const Char* src, std::size_t count)
{
    const std::size_t room = destSize - have;
    std::size_t len = BoundedLength(src, count == _TRUNCATE || count == kWhole ? room : count);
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
    std::memmove(dest + have, src, len * sizeof(Char));
    dest[have + len] = 0;
    return result;
}

// strcpy_s and strncpy_s (count kWhole for the first), and their wide twins.
template <class Char> errno_t Copy(Char* dest, std::size_t destSize, const Char* src, std::size_t count)
{
    if (dest == nullptr || destSize == 0)
        return EINVAL;
    if (src == nullptr)
    {
        dest[0] = 0;
        return count == 0 ? 0 : EINVAL;
    }
    return PutAfter(dest, destSize, 0, src, count);
}

// strcat_s and strncat_s (count kWhole for the first), and their wide twins.
// A destination without a terminator within its size gives EINVAL.
template <class Char>
errno_t Concatenate(Char* dest, std::size_t destSize, const Char* src, std::size_t count)
{
    if (dest == nullptr || destSize == 0)
        return EINVAL;
    if (src == nullptr && count != 0)
    {
        dest[0] = 0;
        return EINVAL;
    }
    const std::size_t have = BoundedLength(dest, destSize);
    if (have == destSize)
    {
        dest[0] = 0;
        return EINVAL;
    }
    if (src == nullptr)
        return 0;
    return PutAfter(dest, destSize, have, src, count);
}
} // namespace

// The public routines, each with its twin of the other character type.
errno_t strcpy_s(char* d, std::size_t n, const char* s) { return Copy(d, n, s, kWhole); }
errno_t wcscpy_s(char16_t* d, std::size_t n, const char16_t* s) { return Copy(d, n, s, kWhole); }
errno_t strncpy_s(char* d, std::size_t n, const char* s, std::size_t count) { return Copy(d, n, s, count); }
errno_t wcsncpy_s(char16_t* d, std::size_t n, const char16_t* s, std::size_t count) { return Copy(d, n, s, count); }
errno_t strcat_s(char* d, std::size_t n, const char* s) { return Concatenate(d, n, s, kWhole); }
errno_t wcscat_s(char16_t* d, std::size_t n, const char16_t* s) { return Concatenate(d, n, s, kWhole); }
errno_t strncat_s(char* d, std::size_t n, const char* s, std::size_t count) { return Concatenate(d, n, s, count); }
errno_t wcsncat_s(char16_t* d, std::size_t n, const char16_t* s, std::size_t count)
{
    return Concatenate(d, n, s, count);
}
