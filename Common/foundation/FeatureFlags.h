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
// Restores the start state (features on, auxiliary switches off) and returns
// the table: kFeatureSwitchCount feature bytes, then kAuxiliarySwitchCount
// auxiliary bytes.
BYTE* ResetFeatures();
