// CSplitterWnd: a static splitter, a grid of views (rows x columns) fixed
// when it is made, with a bar between neighbouring rows and columns that
// the user drags to share the room anew. Each row but the last keeps its
// height as set (SetRowInfo or a drag, never below its minimum while room
// is left); the last row takes what remains; columns likewise.
//
//     CSplitterWnd split;
//     split.CreateStatic(&pane, /*rows=*/2, /*columns=*/1, WS_CHILD | WS_VISIBLE, 666);
//     list.Create(..., &split, split.IdFromRowCol(0, 0));
//     split.SetView(0, 0, &list);
//     split.SetRowInfo(0, /*ideal=*/100, /*minimum=*/10);
//     split.RecalcLayout();
//
// The views stay their owners' objects; the splitter only places them.
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <vector>

class CSplitterWnd : public CWnd
{
public:
    static constexpr int kBarSize = 6;             // the dragged bar between rows or columns
    static constexpr UINT kFirstPaneId = 0xE900;   // AFX_IDW_PANE_FIRST: the view at (0, 0)
    static constexpr int kMostRows = 16, kMostColumns = 16;

    CSplitterWnd();
    ~CSplitterWnd() override;

    // FALSE for a grid outside 1..16 in either direction or a window that cannot be made.
    BOOL CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = kFirstPaneId);
    int GetRowCount() const { return int(rowSizes.size()); }
    int GetColumnCount() const { return int(columnSizes.size()); }
    // The id a view at (row, column) is made with, as the framework numbers them.
    static UINT IdFromRowCol(int row, int column) { return kFirstPaneId + UINT(row) * 16 + UINT(column); }

    // The view shown at (row, column): a window already made as a child of
    // the splitter. FALSE outside the grid.
    BOOL SetView(int row, int column, CWnd* view);
    CWnd* GetPane(int row, int column) const;

    // The height the row keeps and the least it is dragged to; the current one.
    void SetRowInfo(int row, int ideal, int minimum);
    void GetRowInfo(int row, int& current, int& minimum) const;
    void SetColumnInfo(int column, int ideal, int minimum);
    void GetColumnInfo(int column, int& current, int& minimum) const;

    // Every view placed for the client size.
    void RecalcLayout();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Track
    {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
    };
    // The bar under a client point: 0..rows-2 for a row bar, or 100 + column
    // for a column bar; -1 for none.
    int BarAt(POINT point) const;
    static void Share(std::vector<Track>& tracks, int room);
    void DragTo(POINT point);

    std::vector<Track> rowSizes, columnSizes;
    std::vector<CWnd*> views; // row-major
    int dragging = -1;
    int dragOffset = 0;
};
