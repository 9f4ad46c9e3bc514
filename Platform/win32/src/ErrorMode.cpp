/*
 * Keeps one process-wide mode value, starting at 0, with atomic access.
 */
#include "Platform/win32/ErrorMode.h"

#include <atomic>

namespace
{
std::atomic<UINT> g_mode{0};
}

UINT SetErrorMode(UINT mode) { return g_mode.exchange(mode); }

UINT GetErrorMode() { return g_mode.load(); }
