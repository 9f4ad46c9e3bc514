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

INT_PTR RunBrowserOptionsDialog(HWND frame, COptions* store, DWORD* changes)
{
    if (changes)
        *changes = 0;
    if (!store)
        return IDCANCEL;
    store->SaveAll();
    FrameForOptions host(frame);
    COptionsDlg dialog(&host, store, /*openedFromBrowser=*/1);
    const INT_PTR result = dialog.DoModal();
    DWORD flags = result == IDOK ? dialog.GetChangeFlags() : 0;
    if (dialog.GetPickerChangeFlag())
        flags |= kOptionsPickersChanged;
    if (result == IDOK)
        store->SaveAll();
    if (changes)
        *changes = flags;
    return result;
}

INT_PTR RunFiltersDialog(HWND frame, COptions* store)
{
    if (!store)
        return IDCANCEL;
    CFiltersDlg dialog(CWnd::FromHandle(frame), store);
    return dialog.DoModal();
}
