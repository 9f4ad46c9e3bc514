// CBCGPTabbedControlBar: the kit's docking pane that holds other panes as
// the tabs of its tab window. The kit makes one when a pane docks onto
// another (CBCGPDockingControlBar::AttachToTabWnd) and destroys it when its
// last tab leaves (the object deletes itself with its window); its caption
// names the active tab.
//
// A program's tabbed bar derives from it, is declared with DECLARE_DYNCREATE
// and is registered with SetTabbedControlBarRTC; its tab window's class the
// same way with SetTabWndRTC. User-interface thread only.
#pragma once

#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/TabWnd.h"

#include <memory>

class CBCGPTabbedControlBar : public CBCGPDockingControlBar
{
    DECLARE_DYNCREATE(CBCGPTabbedControlBar)

public:
    static constexpr UINT kTabWndId = 101;

    CBCGPTabbedControlBar();
    ~CBCGPTabbedControlBar() override;

    // Creates the bar and its tab window.
    BOOL Create(LPCWSTR title, CWnd* parent, const RECT& rect, UINT id,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);

    // Adds the pane as the last tab; FALSE when it is refused.
    virtual BOOL AddTab(CBCGPDockingControlBar* bar, BOOL visible = TRUE, BOOL setActive = TRUE);
    // Takes the pane out of the tabs; it stays a child of the tab window.
    BOOL RemoveTab(CBCGPDockingControlBar* bar);
    CBCGPTabWnd* GetUnderlinedWindow() const { return m_tabWnd; }
    // A tabbed bar takes any other pane as a tab.
    BOOL CanAcceptBar(const CBCGPDockingControlBar* bar) const override { return bar && bar != this; }

    // The kit's tab areas above and below the panes (screen coordinates):
    // the strip of tabs at the bottom, none at the top.
    virtual void GetTabArea(RECT& top, RECT& bottom) const;
    // The largest of the tabs' minimum sizes, with the caption and tab strip.
    void GetMinSize(SIZE& size) const override;

    // The class of the tab window the bars make (the kit's own by default).
    static void SetTabWndRTC(CRuntimeClass* runtimeClass);

    // A bar the kit made deletes itself when its window is destroyed.
    void SetAutoDelete(BOOL on) { m_autoDelete = on; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // The kit's tab-activation message (BCGM_CHANGE_ACTIVE_TAB): the
    // caption takes the active tab's label.
    virtual LRESULT OnChangeActiveTab(WPARAM tab, LPARAM tabWnd);

private:
    void LayoutTabWnd();
    CBCGPTabWnd* m_tabWnd = nullptr;
    std::unique_ptr<CObject> m_tabWndObject; // owns m_tabWnd
    BOOL m_autoDelete = FALSE;
};
