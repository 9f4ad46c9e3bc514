// The header, footer and caption pages: whether the element is used, its
// text with its placeholders, font, colour, alignment or position and line
// count, in the settings of the current format.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataFieldTable.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/print/PrintDlg.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <algorithm>

namespace
{
// Edits the header, the footer or the caption of printed pages, one class serving all three by its
// kind. Current looks up pointers to that element's fields in the settings of the current format,
// and the handlers read and write through them, so there is no separate store step. ShowSettings
// copies the record into the controls with filling set, which keeps OnCommand from writing the
// same values back. Changes end in RebuildPages: typed text by way of a timer, the check boxes,
// lists and line count at once.
enum TextPageText : UINT
{
    kUseHeaderText = 13344,
    kUseFooterText = 13343,
    kUseCaptionText = 13352,
    kInsertPageText = 13350,
    kInsertFieldText = 13351,
    kLeftText = 13345,
    kCentredText = 13347,
    kRightText = 13346,
    kTextPageNumber = 13348,
    kTextPageCount = 13349,
    kTextInsertMenu = 13016,
    kPageNumberCommand = 13023,
    kPageCountCommand = 13024,
};
// A caption position is added to this to get its text, so position 6 has text 13326.
constexpr UINT kFirstPositionText = 13320;      // 13320-13322, 13326-13328
// Turns an item of the position list into the stored value: item 3 stands for 6. ShowSettings goes
// the other way with value - 3, so the two must change together.
constexpr int kCaptionPositions[] = {0, 1, 2, 6, 7, 8};
constexpr int kGap = 5, kRowGap = 10;
constexpr int kPointsPerInch = 72;
} // namespace

// The element's fields in the current format's record; null in the layouts format.
CHeaderFooterDlg::Fields CHeaderFooterDlg::Current() const
{
    // The seven pointers are filled together, so a caller that has tested one of them can use the
    // rest. They point into the settings of the format at the time of the call, so handlers fetch
    // them anew instead of keeping them.
    Fields f;
    const int format = dialog.GetFormat();
    if (format == kFormatLayouts)
        return f;
    // The two contact sheet formats share one record; the remaining formats use the full-page one.
    const bool sheet = format == kFormatContactSheet || format == kFormatContactSheetFiles;
    FullPagePrintSettings& p = dialog.GetFullPageSettings();
    ContactSheetSettings& c = dialog.GetContactSheetSettings();
    switch (kind)
    {
    case kHeader:
        f = sheet ? Fields{&c.fUseHeader, &c.strHdrText, &c.fntHeader, &c.clrHeader, &c.hdrAlign, &c.HeaderNumLines,
                           &c.bHeaderNumLines}
                  : Fields{&p.fUseHeader, &p.strHdrText, &p.fntHeader, &p.clrHeader, &p.hdrAlign, &p.HeaderNumLines,
                           &p.bHeaderNumLines};
        break;
    case kFooter:
        f = sheet ? Fields{&c.fUseFooter, &c.strFtrText, &c.fntFooter, &c.clrFooter, &c.ftrAlign, &c.FooterNumLines,
                           &c.bFooterNumLines}
                  : Fields{&p.fUseFooter, &p.strFtrText, &p.fntFooter, &p.clrFooter, &p.ftrAlign, &p.FooterNumLines,
                           &p.bFooterNumLines};
        break;
    default:
        f = sheet ? Fields{&c.fUseCaption, &c.strCaptionText, &c.fntCaption, &c.clrCaption, &c.capAlign,
                           &c.CaptionNumLines, &c.bCaptionNumLines}
                  : Fields{&p.fUseCaption, &p.strCaptionText, &p.fntCaption, &p.clrCaption, &p.capAlign,
                           &p.CaptionNumLines, &p.bCaptionNumLines};
        break;
    }
    return f;
}

// True where the caption's align field holds a position and not a left, centred or right
// alignment. It decides which of the two lists is shown, and OnCommand asks it before storing an
// alignment.
bool CHeaderFooterDlg::CaptionPositions() const
{
    const int format = dialog.GetFormat();
    return kind == kCaption && (format == kFormatContactSheet || format == kFormatContactSheetFiles);
}

