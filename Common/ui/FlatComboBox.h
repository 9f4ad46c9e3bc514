// A combo box that, in flat mode, paints its own frame, background and drop
// button in eight colours instead of the system's look. With flat mode off
// it is an ordinary combo box with the system's visual style.
#pragma once

#include "Platform/mfc/Controls.h"

// The eight colours of a flat combo box.
enum FlatComboColor : int
{
    kComboBackground = 0,   // edit area and list; -1: the parent's edit colours
    kComboText = 1,         // -1: the DC's text colour
    kComboDisabledText = 2, // -1: the mid colour of the DC's text and background
    kComboFrame = 3,
    kComboButtonBottom = 4,
    kComboButtonTop = 5,
    kComboButtonFrame = 6,
    kComboArrow = 7,
    kComboColorCount = 8,
};
inline constexpr COLORREF kComboUseDefault = static_cast<COLORREF>(-1);

class CFlatComboBox : public CComboBox
{
public:
    CFlatComboBox();
    ~CFlatComboBox() override;
    void SetColors(const COLORREF colors[kComboColorCount]);
    COLORREF GetColor(int index) const { return m_colors[index]; }
    void SetFlat(BOOL flat);
    BOOL IsFlat() const { return m_flat; }
    // The edit-area insets every flat combo box shares (left, top, right,
    // bottom from the client edges; all 0 until measured), and forgetting
    // them (tests).
    static RECT GetEditInsets();
    static void ResetEditInsetsForTests();

protected:
    void ApplyThemeRule();
    // The edit area in client coordinates (measured once for all).
    CRect EditRect(const CRect& client);
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    BOOL OnSelectionOrFocus();
    DECLARE_MESSAGE_MAP()

    BOOL m_flat = TRUE;
    COLORREF m_colors[kComboColorCount];
    HBRUSH m_backgroundBrush = nullptr;
};

// A gradient of 64 bands from colour a (bottom, or left) to colour b, after
// solid start and end bands of the given percentages of the extent.
void DrawBandedGradient(HDC hdc, RECT rect, COLORREF a, COLORREF b, bool vertical, int startPercent, int endPercent);
