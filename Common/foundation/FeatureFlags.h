// The feature switches: one process-wide table that says which features the
// program offers.
//
// 80 feature switches (indices 0-79, all on when the process starts) and,
// directly after them, 4 auxiliary switches (indices 0-3, all off) that change
// a few menu texts and one menu item. The switches are set at start-up on the
// main thread, before any window exists, and only read afterwards (from any
// thread, without locking).
//
//     if (IsFeatureAvailable(34))          // the image basket
//         AddImageBasketCommands();
#pragma once

#include "Platform/win32/Types.h"

constexpr int kFeatureSwitchCount = 80;
constexpr int kAuxiliarySwitchCount = 4;

// The switch byte (1 offered, 0 not). An index outside 0-79 reads as 0.
BYTE IsFeatureAvailable(int index);
// Stores 1 when on is non-zero, else 0; always returns 1. An index outside
// 0-79 changes nothing.
int SetFeatureAvailable(int index, int on);
// The auxiliary byte; an index outside 0-3 reads as 0.
BYTE GetAuxiliarySwitch(int index);
// The features the program itself leaves off (the developing, colour
// management, geotag and special online modes among them); its start-up
// configuration clears them once, before any window exists, and nothing sets
// them again. Test programs keep every feature on unless they clear some.
constexpr int kProgramOffFeatures[] = {1,  3,  9,  17, 18, 25, 26, 27, 29, 37, 38, 39, 42,
                                       54, 67, 68, 69, 70, 71, 72, 73, 74, 79};
// Clears kProgramOffFeatures (the program's start-up configuration).
void ApplyProgramFeatureConfiguration();
// Restores the start state (features on, auxiliary switches off) and returns
// the table: kFeatureSwitchCount feature bytes, then kAuxiliarySwitchCount
// auxiliary bytes.
BYTE* ResetFeatures();
