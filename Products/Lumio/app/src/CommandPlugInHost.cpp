/*
 * Presents the commands of usable plug-ins as menu entries and runs one of them over a selection.
 * Build fills the table from the plug-in manager, one entry per command, and gives each its id and
 * placement; the lookups and menu queries then read that table, so they find nothing before it.
 * Invoking goes from an id or file name to an entry, whose Invoke turns the selection into an item
 * array, loads the plug-in, calls it and releases it. Plug-ins named in a fixed list get fixed ids
 * and may depend on a feature.
 */
#include "Products/Lumio/app/CommandPlugInHost.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/PlugInHostServices.h"
#include "Products/Lumio/app/UnicodeErrDlg.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace
{
// File names are matched without regard to case. The last column is the feature that must be
// available, and kNoFeature turns that check off.
constexpr KnownCommandPlugIn kKnown[] = {
    {u"CX_Satchel.lpx", 1, 0, 2070, 58}, {u"CX_Scout.lpx", 2, 0, 2073, 14},
    {u"CX_Herald.lpx", 0, 0, 2071, 47},  {u"CX_Postal.lpx", 1, 0, 2072, 50},
    {u"CX_Lofter.lpx", 0, 0, 21803, 46}, {u"CX_PostalMobile.lpx", 1, 0, 2066, 50},
    {u"CX_Marquee.lpx", 1, 0, 2074, kNoFeature}, {u"CX_Settop.lpx", 0, 0, 2397, 49},
};
// Adding or removing a row means changing this count too.
static_assert(std::size(kKnown) == 8);

// The command plug-in kind of the menu bar's table.
constexpr int kCommandPlugInKind = 0;
// The result text is cut to this many characters.
constexpr int kResultTextLength = 256;

const KnownCommandPlugIn* KnownRow(std::u16string_view fileName)
{
    // The view need not end in a NUL, which the comparison requires, hence the copy into a string.
    // The returned row lies in the constant table and stays valid.
    for (const KnownCommandPlugIn& row : kKnown)
        if (_wcsicmp(row.fileName, std::u16string(fileName).c_str()) == 0)
            return &row;
    return nullptr;
}

// A text field of a record: up to its first NUL, within its width.
CString FieldText(const char* field, size_t width)
{
    // The length is bounded by the width because a field filled to its last byte has no NUL: four
    // bytes holding "Open" give all four characters.
    return CString(pluginhost::FromPlugInText(std::string(field, strnlen(field, width)).c_str()));
}

UnicodeErrorShower& UnicodeShower()
{
    static UnicodeErrorShower shower;
    return shower;
}

void ShowUnicode(HWND parent, const CString& path)
{
    // A shower that was set replaces the dialog; with none set the dialog runs modally.
    if (UnicodeShower())
        UnicodeShower()(parent, path);
    else
        CUnicodeErrDlg(parent ? CWnd::FromHandle(parent) : nullptr, path.GetString()).DoModal();
}

bool IsContainer(const DirEntryRefCountPtr& entry)
{
    // Archives count as containers; a shortcut is judged as itself, not by its target.
    return entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) != FALSE;
}

// The first path among the entries, and inside the folders among them, that
// a plug-in cannot receive; empty when there is none.
std::u16string FirstUnconvertiblePath(const CDirRefTable& entries)
{
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        const std::u16string path = EntryPathText(entry);
        if (!PathConvertsForPlugIns(path))
            return path;
        // Only containers need the second look; their contents are listed with recursion, so a bad
        // name several levels down is found as well.
        if (!IsContainer(entry))
            continue;
        CDirRefTable inside;
        BrowseFolderNow(entry, inside, CQuitThreadPtr(), /*foldersAndExtensionsOnly=*/0, /*recurse=*/1,
                        /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/1,
                        /*keepShortcutImages=*/0);
        for (int k = 0; k < inside.GetCount(); ++k)
            if (const std::u16string below = EntryPathText(inside.GetAt(k)); !PathConvertsForPlugIns(below))
                return below;
    }
    return {};
}

uint32_t ItemFlags(const DirEntryRefCountPtr& entry)
{
    // File and container exclude each other, and the other flags are added on top. A writable
    // picture file gets CXP_ITEM_FILE and CXP_ITEM_IMAGE.
    uint32_t flags = 0;
    const bool container = IsContainer(entry);
    if (!container)
        flags |= CXP_ITEM_FILE;
    if (entry->IsImage())
        flags |= CXP_ITEM_IMAGE;
    if (container)
        flags |= CXP_ITEM_CONTAINER;
    if (entry->IsRootPath())
        flags |= CXP_ITEM_ROOT;
    if (entry->IsReadOnly(AccessCached))
        flags |= CXP_ITEM_READ_ONLY;
    return flags;
}

