#include "Common/items/ArchiveFolder.h"

#include "Common/foundation/SecretText.h"
#include "ArchiveFolderSupport.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageSource.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileFolder.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FileOperationHostRecord.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archivefolder;

// ---- changes ----------------------------------------------------------------------------------

namespace
{
// -17: characters no name in an archive may hold.
bool HasBadCharacter(const std::u16string& name) { return name.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos; }

// -18: a name that does not survive conversion to UTF-8 and back, or holds
// wildcard or quoting characters after it.
bool IsBadName(const std::u16string& name)
{
    const std::string narrow = win32::Utf16ToUtf8(name);
    return win32::Utf8ToUtf16(narrow) != name || narrow.find_first_of("*?\"<>|") != std::string::npos;
}

std::u16string LastElement(const std::u16string& path)
{
    const std::u16string p = pathutil::WithoutTrailingSlash(path);
    return p.substr(p.rfind(u'/') + 1);
}
} // namespace

// The add parameters of the archive's format, asked for twice (size, then
// block); null when the plug-in has none. `writable` is false when no format
// entry of the plug-in lists the archive's extension.
AMP_AddParams* CArchiveFolder::FetchAddParams(OpenArchive& archive, std::vector<uint8_t>& block, bool* writable)
{
    uint32_t formatId = 1;
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(GetArchiveFullPath());
    if (const AMP_PlugInInfoHost* info = archive.plugIn->Info())
        for (const AMP_FormatInfo& f : info->formatList)
            for (const char* e = f.extensions; e && *e; e += std::strlen(e) + 1)
                if (!extension.empty() && strcasecmp(e, U8(extension).c_str()) == 0 && formatId == 1)
                    formatId = f.formatId;
    *writable = formatId != 1;
    if (formatId == 1)
        return nullptr;
    uint32_t size = 0;
    if (archive.plugIn->GetDefaultAddParams(formatId, &size, nullptr) != AMP_BUFFER_SIZE || size == 0)
        return nullptr;
    block.assign(std::max<size_t>(size, sizeof(AMP_AddParams)), 0);
    if (archive.plugIn->GetDefaultAddParams(formatId, &size, block.data()) != 0)
        return nullptr;
    auto* params = reinterpret_cast<AMP_AddParams*>(block.data());
    if (Owner()->IsEnciphering())
    {
        // The stored password goes into the block for the one call; the
        // block is wiped when its holder lets it go (AddParamsBlock).
        if (!CPasswordCache::Get().CopyStoredPassword(PasswordIndex(), int(sizeof params->password),
                                                      params->password))
            return nullptr;
        params->encryption = AMP_ENCRYPT_AES256;
    }
    return params;
}

namespace
{
int32_t GoOn(void*, int32_t, const char*, uint32_t, uint32_t) { return 1; }
} // namespace

AddParamsBlock::~AddParamsBlock() { SecureWipe(data(), size()); }

BOOL CArchiveFolder::CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES, int* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = 0;
    std::string relative;
    if (!RelativeOf(path, relative) || relative.empty())
        return FALSE;
    std::string parent, name;
    SplitName(relative, parent, name);
    if (parent != innerPath || name.empty() || HasBadCharacter(U16(name)) || IsBadName(U16(name)))
        return FALSE;
    std::shared_ptr<OpenArchive> archive = Open(false, false, true);
    if (!archive)
        return FALSE;
    // Held until it is deleted: another program cleaning the temporary
    // folders must not take it while the plug-in reads from it.
    int stagingLock = -1;
    const std::string staging = NewNumberedFolder(TemporaryRoot(), stagingLock);
    if (staging.empty())
        return FALSE;
    BOOL made = FALSE;
    {
        ArchiveLock lock(&archive->lock);
        if (archive->Exists(relative))
        {
            if (alreadyExists)
                *alreadyExists = 1;
        }
        else if (::mkdir((staging + "/" + name).c_str(), 0755) == 0)
        {
            AddParamsBlock block;
            bool writable = false;
            AMP_AddParams* params = FetchAddParams(*archive, block, &writable);
            const std::string source = staging + "/" + name;
            const char* sources[] = {source.c_str(), nullptr};
            const char* names[] = {relative.c_str(), nullptr};
            AMP_AddRequest request{0, sources, names, GoOn, this};
            int32_t added = 0;
            if (writable && archive->plugIn->AddFiles(archive->handle, &request, params, &added) == 0)
                made = TRUE;
            archive->ReadMembers();
        }
    }
    DeleteTree(staging);
    ::close(stagingLock);
    if (made)
        CommitItemChange({});
    return made;
}

