// File operation requests and the least of running them: deletes, the target
// check and the copy/move helper (see FileOperation.h).
#include "Common/items/FileOperation.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Platform/win32/WideString.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

std::u16string PathOf(const DirEntryRefCountPtr& entry)
{
    return entry.IsNull() ? std::u16string() : std::u16string(entry->GetPath(FALSE).GetText());
}

// The folder object of the container that holds an entry.
CVirtualFolderPtr HoldingFolder(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    return parent.IsNull() ? CVirtualFolderPtr() : parent->GetFolder();
}

// Whether `path` is `folder` or lies below it.
bool IsAtOrBelow(const std::u16string& path, const std::u16string& folder)
{
    const std::u16string p = pathutil::WithoutTrailingSlash(path), f = pathutil::WithoutTrailingSlash(folder);
    return !f.empty() && p.size() >= f.size() && p.compare(0, f.size(), f) == 0 &&
           (p.size() == f.size() || p[f.size()] == u'/');
}

// Deletes one source through the folder that holds it; a folder that runs
// no deletes of its own (-5) holds files on the disk, which are removed
// without following links.
int DeleteSource(const DirEntryRefCountPtr& entry, FileOperationHostRecord& host)
{
    const std::u16string path = PathOf(entry);
    if (const CVirtualFolderPtr folder = HoldingFolder(entry); !folder.IsNull())
    {
        const int r = folder->DeleteItems(entry, path.c_str(), 0, nullptr, &host, nullptr);
        if (r != CFileOperation::kNotSupported)
            return r;
    }
    std::error_code error;
    const fs::path file = fs::path(win32::Utf16ToUtf8(path));
    const auto removed = fs::remove_all(file, error); // removes a link, never what it points to
    return error || removed == 0 ? -1 : CFileOperation::kDone;
}

// Folder kinds: whose items are files on the disk, and whose are members of an archive.
constexpr int kFileSystemKind = 2;
constexpr int kArchiveKind = 1;
constexpr int kPrivateArchiveKind = 8;

// The catalog's yes/no field that a copy starts cleared.
constexpr int kCopiedFlagField = 24;

bool InArchive(const DirEntryRefCountPtr& entry)
{
    const CVirtualFolderPtr holder = HoldingFolder(entry);
    return !holder.IsNull() && (holder->GetKind() == kArchiveKind || holder->GetKind() == kPrivateArchiveKind);
}

// The background engine paused while a copy or move runs onto the disk
// (through the host's services), resumed when the guard goes.
class EnginePause
{
public:
    explicit EnginePause(bool wanted)
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        if (!wanted || !host.getBackgroundEngine || !host.pauseBackgroundEngine)
            return;
        engine = host.getBackgroundEngine();
        if (engine)
            host.pauseBackgroundEngine(engine);
    }
    ~EnginePause()
    {
        const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
        if (engine && host.resumeBackgroundEngine)
            host.resumeBackgroundEngine(engine);
    }
    EnginePause(const EnginePause&) = delete;
    EnginePause& operator=(const EnginePause&) = delete;

private:
    CBackgroundEngine* engine = nullptr;
};

// Makes the folders of `relative` (a companion's place beside its item,
// such as "[Originals]/x.jpg") below `folder` on the disk, never through a
// link. False when one cannot be made or is not a folder.
bool MakeFoldersOnDisk(const std::u16string& folder, const std::u16string& relative)
{
    fs::path at(win32::Utf16ToUtf8(folder));
    const fs::path parts = fs::path(win32::Utf16ToUtf8(relative)).parent_path();
    for (const fs::path& part : parts)
    {
        at /= part;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(at, error);
        if (status.type() == fs::file_type::not_found)
        {
            if (!fs::create_directory(at, error) || error)
                return false;
        }
        else if (status.type() != fs::file_type::directory)
            return false;
    }
    return true;
}

