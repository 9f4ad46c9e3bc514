// In-place editing of lumio::CPropertyList: which editor opens for a row,
// how the edited text becomes a typed value, and how that value is written
// to the list's entry (the file first, then the catalog) and what follows.
#include "Products/Lumio/properties/PropertyList.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/properties/IptcSeparatorConflict.h"
#include "Products/Lumio/properties/MultiValuePicker.h"
#include "Products/Lumio/properties/src/PropertyListEditors.h"

#include <cwctype>

namespace property_list_edit
{
// Returns an empty string for an id without a resource, because the buffer starts zeroed. The
// buffer holds 511 characters and the terminator, so a longer resource text is cut there.
CString LoadText(UINT id)
{
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

// A stock object belongs to the system, so no caller has to delete the font after handing it to
// WM_SETFONT.
HFONT DefaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The rating row opens a lookup list, yet its value is written as an integer, the position in that
// list; OnCommitEdit tests for this tag to choose that form.
constexpr int kTagRating = 21;
constexpr int kTagModified = 10;

bool TagRefreshes(int tag) { return lumio::CPropertyList::RefreshesAfterWrite(tag); }

// Null when there is no entry or the entry has no data manager. Callers then have no field or
// catalog to work with, so each of them tests the result first.
CMetadataHandler* HandlerOf(const DirEntryRefCountPtr& entry)
{
    CDataManager* dm = entry.IsNull() ? nullptr : entry->GetDataManager();
    return dm ? dm->GetMetadataHandler() : nullptr;
}

// The leading decimal number of a text, 0 without one.
int LeadingNumber(const CString& text)
{
    // Only blanks are skipped before the sign, and reading stops at the first character that is
    // not a digit: "  -12 mm" gives -12, "7.9" gives 7 and "mm" gives 0.
    const WCHAR* p = text.GetString();
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (*p == u'-')
        negative = true, ++p;
    long long n = 0;
    while (*p >= u'0' && *p <= u'9' && n < 0x7fffffff)
        n = n * 10 + (*p++ - u'0');
    return int(negative ? -n : n);
}

std::u16string Trimmed(const CString& text)
{
    std::u16string s = text.GetString();
    // Text made only of blanks, tabs and line breaks has to leave here, because substr with a
    // start of npos would throw.
    const size_t first = s.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos)
        return std::u16string();
    const size_t last = s.find_last_not_of(u" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Re-reads the modified time of the entry from the disk and stores its row.
void RefreshEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    // The value read is thrown away; the call is made for the fresh read of the file's modified
    // time. The catalog row is synchronized afterwards so that it can take up what was read, and
    // an entry without an asset stops after the read.
    MetadataValue scratch;
    entry->GetMetadataValue(kTagModified, scratch, /*loadPolicy=*/5, /*followMode=*/1);
    if (CAsset* asset = entry->GetAsset())
        asset->Sync(/*addIfMissing=*/false, /*replaceMetadata=*/false);
}

// Page Down and Page Up in an editor are the page's keys (the picture before
// or after), offered to the editor's parents as the program's message loop
// offers every key; true when one of them took it.
bool OfferPageKey(HWND editor, WPARAM key, LPARAM lParam)
{
    if (key != VK_NEXT && key != VK_PRIOR)
        return false;
    // The message is rebuilt by hand because a WindowProc gets only its parts. The walk starts at
    // the window in msg.hwnd and, with no stop window given, goes up through all its parents.
    MSG msg{};
    msg.hwnd = editor;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = lParam;
    return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE;
}

// Tells the host about a single entry, wrapped in a table because the announcement takes one. The
// host is used without a test, so callers must have checked it.
void NotifyChanged(IBrowser* host, const DirEntryRefCountPtr& entry)
{
    CDirRefTable changed;
    changed.Add(entry);
    host->AnnounceEntriesChanged(changed);
}
} // namespace

// ---- the editors ----------------------------------------------------------------------------------

void CPropertyEdit::EndByKey(bool cancel)
{
    if (cancel)
        cancelled = 1;
    // The message loop may already have queued the character message that belongs to this Return
    // or Escape. It is taken out here so that it does not reach the editor after the edit has
    // ended.
    MSG pending;
    ::PeekMessageW(&pending, GetSafeHwnd(), WM_KEYDOWN, WM_UNICHAR, PM_REMOVE);
    if (CWnd* list = GetParent())
        list->SetFocus();
}

// Return, Escape and a click elsewhere all end in WM_KILLFOCUS, the one place that reports to the
// list. The keys only move the focus, so the commit message goes out once for each edit, with 0
// after Escape and 1 otherwise.
LRESULT CPropertyEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SHOWWINDOW:
        // Cleared as the editor shows; hiding it (on the lost focus) keeps
        // an Escape's drop for the commit that follows.
        if (wParam)
            cancelled = 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
        {
            EndByKey(wParam == VK_ESCAPE);
            return 0;
        }
        if (property_list_edit::OfferPageKey(GetSafeHwnd(), wParam, lParam))
            return 0;
        break;
    case WM_KILLFOCUS:
    {
        // The base class handles the lost focus first, then the editor is hidden, and only then is
        // the list told. The commit is sent, not posted, so the list reads the text from a window
        // that is hidden but still holds it.
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        ShowWindow(SW_HIDE);
        if (CWnd* list = GetParent())
            list->SendMessage(lumio::CPropertyList::kCommitMessage, cancelled ? 0 : 1, 0);
        return r;
    }
    // Inside a dialog this keeps Return, Escape and Tab from being taken by the dialog's own key
    // handling before they reach WM_KEYDOWN above.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// Adapts the int pair of CEdit to the long pair of this signature.
void CPropertyMultiValueEditCtrl::GetSel(long& start, long& end)
{
    int s = 0, e = 0;
    CEdit::GetSel(s, e);
    start = s, end = e;
}

// Scrolls the caret into view after selecting, which EM_SETSEL alone does not do.
void CPropertyMultiValueEditCtrl::SetSel(int start, int end)
{
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    SendMessage(EM_SCROLLCARET);
}

// Sets the completion state before the key is passed on, so it is in place when the resulting
// EN_CHANGE arrives. Delete and Backspace switch completion off, otherwise a removed ending could
// be completed again at once; other keys switch it back on. Return and Escape end the edit and
// leave the state alone.
LRESULT CPropertyMultiValueEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam != VK_RETURN && wParam != VK_ESCAPE)
    {
        if (wParam == VK_DELETE || wParam == VK_BACK)
            SetCompletionEnabled(false);
        else
        {
            SetCompletionEnabled(true);
            // Different ends mean that some text is selected, which a typed character would
            // replace; one change notification is marked to be skipped in that case.
            int s = 0, e = 0;
            CEdit::GetSel(s, e);
            if (s != e)
                SkipNextChange();
        }
    }
    return CPropertyEdit::WindowProc(message, wParam, lParam);
}

