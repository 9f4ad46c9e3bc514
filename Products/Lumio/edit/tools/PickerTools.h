// The point and colour pickers of the edit view: a panel takes a point
// (CPointSelectTool: the point under the mouse as fractions of the picture)
// or a colour (CColorSelectTool, the eyedropper: the colour under the mouse,
// averaged, with the small CColorSelectInfo window that can show three
// channel values) from the picture.
//
//     CPointSelectTool tool;
//     view.SetTool(&tool);      // the host
//     tool.Attach(&panel);      // notifications 4, 21, 22 with two doubles
//     tool.SetActive(TRUE);
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Common/imaging/DIB.h"

// Notifications of the point picker (data: two doubles, x / width and
// 1 - y / height of the picture point).
inline constexpr int kPointPicked = 4;  // pressed, or moved with the button down, or PickCentre
inline constexpr int kPointHovered = 21; // moved without a button while trackHover is set
inline constexpr int kPointReleased = 22;
// Notifications of the colour picker (data: blue, green, red bytes; in
// sample mode 4 four 16-bit values of the 64-bit pixel in memory order).
inline constexpr int kColourPicked = 1;  // sampled with the button down after a press in the view
inline constexpr int kColourHovered = 8; // sampled otherwise
// The colour picker's cursors (icon resources, hot spot (5, 25)).
inline constexpr UINT kPickerIconGrey = 26100;  // pick mode 2
inline constexpr UINT kPickerIconBlack = 26101; // pick mode 4
inline constexpr UINT kPickerIcon = 26104;      // pick modes 1 and 3
inline constexpr POINT kPickerHotSpot{5, 25};
// Where the info window stands from the cursor.
inline constexpr POINT kInfoOffset{24, -31};
// SetOption's id for keepCursor.
inline constexpr int kOptionKeepCursor = 0;

class CPointSelectTool : public CEditViewTool
{
public:
    CPointSelectTool() = default;
    ~CPointSelectTool() override = default;

    void SetView(CEditDIBView* newView) override { view = newView; }
    void SetActive(BOOL on) override { active = on ? 1 : 0; }
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    // Notifies 4 with the centre of the view's client area; 0 without a view.
    int PickCentre();
    int IsActive() const { return active; }

    int trackHover = 0; // the effects browser sets it

private:
    // The point's fractions; false when it lies off the picture.
    bool Fractions(int x, int y, double out[2]) const;
    bool NotifyAt(int code, int x, int y);

    CEditDIBView* view = nullptr;
    int active = 0;
};

// The colour information window: a layered pop-up whose red (255, 0, 0) is
// transparent, with a swatch of the colour and three bands with the values.
class CColorSelectInfo : public CWnd
{
public:
    CColorSelectInfo() = default;
    ~CColorSelectInfo() override = default;
    // The pop-up (hidden), owned by `parent`.
    BOOL CreateInfo(CWnd* parent);
    // Stores the values; hidden when any is negative, else repainted at once.
    void ShowValues(int r, int g, int b);
    int GetRed() const { return red; }
    int GetGreen() const { return green; }
    int GetBlue() const { return blue; }
    bool HasValues() const { return red >= 0 && green >= 0 && blue >= 0; }
    // The swatch's colour: red 254 in place of pure red, which is the key.
    static COLORREF SwatchColour(int r, int g, int b);
    // Paints the window into a DC of its client size.
    void PaintInto(HDC dc, const RECT& client) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int red = -1, green = -1, blue = -1;
};

class CColorSelectTool : public CEditViewTool
{
public:
    CColorSelectTool();
    ~CColorSelectTool() override;

    void SetView(CEditDIBView* newView) override { view = newView; }
    void SetPickMode(int mode) override { pickMode = mode; }
    int GetPickMode() override { return pickMode; }
    void SetSampleMode(int mode) override { sampleMode = mode; }
    int GetSampleMode() override { return sampleMode; }
    void SetOption(int id, const void* value) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseLeave() override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    // The panel's values in the info window.
    void ShowValues(int r, int g, int b);

    CColorSelectInfo& GetInfo() { return info; }
    int IsKeepingCursor() const { return keepCursor; }
    HCURSOR GetCursorOfMode(int mode) const;

    // The colour at an image point of a picture: in sample mode 4 the 16-bit
    // words (distance-weighted over 7 x 7 when `average`), else blue, green,
    // red (the 3 x 3 mean when `average`). False off the picture.
    static bool Sample(const CDIB& picture, POINT at, int mode, bool average, WORD words[4], BYTE bgr[3]);

private:
    void SampleAt(UINT flags, int x, int y);

    CEditDIBView* view = nullptr;
    int pickMode = 0;
    HCURSOR cursors[3] = {}; // icons 26100, 26104, 26101
    int sampleMode = kSample8Bit;
    int keepCursor = 0;
    CColorSelectInfo info;
    int pressed = 0;
    int lastX = 0, lastY = 0;
};
