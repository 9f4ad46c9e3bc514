// Dragging a splitter bar with the mouse or the arrow keys.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/windows/Window.h"

// Tracks the splitter `splitter` (a child of `hwnd`) until Enter or the left
// button's release and returns where it ended: the client x of a vertical
// bar (a splitter taller than wide), the client y of a horizontal one. The
// bar is drawn inverted at the pointer; the pointer is held between the
// window's edge plus minOffset plus the bar's thickness and the edge plus
// maxOffset (for a horizontal bar below the caption, measured from the top
// plus SM_CYSIZE and SM_CYBORDER) and along the splitter's own extent. The
// arrow keys move it by one thickness. Mouse capture, the cursor and the
// window's WS_CLIPCHILDREN style are given back at the end. One drag at a
// time per process.
int TrackSplitter(HWND hwnd, HWND splitter, int minOffset, int maxOffset, HCURSOR verticalCursor,
                  HCURSOR horizontalCursor);
