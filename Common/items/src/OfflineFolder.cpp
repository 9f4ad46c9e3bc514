#include "Platform/win32/WideString.h"

#include "Common/items/OfflineFolder.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ItemsTexts.h"
#include "Platform/windows/MessageBox.h"
#include "ItemSupport.h"

#include <algorithm>

namespace
{
constexpr UINT kOfflineIconText = 17233;   // a file name whose type's icon stands for offline media
constexpr UINT kDeleteDiscsText = 17091;   // the question before discs leave the catalog
constexpr UINT kDeleteDiscsCaption = 17051;
constexpr UINT kDiscNameTakenText = 17149; // another disc has the name
constexpr UINT kDiscNameTakenCaption = 17150;
constexpr const char16_t* kShelfDisc = u"ShelfDisc";

std::u16string IconNameOfFileName(const std::u16string& name, bool folder)
{
    if (folder)
        return u"folder";
    return Text(GetMimeTypeIconName(GetMimeTypeForName(name.c_str()).GetText()));
}

HICON ThemeIcon(const std::u16string& iconName, bool large)
{
    const int size = large ? kLargeIcon : kSmallIcon;
    const CWideString file = FindThemeIconFile(iconName.c_str(), size);
    return file.GetLength() > 0 ? CDataManager::MakeIcon(file.GetText(), size) : nullptr;
}

std::u16string LastName(const WCHAR* path)
{
    const std::u16string p = path ? pathutil::WithoutTrailingSlash<char16_t>(path) : std::u16string();
    return p.substr(p.find_last_of(u'/') == std::u16string::npos ? 0 : p.find_last_of(u'/') + 1);
}
} // namespace

// ---- the root ------------------------------------------------------------------------------

BOOL CRootFolder::GetEntries(DirEntryRefCountPtr, CDirRefTable* table, int, BOOL, DWORD, IListingCancel*, BOOL)
{
    CFolderFactory* factory = dataManager ? dataManager->GetFolderFactory() : nullptr;
    if (!table || !factory)
        return TRUE;
    for (int index : {CFolderFactory::DataFolder, CFolderFactory::OfflineMedia, CFolderFactory::PrivateFolders,
                      CFolderFactory::Desktop})
    {
        DirEntryRefCountPtr root = factory->GetFixedRoot(index);
        if (!root.IsNull())
            table->Add(root);
    }
    return TRUE;
}

// ---- the offline media ---------------------------------------------------------------------

COfflineFolder::~COfflineFolder()
{
    CDataManager::DestroyIconHandle(smallIcon);
    CDataManager::DestroyIconHandle(largeIcon);
}

BOOL COfflineFolder::GetEntries(DirEntryRefCountPtr, CDirRefTable* table, int, BOOL, DWORD flags,
                                IListingCancel* cancel, BOOL)
{
    if (!table || !dataManager)
        return TRUE;
    std::vector<CEntryFolderRootRec> discs;
    if (!dataManager->GetCatalogRootsOfType(kShelfDisc, discs))
        return TRUE;
    const bool subFoldersOnly = (flags & kSubFoldersOnly) != 0;
    int listed = 0;
    for (const CEntryFolderRootRec& disc : discs)
    {
        if (cancel && cancel->IsCancelled())
            return FALSE;
        DirEntryRefCountPtr entry = dataManager->GetDirEntry(disc.systemPath.GetText());
        if (entry.IsNull())
            continue;
        if (subFoldersOnly)
        {
            if (!entry->IsFolder(TRUE, FALSE, FALSE))
                continue;
            table->Add(entry);
            if (++listed >= kSubFolderListLimit)
                break;
        }
        else
            table->Add(entry);
    }
    return cancel && cancel->IsCancelled() ? FALSE : TRUE;
}

BOOL COfflineFolder::HasSubfolders(DirEntryRefCountPtr, BOOL, BOOL, BOOL)
{
    std::vector<CEntryFolderRootRec> discs;
    return dataManager && dataManager->GetCatalogRootsOfType(kShelfDisc, discs) && !discs.empty();
}

