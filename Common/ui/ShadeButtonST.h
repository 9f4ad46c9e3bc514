// The shaded button: a CButtonST whose face is a generated 8-bit picture, a
// 256-colour ramp from the shadow colour through the button face to the
// highlight colour filled with one of nine procedural patterns (noise,
// shades, bumps, metal) and a little random grain. While hovered it shows a
// copy whose palette is pulled towards the highlight colour.
#pragma once

#include "Common/foundation/CeXDib.h"
#include "Common/ui/ButtonST.h"
#include "Common/ui/ShadeTexture.h" // the patterns of SetShade

class CShadeButtonST : public CButtonST
{
public:
    CShadeButtonST() = default;
    ~CShadeButtonST() override = default;

    // Makes both faces at the window's size (call once the window exists).
    // Types above 8 act as noise; highlight and coloring are percentages.
    void SetShade(int shadeType, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color);
    const CCeXDib& GetNormalFace() const { return m_normalFace; }
    const CCeXDib& GetHoverFace() const { return m_hoverFace; }

protected:
    DWORD DrawBackground(CDC* pDC, CRect* rect) override;
    DWORD DrawBorder(CDC* pDC, CRect* rect) override;

    CCeXDib m_normalFace;
    CCeXDib m_hoverFace;
};
