/*
 * Builds the rows of three metadata list pages: EXIF, IPTC, and a custom one whose rows come from
 * the options. They share a base that owns the list control and handles its size, focus and keys.
 * When the selection changes, a page empties its list, has ReadPictureMetadata bring the file's
 * values into the entry, adds headers and rows, and then calls SetEntry, ReloadGroupStates and
 * Refresh in that order. Two static caches, keyed by path and compared with a stamp of the file's
 * state, spare an unchanged file a second read; each has its own mutex.
 */
#include "Products/Lumio/properties/PropsMetadataPages.h"

#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/properties/PropertyBar2.h"
#include "Products/Lumio/properties/PropertyList.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace props_metadata_pages
{
// These two command ids go to the frame window when Page Down or Page Up is pressed in a page.
constexpr UINT kNextImage = 1992;
constexpr UINT kPrevImage = 1993;
constexpr int kExifGroupKey = 4;
constexpr int kIptcGroupKey = 21;
constexpr int kSummaryGroup = 8;
constexpr int kTagIso = TagIsoSpeed;         // 73: no text below 1
constexpr int kTagExposureTime = 69;         // stands in for a missing 80
constexpr int kTagFNumber = 70;              // stands in for a missing 81
constexpr int kTagShutterSpeed = 80;
constexpr int kTagAperture = 81;
// Passed to AddFieldTree to choose the fields that make up the EXIF page's tree.
constexpr DWORD kTreeMask = 2;

// The tags the summary considers, besides 69 and 70.
constexpr int kSummaryTags[] = {55, 80, 81, 73, 86, 83, 89, 88, 76, 203, 215, 220, 245, 264, 309, 115};
// Group 8's rows, placed last in this order (80 and 81 or their stand-ins).
constexpr int kSummaryGroup8Order[] = {76, 80, 81, 73, 83, 86, 88, 89, 115};

// Looks in the application's resources first and in the metadata library's texts second, so one id
// range can serve both. An id unknown to both gives an empty string.
CString LoadText(UINT id)
{
    WCHAR text[512] = {};
    if (LoadStringW(AfxGetResourceHandle(), id, text, 512) > 0)
        return CString(text);
    // The metadata library names the fields and groups.
    const CWideString named = LoadMetadataString(MetadataLibraryTexts(), id);
    return CString(named.GetText() ? named.GetText() : u"");
}

// A given entry decides alone: if it has no data manager the result is null, and the host's
// database is not tried. The host is asked only when there is no entry.
CMetadataHandler* HandlerOf(IBrowser* host, const DirEntryRefCountPtr& entry)
{
    CDataManager* dm = !entry.IsNull() ? entry->GetDataManager() : host ? host->GetDatabase() : nullptr;
    return dm ? dm->GetMetadataHandler() : nullptr;
}

// One picture alone.
DirEntryRefCountPtr SinglePicture(const CDirRefTable& selection)
{
    if (selection.GetCount() != 1)
        return DirEntryRefCountPtr();
    DirEntryRefCountPtr e = selection.GetAt(0);
    return !e.IsNull() && e->IsImage() ? e : DirEntryRefCountPtr();
}

// A file whose attributes cannot be read is reported as not read-only. The comparison with
// INVALID_FILE_ATTRIBUTES is needed because that value has all bits set, the read-only bit among
// them.
bool IsReadOnlyFile(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(FALSE);
    const DWORD attributes = ::GetFileAttributesW(path.GetText() ? path.GetText() : u"");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The state of a picture's file (last-write time and size), and for a raw
// picture that of its companion too, which holds what is written to it: a
// change of either is a new state. False when the file cannot be read.
bool StateOf(const DirEntryRefCountPtr& entry, const std::u16string& path, ULONGLONG& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts))
        return false;
    // Folds write time and size into one number. The size is shifted by one bit, so a file of 1000
    // bytes contributes 2000 to the XOR with its time.
    const auto mix = [](const WIN32_FILE_ATTRIBUTE_DATA& f) {
        return (ULONGLONG(f.ftLastWriteTime.dwHighDateTime) << 32 | f.ftLastWriteTime.dwLowDateTime) ^
               (ULONGLONG(f.nFileSizeLow) << 1);
    };
    stamp = mix(facts);
    if (entry->IsRaw())
    {
        const CWideString companion = entry->GetXmpSidecarPath(FALSE);
        WIN32_FILE_ATTRIBUTE_DATA held{};
        // The companion's number is rotated by seven bits before the XOR. Without that, a
        // companion with the same time and size as the picture would cancel it out to zero. The
        // added 1 lets a companion whose number is 0 still change the stamp. A missing companion
        // leaves the stamp as it was, so creating or deleting one is normally seen as a new state.
        if (companion.GetLength() > 0 && ::GetFileAttributesExW(companion.GetText(), GetFileExInfoStandard, &held))
            stamp ^= (mix(held) << 7 | mix(held) >> 57) + 1;
    }
    return true;
}

// Which tables a file holds, kept by path and state.
struct MetadataPresence
{
    bool exif = false;
    bool iptc = false;
};

