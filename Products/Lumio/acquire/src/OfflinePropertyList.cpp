/*
 * Shows the metadata of the chosen import objects as a scrolling grid of rows and lets the user
 * edit it in place. Refresh fills the rows with the values the objects share and notes the
 * differing fields in mixed, which painting, tool tips and preset saving consult. An edit starts
 * in BeginEdit, which lays a child editor over the current row; when that editor loses the focus
 * it sends kCommitMessage, and Commit builds a value and sets it on the objects. Scrolling is
 * counted in text rows, so a pixel offset is scroll times rowHeight plus one. CreateList has to
 * run before the grid can be shown, as it makes the fonts, the row height and the editors.
 */
#include "Products/Lumio/acquire/OfflinePropertyList.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/acquire/OfflineKeywordPicker.h"
#include "Products/Lumio/acquire/OfflinePropertyPages.h"
#include "Products/Lumio/acquire/OfflinePropertyPane.h"

#include "Common/foundation/CWideString.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/metadata/MetadataTypes.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/properties/MultiValueEdit.h"
#include "Products/Lumio/properties/PropertyList.h"

#include <algorithm>

namespace lumio
{
namespace
{
constexpr const WCHAR* kListClass = u"Control";
constexpr int kTextLimit = 3072;

enum : UINT
{
    IDS_YES = 1222,
    IDS_NO = 1223,
};

// The rows: headers by group, then fields with their labels and limits.
struct RowSpec
{
    int field;      // 0: a header
    UINT label;
    int kind;       // 0 text, 1 multi-value, 2 choice, 3 tagged; headers: the group
    // BuildRows hands this to plain text rows; for the other kinds and for headers it is ignored.
    int limit;
};
// The order matters: a header owns the fields after it up to the next header. The first header
// carries group 2 in its kind, so fields 17, 20, 24 and 22 belong to group 2. A field placed
// before any header would get a null header and group 0.
constexpr RowSpec kRows[] = {
    {0, 17063, 2, 0},      {17, 17077, 0, kTextLimit},  {20, 17076, 0, kTextLimit}, {24, 17212, 3, 0},
    {22, 17079, 1, 0},     {0, 17204, 4, 0},            {62, 35014, 0, kTextLimit}, {68, 35020, 0, kTextLimit},
    {0, 17206, 21, 0},     {376, 17188, 0, kTextLimit}, {377, 17190, 0, kTextLimit}, {358, 17170, 1, 0},
    {355, 17167, 2, 0},    {375, 17187, 0, kTextLimit}, {364, 17176, 0, 0},          {373, 17185, 0, kTextLimit},
    {374, 17186, 0, kTextLimit}, {366, 17178, 0, kTextLimit}, {367, 17179, 0, kTextLimit}, {368, 17180, 0, kTextLimit},
    {369, 17181, 0, 3},    {370, 17182, 0, kTextLimit},
};

// A multi-value row shown in one row.
class COfflinePropertyListItemMultiline : public CPropertyListItemMultiline
{
public:
    using CPropertyListItemMultiline::CPropertyListItemMultiline;
    // CountRows, Paint and SelectItem take the height of the row from this count.
    int GetRowCount() const override { return rowsShown; }
    void SetRowCount(int count) { rowsShown = count; }

private:
    int rowsShown = 1;
};

// The tagged mark: "yes" (1222) or "no" (1223), toggled by a click.
class COfflinePropertyTaggedListItem : public CPropertyListItemCheckBox
{
public:
    using CPropertyListItemCheckBox::CPropertyListItemCheckBox;
    // The state lives in the shown text alone, so any text other than the "yes" string, an empty
    // one included, reads as not tagged.
    bool IsTagged() const { return GetValueText() == LoadAppString(IDS_YES); }
    void SetTagged(bool on) { SetValueText(LoadAppString(on ? IDS_YES : IDS_NO)); }
};

// Strips spaces and tabs at both ends; a text of nothing else gives an empty string. For "  a b "
// the first kept index is 2 and the last 4, so three characters remain: "a b".
std::u16string Trim(const std::u16string& text)
{
    const auto first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// Formats a copy because the argument is const. A value that cannot be formatted gives an empty
// string, which SetOnObjects can take as a reason to remove the field.
std::u16string DisplayText(const MetadataValue& value)
{
    CWideString text;
    MetadataValue copy(value);
    return copy.Format(text) ? std::u16string(text.GetText()) : std::u16string();
}

// Whether two values hold the same (lists as sets of item ids).
bool SameValue(const MetadataValue& a, const MetadataValue& b)
{
    // An invalid value equals nothing, not even another invalid one, so such a field counts as
    // mixed.
    if (a.GetDataType() != b.GetDataType() || !a.IsValid() || !b.IsValid())
        return false;
    MetadataItemList la, lb;
    if (a.GetList(la) && b.GetList(lb))
    {
        std::vector<INT64> ia, ib;
        for (const auto& item : la.items)
            ia.push_back(item.itemId);
        for (const auto& item : lb.items)
            ib.push_back(item.itemId);
        // Sorted, the ids 5,3 and 3,5 compare equal. Repeats still count: 3,3 differs from 3.
        std::sort(ia.begin(), ia.end());
        std::sort(ib.begin(), ib.end());
        return ia == ib;
    }
    // Reached when at least one side yields no list; the formatted texts then decide.
    return DisplayText(a) == DisplayText(b);
}

// Reads leading spaces, one optional sign and the digits up to the first other character: "12 pcs"
// gives 12, "-7" gives -7 and "abc" gives 0.
int LeadingNumber(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long n = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && n < 0x7fffffff)
        n = n * 10 + (text[i++] - u'0');
    return static_cast<int>(negative ? -n : n);
}
} // namespace

// An editor over a value: Enter gives the focus back, Escape drops the edit
// first; losing the focus it hides and tells the list (1025, wParam 1
// unless dropped). The multi-value one completes names from its row's list.
class COfflineListEdit : public CEdit, public CMultiValueEditCtrl
{
public:
    explicit COfflineListEdit(CWnd* list) : list(list) {}
    void GetText(CString& out) override { GetWindowText(out); }
    void SetText(const CString& text) override { SetWindowText(text); }
    // The interface asks for long while CEdit fills int variables, so the positions pass through
    // locals.
    void GetSel(long& start, long& end) override
    {
        int s = 0, e = 0;
        CEdit::GetSel(s, e);
        start = s;
        end = e;
    }
    void SetSel(int start, int end) override { CEdit::SetSel(start, end); }
    // Called before each showing. Without it the mark left by an Escape would make the next edit,
    // ended by a click elsewhere, count as dropped too.
    void Open() { dropped = false; }
    bool completes = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        // Asks for all keys, so that Enter and Escape reach WM_KEYDOWN below instead of working
        // the default and cancel buttons of a surrounding dialog.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            {
                // Set before the focus moves: SetFocus delivers WM_KILLFOCUS during the call, and
                // that branch reads the flag.
                dropped = wParam == VK_ESCAPE;
                list->SetFocus();
                return 0;
            }
            // Has to come before the base class erases anything, because the erasure raises
            // EN_CHANGE, which the list routes to OnTextChanged.
            if (wParam == VK_DELETE || wParam == VK_BACK)
                SkipNextChange();
            break;
        case WM_CHAR:
            // The same keys also arrive as characters, which a single-line edit would answer with
            // a beep.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE)
                return 0;
            break;
        case WM_KILLFOCUS:
        {
            // The base class finishes its focus handling first, then the window hides. Hiding
            // keeps the text, so Commit can still read it while SendMessage waits.
            const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
            ShowWindow(SW_HIDE);
            list->SendMessage(COfflinePropertyList::kCommitMessage, dropped ? 0 : 1);
            return result;
        }
        default: break;
        }
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        return result;
    }

