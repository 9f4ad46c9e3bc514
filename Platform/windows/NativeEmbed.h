// A window of ours shown inside a native window of another program (the
// window a screen-saver daemon gives its screen savers): made a child of
// it at its top left, as large as it. Only where the display is a native
// one (X11): elsewhere, and for a window id that names nothing, false.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>

namespace win
{
bool EmbedInNativeWindow(HWND hwnd, std::uintptr_t nativeWindow);
} // namespace win
