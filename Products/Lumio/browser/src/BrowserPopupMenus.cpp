/*
 * Rebuilds a browser popup menu at the moment it opens. OnShowPopupMenu recognises a popup by
 * marker commands in its bar and hands it to the step for that marker: lists are filled from the
 * callbacks and objects in m_options, and items of absent plug-ins or switched-off features are
 * taken out. FillCategories has m_categoryCommands filled with the category behind a command, and
 * DecorateCategoryItems and MarkCategoryFilter look it up there. m_bCategoryFilterMenu is shared
 * in the same way: it carries the kind of category menu, filtering or assigning, from one opening
 * to the next. Steps that edit the HMENU are followed by a new import into the bar.
 */
#include "Products/Lumio/browser/BrowserPopupMenus.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/dock/PopupMenu.h"
#include "Platform/dock/ToolBar.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browse/ViewOrderCommands.h"

#include <algorithm>
#include <utility>

namespace
{
// One plug-in kind of the Help menu's lists: its marker, its title and the
// ids its items take.
struct PlugInHelpKind
{
    // Stands as the single item of a list's submenu until that opens; FillPlugInList finds its row
    // by this id.
    UINT marker;
    UINT title;
    UINT first;
    // Inclusive. The ranges touch: decoders have 2679 to 2710, which is 32 items, and a 33rd would
    // take 2711, the first encoder's id.
    UINT last;
};
// In the order the lists are inserted into the Help menu.
constexpr PlugInHelpKind kHelpKinds[] = {
    {CBrowserPopupMenus::kHelpPlugInsDecoders, CBrowserPopupMenus::kTextDecoders, 2679, 2710},
    {CBrowserPopupMenus::kHelpPlugInsEncoders, CBrowserPopupMenus::kTextEncoders, 2711, 2740},
    {CBrowserPopupMenus::kHelpPlugInsPanes, CBrowserPopupMenus::kTextPanes, 2741, 2760},
    {CBrowserPopupMenus::kHelpPlugInsCommands, CBrowserPopupMenus::kTextCommands, 2761, 2790},
    {CBrowserPopupMenus::kHelpPlugInsCameras, CBrowserPopupMenus::kTextCameras, 2791, 2820},
    {CBrowserPopupMenus::kHelpPlugInsArchives, CBrowserPopupMenus::kTextArchives, 2821, 2850},
};
// The order the open lists are recognised in.
constexpr UINT kHelpMarkerOrder[] = {
    CBrowserPopupMenus::kHelpPlugInsArchives, CBrowserPopupMenus::kHelpPlugInsCommands,
    CBrowserPopupMenus::kHelpPlugInsPanes,    CBrowserPopupMenus::kHelpPlugInsDecoders,
    CBrowserPopupMenus::kHelpPlugInsEncoders, CBrowserPopupMenus::kHelpPlugInsCameras,
};

// The send menu's items of switched-off features.
constexpr std::pair<int, UINT> kSendFeatures[] = {
    {46, 21803}, // FILE_FTP
    {49, 2397},  // FILE_TIVO
    {50, 2072},  // CREATE_POSTAL
    {50, 2066},  // CREATE_POSTALMOBILE
    {47, 2071},  // FILE_EMAIL
    {55, 2894},
};
// The Create menu's items of switched-off features.
constexpr std::pair<int, UINT> kCreateFeatures[] = {
    {43, 2535},  // CREATE_PDF
    {44, 2536},  // CREATE_PPT
    {45, 2069},  // CREATE_HTMLALBUM
    {50, 2066},  // CREATE_POSTALMOBILE
    {51, 10463}, // CREATE_CREATEVCD
    {32, 2060},  // CREATE_CREATECD
    {56, 2068},  // CREATE_CONTACTSHEET
    {57, 2193},  // CREATE_SLIDORA
    {58, 2070},  // CREATE_ARCHIVE
};
constexpr WCHAR kDesktopSlideShowProgram[] = u"LumioVT12.exe";

// Looks in the bar's buttons, not in the HMENU, so an item inserted with a Win32 call is found
// here after Reimport. CommandToIndex gives a negative index for a command the bar lacks.
bool Holds(CBCGPPopupMenu* popup, UINT id) { return popup->GetMenuBar()->CommandToIndex(id) >= 0; }

// Removes the item of a command from the popup, when it holds one.
void RemoveCommand(CBCGPPopupMenu* popup, UINT id)
{
    const int index = popup->GetMenuBar()->CommandToIndex(id);
    if (index >= 0)
        popup->RemoveItem(index);
}

// Builds the bar anew from the popup's HMENU. Steps that insert or delete items through the handle
// need this at their end, or the popup would go on showing its former buttons.
void Reimport(CBCGPPopupMenu* popup) { popup->GetMenuBar()->ImportFromMenu(popup->GetHMenu()); }

// The plug-ins of a list's kind, each with its description, in the manager's order.
std::vector<std::u16string> PlugInNames(CPlugInManager& manager, UINT marker)
{
    std::vector<std::u16string> names;
    // Generic because the plug-in kinds have table types of their own. The buffer starts zeroed,
    // so a plug-in that writes no text gives an empty name and still takes its place in the list.
    auto collect = [&names](auto& table) {
        for (int i = 0; i < table.GetCount(); ++i)
        {
            WCHAR text[MAX_PATH] = {};
            table.GetAt(i)->GetListText(/*column=*/2, text, MAX_PATH);
            names.emplace_back(text);
        }
    };
    // A kind needs its case here as well as its rows in kHelpKinds and kHelpMarkerOrder. An
    // unknown marker gives an empty list, and AddPlugInHelpMenus then leaves that kind out of the
    // Help menu.
    switch (marker)
    {
    case CBrowserPopupMenus::kHelpPlugInsArchives:
    {
        ArchiveTable table;
        manager.CopyArchivePlugIns(table);
        collect(table);
        break;
    }
    case CBrowserPopupMenus::kHelpPlugInsCommands:
    {
        CommandTable table;
        manager.CopyCommandPlugIns(table);
        collect(table);
        break;
    }
    case CBrowserPopupMenus::kHelpPlugInsPanes:
    {
        PaneTable table;
        manager.CopyPanePlugIns(table);
        collect(table);
        break;
    }
    case CBrowserPopupMenus::kHelpPlugInsDecoders:
    {
        DecoderTable table;
        manager.CopyDecoderPlugIns(table);
        collect(table);
        break;
    }
    case CBrowserPopupMenus::kHelpPlugInsEncoders:
    {
        EncoderTable table;
        manager.GetEncoderPlugIns(table, /*all=*/false);
        collect(table);
        break;
    }
    case CBrowserPopupMenus::kHelpPlugInsCameras:
    {
        DeviceTable table;
        manager.CopyDevicePlugIns(table);
        collect(table);
        break;
    }
    default: break;
    }
    return names;
}
} // namespace

