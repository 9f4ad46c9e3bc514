/*
 * Shows the controller's items as a scrolling grid, a column of rows or a single strip, and turns
 * mouse and keyboard input into focus, selection, renaming and dragging. The window knows items
 * only by index: it keeps a selected flag for each, the focus, the anchor of Shift ranges and the
 * scroll position, and asks the controller for labels, entries and sizes. RecalcLayout derives the
 * cell size and the items per row and page, and RefreshItemCount then fits the count and scroll
 * position to them, so they run in that order. Painting, hit testing and scrolling work from those
 * numbers. WindowProc passes messages to the handlers, which change the state and invalidate what
 * must be painted again.
 */
#include "Products/Lumio/browse/FileListCtrl.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/ui/ColorScheme.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/src/ItemTips.h"
#include "WideText.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <memory>

namespace
{
constexpr int kRowPadding = 4;
constexpr int kEmptyMessageTop = 10;
constexpr int kLabelTextMargin = 4;

// The high bit means the key is down; the low bit is only its toggle state. GetKeyState answers
// for the moment of the message being handled, so a slow handler still sees the keys as they were.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

char16_t Lower(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }

// An empty prefix would match any text, which is why FindLabel turns away an empty search before
// it gets here.
bool BeginsWithNoCase(const std::u16string& text, const std::u16string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    return true;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}
} // namespace

CFileListCtrl::CFileListCtrl() = default;

// The controller may have been given another list window meanwhile, so its pointer is cleared only
// if it still names this one. The tip is owned by this window and goes with it, hence the IsWindow
// check before destroying it.
CFileListCtrl::~CFileListCtrl()
{
    if (controller && controller->GetListWindow() == this)
        controller->SetListWindow(nullptr);
    if (tip && IsWindow(tip))
        ::DestroyWindow(tip);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CFileListCtrl::Create(CWnd* parent, UINT id, CFileListControllerBase* bound, BOOL clientEdge)
{
    // Bound before the window exists: creation already sends WM_SIZE, whose handler asks the
    // controller for sizes and the item count.
    controller = bound;
    InitCommonControls(); // the label editor is an "Edit"
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, the message that opens an item.
    LPCWSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(clientEdge ? WS_EX_CLIENTEDGE : 0, windowClass, u"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, RECT{}, parent, id))
        return FALSE;
    controller->SetListWindow(this);
    // TTS_NOPREFIX keeps an ampersand in the text as it is. The list still works when the tooltip
    // can't be created; the tip methods then return at once.
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                          0, m_hWnd, nullptr, nullptr, nullptr);
    // Setting a width also lets the tooltip break its text into several lines; without one it
    // shows a single line.
    if (tip)
        ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kInfoTipWidth);
    RebuildView();
    return TRUE;
}

// ---- information tips ------------------------------------------------------------------

void CFileListCtrl::UpdateInfoTipTool(POINT client)
{
    if (!tip)
        return;
    // An index of -1 means that no item has a tip now: the point is on none, a label is being
    // edited, tips are off, or they need Shift and it isn't held. The scroll methods pass the
    // point (-1, -1), which HitTestItem turns away, to drop the current tip.
    int index = HitTestItem(client);
    if (labelEditor.IsOpen() || !controller->GetShowInfoTips() || (controller->GetShowPopupsWithShift() && !Held(VK_SHIFT)))
        index = -1;
    browse_tips::MoveItemTip(tip, m_hWnd, tipItem, index, index >= 0 ? GetItemRect(index) : RECT{});
}

void CFileListCtrl::RelayToInfoTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!tip)
        return;
    // The tooltip follows the pointer through the mouse messages handed to it here. The MSG is put
    // together from the window procedure's arguments, with time and screen point left at zero.
    MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
    ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// ---- view ---------------------------------------------------------------------------

bool CFileListCtrl::IsThumbnailFamily() const
{
    return style == CFileListControllerBase::kStyleThumbnails || style == CFileListControllerBase::kStyleTiles ||
           style == CFileListControllerBase::kStyleDetailsWithThumbnails;
}

int CFileListCtrl::PainterMode() const
{
    if (style == CFileListControllerBase::kStyleTiles)
        return CThumbnail::kModeTiles;
    if (style == CFileListControllerBase::kStyleDetailsWithThumbnails)
        return CThumbnail::kModeDetailsRow;
    // Text styles end up here as well, but the callers ask for a mode only when the style is one
    // with thumbnails.
    return CThumbnail::kModeThumbnails;
}

