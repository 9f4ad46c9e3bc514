// What the originals and the developed output share (inside this folder
// only): entries followed through shortcuts, the writable-format test, path
// parts, and the hidden sub-folders beside pictures that hold their side
// files (kept originals, developed output), made the one way.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <string>

class CDataManager;

namespace fileops
{
inline std::u16string TextOf(const CWideString& text) { return text.GetText() ? std::u16string(text.GetText()) : u""; }

// The folder part of a path ("/" for a file at the root, "" without one).
inline std::u16string FolderPart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

// A shortcut's target; the entry itself otherwise (empty when a target is gone).
inline DirEntryRefCountPtr TargetOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || !entry->IsShortcut())
        return entry;
    DirEntryRefCountPtr target;
    entry->GetShortcutTarget(target, FALSE, FALSE);
    return target;
}

// A file whose format an encoder writes (changed in place, keeping an original).
inline bool IsWritable(const DirEntryRefCountPtr& entry)
{
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    return asset && asset->IsWritableFormat();
}

// The sub-folder `name` of `folder`, made when missing (through the data
// manager's folder entry, else the file system), hidden and excluded from
// the catalog; `out` its path, `created` whether it was made now. FALSE
// without a name or a folder, or when it cannot be made.
BOOL MakeSideFolder(CDataManager* dm, const WCHAR* folder, const CWideString& name, CWideString& out,
                    BOOL* created);
} // namespace fileops