// Places one source at `target` on the disk: a file or folder of the disk is
// copied, or renamed for a move within one file system; a member of an
// archive is extracted by its archive and copied from there. `moved` tells
// whether the source is gone already.
int PlaceOnDisk(const DirEntryRefCountPtr& source, const std::u16string& target, bool move, bool& moved)
{
    moved = false;
    std::u16string from = PathOf(source);
    const CVirtualFolderPtr holder = HoldingFolder(source);
    const bool inArchive = InArchive(source);
    if (inArchive)
    {
        CWideString local;
        if (!holder->GetLocalPath(from.c_str(), local, 0, 0, nullptr))
            return CFileOperation::kFailed;
        from = local.GetText();
    }
    std::error_code error;
    const fs::path to(win32::Utf16ToUtf8(target));
    if (fs::symlink_status(to, error).type() != fs::file_type::not_found)
        return CFileOperation::kTargetExists;
    if (move && !inArchive)
    {
        // Within one file system a move is a rename; across them (EXDEV) a copy.
        fs::rename(fs::path(win32::Utf16ToUtf8(from)), to, error);
        if (!error)
        {
            moved = true;
            return CFileOperation::kDone;
        }
    }
    return CopyOntoDisk(from, target);
}
} // namespace

void CatalogCopyOf(const DirEntryRefCountPtr& original, const std::u16string& copyPath)
{
    CDataManager* dm = original.IsNull() ? nullptr : original->GetDataManager();
    if (!dm || original->IsExcludedFolder(FALSE))
        return;
    const INT64 originalId = original->GetAssetID(1);
    if (originalId <= 0)
        return;
    const DirEntryRefCountPtr copy = dm->GetDirEntry(copyPath.c_str());
    if (copy.IsNull() || copy->GetFileName().GetLength() == 0)
        return;
    INT64 folderId = 0;
    copy->GetParentFolderID(&folderId, TRUE, FALSE);
    if (folderId <= 0)
        return;
    dm->CopyCatalogAsset(originalId, folderId, copy->GetFileName().GetText());
    if (CAsset* asset = copy->GetAsset())
        asset->SetRecordNumber(kCopiedFlagField, 0);
}

int CopyOntoDisk(const std::u16string& from, const std::u16string& to)
{
    const fs::path source(win32::Utf16ToUtf8(from)), target(win32::Utf16ToUtf8(to));
    std::error_code error;
    const fs::file_status status = fs::symlink_status(source, error);
    if (error || status.type() == fs::file_type::not_found)
        return CFileOperation::kFailed;
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found)
        return CFileOperation::kTargetExists;
    fs::path part = target;
    part += ".part";
    fs::remove_all(part, error);
    error.clear();
    if (fs::is_symlink(status))
        fs::copy_symlink(source, part, error);
    else if (fs::is_directory(status))
        fs::copy(source, part, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    else
        fs::copy_file(source, part, error);
    // A name taken while the copy ran is not overwritten either.
    if (!error && fs::symlink_status(target).type() != fs::file_type::not_found)
    {
        fs::remove_all(part, error);
        return CFileOperation::kTargetExists;
    }
    if (!error)
        fs::rename(part, target, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove_all(part, ignored); // removes links, never what they point to
        return CFileOperation::kFailed;
    }
    return CFileOperation::kDone;
}

void CFileOperation::AddEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    auto item = std::make_unique<Item>();
    item->entry = entry;
    items.push_back(std::move(item));
    companionsFound = false;
}

void CFileOperation::SetEntries(const CDirRefTable& entries)
{
    ClearItems();
    for (int i = 0; i < entries.GetCount(); ++i)
        AddEntry(entries.GetAt(i));
    companionsFound = false;
}

void CFileOperation::ClearItems() { items.clear(); }

DirEntryRefCountPtr CFileOperation::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? items[static_cast<size_t>(index)]->entry : DirEntryRefCountPtr();
}

