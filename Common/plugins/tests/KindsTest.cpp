#include "Common/foundation/SettingsKey.h"
#include "ManagerTestSupport.h"

#include <cstring>

namespace kinds_test {

using namespace plugintest;

namespace
{
template <class Kind> void Describe(Kind& p, const std::string& file)
{
    Point(p, file);
    p.fileSize = 99;
    p.fileTime = {1, 2};
}
} // namespace

TEST_F(PlugInTest, anArchivePlugInCopiesItsFormatsAndKeepsThemThroughTheCache)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\InfoCache\\AMP");
    AM_PlugIn loaded;
    Describe(loaded, Variant("kinds"));
    ASSERT_EQ(loaded.Load(), PLUGIN_LOADED);
    ASSERT_NE(loaded.Info(), nullptr);
    ASSERT_EQ(loaded.Info()->formatList.size(), 1u);
    const AMP_FormatInfo& f = loaded.Info()->formatList[0];
    EXPECT_EQ(f.formatId, 0x50495Au);
    EXPECT_EQ(std::memcmp(f.extensions, "zip\0ZIPX\0", 10), 0);
    EXPECT_STREQ(f.label, "zip label");
    ASSERT_TRUE(loaded.SaveInfoToCache(key));
    loaded.Unload();

    AM_PlugIn cached;
    Describe(cached, Variant("kinds"));
    ASSERT_TRUE(cached.LoadInfoFromCache(key));
    const AMP_FormatInfo& g = cached.Info()->formatList[0];
    EXPECT_EQ(g.formatId, f.formatId);
    EXPECT_EQ(g.color, f.color);
    EXPECT_EQ(std::memcmp(g.extensions, "zip\0ZIPX\0", 10), 0);
    EXPECT_STREQ(g.label, "zip label");
    EXPECT_EQ(cached.module, nullptr);

    // The parameter block is asked for twice: its size, then the block.
    uint32_t size = 0;
    EXPECT_EQ(cached.GetDefaultAddParams(0x50495A, &size, nullptr), -5);
    EXPECT_EQ(size, 8u);
    uint8_t block[8] = {};
    EXPECT_EQ(cached.GetDefaultAddParams(0x50495A, &size, block), 0);
    EXPECT_EQ(block[7], 7);
    // No stepwise extraction: -7, and the whole entry in one call works.
    EXPECT_EQ(cached.FileDecodeStart(nullptr, nullptr, nullptr, nullptr), AMP_MISSING);
    EXPECT_EQ(cached.FileDecode(nullptr, nullptr, nullptr), 0);
}

TEST_F(PlugInTest, aDevicePlugInPassesMinusOneToItsDialogAndItsFixedRecords)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\InfoCache\\DCP");
    DC_PlugIn device;
    Describe(device, Variant("kinds"));
    ASSERT_EQ(device.Load(), PLUGIN_LOADED);
    ASSERT_EQ(device.Info()->deviceList.size(), 2u);
    EXPECT_STREQ(device.Info()->deviceList[1].name, "Second camera");
    EXPECT_EQ(device.ShowPlugInDialog(nullptr), 0);
    Controls controls(Variant("kinds"));
    EXPECT_EQ(controls.Get<int32_t (*)()>("TestDialogValue")(), -1);
    LPX_HANDLE k = nullptr;
    EXPECT_EQ(device.Connect(&k), 0);
    EXPECT_EQ(k, reinterpret_cast<LPX_HANDLE>(100));
    void* dir = nullptr;
    EXPECT_EQ(device.GetDirInfo(k, &dir), 0);
    EXPECT_EQ(dir, reinterpret_cast<void*>(10)); // the request (1, 0)
    // A device plug-in without the picture-taking entries loads all the same.
    EXPECT_EQ(device.BoundEntry(DC_PlugIn::TakePicture), nullptr);
    ASSERT_TRUE(device.SaveInfoToCache(key));

    DC_PlugIn cached;
    Describe(cached, Variant("kinds"));
    ASSERT_TRUE(cached.LoadInfoFromCache(key));
    ASSERT_EQ(cached.Info()->deviceList.size(), 2u);
    EXPECT_EQ(std::memcmp(cached.Info()->deviceList.data(), device.Info()->deviceList.data(), 2 * 52), 0);
}

