/*
 * Shows the controller's entries as a list with optional groups, on top of CGroupingListCtrl.
 * Filling builds m_rows, where group headers and items share one numbering, and positionRows,
 * which maps flat item positions to rows; the controller mostly speaks in positions or in group
 * and item pairs, and this class translates. When the visible rows change, thumbnails are
 * requested and the ranges in view are left under rangeLock for TakeVisibleRanges. Selection
 * syncing, type-ahead and click-to-rename finish later, through posted messages and timers that
 * return to WindowProc. CreateList has to run first, as it makes the fonts, columns, drag target
 * and tooltip.
 */
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"

#include "Platform/windows/DragDrop.h"
#include "AdvancedFileListSupport.h"

#include "Common/items/DirEntry.h"
#include "Common/foundation/Bitmaps.h"
#include "Common/items/GroupTable.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/SnakeCtrl.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Window.h"
#include "Common/foundation/AppWindowRoutines.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <algorithm>

using namespace advancedlist;

namespace
{
// The list's answers to drags over it, which its controller gives.
class ListDropTarget : public win::DragTarget
{
public:
    explicit ListDropTarget(CFileListController& controller) : controller(controller) {}
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override
    {
        return static_cast<DWORD>(controller.DragOver(data, keyState, client, allowed));
    }
    void DragLeave() override { controller.DragLeave(); }
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) override
    {
        return static_cast<DWORD>(controller.Drop(data, keyState, client, effect, allowed));
    }

private:
    // Held by reference, so the controller has to outlive the registration, which lasts until
    // WM_DESTROY revokes it.
    CFileListController& controller;
};
} // namespace

CAdvancedFileListCtrl::CAdvancedFileListCtrl(CFileListController* owner) : controller(owner)
{
    InitializeCriticalSection(&rangeLock);
}

// The list's window goes while this body runs, so that WM_DESTROY still reaches this class's
// WindowProc, which needs the controller and the members. The fonts go after the windows that may
// use them, and the lock goes last.
CAdvancedFileListCtrl::~CAdvancedFileListCtrl()
{
    if (tip && IsWindow(tip))
        ::DestroyWindow(tip);
    if (busyBar && busyBar->m_hWnd)
        busyBar->DestroyWindow();
    busyBar.reset();
    if (m_hWnd)
        DestroyWindow();
    for (HFONT f : {secondFont, baseFont, boldFont})
        if (f)
            DeleteObject(f);
    DeleteCriticalSection(&rangeLock);
}

// Returns FALSE only when the window itself can't be made; without a tooltip the list still works,
// since the tip code checks for a null tip.
BOOL CAdvancedFileListCtrl::CreateList(CWnd* parent, UINT id, const RECT& rect)
{
    if (!Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    // The fonts come before ApplyViewStyle, because measuring the cells depends on the fonts and
    // the line height that MakeFonts hands to the painter.
    MakeFonts();
    SetAnimate(FALSE);
    SetColors(GetSchemeColor<6>(), GetSchemeColor<7>(), GetSchemeColor<10>(), GetSchemeColor<10>());
    if (GetHeaderCtrl().m_hWnd)
        GetHeaderCtrl().ModifyStyle(0, HDS_FLAT);
    InitColumns();
    const std::vector<int>& order = controller->GetColumnOrder();
    // A stored order is used only when it has one entry for each column; otherwise the order from
    // InitColumns stays.
    if (controller->GetColumnCount() > 0 && static_cast<int>(order.size()) == controller->GetColumnCount())
        SetColumnOrder(static_cast<int>(order.size()), order.data());
    ApplyViewStyle();
    // Every drag over the list, this program's and other programs', goes to
    // the controller.
    dropTarget = std::make_unique<ListDropTarget>(*controller);
    // The registration gets a bare pointer, so the dropTarget member has to keep the object alive
    // until the window is destroyed.
    win::RegisterDragTarget(m_hWnd, dropTarget.get());
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                          0, m_hWnd, nullptr, nullptr, nullptr);
    if (tip)
        ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, CFileListCtrl::kInfoTipWidth);
    return TRUE;
}

// Keeps at most one tool in the tooltip, for the item or collapsed header under the point. tipItem
// holds a flat position and tipHeader a row; at most one of them is not -1.
void CAdvancedFileListCtrl::UpdateInfoTipTool(POINT client)
{
    if (!tip)
        return;
    CPoint point(client);
    int row = -1, kind = 0, part = 0;
    CGroupingListCtrl::HitTest(point, row, kind, part, FALSE);
    int index = kind == kRowItem ? PositionOfRow(row) : -1;
    // A collapsed group's header tells its name and count.
    int header = kind == kRowGroup && RowInRange(row) && !m_rows[row].expanded ? row : -1;
    const BOOL shiftHeld = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // With both at -1 the code below removes the current tool and adds none, so no tip can appear
    // during a rename or while tips are switched off.
    if (labelEditor.IsOpen() || !controller->GetShowInfoTips() || (controller->GetShowPopupsWithShift() && !shiftHeld))
        index = header = -1;
    // Still over the same item or header: the tool stays, as adding it again would start the
    // tooltip's delay anew.
    if (index == tipItem && header == tipHeader)
        return;
    controller->HideInfoTip();
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    if (tipItem >= 0 || tipHeader >= 0)
    {
        // The id has to be built from the old values, before they are overwritten below. The item
        // at position 4 has id 5; headers count from kGroupTipTool.
        tool.uId = tipItem >= 0 ? UINT_PTR(tipItem) + 1 : kGroupTipTool + UINT_PTR(tipHeader);
        ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    tipItem = index;
    tipHeader = header;
    if (index < 0 && header < 0)
        return;
    // A tool of its own for each item and header, so that moving on shows
    // the next tip.
    CRect box;
    GetRowRect(index >= 0 ? RowOfPosition(index) : header, box, TRUE);
    tool.uId = index >= 0 ? UINT_PTR(index) + 1 : kGroupTipTool + UINT_PTR(header);
    tool.rect = box;
    // The text is fetched only when the tip is about to show, through TTN_GETDISPINFOW in
    // HandleNotify.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Gives the group's name, a line break and the item count, or an empty text for a row that is no
// header.
std::u16string CAdvancedFileListCtrl::GetGroupTipText(int row)
{
    if (!RowInRange(row) || m_rows[row].kind != kRowGroup)
        return {};
    const int count = m_rows[row].itemCount;
    WCHAR counted[kInfoTipCountChars] = {};
    // The loaded text is a format that takes the count. The result has to fit kInfoTipCountChars
    // with its terminator, because swprintf_s does not shorten it.
    swprintf_s(counted, LoadListText(count == 1 ? kOneItemText : kItemsText).c_str(), count);
    return Text(controller->GetGroupName(m_rows[row].groupLink)) + u"\n" + counted;
}

// The tool is added without TTF_SUBCLASS, so the tooltip learns of the mouse only from the
// messages passed on here.
void CAdvancedFileListCtrl::RelayToInfoTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!tip)
        return;
    MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
    ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// Derives the three fonts from the list's font. It expects the font members to be empty, as it
// overwrites them without deleting what they held.
void CAdvancedFileListCtrl::MakeFonts()
{
    HFONT from = GetListFont() ? GetListFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    GetObjectW(from, sizeof lf, &lf);
    baseFont = CreateFontIndirectW(&lf);
    LOGFONTW second = lf;
    if (second.lfHeight != 0)
        ++second.lfHeight; // one pixel smaller for the usual negative heights
    secondFont = CreateFontIndirectW(&second);
    LOGFONTW bold = lf;
    bold.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirectW(&bold);
    CClientDC dc(this);
    HGDIOBJ old = dc.SelectObject(baseFont);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.m_hDC, &tm);
    // The old font goes back before the DC is released, so that baseFont is not left selected in
    // it.
    dc.SelectObject(old);
    if (tm.tmHeight > 0)
        lineHeight = tm.tmHeight;
    // Comes last, because it copies the fonts and the line height into the painter's layout.
    SetThumbGamma();
}

