// The kit's workspace: where its sections lie in the registry, the keyboard
// manager's saved shortcuts by frame, and the managers made once.
#include "Platform/dock/Workspace.h"

#include "Platform/win32/Registry.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace workspace_test {

namespace
{
class Workspace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("workspace");
        ASSERT_FALSE(dir.empty());
        ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
        win32::CloseRegistryHives();
        win::test::InitGui();
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        std::filesystem::remove_all(dir);
    }
    static std::vector<ACCEL> Entries(HACCEL table)
    {
        std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
        CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
        return entries;
    }
    std::string dir;
};

TEST_F(Workspace, itsSectionsLieBelowTheRootAndTheBase)
{
    CBCGPWorkspace workspace;
    EXPECT_EQ(CBCGPWorkspace::GetWorkspace(), &workspace);
    workspace.SetRegistryRoot(u"Software\\Vor Systems\\Lumio");
    EXPECT_EQ(workspace.GetRegSectionPath(u"Browser"), CString(u"Software\\Vor Systems\\Lumio\\Browser"));
    ASSERT_TRUE(workspace.SetRegistryBase(u"120\\en\\Workspace"));
    EXPECT_EQ(workspace.GetRegSectionPath(u"Browser"), CString(u"Software\\Vor Systems\\Lumio\\120\\en\\Workspace\\Browser"));
    EXPECT_EQ(workspace.GetRegSectionPath(), CString(u"Software\\Vor Systems\\Lumio\\120\\en\\Workspace"));
    for (const char16_t* bad : {u"120\\\\Workspace", u"\\120", u"120\\"})
        EXPECT_FALSE(workspace.SetRegistryBase(bad)) << "an empty step";
    EXPECT_EQ(workspace.GetRegistryBase(), CString(u"120\\en\\Workspace")) << "kept";

    EXPECT_EQ(GetKeyboardManager(), nullptr);
    ASSERT_TRUE(workspace.InitKeyboardManager());
    CBCGPKeyboardManager* keyboard = GetKeyboardManager();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(workspace.InitKeyboardManager());
    EXPECT_EQ(GetKeyboardManager(), keyboard) << "made once";
    ASSERT_TRUE(workspace.InitContextMenuManager());
    ASSERT_NE(GetContextMenuManager(), nullptr);
    EXPECT_FALSE(GetContextMenuManager()->AddMenu(u"None", 61234)) << "no such menu";
    EXPECT_EQ(GetContextMenuManager()->GetMenuByName(u"None"), nullptr);
    {
        CBCGPWorkspace second;
        EXPECT_EQ(CBCGPWorkspace::GetWorkspace(), &workspace) << "the first one stays the workspace";
    }
    EXPECT_NE(GetKeyboardManager(), nullptr);
}

TEST_F(Workspace, theKeyboardManagerKeepsEachFramesShortcuts)
{
    CBCGPWorkspace workspace;
    workspace.SetRegistryRoot(u"Software\\Vor Systems\\Lumio");
    workspace.SetRegistryBase(u"120\\en\\Workspace");
    workspace.InitKeyboardManager();
    CBCGPKeyboardManager* keyboard = GetKeyboardManager();
    const CString profile = workspace.GetRegSectionPath(u"Browser");
    EXPECT_EQ(keyboard->LoadAcceleratorState(profile.GetString(), 2), nullptr) << "nothing saved";

    ACCEL browser[] = {{FVIRTKEY | FCONTROL, 'N', 2024}, {FVIRTKEY | FCONTROL | FSHIFT, '1', 9500},
                       {FVIRTKEY, VK_F5, 2224}};
    ACCEL viewer[] = {{FVIRTKEY, VK_SPACE, 3001}};
    HACCEL browserTable = CreateAcceleratorTableW(browser, 3);
    HACCEL viewerTable = CreateAcceleratorTableW(viewer, 1);
    ASSERT_TRUE(keyboard->SaveAcceleratorState(profile.GetString(), 2, browserTable));
    ASSERT_TRUE(keyboard->SaveAcceleratorState(profile.GetString(), 3, viewerTable));
    HACCEL loaded = keyboard->LoadAcceleratorState(profile.GetString(), 2);
    ASSERT_NE(loaded, nullptr);
    const std::vector<ACCEL> back = Entries(loaded);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ(back[i].fVirt, browser[i].fVirt) << i;
        EXPECT_EQ(back[i].key, browser[i].key) << i;
        EXPECT_EQ(back[i].cmd, browser[i].cmd) << i;
    }
    DestroyAcceleratorTable(loaded);
    HACCEL other = keyboard->LoadAcceleratorState(profile.GetString(), 3);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Entries(other).size(), 1u) << "each frame its own";
    DestroyAcceleratorTable(other);

    // No table: what was saved goes.
    ASSERT_TRUE(keyboard->SaveAcceleratorState(profile.GetString(), 2, nullptr));
    EXPECT_EQ(keyboard->LoadAcceleratorState(profile.GetString(), 2), nullptr);
    DestroyAcceleratorTable(browserTable);
    DestroyAcceleratorTable(viewerTable);
}
} // namespace

} // namespace workspace_test
