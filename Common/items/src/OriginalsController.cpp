#include "Common/items/OriginalsController.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Files.h"
#include "ItemSupport.h"

#include <string>

namespace
{
constexpr int kFeatureOriginals = 2;
// The kept original's path is built in a buffer of 270 characters.
constexpr size_t kMaxOriginalPath = 269;

} // namespace

CWideString GetOriginalsFolderName()
{
    return IsFeatureAvailable(kFeatureOriginals) ? CWideString(u"[Originals]") : CWideString();
}

CWideString GetOriginalsFolderPath(const WCHAR* path)
{
    const std::u16string full = Text(path);
    const size_t slash = full.find_last_of(u'/');
    const CWideString name = GetOriginalsFolderName();
    if (slash == std::u16string::npos || name.GetLength() == 0)
        return {};
    const std::u16string folder = pathutil::JoinPath<char16_t>(full.substr(0, slash == 0 ? 1 : slash), name.GetText());
    return folder.size() > kMaxOriginalPath ? CWideString() : CWideString(folder.c_str());
}

CWideString GetOriginalPath(const WCHAR* path)
{
    const std::u16string full = Text(path);
    const CWideString folder = GetOriginalsFolderPath(path);
    const size_t slash = full.find_last_of(u'/');
    if (folder.GetLength() == 0 || slash + 1 >= full.size())
        return {};
    const std::u16string original = pathutil::JoinPath<char16_t>(folder.GetText(), full.substr(slash + 1));
    return original.size() > kMaxOriginalPath ? CWideString() : CWideString(original.c_str());
}

CWideString GetOriginalCompanionPath(const WCHAR* path)
{
    const CWideString original = GetOriginalPath(path);
    if (original.GetLength() == 0 || size_t(original.GetLength()) + 4 > kMaxOriginalPath)
        return {};
    return CWideString((std::u16string(original.GetText()) + u".xmp").c_str());
}

bool COriginalsController::GetOriginalsFolder(const WCHAR* path, CWideString& folder) const
{
    folder = GetOriginalsFolderPath(path);
    if (folder.GetLength() == 0)
        return false;
    const DWORD attributes = GetFileAttributesW(folder.GetText());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