int CAdvancedFileListCtrl::Style() const { return controller->GetStyle(); }

// Details, list and icons also get kModeThumbnails, so the result does not tell whether the style
// draws thumbnails.
int CAdvancedFileListCtrl::PainterMode() const
{
    switch (Style())
    {
    case CFileListControllerBase::kStyleTiles: return CThumbnail::kModeTiles;
    case CFileListControllerBase::kStyleDetailsWithThumbnails: return CThumbnail::kModeDetailsRow;
    default: return CThumbnail::kModeThumbnails;
    }
}

// Maps a style to the view mode number of CGroupingListCtrl. Other code here tests these numbers
// directly: 1 and 4 are the modes with columns, 0 and 5 those with thumbnails or tiles.
int CAdvancedFileListCtrl::BaseModeOfStyle(int style, BOOL filmstrip)
{
    switch (style)
    {
    case CFileListControllerBase::kStyleDetails: return 1;
    case CFileListControllerBase::kStyleList: return 2;
    case CFileListControllerBase::kStyleIcons: return 3;
    case CFileListControllerBase::kStyleDetailsWithThumbnails: return 4;
    default: return filmstrip ? 5 : 0; // thumbnails and tiles
    }
}

// ---- filling -------------------------------------------------------------------------------------

void CAdvancedFileListCtrl::FillFromGroupTable(CGroupTable& groups)
{
    UpdateInfoTipTool(POINT{-1, -1}); // the items move under the pointer
    DeleteAllItems();
    const BOOL grouped = groups.IsGrouped();
    const int groupCount = groups.GetGroupCount();
    int items = 0;
    for (int g = 0; g < groupCount; ++g)
        items += groups.GetGroupEntryCount(g, TRUE);
    m_grouping = grouped;
    m_groupCount = grouped ? groupCount : 0;
    m_itemCount = items;
    // Each group adds a header row before its items. Groups of 2 and 3 items give 7 rows: headers
    // at 0 and 3, items at 1, 2, 4, 5 and 6.
    m_rowCount = items + m_groupCount;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    if (items == 0)
    {
        // Without items the headers are dropped too, and HandlePaint takes a row count of 0 as the
        // sign to show the empty message.
        m_rowCount = 0;
        positionRows.clear();
        RecalcLayout(client.Width(), client.Height(), TRUE);
        UpdateScrollBars();
        UpdateVisibleRange(0, TRUE);
        RedrawClient();
        return;
    }
    m_rows.SetSize(m_rowCount, /*growBy=*/10);
    int row = 0;
    for (int g = 0; g < groupCount; ++g)
    {
        const int count = groups.GetGroupEntryCount(g, TRUE);
        const int header = row;
        if (grouped)
        {
            CWideString name;
            groups.GetGroupName(g, name);
            const std::u16string text = Text(name);
            Item_Tag& h = m_rows[row++];
            h = Item_Tag{};
            h.kind = kRowGroup;
            // groupLink has two meanings: in a header it is the group's index in the table, in an
            // item it is the row of the item's header.
            h.groupLink = g;
            h.itemIndex = -1;
            h.shown = 1;
            h.itemCount = count;
            h.groupOrdinal = g;
            // Collapsed groups are found again by name, because a group's index can differ from
            // one fill to the next.
            h.expanded = std::find(collapsedNames.begin(), collapsedNames.end(), text) == collapsedNames.end();
        }
        for (int i = 0; i < count; ++i)
        {
            Item_Tag& t = m_rows[row];
            t = Item_Tag{};
            t.kind = kRowItem;
            // Within groups the index restarts at 0 after each header. Without groups it equals
            // the row, since there are no headers to count.
            t.itemIndex = grouped ? i : row;
            t.groupLink = grouped ? header : 0;
            t.shown = 1;
            ++row;
        }
    }
    // Has to follow the loop above, since the positions are read from the finished rows.
    RebuildPositions();
    SetFocusItem(0);
    if (RecalcLayout(client.Width(), client.Height(), TRUE))
    {
        UpdateScrollBars();
        UpdateVisibleRange(0, TRUE);
        RedrawClient();
    }
    // Only marks the summary as out of date; the next ProcessIdle refreshes it.
    selectionPending = TRUE;
    // The remembered names serve one fill. Left in place, they would collapse the same groups
    // again in a later, unrelated fill.
    collapsedNames.clear();
}

// Lists the item rows in ascending order, which the binary search in PositionOfRow relies on.
// Items of collapsed groups are included, so collapsing a group does not renumber the positions.
void CAdvancedFileListCtrl::RebuildPositions()
{
    positionRows.clear();
    positionRows.reserve(static_cast<size_t>(m_itemCount));
    for (int r = 0; r < m_rowCount; ++r)
        if (m_rows[r].kind == kRowItem)
            positionRows.push_back(r);
}

// For headers at rows 0 and 3 of 7 rows, positionRows is {1, 2, 4, 5, 6}, so position 2 is row 4.
// A position out of range gives -1.
int CAdvancedFileListCtrl::RowOfPosition(int position) const
{
    if (position < 0 || position >= static_cast<int>(positionRows.size()))
        return -1;
    return positionRows[static_cast<size_t>(position)];
}

// The reverse of RowOfPosition. A header's row is not in the table and gives -1, which callers use
// to tell items from headers.
int CAdvancedFileListCtrl::PositionOfRow(int row) const
{
    auto it = std::lower_bound(positionRows.begin(), positionRows.end(), row);
    if (it == positionRows.end() || *it != row)
        return -1;
    return static_cast<int>(it - positionRows.begin());
}

BOOL CAdvancedFileListCtrl::ClearList()
{
    // A pending rename or open editor refers to a row that is about to go, so both end before the
    // items are deleted, and the typed name is dropped.
    KillTimer(kRenameTimer);
    if (labelEditor.IsOpen())
        EndRename(FALSE);
    KillTimer(kTypeAheadTimer);
    typeAhead.clear();
    // Reset together with the text it counts into; otherwise the first characters typed next would
    // pass as already looked up.
    typeAheadConsumed = 0;
    DeleteAllItems();
    positionRows.clear();
    RedrawAll(TRUE);
    // Comes after the rows are gone, so that the controller's map is built from the emptied list.
    controller->RebuildRowMap();
    return TRUE;
}

