// GlobalMemoryStatusEx: the machine's own /proc/meminfo as `free` reads it,
// meminfo texts of old and new kernels, and the refused record.
#include "Platform/win32/MemoryStatus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace memory_status_test {
namespace {

unsigned long long FreeColumn(const char* awkProgram)
{
    const std::string command = std::string("free -b | awk '") + awkProgram + "'";
    unsigned long long value = 0;
    if (FILE* f = ::popen(command.c_str(), "r"))
    {
        if (std::fscanf(f, "%llu", &value) != 1)
            value = 0;
        ::pclose(f);
    }
    return value;
}

TEST(TheMemoryStatus, reportsTheMachinesPhysicalMemoryAsFreeDoes)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // free(1) reads the same file; the total does not move between the two reads.
    const unsigned long long total = FreeColumn("/^Mem:/ {print $2}");
    ASSERT_GT(total, 0u);
    EXPECT_EQ(status.ullTotalPhys, total);
    EXPECT_GT(status.ullAvailPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
}

TEST(TheMemoryStatus, refusesARecordOfAnotherSize)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status) - 8;
    SetLastError(0);
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GlobalMemoryStatusEx(nullptr));
}

TEST(TheMemoryStatus, readsMeminfoTextsOfNewAndOldKernels)
{
    struct Case
    {
        const char* text;
        bool ok;
        DWORDLONG total, available;
        DWORD load;
        DWORDLONG pageFile;
    } cases[] = {
        // A kernel with MemAvailable: it is the free memory.
        {"MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n"
         "Cached:          2000000 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n",
         true, 16000000ull * 1024, 4000000ull * 1024, 75, 18000000ull * 1024},
        // Before 3.14: free pages and the page cache.
        {"MemTotal:        1000 kB\nMemFree:          100 kB\nBuffers:           10 kB\nCached:           300 kB\n",
         true, 1000ull * 1024, 400ull * 1024, 60, 1000ull * 1024},
        // A "Cached" line is not "SwapCached".
        {"MemTotal: 1000 kB\nSwapCached: 900 kB\nMemFree: 200 kB\n", true, 1000ull * 1024, 200ull * 1024, 80,
         1000ull * 1024},
        {"MemFree: 100 kB\n", false, 0, 0, 0, 0},
        {"MemTotal: kB\n", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        MEMORYSTATUSEX status{};
        ASSERT_EQ(win32::ParseMemInfo(c.text, &status), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(status.ullTotalPhys, c.total) << c.text;
        EXPECT_EQ(status.ullAvailPhys, c.available) << c.text;
        EXPECT_EQ(status.dwMemoryLoad, c.load) << c.text;
        EXPECT_EQ(status.ullTotalPageFile, c.pageFile) << c.text;
    }
}

} // namespace
} // namespace memory_status_test
