// The elevated copy: one file copied with administrator rights, where the
// user's own rights do not reach (a plug-in placed into the program's
// "PlugIns" folder, a slide show written to a protected folder).
//
// Here the desktop's polkit does the elevation: `pkexec` runs `/bin/cp`
// with the two paths as separate arguments (never through a shell), and
// the desktop's polkit agent asks the user. Without an agent, or when the
// user declines, the copy fails; the caller shows its own message.
#pragma once

#include "Platform/win32/Types.h"

// Paths of this many characters or more are refused before anything runs.
constexpr int kElevatedCopyPathLimit = 260;

// TRUE when the target exists as a copy of the source. The owner window is
// not used: the polkit agent shows its own dialog.
BOOL ElevatedCopyFile(HWND owner, LPCWSTR source, LPCWSTR target);
