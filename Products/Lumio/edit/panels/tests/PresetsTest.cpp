// The preset strip on a page: built-in presets on first use, the registry
// key read back with sqlite3 (one REG_BINARY value per entry, the XML and one
// NUL), an empty key, deleting, the last-used entry, a 499-character name,
// names that differ only in letter case, the two safe controls.
#include "PanelsTestSupport.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"

namespace presets_test {
namespace
{
using namespace panelstest;

// The pages are given this short name and the checks read the full path below, so the last part of
// that path has to stay the same text as this name.
const std::u16string kKeyName = u"Test Filter";
const std::string kKey = "Software\\Vor Systems\\Pixmend\\Presets\\Test Filter";

// Every test gets a page created on the test host, with the strip's questions answered by the
// fixture instead of a person. Registry contents are read through the base class helpers, and the
// page is driven directly.
class ThePresetStrip : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        FilterInfo info;
        // The page learns its filter host here, before its window exists; the "refresh 0" requests
        // counted later arrive at this object.
        page.GetFilterInfo(&info, &filterHost);
        ASSERT_TRUE(page.CreatePage(&host));
        ASSERT_TRUE(Strip().m_hWnd) << "the page makes its strip";
        // A real message box would block the run, so the question is recorded and answered at
        // once. A style containing MB_YESNO gets whatever the test put in answer, while a plain
        // MB_OK notice gets IDOK. The text is stored either way, so asked.size() counts questions
        // and notices together.
        Strip().askUser = [this](const std::u16string& text, const std::u16string&, UINT style) {
            asked.push_back(text);
            return (style & MB_YESNO) ? answer : IDOK;
        };
    }
    void TearDown() override
    {
        // The page's window was created on the host, so it goes before the base class clears up.
        page.DestroyWindow();
        PanelsTest::TearDown();
    }
    CPresetControlsDialog& Strip() { return page.GetPresetStrip(); }
    // An index without an entry gives an empty name, so a wrong selection shows up as a failed
    // comparison and not as a null dereference.
    std::u16string Name(int i) { return Strip().GetEntry(i) ? Strip().GetEntry(i)->GetName().GetText() : u""; }
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < Strip().GetCount(); ++i)
            out.push_back(Name(i));
        return out;
    }
    BOOL DeleteEnabled() { return ::IsWindowEnabled(Strip().GetDeleteButton().m_hWnd); }
    BOOL ListEnabled() { return ::IsWindowEnabled(Strip().GetList().m_hWnd); }
    // The amount goes into the page first because SaveAs takes no settings: the new entry gets
    // them from the page. The order of these two lines matters.
    void Save(const std::u16string& name, int amount)
    {
        page.amount = amount;
        Strip().SaveAs(name);
    }

    CRecordingFilterHost filterHost;
    CTestPage page;
    std::vector<std::u16string> asked;
    int answer = IDYES;
};

TEST_F(ThePresetStrip, offersTheBuiltInPresetsOnFirstUseWithoutApplyingThem)
{
    EXPECT_FALSE(page.LoadPresets(kKeyName.c_str())) << "no key yet";
    EXPECT_TRUE(page.LoadDefaultPresets());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Built-in 20", u"Built-in 40"}));
    EXPECT_EQ(Strip().GetSelection(), 0);
    EXPECT_EQ(page.amount, kDefaultAmount) << "the page keeps its values until an entry is chosen";
    EXPECT_EQ(page.applied, 0);
    // Choosing an entry is what applies it: the second built-in preset brings 40 and one preview
    // request, where loading alone left the default amount in place.
    Strip().ChooseEntry(1);
    EXPECT_EQ(page.amount, 40);
    EXPECT_EQ(filterHost.Count("refresh 0"), 1) << "the page asks for a preview";
}

