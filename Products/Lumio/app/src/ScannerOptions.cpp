/*
 * Keeps the scanner's folder list and its on/off switches in the current user's registry key.
 * Construction loads everything and destruction saves it, so in between the object in memory is
 * the working copy and AddFolder touches nothing but that copy. Load and Save share the same value
 * names and the same switch table, which is what lets one read back what the other wrote.
 */
#include "Products/Lumio/app/ScannerOptions.h"

#include "Common/items/ItemIDList.h"
#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;
using S = CScannerOptions;

namespace
{
// One folder is spread over three values with the same number: folder 2 uses scanner-pidl-2,
// scanner-subfolders-2 and scanner-rescan-2.
constexpr const WCHAR* kPidl = u"scanner-pidl-%d";
constexpr const WCHAR* kSubfolders = u"scanner-subfolders-%d";
constexpr const WCHAR* kRescan = u"scanner-rescan-%d";

// Load and Save both walk this table, so a switch added here is read and written without further
// code.
const Value<S> kSwitches[] = {
    {.name = u"scanner-buildthumb", .number = &S::buildThumb, .def = 1},
    {.name = u"scanner-includearchives", .number = &S::includeArchives, .def = 0},
    {.name = u"scanner-imagesonly", .number = &S::imagesOnly, .def = 1},
    {.name = u"scanner-importorginfo", .number = &S::importOrgInfo, .def = 1},
    {.name = u"scanner-createrip", .number = &S::createRip, .def = 1},
};
} // namespace

CScannerOptions::CScannerOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CScannerOptions::~CScannerOptions()
{
    Save();
}

void CScannerOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    folders.RemoveAll();
    for (int n = 0;; ++n)
    {
        // The list ends at the first missing or empty item-ID list; one whose
        // items run past the value's end counts as missing.
        std::vector<BYTE> list;
        if (!options::ReadBytes(key, options::IndexedName(kPidl, n), list) || list.empty() ||
            !options::IsWholeItemIdList(list))
            break;
        auto folder = std::make_unique<ScanFolder>();
        folder->itemIdList = std::move(list);
        folder->includeSubfolders = options::ReadNumber(key, options::IndexedName(kSubfolders, n), 1);
        folder->rescan = options::ReadNumber(key, options::IndexedName(kRescan, n), 0);
        // release() gives the folder up to the list, so the unique_ptr no longer frees it.
        folders.Add(folder.release());
    }
    options::ReadValues<S>(key, *this, kSwitches);
}

void CScannerOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    // Old entries go first, or a shortened list would leave its tail behind for Load. With three
    // stored folders and one left, numbers 0 to 2 are deleted, the missing pidl at 3 ends the
    // loop, and only number 0 is written again.
    for (int n = 0;; ++n)
    {
        bool had = key.DeleteValue(options::IndexedName(kPidl, n)) == ERROR_SUCCESS;
        key.DeleteValue(options::IndexedName(kSubfolders, n));
        key.DeleteValue(options::IndexedName(kRescan, n));
        if (!had)
            break;
    }
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const ScanFolder* f = folders.GetAt(i);
        key.SetBinary(options::IndexedName(kPidl, i), f->itemIdList.data(), static_cast<DWORD>(f->itemIdList.size()));
        options::WriteNumber(key, options::IndexedName(kSubfolders, i), f->includeSubfolders);
        options::WriteNumber(key, options::IndexedName(kRescan, i), f->rescan);
    }
    options::WriteValues<S>(key, *this, kSwitches);
}

const ScanFolder* CScannerOptions::GetFolder(int index) const
{
    // The pointer returned still belongs to the list; callers must not delete it.
    if (index < 0 || index >= folders.GetCount())
        return nullptr;
    return folders.GetAt(index);
}

bool CScannerOptions::AddFolder(const ITEMIDLIST* list, int32_t includeSubfolders, int32_t rescan)
{
    if (!list)
        return false;
    UINT size = GetPIDLSize(list);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
    auto folder = std::make_unique<ScanFolder>();
    // The bytes are copied, so the caller keeps ownership of its list. Duplicates are not looked
    // for.
    folder->itemIdList.assign(bytes, bytes + size);
    folder->includeSubfolders = includeSubfolders;
    folder->rescan = rescan;
    folders.Add(folder.release());
    return true;
}