// Works out the geometry from the style, the controller's sizes and the client area. It uses the
// count of the last RefreshItemCount, so a caller has to run that next to bring the row length and
// the scroll position up to date.
void CFileListCtrl::RecalcLayout()
{
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    int spaceX = 0, spaceY = 0;
    controller->GetThumbSpacing(spaceX, spaceY);
    RECT client{};
    GetClientRect(&client);
    const int clientW = client.right - client.left, clientH = client.bottom - client.top;
    if (IsThumbnailFamily())
    {
        const int mode = PainterMode();
        // The width is that of the picture cell, the height that of the cell with its label. The
        // step adds the spacing, so GetItemRect leaves a gap between cells that belongs to no
        // item.
        cellSize = painter.GetCellSize(w, h, mode);
        const RECT whole = painter.GetCellWithLabel(w, h, mode);
        cellSize.cy = whole.bottom - whole.top;
        step = SIZE{cellSize.cx + spaceX, cellSize.cy + spaceY};
        if (mode == CThumbnail::kModeDetailsRow)
            step.cx = std::max<int>(clientW, cellSize.cx);
    }
    else
    {
        // At least one pixel wide, so the step stays above zero while the window has no width yet.
        cellSize = SIZE{std::max(clientW, 1), lineHeight + kRowPadding};
        step = cellSize;
    }
    const bool oneColumn = style == CFileListControllerBase::kStyleDetails ||
                           style == CFileListControllerBase::kStyleDetailsWithThumbnails ||
                           style == CFileListControllerBase::kStyleList;
    if (step.cx > 0 && step.cy > 0)
    {
        // Counts whole cells only: a client area of 500 by 350 with a step of 120 by 150 gives 4
        // per row and 2 rows per page. Both are at least 1, as other methods divide by perRow.
        perRow = oneColumn ? 1 : std::max(1, clientW / int(step.cx));
        rowsPerPage = std::max(1, clientH / int(step.cy));
    }
    else
    {
        perRow = rowsPerPage = 1;
    }
    // Kept before the single row replaces perRow with the whole count; from here on it tells how
    // many columns fit in the window.
    visibleColumns = perRow;
    if (singleRow)
    {
        perRow = std::max(count, 1);
        rowsPerPage = 1;
    }
}

// Before the window exists only the flag is kept, and RebuildView applies it. In a single row all
// items lie in row 0, so RefreshItemCount brings topRow back to 0 by itself.
void CFileListCtrl::SetSingleRow(bool on)
{
    singleRow = on;
    leftColumn = 0;
    if (m_hWnd)
    {
        RecalcLayout();
        RefreshItemCount();
        Invalidate();
    }
}

void CFileListCtrl::ScrollToColumn(int column)
{
    // Callers may pass a column outside the range. With 20 items and 6 visible columns the last
    // left column is 14, and the view then ends with item 19.
    const int clamped = std::clamp(column, 0, std::max(0, count - visibleColumns));
    if (clamped == leftColumn)
        return;
    leftColumn = clamped;
    UpdateInfoTipTool(POINT{-1, -1});
    // The range runs to the last item and the page is the visible columns, so the furthest thumb
    // position is 19 - 6 + 1 = 14 for the same 20 items, equal to the clamp above.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, std::max(count - 1, 0), UINT(visibleColumns), leftColumn, 0};
    SetScrollInfo(m_hWnd, SB_HORZ, &info, FALSE);
    Invalidate();
    RequestThumbnails();
}

// Takes the style from the controller again, to be called when the style or the display settings
// change. The layout must come before the count, which divides by perRow and reads rowsPerPage.
void CFileListCtrl::RebuildView()
{
    style = controller->GetStyle();
    painter.SetLayout(ThumbnailLayout{.settings = controller,
                                      .lineHeight = lineHeight,
                                      .textFont = nullptr,
                                      .labelFont = nullptr,
                                      .labelFontHeight = lineHeight - 3,
                                      .gamma = controller->GetDisplayGamma()});
    RecalcLayout();
    RefreshItemCount();
    Invalidate();
}

void CFileListCtrl::RefreshItemCount()
{
    count = controller->GetItemCount(/*all=*/1);
    // The flags belong to positions, not to items: those below the new count stay and added ones
    // start unselected. When the items themselves changed places, ResetItemCount is the one to
    // call.
    selected.resize(size_t(std::max(count, 0)), 0);
    if (focus >= count)
        focus = count - 1;
    if (singleRow)
    {
        perRow = std::max(count, 1);
        leftColumn = std::clamp(leftColumn, 0, std::max(0, count - visibleColumns));
    }
    const int lastRow = count > 0 ? (count - 1) / perRow : 0;
    // Keeps the last page full: 25 items at 4 per row end in row 6, so with 3 rows per page topRow
    // can be 4 at most, showing rows 4 to 6.
    topRow = std::clamp(topRow, 0, std::max(0, lastRow - rowsPerPage + 1));
    RequestThumbnails();
}

// For a list whose contents were replaced: the old flags are dropped first, since RefreshItemCount
// would carry them over to whatever now has those positions. The new focus is brought into range
// but not selected; an empty list gets -1.
void CFileListCtrl::ResetItemCount(int newFocus)
{
    count = 0;
    selected.clear();
    controller->RebuildIdMap();
    RefreshItemCount();
    if (count > 0)
    {
        focus = std::min(std::max(newFocus, 0), count - 1);
        EnsureVisible(focus);
    }
    else
    {
        focus = -1;
    }
    Invalidate();
}

// Client coordinates for the current scroll position, negative for items above or left of it. With
// 4 per row and topRow 1, item 6 is in row 6 / 4 - 1 = 0 and column 2.
RECT CFileListCtrl::GetItemRect(int index)
{
    const int row = index / perRow - topRow, column = index % perRow - leftColumn;
    const int left = column * step.cx, top = row * step.cy;
    return RECT{left, top, left + cellSize.cx, top + cellSize.cy};
}

