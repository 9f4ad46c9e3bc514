// The lighting curve control: the brightening curve (gains of 1 and more
// by local-maximum level, growing upwards from the middle) and the
// darkening curve (growing downwards) of the lighting filter, on a
// logarithmic gain axis, with the limit curves shaded, an optional strip of
// histograms and statistics below, and a hover mark that glides to the
// level under the mouse. The control is the curve model itself
// (CLCELightCurve): owners shape the curves through the model's operations
// and the control repaints after every change.
//
//     m_curves.CreateInPlace(GetDlgItem(27096), 27096);
//     m_curves.interactive = 1;
//     m_curves.ApplySchemeColors();
//
// CLCELightCurveCtl edits the curves itself while the user drags (left:
// brightening; right or Shift: darkening; each step re-applies the whole
// displacement since the press to the curves taken then) or turns the
// wheel, and tells its parent with WM_LCECURVE_EDIT (wParam the darkening
// flag, lParam 0). CLCELightTuneCurveCtl draws the same but reports each
// drag and wheel step as an LCECurveEdit record (lParam) and leaves the
// curves to its owner. Double clicks send WM_LCECURVE_PICK_BRIGHTENING
// (left) or WM_LCECURVE_PICK_DARKENING (right, or left with Shift), wParam
// the level.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/LightCurve.h"
#include "Platform/mfc/Wnd.h"

inline constexpr UINT WM_LCECURVE_EDIT = 0x500;             // 1280
inline constexpr UINT WM_LCECURVE_PICK_BRIGHTENING = 0x501; // 1281
inline constexpr UINT WM_LCECURVE_PICK_DARKENING = 0x502;   // 1282
inline constexpr LPCWSTR kLightCurveClass = u"LCELightCurveCtl";
inline constexpr UINT kLightCurvePlaceholder = 27096, kLightCurveCursor = 27147;
inline constexpr int kNoHover = -99;
inline constexpr UINT kCurveAnimationTimer = 1, kCurveAnimationMs = 30;

// The kinds of LCECurveEdit.
enum LCECurveEditKind : int
{
    kCurveEditBegin = 0,
    kCurveEditStep = 1,
    kCurveEditEnd = 2,
    kCurveEditWheel = 3,
    kCurveEditPick = 4,
};
struct LCECurveEdit
{
    int kind = 0;
    int darkening = 0; // non-zero: the darkening side
    int level = 0;     // 0..255
    int delta = 0;
};

// The colour slots (RGB) and what they paint.
enum LightCurveColor : int
{
    kCurveBackground = 0,
    kCurveLine = 1, // frame, curve edge, strip line, centre line
    kCurveFill = 2,
    kCurveLimitShade = 3,
    kCurveOverLimit = 4,
    kCurveHover = 5,
    kCurveHistogramA = 6,
    kCurveHistogramB = 7,
    kCurveAuxA = 8,
    kCurveAuxB = 9,
    kCurveStrip = 10,
    kCurveMeanA = 11,
    kCurveMeanB = 12,
    kCurveSpreadA = 13,
    kCurveSpreadB = 14,
    kCurveDeviationA = 15,
    kCurveDeviationB = 16,
    kCurveColorCount = 19,
};

class CLCELightCurveCtl : public CWnd, public CLCELightCurve
{
public:
    CLCELightCurveCtl();
    ~CLCELightCurveCtl() override;

    // Takes the placeholder's place (the placeholder is destroyed): a child
    // "Light Curves" with the id. False when the window cannot be made.
    BOOL CreateInPlace(CWnd* placeholder, int id);
    // Slots 0-5 from the edit panels' colours.
    void ApplySchemeColors();
    void SetAutoScale(BOOL on);
    void SetBrighteningScale(double gain);
    void SetDarkeningScale(double gain);
    // The levels under the mouse over the picture (each kept to 0..255).
    void SetHover(int brighteningLevel, int darkeningLevel);
    void ClearHover();
    void SetShowAuxHistograms(BOOL on);
    void SetShowHistograms(BOOL on);
    void SetShowStatistics(BOOL on);
    void SetShowLevelRamp(BOOL on) { showLevelRamp = on, Repaint(); }

    // The curve model told of a change: repaint, animate.
    void OnCurvesChanged() override;

    // ---- the control's own operations ----
    virtual void BeginEdit();
    virtual void Adjust(int darkening, int level, int delta);
    virtual void EndEdit();

    // One tick of the animation: whether anything moved.
    bool AnimationStep();
    // The automatic scales chosen from the curves (at each paint while autoScale is on).
    void FitScale();
    // The picture the control paints (512 columns, twice the height less 4
    // rows), before it is reduced into the client area; empty for a client
    // of 2 pixels or less.
    CDIBPtr MakePicture();
    // The level of a client x.
    int LevelAt(int x) const;

    int interactive = 0;
    int hoverBrightening = kNoHover, hoverDarkening = kNoHover;
    double hoverSigma = 40.0;
    int dragging = 0;
    int downX = 0, downY = 0;
    int showLevelRamp = 0, showAuxHistograms = 0, showHistograms = 0, showOverLimit = 1, showLimitShading = 1,
        showStatistics = 0, showBrightening = 1, showDarkening = 1;
    int leaveTracking = 0;
    double brighteningScale = 5.0, darkeningScale = 3.0;
    int autoScale = 1;
    double shownBrighteningScale = 5.0, shownDarkeningScale = 3.0;
    int shownHoverBrightening = 0, shownHoverDarkening = 0;
    COLORREF curveColors[kCurveColorCount];
    HCURSOR GetCursor() const { return cursor; }

protected:
    void Repaint();
    void StartAnimation();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    void Press(CPoint point);
    void Release();

    HCURSOR cursor = nullptr;
};

// The light-EQ variant: every drag step, wheel step and begin and end goes
// to the owner as an LCECurveEdit record; the curves follow the owner's bands.
class CLCELightTuneCurveCtl : public CLCELightCurveCtl
{
public:
    void BeginEdit() override;
    void Adjust(int darkening, int level, int delta) override;
    void EndEdit() override;

private:
    void Send(const LCECurveEdit& edit);
};
