// The menu bar's pruning of the menus loaded into it, as a table: a menu
// written as nested braces ("{{2024 - 2030} {2143}}": numbers are commands,
// "-" separators, braces pop-ups), the switches to change, and the menu
// expected afterwards in the same notation.
#include "OptionsTestSupport.h"

#include "Common/foundation/SysVersion.h"
#include "Common/ui/ColorScheme.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioMenuBar.h"

#include <cctype>
#include <sstream>

namespace menu_bar_test {

namespace
{
using optionstest::OptionsTest;

// Builds a menu from the brace notation; each command's text is "c<id>".
HMENU Parse(const std::string& text, size_t& at, bool popup)
{
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    while (at < text.size())
    {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c)))
            ++at;
        else if (c == '{')
        {
            ++at;
            HMENU sub = Parse(text, at, true);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"sub");
        }
        else if (c == '}')
        {
            ++at;
            return menu;
        }
        else if (c == '-')
        {
            ++at;
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        else
        {
            size_t end = at;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            const std::string number = text.substr(at, end - at);
            at = end;
            const std::u16string name = u"c" + std::u16string(number.begin(), number.end());
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(std::stoul(number)), name.c_str());
        }
    }
    return menu;
}

// The top-level menu of "{...}".
HMENU MakeMenu(const std::string& text)
{
    size_t at = text.find('{') + 1;
    return Parse(text, at, false);
}

std::string MenuText(HMENU menu)
{
    std::string out = "{";
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        if (i)
            out += ' ';
        if (HMENU sub = GetSubMenu(menu, i))
            out += MenuText(sub);
        else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            out += '-';
        else
            out += std::to_string(GetMenuItemID(menu, i));
    }
    return out + "}";
}

std::string TextOf(HMENU menu, UINT command)
{
    WCHAR text[128] = {};
    GetMenuStringW(menu, command, text, 127, MF_BYCOMMAND);
    return optionstest::Narrow(text);
}

// A command table of test plug-ins.
class TestCommandTable : public IPlugInCommandTable
{
public:
    std::vector<std::u16string> loaded; // file names of loaded command plug-ins (kind 0)
    std::array<int, 3> selectorPositions{0, 1, 3};
    std::array<int, 2> kindPositions{-1, -1};
    std::vector<PlugInMenuCommand> commands;

    bool IsPlugInLoaded(const std::u16string& fileName, int plugInKind) const override
    {
        if (plugInKind != 0)
            return false;
        for (const auto& name : loaded)
            if (_wcsicmp(name.c_str(), fileName.c_str()) == 0)
                return true;
        return false;
    }
    int GetSelectorPosition(int selector) const override
    {
        return selector >= 0 && selector < 3 ? selectorPositions[static_cast<size_t>(selector)] : -1;
    }
    int GetKindPosition(int kind) const override
    {
        return kind == 1 || kind == 2 ? kindPositions[static_cast<size_t>(kind - 1)] : -1;
    }
    std::vector<PlugInMenuCommand> GetCommands() const override { return commands; }
};

class TestPaneTable : public IPaneExtensionTable
{
public:
    std::vector<PlugInMenuCommand> items;
    std::vector<PlugInMenuCommand> GetMenuItems() const override { return items; }
};

struct PruneCase
{
    const char* name;
    CLumioMenuBar::MenuKind kind;
    std::vector<int> featuresOff;
    std::vector<int> auxiliaryOn;
    const char* menu;
    const char* expected;
};

class MenuBar : public OptionsTest
{
protected:
    void TearDown() override
    {
        SetOSVersionForTests(0, 0, 0);
        OptionsTest::TearDown();
    }
    // Every feature on and exactly the given auxiliary switches on.
    static void SetAuxiliary(std::initializer_list<int> indexes)
    {
        BYTE* table = ResetFeatures();
        for (int index : indexes)
            table[kFeatureSwitchCount + index] = 1;
    }
};

