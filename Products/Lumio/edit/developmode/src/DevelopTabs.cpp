// The develop page's tabs.
#include "Products/Lumio/edit/developmode/DevelopTabs.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/PanelColorSet.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/DevelopDetailGroups.h"
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"
#include "Products/Lumio/edit/developmode/DevelopGeometryGroups.h"
#include "Products/Lumio/edit/developmode/DevelopHSLGroup.h"
#include "Products/Lumio/edit/developmode/DevelopLightingGroups.h"
#include "Products/Lumio/edit/developmode/DevelopToneGroups.h"
#include "Products/Lumio/edit/tools/GeometryCropTool.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/engine/DevelopUndoManager.h"

namespace
{
constexpr UINT kTextCopied = 27281, kTextPasted = 27275, kTextReverted = 27274, kTextStored = 26127,
               kTextDefaults = 27273, kTextTabPresetApplied = 27283, kTextPresetSaved = 27445,
               kTextPresetNotSaved = 27446;
constexpr double kStatusSeconds = 2.0;
// The page's and tabs' presets commands.
constexpr UINT kCmdCopy = 27223, kCmdPaste = 27224, kCmdSave = 27225, kCmdManage = 27227, kCmdRevert = 27231,
               kCmdReset = 27232, kCmdStored = 27234;

// Reads one of the tabs' display switches for the current user. The fallback is each switch's
// first-time state: 1 for histogram, preview and grid, 0 for clipping.
DWORD ReadSwitch(const WCHAR* name, DWORD fallback)
{
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    return key.GetDWORD(name, fallback);
}

// Any nonzero BOOL is stored as 1, so the value reads back as a plain on or off.
void WriteSwitch(const WCHAR* name, BOOL on)
{
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    key.SetDWORD(name, on ? 1 : 0);
}
} // namespace

// The tab owns the groups in m_groups, whether or not the container currently shows them. A
// group's window is destroyed before its object is deleted, so no window is left pointing at a
// dead object. The container is a member and is still alive while this body runs.
CDevelopTab::~CDevelopTab()
{
    for (CDevelopGroup* g : m_groups)
    {
        if (g->m_hWnd)
            g->DestroyWindow();
        delete g;
    }
}

// Buttons are created without WS_VISIBLE. Layout and LayoutTop place them and show most of them;
// undo, redo and the clipping button get their visibility from the tab's state instead.
BOOL CDevelopTab::CreateButton(CButton& button, UINT id, LPCWSTR text, DWORD extraStyle)
{
    return button.Create(text, WS_CHILD | BS_PUSHBUTTON | BS_FLAT | extraStyle, RECT{0, 0, kButtonSize, kButtonSize}, this,
                         id);
}

// Creates the tab window, its group container and the common buttons. Derived tabs call this first
// and then add their groups. They hand m_callback to each group at that point, so the callback has
// to be set before Create.
BOOL CDevelopTab::Create(CWnd* page)
{
    // WS_EX_CONTROLPARENT lets the Tab key move into the controls inside the tab. The size starts
    // at zero and comes later through WM_SIZE.
    if (!CreateEx(WS_EX_CONTROLPARENT, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  page ? page->m_hWnd : nullptr, nullptr))
        return FALSE;
    if (!m_container.Create(this))
        return FALSE;
    CreateButton(m_btnUndo, kCmdUndo, u"<");
    CreateButton(m_btnRedo, kCmdRedo, u">");
    CreateButton(m_btnHelp, kCmdHelp, u"?");
    CreateButton(m_btnPresets, kCmdPresets, u"v");
    return TRUE;
}

// Each group writes its own share into the same object. Groups without a window are passed over,
// so their fields in out keep the values they had.
void CDevelopTab::StoreValues(CDevelopParams* out)
{
    for (CDevelopGroup* g : m_groups)
        if (g->m_hWnd)
            g->ControlsToParams(out);
}

// The flags go to each group along with the values and say which settings the values carry: the
// tab's own set for a revert, the pasted or preset set otherwise. The default state is refreshed
// last because it depends on the values just loaded.
void CDevelopTab::LoadValues(const CDevelopParams* params, const CDevelopSettingsFlags* flags)
{
    for (CDevelopGroup* g : m_groups)
        if (g->m_hWnd)
        {
            g->ParamsToControls(params, flags);
            g->UpdateDefaultState();
        }
}

