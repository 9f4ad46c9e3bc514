// The viewer's picture view: the image view with the viewer's gestures.
// The zoom tool's click zooms in at the point and its right click out; a
// rubber band that ends zooms to it with the zoom tool (Shift and a drag);
// a double click outside the zoom tool goes back to the browser; a press
// gives the viewer's frame the keys. The middle button reaches the frame
// as the view's NM_CLICK.
//
// User-interface thread only, as ImageView.
#pragma once

#include "Common/imaging/ImageView.h"

#include <functional>

namespace viewer
{
struct PictureViewHandlers
{
    std::function<void(int x, int y)> zoomInAt; // client point of the zoom tool's click
    std::function<void()> zoomOut;
    std::function<void()> selectionEnded;
    std::function<void()> doubleClick;
    std::function<void()> pressed;
    // After each paint: what the frame draws over the picture (its captions), client coordinates.
    std::function<void(HDC dc, const RECT& client)> paintOver;
};

class CViewerPictureView : public ImageView
{
public:
    CViewerPictureView(HINSTANCE module, HWND parent, PictureViewHandlers handlers);

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(int x, int y, UINT keys) override;
    void OnLButtonUp(int x, int y, UINT keys) override;
    void OnSelectionFinished() override;
    void Paint(const PAINTSTRUCT& ps, HDC hdc) override;

private:
    PictureViewHandlers handlers;
};
} // namespace viewer
