// The editable report list: cell records, custom drawing of every cell, the
// mouse, the drop-down cells and their pop-up list, header checks and tips.

#include "Common/ui/XListCtrl.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <new>

namespace
{
enum Timer : UINT_PTR
{
    kButtonTimer = 1, // the pressed drop button and the open list
    kCloseTimer = 2,  // close the drop-down list
    kCommitTimer = 3, // take the choice
    kShowTimer = 4,   // show the current choice
};
constexpr UINT kButtonMs = 100;
constexpr UINT kSoonMs = 50;
constexpr int kDropScrollBarWidth = 11;
// Tip ids are built as row * 1000 + column + 1, so ids stay distinct as long as a list has fewer
// than 1000 columns.
constexpr int kTipIdRowFactor = 1000;
// Matches the 80 characters of szText in NMTTDISPINFOW, terminator included; a longer tip is cut
// to 79.
constexpr int kTipLength = 80;
constexpr int kCheckBoxInset = 9;
constexpr int kCheckTextGap = 4;
constexpr COLORREF kProgressTrack = RGB(224, 224, 224);
constexpr int kEmptyTextGap = 10;
constexpr LPCWSTR kEmptyText = u"There are no items to show in this view.";
constexpr int kBoldWeight = 700;

// "%d" is the percentage, "%%" a percent sign; nothing else is interpreted.
std::u16string FormatPercent(const std::u16string& format, int percent)
{
    // An empty format falls back to "%d%%", which for 40 gives "40%". The text is scanned by hand
    // rather than given to printf, so a caller's pattern holding another specifier, or a lone "%"
    // at the end, is copied through as it stands.
    const std::u16string pattern = format.empty() ? std::u16string(u"%d%%") : format;
    std::u16string out;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'd')
        {
            for (char c : std::to_string(percent))
                out.push_back(static_cast<char16_t>(c));
            ++i;
        }
        else if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'%')
        {
            out.push_back(u'%');
            ++i;
        }
        else
            out.push_back(pattern[i]);
    }
    return out;
}

// A process-wide guard: releasing the button repaints, which may release again.
bool g_releasing = false;
} // namespace

// Sent to the parent after a click has toggled a check box, with the row in wParam and the column
// in lParam. The number comes from RegisterWindowMessageW at run time, so a receiver must compare
// against this function and cannot use it as a case label.
UINT XListCtrlCheckboxClickedMessage()
{
    static const UINT message = RegisterWindowMessageW(u"WM_XLISTCTRL_CHECKBOX_CLICKED");
    return message;
}

// Sent after a choice from the drop-down has been written into its cell, with the row in wParam
// and the column in lParam. Moving through the open list does not send it.
UINT XListCtrlComboSelectionMessage()
{
    static const UINT message = RegisterWindowMessageW(u"WM_XLISTCTRL_COMBO_SELECTION");
    return message;
}

// The record behind one row. The list view's item data holds the pointer, so callers must not use
// SetItemData for their own values; SetRowData is the place for those. count is the number of
// columns when the row was inserted, which can be less than the present number.
struct CXListCtrl::RowCells
{
    int count = 0;
    std::unique_ptr<ListCellData[]> cells;
};

BEGIN_MESSAGE_MAP(CXListCtrl, CListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT_EX(LVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

CXListCtrl::CXListCtrl() { LoadColours(); }

// A window that is still alive is destroyed here, while messages still reach this class, so that
// OnDestroy can free the row records. Left to the base destructor, the same messages would no
// longer find this class's handlers.
CXListCtrl::~CXListCtrl()
{
    m_dropList.reset();
    if (m_hWnd)
        DestroyWindow();
}

// The colours are cached so that drawing needs no system calls. New rows copy m_windowText and
// m_window into their cells, so a later colour change reloads these members but leaves the colours
// already stored in cells as they were.
void CXListCtrl::LoadColours()
{
    m_face = ::GetSysColor(COLOR_BTNFACE);
    m_highlight3d = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_buttonFace = ::GetSysColor(COLOR_BTNFACE);
    m_frame = ::GetSysColor(COLOR_BTNSHADOW);
    m_buttonText = ::GetSysColor(COLOR_BTNTEXT);
    m_grayText = ::GetSysColor(COLOR_GRAYTEXT);
    m_highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    m_highlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_window = ::GetSysColor(COLOR_WINDOW);
    m_windowText = ::GetSysColor(COLOR_WINDOWTEXT);
}

void CXListCtrl::OnSysColorChange()
{
    CListCtrl::OnSysColorChange();
    LoadColours();
}

// Reached from both PreSubclassWindow and OnCreate, because a control taken over from a dialog
// already has its header while one being created does not have it until WM_CREATE has been
// handled. The flag stops a second attempt, since m_header can be attached to one window at a
// time.
void CXListCtrl::SubclassHeader()
{
    if (m_headerSubclassed)
        return;
    if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd)
        m_headerSubclassed = m_header.SubclassWindow(header->m_hWnd);
}

void CXListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    SubclassHeader();
}

int CXListCtrl::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    SubclassHeader();
    return 0;
}

// Everything that needs the window goes before the base handler: the timers, the drop-down window,
// and the row records, which can be reached only through the item data of a living list view.
void CXListCtrl::OnDestroy()
{
    for (UINT_PTR timer : {kButtonTimer, kCloseTimer, kCommitTimer, kShowTimer})
        KillTimer(timer);
    DestroyDropList();
    FreeRows();
    CListCtrl::OnDestroy();
}

// ---- rows and cells -------------------------------------------------------

CXListCtrl::RowCells* CXListCtrl::RowOf(int row)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<RowCells*>(GetItemData(row));
}

// Gives null for a row or column out of range and for a cell without a record, so callers can pass
// unchecked indices such as the -1 of a failed hit test and need only test the result. The pointer
// is good until the row is deleted.
ListCellData* CXListCtrl::CellOf(int row, int column)
{
    if (column < 0 || column >= GetColumnCount())
        return nullptr;
    RowCells* cells = RowOf(row);
    // A column added after the row has no record in it.
    if (!cells || column >= cells->count)
        return nullptr;
    return &cells->cells[static_cast<std::size_t>(column)];
}

