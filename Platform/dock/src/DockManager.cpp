#include "Platform/dock/DockManager.h"

#include "Platform/dock/TabbedControlBar.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace
{
constexpr const WCHAR* kLayoutValue = u"Layout";
constexpr int kFieldsPerLine = 9;
constexpr std::size_t kMostLayoutBytes = 64 * 1024;

struct PaneLine
{
    UINT id = 0;
    int floating = 0;
    int visible = 0;
    RECT rect{};
    UINT group = 0;
    int active = 0;
};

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
        if (read != kFieldsPerLine || (fields >> rest))
            return false;
        const auto flag = [](long long v) { return v == 0 || v == 1; };
        if (values[0] <= 0 || values[0] > 0xFFFF || values[7] < 0 || values[7] > 0xFFFF || !flag(values[1]) ||
            !flag(values[2]) || !flag(values[8]) || values[5] < values[3] || values[6] < values[4])
            return false;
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
        lines.push_back(line);
    }
    return true;
}

void ShowPane(CBCGPDockingControlBar* pane, BOOL show)
{
    const HWND window = pane->IsFloating() ? pane->GetRootWindow() : pane->m_hWnd;
    ::ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
    if (pane->IsFloating())
        ::ShowWindow(pane->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
}
} // namespace

void CBCGPDockManager::AddControlBar(CBCGPDockingControlBar* pane)
{
    if (pane && std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        m_panes.push_back(pane);
}

void CBCGPDockManager::RemoveControlBar(CBCGPDockingControlBar* pane)
{
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pane), m_panes.end());
}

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
    std::set<const CBCGPDockingControlBar*> written;
    auto write = [&](const CBCGPDockingControlBar* pane, UINT group, int active, const RECT& place, int visible) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(pane->m_hWnd));
        text += std::to_string(id) + ' ' + (pane->IsFloating() ? '1' : '0') + ' ' + (visible ? '1' : '0') + ' ' +
                std::to_string(place.left) + ' ' + std::to_string(place.top) + ' ' + std::to_string(place.right) +
                ' ' + std::to_string(place.bottom) + ' ' + std::to_string(group) + ' ' + (active ? '1' : '0') + '\n';
        written.insert(pane);
    };
    for (const CBCGPDockingControlBar* pane : m_panes)
    {
        if (!pane->m_hWnd || written.count(pane))
            continue;
        if (pane->IsFloating())
        {
            RECT screen{};
            ::GetWindowRect(pane->GetRootWindow(), &screen);
            write(pane, 0, 0, screen, (::GetWindowLongPtrW(pane->GetRootWindow(), GWL_STYLE) & WS_VISIBLE) != 0);
            continue;
        }
        CBCGPTabbedControlBar* bar = pane->GetParentTabbedBar();
        if (!bar)
        {
            write(pane, 0, 0, PlaceIn(pane->m_hWnd, pane->GetDockSite()),
                  (::GetWindowLongPtrW(pane->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0);
            continue;
        }
        // The whole tabbed bar, its entered panes in tab order.
        CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
        const RECT place = PlaceIn(bar->m_hWnd, ::GetParent(bar->m_hWnd));
        const int visible = (::GetWindowLongPtrW(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
        UINT group = 0;
        for (int tab = 0; tab < tabs->GetTabsNum(); ++tab)
        {
            auto* member = dynamic_cast<CBCGPDockingControlBar*>(tabs->GetTabWnd(tab));
            if (!member || std::find(m_panes.begin(), m_panes.end(), member) == m_panes.end())
                continue;
            if (!group)
                group = static_cast<UINT>(::GetDlgCtrlID(member->m_hWnd));
            write(member, group, tab == tabs->GetActiveTab(), place, visible);
        }
    }
    return CString(win32::Utf8ToUtf16(text).c_str());
}

BOOL CBCGPDockManager::ApplyLayoutText(const CString& text)
{
    std::vector<PaneLine> lines;
    if (!ParseLayout(win32::Utf16ToUtf8(std::u16string(text.GetString())), lines))
        return FALSE;
    // The groups' first tabs: a group's other tabs dock onto them.
    std::map<UINT, CBCGPDockingControlBar*> leaders;
    std::map<UINT, CBCGPDockingControlBar*> activeTabs;
    for (const PaneLine& line : lines)
    {
        CBCGPDockingControlBar* pane = FindBarByID(line.id);
        if (!pane)
            continue;
        if (line.floating)
        {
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
        if (line.group == 0 || line.group == line.id)
        {
            pane->PlaceInSite(line.rect);
            ShowPane(pane, line.visible);
            if (line.group)
                leaders[line.group] = pane;
        }
        else if (auto leader = leaders.find(line.group); leader != leaders.end())
        {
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
    }
    for (const auto& [group, pane] : activeTabs)
        if (CBCGPTabWnd* tabs = pane->GetParentTabWnd())
            tabs->SetActiveTab(tabs->GetTabByWnd(pane->m_hWnd));
    return TRUE;
}

BOOL CBCGPDockManager::SaveState(LPCWSTR profile, UINT frameId) const
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, LayoutKey(profile, frameId).GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const CString text = GetLayoutText();
    const LONG written =
        RegSetValueExW(key, kLayoutValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                       static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

BOOL CBCGPDockManager::LoadState(LPCWSTR profile, UINT frameId)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, LayoutKey(profile, frameId).GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = 0;
    std::u16string text;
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
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return ApplyLayoutText(CString(text.c_str()));
}
