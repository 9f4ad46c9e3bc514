// The tools' cursors made from icon resources of the program's language
// library, with a hot spot of the tool's choosing.
#pragma once

#include "Platform/win32/Types.h"

// A new cursor (the caller destroys it), or null when the icon is missing.
HCURSOR CursorFromIcon(UINT iconId, POINT hotSpot);
