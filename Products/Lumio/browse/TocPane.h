// CAFLTOCPane: the narrow pane beside the browser's list that holds the
// list's table of contents (CTOCWnd as a child): one entry per group, the
// visible part of the list shown as a band. Its width and auto-hide setting
// live in the registry ("TOCPaneWidth", "TOCPaneAutoHide" under the product
// key), read at creation and written at destruction. In auto-hide mode the
// pane is a 7-pixel strip that slides open while the pointer rests on it
// and shut after the pointer has left it; one pane slides at a time.
//
// Its header (CSelectiveBrowsingInfoPane, caption 194, 75 pixels scaled)
// sits above the table; its pin switches the pane's auto-hide.
//
// Its timers (on the pane's window): 1 hover watch while collapsed, 2 the
// opening steps (40 ms, at most 50 pixels each), 3 the leave watch while
// open (1200 ms), 4 the closing steps (50 ms, at most 50 pixels each).
//
// User-interface thread only.
#pragma once

#include "Common/ui/BasePane.h"
#include "Common/ui/TOCWnd.h"
#include "Platform/mfc/String.h"

#include <memory>
#include <vector>

class CSelectiveBrowsingInfoPane;
class CWrapperWnd;

class CAFLTOCPane : public CBasePane
{
public:
    static constexpr UINT kControlId = 113;
    static constexpr UINT kTocId = 1;
    static constexpr int kDefaultWidth = 125; // scaled to the screen's dots per inch
    static constexpr int kSlideStep = 50;
    static constexpr UINT kOpenStepMs = 40;
    static constexpr UINT kLeaveWatchMs = 1200;
    static constexpr UINT kCloseStepMs = 50;
    static constexpr const WCHAR* kWidthValue = u"TOCPaneWidth";
    static constexpr const WCHAR* kAutoHideValue = u"TOCPaneAutoHide";
    static constexpr UINT kHeaderTitle = 194;
    static constexpr int kHeaderHeight = 75; // scaled to the screen's dots per inch

    // `frame` holds the pane, `wrapper` lays it out, `list` is the list
    // whose groups it shows.
    CAFLTOCPane(CWnd* frame, CWrapperWnd* wrapper, HWND list);
    ~CAFLTOCPane() override;

    BOOL Create(CWnd* parent, UINT id = kControlId);
    CTOCWnd* GetTOCWnd() const { return toc.get(); }
    // The groups again: each name, its item count and its first row.
    struct Group
    {
        CString name;
        int items = 0;
        int firstRow = 0;
    };
    void SetGroups(const std::vector<Group>& groups);
    // The visible groups (ordinals) and how much of each shows (quarters).
    void SetVisibleGroups(int first, int firstQuarter, int last, int lastQuarter);
    // Without groups the table is emptied and the pane steps aside.
    void Reset();
    // Whether it lists groups (the wrapper shows it only then).
    bool HasGroups() const { return hasGroups; }
    // The header's pin shows the auto-hide state again.
    void UpdateInfoPane();
    CSelectiveBrowsingInfoPane* GetInfoPane() const { return infoPane.get(); }
    // The pin: auto-hide on or off (kept with the pane's settings).
    void ToggleAutoHide();
    // Has the table measure its entries for its current size.
    void RelayoutTOC();
    // The held-open state kept with a folder's browse state (the auto-hide
    // flag): a non-zero state slides the pane shut, 0 stops its watches.
    int GetPaneState() const { return IsAutoHide() ? 1 : 0; }
    void SetPaneState(int state);
    // Whether the pane is sliding now, and whether the wrapper asked for a
    // layout meanwhile (done once it is shut).
    bool IsSliding() const { return sliding; }
    void AskLayoutAfterSlide() { layoutAfterSlide = true; }
    // Whether any pane of this kind slides (one at a time).
    static bool AnyPaneSliding() { return slidingPane != nullptr; }

protected:
    int GetDragMinOffset() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnCreatePane();
    void OnDestroyPane();
    void LayoutChildren(int width, int height);
    void ApplyColours();
    void OnSlideTimer(UINT_PTR id);
    bool CursorInside();
    void StartSliding(UINT_PTR timer, UINT ms);
    void StopSliding();
    // The current right edge as a width from the wrapper's list area.
    int CurrentWidth();
    void MoveRightEdge(int width);

    CWrapperWnd* wrapper;
    HWND list;
    std::unique_ptr<CSelectiveBrowsingInfoPane> infoPane;
    std::unique_ptr<CTOCWnd> toc;
    bool hasGroups = false;
    bool sliding = false;
    bool layoutAfterSlide = false;
    static inline CAFLTOCPane* slidingPane = nullptr;
};
