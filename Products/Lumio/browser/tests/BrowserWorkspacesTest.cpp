// The browse frame's workspaces in this process, offscreen, on a registry of
// its own: a layout saved under a name (the panes shown, floating, auto-hidden
// and tabbed, the main tool bar's buttons, the shortcuts) comes back when it
// is loaded; the predefined workspace is made the first time and loaded the
// next; reset goes back to the language's default workspace.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/TabbedControlBar.h"
#include "Platform/dock/Workspace.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppInfo.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <set>

namespace browser_workspaces_test
{
using namespace shelltest;
using F = CBrowserFrame;

// A missing key, a missing value, a value that is not REG_SZ and one too long for the buffer all
// come back as an empty string, so a caller cannot tell them apart from a value stored empty.
std::u16string ReadProductText(const WCHAR* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[128] = {};
    // The size offered is one WCHAR less than the zeroed array, so the text stays terminated even
    // when the value was stored without its final null. Longer data makes the query fail, and the
    // result is then empty.
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : std::u16string();
}

// What a layout is made of, as the user sees it.
struct Layout
{
    // The sets hold pane toggle ids and do not exclude each other: a pane that floats and is
    // visible is in both shown and floating.
    std::set<UINT> shown, floating, autoHidden, tabbed;
    // Command ids in tool bar order, with 0 standing for a separator.
    std::vector<UINT> buttons;
    // The modifier flags are not kept, so Ctrl+Q and a plain Q for the same command would compare
    // equal.
    std::vector<std::pair<WORD, WORD>> keys; // key, command
    bool operator==(const Layout&) const = default;
};

// Gives a layout as one line, so that a failed comparison shows what differs. Only the number of
// buttons goes in: two layouts with the same count but other buttons or another order describe
// alike, though operator== tells them apart. A shortcut reads as key>command, so F5 (116) for
// command 2224 gives "116>2224".
std::string Describe(const Layout& l)
{
    auto set = [](const std::set<UINT>& s) {
        std::string out;
        for (UINT id : s)
            out += " " + std::to_string(id);
        return out;
    };
    std::string keys;
    for (const auto& [key, command] : l.keys)
        keys += " " + std::to_string(key) + ">" + std::to_string(command);
    return "shown" + set(l.shown) + " | floating" + set(l.floating) + " | auto-hidden" + set(l.autoHidden) +
           " | tabbed" + set(l.tabbed) + " | buttons " + std::to_string(l.buttons.size()) + " | keys" + keys;
}

class BrowserWorkspaces : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        App();
        workspace = CBCGPWorkspace::GetWorkspace();
        // A fatal assertion here ends SetUp and keeps the test body from running, so the tests can
        // use the workspace pointer and the language without checking them again.
        ASSERT_NE(workspace, nullptr);
        const ProductDescription* product = GetLumioApp()->GetProductDescription();
        ASSERT_NE(product, nullptr);
        language = product->languageCode.GetString();
        ASSERT_FALSE(language.empty());
        workspace->SetRegistryRoot(LUMIO_USER_KEY);
        // The shortcuts' keeper, as the program's start makes it.
        ASSERT_TRUE(workspace->InitKeyboardManager());
        // With a language code of "en" this would be 120\en\Workspace. The tests compare the
        // registry base with it after a save or a load, to see that the base was put back.
        working = u"120\\" + language + u"\\Workspace";
        ASSERT_TRUE(workspace->SetRegistryBase(working.c_str()));
        // Each message box is recorded and answered with OK, so no test waits for a user, and the
        // tests can check how many boxes came up and what they said.
        previousBoxes = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to be replaced before the fixture is
        // destroyed.
        win::SetMessageBoxAnswerer(previousBoxes);
        ShellTest::TearDown();
    }
    // Hands back a frame that is shown and has its folders pane visible, the state every test here
    // starts from. The checks are EXPECT because ASSERT can only be used in a function returning
    // void. The caller owns the frame and destroys its window at the end of the test.
    std::unique_ptr<CBrowserFrame> Make()
    {
        auto frame = std::make_unique<CBrowserFrame>(&store);
        EXPECT_TRUE(frame->Create());
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        MoveWindow(frame->GetSafeHwnd(), 0, 0, 1000, 700, TRUE);
        EXPECT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
        return frame;
    }
    // Reads the layout from the live panes, tool bar and accelerator table, not from the registry,
    // so a comparison shows what a load really did to the frame.
    static Layout LayoutOf(const CBrowserFrame& frame)
    {
        Layout l;
        // The range includes its last id, and ids for which the frame has no pane are passed over.
        for (UINT id = CBrowser::kFirstPaneToggle; id <= CBrowser::kLastPaneToggle; ++id)
            if (CLumioDockingControlBar* pane = frame.GetPane(id))
            {
                if (pane->IsVisible())
                    l.shown.insert(id);
                if (pane->IsFloating())
                    l.floating.insert(id);
                if (pane->IsAutoHideMode())
                    l.autoHidden.insert(id);
                if (pane->GetParentTabbedBar())
                    l.tabbed.insert(id);
            }
        if (CLumioToolBar* bar = frame.GetMainToolBar())
            for (int i = 0; i < bar->GetCount(); ++i)
                l.buttons.push_back(bar->GetButton(i)->IsSeparator() ? 0 : bar->GetButton(i)->m_nID);
        // The cast is there to call GetAccelerators on a const frame; the table is only copied
        // from, not changed.
        CBrowserFrame& mutableFrame = const_cast<CBrowserFrame&>(frame);
        if (HACCEL table = mutableFrame.GetAccelerators())
        {
            // With no destination CopyAcceleratorTableW returns the number of entries, which sizes
            // the vector for the second call.
            std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
            CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
            for (const ACCEL& a : entries)
                l.keys.emplace_back(a.key, a.cmd);
        }
        return l;
    }
    // The message is handled before SendMessageW returns; the pump then lets posted work finish,
    // so that a test reads the settled layout.
    void Command(CBrowserFrame& frame, UINT id)
    {
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, id, 0);
        win::test::PumpUntilIdle();
    }
    CBCGPWorkspace* workspace = nullptr;
    std::u16string language, working;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousBoxes;
    // Frames keep to the test body and are given this object's address; as a member of the fixture
    // it outlives them.
    COptions store{CString(LUMIO_PRODUCT_KEY)};
};

