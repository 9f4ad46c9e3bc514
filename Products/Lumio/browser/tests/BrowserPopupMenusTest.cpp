// The browser's menus filled as they open: each popup built as the static
// menus hold it, handed to the browser's hook, then read back item by item.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/dock/PopupMenu.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browser/BrowserPopupMenus.h"

#include <functional>

namespace browser_popup_menus_test
{
using namespace shelltest;

// Reads an item by position, since separators and sub-menus have no id to look them up by. The
// buffer holds 299 characters and the ending zero, so a longer text comes back cut; an item
// without text gives an empty string.
std::u16string Text(HMENU menu, int position)
{
    WCHAR text[300] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 300, MF_BYPOSITION);
    return text;
}

// "id:text" per item, "-" for a separator, "[text]" for a sub-menu.
std::string Describe(HMENU menu)
{
    // The tests compare this whole line, so a change in an item's order, id or text shows up as a
    // difference in one string.
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (!out.empty())
            out += " ";
        // The sub-menu test must come first. For an item that opens a sub-menu, GetMenuState
        // returns the sub-menu's item count in the high byte, so one with eight items would have
        // the MF_SEPARATOR bit (0x800) set and read as "-". GetMenuItemID has no id to give for it
        // either.
        if (GetSubMenu(menu, i))
            out += "[" + win32::Utf16ToUtf8(Text(menu, i)) + "]";
        else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            out += "-";
        else
            out += std::to_string(GetMenuItemID(menu, i)) + ":" + win32::Utf16ToUtf8(Text(menu, i));
    }
    return out;
}

// One entry of a menu under test. A separator may have a null text, as AppendMenuW does not use
// the text for it; sub-menus cannot be described here, they appear only when the hook builds them.
struct Item
{
    UINT id; // 0: a separator
    const char16_t* text;
};
// Builds a popup menu from the list in its order. The caller owns the handle and destroys it with
// DestroyMenu, after its last look at the menu or at a sub-menu of it.
HMENU Menu(std::initializer_list<Item> items)
{
    HMENU menu = CreatePopupMenu();
    for (const Item& item : items)
        AppendMenuW(menu, item.id ? MF_STRING : MF_SEPARATOR, item.id, item.text);
    return menu;
}

// Runs the hook on a popup made for this call and describes the menu as the hook left it. The hook
// edits the HMENU itself, so the result stays readable after the popup object is gone, and the
// caller still owns the menu. A test that needs the popup's bar afterwards, for images, makes its
// own popup instead.
std::string Shown(CBrowserPopupMenus& menus, HMENU menu)
{
    CBCGPPopupMenu popup(menu);
    menus.OnShowPopupMenu(&popup);
    EXPECT_EQ(popup.GetMenuBar()->GetCount(), GetMenuItemCount(menu)) << "the buttons follow the menu";
    return Describe(menu);
}

class BrowserPopupMenus : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The hook adds texts of its own, such as "&New Category..." and "&Decoders", which the
        // tests compare word for word although they never put them into a menu.
        UseLanguageLibraryStrings();
    }
    // Makes a key under HKEY_CURRENT_USER, with the missing keys on the way to it; a key already
    // there is just opened. A failed ASSERT leaves only this helper, so the calling test goes on
    // and fails at its own checks.
    void CreateKey(const std::u16string& key)
    {
        HKEY made = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(made);
    }
};

