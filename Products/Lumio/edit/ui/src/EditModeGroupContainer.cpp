// The edit-mode page's group lists: built from a menu, painted in the edit
// colours, tasks enabled by their owner, expanded states in the registry.
#include "Products/Lumio/edit/ui/EditModeGroupContainer.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DpiHelper.h"
#include "Common/ui/PanelColorSet.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int kCaptionPoints = 11;
constexpr int kTaskTextOffset = 5, kIconWidth = 16;
// The kit's create styles of the pane.
constexpr DWORD kContainerStyle = 0x40004100;

COLORREF ContainerColour(int n) { return GetEditColors().Color(n); }

HICON LoadSmallIcon(UINT id)
{
    return LoadSizedIcon(AfxGetResourceHandle(), id, 16, 16);
}

// A command-update probe: what the owner says of one task.
class CTaskEnable : public CCmdUI
{
public:
    // UpdateTaskStates reads this together with the base's m_bEnableChanged, which tells an
    // explicit answer from no answer.
    BOOL enabled = TRUE;
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        enabled = on;
    }
};
} // namespace

// The control owns the caption font and the four arrow icons it loads here. The icons on tasks are
// different: they belong to whoever calls SetCommandIcons.
CEditModeGroupContainerCtrl::CEditModeGroupContainerCtrl()
{
    SetTasksIconSize(16, 16);
    EnableScrollButtons(FALSE);
    CreateDialogFont(captionFont, kCaptionPoints, FALSE);
    collapsedDark = LoadSmallIcon(kIconGroupCollapsedDark);
    expandedDark = LoadSmallIcon(kIconGroupExpandedDark);
    collapsed = LoadSmallIcon(kIconGroupCollapsed);
    expanded = LoadSmallIcon(kIconGroupExpanded);
}

CEditModeGroupContainerCtrl::~CEditModeGroupContainerCtrl()
{
    for (HICON icon : {collapsedDark, expandedDark, collapsed, expanded})
        if (icon)
            DestroyIcon(icon);
    // Destroyed here, while this class's overrides still receive the window's last messages; in
    // the base destructor they would no longer be reached.
    if (m_hWnd)
        DestroyWindow();
}

// Each top-level item with a submenu becomes a group and the submenu's entries its tasks;
// top-level items without one are skipped. A null menu gives an empty pane and still returns TRUE.
BOOL CEditModeGroupContainerCtrl::CreateFromMenu(CWnd* parent, CMenu* menu)
{
    if (!Create(u"Group Container", parent, CRect(0, 0, 200, 200), 0, kContainerStyle))
        return FALSE;
    for (int i = 0; menu && i < int(menu->GetMenuItemCount()); ++i)
    {
        CMenu* sub = menu->GetSubMenu(i);
        if (!sub)
            continue;
        CString caption;
        menu->GetMenuString(UINT(i), caption, MF_BYPOSITION);
        const int group = AddGroup(0, caption);
        for (int t = 0; t < int(sub->GetMenuItemCount()); ++t)
        {
            const UINT state = sub->GetMenuState(UINT(t), MF_BYPOSITION);
            // Nested popups, owner-drawn and bitmap entries match neither branch and are dropped.
            if (state & MF_SEPARATOR)
                AddSeparator(group);
            else if (!(state & (MF_POPUP | MF_OWNERDRAW | MF_BITMAP)))
            {
                CString text;
                sub->GetMenuString(UINT(t), text, MF_BYPOSITION);
                // The icon index is -1 because DrawTask finds icons by command id in
                // commandIconMap.
                AddTask(group, text, -1, sub->GetMenuItemID(t), 0);
            }
        }
    }
    // Colours are set per group and per task, so this has to follow the loop that adds them.
    ApplyColours();
    RecalcLayout(TRUE);
    return TRUE;
}