// Frees the records but leaves the rows in place. The item data is zeroed because the list view
// still sends LVN_DELETEITEM for these rows later, and OnDeleteItem would otherwise delete the
// same record again.
void CXListCtrl::FreeRows()
{
    if (!m_hWnd)
        return;
    for (int row = 0, count = GetItemCount(); row < count; ++row)
    {
        delete reinterpret_cast<RowCells*>(GetItemData(row));
        SetItemData(row, 0);
    }
}

BOOL CXListCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT*)
{
    // Rows deleted past DeleteRow still give their records back.
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // lParam is the item data of the row being deleted. It is zero when DeleteRow or FreeRows has
    // already freed the record, and deleting null does nothing. Returning FALSE lets the parent
    // see the notification as well.
    delete reinterpret_cast<RowCells*>(nm->lParam);
    return FALSE;
}

int CXListCtrl::GetColumnCount()
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    return header ? header->GetItemCount() : 0;
}

// Inserts the item and then attaches a record with one cell for each column that exists now.
// Columns should therefore be added before rows: a cell in a column added later has no record, and
// the setters refuse it.
int CXListCtrl::InsertRow(const LVITEMW* pItem)
{
    if (!pItem || pItem->iItem < 0)
        return -1;
    const int row = InsertItem(pItem);
    if (row < 0)
        return -1;
    const int columns = GetColumnCount();
    auto cells = std::unique_ptr<RowCells>(new (std::nothrow) RowCells);
    if (cells)
    {
        cells->cells.reset(new (std::nothrow) ListCellData[static_cast<std::size_t>(std::max(columns, 0))]);
        cells->count = cells->cells ? columns : 0;
    }
    if (!cells || (!cells->cells && columns > 0))
        return -1;
    for (int i = 0; i < columns; ++i)
    {
        cells->cells[static_cast<std::size_t>(i)].textColour = m_windowText;
        cells->cells[static_cast<std::size_t>(i)].backColour = m_window;
    }
    // DrawImage takes the image from the cell record and not from the list view, so it has to be
    // copied here.
    if (columns > 0 && (pItem->mask & LVIF_IMAGE))
        cells->cells[0].image = pItem->iImage;
    // Ownership passes from the unique_ptr to the item data. This replaces any lParam the caller
    // put in pItem.
    SetItemData(row, reinterpret_cast<DWORD_PTR>(cells.release()));
    return row;
}

int CXListCtrl::InsertRow(int row, LPCWSTR text, COLORREF textColour, COLORREF backColour)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(text ? text : u"");
    const int index = InsertRow(&item);
    // The two colours apply to column 0; the row's other cells keep the window colours set above.
    // A failed insertion gives index -1, for which CellOf returns null.
    if (ListCellData* first = CellOf(index, 0))
    {
        first->textColour = textColour;
        first->backColour = backColour;
    }
    return index;
}

int CXListCtrl::InsertRow(int row, LPCWSTR text)
{
    return InsertRow(row, text, ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW));
}

BOOL CXListCtrl::SetRowItem(const LVITEMW* pItem)
{
    if (!pItem)
        return FALSE;
    if (pItem->iItem < 0)
        return -1;
    if (!SetItem(const_cast<LVITEMW*>(pItem)))
        return FALSE;
    // Keeps the record's image in step with the list view's, since drawing reads the record.
    if (ListCellData* cell = CellOf(pItem->iItem, pItem->iSubItem); cell && (pItem->mask & LVIF_IMAGE))
        cell->image = pItem->iImage;
    RedrawCell(pItem->iItem, pItem->iSubItem);
    return TRUE;
}

BOOL CXListCtrl::DeleteRow(int row)
{
    RowCells* cells = RowOf(row);
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return FALSE;
    // The item data must be zeroed between the delete and DeleteItem. DeleteItem sends
    // LVN_DELETEITEM at once, and OnDeleteItem would free the record a second time if it still
    // found the pointer.
    delete cells;
    SetItemData(row, 0);
    return DeleteItem(row);
}

BOOL CXListCtrl::DeleteAllRows()
{
    FreeRows();
    return DeleteAllItems();
}

// State that belongs to the whole row, the enabled flag and the caller's data, lives in the record
// of column 0. A row without a record counts as disabled, so OnLButtonDown swallows presses on it.
BOOL CXListCtrl::IsRowEnabled(int row)
{
    const ListCellData* first = CellOf(row, 0);
    return first ? first->enabled : FALSE;
}

BOOL CXListCtrl::SetRowEnabled(int row, BOOL enabled)
{
    ListCellData* first = CellOf(row, 0);
    if (!first)
        return FALSE;
    first->enabled = enabled;
    CRect rect;
    if (GetItemRect(row, &rect, LVIR_BOUNDS))
    {
        InvalidateRect(&rect, TRUE);
        UpdateWindow();
    }
    return TRUE;
}

// Zero can mean either that zero was stored or that there is no such row; the two cannot be told
// apart from the result.
DWORD CXListCtrl::GetRowData(int row)
{
    const ListCellData* first = CellOf(row, 0);
    return first ? first->rowData : 0;
}

BOOL CXListCtrl::SetRowData(int row, DWORD data)
{
    ListCellData* first = CellOf(row, 0);
    if (!first)
        return FALSE;
    first->rowData = data;
    return TRUE;
}

int CXListCtrl::GetFirstSelected() { return GetNextItem(-1, LVNI_SELECTED); }

BOOL CXListCtrl::SelectRow(int row)
{
    return SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// While set, a press in the empty area below the rows leaves the selected row selected, provided
// the list is single-selection with full-row select, and double clicks are dropped.
BOOL CXListCtrl::SetKeepSelection(BOOL keep)
{
    m_keepSelection = keep;
    return TRUE;
}

CString CXListCtrl::GetCellText(int row, int column)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return CString();
    return GetItemText(row, column);
}

BOOL CXListCtrl::SetCellText(int row, int column, LPCWSTR text)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return FALSE;
    const BOOL done = SetItemText(row, column, text);
    RedrawCell(row, column);
    return done;
}

