/*
 * Shows properties as a two-column list with collapsible groups, a movable splitter, in-place
 * editors and picker buttons. Rows are added first; Refresh() then applies the group states,
 * counts the rows and sets the scroll range. Painting does more than draw: visible rows store
 * their unscrolled rectangles, and hit tests, tips and button placing read them, so these depend
 * on the last painting. Scroll positions count text rows; the pixel offset is the position times
 * the row pitch. An open editor is committed by taking the focus from it. Label width and group
 * states are kept in the options, which may be absent.
 */
#include "Products/Lumio/properties/PropertyList.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/WindowRoutines.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/VorButtonST.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/properties/src/PropertyListEditors.h"

#include <algorithm>
#include <cstdlib>

namespace property_list
{
HFONT DefaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Fills a rectangle with a colour through a brush made for it.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

int TextWidth(HDC dc, HFONT font, const CString& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    SelectObject(dc, old);
    return size.cx;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the border of two
// rows hits just one of them. An empty rectangle contains no point.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Turns a stored, unscrolled rectangle into client coordinates: with an offset of 38, a top of 95
// becomes 57.
RECT Shifted(const RECT& r, int offset) { return RECT{r.left, r.top - offset, r.right, r.bottom - offset}; }
} // namespace

// ---- rows -----------------------------------------------------------------------------------------

CPropertyListItem::CPropertyListItem(CPropertyListItem* header, int tag, const CString& label,
                                     const CString& valueText, int editable, int numericOnly, int groupId,
                                     int maxLength)
    : CMultiValueOwner(tag), label(label), valueText(valueText), editable(editable), numericOnly(numericOnly),
      header(header), groupId(groupId), maxLength(maxLength)
{
}

RECT CPropertyListItem::GetLabelRect(int offset) const { return property_list::Shifted(labelRect, offset); }
RECT CPropertyListItem::GetValueRect(int offset) const { return property_list::Shifted(valueRect, offset); }

// Draws label and value and stores their rectangles for later hit tests. False means hidden:
// nothing was drawn, and the list must not leave space for the row.
bool CPropertyListItem::Draw(const PropertyRowPaint& paint, int left, int top, int right, int bottom,
                             int labelWidth, bool current)
{
    if (IsHidden())
        return false;
    HDC dc = paint.dc;
    HGDIOBJ oldFont = SelectObject(dc, paint.normalFont);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    labelRect = RECT{left, top, left + labelWidth, bottom};
    COLORREF labelColour = GetSchemeColor<104>();
    if (current)
    {
        property_list::Fill(dc, labelRect, GetSchemeColor<27>());
        labelColour = GetSchemeColor<26>();
    }
    const COLORREF oldColour = SetTextColor(dc, labelColour);
    const bool oneRow = GetRowCount() == 1;
    RECT text = labelRect;
    text.left += 5;
    DrawTextW(dc, label.GetString(), label.GetLength(), &text,
              oneRow ? DT_END_ELLIPSIS | DT_SINGLELINE | DT_BOTTOM : DT_END_ELLIPSIS);
    // The 5 pixels between label and value hold the splitter: with left 0 and a label width of
    // 100, the label ends at 100, the line is drawn at 104 and the value starts at 105.
    valueRect = RECT{left + labelWidth + 5, top, right, bottom};
    if (editable || highlighted)
        property_list::Fill(dc, valueRect, GetSchemeColor<106>());
    SetTextColor(dc, GetSchemeColor<105>());
    const CString value = GetValueText();
    text = valueRect;
    text.left += 5;
    // DT_NOPREFIX shows an ampersand in a value as it is. A row of several lines breaks the text
    // at words, while a single line sits at the bottom of its row.
    DrawTextW(dc, value.GetString(), value.GetLength(), &text,
              oneRow ? DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM
                     : DT_END_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX | DT_WORDBREAK);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    return true;
}

int CPropertyListItem::HitTest(int x, int y, int scrollOffset) const
{
    // A hidden row may still hold the rectangles from when it was last drawn, so it has to be
    // ruled out before they are tested.
    if (IsHidden())
        return kHitNone;
    // The stored rectangles are unscrolled, so the offset is added to the point: a click at y 57
    // with an offset of 38 is tested as 95.
    const int at = y + scrollOffset;
    if (property_list::Inside(labelRect, x, at))
        return kHitLabel;
    if (property_list::Inside(valueRect, x, at))
        return kHitValue;
    return kHitNone;
}

CPropertyListItemMultiline::CPropertyListItemMultiline(CPropertyListItem* header, int groupId, int tag,
                                                       const CString& label, const CString& valueText,
                                                       int editable, int multiValue, int maxLength)
    : CPropertyListItem(header, tag, label, valueText, editable, /*numericOnly=*/0, groupId, maxLength),
      multiValue(multiValue)
{
}

CPropertyListItemDate::CPropertyListItemDate(CPropertyListItem* header, int groupId, int tag, const CString& label,
                                             const SYSTEMTIME& date, int editable)
    : CPropertyListItem(header, tag, label, CString(), editable, /*numericOnly=*/0, groupId, /*maxLength=*/0),
      date(date)
{
}

// Years 1701 to 2399 pass. A zeroed date fails on its year, so an unset date shows as an empty
// value.
bool CPropertyListItemDate::IsValidDate(const SYSTEMTIME& date)
{
    return date.wYear > 1700 && date.wYear < 2400 && date.wMonth <= 12 && date.wDay < 32;
}

CString CPropertyListItemDate::GetValueText() const
{
    if (!IsValidDate(date))
        return CString();
    WCHAR text[256] = {};
    FormatDateTimeLocal(date, text, 256, /*withDate=*/TRUE, /*withTime=*/TRUE);
    return CString(text);
}

CPropertyListItemSingleLookupList::CPropertyListItemSingleLookupList(CPropertyListItem* header, int groupId,
                                                                     int tag, const CString& label,
                                                                     const CString& valueText, int editable)
    : CPropertyListItem(header, tag, label, valueText, editable, /*numericOnly=*/0, groupId, /*maxLength=*/0)
{
}

CPropertyListItemCheckBox::CPropertyListItemCheckBox(CPropertyListItem* header, int groupId, int tag,
                                                     const CString& label, const CString& valueText, int editable)
    : CPropertyListItem(header, tag, label, valueText, editable, /*numericOnly=*/0, groupId, /*maxLength=*/0)
{
}

CPropertyListItemHeader::CPropertyListItemHeader(const CString& label, int groupId)
    : CPropertyListItem(nullptr, /*tag=*/-1, label, CString(), /*editable=*/0, /*numericOnly=*/0, groupId,
                        /*maxLength=*/0)
{
}

bool CPropertyListItemHeader::Draw(const PropertyRowPaint& paint, int left, int top, int right, int bottom,
                                   int labelWidth, bool current)
{
    (void)labelWidth;
    HDC dc = paint.dc;
    labelRect = RECT{left, top, right, bottom};
    // A header spans the whole row, so its value rectangle is emptied and no point can fall into a
    // value there.
    valueRect = RECT{};
    property_list::Fill(dc, labelRect, GetSchemeColor<108>());
    // The expander box: a 9 x 9 square with a minus, a plus while collapsed.
    const int x = left + 3;
    // Centres the 9-pixel box: in a row 19 high, 19 / 2 - 4 puts it 5 pixels below the top, with 5
    // pixels left under it.
    const int y = (bottom - top) / 2 + top - 4;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, x, y, x + 9, y + 9);
    MoveToEx(dc, x + 2, y + 4, nullptr);
    LineTo(dc, x + 7, y + 4);
    if (collapsed)
    {
        MoveToEx(dc, x + 4, y + 2, nullptr);
        LineTo(dc, x + 4, y + 7);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    HGDIOBJ oldFont = SelectObject(dc, paint.boldFont);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, GetSchemeColor<109>());
    RECT text{left + 15, top, right, bottom};
    DrawTextW(dc, label.GetString(), label.GetLength(), &text, DT_SINGLELINE | DT_VCENTER);
    if (current)
    {
        // DT_CALCRECT shrinks the rectangle to the text and draws nothing; top and bottom go back
        // to the row's, so that the focus frame has the full height.
        RECT measured = text;
        DrawTextW(dc, label.GetString(), label.GetLength(), &measured, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        measured.top = top;
        measured.bottom = bottom;
        DrawFocusRect(dc, &measured);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    return true;
}

int CPropertyListItemHeader::HitTest(int x, int y, int scrollOffset) const
{
    return property_list::Inside(labelRect, x, y + scrollOffset) ? kHitHeader : kHitNone;
}

int CPropertyListRows::Add(CPropertyListItem* row)
{
    rows.emplace_back(row);
    return GetCount() - 1;
}

// ---- the list button ----------------------------------------------------------------------------

namespace lumio
{
// Remembers the property tag it serves. The tag ties the button to a row when it is placed, and
// tells OpenValuePicker() which property was clicked.
class CListButton : public CVorButtonST
{
public:
    explicit CListButton(int tag) : tag(tag) {}
    int GetTag() const { return tag; }

private:
    int tag;
};

// ---- the list -------------------------------------------------------------------------------------

CPropertyList::CPropertyList() = default;

CPropertyList::CPropertyList(Options options)
    : host(options.host), buttonTags(std::move(options.buttonTags)), summaryFlavour(options.summaryFlavour),
      pageGroup(options.pageGroup), multiValueEditing(options.multiValueEditing), customPage(options.customPage)
{
    // Read before the window exists, so OnCreateList() already knows whether a saved label width
    // replaces the automatic one.
    LoadSettings();
}

CPropertyList::~CPropertyList()
{
    StoreLabelWidth();
    rows.RemoveAll();
    // The editors and buttons before the list window they live in.
    multiValueEdit.reset();
    textEdit.reset();
    dateEdit.reset();
    listEdit.reset();
    listButtons.clear();
    if (GetSafeHwnd())
        DestroyWindow();
    if (boldFont)
        DeleteObject(boldFont);
    if (ctlBrush)
        DeleteObject(ctlBrush);
}

void CPropertyList::LoadSettings()
{
    COptions* options = host ? host->GetOptions() : nullptr;
    if (!options)
        return;
    int saved = 0;
    {
        auto handle = options->GetPropertiesOptions();
        auto properties = handle.Lock();
        // 0 stands for no saved width and leaves the width automatic; the summary flavour has a
        // saved width for the EXIF group alone.
        saved = summaryFlavour ? (pageGroup == kExifGroup ? properties->GetSummaryLabelWidth(pageGroup) : 0)
                               : properties->GetLabelWidth(pageGroup);
    }
    if (saved > 0)
    {
        labelWidth = saved;
        labelWidthFixed = 1;
    }
    // Comes after the block above because it locks the options itself, and the block has released
    // its own lock by then.
    ReloadGroupStates();
}

void CPropertyList::ReloadGroupStates()
{
    groupStates.clear();
    COptions* options = host ? host->GetOptions() : nullptr;
    if (!options)
        return;
    if (customPage)
    {
        // The custom page keeps the states with its titles.
        CPropertyPaneInfoTable arrangement;
        auto handle = options->GetGenericOptions();
        handle.Lock()->GetPropertyPaneInfo(arrangement);
        // On this page a group's id is the index of its title in the arrangement, so the ids shift
        // if titles move.
        for (int i = 0; i < arrangement.GetCount(); ++i)
            if (const CCustomPropertyData* row = arrangement.GetAt(i); row && row->isTitle)
                groupStates.push_back({i, row->isCollapsed});
        return;
    }
    std::vector<CPropertiesOptions::GroupState> states;
    auto handle = options->GetPropertiesOptions();
    handle.Lock()->GetGroupStates(states, pageGroup);
    for (const auto& s : states)
        groupStates.push_back({s.groupId, s.state});
}

void CPropertyList::StoreGroupStates()
{
    COptions* options = host ? host->GetOptions() : nullptr;
    // The custom page is left out, since ToggleGroup() writes its states into the arrangement.
    if (!options || customPage)
        return;
    std::vector<CPropertiesOptions::GroupState> states;
    for (const GroupState& s : groupStates)
        states.push_back({s.groupId, s.collapsed});
    auto handle = options->GetPropertiesOptions();
    auto properties = handle.Lock();
    properties->SetGroupStates(states, pageGroup);
    properties->Save();
}

void CPropertyList::StoreLabelWidth()
{
    COptions* options = host ? host->GetOptions() : nullptr;
    // An automatic width is not saved, so the next list measures its labels afresh.
    if (!options || !labelWidthFixed)
        return;
    auto handle = options->GetPropertiesOptions();
    auto properties = handle.Lock();
    if (summaryFlavour)
    {
        if (pageGroup != kExifGroup)
            return;
        properties->SetSummaryLabelWidth(pageGroup, labelWidth);
    }
    else
        properties->SetLabelWidth(pageGroup, labelWidth);
    properties->Save();
}

BOOL CPropertyList::PreCreateWindow(CREATESTRUCTW& cs)
{
    cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

int CPropertyList::OnCreateList()
{
    LOGFONTW font{};
    GetObjectW(property_list::DefaultFont(), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirectW(&font);
    HDC screen = ::GetDC(GetSafeHwnd());
    HGDIOBJ old = SelectObject(screen, boldFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ::ReleaseDC(GetSafeHwnd(), screen);
    // The bold font sets the height for normal and bold rows alike: a text height of 16 gives rows
    // of 19.
    rowHeight = metrics.tmHeight + 3;
    if (!labelWidthFixed)
        AutoSizeLabels();
    CreateEditors();
    // At most kMostButtons are made, because WM_COMMAND accepts just that range of ids. They start
    // hidden and without size; painting moves and shows them beside their rows.
    for (size_t i = 0; i < buttonTags.size() && i < size_t(kMostButtons); ++i)
    {
        auto button = std::make_unique<CListButton>(buttonTags[i]);
        if (button->Create(u"...", WS_CHILD, RECT{0, 0, 0, 0}, this, kFirstButtonId + UINT(i)))
        {
            ::SendMessageW(button->GetSafeHwnd(), WM_SETFONT, WPARAM(property_list::DefaultFont()), FALSE);
            listButtons.push_back(std::move(button));
        }
    }
    CountRows();
    EnableToolTips(TRUE);
    ApplyButtonColors();
    return 0;
}

void CPropertyList::ApplyButtonColors()
{
    for (auto& button : listButtons)
        button->SetButtonColors(GetSchemeColor<103>(), GetSchemeColor<117>(), GetSchemeColor<116>(),
                                GetSchemeColor<130>(), /*repaint=*/TRUE);
}

void CPropertyList::DeleteAllRows()
{
    rows.RemoveAll();
    // Row 0 becomes current, so that no old index outlives the rows it belonged to.
    current = 0;
}

void CPropertyList::SelectOnly(int index)
{
    for (int i = 0; i < rows.GetCount(); ++i)
        rows.GetAt(i)->SetSelected(i == index);
}

void CPropertyList::HighlightRow(CPropertyListItem* row)
{
    if (row)
        row->SetHighlighted(true);
}

// To be called after the rows change. The order counts: the group states decide which rows are
// hidden, the count skips hidden rows, and the scroll range comes from the count.
void CPropertyList::Refresh()
{
    ApplyGroupStates();
    if (!labelWidthFixed)
        AutoSizeLabels();
    CountRows();
    UpdateScrollRange();
    HideUnusedButtons();
    if (GetSafeHwnd())
        Invalidate(FALSE);
    JournalRows();
}

void CPropertyList::JournalRows() const
{
    // The program's journal (kept only when tests ask for it) records the rows shown.
    if (!host || !std::getenv("LUMIO_FRAME_JOURNAL"))
        return;
    std::u16string line = u"properties list ";
    line += customPage ? u"custom" : pageGroup == kIptcGroup ? u"iptc" : summaryFlavour ? u"exif-summary" : u"exif";
    line += u":";
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        const CPropertyListItem* row = rows.GetAt(i);
        line += u" ";
        line += row->GetLabel().GetString();
        line += u"=";
        line += row->GetValueText().GetString();
        line += u";";
    }
    NoteFrameJournalFile(line);
}

// Hidden rows are measured too, so opening a group does not bring up labels too long for the
// column. Without rows the width becomes 0; without a window it stays as it is.
void CPropertyList::AutoSizeLabels()
{
    if (!GetSafeHwnd())
        return;
    HDC dc = ::GetDC(GetSafeHwnd());
    int widest = 0;
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        const CPropertyListItem* row = rows.GetAt(i);
        widest = std::max(widest, property_list::TextWidth(dc, row->IsEditable() ? boldFont : property_list::DefaultFont(), row->GetLabel()));
    }
    ::ReleaseDC(GetSafeHwnd(), dc);
    labelWidth = widest;
}

// Counts text lines, not items: two plain rows, a visible row of three lines and a hidden one give
// 5.
void CPropertyList::CountRows()
{
    totalRows = 0;
    for (int i = 0; i < rows.GetCount(); ++i)
        if (!rows.GetAt(i)->IsHidden())
            totalRows += rows.GetAt(i)->GetRowCount();
}

int CPropertyList::GetScrollPosition() const
{
    if (!GetSafeHwnd())
        return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    ::GetScrollInfo(GetSafeHwnd(), SB_VERT, &info);
    return info.nPos;
}

void CPropertyList::UpdateScrollRange()
{
    if (!GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // The range ends at the last row's index, and the page is the number of whole rows that fit.
    // With 30 rows, a pitch of 19 and a client height of 380, that is 0 to 29 and a page of 20;
    // Windows then allows positions up to 10, which shows rows 10 to 29.
    info.nMax = std::max(0, totalRows - 1);
    info.nPage = UINT(std::max(0, int(client.bottom - client.top) / GetRowPitch()));
    ::SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
}

// Windows pulls a position outside the range back inside, so callers may pass one that is too
// small or too large; GetScrollPosition() tells where the list really ended up.
void CPropertyList::SetScrollPosition(int position)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = position;
    ::SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
}

int CPropertyList::ButtonOfTag(int tag) const
{
    for (size_t i = 0; i < listButtons.size(); ++i)
        if (listButtons[i]->GetTag() == tag)
            return int(i);
    return -1;
}

CWnd* CPropertyList::GetListButton(int i) const
{
    return i >= 0 && size_t(i) < listButtons.size() ? listButtons[size_t(i)].get() : nullptr;
}

// Puts the button into the margin right of the value, or hides it if the row is hidden or not
// editable. The row must have been drawn before, as the place comes from its value rectangle.
void CPropertyList::PlaceListButton(CPropertyListItem* row, int button)
{
    CListButton* b = listButtons[size_t(button)].get();
    if (row->IsEditable() && !row->IsHidden())
    {
        const RECT v = row->GetValueRect(GetRowPitch() * GetScrollPosition());
        const RECT wanted{v.right, v.top, v.right + kValueMargin, v.bottom};
        RECT now{};
        b->GetWindowRect(&now);
        ScreenToClient(&now);
        // This runs during painting, so the button is moved or shown just when something differs;
        // doing it regardless could set off another painting.
        if (!::EqualRect(&now, &wanted))
            b->SetWindowPos(nullptr, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
                            SWP_NOZORDER | SWP_NOACTIVATE);
        if (!b->IsWindowVisible())
            b->ShowWindow(SW_SHOWNA);
    }
    else if (b->IsWindowVisible())
        b->ShowWindow(SW_HIDE);
}

// Painting visits rows, so a button whose tag has no row left would stay where it was; this hides
// it.
void CPropertyList::HideUnusedButtons()
{
    for (auto& button : listButtons)
    {
        bool used = false;
        for (int i = 0; i < rows.GetCount() && !used; ++i)
            used = rows.GetAt(i)->GetTag() == button->GetTag();
        if (!used && button->GetSafeHwnd())
            button->ShowWindow(SW_HIDE);
    }
}

// Draws the whole content into a bitmap in memory and copies the visible part, which avoids
// flicker and lets the rows store unscrolled rectangles.
void CPropertyList::OnPaintList()
{
    PAINTSTRUCT ps{};
    HDC screen = ::BeginPaint(GetSafeHwnd(), &ps);
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    if (width - kValueMargin < labelWidth)
        labelWidth = width - kValueMargin;
    const int pitch = GetRowPitch();
    // The extra row covers a partly visible one at the end of the range. With 30 rows, a pitch of
    // 19 and a client height of 390, position 10 copies from 190 to 580; 30 rows fill 570, while
    // the bitmap has 589.
    const int height = std::max<int>(client.bottom - client.top, (totalRows + 1) * pitch + client.top);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(1, width), std::max(1, height));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    property_list::Fill(dc, RECT{0, 0, width, height}, GetSchemeColor<103>());
    property_list::Fill(dc, RECT{labelWidth + 4, 0, labelWidth + 5, height}, dragging ? GetSchemeColor<27>() : GetSchemeColor<107>());
    const PropertyRowPaint paint{.dc = dc, .boldFont = boldFont, .normalFont = property_list::DefaultFont()};
    int y = client.top;
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        CPropertyListItem* row = rows.GetAt(i);
        const int h = rowHeight * row->GetRowCount();
        int right = client.right;
        // Keeps the margin free into which PlaceListButton() puts the button.
        if (row->IsEditable() && row->IsMultiValue())
            right -= kValueMargin;
        // A hidden row returns false and takes no space, so the next one is drawn at the same y.
        if (row->Draw(paint, client.left, y, right, y + h, labelWidth, i == current))
        {
            property_list::Fill(dc, RECT{client.left, y + h, client.right, y + h + 1}, GetSchemeColor<107>());
            y += h + 1;
        }
        if (const int button = ButtonOfTag(row->GetTag()); button >= 0)
            PlaceListButton(row, button);
    }
    // The splitter stops at the last row.
    property_list::Fill(dc, RECT{labelWidth + 4, y, labelWidth + 5, height}, GetSchemeColor<103>());
    BitBlt(screen, 0, 0, width, client.bottom - client.top, dc, 0, pitch * GetScrollPosition(), SRCCOPY);
    // A bitmap can't be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ::EndPaint(GetSafeHwnd(), &ps);
}

// Depends on the rectangles of the last painting; hidden rows rule themselves out. -1 means that
// no row is there.
int CPropertyList::RowFromPoint(int x, int y) const
{
    const int offset = GetRowPitch() * GetScrollPosition();
    for (int i = 0; i < rows.GetCount(); ++i)
        if (rows.GetAt(i)->HitTest(x, y, offset) != CPropertyListItem::kHitNone)
            return i;
    return -1;
}

void CPropertyList::SelectRow(int index)
{
    if (index < 0 || index >= rows.GetCount())
        return;
    SelectOnly(index);
    current = index;
    CPropertyListItem* row = rows.GetAt(index);
    RECT client{};
    GetClientRect(&client);
    const RECT r = row->GetLabelRect(GetRowPitch() * GetScrollPosition());
    if (r.top < client.top)
        SetScrollPosition(GetScrollPosition() - row->GetRowCount());
    else if (r.bottom > client.bottom)
        SetScrollPosition(GetScrollPosition() + row->GetRowCount());
    Invalidate(FALSE);
}

// Takes the nearest visible row in the given direction and keeps the selection if there is none,
// so rows of a collapsed group are skipped and the ends don't wrap.
void CPropertyList::StepSelection(int direction)
{
    int found = -1;
    if (direction > 0)
    {
        for (int i = current + 1; i < rows.GetCount() && found < 0; ++i)
            if (!rows.GetAt(i)->IsHidden())
                found = i;
    }
    else
        for (int i = current - 1; i >= 0 && found < 0; --i)
            if (!rows.GetAt(i)->IsHidden())
                found = i;
    if (found >= 0)
        SelectRow(found);
}

// False means that the row is no header and nothing changed. Otherwise the rows are counted again,
// because those of the group appear or vanish, and the scroll range follows the new count.
bool CPropertyList::ToggleGroup(int index)
{
    CPropertyListItem* row = rows.GetAt(index);
    if (!row || !row->IsHeader())
        return false;
    row->ToggleCollapsed();
    if (customPage)
    {
        // The title of the same text in the arrangement keeps the state.
        if (COptions* options = host ? host->GetOptions() : nullptr)
        {
            auto handle = options->GetGenericOptions();
            auto generic = handle.Lock();
            CPropertyPaneInfoTable arrangement;
            generic->GetPropertyPaneInfo(arrangement);
            // Titles are matched by their text without regard to case, and the first match takes
            // the state.
            for (int i = 0; i < arrangement.GetCount(); ++i)
                if (CCustomPropertyData* title = arrangement.GetAt(i);
                    title && title->isTitle && title->title.CompareNoCase(row->GetLabel()) == 0)
                {
                    title->isCollapsed = row->IsCollapsed() ? 1 : 0;
                    break;
                }
            generic->Save();
        }
    }
    else
    {
        for (GroupState& s : groupStates)
            if (s.groupId == row->GetGroupId())
                s.collapsed = row->IsCollapsed() ? 1 : 0;
        StoreGroupStates();
    }
    CountRows();
    UpdateScrollRange();
    Invalidate(FALSE);
    return true;
}

void CPropertyList::ApplyGroupStates()
{
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        CPropertyListItem* row = rows.GetAt(i);
        if (!row->IsHeader() || customPage)
            continue;
        // A saved open state leaves the header as it is. The test for an already collapsed row
        // keeps a second Refresh() from toggling the group open again.
        for (const GroupState& s : groupStates)
            if (s.groupId == row->GetGroupId() && s.collapsed && !row->IsCollapsed())
                row->ToggleCollapsed();
    }
}

void CPropertyList::CommitEdit()
{
    if (GetOpenEditor())
        SetFocus();
}

void CPropertyList::OnLeftDown(int x, int y)
{
    // Taking the focus first commits an open edit before the selection can change or another edit
    // can start.
    SetFocus();
    // The grip is 3 pixels wide: with a label width of 100, x from 102 to 104 starts a drag. The
    // capture keeps the mouse messages coming when the pointer leaves the window.
    if (x > labelWidth + 1 && x < labelWidth + 5)
    {
        SetCapture();
        ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        dragging = 1;
        dragX = x;
        dragY = y;
        Invalidate(FALSE);
        return;
    }
    const int index = RowFromPoint(x, y);
    if (index < 0)
        return;
    const int hit = rows.GetAt(index)->HitTest(x, y, GetRowPitch() * GetScrollPosition());
    if (hit == CPropertyListItem::kHitLabel || hit == CPropertyListItem::kHitValue)
    {
        // The first click on a row selects it, and a click on the row that is already current
        // opens its editor.
        if (index == current)
            BeginEdit();
        else
            SelectRow(index);
    }
    else if (hit == CPropertyListItem::kHitHeader)
        ToggleGroup(index);
}

void CPropertyList::OnLeftUp()
{
    if (!dragging)
        return;
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ReleaseCapture();
    dragging = 0;
    // From now on the width counts as the user's choice: Refresh() no longer measures the labels,
    // and the destructor saves the width.
    labelWidthFixed = 1;
    Invalidate(FALSE);
}

void CPropertyList::OnRightDown(int x, int y)
{
    SetFocus();
    const int index = RowFromPoint(x, y);
    if (index < 0)
        return;
    const int hit = rows.GetAt(index)->HitTest(x, y, GetRowPitch() * GetScrollPosition());
    if (hit == CPropertyListItem::kHitLabel || hit == CPropertyListItem::kHitValue)
        SelectRow(index);
}

void CPropertyList::OnMouseMoveList(int x, int y)
{
    RECT client{};
    GetClientRect(&client);
    if (dragging)
    {
        // Outside these limits the move is ignored and dragX keeps its value, so the splitter
        // rejoins the pointer at the same distance when it returns.
        if (x >= client.left + 10 && x <= client.right - 12)
        {
            // The width changes by steps: pressed at 103 with a width of 100, a move to 110 gives
            // 107, and a further one to 108 gives 105.
            labelWidth += x - dragX;
            dragX = x;
            dragY = y;
            Invalidate(FALSE);
            UpdateWindow();
        }
        return;
    }
    if (x > labelWidth + 1 && x < labelWidth + 5)
        ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    else if (RowFromPoint(x, y) >= 0)
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CPropertyList::OnKeyDownList(UINT key)
{
    switch (key)
    {
    case VK_RETURN: BeginEdit(); break;
    case VK_END:
        for (int i = rows.GetCount() - 1; i >= 0; --i)
            if (!rows.GetAt(i)->IsHidden())
            {
                SelectRow(i);
                break;
            }
        break;
    case VK_HOME: SelectRow(0); break;
    case VK_LEFT:
        // Left closes an open group, and Right below opens a closed one; on other rows, or with
        // nothing to close or open, they act like Up and Down.
        if (CPropertyListItem* row = CurrentRow(); row && row->IsHeader() && !row->IsCollapsed())
            ToggleGroup(current);
        else
            StepSelection(-1);
        break;
    case VK_UP: StepSelection(-1); break;
    case VK_RIGHT:
        if (CPropertyListItem* row = CurrentRow(); row && row->IsHeader() && row->IsCollapsed())
            ToggleGroup(current);
        else
            StepSelection(1);
        break;
    case VK_DOWN: StepSelection(1); break;
    default: break;
    }
}

void CPropertyList::OnVScrollList(int code)
{
    // An editor is a window of its own and doesn't move with the painted rows, so it is closed
    // before they shift.
    CommitEdit();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(GetSafeHwnd(), SB_VERT, &info);
    int position = info.nPos;
    switch (code)
    {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= int(info.nPage); break;
    case SB_PAGEDOWN: position += int(info.nPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: break;
    }
    // A position past either end is corrected by Windows: with 30 rows and a page of 20, SB_BOTTOM
    // asks for 29 and gets 10.
    SetScrollPosition(position);
    Invalidate(FALSE);
}

void CPropertyList::OnWheel(short delta)
{
    CommitEdit();
    // A positive delta means the wheel was turned away from the user, which goes back towards the
    // top; one message moves kWheelRows, however large its delta.
    SetScrollPosition(GetScrollPosition() + (delta > 0 ? -kWheelRows : kWheelRows));
    Invalidate(FALSE);
}

// Rows of collapsed groups are included in the text.
CString CPropertyList::BuildCopyAllText() const
{
    int longest = 0;
    for (int i = 0; i < rows.GetCount(); ++i)
        longest = std::max(longest, rows.GetAt(i)->GetLabel().GetLength());
    CString text;
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        const CPropertyListItem* row = rows.GetAt(i);
        if (row->IsHeader())
            text += row->GetLabel();
        else
        {
            text += CString(u"   ") + row->GetLabel();
            // Lines up the values: if the longest label has 12 characters, a label of 3 gets 12
            // spaces, and its value starts after 18 characters with the indent of 3, just like
            // that of the longest label with its 3 spaces.
            const int pad = std::max(1, longest - row->GetLabel().GetLength() + 3);
            for (int k = 0; k < pad; ++k)
                text += CString(u" ");
            text += row->GetValueText();
        }
        text += CString(u"\r\n");
    }
    return text;
}

void CPropertyList::OnContextMenuList(int x, int y)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCopyMenu));
    if (!menu)
        return;
    // TPM_RETURNCMD makes the call return the chosen command, or 0 if the user picked none.
    const UINT command =
        UINT(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, x, y, 0, GetSafeHwnd(), nullptr));
    DestroyMenu(menu);
    if (command == kCopyValueCommand)
    {
        if (const CPropertyListItem* row = CurrentRow())
            CopyTextToClipboard(row->GetValueText().GetString());
    }
    else if (command == kCopyAllCommand)
        CopyTextToClipboard(BuildCopyAllText().GetString());
}

