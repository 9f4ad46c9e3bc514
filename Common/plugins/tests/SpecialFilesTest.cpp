#include "ManagerTestSupport.h"

#include <cstring>

namespace special_files_test {

using namespace plugintest;

TEST_F(ManagerTest, theFileVersionIsReadFromTheFileWithoutLoadingIt)
{
    PlugInFileVersion v;
    ASSERT_TRUE(GetPlugInFileVersion(U(Variant("bmp")).c_str(), v));
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.build, 0);
    EXPECT_EQ(v.revision, 45);
    ASSERT_TRUE(GetPlugInFileVersion(U(Variant("crate_new")).c_str(), v));
    EXPECT_EQ(v.build, 1);
    EXPECT_TRUE(trace.empty());

    // Files without a version, and files that are no libraries at all.
    const std::string text = root + "/text.lpx", cut = root + "/cut.lpx", header = root + "/header.lpx";
    WriteFile(text, "not a library");
    std::string bytes;
    {
        std::ifstream in(Variant("bmp"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    // A header whose section table points far beyond the file.
    std::string bad = bytes.substr(0, 64);
    std::memset(bad.data() + 40, 0x7F, 8);
    WriteFile(header, bad);
    const std::string paths[] = {Variant("bmp_plain"), text, cut, header, root + "/missing.lpx", root};
    for (const std::string& p : paths)
    {
        v.major = 9;
        EXPECT_FALSE(GetPlugInFileVersion(U(p).c_str(), v)) << p;
        EXPECT_EQ(v.major, 0) << p;
    }
}

TEST_F(ManagerTest, theObsoleteCabinetArchiveIsKnownByNameAndVersion)
{
    struct Case
    {
        const char* variant;
        const char* name;
        bool obsolete;
    };
    const Case cases[] = {
        {"crate_old", "AM_Crate.LPX", true},  {"crate_old", "am_crate.lpx", true},
        {"crate_new", "AM_Crate.LPX", false}, {"crate_newer", "AM_Crate.LPX", false},
        {"crate_old", "AM_Other.LPX", false}, {"bmp_plain", "AM_Crate.LPX", false},
    };
    for (const Case& c : cases)
    {
        std::string path = Install(root + "/" + c.variant, Variant(c.variant), c.name);
        EXPECT_EQ(IsObsoleteCratePlugIn(U(path).c_str()), c.obsolete) << c.variant << " " << c.name;
        std::filesystem::remove(path);
    }
}

TEST_F(ManagerTest, probesAnswerForThisPlatform)
{
    // Components of another system answer absent whatever the registry says.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Apple Computer, Inc.\\QuickTime", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE version[4] = {0, 0, 0, 7};
    RegSetValueExW(key, u"Version", 0, REG_BINARY, version, 4);
    RegCloseKey(key);
    EXPECT_EQ(IsQuickTime6OrLater(), 0);
    EXPECT_EQ(IsDirectX9OrLater(), 0);
    EXPECT_FALSE(IsWindows98());
    EXPECT_FALSE(IsWindowsXP());

    struct Case
    {
        std::vector<const char16_t*> subKeys;
        int expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{u"6.50", u"8.54"}, 1},
        {{u"9.00"}, 0},
        {{u"7.00"}, 1},
        {{u"8.99"}, 0},
        {{u"6.50"}, 0},
    };
    for (const Case& c : cases)
    {
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AFPL Ghostscript");
        EXPECT_EQ(IsGhostscript7Or8Installed(), 0);
        for (const char16_t* name : c.subKeys)
        {
            std::u16string path = std::u16string(u"SOFTWARE\\AFPL Ghostscript\\") + name;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        if (!c.subKeys.empty())
        {
            EXPECT_EQ(IsGhostscript7Or8Installed(), c.expected) << N(c.subKeys.back());
        }
    }
}

TEST_F(ManagerTest, readFileExactlyReadsWholeCountsAndNeverCreatesAFile)
{
    const std::string file = root + "/data.bin";
    WriteFile(file, "0123456789");
    char buffer[16] = {};
    EXPECT_EQ(ReadFileExactly(U(file).c_str(), buffer, 10), 1);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(ReadFileExactly(U(file).c_str(), buffer, 4), 1);
    EXPECT_EQ(ReadFileExactly(U(file).c_str(), buffer, 11), -1);
    const std::string missing = root + "/missing.bin";
    EXPECT_EQ(ReadFileExactly(U(missing).c_str(), buffer, 1), -1);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(ReadFileExactly(U(root).c_str(), buffer, 1), -1);
}

TEST_F(ManagerTest, theRawDecoderFileIsKnownByNameAndItsFolderCanBeAskedFor)
{
    EXPECT_FALSE(IsRawDecoderPlugIn(nullptr));
    EXPECT_FALSE(IsNegFileEncoderPlugIn(nullptr));
    const std::string rawFolder = root + "/raw";
    Install(rawFolder, Variant("raw"), "id_sensor.LPX");
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    SetLegacyFolderSetting(rawFolder);
    CPlugInManager& pm = GetPlugInManager();
    WCHAR found[MAX_PATH];
    EXPECT_FALSE(GetRawDecoderFolder(found));
    Start(pm);
    ASSERT_EQ(pm.decoderTable.GetCount(), 2);
    EXPECT_TRUE(GetRawDecoderFolder(found));
    EXPECT_EQ(std::u16string(found), U(rawFolder));
    // Disabled or not, it is still found.
    pm.DisablePlugInsByFileName(RAW_DECODER_FILE);
    EXPECT_TRUE(GetRawDecoderFolder(found));
    int raw = 0;
    for (int i = 0; i < pm.decoderTable.GetCount(); ++i)
        raw += IsRawDecoderPlugIn(pm.decoderTable.GetAt(i)) ? 1 : 0;
    EXPECT_EQ(raw, 1);
    pm.Close();
    EXPECT_FALSE(GetRawDecoderFolder(found));
}

} // namespace special_files_test
