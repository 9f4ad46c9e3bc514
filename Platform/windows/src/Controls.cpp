// Registration of the standard control classes.

#include "ControlSupport.h"

#include <mutex>

namespace win
{
void RegisterStandardControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        controls::RegisterButton();
        controls::RegisterStatic();
        controls::RegisterEdit();
        controls::RegisterListBox();
        controls::RegisterComboBox();
        controls::RegisterComboBoxEx();
        controls::RegisterTrackbar();
        controls::RegisterUpDown();
        controls::RegisterProgress();
        controls::RegisterHotKeyControl();
        controls::RegisterScrollBar();
        controls::RegisterToolTip();
        controls::RegisterTab();
        controls::RegisterHeader();
        controls::RegisterListView();
        controls::RegisterTreeView();
        controls::RegisterToolbar();
        controls::RegisterStatusBar();
        controls::RegisterDateTimePick();
        controls::RegisterRichEdit();
    });
}
} // namespace win

void InitCommonControls() { win::RegisterStandardControls(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    win::RegisterStandardControls();
    return TRUE;
}