CBrowserPopupMenus::CBrowserPopupMenus(Options options) : m_options(std::move(options)) {}

BOOL CBrowserPopupMenus::Feature(int feature) const
{
    // A callback in the options replaces the global feature test altogether; its answer is not
    // combined with IsFeatureAvailable.
    return m_options.featureAvailable ? m_options.featureAvailable(feature) : IsFeatureAvailable(feature);
}

// Runs the steps in a fixed order, because an earlier one can change what a later one finds in the
// bar. FALSE is returned in toolbar customizing alone, before anything is touched; a null popup or
// one without a valid menu returns TRUE unchanged.
BOOL CBrowserPopupMenus::OnShowPopupMenu(CBCGPPopupMenu* popup)
{
    if (CBCGPToolBar::IsCustomizeMode())
        return FALSE;
    if (!popup || !IsMenu(popup->GetHMenu()))
        return TRUE;
    // The filter menu filters with its categories; an item menu assigns them.
    if (Holds(popup, kFirstRatingFilter))
        m_bCategoryFilterMenu = TRUE;
    else if (Holds(popup, kEditCut) || Holds(popup, kViewImage))
        m_bCategoryFilterMenu = FALSE;
    // A popup with neither kind of item leaves m_bCategoryFilterMenu as it was. So a category
    // submenu that holds just the dummy takes the kind of the menu opened before it, and
    // FillCategories depends on the flag being settled by now.
    if (Holds(popup, kCategoryDummy))
        FillCategories(popup);
    // Must follow FillCategories: it works on the buttons just imported and looks their commands
    // up in the new map.
    DecorateCategoryItems(popup);
    if (Holds(popup, kDevelopPresets))
        FillDevelopPresets(popup);
    // TRUE means the popup was one of the generated lists and is complete, so the trimming steps
    // below are passed over.
    if (FillSpecialPopups(popup))
        return TRUE;
    if (Feature(kSendFeature))
        TrimSendMenu(popup);
    if (Holds(popup, kSyncCreate))
        FillSyncSets(popup);
    if (Holds(popup, kDesktopSlideShow))
        TrimCreateMenu(popup);
    TrimPrivateFolders(popup);
    return TRUE;
}

