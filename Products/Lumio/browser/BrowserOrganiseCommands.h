// The browser's Edit > Describe (2412): the caption dialog
// (CSetCaptionDlg of Products/Lumio/properties) for each file of the
// selection of the list in front, in order, opening on the file's caption
// with its name; the first of several offers the box that gives the text to
// all of them (OK with it ticked describes every one and ends). Cancel ends
// the command, the files described so far keeping their text. The caption
// is the catalog's (the file is catalogued by it); every frame is then told
// the described entries changed. Enabled while something is selected and
// nothing of it is excluded from the catalog.
//
// The frame asks it after the image basket's commands; what it does not
// handle goes to `next`. User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include <functional>

class CBrowserFrame;
class CSetCaptionDlg;

struct BrowserOrganiseCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

// Runs one caption dialog (its modal answer); tests answer it in place of
// the user. Null: the dialog's own DoModal.
using CaptionDialogRunner = std::function<INT_PTR(CSetCaptionDlg& dialog)>;
void SetCaptionDialogRunner(CaptionDialogRunner runner);

class CBrowserOrganiseCommands : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_EDIT_DESCRIBE = 2412,
    };

    explicit CBrowserOrganiseCommands(const BrowserOrganiseCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 2412: the number of files given a caption.
    int Describe();

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
