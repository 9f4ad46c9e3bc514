// The ten built-in picture layouts and the owner-drawn list of those that
// fit the paper.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>

namespace
{
// Holds the geometry of the built-in print layouts and drives the list box in which the user picks
// one. Init builds the layouts and their pictures, Fill adds the rows that suit the paper, and
// GetSelectedLayout turns the chosen row into a PrintLayout. Rows and layouts are separate tables
// joined by the layout id, where id 0 marks a heading. Each list item carries a pointer to its row
// as item data, and selecting, measuring and drawing all read it from there. Init has to run
// before Fill, which adds nothing without a list.
constexpr int kTableSlots = 32;
constexpr int kImageWidth = 48, kImageHeight = 64;
constexpr COLORREF kImageMask = RGB(255, 0, 255);
// The order matters: the position of a bitmap here is the image index that Rows() refers to, 0 to
// 8.
constexpr UINT kLayoutBitmaps[] = {13443, 13444, 13442, 13441, 13440, 13439, 13438, 13436, 13437};
constexpr COLORREF kHeadingLine = RGB(50, 50, 225);
constexpr int kA4Short = 2000, kA4Long = 2500; // the paper most layouts need, in tenths of a millimetre

void FreeRect(RECT* rect) { delete rect; }
void FreeLayout(CLayout* layout) { delete layout; }

void AddCell(Table<RECT>& cells, int left, int top, int right, int bottom)
{
    cells.Add(new RECT{left, top, right, bottom});
}

// Cells row by row: tops in steps below `topLimit`, lefts in steps below `leftLimit`.
void AddGrid(Table<RECT>& cells, int topStep, int topLimit, int leftStep, int leftLimit, int width, int height)
{
    // The limits are exclusive, so step and limit together set the count. For layout 3 upright,
    // tops run 0, 365 to 2190 below 2555 and lefts 0, 400 to 1600 below 2000, which gives 7 rows
    // of 5, or 35 cells.
    for (int top = 0; top < topLimit; top += topStep)
        for (int left = 0; left < leftLimit; left += leftStep)
            AddCell(cells, left, top, left + width, top + height);
}

CLayout* NewLayout(int id, int width, int height, int fit, int rotate)
{
    auto* layout = new CLayout;
    layout->layoutId = id;
    layout->blockWidth = width;
    layout->blockHeight = height;
    layout->fit = fit;
    layout->rotate = rotate;
    return layout;
}
} // namespace

// Both cell tables get FreeRect and are marked as owners, because AddCell hands over a RECT made
// with new and keeps no pointer to it.
CLayout::CLayout() : portraitCells(kTableSlots, FreeRect), landscapeCells(kTableSlots, FreeRect)
{
    portraitCells.SetOwnsItems(1);
    landscapeCells.SetOwnsItems(1);
}