// An edit control sends EN_CHANGE to its parent, and the parent's reflection brings it back here.
// TRUE marks it as handled, so the list does not process it as a command of its own.
BOOL CPropertyMultiValueEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
    {
        OnTextChanged();
        return TRUE;
    }
    return CPropertyEdit::OnChildNotify(message, wParam, lParam, result);
}

// Follows the same protocol as the text editor: Return gives the focus to the list, and the lost
// focus hides the control and sends the commit. The list then reads the date from the hidden
// control, so the window must not be destroyed before the commit has returned.
LRESULT CPropertyDateTime::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SHOWWINDOW:
        // Cleared as the editor shows; hiding it (on the lost focus) keeps
        // an Escape's drop for the commit that follows.
        if (wParam)
            cancelled = 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            if (CWnd* list = GetParent())
                list->SetFocus();
            return 0;
        }
        if (property_list_edit::OfferPageKey(GetSafeHwnd(), wParam, lParam))
            return 0;
        break;
    case WM_KILLFOCUS:
    {
        const LRESULT r = CDBDateTimeCtrl::WindowProc(message, wParam, lParam);
        ShowWindow(SW_HIDE);
        if (CWnd* list = GetParent())
            list->SendMessage(lumio::CPropertyList::kCommitMessage, cancelled ? 0 : 1, 0);
        return r;
    }
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    default: break;
    }
    return CDBDateTimeCtrl::WindowProc(message, wParam, lParam);
}

