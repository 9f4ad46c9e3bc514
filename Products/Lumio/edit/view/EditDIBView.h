// CEditDIBView: the window edit mode, develop mode, the before/after bar and
// the batch dialogs show a picture in. A CLayerView that adds one current
// interactive tool (CEditViewTool) seeing every mouse, cursor, focus and
// paint event first; an edit image (the engine's rendered preview, painted by
// the view itself, offset and stretched while a newer render is pending); a
// link to the edit engine (a scroll or resize asks it to render again; in
// develop mode a pan shows the main view until the button comes up); a linked
// partner view that scrolls along; a caption box; the filter grid over the
// picture (hidden while it scrolls); and a wheel hook that
// brings the wheel to the view's tool while the pointer is over the view,
// wherever the keyboard focus is (one hook in the process at most).
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/LayerView.h"

class IEditEngine;
class CEditViewTool;
class CFilterGrid;

// Cursor resources of the hand shown over a scrollable picture without an engine.
inline constexpr UINT kOpenHandCursor = 26162;
inline constexpr UINT kClosedHandCursor = 26163;

class CEditDIBView : public CLayerView
{
public:
    CEditDIBView();
    ~CEditDIBView() override;

    void SetEditMgr(IEditEngine* engine) { editMgr = engine; }
    // The grid drawn over the picture (not owned; the engine makes it).
    void SetGrid(CFilterGrid* newGrid) { grid = newGrid; }
    CFilterGrid* GetGrid() const { return grid; }
    IEditEngine* GetEditMgr() const { return editMgr; }
    // Stores the tool (not owned) and tells it the view.
    void SetTool(CEditViewTool* newTool);
    CEditViewTool* GetTool() const { return tool; }

    // The engine's rendered picture with where it starts (at image column
    // and row 0, or at the first visible one) and whether it was rendered at
    // the current zoom; an empty picture gives the painting back to the layer
    // view. Returns 1.
    int SetImage(CDIBPtr picture, int fullWidth, int fullHeight, int exactZoom);
    CDIBPtr GetEditImage() const { return editImage; }
    bool HasImage() const { return !editImage.IsNull(); }
    int GetImageWidth() const { return image.IsNull() ? 0 : image->GetWidth(); }
    int GetImageHeight() const { return image.IsNull() ? 0 : image->GetHeight(); }
    void SetRenderZoom(int num, int den);
    void SetZoomRatio(int num, int den, BOOL resizeCursor);
    void SetImageScale(double sx, double sy);
    void SetCentreScaled(bool on) { centreScaled = on ? 1 : 0; }
    // Scrolls; without `syncLinked` the partner view stays.
    void ScrollBy(int dx, int dy, BOOL syncLinked);
    void ScrollBy(int dx, int dy) override;
    void SetCaption(const WCHAR* caption);
    void ShowCaption(BOOL on);
    void SetLinkedView(CEditDIBView* view) { linkedView = view; }
    CEditDIBView* GetLinkedView() const { return linkedView; }
    void SetSecondary(BOOL on) { isMainView = on ? 0 : 1; }
    void SetWheelHook(BOOL on) { wheelHook = on ? 1 : 0; }
    void SetPaintAllowed(BOOL on) { paintAllowed = on ? 1 : 0; }
    void SetPaintEnabled(BOOL on) { paintEnabled = on ? 1 : 0; }
    bool IsNavigating() const { return navigating != 0; }
    void SetNavigating(bool on) { navigating = on ? 1 : 0; }
    // Steps 4a-4k of the painting into a DC (a tool that paints the view
    // itself has the edit image drawn first).
    void PaintEditImage(CDC* paintDC, RECT paintRect);
    // Starts a pan at a client point (the develop navigation's main view).
    void StartPanAt(int x, int y);

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnPaint() override;
    // The tool's handles over a picture shown as layers (the viewer's edit mode).
    void PaintOverlay(HDC dc) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    // The tool's answer; 0 without a tool.
    int OnMouseWheel(UINT flags, short delta, int screenX, int screenY);

    // The view the process's wheel hook serves (null: none installed).
    static CEditDIBView* HookedView();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT OnMouseLeave() override;

private:
    bool SpacePanning() const;
    bool DrawingToolTakesMouse() const;
    bool ScrollDuringDevelop(bool horizontal, UINT code, UINT pos, CScrollBar* bar);
    void InstallWheelHook();
    static void RemoveWheelHook();
    void HandOrArrow(UINT cursorId);
    // The memory bitmap the edit image is composed in, kept between paints
    // while the client keeps its size (making and clearing a screen-sized
    // bitmap on every preview cost more than drawing the picture into it).
    HDC BackBuffer(HDC screen, int width, int height);
    void ReleaseBackBuffer();

    CDIBPtr editImage;
    // Where the last paint drew the edit image, and how: a new image drawn
    // the same way repaints only that rectangle (the background beside it
    // stays as painted).
    struct DrawnLayout
    {
        int width = 0, height = 0, clientWidth = 0, clientHeight = 0, zoomNum = 0, zoomDen = 0, renderNum = 0,
            renderDen = 0, exact = 0, fullWidth = 0, fullHeight = 0, centred = 0;
        int scrollX = 0, scrollY = 0;
        double scaleX = 0.0, scaleY = 0.0, imageZoom = 0.0;
        // The message over the view, which may reach beyond the picture.
        bool messageShown = false;
        std::u16string message;
        bool operator==(const DrawnLayout&) const = default;
    };
    DrawnLayout CurrentLayout() const;
    DrawnLayout drawnLayout;
    RECT drawnRect{};
    HDC backDC = nullptr;
    HBITMAP backBitmap = nullptr;
    HGDIOBJ backDisplaced = nullptr;
    int backWidth = 0, backHeight = 0;
    int editImageFullWidth = 0;
    int editImageFullHeight = 0;
    int editImageExactZoom = 0;
    int centreScaled = 0;
    HCURSOR handCursor = nullptr;
    int renderZoomNum = 1, renderZoomDen = 1;
    IEditEngine* editMgr = nullptr;
    CEditDIBView* linkedView = nullptr;
    CEditViewTool* tool = nullptr;
    CFilterGrid* grid = nullptr;
    std::u16string caption;
    int isMainView = 1;
    UINT viewLastMoveFlags = 0;
    int viewLastMoveX = -1, viewLastMoveY = -1;
    double scaleX = 1.0, scaleY = 1.0;
    double imageZoom = 0.0;
    int showCaption = 0;
    int paintAllowed = 1;
    int wheelHook = 0;
    int viewMouseTracked = 0;
    int paintEnabled = 1;
    int navigating = 0;
};
