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

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

int RandFrom(unsigned& s)
{
    s = s * kMultiplier + kIncrement;
    return static_cast<int>((s >> 16) & 0x7FFFu);
}

int Rand()
{
    unsigned s = state;
    const int value = RandFrom(s);
    state = s;
    return value;
}

unsigned RandStateAfter(unsigned seed, unsigned long long draws)
{
    // The step x -> a x + c composed with itself by squaring: (a, c) then (a², a c + c).
    std::uint32_t a = kMultiplier, c = kIncrement, totalA = 1, totalC = 0;
    for (; draws; draws >>= 1)
    {
        if (draws & 1)
            totalA = totalA * a, totalC = totalC * a + c;
        c = c * a + c;
        a = a * a;
    }
    return totalA * seed + totalC;
}

void Srand(unsigned seed) { state = seed; }
} // namespace win32