// The reverse of GetItemRect: the step gives the column and row, then the cell decides. With a
// step of 120 and cells 100 wide, x = 130 lies in column 1, while x = 110 falls into the gap after
// column 0 and gives -1.
int CFileListCtrl::HitTestItem(POINT p)
{
    if (step.cx <= 0 || step.cy <= 0 || p.x < 0 || p.y < 0)
        return -1;
    const int column = p.x / step.cx + leftColumn, row = p.y / step.cy + topRow;
    // Space right of the last column would otherwise count as the next row: with 4 per row, column
    // 4 of row 0 would come out as item 4.
    if (column >= perRow)
        return -1;
    const int index = row * perRow + column;
    if (index >= count)
        return -1;
    const RECT r = GetItemRect(index);
    return p.x < r.right && p.y < r.bottom ? index : -1;
}

// Rounds up to include a row cut off at the bottom, for painting: a height of 350 with a step of
// 150 gives 3, where rowsPerPage, used for scrolling, is 2.
int CFileListCtrl::GetVisibleRows()
{
    RECT client{};
    GetClientRect(&client);
    if (singleRow)
        return 1;
    return step.cy > 0 ? std::max(1, int((client.bottom - client.top + step.cy - 1) / step.cy)) : 1;
}

// An item that shows only in part counts as visible.
bool CFileListCtrl::IsItemVisible(int index)
{
    if (index < 0 || index >= count)
        return false;
    RECT client{}, r = GetItemRect(index), both{};
    GetClientRect(&client);
    return IntersectRect(&both, &client, &r) != FALSE;
}

// An index out of range is ignored, so callers can pass the old focus without a check, be it -1 or
// past the end of a list that has shrunk.
void CFileListCtrl::RedrawItem(int index, bool thumbnailOnly)
{
    (void)thumbnailOnly;
    if (!m_hWnd || index < 0 || index >= count)
        return;
    const RECT r = GetItemRect(index);
    InvalidateRect(&r, FALSE);
}

void CFileListCtrl::ScrollToRow(int row)
{
    const int lastRow = count > 0 ? (count - 1) / perRow : 0;
    // The callers that scroll by a line or a page pass a row that may lie outside the list. When
    // the clamped row is the present one, nothing is painted or requested again.
    const int clamped = std::clamp(row, 0, std::max(0, lastRow - rowsPerPage + 1));
    if (clamped == topRow)
        return;
    topRow = clamped;
    UpdateInfoTipTool(POINT{-1, -1}); // the items moved under the pointer
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, lastRow, UINT(rowsPerPage), topRow, 0};
    SetScrollInfo(m_hWnd, SB_VERT, &info, FALSE);
    Invalidate();
    RequestThumbnails();
}

// Scrolls no further than needed: an item above becomes the first row, one below the last full
// row. Item 30 at 4 per row is in row 7; with topRow 2 and 3 rows per page the view moves to row 5
// and shows 5 to 7.
void CFileListCtrl::EnsureVisible(int index)
{
    if (index < 0 || index >= count)
        return;
    if (singleRow)
    {
        if (index < leftColumn)
            ScrollToColumn(index);
        else if (index >= leftColumn + visibleColumns)
            ScrollToColumn(index - visibleColumns + 1);
        return;
    }
    const int row = index / perRow;
    if (row < topRow)
        ScrollToRow(row);
    else if (row >= topRow + rowsPerPage)
        ScrollToRow(row - rowsPerPage + 1);
}

void CFileListCtrl::RequestThumbnails()
{
    if (m_hWnd && IsThumbnailFamily() && count > 0)
        controller->RequestVisibleThumbnails();
}

// ---- selection ------------------------------------------------------------------------

bool CFileListCtrl::IsSelected(int index) const
{
    return index >= 0 && index < int(selected.size()) && selected[size_t(index)];
}

// A flag that already has the wanted value causes no redraw, so DeselectAll on a long list
// repaints only what was selected. The controller isn't told here; WindowProc does that after key
// presses and left button messages.
void CFileListCtrl::SelectItem(int index, bool select)
{
    if (index < 0 || index >= int(selected.size()) || bool(selected[size_t(index)]) == select)
        return;
    selected[size_t(index)] = select;
    RedrawItem(index, false);
}

void CFileListCtrl::DeselectAll()
{
    for (int i = 0; i < int(selected.size()); ++i)
        SelectItem(i, false);
}

std::vector<int> CFileListCtrl::GetSelectedIndices() const
{
    std::vector<int> out;
    for (int i = 0; i < int(selected.size()); ++i)
        if (selected[size_t(i)])
            out.push_back(i);
    return out;
}

// Moves the focus and scrolls to it, ignoring an index out of range. With select the item is added
// to the selection and the others keep their state; FocusAndSelectOnly clears them first.
void CFileListCtrl::SetFocusItem(int index, bool select)
{
    if (index < 0 || index >= count)
        return;
    const int old = focus;
    focus = index;
    RedrawItem(old, false);
    if (select)
        SelectItem(index, true);
    EnsureVisible(index);
    RedrawItem(index, false);
}

// Unlike SetFocusItem it never scrolls, and an index out of range takes the focus away.
void CFileListCtrl::SetFocusIndex(int index)
{
    const int old = focus;
    focus = index >= 0 && index < count ? index : -1;
    RedrawItem(old, false);
    RedrawItem(focus, false);
}