// Reads the current rows, so it has to run before FillFromGroupTable replaces them.
void CAdvancedFileListCtrl::RememberCollapsedGroups()
{
    if (!m_grouping)
        return;
    collapsedNames.clear();
    for (int r = 0; r < m_rowCount; ++r)
        if (m_rows[r].kind == kRowGroup && !m_rows[r].expanded)
            collapsedNames.push_back(Text(controller->GetGroupName(m_rows[r].groupLink)));
}

void CAdvancedFileListCtrl::ApplyViewStyle()
{
    // Taking the focus also ends an open label edit, as it does in HandleButtonDown.
    if (m_hWnd && IsWindowVisible())
        SetFocus();
    const int style = Style();
    SetViewMode(BaseModeOfStyle(style, controller->IsFilmstrip()));
    if (style == CFileListControllerBase::kStyleThumbnails || style == CFileListControllerBase::kStyleTiles ||
        style == CFileListControllerBase::kStyleDetailsWithThumbnails)
        UpdateCellSize();
    RedrawAll(TRUE);
}

void CAdvancedFileListCtrl::UpdateCellSize()
{
    const int style = Style();
    if (style != CFileListControllerBase::kStyleThumbnails && style != CFileListControllerBase::kStyleTiles &&
        style != CFileListControllerBase::kStyleDetailsWithThumbnails)
        return;
    int spaceX = 0, spaceY = 0;
    controller->GetThumbSpacing(spaceX, spaceY);
    // Only the vertical spacing is used, and it serves as the gap in both directions. It has to be
    // set before GetItemGap is read below.
    SetItemGap(spaceY);
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    const int gap = style == CFileListControllerBase::kStyleDetailsWithThumbnails ? 0 : GetItemGap();
    // The label goes below the thumbnail cell: the row holds both.
    const RECT cell = painter.GetCellWithLabel(w, h, PainterMode());
    // The gap is added on both sides: a cell of 100 by 120 with a gap of 8 takes 116 by 136.
    // Details with thumbnails use no gap, so their rows touch.
    SetItemSize(cell.right - cell.left + 2 * gap, cell.bottom - cell.top + 2 * gap);
}

// Hands the painter its whole layout and not just the gamma, so it also has to run after a change
// of fonts or line height.
void CAdvancedFileListCtrl::SetThumbGamma()
{
    painter.SetLayout(ThumbnailLayout{.settings = controller,
                                      .lineHeight = lineHeight,
                                      .textFont = secondFont,
                                      .labelFont = baseFont,
                                      .labelFontHeight = lineHeight - 1,
                                      .gamma = controller->GetDisplayGamma()});
}

// Only stores the values and does not repaint; an empty list already on screen shows them at its
// next paint.
void CAdvancedFileListCtrl::SetEmptyText(int messageId, int argumentId, int icon)
{
    emptyMessageId = messageId;
    emptyArgumentId = argumentId;
    emptyIcon = icon;
}

void CAdvancedFileListCtrl::GetThumbCellSize(SIZE& size)
{
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    size = SIZE{w, h};
}

// Unlike GetThumbCellSize, which returns the controller's thumbnail size as it is, this passes the
// size through the painter for the current style.
void CAdvancedFileListCtrl::GetCellSize(SIZE& size)
{
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    size = painter.GetCellSize(w, h, PainterMode());
}

// Turns a row into the group and item numbers the controller expects; the group is 0 when the list
// is not grouped. For a header or a row out of range the outputs stay untouched, so callers preset
// them to -1.
BOOL CAdvancedFileListCtrl::GetRowItem(int row, int& group, int& item) const
{
    if (!RowInRange(row) || Row(row).kind != kRowItem)
        return FALSE;
    item = Row(row).itemIndex;
    group = m_grouping ? GetItemGroup(row) : 0;
    return group >= 0;
}

void CAdvancedFileListCtrl::SelectRowAndShow(int row)
{
    if (!RowInRange(row))
        return;
    SelectItem(row, FALSE, FALSE);
    InvalidateChangedRows();
    // A wParam of -1 with lParam 1 makes SyncSelection go through the whole selection instead of a
    // single row.
    PostMessage(kSelectionMessage, static_cast<WPARAM>(-1), 1);
    SetFocusItem(row);
    EnsureVisible(row, FALSE);
}

// Moves to the next or previous item, or to the first one for other values of which. There is no
// wrap at either end: with nothing found, the selection stays as it was.
void CAdvancedFileListCtrl::SelectAdjacentItem(int which)
{
    int found = -1;
    if (which == kAdjacentNext)
    {
        // Headers and the items not shown are stepped over, so the search can cross into another
        // group.
        for (int r = GetFocusRow() + 1; r < m_rowCount && found < 0; ++r)
            if (m_rows[r].kind == kRowItem && m_rows[r].shown)
                found = r;
    }
    else if (which == kAdjacentPrevious)
    {
        for (int r = GetFocusRow() - 1; r >= 0 && found < 0; --r)
            if (m_rows[r].kind == kRowItem && m_rows[r].shown)
                found = r;
    }
    else if (m_rowCount > 0)
    {
        // In a grouped list row 0 is a header, so the first item is at row 1.
        found = m_grouping ? 1 : 0;
    }
    if (!RowInRange(found))
        return;
    ClearSelection();
    SelectItem(found, TRUE, TRUE);
    SetFocusItem(found);
    if (!IsRowFullyVisible(found))
        EnsureVisible(found, FALSE);
    InvalidateChangedRows();
    PostMessage(kSelectionMessage, static_cast<WPARAM>(-1), 1);
}

void CAdvancedFileListCtrl::RedrawAll(BOOL erase)
{
    if (!m_hWnd)
        return;
    // The window has WS_CLIPCHILDREN, so invalidating it does not reach the scroll bar, buttons
    // and header; each is invalidated on its own.
    if (GetVertBar().m_hWnd)
        GetVertBar().Invalidate(FALSE);
    for (int id = 1; id <= 3; ++id)
        if (CGroupingButton* b = GetNavButton(id); b && b->m_hWnd)
            b->Invalidate(FALSE);
    if (GetHeaderCtrl().m_hWnd)
        GetHeaderCtrl().Invalidate(FALSE);
    Invalidate(erase);
}

// Hands out the ranges once for each change and returns FALSE until OnVisibleRowsChanged has
// stored new ones. The lock keeps a caller on another thread from copying a half-built list.
BOOL CAdvancedFileListCtrl::TakeVisibleRanges(CVisibleRangeArray& out)
{
    win32::SectionLock hold(rangeLock);
    if (!rangesReady || visibleRanges.IsEmpty())
        return FALSE;
    out = visibleRanges;
    rangesReady = FALSE;
    return TRUE;
}

void CAdvancedFileListCtrl::ProcessIdle()
{
    if (selectionPending)
    {
        // Cleared before the call, so that a selection change made during the refresh is kept for
        // the next pass.
        selectionPending = FALSE;
        controller->RefreshSelectionSummary();
    }
    RunTypeAhead();
}

