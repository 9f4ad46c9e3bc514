// Arrays that catalog operations allocate for their callers: one allocation
// of `count` default-constructed elements, freed by the caller with
// delete[]. A count whose size would overflow, or an allocation that fails,
// gives null and no exception.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

template <class T> T* AllocateResultArray(std::size_t count)
{
    // new[] also stores the count in front of elements with destructors.
    constexpr std::size_t kHeader = sizeof(std::size_t) * 2;
    if (count == 0 || count > (std::numeric_limits<std::size_t>::max() - kHeader) / sizeof(T))
        return nullptr;
    return new (std::nothrow) T[count];
}
