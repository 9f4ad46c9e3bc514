// The browser's commands of plug-ins: the command plug-ins' commands (ids
// from 2548, and the fixed ids of the maker's own plug-ins) run on the
// active selection through the frame's command table; a command that
// changed files has the folder listed again.
//
// The frame owns one and asks it first among its frame commands; `next`
// gets every other command.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

class CBrowserFrame;
class CCmdExtInfoTable;

struct BrowserPlugInCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdExtInfoTable* commands = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserPlugInCommands : public CCmdTarget
{
public:
    explicit CBrowserPlugInCommands(const BrowserPlugInCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // Runs the command of that id on the active selection: 1 when the
    // plug-in changed something (the folder was listed again).
    int RunCommand(UINT id);

private:
    CBrowserFrame& frame;
    CCmdExtInfoTable& commands;
    CCmdTarget* next;
};