// The drop-down version of the same protocol. The flag is set before the focus moves, because
// WM_KILLFOCUS runs inside SetFocus and reads it there.
LRESULT CPropertyComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SHOWWINDOW:
        // Cleared as the editor shows; hiding it (on the lost focus) keeps
        // an Escape's drop for the commit that follows.
        if (wParam)
            cancelled = 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
        {
            if (wParam == VK_ESCAPE)
                cancelled = 1;
            if (CWnd* list = GetParent())
                list->SetFocus();
            return 0;
        }
        if (property_list_edit::OfferPageKey(GetSafeHwnd(), wParam, lParam))
            return 0;
        break;
    case WM_KILLFOCUS:
    {
        const LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
        ShowWindow(SW_HIDE);
        if (CWnd* list = GetParent())
            list->SendMessage(lumio::CPropertyList::kCommitMessage, cancelled ? 0 : 1, 0);
        return r;
    }
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    default: break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

// ---- the list's editing ---------------------------------------------------------------------------

namespace lumio
{
// Creates the reusable editors as hidden children of zero size; PlaceEditor later gives them their
// place and shows them. The date editor is not among them, since BeginEdit makes one for each
// edit.
void CPropertyList::CreateEditors()
{
    constexpr DWORD kTextStyle = WS_CHILD | WS_BORDER | ES_AUTOVSCROLL | ES_MULTILINE;
    textEdit = std::make_unique<CPropertyEdit>();
    if (textEdit->Create(kTextStyle, RECT{0, 0, 0, 0}, this, kTextEditId))
    {
        textEdit->SendMessage(WM_SETFONT, WPARAM(property_list_edit::DefaultFont()), FALSE);
        // Remembers the control's own text limit, so that a row without a maximum length gets it
        // back after a row with one has lowered it.
        defaultTextLimit = int(textEdit->GetLimitText());
    }
    listEdit = std::make_unique<CPropertyComboBox>();
    if (listEdit->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 0, 0}, this, kListEditId))
        listEdit->SendMessage(WM_SETFONT, WPARAM(property_list_edit::DefaultFont()), FALSE);
    if (multiValueEditing)
    {
        multiValueEdit = std::make_unique<CPropertyMultiValueEditCtrl>();
        if (multiValueEdit->Create(kTextStyle, RECT{0, 0, 0, 0}, this, kMultiValueEditId))
            multiValueEdit->SendMessage(WM_SETFONT, WPARAM(property_list_edit::DefaultFont()), FALSE);
    }
}

CEdit* CPropertyList::GetTextEditor() const { return textEdit.get(); }
CEdit* CPropertyList::GetMultiValueEditor() const { return multiValueEdit.get(); }
CWnd* CPropertyList::GetDateEditor() const { return dateEdit.get(); }
CComboBox* CPropertyList::GetListEditor() const { return listEdit.get(); }

// Looks at the editor's own WS_VISIBLE style, not at whether it can be seen on the screen, so an
// editor still counts as open while a parent window is hidden. Null when no edit is under way.
CWnd* CPropertyList::GetOpenEditor() const
{
    for (CWnd* editor : std::initializer_list<CWnd*>{textEdit.get(), multiValueEdit.get(), dateEdit.get(),
                                                       listEdit.get()})
        if (editor && editor->GetSafeHwnd() && (editor->GetStyle() & WS_VISIBLE))
            return editor;
    return nullptr;
}

