/*
 * Turns paths into shared directory entries and keeps a record for each root, such as a drive, a
 * server, a fixed root, a disc or an unmounted volume, with the caches below it. SplitPath cuts a
 * path into a root key and a relative part; pathMap finds the record by the key, and
 * LookupRelative finds or makes the entry in it, with its missing owners. idMap leads from catalog
 * ids to the same records, which belong to pathMap. DirEntryLock guards the maps, the drive list
 * and the caches, and volumes are read outside it. CreateFixedRoots has to run before ordinary
 * lookups, since a new root takes its parent from the fixed ones.
 */
#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/FolderFactory.h"

#include "Common/items/ArchiveFolder.h"

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileFolder.h"
#include "Common/items/OfflineFolder.h"
#include "Common/items/PrivateFolders.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Volumes.h"
#include "ItemSupport.h"

#include <algorithm>
#include <sys/stat.h>
#include <atomic>
#include <iterator>

namespace
{
// Used as a map key as it stands, while SplitPath puts such a text in lower case before looking it
// up, so it must stay in lower case.
constexpr const char16_t* kRootOfAll = u"vor root";
// Begins with two slashes and so passes IsNetworkPath too. Where the two kinds differ, as in
// ParentByRule, IsOnlinePath has to be asked first.
constexpr const char16_t* kOnlineRoot = u"//lumio-online-root";
constexpr const char16_t* kOfflineMedia = u"Offline Media";
constexpr const char16_t* kPrivateFolders = u"Private Folders"; // text 17222
constexpr size_t kMaxOnlinePath = 2047;


// A text shorter than the prefix compares as unequal, so no length test is needed.
bool IsOnlinePath(const std::u16string& p)
{
    return p.compare(0, std::char_traits<char16_t>::length(kOnlineRoot), kOnlineRoot) == 0;
}

bool IsNetworkPath(const std::u16string& p) { return p.size() > 2 && p[0] == u'/' && p[1] == u'/'; }

// Drops the handles outside DirEntryLock's callers' view: the table's
// destructor releases them.
void Drop(CDirRefTable& table) { table.RemoveAll(); }
} // namespace

// ---- drives ------------------------------------------------------------------------------------

namespace
{
class MountTableDrives : public IDriveSource
{
public:
    std::vector<std::u16string> GetDriveRoots() override { return win32::GetDriveRoots(); }
};
} // namespace

std::unique_ptr<IDriveSource> MakeMountTableDriveSource() { return std::make_unique<MountTableDrives>(); }

// The lambda says this->source because plain source would name the parameter, which has been moved
// from by then. A null source falls back to the mount table. The lambda holds this, so the watcher
// must stay where it was built.
CDriveWatcher::CDriveWatcher(CFolderFactory* factory, std::unique_ptr<IDriveSource> source)
    : factory(factory), source(source ? std::move(source) : MakeMountTableDriveSource()),
      watch([this] { return this->source->GetDriveRoots(); })
{
}

// The watch's callbacks use this object, so they are stopped before its members go.
CDriveWatcher::~CDriveWatcher() { Stop(); }

// Any event other than Removed is passed on as a drive that was added.
DirEntryRefCountPtr CDriveWatcher::Answer(win32::MountEvent event, const std::u16string& root)
{
    return factory->OnDriveChange(event == win32::MountEvent::Removed ? SHCNE_DRIVEREMOVED : SHCNE_DRIVEADD,
                                  root.c_str());
}

void CDriveWatcher::Start(Listener listener, DWORD interval)
{
    watch.Start(
        [this, listener = std::move(listener)](win32::MountEvent event, const std::u16string& root) {
            // Answered before the listener is looked at: the factory's records follow the mount
            // change even when no listener is set or no entry comes of it.
            DirEntryRefCountPtr entry = Answer(event, root);
            if (!entry.IsNull() && listener)
                listener(event == win32::MountEvent::Removed ? SHCNE_DRIVEREMOVED : SHCNE_DRIVEADD, entry);
        },
        interval);
}

void CDriveWatcher::Stop() { watch.Stop(); }

// Applies the changes to the factory as Start's callback does; a null answers table only means
// that the entries aren't collected.
int CDriveWatcher::Poll(CDirRefTable* answers)
{
    return watch.Poll([&](win32::MountEvent event, const std::u16string& root) {
        DirEntryRefCountPtr entry = Answer(event, root);
        if (answers && !entry.IsNull())
            answers->Add(entry);
    });
}

void CFolderFactory::SetDriveSource(std::unique_ptr<IDriveSource> source)
{
    // A null source is allowed: RefreshDrives then leaves "/" as the one drive root.
    driveSource = std::move(source);
    RefreshDrives();
}

