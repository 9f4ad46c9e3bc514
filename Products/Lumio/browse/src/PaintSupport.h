// Painting helpers of the list windows and painters: a rectangle filled or
// framed in one colour, and a rectangle's sides.
#pragma once

#include "Platform/windows/Gdi.h"

namespace browse_paint
{
inline void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

inline void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
} // namespace browse_paint
