// The import file list: the source's files with their check marks and
// assigned metadata, and what the engine runs on them.

#include "Products/Lumio/acquire/ImportFileList.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Records.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/acquire/WIAController.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace
{
// Not owned here. It is null until a view is set, so the methods below test it before each use.
std::atomic<IImportListView*> g_view{nullptr};

// Kinds the list takes besides the pictures the decoders read.
const std::set<std::u16string> kMovieExtensions = {u".mov", u".qt"};
// Movies and sounds, which keep their own names under a template that skips them.
const std::set<std::u16string> kMovieAndSoundExtensions = {u".mov", u".qt",  u".avi", u".mp4", u".m4v", u".mpg",
                                                           u".mpeg", u".wmv", u".3gp", u".mts", u".wav", u".mp3",
                                                           u".wma", u".m4a"};
constexpr BYTE kNotDeleted = 255;

std::u16string PathOf(const DirEntryRefCountPtr& entry) { return EntryPathText(entry); }

// Returns the extension with its dot, in lower case to match the sets above. A dot in a folder
// name does not count: "/a.b/file" gives an empty string.
std::u16string LowerExtension(const std::u16string& path)
{
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u'/');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    std::u16string ext = path.substr(dot);
    for (char16_t& c : ext)
        c = win32::ToLower16(c);
    return ext;
}

// ASCII letters, digits and the underscore only, whatever the locale.
bool IsNameCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Compares one UTF-16 unit at a time, so texts of different length never match.
bool SameTextNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (win32::ToLower16(a[i]) != win32::ToLower16(b[i]))
            return false;
    return true;
}
} // namespace

void SetImportListView(IImportListView* view) { g_view.store(view); }
IImportListView* GetImportListView() { return g_view.load(); }

// Tells whether the path has the fixed layout of a camera card, as in
// "DCIM/100ABCDE/IMG_0001.JPG". Leading slashes are ignored; anything deeper, shorter or longer is
// refused.
bool IsCameraFilePath(const std::u16string& relativePath)
{
    std::u16string_view p = relativePath;
    while (!p.empty() && p.front() == u'/')
        p.remove_prefix(1);
    // "DCIM/" + 8 + "/" + 8 + "." + 3
    constexpr size_t kLength = 5 + 8 + 1 + 8 + 1 + 3;
    // The exact length is tested first because the fixed positions used below rely on all 26
    // characters being there.
    if (p.size() != kLength || !SameTextNoCase(p.substr(0, 5), u"DCIM/"))
        return false;
    const std::u16string_view folder = p.substr(5, 8), file = p.substr(14, 8), extension = p.substr(23, 3);
    if (p[13] != u'/' || p[22] != u'.')
        return false;
    // The folder starts with a number from 100 to 999, followed by five name characters.
    if (!IsDigit(folder[0]) || folder[0] == u'0' || !IsDigit(folder[1]) || !IsDigit(folder[2]))
        return false;
    if (!std::all_of(folder.begin() + 3, folder.end(), IsNameCharacter))
        return false;
    // The file name is four name characters and a number from 0001 to 9999.
    if (!std::all_of(file.begin(), file.begin() + 4, IsNameCharacter) ||
        !std::all_of(file.begin() + 4, file.end(), IsDigit) || file.substr(4) == std::u16string_view(u"0000"))
        return false;
    return std::all_of(extension.begin(), extension.end(), IsNameCharacter);
}

// Cuts the mount point off the path: with a volume at "/media/card", "/media/card/DCIM/x" gives
// "DCIM/x", without a leading slash. Empty means the volume could not be found or the path is not
// below it.
std::u16string PathBelowMountPoint(const std::u16string& path)
{
    WCHAR root[MAX_PATH + 1] = {};
    if (path.empty() || !GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1))
        return {};
    std::u16string mount = root;
    // The closing slash makes the comparison end at a folder border, so "/media/card2/x" is not
    // taken to be below "/media/card".
    if (mount.empty() || mount.back() != u'/')
        mount += u'/';
    if (path.compare(0, mount.size(), mount) != 0)
        return {};
    return path.substr(mount.size());
}

