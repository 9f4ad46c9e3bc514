// The message boxes with a "do not show again" check box.

#include "Common/ui/NoShowMessageBox.h"

#include "Common/ui/ControlsResources.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"

#include "ResourceText.h"

using uitext::ResourceText;

namespace
{
constexpr int kNoShowText = 7701, kNoShowCheck = 7702, kNoShowIcon = 7703;
constexpr int kQuestionText = 31001, kQuestionCheck = 31002, kQuestionIcon = 31003;
constexpr UINT kOkLabel = 31004, kCancelLabel = 31005;
constexpr UINT kFirstSystemIcon = 32512, kLastSystemIcon = 32516;

// LoadIcon finds the standard icons in this range only with a null module handle, so callers use
// this test to pick the module.
bool IsSystemIcon(UINT id) { return id >= kFirstSystemIcon && id <= kLastSystemIcon; }

// The boxes' templates are the controls library's own, whatever module the
// program's texts come from.
void UseControlsTemplate(CDialog& dialog, UINT id, CWnd* parent)
{
    win::DialogTemplate t;
    // If the template cannot be loaded, the dialog stays as the base constructor set it up with
    // the same id.
    if (win::LoadDialogTemplate(ControlsResources(), MAKEINTRESOURCEW(id), t))
        dialog.InitModalIndirect(t, parent);
}

void ShowIcon(CDialog& dialog, int control, HICON icon)
{
    if (CWnd* item = dialog.GetDlgItem(control))
        item->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}
} // namespace

BEGIN_MESSAGE_MAP(CNoShowMessageBox, CDialog)
ON_BN_CLICKED(kNoShowCheck, OnCheck)
END_MESSAGE_MAP()

CNoShowMessageBox::CNoShowMessageBox(CWnd* parent, UINT messageId, UINT captionId, UINT iconId)
    : CDialog(IDD, parent), m_message(ResourceText(messageId)), m_caption(ResourceText(captionId)), m_icon(iconId)
{
    UseControlsTemplate(*this, IDD, parent);
}

INT_PTR CNoShowMessageBox::Show()
{
    ::MessageBeep(MB_OK);
    return DoModal();
}

// The base call comes first. A standard icon is then loaded with a null module, and any other id
// from the program's resources. The texts are set at run time because one template serves every
// message.
BOOL CNoShowMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    HICON icon = IsSystemIcon(m_icon) ? ::LoadIconW(nullptr, MAKEINTRESOURCEW(m_icon))
                                      : ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_icon));
    ShowIcon(*this, kNoShowIcon, icon);
    SetDlgItemText(kNoShowText, m_message);
    SetWindowText(m_caption);
    return TRUE;
}

// Copied at each click, because the check box is gone once DoModal returns.
void CNoShowMessageBox::OnCheck() { m_noShow = IsDlgButtonChecked(kNoShowCheck) == BST_CHECKED; }

BEGIN_MESSAGE_MAP(COkCancelNoShowMessageBox, CDialog)
ON_BN_CLICKED(kQuestionCheck, OnCheck)
END_MESSAGE_MAP()

COkCancelNoShowMessageBox::COkCancelNoShowMessageBox(UINT messageId, UINT checkLabelId, UINT captionId, UINT iconId,
                                                     const Options& options, CWnd* parent)
    : COkCancelNoShowMessageBox(ResourceText(messageId), ResourceText(checkLabelId), ResourceText(captionId), iconId,
                                options, parent)
{
}

// Null texts become empty strings, so the rest of the class need not test for null; an empty check
// label makes OnInitDialog hide the check box. The constructor taking text ids delegates here.
COkCancelNoShowMessageBox::COkCancelNoShowMessageBox(LPCWSTR message, LPCWSTR checkLabel, LPCWSTR caption,
                                                     UINT iconId, const Options& options, CWnd* parent)
    : CDialog(IDD, parent), m_customButtonLabels(options.customButtonLabels), m_checked(options.checked),
      m_disableCancelWhenChecked(options.disableCancelWhenChecked), m_message(message ? message : u""),
      m_checkLabel(checkLabel ? checkLabel : u""), m_caption(caption ? caption : u""), m_icon(iconId)
{
    UseControlsTemplate(*this, IDD, parent);
}

// Attaches the two control members. The base OnInitDialog runs this exchange, so our OnInitDialog
// may use them only after calling the base.
void COkCancelNoShowMessageBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kQuestionText, m_textControl);
    DDX_Control(pDX, kQuestionCheck, m_checkControl);
}

BOOL COkCancelNoShowMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    m_textControl.SetWindowText(m_message);
    if (m_checkLabel.IsEmpty())
        m_checkControl.ShowWindow(SW_HIDE);
    else
        m_checkControl.SetWindowText(m_checkLabel);
    // Only system icons here.
    if (IsSystemIcon(m_icon))
        ShowIcon(*this, kQuestionIcon, ::LoadIconW(nullptr, MAKEINTRESOURCEW(m_icon)));
    if (m_customButtonLabels)
    {
        SetDlgItemText(IDOK, ResourceText(kOkLabel));
        SetDlgItemText(IDCANCEL, ResourceText(kCancelLabel));
    }
    // The box shows the answer that will be returned.
    m_checkControl.SetCheck(m_checked ? BST_CHECKED : BST_UNCHECKED);
    // SetCheck sends no click notification, so OnCheck does not run for a preset tick and the
    // Cancel button has to be brought into line here.
    UpdateCancel();
    return TRUE;
}

// Cancel is disabled only while the box is ticked and the option is set; with the option off it
// stays enabled whatever the tick.
void COkCancelNoShowMessageBox::UpdateCancel()
{
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(!(m_checked && m_disableCancelWhenChecked));
}

void COkCancelNoShowMessageBox::OnCheck()
{
    // The tick is stored first, because UpdateCancel works from m_checked.
    m_checked = m_checkControl.GetCheck() == BST_CHECKED;
    UpdateCancel();
}
