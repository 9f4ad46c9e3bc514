#include "Common/items/OriginalsController.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ItemsTexts.h"
#include "Platform/win32/Files.h"
#include "ItemSupport.h"

#include <atomic>
#include <string>

namespace
{
constexpr int kFeatureOriginals = 2;
constexpr UINT kOriginalsFolderText = 17116;
// The kept original's path is built in a buffer of 270 characters.
constexpr size_t kMaxOriginalPath = 269;

std::atomic<OriginalsControllerMaker> g_maker{nullptr};

// The last component of an entry's path, without one trailing slash.
std::u16string LastComponentOf(const DirEntryRefCountPtr& entry)
{
    std::u16string path = Text(entry->GetPath(FALSE));
    if (!path.empty() && (path.back() == u'/' || path.back() == u'\\'))
        path.pop_back();
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
} // namespace

CWideString GetOriginalsFolderName()
{
    if (!IsFeatureAvailable(kFeatureOriginals))
        return {};
    // Read once (the first caller's initialisation is the others' too), then only read.
    static const CWideString name = LoadItemsStringOr(kOriginalsFolderText, u"[Originals]");
    return name;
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

bool FindOriginalsFolder(const WCHAR* path, CWideString& folder)
{
    folder = GetOriginalsFolderPath(path);
    if (folder.GetLength() == 0)
        return false;
    const DWORD attributes = GetFileAttributesW(folder.GetText());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsOriginalsFolder(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || !entry->IsFolder(FALSE, FALSE, FALSE))
        return false;
    const CWideString name = GetOriginalsFolderName();
    return name.GetLength() > 0 && SameNoCase(LastComponentOf(entry), name.GetText());
}

bool OriginalExists(const WCHAR* path, CDataManager* dataManager)
{
    if (!path || !*path)
        return false;
    const CWideString original = GetOriginalPath(path);
    if (original.GetLength() == 0)
        return false;
    if (dataManager)
    {
        const DirEntryRefCountPtr entry = dataManager->GetDirEntry(original.GetText());
        return !entry.IsNull() && entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE);
    }
    const DWORD attributes = GetFileAttributesW(original.GetText());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool AnyOriginalExists(const CDirRefTable& entries, CDataManager* dataManager, bool countOthers,
                       CDirRefTable* missing)
{
    bool any = false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        if (entry->IsShortcut())
        {
            DirEntryRefCountPtr target;
            entry->GetShortcutTarget(target, FALSE, FALSE);
            if (target.IsNull())
                continue;
            entry = target;
        }
        if (IsWritableFormat(entry))
        {
            if (OriginalExists(entry->GetPath(FALSE).GetText(), dataManager))
                any = true;
            else if (missing)
                missing->Add(entry);
        }
        else if (countOthers)
            any = true;
        if (any && !missing)
            break;
    }
    return any;
}

void SetOriginalsControllerMaker(OriginalsControllerMaker maker) { g_maker.store(maker); }

OriginalsControllerMaker GetOriginalsControllerMaker() { return g_maker.load(); }
