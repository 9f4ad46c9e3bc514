// File operation requests and the least of running them: deletes, the target
// check and the copy/move helper (see FileOperation.h).
#include "Common/items/FileOperation.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/WideString.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "ItemSupport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The folder object of the container that holds an entry.
CVirtualFolderPtr HoldingFolder(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    return parent.IsNull() ? CVirtualFolderPtr() : parent->GetFolder();
}

// Whether `path` is `folder` or lies below it.
bool IsPathAtOrBelow(const std::u16string& path, const std::u16string& folder)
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
    const std::u16string path = EntryPathText(entry);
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

// The progress of one request in bytes: each item's bytes were summed into
// the total before the first was written; an item reports within its own
// span, and what the host sees never falls. It keeps the host's own sink,
// so a folder's AddItem can be handed one that reports through it.
class RequestProgress
{
public:
    RequestProgress(FileOperationHostRecord& host, INT64 total) : host(host), sink(host.progress), total(total) {}
    void BeginItem(INT64 bytes) { itemBytes = std::max<INT64>(bytes, 0); }
    void EndItem()
    {
        finished += itemBytes;
        itemBytes = 0;
    }
    INT64 ItemBytes() const { return itemBytes; }
    // `done` of the current item's bytes; false once the host stopped.
    bool Report(INT64 done)
    {
        shown = std::max(shown, std::min(finished + std::clamp<INT64>(done, 0, itemBytes), total));
        if (host.StopRequested())
            return false;
        if (sink && sink(shown, total) == 0)
            host.cancelled = true;
        return !host.StopRequested();
    }
    bool Stopped() { return host.StopRequested(); }

private:
    FileOperationHostRecord& host;
    const std::function<int(INT64, INT64)> sink;
    INT64 total = 0;
    INT64 finished = 0;
    INT64 itemBytes = 0;
    INT64 shown = 0;
};

// The archive plug-in's progress while it extracts an item (one member, or
// every member of a folder, each reported from 0 to its size) turned into
// the first half of the item's span.
struct ExtractionProgress
{
    explicit ExtractionProgress(RequestProgress& progress) : progress(progress) {}
    RequestProgress& progress;
    INT64 membersDone = 0;
    std::string member;
    INT64 memberDone = 0;

    static int32_t Forward(void* cookie, int32_t, const char* name, uint32_t done, uint32_t)
    {
        ExtractionProgress* p = static_cast<ExtractionProgress*>(cookie);
        const std::string current = name ? name : "";
        if (current != p->member)
        {
            p->membersDone += p->memberDone;
            p->member = current;
        }
        p->memberDone = done;
        return p->progress.Report((p->membersDone + p->memberDone) / 2) ? 1 : 0;
    }
};

// Places one source at `target` on the disk: a file or folder of the disk is
// copied, or renamed for a move within one file system; a member of an
// archive is extracted by its archive and copied from there. `moved` tells
// whether the source is gone already.
int PlaceOnDisk(const DirEntryRefCountPtr& source, const std::u16string& target, bool move, bool& moved,
                RequestProgress& progress)
{
    moved = false;
    std::u16string from = EntryPathText(source);
    const CVirtualFolderPtr holder = HoldingFolder(source);
    const bool inArchive = InArchive(source);
    std::error_code error;
    const fs::path to(win32::Utf16ToUtf8(target));
    if (fs::symlink_status(to, error).type() != fs::file_type::not_found)
        return CFileOperation::kTargetExists;
    // A member's bytes count half extracted, half copied.
    const INT64 bytes = progress.ItemBytes();
    const INT64 copyStart = inArchive ? bytes / 2 : 0;
    if (inArchive)
    {
        CWideString local;
        ExtractionProgress extraction{progress};
        AMP_ProgressRecord record{ExtractionProgress::Forward, &extraction};
        if (!holder->GetLocalPath(from.c_str(), local, 0, /*progressValue=*/0, &record))
            return progress.Stopped() ? CFileOperation::kCancelled : CFileOperation::kFailed;
        from = local.GetText();
        if (!progress.Report(copyStart))
            return CFileOperation::kCancelled;
    }
    if (move && !inArchive)
    {
        // Within one file system a move is a rename; across them (EXDEV) a copy.
        fs::rename(fs::path(win32::Utf16ToUtf8(from)), to, error);
        if (!error)
        {
            moved = true;
            progress.Report(bytes);
            return CFileOperation::kDone;
        }
    }
    const INT64 copySpan = bytes - copyStart;
    return CopyOntoDisk(from, target, [&](INT64 copied) {
        const INT64 of = std::max<INT64>(bytes, 1);
        return progress.Report(copyStart + (inArchive ? std::min(copied, bytes) * copySpan / of : copied));
    });
}

