/*
 * Holds what a browser window is showing, as folders, categories, ratings, metadata values and
 * date ranges, with the mode bits deciding which of these the copying accessors hand out. Init
 * connects the filter to its browser and data manager and then reads the last scope from the
 * user's settings; the destructor stops the workers and writes it back. Storing and restoring are
 * mirror images over the same value names and record layouts, so a change to one side needs the
 * same change on the other. The functions at the end register the filter with the rest of the
 * program.
 */
#include "Products/Lumio/browse/search/ViewFilter.h"

#include "Products/Lumio/browse/search/ExcludedDrives.h"
#include "Products/Lumio/browse/search/SavedSearchFolder.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Category.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include <algorithm>
#include <cstring>

namespace
{
// These names are the storage format shared by the storing and restoring halves. Renaming one
// makes the program lose what users have already stored under it.
constexpr const WCHAR* kValueMode = u"ViewFilterMode";
constexpr const WCHAR* kValueTOCInUse = u"TOCInUse";
constexpr const WCHAR* kValueShelfDiscCount = u"ViewFilterSavedShelfDiscFolderCount";
constexpr const WCHAR* kValueShelfDiscs = u"ViewFilterSavedShelfDiscFolder";
constexpr const WCHAR* kValueArchiveCount = u"ViewFilterSavedArchiveFolderCount";
constexpr const WCHAR* kValueArchives = u"ViewFilterSavedArchiveFolder";
constexpr const WCHAR* kValueFolderCount = u"ViewFilterSavedFolderCount";
constexpr const WCHAR* kValueFolderArraySize = u"ViewFilterSavedFolderPIDLArraySize";
constexpr const WCHAR* kValueFolders = u"ViewFilterSavedFolder";
constexpr const WCHAR* kValueCatBrowsingType = u"CatBrowsingType";
constexpr const WCHAR* kValueCatCount = u"ViewFilterSavedCatCount";
constexpr const WCHAR* kValueCats = u"ViewFilterSavedCat";
constexpr const WCHAR* kValueRatingCount = u"ViewFilterSavedRatingsCount";
constexpr const WCHAR* kValueRatings = u"ViewFilterSavedRatings";
constexpr const WCHAR* kValueMetadata = u"ViewFilterSavedMetadata";
constexpr const WCHAR* kValueMetadataSize = u"ViewFilterSavedMetadataSize";
constexpr const WCHAR* kValueDateRangeCount = u"ViewFilterSavedCalDateRangesCount";
constexpr const WCHAR* kValueDateRanges = u"ViewFilterSavedCalDateRanges";

constexpr WCHAR kArchiveSeparator = u'|';
constexpr DWORD kLengthField = sizeof(uint32_t);
// Record sizes must equal what the Append calls write: two 32-bit halves for a disc, one INT64 for
// a category, one int32_t for a rating and two SYSTEMTIMEs, 32 bytes, for a date range.
constexpr DWORD kShelfDiscRecord = 8;
constexpr DWORD kCategoryRecord = 8;
constexpr DWORD kRatingRecord = 4;
constexpr DWORD kDateRangeRecord = 2 * sizeof(SYSTEMTIME);
static_assert(sizeof(SYSTEMTIME) == 16, "a stored date is a 16-byte SYSTEMTIME");
// The offline media root, which (0, 0) stands for.
constexpr int kOfflineMediaRoot = 3;
// Private folders (entry type and folder kind) are never stored.
constexpr int kPrivateKind = 8;
// Windows drive types of a folder's volume.
constexpr UINT kDriveUnknown = 0;
constexpr UINT kDriveNoRoot = 1;
constexpr UINT kDriveRemovable = 2;
constexpr UINT kDriveCdRom = 5;

bool OnDiskFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Not simply the opposite of OnDiskFolder: a path that does not exist fails both tests.
bool OnDiskFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The value's bytes as stored (fewer than asked when it is shorter); empty
// when it is missing.
std::vector<BYTE> ReadBinary(const CSettingsKey& key, const WCHAR* name, DWORD size)
{
    if (size == 0)
        return {};
    DWORD type = 0, stored = 0;
    if (key.QueryValueEx(name, &type, nullptr, &stored) != ERROR_SUCCESS || stored == 0)
        return {};
    // The buffer takes the larger of the two sizes, so a value longer than expected is still read
    // and then cut. Asked for 16 bytes, a stored 24 gives the first 16 and a stored 8 gives 8, so
    // callers must go by the size of the result.
    std::vector<BYTE> bytes(std::max(size, stored));
    DWORD read = static_cast<DWORD>(bytes.size());
    if (key.QueryValueEx(name, &type, bytes.data(), &read) != ERROR_SUCCESS)
        return {};
    bytes.resize(std::min(read, size));
    return bytes;
}

// Copies the raw bytes of the value, so T has to be a plain type without pointers or owned memory.
template <class T> void Append(std::vector<BYTE>& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// There is no bounds check here; callers make sure that at + sizeof(T) lies within bytes. The
// memcpy also allows offsets that are not aligned for T.
template <class T> T Read(const std::vector<BYTE>& bytes, size_t at)
{
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

// A zero FILETIME stands for an open end of a range. Converted normally it would become 1 January
// 1601, so it is stored as an all-zero SYSTEMTIME, which ToFileTime turns back into zero.
SYSTEMTIME ToSystemTime(const FILETIME& time)
{
    SYSTEMTIME out{};
    if (!IsZero(time))
        FileTimeToSystemTime(&time, &out);
    return out;
}

FILETIME ToFileTime(const SYSTEMTIME& time)
{
    FILETIME out{};
    static const SYSTEMTIME zero{};
    if (std::memcmp(&time, &zero, sizeof(SYSTEMTIME)) != 0)
        SystemTimeToFileTime(&time, &out);
    return out;
}
} // namespace

CViewFilter::CViewFilter() : groups(std::make_unique<CGroupTable>()) {}

// The order matters. Detaching first stops browser notifications from reaching a half-destroyed
// filter, and the cancel flag is raised before the wait so that workers can end early. Store comes
// last and still uses browser and dataManager, so both must be alive when the filter is destroyed.
CViewFilter::~CViewFilter()
{
    if (browser)
        browser->Detach(this);
    cancelFlag->store(1);
    // No worker outlives the filter: each was counted before it started.
    if (workers != 0)
        WaitForSingleObject(workers.GetZeroEvent(), INFINITE);
    groups.reset();
    if (filterControl && filterControl->GetSafeHwnd())
        filterControl->DestroyWindow();
    filterControl.reset();
    Store();
}

// Restore depends on nearly everything set before it: the data manager makes the entries,
// decodeMetadata reads the metadata, and quiet and listWindow govern the notice. It therefore has
// to stay the last step.
void CViewFilter::Init(const ViewFilterInit& init)
{
    browser = init.browser;
    listWindow = init.listWindow;
    quiet = init.quiet != FALSE;
    decodeMetadata = init.decodeMetadata;
    decodeContext = init.decodeContext;
    sendRequest = init.sendRequest;
    // The browser's notifications (entries changed, searches) reach Update.
    if (browser)
        browser->Attach(this);
    dataManager = browser ? browser->GetDatabase() : nullptr;
    if (!dataManager)
    {
        // A browser made before its catalog: the filter's entries come from
        // a plain manager of its own.
        ownData = std::make_unique<CDataManager>(u"", 0);
        ownData->Initialize();
        dataManager = ownData.get();
    }
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    // The mode and the TOC switch are read whether or not the scope is kept, just as Store always
    // writes them.
    mode = key.GetDWORD(kValueMode, kModeDefault);
    tocInUse = key.GetDWORD(kValueTOCInUse, 0) != 0;
    restored = false;
    if (KeepsScope())
        Restore();
}

// Gates both restoring and storing of the scope. Without a browser or its options the answer is
// no, so a scope stored earlier is neither loaded nor overwritten.
bool CViewFilter::KeepsScope() const
{
    COptions* options = browser ? browser->GetOptions() : nullptr;
    return options && options->GetBrowserOptions().Lock()->startInLastDir != 0;
}

// Null when the data manager is not a catalog one, as with the plain manager that Init makes for
// itself; callers have to check.
CCatalogAccess* CViewFilter::GetCatalogAccess() const
{
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    return catalog ? catalog->GetCatalogAccess() : nullptr;
}

// ---- accessors ------------------------------------------------------------------

bool CViewFilter::IsSingleFolderMode() const
{
    // Only the organize and calendar bits rule this out; the combined and search bits are not
    // looked at.
    return (mode & kModeFolders) && !(mode & (kModeOrganize | kModeCalendar)) && folders.GetCount() == 1;
}

// Agrees with CountOrganizeCriteria being above zero, so a new kind of criterion has to be added
// to both.
bool CViewFilter::HasOrganizeCriteria() const
{
    if (catBrowsingType & (kCatEmbedPending | kCatUncategorized | kCatTagged))
        return true;
    int count = (catBrowsingType & kCatImageWell) ? 1 : 0;
    if (catBrowsingType & kCatRatings)
        count += static_cast<int>(ratings.size() + categories.size());
    else if (catBrowsingType & kCatMetadata)
        count += static_cast<int>(metadataValues.size());
    else
        count += static_cast<int>(categories.size());
    return count > 0;
}

// The special views count as one criterion whatever else is chosen. Otherwise the ratings bit is
// tested before the metadata bit, and it counts categories too: two ratings and one category give
// 3.
int CViewFilter::CountOrganizeCriteria() const
{
    if (catBrowsingType & (kCatUncategorized | kCatImageWell | kCatEmbedPending | kCatTagged))
        return 1;
    if (catBrowsingType & kCatRatings)
        return static_cast<int>(ratings.size() + categories.size());
    if (catBrowsingType & kCatMetadata)
        return static_cast<int>(metadataValues.size());
    return static_cast<int>(categories.size());
}

// When the mode does not use folders and force is not set, out keeps its former content instead of
// being emptied.
void CViewFilter::CopyEntryTable(CDirRefTable& out, BOOL force) const
{
    if ((mode & (kModeFolders | kModeCombined)) || force)
        out = folders;
}

// Adds deep copies behind whatever out already holds; the caller owns them, and later changes to
// the filter do not reach them.
void CViewFilter::CopyCategories(std::vector<std::unique_ptr<CCategory>>& out) const
{
    if (mode & (kModeOrganize | kModeCombined))
        for (const auto& category : categories)
            out.push_back(std::make_unique<CCategory>(*category));
}

void CViewFilter::CopyMetadataValues(std::vector<std::unique_ptr<CMetadataValueNode>>& out) const
{
    if (mode & (kModeOrganize | kModeCombined))
        for (const auto& value : metadataValues)
            out.push_back(std::make_unique<CMetadataValueNode>(value.get()));
}

void CViewFilter::CopyDateRanges(std::vector<CCalendarDateRange>& out) const
{
    if (mode & (kModeCalendar | kModeCombined))
        out.insert(out.end(), dateRanges.begin(), dateRanges.end());
}

// Looks at the stored folders alone, whatever the mode, and compares entries by identity with
// IsSameEntry.
bool CViewFilter::IsFolderInScope(const DirEntryRefCountPtr& entry) const
{
    if (entry.IsNull())
        return false;
    for (int i = 0; i < folders.GetCount(); ++i)
        if (folders.GetAt(i)->IsSameEntry(entry))
            return true;
    return false;
}

// The filter's own bar is preferred; without one, the path bar of the browser's folder view is
// asked. With no browser, or another kind of view, the casts give null and the answer is FALSE.
BOOL CViewFilter::IsFilterBarActive() const
{
    CViewFilterCtrl* bar = filterControl.get();
    if (!bar)
        if (auto* frame = dynamic_cast<CBrowser*>(browser))
            if (auto* view = dynamic_cast<CFolderListView*>(frame->GetFolderView()))
                bar = view->GetPathBar();
    return bar && bar->GetSafeHwnd() && bar->HasFocusWithin() ? TRUE : FALSE;
}

// Several mode bits can be set together, so the order of the tests is the priority: combined with
// folders gets the combined title, and a pending request goes before them all.
UINT CViewFilter::GetTitleId() const
{
    if (requestPending)
        return kTitleRequestPending;
    if (mode & kModeCombined)
        return kTitleCombined;
    if (mode & kModeSearch)
        return kTitleSearch;
    if (mode & kModeOrganize)
        return (catBrowsingType & kCatMetadata) ? kTitleMetadata : kTitleOrganize;
    if (mode & kModeCalendar)
        return kTitleCalendar;
    if (mode & kModeFolders)
        return kTitleFolders;
    return kTitleNone;
}

void CViewFilter::ReplaceFolders(const CDirRefTable& scope)
{
    if (&scope != &folders)
        folders = scope;
}

// The copies are complete before the old list is replaced, so chosen may point into this filter's
// own categories. A null pointer becomes an empty category, which keeps the positions of the
// others.
void CViewFilter::ReplaceCategories(const std::vector<const CCategory*>& chosen)
{
    std::vector<std::unique_ptr<CCategory>> copies;
    for (const CCategory* category : chosen)
        copies.push_back(std::make_unique<CCategory>(category ? *category : CCategory()));
    categories = std::move(copies);
}

void CViewFilter::ReplaceMetadataValues(const std::vector<const CMetadataValueNode*>& chosen)
{
    std::vector<std::unique_ptr<CMetadataValueNode>> copies;
    for (const CMetadataValueNode* value : chosen)
        copies.push_back(std::make_unique<CMetadataValueNode>(value));
    metadataValues = std::move(copies);
    // Bytes kept undecoded belong to the old selection. Left in place, they would be stored again
    // by StoreCatalogScope when the new selection is empty.
    unreadMetadata.clear();
}

std::vector<std::u16string> CViewFilter::GetFolderPaths() const
{
    std::vector<std::u16string> paths;
    for (int i = 0; i < folders.GetCount(); ++i)
        paths.push_back(EntryPathText(folders.GetAt(i)));
    return paths;
}

void CViewFilter::SetFolderPaths(const std::vector<std::u16string>& paths)
{
    // The browser lists its folder itself: a catalog browse still running
    // is given up and its result never shown.
    ready = true;
    if (catalogBrowse)
    {
        catalogBrowse = false;
        resultWaiting = false;
        cancelFlag->store(1);
        // The scan manager is asked to cancel only while a request is pending, so this test must
        // come before requestPending is cleared below.
        if (CBrowseAndScanManager* manager = requestPending.load() && browser ? browser->GetBrowseAndScanManager() : nullptr)
            manager->CancelAll();
        requestPending = false;
        // Combined mode survives the abandoned catalog browse; every other mode falls back to
        // plain folders.
        if (!(mode & kModeCombined))
            mode = kModeFolders;
    }
    // Paths for which the data manager gives no entry are dropped, so the new scope can be shorter
    // than the list passed in.
    CDirRefTable scope;
    for (const std::u16string& path : paths)
        if (DirEntryRefCountPtr entry = dataManager ? dataManager->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
            !entry.IsNull())
            scope.Add(entry);
    // A drive the catalog leaves out is warned about; a cancelled selection
    // holds only when the browser's folder tree went back.
    if (CheckExcludedDrives({.browser = browser}, scope, folders) == 1 && browser && browser->RestoreFolderTree(0, 0))
    {
        folders.RemoveAll();
        return;
    }
    folders = scope;
    // While browsing selectively the pane lists the folders in scope as the
    // browser changes them (none too).
    if (mode & kModeCombined)
    {
        FoldersUpdatedUT update;
        update.folders = folders;
        Notify(update);
    }
}


// ---- storing ----------------------------------------------------------------------

void CViewFilter::Store()
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    CSettingsKey::WriteGroup group(key);
    key.SetDWORD(kValueMode, mode);
    key.SetDWORD(kValueTOCInUse, tocInUse ? 1 : 0);
    if (!KeepsScope())
        return;
    // With persistFolders off, the folder values from an earlier session stay as they are while
    // the catalog scope is still written.
    if (persistFolders)
        StoreFolders(key);
    StoreCatalogScope(key);
}

// Sorts the folders into three stored lists: offline discs by catalog ID, archives by path and
// ordinary folders by shell item-ID list. Their order across the lists is lost, since
// RestoreFolders brings back discs first, then archives, then the rest.
void CViewFilter::StoreFolders(CSettingsKey& key)
{
    std::vector<BYTE> ordinaryArray, shelfArray;
    std::u16string archives;
    DWORD ordinary = 0, archiveCount = 0;
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = ResolveShortcut(folders.GetAt(i));
        if (entry.IsNull())
            continue;
        if (entry->IsShelfDiscFolder(FALSE))
        {
            INT64 id = 0;
            if (entry->IsSameEntry(dataManager->GetFixedRoot(kOfflineMediaRoot)))
                id = 0;
            else if (!entry->GetCatalogFolderID(&id, FALSE))
                continue; // no identity: no record
            // The 64-bit ID is stored low half first: 4294967298 becomes 2 followed by 1. The
            // media root is written as 0 and 0, the pair RestoreFolders looks for.
            Append<uint32_t>(shelfArray, static_cast<uint32_t>(static_cast<UINT64>(id) & 0xFFFFFFFFu));
            Append<uint32_t>(shelfArray, static_cast<uint32_t>(static_cast<UINT64>(id) >> 32));
            continue;
        }
        if (entry->IsPrivateFoldersEntry() || entry->GetFolderKind() == kPrivateKind)
            continue;
        const std::u16string path = EntryPathText(entry);
        if (entry->IsArchiveFolder(FALSE) || OnDiskFile(path))
        {
            // A path holding the separator could not be told apart again.
            if (path.find(kArchiveSeparator) != std::u16string::npos)
                continue;
            if (!archives.empty())
                archives += kArchiveSeparator;
            archives += path;
            ++archiveCount;
            continue;
        }
        // A path without an item-ID list is still counted and leaves a length of 0 with no bytes
        // behind it, which the restoring loop steps over. The list is owned here and released with
        // ShellFree once copied.
        LPITEMIDLIST list = PathToPidl(path.c_str(), nullptr);
        const uint32_t length = list ? GetPIDLSize(list) : 0;
        Append<uint32_t>(ordinaryArray, length);
        if (list)
        {
            const size_t at = ordinaryArray.size();
            ordinaryArray.resize(at + length);
            std::memcpy(ordinaryArray.data() + at, list, length);
            ShellFree(list);
        }
        ++ordinary;
    }
    // The count follows from the bytes written: 24 bytes are 3 discs.
    const DWORD shelfCount = static_cast<DWORD>(shelfArray.size() / kShelfDiscRecord);
    key.SetDWORD(kValueShelfDiscCount, shelfCount);
    key.SetDWORD(kValueArchiveCount, archiveCount);
    key.SetDWORD(kValueFolderCount, ordinary);
    key.SetDWORD(kValueFolderArraySize, static_cast<DWORD>(ordinaryArray.size()));
    // With nothing to store, older lists can remain among the settings, but the zero counts just
    // written keep RestoreFolders from reading them.
    if (shelfCount + archiveCount + ordinary == 0)
        return;
    key.SetString(kValueArchives, archives.c_str());
    if (ordinary > 0 && !ordinaryArray.empty())
        key.SetBinary(kValueFolders, ordinaryArray.data(), static_cast<DWORD>(ordinaryArray.size()));
    if (shelfCount > 0)
        key.SetBinary(kValueShelfDiscs, shelfArray.data(), static_cast<DWORD>(shelfArray.size()));
}