INT_PTR CPropertyList::OnToolHitTest(CPoint point, TTTOOLINFOW* info) const
{
    const int index = RowFromPoint(point.x, point.y);
    if (index < 0 || !info)
        return -1;
    const CPropertyListItem* row = rows.GetAt(index);
    const int offset = GetRowPitch() * GetScrollPosition();
    const RECT labelArea = row->GetLabelRect(offset);
    const RECT valueArea = row->GetValueRect(offset);
    const bool inLabel = property_list::Inside(labelArea, point.x, point.y);
    if (!inLabel && !property_list::Inside(valueArea, point.x, point.y))
        return -1;
    const RECT area = inLabel ? labelArea : valueArea;
    const CString text = inLabel ? row->GetLabel() : row->GetValueText();
    HDC dc = ::GetDC(GetSafeHwnd());
    // Texts are drawn 5 pixels inside their area, so an area 95 pixels wide has room for 90; a
    // wider text gets a tip.
    const int width = property_list::TextWidth(dc, row->IsEditable() ? boldFont : property_list::DefaultFont(), text);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // Only a text cut by its area shows a tip.
    if (width <= area.right - area.left - 5)
        return -1;
    // Kept in a member, because info still points to the characters after this method has
    // returned.
    tipText = text;
    info->hwnd = GetSafeHwnd();
    info->uId = UINT_PTR(MAKELONG(labelArea.left, labelArea.top));
    info->rect = area;
    info->lpszText = const_cast<LPWSTR>(tipText.GetString()); // the tip control copies it
    return INT_PTR(info->uId);
}