BOOL CHeaderFooterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HINSTANCE texts = dialog.GetRequest().resources;
    SetDlgItemText(kUseCheck,
                   LoadPrintText(texts, kind == kHeader ? kUseHeaderText : kind == kFooter ? kUseFooterText : kUseCaptionText)
                       .c_str());
    SetDlgItemText(kInsertButton, LoadPrintText(texts, kind == kCaption ? kInsertFieldText : kInsertPageText).c_str());
    HWND alignment = ::GetDlgItem(GetSafeHwnd(), kAlignmentCombo);
    // The item number is the stored alignment: 0 left, 1 centred, 2 right. Changing this order
    // would change the meaning of stored settings.
    for (UINT text : {UINT(kLeftText), UINT(kCentredText), UINT(kRightText)})
        ::SendMessageW(alignment, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadPrintText(texts, text).c_str()));
    HWND positions = ::GetDlgItem(GetSafeHwnd(), kPositionCombo);
    // The caption's positions are loaded whatever the current format is, because ShowSettings
    // switches between the two lists when the format changes. Header and footer have no use for
    // this list.
    if (kind == kCaption)
        for (int value : kCaptionPositions)
            ::SendMessageW(positions, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(LoadPrintText(texts, kFirstPositionText + UINT(value)).c_str()));
    else
        ::ShowWindow(positions, SW_HIDE);
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kCountSpin), UDM_SETBUDDY,
                   reinterpret_cast<WPARAM>(::GetDlgItem(GetSafeHwnd(), kCountEdit)), 0);
    ShowSettings();
    initialized = true;
    return TRUE;
}

// Does nothing before the window exists or in the layouts format, where the controls keep what
// they last showed. An alignment above 2 is shown as item 2, the last in that list, while the
// record keeps its value.
void CHeaderFooterDlg::ShowSettings()
{
    const Fields f = Current();
    if (!f.use || !GetSafeHwnd())
        return;
    // Filling the edits can raise EN_CHANGE. With the flag set, OnCommand passes it on without
    // storing it, so the record is not rewritten halfway, no pages are rebuilt and the typing
    // timer is not started.
    filling = true;
    HWND self = GetSafeHwnd();
    SetDlgItemText(kTextEdit, f.text->GetString());
    ::SendMessageW(::GetDlgItem(self, kAlignmentCombo), CB_SETCURSEL, std::min<int>(*f.align, 2), 0);
    SetDlgItemText(kCountEdit, win32::Format(u"%d", *f.lines).c_str());
    ::CheckDlgButton(self, kFixedCountCheck, *f.fixedLines ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(self, kUseCheck, *f.use ? BST_CHECKED : BST_UNCHECKED);
    const bool positions = CaptionPositions();
    ::ShowWindow(::GetDlgItem(self, kAlignmentCombo), positions ? SW_HIDE : SW_SHOW);
    if (kind == kCaption)
        ::ShowWindow(::GetDlgItem(self, kPositionCombo), positions ? SW_SHOW : SW_HIDE);
    if (positions)
    {
        // Values 0-5 choose items 0-5, 6-8 items 3-5.
        const int value = *f.align;
        ::SendMessageW(::GetDlgItem(self, kPositionCombo), CB_SETCURSEL, value >= 6 ? value - 3 : std::min(value, 5), 0);
    }
    filling = false;
    // Has to follow the ticks set above, since EnableControls reads the fixed-count box.
    EnableControls(*f.use);
}

// Enables or disables what depends on the use box. That box itself is left out of the list, or the
// element could not be switched on again.
void CHeaderFooterDlg::EnableControls(int on)
{
    HWND self = GetSafeHwnd();
    for (int id : {int(kTextEdit), int(kInsertButton), int(kFontButton), int(kAlignmentLabel), int(kFixedCountCheck),
                   int(kAlignmentCombo), int(kPositionCombo)})
        ::EnableWindow(::GetDlgItem(self, id), on ? TRUE : FALSE);
    // The line count needs both the element in use and a fixed count ticked. The box was enabled
    // or disabled in the loop above, so its own state already carries the first condition.
    HWND fixed = ::GetDlgItem(self, kFixedCountCheck);
    ::EnableWindow(::GetDlgItem(self, kCountEdit),
                   ::IsWindowEnabled(fixed) && ::IsDlgButtonChecked(self, kFixedCountCheck) == BST_CHECKED);
    ::EnableWindow(::GetDlgItem(self, kCountSpin),
                   ::IsWindowEnabled(fixed) && ::IsDlgButtonChecked(self, kFixedCountCheck) == BST_CHECKED);
}

// Replaces the selected text, or inserts at the caret if nothing is selected; TRUE lets the user
// undo it. The edit reports the change with EN_CHANGE, so storing the text and the delayed rebuild
// happen in OnCommand as for typing.
void CHeaderFooterDlg::ReplaceSelection(const std::u16string& text)
{
    HWND edit = ::GetDlgItem(GetSafeHwnd(), kTextEdit);
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    ::SetFocus(edit);
}

// Joins the pairs without a space between them: (A, B) and (C, D) give <A:B><C:D>. No pairs give
// an empty text.
std::u16string CHeaderFooterDlg::FieldPlaceholders(const std::vector<std::pair<std::u16string, std::u16string>>& fields)
{
    std::u16string out;
    for (const auto& [group, field] : fields)
        out += u"<" + group + u":" + field + u">";
    return out;
}

// Header and footer offer a menu with page number and page count; the caption offers metadata
// fields. Both ways end in ReplaceSelection, and cancelling leaves the text alone.
void CHeaderFooterDlg::OnInsert()
{
    if (kind != kCaption)
    {
        HMENU menu = ::LoadMenuW(dialog.GetRequest().resources, MAKEINTRESOURCEW(kTextInsertMenu));
        HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
        RECT button{};
        ::GetWindowRect(::GetDlgItem(GetSafeHwnd(), kInsertButton), &button);
        // TPM_RETURNCMD hands the choice back as the result and sends no WM_COMMAND, so the text
        // is not inserted a second time by OnCommand. A missing menu counts as no choice, 0.
        const UINT command = popup ? UINT(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, button.right,
                                                           button.bottom, 0, GetSafeHwnd(), nullptr))
                                   : 0;
        // Destroying the loaded menu takes its popup along, so the popup is not freed separately.
        if (menu)
            ::DestroyMenu(menu);
        if (command == kPageNumberCommand || command == kPageCountCommand)
            ReplaceSelection(
                LoadPrintText(dialog.GetRequest().resources, command == kPageNumberCommand ? kTextPageNumber : kTextPageCount));
        return;
    }
    // The caption's fields, through the property picker.
    std::vector<std::pair<std::u16string, std::u16string>> picked;
    bool chosen = false;
    // pickFields, if set, replaces the picker dialog. Without it and without a data manager
    // nothing is inserted.
    if (pickFields)
        chosen = pickFields(picked);
    else if (CDataManager* data = dialog.GetDataManager())
    {
        CMultiplePropertyPickerDialog picker(data, &dialog);
        if (picker.DoModal() == IDOK)
            if (MetadataFieldTree* tree = picker.GetFieldTree())
            {
                // groups and tags belong together by index; the loop ends with the shorter one.
                // The picker must still exist here, as the tree and both lists are obtained from
                // it.
                for (std::size_t i = 0; i < picker.groups.size() && i < picker.tags.size(); ++i)
                {
                    MetadataFieldTable* table = tree->FindGroup(picker.groups[i]);
                    MetadataField* field = tree->FindField(picker.groups[i], picker.tags[i]);
                    // A pair that cannot be found in the tree is left out, and the others are
                    // still inserted.
                    if (!table || !field)
                        continue;
                    CWideString group;
                    table->GetGroupName(group);
                    picked.emplace_back(std::u16string(group.GetText()), std::u16string(field->GetDisplayName().GetText()));
                }
                chosen = true;
            }
    }
    if (chosen && !picked.empty())
        ReplaceSelection(FieldPlaceholders(picked));
}

