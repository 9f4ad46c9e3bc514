// The levels strip under a histogram: three triangular markers (black point,
// middle point, white point) on a scale of 0..maxValue. The middle marker's
// place between the other two is a gamma on a logarithmic scale from 10 down
// to 0.1. The parent hears of every move, double-click and context-menu
// request by sent messages:
//   wParam: midValue in the high word, keepRatio in the low word;
//   lParam: the marker's value in the high word, the marker (1 black,
//           2 middle, 3 white; 0 none) in the low word.
//
//     m_levels.CreateInPlaceOf(GetDlgItem(IDC_LEVELS_PLACE), IDC_LEVELS);
//     m_levels.SetMarkers(0, 255, 1.0);
#pragma once

#include "Platform/mfc/Wnd.h"

inline constexpr UINT WM_MARKER_MOVED = 0x500;       // 1280
inline constexpr UINT WM_MARKER_DBLCLK = 0x501;      // 1281
inline constexpr UINT WM_MARKER_CONTEXTMENU = 0x502; // 1282

class CHistogramMarker : public CWnd
{
public:
    enum Marker
    {
        kNone = 0,
        kBlack = 1,
        kMiddle = 2,
        kWhite = 3,
    };

    CHistogramMarker();

    // Takes the placeholder's place in its parent (the placeholder is
    // destroyed). Refused when the strip is too narrow for its height
    // (no track between the end markers).
    BOOL CreateInPlaceOf(CWnd* placeholder, UINT id);

    // Stores and clamps one marker; with keepRatio the middle marker follows
    // a moved end marker. Returns the bound the clamp last used.
    int SetMarker(int marker, int value);
    // Black and white unclamped, the middle marker for the gamma (refused for
    // a gamma of 0 or less).
    void SetMarkers(int black, int white, double gamma);
    void SetGamma(double gamma);
    double GetGamma() const;

    int GetBlack() const { return blackValue; }
    int GetMiddle() const { return midValue; }
    int GetWhite() const { return whiteValue; }
    double GetMidRatio() const { return midRatio; }
    int GetDragMarker() const { return dragMarker; }

    // Geometry, fixed at creation.
    int XOfValue(int value) const;
    int ValueAtX(int x, int marker) const;
    int HitTest(CPoint point) const;

    // Set directly by an owner.
    BOOL keepRatio = TRUE;
    BOOL limitsOn = FALSE;
    int blackLimit = 255;
    int whiteLimit = 0;

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int Clamp(int marker);
    void Report(UINT message, int marker, int value);
    void RecomputeRatio();
    int& ValueOf(int marker);

    int maxValue = 255;
    int blackValue = 0;
    int midValue = 128;
    int whiteValue = 255;
    int dragMarker = kNone;
    double midRatio = 128.0 / 255.0;
    int markerHeight = 0;
    int markerBase = 0;
    int trackLeft = 0;
    int trackWidth = 0;
};