BOOL CAdvancedFileListCtrl::BuildCaptionText(int kind, int id, CString& out)
{
    std::u16string text = LoadListText(kCaptionPrefixText) + u" ";
    // The kind indexes kKindTexts directly, so the order of that table has to follow the kind
    // numbers.
    if (kind >= 0 && kind < static_cast<int>(std::size(kKindTexts)))
        text += LoadListText(kKindTexts[kind]);
    else if (kind == kKindCategory)
        text += LoadListText(kCaptionCategoryText);
    (void)id; // the catalog's category names reach the list with the category tree
    text += u".";
    out = text.c_str();
    return TRUE;
}

// ---- visible rows, thumbnails and selection -----------------------------------------------------

void CAdvancedFileListCtrl::OnVisibleRowsChanged()
{
    // Produces two results from the visible rows: runs of items by group, for the controller's
    // thumbnail requests, and ranges of flat positions for TakeVisibleRanges. A visible range that
    // is not valid leaves the earlier ranges in place.
    const int first = GetFirstVisibleRow();
    const int last = GetLastVisibleRow();
    if (!RowInRange(first) || !RowInRange(last))
        return;
    const int style = Style();
    if (style == CFileListControllerBase::kStyleThumbnails || style == CFileListControllerBase::kStyleTiles ||
        style == CFileListControllerBase::kStyleDetailsWithThumbnails)
    {
        std::vector<IntTriple_tag> runs;
        if (!m_grouping)
            runs.push_back(IntTriple_tag{0, first, last});
        else
        {
            const int lastItem = m_rows[last].kind == kRowItem ? m_rows[last].itemIndex : -1;
            // Gives the last item index to request in a header's group: the whole group, unless
            // the last visible row lies inside it. With the header at row 0, 5 items and row 3
            // last in view, the run ends at item 2.
            auto endOf = [&](int header) {
                const int groupEnd = m_rows[header].itemCount - 1;
                const int lastHeader = m_rows[last].kind == kRowItem ? m_rows[last].groupLink : -1;
                return header == lastHeader ? std::min(lastItem, groupEnd) : groupEnd;
            };
            int r = first;
            if (m_rows[r].kind == kRowItem)
            {
                // The view starts inside a group: the item's groupLink leads to the header row,
                // and the header's own groupLink gives the group's index.
                const int header = m_rows[r].groupLink;
                runs.push_back(IntTriple_tag{m_rows[header].groupLink, m_rows[r].itemIndex, endOf(header)});
                // Skips to the next header. Collapsed groups keep their rows, so the step holds
                // for them too: a header at row 3 with 3 items leads to row 7.
                r = header + m_rows[header].itemCount + 1;
            }
            while (r <= last && RowInRange(r))
            {
                const Item_Tag& h = m_rows[r];
                if (r == last)
                    break; // a header that is itself the last visible row
                if (h.expanded && h.itemCount > 0)
                    runs.push_back(IntTriple_tag{h.groupLink, 0, endOf(r)});
                r += h.itemCount + 1;
            }
        }
        if (!runs.empty())
        {
            CRect client;
            GetClientRect(&client);
            const CSize cell = CellSize();
            const BOOL oneAcross = GetViewMode() == 1 || GetViewMode() == 4;
            // Counts the whole cells that fit in the window, at least one each way. A client of
            // 800 by 600 with cells of 200 by 150 gives 4 by 4, so 16 are passed as one screenful.
            const int down = std::max(1, cell.cy > 0 ? static_cast<int>(client.Height() / cell.cy) : 1);
            const int across = oneAcross ? 1 : std::max(1, cell.cx > 0 ? static_cast<int>(client.Width() / cell.cx) : 1);
            controller->RequestGroupThumbnails(runs, down * across);
        }
    }
    // Taken only after the controller's call, so that no thumbnail request runs with the lock
    // held.
    win32::SectionLock hold(rangeLock);
    visibleRanges.RemoveAll();
    // Without headers a row and its flat position are the same number, so the range needs no
    // conversion.
    if (!m_grouping)
        visibleRanges.Add(Range_Tag{first, last});
    else
    {
        // Flat positions: each expanded group that meets the visible rows.
        int header = m_rows[first].kind == kRowGroup ? first : m_rows[first].groupLink;
        while (RowInRange(header) && header <= last)
        {
            const Item_Tag& h = m_rows[header];
            if (h.expanded && h.itemCount > 0)
            {
                // Clips the group's items to the view and leaves out the header. With a header at
                // row 3, 3 items and rows 5 to 6 in view, positions 3 to 4 are added if rows 1 and
                // 2 are the items before it.
                const int from = std::max(first, header + 1);
                const int to = std::min(last, header + h.itemCount);
                if (from <= to)
                    visibleRanges.Add(Range_Tag{PositionOfRow(from), PositionOfRow(to)});
            }
            header += h.itemCount + 1;
        }
    }
    // When just headers are in view there is nothing to take, and TakeVisibleRanges returns FALSE.
    rangesReady = !visibleRanges.IsEmpty();
}

// An entry can stand in several groups and then has one row in each. For an item row the result
// holds at least that row; for a header it is empty.
std::vector<int> CAdvancedFileListCtrl::RowsOfSameEntry(int row)
{
    int group = -1, item = -1;
    if (!GetRowItem(row, group, item))
        return {};
    const LONG id = controller->GetEntryId(group, item);
    std::vector<int> rows = controller->GetRowsOfId(id);
    if (rows.empty())
        rows.push_back(row);
    return rows;
}

void CAdvancedFileListCtrl::SyncSelection(WPARAM row, LPARAM whole)
{
    if (whole)
    {
        // A copy, because SelectItem below can add to m_selected while the loop runs.
        const std::set<int> selected = m_selected;
        for (int r : selected)
            for (int other : RowsOfSameEntry(r))
                if (other != r)
                    SelectItem(other, FALSE, FALSE);
    }
    else
    {
        // A single row means that it was deselected, so the entry's rows in other groups follow.
        for (int other : RowsOfSameEntry(static_cast<int>(row)))
            DeselectItem(other);
    }
    InvalidateChangedRows();
    selectionPending = TRUE;
    // idlePosted keeps one idle message in the queue at a time, so a burst of selection changes
    // leads to a single refresh of the summary.
    if (!idlePosted)
    {
        idlePosted = 1;
        PostMessage(kIdleMessage);
    }
}

// Looks up the typed text as a prefix of the item names, ignoring case, and selects the first
// match.
void CAdvancedFileListCtrl::RunTypeAhead()
{
    const int length = static_cast<int>(typeAhead.size());
    if (length <= typeAheadConsumed || m_rowCount == 0)
        return;
    // Noted before the search, so that a text without a match is not searched again at each idle
    // pass.
    typeAheadConsumed = length;
    const std::u16string wanted = Lower(typeAhead);
    int start = std::max(GetFocusRow(), 0);
    // A single letter starts after the focused item, so typing it again after a pause moves on to
    // the next match. A longer text starts at the focused item, which stays chosen while it still
    // matches.
    if ((RowInRange(start) && m_rows[start].kind == kRowGroup) || length == 1)
        ++start;
    auto matches = [&](int r) {
        int group = -1, item = -1;
        if (!GetRowItem(r, group, item))
            return false;
        CWideString name;
        controller->GetEntryText(group, item, name);
        return Lower(Text(name)).rfind(wanted, 0) == 0;
    };
    int found = -1;
    for (int r = start; r < m_rowCount && found < 0; ++r)
        if (matches(r))
            found = r;
    // Wraps around to the rows before the start. With focus on row 4 and one letter typed, rows 5
    // to the end come first, then 0 to 4.
    for (int r = 0; start > 0 && r < std::min(start, m_rowCount) && found < 0; ++r)
        if (matches(r))
            found = r;
    if (found < 0)
        return;
    ClearSelection();
    SelectItem(found, TRUE, TRUE);
    SetFocusItem(found);
    EnsureVisible(found, FALSE);
    InvalidateChangedRows();
    PostMessage(kSelectionMessage, static_cast<WPARAM>(-1), 1);
}

