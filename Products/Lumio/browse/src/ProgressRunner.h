// The program's progress dialog around a job of the lists (its own file: the
// dialog's headers and the folder listing's do not mix).
#pragma once

#include "Platform/win32/Types.h"

#include <functional>

using ProgressWork = std::function<void(const std::function<bool()>& cancelled)>;

// Runs `work` on a worker behind the generic progress dialog (text and
// caption by number) over `owner`; Cancel makes the work's argument answer
// true. Without the dialog's template the work runs here, uncancelled.
void RunWithProgressDialog(HWND owner, UINT text, UINT caption, const ProgressWork& work);