// Lets the user choose font and colour and stores them in the record. The record keeps the font
// height in points, while the font dialog works with a height in pixels, so it is converted on the
// way in and again on the way out.
void CHeaderFooterDlg::OnFont()
{
    const Fields f = Current();
    if (!f.font)
        return;
    // The dialog works on a copy, so cancelling leaves the record as it was.
    LOGFONTW font = *f.font;
    HDC screen = ::GetDC(dialog.GetSafeHwnd());
    // The negative sign asks for character height without internal leading. 12 points at 96 pixels
    // per inch give -(12 * 96 / 72) = -16.
    font.lfHeight = -::MulDiv(f.font->lfHeight, ::GetDeviceCaps(screen, LOGPIXELSY), kPointsPerInch);
    ::ReleaseDC(dialog.GetSafeHwnd(), screen);
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog.GetSafeHwnd();
    choose.lpLogFont = &font;
    // CF_INITTOLOGFONTSTRUCT preselects the current font, and CF_EFFECTS brings in the colour
    // choice that rgbColors carries both ways.
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    choose.rgbColors = *f.color;
    if (!::ChooseFontW(&choose))
        return;
    // The size in whole points: tenths dropped.
    font.lfHeight = choose.iPointSize / 10;
    *f.font = font;
    *f.color = choose.rgbColors;
    // With an empty text there is nothing to show in the new font, so the pages are left alone.
    if (!f.text->IsEmpty())
        dialog.RebuildPages(FALSE);
}

