/*
 * Saves and restores the arrangement of a frame's panes as text in the registry, and lays docked
 * panes out round the edges of a site. GetLayoutText writes a line for each entered pane;
 * LoadState hands the stored text to ApplyLayoutText, which has all of it parsed before it moves a
 * pane. Both directions know a pane by its window's control id, so ids must be distinct and stay
 * the same between runs. AdjustDockingLayout works apart from this: it goes by the site's child
 * windows, not the entered list, and answers the room left inside the strips it cuts off.
 */
#include "Platform/dock/DockManager.h"

#include "Platform/dock/AutoHideBar.h"
#include "Platform/dock/TabbedControlBar.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace
{
constexpr const WCHAR* kLayoutValue = u"Layout";
// A line's fields: the last, the auto-hide flag, is written only for an
// auto-hidden pane (the lines of the others read as before).
constexpr int kFieldsPerLine = 10;
// A row of nine fields leaves the tenth value at its initial 0, which means not auto-hidden.
constexpr int kOldFieldsPerLine = 9;
// Counted in bytes as the registry does, so it allows 32768 UTF-16 units with the terminator. It
// is checked before any buffer is sized from the stored length.
constexpr std::size_t kMostLayoutBytes = 64 * 1024;

// One parsed row, its fields in the order they are written. "59 0 1 0 0 200 400 0 0" is pane 59,
// docked, visible, 200 wide and 400 high at the site's corner, in no group and not an active tab.
// The rectangle is in screen coordinates for a floating pane and in the site's client coordinates
// for a docked one. A group is named by the control id of its first written tab, and 0 means none.
struct PaneLine
{
    UINT id = 0;
    int floating = 0;
    int visible = 0;
    RECT rect{};
    UINT group = 0;
    int active = 0;
    int autoHide = 0;
};

// The frame id is part of the key, so frames sharing a profile keep separate layouts: frame 128
// gets "<profile>\DockManager-128". A null profile counts as an empty one.
CString LayoutKey(LPCWSTR profile, UINT frameId)
{
    CString key(profile ? profile : u"");
    key += u"\\DockManager-";
    key += CString(win32::Utf8ToUtf16(std::to_string(frameId)).c_str());
    return key;
}

// The rectangle of `window` in `site`'s client coordinates.
RECT PlaceIn(HWND window, HWND site)
{
    RECT place{};
    ::GetWindowRect(window, &place);
    ::MapWindowPoints(nullptr, site, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Every line of the text, or false at the first that is not one.
bool ParseLayout(const std::string& text, std::vector<PaneLine>& lines)
{
    // Empty rows are skipped, so an empty text is a valid layout of no lines. Rows read before a
    // bad one stay in the vector when the answer is false, and the caller must not use them.
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row))
    {
        if (row.empty())
            continue;
        std::istringstream fields(row);
        PaneLine line;
        long long values[kFieldsPerLine] = {};
        int read = 0;
        while (read < kFieldsPerLine && fields >> values[read])
            ++read;
        std::string rest;
        if ((read != kFieldsPerLine && read != kOldFieldsPerLine) || (fields >> rest))
            return false;
        const auto flag = [](long long v) { return v == 0 || v == 1; };
        // Ids must lie in 1 to 65535, while a group may also be 0. A rectangle may be empty but
        // not inverted.
        if (values[0] <= 0 || values[0] > 0xFFFF || values[7] < 0 || values[7] > 0xFFFF || !flag(values[1]) ||
            !flag(values[2]) || !flag(values[8]) || !flag(values[9]) || values[5] < values[3] || values[6] < values[4])
            return false;
        // A floating pane does not auto-hide.
        if (values[9] && values[1])
            return false;
        // This range lets the coordinates fit a LONG and keeps later widths and heights, at most
        // 200000, from overflowing.
        for (int i = 3; i <= 6; ++i)
            if (values[i] < -100000 || values[i] > 100000)
                return false;
        line.id = static_cast<UINT>(values[0]);
        line.floating = static_cast<int>(values[1]);
        line.visible = static_cast<int>(values[2]);
        line.rect = RECT{static_cast<LONG>(values[3]), static_cast<LONG>(values[4]), static_cast<LONG>(values[5]),
                         static_cast<LONG>(values[6])};
        line.group = static_cast<UINT>(values[7]);
        line.active = static_cast<int>(values[8]);
        line.autoHide = static_cast<int>(values[9]);
        lines.push_back(line);
    }
    return true;
}

// A floating pane sits in a window of its own, so that root window and the pane are shown or
// hidden together. SW_SHOWNA leaves the activation where it was.
void ShowPane(CBCGPDockingControlBar* pane, BOOL show)
{
    const HWND window = pane->IsFloating() ? pane->GetRootWindow() : pane->m_hWnd;
    ::ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
    if (pane->IsFloating())
        ::ShowWindow(pane->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
}
} // namespace

// The order of entry matters: it is the order in which the layout is written and ids are searched.
// The manager keeps bare pointers and does not delete the panes.
void CBCGPDockManager::AddControlBar(CBCGPDockingControlBar* pane)
{
    if (pane && std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        m_panes.push_back(pane);
}

// The pane must leave the two ShowControlBars lists as well, or the next show would call through a
// pointer to a pane that may be gone.
void CBCGPDockManager::RemoveControlBar(CBCGPDockingControlBar* pane)
{
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pane), m_panes.end());
    m_hiddenByShowAll.erase(std::remove(m_hiddenByShowAll.begin(), m_hiddenByShowAll.end(), pane),
                            m_hiddenByShowAll.end());
    m_frontTabsByShowAll.erase(std::remove(m_frontTabsByShowAll.begin(), m_frontTabsByShowAll.end(), pane),
                               m_frontTabsByShowAll.end());
}