// The bytes an entry's copy writes: a member's (or an archive folder's
// members') declared sizes, or the files on the disk.
INT64 BytesOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return 0;
    const std::u16string path = EntryPathText(entry);
    if (InArchive(entry))
    {
        const CVirtualFolderPtr holder = HoldingFolder(entry);
        auto* archive = dynamic_cast<CArchiveFolder*>(holder.Get());
        return archive ? INT64(archive->GetMemberBytes(path.c_str())) : 0;
    }
    return BytesOnDisk(path);
}

// Copies the data of one file into a new file (made exclusively, never
// through a link) with the source's mode and times; `copied` counts on.
// False on failure; `stopped` when the progress said stop.
bool CopyFileData(const fs::path& from, const fs::path& to, const CopyProgress& progress, INT64& copied,
                  bool& stopped)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    bool ok = true;
    bool kernelCopy = true; // copy_file_range, until the file systems refuse it
    std::vector<char> buffer;
    while (ok)
    {
        ssize_t n = -1;
        if (kernelCopy)
        {
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(kCopyChunkBytes), 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            {
                kernelCopy = false;
                continue;
            }
        }
        else
        {
            buffer.resize(size_t(kCopyChunkBytes));
            n = ::read(in, buffer.data(), buffer.size());
            for (ssize_t at = 0; n > 0 && at < n;)
            {
                const ssize_t w = ::write(out, buffer.data() + at, size_t(n - at));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                {
                    n = -1;
                    break;
                }
                at += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        copied += n;
        if (progress && !progress(copied))
        {
            ok = false;
            stopped = true;
        }
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && ::futimens(out, times) != 0)
        ok = false;
    if (::close(out) != 0)
        ok = false;
    ::close(in);
    return ok;
}

// Copies a file, a link (as a link) or a folder tree to `to`.
bool CopyTree(const fs::path& from, const fs::path& to, const CopyProgress& progress, INT64& copied, bool& stopped)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(from, error);
    if (error)
        return false;
    if (fs::is_symlink(status))
    {
        fs::copy_symlink(from, to, error);
        return !error;
    }
    if (fs::is_regular_file(status))
        return CopyFileData(from, to, progress, copied, stopped);
    if (!fs::is_directory(status))
        return false;
    struct stat st{};
    if (::lstat(from.c_str(), &st) != 0 || ::mkdir(to.c_str(), 0700) != 0)
        return false;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        if (!CopyTree(it->path(), to / it->path().filename(), progress, copied, stopped))
            return false;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    return !error && ::chmod(to.c_str(), st.st_mode & 07777) == 0 &&
           ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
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

int CopyOntoDisk(const std::u16string& from, const std::u16string& to, const CopyProgress& progress)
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
    INT64 copied = 0;
    bool stopped = false;
    bool ok = CopyTree(source, part, progress, copied, stopped);
    // A name taken while the copy ran is not overwritten either.
    if (ok && fs::symlink_status(target, error).type() != fs::file_type::not_found)
    {
        fs::remove_all(part, error);
        return CFileOperation::kTargetExists;
    }
    if (ok)
    {
        fs::rename(part, target, error);
        ok = !error;
    }
    if (!ok)
    {
        std::error_code ignored;
        fs::remove_all(part, ignored); // removes links, never what they point to
        return stopped ? CFileOperation::kCancelled : CFileOperation::kFailed;
    }
    return CFileOperation::kDone;
}

