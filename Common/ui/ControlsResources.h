// The controls' own resources (grips, cursors, marks, their messages):
// "Controls.lrs" in the program's language folder, where the program's own
// library holds other things under the same numbers.
#pragma once

#include "Platform/win32/Types.h"

// The controls' file, or the program's resources where it is not installed.
HINSTANCE ControlsResources();
