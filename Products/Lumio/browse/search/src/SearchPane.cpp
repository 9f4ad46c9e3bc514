// The browser's search pane (SearchPane.h).
#include "Products/Lumio/browse/search/SearchPane.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchRequest.h"
#include "Products/Lumio/browse/search/SavedSearchRun.h"
#include "Products/Lumio/browse/search/SavedSearchWnd.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeChooserDlg.h"
#include "Products/Lumio/browse/FolderTreeChooserDlg.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Common/metadata/MetadataHandler.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/SearchAdvancedDlg.h"
#include "Products/Lumio/browse/search/SearchPreScanDlg.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/TaskWnd.h"

#include <algorithm>

namespace
{
constexpr UINT kMessageCaption = 1034; // the program's message caption
// The scopes ("SearchType").
constexpr int kScopeAll = 0;
// Under this scope the basic group's folders and categories limit the search: ApplyScope shows
// that group for it and hides it for kScopeAll, and RunSearch asks the user what to do when the
// group is empty.
constexpr int kScopeBasic = 1;
constexpr UINT kTextExcludedFolder = 1482;

// The groups of the task pane, and their bits in "SearchPaneFlags".
enum PaneGroup : int
{
    // A group's number is also its bit position in the stored flags and its index in groups and
    // kGroupTitles. Flags of 5 (binary 101) mean quick and advanced open and basic closed, so
    // renumbering the groups would change what flags already stored mean.
    kGroupQuick = 0,
    kGroupBasic = 1,
    kGroupAdvanced = 2,
};
constexpr UINT kGroupTitles[3] = {1237, 1238, 1239};

// The pane's window a search's part sits in (its dialogs are children of
// the task pane inside it).
HWND PaneOf(HWND dialog)
{
    // Walks up the parent chain until a window belongs to a CSearchMainWnd object.
    // FromHandlePermanent makes no temporary wrapper for a foreign window, and the dynamic_cast of
    // null is null, so windows without an object of their own are just passed over.
    for (HWND at = dialog ? ::GetParent(dialog) : nullptr; at; at = ::GetParent(at))
        if (dynamic_cast<CSearchMainWnd*>(CWnd::FromHandlePermanent(at)))
            return at;
    // Without a pane above it the dialog's direct parent serves. A null dialog gives null, which
    // the callers test before they post.
    return dialog ? ::GetParent(dialog) : nullptr;
}

// The option buttons' ticks, each a bit of the quick or basic flags, in
// the order the buttons list them, with their texts.
constexpr UINT kSearchOptionsIcon = 339;
// One choice of an option button. Its place in the table is also its index in the button:
// MakeSearchChoices adds the choices in table order, and the tick helpers below pair index i with
// entries[i].
struct SearchChoiceEntry
{
    uint32_t bit;
    UINT text;
};
constexpr SearchChoiceEntry kScopeChoiceEntries[] = {
    {kQuickEntry1, 1213},  {kQuickEntry2, 1214},   {kQuickGroup19, 1215}, {kQuickGroup22, 1217},
    {kQuickGroup20, 1216}, {kQuickKeywords, 1218}, {kQuickNames, 1379},
};
constexpr SearchChoiceEntry kPictureChoiceEntries[] = {{kQuickPictures, 1212}};
constexpr SearchChoiceEntry kCategoryOptionEntries[] = {{kBasicCategoryEntry, 1220}};
constexpr SearchChoiceEntry kFolderOptionEntries[] = {{kBasicFolderEntry, 1219}, {kBasicFastSearch, 1490}};

// The union of a table's bits, worked out at compile time. GetFlags uses it as the mask of the
// bits a button can show, so a new table entry widens the mask by itself.
template <size_t N> constexpr uint32_t SearchChoiceBits(const SearchChoiceEntry (&entries)[N])
{
    uint32_t bits = 0;
    for (const SearchChoiceEntry& entry : entries)
        bits |= entry.bit;
    return bits;
}

// The dialog's button made an option button: icon 339, its list opening
// beside it, one unticked choice per entry.
template <size_t N>
void MakeSearchChoices(CChoiceWindowBtn& button, CWnd* dialog, int id, const SearchChoiceEntry (&entries)[N])
{
    // A button that can't be taken over gets no choices. The tick helpers also stop at the
    // button's own choice count, so they don't run past what was really added.
    if (!button.SubclassDlgItem(static_cast<UINT>(id), dialog))
        return;
    button.m_beside = TRUE;
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kSearchOptionsIcon)))
        button.SetIcon(icon);
    for (const SearchChoiceEntry& entry : entries)
    {
        // A string that fails to load leaves the buffer empty, but the choice is still added;
        // leaving it out would shift the later choices against their table entries.
        WCHAR text[256] = {};
        ::LoadStringW(AfxGetResourceHandle(), entry.text, text, 256);
        button.AddChoice(CString(text), FALSE);
    }
}

template <size_t N> uint32_t SearchChoiceTicks(const CChoiceWindowBtn& button, const SearchChoiceEntry (&entries)[N])
{
    uint32_t bits = 0;
    for (int i = 0; i < static_cast<int>(N) && i < button.GetChoiceCount(); ++i)
        if (button.GetCheck(i))
            bits |= entries[i].bit;
    return bits;
}

// The counterpart of SearchChoiceTicks. Bits of flags that are not in the table have no tick here,
// so the caller has to keep the full value itself, as the SetFlags methods do in their flags
// member.
template <size_t N>
void SetSearchChoiceTicks(CChoiceWindowBtn& button, const SearchChoiceEntry (&entries)[N], uint32_t flags)
{
    for (int i = 0; i < static_cast<int>(N) && i < button.GetChoiceCount(); ++i)
        button.SetCheck(i, (flags & entries[i].bit) ? TRUE : FALSE);
}

std::u16string ItemText(HWND dialog, int id)
{
    // The buffer has one character more than the reported length, since GetWindowTextW also writes
    // the terminator. The second resize then cuts the string to the count really copied, which
    // drops that terminator: for "abc" it goes from 4 characters to 3. An empty or absent control
    // gives an empty string.
    HWND item = ::GetDlgItem(dialog, id);
    std::u16string text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(item))) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(item, text.data(), static_cast<int>(text.size())))));
    return text;
}
} // namespace

// ---- the quick search's box ---------------------------------------------------------------

std::u16string CSearchQuickDlg::Text(int id) const { return ItemText(m_hWnd, id); }

// Empties the texts alone; the history lists, the ticks and the scope stay. Reset does the ticks
// as well.
void CSearchQuickDlg::Clear()
{
    ::SetDlgItemTextW(m_hWnd, kText, u"");
    ::SetDlgItemTextW(m_hWnd, kFileName, u"");
}

BOOL CSearchQuickDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // The boxes, labels, scope buttons and the link follow the task pane's
    // width (its group holds the dialog at the group's width).
    for (int id : {kWordsLabel, kText, kLookLabel, kScopeAnywhere, kScopeRestricted, kTakeBrowserSelection,
                   kFileNameLabel, kFileName})
        AddAnchor(id, kAnchorStretch, kAnchorFixed);
    for (int id : {kScopeChoices, kPictureChoice})
        AddAnchor(id, kAnchorMove, kAnchorFixed);
    HideGrip();
    MakeSearchChoices(scopeChoices, this, kScopeChoices, kScopeChoiceEntries);
    MakeSearchChoices(pictureChoice, this, kPictureChoice, kPictureChoiceEntries);
    FillHistory(kText, kTextHistory);
    FillHistory(kFileName, kFileNameHistory);
    // Scope 0 and the present flags hold when there are no options. The values are copied out
    // inside the block so that the options' lock is released before SetScope, which locks the same
    // options again to store the scope.
    int searchType = 0;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetSearchOptions().Lock();
        searchType = held->searchType;
        flags = static_cast<uint32_t>(held->quickFlags);
    }
    SetFlags(flags);
    SetScope(searchType);
    return TRUE;
}

