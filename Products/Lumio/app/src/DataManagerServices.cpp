// The data manager's services over the application object (HostCallbacks.h).
#include "Products/Lumio/app/HostCallbacks.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/app/ExifRotate.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Products/Lumio/app/UnicodeErrDlg.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OriginalsDialogs.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// The application's first options store, or null.
COptions* Store()
{
    // The application object can be absent, so callers must be ready for null and bring their own
    // fallback value.
    CLumioApp* app = GetLumioApp();
    return app ? app->GetOptions() : nullptr;
}

void BroadcastEntriesDeleted(const CDirRefTable& entries)
{
    if (CLumioApp* app = GetLumioApp())
        app->BroadcastEntriesDeleted(entries);
}

void PostEntriesChanged(const CDirRefTable& entries, int noBackgroundWork)
{
    if (CLumioApp* app = GetLumioApp())
        app->PostEntriesChanged(entries, noBackgroundWork);
}

// The excluded-folders controller's work when the catalog opened: every
// folder the catalog excludes (the outermost ones of each root) goes to the
// data manager as excluded, which marks the folders it keeps below it.
void ApplyExcludedFolders(CDataManager* dataManager)
{
    // Only a catalog data manager has exclusions to read; for another kind the cast gives null and
    // the function ends below without doing anything.
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    if (!access)
        return;
    CDBFolderRootRec* roots = nullptr;
    int count = 0;
    if (!access->GetFolderRootList(&roots, &count))
        return;
    // Takes over the array that GetFolderRootList returned, so it is freed with delete[] on every
    // way out of the loop below.
    const std::unique_ptr<CDBFolderRootRec[]> held(roots);
    for (int i = 0; i < count; ++i)
    {
        std::vector<CString> paths;
        // A root whose exclusions can't be read is skipped, and the remaining roots are still
        // applied.
        if (!access->GetExclusionPaths(roots[i].FOLD_RT_ID, &paths))
            continue;
        // The root's system path and the path relative to it are passed separately; TRUE marks the
        // folder as excluded.
        for (const CString& relative : paths)
            dataManager->OnExclusionChanged(roots[i].SYS_PATH.GetString(), relative.GetString(), TRUE);
    }
}

// The metadata reader's categories: the shared tree of the entry's catalog,
// never built here, applies them; 0 without one.
int ApplyCategoryXml(const DirEntryRefCountPtr& entry, const char* categoryXml)
{
    CLumioApp* app = GetLumioApp();
    if (!app || entry.IsNull() || !categoryXml)
        return 0;
    // The shared pointer keeps the tree alive for the whole call, even if the application drops
    // its own reference meanwhile.
    const std::shared_ptr<CCategoryTree> tree = app->FindCategory(entry->GetDataManager(), /*rebuild=*/FALSE);
    const CategoryTreeServices services = GetCategoryTreeServices();
    // The service table may lack this function, so both the tree and the function pointer are
    // tested before the call.
    return tree && services.applyCategoryXml ? services.applyCategoryXml(*tree, entry, categoryXml) : 0;
}

int ConnectNotifications()
{
    CLumioApp* app = GetLumioApp();
    return app && app->AttachNotificationHandlers() ? 1 : 0;
}

// Posts the close request instead of sending it, so this returns before the window has handled
// WM_CLOSE and the caller may still be running inside the data manager.
void CloseMainWindow()
{
    CLumioApp* app = GetLumioApp();
    if (HWND main = app ? app->GetTrayWindow() : nullptr)
        PostMessageW(main, WM_CLOSE, 0, 0);
}

// Without an options store both outputs keep what the caller put there, so the caller must set
// them beforehand. Either pointer may be null when that value isn't wanted.
void GetExcludedDriveTypes(int* removable, int* cdrom)
{
    COptions* store = Store();
    if (!store)
        return;
    auto fileList = store->GetFileListOptions();
    // One lock spans both reads, so the two values come from the same state of the options.
    auto locked = fileList.Lock();
    if (removable)
        *removable = locked->alwaysExcludeRemovableDrives;
    if (cdrom)
        *cdrom = locked->alwaysExcludeCDDrives;
}

int GetShowXmpFiles()
{
    COptions* store = Store();
    // The temporary lock lives until the end of the full expression, so the field is copied out
    // before the lock goes. The other one-line option getters rely on the same rule.
    return store ? store->GetFileListOptions().Lock()->showXmpFiles : 0;
}

// Goes through the scan parameters and not through Store(), so it doesn't depend on the
// application object being there.
int GetExifRotate() { return ReadExifRotateSetting(); }

int GetSaveOriginals()
{
    COptions* store = Store();
    return store ? store->GetFileOperationOptions().Lock()->saveOriginals : 0;
}

// Unlike GetUseSmartCompare, this writes the output even without a store; the fallback is then 1.
void GetHighQualityThumbnails(int* out)
{
    if (!out)
        return;
    COptions* store = Store();
    *out = store ? store->GetFileListOptions().Lock()->generateHighQualityThumb : 1;
}

// Without a store the output is left untouched, so the caller's initial value acts as the default.
void GetUseSmartCompare(int* out)
{
    COptions* store = Store();
    if (out && store)
        *out = store->GetFileListOptions().Lock()->useSmartCompare;
}

CBackgroundEngine* GetBackgroundEngine()
{
    CLumioApp* app = GetLumioApp();
    return app ? app->GetBackgroundEngine() : nullptr;
}

// Accepts null because GetBackgroundEngine returns null without an application; its result can be
// passed on here unchecked. ResumeBackgroundEngine does the same.
void PauseBackgroundEngine(CBackgroundEngine* engine)
{
    if (engine)
        engine->Pause();
}