// Fills the help menu in the two steps a user causes: opening it replaces the marker item by one
// sub-menu per kind that has plug-ins, and opening such a sub-menu replaces its own marker by the
// plug-ins' names.
TEST_F(BrowserPopupMenus, listThePlugInsOfEachKindInTheHelpMenuAsFarAsTheKindsIdsReach)
{
    // 33 decoders: one more than the decoder list's ids (2679-2710) hold.
    const std::string program = Path("program");
    fs::create_directories(program + "/PlugIns");
    const std::string plugIn = std::string(LUMIO_BROWSER_TEST_PLUGIN_DIR) + "/named_decoder.lpx";
    for (int i = 1; i <= 33; ++i)
    {
        char name[32];
        // Two digits keep the order by name equal to the order by number (02 before 10), which the
        // position checks below rely on.
        std::snprintf(name, sizeof name, "/PlugIns/ID_Test%02d.lpx", i);
        fs::copy_file(plugIn, program + name);
    }
    CPlugInManager manager;
    manager.SetProgramFolder(win32::Utf8ToUtf16(program).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    manager.Initialize(info);
    manager.ScanPlugIns(PLUGIN_ALL_KINDS);
    // The menus get a pointer to the manager, so the manager is declared first and outlives them.
    CBrowserPopupMenus menus({.plugIns = &manager});

    HMENU help = Menu({{CBrowserPopupMenus::kPlugInHelp, u" "}, {0, nullptr}, {2211, u"&Contents"}});
    // Decoders only: the kinds without plug-ins get no list.
    EXPECT_EQ(Shown(menus, help), "[&Decoders] - 2211:&Contents");
    HMENU decoders = GetSubMenu(help, 0);
    ASSERT_NE(decoders, nullptr);
    EXPECT_EQ(Describe(decoders), "2676: ") << "the placeholder until the list opens";
    // The string returned is not needed here: the items are checked one by one below, and the
    // check inside Shown still compares the bar with the menu.
    Shown(menus, decoders);
    ASSERT_EQ(GetMenuItemCount(decoders), 32);
    // Position i holds id 2679 + i and the name numbered i + 1, so the last item is 2710 with
    // ID_Test32. ID_Test33 has no id left and is not listed.
    for (int i = 0; i < 32; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "ID_Test%02d", i + 1);
        EXPECT_EQ(GetMenuItemID(decoders, i), 2679u + static_cast<UINT>(i));
        EXPECT_EQ(win32::Utf16ToUtf8(Text(decoders, i)), name);
    }
    // Destroys the decoders' sub-menu too, so that handle must not be used after this.
    DestroyMenu(help);

    // Every other kind's list is filled from its own marker too (none here).
    for (const UINT marker : {2673u, 2674u, 2675u, 2677u, 2678u})
    {
        // The marker is the menu's only item, so an empty result shows that it is taken out even
        // when there is nothing to put in its place.
        HMENU list = Menu({{marker, u" "}});
        EXPECT_EQ(Shown(menus, list), "") << marker;
        DestroyMenu(list);
    }
    manager.Close();
}

// Checks that a workspace's command is 34000 plus its index among the registry's keys, counted
// with the reserved ones: the five keys have indexes 0 to 4, the reserved names at 1 and 3 are
// skipped, and 34000, 34002 and 34004 remain. Closing the gaps would make a command point at
// another workspace.
TEST_F(BrowserPopupMenus, listTheSavedWorkspacesByRegistryIndexWithoutTheReservedOnes)
{
    const std::u16string key = u"Software\\Vor Systems\\Lumio\\120\\1033";
    // Made in the order of their names, so that the registry's order is that order too.
    for (const char16_t* name : {u"A Mine", u"DEFAULT workspace", u"Others", u"WORKSPACE", u"Zed"})
        CreateKey(key + u"\\" + name);
    struct Case
    {
        BOOL feature;
        const char* shown;
    };
    // The reserved names are given in another case than the keys ("Default Workspace" for "DEFAULT
    // workspace"), so the match has to ignore case. With the feature off the marker 21783 goes and
    // no list takes its place.
    const Case cases[] = {
        {TRUE, "21782:&Predefined 34000:A Mine 34002:Others 34004:Zed - 21780:&Save..."},
        {FALSE, "21782:&Predefined - 21780:&Save..."},
    };
    for (const Case& c : cases)
    {
        // Only feature 26 follows the case; the others report as available, so nothing else can
        // change the menu.
        CBrowserPopupMenus menus({.featureAvailable = [&](int feature) { return feature == 26 ? c.feature : TRUE; },
                                  .workspaceKey = key,
                                  .reservedWorkspaces = {u"Default Workspace", u"Workspace"}});
        HMENU menu = Menu({{21782, u"&Predefined"}, {21783, u" "}, {0, nullptr}, {21780, u"&Save..."}});
        EXPECT_EQ(Shown(menus, menu), c.shown) << c.feature;
        DestroyMenu(menu);
    }
    // Another language has workspaces of its own.
    CBrowserPopupMenus other({.workspaceKey = u"Software\\Vor Systems\\Lumio\\120\\2052"});
    HMENU menu = Menu({{21783, u" "}, {0, nullptr}, {21780, u"&Save..."}});
    // The key for 2052 was never made. A missing key counts as an empty list: the marker goes, and
    // the separator after it stays.
    EXPECT_EQ(Shown(other, menu), "- 21780:&Save...");
    DestroyMenu(menu);
}

