// The category shortcut keeper over the category pane's control and a real
// catalog: a shortcut follows its category through a rename and a new
// category another connection makes, goes with its category and leaves the
// others alone; the control's assign menu shows an "&" of a name as such.
#include "CategoryPaneFixture.h"

#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/tests/AccelFrame.h"

#include <tuple>

namespace CategoryShortcutsTest_test
{
using namespace browsetest;
using E = std::tuple<int, int, int>;
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
constexpr BYTE kCtrlShift = FVIRTKEY | FCONTROL | FSHIFT;
constexpr WORD kRefresh = 2224;

class CategoryShortcuts : public CategoryPane
{
protected:
    // The command the category of that name has in a fresh build of the
    // control's menu (0: none).
    UINT CommandOf(const char16_t* name)
    {
        CategoryCommandMap commands;
        DestroyMenu(control->BuildAssignMenu(CCategoryAccelUpdater::kFirstCategoryCommand, commands));
        INT64 id = 0;
        {
            std::lock_guard<std::mutex> held(model->GetLock());
            if (CCategoryTree::CCategoryTreeNode* node = model->FindByName(model->GetRootNode(), CString(name), TRUE))
                id = node->GetCategory()->GetID();
        }
        for (const auto& [command, category] : commands)
            if (id && category == id)
                return command;
        return 0;
    }
    // The catalog changed through a tree of its own, as another program's
    // connection changes it: the control's tree learns of it on a reload.
    std::unique_ptr<CCategoryTree> Elsewhere() { return std::unique_ptr<CCategoryTree>(CCategoryTree::Build(dm.get())); }
    apptest::AccelFrame frame;
};

TEST_F(CategoryShortcuts, followTheirCategoriesChangedElsewhereAndLeaveTheOthersAlone)
{
    Show();
    if (HasFatalFailure())
        return;
    // Events, Other, People, Places (city, Harbour, Lake), from 8000.
    ASSERT_EQ(CommandOf(u"Events"), 8000u);
    ASSERT_EQ(CommandOf(u"Lake"), 8006u);
    frame.Set({{FVIRTKEY, VK_F5, kRefresh}, {kCtrl, '1', 8006}, {kCtrlShift, '2', 8000}});
    CCategoryAccelUpdater keeper(&frame, control.get());
    keeper.CaptureBindings();
    ASSERT_EQ(keeper.GetBindingCount(), 2u);
    const struct
    {
        const char* step;
        std::function<void(CCategoryTree&)> change;
        std::vector<E> table;
    } steps[] = {
        // Lake becomes Bay: first below Places.
        {"rename",
         [](CCategoryTree& t) { ASSERT_EQ(t.RenameNode(t.FindByName(t.GetRootNode(), u"Lake", TRUE), u"Bay"), 1); },
         {{FVIRTKEY, VK_F5, kRefresh}, {kCtrlShift, '2', 8000}, {kCtrl, '1', 8004}}},
        // A new root before them all.
        {"add",
         [](CCategoryTree& t) { ASSERT_NE(t.AddCategory(nullptr, u"Aardvarks", 0), nullptr); },
         {{FVIRTKEY, VK_F5, kRefresh}, {kCtrlShift, '2', 8001}, {kCtrl, '1', 8005}}},
        // Bay goes, and its shortcut with it.
        {"delete",
         [](CCategoryTree& t) { ASSERT_EQ(t.DeleteNode(t.FindByName(t.GetRootNode(), u"Bay", TRUE), TRUE), 1); },
         {{FVIRTKEY, VK_F5, kRefresh}, {kCtrlShift, '2', 8001}}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        const std::unique_ptr<CCategoryTree> other = Elsewhere();
        ASSERT_NE(other, nullptr);
        step.change(*other);
        if (HasFatalFailure())
            return;
        keeper.RefreshBindings();
        EXPECT_EQ(frame.Entries(), step.table);
    }
    EXPECT_EQ(CommandOf(u"Aardvarks"), 8000u) << "the control's own tree read the catalog again";
}

TEST_F(CategoryShortcuts, theControlsMenuShowsAnAmpersandOfANameAsItself)
{
    ASSERT_NE(model->AddCategory(nullptr, u"Fish & Chips", 0), nullptr);
    Show();
    if (HasFatalFailure())
        return;
    CategoryCommandMap commands;
    HMENU menu = control->BuildAssignMenu(CCategoryAccelUpdater::kFirstCategoryCommand, commands);
    ASSERT_NE(menu, nullptr);
    // Events, Fish & Chips, Other, People, Places.
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    WCHAR text[64] = {};
    GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"Fish && Chips");
    EXPECT_EQ(commands.size(), 8u);
    DestroyMenu(menu);
}
} // namespace CategoryShortcutsTest_test
