// What the viewer frame's source files share.
#pragma once

#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"

#include <string>

namespace viewer::frame
{
// Developing (camera raws, develop settings, a turn recorded with the file).
inline constexpr int kDevelopFeature = 3;

// The entry's path; empty for an empty entry.
inline std::u16string PathOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(FALSE);
    return path.GetText() ? path.GetText() : u"";
}

// Whether the entry is a member of an archive: its parent's folder is an
// archive or the private folder's own archive (folder kinds 1 and 8), and
// its path names no file on the disk.
inline bool IsArchiveMember(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    return !parent.IsNull() && parent->IsArchiveFolder(FALSE);
}

// A new picture of the entry's file, owned by the caller: an archive
// member's read through its archive, any other the file at its path.
inline Image* OpenEntryFile(const DirEntryRefCountPtr& entry, const WCHAR* callerName)
{
    if (entry.IsNull())
        return nullptr;
    if (IsArchiveMember(entry))
        return entry->OpenImage(/*flags=*/0);
    return new Image(PathOf(entry).c_str(), callerName);
}
} // namespace viewer::frame
