#include "Common/foundation/MenuPruning.h"

#include "Common/foundation/FeatureFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menu_pruning_test {

namespace
{
// A menu level from words: "-" is a separator, any other word an item whose
// command id is 1000 plus its first letter.
HMENU Level(const std::vector<std::string>& words)
{
    HMENU menu = CreatePopupMenu();
    for (const auto& w : words)
    {
        if (w == "-")
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
        {
            std::u16string text(w.begin(), w.end());
            AppendMenuW(menu, MF_STRING, 1000u + static_cast<UINT>(w[0]), text.c_str());
        }
    }
    return menu;
}

std::string Words(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (!out.empty())
            out += ' ';
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            out += '-';
        else if (HMENU sub = GetSubMenu(menu, i))
            out += "[" + Words(sub) + "]";
        else
        {
            WCHAR text[32];
            GetMenuStringW(menu, static_cast<UINT>(i), text, 32, MF_BYPOSITION);
            for (const WCHAR* c = text; *c; ++c)
                out += static_cast<char>(*c);
        }
    }
    return out;
}

void AddPopup(HMENU parent, HMENU sub, const char16_t* text)
{
    AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
}

// The menu bar of the pruning tests: File [Open -] Edit [Copy] View [Basket - Preview [Zoom Hide]]
struct Bar
{
    HMENU top = CreateMenu();
    HMENU file = Level({"Open", "-"});
    HMENU edit = Level({"Copy"});
    HMENU view = Level({"Basket", "-"});
    HMENU preview = Level({"Zoom", "Hide"});
    Bar()
    {
        AddPopup(view, preview, u"Preview");
        AddPopup(top, file, u"File");
        AddPopup(top, edit, u"Edit");
        AddPopup(top, view, u"View");
        AppendMenuW(top, MF_STRING, 1000u + 'T', u"Top");
        // Basket carries the image-basket command.
        ModifyMenuW(view, 0, MF_BYPOSITION | MF_STRING, 2008, u"Basket");
    }
    ~Bar() { DestroyMenu(top); }
};
constexpr UINT kZoom = 1000u + 'Z', kTop = 1000u + 'T', kCopy = 1000u + 'C';

class Pruning : public ::testing::Test
{
protected:
    void SetUp() override { ResetFeatures(); }
    void TearDown() override { ResetFeatures(); }
};
} // namespace

TEST(SeparatorCleanUp, leavesOnlySeparatorsBetweenItems)
{
    struct Case
    {
        std::vector<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {{"-", "A", "-", "-", "B", "-"}, "A - B"},
        {{"-", "-"}, ""},
        {{}, ""},
        {{"A", "B"}, "A B"},
        {{"-", "-", "-", "A"}, "A"},
        {{"A", "-", "-", "-"}, "A"},
        {{"A", "-", "B", "-", "-", "C"}, "A - B - C"},
    };
    for (const auto& c : cases)
    {
        HMENU menu = Level(c.before);
        RemoveDuplicateSeparators(menu);
        EXPECT_EQ(Words(menu), c.after) << c.before.size() << " items before";
        DestroyMenu(menu);
    }
}

TEST(SeparatorCleanUp, looksAtOneLevelOnly)
{
    HMENU menu = Level({"A", "-"});
    AddPopup(menu, Level({"-", "B", "-"}), u"Sub");
    RemoveDuplicateSeparators(menu);
    EXPECT_EQ(Words(menu), "A - [- B -]");
    DestroyMenu(menu);
    RemoveDuplicateSeparators(nullptr); // no menu: nothing happens
}

TEST(FindingAnItem, reportsTheHoldingMenuAndTheBranch)
{
    Bar bar;
    int position = 99;
    EXPECT_EQ(FindMenuItemById(bar.top, kZoom, &position), bar.preview);
    EXPECT_EQ(position, 2); // the third top-level item leads there
    EXPECT_EQ(FindMenuItemById(bar.top, kTop, &position), bar.top);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(FindMenuItemById(bar.top, 4242, &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(FindMenuItemById(bar.view, kZoom, &position), bar.preview);
    EXPECT_EQ(position, 2);
    // The first match, depth first, wins.
    AppendMenuW(bar.file, MF_STRING, kCopy, u"Copy too");
    EXPECT_EQ(FindMenuItemById(bar.top, kCopy, &position), bar.file);
    EXPECT_EQ(position, 0);
}

TEST(RemovingById, takesThePopupHoldingTheCommandOutOfItsParent)
{
    Bar bar;
    EXPECT_FALSE(RemoveMenuItemById(bar.top, kZoom));
    EXPECT_EQ(Words(bar.top), "[Open -] [Copy] [Basket -] Top");
    EXPECT_FALSE(IsMenu(bar.preview));
    // A command of the menu passed stays, and the answer says so.
    EXPECT_TRUE(RemoveMenuItemById(bar.top, kTop));
    EXPECT_EQ(Words(bar.top), "[Open -] [Copy] [Basket -] Top");
    EXPECT_FALSE(RemoveMenuItemById(bar.top, 4242));
    EXPECT_EQ(GetMenuItemCount(bar.top), 4);
}

TEST_F(Pruning, changesNothingWhileEveryFeatureIsOn)
{
    Bar bar;
    const FeatureMenuEntry entries[] = {{34, 2, 2008}, {28, 2, kZoom}, {5, 0, 1000u + 'O'}};
    std::string before = Words(bar.top);
    RemoveUnavailableMenuItems(bar.top, entries, 3);
    EXPECT_EQ(Words(bar.top), before);
}

TEST_F(Pruning, removesTheItemsOfSwitchedOffFeaturesOnly)
{
    Bar bar;
    EXPECT_EQ(SetFeatureAvailable(34, 0), 1);
    const FeatureMenuEntry entries[] = {{34, 2, 2008}, {28, 2, kZoom}, {34, 7, 1000u + 'O'}};
    RemoveUnavailableMenuItems(bar.top, entries, 3); // a missing sub-menu is passed over
    EXPECT_EQ(Words(bar.top), "[Open -] [Copy] [- [Zoom Hide]] Top");
    RemoveDuplicateSeparators(bar.view);
    EXPECT_EQ(Words(bar.view), "[Zoom Hide]");
    SetFeatureAvailable(28, 0);
    RemoveUnavailableMenuItems(bar.top, entries, 2);
    EXPECT_EQ(Words(bar.top), "[Open -] [Copy] [[Hide]] Top"); // found inside the nested pop-up
}

} // namespace menu_pruning_test