// Called for a new image. The old tool goes at once, but its successor waits: m_needsActivation
// defers it to the next AfterRender.
void CDevelopTab::PrepareForImage()
{
    if (m_callback)
        m_callback->DestroyTool();
    m_needsActivation = TRUE;
    m_container.PrepareForImage();
}

void CDevelopTab::OnSettingsLoaded() { m_container.OnSettingsLoaded(); }

void CDevelopTab::OnShow(BOOL shown)
{
    // A hidden tab leaves its active group alone; one that comes into view wakes it again.
    if (shown)
        m_container.ActivateActiveGroup();
    ActivateTool();
    Layout();
}

// Every group hears of the change, including those outside the container, so each can react to its
// own tool or to the loss of it.
void CDevelopTab::SetCurrentTool(CEditViewTool* tool)
{
    for (CDevelopGroup* g : m_groups)
        g->OnToolChanged(tool);
}

void CDevelopTab::AfterRender()
{
    // Runs once per image, at the first render after PrepareForImage; later renders find the flag
    // cleared and go straight to the groups.
    if (m_needsActivation)
    {
        ActivateTool();
        m_container.ActivateActiveGroup();
        m_needsActivation = FALSE;
    }
    for (CDevelopGroup* g : m_groups)
        g->AfterRender();
}

// The state is kept even before the buttons exist, hence the window tests. A step that is not
// possible hides its button instead of greying it.
void CDevelopTab::SetUndoRedo(const DevelopUndoState& state)
{
    m_undoState = state;
    if (m_btnUndo.m_hWnd)
        m_btnUndo.ShowWindow(state.canUndo ? SW_SHOW : SW_HIDE);
    if (m_btnRedo.m_hWnd)
        m_btnRedo.ShowWindow(state.canRedo ? SW_SHOW : SW_HIDE);
}

void CDevelopTab::ResetToDefaults()
{
    if (!m_callback)
        return;
    // A freshly constructed CDevelopParams supplies the default values, and the flags limit the
    // reset to the settings this tab covers. Settings of the other tabs are not included.
    auto defaults = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    m_callback->SetParams(defaults.get(), &flags);
    // The undo entry follows the change. The other commands that alter values keep the same order:
    // load first, then PushUndo.
    m_callback->PushUndo(CDevelopUndoManager::kKindDefaults, CString());
    m_callback->ShowStatus(DevelopText(kTextDefaults), kStatusSeconds);
}

// With a name the text is treated as a format that takes it, otherwise it is shown as it is.
// Without a callback there is nowhere to show it and the call does nothing.
void CDevelopTab::Status(UINT text, const CString* name)
{
    if (m_callback)
        m_callback->ShowStatus(name ? FormatDevelopText(text, *name) : DevelopText(text), kStatusSeconds);
}