TEST_F(MenuBar, prunesEachListedFeatureAsTheTableSays)
{
    using K = CLumioMenuBar::MenuKind;
    const PruneCase cases[] = {
        {"all on: the browser's tools lose only the command of older systems", K::kBrowserMenu, {}, {},
         "{{2024 2542 2030} {} {} {2052 2046} {57664}}", "{{2024 2542 2030} {} {} {2046} {57664}}"},
        {"the viewer keeps that command", K::kViewerMenu, {}, {}, "{{} {} {} {2052 2046}}", "{{} {} {} {2052 2046}}"},
        {"feature 6 off: the cascade holding 2542 goes", K::kBrowserMenu, {6}, {},
         "{{2024 {2542 2543} 2030} {} {} {}}", "{{2024 2030} {} {} {}}"},
        {"feature 6 off: 2542 directly in the file menu stays", K::kBrowserMenu, {6}, {},
         "{{2024 2542 2030} {} {} {}}", "{{2024 2542 2030} {} {} {}}"},
        {"feature 20 off: the cascade that directly holds 2491, not its parent", K::kBrowserMenu, {20}, {},
         "{{} {} {} {2046 {2490 {2491}} 2047}}", "{{} {} {} {2046 {2490} 2047}}"},
        {"feature 34 off: single commands, also nested", K::kBrowserMenu, {34}, {},
         "{{} {2143 {2144 2145} 2384} {2008 2009}}", "{{} {2143 {2145}} {2009}}"},
        {"feature 48 off: the mailer's cascade", K::kBrowserMenu, {48}, {},
         "{{2024 {2071 2070} 2030}}", "{{2024 2030}}"},
        {"feature 47 off: the mailer command directly in the file menu", K::kBrowserMenu, {47}, {},
         "{{2024 2071 2030}}", "{{2024 2030}}"},
        {"a command of a feature that is on stays", K::kBrowserMenu, {48}, {}, "{{} {2144}}", "{{} {2144}}"},
        {"feature 3 off: commands, the cascade holding 21078 and the separators around 21902", K::kBrowserMenu, {3},
         {}, "{{} {} {} {- {21078 21080} - 21902 - - 21901 2046 -}}", "{{} {} {} {21902 - 2046}}"},
        {"feature 26 off: the view cascade holding 21780", K::kBrowserMenu, {26}, {},
         "{{} {} {2000 {21780 21782}} {}}", "{{} {} {2000} {}}"},
        {"edition flag 3: 21781 before 21780", K::kBrowserMenu, {}, {3}, "{{} {} {2000 {21779 21780}} {}}",
         "{{} {} {2000 {21779 21781 21780}} {}}"},
        {"feature 59 off in a menu without its sub-menu 3 changes nothing", K::kBrowserMenu, {59}, {},
         "{{2024}}", "{{2024}}"},
        {"the browser's own bar: the table's tools are its Catalog, Tools and Create, its help is Help; no "
         "separators side by side are left",
         K::kBrowserMenu, {4, 12, 25, 37, 38}, {},
         "{{2024 - 21261 - 2068 2030} {} {2224} {2057 - 11024 11026 - 2056} {2050 - 10576 11060 - 2051} "
         "{21079 2068 2049} {2211 21513}}",
         "{{2024 - 21261 - 2068 2030} {} {2224} {2057 - 2056} {2050 - 2051} {21079 2068} {2211}}"},
        {"the browser's own bar without feature 59: its Create menu goes", K::kBrowserMenu, {59}, {},
         "{{2024} {} {2224} {2057} {2050} {21079 2068 2049} {2211}}", "{{2024} {} {2224} {2057} {2050} {2211}}"},
        {"viewer, feature 15 off: the cascade holding 2320", K::kViewerMenu, {15}, {},
         "{{} {} {} {{2319 2320} 2321}}", "{{} {} {} {2321}}"},
        {"viewer, feature 3 off: commands of both menus, the cascade and the separators around 2356",
         K::kViewerMenu, {3}, {}, "{{10556 2240} {} {} {- - {21078} 2356 21954 21854 -}}",
         "{{2240} {} {} {2356 21954}}"},
        {"viewer, feature 16 off", K::kViewerMenu, {16}, {}, "{{} {} {2375 2303 2304}}", "{{} {} {2304}}"},
        {"the browser's triples do not touch the viewer", K::kViewerMenu, {34}, {}, "{{} {2144 2381}}",
         "{{} {2144}}"},
        {"the viewer's own bar (File, Edit, Tools, View): each command goes from the menu holding it", K::kViewerMenu,
         {3, 30, 31, 38, 17}, {},
         "{{2240} {21953 21981 - 21854} {2329 {2268 10576} 2322 2396} {2088 2313 2314 - 2291}}",
         "{{2240} {} {2329 {2268} 2396} {2314 - 2291}}"},
    };
    for (const auto& c : cases)
    {
        BYTE* table = ResetFeatures();
        for (int flag : c.auxiliaryOn)
            table[kFeatureSwitchCount + flag] = 1;
        for (int feature : c.featuresOff)
            SetFeatureAvailable(feature, 0);
        HMENU menu = MakeMenu(c.menu);
        CLumioMenuBar({.kind = c.kind}).PrepareMenu(menu);
        EXPECT_EQ(MenuText(menu), c.expected) << c.name;
        DestroyMenu(menu);
    }
}