namespace
{
// The entry and its companions (a ".thm", the XMP sidecar ...) into a
// delete, each path once.
void AddToDelete(CFileOperation& operation, const DirEntryRefCountPtr& entry, std::set<std::u16string>& deleting)
{
    // The set belongs to the caller and spans the whole operation, so an entry already added,
    // perhaps as the companion of another, is skipped here.
    if (entry.IsNull() || !deleting.insert(EntryPathText(entry)).second)
        return;
    operation.AddEntry(entry);
    CDirRefTable companions;
    std::vector<CDirRefTable*> tables{&companions};
    // Companions are looked up for this entry alone; those found are added without a search for
    // companions of their own.
    FindCompanions({entry}, tables, /*skipWritable=*/false);
    for (int i = 0; i < companions.GetCount(); ++i)
        if (const DirEntryRefCountPtr companion = companions.GetAt(i);
            !companion.IsNull() && deleting.insert(EntryPathText(companion)).second)
            operation.AddEntry(companion);
}
} // namespace

// Splits targetPath into folder and name and runs one copy. On success targetPath is replaced with
// the first path the operation reports as added, so the caller must use the value it holds after
// the call. A null source, a target without a slash or a result other than kDone gives false.
bool CopyEntryWithCompanions(const DirEntryRefCountPtr& source, std::u16string& targetPath,
                             const ImportCopyProgress& progress)
{
    const size_t slash = targetPath.find_last_of(u'/');
    if (source.IsNull() || slash == std::u16string::npos)
        return false;
    // For a target directly in the root, such as "/a.jpg", the part before the slash would be
    // empty, so the root is named outright.
    const std::u16string folder = slash == 0 ? std::u16string(u"/") : targetPath.substr(0, slash);
    const std::u16string name = targetPath.substr(slash + 1);
    CDataManager* dm = source->GetDataManager();
    CFileOperation operation;
    operation.kind = CFileOperation::kCopy;
    operation.flags = FOP_NO_ERROR_UI | FOP_NO_CATALOG_COPY;
    operation.AddEntry(source);
    operation.targetName = name;
    // Without a callback the answer is 1; with one, its result decides. A negative byte count is
    // passed on as 0.
    operation.host.progress = [&](INT64 done, INT64) {
        return !progress || progress(done > 0 ? static_cast<UINT64>(done) : 0) ? 1 : 0;
    };
    // CheckTarget receives this record first and the helper then runs from it, so the check has to
    // come before the run.
    CFileOperationHelperData data;
    if (CheckTarget(operation, data, dm, folder.c_str()) != CFileOperation::kDone)
        return false;
    if (CFileOperationHelper(data).Run(operation, folder.c_str()) != CFileOperation::kDone)
        return false;
    if (!operation.host.added.empty())
        targetPath = operation.host.added.front();
    return true;
}

namespace
{
// The listing's quit question: the import's cancel flag, asked at every
// step of the walk (which the import state reports to its walk sink).
class ImportWalkQuit final : public CQuitThread
{
public:
    explicit ImportWalkQuit(CImportInfo* import) : import(import) {}
    // Every question counts as one step and is reported before the cancel flag is read, so steps
    // counts questions asked and not files found.
    BOOL IsQuitRequested() override
    {
        import->WalkStep(CImportInfo::kWalkListing, ++steps);
        return import->IsCancelled() ? TRUE : FALSE;
    }

private:
    // Not owned; the import has to outlive the walk.
    CImportInfo* import;
    int steps = 0;
};
} // namespace

// The list is built right here, so a folder source is walked before the constructor returns. The
// import is not owned, and the destructor still asks it for the source kind, so it must outlive
// the controller.
CImportFLController::CImportFLController(CImportInfo* import) : import(import) { Build(); }

CImportFLController::~CImportFLController()
{
    // The camera's entries go with the list, and so does the access to it.
    if (IsDeviceMode())
    {
        // Both tables are emptied before the instance is released; fullList holds camera entries
        // too while the checked-only view is on.
        entries = CDirRefTable();
        fullList = CDirRefTable();
        CWIAController::ReleaseInstance();
    }
}

bool CImportFLController::IsDeviceMode() const { return import->GetSourceKind() == kImportSourceCamera; }