// Changes the colours and, unless text is null, the text too. A colour of -1 stands for the
// window's own text or background colour. An empty string differs from null: it clears the text.
BOOL CXListCtrl::SetCellText(int row, int column, LPCWSTR text, COLORREF textColour, COLORREF backColour)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
    cell->textColour = textColour == kDefault ? m_windowText : textColour;
    cell->backColour = backColour == kDefault ? m_window : backColour;
    if (!text)
    {
        RedrawCell(row, column);
        return TRUE;
    }
    return SetCellText(row, column, text);
}

BOOL CXListCtrl::SetCellImage(int row, int column, int image)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->image = image;
    RedrawCell(row, column);
    return TRUE;
}

BOOL CXListCtrl::GetCellBold(int row, int column)
{
    const ListCellData* cell = CellOf(row, column);
    return cell ? cell->bold : FALSE;
}

BOOL CXListCtrl::SetCellBold(int row, int column, BOOL bold)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->bold = bold;
    RedrawCell(row, column);
    return TRUE;
}

// An empty result covers both a cell without a tip and a cell that does not exist.
CString CXListCtrl::GetCellTip(int row, int column)
{
    const ListCellData* cell = CellOf(row, column);
    return cell ? CString(cell->tip.c_str()) : CString();
}

BOOL CXListCtrl::SetCellTip(int row, int column, LPCWSTR tip)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->tip = tip ? tip : u"";
    return TRUE;
}

// Goes by the record's own count and not by the header's, because a row may hold fewer cells than
// there are columns now.
void CXListCtrl::ClearCellTips()
{
    for (int row = 0, rows = m_hWnd ? GetItemCount() : 0; row < rows; ++row)
        if (RowCells* cells = RowOf(row))
            for (int i = 0; i < cells->count; ++i)
                cells->cells[static_cast<std::size_t>(i)].tip.clear();
}

// Turns the cell into a progress bar starting at 0, where just the empty frame is drawn. format
// follows FormatPercent: "%d" becomes the percentage, and null or empty gives the plain form such
// as "40%". The cell's text is left alone and shows again after ClearCellProgress.
BOOL CXListCtrl::SetCellProgress(int row, int column, BOOL showText, LPCWSTR format)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->progress = TRUE;
    cell->percent = 0;
    cell->showProgressText = showText;
    cell->progressText = format ? format : u"";
    RedrawCell(row, column);
    return TRUE;
}

BOOL CXListCtrl::SetCellProgressPercent(int row, int column, int percent)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->percent = percent;
    RedrawCell(row, column);
    return TRUE;
}

BOOL CXListCtrl::ClearCellProgress(int row, int column)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->progress = FALSE;
    cell->percent = 0;
    RedrawCell(row, column);
    return TRUE;
}

// The states are 1 for checked, 0 for unchecked and -1 for a cell without a check box; -1 is also
// the answer for a cell that does not exist.
int CXListCtrl::GetCellCheck(int row, int column)
{
    const ListCellData* cell = CellOf(row, column);
    return cell ? cell->check : -1;
}

BOOL CXListCtrl::SetCellCheck(int row, int column, int state)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    // A locked cell stays at 1 whatever is asked for, yet the call still returns TRUE. Callers
    // that need the outcome should read it back with GetCellCheck.
    cell->check = cell->checkLocked ? 1 : state;
    RedrawCell(row, column);
    UpdateHeaderCheck(column);
    return TRUE;
}

BOOL CXListCtrl::LockCellCheck(int row, int column)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return FALSE;
    cell->checkLocked = TRUE;
    cell->check = 1;
    RedrawCell(row, column);
    UpdateHeaderCheck(column);
    return TRUE;
}

// Cells without a box hold -1 and are not counted. UpdateHeaderCheck compares this total with the
// number of rows, so a single row without a box in the column is enough to keep the header
// unchecked.
int CXListCtrl::CountCheckedCells(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    int checked = 0;
    for (int row = 0, rows = GetItemCount(); row < rows; ++row)
        if (const ListCellData* cell = CellOf(row, column); cell && cell->check == 1)
            ++checked;
    return checked;
}

// The header item's image index doubles as its check state. Callers compare it with
// kHeaderUnchecked and kHeaderChecked, and any other value, including the -1 for a missing column,
// means the column has no header check.
int CXListCtrl::GetHeaderCheck(int column)
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || column < 0 || column >= header->GetItemCount())
        return -1;
    HDITEMW item{};
    item.mask = HDI_IMAGE;
    header->GetItem(column, &item);
    return item.iImage;
}

BOOL CXListCtrl::SetHeaderCheck(int column, int state)
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || column < 0 || column >= header->GetItemCount())
        return FALSE;
    HDITEMW item{};
    item.mask = HDI_IMAGE;
    item.iImage = state;
    header->SetItem(column, &item);
    return TRUE;
}

// The column's header check, when it has one, says whether every row's cell is checked.
void CXListCtrl::UpdateHeaderCheck(int column)
{
    const int header = GetHeaderCheck(column);
    if (header != kHeaderUnchecked && header != kHeaderChecked)
        return;
    // With three rows of which two are checked, 2 == 3 fails and the header goes to unchecked;
    // checking the third makes it 3 == 3 and the header follows.
    const bool all = CountCheckedCells(column) == GetItemCount();
    SetHeaderCheck(column, all ? kHeaderChecked : kHeaderUnchecked);
}

// Makes a cell a drop-down, or turns that off again. An initial index outside the choices becomes
// 0, and with a count of 0 the cell's text is left untouched. comboRows sets the height of the
// open list in rows.
BOOL CXListCtrl::SetCellCombo(int row, int column, BOOL enable, const CString* choices, int count, int rows,
                              int initial)
{
    ListCellData* cell = CellOf(row, column);
    if (!cell || !choices)
        return FALSE;
    if (initial < 0 || initial >= count)
        initial = 0;
    cell->combo = enable;
    if (enable)
    {
        // The pointer is kept, not the strings, so the caller's array must outlive the cell's use
        // as a drop-down. Both drawing and opening the list read it again.
        cell->choices = choices;
        cell->choiceCount = count;
        cell->comboRows = rows;
        cell->comboInitial = initial;
        if (initial < count)
            SetItemText(row, column, choices[initial]);
    }
    RedrawCell(row, column);
    return TRUE;
}

