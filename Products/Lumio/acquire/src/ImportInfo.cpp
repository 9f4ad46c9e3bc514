// The shared state of one import.

#include "Products/Lumio/acquire/ImportInfo.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundTask.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/CategoryTreeCache.h"

namespace
{
constexpr BYTE kUnsetFlag = 255; // push and pull of a memory card's record

// Atomic because LiveMark objects may be created and destroyed on different threads.
std::atomic<int> liveStates{0};

// An item's file name without its extension.
std::u16string BaseNameOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString name = entry->GetFileName();
    std::u16string text = name.GetText() ? name.GetText() : u"";
    const size_t dot = text.find_last_of(u'.');
    return dot == std::u16string::npos ? text : text.substr(0, dot);
}

bool IsJpegItem(const DirEntryRefCountPtr& entry)
{
    DWORD format = 0;
    return !entry.IsNull() && entry->GetImageType(&format, AccessDefault) && format == CImportInfo::kJpegFormatCode;
}
} // namespace

CImportInfo::CImportInfo(IBrowser* host, const std::u16string& sourcePath) : host(host), sourcePath(sourcePath)
{
    GetSystemTime(&chosenTime);
}

CImportInfo::LiveMark::LiveMark() { ++liveStates; }
CImportInfo::LiveMark::~LiveMark() { --liveStates; }
int CImportInfo::LiveCount() { return liveStates.load(); }

CImportInfo::~CImportInfo()
{
    // The file list was created with a pointer to this object, so it goes first, while the other
    // members still stand.
    delete fileList.exchange(nullptr);
    categoryTree.reset();
    currentEntry = DirEntryRefCountPtr();
    pairs.clear();
}

// Creates the list on first use. The first load avoids the lock once the list exists; the second
// check under the lock keeps two threads from both creating one. This object owns the result, so
// callers must not delete it.
CImportFLController* CImportInfo::GetFileList()
{
    if (CImportFLController* made = fileList.load())
        return made;
    std::lock_guard<std::mutex> hold(fileListLock);
    if (!fileList.load())
        fileList.store(new CImportFLController(this));
    return fileList.load();
}

CDataManager* CImportInfo::GetCatalog() const { return host ? host->GetDatabase() : nullptr; }
COptions* CImportInfo::GetOptions() const { return host ? host->GetOptions() : nullptr; }

void CImportInfo::Cancel()
{
    std::lock_guard<std::mutex> hold(cancelLock);
    cancelled = true;
}

bool CImportInfo::IsCancelled() const
{
    std::lock_guard<std::mutex> hold(cancelLock);
    return cancelled;
}

// The amount done is capped at the total, so 120 of 100 is stored and reported as 100. Both fields
// are stored before the notification, so a handler that calls GetProgress reads the new numbers.
void CImportInfo::SetProgress(UINT64 newDone, UINT64 newTotal)
{
    if (newDone > newTotal)
        newDone = newTotal;
    total = newTotal;
    done = newDone;
    ImportUpdate update(kImportProgress);
    update.done = newDone;
    update.total = newTotal;
    Notify(&update);
}

UINT64 CImportInfo::GetProgress(UINT64* outTotal) const
{
    if (outTotal)
        *outTotal = total;
    return done;
}

void CImportInfo::SetFinished()
{
    // Set before the notification, so a handler already finds the import finished.
    finished = true;
    ImportUpdate update(kImportFinished);
    Notify(&update);
}

void CImportInfo::NotifyItemStarted(int index)
{
    ImportUpdate update(kImportItemStarted);
    update.index = index;
    Notify(&update);
}

void CImportInfo::SetCurrentItem(int index)
{
    CImportFLController* list = GetFileList();
    currentEntry = list ? list->GetItem(index) : DirEntryRefCountPtr();
}

DirEntryRefCountPtr CImportInfo::GetCurrentItem() const { return currentEntry; }

void CImportInfo::AddImportedEntry(const DirEntryRefCountPtr& entry) { importedEntries.Add(entry); }

DirEntryRefCountPtr CImportInfo::GetLastImportedEntry() const
{
    const int count = importedEntries.GetCount();
    return count > 0 ? importedEntries.GetAt(count - 1) : DirEntryRefCountPtr();
}