void CAdvancedFileListCtrl::RefreshEntryRows(LONG id)
{
    // An entry shown in several groups is repainted in each, but only where its row is in view.
    for (int row : controller->GetRowsOfId(id))
        if (IsRowInView(row))
            SendMessage(kRepaintRowMessage, static_cast<WPARAM>(row));
}

// ---- IFileListWindow -----------------------------------------------------------------------------

int CAdvancedFileListCtrl::GetTopIndex()
{
    // When a header is at the top, the first item below it counts. Without any item the result is
    // 0.
    const int first = GetFirstVisibleRow();
    for (int r = std::max(first, 0); r < m_rowCount; ++r)
        if (m_rows[r].kind == kRowItem)
            return PositionOfRow(r);
    return 0;
}

// At least 1, so that callers can divide by it.
int CAdvancedFileListCtrl::GetItemsPerRow() { return std::max(1, GetColumns()); }

int CAdvancedFileListCtrl::GetVisibleRows()
{
    CRect client;
    GetClientRect(&client);
    const CSize cell = CellSize();
    // Rounds up, so a row that is partly in view counts: a height of 500 with cells of 150 gives
    // 4.
    return cell.cy > 0 ? std::max(1, static_cast<int>((client.Height() + cell.cy - 1) / cell.cy)) : 1;
}

bool CAdvancedFileListCtrl::IsItemVisible(int index) { return IsRowInView(RowOfPosition(index)) != FALSE; }

void CAdvancedFileListCtrl::RedrawItem(int index, bool thumbnailOnly)
{
    (void)thumbnailOnly;
    // The whole row is repainted even when only the thumbnail has changed.
    const int row = RowOfPosition(index);
    if (row >= 0)
        SendMessage(kRepaintRowMessage, static_cast<WPARAM>(row));
}

bool CAdvancedFileListCtrl::IsItemSelected(int index)
{
    const int row = RowOfPosition(index);
    return row >= 0 && (m_rows[row].state & GLIS_SELECTED) != 0;
}

// Changes the state without redrawing or syncing, so that many items can be set in turn;
// SelectionChanged then does both once for all of them.
void CAdvancedFileListCtrl::SetItemSelected(int index, bool select)
{
    const int row = RowOfPosition(index);
    if (row < 0)
        return;
    if (select)
        SelectItem(row, FALSE, FALSE);
    else
        DeselectItem(row);
}

void CAdvancedFileListCtrl::SetFocusIndex(int index)
{
    SetFocusItem(RowOfPosition(index));
    InvalidateChangedRows();
}

void CAdvancedFileListCtrl::SetSelectionMark(int index)
{
    const int row = RowOfPosition(index);
    if (row >= 0)
        SetAnchor(row);
}

void CAdvancedFileListCtrl::ScrollIntoView(int index)
{
    const int row = RowOfPosition(index);
    if (row >= 0)
        EnsureVisible(row, FALSE);
}

void CAdvancedFileListCtrl::ReloadItems(int focus)
{
    // The order matters: the old rows have to be read before the fill replaces them, and the focus
    // set afterwards, because the fill rebuilds the positions and puts the focus on row 0.
    RememberCollapsedGroups();
    FillFromGroupTable(controller->GetGroups());
    SetFocusIndex(focus);
}

void CAdvancedFileListCtrl::SelectionChanged()
{
    InvalidateChangedRows();
    PostMessage(kSelectionMessage, static_cast<WPARAM>(-1), 1);
}

int CAdvancedFileListCtrl::HitTest(POINT client)
{
    CPoint point(client);
    int row = -1, kind = 0, part = 0;
    // Calls the base's test directly, so the dead zone and the first-column rule of the override
    // below do not apply here.
    CGroupingListCtrl::HitTest(point, row, kind, part, FALSE);
    return kind == kRowItem ? PositionOfRow(row) : -1;
}

// Tells the expand button from the rest of a header. The point has to be in the same coordinates
// as the bounds in m_rows.
int CAdvancedFileListCtrl::HitTestHeaderPart(CPoint point, int row)
{
    if (!RowInRange(row))
        return kPartHeaderBody;
    CRect box(m_rows[row].bounds);
    box.DeflateRect(kButtonHitInsetX, kButtonHitInsetY);
    const CRect button(box.left, box.top, box.left + kButtonHitWidth, box.top + kButtonHitHeight);
    return button.PtInRect(point) ? kPartHeaderButton : kPartHeaderBody;
}

int CAdvancedFileListCtrl::HitTest(CPoint& point, int& row, int& kind, int& part, BOOL noInset)
{
    const int found = CGroupingListCtrl::HitTest(point, row, kind, part, noInset);
    const int mode = GetViewMode();
    if (found < 0 || kind != kRowItem || (mode != 1 && mode != 4))
        return found;
    // The point is in content coordinates now, as the header's items are.
    CRect first;
    if (!GetHeaderCtrl().m_hWnd || !GetHeaderCtrl().GetItemRect(0, &first))
        return found;
    const bool overFirst = point.x >= first.left && point.x < first.right;
    // With click-to-rename on, the left edge of the first column counts as empty space, so that a
    // press there does not land on the item.
    if (controller->GetClickToRename() && point.x >= first.left && point.x < first.left + kDetailsDeadZone)
        part = kPartDeadZone;
    if ((!overFirst && !controller->GetFullRowSelect()) || part == kPartDeadZone)
    {
        // The outputs are cleared along with the result, as callers look at kind and row too. With
        // a first column from 0 to 200 and full-row selection off, a point at x 250 hits nothing.
        row = kind = part = -1;
        return -1;
    }
    return found;
}

// ---- renaming ------------------------------------------------------------------------------------

