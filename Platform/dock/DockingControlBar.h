// CBCGPDockingControlBar: the window kit's docking pane, as far as the
// program uses it: a child window of a docking site that can float in a
// mini frame of its own (a captioned top-level window owned by the pane's
// frame) and dock back. The program's panes override the hooks below.
//
//     CMyPane pane;
//     pane.Create(u"Histogram", &site, CRect(0, 0, 200, 150), ID_HISTOGRAM);
//     pane.FloatPane(CRect(400, 200, 620, 380));   // screen coordinates
//     HWND root = pane.GetRootWindow();            // the mini frame now
//
// Tabbed bars, docking by dragging, auto-hide and saved layouts are not
// built. User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <memory>

class CBCGPMiniFrameWnd : public CWnd
{
public:
    // A captioned, sizable top-level window owned by `owner`.
    BOOL Create(LPCWSTR title, HWND owner, const RECT& screen);
};

class CBCGPDockingControlBar : public CWnd
{
public:
    // The docked pane's caption bar.
    static constexpr int kCaptionHeight = 18;

    CBCGPDockingControlBar();
    ~CBCGPDockingControlBar() override;

    BOOL Create(LPCWSTR title, CWnd* parent, const RECT& rect, UINT id,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);

    // Moves the pane into a mini frame at `screen` (window rectangle);
    // FALSE when it may not float or already floats.
    BOOL FloatPane(const RECT& screen);
    // Back into its docking site at `rect` (site coordinates).
    BOOL DockPane(const RECT& rect);
    BOOL IsFloating() const { return m_miniFrame != nullptr; }
    // The top-level window that holds the pane: its mini frame while it
    // floats, else the site's top-level window.
    HWND GetRootWindow() const;
    // The frame the pane belongs to (the site's top-level window).
    HWND GetOwnerFrame() const;

    // The kit asks whether the pane may float.
    virtual BOOL CanFloat() const { return TRUE; }
    // The kit's minimum size of the pane.
    virtual void GetMinSize(SIZE& size) const { size = m_minSize; }
    void SetMinSize(SIZE size) { m_minSize = size; }

protected:
protected:
    // Draws the docked pane's caption bar (its title) and frame; a floating
    // pane's mini frame carries the caption instead.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The pane has just become floating.
    virtual void OnAfterFloat() {}
    // The pane has just docked again.
    virtual void OnAfterDock() {}

private:
    std::unique_ptr<CBCGPMiniFrameWnd> m_miniFrame;
    HWND m_site = nullptr;
    SIZE m_minSize{0, 0};
};