TEST_F(PlugInTest, aShortCommandRecordIsReadAtItsOwnSizeAndZeroFilled)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\InfoCache\\CXP");
    CX_PlugIn command;
    Describe(command, Variant("kinds"));
    ASSERT_EQ(command.Load(), PLUGIN_LOADED);
    ASSERT_EQ(command.Info()->commandList.size(), 2u);
    const CXP_CommandInfo& full = command.Info()->commandList[0];
    const CXP_CommandInfo& shorter = command.Info()->commandList[1];
    EXPECT_EQ(full.data[271], 0xAB);
    EXPECT_EQ(shorter.flags, 0u);
    EXPECT_EQ(shorter.data[231], 0xAB);
    for (int i = 232; i < 272; ++i)
        ASSERT_EQ(shorter.data[i], 0) << i;
    int32_t result = 0;
    EXPECT_EQ(command.InvokeCommand(nullptr, &result), 0);
    EXPECT_EQ(result, 5);
    ASSERT_TRUE(command.SaveInfoToCache(key));

    CX_PlugIn cached;
    Describe(cached, Variant("kinds"));
    ASSERT_TRUE(cached.LoadInfoFromCache(key));
    ASSERT_EQ(cached.Info()->commandList.size(), 2u);
    EXPECT_EQ(std::memcmp(cached.Info()->commandList.data(), command.Info()->commandList.data(), 2 * 276), 0);
}

TEST_F(PlugInTest, paneRecordsKeepTheirOwnSizesThroughTheCache)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\InfoCache\\PXP");
    PX_PlugIn pane;
    Describe(pane, Variant("kinds"));
    ASSERT_EQ(pane.Load(), PLUGIN_LOADED);
    ASSERT_EQ(pane.Info()->paneRecords.size(), 2u);
    EXPECT_EQ(pane.Info()->paneRecords[0].size(), 12u);
    EXPECT_EQ(pane.Info()->paneRecords[1].size(), 8u);
    EXPECT_STREQ(pane.Info()->info.name, "Mini panes");
    EXPECT_EQ(pane.Info()->info.iconIndex, 2);
    ASSERT_TRUE(pane.SaveInfoToCache(key));

    PX_PlugIn cached;
    Describe(cached, Variant("kinds"));
    ASSERT_TRUE(cached.LoadInfoFromCache(key));
    ASSERT_EQ(cached.Info()->paneRecords.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(cached.Info()->paneRecords[i], pane.Info()->paneRecords[i]);
    EXPECT_EQ(cached.Info()->info.paneCount, 2);
    EXPECT_EQ(cached.Info()->paneList[0]->size, 12u);
    EXPECT_EQ(cached.Info()->info.value1, 7u);
    EXPECT_EQ(cached.Info()->info.value2, 8u);
    WCHAR text[64];
    cached.GetListText(2, text, 64);
    EXPECT_EQ(std::u16string(text), u"Mini panes");
    text[0] = u'#';
    text[1] = 0;
    cached.GetListText(3, text, 64);
    EXPECT_EQ(std::u16string(text), u"#"); // no format column for panes

    // A pane record cut inside the cached value fails the whole read.
    DWORD size = 0;
    key.QueryValue(pane.path, nullptr, &size);
    std::vector<BYTE> bytes(size);
    key.QueryValue(pane.path, bytes.data(), &size);
    bytes.resize(bytes.size() - 3);
    key.SetBinary(pane.path, bytes.data(), static_cast<DWORD>(bytes.size()));
    PX_PlugIn damaged;
    Describe(damaged, Variant("kinds"));
    EXPECT_FALSE(damaged.LoadInfoFromCache(key));
    EXPECT_EQ(damaged.Info(), nullptr);
}