const CDirRefTable* CFileOperation::GetCompanions(int index) const
{
    return index >= 0 && index < GetItemCount() ? &items[static_cast<size_t>(index)]->companions : nullptr;
}

void CFileOperation::EnsureCompanions()
{
    if (companionsFound)
        return;
    companionsFound = true;
    if (kind == kRename || kind < kCopy || kind > kOtherCompanionKind)
        return;
    std::vector<DirEntryRefCountPtr> entries;
    std::vector<CDirRefTable*> tables;
    for (auto& item : items)
    {
        entries.push_back(item->entry);
        tables.push_back(&item->companions);
    }
    FindCompanions(entries, tables, kind == kCopy && includeWritable == 0);
}

void CFileOperation::AddExtraEntry(const DirEntryRefCountPtr& entry)
{
    if (!entry.IsNull())
        extraEntries.Add(entry);
}

void CFileOperation::GetExtraEntries(CDirRefTable& out) const
{
    for (int i = 0; i < extraEntries.GetCount(); ++i)
        out.Add(extraEntries.GetAt(i));
}

void CFileOperation::MarkPathPending(const WCHAR* path)
{
    const std::u16string key = path ? path : u"";
    if (handledEntries.count(key) || pathStates.count(key))
        return;
    pathStates[key] = PathPending;
}

bool CFileOperation::IsPathKnown(const WCHAR* path) const
{
    const std::u16string key = path ? path : u"";
    return pathStates.count(key) > 0 || handledEntries.count(key) > 0;
}

void CFileOperation::NotePath(const WCHAR* path, CDataManager* dataManager)
{
    const std::u16string key = path ? path : u"";
    if (auto handled = handledEntries.find(key); handled != handledEntries.end())
    {
        handled->second.state = PathDone;
        return;
    }
    auto known = pathStates.find(key);
    if (known == pathStates.end())
    {
        newPaths.push_back(key);
        return;
    }
    if (known->second != PathPending)
        return;
    const DirEntryRefCountPtr entry = dataManager ? dataManager->GetDirEntry(key.c_str()) : DirEntryRefCountPtr();
    if (!entry.IsNull())
    {
        handledEntries[key] = Handled{entry, PathPending};
        pathStates.erase(known);
        return;
    }
    donePaths.push_back(key);
    known->second = PathDone;
}

void CFileOperation::ForgetEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    const std::u16string key = PathOf(entry);
    if (auto known = pathStates.find(key); known != pathStates.end())
    {
        // File names are case-sensitive here: only the same path goes.
        if (known->second == PathDone)
            for (size_t i = donePaths.size(); i-- > 0;)
                if (donePaths[i] == key)
                    donePaths.erase(donePaths.begin() + std::ptrdiff_t(i));
        pathStates.erase(known);
    }
    if (!handledEntries.count(key))
        handledEntries[key] = Handled{entry, PathPending};
}

int CFileOperation::GetHandledState(const WCHAR* path) const
{
    auto handled = handledEntries.find(path ? path : u"");
    return handled == handledEntries.end() ? 0 : handled->second.state;
}

