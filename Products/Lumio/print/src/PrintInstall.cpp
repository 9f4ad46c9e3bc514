/*
 * Connects the print dialogs to their two callers, the browser's print commands and the command
 * line. Both routes end in RunPrintDialogOfKind and fetch the browser options at the time of the
 * call. The browser hands over a finished request and table, while the command line route first
 * loads the decoders, then turns file names into entries and fills in the request itself.
 */
#include "Products/Lumio/print/PrintInstall.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/CommandLineRouter.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserPrintCommands.h"
#include "Products/Lumio/print/PrintEntry.h"

namespace
{
// Begins with a separator because it is appended directly to the product key.
constexpr const char16_t* kPrintOptionsKey = u"\\PrintOptions";

LockedRefCountPtr<CBrowserOptions> BrowserOptionsOfApp()
{
    CLumioApp* app = GetLumioApp();
    COptions* options = app ? app->GetOptions() : nullptr;
    return options ? options->GetBrowserOptions() : LockedRefCountPtr<CBrowserOptions>();
}

// The command line's files as entries, the dialog without an owner.
BOOL PrintFromCommandLine(int launchKind, const std::vector<std::u16string>& files)
{
    CLumioApp* app = GetLumioApp();
    if (!app)
        return FALSE;
    // Started for printing alone, the program has no decoders yet.
    if (!app->ArePlugInsLoaded())
        app->LoadPlugIns(CLumioApp::kPlugInsAll);
    CDataManager* data = app->GetDataManager();
    CFolderFactory* factory = data ? data->GetFolderFactory() : nullptr;
    if (!factory)
        return FALSE;
    CDirRefTable entries;
    for (const std::u16string& file : files)
    {
        // A name that yields no entry is skipped; the dialog opens even if the table ends up
        // empty.
        DirEntryRefCountPtr entry = factory->GetEntryForName(file.c_str());
        if (!entry.IsNull())
            entries.Add(entry);
    }
    CPrintJobSettings request;
    request.resources = AfxGetResourceHandle();
    request.title = LoadAppString(kTextAppTitle).GetString();
    request.settingsKey = app->GetProductKey() + kPrintOptionsKey;
    request.helpFile = HelpFilePath;
    // The table lives on this stack frame, which outlasts the modal dialog.
    return RunPrintDialogOfKind(launchKind, request, data, BrowserOptionsOfApp(), &entries) ? TRUE : FALSE;
}
} // namespace

void print::InstallPrintDialogs()
{
    SetPrintDialogRunner([](int mode, const CPrintJobSettings& request, const CDirRefTable& entries,
                            CDataManager* data) {
        // The table arrives by reference, so the only null that can turn the call down is `data`.
        return RunPrintDialogOfKind(mode, request, data, BrowserOptionsOfApp(), &entries);
    });
    SetCommandLinePrinter(PrintFromCommandLine);
}