// Sizes are in tenths of a millimetre, so an inch is 254 and 8 x 10 inches is 2032 by 2540. Each
// layout has one cell set for upright and one for wide paper. The order of adding is free, since
// FindLayout searches by id, but each id must be unique or the later layout is never found.
void BuildStandardLayouts(Table<CLayout>& table)
{
    // 1 and 2: the whole printable sheet, fitted or filled.
    for (int id : {1, 2})
    {
        // The block size stays 0 by 0, as these two have no fixed measure. They differ in the fit
        // flag: 1 for layout 1 and 0 for layout 2.
        CLayout* layout = NewLayout(id, 0, 0, id == 1 ? 1 : 0, 1);
        AddCell(layout->portraitCells, 0, 0, 100, 100);
        AddCell(layout->landscapeCells, 0, 0, 100, 100);
        table.Add(layout);
    }
    // 3: 35 small pictures.
    CLayout* index = NewLayout(3, 1970, 2525, 1, 0);
    AddGrid(index->portraitCells, 365, 2555, 400, 2000, 375, 260);
    AddGrid(index->landscapeCells, 400, 2000, 365, 2555, 340, 295);
    table.Add(index);
    // 4: one 8 x 10 in.
    CLayout* one = NewLayout(4, 2032, 2540, 0, 1);
    AddCell(one->portraitCells, 0, 0, 2032, 2540);
    AddCell(one->landscapeCells, 0, 0, 2540, 2032);
    table.Add(one);
    // 5: two 5 x 7 in.
    CLayout* two = NewLayout(5, 1778, 2565, 0, 1);
    AddCell(two->portraitCells, 0, 0, 1778, 1270);
    // The second cell starts at 1295, 25 below the end of the first at 1270, and ends at 2565,
    // which is also the block height.
    AddCell(two->portraitCells, 0, 1295, 1778, 2565);
    AddCell(two->landscapeCells, 0, 0, 1270, 1778);
    AddCell(two->landscapeCells, 1295, 0, 2565, 1778);
    table.Add(two);
    // 6: two 4 x 6 in and one 5 x 7 in.
    CLayout* three = NewLayout(6, 2057, 2565, 0, 1);
    AddCell(three->portraitCells, 0, 0, 1016, 1524);
    AddCell(three->portraitCells, 1041, 0, 2057, 1524);
    // This cell lies across: 1762 - 238 = 1524 wide and 2565 - 1549 = 1016 high, starting 25 below
    // the two upright ones.
    AddCell(three->portraitCells, 238, 1549, 1762, 2565);
    AddCell(three->landscapeCells, 0, 0, 1524, 1016);
    AddCell(three->landscapeCells, 0, 1041, 1524, 2057);
    AddCell(three->landscapeCells, 1549, 238, 2565, 1762);
    table.Add(three);
    // 7: two 4 x 6 in.
    CLayout* photos = NewLayout(7, 1524, 2082, 0, 0);
    AddCell(photos->portraitCells, 0, 0, 1524, 1016);
    AddCell(photos->portraitCells, 0, 1066, 1524, 2082);
    AddCell(photos->landscapeCells, 0, 0, 1016, 1524);
    AddCell(photos->landscapeCells, 1066, 0, 2082, 1524);
    table.Add(photos);
    // 10: two 11 x 15 cm (listed for metric users only).
    CLayout* metric = NewLayout(10, 1500, 2250, 0, 1);
    AddCell(metric->portraitCells, 0, 0, 1500, 1100);
    AddCell(metric->portraitCells, 0, 1150, 1500, 2250);
    AddCell(metric->landscapeCells, 0, 0, 1100, 1500);
    AddCell(metric->landscapeCells, 1150, 0, 2250, 1500);
    table.Add(metric);
    // 8: four 3.5 x 5 in.
    CLayout* four = NewLayout(8, 1805, 2565, 0, 1);
    // Two rows of two: the last cell starts at 915, 1295 and ends at 1805, 2565, exactly the block
    // size.
    AddGrid(four->portraitCells, 1295, 2590, 915, 1830, 890, 1270);
    AddGrid(four->landscapeCells, 920, 1840, 1300, 2600, 1270, 890);
    table.Add(four);
    // 9: nine wallet pictures.
    CLayout* wallets = NewLayout(9, 1952, 2528, 0, 1);
    AddGrid(wallets->portraitCells, 851, 2553, 660, 1980, 635, 826);
    AddGrid(wallets->landscapeCells, 660, 1980, 851, 2553, 826, 635);
    table.Add(wallets);
}

// Returns null for an id that no layout has. That includes the 0 of heading rows, which callers
// use to tell a heading from a layout. The layout found still belongs to the table.
CLayout* FindLayout(Table<CLayout>& table, int id)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (CLayout* layout = table.GetAt(i); layout && layout->layoutId == id)
            return layout;
    return nullptr;
}

// ---- the list ----------------------------------------------------------------------------------