private:
    CWnd* list;
    bool dropped = false;
};

// The choice list: the same protocol, the choice made by Enter or a pick.
class COfflineChoice : public CComboBox
{
public:
    explicit COfflineChoice(CWnd* list) : list(list) {}
    void Open() { dropped = false; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_KEYDOWN:
            // With the drop-down open these keys belong to the combo box, which closes its list on
            // them. Only with the list closed do they end the edit.
            if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && !GetDroppedState())
            {
                dropped = wParam == VK_ESCAPE;
                list->SetFocus();
                return 0;
            }
            break;
        case WM_KILLFOCUS:
        {
            const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
            // A focus loss with the drop-down still open is not the end of the edit: nothing is
            // hidden or committed then.
            if (GetDroppedState())
                return result;
            ShowWindow(SW_HIDE);
            list->SendMessage(COfflinePropertyList::kCommitMessage, dropped ? 0 : 1);
            return result;
        }
        default: break;
        }
        return CComboBox::WindowProc(message, wParam, lParam);
    }

private:
    CWnd* list;
    bool dropped = false;
};

// The rows are built without a window, so SetFiles may come before CreateList; Refresh and
// MeasureLabels test for the window themselves.
COfflinePropertyList::COfflinePropertyList(OfflinePropertyListOptions options) : settings(std::move(options))
{
    BuildRows();
}

COfflinePropertyList::~COfflinePropertyList()
{
    // The child controls go before the list window, since destroying the parent first would take
    // their windows along. The fonts go last, when no window is left to paint with them.
    buttons.clear();
    textEdit.reset();
    multiEdit.reset();
    choice.reset();
    if (GetSafeHwnd())
        DestroyWindow();
    if (boldFont)
        DeleteObject(boldFont);
    if (italicFont)
        DeleteObject(italicFont);
}

void COfflinePropertyList::BuildRows()
{
    CPropertyListItem* header = nullptr;
    for (const RowSpec& spec : kRows)
    {
        const CString label = OfflineLabelText(spec.label);
        if (spec.field == 0)
        {
            rows.push_back(std::make_unique<CPropertyListItemHeader>(label, spec.kind));
            // A plain pointer is enough: when the vector grows it moves the owning pointers, while
            // the header object stays where it is.
            header = rows.back().get();
            continue;
        }
        const int group = header ? header->GetGroupId() : 0;
        switch (spec.kind)
        {
        case 1:
            rows.push_back(std::make_unique<COfflinePropertyListItemMultiline>(header, group, spec.field, label,
                                                                               CString(), 1, settings.multiValue, 0));
            break;
        case 2:
            rows.push_back(
                std::make_unique<CPropertyListItemSingleLookupList>(header, group, spec.field, label, CString(), 1));
            break;
        // Refresh casts the kTaggedField row, and Commit casts a yes/no row, to this type without
        // a check. Another row class used for them must therefore derive from it.
        case 3:
            rows.push_back(
                std::make_unique<COfflinePropertyTaggedListItem>(header, group, spec.field, label, CString(), 1));
            break;
        default:
            rows.push_back(std::make_unique<CPropertyListItem>(header, spec.field, label, CString(), 1, 0, group,
                                                               spec.limit));
            break;
        }
    }
}

// Gives null for any index out of range, so callers can pass on the -1 of RowOfField or RowAt, or
// an unset current row, and test only the pointer.
CPropertyListItem* COfflinePropertyList::GetRow(int index) const
{
    return index >= 0 && index < GetRowCount() ? rows[static_cast<size_t>(index)].get() : nullptr;
}

// Gives -1 for a field without a row. That is a normal case, since objects may carry fields that
// the table does not list.
int COfflinePropertyList::RowOfField(int field) const
{
    for (int i = 0; i < GetRowCount(); ++i)
        if (!rows[static_cast<size_t>(i)]->IsHeader() && rows[static_cast<size_t>(i)]->GetTag() == field)
            return i;
    return -1;
}

