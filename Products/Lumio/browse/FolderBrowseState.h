// FolderBrowseState: what the browser's list showed of a folder the user
// left, kept with the folder tree's history of visited folders: the
// selection by entry id with its focus, and the held-open state of the two
// side panes beside the list. Going back puts them back.
//
//     FolderBrowseState state;
//     state.Capture(controller);          // leaving the folder
//     ... the list shows another folder, then this one again ...
//     state.Restore(controller, FALSE);   // back: the same selection and panes
//
// A plain value; the controller it is given runs on the user-interface thread.
#pragma once

#include "Products/Lumio/browse/FileListController.h"

class FolderBrowseState
{
public:
    // Forgets everything; `restoreSelection` says whether a restore still
    // puts a selection back.
    void Reset(BOOL restoreSelection);
    // Records the controller's focus and selection and its panes' states.
    void Capture(CFileListController& controller);
    // Selects the recorded entries again with the recorded focus (merge
    // clear) or hands the record to the controller as its saved selection
    // (merge set); the panes take their recorded states either way.
    void Restore(CFileListController& controller, BOOL merge);
    BOOL IsEmpty() const { return empty; }

    BOOL empty = TRUE;
    BOOL restoreSelection = FALSE;
    CFileListController::SelectionRecord selection;
    int selectiveBrowsingPaneState = 0;
    int tocPaneState = 0;
};
