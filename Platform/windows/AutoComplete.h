// Completion of file-system paths in an edit box: while the user types at
// the end of a path, the first name of the folder that begins with what was
// typed is appended, selected, so that typing on replaces it.
#pragma once

#include "Platform/windows/Window.h"

#define SHACF_DEFAULT 0x00000000
#define SHACF_FILESYSTEM 0x00000001
#define SHACF_URLHISTORY 0x00000002
#define SHACF_URLMRU 0x00000004
#define SHACF_URLALL (SHACF_URLHISTORY | SHACF_URLMRU)
#define SHACF_USETAB 0x00000008
#define SHACF_FILESYS_ONLY 0x00000010
#define SHACF_FILESYS_DIRS 0x00000020
#define SHACF_AUTOSUGGEST_FORCE_ON 0x10000000
#define SHACF_AUTOSUGGEST_FORCE_OFF 0x20000000
#define SHACF_AUTOAPPEND_FORCE_ON 0x40000000
#define SHACF_AUTOAPPEND_FORCE_OFF 0x80000000

// Completes paths in an "Edit" window: files and folders, or folders only
// with SHACF_FILESYS_DIRS; nothing with SHACF_AUTOAPPEND_FORCE_OFF or for
// the address histories (there are none here). Calling it again changes the
// flags. E_INVALIDARG for a window that is no edit box.
HRESULT SHAutoComplete(HWND edit, DWORD flags);