// Lays the editor over the row's value cell, corrected for the scroll position. A cell from 100 to
// 300 across and 20 to 40 down gives x 95, y 19, width 205 and height 22. Showing comes before
// focusing because the show message clears the cancelled flag of the last edit.
void CPropertyList::PlaceEditor(CWnd* editor, CPropertyListItem* row, int extraHeight)
{
    const RECT r = row->GetValueRect(GetRowPitch() * GetScrollPosition());
    editor->SetWindowPos(nullptr, r.left - 5, r.top - 1, r.right - r.left + 5, r.bottom - r.top + 2 + extraHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    editor->ShowWindow(SW_SHOW);
    editor->SetFocus();
}

// Opens the editor that suits the current row, fills it from the row, and places it last. It
// returns without waiting; the edit ends later in OnCommitEdit, which relies on the order in which
// the lists are filled here.
void CPropertyList::BeginEdit()
{
    CPropertyListItem* row = CurrentRow();
    if (!row || !row->IsEditable())
        return;
    CMetadataHandler* handler = property_list_edit::HandlerOf(entry);
    CDataManager* dataManager = entry.IsNull() ? nullptr : entry->GetDataManager();
    switch (row->GetEditorKind())
    {
    case CPropertyListItem::kEditText:
        if (row->IsMultiValue())
        {
            if (!multiValueEdit || !multiValueEdit->GetSafeHwnd())
                return;
            CString text = row->GetValueText();
            // For a tag that has a button, the text is rebuilt from the entry's stored items and
            // not taken from the row. A separator conflict has to be resolved before that; when
            // this returns false, no editor opens.
            if (ButtonOfTag(row->GetTag()) >= 0 && !entry.IsNull())
            {
                int entryChanged = 0;
                if (!ResolveIptcSeparatorConflict(row->GetTag(), entry, host, this, &entryChanged))
                    return;
                // Resolving the conflict can change the entry even though nothing has been typed
                // yet, so the host is told right away.
                if (entryChanged && host)
                    property_list_edit::NotifyChanged(host, entry);
                MetadataValue value;
                MetadataItemList items;
                if (entry->GetMetadataValue(row->GetTag(), value, /*loadPolicy=*/0, /*followMode=*/1) &&
                    value.GetList(items) && items.GetCount() > 0)
                {
                    CString joined;
                    // Items "a" and "b" become "a, b". The comma matches one of the separators
                    // that OnCommitEdit passes to ParseText, so text left untouched can be taken
                    // apart again.
                    for (int i = 0; i < items.GetCount(); ++i)
                    {
                        if (i > 0)
                            joined += CString(u", ");
                        joined += CString(MetadataItemList::TextOf(items.items[size_t(i)]).GetText());
                    }
                    text = joined;
                }
            }
            row->Reload(dataManager);
            multiValueEdit->SetOwner(row);
            // Completion stays off while the stored text is filled in; the first key other than
            // Delete, Backspace, Return or Escape turns it on.
            multiValueEdit->SetCompletionEnabled(false);
            multiValueEdit->SetWindowText(text.GetString());
            PlaceEditor(multiValueEdit.get(), row, 0);
            return;
        }
        if (!textEdit || !textEdit->GetSafeHwnd())
            return;
        textEdit->SetWindowText(row->GetValueText().GetString());
        // Selects the whole text, so that typing replaces the old value.
        textEdit->SetSel(0, -1);
        textEdit->SendMessage(EM_SCROLLCARET);
        // One text editor serves all single-value text rows, so a style or limit set for this row
        // would stay for the next. OnCommitEdit takes ES_NUMBER off again, and the limit is set
        // anew at each opening.
        if (row->IsNumericOnly())
            textEdit->ModifyStyle(0, ES_NUMBER);
        textEdit->SetLimitText(UINT(row->GetMaxLength() > 0 ? row->GetMaxLength() : defaultTextLimit));
        PlaceEditor(textEdit.get(), row, 0);
        return;
    case CPropertyListItem::kEditDate:
    {
        // A fresh date editor for each edit (the last one is done with).
        if (dateEdit && dateEdit->GetSafeHwnd())
            dateEdit->DestroyWindow();
        dateEdit.reset();
        {
            dateEdit = std::make_unique<CPropertyDateTime>();
            // DTS_SHOWNONE adds a check box to the control; clearing it is how the user removes a
            // date, and OnCommitEdit sees that as a state other than GDT_VALID.
            if (!dateEdit->Create(u"SysDateTimePick32", u"", WS_CHILD | DTS_SHOWNONE, RECT{0, 0, 0, 0}, this,
                                  kDateEditId))
            {
                dateEdit.reset();
                return;
            }
            dateEdit->ModifyStyle(WS_BORDER, 0);
            dateEdit->SendMessage(WM_SETFONT, WPARAM(property_list_edit::DefaultFont()), FALSE);
        }
        WCHAR pattern[128] = {};
        GetLocalDateTimeFormat(pattern, 128, /*withDate=*/TRUE, /*withTime=*/TRUE);
        dateEdit->SetFormat(pattern);
        SYSTEMTIME date{};
        row->GetDate(date);
        // A row without a valid date opens at the current local time.
        if (!CPropertyListItemDate::IsValidDate(date))
            GetLocalTime(&date);
        dateEdit->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&date));
        PlaceEditor(dateEdit.get(), row, 0);
        return;
    }
    case CPropertyListItem::kEditLookup:
    {
        if (!listEdit || !listEdit->GetSafeHwnd())
            return;
        listEdit->ResetContent();
        const CString text = row->GetValueText();
        int selection = 0;
        const MetadataField* field = handler ? handler->GetTagField(METADATA_TAG(row->GetTag())) : nullptr;
        IMetadataCatalog* catalog = handler ? handler->GetCatalog() : nullptr;
        std::vector<CMetaLookupItemRec> items;
        // A lookup id of 0 means that the field has no list, so the catalog is not asked.
        if (field && catalog && field->GetLookupId() != 0)
            catalog->GetLookupListItemList(field->GetLookupId(), items);
        if (!items.empty())
        {
            for (size_t i = 0; i < items.size(); ++i)
            {
                const CWideString shown = MetadataItemList::TextOf(items[i]);
                listEdit->AddString(shown.GetText() ? shown.GetText() : u"");
                if (selection == 0 && CString(shown.GetText() ? shown.GetText() : u"") == text)
                    selection = int(i);
            }
            // The entry for no value comes after the items, at the index equal to their count:
            // with 5 items it is index 5. OnCommitEdit recognizes it by that index, so nothing may
            // be inserted before the items or sorted.
            listEdit->AddString(property_list_edit::LoadText(kTextNoValue).GetString());
            // The row keeps the items because OnCommitEdit needs them to turn the selected
            // position back into an item id. They are moved, so this has to follow the loop that
            // reads them.
            row->SetLookupItems(std::move(items));
        }
        listEdit->SetCurSel(selection);
        // The height set for a drop-down combo box includes its opened list, so room for the
        // entries is added: 6 entries of 16 pixels add 100.
        PlaceEditor(listEdit.get(), row, (listEdit->GetCount()) * listEdit->GetItemHeight(0) + 4);
        return;
    }
    case CPropertyListItem::kEditYesNo:
        if (!listEdit || !listEdit->GetSafeHwnd())
            return;
        listEdit->ResetContent();
        // No must be index 0 and Yes index 1, because OnCommitEdit writes the value from the index
        // and not from the text.
        listEdit->AddString(property_list_edit::LoadText(kTextNo).GetString());
        listEdit->AddString(property_list_edit::LoadText(kTextYes).GetString());
        listEdit->SetCurSel(row->GetValueText() == property_list_edit::LoadText(kTextYes) ? 1 : 0);
        PlaceEditor(listEdit.get(), row, 2 * listEdit->GetItemHeight(0) + 4);
        return;
    default: return;
    }
}

