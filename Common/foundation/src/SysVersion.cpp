#include "Common/foundation/SysVersion.h"

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{
struct Version
{
    DWORD major;
    DWORD minor;
    DWORD platform;
};

// The platform's answer, and a test's answer when one is set (packed major,
// minor, platform; 0 for none).
constexpr Version kPlatformVersion{6, 1, VER_PLATFORM_WIN32_NT};
std::atomic<ULONGLONG> g_testVersion{0};

Version Current()
{
    const ULONGLONG packed = g_testVersion.load();
    if (packed == 0)
        return kPlatformVersion;
    return Version{static_cast<DWORD>(packed >> 40), static_cast<DWORD>((packed >> 8) & 0xFFFFFFFFu),
                   static_cast<DWORD>(packed & 0xFF)};
}
} // namespace

void SetOSVersionForTests(DWORD major, DWORD minor, DWORD platformId)
{
    g_testVersion.store(major == 0 ? 0
                                   : (static_cast<ULONGLONG>(major & 0xFFFFFF) << 40) |
                                         (static_cast<ULONGLONG>(minor & 0xFFFFFFFFu) << 8) | (platformId & 0xFF));
}

bool IsOSVersionAtLeast(DWORD major, DWORD minor)
{
    const Version v = Current();
    return v.major > major || (v.major == major && v.minor >= minor);
}

bool IsWindowsVersionAtLeast(int code)
{
    switch (code)
    {
    case 0:
        return true;
    case 1:
    case 2:
        return IsOSVersionAtLeast(4, 0);
    case 3:
        return IsOSVersionAtLeast(4, 10);
    case 4:
        return IsOSVersionAtLeast(4, 90);
    case 5:
        return IsOSVersionAtLeast(5, 0);
    case 6:
        return IsOSVersionAtLeast(5, 1);
    case 7:
        return IsOSVersionAtLeast(5, 2);
    case 8:
        return IsOSVersionAtLeast(6, 0);
    case 9:
        return IsOSVersionAtLeast(6, 1);
    default:
        return false;
    }
}

bool IsOSVersion4OrLater() { return Current().major > 3; }

bool IsWindows2000()
{
    const Version v = Current();
    return v.platform == VER_PLATFORM_WIN32_NT && v.major == 5 && v.minor == 0;
}

bool IsWindowsXPOrLater()
{
    const Version v = Current();
    return v.platform == VER_PLATFORM_WIN32_NT && (v.major > 5 || (v.major == 5 && v.minor >= 1));
}

DWORD GetPlatformId() { return Current().platform; }

DWORD EstimateCpuSpeed(DWORD milliseconds)
{
#if defined(__x86_64__) || defined(__i386__)
    if (milliseconds == 0)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    const unsigned long long before = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    const unsigned long long after = __rdtsc();
    // Divide by the time that really passed: a sleep can last longer.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    if (micros <= 0 || after <= before)
        return 0;
    return static_cast<DWORD>((after - before) / static_cast<unsigned long long>(micros));
#else
    (void)milliseconds;
    return 0;
#endif
}
