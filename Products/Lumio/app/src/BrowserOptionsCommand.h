// The browser's Options command: the Options dialog over the frame's store.
// Its own unit: the dialog's frame interface and the shell's browser
// interface share the name IBrowser, so the two never meet in one source.
#pragma once

#include "Platform/win32/Types.h"

class COptions;

// Bit 25 of the change flags: the properties pane's pickers changed (the
// file list's look is reloaded).
constexpr DWORD kOptionsPickersChanged = 1u << 25;

// What the Options dialog reports to the browser that ran it.
struct OptionsDialogOutcome
{
    INT_PTR result = IDCANCEL; // IDOK only when a page saved a change
    DWORD changes = 0;         // the pages' change flags (OK only)
    BOOL reloadListLook = FALSE; // a page's pickers changed (also on Cancel)
    BOOL rescan = FALSE;         // the file list's filters changed (also on Cancel)
};

// Saves the store, runs the dialog (opened from a browser) over the frame
// window at `page` (-1: the page shown last) and, on OK, saves the store again.
OptionsDialogOutcome RunBrowserOptionsDialog(HWND frame, COptions* store, int page);
// The file list's filters (dialog 123) over the frame window: IDOK only when
// a filter changed (the file-list options then hold it).
INT_PTR RunFiltersDialog(HWND frame, COptions* store);
