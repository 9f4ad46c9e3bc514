// The zoom-to dialog (template 107): fit whole, fit width, fit height or a
// zoom in percent typed or picked from the zoom steps, and the zoom lock.
// A custom zoom outside 1 to 10000 % is refused with message 958 and the
// dialog stays open.
//
//     CZoomToDlg dialog(parent);
//     dialog.text = u"50"; dialog.choice = CZoomToDlg::kChoiceCustom;
//     if (dialog.DoModal() == IDOK) ... dialog.choice, dialog.text, dialog.lock
//
// User-interface thread; one run on the stack.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <string>

class CZoomToDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 107,
        kFitWhole = 3038,
        kFitWidth = 3039,
        kFitHeight = 3040,
        kCustom = 3041,
        kZoomBox = 3042, // a combo box: the percent typed, or a step picked
        kLock = 3043,
    };
    // The choices, as the viewer's zoom modes number the fits.
    static constexpr int kChoiceFitWidth = 1, kChoiceFitHeight = 2, kChoiceFitWhole = 3, kChoiceCustom = 5;
    // "The zoom must be a number from %s to %s."
    static constexpr UINT kTextOutOfRange = 958;
    static constexpr int kMostChars = 5;

    explicit CZoomToDlg(CWnd* parent) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override;

    std::u16string text; // the zoom in percent
    int lock = 0;        // the zoom lock box
    int choice = kChoiceFitWhole;
};