void CViewFilter::StoreCatalogScope(CSettingsKey& key)
{
    key.SetDWORD(kValueCatBrowsingType, catBrowsingType);
    key.SetDWORD(kValueCatCount, static_cast<DWORD>(categories.size()));
    if (!categories.empty())
    {
        std::vector<BYTE> ids;
        // One INT64 per category; only the ID is stored, and the details are looked up in the
        // catalog again on restoring.
        for (const auto& category : categories)
            Append<INT64>(ids, category->GetID());
        key.SetBinary(kValueCats, ids.data(), static_cast<DWORD>(ids.size()));
    }
    key.SetDWORD(kValueRatingCount, static_cast<DWORD>(ratings.size()));
    if (!ratings.empty())
    {
        std::vector<BYTE> values;
        for (int rating : ratings)
            Append<int32_t>(values, rating);
        key.SetBinary(kValueRatings, values.data(), static_cast<DWORD>(values.size()));
    }
    // Metadata that could not be decoded on loading is written back byte for byte, so a run
    // without a decoder does not lose it. Decoded values take precedence.
    std::vector<BYTE> blob = unreadMetadata;
    if (!metadataValues.empty())
    {
        std::vector<const CMetadataValueNode*> values;
        for (const auto& value : metadataValues)
            values.push_back(value.get());
        // EncodeValues writes straight into this buffer, so EncodedSize must give the exact room
        // for the same list of values.
        blob.assign(EncodedSize(values), 0);
        EncodeValues(values, blob.data());
    }
    if (!blob.empty())
        key.SetBinary(kValueMetadata, blob.data(), static_cast<DWORD>(blob.size()));
    // Written even when it is 0, because a zero size is what tells RestoreCatalogScope to ignore
    // an older blob.
    key.SetDWORD(kValueMetadataSize, static_cast<DWORD>(blob.size()));
    key.SetDWORD(kValueDateRangeCount, static_cast<DWORD>(dateRanges.size()));
    if (!dateRanges.empty())
    {
        std::vector<BYTE> records;
        for (const CCalendarDateRange& range : dateRanges)
        {
            // Both ends start as zero, so an end that the range does not fill in is stored as
            // open.
            FILETIME start{}, end{};
            range.GetStart(start);
            range.GetEnd(end);
            Append<SYSTEMTIME>(records, ToSystemTime(start));
            Append<SYSTEMTIME>(records, ToSystemTime(end));
        }
        key.SetBinary(kValueDateRanges, records.data(), static_cast<DWORD>(records.size()));
    }
}

