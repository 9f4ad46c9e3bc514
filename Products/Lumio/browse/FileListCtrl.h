// CFileListCtrl: the file list that dialogs, wizards and small panes embed.
// It holds no items of its own: counts, labels and thumbnails come from the
// controller it is bound to, and every user action goes back to it. The
// thumbnail views (thumbnails, tiles, details with thumbnails) are painted
// cell by cell through the thumbnail painter; details, list and icons show
// one row per item with its label.
//
// Keyboard: in thumbnails and tiles the arrows, Home, End, Page Up and Page
// Down move the focus by the table of GetNavigationTarget (the film strip
// keeps Up and Down, Page Up and Page Down from leaving the row), Shift
// extends from the anchor. Typed characters search the labels from the
// focused item (from the next one for a single character), wrapping; the
// typed text is forgotten 600 ms after the last character. A click on a
// label or F2 opens the label editor; Enter renames the file, keeping a
// hidden extension; an unchanged or refused name reopens the editor.
//
// Thumbnails arrive from the controller's fetch thread as message 0x8003;
// every scroll or resize asks the controller for the visible thumbnails.
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/RequestObjects.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/LabelEditor.h"
#include "Products/Lumio/browse/Thumbnail.h"

#include <functional>
#include <string>
#include <vector>

class CFileListCtrl : public CWnd, public IFileListWindow, public IRequestHandler
{
public:
    // Private messages and timers.
    static constexpr UINT kResetItemCountMessage = WM_USER + 1; // 0x401
    static constexpr UINT kEndLabelEditMessage = WM_USER + 2;   // wParam 1: commit
    static constexpr UINT_PTR kReopenEditorTimer = 2;
    static constexpr UINT kReopenEditorMs = 1;
    static constexpr UINT_PTR kTypeAheadTimer = 699;
    static constexpr UINT kTypeAheadMs = 600;
    static constexpr UINT kEmptyListText = 1319;
    // Information tips: the text's room and the tip's widest line.
    static constexpr int kInfoTipChars = 1000;
    static constexpr int kInfoTipWidth = 400;

    CFileListCtrl();
    ~CFileListCtrl() override;

    // Binds the controller and creates the window.
    BOOL Create(CWnd* parent, UINT id, CFileListControllerBase* controller, BOOL clientEdge);
    CFileListControllerBase* GetController() const { return controller; }

    // ---- view ----
    void RebuildView();
    void RecalcLayout();
    // Item count from the controller; the focus goes to `focus` (clamped).
    void ResetItemCount(int focus);
    void RefreshItemCount();
    int GetItemCount() const { return count; }
    SIZE GetCellSize() const { return cellSize; }
    SIZE GetStepSize() const { return step; }
    // The item's cell in client co-ordinates.
    RECT GetItemRect(int index);
    int HitTestItem(POINT client);
    void EnsureVisible(int index);
    int GetTopRow() const { return topRow; }
    void ScrollToRow(int row);
    // One row of items scrolled sideways (a film strip pane): every item in
    // the row, the first shown column `GetLeftColumn`.
    void SetSingleRow(bool on);
    bool IsSingleRow() const { return singleRow; }
    int GetLeftColumn() const { return leftColumn; }
    void ScrollToColumn(int column);
    // The whole columns the client area shows.
    int GetVisibleColumns() const { return visibleColumns; }

    // ---- selection ----
    bool IsSelected(int index) const;
    void SelectItem(int index, bool select);
    void DeselectAll();
    std::vector<int> GetSelectedIndices() const;
    int GetFocusedIndex() const { return focus; }
    void SetFocusItem(int index, bool select);
    void SetAnchor(int index) { anchor = index; }

    // ---- keyboard ----
    // The item a navigation key moves to from `from` among `count` items;
    // -1 for other keys or an empty list.
    static int NavigationTarget(int key, int from, int count, int perRow, int perPage, bool filmstrip);
    // The same for this list; moves focus and selection.
    virtual int GetNavigationTarget(int key, int from);
    // Shift held: selects from the anchor to the index (1); else the index
    // becomes the anchor (0).
    virtual BOOL ExtendSelection(int index);
    // The first item from `start` on, wrapping, whose label begins with the
    // text (without regard to case); -1 when none.
    static int FindLabel(const std::function<std::u16string(int)>& label, int count, int start,
                         const std::u16string& text);
    const std::u16string& GetTypedText() const { return typed; }