// Until both option buttons have windows the held value is the answer. After that the ticks decide
// the bits the buttons show, and the other bits come through unchanged from the last SetFlags. Say
// the buttons show bits 0x3 and flags is 0x13: with just bit 0x1 ticked the result is (0x13 &
// ~0x3) | 0x1 = 0x11.
uint32_t CSearchQuickDlg::GetFlags() const
{
    if (!scopeChoices.GetSafeHwnd() || !pictureChoice.GetSafeHwnd())
        return flags;
    constexpr uint32_t shown = SearchChoiceBits(kScopeChoiceEntries) | SearchChoiceBits(kPictureChoiceEntries);
    return (flags & ~shown) | SearchChoiceTicks(scopeChoices, kScopeChoiceEntries) |
           SearchChoiceTicks(pictureChoice, kPictureChoiceEntries);
}

// The full value is kept beside the ticks because GetFlags takes the bits without a button from
// it.
void CSearchQuickDlg::SetFlags(uint32_t value)
{
    flags = value;
    SetSearchChoiceTicks(scopeChoices, kScopeChoiceEntries, value);
    SetSearchChoiceTicks(pictureChoice, kPictureChoiceEntries, value);
}

LRESULT CSearchQuickDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The ticks are stored before the base class handles the message. A parent hears WM_DESTROY
    // before its child windows are destroyed, so the option buttons can still be read here.
    if (message == WM_DESTROY)
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            options->GetSearchOptions().Lock()->quickFlags = static_cast<int32_t>(GetFlags());
    return CResizingDialog::WindowProc(message, wParam, lParam);
}

// Puts back the default ticks and empties the texts, but leaves the scope alone; StartAfresh and
// ReadFromSavedSearch set that afterwards. cleanFlags is read back through GetFlags so that it is
// formed the same way as the later values it stands against.
void CSearchQuickDlg::Reset()
{
    SetFlags(kQuickReset);
    Clear();
    changed = false;
    cleanFlags = GetFlags();
}

// Takes the present contents into the saved search and makes them the new unchanged state.
// SaveState therefore asks HasChanges before it calls this.
void CSearchQuickDlg::WriteToSavedSearch(SavedSearch& saved)
{
    QuickSearchInput input;
    input.text = Text(kText);
    input.fileName = Text(kFileName).substr(0, MAX_PATH);
    input.flags = GetFlags();
    input.searchType = static_cast<uint32_t>(scope);
    WriteQuickSearch(input, saved);
    changed = false;
    cleanFlags = input.flags;
}

// Starts from Reset so that nothing of the previous search is left over, then fills the texts,
// ticks and scope.
void CSearchQuickDlg::ReadFromSavedSearch(const SavedSearch& saved)
{
    Reset();
    const QuickSearchInput input = ReadQuickSearch(saved);
    ::SetDlgItemTextW(m_hWnd, kFileName, input.fileName.c_str());
    ::SetDlgItemTextW(m_hWnd, kText, input.text.c_str());
    SetFlags(input.flags);
    SetScope(static_cast<int>(input.searchType));
    // Has to follow SetScope, which marks the search as changed even when it is called from code.
    changed = false;
    cleanFlags = GetFlags();
}

// Makes the scope current in four places: the member, the stored options, the radio buttons and
// the pane. It also raises changed, so a caller that loads a search must lower that mark
// afterwards.
void CSearchQuickDlg::SetScope(int given)
{
    // Values other than 0 and 1, for instance from stored options or a saved search, are ignored
    // and the scope in force stays.
    if (given != kScopeAll && given != kScopeBasic)
        return;
    scope = given;
    // Stored before the message below is posted, because ApplyScope reads the scope from the
    // options in preference to this dialog.
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        options->GetSearchOptions().Lock()->searchType = scope;
    ::CheckRadioButton(m_hWnd, kScopeAnywhere, kScopeRestricted,
                       scope == kScopeAll ? kScopeAnywhere : kScopeRestricted);
    ::EnableWindow(::GetDlgItem(m_hWnd, kTakeBrowserSelection), scope == kScopeBasic);
    changed = true;
    // Posted and not called, so the layout changes after the present handler has finished. During
    // the pane's creation this means after CreateChildren has run and the groups exist.
    if (HWND parent = PaneOf(m_hWnd))
        ::PostMessageW(parent, CSearchMainWnd::kApplyScopeMessage, 0, 0);
}

BOOL CSearchQuickDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A box edited, or another of its entries chosen.
    if ((LOWORD(wParam) == kText || LOWORD(wParam) == kFileName) &&
        (HIWORD(wParam) == CBN_EDITCHANGE || HIWORD(wParam) == CBN_SELCHANGE))
    {
        changed = true;
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kScopeAnywhere:
            SetScope(kScopeAll);
            return TRUE;
        case kScopeRestricted:
            SetScope(kScopeBasic);
            return TRUE;
        case kTakeBrowserSelection:
            // The dialog doesn't know the browser's folders and categories as a scope; the pane
            // does the work in its kTakeSelectionMessage case, where the basic and advanced parts
            // are at hand.
            if (HWND parent = PaneOf(m_hWnd))
                ::PostMessageW(parent, CSearchMainWnd::kTakeSelectionMessage, 0, 0);
            return TRUE;
        default:
            break;
        }
    return CDialog::OnCommand(wParam, lParam);
}

// Confirming the dialog, as with Enter, starts a search by the same command the Search button
// posts. The base method is not called, since this modeless dialog has to stay open.
void CSearchQuickDlg::OnOK()
{
    if (HWND parent = PaneOf(m_hWnd))
        ::PostMessageW(parent, CSearchMainWnd::kCommandMessage, CSearchMainWnd::kSearchCommand, 0);
}

void CSearchQuickDlg::FillHistory(int id, const char16_t* valueName)
{
    HWND box = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& entry : ReadSearchHistory(valueName))
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

// Moves the box's present text to the head of its list and stores the list. An empty text leaves
// both as they are.
void CSearchQuickDlg::UpdateHistory(int id, const char16_t* valueName)
{
    HWND box = ::GetDlgItem(m_hWnd, id);
    // Taken before the box is emptied: CB_RESETCONTENT clears a combo box's edit field along with
    // its list. Selecting row 0 further down brings the text back, and as CB_SETCURSEL sends no
    // CBN_SELCHANGE, changed is not raised by it.
    const std::u16string text = Text(id).substr(0, MAX_PATH);
    if (text.empty())
        return;
    std::vector<std::u16string> entries;
    const int count = static_cast<int>(::SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        // One character more than the reported length leaves room for the terminator CB_GETLBTEXT
        // writes. Errors come back as negative numbers and are raised to 0, so a failed row
        // becomes an empty string instead of a huge size.
        std::u16string entry(static_cast<size_t>(std::max<LRESULT>(0, ::SendMessageW(box, CB_GETLBTEXTLEN, i, 0))) + 1,
                             u'\0');
        entry.resize(static_cast<size_t>(
            std::max<LRESULT>(0, ::SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data())))));
        entries.push_back(entry);
    }
    PutFirstInHistory(entries, text);
    // The box keeps every entry; the stored list its first 100.
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& entry : entries)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    WriteSearchHistory(valueName, entries);
}

