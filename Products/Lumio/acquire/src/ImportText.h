// Path and name texts the import's naming and engine share.
#pragma once

#include "Platform/win32/CaseMap.h"

#include <string>

namespace importtext
{
// Where the extension's dot stands (after the last '/'); the length when none.
inline size_t ExtensionAt(const std::u16string& path)
{
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u'/');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return path.size();
    return dot;
}

inline std::u16string WithoutExtension(const std::u16string& path) { return path.substr(0, ExtensionAt(path)); }

inline std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        c = win32::ToLower16(c);
    return text;
}

inline std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

inline std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}
// Without the blanks (spaces, tabs, line ends) at both ends.
inline std::u16string Trim(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u" \t\r\n") - first + 1);
}
} // namespace importtext
