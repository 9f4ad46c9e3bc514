// The advanced search's dialog and its criteria list (SearchAdvancedDlg.h).
#include "Products/Lumio/browse/search/SearchAdvancedDlg.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/MultiSelectionDlg.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchPickers.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shows the advanced search's criteria as a list of sentences whose operator and values can be
// clicked and changed in place. The criteria model holds the data; the dialog adds and removes
// entries and refills the list through the model's change callback. DrawRow both paints a row and
// records where its parts lie, and IsClickable and ClickAt rely on those areas, so a row must have
// been painted before it can be clicked. ClickAt opens an editor or a picker, current remembers
// the row being edited, and the commit methods write the result back and have the row laid out
// again.
constexpr int kOperatorSlack = 10;   // the operator combo is this much wider than its longest text
constexpr int kMostComboRows = 6;    // the operator combo's most item heights
constexpr int kEditTaller = 2;       // a value edit stands this much above its area
constexpr int kEditWiderChars = 10;  // and is this many characters wider
constexpr int kYesNoWider = 30;
constexpr int kTagNotClickableA = 24; // fields whose value is shown, not edited here
constexpr int kTagNotClickableB = 26;
constexpr int kIconSize = 16;
constexpr int kSelectionSlack = 2;

// Text beyond 255 characters is cut off by the buffer, and a string that is not there gives an
// empty result.
CString Loaded(UINT id)
{
    WCHAR text[256] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, text, 256);
    return CString(text);
}

SIZE Measure(HDC dc, const CString& text)
{
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    return size;
}

// The area a text takes from left on, one line, vertically centred on the label.
RECT AreaOf(HDC dc, const CString& text, int left, const RECT& label)
{
    const SIZE size = Measure(dc, text);
    const int top = label.top + ((label.bottom - label.top) - size.cy) / 2;
    return RECT{left, top, left + size.cx, top + size.cy};
}

// As with PtInRect, the left and top edges count as inside and the right and bottom edges do not.
// An empty rectangle contains no point, which is how DrawRow switches off a part that must not be
// clicked.
bool Inside(const RECT& r, POINT p) { return r.right > r.left && ::PtInRect(&r, p); }

CString RealText(double value)
{
    // A whole number is shown without decimals, so 3.0 reads 3; a value with a fraction goes
    // through %lf.
    return CString(win32::Format(value != std::floor(value) ? u"%lf" : u"%.0lf", value).c_str());
}

// The kinds whose low and high values can both be shown, joined by a word. For the other kinds
// DrawRow lays out the first value alone.
bool IsRange(int kind)
{
    return kind == kKindInteger || kind == kKindReal || kind == kKindRational || kind == kKindDate;
}
} // namespace

// ---- the value edits -------------------------------------------------------------------------

LRESULT CCriterionEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Asks the dialog manager to pass on every key. Otherwise it would take Enter and Escape for
    // the dialog's OK and Cancel, and the edit would not see them.
    if (message == WM_GETDLGCODE)
        return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) && list)
    {
        list->OnEditKey(static_cast<UINT>(wParam));
        return 0;
    }
    // The same key press also produces a character message, which a single-line edit would answer
    // with a beep.
    if (message == WM_CHAR && (wParam == u'\r' || wParam == 0x1B))
        return 0;
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---- the list -----------------------------------------------------------------------------

CSearchAdvancedListView::CSearchAdvancedListView() = default;

CSearchAdvancedListView::~CSearchAdvancedListView()
{
    if (linkFont)
        ::DeleteObject(linkFont);
    if (rowIcon)
        ::DestroyIcon(rowIcon);
}