namespace
{
// The host's progress from its begin to its end, with the record its step
// function is handed to the plug-in in (none without a step function).
class HostProgress
{
public:
    explicit HostProgress(FileOperationHostRecord* host) : host(host)
    {
        if (host && host->beginProgress)
            object = host->beginProgress(*host, FileOperationHostRecord::kProgressRange,
                                         FileOperationHostRecord::kProgressStep, 0, 0);
        record = {host ? host->progressStep : nullptr, object};
    }
    ~HostProgress()
    {
        if (host && host->endProgress)
            host->endProgress(object);
    }
    HostProgress(const HostProgress&) = delete;
    HostProgress& operator=(const HostProgress&) = delete;
    const AMP_ProgressRecord* Record() const { return record.callback ? &record : nullptr; }

private:
    FileOperationHostRecord* host;
    void* object = nullptr;
    AMP_ProgressRecord record{};
};
} // namespace

int CArchiveFolder::RenameMember(const WCHAR* oldPath, const WCHAR* newPath, FileOperationHostRecord* host,
                                 bool interactive)
{
    // The user's rename: a forbidden character goes to the host's error
    // callback, a name already taken to a warning over its window, and the
    // host's progress runs around the change.
    const bool hearsErrors = interactive && host && host->error;
    if (!oldPath || !newPath)
        return ARC_NOT_IN_ARCHIVE;
    const std::u16string newName = LastElement(newPath);
    if (IsBadName(newName))
        return ARC_BAD_NAME;
    if (HasBadCharacter(newName))
    {
        if (hearsErrors)
            host->error(newPath, ARC_BAD_CHARACTER);
        return ARC_BAD_CHARACTER;
    }
    std::string from, to;
    if (!RelativeOf(oldPath, from) || !RelativeOf(newPath, to) || from.empty() || to.empty())
        return ARC_NOT_IN_ARCHIVE;
    std::shared_ptr<OpenArchive> archive = Open(false, false, true);
    if (!archive)
        return ARC_CANNOT_OPEN;
    ArchiveLock lock(&archive->lock);
    AMP_FileInfo* own = archive->Find(from);
    if (!own && !archive->Exists(from))
        return ARC_NOT_FOUND;
    if (archive->Exists(to) && !EqualNoCase(from, to))
    {
        if (hearsErrors)
            WarnArchiveNameExists(LastElement(newPath), host->owner);
        return ARC_NAME_EXISTS;
    }
    std::vector<AMP_FileInfo*> members;
    std::string names;
    if (own && !IsDirectory(*own))
    {
        members.push_back(own);
        names += to + '\0';
    }
    else
    {
        for (AMP_FileInfo& f : archive->members)
        {
            const std::string n = NameOf(f);
            if (EqualNoCase(n, from))
            {
                members.push_back(&f);
                names += to + "/" + '\0';
            }
            else if (StartsWith(n, from + "/"))
            {
                members.push_back(&f);
                names += to + "/" + std::string(f.name).substr(from.size() + 1) + '\0';
            }
        }
    }
    const HostProgress progress(interactive ? host : nullptr);
    const AMP_ProgressRecord* record = progress.Record();
    AMP_RenameRequest request{0, int32_t(members.size()), members.data(), names.data(),
                              record ? record->callback : GoOn, record ? record->cookie : this};
    const int32_t r = archive->plugIn->RenameFiles(archive->handle, &request);
    archive->ReadMembers();
    if (r != 0)
        return ARC_PLUGIN_FAILED;
    CommitItemChange({});
    return ARC_OK;
}