void CImportInfo::AddError(const std::u16string& text) { errors.push_back(text); }

// Keeps each folder once, in order of first appearance. The comparison is exact, so paths that
// differ only in case count as two folders.
void CImportInfo::AddTargetFolder(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    const CWideString folder = entry->GetFolderPath();
    const std::u16string path = folder.GetText() ? folder.GetText() : u"";
    for (const std::u16string& known : targetFolders)
        if (known == path)
            return;
    targetFolders.push_back(path);
}

// Built on first use with the same double check as GetFileList. Without a build service or a
// catalog the result is null, and since null is also the mark for "not made", the next call tries
// again.
CCategoryTree* CImportInfo::GetCategoryTree()
{
    if (CCategoryTree* made = categoryTreeMade.load())
        return made;
    std::lock_guard<std::mutex> hold(categoryTreeLock);
    if (!categoryTreeMade.load())
    {
        const CategoryTreeServices services = GetCategoryTreeServices();
        if (services.build && GetCatalog())
            categoryTree = services.build(GetCatalog());
        categoryTreeMade.store(categoryTree.get());
    }
    return categoryTreeMade.load();
}

// Gives "0" when the source path is empty or the volume can't be queried. The serial is printed as
// a signed number, so 0xFFFFFFFF becomes "-1"; device records are matched on this text, so
// changing the format would stop existing ones from being found.
std::u16string CImportInfo::GetVolumeSerialText() const
{
    WCHAR root[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (sourcePath.empty() || !GetVolumePathNameW(sourcePath.c_str(), root, MAX_PATH + 1) ||
        !GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return u"0";
    return win32::Format(u"%d", static_cast<int>(serial));
}

// Finds the catalog's record for the source volume or adds one, then remembers its id. The lock is
// held throughout, so two threads can't both add a record. A result of -1 means no catalog access
// or a failed insert, and isn't remembered: the next call tries again.
INT64 CImportInfo::GetSyncDeviceId()
{
    std::lock_guard<std::mutex> hold(syncDeviceLock);
    if (syncDeviceId >= 0)
        return syncDeviceId;
    syncDeviceId = -1;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(GetCatalog());
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access)
        return syncDeviceId;
    const std::u16string serial = GetVolumeSerialText();
    CollectionClass<CDBSyncDeviceRec> devices;
    // The loop runs to the end, so the last matching record wins. Both flags must be unset as
    // well, which keeps other device records with the same identifier out.
    if (access->GetSyncDeviceList(&devices))
        for (CDBSyncDeviceRec* record = devices.GetFirst(); record; record = devices.GetNext())
            if (std::u16string(record->DEV_IDENT.GetString()) == serial && record->IS_PUSH == kUnsetFlag &&
                record->IS_PULL == kUnsetFlag)
                syncDeviceId = record->SYNCDEV_ID;
    if (syncDeviceId >= 0)
        return syncDeviceId;
    CDBSyncDeviceRec record;
    record.IS_PUSH = kUnsetFlag;
    record.IS_PULL = kUnsetFlag;
    CString name;
    name.Format(LoadAppString(IDS_IMPORT_NEW_SYNC_DEVICE).GetString(), serial.c_str());
    record.NAME = name;
    record.DEV_IDENT = CString(serial.c_str());
    if (access->AddSyncDevice(&record))
        syncDeviceId = record.SYNCDEV_ID;
    return syncDeviceId;
}

// Pairs files by base name: a RAW file IMG_1 at index 0 and a JPEG IMG_1 at index 3 give the pair
// 0, 3. Names are compared exactly, including case.
void CImportInfo::BuildRawJpegPairs()
{
    CImportFLController* list = GetFileList();
    if (!list)
        return;
    std::map<std::u16string, int> raws, jpegs;
    for (int i = 0; i < list->GetItemCount(); ++i)
    {
        WalkStep(kWalkPairing, i);
        // Pairs are added only after this loop, so a cancelled walk adds none.
        if (IsCancelled())
            return;
        const DirEntryRefCountPtr entry = list->GetItem(i);
        if (entry.IsNull())
            continue;
        // RAW is tested first, so an item that passes both tests counts as RAW and not as a JPEG.
        if (list->IsItemRaw(i) || entry->IsRaw())
            raws.emplace(BaseNameOf(entry), i); // the first of a name wins
        else if (IsJpegItem(entry))
            jpegs.emplace(BaseNameOf(entry), i);
    }
    for (const auto& [name, jpeg] : jpegs)
        if (const auto raw = raws.find(name); raw != raws.end())
            pairs.emplace(raw->second, jpeg);
}

// Pairs just the flagged items, where flags[i] belongs to list item i; surplus flags or items are
// ignored. With a JPEG at 2 and a RAW file of the same name at 5, the pair is 5, 2.
void CImportInfo::AddRawJpegPairs(const std::vector<BYTE>& flags)
{
    CImportFLController* list = GetFileList();
    if (!list)
        return;
    std::map<std::u16string, int> taken;
    for (int i = 0; i < static_cast<int>(flags.size()) && i < list->GetItemCount(); ++i)
    {
        if (!flags[static_cast<size_t>(i)])
            continue;
        const DirEntryRefCountPtr entry = list->GetItem(i);
        const bool raw = list->IsItemRaw(i);
        if (entry.IsNull() || (!raw && !IsJpegItem(entry)))
            continue;
        const std::u16string name = BaseNameOf(entry);
        const auto earlier = taken.find(name);
        if (earlier == taken.end())
        {
            // The first item of a name stays here even after it has been paired, so a third item
            // of that name is compared with the first, not the second.
            taken.emplace(name, i);
            continue;
        }
        // Whichever of the two is RAW is the key; the later one when the earlier is not.
        if (list->IsItemRaw(earlier->second))
            pairs.emplace(earlier->second, i);
        else
            pairs.emplace(i, earlier->second);
    }
}

// Takes either half of a pair. A RAW index is the key and is erased directly, while any other
// index has to be searched for among the values.
void CImportInfo::RemoveRawJpegPair(int index)
{
    CImportFLController* list = GetFileList();
    if (list && list->IsItemRaw(index))
    {
        pairs.erase(index);
        return;
    }
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
        if (it->second == index)
        {
            // Erasing invalidates the iterator, so the method must return without advancing it.
            pairs.erase(it);
            return;
        }
}

// The JPEG is the value, not the key, so this walks the pairs, whereas FindPairByRaw can look its
// index up. In both, pair may be null and is left untouched when nothing is found.
bool CImportInfo::FindPairByJpeg(int index, std::pair<int, int>* pair) const
{
    for (const auto& found : pairs)
        if (found.second == index)
        {
            if (pair)
                *pair = found;
            return true;
        }
    return false;
}

bool CImportInfo::FindPairByRaw(int index, std::pair<int, int>* pair) const
{
    const auto found = pairs.find(index);
    if (found == pairs.end())
        return false;
    if (pair)
        *pair = *found;
    return true;
}

void CImportInfo::Pause()
{
    if (!task)
        return;
    // Set before the task is told, so anything the task runs while pausing already sees the flag.
    // Without a task, neither Pause nor Resume changes it.
    paused = true;
    task->Pause();
}

void CImportInfo::Resume()
{
    if (!task)
        return;
    paused = false;
    task->Resume();
}

void CImportInfo::SetSubfolder(const WCHAR* text, int flag, int mode)
{
    subfolderText = text ? text : u"";
    subfolderFlag = flag;
    subfolderMode = mode;
}

bool CImportInfo::GetSubfolder(std::u16string* text, int* flag) const
{
    // In the source folder mode an empty text is valid, so a caller can get true together with an
    // empty string.
    if (subfolderText.empty() && subfolderMode != kSubfolderSourceFolder)
        return false;
    if (text)
        *text = subfolderText;
    if (flag)
        *flag = subfolderFlag;
    return true;
}

// An empty folder means none is set. The out pointer may be null when only the answer matters;
// GetRenameTemplate follows the same rule.
bool CImportInfo::GetBackupFolder(std::u16string* out) const
{
    if (backupFolder.empty())
        return false;
    if (out)
        *out = backupFolder;
    return true;
}

bool CImportInfo::GetRenameTemplate(std::u16string* out) const
{
    if (renameTemplate.empty())
        return false;
    if (out)
        *out = renameTemplate;
    return true;
}