// Answers from the cache while the stamp still matches, and otherwise opens the file and stores
// the new answer over the old one. A file whose state cannot be read counts as holding neither
// table, and that answer is not stored, so the next call tries again. The entry must not be null.
MetadataPresence PresenceOf(const DirEntryRefCountPtr& entry)
{
    static std::mutex lock;
    static std::map<std::u16string, std::pair<ULONGLONG, MetadataPresence>> known;
    const std::u16string path = EntryPathText(entry);
    ULONGLONG stamp = 0;
    if (!StateOf(entry, path, stamp))
        return {};
    {
        // The lock covers only the lookup and, further down, the store. The file is read between
        // them without it, so a slow file does not hold up callers asking about others. Two
        // threads may then read the same file, and the later one's result stays.
        std::lock_guard held(lock);
        if (auto it = known.find(path); it != known.end() && it->second.first == stamp)
            return it->second.second;
    }
    MetadataPresence found;
    {
        // The block closes the image before the lock is taken again.
        Image image(path.c_str(), u"CPropsExifDlg");
        found.exif = image.GetExifMetadata(-1) != nullptr;
        found.iptc = image.GetIptcMetadata(-1) != nullptr;
    }
    std::lock_guard held(lock);
    known[path] = {stamp, found};
    return found;
}

// Reads the file's metadata into its entry once for each state of the file
// (StateOf), so that the rows read what the file holds.
void ReadFileMetadataOnce(const DirEntryRefCountPtr& entry)
{
    static std::mutex lock;
    static std::map<std::u16string, ULONGLONG> scanned;
    // Values are stored in the entry's asset, so without one there is nothing to fill. A null
    // entry ends here too, which lets callers pass one.
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    const std::u16string path = entry.IsNull() ? std::u16string() : EntryPathText(entry);
    ULONGLONG state = 0;
    if (!asset || !StateOf(entry, path, state))
        return;
    // The asset's address is part of the stamp. A different asset object for the same unchanged
    // path has not been filled yet, and must be read even though the file is the same.
    const ULONGLONG stamp = state ^ ULONGLONG(uintptr_t(asset));
    {
        std::lock_guard held(lock);
        if (auto it = scanned.find(path); it != scanned.end() && it->second == stamp)
            return;
    }
    // The EXIF, IPTC and comment passes alone: the catalog's own values
    // (caption, keywords ...) stay as the catalog has them.
    CDataManager* dm = entry->GetDataManager();
    CMetadataHandler* handler = dm ? dm->GetMetadataHandler() : nullptr;
    // Leaving here records nothing, so a later call with a handler still does the read. The check
    // also has to come before the values are cleared, or they would be lost with nothing to read
    // them back.
    if (!handler)
        return;
    // What the file no longer holds goes first.
    for (const auto& range : {std::pair{49, 156}, std::pair{181, 351}, std::pair{352, 377}})
        for (int field = range.first; field <= range.second; ++field)
            entry->ClearMetadataValue(field);
    {
        // The three passes share one open image, which is closed before the stamp is stored.
        Image image(path.c_str(), u"CPropsExifDlg");
        using Map = CEmbeddedMetadataMap;
        Map::ReadExifMetadata(&image, entry, /*fieldId=*/-1, handler, Map::kClearEmpty, Map::kFromFile);
        Map::ReadIptcMetadata(&image, entry, /*fieldId=*/-1, handler, Map::kClearEmpty, Map::kFromFile);
        Map::ReadCommentField(&image, entry, /*fieldId=*/-1, handler, Map::kClearEmpty, Map::kFromFile);
    }
    std::lock_guard held(lock);
    // The stamp is stored only after the passes have run, so no other caller can skip its own read
    // on the strength of one that is still under way.
    scanned[path] = stamp;
}

// The value's text as a row shows it: dates in the user's date and time.
CString ValueText(MetadataValue& value, bool present)
{
    // Absent values give an empty text, which is what the EXIF page tests when it decides whether
    // to drop a row.
    if (!present)
        return CString();
    if (value.GetDataType() == MetadataDateTime)
    {
        FILETIME time{};
        // A zero time means no date and gives an empty text rather than a date in the year 1601.
        if (!value.GetDateTime(&time) || (time.dwLowDateTime == 0 && time.dwHighDateTime == 0))
            return CString();
        SYSTEMTIME local{};
        // This changes only the form of the time, from a tick count to calendar fields; it applies
        // no time zone.
        FileTimeToSystemTime(&time, &local);
        WCHAR text[256] = {};
        FormatDateTimeLocal(local, text, 256, /*withDate=*/TRUE, /*withTime=*/TRUE);
        return CString(text);
    }
    CWideString text;
    value.Format(text);
    return CString(text.GetText() ? text.GetText() : u"");
}

// An absent, unreadable or zero date comes back as an all-zero SYSTEMTIME, which is what a date
// row receives for "no date".
SYSTEMTIME DateOf(MetadataValue& value, bool present)
{
    SYSTEMTIME date{};
    FILETIME time{};
    if (present && value.GetDateTime(&time) && (time.dwLowDateTime || time.dwHighDateTime))
        FileTimeToSystemTime(&time, &date);
    return date;
}

// Without a handler, or for a tag without a name, the label is empty.
CString TagName(CMetadataHandler* handler, int tag)
{
    CWideString name;
    if (handler)
        handler->GetTagDisplayName(METADATA_TAG(tag), name);
    return CString(name.GetText() ? name.GetText() : u"");
}
} // namespace

