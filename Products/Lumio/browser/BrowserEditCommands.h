// The Edit and File commands that act on the selection of the pane holding
// the focus (CarrierOf): Cut and Copy (2103, 2104) of the file list's
// selection, and Copy of the image basket's, put the files on the clipboard
// (ClipboardWriter.h); the folders, favourites, private-folder and category
// panes take Cut, Copy, Paste, Delete and Rename (2105, 2031, 2032) and the
// three tree panes New Folder (2025) on their own selection (never the
// list's behind them), the burn basket its own; Rename of several of the
// list's entries, or of the image basket's, is the batch rename tool (2220),
// of one the list's in-place editing; the calendar renames in its events
// list while it shows. What the list does itself (paste into the folder
// shown, delete, in-place rename, new folder, the selection commands) stays
// the folder view's. Copy Picture (2036) puts the focused picture's decode
// on the clipboard as a bitmap. Tools > Folder Contents List (2048) lists
// the list's items into a text file (GenerateFileList.h).
//
// Copy, Move and Extract to Folder (2033, 2034, 2061) take the entries
// chosen in the pane in front (the list's selection, a tree's chosen
// folders), ask for the destination (CMoveCopyExtractFilesToDlg) and run
// one request of the file-operation engine behind its progress window;
// every frame hears what was removed, made in the destination and replaced
// there, also when a later item failed; a failure the progress window did
// not report, nor a cancel, shows text 973 with the destination.
//
// The commands that make, remove or rename items (paste, delete, new
// folder, the three to a folder) run with the frame's folder watch
// suspended and resumed on every way out; the frame's observers hear
// update 47 before a delete, rename or move.
//
// The frame asks these after its opening commands (BrowserOpenCommands.h);
// what they do not handle goes to `next`.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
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
        ID_FILE_NEW_FOLDER = 2025,
        ID_EDIT_CUT1 = 2103,
        ID_EDIT_COPY1 = 2104,
        ID_EDIT_PASTE1 = 2105,
        ID_EDIT_DELETE = 2031,
        ID_EDIT_RENAME = 2032,
        ID_EDIT_COPYTOFOLDER = 2033,
        ID_EDIT_MOVETOFOLDER = 2034,
        ID_EDIT_SEARCH = 2035,
        ID_EDIT_COPYIMAGES = 2036,
        ID_EDIT_EXTRACTTOFOLDER = 2061,
        ID_TOOLS_BATCHRENAME = 2220,
        ID_TOOLS_GENERATEFILELIST = 2048,
    };
    // What a failed copy, move or extraction to a folder says ("%s": the
    // destination), and the caption.
    static constexpr UINT kTextToFolderFailed = 973;
    // The product's name (the caption), and what Copy Picture says when the
    // picture cannot be read or the clipboard refuses it.
    static constexpr UINT kTextProduct = 1034, kTextNotCopied = 605;
    // Told to the frame's observers before a delete or a rename runs.
    static constexpr int kUpdateBeforeFileCommand = 47;

    // Who carries out a command in a focus area.
    enum class Carrier : int
    {
        kNothing,     // the command does nothing there
        kPane,        // the pane holding the focus, on its own selection
        kList,        // the file list (the folder view's handlers)
        kClipboard,   // the clipboard writer, a copy
        kClipboardCut,// the clipboard writer, a cut
        kBatchRename, // the batch rename tool
        kToFolder,    // the frame's copy, move or extraction to a folder
    };
    // The carrier of `id` with the focus in `area` (CBrowserFrame's focus
    // areas), `selected` entries chosen there and the calendar pane
    // `calendarShown`; kList too for an id this table does not route.
    static Carrier CarrierOf(UINT id, int area, int selected, bool calendarShown);
    // Whether the command runs with the folder watch suspended.
    static bool SuspendsWatching(UINT id);

    explicit CBrowserEditCommands(const BrowserEditCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 2103, 2104 with the file list or the image basket in front: its
    // selection on the clipboard.
    BOOL CutOrCopy(BOOL cut);
    // 2036: the focused picture, decoded, on the clipboard as a bitmap
    // (605 when it does not decode or the clipboard refuses it).
    BOOL CopyPicture();
    // 2033, 2034, 2061 (`kind` a CMoveCopyExtractFilesToDlg::Kind) on the
    // entries chosen in the focused area; the engine's result (0 when
    // nothing ran).
    int ToFolder(int kind);
    // The entries chosen in the focused area: the list's selection, a
    // pane's own (none for a pane that keeps none).
    CDirRefTable ActiveEntries() const;
    // 2048: the list's items written into the folder contents listing and
    // opened (GenerateFileList.h); its result.
    int ListFolderContents();
    // The clipboard text of the last cut (empty after a copy).
    const std::u16string& GetCutText() const { return cutText; }
    // 2035: the search pane shown, and by the area holding the focus (the
    // last one when none does) a search kept to the folder tree's folder or
    // the category tree's category, the advanced search for the calendar,
    // the list's selected folders for the file list; the area searched from.
    int SearchFromFocusArea();

private:
    // The pane of a focus area (null for the list and the areas without one).
    HWND PaneOfArea(int area) const;
    BOOL Carry(UINT id, int code, void* extra, void* handlerInfo);
    void UpdateRename(CCmdUI* ui);

    CBrowserFrame& frame;
    CCmdTarget* next;
    std::u16string cutText;
};