namespace
{
// The kept original's folder name; empty while originals are switched off.
constexpr int kFeatureOriginals = 2;
// The buffer companion names are built in.
constexpr size_t kCompanionNameLimit = 519;

std::u16string OriginalsFolderName()
{
    return IsFeatureAvailable(kFeatureOriginals) ? std::u16string(u"[Originals]") : std::u16string();
}

// The name with a dot (unless it ends in one) and the extension; empty when
// either is empty or the result does not fit.
std::u16string WithExtension(const std::u16string& name, const std::u16string& extension)
{
    if (name.empty() || extension.empty())
        return {};
    std::u16string out = name;
    if (out.back() != u'.')
        out += u'.';
    out += extension[0] == u'.' ? extension.substr(1) : extension;
    return out.size() > kCompanionNameLimit ? std::u16string() : out;
}

bool IsExtension(const std::u16string& extension, const char16_t* other)
{
    return pathutil::LowerCase(extension) == pathutil::LowerCase(std::u16string(other));
}

// The format can be written by an encoder plug-in (not a camera file).
bool IsWritableFormat(const DirEntryRefCountPtr& e)
{
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(PathOf(e).c_str());
    if (extension.empty() || e->IsRaw())
        return false;
    int formatIndex = -1;
    return GetPlugInManager().FindEncodersForExtension(extension.c_str(), &formatIndex) != nullptr ||
           (IsExtension(extension, u"tiff") && GetPlugInManager().FindEncodersForExtension(u"tif", &formatIndex));
}

// Offers one candidate: taken when the data manager has an existing entry
// for it that no entry has taken yet.
void Offer(const DirEntryRefCountPtr& of, const std::u16string& candidate, std::set<std::u16string>& taken,
           CDirRefTable& companions)
{
    CDataManager* dm = of->GetDataManager();
    if (candidate.empty() || !dm || taken.count(candidate))
        return;
    const DirEntryRefCountPtr companion = dm->GetDirEntry(candidate.c_str());
    if (companion.IsNull() || !companion->Exists(TRUE, FALSE))
        return;
    companions.Add(companion);
    taken.insert(candidate);
}

void FindCompanionsOf(const DirEntryRefCountPtr& e, std::set<std::u16string>& taken, CDirRefTable& companions)
{
    const std::u16string path = PathOf(e);
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(path.c_str());
    if (IsExtension(extension, u"xmp"))
        return;
    const std::u16string stem = extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
    if (IsExtension(extension, u"crw") || IsExtension(extension, u"avi") || IsExtension(extension, u"mov"))
        Offer(e, WithExtension(stem, u"thm"), taken, companions);
    if (e->IsRaw())
        Offer(e, WithExtension(stem, u"xmp"), taken, companions);
    else if (const std::u16string sidecar = WithExtension(path, u"xmp"); sidecar.size() <= MAX_PATH)
        Offer(e, sidecar, taken, companions);
    CDataManager* dm = e->GetDataManager();
    const size_t slash = path.find_last_of(u'/');
    if (!dm || slash == std::u16string::npos)
        return;
    const std::u16string folder = path.substr(0, slash == 0 ? 1 : slash);
    const std::u16string name = path.substr(slash + 1);
    // The kept original (with its XMP companion) and the developed output.
    const auto sub = [&](const std::u16string& subName) -> std::u16string {
        if (subName.empty())
            return {};
        const std::u16string subFolder = pathutil::JoinPath<char16_t>(folder, subName);
        const DirEntryRefCountPtr entry = dm->GetDirEntry(subFolder.c_str());
        if (entry.IsNull() || !entry->Exists(TRUE, FALSE) || taken.count(subFolder))
            return {};
        return subFolder;
    };
    if (const std::u16string originals = sub(OriginalsFolderName()); !originals.empty())
    {
        const std::u16string original = pathutil::JoinPath<char16_t>(originals, name);
        Offer(e, original, taken, companions);
        Offer(e, WithExtension(original, u"xmp"), taken, companions);
    }
    if (const std::u16string developed = sub(std::u16string(GetDevelopedFolderName().GetText())); !developed.empty())
        Offer(e, WithExtension(pathutil::JoinPath<char16_t>(developed, name), u"jpg"), taken, companions);
}
} // namespace

void FindCompanions(const std::vector<DirEntryRefCountPtr>& entries, std::vector<CDirRefTable*>& tables,
                    bool skipWritable)
{
    std::set<std::u16string> taken;
    for (const DirEntryRefCountPtr& e : entries)
        if (!e.IsNull())
            taken.insert(PathOf(e));
    for (CDirRefTable* table : tables)
        table->RemoveAll();
    for (size_t i = 0; i < entries.size() && i < tables.size(); ++i)
        if (!entries[i].IsNull() && !(skipWritable && IsWritableFormat(entries[i])))
            FindCompanionsOf(entries[i], taken, *tables[i]);
}

