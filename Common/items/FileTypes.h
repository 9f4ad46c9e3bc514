// File types, their names and icons, from the shared-mime-info database and
// the icon theme.
//
// The database's glob list (mime/globs2 under each folder of
// XDG_DATA_DIRS) names the type of a file from its name; the type's own
// description file gives its name for people (the untranslated <comment>);
// the icon is the type's own icon name when the theme has it, else the
// database's generic icon of the type. Both are read once per process.
#pragma once

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

// The media type of a file name ("image/jpeg"), empty when unknown. Globs
// are matched without regard to case; the heaviest, then longest, wins.
CWideString GetMimeTypeForName(const WCHAR* fileName);
// The type's name for people ("JPEG image"), empty when unknown.
CWideString GetMimeTypeName(const WCHAR* mimeType);
// The icon name of the type in the icon theme ("image-jpeg" when the theme
// has it, else the database's generic icon of the type, else the media's
// "image-x-generic"); "application-x-generic" for no type.
CWideString GetMimeTypeIconName(const WCHAR* mimeType);
// The file of an icon of that name and pixel size in the themes (Adwaita,
// then hicolor), empty when there is none.
CWideString FindThemeIconFile(const WCHAR* iconName, int size);

// The index of an icon name in the process's list of file-type icons (added
// on first request, never reused), and the name at an index (empty when out
// of range). GetGenericFileIconIndex gives the plain file's.
int GetIconNameIndex(const WCHAR* iconName);
CWideString GetIconNameAt(int index);
