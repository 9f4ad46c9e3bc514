// The items the browser's and the trees' commands make in a folder: a new
// folder under the first free name ("New Folder", "New Folder (2)" ...) and a
// new shortcut, whose target the user picks in the new-shortcut wizard (the
// layer's open dialog). Both ask the folder first whether it takes new items
// and tell the user its reason when it does not.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <string>

namespace fileops
{
// Texts of the program's language library.
inline constexpr UINT kTextNewShortcutName = 17103;   // the new shortcut's file before the wizard names it
inline constexpr UINT kTextShortcutNotMade = 17104;   // the wizard could not run or write the shortcut
inline constexpr UINT kTextNewFolderName = 17105;     // the base name; " (%d)" numbers it
inline constexpr UINT kTextNewShortcutTitle = 17110;  // the wizard's title
inline constexpr UINT kTextAllFiles = 17112;          // the wizard's kind of files

// Makes the first free new-folder name in `folder` (a shortcut followed)
// through the folder itself; its full path into `made`. FALSE when the folder
// takes no new folder (its reason shown over `owner`) or the folder could not
// be made.
BOOL CreateNewFolder(const DirEntryRefCountPtr& folder, std::u16string* made, HWND owner);

// The new-shortcut wizard in `folder`: an empty file under text 17103 (a free
// name), then the target asked with the open dialog; OK writes the link into
// the file and gives it the target's shortcut name (ShortcutName, numbered
// when taken), Cancel removes it. Nonzero when the wizard ran; `made` (may be
// null) gets the shortcut's path when one was written.
BOOL CreateNewShortcutHere(HWND owner, const DirEntryRefCountPtr& folder, std::u16string* made = nullptr);
} // namespace fileops
