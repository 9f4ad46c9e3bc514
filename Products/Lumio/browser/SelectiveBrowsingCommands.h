// The browser's selective browsing commands: View > Selective Browsing
// (2437, feature 8: on, keeping which scopes are in effect; off, back to the
// folder, category or calendar mode of the first of those panes that shows,
// else the folder mode), and of the selective browsing pane's menus each
// scope in or out of effect (2438 folders, 2441 organise, 2444 calendar:
// checked while in effect; a change is a history step, so twice gives back
// the list before) and the pane that edits it shown (2440, 2443, 2446; a
// calendar without feature 36 only lays the frame out again); a scope
// emptied (2439 every folder, the list then showing none; 2442 the organise
// items, the category pane's; 2445 the date ranges, notice 39 to the
// calendar); one item of the pane's tree taken out of its scope, each only
// while the tree's current item (the one right-clicked) is of its kind:
// 2447 that folder, 2448 image well, 2449 uncategorised, 2450 every rating,
// 2451 that rating (0 too), 2454 the categories, 2455 that category, 2456
// that date range (notice 28 to the calendar), 2457 tagged, 2458 embed
// pending, 2459 every value, 2460 that value; the categories' match
// switches (2452 all, 2453 any) are the category pane's, which does nothing
// when the switch is already so.
//
// The frame asks these before its view commands; what they do not handle
// goes to `next`. User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

class CBrowserFrame;
class CSelectiveBrowsingTree;
class CViewFilter;
namespace browse
{
class CCategoryTreeCtrl;
}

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
        ID_SBPANE_FOLDER_CLEARALL = 2439,
        ID_SBPANE_ORGANIZE_CLEARALL = 2442,
        ID_SBPANE_CALENDAR_CLEARALL = 2445,
        ID_SBPANE_FOLDER_CLEAR = 2447,
        ID_SBPANE_IMAGEWELL_CLEAR = 2448,
        ID_SBPANE_UNCATEGORIZED_CLEAR = 2449,
        ID_SBPANE_GROUP_RATING_CLEAR = 2450,
        ID_SBPANE_RATING_CLEAR = 2451,
        ID_SBPANE_CATEGORY_MATCHALL = 2452,
        ID_SBPANE_CATEGORY_MATCHANY = 2453,
        ID_SBPANE_GROUP_CATEGORY_CLEAR = 2454,
        ID_SBPANE_CATEGORY_CLEAR = 2455,
        ID_SBPANE_CALENDAR_CLEAR = 2456,
        ID_SBPANE_TAGGED_CLEAR = 2457,
        ID_SBPANE_EMBEDPENDING_CLEAR = 2458,
        ID_SBPANE_GROUP_VALUES_CLEAR = 2459,
        ID_SBPANE_VALUE_CLEAR = 2460,
    };
    // The clear commands these take before the frame hands the category
    // pane its own (2439, 2445, 2447-2451, 2454-2460).
    static bool IsClearCommand(UINT id);
    // Runs one of them (the kind of the tree's current item checked first).
    void RunClearCommand(UINT id);

    explicit CSelectiveBrowsingCommands(const SelectiveBrowsingCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 2437: selective browsing on or off.
    void ToggleSelectiveBrowsing();

private:
    CViewFilter* Filter() const;
    CSelectiveBrowsingTree* Tree() const;
    browse::CCategoryTreeCtrl* CategoryTree() const;
    void ShowPane(UINT pane);
    void LayOutList();

    CBrowserFrame& frame;
    CCmdTarget* next;
};