CRect CAdvancedFileListCtrl::GetLabelRect(int row)
{
    // The result is in client coordinates, ready for the mouse and the editor. An empty rectangle
    // means that there is no label to edit, and StartRename then gives up.
    CRect box(0, 0, 0, 0);
    if (!RowInRange(row) || m_rows[row].kind != kRowItem)
        return box;
    GetRowRect(row, box, TRUE);
    const BOOL selected = (m_rows[row].state & GLIS_SELECTED) != 0;
    const int gap = GetItemGap();
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    switch (Style())
    {
    case CFileListControllerBase::kStyleThumbnails:
    case CFileListControllerBase::kStyleTiles:
    {
        CRect label(painter.GetLabelRect(w, h, PainterMode()));
        // The painter measures from the cell's corner, which lies one gap inside the row's box
        // because UpdateCellSize adds the gap on each side.
        label.OffsetRect(box.left + gap, box.top + gap);
        return label;
    }
    case CFileListControllerBase::kStyleList:
        // Only selected items can be renamed, so in this style others report no label at all.
        if (!selected)
            return CRect(0, 0, 0, 0);
        box.left += GetSystemMetrics(SM_CXSMICON);
        return box;
    case CFileListControllerBase::kStyleIcons:
        if (!selected)
            return CRect(0, 0, 0, 0);
        box.DeflateRect(1, 1);
        box.top += kIconLabelTop;
        box.bottom = std::min<int>(box.bottom, box.top + lineHeight + 4);
        return box;
    default:
    {
        // The first column, after the icon or the thumbnail.
        CRect first;
        if (!GetHeaderCtrl().m_hWnd || !GetHeaderCtrl().GetItemRect(0, &first))
            return CRect(0, 0, 0, 0);
        const int lead = Style() == CFileListControllerBase::kStyleDetailsWithThumbnails
                             ? painter.GetCellSize(w, h, CThumbnail::kModeDetailsRow).cx
                             : GetSystemMetrics(SM_CXSMICON);
        // Header positions are in content coordinates, so the horizontal scroll is taken off. A
        // column from 0 to 200, scrolled by 50, with a lead of 16 gives -34 to 150.
        return CRect(first.left - GetHorzPos() + lead, box.top, first.right - GetHorzPos(), box.bottom);
    }
    }
}

// Opens the editor on a selected item that the controller allows to be renamed. A header or a bad
// row gives position -1, and that test has to stay ahead of the one that reads m_rows[row].
BOOL CAdvancedFileListCtrl::StartRename(int row)
{
    const int position = PositionOfRow(row);
    if (labelEditor.IsOpen() || position < 0 || !(m_rows[row].state & GLIS_SELECTED) || !controller->CanRenameItem(position))
        return FALSE;
    if ((Style() == CFileListControllerBase::kStyleThumbnails || Style() == CFileListControllerBase::kStyleTiles) &&
        !controller->AreLabelsShown())
        return FALSE;
    // Scrolls before measuring, since scrolling moves the label.
    EnsureVisible(row, FALSE);
    CRect r = GetLabelRect(row);
    if (r.IsRectEmpty())
        return FALSE;
    if (!labelEditor.Open(m_hWnd, r, Text(controller->GetItemLabel(position)),
                          Text(controller->GetItemPath(position)), kEndRenameMessage))
        return FALSE;
    // Kept apart from the edit row, which is just the candidate: EndRename needs the row the
    // editor was really opened on.
    editedRow = row;
    return TRUE;
}

BOOL CAdvancedFileListCtrl::EndRename(BOOL commit)
{
    if (!labelEditor.IsOpen())
        return FALSE;
    // The editor is closed and editedRow cleared before the rename is tried, so that a further end
    // message for the same edit finds nothing open.
    const std::u16string text = labelEditor.Close();
    const int row = editedRow;
    editedRow = -1;
    const int position = PositionOfRow(row);
    if (!commit || text.empty() || position < 0)
    {
        SetEditRow(-1);
        return FALSE;
    }
    if (!CLabelEditor::Rename(*controller, position, text, m_hWnd))
    {
        // A fresh editor at the row's place.
        SetEditRow(row);
        // Posted, so that StartRename runs after this call has returned. It takes its row from
        // SetEditRow above, which therefore has to come first.
        PostMessage(kStartRenameMessage);
        return FALSE;
    }
    SetEditRow(-1);
    SendMessage(kRepaintRowMessage, static_cast<WPARAM>(row));
    return TRUE;
}

// ---- messages ----------------------------------------------------------------------------------------

// The tip's text and the header's clicks; true when handled.
bool CAdvancedFileListCtrl::HandleNotify(LPARAM lParam)
{
    if (tip && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == tip &&
        reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // A member holds the text because the tooltip keeps using the pointer after this function
        // returns.
        tipText.assign(CFileListCtrl::kInfoTipChars, 0);
        info->szText[0] = 0;
        info->lpszText = info->szText;
        if (tipItem >= 0 && controller->GetInfoTipText(tipItem, tipText.data(), CFileListCtrl::kInfoTipChars) > 0)
            info->lpszText = tipText.data();
        // A tip with the item's picture is the controller's own window; the
        // text tip then stays empty (and so hidden).
        POINT screen{};
        GetCursorPos(&screen);
        // Runs after GetInfoTipText, because the controller's own tip window is given that text.
        if (tipItem >= 0 &&
            controller->ShowItemTipWithPreview(tipItem, screen, tipText.c_str(), m_hWnd))
            info->lpszText = info->szText;
        else if (tipItem < 0 && RowInRange(tipHeader))
        {
            tipText = GetGroupTipText(tipHeader);
            info->lpszText = tipText.data();
        }
        return true;
    }
    const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
    if (header && GetHeaderCtrl().m_hWnd && header->hdr.hwndFrom == GetHeaderCtrl().m_hWnd)
    {
        if (header->hdr.code == HDN_ITEMCLICKW)
        {
            controller->SortByColumn(header->iItem);
            return true;
        }
        if (header->hdr.code == HDN_DIVIDERDBLCLICKW)
        {
            AutoSizeColumn(header->iItem);
            // Each column's width is handed to the controller, not just that of the column that
            // was double-clicked.
            for (int c = 0; c < GetHeaderCtrl().GetItemCount(); ++c)
            {
                CRect item;
                if (GetHeaderCtrl().GetItemRect(c, &item))
                    controller->SetColumnWidth(c, item.Width());
            }
            return true;
        }
    }
    return false;
}

// Enter, F2, Delete and the menu keys; true when handled.
bool CAdvancedFileListCtrl::HandleKeyDown(WPARAM key)
{
    if (key == VK_RETURN)
    {
        controller->OpenFocusedItem();
        return true;
    }
    if (key == VK_F2)
    {
        // The edit row is set as well, because it is the row that a posted kStartRenameMessage
        // would use.
        SetEditRow(GetFocusRow());
        StartRename(GetFocusRow());
        return true;
    }
    if (key == VK_DELETE)
    {
        controller->DeleteSelection();
        return true;
    }
    if (key == VK_APPS || (key == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)))
    {
        // -1 is the position that WM_CONTEXTMENU itself carries when a menu is asked for from the
        // keyboard.
        ContextMenuAt(static_cast<LPARAM>(-1));
        return true;
    }
    return false;
}

