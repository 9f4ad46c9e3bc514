// The develop groups' shared behaviour.
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/engine/DevelopUndoManager.h"

#include <memory>

// Ties one panel of develop controls to its container, which shows and repaints it, and to a
// callback, which takes parameter changes, undo steps and status texts. Edits run through
// NotifyChange, which commits them under the panel's title or merely reports them, depending on
// m_bInteractive, and then refreshes the at-defaults mark. The preset menu is built, tracked and
// run in one pass, with the list of names shared between building and running. Container and
// callback may both be null, so they are tested before use.
BOOL CDevelopGroup::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    // Set before the window is created, because OnInitDialog and the first messages already run
    // inside CDialog::Create. The cast gives null when the parent is some other kind of window.
    m_pContainer = dynamic_cast<CDevelopGroupContainerCtrl*>(pParentWnd);
    return CDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CDevelopGroup::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A child of its container: no caption or frame of its own.
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~LONG(WS_CAPTION | DS_MODALFRAME | DS_3DLOOK | WS_POPUP)) | WS_CHILD);
    const LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle & ~LONG(WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME));
    // FALSE tells the dialog manager not to move the focus to a control.
    return FALSE;
}

// The window text survives the loss of the caption and doubles as a key: presets are listed, read
// and written under it, and commits carry it. It is empty before the window exists and cut at 255
// characters.
void CDevelopGroup::GetTitle(CString& out)
{
    WCHAR text[256] = {};
    if (m_hWnd)
        GetWindowTextW(m_hWnd, text, 256);
    out = text;
}

void CDevelopGroup::OnActivate()
{
    // The current tool has to go before this group starts its own.
    if (m_pCallback)
        m_pCallback->DestroyTool();
    ActivateTool(TRUE);
}

void CDevelopGroup::SetActive(BOOL active)
{
    // Any nonzero value becomes TRUE, so that passing 2 to an active group compares equal below
    // and causes no repaint or notification.
    active = active ? TRUE : FALSE;
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (m_pContainer && m_pContainer->m_hWnd)
        m_pContainer->InvalidateGroup(this);
    NotifyChange(kChangeOrdinary);
}

void CDevelopGroup::NotifyChange(int kind)
{
    if (!m_pCallback)
        return;
    // An interactive change makes this the active group and is committed under its title.
    // Otherwise the callback just hears that the parameters changed, which is what Reset relies
    // on.
    if (m_bInteractive)
    {
        if (m_pContainer)
            m_pContainer->SetActiveGroup(this);
        CString title;
        GetTitle(title);
        m_pCallback->CommitChange(title, kind);
    }
    else
        m_pCallback->OnParamsChanged(kind);
    UpdateDefaultState();
}

// Compares against the defaults with this group's flags and repaints just when the answer flips,
// so dragging a slider does not redraw the group at every step.
void CDevelopGroup::UpdateDefaultState()
{
    if (!m_pCallback)
        return;
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    const BOOL atDefaults = m_pCallback->EqualsDefaults(&flags, FALSE) ? TRUE : FALSE;
    if (atDefaults == m_bAtDefaults)
        return;
    m_bAtDefaults = atDefaults;
    if (m_pContainer && m_pContainer->m_hWnd)
        m_pContainer->InvalidateGroup(this);
}

void CDevelopGroup::ResizeGroup(int cx, int cy)
{
    if (m_pContainer)
        m_pContainer->ResizeGroup(this, cx, cy);
}

void CDevelopGroup::OnSliderChanged()
{
    // A change made by the user switches an inactive group on; one made while the group is not
    // interactive leaves its state alone.
    if (m_bInteractive)
        SetActive(TRUE);
    NotifyChange(kChangeOrdinary);
}

void CDevelopGroup::Reset()
{
    // A freshly constructed parameter set serves as the defaults, and the flags name the settings
    // this group covers.
    auto defaults = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    if (m_pCallback)
    {
        m_pCallback->SetParams(defaults.get(), &flags);
        m_pCallback->PushUndo(CDevelopUndoManager::kKindDefaults, CString());
    }
    // Reset has pushed its own undo step, so interaction is off while notifying to keep
    // NotifyChange from committing the change as well. It is on afterwards, whatever it was
    // before.
    SetInteractive(FALSE);
    NotifyChange(kChangeNoRender);
    SetInteractive(TRUE);
}

void CDevelopGroup::ShowStatusText(UINT text, const CString* name)
{
    if (!m_pCallback)
        return;
    CString shown = DevelopText(text);
    if (name)
        shown = FormatDevelopText(text, *name);
    m_pCallback->ShowStatus(shown, kStatusSeconds);
}