// Needs the list's window to exist already, since it reads the list's font and creates the four
// editors as its children. They are created hidden and without a size; ClickAt places and shows
// them when needed.
void CSearchAdvancedListView::InitControls(CAdvancedSearchCriteria* given, CDataManager* dataManager)
{
    criteria = given;
    data = dataManager;
    textColour = ::GetSysColor(COLOR_WINDOWTEXT);
    selectedBack = ::GetSysColor(COLOR_HIGHLIGHT);
    selectedText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    joining = Loaded(kTextJoining);
    yes = Loaded(kTextYes);
    no = Loaded(kTextNo);
    separator = Loaded(kTextListSeparator);
    placeholder = Loaded(kTextPlaceholder);
    rowIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcon));
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    LOGFONTW logical{};
    // The link font is the list's own font, underlined. If it cannot be made, linkFont stays null
    // and DrawRow falls back to the plain font.
    if (font && ::GetObjectW(font, sizeof logical, &logical))
    {
        logical.lfUnderline = TRUE;
        linkFont = ::CreateFontIndirectW(&logical);
    }
    const RECT none{0, 0, 0, 0};
    operatorCombo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, none, this, kOperatorCombo);
    firstEdit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, none, this, kFirstEdit);
    secondEdit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, none, this, kSecondEdit);
    yesNoCombo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, none, this, kYesNoCombo);
    // Lets the edits report Enter and Escape to the list through OnEditKey.
    firstEdit.list = secondEdit.list = this;
    for (CWnd* editor : {static_cast<CWnd*>(&operatorCombo), static_cast<CWnd*>(&firstEdit),
                         static_cast<CWnd*>(&secondEdit), static_cast<CWnd*>(&yesNoCombo)})
        if (editor->GetSafeHwnd() && font)
            editor->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // The order matters: index 0 is yes and index 1 is no, both where ClickAt preselects an entry
    // and where CommitOperator reads it.
    yesNoCombo.AddString(yes.GetString());
    yesNoCombo.AddString(no.GetString());
}

void CSearchAdvancedListView::SetRowTextColor(COLORREF text) { textColour = text; }

void CSearchAdvancedListView::SetRowSelectionColors(COLORREF back, COLORREF text)
{
    selectedBack = back;
    selectedText = text;
    SetSelectionColors(back, text);
}

BOOL CSearchAdvancedListView::GetEdited() const { return criteria && criteria->IsEdited(); }
void CSearchAdvancedListView::SetEdited(BOOL edited)
{
    if (criteria)
        criteria->SetEdited(edited != FALSE);
}

// Returns null for a row outside the model and for the -1 that hit tests and current use for no
// row, so callers check the result instead of the index.
CSearchProperty* CSearchAdvancedListView::CriterionAt(int row) const
{
    return criteria && row >= 0 && size_t(row) < criteria->GetCount() ? criteria->GetAt(size_t(row)) : nullptr;
}

const SearchCriterionRow* CSearchAdvancedListView::GetRow(int row) const
{
    return row >= 0 && size_t(row) < rows.size() ? &rows[size_t(row)] : nullptr;
}

// Rebuilds the list from the model, one item and one empty layout row per criterion. Areas and
// final texts are filled in later, when DrawRow first paints a row.
void CSearchAdvancedListView::Refill()
{
    if (!GetSafeHwnd())
        return;
    // Reset before the editors are hidden: hiding one that has the focus can trigger its commit,
    // which then finds no criterion and writes nothing to a row that may have moved.
    current = -1;
    for (CWnd* editor : {static_cast<CWnd*>(&operatorCombo), static_cast<CWnd*>(&firstEdit),
                         static_cast<CWnd*>(&secondEdit), static_cast<CWnd*>(&yesNoCombo)})
        if (editor->GetSafeHwnd())
            editor->ShowWindow(SW_HIDE);
    DeleteAllItems();
    rows.assign(criteria ? criteria->GetCount() : 0, SearchCriterionRow());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The item's text is the field's name until the row is laid out.
        const CString name = criteria->GetAt(i)->GetDisplayName();
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = const_cast<LPWSTR>(name.GetString());
        item.iImage = 0;
        item.lParam = LPARAM(i);
        InsertItem(&item);
    }
    Invalidate();
}

// Gives the two value texts as the row shows them. An empty text becomes the placeholder, which
// leaves something to click on for a value that has not been entered yet.
void CSearchAdvancedListView::Texts(const CSearchProperty& criterion, CString& first, CString& second) const
{
    switch (criterion.GetKind())
    {
    case kKindInteger:
    {
        const auto& c = static_cast<const CIntSearchProperty&>(criterion);
        first = CString(win32::Format(u"%d", c.low).c_str());
        second = CString(win32::Format(u"%d", c.high).c_str());
        break;
    }
    case kKindReal:
    {
        const auto& c = static_cast<const CDoubleSearchProperty&>(criterion);
        first = RealText(c.low);
        second = RealText(c.high);
        break;
    }
    case kKindYesNo:
        first = static_cast<const CBooleanSearchProperty&>(criterion).value ? yes : no;
        break;
    case kKindList:
    {
        const auto& c = static_cast<const CListSearchProperty&>(criterion);
        size_t n = 0;
        for (DWORD item : c.items)
        {
            CMetaLookupItemRec info;
            if (data && data->GetLookupListItemInfo(INT64(item), info) && info.value.GetText())
                first += CString(info.value.GetText());
            // The separator goes between items and not after the last: with three items it is
            // added when n is 1 and 2.
            if (++n < c.items.size())
                first += separator + u" ";
        }
        break;
    }
    default: // rational and date format themselves; a text is its own value
        first = criterion.GetFirstValueText();
        second = criterion.GetSecondValueText();
        break;
    }
    if (first.IsEmpty())
        first = placeholder;
    if (second.IsEmpty())
        second = placeholder;
}