    // ---- renaming ----
    // Opens the label editor on the item; false when renaming is refused.
    BOOL EditLabel(int index);
    HWND GetEditor() const { return labelEditor.Handle(); }
    // Ends editing: with commit, renames when the text differs and is a
    // valid name; an unchanged or refused name reopens the editor after
    // 1 ms. TRUE when the file was renamed.
    BOOL EndLabelEdit(BOOL commit);

    // The focused entry (an empty one without focus), or the selected
    // entries (none without a selection); null for any other request.
    RequestObjectBase* HandleRequest(GUID request) override;

    // ---- IFileListWindow ----
    HWND GetListHwnd() override { return m_hWnd; }
    int GetTopIndex() override { return singleRow ? leftColumn : topRow * perRow; }
    int GetItemsPerRow() override { return singleRow ? visibleColumns : perRow; }
    int GetVisibleRows() override;
    int GetRowsPerPage() const { return rowsPerPage; }
    bool IsItemVisible(int index) override;
    void RedrawItem(int index, bool thumbnailOnly) override;
    int GetShownItemCount() override { return count; }
    bool IsItemSelected(int index) override { return IsSelected(index); }
    void SetItemSelected(int index, bool select) override { SelectItem(index, select); }
    int GetFocusIndex() override { return focus; }
    void SetFocusIndex(int index) override;
    void SetSelectionMark(int index) override { anchor = index; }
    int GetSelectionMark() const { return anchor; }
    void ScrollIntoView(int index) override { EnsureVisible(index); }
    void CentreItem(int index) override;
    void ReloadItems(int focusIndex) override { ResetItemCount(focusIndex); }
    void DrawInsertMark(int index, bool after, bool erase) override;
    int HitTest(POINT client) override { return HitTestItem(client); }
    // The tooltip window of the information tips, and the item it is over
    // (-1 when none).
    HWND GetInfoTipWindow() const { return tip; }
    int GetInfoTipItem() const { return tipItem; }
    // The insertion mark's line in client co-ordinates (empty when none).
    RECT GetInsertMarkRect() const { return insertMarkShown ? insertMark : RECT{}; }
    // Thickness of the mark's line and length of its end ticks.
    static constexpr int kInsertMarkWidth = 2;
    static constexpr int kInsertMarkTick = 3;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void OnKeyDown(UINT key);
    void OnChar(WCHAR character);
    void OnLeftButtonDown(POINT point);
    // With the button held past the drag distance from the press on an
    // item, the controller's drag begins (a controller that drags items).
    void OnMouseMoveWithButton(POINT point);
    void OnLeftButtonUp();
    // A right click selects the item under it (keeping a selection it is
    // part of); the menu follows on release.
    void OnRightButtonDown(POINT point);
    // The context menu at a client point; from the keyboard, at the focused
    // item (or the window's corner).
    void ShowContextMenuAt(POINT client);
    void ShowContextMenuFromKeyboard();
    // Makes the tip's one tool the item under the pointer (none when the
    // options say no tips); the tip shows after its delay.
    void UpdateInfoTipTool(POINT client);
    void RelayToInfoTip(UINT message, WPARAM wParam, LPARAM lParam);
    int GetDrawFlags(int index);
    bool IsThumbnailFamily() const;
    int PainterMode() const;
    void RequestThumbnails();
    void FocusAndSelectOnly(int index);

private:
    CFileListControllerBase* controller = nullptr;
    CThumbnail painter;
    int style = 0;
    int count = 0;
    int perRow = 1;
    int rowsPerPage = 1;
    int topRow = 0;
    bool singleRow = false;
    int leftColumn = 0;
    int visibleColumns = 1;
    SIZE cellSize{};
    SIZE step{};
    int lineHeight = 16;
    std::vector<char> selected;
    int focus = -1;
    int anchor = 0;
    std::u16string typed;
    CLabelEditor labelEditor;
    int editing = -1;
    bool hadFocus = false;
    HWND tip = nullptr;
    int tipItem = -1;
    std::vector<WCHAR> tipText;
    RECT insertMark{};
    bool insertMarkShown = false;
    // The press a drag may start from: its item and point; a press on a
    // selected item keeps the selection until the release (for the drag).
    int pressIndex = -1;
    POINT pressAt{};
    bool selectOnRelease = false;
};