// With 5 visible columns item 10 gives a left column of 8, so 8 to 12 show with 10 in the middle.
// With an even number the item sits just before the middle. The scroll methods clamp the result
// near either end.
void CFileListCtrl::CentreItem(int index)
{
    if (index < 0 || index >= count)
        return;
    if (singleRow)
        ScrollToColumn(index - (visibleColumns - 1) / 2);
    else
        ScrollToRow(index / perRow - (rowsPerPage - 1) / 2);
}

// Only stores the mark and invalidates its area; OnPaint draws it. The previous mark is
// invalidated first, and with erase or an index out of range none replaces it.
void CFileListCtrl::DrawInsertMark(int index, bool after, bool erase)
{
    if (insertMarkShown && m_hWnd)
    {
        RECT old = insertMark;
        // The ticks at the ends reach beyond the line, so the area is widened by their length;
        // otherwise bits of them would stay on the screen.
        InflateRect(&old, kInsertMarkTick, kInsertMarkTick);
        InvalidateRect(&old, FALSE);
    }
    insertMarkShown = false;
    if (erase || index < 0 || index >= count)
        return;
    const RECT cell = GetItemRect(index);
    // One item a row: a line along the item's top or bottom; else along its
    // left or right edge.
    const bool rows = style == CFileListControllerBase::kStyleDetails || style == CFileListControllerBase::kStyleList ||
                      style == CFileListControllerBase::kStyleDetailsWithThumbnails;
    if (rows)
    {
        const int y = after ? cell.bottom - kInsertMarkWidth : cell.top;
        insertMark = RECT{cell.left, y, cell.right, y + kInsertMarkWidth};
    }
    else
    {
        const int x = after ? cell.right - kInsertMarkWidth : cell.left;
        insertMark = RECT{x, cell.top, x + kInsertMarkWidth, cell.bottom};
    }
    insertMarkShown = true;
    if (m_hWnd)
    {
        RECT shown = insertMark;
        InflateRect(&shown, kInsertMarkTick, kInsertMarkTick);
        InvalidateRect(&shown, FALSE);
    }
}

// Leaves exactly this item selected when the index is valid, and makes it the fixed end of a later
// Shift range.
void CFileListCtrl::FocusAndSelectOnly(int index)
{
    DeselectAll();
    SetFocusItem(index, true);
    anchor = index;
}

// ---- keyboard ---------------------------------------------------------------------------

int CFileListCtrl::NavigationTarget(int key, int a, int n, int r, int p, bool filmstrip)
{
    // Called with the current item, the count, the items per row and the rows per page. -1 means
    // that the key doesn't navigate or the list is empty; a move blocked at an edge returns the
    // current item instead.
    if (n <= 0)
        return -1;
    switch (key)
    {
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_LEFT: return a > 0 ? a - 1 : a;
    case VK_RIGHT: return a < n - 1 ? a + 1 : a;
    case VK_UP: return a - r >= 0 && !filmstrip ? a - r : a;
    case VK_DOWN: return !filmstrip && a + r < n ? a + r : a;
    // The page keys go to the end of the list when a full page doesn't fit. With 25 items, 4 per
    // row and 3 rows, Page Up goes from 20 to 8 but from 5 to 0, and Page Down from 5 to 17 but
    // from 20 to 24. In a filmstrip they go straight to the ends.
    case VK_PRIOR: return a - p * r >= 0 && !filmstrip ? a - p * r : 0;
    case VK_NEXT: return !filmstrip && a + p * r < n ? a + p * r : n - 1;
    default: return -1;
    }
}

// Also carries out the move, not only finds it: the focus goes to the target, which is selected
// alone unless Shift or Ctrl is held. Ctrl moves just the focus, and Shift leaves the selection to
// ExtendSelection. A focus of -1 counts as item 0 but differs from it, so Left then focuses and
// selects item 0.
int CFileListCtrl::GetNavigationTarget(int key, int from)
{
    const int target = NavigationTarget(key, std::max(from, 0), count, perRow, rowsPerPage, controller->IsFilmstrip());
    if (target < 0)
        return target;
    if (target != from)
    {
        if (!Held(VK_SHIFT) && !Held(VK_CONTROL))
        {
            DeselectAll();
            SelectItem(target, true);
        }
        const int old = focus;
        focus = target;
        RedrawItem(old, false);
        RedrawItem(target, false);
    }
    EnsureVisible(target);
    return target;
}

// Without Shift it only sets the anchor. With Shift it selects from the anchor to the index and,
// unless Ctrl is held, clears the rest. The anchor stays, so a range can turn round: from anchor
// 3, going to 7 selects 3 to 7, and then to 1 selects 1 to 3.
BOOL CFileListCtrl::ExtendSelection(int index)
{
    index = std::max(index, 0);
    if (!Held(VK_SHIFT))
    {
        anchor = index;
        return FALSE;
    }
    const int lo = std::min(anchor, index), hi = std::max(anchor, index);
    for (int i = 0; i < count; ++i)
    {
        if (i >= lo && i <= hi)
            SelectItem(i, true);
        else if (!Held(VK_CONTROL))
            SelectItem(i, false);
    }
    return TRUE;
}