// Lays out the parts from left to right, each starting where the one before ends, then paints
// them. The areas are kept in the row for hit testing, and they are computed anew on each paint,
// so they follow scrolling and resizing.
void CSearchAdvancedListView::DrawRow(HDC dc, int row, const RECT& itemRect, const RECT& iconRect, const RECT& label)
{
    CSearchProperty* criterion = CriterionAt(row);
    if (!criterion || size_t(row) >= rows.size())
        return;
    SearchCriterionRow& r = rows[size_t(row)];
    r.icon = iconRect;
    r.name = r.oper = r.first = r.joining = r.second = RECT{};
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ before = font ? ::SelectObject(dc, font) : nullptr;
    const CString name = criterion->GetDisplayName();
    r.name = AreaOf(dc, name, label.left + kNameIndent, label);
    // An average character width, measured once from the first name drawn: 60 pixels for 12
    // characters give 5. It is at least 1 and serves as the gap after the name and for widening
    // the edits.
    if (charWidth == 0 && name.GetLength() > 0)
        charWidth = std::max(1, int(r.name.right - r.name.left) / name.GetLength());
    r.operatorText = criterion->GetOperatorText();
    r.oper = AreaOf(dc, r.operatorText + u" ", r.name.right + charWidth, label);
    Texts(*criterion, r.firstText, r.secondText);
    const bool range = IsRange(criterion->GetKind());
    const bool between = criterion->GetOperator() == QPO_BETWEEN;
    // A date with the at-most operator has its limit in the high value, so the second text is
    // shown in the first place.
    const bool upToDate = criterion->GetKind() == kKindDate && criterion->GetOperator() == QPO_AT_MOST;
    const CString firstShown = upToDate ? r.secondText : r.firstText;
    r.first = AreaOf(dc, firstShown + u" ", r.oper.right, label);
    if (range)
    {
        r.joining = AreaOf(dc, joining + u" ", r.first.right, label);
        r.second = AreaOf(dc, r.secondText + u" ", r.joining.right, label);
    }
    // Done once after a refill or a change. Setting the item text or the column width invalidates
    // the list, so doing it on every paint would keep causing new paints.
    if (!r.laidOut)
    {
        CString full = name + u" " + r.operatorText + u" " + firstShown;
        if (range && between)
            full += CString(u" ") + joining + u" " + r.secondText;
        SetItemText(row, 0, full.GetString());
        const int width = Measure(dc, full).cx + kColumnSlack;
        // The column is widened here but never narrowed, so it fits the longest sentence laid out
        // so far.
        if (GetColumnWidth(0) < width)
            SetColumnWidth(0, width);
        r.laidOut = TRUE;
        // Where its clickable parts lie, for the frame's journal (tests).
        const auto area = [](const RECT& a) {
            return win32::Format(u"%d %d %d %d", int(a.left), int(a.top), int(a.right), int(a.bottom));
        };
        NoteFrameJournalFile(u"search criterion " + win32::Format(u"%d", row) + u" " + std::u16string(full.GetString()) +
                         u" | operator " + area(r.oper) + u" value " + area(r.first));
    }
    // Painting.
    const COLORREF back = GetBkColor(), text = textColour;
    HBRUSH fill = ::CreateSolidBrush(back);
    ::FillRect(dc, &itemRect, fill);
    ::DeleteObject(fill);
    if (rowIcon)
        ::DrawIconEx(dc, iconRect.left, iconRect.top, rowIcon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    ::SetBkMode(dc, OPAQUE);
    // The highlight covers the field's name and not the whole row; the operator and the values
    // keep their normal colours.
    if (selected)
    {
        RECT band{r.name.left - kSelectionSlack, r.name.top, r.name.right + kSelectionSlack, r.name.bottom + 1};
        HBRUSH highlight = ::CreateSolidBrush(selectedBack);
        ::FillRect(dc, &band, highlight);
        ::DeleteObject(highlight);
        ::SetBkColor(dc, selectedBack);
        ::SetTextColor(dc, selectedText);
    }
    else
    {
        ::SetBkColor(dc, back);
        ::SetTextColor(dc, text);
    }
    RECT at = r.name;
    ::DrawTextW(dc, name.GetString(), -1, &at, DT_SINGLELINE | DT_NOPREFIX);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text);
    // An operator is underlined as a link only when there is another one to choose, the same
    // condition that IsClickable and ClickAt test.
    const bool manyOperators = criterion->GetOperators().size() > 1;
    ::SelectObject(dc, manyOperators && linkFont ? linkFont : font);
    at = r.oper;
    ::DrawTextW(dc, r.operatorText.GetString(), -1, &at, DT_SINGLELINE | DT_NOPREFIX);
    const bool shownOnly = criterion->GetTag() == kTagNotClickableA || criterion->GetTag() == kTagNotClickableB;
    ::SelectObject(dc, !shownOnly && linkFont ? linkFont : font);
    at = r.first;
    ::DrawTextW(dc, firstShown.GetString(), -1, &at, DT_SINGLELINE | DT_NOPREFIX);
    // Emptied after drawing, so the value stays visible but cannot be clicked.
    if (shownOnly)
        r.first = RECT{};
    if (range && between)
    {
        ::SelectObject(dc, font);
        at = r.joining;
        ::DrawTextW(dc, joining.GetString(), -1, &at, DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, linkFont ? linkFont : font);
        at = r.second;
        ::DrawTextW(dc, r.secondText.GetString(), -1, &at, DT_SINGLELINE | DT_NOPREFIX);
    }
    else
        r.joining = r.second = RECT{}; // drawn only for a range between two values
    // The device context belongs to the list control, so it gets back the font it came with.
    if (before)
        ::SelectObject(dc, before);
}

