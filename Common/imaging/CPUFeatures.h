// Which instruction-set extensions the processor offers and the operating
// system lets run. Asked once at start-up; image routines with vectorised
// paths read the answer.
//
//     CPUInfo info;
//     DWORD features = GetCPUFeatures(&info);
//     bool sse = (info.osMask & CPU_FEATURE_SSE) != 0;
#pragma once

#include "Platform/win32/Types.h"

// Feature bits, used in both masks.
constexpr DWORD CPU_FEATURE_MMX = 1;
constexpr DWORD CPU_FEATURE_SSE = 2;
constexpr DWORD CPU_FEATURE_SSE2 = 4;
constexpr DWORD CPU_FEATURE_3DNOW = 8;

struct CPUInfo
{
    char vendor[13];    // as CPUID leaf 0 gives it, zero-terminated
    char modelName[30]; // from the table of known processors, else "Unknown"
    DWORD family;
    DWORD model;
    DWORD stepping;
    DWORD featureMask;  // extensions the processor reports
    DWORD osMask;       // of those, the ones whose instructions ran
    DWORD checksMask;   // which of the masks were checked (15)
};

// The feature mask, or 0 without a CPUID instruction (every processor other
// than x86 answers 0 and leaves the record untouched). With a record, fills it.
DWORD GetCPUFeatures(CPUInfo* info);
