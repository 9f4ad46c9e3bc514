// How the engine and the originals write a file so that it shows under its
// own name only when whole (inside this folder only).
#pragma once

#include "Common/items/FileOperation.h"

#include <string>

namespace fileops::filecopy
{
// The request's callback hears the bytes copied; `cancelled` when it said stop.
struct CopyContext
{
    CFileOperation* request = nullptr;
    FileOperationProgress* record = nullptr;
    bool cancelled = false;
};

// Makes the data of `from` whole (and with `durable` on the disk) under a
// hidden temporary name in `folder` (".<name>.lumio-XXXXXX", the source's
// mode and times); the temporary name, or "" on failure (`error` the errno).
std::u16string WriteTemporaryCopy(const std::u16string& from, const std::u16string& folder,
                                  const std::u16string& name, bool durable, CopyContext& context, int& error);
// Copies `from` into a new file at `target` that has no name until it is
// whole (O_TMPFILE) and then takes `target` only when it is free (with
// `durable` on the disk, its folder's entry too): 0, EEXIST when the name
// was taken, ECANCELED when the callback said stop, ENOTSUP when the file
// system makes no such files (then write a temporary copy), else the errno.
int LinkNewCopy(const std::u16string& from, const std::u16string& target, bool durable, CopyContext& context);
// The folder's entries on the disk.
void SyncFolder(const std::u16string& folder);
// Puts a whole temporary file in place: over the target when `replace`,
// else only under a free name (EEXIST when it was taken meanwhile); with
// `durable` the folder's new entry is on the disk before it returns. The
// temporary file is removed on failure. 0 or the errno.
int PutInPlace(const std::u16string& temporary, const std::u16string& target, bool replace, bool durable);
} // namespace fileops::filecopy