// The item array and its paths, freed together.
struct ItemArray
{
    std::vector<CXP_ItemInfo> items;
    ~ItemArray()
    {
        // Entries not yet filled hold a null path, which free ignores, so Invoke can return in the
        // middle of its loop and still release the paths made so far.
        for (CXP_ItemInfo& item : items)
            std::free(item.path);
    }
};

// Gives back one use and unloads the plug-in when none is left. The first test keeps the count
// from dropping below zero.
void Release(CX_PlugIn& plugIn)
{
    if (plugIn.useCount > 0)
        --plugIn.useCount;
    if (plugIn.useCount == 0)
        plugIn.Unload();
}
} // namespace

std::span<const KnownCommandPlugIn> KnownCommandPlugIns() { return kKnown; }

void ShowUnicodeErrorOver(HWND parent, const CString& path) { ShowUnicode(parent, path); }

void SetUnicodeErrorShower(UnicodeErrorShower shower) { UnicodeShower() = std::move(shower); }

// Maps the flags to one placement number, where the order of the tests is the priority. No flags
// give 1, LIST with SECOND gives 5, and flags that match no test give 0.
int CommandPlacement(uint32_t flags)
{
    int placement;
    if ((flags & CXP_PLACE_FIRST) || flags == 0)
        placement = 1;
    else if (flags & CXP_PLACE_LIST)
        placement = 5;
    else if (flags & CXP_PLACE_SECOND)
        placement = 2;
    else if (flags & CXP_PLACE_FOURTH)
        placement = 4;
    else if (flags & CXP_PLACE_FIRST_TOO)
        placement = 1;
    else
        placement = 0;
    // Tested last and on its own, so it overrides whatever was chosen above: SECOND with SIXTH
    // gives 6.
    if (flags & CXP_PLACE_SIXTH)
        placement = 6;
    return placement;
}

bool PathConvertsForPlugIns(const std::u16string& path) { return pluginhost::ToPlugInText(path).has_value(); }

// ---- CCmdExtInfo ---------------------------------------------------------------------------------------------

CString CCmdExtInfo::GetPlugInPath() const { return CString(plugIn->path); }

// Null when the plug-in has no info or the index is outside its list; the text getters then return
// an empty string. The pointer leads into the plug-in's own list, so it must not outlive that
// list.
const CXP_CommandInfo* CCmdExtInfo::GetCommandRecord() const
{
    const CXP_PlugInInfoHost* info = plugIn->Info();
    if (!info || commandIndex < 0 || commandIndex >= static_cast<int>(info->commandList.size()))
        return nullptr;
    return &info->commandList[static_cast<size_t>(commandIndex)];
}

CString CCmdExtInfo::GetMenuText() const
{
    const CXP_CommandInfo* c = GetCommandRecord();
    return c ? FieldText(c->menuText, sizeof c->menuText) : CString();
}

CString CCmdExtInfo::GetDescription() const
{
    const CXP_CommandInfo* c = GetCommandRecord();
    return c ? FieldText(c->description, sizeof c->description) : CString();
}

CString CCmdExtInfo::GetButtonText() const
{
    const CXP_CommandInfo* c = GetCommandRecord();
    return c ? FieldText(c->buttonText, sizeof c->buttonText) : CString();
}

HICON CCmdExtInfo::GetIcon(BOOL large) const { return plugIn->GetIcon(large); }