TEST_F(ThePresetStrip, writesOneBinaryValuePerEntryAndReadsThemBack)
{
    page.LoadPresets(kKeyName.c_str());
    Save(u"Warm", 25);
    Save(u"Strong", 90);
    ASSERT_TRUE(page.SavePresets());
    const std::string stored = Stored(kKey);
    // Two lines "name|REG_BINARY|hex", in list order.
    std::vector<std::string> lines;
    // Splits the dump at its newlines. For "a\nb\n" the starts are 0 and 2, and the next one, 4,
    // equals the size and ends the loop. Without a final newline, end is npos, substr cuts the
    // oversized count to the rest of the text, and at jumps to the end.
    for (size_t at = 0; at < stored.size();)
    {
        const size_t end = stored.find('\n', at);
        lines.push_back(stored.substr(at, end - at));
        at = end == std::string::npos ? stored.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 2u) << stored;
    for (size_t i = 0; i < 2; ++i)
    {
        const std::string name = i == 0 ? "Warm" : "Strong";
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test for the name and the type.
        ASSERT_EQ(lines[i].rfind(name + "|REG_BINARY|", 0), 0u) << lines[i];
        // The 12 is the length of "|REG_BINARY|": ten letters and two bars. For "Warm" the hex
        // digits therefore begin at 4 + 12 = 16.
        const std::string bytes = FromHex(lines[i].substr(name.size() + 12));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), '\0') << "one NUL after the text";
        const std::string xml = bytes.substr(0, bytes.size() - 1);
        EXPECT_NE(xml.find("<name>TestPage</name>"), std::string::npos) << xml;
        EXPECT_NE(xml.find(i == 0 ? "\"Amount\">25<" : "\"Amount\">90<"), std::string::npos) << xml;
        // The text passes a real XML reader.
        const std::string file = folder + "/preset.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before xmllint opens it.
        std::ofstream(file) << xml;
        EXPECT_EQ(edittest::Run("xmllint --noout '" + file + "'"), 0) << xml;
    }
    // A new page (a new run) reads them back.
    CTestPage again;
    FilterInfo info;
    again.GetFilterInfo(&info, &filterHost);
    ASSERT_TRUE(again.CreatePage(&host));
    EXPECT_TRUE(again.LoadPresets(kKeyName.c_str()));
    ASSERT_EQ(again.GetPresetStrip().GetCount(), 2);
    // Entry 1 has to be "Strong" with 90, so this checks that the list order survived the registry
    // as well as the value.
    again.GetPresetStrip().ChooseEntry(1);
    EXPECT_EQ(again.amount, 90);
    again.DestroyWindow();
}

TEST_F(ThePresetStrip, givesAnEmptyDisabledListForAKeyWithoutValuesAndNoBuiltIns)
{
    HKEY key = nullptr;
    // The key is made with no values in it. Loading then succeeds, unlike in the first-use test
    // where the key does not exist and the answer is FALSE.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kKey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(page.LoadPresets(kKeyName.c_str()));
    EXPECT_EQ(Strip().GetCount(), 0);
    EXPECT_FALSE(ListEnabled());
    EXPECT_FALSE(DeleteEnabled());
}

TEST_F(ThePresetStrip, appliesItemZeroOfTheRestAfterADeleteAndDisablesWhenTheLastGoes)
{
    page.LoadPresets(kKeyName.c_str());
    Save(u"One", 1);
    Save(u"Two", 2);
    Save(u"Three", 3);
    Strip().ChooseEntry(2);
    ASSERT_EQ(page.amount, 3);
    Strip().DeleteSelected();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(u"\"Three\""), std::u16string::npos) << "the question names the preset";
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"One", u"Two"}));
    // The deleted entry was the last of three, so its neighbour "Two" would have given 2; the 1
    // proves that the selection went to the top of the list.
    EXPECT_EQ(page.amount, 1) << "item 0 of what remains";
    answer = IDNO;
    Strip().DeleteSelected();
    EXPECT_EQ(Strip().GetCount(), 2) << "No keeps it";
    answer = IDYES;
    // Two entries are left after the refused delete, so two agreed deletions empty the list.
    Strip().DeleteSelected();
    Strip().DeleteSelected();
    EXPECT_EQ(Strip().GetCount(), 0);
    EXPECT_FALSE(ListEnabled());
    EXPECT_FALSE(DeleteEnabled());
    EXPECT_TRUE(Strip().GetCurrentPresetName().empty()) << "the combo's tooltip is emptied";
}

TEST_F(ThePresetStrip, keepsOneLastUsedEntryWithTheLaterSettings)
{
    // The entry's name comes from the text resources, so it is loaded here and not spelled out. If
    // it were empty, the name comparisons below would prove little.
    const std::u16string lastUsed = panelcolors::LoadPanelText(kTextLastUsedPreset);
    ASSERT_FALSE(lastUsed.empty());
    page.LoadPresets(kKeyName.c_str());
    page.amount = 11;
    page.StoreLastUsedPreset();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{lastUsed}));
    EXPECT_FALSE(DeleteEnabled()) << "the list was empty before";
    Save(u"Mine", 5);
    page.amount = 12;
    // The second store must not add a second last-used entry: the list still holds one, now behind
    // "Mine", and it carries 12 in place of 11.
    page.StoreLastUsedPreset();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Mine", lastUsed}));
    EXPECT_EQ(Name(Strip().GetSelection()), lastUsed);
    EXPECT_TRUE(DeleteEnabled()) << "selected by the store with entries before";
    // Clearing the amount first makes sure that the 12 comes from the stored entry and is not left
    // over in the page.
    page.amount = 0;
    page.SelectLastUsedPreset();
    EXPECT_EQ(page.amount, 12) << "the later settings";
    EXPECT_FALSE(DeleteEnabled()) << "chosen from the list it cannot be deleted";
}

