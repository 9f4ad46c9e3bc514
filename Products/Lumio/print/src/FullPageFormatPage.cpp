// The full-page sizes page and its custom print size dialog.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Offers a ticked list of full-page print sizes and a small dialog that asks for a further one.
// OnInitDialog puts six predefined sizes and then the stored custom ones through AddFormat, which
// keeps list rows and records at matching indexes. Clicks arrive as notifications and end in
// SelectFormat, which moves the tick, writes the choice into the full-page settings and rebuilds
// the pages. The changing flag must be set around the page's own list updates, or they would be
// taken for clicks. The custom size dialog keeps its two lengths in the unit shown and hands them
// over in inches.
enum SizePageText : UINT
{
    kOwnSizeText = 13329,
    kFillPageText = 13330,
    kInchesText = 13358,
    kMillimetresText = 13360,
    kOutOfRangeText = 13361,
    kSizeTakenText = 13362,
    kLargestText = 13396, // before the largest value of the limit labels
};
constexpr float kSizeMillimetresPerInch = 25.4f;
constexpr int kColumnWidth = 200;
constexpr int kEdge = 10, kListTop = 20;

// The six sizes every list starts with: kind, first and second length in inches.
struct PredefinedSize
{
    int type;
    float first, second;
};
// The page-filling size has to stay last: OnInitDialog takes the final predefined row as the
// default when no earlier choice is stored. The order matters to iLastUsedFormat too, which holds
// a row number, so moving an entry would make a stored choice point at another size. Zero lengths
// mark sizes without fixed measurements and keep them out of AddFormat's duplicate test.
constexpr PredefinedSize kPredefined[] = {
    {kSizeOwn, 0.0f, 0.0f}, {2, 3.5f, 5.0f}, {3, 4.0f, 6.0f}, {4, 5.0f, 7.0f}, {5, 8.0f, 10.0f}, {kSizeFillPage, 0.0f, 0.0f},
};

// "%.1f" of the value read back with the user's separator, as the edits show it.
float RoundToOneDecimal(float value)
{
    // Rounding goes through text, so the result equals what typing the shown digits would give:
    // 3.937 becomes "3.9" and then 3.9.
    std::u16string text = win32::Format(u"%.1f", double(value));
    const std::u16string separator = GetUserDecimalSeparator();
    if (!separator.empty())
        std::replace(text.begin(), text.end(), u'.', separator[0]);
    return ::ParseDoubleLocale(text.data());
}
} // namespace

// ---- the custom print size dialog --------------------------------------------------------------

CAddCustomFormat::CAddCustomFormat(CWnd* parent, CPrintDlg& owner) : CDialog(kTemplate, parent), dialog(owner) {}

// Both results are written even if the dialog was not accepted; the return value tells whether
// they count. A stored 254 in millimetres gives 254 / 25.4 = 10 inches.
int CAddCustomFormat::GetSizeInInches(float& firstOut, float& secondOut) const
{
    firstOut = inches ? first : first / kSizeMillimetresPerInch;
    secondOut = inches ? second : second / kSizeMillimetresPerInch;
    return accepted;
}