bool HasCompanions(const CDirRefTable& entries)
{
    std::set<std::u16string> taken;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull())
            taken.insert(PathOf(entries.GetAt(i)));
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (entries.GetAt(i).IsNull())
            continue;
        CDirRefTable scratch;
        FindCompanionsOf(entries.GetAt(i), taken, scratch);
        if (scratch.GetCount() > 0)
            return true;
    }
    return false;
}

void CFileOperation::PrepareTargets()
{
    if (!targetEntry.IsNull())
        targetEntry->Exists(TRUE, FALSE);
}

void CFileOperation::PrepareSources()
{
    std::vector<std::unique_ptr<Item>> present;
    for (auto& item : items)
    {
        // A file on the disk, or a member of the archive that holds it.
        const DirEntryRefCountPtr& e = item->entry;
        const CVirtualFolderPtr folder = HoldingFolder(e);
        if (e->Exists(TRUE, FALSE) || (!folder.IsNull() && folder->FileExists(PathOf(e).c_str())))
            present.push_back(std::move(item));
    }
    items.swap(present);
}

int RunDeleteOperation(CFileOperation& operation, BOOL confirm)
{
    if (operation.GetItemCount() == 0)
        return CFileOperation::kNotSupported;
    FileOperationHostRecord& host = operation.host;
    if (confirm && !(host.flags & FileOperationHostRecord::kNoConfirmation) && host.confirm && host.confirm(host) != 0)
        return -7; // declined
    // Asked once for the whole request: the folders do not ask again.
    const BYTE flags = host.flags;
    host.flags |= FileOperationHostRecord::kNoConfirmation;
    int result = CFileOperation::kDone;
    for (int i = 0; i < operation.GetItemCount(); ++i)
    {
        const DirEntryRefCountPtr entry = operation.GetItem(i);
        const int r = DeleteSource(entry, host);
        if (r != CFileOperation::kDone)
        {
            if (host.error)
                host.error(PathOf(entry).c_str(), r);
            if (result == CFileOperation::kDone)
                result = r;
        }
    }
    host.flags = flags;
    return result;
}

int CheckTarget(CFileOperation& operation, CFileOperationHelperData& data, CDataManager* dataManager,
                const WCHAR* targetPath)
{
    data.targetFolder = CVirtualFolderPtr();
    if (operation.GetItemCount() == 0)
        return CFileOperation::kNotSupported;
    if (!dataManager || !targetPath || !*targetPath)
        return CFileOperation::kNoTarget;
    const DirEntryRefCountPtr target = dataManager->GetDirEntry(targetPath);
    if (target.IsNull() || !target->IsFolder(TRUE, FALSE, FALSE))
        return CFileOperation::kNoTarget;
    for (int i = 0; i < operation.GetItemCount(); ++i)
        if (IsAtOrBelow(targetPath, PathOf(operation.GetItem(i))))
            return CFileOperation::kTargetInSource;
    data.targetFolder = target->GetFolder();
    return data.targetFolder.IsNull() ? CFileOperation::kNoTarget : CFileOperation::kDone;
}

CFileOperationHelper::CFileOperationHelper(CFileOperationHelperData data) : data(std::move(data)) {}