void ReadPictureMetadata(const DirEntryRefCountPtr& entry) { props_metadata_pages::ReadFileMetadataOnce(entry); }
// The null test comes first because PresenceOf uses the entry without testing it.
bool PictureHasExif(const DirEntryRefCountPtr& entry) { return !entry.IsNull() && props_metadata_pages::PresenceOf(entry).exif; }
bool PictureHasIptc(const DirEntryRefCountPtr& entry) { return !entry.IsNull() && props_metadata_pages::PresenceOf(entry).iptc; }

// ---- what the pages share ----------------------------------------------------------------------------

CPropsListPage::CPropsListPage(CPropertyBar2* pane, IBrowser* frameHost)
    : CPropertyDialog(kTemplate, pane), frameHost(frameHost)
{
}

CPropsListPage::~CPropsListPage()
{
    // Destroys the list control before the page's other members and its dialog base are taken
    // down.
    list.reset();
}

// Takes ownership of the list and creates its window as a child of the page. On failure the
// pointer is cleared, so a null list means there is no control, and the other methods test for
// that before they use it. The size starts at zero, so PlaceList has to follow.
void CPropsListPage::CreateList(std::unique_ptr<lumio::CPropertyList> made)
{
    list = std::move(made);
    if (!list->Create(nullptr, u"Control", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, kListId))
    {
        list.reset();
        return;
    }
    list->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
}

void CPropsListPage::Clear()
{
    if (!list)
        return;
    list->DeleteAllRows();
    list->Refresh();
}

// Finishes an edit in progress in the list; does nothing when the list was never made.
void CPropsListPage::CommitEdit()
{
    if (list)
        list->CommitEdit();
}

// Passes a wheel message on unchanged, so the list can scroll although the message arrived
// elsewhere.
void CPropsListPage::ForwardWheel(WPARAM wParam, LPARAM lParam)
{
    if (list && list->GetSafeHwnd())
        list->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
}

// Lets the list fill the whole client area. WM_SIZE can arrive before OnInitDialog has made the
// list, hence the test.
void CPropsListPage::PlaceList()
{
    if (!list || !list->GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    list->SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CPropsListPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        PlaceList();
        break;
    case WM_SETFOCUS:
        // The page keeps no focus of its own; it goes straight to the list, and the base class
        // does not see the message.
        if (list && list->GetSafeHwnd())
            list->SetFocus();
        return 0;
    // Claims all keys for the page, so the dialog manager does not use arrows, Tab or Enter for
    // moving between controls.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    default: break;
    }
    return CPropertyDialog::WindowProc(message, wParam, lParam);
}