INT64 BytesOnDisk(const std::u16string& path)
{
    std::error_code error;
    const fs::path at(win32::Utf16ToUtf8(path));
    const fs::file_status status = fs::symlink_status(at, error);
    if (error)
        return 0;
    if (fs::is_regular_file(status))
    {
        const auto size = fs::file_size(at, error);
        return error ? 0 : INT64(size);
    }
    if (!fs::is_directory(status))
        return 0;
    INT64 bytes = 0;
    for (fs::recursive_directory_iterator it(at, fs::directory_options::none, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error) && !it->is_symlink(error))
            bytes += INT64(it->file_size(error));
    return bytes;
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
    // Renames, shortcuts and extractions find none here (the engine gathers
    // a rename's side files itself).
    if (kind != kCopy && kind != kMove && kind != kDelete)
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
    const std::u16string key = EntryPathText(entry);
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
// The buffer companion names are built in.
constexpr size_t kCompanionNameLimit = 519;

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

// Offers one candidate: taken when the data manager has an existing entry
// for it that no entry has taken yet. Beside a file of the disk
// (`besideOnDisk`) a candidate the disk does not hold is passed over at
// once, without an entry made for it.
void Offer(const DirEntryRefCountPtr& of, const std::u16string& candidate, std::set<std::u16string>& taken,
           CDirRefTable& companions, bool besideOnDisk)
{
    CDataManager* dm = of->GetDataManager();
    if (candidate.empty() || !dm || taken.count(candidate))
        return;
    if (besideOnDisk && !win32::PathExists(candidate.c_str()))
        return;
    const DirEntryRefCountPtr companion = dm->GetDirEntry(candidate.c_str());
    if (companion.IsNull() || !companion->Exists(TRUE, FALSE))
        return;
    companions.Add(companion);
    taken.insert(candidate);
}

// Whether a sub-folder is on the disk, asked once per path while one set
// of entries is looked at (they mostly share their folder).
using SubFolderAnswers = std::map<std::u16string, bool>;

void FindCompanionsOf(const DirEntryRefCountPtr& e, std::set<std::u16string>& taken, CDirRefTable& companions,
                      SubFolderAnswers& subFolders)
{
    const std::u16string path = EntryPathText(e);
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(path.c_str());
    if (IsExtension(extension, u"xmp"))
        return;
    const std::u16string stem = extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
    DirEntryRefCountPtr parent;
    e->GetParent(parent, FALSE);
    const bool onDisk = !parent.IsNull() && parent->GetFolderKind() == FOLDER_FILE;
    // A companion is named in lower case, or in upper case beside an item
    // whose extension is (cameras write "CRW_0001.THM" beside "CRW_0001.CRW";
    // names differ by case on these file systems).
    const bool upper = !extension.empty() && pathutil::LowerCase(extension) != extension &&
                       std::none_of(extension.begin(), extension.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; });
    const auto offer = [&](const std::u16string& base, const char16_t* lower, const char16_t* capital) {
        Offer(e, WithExtension(base, lower), taken, companions, onDisk);
        if (upper)
            Offer(e, WithExtension(base, capital), taken, companions, onDisk);
    };
    if (IsExtension(extension, u"crw") || IsExtension(extension, u"avi") || IsExtension(extension, u"mov"))
        offer(stem, u"thm", u"THM");
    if (e->IsRaw())
        offer(stem, u"xmp", u"XMP");
    else if (path.size() + 4 <= MAX_PATH)
        offer(path, u"xmp", u"XMP");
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
        auto known = subFolders.find(subFolder);
        if (known == subFolders.end())
        {
            const DirEntryRefCountPtr entry = dm->GetDirEntry(subFolder.c_str());
            known = subFolders.emplace(subFolder, !entry.IsNull() && entry->Exists(TRUE, FALSE)).first;
        }
        if (!known->second || taken.count(subFolder))
            return {};
        return subFolder;
    };
    const CWideString originalsName = GetOriginalsFolderName();
    if (const std::u16string originals = sub(originalsName.GetText() ? originalsName.GetText() : u"");
        !originals.empty())
    {
        const std::u16string original = pathutil::JoinPath<char16_t>(originals, name);
        Offer(e, original, taken, companions, onDisk);
        Offer(e, WithExtension(original, u"xmp"), taken, companions, onDisk);
    }
    if (const std::u16string developed = sub(std::u16string(GetDevelopedFolderName().GetText())); !developed.empty())
        Offer(e, WithExtension(pathutil::JoinPath<char16_t>(developed, name), u"jpg"), taken, companions, onDisk);
}
} // namespace