// Saves a layout that differs from the start in each respect Layout records except tabbing,
// changes it all back, and loads it again. The comparison is with a snapshot taken just before the
// save.
TEST_F(BrowserWorkspaces, bringBackTheLayoutSavedUnderTheirName)
{
    auto frame = Make();
    // The user's layout: search shown, properties floating, the preview on
    // its strip, no folders; one button less; a shortcut of their own.
    frame->GetPane(F::kFolders)->ShowControlBar(FALSE, FALSE, FALSE);
    frame->GetPane(F::kSearch)->ShowControlBar(TRUE, FALSE, FALSE);
    CLumioDockingControlBar* properties = frame->GetPane(F::kProperties);
    properties->ShowControlBar(TRUE, FALSE, FALSE);
    ASSERT_TRUE(properties->FloatPane(RECT{300, 200, 520, 420}));
    CLumioDockingControlBar* preview = frame->GetPane(F::kPreview);
    preview->ShowControlBar(TRUE, FALSE, FALSE);
    ASSERT_TRUE(preview->SetAutoHideMode(TRUE));
    frame->GetMainToolBar()->RemoveButton(0);
    // Ctrl+Q and F5, which Describe shows as 81>2050 and 116>2224.
    const ACCEL own[] = {{FCONTROL | FVIRTKEY, 'Q', 2050}, {FVIRTKEY, VK_F5, 2224}};
    frame->SetAccelerators(own, 2);
    win::test::PumpUntilIdle();
    const Layout saved = LayoutOf(*frame);
    // Without these two checks a pane that never floated or never went to its strip would still
    // compare equal later, and the test would prove less than it says.
    ASSERT_TRUE(saved.floating.count(F::kProperties)) << Describe(saved);
    ASSERT_TRUE(saved.autoHidden.count(F::kPreview)) << Describe(saved);

    ASSERT_TRUE(frame->SaveWorkspace(u"Mine", /*tell=*/TRUE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), "The layout was saved as the workspace \"Mine\".");
    // The mask leaves only the icon bits, so the box's buttons do not matter to this check.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    // Were the base left at the named workspace, whatever is saved next through this workspace
    // object would be aimed at "Mine".
    EXPECT_EQ(N(workspace->GetRegistryBase().GetString()), N(working)) << "the automatic workspace again";

    // Everything changed back, then the workspace loaded.
    frame->ShowDefaultBars();
    properties->DockPane(RECT{0, 0, 200, 200});
    preview->SetAutoHideMode(FALSE);
    frame->GetPane(F::kSearch)->ShowControlBar(FALSE, FALSE, FALSE);
    frame->GetMainToolBar()->RestoreOriginalState();
    const ACCEL other[] = {{FVIRTKEY, VK_F2, 2032}};
    frame->SetAccelerators(other, 1);
    win::test::PumpUntilIdle();
    const Layout changed = LayoutOf(*frame);
    // If nothing had changed, a load that does nothing would pass the comparison below.
    ASSERT_NE(changed, saved) << Describe(changed);

    EXPECT_TRUE(frame->LoadWorkspace(u"Mine"));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Describe(LayoutOf(*frame)), Describe(saved));
    EXPECT_EQ(N(workspace->GetRegistryBase().GetString()), N(working));

    // A name without a key loads nothing and moves nothing.
    EXPECT_FALSE(frame->LoadWorkspace(u"Never saved"));
    win::test::PumpUntilIdle();
    // The frame still has the layout loaded from "Mine", so the failed load left no part of it
    // half changed.
    EXPECT_EQ(Describe(LayoutOf(*frame)), Describe(saved));
    DestroyWindow(frame->GetSafeHwnd());
}