int CArchiveFolder::DeleteMembers(const std::vector<std::u16string>& paths, const AMP_ProgressRecord* progress)
{
    if (paths.empty())
        return ARC_OK;
    std::shared_ptr<OpenArchive> archive = Open(false, false, true);
    if (!archive)
        return ARC_CANNOT_OPEN;
    ArchiveLock lock(&archive->lock);
    std::vector<AMP_FileInfo*> members;
    for (const std::u16string& path : paths)
    {
        std::string relative;
        if (!RelativeOf(path.c_str(), relative) || relative.empty())
            continue;
        for (AMP_FileInfo& f : archive->members)
        {
            const std::string n = NameOf(f);
            if ((EqualNoCase(n, relative) || StartsWith(n, relative + "/")) &&
                std::find(members.begin(), members.end(), &f) == members.end())
                members.push_back(&f);
        }
    }
    if (members.empty())
        return ARC_NOT_IN_ARCHIVE;
    AMP_DeleteRequest request{0, int32_t(members.size()), members.data(), progress ? progress->callback : GoOn,
                              progress ? progress->cookie : this};
    const int32_t r = archive->plugIn->DeleteFiles(archive->handle, &request);
    archive->ReadMembers();
    if (r != 0)
        return ARC_PLUGIN_FAILED;
    CommitItemChange({});
    return ARC_OK;
}