// Takes the result from the hidden editor, updates the row's text, builds a typed value and passes
// it to WriteValue. The row is looked up again through CurrentRow, so the current row must still
// be the edited one when the editor loses the focus.
void CPropertyList::OnCommitEdit(BOOL commit)
{
    CPropertyListItem* row = CurrentRow();
    // Comes before the test of commit, so that the shared text editor loses its digits-only style
    // after an Escape too.
    if (row && row->IsNumericOnly() && textEdit && textEdit->GetSafeHwnd())
        textEdit->ModifyStyle(ES_NUMBER, 0);
    const bool dateRow = row && row->GetEditorKind() == CPropertyListItem::kEditDate;
    SYSTEMTIME chosen{};
    int chosenState = GDT_NONE;
    if (dateRow && dateEdit && dateEdit->GetSafeHwnd())
        chosenState = int(dateEdit->SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(&chosen)));
    if (!commit || !host || !row)
        return;
    CMetadataHandler* handler = property_list_edit::HandlerOf(entry);
    const int tag = row->GetTag();
    const MetadataField* field = handler ? handler->GetTagField(METADATA_TAG(tag)) : nullptr;
    CDataManager* dataManager = entry.IsNull() ? nullptr : entry->GetDataManager();
    MetadataValue value;
    switch (row->GetEditorKind())
    {
    case CPropertyListItem::kEditText:
    {
        CString text;
        (row->IsMultiValue() && multiValueEdit ? static_cast<CWnd*>(multiValueEdit.get()) : textEdit.get())
            ->GetWindowText(text);
        row->SetValueText(text);
        if (field)
        {
            // The field's data type, not the row, decides the form of the value: an integer field
            // stores 12 for "12 mm", list fields get records, and other types take the text as
            // typed.
            const int type = field->GetDataType();
            if (type == MetadataInteger)
                value.SetInteger(field, property_list_edit::LeadingNumber(text));
            else if (type == MetadataMultiLookupList || type == MetadataMultiStringList)
            {
                // The row is reloaded before parsing, as names are matched to assignments through
                // it. Multi-value rows pass comma and semicolon as separators, while other rows
                // have the blanks around their text trimmed first.
                row->Reload(dataManager);
                std::vector<AssignedMultiValue> assignment;
                const std::u16string typed = row->IsMultiValue() ? std::u16string(text.GetString()) : property_list_edit::Trimmed(text);
                row->ParseText(typed, /*partialNames=*/nullptr, assignment, dataManager,
                               row->IsMultiValue() ? u",;" : u"");
                // BuildRecords works on a table of entries; here it holds just the one being
                // edited.
                CDirRefTable one;
                one.Add(entry);
                MetadataItemList items;
                items.items = row->BuildRecords(one, /*partialPresent=*/FALSE, assignment);
                value.SetList(field, items);
            }
            else
                value.SetString(field, text.GetString());
        }
        break;
    }
    case CPropertyListItem::kEditDate:
    {
        // Stays zero when the date box is cleared, and that zero time is then the value written,
        // together with an empty date in the row.
        FILETIME time{};
        if (chosenState == GDT_VALID)
        {
            row->SetDate(chosen);
            // The local time shown, as it is.
            SystemTimeToFileTime(&chosen, &time);
        }
        else
            row->SetDate(SYSTEMTIME{});
        value.SetDateTime(field, time.dwLowDateTime, time.dwHighDateTime);
        break;
    }
    case CPropertyListItem::kEditLookup:
    {
        CString text;
        listEdit->GetWindowText(text);
        row->SetValueText(text);
        const std::vector<CMetaLookupItemRec>* items = row->GetLookupItems();
        if (!field || !items || items->empty())
            return;
        const int selection = listEdit->GetCurSel();
        // Covers both no selection at all and the no-value entry, whose index equals the number of
        // items.
        const bool none = selection < 0 || selection >= int(items->size());
        // For the rating the position itself is the value: index 3 is stored as 3, and no value is
        // stored as 0. This depends on the catalog giving the items in rating order.
        if (tag == property_list_edit::kTagRating)
            value.SetInteger(field, none ? 0 : selection);
        else if (none)
            value.SetLookupItem(field, 0, 0);
        else
        {
            const INT64 id = (*items)[size_t(selection)].itemId;
            // The 64-bit id is handed over as low and high halves: 0x100000002 becomes 2 and 1.
            value.SetLookupItem(field, DWORD(id & 0xffffffff), DWORD(UINT64(id) >> 32));
        }
        break;
    }
    case CPropertyListItem::kEditYesNo:
    {
        CString text;
        listEdit->GetWindowText(text);
        row->SetValueText(text);
        if (!field)
            return;
        value.SetInteger(field, listEdit->GetCurSel() == 1 ? 1 : 0);
        break;
    }
    default: return;
    }
    WriteValue(tag, value);
    Invalidate(FALSE);
}

