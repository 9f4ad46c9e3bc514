// HTML Help: the help file (or a topic in it) shown by the desktop's viewer.
//
// The help file is a path, optionally followed by "::" and a topic inside
// it ("/usr/share/lumio/Lumio.chm::/rename.htm"), or a web address. Either
// goes to the desktop through DesktopOpen.h; a web address only with the
// schemes http, https or mailto.
#pragma once

#include "Platform/windows/Window.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012

// WinHelp commands that callers hand over
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_INDEX 0x0003L
#define HELP_CONTENTS 0x0003L
#define HELP_FINDER 0x000BL
#define HELP_WM_HELP 0x000CL

// WM_HELP: F1 in a window, with a HELPINFO in lParam.
#define WM_HELP 0x0053
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle; // the control (or menu)
    DWORD_PTR dwContextId;
    POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

// Shows the help for the command: the file (or its "::" topic) for topics,
// contents, contexts and control help; with HH_DISPLAY_TOPIC a topic path
// given in `data` replaces the file's own. HH_CLOSE_ALL does nothing here.
// A bare file name is looked for beside the program; a help file that is not
// there is said so in a message box owned by `caller` (without one, by the
// active window); the answer is then null.
// Returns `caller` (or a non-null value without one) when the help was
// handed to the desktop, null when the file or address was refused.
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

namespace win
{
// The HtmlHelpW a test (or a program under test) installs in place of the
// desktop's; returns the previous one.
using HtmlHelpHandler = HWND (*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
HtmlHelpHandler SetHtmlHelpHandler(HtmlHelpHandler handler);
// What HtmlHelpW does without a handler (the desktop's viewer, as above):
// for a handler that looks at a request and passes it on.
HWND DesktopHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
} // namespace win