void CFileListCtrl::OnKeyDown(UINT key)
{
    if (key == VK_F2 && focus >= 0)
    {
        EditLabel(focus);
        return;
    }
    if (key == VK_RETURN)
    {
        controller->OpenFocusedItem();
        return;
    }
    // The virtual key of a letter is its capital, whatever the state of Caps Lock.
    if (key == u'A' && Held(VK_CONTROL))
    {
        controller->SelectAll();
        return;
    }
    if (key == VK_DELETE)
    {
        controller->DeleteSelection();
        return;
    }
    if (key == VK_APPS || (key == VK_F10 && Held(VK_SHIFT)))
    {
        ShowContextMenuFromKeyboard();
        return;
    }
    // The commands above return first; a key left over is tried as navigation. The focus moves
    // before the range is extended, and a key that doesn't navigate leaves the anchor alone.
    const int target = GetNavigationTarget(static_cast<int>(key), focus);
    if (target >= 0)
        ExtendSelection(target);
}

int CFileListCtrl::FindLabel(const std::function<std::u16string(int)>& label, int n, int start,
                             const std::u16string& text)
{
    if (n <= 0 || text.empty())
        return -1;
    // Brings any start into 0 to n - 1. The remainder of a negative number is negative in C++, so
    // with 10 items -1 becomes 9, and 10 becomes 0.
    start = ((start % n) + n) % n;
    // Visits each item once, the start first, and goes on from the beginning after the last.
    for (int k = 0; k < n; ++k)
    {
        const int i = (start + k) % n;
        if (BeginsWithNoCase(label(i), text))
            return i;
    }
    return -1;
}

void CFileListCtrl::OnChar(WCHAR character)
{
    if (character == u' ' || character < 0x20)
        return;
    typed.push_back(character);
    // Setting the same timer again restarts it, so the typed text is cleared only after a pause,
    // not at a fixed time after its first character.
    SetTimer(kTypeAheadTimer, kTypeAheadMs, nullptr);
    // The first character looks past the focused item, so it moves on to the next match. Further
    // ones start at the item itself: when "b" from item 4 led to item 7, "ba" tries 7 again before
    // the others.
    const int start = std::max(focus, 0) + (typed.size() == 1 ? 1 : 0);
    const int match = FindLabel([this](int i) { return Text(controller->GetItemLabel(i)); }, count, start, typed);
    if (match >= 0)
        FocusAndSelectOnly(match);
}

// ---- mouse ---------------------------------------------------------------------------------

void CFileListCtrl::OnRightButtonDown(POINT point)
{
    if (labelEditor.IsOpen())
        EndLabelEdit(TRUE);
    ::SetFocus(m_hWnd);
    // A click on a selected item keeps the whole selection for the menu, and only the focus moves.
    // An unselected item becomes the only one selected; empty space changes nothing. The menu
    // itself opens when the button is released.
    const int index = HitTestItem(point);
    if (index >= 0 && !IsSelected(index))
        FocusAndSelectOnly(index);
    else if (index >= 0)
        SetFocusIndex(index);
}

void CFileListCtrl::ShowContextMenuAt(POINT client)
{
    controller->ShowContextMenu(client);
}

