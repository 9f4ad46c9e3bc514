// The develop-settings areas dialogs.
#include "Products/Lumio/viewer/DevelopCopySettingsDialog.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"

BOOL CDevelopSettingsDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The boxes must be set before the button is updated, because UpdateOKButton reads them back
    // into m_flags and would otherwise overwrite the flags with the dialog's initial state.
    FlagsToControls();
    UpdateOKButton();
    return TRUE;
}

void CDevelopSettingsDlgBase::FlagsToControls()
{
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        SendMessageW(::GetDlgItem(m_hWnd, int(kAreaBoxes[i])), BM_SETCHECK, m_flags.Group(i) ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Copies the boxes into m_flags and returns how many are ticked. Any state other than checked
// counts as 0.
int CDevelopSettingsDlgBase::ControlsToFlags()
{
    int ticked = 0;
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
    {
        const int on = SendMessageW(::GetDlgItem(m_hWnd, int(kAreaBoxes[i])), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        m_flags.Group(i) = on;
        ticked += on;
    }
    return ticked;
}

// Updating the button also refreshes m_flags, so the flags follow each click on an area box and OK
// is open only with at least one area ticked.
void CDevelopSettingsDlgBase::UpdateOKButton()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), ControlsToFlags() > 0);
}

BOOL CDevelopSettingsDlgBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
    {
        if (id == kSelectAll || id == kClearAll)
        {
            // The flags change first and are then shown, as the boxes are what the button update
            // counts.
            m_flags.SetAll(id == kSelectAll ? 1 : 0);
            FlagsToControls();
            UpdateOKButton();
            return TRUE;
        }
        if (id >= kFirstArea && id <= kLastArea)
        {
            UpdateOKButton();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDevelopCopySettingsDlg::OnInitDialog()
{
    // The base fills the boxes and sets OK; this class then only hides the name controls and
    // replaces the texts.
    CDevelopSettingsDlgBase::OnInitDialog();
    ::ShowWindow(::GetDlgItem(m_hWnd, kNameBox), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kNameLabel), SW_HIDE);
    SetWindowTextW(::GetDlgItem(m_hWnd, kPrompt), LoadAppString(kTextPrompt).GetString());
    SetWindowTextW(m_hWnd, LoadAppString(kTextCaption).GetString());
    return TRUE;
}
