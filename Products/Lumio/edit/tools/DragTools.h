// Two edit-view tools that turn mouse input over the picture into data for
// a panel: CDragTool (the on-image adjustment of the lighting and colour
// panels: presses, drags, hovers and wheel turns as DragToolEvent records,
// notification 10) and CSelectionTool (an outline drawn freehand or point
// by point, filled into a mask of the picture's size, notification 9; in
// mode 3 a click reports the colour under the pointer, notification 1).
//
// An outline closes only at a point within kCloseDistance client pixels of
// where it began, in every direction. User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Common/imaging/DIB.h"

#include <vector>

// DragToolEvent kinds.
enum DragEventKind : int
{
    kDragStart = 0,
    kDragMove = 1,
    kDragEnd = 2,
    kDragHover = 4,
    kDragWheel = 5,
    kDragPress = 6,
    kDragDoubleClick = 7,
};
inline constexpr int kDragToolNotify = 10;

struct DragToolEvent
{
    int kind = 0;
    int pressX = 0, pressY = 0;
    double pressU = 0, pressV = 0;
    int x = 0, y = 0;
    double u = 0, v = 0;
    int flags = 0;
    int wheelDelta = 0;
};

class CDragTool : public CEditViewTool
{
public:
    CDragTool();
    ~CDragTool() override;

    void SetOptions(int dx, int dy) { threshold = SIZE{dx, dy}; }
    // Null: the standard arrow.
    void SetCursor(HCURSOR newCursor);
    HCURSOR GetCursor() const { return cursor; }
    SIZE GetThreshold() const { return threshold; }
    bool IsDragging() const { return dragging; }

    void SetView(CEditDIBView* newView) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnRButtonDown(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnRButtonUp(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override;
    int OnRButtonDblClk(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseWheel(UINT flags, short delta, int screenX, int screenY) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    int Press(UINT flags, int x, int y);
    void EndDrag(UINT flags, int x, int y);
    // Fills and sends one event; false without a picture.
    bool Send(int kind, UINT flags, POINT press, POINT at, int delta);

    CEditDIBView* view = nullptr;
    HCURSOR cursor = nullptr;
    bool dragging = false;
    POINT pressPoint{0, 0};
    SIZE threshold{1, 1};
};

// CSelectionTool's modes and notifications.
enum SelectionToolMode : int
{
    kOutlineFreehand = 0,
    kOutlinePointByPoint = 1,
    kOutlineColourPick = 3,
};
inline constexpr int kSelectionColourPicked = 1; // data: blue, green, red bytes
inline constexpr int kSelectionClosed = 9;       // data: CDIB* of the mask
inline constexpr int kOptionOutlineMode = 0;
// How near (client pixels, each direction) the start an outline closes.
inline constexpr int kCloseDistance = 54;
inline constexpr COLORREF kOutlinePen = RGB(255, 0, 0);
inline constexpr int kOutlinePenWidth = 2;

class CSelectionTool : public CEditViewTool
{
public:
    CSelectionTool() = default;
    ~CSelectionTool() override;

    void SetView(CEditDIBView* newView) override;
    void SetOption(int id, const void* value) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override;
    int OnPaint() override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    int GetMode() const { return mode; }
    bool IsOutlineOpen() const { return pathOpen; }
    const std::vector<POINT>& GetPoints() const { return points; }
    CDIBPtr GetMask() const { return mask; }
    // Whether a client point closes an outline begun at `start`.
    static bool ClosesAt(POINT start, int x, int y);
    // The colour at a client point of a view (3 x 3 mean unless zoomed in
    // beyond 2:1), black off the picture.
    static void PickColour(const CEditDIBView& view, int x, int y, BYTE bgr[3]);

private:
    void BeginOutline(int x, int y);
    void AddPoint(int x, int y);
    void CloseOutline(int x, int y);
    POINT ImagePointOf(int x, int y) const;
    void Abandon();

    CEditDIBView* view = nullptr;
    POINT startPoint{0, 0};
    POINT mousePoint{0, 0};
    CDIBPtr mask;
    bool pathOpen = false;
    std::vector<POINT> points;      // client points, for painting
    std::vector<POINT> imagePoints; // the outline in image points, from the start
    int mode = kOutlineFreehand;
};