void FindCompanions(const std::vector<DirEntryRefCountPtr>& entries, std::vector<CDirRefTable*>& tables,
                    bool skipWritable)
{
    std::set<std::u16string> taken;
    for (const DirEntryRefCountPtr& e : entries)
        if (!e.IsNull())
            taken.insert(EntryPathText(e));
    for (CDirRefTable* table : tables)
        table->RemoveAll();
    SubFolderAnswers subFolders;
    for (size_t i = 0; i < entries.size() && i < tables.size(); ++i)
        if (!entries[i].IsNull() && !(skipWritable && IsWritableFormat(entries[i])))
            FindCompanionsOf(entries[i], taken, *tables[i], subFolders);
}

std::vector<std::u16string> CompanionsAmong(const std::vector<DirEntryRefCountPtr>& entries)
{
    std::set<std::u16string> listed, taken;
    for (const DirEntryRefCountPtr& e : entries)
        if (!e.IsNull())
            listed.insert(EntryPathText(e));
    std::vector<std::u16string> companions;
    SubFolderAnswers subFolders;
    for (const DirEntryRefCountPtr& e : entries)
    {
        if (e.IsNull() || taken.count(EntryPathText(e)))
            continue;
        CDirRefTable found;
        FindCompanionsOf(e, taken, found, subFolders);
        for (int i = 0; i < found.GetCount(); ++i)
            if (const std::u16string path = EntryPathText(found.GetAt(i)); listed.count(path))
                companions.push_back(path);
    }
    return companions;
}

