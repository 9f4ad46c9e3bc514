// The file-operation engine: every copy, move, rename, delete, shortcut and
// extraction of directory entries that a folder's PerformFileOperation is
// handed runs here once the program installed it (InstallFileOperationEngine), with the
// side files that travel with an entry (camera thumbnail, XMP sidecar, kept
// original, developed output), free names, the request's results and path
// map, and the catalog kept in step.
//
// Everything runs on the caller's thread; nothing locks. Files appear under
// their own names only when whole: a copy is written under a temporary name
// beside its target and renamed into place (a replace keeps the old target
// until then), a move across file systems is a copy made durable (fsync)
// before the source goes.
#pragma once

#include "Common/items/FileOperation.h"

#include <string>

class CDataManager;

namespace fileops
{
// The engine as the folders' hook calls it (SetFileOperationEngine).
int RunFileOperation(CFileOperation* operation, CDataManager* dataManager, const WCHAR* targetPath,
                     const FolderOperationOptions& options);
// Installs RunFileOperation as the folders' engine.
void InstallFileOperationEngine();

// The entries a run created, removed and replaced (any table may be null;
// each entry is a new handle); with includeMissing a created path that is
// gone again is reported too. The path map is copied into pathMapCopy.
void CollectFileOperationResults(CFileOperation& operation, bool includeMissing, CDirRefTable* created,
                                 CDirRefTable* removed, CDirRefTable* replaced, CDirEntryPathMap* pathMapCopy);

// Side-file kinds (GetSideFileKind).
enum SideFileKind : int
{
    kSideOther = 0,     // not renamed
    kSideThumbnail = 1, // ".thm" beside a main item whose extension stays
    kSideSidecar = 2,   // ".xmp"
    kSideOriginal = 3,  // in the originals folder
    kSideDeveloped = 4, // in the developed-output folder
};
// The kind of a side file (by its path) of a main item of path mainPath that
// gets the name newName, and the side file's new name (kinds 1 to 4).
// extensionReplaced: the main item names its sidecar by replacing its
// extension (a raw file).
int GetSideFileKind(const std::u16string& mainPath, const std::u16string& newName, const std::u16string& sidePath,
                    bool extensionReplaced, std::u16string& sideName);

// The name a copy into the folder it comes from gets: "Copy of a.jpg",
// then "Copy (2) of a.jpg", "Copy (3) of a.jpg" ... the first not taken in
// `folder` (texts 17097 and 17098).
std::u16string CopyInPlaceName(const std::u16string& folder, const std::u16string& name);
// A name free in `folder` for a file named `name`: the name itself, else
// its stem numbered on: "photo_2" gives "photo_3", "IMG_0007" gives
// "IMG_8", "2010" gives "2010_2".
std::u16string MakeFreeName(const std::u16string& folder, const std::u16string& name);
// The shell's numbering of a taken name: "b.jpg" gives "b (2).jpg",
// "b (3).jpg" ... the first free one ("%s (%d)%s").
std::u16string NumberedName(const std::u16string& folder, const std::u16string& name);

// The name of a shortcut to the item at `path` (the desktop's link files):
// a file's extension replaced ("a.jpg" gives "a.desktop"), a folder's name
// with it appended ("Trip.2010" gives "Trip.2010.desktop"), a volume's root
// its label in parentheses ("(Holiday).desktop"; its last name, or "Root",
// without a label).
std::u16string ShortcutName(const std::u16string& path, bool folder);

// Whether `path` lies inside `folder` (or is it), by whole path components:
// "/p/Photos 2007" does not lie inside "/p/Photos".
bool IsPathInside(const std::u16string& path, const std::u16string& folder);
} // namespace fileops
