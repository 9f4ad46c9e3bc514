// The originals controller of the program (the data manager makes it
// through the maker InstallOriginalsController sets): keeping the original
// of a picture before it is changed in place, restoring it and discarding
// it, in the originals sub-folder beside the picture (Common/items'
// OriginalsController.h names the paths).
//
// Files change on the disk only by whole steps: an original is written
// under a hidden temporary name and linked into place (so a copy cut short
// never stands as the original, and an existing original is never
// replaced); a restore writes the restored picture under a temporary name,
// links the changed file aside, renames the restored picture over it and
// only then moves the aside link to the trash, where it is listed under the
// picture's own path.
#pragma once

#include "Common/items/OriginalsController.h"

#include <memory>
#include <string>

struct MD_MetadataList;

namespace fileops
{
// The program's controller for a data manager (which may be null: then the
// folders are made with the file system and nothing is asked).
std::unique_ptr<COriginalsController> MakeOriginalsController(CDataManager* dataManager);
// Makes MakeOriginalsController the data managers' maker.
void InstallOriginalsController();

// Copies into the restored file (original pixels) every metadata kind its
// encoder writes from the current file, with the original's EXIF
// orientation and pixel size. False when the files do not open or no
// encoder takes the extension.
bool CopyMetadataForRestore(const WCHAR* current, const WCHAR* restored, const WCHAR* original);
// The EXIF orientation of a metadata list says its pixels stand upright.
void MarkPixelsUpright(MD_MetadataList* metadata);
// The same from any file into another, the pixel size (and orientation)
// `geometryFrom`'s; with upright the EXIF orientation says the pixels stand
// upright (a developed picture).
bool CopyMetadataInto(const WCHAR* current, const WCHAR* target, const WCHAR* geometryFrom, bool upright);
// The restore's temporary name beside a file: "VOR1.TMP" in its folder and
// the file's extension; always the same for one folder and extension.
std::u16string MakeRestoreTemporaryName(const std::u16string& path);
} // namespace fileops