// Tells whether ClickAt could act on this point; WindowProc uses it to show the hand cursor.
// Outside any item the hit test gives -1, for which both lookups return null.
bool CSearchAdvancedListView::IsClickable(POINT point) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = int(const_cast<CSearchAdvancedListView*>(this)->SendMessage(LVM_HITTEST, 0, LPARAM(&hit)));
    const CSearchProperty* criterion = CriterionAt(row);
    const SearchCriterionRow* r = GetRow(row);
    if (!criterion || !r)
        return false;
    return (criterion->GetOperators().size() > 1 && Inside(r->oper, point)) || Inside(r->first, point) ||
           Inside(r->second, point);
}

// Puts the edit over the drawn value with room to type. An area 40 wide and 16 high at top 100,
// with a character width of 6, gives an edit at top 98, 100 wide and 20 high.
void CSearchAdvancedListView::PlaceEdit(CEdit& edit, const RECT& area, const CString& text)
{
    edit.SetWindowText(text.GetString());
    edit.MoveWindow(area.left, area.top - kEditTaller, (area.right - area.left) + kEditWiderChars * std::max(1, charWidth),
                    (area.bottom - area.top) + 2 * kEditTaller);
    // Selects the whole text, so typing replaces the old value.
    edit.SetSel(0, -1);
    edit.ShowWindow(SW_SHOW);
    edit.SetFocus();
}

// Has a row laid out again after its criterion changed. Clearing laidOut makes the next DrawRow
// renew the item text, and UpdateWindow makes that paint happen now, so the areas match the new
// text before the next click.
void CSearchAdvancedListView::ChangedRow(int row)
{
    if (size_t(row) < rows.size())
        rows[size_t(row)].laidOut = FALSE;
    SetEdited(TRUE);
    RECT item{};
    if (GetItemRect(row, &item, LVIR_BOUNDS))
        InvalidateRect(&item);
    UpdateWindow();
}

