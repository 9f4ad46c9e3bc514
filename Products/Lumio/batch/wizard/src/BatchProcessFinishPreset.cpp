// The finish page's save-as-profile dialog (BatchProcessFinishPreset.h).
#include "Products/Lumio/batch/wizard/BatchProcessFinishPreset.h"

#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"

#include <algorithm>

using namespace batchwizard;

namespace
{
constexpr int kExtensionLength = 4; // ".xml"


// Only a forward slash separates folders here: "presets/Daily.xml" gives "Daily.xml", and a path
// without a slash comes back whole.
CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}
} // namespace

BEGIN_MESSAGE_MAP(CBatchProcessFinishPreset, CDialog)
ON_BN_CLICKED(kPresetMenuButton, ShowMenu)
ON_BN_CLICKED(kPresetDelete, Delete)
ON_COMMAND(kPresetSave, Save)
ON_COMMAND(kPresetSaveAs, SaveAs)
END_MESSAGE_MAP()

CBatchProcessFinishPreset::CBatchProcessFinishPreset(CBatchContext* context, CWnd* parent)
    : CDialog(kPresetTemplate, parent), m_context(context)
{
}

// Fills the combo with the profile names and selects the one that matches the current profile's
// file name. The reset of a missing current profile comes first, so that there is a path to match
// below.
BOOL CBatchProcessFinishPreset::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_menuIcon = SetButtonIcon(m_hWnd, kPresetMenuButton, kPresetMenuIcon);
    m_deleteIcon = SetButtonIcon(m_hWnd, kPresetDelete, kPresetDeleteIcon);
    BatchProfileManager* profiles = m_context ? m_context->GetProfileManager() : nullptr;
    HWND combo = ::GetDlgItem(m_hWnd, kPresetNames);
    CStringArray names;
    // Saving works on the current profile: the default one while none was loaded.
    if (profiles && !profiles->GetCurrentProfile())
        profiles->ResetCurrentProfile();
    if (profiles)
        profiles->GetProfileNames(names);
    for (int i = 0; i < names.GetSize(); ++i)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].GetString()));
    CString current;
    if (const CBatchProfile* profile = CurrentProfile(m_context))
        current = FileNameOf(profile->GetPath());
    // The extension is matched without regard to case, so "Daily.XML" (9 characters) is cut to
    // "Daily" (5). The comparison with the list below is case-sensitive.
    if (current.GetLength() >= kExtensionLength && current.Right(kExtensionLength).CompareNoCase(u".xml") == 0)
        current = current.Left(current.GetLength() - kExtensionLength);
    // Index 0 stands when no name matches. The index into names is also used as the combo index,
    // so the combo has to keep the order in which the names were added.
    int selected = 0;
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i].Compare(current.GetString()) == 0)
            selected = i;
    // An empty list has nothing to delete, so the button goes off until SaveAs adds a name.
    if (names.GetSize() > 0)
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    else
        ::EnableWindow(::GetDlgItem(m_hWnd, kPresetDelete), FALSE);
    return TRUE;
}

// Returns an empty string when nothing is selected; Save, Delete and OnOK test for that.
CString CBatchProcessFinishPreset::SelectedName() const
{
    HWND combo = ::GetDlgItem(m_hWnd, kPresetNames);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return CString();
    WCHAR buffer[1024] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(buffer));
    return CString(buffer);
}

// The text serves as a format string with the name as its only argument, so a text used here may
// hold at most one placeholder, and that one for a string. The box borrows the dialog's own title.
void CBatchProcessFinishPreset::Message(UINT textId, const CString& name, UINT style) const
{
    CString text;
    text.Format(WizardText(textId).GetString(), name.GetString());
    WCHAR caption[256] = {};
    ::GetWindowTextW(m_hWnd, caption, 256);
    ::MessageBoxW(m_hWnd, text.GetString(), caption, style);
}

// The text follows the same format rule as in Message. Delete goes on only for IDYES.
int CBatchProcessFinishPreset::Ask(UINT textId, const CString& name) const
{
    CString text;
    text.Format(WizardText(textId).GetString(), name.GetString());
    WCHAR caption[256] = {};
    ::GetWindowTextW(m_hWnd, caption, 256);
    return ::MessageBoxW(m_hWnd, text.GetString(), caption, MB_YESNO | MB_ICONQUESTION);
}