// Builds the presets popup and fills presets with the names behind its numbered entries. The
// caller owns the returned menu and must destroy it. Null means that the menu resource or its
// first submenu could not be had.
HMENU CDevelopTab::BuildPresetMenu(std::vector<CString>& presets)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuTabPresets));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup)
    {
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    // The popup is detached first, because destroying a menu also destroys the submenus still
    // attached to it.
    RemoveMenu(menu, 0, MF_BYPOSITION);
    DestroyMenu(menu);
    CString title;
    // The tab's title names its preset family, so the same title must be used for listing,
    // matching, reading and writing.
    GetTitle(title);
    presets.clear();
    for (const std::u16string& name : ListDevelopPresets(kPresetTab, title.GetString()))
        presets.emplace_back(name.c_str());
    // PresetMatches compares each preset with the current values under this tab's flags, and every
    // preset that matches gets a check mark.
    auto current = std::make_unique<CDevelopParams>();
    if (m_callback)
        m_callback->GetParams(current.get());
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Command ids start at 1 because 0 means that nothing was chosen. The names go in after
        // the menu's first two items: presets[2] gets command 3 at position 4. The numbers must
        // stay below the fixed command ids, the lowest of which here is 27223.
        const UINT command = UINT(i + 1);
        // A single ampersand in a menu text marks a shortcut letter and would vanish from the
        // name, so ampersands are doubled.
        InsertMenuW(popup, UINT(i + 2), MF_BYPOSITION | MF_STRING, command, DoubleAmpersands(presets[i]).GetString());
        if (PresetMatches(kPresetTab, title.GetString(), presets[i].GetString(), *current, flags))
            CheckMenuItem(popup, command, MF_BYCOMMAND | MF_CHECKED);
    }
    // With no presets there is nothing to manage, so the command is left out altogether.
    if (presets.empty())
        DeleteMenu(popup, kCmdManage, MF_BYCOMMAND);
    // Paste depends on whether the clipboard holds settings from the groups this tab covers, and
    // the stored defaults on whether any were saved.
    EnableMenuItem(popup, kCmdPaste, MF_BYCOMMAND | (ClipboardHasDevelopGroups(flags, m_hWnd) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(popup, kCmdStored, MF_BYCOMMAND | (HasDevelopDefaults() ? MF_ENABLED : MF_GRAYED));
    return popup;
}

void CDevelopTab::ShowPresetMenu()
{
    std::vector<CString> presets;
    HMENU popup = BuildPresetMenu(presets);
    if (!popup)
        return;
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed. The menu
    // opens at the centre of the tab.
    const UINT command = UINT(TrackPopupMenu(popup, TPM_RETURNCMD, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0,
                                             m_hWnd, nullptr));
    // The menu can go before the command runs, as the names live on in presets.
    DestroyMenu(popup);
    if (command)
        RunPresetCommand(command, presets);
}

// Carries out one choice from the popup. The presets vector must be the one BuildPresetMenu filled
// for that same menu, since numbered commands are indexes into it. Without a callback no command
// runs.
void CDevelopTab::RunPresetCommand(UINT command, const std::vector<CString>& presets)
{
    if (!m_callback)
        return;
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    CString title;
    GetTitle(title);
    switch (command)
    {
    case kCmdCopy:
    {
        Status(kTextCopied);
        auto values = std::make_unique<CDevelopParams>();
        m_callback->GetParams(values.get());
        CopyDevelopSettingsToClipboard(*values, flags, m_hWnd);
        return;
    }
    case kCmdPaste:
    {
        auto pasted = std::make_unique<CDevelopParams>();
        CDevelopSettingsFlags carried;
        // Nothing is loaded and no undo entry is made when the clipboard has no usable settings.
        if (!PasteDevelopSettings(*pasted, carried, m_hWnd))
            return;
        Status(kTextPasted);
        // The flags that came with the pasted values are used here, not the tab's own, so settings
        // missing from the clipboard are marked as not carried.
        LoadValues(pasted.get(), &carried);
        m_callback->PushUndo(CDevelopUndoManager::kKindPaste, CString());
        return;
    }
    case kCmdSave:
    {
        CDevelopSaveSettingsGroupDlg dialog(this, title, kPresetTab);
        // Proposes the name last applied or saved in this tab, which makes saving over the same
        // preset quick.
        dialog.SetPresetName(m_lastPresetName);
        if (dialog.DoModal() != IDOK)
            return;
        CString name;
        dialog.GetPresetName(name);
        // The dialog returns IDOK only after it has checked the name and asked about replacing an
        // existing preset, so the save needs no further question.
        SaveTabPresetAs(name);
        return;
    }
    case kCmdManage:
    {
        // The dialog works directly on the registry key of this tab's family and applies its
        // changes on OK, so nothing needs to be done with its result.
        CDevelopManagePresetsDlg dialog(this, DevelopPresetFamilyKey(kPresetTab, title.GetString()).c_str());
        dialog.DoModal();
        return;
    }
    case kCmdRevert:
    {
        auto initial = std::make_unique<CDevelopParams>();
        // Goes back to the initial values the callback keeps, but for this tab's settings only.
        // The revert gets its own undo entry and so can be undone.
        m_callback->GetInitialParams(initial.get());
        LoadValues(initial.get(), &flags);
        m_callback->PushUndo(CDevelopUndoManager::kKindRestore, CString());
        Status(kTextReverted);
        return;
    }
    case kCmdReset: ResetToDefaults(); return;
    case kCmdStored:
    {
        auto stored = std::make_unique<CDevelopParams>();
        // Without readable stored defaults the current values stay and no undo entry is made.
        if (!LoadDevelopDefaults(*stored))
            return;
        LoadValues(stored.get(), &flags);
        Status(kTextStored);
        m_callback->PushUndo(CDevelopUndoManager::kKindStored, CString());
        return;
    }
    default:
        // The range test covers 0 and unknown ids; command 1 is presets[0], and with four presets
        // the highest accepted command is 4.
        if (command >= 1 && command <= presets.size())
            ApplyTabPreset(presets[command - 1]);
        return;
    }
}

// Loads a preset of this tab into the controls and records it for undo under its name. The name is
// remembered even if the preset cannot be read; FALSE then means that the values are unchanged.
BOOL CDevelopTab::ApplyTabPreset(const CString& name)
{
    m_lastPresetName = name;
    CString title;
    GetTitle(title);
    auto preset = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    if (!ReadTabPreset(title.GetString(), name.GetString(), *preset, carried))
        return FALSE;
    LoadValues(preset.get(), &carried);
    if (m_callback)
        m_callback->PushUndo(CDevelopUndoManager::kKindPreset, name);
    Status(kTextTabPresetApplied, &name);
    return TRUE;
}

// Writes the current values under this tab's title with the tab's flags, and reports success or
// failure with the name. It replaces without asking, so the caller has to settle that question
// first.
BOOL CDevelopTab::SaveTabPresetAs(const CString& name)
{
    m_lastPresetName = name;
    CString title;
    GetTitle(title);
    auto values = std::make_unique<CDevelopParams>();
    if (m_callback)
        m_callback->GetParams(values.get());
    CDevelopSettingsFlags flags;
    GetSettingsFlags(flags);
    const BOOL written = WriteDevelopPreset(kPresetTab, title.GetString(), name.GetString(), *values, flags);
    Status(written ? kTextPresetSaved : kTextPresetNotSaved, &name);
    return written;
}

// Places everything from the current client size. It is also called directly when a switch changes
// the height of the upper band, not just on WM_SIZE.
void CDevelopTab::Layout()
{
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int cx = client.right, cy = client.bottom;
    // Has to come first: the derived tab sets m_topOffset here, and the container's position below
    // depends on it.
    LayoutTop(cx, cy);
    ::MoveWindow(m_btnPresets.m_hWnd, cx - 24, 0, kButtonSize, kButtonSize, TRUE);
    ::MoveWindow(m_btnHelp.m_hWnd, cx - 48, 0, kButtonSize, kButtonSize, TRUE);
    ::MoveWindow(m_btnRedo.m_hWnd, cx - 72, 0, kButtonSize, kButtonSize, TRUE);
    ::MoveWindow(m_btnUndo.m_hWnd, cx - 96, 0, kButtonSize, kButtonSize, TRUE);
    // Only these two are shown here. Undo and redo are moved above, but their visibility belongs
    // to SetUndoRedo, and showing them here would override it.
    m_btnPresets.ShowWindow(SW_SHOW);
    m_btnHelp.ShowWindow(SW_SHOW);
    // The container starts below the button row and the upper band. With m_topOffset 120 it begins
    // at 120 + kButtonSize and takes the remaining height; the lower bound of 0 covers a window
    // shorter than that.
    if (m_container.m_hWnd)
        ::MoveWindow(m_container.m_hWnd, 0, m_topOffset + kButtonSize, cx, std::max(0, cy - m_topOffset - kButtonSize),
                     TRUE);
}

// Handles the buttons common to all tabs. Derived tabs treat their own commands first and pass the
// rest on to this method.
LRESULT CDevelopTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case kCmdUndo:
            if (m_callback)
                m_callback->Undo();
            return 0;
        case kCmdRedo:
            if (m_callback)
                m_callback->Redo();
            return 0;
        case kCmdHelp:
            if (m_callback)
                m_callback->ShowHelp(GetHelpContext());
            return 0;
        case kCmdPresets: ShowPresetMenu(); return 0;
        default: break;
        }
        break;
    case WM_SIZE: Layout(); return 0;
    // Painting the whole client area and returning 1 keeps the default erase from running, which
    // would paint another colour over it.
    case WM_ERASEBKGND:
    {
        RECT r{};
        ::GetClientRect(m_hWnd, &r);
        HBRUSH brush = CreateSolidBrush(GetEditColors().Color(2));
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        return 1;
    }
    // The child windows still exist when WM_DESTROY arrives, so the state of the buttons and
    // groups can still be read. The message then goes on to the base class.
    case WM_DESTROY:
        SaveSwitches();
        m_container.SaveExpandStates();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Tune ----