// Fills the request from the boxes and ticks. The histories are brought up to date at this point,
// so a text enters the list when it is searched for and not while it is typed.
void CSearchQuickDlg::BuildSearch(SearchUpdatedUT& request)
{
    UpdateHistory(kText, kTextHistory);
    UpdateHistory(kFileName, kFileNameHistory);
    QuickSearchInput input;
    input.text = Text(kText);
    input.fileName = Text(kFileName).substr(0, MAX_PATH);
    input.searchType = static_cast<uint32_t>(scope);
    input.flags = GetFlags();
    // The ticks are stored at each search as well as on WM_DESTROY, so the options already hold
    // them while the pane is still open.
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        options->GetSearchOptions().Lock()->quickFlags = static_cast<int32_t>(input.flags);
    CDataManager* data = browser ? browser->GetDatabase() : nullptr;
    BuildQuickSearch(input, QuickSearchIdsOf(data), request);
}

// ---- the basic search ---------------------------------------------------------------------

std::u16string CSearchBasicDlg::Text(int id) const { return ItemText(m_hWnd, id); }

BOOL CSearchBasicDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // The labels and lists follow the task pane's width; Add and the
    // Remove buttons keep their distance to its right edge.
    for (int id : {kCategoryLabel, kFolderLabel, kCategoryList, kFolderList})
        AddAnchor(id, kAnchorStretch, kAnchorFixed);
    for (int id : {kAddFolder, kAddCategory, kRemoveCategory, kRemoveFolder, kCategoryOptions, kFolderOptions})
        AddAnchor(id, kAnchorMove, kAnchorFixed);
    HideGrip();
    MakeSearchChoices(categoryOptions, this, kCategoryOptions, kCategoryOptionEntries);
    MakeSearchChoices(folderOptions, this, kFolderOptions, kFolderOptionEntries);
    // The label texts from the dialog template are the formats for the counts. They have to be
    // read before Clear, because its ShowCounts overwrites the labels with finished text.
    categoryFormat = ItemText(m_hWnd, kCategoryLabel);
    folderFormat = ItemText(m_hWnd, kFolderLabel);
    Clear();
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetSearchOptions().Lock();
        // The fast bit is masked out and then set again if either stored place has it. With both
        // category and folder bits in basicFlags and a nonzero fastDBSearch, three choices are
        // ticked; without options the ticks Clear has set stay.
        uint32_t stored = static_cast<uint32_t>(held->basicFlags) & (kBasicCategoryEntry | kBasicFolderEntry);
        if (held->fastDBSearch != 0 || (static_cast<uint32_t>(held->basicFlags) & kBasicFastSearch))
            stored |= kBasicFastSearch;
        SetFlags(stored);
    }
    // Read after the stored ticks are in place, so that ticks restored from the options do not
    // count as a change by the user.
    cleanFlags = GetFlags();
    return TRUE;
}

// Works like the quick search's GetFlags: ticks for the bits the two buttons show, the held value
// for the rest, and the held value alone while a button has no window.
uint32_t CSearchBasicDlg::GetFlags() const
{
    if (!categoryOptions.GetSafeHwnd() || !folderOptions.GetSafeHwnd())
        return flags;
    constexpr uint32_t shown = SearchChoiceBits(kCategoryOptionEntries) | SearchChoiceBits(kFolderOptionEntries);
    return (flags & ~shown) | SearchChoiceTicks(categoryOptions, kCategoryOptionEntries) |
           SearchChoiceTicks(folderOptions, kFolderOptionEntries);
}

void CSearchBasicDlg::SetFlags(uint32_t value)
{
    flags = value;
    SetSearchChoiceTicks(categoryOptions, kCategoryOptionEntries, value);
    SetSearchChoiceTicks(folderOptions, kFolderOptionEntries, value);
}

LRESULT CSearchBasicDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The fast choice is kept apart from the other two ("SearchFastDBSearch").
    if (message == WM_DESTROY)
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            options->GetSearchOptions().Lock()->fastDBSearch = (GetFlags() & kBasicFastSearch) ? int32_t(kBasicFastSearch) : 0;
    return CResizingDialog::WindowProc(message, wParam, lParam);
}

// Empties the lists and their list boxes together, since a row number has to mean the same entry
// in both. The three choices go back to ticked, and the result counts as unchanged.
void CSearchBasicDlg::Clear()
{
    lists.Clear();
    ::SendDlgItemMessageW(m_hWnd, kCategoryList, LB_RESETCONTENT, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, kFolderList, LB_RESETCONTENT, 0, 0);
    ShowCounts();
    SetFlags(kBasicCategoryEntry | kBasicFolderEntry | kBasicFastSearch);
    changed = false;
    cleanFlags = GetFlags();
}

// Writes the counts into the labels and enables a Remove button just while its list has rows. Has
// to run after each change to the lists; AddCategory, AddFolder, RemoveSelected and Clear do so.
void CSearchBasicDlg::ShowCounts()
{
    ::SetDlgItemTextW(m_hWnd, kCategoryLabel,
                      win32::Format(categoryFormat.c_str(), int(lists.GetCategories().size())).c_str());
    ::SetDlgItemTextW(m_hWnd, kFolderLabel, win32::Format(folderFormat.c_str(), lists.GetFolders().GetCount()).c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveCategory), !lists.GetCategories().empty());
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveFolder), lists.GetFolders().GetCount() > 0);
}