void CBatchProcessFinishPreset::ShowMenu()
{
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kPresetMenu));
    if (!menu)
        return;
    // The dialog is the menu's owner, so a choice arrives as WM_COMMAND and goes through the
    // message map. TrackPopupMenu returns once the menu has closed, which is why it can be
    // destroyed right after.
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_LEFTBUTTON, window.left, window.bottom, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CBatchProcessFinishPreset::Save()
{
    // With nothing selected there is no name to save under, so the call turns into SaveAs.
    const CString name = SelectedName();
    if (name.IsEmpty())
    {
        SaveAs();
        return;
    }
    BatchProfileManager* profiles = m_context ? m_context->GetProfileManager() : nullptr;
    if (!profiles || !profiles->SaveCurrentProfile(name))
        Message(kTextSaveFailed, name, MB_OK | MB_ICONWARNING);
}

void CBatchProcessFinishPreset::SaveAs()
{
    // The callback fills in the name. Without a callback, or when it returns false, the method
    // ends with no message and no change.
    CString name;
    if (!m_askName || !m_askName(this, name))
        return;
    HWND combo = ::GetDlgItem(m_hWnd, kPresetNames);
    if (::SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.GetString())) >= 0)
    {
        Message(kTextNameTaken, name, MB_OK | MB_ICONWARNING);
        return;
    }
    // The records are copied out before the save because the current profile may be another object
    // afterwards. The pointer taken here is not used past the save; CurrentProfile is asked again
    // instead.
    BatchProfileManager* profiles = m_context ? m_context->GetProfileManager() : nullptr;
    CBatchProfile* before = CurrentProfile(m_context);
    CBatchOutputOption::RecordArray records;
    if (before)
        before->m_outputOption.CopyRecordsTo(records);
    if (!profiles || !profiles->SaveCurrentProfileAs(name))
    {
        Message(kTextSaveFailed, name, MB_OK | MB_ICONWARNING);
        return;
    }
    // The new current profile carries the run's records on.
    if (CBatchProfile* now = CurrentProfile(m_context))
        now->m_outputOption.TakeRecordsFrom(records);
    // The combo returns the index at which the new item landed, which need not be the end, and
    // that item is selected. With at least one name listed, Delete is enabled again.
    const LRESULT item = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPresetDelete), TRUE);
}

void CBatchProcessFinishPreset::Delete()
{
    const CString name = SelectedName();
    if (name.IsEmpty() || Ask(kTextAskDelete, name) != IDYES)
        return;
    BatchProfileManager* profiles = m_context ? m_context->GetProfileManager() : nullptr;
    // The list is changed only after the manager has deleted the profile, so a failure leaves the
    // name visible and selected.
    if (!profiles || !profiles->DeleteProfile(name))
    {
        Message(kTextDeleteFailed, name, MB_OK | MB_ICONWARNING);
        return;
    }
    HWND combo = ::GetDlgItem(m_hWnd, kPresetNames);
    const LRESULT at = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(name.GetString()));
    if (at >= 0)
        ::SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
    ::InvalidateRect(combo, nullptr, TRUE);
    // The first remaining name is selected, or the button goes off as OnInitDialog does for an
    // empty list.
    if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0)
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    else
        ::EnableWindow(::GetDlgItem(m_hWnd, kPresetDelete), FALSE);
}

// Unlike Save, this does not turn to SaveAs when nothing is selected: the dialog just closes. A
// failed save is reported, and the dialog closes all the same.
void CBatchProcessFinishPreset::OnOK()
{
    const CString name = SelectedName();
    if (!name.IsEmpty())
    {
        BatchProfileManager* profiles = m_context ? m_context->GetProfileManager() : nullptr;
        if (!profiles || !profiles->SaveCurrentProfile(name))
            Message(kTextSaveFailed, name, MB_OK | MB_ICONWARNING);
    }
    CDialog::OnOK();
}
