// The program's tool bars: the process-wide list, the background by style,
// and the reset of the default buttons (feature switches, the online print
// plug-ins' buttons, texts and drop-down menus from the command strings).
#include "OptionsTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/AppInfo.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/VorToolbarLabel.h"
#include "Platform/win32/Registry.h"

namespace lumio_tool_bar_test {

namespace
{
using optionstest::OptionsTest;

class TestCommandTable : public IPlugInCommandTable
{
public:
    std::vector<PlugInMenuCommand> commands;
    bool IsPlugInLoaded(const std::u16string&, int) const override { return false; }
    int GetSelectorPosition(int) const override { return -1; }
    int GetKindPosition(int) const override { return -1; }
    std::vector<PlugInMenuCommand> GetCommands() const override { return commands; }
};

class LumioToolBar : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 600, 100, nullptr, nullptr));
        ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
        ASSERT_TRUE(other.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE801));
        bar.MoveWindow(0, 0, 600, 30);
        other.MoveWindow(0, 40, 600, 30);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        other.DestroyWindow();
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
        OptionsTest::TearDown();
    }
    static void SetPrintPlugIns(const std::u16string& list)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_COMPANY_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, LUMIO_ONLINE_PRINT_PLUGINS, 0, REG_SZ, reinterpret_cast<const BYTE*>(list.c_str()),
                       static_cast<DWORD>((list.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    static void SetDefaults(CLumioToolBar& target, std::initializer_list<UINT> commands)
    {
        target.RemoveAllButtons();
        for (UINT command : commands)
        {
            if (command == 0)
                target.InsertSeparator();
            else
                target.InsertButton(CBCGPToolbarButton(command, 0, u"plain"));
        }
        target.SetDefaultButtons();
    }
    static std::vector<UINT> Commands(const CLumioToolBar& target)
    {
        std::vector<UINT> out;
        for (int i = 0; i < target.GetCount(); ++i)
            out.push_back(target.GetButton(i)->IsSeparator() ? 0 : target.GetButton(i)->m_nID);
        return out;
    }
    CWnd frame;
    CLumioToolBar bar;
    CLumioToolBar other;
};

constexpr UINT kMenuOnly = static_cast<UINT>(-1);

TEST_F(LumioToolBar, backColourFollowsTheStyleWithEntry137ForOthers)
{
    SelectColorScheme(kColorSchemeLight);
    EXPECT_EQ(bar.GetBackColor(), GetSchemeColor<136>());
    const struct
    {
        int style;
        COLORREF color;
    } cases[] = {{0, GetSchemeColor<134>()}, {1, GetSchemeColor<135>()}, {2, GetSchemeColor<136>()},
                 {3, GetSchemeColor<137>()}, {-1, GetSchemeColor<137>()}};
    for (const auto& c : cases)
    {
        bar.SetStyle(c.style);
        EXPECT_EQ(bar.GetBackColor(), c.color) << c.style;
    }
}

TEST_F(LumioToolBar, buttonsOfACommandAreFoundOnEveryLiveBar)
{
    bar.InsertButton(CBCGPToolbarButton(2022, 0, u"Up"));
    bar.InsertButton(CBCGPToolbarButton(2024, 0, u"New"));
    other.InsertSeparator();
    other.InsertButton(CBCGPToolbarButton(2022, 1, u"Up too"));
    std::vector<CBCGPToolbarButton*> found{nullptr};
    EXPECT_EQ(CLumioToolBar::FindButtonsByCommand(0, found), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(CLumioToolBar::FindButtonsByCommand(2022, found), 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], bar.GetButton(0));
    EXPECT_EQ(found[1], other.GetButton(1));
    EXPECT_EQ(CLumioToolBar::FindButtonsByCommand(2030, found), 0);
    {
        CLumioToolBar gone;
        EXPECT_EQ(CLumioToolBar::AllToolBars().back(), &gone);
    }
    EXPECT_EQ(CLumioToolBar::AllToolBars().back(), &other) << "a bar leaves the list when it ends";
}

TEST_F(LumioToolBar, aResetDropsTheButtonsOfSwitchedOffFeatures)
{
    const struct
    {
        std::vector<int> off;
        std::vector<UINT> expected;
    } cases[] = {
        {{}, {2403, 2169, 2859, 21784, 2024}},
        {{48}, {2169, 2859, 21784, 2024}},
        {{59, 66}, {2403, 21784, 2024}},
        {{26, 48, 59, 66}, {2024}},
        {{1, 2, 3}, {2403, 2169, 2859, 21784, 2024}},
    };
    for (const auto& c : cases)
    {
        ResetFeatures();
        for (int feature : c.off)
            SetFeatureAvailable(feature, 0);
        SetDefaults(bar, {2403, 2169, 2859, 21784, 2024});
        bar.RestoreOriginalState();
        std::vector<UINT> commands = Commands(bar);
        // 2403 becomes a menu-only button through its string: compare by position.
        for (UINT& command : commands)
            if (command == kMenuOnly)
                command = 2403;
        EXPECT_EQ(commands, c.expected) << c.off.size();
    }
}

TEST_F(LumioToolBar, onlinePrintPlugInsGetButtonsAfterThePrintButton)
{
    TestCommandTable table;
    table.commands = {{u"Print online", 2560, 4, false, u"/opt/lumio/PlugIns/px_print.LPX"},
                      {u"Hidden", 2561, 4, true, u"/opt/lumio/PlugIns/PX_Print.lpx"},
                      {u"Snapfish", 2562, 4, false, u"/opt/lumio/PlugIns/CX_Snap"},
                      {u"Not listed", 2563, 4, false, u"/opt/lumio/PlugIns/Other.lpx"},
                      {u"No model", 2564, 4, false, u"/opt/lumio/PlugIns/PX_Print.lpx"},
                      {u"A menu command", 2565, 1, false, u"/opt/lumio/PlugIns/PX_Print.lpx"}};
    bar.SetCommandTable(&table);
    // The models: buttons of those commands on another program bar.
    other.InsertButton(CBCGPToolbarButton(2560, 3, u"Print it online"));
    other.InsertButton(CBCGPToolbarButton(2562, 7, u"Snap", /*userImage=*/TRUE));
    other.InsertButton(CBCGPToolbarButton(2563, 1, u"Other"));
    other.InsertButton(CBCGPToolbarButton(2565, 1, u"Menu one"));
    SetPrintPlugIns(u"PX_Print.lpx;Snap, ,");

    SetDefaults(bar, {2024, 2106, 0, 2022});
    bar.RestoreOriginalState();
    EXPECT_EQ(Commands(bar), (std::vector<UINT>{2024, 2106, 2560, 2562, 0, 2022}));
    EXPECT_TRUE(bar.IsChanged());
    const CBCGPToolbarButton* printOnline = bar.GetButton(2);
    EXPECT_EQ(printOnline->m_strText, CString(u"Print it online"));
    EXPECT_EQ(printOnline->m_iImage, 3);
    const CBCGPToolbarButton* snap = bar.GetButton(3);
    EXPECT_TRUE(snap->m_bUserButton);
    EXPECT_EQ(snap->m_iUserImage, 7);

    // A command already on the bar is not inserted again.
    SetDefaults(bar, {2106, 2562});
    bar.RestoreOriginalState();
    EXPECT_EQ(Commands(bar), (std::vector<UINT>{2106, 2560, 2562}));

    // Without the print button, or without the value, nothing comes in.
    SetDefaults(bar, {2024, 2022});
    bar.RestoreOriginalState();
    EXPECT_EQ(Commands(bar), (std::vector<UINT>{2024, 2022}));
    EXPECT_FALSE(bar.IsChanged());
    SetPrintPlugIns(u"");
    SetDefaults(bar, {2106});
    bar.RestoreOriginalState();
    EXPECT_EQ(Commands(bar), (std::vector<UINT>{2106}));
}

TEST_F(LumioToolBar, commandStringsGiveTextsFlagsAndMenus)
{
    SetDefaults(bar, {2106, 2062, 2088, 2030});
    bar.RestoreOriginalState();
    const CBCGPToolbarButton* print = bar.GetButton(0);
    EXPECT_EQ(print->m_strText, CString(u"Print"));
    EXPECT_TRUE(print->m_bText);
    EXPECT_TRUE(print->m_bImage);
    EXPECT_EQ(print->m_hMenu, nullptr);

    const CBCGPToolbarButton* view = bar.GetButton(1);
    EXPECT_EQ(view->m_strText, CString(u"View"));
    EXPECT_EQ(view->m_nID, kMenuOnly) << "a drop-down button is a menu only";
    ASSERT_NE(view->m_hMenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(view->m_hMenu), 3);
    EXPECT_EQ(GetMenuItemID(view->m_hMenu, 0), 2009u);

    const CBCGPToolbarButton* histogram = bar.GetButton(2);
    EXPECT_EQ(histogram->m_nID, 2088u) << "a split button keeps its command";
    EXPECT_FALSE(histogram->m_bImage);
    ASSERT_NE(histogram->m_hMenu, nullptr);
    EXPECT_EQ(GetMenuItemID(histogram->m_hMenu, 1), 2090u);

    const CBCGPToolbarButton* exit = bar.GetButton(3);
    EXPECT_EQ(exit->m_strText, CString(u"plain")) << "a command without a string keeps its text";
    EXPECT_FALSE(exit->m_bText);

    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + dir + "'");
    const win::test::Image image = win::test::RenderWindow(frame.m_hWnd);
    EXPECT_GT(image.width, 0);
    win::test::SavePng(image, dir + "/toolbar-reset.png");
}
} // namespace

