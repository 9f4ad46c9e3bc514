// The rename dialog (template 114 of the language library): an edit box
// (3100) with the current name, OK enabled only once the name has changed,
// and the new name checked as a file name before the dialog closes.
#pragma once

#include "Platform/windows/Dialog.h"

// Control ids of template 114.
#define IDC_RENAME_NAME 3100

// `name` holds the current name and must have room for MAX_PATH characters;
// on IDOK it holds the new one (at most 259 characters). Returns IDOK, 0 for
// Cancel, or -1 when the template is missing.
INT_PTR RenameItemDialog(HINSTANCE instance, HWND owner, LPWSTR name);