void CBrowserPopupMenus::FillCategories(CBCGPPopupMenu* popup)
{
    // The dummy goes with the other items, so without categories the popup is left empty.
    popup->RemoveAllItems();
    // Cleared ahead of the early returns, so that no command keeps a category from an earlier
    // opening.
    m_categoryCommands.clear();
    if (!m_options.categories || m_options.categories->GetCategories().empty())
        return;
    HMENU menu = m_options.categories->BuildAssignMenu(CCategoryAccelUpdater::kFirstCategoryCommand, m_categoryCommands);
    if (!menu)
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kCreateCategory, LoadAppString(kTextCreateCategory).GetString());
    // Removing categories acts on files, so the item has a place in an assigning menu but not in
    // the filter menu.
    if (!m_bCategoryFilterMenu)
    {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kRemoveAllCategories, LoadAppString(kTextRemoveAllCategories).GetString());
    }
    popup->GetMenuBar()->ImportFromMenu(menu);
    // The menu from BuildAssignMenu is this function's to destroy, unlike the preset menu that
    // FillDevelopPresets imports.
    DestroyMenu(menu);
}

void CBrowserPopupMenus::FillDevelopPresets(CBCGPPopupMenu* popup)
{
    popup->RemoveAllItems();
    m_categoryCommands.clear();
    if (!m_options.presetMenu || !m_options.categories || m_options.categories->GetCategories().empty())
        return;
    // The menu stays the preset menu's own.
    popup->GetMenuBar()->ImportFromMenu(m_options.presetMenu->BuildMenu(/*disabled=*/FALSE));
}

// Puts the radio mark on the category the view is filtered by and clears the other category items.
// It walks the given menu's own items and does not enter submenus. In an assigning menu it does
// nothing.
void CBrowserPopupMenus::MarkCategoryFilter(HMENU menu, int viewByRating, int viewByCategory, INT64 categoryId) const
{
    if (!menu || !m_bCategoryFilterMenu)
        return;
    // Zero stands for no category: the loop then unchecks the category items it meets.
    UINT marked = 0;
    if (viewByRating == browse::kViewByCategoryMark && viewByCategory >= 0)
    {
        // The view stores an index, the menu needs a command: index 2 is kFirstCategoryCommand +
        // 2. The index alone is not enough, since another category may have moved to that place;
        // hence the comparison of ids below.
        const UINT command = CCategoryAccelUpdater::kFirstCategoryCommand + static_cast<UINT>(viewByCategory);
        // "ViewByCategoryID" keeps the low 32 bits of the category's id.
        const auto found = m_categoryCommands.find(command);
        // Both sides are cut to 32 bits before they are compared. A category id of 0x100000005
        // therefore matches a stored 5, where a 64-bit comparison would fail.
        if (found != m_categoryCommands.end() &&
            static_cast<int32_t>(found->second) == static_cast<int32_t>(categoryId))
            marked = command;
    }
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        const UINT id = GetMenuItemID(menu, i);
        if (!CCategoryAccelUpdater::IsCategoryCommand(id))
            continue;
        // The range given to CheckMenuRadioItem is this one item, so it clears no neighbour; the
        // other branch has to do that item by item.
        if (id == marked)
            CheckMenuRadioItem(menu, UINT(i), UINT(i), UINT(i), MF_BYPOSITION);
        else
            CheckMenuItem(menu, UINT(i), MF_BYPOSITION | MF_UNCHECKED);
    }
}

