#include "Products/Lumio/app/CatalogMaintenance.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/Records.h"
#include "Platform/win32/Format.h"

#include <filesystem>
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Products/Lumio/app/AppServices.h"

CDBMaintenance::CDBMaintenance(const std::u16string& catalogFolder, const std::u16string& dataFolder)
    : catalogFolder(catalogFolder), dataFolder(dataFolder)
{
}

BOOL CDBMaintenance::Optimize(HWND /*owner*/, CDataManager* dataManager)
{
    restartNeeded = FALSE;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    if (!access || !access->GetHandle())
    {
        lastStatus = 0;
        return FALSE;
    }
    lastStatus = CDatabaseRequestManager::Instance().OptimizeDB(access->GetHandle(),
                                                                CDBMaintenanceInterface::OPTIMIZE_PACK);
    if (lastStatus != PROTOCOL_DONE)
        return FALSE;
    restartNeeded = TRUE;
    return TRUE;
}

namespace catalog_maintenance
{
enum : UINT
{
    kTextDocumentFilter = 22167, // "Catalog documents (*.xml)|*.xml"
    kTextExportTitle = 22163,    // the export's save dialog
};
constexpr int kXmlEverything = 1 | 2 | 4; // categories, keywords, assets

CLocalDatabase* OpenHandle(CDataManager* dataManager)
{
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    return access ? access->GetHandle() : nullptr;
}

// A folder's text as the catalog document writes it: "<root key>/path
// below the root", by the catalog's root that holds it (the longest); the
// path itself when no root does.
CString RootedText(CLocalDatabase* handle, const std::u16string& folder)
{
    CDBFolderRootRec* roots = nullptr;
    int count = 0;
    CString text = folder.c_str();
    if (CDatabaseRequestManager::Instance().GetFolderRootList(handle, &roots, &count) != PROTOCOL_DONE || !roots)
        return text;
    size_t longest = 0;
    for (int i = 0; i < count; ++i)
    {
        std::u16string root = roots[i].SYS_PATH.GetString() ? roots[i].SYS_PATH.GetString() : u"";
        while (root.size() > 1 && root.back() == u'/')
            root.pop_back();
        const bool holds = !root.empty() && folder.compare(0, root.size(), root) == 0 &&
                           (folder.size() == root.size() || folder[root.size()] == u'/' || root == u"/");
        if (!holds || root.size() < longest)
            continue;
        longest = root.size();
        const std::u16string below = root == u"/" ? folder.substr(1) : folder.substr(std::min(folder.size(), root.size() + 1));
        text = CString(u"<") + roots[i].GetRootKey() + CString(u">/") + CString(below.c_str());
    }
    delete[] roots;
    return text;
}

// The dialogs' filter: NUL-separated, two NULs at the end.
std::u16string DocumentFilter()
{
    const CString text = LoadAppString(kTextDocumentFilter);
    std::u16string filter = std::u16string(text.GetString() ? text.GetString() : u"") + u"|";
    for (char16_t& c : filter)
        if (c == u'|')
            c = u'\0';
    return filter + u'\0';
}

// The program's file dialogs go through the layer's own dialog.
UINT_PTR QuietHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool AskForDocument(HWND owner, bool save, const WCHAR* title, std::u16string& chosen)
{
    WCHAR file[MAX_PATH] = u"Catalog.xml";
    if (!save)
        file[0] = 0;
    const std::u16string filter = DocumentFilter();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = u"xml";
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                (save ? OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    ofn.lpfnHook = reinterpret_cast<void*>(&QuietHook);
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)))
        return false;
    chosen = file;
    return true;
}
} // namespace catalog_maintenance

BOOL CDBMaintenance::ExportInformation(HWND owner, CDataManager* dataManager, ExportMode mode, const INT64* ids,
                                       int count, const std::u16string& target)
{
    namespace cm = catalog_maintenance;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    lastDocument = target;
    const CString title = LoadAppString(cm::kTextExportTitle);
    if (!handle ||
        (lastDocument.empty() && !cm::AskForDocument(owner, /*save=*/true, title.GetString(), lastDocument)))
        return FALSE;
    CDBMaintenanceInterface::ExportRequest request;
    request.kind = CDBMaintenanceInterface::EXPORT_XML;
    request.value = mode;
    request.flags = cm::kXmlEverything;
    request.target = lastDocument.c_str();
    request.selection = ids;
    request.count = count;
    request.myDocuments = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DOCUMENTS")));
    request.desktop = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DESKTOP")));
    lastStatus = CDatabaseRequestManager::Instance().ExportCatalog(handle, request);
    return lastStatus == PROTOCOL_DONE;
}

BOOL CDBMaintenance::Import(HWND owner, CDataManager* dataManager, UINT title, const std::u16string& source)
{
    namespace cm = catalog_maintenance;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    replaced = FALSE;
    lastDocument = source;
    const CString titleText = LoadAppString(title);
    if (!handle ||
        (lastDocument.empty() && !cm::AskForDocument(owner, /*save=*/false, titleText.GetString(), lastDocument)))
        return FALSE;
    CDBMaintenanceInterface::ImportRequest request;
    request.kind = CDBMaintenanceInterface::IMPORT_XML;
    request.source = lastDocument.c_str();
    request.myDocuments = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DOCUMENTS")));
    request.desktop = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DESKTOP")));
    lastStatus = CDatabaseRequestManager::Instance().ImportCatalog(handle, request);
    return lastStatus == PROTOCOL_DONE;
}

BOOL CDBMaintenance::Backup(HWND /*owner*/, const std::u16string& dataFolder, CDataManager* dataManager)
{
    namespace cm = catalog_maintenance;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    lastDocument.clear();
    if (!handle || dataFolder.empty())
        return FALSE;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::u16string folder =
        dataFolder + u"/Catalog Backups/" +
        win32::Format(u"%04d-%02d-%02d %02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                      now.wSecond);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(win32::Utf16ToUtf8(folder)), error);
    if (error)
        return FALSE;
    CBackupInfo unit;
    unit.sourcePath = catalogFolder.c_str();
    unit.options = CDBMaintenanceInterface::BACKUP_CATALOG_ONLY | CDBMaintenanceInterface::BACKUP_ALL_THUMBNAILS;
    unit.rootFolder = catalogFolder.c_str();
    unit.backupPath = folder.c_str();
    CDatabaseRequestManager& requests = CDatabaseRequestManager::Instance();
    lastStatus = requests.AddBackupUnit(handle, /*previousUnitID=*/0, unit);
    if (lastStatus == PROTOCOL_DONE)
        lastStatus = requests.BackupCatalog(handle, unit.unitID, folder.c_str(), /*skipThumbnails=*/0);
    if (lastStatus != PROTOCOL_DONE)
    {
        // Nothing half-copied stays behind.
        std::filesystem::remove_all(std::filesystem::path(win32::Utf16ToUtf8(folder)), error);
        return FALSE;
    }
    lastDocument = folder;
    return TRUE;
}
