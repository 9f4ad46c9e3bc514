// The new folders the lists and the trees make: "New Folder", then
// "New Folder (2)", "New Folder (3)" ... until a name is free.
#pragma once

#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <string>

namespace browse_folders
{
// Makes the folder `name` in `parent`, or "name (2)", "name (3)" ... when
// taken; its path, or empty when none could be made.
inline std::u16string CreateUniqueNewFolder(const std::u16string& parent, const std::u16string& name)
{
    constexpr int kMostTries = 10000;
    for (int n = 1; n <= kMostTries; ++n)
    {
        const std::u16string candidate = pathutil::JoinPath<char16_t>(
            parent, n == 1 ? name : name + u" (" + win32::Utf8ToUtf16(std::to_string(n)) + u")");
        if (CreateDirectoryW(candidate.c_str(), nullptr))
            return candidate;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}
} // namespace browse_folders
