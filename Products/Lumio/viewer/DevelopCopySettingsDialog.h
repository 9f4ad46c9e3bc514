// The develop-settings areas dialogs (template 27238): one check box per
// settings group of CDevelopSettingsFlags, "select all" and "clear all", OK
// only while at least one area is ticked. CDevelopCopySettingsDlg asks which
// areas a copy of develop settings takes to the clipboard (its name box
// hidden).
//
//     CDevelopCopySettingsDlg dialog(parent);
//     dialog.m_flags = viewerFlags;
//     if (dialog.DoModal() == IDOK) viewerFlags = dialog.m_flags;
//
// User-interface thread; one run on the stack.
#pragma once

#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/mfc/Dialog.h"

class CDevelopSettingsDlgBase : public CDialog
{
public:
    enum : UINT
    {
        IDD = 27238,
        kNameLabel = 27323,
        kNameBox = 27346,
        kPrompt = 27443,
        kSelectAll = 27344,
        kClearAll = 27347,
        kFirstArea = 27326,
        kLastArea = 27343,
    };
    // The check box of each group, in the groups' order (exposure amount ... advanced HSL).
    static constexpr UINT kAreaBoxes[CDevelopSettingsFlags::kGroupCount] = {
        27326, 27327, 27328, 27339, 27330, 27333, 27335, 27331, 27329,
        27332, 27336, 27337, 27338, 27340, 27341, 27342, 27343, 27334};

    explicit CDevelopSettingsDlgBase(CWnd* parent) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The boxes from m_flags.
    void FlagsToControls();
    // m_flags from the boxes; the number of boxes ticked.
    int ControlsToFlags();
    // OK enabled while a box is ticked.
    virtual void UpdateOKButton();

    // Every area set until the caller sets them; current after every click.
    CDevelopSettingsFlags m_flags;
};

class CDevelopCopySettingsDlg : public CDevelopSettingsDlgBase
{
public:
    // "Copy Develop Settings" and "Choose the settings to copy:".
    static constexpr UINT kTextCaption = 27281, kTextPrompt = 27444;

    explicit CDevelopCopySettingsDlg(CWnd* parent) : CDevelopSettingsDlgBase(parent) {}
    BOOL OnInitDialog() override;
};