// Writes one value and brings the browser up to date. Folder watching is off from before the write
// until the end, so that the program's own change to the file is not reported as an outside one.
// Any new way out after the stop must start the watching again.
bool CPropertyList::WriteValue(int tag, const MetadataValue& value)
{
    if (entry.IsNull() || !host)
        return false;
    host->StopWatchingFolders();
    const bool raw = entry->IsRaw() != 0;
    // Must be read before the write, since the write itself can create the sidecar of a raw file;
    // comparing before and after is the only sign of that.
    const bool hadSidecar = raw && entry->HasXmpSidecar(TRUE);
    CAsset* asset = entry->GetAsset();
    const bool ok = asset && asset->SetMetadataValue(tag, value, AccessDefault, /*noMark=*/false);
    if (ok)
    {
        const bool hasSidecar = raw && entry->HasXmpSidecar(TRUE);
        if (raw && !hadSidecar && hasSidecar)
        {
            // The companion is new: the browser's folder watch report makes the list show it.
            DirEntryRefCountPtr folder;
            entry->GetParent(folder, FALSE);
            if (!folder.IsNull())
            {
                auto change = std::make_unique<CFolderChange>();
                change->path = folder->GetPath(FALSE).GetText() ? folder->GetPath(FALSE).GetText() : u"";
                change->delay = 0;
                // Posted, so the host handles it after this method has finished. The change record
                // is moved into the message and must not be used here afterwards.
                win::PostMessageWithPayload(host->GetHostWindow(), WM_LUMIO_FOLDERCHANGED, 0, std::move(change));
            }
        }
        else
        {
            // With a sidecar that was there before, both files may carry a new modified time, so
            // the sidecar is refreshed as well as the picture. Tags that do not refresh skip both
            // reads, but the host is still notified.
            if (raw && hadSidecar)
            {
                const DirEntryRefCountPtr sidecar = entry->GetXmpSidecarEntry(FALSE);
                if (!sidecar.IsNull() && property_list_edit::TagRefreshes(tag))
                    property_list_edit::RefreshEntry(sidecar);
            }
            if (property_list_edit::TagRefreshes(tag))
                property_list_edit::RefreshEntry(entry);
            property_list_edit::NotifyChanged(host, entry);
        }
    }
    else
    {
        // The message names the page's group; without a handler or a group the name stays empty
        // and the message still appears.
        CWideString groupName;
        if (CMetadataHandler* handler = property_list_edit::HandlerOf(entry); handler && pageGroup != kNoGroup)
            handler->GetGroupName(METADATA_GROUP(pageGroup), groupName);
        CString message;
        message.Format(property_list_edit::LoadText(kTextWriteFailed).GetString(), groupName.GetText() ? groupName.GetText() : u"");
        AfxMessageBox(message.GetString(), MB_OK);
    }
    host->StartWatchingFolders();
    return ok;
}

