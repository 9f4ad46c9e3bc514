// What the two crop frames (CCropTool, CGeometryCropTool) share about their
// zones: 1-4 corners (top-left, top-right, bottom-left, bottom-right), 5-8
// edges (top, left, right, bottom), 9 inside.
#pragma once

#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

namespace cropzones
{
inline RECT Grown(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

inline bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The sizing cursor of a zone (the arrow for none).
inline LPCWSTR CursorOfZone(int zone)
{
    switch (zone)
    {
    case 1:
    case 4: return IDC_SIZENWSE;
    case 2:
    case 3: return IDC_SIZENESW;
    case 5:
    case 8: return IDC_SIZENS;
    case 6:
    case 7: return IDC_SIZEWE;
    case 9: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

// The handle a drag past the opposite side turns a handle into.
inline int MirroredHorizontally(int zone)
{
    switch (zone)
    {
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    case 4: return 3;
    case 6: return 7;
    case 7: return 6;
    default: return zone;
    }
}

inline int MirroredVertically(int zone)
{
    switch (zone)
    {
    case 1: return 3;
    case 3: return 1;
    case 2: return 4;
    case 4: return 2;
    case 5: return 8;
    case 8: return 5;
    default: return zone;
    }
}
} // namespace cropzones
