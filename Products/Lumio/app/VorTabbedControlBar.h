// The program's tabbed bar and tab window over the kit's: the classes the
// kit makes when the program's panes dock into one another as tabs
// (registered at start-up by `RegisterTabbedBarClasses`), and rebuilds by
// class from a saved layout.
//
// The tabbed bar reports a minimum size of 100 x 100, insets its client area
// by one pixel at the left, right and bottom while it holds more than one
// tab (a pane docked alone takes that inset itself), gives the keyboard
// focus to the tab that becomes active, reports no tab areas, and accepts
// another docking pane while it is docked or tabbed. The tab window repaints
// whole after every change of the active tab. User-interface thread only.
#pragma once

#include "Platform/dock/TabbedControlBar.h"

class CVorTabbedControlBar : public CBCGPTabbedControlBar
{
    DECLARE_DYNCREATE(CVorTabbedControlBar)

public:
    static constexpr SIZE kMinSize{100, 100};

    void GetMinSize(SIZE& size) const override { size = kMinSize; }
    BOOL AddTab(CBCGPDockingControlBar* bar, BOOL visible = TRUE, BOOL setActive = TRUE) override;
    void GetTabArea(RECT& top, RECT& bottom) const override;
    BOOL CanAcceptBar(const CBCGPDockingControlBar* bar) const override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChangeActiveTab(WPARAM tab, LPARAM tabWnd) override;
};

class CVorTabWnd : public CBCGPTabWnd
{
    DECLARE_DYNCREATE(CVorTabWnd)

public:
    // The kit's activation, then the whole window repaints (background
    // erased); always 1.
    BOOL SetActiveTab(int tab) override;
};

// Makes these the classes the kit uses for tabbed bars and their tab windows.
void RegisterTabbedBarClasses();
