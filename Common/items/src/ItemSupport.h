// Small helpers several item sources share (inside the items folder only).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/WideString.h"

#include <cstdlib>
#include <string>

// In a namespace of their own: other libraries keep helpers of these names.
namespace itemsupport
{
// The sides of the small and large icons a folder object gives.
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

// A wide text as a string (empty for none).
inline std::u16string Text(const CWideString& s) { return s.GetText() ? s.GetText() : u""; }
inline std::u16string Text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

// The extension of a path (text after the last "." of its last component),
// empty when it has none.
inline std::u16string ExtensionOf(const CWideString& path)
{
    return path.GetText() ? pathutil::ExtensionOf<char16_t>(path.GetText()) : std::u16string();
}

inline bool SameNoCase(const std::u16string& a, const WCHAR* b) { return _wcsicmp(a.c_str(), b) == 0; }

// The user's home folder ("/" without one).
inline std::string Home()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// A format whose own metadata lives in a companion that replaces the
// extension, or that no encoder writes, keeps no own metadata in the file.
inline bool IsWritableFormat(const DirEntryRefCountPtr& entry)
{
    CAsset* asset = entry->GetAsset();
    return asset && asset->IsWritableFormat();
}
} // namespace itemsupport

using namespace itemsupport;
