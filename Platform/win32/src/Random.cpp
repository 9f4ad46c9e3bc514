// The 15-bit linear congruential generator of the C runtime: state x
// becomes x * 214013 + 2531011 (mod 2^32); the number is bits 16 to 30.

#include "Platform/win32/Random.h"

#include <cstdint>

namespace win32
{
namespace
{
thread_local std::uint32_t state = 1;
}

int Rand()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

void Srand(unsigned seed) { state = seed; }
} // namespace win32