// ---- restoring ----------------------------------------------------------------------

void CViewFilter::Restore()
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    RestoreFolders(key);
    RestoreCatalogScope(key);
    // Any stored count is enough, even for criteria that are not folders: a scope of ratings alone
    // comes back without the Pictures folder being added to it.
    const bool anything = key.GetDWORD(kValueShelfDiscCount, 0) + key.GetDWORD(kValueArchiveCount, 0) +
                              key.GetDWORD(kValueFolderCount, 0) + key.GetDWORD(kValueCatCount, 0) +
                              key.GetDWORD(kValueRatingCount, 0) + key.GetDWORD(kValueMetadataSize, 0) +
                              key.GetDWORD(kValueDateRangeCount, 0) >
                          0;
    if (!anything && folders.GetCount() == 0)
        AddPicturesFolder();
    // Also true when the only folder is the Pictures fallback.
    restored = folders.GetCount() > 0;
}

void CViewFilter::AddPicturesFolder()
{
    CWideString name, parsing;
    GetPicturesFolderInfo(name, parsing);
    if (!parsing.GetText() || !*parsing.GetText())
        return;
    DirEntryRefCountPtr entry = dataManager->GetDirEntry(parsing.GetText());
    if (!entry.IsNull())
        folders.Add(entry);
}