// Opens what fits the clicked part: the operator list, an edit, the yes/no list or a modal picker.
// Operator list, edits and yes/no list return with current still set, because their commit comes
// later through OnCommand. The pickers finish here, so they leave the switch and current goes back
// to -1.
void CSearchAdvancedListView::ClickAt(int row, POINT point)
{
    CSearchProperty* criterion = CriterionAt(row);
    const SearchCriterionRow* r = GetRow(row);
    if (!criterion || !r)
        return;
    if (criterion->GetOperators().size() > 1 && Inside(r->oper, point))
    {
        current = row;
        operatorCombo.ResetContent();
        HDC dc = ::GetDC(m_hWnd);
        HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        // Measuring needs the list's font in this context, as a fresh one from GetDC starts with
        // the system font.
        HGDIOBJ before = font ? ::SelectObject(dc, font) : nullptr;
        int widest = 0;
        for (typQueryPhraseOper each : criterion->GetOperators())
        {
            const CString text = criterion->GetOperatorText(each);
            const int at = operatorCombo.AddString(text.GetString());
            // The operator's value travels with the entry, so CommitOperator can read it back
            // whatever position the entry has.
            operatorCombo.SetItemData(at, DWORD_PTR(each));
            if (each == criterion->GetOperator())
                operatorCombo.SetCurSel(at);
            widest = std::max(widest, int(Measure(dc, text).cx));
        }
        if (before)
            ::SelectObject(dc, before);
        ::ReleaseDC(m_hWnd, dc);
        RECT client{};
        GetClientRect(&client);
        const int itemHeight = std::max(1, int(operatorCombo.SendMessage(CB_GETITEMHEIGHT, 0, 0)));
        const int count = int(criterion->GetOperators().size());
        // As wide as the longest text plus some slack, but not beyond the list's right edge: a
        // text of 90 gives 100, or 70 if the operator starts 70 pixels before that edge.
        const int width = std::min(widest + kOperatorSlack, int(client.right - r->oper.left));
        // The height of a drop-down list includes its opened part, hence one row more than there
        // are operators. Three operators at an item height of 16 give 64; from five operators on
        // it stays at six rows.
        operatorCombo.MoveWindow(r->oper.left, r->oper.top, width, std::min(count + 1, kMostComboRows) * itemHeight);
        operatorCombo.ShowWindow(SW_SHOW);
        operatorCombo.SetFocus();
        return;
    }
    const bool onFirst = Inside(r->first, point), onSecond = Inside(r->second, point);
    if (!onFirst && !onSecond)
        return;
    current = row;
    CWnd* owner = GetParent();
    switch (criterion->GetKind())
    {
    case kKindInteger:
    case kKindReal:
        PlaceEdit(onSecond ? static_cast<CEdit&>(secondEdit) : firstEdit, onSecond ? r->second : r->first,
                  onSecond ? r->secondText : r->firstText);
        return;
    case kKindText:
        // Takes the stored text and not the one shown, so the placeholder of an empty value does
        // not end up in the edit.
        PlaceEdit(firstEdit, r->first, static_cast<CStringSearchProperty*>(criterion)->text);
        return;
    case kKindYesNo:
        // Three item heights: one for the closed box and two for its entries.
        yesNoCombo.MoveWindow(r->first.left, r->first.top, (r->first.right - r->first.left) + kYesNoWider,
                              3 * std::max(1, int(yesNoCombo.SendMessage(CB_GETITEMHEIGHT, 0, 0))));
        yesNoCombo.SetCurSel(static_cast<CBooleanSearchProperty*>(criterion)->value ? 0 : 1);
        yesNoCombo.ShowWindow(SW_SHOW);
        yesNoCombo.SetFocus();
        return;
    case kKindDate:
    {
        auto* date = static_cast<CDateSearchProperty*>(criterion);
        // The picker works on copies, so cancelling it leaves the criterion as it was. It may
        // change the operator as well as the two dates, whichever value was clicked.
        int kind = date->GetOperator();
        COleDateTime low = date->low, high = date->high;
        CSelectTimeRangeDlg picker(&kind, &low, &high, owner);
        if (picker.DoModal() == IDOK)
        {
            date->SetOperator(static_cast<typQueryPhraseOper>(kind));
            date->low = low;
            date->high = high;
            date->NormalizeRange();
            ChangedRow(row);
        }
        break;
    }
    case kKindList:
    {
        auto* list = static_cast<CListSearchProperty*>(criterion);
        std::vector<DWORD> chosen(list->items.begin(), list->items.end());
        const ULONGLONG id = static_cast<ULONGLONG>(list->lookupList);
        // The picker takes the 64-bit lookup list id as two halves, low one first:
        // 0x0000000200000005 is passed as 5 and 2.
        CMultiSelectionDlg picker(data, DWORD(id & 0xFFFFFFFFu), DWORD(id >> 32), &chosen, owner);
        if (picker.DoModal() == IDOK)
        {
            list->items.assign(chosen.begin(), chosen.end());
            ChangedRow(row);
        }
        break;
    }
    case kKindRational:
    {
        auto* fraction = static_cast<CRationalSearchProperty*>(criterion);
        int numerator = 0, denominator = 0;
        // Without a readable fraction the picker starts from 0 and 0.
        if (!fraction->GetFraction(onSecond, numerator, denominator))
            numerator = denominator = 0;
        CSearchRationalDlg picker(owner, numerator, denominator, numerator < 0);
        // A fraction that SetFraction refuses does not mark the row as changed.
        if (picker.DoModal() == IDOK && fraction->SetFraction(picker.Signed(), picker.denominator, onSecond))
            ChangedRow(row);
        break;
    }
    default:
        break;
    }
    current = -1;
}