// Lets the lists decide first and mirrors the category in the list box when they give it a row. A
// negative result means it was not taken. RemoveSelected uses one row number for both, so the list
// box must not sort: LB_ADDSTRING appends just in an unsorted one.
int CSearchBasicDlg::AddCategory(const CCategory& category, bool warn)
{
    const int row = lists.AddCategory(category, warn, this);
    if (row >= 0)
    {
        const CString name = category.GetName();
        ::SendDlgItemMessageW(m_hWnd, kCategoryList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        ShowCounts();
    }
    return row;
}

// Works as AddCategory does, with a check for excluded folders ahead of it. changed is left to the
// callers, because a folder is also added while a saved search is loaded.
int CSearchBasicDlg::AddFolder(const DirEntryRefCountPtr& entry, bool warn)
{
    // A null entry skips this check and is left to the lists. An excluded folder is refused with
    // -1, and the user is told just when warn is set, so filling from the browser shows no box per
    // folder.
    if (!entry.IsNull() && entry->IsExcluded(/*known=*/FALSE, /*useParent=*/TRUE))
    {
        if (warn)
            ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextExcludedFolder, kMessageCaption,
                               MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    const int row = lists.AddFolder(entry, warn, this);
    if (row >= 0)
    {
        const CWideString path = lists.GetFolders().GetAt(row)->GetDisplayPath();
        ::SendDlgItemMessageW(m_hWnd, kFolderList, LB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(path.GetText() ? path.GetText() : u""));
        ShowCounts();
    }
    return row;
}

// Adds to what the lists already hold; callers that want a fresh scope call Clear first. Selected
// folders come from the browser's selection, and the other sources come from its view filter.
void CSearchBasicDlg::FillFromBrowser(int source)
{
    if (source == kSourceSelectedFolders)
    {
        if (!browser)
            return;
        CDirRefTable selected;
        browser->GetEntries(CBrowser::kEntriesSelected, &selected, /*flag=*/1);
        for (int i = 0; i < selected.GetCount(); ++i)
        {
            const DirEntryRefCountPtr& entry = selected.GetAt(i);
            // The selection can hold files too. Archives are not counted as folders here, while a
            // shortcut is followed to what it leads to.
            if (entry.IsNull() || !entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/TRUE))
                continue;
            changed = true;
            AddFolder(entry, /*warn=*/false);
        }
        return;
    }
    CViewFilter* filter = browser ? browser->GetViewFilter() : nullptr;
    if (!filter)
        return;
    changed = true;
    // A source is used just while the filter is in the matching mode, so categories or folders
    // left in the filter from another mode are not taken. kSourceScope can take both kinds: with
    // both mode bits set, the categories and the folders are added.
    if (filter->HasModeBits(CViewFilter::kModeOrganize) && (source == kSourceCategories || source == kSourceScope))
        for (const std::unique_ptr<CCategory>& category : filter->GetCategories())
            if (category)
                AddCategory(*category, /*warn=*/false);
    if (filter->HasModeBits(CViewFilter::kModeFolders) && (source == kSourceFolders || source == kSourceScope))
    {
        const CDirRefTable& folders = filter->GetScopeFolders();
        for (int i = 0; i < folders.GetCount(); ++i)
            AddFolder(folders.GetAt(i), /*warn=*/false);
    }
}

// Removes the selected rows from the list box and from the lists in step, then selects a
// neighbouring row so that Remove can be pressed again.
void CSearchBasicDlg::RemoveSelected(int listId)
{
    HWND list = ::GetDlgItem(m_hWnd, listId);
    // LB_GETSELCOUNT gives a negative error for a list box without multiple selection; that is
    // treated like an empty selection.
    const int count = static_cast<int>(::SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    if (count <= 0)
        return;
    std::vector<int> rows(static_cast<size_t>(count));
    ::SendMessageW(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(rows.data()));
    std::sort(rows.begin(), rows.end());
    // Removed from the highest row down, so that the numbers still to come stay right. With rows 1
    // and 3 selected, removing 1 first would turn row 3 into row 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    {
        ::SendMessageW(list, LB_DELETESTRING, *row, 0);
        if (listId == kCategoryList)
            lists.RemoveCategory(*row);
        else
            lists.RemoveFolder(*row);
    }
    // The row now where the last removed one stood (the last row past the end).
    changed = true;
    // With rows 1 and 3 of five removed, 3 - 2 + 1 = 2, which is now the old row 4. If rows 3 and
    // 4 go instead, 4 - 2 + 1 = 3 lies past the end, and left - 1 = 2 is selected.
    const int left = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (left > 0)
        ::SendMessageW(list, LB_SETSEL, TRUE, std::min(rows.back() - count + 1, left - 1));
    ShowCounts();
    ::SetFocus(list);
}

void CSearchBasicDlg::AddChosenFolder()
{
    // The chooser is modal. changed is raised just when the user confirmed and the lists took the
    // folder; a refused folder leaves the search as it was.
    CFolderTreeChooserDlg chooser(browser, this);
    if (chooser.DoModal() == IDOK && AddFolder(chooser.GetChosenEntry(), /*warn=*/true) >= 0)
        changed = true;
    ::SetFocus(m_hWnd);
}

void CSearchBasicDlg::AddChosenCategory()
{
    CCategoryTreeChooserDlg chooser(browser, this);
    // A confirmed chooser can still have no category, so the pointer is tested before it is
    // dereferenced.
    if (chooser.DoModal() == IDOK && chooser.GetChosenCategory() &&
        AddCategory(*chooser.GetChosenCategory(), /*warn=*/true) >= 0)
        changed = true;
    ::SetFocus(m_hWnd);
}

BOOL CSearchBasicDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kAddFolder)
    {
        AddChosenFolder();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kAddCategory)
    {
        AddChosenCategory();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kRemoveCategory || LOWORD(wParam) == kRemoveFolder))
    {
        RemoveSelected(LOWORD(wParam) == kRemoveCategory ? kCategoryList : kFolderList);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSearchBasicDlg::OnOK()
{
    if (HWND parent = PaneOf(m_hWnd))
        ::PostMessageW(parent, CSearchMainWnd::kCommandMessage, CSearchMainWnd::kSearchCommand, 0);
}

// Adds the lists' folders and categories to a request the quick search has already begun.
// RunSearch takes false to mean there is nothing to search in, and offers the scope of everything
// instead.
bool CSearchBasicDlg::BuildSearch(SearchUpdatedUT& request)
{
    const uint32_t now = GetFlags();
    // The fast bit is left out of basicFlags, as WindowProc stores it in fastDBSearch when the
    // dialog is destroyed.
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        options->GetSearchOptions().Lock()->basicFlags = static_cast<int32_t>(now & ~kBasicFastSearch);
    return lists.BuildSearch(now, request);
}

// Adds to the saved search and does not replace: the options are combined by OR and the paths
// appended. The caller therefore has to pass one whose basic part is still empty, as SaveState
// does. Categories and folders are written as paths, not as ids.
bool CSearchBasicDlg::WriteToSavedSearch(SavedSearch& saved)
{
    saved.basicOptions |= GetFlags();
    CDataManager* data = browser ? browser->GetDatabase() : nullptr;
    if (!lists.GetCategories().empty())
        if (std::shared_ptr<CCategoryTree> tree = CategoryTreeOf(data))
        {
            // The tree is locked for the whole loop, so that it can't change between two path
            // lookups.
            std::lock_guard<std::mutex> held(tree->GetLock());
            for (const CCategory& category : lists.GetCategories())
            {
                const std::u16string path = CategoryPathOf(*tree, category.GetID());
                // A category without a path in the tree is left out, and the same goes for a
                // folder without one below.
                if (!path.empty())
                    saved.categories.push_back(path);
            }
        }
    const CDirRefTable& folders = lists.GetFolders();
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const CWideString path = folders.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        if (path.GetText() && *path.GetText())
            saved.folders.push_back(path.GetText());
    }
    changed = false;
    cleanFlags = GetFlags();
    // Tells whether the lists held entries, not whether each one found a path to be written.
    return !lists.IsEmpty();
}

// Rebuilds the lists from the stored paths. Paths that no longer lead to a category are dropped
// without a message, since the adds run with warn off.
void CSearchBasicDlg::ReadFromSavedSearch(const SavedSearch& saved)
{
    Clear();
    CDataManager* data = browser ? browser->GetDatabase() : nullptr;
    if (!saved.categories.empty())
        if (std::shared_ptr<CCategoryTree> tree = CategoryTreeOf(data))
        {
            // The categories are copied while the tree is locked, because FindCategoryByPath
            // returns pointers that have to be used under that lock. The list is then filled from
            // the copies with the lock released.
            std::vector<CCategory> found;
            {
                std::lock_guard<std::mutex> held(tree->GetLock());
                for (const std::u16string& path : saved.categories)
                    if (const CCategory* category = path.empty() ? nullptr : FindCategoryByPath(*tree, path))
                        found.push_back(*category);
            }
            for (const CCategory& category : found)
                AddCategory(category, /*warn=*/false);
        }
    if (data)
        for (const std::u16string& path : saved.folders)
            if (!path.empty())
                AddFolder(data->GetDirEntry(path.c_str()), /*warn=*/false);
    // Set after Clear has ticked the three choices, so the saved ticks win. The adds above do not
    // touch the flags.
    SetFlags(saved.basicOptions);
    changed = false;
    cleanFlags = GetFlags();
}

// ---- the buttons --------------------------------------------------------------------------

BOOL CSearchControlButtonsDlg::OnInitDialog()
{
    // Measures the template once: its width and the three button places in client coordinates.
    // LayOutButtons works from these numbers and not from the current places, so repeated resizing
    // builds up no rounding error.
    CResizingDialog::OnInitDialog();
    HideGrip();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    templateWidth = client.right - client.left;
    const int ids[3] = {kSearch, kStop, kReset};
    for (int i = 0; i < 3; ++i)
    {
        ::GetWindowRect(::GetDlgItem(m_hWnd, ids[i]), &templateButtons[i]);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&templateButtons[i]), 2);
    }
    return TRUE;
}

