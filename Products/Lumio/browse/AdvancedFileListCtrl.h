// CAdvancedFileListCtrl: the window of the browser's file list. It derives
// from the grouped owner-drawn list (Common/ui/GroupingListCtrl.h) and adds
// what is particular to files: six view styles, thumbnail cells painted by
// CAFLThumbnail, group headers with their button and counts, the details
// rows under a column header, type-ahead, the empty-list message and the
// visible runs of items that drive the controller's thumbnail fetch thread.
//
// The window owns no entries: its controller (CFileListController) keeps
// the group table and answers every question about an item by group and
// item index. For the controller's selection commands the window also
// answers IFileListWindow in flat item positions (the position of an item in
// the controller's ordered entry list: its row less the header rows above
// it; an entry listed in two groups has two positions).
//
// Everything runs on the user-interface thread except TakeVisibleRanges,
// which the fetch thread calls; the range lock guards the visible ranges and
// their ready flag, and is held only while copying.
#pragma once

#include "Common/ui/GroupingListCtrl.h"
#include "Platform/win32/Sync.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/LabelEditor.h"
#include "Products/Lumio/browse/Thumbnail.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEZSnakeCtrl;
class CFileListController;
class CGroupTable;
namespace win
{
class DragTarget;
}

class CAdvancedFileListCtrl : public CGroupingListCtrl, public IFileListWindow
{
public:
    // Messages of the window (private to it and its controller).
    static constexpr UINT kRepaintListMessage = WM_USER + 2;         // 0x402, the base repaints the list area
    static constexpr UINT kVisibleRowsMessage = GLCM_VISIBLERANGE;   // 0x405, take the visible range again
    static constexpr UINT kRepaintRowMessage = GLCM_INVALIDATEROW;   // 0x406, wParam row
    static constexpr UINT kSelectionMessage = GLCM_SELCHANGED;       // 0x407
    static constexpr UINT kItemCountTextsMessage = WM_USER + 0x13;   // 0x413
    static constexpr UINT kEmptyGroupTextMessage = WM_USER + 0x15;   // 0x415
    // Posted by the fetch thread: repaint the visible rows of the entry
    // whose id is lParam (the rows are looked up here, on the window's thread).
    static constexpr UINT kRefreshEntryMessage = WM_APP + 0x30;
    // Posted after a selection change or a typed character: the idle work.
    static constexpr UINT kIdleMessage = WM_APP + 0x31;

    // Renaming: the editor's end (wParam 1: commit) and the start on the
    // rename candidate.
    static constexpr UINT kEndRenameMessage = WM_USER + 0x33;   // 0x433
    static constexpr UINT kStartRenameMessage = WM_USER + 0x34; // 0x434

    // What a paint left on screen.
    struct PaintedScreen
    {
        int first = -1, last = -1; // the rows on screen
        int rows = 0;
        int focus = -1;
        bool picturesShown = false; // each picture on screen, not its type icon while it is being made
    };
    // Called after each paint; null unless someone watches (the program's
    // frame journal).
    std::function<void(const PaintedScreen&)> onPainted;

    // Timers.
    static constexpr UINT_PTR kTypeAheadTimer = 699;
    static constexpr UINT kTypeAheadMs = 600;
    static constexpr UINT_PTR kRenameTimer = 700;
    static constexpr UINT kRenameMs = 700;
    static constexpr UINT kRenameThumbnailMs = 50; // base modes 0 and 5
    static constexpr UINT_PTR kBusyTimer = 690;
    static constexpr UINT kBusyTickMs = 25;
    static constexpr int kIconLabelTop = 38;

    // Strings.
    static constexpr UINT kEmptyListText = 1319;
    static constexpr UINT kItemsText = 189;              // "%d items"
    static constexpr UINT kOneItemText = 190;            // "%d item"
    static constexpr UINT kItemsSelectedText = 187;      // "%d items, %d selected"
    static constexpr UINT kOneItemSelectedText = 188;    // "%d item, %d selected"
    static constexpr UINT kEmptyGroupText = 203;
    static constexpr UINT kCaptionPrefixText = 21338;
    static constexpr UINT kCaptionCategoryText = 21339;

