// The preview-location outline.
#include "Products/Lumio/edit/tools/PreviewLocationTool.h"

#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>

// Capture is given back only if this view still holds it, so that another window's capture is not
// broken.
CSetPreviewLocationTool::~CSetPreviewLocationTool()
{
    if (dragging && view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
}

void CSetPreviewLocationTool::SetPreviewSize(int width, int height)
{
    previewWidth = width;
    previewHeight = height;
}

// Goes from client to shown image to full picture. With 500 pixels shown for 2000, shown x = 125
// becomes 500. When a size is missing, the point stays in shown-image coordinates, or in client
// coordinates without a view.
POINT CSetPreviewLocationTool::ClientToFull(POINT client) const
{
    POINT p = view ? view->ClientToImage(client) : client;
    const CDIBPtr shown = view ? view->GetImage() : CDIBPtr();
    if (shown.IsNull() || fullWidth == 0 || fullHeight == 0 || shown->GetWidth() == 0 || shown->GetHeight() == 0)
        return p;
    return POINT{MulDiv(p.x, fullWidth, shown->GetWidth()), MulDiv(p.y, fullHeight, shown->GetHeight())};
}

RECT CSetPreviewLocationTool::FullToClient(const RECT& full) const
{
    RECT r = full;
    const CDIBPtr shown = view ? view->GetImage() : CDIBPtr();
    // MulDiv returns -1 for a zero divisor, so unset full sizes skip the scaling. Otherwise it
    // rounds, and a trip there and back through ClientToFull need not be exact.
    if (!shown.IsNull() && fullWidth != 0 && fullHeight != 0)
    {
        const int dw = shown->GetWidth(), dh = shown->GetHeight();
        r = RECT{MulDiv(full.left, dw, fullWidth), MulDiv(full.top, dh, fullHeight), MulDiv(full.right, dw, fullWidth),
                 MulDiv(full.bottom, dh, fullHeight)};
    }
    return view ? view->ImageRectToClient(r) : r;
}

// More than a getter: it shifts the rectangle into the picture and writes the resulting centre
// back to centreU and centreV.
RECT CSetPreviewLocationTool::GetPreviewRect()
{
    if (!view || view->GetImage().IsNull())
        return RECT{0, 0, 0, 0};
    // Limiting the size to the picture first means that a shift off one edge cannot push the
    // rectangle over the opposite one. With a full width of 1000, a preview of 200 and centreU =
    // 0.05, left is -50; the shift gives 0 to 200 and centreU becomes 0.1.
    const int w = std::min(previewWidth, fullWidth), h = std::min(previewHeight, fullHeight);
    // Rounded half away from zero.
    LONG left = static_cast<LONG>(std::round(fullWidth * centreU - w * 0.5));
    LONG top = static_cast<LONG>(std::round(fullHeight * centreV - h * 0.5));
    RECT r{left, top, left + w, top + h};
    if (r.left < 0)
        OffsetRect(&r, -r.left, 0);
    if (r.top < 0)
        OffsetRect(&r, 0, -r.top);
    if (r.right > fullWidth)
        OffsetRect(&r, fullWidth - r.right, 0);
    if (r.bottom > fullHeight)
        OffsetRect(&r, 0, fullHeight - r.bottom);
    if (fullWidth > 0)
        centreU = (r.left + r.right) * 0.5 / fullWidth;
    if (fullHeight > 0)
        centreV = (r.top + r.bottom) * 0.5 / fullHeight;
    return r;
}

RECT CSetPreviewLocationTool::GetOutlineClientRect() { return FullToClient(GetPreviewRect()); }

void CSetPreviewLocationTool::SetCentre(double u, double v)
{
    // The old outline must be taken before the centre changes, or its pixels would stay on screen.
    const RECT before = GetOutlineClientRect();
    centreU = u;
    centreV = v;
    // This call also clamps the new centre, so the notification below carries the corrected values
    // and not the raw u and v.
    const RECT after = GetOutlineClientRect();
    if (view && view->m_hWnd)
    {
        RECT both{};
        UnionRect(&both, &before, &after);
        // The dark outline reaches the column r.right and the row r.bottom, which lie outside the
        // rectangle itself, so the area to repaint needs a margin.
        InflateRect(&both, kPreviewOutlineMargin, kPreviewOutlineMargin);
        view->InvalidateRect(&both, FALSE);
        view->UpdateWindow();
    }
    double centre[2] = {centreU, centreV};
    Notify(kPreviewCentreSet, centre);
}

// Takes full-picture pixels: x = 500 of 2000 gives u = 0.25. Without a picture or full size
// nothing changes and nobody is notified.
void CSetPreviewLocationTool::SetCentreAt(int x, int y)
{
    if (!view || view->GetImage().IsNull() || fullWidth == 0 || fullHeight == 0)
        return;
    SetCentre(static_cast<double>(x) / fullWidth, static_cast<double>(y) / fullHeight);
}

bool CSetPreviewLocationTool::OnPicture(int x, int y) const
{
    const CDIBPtr shown = view ? view->GetImage() : CDIBPtr();
    if (shown.IsNull())
        return false;
    const POINT p = view->ClientToImage(POINT{x, y});
    return p.x >= 0 && p.y >= 0 && p.x <= shown->GetWidth() - 1 && p.y <= shown->GetHeight() - 1;
}

int CSetPreviewLocationTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    if (!OnPicture(x, y))
        return 0;
    dragging = true;
    // Capture keeps the moves and the release coming when the drag leaves the window.
    if (view->m_hWnd)
        ::SetCapture(view->m_hWnd);
    const POINT full = ClientToFull(POINT{x, y});
    SetCentreAt(full.x, full.y);
    return 1;
}