// Returns a popup the caller must destroy, or null if the menu resource can't be loaded. The names
// in presets must be kept unchanged until the command has run, since command ids index into them.
HMENU CDevelopGroup::BuildPresetMenu(std::vector<CString>& presets)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuGroup));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup)
    {
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    // Detaches the popup first, because destroying a menu also destroys the submenus still
    // attached to it.
    RemoveMenu(menu, 0, MF_BYPOSITION);
    DestroyMenu(menu);
    CString title;
    GetTitle(title);
    presets.clear();
    for (const std::u16string& name : ListDevelopPresets(kPresetGroup, title.GetString()))
        presets.emplace_back(name.c_str());
    auto current = std::make_unique<CDevelopParams>();
    ControlsToParams(current.get());
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Ids start at 1 because 0 means nothing was chosen. Presets go in after the first two
        // items: the third one, i = 2, gets command 3 at position 4.
        const UINT command = UINT(i + 1);
        // A single ampersand in a name would be taken as a mnemonic prefix and not shown.
        InsertMenuW(popup, UINT(i + 2), MF_BYPOSITION | MF_STRING, command, DoubleAmpersands(presets[i]).GetString());
        if (PresetMatches(kPresetGroup, title.GetString(), presets[i].GetString(), *current, flags))
            CheckMenuItem(popup, command, MF_BYCOMMAND | MF_CHECKED);
    }
    if (presets.empty())
        DeleteMenu(popup, kCmdManagePresets, MF_BYCOMMAND);
    EnableMenuItem(popup, kCmdPaste, MF_BYCOMMAND | (ClipboardHasDevelopGroups(flags, m_hWnd) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(popup, kCmdStoredSettings, MF_BYCOMMAND | (HasDevelopDefaults() ? MF_ENABLED : MF_GRAYED));
    return popup;
}

void CDevelopGroup::ShowPresetMenu(POINT point)
{
    std::vector<CString> presets;
    HMENU popup = BuildPresetMenu(presets);
    if (!popup)
        return;
    // With TPM_RETURNCMD the chosen id comes back as the result, and 0 means the menu was
    // dismissed. The point is in screen coordinates.
    const UINT command = UINT(TrackPopupMenu(popup, TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    DestroyMenu(popup);
    if (command)
        RunPresetCommand(command, presets);
}

void CDevelopGroup::RunPresetCommand(UINT command, const std::vector<CString>& presets)
{
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    switch (command)
    {
    case kCmdCopy:
    {
        ShowStatusText(kTextCopied);
        auto params = std::make_unique<CDevelopParams>();
        ControlsToParams(params.get());
        CopyDevelopSettingsToClipboard(*params, flags, m_hWnd);
        return;
    }
    case kCmdPaste:
    {
        auto params = std::make_unique<CDevelopParams>();
        CDevelopSettingsFlags carried;
        // The flags come from the pasted data, not from this group, and are passed on with it. A
        // failed paste leaves controls and undo untouched.
        if (!PasteDevelopSettings(*params, carried, m_hWnd))
            return;
        ShowStatusText(kTextPasted);
        ParamsToControls(params.get(), &carried);
        if (m_pCallback)
            m_pCallback->PushUndo(CDevelopUndoManager::kKindPaste, CString());
        return;
    }
    case kCmdSavePreset:
    {
        CString title;
        GetTitle(title);
        CDevelopSaveSettingsGroupDlg dialog(this, title, kPresetGroup);
        // Offers the name last applied or saved; cancelling the dialog leaves it as it was.
        dialog.SetPresetName(m_strLastPreset);
        if (dialog.DoModal() != IDOK)
            return;
        CString name;
        dialog.GetPresetName(name);
        SavePresetAs(name);
        return;
    }
    case kCmdManagePresets:
    {
        CString title;
        GetTitle(title);
        CDevelopManagePresetsDlg dialog(this, DevelopPresetFamilyKey(kPresetGroup, title.GetString()).c_str());
        dialog.DoModal();
        return;
    }
    case kCmdRevert:
    {
        auto initial = std::make_unique<CDevelopParams>();
        if (m_pCallback)
            m_pCallback->GetInitialParams(initial.get());
        ParamsToControls(initial.get(), nullptr);
        if (m_pCallback)
            m_pCallback->PushUndo(CDevelopUndoManager::kKindRestore, CString());
        ShowStatusText(kTextReverted);
        return;
    }
    case kCmdReset: Reset(); return;
    case kCmdStoredSettings:
    {
        auto params = std::make_unique<CDevelopParams>();
        if (!LoadDevelopDefaults(*params))
            return;
        ParamsToControls(params.get(), &flags);
        ShowStatusText(kTextStored);
        if (m_pCallback)
            m_pCallback->PushUndo(CDevelopUndoManager::kKindStored, CString());
        return;
    }
    default:
        // Undoes the id offset: with three presets, command 3 picks presets[2] and command 4 is
        // ignored.
        if (command >= 1 && command <= presets.size())
            ApplyPreset(presets[command - 1]);
        return;
    }
}

BOOL CDevelopGroup::ApplyPreset(const CString& name)
{
    // Remembered before reading, so the name is offered for the next save even if the preset can't
    // be read.
    m_strLastPreset = name;
    CString title;
    GetTitle(title);
    auto params = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    if (!ReadGroupPreset(title.GetString(), name.GetString(), *params, carried))
        return FALSE;
    // Controls change first, then the undo step is pushed under the preset's name.
    ParamsToControls(params.get(), &carried);
    if (m_pCallback)
        m_pCallback->PushUndo(CDevelopUndoManager::kKindPreset, name);
    ShowStatusText(kTextPresetApplied, &name);
    return TRUE;
}

BOOL CDevelopGroup::SavePresetAs(const CString& name)
{
    m_strLastPreset = name;
    CString title;
    GetTitle(title);
    auto params = std::make_unique<CDevelopParams>();
    ControlsToParams(params.get());
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    const BOOL written = WriteDevelopPreset(kPresetGroup, title.GetString(), name.GetString(), *params, flags);
    ShowStatusText(written ? kTextPresetSaved : kTextPresetNotSaved, &name);
    return written;
}

LRESULT CDevelopGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_MOUSEACTIVATE:
        if (m_pContainer)
            m_pContainer->SetActiveGroup(this);
        // Activates the window and lets the click through to the control under it.
        return MA_ACTIVATE;
    case WM_LBUTTONUP:
        if (m_pContainer)
            m_pContainer->SetActiveGroup(this);
        break;
    // Handled here, so default processing does not pass the message up to the parent.
    case WM_CONTEXTMENU: return 0;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