void ResumeBackgroundEngine(CBackgroundEngine* engine)
{
    if (engine)
        engine->Resume();
}

void SuspendFolderListing()
{
    if (CLumioApp* app = GetLumioApp())
        app->SuspendFolderListing();
}

void ResumeFolderListing()
{
    if (CLumioApp* app = GetLumioApp())
        app->ResumeFolderListing();
}

// The HTML message box at its least: the message and its extra text.
int ShowHtmlMessage(HWND owner, int kind)
{
    constexpr int kPlainKind = 1, kOtherKind = 2;
    if (kind != kPlainKind && kind != kOtherKind)
        return 0;
    const CString message = LoadAppString(kind == kPlainKind ? kTextHtmlMessage1 : kTextHtmlMessage2);
    const CString extra = LoadAppString(kTextHtmlMessageExtra);
    // The extra text follows after an empty line: "message", two line feeds, "extra".
    const std::u16string text = std::u16string(message.GetString()) + u"\n\n" + extra.GetString();
    return MessageBoxW(owner, text.c_str(), LoadAppString(kTextHtmlMessageCaption).GetString(), MB_OK);
}

void WarnWithPath(const CString* path)
{
    CString text;
    // The loaded string serves as the format, so each translation must keep exactly one
    // placeholder that fits a wide string. A null path is shown as empty text.
    text.Format(LoadAppString(kTextWarnWithPath).GetString(), path ? path->GetString() : u"");
    MessageBoxW(nullptr, text.GetString(), LUMIO_PRODUCT_NAME, MB_OK | MB_ICONWARNING);
}

void PostEntry(const DirEntryRefCountPtr& entry)
{
    if (CLumioApp* app = GetLumioApp())
        app->PostEntry(entry);
}

int GetUseRawEmbeddedPreview()
{
    COptions* store = Store();
    return store ? store->GetDisplayOptions().Lock()->useRAWEmbeddedPreview : 0;
}

// Appends the browsers whose watch was paused to the caller's list, which ResumeFolderWatch needs
// to undo this. With a null list the watches are still paused, but the caller has no record of
// which ones. Entries already in the list are kept.
void PauseFolderWatch(const WCHAR* folder, PausedFolderWatches* paused)
{
    CLumioApp* app = GetLumioApp();
    if (!app || !folder)
        return;
    for (CBrowser* browser : app->PauseFolderWatch(CString(folder)))
        if (paused)
            paused->push_back(browser);
}

void ResumeFolderWatch(const WCHAR* folder, const PausedFolderWatches* paused)
{
    CLumioApp* app = GetLumioApp();
    if (!app || !folder || !paused)
        return;
    std::vector<CBrowser*> browsers;
    // The list holds untyped pointers, so the cast is right only for entries that were stored as
    // CBrowser pointers, as PauseFolderWatch does.
    for (void* browser : *paused)
        browsers.push_back(static_cast<CBrowser*>(browser));
    app->ResumeFolderWatch(CString(folder), browsers);
}
} // namespace

void ShowCatalogFailure(const WCHAR* message)
{
    MessageBoxW(nullptr, message, LUMIO_PRODUCT_NAME, MB_OK | MB_ICONSTOP);
}

void ShowFileOperationNotice(HWND owner, const WCHAR* message)
{
    // The owner may have been destroyed while the file operation ran; the notice then appears
    // without an owner, since a stale handle would make the message box fail.
    if (owner && !IsWindow(owner))
        owner = nullptr;
    MessageBoxW(owner, message, LUMIO_PRODUCT_NAME, MB_OK | MB_ICONINFORMATION);
}

// Builds the table through which the data manager reaches the application. The functions above
// stay private to this file and are reachable only through these pointers.
DataManagerHostCallbacks MakeDataManagerHostCallbacks()
{
    // Value initialisation sets every pointer to null first, so an entry that isn't assigned below
    // is null and not garbage.
    DataManagerHostCallbacks table{};
    table.applyExcludedFolders = &ApplyExcludedFolders;
    table.applyCategoryXml = &ApplyCategoryXml;
    table.broadcastEntriesDeleted = &BroadcastEntriesDeleted;
    table.postEntriesChanged = &PostEntriesChanged;
    table.connectNotifications = &ConnectNotifications;
    table.closeMainWindow = &CloseMainWindow;
    table.getExcludedDriveTypes = &GetExcludedDriveTypes;
    table.getShowXmpFiles = &GetShowXmpFiles;
    table.getExifRotate = &GetExifRotate;
    table.getSaveOriginals = &GetSaveOriginals;
    table.getHighQualityThumbnails = &GetHighQualityThumbnails;
    table.getUseSmartCompare = &GetUseSmartCompare;
    table.getBackgroundEngine = &GetBackgroundEngine;
    table.suspendFolderListing = &SuspendFolderListing;
    table.resumeFolderListing = &ResumeFolderListing;
    table.showHtmlMessage = &ShowHtmlMessage;
    table.showUnicodeError = &ShowUnicodeError;
    table.warnWithPath = &WarnWithPath;
    table.postEntry = &PostEntry;
    table.getUseRawEmbeddedPreview = &GetUseRawEmbeddedPreview;
    table.confirmRestoreOriginal = &ConfirmRestoreOriginal;
    table.runWorkerBehindDialog = &RunWorkerBehindDialog;
    table.pauseFolderWatch = &PauseFolderWatch;
    table.resumeFolderWatch = &ResumeFolderWatch;
    table.pauseBackgroundEngine = &PauseBackgroundEngine;
    table.resumeBackgroundEngine = &ResumeBackgroundEngine;
    return table;
}

