// CSimpleSplitter: a window cut into a fixed number of panes side by side or
// stacked, separated by bars the user drags. Pane sizes are shares of 32768
// of the room left after the bars, so they scale with the window; every pane
// keeps at least the minimum size when the window is resized or a bar is
// dragged. Bar i lies just before pane i (1 <= i < n).
//
//     CSimpleSplitter splitter({.paneCount = 2, .arrangement = CSimpleSplitter::kSideBySide});
//     splitter.Create(this);                          // over the parent's client area
//     splitter.CreatePane(0, &tree, WS_BORDER, 0, WC_TREEVIEWW);
//     splitter.SetPane(1, &list);
//     const int sizes[] = {1, 3};
//     splitter.SetSizes(sizes);                        // shares 8192 and 24576
#pragma once

#include "Platform/mfc/Wnd.h"

#include <vector>

class CSimpleSplitter : public CWnd
{
public:
    enum Arrangement
    {
        kSideBySide = 1, // vertical bars
        kStacked = 2,    // horizontal bars (any value but 1)
    };
    static constexpr int kWholeShare = 0x8000;
    static constexpr UINT kFirstPaneId = 0xE900;

    struct Options
    {
        int paneCount = 2;
        int arrangement = kSideBySide;
        int minimumPane = 30; // pixels
        int barWidth = 4;     // pixels
    };

    explicit CSimpleSplitter(const Options& options);
    ~CSimpleSplitter() override;

    // Visible over the whole client area of the parent.
    BOOL Create(CWnd* parent, UINT id = kFirstPaneId - 1);
    // The pane window made as a visible child in the pane's place, id 0xE900 + index.
    BOOL CreatePane(int index, CWnd* pane, DWORD style, DWORD exStyle, LPCWSTR className);
    // An existing window as the pane, moved into its place.
    void SetPane(int index, CWnd* pane);
    CWnd* GetPane(int index) const;
    void SetActivePane(int index);
    // The pane that has the focus (its index in *index), or null.
    CWnd* GetActivePane(int* index = nullptr) const;
    void GetPaneRect(int index, CRect& rect) const;
    void GetSizes(int* sizes) const;
    // Shares in proportion to the values; a sum of 0 or less is refused (false).
    bool SetSizes(const int* sizes);

    int GetPaneCount() const { return m_paneCount; }
    // Where pane i starts along the axis (i = n: the end).
    int GetPosition(int i) const { return m_positions[static_cast<std::size_t>(i)]; }
    bool IsDragging() const { return m_dragBar > 0; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

private:
    bool SideBySide() const { return m_arrangement == kSideBySide; }
    int Along(const CPoint& p) const { return SideBySide() ? p.x : p.y; }
    int ExtentAlong() const;
    int ExtentAcross() const;
    int Room() const; // S: the extent less the bars
    int PixelsOf(int share, int room) const;
    void RecalcLayout();
    void ResizePanes();
    void InvertTracker();
    int ShareOf(int pixels, int room) const;

    int m_paneCount;
    int m_arrangement;
    int m_minimumPane;
    int m_barWidth;
    int m_dragBar = 0;
    int m_dragPosition = 0;
    int m_trackLength = 0;
    int m_dragOffset = 0;
    std::vector<CWnd*> m_panes;
    std::vector<int> m_shares;
    std::vector<int> m_positions;
};