TEST_F(MenuBar, onAnOlderSystemTheCascadeStartingWithTheNewerCommandGoes)
{
    SetOSVersionForTests(5, 1, VER_PLATFORM_WIN32_NT);
    HMENU menu = MakeMenu("{{} {} {} {2046 {2052 2053} 2052 {2054 2052}}}");
    CLumioMenuBar({.kind = CLumioMenuBar::kBrowserMenu}).PrepareMenu(menu);
    EXPECT_EQ(MenuText(menu), "{{} {} {} {2046 2052 {2054 2052}}}");
    DestroyMenu(menu);
}

TEST_F(MenuBar, editionFlagsGiveTheirTexts)
{
    SetAuxiliary({2, 3});
    HMENU menu = MakeMenu("{{} {} {{21780}} {} {57664}}");
    CLumioMenuBar({.kind = CLumioMenuBar::kBrowserMenu}).PrepareMenu(menu);
    EXPECT_EQ(TextOf(menu, 57664), optionstest::Narrow(LoadAppString(22101).GetString()));
    EXPECT_NE(TextOf(menu, 57664), "c57664");
    EXPECT_EQ(TextOf(menu, 21781), optionstest::Narrow(LoadAppString(22115).GetString()));
    EXPECT_FALSE(TextOf(menu, 21781).empty());
    DestroyMenu(menu);

    SetAuxiliary({1});
    HMENU viewer = MakeMenu("{{2240} {} {} {} {2231}}");
    CLumioMenuBar({.kind = CLumioMenuBar::kViewerMenu}).PrepareMenu(viewer);
    EXPECT_EQ(TextOf(viewer, 2240), optionstest::Narrow(LoadAppString(22100).GetString()));
    EXPECT_NE(TextOf(viewer, 2240), "c2240");
    EXPECT_EQ(TextOf(viewer, 2231), "c2231") << "edition flag 2 is off";
    DestroyMenu(viewer);
}

TEST_F(MenuBar, builtInCommandsOfPlugInsThatAreNotLoadedGo)
{
    TestCommandTable table;
    table.loaded = {u"cx_herald.LPX", u"CX_Marquee.lpx"};
    table.selectorPositions = {0, 1, 3};
    HMENU menu = MakeMenu("{{2071 21803 2397 2024} {2070 2072 2066 2074 2143} {} {2060 {2073}}}");
    CLumioMenuBar({.commands = &table, .kind = CLumioMenuBar::kViewerMenu}).PrepareMenu(menu);
    EXPECT_EQ(MenuText(menu), "{{2071 2024} {2074 2143} {} {2060 {}}}");
    DestroyMenu(menu);

    // Without a table nothing of that kind is removed.
    HMENU bare = MakeMenu("{{2071 21803} {2070}}");
    CLumioMenuBar({.kind = CLumioMenuBar::kViewerMenu}).PrepareMenu(bare);
    EXPECT_EQ(MenuText(bare), "{{2071 21803} {2070}}");
    DestroyMenu(bare);
}