// The rectangle is in client coordinates, and the same one serves for drawing, invalidating and
// hit testing, so what is drawn and what can be clicked agree.
BOOL CXListCtrl::GetCellRect(int row, int column, int area, CRect& rect)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return FALSE;
    if (!GetSubItemRect(row, column, area, rect))
        return FALSE;
    // Column 0's bounds are the whole row's: cut them at column 1.
    CRect next;
    if (column == 0 && GetColumnCount() >= 2 && GetSubItemRect(row, 1, LVIR_BOUNDS, next))
        rect.right = next.left;
    return TRUE;
}

void CXListCtrl::RedrawCell(int row, int column)
{
    CRect rect;
    if (!GetCellRect(row, column, LVIR_BOUNDS, rect))
        return;
    InvalidateRect(&rect, TRUE);
    // Paints at once instead of waiting for the next WM_PAINT, so the drawing code runs inside
    // this call. ClickInRow relies on that, because drawing a pressed drop-down button is what
    // opens its list.
    UpdateWindow();
}

void CXListCtrl::NotifyOwner(UINT message, int row, int column)
{
    CWnd* target = GetParent();
    if (!target)
        target = GetOwner();
    // SendMessage returns after the owner's handler has run. The handler may change or delete
    // rows, so a cell pointer fetched before this call must not be used after it.
    if (target)
        target->SendMessage(message, static_cast<WPARAM>(row), static_cast<LPARAM>(column));
}

// ---- drawing ----------------------------------------------------------------

void CXListCtrl::GetCellColors(int row, int column, const ListCellData& cell, COLORREF& text, COLORREF& back)
{
    text = cell.textColour;
    back = cell.backColour;
    const ListCellData* first = CellOf(row, 0);
    if (first && !first->enabled)
        text = m_grayText;
    if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
        return;
    if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT) && column != 0)
        return;
    if (::GetFocus() == m_hWnd)
    {
        text = m_highlightText;
        back = m_highlight;
    }
    else if (GetStyle() & LVS_SHOWSELALWAYS)
    {
        text = m_windowText;
        back = m_face;
    }
}

void CXListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage)
    {
    // The list view sends the later stages only when asked. This reply requests a call for each
    // item, the next one a call for each subitem, and that last stage is where the cells are
    // drawn.
    case CDDS_PREPAINT: *pResult = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *pResult = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: return;
    }
    const int row = static_cast<int>(cd->nmcd.dwItemSpec), column = cd->iSubItem;
    ListCellData* cell = CellOf(row, column);
    if (!cell)
        return; // no cell data: the list view draws the plain text
    const ListCellData* first = CellOf(row, 0);
    // These colours matter if the rectangle cannot be had below: the result is then still
    // CDRF_DODEFAULT and the list view draws the cell itself with them.
    cd->clrTextBk = cell->backColour;
    cd->clrText = first && first->enabled ? cell->textColour : m_grayText;
    CRect rect;
    if (!GetCellRect(row, column, LVIR_BOUNDS, rect))
        return;
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    DrawCell(dc, row, column, *cell, rect);
    *pResult = CDRF_SKIPDEFAULT;
}

void CXListCtrl::DrawCell(CDC* dc, int row, int column, ListCellData& cell, const CRect& rect)
{
    // The first kind that applies wins: progress, then drop-down, then check box, then image with
    // text. A drop-down looks like plain text until its row is selected, so its button can be seen
    // only in selected rows.
    if (cell.progress)
        DrawProgress(dc, row, column, cell, rect);
    else if (cell.combo)
    {
        if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)
            DrawComboBox(dc, row, column, cell, rect);
        else
            DrawText(dc, row, column, cell, rect);
    }
    else if (cell.check != -1)
        DrawCheckbox(dc, row, column, cell, rect);
    else
    {
        CRect text = rect;
        text.left += DrawImage(dc, row, column, cell, rect);
        DrawText(dc, row, column, cell, text);
    }
}

// Paints the background of the whole cell, with or without an image, and returns how far the text
// must move right. With a spacing of 6 and icons 16 wide that is 22; without an image it is 0.
int CXListCtrl::DrawImage(CDC* dc, int row, int column, ListCellData& cell, CRect rect)
{
    COLORREF text = 0, back = 0;
    GetCellColors(row, column, cell, text, back);
    dc->FillSolidRect(&rect, back);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
    if (!images || cell.image < 0)
        return 0;
    const int spacing = m_header.m_hWnd ? m_header.GetSpacing() : 6;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    rect.left += spacing;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    // The background colour belongs to the image list and not to this cell, so it is changed for
    // one drawing and then put back for other users of the list.
    const COLORREF previous = ImageList_SetBkColor(images, back);
    ImageList_Draw(images, cell.image, dc->m_hDC, rect.left, rect.top + (rect.Height() - cy) / 2, ILD_NORMAL);
    ImageList_SetBkColor(images, previous);
    dc->RestoreDC(saved);
    return spacing + cx;
}

