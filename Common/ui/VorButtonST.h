// The gradient button most dialogs and panes use: a CButtonST whose face is
// a vertical gradient with a soft inner glow on hover, framed by a one-pixel
// rectangular or rounded border, with every state colour derived from four
// base colours (face, text, border, highlight).
#pragma once

#include "Common/ui/ButtonST.h"

class CVorButtonST : public CButtonST
{
public:
    CVorButtonST();
    ~CVorButtonST() override = default;

    // Stores the four colours and derives the state colours and shades.
    void SetButtonColors(COLORREF face, COLORREF text, COLORREF border, COLORREF highlight, BOOL repaint = TRUE);
    // 1: shaded palettes; 0: flat ones (rest faces solid, pressed faces lighter).
    void SetShadingMode(int mode, BOOL repaint = TRUE);
    void SetBorderOnFocus(BOOL on, BOOL repaint = TRUE);
    void SetBorderOnPressed(BOOL on, BOOL repaint = TRUE);
    void SetBorderOnHover(BOOL on, BOOL repaint = TRUE);
    void SetRoundedBorder(BOOL on, BOOL repaint = TRUE);
    void SetHighlightEffects(BOOL on, BOOL repaint = TRUE);
    void SetNoEraseBackground(BOOL on) { m_noEraseBackground = on; }
    // The ten shades as COLORREFs: highlight palette (glow, top, bottom,
    // pressed top, pressed bottom), then the face palette in the same order.
    void GetShadeColors(COLORREF shades[10]) const;
    void SetShadeColors(const COLORREF shades[10]);
    // A title whose hyphenated word has 16 characters or more gets a space
    // after its first hyphen, so that the word may wrap there.
    static CString ApplyHyphenRule(const CString& title);

    COLORREF m_borderColor;
    UINT m_pressNotifyMessage = 0; // sent to the parent on press (lParam 1) and release (0)
    BOOL m_useHighlightPalette = FALSE;
    BOOL m_breakLongHyphenated = FALSE;

    // The shades, in the order of GetShadeColors, as opaque ARGB.
    enum Shade
    {
        kGlow = 0,
        kTop = 1,
        kBottom = 2,
        kPressedTop = 3,
        kPressedBottom = 4,
        kFacePalette = 5, // offset of the face palette
    };

protected:
    DWORD DrawBackground(CDC* pDC, CRect* rect) override;
    DWORD DrawBorder(CDC* pDC, CRect* rect) override;
    DWORD DrawText(CDC* pDC, LPCWSTR title, RECT* item, CRect* titleRect, BOOL pressed, BOOL disabled) override;
    void Derive(BOOL repaint);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSysColorChange();
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    COLORREF m_highlightColor;
    COLORREF m_faceColor;
    COLORREF m_textColor;
    BOOL m_borderOnFocus = FALSE;
    BOOL m_borderOnPressed = FALSE;
    BOOL m_borderOnHover = FALSE;
    BOOL m_roundedBorder = FALSE;
    int m_shadingMode = 1;
    BOOL m_highlightEffects = TRUE;
    BOOL m_noEraseBackground = FALSE;
    DWORD m_shades[10] = {};
};