// The menu's command id is 34000 plus the position of the workspace's key in registry enumeration.
// The test finds that position itself, because it depends on which other workspaces are stored.
TEST_F(BrowserWorkspaces, loadTheMenusWorkspaceByItsRegistryIndex)
{
    auto frame = Make();
    frame->GetPane(F::kSearch)->ShowControlBar(TRUE, FALSE, FALSE);
    ASSERT_TRUE(frame->SaveWorkspace(u"Searching", /*tell=*/FALSE));
    EXPECT_TRUE(boxes.empty());
    // Search is hidden after the save, so its return can only come from the loaded workspace.
    frame->GetPane(F::kSearch)->ShowControlBar(FALSE, FALSE, FALSE);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(frame->IsPaneVisible(F::kSearch));
    // The language's workspaces: the default one (kept at the first showing) and "Searching".
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, frame->GetWorkspaceKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    int index = -1;
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256] = {};
        // RegEnumKeyExW overwrites the length with that of the name found, so it is set again for
        // each key. 256 leaves room for the longest key name, 255 characters, and its null.
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (std::u16string(name) == u"Searching")
            index = static_cast<int>(i);
    }
    RegCloseKey(key);
    // An index of -1 would send 33999, a command outside the workspaces' range.
    ASSERT_GE(index, 0);
    // If "Searching" is the second key, its index is 1 and the command is 34001.
    Command(*frame, 34000 + static_cast<UINT>(index));
    EXPECT_TRUE(frame->IsPaneVisible(F::kSearch));
    EXPECT_EQ(N(ReadProductText(u"LastWorkspaceName")), "Searching");
    // An index past the end loads nothing.
    frame->GetPane(F::kSearch)->ShowControlBar(FALSE, FALSE, FALSE);
    // This stands for index 999, far beyond the workspaces stored here.
    Command(*frame, 34999);
    EXPECT_FALSE(frame->IsPaneVisible(F::kSearch));
    // Without feature 26 the menu's workspaces load nothing.
    SetFeatureAvailable(26, 0);
    // The same command loaded the workspace above, so the feature is the only thing that can make
    // it fail now.
    Command(*frame, 34000 + static_cast<UINT>(index));
    EXPECT_FALSE(frame->IsPaneVisible(F::kSearch));
    DestroyWindow(frame->GetSafeHwnd());
}