int COfflineFolder::PerformFileOperation(CFileOperation* operation, const WCHAR*, const ItemIDListHolder*,
                                         DirEntryRefCountPtr, IShellFolder*)
{
    if (!operation || !dataManager)
        return kNotSupported;
    if (operation->kind == kDeleteDiscs)
    {
        const CWideString text = LoadItemsString(kDeleteDiscsText), caption = LoadItemsString(kDeleteDiscsCaption);
        if (MessageBoxW(operation->host.owner, text.GetText(), caption.GetText(), MB_ICONWARNING | MB_YESNO) != IDYES)
            return kDeclined;
        for (int i = 0; i < operation->GetItemCount(); ++i)
        {
            const DirEntryRefCountPtr item = operation->GetItem(i);
            if (item.IsNull())
                continue;
            const CWideString path = item->GetPath(FALSE);
            if (!dataManager->RemoveOfflineDisc(path.GetText()))
                return kRemoveFailed;
            if (CFolderFactory* factory = dataManager->GetFolderFactory())
            {
                CDirRefTable dropped;
                factory->OnItemDeleted(path.GetText(), &dropped, TRUE);
            }
        }
        return 0;
    }
    if (operation->kind == kRenameDiscs)
    {
        for (int i = 0; i < operation->GetItemCount(); ++i)
        {
            const DirEntryRefCountPtr item = operation->GetItem(i);
            if (item.IsNull() || operation->newName.GetLength() == 0)
                return kRenameFailed;
            const CWideString oldName = item->GetPath(FALSE);
            const CWideString newName = operation->newName;
            // Another disc of the new name: the user is told, nothing changes.
            std::vector<CEntryFolderRootRec> discs;
            dataManager->GetCatalogRootsOfType(kShelfDisc, discs);
            bool taken = false;
            for (const CEntryFolderRootRec& disc : discs)
                if (_wcsicmp(Text(disc.name).c_str(), newName.GetText()) == 0 &&
                    _wcsicmp(Text(disc.name).c_str(), oldName.GetText()) != 0)
                    taken = true;
            if (taken)
            {
                const CWideString text = LoadItemsString(kDiscNameTakenText);
                const CWideString caption = LoadItemsString(kDiscNameTakenCaption);
                MessageBoxW(operation->host.owner, text.GetText(), caption.GetText(), MB_ICONWARNING | MB_OK);
                return kRenameFailed;
            }
            if (!dataManager->RenameOfflineDisc(oldName.GetText(), newName.GetText()))
                return kRenameFailed;
            if (CFolderFactory* factory = dataManager->GetFolderFactory())
                factory->OnItemRenamed(item, oldName.GetText(), newName.GetText(), 0);
        }
        return 0;
    }
    return kNotSupported;
}

int COfflineFolder::GetIconIndex(BOOL, BOOL, const ItemIDListHolder*, const WCHAR*, DirEntryRefCountPtr)
{
    if (iconIndex < 0)
        iconIndex = GetIconNameIndex(IconNameOfFileName(Text(LoadItemsString(kOfflineIconText)), false).c_str());
    return iconIndex;
}

HICON COfflineFolder::GetIcon(BOOL large, BOOL, const ItemIDListHolder*, const WCHAR*, DirEntryRefCountPtr entry)
{
    if (entry.IsNull() || Text(entry->GetDisplayName()) != kRootName)
        return nullptr;
    HICON& icon = large ? largeIcon : smallIcon;
    if (!icon)
        icon = ThemeIcon(IconNameOfFileName(Text(LoadItemsString(kOfflineIconText)), false), large != FALSE);
    return icon;
}

// ---- one disc ----------------------------------------------------------------------------------

