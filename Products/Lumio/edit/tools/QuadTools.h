// Two edit-view tools that edit a quadrilateral over the picture.
//
// CFreeAngleCropTool: the rotatable crop quadrilateral of a panel. The panel
// keeps eight points (corners 0, 2, 4, 6 in drawing order, the edge
// midpoints between them) in normalised picture coordinates (v growing
// upwards) and hands the tool a pointer to them (option 0); the tool
// hit-tests them and reports what the user does: 15 a new quadrilateral's
// first corner, 14 a point dragged, 13 the whole moved, 12 a rotation step
// (radians, counter-clockwise positive), 16 the end of a gesture.
//
// CPerspectiveTool: its own quadrilateral in image pixels (the selection's
// bounds or the whole picture at first): corners dragged freely (kept short
// of their neighbours and refused when both diagonals would turn over),
// midpoints dragged perpendicular to their edge; 7 after every change.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

#include <array>

// ---- the free-angle crop ----------------------------------------------------------------------------------------
inline constexpr int kQuadRotated = 12;    // double*: the step in radians
inline constexpr int kQuadMoved = 13;      // two doubles: (du, dv)
inline constexpr int kQuadPointMoved = 14; // QuadPointMove
inline constexpr int kQuadStarted = 15;    // two doubles: the first corner
inline constexpr int kQuadGestureEnded = 16;
// SetOption's ids.
inline constexpr int kOptionQuadPoints = 0; // value: QuadPoint[8]
inline constexpr int kOptionQuadExists = 1;
inline constexpr int kOptionQuadRestart = 2;
// Cursor resources: a new quadrilateral, and rotation by direction.
inline constexpr UINT kCursorNewQuad = 27193;
inline constexpr UINT kCursorRotateEast = 27217, kCursorRotateSouth = 27218, kCursorRotateWest = 27219,
                      kCursorRotateNorth = 27220, kCursorRotateNorthEast = 27221, kCursorRotateSouthEast = 27222,
                      kCursorRotateSouthWest = 27223, kCursorRotateNorthWest = 27224;
inline constexpr double kQuadStartOffset = 0.01;
inline constexpr int kQuadHitBefore = 7, kQuadHitAfter = 8; // a point's zone: X - 7 to X + 8

struct QuadPoint
{
    double u = 0, v = 0;
};

struct QuadPointMove
{
    double u = 0, v = 0;
    int index = 0;
};

class CFreeAngleCropTool : public CEditViewTool
{
public:
    CFreeAngleCropTool() = default;
    ~CFreeAngleCropTool() override = default;

    void SetView(CEditDIBView* newView) override { view = newView; }
    void SetActive(BOOL on) override { active = on != FALSE; }
    void SetOption(int id, const void* value) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // A client point in the tool's normalised coordinates.
    QuadPoint Normalise(int x, int y) const;
    // The first point 0-7 whose zone holds (u, v), -1 for none (a midpoint
    // is set to the middle of its corners before it is tested).
    int FindHandle(double u, double v);
    QuadPoint GetQuadCentre() const;
    // The rotation cursor's resource for a point around the centre.
    UINT GetRotateCursor(double u, double v) const;
    bool IsRotating() const { return rotating; }
    bool IsMoving() const { return moving; }
    int GetActiveHandle() const { return activeHandle; }
    bool IsQuadStarted() const { return quadStarted; }

private:
    POINT PixelOf(double u, double v) const;
    bool InsideQuad(double u, double v) const;

    CEditDIBView* view = nullptr;
    bool active = false;
    QuadPoint* quad = nullptr;
    bool rotating = false, moving = false;
    int activeHandle = -1;
    QuadPoint lastPoint;
    double lastAngle = 0;
    bool quadStarted = false;
};

// ---- the perspective quadrilateral ------------------------------------------------------------------------------
inline constexpr int kPerspectiveChanged = 7;
inline constexpr int kPerspectiveHitHalf = 4;
inline constexpr COLORREF kPerspectiveHandleFill = RGB(255, 200, 0);

struct PerspectivePoint
{
    int x = 0, y = 0;
    bool movable = false;
};

class CPerspectiveTool : public CEditViewTool
{
public:
    // The points in drawing order.
    enum Point : int
    {
        kTopLeft = 0,
        kTopMiddle = 1,
        kTopRight = 2,
        kRightMiddle = 3,
        kBottomRight = 4,
        kBottomMiddle = 5,
        kBottomLeft = 6,
        kLeftMiddle = 7,
    };

    CPerspectiveTool() = default;
    ~CPerspectiveTool() override;

    void SetView(CEditDIBView* newView) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnKillFocus(CWnd* newFocus) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override { return 0; }
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void DrawOverlay(CDC* dc) override;
    void Reset() override;

    // Top-left, top-right, bottom-right, bottom-left.
    const std::array<POINT, 4>& GetCorners();
    // The engine's source picture's rectangle; empty without one.
    void GetImageRect(RECT* out) const;
    const std::array<PerspectivePoint, 8>& GetPoints() const { return points; }
    bool IsFromSelection() const { return fromSelection; }
    bool IsDragging() const { return dragging; }
    // 1 top middle, 2 left middle, 3 right middle, 4 bottom middle, 5 a corner, 0 none.
    int GetCursorZone(int x, int y);
    // Whether the corners with the dragged one at `pt` make a quadrilateral
    // that has not turned over.
    bool IsQuadValid(int corner, POINT pt) const;
    POINT ClampCorner(int corner, POINT pt) const;

private:
    int HitPoint(int x, int y) const;
    void SetCornersFrom(const RECT& r);
    void RecomputeMidpoints();
    void MoveEdge(int index, int x, int y);
    void EndDrag();

    CEditDIBView* view = nullptr;
    bool dragging = false;
    bool fromSelection = false;
    std::array<PerspectivePoint, 8> points{};
    std::array<POINT, 4> corners{};
    PerspectivePoint* dragPoint = nullptr;
    int dragIndex = -1;
    int cursorZone = 0;
};