void CViewFilter::RestoreFolders(const CSettingsKey& key)
{
    folders = CDirRefTable();
    // Disc folders of the offline media: 8 bytes each.
    const DWORD shelfDiscs = key.GetDWORD(kValueShelfDiscCount, 0);
    if (shelfDiscs > 0)
    {
        const std::vector<BYTE> records = ReadBinary(key, kValueShelfDiscs, shelfDiscs * kShelfDiscRecord);
        // An incomplete record at the end is ignored: 20 bytes give two discs and leave 4 bytes
        // unread.
        for (size_t at = 0; at + kShelfDiscRecord <= records.size(); at += kShelfDiscRecord)
        {
            const uint32_t low = Read<uint32_t>(records, at), high = Read<uint32_t>(records, at + 4);
            if (low == 0 && high == 0)
            {
                DirEntryRefCountPtr root = dataManager->GetFixedRoot(kOfflineMediaRoot);
                if (!root.IsNull())
                    folders.Add(root);
            }
            // Other discs need the catalog's offline media, which this
            // program does not keep: they are left out.
        }
    }

    // Archives browsed as folders: their paths joined by "|".
    const DWORD archives = key.GetDWORD(kValueArchiveCount, 0);
    if (archives > 0)
    {
        DWORD size = 0;
        std::unique_ptr<BYTE[]> value(key.GetString(kValueArchives, &size));
        if (value)
        {
            std::u16string joined(reinterpret_cast<const WCHAR*>(value.get()), size / sizeof(WCHAR));
            // Registry strings usually carry their terminator in the byte count. Left in, it would
            // become part of the last path.
            while (!joined.empty() && joined.back() == 0)
                joined.pop_back();
            size_t start = 0;
            // Splits at the separator. For "a|b" the pieces start at 0 and 2, and start then
            // becomes 4, past the length of 3, which ends the loop. Empty pieces and archives no
            // longer on disk are skipped.
            while (start <= joined.size())
            {
                const size_t end = std::min(joined.find(kArchiveSeparator, start), joined.size());
                const std::u16string path = joined.substr(start, end - start);
                if (!path.empty() && OnDiskFile(path))
                    if (DirEntryRefCountPtr entry = dataManager->GetDirEntry(path.c_str()); !entry.IsNull())
                        folders.Add(entry);
                start = end + 1;
            }
        }
    }

    // Ordinary folders: for each a 32-bit byte count and its item-ID list.
    const DWORD count = key.GetDWORD(kValueFolderCount, 0);
    const DWORD arraySize = key.GetDWORD(kValueFolderArraySize, 0);
    if (count > 0 && arraySize > 0)
    {
        const std::vector<BYTE> array = ReadBinary(key, kValueFolders, arraySize);
        size_t at = 0;
        DWORD read = 0;
        // Ends at the stored count or where no further length field fits, whichever comes first.
        // Records of length 0 are not counted in read, but they still move at forward by 4, so the
        // loop always ends.
        while (read < count && at + kLengthField <= array.size())
        {
            const uint32_t length = Read<uint32_t>(array, at);
            at += kLengthField;
            if (length == 0)
                continue;
            // A length past the array's end ends the walk.
            if (length > array.size() - at)
                break;
            ++read;
            std::vector<BYTE> list(array.begin() + static_cast<std::ptrdiff_t>(at),
                                   array.begin() + static_cast<std::ptrdiff_t>(at + length));
            // The position moves past the record before any of the checks below, so a folder that
            // is rejected does not put the following ones out of step.
            at += length;
            // Only a whole list (its last item ends in the terminator).
            if (length < sizeof(USHORT) || list[length - 1] != 0 || list[length - 2] != 0)
                continue;
            WCHAR path[MAX_PATH] = {};
            // Lists that have no file system path, and folders that are gone, are left out.
            if (!SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(list.data()), path) || !OnDiskFolder(path))
                continue;
            DirEntryRefCountPtr entry = dataManager->GetDirEntry(path);
            if (entry.IsNull())
                continue;
            // Types 2 to 5 cover removable, fixed, network and CD-ROM drives, whose folder must
            // exist at this moment. Unknown or rootless volumes only have to count as a folder,
            // and other types, such as a RAM disk, pass untested.
            const UINT drive = entry->GetDriveType();
            bool usable = true;
            if (drive == kDriveUnknown || drive == kDriveNoRoot)
                usable = entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) != 0;
            else if (drive >= kDriveRemovable && drive <= kDriveCdRom)
                usable = entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE) != 0;
            if (usable)
                folders.Add(entry);
        }
    }

    // Compares what was stored with what survived: if folders were recorded but none could be
    // brought back, the user is told, unless quiet is set, and gets the Pictures folder instead.
    const bool anyStored = shelfDiscs + archives + count > 0;
    if (anyStored && folders.GetCount() == 0)
    {
        if (!quiet)
            ResourceMessageBox(nullptr, listWindow ? listWindow : browser ? browser->GetHostWindow() : nullptr, kTextNothingRestored,
                               kCaptionProduct, MB_OK | MB_ICONINFORMATION);
        AddPicturesFolder();
    }
}