// The source is asked before DirEntryLock is taken, so a slow mount table doesn't hold up lookups;
// the lock covers just the exchange of the list.
void CFolderFactory::RefreshDrives()
{
    std::vector<std::u16string> roots = driveSource ? driveSource->GetDriveRoots() : std::vector<std::u16string>{};
    std::vector<std::u16string> trimmed;
    for (auto& r : roots)
        trimmed.push_back(pathutil::WithoutTrailingSlash(r));
    // SplitPath relies on "/" being there, so that every absolute path finds a root.
    if (std::find(trimmed.begin(), trimmed.end(), u"/") == trimmed.end())
        trimmed.emplace_back(u"/");
    // Longest first, because SplitPath takes the first match: "/mnt/usb/a" must meet "/mnt/usb"
    // before "/". This order also puts "/" last.
    std::sort(trimmed.begin(), trimmed.end(),
              [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
    DirEntryLock lock;
    driveRoots = std::move(trimmed);
}

std::u16string CFolderFactory::RootKeyOf(const std::u16string& path) const { return SplitPath(path).root; }

// The key may be in lower case, while the record's rootPath keeps the case it was given. A root
// without a record answers with its key.
std::u16string CFolderFactory::RootPathOf(const std::u16string& path) const
{
    std::u16string key = SplitPath(path).root;
    DirEntryLock lock;
    CRootInfo* record = FindRecord(key);
    return record ? record->rootPath : key;
}

// With "/mnt/usb" among the drives, "/mnt/usb/a/b/" becomes root "/mnt/usb" and relative "a/b".
// The relative part has no slash at either end, and an empty one means the root itself. The result
// depends on the current drive list, so the same path can split differently after RefreshDrives.
CFolderFactory::Split CFolderFactory::SplitPath(const std::u16string& path) const
{
    Split s;
    if (path.empty())
        return s;
    if (path[0] != u'/' || IsNetworkPath(path))
    {
        // A fixed root's name or an unmounted volume: the whole text when it
        // is a registered key; a network path: "//server" and the rest.
        size_t start = IsNetworkPath(path) ? 2 : 0;
        // Tried before the cut at a slash, so that a registered name isn't taken apart if it holds
        // one.
        if (!IsNetworkPath(path))
        {
            DirEntryLock lock;
            if (pathMap.count(pathutil::LowerCase(pathutil::WithoutTrailingSlash(path))))
            {
                s.root = pathutil::LowerCase(pathutil::WithoutTrailingSlash(path));
                return s;
            }
        }
        // The search starts behind the two leading slashes: "//server/share/a" is cut at 8 into
        // "//server" and "share/a". Server names keep their case in the key, other names don't.
        auto slash = path.find(u'/', start);
        if (slash == std::u16string::npos)
        {
            s.root = IsNetworkPath(path) ? path : pathutil::LowerCase(path);
            return s;
        }
        s.root = IsNetworkPath(path) ? path.substr(0, slash) : pathutil::LowerCase(path.substr(0, slash));
        s.relative = pathutil::WithoutTrailingSlash(path.substr(slash + 1));
        if (s.relative == u"/")
            s.relative.clear();
        return s;
    }
    // Tested before the drives, since a libraries folder on a drive would otherwise be split at
    // that drive's root. The key is in lower case, as CreateFixedRoots registers it.
    if (hasLibrariesPath && path.size() > librariesPath.size() && path.compare(0, librariesPath.size(), librariesPath) == 0 &&
        path[librariesPath.size()] == u'/')
    {
        s.root = pathutil::LowerCase(librariesPath);
        s.relative = pathutil::WithoutTrailingSlash(path.substr(librariesPath.size() + 1));
        return s;
    }
    DirEntryLock lock;
    for (const auto& root : driveRoots)
    {
        if (root == u"/")
        {
            s.root = u"/";
            s.relative = path.size() > 1 ? pathutil::WithoutTrailingSlash(path.substr(1)) : std::u16string();
            return s;
        }
        // The character behind the root must be a slash or the end, otherwise "/mnt/usb" would
        // also claim "/mnt/usb2/a".
        if (path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == u'/'))
        {
            s.root = root;
            s.relative = path.size() > root.size() + 1 ? pathutil::WithoutTrailingSlash(path.substr(root.size() + 1)) : std::u16string();
            if (s.relative == u"/")
                s.relative.clear();
            return s;
        }
    }
    // Serves a drive list that is still empty; RefreshDrives puts "/" in each list it makes.
    s.root = u"/";
    s.relative = pathutil::WithoutTrailingSlash(path.substr(1));
    return s;
}

// Id 12 gives "<Unmounted [12]>", registered under the key "<unmounted [12]>". As it doesn't begin
// with a slash, SplitPath treats it as a name, and ParentByRule knows it by its beginning.
std::u16string CFolderFactory::UnmountedName(INT64 rootId)
{
    WCHAR text[64];
    swprintf_s(text, 64, u"<Unmounted [%I64d]>", rootId);
    return text;
}

// ---- construction --------------------------------------------------------------------------

CFolderFactory::CFolderFactory(CDataManager* dataManager) : dataManager(dataManager)
{
    GetDirEntryLock();
    // Called for its effect: it creates the interface lock, a function-local static.
    CFolderFactory::InterfaceEntryLock();
    InitializeCriticalSection(&renameLock);
    CWideString display, parsing;
    GetLibrariesFolderInfo(display, parsing);
    if (parsing.GetLength() > 0)
    {
        librariesPath = parsing.GetText();
        hasLibrariesPath = TRUE;
    }
    driveSource = std::make_unique<MountTableDrives>();
    // Gives SplitPath its drive roots from the start. The fixed roots are not made here but in
    // CreateFixedRoots.
    RefreshDrives();
}

CFolderFactory::~CFolderFactory()
{
    // The records leave both maps before they are taken down, so no lookup can reach one that is
    // half emptied.
    std::vector<CRootInfo*> records;
    {
        DirEntryLock lock;
        // These entries hold a handle to the desktop as their parent; clearing it undoes the link
        // CreateFixedRoots set.
        if (!fixedRoots[Computer].IsNull())
            fixedRoots[Computer]->SetParent({});
        if (!fixedRoots[Network].IsNull())
            fixedRoots[Network]->SetParent({});
        for (auto& r : fixedRoots)
            r.Release();
        for (auto& [key, record] : pathMap)
            records.push_back(record);
        pathMap.clear();
        idMap.clear();
    }
    for (CRootInfo* record : records)
    {
        // The cached handles gather here so that they are let go of without DirEntryLock. The lock
        // is then taken again for deleting the record itself.
        CDirRefTable dropped;
        {
            DirEntryLock lock;
            record->EmptyNameCache(&dropped);
        }
        Drop(dropped);
        DirEntryLock lock;
        delete record;
    }
    DeleteCriticalSection(&renameLock);
}

CRITICAL_SECTION* CFolderFactory::InterfaceEntryLock()
{
    // Lives as long as the process: interface handles are released up to its end.
    static CRITICAL_SECTION* const lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return lock;
}

CRITICAL_SECTION* CFolderFactory::GetInterfaceEntryLock() { return InterfaceEntryLock(); }

// An index out of range gives a null handle. The handle is copied under the lock, as the fixed
// roots can be replaced or released meanwhile.
DirEntryRefCountPtr CFolderFactory::GetFixedRoot(int index) const
{
    if (index < 0 || index >= FixedRootCount)
        return {};
    DirEntryLock lock;
    return fixedRoots[index];
}

// Takes no lock: the caller must hold DirEntryLock for the call and for as long as it uses the
// pointer, since a record can be deleted when a root goes. The key must have the form SplitPath
// gives it.
CRootInfo* CFolderFactory::FindRecord(const std::u16string& key) const
{
    auto it = pathMap.find(key);
    return it == pathMap.end() ? nullptr : it->second;
}

// Needs DirEntryLock held and a key that is not yet in use: the assignment to pathMap would
// replace an existing record without deleting it. Callers therefore ask FindRecord first.
DirEntryRefCountPtr CFolderFactory::MakeRoot(const std::u16string& key, const std::u16string& rootPath,
                                             const DirEntryRefCountPtr& parent, int kind,
                                             const ItemIDListHolder* list)
{
    auto* record = new CRootInfo;
    record->rootPath = rootPath;
    // A root's text is its whole path and the root text of everything below.
    CAssetPtr asset(new CAsset(rootPath.c_str(), parent, dataManager, /*online=*/false));
    // The new entry gets its own copy of the ID list, marked as owned, so the caller's list can go
    // after the call.
    ItemIDListHolder copy;
    if (list && !list->IsEmpty())
    {
        copy.data = new BYTE[list->size];
        std::copy(list->data, list->data + list->size, copy.data);
        copy.size = list->size;
        copy.owned = TRUE;
    }
    LONG tag = parent.IsNull() ? 0 : parent->GetRootTag();
    DirEntryRefCountPtr entry(new CDirEntry(asset, &copy, parent, dataManager, tag, kind, GetDirEntryLock()));
    record->entries.Add(entry);
    record->rootAsset = asset;
    pathMap[key] = record;
    return entry;
}

DirEntryRefCountPtr CFolderFactory::FixedRootEntry(const WCHAR* name, int kind, const DirEntryRefCountPtr& parent,
                                                   const std::u16string& key, const ItemIDListHolder* list)
{
    // An existing root is handed back rather than made twice.
    if (CRootInfo* existing = FindRecord(key))
        return existing->GetRootEntry();
    return MakeRoot(key, Text(name), parent, kind, list);
}

namespace
{
// Shared by all factories of the process. CreateFixedRoots asks it when the factory has no data
// folder path of its own.
std::atomic<CFolderFactory::DataFolderSource> defaultDataFolder{nullptr};
} // namespace

void CFolderFactory::SetDefaultDataFolder(DataFolderSource source) { defaultDataFolder = source; }

// The order matters, because each entry needs its parent's handle when it is made: the root of all
// before the desktop, the desktop before the profile, and the profile before documents and
// pictures.
void CFolderFactory::CreateFixedRoots()
{
    if (dataFolderPath.empty())
        if (DataFolderSource source = defaultDataFolder.load())
            dataFolderPath = source();
    InitSpecialFolders();
    CWideString display, desktopPath, computerPath, networkPath, documentsPath, picturesPath, profilePath,
        librariesParsing;
    GetDesktopFolderInfo(display, desktopPath);
    GetComputerFolderInfo(display, computerPath);
    GetNetworkFolderInfo(display, networkPath);
    GetDefaultFolderInfo(display, documentsPath);
    GetPicturesFolderInfo(display, picturesPath);
    GetProfileFolderInfo(display, profilePath);
    GetLibrariesFolderInfo(display, librariesParsing);

    DirEntryLock lock;
    // The fourth root, the second argument here, is its kind: the numbers 4, 13, 2, 3, 14, 5 and 8
    // used for the fixed roots are those GetFolder's switch tells apart.
    fixedRoots[RootOfAll] = FixedRootEntry(kRootOfAll, 4, {}, kRootOfAll, nullptr);
    fixedRoots[OnlineRoot] = FixedRootEntry(kOnlineRoot, 13, {}, kOnlineRoot, nullptr);
    // Made without a parent for now, as the desktop they belong under doesn't exist yet; the loop
    // further down sets it.
    if (computerPath.GetLength())
        fixedRoots[Computer] =
            FixedRootEntry(computerPath.GetText(), 2, {}, pathutil::LowerCase(computerPath.GetText()), nullptr);
    if (networkPath.GetLength())
        fixedRoots[Network] = FixedRootEntry(networkPath.GetText(), 3, {}, pathutil::LowerCase(networkPath.GetText()), nullptr);
    if (librariesParsing.GetLength())
        fixedRoots[Libraries] =
            FixedRootEntry(librariesParsing.GetText(), 14, {}, pathutil::LowerCase(librariesParsing.GetText()), nullptr);
    // A home without its desktop folder (a new account: nothing made
    // "Desktop" yet) stands as the desktop, so that the trees keep their top
    // level (the computer, the network, the user's folders): the profile is
    // then that one entry.
    const bool homeIsDesktop =
        profilePath.GetLength() != 0 && !(desktopPath.GetLength() && win32::IsDirectoryPath(desktopPath.GetText()));
    if (homeIsDesktop)
        desktopPath = profilePath;
    // The parent is given, not derived from the disk: "/home/u/Desktop" hangs below the root of
    // all instead of "/home/u". LookupRelative tells entries of one path apart by their parent, so
    // a later request for this entry with another parent makes a second one.
    if (desktopPath.GetLength())
        fixedRoots[Desktop] = Lookup(desktopPath.GetText(), fixedRoots[RootOfAll], nullptr, nullptr, 0, 1);
    // Late linking for the roots made above. Without a desktop they stay without a parent.
    for (int child : {Computer, Network, Libraries})
        if (!fixedRoots[child].IsNull() && !fixedRoots[Desktop].IsNull())
            fixedRoots[child]->SetParent(fixedRoots[Desktop]);
    // The entry is made only if the folder exists or could be created; otherwise this fixed root
    // stays null.
    if (!dataFolderPath.empty() && win32::MakeFolders(win32::Utf16ToUtf8(dataFolderPath)))
        fixedRoots[DataFolder] = Lookup(dataFolderPath, fixedRoots[RootOfAll], nullptr, nullptr, 0, 6);
    fixedRoots[OfflineMedia] =
        FixedRootEntry(kOfflineMedia, 5, fixedRoots[RootOfAll], pathutil::LowerCase(kOfflineMedia), nullptr);
    fixedRoots[PrivateFolders] =
        FixedRootEntry(kPrivateFolders, 8, fixedRoots[RootOfAll], pathutil::LowerCase(kPrivateFolders), nullptr);
    DirEntryRefCountPtr desktopParent = fixedRoots[Desktop];
    // Both indexes share one handle here. A look-up of the profile with the desktop as parent
    // would ask for an entry below itself.
    if (homeIsDesktop)
        fixedRoots[Profile] = fixedRoots[Desktop];
    else if (profilePath.GetLength())
        fixedRoots[Profile] = Lookup(profilePath.GetText(), desktopParent, nullptr, nullptr, 0, 9);
    // Without a profile, documents and pictures hang directly below the desktop.
    DirEntryRefCountPtr under = fixedRoots[Profile].IsNull() ? desktopParent : fixedRoots[Profile];
    if (documentsPath.GetLength())
        fixedRoots[Documents] = Lookup(documentsPath.GetText(), under, nullptr, nullptr, 0, 7);
    if (picturesPath.GetLength())
        fixedRoots[Pictures] = Lookup(picturesPath.GetText(), under, nullptr, nullptr, 0, 10);
}

// ---- entry lookup ------------------------------------------------------------------------------

DirEntryRefCountPtr CFolderFactory::GetEntry(const WCHAR* path, const DirEntryRefCountPtr& parent,
                                             const ItemIDListHolder* list, const WIN32_FIND_DATAW* findData,
                                             DWORD flags)
{
    return Lookup(Text(path), parent, list, findData, flags, 0);
}

// The row is passed by address so that the look-up can take it. If a new asset was built from it,
// row is null afterwards; if it is still there, the asset existed already and the row is merged
// into it.
DirEntryRefCountPtr CFolderFactory::GetEntryForRow(const WCHAR* path, std::unique_ptr<CEntryAssetRec> row)
{
    DirEntryRefCountPtr entry = Lookup(Text(path), {}, nullptr, nullptr, 0, 0, &row);
    if (row && !entry.IsNull())
        if (CAsset* asset = entry->GetAsset())
            asset->MergeRecord(*row);
    return entry;
}

// Finds the entry for a path or makes it, along with its root record if needed. A null answer
// means an empty or too long path, or a root that no rule gives a parent. The parent decides which
// of several entries of one path is meant; a null one accepts whichever is found first.
DirEntryRefCountPtr CFolderFactory::Lookup(const std::u16string& givenPath, const DirEntryRefCountPtr& parent,
                                           const ItemIDListHolder* list, const WIN32_FIND_DATAW* findData,
                                           DWORD flags, int kind, std::unique_ptr<CEntryAssetRec>* row)
{
    if (givenPath.empty())
        return {};
    std::u16string path = givenPath;
    if (IsOnlinePath(path))
    {
        if (path.size() > kMaxOnlinePath)
            return {};
    }
    else if (path.size() >= MAX_PATH)
    {
        // MAX_PATH counts the closing null, so a path of exactly that many characters is too long
        // already.
        return {};
    }
    if (path.size() > 1 && path[0] == u'/' && path.back() == u'/')
        path = pathutil::WithoutTrailingSlash(path);
    Split split = SplitPath(path);
    // The relative part may be a special folder's name. The look-up of the path found for it is
    // made with flags 0, so that path is not taken for a special name again.
    if (flags & SpecialNames)
    {
        if (pathutil::LowerCase(split.root) == pathutil::LowerCase(kPrivateFolders))
            return GetFixedRoot(PrivateFolders);
        CWideString special = FindSpecialFolder(split.relative.c_str());
        if (special.GetLength() > 0)
            return Lookup(special.GetText(), parent, list, findData, 0, kind);
    }

    DirEntryRefCountPtr answer;
    bool found = false;
    {
        // Held from the search to the storing, so that two threads asking for the same new path
        // get one entry. ParentByRule and LookupRelative come back into look-ups below this lock,
        // which therefore has to be one a thread can take repeatedly.
        DirEntryLock lock;
        CRootInfo* record = FindRecord(split.root);
        if (!record)
        {
            // A root named by a text (a disc, a fixed root's name) keeps the
            // text as given; its key is in lower case.
            std::u16string rootPath = split.root;
            // For "Disc A/music" this keeps "Disc A" while the key is "disc a". Without a slash,
            // find gives npos and min takes the whole text.
            if (!path.empty() && path[0] != u'/')
                rootPath = path.substr(0, std::min(path.find(u'/'), path.size()));
            if (rootPath.empty())
                return {};
            DirEntryRefCountPtr rootParent;
            // The caller's parent belongs to the item asked for. It serves the root only when the
            // root is that item; otherwise the root's parent follows from its path.
            if (!parent.IsNull() && split.relative.empty())
                rootParent = parent;
            else
                rootParent = ParentByRule(rootPath);
            // An unknown name ends here, before anything is put into pathMap.
            if (rootParent.IsNull())
                return {};
            // Kind and ID list describe the item asked for as well, so a root made on the way to
            // something deeper gets neither.
            DirEntryRefCountPtr rootEntry =
                MakeRoot(split.root, rootPath, rootParent, split.relative.empty() ? kind : 0,
                         split.relative.empty() ? list : nullptr);
            if (findData && split.relative.empty())
                rootEntry->GetAsset()->SetFindData(*findData);
            if (split.relative.empty())
                return rootEntry;
            // MakeRoot has registered the record under this key, so the search can't fail here.
            record = FindRecord(split.root);
        }
        if (split.relative.empty())
        {
            answer = record->GetRootEntry();
            found = true;
        }
        else
        {
            answer = LookupRelative(record, split.relative, parent, list, findData, kind, &found, row);
        }
    }
    // An entry that existed gets the fresh find data now, after the lock is released. A new one
    // has taken it while it was made.
    if (found && findData && !answer.IsNull() && answer->GetAsset())
        answer->GetAsset()->SetFindData(*findData);
    return answer;
}

DirEntryRefCountPtr CFolderFactory::LookupRelative(CRootInfo* record, const std::u16string& relative,
                                                   const DirEntryRefCountPtr& parent, const ItemIDListHolder* list,
                                                   const WIN32_FIND_DATAW* findData, int kind, bool* found,
                                                   std::unique_ptr<CEntryAssetRec>* row, bool makePrivate)
{
    // One look-up finds the path's list or makes its empty place; the place
    // is taken back if no entry comes of it.
    bool inserted = false;
    CRootEntryList* item = &record->entryLists.Place(relative, &inserted);
    // Runs on each way out, so the null returns below need no clean-up of their own. Once an entry
    // is stored, record is set to null and the destructor does nothing.
    struct EmptyPlace
    {
        CRootInfo* record;
        const std::u16string* relative;
        ~EmptyPlace()
        {
            if (record)
                record->entryLists.DropIfEmpty(*relative);
        }
    } emptyPlace{inserted ? record : nullptr, &relative};
    if (!inserted)
    {
        for (auto& e : item->entries)
        {
            // A private request takes only private entries.
            if (makePrivate && !e->IsPrivateEntry())
                continue;
            // Without a parent the first suitable entry will do. With one, the entry must hang
            // below exactly that parent: a path can have several entries, one for each place it is
            // shown in.
            if (parent.IsNull())
            {
                *found = true;
                return e;
            }
            DirEntryRefCountPtr p;
            e->GetParent(p, FALSE);
            if (p == parent)
            {
                *found = true;
                return e;
            }
        }
    }
    *found = false;
    DirEntryRefCountPtr owner = parent;
    // The owner is the folder above, made the same way if missing: "a/b/c" asks for "a/b", which
    // asks for "a", whose owner is the root's entry.
    if (owner.IsNull())
    {
        auto slash = relative.find_last_of(u'/');
        if (slash == std::u16string::npos)
        {
            owner = record->GetRootEntry();
        }
        else
        {
            bool ignored = false;
            owner = LookupRelative(record, relative.substr(0, slash), {}, nullptr, nullptr, 0, &ignored);
            // Entries made and let go of meanwhile may have changed the
            // cache: the place is found again.
            bool madeAgain = false;
            item = &record->entryLists.Place(relative, &madeAgain);
            // The guard was off if the list existed at first. If it vanished and was made anew,
            // its empty place has to be taken back on failure too.
            if (madeAgain)
                emptyPlace.record = record;
        }
        if (owner.IsNull())
            return {};
    }
    // The asset belongs to the path, not to the entry: entries with different parents share the
    // one kept in the list.
    CAssetPtr asset = item->asset;
    if (asset.IsNull())
    {
        // The item's path is kept relative to its root, whose text prefixes
        // it; a listing's find data or a query's row makes the asset when
        // the owner is the folder that holds the item.
        const DirEntryRefCountPtr root = record->GetRootEntry();
        const CAsset* rootAsset = root.IsNull() ? nullptr : root->GetAsset();
        const CAsset* ownerAsset = owner->GetAsset();
        const auto slash = relative.find_last_of(u'/');
        const std::u16string_view folderPart =
            slash == std::u16string::npos ? std::u16string_view() : std::u16string_view(relative).substr(0, slash);
        // The item is the found name right in the owner's folder.
        const auto heldByOwner = [&] {
            // Needs rootAsset and findData set, which the order of the branches below ensures. For
            // "a/b.txt" the owner must be the folder "a" of this root and the find data must name
            // "b.txt". An owner elsewhere, such as a fixed root shown above its real folder, would
            // give the asset a wrong path.
            return ownerAsset && (ownerAsset == rootAsset || ownerAsset->SharesRootTextWith(*rootAsset)) &&
                   ownerAsset->RelativePathIs(folderPart) &&
                   relative.compare(slash == std::u16string::npos ? 0 : slash + 1, std::u16string::npos,
                                    findData->cFileName) == 0;
        };
        bool findDataTaken = false;
        // Without the root's asset there is no text to prefix, so the asset gets the whole path.
        if (!rootAsset)
        {
            const std::u16string full = pathutil::JoinPath<char16_t>(record->rootPath, relative);
            asset.Reset(new CAsset(full.c_str(), owner, {}, dataManager, /*isFolder=*/false, /*online=*/false));
        }
        else if (row && *row)
            asset.Reset(new CAsset(std::move(*row), owner, root, dataManager, /*online=*/false));
        else if (findData && heldByOwner())
        {
            asset.Reset(new CAsset(*findData, owner, root, dataManager, /*online=*/false));
            findDataTaken = true; // the asset made from it has taken it
        }
        else
            asset.Reset(new CAsset(relative.c_str(), owner, root, dataManager, /*isFolder=*/false, /*online=*/false));
        // An asset built from the path or from a row still has to be given the listing's facts.
        if (findData && !findDataTaken)
            asset->SetFindData(*findData);
    }
    ItemIDListHolder copy;
    if (list && !list->IsEmpty())
    {
        copy.data = new BYTE[list->size];
        std::copy(list->data, list->data + list->size, copy.data);
        copy.size = list->size;
        copy.owned = TRUE;
    }
    // A private entry is built here but not finished: MakeFoundEntry calls FinishSetup once
    // DirEntryLock is released. Either kind inherits the owner's root tag.
    CDirEntry* made = makePrivate ? new CPrivateFolderDirEntry(asset, &copy, owner, dataManager, owner->GetRootTag(),
                                                               kind, GetDirEntryLock())
                                  : new CDirEntry(asset, &copy, owner, dataManager, owner->GetRootTag(), kind,
                                                  GetDirEntryLock());
    DirEntryRefCountPtr entry(made);
    // The first entry brings the asset into the list; later ones find it there.
    if (item->asset.IsNull())
        item->asset = asset;
    item->entries.push_back(entry);
    emptyPlace.record = nullptr;
    return entry;
}

// Gives the parent of a root that was asked for without one. Lookup calls it under DirEntryLock,
// which also covers the drive list read here. A null answer means that no rule fits, and then no
// root is made.
DirEntryRefCountPtr CFolderFactory::ParentByRule(const std::u16string& path)
{
    if (IsOnlinePath(path))
        return {};
    if (IsNetworkPath(path))
    {
        // A bare "//server" hangs below the network, anything deeper below its server.
        auto slash = path.find(u'/', 2);
        if (slash == std::u16string::npos)
            return fixedRoots[Network];
        return Lookup(path.substr(0, slash), {}, nullptr, nullptr, 0, 0);
    }
    if (!path.empty() && path[0] == u'/')
    {
        bool isDrive = false;
        for (const auto& root : driveRoots)
            if (root == path)
                isDrive = true;
        if (isDrive)
            return fixedRoots[Computer];
        auto slash = path.find_last_of(u'/');
        // "/a/b" goes to "/a". For "/a" the slash is at 0, where the cut would leave an empty
        // text, so "/" is named instead.
        return Lookup(slash == 0 ? std::u16string(u"/") : path.substr(0, slash), {}, nullptr, nullptr, 0, 0);
    }
    // An unmounted volume hangs below Computer too.
    if (path.rfind(u"<unmounted [", 0) == 0 || path.rfind(u"<Unmounted [", 0) == 0)
        return fixedRoots[Computer];
    // A catalogued disc hangs below the offline media.
    if (path.find(u'/') == std::u16string::npos && dataManager && dataManager->IsShelfDiscName(path.c_str()))
        return fixedRoots[OfflineMedia];
    return {};
}

DirEntryRefCountPtr CFolderFactory::GetEntryForName(const WCHAR* path) { return GetEntry(path, {}, nullptr, nullptr, 0); }

DirEntryRefCountPtr CFolderFactory::GetEntryForItemIDList(const ItemIDListHolder* list,
                                                          const DirEntryRefCountPtr& parent)
{
    // The list gives the path, and is handed on so that a newly made entry can keep a copy of it.
    CWideString path = ItemIDListToPath(list);
    if (path.GetLength() == 0)
        return {};
    return GetEntry(path.GetText(), parent, list, nullptr, 0);
}

DirEntryRefCountPtr CFolderFactory::GetEntryFromFindData(const WIN32_FIND_DATAW& findData,
                                                         const DirEntryRefCountPtr& parent)
{
    // The parent is needed twice: its path is joined with the found name, and the entry is looked
    // up as its child.
    if (parent.IsNull())
        return {};
    const std::u16string path =
        pathutil::JoinPath<char16_t>(Text(parent->GetPath(FALSE).GetText()), findData.cFileName);
    return GetEntry(path.c_str(), parent, nullptr, &findData, 0);
}

// With root "/mnt/usb", "/mnt/usb/a" leaves "/a" and then "a". With root "/", "/a" leaves "a" at
// once, hence the test before the slash is erased. The root itself gives an empty text.
std::u16string CFolderFactory::RelativePathIn(const CRootInfo* record, const WCHAR* path)
{
    std::u16string full = Text(path);
    std::u16string relative;
    const std::u16string& root = record->rootPath;
    if (full.size() > root.size() && full.compare(0, root.size(), root) == 0)
    {
        relative = full.substr(root.size());
        if (!relative.empty() && relative[0] == u'/')
            relative.erase(0, 1);
    }
    return relative;
}

// The way for listings, which know the record already: the path isn't split again, and
// parentRelative, if given, spares working out the parent's place for each item. A private request
// passes over ordinary entries of the same path and makes its own.
DirEntryRefCountPtr CFolderFactory::MakeFoundEntry(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                   const DirEntryRefCountPtr& parent,
                                                   const std::u16string* parentRelative, bool makePrivate)
{
    if (!record || parent.IsNull())
        return {};
    std::u16string relative =
        parentRelative ? *parentRelative : RelativePathIn(record, parent->GetPath(FALSE).GetText());
    if (!relative.empty())
        relative += u'/';
    relative += findData.cFileName;
    // The 1 is the slash between root and relative part. The sum must stay below MAX_PATH to leave
    // room for the closing null.
    if (record->rootPath.size() + 1 + relative.size() >= MAX_PATH)
        return {};
    bool found = false;
    DirEntryRefCountPtr entry;
    {
        DirEntryLock lock;
        entry = LookupRelative(record, relative, parent, nullptr, &findData, 0, &found, nullptr, makePrivate);
    }
    if (entry.IsNull())
        return {};
    // Both follow-ups run outside DirEntryLock. An entry that existed takes the new find data; a
    // private one made just now finishes its set-up, which one found in the cache has behind it.
    if (found)
    {
        if (entry->GetAsset())
            entry->GetAsset()->SetFindData(findData);
    }
    else if (makePrivate)
    {
        if (auto* made = dynamic_cast<CPrivateFolderDirEntry*>(entry.Get()))
            made->FinishSetup();
    }
    return entry;
}

DirEntryRefCountPtr CFolderFactory::MakeEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                          const DirEntryRefCountPtr& parent,
                                                          const std::u16string* parentRelative)
{
    return MakeFoundEntry(record, findData, parent, parentRelative, /*makePrivate=*/false);
}