// Fills entries, metadata and checks so that one index means the same file in all three. Metadata
// keeps this order from then on, while entries and checks shrink in the checked-only view.
void CImportFLController::Build()
{
    CDataManager* dm = import->GetCatalog();
    if (IsDeviceMode())
    {
        // The camera's file items, at and below its root, in its order.
        CWIAController* wia = CWIAController::GetInstance(dm);
        DirEntryRefCountPtr device = wia->FindDevice(import->GetSourcePath());
        // A camera that is not known yet gets one refresh and a second lookup. If it is still
        // missing, the list stays empty.
        if (device.IsNull())
        {
            wia->Refresh();
            device = wia->FindDevice(import->GetSourcePath());
        }
        if (!device.IsNull())
            wia->CollectFiles(device, entries);
        for (int i = 0; i < entries.GetCount(); ++i)
            metadata.push_back(std::make_unique<CImportFileMetadata>(import));
        checks.assign(static_cast<size_t>(entries.GetCount()), 0);
        return;
    }
    // The walk fills a table of its own, recursing into subfolders, and IsImportableEntry then
    // decides what enters the list.
    CDirRefTable listed;
    BrowseFolderWithMessage(dm, import->GetSourcePath().c_str(), listed, std::make_shared<ImportWalkQuit>(import),
                            /*foldersAndExtensionsOnly=*/0, /*recurse=*/1, /*includeArchives=*/0, /*quiet=*/1,
                            /*imagesOnly=*/0, /*keepAll=*/1, /*keepShortcutImages=*/0, nullptr);
    for (int i = 0; i < listed.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = listed.GetAt(i);
        if (IsImportableEntry(entry))
            entries.Add(entry);
    }
    // Sorting has to come before metadata and checks are made, because they are tied to the
    // entries by position alone.
    entries.SortByPath();
    // A cancelled walk leaves an empty list (its arrays in step).
    if (import->IsCancelled())
    {
        entries = CDirRefTable();
        return;
    }
    std::vector<DirEntryRefCountPtr> all;
    for (int i = 0; i < entries.GetCount(); ++i)
        all.push_back(entries.GetAt(i));
    // Files that accompany another one in the list are not listed themselves. The whole list is
    // needed to find them, so this follows the filtering.
    const std::vector<std::u16string> companions = CompanionsAmong(all);
    // Asked again, since the cancel may have come while the companions were being gathered.
    if (import->IsCancelled())
    {
        entries = CDirRefTable();
        return;
    }
    // Goes from the end so that a removal does not shift the entries still to be visited.
    for (int i = entries.GetCount() - 1; i >= 0 && !companions.empty(); --i)
    {
        const std::u16string path = PathOf(entries.GetAt(i));
        if (std::any_of(companions.begin(), companions.end(),
                        [&](const std::u16string& c) { return SameTextNoCase(c, path); }))
            entries.RemoveAt(i);
    }
    metadata.clear();
    for (int i = 0; i < entries.GetCount(); ++i)
        metadata.push_back(std::make_unique<CImportFileMetadata>(import));
    checks.assign(static_cast<size_t>(entries.GetCount()), 0);
    indexMode = 0;
}

bool CImportFLController::IsItemRaw(int index) const
{
    const DirEntryRefCountPtr entry = GetItem(index);
    return !entry.IsNull() && entry->IsRaw();
}

std::u16string CImportFLController::GetItemPath(int index) const { return PathOf(GetItem(index)); }

