// Scrolling a window's client pixels and reporting what the scroll uncovered.
#pragma once

#include "Platform/windows/Gdi.h"

#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

// Moves the client pixels inside `scroll` (the whole client area when null,
// limited to `clip` when given) by dx, dy. The part of that area the move
// uncovered goes into `update` and its bounds into `updateRect` (either may
// be null); it is invalidated with SW_INVALIDATE (and erased with SW_ERASE).
// Pending invalid parts move with the pixels. SW_SCROLLCHILDREN moves the
// child windows too. Returns the kind of the uncovered region (NULLREGION,
// SIMPLEREGION, COMPLEXREGION) or ERROR for a bad window.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags);
