// The shaded button's generated faces.

#include "Common/ui/ShadeButtonST.h"

#include "Platform/windows/SystemMetrics.h"

// Paints a button's two faces in advance into 8-bit pictures, which drawing then just copies. The
// ordinary face takes the window's size at the time of the call, so the window must exist and have
// an area. The hover face is a clone whose palette is blended towards the system highlight colour.
void CShadeButtonST::SetShade(int shadeType, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color)
{
    CRect window;
    GetWindowRect(&window);
    const int W = window.Width(), H = window.Height();
    if (W <= 0 || H <= 0 || !m_normalFace.Create(static_cast<DWORD>(W), static_cast<DWORD>(H), 8))
        return;
    // The ramp: shadow to face over 0..128, face to highlight over 128..255.
    SetShadePalette(m_normalFace, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE),
                    GetSysColor(COLOR_BTNHIGHLIGHT), coloring, color);
    PaintShadePattern(m_normalFace, shadeType, granularity);
    m_hoverFace.Clone(&m_normalFace);
    m_hoverFace.BlendPalette(GetSysColor(COLOR_HIGHLIGHT), highlight);
}

DWORD CShadeButtonST::DrawBackground(CDC* pDC, CRect*)
{
    // A press shows only while the mouse is over the button, as the hover face moved one pixel
    // right and down.
    if (!m_mouseOver)
        m_normalFace.Draw(pDC->m_hDC, 0, 0);
    else if (m_pressed)
        m_hoverFace.Draw(pDC->m_hDC, 1, 1);
    else
        m_hoverFace.Draw(pDC->m_hDC, 0, 0);
    return kButtonStOk;
}

DWORD CShadeButtonST::DrawBorder(CDC* pDC, CRect* rect) { return CButtonST::DrawBorder(pDC, rect); }