void CXListCtrl::DrawText(CDC* dc, int row, int column, ListCellData& cell, CRect rect)
{
    COLORREF text = 0, back = 0;
    GetCellColors(row, column, cell, text, back);
    dc->FillSolidRect(&rect, back);
    const CString label = GetItemText(row, column);
    if (label.IsEmpty())
        return;
    // Cells have no alignment of their own; the text follows the format of the column's header.
    UINT align = DT_LEFT;
    if (CHeaderCtrl* header = GetHeaderCtrl())
    {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        header->GetItem(column, &item);
        if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
            align = DT_CENTER;
        else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
            align = DT_RIGHT;
    }
    CFont bold;
    HGDIOBJ oldFont = nullptr;
    if (cell.bold)
    {
        LOGFONTW lf{};
        HGDIOBJ current = ::GetCurrentObject(dc->m_hDC, OBJ_FONT);
        if (current && ::GetObjectW(current, sizeof lf, &lf))
        {
            // The bold font is a copy of whatever font the device context holds now, with just the
            // weight changed, so it follows the list's font.
            lf.lfWeight = kBoldWeight;
            bold.CreateFontIndirect(&lf);
            oldFont = ::SelectObject(dc->m_hDC, bold);
        }
    }
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(text);
    dc->DrawText(label, &rect, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    // The old font has to go back before bold leaves scope, because its destructor deletes the
    // font, and GDI objects must not be deleted while selected into a device context.
    if (oldFont)
        ::SelectObject(dc->m_hDC, oldFont);
}

void CXListCtrl::DrawCheckbox(CDC* dc, int row, int column, ListCellData& cell, CRect rect)
{
    COLORREF text = 0, back = 0;
    GetCellColors(row, column, cell, text, back);
    dc->FillSolidRect(&rect, back);
    const CString label = GetItemText(row, column);
    const int side = rect.bottom - rect.top - 4;
    // In a cell at (0, 0) and 20 high, side is 16 and the box spans x 9 to 26 and y 2 to 18.
    // Without a label the box is centred in the cell instead.
    CRect box(rect.left + kCheckBoxInset, rect.top + 2, rect.left + kCheckBoxInset + side + 1, rect.bottom - 2);
    if (label.IsEmpty())
    {
        box.left = rect.Width() / 2 + rect.left - side / 2 - 1;
        box.right = box.left + side;
    }
    // Remembered in client coordinates for ClickInRow, which toggles the check only for a press
    // inside this rectangle. It is known once the cell has been drawn.
    cell.checkBox = box;
    dc->FillSolidRect(&box, m_window);
    box.left += 1;
    dc->DrawEdge(&box, EDGE_SUNKEN, BF_RECT);
    if (cell.check == 1)
    {
        const ListCellData* first = CellOf(row, 0);
        const bool black = first && first->enabled && !cell.checkLocked;
        CPen pen(PS_SOLID, 1, black ? RGB(0, 0, 0) : m_grayText);
        CPen* old = dc->SelectObject(&pen);
        const int l = box.left, r = box.right;
        int x = r - 4, y = box.top + 3;
        // The tick is built from vertical strokes 3 pixels tall, drawn from right to left. For the
        // 20-high labelled cell, l is 10 and r is 26, so turn is (650 + 910 + 55) / 100 = 16. The
        // long arm runs down from x 22 to 17, and the short arm climbs from x 16 to 13.
        const int turn = (65 * l + 35 * r + 55) / 100;
        for (; x > turn; --x, ++y)
        {
            dc->MoveTo(x, y);
            dc->LineTo(x, y + 3);
        }
        for (; x >= l + 3; --x, --y)
        {
            dc->MoveTo(x, y);
            dc->LineTo(x, y + 3);
        }
        dc->SelectObject(old);
    }
    if (!label.IsEmpty())
    {
        CRect textRect(box.right + kCheckTextGap, rect.top, rect.right, rect.bottom);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->SetTextColor(text);
        dc->DrawText(label, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
    }
}

void CXListCtrl::DrawProgress(CDC* dc, int row, int column, ListCellData& cell, CRect rect)
{
    // Takes the cell's own colours and not those of GetCellColors, so a progress cell looks the
    // same whether or not its row is selected.
    COLORREF text = cell.textColour, back = cell.backColour;
    rect.bottom -= 1;
    rect.left += 1;
    rect.right -= 2;
    CBrush frame(m_shadow);
    dc->FrameRect(&rect, &frame);
    CRect inside(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    dc->FillSolidRect(&inside, kProgressTrack);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&black);
    dc->MoveTo(inside.left, inside.top);
    dc->LineTo(inside.right, inside.top);
    dc->MoveTo(inside.left, inside.top);
    dc->LineTo(inside.left, inside.bottom);
    dc->SelectObject(old);
    // For a cell 103 wide, the frame is 100 wide after the trimming above, and at 50 percent the
    // bar is (100 - 2) * 50 / 100 = 49 pixels wide, starting 2 pixels inside the frame.
    CRect bar(rect.left + 2, rect.top + 2, rect.left + 2 + (rect.Width() - 2) * cell.percent / 100, rect.bottom);
    // Nothing done yet: the empty frame alone.
    if (cell.percent <= 0)
        return;
    dc->FillSolidRect(&bar, m_highlight);
    if (!cell.showProgressText)
        return;
    const std::u16string label = FormatPercent(cell.progressText, cell.percent);
    CRect textRect(rect.left + 1, rect.top + 2, rect.right - 1, rect.bottom - 1);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // Over the bar in the background colour, beside it in the text colour.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Both passes draw the whole label at the same place and differ in clip and colour, so a
        // letter cut by the end of the bar changes colour midway. A part with no width, such as
        // the one beside a full bar, is skipped.
        const CRect clip = pass == 0 ? bar : CRect(bar.right, rect.top + 2, rect.right, rect.bottom);
        if (clip.Width() <= 0)
            continue;
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&clip);
        dc->SetTextColor(pass == 0 ? back : text);
        dc->DrawText(label.c_str(), static_cast<int>(label.size()), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->RestoreDC(saved);
    }
    dc->SetBkMode(oldMode);
}

void CXListCtrl::DrawComboBox(CDC* dc, int row, int column, ListCellData& cell, CRect rect)
{
    rect.bottom += 1;
    rect.left += 1;
    rect.right -= 2;
    CPen frame(PS_SOLID, 1, m_frame);
    CPen* oldPen = dc->SelectObject(&frame);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    dc->MoveTo(rect.left, rect.bottom - 2);
    dc->LineTo(rect.right, rect.bottom - 2);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.left, rect.bottom - 2);
    dc->MoveTo(rect.right - 1, rect.top);
    dc->LineTo(rect.right - 1, rect.bottom - 2);
    dc->SelectObject(oldPen);
    CRect inside = rect;
    inside.DeflateRect(2, 2);
    dc->FillSolidRect(&inside, RGB(255, 255, 255));

    // A square button at the right end. For a cell from (0, 0) to (100, 20), rect is now (1, 0) to
    // (98, 21), and the button becomes x 80 to 97 and y 2 to 19. ClickInRow accepts presses from x
    // = 100 - 20 = 80, which is the same left edge.
    CRect button(rect.right - (rect.bottom - rect.top) + 1, rect.top, rect.right + 1, rect.bottom);
    button.DeflateRect(2, 2);
    // Drawing fills in a blank cell: the initial choice is written as real text, so GetCellText
    // returns it from then on.
    if (GetItemText(row, column).IsEmpty() && cell.choices && cell.comboInitial >= 0 &&
        cell.comboInitial < cell.choiceCount)
        SetItemText(row, column, cell.choices[cell.comboInitial]);
    const CString label = GetItemText(row, column);
    if (!label.IsEmpty())
    {
        const ListCellData* first = CellOf(row, 0);
        CRect textRect(rect.left + 2, rect.top, button.left - 1, rect.bottom);
        dc->FillSolidRect(&textRect, m_window);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->SetTextColor(first && first->enabled ? m_windowText : m_grayText);
        dc->DrawText(label, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
    }

    int shift = 0;
    if (cell.comboPressed)
    {
        // Kept in client coordinates so that the button timer can tell when the cursor has left
        // the pressed button.
        m_pressedButton = button;
        CBrush shadow(m_shadow);
        dc->FrameRect(&button, &shadow);
        CRect face = button;
        face.DeflateRect(1, 1);
        dc->FillSolidRect(&face, m_buttonFace);
        shift = 1;
    }
    else
    {
        CRect edge = button;
        dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        CRect face = button;
        face.DeflateRect(2, 2);
        dc->FillSolidRect(&face, m_buttonFace);
    }
    // The arrow: three lines 5, 3 and 1 pixels wide.
    CPen arrow(PS_SOLID, 1, m_buttonText);
    oldPen = dc->SelectObject(&arrow);
    // For the 17 by 17 button at (80, 2), the arrow starts at x = 80 + 12 / 2 = 86 and y = 2 + 14
    // / 2 = 9. A pressed button moves it one pixel right and down.
    const int x = button.left + (button.Width() - 5) / 2 + shift, y = button.top + (button.Height() - 3) / 2 + shift;
    for (int i = 0; i < 3; ++i)
    {
        dc->MoveTo(x + i, y + i);
        dc->LineTo(x + 5 - i, y + i);
    }
    dc->SelectObject(oldPen);

    // The list opens from within painting, because this is where the frame it hangs under is
    // known. The test on m_dropList keeps repaints of the pressed button from opening a second
    // one.
    if (cell.comboPressed && !m_dropList)
        OpenDropList(dc, row, column, cell, rect);
}

void CXListCtrl::OpenDropList(CDC* dc, int row, int column, ListCellData& cell, const CRect& rect)
{
    m_comboRow = row;
    m_comboColumn = column;
    // The list hangs from the bottom line of the frame. With a frame rectangle 21 high and
    // comboRows of 5, its height is (21 - 2) * 5 = 95.
    m_dropRect = CRect(rect.left, rect.bottom - 1, rect.right - 1,
                       rect.bottom - 1 + (rect.bottom - rect.top - 2) * cell.comboRows);
    ClientToScreen(&m_dropRect);
    auto list = std::make_unique<CXComboList>(this);
    LPCWSTR windowClass = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC, ::LoadCursorW(nullptr, IDC_ARROW));
    // On failure m_dropList stays null and the half-made object is freed, so the next paint with
    // the button still pressed tries again.
    if (!list->CreateEx(0, windowClass, u"", WS_POPUP | WS_VISIBLE | WS_BORDER, m_dropRect.left, m_dropRect.top,
                        m_dropRect.Width(), m_dropRect.Height(), m_hWnd, nullptr))
        return;
    // Made once and kept as a member, because a window does not take ownership of a font set on
    // it; the font has to outlive the list that uses it.
    if (!m_dropFont.m_hObject)
    {
        LOGFONTW lf{};
        HGDIOBJ current = ::GetCurrentObject(dc->m_hDC, OBJ_FONT);
        if (current && ::GetObjectW(current, sizeof lf, &lf))
            m_dropFont.CreateFontIndirect(&lf);
    }
    if (m_dropFont.m_hObject)
        list->SetFont(&m_dropFont, FALSE);
    for (int i = 0; cell.choices && i < cell.choiceCount; ++i)
        if (!cell.choices[i].IsEmpty())
            list->m_ListBox.AddString(cell.choices[i]);
    const CString text = GetItemText(row, column);
    int chosen = 0;
    if (text.IsEmpty())
    {
        if (list->m_ListBox.GetCount() > 0)
        {
            CString firstEntry;
            list->m_ListBox.GetText(0, firstEntry);
            SetItemText(row, column, firstEntry);
        }
    }
    else
        chosen = std::max(0, list->m_ListBox.FindStringExact(-1, text));
    list->m_ListBox.SetCurSel(chosen);
    // CancelDropList writes this text back, undoing whatever the show timer has put into the cell
    // in the meantime.
    m_initialText.Empty();
    if (list->m_ListBox.GetCount() > 0)
        list->m_ListBox.GetText(chosen, m_initialText);
    // The member is set after the list has been filled, so timers and mouse handlers do not find a
    // partly built one.
    m_dropList = std::move(list);
    m_dropList->ActivateDropList(kDropScrollBarWidth);
}