// Serves both combo boxes, on a new choice as well as on losing the focus. The yes/no box is
// opened only for a yes/no criterion, which is what makes the cast below valid.
void CSearchAdvancedListView::CommitOperator(bool yesNo)
{
    CComboBox& combo = yesNo ? yesNoCombo : operatorCombo;
    if (!combo.IsWindowVisible())
        return;
    // Hidden before anything else, so the focus loss that follows finds the box invisible and
    // returns at the check above instead of committing a second time.
    combo.ShowWindow(SW_HIDE);
    if (CSearchProperty* criterion = CriterionAt(current))
    {
        const int chosen = combo.GetCurSel();
        // Index 0 is the yes entry added first in InitControls.
        if (yesNo)
            static_cast<CBooleanSearchProperty*>(criterion)->value = chosen == 0;
        else if (chosen >= 0)
            criterion->SetOperator(static_cast<typQueryPhraseOper>(combo.GetItemData(chosen)));
        // A new operator can change how the two values are used, so the range is put in order
        // before the row is drawn again.
        criterion->NormalizeRange();
        rows[size_t(current)].laidOut = FALSE;
        current = -1;
        SetEdited(TRUE);
    }
    SetFocus();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow();
}

// Writes an edit's text to the criterion when the edit loses the focus. An edit that is already
// hidden has been committed or cancelled and is ignored.
void CSearchAdvancedListView::CommitEdit(int id)
{
    CEdit& edit = GetEdit(id);
    if (!edit.IsWindowVisible())
        return;
    CString text;
    edit.GetWindowText(text);
    edit.ShowWindow(SW_HIDE);
    CSearchProperty* criterion = CriterionAt(current);
    // Taken aside and cleared at once, so that anything set off by the rest of the commit finds no
    // row in editing.
    const int row = current;
    current = -1;
    if (!criterion)
        return;
    rows[size_t(row)].laidOut = FALSE;
    // The second edit holds the high end of a range; a text criterion has no such value and takes
    // its text from the first edit alone.
    const BOOL high = id == kSecondEdit;
    if (criterion->GetKind() == kKindInteger)
        static_cast<CIntSearchProperty*>(criterion)->SetValueFromText(text, high);
    else if (criterion->GetKind() == kKindReal)
        static_cast<CDoubleSearchProperty*>(criterion)->SetValueFromText(text, high);
    else if (criterion->GetKind() == kKindText && !high)
        static_cast<CStringSearchProperty*>(criterion)->text = text;
    SetEdited(TRUE); // also when the value was refused
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSearchAdvancedListView::OnEditKey(UINT key)
{
    if (key == VK_ESCAPE)
    {
        // Cleared before the edits are hidden, because hiding the focused one can call CommitEdit;
        // without a current row that returns before it stores the text.
        current = -1; // nothing is committed
        firstEdit.ShowWindow(SW_HIDE);
        secondEdit.ShowWindow(SW_HIDE);
    }
    SetFocus(); // losing the focus commits a visible edit
}

// The editors are children of the list, so their notifications arrive here and not in the dialog.
BOOL CSearchAdvancedListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == kOperatorCombo || id == kYesNoCombo) && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS))
    {
        CommitOperator(id == kYesNoCombo);
        return TRUE;
    }
    if ((id == kFirstEdit || id == kSecondEdit) && code == EN_KILLFOCUS)
    {
        CommitEdit(id);
        return TRUE;
    }
    return CVorListCtrl::OnCommand(wParam, lParam);
}

// Handles the list's own notifications, which MFC reflects back to the control before its parent
// sees them. Returning TRUE ends the handling, with the answer in pResult.
BOOL CSearchAdvancedListView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_NOTIFY)
        return CVorListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    LRESULT answer = 0;
    switch (header->code)
    {
    case NM_CUSTOMDRAW:
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        answer = CDRF_DODEFAULT;
        // The control asks in stages: first for the whole list, then per item, then per column.
        // The first two answers request the next stage; at the column stage the row is painted
        // here and CDRF_SKIPDEFAULT keeps the control from painting over it.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            answer = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            answer = CDRF_NOTIFYSUBITEMDRAW;
        else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        {
            const int row = int(cd->nmcd.dwItemSpec);
            RECT item{}, icon{}, label{};
            GetItemRect(row, &item, LVIR_BOUNDS);
            GetItemRect(row, &icon, LVIR_ICON);
            GetItemRect(row, &label, LVIR_LABEL);
            // The row icon stands at the row's start; the sentence after it.
            icon = RECT{item.left + kSelectionSlack, item.top + ((item.bottom - item.top) - kIconSize) / 2,
                        item.left + kSelectionSlack + kIconSize, 0};
            icon.bottom = icon.top + kIconSize;
            // Keeps the sentence from starting underneath the icon, wherever the control puts its
            // label.
            label.left = std::max(label.left, icon.right);
            DrawRow(cd->nmcd.hdc, row, item, icon, label);
            answer = CDRF_SKIPDEFAULT;
        }
        break;
    }
    case NM_CLICK:
    {
        // The point of the button press that made the click.
        LVHITTESTINFO hit{};
        // Recorded by WindowProc on WM_LBUTTONDOWN, so a small movement before the release does
        // not change which part was meant.
        hit.pt = pressedAt;
        const int row = int(SendMessage(LVM_HITTEST, 0, LPARAM(&hit)));
        ClickAt(row, pressedAt);
        answer = 0;
        break;
    }
    case LVN_ITEMCHANGED:
        // Remove can be used only while something is selected, so each item change renews its
        // state in the dialog.
        if (HWND dialog = ::GetParent(m_hWnd))
            ::EnableWindow(::GetDlgItem(dialog, CSearchAdvancedDlg::kRemove), GetSelectedCount() > 0);
        break;
    default:
        return CVorListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = answer;
    return TRUE;
}

