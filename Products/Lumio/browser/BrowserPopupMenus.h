// The browser's menus as they open: a popup recognised by a marker command
// of the static menu (mostly an item "..._DUMMY", or a known first item) is
// filled, trimmed or decorated before it shows (`OnShowPopupMenu`, called by
// the frame for every popup of its menu bar, its sub-menus and the context
// menus it owns):
//
// - the categories (marker 2529): one item per category from 8000, then
//   "New Category" (9502) and, when the menu assigns to the selection,
//   "Remove All Categories" (9501), each category the selection has showing
//   the image of some or of all of its files having it; the filter menu (it
//   holds 12077) filters with them instead and has no 9501 and no such
//   images, its radio mark on the category whose
//   pictures the list shows (`MarkCategoryFilter`);
// - the develop presets (21078): one item per global develop preset, 21080
//   + its index, while the catalog has categories;
// - the saved workspaces (21783): one item per sub-key of the language's
//   workspace key, 34000 + the key's index, the default and automatic
//   workspaces left out (any letter case), while feature 26 is on;
// - the Help menu's plug-in lists (2470): a sub-menu per kind with loaded
//   plug-ins, each filled as it opens with one item per plug-in (its
//   description) within the kind's id range (decoders 2679-2710, encoders
//   2711-2740, panes 2741-2760, commands 2761-2790, cameras 2791-2820,
//   archives 2821-2850); the plug-ins past the range get none;
// - the send menu's items of missing maker plug-ins and of switched-off
//   features, the sync popup (2542) with the sync sets that push by rules
//   between its first two items and its last, the Create menu (21079)
//   without the desktop slide-show item when "LumioVT12" is not beside the
//   program, the private folders' items (1998, 21261, 21260) while they are
//   not allowed.
// While the bars are being customised nothing changes.
//
//     CBrowserPopupMenus menus({.plugIns = &GetPlugInManager(), .workspaceKey = key, ...});
//     CBCGPPopupMenu popup(menu);          // in WM_INITMENUPOPUP
//     menus.OnShowPopupMenu(&popup);
//
// User-interface thread only.
#pragma once

#include "Common/catalog/Records.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"

#include <functional>
#include <string>
#include <vector>

class CBCGPPopupMenu;
class CDevelopPresetMenu;
class CPlugInManager;
class CCategoryTreeCtrl;

class CBrowserPopupMenus
{
public:
    // The marker and fixed command ids.
    enum : UINT
    {
        kCategoryDummy = 2529,        // CATEGORY_DUMMY1
        kFirstRatingFilter = 12077,   // the filter menu's first item
        kEditCut = 2103,              // EDIT_CUT1: an item menu
        kViewImage = 2137,            // VIEWIMAGE: an item menu
        kRemoveAllCategories = 9501,
        kCreateCategory = 9502,
        kWorkspacesDummy = 21783,
        kDevelopPresets = 21078,      // the develop presets' popup
        kArrangeByFirst = 2621,       // ARRANGE_BY_MENU_START: the first column
        kArrangeByLast = 2671,        // ARRANGE_BY_MENU_END
        kUserSortField = 2423,        // VIEW_USERSORTFIELD: the picked field
        kFirstWorkspace = 34000,
        kLastWorkspace = 34999,
        kPlugInHelp = 2470,           // PI_HELP
        kHelpPlugInsCommands = 2673,  // HELP_PLUGINS_CX
        kHelpPlugInsCameras = 2674,   // HELP_PLUGINS_DC
        kHelpPlugInsPanes = 2675,     // HELP_PLUGINS_PX
        kHelpPlugInsDecoders = 2676,  // HELP_PLUGINS_ID
        kHelpPlugInsEncoders = 2677,  // HELP_PLUGINS_IDE
        kHelpPlugInsArchives = 2678,  // HELP_PLUGINS_AM
        kPrintTessellon = 2858,       // PRINT_TESSELLON
        kSendDummy = 2404,            // SEND_DUMMY
        kSyncCreate = 2542,           // SYNC_CREATESYNC
        kFirstSyncSet = 25000,
        kLastSyncSet = 25999,
        kDesktopSlideShow = 21079,
        kPrivateFolders = 1998,
        kMoveToPrivateFolder = 21261,
        kRestoreFromPrivateFolder = 21260,
        kDatabaseItem = 12163,
    };
    // Texts: "New Category", "Remove All Categories", the plug-in lists' titles.
    enum : UINT
    {
        kTextCreateCategory = 1250,
        kTextRemoveAllCategories = 1480,
        kTextDecoders = 620,
        kTextEncoders = 709,
        kTextPanes = 710,
        kTextCommands = 711,
        kTextCameras = 712,
        kTextArchives = 713,
    };
    // A category's assignment to the selection's files.
    enum : int
    {
        kNotAssigned = 0,
        kSomeAssigned = 1,
        kAllAssigned = 2,
    };
    // The icons of the assigned categories.
    enum : UINT
    {
        kIconSomeAssigned = 358,
        kIconAllAssigned = 359,
    };
    // Feature switches read here.
    enum : int
    {
        kWorkspacesFeature = 26,
        kDatabaseFeature = 2,
        kSendFeature = 48,
    };

