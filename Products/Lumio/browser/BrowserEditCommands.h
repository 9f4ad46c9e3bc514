// The Edit menu's commands by the pane that holds the focus: Cut and Copy
// (2103, 2104) of the file list's selection put the files on the clipboard
// (ClipboardWriter.h); in the folders, favourites, private-folder and
// category panes these and Paste, Delete and Rename (2105, 2031, 2032) go to
// that pane, which acts on its own selection (never the list's behind it).
// Copy Picture (2036) puts the focused picture's decode on the clipboard as
// a bitmap. What the list does itself (paste into the
// folder shown with the folder watch suspended, delete, rename, the
// selection commands) stays the folder view's.
//
// The frame asks these after its opening commands (BrowserOpenCommands.h);
// what they do not handle goes to `next`.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include <string>

class CBrowserFrame;

struct BrowserEditCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserEditCommands : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_EDIT_CUT1 = 2103,
        ID_EDIT_COPY1 = 2104,
        ID_EDIT_PASTE1 = 2105,
        ID_EDIT_DELETE = 2031,
        ID_EDIT_RENAME = 2032,
        ID_EDIT_COPYIMAGES = 2036,
    };
    // The product's name (the caption), and what Copy Picture says when the
    // picture cannot be read or the clipboard refuses it.
    static constexpr UINT kTextProduct = 1034, kTextNotCopied = 605;

    explicit CBrowserEditCommands(const BrowserEditCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 2103, 2104 with the file list in front: its selection on the clipboard.
    BOOL CutOrCopy(BOOL cut);
    // 2036: the focused picture, decoded, on the clipboard as a bitmap
    // (605 when it does not decode or the clipboard refuses it).
    BOOL CopyPicture();
    // The clipboard text of the last cut (empty after a copy).
    const std::u16string& GetCutText() const { return cutText; }

private:
    // The tree pane holding the focus that takes the command itself; null
    // when the list or another pane has it.
    HWND FocusedTreePane() const;

    CBrowserFrame& frame;
    CCmdTarget* next;
    std::u16string cutText;
};