DirEntryRefCountPtr CFolderFactory::MakePrivateEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                                 const DirEntryRefCountPtr& parent)
{
    return MakeFoundEntry(record, findData, parent, nullptr, /*makePrivate=*/true);
}

DirEntryRefCountPtr CFolderFactory::GetOnlineEntry(const WCHAR* path)
{
    std::u16string p = Text(path);
    // Refuses ordinary paths, so this way can't make an entry outside the online root.
    if (!IsOnlinePath(p) || p.size() > kMaxOnlinePath)
        return {};
    return GetEntry(path, {}, nullptr, nullptr, 0);
}

// Finds the root's path in three steps: from the parent, from a record idMap knows, or from the
// catalog, matched with the mounted volumes. The parent serves for its path alone; the entry is
// then looked up without it and hangs below the folder that holds it on the disk.
DirEntryRefCountPtr CFolderFactory::GetEntryForCatalogRoot(INT64 rootId, const WCHAR* relativePath,
                                                           const DirEntryRefCountPtr& parent)
{
    std::u16string relative = Text(relativePath);
    if (relative.size() > MAX_PATH)
        return {};
    std::u16string rootPath;
    if (!parent.IsNull())
    {
        rootPath = Text(parent->GetPath(FALSE).GetText());
    }
    else
    {
        if (rootId == 0)
            return {};
        {
            DirEntryLock lock;
            auto it = idMap.find(rootId);
            if (it != idMap.end())
                rootPath = Text(it->second->GetRootEntry()->GetPath(FALSE).GetText());
        }
        // No record carries this id yet. Remote roots and shelf discs are named by their stored
        // path; other volumes have to be looked for, since they may be mounted elsewhere by now.
        if (rootPath.empty())
        {
            CEntryFolderRootRec stored;
            if (!dataManager || !dataManager->GetCatalogRootByID(rootId, stored))
                return {};
            std::u16string type = Text(stored.rootType.GetText());
            std::u16string mountedAt;
            if (type == u"Remote" || type == u"ShelfDisc")
            {
                rootPath = Text(stored.systemPath.GetText());
            }
            else
            {
                // The list is renewed and then copied, so that the volumes, which can be slow to
                // answer, are read without DirEntryLock.
                RefreshDrives();
                std::vector<std::u16string> roots;
                {
                    DirEntryLock lock;
                    roots = driveRoots;
                }
                for (const auto& root : roots)
                {
                    DWORD serial = 0;
                    // The volume's root needs a closing slash, which "/" has already. A serial of
                    // 0 can't tell volumes apart and is passed over.
                    if (!GetVolumeInformationW((root == u"/" ? root : root + u"/").c_str(), nullptr, 0, &serial,
                                               nullptr, nullptr, nullptr, 0) ||
                        serial == 0)
                        continue;
                    WCHAR id[16];
                    // The same form FillRootRecord gives discId: serial 0x1234ABCD becomes
                    // "1234ABCD".
                    swprintf_s(id, 16, u"%08X", serial);
                    if (stored.discId == id)
                    {
                        mountedAt = root;
                        break;
                    }
                }
                rootPath = mountedAt.empty() ? UnmountedName(rootId) : mountedAt;
            }
            DirEntryLock lock;
            // A name made for an unmounted volume is its own key in lower case. A real path goes
            // through RootKeyOf, so that it meets the record that other look-ups of it use.
            std::u16string key = mountedAt.empty() && type != u"Remote" && type != u"ShelfDisc"
                                     ? pathutil::LowerCase(rootPath)
                                     : RootKeyOf(rootPath);
            CRootInfo* record = FindRecord(key);
            if (!record)
            {
                MakeRoot(key, rootPath, fixedRoots[Computer], 0, nullptr);
                record = FindRecord(key);
            }
            // With the catalog's facts in place and rootPending cleared, GetRootID answers from
            // the record, and idMap finds it next time.
            record->folderRoot = stored;
            record->rootPending = 0;
            idMap[rootId] = record;
        }
    }
    rootPath = pathutil::WithoutTrailingSlash(rootPath);
    if (relative.empty())
        return GetEntry(rootPath.c_str(), {}, nullptr, nullptr, 0);
    return GetEntry(pathutil::JoinPath<char16_t>(rootPath, relative).c_str(), {}, nullptr, nullptr, 0);
}

