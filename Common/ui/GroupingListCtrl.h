// CGroupingListCtrl: the grouped owner-drawn list under the file lists, the
// events list and the online list. It owns the rows (items and group headers
// in one array), their layout in seven view modes, the selection, focus and
// drop-highlight, scrolling, painting, keyboard and mouse input, the group
// collapse animation and the group navigation with its table of contents.
// A derived list fills the rows, draws them (DrawItem) and supplies group
// captions.
//
// Filling, as a derived list does it:
//
//     DeleteAllItems();
//     m_grouping = TRUE; m_groupCount = g; m_itemCount = n; m_rowCount = n + g;
//     m_rows.SetSize(m_rowCount);  ... one header row, then its item rows ...
//     SetFocusItem(0);
//     if (RecalcLayout(client.Width(), client.Height(), 0)) { UpdateScrollBars(); UpdateVisibleRange(0, TRUE); RedrawClient(); }
//
// The list talks to its derived class by messages to its own window (the
// GLCM_ numbers below): it posts GLCM_SELCHANGED after selection changes,
// sends GLCM_VISIBLERANGE after every visible-range update, GLCM_BEGINDRAG
// when a drag starts (the drag runs inside that call), GLCM_HOVERROW on
// mouse moves. Selection operations never repaint by themselves: callers
// repaint the changed rows with InvalidateChangedRows.
//
// Coordinates: rows have content coordinates; client = content minus the
// scroll positions (the vertical one is the separate scroll-bar control's).
// In modes 1 and 4 the 20-pixel column header is part of the content.
//
// The group animation composes each frame in an off-screen 32-bit DIB and
// copies it to the client area through a window DC before the next frame.
// Everything runs on the window's thread; nothing here locks.
#pragma once

#include "Common/ui/ModeButtons.h"
#include "Common/ui/TOCWnd.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/DragDrop.h"

#include <functional>
#include <memory>
#include <set>

// One row: fourteen 32-bit values.
struct Item_Tag
{
    RECT bounds;       // content coordinates
    int kind;          // kRowItem or kRowGroup
    int state;         // GLIS_ flags
    int shown;         // 0 for the items of a collapsed group (bounds then stale)
    int itemIndex;     // owner's index (within its group when grouping), -1 for headers
    int groupLink;     // item: row of its header; header: owner's group index
    int textWidth;     // measured text width (mode 2)
    int groupOrdinal;  // header: 0-based position among the groups
    int itemCount;     // header: item rows following it
    int selectedCount; // header: its selected items
    int expanded;      // header: 1 expanded, 0 collapsed
};
static_assert(sizeof(Item_Tag) == 14 * 4, "Item_Tag is fourteen 32-bit values");

inline constexpr int kRowItem = 1;
inline constexpr int kRowGroup = 2;

inline constexpr int GLIS_FOCUSED = 1;
inline constexpr int GLIS_SELECTED = 2;
inline constexpr int GLIS_DROPHILITED = 4;

// Part codes of HitTest.
inline constexpr int kPartHeaderBody = 0;
inline constexpr int kPartHeaderButton = 1;
inline constexpr int kPartItem = 2;
inline constexpr int kPartItemInner = 3;

// Messages to the list's own window.
inline constexpr UINT GLCM_COLUMNWIDTH = WM_USER + 1;       // posted; wParam header item, lParam width
inline constexpr UINT GLCM_REDRAW = WM_USER + 2;            // posted; RedrawClient
inline constexpr UINT GLCM_ITEMSIZECHANGED = WM_USER + 3;   // sent after SetItemGap, SetItemSize
inline constexpr UINT GLCM_VISIBLERANGE = WM_USER + 5;      // sent after every visible-range update
inline constexpr UINT GLCM_INVALIDATEROW = WM_USER + 6;     // wParam row
inline constexpr UINT GLCM_SELCHANGED = WM_USER + 7;        // posted; (-1, 1) or (row, 0) for a Ctrl+click deselection
inline constexpr UINT GLCM_BEGINDRAG = WM_USER + 8;         // sent; the drag runs inside
inline constexpr UINT GLCM_HOVERROW = WM_USER + 9;          // sent; wParam row or -1
inline constexpr UINT GLCM_FOCUSCHANGING = WM_USER + 10;    // sent before the focus row changes
inline constexpr UINT GLCM_VISIBLERANGEPOSTED = WM_USER + 12; // posted after every visible-range update
inline constexpr UINT GLCM_COLUMNSREORDERED = WM_USER + 22; // posted after a column drag
// WM_USER+11 and +14 are the table of contents' (TOCWnd.h), +15 to +17 the
// navigation buttons' (ModeButtons.h).