namespace
{
// The saved buttons come back as their own classes (a label stays a label),
// and the online print plug-ins' buttons are inserted again after the load.
TEST_F(LumioToolBar, aSavedBarComesBackWithItsLabelAndThePlugInButtonsAgain)
{
    TestCommandTable table;
    table.commands = {{u"Print online", 2560, 4, false, u"/opt/lumio/PlugIns/px_print.LPX"}};
    bar.SetCommandTable(&table);
    other.InsertButton(CBCGPToolbarButton(2560, 3, u"Print it online"));
    SetPrintPlugIns(u"PX_Print.lpx");

    bar.RemoveAllButtons();
    bar.InsertButton(CVorToolbarLabel(2300, u"Zoom:"));
    bar.InsertButton(CBCGPToolbarButton(2106, 1, u"Print"));
    bar.InsertSeparator();
    bar.InsertButton(CBCGPToolbarButton(2024, 4, u"New", /*userImage=*/TRUE));
    const std::u16string profile = u"Software\\Vor Systems\\Lumio\\120\\en\\Workspace\\Test";
    ASSERT_TRUE(bar.SaveState(profile.c_str()));

    // Another bar of the same id reads it (the plug-in button joins after Print).
    bar.RemoveAllButtons();
    EXPECT_FALSE(bar.LoadState(u"Software\\Vor Systems\\Lumio\\nothing saved"));
    EXPECT_EQ(bar.GetCount(), 0) << "nothing saved changes nothing";
    ASSERT_TRUE(bar.LoadState(profile.c_str()));
    EXPECT_EQ(Commands(bar), (std::vector<UINT>{2300, 2106, 2560, 0, 2024}));
    auto* label = dynamic_cast<CVorToolbarLabel*>(bar.GetButton(0));
    ASSERT_NE(label, nullptr) << "restored by its class";
    EXPECT_EQ(label->m_strText, CString(u"Zoom:"));
    EXPECT_TRUE(label->m_bText);
    EXPECT_TRUE(bar.GetButton(3)->IsSeparator());
    EXPECT_TRUE(bar.GetButton(4)->m_bUserButton);
    EXPECT_EQ(bar.GetButton(4)->m_iUserImage, 4);
    EXPECT_EQ(SendMessageW(bar.m_hWnd, TB_BUTTONCOUNT, 0, 0), 5) << "the control shows them";

    // A damaged state is refused whole.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (profile + u"\\BCGToolBar-59392").c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const BYTE damaged[] = {9, 0, 0, 0, 0xFF, 0xFF, 1, 2};
    RegSetValueExW(key, u"Buttons", 0, REG_BINARY, damaged, sizeof damaged);
    RegCloseKey(key);
    EXPECT_FALSE(bar.LoadState(profile.c_str()));
    EXPECT_EQ(bar.GetCount(), 5);
}
} // namespace

} // namespace lumio_tool_bar_test