// ---- folder objects ----------------------------------------------------------------------------

void CFolderFactory::InheritDriveType(CRootInfo& record, const std::u16string& relative, const FolderRef& folder)
{
    auto* made = dynamic_cast<CFileFolder*>(folder.Get());
    // Leaves alone folders that aren't file folders or that know their type.
    if (!made || made->GetKnownDriveType() != 0)
        return;
    // The folder that holds it, of the same root record.
    const size_t slash = relative.find_last_of(u'/');
    // For "a/b" the holder is the cached folder "a", for "a" the root's own folder. If the holder
    // isn't cached or doesn't know its type, nothing is passed on.
    const FolderRef holder =
        slash == std::u16string::npos ? record.rootFolder : record.folderCache.Find(relative.substr(0, slash));
    const auto* parent = dynamic_cast<CFileFolder*>(holder.Get());
    const UINT type = parent ? parent->GetKnownDriveType() : 0;
    if (type == 0)
        return;
    // The folder checks at its first read that no other volume starts there.
    made->TakeHoldersDriveType(type);
}

// Gives the folder object behind an entry. The root's record must exist, as none is made here.
// Folders below the root live in the record's folder cache; the root's own is made once, and later
// calls get it whatever kind they name.
CVirtualFolderPtr CFolderFactory::GetFolder(const WCHAR* rootPath, const WCHAR* relativePath,
                                            const ItemIDListHolder* list, int entryKind,
                                            const DirEntryRefCountPtr& parent, BOOL isArchive, BOOL isPrivate)
{
    std::u16string key = RootKeyOf(pathutil::WithoutTrailingSlash(Text(rootPath)));
    std::u16string relative = Text(relativePath);
    DirEntryLock lock;
    CRootInfo* record = FindRecord(key);
    if (!record)
        return {};
    if (!relative.empty())
    {
        FolderRequest request;
        request.path = relative;
        request.entry = parent;
        request.list = list;
        request.archive = isArchive;
        request.rootKind = entryKind;
        request.isPrivate = isPrivate;
        FolderRef answer = record->folderCache.GetOrCreateFolder(request, dataManager);
        if (!answer.IsNull())
        {
            // An exclusion set before this folder object existed waits in the record and is handed
            // over now.
            record->TakeExclusionMark(relative, *answer.Get());
            InheritDriveType(*record, relative, answer);
        }
        return answer;
    }
    if (record->rootFolder.IsNull())
    {
        const int parentKind = parent.IsNull() ? FOLDER_INVALID : parent->GetFolderKind();
        switch (entryKind)
        {
        case 4:
            record->rootFolder.Reset(new CRootFolder(dataManager));
            break;
        case 13:
            record->rootFolder.Reset(new COnlineFolder(0, dataManager));
            break;
        case 5:
            record->rootFolder.Reset(new COfflineFolder(dataManager));
            break;
        case 8:
            record->rootFolder.Reset(new CPrivateFolderRoot(dataManager));
            break;
        case 2:
        case 3:
        case 14:
            // The shell-namespace roots (Computer, Network, Libraries): no
            // folder of the disk lists them.
            record->rootFolder.Reset(new CNullFolder(dataManager));
            break;
        default:
            // A root without a kind of its own is a shelf disc if it hangs below the offline media
            // or another disc, otherwise an ordinary folder of the disk.
            if (parentKind == FOLDER_OFFLINE || parentKind == FOLDER_SHELFDISC)
                record->rootFolder.Reset(new CShelfDisc(0, dataManager));
            else
                record->rootFolder.Reset(new CFileFolder(1, dataManager));
            break;
        }
        record->TakeExclusionMark(relative, *record->rootFolder.Get());
    }
    return record->rootFolder;
}