void CFileListCtrl::ShowContextMenuFromKeyboard()
{
    // Near the top left corner when the focused item is scrolled out of sight or there is none.
    POINT at{kLabelTextMargin, kLabelTextMargin};
    if (focus >= 0 && IsItemVisible(focus))
    {
        const RECT r = GetItemRect(focus);
        at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    ShowContextMenuAt(at);
}

void CFileListCtrl::OnLeftButtonDown(POINT point)
{
    // A click during renaming only ends the edit, keeping the new name; it doesn't select the item
    // under it.
    if (labelEditor.IsOpen())
    {
        EndLabelEdit(TRUE);
        ::SetFocus(m_hWnd);
        return;
    }
    ::SetFocus(m_hWnd);
    const int index = HitTestItem(point);
    // Forgets an earlier press, so that a press on empty space, or one the controller takes, can't
    // lead to a drag.
    pressIndex = -1;
    selectOnRelease = false;
    if (index < 0)
    {
        if (!Held(VK_CONTROL))
            DeselectAll();
        return;
    }
    // The controller is asked first; a press it takes for itself changes neither the selection nor
    // the focus here.
    if (controller->OnItemPressed(index, point, GetItemRect(index)))
    {
        RedrawItem(index, false);
        return;
    }
    if (controller->CanDragItems())
    {
        pressIndex = index;
        pressAt = point;
        // A press on a selection may drag all of it: the click chooses the
        // item alone only as the button is released.
        if (IsSelected(index) && !Held(VK_SHIFT) && !Held(VK_CONTROL))
        {
            // OnLeftButtonUp makes the item the only one selected, unless OnMouseMoveWithButton
            // has started a drag and cleared this. The focus moves at once.
            selectOnRelease = true;
            const int old = focus;
            focus = index;
            RedrawItem(old, false);
            RedrawItem(index, false);
            return;
        }
    }
    if (IsThumbnailFamily() && style != CFileListControllerBase::kStyleDetailsWithThumbnails &&
        controller->AreLabelsShown() && IsSelected(index) && focus == index)
    {
        // A plain press on a selected item has already returned above when items can be dragged.
        // Where they can't, a press on the label of the focused and selected item starts renaming.
        int w = 0, h = 0;
        controller->GetThumbSize(w, h);
        const RECT cell = GetItemRect(index);
        if (painter.HitTest(point, POINT{cell.left, cell.top}, w, h, PainterMode(), nullptr) == CThumbnail::kHitLabel)
        {
            EditLabel(index);
            return;
        }
    }
    if (Held(VK_SHIFT))
    {
        // The anchor stays where it is and only the focus follows the click, so the next Shift
        // click measures from the same item.
        ExtendSelection(index);
        const int old = focus;
        focus = index;
        RedrawItem(old, false);
        RedrawItem(index, false);
        return;
    }
    if (Held(VK_CONTROL))
    {
        // Toggles this item alone; it becomes the anchor even when the click took it out of the
        // selection.
        SelectItem(index, !IsSelected(index));
        const int old = focus;
        focus = index;
        anchor = index;
        RedrawItem(old, false);
        RedrawItem(index, false);
        return;
    }
    FocusAndSelectOnly(index);
}

// ---- renaming --------------------------------------------------------------------------------

BOOL CFileListCtrl::EditLabel(int index)
{
    // One label is edited at a time; a request during an open edit is refused rather than ending
    // it.
    if (index < 0 || index >= count || labelEditor.IsOpen())
        return FALSE;
    const bool thumbnails = style == CFileListControllerBase::kStyleThumbnails ||
                            style == CFileListControllerBase::kStyleTiles;
    if (thumbnails && !controller->AreLabelsShown())
        return FALSE;
    if (!controller->CanRenameItem(index))
        return FALSE;
    // Must come before the rectangle is taken, as scrolling moves the item.
    EnsureVisible(index);
    RECT r = GetItemRect(index);
    if (thumbnails)
    {
        int w = 0, h = 0;
        controller->GetThumbSize(w, h);
        // The painter gives the label's place within a cell, so it is shifted to where the cell is
        // now.
        RECT label = painter.GetLabelRect(w, h, PainterMode());
        OffsetRect(&label, r.left, r.top);
        r = label;
    }
    if (!labelEditor.Open(m_hWnd, r, Text(controller->GetItemLabel(index)), Text(controller->GetItemPath(index)),
                          kEndLabelEditMessage))
        return FALSE;
    // EndLabelEdit renames this item, not the focused one, as the focus may move while the editor
    // is open.
    editing = index;
    return TRUE;
}

// Returns TRUE only after a successful rename. An empty text counts as cancelling. The index is
// taken and reset before Rename runs, so messages handled meanwhile find no edit in progress.
BOOL CFileListCtrl::EndLabelEdit(BOOL commit)
{
    if (!labelEditor.IsOpen())
        return FALSE;
    const std::u16string text = labelEditor.Close();
    const int index = editing;
    editing = -1;
    if (!commit || text.empty() || index < 0)
        return FALSE;
    if (!CLabelEditor::Rename(*controller, index, text, m_hWnd))
    {
        // The timer's handler edits the focused item, so the focus has to be on this one. Waiting
        // for the timer lets this call finish first; the editor then opens with the item's present
        // label, not the rejected text.
        focus = index;
        SetTimer(kReopenEditorTimer, kReopenEditorMs, nullptr);
        return FALSE;
    }
    RedrawItem(index, false);
    return TRUE;
}

// ---- requests ---------------------------------------------------------------------------------

RequestObjectBase* CFileListCtrl::HandleRequest(GUID request)
{
    // The caller receives a raw pointer and takes ownership of the answer. For the focused entry
    // there is an answer even when none has the focus, with its entry left unset.
    if (request == kRequestFocusedEntry)
    {
        auto answer = std::make_unique<RequestObjectIDirEntry>();
        DirEntryRefCountPtr entry = controller->GetEntry(focus);
        if (!entry.IsNull())
            answer->entry = CIDirEntryRefCountPtr(entry.Get());
        return answer.release();
    }
    if (request == kRequestSelectedEntries)
    {
        const std::vector<int> chosen = GetSelectedIndices();
        // No selection gives no answer at all. Otherwise the table can hold fewer entries than are
        // selected, since an index without an entry is skipped.
        if (chosen.empty())
            return nullptr;
        auto table = std::make_unique<CIDirRefTable>();
        for (int index : chosen)
        {
            DirEntryRefCountPtr entry = controller->GetEntry(index);
            if (!entry.IsNull())
                table->Add(CIDirEntryRefCountPtr(entry.Get()));
        }
        auto answer = std::make_unique<RequestObjectIDirRefTable>();
        answer->SetTable(table.release());
        return answer.release();
    }
    return nullptr;
}

// ---- painting --------------------------------------------------------------------------------

int CFileListCtrl::GetDrawFlags(int index)
{
    int flags = 0;
    if (IsSelected(index))
        flags |= CThumbnail::kSelected;
    if (index == focus)
        flags |= CThumbnail::kFocused;
    if (::GetFocus() == m_hWnd)
        flags |= CThumbnail::kListHasFocus;
    // Folders get the drawn folder with their picture inside.
    DirEntryRefCountPtr entry = controller->GetEntry(index);
    if (!entry.IsNull() && entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE))
        flags |= CThumbnail::kFolderPicture;
    return flags;
}

