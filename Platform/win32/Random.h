// The C runtime's pseudo-random numbers as the design's arithmetic expects
// them: 0 .. 32767 (glibc's rand() reaches 2^31 - 1, which would put noise,
// textures and shuffles out of range).
//
// Each thread has its own sequence, seeded with 1 until it calls Srand, so
// two threads never disturb each other's sequence and a seeded sequence
// repeats exactly.
#pragma once

namespace win32
{
inline constexpr int kRandMax = 32767;

// The next number of the calling thread's sequence, 0 .. kRandMax.
int Rand();
// Starts the calling thread's sequence again from `seed`.
void Srand(unsigned seed);

// The generator's state after `draws` numbers from `seed` (computed in
// log(draws) steps), and the next number from a state of the caller's own:
// a loop whose rows start at known draw counts can run its rows on separate
// threads and draw exactly what one sequence would.
unsigned RandStateAfter(unsigned seed, unsigned long long draws);
int RandFrom(unsigned& state);
} // namespace win32