// Leads from a plain pointer back to the counted handle the caches hold, found by the entry's path
// and then by its address. The answer is null if the caches no longer hold that entry. The caller
// must know that the entry is still alive, since its path is read first.
DirEntryRefCountPtr CFolderFactory::HandleOf(CDirEntry* entry)
{
    if (!entry)
        return {};
    const Split split = SplitPath(pathutil::WithoutTrailingSlash(Text(entry->GetPath(FALSE).GetText())));
    DirEntryLock lock;
    CRootInfo* record = FindRecord(split.root);
    if (!record)
        return {};
    if (split.relative.empty())
    {
        // A root can have more than one entry, so each is compared.
        for (int i = 0; i < record->entries.GetCount(); ++i)
            if (record->entries.GetAt(i) == entry)
                return record->entries.GetAt(i);
        return {};
    }
    if (CRootEntryList* list = record->entryLists.Find(split.relative))
        for (const DirEntryRefCountPtr& e : list->entries)
            if (e == entry)
                return e;
    return {};
}

// Makes nothing. The lock ends with the call, so the pointer is good only until the root is
// dropped, for instance by OnItemDeleted or OnDriveChange.
CRootInfo* CFolderFactory::FindRootRecord(const WCHAR* rootPath)
{
    const std::u16string key = RootKeyOf(pathutil::WithoutTrailingSlash(Text(rootPath)));
    DirEntryLock lock;
    return FindRecord(key);
}