// At the template's width or wider, the buttons keep their template places and the first one's
// width. In a narrower strip they shrink evenly, with the template's margins and gap kept.
void CSearchControlButtonsDlg::LayOutButtons(int width)
{
    // Without a measured template there is nothing to scale from; a WM_SIZE can come before
    // OnInitDialog has measured it.
    if (templateWidth <= 0)
        return;
    const RECT& first = templateButtons[0];
    const int w0 = first.right - first.left, height = first.bottom - first.top;
    const int margin = first.left, gap = templateButtons[1].left - first.right,
              rightMargin = templateWidth - templateButtons[2].right;
    // With margins and gaps of 5, buttons of 60 and a strip of 170, the width is (170 - 5 - 5 -
    // 10) / 3 = 50. The buttons start at 5, 60 and 115, and the last ends at 165, 5 short of the
    // edge. The clamp keeps a very narrow strip from giving negative widths.
    const int w = std::clamp((width - margin - rightMargin - 2 * gap) / 3, 0, w0);
    const int ids[3] = {kSearch, kStop, kReset};
    for (int i = 0; i < 3; ++i)
    {
        const int x = width >= templateWidth ? int(templateButtons[i].left) : margin + i * (w + gap);
        ::MoveWindow(::GetDlgItem(m_hWnd, ids[i]), x, first.top, width >= templateWidth ? w0 : w, height, TRUE);
    }
}

LRESULT CSearchControlButtonsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first, so that its own handling of the size can't move the buttons after
    // they have been laid out.
    const LRESULT result = CResizingDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        LayOutButtons(LOWORD(lParam));
    return result;
}

void CSearchControlButtonsDlg::SetSearching(bool searching)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kSearch), !searching);
    ::EnableWindow(::GetDlgItem(m_hWnd, kStop), searching);
}

