// The navigator buttons: pressed, they ask their parent to open the
// "SurveyWindow" navigator under the pointer (1025), released to close it
// (1026); while held they pass the pointer's moves on to the navigator as if
// it were dragging its frame there. CSurveyButton is the viewer pane's,
// CSurveyButtonEx the batch bar's (a shaded button).
#pragma once

#include "Common/ui/ShadeButtonST.h"
#include "Common/imaging/DIB.h"
#include "Common/ui/VorButtonST.h"

inline constexpr UINT kNavigatorOpen = WM_USER + 1;   // 1025
inline constexpr UINT kNavigatorClose = WM_USER + 2;  // 1026

// The mouse handling both buttons share.
struct NavigatorDrag
{
    POINT origin{0, 0};     // the navigator's point under the press point
    POINT pressPoint{0, 0};
    HWND navigatorWnd = nullptr;

    // Press, release and move of the button's window; the button then
    // carries on with its own handling.
    void Press(HWND button, int x, int y);
    void Release(HWND button);
    void Move(int x, int y) const;
    void OffsetPressPoint(int dx, int dy)
    {
        pressPoint.x += dx;
        pressPoint.y += dy;
    }
};

class CEditDIBView;

// Opens the "SurveyWindow" navigator (made once, kept in `navigatorWnd`) over
// the view's picture so that the point of it under the pointer is the view's
// visible part; the window is kept above `limitBottom` (screen y) and below
// the screen's top, moving the pointer with it, starts its frame drag there
// and hands the mouse to the button that opened it. `owner` hears the
// navigator's 1046 and 1050. False when there is nothing to show.
bool OpenNavigatorWindow(HWND owner, CEditDIBView& view, CDIBPtr picture, HWND& navigatorWnd, NavigatorDrag& drag,
                         HWND button, int limitBottom);

class CSurveyButton : public CVorButtonST
{
public:
    void OffsetPressPoint(int dx, int dy) { drag.OffsetPressPoint(dx, dy); }
    // Tells the parent to close the navigator when it is shown.
    void CloseNavigator();
    NavigatorDrag drag;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSurveyButtonEx : public CShadeButtonST
{
public:
    void OffsetPressPoint(int dx, int dy) { drag.OffsetPressPoint(dx, dy); }
    NavigatorDrag drag;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