void CFolderFactory::ResetPrivateFolders()
{
    // Gathered under DirEntryLock, released outside it: a private folder
    // letting go of its archive takes the password cache's lock, which is
    // held while entry handles are copied (so never taken under DirEntryLock).
    std::vector<FolderRef> folders;
    {
        DirEntryLock lock;
        for (auto& [key, record] : pathMap)
            for (FolderRef& folder : record->folderCache.PrivateFolders())
                folders.push_back(std::move(folder));
    }
    for (FolderRef& folder : folders)
        folder->ReleaseCache();
}

CRootInfo* CFolderFactory::GetRootInfo(const WCHAR* rootPath)
{
    std::u16string key = RootKeyOf(pathutil::WithoutTrailingSlash(Text(rootPath)));
    {
        DirEntryLock lock;
        if (CRootInfo* record = FindRecord(key))
            return record;
    }
    // Looking up the root's entry makes its record. The lock was released meanwhile, so the record
    // is searched for again and can still be missing if no root could be made.
    GetEntry(rootPath, {}, nullptr, nullptr, 0);
    DirEntryLock lock;
    return FindRecord(key);
}

// ---- volumes and the catalog ------------------------------------------------------------------

BOOL CFolderFactory::FillRootRecord(const WCHAR* rootPath, CEntryFolderRootRec& out)
{
    std::u16string root = Text(rootPath);
    if (root.empty() || root.size() > MAX_PATH)
        return FALSE;
    const bool online = IsOnlinePath(root);
    UINT type;
    // Online and network paths are remote by their form; the system is not asked for them.
    if (online || IsNetworkPath(root))
        type = DRIVE_REMOTE;
    else
        type = GetDriveTypeW(root.c_str());
    const WCHAR* rootType = u"Local";
    if (type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR)
        rootType = u"Remote";
    else if (type == DRIVE_REMOVABLE)
        rootType = u"Removable";
    else if (type == DRIVE_CDROM)
        rootType = u"CD/DVD";
    WCHAR volumeName[32] = {}, fileSystem[32] = {};
    DWORD serial = 0;
    const std::u16string withSlash = pathutil::WithTrailingSlash(root);
    BOOL known = online ? FALSE
                        : GetVolumeInformationW(withSlash.c_str(), volumeName, 32, &serial, nullptr, nullptr,
                                                fileSystem, 32);
    // A drive without a medium has no facts to give. A fixed disk that can't be read still yields
    // a record, with an empty discId.
    if (!known && (type == DRIVE_CDROM || type == DRIVE_REMOVABLE))
        return FALSE; // no medium
    WCHAR discId[16] = {};
    // The online root has no volume to take a serial from, so it gets a fixed code.
    if (online)
        wcscpy_s(discId, 16, u"10231971");
    else if (known && (serial != 0 || type == DRIVE_REMOTE))
        swprintf_s(discId, 16, u"%08X", serial);
    out = CEntryFolderRootRec{};
    // Stays 0 until the catalog knows the root.
    out.rootId = 0;
    out.name = pathutil::WithoutTrailingSlash(root).c_str();
    out.systemPath = out.name;
    out.discId = discId;
    out.rootType = rootType;
    out.volumeName = volumeName;
    out.fileSystem = fileSystem;
    return TRUE;
}

// Gives a text that follows the volume rather than its mount point, such as "Local\1234ABCD". A
// remote drive is named by its remote name in place of the serial.
std::u16string CFolderFactory::VolumeKey(const WCHAR* driveRoot)
{
    std::u16string root = Text(driveRoot);
    if (root.empty())
        return {};
    root = pathutil::WithTrailingSlash(std::move(root));
    UINT type = GetDriveTypeW(root.c_str());
    const char16_t* rootType = type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR ? u"Remote"
                               : type == DRIVE_REMOVABLE                        ? u"Removable"
                               : type == DRIVE_CDROM                            ? u"CD/DVD"
                                                                                : u"Local";
    std::u16string key = rootType;
    key += u'\\';
    if (type == DRIVE_REMOTE)
    {
        key += win32::RemoteNameOf(root.c_str());
        return key;
    }
    // Starts at 0, so a volume that gives no serial ends in "00000000".
    DWORD serial = 0;
    GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    WCHAR text[16];
    swprintf_s(text, 16, u"%08X", serial);
    return key + text;
}

BOOL CFolderFactory::RegisterRootInCatalog(CEntryFolderRootRec& rec, BOOL create)
{
    // Without a disc code the catalog couldn't recognise the volume again.
    if (rec.discId.GetLength() == 0 || !dataManager)
        return FALSE;
    // The search works on a copy, so that the facts just read stay in rec. They are then written
    // over the stored row under the id found.
    CEntryFolderRootRec stored = rec;
    if (dataManager->FindCatalogRoot(stored))
    {
        rec.rootId = stored.rootId;
        dataManager->EditCatalogRoot(rec);
        return TRUE;
    }
    // Without create this only asks: an unknown root stays out of the catalog.
    if (!create)
        return FALSE;
    return dataManager->AddCatalogRoot(rec);
}

// Returns the catalog id of a root, settling it on first need. While rootPending is set, the id is
// still open: the volume is read, the catalog asked, and the result written back to the record.
// Later calls answer from the record at once. onNtfs is set to 1 but not cleared, so the caller
// has to set it beforehand.
INT64 CFolderFactory::GetRootID(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list,
                                int folderKind, BOOL create, int* onNtfs)
{
    (void)relativePath;
    (void)list;
    std::u16string root = pathutil::WithoutTrailingSlash(Text(rootPath));
    if (root.size() > MAX_PATH)
        return 0;
    std::u16string key = RootKeyOf(root);
    std::u16string volumeRoot;
    // The volume's facts read for an earlier folder serve while the mount
    // table stays as it was.
    const std::uint64_t mounts = win32::MountTableVersion();
    CEntryFolderRootRec filled;
    BOOL have = FALSE;
    {
        DirEntryLock lock;
        CRootInfo* record = FindRecord(key);
        if (!record)
            return 0;
        if (!record->rootPending)
        {
            if (onNtfs && _wcsicmp(record->folderRoot.fileSystem.GetText() ? record->folderRoot.fileSystem.GetText()
                                                                           : u"",
                                   u"NTFS") == 0)
                *onNtfs = 1;
            return record->folderRoot.rootId;
        }
        volumeRoot = record->rootPath;
        // A version of 0 means that nothing has been read yet. An equal version means that no
        // mount has changed since the facts were read.
        if (record->probedVolumeMounts != 0 && record->probedVolumeMounts == mounts)
        {
            filled = record->probedVolume;
            have = TRUE;
        }
    }
    if (folderKind == 4)
        return 0; // shelf discs are looked up by the disc code
    // The volume is read and the catalog asked without DirEntryLock: the
    // catalog may take its own locks and call back into the entries.
    const bool probedNow = !have;
    if (probedNow)
        have = FillRootRecord(volumeRoot.c_str(), filled);
    // Copied before registration writes an id into filled, so that the facts kept for later calls
    // carry none.
    const CEntryFolderRootRec facts = filled;
    if (have)
        RegisterRootInCatalog(filled, create);
    DirEntryLock lock;
    // The lock was released in between, so the record may be gone, or another thread may have
    // settled it.
    CRootInfo* record = FindRecord(key);
    if (!record)
        return 0;
    // mounts was read before the volume. If a mount changed during the reading, the stored version
    // is already out of date and the next call reads again.
    if (probedNow && have)
    {
        record->probedVolume = facts;
        record->probedVolumeMounts = mounts;
    }
    // Tested a second time: whoever settled the record first wins, and the id returned below is
    // the record's, not the one found here.
    if (record->rootPending && have)
    {
        // A root the catalog didn't take still needs an id of its own, so one is drawn from a
        // counter that runs downwards. Only ids above 0 enter idMap.
        if (create && filled.rootId == 0)
            filled.rootId = nextTempRootId--;
        record->folderRoot = filled;
        if (filled.rootId > 0)
            idMap[filled.rootId] = record;
        // A call that only asked and found nothing leaves the root pending, so that a later call
        // with create can still register it.
        if (create || filled.rootId != 0)
            record->rootPending = 0;
    }
    if (onNtfs && _wcsicmp(record->folderRoot.fileSystem.GetText() ? record->folderRoot.fileSystem.GetText() : u"",
                           u"NTFS") == 0)
        *onNtfs = 1;
    return record->folderRoot.rootId;
}

