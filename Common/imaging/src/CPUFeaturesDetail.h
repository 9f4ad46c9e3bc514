// The parts of GetCPUFeatures that do not touch the processor, so that they
// can be checked with any processor's answers.
#pragma once

#include "Common/imaging/CPUFeatures.h"

struct CPUIDAnswers
{
    char vendor[13];         // leaf 0: EBX, EDX, ECX
    DWORD signature;         // leaf 1: EAX
    DWORD features;          // leaf 1: EDX
    DWORD maxExtendedLeaf;   // leaf 0x80000000: EAX
    DWORD extendedFeatures;  // leaf 0x80000001: EDX (0 when not asked)
};

// Runs the confirming instruction of one feature bit; false when it faulted.
using CPUFeatureProbe = bool (*)(DWORD featureBit);

DWORD ComputeCPUFeatures(const CPUIDAnswers& answers, CPUFeatureProbe probe, CPUInfo* info);
const char* CPUModelName(const char* vendor, DWORD family, DWORD model);