BOOL CAddCustomFormat::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND units = ::GetDlgItem(GetSafeHwnd(), kUnitCombo);
    for (UINT text : {UINT(kInchesText), UINT(kMillimetresText)})
    {
        const std::u16string label = LoadPrintText(dialog.GetRequest().resources, text);
        ::SendMessageW(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    // The unit is set before SetUnits runs, so the forced call finds nothing to convert and just
    // writes the limit labels, shows the values and sets the focus.
    inches = dialog.IsMetric() ? 0 : 1;
    first = second = inches ? kSmallestInches : kSmallestMillimetres;
    ShowValues();
    ::SendMessageW(units, CB_SETCURSEL, inches ? 0 : 1, 0);
    SetUnits(inches, /*force=*/1);
    // FALSE because SetUnits has already put the focus into the first edit; TRUE would let the
    // dialog manager set it again.
    return FALSE;
}

void CAddCustomFormat::ShowValues()
{
    // Setting an edit's text raises EN_CHANGE, and OnDimensionChanged would read the shown text,
    // cut to six digits, back into the members. The flag makes it return at once.
    rewriting = true;
    const char16_t* format = u"%.6g"; // as a float is shown: no trailing zeros
    SetDlgItemText(kFirstEdit, win32::Format(format, double(first)).c_str());
    SetDlgItemText(kSecondEdit, win32::Format(format, double(second)).c_str());
    rewriting = false;
}

float CAddCustomFormat::ReadRounded(int id, bool oneDecimal) const
{
    WCHAR text[64] = {};
    ::GetDlgItemTextW(GetSafeHwnd(), id, text, 64);
    const float value = ::ParseDoubleLocale(text);
    return oneDecimal ? RoundToOneDecimal(value) : value;
}

// Switches labels, edits and stored lengths to the wanted unit. With force the labels and edits
// are written even if the unit stays the same; without it an unchanged unit merely brings focus
// and selection to the first edit.
void CAddCustomFormat::SetUnits(int inchesWanted, int force)
{
    const float largest = inchesWanted ? kLargestInches : kLargestMillimetres;
    HWND self = GetSafeHwnd();
    const bool toInches = inchesWanted && (!inches || force);
    const bool toMillimetres = !inchesWanted && (inches || force);
    if (toInches || toMillimetres)
    {
        const std::u16string limit =
            win32::Format(u"%s %.2f %s", LoadPrintText(dialog.GetRequest().resources, kLargestText).c_str(),
                          double(largest), u"");
        SetDlgItemText(kFirstLimit, limit.c_str());
        SetDlgItemText(kSecondLimit, limit.c_str());
        // True when the unit really changes. In the forced call from OnInitDialog it is false, so
        // the starting lengths are kept as they are.
        const bool converting = toInches ? !inches : inches;
        if (converting)
        {
            // Millimetres are entered as whole numbers, so ES_NUMBER limits typing to digits; for
            // inches it is taken off so that a decimal separator can be typed.
            for (int id : {int(kFirstEdit), int(kSecondEdit)})
            {
                HWND edit = ::GetDlgItem(self, id);
                const LONG_PTR style = ::GetWindowLongPtrW(edit, GWL_STYLE);
                ::SetWindowLongPtrW(edit, GWL_STYLE, toInches ? (style & ~LONG_PTR(ES_NUMBER)) : (style | ES_NUMBER));
            }
            float a = ReadRounded(kFirstEdit, false), b = ReadRounded(kSecondEdit, false);
            if (toInches)
            {
                // 100 mm is 3.937 inches and is stored as 3.9.
                a = RoundToOneDecimal(a / kSizeMillimetresPerInch);
                b = RoundToOneDecimal(b / kSizeMillimetresPerInch);
            }
            else
            {
                // Up to whole millimetres.
                a = float(std::ceil(double(a) * kSizeMillimetresPerInch - 1e-4));
                // In both lines the small deduction keeps a product a hair above a whole number
                // from going up a further millimetre. 3.5 inches is 88.9 and becomes 89; 3.9
                // inches is 99.06 and becomes 100.
                b = float(std::ceil(double(b) * kSizeMillimetresPerInch - 1e-4));
            }
            // Negative lengths become zero. The upper limit is not applied here; Accept tests it.
            first = std::max(a, 0.0f);
            second = std::max(b, 0.0f);
        }
        inches = inchesWanted;
        ShowValues();
    }
    inches = inchesWanted;
    HWND edit = ::GetDlgItem(self, kFirstEdit);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
}

void CAddCustomFormat::OnDimensionChanged(int id)
{
    if (rewriting)
        return;
    WCHAR raw[64] = {};
    ::GetDlgItemTextW(GetSafeHwnd(), id, raw, 64);
    const std::u16string text = raw;
    // The parser gets a writable pointer to this copy, so text stays as typed for the test below.
    std::u16string parsed = text;
    float value = ::ParseDoubleLocale(parsed.data());
    const float smallest = inches ? kSmallestInches : kSmallestMillimetres;
    const float largest = inches ? kLargestInches : kLargestMillimetres;
    bool rewrite = false;
    // Clearing the edit also ends here: the smallest value appears selected, so the next key
    // replaces it.
    if (text.empty() || dialog.HasNonNumericChar(text) || value < 0.0f)
    {
        value = smallest;
        rewrite = true;
    }
    if (value > largest)
    {
        ::MessageBeep(MB_OK);
        value = largest;
        rewrite = true;
    }
    (id == kFirstEdit ? first : second) = value;
    if (rewrite)
    {
        ShowValues();
        HWND edit = ::GetDlgItem(GetSafeHwnd(), id);
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
    }
}

// Reads both edits again and closes the dialog when both lengths lie above zero and within the
// limit. Inches are rounded to tenths first, so 0.04 turns into 0.0 and is refused.
void CAddCustomFormat::Accept()
{
    const float largest = inches ? kLargestInches : kLargestMillimetres;
    float a = ReadRounded(kFirstEdit, inches != 0), b = ReadRounded(kSecondEdit, inches != 0);
    first = a;
    second = b;
    for (int id : {int(kFirstEdit), int(kSecondEdit)})
    {
        float& value = id == kFirstEdit ? first : second;
        if (value > 0.0f && value <= largest)
            continue;
        ::MessageBoxW(GetSafeHwnd(), LoadPrintText(dialog.GetRequest().resources, kOutOfRangeText).c_str(),
                      LoadPrintText(dialog.GetRequest().resources, kPrintCaptionText).c_str(), MB_OK | MB_ICONINFORMATION);
        // A refused length is replaced by the largest one and selected for correction. The return
        // leaves the dialog open, and a bad second length is reported at the next attempt.
        value = largest;
        ShowValues();
        HWND edit = ::GetDlgItem(GetSafeHwnd(), id);
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    // The caller needs this flag besides IDOK and reads it after the window is gone, which is why
    // the lengths live in members and not just in the edits.
    accepted = 1;
    EndDialog(IDOK);
}

BOOL CAddCustomFormat::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kAcceptButton:
        if (code == BN_CLICKED)
            Accept();
        return TRUE;
    case kUnitCombo:
        if (code == CBN_SELCHANGE)
        {
            const int wanted =
                int(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kUnitCombo), CB_GETCURSEL, 0, 0)) == 0 ? 1 : 0;
            if (wanted != inches)
                SetUnits(wanted, /*force=*/0);
        }
        return TRUE;
    case kFirstEdit:
    case kSecondEdit:
        if (code == EN_CHANGE)
            OnDimensionChanged(id);
        return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- the full-page sizes page ------------------------------------------------------------------

