// The plug-in settings sheet: one page per plug-in kind (decoders,
// encoders, archives, devices, commands, panes, in that order), each listing
// the kind's plug-ins with a tick for whether it is used, the buttons for a
// plug-in's own settings and help, moving it up or down in the order (the
// decoders', encoders' and archives' pages list by order), the extra
// plug-in folder, and on the decoders page whether the standard decoder
// tries files whose extension no decoder lists.
//
// The pages work on the process's manager's plug-in objects in place: a
// tick or a move is seen by the lookups at once; OK saves each page's kind
// through the information cache, the manager's tables are sorted again when
// the sheet closes, and "IgnoreFileExtension" is written (once) when OK
// changed it. A new folder is written to "PIFolderV2" at once and used from
// the next start. Runs on the user-interface thread.
#pragma once

#include "Platform/win32/Types.h"

// The help callback in the WinHelp form: command 1 (HELP_CONTEXT) with a
// topic number, command 12 (HELP_WM_HELP) with a table of control and topic
// pairs ended by 0, 0.
using PlugInHelpCallback = void (*)(HWND window, UINT command, DWORD_PTR data);

// Page templates, in page order, and the controls of every page.
#define IDD_PLUGIN_PAGE_DECODERS 6706
#define IDD_PLUGIN_PAGE_ENCODERS 6707
#define IDD_PLUGIN_PAGE_ARCHIVES 6702
#define IDD_PLUGIN_PAGE_DEVICES 6705
#define IDD_PLUGIN_PAGE_COMMANDS 6704
#define IDD_PLUGIN_PAGE_PANES 6709
#define IDC_PLUGIN_LIST 6710
#define IDC_PLUGIN_SETTINGS 6711
#define IDC_PLUGIN_UP 6714
#define IDC_PLUGIN_DOWN 6715
#define IDC_PLUGIN_FOLDER 6716
#define IDC_PLUGIN_CHOOSE_FOLDER 6717
#define IDC_PLUGIN_HELP 6723
#define IDC_PLUGIN_IGNORE_EXTENSION 6771
// Texts: the column titles, the folder browser's title, the note after a
// new folder, the sheet's caption.
#define IDS_PLUGIN_COLUMN_FILE 6730
#define IDS_PLUGIN_COLUMN_NAME 6732
#define IDS_PLUGIN_COLUMN_FORMATS 6734
#define IDS_PLUGIN_FOLDER_TITLE 6738
#define IDS_PLUGIN_FOLDER_NEXT_START 6739
#define IDS_PLUGIN_SETTINGS_CAPTION 6767
// Help topics: the sheet, the folder, each page's list (decoders first, by
// tens), moving up and down.
constexpr DWORD kPlugInHelpSheet = 700;
constexpr DWORD kPlugInHelpFolder = 701;
constexpr DWORD kPlugInHelpLists[6] = {711, 721, 731, 741, 751, 761};
constexpr DWORD kPlugInHelpUp = 712;
constexpr DWORD kPlugInHelpDown = 713;

// Shows the sheet for the kinds of the mask (the program passes -1) over
// the owner, with its texts and templates from `resources`. The sheet's
// result (1 after OK, 0 after Cancel), -1 when the mask selects no page or
// the sheet cannot be made.
int ShowPlugInSettings(HINSTANCE resources, HWND owner, PlugInHelpCallback help, int kindMask);
