// GlobalMemoryStatusEx over /proc/meminfo.
#include "Platform/win32/MemoryStatus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace win32
{
namespace
{
// The value of a "Name:   1234 kB" line in bytes; false when there is none.
bool ReadKilobytes(const char* text, const char* name, DWORDLONG* bytes)
{
    const size_t length = std::strlen(name);
    for (const char* line = text; line && *line;)
    {
        // Matching at the line's start keeps "Cached" from finding "SwapCached", and the colon
        // keeps a name from matching a longer one that begins with it.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':')
        {
            char* end = nullptr;
            const unsigned long long kilobytes = std::strtoull(line + length + 1, &end, 10);
            // No digits were read. As with a missing line, the caller's value stays untouched.
            if (end == line + length + 1)
                return false;
            *bytes = DWORDLONG(kilobytes) * 1024u;
            return true;
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return false;
}
} // namespace

bool ParseMemInfo(const char* text, MEMORYSTATUSEX* status)
{
    DWORDLONG total = 0, available = 0, free = 0, cached = 0, swapTotal = 0, swapFree = 0;
    // Rejecting a total of 0 also protects the division below; on failure the status is left
    // unwritten.
    if (!text || !ReadKilobytes(text, "MemTotal", &total) || total == 0)
        return false;
    // Without MemAvailable, free and cached memory together serve as the estimate; a line missing
    // there counts as 0.
    if (!ReadKilobytes(text, "MemAvailable", &available))
    {
        ReadKilobytes(text, "MemFree", &free);
        ReadKilobytes(text, "Cached", &cached);
        available = free + cached;
    }
    // The values are unsigned, so an available amount above the total would wrap the subtraction
    // below.
    available = std::min(available, total);
    ReadKilobytes(text, "SwapTotal", &swapTotal);
    ReadKilobytes(text, "SwapFree", &swapFree);
    status->ullTotalPhys = total;
    status->ullAvailPhys = available;
    // Multiplied before dividing, or the integer division would lose the fraction: 16 GB total
    // with 4 GB available gives 12 * 100 / 16 = 75.
    status->dwMemoryLoad = DWORD((total - available) * 100 / total);
    // The page file's limit holds physical memory and swap together.
    status->ullTotalPageFile = total + swapTotal;
    status->ullAvailPageFile = available + std::min(swapFree, swapTotal);
    // A 64-bit process's user address space (47 bits).
    constexpr DWORDLONG kAddressSpace = DWORDLONG(1) << 47;
    status->ullTotalVirtual = kAddressSpace;
    status->ullAvailVirtual = kAddressSpace;
    status->ullAvailExtendedVirtual = 0;
    return true;
}
} // namespace win32

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    // The caller has to set dwLength to the structure's size before the call.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::ifstream file("/proc/meminfo");
    // Read to the end of the stream, because files in /proc do not report their real size.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Catches a file that did not open; one that opens but holds nothing fails in ParseMemInfo
    // with the same error.
    if (!file.good() && text.empty())
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!win32::ParseMemInfo(text.c_str(), status))
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return TRUE;
}
