#include "Platform/win32/Types.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

// Records whose byte layout files and callers rely on.

namespace types_test {

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(RGBTRIPLE) == 3);
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WCHAR) == 2);
static_assert(sizeof(LPARAM) == sizeof(void*) && sizeof(WPARAM) == sizeof(void*));

TEST(AColorRef, splitsIntoItsChannels)
{
    constexpr COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}

TEST(WordPacking, roundTripsSignedCoordinates)
{
    LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 300);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(MAKEWORD(0x34, 0x12), 0x1234);
}

TEST(ADibRow, isPaddedToFourBytes)
{
    struct Case
    {
        LONG width;
        WORD bits;
        DWORD bytes;
    };
    const Case cases[] = {{1, 1, 4},  {32, 1, 4},  {33, 1, 8},  {1, 4, 4},   {9, 4, 8},
                          {3, 8, 4},  {5, 8, 8},   {1, 24, 4},  {3, 24, 12}, {5, 24, 16},
                          {1, 32, 4}, {7, 16, 16}, {1, 48, 8},  {0, 24, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DibRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

TEST(TheLastError, isKeptPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(AnErrno, mapsToItsSystemError)
{
    EXPECT_EQ(Win32ErrorFromErrno(ENOENT), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Win32ErrorFromErrno(EACCES), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Win32ErrorFromErrno(EEXIST), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Win32ErrorFromErrno(ENOSPC), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
}

TEST(MulDiv, roundsHalvesAwayFromZeroAndRefusesWhatCannotBe)
{
    struct Case
    {
        int a, b, c, expected;
    } cases[] = {
        {100, 120, 96, 125}, {125, 96, 120, 100}, {3, 1, 2, 2},   {-3, 1, 2, -2},
        {3, -1, 2, -2},      {5, 1, 0, -1},       {0x7FFFFFFF, 4, 1, -1}, {0x7FFFFFFF, 3, 3, 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

} // namespace types_test
