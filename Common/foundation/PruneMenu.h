// Pruning a context menu by the state of its commands before it is shown.
#pragma once

#include "Platform/windows/Menu.h"

class CCmdTarget;

// Runs the command-update pass of every item with a non-zero id, from the
// last item to the first, against `target` (commands without any handler
// are disabled) and deletes the items that end up greyed. Then walks from
// the first position and deletes a separator in the first or last position
// or directly after another separator; after a deletion the walk goes on at
// the next position, so the item that moved up is not looked at again.
void PruneMenu(HMENU menu, CCmdTarget* target);
