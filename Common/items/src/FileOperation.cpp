// File operation requests and the least of running them: deletes, the target
// check and the copy/move helper (see FileOperation.h).
#include "Common/items/FileOperation.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"

#include <filesystem>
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
} // namespace

void CFileOperation::AddEntry(const DirEntryRefCountPtr& entry)
{
    if (!entry.IsNull())
        items.push_back(entry);
}

DirEntryRefCountPtr CFileOperation::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? items[static_cast<size_t>(index)] : DirEntryRefCountPtr();
}

void CFileOperation::PrepareTargets()
{
    if (!targetEntry.IsNull())
        targetEntry->Exists(TRUE, FALSE);
}

void CFileOperation::PrepareSources()
{
    std::vector<DirEntryRefCountPtr> present;
    for (const DirEntryRefCountPtr& e : items)
    {
        // A file on the disk, or a member of the archive that holds it.
        const CVirtualFolderPtr folder = HoldingFolder(e);
        if (e->Exists(TRUE, FALSE) || (!folder.IsNull() && folder->FileExists(PathOf(e).c_str())))
            present.push_back(e);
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
    int result = CFileOperation::kDone;
    for (int i = 0; i < operation.GetItemCount(); ++i)
    {
        const DirEntryRefCountPtr source = operation.GetItem(i);
        const std::u16string target = folder + u"/" + std::u16string(source->GetFileName().GetText());
        int r = data.targetFolder->AddItem(source, target.c_str(), 0, &host);
        if (r == CFileOperation::kDone && operation.kind == CFileOperation::kMove)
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
    }
    return result;
}
