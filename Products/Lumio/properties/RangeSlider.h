// The audio editor's slider (`CMyMacSliderCtrl`): a trackbar that paints its
// own channel and thumb in a soft bevelled look, jumps to the clicked place
// instead of paging, and marks a range with the right button.
//
//     CMyMacSliderCtrl slider;
//     slider.SubclassDlgItem(3878, this);   // a dialog's trackbar
//     slider.SetRange(0, 49);
//
// Left button: press, drag and release set the position under the pointer,
// each posting WM_HSCROLL (TB_THUMBTRACK, on release also TB_THUMBPOSITION)
// to the parent. Right button: pressed and released (moved or not) marks the
// range between the two places (TBM_SETSEL) and posts kRangeMarked to the
// parent. The middle button and the wheel do nothing.
//
// User-interface thread.
#pragma once

#include "Platform/mfc/CommonControls.h"

class CMyMacSliderCtrl : public CSliderCtrl
{
public:
    // Posted to the parent once a range is marked (wParam: the control id).
    static constexpr UINT kRangeMarked = WM_USER + 1;
    // The derived colours' step from the face colour.
    static constexpr int kColorStep = 51;

    CMyMacSliderCtrl();
    ~CMyMacSliderCtrl() override;

    void SetChannelColor(COLORREF color);
    void SetFaceColor(COLORREF color);
    void SetSelectionColor(COLORREF color);
    COLORREF GetFaceColor() const { return faceColor; }
    // The face of a pressed thumb: each channel above 50 taken down by 51.
    static COLORREF Darker(COLORREF color);
    static COLORREF Lighter(COLORREF color);
    // The position under a client x (while marking with the pointer moving:
    // to the nearest step).
    int PositionAt(int x, bool nearest) const;
    bool IsThumbPressed() const { return dragging; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MakePens();
    void FreePens();
    void Paint(HDC dc);
    void PaintChannel(HDC dc);
    void PaintThumb(HDC dc);
    void Track(int x, bool release);

    COLORREF channelColor, faceColor, selectionColor;
    COLORREF light1 = 0, light2 = 0, dark = 0, midShadow = 0, midFace = 0, highlight = 0;
    // light 1, light 2, face, dark, dark, mid shadow, mid face, highlight
    HPEN pens[8] = {};
    int anchor = 0, end = 1;
    bool dragging = false, marking = false, markMoved = false;
};
