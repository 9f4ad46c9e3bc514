// The browser's catalog commands as far as they are built: optimising the
// catalog, with the steps the long catalog commands share.
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CatalogMaintenance.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"

#include "Platform/windows/MessageBox.h"

namespace
{
enum : UINT
{
    kTextRestartAfterOptimize = 65,
    kTextOtherWindowsOpen = 1508,
    kTextCaption = 1034,
};
} // namespace

void CBrowser::RequestCatalogOptimize() { PostMessageW(hwnd, WM_COMMAND, kCatalogOptimizeCommand, 0); }

BOOL CBrowser::RefuseWhenOtherWindowsOpen()
{
    CLumioApp* app = GetLumioApp();
    if (!app || app->GetVisibleFrameCount() < 2)
        return FALSE;
    MessageBoxW(hwnd, LoadAppString(kTextOtherWindowsOpen).GetString(), LoadAppString(kTextCaption).GetString(),
                MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

BOOL CBrowser::HideTrayIconForMaintenance()
{
    CLumioApp* app = GetLumioApp();
    if (!app || !app->GetGlobalOptions().showTrayIcon)
        return FALSE;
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
    if (HWND main = app->GetTrayWindow())
        PostMessageW(main, WM_CLOSE, 0, 0);
}

void CBrowser::OnCatalogOptimize()
{
    CLumioApp* app = GetLumioApp();
    if (!app || RefuseWhenOtherWindowsOpen())
        return;
    const BOOL trayHidden = HideTrayIconForMaintenance();
    CDBMaintenance maintenance(app->GetCatalogFolder(), /*dataFolder=*/u"");
    const BOOL optimised = maintenance.Optimize(hwnd, GetDatabase());
    Note(std::u16string(u"browser optimise ") + (optimised ? u"ok" : u"failed"));
    if (optimised)
        Navigate(currentFolder); // the view shows the catalog afresh
    if (optimised && maintenance.IsRestartNeeded())
    {
        MessageBoxW(hwnd, LoadAppString(kTextRestartAfterOptimize).GetString(), LUMIO_PRODUCT_NAME,
                    MB_OK | MB_ICONWARNING);
        RequestRestart();
        return;
    }
    // The common finish.
    if (trayHidden)
        app->UpdateTrayIcon();
}