int CArchiveFolder::AddFile(const WCHAR* sourcePath, const WCHAR* targetPath, bool* replaced,
                            const AMP_ProgressRecord* progress)
{
    if (replaced)
        *replaced = false;
    if (!sourcePath || !targetPath || IsBadName(sourcePath) || IsBadName(targetPath))
        return ARC_BAD_NAME;
    std::string relative;
    if (!RelativeOf(targetPath, relative) || relative.empty())
        return ARC_TARGET_OUTSIDE;
    std::shared_ptr<OpenArchive> archive = Open(false, false, true);
    if (!archive || !archive->plugIn)
        return ARC_CANNOT_OPEN;
    ArchiveLock lock(&archive->lock);
    AddParamsBlock block;
    bool writable = false;
    AMP_AddParams* params = FetchAddParams(*archive, block, &writable);
    // An archive whose files are to be enciphered takes none without its
    // password.
    if (!writable || (Owner()->IsEnciphering() && !params))
        return ARC_PLUGIN_FAILED;
    const bool existed = archive->Exists(relative);
    // The plug-in replaces a member of that name in the same commit, so a
    // failed add never loses it.
    const std::string source = U8(sourcePath);
    const char* sources[] = {source.c_str(), nullptr};
    const char* names[] = {relative.c_str(), nullptr};
    AMP_AddRequest request{0, sources, names, progress ? progress->callback : GoOn, progress ? progress->cookie : this};
    int32_t added = 0;
    const int32_t r = archive->plugIn->AddFiles(archive->handle, &request, params, &added);
    archive->ReadMembers();
    if (r != 0)
    {
        // The archive that cannot be written: tested on the existing file, never made.
        const int fd = ::open(archive->sourcePath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return ARC_CANNOT_OPEN;
        ::close(fd);
        return ARC_PLUGIN_FAILED;
    }
    if (replaced)
        *replaced = existed;
    CommitItemChange({});
    return ARC_OK;
}

void CArchiveFolder::CommitItemChange(DirEntryRefCountPtr)
{
    CArchiveFolder* owner = Owner();
    if (!owner->nested)
        return;
    // The folder of the archive that holds this one: its file entry is the
    // first archive file up from the parent entry.
    CArchiveFolder* outer = nullptr;
    for (DirEntryRefCountPtr e = owner->parentEntry; !e.IsNull() && !outer;)
    {
        if (e->IsArchiveFile())
            if (auto* f = dynamic_cast<CArchiveFolder*>(e->GetFolder().Get()))
                outer = f->Owner();
        DirEntryRefCountPtr up;
        e->GetParent(up, FALSE);
        e = up;
    }
    if (!outer)
        return;
    CDataManager* dm = GetDataManager();
    const DirEntryRefCountPtr changed = dm ? dm->GetDirEntry(owner->GetArchiveFullPath().c_str()) : DirEntryRefCountPtr();
    outer->ReplaceItem({}, changed);
}

void CArchiveFolder::ReplaceItem(DirEntryRefCountPtr, DirEntryRefCountPtr changedEntry)
{
    // Only a nested archive of this one, never its root; its working copy
    // (extracted into this archive's folder) replaces its member in one
    // commit, and AddFile carries the change on up when this archive is
    // nested too.
    if (changedEntry.IsNull() || !changedEntry->IsArchiveFile())
        return;
    const std::u16string path = Text(changedEntry->GetPath(FALSE));
    std::string relative;
    if (!RelativeOf(path.c_str(), relative) || relative.empty())
        return;
    std::shared_ptr<OpenArchive> archive = Open(false, false, false);
    if (!archive || !archive->plugIn)
        return;
    const std::string workingCopy = pathutil::JoinPath<char>(archive->extractionFolder, relative);
    struct stat st;
    if (::lstat(workingCopy.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    bool replaced = false;
    AddFile(U16(workingCopy).c_str(), path.c_str(), &replaced);
}

int CArchiveFolder::ExtractItems(DirEntryRefCountPtr entry, const WCHAR* destination, DWORD, void*, void* progress)
{
    const std::u16string to = destination && *destination ? std::u16string(destination)
                              : entry.IsNull()           ? std::u16string()
                                                         : Text(entry->GetPath(FALSE));
    if (!progress)
        return FALSE;
    BOOL existed = FALSE;
    return ExtractAll(to.c_str(), &existed, nullptr, static_cast<ArchiveExtractProgress*>(progress));
}

int CArchiveFolder::PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder*,
                                         DirEntryRefCountPtr, IShellFolder*)
{
    // Folder shortcuts are not followed here: the sources go into the given path.
    return PerformFolderOperation(operation, GetDataManager(), targetPath);
}

int CArchiveFolder::RenameItem(DirEntryRefCountPtr entry, const WCHAR*, const WCHAR* newPath, DWORD flags)
{
    if (entry.IsNull())
        return ARC_NOT_FOUND;
    const int result = RenameMember(entry->GetPath(FALSE).GetText(), newPath);
    if (result == ARC_NAME_EXISTS && (flags & kRenameInteractive))
        WarnArchiveNameExists(LastElement(newPath));
    return result;
}

int CArchiveFolder::RenameItem(FileOperationHostRecord* host, const WCHAR* oldPath, const WCHAR* newPath,
                               BOOL interactive)
{
    return RenameMember(oldPath, newPath, host, interactive != FALSE);
}

int CArchiveFolder::DeleteItems(DirEntryRefCountPtr entry, const WCHAR* path, DWORD, void*,
                                FileOperationHostRecord* host, void*)
{
    std::vector<std::u16string> paths;
    if (path && *path)
        paths.push_back(path);
    else if (!entry.IsNull())
        paths.push_back(Text(entry->GetPath(FALSE)));
    if (paths.empty())
        return ARC_OK;
    if (host && !(host->flags & FileOperationHostRecord::kNoConfirmation) && host->confirm &&
        host->confirm(*host) != 0)
        return ARC_DECLINED;
    const HostProgress progress(host);
    return DeleteMembers(paths, progress.Record());
}

namespace
{
// The catalog's yes/no field that a copy starts cleared.
constexpr int kCopiedFlagField = 24;
} // namespace

void CArchiveFolder::CatalogCopiedItem(const DirEntryRefCountPtr& source, const std::u16string& targetPath,
                                       const FileOperationHostRecord* host)
{
    CDataManager* dm = GetDataManager();
    const std::u16string target = pathutil::WithoutTrailingSlash(targetPath);
    const size_t slash = target.rfind(u'/');
    if (!dm || source.IsNull() || slash == std::u16string::npos)
        return;
    const DirEntryRefCountPtr folder = dm->GetDirEntry(target.substr(0, slash).c_str());
    if (folder.IsNull() || folder->IsExcludedFolder(FALSE))
        return;
    INT64 folderId = 0;
    folder->GetCatalogFolderID(&folderId, TRUE);
    if (source->IsShortcut() || source->IsExcludedFolder(FALSE))
        return;
    const INT64 sourceId = source->GetAssetID(1);
    if (sourceId <= 0 || folderId <= 0)
        return;
    dm->CopyCatalogAsset(sourceId, folderId, target.substr(slash + 1).c_str());
    const DirEntryRefCountPtr added = dm->GetDirEntry(target.c_str());
    if (added.IsNull())
        return;
    if (source->IsFolder(FALSE, FALSE, FALSE) && !source->IsArchiveFolder(FALSE))
        dm->DeleteCatalogThumbnails(added->GetAssetID(1));
    if (CAsset* asset = added->GetAsset())
        asset->SetRecordNumber(kCopiedFlagField, 0);
    DirEntryRefCountPtr sourceParent;
    source->GetParent(sourceParent, FALSE);
    const CVirtualFolderPtr sourceFolder = sourceParent.IsNull() ? CVirtualFolderPtr() : sourceParent->GetFolder();
    const CVirtualFolderPtr addedFolder = added->GetFolder();
    if (added->IsFolder(TRUE, FALSE, FALSE) && !addedFolder.IsNull() && !sourceFolder.IsNull() &&
        sourceFolder->IsFixedMedia(source->GetPath(FALSE).GetText()))
    {
        const bool inherit = !host || !(host->flags & FileOperationHostRecord::kNoInheritedExclusion);
        addedFolder->SetExcluded(target.c_str(), inherit && source->IsExcludedFolder(FALSE));
    }
}

void CArchiveFolder::CatalogExtractedMember(const std::string& member, const std::u16string& extractedPath)
{
    CDataManager* dm = GetDataManager();
    const std::u16string memberPath = pathutil::JoinPath<char16_t>(GetArchiveFullPath(), U16(member));
    if (!dm || memberPath.empty() || memberPath.size() >= MAX_PATH)
        return;
    const DirEntryRefCountPtr memberEntry = dm->GetDirEntry(memberPath.c_str());
    if (!memberEntry.IsNull())
        CatalogCopyOf(memberEntry, extractedPath);
}

namespace
{
// What the plug-in's progress during an add goes to: the host's step
// function with its progress object, and the host's byte progress, the
// plug-in's (done, total) turned into bytes of what is added. A 0 from
// either, or the host's raised cancel token, stops the add.
struct AddProgress
{
    FileOperationHostRecord* host;
    const AMP_ProgressRecord* step;
    INT64 bytes;

    static int32_t Forward(void* cookie, int32_t value, const char* name, uint32_t done, uint32_t total)
    {
        AddProgress* p = static_cast<AddProgress*>(cookie);
        if (p->step && p->step->callback(p->step->cookie, value, name, done, total) == 0)
            p->host->cancelled = true;
        const INT64 bytes = total == 0 ? 0 : INT64((long double)p->bytes * done / total);
        return p->host->ReportProgress(std::min(bytes, p->bytes), p->bytes) ? 1 : 0;
    }
};
} // namespace

int CArchiveFolder::AddItem(DirEntryRefCountPtr entry, const WCHAR* path, DWORD, FileOperationHostRecord* host)
{
    if (entry.IsNull() || !path)
        return ARC_BAD_NAME;
    bool replaced = false;
    int result = ARC_OK;
    if (host && host->StopRequested())
        return ARC_CANCELLED;
    // A member of an archive goes in as its archive extracts it.
    CWideString local;
    const std::u16string source = entry->GetLocalPath(local, 0) ? Text(local) : Text(entry->GetPath(FALSE));
    {
        const HostProgress progress(host);
        AddProgress forward{host, progress.Record(), BytesOnDisk(source)};
        const AMP_ProgressRecord record{AddProgress::Forward, &forward};
        result = host && !host->ReportProgress(0, forward.bytes)
                     ? ARC_CANCELLED
                     : AddFile(source.c_str(), path, &replaced, host ? &record : nullptr);
        if (result == ARC_OK && host)
            host->ReportProgress(forward.bytes, forward.bytes);
    }
    if (result != ARC_OK)
        return host && host->cancelled ? ARC_CANCELLED : result;
    // The replaced member's catalog record goes (only once the copy is in:
    // a failed copy keeps the member and its record), and a nested archive
    // it was lets go of its open copy.
    if (replaced)
        if (CDataManager* dm = GetDataManager())
            if (const DirEntryRefCountPtr old = dm->GetDirEntry(path); !old.IsNull() && !old->IsExcludedFolder(FALSE))
            {
                dm->RemoveFromCatalog(old, CDataManager::CatalogRemoval{.deleteRecord = 1, .tellFrames = 0});
                if (old->IsArchiveFile() && !old->IsShortcut())
                    old->CloseArchive();
            }
    CatalogCopiedItem(entry, path, host);
    if (host)
        (replaced ? host->replaced : host->added).push_back(path);
    return result;
}