void CBrowserPopupMenus::DecorateCategoryItems(CBCGPPopupMenu* popup) const
{
    CBCGPPopupMenuBar* bar = popup->GetMenuBar();
    for (int i = 0; i < bar->GetCount(); ++i)
    {
        CBCGPToolbarButton* button = bar->GetButton(i);
        if (!button || button->IsSeparator())
            continue;
        // In an assigning menu a category the selection has shows whether
        // some or all of its files have it; the filter menu shows none.
        if (button->m_nID >= CCategoryAccelUpdater::kFirstCategoryCommand &&
            button->m_nID <= CCategoryAccelUpdater::kLastCategoryCommand)
        {
            const auto category = m_categoryCommands.find(button->m_nID);
            // A filter menu, a missing callback and a command absent from the map all count as not
            // assigned, which gives image -1 and so no image.
            const int state = !m_bCategoryFilterMenu && m_options.assignmentState && category != m_categoryCommands.end()
                                  ? m_options.assignmentState(category->second)
                                  : kNotAssigned;
            // What is neither kNotAssigned nor kAllAssigned gets the image for a partly assigned
            // category.
            button->m_iImage = state == kNotAssigned  ? -1
                               : state == kAllAssigned ? m_options.allAssignedImage
                                                       : m_options.someAssignedImage;
            button->m_bImage = button->m_iImage >= 0;
        }
        else if (button->m_nID == kCreateCategory)
        {
            button->m_iImage = m_options.createCategoryImage;
            button->m_bImage = m_options.createCategoryImage >= 0;
        }
    }
}

// Handles popups whose content is generated, and returns TRUE once one of them is done. The first
// marker found decides. The Tessellon and database items are exceptions: they are removed from a
// popup that otherwise goes on to the trimming steps.
BOOL CBrowserPopupMenus::FillSpecialPopups(CBCGPPopupMenu* popup)
{
    // Either of the two plug-in files keeps the item. Without an isPlugInLoaded callback neither
    // counts as loaded, and the item goes.
    if (Holds(popup, kPrintTessellon) && !(m_options.isPlugInLoaded &&
                                           (m_options.isPlugInLoaded(u"CX_Tessellon31.lpx", PLUGIN_COMMANDS) ||
                                            m_options.isPlugInLoaded(u"CX_Tessellon3.lpx", PLUGIN_COMMANDS))))
    {
        RemoveCommand(popup, kPrintTessellon);
        Reimport(popup);
    }
    if (Holds(popup, kArrangeByFirst))
    {
        FillArrangeBy(popup);
        return TRUE;
    }
    if (Holds(popup, kWorkspacesDummy))
    {
        FillWorkspaces(popup);
        return TRUE;
    }
    if (Holds(popup, kPlugInHelp))
    {
        // The marker is taken out first, so the submenus that AddPlugInHelpMenus puts at the front
        // replace it.
        RemoveCommand(popup, kPlugInHelp);
        AddPlugInHelpMenus(popup->GetHMenu());
        Reimport(popup);
        return TRUE;
    }
    // These are the submenus made by AddPlugInHelpMenus, now opened themselves; each was given its
    // marker as its one item.
    for (const UINT marker : kHelpMarkerOrder)
        if (Holds(popup, marker))
        {
            FillPlugInList(popup, marker);
            return TRUE;
        }
    if (Holds(popup, kDatabaseItem) && !Feature(kDatabaseFeature))
        RemoveCommand(popup, kDatabaseItem);
    return FALSE;
}