// Ends an edit, acts on an overlay or notes the rename candidate; true when
// the click goes no further.
bool CAdvancedFileListCtrl::HandleButtonDown(WPARAM wParam, LPARAM lParam)
{
    controller->HideInfoTip();
    RelayToInfoTip(WM_LBUTTONDOWN, wParam, lParam);
    if (labelEditor.IsOpen())
    {
        SetFocus(); // ends the edit
        return true;
    }
    // A click on an overlay icon acts on it and leaves the selection.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The hit test turns its point into content coordinates, so it works on a copy; the overlay
    // and label tests below need the client point.
    CPoint content(point);
    int row = -1, kind = 0, part = 0;
    CGroupingListCtrl::HitTest(content, row, kind, part, FALSE);
    const int style = Style();
    int group = -1, item = -1;
    if (kind == kRowItem &&
        (style == CFileListControllerBase::kStyleThumbnails || style == CFileListControllerBase::kStyleTiles) &&
        GetRowItem(row, group, item) &&
        controller->OnOverlayClick(group, item, CellOrigin(row), point,
                                   /*flag=*/(m_rows[row].state & GLIS_SELECTED) ? 1 : 0))
        return true;
    // The label of a selected item: the rename candidate.
    const BOOL onLabel = kind == kRowItem && (m_rows[row].state & GLIS_SELECTED) &&
                         controller->GetClickToRename() && GetLabelRect(row).PtInRect(point);
    // The selection is read before the base handles the press, so the click that selects an item
    // does not also make it a candidate; the next click on its label does. A press elsewhere drops
    // the old candidate.
    SetEditRow(onLabel ? row : -1);
    // Remembered for the release, since a press with Ctrl or Shift is meant for the selection and
    // must not start a rename.
    pressModifiers = (wParam & (MK_CONTROL | MK_SHIFT)) != 0;
    return false;
}

// A release over the candidate's label starts the rename delay.
LRESULT CAdvancedFileListCtrl::HandleButtonUp(WPARAM wParam, LPARAM lParam)
{
    // The base goes first, so that the test below sees the selection as the release leaves it.
    const LRESULT result = CGroupingListCtrl::WindowProc(WM_LBUTTONUP, wParam, lParam);
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const int candidate = GetEditRow();
    if (RowInRange(candidate) && !pressModifiers && (m_rows[candidate].state & GLIS_SELECTED) &&
        GetLabelRect(candidate).PtInRect(point))
    {
        const int mode = GetViewMode();
        // The delay leaves time for a second click: HandleDoubleClick stops this timer and opens
        // the item instead.
        SetTimer(kRenameTimer, mode == 0 || mode == 5 ? kRenameThumbnailMs : kRenameMs, nullptr);
    }
    else
        SetEditRow(-1);
    return result;
}

void CAdvancedFileListCtrl::SetHotHeader(int row)
{
    const bool header = RowInRange(row) && m_rows[row].kind == kRowGroup;
    BOOL onButton = FALSE;
    if (header)
    {
        // A copy, as the hit test changes the point and lastMouse has to stay in client
        // coordinates.
        CPoint content(lastMouse);
        int hitRow = -1, kind = 0, part = 0;
        CGroupingListCtrl::HitTest(content, hitRow, kind, part, TRUE);
        onButton = hitRow == row && part == kPartHeaderButton;
    }
    const int now = header ? row : -1;
    // Without this test each mouse move over the same header would repaint it.
    if (now == hotHeader && onButton == hotButton)
        return;
    const int previous = hotHeader;
    // Stored before the repaints, because SendMessage handles them at once and the painting has to
    // find the new state.
    hotHeader = now;
    hotButton = onButton;
    if (RowInRange(previous) && previous != now)
        SendMessage(kRepaintRowMessage, static_cast<WPARAM>(previous));
    if (now >= 0)
        SendMessage(kRepaintRowMessage, static_cast<WPARAM>(now));
}

// Opens the item under the double click; true when there is one.
bool CAdvancedFileListCtrl::HandleDoubleClick(LPARAM lParam)
{
    // The first click of the pair may have started the rename delay, which would otherwise open an
    // editor over the opened item.
    KillTimer(kRenameTimer);
    SetEditRow(-1);
    if (labelEditor.IsOpen())
        EndRename(TRUE);
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    int row = -1, kind = 0, part = 0;
    CGroupingListCtrl::HitTest(point, row, kind, part, FALSE);
    if (kind == kRowItem && RowInRange(row))
    {
        SetFocusItem(row);
        controller->OpenFocusedItem();
        return true;
    }
    return false;
}

