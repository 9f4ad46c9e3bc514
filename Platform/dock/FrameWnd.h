// CBCGPFrameWnd: a top-level frame of the window kit. Its client area holds,
// from the outside in, the bars the frame names (tool bars along the top,
// a status bar along the bottom, each at its own height while it shows),
// then the docking panes made in it (the dock manager's site layout), and
// the frame's view in the centre that is left. WM_SIZE lays it out again,
// and so does every pane that floats, docks or hides (they send their site
// WM_SIZE).
//
//     class CMyFrame : public CBCGPFrameWnd { ... };
//     frame->SetTopBar(toolBar.m_hWnd);        // in OnCreate
//     pane.Create(u"Pictures", frame, rect, 59650);
//     frame->AddDockingPane(&pane, CBCGPDockingControlBar::kEdgeBottom);
//     frame->SetView(view.m_hWnd);
//     frame->LoadDockState(u"Comparator");     // the workspace's section
//
// The panes' layout is kept by the workspace's section and the frame's id
// (CBCGPDockManager::SaveState). User-interface thread only.
#pragma once

#include "Platform/dock/DockManager.h"
#include "Platform/mfc/FrameWnd.h"

#include <vector>

class CBCGPFrameWnd : public CFrameWnd
{
public:
    CBCGPFrameWnd();
    ~CBCGPFrameWnd() override;

    CBCGPDockManager* GetDockManager() { return &dockManager; }
    // The edges panes may dock along (CBRS_ALIGN_ bits) and the edges that
    // take auto-hide strips; remembered for the panes made later.
    void EnableDocking(DWORD alignment) { dockAlignment = alignment & CBRS_ALIGN_ANY; }
    void EnableAutoHideBars(DWORD alignment) { autoHideAlignment = alignment & CBRS_ALIGN_ANY; }
    DWORD GetDockingAlignment() const { return dockAlignment; }
    // A pane made in this frame: entered in the dock manager, allowed the
    // frame's edges and docked along `edge` (kNoEdge: where it is).
    BOOL AddDockingPane(CBCGPDockingControlBar* pane, CBCGPDockingControlBar::DockEdge edge);
    // Bars laid out before the panes: along the top in the order given, or
    // at the bottom (the last given outermost).
    void SetTopBar(HWND bar) { topBars.push_back(bar); }
    void SetBottomBar(HWND bar) { bottomBars.push_back(bar); }
    // The window in the centre the panes leave.
    void SetView(HWND view) { viewWindow = view; }
    HWND GetView() const { return viewWindow; }
    // The room between the bars, and the centre the docked panes leave of
    // it (client coordinates).
    RECT GetDockingRoom() const;
    RECT GetViewRect() const;
    // Bars, panes and the view placed for the client size.
    virtual void RecalcLayout();

    // The panes' layout under the workspace's section (frame id `frameId`);
    // FALSE when nothing was saved or it could not be written.
    BOOL SaveDockState(LPCWSTR section, UINT frameId) const;
    BOOL LoadDockState(LPCWSTR section, UINT frameId);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBCGPDockManager dockManager;
    DWORD dockAlignment = 0;
    DWORD autoHideAlignment = 0;
    std::vector<HWND> topBars;
    std::vector<HWND> bottomBars;
    HWND viewWindow = nullptr;
};
