// CBCGPAutoHideToolBar: the strip along one edge of a docking site that holds
// the buttons of the site's auto-hidden panes on that edge (one per pane, in
// the order they were hidden, each naming its pane). A click on a button
// slides its pane out over the site at its place, or back under the strip
// (CBCGPDockingControlBar::SetAutoHideMode, Slide). The site's layout lays
// the strip along its edge of the room (CBCGPDockManager::
// AdjustDockingLayout); without one it lies along the site's edge. The strip paints through the
// visual manager (the bar's background, the buttons' text colour).
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Geometry.h"
#include "Platform/mfc/Wnd.h"

#include <vector>

class CBCGPDockingControlBar;

class CBCGPAutoHideToolBar : public CWnd
{
public:
    // The strip's thickness, and a button's length along it.
    static constexpr int kThickness = 22;
    static constexpr int kButtonLength = 90;

    // The site's strip on that edge (CBCGPDockingControlBar::DockEdge),
    // made when it has none; null when it cannot be made.
    static CBCGPAutoHideToolBar* ForEdge(HWND site, int edge);
    int GetEdge() const { return m_edge; }

    void AddPane(CBCGPDockingControlBar* pane);
    // The strip goes with its last button.
    void RemovePane(CBCGPDockingControlBar* pane);
    int GetButtonCount() const { return static_cast<int>(m_panes.size()); }
    // A button's place in the strip's client area (empty for a missing one).
    CRect GetButtonRect(int index) const;
    CBCGPDockingControlBar* GetPane(int index) const;
    // Lays the strip along its edge of the site again.
    void Reposition();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void Paint();
    int m_edge = 0;
    std::vector<CBCGPDockingControlBar*> m_panes;
};