TEST_F(BrowserPopupMenus, putTheSyncSetsThatPushByRulesBetweenTheSyncPopupsFirstItemsAndItsLast)
{
    // Builds a record with just the fields that decide whether a set is listed; without rules,
    // SetSyncRules is not called at all.
    auto device = [](const char16_t* name, BYTE push, BYTE pull, bool rules) {
        CDBSyncDeviceRec record;
        record.NAME = name;
        record.IS_PUSH = push;
        record.IS_PULL = pull;
        static const BYTE blob[] = {1, 2, 3};
        if (rules)
            record.SetSyncRules(blob, sizeof blob);
        return record;
    };
    // Alpha and Beta alone have push 1, pull 255 and rules. Each of the others misses exactly one
    // of these: Pulls has pull 0, Stays has push 0, and the last has no rules.
    const std::vector<CDBSyncDeviceRec> devices = {device(u"Alpha", 1, 255, true), device(u"Pulls", 1, 0, true),
                                                   device(u"Beta", 1, 255, true), device(u"Stays", 0, 255, true),
                                                   device(u"No rules", 1, 255, false)};
    struct Case
    {
        std::vector<CDBSyncDeviceRec> devices;
        // The list's array lives as long as the cases because it is initialised in place, inside
        // the braces of the array below. A Case copied out of there would hold only a pointer to
        // it.
        std::initializer_list<Item> items;
        const char* shown;
    };
    // Ids count the listed sets and not the devices: Beta is third among the devices but gets
    // 25001. The sets appear in reverse order, the last one first. In the longer popup 2544 and
    // 2545 go while 2546, the last item, stays. With no devices no separator is added.
    const Case cases[] = {
        {devices, {{2542, u"New"}, {2543, u"Manage"}}, "2542:New - 25001:Beta 25000:Alpha 2543:Manage"},
        {devices,
         {{2542, u"New"}, {2543, u"Manage"}, {2544, u"Old 1"}, {2545, u"Old 2"}, {2546, u"Last"}},
         "2542:New - 25001:Beta 25000:Alpha 2543:Manage 2546:Last"},
        {{}, {{2542, u"New"}, {2543, u"Manage"}}, "2542:New 2543:Manage"},
    };
    for (const Case& c : cases)
    {
        CBrowserPopupMenus menus({.syncDevices = [&] { return c.devices; }});
        HMENU menu = Menu(c.items);
        EXPECT_EQ(Shown(menus, menu), c.shown);
        DestroyMenu(menu);
    }
}

// Each case pairs the items that should go with one that should stay, or checks that the same
// items stay when their condition holds, so a hook that removed too much would fail as well.
TEST_F(BrowserPopupMenus, dropTheItemsOfWhatIsMissingOrSwitchedOff)
{
    const std::string withProgram = Path("with"), without = Path("without");
    fs::create_directories(withProgram);
    fs::create_directories(without);
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the menus look for it. It is not made executable: being there is enough for item 21079 to
    // stay.
    std::ofstream(withProgram + "/LumioVT12") << "#!/bin/sh\n";
    struct Case
    {
        const char* what;
        std::string folder;
        // The one feature reported as off: 43 takes away 2535, 47 takes away 2071, and 2 takes
        // away 12163. Cases with 0 leave those three on.
        int offFeature;
        BOOL privateFolders;
        std::initializer_list<Item> items;
        const char* shown;
    };
    const Case cases[] = {
        {"desktop slide show beside the program", withProgram, 0, TRUE,
         {{21079, u"Desktop"}, {2535, u"PDF"}}, "21079:Desktop 2535:PDF"},
        {"no desktop slide show program", without, 0, TRUE,
         {{21079, u"Desktop"}, {2535, u"PDF"}}, "2535:PDF"},
        {"PDF switched off", withProgram, 43, TRUE, {{21079, u"Desktop"}, {2535, u"PDF"}}, "21079:Desktop"},
        {"private folders not allowed", withProgram, 0, FALSE,
         {{2001, u"Folders"}, {1998, u"Private"}, {21261, u"Move in"}, {21260, u"Restore"}}, "2001:Folders"},
        {"private folders allowed", withProgram, 0, TRUE,
         {{1998, u"Private"}, {21261, u"Move in"}}, "1998:Private 21261:Move in"},
        {"send menu without the maker's plug-ins, e-mail off", withProgram, 47, TRUE,
         {{2404, u" "}, {2070, u"Archive"}, {2071, u"E-mail"}, {2106, u"Print"}}, "2106:Print"},
        {"a database item without its feature", withProgram, 2, TRUE, {{12163, u"Db"}, {2106, u"Print"}},
         "2106:Print"},
        {"Tessellon without its plug-in", withProgram, 0, TRUE, {{2858, u"Tess"}, {2106, u"Print"}}, "2106:Print"},
    };
    for (const Case& c : cases)
    {
        // No plug-in manager is given, which is what the send menu and Tessellon cases need: 2404,
        // 2070 and 2858 go although their features are on.
        CBrowserPopupMenus menus({.featureAvailable = [&](int feature) { return feature != c.offFeature; },
                                  .programFolder = win32::Utf8ToUtf16(c.folder),
                                  .privateFoldersAllowed = [&] { return c.privateFolders; }});
        HMENU menu = Menu(c.items);
        EXPECT_EQ(Shown(menus, menu), c.shown) << c.what;
        DestroyMenu(menu);
    }
}