// The keys count just while the text edit has the focus. Returning TRUE uses up the message, so
// the edit does not see the key as well.
BOOL CHeaderFooterDlg::PreTranslateMessage(MSG* message)
{
    // Ctrl+Shift+P and Ctrl+Shift+N put the page number or count into the text.
    if (message->message == WM_KEYDOWN && (message->wParam == 'P' || message->wParam == 'N') &&
        (::GetKeyState(VK_CONTROL) & 0x8000) && (::GetKeyState(VK_SHIFT) & 0x8000) &&
        ::GetFocus() == ::GetDlgItem(GetSafeHwnd(), kTextEdit))
    {
        ReplaceSelection(LoadPrintText(dialog.GetRequest().resources,
                                       message->wParam == 'P' ? kTextPageNumber : kTextPageCount));
        return TRUE;
    }
    return CPrintSettingsPage::PreTranslateMessage(message);
}

// Stores each change in the record and has the pages rebuilt. While ShowSettings fills the
// controls, or in the layouts format where there is no record, messages go straight to the base
// class.
BOOL CHeaderFooterDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const Fields f = Current();
    if (filling || !f.use)
        return CPrintSettingsPage::OnCommand(wParam, lParam);
    HWND self = GetSafeHwnd();
    switch (id)
    {
    case kUseCheck:
        if (code == BN_CLICKED)
        {
            *f.use = ::IsDlgButtonChecked(self, kUseCheck) == BST_CHECKED ? 1 : 0;
            EnableControls(*f.use);
            if (*f.use)
            {
                HWND edit = ::GetDlgItem(self, kTextEdit);
                ::SetFocus(edit);
                // Start and end of the selection are both set to the text length, which puts the
                // caret at the end with nothing selected, so typing adds to the text.
                const int end = ::GetWindowTextLengthW(edit);
                ::SendMessageW(edit, EM_SETSEL, WPARAM(end), LPARAM(end));
                ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
            }
            dialog.RebuildPages(FALSE);
        }
        return TRUE;
    case kTextEdit:
        if (code == EN_CHANGE)
        {
            *f.text = CString(ItemText(kTextEdit).c_str());
            // Typing is collected: the pages are built 500 ms after the last change.
            ::KillTimer(self, kTypingTimer);
            ::SetTimer(self, kTypingTimer, kTypingDelay, nullptr);
        }
        return TRUE;
    case kAlignmentCombo:
        if (code == CBN_SELCHANGE)
        {
            const int value = int(::SendMessageW(::GetDlgItem(self, kAlignmentCombo), CB_GETCURSEL, 0, 0));
            // The field is shared with the caption positions, so an alignment is not stored while
            // positions apply. A missing selection is -1 and is passed over, and an unchanged
            // value saves a rebuild.
            if (value >= 0 && !CaptionPositions() && value != *f.align)
            {
                *f.align = uint8_t(value);
                dialog.RebuildPages(FALSE);
            }
        }
        return TRUE;
    case kPositionCombo:
        if (code == CBN_SELCHANGE)
        {
            const int item = int(::SendMessageW(::GetDlgItem(self, kPositionCombo), CB_GETCURSEL, 0, 0));
            // The item number is tested before it is used as an index. Item 4 stores 7.
            if (item >= 0 && item < int(std::size(kCaptionPositions)) && kCaptionPositions[item] != *f.align)
            {
                *f.align = uint8_t(kCaptionPositions[item]);
                dialog.RebuildPages(FALSE);
            }
        }
        return TRUE;
    case kFixedCountCheck:
        if (code == BN_CLICKED)
        {
            const bool on = ::IsDlgButtonChecked(self, kFixedCountCheck) == BST_CHECKED;
            // The same rule as in EnableControls, applied here for the two count controls alone.
            const BOOL editable = ::IsWindowEnabled(::GetDlgItem(self, kFixedCountCheck)) && on;
            ::EnableWindow(::GetDlgItem(self, kCountEdit), editable);
            ::EnableWindow(::GetDlgItem(self, kCountSpin), editable);
            *f.fixedLines = on ? 1 : 0;
            dialog.RebuildPages(FALSE);
        }
        return TRUE;
    case kCountEdit:
        // The count is taken over with each change and without the delay used for text. An emptied
        // edit gives 0, as _wtoi does for text without a number.
        if (code == EN_CHANGE)
        {
            *f.lines = ::_wtoi(ItemText(kCountEdit).c_str());
            dialog.RebuildPages(FALSE);
        }
        return TRUE;
    case kInsertButton:
        if (code == BN_CLICKED)
            OnInsert();
        return TRUE;
    case kFontButton:
        if (code == BN_CLICKED)
            OnFont();
        return TRUE;
    // Reached when these commands arrive as messages; the popup in OnInsert returns its choice
    // directly.
    case kPageNumberCommand:
    case kPageCountCommand:
        ReplaceSelection(
            LoadPrintText(dialog.GetRequest().resources, id == kPageNumberCommand ? kTextPageNumber : kTextPageCount));
        return TRUE;
    default: break;
    }
    return CPrintSettingsPage::OnCommand(wParam, lParam);
}