void CFileListCtrl::OnMouseMoveWithButton(POINT point)
{
    if (pressIndex < 0 || !controller->CanDragItems())
        return;
    // Within the system's drag distance on both axes it is still a click; going beyond it on
    // either axis starts the drag.
    if (std::abs(point.x - pressAt.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
        std::abs(point.y - pressAt.y) <= ::GetSystemMetrics(SM_CYDRAG))
        return;
    // Cleared before the drag begins, so that neither a further move starts a second one nor the
    // release reduces the selection to one item. The controller gets the point of the press, where
    // the dragged item was.
    pressIndex = -1;
    selectOnRelease = false;
    controller->OnBeginDrag(pressAt);
}

void CFileListCtrl::OnLeftButtonUp()
{
    // The list may have shrunk since the press, hence the check against the count.
    if (selectOnRelease && pressIndex >= 0 && pressIndex < count)
        FocusAndSelectOnly(pressIndex);
    pressIndex = -1;
    selectOnRelease = false;
}

void CFileListCtrl::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    const COLORREF background = GetSchemeColor<6>();
    const COLORREF selection = ::GetFocus() == m_hWnd ? GetSchemeColor<10>() : GetSchemeColor<11>();
    // Fills the whole background because WM_ERASEBKGND leaves it alone. BeginPaint limits drawing
    // to the invalid region, so other cells aren't touched.
    FillSolid(dc, client, background);
    SetBkMode(dc, TRANSPARENT);
    if (count == 0)
    {
        WCHAR message[256] = {};
        if (LoadStringW(AfxGetResourceHandle(), kEmptyListText, message, 256) > 0)
        {
            RECT band{client.left, client.top + kEmptyMessageTop, client.right, client.bottom};
            SetTextColor(dc, GetSchemeColor<7>());
            DrawTextW(dc, message, -1, &band, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        }
        // BeginPaint needs its EndPaint on this early return as well; otherwise the area would
        // stay invalid and WM_PAINT would keep coming.
        EndPaint(m_hWnd, &ps);
        return;
    }
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    const int first = GetTopIndex();
    // One more than the whole columns, for the one cut off at the right edge; GetVisibleRows
    // already includes the partial row. The last index is then limited by the count.
    const int shown = singleRow ? visibleColumns + 1 : GetVisibleRows() * perRow;
    const int last = std::min(count - 1, first + shown - 1);
    for (int i = first; i <= last; ++i)
    {
        const RECT cell = GetItemRect(i);
        // Cells outside the invalid area are skipped before the controller is asked for their
        // label and entry, which keeps the redraw of one item cheap.
        RECT dirty{};
        if (!IntersectRect(&dirty, &cell, &ps.rcPaint))
            continue;
        const std::u16string label = Text(controller->GetItemLabel(i));
        const int flags = GetDrawFlags(i);
        if (IsThumbnailFamily())
        {
            const int mode = PainterMode();
            if (mode == CThumbnail::kModeDetailsRow)
            {
                // The picture cell, then the label beside it.
                const RECT row{cell.left, cell.top, client.right, cell.bottom};
                FillSolid(dc, row, IsSelected(i) ? selection : background);
                // Without the focus flag and the label, since the text is drawn beside the picture
                // just below.
                painter.DrawItem(dc, mode, i, 0, w, h, cell, UINT(flags & ~CThumbnail::kFocused), -1, nullptr);
                RECT text{cell.right + kLabelTextMargin, cell.top, client.right, cell.bottom};
                SetTextColor(dc, IsSelected(i) ? GetSchemeColor<12>() : GetSchemeColor<7>());
                DrawTextW(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            }
            else
            {
                painter.DrawItem(dc, mode, i, 0, w, h, cell, UINT(flags), -1, label.c_str());
            }
            // After the item, so that the controller's drawing lies on top of the picture.
            controller->DrawItemOverlay(dc, i, cell);
        }
        else
        {
            const RECT row{cell.left, cell.top, cell.right, cell.bottom};
            if (IsSelected(i))
                FillSolid(dc, row, selection);
            RECT text{row.left + kLabelTextMargin, row.top, row.right, row.bottom};
            SetTextColor(dc, IsSelected(i) ? GetSchemeColor<12>() : GetSchemeColor<7>());
            DrawTextW(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            if (i == focus)
                DrawFocusRect(dc, &row);
        }
    }
    // Drawn after all the cells, because the mark lies within a cell and its ticks reach into the
    // neighbours.
    if (insertMarkShown)
    {
        // The line with short ticks across its two ends.
        const COLORREF ink = GetSchemeColor<7>();
        const RECT& m = insertMark;
        FillSolid(dc, m, ink);
        // The shape tells the direction: a mark wider than high is a line between rows and gets
        // upright ticks, the other kind gets level ones.
        const bool across = m.right - m.left > m.bottom - m.top;
        const int t = kInsertMarkTick;
        const RECT ends[2] = {
            across ? RECT{m.left, m.top - t, m.left + kInsertMarkWidth, m.bottom + t}
                   : RECT{m.left - t, m.top, m.right + t, m.top + kInsertMarkWidth},
            across ? RECT{m.right - kInsertMarkWidth, m.top - t, m.right, m.bottom + t}
                   : RECT{m.left - t, m.bottom - kInsertMarkWidth, m.right + t, m.bottom},
        };
        for (const RECT& end : ends)
            FillSolid(dc, end, ink);
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CFileListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased; OnPaint fills it, and erasing it here too would cause
        // flicker.
        return 1;
    case WM_SIZE:
        // The new geometry comes first, then the count and scroll range that depend on it, and
        // only then can the focused item be brought back into view.
        RecalcLayout();
        RefreshItemCount();
        EnsureVisible(focus);
        Invalidate();
        return 0;
    case WM_GETDLGCODE:
        // In a dialog, the arrow keys, Enter and Tab would otherwise go to the dialog's own
        // handling.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        // Told after every key press, even one that changed nothing in the selection.
        if (controller)
            controller->OnListSelectionChanged();
        return 0;
    case WM_CHAR:
        OnChar(static_cast<WCHAR>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        RelayToInfoTip(message, wParam, lParam);
        OnLeftButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (controller)
            controller->OnListSelectionChanged();
        return 0;
    case WM_MOUSEMOVE:
        // The tip is moved to the item under the pointer before the tooltip sees the message, so
        // that it judges the move by the current item.
        UpdateInfoTipTool(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        RelayToInfoTip(message, wParam, lParam);
        if (wParam & MK_LBUTTON)
            OnMouseMoveWithButton(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_LBUTTONUP:
        OnLeftButtonUp();
        if (controller)
            controller->OnListSelectionChanged();
        break;
    case WM_NOTIFY:
        if (tip && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == tip &&
            reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW)
        {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // A member buffer, because the tooltip reads the text after this handler has returned.
            // The structure's own szText is short and serves just for the empty text, with which
            // no tip appears.
            tipText.assign(kInfoTipChars, 0);
            info->szText[0] = 0;
            info->lpszText = info->szText;
            if (tipItem >= 0 && controller->GetInfoTipText(tipItem, tipText.data(), kInfoTipChars) > 0)
                info->lpszText = tipText.data();
            return 0;
        }
        break;
    case WM_RBUTTONDOWN:
        RelayToInfoTip(message, wParam, lParam);
        OnRightButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_RBUTTONUP:
        // Returning 0 keeps the message from the default procedure, which would answer it with
        // WM_CONTEXTMENU and open the menu a second time.
        ShowContextMenuAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CONTEXTMENU:
        // From the keyboard (-1, -1) or sent by another window.
        if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1)
        {
            ShowContextMenuFromKeyboard();
        }
        else
        {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // WM_CONTEXTMENU carries screen coordinates, the button messages client ones.
            ScreenToClient(&at);
            ShowContextMenuAt(at);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // F10 arrives as a system key, so Shift+F10 is caught here and not in WM_KEYDOWN.
        if (wParam == VK_F10 && Held(VK_SHIFT))
        {
            ShowContextMenuFromKeyboard();
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click comes as this message instead of WM_LBUTTONDOWN; the
        // first one has already moved the focus to the item.
        if (HitTestItem(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0)
            controller->OpenFocusedItem();
        return 0;
    case WM_MOUSEWHEEL:
        // Turning the wheel away from the user gives a positive delta and goes back: a delta of
        // 240 is two steps of 120, so two rows up, or two columns left in a single row.
        if (singleRow)
            ScrollToColumn(leftColumn - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        else
            ScrollToRow(topRow - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case WM_HSCROLL:
        switch (LOWORD(wParam))
        {
        case SB_LINELEFT: ScrollToColumn(leftColumn - 1); break;
        case SB_LINERIGHT: ScrollToColumn(leftColumn + 1); break;
        case SB_PAGELEFT: ScrollToColumn(leftColumn - visibleColumns); break;
        case SB_PAGERIGHT: ScrollToColumn(leftColumn + visibleColumns); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollToColumn(HIWORD(wParam)); break;
        default: break;
        }
        return 0;
    case WM_VSCROLL:
        switch (LOWORD(wParam))
        {
        case SB_LINEUP: ScrollToRow(topRow - 1); break;
        case SB_LINEDOWN: ScrollToRow(topRow + 1); break;
        case SB_PAGEUP: ScrollToRow(topRow - rowsPerPage); break;
        case SB_PAGEDOWN: ScrollToRow(topRow + rowsPerPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollToRow(HIWORD(wParam)); break;
        default: break;
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (focus >= 0)
            RedrawItem(focus, false);
        break;
    case WM_TIMER:
        if (wParam == kTypeAheadTimer)
        {
            // A timer repeats until it is killed, so each one here is stopped at its first tick.
            KillTimer(kTypeAheadTimer);
            typed.clear();
            return 0;
        }
        if (wParam == kReopenEditorTimer)
        {
            KillTimer(kReopenEditorTimer);
            EditLabel(focus);
            return 0;
        }
        break;
    case kResetItemCountMessage:
        ResetItemCount(0);
        return 0;
    case kEndLabelEditMessage:
        // The label editor sends this when it is done; a nonzero wParam keeps the new text.
        EndLabelEdit(wParam != 0);
        return 0;
    case WM_THUMBNAIL_READY:
        // lParam holds an id and not an index, so the controller has to find the item it stands
        // for.
        controller->RefreshItemById(static_cast<LONG>(lParam));
        return 0;
    case WM_ENTRY_NO_PICTURE:
        controller->OnEntryNoPicture(static_cast<LONG>(lParam));
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