std::u16string CImportFLController::GetItemFileName(int index) const
{
    const std::u16string path = GetItemPath(index);
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A camera item's size comes from its cached properties, a file's from the file system. A result
// of 0 stands for an empty file and for an unknown size alike.
UINT64 CImportFLController::GetItemSize(int index) const
{
    const DirEntryRefCountPtr entry = GetItem(index);
    if (entry.IsNull())
        return 0;
    if (IsDeviceMode())
    {
        double size = 0;
        return entry->GetFileSize(&size, AccessCached) && size > 0 ? static_cast<UINT64>(size) : 0;
    }
    // Opened for no access, letting others read and write it.
    HANDLE file = CreateFileW(PathOf(entry).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER size{};
    const BOOL known = GetFileSizeEx(file, &size);
    CloseHandle(file);
    return known && size.QuadPart > 0 ? static_cast<UINT64>(size.QuadPart) : 0;
}

// Returns local time. For a camera a date stored by SetItemDate comes first; otherwise the entry's
// modified time is converted from UTC. A zero FILETIME means there is no date.
FILETIME CImportFLController::GetItemDate(int index) const
{
    const DirEntryRefCountPtr entry = GetItem(index);
    if (entry.IsNull())
        return {};
    if (IsDeviceMode())
        if (const auto stored = itemDates.find(index); stored != itemDates.end())
            return stored->second;
    FILETIME utc{}, local{};
    if (!entry->GetModifiedTime(&utc, AccessCached) || !FileTimeToLocalFileTime(&utc, &local))
        return {};
    return local;
}

// GetItemDate hands this value back without converting it, so it must already be local time.
void CImportFLController::SetItemDate(int index, const FILETIME& date) { itemDates[index] = date; }

// Puts another entry in the same place. The position does not change, so the checks and metadata
// at that index now belong to the new entry.
void CImportFLController::ReplaceItem(int index, const DirEntryRefCountPtr& entry)
{
    if (index < 0 || index >= entries.GetCount())
        return;
    entries.RemoveAt(index);
    // The entries behind the index are set aside, cut off and added again. With five entries and
    // index 2, the old 3 and 4 wait in rest while the new entry becomes the third.
    CDirRefTable rest;
    for (int i = index; i < entries.GetCount(); ++i)
        rest.Add(entries.GetAt(i));
    while (entries.GetCount() > index)
        entries.RemoveAt(entries.GetCount() - 1);
    entries.Add(entry);
    for (int i = 0; i < rest.GetCount(); ++i)
        entries.Add(rest.GetAt(i));
}

// Passes the index through unless the checked-only view is on with indexMode 1. Then it is taken
// as a full-list position and mapped to the shown row, with -1 for a file that is not shown.
int CImportFLController::TranslateCheckIndex(int index) const
{
    if (!checkedOnly || indexMode != 1)
        return index;
    return index >= 0 && index < static_cast<int>(indexMap.size()) ? indexMap[static_cast<size_t>(index)] : -1;
}

// An index that is out of range or not shown counts as unchecked.
bool CImportFLController::GetCheck(int index) const
{
    const int shown = TranslateCheckIndex(index);
    return shown >= 0 && shown < static_cast<int>(checks.size()) && checks[static_cast<size_t>(shown)] == 1;
}

// The reverse of indexMap, found by searching it: with {-1, 0, -1, 1}, shown row 1 is full index
// 3. In the full view both indices are the same.
int CImportFLController::FullIndexOf(int shownIndex) const
{
    if (shownIndex < 0 || shownIndex >= entries.GetCount())
        return -1;
    if (!checkedOnly)
        return shownIndex;
    for (size_t full = 0; full < indexMap.size(); ++full)
        if (indexMap[full] == shownIndex)
            return static_cast<int>(full);
    return -1;
}

// Checks a hidden file while the checked-only view is on. Takes a full-list index, and a file
// already shown is left alone. The new row goes to the end, so the shown order may come to differ
// from the full order.
void CImportFLController::AddShown(int fullIndex)
{
    if (fullIndex < 0 || fullIndex >= static_cast<int>(indexMap.size()) || indexMap[static_cast<size_t>(fullIndex)] >= 0)
        return;
    entries.Add(fullList.GetAt(fullIndex));
    // The row number is read after the add. The map, checks and fullChecks must all follow the new
    // row, or later lookups would reach the wrong file.
    indexMap[static_cast<size_t>(fullIndex)] = entries.GetCount() - 1;
    checks.push_back(1);
    fullChecks[static_cast<size_t>(fullIndex)] = 1;
}

// Unchecks a shown file and takes it out of the checked-only view. The rows behind it move up, so
// their map values drop by one: removing row 1 turns {0, -1, 1, 2} into {0, -1, -1, 1}.
void CImportFLController::RemoveShown(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= entries.GetCount())
        return;
    for (size_t full = 0; full < indexMap.size(); ++full)
    {
        if (indexMap[full] == shownIndex)
        {
            indexMap[full] = -1;
            fullChecks[full] = 0;
        }
        else if (indexMap[full] > shownIndex)
            --indexMap[full];
    }
    checks.erase(checks.begin() + shownIndex);
    entries.RemoveAt(shownIndex);
    // The item that takes its place is selected and focused.
    if (entries.GetCount() > 0)
        selection = {std::min(shownIndex, entries.GetCount() - 1)};
    else
        selection.clear();
}

// Tells observers once per change, after the arrays are in step again.
void CImportFLController::Changed()
{
    UpdateType update;
    update.kind = kImportListChecksChanged;
    Notify(&update);
}

void CImportFLController::SetChecks(const std::vector<int>& indices, bool on)
{
    IImportListView* view = GetImportListView();
    if (on)
    {
        for (const int index : indices)
        {
            // In the checked-only view the indices to switch on are full-list positions, since an
            // unchecked file has no row there.
            if (checkedOnly)
                AddShown(index);
            else if (index >= 0 && index < static_cast<int>(checks.size()) && !checks[static_cast<size_t>(index)])
                checks[static_cast<size_t>(index)] = 1;
        }
        // The import may check the other half of a raw and JPEG pair. This is limited to the full
        // view, where checks covers the whole list.
        if (!checkedOnly)
            import->AddRawJpegPairs(checks);
        if (view && !view->IsCheckedFilesButtonEnabled())
            view->EnableCheckedFilesButton(true);
    }
    else
    {
        // Goes backwards: with ascending indices, taking out a row leaves the positions of the
        // earlier ones unchanged.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        {
            const int shown = TranslateCheckIndex(*it);
            if (shown < 0 || shown >= static_cast<int>(checks.size()) || !checks[static_cast<size_t>(shown)])
                continue;
            // The full index must be read before RemoveShown, which clears the map entry it is
            // found by.
            const int full = checkedOnly ? FullIndexOf(shown) : shown;
            if (checkedOnly)
                RemoveShown(shown);
            else
                checks[static_cast<size_t>(shown)] = 0;
            import->RemoveRawJpegPair(full);
        }
        // With nothing left checked, the view is switched to all files and its button for the
        // checked ones is turned off.
        if (GetCheckedCount() == 0 && view)
        {
            view->SwitchToAllFiles();
            view->EnableCheckedFilesButton(false);
        }
    }
    Changed();
}

