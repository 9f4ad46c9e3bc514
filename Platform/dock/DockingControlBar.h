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
// Panes dock into one another as tabs (`AttachToTabWnd`): the kit makes a
// tabbed bar of the class the program registered (`SetTabbedControlBarRTC`)
// in the place of the pane it docks onto, and destroys it when its last tab
// leaves. A frame's layout of panes is saved and restored by its
// `CBCGPDockManager` (DockManager.h). A docked pane dragged by its caption
// beyond the drag distance floats under the pointer. A mini frame dragged by
// its caption follows the pointer; let go over a docked pane's caption it
// docks onto that pane as a tab (when the pane accepts it), near an edge of
// its site along that edge (the panes there give way), elsewhere over its
// site back at the place it last had there (`DockAt`).
// User-interface thread only.
#pragma once

#include "Platform/mfc/ControlBarStyles.h"
#include "Platform/mfc/Wnd.h"

#include <memory>

class CBCGPDockingControlBar;

// The floating pane's window: a sizable top-level window owned by the pane's
// frame, with a caption the kit draws in its non-client area (the system's
// caption would keep the drag from the kit).
class CBCGPMiniFrameWnd : public CWnd
{
public:
    static constexpr int kCaptionHeight = 18;

    // At `screen` (window rectangle), holding `pane` (told where a caption
    // drag ends; may be null).
    BOOL Create(LPCWSTR title, HWND owner, const RECT& screen, CBCGPDockingControlBar* pane = nullptr);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A press on the caption moves the window with the pointer until the
    // button goes up; the pane then hears where.
    bool OnCaptionDrag(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintCaption();

    CBCGPDockingControlBar* m_pane = nullptr;
    bool m_dragging = false;
    bool m_moved = false;   // beyond the drag distance
    POINT m_pressedAt{0, 0}; // screen
    POINT m_windowAt{0, 0};  // the window's top left at the press
};

class CBCGPTabbedControlBar;
class CBCGPTabWnd;
class CBCGPAutoHideToolBar;
class CDC;
struct CRuntimeClass;

// Sent to the pane's frame when the close button of a pane's caption is
// pressed (lParam: the pane, a CBCGPDockingControlBar*): non-zero keeps the
// pane, 0 lets the kit close it.
extern const UINT BCGM_ON_PRESS_CLOSE_BUTTON;

class CBCGPDockingControlBar : public CWnd
{
    DECLARE_DYNCREATE(CBCGPDockingControlBar)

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
    // Into its docking site at `rect` (site coordinates) from wherever it is:
    // its mini frame, a tabbed bar, or another place in the site.
    BOOL PlaceInSite(const RECT& rect);
    // Docks the floating pane where `screen` points: onto a docked pane of
    // its site whose caption is there, as a tab when that pane accepts it;
    // within the edge zone of its site, along that edge; else, inside its
    // site, back among the tabs it floated from while their
    // bar is there, or at the place it last had there. FALSE (it stays
    // floating) anywhere else.
    BOOL DockAt(POINT screen);
    // A floating pane let go within this many pixels of an edge of its site
    // docks along that edge.
    static constexpr int kEdgeZone = 20;
    enum DockEdge
    {
        kNoEdge = 0,
        kEdgeLeft = 1,
        kEdgeTop = 2,
        kEdgeRight = 3,
        kEdgeBottom = 4,
    };
    // The edge of the site that a screen point inside it lies at (the
    // nearest one within the zone), else kNoEdge.
    DockEdge EdgeAt(POINT screen) const;
    // Docks the pane along an edge of its site, across the whole site, as
    // wide (left, right) or high (top, bottom) as it is now (at most half
    // the site, at least its minimum size); the docked panes it covers
    // give way to it.
    BOOL DockToEdge(DockEdge edge);
    // The edges the pane may dock along (CBRS_ALIGN_LEFT, _TOP, _RIGHT,
    // _BOTTOM, or CBRS_ALIGN_ANY, the start value): docking to another edge,
    // by call or by dragging, is refused.
    void EnableDocking(DWORD alignment) { m_alignment = alignment & CBRS_ALIGN_ANY; }
    DWORD GetEnabledAlignment() const { return m_alignment; }
    BOOL CanDockAlong(DockEdge edge) const;
    // Docks the pane along an edge of its site at its present size (the
    // layout keeps it at most half the site), beside what is docked there
    // already, without moving other panes; FALSE when that edge is not
    // allowed.
    BOOL DockControlBar(DockEdge edge);
    // Docks the pane next to a docked pane, on `side` of it (kEdgeBottom:
    // below it), along the same edge, so that the two share that edge's row
    // in proportion to their lengths. FALSE when the neighbour is not docked
    // or its edge is not allowed.
    BOOL DockNextTo(CBCGPDockingControlBar* neighbour, DockEdge side);
    // Shows or hides the pane wherever it is: docked, floating (its mini
    // frame), or a tab (its tab; the tabbed bar shows while one of its tabs
    // does; `activate` brings the tab to the front). With `delay` the site is
    // not laid out again (the caller does it once for many panes).
    void ShowControlBar(BOOL show, BOOL delay, BOOL activate);
    // Shown: its window (or, as a tab, its tab and its tabbed bar, or its
    // mini frame) is visible; an auto-hidden pane counts while slid out.
    BOOL IsVisible() const;
    // The edge the pane lies along in its site's layout (CBCGPDockManager::
    // AdjustDockingLayout): the one it was docked to or the layout found for
    // its place; kNoEdge once it is put at a new place.
    DockEdge GetDockEdge() const { return m_dockEdge; }
    void SetDockEdge(DockEdge edge) { m_dockEdge = edge; }
    // The order in which the site's layout gives its panes their room, the
    // lowest first (outermost): panes in the order they were made, a pane
    // docked to an edge before all others.
    long long GetDockOrder() const { return m_dockOrder; }
    BOOL IsFloating() const { return m_miniFrame != nullptr; }
    // The top-level window that holds the pane: its mini frame while it
    // floats, else the site's top-level window.
    HWND GetRootWindow() const;
    // The pane's site (the window it docks back into).
    HWND GetDockSite() const { return m_site; }
    // The frame the pane belongs to (the site's top-level window).
    HWND GetOwnerFrame() const;

