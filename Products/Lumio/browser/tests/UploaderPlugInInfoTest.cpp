// The uploader plug-in record: the catalogue's version text read into the
// offered version, the rules between it and the installed one as a table,
// the info-only switch, and the installed version read from the version
// record of a loaded command plug-in (the probe, stamped 1.0.0.1) but not
// from a file the plug-in manager has not loaded.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/UploaderPlugInInfo.h"

namespace uploader_plugin_info_test
{
using namespace shelltest;
using Version = CUploaderPlugInInfo::Version;

// Each row: the catalogue's version text and the installed version; what
// the record then says.
TEST(UploaderPlugInInfo, itsVersionRulesFollowTheCataloguesTextAndTheInstalledFile)
{
    struct Case
    {
        const char16_t* text;
        Version installed;
        Version offered;
        bool any, same, current, update, installable;
    };
    const Case cases[] = {
        // "100": any version; nothing offered.
        {u"100", {0, 0, 0}, {0, 0, 0}, true, true, false, false, true},
        {u"100", {4, 2, 0}, {0, 0, 0}, true, false, true, false, false},
        // Two numbers: no offered version.
        {u"2.1", {0, 0, 0}, {0, 0, 0}, false, true, false, false, false},
        {u"2.1", {2, 1, 0}, {0, 0, 0}, false, false, false, false, false},
        // A fourth part is not read, nor kept of the file.
        {u"2.1.0.5", {2, 1, 0}, {2, 1, 0}, false, true, true, false, false},
        // Newer installed than offered: an update all the same.
        {u"2.9.0", {3, 0, 0}, {2, 9, 0}, false, false, false, true, false},
        {u" 1. 2. 3", {0, 0, 0}, {1, 2, 3}, false, false, false, false, true},
        {u"", {0, 0, 0}, {0, 0, 0}, false, true, false, false, false},
        {u"1.x.3", {1, 0, 0}, {0, 0, 0}, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        CUploaderPlugInInfo info;
        info.TakeCatalogueVersion(c.text);
        info.InstalledVersion = c.installed;
        const std::string what = N(std::u16string(c.text));
        EXPECT_EQ(info.OfferedVersion, c.offered) << what;
        EXPECT_EQ(info.AnyVersion != 0, c.any) << what;
        EXPECT_EQ(info.IsSameVersion(), c.same) << what;
        EXPECT_EQ(info.IsCurrent(), c.current) << what;
        EXPECT_EQ(info.IsUpdateAvailable(), c.update) << what;
        EXPECT_EQ(info.IsInstallable(), c.installable) << what;
    }
    struct InfoOnly
    {
        const char16_t* text;
        int32_t flag;
    };
    for (const InfoOnly& c : {InfoOnly{u"TRUE", 1}, InfoOnly{u"true", 1}, InfoOnly{u"True", 1}, InfoOnly{u"yes", 0},
                              InfoOnly{u"1", 0}, InfoOnly{u"", 0}})
    {
        CUploaderPlugInInfo info;
        info.TakeInfoOnly(c.text);
        EXPECT_EQ(info.IsInfoOnly, c.flag) << N(std::u16string(c.text));
    }
}

class UploaderPlugIns : public ShellTest
{
protected:
    void TearDown() override
    {
        // The process's manager back on the installed plug-ins.
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        GetPlugInManager().SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
        GetPlugInManager().ScanPlugIns(PLUGIN_ALL_KINDS);
        ShellTest::TearDown();
    }
};

// The probe command plug-in loaded by the manager: its file's version; the
// same file under another name, not loaded, gives none.
TEST_F(UploaderPlugIns, theInstalledVersionComesFromTheLoadedPlugInsFile)
{
    const std::string folder = Path("program/PlugIns");
    fs::create_directories(folder);
    fs::copy_file(std::string(LUMIO_BROWSER_TEST_PLUGIN_DIR) + "/command_probe.lpx", folder + "/command_probe.lpx");
    CPlugInManager& manager = GetPlugInManager();
    manager.SetProgramFolder(W(Path("program")).c_str());
    PlugInHostInfo host;
    host.productName = u"Lumio";
    host.silent = 1;
    manager.Initialize(host);
    manager.ScanPlugIns(PLUGIN_COMMANDS);
    fs::copy_file(folder + "/command_probe.lpx", folder + "/other_probe.lpx");

    CUploaderPlugInInfo info;
    info.Name = u"COMMAND_PROBE.lpx";
    info.TakeCatalogueVersion(u"1.0.0");
    ASSERT_TRUE(info.ReadInstalledVersion());
    EXPECT_EQ(info.InstalledVersion, (Version{1, 0, 0})) << "the first three parts of 1.0.0.1";
    EXPECT_TRUE(info.IsCurrent());

    CUploaderPlugInInfo unloaded;
    unloaded.Name = u"other_probe.lpx";
    unloaded.InstalledVersion = {9, 9, 9};
    EXPECT_FALSE(unloaded.ReadInstalledVersion());
    EXPECT_EQ(unloaded.InstalledVersion, (Version{9, 9, 9})) << "kept as it was";

    // The browser options keep the uploader the user ran last.
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    EXPECT_EQ(N(store.GetBrowserOptions().Lock()->GetDefaultUploader().GetString()), "");
    store.GetBrowserOptions().Lock()->SetDefaultUploader(CString(u"command_probe.lpx"));
    EXPECT_EQ(N(store.GetBrowserOptions().Lock()->GetDefaultUploader().GetString()), "command_probe.lpx");
}
} // namespace uploader_plugin_info_test