// In the full view a check that already has the wanted state returns early, so observers are not
// notified for nothing.
void CImportFLController::SetCheck(int index, bool on)
{
    if (!checkedOnly)
    {
        if (index < 0 || index >= static_cast<int>(checks.size()) || (checks[static_cast<size_t>(index)] != 0) == on)
            return;
    }
    SetChecks({index}, on);
}

void CImportFLController::SetAllChecks(bool on)
{
    IImportListView* view = GetImportListView();
    if (on)
    {
        if (view && !view->IsCheckedFilesButtonEnabled())
            view->EnableCheckedFilesButton(true);
        // AddShown skips the files already shown, so running over the full list adds just the
        // missing ones.
        if (checkedOnly)
            for (int full = 0; full < fullList.GetCount(); ++full)
                AddShown(full);
        else
            std::fill(checks.begin(), checks.end(), BYTE(1));
    }
    else if (checkedOnly)
    {
        // Cleared before the switch, because ShowAllFiles copies fullChecks back into checks.
        std::fill(fullChecks.begin(), fullChecks.end(), BYTE(0));
        ShowAllFiles(/*refresh=*/true);
        if (view)
            view->SwitchToAllFiles();
    }
    else
    {
        std::fill(checks.begin(), checks.end(), BYTE(0));
        if (view)
            view->SwitchToAllFiles();
    }
    Changed();
}

// The row at index decides for the whole selection: all selected rows get the opposite of its
// state, so a mixed selection ends up uniform.
void CImportFLController::ToggleSelectedChecks(int index)
{
    if (selection.empty())
        return;
    SetChecks(selection, !GetCheck(index));
}

// Gives the same number in both views, as the checked-only view holds a row for each checked file.
int CImportFLController::GetCheckedCount() const
{
    return static_cast<int>(std::count(checks.begin(), checks.end(), BYTE(1)));
}

// Saves the full list and its checks, then reduces entries to the checked files. Checks of {1, 0,
// 1, 1} give an indexMap of {0, -1, 1, 2}. Metadata is left at full length and reached through
// FullIndexOf.
void CImportFLController::ShowCheckedOnly()
{
    if (checkedOnly)
        return;
    fullList = entries;
    fullChecks = checks;
    indexMap.assign(static_cast<size_t>(fullList.GetCount()), -1);
    // Still reads the full-length checks, so these may be replaced only after the loop.
    for (int i = entries.GetCount() - 1; i >= 0; --i)
        if (checks[static_cast<size_t>(i)] != 1)
            entries.RemoveAt(i);
    checks.assign(static_cast<size_t>(entries.GetCount()), 1);
    int shown = 0;
    for (size_t full = 0; full < fullChecks.size(); ++full)
        if (fullChecks[full] == 1)
            indexMap[full] = shown++;
    checkedOnly = true;
    // The selection holds row numbers, which mean other files after the switch.
    selection.clear();
}