// ---- caches ---------------------------------------------------------------------------------

void CFolderFactory::OnEntryUnreferenced(CDirEntry* entry)
{
    if (!entry || !entry->GetAsset())
        return;
    std::u16string path = Text(entry->GetPath(FALSE).GetText());
    Split split = SplitPath(path);
    // A root's entries belong to its record and stay until that is dropped.
    if (split.relative.empty())
        return;
    DirEntryRefCountPtr dropped;
    {
        DirEntryLock lock;
        CRootInfo* record = FindRecord(split.root);
        if (!record)
            return;
        // The unique id picks the entry out, since the list for this path can hold others with
        // different parents.
        record->entryLists.RemoveEntry(split.relative, entry->GetUniqueID(), dropped);
        // The cache's handle was the last one: releasing it deletes the entry.
        dropped.Release();
    }
}

// Takes path and id instead of a handle, as the last one is going. By the time the locks are held,
// the path may have a newer interface record, which the comparison of ids spares.
void CFolderFactory::OnInterfaceEntryUnreferenced(const WCHAR* path, LONG uniqueId)
{
    const Split split = SplitPath(Text(path));
    // Declared ahead of the locks, so the handles in it are let go of after both are released.
    CDirRefTable dropped;
    {
        // The interface lock comes before DirEntryLock here, in GetInterfaceEntry and in
        // OnItemDeleted. The opposite order in one place could leave two threads waiting for each
        // other.
        win32::SectionLock interfaceLock(InterfaceEntryLock());
        DirEntryLock lock;
        CRootInfo* record = FindRecord(split.root);
        if (!record)
            return;
        CRootInterfaceStore::Record* found = record->interfaceRecords.Find(split.relative);
        if (found && !found->entry.IsNull() && found->entry->GetUniqueID() == uniqueId)
            record->interfaceRecords.Remove(split.relative, &dropped);
    }
}

// Looks for a ready handle first, then makes the entry with neither lock held, since that can take
// long and involve other locks.
CIDirEntryRefCountPtr CFolderFactory::GetInterfaceEntry(const WCHAR* path, DWORD flags)
{
    const std::u16string p = Text(path);
    if (p.empty() || p.size() > MAX_PATH)
        return {};
    const Split split = SplitPath(pathutil::WithoutTrailingSlash(p));
    {
        win32::SectionLock interfaceLock(InterfaceEntryLock());
        DirEntryLock lock;
        if (CRootInfo* record = FindRecord(split.root))
            if (CRootInterfaceStore::Record* found = record->interfaceRecords.Find(split.relative))
                return found->handle;
    }
    DirEntryRefCountPtr entry = GetEntry(path, {}, nullptr, nullptr, flags);
    if (entry.IsNull())
        return {};
    win32::SectionLock interfaceLock(InterfaceEntryLock());
    DirEntryLock lock;
    CRootInfo* record = FindRecord(split.root);
    if (!record)
        return {};
    // Another thread may have added the handle while the entry was made; that one is used, so a
    // path has a single interface record.
    if (CRootInterfaceStore::Record* found = record->interfaceRecords.Find(split.relative))
        return found->handle;
    return record->interfaceRecords.Add(split.relative, 0, entry)->handle;
}

// Asks the caches alone and makes nothing: TRUE means that the root, or an entry list for the
// path, is on record, not that the path exists on the disk.
BOOL CFolderFactory::IsKnownPath(const WCHAR* path)
{
    const Split split = SplitPath(pathutil::WithoutTrailingSlash(Text(path)));
    DirEntryLock lock;
    CRootInfo* record = FindRecord(split.root);
    if (!record)
        return FALSE;
    return split.relative.empty() || record->entryLists.Find(split.relative) != nullptr;
}

void CFolderFactory::OnItemRenamed(const DirEntryRefCountPtr& entry, const WCHAR* oldPath, const WCHAR* newPath,
                                   DWORD)
{
    Split from = SplitPath(pathutil::WithoutTrailingSlash(Text(oldPath)));
    Split to = SplitPath(pathutil::WithoutTrailingSlash(Text(newPath)));
    // Outlives both locks, so the handles gathered in it go after these are released.
    CDirRefTable moved;
    // Lets one rename run at a time. It is taken before DirEntryLock, and that order must be kept.
    EnterCriticalSection(&renameLock);
    {
        DirEntryLock lock;
        CRootInfo* record = FindRecord(from.root);
        if (record)
        {
            if (!from.relative.empty())
            {
                CRootEntryListStore::RenameRequest request;
                request.oldPath = from.relative;
                // Empty when the target lies in another root, whose paths this record can't hold.
                request.newPath = to.root == from.root ? to.relative : std::u16string();
                const std::size_t slash = to.relative.find_last_of(u'/');
                // The last component: "a/b.txt" gives "b.txt", and a text without a slash is taken
                // whole.
                request.newName = slash == std::u16string::npos ? to.relative : to.relative.substr(slash + 1);
                request.renamed = entry;
                request.out = &moved;
                record->RenamePath(request);
            }
            else
            {
                if (!entry.IsNull())
                    entry->SetPath(Text(newPath).c_str());
                // A renamed root keeps its record and so its caches; just its path and key change.
                // The old key is erased first: if both keys are equal, erasing it afterwards would
                // remove the new place.
                pathMap.erase(from.root);
                record->rootPath = pathutil::WithoutTrailingSlash(Text(newPath));
                pathMap[RootKeyOf(record->rootPath).empty() ? pathutil::LowerCase(record->rootPath) : to.root] = record;
            }
        }
    }
    LeaveCriticalSection(&renameLock);
}

// For an item below a root, its entries and everything under it go into the table and its
// interface records are dropped. For a root, the whole record goes. A null table is allowed in the
// second case and means that nobody wants the root's entries.
void CFolderFactory::OnItemDeleted(const WCHAR* path, CDirRefTable* table, BOOL dropFolders)
{
    Split split = SplitPath(pathutil::WithoutTrailingSlash(Text(path)));
    CRootInfo* gone = nullptr;
    {
        win32::SectionLock interfaceLock(InterfaceEntryLock());
        DirEntryLock lock;
        CRootInfo* record = FindRecord(split.root);
        if (!record)
            return;
        if (!split.relative.empty())
        {
            record->entryLists.TakeUnder(split.relative, table);
            CDirRefTable interfaces;
            record->interfaceRecords.Invalidate(split.relative, &interfaces);
            if (dropFolders)
                record->folderCache.RemoveUnder(split.relative);
            return;
        }
        // Taken out of both maps before it is deleted, since idMap may hold the same pointer under
        // its id.
        pathMap.erase(split.root);
        for (auto it = idMap.begin(); it != idMap.end();)
            it = it->second == record ? idMap.erase(it) : std::next(it);
        record->EmptyNameCache(table);
        // The table's handles keep the root's entries alive beyond the record.
        for (int i = 0; i < record->entries.GetCount(); ++i)
            if (table)
                table->Add(record->entries.GetAt(i));
        gone = record;
    }
    // The interface lock has been released by now. The record can't be found in the maps any more,
    // so the gap between the locks does no harm.
    DirEntryLock lock;
    delete gone;
}

