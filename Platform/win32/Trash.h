// The desktop's trash (the recycle bin), as the freedesktop.org trash
// specification lays it out, so that file managers and `trash-list` show and
// restore what was moved there.
//
// A file or folder on the volume of the user's data folder goes to the home
// trash "$XDG_DATA_HOME/Trash" (or nowhere, when that cannot be made or is
// a link); one on another volume to that volume's
// "<top>/.Trash/<uid>" when "<top>/.Trash" is a sticky folder and no link,
// else to "<top>/.Trash-<uid>". Each item gets a name free in both "files"
// and "info": its own, else "<stem>_<n><ext>". The record
// "info/<name>.trashinfo" (the original path, percent-encoded, relative to
// the top for a volume's trash; the local deletion time) is made first and
// exclusively, then the item is renamed into "files"; a failed rename
// removes the record again. Nothing is ever copied: an item that cannot be
// renamed into a trash stays where it is.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

namespace win32
{
// Moves `path` (UTF-8) to the trash; 0, or the error: ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_NOT_SAME_DEVICE (no trash on its volume can be
// made) ...
DWORD MoveToTrash(const std::string& path);
// The same for an item the trash is to list as `recordedAs` (its original
// path and name there), such as a link made aside so that `recordedAs`
// never stands empty while a new file takes its place.
DWORD MoveToTrashAs(const std::string& path, const std::string& recordedAs);
// The "files" folder of the trash an item at `path` goes to ("" when none).
std::string TrashFolderFor(const std::string& path);
} // namespace win32