bool HasCompanions(const CDirRefTable& entries)
{
    std::set<std::u16string> taken;
    SubFolderAnswers subFolders;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull())
            taken.insert(EntryPathText(entries.GetAt(i)));
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (entries.GetAt(i).IsNull())
            continue;
        CDirRefTable scratch;
        FindCompanionsOf(entries.GetAt(i), taken, scratch, subFolders);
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
    // A source listed again is the same item: it goes once (the second
    // would meet the first at the target, or be gone already).
    std::set<std::u16string> listed;
    for (auto& item : items)
    {
        // A file on the disk, or a member of the archive that holds it.
        const DirEntryRefCountPtr& e = item->entry;
        const std::u16string path = EntryPathText(e);
        if (!path.empty() && !listed.insert(path).second)
            continue;
        const CVirtualFolderPtr folder = HoldingFolder(e);
        if (e->Exists(TRUE, FALSE) || (!folder.IsNull() && folder->FileExists(path.c_str())))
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
                host.error(EntryPathText(entry).c_str(), r);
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
        if (IsPathAtOrBelow(targetPath, EntryPathText(operation.GetItem(i))))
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
    // Companions (a ".thm", the XMP companion, the kept original, the
    // developed output) go with their item, to the same place beside it.
    operation.EnsureCompanions();
    // A companion's place beside its item (empty: it does not lie beside it).
    const auto besideItem = [&](int item, const DirEntryRefCountPtr& companion) {
        const std::u16string sourcePath = EntryPathText(operation.GetItem(item)), path = EntryPathText(companion);
        const std::u16string sourceFolder = sourcePath.substr(0, sourcePath.find_last_of(u'/') + 1);
        return companion.IsNull() || path.compare(0, sourceFolder.size(), sourceFolder) != 0
                   ? std::u16string()
                   : path.substr(sourceFolder.size());
    };
    INT64 total = 0;
    for (int i = 0; i < operation.GetItemCount(); ++i)
    {
        total += BytesOf(operation.GetItem(i));
        const CDirRefTable* companions = operation.GetCompanions(i);
        for (int c = 0; companions && c < companions->GetCount(); ++c)
            if (!besideItem(i, companions->GetAt(c)).empty())
                total += BytesOf(companions->GetAt(c));
    }
    RequestProgress progress(host, total);
    if (!progress.Report(0))
        return CFileOperation::kCancelled;
    int result = CFileOperation::kDone;
    // One source into the target under `relative` (its name, or a
    // companion's place beside its item).
    const auto place = [&](const DirEntryRefCountPtr& source, const std::u16string& relative) {
        const std::u16string target = folder + u"/" + relative;
        bool moved = false;
        int r = CFileOperation::kDone;
        progress.BeginItem(BytesOf(source));
        if (toDisk)
        {
            const bool fromArchive = InArchive(source);
            r = MakeFoldersOnDisk(folder, relative) ? PlaceOnDisk(source, target, move, moved, progress)
                                                    : CFileOperation::kFailed;
            if (r == CFileOperation::kDone)
            {
                host.added.push_back(target);
                if (fromArchive && catalogCopies)
                    CatalogCopyOf(source, target);
            }
        }
        else
        {
            // The folder reports the bytes of this source; they go into the request's.
            const std::function<int(INT64, INT64)> own = host.progress;
            host.progress = [&](INT64 done, INT64) { return progress.Report(done) ? 1 : 0; };
            r = data.targetFolder->AddItem(source, target.c_str(), 0, &host);
            host.progress = own;
            if (r != CFileOperation::kDone && host.cancelled)
                r = CFileOperation::kCancelled;
        }
        if (r == CFileOperation::kDone && move && !moved)
        {
            // The copy is in: the source goes, without a second question.
            const BYTE flags = host.flags;
            host.flags |= FileOperationHostRecord::kNoConfirmation;
            r = DeleteSource(source, host);
            host.flags = flags;
        }
        if (r == CFileOperation::kDone)
            progress.Report(progress.ItemBytes());
        progress.EndItem();
        if (r != CFileOperation::kDone)
        {
            if (host.error && r != CFileOperation::kCancelled)
                host.error(EntryPathText(source).c_str(), r);
            if (result == CFileOperation::kDone || r == CFileOperation::kCancelled)
                result = r;
        }
        return r;
    };
    // The first item's name given by the request, and its companions' names
    // that begin with the item's own name or stem made to begin with the new.
    const auto stemOf = [](const std::u16string& name) {
        const size_t dot = name.find_last_of(u'.');
        return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
    };
    const auto renamedCompanion = [&](const std::u16string& own, const std::u16string& relative) {
        if (relative.find(u'/') != std::u16string::npos)
            return relative;
        if (relative.compare(0, own.size(), own) == 0)
            return operation.targetName + relative.substr(own.size());
        const std::u16string ownStem = stemOf(own);
        if (relative.compare(0, ownStem.size(), ownStem) == 0)
            return stemOf(operation.targetName) + relative.substr(ownStem.size());
        return relative;
    };
    for (int i = 0; i < operation.GetItemCount() && !progress.Stopped(); ++i)
    {
        const DirEntryRefCountPtr source = operation.GetItem(i);
        const std::u16string own(source->GetFileName().GetText());
        const bool named = i == 0 && !operation.targetName.empty();
        if (place(source, named ? operation.targetName : own) != CFileOperation::kDone)
            continue; // an item left where it was keeps its companions
        const CDirRefTable* companions = operation.GetCompanions(i);
        for (int c = 0; companions && c < companions->GetCount() && !progress.Stopped(); ++c)
            if (const std::u16string relative = besideItem(i, companions->GetAt(c)); !relative.empty())
                place(companions->GetAt(c), named ? renamedCompanion(own, relative) : relative);
    }
    return progress.Stopped() ? CFileOperation::kCancelled : result;
}

namespace
{
std::atomic<FileOperationEngine> g_engine{nullptr};
} // namespace

void SetFileOperationEngine(FileOperationEngine engine) { g_engine.store(engine); }
FileOperationEngine GetFileOperationEngine() { return g_engine.load(); }

int PerformFolderOperation(CFileOperation* operation, CDataManager* dataManager, const WCHAR* targetPath,
                           const FolderOperationOptions& options)
{
    if (const FileOperationEngine engine = g_engine.load())
        return engine(operation, dataManager, targetPath, options);
    return PerformFolderOperationWithoutEngine(operation, dataManager, targetPath, options);
}

int PerformFolderOperationWithoutEngine(CFileOperation* operation, CDataManager* dataManager,
                                        const WCHAR* targetPath, const FolderOperationOptions& options)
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
    const std::u16string linkedPath = EntryPathText(options.linked);
    operation->targetEntry = options.linked;
    if (const int checked = CheckTarget(*operation, data, dataManager, linkedPath.c_str()))
        return checked;
    return CFileOperationHelper(data).Run(*operation, linkedPath.c_str());
}
