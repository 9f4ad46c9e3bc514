// Extension lists as the plug-ins give them: NUL-separated names ended by an
// empty string ("jpg\0jpeg\0\0").
#pragma once

#include <cstddef>
#include <cstring>

// Length of an extension list up to and including its ending empty string.
inline std::size_t ListBytes(const char* list)
{
    std::size_t n = 0;
    while (list[n])
        n += std::strlen(list + n) + 1;
    return n + 1;
}