    struct Options
    {
        // The loaded plug-ins; null: no plug-in lists.
        CPlugInManager* plugIns = nullptr;
        // Feature switches (null: the program's own, IsFeatureAvailable).
        std::function<BOOL(int feature)> featureAvailable;
        // The folder the desktop slide-show program is looked for in.
        std::u16string programFolder;
        // HKCU key whose sub-keys are the language's workspaces, and the
        // names never listed (the default and automatic workspaces).
        std::u16string workspaceKey;
        std::vector<std::u16string> reservedWorkspaces;
        // The catalog's sync sets; null: none.
        std::function<std::vector<CDBSyncDeviceRec>()> syncDevices;
        // Whether private folders are offered; null: they are.
        std::function<BOOL()> privateFoldersAllowed;
        // The categories of the frame's catalog; null: no category menu.
        const CCategoryTreeCtrl* categories = nullptr;
        // The global develop presets; null: the presets' popup stays empty.
        CDevelopPresetMenu* presetMenu = nullptr;
        // The image of "New Category" in the kit's image list.
        int createCategoryImage = -1;
        // What the selection has of a category (kNotAssigned, kSomeAssigned,
        // kAllAssigned), asked while the menu assigns; null: nothing.
        std::function<int(INT64 categoryId)> assignmentState;
        // The images of a category the selection has: some of its files
        // (icon 358), all of them (icon 359).
        int someAssignedImage = -1;
        int allAssignedImage = -1;
        // Whether a plug-in of that file and kind is loaded (a row of the
        // maker's plug-in commands is present); null: none is.
        std::function<bool(const std::u16string& file, int plugInKind)> isPlugInLoaded;
        // The titles of the file list's columns in column order, for the
        // Arrange By menu (2621 + the column); null: the menu stays empty.
        std::function<std::vector<std::u16string>()> columnTitles;
        // The title of the field picked to sort by (Other Field), offered
        // after the columns unless one has that title; empty or null: none.
        std::function<std::u16string()> userSortFieldTitle;
    };

    explicit CBrowserPopupMenus(Options options);

    // Fills, trims or decorates the popup about to open; FALSE (nothing
    // changed) while the bars are being customised, else TRUE.
    BOOL OnShowPopupMenu(CBCGPPopupMenu* popup);

    // Inserts from position 0 one sub-menu per plug-in kind with loaded
    // plug-ins (decoders, encoders, panes, commands, cameras, archives),
    // titled from the texts and holding the kind's marker as a placeholder.
    void AddPlugInHelpMenus(HMENU menu) const;

    // The category items of the menu shown last: filter (TRUE) or assign.
    BOOL IsCategoryFilterMenu() const { return m_bCategoryFilterMenu; }
    const CategoryCommandMap& GetCategoryCommands() const { return m_categoryCommands; }
    // The category items of `menu` in the filter menu: the radio mark on
    // 8000 + `viewByCategory` while the list shows a category's pictures
    // ("ViewByRating" 10) and that item still stands for the category
    // `categoryId` ("ViewByCategoryID"), every other category item unmarked.
    // An assign menu's items are left alone.
    void MarkCategoryFilter(HMENU menu, int viewByRating, int viewByCategory, INT64 categoryId) const;
    // The workspace names of the menu's ids, in registry order (id, name).
    std::vector<std::pair<UINT, std::u16string>> ListWorkspaces() const;

private:
    BOOL Feature(int feature) const;
    void FillCategories(CBCGPPopupMenu* popup);
    void FillDevelopPresets(CBCGPPopupMenu* popup);
    void DecorateCategoryItems(CBCGPPopupMenu* popup) const;
    BOOL FillSpecialPopups(CBCGPPopupMenu* popup);
    void FillWorkspaces(CBCGPPopupMenu* popup) const;
    // The Arrange By menu: one item a column, 2621 for the first, then the
    // picked field's (2423) unless a column has its title.
    void FillArrangeBy(CBCGPPopupMenu* popup) const;
    void FillPlugInList(CBCGPPopupMenu* popup, UINT marker) const;
    void TrimSendMenu(CBCGPPopupMenu* popup) const;
    void FillSyncSets(CBCGPPopupMenu* popup) const;
    void TrimCreateMenu(CBCGPPopupMenu* popup) const;
    void TrimPrivateFolders(CBCGPPopupMenu* popup) const;

    Options m_options;
    BOOL m_bCategoryFilterMenu = FALSE;
    CategoryCommandMap m_categoryCommands;
};
