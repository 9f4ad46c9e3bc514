// The edit-mode page: the tabs of command groups, the command table, the
// mode, undo, redo and bottom-row buttons.
#include "Products/Lumio/edit/ui/EditModePage.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/effects/FilterCatalog.h"
#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/PanelColorSet.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <algorithm>

// Runs the edit-mode page of command tabs. OnInitDialog binds the controls, loads icons from this
// table and builds one CEditModeTab per top-level menu entry, handing each the page as callback
// and a pointer to the shared icon map. A command clicked in a tab comes back to OnEditCommand,
// which finds its row here and asks the engine to show that filter group; update requests take the
// same path to OnUpdateEditCommand. The engine may be null at any time, so its users test it
// first. The loops over this table stop at the row whose command is 0, so that row must stay last.
const EditCommand EditCommandTable[30] = {
    {27314, 26120, u"REDEYE", -1, 0},        {27315, 26875, u"HEALING_BRUSH", -1, 0},
    {27244, 26911, u"BUBBLETEXT", -1, 0},    {27243, 26915, u"WATERMARK", -1, 0},
    {27242, 27373, u"BORDERS", 0, 0},        {27241, 27024, u"BORDERS", 1, 0},
    {27249, 27269, u"SELECTIONS", -1, 0},    {27290, 27216, u"COLOR", 3, 0},
    {27283, 27497, u"COLOR", 0, 0},          {27378, 27498, u"COLOR", 6, 0},
    {27284, 26124, u"COLOR", 1, 0},          {27289, 27499, u"COLOR", 2, 0},
    {27288, 27500, u"COLOR", 5, 0},          {27239, 26118, u"EXPOSURE", 1, 0},
    {27236, 27501, u"EXPOSURE", 2, 0},       {27237, 27216, u"EXPOSURE", 0, 0},
    {27245, 27502, u"EXPOSURE", 3, 0},       {27246, 26978, u"LCE", -1, 0},
    {27250, 27503, u"SHARPNESS", 2, 0},      {27292, 26121, u"SHARPNESS", 1, 0},
    {27294, 26127, u"NOISE", -1, 0},         {27317, 26128, u"EFFECTS", -1, 0},
    {27295, 26117, u"ROTATE", 0, 0},         {27296, 27504, u"ROTATE", 1, 0},
    {27299, 26125, u"CROP", -1, 0},          {27297, 27505, u"DISTORTCORRECT", 0, 0},
    {27298, 27506, u"DISTORTCORRECT", 1, 0}, {27300, 26126, u"RESIZE", -1, 0},
    {27313, -1, u"PIXELFORMAT", -1, 0},      {0, -1, nullptr, -1, 0},
};

namespace
{
// The viewer's commands the bottom row's save menu and done and cancel reach.
constexpr UINT kViewerSave = 10420, kViewerSaveAs = 2280, kViewerExitEditMode = 2195;
// Point sizes for CreateDialogFont: 13 goes to the develop and mode buttons, 10 to the tab strip,
// done, save and cancel.
constexpr int kLargePoints = 13, kSmallPoints = 10;
constexpr UINT kTipDevelop = 26128, kTipMode = 27277, kTipDone = 27264, kTipSave = 27266, kTipCancel = 27265,
               kTipNext = 27267, kTipPrevious = 27268, kIconUndo = 26122, kIconRedo = 26123;
// ApplyColors picks between the two pairs on each colour change, depending on whether edit colour
// 15 is nonzero.
constexpr UINT kIconNextDark = 27246, kIconPreviousDark = 27247, kIconNext = 27507, kIconPrevious = 27508;
// Upper bound of the ids a tab passes to its callback; anything above it goes to the CWnd
// handling.
constexpr int kLastCommand = 32767;

COLORREF PageColour(int n) { return GetEditColors().Color(n); }

std::u16string Text(UINT id)
{
    // LoadStringW returns the count of characters copied, or 0 when the string is missing, which
    // gives an empty result. Text beyond 1023 characters is cut off.
    WCHAR buffer[1024] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    return std::u16string(buffer, n > 0 ? size_t(n) : 0);
}

// A button caption takes a single & as the mark of a keyboard mnemonic, so each one is doubled to
// show literally: "Black & White" becomes "Black && White". Tooltip text in this page is passed
// without the doubling.
std::u16string DoubledAmpersands(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text)
    {
        out += c;
        if (c == u'&')
            out += u'&';
    }
    return out;
}

