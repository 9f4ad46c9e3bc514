/*
 * Runs the Options dialog and the filters dialog modally over a browser's frame window, saving the
 * passed store before the Options dialog opens and again after OK, and turning the dialog's flags
 * into an outcome for the caller.
 */
#include "BrowserOptionsCommand.h"

#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDlg.h"
#include "Products/Lumio/app/OptionsFileListPages.h"

namespace
{
// What the dialog asks of the browser: its window. The browser has no
// catalog data manager to hand over yet, so the pages get none.
class FrameForOptions : public options_frame::IBrowser
{
public:
    explicit FrameForOptions(HWND frame) : frame(frame) {}
    CWnd* GetMainWnd() override { return CWnd::FromHandle(frame); }
    IDataManager* GetDataManager() override { return nullptr; }

private:
    HWND frame;
};
} // namespace

OptionsDialogOutcome RunBrowserOptionsDialog(HWND frame, COptions* store, int page)
{
    OptionsDialogOutcome outcome;
    // Without a store no dialog appears, and the caller gets the defaults: IDCANCEL and nothing to
    // reload.
    if (!store)
        return outcome;
    store->SaveAll();
    // The dialog receives a pointer to this adapter, so it is declared first and destroyed after
    // the dialog.
    FrameForOptions host(frame);
    COptionsDlg dialog(&host, store, /*openedFromBrowser=*/1);
    if (page >= 0)
        dialog.SetStartPage(page);
    outcome.result = dialog.DoModal();
    outcome.changes = outcome.result == IDOK ? dialog.GetChangeFlags() : 0;
    outcome.reloadListLook = dialog.GetPickerChangeFlag() ? TRUE : FALSE;
    outcome.rescan = dialog.GetFilterChangeFlag() ? TRUE : FALSE;
    if (outcome.result == IDOK)
        store->SaveAll();
    return outcome;
}

INT_PTR RunFiltersDialog(HWND frame, COptions* store)
{
    if (!store)
        return IDCANCEL;
    CFiltersDlg dialog(CWnd::FromHandle(frame), store);
    return dialog.DoModal();
}