void CEditModeGroupContainerCtrl::ApplyColours()
{
    // DrawGroupCaption computes the same blend for itself; change both together.
    const COLORREF captionColour = BlendColor(ContainerColour(7), ContainerColour(2), 0.75);
    for (int g = 0; g < GetGroupCount(); ++g)
    {
        SetGroupCaptionTextColor(g, captionColour, ContainerColour(7));
        for (int t = 0; t < GetTaskCount(g); ++t)
            SetTaskTextColor(g, t, ContainerColour(7), ContainerColour(8));
    }
}

// An empty suffix gives the base key itself, any other a subkey of it, so several lists can keep
// separate states.
std::u16string CEditModeGroupContainerCtrl::KeyPath(const std::u16string& suffix)
{
    std::u16string path = kGroupExpandStatesKey;
    if (!suffix.empty())
        path += u"\\" + suffix;
    return path;
}

void CEditModeGroupContainerCtrl::SaveExpandStates(const std::u16string& suffix)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath(suffix).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (int g = 0; g < GetGroupCount(); ++g)
    {
        // The value is named after the group's caption, 1 for expanded and 0 for collapsed. Groups
        // with the same caption share one value and the last one written wins; a renamed group no
        // longer finds its old state.
        const DWORD open = IsGroupCollapsed(g) ? 0 : 1;
        RegSetValueExW(key, GetGroupCaption(g).GetString(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&open),
                       sizeof(open));
    }
    RegCloseKey(key);
}

void CEditModeGroupContainerCtrl::LoadExpandStates(const std::u16string& suffix)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(suffix).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (int g = 0; g < GetGroupCount(); ++g)
    {
        // Preset to the group's present state, so a group with no stored value stays as it is.
        DWORD open = IsGroupCollapsed(g) ? 0 : 1, type = 0, size = sizeof(open);
        RegQueryValueExW(key, GetGroupCaption(g).GetString(), nullptr, &type, reinterpret_cast<BYTE*>(&open), &size);
        CollapseGroup(g, open == 0);
    }
    RegCloseKey(key);
}

// Asks the owner about each command the way MFC updates menu items, by sending
// CN_UPDATE_COMMAND_UI through its command routing. Separators and tasks without a command are
// passed over.
void CEditModeGroupContainerCtrl::UpdateTaskStates()
{
    CCmdTarget* owner = ownerWindow ? static_cast<CCmdTarget*>(ownerWindow) : nullptr;
    for (int g = 0; g < GetGroupCount(); ++g)
        for (int t = 0; t < GetTaskCount(g); ++t)
        {
            const UINT id = GetTaskCommand(g, t);
            if (!id || IsTaskSeparator(g, t))
                continue;
            CTaskEnable probe;
            probe.m_nID = id;
            if (owner)
                owner->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &probe, nullptr);
            // Without an owner, or when no handler calls Enable, the task keeps the state it had.
            if (probe.m_bEnableChanged)
                EnableTask(g, t, probe.enabled);
        }
    if (m_hWnd)
        Invalidate();
}

void CEditModeGroupContainerCtrl::SetCommandIcons(const std::map<UINT, HICON>* icons)
{
    // Only the pointer is kept, so the map and its icons must outlive this control or be replaced
    // by another call. DrawTask accepts null and then draws no icons.
    commandIconMap = icons;
    if (m_hWnd)
        Invalidate();
}

// Centres a fixed-width column by returning half of the space left over. With a scaled column of
// 200 in a client 400 wide the margin is 100; if the content is too tall and a 17-pixel scroll bar
// is added, it is (400 - 217) / 2 = 91.
int CEditModeGroupContainerCtrl::ColumnMargin(int clientWidth) const
{
    int column = CDpiHelper::ScaleX(kGroupColumnWidth);
    if (GetContentHeight() > 0 && m_hWnd)
    {
        CRect client;
        GetClientRect(&client);
        if (GetContentHeight() > client.Height())
            column += GetSystemMetrics(SM_CXVSCROLL);
    }
    // The absolute value keeps the margin from going negative when the client is narrower than the
    // column.
    return std::abs(clientWidth - column) / 2;
}

