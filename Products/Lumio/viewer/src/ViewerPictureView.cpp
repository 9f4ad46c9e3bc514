// The viewer's picture view.
#include "ViewerPictureView.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"

#include <utility>

namespace viewer
{
// Takes the handlers by value and moves them in. A handler may be left empty, so each one is
// tested before it is called.
CViewerPictureView::CViewerPictureView(HINSTANCE module, HWND parent, PictureViewHandlers h)
    : ImageView(module, parent), handlers(std::move(h))
{
}

LRESULT CViewerPictureView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDBLCLK:
        if (!IsZoomMode() && handlers.doubleClick)
        {
            handlers.doubleClick();
            return 0;
        }
        break;
    case WM_RBUTTONUP:
        // The zoom tool's right click steps out.
        if (IsZoomMode() && !selecting && handlers.zoomOut)
        {
            handlers.zoomOut();
            return 0;
        }
        break;
    default: break;
    }
    return ImageView::WindowProc(hwnd, message, wParam, lParam);
}

void CViewerPictureView::OnLButtonDown(int x, int y, UINT keys)
{
    // Told before the base class acts on the press.
    if (handlers.pressed)
        handlers.pressed();
    ImageView::OnLButtonDown(x, y, keys);
}

void CViewerPictureView::OnLButtonUp(int x, int y, UINT keys)
{
    // Read before the base class handles the release, which may end a rubber band and change
    // selecting. Read afterwards, the end of a drag could pass for a click.
    const bool click = IsZoomMode() && !selecting;
    ImageView::OnLButtonUp(x, y, keys);
    if (click && handlers.zoomInAt)
        handlers.zoomInAt(x, y);
}

void CViewerPictureView::OnSelectionFinished()
{
    if (handlers.selectionEnded)
        handlers.selectionEnded();
}
void CViewerPictureView::Paint(const PAINTSTRUCT& ps, HDC hdc)
{
    // The base class paints first, so that what paintOver draws lands on top of the picture.
    ImageView::Paint(ps, hdc);
    if (handlers.paintOver)
    {
        RECT client{};
        // The handler gets the whole client area, not just the part being repainted.
        GetClientRect(GetWindow(), &client);
        handlers.paintOver(hdc, client);
    }
}
} // namespace viewer
