// The host information block handed to every plug-in, and the host's hooks
// into the program (trace, the GUI thread, the fault dialog, saving caches).
//
// The block lives for the whole process. The manager fills it once at
// start-up (InitializePlugInHost) and changes its flags through the setters;
// the call wrappers read handleExceptions, silent and autoQuarantine on every
// call from any thread.
#pragma once

#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <string>

class PlugIn;

// What the program hands to the manager's initialisation.
struct PlugInHostInfo
{
    HINSTANCE resourceModule = nullptr; // the language resources
    LPCWSTR makerName = u"Vor Systems";
    LPCWSTR productName = u"";
    int hostFlag = 0;
    int silent = 0;
};

// The process's block. Before InitializePlugInHost, handleExceptions is 1 and
// ignoreFileExtension 0.
PlugInHostBlock& GetPlugInHostBlock();

// Fills the block: names converted to UTF-8 and cut to 39 and 27 bytes (never
// inside a character), the loading windows cleared, "HandleExceptions"
// (default 1) and "IgnoreFileExtension" (default 0) read from the plug-in
// settings key.
void InitializePlugInHost(const PlugInHostInfo& info);
HINSTANCE GetPlugInResourceModule();

void SetAutoQuarantine();
void ClearAutoQuarantine();
void SetHandleExceptions(bool on);
void SetIgnoreFileExtension(bool on);
void SetLoadingWindowParent(HWND parent);

// The settings key of the plug-in host, below HKEY_CURRENT_USER.
#define PLUGIN_SETTINGS_KEY u"Software\\Vor Systems\\PlugIns\\V2"

namespace pluginhooks
{
// The diagnostic trace: every "PIM: ..." line goes here. Without a sink the
// lines go to standard error when LUMIO_TRACE is set.
using TraceSink = std::function<void(const std::string& line)>;
TraceSink SetTraceSink(TraceSink sink);
void Trace(const std::string& line);

// Runs a call on the GUI thread and waits for its answer. The program
// installs one that sends the call to its GUI thread; without one the call
// runs on the calling thread. The quarantine question and the fault dialog
// go through it, so a worker that caught a fault never shows a window itself.
using GuiCaller = std::function<int(const std::function<int()>& call)>;
GuiCaller SetGuiCaller(GuiCaller caller);
int CallOnGuiThread(const std::function<int()>& call);

// The usual caller: made on the GUI thread at start-up, it keeps a
// message-only window there and sends each call to it (SendMessageW blocks the
// worker until the GUI thread's message loop has run the call); calls made on
// the GUI thread itself run at once. Returns the window, or null when it
// cannot be made. RemoveWindowGuiCaller destroys it and removes the caller.
HWND InstallWindowGuiCaller();
void RemoveWindowGuiCaller();

// The fault dialog for a plug-in: IDOK or IDCANCEL, and whether the plug-in
// is to stay disabled after a restart. The default asks with a message box:
// Yes (disable, also after a restart), No (disable until the program ends),
// Cancel (keep the plug-in).
using FaultDialog = std::function<int(PlugIn& plugIn, bool& stayDisabled)>;
FaultDialog SetFaultDialog(FaultDialog dialog);
int ShowFaultDialog(PlugIn& plugIn, bool& stayDisabled);

// The manager's "save the cache records of every kind".
using SaveAllCaches = std::function<void()>;
SaveAllCaches SetSaveAllCaches(SaveAllCaches save);
void SaveAllPlugInCaches();
} // namespace pluginhooks
