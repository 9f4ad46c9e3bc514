// The browser's Options command: the Options dialog over the frame's store.
// Its own unit: the dialog's frame interface and the shell's browser
// interface share the name IBrowser, so the two never meet in one source.
#pragma once

#include "Platform/win32/Types.h"

class COptions;

// Bit 25 of the change flags: the properties pane's pickers changed.
constexpr DWORD kOptionsPickersChanged = 1u << 25;

// Saves the store, runs the dialog (opened from a browser) over the frame
// window and, on OK, saves the store again. The dialog's result (IDOK only
// when a page saved a change); `changes` gets the change flags, with
// kOptionsPickersChanged added when the pickers changed (also on Cancel).
INT_PTR RunBrowserOptionsDialog(HWND frame, COptions* store, DWORD* changes);
// The file list's filters (dialog 123) over the frame window: IDOK only when
// a filter changed (the file-list options then hold it).
INT_PTR RunFiltersDialog(HWND frame, COptions* store);
