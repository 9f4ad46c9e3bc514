// WinHelp commands mapped onto HTML Help.

#include "Common/foundation/HelpBridge.h"

std::u16string HelpFilePath;

void HelpBridge(HWND window, UINT command, DWORD_PTR data)
{
    if (command == 0)
        return;
    UINT mapped = HH_DISPLAY_TOPIC;
    if (command == HELP_CONTEXT)
        mapped = HH_HELP_CONTEXT;
    else if (command == HELP_FINDER)
        mapped = HH_DISPLAY_TOC;
    else if (command == HELP_WM_HELP)
        mapped = HH_TP_HELP_WM_HELP;
    else
        data = 0; // a context number, key or record, never a topic path
    HtmlHelpW(window, HelpFilePath.c_str(), mapped, data);
}
