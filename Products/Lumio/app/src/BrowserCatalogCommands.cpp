// The browser's catalog commands as far as they are built: optimising the
// catalog and importing descriptions, with the steps the long catalog
// commands share.
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CatalogMaintenance.h"
#include "Products/Lumio/app/CheckBoxFileDialog.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DescriptionImport.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"

namespace
{
enum : UINT
{
    kTextRestartAfterOptimize = 65,
    kTextOtherWindowsOpen = 1508,
    kTextCaption = 1034,
    kTextDescriptionFilter = 696, // the file dialog's filter ("...|*.ion")
    kTextImportConfirm = 1494,    // asked before the import
    kTextImportTitle = 1495,      // the file dialog's title
    kTextImportSubfolders = 1496, // its check box
    kOldOpenFileNameSize = 76,    // the record's size as the older dialog takes it
};
} // namespace

// Posted, not called, so the caller returns before the optimisation starts.
void CBrowser::RequestCatalogOptimize() { PostMessageW(hwnd, WM_COMMAND, kCatalogOptimizeCommand, 0); }

// TRUE means the command is refused and the user has been told. One visible frame lets it go
// ahead, two refuse it. A missing app object also gives FALSE, so the callers test for that
// themselves.
BOOL CBrowser::RefuseWhenOtherWindowsOpen()
{
    CLumioApp* app = GetLumioApp();
    if (!app || app->GetVisibleFrameCount() < 2)
        return FALSE;
    MessageBoxW(hwnd, LoadAppString(kTextOtherWindowsOpen).GetString(), LoadAppString(kTextCaption).GetString(),
                MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

// Returns TRUE only when the icon was set to be shown, so that the finish does not bring up an
// icon the user had switched off.
BOOL CBrowser::HideTrayIconForMaintenance()
{
    CLumioApp* app = GetLumioApp();
    if (!app || !app->GetGlobalOptions().showTrayIcon)
        return FALSE;
    // The option is cleared just for the update call and then set back. The user's setting is kept
    // that way, and a later plain UpdateTrayIcon in FinishCatalogCommand finds it on again.
    app->GetGlobalOptions().showTrayIcon = 0;
    app->UpdateTrayIcon();
    app->GetGlobalOptions().showTrayIcon = 1;
    return TRUE;
}

void CBrowser::RequestRestart()
{
    CLumioApp* app = GetLumioApp();
    if (!app)
        return;
    Note(u"browser restart");
    app->RequestRestart(TRUE);
    // The restart is requested before the close is posted, so the request is already in place when
    // the window handles WM_CLOSE.
    if (HWND main = app->GetTrayWindow())
        PostMessageW(main, WM_CLOSE, 0, 0);
}

// TRUE only when scans were busy and have been cancelled; FinishCatalogCommand then rescans the
// view to make up for them.
BOOL CBrowser::InterruptBrowsing()
{
    CBrowseAndScanManager* scans = GetBrowseAndScanManager();
    if (!scans || !scans->IsBusy())
        return FALSE;
    scans->CancelAll();
    Note(u"browser scans interrupted");
    return TRUE;
}

void CBrowser::SetMaintenanceInProgress(BOOL on)
{
    if (CLumioApp* app = GetLumioApp())
        app->SetMaintenanceInProgress(on);
}

// Needs a matching FinishCatalogCommand on each path that does not restart the program. The record
// returned says what was really changed, so the finish undoes no more than that.
CBrowser::CatalogCommandStart CBrowser::BeginCatalogCommand()
{
    CatalogCommandStart start;
    if (CLumioApp* app = GetLumioApp())
        app->SetMaintenanceInProgress(TRUE);
    start.trayHidden = HideTrayIconForMaintenance();
    start.interrupted = InterruptBrowsing();
    return start;
}

// The maintenance flag is cleared last, so the rescan and the renewal of the watched folders are
// still called while it is set.
void CBrowser::FinishCatalogCommand(const CatalogCommandStart& start)
{
    CLumioApp* app = GetLumioApp();
    if (start.trayHidden && app)
        app->UpdateTrayIcon();
    if (start.interrupted)
        RescanView();
    RenewWatchedFolders();
    if (app)
        app->SetMaintenanceInProgress(FALSE);
}

// A failed optimisation neither refreshes the view nor restarts, but still reaches
// FinishCatalogCommand, which puts the tray icon and the flag back.
void CBrowser::OnCatalogOptimize()
{
    CLumioApp* app = GetLumioApp();
    if (!app || RefuseWhenOtherWindowsOpen())
        return;
    const CatalogCommandStart start = BeginCatalogCommand();
    CDBMaintenance maintenance(app->GetCatalogFolder(), /*dataFolder=*/u"");
    const BOOL optimised = maintenance.Optimize(hwnd, GetDatabase());
    Note(std::u16string(u"browser optimise ") + (optimised ? u"ok" : u"failed"));
    if (optimised)
        Navigate(currentFolder, moreFolders); // the view shows the catalog afresh
    if (optimised && maintenance.IsRestartNeeded())
    {
        // The flag stays set: the program ends and starts again.
        MessageBoxW(hwnd, LoadAppString(kTextRestartAfterOptimize).GetString(), LUMIO_PRODUCT_NAME,
                    MB_OK | MB_ICONWARNING);
        // Leaving without the common finish also keeps the tray icon hidden and does not rescan
        // for the interrupted scans.
        RequestRestart();
        return;
    }
    FinishCatalogCommand(start);
}

// Maintenance begins before the file dialog opens, so cancelling the dialog or the confirmation
// must still reach the finish at the end. Do not add an early return after BeginCatalogCommand.
void CBrowser::OnImportDescriptions()
{
    CLumioApp* app = GetLumioApp();
    if (!app || RefuseWhenOtherWindowsOpen())
        return;
    const CatalogCommandStart start = BeginCatalogCommand();
    CString filter = LoadAppString(kTextDescriptionFilter);
    // The filter's parts are separated by bars, and two bars end the list.
    filter += u"||";
    const CString title = LoadAppString(kTextImportTitle);
    CCheckBoxFileDialog dialog(/*openFileDialog=*/TRUE, u"ion", u"*.ion",
                               OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING |
                                   OFN_DONTADDTORECENT,
                               filter.GetString(), CWnd::FromHandle(hwnd));
    dialog.m_ofn.lStructSize = kOldOpenFileNameSize;
    // The structure holds only the pointer, so title is a named local that lives past DoModal; a
    // temporary's text would be gone by then.
    dialog.m_ofn.lpstrTitle = title.GetString();
    // With no current folder, as after browsing to an empty scope, the initial directory is left
    // as the dialog set it.
    if (!currentFolder.empty())
        dialog.m_ofn.lpstrInitialDir = currentFolder.c_str();
    dialog.SetCheckBoxText(LoadAppString(kTextImportSubfolders).GetString());
    // The confirmation appears only after a file was chosen, and both answers must be OK before
    // anything is imported.
    if (dialog.DoModal() == IDOK &&
        MessageBoxW(hwnd, LoadAppString(kTextImportConfirm).GetString(),
                    LoadAppString(kTextCaption).GetString(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
    {
        const CString path = dialog.GetPathName();
        const bool tree = dialog.IsChecked() != FALSE;
        // The catalog takes its file types from the plug-ins as the
        // metadata handler is made: before that a file cannot be added.
        if (CDataManager* data = GetDatabase())
            data->GetMetadataHandler();
        CImportDescriptionDlg importer(CWnd::FromHandle(hwnd));
        if (tree)
            importer.ImportTree(hwnd, GetDatabase(), path.GetString());
        else
            importer.ImportFolder(hwnd, GetDatabase(), path.GetString());
        Note(std::u16string(u"browser import descriptions ") + (tree ? u"tree " : u"folder ") +
             path.GetString());
    }
    // The folder shown afresh with its new captions, then the common finish.
    Navigate(currentFolder, moreFolders);
    FinishCatalogCommand(start);
}
