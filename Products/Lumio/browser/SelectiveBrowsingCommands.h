// The browser's selective browsing commands: View > Selective Browsing
// (2437, feature 8: on, keeping which scopes are in effect; off, back to the
// folder, category or calendar mode of the first of those panes that shows,
// else the folder mode), and of the selective browsing pane's menus each
// scope in or out of effect (2438 folders, 2441 organise, 2444 calendar:
// checked while in effect; a change is a history step, so twice gives back
// the list before) and the pane that edits it shown (2440, 2443, 2446; a
// calendar without feature 36 only lays the frame out again).
//
// The frame asks these before its view commands; what they do not handle
// goes to `next`. User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

class CBrowserFrame;
class CViewFilter;

struct SelectiveBrowsingCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CSelectiveBrowsingCommands : public CCmdTarget
{
public:
    static constexpr int kFeature = 8;
    enum : UINT
    {
        ID_SELECTIVE_BROWSING = 2437,
        ID_SBPANE_FOLDER_INSCOPE = 2438,
        ID_SBPANE_SHOWFOLDERSPANE = 2440,
        ID_SBPANE_ORGANIZE_INSCOPE = 2441,
        ID_SBPANE_SHOWORGANIZEPANE = 2443,
        ID_SBPANE_CALENDAR_INSCOPE = 2444,
        ID_SBPANE_SHOWCALENDARPANE = 2446,
    };

    explicit CSelectiveBrowsingCommands(const SelectiveBrowsingCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 2437: selective browsing on or off.
    void ToggleSelectiveBrowsing();

private:
    CViewFilter* Filter() const;
    void ShowPane(UINT pane);
    void LayOutList();

    CBrowserFrame& frame;
    CCmdTarget* next;
};
