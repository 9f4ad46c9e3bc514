// CSetCaptionDlg: the caption dialog (template 170) of the commands that
// describe files: the caption in edit 3315 (all of it selected, the edit
// taking the keys), the file's name above it (3417) and, only when offered,
// the check box 3440 that gives the text to every file of the command. It
// opens where the user last left it ("SetCaptionDlgLeft" and
// "SetCaptionDlgTop" of the product key; -1 each, the default: centred on
// its parent) and keeps each later move there.
//
//     CSetCaptionDlg dialog(parent);
//     dialog.SetCaption(old);
//     dialog.SetLabel(name);
//     if (dialog.DoModal() == IDOK) use(dialog.GetCaption(), dialog.GetApplyToAll());
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"

class CSetCaptionDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 170;
    static constexpr UINT kCaptionEdit = 3315;
    static constexpr UINT kLabel = 3417;
    static constexpr UINT kApplyToAll = 3440;
    static constexpr const WCHAR* kLeftValue = u"SetCaptionDlgLeft";
    static constexpr const WCHAR* kTopValue = u"SetCaptionDlgTop";
    static constexpr int kNoPosition = -1;

    explicit CSetCaptionDlg(CWnd* parent);
    void SetCaption(const CString& text) { caption = text; }
    void SetLabel(const CString& text) { label = text; }
    void OfferApplyToAll(bool offer) { offered = offer; }
    bool IsApplyToAllOffered() const { return offered; }
    // After OK: the edited caption, and whether the box was offered and ticked.
    const CString& GetCaption() const { return caption; }
    bool GetApplyToAll() const { return applyToAll; }
    const CString& GetLabel() const { return label; }
    // What OK leaves, for an answer given without the dialog (tests).
    void SetResult(const CString& text, bool all)
    {
        caption = text;
        applyToAll = offered && all;
    }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CString caption;
    CString label;
    bool offered = false;
    bool applyToAll = false;
    // Set once the dialog stands where it opens: moves before are its own.
    bool ready = false;
};
