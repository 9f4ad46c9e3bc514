// CBCGPTabWnd: the kit's tab window, as a tabbed bar uses it: the windows of
// its tabs fill its client area one at a time, the tabs themselves stand in
// a strip along its bottom edge; a click on a tab makes it the active one.
//
//     CBCGPTabWnd tabs;
//     tabs.Create(&bar, CRect(0, 18, 200, 300), ID_TABS);
//     tabs.AddTab(&folders, u"Folders");
//     tabs.AddTab(&search, u"Search");     // active now
//     tabs.SetActiveTab(0);                 // tells the parent (BCGM_CHANGE_ACTIVE_TAB)
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/mfc/String.h"

#include <vector>

// Sent by a tab window to its parent when another tab became active: WPARAM
// the tab's index, LPARAM the tab window.
extern const UINT BCGM_CHANGE_ACTIVE_TAB;

class CBCGPTabWnd : public CWnd
{
    DECLARE_DYNCREATE(CBCGPTabWnd)

public:
    static constexpr int kTabAreaHeight = 22; // the strip of tabs at the bottom
    static constexpr int kTabPadding = 8;     // left and right of a tab's label

    CBCGPTabWnd() = default;
    ~CBCGPTabWnd() override;

    BOOL Create(CWnd* parent, const RECT& rect, UINT id);

    // The window becomes a child of the tab window, the tab the last one.
    void AddTab(CWnd* wnd, LPCWSTR label, BOOL setActive = TRUE);
    // Takes the tab out; its window stays a child until its caller moves it.
    BOOL RemoveTab(int tab);
    int GetTabsNum() const { return static_cast<int>(m_tabs.size()); }
    CWnd* GetTabWnd(int tab) const;
    // The tab of the window, or -1.
    int GetTabByWnd(HWND wnd) const;
    CString GetTabLabel(int tab) const;
    int GetActiveTab() const { return m_active; }
    // Shows that tab's window and tells the parent; FALSE for no such tab
    // or a hidden one.
    virtual BOOL SetActiveTab(int tab);
    // A hidden tab keeps its place but leaves the strip; hiding the active
    // tab makes the first shown one active (none when all are hidden).
    BOOL ShowTab(int tab, BOOL show);
    BOOL IsTabVisible(int tab) const;
    int GetVisibleTabsNum() const;
    // A tab's rectangle in the strip (client coordinates); FALSE for a hidden tab.
    BOOL GetTabRect(int tab, RECT& rect) const;
    // The strip of tabs (client coordinates).
    void GetTabArea(RECT& rect) const;
    // The area the active tab's window fills (client coordinates).
    void GetWndArea(RECT& rect) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Tab
    {
        HWND wnd; // the object is looked up, so a pane deleted first leaves nothing dangling
        CString label;
        bool hidden = false;
    };
    void Paint();
    void LayoutActive();
    std::vector<Tab> m_tabs;
    int m_active = -1;
};