BOOL CShelfDisc::GetFolderID(const WCHAR* basePath, const WCHAR* name, const ItemIDListHolder*, DirEntryRefCountPtr,
                             INT64* folderId, BOOL)
{
    if (folderId)
        *folderId = 0;
    if (!dataManager)
        return FALSE;
    EnterCriticalSection(&bindLock);
    if (catalogBindPending)
    {
        std::vector<CEntryFolderRootRec> discs;
        dataManager->GetCatalogRootsOfType(kShelfDisc, discs);
        const std::u16string root = basePath ? pathutil::WithoutTrailingSlash<char16_t>(basePath) : std::u16string();
        for (const CEntryFolderRootRec& disc : discs)
            if (_wcsicmp(Text(disc.systemPath).c_str(), root.c_str()) == 0)
            {
                // The disc's own folder is its root's own record (named
                // "\\", as every root's is); the folders below it follow
                // from there, one name at a time.
                CEntryFolderRec found;
                INT64 parentId = 0;
                bool ok =
                    dataManager->GetCatalogFolder(disc.rootId, 0, kRootFolderRecordName, FALSE, 0, found);
                const std::u16string below = name ? std::u16string(name) : std::u16string();
                for (std::size_t start = 0; ok && start < below.size();)
                {
                    std::size_t slash = below.find(u'/', start);
                    if (slash == std::u16string::npos)
                        slash = below.size();
                    parentId = found.folderId;
                    ok = dataManager->GetCatalogFolder(disc.rootId, parentId, below.substr(start, slash - start).c_str(),
                                                       FALSE, 0, found);
                    start = slash + 1;
                }
                if (ok)
                {
                    record = found;
                    catalogBindPending = FALSE;
                }
                break;
            }
    }
    const INT64 id = record.folderId;
    LeaveCriticalSection(&bindLock);
    if (folderId)
        *folderId = id;
    return id != 0;
}

BOOL CShelfDisc::GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int, BOOL, DWORD,
                            IListingCancel* cancel, BOOL firstFourPictures)
{
    if (folderEntry.IsNull() || !table || !dataManager)
        return FALSE;
    INT64 folderId = 0;
    if (!folderEntry->GetCatalogFolderID(&folderId, FALSE) || folderId == 0)
        return FALSE;
    std::vector<CEntryFolderRec> children;
    dataManager->GetCatalogChildFolders(folderId, children);
    const std::u16string base = Text(folderEntry->GetPath(FALSE));
    if (!firstFourPictures)
        for (const CEntryFolderRec& child : children)
        {
            if (cancel && cancel->IsCancelled())
                return FALSE;
            // Found as a folder: the disc is not in a drive to ask.
            const std::u16string name = Text(child.name);
            if (name.empty() || name.size() >= MAX_PATH)
                continue;
            WIN32_FIND_DATAW found{};
            found.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
            std::copy(name.begin(), name.end(), found.cFileName);
            DirEntryRefCountPtr entry = dataManager->GetDirEntryFromFindData(nullptr, found, folderEntry);
            if (!entry.IsNull())
                table->Add(entry);
        }
    CDirRefTable files;
    dataManager->ListCatalogFolderFiles(folderId, files);
    for (int i = 0; i < files.GetCount(); ++i)
    {
        if (cancel && cancel->IsCancelled())
            return FALSE;
        const DirEntryRefCountPtr file = files.GetAt(i);
        if (firstFourPictures && !file->HasImageInfo())
            continue;
        table->Add(file);
        if (firstFourPictures && table->GetCount() >= 4)
            break;
    }
    return TRUE;
}

BOOL CShelfDisc::HasSubfolders(DirEntryRefCountPtr entry, BOOL, BOOL, BOOL)
{
    INT64 folderId = 0;
    if (entry.IsNull() || !dataManager || !entry->GetCatalogFolderID(&folderId, FALSE) || folderId == 0)
        return FALSE;
    std::vector<CEntryFolderRec> children;
    return dataManager->GetCatalogChildFolders(folderId, children) && !children.empty();
}

// ---- the online storage ------------------------------------------------------------------------

int COnlineFolder::GetIconIndex(BOOL, BOOL isFolder, const ItemIDListHolder*, const WCHAR* path, DirEntryRefCountPtr)
{
    if (!path)
        return 0;
    return GetIconNameIndex(IconNameOfFileName(LastName(path), isFolder != FALSE).c_str());
}

HICON COnlineFolder::GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder*, const WCHAR* path,
                             DirEntryRefCountPtr)
{
    if (!path)
        return nullptr;
    return ThemeIcon(IconNameOfFileName(LastName(path), isFolder != FALSE), large != FALSE);
}
