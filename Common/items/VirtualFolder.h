// The folder object of a container entry, as far as the entries use it.
//
// The folder layer's folder classes derive from CVirtualFolder; an entry
// holds its folder through CVirtualFolderPtr once EnsureFolder has bound it.
// Folder kinds: 1 archive, 2 file system, 3 offline media, 4 shelf disc,
// 5 root, 6 null, 7 private-folder root, 8 private archive, 9 online.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/win32/Types.h"

class CVirtualFolder
{
public:
    virtual ~CVirtualFolder() = default;
    virtual int GetKind() const = 0;
    // Takes a new path after the container was renamed.
    virtual void SetPath(const WCHAR* path) { (void)path; }
};

using CVirtualFolderPtr = RefCountPtr<CVirtualFolder>;