TEST_F(ThePresetStrip, replacesANameThatDiffersOnlyInCaseOnlyWhenTheUserAgrees)
{
    page.LoadPresets(kKeyName.c_str());
    Save(u"warm", 10);
    answer = IDNO;
    Save(u"Warm", 20);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"warm"})) << "No: nothing changed";
    EXPECT_EQ(asked.size(), 1u);
    answer = IDYES;
    // With Yes the entry is replaced and takes the new spelling too. Registry value names ignore
    // letter case, so "warm" and "WARM" could not be kept as two values.
    Save(u"WARM", 30);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"WARM"}));
    ASSERT_TRUE(page.SavePresets());
    const std::string stored = Stored(kKey);
    EXPECT_EQ(stored.rfind("WARM|REG_BINARY|", 0), 0u) << stored;
    // The first newline is also the last character, so the dump has exactly one line.
    EXPECT_EQ(stored.find('\n'), stored.size() - 1) << "one value in the registry: " << stored;
    Save(u"", 1);
    // The three are the refused "Warm", the accepted "WARM" and the notice about the empty name;
    // the first save of "warm" asked nothing.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.back(), panelcolors::LoadPanelText(kTextEmptyPresetName)) << "an empty name is refused";
    EXPECT_EQ(Strip().GetCount(), 1);
}

TEST_F(ThePresetStrip, storesANameOf499CharactersWhole)
{
    std::u16string name;
    // The letters run from a to z over and over. As 499 is 19 * 26 + 5, the name ends in "e", and
    // a name cut short or with a character lost would not compare equal.
    for (int i = 0; i < kPresetNameLength; ++i)
        name += char16_t(u'a' + i % 26);
    page.LoadPresets(kKeyName.c_str());
    Save(name, 17);
    ASSERT_TRUE(page.SavePresets());
    CTestPage again;
    FilterInfo info;
    again.GetFilterInfo(&info, &filterHost);
    ASSERT_TRUE(again.CreatePage(&host));
    ASSERT_TRUE(again.LoadPresets(kKeyName.c_str()));
    ASSERT_EQ(again.GetPresetStrip().GetCount(), 1);
    EXPECT_EQ(std::u16string(again.GetPresetStrip().GetEntry(0)->GetName().GetText()), name);
    again.DestroyWindow();
}

TEST(TheSafeControls, keepTheSliderPositionWithoutAWindow)
{
    // No window is created for the slider, so the position has to be kept in the object itself.
    CSafeFancySlider slider;
    EXPECT_EQ(slider.GetPos(), 0);
    slider.SetPos(33);
    EXPECT_EQ(slider.GetPos(), 33);
}

// Adds nothing to the base fixture; it supplies the host window under a test name of its own.
class TheSafeSpin : public PanelsTest
{
};

TEST_F(TheSafeSpin, staysHiddenBesideAHiddenEditBox)
{
    CEdit buddy;
    // Created without WS_VISIBLE, so the edit box starts hidden.
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_BORDER, RECT{0, 0, 60, 20}, &host, 301));
    CSafeSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD, RECT{60, 0, 76, 20}, &host, 302));
    // The spin button finds its edit box through this link, so it must be set before the style is
    // changed.
    spin.SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy.m_hWnd));
    ::SetWindowLongW(spin.m_hWnd, GWL_STYLE, ::GetWindowLongW(spin.m_hWnd, GWL_STYLE) | WS_VISIBLE);
    EXPECT_FALSE(::GetWindowLongW(spin.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    // Once the edit box is shown, the same style change goes through. The style bit is read, not
    // IsWindowVisible, because that function also depends on the parent windows.
    buddy.ShowWindow(SW_SHOW);
    ::SetWindowLongW(spin.m_hWnd, GWL_STYLE, ::GetWindowLongW(spin.m_hWnd, GWL_STYLE) | WS_VISIBLE);
    EXPECT_TRUE(::GetWindowLongW(spin.m_hWnd, GWL_STYLE) & WS_VISIBLE);
}
} // namespace
} // namespace presets_test