TEST_F(MenuBar, placeholdersReceiveThePlugInCommandsOfTheirKind)
{
    TestCommandTable table;
    table.kindPositions = {0, 1};
    table.commands = {{u"Frame it", 2548, 1, false},
                      {u"Hidden one", 2549, 1, true},
                      {u"Send away", 2550, 2, false},
                      {u"Toolbar only", 2551, 4, false},
                      {u"Tint", 2552, 1, false}};
    TestPaneTable panes;
    panes.items = {{u"Pane extra", 2600, 1, false}, {u"Second pane", 2601, 2, false}};
    HMENU menu = MakeMenu("{{2024 {2400 {2401 2158}} {2402 2158} 2030} {2143 2159} {} {}}");
    CLumioMenuBar({.commands = &table, .paneExtensions = &panes, .kind = CLumioMenuBar::kBrowserMenu})
        .PrepareMenu(menu);
    // The first nested sub-menu ending with 2158, depth first; the other keeps its placeholder.
    EXPECT_EQ(MenuText(menu), "{{2024 {2400 {2401 - 2548 2552 2600}} {2402 2158} 2030} {2143 - 2550 2601} {} {}}");
    EXPECT_EQ(TextOf(menu, 2548), "Frame it");
    EXPECT_EQ(TextOf(menu, 2600), "Pane extra");
    DestroyMenu(menu);

    // The viewer kind takes no plug-in commands.
    HMENU viewer = MakeMenu("{{{2401 2158}} {2159}}");
    CLumioMenuBar({.commands = &table, .kind = CLumioMenuBar::kViewerMenu}).PrepareMenu(viewer);
    EXPECT_EQ(MenuText(viewer), "{{{2401 2158}} {2159}}");
    DestroyMenu(viewer);
}

TEST_F(MenuBar, anEmptyTableAddsNoSeparatorAndAMenuWithoutPlaceholdersReceivesNothing)
{
    TestCommandTable empty;
    empty.kindPositions = {0, 1};
    HMENU menu = MakeMenu("{{{2401 2158}} {2143 2159}}");
    CLumioMenuBar({.commands = &empty, .kind = CLumioMenuBar::kBrowserMenu}).PrepareMenu(menu);
    EXPECT_EQ(MenuText(menu), "{{{2401}} {2143}}");
    DestroyMenu(menu);

    TestCommandTable full;
    full.kindPositions = {0, 1};
    full.commands = {{u"One", 2548, 1, false}, {u"Two", 2549, 2, false}};
    HMENU without = MakeMenu("{{{2401 2157}} {2143}}");
    CLumioMenuBar({.commands = &full, .kind = CLumioMenuBar::kBrowserMenu}).PrepareMenu(without);
    EXPECT_EQ(MenuText(without), "{{{2401 2157}} {2143}}");
    DestroyMenu(without);

    // A position of -1 skips its step.
    full.kindPositions = {-1, -1};
    HMENU skipped = MakeMenu("{{{2401 2158}} {2143 2159}}");
    CLumioMenuBar({.commands = &full, .kind = CLumioMenuBar::kBrowserMenu}).PrepareMenu(skipped);
    EXPECT_EQ(MenuText(skipped), "{{{2401 2158}} {2143 2159}}");
    DestroyMenu(skipped);
}

TEST_F(MenuBar, backColourFollowsTheStyle)
{
    SelectColorScheme(kColorSchemeLight);
    CLumioMenuBar bar({});
    EXPECT_EQ(bar.GetStyle(), 2);
    EXPECT_EQ(bar.GetBackColor(), GetSchemeColor<136>());
    bar.SetStyle(0);
    EXPECT_EQ(bar.GetBackColor(), GetSchemeColor<134>());
    bar.SetStyle(1);
    EXPECT_EQ(bar.GetBackColor(), GetSchemeColor<135>());
    bar.SetStyle(3);
    EXPECT_EQ(bar.GetBackColor(), CLR_INVALID);
    bar.SetStyle(-1);
    EXPECT_EQ(bar.GetBackColor(), CLR_INVALID);
}
} // namespace

} // namespace menu_bar_test