const std::vector<CLayoutList::LayoutParam>& CLayoutList::Rows()
{
    // Minimum paper, id, picture, inch name, metric name, description, metric only.
    static const std::vector<LayoutParam> rows = {
        {0, 0, 0, -1, 13405, 13405, 0, 0},
        {0, 0, 1, 0, 13406, 13406, 13408, 0},
        {0, 0, 2, 1, 13407, 13407, 13409, 0},
        {kA4Short, kA4Long, 0, -1, 13411, 13411, 0, 0},
        {kA4Short, kA4Long, 3, 2, 13412, 13412, 13410, 0},
        {kA4Short, kA4Long, 0, -1, 13418, 13419, 0, 0},
        {kA4Short, kA4Long, 4, 3, 13420, 13421, 13409, 0},
        {kA4Short, kA4Long, 0, -1, 13413, 13414, 0, 0},
        {kA4Short, kA4Long, 5, 4, 13415, 13416, 13409, 0},
        {kA4Short, kA4Long, 0, -1, 13422, 13423, 0, 0},
        {kA4Short, kA4Long, 6, 5, 13424, 13425, 13409, 0},
        {kA4Short, kA4Long, 7, 6, 13426, 13427, 13417, 0},
        {kA4Short, kA4Long, 0, -1, 13445, 13445, 0, 1},
        {kA4Short, kA4Long, 10, 6, 13446, 13446, 13409, 1},
        {kA4Short, kA4Long, 0, -1, 13428, 13429, 0, 0},
        {kA4Short, kA4Long, 8, 7, 13430, 13431, 13409, 0},
        {kA4Short, kA4Long, 0, -1, 13432, 13433, 0, 0},
        {kA4Short, kA4Long, 9, 8, 13434, 13435, 13409, 0},
    };
    return rows;
}

CLayoutList::CLayoutList() = default;

CLayoutList::~CLayoutList()
{
    if (images)
        ::ImageList_Destroy(images);
}

int CLayoutList::Init(HWND listBox, HINSTANCE textModule)
{
    list = listBox;
    texts = textModule;
    layouts = std::make_unique<Table<CLayout>>(kTableSlots, FreeLayout);
    // The table has to own its layouts, because BuildStandardLayouts passes in plain pointers from
    // new and keeps none of them.
    layouts->SetOwnsItems(1);
    BuildStandardLayouts(*layouts);
    images = ::ImageList_Create(kImageWidth, kImageHeight, ILC_COLOR32 | ILC_MASK, int(std::size(kLayoutBitmaps)), 1);
    // The image list copies each bitmap and treats the mask colour as transparent, so the bitmap
    // can be deleted straight after it is added.
    for (UINT id : kLayoutBitmaps)
        if (HBITMAP bitmap = ::LoadBitmapW(textModule, MAKEINTRESOURCEW(id)))
        {
            ::ImageList_AddMasked(images, bitmap, kImageMask);
            ::DeleteObject(bitmap);
        }
    return 1;
}

