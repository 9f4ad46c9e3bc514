// The folder browser on item-ID lists, over the window system's path browser.

#include "Common/items/FolderBrowser.h"

#include "Platform/windows/CommonDialogs.h"

bool BrowseForFolder(HWND owner, LPCWSTR title, LPCITEMIDLIST initial, LPITEMIDLIST* chosen, bool newFolderButton)
{
    if (!chosen)
        return false;
    *chosen = nullptr;
    // The start folder: the initial list's path, none for the desktop or a list without one.
    WCHAR path[MAX_PATH] = {};
    if (initial && !SHGetPathFromIDListW(initial, path))
        path[0] = 0;
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | (newFolderButton ? 0u : BIF_NONEWFOLDERBUTTON);
    if (!win::BrowseForFolderPathW(owner, title, flags, path))
        return false;
    *chosen = PathToPidl(path, nullptr);
    return *chosen != nullptr;
}