BOOL CDevelopTuneTab::Create(CWnd* page)
{
    if (!CDevelopTab::Create(page))
        return FALSE;
    // The histogram sits above the column, a child of the tab itself.
    m_histogram = new CDevelopHistogramGroup;
    // The histogram is not in the container, so the container's calls do not reach it;
    // PrepareForImage and OnSettingsLoaded address it separately.
    m_histogram->SetCallback(m_callback);
    m_histogram->Create(this);
    // All the groups get their windows here, including those the present image does not use.
    // ArrangeGroups then decides which of them the container holds.
    m_exposure = new CDevelopExposureGroup;
    m_color = new CDevelopColorGroup;
    m_hsl = new CDevelopHSLColorGroup;
    m_lighting = new CDevelopLightingGroup;
    m_advancedColor = new CDevelopAdvancedColorGroup;
    m_curves = new CDevelopCurvesGroup;
    for (CDevelopGroup* g : std::initializer_list<CDevelopGroup*>{m_exposure, m_color, m_hsl, m_lighting,
                                                                   m_advancedColor, m_curves})
        g->SetCallback(m_callback);
    m_exposure->Create(&m_container);
    m_color->Create(&m_container);
    m_hsl->Create(&m_container);
    m_lighting->Create(&m_container);
    m_advancedColor->Create(&m_container);
    m_curves->Create(&m_container);
    // The order the multi-group operations call them in.
    m_groups = {m_histogram, m_color, m_exposure, m_curves, m_lighting, m_advancedColor, m_hsl};
    CreateButton(m_btnShowHistogram, kCmdShowHistogram, u"H", BS_AUTOCHECKBOX | BS_PUSHLIKE);
    CreateButton(m_btnShowClipping, kCmdShowClipping, u"C", BS_AUTOCHECKBOX | BS_PUSHLIKE);
    m_btnShowHistogram.SetCheck(ReadSwitch(u"ShowHistogram", 1) ? BST_CHECKED : BST_UNCHECKED);
    m_btnShowClipping.SetCheck(ReadSwitch(u"ShowClipping", 0) ? BST_CHECKED : BST_UNCHECKED);
    // Remembers the user's choice apart from the button, because OnKey changes the button for as
    // long as E is held.
    m_savedClipping = IsClippingShown();
    ArrangeGroups();
    return TRUE;
}

