// CBasePane: the base of the narrow side panes at the left edge of a
// neighbour window. It paints a gradient background and a grip strip, lets
// the user change its width by dragging the grip (an inverted hatch bar
// follows the pointer on the frame window), and has an auto-hide mode in
// which it collapses to a 7-pixel strip and slides open when the pointer
// rests on the grip. The sliding steps are the derived pane's timer handler:
// the base starts the timers and keeps the flags.
#pragma once

#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/Wnd.h"

class CBasePane : public CWnd
{
public:
    enum Timer : UINT_PTR
    {
        kHoverTimer = 1,    // 1000 ms on the grip of a collapsed pane, then slide open
        kOpenTimer = 2,     // 40 ms slide-open steps
        kCheckTimer = 3,    // 1200 ms: has the pointer left the open pane?
        kCollapseTimer = 4, // 50 ms slide-closed steps
    };
    static constexpr int kCollapsedWidth = 7;

    // `frame` holds the drag bar and places the pane; `neighbour` lies beside it.
    CBasePane(CWnd* frame, CWnd* neighbour);
    ~CBasePane() override;

    int GetWidth() const { return m_width; }
    // Never below the collapsed width.
    void SetWidth(int width);
    int GetCollapsedWidth() const { return kCollapsedWidth; }
    bool IsAutoHide() const { return m_autoHide != 0; }
    void SetAutoHide(bool autoHide);
    void StartSlideOpen();
    void ApplyWidth();
    void SetGripRect(const CRect& grip) { m_gripRect = grip; }
    CRect GetGripRect() const { return m_gripRect; }
    bool IsDragging() const { return m_dragging != 0; }
    CRect GetBarRect() const { return m_barRect; }

    // Slide states for the derived pane's timers.
    int m_open = 0;
    int m_slideOpenPending = 0;
    int m_openDone = 0;
    int m_collapsing = 0;
    int m_collapsed = 1;
    int m_hoverTimerSet = 0;

protected:
    virtual int GetDragMinOffset() { return 0; }
    virtual int GetDragMaxExtra() { return kCollapsedWidth; }
    virtual int AdjustPaneRect(CRect& rect) { (void)rect; return 0; }

    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnNcPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CWnd* m_frame;
    CWnd* m_neighbour;
    int m_width = kCollapsedWidth;
    CRect m_gripRect;
    int m_dragging = 0;
    HCURSOR m_savedCursor = nullptr;
    CRect m_barRect;
    CBrush m_hatchBrush;
    CImageList m_gripImages;
    int m_lastX = 0, m_lastY = 0;
    int m_autoHide = 0;
    int m_gripImage = 0;
    int m_adjustResult = 0;

private:
    void InvertBar();
    void RestoreCursor();
};