void CXListCtrl::OnPaint()
{
    // The list view does its own painting first; the message for an empty list then goes on top.
    // That needs a client device context, because the update region has already been used up.
    Default();
    if (GetItemCount() != 0)
        return;
    // An empty list says so under its header.
    CRect client;
    GetClientRect(&client);
    int top = 0;
    if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->GetItemCount() > 0)
    {
        CRect item;
        header->GetItemRect(0, &item);
        top = item.bottom;
    }
    client.top = top + kEmptyTextGap;
    CClientDC dc(this);
    dc.FillSolidRect(&client, m_window);
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, ::GetStockObject(ANSI_VAR_FONT));
    dc.SetTextColor(m_windowText);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(kEmptyText, -1, &client, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    ::SelectObject(dc.m_hDC, oldFont);
}

// ---- mouse ------------------------------------------------------------------

int CXListCtrl::HitTestCell(CPoint point, int row)
{
    for (int column = 0, columns = GetColumnCount(); column < columns; ++column)
    {
        CRect rect;
        if (GetCellRect(row, column, LVIR_BOUNDS, rect) && rect.PtInRect(point))
            return column;
    }
    return -1;
}

// Steps 3 and 4 of a press in a row. False: the press is swallowed.
void CXListCtrl::ClickInRow(int row, CPoint point, bool toggleCheck)
{
    const int column = HitTestCell(point, row);
    ListCellData* cell = CellOf(row, column);
    // A press to the right of the last column, or on a cell without a record, changes nothing here
    // but still closes an open drop-down.
    if (!cell)
    {
        CancelDropList();
        return;
    }
    if (cell->check != -1)
    {
        if (toggleCheck && cell->checkBox.PtInRect(point))
        {
            // 1 - check turns 0 into 1 and 1 into 0. A locked cell stays at 1, and the owner is
            // still told of the click.
            cell->check = cell->checkLocked ? 1 : 1 - cell->check;
            RedrawCell(row, column);
            NotifyOwner(XListCtrlCheckboxClickedMessage(), row, column);
        }
        else
            RedrawCell(row, column);
        // Runs after the owner's handler, which may have deleted the row. From here on the code
        // uses the column number and no longer touches cell.
        UpdateHeaderCheck(column);
    }
    else if (cell->combo)
    {
        // Closed at once rather than by CancelDropList's timer, because DrawComboBox opens a new
        // list only when m_dropList is null.
        DestroyDropList();
        CRect rect;
        GetCellRect(row, column, LVIR_BOUNDS, rect);
        if (point.x >= rect.right - (rect.bottom - rect.top))
        {
            cell->comboPressed = TRUE;
            m_comboPressed = TRUE;
            m_comboRow = row;
            m_comboColumn = column;
            // In a row that is already selected this redraw opens the list. In another row the
            // cell is still drawn as plain text, and the list opens when the cell is repainted
            // after the selection has moved there, if the button is still pressed.
            RedrawCell(row, column);
            SetTimer(kButtonTimer, kButtonMs, nullptr);
        }
    }
    else
        CancelDropList();
}

void CXListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    int row = -1;
    for (int i = 0, rows = GetItemCount(); i < rows && row < 0; ++i)
    {
        CRect bounds;
        if (GetItemRect(i, &bounds, LVIR_BOUNDS) && bounds.PtInRect(point))
            row = i;
    }
    if (row < 0)
    {
        const int selected = GetFirstSelected();
        if (m_keepSelection && (GetStyle() & LVS_SINGLESEL) && (GetExtendedStyle() & LVS_EX_FULLROWSELECT) &&
            selected >= 0)
        {
            // A press in the empty area keeps the selection: a press in the
            // selected row's first cell that toggles nothing.
            RowCells* cells = RowOf(selected);
            if (!cells || !IsRowEnabled(selected))
                return;
            CRect first;
            GetCellRect(selected, 0, LVIR_BOUNDS, first);
            ClickInRow(selected, first.CenterPoint(), /*toggleCheck=*/false);
            CListCtrl::OnLButtonDown(nFlags, point);
            // The base handler clears the selection for a press outside the rows, so the row is
            // selected again afterwards.
            SelectRow(selected);
            return;
        }
        CancelDropList();
        CListCtrl::OnLButtonDown(nFlags, point);
        return;
    }
    if (!RowOf(row) || !IsRowEnabled(row))
        return; // swallowed: no selection change
    // The cell reacts before the base handler changes the selection, so an owner told of a check
    // box click still sees the previous selection.
    ClickInRow(row, point, /*toggleCheck=*/true);
    CListCtrl::OnLButtonDown(nFlags, point);
}

void CXListCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    CancelDropList();
    CListCtrl::OnRButtonDown(nFlags, point);
}

void CXListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_keepSelection)
        return;
    CListCtrl::OnLButtonDblClk(nFlags, point);
}

void CXListCtrl::OnClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // NM_CLICK arrives when the mouse button has been let go, which is when the drop button should
    // spring back. The list itself stays open.
    ReleaseComboButton();
}

void CXListCtrl::ReleaseComboButton()
{
    if (g_releasing)
        return;
    // RedrawCell below paints immediately, and that can lead back here; the flag makes the nested
    // call return at once.
    g_releasing = true;
    if (m_comboPressed)
        if (ListCellData* cell = CellOf(m_comboRow, m_comboColumn))
        {
            cell->comboPressed = FALSE;
            RedrawCell(m_comboRow, m_comboColumn);
        }
    m_comboPressed = FALSE;
    g_releasing = false;
}

// A click on a header with a check flips it and gives every cell with a box in that column the
// same state. The owner receives no check box message for these changes.
void CXListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    const int header = GetHeaderCheck(column);
    if (header != kHeaderUnchecked && header != kHeaderChecked)
        return; // no sorting
    const int now = header == kHeaderUnchecked ? kHeaderChecked : kHeaderUnchecked;
    SetHeaderCheck(column, now);
    if (CHeaderCtrl* h = GetHeaderCtrl())
        h->UpdateWindow();
    for (int row = 0, rows = GetItemCount(); row < rows; ++row)
        if (ListCellData* cell = CellOf(row, column); cell && cell->check != -1)
        {
            // A locked cell stays checked, as on every other path.
            cell->check = cell->checkLocked || now == kHeaderChecked ? 1 : 0;
            RedrawCell(row, column);
        }
}

// ---- the drop-down list -----------------------------------------------------

void CXListCtrl::DestroyDropList()
{
    if (!m_dropList)
        return;
    // The member is emptied before the window is destroyed. Messages that arrive during the
    // destruction then find no list, and a nested call returns at the top.
    std::unique_ptr<CXComboList> list = std::move(m_dropList);
    if (list->m_hWnd)
        list->DestroyWindow();
}

