// The folder browser on item-ID lists: the path-based browser of the window
// system with the start folder and the choice as item-ID lists.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Platform/win32/Types.h"

// Shows the folder browser for file-system folders, owned by `owner` and
// titled `title`; with `newFolderButton` it offers a button that makes a new
// folder. When `initial` names a folder the browser opens there. On OK,
// `chosen` receives the chosen folder's list (freed by the caller with
// ShellFree) and the answer is true; on Cancel, or for a null `chosen`, it is
// false and `chosen` (when given) is null.
bool BrowseForFolder(HWND owner, LPCWSTR title, LPCITEMIDLIST initial, LPITEMIDLIST* chosen, bool newFolderButton);