// Hiding remembers the panes it hid, and showing brings back those and no others, so a pane the
// user had closed stays closed. Each hide starts the lists afresh from what is visible at that
// moment.
void CBCGPDockManager::ShowControlBars(BOOL show)
{
    std::vector<CBCGPDockingControlBar*> panes;
    std::vector<CBCGPDockingControlBar*> fronts;
    if (show)
    {
        // The lists are moved into locals, so the loop below does not run over members that it
        // clears and refills.
        panes = std::move(m_hiddenByShowAll);
        fronts = std::move(m_frontTabsByShowAll);
    }
    else
        for (CBCGPDockingControlBar* pane : m_panes)
            if (pane->m_hWnd && pane->IsVisible())
            {
                panes.push_back(pane);
                // The tab in front of its bar, taken before any tab hides
                // (hiding the front one brings the next forward).
                if (CBCGPTabWnd* tabs = pane->GetParentTabWnd();
                    tabs && tabs->GetActiveTab() == tabs->GetTabByWnd(pane->m_hWnd))
                    fronts.push_back(pane);
            }
    m_hiddenByShowAll.clear();
    m_frontTabsByShowAll.clear();
    for (std::size_t i = 0; i < panes.size(); ++i)
    {
        if (!panes[i]->m_hWnd)
            continue;
        // The delay flag is true for all but the last in the list: three panes get TRUE, TRUE,
        // FALSE. No pane is activated, so the focus is not handed from one to the next.
        panes[i]->ShowControlBar(show, /*delay=*/i + 1 < panes.size(), /*activate=*/FALSE);
        if (!show)
            m_hiddenByShowAll.push_back(panes[i]);
    }
    if (!show)
    {
        m_frontTabsByShowAll = std::move(fronts);
        return;
    }
    // Each tabbed bar shows the tab it showed before (the first tab shown
    // again came to the front).
    for (CBCGPDockingControlBar* pane : fronts)
        if (CBCGPTabWnd* tabs = pane->m_hWnd ? pane->GetParentTabWnd() : nullptr)
            tabs->SetActiveTab(tabs->GetTabByWnd(pane->m_hWnd));
}