bool COfflinePropertyList::CreateList(CWnd* parent, UINT id, const RECT& rect)
{
    WNDCLASSW wc{};
    // Registering a name a second time would fail, so this is done only when the class is not
    // found, usually for the first list made.
    if (!GetClassInfoW(nullptr, kListClass, &wc))
    {
        // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK, on which OnDoubleClick
        // depends.
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        // Messages go through the MFC window procedure, which finds the object by its handle and
        // calls the WindowProc override.
        wc.lpfnWndProc = AfxWndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kListClass;
        RegisterClassW(&wc);
    }
    if (!CreateEx(0, kListClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, parent, id))
        return false;
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirectW(&font);
    font.lfWeight = FW_NORMAL;
    font.lfItalic = TRUE;
    italicFont = CreateFontIndirectW(&font);
    HDC dc = ::GetDC(GetSafeHwnd());
    HGDIOBJ old = SelectObject(dc, boldFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // The bold font sets the height of every row. With a text height of 13 a row is 16 pixels
    // high, and 17 with the separator line that Paint draws under it.
    rowHeight = metrics.tmHeight + 3;
    const HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    textEdit = std::make_unique<COfflineListEdit>(this);
    // Made without WS_VISIBLE and with a token size; BeginEdit moves it over a row and shows it.
    textEdit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, RECT{0, 0, 10, 10}, this, kTextEditId);
    textEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui));
    // BeginEdit and Commit cast choice back to COfflineChoice, so no other class may be stored in
    // it.
    auto* list = new COfflineChoice(this);
    choice.reset(list);
    list->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{0, 0, 10, 200}, this, kChoiceId);
    list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui));
    // Button i serves settings.buttonTags[i] and has the id kFirstButtonId + i; GetButton,
    // PlaceButtons and the WM_COMMAND branch rely on that pairing. At most three are made, hidden
    // until PlaceButtons finds their rows.
    for (size_t i = 0; i < settings.buttonTags.size() && i < 3; ++i)
    {
        auto button = std::make_unique<CButton>();
        button->Create(u"...", WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, kButtonWidth, rowHeight}, this,
                       kFirstButtonId + static_cast<UINT>(i));
        button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui));
        buttons.push_back(std::move(button));
    }
    // Without a multi-value source this editor stays null, and BeginEdit and Commit fall back to
    // the plain text edit.
    if (settings.multiValue)
    {
        multiEdit = std::make_unique<COfflineListEdit>(this);
        multiEdit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, RECT{0, 0, 10, 10}, this, kMultiValueEditId);
        multiEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui));
        multiEdit->completes = true;
    }
    MeasureLabels();
    CountRows();
    EnableToolTips(TRUE);
    return true;
}

