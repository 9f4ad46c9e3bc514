// The browser keeps its category shortcuts with their categories: it
// captures them when its creation ends (0x800C), applies them again at each
// idle update (timer 16, one follow-up however often it was asked), and over
// the catalog's own categories as it closes.
#include "ShellTestSupport.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"

#include <algorithm>

namespace browser_category_keys_test {

using namespace shelltest;

namespace
{
CDBCategoryRec Category(INT64 id, const char16_t* name)
{
    CDBCategoryRec c;
    c.CAT_ID = id;
    c.NAME = name;
    return c;
}

class BrowserCategoryKeys : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        categories = {Category(5, u"Beach"), Category(int64_t{1} << 33, u"Mountains")};
        CBrowser::SetCategoryReader([this](CBrowser&) {
            ++reads;
            return categories;
        });
        win::test::UseTestClock();
    }
    void TearDown() override
    {
        CBrowser::SetCategoryReader(nullptr);
        win::test::UseRealClock();
        ShellTest::TearDown();
    }
    // The command of a category in the assign menu as it is numbered now.
    UINT CommandOf(INT64 id) const
    {
        CCategoryTreeCtrl tree([this] { return categories; });
        tree.ReloadCategories();
        CategoryCommandMap commands;
        DestroyMenu(tree.BuildAssignMenu(CCategoryAccelUpdater::kFirstCategoryCommand, commands));
        for (const auto& [command, category] : commands)
            if (category == id)
                return command;
        return 0;
    }
    // The command the browser's table gives Ctrl with the key, 0 for none.
    static UINT Bound(CBrowser* browser, WORD key)
    {
        std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(browser->GetAccelerators(), nullptr, 0)));
        CopyAcceleratorTableW(browser->GetAccelerators(), entries.data(), static_cast<int>(entries.size()));
        for (const ACCEL& entry : entries)
            if (entry.key == key && (entry.fVirt & FCONTROL))
                return entry.cmd;
        return 0;
    }
    int IdleUpdates()
    {
        const auto lines = Journal();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "browser idle update"));
    }
    std::vector<CDBCategoryRec> categories;
    int reads = 0;
};

TEST_F(BrowserCategoryKeys, capturedAtTheEndOfCreationTheyFollowTheirCategoriesAtTheIdleUpdate)
{
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->GetCategoryKeys(), nullptr);
    // Before the creation's end is handled: the user's keys for both categories.
    std::vector<ACCEL> table(static_cast<size_t>(CopyAcceleratorTableW(browser->GetAccelerators(), nullptr, 0)));
    CopyAcceleratorTableW(browser->GetAccelerators(), table.data(), static_cast<int>(table.size()));
    const size_t own = table.size();
    table.push_back(ACCEL{FVIRTKEY | FCONTROL, '1', static_cast<WORD>(CommandOf(5))});
    table.push_back(ACCEL{FVIRTKEY | FCONTROL, '2', static_cast<WORD>(CommandOf(int64_t{1} << 33))});
    browser->SetAccelerators(table.data(), static_cast<int>(table.size()));
    EXPECT_FALSE(browser->GetCategoryKeys()->HasCaptured());
    win::test::PumpUntilIdle();
    EXPECT_TRUE(browser->GetCategoryKeys()->HasCaptured()) << "0x800C captured them";
    EXPECT_EQ(browser->GetCategoryKeys()->GetBindingCount(), 2u);

    // New categories sort in front: the commands move, the keys follow at the idle update.
    categories.push_back(Category(9, u"Aardvark"));
    categories.push_back(Category(10, u"Alps"));
    ASSERT_NE(CommandOf(5), Bound(browser, '1'));
    Journal();
    browser->ScheduleIdleUpdate();
    browser->ScheduleIdleUpdate();
    browser->ScheduleIdleUpdate();
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(IdleUpdates(), 0) << "not before 200 ms";
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(IdleUpdates(), 1);
    EXPECT_EQ(Bound(browser, '1'), CommandOf(5));
    EXPECT_EQ(Bound(browser, '2'), CommandOf(int64_t{1} << 33)) << "an id beyond 32 bits keeps its key";
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(IdleUpdates(), 1) << "one follow-up for the calls while it was pending";
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(IdleUpdates(), 0) << "and no more";
    std::vector<ACCEL> after(static_cast<size_t>(CopyAcceleratorTableW(browser->GetAccelerators(), nullptr, 0)));
    EXPECT_EQ(after.size(), own + 2) << "the browser's own keys stay";

    // Closing reads the catalog's categories once more, for the detached tree.
    const int before = reads;
    SendMessageW(browser->GetSafeHwnd(), WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(reads, before + 1);
}

TEST_F(BrowserCategoryKeys, aCategoryThatWentTakesItsKeyWithIt)
{
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    ACCEL key{FVIRTKEY | FCONTROL, '1', static_cast<WORD>(CommandOf(int64_t{1} << 33))};
    browser->SetAccelerators(&key, 1);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(browser->GetCategoryKeys()->HasCaptured());
    categories.erase(categories.begin() + 1);
    browser->ScheduleIdleUpdate();
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Bound(browser, '1'), 0u);
    EXPECT_EQ(CopyAcceleratorTableW(browser->GetAccelerators(), nullptr, 0), 0);
}
} // namespace

} // namespace browser_category_keys_test