// Sends one command twice. The first time the key does not exist and the layout is made and
// stored; the second time the key is there and the stored layout is loaded.
TEST_F(BrowserWorkspaces, makeThePredefinedWorkspaceOnceThenLoadIt)
{
    auto frame = Make();
    const std::u16string key = frame->GetWorkspaceKey() + u"\\Predefined";
    HKEY probe = nullptr;
    // Proves that creating the frame has not already made the key; otherwise the first command
    // would take the loading path.
    ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS);
    Command(*frame, F::kPredefinedWorkspaceCommand);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS) << "made";
    RegCloseKey(probe);
    const Layout made = LayoutOf(*frame);
    // The whole set is compared, so a pane left open from the starting layout fails the test as
    // much as a missing one.
    EXPECT_EQ(made.shown, (std::set<UINT>{F::kFavourites, F::kFolders})) << Describe(made);
    EXPECT_TRUE(IsWindowVisible(frame->GetToolBar()));
    EXPECT_TRUE(boxes.empty()) << "made without a message";
    // The second time it is loaded: the panes shown since go again.
    frame->GetPane(F::kCategories)->ShowControlBar(TRUE, FALSE, FALSE);
    frame->GetPane(F::kSearch)->ShowControlBar(TRUE, FALSE, FALSE);
    win::test::PumpUntilIdle();
    Command(*frame, F::kPredefinedWorkspaceCommand);
    EXPECT_EQ(Describe(LayoutOf(*frame)), Describe(made));
    DestroyWindow(frame->GetSafeHwnd());
}

// The panes are changed both ways, some hidden and search shown, so reset must bring panes back as
// well as hide one.
TEST_F(BrowserWorkspaces, resetGoesBackToTheLanguagesDefaultWorkspace)
{
    auto frame = Make();
    const Layout first = LayoutOf(*frame); // kept as the default workspace at the first showing
    for (const UINT id : {F::kFolders, F::kPreview, F::kCategories, F::kFavourites})
        frame->GetPane(id)->ShowControlBar(FALSE, FALSE, FALSE);
    frame->GetPane(F::kSearch)->ShowControlBar(TRUE, FALSE, FALSE);
    win::test::PumpUntilIdle();
    ASSERT_NE(LayoutOf(*frame).shown, first.shown);
    // Both command ids must do the same. Search is shown again in each round so that the second
    // command also has something to undo.
    for (const UINT command : {F::kResetCommand, F::kResetAgainCommand})
    {
        frame->GetPane(F::kSearch)->ShowControlBar(TRUE, FALSE, FALSE);
        Command(*frame, command);
        EXPECT_EQ(LayoutOf(*frame).shown, first.shown) << command;
        EXPECT_EQ(N(ReadProductText(u"LastWorkspaceName")), "Default Workspace");
        // A value never written would read as an empty string, so "0" shows that reset stored it.
        EXPECT_EQ(N(ReadProductText(u"CalendarDefaultSize")), "0");
    }
    // Without feature 26 reset does nothing.
    SetFeatureAvailable(26, 0);
    frame->GetPane(F::kSearch)->ShowControlBar(TRUE, FALSE, FALSE);
    Command(*frame, F::kResetCommand);
    EXPECT_TRUE(frame->IsPaneVisible(F::kSearch));
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace browser_workspaces_test