    // Group header geometry.
    static constexpr int kHeaderInsetX = 5;
    static constexpr int kHeaderInsetY = 2;
    static constexpr int kHeaderButtonLeft = 5;
    static constexpr int kHeaderButtonSize = 20;
    static constexpr int kCountGap = 10;
    // Details cells: text inset and the right-aligned cells' margin.
    static constexpr int kCellTextInset = 10;
    static constexpr int kNameTextInset = 4;
    static constexpr int kAutoSizeImageAllowance = 30;

    explicit CAdvancedFileListCtrl(CFileListController* controller);
    ~CAdvancedFileListCtrl() override;

    // Creates the window as a child of `parent`.
    BOOL CreateList(CWnd* parent, UINT id, const RECT& rect);
    CFileListController* GetController() const { return controller; }
    // The client centre of an item's picture area (thumbnail styles).
    CPoint GetPictureCentre(int row);

    // ---- operations of the controller ----
    void FillFromGroupTable(CGroupTable& groups);
    BOOL ClearList();
    void RememberCollapsedGroups();
    const std::vector<std::u16string>& GetRememberedCollapsedGroups() const { return collapsedNames; }
    void ApplyViewStyle();
    void UpdateCellSize();
    void SetThumbGamma();
    void SetEmptyText(int messageId, int argumentId, int icon);
    void GetThumbCellSize(SIZE& size);
    void GetCellSize(SIZE& size);
    // 1 for an item row: its group and its item within the group.
    BOOL GetRowItem(int row, int& group, int& item) const;
    void SelectRowAndShow(int row);
    // 1 next, 2 previous, anything else the first item.
    enum Adjacent
    {
        kAdjacentNext = 1,
        kAdjacentPrevious = 2,
    };
    void SelectAdjacentItem(int which);
    void RedrawAll(BOOL erase);
    // The visible ranges in flat positions, when new ones are ready; any thread.
    BOOL TakeVisibleRanges(CVisibleRangeArray& out);
    // Tells the controller of a pending selection change, then runs the
    // type-ahead search.
    void ProcessIdle();
    // The busy bar while a listing or a search is under way: 100 x 10
    // pixels, centred, 30 pixels below the top of the client area (below
    // the header when it shows), advanced every 25 ms by timer 690.
    void ShowBusyAnimation(BOOL on);
    // The bar's window while it shows; null otherwise.
    CEZSnakeCtrl* GetBusyBar() const;
    static constexpr int kBusyWidth = 100;
    static constexpr int kBusyHeight = 10;
    static constexpr int kBusyTop = 30;
    // The filter caption bar's text for a rating/tag kind and a category id.
    BOOL BuildCaptionText(int kind, int id, CString& out);

    // ---- details columns ----
    // The header items from the controller's columns, in its order.
    void InitColumns();
    // Recreate: the items again; otherwise formats, sort image and widths.
    void RefreshColumns(BOOL recreate);
    void SaveColumnOrder();
    void SetColumnOrder(int count, const int* order);
    // The column's width from its title and its widest cell text.
    void AutoSizeColumn(int column);
    void AutoSizeAllColumns();
    // The column under a header item in display order, and its left edge
    // (content x); -1 past the last.
    int GetColumnOrder(std::vector<int>& order);

    // Flat item positions and rows.
    int RowOfPosition(int position) const;
    int PositionOfRow(int row) const;
    // The rows that show the same entry as `row` (the row itself included).
    std::vector<int> RowsOfSameEntry(int row);