// Brings the container into line with the image type. A colour image gets exposure, color,
// lighting, HSL and curves; a greyscale one exposure, lighting and curves; a raw image also gets
// the advanced color group at the end. Does nothing until the exposure group has its window.
void CDevelopTuneTab::ArrangeGroups()
{
    if (!m_exposure || !m_exposure->m_hWnd)
        return;
    const BOOL grey = m_callback && m_callback->IsGreyscaleImage();
    const BOOL raw = m_callback && m_callback->IsRawImage();
    // A rebuild is due when a group has to leave or an inner one is missing: advanced color
    // without a raw image, no color group for a colour image, or a greyscale image with an empty
    // container or with the color group present. The first call finds the container empty and so
    // rebuilds.
    const BOOL rebuild = (m_container.ContainsGroup(m_advancedColor) && !raw) ||
                         (!grey && !m_container.ContainsGroup(m_color)) ||
                         (grey && (!m_container.ContainsGroup(m_exposure) || m_container.ContainsGroup(m_color)));
    if (rebuild)
    {
        // The expand states must be saved while the groups are still in the container;
        // LoadExpandStates restores them once the groups are back.
        m_container.SaveExpandStates();
        m_container.RemoveAllGroups();
        m_container.SetRedraw(FALSE);
        m_container.AddGroup(m_exposure);
        if (!grey)
        {
            m_container.AddGroup(m_color);
            m_container.AddGroup(m_lighting);
            m_container.AddGroup(m_hsl);
        }
        else
            m_container.AddGroup(m_lighting);
        m_container.AddGroup(m_curves);
        if (raw)
            m_container.AddGroup(m_advancedColor);
        m_container.LoadExpandStates();
        // Nothing was painted while redrawing was off, so the container and its children have to
        // be repainted explicitly.
        m_container.SetRedraw(TRUE);
        m_container.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    }
    else if (raw && !m_container.ContainsGroup(m_advancedColor))
    {
        // Going from an ordinary to a raw colour image needs no rebuild, as the missing group
        // belongs at the end anyway.
        m_container.AddGroup(m_advancedColor);
        m_container.Invalidate(TRUE);
    }
    // The groups the column does not hold stay hidden.
    for (CDevelopGroup* g : std::initializer_list<CDevelopGroup*>{m_color, m_hsl, m_advancedColor})
        if (g->m_hWnd && !m_container.ContainsGroup(g))
            g->ShowWindow(SW_HIDE);
}

