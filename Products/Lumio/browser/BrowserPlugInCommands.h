// The browser's commands of plug-ins: the command plug-ins' commands (ids
// from 2548, and the fixed ids of the maker's own plug-ins) run on the
// active selection through the frame's command table; a command that
// changed files has the folder listed again. A pane plug-in's command
// (2601 on) docks its pane at the right of the window, started in a
// docking pane of that id the first time and shown again later; the
// pane's close button closes the plug-in's window only with its consent.
// A command is enabled as its record's requirements of the selection say
// (PlugInCommandAllowed). The plug-ins' help commands (2679-2850) show the
// help of the plug-in of that kind and place, message 714 when it has none.
// Catalog > Quarantined Files (2058) shows the files kept away from the
// plug-ins; Tools > Plug-in Settings (2051) the plug-in settings sheet over
// the process's plug-ins.
//
// The frame owns one and asks it first among its frame commands; `next`
// gets every other command.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include "Common/items/DirRefTable.h"
#include "Common/plugins/PlugInInterface.h"

#include <map>
#include <memory>

class CBrowserFrame;
class CSelectionProperties;
class CCmdExtInfoTable;
class CPaneExtensions;
class CLumioDockingControlBar;

// Whether a command of that record may run on the selection summed up in
// `properties` (the active selection's): an empty selection only with
// CXP_REQUIRE_ALLOW_EMPTY, each other requirement bit disabling it when the
// selection is as named; an entry that cannot be written back disables it
// whatever else, and with CXP_REQUIRE_IMAGE_TYPES every picture type of
// `entries` (asked of the entries, a null entry ending the test) must be in
// the record's list (up to 16, a 0 ending it).
bool PlugInCommandAllowed(const CXP_CommandInfo& record, const CSelectionProperties& properties,
                          const CDirRefTable& entries);

// The plug-in help commands: a range's first id and the plug-in kind it
// shows the help of, n = id - first in that kind's list.
struct PlugInHelpRange
{
    UINT first;
    UINT last;
    int kind;               // PLUGIN_DECODERS ... PLUGIN_PANES
    int32_t noHelpAnswer;   // what the plug-in answers without a help entry
};
// The ranges: decoders 2679, encoders 2711, panes 2741, commands 2761,
// cameras 2791, archives 2821.
const PlugInHelpRange* FindPlugInHelpRange(UINT id);
// Where a floating plug-in pane opens: the browser's client area (screen
// co-ordinates) from its top left, at most 800 x 600.
RECT FloatingPaneRect(const RECT& client);

struct BrowserPlugInCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdExtInfoTable* commands = nullptr;
    CPaneExtensions* panes = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserPlugInCommands : public CCmdTarget
{
public:
    // Catalog > Quarantined Files: the files kept away from the plug-ins.
    static constexpr UINT kQuarantinedFiles = 2058; // DATABASE_QUARANTINEFILES
    // Tools > Plug-in Settings: every kind's plug-ins, switched on and off and ordered.
    static constexpr UINT kPlugInSettings = 2051; // TOOLS_PLUGINSETTINGS
    explicit CBrowserPlugInCommands(const BrowserPlugInCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // Runs the command of that id on the active selection: 1 when the
    // plug-in changed something (the folder was listed again).
    int RunCommand(UINT id);
    // The quarantine list (dialog 6700) over the frame: its result.
    int ShowQuarantinedFiles();
    // The plug-in settings sheet over the frame: its result.
    int ShowPlugInSettings();
    // Docks the pane of that id (started when it has no window): 1 when
    // it shows. A pane that floats opens within the browser's client area,
    // at most 800 x 600 pixels, unless it is the FTP pane plug-in's.
    int ShowPane(UINT id);
    // The help of the plug-in the help command stands for: its answer (the
    // message shown when it has no help entry); 1 when no such plug-in.
    int ShowPlugInHelp(UINT id);
    // The message box of a plug-in without help (text 714, caption 715);
    // tests answer it.
    static constexpr UINT kTextNoHelp = 714;
    static constexpr UINT kCaptionNoHelp = 715;
    static constexpr SIZE kMostFloatingPane{800, 600};
    // The docking pane holding the plug-in pane of that id, or null.
    CLumioDockingControlBar* GetPaneBar(UINT id) const;

    ~CBrowserPlugInCommands() override;

private:
    CBrowserFrame& frame;
    CCmdExtInfoTable& commands;
    CPaneExtensions* panes;
    CCmdTarget* next;
    std::map<UINT, std::unique_ptr<CLumioDockingControlBar>> bars;
};