// The same marker 2529 is filled in two ways, and the popup that held it decides which. The hook
// notes this when the parent opens, so the parent has to be shown before the categories are.
TEST_F(BrowserPopupMenus, fillTheCategoriesToAssignOrToFilterWith)
{
    std::vector<CDBCategoryRec> records(3);
    records[0].CAT_ID = 1, records[0].NAME = u"People";
    records[1].CAT_ID = 2, records[1].NAME = u"Places";
    // The parent id 2 puts Paris below Places, so Places becomes a sub-menu while People stays a
    // plain item.
    records[2].CAT_ID = 3, records[2].PRNT_ID = 2, records[2].NAME = u"Paris";
    CCategoryTreeCtrl tree([&] { return records; });
    // The records reach the tree through the callback when it reloads, so this comes before the
    // first menu is built from it.
    tree.ReloadCategories();
    CBrowserPopupMenus menus({.categories = &tree, .createCategoryImage = 5});
    struct Case
    {
        UINT parentMarker; // what the popup holding the category sub-menu holds
        BOOL filter;
        const char* shown;
    };
    const Case cases[] = {
        {2103, FALSE, "8000:People [Places] - 9502:&New Category... - 9501:&Remove All Categories"},
        {12077, TRUE, "8000:People [Places] - 9502:&New Category..."},
        {2137, FALSE, "8000:People [Places] - 9502:&New Category... - 9501:&Remove All Categories"},
    };
    for (const Case& c : cases)
    {
        HMENU parent = Menu({{c.parentMarker, u"Marker"}});
        // Sets the mode for the categories menu that opens next: 12077 makes it a filter, 2103 and
        // 2137 make it assign. The mode stays until another such parent opens, so each case shows
        // its own parent first.
        Shown(menus, parent);
        EXPECT_EQ(menus.IsCategoryFilterMenu(), c.filter) << c.parentMarker;
        HMENU categories = Menu({{2529, u" "}});
        // The popup is kept here, not made inside Shown, because its bar is asked for images after
        // the hook has run.
        CBCGPPopupMenu popup(categories);
        menus.OnShowPopupMenu(&popup);
        EXPECT_EQ(Describe(categories), c.shown) << c.parentMarker;
        // The description shows only People as an item, but the commands also cover the Places
        // sub-menu, which holds Places itself and Paris.
        EXPECT_EQ(menus.GetCategoryCommands().size(), 3u) << "People, Places and Paris";
        // The image goes to the "New Category" command alone; -1 means that a command has no
        // image.
        EXPECT_EQ(popup.GetMenuBar()->GetImageOfCommand(9502), 5);
        EXPECT_EQ(popup.GetMenuBar()->GetImageOfCommand(8000), -1);
        DestroyMenu(categories);
        DestroyMenu(parent);
    }
    // Without categories the sub-menu stays empty.
    CCategoryTreeCtrl none([] { return std::vector<CDBCategoryRec>{}; });
    CBrowserPopupMenus empty({.categories = &none});
    HMENU categories = Menu({{2529, u" "}});
    // Even "New Category" is left out when there are no categories.
    EXPECT_EQ(Shown(empty, categories), "");
    DestroyMenu(categories);
}