void COfflinePropertyList::MeasureLabels()
{
    // Once the user has dragged the divider, labelWidthFixed keeps later refreshes from undoing
    // the chosen width.
    if (labelWidthFixed || !GetSafeHwnd())
        return;
    HDC dc = ::GetDC(GetSafeHwnd());
    int widest = 0;
    for (const auto& row : rows)
    {
        // Each label is measured in the font it is drawn in, bold for editable rows. The widest
        // one plus 10 pixels becomes the column width, so 120 gives 130.
        HGDIOBJ old = SelectObject(dc, row->IsEditable() ? boldFont : GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        const CString& label = row->GetLabel();
        GetTextExtentPoint32W(dc, label.GetString(), label.GetLength(), &size);
        SelectObject(dc, old);
        widest = std::max<int>(widest, size.cx + 10);
    }
    ::ReleaseDC(GetSafeHwnd(), dc);
    labelWidth = widest;
}

// Counts text rows, not items, so an item three rows high adds three and a hidden one nothing. It
// must run after every change to the heights, the visibility or scroll, as it also updates the
// scroll bar.
void COfflinePropertyList::CountRows()
{
    totalRows = 0;
    for (const auto& row : rows)
        if (!row->IsHidden())
            totalRows += row->GetRowCount();
    RECT client{};
    GetClientRect(&client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, totalRows - 1);
    info.nPage = static_cast<UINT>(client.bottom / (rowHeight + 1));
    // This is the one place where scroll is brought into range, so callers may overshoot freely.
    // With 30 rows and a page of 10 the limits are 0 and 20; when all rows fit, scroll becomes 0.
    scroll = std::clamp(scroll, 0, std::max(0, totalRows - static_cast<int>(info.nPage)));
    info.nPos = scroll;
    ::SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
}

// Keeps the pointers without owning the objects, which must stay alive until another set replaces
// them.
void COfflinePropertyList::SetFiles(const std::vector<CImportFileMetadata*>& objects)
{
    edited = objects;
    Refresh();
}

void COfflinePropertyList::Refresh()
{
    mixed.clear();
    // Rows are cleared first, because mixed and absent fields get no text below. The tagged row
    // gets "no" instead of an empty text.
    for (auto& row : rows)
        if (!row->IsHeader())
            row->SetValueText(row->GetTag() == kTaggedField ? LoadAppString(IDS_NO) : CString());
    if (!edited.empty() && edited.front())
    {
        // The first object's values, less those another object differs in.
        const CImportFileMetadata& first = *edited.front();
        std::vector<const MetadataValue*> common;
        for (const auto& value : first.GetValues())
            common.push_back(value.get());
        // Two passes per object are needed. If the first holds 17="x" and 20="y", and the other
        // 17="x" and 62="z", then 62 is mixed because the first lacks it, 20 because the other
        // lacks it, and only 17 is shown.
        for (size_t o = 1; o < edited.size(); ++o)
        {
            const CImportFileMetadata& other = *edited[o];
            for (const auto& value : other.GetValues())
            {
                int tag = 0;
                value->GetTag(&tag);
                if (first.FindField(tag) < 0)
                    mixed.insert(tag);
            }
            for (const MetadataValue* value : common)
            {
                int tag = 0;
                value->GetTag(&tag);
                const int at = other.FindField(tag);
                if (at < 0 || !SameValue(*value, *other.GetValues()[static_cast<size_t>(at)]))
                    mixed.insert(tag);
            }
        }
        for (const MetadataValue* value : common)
        {
            int tag = 0;
            value->GetTag(&tag);
            // The row stays cleared; Paint draws the placeholder for mixed values over it.
            if (mixed.count(tag))
                continue;
            const int row = RowOfField(tag);
            if (row < 0)
                continue;
            if (tag == kTaggedField)
            {
                int on = 0;
                value->GetInteger(&on);
                static_cast<COfflinePropertyTaggedListItem*>(GetRow(row))->SetTagged(on != 0);
            }
            else
                GetRow(row)->SetValueText(CString(DisplayText(*value).c_str()));
        }
    }
    MeasureLabels();
    if (GetSafeHwnd())
    {
        scroll = 0;
        CountRows();
        Invalidate();
    }
}

// Null without a host, database or handler, or for an unknown field. Commit then writes nothing,
// and LoadFromPreset skips the entry.
const MetadataField* COfflinePropertyList::FieldOf(int tag) const
{
    CDataManager* catalog = settings.host ? settings.host->GetDatabase() : nullptr;
    CMetadataHandler* handler = catalog ? catalog->GetMetadataHandler() : nullptr;
    return handler ? handler->GetTagField(METADATA_TAG(tag)) : nullptr;
}

// Gives all edited objects the same value. With removeWhenEmpty set, a value whose text is blank,
// even if made of spaces or tabs, removes the field instead.
void COfflinePropertyList::SetOnObjects(int tag, const MetadataValue& value, bool removeWhenEmpty)
{
    const bool empty = removeWhenEmpty && Trim(DisplayText(value)).empty();
    for (CImportFileMetadata* object : edited)
    {
        if (empty)
            object->RemoveField(tag);
        else
            object->SetValue(value);
    }
}

// Rows are laid out at unscrolled positions, so the scroll offset is passed along to get client
// coordinates: scroll 3 with rowHeight 16 gives 51 pixels. An invalid index gives an empty
// rectangle.
RECT COfflinePropertyList::ValueRectOf(int index) const
{
    const CPropertyListItem* row = GetRow(index);
    return row ? row->GetValueRect(scroll * (rowHeight + 1)) : RECT{};
}

CWnd* COfflinePropertyList::GetOpenEditor() const
{
    // The pointers are tested because WM_SIZE can arrive while CreateEx is still running, before
    // any editor exists.
    for (CWnd* editor : {static_cast<CWnd*>(textEdit.get()), static_cast<CWnd*>(multiEdit.get()), choice.get()})
        if (editor && editor->GetSafeHwnd() && editor->IsWindowVisible())
            return editor;
    return nullptr;
}

// Null means the field has no button; Paint then lets the value run to the right edge.
HWND COfflinePropertyList::GetButton(int field) const
{
    for (size_t i = 0; i < settings.buttonTags.size() && i < buttons.size(); ++i)
        if (settings.buttonTags[i] == field)
            return buttons[i]->GetSafeHwnd();
    return nullptr;
}

// Makes the row current, the one BeginEdit and Commit work on. An invalid index changes nothing,
// which lets the key handlers pass what VisibleNext returns.
void COfflinePropertyList::SelectItem(int index)
{
    CPropertyListItem* row = GetRow(index);
    if (!row)
        return;
    for (auto& one : rows)
        one->SetSelected(false);
    row->SetSelected(true);
    current = index;
    // Scrolled into view: the rows above it that show.
    int above = 0;
    for (int i = 0; i < index; ++i)
        if (!rows[static_cast<size_t>(i)]->IsHidden())
            above += rows[static_cast<size_t>(i)]->GetRowCount();
    RECT client{};
    GetClientRect(&client);
    // At least one row, so that a very low window still gives a usable page.
    const int page = std::max(1, static_cast<int>(client.bottom / (rowHeight + 1)));
    // Scrolls just far enough: with a page of 10, scroll 0 and 12 rows above a single-row item, 13
    // exceeds 10 and scroll becomes 3. A row above the view becomes the top one.
    if (above < scroll)
        scroll = above;
    else if (above + row->GetRowCount() > scroll + page)
        scroll = above + row->GetRowCount() - page;
    CountRows();
    Invalidate();
}

// Puts the editor that fits the current row over its value area, filled with the row's text, and
// gives it the focus. A yes/no row needs no editor and is committed at once.
void COfflinePropertyList::BeginEdit()
{
    CPropertyListItem* row = GetRow(current);
    if (!row || !row->IsEditable() || row->IsHeader())
        return;
    RECT value = ValueRectOf(current);
    CDataManager* catalog = settings.host ? settings.host->GetDatabase() : nullptr;
    CWnd* editor = nullptr;
    switch (row->GetEditorKind())
    {
    case CPropertyListItem::kEditText:
        if (row->IsMultiValue() && multiEdit)
        {
            // The lookup list is read afresh before the row becomes the editor's owner, so that
            // the edit works on current items.
            row->Reload(catalog);
            multiEdit->SetOwner(row);
            multiEdit->SetWindowText(row->GetValueText());
            multiEdit->Open();
            editor = multiEdit.get();
        }
        else
        {
            textEdit->SetWindowText(row->GetValueText());
            // A length of 0 tells the edit control to use its own largest limit, not to refuse
            // input.
            textEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(row->GetMaxLength() > 0 ? row->GetMaxLength() : 0));
            // Everything is selected, so typing replaces the old value.
            textEdit->SetSel(0, -1);
            textEdit->Open();
            editor = textEdit.get();
        }
        editor->MoveWindow(value.left, value.top, value.right - value.left, value.bottom - value.top);
        break;
    case CPropertyListItem::kEditLookup:
    {
        auto* list = static_cast<COfflineChoice*>(choice.get());
        list->ResetContent();
        row->Reload(catalog);
        std::vector<CMetaLookupItemRec> items;
        for (int i = 0; i < row->GetCount(); ++i)
        {
            CMetaLookupItemRec item;
            item.itemId = row->GetValueId(i);
            items.push_back(item);
            list->AddString(static_cast<CMultiValueOwner*>(row)->GetValueText(i).c_str());
        }
        // The row keeps the item ids in the same order as the texts just added, because the box is
        // made without sorting. Commit looks up the id by the chosen position.
        row->SetLookupItems(std::move(items));
        // Added last, with no id of its own, so that it does not shift the positions of the real
        // items.
        list->AddString(LoadAppString(kTextNone));
        const int found = list->FindStringExact(-1, row->GetValueText());
        list->SetCurSel(found >= 0 ? found : 0);
        list->Open();
        // The height of a combo box includes its drop-down. With rowHeight 16 and four items this
        // adds 16 * 5 + 4, or 84 pixels, below the value.
        list->MoveWindow(value.left - 5, value.top - 1, value.right - value.left + 5,
                         value.bottom - value.top + rowHeight * (row->GetCount() + 1) + 4);
        editor = list;
        break;
    }
    case CPropertyListItem::kEditYesNo:
        // Commit returns at once unless this is set, so it must precede the message.
        editing = true;
        SendMessage(kCommitMessage, 1);
        return;
    default: return;
    }
    // Set before the editor takes the focus, so that any later loss of it is accepted by Commit as
    // the end of this edit.
    editing = true;
    editor->ShowWindow(SW_SHOW);
    editor->SetFocus();
}