void CAdvancedFileListCtrl::ShowBusyAnimation(BOOL on)
{
    if (!m_hWnd)
        return;
    if (!on)
    {
        KillTimer(kBusyTimer);
        if (busyBar && busyBar->m_hWnd)
            busyBar->ShowWindow(SW_HIDE);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Placed below the column header when there is one, and centred: a client 500 wide and a bar
    // 200 wide give a left edge of 150.
    const int top = kBusyTop + (m_headerShown ? m_headerHeight : 0);
    const int left = (client.Width() - kBusyWidth) / 2;
    const CRect bar(left, top, left + kBusyWidth, top + kBusyHeight);
    if (!busyBar)
    {
        auto made = std::make_unique<CEZSnakeCtrl>();
        constexpr UINT kBusyBarId = 690;
        if (!made->Create(u"", WS_CHILD, bar, this, kBusyBarId))
            return;
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        made->SetBackColor(GetSysColor(COLOR_BTNFACE));
        made->SetGradientColors(BlendTowardsWhite(highlight, 0.5), highlight);
        // Kept only once its window exists, so a failed creation is tried again at the next call.
        busyBar = std::move(made);
    }
    else
        busyBar->MoveWindow(bar, FALSE);
    busyBar->Reset();
    busyBar->ShowWindow(SW_SHOW);
    SetTimer(kBusyTimer, kBusyTickMs, nullptr);
}

// Null while the bar is hidden, even though the object is kept for the next time.
CEZSnakeCtrl* CAdvancedFileListCtrl::GetBusyBar() const
{
    return busyBar && busyBar->m_hWnd && busyBar->IsWindowVisible() ? busyBar.get() : nullptr;
}

// The rename delay, the end of type-ahead and the busy bar's tick; true for
// those timers.
bool CAdvancedFileListCtrl::HandleTimer(WPARAM id)
{
    if (id == kBusyTimer)
    {
        if (busyBar && busyBar->m_hWnd)
            busyBar->StepIt();
        return true;
    }
    if (id == kRenameTimer)
    {
        // A window timer repeats until it is stopped, and this one is wanted only once.
        KillTimer(kRenameTimer);
        PostMessage(kStartRenameMessage);
        return true;
    }
    if (id == kTypeAheadTimer)
    {
        KillTimer(kTypeAheadTimer);
        // The pause ends the word, so the next character starts a new search.
        typeAhead.clear();
        typeAheadConsumed = 0;
        return true;
    }
    return false;
}

// An empty list shows its message; the first paint with rows clears the
// strip the message took.
bool CAdvancedFileListCtrl::HandlePaint()
{
    if (m_rowCount == 0)
    {
        // The base does not see this WM_PAINT, so PaintEmpty has to validate the window itself;
        // otherwise the message would keep coming.
        PaintEmpty();
        return true;
    }
    if (emptyPainted)
    {
        emptyPainted = FALSE;
        CRect strip;
        GetClientRect(&strip);
        const int top = (GetViewMode() == 1 || GetViewMode() == 4) ? kHeaderBarHeight : 0;
        // The message sits below the header bar in the modes with columns, so the strip to clear
        // moves down with it.
        strip.top = top + kEmptyMessageTop;
        strip.bottom = top + kEmptyStripBottom;
        InvalidateRect(&strip, TRUE);
    }
    return false;
}

// A typed character joins the type-ahead text, which the idle pass looks up.
bool CAdvancedFileListCtrl::HandleChar(WPARAM character)
{
    // Control characters such as Backspace and Escape are left to the base, while a space counts
    // as text.
    if (character < u' ')
        return false;
    typeAhead.push_back(static_cast<char16_t>(character));
    // Setting the same timer again restarts it, so the text lasts kTypeAheadMs after the last
    // character.
    SetTimer(kTypeAheadTimer, kTypeAheadMs, nullptr);
    if (!idlePosted)
    {
        idlePosted = 1;
        PostMessage(kIdleMessage);
    }
    return true;
}

// Cases that return have dealt with the message; those that break pass it on to the base as well.
LRESULT CAdvancedFileListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        if (HandlePaint())
            return 0;
        // The base paints first, so that the report to onPainted describes rows that are already
        // on screen.
        const LRESULT result = CGroupingListCtrl::WindowProc(message, wParam, lParam);
        if (onPainted)
        {
            const int first = GetFirstVisibleRow(), last = GetLastVisibleRow();
            // The styles whose cells are thumbnails (DrawThumbnailCell).
            const bool thumbnails = Style() != CFileListControllerBase::kStyleDetails &&
                                    Style() != CFileListControllerBase::kStyleDetailsWithThumbnails &&
                                    Style() != CFileListControllerBase::kStyleList &&
                                    Style() != CFileListControllerBase::kStyleIcons;
            onPainted(PaintedScreen{.first = first,
                                    .last = last,
                                    .rows = m_rowCount,
                                    .focus = GetFocusRow(),
                                    .picturesShown = !thumbnails || PicturesShown(first, last)});
        }
        return result;
    }
    case WM_DRAWITEM:
        if (wParam == kHeaderId)
        {
            DrawHeaderItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        lastMouse = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The tool has to be up to date before the message is relayed, since the tooltip matches
        // the pointer against the tools it has.
        UpdateInfoTipTool(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        RelayToInfoTip(message, wParam, lParam);
        // TrackMouseEvent reports one leave and then stops, so it is asked again after each
        // WM_MOUSELEAVE. If it fails, the next move tries once more.
        if (!mouseTracked)
        {
            TRACKMOUSEEVENT tme{};
            tme.cbSize = sizeof(tme);
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hWnd;
            mouseTracked = TrackMouseEvent(&tme);
        }
        break;
    case GLCM_HOVERROW:
        SetHotHeader(static_cast<int>(wParam));
        return 0;
    case WM_MOUSELEAVE:
        mouseTracked = FALSE;
        SetHotHeader(-1);
        controller->HideInfoTip();
        return 0;
    case WM_RBUTTONDOWN:
        controller->HideInfoTip();
        RelayToInfoTip(message, wParam, lParam);
        break;
    case WM_NOTIFY:
        if (HandleNotify(lParam))
            return 0;
        break;
    case GLCM_COLUMNWIDTH:
    {
        const LRESULT result = CGroupingListCtrl::WindowProc(message, wParam, lParam);
        controller->SetColumnWidth(static_cast<int>(wParam), static_cast<int>(lParam));
        controller->OnColumnLayoutChanged();
        return result;
    }
    case GLCM_COLUMNSREORDERED:
        SaveColumnOrder();
        controller->OnColumnLayoutChanged();
        return 0;
    case kVisibleRowsMessage:
        OnVisibleRowsChanged();
        return 0;
    case kSelectionMessage:
        SyncSelection(wParam, lParam);
        return 0;
    case kIdleMessage:
        // Cleared before the pass, so that work that turns up during it can post a new message.
        idlePosted = 0;
        ProcessIdle();
        return 0;
    case kRefreshEntryMessage:
        RefreshEntryRows(static_cast<LONG>(lParam));
        return 0;
    case WM_ENTRY_NO_PICTURE:
        controller->OnEntryNoPicture(static_cast<LONG>(lParam));
        return 0;
    case kItemCountTextsMessage:
    {
        // Either pointer may be null when a sender wants just one text. The strings have to stay
        // alive until the message is handled, which SendMessage ensures.
        if (auto* many = reinterpret_cast<CString*>(wParam))
            *many = LoadListText(kItemsText).c_str();
        if (auto* one = reinterpret_cast<CString*>(lParam))
            *one = LoadListText(kOneItemText).c_str();
        return 0;
    }
    case kEmptyGroupTextMessage:
        if (auto* text = reinterpret_cast<CString*>(wParam))
            *text = LoadListText(kEmptyGroupText).c_str();
        return 0;
    case GLCM_BEGINDRAG:
        controller->BeginDrag();
        return 0;
    case WM_KEYDOWN:
        if (HandleKeyDown(wParam))
            return 0;
        break;
    case WM_CONTEXTMENU:
        ContextMenuAt(lParam);
        return 0;
    case WM_MOUSEWHEEL:
    {
        // Ctrl with the wheel: larger or smaller thumbnails.
        if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL)
        {
            controller->StepThumbSize(GET_WHEEL_DELTA_WPARAM(wParam) > 0);
            return 0;
        }
        const LRESULT result = CGroupingListCtrl::WindowProc(message, wParam, lParam);
        // Other items now lie under the resting pointer: the tip shown goes,
        // and the next one is the item's under it.
        if (tip)
            ::SendMessageW(tip, TTM_POP, 0, 0);
        controller->HideInfoTip();
        // WM_MOUSEWHEEL carries screen coordinates, so the client point kept from the last mouse
        // move is used instead.
        UpdateInfoTipTool(lastMouse);
        return result;
    }
    case WM_LBUTTONDOWN:
        if (HandleButtonDown(wParam, lParam))
            return 0;
        break;
    case WM_LBUTTONUP:
        return HandleButtonUp(wParam, lParam);
    case kStartRenameMessage:
        // The candidate may have been dropped since the message was posted; it is then -1 and
        // nothing starts.
        if (RowInRange(GetEditRow()))
            StartRename(GetEditRow());
        return 0;
    case kEndRenameMessage:
        EndRename(wParam != 0);
        return 0;
    case WM_SIZE:
        // A new size moves the labels, so a pending rename is cancelled and an open editor closes
        // without saving.
        KillTimer(kRenameTimer);
        if (labelEditor.IsOpen())
            EndRename(FALSE);
        break;
    case WM_LBUTTONDBLCLK:
        if (HandleDoubleClick(lParam))
            return 0;
        break;
    case WM_CHAR:
        if (HandleChar(wParam))
            return 0;
        break;
    case WM_TIMER:
        if (HandleTimer(wParam))
            return 0;
        break;
    case WM_KILLFOCUS:
        KillTimer(kRenameTimer);
        // Posted, so that the repaint happens once the change of focus is complete.
        PostMessage(kRepaintListMessage);
        break;
    case WM_SETFOCUS: PostMessage(kRepaintListMessage); break;
    case GLCM_VISIBLERANGEPOSTED: // 0x40C: the table of contents follows
        if (controller)
            controller->OnVisibleGroupsChanged();
        break;
    case WM_DESTROY:
        KillTimer(kBusyTimer);
        // The child windows still exist during WM_DESTROY, so the column order can still be read
        // from the header.
        SaveColumnOrder();
        win::RevokeDragTarget(m_hWnd);
        break;
    default: break;
    }
    return CGroupingListCtrl::WindowProc(message, wParam, lParam);
}