// The develop presets' popup (21078) lists the global presets as the
// registry holds them, 21080 + the index, all enabled, "&" shown as itself
// and a preset without settings left out; a preset saved later shows the next
// time the popup opens; without categories, or without the presets, it
// stays empty.
TEST_F(BrowserPopupMenus, listTheGlobalDevelopPresetsInTheirPopup)
{
    const std::u16string settings = u"<command><name>Develop</name><parameters>"
                                    u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>";
    // Stores the settings as the key's unnamed value. Without text, the preset has a name but no
    // settings, which is the kind the menu must leave out.
    const auto save = [&](const std::u16string& name, bool withText) {
        CSettingsKey key(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\" + name).c_str());
        if (withText)
            ASSERT_EQ(key.SetString(nullptr, settings.c_str()), ERROR_SUCCESS);
    };
    save(u"Warm", true);
    save(u"Empty", false);
    save(u"Sun & Sea", true);
    std::vector<CDBCategoryRec> records(1);
    records[0].CAT_ID = 1, records[0].NAME = u"People";
    CCategoryTreeCtrl tree([&] { return records; });
    tree.ReloadCategories();
    CDevelopPresetMenu presets;
    CBrowserPopupMenus menus({.categories = &tree, .presetMenu = &presets});
    // Like Shown, but also names the greyed items, so the plain strings expected below prove that
    // the items are enabled too. The menus are a parameter because the cases without categories
    // and without presets use the same steps.
    const auto shown = [&](CBrowserPopupMenus& with) {
        HMENU menu = Menu({{21078, u" "}});
        CBCGPPopupMenu popup(menu);
        with.OnShowPopupMenu(&popup);
        std::string out = Describe(menu);
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED)
                out += " (greyed " + std::to_string(GetMenuItemID(menu, i)) + ")";
        EXPECT_EQ(popup.GetMenuBar()->GetCount(), GetMenuItemCount(menu));
        DestroyMenu(menu);
        return out;
    };
    // The order in which the registry gives the keys is not assumed. A separate reader finds out
    // which preset comes first, and the expected text is chosen from that; the count of two shows
    // that "Empty" was dropped.
    const std::vector<CPreset> read = CDevelopPresetMenu().GetPresets();
    ASSERT_EQ(read.size(), 2u);
    // The name's "&" is doubled in the item's text, because a single one would underline the next
    // character instead of showing.
    const std::string warmFirst = "21080:Warm 21081:Sun && Sea", seaFirst = "21080:Sun && Sea 21081:Warm";
    const std::string listed = std::u16string(read[0].GetName().GetText()) == u"Warm" ? warmFirst : seaFirst;
    EXPECT_EQ(shown(menus), listed);
    // Saved after the popup was opened once, with the same menus and preset objects kept, so a
    // list remembered from the first opening would fail here.
    save(u"Later", true);
    const std::string after = shown(menus);
    // Describe writes one colon per item and none of the names has one, so three colons mean three
    // presets, whatever their order.
    EXPECT_EQ(std::count(after.begin(), after.end(), ':'), 3) << after;
    EXPECT_EQ(presets.GetPresetsForCommand().size(), 3u);
    // A greyed menu when asked for one.
    HMENU greyed = presets.BuildMenu(/*disabled=*/TRUE);
    EXPECT_EQ(GetMenuItemCount(greyed), 3);
    EXPECT_TRUE(GetMenuState(greyed, 0, MF_BYPOSITION) & MF_GRAYED);

    CCategoryTreeCtrl none([] { return std::vector<CDBCategoryRec>{}; });
    none.ReloadCategories();
    CBrowserPopupMenus noCategories({.categories = &none, .presetMenu = &presets});
    EXPECT_EQ(shown(noCategories), "");
    CBrowserPopupMenus noPresets({.categories = &tree});
    EXPECT_EQ(shown(noPresets), "");
}

