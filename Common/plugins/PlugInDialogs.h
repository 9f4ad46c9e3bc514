// The plug-in manager's dialogs, from the language resources given to
// InitializePlugInHost (or the default resource module): the fault dialog
// (6701) here, the quarantine list (6700) as CQuarantine::ShowQuarantineDialog.
#pragma once

#include "Platform/win32/Types.h"

class PlugIn;

// Dialog and control ids of the language resources.
#define IDD_PLUGIN_QUARANTINE 6700
#define IDD_PLUGIN_FAULT 6701
#define IDC_FAULT_PATH 6718
#define IDC_FAULT_TEXT 6719
#define IDC_FAULT_STAY_DISABLED 6720
#define IDC_FAULT_ICON 6721
#define IDC_QUARANTINE_LIST 6724
#define IDC_QUARANTINE_REMOVE 6725
#define IDC_QUARANTINE_ENABLE 6726
#define IDS_QUARANTINE_NAME 6769
#define IDS_QUARANTINE_FOLDER 6770

// Shows the fault dialog for a plug-in modally, without an owner: its path,
// the text with the host's product name, its large icon, and the question
// whether it stays disabled after a restart. IDOK (stayDisabled set from the
// check box) or IDCANCEL; -1 when the dialog cannot be made (no template).
int RunPlugInFaultDialog(PlugIn& plugIn, bool& stayDisabled);
