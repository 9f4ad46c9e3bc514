// Where an edited picture's original is kept: the originals sub-folder
// beside the picture ("[Originals]"; none while originals are switched off),
// the kept original's path and the originals controller's look-up of the
// sub-folder. A picture whose format the encoders write is edited in place
// and its original keeps, in an XMP companion of its own, the develop
// settings and the edited flag of the picture.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

// The originals sub-folder name; empty while originals are switched off.
CWideString GetOriginalsFolderName();
// The originals sub-folder of the folder of a file's path; empty without a
// name or a folder, or when it does not fit a path.
CWideString GetOriginalsFolderPath(const WCHAR* path);
// The kept original of a file: its folder, the originals sub-folder, the
// file name; empty as above.
CWideString GetOriginalPath(const WCHAR* path);
// The XMP companion of a kept original (its path with ".xmp" appended);
// empty when that does not fit a path.
CWideString GetOriginalCompanionPath(const WCHAR* path);

class COriginalsController
{
public:
    // The originals sub-folder of the file's folder; false when there is
    // none on the disk.
    bool GetOriginalsFolder(const WCHAR* path, CWideString& folder) const;
};
