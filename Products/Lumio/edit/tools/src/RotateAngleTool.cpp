// The rotate panels' line over the fitted picture.
#include "Products/Lumio/edit/tools/RotateAngleTool.h"

#include "Products/Lumio/edit/tools/ToolCursor.h"
#include "Products/Lumio/edit/tools/ToolPaint.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/PixelFormatConversion.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Scales above this are taken as exactly 1, so a picture that fits, or very nearly fits, is drawn
// pixel for pixel and never enlarged.
constexpr double kFullScale = 0.9999;
} // namespace

CRotateAngleTool::CRotateAngleTool()
    : cursors{CursorFromIcon(kRotateIconClockwise, kRotateHotSpot), CursorFromIcon(kRotateIconAnticlockwise, kRotateHotSpot)}
{
}

CRotateAngleTool::~CRotateAngleTool()
{
    // The arrow is set first because a cursor must not be destroyed while it is in use.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    for (HCURSOR& c : cursors)
        if (c)
            DestroyCursor(c), c = nullptr;
    if (dragging && view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
}

// Null means the mode has no cursor of its own, and OnSetCursor then falls back to a system one.
HCURSOR CRotateAngleTool::GetCursorOfMode(int mode) const
{
    return mode == kRotateCursorClockwise ? cursors[0] : mode == kRotateCursorAnticlockwise ? cursors[1] : nullptr;
}

void CRotateAngleTool::SetView(CEditDIBView* newView)
{
    view = newView;
    if (view && active && view->m_hWnd)
        view->Invalidate(TRUE);
}

// Turning the tool on takes the edit image, or the view's image if there is none; turning it off
// lets go of the picture.
void CRotateAngleTool::SetImage(BOOL on)
{
    active = on ? 1 : 0;
    picture = CDIBPtr();
    if (active && view)
    {
        picture = view->GetEditImage();
        if (picture.IsNull())
            picture = view->GetImage();
        // Converting once here spares each repaint from doing it.
        if (!picture.IsNull() && picture->GetBitCount() == 64)
            picture = IP_ConvertRGB16To24(picture, nullptr, nullptr);
    }
    if (view && view->m_hWnd)
        view->Invalidate(FALSE);
}

// Gives the slope in degrees, whichever end was drawn first: (0, 0) to (100, 100) is 45, and so is
// the reverse. With y growing downwards, a line that falls to the right is positive. An upright
// line has no finite slope and counts as 90.
double CRotateAngleTool::AngleOf(POINT from, POINT to)
{
    const int dx = to.x - from.x;
    if (dx == 0)
        return 90.0;
    return std::atan(static_cast<double>(to.y - from.y) / dx) * 180.0 / std::numbers::pi;
}

// Scales by the tighter direction and centres the result. A 400 by 200 picture in a 200 by 200
// client area gets scale 0.5 and lands at (0, 50) with size 200 by 100. An empty size returns
// before it could be a divisor.
RECT CRotateAngleTool::FittedRect(SIZE size, SIZE client)
{
    if (size.cx <= 0 || size.cy <= 0)
        return RECT{0, 0, 0, 0};
    double s = std::min(static_cast<double>(client.cy) / size.cy, static_cast<double>(client.cx) / size.cx);
    if (s > kFullScale)
        s = 1.0;
    const LONG w = static_cast<LONG>(size.cx * s), h = static_cast<LONG>(size.cy * s);
    const LONG x = (client.cx - w) / 2, y = (client.cy - h) / 2;
    return RECT{x, y, x + w, y + h};
}

void CRotateAngleTool::InvalidateLine()
{
    if (!view || !view->m_hWnd)
        return;
    // The ends may be in any order, so the box is sorted. The extra 1 takes in the last pixel, as
    // a rectangle's right and bottom edges are exclusive.
    RECT box{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x) + 1,
             std::max(start.y, end.y) + 1};
    InflateRect(&box, kRotateLineMargin, kRotateLineMargin);
    view->InvalidateRect(&box, FALSE);
}

int CRotateAngleTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    if (!active)
        return 0;
    start = end = POINT{x, y};
    dragging = 1;
    if (view && view->m_hWnd)
        ::SetCapture(view->m_hWnd);
    return 1;
}

int CRotateAngleTool::OnMouseMove(UINT flags, int x, int y)
{
    if (!active)
        return 0;
    if (!(flags & MK_LBUTTON))
        return 1;
    // The line is invalidated before and after the change, so the old one is erased and the new
    // one drawn.
    InvalidateLine();
    end = POINT{x, y};
    InvalidateLine();
    // Painting at once keeps the line under the pointer instead of waiting for the queue to empty.
    if (view && view->m_hWnd)
        view->UpdateWindow();
    return 1;
}

int CRotateAngleTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags;
    if (!active)
        return 0;
    if (dragging && view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
    dragging = 0;
    double angle = AngleOf(start, POINT{x, y});
    Notify(kRotateAngleDrawn, &angle);
    // This has to come before the ends are reset, since the box to repaint is worked out from
    // them.
    InvalidateLine();
    start = end = POINT{0, 0};
    return 1;
}

int CRotateAngleTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT)
        return 0;
    if (HCURSOR c = GetCursorOfMode(cursorMode))
        SetCursor(c);
    else
        SetCursor(LoadCursorW(nullptr, cursorMode >= kRotateCursorClockwise && cursorMode <= kRotateCursorCross ? IDC_CROSS : IDC_ARROW));
    return 1;
}

// Counts on OnPaint having checked the view and the picture. The client area must begin at (0, 0),
// because its right and bottom serve as width and height.
void CRotateAngleTool::PaintInto(HDC dc, const RECT& client)
{
    view->FillBackground(dc, client);
    const RECT at = FittedRect(SIZE{picture->GetWidth(), picture->GetHeight()}, SIZE{client.right, client.bottom});
    view->ApplyColorManagement(dc);
    IP_StretchDrawDIB(picture, dc, at, COLORONCOLOR);
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // The wider translucent black line goes under the white one, so the line shows on bright
    // pictures as well as dark ones.
    Gdiplus::Pen shadow(Gdiplus::Color(64, 0, 0, 0), 3.0f), line(Gdiplus::Color(255, 255, 255, 255), 1.0f);
    g.DrawLine(&shadow, static_cast<INT>(start.x), static_cast<INT>(start.y), static_cast<INT>(end.x),
               static_cast<INT>(end.y));
    g.DrawLine(&line, static_cast<INT>(start.x), static_cast<INT>(start.y), static_cast<INT>(end.x),
               static_cast<INT>(end.y));
}

// Returning 0 tells the caller that nothing was painted here.
int CRotateAngleTool::OnPaint()
{
    if (!active || picture.IsNull() || !view || !view->m_hWnd)
        return 0;
    PaintViewOffscreen(view->m_hWnd, [this](HDC dc, const RECT& client) { PaintInto(dc, client); });
    return 1;
}
