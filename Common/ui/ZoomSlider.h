// The zoom strip of the mode and tab bars: a zoom-out button image, a slider,
// a zoom-in button image and, optionally, an editable percent combo box. In
// logarithmic mode the slider's position maps to a percentage on an
// exponential curve, so that small zooms get as much travel as large ones.
// The parent hears of every change the user makes with kZoomSliderChanged
// (wParam the strip's window) and reads GetZoom or GetPos.
//
//     m_zoom.SetLogarithmic(TRUE);
//     m_zoom.SetRange(2, 1600, 100);
//     m_zoom.Create(this, CRect(CPoint(x, y), m_zoom.GetIdealSize()), IDC_ZOOM);
#pragma once

#include "Common/ui/FlatComboBox.h"

#include "Platform/mfc/Wnd.h"

#include <memory>

inline constexpr UINT kZoomSliderChanged = WM_USER + 50;
inline constexpr UINT kZoomSliderCtrlId = 1813;
inline constexpr UINT kZoomComboId = 3042;
inline constexpr int kKeepZoomValue = -999999;

// The slider of the strip: a track and a 9-pixel thumb image. It tells its
// parent with WM_HSCROLL (wParam code | position << 16, lParam its window):
// SB_THUMBTRACK while dragging, SB_ENDSCROLL at the end.
class CZoomSliderCtrl : public CWnd
{
public:
    explicit CZoomSliderCtrl(int altImages = 0);
    ~CZoomSliderCtrl() override;
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);

    void SetRange(int minimum, int maximum);
    void SetPos(int position, BOOL notify);
    int GetPos() const { return m_pos; }
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetBkColor(COLORREF colour);
    void SetTrackFrameColor(COLORREF colour);
    void SetTrackFillColor(COLORREF colour);
    void SetEnabled(BOOL enabled);

    // Geometry for a client of width w and height h.
    int PixelOfPosition(int position, int width) const;
    int PositionOfPixel(int x, int width) const;
    CRect TrackRect(const CRect& client) const;
    CRect ThumbRect(const CRect& client) const;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

private:
    void Post(UINT code);

    int m_min = 0, m_max = 0, m_pos = 0;
    int m_pressX = 0, m_pressY = 0;
    bool m_dragging = false;
    bool m_jumped = false;
    COLORREF m_backgroundColor;
    COLORREF m_trackFillColor;
    COLORREF m_trackFrameColor;
    int m_thumbHeight = 16;
    int m_trackHeight = 5;
    HBITMAP m_thumbPressed = nullptr, m_thumbNormal = nullptr;
    HBITMAP m_thumbPressedDisabled = nullptr, m_thumbNormalDisabled = nullptr;
    int m_altImages;
    BOOL m_enabled = TRUE;
    int m_dragOffset = 0;
};

class CZoomSlider : public CWnd
{
public:
    explicit CZoomSlider(int altImages = 0);
    ~CZoomSlider() override;
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);

    // Before Create.
    void EnableZoomCombo(BOOL on) { m_showCombo = on; }
    void SetLogarithmic(BOOL on) { m_logarithmic = on; }
    void SetRange(int minimum, int maximum, int value);

    CSize GetIdealSize() const;
    int GetPos() const;
    // Moves the slider without telling anybody; the combo shows the zoom.
    void SetPos(int position);
    // The zoom of the current position, and the position of a zoom (logarithmic mapping).
    int GetZoom() const;
    int GetZoomAt(int position) const;
    int PositionFromZoom(int percent) const;
    // What the strip shows: the zoom in logarithmic mode, else the position.
    int GetDisplayedZoom() const;
    // Above 200 to tens, then above 1000 to hundreds.
    static int RoundZoom(int zoom);
    BOOL HasFocus() const;

    void SetBkColor(COLORREF colour);
    void SetEditBkColor(COLORREF colour);
    void SetEditTextColor(COLORREF colour);
    void SetTrackFillColor(COLORREF colour);
    void SetTrackFrameColor(COLORREF colour);
    void SetComboColors(const COLORREF colours[kComboColorCount]);
    void SetEnabled(BOOL on);

    CZoomSliderCtrl& GetSlider() { return m_slider; }
    CFlatComboBox* GetCombo() const { return m_combo.get(); }
    const CRect& GetZoomInRect() const { return m_zoomInRect; }
    const CRect& GetZoomOutRect() const { return m_zoomOutRect; }

protected:
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void FillComboList();
    void SetZoomText(int zoom);
    void ApplyComboText(bool typing);
    void Step(int direction, int positions);
    int FirstStep(int direction) const;
    void NotifyParent();
    void LoadImages();

    BOOL m_showCombo = TRUE;
    BOOL m_logarithmic = FALSE;
    CZoomSliderCtrl m_slider;
    HBITMAP m_zoomInImage = nullptr, m_zoomOutImage = nullptr;
    HBITMAP m_zoomInDisabledImage = nullptr, m_zoomOutDisabledImage = nullptr;
    HBRUSH m_backgroundBrush = nullptr, m_editBrush = nullptr;
    CRect m_zoomInRect, m_zoomOutRect;
    std::unique_ptr<CFlatComboBox> m_combo;
    int m_min = 0, m_max = 0;
    int m_value = -9999;
    COLORREF m_backgroundColor, m_editBackgroundColor, m_editTextColor;
    int m_repeatCount = 0;
    int m_altImages;
    BOOL m_enabled = TRUE;
    bool m_settingText = false;
};
