#include "Common/foundation/SysVersion.h"

#include <gtest/gtest.h>

namespace sys_version_test {

namespace
{
struct AsRelease
{
    AsRelease(DWORD major, DWORD minor, DWORD platform) { SetOSVersionForTests(major, minor, platform); }
    ~AsRelease() { SetOSVersionForTests(0, 0, 0); }
};
} // namespace

TEST(TheSystemVersion, answersAsWindows7)
{
    for (int code = 0; code <= 9; ++code)
        EXPECT_TRUE(IsWindowsVersionAtLeast(code)) << code;
    EXPECT_FALSE(IsWindowsVersionAtLeast(10));
    EXPECT_FALSE(IsWindowsVersionAtLeast(-1));
    EXPECT_TRUE(IsOSVersionAtLeast(6, 1));
    EXPECT_FALSE(IsOSVersionAtLeast(6, 2));
    EXPECT_TRUE(IsOSVersion4OrLater());
    EXPECT_FALSE(IsWindows2000());
    EXPECT_TRUE(IsWindowsXPOrLater());
    EXPECT_EQ(GetPlatformId(), VER_PLATFORM_WIN32_NT);
}

TEST(TheSystemVersion, testsEachReleaseByItsCodeTable)
{
    struct Case
    {
        DWORD major, minor;
        int lastTrueCode;
    } cases[] = {{4, 0, 2}, {4, 10, 3}, {4, 90, 4}, {5, 0, 5}, {5, 1, 6}, {5, 2, 7}, {6, 0, 8}, {6, 1, 9}, {3, 51, 0}};
    for (const auto& c : cases)
    {
        AsRelease release(c.major, c.minor, VER_PLATFORM_WIN32_NT);
        for (int code = 0; code <= 10; ++code)
            EXPECT_EQ(IsWindowsVersionAtLeast(code), code <= c.lastTrueCode) << c.major << "." << c.minor << " " << code;
    }
}

TEST(TheSystemVersion, tellsWindows2000AndXpApart)
{
    {
        AsRelease xp(5, 1, VER_PLATFORM_WIN32_NT);
        EXPECT_FALSE(IsWindows2000());
        EXPECT_TRUE(IsWindowsXPOrLater());
    }
    {
        AsRelease w2k(5, 0, VER_PLATFORM_WIN32_NT);
        EXPECT_TRUE(IsWindows2000());
        EXPECT_FALSE(IsWindowsXPOrLater());
    }
    {
        AsRelease me(4, 90, VER_PLATFORM_WIN32_WINDOWS);
        EXPECT_FALSE(IsWindows2000());
        EXPECT_FALSE(IsWindowsXPOrLater());
        EXPECT_TRUE(IsWindowsVersionAtLeast(4)); // the code table ignores the platform
        EXPECT_EQ(GetPlatformId(), VER_PLATFORM_WIN32_WINDOWS);
    }
    {
        AsRelease nt3(3, 51, VER_PLATFORM_WIN32_NT);
        EXPECT_FALSE(IsOSVersion4OrLater());
    }
}

TEST(TheProcessorSpeed, isMeasuredByTheTimeStampCounter)
{
    EXPECT_EQ(EstimateCpuSpeed(0), 0u);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_GT(EstimateCpuSpeed(5), 0u);
#endif
}

} // namespace sys_version_test