// The filter menu's radio mark sits on the category whose pictures the list
// shows ("ViewByRating" 10, 8000 + "ViewByCategory", its id the one stored),
// in the sub-menu that holds it; no mark for a rating filter, for an item
// that stands for another category now, or in an assign menu.
TEST_F(BrowserPopupMenus, markTheCategoryTheListIsFilteredByInTheFilterMenu)
{
    std::vector<CDBCategoryRec> records(3);
    records[0].CAT_ID = 1, records[0].NAME = u"People";
    records[1].CAT_ID = 2, records[1].NAME = u"Places";
    records[2].CAT_ID = 3, records[2].PRNT_ID = 2, records[2].NAME = u"Paris";
    CCategoryTreeCtrl tree([&] { return records; });
    tree.ReloadCategories();
    CBrowserPopupMenus menus({.categories = &tree});
    // The checked category items of a menu and of its sub-menus.
    std::function<std::string(HMENU)> checked = [&](HMENU menu) {
        std::string out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
        {
            if (HMENU sub = GetSubMenu(menu, i))
            {
                out += checked(sub);
                continue;
            }
            const UINT id = GetMenuItemID(menu, i);
            // The check state and the radio type come back in separate fields, so both are asked
            // for: the mark must be a radio mark and not a tick.
            MENUITEMINFOW info{sizeof info, MIIM_STATE | MIIM_FTYPE};
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
            if (info.fState & MFS_CHECKED)
                out += (out.empty() ? "" : " ") + std::to_string(id) + ((info.fType & MFT_RADIOCHECK) ? "(radio)" : "");
        }
        return out;
    };
    struct Case
    {
        const char* what;
        UINT parentMarker;
        int viewByRating, viewByCategory;
        INT64 categoryId;
        const char* marked;
    };
    // A mark needs both the item and the stored id to agree. For Paris, 8000 + 2 is 8002, which
    // holds category 3, as stored. With index 0 and id 3, item 8000 holds category 1, so nothing
    // is marked; index 7 would be 8007, which no item has.
    const Case cases[] = {
        {"People", 12077, 10, 0, 1, "8000(radio)"},
        {"Paris, in the Places sub-menu", 12077, 10, 2, 3, "8002(radio)"},
        {"Places itself", 12077, 10, 1, 2, "8001(radio)"},
        {"a rating filter", 12077, 3, 0, 1, ""},
        {"no filter", 12077, -1, -1, -1, ""},
        {"8000 stands for People, not for Paris", 12077, 10, 0, 3, ""},
        {"past the last category", 12077, 10, 7, 1, ""},
        {"an assign menu", 2103, 10, 0, 1, ""},
    };
    for (const Case& c : cases)
    {
        HMENU parent = Menu({{c.parentMarker, u"Marker"}});
        Shown(menus, parent);
        HMENU categories = Menu({{2529, u" "}});
        Shown(menus, categories);
        // The frame marks each menu as it opens: the categories, then the sub-menu.
        menus.MarkCategoryFilter(categories, c.viewByRating, c.viewByCategory, c.categoryId);
        // MarkCategoryFilter is called for each sub-menu as well, since Paris and Places itself
        // are items of one. The sub-menus are already filled when the categories menu opens.
        for (int i = 0; i < GetMenuItemCount(categories); ++i)
            if (HMENU sub = GetSubMenu(categories, i))
                menus.MarkCategoryFilter(sub, c.viewByRating, c.viewByCategory, c.categoryId);
        EXPECT_EQ(checked(categories), c.marked) << c.what;
        DestroyMenu(categories);
        DestroyMenu(parent);
    }
    // A mark left from an earlier filter goes when the filter changes.
    HMENU parent = Menu({{12077, u"Marker"}});
    // The last case left the menus in assign mode, where no mark is set, so the filter parent has
    // to be shown again first.
    Shown(menus, parent);
    HMENU categories = Menu({{2529, u" "}});
    Shown(menus, categories);
    menus.MarkCategoryFilter(categories, 10, 0, 1);
    EXPECT_EQ(checked(categories), "8000(radio)");
    // The same menu is marked twice without being rebuilt, so the second call itself has to clear
    // the old mark.
    menus.MarkCategoryFilter(categories, 4, -1, -1);
    EXPECT_EQ(checked(categories), "");
    DestroyMenu(categories);
    DestroyMenu(parent);
}