CFullPageFormatDlg::~CFullPageFormatDlg() = default;

HWND CFullPageFormatDlg::List() const { return ::GetDlgItem(GetSafeHwnd(), kSizeList); }

// Gives null for -1 or an index past the end, so callers can pass checked without testing it.
const CFullPageFormatDlg::SizeRecord* CFullPageFormatDlg::RecordAt(int index) const
{
    return index >= 0 && std::size_t(index) < records.size() ? records[std::size_t(index)].get() : nullptr;
}

std::u16string CFullPageFormatDlg::EntryText(int index) const
{
    WCHAR text[128] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 128;
    ::SendMessageW(List(), LVM_GETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

BOOL CFullPageFormatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND list = List();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    column.cx = kColumnWidth;
    column.pszText = const_cast<LPWSTR>(u"test");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // Inserting rows into a list with check boxes raises LVN_ITEMCHANGED, which OnNotify must not
    // take for a choice while the list is still being filled.
    changing = true;
    for (const PredefinedSize& size : kPredefined)
        AddFormat(size.first, size.second, size.type);
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    int wanted = int(records.size()) - 1; // the page-filling size
    if (s.iLastUsedFormat != -1)
        wanted = s.iLastUsedFormat;
    LoadCustomFormats();
    changing = false;
    // The stored row can lie past the end if fewer custom sizes came back: row 8 with seven
    // records becomes row 6.
    if (wanted > int(records.size()) - 1 || wanted < 0)
        wanted = int(records.size()) - 1;
    if (wanted != checked)
        SelectFormat(wanted, /*force=*/1);
    initialized = true;
    return TRUE;
}

// Compares exactly and in order, so 4 and 6 do not match a record of 6 and 4.
int CFullPageFormatDlg::FindFormat(float first, float second) const
{
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (!records[i])
            break;
        if (records[i]->first == first && records[i]->second == second)
            return int(i);
    }
    return -1;
}