// Returns to the full list. With refresh false, or in the full view already, nothing happens.
void CImportFLController::ShowAllFiles(bool refresh)
{
    if (!refresh || !checkedOnly)
        return;
    entries = fullList;
    // AddShown and RemoveShown keep fullChecks current, so changes made in the checked-only view
    // survive the switch.
    checks = fullChecks;
    indexMap.clear();
    fullChecks.clear();
    fullList = CDirRefTable();
    indexMode = 0;
    checkedOnly = false;
    selection.clear();
}

// Row numbers are stored as given, without a range check; GetItemMetadata answers null for those
// that do not exist.
void CImportFLController::SetSelection(const std::vector<int>& shownIndices)
{
    selection = shownIndices;
    UpdateType update;
    update.kind = kImportListSelectionChanged;
    Notify(&update);
}

// Metadata lies in full-list order, so the row is translated first. The controller keeps ownership
// of the returned object, and an unknown row gives null.
CImportFileMetadata* CImportFLController::GetItemMetadata(int index) const
{
    const int full = FullIndexOf(index);
    return full >= 0 && full < static_cast<int>(metadata.size()) ? metadata[static_cast<size_t>(full)].get() : nullptr;
}

void CImportFLController::GetSelectedMetadata(std::vector<CImportFileMetadata*>& out) const
{
    out.clear();
    for (const int shown : selection)
        if (CImportFileMetadata* object = GetItemMetadata(shown))
            out.push_back(object);
}

// Covers the full list, including files hidden by the checked-only view.
void CImportFLController::GetAllMetadata(std::vector<CImportFileMetadata*>& out) const
{
    out.clear();
    for (const auto& object : metadata)
        out.push_back(object.get());
}

// Goes through the shown rows, which is enough in both views because every checked file has a row.
void CImportFLController::CopyDefaultToCheckedFiles(const CImportFileMetadata& defaults)
{
    for (int shown = 0; shown < GetItemCount(); ++shown)
        if (checks[static_cast<size_t>(shown)] == 1)
            if (CImportFileMetadata* object = GetItemMetadata(shown))
                object->CopyFrom(defaults);
}

// Returns false for a missing entry or a failed transfer. The target path may be changed by the
// call.
bool CImportFLController::CopyItemTo(int index, std::u16string& targetPath, const CopyProgress& progress)
{
    const DirEntryRefCountPtr entry = GetItem(index);
    if (entry.IsNull())
        return false;
    if (IsDeviceMode())
    {
        if (!CWIAController::GetInstance(nullptr)->TransferItem(entry, targetPath))
            return false;
        // A camera transfer reports once, at its end and with the full size. The callback's answer
        // is not used, so it cannot stop the transfer.
        if (progress)
            progress(GetItemSize(index));
        return true;
    }
    return CopyEntryWithCompanions(entry, targetPath, progress);
}

// Takes the entry itself, not an index, so it does not depend on which view is on. Files are
// deleted for good, without the recycle bin or a question.
bool CImportFLController::DeleteSourceItem(const DirEntryRefCountPtr& item)
{
    if (item.IsNull())
        return false;
    if (IsDeviceMode())
        return CWIAController::GetInstance(nullptr)->DeleteItem(item);
    CFileOperation operation;
    operation.kind = CFileOperation::kDelete;
    operation.flags = FOP_NO_RECYCLE | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_READONLY | FOP_NO_NOTIFY;
    operation.host.flags |= FileOperationHostRecord::kNoConfirmation;
    std::set<std::u16string> deleting;
    AddToDelete(operation, item, deleting);
    // A camera's ".THM" beside its picture goes with it.
    const std::u16string path = PathOf(item);
    if (IsCameraFilePath(PathBelowMountPoint(path)))
    {
        // The layout check has made sure of a three-character extension, so exchanging the last
        // three characters turns "IMG_0001.JPG" into "IMG_0001.THM".
        const std::u16string thumbnail = path.substr(0, path.size() - 3) + u"THM";
        if (CDataManager* dm = item->GetDataManager(); dm && win32::PathExists(thumbnail.c_str()))
            AddToDelete(operation, dm->GetDirEntry(thumbnail.c_str()), deleting);
    }
    return RunDeleteOperation(operation, /*confirm=*/FALSE) == CFileOperation::kDone;
}