    // Auto-hide (a docked pane that is not a tab): the pane leaves its place
    // to a button on the strip along the nearest edge of its site (the
    // site's one strip per edge, CBCGPAutoHideToolBar; a pane taller than
    // wide goes to the left or right); Slide brings it out over the site at
    // that place beside the strip or back under the strip, as a click on its
    // button does (below). Switched off, the pane is shown at its place again and its
    // button goes (the strip with its last button). FALSE when the pane
    // cannot switch (floating, a tab, or already in that mode).
    BOOL SetAutoHideMode(BOOL on);
    BOOL IsAutoHideMode() const { return m_autoHideBar != nullptr; }
    // Slides the pane out from under its strip or back under it, a step per
    // tick of timer kSlideTimer (kSlideSteps steps; the pane lies below the
    // strip meanwhile). Once out it waits for the pointer to leave it
    // (WM_MOUSELEAVE; while the pointer is over a child of the pane or its
    // own button, timer kLeaveWatchTimer looks again) and then slides back.
    void Slide(BOOL out);
    // Where it slides to (TRUE also while it is on its way out).
    BOOL IsSlidOut() const { return m_slidOut; }
    BOOL IsSliding() const { return m_sliding; }
    static constexpr UINT_PTR kSlideTimer = 0xEC01;
    static constexpr UINT kSlideInterval = 15; // ms
    static constexpr int kSlideSteps = 6;
    static constexpr UINT_PTR kLeaveWatchTimer = 0xEC02;
    static constexpr UINT kLeaveWatchInterval = 100; // ms
    // Where the pane shows when slid out: its place, moved off its strip.
    RECT SlidOutRect() const;
    CBCGPAutoHideToolBar* GetAutoHideBar() const { return m_autoHideBar; }
    // The strip is going (its site goes).
    void ForgetAutoHideBar(CBCGPAutoHideToolBar* bar)
    {
        if (m_autoHideBar == bar)
            m_autoHideBar = nullptr;
    }

    // Whether the pane is one of the tabs of a tabbed bar.
    BOOL IsTabbed() const;
    // The tab window that holds the pane, or null.
    CBCGPTabWnd* GetParentTabWnd() const;
    // The tabbed bar whose tab the pane is, or null.
    CBCGPTabbedControlBar* GetParentTabbedBar() const;
    // Docks the pane onto `target` as a tab: into target itself when it is a
    // tabbed bar, else into a new tabbed bar that takes target's place and
    // holds both. The tabbed bar, or null when target refuses the pane.
    CBCGPTabbedControlBar* AttachToTabWnd(CBCGPDockingControlBar* target);
    // The class of the tabbed bars the kit makes (the kit's own by default;
    // null goes back to it).
    static void SetTabbedControlBarRTC(CRuntimeClass* runtimeClass);
    static CRuntimeClass* GetTabbedControlBarRTC();

