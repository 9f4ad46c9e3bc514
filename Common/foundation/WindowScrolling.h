// Scrolling a window's contents and repainting only what the scroll uncovered.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/windows/Window.h"

// Scrolls the client pixels by dx, dy (inside `scroll` when given) and paints
// at once what needs it. When the scroll uncovered nothing beyond the bands
// along the edges it came from (|dx| wide at the left or right, |dy| high at
// the top or bottom, across the whole client area), only those bands are
// invalidated; otherwise the whole uncovered region is. Nothing is erased.
void ScrollWindowAndInvalidate(HWND hwnd, int dx, int dy, const RECT* scroll);
