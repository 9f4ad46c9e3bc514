// The view styles' part that is the frame's: the filmstrip (2014) hides the
// preview pane, noting in "PreviewVisible" whether it showed; leaving the
// filmstrip for another style (2009 to 2015) shows the pane again only when
// it showed before. The folder view then sets the style itself, so these
// commands are passed on after this step.
//
// Arrange By's Other Field (2422) picks a field to sort by in the single
// property picker: a field the list shows as a column is refused with text
// 1052 (the user arranges by the column instead); another becomes the
// picked sort field ("UserSortFieldTag") and, through the folder view's
// 2423, the sort field. The Arrange By menu then offers it after the
// columns (2423, checked while the list is sorted by it).
//
// The frame owns one and asks it first of its commands (GetFrameCommands);
// `next` gets every command after it.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include <functional>

class CBrowserFrame;

struct BrowserViewCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

// What asks for the field to sort by over a window, in this process: its
// tag, -1 when cancelled (none, as the program runs: the single property
// picker). Tests answer it.
using SortFieldPicker = std::function<int(HWND owner)>;
void SetSortFieldPicker(SortFieldPicker picker);

class CBrowserViewCommands : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_MODE_THUMBNAIL = 2009,
        ID_MODE_FILMSTRIP = 2014,
        ID_MODE_THUMBSPLUS = 2015,
        ID_VIEW_PICK_SORT_FIELD = 2422,
        ID_VIEW_USERSORTFIELD = 2423,
        kPreviewPane = 2006,
    };

    explicit CBrowserViewCommands(const BrowserViewCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The preview pane's step of a view style command, before the style.
    void FollowFilmstrip(UINT id);
    // 2422: the field picked and the list sorted by it; its tag, -1 when
    // cancelled or refused (a column: text 1052).
    int PickSortField();

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
