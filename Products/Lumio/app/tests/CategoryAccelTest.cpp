// The category shortcut keeper: shortcuts follow their categories through
// renames, additions and removals, other shortcuts stay as they are, and
// category ids beyond 32 bits keep theirs.
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/tests/AccelFrame.h"

#include <gtest/gtest.h>

#include <tuple>

namespace category_accel_test {

namespace
{
using apptest::AccelFrame;

// Only the three fields the menu depends on are set. A parent of 0 puts the category at the top
// level.
CDBCategoryRec Category(INT64 id, INT64 parent, const char16_t* name)
{
    CDBCategoryRec c;
    c.CAT_ID = id;
    c.PRNT_ID = parent;
    c.NAME = name;
    return c;
}

// With FVIRTKEY set, an entry's key is a virtual-key code. For digits and capital letters that
// code equals the character, so '1' and 'F' serve directly as keys.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
constexpr BYTE kCtrlShift = FVIRTKEY | FCONTROL | FSHIFT;
constexpr int kOne = '1', kTwo = '2', kF = 'F';
constexpr WORD kCopyCommand = 57634;

// The command a category has in a fresh build of the menu.
UINT CommandOf(const CCategoryTreeCtrl& tree, INT64 id)
{
    CategoryCommandMap commands;
    // The menu is built only because building it fills the map, so it is destroyed at once. The
    // numbers depend on the tree's current categories and must be looked up again after each
    // change.
    DestroyMenu(tree.BuildAssignMenu(CCategoryAccelUpdater::kFirstCategoryCommand, commands));
    for (const auto& [command, category] : commands)
        if (category == id)
            return command;
    // No category has command 0, so 0 means that the tree does not hold the id.
    return 0;
}

// The tree's loader returns a copy of the catalog as it stands at the call. A test therefore edits
// the catalog first and then reloads, either itself or through the keeper. The catalog is declared
// before the tree so that it outlives the loader that reads it.
class CategoryAccel : public ::testing::Test
{
protected:
    std::vector<CDBCategoryRec> catalog;
    CCategoryTreeCtrl tree{[this] { return catalog; }};
    AccelFrame frame;
};

TEST_F(CategoryAccel, theMenuNumbersCategoriesFrom8000InNameOrderWithSubCategoriesAfterTheirParent)
{
    // Parent 99 does not exist, so Orphan is expected at the top level instead of being dropped.
    // The order ignores case: athens comes before Rome, although a plain character comparison
    // would put the capital R first.
    catalog = {Category(10, 0, u"Places"), Category(11, 10, u"Rome"), Category(12, 10, u"athens"),
               Category(13, 0, u"Family"), Category(14, 99, u"Orphan")};
    tree.ReloadCategories();
    CategoryCommandMap commands;
    HMENU menu = tree.BuildAssignMenu(8000, commands);
    const CategoryCommandMap expected{{8000, 13}, {8001, 14}, {8002, 10}, {8003, 12}, {8004, 11}};
    EXPECT_EQ(commands, expected);
    // Family, Orphan and Places are the top-level items. Places stands at position 2 and opens a
    // submenu because it has children.
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    HMENU places = GetSubMenu(menu, 2);
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(GetMenuItemID(places, 0), 8002u) << "the parent assigns itself first";
    EXPECT_EQ(GetMenuItemID(places, 1), 8003u);
    DestroyMenu(menu);
}

// The menu shows an "&" of a name as such, at every level.
TEST_F(CategoryAccel, anAmpersandOfANameIsShownNotTakenForAMnemonic)
{
    catalog = {Category(1, 0, u"Fish & Chips"), Category(2, 1, u"Salt & Vinegar"), Category(3, 0, u"Plain")};
    tree.ReloadCategories();
    CategoryCommandMap commands;
    HMENU menu = tree.BuildAssignMenu(8000, commands);
    const auto text = [](HMENU m, int at) {
        WCHAR t[64] = {};
        GetMenuStringW(m, at, t, 64, MF_BYPOSITION);
        return std::u16string(t);
    };
    // In menu text a single & underlines the next character, and a doubled one shows as one &. A
    // parent's name is checked twice, as the item that opens the submenu and as the first item
    // inside it.
    EXPECT_EQ(text(menu, 0), u"Fish && Chips");
    EXPECT_EQ(text(menu, 1), u"Plain");
    HMENU fish = GetSubMenu(menu, 0);
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(text(fish, 0), u"Fish && Chips");
    EXPECT_EQ(text(fish, 1), u"Salt && Vinegar");
    DestroyMenu(menu);
}

TEST_F(CategoryAccel, aShortcutFollowsItsCategoryThroughARenameAndOthersStayInOrder)
{
    catalog = {Category(1, 0, u"Beach"), Category(2, 0, u"City"), Category(3, 0, u"Dogs")};
    tree.ReloadCategories();
    ASSERT_EQ(CommandOf(tree, 3), 8002u);
    // The commands are Beach 8000, City 8001 and Dogs 8002, so Ctrl+1 belongs to Dogs and
    // Ctrl+Shift+2 to Beach. F5 and Copy point at no category, which leaves two bindings to
    // capture.
    frame.Set({{FVIRTKEY, VK_F5, 2224}, {kCtrl, kOne, 8002}, {kCtrl, 'C', kCopyCommand}, {kCtrlShift, kTwo, 8000}});
    CCategoryAccelUpdater keeper(&frame, &tree);
    keeper.CaptureBindings();
    EXPECT_TRUE(keeper.HasCaptured());
    EXPECT_EQ(keeper.GetBindingCount(), 2u);

    // "Dogs" becomes "Animals": it moves to the front of the menu.
    catalog[2].NAME = u"Animals";
    // The test does not reload the tree here: the refresh does it, as the new numbers read from
    // the tree right after show.
    keeper.RefreshBindings();
    ASSERT_EQ(CommandOf(tree, 3), 8000u);
    ASSERT_EQ(CommandOf(tree, 1), 8001u);
    using E = std::tuple<int, int, int>;
    // Ordinary entries keep their order and come first, followed by the category entries. Copy,
    // which stood after Ctrl+1, now stands before it.
    EXPECT_EQ(frame.Entries(), (std::vector<E>{{FVIRTKEY, VK_F5, 2224},
                                               {kCtrl, 'C', kCopyCommand},
                                               {kCtrl, kOne, 8000},
                                               {kCtrlShift, kTwo, 8001}}));

    // Another category before them all shifts both again.
    catalog.push_back(Category(4, 0, u"Aardvarks"));
    // The order is now Aardvarks 8000, Animals 8001, Beach 8002, City 8003, so both shortcuts move
    // up by one.
    keeper.RefreshBindings();
    EXPECT_EQ(frame.Entries(), (std::vector<E>{{FVIRTKEY, VK_F5, 2224},
                                               {kCtrl, 'C', kCopyCommand},
                                               {kCtrl, kOne, 8001},
                                               {kCtrlShift, kTwo, 8002}}));
}

TEST_F(CategoryAccel, aRemovedCategoryLosesItsEntryAndGetsItBackWhenItReturns)
{
    catalog = {Category(1, 0, u"Beach"), Category(2, 0, u"City")};
    tree.ReloadCategories();
    frame.Set({{kCtrl, kOne, 8001}});
    CCategoryAccelUpdater keeper(&frame, &tree);
    keeper.CaptureBindings();

    const CDBCategoryRec city = catalog[1];
    catalog.pop_back();
    // The frame's table loses the entry, but the keeper must still remember the binding, since the
    // table is empty when the category returns.
    keeper.RefreshBindings();
    EXPECT_TRUE(frame.Entries().empty());

    catalog.insert(catalog.begin(), city);
    // The category returns under another name and in another place in the catalog, so only its id
    // 2 can link it to Ctrl+1. Arches sorts before Beach and gets 8000.
    catalog[0].NAME = u"Arches";
    keeper.RefreshBindings();
    EXPECT_EQ(frame.Entries(), (std::vector<std::tuple<int, int, int>>{{kCtrl, kOne, 8000}}));
}

TEST_F(CategoryAccel, idsBeyond32BitsKeepTheirShortcutsAndDoNotMeetTheirLowHalves)
{
    // This is 2147483653, just above the signed 32-bit maximum of 2147483647, so a narrowed key
    // would turn negative.
    const INT64 high = (INT64{1} << 31) + 5;     // beyond a signed 32-bit key
    // This is 30064771073. Cut to 32 bits it becomes 1, the id of Low.
    const INT64 wide = (INT64{7} << 32) + 1;     // its low half equals another id
    catalog = {Category(high, 0, u"High"), Category(wide, 0, u"Wide"), Category(1, 0, u"Low")};
    tree.ReloadCategories();
    const UINT highCommand = CommandOf(tree, high);
    const UINT wideCommand = CommandOf(tree, wide);
    frame.Set({{kCtrl, kOne, static_cast<WORD>(highCommand)}, {kCtrl, kTwo, static_cast<WORD>(wideCommand)}});
    CCategoryAccelUpdater keeper(&frame, &tree);
    keeper.CaptureBindings();
    EXPECT_EQ(keeper.GetBindingCount(), 2u);

    catalog[0].NAME = u"Zenith"; // now last: High 8002, Low 8000, Wide 8001
    keeper.RefreshBindings();
    using E = std::tuple<int, int, int>;
    // Category entries are expected in command order: Wide's 8001 precedes High's 8002, although
    // Ctrl+1 stood first in the table.
    EXPECT_EQ(frame.Entries(), (std::vector<E>{{kCtrl, kTwo, 8001}, {kCtrl, kOne, 8002}}))
        << "the category with id 1 takes no shortcut of its 64-bit namesake";
}

TEST_F(CategoryAccel, aTableWithoutCategoryShortcutsIsLeftAlone)
{
    catalog = {Category(1, 0, u"Beach")};
    tree.ReloadCategories();
    frame.Set({{kCtrl, kF, 2100}, {FVIRTKEY, VK_F5, 2224}});
    CCategoryAccelUpdater keeper(&frame, &tree);
    CategoryCommandMap commands{{8000, 1}};
    // The map offers a command for category 1, but no shortcut was bound to it, so the frame's
    // table must not be replaced at all.
    keeper.ApplyBindings(commands); // captures first
    EXPECT_TRUE(keeper.HasCaptured());
    EXPECT_EQ(frame.replaced, 0);
    catalog.clear();
    keeper.RefreshBindings();
    EXPECT_EQ(frame.replaced, 0);
    EXPECT_EQ(frame.Entries().size(), 2u);
}

// The table holds an entry for 8000 that would count as a category shortcut, yet with either
// partner null the keeper captures nothing and leaves the table untouched.
TEST_F(CategoryAccel, withoutATreeOrAFrameNothingHappens)
{
    frame.Set({{kCtrl, kOne, 8000}});
    CCategoryAccelUpdater noTree(&frame, nullptr);
    noTree.CaptureBindings();
    noTree.RefreshBindings();
    noTree.RefreshBindingsDetached();
    EXPECT_FALSE(noTree.HasCaptured());
    EXPECT_EQ(frame.replaced, 0);

    catalog = {Category(1, 0, u"Beach")};
    CCategoryAccelUpdater noFrame(nullptr, &tree);
    noFrame.CaptureBindings();
    noFrame.RefreshBindings();
    EXPECT_FALSE(noFrame.HasCaptured());
}

TEST_F(CategoryAccel, theDetachedRefreshReadsTheCatalogItself)
{
    catalog = {Category(1, 0, u"Beach"), Category(2, 0, u"City")};
    tree.ReloadCategories();
    frame.Set({{kCtrl, kOne, 8001}});
    // The stored list has City renamed to Alleys. By name it precedes Beach, so category 2 moves
    // from 8001 to 8000.
    std::vector<CDBCategoryRec> stored = {Category(2, 0, u"Alleys"), Category(1, 0, u"Beach")};
    // The third argument supplies the categories for the detached refresh, while the capture
    // before it still resolves 8001 through the frame's tree.
    CCategoryAccelUpdater keeper(&frame, &tree, [&] { return stored; });
    keeper.CaptureBindings();
    // The frame's own tree still holds the old names; the catalog has the new.
    keeper.RefreshBindingsDetached();
    EXPECT_EQ(frame.Entries(), (std::vector<std::tuple<int, int, int>>{{kCtrl, kOne, 8000}}));
    EXPECT_EQ(tree.GetCategories()[1].NAME, CString(u"City")) << "the frame's tree is not touched";
}
} // namespace

} // namespace category_accel_test