// Panes without a window are passed over, since the id is read from the window. Should two share
// an id, the one entered first is found.
CBCGPDockingControlBar* CBCGPDockManager::FindBarByID(UINT id) const
{
    for (CBCGPDockingControlBar* pane : m_panes)
        if (pane->m_hWnd && static_cast<UINT>(::GetDlgCtrlID(pane->m_hWnd)) == id)
            return pane;
    return nullptr;
}

CString CBCGPDockManager::GetLayoutText() const
{
    std::string text;
    // The first pane met of a tabbed bar writes the lines of all its entered tabs, so the outer
    // loop has to skip those tabs when it reaches them.
    std::set<const CBCGPDockingControlBar*> written;
    // The pane, or the tabbed bar whose tab it is, waits on a strip.
    auto autoHidden = [](const CBCGPDockingControlBar* pane) {
        const CBCGPTabbedControlBar* bar = pane->GetParentTabbedBar();
        return pane->IsAutoHideMode() || (bar && bar->IsAutoHideMode());
    };
    // Writes one row and marks the pane as written. The tenth field is added only for an
    // auto-hidden pane or a tab of an auto-hidden bar.
    auto write = [&](const CBCGPDockingControlBar* pane, UINT group, int active, const RECT& place, int visible) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(pane->m_hWnd));
        text += std::to_string(id) + ' ' + (pane->IsFloating() ? '1' : '0') + ' ' + (visible ? '1' : '0') + ' ' +
                std::to_string(place.left) + ' ' + std::to_string(place.top) + ' ' + std::to_string(place.right) +
                ' ' + std::to_string(place.bottom) + ' ' + std::to_string(group) + ' ' + (active ? '1' : '0') +
                (autoHidden(pane) ? " 1" : "") + '\n';
        written.insert(pane);
    };
    for (const CBCGPDockingControlBar* pane : m_panes)
    {
        if (!pane->m_hWnd || written.count(pane))
            continue;
        // A floating pane is recorded by its root window, whose screen rectangle ApplyLayoutText
        // gives back to FloatPane or MoveWindow.
        if (pane->IsFloating())
        {
            RECT screen{};
            ::GetWindowRect(pane->GetRootWindow(), &screen);
            write(pane, 0, 0, screen, (::GetWindowLongPtrW(pane->GetRootWindow(), GWL_STYLE) & WS_VISIBLE) != 0);
            continue;
        }
        // An auto-hidden pane at the place it left for its strip, shown (its button is there).
        if (pane->IsAutoHideMode())
        {
            write(pane, 0, 0, pane->GetAutoHideRect(), 1);
            continue;
        }
        CBCGPTabbedControlBar* bar = pane->GetParentTabbedBar();
        if (!bar)
        {
            // The style bit is read instead of calling IsWindowVisible, which also asks the parent
            // windows: with the frame hidden, each docked pane would be saved as hidden.
            write(pane, 0, 0, PlaceIn(pane->m_hWnd, pane->GetDockSite()),
                  (::GetWindowLongPtrW(pane->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0);
            continue;
        }
        // The whole tabbed bar, its entered panes in tab order (an auto-hidden
        // bar at the place it left, shown).
        CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
        // All tabs of the bar share this one rectangle, because the bar is what occupies the
        // place.
        const RECT place = bar->IsAutoHideMode() ? bar->GetAutoHideRect() : PlaceIn(bar->m_hWnd, ::GetParent(bar->m_hWnd));
        const int visible = bar->IsAutoHideMode() || (::GetWindowLongPtrW(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
        UINT group = 0;
        for (int tab = 0; tab < tabs->GetTabsNum(); ++tab)
        {
            auto* member = dynamic_cast<CBCGPDockingControlBar*>(tabs->GetTabWnd(tab));
            if (!member || std::find(m_panes.begin(), m_panes.end(), member) == m_panes.end())
                continue;
            if (!group)
                group = static_cast<UINT>(::GetDlgCtrlID(member->m_hWnd));
            // A tab the user closed is hidden in a bar that shows.
            write(member, group, tab == tabs->GetActiveTab(), place,
                  visible && (bar->IsAutoHideMode() || tabs->IsTabVisible(tab)));
        }
    }
    return CString(win32::Utf8ToUtf16(text).c_str());
}

// A text that does not parse changes nothing and answers FALSE. Otherwise the lines are applied in
// order, and what concerns whole groups waits until their tabs are attached: first which tabs
// show, then the active tab, then auto-hiding. Entered panes the text does not mention get no line
// applied to them.
BOOL CBCGPDockManager::ApplyLayoutText(const CString& text)
{
    std::vector<PaneLine> lines;
    if (!ParseLayout(win32::Utf16ToUtf8(std::u16string(text.GetString())), lines))
        return FALSE;
    // The groups' first tabs: a group's other tabs dock onto them.
    std::map<UINT, CBCGPDockingControlBar*> leaders;
    std::map<UINT, CBCGPDockingControlBar*> activeTabs;
    std::set<UINT> autoHidden; // groups whose tabbed bar auto-hides
    std::map<UINT, BOOL> groupShown; // a group's bar shows while one of its tabs does
    std::vector<CBCGPDockingControlBar*> hiddenTabs;
    for (const PaneLine& line : lines)
    {
        // An id with no live pane is skipped, so a layout naming a pane that no longer exists
        // still applies to the rest.
        CBCGPDockingControlBar* pane = FindBarByID(line.id);
        if (!pane)
            continue;
        // An auto-hidden pane or tabbed bar is back at its place before it moves.
        if (pane->IsAutoHideMode() && (!line.autoHide || line.group))
            pane->SetAutoHideMode(FALSE);
        if (CBCGPTabbedControlBar* bar = pane->GetParentTabbedBar(); bar && bar->IsAutoHideMode())
            bar->SetAutoHideMode(FALSE);
        if (line.floating)
        {
            // A tab is first placed in the site on its own, and only then floated. A pane already
            // floating just has its root window moved.
            if (!pane->IsFloating())
            {
                if (pane->IsTabbed())
                    pane->PlaceInSite(line.rect);
                pane->FloatPane(line.rect);
            }
            else
                ::MoveWindow(pane->GetRootWindow(), line.rect.left, line.rect.top, line.rect.right - line.rect.left,
                             line.rect.bottom - line.rect.top, TRUE);
            ShowPane(pane, line.visible);
            continue;
        }
        // A pane already waiting on its strip is left there, and the line's rectangle is not
        // applied to it. A grouped pane does not come here, since its whole bar is auto-hidden at
        // the end.
        if (line.autoHide && !line.group)
        {
            // At its place first, then it leaves that for its strip.
            if (!pane->IsAutoHideMode())
            {
                pane->PlaceInSite(line.rect);
                ShowPane(pane, TRUE);
                pane->SetAutoHideMode(TRUE);
            }
            continue;
        }
        if (line.autoHide)
            autoHidden.insert(line.group);
        // A pane in no group docks alone. So does a group's leader, which is also noted so that
        // the following tabs have something to attach to.
        if (line.group == 0 || line.group == line.id)
        {
            pane->PlaceInSite(line.rect);
            ShowPane(pane, line.visible);
            if (line.group)
                leaders[line.group] = pane;
        }
        else if (auto leader = leaders.find(line.group); leader != leaders.end())
        {
            // Showing the bar by this one tab's flag is provisional: the pass over the leaders
            // sets it again from the whole group, unless the group auto-hides, when the bar is
            // shown before it goes to its strip.
            if (CBCGPTabbedControlBar* bar = pane->AttachToTabWnd(leader->second))
                ShowPane(bar, line.visible);
        }
        else
        {
            // Its first tab is not entered here: the pane docks alone.
            pane->PlaceInSite(line.rect);
            ShowPane(pane, line.visible);
        }
        if (line.group && line.active)
            activeTabs[line.group] = pane;
        if (line.group)
        {
            // A new map entry starts as FALSE, so this gathers an "or" over the tabs: flags 0, 1,
            // 0 leave the group shown, and the two hidden tabs are listed for the next pass.
            groupShown[line.group] = groupShown[line.group] || line.visible;
            if (!line.visible)
                hiddenTabs.push_back(pane);
        }
    }
    // Each tabbed bar shows while a tab of it does; its hidden tabs leave its strip.
    for (const auto& [group, leader] : leaders)
        if (CBCGPTabbedControlBar* bar = leader->GetParentTabbedBar(); bar && !autoHidden.count(group))
        {
            ShowPane(bar, groupShown[group]);
            for (CBCGPDockingControlBar* pane : hiddenTabs)
                if (pane->GetParentTabbedBar() == bar)
                    if (CBCGPTabWnd* tabs = pane->GetParentTabWnd())
                        tabs->ShowTab(tabs->GetTabByWnd(pane->m_hWnd), FALSE);
        }
    // This must follow the hiding of tabs, since hiding the front tab brings another forward and
    // would undo the choice.
    for (const auto& [group, pane] : activeTabs)
        if (CBCGPTabWnd* tabs = pane->GetParentTabWnd())
            tabs->SetActiveTab(tabs->GetTabByWnd(pane->m_hWnd));
    // The auto-hidden groups' bars go to their strips once their tabs are in.
    for (const UINT group : autoHidden)
        if (auto leader = leaders.find(group); leader != leaders.end())
            if (CBCGPTabbedControlBar* bar = leader->second->GetParentTabbedBar())
            {
                ShowPane(bar, TRUE);
                bar->SetAutoHideMode(TRUE);
            }
    return TRUE;
}

// Creates the key if it is missing and replaces the previous layout. FALSE when the key cannot be
// opened or the value cannot be written.
BOOL CBCGPDockManager::SaveState(LPCWSTR profile, UINT frameId) const
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, LayoutKey(profile, frameId).GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const CString text = GetLayoutText();
    // The registry wants the size in bytes with the terminator: a text of 10 units is written as
    // 22 bytes.
    const LONG written =
        RegSetValueExW(key, kLayoutValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                       static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

// FALSE when there is no stored layout, when it is not a string or is too large, or when its text
// does not parse. No pane has moved in any of these cases.
BOOL CBCGPDockManager::LoadState(LPCWSTR profile, UINT frameId)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, LayoutKey(profile, frameId).GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = 0;
    std::u16string text;
    // The first query asks for type and size alone, so that both are checked before the buffer is
    // made. Should the value grow before the second query, that one fails and the load answers
    // FALSE.
    LONG read = RegQueryValueExW(key, kLayoutValue, nullptr, &type, nullptr, &size);
    if (read == ERROR_SUCCESS && type == REG_SZ && size <= kMostLayoutBytes)
    {
        text.resize(size / sizeof(WCHAR));
        read = RegQueryValueExW(key, kLayoutValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    }
    else
        read = ERROR_INVALID_DATA;
    RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return FALSE;
    // The stored size normally counts the terminator, which would otherwise remain as a character
    // of the text.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return ApplyLayoutText(CString(text.c_str()));
}

namespace
{
using Edge = CBCGPDockingControlBar::DockEdge;

// True for the side edges, where a strip's thickness is a width and its panes are stacked from top
// to bottom.
bool Across(Edge edge) { return edge == CBCGPDockingControlBar::kEdgeLeft || edge == CBCGPDockingControlBar::kEdgeRight; }

// The side of a place that faces its edge.
LONG NearSide(const RECT& r, Edge edge)
{
    switch (edge)
    {
    case CBCGPDockingControlBar::kEdgeLeft: return r.left;
    case CBCGPDockingControlBar::kEdgeTop: return r.top;
    case CBCGPDockingControlBar::kEdgeRight: return r.right;
    default: return r.bottom;
    }
}

// Cuts a strip of `thickness` off `room` along `edge`; answers the strip.
RECT TakeStrip(RECT& room, Edge edge, LONG thickness)
{
    // Strip and room share the new border, so they neither overlap nor leave a gap: 200 off the
    // right of a room from 0 to 800 gives a strip from 600 to 800 and a room from 0 to 600. The
    // thickness is not checked here, so callers keep it between 0 and the room's extent.
    RECT strip = room;
    switch (edge)
    {
    case CBCGPDockingControlBar::kEdgeLeft: strip.right = room.left = room.left + thickness; break;
    case CBCGPDockingControlBar::kEdgeTop: strip.bottom = room.top = room.top + thickness; break;
    case CBCGPDockingControlBar::kEdgeRight: strip.left = room.right = room.right - thickness; break;
    default: strip.top = room.bottom = room.bottom - thickness; break;
    }
    return strip;
}

// The edge of the room nearest a place; among edges as near, the one that
// suits its shape (a pane taller than wide at a side).
Edge NearestEdge(const RECT& r, const RECT& room)
{
    // A square place counts as wide, so a tie favours the top or bottom for it.
    const bool tall = r.bottom - r.top > r.right - r.left;
    const struct
    {
        Edge edge;
        LONG distance;
    } edges[] = {{CBCGPDockingControlBar::kEdgeLeft, std::abs(r.left - room.left)},
                 {CBCGPDockingControlBar::kEdgeTop, std::abs(r.top - room.top)},
                 {CBCGPDockingControlBar::kEdgeRight, std::abs(room.right - r.right)},
                 {CBCGPDockingControlBar::kEdgeBottom, std::abs(room.bottom - r.bottom)}};
    Edge best = CBCGPDockingControlBar::kEdgeLeft;
    LONG nearest = -1;
    bool suits = false;
    for (const auto& e : edges)
    {
        const bool fits = Across(e.edge) == tall;
        // A negative nearest means no edge has been taken yet. For a place 800 by 100 at the top
        // of a room 800 by 600, left, top and right are all at distance 0: left is taken first,
        // top replaces it because it suits a wide place, and right no longer can.
        if (nearest < 0 || e.distance < nearest || (e.distance == nearest && fits && !suits))
        {
            best = e.edge;
            nearest = e.distance;
            suits = fits;
        }
    }
    return best;
}

// With apply false nothing moves, which lets the layout be worked out as a trial. A window already
// in place is left alone, sparing it a needless move and repaint.
void Place(HWND window, const RECT& r, BOOL apply)
{
    if (!apply)
        return;
    RECT now{};
    ::GetWindowRect(window, &now);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&now), 2);
    if (!::EqualRect(&now, &r))
        ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}
} // namespace

// Cuts the auto-hide strips off the room first, then the docked panes row by row, and answers what
// remains in the middle. With apply false it only calculates: neither windows nor the panes'
// stored edges change. A null site gives the room back whole.
RECT CBCGPDockManager::AdjustDockingLayout(HWND site, const RECT& room, BOOL apply)
{
    RECT left = room;
    if (!site)
        return left;
    std::vector<CBCGPDockingControlBar*> panes;
    for (HWND child = ::GetWindow(site, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        CWnd* window = CWnd::FromHandlePermanent(child);
        if (auto* strip = dynamic_cast<CBCGPAutoHideToolBar*>(window))
        {
            const Edge edge = static_cast<Edge>(strip->GetEdge());
            const LONG extent = Across(edge) ? left.right - left.left : left.bottom - left.top;
            // The thickness is held between 0 and what the room still has, so a tiny site cannot
            // turn the room inside out.
            Place(child, TakeStrip(left, edge, std::min<LONG>(CBCGPAutoHideToolBar::kThickness, std::max<LONG>(0, extent))),
                  apply);
            continue;
        }
        auto* pane = dynamic_cast<CBCGPDockingControlBar*>(window);
        // Hidden, floating and auto-hidden panes take no room, so their neighbours get the space.
        if (pane && ::IsWindowVisible(child) && !pane->IsFloating() && !pane->IsAutoHideMode())
            panes.push_back(pane);
    }
    // Panes that come first take the outer places. The sort is stable, so equal dock orders keep
    // the order of the child windows.
    std::stable_sort(panes.begin(), panes.end(), [](const auto* a, const auto* b) { return a->GetDockOrder() < b->GetDockOrder(); });
    // Each pane's edge: the one it has, else the nearest to its place of the
    // room the strips leave (a pane beside a strip lies at the strip's edge).
    std::vector<Edge> edges;
    for (const CBCGPDockingControlBar* pane : panes)
        edges.push_back(pane->GetDockEdge() != CBCGPDockingControlBar::kNoEdge ? pane->GetDockEdge()
                                                                                : NearestEdge(PlaceIn(pane->m_hWnd, site), left));
    std::vector<bool> placed(panes.size(), false);
    for (std::size_t i = 0; i < panes.size(); ++i)
    {
        if (placed[i])
            continue;
        const Edge edge = edges[i];
        const bool across = Across(edge);
        // Panes share a row only when this side matches exactly. Of three left-hand panes at x 0,
        // 0 and 200, the first two are stacked in one row and the third makes another further in.
        const LONG nearSide = NearSide(PlaceIn(panes[i]->m_hWnd, site), edge);
        // The row: this pane and the later ones lying at the same distance from the same edge.
        std::vector<std::pair<CBCGPDockingControlBar*, RECT>> row;
        LONG thickness = 0, least = 0;
        for (std::size_t j = i; j < panes.size(); ++j)
        {
            const RECT r = PlaceIn(panes[j]->m_hWnd, site);
            if (placed[j] || edges[j] != edge || NearSide(r, edge) != nearSide)
                continue;
            placed[j] = true;
            row.emplace_back(panes[j], r);
            if (apply)
                panes[j]->SetDockEdge(edge);
            SIZE minimum{};
            panes[j]->GetMinSize(minimum);
            // The row is as thick as its thickest pane, and its minimum is the largest minimum
            // among them.
            thickness = std::max(thickness, across ? r.right - r.left : r.bottom - r.top);
            least = std::max(least, across ? minimum.cx : minimum.cy);
        }
        const LONG extent = std::max<LONG>(0, across ? left.right - left.left : left.bottom - left.top);
        // A row takes at most half of the remaining extent unless its minimum needs more, and
        // never more than the extent. With 600 left and a thickness of 400, a minimum of 100 gives
        // 300, a minimum of 350 gives 350, and a minimum of 900 gives 600.
        thickness = std::min(std::max(std::min(thickness, extent / 2), std::min(least, extent)), extent);
        const RECT strip = TakeStrip(left, edge, thickness);
        // Along the row, in the panes' order, in proportion to their lengths.
        std::stable_sort(row.begin(), row.end(), [across](const auto& a, const auto& b) {
            return across ? a.second.top < b.second.top : a.second.left < b.second.left;
        });
        // Each pane counts for at least 1, so the total cannot be zero when it divides below, even
        // if all the panes have no length.
        long long total = 0;
        for (const auto& [pane, r] : row)
            total += std::max<LONG>(1, across ? r.bottom - r.top : r.right - r.left);
        const LONG start = across ? strip.top : strip.left, length = across ? strip.bottom - strip.top : strip.right - strip.left;
        long long before = 0;
        for (std::size_t k = 0; k < row.size(); ++k)
        {
            const RECT& r = row[k].second;
            const long long own = std::max<LONG>(1, across ? r.bottom - r.top : r.right - r.left);
            // Lengths 100 and 300 in a strip 600 long give 0 to 150 and 150 to 600. The product is
            // taken in long long so that it cannot overflow before the division.
            const LONG from = start + static_cast<LONG>(before * length / total);
            before += own;
            // The end comes from the same running sum as the next pane's start, so neighbours meet
            // exactly. The last pane ends at the strip's end and takes up what rounding dropped.
            const LONG to = k + 1 == row.size() ? start + length : start + static_cast<LONG>(before * length / total);
            RECT place = strip;
            if (across)
                place.top = from, place.bottom = to;
            else
                place.left = from, place.right = to;
            Place(row[k].first->m_hWnd, place, apply);
        }
    }
    return left;
}