// Gives null for an index outside the list, so the -1 that LB_GETCURSEL returns without a
// selection can be passed in directly.
const CLayoutList::LayoutParam* CLayoutList::RowAt(int index) const
{
    if (!list || index < 0 || index >= int(::SendMessageW(list, LB_GETCOUNT, 0, 0)))
        return nullptr;
    const LRESULT data = ::SendMessageW(list, LB_GETITEMDATA, WPARAM(index), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<const LayoutParam*>(data);
}

// A result of 0 means either a heading or no such row.
int CLayoutList::IdentifierAt(int index) const
{
    const LayoutParam* row = RowAt(index);
    return row ? row->layoutId : 0;
}

// Appends to whatever the list holds, so a second call needs the list emptied first, as Refill
// does. The paper size is in tenths of a millimetre, like the row minimums.
int CLayoutList::Fill(int paperWidth, int paperHeight, BOOL metric, int identifier)
{
    metricNames = metric;
    // Sorting the sides makes the test independent of orientation: 2970 by 2100 and 2100 by 2970
    // both pass the 2000 by 2500 minimum, while 1016 by 1524 leaves just the first three rows.
    const int shortSide = std::min(paperWidth, paperHeight), longSide = std::max(paperWidth, paperHeight);
    const std::vector<LayoutParam>& rows = Rows();
    for (std::size_t i = 0; i < rows.size() && list; ++i)
    {
        const LayoutParam& row = rows[i];
        if (shortSide < row.minShort || longSide < row.minLong || (!metric && row.metricOnly))
            continue;
        // The text is a filler, as DrawItem loads the real names from the row. The row pointer can
        // be attached only once the item exists.
        const int at = int(::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Dummy")));
        ::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(&row));
        // The height is set here because the row pointer is not yet in place while the string is
        // being added, so MeasureItem cannot know the row then. Both places must use the same
        // rule.
        const int height = row.layoutId > 0 ? kLayoutRowHeight : (i == 0 ? kFirstHeadingHeight : kHeadingHeight);
        ::SendMessageW(list, LB_SETITEMHEIGHT, WPARAM(at), MAKELPARAM(height, 0));
    }
    return SelectLayout(identifier);
}

// Keeps the chosen layout across a change of paper or units. Layout 1 stands in when nothing or a
// heading was selected.
int CLayoutList::Refill(int paperWidth, int paperHeight, BOOL metric)
{
    int id = 1;
    if (list)
    {
        // The selection has to be read before the list is emptied, since the reset discards it
        // along with the item data.
        const int selected = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
        if (const LayoutParam* row = RowAt(selected); row && layouts && FindLayout(*layouts, row->layoutId))
            id = row->layoutId;
        ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    }
    return Fill(paperWidth, paperHeight, metric, id);
}

// Selects the row of the given layout, or the first layout row if that one is not listed. The
// return value is the identifier asked for, not the one selected, or -1 when the list has fewer
// than three rows. On A4 with inch names, layout 5 is found at index 8; on paper too small for it,
// index 1 is selected.
int CLayoutList::SelectLayout(int identifier)
{
    const int count = list ? int(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
    if (count < 3)
        return -1;
    int firstLayout = -1, stop = -1;
    for (int i = 0; i < count && stop < 0; ++i)
    {
        const int id = IdentifierAt(i);
        if (id > 0 && firstLayout < 0)
        {
            firstLayout = i;
            if (identifier <= 0)
                stop = i;
        }
        if (stop < 0 && id == identifier)
            stop = i;
    }
    if (stop < 0)
        stop = firstLayout;
    if (stop >= 0)
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(stop), 0);
    return identifier;
}

// Empty when there is no list, no selection, or a heading is selected. The cells are copied out of
// the table by value.
std::optional<PrintLayout> CLayoutList::GetSelectedLayout() const
{
    if (!list || !layouts)
        return std::nullopt;
    const LayoutParam* row = RowAt(int(::SendMessageW(list, LB_GETCURSEL, 0, 0)));
    if (!row)
        return std::nullopt;
    const CLayout* layout = FindLayout(*layouts, row->layoutId);
    if (!layout)
        return std::nullopt;
    PrintLayout out;
    out.identifier = layout->layoutId;
    out.size = SIZE{layout->blockWidth, layout->blockHeight};
    // Layouts 1 and 2 take the printable sheet; 3 names its small pictures.
    switch (layout->layoutId)
    {
    case 1: out.kind = PrintLayout::kWholePage; break;
    case 2: out.kind = PrintLayout::kWholePageToo; break;
    case 3: out.kind = PrintLayout::kNamedCells; break;
    default: out.kind = PrintLayout::kCells; break;
    }
    out.fit = layout->fit != 0;
    out.autoRotate = layout->rotate != 0;
    for (int i = 0; i < layout->portraitCells.GetCount(); ++i)
        out.uprightCells.push_back(*layout->portraitCells.GetAt(i));
    for (int i = 0; i < layout->landscapeCells.GetCount(); ++i)
        out.wideCells.push_back(*layout->landscapeCells.GetAt(i));
    return out;
}

void CLayoutList::MeasureItem(MEASUREITEMSTRUCT* item) const
{
    // Item data is zero until a row pointer has been attached; the height is then left as it came.
    const LayoutParam* row = reinterpret_cast<const LayoutParam*>(item->itemData);
    if (!row)
        return;
    item->itemHeight = row->layoutId > 0 ? kLayoutRowHeight : (row == &Rows().front() ? kFirstHeadingHeight : kHeadingHeight);
}

// Draws one row, as a heading or as a layout with picture, name and description. Text colour and
// background mode belong to the caller's device context and are put back at the end.
void CLayoutList::DrawItem(const DRAWITEMSTRUCT* item) const
{
    const LayoutParam* row = reinterpret_cast<const LayoutParam*>(item->itemData);
    // The item id is -1 when the list is empty and Windows asks just for the focus to be drawn.
    if (!row || int(item->itemID) < 0)
        return;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = ::GetTextColor(dc);
    const std::u16string name = LoadPrintText(texts, metricNames ? row->metricName : row->inchName);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (row->layoutId == 0)
    {
        // A heading: bold, a blue line under it.
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
        LOGFONTW bold{};
        // WM_GETFONT gives null for a control that uses the system font, so the bold copy is then
        // made from the default GUI font.
        if (!font || !::GetObjectW(font, sizeof bold, &bold))
            ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof bold, &bold);
        bold.lfWeight = FW_BOLD;
        HFONT boldFont = ::CreateFontIndirectW(&bold);
        // The old font is kept because a GDI object must not be deleted while it is selected into
        // a device context. The pen below follows the same order.
        HGDIOBJ oldFont = ::SelectObject(dc, boldFont);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        const int top = r.top + (item->itemID == 0 ? 5 : 10);
        ::TextOutW(dc, r.left + 10, top, name.c_str(), int(name.size()));
        ::SelectObject(dc, oldFont);
        ::DeleteObject(boldFont);
        HPEN pen = ::CreatePen(PS_SOLID, 1, kHeadingLine);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        ::MoveToEx(dc, r.left, r.bottom - 12, nullptr);
        ::LineTo(dc, r.right, r.bottom - 12);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
    else
    {
        // A change of focus must repaint a selected row, because its background depends on it: the
        // highlight colour with focus, the inactive caption colour without. An unselected row
        // looks the same either way, so the branch below leaves out ODA_FOCUS.
        if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)))
        {
            HBRUSH brush =
                ::CreateSolidBrush(::GetSysColor((item->itemState & ODS_FOCUS) ? COLOR_HIGHLIGHT : COLOR_INACTIVECAPTION));
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
        }
        else if (!selected && (item->itemAction & (ODA_SELECT | ODA_DRAWENTIRE)))
        {
            HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
        }
        // The picture starts at 10 and is 48 wide, so it ends at 58, clear of the text that starts
        // at 64.
        if (images && row->image >= 0 && row->image < ::ImageList_GetImageCount(images))
            ::ImageList_Draw(images, row->image, dc, r.left + 10, r.top + 3, ILD_TRANSPARENT);
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
        ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        ::TextOutW(dc, r.left + 64, r.top + 20, name.c_str(), int(name.size()));
        const std::u16string description = LoadPrintText(texts, row->description);
        ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
        RECT text{r.left + 64, r.top + 35, r.right - 10, r.bottom};
        ::DrawTextW(dc, description.c_str(), int(description.size()), &text,
                    DT_WORDBREAK | DT_NOPREFIX | DT_EXTERNALLEADING);
        if (oldFont)
            ::SelectObject(dc, oldFont);
    }
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
}