// The images of the categories the selection has, as a table by the
// category's state (2 all of the files, 1 some, 0 none) and the menu:
// assigning, each item its state's image, a sub-menu's items as it opens;
// filtering, none.
TEST_F(BrowserPopupMenus, showWhatTheSelectionHasOfEachCategoryOnlyWhenTheyAssign)
{
    std::vector<CDBCategoryRec> records(3);
    records[0].CAT_ID = 1, records[0].NAME = u"People";
    records[1].CAT_ID = 2, records[1].NAME = u"Places";
    records[2].CAT_ID = 3, records[2].PRNT_ID = 2, records[2].NAME = u"Paris";
    CCategoryTreeCtrl tree([&] { return records; });
    tree.ReloadCategories();
    // Places (2) is left out on purpose: the callback below then reports it as not assigned, which
    // must give no image.
    const std::map<INT64, int> states = {{1, CBrowserPopupMenus::kAllAssigned}, {3, CBrowserPopupMenus::kSomeAssigned}};
    // Three different numbers, so that an image given to the wrong command cannot pass for the
    // right one.
    constexpr int kSome = 6, kAll = 7, kNew = 5;
    CBrowserPopupMenus menus({.categories = &tree,
                              .createCategoryImage = kNew,
                              .assignmentState = [&](INT64 id) {
                                  const auto found = states.find(id);
                                  return found == states.end() ? int(CBrowserPopupMenus::kNotAssigned) : found->second;
                              },
                              .someAssignedImage = kSome,
                              .allAssignedImage = kAll});
    struct Case
    {
        UINT parentMarker;
        int people, places, paris; // the images shown
    };
    const Case cases[] = {
        {2103, kAll, -1, kSome}, // an item menu assigns
        {12077, -1, -1, -1},     // the filter menu
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parentMarker);
        HMENU parent = Menu({{c.parentMarker, u"Marker"}});
        Shown(menus, parent);
        HMENU categories = Menu({{2529, u" "}});
        CBCGPPopupMenu popup(categories);
        menus.OnShowPopupMenu(&popup);
        // People, then the Places sub-menu: Places itself, then Paris.
        UINT people = 0, places = 0, paris = 0;
        // Finds each command by its category id, so this test does not depend on how the commands
        // are numbered. Whatever is neither 1 nor 2 counts as Paris, which holds for these three
        // records only.
        for (const auto& [command, category] : menus.GetCategoryCommands())
            (category == 1 ? people : category == 2 ? places : paris) = command;
        EXPECT_EQ(popup.GetMenuBar()->GetImageOfCommand(people), c.people);
        EXPECT_EQ(popup.GetMenuBar()->GetImageOfCommand(9502), kNew);
        HMENU sub = GetSubMenu(categories, 1);
        ASSERT_NE(sub, nullptr) << Describe(categories);
        // The images belong to a popup's bar, not to the menu handle, so the sub-menu needs a
        // popup of its own and its own call of the hook before they can be read.
        CBCGPPopupMenu opened(sub);
        menus.OnShowPopupMenu(&opened);
        EXPECT_EQ(opened.GetMenuBar()->GetImageOfCommand(places), c.places);
        EXPECT_EQ(opened.GetMenuBar()->GetImageOfCommand(paris), c.paris);
        DestroyMenu(categories);
        DestroyMenu(parent);
    }
}

// Runs the hook twice on the same popup, in and out of customisation, so that only the mode can
// explain the difference. The return value tells the two apart: FALSE when the menu was left
// alone, TRUE otherwise.
TEST_F(BrowserPopupMenus, changeNothingWhileTheBarsAreCustomised)
{
    CBrowserPopupMenus menus({.privateFoldersAllowed = [] { return FALSE; }});
    HMENU menu = Menu({{1998, u"Private"}, {2001, u"Folders"}});
    // The mode is shared by the whole process and not held by this popup. It is switched back
    // below, with only an EXPECT between, which does not leave the test, so later tests do not
    // start in customisation.
    CBCGPVisualManager::SetCustomizeMode(TRUE);
    CBCGPPopupMenu popup(menu);
    EXPECT_FALSE(menus.OnShowPopupMenu(&popup));
    CBCGPVisualManager::SetCustomizeMode(FALSE);
    EXPECT_EQ(Describe(menu), "1998:Private 2001:Folders");
    EXPECT_TRUE(menus.OnShowPopupMenu(&popup));
    EXPECT_EQ(Describe(menu), "2001:Folders") << "out of customisation the private folders' item goes";
    // A null popup is accepted and answered with TRUE, as when there is nothing to change.
    EXPECT_TRUE(menus.OnShowPopupMenu(nullptr));
    DestroyMenu(menu);
}
} // namespace browser_popup_menus_test
