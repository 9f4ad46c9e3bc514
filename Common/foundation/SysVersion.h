// System version tests. This platform answers as Windows 7 (NT, version
// 6.1), so the newest code paths that depend on the release are the ones
// taken. Tests can make it answer as another release.
#pragma once

#include "Platform/win32/Types.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

// Codes of IsWindowsVersionAtLeast: 0 always; 1 and 2 version 4.0; 3 4.10;
// 4 4.90; 5 5.0; 6 5.1; 7 5.2; 8 6.0; 9 6.1; anything else false.
bool IsWindowsVersionAtLeast(int code);
// The major version is greater, or equal with a minor version at least the
// given one (whatever the platform).
bool IsOSVersionAtLeast(DWORD major, DWORD minor);
bool IsOSVersion4OrLater();
// NT 5.0 exactly / NT 5.1 or later (the version is read once per process).
bool IsWindows2000();
bool IsWindowsXPOrLater();
DWORD GetPlatformId();

// The growth of the processor's time-stamp counter during a sleep of the
// given milliseconds, per microsecond (the clock rate in MHz); 0 without a
// time-stamp counter or for 0 milliseconds.
DWORD EstimateCpuSpeed(DWORD milliseconds);

// Makes the tests above answer as the given release (major 0 restores the
// platform's own answer).
void SetOSVersionForTests(DWORD major, DWORD minor, DWORD platformId);