    // ---- renaming ----
    // The label of an item row in client coordinates; empty when the row
    // has none (a row not selected in the list and icons styles).
    CRect GetLabelRect(int row);
    // Opens the editor on the row's label; FALSE when renaming is refused.
    BOOL StartRename(int row);
    // Closes the editor; with commit the typed name renames the file (its
    // hidden extension kept); an unchanged or refused name reopens it.
    BOOL EndRename(BOOL commit);
    HWND GetEditor() const { return labelEditor.Handle(); }

    // ---- hot group header ----
    // The group header under the pointer (-1 none), and whether the pointer
    // is on its expand button (else on the rest of the header).
    int GetHotHeader() const { return hotHeader; }
    BOOL IsHotButton() const { return hotButton; }
    // The header row under the pointer becomes the hot one (repainted
    // brighter); any other row, or -1, ends it.
    void SetHotHeader(int row);
    // White blended over a hot part of a header, out of 255.
    static constexpr BYTE kHotHeaderAlpha = 50;

    // ---- dragging ----
    // Where the button that drags went down (client).
    CPoint GetPressPoint() const { return m_pressPoint; }

    // ---- information tips ----
    // The tool-tip window of the items' information tips, and the flat
    // position the mouse rests on (-1 none).
    HWND GetInfoTipWindow() const { return tip; }
    int GetInfoTipItem() const { return tipItem; }
    // The collapsed group header whose tip shows (-1 none), and its text:
    // the group's name, then its count.
    int GetGroupTipRow() const { return tipHeader; }
    std::u16string GetGroupTipText(int row);
    // The tip tools of group headers: this plus the header's row.
    static constexpr UINT_PTR kGroupTipTool = 0x10000000;
    static constexpr int kInfoTipCountChars = 64;

    // The type-ahead text typed since the last pause.
    const std::u16string& GetTypeAheadText() const { return typeAhead; }

    // ---- IFileListWindow, in flat positions ----
    HWND GetListHwnd() override { return m_hWnd; }
    int GetTopIndex() override;
    int GetItemsPerRow() override;
    int GetVisibleRows() override;
    bool IsItemVisible(int index) override;
    void RedrawItem(int index, bool thumbnailOnly) override;
    int GetShownItemCount() override { return static_cast<int>(positionRows.size()); }
    bool IsItemSelected(int index) override;
    void SetItemSelected(int index, bool select) override;
    int GetFocusIndex() override { return PositionOfRow(GetFocusRow()); }
    void SetFocusIndex(int index) override;
    void SetSelectionMark(int index) override;
    void ScrollIntoView(int index) override;
    void ReloadItems(int focus) override;
    void SelectionChanged() override;
    int HitTest(POINT client) override;

    // ---- the base's operations ----
    // In the two details styles an item row is hit only over the first
    // column (unless "FullRowSelect") and never in the dead zone, the first
    // 4 pixels of that column (with "ClickToRename").
    int HitTest(CPoint& point, int& row, int& kind, int& part, BOOL noInset) override;
    // A header's expand button: the 30 x 20 square at the top left of the
    // header row deflated by 6 and 4 pixels, where it is drawn.
    int HitTestHeaderPart(CPoint point, int row) override;
    static constexpr int kButtonHitInsetX = 6;
    static constexpr int kButtonHitInsetY = 4;
    static constexpr int kButtonHitWidth = 30;
    static constexpr int kButtonHitHeight = 20;
    static constexpr int kDetailsDeadZone = 4;
    static constexpr int kPartDeadZone = 4;
    COLORREF GetBkColor() override;
    int MeasureItemWidth(int row) override;
    BOOL GetGroupCaption(int group, CString& text) override;
    void DrawItem(CDC* dc, const CRect& rect, int row) override;
    void DrawOverlay(CDC* dc) override;

