#include "ManagerTestSupport.h"

#include "Platform/windows/Dialog.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

namespace loading_window_test {

using namespace plugintest;

namespace
{
std::u16string ItemText(HWND dialog, int id)
{
    WCHAR text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}
} // namespace

TEST_F(ManagerTest, theLoadingWindowNamesTheFileBeingLoadedAndOnlyWhenNotSilent)
{
    win::test::InitGui();
    std::string error;
    std::vector<BYTE> bytes =
        win::CompileResourceFile(std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/PlugIns.lrc", error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string file = root + "/PlugIns.lrs";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    HINSTANCE texts = win::LoadResourceModule(file);
    ASSERT_NE(texts, nullptr);
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    Install(folder, Variant("tiff"), "ID_Tiff.lpx");

    // Silent: libraries are loaded, no window is made.
    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_FALSE(Loaded().empty());
        EXPECT_EQ(GetPlugInHostBlock().loadingWindow, nullptr);
    }
    DeleteRegistryTree(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY u"\\InfoCache");
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, PLUGIN_SETTINGS_KEY u"\\InfoCache");

    CPlugInManager pm;
    pm.SetProgramFolder(U(program).c_str());
    PlugInHostInfo info;
    info.resourceModule = texts;
    info.productName = u"Lumio";
    info.silent = 0;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_DECODERS);
    HWND window = static_cast<HWND>(GetPlugInHostBlock().loadingWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(ItemText(window, 6722), u"Lumio is looking for new plug-ins. Loading:");
    // The last file loaded, in the order of the lower-cased names.
    EXPECT_EQ(ItemText(window, 6728), u"ID_Tiff.lpx");
    EXPECT_EQ(ItemText(window, 6727), U(folder + "/"));
    pm.CloseLoadingWindow();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetPlugInHostBlock().loadingWindow, nullptr);
    pm.Close();
    win::FreeResourceModule(texts);
    GetPlugInHostBlock().silent = 0;
}

} // namespace loading_window_test