// Ends the edit that BeginEdit started: reads the editor for the current row, builds a value by
// the type of the field, sets it on all edited objects and tells the owner.
void COfflinePropertyList::Commit(bool commit)
{
    if (!editing)
        return;
    // Cleared first, so that a further focus loss during the work below finds nothing left to
    // commit.
    editing = false;
    CPropertyListItem* row = GetRow(current);
    // A dropped edit needs no undoing: the typed text exists only in the editor, and the row still
    // has its old one.
    if (!commit || !settings.host || !row)
        return;
    const int tag = row->GetTag();
    const MetadataField* field = FieldOf(tag);
    CDataManager* catalog = settings.host->GetDatabase();
    MetadataValue value;
    switch (row->GetEditorKind())
    {
    case CPropertyListItem::kEditText:
    {
        CString text;
        (row->IsMultiValue() && multiEdit ? static_cast<CWnd*>(multiEdit.get()) : textEdit.get())->GetWindowText(text);
        row->SetValueText(text);
        if (!field)
            return;
        const int type = field->GetDataType();
        if (type == MetadataInteger)
            value.SetInteger(field, LeadingNumber(text.GetString()));
        else if (type == MetadataMultiLookupList || type == MetadataMultiStringList)
        {
            // Parsing matches names against the row's lookup list, so the list is read again
            // first.
            row->Reload(catalog);
            std::vector<AssignedMultiValue> assignment;
            row->ParseText(row->IsMultiValue() ? std::u16string(text.GetString()) : Trim(text.GetString()),
                           /*partialNames=*/nullptr, assignment, catalog, row->IsMultiValue() ? u",;" : u"");
            MetadataItemList items;
            items.items = row->BuildRecordsFor(assignment);
            value.SetList(field, items);
            // The row's text is taken from the built value, so it shows the names as the value
            // holds them rather than as they were typed.
            row->SetValueText(CString(DisplayText(value).c_str()));
        }
        else
            value.SetString(field, text.GetString());
        break;
    }
    case CPropertyListItem::kEditLookup:
    {
        auto* list = static_cast<COfflineChoice*>(choice.get());
        CString text;
        list->GetWindowText(text);
        const std::vector<CMetaLookupItemRec>* items = row->GetLookupItems();
        // Without loaded items no position can be turned into an id, so the row and the objects
        // stay as they were.
        if (!field || !items || items->empty())
            return;
        row->SetValueText(text);
        const int chosen = list->GetCurSel();
        // With three items the positions 0 to 2 have ids and 3 is the "(none)" entry, which is
        // stored as item id 0, just like no selection at all.
        if (chosen < 0 || chosen >= static_cast<int>(items->size()))
            value.SetLookupItem(field, 0, 0);
        else
        {
            const INT64 id = (*items)[static_cast<size_t>(chosen)].itemId;
            // The 64-bit id is passed in halves, low one first: 0x100000002 gives 2 and 1.
            value.SetLookupItem(field, DWORD(id & 0xffffffff), DWORD(UINT64(id) >> 32));
        }
        break;
    }
    case CPropertyListItem::kEditYesNo:
    {
        if (!field)
            return;
        auto* tagged = static_cast<COfflinePropertyTaggedListItem*>(row);
        // The new state is the opposite of the shown text. A mixed mark has been reset to "no" by
        // Refresh, so its first toggle tags all the objects.
        tagged->SetTagged(!tagged->IsTagged());
        value.SetInteger(field, tagged->IsTagged() ? 1 : 0);
        break;
    }
    default: return;
    }
    // A choice ("(none)" included: item id 0) and the tagged mark are kept
    // as they are; an emptied text removes the field.
    SetOnObjects(tag, value, row->GetEditorKind() == CPropertyListItem::kEditText);
    // All objects now have the same value here, so Paint shows the row's text again instead of the
    // placeholder.
    mixed.erase(tag);
    Invalidate();
    // Sent last, when the objects already hold the new value and the owner can read it.
    if (settings.owner)
        settings.owner->SendMessage(kPaneChangedMessage, kPaneMetadataChanged, 0);
}

// Accepts just the fields 22 and 358 and ignores any other. The row doubles as the lookup list
// that the picker reads and adds to.
void COfflinePropertyList::OpenPicker(int field)
{
    if (field != 22 && field != 358)
        return;
    const int index = RowOfField(field);
    CPropertyListItem* row = GetRow(index);
    if (!row || !row->IsEditable() || !settings.host)
        return;
    // The group follows the header above the field in kRows: 2 for field 22 and 21 for field 358.
    COfflineKeywordPickerDialog picker(
        {.objects = edited, .group = field == 22 ? 2 : 21, .field = field, .parent = this, .owner = row,
         .host = settings.host});
    if (picker.DoModal() != IDOK)
        return;
    // The picker writes to the objects directly, so the rows and the mixed set have to be worked
    // out again.
    Refresh();
}