    // The base view mode of a style (filmstrip: mode 5 for thumbnails and tiles).
    static int BaseModeOfStyle(int style, BOOL filmstrip);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnVisibleRowsChanged();
    // The client position of an item row's thumbnail cell (inside the gap).
    POINT CellOrigin(int row);
    // The context menu at a screen point (lParam of WM_CONTEXTMENU; -1:
    // from the keyboard, at the focus row).
    void ContextMenuAt(LPARAM screenPoint);
    void SyncSelection(WPARAM row, LPARAM whole);
    void RunTypeAhead();
    void RefreshEntryRows(LONG id);
    void PaintEmpty();
    // The larger message handlers of WindowProc.
    bool HandleNotify(LPARAM lParam);
    bool HandleKeyDown(WPARAM key);
    bool HandleChar(WPARAM character);
    bool HandlePaint();
    bool HandleButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT HandleButtonUp(WPARAM wParam, LPARAM lParam);
    bool HandleDoubleClick(LPARAM lParam);
    bool HandleTimer(WPARAM id);
    void DrawGroupHeader(CDC* dc, const CRect& rect, int row);
    static void BrightenArea(HDC dc, const CRect& area);
    void DrawThumbnailCell(CDC* dc, const CRect& rect, int row, int group, int item);
    // The frame of an item the selective browsing pane marked (controller's
    // IsItemMarked), this many pixels wide inside the cell.
    static constexpr int kMarkFrameWidth = 3;
    static void DrawMarkFrame(HDC dc, const RECT& cell);
    void DrawListItem(CDC* dc, const CRect& rect, int row, int group, int item);
    void DrawDetailsRow(CDC* dc, const CRect& rect, int row, int group, int item, BOOL withThumbnail);
    void DrawHeaderItem(const DRAWITEMSTRUCT& item);
    // Text and background of a details, list or icons cell.
    void SetCellColors(CDC* dc, int row, int column, COLORREF& background);
    UINT PainterFlags(int row, int position);
    int PainterMode() const;
    int Style() const;
    void MakeFonts();
    void RebuildPositions();
    // The total width of the header's columns.
    int ColumnsWidth();
    void FitHeader();

    CFileListController* controller;
    std::unique_ptr<CEZSnakeCtrl> busyBar; // made on first use
    // Registered for the window's life: every drag over it goes to the controller.
    std::unique_ptr<win::DragTarget> dropTarget;
    BOOL selectionPending = FALSE;
    CAFLThumbnail painter;
    // Per row: its last paint drew its picture (kept while onPainted is set).
    std::vector<bool> pictureShown;
    // The rows on screen after a paint; each picture of them shown.
    bool PicturesShown(int first, int last) const;
    BOOL emptyPainted = FALSE;
    HFONT secondFont = nullptr;
    HFONT baseFont = nullptr;
    HFONT boldFont = nullptr;
    int lineHeight = 14;
    std::u16string typeAhead;
    int typeAheadConsumed = 0;
    int emptyMessageId = static_cast<int>(kEmptyListText);
    int emptyArgumentId = -1;
    int emptyIcon = 0;
    CRITICAL_SECTION rangeLock;
    CVisibleRangeArray visibleRanges;
    BOOL rangesReady = FALSE;
    std::vector<std::u16string> collapsedNames;
    // Row of each flat position, ascending.
    std::vector<int> positionRows;
    int idlePosted = 0;
    // The pointer's last place (client) and the hot group header.
    CPoint lastMouse{-1, -1};
    BOOL mouseTracked = FALSE;
    int hotHeader = -1;
    BOOL hotButton = FALSE;
    // The in-place editor and the row it edits.
    CLabelEditor labelEditor;
    int editedRow = -1;
    BOOL pressModifiers = FALSE;
    // The information tip: one tool per item, its text asked for when shown.
    HWND tip = nullptr;
    int tipItem = -1;
    int tipHeader = -1;
    std::u16string tipText;
    void UpdateInfoTipTool(POINT client);
    void RelayToInfoTip(UINT message, WPARAM wParam, LPARAM lParam);
};
