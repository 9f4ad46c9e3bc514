// Help requests in the WinHelp form, as frameworks make them, shown through
// HTML Help with the application's help file.
#pragma once

#include "Platform/windows/HtmlHelp.h"

#include <string>

// The application's help file (a path, "path::topic" or a web address); set
// once at start-up.
extern std::u16string HelpFilePath;

// HELP_CONTEXT becomes HH_HELP_CONTEXT, HELP_FINDER HH_DISPLAY_TOC,
// HELP_WM_HELP HH_TP_HELP_WM_HELP, each with its data; any other non-zero
// command shows the file's own topic (HH_DISPLAY_TOPIC without a topic:
// the data of those commands is not a topic name). Command 0 does nothing.
void HelpBridge(HWND window, UINT command, DWORD_PTR data);
