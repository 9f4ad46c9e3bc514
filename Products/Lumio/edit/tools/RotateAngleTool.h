// CRotateAngleTool: the straighten and rotate panels' line. It shows the
// whole picture fitted into the view and lets the user draw a line; on the
// release it reports the line's angle in degrees (notification 6: between
// -90 and 90, 90 for a vertical line, y growing downwards, the same angle
// whichever way the line was drawn). User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Common/imaging/DIB.h"

inline constexpr int kRotateAngleDrawn = 6; // data: double, degrees
// cursorMode: the two rotate cursors, a cross, or off.
enum RotateCursorMode : int
{
    kRotateCursorClockwise = 0,   // icon 26132
    kRotateCursorAnticlockwise = 1, // icon 26131
    kRotateCursorCross = 2,
    kRotateCursorOff = 3,
};
inline constexpr UINT kRotateIconClockwise = 26132;
inline constexpr UINT kRotateIconAnticlockwise = 26131;
inline constexpr POINT kRotateHotSpot{16, 16};
inline constexpr int kRotateLineMargin = 3;

class CRotateAngleTool : public CEditViewTool
{
public:
    CRotateAngleTool();
    ~CRotateAngleTool() override;

    void SetView(CEditDIBView* newView) override;
    // On: the view's picture (or the engine's rendered edit picture) shown
    // fitted and the line drawn; off: the view paints itself.
    void SetImage(BOOL on);
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    int OnPaint() override;

    // The angle of a line from `from` to `to` in client pixels.
    static double AngleOf(POINT from, POINT to);
    // Where the picture is drawn fitted into a client area: scale 1 above
    // 0.9999, centred.
    static RECT FittedRect(SIZE picture, SIZE client);
    void PaintInto(HDC dc, const RECT& client);
    bool IsActive() const { return active != 0; }
    CDIBPtr GetPicture() const { return picture; }
    POINT GetStart() const { return start; }
    POINT GetEnd() const { return end; }
    HCURSOR GetCursorOfMode(int mode) const;

    int cursorMode = kRotateCursorOff; // the panel writes it before SetImage

private:
    void InvalidateLine();

    CEditDIBView* view = nullptr;
    int dragging = 0;
    POINT start{0, 0}, end{0, 0};
    int active = 0;
    CDIBPtr picture;
    HCURSOR cursors[2] = {}; // icons 26132, 26131
};