LRESULT CSearchAdvancedListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        pressedAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT)
    {
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        if (IsClickable(at))
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            // TRUE says the cursor has been set; passing the message on would put the normal arrow
            // back.
            return TRUE;
        }
    }
    return CVorListCtrl::WindowProc(message, wParam, lParam);
}

// ---- the dialog ---------------------------------------------------------------------------

CSearchAdvancedDlg::CSearchAdvancedDlg(IBrowser* given, CAdvancedSearchCriteria* model)
    : browser(given), data(given ? given->GetDatabase() : nullptr), criteria(model)
{
}

CSearchAdvancedDlg::~CSearchAdvancedDlg()
{
    // Both callbacks capture this dialog, and the model is not owned by it, so they are taken off
    // before a later change could call into a destroyed object.
    if (criteria)
    {
        criteria->SetOnChanged(nullptr);
        criteria->SetOnOpenValue(nullptr);
    }
}

BOOL CSearchAdvancedDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The control from the dialog template is attached first; InitControls and the calls after it
    // need its window.
    list.SubclassWindow(::GetDlgItem(m_hWnd, kList));
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.InitControls(criteria, data);
    RECT client{}, at{};
    list.GetClientRect(&client);
    list.InsertColumn(0, u"", LVCFMT_LEFT, client.right - client.left);
    GetClientRect(&client);
    list.GetWindowRect(&at);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&at), 2);
    // Used as four distances and not as a rectangle: right and bottom are the gaps to the dialog's
    // edges. In a dialog 300 wide, a list from 10 to 290 gives 10 on both sides, and Layout at a
    // width of 400 then makes it 380 wide.
    listMargins = RECT{at.left, at.top, client.right - at.right, client.bottom - at.bottom};
    for (int i : {0, 1})
    {
        ::GetWindowRect(::GetDlgItem(m_hWnd, i == 0 ? kAdd : kRemove), &at);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&at), 2);
        buttonsRight[i] = client.right - at.right;
    }
    if (criteria)
        criteria->SetOnChanged([this] {
            list.Refill();
            UpdateRemove();
        });
    // Opens a row's value without a mouse click. The update beforehand forces a pending paint,
    // since DrawRow is what fills in the areas; the top left corner of the first value counts as
    // inside it. A row whose value is only shown has an empty area there, so nothing opens.
    if (criteria)
        criteria->SetOnOpenValue([this](int row) {
            // The row's first value, clicked on the user's behalf.
            list.UpdateWindow();
            if (const SearchCriterionRow* r = list.GetRow(row))
                list.ClickAt(row, POINT{r->first.left, r->first.top});
        });
    ApplyColors();
    list.Refill();
    UpdateRemove();
    return TRUE;
}

// Applies the distances measured in OnInitDialog to a new client size. A size message can come
// before the list is attached, when there is nothing to place yet, hence the check. Sizes are kept
// from going below 0 when the dialog gets smaller than its margins.
void CSearchAdvancedDlg::Layout(int cx, int cy)
{
    if (!list.GetSafeHwnd())
        return;
    // The list grows both ways; the buttons keep their distance to the right edge.
    list.MoveWindow(listMargins.left, listMargins.top, std::max(0, int(cx - listMargins.left - listMargins.right)),
                    std::max(0, int(cy - listMargins.top - listMargins.bottom)));
    // Index 0 is the Add button and 1 the Remove button, as when the distances were measured.
    for (int i : {0, 1})
    {
        HWND button = ::GetDlgItem(m_hWnd, i == 0 ? kAdd : kRemove);
        RECT at{};
        ::GetWindowRect(button, &at);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&at), 2);
        const int width = at.right - at.left;
        ::MoveWindow(button, cx - buttonsRight[i] - width, at.top, width, at.bottom - at.top, TRUE);
    }
}

