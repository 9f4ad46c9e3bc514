// CFontDialog: the font chooser with its CHOOSEFONTW record, starting from a
// caller's LOGFONTW and, with CF_EFFECTS, a text colour.
//
//     CFontDialog dlg(&caption.font, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
//     dlg.m_cf.rgbColors = caption.colour;
//     if (dlg.DoModal() == IDOK)
//     {
//         dlg.GetCurrentFont(&caption.font);
//         caption.colour = dlg.GetColor();
//     }
#pragma once

#include "Platform/mfc/CommonDialog.h"
#include "Platform/windows/CommonDialogs.h"

class CFontDialog : public CCommonDialog
{
public:
    // With `lplfInitial` the dialog starts at that font (CF_INITTOLOGFONTSTRUCT).
    explicit CFontDialog(const LOGFONTW* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         HDC hdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    // IDOK with the chosen font and colour, IDCANCEL otherwise.
    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONTW lplf) const { *lplf = m_lf; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    // Tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }

    CHOOSEFONTW m_cf{};
    LOGFONTW m_lf{};
};