TEST_F(PlugInTest, eachKindRefusesALibraryWithoutItsRequiredEntries)
{
    struct Case
    {
        const char* what;
        std::function<int()> load;
    };
    PX_PlugIn pane;
    Describe(pane, Variant("pane_without_start"));
    AM_PlugIn archive;
    Describe(archive, Variant("bmp"));
    DC_PlugIn device;
    Describe(device, Variant("bmp"));
    CX_PlugIn command;
    Describe(command, Variant("pane_without_start"));
    const Case cases[] = {
        {"a pane without PXP_StartPane", [&] { return pane.Load(); }},
        {"a decoder as an archive", [&] { return archive.Load(); }},
        {"a decoder as a device", [&] { return device.Load(); }},
        {"a pane as a command", [&] { return command.Load(); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.load(), PLUGIN_MISSING_ENTRY) << c.what;
    EXPECT_EQ(pane.module, nullptr);
    // Calls through such objects answer the kinds' unusable codes.
    EXPECT_EQ(pane.StartPane(nullptr), PXP_UNUSABLE);
    EXPECT_EQ(archive.OpenArchive(nullptr, nullptr), AMP_UNUSABLE);
    EXPECT_EQ(device.Connect(nullptr), DCP_UNUSABLE);
    int32_t r = 0;
    EXPECT_EQ(command.InvokeCommand(nullptr, &r), CXP_UNUSABLE);
}

TEST_F(PlugInTest, aFaultInsideEachKindGivesThatKindsCodeAfterTheFaultReaction)
{
    AM_PlugIn archive;
    DC_PlugIn device;
    CX_PlugIn command;
    PX_PlugIn pane;
    Describe(archive, Variant("faults"));
    Describe(device, Variant("faults"));
    Describe(command, Variant("faults"));
    Describe(pane, Variant("faults"));
    struct Case
    {
        const char* what;
        std::function<int32_t()> call;
        int32_t code;
        PlugIn* plugIn;
    };
    LPX_HANDLE handle = nullptr;
    int32_t result = 0;
    const Case cases[] = {
        {"archive", [&] { return archive.OpenArchive(nullptr, &handle); }, AMP_UNUSABLE, &archive},
        {"device", [&] { return device.Connect(&handle); }, DCP_UNUSABLE, &device},
        {"command", [&] { return command.InvokeCommand(nullptr, &result); }, CXP_UNUSABLE, &command},
        {"pane", [&] { return pane.StartPane(nullptr); }, PXP_UNUSABLE, &pane},
    };
    faultDialogAnswer = IDOK; // disable until the program ends
    int dialogs = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.call(), c.code) << c.what;
        EXPECT_EQ(c.plugIn->flags.load() & PIF_USABLE, 0) << c.what;
        EXPECT_EQ(c.plugIn->module, nullptr) << c.what;
        std::lock_guard<std::mutex> g(shown.m);
        EXPECT_EQ(shown.faultDialogs, ++dialogs) << c.what;
    }
    // Disabled now: refused without another call into the library.
    EXPECT_EQ(command.InvokeCommand(nullptr, &result), CXP_UNUSABLE);
    std::lock_guard<std::mutex> g(shown.m);
    EXPECT_EQ(shown.faultDialogs, 4);
}

TEST_F(PlugInTest, theArchiveListShowsItsFormatsAndFolder)
{
    AM_PlugIn archive;
    Describe(archive, Variant("kinds"));
    ASSERT_EQ(archive.Load(), PLUGIN_LOADED);
    WCHAR text[MAX_PATH]; // the folder column holds a whole path
    archive.GetListText(3, text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), u"ZIP");
    archive.GetListText(4, text, MAX_PATH);
    EXPECT_EQ(N(text), std::string(LUMIO_TEST_PLUGIN_DIR) + "/variants");
    archive.GetListText(2, text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), u"Mini archive");
}

} // namespace kinds_test