// Removes the command from the menu and the menus nested in it.
void RemoveCommand(CMenu* menu, UINT command)
{
    if (!menu)
        return;
    // Walks from the last position to the first, because removing an entry shifts those after it
    // down by one and a forward walk would skip the next. A count of -1 from a failed call starts
    // i at -2, so nothing runs. A submenu is searched but never removed, even when it ends up
    // empty.
    for (int i = int(menu->GetMenuItemCount()) - 1; i >= 0; --i)
    {
        if (CMenu* sub = menu->GetSubMenu(i))
            RemoveCommand(sub, command);
        else if (menu->GetMenuItemID(i) == command)
            menu->RemoveMenu(UINT(i), MF_BYPOSITION);
    }
}
} // namespace

// ---- a tab ----------------------------------------------------------------------------------------

CEditModeTab::~CEditModeTab()
{
    // The windows are destroyed in this destructor, while the object is still a CEditModeTab and
    // its members are alive, so messages sent during destruction still meet a whole object.
    if (container.m_hWnd)
        container.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
}

// Builds the tab's window and the task container inside it. The 200 by 200 size is provisional,
// since LayoutControls gives the tab its real rectangle. If the container fails, FALSE is returned
// with the tab window already made; the destructor then destroys it.
BOOL CEditModeTab::Create(CWnd* parent, CMenu* menu)
{
    if (!CreateEx(0, nullptr, u"", WS_CHILD, 0, 0, 200, 200, parent ? parent->m_hWnd : nullptr, nullptr, 0))
        return FALSE;
    // WS_EX_CONTROLPARENT lets the dialog's keyboard navigation go down into a child window. The
    // tab and its container both need it for the Tab key to reach the commands.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    parentWnd = parent;
    if (!container.CreateFromMenu(this, menu))
        return FALSE;
    container.ownerWindow = this;
    container.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    container.SetVertMargin(2);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Catches the command-state requests routed through this tab and hands the CCmdUI to the callback.
// It reports them as handled even when the callback knows no such id; other codes, and requests
// made before a callback is set, go on to CWnd.
BOOL CEditModeTab::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (code == int(CN_UPDATE_COMMAND_UI) && id <= UINT(kLastCommand) && callback && extra)
    {
        callback->OnUpdateEditCommand(static_cast<CCmdUI*>(extra));
        return TRUE;
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CEditModeTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        // The container fills the tab below a strip of topMargin pixels. That strip is left
        // uncovered, so WM_ERASEBKGND paints it.
        if (container.m_hWnd)
            ::SetWindowPos(container.m_hWnd, nullptr, 0, topMargin, LOWORD(lParam), HIWORD(lParam) - topMargin,
                           SWP_NOZORDER | SWP_SHOWWINDOW);
        return 0;
    case WM_COMMAND:
        // Only the low word is tested, so the notification code plays no part. With no callback
        // set, the command takes the CWnd route.
        if (LOWORD(wParam) <= kLastCommand && callback)
        {
            callback->OnEditCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_DESTROY: container.SaveExpandStates(u""); break;
    case WM_ERASEBKGND: {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // Painting stops at topMargin because the container covers the rest; returning 1 tells
        // Windows that the background is done.
        client.bottom = topMargin;
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, GetEditColors().BrushOf(2));
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
        ::SetTextColor(reinterpret_cast<HDC>(wParam), PageColour(7));
        ::SetBkColor(reinterpret_cast<HDC>(wParam), PageColour(2));
        // The returned brush paints the control's background, so it uses the same colour index, 2,
        // as the text background set above; a mismatch would show as boxes behind the text.
        return reinterpret_cast<LRESULT>(GetEditColors().BrushOf(2));
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the page -------------------------------------------------------------------------------------

CEditModePage::CEditModePage(CWnd* parent) : CDialog(IDD, parent)
{
    // The labels are read once and kept; UpdateStep uses them whenever there is no step text to
    // show.
    redoLabel = Text(kTextRedoLabel);
    undoLabel = Text(kTextUndoLabel);
}

CEditModePage::~CEditModePage()
{
    // The tabs go first: they are child windows of this page and hold pointers to it and to its
    // icon map, so they must not outlive either.
    pages.reset();
    if (m_hWnd)
        DestroyWindow();
}

// Binds the member objects to the dialog's controls; until this has run their m_hWnd is null,
// which is why other methods test it. The tab control is bound last, so LayoutControls can test
// that one handle and know the buttons are bound too.
void CEditModePage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kEditModeButton, modeButton);
    DDX_Control(pDX, kEditDevelopButton, developButton);
    DDX_Control(pDX, kEditUndoButton, undoButton);
    DDX_Control(pDX, kEditRedoButton, redoButton);
    DDX_Control(pDX, kEditDoneButton, doneButton);
    DDX_Control(pDX, kEditSaveButton, saveButton);
    DDX_Control(pDX, kEditCancelButton, cancelButton);
    DDX_Control(pDX, kEditNextButton, nextButton);
    DDX_Control(pDX, kEditPreviousButton, previousButton);
    DDX_Control(pDX, kEditModeTabs, tabs);
}

BOOL CEditModePage::OnInitDialog()
{
    // Must come first: the base call runs DoDataExchange, and all the set-up below works on the
    // bound controls.
    CDialog::OnInitDialog();
    // Keeps the dialog's own painting out of the areas its child windows cover, which avoids
    // flicker.
    ModifyStyle(0, WS_CLIPCHILDREN);
    tabs.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    // The fonts are members because a window only refers to the font it is given; each must live
    // as long as the controls using it.
    CreateDialogFont(tabFont, kSmallPoints, FALSE);
    CreateDialogFont(largeFont, kLargePoints, FALSE);
    CreateDialogFont(buttonFont, kSmallPoints, FALSE);
    tabs.SetFont(&tabFont);
    developButton.SetFont(&largeFont);
    modeButton.SetFont(&largeFont);
    InitPanelButton(developButton, kTipDevelop, 1);
    InitPanelButton(modeButton, kTipMode, 1);
    // The tooltip id is 0 for undo and redo because UpdateStep writes their tooltips, which change
    // with the current step.
    InitSmallToolButton(undoButton, kIconUndo, 0, 16, 16);
    InitSmallToolButton(redoButton, kIconRedo, 0, 16, 16);
    InitPanelButton(doneButton, kTipDone, 1);
    InitPanelButton(saveButton, kTipSave, 1);
    InitPanelButton(cancelButton, kTipCancel, 1);
    InitSmallToolButton(nextButton, kIconNext, kTipNext, 16, 16);
    InitSmallToolButton(previousButton, kIconPrevious, kTipPrevious, 16, 16);
    for (CVorButtonST* b : {&developButton, &modeButton, &doneButton, &saveButton, &cancelButton})
    {
        b->SetShadingMode(1, FALSE);
        b->SetRoundedBorder(FALSE, FALSE);
    }
    for (CVorButtonST* b : {&undoButton, &redoButton})
    {
        b->SetShadingMode(0, FALSE);
        b->SetRoundedBorder(TRUE, FALSE);
    }
    for (CVorButtonST* b : {&doneButton, &saveButton, &cancelButton, &nextButton, &previousButton})
        b->SetDrawBorder(FALSE, FALSE);
    // Comes after the Init calls, which give the buttons standard panel colours; ApplyColors then
    // replaces those of the develop and mode buttons and the shades of the bottom row.
    ApplyColors();
    for (CVorButtonST* b : {&doneButton, &saveButton, &cancelButton})
        b->SetFont(&buttonFont);
    // Fills the icon map by command id. An icon of -1 means none, as for command 27313, which gets
    // no entry.
    for (const EditCommand* row = EditCommandTable; row->command; ++row)
        if (row->icon != -1)
            commandIcons[row->command] = LoadSizedIcon(AfxGetResourceHandle(), UINT(row->icon), 16, 16);
    CMenu menu;
    if (menu.LoadMenu(kEditModeMenu))
    {
        // Every tab is searched: this program's menu spreads those commands over both.
        for (const FeatureCommand& f : kFeatureCommands)
            if (!IsFeatureAvailable(f.feature))
                RemoveCommand(&menu, f.command);
        // Counted after the unavailable commands are removed, since a removed top-level entry must
        // not get a tab. The count can be -1 on failure, hence the max when the array is
        // allocated.
        pageCount = int(menu.GetMenuItemCount());
        pages.reset(new CEditModeTab[size_t(std::max(pageCount, 0))]);
        for (int i = 0; i < pageCount; ++i)
        {
            pages[i].Create(this, menu.GetSubMenu(i));
            // The callback is set after Create, so a command arriving while the tab is being built
            // would go to CWnd instead.
            pages[i].SetCallback(this);
            CString text;
            menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
            tabs.InsertItem(i, text.GetString());
        }
    }
    // The tabs must exist by now, and the map must be filled, because they receive its address
    // here. Layout and state updates follow once a tab has been chosen.
    ShareIconsWithTabs(TRUE);
    ShowTab(0);
    ::SetWindowPos(tabs.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    LayoutControls();
    UpdateCommandStates();
    UpdateUndoRedo();
    return TRUE;
}

// Sets the colours that depend on the scheme. It runs at start-up and again on WM_SYSCOLORCHANGE,
// which may arrive before the controls are bound, hence the handle tests.
void CEditModePage::ApplyColors()
{
    for (CVorButtonST* b : {&undoButton, &redoButton, &nextButton, &previousButton})
        if (b->m_hWnd)
            ApplyPanelButtonColorsAlt(*b);
    for (CVorButtonST* b : {&doneButton, &saveButton, &cancelButton})
        if (b->m_hWnd)
            ApplyPanelButtonColors(*b);
    if (saveButton.m_hWnd)
    {
        // The ten shades are read from the save button and entries 6 to 9 replaced. The full set
        // then goes to all five bottom-row buttons, so they share the save button's first six
        // shades as well.
        COLORREF shades[10];
        saveButton.GetShadeColors(shades);
        shades[6] = PageColour(28), shades[7] = PageColour(29), shades[8] = PageColour(29), shades[9] = PageColour(28);
        for (CVorButtonST* b : {&saveButton, &doneButton, &cancelButton, &previousButton, &nextButton})
            b->SetShadeColors(shades);
    }
    const bool dark = PageColour(15) != 0;
    if (nextButton.m_hWnd)
        nextButton.SetIconById(dark ? kIconNextDark : kIconNext, 16, 16, 0, 0, 0);
    if (previousButton.m_hWnd)
        previousButton.SetIconById(dark ? kIconPreviousDark : kIconPrevious, 16, 16, 0, 0, 0);
    for (CVorButtonST* b : {&modeButton, &developButton})
        if (b->m_hWnd)
            b->SetButtonColors(BlendColor(PageColour(1), PageColour(7), 0.7), PageColour(10), BlendColor(PageColour(6), PageColour(1), 0.7),
                               PageColour(9), TRUE);
}

// Shows one tab and hides the rest. An index out of range, such as the -1 a tab control gives for
// no selection, changes nothing. The new page is shown before the old one is hidden, so there is
// no moment without a page.
void CEditModePage::ShowTab(int index)
{
    if (index < 0 || index >= pageCount)
        return;
    pages[index].ShowWindow(SW_SHOW);
    ::SetWindowPos(tabs.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    for (int i = 0; i < pageCount; ++i)
        if (i != index)
            pages[i].ShowWindow(SW_HIDE);
    // Selecting by code sends no TCN_SELCHANGE, so this does not call back into ShowTab through
    // WM_NOTIFY.
    tabs.SetCurSel(index);
}

// Passes the address of the page's own map, not a copy, so it must stay alive while shared. FALSE
// passes null to detach the tabs from it.
void CEditModePage::ShareIconsWithTabs(BOOL show)
{
    for (int i = 0; i < pageCount; ++i)
        pages[i].SetCommandIcons(show ? &commandIcons : nullptr);
}

void CEditModePage::UpdateCommandStates()
{
    for (int i = 0; i < pageCount; ++i)
        pages[i].GetContainer().UpdateTaskStates();
}

// Places all controls from the current client size: develop and mode on top, the tabs in the
// middle, undo and redo below them, and the save row at the bottom. It reads the buttons' present
// sizes and returns early if WM_SIZE arrives before the controls are bound.
void CEditModePage::LayoutControls()
{
    if (!tabs.m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    const int W = client.right, H = client.bottom;
    auto size = [](CWnd& w) {
        RECT r{};
        ::GetWindowRect(w.m_hWnd, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    // The moves of one layout, in order (the platform has no deferred batch).
    auto place = [](HWND w, HWND after, int x, int y, int cx, int cy, UINT flags) {
        ::SetWindowPos(w, after, x, y, cx, cy, flags);
    };
    const bool develop = IsFeatureAvailable(kDevelopModeFeature);
    if (develop)
    {
        // The two buttons share the width inside 8-pixel margins, and the mode button takes the
        // odd pixel. With W = 301, develop spans 8 to 150 and mode 150 to 293, which is W - 8.
        place(developButton.m_hWnd, nullptr, 8, 4, W / 2 - 8, size(developButton).cy,
                               SWP_NOZORDER | SWP_SHOWWINDOW);
        place(modeButton.m_hWnd, nullptr, W / 2, 4, W - W / 2 - 8, size(modeButton).cy,
                               SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    else
    {
        developButton.ShowWindow(SW_HIDE);
        modeButton.ShowWindow(SW_HIDE);
    }
    const SIZE save = size(saveButton), redo = size(redoButton), done = size(doneButton), next = size(nextButton),
               previous = size(previousButton), cancel = size(cancelButton);
    // Rows are stacked up from the bottom with 4-pixel gaps. With H = 600, a save height of 24 and
    // a redo height of 20, the save row starts at 572, the undo row at 548, and the tabs end at
    // 544.
    const int bottom = H - save.cy - 4;
    place(saveButton.m_hWnd, nullptr, 8, bottom, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Centres previous, done and next as one block. With widths 20, 60 and 20 and W = 300, x
    // starts at 100, then moves to 120 and 180.
    int x = W / 2 - (previous.cx + done.cx + next.cx) / 2;
    place(previousButton.m_hWnd, nullptr, x, bottom, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    x += previous.cx;
    place(doneButton.m_hWnd, nullptr, x, bottom, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    x += done.cx;
    place(nextButton.m_hWnd, nullptr, x, bottom, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    place(cancelButton.m_hWnd, nullptr, W - cancel.cx - 8, bottom, 0, 0,
                           SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    const int row = H - redo.cy - save.cy - 8;
    // Undo and redo are moved without SWP_SHOWWINDOW, because UpdateStep decides whether they are
    // visible and a resize must not bring a hidden one back.
    place(redoButton.m_hWnd, nullptr, W - redo.cx - 8, row, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    place(undoButton.m_hWnd, nullptr, 8, row, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    RECT mode{};
    ::GetWindowRect(modeButton.m_hWnd, &mode);
    // The tabs start below the top buttons, or at 4 when those are hidden. A mode button 24 high
    // gives 32.
    const int top = develop ? 4 + (mode.bottom - mode.top) + 4 : 4;
    const RECT tab{8, top, W - 8, H - redo.cy - save.cy - 12};
    place(tabs.m_hWnd, HWND_BOTTOM, tab.left, tab.top, tab.right - tab.left,
                           std::max(0L, long(tab.bottom - tab.top)), 0);
    // AdjustRect turns the tab control's outer rectangle into the area inside its border and
    // labels. The rectangle starts at 0,0, so the offset below moves it into the dialog's
    // coordinates, which the tab pages need as children of the dialog. In a very low window the
    // outer height is held at 0.
    RECT display{0, 0, tab.right - tab.left, std::max(0L, long(tab.bottom - tab.top))};
    tabs.AdjustRect(FALSE, &display);
    OffsetRect(&display, tab.left, tab.top);
    // Hidden pages are sized too, so ShowTab can switch without a new layout.
    for (int i = 0; i < pageCount; ++i)
        ::SetWindowPos(pages[i].m_hWnd, nullptr, display.left, display.top, display.right - display.left,
                       display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The engine is borrowed, not owned. Null is allowed and hides both step buttons; before the
// dialog exists, UpdateStep finds no button window and does nothing.
void CEditModePage::SetEngine(CEditMgr* owner)
{
    engine = owner;
    UpdateUndoRedo();
}

// Skips the work while the page is hidden; WM_SHOWWINDOW brings the buttons up to date when it
// appears again.
void CEditModePage::RefreshUndoRedo()
{
    if (m_hWnd && IsWindowVisible())
        UpdateUndoRedo();
}

// Sets one step button's visibility, tooltip and caption. With the label "Undo" and the step
// "Crop", the tooltip reads "Undo: Crop" and the caption "Crop"; an empty step text leaves the
// label in both places.
void CEditModePage::UpdateStep(bool undo)
{
    CVorButtonST& button = undo ? undoButton : redoButton;
    const std::u16string& label = undo ? undoLabel : redoLabel;
    std::u16string& tip = undo ? undoTip : redoTip;
    if (!button.m_hWnd)
        return;
    const int count = engine ? (undo ? engine->CanUndo() : engine->CanRedo()) : 0;
    // With no step, or no engine, the button is hidden instead of greyed, and its text goes back
    // to the plain label.
    if (count <= 0)
    {
        button.ShowWindow(SW_HIDE);
        tip = label;
        button.SetTooltipText(tip.c_str());
        button.SetWindowText(DoubledAmpersands(label).c_str());
        return;
    }
    button.ShowWindow(SW_SHOW);
    const std::u16string step = undo ? engine->GetUndoText() : engine->GetRedoText();
    tip = step.empty() ? label : label + u": " + step;
    button.SetTooltipText(tip.c_str());
    button.SetWindowText(DoubledAmpersands(step.empty() ? label : step).c_str());
}

void CEditModePage::UpdateUndoRedo()
{
    UpdateStep(true);
    UpdateStep(false);
}

// Enables a table command only if there is an engine with a catalog, its group name parses to a
// category, and that category supports the current pixel format. An id not found in the table
// leaves the item untouched.
void CEditModePage::OnUpdateEditCommand(CCmdUI* item)
{
    CFilterCatalog* catalog = engine ? engine->GetGroupCatalog() : nullptr;
    for (const EditCommand* row = EditCommandTable; row->command; ++row)
        if (row->command == item->m_nID)
        {
            const int category = ParseCategoryName(row->group);
            item->Enable(catalog && category >= 0 && catalog->CategorySupportsFormat(category, pixelFormat));
        }
}

// Turns a command id into the engine call through the table: 27241 shows group BORDERS with page 1
// and option 0. Unknown ids, and commands sent without an engine, do nothing.
void CEditModePage::OnEditCommand(UINT command)
{
    for (const EditCommand* row = EditCommandTable; row->command; ++row)
        if (row->command == command && engine)
            engine->ShowFilterGroup(row->group, row->page, row->option, FALSE);
}

void CEditModePage::ShowSaveMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(kEditModeSaveMenu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    IHostAppCB* host = engine ? engine->GetHost() : nullptr;
    // Save-as is greyed when the host reports no undo steps for the view. Without a host the count
    // is unknown, and the item stays as the menu resource has it.
    if (host && host->GetViewUndoCount() == 0)
        popup->EnableMenuItem(kSaveAs, MF_BYCOMMAND | MF_GRAYED);
    RECT r{};
    saveButton.GetWindowRect(&r);
    // TPM_RETURNCMD makes the menu return the chosen id instead of sending WM_COMMAND. Dismissing
    // it returns 0, which RunSaveCommand ignores. GetWindowRect gives the screen coordinates that
    // this call needs.
    const UINT chosen = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
    RunSaveCommand(chosen);
}

// Translates the menu's ids into the viewer's own commands and sends them to the top-level window.
// SendMessage waits, so the command has been handled when this returns.
void CEditModePage::RunSaveCommand(UINT command)
{
    CWnd* frame = GetTopLevelParent();
    switch (command)
    {
    case kSaveDeveloped:
        if (frame)
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(kViewerSave, 0), 0);
        break;
    case kSaveAs:
        if (frame)
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(kViewerSaveAs, 0), 0);
        break;
    default: break;
    }
}

// Replaces the dialog's default closing: the page asks the top-level window to leave edit mode.
// The message is posted, so the current click handler can finish before the frame acts on it.
void CEditModePage::OnOK()
{
    if (CWnd* frame = GetTopLevelParent())
        frame->PostMessage(WM_COMMAND, MAKEWPARAM(kViewerExitEditMode, 0), 0);
}

void CEditModePage::OnCancel()
{
    // Leaving without the changes: every step of this visit undone first.
    while (engine && engine->CanUndo() > 0)
    {
        // The count must fall on each pass, as in 3, 2, 1, 0. If an undo leaves it unchanged, the
        // loop stops instead of running forever, and the page is left with the remaining steps in
        // place.
        const int before = engine->CanUndo();
        engine->OnUndo();
        if (engine->CanUndo() >= before)
            break;
    }
    OnOK();
}

// Handles button clicks and commands that come without a control window. Ids with no case here,
// and other notifications from controls, go to CDialog.
BOOL CEditModePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0)
        switch (LOWORD(wParam))
        {
        case kEditDevelopButton:
            if (engine && engine->GetHost())
                engine->GetHost()->SwitchToDevelop();
            return TRUE;
        case kEditUndoButton:
            if (engine)
                engine->OnUndo();
            // The step counts and texts have changed, so both buttons are refreshed: an undo can
            // hide one and reveal the other.
            RefreshUndoRedo();
            return TRUE;
        case kEditRedoButton:
            if (engine)
                engine->OnRedo();
            RefreshUndoRedo();
            return TRUE;
        case kEditNextButton:
            if (engine)
                engine->RequestShowNext();
            return TRUE;
        case kEditPreviousButton:
            if (engine)
                engine->RequestShowPrevious();
            return TRUE;
        case kEditDoneButton: OnOK(); return TRUE;
        case kEditCancelButton: OnCancel(); return TRUE;
        case kEditSaveButton: ShowSaveMenu(); return TRUE;
        default: break;
        }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CEditModePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: {
        // The base class handles the new size first; the layout then works from the updated client
        // area.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        LayoutControls();
        return result;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The tab control has already changed its selection when this arrives, so GetCurSel gives
        // the new tab. UpdateWindow paints any pending area at once.
        if (header && header->idFrom == kEditModeTabs && header->code == UINT(TCN_SELCHANGE))
        {
            ShowTab(tabs.GetCurSel());
            UpdateWindow();
            return 0;
        }
        break;
    }
    case WM_SHOWWINDOW:
        // wParam is nonzero when the page is about to appear. UpdateUndoRedo is called directly
        // because the window is not yet visible at this point, and RefreshUndoRedo would skip the
        // update.
        if (wParam)
        {
            UpdateCommandStates();
            UpdateUndoRedo();
        }
        break;
    case WM_SYSCOLORCHANGE: ApplyColors(); break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
        ::SetTextColor(reinterpret_cast<HDC>(wParam), PageColour(7));
        ::SetBkColor(reinterpret_cast<HDC>(wParam), PageColour(1));
        // The page uses colour 1 for text background and brush alike, where its tabs use colour 2.
        return reinterpret_cast<LRESULT>(GetEditColors().BrushOf(1));
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