void CEditModeGroupContainerCtrl::RecalcLayout(BOOL redraw)
{
    if (m_hWnd)
    {
        CRect client;
        GetClientRect(&client);
        // Set before the base lays out the groups, so that the new margin applies to this pass.
        SetHorzMargin(ColumnMargin(client.Width()));
    }
    CBCGPTasksPane::RecalcLayout(redraw);
}

void CEditModeGroupContainerCtrl::OnClickTask(int, int, UINT command, DWORD_PTR)
{
    // Sent in the form of a menu choice, with a zero high word and no control handle. SendMessage
    // returns only after the owner has handled the command.
    if (command && ownerWindow && ownerWindow->m_hWnd)
        ownerWindow->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// ---- painting -------------------------------------------------------------------------------------

void CEditModeGroupContainerCtrl::DrawPane(CDC& dc, const CRect& client)
{
    // Paints from back to front: pane background, then for each group its task area, caption,
    // border and tasks, and the outer frame last.
    dc.FillSolidRect(&client, ContainerColour(2));
    int hotGroup = -1, hotTask = -1;
    GetHotTask(&hotGroup, &hotTask);
    for (int g = 0; g < GetGroupCount(); ++g)
    {
        const CRect caption = GetGroupCaptionRect(g);
        // A group without a caption has nothing to click for expanding it, so it counts as open
        // even when collapsed.
        const bool open = !IsGroupCollapsed(g) || GetGroupCaption(g).IsEmpty();
        CRect area;
        // Runs from the caption's bottom to 4 pixels below the last task: a last task ending at
        // 120 gives an area ending at 124. It stays empty for collapsed groups and groups without
        // tasks, which skips their border and tasks below.
        if (open && GetTaskCount(g) > 0)
            area = CRect(caption.left, caption.bottom, caption.right, GetTaskRect(g, GetTaskCount(g) - 1).bottom + 4);
        if (!area.IsRectEmpty())
            dc.FillSolidRect(&area, ContainerColour(5));
        if (!caption.IsRectEmpty())
            DrawGroupCaption(dc, g);
        if (!area.IsRectEmpty())
        {
            DrawGroupBorder(dc, area);
            for (int t = 0; t < GetTaskCount(g); ++t)
                if (!GetTaskRect(g, t).IsRectEmpty())
                    DrawTask(dc, g, t, g == hotGroup && t == hotTask);
        }
    }
    ::FrameRect(dc.m_hDC, &client, GetEditColors().BrushOf(2));
}

void CEditModeGroupContainerCtrl::DrawGroupCaption(CDC& dc, int group)
{
    const CRect caption = GetGroupCaptionRect(group);
    // Any colour 15 other than black selects the dark icon pair.
    const bool dark = ContainerColour(15) != 0;
    HICON icon = IsGroupCollapsed(group) ? (dark ? collapsedDark : collapsed) : (dark ? expandedDark : expanded);
    // Half the icon's 16 pixels is taken off the middle: a caption from 20 to 40 puts the icon at
    // 22. The brush is the backdrop the icon is blended on, so it matches the pane's fill.
    if (icon)
        ::DrawIconEx(dc.m_hDC, caption.left + 1, (caption.top + caption.bottom) / 2 - 8, icon, 16, 16, 0,
                     GetEditColors().BrushOf(2), DI_NORMAL);
    CRect text = caption;
    text.DeflateRect(4, 0);
    text.left += 16;
    CFont* old = dc.SelectObject(&captionFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(BlendColor(ContainerColour(7), ContainerColour(2), 0.75));
    const CString name = GetGroupCaption(group);
    dc.DrawText(name, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectObject(old);
}

void CEditModeGroupContainerCtrl::DrawTask(CDC& dc, int group, int task, bool hot)
{
    const CRect r = GetTaskRect(group, task);
    if (IsTaskSeparator(group, task))
    {
        const int y = (r.top + r.bottom) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, ContainerColour(6));
        HGDIOBJ old = SelectObject(dc.m_hDC, pen);
        MoveToEx(dc.m_hDC, r.left, y, nullptr);
        LineTo(dc.m_hDC, r.right, y);
        SelectObject(dc.m_hDC, old);
        DeleteObject(pen);
        return;
    }
    const UINT id = GetTaskCommand(group, task);
    // Colour 5 behind the icon matches the fill DrawPane gave the task area.
    if (commandIconMap)
        if (auto found = commandIconMap->find(id); found != commandIconMap->end() && found->second)
            ::DrawIconEx(dc.m_hDC, r.left, r.top, found->second, 16, 16, 0, GetEditColors().BrushOf(5), DI_NORMAL);
    CRect text = r;
    // Text starts 21 pixels in whether or not an icon was drawn, which keeps the tasks aligned.
    text.left += kTaskTextOffset + kIconWidth;
    const bool enabled = IsTaskEnabled(group, task);
    COLORREF colour = ContainerColour(7);
    // Disabled wins over hot, so a greyed task doesn't light up under the mouse.
    if (!enabled)
        colour = GetSysColor(COLOR_GRAYTEXT);
    else if (hot && id)
        colour = ContainerColour(8);
    // The font is built per task because the underline depends on its state: only a hot, enabled
    // task with a command has one.
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfUnderline = hot && enabled && id ? TRUE : FALSE;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    const int mode = dc.SetBkMode(TRANSPARENT);
    const COLORREF previous = dc.SetTextColor(colour);
    dc.DrawText(GetTaskName(group, task), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc.SetTextColor(previous);
    dc.SetBkMode(mode);
    // The local font is deleted when it goes out of scope, so it has to be out of the DC by then.
    dc.SelectObject(old);
    // The owner hears of a hot task from within painting. lastHot keeps repaints of the same task
    // from sending the message again, and it is set before the send so a repaint caused by the
    // owner's handler doesn't repeat it.
    if (hot && id && ownerWindow && ownerWindow->m_hWnd && id != lastHot)
    {
        lastHot = id;
        ownerWindow->SendMessage(kGroupContainerHot, id, 0);
    }
}

void CEditModeGroupContainerCtrl::DrawGroupBorder(CDC& dc, const CRect& a)
{
    HPEN pen = CreatePen(PS_SOLID, 1, ContainerColour(27));
    HGDIOBJ old = SelectObject(dc.m_hDC, pen);
    // LineTo leaves out its end point, so the ends are set one pixel further where a corner must
    // be filled. For an area of (10, 20, 110, 80) the lines lie at x = 10, y = 80, x = 110 and y =
    // 20.
    MoveToEx(dc.m_hDC, a.left, a.top, nullptr);
    LineTo(dc.m_hDC, a.left, a.bottom);
    MoveToEx(dc.m_hDC, a.left - 1, a.bottom, nullptr);
    LineTo(dc.m_hDC, a.right, a.bottom);
    MoveToEx(dc.m_hDC, a.right, a.bottom, nullptr);
    LineTo(dc.m_hDC, a.right, a.top - 1);
    MoveToEx(dc.m_hDC, a.right, a.top, nullptr);
    LineTo(dc.m_hDC, a.left + 1, a.top);
    SelectObject(dc.m_hDC, old);
    DeleteObject(pen);
    HBRUSH frame = CreateSolidBrush(ContainerColour(26));
    // FrameRect draws inside its rectangle, so with the same area this second outline lies at x =
    // 9 and 109, y = 19 and 79.
    const RECT outer{a.left - 1, a.top - 1, a.right, a.bottom};
    ::FrameRect(dc.m_hDC, &outer, frame);
    DeleteObject(frame);
}

LRESULT CEditModeGroupContainerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // The colours were stored in the groups and tasks by value, so they are set again before the
    // base handles the change.
    case WM_SYSCOLORCHANGE: ApplyColours(); break;
    // Answered here, so neither the base pane nor the parent gets to show a context menu.
    case WM_CONTEXTMENU: return 0;
    default: break;
    }
    return CBCGPTasksPane::WindowProc(message, wParam, lParam);
}