BOOL CSearchControlButtonsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == kSearch || id == kStop || id == kReset))
    {
        const WPARAM command = id == kSearch ? CSearchMainWnd::kSearchCommand
                               : id == kStop ? CSearchMainWnd::kStopCommand
                                             : CSearchMainWnd::kResetCommand;
        // This dialog is a direct child of the pane, so its parent is enough and PaneOf isn't
        // needed.
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, CSearchMainWnd::kCommandMessage, command, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- the pane's window --------------------------------------------------------------------

CSearchMainWnd::CSearchMainWnd(IBrowser* browser) : browser(browser) {}

// Takes the pane apart from the outside in. The browser must still exist: Detach uses it, and so
// do the dialogs when they store their options on WM_DESTROY.
CSearchMainWnd::~CSearchMainWnd()
{
    // Detached first, so that no notice reaches Update while the parts are going. Attach may have
    // failed, hence the flag.
    if (observing && browser)
        browser->Detach(this);
    // The windows are destroyed while their objects are still whole, so each dialog's own
    // WindowProc still hears WM_DESTROY. The dialogs go before the task pane that hosts three of
    // them.
    for (CDialog* child : {static_cast<CDialog*>(saved.get()), static_cast<CDialog*>(quick.get()),
                           static_cast<CDialog*>(basic.get()), static_cast<CDialog*>(advancedDlg.get()),
                           static_cast<CDialog*>(buttons.get())})
        if (child && child->GetSafeHwnd())
            child->DestroyWindow();
    if (tasks && tasks->GetSafeHwnd())
        tasks->DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
    // The dialogs that hold the criteria go before the criteria do (the
    // advanced dialog unhooks itself from them as it goes).
    saved.reset();
    advancedDlg.reset();
    advanced.reset();
}

BOOL CSearchMainWnd::Create(CWnd* parent, UINT id)
{
    // Created without a size; the owner moves it afterwards, and the WM_SIZE from that lays out
    // the children. Layout can run before the children exist, which is why it tests each part.
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    CreateChildren();
    return TRUE;
}

void CSearchMainWnd::ApplyColors()
{
    if (!tasks || !tasks->GetSafeHwnd())
        return;
    TaskWndStyle style{};
    TaskColorSet first{}, second{};
    // Style and color sets are read first and written back whole, so the fields not set here keep
    // their values.
    tasks->GetStyle(&style);
    tasks->GetColorSet(0, &first);
    tasks->GetColorSet(1, &second);
    style.gradient = FALSE;
    style.background1 = style.background2 = GetSchemeColor<50>();
    for (TaskColorSet* set : {&first, &second})
    {
        set->splitCaption = GetCurrentColorScheme() != kColorSchemeDark;
        set->bodyColor = GetSchemeColor<51>();
        set->captionColor1 = GetSchemeColor<59>();
        set->captionColor2 = GetSchemeColor<60>();
        set->captionText = set->captionHotText = GetSchemeColor<61>();
        set->buttonText = GetSchemeColor<62>();
    }
    tasks->SetStyle(style, first, second);
    if (advancedDlg && advancedDlg->GetSafeHwnd())
        advancedDlg->ApplyColors();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Builds the parts in the order they depend on each other: the task pane, the searches inside it,
// the buttons, and then the saved search window, which is handed the searches. A part that fails
// to create is reset to null, and the code that uses it tests for that.
void CSearchMainWnd::CreateChildren()
{
    // The task pane with the three searches as its groups.
    tasks = std::make_unique<CTaskWnd>();
    if (!tasks->Create(this))
        tasks.reset();
    // Without a task pane the dialogs become direct children of this window. PaneOf finds the pane
    // in either case, as it searches upward.
    CWnd* host = tasks ? static_cast<CWnd*>(tasks.get()) : this;
    quick = std::make_unique<CSearchQuickDlg>(browser);
    if (!quick->Create(CSearchQuickDlg::kTemplate, host))
        quick.reset();
    basic = std::make_unique<CSearchBasicDlg>(browser);
    if (!basic->Create(CSearchBasicDlg::kTemplate, host))
        basic.reset();
    // The criteria are made before their dialog and kept even if that dialog fails, since
    // RunSearch and the saved searches work on the criteria and not on the dialog.
    advanced = std::make_unique<CAdvancedSearchCriteria>();
    advancedDlg = std::make_unique<CSearchAdvancedDlg>(browser, advanced.get());
    if (!advancedDlg->Create(CSearchAdvancedDlg::kTemplate, host))
        advancedDlg.reset();
    if (tasks)
    {
        CDialog* parts[3] = {quick.get(), basic.get(), advancedDlg.get()};
        for (int which : {kGroupQuick, kGroupBasic, kGroupAdvanced})
        {
            // Each group is added with the one before it as its neighbour, and the first with 0,
            // so the loop has to run in group order.
            groups[which] = tasks->AddGroup(AfxGetResourceHandle(), kGroupTitles[which], /*alternateColors=*/FALSE,
                                            nullptr, which > 0 ? groups[which - 1] : 0);
            if (parts[which] && parts[which]->GetSafeHwnd())
                tasks->AddWindow(groups[which], parts[which]);
        }
        // 7 is binary 111: the three groups are open when there are no options to say otherwise.
        uint32_t open = 7;
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            open = static_cast<uint32_t>(options->GetSearchOptions().Lock()->paneFlags);
        OpenGroups(open);
    }
    buttons = std::make_unique<CSearchControlButtonsDlg>();
    if (!buttons->Create(CSearchControlButtonsDlg::kTemplate, this))
        buttons.reset();
    if (buttons)
        buttons->SetSearching(false);
    // The saved search window gets plain pointers to the parts, which may be null. The parts have
    // to outlive it, so the destructor resets it first.
    saved = std::make_unique<CSavedSearchWnd>(SavedSearchParts{
        .quick = quick.get(), .basic = basic.get(), .advanced = advanced.get(), .browser = browser, .folder = {}});
    if (!saved->Create(CSavedSearchWnd::kTemplate, this))
        saved.reset();
    if (saved)
    {
        // The height as created is kept before Layout first moves the window, and serves as the
        // height of the bar at the top from then on.
        RECT made{};
        saved->GetWindowRect(&made);
        savedHeight = made.bottom - made.top;
    }
    if (browser)
        observing = browser->Attach(this) != 0;
    int useBrowserSettings = 1;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        useBrowserSettings = options->GetSearchOptions().Lock()->useBrowserSettings;
    if (quick)
        ::CheckDlgButton(quick->GetSafeHwnd(), CSearchQuickDlg::kUseBrowserSettings,
                         useBrowserSettings ? BST_CHECKED : BST_UNCHECKED);
    // Colors and scope come last, because both work on the task pane and its groups as they now
    // stand.
    ApplyColors();
    ApplyScope();
}

// The bits of the groups now expanded, in the form paneFlags stores. Without a task pane the
// result is 0.
uint32_t CSearchMainWnd::OpenGroups() const
{
    uint32_t open = 0;
    for (int which : {kGroupQuick, kGroupBasic, kGroupAdvanced})
        if (tasks && tasks->IsGroupExpanded(groups[which]))
            open |= 1u << which;
    return open;
}

// The inverse of the method above: 5 expands the quick and advanced groups and collapses the basic
// one. Expanding does not make a hidden group visible; ApplyScope and ShowGroup see to that.
void CSearchMainWnd::OpenGroups(uint32_t open)
{
    if (!tasks)
        return;
    for (int which : {kGroupQuick, kGroupBasic, kGroupAdvanced})
        tasks->SetGroupExpanded(groups[which], (open >> which) & 1u);
}

// Stacks three strips over the full width: the saved search bar at the top, the buttons at the
// bottom and the task pane in what remains. In a client 600 high, with a bar of 60 and buttons of
// 23, the button strip is 26 and the task pane gets 600 - 60 - 26 = 514.
void CSearchMainWnd::Layout()
{
    if (!GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    const int cx = client.right - client.left, cy = client.bottom - client.top;
    int strip = 0;
    if (buttons && buttons->GetSafeHwnd())
    {
        RECT button{};
        ::GetWindowRect(::GetDlgItem(buttons->GetSafeHwnd(), CSearchControlButtonsDlg::kSearch), &button);
        strip = std::min(cy, int(button.bottom - button.top) + 3);
        buttons->MoveWindow(0, cy - strip, cx, strip);
    }
    // When the height runs short the buttons come first, then the bar, and the task pane may
    // shrink to nothing; no height goes below 0.
    const int bar = std::clamp(savedHeight, 0, std::max(0, cy - strip));
    if (saved && saved->GetSafeHwnd())
        saved->MoveWindow(0, 0, cx, bar);
    if (tasks && tasks->GetSafeHwnd())
        tasks->MoveWindow(0, bar, cx, std::max(0, cy - bar - strip));
}

// Shows the basic group for the restricted scope and hides it otherwise. It reads the scope and
// doesn't set it, so the message SetScope posts can't start a loop.
void CSearchMainWnd::ApplyScope()
{
    int searchType = quick ? quick->GetScope() : 0;
    // The stored scope wins over the quick dialog's, which counts just when there are no options.
    // A value other than 0 or 1 leaves the group as it is.
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        searchType = options->GetSearchOptions().Lock()->searchType;
    if (tasks && (searchType == kScopeAll || searchType == kScopeBasic))
    {
        tasks->SetItemVisible(groups[kGroupBasic], searchType == kScopeBasic, /*withChildren=*/TRUE);
        tasks->Refresh();
    }
    Layout();
}

void CSearchMainWnd::SaveState(SearchPaneState& state)
{
    // Emptied first because the basic search appends to the contents it is given.
    state = SearchPaneState();
    state.openGroups = OpenGroups();
    if (saved)
        state.savedSearch = saved->SelectedName();
    // Each part that changed keeps its contents (as a saved search holds them).
    state.hasQuick = quick && quick->HasChanges();
    state.hasBasic = basic && basic->HasChanges();
    state.hasAdvanced = advanced && advanced->HasChanges();
    if (state.hasQuick)
        quick->WriteToSavedSearch(state.contents);
    if (state.hasBasic)
        basic->WriteToSavedSearch(state.contents);
    if (state.hasAdvanced)
    {
        state.advancedEdited = advanced->IsEdited();
        advanced->WriteCriteria(state.contents);
        if (advancedDlg && advancedDlg->GetSafeHwnd())
        {
            CSearchAdvancedListView& list = advancedDlg->GetList();
            for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
                state.selectedCriteria.push_back(i);
        }
    }
}

// Loads the named saved search first and then lays the changed parts over it, so edits made on top
// of a saved search survive. Parts without changes keep what the saved search gave them.
void CSearchMainWnd::RestoreState(const SearchPaneState& state)
{
    if (saved && !state.savedSearch.empty())
        saved->Load(state.savedSearch, /*select=*/true);
    if (state.hasQuick && quick)
        quick->ReadFromSavedSearch(state.contents);
    if (state.hasBasic && basic)
        basic->ReadFromSavedSearch(state.contents);
    if (state.hasAdvanced && advanced)
    {
        CDataManager* data = browser ? browser->GetDatabase() : nullptr;
        CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
        // The callback turns a stored tag number into its metadata field. Numbers outside the tag
        // range, or a database without a handler, give null.
        advanced->ReadCriteria(state.contents, data, [handler](int tag) -> const MetadataField* {
            return handler && tag >= 0 && tag < MetadataTagCount ? handler->GetTagField(static_cast<METADATA_TAG>(tag))
                                                                 : nullptr;
        });
        // Rows can be selected just once ReadCriteria has brought the criteria back. A remembered
        // row past the present end of the list is skipped.
        if (advancedDlg && advancedDlg->GetSafeHwnd())
            for (int row : state.selectedCriteria)
                if (row >= 0 && row < advancedDlg->GetList().GetItemCount())
                    advancedDlg->GetList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        // Put back after the criteria are read, so that the remembered mark is what remains.
        advanced->SetEdited(state.advancedEdited);
    }
    OpenGroups(state.openGroups);
    // The options are given the restored groups too, so that they agree with what is shown.
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        options->GetSearchOptions().Lock()->paneFlags = static_cast<int32_t>(state.openGroups);
    ApplyScope();
}

// Empties the three searches and sets the scope. A category tree's claim on the search ends here
// as well, so that RunSearch will not send the result back to the tree.
void CSearchMainWnd::StartAfresh(int scope)
{
    savedSearchOrigin = false;
    if (advanced)
        advanced->RemoveAll();
    if (basic)
        basic->Clear();
    if (quick)
    {
        quick->Reset();
        // After Reset, which leaves the scope untouched.
        quick->SetScope(scope);
    }
}

// Opening also makes a hidden group visible, since expanding alone wouldn't show it. Closing just
// collapses it, so its header stays for the user.
void CSearchMainWnd::ShowGroup(int which, bool open)
{
    if (!tasks)
        return;
    if (open)
        tasks->SetItemVisible(groups[which], TRUE, /*withChildren=*/TRUE);
    tasks->SetGroupExpanded(groups[which], open ? TRUE : FALSE);
    tasks->Refresh();
    Layout();
}

// Sets the pane up for a search below one folder without starting it. A null folder still clears
// the pane and opens the basic group, with no folder in it.
void CSearchMainWnd::SearchInFolder(const DirEntryRefCountPtr& folder)
{
    StartAfresh(kScopeBasic);
    ShowGroup(kGroupBasic, true);
    ShowGroup(kGroupAdvanced, false);
    if (basic && !folder.IsNull())
        basic->AddFolder(folder, /*warn=*/false);
    const CWideString path = folder.IsNull() ? CWideString() : folder->GetPath(/*followShortcut=*/FALSE);
    NoteFrameJournal(u"search pane in folder " + std::u16string(path.GetText() ? path.GetText() : u""));
}

void CSearchMainWnd::SearchInCategory(const CCategory& category)
{
    StartAfresh(kScopeBasic);
    ShowGroup(kGroupBasic, true);
    ShowGroup(kGroupAdvanced, false);
    if (basic)
        basic->AddCategory(category, /*warn=*/false);
    NoteFrameJournal(u"search pane in category " + std::u16string(category.GetName().GetString()));
}

void CSearchMainWnd::PrepareSearch(int kind)
{
    // Tested before StartAfresh, so that an unknown kind doesn't cost the user the present search.
    if (kind != kPrepareAdvanced && kind != kPrepareSelectedFolders)
        return;
    StartAfresh(kind == kPrepareAdvanced ? kScopeAll : kScopeBasic);
    if (kind == kPrepareAdvanced)
    {
        // After StartAfresh, which would remove the criterion again. The range is taken whatever
        // the filter's mode, as this call asks for it outright.
        TakeCalendarRange(/*always=*/true);
        ShowGroup(kGroupAdvanced, true);
    }
    else
    {
        if (basic)
            basic->FillFromBrowser(CSearchBasicDlg::kSourceSelectedFolders);
        ShowGroup(kGroupBasic, true);
    }
    if (quick)
        ::SetFocus(::GetDlgItem(quick->GetSafeHwnd(), CSearchQuickDlg::kText));
    NoteFrameJournal(u"search pane prepared " + win32::Utf8ToUtf16(std::to_string(kind)));
}

// Without the saved search window, just the quick search is reset here.
void CSearchMainWnd::ResetSearches()
{
    savedSearchOrigin = false;
    if (saved)
        saved->Reset();
    else if (quick)
        quick->Reset();
}

void CSearchMainWnd::OnSavedSearch(const SavedSearchUT& notice)
{
    if (!saved)
        return;
    const std::u16string name = notice.name.GetString(), newName = notice.newName.GetString();
    switch (notice.action)
    {
    case SavedSearchUT::kRenamed:
        saved->AfterRename(name, newName);
        break;
    case SavedSearchUT::kDeleted:
        saved->AfterDelete(name);
        break;
    case SavedSearchUT::kOpen:
        saved->Load(name, /*select=*/true);
        break;
    case SavedSearchUT::kNewSearch:
        // Remembers that the category tree asked for the new search. RunSearch reads this to offer
        // saving it and to show it in the tree, and StartAfresh, ResetSearches and a run search
        // clear it.
        savedSearchOrigin = notice.fromCategoryTree != 0;
        saved->Reset();
        break;
    default:
        break;
    }
}

// Replaces the basic search's lists with the browser's present scope. The counts in the journal
// are of what the lists accepted, which can be fewer than the filter holds.
void CSearchMainWnd::TakeBrowserSelection()
{
    if (!basic)
        return;
    basic->Clear();
    basic->FillFromBrowser(CSearchBasicDlg::kSourceScope);
    const CViewFilter* filter = browser ? browser->GetViewFilter() : nullptr;
    NoteFrameJournal(u"search pane takes " + win32::Utf8ToUtf16(std::to_string(basic->GetLists().GetFolders().GetCount())) +
                     u" folders " + win32::Utf8ToUtf16(std::to_string(basic->GetLists().GetCategories().size())) +
                     u" categories of mode " +
                     win32::Utf8ToUtf16(std::to_string(filter ? filter->GetMode() : 0)));
}

// Turns the calendar's chosen dates into one criterion of the advanced search. Unless always is
// set, this happens just while the view filter is in calendar mode. With no ranges or no metadata
// field, nothing changes.
void CSearchMainWnd::TakeCalendarRange(bool always)
{
    const CViewFilter* filter = browser ? browser->GetViewFilter() : nullptr;
    if (!advanced || !filter || (!always && !filter->HasModeBits(CViewFilter::kModeCalendar)))
        return;
    std::vector<CCalendarDateRange> ranges;
    filter->CopyDateRanges(ranges);
    if (ranges.empty())
        return;
    int calendarTag = 76;
    // The browser isn't tested again from here on: the filter came from it, and a null filter has
    // already returned.
    if (COptions* options = browser->GetOptions())
        calendarTag = options->GetCalendarViewOptions().Lock()->tagName;
    CDataManager* data = browser->GetDatabase();
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    const MetadataField* field = handler && calendarTag >= 0 && calendarTag < MetadataTagCount
                                     ? handler->GetTagField(static_cast<METADATA_TAG>(calendarTag))
                                     : nullptr;
    if (!field)
        return;
    // File times to local times, to the second.
    const auto local = [](const FILETIME& utc, COleDateTime& out) {
        FILETIME there{};
        SYSTEMTIME when{};
        if (!FileTimeToLocalFileTime(&utc, &there) || !FileTimeToSystemTime(&there, &when))
            return false;
        // The fraction of a second is dropped so that the criterion's times are whole seconds.
        when.wMilliseconds = 0;
        out = COleDateTime(when);
        return true;
    };
    FILETIME first{}, last{};
    // One span from the first range's start to the last one's end. Ranges of 1 to 3 May and 10 to
    // 12 May give 1 to 12 May, the gap included. This relies on the ranges being in order of time.
    ranges.front().GetStart(first);
    ranges.back().GetEnd(last);
    COleDateTime start, end;
    if (!local(first, start) || !local(last, end) || advanced->TakeCalendarRange(data, field, start, end, this) < 0)
        return;
    NoteFrameJournal(u"search pane calendar range " + std::u16string(start.Format(u"%Y%m%d%H%M%S").GetString()) + u" " +
                     std::u16string(end.Format(u"%Y%m%d%H%M%S").GetString()));
}

// Collects the request from the three searches and hands it to the browser. Returns false if the
// user backs out or the criteria can't be built, and the ways out after SetSearching(true) that
// start no search turn the buttons back.
bool CSearchMainWnd::RunSearch()
{
    if (!browser || !quick)
        return false;
    // A chosen saved search with changes may be saved first; a search the
    // category tree began is then shown there instead of run.
    if (saved && (!saved->SelectedName().empty() || savedSearchOrigin) && saved->AskToSave() && savedSearchOrigin)
    {
        SavedSearchUT show;
        show.action = SavedSearchUT::kShowInTree;
        show.name = CString(saved->SelectedName().c_str());
        savedSearchOrigin = false;
        browser->Notify(&show);
        return true;
    }
    // Has to come before SetSearching(true): the notice comes back to this pane through Update,
    // which turns the buttons to the idle state.
    EndSearch(); // a running search is ended first
    savedSearchOrigin = false;
    if (buttons)
        buttons->SetSearching(true);
    SearchUpdatedUT request;
    quick->BuildSearch(request);
    // Scope 1 needs a folder or a category: without any, the user may search
    // everywhere instead (the request is built again for that scope).
    if (quick->GetScope() == kScopeBasic && !(basic && basic->BuildSearch(request)))
    {
        // Reached when the basic search is absent or reports nothing to search in. In the branch
        // after this one basic is therefore known to exist, and it is used there without a test.
        if (ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextNothingInScope, kMessageCaption,
                               MB_YESNO | MB_ICONQUESTION) == IDNO)
        {
            if (buttons)
                buttons->SetSearching(false);
            return false;
        }
        quick->SetScope(kScopeAll);
        ApplyScope();
        // Started over, since the first request was built for the restricted scope and the basic
        // search may have written into it.
        request = SearchUpdatedUT();
        quick->BuildSearch(request);
    }
    else if (quick->GetScope() == kScopeBasic && !(basic->GetFlags() & kBasicFastSearch) &&
             request.folders.GetCount() > 0)
    {
        // The folders' files the catalog does not hold yet are scanned into
        // it first; the search runs however the scan's window ended.
        CSearchPreScanDlg preScan(browser, int(quick->GetFlags() & kQuickPictures), &request, this);
        preScan.DoModal();
    }
    // The advanced criteria are added last, to whichever request came out of the scope question.
    if (advanced && !advanced->BuildQueryPhrases(request, this))
    {
        if (buttons)
            buttons->SetSearching(false);
        return false;
    }
    NoteFrameJournal(u"search pane search " + quick->Text(CSearchQuickDlg::kText));
    // The browser's observers hear it at once; the view filter runs it.
    browser->Notify(&request);
    return true;
}

// Announces the end to the browser's observers and doesn't touch the buttons; this pane hears the
// same notice in Update and sets them there, as it does when a search ends by itself.
void CSearchMainWnd::EndSearch()
{
    if (!browser)
        return;
    UpdateType ended;
    ended.kind = kUpdateRestoreChanged; // 33: the search ended
    browser->Notify(&ended);
}

int CSearchMainWnd::Update(Observable*, UpdateType* what)
{
    if (!what)
        return 0;
    switch (what->kind)
    {
    case kUpdateSavedSearch: // 48
        // The cast relies on the kind: a notice of this kind has to be a SavedSearchUT.
        OnSavedSearch(*static_cast<SavedSearchUT*>(what));
        break;
    case kUpdateListingArrived: // 21: the scope is applied again too
        // Posted, so that the groups and the layout don't change while the browser is still
        // notifying its observers.
        if (GetSafeHwnd())
            ::PostMessageW(m_hWnd, kApplyScopeMessage, 0, 0);
        [[fallthrough]];
    case kUpdateRestoreChanged: // 33
    case kUpdateFinalResults:   // 34
        if (buttons && buttons->GetSafeHwnd())
            buttons->SetSearching(false);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CSearchMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        Layout();
        break;
    case WM_SETFOCUS:
        // The pane's window takes no input itself and passes the focus on to the search text.
        if (quick && quick->GetSafeHwnd())
            ::SetFocus(::GetDlgItem(quick->GetSafeHwnd(), CSearchQuickDlg::kText));
        return 0;
    case WM_SYSCOLORCHANGE:
        ApplyColors();
        break;
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        HBRUSH back = ::CreateSolidBrush(GetSchemeColor<50>());
        RECT client{};
        GetClientRect(&client);
        ::FillRect(dc, &client, back);
        ::DeleteObject(back);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, because WM_PAINT fills the whole client area. Erasing
        // it here as well would make it flicker.
        return 1;
    case WM_DESTROY:
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            options->GetSearchOptions().Lock()->paneFlags = static_cast<int32_t>(OpenGroups());
        break;
    case kCommandMessage:
        // The open groups are stored on each command too, before the search or reset can change
        // them.
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            options->GetSearchOptions().Lock()->paneFlags = static_cast<int32_t>(OpenGroups());
        switch (wParam)
        {
        case kSearchCommand:
            return RunSearch() ? 1 : 0;
        case kStopCommand:
            EndSearch();
            return 1;
        case kResetCommand:
            if (ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextReset, kMessageCaption,
                                   MB_YESNO | MB_ICONQUESTION) != IDNO)
                ResetSearches();
            return 1;
        default:
            return 0;
        }
    case kApplyScopeMessage:
        ApplyScope();
        return 0;
    case kTakeSelectionMessage:
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            options->GetSearchOptions().Lock()->useBrowserSettings = wParam != 0 ? 1 : 0;
        // The old calendar criterion goes first, whatever the filter's mode. TakeCalendarRange
        // then adds a new one just in calendar mode, so outside that mode the search ends up
        // without one.
        if (advanced)
            advanced->RemoveCalendarCriterion();
        TakeBrowserSelection();
        TakeCalendarRange(/*always=*/false);
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the docking pane ---------------------------------------------------------------------

CSearchBar::CSearchBar(IBrowser* browser) : browser(browser) {}

CSearchBar::~CSearchBar() { pane.reset(); }

void CSearchBar::OnFirstShow() { CreateContents(); }

// Makes the pane once, on the first show or on the first size or paint while visible. Later calls
// return at once, so the callers need not know which of them comes first.
void CSearchBar::CreateContents()
{
    if (pane || !GetSafeHwnd())
        return;
    pane = std::make_unique<CSearchMainWnd>(browser);
    if (!pane->Create(this, /*id=*/1))
    {
        // Back to null, so that a later size or paint tries again. A pending state is kept for
        // that attempt.
        pane.reset();
        return;
    }
    RECT client{};
    GetClientRect(&client);
    pane->MoveWindow(&client);
    // A state given before the pane existed is applied now that its parts are there, and then
    // dropped so that it is used once.
    if (pending)
    {
        pane->RestoreState(*pending);
        pending.reset();
    }
}

// Without contents the request is dropped, not kept for later as SetState does; the same holds for
// the two methods below. A caller has to have the pane shown first.
void CSearchBar::SearchInFolder(const DirEntryRefCountPtr& folder)
{
    if (pane)
        pane->SearchInFolder(folder);
}

void CSearchBar::SearchInCategory(const CCategory& category)
{
    if (pane)
        pane->SearchInCategory(category);
}

void CSearchBar::PrepareSearch(int kind)
{
    if (pane)
        pane->PrepareSearch(kind);
}

// Null means the pane has not been made. A state still waiting in pending is not returned.
std::shared_ptr<SearchPaneState> CSearchBar::GetState() const
{
    if (!pane)
        return nullptr;
    auto state = std::make_shared<SearchPaneState>();
    pane->SaveState(*state);
    return state;
}

// With a pane the state is restored at once, and null changes nothing. Without one it waits for
// CreateContents, where a later state replaces an earlier one and null withdraws it.
void CSearchBar::SetState(const std::shared_ptr<SearchPaneState>& state)
{
    if (pane)
    {
        if (state)
            pane->RestoreState(*state);
    }
    else
        pending = state;
}

LRESULT CSearchBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU)
        return 0; // no pane menu
    const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    // A pane shown as a tab of another may hear no WM_SHOWWINDOW: its first
    // size or paint while visible makes the contents too.
    if (!pane && (message == WM_SIZE || message == WM_PAINT) && IsWindowVisible())
        CreateContents();
    // Reads the client area after the base class has handled the size, so the pane gets the room
    // the docking bar leaves it.
    if (message == WM_SIZE && pane && pane->GetSafeHwnd())
    {
        RECT client{};
        GetClientRect(&client);
        pane->MoveWindow(&client);
    }
    return r;
}

namespace
{
std::unique_ptr<CLumioDockingControlBar> MakeSearchPane(CBrowser& browser, UINT)
{
    return std::make_unique<CSearchBar>(&browser);
}
} // namespace

// Registers the maker under the pane's id; no window is made here. The bar itself is built when
// the maker is called, and its contents later still, in CreateContents.
void InstallSearchPane() { SetBrowserPaneMaker(CSearchBar::kPaneId, &MakeSearchPane); }