// Turns a click on the arrows into a new line count. The step is subtracted, so an iDelta of -1
// takes 2 lines to 3.
BOOL CHeaderFooterDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS && header->idFrom == UINT_PTR(kCountSpin))
    {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        const Fields f = Current();
        if (f.lines)
        {
            *f.lines -= change->iDelta;
            // There is no rebuild here: the new text raises EN_CHANGE, and the kCountEdit case of
            // OnCommand reads it and rebuilds the pages.
            SetDlgItemText(kCountEdit, win32::Format(u"%d", *f.lines).c_str());
        }
        *result = 0;
        return TRUE;
    }
    return CPrintSettingsPage::OnNotify(wParam, lParam, result);
}

// Handles the end of a typing pause and the layout. The timer would go on firing, so it is stopped
// before the rebuild; one pause gives one rebuild however many keys came before it.
LRESULT CHeaderFooterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kTypingTimer)
    {
        ::KillTimer(GetSafeHwnd(), kTypingTimer);
        ++typingRebuilds;
        dialog.RebuildPages(FALSE);
        return 0;
    }
    // WM_SIZE can come before the controls have been created, and the layout is worked out from
    // their sizes.
    if (message == WM_SIZE && ::GetDlgItem(GetSafeHwnd(), kAlignmentLabel))
        LayOutControls(LOWORD(lParam), HIWORD(lParam));
    return CPrintSettingsPage::WindowProc(message, wParam, lParam);
}

// Stacks three rows upwards from the bottom edge and gives the text edit the space left below the
// use box. Apart from that edit, the controls keep their sizes, with the position list taking
// those of the alignment list.
void CHeaderFooterDlg::LayOutControls(int width, int height)
{
    HWND self = GetSafeHwnd();
    auto rectOf = [self](int id) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(self, id), &r);
        ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    auto move = [self](int id, int x, int y, int w, int h) {
        ::MoveWindow(::GetDlgItem(self, id), x, y, std::max(w, 0), std::max(h, 0), TRUE);
    };
    const RECT fixed = rectOf(kFixedCountCheck), count = rectOf(kCountEdit), spin = rectOf(kCountSpin),
               label = rectOf(kAlignmentLabel), list = rectOf(kAlignmentCombo), insert = rectOf(kInsertButton),
               font = rectOf(kFontButton), use = rectOf(kUseCheck);
    // With a height of 300 and a box 16 high, this row starts at 300 - 10 - 16 = 274. A label 14
    // high then starts at 250, and buttons 23 high at 217.
    const int fixedH = fixed.bottom - fixed.top, fixedTop = height - kRowGap - fixedH;
    move(kFixedCountCheck, kGap, fixedTop, fixed.right - fixed.left, fixedH);
    const int countX = kGap + (fixed.right - fixed.left) + kGap;
    move(kCountEdit, countX, fixedTop, count.right - count.left, count.bottom - count.top);
    move(kCountSpin, countX + (count.right - count.left), fixedTop, spin.right - spin.left, spin.bottom - spin.top);
    const int labelH = label.bottom - label.top, labelTop = fixedTop - kRowGap - labelH;
    move(kAlignmentLabel, kGap, labelTop, label.right - label.left, labelH);
    const int listX = kGap + (label.right - label.left) + kGap;
    // Both lists get the same place, as no more than one of them is visible at a time.
    for (int id : {int(kAlignmentCombo), int(kPositionCombo)})
        move(id, listX, labelTop, list.right - list.left, list.bottom - list.top);
    const int buttonH = insert.bottom - insert.top, buttonTop = labelTop - kRowGap - buttonH;
    move(kInsertButton, kGap, buttonTop, insert.right - insert.left, buttonH);
    move(kFontButton, width - kGap - (font.right - font.left), buttonTop, font.right - font.left, font.bottom - font.top);
    move(kUseCheck, kGap, kGap, use.right - use.left, use.bottom - use.top);
    // With a use box 16 high the edit starts at 5 + 16 + 5 = 26, and with the buttons at 217 it is
    // 217 - 5 - 26 = 186 high. In a very small window the result can be negative, which move turns
    // into 0.
    const int editTop = kGap + (use.bottom - use.top) + kGap;
    move(kTextEdit, kGap, editTop, width - 2 * kGap, buttonTop - kGap - editTop);
}
