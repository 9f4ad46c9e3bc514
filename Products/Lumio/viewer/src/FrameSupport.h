// What the viewer frame's source files share.
#pragma once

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
} // namespace viewer::frame