void CViewFilter::RestoreCatalogScope(const CSettingsKey& key)
{
    catBrowsingType = key.GetDWORD(kValueCatBrowsingType, 0);
    categories.clear();
    const DWORD categoryCount = key.GetDWORD(kValueCatCount, 0);
    if (categoryCount > 0)
    {
        const std::vector<BYTE> ids = ReadBinary(key, kValueCats, categoryCount * kCategoryRecord);
        // Null without a catalog; the categories then come back empty, one for each stored ID.
        CCatalogAccess* access = GetCatalogAccess();
        for (size_t at = 0; at + kCategoryRecord <= ids.size(); at += kCategoryRecord)
        {
            auto category = std::make_unique<CCategory>();
            CDBCategoryRec record;
            // A category that is gone comes back empty.
            if (access && access->GetCategoryInfo(Read<INT64>(ids, at), &record))
                category->Assign(record);
            categories.push_back(std::move(category));
        }
    }
    ratings.clear();
    const DWORD ratingCount = key.GetDWORD(kValueRatingCount, 0);
    if (ratingCount > 0)
    {
        const std::vector<BYTE> values = ReadBinary(key, kValueRatings, ratingCount * kRatingRecord);
        for (size_t at = 0; at + kRatingRecord <= values.size(); at += kRatingRecord)
            ratings.push_back(Read<int32_t>(values, at));
    }
    metadataValues.clear();
    unreadMetadata.clear();
    const DWORD metadataSize = key.GetDWORD(kValueMetadataSize, 0);
    if (metadataSize > 0)
    {
        std::vector<BYTE> blob = ReadBinary(key, kValueMetadata, metadataSize);
        // The decoder fills metadataValues directly. Without one, the raw bytes are kept for
        // StoreCatalogScope to write back.
        if (decodeMetadata)
            decodeMetadata(decodeContext, blob.data(), blob.size(), metadataValues);
        else
            unreadMetadata = std::move(blob);
    }
    dateRanges.clear();
    const DWORD rangeCount = key.GetDWORD(kValueDateRangeCount, 0);
    if (rangeCount > 0)
    {
        const std::vector<BYTE> records = ReadBinary(key, kValueDateRanges, rangeCount * kDateRangeRecord);
        // Each 32-byte record holds the start at offset 0 and the end at offset 16, in the order
        // StoreCatalogScope appends them.
        for (size_t at = 0; at + kDateRangeRecord <= records.size(); at += kDateRangeRecord)
        {
            CCalendarDateRange range;
            range.SetStart(ToFileTime(Read<SYSTEMTIME>(records, at)));
            range.SetEnd(ToFileTime(Read<SYSTEMTIME>(records, at + sizeof(SYSTEMTIME))));
            dateRanges.push_back(range);
        }
    }
}

// ---- the program's maker ------------------------------------------------------------------

namespace
{
// Passes on only the browser, the list window and the quiet switch; the remaining members of
// ViewFilterInit keep their defaults. Init has already run when the caller receives the filter, so
// a stored scope is in place by then.
std::unique_ptr<IViewFilterScope> MakeBrowserViewFilter(const ViewFilterStart& start)
{
    auto filter = std::make_unique<CViewFilter>();
    filter->Init(ViewFilterInit{.browser = start.browser, .listWindow = start.listWindow, .quiet = start.quiet});
    return filter;
}

// The browser is used unchecked, so it must not be null.
IViewFilterSource* BrowserViewFilterSource(IBrowser* browser) { return browser->GetViewFilter(); }
} // namespace

void InstallViewFilter()
{
    SetViewFilterMaker(&MakeBrowserViewFilter);
    // A new folder object is made for each query, so the names are listed afresh instead of being
    // kept from the first call.
    SetSavedSearchNamesSource([] { return CSavedSearchFolder(SavedSearchFolderOptions{}).List(); });
    SetViewFilterSourceLookup(&BrowserViewFilterSource);
    InstallViewFilterCallbacks();
    // The search pane composes the searches the filter runs.
    InstallSearchPane();
}