// Adds a row and its record, or returns -1 with nothing added if the size is already present or
// the list refuses the row. The new row is not ticked; that takes SelectFormat.
int CFullPageFormatDlg::AddFormat(float first, float second, int type)
{
    if (first != 0.0f && second != 0.0f && FindFormat(first, second) >= 0)
    {
        dialog.PageMessage(LoadPrintText(dialog.GetRequest().resources, kSizeTakenText), MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    auto record = std::make_unique<SizeRecord>(SizeRecord{type, second, first});
    // The millimetres are cut, not rounded: 4 by 6 inches reads 4.0" x 6.0" (101 x 152 mm), from
    // 101.6 and 152.4.
    std::u16string text;
    if (type == kSizeOwn)
        text = LoadPrintText(dialog.GetRequest().resources, kOwnSizeText);
    else if (type == kSizeFillPage)
        text = LoadPrintText(dialog.GetRequest().resources, kFillPageText);
    else
        text = win32::Format(u"%.1f\" x %.1f\" (%d x %d mm)", double(first), double(second),
                             int(first * kSizeMillimetresPerInch), int(second * kSizeMillimetresPerInch));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = int(records.size());
    item.pszText = text.data();
    // The record lives on the heap, so this address stays good when the vector moves its pointers.
    item.lParam = reinterpret_cast<LPARAM>(record.get());
    // The old value is put back rather than false, because OnInitDialog calls this with the flag
    // set and needs it to stay set.
    const bool was = changing;
    changing = true;
    const int at = int(::SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    changing = was;
    if (at < 0)
        return -1;
    // The list answers with the row it used. The record goes to the same index, since the other
    // methods look up records by row number.
    records.insert(records.begin() + at, std::move(record));
    return at;
}

// Rewrites the state image of each row, 2 for ticked and 1 for unticked, so the previous tick goes
// away with the same loop. Without changing, the notifications would lead back into SelectFormat.
void CFullPageFormatDlg::Check(int index)
{
    const bool was = changing;
    changing = true;
    for (int i = 0; i < int(records.size()); ++i)
    {
        LVITEMW item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(i == index ? 2 : 1);
        ::SendMessageW(List(), LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    changing = was;
}

// Makes a row the current choice. An index past the end is taken down to the last row, but a
// negative one is not caught, so callers must pass zero or more. force is for calls where the row
// number is the same but its tick or record is not, as after Remove.
void CFullPageFormatDlg::SelectFormat(int index, int force)
{
    if (records.empty())
        return;
    index = std::min(index, int(records.size()) - 1);
    if (index == checked && !force)
        return;
    checked = index;
    Check(index);
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    const int type = records[std::size_t(index)]->type;
    s.nSize = uint8_t(type);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kRemoveButton), type == kSizeCustom);
    // checked and nSize are set before this, so a call to GetSelectedSize during the rebuild gets
    // the new size.
    dialog.RebuildPages(FALSE);
    s.iLastUsedFormat = index;
}

// Searches from the end, so of several custom sizes the last one is chosen. Without a match the
// selection stays as it is.
void CFullPageFormatDlg::SelectFormatType(int type)
{
    for (int i = int(records.size()) - 1; i >= 0; --i)
        if (records[std::size_t(i)]->type == type)
        {
            SelectFormat(i, /*force=*/1);
            return;
        }
}

// Returns 0 and leaves both arguments alone if no row is ticked. Predefined sizes without fixed
// lengths return 1 with zeros, so 1 alone does not mean the lengths can be used.
int CFullPageFormatDlg::GetSelectedSize(float& first, float& second) const
{
    const SizeRecord* record = RecordAt(checked);
    if (!record)
        return 0;
    first = record->first;
    second = record->second;
    return 1;
}

// Splits the stored text at the bars. For "5.5 8.5|6 9" the bar is at 7, so the first piece is
// "5.5 8.5" and the search goes on at 8; the second piece finds no bar, and start becomes 12, past
// the length of 11, which ends the loop.
void CFullPageFormatDlg::LoadCustomFormats()
{
    const std::u16string text = TextOf(dialog.GetFullPageSettings().CustomFormats);
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t bar = text.find(u'|', start);
        const std::u16string piece = text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
        start = bar == std::u16string::npos ? text.size() + 1 : bar + 1;
        if (piece.empty())
            continue;
        // Two numbers with a point, whatever the user's separator.
        const std::string narrow(piece.begin(), piece.end());
        char* end = nullptr;
        const float first = std::strtof(narrow.c_str(), &end);
        // The first call stops at the space and this one goes on from there. A piece with a single
        // number gives zero here and is dropped below.
        const float second = end && *end ? std::strtof(end, nullptr) : 0.0f;
        if (first != 0.0f && second != 0.0f)
            AddFormat(first, second, kSizeCustom);
    }
}

// Writes the custom records in list order, in the form LoadCustomFormats reads: 5.5, 8.5 and 6, 9
// become "5.500000 8.500000|6.000000 9.000000". The order has to survive, because iLastUsedFormat
// counts rows.
void CFullPageFormatDlg::SaveCustomFormats()
{
    std::u16string text;
    for (const auto& record : records)
        if (record && record->type == kSizeCustom)
            text += win32::Format(text.empty() ? u"%f %f" : u"|%f %f", double(record->first), double(record->second));
    dialog.GetFullPageSettings().CustomFormats = CString(text.c_str());
}

// Takes out the ticked row without looking at its type; SelectFormat protects the predefined sizes
// by enabling the button for custom ones alone.
void CFullPageFormatDlg::Remove()
{
    if (checked < 0 || std::size_t(checked) >= records.size())
        return;
    const int index = checked;
    // Between the two removals the rows and records do not match, so OnNotify is kept out until
    // both are done.
    changing = true;
    ::SendMessageW(List(), LVM_DELETEITEM, WPARAM(index), 0);
    records.erase(records.begin() + index);
    changing = false;
    // The row that moved up is chosen, or the new last one if the end was removed. force is needed
    // because the index often equals checked although the record is another.
    SelectFormat(std::min(index, int(records.size()) - 1), /*force=*/1);
}

BOOL CFullPageFormatDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == UINT_PTR(kSizeList) && header->code == LVN_ITEMCHANGED)
    {
        *result = 0;
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (changing || !(change->uChanged & LVIF_STATE) || change->iItem < 0)
            return TRUE;
        // Ticking another row selects it, and Check then clears the old tick.
        const bool nowChecked = (change->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        if (nowChecked && change->iItem != checked)
            SelectFormat(change->iItem, /*force=*/0);
        else if (change->uNewState & (LVIS_SELECTED | LVIS_FOCUSED))
        {
            // A click on the row ticks it and leaves no highlight.
            SelectFormat(change->iItem, /*force=*/0);
            // Putting the former highlight state back is itself a state change, and would come in
            // here again without the flag.
            changing = true;
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = change->uOldState & (LVIS_SELECTED | LVIS_FOCUSED);
            ::SendMessageW(List(), LVM_SETITEMSTATE, WPARAM(change->iItem), reinterpret_cast<LPARAM>(&item));
            changing = false;
        }
        else if (!nowChecked && change->iItem == checked)
            SelectFormat(change->iItem, /*force=*/1); // the only tick cannot be cleared
        return TRUE;
    }
    return CPrintSettingsPage::OnNotify(wParam, lParam, result);
}

BOOL CFullPageFormatDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kAddButton && code == BN_CLICKED)
    {
        CAddCustomFormat add(this, dialog);
        // runAddDialog, if set, answers in place of the modal dialog.
        const INT_PTR answer = runAddDialog ? runAddDialog(add) : add.DoModal();
        float first = 0.0f, second = 0.0f;
        if (answer == IDOK && add.GetSizeInInches(first, second))
            AddFormat(first, second, kSizeCustom);
        return TRUE;
    }
    if (id == kRemoveButton && code == BN_CLICKED)
    {
        Remove();
        return TRUE;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

LRESULT CFullPageFormatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CLOSE: return 0;
    case WM_SIZE: {
        const int w = LOWORD(lParam), h = HIWORD(lParam);
        HWND self = GetSafeHwnd();
        auto sizeOf = [self](int id) {
            RECT r{};
            ::GetWindowRect(::GetDlgItem(self, id), &r);
            return SIZE{r.right - r.left, r.bottom - r.top};
        };
        // WM_SIZE can arrive before the controls exist, and their sizes are needed below.
        if (::GetDlgItem(self, kAddButton))
        {
            const SIZE add = sizeOf(kAddButton), remove = sizeOf(kRemoveButton);
            // The buttons sit at the bottom right and the list takes the rest. With a height of
            // 300 and buttons 23 high, top is 300 - 10 - 23 = 267 and the list gets 267 - 10 - 20
            // = 237.
            const int top = h - kEdge - add.cy;
            ::MoveWindow(::GetDlgItem(self, kGroupBox), 0, 0, w, h, TRUE);
            ::MoveWindow(::GetDlgItem(self, kAddButton), w - kEdge - add.cx, top, add.cx, add.cy, TRUE);
            ::MoveWindow(::GetDlgItem(self, kRemoveButton), w - kEdge - add.cx - kEdge - remove.cx, top, remove.cx,
                         remove.cy, TRUE);
            ::MoveWindow(List(), kEdge, kListTop, std::max(w - 2 * kEdge, 0), std::max(top - kEdge - kListTop, 0), TRUE);
            if (checked >= 0)
                ::SendMessageW(List(), LVM_ENSUREVISIBLE, WPARAM(checked), FALSE);
        }
        break;
    }
    default: break;
    }
    return CPrintSettingsPage::WindowProc(message, wParam, lParam);
}