// Runs the command and returns 1 only when the plug-in succeeds and reports changed files or a
// changed catalog. A cancelled, refused or failed run gives 0, as does a successful one that
// changed nothing. The paths are checked and the items prepared before the plug-in is loaded, so
// an early return has nothing to unload.
int CCmdExtInfo::Invoke(HWND parent, const CDirRefTable& entries, IBrowser* browser)
{
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), parent, /*showDelay=*/0, 0, FALSE, FALSE, FALSE);
    progress->SetTitleId(CCmdExtInfoTable::kProgressTitle);
    progress->SetPos(0, 100);

    // Unmounted placeholders never reach a plug-in.
    CDirRefTable work;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (const DirEntryRefCountPtr entry = entries.GetAt(i); !entry.IsNull() && !entry->IsUnmountedRoot())
            work.Add(entry);

    // One bad path stops the whole command. The progress window is hidden first, before the modal
    // message appears.
    if (const std::u16string bad = FirstUnconvertiblePath(work); !bad.empty())
    {
        progress->Hide();
        ShowUnicode(parent, CString(bad));
        return 0;
    }

    const CXP_PlugInInfoHost* info = plugIn->Info();
    const bool keepShortcuts =
        info && !info->commandList.empty() && (info->commandList[0].flags & CXP_COMMAND_KEEP_SHORTCUTS);
    const DWORD localFlags = keepShortcuts ? 0 : 2;

    ItemArray array;
    // Sized once before the loop, with null paths; the array does not grow afterwards, so the
    // address given to the plug-in stays good.
    array.items.assign(static_cast<size_t>(work.GetCount()), CXP_ItemInfo{});
    const int count = work.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const DirEntryRefCountPtr entry = work.GetAt(i);
        progress->SetText(EntryPathText(entry).c_str());
        // Each entry owns 100 steps of the whole. With four entries the second covers 100 to 200
        // of 400, a quarter to a half of the bar.
        progress->SetSubRange(i * 100, i * 100 + 100, count * 100);
        if (!progress->PumpMessages())
            return 0;
        CWideString local;
        // An entry without a local path ends the command: the plug-in gets the complete selection
        // or is not called.
        if (!entry->GetLocalPath(local, localFlags) || !local.GetText() || !*local.GetText())
            return 0;
        CXP_ItemInfo& item = array.items[static_cast<size_t>(i)];
        const std::string narrow = pluginhost::ToPlugInText(local.GetText()).value_or(std::string());
        // The extra byte takes the terminating NUL along. The item array frees this copy later.
        item.path = static_cast<char*>(pluginhost::HandOver(narrow.c_str(), narrow.size() + 1));
        if (!item.path)
            return 0;
        item.assetType = static_cast<int32_t>(entry->GetFileTypeID(/*followShortcut=*/FALSE));
        item.flags = ItemFlags(entry);
    }
    progress->Hide();

    CXP_InvokeInfo block{};
    block.version = CXP_INVOKE_VERSION;
    block.commandIndex = commandIndex;
    block.itemCount = count;
    // Borrowed from the array, which lives until this method returns and so outlasts the call.
    block.items = array.items.data();
    block.parent = parent;
    pluginhost::FillCommandServices(block);
    pluginhost::InvocationScope context(browser);

    if (plugIn->Load() != PLUGIN_LOADED)
        return 0;
    // Counted up so that the plug-in is not unloaded while its code runs. Should the same plug-in
    // be invoked again during the call, the inner Release lowers the count from 2 to 1 and leaves
    // it loaded.
    ++plugIn->useCount;
    int32_t result = 0;
    const int32_t code = plugIn->InvokeCommand(&block, &result);
    Release(*plugIn);

    if (code == 0)
        return (result & (CXP_RESULT_FILES_CHANGED | CXP_RESULT_CATALOG_CHANGED)) ? 1 : 0;
    // This code ends the command without a message; the other nonzero codes are shown as text.
    if (code == CXP_UNUSABLE)
        return 0;
    // One character more than the limit passed on, and zero-filled, so the text stays terminated.
    WCHAR text[kResultTextLength + 1] = {};
    GetPlugInManager().GetCommandResultText(GetPlugInResourceModule(), code, text, kResultTextLength);
    MessageBoxW(parent, text, LoadAppString(CCmdExtInfoTable::kErrorCaption).GetString(), MB_OK);
    return 0;
}

// ---- CCmdExtInfoTable ----------------------------------------------------------------------------------------

void CCmdExtInfoTable::Build()
{
    // Destroys the earlier entries, so pointers obtained from FindByCommandId are not valid after
    // a rebuild.
    entries.clear();
    CommandTable plugIns;
    GetPlugInManager().CopyCommandPlugIns(plugIns);
    for (int p = 0; p < plugIns.GetCount(); ++p)
    {
        CX_PlugIn* plugIn = plugIns.GetAt(p);
        const CXP_PlugInInfoHost* info = plugIn ? plugIn->Info() : nullptr;
        if (!plugIn || !(plugIn->flags.load() & PIF_USABLE) || !info)
            continue;
        const KnownCommandPlugIn* known = KnownRow(plugIn->FileName());
        for (size_t c = 0; c < info->commandList.size(); ++c)
        {
            const CXP_CommandInfo& record = info->commandList[c];
            // A listed plug-in uses its fixed id for all its commands, and a lookup by id finds
            // the first. The others count on from kFirstCommandId by the size of the table, listed
            // entries included: behind two listed entries the next id is kFirstCommandId + 2.
            UINT id;
            if (known)
            {
                if (known->feature != kNoFeature && !IsFeatureAvailable(known->feature))
                    continue;
                id = known->commandId;
            }
            else
                id = kFirstCommandId + static_cast<UINT>(entries.size());
            entries.push_back(std::make_unique<CCmdExtInfo>(plugIn, static_cast<int>(c), record.iconIndex, id,
                                                            CommandPlacement(record.placementFlags), known != nullptr));
        }
    }
}

