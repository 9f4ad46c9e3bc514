// The develop preset menu over a registry of the test's own and the
// program's texts (the default entry's name is one of them).
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "BrowseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Checks what CDevelopPresetMenu reads from the settings registry and the popup menus it builds
// from that. A test first writes presets through SaveDefault and SavePreset, then builds a menu
// and compares its items, by position, with the preset list. The registry and texts members are
// constructed before SetUp runs, so the default entry's name can be loaded there and then used as
// a value name. The last test also covers what happens when the registry changes between showing a
// menu and handling its command.
class DevelopPresetMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WCHAR buffer[64] = {};
        // A fatal failure here keeps the test body from running. Without the text, SaveDefault
        // would write under an empty value name.
        ASSERT_GT(LoadStringW(AfxGetResourceHandle(), kTextDefaultSettingsValue, buffer, 64), 0);
        defaultName = buffer;
    }
    // A preset is a sub-key named after it, with its parameters in the unnamed value. Passing null
    // opens the key and sets no value, which is how a preset without parameters is made.
    static void SavePreset(const std::u16string& name, const WCHAR* text)
    {
        CSettingsKey key(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\" + name).c_str());
        if (text)
        {
            // A fatal assertion in a helper returns from the helper alone; the calling test goes
            // on.
            ASSERT_EQ(key.SetString(nullptr, text), ERROR_SUCCESS);
        }
    }
    // The default preset is no sub-key: it is a value in the develop settings key, named by the
    // program's own text for it.
    void SaveDefault(const WCHAR* text) const
    {
        CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
        ASSERT_EQ(key.SetString(defaultName.c_str(), text), ERROR_SUCCESS);
    }
    static std::vector<std::u16string> Names(const std::vector<CPreset>& list)
    {
        std::vector<std::u16string> out;
        // A null name is turned into an empty string, because building a std::u16string from a
        // null pointer is undefined.
        for (const CPreset& p : list)
            out.emplace_back(p.GetName().GetText() ? p.GetName().GetText() : u"");
        return out;
    }
    static std::u16string ItemText(HMENU menu, int position)
    {
        WCHAR buffer[128] = {};
        // This gives the stored text, so a doubled ampersand comes back as two characters.
        GetMenuStringW(menu, UINT(position), buffer, 128, MF_BYPOSITION);
        return buffer;
    }

    browsetest::PrivateRegistry registry;
    browsetest::ProgramTexts texts;
    std::u16string defaultName;
};

TEST_F(DevelopPresetMenuTest, NoPresetGivesAnEmptyMenu)
{
    CDevelopPresetMenu presets;
    HMENU menu = presets.BuildMenu(/*disabled=*/FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    EXPECT_EQ(presets.GetCount(), 0);
    // A default value of no bytes is no preset either.
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    // The value now exists but is empty. The same presets object is asked again, so this also
    // needs GetPresets to look at the registry after the earlier menu was built.
    ASSERT_EQ(key.SetBinary(defaultName.c_str(), nullptr, 0), ERROR_SUCCESS);
    EXPECT_TRUE(presets.GetPresets().empty());
}

TEST_F(DevelopPresetMenuTest, DefaultFirstThenSubKeysWithoutGaps)
{
    SaveDefault(u"<default/>");
    SavePreset(u"Warm", u"<warm/>");
    SavePreset(u"Unreadable", nullptr); // a sub-key without its value
    SavePreset(u"Sun & Sea", u"<sea/>\0trailing");
    CDevelopPresetMenu presets;
    const std::vector<CPreset>& list = presets.GetPresets();
    ASSERT_EQ(list.size(), 3u);
    const std::vector<std::u16string> names = Names(list);
    EXPECT_EQ(names[0], defaultName);
    EXPECT_EQ(std::u16string(list[0].GetParameters().GetText()), u"<default/>");
    // The sub-keys are sorted before comparing, so the test fixes the default's place at the front
    // but no order among the others.
    std::vector<std::u16string> rest(names.begin() + 1, names.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"Sun & Sea", u"Warm"}));

    // Items follow the list one to one, commands from 21080, "&" kept as text.
    HMENU menu = presets.BuildMenu(/*disabled=*/FALSE);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    for (int i = 0; i < 3; ++i)
    {
        // The three items have the commands 21080, 21081 and 21082. The sub-key without a value
        // uses up no number.
        EXPECT_EQ(GetMenuItemID(menu, i), UINT(CDevelopPresetMenu::kFirstPresetCommand + i));
        std::u16string shown = ItemText(menu, i);
        // In a menu text a single ampersand marks the next character as the access key, so it has
        // to be doubled to be drawn.
        if (std::u16string(list[size_t(i)].GetName().GetText()) == u"Sun & Sea")
            EXPECT_EQ(shown, u"Sun && Sea");
        else
            EXPECT_EQ(shown, std::u16string(list[size_t(i)].GetName().GetText()));
        EXPECT_FALSE(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED);
    }

    // Greyed on demand, the texts kept.
    HMENU greyed = presets.BuildMenu(/*disabled=*/TRUE);
    ASSERT_EQ(GetMenuItemCount(greyed), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(GetMenuState(greyed, UINT(i), MF_BYPOSITION) & MF_GRAYED);
        EXPECT_FALSE(ItemText(greyed, i).empty());
    }
}

TEST_F(DevelopPresetMenuTest, SeventyOneOfferSeventyAndCommandsKeepTheListTheyShowed)
{
    SaveDefault(u"<default/>");
    // The two letters keep the 70 names distinct, as equal names would share one sub-key: i = 0
    // gives PAa, i = 26 gives PBa and i = 69 gives PCr.
    for (int i = 0; i < 70; ++i)
        SavePreset(u"P" + std::u16string(1, u'A' + i / 26) + std::u16string(1, u'a' + i % 26), u"<p/>");
    CDevelopPresetMenu presets;
    HMENU menu = presets.BuildMenu(/*disabled=*/FALSE);
    EXPECT_EQ(presets.GetCount(), 71);
    ASSERT_EQ(GetMenuItemCount(menu), 70);
    // The default and 70 sub-keys make 71 presets, but the command range ends at 21080 + 69 =
    // 21149. The 71st stays in the list and gets no item.
    EXPECT_EQ(GetMenuItemID(menu, 69), UINT(CDevelopPresetMenu::kLastPresetCommand));
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        EXPECT_NE(GetMenuItemID(menu, i), UINT(CDevelopPresetMenu::kFirstPresetCommand + 70));
    EXPECT_FALSE(CDevelopPresetMenu::IsPresetCommand(CDevelopPresetMenu::kFirstPresetCommand + 70));

    // A preset saved after the menu showed: the command handler still maps
    // the menu's list; the file lists' read sees the new one.
    SavePreset(u"Later", u"<later/>");
    // A command is an index into the list the menu was built from. Had the list been read again
    // here, a new preset could shift the entries and the command would pick another one.
    EXPECT_EQ(presets.GetPresetsForCommand().size(), 71u);
    EXPECT_EQ(presets.GetPresets().size(), 72u);
    // Never read before: the command handler reads.
    CDevelopPresetMenu fresh;
    // No menu was built from this object, so there is no list to keep: it reads 1 default + 70 +
    // "Later" = 72.
    EXPECT_EQ(fresh.GetPresetsForCommand().size(), 72u);
}
} // namespace