LRESULT CPropertyList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        // The base class goes first; its -1 is passed on and stops the creation of the window.
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreateList();
    case WM_PAINT: OnPaintList(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnLeftDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: OnLeftUp(); return 0;
    case WM_RBUTTONDOWN: OnRightDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMoveList(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_KEYDOWN:
        OnKeyDownList(UINT(wParam));
        break;
    case WM_SIZE:
        CommitEdit();
        if (LOWORD(lParam) > 0 && HIWORD(lParam) > 0)
            UpdateScrollRange();
        break;
    // Keeps a dialog around the list from taking Enter and the arrow keys for its own navigation.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_VSCROLL: OnVScrollList(LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: OnWheel(short(HIWORD(wParam))); return 1;
    case WM_CONTEXTMENU: OnContextMenuList(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case kCommitMessage: OnCommitEdit(BOOL(wParam)); return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= kFirstButtonId &&
            LOWORD(wParam) < kFirstButtonId + kMostButtons)
        {
            if (CListButton* b = static_cast<CListButton*>(GetListButton(LOWORD(wParam) - kFirstButtonId)))
                OpenValuePicker(b->GetTag());
            return 0;
        }
        break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id >= 105 && id <= 108)
        {
            if (ctlBrush)
                DeleteObject(ctlBrush);
            // The control paints with the brush after this returns, so a member holds it until the
            // next request or the destructor frees it.
            ctlBrush = CreateSolidBrush(GetSchemeColor<103>());
            return LRESULT(ctlBrush);
        }
        break;
    }
    case WM_SYSCOLORCHANGE: ApplyButtonColors(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
} // namespace lumio
