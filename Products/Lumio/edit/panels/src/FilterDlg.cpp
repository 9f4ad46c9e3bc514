// The panel frame: the group in its placeholder, the command row, growing
// for groups that ask, scrolling, the preview bar's state per group and the
// engine's timers.
#include "Products/Lumio/edit/panels/FilterDlg.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Resource.h"

#include <algorithm>

namespace
{
// The controls of buttons[i], in member order.
constexpr UINT kButtonIds[14] = {kFrameFinish,       kFrameDevelopFinish, kFrameCancel,         kFrameDevelopCancel,
                                 kFrameBrowserCancel, kFrameUndo,          kFrameRedo,           kFrameApply,
                                 kFramePreviewBar,    kFrameHelp,          kFrameDevelopHelp,    kFrameDevelopNext,
                                 kFrameDevelopPrevious, kFrameDevelopMenu};
// The controls that move down when the frame grows.
constexpr UINT kGrowingRow[7] = {kFramePreviewBar, kFrameApply, kFrameFinish, kFrameCancel,
                                 kFrameHelp,       kFrameUndo,  kFrameRedo};
constexpr int kButtonPoints = 10;
// Both values live under the key of the attached group, so each group name has its own bar state
// and zoom.
constexpr const WCHAR* kBarStateValue = u"PreviewBarState";
constexpr const WCHAR* kBarZoomValue = u"PreviewBarZoomLevel";

// GetWindowRect answers in screen coordinates, while MoveWindow on a child wants those of the
// parent's client area. The result includes the present scroll offset, because scrolling moves the
// child windows themselves.
RECT ChildRect(HWND parent, HWND child)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(parent, &a);
    ::ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}
} // namespace

BEGIN_MESSAGE_MAP(CFilterDlg, CDialog)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CFilterDlg::CFilterDlg(CWnd* parent) : CDialog(kFrameTemplate, parent) {}

CFilterDlg::~CFilterDlg()
{
    // The window has to go while this object is still a CFilterDlg; in a base class destructor the
    // overrides here would no longer be called.
    if (m_hWnd)
        DestroyWindow();
}

void CFilterDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Binds by position, so kButtonIds and the uses of buttons by number must agree: entry 8 is
    // the preview bar button that SetPreviewBarToggle checks.
    for (int i = 0; i < 14; ++i)
        DDX_Control(pDX, int(kButtonIds[i]), buttons[i]);
}

BOOL CFilterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Keeps the background painted in OnEraseBkgnd from running over the child controls.
    ModifyStyle(0, WS_CLIPCHILDREN);
    if (HWND box = ::GetDlgItem(m_hWnd, kFramePlaceholder))
        placeholder = ChildRect(m_hWnd, box);
    RECT client{};
    GetClientRect(&client);
    // Content and page start out equal, which means nothing to scroll. Grow later changes the
    // content height, and UpdateScrollBar the page height.
    contentHeight = client.bottom;
    pageHeight = client.bottom;
    // Layout and UpdateScrollBar do nothing until this is set, so a size message that arrives
    // during creation cannot use unmeasured heights. It must be set before the Layout call below.
    created = TRUE;
    scrollPos = 0;
    extraHeight = 0;
    auto button = [this](UINT id) -> CVorButtonST& {
        for (int i = 0; i < 14; ++i)
            if (kButtonIds[i] == id)
                return buttons[i];
        // Satisfies the return type; the ids passed below are all in kButtonIds.
        return buttons[0];
    };
    InitPanelButton(button(kFrameFinish), kTextFinish, 0);
    InitPanelButton(button(kFrameDevelopFinish), 27264, 0);
    InitPanelButton(button(kFrameCancel), kTextCancel, 0);
    InitPanelButton(button(kFrameDevelopCancel), 27265, 0);
    InitPanelButton(button(kFrameBrowserCancel), kTextBrowserCancel, 0);
    InitPanelButton(button(kFrameUndo), kTextUndoTip, 0);
    InitPanelButton(button(kFrameRedo), kTextRedoTip, 0);
    InitPanelButton(button(kFrameApply), kTextApply, 0);
    InitToolButton(button(kFramePreviewBar), kIconPreviewBar, kTextBarHidden, TRUE, 16, 16);
    InitToolButton(button(kFrameHelp), kIconHelp, kTextHelpTip, TRUE, 16, 16);
    InitToolButton(button(kFrameDevelopHelp), kIconHelp, kTextHelpTip, TRUE, 16, 16);
    InitToolButton(button(kFrameDevelopNext), 27246, 27267, TRUE, 16, 16);
    InitToolButton(button(kFrameDevelopPrevious), 27247, 27268, TRUE, 16, 16);
    InitPanelButton(button(kFrameDevelopMenu), 27266, 0);
    for (UINT id : {kFrameDevelopFinish, kFrameDevelopCancel, kFrameDevelopNext, kFrameDevelopPrevious,
                    kFrameDevelopMenu})
        button(id).SetDrawBorder(FALSE, FALSE);
    // A control does not take ownership of its font, so buttonFont is a member and must live as
    // long as the buttons that use it.
    CreateDialogFont(buttonFont, kButtonPoints, FALSE);
    for (UINT id : {kFrameDevelopFinish, kFrameDevelopMenu, kFrameDevelopCancel})
        button(id).SetFont(&buttonFont);
    ShowControl(kFrameBrowserCancel, FALSE);
    ApplyColors();
    Layout();
    UpdateUndoRedo();
    return TRUE;
}

