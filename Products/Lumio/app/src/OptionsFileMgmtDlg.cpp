/*
 * Runs two option pages, one for file operations and one for the process mode. Both load stored
 * values into members with a second copy as baseline, show them with CheckDlgButton, and on saving
 * read the controls back and write what differs from the baseline. The rename separator takes its
 * own path: OnInitDialog loads it, it is read straight from the edit box, and it is checked both
 * on each edit and in ValidateOptions. Available features decide which controls are shown and what
 * some defaults are.
 */
#include "Products/Lumio/app/OptionsFileMgmtDlg.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PropertiesOptions.h"

#include <cwctype>

namespace
{
// Any non-zero value shows as checked, so a stored 2 looks the same as 1.
int CheckState(int on)
{
    return on ? BST_CHECKED : BST_UNCHECKED;
}
} // namespace

BEGIN_MESSAGE_MAP(COptionsNewFileMgmtDlg, COptionsDlgTemplate)
ON_CONTROL(EN_CHANGE, COptionsNewFileMgmtDlg::kSeparator, OnSeparatorChanged)
END_MESSAGE_MAP()

COptionsNewFileMgmtDlg::COptionsNewFileMgmtDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

bool COptionsNewFileMgmtDlg::IsAcceptableSeparator(WCHAR c)
{
    // Zero is what SeparatorOfEdit gives for an empty box, so this also refuses a missing
    // separator.
    if (c == 0 || std::iswalnum(wint_t(c)))
        return false;
    // These nine characters cannot appear in a Windows file name. A hyphen, an underscore or a
    // space gets past both tests.
    for (WCHAR forbidden : std::u16string_view(u"\\/:*?\"<>|"))
        if (c == forbidden)
            return false;
    return true;
}

BOOL COptionsNewFileMgmtDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    {
        auto operations = m_options->GetFileOperationOptions();
        // The guard is a temporary, so the lock lasts for this one statement.
        m_loadedSeparator[0] = operations.Lock()->renameSeparator;
        m_loadedSeparator[1] = 0;
    }
    // Limits what the user can type to one character, which is all that SeparatorOfEdit reads.
    SendDlgItemMessage(kSeparator, EM_LIMITTEXT, 1);
    SetDlgItemText(kSeparator, m_loadedSeparator);
    if (!IsFeatureAvailable(kOriginalsFeature))
    {
        // Zeroed so that a missing band control yields a height of 0 and the controls below stay
        // where they are.
        RECT band{};
        CWnd* bandControl = GetDlgItem(kOriginalsBand);
        if (bandControl)
            bandControl->GetWindowRect(&band);
        const int height = band.bottom - band.top;
        for (int id : {kSaveOriginals, kOriginalsBand})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
        // Closes the gap left by the hidden band. With a band of height 24, a control whose top is
        // at 150 moves to 126.
        for (int id : {kBelowOriginals, kClickToRename, kRecycleBin, kKeepCatalogInfo})
            if (CWnd* control = GetDlgItem(id))
            {
                RECT r;
                control->GetWindowRect(&r);
                // From screen to client coordinates, which SetWindowPos expects for a child; the
                // zero sizes passed there are ignored because of SWP_NOSIZE.
                ScreenToClient(&r);
                control->SetWindowPos(nullptr, r.left, r.top - height, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
    }
    return TRUE;
}

void COptionsNewFileMgmtDlg::LoadOptions()
{
    {
        // The blocks release the lock of one group before the next is taken, so the page never
        // holds two of them at once here.
        auto operations = m_options->GetFileOperationOptions();
        auto guard = operations.Lock();
        m_confirmFolderDelete = m_loadedConfirmFolderDelete = guard->confirmDirectoryDelete;
        m_confirmReadOnly = m_loadedConfirmReadOnly = guard->confirmReadOnly;
        m_confirmDelete = m_loadedConfirmDelete = guard->confirmDelete;
        m_recycleBin = m_loadedRecycleBin = guard->useRecycleBin;
    }
    {
        auto moveCopy = m_options->GetMoveCopyOptions();
        m_collide = m_loadedCollide = moveCopy.Lock()->collideAction;
    }
    {
        auto list = m_options->GetFileListOptions();
        m_clickToRename = m_loadedClickToRename = list.Lock()->clickToRename;
    }
    {
        auto operations = m_options->GetFileOperationOptions();
        auto guard = operations.Lock();
        m_keepCatalogInfo = m_loadedKeepCatalogInfo = guard->copyPreserveDBInfo;
        m_saveOriginals = m_loadedSaveOriginals = guard->saveOriginals;
    }
    ShowValues();
}

void COptionsNewFileMgmtDlg::ShowValues()
{
    CheckDlgButton(kConfirmFolderDelete, CheckState(m_confirmFolderDelete));
    CheckDlgButton(kConfirmReadOnly, CheckState(m_confirmReadOnly));
    CheckDlgButton(kConfirmDelete, CheckState(m_confirmDelete));
    CheckDlgButton(kRecycleBin, CheckState(m_recycleBin));
    // An index outside the radio range checks no button. ReadValues then finds none and leaves
    // m_collide alone, so such a stored value survives a save.
    if (m_collide >= 0 && m_collide <= kCollideLast - kCollideFirst)
        CheckRadioButton(kCollideFirst, kCollideLast, kCollideFirst + m_collide);
    CheckDlgButton(kClickToRename, CheckState(m_clickToRename));
    CheckDlgButton(kKeepCatalogInfo, CheckState(m_keepCatalogInfo));
    CheckDlgButton(kSaveOriginals, CheckState(m_saveOriginals));
}

void COptionsNewFileMgmtDlg::ReadValues()
{
    // Gives 0 or 1; a box in the indeterminate state reads as 0.
    auto on = [&](int id) { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; };
    m_confirmFolderDelete = on(kConfirmFolderDelete);
    m_confirmReadOnly = on(kConfirmReadOnly);
    m_confirmDelete = on(kConfirmDelete);
    m_recycleBin = on(kRecycleBin);
    // The inverse of ShowValues: the offset of the checked button from the first is the stored
    // action, so the third button gives 2.
    for (int id = kCollideFirst; id <= kCollideLast; ++id)
        if (on(id))
            m_collide = id - kCollideFirst;
    m_clickToRename = on(kClickToRename);
    m_keepCatalogInfo = on(kKeepCatalogInfo);
    m_saveOriginals = on(kSaveOriginals);
}

WCHAR COptionsNewFileMgmtDlg::SeparatorOfEdit() const
{
    // Room for one character and the terminator. An empty box or a failed call leaves zero, which
    // IsAcceptableSeparator refuses.
    WCHAR text[2] = {};
    ::GetDlgItemTextW(m_hWnd, kSeparator, text, 2); // at most one character
    return text[0];
}

void COptionsNewFileMgmtDlg::WarnAboutSeparator()
{
    ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kBadSeparator, kWarningCaption, MB_OK | MB_ICONWARNING);
    if (CWnd* edit = GetDlgItem(kSeparator))
    {
        // Puts the user back into the box with its text selected, so that the next key replaces
        // the refused character.
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET);
    }
}

void COptionsNewFileMgmtDlg::OnSeparatorChanged()
{
    // An emptied box reads as zero and brings up the warning too.
    if (!IsAcceptableSeparator(SeparatorOfEdit()))
        WarnAboutSeparator();
}

BOOL COptionsNewFileMgmtDlg::ValidateOptions()
{
    // A page without a window has no edit box to check, so it passes.
    if (!m_hWnd || IsAcceptableSeparator(SeparatorOfEdit()))
        return TRUE;
    WarnAboutSeparator();
    return FALSE;
}