void CDevelopTuneTab::PrepareForImage()
{
    CDevelopTab::PrepareForImage();
    // The new image may differ from the last in being greyscale or raw, so the groups are chosen
    // again.
    ArrangeGroups();
    if (m_histogram)
        m_histogram->PrepareForImage();
}

void CDevelopTuneTab::AfterRender()
{
    CDevelopTab::AfterRender();
}

// Takes the rendered picture and feeds one histogram to both the curves and the histogram group,
// then counts the clipped pixels. The loop reads three channel bytes per pixel, which is why
// depths other than 24 and 32 bits are turned away.
void CDevelopTuneTab::ShowRendered(const CDIBPtr& picture)
{
    if (picture.IsNull() || (picture->GetBitCount() != 24 && picture->GetBitCount() != 32))
        return;
    CImageHistogram histogram;
    if (!histogram.Calculate(picture))
        return;
    if (m_curves)
        m_curves->ShowCurvesHistogram(&histogram);
    if (m_histogram)
        m_histogram->ShowHistogram(&histogram);
    // Clipped: a channel at 0 (shadows) or at 255 (highlights).
    const int w = picture->GetWidth(), h = picture->GetHeight(), step = picture->GetBitCount() / 8;
    size_t dark = 0, bright = 0;
    for (int y = 0; y < h; ++y)
    {
        const BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < w; ++x, row += step)
        {
            // A pixel counts once per side however many of its channels are clipped, and may count
            // on both: 0, 128, 255 adds one to dark and one to bright.
            if (row[0] == 0 || row[1] == 0 || row[2] == 0)
                ++dark;
            if (row[0] == 255 || row[1] == 255 || row[2] == 255)
                ++bright;
        }
    }
    // Multiplying as double avoids integer overflow, and the lower bound of 1 avoids a division by
    // zero. In a picture of 200 by 100, 500 dark pixels give 500 / 20000 = 0.025.
    const double pixels = std::max(1.0, double(w) * h);
    ShowClipFractions(dark / pixels, bright / pixels);
}

void CDevelopTuneTab::ShowClipFractions(double shadow, double highlight)
{
    if (m_histogram && m_histogram->m_hWnd)
        m_histogram->ShowClipFractions(shadow, highlight);
}

void CDevelopTuneTab::RefreshCurves()
{
    if (m_curves && m_curves->m_hWnd)
        m_curves->RefreshCurves();
}

void CDevelopTuneTab::OnSettingsLoaded()
{
    CDevelopTab::OnSettingsLoaded();
    if (m_histogram && m_histogram->m_hWnd)
        m_histogram->OnSettingsLoaded();
    // Greyscale images have no clipping button. LayoutTop moves the button without showing it, so
    // its visibility is settled here.
    if (m_btnShowClipping.m_hWnd)
        m_btnShowClipping.ShowWindow(m_callback && m_callback->IsGreyscaleImage() ? SW_HIDE : SW_SHOW);
}

// Names the settings this tab is responsible for. Reset, revert, copy, saving and the preset check
// marks all work within this set, so a setting added to one of the groups needs its flag here too.
void CDevelopTuneTab::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.exposureAmount = out.highlightRecovery = out.contrast = out.fillLight = out.saturationVibrance = 1;
    out.whiteBalance = out.lighting = out.toneCurves = out.cameraCurves = out.colorProfile = out.advancedHSL = 1;
}

void CDevelopTuneTab::GetTitle(CString& out) { out = DevelopText(kTextTitle); }

int CDevelopTuneTab::OnKey(int key, BOOL pressed)
{
    if (key != 'E')
        return 0;
    // E held shows the clipping display inverted; the saved state stays.
    m_btnShowClipping.SetCheck((pressed ? !m_savedClipping : m_savedClipping) ? BST_CHECKED : BST_UNCHECKED);
    if (m_callback)
        m_callback->OnParamsChanged(kChangeForceRender);
    return 1;
}