// Appends the shared values of the edited objects to the preset, taken from the first object.
// Mixed fields are left out, and entries already in the preset stay.
void COfflinePropertyList::SaveToPreset(ImportOrganizePreset& preset)
{
    if (edited.empty() || !edited.front())
        return;
    for (const auto& value : edited.front()->GetValues())
    {
        int tag = 0;
        value->GetTag(&tag);
        if (mixed.count(tag))
            continue;
        BaseTagInfo entry;
        entry.field = tag;
        const int type = value->GetDataType();
        if (type == MetadataInteger || type == MetadataBoolean)
        {
            int number = 0;
            value->GetInteger(&number);
            entry.kind = kTagValuesNumbers;
            entry.numbers.push_back(static_cast<uint32_t>(number));
        }
        else if (type == MetadataSingleLookupList || type == MetadataMultiLookupList || type == MetadataMultiStringList)
        {
            MetadataItemList items;
            value->GetList(items);
            INT64 id = 0;
            // A single choice may have an id without giving a list. It is stored and pushed right
            // here, because the test for an empty list below would skip it.
            if (items.items.empty() && type == MetadataSingleLookupList && value->GetID(&id))
            {
                entry.kind = kTagValuesNumbers;
                // Preset numbers have 32 bits, so the low half of the id is kept; LoadFromPreset
                // supplies 0 as the high half.
                entry.numbers.push_back(static_cast<uint32_t>(id & 0xffffffff));
                preset.entries.push_back(std::move(entry));
                continue;
            }
            // An empty list leaves no entry at all, and loading the preset then leaves the field
            // cleared.
            if (items.items.empty())
                continue;
            entry.kind = kTagValuesNumbers;
            for (const auto& item : items.items)
                entry.numbers.push_back(static_cast<uint32_t>(item.itemId & 0xffffffff));
        }
        else
        {
            entry.kind = kTagValuesStrings;
            // Stored as displayed; LoadFromPreset gives the first string back to SetString.
            entry.strings.push_back(DisplayText(*value));
        }
        preset.entries.push_back(std::move(entry));
    }
}

void COfflinePropertyList::LoadFromPreset(const ImportOrganizePreset& preset)
{
    // Cleared first, so the preset replaces the objects' values rather than adding to them: a
    // field without an entry ends up empty.
    for (CImportFileMetadata* object : edited)
        object->ClearValues();
    CDataManager* catalog = settings.host ? settings.host->GetDatabase() : nullptr;
    for (const BaseTagInfo& entry : preset.entries)
    {
        if (entry.field == CImportFileMetadata::kCategoriesField)
            continue;
        const MetadataField* field = FieldOf(entry.field);
        if (!field)
            continue;
        const int type = field->GetDataType();
        MetadataValue value;
        bool made = false;
        if (entry.kind == kTagValuesStrings)
            made = value.SetString(field, entry.strings.empty() ? u"" : entry.strings.front().c_str());
        else if (entry.kind == kTagValuesNumbers && !entry.numbers.empty())
        {
            // The type of the field in the current catalog decides how the numbers are read: as a
            // plain number, as one item id or as a list of ids.
            if (type == MetadataInteger || type == MetadataBoolean)
                made = value.SetInteger(field, static_cast<int>(entry.numbers.front()));
            else if (type == MetadataSingleLookupList)
                made = value.SetLookupItem(field, entry.numbers.front(), 0);
            else if (type == MetadataMultiLookupList || type == MetadataMultiStringList)
            {
                // A temporary owner reads the current lookup list, so that ids no longer in it are
                // dropped: from 4 and 9 with a list of 4 and 5, only 4 is kept. If none remains,
                // the field is not set.
                CMultiValueOwner lookups(entry.field);
                lookups.Reload(catalog);
                std::vector<AssignedMultiValue> kept;
                for (uint32_t number : entry.numbers)
                    for (int i = 0; i < lookups.GetCount(); ++i)
                        if (lookups.GetValueId(i) == static_cast<INT64>(number))
                            kept.push_back({lookups.GetValueId(i), 1, 0});
                if (!kept.empty())
                {
                    MetadataItemList items;
                    items.items = lookups.BuildRecordsFor(kept);
                    made = value.SetList(field, items);
                }
            }
        }
        // Stays false for an entry that gave no value; the field is then left as ClearValues made
        // it.
        if (made)
            for (CImportFileMetadata* object : edited)
                object->SetValue(value);
    }
    Refresh();
}

// ---- painting and input -----------------------------------------------------------------

void COfflinePropertyList::Paint()
{
    // Draws all rows at unscrolled positions into a bitmap and copies the visible part to the
    // window in one step, which avoids flicker.
    PAINTSTRUCT ps{};
    HDC screen = ::BeginPaint(GetSafeHwnd(), &ps);
    RECT client{};
    GetClientRect(&client);
    const int pitch = rowHeight + 1;
    // At least as high as the client area, so the ground also covers the space below the last row:
    // ten rows of 17 pixels make 170, but a window 400 high gets 400.
    const int height = std::max<int>(client.bottom, totalRows * pitch);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<LONG>(1, client.right), std::max(1, height));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, client.right, height};
    HBRUSH ground = CreateSolidBrush(GetSchemeColor<103>());
    FillRect(dc, &all, ground);
    // Leaves 20 pixels for the values in a narrow window; labelWidth itself is not changed and
    // applies again when there is room.
    const int width = std::min<int>(labelWidth, std::max<int>(0, client.right - 20));
    HBRUSH line = CreateSolidBrush(dragging ? GetSchemeColor<27>() : GetSchemeColor<107>());
    const RECT divider{width + 4, 0, width + 5, height};
    FillRect(dc, &divider, line);
    PropertyRowPaint paint{dc, boldFont, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))};
    int top = 0;
    for (int i = 0; i < GetRowCount(); ++i)
    {
        CPropertyListItem* row = rows[static_cast<size_t>(i)].get();
        const int rowsHigh = row->GetRowCount();
        // An editable multi-value row with a button ends kButtonWidth earlier, so that its text
        // does not run beneath the button.
        const bool button = row->IsMultiValue() && row->IsEditable() && GetButton(row->GetTag());
        const int right = client.right - (button ? kButtonWidth : 0);
        // A row that reports nothing drawn takes no space, not even for a separator.
        if (!row->Draw(paint, 0, top, right, top + rowsHigh * rowHeight, width, i == current))
            continue;
        if (!row->IsHeader() && mixed.count(row->GetTag()))
        {
            // Offset 0, unlike in ValueRectOf, because the bitmap holds the rows unscrolled. The
            // fill hides what Draw has put in the value area.
            RECT value = row->GetValueRect(0);
            HBRUSH fill = CreateSolidBrush(row->IsEditable() ? GetSchemeColor<106>() : GetSchemeColor<103>());
            FillRect(dc, &value, fill);
            DeleteObject(fill);
            HGDIOBJ oldFont = SelectObject(dc, italicFont);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkMode(dc, TRANSPARENT);
            const CString placeholder = LoadAppString(kTextMixed);
            value.left += 5;
            DrawTextW(dc, placeholder.GetString(), placeholder.GetLength(), &value,
                      rowsHigh == 1 ? DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX : DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, oldFont);
        }
        top += rowsHigh * rowHeight;
        const RECT separator{0, top, client.right, top + 1};
        FillRect(dc, &separator, line);
        top += 1;
    }
    BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, scroll * pitch, SRCCOPY);
    // A bitmap cannot be deleted while selected into a device context, so the old one goes back
    // first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(ground);
    DeleteObject(line);
    ::EndPaint(GetSafeHwnd(), &ps);
    // Comes after the drawing, because the buttons are placed by the rectangles the rows have just
    // been drawn with.
    PlaceButtons();
}

