#include "Common/foundation/PathUtil.h"
#include "Common/plugins/PlugInManager.h"

#include "Common/plugins/Quarantine.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The kinds in cache-key order, which is also the order in which the kinds
// of one file are tried.
enum KindIndex
{
    kArchives,
    kCommands,
    kDevices,
    kDecoders,
    kEncoders,
    kPanes,
    kAll
};
const int kindBits[6] = {PLUGIN_ARCHIVES, PLUGIN_COMMANDS, PLUGIN_DEVICES,
                         PLUGIN_DECODERS, PLUGIN_ENCODERS, PLUGIN_PANES};
const WCHAR* const cacheKeyNames[6] = {u"InfoCache\\AMP", u"InfoCache\\CXP", u"InfoCache\\DCP",
                                       u"InfoCache\\IDP", u"InfoCache\\IEP", u"InfoCache\\PXP"};

// Table versions come from one counter, so that a snapshot kept from a
// manager never matches another made later at the same address.
std::atomic<std::uint64_t> nextTableVersion{0};
std::uint64_t NewTableVersion()
{
    return nextTableVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Holds one table semaphore for a scope.
class Held
{
public:
    explicit Held(CSemaphore& s) : semaphore(s) { semaphore.Lock(); }
    ~Held() { semaphore.Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    CSemaphore& semaphore;
};

std::u16string LastComponent(const std::u16string& path)
{
    std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string WithSlash(std::u16string folder)
{
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    return folder;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    return WithSlash(folder) + name;
}

// Fixed version compared field by field; a file with a version counts as
// newer than one without.
bool IsNewer(const std::u16string& candidate, const std::u16string& stored)
{
    PlugInFileVersion a, b;
    bool hasA = GetPlugInFileVersion(candidate.c_str(), a);
    bool hasB = GetPlugInFileVersion(stored.c_str(), b);
    if (!hasA)
        return false;
    if (!hasB)
        return true;
    const WORD x[4] = {a.major, a.minor, a.build, a.revision};
    const WORD y[4] = {b.major, b.minor, b.build, b.revision};
    for (int i = 0; i < 4; ++i)
        if (x[i] != y[i])
            return x[i] > y[i];
    return false;
}

// A folder named by a setting is used only when nobody but its owner (the
// user or root) can change what is in it.
bool IsTrustedFolder(const std::u16string& folder)
{
    struct stat st;
    if (::stat(win32::Utf16ToUtf8(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder of the running program.
std::u16string ModuleFolder()
{
    WCHAR file[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, file, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::u16string();
    std::u16string path(file, n);
    std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

// A string value of at most 260 characters; empty when missing.
std::u16string ReadFolderValue(HKEY root, LPCWSTR subKey, LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::u16string();
    WCHAR buffer[MAX_PATH + 1] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::u16string();
    buffer[std::min<DWORD>(size / sizeof(WCHAR), MAX_PATH)] = 0;
    return std::u16string(buffer);
}

template <class Kind> void DeletePlugIn(Kind* p)
{
    delete p;
}

void CopyPath(WCHAR (&path)[MAX_PATH], const std::u16string& text)
{
    std::size_t n = std::min<std::size_t>(text.size(), MAX_PATH - 1);
    std::copy(text.begin(), text.begin() + n, path);
    path[n] = 0;
}

INT_PTR LoadingDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
} // namespace

CPlugInManager& GetPlugInManager()
{
    // Never destroyed: the program closes it at exit, while the registry and
    // the window system it uses still exist.
    static CPlugInManager* manager = new CPlugInManager();
    return *manager;
}

CPlugInManager::CPlugInManager()
    : archiveTable(32, &DeletePlugIn<AM_PlugIn>), commandTable(32, &DeletePlugIn<CX_PlugIn>),
      deviceTable(32, &DeletePlugIn<DC_PlugIn>), decoderTable(32, &DeletePlugIn<ID_PlugIn>),
      paneTable(32, &DeletePlugIn<PX_PlugIn>), encoderTable(32, &DeletePlugIn<IE_PlugIn>)
{
    for (std::atomic<std::uint64_t>& version : tableVersions)
        version.store(NewTableVersion());
    archiveTable.SetOwnsItems(1);
    commandTable.SetOwnsItems(1);
    deviceTable.SetOwnsItems(1);
    decoderTable.SetOwnsItems(1);
    paneTable.SetOwnsItems(1);
    encoderTable.SetOwnsItems(1);
    programFolder = ModuleFolder();
}

CPlugInManager::~CPlugInManager()
{
    Close();
    for (CSemaphore& s : kindLocks)
        s.Close();
}

void CPlugInManager::SetProgramFolder(LPCWSTR folder)
{
    programFolder = pathutil::WithoutTrailingSlash<char16_t>(folder ? folder : u"");
}

void CPlugInManager::Initialize(const PlugInHostInfo& info)
{
    closed = false;
    // Values are read per user first, then per machine; written per machine,
    // or per user when the machine hive refuses.
    settingsKey = std::make_unique<CSettingsKey>(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE,
                                                 HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY);
    for (int k = 0; k < 6; ++k)
        cacheKeys[k] = std::make_unique<CSettingsKey>(*settingsKey, cacheKeyNames[k]);

    // The host block: names, flags and the two settings.
    InitializePlugInHost(info);
    resourceModule = info.resourceModule;
    PlugInHostBlock& host = GetPlugInHostBlock();
    DWORD size = 1;
    BYTE flag = 1;
    host.handleExceptions = settingsKey->QueryValue(u"HandleExceptions", &flag, &size) == ERROR_SUCCESS ? flag : 1;
    size = 1;
    flag = 0;
    host.ignoreFileExtension =
        settingsKey->QueryValue(u"IgnoreFileExtension", &flag, &size) == ERROR_SUCCESS ? flag : 0;

    // A fault reaction that asks for persistence saves every kind's records.
    pluginhooks::SetSaveAllCaches([this] { SaveAllPlugInInfo(PLUGIN_ALL_KINDS); });
    saveHookInstalled = true;

    // The plug-in folder: "PIFolderV2", else the program's folder.
    plugInFolder = programFolder;
    bool fromSetting = false;
    {
        DWORD bytes = 0;
        if (settingsKey->QueryValue(u"PIFolderV2", nullptr, &bytes) == ERROR_SUCCESS && bytes > 0)
        {
            std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1, 0);
            DWORD type = 0;
            if (settingsKey->QueryValueEx(u"PIFolderV2", &type, text.data(), &bytes) == ERROR_SUCCESS &&
                type == REG_SZ)
            {
                std::u16string value(text.data());
                if (value.size() > MAX_PATH)
                    value.resize(MAX_PATH);
                plugInFolder = value;
                fromSetting = true;
            }
        }
    }
    plugInFolder = WithSlash(plugInFolder);

    legacyPlugInFolder = ReadFolderValue(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\", u"PIFolder");
    if (legacyPlugInFolder.empty())
        legacyPlugInFolder =
            ReadFolderValue(HKEY_LOCAL_MACHINE, u"Software\\Vor Systems\\PlugIns\\", u"PIFolder");
    legacyPlugInFolder = WithSlash(legacyPlugInFolder);

    if (!programFolder.empty())
        AddFolder(JoinPath(programFolder, u"PlugIns").c_str(), 0, false);
    AddFolder(plugInFolder.c_str(), fromSetting ? 1 : 0, fromSetting);
    if (!legacyPlugInFolder.empty())
        AddFolder(legacyPlugInFolder.c_str(), 1, true);
}

void CPlugInManager::AddPlugInFolder(LPCWSTR path)
{
    AddFolder(path, 1, false);
}

void CPlugInManager::AddSettingsPlugInFolder(LPCWSTR path)
{
    AddFolder(path, 1, true);
}

void CPlugInManager::AddFolder(LPCWSTR path, int rank, bool fromSettings)
{
    if (!path || !*path)
        return;
    WCHAR full[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return;
    const std::u16string folder = pathutil::WithoutTrailingSlash(std::u16string(full, n));
    if (!win32::IsDirectoryPath(folder.c_str()))
        return;
    if (fromSettings && !IsTrustedFolder(folder))
    {
        pluginhooks::Trace("PIM: Ignoring folder " + win32::Utf16ToUtf8(folder) +
                            " : it may be changed by other users\n");
        return;
    }
    for (auto it = folders.begin(); it != folders.end(); ++it)
        if (it->path == folder)
        {
            if (it->rank <= rank)
                return;
            folders.erase(it);
            break;
        }
    Folder entry{rank, folder};
    auto at = std::upper_bound(folders.begin(), folders.end(), entry, [](const Folder& a, const Folder& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.path < b.path;
    });
    folders.insert(at, entry);
}

void CPlugInManager::CollectFiles(LPCWSTR pattern, std::vector<std::pair<std::u16string, std::u16string>>& out)
{
    std::map<std::u16string, std::u16string> found;
    for (const Folder& folder : folders)
    {
        std::u16string search = JoinPath(folder.path, pattern);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(search.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do
        {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            std::u16string name(data.cFileName);
            std::u16string full = JoinPath(folder.path, name);
            std::u16string key = win32::Utf16Lower(name);
            auto it = found.find(key);
            if (it == found.end())
                found.emplace(key, full);
            else if (IsNewer(full, it->second))
                it->second = full;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    out.assign(found.begin(), found.end());
}

int CPlugInManager::ScanPlugIns(int kindMask)
{
    int before = 0;
    {
        Held h(kindLocks[kAll]);
        before = allPlugIns.GetCount();
    }
    std::vector<std::pair<std::u16string, std::u16string>> files;
    CollectFiles(u"*.LPX", files);
    for (const auto& [key, path] : files)
        ProcessPlugInFile(kindMask, path.c_str());
    RenumberPlugInOrder();
    Held h(kindLocks[kAll]);
    return allPlugIns.GetCount() - before;
}

void CPlugInManager::AddFolderAndScan(int kindMask, LPCWSTR folder)
{
    AddPlugInFolder(folder);
    ScanPlugIns(kindMask);
}

bool CPlugInManager::ProcessFolderFile(int kindMask, LPCWSTR folder, LPCWSTR fileName)
{
    std::u16string path = JoinPath(folder ? folder : u"", fileName ? fileName : u"");
    return ProcessPlugInFile(kindMask, path.c_str());
}

bool CPlugInManager::HoldsFileName(int kindIndex, const std::u16string& fileName)
{
    auto holds = [&](auto& table) {
        Held h(kindLocks[kindIndex]);
        for (int i = 0; i < table.GetCount(); ++i)
            if (_wcsicmp(table.GetAt(i)->FileName().c_str(), fileName.c_str()) == 0)
                return true;
        return false;
    };
    switch (kindIndex)
    {
    case kArchives: return holds(archiveTable);
    case kCommands: return holds(commandTable);
    case kDevices: return holds(deviceTable);
    case kDecoders: return holds(decoderTable);
    case kEncoders: return holds(encoderTable);
    default: return holds(paneTable);
    }
}

template <class Kind>
Kind* CPlugInManager::NewKindObject(int kindIndex, LPCWSTR path, DWORD size, const FILETIME& time, bool forced,
                                   bool& fresh)
{
    Kind* p = new Kind();
    CopyPath(p->path, path);
    p->fileSize = size;
    p->fileTime = time;
    if (!forced && p->LoadInfoFromCache(*cacheKeys[kindIndex]))
        return p;
    // A damaged record may have set the flags before it failed: only a load
    // that succeeds now says the object has information.
    p->flags.fetch_and(static_cast<WORD>(~PIF_INFO));
    ShowLoadingWindow(p);
    int result = p->Load();
    if (result == PLUGIN_LOADED || result == PLUGIN_MISSING_ENTRY)
    {
        p->SaveInfoToCache(*cacheKeys[kindIndex]);
        fresh = true;
    }
    return p;
}

bool CPlugInManager::ProcessPlugInFile(int kindMask, LPCWSTR pathArgument)
{
    if (!pathArgument || !cacheKeys[0])
        return false;
    std::u16string path(pathArgument);
    if (IsObsoleteCratePlugIn(path.c_str()))
        return false;
    bool forced = NeedsFreshPlugInInfo(path.c_str());

    // A bare name, or a path that names no file, is looked up in the folders.
    if (path.find(u'/') == std::u16string::npos || !win32::PathExists(path.c_str()))
    {
        std::vector<std::pair<std::u16string, std::u16string>> files;
        std::u16string name = LastComponent(path);
        path.clear();
        if (!name.empty() && name.find_first_of(u"*?") == std::u16string::npos)
        {
            // Every file, so that the name matches without regard to case.
            CollectFiles(u"*", files);
            std::u16string key = win32::Utf16Lower(name);
            for (const auto& f : files)
                if (f.first == key)
                    path = f.second;
        }
        if (path.empty() || IsObsoleteCratePlugIn(path.c_str()))
            return false;
    }
    if (path.size() >= MAX_PATH)
        return false;

    WIN32_FILE_ATTRIBUTE_DATA data{};
    DWORD size = 0;
    FILETIME time{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    {
        size = data.nFileSizeLow;
        time = data.ftLastWriteTime;
    }

    const std::u16string fileName = LastComponent(path);
    bool fresh = false;
    PlugIn* made[6] = {};
    auto want = [&](int k) { return (kindMask & kindBits[k]) != 0 && !HoldsFileName(k, fileName); };
    if (want(kArchives))
        made[kArchives] = NewKindObject<AM_PlugIn>(kArchives, path.c_str(), size, time, forced, fresh);
    if (want(kCommands))
        made[kCommands] = NewKindObject<CX_PlugIn>(kCommands, path.c_str(), size, time, forced, fresh);
    if (want(kDevices))
        made[kDevices] = NewKindObject<DC_PlugIn>(kDevices, path.c_str(), size, time, forced, fresh);
    if (want(kDecoders))
        made[kDecoders] = NewKindObject<ID_PlugIn>(kDecoders, path.c_str(), size, time, forced, fresh);
    if (want(kEncoders))
        made[kEncoders] = NewKindObject<IE_PlugIn>(kEncoders, path.c_str(), size, time, forced, fresh);
    if (want(kPanes))
        made[kPanes] = NewKindObject<PX_PlugIn>(kPanes, path.c_str(), size, time, forced, fresh);

    // The file's version under its own key, when the library itself was asked.
    if (fresh)
    {
        PlugInFileVersion v;
        if (GetPlugInFileVersion(path.c_str(), v))
        {
            std::u16string title = fileName;
            std::size_t dot = title.find_last_of(u'.');
            if (dot != std::u16string::npos)
                title.resize(dot);
            char text[64];
            std::snprintf(text, sizeof text, "%d.%d.%d.%.4d", v.major, v.minor, v.build, v.revision);
            CSettingsKey versionKey(HKEY_CURRENT_USER, (std::u16string(PLUGIN_SETTINGS_KEY u"\\") + title).c_str());
            versionKey.SetStringNarrow(u"version", text);
        }
    }

    bool added = false;
    for (int k = 0; k < 6; ++k)
    {
        PlugIn* p = made[k];
        if (!p)
            continue;
        if (!(p->flags.load() & PIF_INFO))
        {
            delete p;
            continue;
        }
        const bool usable = (p->flags.load() & PIF_USABLE) != 0;
        switch (k)
        {
        case kArchives:
            AddArchivePlugIn(static_cast<AM_PlugIn*>(p));
            if (fresh && usable)
                newArchives.Add(static_cast<AM_PlugIn*>(p));
            break;
        case kCommands: AddCommandPlugIn(static_cast<CX_PlugIn*>(p)); break;
        case kDevices: AddDevicePlugIn(static_cast<DC_PlugIn*>(p)); break;
        case kDecoders:
            AddDecoderPlugIn(static_cast<ID_PlugIn*>(p));
            if (fresh && usable)
                newDecoders.Add(static_cast<ID_PlugIn*>(p));
            break;
        case kEncoders: AddEncoderPlugIn(static_cast<IE_PlugIn*>(p)); break;
        default: AddPanePlugIn(static_cast<PX_PlugIn*>(p)); break;
        }
        p->Unload();
        added = true;
    }
    return added;
}

// ---- snapshots and adding ----

namespace
{
// The table's version at the copy goes to `version` when asked for.
template <class T>
void Snapshot(CSemaphore& lock, STable<T>& source, STable<T>& destination,
              const std::atomic<std::uint64_t>* tableVersion = nullptr, std::uint64_t* version = nullptr)
{
    destination.SetOwnsItems(0);
    destination.RemoveAll();
    Held h(lock);
    if (tableVersion && version)
        *version = tableVersion->load(std::memory_order_relaxed);
    for (int i = 0; i < source.GetCount(); ++i)
    {
        T* p = source.GetAt(i);
        if (!p->retired)
            destination.InsertSorted(p);
    }
}

// An order value read outside the table semaphores: renumbering writes
// them under the semaphores, atomically, so this read never races it.
WORD OrderValueNow(PlugIn& p)
{
    return std::atomic_ref<WORD>(p.orderValue).load(std::memory_order_relaxed);
}

template <class T> bool OrdersHold(const PlugInSnapshot<T>& snapshot)
{
    for (std::size_t i = 0; i < snapshot.items.size(); ++i)
        if (OrderValueNow(*snapshot.items[i]) != snapshot.orders[i])
            return false;
    return true;
}

// The calling thread's kept snapshot of a table, made again when it is of
// another manager, of an older version of the table, or its order moved.
template <class T>
PlugInSnapshotPtr<T> KeptSnapshot(const CPlugInManager* owner, CSemaphore& lock, STable<T>& source,
                                  const std::atomic<std::uint64_t>& tableVersion)
{
    thread_local PlugInSnapshotPtr<T> kept;
    if (const PlugInSnapshot<T>* k = kept.get();
        k && k->owner == owner && k->version == tableVersion.load(std::memory_order_acquire) && OrdersHold(*k))
        return kept;
    auto made = std::make_shared<PlugInSnapshot<T>>();
    STable<T> sorted;
    Snapshot(lock, source, sorted, &tableVersion, &made->version);
    made->owner = owner;
    made->items.reserve(static_cast<std::size_t>(sorted.GetCount()));
    made->orders.reserve(static_cast<std::size_t>(sorted.GetCount()));
    for (int i = 0; i < sorted.GetCount(); ++i)
    {
        made->items.push_back(sorted.GetAt(i));
        made->orders.push_back(OrderValueNow(*sorted.GetAt(i)));
    }
    kept = std::move(made);
    return kept;
}
} // namespace

void CPlugInManager::TableChanged(int kindIndex)
{
    tableVersions[kindIndex].store(NewTableVersion(), std::memory_order_release);
}

PlugInSnapshotPtr<AM_PlugIn> CPlugInManager::KeptArchivePlugIns()
{
    return KeptSnapshot(this, kindLocks[kArchives], archiveTable, tableVersions[kArchives]);
}

PlugInSnapshotPtr<ID_PlugIn> CPlugInManager::KeptDecoderPlugIns()
{
    return KeptSnapshot(this, kindLocks[kDecoders], decoderTable, tableVersions[kDecoders]);
}

void CPlugInManager::CopyArchivePlugIns(ArchiveTable& d) { Snapshot(kindLocks[kArchives], archiveTable, d); }
void CPlugInManager::CopyCommandPlugIns(CommandTable& d) { Snapshot(kindLocks[kCommands], commandTable, d); }
void CPlugInManager::CopyDevicePlugIns(DeviceTable& d) { Snapshot(kindLocks[kDevices], deviceTable, d); }
void CPlugInManager::CopyDecoderPlugIns(DecoderTable& d) { Snapshot(kindLocks[kDecoders], decoderTable, d); }
void CPlugInManager::CopyEncoderPlugIns(EncoderTable& d) { Snapshot(kindLocks[kEncoders], encoderTable, d); }
void CPlugInManager::CopyPanePlugIns(PaneTable& d) { Snapshot(kindLocks[kPanes], paneTable, d); }
void CPlugInManager::CopyAllPlugIns(PlugInTable& d) { Snapshot(kindLocks[kAll], allPlugIns, d); }

namespace
{
// Adds to allPlugIns and to the kind's table, each under its semaphore with
// a new version.
template <class T>
void AddTo(CSemaphore (&locks)[7], std::atomic<std::uint64_t> (&versions)[7], PlugInTable& all, int kind,
           STable<T>& table, T* p)
{
    if (!p)
        return;
    {
        Held h(locks[kAll]);
        all.Add(p);
        versions[kAll].store(NewTableVersion(), std::memory_order_release);
    }
    Held h(locks[kind]);
    table.InsertSorted(p);
    versions[kind].store(NewTableVersion(), std::memory_order_release);
}
} // namespace

void CPlugInManager::AddArchivePlugIn(AM_PlugIn* p) { AddTo(kindLocks, tableVersions, allPlugIns, kArchives, archiveTable, p); }
void CPlugInManager::AddCommandPlugIn(CX_PlugIn* p) { AddTo(kindLocks, tableVersions, allPlugIns, kCommands, commandTable, p); }
void CPlugInManager::AddDevicePlugIn(DC_PlugIn* p) { AddTo(kindLocks, tableVersions, allPlugIns, kDevices, deviceTable, p); }
void CPlugInManager::AddDecoderPlugIn(ID_PlugIn* p) { AddTo(kindLocks, tableVersions, allPlugIns, kDecoders, decoderTable, p); }
void CPlugInManager::AddEncoderPlugIn(IE_PlugIn* p) { AddTo(kindLocks, tableVersions, allPlugIns, kEncoders, encoderTable, p); }
void CPlugInManager::AddPanePlugIn(PX_PlugIn* p) { AddTo(kindLocks, tableVersions, allPlugIns, kPanes, paneTable, p); }

void CPlugInManager::SortPlugInTables()
{
    auto sort = [&](int k, auto& table) {
        Held kind(kindLocks[k]);
        table.Sort();
        TableChanged(k);
    };
    sort(kArchives, archiveTable);
    sort(kDevices, deviceTable);
    sort(kDecoders, decoderTable);
    sort(kEncoders, encoderTable);
}

void CPlugInManager::ShiftOrderValues(int kindBit, PlugIn& moved, PlugIn& neighbour, int step)
{
    const int k = static_cast<int>(std::find(std::begin(kindBits), std::end(kindBits), kindBit) - std::begin(kindBits));
    if (k >= kAll)
        return;
    Held kind(kindLocks[k]);
    Held all(kindLocks[kAll]);
    std::atomic_ref<WORD> movedOrder(moved.orderValue), neighbourOrder(neighbour.orderValue);
    movedOrder.store(static_cast<WORD>(movedOrder.load(std::memory_order_relaxed) + step), std::memory_order_relaxed);
    neighbourOrder.store(static_cast<WORD>(neighbourOrder.load(std::memory_order_relaxed) - step),
                         std::memory_order_relaxed);
}

void CPlugInManager::RenumberPlugInOrder()
{
    // Each kind's values are written under its table's semaphore and that of
    // allPlugIns, whose snapshots sort by them too, with the kind's new
    // version in the same hold; lookups checking a kept snapshot outside the
    // semaphores read them atomically.
    auto write = [&](int k, auto& sorted, bool positions) {
        Held kind(kindLocks[k]);
        Held all(kindLocks[kAll]);
        for (int i = 0; i < sorted.GetCount(); ++i)
            std::atomic_ref<WORD>(sorted.GetAt(i)->orderValue)
                .store(positions ? static_cast<WORD>(i) : WORD{0x8000}, std::memory_order_relaxed);
        TableChanged(k);
    };
    ArchiveTable archives;
    CopyArchivePlugIns(archives);
    write(kArchives, archives, true);
    DecoderTable decoders;
    CopyDecoderPlugIns(decoders);
    write(kDecoders, decoders, true);
    EncoderTable encoders;
    CopyEncoderPlugIns(encoders);
    write(kEncoders, encoders, true);
    DeviceTable devices;
    CopyDevicePlugIns(devices);
    write(kDevices, devices, false);
    CommandTable commands;
    CopyCommandPlugIns(commands);
    write(kCommands, commands, false);
    PaneTable panes;
    CopyPanePlugIns(panes);
    write(kPanes, panes, false);
    // The order of allPlugIns' sorted snapshots may have moved.
    Held h(kindLocks[kAll]);
    TableChanged(kAll);
}

int CPlugInManager::LoadPlugInByFileName(LPCWSTR fileName)
{
    int result = -1;
    PlugInTable all;
    CopyAllPlugIns(all);
    for (int i = 0; i < all.GetCount(); ++i)
    {
        PlugIn* p = all.GetAt(i);
        if (_wcsicmp(p->FileName().c_str(), fileName) != 0)
            continue;
        result = 0;
        if (p->Load() != PLUGIN_LOADED)
            return -1;
    }
    return result;
}

namespace
{
void SetUsable(PlugIn* p, bool on)
{
    if (on)
        p->flags.fetch_or(PIF_USABLE);
    else
        p->flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
}
} // namespace

bool CPlugInManager::EnablePlugInsByFileName(LPCWSTR fileName)
{
    PlugInTable all;
    CopyAllPlugIns(all);
    for (int i = 0; i < all.GetCount(); ++i)
        if (_wcsicmp(all.GetAt(i)->FileName().c_str(), fileName) == 0)
            SetUsable(all.GetAt(i), true);
    SaveAllPlugInInfo(PLUGIN_ALL_KINDS);
    return true;
}

bool CPlugInManager::DisablePlugInsByFileName(LPCWSTR fileName)
{
    PlugInTable all;
    CopyAllPlugIns(all);
    for (int i = 0; i < all.GetCount(); ++i)
        if (_wcsicmp(all.GetAt(i)->FileName().c_str(), fileName) == 0)
            SetUsable(all.GetAt(i), false);
    SaveAllPlugInInfo(PLUGIN_ALL_KINDS);
    return true;
}

void CPlugInManager::DisableSupersededPlugIns(const SupersededPlugIn* pairs)
{
    PlugInTable all;
    CopyAllPlugIns(all);
    auto holds = [&](LPCWSTR name) {
        for (int i = 0; i < all.GetCount(); ++i)
            if (_wcsicmp(all.GetAt(i)->FileName().c_str(), name) == 0)
                return true;
        return false;
    };
    for (const SupersededPlugIn* pair = pairs; pair && pair->oldName && *pair->oldName; ++pair)
    {
        if (!pair->newName || !holds(pair->newName))
            continue;
        for (int i = 0; i < all.GetCount(); ++i)
            if (_wcsicmp(all.GetAt(i)->FileName().c_str(), pair->oldName) == 0)
                SetUsable(all.GetAt(i), false);
    }
    SaveAllPlugInInfo(PLUGIN_ALL_KINDS);
}

bool CPlugInManager::RetirePlugInFile(int kindMask, LPCWSTR nameOrPath)
{
    if (!nameOrPath)
        return false;
    PlugInTable all;
    CopyAllPlugIns(all);
    bool matched = false;
    for (int i = all.GetCount() - 1; i >= 0; --i)
    {
        PlugIn* p = all.GetAt(i);
        if (_wcsicmp(p->path, nameOrPath) != 0 && _wcsicmp(p->FileName().c_str(), nameOrPath) != 0)
            continue;
        p->retired = 1;
        matched = true;
        // The records are named by the full path; a bare name names none.
        DeleteCachedInfo(kindMask, p->path);
    }
    // Retired plug-ins leave the snapshots of every table that holds them.
    if (matched)
        for (int k = 0; k <= kAll; ++k)
        {
            Held h(kindLocks[k]);
            TableChanged(k);
        }
    DeleteCachedInfo(kindMask, nameOrPath);
    return matched;
}

// ---- the loading window ----

void CPlugInManager::ShowLoadingWindow(const PlugIn* plugIn)
{
    PlugInHostBlock& host = GetPlugInHostBlock();
    if (host.silent || !plugIn)
        return;
    HWND window = static_cast<HWND>(host.loadingWindow);
    if (!window)
    {
        window = CreateDialogParamW(resourceModule, MAKEINTRESOURCEW(6703), static_cast<HWND>(host.loadingWindowParent),
                                    LoadingDialogProc, 0);
        host.loadingWindowParent = nullptr;
        if (!window)
            return;
        host.loadingWindow = window;
        WCHAR format[257] = {};
        GetDlgItemTextW(window, 6722, format, 256);
        WCHAR text[257] = {};
        std::u16string product = win32::Utf8ToUtf16(host.productName);
        swprintf_s(text, 256, format, product.c_str());
        SetDlgItemTextW(window, 6722, text);
        HWND folderItem = GetDlgItem(window, 6727);
        if (folderItem)
            SetWindowLongPtrW(folderItem, GWL_STYLE, GetWindowLongPtrW(folderItem, GWL_STYLE) | SS_PATHELLIPSIS);
    }
    ShowWindow(window, SW_SHOW);
    std::u16string path(plugIn->path);
    std::u16string name = LastComponent(path);
    std::u16string folder = path.size() > name.size() ? path.substr(0, path.size() - name.size()) : std::u16string();
    SetDlgItemTextW(window, 6728, name.c_str());
    SetDlgItemTextW(window, 6727, folder.c_str());
    // No message loop runs during a scan: paint now.
    UpdateWindow(window);
}

void CPlugInManager::CloseLoadingWindow()
{
    PlugInHostBlock& host = GetPlugInHostBlock();
    if (host.loadingWindow)
        DestroyWindow(static_cast<HWND>(host.loadingWindow));
    host.loadingWindow = nullptr;
    host.loadingWindowParent = nullptr;
}

int CPlugInManager::SetLoadingWindowParent(HWND parent)
{
    ::SetLoadingWindowParent(parent);
    return 0;
}

void CPlugInManager::SetAutoQuarantine() { ::SetAutoQuarantine(); }
void CPlugInManager::ClearAutoQuarantine() { ::ClearAutoQuarantine(); }
void CPlugInManager::SetHandleExceptions(bool on) { ::SetHandleExceptions(on); }
void CPlugInManager::SetIgnoreFileExtension(bool on) { ::SetIgnoreFileExtension(on); }
bool CPlugInManager::GetIgnoreFileExtension() const { return GetPlugInHostBlock().ignoreFileExtension != 0; }

void CPlugInManager::GetPlugInFolder(LPWSTR buffer) const
{
    std::size_t n = std::min<std::size_t>(plugInFolder.size(), MAX_PATH - 1);
    std::copy(plugInFolder.begin(), plugInFolder.begin() + n, buffer);
    buffer[n] = 0;
}

void CPlugInManager::Close()
{
    if (closed)
        return;
    closed = true;
    CloseLoadingWindow();
    if (saveHookInstalled)
        pluginhooks::SetSaveAllCaches(nullptr);
    saveHookInstalled = false;
    for (auto& key : cacheKeys)
        key.reset();
    settingsKey.reset();
    newDecoders.RemoveAll();
    newArchives.RemoveAll();
    {
        Held h(kindLocks[kAll]);
        allPlugIns.RemoveAll();
        TableChanged(kAll);
    }
    // Emptying the owning tables deletes the objects, which unloads them.
    auto empty = [&](int k, auto& table) {
        Held h(kindLocks[k]);
        table.RemoveAll();
        TableChanged(k);
    };
    empty(kArchives, archiveTable);
    empty(kCommands, commandTable);
    empty(kDevices, deviceTable);
    empty(kDecoders, decoderTable);
    empty(kEncoders, encoderTable);
    empty(kPanes, paneTable);
    folders.clear();
    if (this == &GetPlugInManager())
        if (CQuarantine* quarantine = GetPlugInQuarantine())
            quarantine->Close();
}

// ---- the information cache ----

bool CPlugInManager::NeedsFreshPlugInInfo(LPCWSTR path)
{
    if (!settingsKey)
        return false;
    if (IsPlugInFileNamed(path, MEDIA_DECODER_FILE))
    {
        const DWORD missing = 0xFFFFFFFFu;
        DWORD lastQt = settingsKey->GetDWORD(u"LAST-QT-STATE", missing);
        DWORD lastDx = settingsKey->GetDWORD(u"LAST-DX-STATE", missing);
        DWORD qt = static_cast<DWORD>(IsQuickTime6OrLater());
        DWORD dx = static_cast<DWORD>(IsDirectX9OrLater());
        bool changed = false;
        if (lastQt != qt)
        {
            settingsKey->SetDWORD(u"LAST-QT-STATE", qt);
            changed = true;
        }
        if (lastDx != dx)
        {
            settingsKey->SetDWORD(u"LAST-DX-STATE", dx);
            changed = true;
        }
        return changed;
    }
    if (IsPlugInFileNamed(path, POSTSCRIPT_DECODER_FILE))
    {
        DWORD last = settingsKey->GetDWORD(u"LAST-GS-STATE", 0);
        DWORD gs = static_cast<DWORD>(IsGhostscript7Or8Installed());
        if (last == gs)
            return false;
        settingsKey->SetDWORD(u"LAST-GS-STATE", gs);
        return true;
    }
    return false;
}

void CPlugInManager::SaveAllPlugInInfo(int kindMask)
{
    if (!cacheKeys[0])
        return;
    // In the order archives, commands, devices, decoders, encoders, panes.
    auto save = [&]<class Kind>(int bit, int k, std::type_identity<Kind>)
    {
        if (!(kindMask & bit))
            return;
        STable<Kind> snapshot;
        CopyPlugIns(snapshot);
        for (int i = 0; i < snapshot.GetCount(); ++i)
            snapshot.GetAt(i)->SaveInfoToCache(*cacheKeys[k]);
    };
    save(PLUGIN_ARCHIVES, kArchives, std::type_identity<AM_PlugIn>{});
    save(PLUGIN_COMMANDS, kCommands, std::type_identity<CX_PlugIn>{});
    save(PLUGIN_DEVICES, kDevices, std::type_identity<DC_PlugIn>{});
    save(PLUGIN_DECODERS, kDecoders, std::type_identity<ID_PlugIn>{});
    save(PLUGIN_ENCODERS, kEncoders, std::type_identity<IE_PlugIn>{});
    save(PLUGIN_PANES, kPanes, std::type_identity<PX_PlugIn>{});
}

void CPlugInManager::DeleteCachedInfo(int kindMask, LPCWSTR valueName)
{
    if (!cacheKeys[0] || !valueName)
        return;
    for (int k = 0; k < 6; ++k)
        if (kindMask & kindBits[k])
            cacheKeys[k]->DeleteValue(valueName);
}