void CFilterDlg::ApplyColors()
{
    // Buttons that are not attached to a window are skipped, so this may run at a time when some
    // are missing.
    for (CVorButtonST& button : buttons)
        if (button.m_hWnd)
            ApplyPanelButtonColors(button);
}

void CFilterDlg::ShowControl(UINT id, BOOL show)
{
    if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
        ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

// ---- IFilterFrame ---------------------------------------------------------------------------------

void CFilterDlg::SetEngine(CEditMgr* owner)
{
    engine = owner;
    // The mode is copied once here and StepUndo uses the copy; a later change of mode in the
    // engine needs another SetEngine call to be noticed.
    engineMode = engine ? engine->GetMode() : 0;
    UpdateUndoRedo();
}

void CFilterDlg::AttachGroup(IFilterBase* dialog, BOOL create)
{
    // With a null group only the pointers are cleared. The frame's size and scrolling stay as they
    // are until the next group is attached.
    group = dialog;
    if (!group)
    {
        groupWindow = nullptr;
        return;
    }
    CWnd* window = nullptr;
    group->CreateFilterWindow(this, &window, create);
    groupWindow = window;
    if (!groupWindow || !groupWindow->m_hWnd)
        return;
    // Scrolling back to the top comes first, because Grow and ChildRect work with the present
    // positions of the controls. Then the extra height fitted to the previous group is taken back,
    // so extraHeight again holds just the fixed growth, or 0.
    ScrollTo(0);
    if (fitGrowth)
        Grow(-fitGrowth);
    fitGrowth = 0;
    if (!developLayout)
    {
        // Because the fitted part is already gone, comparing extraHeight with 0 tells whether the
        // fixed growth is in place. It is added or removed at most once, even when several such
        // groups follow each other.
        if (growRequest && extraHeight == 0)
            Grow(kFrameGrowth);
        else if (!growRequest && extraHeight != 0)
            Grow(-kFrameGrowth);
        // A page taller than the place for it: the frame's content grows
        // (the buttons below move down) and scrolls.
        if (auto* sheet = dynamic_cast<CTabFilterSheet*>(groupWindow); sheet && !sheet->IsFullHeight())
            if (HWND box = ::GetDlgItem(m_hWnd, kFramePlaceholder))
            {
                const RECT r = ChildRect(m_hWnd, box);
                // With a placeholder 300 high and a page that needs 380, more is 80. The content
                // grows by 80, and fitGrowth remembers that amount for the next attach to undo. A
                // page that fits changes nothing.
                if (const int more = sheet->GetNeededHeight() - int(r.bottom - r.top); more > 0)
                {
                    Grow(more);
                    fitGrowth = more;
                }
            }
    }
    if (HWND box = ::GetDlgItem(m_hWnd, kFramePlaceholder))
    {
        // Measured again, since both kinds of growth move its bottom edge. The group window then
        // takes exactly this place, and the hidden placeholder stays as the reference for later
        // groups.
        placeholder = ChildRect(m_hWnd, box);
        ::ShowWindow(box, SW_HIDE);
    }
    ::SetWindowPos(groupWindow->m_hWnd, nullptr, placeholder.left, placeholder.top, placeholder.right - placeholder.left,
                   placeholder.bottom - placeholder.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    // The develop and browser layouts give the group window another size, so Layout has to run
    // after the placement above; the scroll bar follows once the content height is settled.
    Layout();
    UpdateScrollBar();
}

void CFilterDlg::DetachGroup()
{
    // The window is destroyed before the pointers are cleared, as it can't be reached through them
    // afterwards.
    if (groupWindow && groupWindow->m_hWnd)
        groupWindow->DestroyWindow();
    group = nullptr;
    groupWindow = nullptr;
}

// Adds delta to the content, and a negative delta takes it away again. With 80, the placeholder's
// bottom edge and the row of controls below it move down by 80, while the frame's own window keeps
// its size; scrolling makes up the difference.
void CFilterDlg::Grow(int delta)
{
    extraHeight += delta;
    contentHeight += delta;
    if (HWND box = ::GetDlgItem(m_hWnd, kFramePlaceholder))
    {
        RECT r = ChildRect(m_hWnd, box);
        ::MoveWindow(box, r.left, r.top, r.right - r.left, r.bottom - r.top + delta, FALSE);
    }
    for (UINT id : kGrowingRow)
        if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
        {
            RECT r = ChildRect(m_hWnd, control);
            ::MoveWindow(control, r.left, r.top + delta, r.right - r.left, r.bottom - r.top, FALSE);
        }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CFilterDlg::SetDevelopLayout(BOOL on)
{
    developLayout = on;
    if (on && groupWindow && groupWindow->m_hWnd)
        ::MoveWindow(groupWindow->m_hWnd, placeholder.left, placeholder.top, placeholder.right - placeholder.left,
                     placeholder.bottom - placeholder.top, TRUE);
    Layout();
}

void CFilterDlg::SetEffectsBrowserLayout(BOOL on)
{
    browserLayout = on;
    Layout();
}

void CFilterDlg::ShowFinishButton(BOOL show)
{
    showFinish = show;
    ShowControl(kFrameFinish, show);
}

void CFilterDlg::ShowCancelButton(BOOL show)
{
    // The Cancel button needs both showCancel and cancelAllowed. Each setter stores its own flag
    // and combines it with the other, so the order of the two calls does not matter. Layout uses
    // the stored flags again when the standard layout returns.
    showCancel = show;
    ShowControl(kFrameCancel, show && cancelAllowed);
}

void CFilterDlg::ShowApplyButton(BOOL show)
{
    showApply = show;
    ShowControl(kFrameApply, show);
}

void CFilterDlg::ShowUndoRedo(BOOL show)
{
    showUndoRedo = show;
    ShowControl(kFrameUndo, show);
    ShowControl(kFrameRedo, show);
}

void CFilterDlg::ShowPreviewBarToggle(BOOL show)
{
    showBarToggle = show;
    ShowControl(kFramePreviewBar, show);
}

void CFilterDlg::SetCancelAllowed(BOOL allowed)
{
    cancelAllowed = allowed;
    ShowControl(kFrameCancel, allowed && showCancel);
}

void CFilterDlg::EnableApply(BOOL enable)
{
    if (HWND apply = ::GetDlgItem(m_hWnd, kFrameApply))
        ::EnableWindow(apply, enable);
}

void CFilterDlg::UpdateUndoRedo()
{
    if (!m_hWnd)
        return;
    // Without an engine both buttons are disabled.
    const BOOL undo = engine && engine->CanUndo() > 0, redo = engine && engine->CanRedo() > 0;
    if (HWND control = ::GetDlgItem(m_hWnd, kFrameUndo))
        ::EnableWindow(control, undo);
    if (HWND control = ::GetDlgItem(m_hWnd, kFrameRedo))
        ::EnableWindow(control, redo);
}

// ---- the preview bar's state ----------------------------------------------------------------------

std::u16string CFilterDlg::GroupKeyPath() const
{
    // Without a group this is the bare settings key; SavePreviewBarState stops earlier in that
    // case, so it does not write there.
    std::u16string name;
    if (group)
        group->GetName(name);
    return std::u16string(kPanelSettingsKey) + name;
}

int CFilterDlg::ReadGroupValue(const WCHAR* name, int fallback, bool* found) const
{
    *found = false;
    // found must not be null. The fallback is returned for a missing key, a missing value or a
    // value that is not a DWORD, and found tells it apart from a stored number that happens to be
    // equal.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, GroupKeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD value = 0, type = 0, size = sizeof(value);
    const bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD;
    RegCloseKey(key);
    *found = ok;
    return ok ? int(value) : fallback;
}

void CFilterDlg::SavePreviewBarState()
{
    // saveAllowed is switched off while the frame itself changes the bar, so that only the user's
    // choices reach the registry.
    if (!saveAllowed || !group)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, GroupKeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD on = barOn ? 1 : 0;
    RegSetValueExW(key, kBarStateValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
    // The zoom is written only while the bar is on. Switching the bar off therefore leaves the
    // last zoom stored for the next time.
    if (on && engine && engine->GetHost())
    {
        const DWORD zoom = DWORD(engine->GetHost()->GetPreviewScale());
        RegSetValueExW(key, kBarZoomValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zoom), sizeof(zoom));
    }
    RegCloseKey(key);
}

int CFilterDlg::RestorePreviewBarState()
{
    if (!group)
        return 0;
    bool found = false;
    const int state = ReadGroupValue(kBarStateValue, group->GetDefaultPreviewBarState(), &found) ? 1 : 0;
    const int zoom = state ? ReadGroupValue(kBarZoomValue, group->GetDefaultPreviewZoom(), &found) : 0;
    // SetPreviewBarToggle ends in SavePreviewBarState. Without this block, merely opening a group
    // would store its default state as though the user had chosen it.
    saveAllowed = FALSE;
    SetPreviewBarToggle(state, TRUE);
    saveAllowed = TRUE;
    // TogglePreviewBar skips the zoom when the filter does not offer the bar, but here it is set
    // whenever the state is on.
    if (state && engine && engine->GetHost())
        engine->GetHost()->SetPreviewScale(zoom);
    return state;
}

void CFilterDlg::SetPreviewBarToggle(BOOL on, BOOL apply)
{
    barOn = on ? TRUE : FALSE;
    buttons[8].SetCheck(barOn ? 1 : 0, TRUE);
    if (apply)
        TogglePreviewBar();
}

// Applies barOn to the host and does not flip it; the flip happens in OnCommand. The host shows
// the bar only if the filter's infoFlags offer it, yet barOn keeps the user's wish either way.
void CFilterDlg::TogglePreviewBar()
{
    const BOOL on = barOn ? TRUE : FALSE;
    if (engine && engine->GetHost())
    {
        const BOOL offered = (engine->GetFilterInfo().infoFlags & kInfoPreviewBar) ? TRUE : FALSE;
        engine->GetHost()->ShowPreviewBar(on && offered);
        if (on && offered)
        {
            bool found = false;
            // The stored zoom must reach the host before the save below, which writes back the
            // host's present scale. The other way round, the stored zoom would be overwritten
            // first.
            const int zoom = ReadGroupValue(kBarZoomValue, group ? group->GetDefaultPreviewZoom() : 0, &found);
            engine->GetHost()->SetPreviewScale(zoom);
        }
    }
    SavePreviewBarState();
}

// ---- commands -------------------------------------------------------------------------------------

void CFilterDlg::Finish()
{
    // Saving comes before the request, while the group that names the registry key is still
    // attached.
    SavePreviewBarState();
    saveAllowed = TRUE;
    if (engine)
        engine->RequestApply();
}

void CFilterDlg::Apply()
{
    if (engine)
        engine->ApplyFilter(TRUE);
    UpdateUndoRedo();
}

void CFilterDlg::StepUndo(bool undo)
{
    if (!engine)
        return;
    if (undo)
        engine->OnUndo();
    else
        engine->OnRedo();
    // In engine mode 1 the step is not followed by a refresh from here.
    if (engineMode != 1)
        engine->RefreshPreview(TRUE);
    UpdateUndoRedo();
}

void CFilterDlg::Help()
{
    const int context = group ? group->GetHelpContextId() : 0;
    HtmlHelpW(m_hWnd, helpFile.c_str(), HH_HELP_CONTEXT, DWORD_PTR(context));
}

void CFilterDlg::ShowDevelopMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(kFrameDevelopMenuResource))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    HWND button = ::GetDlgItem(m_hWnd, int(kFrameDevelopMenu));
    if (!popup || !button)
        return;
    RECT r{};
    ::GetWindowRect(button, &r);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND. Closing the
    // menu without a choice gives 0, which RunDevelopCommand ignores. The menu opens at the
    // button's lower left corner, in screen coordinates.
    RunDevelopCommand(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, r.left, r.bottom, this));
}