// Pairs each workspace subkey of the registry with a command id. The id is kFirstWorkspace plus
// the enumeration index, and reserved names are skipped without closing the gap: with A, a
// reserved name and B, the ids are first + 0 and first + 2. An empty or unreadable key gives an
// empty list.
std::vector<std::pair<UINT, std::u16string>> CBrowserPopupMenus::ListWorkspaces() const
{
    std::vector<std::pair<UINT, std::u16string>> names;
    HKEY key = nullptr;
    if (m_options.workspaceKey.empty() ||
        RegOpenKeyExW(HKEY_CURRENT_USER, m_options.workspaceKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0; kFirstWorkspace + index <= kLastWorkspace; ++index)
    {
        WCHAR name[256] = {};
        // Set again in each round, because RegEnumKeyExW overwrites it with the length of the name
        // it returned. 256 characters hold the longest key name, 255, and its terminator.
        DWORD length = 256;
        // The normal end of the enumeration arrives here as a failure code too; names read so far
        // are kept.
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const bool reserved = std::any_of(m_options.reservedWorkspaces.begin(), m_options.reservedWorkspaces.end(),
                                          [&](const std::u16string& r) { return _wcsicmp(r.c_str(), name) == 0; });
        if (!reserved)
            names.emplace_back(kFirstWorkspace + index, name);
    }
    RegCloseKey(key);
    return names;
}

void CBrowserPopupMenus::FillWorkspaces(CBCGPPopupMenu* popup) const
{
    HMENU menu = popup->GetHMenu();
    // The marker goes in either case: the popup shows its Windows menu.
    DeleteMenu(menu, kWorkspacesDummy, MF_BYCOMMAND);
    if (Feature(kWorkspacesFeature))
    {
        // Counted after the marker is deleted. The workspaces go in front of the last two items:
        // with 5 items left, the first one gets position 3. A menu of fewer than two items gets
        // them at the top.
        const int count = GetMenuItemCount(menu);
        UINT position = count < 2 ? 0u : static_cast<UINT>(count - 2);
        for (const auto& [id, name] : ListWorkspaces())
            InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, id, name.c_str());
    }
    Reimport(popup);
}

void CBrowserPopupMenus::FillArrangeBy(CBCGPPopupMenu* popup) const
{
    // The columns' items are made anew in front of the menu's own items.
    HMENU menu = popup->GetHMenu();
    // Runs from the end, so that a deletion does not shift the positions still to be visited.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
        if (const UINT id = GetMenuItemID(menu, i);
            (id >= kArrangeByFirst && id <= kArrangeByLast) || id == kUserSortField)
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    const std::vector<std::u16string> titles = m_options.columnTitles ? m_options.columnTitles()
                                                                      : std::vector<std::u16string>{};
    UINT id = kArrangeByFirst;
    for (const std::u16string& title : titles)
    {
        if (id > kArrangeByLast)
            break;
        // Ids rise by one per title, so the distance from kArrangeByFirst is also the number of
        // columns already inserted, and the columns keep the order of their titles.
        InsertMenuW(menu, id - kArrangeByFirst, MF_BYPOSITION | MF_STRING, id, title.c_str());
        ++id;
    }
    // No columns: the marker stays, disabled, for the next opening.
    if (id == kArrangeByFirst)
        InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, kArrangeByFirst, u" ");
    // The picked field once, after the columns.
    const std::u16string picked = m_options.userSortFieldTitle ? m_options.userSortFieldTitle() : std::u16string();
    // A picked field that is a column already has its item and gets no second one.
    if (!picked.empty() && std::find(titles.begin(), titles.end(), picked) == titles.end())
    {
        // With three columns id is first + 3 and the field goes to position 3. Without columns the
        // placeholder stands at 0, so the field goes to 1.
        const UINT after = id == kArrangeByFirst ? 1u : id - kArrangeByFirst;
        InsertMenuW(menu, after, MF_BYPOSITION | MF_STRING, kUserSortField, picked.c_str());
    }
    Reimport(popup);
}

void CBrowserPopupMenus::AddPlugInHelpMenus(HMENU menu) const
{
    if (!m_options.plugIns || !IsMenu(menu))
        return;
    UINT position = 0;
    for (const PlugInHelpKind& kind : kHelpKinds)
    {
        // A kind without plug-ins gets no submenu and uses up no position.
        if (PlugInNames(*m_options.plugIns, kind.marker).empty())
            continue;
        HMENU list = CreatePopupMenu();
        // The names are not filled in yet: FillPlugInList puts them in the place of this item when
        // the submenu opens.
        AppendMenuW(list, MF_STRING, kind.marker, u" ");
        // From here the list belongs to the Help menu and is destroyed with it, so it is not
        // destroyed here.
        InsertMenuW(menu, position++, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(list),
                    LoadAppString(kind.title).GetString());
    }
}