void COfflinePropertyList::PlaceButtons()
{
    for (size_t i = 0; i < buttons.size() && i < settings.buttonTags.size(); ++i)
    {
        const int index = RowOfField(settings.buttonTags[i]);
        CPropertyListItem* row = GetRow(index);
        // A row hidden with its collapsed group takes its button along.
        if (!row || !row->IsEditable() || row->IsHidden())
        {
            buttons[i]->ShowWindow(SW_HIDE);
            continue;
        }
        const RECT value = ValueRectOf(index);
        RECT client{};
        GetClientRect(&client);
        RECT now{};
        ::GetWindowRect(buttons[i]->GetSafeHwnd(), &now);
        ScreenToClient(&now);
        const RECT want{client.right - kButtonWidth, value.top, client.right, value.bottom};
        // Moving a button can cause another paint, and Paint calls this method, so a button
        // already in place is left alone.
        if (!EqualRect(&now, &want))
            buttons[i]->MoveWindow(want.left, want.top, want.right - want.left, want.bottom - want.top);
        if (!buttons[i]->IsWindowVisible())
            buttons[i]->ShowWindow(SW_SHOW);
    }
}

// Takes client coordinates and lets each row allow for the scroll offset; -1 means the point is
// below or outside the rows.
int COfflinePropertyList::RowAt(POINT at) const
{
    for (int i = 0; i < GetRowCount(); ++i)
        if (rows[static_cast<size_t>(i)]->HitTest(at.x, at.y, scroll * (rowHeight + 1)) != CPropertyListItem::kHitNone)
            return i;
    return -1;
}

// Looks from a row in the given direction for one that is not hidden. The start may lie just
// outside the list, as Home uses -1 and End the row count. Without a match it returns the start,
// so Up on the first row stays there.
int COfflinePropertyList::VisibleNext(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < GetRowCount(); i += step)
        if (!rows[static_cast<size_t>(i)]->IsHidden())
            return i;
    return from;
}

void COfflinePropertyList::OnLeftDown(POINT at)
{
    // Taking the focus first makes an open editor commit to the row it was opened for, before
    // SelectItem below changes current.
    SetFocus();
    // The divider can be grabbed in the four pixels after labelWidth: with 130 these are 131 to
    // 134.
    if (at.x > labelWidth && at.x < labelWidth + 5)
    {
        dragging = true;
        // With the capture, the moves and the button release still arrive when the pointer leaves
        // the window.
        SetCapture();
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        Invalidate();
        return;
    }
    const int index = RowAt(at);
    CPropertyListItem* row = GetRow(index);
    if (!row)
        return;
    const int hit = row->HitTest(at.x, at.y, scroll * (rowHeight + 1));
    if (hit == CPropertyListItem::kHitHeader)
    {
        row->ToggleCollapsed();
        // A toggled group changes which rows are hidden, so the total and the scroll range are
        // counted again.
        CountRows();
        Invalidate();
        return;
    }
    // The first click on a row selects it and a click on the current row edits it; for the tagged
    // mark that second click is the toggle.
    if (index == current)
        BeginEdit();
    else
        SelectItem(index);
}

void COfflinePropertyList::OnDoubleClick(POINT at)
{
    // A header's toggle zone or label: the group opens or closes and becomes the current row.
    const int index = RowAt(at);
    CPropertyListItem* row = GetRow(index);
    if (!row || !row->IsHeader())
        return;
    const int hit = row->HitTest(at.x, at.y, scroll * (rowHeight + 1));
    if (hit != CPropertyListItem::kHitHeader && hit != CPropertyListItem::kHitLabel)
        return;
    const bool was = row->IsCollapsed();
    row->ToggleCollapsed();
    CountRows();
    // The header becomes current only if the toggle really changed its state.
    if (row->IsCollapsed() != was)
        SelectItem(index);
    Invalidate();
}

