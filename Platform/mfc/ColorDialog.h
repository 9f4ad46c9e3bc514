// CColorDialog: the colour chooser with its CHOOSECOLORW record.
//
//     CColorDialog dlg(current, CC_FULLOPEN, this);
//     if (dlg.DoModal() == IDOK)
//         current = dlg.GetColor();
#pragma once

#include "Platform/mfc/CommonDialog.h"
#include "Platform/windows/CommonDialogs.h"

class CColorDialog : public CCommonDialog
{
public:
    // A non-black start colour is preselected (CC_RGBINIT).
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // IDOK with the chosen colour, IDCANCEL otherwise.
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // Preselects a colour for the next run.
    void SetCurrentColor(COLORREF clr);
    // The 16 custom colours every colour dialog shares (white at first).
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORW m_cc{};
};