void CBrowserPopupMenus::FillPlugInList(CBCGPPopupMenu* popup, UINT marker) const
{
    popup->RemoveAllItems();
    if (!m_options.plugIns)
        return;
    // The result is used without a test for the end. The marker must therefore have a row in
    // kHelpKinds, as those in kHelpMarkerOrder do.
    const auto kind = std::find_if(std::begin(kHelpKinds), std::end(kHelpKinds),
                                   [marker](const PlugInHelpKind& k) { return k.marker == marker; });
    HMENU list = CreatePopupMenu();
    UINT id = kind->first;
    for (const std::u16string& name : PlugInNames(*m_options.plugIns, marker))
    {
        if (id > kind->last)
            break; // the range is full: the rest get no item
        AppendMenuW(list, MF_STRING, id++, name.c_str());
    }
    popup->GetMenuBar()->ImportFromMenu(list);
    DestroyMenu(list);
}

void CBrowserPopupMenus::TrimSendMenu(CBCGPPopupMenu* popup) const
{
    if (Holds(popup, kSendDummy))
    {
        // The dummy tells that the built-in plug-ins' commands still have to be checked. It goes
        // first, then the commands whose plug-in is not loaded; without the callback that is each
        // command in the table.
        RemoveCommand(popup, kSendDummy);
        for (const BuiltInPlugInCommand& row : BuiltInPlugInCommands())
            if (!(m_options.isPlugInLoaded && m_options.isPlugInLoaded(row.file, row.plugInKind)))
                RemoveCommand(popup, row.command);
    }
    // Runs for popups without the dummy as well; RemoveCommand passes over what they do not hold.
    // One feature can govern several items: with 50 off, both 2072 and 2066 go.
    for (const auto& [feature, command] : kSendFeatures)
        if (!Feature(feature))
            RemoveCommand(popup, command);
}

void CBrowserPopupMenus::FillSyncSets(CBCGPPopupMenu* popup) const
{
    HMENU menu = popup->GetHMenu();
    // The first two items and the last stay; the sets go between them.
    while (GetMenuItemCount(menu) > 3)
        DeleteMenu(menu, 2, MF_BYPOSITION);
    // Counts accepted devices, not those looked at, so the ids have no gaps. Code that turns an id
    // back into a device has to apply the same filter in the same order.
    UINT inserted = 0;
    if (m_options.syncDevices)
        for (const CDBSyncDeviceRec& device : m_options.syncDevices())
        {
            if (device.IS_PUSH != 1 || device.IS_PULL != 255 || !device.GetSyncRules())
                continue;
            if (kFirstSyncSet + inserted > kLastSyncSet)
                break;
            // Each set goes in at position 1 and pushes the earlier ones down: devices X and Y, in
            // that order, show as Y, X.
            InsertMenuW(menu, 1, MF_BYPOSITION | MF_STRING, kFirstSyncSet + inserted, device.NAME.GetString());
            ++inserted;
        }
    if (inserted > 0)
        InsertMenuW(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    Reimport(popup);
}

void CBrowserPopupMenus::TrimCreateMenu(CBCGPPopupMenu* popup) const
{
    const std::u16string program = m_options.programFolder + u"/" + kDesktopSlideShowProgram;
    // The program starter runs "LumioVT12" for "LumioVT12.exe".
    const std::u16string bare = program.substr(0, program.size() - 4);
    // The item goes when neither file name exists. For a program folder "P" these are
    // "P/LumioVT12.exe" and "P/LumioVT12".
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(bare.c_str()) == INVALID_FILE_ATTRIBUTES)
        RemoveCommand(popup, kDesktopSlideShow);
    for (const auto& [feature, command] : kCreateFeatures)
        if (!Feature(feature))
            RemoveCommand(popup, command);
    // Taking out the items between two separators leaves these side by side, so this comes after
    // the last removal.
    RemoveDuplicateSeparators(popup->GetHMenu());
    Reimport(popup);
}

void CBrowserPopupMenus::TrimPrivateFolders(CBCGPPopupMenu* popup) const
{
    // Without a callback private folders count as allowed and the items stay.
    if (!m_options.privateFoldersAllowed || m_options.privateFoldersAllowed())
        return;
    for (const UINT command : {kPrivateFolders, kMoveToPrivateFolder, kRestoreFromPrivateFolder})
        if (Holds(popup, command))
        {
            RemoveCommand(popup, command);
            // The separators around the private items do not stand side by side.
            RemoveDuplicateSeparators(popup->GetHMenu());
            Reimport(popup);
        }
}