INT_PTR COfflinePropertyList::OnToolHitTest(CPoint point, TTTOOLINFOW* info) const
{
    const int index = RowAt(POINT{point.x, point.y});
    const CPropertyListItem* row = GetRow(index);
    if (!row || !info)
        return -1;
    const int offset = scroll * (rowHeight + 1);
    const RECT labelArea = row->GetLabelRect(offset);
    const RECT valueArea = row->GetValueRect(offset);
    const bool inLabel = ::PtInRect(&labelArea, POINT{point.x, point.y}) != FALSE;
    if (!inLabel && !::PtInRect(&valueArea, POINT{point.x, point.y}))
        return -1;
    const bool mixedValue = !row->IsHeader() && mixed.count(row->GetTag()) != 0;
    const RECT area = inLabel ? labelArea : valueArea;
    const CString text = inLabel ? row->GetLabel() : mixedValue ? LoadAppString(kTextMixed) : row->GetValueText();
    // Measured in the font it is drawn in; only a text its area cuts shows a tip.
    const HFONT font = row->IsEditable() ? boldFont
                       : mixedValue      ? italicFont
                                         : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HDC dc = ::GetDC(GetSafeHwnd());
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
    SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // Texts start 5 pixels inside their area: in one 100 pixels wide a text of 95 fits and shows
    // no tip, while one of 96 does.
    if (extent.cx <= area.right - area.left - 5)
        return -1;
    // Kept in a member because info holds a pointer to the characters after this method returns;
    // the next tip overwrites it.
    tipText = text;
    info->hwnd = GetSafeHwnd();
    // Built from the corner of the area, so that the label and the value of a row, and different
    // rows, count as separate tools.
    info->uId = static_cast<UINT_PTR>(MAKELONG(area.left, area.top));
    info->rect = area;
    info->lpszText = const_cast<LPWSTR>(tipText.GetString()); // the tip control copies it
    return static_cast<INT_PTR>(info->uId);
}

void COfflinePropertyList::OnMouseMove(POINT at, bool buttonDown)
{
    if (dragging && buttonDown)
    {
        RECT client{};
        GetClientRect(&client);
        // Beyond the margins the move is ignored, and the divider stays at its last accepted
        // place.
        if (at.x < kDividerLeftMargin || at.x > client.right - kDividerRightMargin)
            return;
        labelWidth = at.x;
        Invalidate();
        return;
    }
    const bool onDivider = at.x > labelWidth && at.x < labelWidth + 5;
    ::SetCursor(::LoadCursorW(nullptr, onDivider ? IDC_SIZEWE : IDC_ARROW));
}

void COfflinePropertyList::OnKey(UINT key)
{
    CPropertyListItem* row = GetRow(current);
    switch (key)
    {
    case VK_RETURN: BeginEdit(); return;
    // The search starts just before the first row, so that row itself can be found.
    case VK_HOME: SelectItem(VisibleNext(-1, 1)); return;
    case VK_END: SelectItem(VisibleNext(GetRowCount(), -1)); return;
    case VK_UP: SelectItem(VisibleNext(current, -1)); return;
    case VK_DOWN: SelectItem(VisibleNext(current, 1)); return;
    // Left closes an open header and otherwise moves up one visible row; Right opens a closed
    // header and otherwise moves down.
    case VK_LEFT:
        if (row && row->IsHeader() && !row->IsCollapsed())
        {
            row->ToggleCollapsed();
            CountRows();
            Invalidate();
        }
        else
            SelectItem(VisibleNext(current, -1));
        return;
    case VK_RIGHT:
        if (row && row->IsHeader() && row->IsCollapsed())
        {
            row->ToggleCollapsed();
            CountRows();
            Invalidate();
        }
        else
            SelectItem(VisibleNext(current, 1));
        return;
    default: return;
    }
}

LRESULT COfflinePropertyList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT: Paint(); return 0;
    // Claims the background as erased, since Paint covers the whole client area and a separate
    // erase would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN: OnLeftDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_LBUTTON) != 0);
        return 0;
    case WM_LBUTTONUP:
        if (dragging)
        {
            dragging = false;
            ReleaseCapture();
            labelWidthFixed = true;
            Invalidate();
        }
        return 0;
    case WM_RBUTTONDOWN:
    {
        SetFocus();
        const int index = RowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (index >= 0)
            SelectItem(index);
        return 0;
    }
    case WM_KEYDOWN: OnKey(static_cast<UINT>(wParam)); return 0;
    case WM_MOUSEWHEEL:
        // While an editor has the focus the wheel does nothing, so the rows do not slide away
        // beneath it.
        if (::GetFocus() == GetSafeHwnd())
        {
            // Two rows per message, upwards for a positive turn; CountRows corrects a step past
            // either end.
            scroll += static_cast<short>(HIWORD(wParam)) > 0 ? -2 : 2;
            CountRows();
            Invalidate();
        }
        return 0;
    case WM_VSCROLL:
    {
        // Takes the focus from an open editor, which commits and hides before its row moves.
        SetFocus();
        RECT client{};
        GetClientRect(&client);
        const int page = client.bottom / (rowHeight + 1);
        switch (LOWORD(wParam))
        {
        case SB_LINEUP: --scroll; break;
        case SB_LINEDOWN: ++scroll; break;
        case SB_PAGEUP: scroll -= page; break;
        case SB_PAGEDOWN: scroll += page; break;
        case SB_THUMBTRACK:
        // The position comes in text rows, the unit in which CountRows set up the bar.
        case SB_THUMBPOSITION: scroll = HIWORD(wParam); break;
        case SB_TOP: scroll = 0; break;
        // Deliberately past the end; CountRows brings it back to the last full page.
        case SB_BOTTOM: scroll = totalRows; break;
        default: break;
        }
        CountRows();
        Invalidate();
        return 0;
    }
    case WM_SIZE:
        // An open editor would stay at its old rectangle, so the resize ends the edit and commits
        // it.
        if (GetOpenEditor())
            SetFocus();
        if (LOWORD(lParam) > 0 && HIWORD(lParam) > 0)
        {
            CountRows();
            Invalidate();
        }
        return 0;
    case kCommitMessage: Commit(wParam != 0); return 0;
    case WM_COMMAND:
    {
        const UINT id = LOWORD(wParam);
        // There is at most one button per tag, so an id within this range is also a valid index
        // into buttonTags.
        if (id >= kFirstButtonId && id < kFirstButtonId + buttons.size())
        {
            OpenPicker(settings.buttonTags[id - kFirstButtonId]);
            return 0;
        }
        if (id == kMultiValueEditId && HIWORD(wParam) == EN_CHANGE && multiEdit)
        {
            multiEdit->OnTextChanged();
            return 0;
        }
        // Closing the drop-down ends the edit: taking the focus makes the combo box hide and send
        // kCommitMessage.
        if (id == kChoiceId && HIWORD(wParam) == CBN_CLOSEUP && choice)
            SetFocus();
        break;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
} // namespace lumio