// The drag image record and the message asking for it: Platform/windows/DragDrop.h.

// The column header of modes 1 and 4: after its own painting it asks its
// parent to paint the empty area right of its last column (WM_DRAWITEM,
// control type ODT_HEADER).
class CGroupingListHeaderCtrl : public CHeaderCtrl
{
protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CGroupingListCtrl : public CWnd
{
public:
    static constexpr int kModeCount = 7;
    static constexpr int kHeaderBarHeight = 20;  // the column header
    static constexpr int kTextLineHeight = 18;   // mode 2
    static constexpr int kDefaultHeaderHeight = 30;
    static constexpr int kDefaultItemGap = 10;
    static constexpr int kBandTimer = 32000;
    static constexpr UINT kBandTimerPeriod = 5;
    static constexpr UINT kHeaderId = 100;
    static constexpr UINT kScrollBarId = 1;
    static constexpr int kNavButtonHeight = 20;
    static constexpr int kNavAreaHeight = 59;
    static constexpr int kTocWidth = 200;
    static constexpr int kTocEntryHeight = 36;
    static constexpr int kTocMinHeight = 300;
    static constexpr int kTocMaxHeight = 800;
    static constexpr int kDragThreshold = 5;
    static constexpr int kBandThreshold = 3;

    CGroupingListCtrl();
    ~CGroupingListCtrl() override;

    // ---- the owner's virtual operations -------------------------------------------------------
    // Converts `point` to content coordinates in place; the row hit (or -1),
    // its kind and its part.
    virtual int HitTest(CPoint& point, int& row, int& kind, int& part, BOOL noInset);
    virtual COLORREF GetBkColor();
    virtual void UpdateGroupNavigation();
    virtual int MeasureItemWidth(int row);
    virtual BOOL GetGroupCaption(int group, CString& text);
    virtual void DrawItem(CDC* dc, const CRect& rect, int row);
    virtual int HitTestItemPart(CPoint point, int row);
    virtual int HitTestHeaderPart(CPoint point, int row);
    virtual void DrawOverlay(CDC* dc);

    // ---- modes, sizes, colours --------------------------------------------------------------
    int SetViewMode(int mode);
    int GetViewMode() const { return m_viewMode; }
    BOOL SetItemSize(int width, int height);
    CSize GetItemSize(int mode) const { return m_cellSize[mode]; }
    void SetItemGap(int gap);
    int GetItemGap() const;
    void SetColors(COLORREF background, COLORREF text, COLORREF hot, COLORREF highlight);
    void SetTocButtonColors(COLORREF arrow, COLORREF face, COLORREF inactive, COLORREF hotArrow, COLORREF hotFrame,
                            COLORREF background);
    void SetAnimate(BOOL animate) { m_animate = animate; }
    void SetItemInnerArea(const CRect& r) { m_itemInner = r; }
    void SetHeaderHeight(int h) { m_headerHeight = h; }
    // The height of a mode-6 card (60 until set).
    void SetCardHeight(int h) { if (h > 0) m_cellSize[6].cy = h; }

    // ---- layout ---------------------------------------------------------------------------------
    BOOL RecalcLayout(int width, int height, BOOL force);
    BOOL RecalcColumns(int width, int height, BOOL force);
    BOOL LayoutColumns(int width, int height);
    void LayoutGroups(int row, int top);
    void SyncItemWidths();
    void StretchGroupHeaders();
    void DeleteAllItems();
    void SetAllGroupsExpanded(BOOL expand);
    void ToggleGroup(int header);

    // ---- selection and focus ------------------------------------------------------------------
    void SelectItem(int row, BOOL makeAnchor, BOOL makeCaret);
    void DeselectItem(int row);
    void SelectRange(int from, int to, BOOL makeAnchor, BOOL makeCaret);
    void ClearSelection();
    void SelectAll();
    void SelectItemAndNotify(int row, BOOL notify);
    void ClickGroupHeader(int header);
    void SetFocusItem(int row);
    void SetHotItem(int row);
    void SetAnchor(int row);
    void SetEditRow(int row) { m_editRow = row; }
    int GetEditRow() const { return m_editRow; }
    int GetFocusedItem(int& group, int& item) const;
    int GetNextSelectedItem(int after, int& group, int& item) const;
    int GetSelectedCount() const { return static_cast<int>(m_selected.size()); }
    int GetItemGroup(int row) const;
    BOOL GetRowRect(int row, CRect& rect, BOOL toClient) const;
    void ClientToContent(CPoint& point, BOOL toContent) const;
    void ClientToContentRect(CRect& rect, BOOL toContent) const;
    int GetHeaderWidth() const;
    int LinesInHeight(int height) const;
    int ColumnsInWidth(int width) const;
    BOOL IsRowInView(int row) const { return m_firstVisible <= row && row <= m_lastVisible; }
    BOOL IsLastGroupInView() const { return m_lastGroup == m_groupCount - 1; }
    void InvalidateChangedRows();
    void RedrawClient();

    // ---- window, painting, scrolling ----------------------------------------------------------
    void UpdateVisibleRange(int start, BOOL forward);
    int GetFirstVisibleRow();
    int GetLastVisibleRow() const { return m_lastVisible; }
    BOOL IsRowFullyVisible(int row) const;
    void UpdateScrollBars();
    void UpdateVertScrollBar();
    void UpdateHorzScrollBar();
    void ScrollToRow(int row, BOOL repaint, BOOL smooth);
    BOOL EnsureVisible(int row, BOOL smooth);
    void SmoothScrollTo(int position);
    void AnimateGroupToggle(int header, BOOL expanding);
    int GetVertPos() const;
    int GetHorzPos() const;

    // ---- input --------------------------------------------------------------------------------
    int PageTarget(int row, BOOL forward);
    int LineNeighbour(int row, BOOL down);
    int AdjacentItem(int row, BOOL forward) const;
    void ClickItem(int row, BOOL ctrl, BOOL shift);
    void BeginBand(CPoint point, BOOL ctrl, BOOL shift);
    void TrackBand(CPoint point);
    void EndBand();
    void UpdateBandSelection(int from, int to, const CRect& band);
    void DrawInsertMarker(int position, BOOL erase, BOOL after);
    int GetLineEndAt(CPoint point);
    void JumpToGroup(BOOL forward);
    LRESULT ShowTableOfContents(WPARAM = 0, LPARAM = 0);
    // The pop-up's height for a number of groups, before the screen cuts it.
    static int TableOfContentsHeight(int groups);
    // The navigation buttons' tips: 1, 2 or 3 under a button, else -1.
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;

    // ---- state, for the derived lists (and tests) ------------------------------------------
    CArray<Item_Tag> m_rows;
    int m_rowCount = 0;
    int m_itemCount = 0;
    int m_groupCount = 0;
    BOOL m_grouping = FALSE;
    std::set<int> m_selected;
    std::set<int> m_changed;
    std::set<int> m_remembered;

    int GetFocusRow() const { return m_focusRow; }
    int GetHotRow() const { return m_hotRow; }
    int GetAnchorRow() const { return m_anchorRow; }
    int GetCaretRow() const { return m_caretRow; }
    int GetContentHeight() const { return m_contentHeight; }
    int GetColumns() const { return m_columns; }
    int GetRowsPerColumn() const { return m_rowsPerColumn; }
    BOOL IsBandActive() const { return m_bandActive; }
    const CRect& GetBandRect() const { return m_bandRect; }
    int GetBandMode() const { return m_bandMode; }
    int GetBandSpeed() const { return m_bandSpeed; }
    BOOL IsDirectDrawReady() const { return m_drawReady; }
    void GetVisibleGroups(int& first, int& firstState, int& last, int& lastState) const
    {
        first = m_firstGroup, firstState = m_firstGroupState, last = m_lastGroup, lastState = m_lastGroupState;
    }
    CGroupingScrollBar& GetVertBar() { return m_vertBar; }
    CGroupingListHeaderCtrl& GetHeaderCtrl() { return m_header; }
    CGroupingButton* GetNavButton(int id) const { return id >= 1 && id <= 3 ? m_navButtons[id - 1].get() : nullptr; }
    CTOCWnd* GetToc() const { return m_toc.get(); }
    // Whether a navigation button is offered as available.
    BOOL GetNavButtonActive(int id) const { return id >= 1 && id <= 3 ? m_navActive[id - 1] : FALSE; }
    HFONT GetListFont() const { return m_font; }

    // Observers for tests: each frame of SmoothScrollTo (the position set) and
    // of the group animation (the moving offset, and for the combined
    // animation the rising one second).
    std::function<void(int position)> onScrollFrame;
    std::function<void(int offset, int second)> onAnimationFrame;

protected:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    UINT OnGetDlgCode();
    LRESULT OnColumnWidth(WPARAM item, LPARAM width);
    LRESULT OnRedrawRequest(WPARAM, LPARAM);
    LRESULT OnInvalidateRow(WPARAM row, LPARAM);
    LRESULT OnTocItemChosen(WPARAM row, LPARAM);
    LRESULT OnTocMouseLeft(WPARAM, LPARAM);
    LRESULT OnPreviousGroup(WPARAM, LPARAM);
    LRESULT OnNextGroup(WPARAM, LPARAM);
    LRESULT OnGetDragImage(WPARAM, LPARAM record);
    DECLARE_MESSAGE_MAP()

    BOOL RowInRange(int row) const { return row >= 0 && row < m_rowCount && row < m_rows.GetSize(); }
    Item_Tag& Row(int row) { return m_rows[row]; }
    const Item_Tag& Row(int row) const { return m_rows[row]; }
    CSize CellSize() const { return m_cellSize[m_viewMode]; }
    BOOL IsColumnMode() const { return m_viewMode == 2 || m_viewMode == 5; }
    BOOL VertBarShown() const;
    int AvailableWidth(int clientWidth) const;
    CRect ListArea() const;
    CRect View() const;
    void SetVertPos(int pos, BOOL redraw = TRUE);
    void SetHorzPos(int pos);
    int LineBelow(int row) const;
    int LineAbove(int row) const;
    int LineStart(int row) const;
    int RowAtColumn(int lineRow, int column) const;
    int RowAtOrLeftOf(int row, int column) const;
    void ScrollRowToLeft(int row);
    void PlaceHeaderCtrl(int hpos);
    // The key's move and selection (OnKeyDown paints once after it).
    void KeyMove(UINT key, UINT repeat, UINT flags);
    // After a key move: brings the target into view.
    void ScrollStep(int target);
    // A full layout for the client size, then the bars and the visible range.
    void Relayout();
    // Recomputes the visible range after a scroll down (from the first
    // visible row) or up (from the last).
    void Rescan(BOOL down);
    // A row at or before `row` from which a forward scan finds the view.
    int ScanStartAbove(int row) const;
    // Draws the content rows between content y from and to at destY of an
    // animation frame, clipped to clipTop..clipBottom, scanning from a row.
    void DrawContent(HDC dc, int from, int to, int destY, int clipTop, int clipBottom, int scanFrom);

    // Members of the control's state.
    int m_firstVisible = -1;
    int m_lastVisible = -1;
    int m_hotRow = -1;
    int m_focusRow = -1;
    int m_anchorRow = 0;
    int m_caretRow = 0;
    BOOL m_bandActive = FALSE;
    CPoint m_bandStart{-1, -1};
    CPoint m_bandEnd{-1, -1};
    CRect m_bandRect{0, 0, 0, 0};
    int m_bandMode = 0;
    int m_bandSpeed = 0;
    BOOL m_pressCtrl = FALSE;
    BOOL m_pressShift = FALSE;
    CPoint m_pressPoint{0, 0};
    int m_pressedRow = -1;
    BOOL m_dragPending = FALSE;
    int m_editRow = -1;
    int m_headerHeight = kDefaultHeaderHeight;
    int m_itemGap = kDefaultItemGap;
    int m_gapMax;
    CSize m_cellSize[kModeCount];
    int m_viewMode = 0;
    BOOL m_headerShown = FALSE;
    HFONT m_font = nullptr;
    COLORREF m_background, m_text, m_hot, m_highlight;
    int m_vertBarWidth, m_horzBarHeight;
    int m_columns = 0;
    int m_rowsPerColumn = 0;
    int m_contentHeight = 0;
    int m_lineWidth = 0; // the available width of the last layout
    int m_vertMax = 0;   // the vertical bar's range maximum and page
    int m_vertPage = 0;
    int m_horzMax = 0;   // the horizontal bar's
    int m_horzPage = 0;
    int m_firstGroup = -1, m_lastGroup = -1, m_firstGroupState = 0, m_lastGroupState = 0;
    CRect m_itemInner{0, 0, 0, 0};
    BOOL m_animate = TRUE;
    BOOL m_drawReady = FALSE;
    std::vector<int> m_paintList;
    // While above 0 a repaint only invalidates: a key that scrolls more than
    // once paints once, at its end.
    int m_deferUpdate = 0;

    CGroupingScrollBar m_vertBar;
    CGroupingListHeaderCtrl m_header;
    std::unique_ptr<CGroupingButton> m_navButtons[3];
    std::unique_ptr<CTOCWnd> m_toc;
    mutable CString m_tipTexts[3];
    BOOL m_navActive[3] = {FALSE, TRUE, FALSE};
};