// Positions off the picture are accepted during a drag; the clamping in GetPreviewRect stops the
// outline at the edge.
int CSetPreviewLocationTool::OnMouseMove(UINT flags, int x, int y)
{
    (void)flags;
    if (!dragging)
        return 0;
    const POINT full = ClientToFull(POINT{x, y});
    SetCentreAt(full.x, full.y);
    return 1;
}

int CSetPreviewLocationTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags, (void)x, (void)y;
    if (!dragging)
        return 0;
    dragging = false;
    if (view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
    return 1;
}

int CSetPreviewLocationTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd)
        return 0;
    // The cursor message carries no coordinates, so the position is fetched from the system in
    // screen units and converted.
    POINT at{};
    GetCursorPos(&at);
    view->ScreenToClient(&at);
    SetCursor(LoadCursorW(nullptr, OnPicture(at.x, at.y) ? IDC_CROSS : IDC_ARROW));
    return 1;
}

void CSetPreviewLocationTool::DrawOutline(HDC dc)
{
    // A preview covering the whole picture needs no outline. Both dimensions must cover it: 300 x
    // 50 on a 200 x 100 picture is still drawn.
    if (previewWidth >= fullWidth && previewHeight >= fullHeight)
        return;
    const RECT r = GetOutlineClientRect();
    // DrawRectangle includes its far edge, hence the 1 taken off. For 10 to 20, w is 9: the light
    // line spans 10 to 19 and the dark one 11 to 20.
    const INT w = static_cast<INT>(r.right - r.left - 1), h = static_cast<INT>(r.bottom - r.top - 1);
    Gdiplus::Graphics g(dc);
    Gdiplus::Pen dark(Gdiplus::Color(0x64000000), 1.0f), light(Gdiplus::Color(0x64FFFFFF), 1.0f);
    g.DrawRectangle(&dark, static_cast<INT>(r.left + 1), static_cast<INT>(r.top + 1), w, h);
    g.DrawRectangle(&light, static_cast<INT>(r.left), static_cast<INT>(r.top), w, h);
}

int CSetPreviewLocationTool::OnPaint()
{
    // Returning before BeginPaint leaves the update region untouched, so the paint message can
    // still be handled elsewhere.
    if (!view || !view->m_hWnd || view->GetEditImage().IsNull())
        return 0;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view->m_hWnd, &ps);
    // The picture goes first because the translucent outline is blended over it.
    view->PaintEditImage(CDC::FromHandle(dc), ps.rcPaint);
    DrawOutline(dc);
    EndPaint(view->m_hWnd, &ps);
    return 1;
}