int CFileOperationHelper::Run(CFileOperation& operation, const WCHAR* targetPath)
{
    if (data.targetFolder.IsNull() || !targetPath)
        return CFileOperation::kNoTarget;
    if (operation.kind != CFileOperation::kCopy && operation.kind != CFileOperation::kMove)
        return CFileOperation::kNotSupported;
    FileOperationHostRecord& host = operation.host;
    const std::u16string folder = pathutil::WithoutTrailingSlash(std::u16string(targetPath));
    const bool toDisk = data.targetFolder->GetKind() == kFileSystemKind;
    const bool move = operation.kind == CFileOperation::kMove;
    CDataManager* dm = data.targetFolder->GetDataManager();
    const DirEntryRefCountPtr targetEntry = dm ? dm->GetDirEntry(folder.c_str()) : DirEntryRefCountPtr();
    // Catalog data follows members copied out of an archive, unless the
    // target folder is kept out of the catalog.
    const bool catalogCopies = !targetEntry.IsNull() && !targetEntry->IsExcludedFolder(FALSE);
    int result = CFileOperation::kDone;
    // One source into the target under `relative` (its name, or a
    // companion's place beside its item).
    const auto place = [&](const DirEntryRefCountPtr& source, const std::u16string& relative) {
        const std::u16string target = folder + u"/" + relative;
        bool moved = false;
        int r = CFileOperation::kDone;
        if (toDisk)
        {
            const bool fromArchive = InArchive(source);
            r = MakeFoldersOnDisk(folder, relative) ? PlaceOnDisk(source, target, move, moved)
                                                    : CFileOperation::kFailed;
            if (r == CFileOperation::kDone)
            {
                host.added.push_back(target);
                if (fromArchive && catalogCopies)
                    CatalogCopyOf(source, target);
            }
        }
        else
            r = data.targetFolder->AddItem(source, target.c_str(), 0, &host);
        if (r == CFileOperation::kDone && move && !moved)
        {
            // The copy is in: the source goes, without a second question.
            const BYTE flags = host.flags;
            host.flags |= FileOperationHostRecord::kNoConfirmation;
            r = DeleteSource(source, host);
            host.flags = flags;
        }
        if (r != CFileOperation::kDone)
        {
            if (host.error)
                host.error(PathOf(source).c_str(), r);
            if (result == CFileOperation::kDone)
                result = r;
        }
        return r;
    };
    // Companions (a ".thm", the XMP companion, the kept original, the
    // developed output) go with their item, to the same place beside it.
    operation.EnsureCompanions();
    for (int i = 0; i < operation.GetItemCount(); ++i)
    {
        const DirEntryRefCountPtr source = operation.GetItem(i);
        const std::u16string name(source->GetFileName().GetText());
        if (place(source, name) != CFileOperation::kDone)
            continue; // an item left where it was keeps its companions
        const std::u16string sourcePath = PathOf(source);
        const std::u16string sourceFolder = sourcePath.substr(0, sourcePath.find_last_of(u'/') + 1);
        const CDirRefTable* companions = operation.GetCompanions(i);
        for (int c = 0; companions && c < companions->GetCount(); ++c)
        {
            const DirEntryRefCountPtr companion = companions->GetAt(c);
            const std::u16string path = PathOf(companion);
            if (companion.IsNull() || path.compare(0, sourceFolder.size(), sourceFolder) != 0)
                continue;
            place(companion, path.substr(sourceFolder.size()));
        }
    }
    return result;
}

int PerformFolderOperation(CFileOperation* operation, CDataManager* dataManager, const WCHAR* targetPath,
                           const FolderOperationOptions& options)
{
    if (!operation)
        return CFileOperation::kNotSupported;
    operation->PrepareTargets();
    operation->PrepareSources();
    if (operation->kind == CFileOperation::kDelete)
        return RunDeleteOperation(*operation, TRUE);
    if (operation->kind != CFileOperation::kCopy && operation->kind != CFileOperation::kMove)
        return CFileOperation::kNotSupported;
    CFileOperationHelperData data;
    if (const int checked = CheckTarget(*operation, data, dataManager, targetPath))
        return checked;
    const EnginePause paused(options.pauseBackgroundEngine);
    if (options.linked.IsNull())
        return CFileOperationHelper(data).Run(*operation, targetPath);
    const std::u16string linkedPath = PathOf(options.linked);
    operation->targetEntry = options.linked;
    if (const int checked = CheckTarget(*operation, data, dataManager, linkedPath.c_str()))
        return checked;
    return CFileOperationHelper(data).Run(*operation, linkedPath.c_str());
}
