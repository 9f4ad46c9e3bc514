// The machine's memory as GlobalMemoryStatusEx reports it, read from
// /proc/meminfo: physical memory in all (MemTotal) and free for a new
// allocation (MemAvailable: free pages plus what the kernel can drop), the
// swap as the page file, and the process's address space. The load is the
// part of physical memory in use, in percent.
#pragma once

#include "Platform/win32/Types.h"

struct MEMORYSTATUSEX
{
    DWORD dwLength; // sizeof(MEMORYSTATUSEX), set by the caller
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

// FALSE with ERROR_INVALID_PARAMETER when dwLength is not the record's size,
// with ERROR_NOT_SUPPORTED when /proc/meminfo cannot be read.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

namespace win32
{
// The record from the text of a meminfo file (kB lines); false when it has
// no MemTotal. Kernels before 3.14 have no MemAvailable: free pages plus
// the page cache stand in.
bool ParseMemInfo(const char* text, MEMORYSTATUSEX* status);
} // namespace win32