void CFolderFactory::OnExclusionChanged(const WCHAR* rootPath, const WCHAR* relativePath, BOOL exclude)
{
    std::u16string key = RootKeyOf(pathutil::WithoutTrailingSlash(Text(rootPath)));
    const std::u16string relative = pathutil::WithoutTrailingSlash(Text(relativePath));
    // An empty text and a lone slash both mean the root, which the folder cache knows by the empty
    // path.
    const bool wholeRoot = relative.empty() || relative == u"/";
    // The root entry whose asset forgets its catalog row: a catalog row is
    // changed outside DirEntryLock.
    DirEntryRefCountPtr forgetting;
    {
        DirEntryLock lock;
        CRootInfo* record = FindRecord(key);
        if (!record)
            return;
        record->folderCache.SetExcludedState(wholeRoot ? std::u16string() : relative, exclude);
        if (wholeRoot && exclude)
        {
            // The handle is kept for the step after the lock. The mark under the empty path is
            // what GetFolder hands to the root's folder when it makes it.
            forgetting = record->GetRootEntry();
            record->MarkExcluded(u"");
        }
        else if (wholeRoot)
        {
            // A root included again drops a mark still waiting for its folder.
            record->excludedPaths.erase(u"");
        }
    }
    if (!forgetting.IsNull() && forgetting->GetAsset())
        forgetting->GetAsset()->DropCatalogData();
}

void CFolderFactory::CloseChildArchive(const WCHAR* rootPath, const WCHAR* relativePath)
{
    std::u16string key = RootKeyOf(pathutil::WithoutTrailingSlash(Text(rootPath)));
    FolderRef folder;
    {
        DirEntryLock lock;
        CRootInfo* record = FindRecord(key);
        if (!record)
            return;
        // The handle keeps the folder alive after the lock is released, so that Close can run
        // without it.
        folder = record->folderCache.Find(Text(relativePath));
    }
    if (!folder.IsNull())
        folder->Close();
}

void CFolderFactory::CloseAllArchives()
{
    DirEntryLock lock;
    for (auto& [key, record] : pathMap)
        record->folderCache.CloseAll();
}

// ---- drives and media ----------------------------------------------------------------------

void CFolderFactory::DropRecord(CRootInfo* record, CDirRefTable* table)
{
    // Both maps are searched by record and not by key, because a caller may have erased the key or
    // may not know the id. The caller holds DirEntryLock and must not use the record afterwards.
    for (auto it = pathMap.begin(); it != pathMap.end();)
        it = it->second == record ? pathMap.erase(it) : std::next(it);
    for (auto it = idMap.begin(); it != idMap.end();)
        it = it->second == record ? idMap.erase(it) : std::next(it);
    record->EmptyNameCache(table);
    // The handles are copied before the record goes, so a caller with a table decides when the
    // entries end.
    if (table)
        for (int i = 0; i < record->entries.GetCount(); ++i)
            table->Add(record->entries.GetAt(i));
    delete record;
}

// A volume known to the catalog (id above 0) keeps its record under its unmounted name, so entries
// already handed out stay valid and MountUnmountedRecord can bring it back. Any other record is
// dropped, and the null answer tells the caller so.
DirEntryRefCountPtr CFolderFactory::UnmountRecord(const std::u16string& driveKey)
{
    CDirRefTable dropped;
    DirEntryRefCountPtr answer;
    {
        DirEntryLock lock;
        CRootInfo* record = FindRecord(driveKey);
        if (!record)
            return {};
        // Only the key changes for a kept record; idMap still leads to it by the same id.
        pathMap.erase(driveKey);
        INT64 id = record->folderRoot.rootId;
        if (id > 0)
        {
            std::u16string name = UnmountedName(id);
            answer = record->GetRootEntry();
            answer->SetPath(name.c_str());
            // The display name belonged to the mounted drive.
            answer->SetDisplayName(nullptr);
            record->rootPath = name;
            record->folderRoot.name = name.c_str();
            record->folderRoot.systemPath = name.c_str();
            pathMap[pathutil::LowerCase(name)] = record;
            return answer;
        }
        DropRecord(record, &dropped);
    }
    return {};
}

// The way back from UnmountRecord. The drive is read, its catalog id found, and the record waiting
// under that id's unmounted name is given the drive's path. With id 12 it looks for "<unmounted
// [12]>". Null means that no such record waits, and the caller then makes an ordinary root.
DirEntryRefCountPtr CFolderFactory::MountUnmountedRecord(const std::u16string& driveKey,
                                                         const std::u16string& driveRoot)
{
    CEntryFolderRootRec filled;
    if (!FillRootRecord(driveRoot.c_str(), filled) || !dataManager)
        return {};
    CEntryFolderRootRec stored = filled;
    if (filled.discId.GetLength() == 0 || !dataManager->FindCatalogRoot(stored) || stored.rootId == 0)
        return {};
    // Taken only now: reading the volume and asking the catalog are done without it.
    DirEntryLock lock;
    CRootInfo* record = FindRecord(pathutil::LowerCase(UnmountedName(stored.rootId)));
    if (!record)
        return {};
    pathMap.erase(pathutil::LowerCase(UnmountedName(stored.rootId)));
    DirEntryRefCountPtr entry = record->GetRootEntry();
    entry->SetPath(driveRoot.c_str());
    entry->SetDisplayName(nullptr);
    record->rootPath = driveRoot;
    record->folderRoot.name = driveRoot.c_str();
    record->folderRoot.systemPath = driveRoot.c_str();
    // A record already under the drive's key must be dropped before the key is given away, as
    // nothing would lead to it afterwards.
    if (CRootInfo* old = FindRecord(driveKey); old && old != record)
    {
        CDirRefTable ignored;
        DropRecord(old, &ignored);
    }
    pathMap[driveKey] = record;
    return entry;
}

// The drive's path without its slash serves directly as the key. RootKeyOf would not do for a
// removed drive: once it is off the list, "/mnt/usb" would belong to "/".
DirEntryRefCountPtr CFolderFactory::OnDriveChange(LONG event, const WCHAR* driveRootText)
{
    std::u16string driveRoot = pathutil::WithoutTrailingSlash(Text(driveRootText));
    if (driveRoot.empty())
        return {};
    // Has to come first, since the look-ups below split the path by the new drive list.
    RefreshDrives();
    if (event == SHCNE_DRIVEADD)
    {
        // A volume seen before returns with its old record, and so with its entries.
        DirEntryRefCountPtr mounted = MountUnmountedRecord(driveRoot, driveRoot);
        if (!mounted.IsNull())
            return mounted;
        {
            // An older record under this path is dropped, so the new drive starts with empty
            // caches. The table is declared before the lock and is emptied after it is released.
            CDirRefTable dropped;
            DirEntryLock lock;
            if (CRootInfo* old = FindRecord(driveRoot))
                DropRecord(old, &dropped);
        }
        return GetEntry(driveRoot.c_str(), fixedRoots[Computer], nullptr, nullptr, 0);
    }
    if (event == SHCNE_DRIVEREMOVED)
    {
        DirEntryRefCountPtr unmounted = UnmountRecord(driveRoot);
        if (!unmounted.IsNull())
            return unmounted;
        // Once the source no longer lists the drive, its path is an ordinary folder: "/mnt/usb" is
        // looked up as "mnt/usb" below "/".
        return GetEntry(driveRoot.c_str(), {}, nullptr, nullptr, 0);
    }
    return {};
}

// Here the drive stays and its medium changes. Other events give null before anything is touched.
DirEntryRefCountPtr CFolderFactory::OnMediaChange(LONG event, const WCHAR* driveRootText, CDirRefTable* table)
{
    if (event != SHCNE_MEDIAINSERTED && event != SHCNE_MEDIAREMOVED)
        return {};
    std::u16string driveRoot = pathutil::WithoutTrailingSlash(Text(driveRootText));
    if (driveRoot.empty())
        return {};
    RefreshDrives();
    {
        // The table takes the root's entry before UnmountRecord renames or drops it, so the caller
        // can still tell which entry changed.
        DirEntryLock lock;
        if (CRootInfo* record = FindRecord(driveRoot); record && table)
            table->Add(record->GetRootEntry());
    }
    // Done for both events: the record of the medium that was there gives up the drive's key
    // before a new one can take it.
    UnmountRecord(driveRoot);
    if (event == SHCNE_MEDIAINSERTED)
    {
        DirEntryRefCountPtr mounted = MountUnmountedRecord(driveRoot, driveRoot);
        if (!mounted.IsNull())
            return mounted;
    }
    // The key is free now, so this makes a new entry for the drive, without the caches of the
    // former medium.
    return GetEntry(driveRoot.c_str(), {}, nullptr, nullptr, 0);
}
