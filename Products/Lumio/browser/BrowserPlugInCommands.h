// The browser's commands of plug-ins: the command plug-ins' commands (ids
// from 2548, and the fixed ids of the maker's own plug-ins) run on the
// active selection through the frame's command table; a command that
// changed files has the folder listed again. A pane plug-in's command
// (2601 on) docks its pane at the right of the window, started in a
// docking pane of that id the first time and shown again later; the
// pane's close button closes the plug-in's window only with its consent.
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

#include <map>
#include <memory>

class CBrowserFrame;
class CCmdExtInfoTable;
class CPaneExtensions;
class CLumioDockingControlBar;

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
    // it shows.
    int ShowPane(UINT id);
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