void CDevelopTuneTab::LayoutTop(int cx, int)
{
    ::MoveWindow(m_btnShowHistogram.m_hWnd, 4, 0, kButtonSize, kButtonSize, TRUE);
    ::MoveWindow(m_btnShowClipping.m_hWnd, 28, 0, kButtonSize, kButtonSize, TRUE);
    m_btnShowHistogram.ShowWindow(SW_SHOW);
    m_topOffset = 0;
    if (!m_histogram || !m_histogram->m_hWnd)
        return;
    if (m_btnShowHistogram.GetCheck() == BST_CHECKED)
    {
        RECT r{};
        ::GetWindowRect(m_histogram->m_hWnd, &r);
        const int w = r.right - r.left, hgt = r.bottom - r.top;
        ::MoveWindow(m_histogram->m_hWnd, std::max(0, (cx - w) / 2), kButtonSize, w, hgt, TRUE);
        m_histogram->ShowWindow(SW_SHOW);
        m_topOffset = hgt;
    }
    else
        m_histogram->ShowWindow(SW_HIDE);
}

void CDevelopTuneTab::SaveSwitches()
{
    WriteSwitch(u"ShowHistogram", m_btnShowHistogram.GetCheck() == BST_CHECKED);
    WriteSwitch(u"ShowClipping", m_savedClipping);
}

LRESULT CDevelopTuneTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kCmdShowClipping)
    {
        m_savedClipping = IsClippingShown();
        if (m_callback)
            m_callback->OnParamsChanged(kChangeForceRender);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kCmdShowHistogram)
    {
        Layout();
        return 0;
    }
    return CDevelopTab::WindowProc(message, wParam, lParam);
}

// ---- Detail ----

BOOL CDevelopDetailTab::Create(CWnd* page)
{
    if (!CDevelopTab::Create(page))
        return FALSE;
    m_preview = new CDevelopPreviewGroup;
    m_sharpening = new CDevelopSharpeningGroup;
    m_noise = new CDevelopNoiseReductionGroup;
    for (CDevelopGroup* g : std::initializer_list<CDevelopGroup*>{m_preview, m_sharpening, m_noise})
        g->SetCallback(m_callback);
    m_preview->Create(this);
    m_sharpening->Create(&m_container);
    m_noise->Create(&m_container);
    m_groups = {m_preview, m_sharpening, m_noise};
    m_container.AddGroup(m_sharpening);
    m_container.AddGroup(m_noise);
    CreateButton(m_btnShowPreview, kCmdShowPreview, u"P", BS_AUTOCHECKBOX | BS_PUSHLIKE);
    m_btnShowPreview.SetCheck(ReadSwitch(u"ShowPreview", 1) ? BST_CHECKED : BST_UNCHECKED);
    m_container.LoadExpandStates();
    return TRUE;
}

void CDevelopDetailTab::PrepareForImage()
{
    CDevelopTab::PrepareForImage();
    if (m_preview && m_preview->m_hWnd)
        m_preview->PrepareForImage();
}

void CDevelopDetailTab::OnSettingsLoaded()
{
    CDevelopTab::OnSettingsLoaded();
    if (m_preview && m_preview->m_hWnd)
        m_preview->OnSettingsLoaded();
}

void CDevelopDetailTab::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.sharpening = out.noiseReduction = out.chromaticAberration = 1;
}

void CDevelopDetailTab::GetTitle(CString& out) { out = DevelopText(kTextTitle); }

void CDevelopDetailTab::LayoutTop(int cx, int)
{
    ::MoveWindow(m_btnShowPreview.m_hWnd, 4, 0, kButtonSize, kButtonSize, TRUE);
    m_btnShowPreview.ShowWindow(SW_SHOW);
    m_topOffset = 0;
    if (!m_preview || !m_preview->m_hWnd)
        return;
    if (IsPreviewShown())
    {
        RECT r{};
        ::GetWindowRect(m_preview->m_hWnd, &r);
        const int hgt = r.bottom - r.top;
        ::MoveWindow(m_preview->m_hWnd, 0, kButtonSize, cx, hgt, TRUE);
        m_preview->ShowWindow(SW_SHOW);
        m_topOffset = hgt;
    }
    else
    {
        m_preview->ShowWindow(SW_HIDE);
        m_preview->ActivateTool(FALSE);
    }
}