void COptionsNewFileMgmtDlg::SaveOptions()
{
    // Refreshes the members from the controls, which hold the user's edits until now.
    ReadValues();
    // Compares with the loaded copy rather than the stored field, so a setting the user did not
    // touch is not written over. A write marks the page as modified.
    auto write = [&](int32_t& stored, int value, int loaded) {
        if (value == loaded)
            return;
        stored = value;
        SetModified();
    };
    {
        auto operations = m_options->GetFileOperationOptions();
        auto guard = operations.Lock();
        write(guard->confirmDirectoryDelete, m_confirmFolderDelete, m_loadedConfirmFolderDelete);
        write(guard->confirmReadOnly, m_confirmReadOnly, m_loadedConfirmReadOnly);
        write(guard->confirmDelete, m_confirmDelete, m_loadedConfirmDelete);
        write(guard->useRecycleBin, m_recycleBin, m_loadedRecycleBin);
    }
    {
        auto moveCopy = m_options->GetMoveCopyOptions();
        write(moveCopy.Lock()->collideAction, m_collide, m_loadedCollide);
    }
    {
        auto list = m_options->GetFileListOptions();
        write(list.Lock()->clickToRename, m_clickToRename, m_loadedClickToRename);
    }
    auto operations = m_options->GetFileOperationOptions();
    auto guard = operations.Lock();
    write(guard->copyPreserveDBInfo, m_keepCatalogInfo, m_loadedKeepCatalogInfo);
    const WCHAR separator = SeparatorOfEdit();
    // Compared without regard to case; the character is stored as typed.
    if (std::towlower(wint_t(separator)) != std::towlower(wint_t(m_loadedSeparator[0])))
    {
        guard->renameSeparator = separator;
        SetModified();
    }
    write(guard->saveOriginals, m_saveOriginals, m_loadedSaveOriginals);
}

// Resets members and controls but not the store. The separator has no default here, and its edit
// box keeps its text.
void COptionsNewFileMgmtDlg::SetDefaults()
{
    m_clickToRename = m_confirmDelete = m_confirmFolderDelete = m_confirmReadOnly = m_recycleBin = 1;
    // Offset 0, the first of the collision radio buttons.
    m_collide = 0;
    m_keepCatalogInfo = 1;
    m_saveOriginals = IsFeatureAvailable(kOriginalsFeature) ? 1 : 0;
    for (int id = kCollideFirst; id <= kCollideLast; ++id)
        CheckDlgButton(id, BST_UNCHECKED);
    ShowValues();
}

// ---- the process mode -----------------------------------------------------------------------

COptionsProcessModeDlg::COptionsProcessModeDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options,
                          IsFeatureAvailable(kDevelopFeature) ? kTitleWithDevelop : kTitleWithoutDevelop),
      m_editModeIcons(IsFeatureAvailable(kDevelopFeature) ? 0 : 1)
{
}

BOOL COptionsProcessModeDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    // The hidden preview box still receives the loaded value and is read back on saving, so the
    // stored setting is kept.
    if (!IsFeatureAvailable(kDevelopFeature))
        for (int id : {kPreviewsLabel, kGeneratePreviews})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    return TRUE;
}

void COptionsProcessModeDlg::LoadOptions()
{
    auto mode = m_options->GetProcessModeOptions();
    auto guard = mode.Lock();
    // The m_loaded copies are what SaveOptions compares with to decide what to write.
    m_generatePreviews = m_loadedGeneratePreviews = guard->alwaysGenerateRIPs;
    m_editModeIcons = m_loadedEditModeIcons = guard->showEditModeIcons;
    CheckDlgButton(kGeneratePreviews, CheckState(m_generatePreviews));
    CheckDlgButton(kEditModeIcons, CheckState(m_editModeIcons));
}

void COptionsProcessModeDlg::SaveOptions()
{
    m_generatePreviews = IsDlgButtonChecked(kGeneratePreviews) == BST_CHECKED;
    m_editModeIcons = IsDlgButtonChecked(kEditModeIcons) == BST_CHECKED;
    auto mode = m_options->GetProcessModeOptions();
    // One lock spans both comparisons and writes.
    auto guard = mode.Lock();
    if (m_generatePreviews != m_loadedGeneratePreviews)
    {
        guard->alwaysGenerateRIPs = m_generatePreviews;
        SetModified();
    }
    if (m_editModeIcons != m_loadedEditModeIcons)
    {
        guard->showEditModeIcons = m_editModeIcons;
        SetModified();
    }
}

void COptionsProcessModeDlg::SetDefaults()
{
    m_generatePreviews = 1;
    // The opposite of the feature: 0 when it is available and 1 when it is not, as in the
    // constructor.
    m_editModeIcons = IsFeatureAvailable(kDevelopFeature) ? 0 : 1;
    CheckDlgButton(kGeneratePreviews, CheckState(m_generatePreviews));
    CheckDlgButton(kEditModeIcons, CheckState(m_editModeIcons));
}
