// The test program's operator new and delete over malloc and free (see
// FailingAllocations.h).
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long t_allocationsLeft = -1; // -1: never fail

void* AllocateOrFail(std::size_t bytes)
{
    // Tested before the countdown, and left at 0 when it throws. From 3 the value goes 2, 1, 0
    // over three successes, and each later call fails.
    if (t_allocationsLeft == 0)
        throw std::bad_alloc();
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* memory = std::malloc(bytes ? bytes : 1))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void FailAllocationsFrom(long allocationsLeft) { t_allocationsLeft = allocationsLeft; }
void StopFailingAllocations() { t_allocationsLeft = -1; }

void* operator new(std::size_t bytes) { return AllocateOrFail(bytes); }
void* operator new[](std::size_t bytes) { return AllocateOrFail(bytes); }
// All forms must use free, because all forms of new above take their memory from malloc.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