void CSearchAdvancedDlg::UpdateRemove()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemove), list.GetSafeHwnd() && list.GetSelectedCount() > 0);
}

// Run when the dialog opens and again on WM_SYSCOLORCHANGE. Like Layout it can be reached before
// the list is attached, and then returns.
void CSearchAdvancedDlg::ApplyColors()
{
    if (!list.GetSafeHwnd())
        return;
    list.SetBkColor(GetSchemeColor<54>());
    list.SetTextBkColor(GetSchemeColor<54>());
    list.SetRowTextColor(GetSchemeColor<55>());
    list.SetRowSelectionColors(GetSchemeColor<57>(), GetSchemeColor<56>());
    list.SetBorderColor(GetSchemeColor<63>());
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    list.Invalidate();
}

bool CSearchAdvancedDlg::HasChanges() const { return criteria && criteria->HasChanges(); }

// Shows the field picker and adds a criterion for each chosen field. The picker comes back when
// nothing was chosen or when the last chosen field could not be added; the result for the last one
// decides. If the first of two is refused and the second added, the loop ends; the other way
// round, it asks again. Cancelling ends it but keeps what earlier rounds added.
void CSearchAdvancedDlg::AddCriteria()
{
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    for (;;)
    {
        CMultiplePropertyPickerDialog picker(data, this,
                                             {.usageMask = kAdvancedSearchFields, .titleId = kTextPickerTitle});
        if (picker.DoModal() != IDOK)
            break;
        bool askAgain = picker.tags.empty();
        for (size_t i = 0; i < picker.tags.size(); ++i)
        {
            // groups and tags run in parallel, so the same index in both names one chosen field.
            const MetadataField* found =
                picker.GetFieldTree() ? picker.GetFieldTree()->FindField(picker.groups[i], picker.tags[i]) : nullptr;
            // The criterion is made for the tag table's own field of that tag.
            const MetadataField* field =
                found && handler && picker.tags[i] >= 0 && picker.tags[i] < MetadataTagCount
                    ? handler->GetTagField(static_cast<METADATA_TAG>(picker.tags[i]))
                    : found;
            const bool last = i + 1 == picker.tags.size();
            if (!field)
            {
                askAgain = last;
                continue;
            }
            // A field listed already is refused with 1236 (by its whole query id).
            if (!criteria || criteria->Add(data, field, /*warn=*/true, this) < 0)
            {
                askAgain = last;
                continue;
            }
            askAgain = false;
        }
        if (!askAgain)
            break;
    }
    list.SetFocus();
}

// Removes the selected rows from the model and selects a neighbour, so the user can go on removing
// from the keyboard.
void CSearchAdvancedDlg::RemoveSelected()
{
    if (!criteria)
        return;
    // The row numbers are collected first, because the selection is lost once a change refills the
    // list.
    std::vector<int> selected;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        selected.push_back(i);
    if (selected.empty())
        return;
    // From the last row to the first, so the numbers still to be removed stay valid.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        criteria->Remove(*row);
    list.SetFocus();
    const int left = list.GetItemCount();
    if (left > 0)
    {
        // Picks the row that followed the last removed one, or else the new last row. Removing 2
        // and 4 from six rows gives 4 - 2 + 1 = 3, where the former row 5 now stands; removing 4
        // and 5 gives 4, limited to 3.
        const int at = std::min(selected.back() - int(selected.size()) + 1, left - 1);
        list.SetItemState(std::max(0, at), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    UpdateRemove();
}

BOOL CSearchAdvancedDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kAdd)
    {
        AddCriteria();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kRemove)
    {
        RemoveSelected();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSearchAdvancedDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CSearchAdvancedDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        Layout(LOWORD(lParam), HIWORD(lParam));
    if (message == WM_SYSCOLORCHANGE)
        ApplyColors();
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSearchAdvancedDlg::OnOK()
{
    // Enter: the pane (the parent of the task pane holding this) searches.
    HWND parent = ::GetParent(m_hWnd);
    HWND pane = parent ? ::GetParent(parent) : nullptr;
    // Posted and not sent, so the pane starts the search after this handler has returned. The base
    // OnOK is not called, which keeps the dialog open.
    if (pane)
        ::PostMessageW(pane, kEnterMessage, /*search=*/1, 0);
}
