// CWrapperSidePane: what the two narrow panes at the left of the browser's
// list share (the selective browsing pane, CSelectiveBrowsingPane, and the
// table of contents, CAFLTOCPane): the header on top (a
// CSelectiveBrowsingInfoPane, 75 pixels scaled, its pin switching the
// pane's auto-hide), the pane's own contents below it, both short of the
// grip strip at the right; the width and auto-hide setting read from the
// product key at creation (a width under 7 raised to 7) and written there
// at destruction; and the sliding of an auto-hidden pane, one pane at a time
// in the process.
//
// Timers (on the pane's window): 1 hover watch while collapsed, 2 the
// opening steps (40 ms, at most 50 pixels each), 3 the leave watch while
// open (1200 ms), 4 the closing steps (50 ms, at most 50 pixels each). A
// width is measured from the left edge of the pane's slide area (GetSlideArea)
// to the pane's right edge.
//
// To add the next side pane: derive, give the options (its settings' names,
// its header's title), make its contents in CreateBody and hand their
// window out through GetBody.
//
// User-interface thread only.
#pragma once

#include "Common/ui/BasePane.h"

#include <memory>

class CSelectiveBrowsingInfoPane;
class CWrapperWnd;

struct WrapperSidePaneOptions
{
    CWnd* frame = nullptr;
    CWrapperWnd* wrapper = nullptr;
    // The pane's settings in the product key.
    const WCHAR* widthValue = nullptr;
    const WCHAR* autoHideValue = nullptr;
    // The header's caption (a text number) and whether it heads the table
    // of contents (1) or the selective browsing pane (0).
    UINT headerTitle = 0;
    int tableOfContents = 0;
    // The window class and name of the pane.
    const WCHAR* className = nullptr;
    const WCHAR* windowName = nullptr;
};

class CWrapperSidePane : public CBasePane
{
public:
    static constexpr int kDefaultWidth = 125; // scaled to the screen's dots per inch
    static constexpr int kSlideStep = 50;
    static constexpr UINT kOpenStepMs = 40;
    static constexpr UINT kLeaveWatchMs = 1200;
    static constexpr UINT kCloseStepMs = 50;
    static constexpr int kHeaderHeight = 75; // scaled to the screen's dots per inch

    explicit CWrapperSidePane(const WrapperSidePaneOptions& options);
    ~CWrapperSidePane() override;
    CWrapperSidePane(const CWrapperSidePane&) = delete;
    CWrapperSidePane& operator=(const CWrapperSidePane&) = delete;

    // A visible child of `parent`, 7 pixels wide until laid out.
    BOOL Create(CWnd* parent, UINT id);
    CSelectiveBrowsingInfoPane* GetInfoPane() const { return infoPane.get(); }
    // The header's pin shows the auto-hide state again.
    void UpdateInfoPane();
    // The pin: auto-hide on or off (kept with the pane's settings).
    void ToggleAutoHide();
    // The held-open state kept with a folder's browse state (the auto-hide
    // flag): a non-zero state slides the pane shut, 0 stops its watches.
    int GetPaneState() const { return IsAutoHide() ? 1 : 0; }
    void SetPaneState(int state);
    // Whether the pane is sliding now, and whether the wrapper asked for a
    // layout meanwhile (done once it is shut).
    bool IsSliding() const { return sliding; }
    void AskLayoutAfterSlide() { layoutAfterSlide = true; }
    // Whether any side pane slides (one at a time).
    static bool AnyPaneSliding() { return slidingPane != nullptr; }

protected:
    // The contents below the header, made as the window is created.
    virtual void CreateBody() = 0;
    virtual void DestroyBody() = 0;
    virtual HWND GetBody() const = 0;
    // The colours of the contents (and at WM_SYSCOLORCHANGE).
    virtual void ApplyBodyColours() {}
    // Where the pane slides: the rectangle (in the wrapper's client
    // co-ordinates) whose left edge the pane keeps.
    virtual void GetSlideArea(CRect& area);
    // After each step of a slide.
    virtual void OnSlid() {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWrapperWnd* wrapper;

private:
    int OnCreatePane();
    void OnDestroyPane();
    void LayoutChildren(int width, int height);
    void ApplyColours();
    void OnSlideTimer(UINT_PTR id);
    bool CursorInside();
    void StartSliding(UINT_PTR timer, UINT ms);
    void StopSliding();
    int CurrentWidth();
    void MoveRightEdge(int width);

    WrapperSidePaneOptions options;
    std::unique_ptr<CSelectiveBrowsingInfoPane> infoPane;
    bool sliding = false;
    bool layoutAfterSlide = false;
    static inline CWrapperSidePane* slidingPane = nullptr;
};