// Sees keys before they reach the focused control. Page Up and Page Down move to another picture,
// Escape stays inside the list, and all else goes to CDialog.
BOOL CPropsListPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR))
    {
        // The focus leaves an open editor before the picture changes. SendMessage returns only
        // once the frame has handled the command, so the order matters.
        if (list && list->GetSafeHwnd())
            list->SetFocus();
        if (IBrowser* host = frameHost)
            ::SendMessageW(host->GetHostWindow(), WM_COMMAND,
                           MAKEWPARAM(msg->wParam == VK_NEXT ? props_metadata_pages::kNextImage : props_metadata_pages::kPrevImage, 0), 0);
        // The key is used up even without a host, so the list never scrolls by it.
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
    {
        // Escape drops an edit in place: the list's open editor takes the key
        // itself. Nothing else sees it, so no Cancel closes the page and the
        // frame never hears of it.
        if (list && list->GetSafeHwnd() && msg->hwnd && ::IsChild(list->GetSafeHwnd(), msg->hwnd))
            ::DispatchMessageW(msg);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- EXIF -------------------------------------------------------------------------------------------

CPropsExifDlg::CPropsExifDlg(CPropertyBar2* pane, IBrowser* frameHost, int summary)
    : CPropsListPage(pane, frameHost), summary(summary)
{
}

BOOL CPropsExifDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The summary flag chooses between the short page and the full one, both here and in the
    // list's own options.
    CreateList(std::make_unique<lumio::CPropertyList>(lumio::CPropertyList::Options{
        .host = frameHost, .summaryFlavour = summary, .pageGroup = props_metadata_pages::kExifGroupKey}));
    for (int id : {kSeparator, kCaption})
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
            ::ShowWindow(control, summary ? SW_SHOW : SW_HIDE);
    // The list was created with zero size, so it has to be placed once here and not only on the
    // next WM_SIZE.
    PlaceList();
    return FALSE;
}

// SinglePicture gives a null entry for an empty or multiple selection and for anything but a
// picture, and PictureHasExif answers false for null.
bool CPropsExifDlg::IsApplicable(const CDirRefTable& selection)
{
    return PictureHasExif(props_metadata_pages::SinglePicture(selection));
}

// The full page takes whatever height the host gives. The summary asks for a fixed number of rows,
// however many it shows at the moment: with the marker at 24 and a row pitch of 18 it wants 24
// plus 18 times kSummaryRows. Before the list exists it answers kFillHost as well.
int CPropsExifDlg::GetPageHeight()
{
    if (!summary || !list || !GetSafeHwnd())
        return kFillHost;
    RECT top{};
    if (HWND marker = ::GetDlgItem(GetSafeHwnd(), kListTop))
    {
        ::GetWindowRect(marker, &top);
        // The marker's rectangle arrives in screen coordinates. If the template has no marker, the
        // rectangle stays zero and the list starts at the top.
        ScreenToClient(&top);
    }
    return top.top + kSummaryRows * list->GetRowPitch();
}

// In the summary the list begins at the marker's position and the separator line is stretched over
// the page's width; the full page uses the base class's placement.
void CPropsExifDlg::PlaceList()
{
    if (!summary)
    {
        CPropsListPage::PlaceList();
        return;
    }
    if (!list || !list->GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    RECT top{};
    if (HWND marker = ::GetDlgItem(GetSafeHwnd(), kListTop))
    {
        ::GetWindowRect(marker, &top);
        ScreenToClient(&top);
    }
    if (HWND line = ::GetDlgItem(GetSafeHwnd(), kSeparator))
    {
        RECT at{};
        ::GetWindowRect(line, &at);
        ScreenToClient(&at);
        ::SetWindowPos(line, nullptr, at.left, at.top, client.right - client.left, 2, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Leaves five pixels free on both sides: in a page 300 wide the list is 290 wide and ends at
    // 295.
    list->SetWindowPos(nullptr, 5, top.top, client.right - client.left - 10, client.bottom - top.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPropsExifDlg::UpdateFromSelection()
{
    if (!list)
        return;
    CDirRefTable selection;
    pane->GetSelection(selection);
    const DirEntryRefCountPtr entry = props_metadata_pages::SinglePicture(selection);
    // Emptied before the tests below, so a selection without EXIF cannot leave rows of the
    // previous picture.
    list->DeleteAllRows();
    CMetadataHandler* handler = props_metadata_pages::HandlerOf(frameHost, entry);
    if (entry.IsNull() || !handler || !PictureHasExif(entry))
    {
        list->Refresh();
        return;
    }
    const std::u16string path = EntryPathText(entry);
    // Must come before the rows are built, because GetMetadataValue below reads from the entry
    // what this call has put there.
    ReadPictureMetadata(entry);
    // One answer for the whole page: no row can be edited if the file is write-protected or its
    // format takes no EXIF.
    const bool readOnly = props_metadata_pages::IsReadOnlyFile(entry) || !CanWriteExif(path.c_str());
    MetadataFieldTree tree;
    handler->AddFieldTree(tree, props_metadata_pages::kTreeMask, /*group=*/0, nullptr);
    // The tree is walked down in steps: the root's first child, then the child whose table has the
    // EXIF group key, then that node's children, which are the groups shown on the page.
    CTree::Node* top = tree.GetRoot()->GetFirstChild();
    CTree::Node* exif = nullptr;
    for (CTree::Node* n = top ? top->GetFirstChild() : nullptr; n && !exif; n = n->GetNextSibling())
        if (auto* node = static_cast<MetadataFieldTree::MetadataFieldTreeNode*>(n);
            node->GetTable() && node->GetTable()->GetGroupId() == props_metadata_pages::kExifGroupKey)
            exif = n;
    // Without an EXIF node this loop does not run, and the page ends up empty but still bound to
    // the entry.
    for (CTree::Node* n = exif ? exif->GetFirstChild() : nullptr; n; n = n->GetNextSibling())
    {
        MetadataFieldTable* table = static_cast<MetadataFieldTree::MetadataFieldTreeNode*>(n)->GetTable();
        if (!table || table->GetCount() == 0)
            continue;
        const int group = table->GetGroupId();
        CWideString groupName;
        table->GetGroupName(groupName);
        std::unique_ptr<CPropertyListItem> header;
        // The summary has no headers, so its rows are made with a null one.
        if (!summary)
            header = std::make_unique<CPropertyListItemHeader>(CString(groupName.GetText() ? groupName.GetText() : u""),
                                                              group);
        bool headerAdded = false;
        // Holds the summary's group 8 rows by tag until they can be put in their own order. The
        // map owns them, so rows not picked below are deleted with it.
        std::map<int, std::unique_ptr<CPropertyListItem>> parked;
        for (int i = 0; i < table->GetCount(); ++i)
        {
            MetadataField* field = table->GetAt(i);
            const int tag = field->GetTag();
            // Tags 69 and 70 pass the filter although they are not in kSummaryTags, because they
            // may be needed later in place of 80 and 81.
            if (summary && tag != props_metadata_pages::kTagExposureTime && tag != props_metadata_pages::kTagFNumber &&
                std::find(std::begin(props_metadata_pages::kSummaryTags), std::end(props_metadata_pages::kSummaryTags), tag) == std::end(props_metadata_pages::kSummaryTags))
                continue;
            MetadataValue value;
            const bool present = entry->GetMetadataValue(tag, value, /*loadPolicy=*/0, /*followMode=*/1) != 0;
            const CString text = props_metadata_pages::ValueText(value, present);
            if (text.IsEmpty())
            {
                // A field without text is normally left out; those marked to be shown when empty
                // keep a blank row, so that a value can be entered.
                if (!field->IsShownWhenEmpty())
                    continue;
                // An ISO value below 1 shows no text; its row stays when the file holds the tag.
                if (tag == props_metadata_pages::kTagIso && !(present && !value.IsEmpty()))
                    continue;
            }
            const CString label = props_metadata_pages::TagName(handler, tag);
            std::unique_ptr<CPropertyListItem> row;
            // Both the field itself and the file have to allow the edit.
            const int editable = !field->IsReadOnly() && !readOnly ? 1 : 0;
            if (field->GetEditorKind() == CPropertyListItem::kEditText)
                row = std::make_unique<CPropertyListItem>(header.get(), tag, label, text, editable,
                                                          /*numericOnly=*/field->GetDataType() == MetadataInteger,
                                                          group, /*maxLength=*/0);
            else if (field->GetEditorKind() == CPropertyListItem::kEditDate)
                row = std::make_unique<CPropertyListItemDate>(header.get(), group, tag, label, props_metadata_pages::DateOf(value, present),
                                                              editable);
            else
                continue;
            if (summary && group == props_metadata_pages::kSummaryGroup)
            {
                parked[tag] = std::move(row);
                continue;
            }
            // The header enters the list just before the first row of its group, so a group with
            // nothing to show gets no heading. From then on the list holds it and the unique_ptr
            // no longer does.
            if (header && !headerAdded)
            {
                list->GetRows().Add(header.release());
                headerAdded = true;
            }
            list->GetRows().Add(row.release());
        }
        if (summary && group == props_metadata_pages::kSummaryGroup)
            for (int tag : props_metadata_pages::kSummaryGroup8Order)
            {
                // If 80 is missing but 69 was parked, 69 takes its place in the order; if both are
                // there, only 80 is shown. 81 and 70 work the same way. If neither was parked the
                // place is skipped.
                int use = tag;
                if (tag == props_metadata_pages::kTagShutterSpeed && !parked.count(tag))
                    use = props_metadata_pages::kTagExposureTime;
                else if (tag == props_metadata_pages::kTagAperture && !parked.count(tag))
                    use = props_metadata_pages::kTagFNumber;
                if (auto it = parked.find(use); it != parked.end() && it->second)
                    list->GetRows().Add(it->second.release());
            }
        header.reset(); // a header no row came under (added ones were let go)
    }
    // The list gets its entry and then its group states once all rows are in, and is refreshed
    // last so that it draws the finished content once.
    list->SetEntry(entry);
    list->ReloadGroupStates();
    list->Refresh();
}

// ---- IPTC -------------------------------------------------------------------------------------------

namespace props_metadata_pages
{
// Names how a value is shown and edited; MakeRow turns each kind into a list item class.
enum class RowKind
{
    Text,
    Multiline,
    MultiValue,
    Date,
    Lookup,
};
struct IptcRow
{
    int group;
    int tag;
    UINT label;
    RowKind kind;
    // Passed on for text, multiline and multi-value rows; MakeRow does not use it for dates and
    // lookups.
    int limit;
};
struct IptcGroup
{
    int id;
    UINT label;
};
// The order here is the order of the headings on the page; the ids tie them to the first column of
// the table below.
constexpr IptcGroup kIptcGroups[] = {{0, 17188}, {1, 17170}, {2, 17217}, {3, 17185}, {4, 74}, {5, 75}};
constexpr IptcRow kIptcLayout[] = {
    {0, 376, 17188, RowKind::Multiline, 3072}, // 2:120 Caption/Abstract
    {0, 377, 17190, RowKind::Text, 0},         // 2:122 Writer/Editor
    {0, 372, 17184, RowKind::Text, 3072},      // 2:105 Headline
    {0, 360, 17172, RowKind::Multiline, 3072}, // 2:40 Special Instructions
    {1, 358, 17170, RowKind::MultiValue, 0},   // 2:25 Keywords
    {2, 354, 17166, RowKind::Lookup, 0},       // 2:10 Urgency
    {2, 355, 17167, RowKind::Lookup, 0},       // 2:15 Category
    {2, 356, 17168, RowKind::MultiValue, 0},   // 2:20 Supplemental Category
    {3, 375, 17187, RowKind::Text, 3072},      // 2:116 Copyright Notice
    {3, 364, 17176, RowKind::Text, 0},         // 2:80 By-line
    {3, 365, 17177, RowKind::Text, 0},         // 2:85 By-line Title
    {3, 373, 17185, RowKind::Text, 3072},      // 2:110 Credit
    {3, 374, 17186, RowKind::Text, 3072},      // 2:115 Source
    {4, 352, 17164, RowKind::Text, 3072},      // 2:05 Object Name
    {4, 361, 17173, RowKind::Date, 0},         // 2:55 and 2:60 Date and Time Created
    {4, 359, 17171, RowKind::Date, 0},         // 2:30 and 2:35 Release Date and Time
    {4, 366, 17178, RowKind::Text, 3072},      // 2:90 City
    {4, 367, 17179, RowKind::Text, 3072},      // 2:92 Sub-location
    {4, 368, 17180, RowKind::Text, 3072},      // 2:95 Province/State
    {4, 369, 17181, RowKind::Text, 3},         // 2:100 Country Code
    {4, 370, 17182, RowKind::Text, 3072},      // 2:101 Country Name
    {4, 371, 17183, RowKind::Text, 3072},      // 2:103 Original Transmission Reference
    {5, 353, 17165, RowKind::Text, 3072},      // 2:07 Edit Status
    {5, 363, 17175, RowKind::Lookup, 0},       // 2:75 Object Cycle
    {5, 357, 17169, RowKind::Text, 3072},      // 2:22 Fixture Identifier
    {5, 362, 17174, RowKind::Text, 3072},      // 2:65 Originating Program
};

// Returns a new row that the caller has to hand to the list. Date rows take the raw date, while
// the others take the formatted text, so an absent value becomes an empty date or an empty string.
// Multiline and multi-value rows share one class and differ by a flag.
CPropertyListItem* MakeRow(RowKind kind, CPropertyListItem* header, int groupId, int tag, const CString& label,
                           MetadataValue& value, bool present, int editable, int limit)
{
    switch (kind)
    {
    case RowKind::Text:
        return new CPropertyListItem(header, tag, label, ValueText(value, present), editable, /*numericOnly=*/0,
                                     groupId, limit);
    case RowKind::Multiline:
    case RowKind::MultiValue:
        return new CPropertyListItemMultiline(header, groupId, tag, label, ValueText(value, present), editable,
                                              /*multiValue=*/kind == RowKind::MultiValue, limit);
    case RowKind::Date:
        return new CPropertyListItemDate(header, groupId, tag, label, DateOf(value, present), editable);
    case RowKind::Lookup:
        return new CPropertyListItemSingleLookupList(header, groupId, tag, label, ValueText(value, present),
                                                     editable);
    }
    return nullptr;
}
} // namespace

CPropsIptcDlg::CPropsIptcDlg(CPropertyBar2* pane, IBrowser* frameHost) : CPropsListPage(pane, frameHost) {}

BOOL CPropsIptcDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The two button tags are the rows that kIptcLayout marks as multi-value, keywords and
    // supplemental categories; a change there needs one here.
    CreateList(std::make_unique<lumio::CPropertyList>(lumio::CPropertyList::Options{
        .host = frameHost, .pageGroup = props_metadata_pages::kIptcGroupKey, .buttonTags = {358, 356}, .multiValueEditing = 1}));
    for (int id : {kSeparator, kCaption})
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
            ::ShowWindow(control, SW_HIDE);
    PlaceList();
    return FALSE;
}

// As on the EXIF page, a null entry from SinglePicture answers false.
bool CPropsIptcDlg::IsApplicable(const CDirRefTable& selection)
{
    return PictureHasIptc(props_metadata_pages::SinglePicture(selection));
}

// Unlike the EXIF page, this one takes its rows from the fixed layout table and shows all of them,
// so that empty fields can be filled in.
void CPropsIptcDlg::UpdateFromSelection()
{
    if (!list)
        return;
    CDirRefTable selection;
    pane->GetSelection(selection);
    const DirEntryRefCountPtr entry = props_metadata_pages::SinglePicture(selection);
    list->DeleteAllRows();
    if (entry.IsNull() || !PictureHasIptc(entry))
    {
        list->Refresh();
        return;
    }
    const std::u16string path = EntryPathText(entry);
    ReadPictureMetadata(entry);
    // Kept in a member and given to every row; the format is asked only when the file is not
    // write-protected.
    editable = !props_metadata_pages::IsReadOnlyFile(entry) && CanWriteIptc(path.c_str()) ? 1 : 0;
    for (const props_metadata_pages::IptcGroup& g : props_metadata_pages::kIptcGroups)
    {
        auto* header = new CPropertyListItemHeader(props_metadata_pages::LoadText(g.label), g.id);
        // The header is added before its rows so that it stands above them, and the plain pointer
        // stays usable as their parent.
        list->GetRows().Add(header);
        for (const props_metadata_pages::IptcRow& r : props_metadata_pages::kIptcLayout)
        {
            // The whole table is scanned for each group, so its rows need not be sorted by group;
            // within a group they appear in table order.
            if (r.group != g.id)
                continue;
            MetadataValue value;
            const bool present = entry->GetMetadataValue(r.tag, value, /*loadPolicy=*/0, /*followMode=*/1) != 0;
            // Rows carry the IPTC group key 21, not the id of the heading they stand under, which
            // is known only through the header pointer.
            list->GetRows().Add(
                props_metadata_pages::MakeRow(r.kind, header, props_metadata_pages::kIptcGroupKey, r.tag, props_metadata_pages::LoadText(r.label), value, present, editable, r.limit));
        }
    }
    list->SetEntry(entry);
    list->ReloadGroupStates();
    list->Refresh();
}

// ---- custom -----------------------------------------------------------------------------------------

namespace props_metadata_pages
{
constexpr int kCatalogGroup = 2;
constexpr UINT kCatalogTitle = 17063;

// These ranges are the ones ReadFileMetadataOnce clears before it reads a file, with both ends
// included; the two places have to change together.
bool IsExifTag(int tag) { return (tag >= 49 && tag <= 156) || (tag >= 181 && tag <= 351); }
bool IsIptcTag(int tag) { return tag >= 352 && tag <= 377; }
} // namespace

CPropsCustomDlg::CPropsCustomDlg(CPropertyBar2* pane, IBrowser* frameHost) : CPropsListPage(pane, frameHost) {}

BOOL CPropsCustomDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The three button tags are the ones AddTagRow builds as multi-value rows.
    CreateList(std::make_unique<lumio::CPropertyList>(lumio::CPropertyList::Options{
        .customPage = 1, .host = frameHost, .buttonTags = {358, 356, 22}, .multiValueEditing = 1}));
    for (int id : {kSeparator, kCaption})
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
            ::ShowWindow(control, SW_HIDE);
    PlaceList();
    return FALSE;
}

// Needs the option to be switched on and exactly one selected entry, which may be of any kind and
// not only a picture.
bool CPropsCustomDlg::IsApplicable(const CDirRefTable& selection)
{
    COptions* options = frameHost ? frameHost->GetOptions() : nullptr;
    if (!options)
        return false;
    auto handle = options->GetGenericOptions();
    return handle.Lock()->showCustomPropertyPane != 0 && selection.GetCount() == 1;
}

// Sets the members that describe the entry and then calls BuildRows, which reads them through
// AddTagRow. All of them have to be set before that call.
void CPropsCustomDlg::UpdateFromSelection()
{
    if (!list)
        return;
    CDirRefTable selection;
    pane->GetSelection(selection);
    list->DeleteAllRows();
    // The entry is kept in a member, because the row builders need it after this point.
    entry = selection.GetCount() == 1 ? selection.GetAt(0) : DirEntryRefCountPtr();
    if (entry.IsNull())
    {
        list->Refresh();
        return;
    }
    isPicture = entry->IsImage() ? 1 : 0;
    // Only pictures have embedded metadata to read; other files show what the entry already knows.
    if (isPicture)
        ReadPictureMetadata(entry);
    const std::u16string path = EntryPathText(entry);
    entryWritable = props_metadata_pages::IsReadOnlyFile(entry) ? 0 : 1;
    // Two separate questions are asked for each table: whether it can be written decides if a row
    // is editable, and whether the format supports it decides if the row appears at all.
    canWriteIptc = CanWriteIptc(path.c_str());
    canWriteExif = CanWriteExif(path.c_str());
    BOOL has = FALSE;
    formatHasIptc = entry->SupportsIptcMetadata(&has, /*loadPolicy=*/0) && has ? 1 : 0;
    // Reset so that the answer for IPTC cannot be taken for the one for EXIF.
    has = FALSE;
    formatHasExif = entry->SupportsExifMetadata(&has, /*loadPolicy=*/0) && has ? 1 : 0;
    BuildRows();
    list->SetEntry(entry);
    list->ReloadGroupStates();
    list->Refresh();
}

// Turns the arrangement stored in the options into headers and rows, in the stored order. Without
// options the list stays empty.
void CPropsCustomDlg::BuildRows()
{
    COptions* options = frameHost ? frameHost->GetOptions() : nullptr;
    if (!options)
        return;
    // A copy of the rows' texts, taken under the group's lock.
    std::vector<CCustomPropertyData> arrangement;
    {
        // The block ends the use of the options before any row is built; what follows works on the
        // copy alone.
        auto handle = options->GetGenericOptions();
        auto generic = handle.Lock();
        CPropertyPaneInfoTable shared;
        generic->GetPropertyPaneInfo(shared);
        for (int i = 0; i < shared.GetCount(); ++i)
            if (const CCustomPropertyData* row = shared.GetAt(i))
                arrangement.push_back(*row);
    }
    // A location whose catalog cannot be written shows no catalog rows.
    const bool readOnly = entry->IsOnOfflineMedia() || entry->IsCatalogVetoed();
    const CString catalogTitle = props_metadata_pages::LoadText(props_metadata_pages::kCatalogTitle);
    // Rows that come before the first title get a null header.
    CPropertyListItem* header = nullptr;
    for (const CCustomPropertyData& row : arrangement)
    {
        // A title is recognised by its text as well as by its group, so the catalog heading goes
        // together with its rows.
        if (readOnly && (row.group == props_metadata_pages::kCatalogGroup || (row.isTitle && row.title == catalogTitle)))
            continue;
        if (row.isTitle)
        {
            auto* title = new CPropertyListItemHeader(row.title, 0);
            // Brings back the state that RecordCollapseStates stored when the page was last
            // closed.
            if (row.isCollapsed)
                title->ToggleCollapsed();
            list->GetRows().Add(title);
            header = title;
            continue;
        }
        AddTagRow(header, row.tag);
    }
}

// Adds at most one row for a tag. Tags that do not suit the entry are dropped first, then the
// switch picks the kind of row, its limit and whether it can be edited, and the write checks
// narrow that before the row is made.
void CPropsCustomDlg::AddTagRow(CPropertyListItem* header, int tag)
{
    // For other files only tags up to 14 and from 17 to 26 remain: 20 passes, while 15, 16 and 73
    // are dropped.
    if (!isPicture && tag > 14 && !(tag >= 17 && tag <= 26))
        return;
    if ((props_metadata_pages::IsExifTag(tag) && !formatHasExif) || (props_metadata_pages::IsIptcTag(tag) && !formatHasIptc))
        return;
    CMetadataHandler* handler = props_metadata_pages::HandlerOf(frameHost, entry);
    const MetadataField* field = handler ? handler->GetTagField(METADATA_TAG(tag)) : nullptr;
    // A tag the handler does not know gives no row, so an outdated entry in the options does no
    // more than vanish.
    if (!field)
        return;
    CWideString displayName;
    field->GetDisplayName(displayName);
    const CString label(displayName.GetText() ? displayName.GetText() : u"");
    props_metadata_pages::RowKind kind = props_metadata_pages::RowKind::Text;
    int editable = entryWritable;
    int limit = 0;
    int group = -1;
    bool yesNo = false;
    // The tags listed here have a fixed form; for the rest the field's own description decides.
    // The starting values above hold wherever a case does not change them.
    switch (tag)
    {
    case 4: limit = field->GetTextLimit(), editable = 0; break;
    case 13:
    case 14:
    // These five are shown as check boxes that reflect a state and cannot be changed here.
    case 15:
    case 24:
    case 26: yesNo = true, editable = 0; break;
    case 22: kind = props_metadata_pages::RowKind::MultiValue; break;
    case 16:
    case 25:
    case 29:
    case 30:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    // These tags never get a row, even if the arrangement names them.
    case 38: return;
    // The same limit of three characters as in kIptcLayout.
    case 369: limit = 3; break;
    case 352:
    case 353:
    case 357:
    case 362:
    case 366:
    case 367:
    case 368:
    case 370:
    case 371:
    case 372:
    case 373:
    case 374:
    case 375: break;
    case 360:
    case 376: kind = props_metadata_pages::RowKind::Multiline; break;
    case 356:
    case 358: kind = props_metadata_pages::RowKind::MultiValue; break;
    case 364:
    case 365:
    // Stays a plain text row, but with the IPTC group key instead of -1.
    case 377: group = 21; break;
    case 354:
    case 355:
    case 363: kind = props_metadata_pages::RowKind::Lookup; break;
    case 359:
    case 361: kind = props_metadata_pages::RowKind::Date; break;
    default:
        // Only here is the field's read-only mark consulted; the cases above rely on entryWritable
        // alone.
        editable = !field->IsReadOnly() && entryWritable ? 1 : 0;
        switch (field->GetEditorKind())
        {
        case 0: limit = field->GetTextLimit(); break;
        case 1: kind = props_metadata_pages::RowKind::Date; break;
        case 2: kind = props_metadata_pages::RowKind::Lookup; break;
        case 3: group = 21; break;
        // An editor kind outside 0 to 3 gives no row.
        default: return;
        }
        break;
    }
    // A tag lies in one of the two ranges at most, and a row that is already locked stays locked.
    if (props_metadata_pages::IsIptcTag(tag))
        editable = editable && canWriteIptc;
    else if (props_metadata_pages::IsExifTag(tag))
        editable = editable && canWriteExif;
    // The catalog's own values stay editable on any file.
    if (tag >= 17 && tag <= 22)
        editable = 1;
    MetadataValue value;
    const bool present = entry->GetMetadataValue(tag, value, /*loadPolicy=*/0, /*followMode=*/1) != 0;
    // Check boxes and lookups are built here with 1 as their group. The remaining kinds go through
    // MakeRow with the group from the switch, which is -1 unless a case set 21.
    CPropertyListItem* row = nullptr;
    if (yesNo)
    {
        double number = 0;
        // A missing or non-numeric value counts as off, like zero; any other number is on.
        const bool on = present && value.GetNumber(&number) && number != 0;
        row = new CPropertyListItemCheckBox(header, 1, tag, label, props_metadata_pages::LoadText(on ? 1222 : 1223), editable);
    }
    else if (kind == props_metadata_pages::RowKind::Lookup)
        row = new CPropertyListItemSingleLookupList(header, 1, tag, label, props_metadata_pages::ValueText(value, present), editable);
    else
        row = props_metadata_pages::MakeRow(kind, header, group, tag, label, value, present, editable, limit);
    list->GetRows().Add(row);
}

// Writes the open or closed state of each heading into the options' arrangement, from which
// BuildRows restores it. The lock is held throughout, because the rows are changed in place
// through the table's pointers.
void CPropsCustomDlg::RecordCollapseStates()
{
    COptions* options = frameHost ? frameHost->GetOptions() : nullptr;
    if (!options || !list)
        return;
    auto handle = options->GetGenericOptions();
    auto generic = handle.Lock();
    CPropertyPaneInfoTable arrangement;
    generic->GetPropertyPaneInfo(arrangement);
    for (int i = 0; i < list->GetRows().GetCount(); ++i)
    {
        const CPropertyListItem* row = list->GetRows().GetAt(i);
        if (!row->IsHeader())
            continue;
        // Headings are matched to stored titles by text, ignoring case, and the search stops at
        // the first match. If two headings share a text, both write to the same title and the
        // lower one decides.
        for (int k = 0; k < arrangement.GetCount(); ++k)
            if (CCustomPropertyData* title = arrangement.GetAt(k);
                title && title->isTitle && title->title.CompareNoCase(row->GetLabel()) == 0)
            {
                title->isCollapsed = row->IsCollapsed() ? 1 : 0;
                break;
            }
    }
}

LRESULT CPropsCustomDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Has to happen before the base class handles the message, while the list still has its rows
    // to read the states from.
    if (message == WM_DESTROY)
        RecordCollapseStates();
    return CPropsListPage::WindowProc(message, wParam, lParam);
}