// Camera items are deleted one by one, so those before a failure are already gone when false is
// returned. Files are gathered into a single operation.
bool CImportFLController::DeleteItems(const std::vector<int>& indices)
{
    if (IsDeviceMode())
    {
        // One after the other, stopping at the first that fails.
        bool deleted = true;
        for (const int index : indices)
            if (!(deleted = CWIAController::GetInstance(nullptr)->DeleteItem(GetItem(index))))
                break;
        return deleted;
    }
    CFileOperation operation;
    operation.kind = CFileOperation::kDelete;
    operation.flags = FOP_NO_RECYCLE | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_READONLY | FOP_NO_NOTIFY;
    operation.host.flags |= FileOperationHostRecord::kNoConfirmation;
    // Shared by all the items, so a thumbnail or companion reached in several ways is added once.
    std::set<std::u16string> deleting;
    for (const int index : indices)
    {
        const DirEntryRefCountPtr entry = GetItem(index);
        if (entry.IsNull())
            continue;
        AddToDelete(operation, entry, deleting);
        // A camera's ".THM" beside its picture, once, also when it is among the files.
        const std::u16string path = PathOf(entry);
        if (!IsCameraFilePath(PathBelowMountPoint(path)))
            continue;
        const std::u16string thumbnail = path.substr(0, path.size() - 3) + u"THM";
        if (CDataManager* dm = entry->GetDataManager(); dm && win32::PathExists(thumbnail.c_str()))
            AddToDelete(operation, dm->GetDirEntry(thumbnail.c_str()), deleting);
    }
    // Nothing to delete, whether the indices were empty or had no entries, counts as success.
    if (operation.GetItemCount() == 0)
        return true;
    return RunDeleteOperation(operation, /*confirm=*/FALSE) == CFileOperation::kDone;
}

// Pictures are accepted by what the entry says of itself, movies by extension, and just the two in
// kMovieExtensions. The longer list of movies and sounds plays no part here.
bool IsImportableEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        return false;
    return entry->IsImage() || kMovieExtensions.count(LowerExtension(PathOf(entry))) != 0;
}

bool IsMovieOrSoundName(const std::u16string& fileName)
{
    return kMovieAndSoundExtensions.count(LowerExtension(fileName)) != 0;
}

// Gives the target name without its extension. When the import skips videos, a movie or sound
// keeps its own name, cut at the last dot: "CLIP.01.MOV" gives "CLIP.01". Other files get the
// expanded template, and false means there is no entry or the expansion failed.
bool CImportFLController::GetTargetBaseName(int index, const std::u16string& renameTemplate, int counter,
                                            std::u16string& out) const
{
    const DirEntryRefCountPtr entry = GetItem(index);
    if (entry.IsNull())
        return false;
    const std::u16string name = GetItemFileName(index);
    if (import->GetSkipVideo() && IsMovieOrSoundName(name))
    {
        const size_t dot = name.find_last_of(u'.');
        out = dot == std::u16string::npos ? name : name.substr(0, dot);
        return true;
    }
    return ExpandRenameTemplate(entry, import->GetOptions(), renameTemplate, counter, out);
}

// Adds a catalog record that this file of the sync device has been imported. A negative device ID
// means there is no such device, and nothing is written.
void CImportFLController::RecordImportedItem(int index)
{
    const INT64 device = import->GetSyncDeviceId();
    const DirEntryRefCountPtr entry = GetItem(index);
    if (device < 0 || entry.IsNull())
        return;
    FILETIME date{};
    entry->GetModifiedTime(&date, AccessFile);
    // A file's path is stored relative to its volume, so the record does not depend on where the
    // volume is mounted. A camera item's path is used whole.
    std::u16string relative = IsDeviceMode() ? GetItemPath(index) : PathBelowMountPoint(GetItemPath(index));
    while (!relative.empty() && relative.front() == u'/')
        relative.erase(relative.begin());
    // Another kind of data manager makes the cast null, and the record is then left out without an
    // error.
    auto* catalog = dynamic_cast<CCatalogDataManager*>(import->GetCatalog());
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (relative.empty() || !access)
        return;
    CDBJoinSyncDeviceAssetRec record;
    record.DEVFILEPTH = CString(relative.c_str());
    record.SYNCDEV_ID = device;
    record.DEVFILEDTE = CDBTimestamp(date);
    record.ASSET_ID = 0;
    record.IS_DELETED = kNotDeleted;
    access->AddJoinSyncDeviceAsset(&record);
}
