// The view styles' part that is the frame's: the filmstrip (2014) hides the
// preview pane, noting in "PreviewVisible" whether it showed; leaving the
// filmstrip for another style (2009 to 2015) shows the pane again only when
// it showed before. The folder view then sets the style itself, so these
// commands are passed on after this step.
//
// The frame owns one and asks it first of its commands (GetFrameCommands);
// `next` gets every command after it.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

class CBrowserFrame;

struct BrowserViewCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserViewCommands : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_MODE_THUMBNAIL = 2009,
        ID_MODE_FILMSTRIP = 2014,
        ID_MODE_THUMBSPLUS = 2015,
        kPreviewPane = 2006,
    };

    explicit CBrowserViewCommands(const BrowserViewCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The preview pane's step of a view style command, before the style.
    void FollowFilmstrip(UINT id);

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