// Closes the list without taking the choice. The cell gets its earlier text back now, but the
// window goes 50 ms later by timer, so that a list whose own Escape message led here is not
// destroyed while that message is being handled.
void CXListCtrl::CancelDropList()
{
    if (!m_dropList)
        return;
    KillTimer(kButtonTimer);
    SetTimer(kCloseTimer, kSoonMs, nullptr);
    if (m_comboRow >= 0 && m_comboColumn >= 0 && CellOf(m_comboRow, m_comboColumn))
    {
        SetItemText(m_comboRow, m_comboColumn, m_initialText);
        RedrawCell(m_comboRow, m_comboColumn);
    }
}

// Nothing is read yet: the commit timer takes the highlighted entry 50 ms later, after the list
// has finished handling the key or mouse message that led here.
void CXListCtrl::CommitDropList()
{
    KillTimer(kButtonTimer);
    SetTimer(kCommitTimer, kSoonMs, nullptr);
}

void CXListCtrl::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    case kButtonTimer:
        // While the button is down, this checks every 100 ms whether the cursor has left it and
        // releases it if so. Once it is up, each tick activates the open list again, and the timer
        // stops itself when there is no list.
        if (m_comboPressed)
        {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            if (!m_pressedButton.PtInRect(cursor))
                ReleaseComboButton();
        }
        else if (m_dropList)
            m_dropList->ActivateDropList(kDropScrollBarWidth);
        else
            KillTimer(kButtonTimer);
        return;
    case kCloseTimer:
        KillTimer(kCloseTimer);
        DestroyDropList();
        return;
    case kCommitTimer:
    {
        // Windows timers repeat until killed. Killing this one first keeps a second commit from
        // starting if the owner's handler below runs a message loop, for instance by showing a
        // dialog.
        KillTimer(kCommitTimer);
        const int current = m_dropList ? m_dropList->m_ListBox.GetCurSel() : -1;
        if (current >= 0 && CellOf(m_comboRow, m_comboColumn))
        {
            CString text;
            m_dropList->m_ListBox.GetText(current, text);
            SetItemText(m_comboRow, m_comboColumn, text);
            RedrawCell(m_comboRow, m_comboColumn);
            // The text is in the cell before the owner hears of it, so the handler can read the
            // new choice with GetCellText.
            NotifyOwner(XListCtrlComboSelectionMessage(), m_comboRow, m_comboColumn);
        }
        DestroyDropList();
        return;
    }
    case kShowTimer:
    {
        // A preview: the highlighted entry is shown in the cell while the list stays open, without
        // telling the owner. CancelDropList can still undo it.
        KillTimer(kShowTimer);
        const int current = m_dropList ? m_dropList->m_ListBox.GetCurSel() : -1;
        if (current >= 0 && CellOf(m_comboRow, m_comboColumn))
        {
            CString text;
            m_dropList->m_ListBox.GetText(current, text);
            SetItemText(m_comboRow, m_comboColumn, text);
            RedrawCell(m_comboRow, m_comboColumn);
        }
        return;
    }
    default: CListCtrl::OnTimer(nIDEvent);
    }
}

// ---- tool tips and the drop-down's messages ---------------------------------

INT_PTR CXListCtrl::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    // The hit test changes nothing, but the MFC method is not const while this override has to be.
    auto* self = const_cast<CXListCtrl*>(this);
    if (self->SubItemHitTest(&info) < 0 || !(info.flags & LVHT_ONITEMLABEL))
        return -1;
    // Row 2, column 3 gives 2 * 1000 + 3 + 1 = 2004. The 1 keeps the first cell's id from being 0,
    // which OnNeedCellTip takes as no tool at all. A different id for each cell lets MFC notice
    // that the cursor has moved to another one.
    const INT_PTR id = info.iItem * kTipIdRowFactor + info.iSubItem + 1;
    if (pTI)
    {
        pTI->hwnd = m_hWnd;
        pTI->uId = static_cast<UINT_PTR>(id);
        // The text is not supplied here; the tip window asks for it with TTN_NEEDTEXT, which
        // WindowProc passes on to OnNeedCellTip.
        pTI->lpszText = LPSTR_TEXTCALLBACKW;
        ::GetClientRect(m_hWnd, &pTI->rect);
    }
    return id;
}

BOOL CXListCtrl::OnNeedCellTip(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pNMHDR->idFrom == 0)
        return TRUE; // a request without a tool: handled, nothing to say
    *pResult = 0;
    // The cell is found again from the cursor position of the last message instead of being worked
    // back from the tool id.
    const DWORD position = ::GetMessagePos();
    POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ScreenToClient(&at);
    LVHITTESTINFO info{};
    info.pt = at;
    if (SubItemHitTest(&info) < 0 || !(info.flags & LVHT_ONITEMLABEL))
        return FALSE;
    const ListCellData* cell = CellOf(info.iItem, info.iSubItem);
    if (!cell || cell->tip.empty())
        return FALSE;
    auto* request = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    // At most 79 characters are copied, which leaves room for the terminator in szText.
    const std::size_t length = std::min<std::size_t>(cell->tip.size(), kTipLength - 1);
    std::copy_n(cell->tip.data(), length, request->szText);
    request->szText[length] = 0;
    request->lpszText = request->szText;
    return FALSE; // further handlers may still answer
}

LRESULT CXListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == XComboListEscapeMessage())
    {
        CancelDropList();
        return 0;
    }
    if (message == XComboListReturnMessage() || message == XComboListButtonUpMessage())
    {
        CommitDropList();
        return 0;
    }
    if (message == XComboListKeyDownMessage())
    {
        // The show timer reads the selection 50 ms later, by which time the list box has acted on
        // the key. Further keys within that time restart the timer, so a quick run of them leads
        // to one update.
        SetTimer(kShowTimer, kSoonMs, nullptr);
        return 0;
    }
    if (message == WM_NOTIFY && lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TTN_NEEDTEXTW)
        {
            LRESULT result = 0;
            // The base class answers first, so a cell's own tip, filled in afterwards, replaces
            // whatever text it supplied. For a cell without a tip the base class's answer stands.
            const LRESULT base = CListCtrl::WindowProc(message, wParam, lParam);
            if (OnNeedCellTip(static_cast<UINT>(hdr->idFrom), hdr, &result))
                return result;
            return base;
        }
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