// Only the low 16 bits of the argument count, as a command message may carry a notification code
// above them: 0x10816 finds 0x816, which is 2070. The stored id is not masked, so it has to fit in
// 16 bits.
CCmdExtInfo* CCmdExtInfoTable::FindByCommandId(UINT id) const
{
    for (const auto& entry : entries)
        if (entry->commandId == (id & 0xFFFF))
            return entry.get();
    return nullptr;
}

const CXP_CommandInfo* CCmdExtInfoTable::FindCommandRecord(UINT id) const
{
    const CCmdExtInfo* entry = FindByCommandId(id);
    return entry ? entry->GetCommandRecord() : nullptr;
}

BOOL CCmdExtInfoTable::HasCommand(const std::u16string& fileName, int commandIndex) const
{
    for (const auto& entry : entries)
        if (entry->commandIndex == commandIndex && _wcsicmp(entry->plugIn->FileName().c_str(), fileName.c_str()) == 0)
            return TRUE;
    return FALSE;
}

// An unknown id gives 0, the same as a command that changed nothing.
int CCmdExtInfoTable::InvokeByCommandId(HWND parent, const CDirRefTable& selection, UINT id, IBrowser* browser)
{
    CCmdExtInfo* entry = FindByCommandId(id);
    return entry ? entry->Invoke(parent, selection, browser) : 0;
}

int CCmdExtInfoTable::InvokeByFileName(HWND parent, const CDirRefTable& selection, const std::u16string& fileName,
                                       IBrowser* browser)
{
    // Table order follows the plug-in's command list, so this runs its first command in the table.
    for (const auto& entry : entries)
        if (_wcsicmp(entry->plugIn->FileName().c_str(), fileName.c_str()) == 0)
            return entry->Invoke(parent, selection, browser);
    return 0;
}

UINT CCmdExtInfoTable::GetKnownCommandId(const std::u16string& fileName)
{
    // Asks the fixed list, not the table, so it answers even when the plug-in is not loaded; 0
    // means not listed.
    const KnownCommandPlugIn* row = KnownRow(fileName);
    return row ? row->commandId : 0;
}

BOOL CCmdExtInfoTable::IsKnownCommandId(UINT id)
{
    // Compares the full value, unlike FindByCommandId, so the caller has to remove any high bits
    // first.
    for (const KnownCommandPlugIn& row : kKnown)
        if (row.commandId == id)
            return TRUE;
    return FALSE;
}

BOOL CCmdExtInfoTable::IsKnownCommandPlugIn(const std::u16string& fileName) { return KnownRow(fileName) != nullptr; }

void CCmdExtInfoTable::SetMenuPositions(int a, int b, int c)
{
    positions[0] = a;
    positions[1] = b;
    positions[2] = c;
}

int CCmdExtInfoTable::CountOtherCommands() const
{
    int n = 0;
    for (const auto& entry : entries)
        n += entry->builtIn ? 0 : 1;
    return n;
}

bool CCmdExtInfoTable::IsPlugInLoaded(const std::u16string& fileName, int plugInKind) const
{
    if (plugInKind != kCommandPlugInKind)
        return false;
    // True when the plug-in has at least one entry. One that has no commands, or whose feature is
    // unavailable, counts as not loaded.
    for (const auto& entry : entries)
        if (_wcsicmp(entry->plugIn->FileName().c_str(), fileName.c_str()) == 0)
            return true;
    return false;
}

int CCmdExtInfoTable::GetSelectorPosition(int selector) const
{
    return selector >= 0 && selector < 3 ? positions[static_cast<size_t>(selector)] : -1;
}

// The commands of placement 1 go into the Tools menu's plug-in sub-menu
// (the second position), those of placement 2 into the sub-menu at the
// third position.
int CCmdExtInfoTable::GetKindPosition(int kind) const
{
    if (kind == 1)
        return positions[1];
    if (kind == 2)
        return positions[2];
    // Other placements, such as 4, 5 and 6, have no position here.
    return -1;
}

std::vector<PlugInMenuCommand> CCmdExtInfoTable::GetCommands() const
{
    // Listed plug-ins are included but marked hidden, so the caller has to look at that field.
    std::vector<PlugInMenuCommand> out;
    for (const auto& entry : entries)
        out.push_back(PlugInMenuCommand{.name = entry->GetMenuText().GetString(),
                                        .command = entry->commandId,
                                        .kind = entry->placement,
                                        .hidden = entry->builtIn,
                                        .plugInFile = entry->plugIn->FileName()});
    return out;
}