void CDevelopDetailTab::SaveSwitches() { WriteSwitch(u"ShowPreview", m_btnShowPreview.GetCheck() == BST_CHECKED); }

LRESULT CDevelopDetailTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kCmdShowPreview)
    {
        Layout();
        if (m_callback)
            m_callback->OnParamsChanged(kChangeForceRender);
        return 0;
    }
    return CDevelopTab::WindowProc(message, wParam, lParam);
}

// ---- Geometry ----

BOOL CDevelopGeometryTab::Create(CWnd* page)
{
    if (!CDevelopTab::Create(page))
        return FALSE;
    m_lens = new CDevelopLensDistortionGroup;
    m_rotate = new CDevelopRotateGroup;
    m_perspective = new CDevelopPerspectiveGroup;
    m_crop = new CDevelopCropGroup;
    m_groups = {m_lens, m_rotate, m_perspective, m_crop};
    for (CDevelopGroup* g : m_groups)
        g->SetCallback(m_callback);
    m_lens->Create(&m_container);
    m_rotate->Create(&m_container);
    m_perspective->Create(&m_container);
    m_crop->Create(&m_container);
    for (CDevelopGroup* g : m_groups)
        m_container.AddGroup(g);
    CreateButton(m_btnShowGrid, kCmdShowGrid, u"#", BS_AUTOCHECKBOX | BS_PUSHLIKE);
    CreateButton(m_btnCropHold, kCmdCropHold, u"E");
    m_btnShowGrid.SetCheck(ReadSwitch(u"ShowGrid", 1) ? BST_CHECKED : BST_UNCHECKED);
    m_container.LoadExpandStates();
    return TRUE;
}

void CDevelopGeometryTab::ActivateTool()
{
    if (!m_crop || !m_crop->m_hWnd)
        return;
    m_crop->ActivateTool(TRUE);
    if (auto* tool = m_callback ? dynamic_cast<CGeometryCropTool*>(m_callback->GetCurrentTool()) : nullptr)
    {
        if (m_rotate && tool->GetObserverCount() < 2)
            tool->Attach(m_rotate);
        tool->SetGridVisible(m_btnShowGrid.GetCheck() == BST_CHECKED);
    }
}

void CDevelopGeometryTab::ShowRendered(const CDIBPtr& picture)
{
    if (m_crop && m_crop->m_hWnd)
    {
        m_crop->SetCropImage(picture);
        m_crop->UpdateCrop();
    }
}

int CDevelopGeometryTab::OnKey(int key, BOOL pressed)
{
    auto* tool = m_callback ? dynamic_cast<CGeometryCropTool*>(m_callback->GetCurrentTool()) : nullptr;
    if (key != 'E' || !tool)
        return 0;
    m_btnCropHold.SetState(pressed);
    tool->SetCropPreview(pressed, TRUE);
    return 1;
}

LRESULT CDevelopGeometryTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* tool = m_callback ? dynamic_cast<CGeometryCropTool*>(m_callback->GetCurrentTool()) : nullptr;
    if (message == WM_COMMAND && LOWORD(wParam) == kCmdShowGrid)
    {
        if (tool)
            tool->SetGridVisible(m_btnShowGrid.GetCheck() == BST_CHECKED);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kCmdCropHold)
        return 0;
    return CDevelopTab::WindowProc(message, wParam, lParam);
}

void CDevelopGeometryTab::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.lensDistortion = out.rotation = out.perspective = out.crop = 1;
}

void CDevelopGeometryTab::GetTitle(CString& out) { out = DevelopText(kTextTitle); }

void CDevelopGeometryTab::LayoutTop(int, int)
{
    ::MoveWindow(m_btnShowGrid.m_hWnd, 4, 0, kButtonSize, kButtonSize, TRUE);
    ::MoveWindow(m_btnCropHold.m_hWnd, 28, 0, kButtonSize, kButtonSize, TRUE);
    m_btnShowGrid.ShowWindow(SW_SHOW);
    m_btnCropHold.ShowWindow(SW_SHOW);
    m_topOffset = 0;
}

void CDevelopGeometryTab::SaveSwitches() { WriteSwitch(u"ShowGrid", m_btnShowGrid.GetCheck() == BST_CHECKED); }
