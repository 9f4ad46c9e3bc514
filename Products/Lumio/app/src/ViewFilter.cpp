#include "Products/Lumio/app/ViewFilter.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr const WCHAR* kMode = u"ViewFilterMode";
constexpr const WCHAR* kTOCInUse = u"TOCInUse";
constexpr const WCHAR* kShelfDiscCount = u"ViewFilterSavedShelfDiscFolderCount";
constexpr const WCHAR* kArchiveCount = u"ViewFilterSavedArchiveFolderCount";
constexpr const WCHAR* kArchives = u"ViewFilterSavedArchiveFolder";
constexpr const WCHAR* kFolderCount = u"ViewFilterSavedFolderCount";
constexpr const WCHAR* kFolderArraySize = u"ViewFilterSavedFolderPIDLArraySize";
constexpr const WCHAR* kFolders = u"ViewFilterSavedFolder";
constexpr UINT kCaptionProduct = 1034;
constexpr WCHAR kArchiveSeparator = u'|';
constexpr DWORD kLengthField = sizeof(uint32_t);

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string PicturesFolder()
{
    CWideString name, parsing;
    GetPicturesFolderInfo(name, parsing);
    return parsing.GetText() ? parsing.GetText() : u"";
}

// The value's bytes; empty when it is missing.
std::vector<BYTE> ReadBinary(const CSettingsKey& key, const WCHAR* name, DWORD size)
{
    std::vector<BYTE> bytes(size);
    DWORD read = size;
    if (size == 0 || key.QueryValue(name, bytes.data(), &read) != ERROR_SUCCESS)
        return {};
    bytes.resize(read);
    return bytes;
}
} // namespace

CViewFilter::CViewFilter(COptions* store) : options(store) {}

CViewFilter::~CViewFilter() { Store(); }

bool CViewFilter::KeepsFolders() const
{
    return options && options->GetBrowserOptions().Lock()->startInLastDir != 0;
}

void CViewFilter::Init(HWND owner, bool quiet)
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    mode = key.GetDWORD(kMode, kModeDefault);
    tocInUse = key.GetDWORD(kTOCInUse, 0) != 0;
    restored = false;
    if (KeepsFolders())
        RestoreFolders(owner, quiet);
}

void CViewFilter::RestoreFolders(HWND owner, bool quiet)
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    folders.clear();
    const DWORD shelfDiscs = key.GetDWORD(kShelfDiscCount, 0);

    // Archives browsed as folders: their paths joined by "|".
    const DWORD archives = key.GetDWORD(kArchiveCount, 0);
    if (archives > 0)
    {
        DWORD size = 0;
        std::unique_ptr<BYTE[]> value(key.GetString(kArchives, &size));
        if (value)
        {
            std::u16string joined(reinterpret_cast<const WCHAR*>(value.get()), size / sizeof(WCHAR));
            while (!joined.empty() && joined.back() == 0)
                joined.pop_back();
            size_t start = 0;
            while (start <= joined.size())
            {
                const size_t end = std::min(joined.find(kArchiveSeparator, start), joined.size());
                const std::u16string path = joined.substr(start, end - start);
                if (!path.empty() && IsFile(path))
                    folders.push_back(path);
                start = end + 1;
            }
        }
    }

    // Ordinary folders: for each a 32-bit byte count and its item-ID list.
    const DWORD count = key.GetDWORD(kFolderCount, 0);
    const DWORD arraySize = key.GetDWORD(kFolderArraySize, 0);
    if (count > 0 && arraySize > 0)
    {
        const std::vector<BYTE> array = ReadBinary(key, kFolders, arraySize);
        size_t at = 0;
        DWORD read = 0;
        while (read < count && at + kLengthField <= array.size())
        {
            uint32_t length = 0;
            std::memcpy(&length, array.data() + at, kLengthField);
            at += kLengthField;
            if (length == 0)
                continue;
            // A length past the array's end ends the walk.
            if (length > array.size() - at)
                break;
            ++read;
            std::vector<BYTE> list(array.begin() + static_cast<std::ptrdiff_t>(at),
                                   array.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
            // Only a whole list (its last item ends in the terminator).
            if (length < sizeof(USHORT) || list[length - 1] != 0 || list[length - 2] != 0)
                continue;
            WCHAR path[MAX_PATH] = {};
            if (SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(list.data()), path) && IsFolder(path))
                folders.push_back(path);
        }
    }

    const bool anyStored = shelfDiscs + archives + count > 0;
    if (anyStored && folders.empty() && !quiet)
        ResourceMessageBox(nullptr, owner, kTextNothingRestored, kCaptionProduct, MB_OK | MB_ICONINFORMATION);
    if (folders.empty())
    {
        const std::u16string pictures = PicturesFolder();
        if (!pictures.empty())
            folders.push_back(pictures);
    }
    restored = !folders.empty();
}

void CViewFilter::Store()
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    CSettingsKey::WriteGroup group(key);
    key.SetDWORD(kMode, mode);
    key.SetDWORD(kTOCInUse, tocInUse ? 1 : 0);
    if (KeepsFolders() && persistFolders)
        StoreFolders();
}

void CViewFilter::StoreFolders()
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    std::vector<BYTE> array;
    std::u16string archives;
    DWORD ordinary = 0, archiveCount = 0;
    for (const std::u16string& folder : folders)
    {
        if (IsFile(folder))
        {
            if (!archives.empty())
                archives += kArchiveSeparator;
            archives += folder;
            ++archiveCount;
            continue;
        }
        LPITEMIDLIST list = PathToPidl(folder.c_str(), nullptr);
        if (!list)
            continue;
        const uint32_t length = GetPIDLSize(list);
        const size_t at = array.size();
        array.resize(at + kLengthField + length);
        std::memcpy(array.data() + at, &length, kLengthField);
        std::memcpy(array.data() + at + kLengthField, list, length);
        ShellFree(list);
        ++ordinary;
    }
    key.SetDWORD(kShelfDiscCount, 0);
    key.SetDWORD(kArchiveCount, archiveCount);
    key.SetDWORD(kFolderCount, ordinary);
    key.SetDWORD(kFolderArraySize, static_cast<DWORD>(array.size()));
    key.SetString(kArchives, archives.c_str());
    if (ordinary > 0 && !array.empty())
        key.SetBinary(kFolders, array.data(), static_cast<DWORD>(array.size()));
}