// Edits a tag's values in a modal dialog instead of an editor in the row. The row is found by its
// tag, so it need not be the current one. WriteValue is not involved; after OK the new value is
// read back from the entry.
void CPropertyList::OpenValuePicker(int tag)
{
    CMetadataHandler* handler = property_list_edit::HandlerOf(entry);
    if (!handler || !host)
        return;
    CWideString groupName, tagName;
    if (pageGroup != kNoGroup)
        handler->GetGroupName(METADATA_GROUP(pageGroup), groupName);
    handler->GetTagDisplayName(METADATA_TAG(tag), tagName);
    std::u16string title = groupName.GetText() ? groupName.GetText() : u"";
    if (!title.empty())
        title += u' ';
    title += tagName.GetText() ? tagName.GetText() : u"";
    // Each word after the first begins in upper case.
    const size_t firstBlank = title.find(u' ');
    for (size_t i = firstBlank == std::u16string::npos ? title.size() : firstBlank; i + 1 < title.size(); ++i)
        if (title[i] == u' ' && title[i + 1] != u' ')
            title[i + 1] = char16_t(std::towupper(wint_t(title[i + 1])));
    CPropertyListItem* row = nullptr;
    for (int i = 0; i < rows.GetCount() && !row; ++i)
        if (rows.GetAt(i)->GetTag() == tag)
            row = rows.GetAt(i);
    if (!row || !row->IsEditable())
        return;
    // The entry cannot be null here, because HandlerOf gave a handler and does so only for an
    // entry with a data manager.
    CDataManager* dataManager = entry->GetDataManager();
    row->Reload(dataManager);
    CMultiValuePickerDialog::Options options;
    options.host = host;
    options.entries.Add(entry);
    options.group = pageGroup;
    options.tag = tag;
    options.parent = this;
    // The dialog keeps a pointer to the row, so the rows must not be rebuilt while it is open.
    options.owner = row;
    options.allowMasterEdit = true;
    options.title = CString(title.c_str());
    options.dataManager = dataManager;
    CMultiValuePickerDialog picker(std::move(options));
    if (picker.DoModal() != IDOK)
        return;
    MetadataValue value;
    // The row shows the formatted stored value and not what was picked, and keeps its old text
    // when the value cannot be read.
    if (entry->GetMetadataValue(tag, value, /*loadPolicy=*/0, /*followMode=*/1))
    {
        CWideString shown;
        value.Format(shown);
        row->SetValueText(CString(shown.GetText() ? shown.GetText() : u""));
    }
    property_list_edit::NotifyChanged(host, entry);
    Invalidate(FALSE);
}
} // namespace lumio