void CFilterDlg::RunDevelopCommand(UINT command)
{
    if (!engine)
        return;
    switch (command)
    {
    case kFrameDevelopSave: engine->SaveDevelopedImage(); break;
    case kFrameDevelopBatch: engine->RequestSendDevelopSettings(); break;
    case kFrameDevelopCopy: engine->CopyDevelopedImage(); break;
    default: break;
    }
}

void CFilterDlg::OnCancel()
{
    // The state has to be saved first, because the save needs group for its key. After that the
    // pointers are dropped and saving is blocked, so bar changes made while the engine cancels are
    // not stored. CDialog::OnCancel is not called, so the frame itself stays open.
    SavePreviewBarState();
    group = nullptr;
    groupWindow = nullptr;
    saveAllowed = FALSE;
    if (engine)
    {
        if (developLayout)
            engine->CancelDevelop();
        else
            engine->CancelFilter(TRUE);
    }
    saveAllowed = TRUE;
}

BOOL CFilterDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, so menu commands pass this test as well; ids without a case here go on to
    // CDialog.
    if (HIWORD(wParam) != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam))
    {
    case kFrameFinish:
    case kFrameDevelopFinish: Finish(); return TRUE;
    case kFrameCancel:
    case kFrameDevelopCancel:
    case kFrameBrowserCancel: OnCancel(); return TRUE;
    case kFrameUndo: StepUndo(true); return TRUE;
    case kFrameRedo: StepUndo(false); return TRUE;
    case kFrameApply: Apply(); return TRUE;
    case kFramePreviewBar:
        // The new state is set without applying it, and the next call applies it once.
        SetPreviewBarToggle(!barOn, FALSE);
        TogglePreviewBar();
        return TRUE;
    case kFrameHelp:
    case kFrameDevelopHelp: Help(); return TRUE;
    case kFrameDevelopNext:
        if (engine)
            engine->RequestShowNext();
        return TRUE;
    case kFrameDevelopPrevious:
        if (engine)
            engine->RequestShowPrevious();
        return TRUE;
    case kFrameDevelopMenu: ShowDevelopMenu(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

std::u16string CFilterDlg::TipFor(UINT control)
{
    auto enabled = [this](UINT id) {
        HWND c = ::GetDlgItem(m_hWnd, int(id));
        return c && ::IsWindowEnabled(c);
    };
    std::u16string text;
    if (control == kFrameUndo && engine && enabled(kFrameUndo))
        text = panelcolors::LoadPanelText(kTextUndoTip) + u" " + engine->GetUndoText();
    else if (control == kFrameRedo && engine && enabled(kFrameRedo))
        text = panelcolors::LoadPanelText(kTextRedoTip) + u" " + engine->GetRedoText();
    else if (control == kFramePreviewBar)
        return panelcolors::LoadPanelText(barOn ? kTextBarShown : kTextBarHidden);
    else
        return std::u16string();
    // A text that reaches kFrameTipLimit is dropped whole instead of being cut. Undo and redo
    // texts can get there because they include the engine's description of the step.
    return int(text.size()) < kFrameTipLimit ? text : std::u16string();
}

LRESULT CFilterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kFrameApplyMessage:
        // A message that arrives after the frame was hidden is dropped, so it does not apply a
        // filter the user no longer sees.
        if (!IsWindowVisible())
            return 0;
        if (engine)
            engine->ApplyFilter(lParam ? TRUE : FALSE);
        return 0;
    // Reported as handled, so F1 does not start the default help; Help runs from the two help
    // buttons.
    case WM_HELP: return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_NEEDTEXTW)
        {
            auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // With TTF_IDISHWND set, idFrom holds a window handle instead of a control id and has
            // to be translated.
            const UINT id = (tip->uFlags & TTF_IDISHWND) ? UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)))
                                                          : UINT(header->idFrom);
            // The tooltip reads lpszText after this function has returned, so the text must
            // outlive the call. It stays valid until the next request replaces it.
            static std::u16string shown;
            shown = TipFor(id);
            // Undo and redo are answered even with an empty text, which gives a disabled button no
            // tip; other controls without a text go on to CDialog.
            if (!shown.empty() || id == kFrameUndo || id == kFrameRedo)
            {
                tip->lpszText = const_cast<LPWSTR>(shown.c_str());
                return TRUE;
            }
        }
        break;
    }
    case WM_MOVE: {
        // The base handles the move first, then the popup preview is shown again for the new
        // position.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (created && group)
            group->ShowPopupPreview();
        return result;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CFilterDlg::PreTranslateMessage(MSG* pMsg)
{
    if (engine && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP))
    {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const UINT key = UINT(pMsg->wParam);
        if (pMsg->message == WM_KEYDOWN && key == 'E' && !ctrl && !shift)
        {
            // Bit 30 is set when the key was already down. Auto-repeat would otherwise start a
            // refresh for every repeated message; the repeats are still swallowed.
            if (!(pMsg->lParam & (LPARAM(1) << 30)))
            {
                engine->SetRenderOption(1);
                engine->RefreshPreview(TRUE);
            }
            return TRUE;
        }
        if (pMsg->message == WM_KEYUP && key == 'E' && !ctrl && !shift)
        {
            // Releasing the key ends the option, so it lasts while E is held. On the exposure
            // pages a nonzero renderOption inverts the clipping warning.
            engine->SetRenderOption(0);
            engine->RefreshPreview(TRUE);
            return TRUE;
        }
        // These keys work without Ctrl, or with Ctrl and Shift together. What remains for the
        // branch below is Ctrl without Shift, so Ctrl+Z and Ctrl+Y are caught there and
        // Ctrl+Shift+Z is not.
        if (pMsg->message == WM_KEYDOWN && (!ctrl || shift))
        {
            switch (key)
            {
            case VK_MULTIPLY: engine->RequestNotify6(); return TRUE;
            case VK_ADD:
            case VK_OEM_PLUS: engine->RequestNotify4(); return TRUE;
            case VK_SUBTRACT:
            case VK_OEM_MINUS: engine->RequestNotify5(); return TRUE;
            case VK_DIVIDE: engine->RequestNotify7(); return TRUE;
            default: break;
            }
        }
        else if (pMsg->message == WM_KEYDOWN && (key == 'Y' || key == 'Z'))
        {
            panelcolors::UndoOrRedo(*engine, key == 'Z');
            UpdateUndoRedo();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- layout, scrolling, painting ------------------------------------------------------------------

void CFilterDlg::Layout()
{
    if (!created)
        return;
    RECT client{};
    GetClientRect(&client);
    const int W = client.right, H = client.bottom;
    const UINT standard[] = {kFramePreviewBar, kFrameApply, kFrameFinish, kFrameCancel, kFrameHelp, kFrameUndo, kFrameRedo};
    const UINT develop[] = {kFrameDevelopFinish, kFrameDevelopCancel, kFrameDevelopNext, kFrameDevelopPrevious,
                            kFrameDevelopMenu};
    // One of three layouts applies, with develop taking precedence over browser. This one and the
    // browser layout move controls themselves and return early.
    if (developLayout)
    {
        for (UINT id : standard)
            ShowControl(id, FALSE);
        ShowControl(kFrameBrowserCancel, FALSE);
        ShowControl(kFrameDevelopHelp, FALSE);
        HWND menu = ::GetDlgItem(m_hWnd, kFrameDevelopMenu);
        const RECT m = menu ? ChildRect(m_hWnd, menu) : RECT{};
        // For a client height of 600 and a button height of 24, the row starts at 572 and ends 4
        // above the edge. The group window is 564 high from 4 down to 568, which leaves a gap of 4
        // to the row.
        const int h = m.bottom - m.top, top = H - h - 4;
        if (groupWindow && groupWindow->m_hWnd)
            ::MoveWindow(groupWindow->m_hWnd, 8, 4, W - 8, H - h - 12, TRUE);
        auto width = [this](UINT id) {
            HWND c = ::GetDlgItem(m_hWnd, int(id));
            const RECT r = c ? ChildRect(m_hWnd, c) : RECT{};
            return int(r.right - r.left);
        };
        auto place = [this, top](UINT id, int x) {
            if (HWND c = ::GetDlgItem(m_hWnd, int(id)))
            {
                const RECT r = ChildRect(m_hWnd, c);
                ::MoveWindow(c, x, top, r.right - r.left, r.bottom - r.top, TRUE);
                ::ShowWindow(c, SW_SHOW);
            }
        };
        place(kFrameDevelopMenu, 8);
        const int block = width(kFrameDevelopPrevious) + width(kFrameDevelopFinish) + width(kFrameDevelopNext);
        // Centres the three buttons as a block: with W = 400 and widths of 30, 100 and 30, the
        // block is 160 wide and starts at 200 - 80 = 120, and the buttons follow at 150 and 250.
        int x = W / 2 - block / 2;
        for (UINT id : {kFrameDevelopPrevious, kFrameDevelopFinish, kFrameDevelopNext})
        {
            place(id, x);
            x += width(id);
        }
        place(kFrameDevelopCancel, W - width(kFrameDevelopCancel) - 8);
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        return;
    }
    for (UINT id : develop)
        ShowControl(id, FALSE);
    if (browserLayout)
    {
        for (UINT id : standard)
            ShowControl(id, FALSE);
        HWND cancel = ::GetDlgItem(m_hWnd, kFrameBrowserCancel), help = ::GetDlgItem(m_hWnd, kFrameDevelopHelp);
        const RECT c = cancel ? ChildRect(m_hWnd, cancel) : RECT{}, h = help ? ChildRect(m_hWnd, help) : RECT{};
        const int height = c.bottom - c.top, top = H - height - 4;
        if (groupWindow && groupWindow->m_hWnd)
            ::MoveWindow(groupWindow->m_hWnd, 8, 4, W - 8, H - height - 12, TRUE);
        // Built from the right edge: with W = 400, a help button 20 wide stands at 372, and a
        // cancel button 80 wide at 372 - 8 - 80 = 284.
        const int helpX = W - (h.right - h.left) - 8;
        if (help)
        {
            ::MoveWindow(help, helpX, top, h.right - h.left, h.bottom - h.top, TRUE);
            ::ShowWindow(help, SW_SHOW);
        }
        if (cancel)
        {
            ::MoveWindow(cancel, helpX - 8 - (c.right - c.left), top, c.right - c.left, height, TRUE);
            ::ShowWindow(cancel, SW_SHOW);
        }
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        return;
    }
    // The standard layout changes visibility only. The positions come from the dialog template and
    // from Grow, and the stored flags decide which buttons return after another layout.
    ShowControl(kFrameBrowserCancel, FALSE);
    ShowControl(kFrameDevelopHelp, FALSE);
    ShowControl(kFramePreviewBar, showBarToggle);
    ShowControl(kFrameApply, showApply);
    ShowControl(kFrameFinish, showFinish);
    ShowControl(kFrameCancel, showCancel && cancelAllowed);
    ShowControl(kFrameHelp, TRUE);
    ShowControl(kFrameUndo, showUndoRedo);
    ShowControl(kFrameRedo, showUndoRedo);
}

void CFilterDlg::UpdateScrollBar()
{
    if (!created || developLayout || browserLayout)
        return;
    RECT client{};
    GetClientRect(&client);
    pageHeight = client.bottom;
    const int most = std::max(0, contentHeight - pageHeight);
    // A taller window can make the present offset too large: with content 700 and a page grown
    // from 450 to 600, an offset of 250 has to drop to 100. ScrollTo moves the controls along with
    // it.
    const int clamped = std::clamp(scrollPos, 0, most);
    if (clamped != scrollPos)
        ScrollTo(clamped);
    if (pageHeight < contentHeight)
    {
        // The page size is part of the range, so the thumb's length shows how much of the content
        // is visible and its travel ends near contentHeight - pageHeight.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, contentHeight, UINT(pageHeight), scrollPos, 0};
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
        ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
    }
    else
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
}

void CFilterDlg::ScrollTo(int position)
{
    const int most = std::max(0, contentHeight - pageHeight);
    position = std::clamp(position, 0, most);
    // Going from 0 to 100 gives -100, which moves the content up. ScrollWindow without a rectangle
    // moves the child windows too, so the control positions and scrollPos have to change together.
    const int delta = scrollPos - position;
    if (delta != 0 && m_hWnd)
        ::ScrollWindow(m_hWnd, 0, delta, nullptr, nullptr);
    scrollPos = position;
    if (m_hWnd)
        ::SetScrollPos(m_hWnd, SB_VERT, scrollPos, TRUE);
}

void CFilterDlg::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    // Targets may lie outside the range, even below 0 when the content is shorter than the page;
    // ScrollTo clamps them.
    int target = scrollPos;
    switch (code)
    {
    case SB_LINEUP: target -= kFrameLineStep; break;
    case SB_LINEDOWN: target += kFrameLineStep; break;
    case SB_PAGEUP: target -= pageHeight; break;
    case SB_PAGEDOWN: target += pageHeight; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = int(position); break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = contentHeight - pageHeight; break;
    default: return;
    }
    ScrollTo(target);
}

void CFilterDlg::OnTimer(UINT_PTR id)
{
    // The timer ids are the engine's own and are passed on without being interpreted here.
    if (engine)
        engine->FilterImage(UINT(id));
}

void CFilterDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout();
    if (created)
        UpdateScrollBar();
    // The popup preview is shown again only when the group has an active page to show it for.
    if (group && group->GetActivePage())
        group->ShowPopupPreview();
}

BOOL CFilterDlg::OnEraseBkgnd(CDC* pDC)
{
    RECT clip{};
    pDC->GetClipBox(&clip);
    if (!developLayout)
    {
        // The band at the top of the group area, in the page colour with its frame line.
        RECT band{placeholder.left + 5, placeholder.top - scrollPos, placeholder.right - 1,
                  placeholder.top - scrollPos + kFrameBandHeight};
        ::FillRect(pDC->m_hDC, &band, panelcolors::PageBrush());
        // The line runs down the left side, along the bottom and up the right side, leaving the
        // top open. The old pen must be selected back before the new one is deleted, because a GDI
        // object should not be deleted while it is selected.
        HPEN pen = CreatePen(PS_SOLID, 1, panelcolors::FrameColor());
        HGDIOBJ old = SelectObject(pDC->m_hDC, pen);
        MoveToEx(pDC->m_hDC, band.left, band.top, nullptr);
        LineTo(pDC->m_hDC, band.left, band.bottom - 1);
        LineTo(pDC->m_hDC, band.right - 1, band.bottom - 1);
        LineTo(pDC->m_hDC, band.right - 1, band.top - 1);
        SelectObject(pDC->m_hDC, old);
        DeleteObject(pen);
        // The band is already painted, so it is cut out of the clip region; otherwise the panel
        // fill below would cover it.
        ExcludeClipRect(pDC->m_hDC, band.left, band.top, band.right, band.bottom);
    }
    ::FillRect(pDC->m_hDC, &clip, panelcolors::PanelBrush());
    return TRUE;
}

HBRUSH CFilterDlg::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    // The text background matches the returned brush, so labels show no box of another colour
    // behind their letters.
    pDC->SetBkColor(panelcolors::PanelColor());
    pDC->SetTextColor(panelcolors::TextColor());
    return panelcolors::PanelBrush();
}

void CFilterDlg::OnSysColorChange()
{
    ApplyColors();
    CDialog::OnSysColorChange();
}