    // The buttons at the right end of a docked pane's caption (and of a
    // slid-out auto-hidden pane's): close rightmost, the pin left of it. A
    // press and release on one runs it; a press on one starts no drag.
    enum CaptionButton
    {
        kNoCaptionButton = 0,
        kCloseButton = 1,
        kPinButton = 2,
    };
    static constexpr int kCaptionButtonSize = 14;
    // The button's place in the pane's client co-ordinates; empty while the
    // pane draws no caption of its own (floating, a tab) or has no such
    // button (CanBeClosed, CanAutoHide).
    RECT GetCaptionButtonRect(CaptionButton button) const;
    CaptionButton CaptionButtonAt(POINT client) const;
    // The close button: the frame is asked (BCGM_ON_PRESS_CLOSE_BUTTON); unless
    // it keeps the pane, the pane hides (an auto-hidden one leaves its strip
    // first); a tabbed bar hides its active tab. TRUE when something closed.
    virtual BOOL OnPressCloseButton();
    // The pin: a docked pane goes to auto-hide, an auto-hidden one back to
    // its place. TRUE when it switched.
    virtual BOOL OnPressPinButton();
    // Whether the caption offers each button (both by default).
    virtual BOOL CanBeClosed() const { return TRUE; }
    virtual BOOL CanAutoHide() const { return TRUE; }
    // Where an auto-hidden pane lies when it is not slid out: its place in
    // the site before it left it (what the saved layout keeps).
    RECT GetAutoHideRect() const { return m_autoHideRect; }

    // The kit asks whether another bar may dock onto this one (as a tab);
    // the kit's pane accepts none.
    virtual BOOL CanAcceptBar(const CBCGPDockingControlBar* /*bar*/) const { return FALSE; }
    // The kit asks whether the pane may float.
    virtual BOOL CanFloat() const { return TRUE; }
    // The kit's minimum size of the pane.
    virtual void GetMinSize(SIZE& size) const { size = m_minSize; }
    void SetMinSize(SIZE size) { m_minSize = size; }

protected:
    // Draws the docked pane's caption bar (its title) and frame; a floating
    // pane's mini frame carries the caption instead.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The pane has just become floating.
    virtual void OnAfterFloat() {}
    // The pane has just docked again.
    virtual void OnAfterDock() {}

private:
    // The site lays its panes out again (it gets WM_SIZE).
    void RecalcSiteLayout() const;
    // The auto-hidden pane `shown` pixels out from under its strip.
    void PlaceSliding(LONG shown);
    void OnSlideTick();
    // Whether the pointer is over the slid-out pane or its button.
    bool PointerOverSlidPane() const;
    void WatchPointerLeave();
    // A press on the docked caption, until the pointer leaves the drag
    // distance (the pane then floats under it) or the button goes up.
    bool OnCaptionDrag(UINT message, LPARAM lParam);
    // A press on a caption button, until the button goes up over it.
    bool OnCaptionButton(UINT message, LPARAM lParam);
    void PaintCaptionButtons(CDC& dc, COLORREF color) const;

    std::unique_ptr<CBCGPMiniFrameWnd> m_miniFrame;
    HWND m_site = nullptr;
    RECT m_dockedRect{0, 0, 0, 0}; // site coordinates: where it was before it last floated
    HWND m_dockedTabs = nullptr;   // the tabbed bar it was a tab of then, if any
    bool m_captionPressed = false;
    CaptionButton m_pressedButton = kNoCaptionButton;
    POINT m_pressedAt{0, 0}; // screen
    SIZE m_minSize{0, 0};
    CBCGPAutoHideToolBar* m_autoHideBar = nullptr; // the strip holding its button while auto-hidden
    RECT m_autoHideRect{0, 0, 0, 0};              // its place in the site then
    BOOL m_slidOut = FALSE;
    BOOL m_sliding = FALSE;
    LONG m_slideShown = 0; // pixels out from under the strip
    DockEdge m_dockEdge = kNoEdge; // the edge it was docked to, if any
    long long m_dockOrder = 0;
    DWORD m_alignment = 0xF000; // CBRS_ALIGN_ANY
};
