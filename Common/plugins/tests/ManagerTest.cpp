#include "ManagerTestSupport.h"
#include "Platform/win32/Files.h"

#include <cstring>
#include <future>
#include <thread>

namespace manager_test {

using namespace plugintest;

TEST_F(ManagerTest, aDuplicateFileNameResolvesToTheHigherVersion)
{
    const std::string b = root + "/b";
    const std::string installed = program + "/PlugIns";
    struct Case
    {
        const char* what;
        const char* inA;        // variant in the setting's folder "a"
        const char* inB;        // variant in the older setting's folder "b"
        const char* inProgram;  // variant in the installation's folder, or null
        std::string expected;   // folder of the copy that is examined
    };
    const Case cases[] = {
        {"higher version in the later folder", "bmp", "bmp_v12", nullptr, b},
        {"higher version in the earlier folder", "bmp_v12", "bmp", nullptr, folder},
        {"a version beats none", "bmp_plain", "bmp", nullptr, b},
        {"equal versions: the folder that sorts first", "bmp", "bmp", nullptr, folder},
        {"equal versions: the installation's copy first", "bmp", "bmp", "bmp", installed},
        {"a newer copy in a settings folder still wins", "bmp_v12", "bmp", "bmp", folder},
    };
    SetLegacyFolderSetting(b);
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(installed);
        Install(folder, Variant(c.inA), "ID_Dup.lpx");
        Install(b, Variant(c.inB), "id_dup.LPX");
        if (c.inProgram)
            Install(installed, Variant(c.inProgram), "ID_DUP.lpx");
        CPlugInManager pm;
        Start(pm);
        ASSERT_EQ(pm.decoderTable.GetCount(), 1) << c.what;
        std::string path = N(pm.decoderTable.GetAt(0)->path);
        EXPECT_EQ(path.substr(0, path.find_last_of('/')), c.expected) << c.what;
        EXPECT_EQ(pm.allPlugIns.GetCount(), 1) << c.what;
    }
}

TEST_F(ManagerTest, aSecondStartWithUnchangedFilesLoadsNoLibraryAndATouchedFileAloneReloads)
{
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    const std::string tiff = Install(folder, Variant("tiff"), "ID_Tiff.lpx");
    Install(folder, Variant("kinds"), "XX_Kinds.lpx");
    Install(folder, Variant("pcx"), "IDE_Pcx.lpx");
    Touch(tiff, 1700000000);

    std::set<std::string> firstLoads;
    int firstCount = 0;
    {
        CPlugInManager pm;
        Start(pm);
        auto loads = Loaded();
        firstLoads.insert(loads.begin(), loads.end());
        firstCount = pm.allPlugIns.GetCount();
        EXPECT_EQ(pm.newDecoders.GetCount(), 3);
    }
    EXPECT_EQ(firstLoads, (std::set<std::string>{"ID_Bmp.lpx", "ID_Tiff.lpx", "XX_Kinds.lpx", "IDE_Pcx.lpx"}));
    EXPECT_EQ(firstCount, 8); // 3 decoders, 1 encoder, archive, device, command, pane

    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_TRUE(Loaded().empty());
        EXPECT_EQ(pm.allPlugIns.GetCount(), firstCount);
        EXPECT_EQ(pm.newDecoders.GetCount(), 0);
        // The tables answer from the cached records alone.
        int index = -1;
        ID_PlugIn* d = pm.FindDecoderForExtension(u"tiff", &index);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FileName(), u"ID_Tiff.lpx");
        EXPECT_EQ(index, 0);
        EXPECT_EQ(d->module, nullptr);
        EXPECT_NE(pm.FindArchivePlugIn(u"ZIPX", nullptr), nullptr);
        EXPECT_TRUE(Loaded().empty());
    }

    Touch(tiff, 1700000100);
    {
        CPlugInManager pm;
        Start(pm);
        auto loads = Loaded();
        EXPECT_EQ(std::set<std::string>(loads.begin(), loads.end()), std::set<std::string>{"ID_Tiff.lpx"});
        EXPECT_EQ(pm.allPlugIns.GetCount(), firstCount);
        ASSERT_EQ(pm.newDecoders.GetCount(), 1);
        EXPECT_EQ(pm.newDecoders.GetAt(0)->FileName(), u"ID_Tiff.lpx");
    }
    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_TRUE(Loaded().empty());
    }
}

TEST_F(ManagerTest, orderValuesAfterAScanArePositionsForFormatKindsAndFixedForTheOthers)
{
    Install(folder, Variant("bmp"), "ID_C.lpx");
    Install(folder, Variant("tiff"), "ID_A.lpx");
    Install(folder, Variant("bmx"), "ID_B.lpx");
    Install(folder, Variant("pcx"), "ID_D.lpx");
    Install(folder, Variant("dng"), "IE_Dng.lpx");
    Install(folder, Variant("kinds"), "XX_Kinds.lpx");
    Install(folder, Variant("crate_new"), "AM_Second.lpx");
    CPlugInManager pm;
    Start(pm);

    auto positions = [](auto& table, const char* what) {
        for (int i = 0; i < table.GetCount(); ++i)
            EXPECT_EQ(table.GetAt(i)->orderValue, i) << what << " " << i;
    };
    auto fixed = [](auto& table, const char* what) {
        ASSERT_GT(table.GetCount(), 0) << what;
        for (int i = 0; i < table.GetCount(); ++i)
            EXPECT_EQ(table.GetAt(i)->orderValue, 0x8000) << what;
    };
    ASSERT_EQ(pm.decoderTable.GetCount(), 4);
    ASSERT_EQ(pm.encoderTable.GetCount(), 2);
    ASSERT_EQ(pm.archiveTable.GetCount(), 2);
    positions(pm.decoderTable, "decoders");
    positions(pm.encoderTable, "encoders");
    positions(pm.archiveTable, "archives");
    fixed(pm.deviceTable, "devices");
    fixed(pm.commandTable, "commands");
    fixed(pm.paneTable, "panes");
    // First seen, every decoder had the same order value: file names decide.
    const char16_t* expected[] = {u"ID_A.lpx", u"ID_B.lpx", u"ID_C.lpx", u"ID_D.lpx"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pm.decoderTable.GetAt(i)->FileName(), expected[i]);
}

TEST_F(ManagerTest, aKnownDecoderKeepsItsPositionAndANewOneComesLast)
{
    Install(folder, Variant("bmp"), "ID_B.lpx");
    Install(folder, Variant("tiff"), "ID_C.lpx");
    {
        CPlugInManager pm;
        Start(pm, PLUGIN_DECODERS);
        // The user moves ID_C first.
        pm.decoderTable.GetAt(0)->orderValue = 1;
        pm.decoderTable.GetAt(1)->orderValue = 0;
        pm.SaveAllPlugInInfo(PLUGIN_DECODERS);
    }
    Install(folder, Variant("raw"), "ID_A.lpx");
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS);
    ASSERT_EQ(pm.decoderTable.GetCount(), 3);
    const char16_t* expected[] = {u"ID_C.lpx", u"ID_B.lpx", u"ID_A.lpx"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pm.decoderTable.GetAt(i)->FileName(), expected[i]);
        EXPECT_EQ(pm.decoderTable.GetAt(i)->orderValue, i);
    }
}

TEST_F(ManagerTest, prioritiesFollowOrderValuesAlsoAfterARestart)
{
    Install(folder, Variant("bmp"), "ID_A.lpx");
    Install(folder, Variant("bmx"), "ID_B.lpx");
    {
        CPlugInManager pm;
        Start(pm);
        int index = -1;
        ID_PlugIn* first = pm.FindDecoderForExtension(u"BMP", &index);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->FileName(), u"ID_A.lpx");
        EXPECT_EQ(pm.IsDecodableExtension(u"bmp"), 0x504D42u);

        // What the settings sheet does when ID_B is moved up.
        ID_PlugIn* b = pm.decoderTable.GetAt(1);
        std::swap(pm.decoderTable.GetAt(0)->orderValue, b->orderValue);
        pm.decoderTable.Sort();
        EXPECT_EQ(pm.FindDecoderForExtension(u"bmp", &index), b);
        EXPECT_EQ(pm.IsDecodableExtension(u"bmp"), 0x584D42u);
        pm.SaveAllPlugInInfo(PLUGIN_DECODERS);
    }
    CPlugInManager pm;
    Start(pm);
    ID_PlugIn* first = pm.FindDecoderForExtension(u"bmp", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FileName(), u"ID_B.lpx");
}

TEST_F(ManagerTest, scanningTheSameMaskTwiceAddsNothing)
{
    Install(folder, Variant("pcx"), "IDE_Pcx.lpx");
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS | PLUGIN_ENCODERS);
    // One file that is both a decoder and an encoder: two objects.
    EXPECT_EQ(pm.decoderTable.GetCount(), 1);
    EXPECT_EQ(pm.encoderTable.GetCount(), 1);
    EXPECT_EQ(pm.allPlugIns.GetCount(), 2);
    EXPECT_EQ(pm.ScanPlugIns(PLUGIN_DECODERS | PLUGIN_ENCODERS), 0);
    EXPECT_EQ(pm.allPlugIns.GetCount(), 2);
    // The other kinds, later, after a second Initialize.
    Install(folder, Variant("kinds"), "XX_Kinds.lpx");
    PlugInHostInfo info;
    info.silent = 1;
    pm.Initialize(info);
    EXPECT_EQ(pm.ScanPlugIns(0x33), 4);
    EXPECT_EQ(pm.decoderTable.GetCount(), 1);
}

TEST_F(ManagerTest, aFileThatIsNoPlugInOfAKindIsRememberedAsSuch)
{
    Install(folder, Variant("dng"), "IE_Dng.lpx");
    {
        CPlugInManager pm;
        Start(pm, PLUGIN_DECODERS);
        EXPECT_EQ(pm.allPlugIns.GetCount(), 0);
        EXPECT_EQ(Loaded().count("IE_Dng.lpx"), 1u);
    }
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS);
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ManagerTest, aFileThatFailsToLoadIsTriedAgainAtEveryStart)
{
    Install(folder, PlugInFile("init_fails"), "ID_Refuses.lpx");
    for (int start = 0; start < 2; ++start)
    {
        CPlugInManager pm;
        Start(pm, PLUGIN_DECODERS);
        EXPECT_EQ(pm.decoderTable.GetCount(), 0);
        EXPECT_EQ(Loaded().count("ID_Refuses.lpx"), 1u) << start;
    }
    CSettingsKey cache(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY u"\\InfoCache\\IDP");
    DWORD size = 0;
    EXPECT_NE(cache.QueryValue(U(folder + "/ID_Refuses.lpx").c_str(), nullptr, &size), ERROR_SUCCESS);
}

TEST_F(ManagerTest, cacheRecordsAreNamedByTheFullPathAndTheVersionIsWrittenOnce)
{
    const std::string bmp = Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    CPlugInManager pm;
    Start(pm);
    CSettingsKey cache(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                       PLUGIN_SETTINGS_KEY u"\\InfoCache\\IDP");
    DWORD size = 0;
    EXPECT_EQ(cache.QueryValue(U(bmp).c_str(), nullptr, &size), ERROR_SUCCESS);
    EXPECT_GT(size, 20u);
    // Every kind examined has its record, even those the file is not.
    CSettingsKey panes(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                       PLUGIN_SETTINGS_KEY u"\\InfoCache\\PXP");
    EXPECT_EQ(panes.QueryValue(U(bmp).c_str(), nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 20u);

    CSettingsKey version(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY u"\\ID_Bmp");
    char text[32] = {};
    DWORD bytes = sizeof text;
    ASSERT_EQ(version.QueryValueNarrow(u"version", text, &bytes), ERROR_SUCCESS);
    EXPECT_STREQ(text, "1.0.0.0045");
}

TEST_F(ManagerTest, recordsGoPerUserWhenTheMachineHiveRefusesWrites)
{
    const std::string bmp = Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
    Reopen();
    {
        CPlugInManager pm;
        Start(pm);
        ASSERT_EQ(pm.decoderTable.GetCount(), 1);
    }
    CSettingsKey user(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY u"\\InfoCache\\IDP");
    DWORD size = 0;
    EXPECT_EQ(user.QueryValue(U(bmp).c_str(), nullptr, &size), ERROR_SUCCESS);
    CPlugInManager pm;
    Start(pm);
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ManagerTest, settingsFoldersThatOthersCanChangeAreNotSearched)
{
    struct Case
    {
        mode_t mode;
        bool searched;
    };
    const Case cases[] = {{0755, true}, {0700, true}, {0775, false}, {0777, false}, {0757, false}};
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    for (const Case& c : cases)
    {
        ::chmod(folder.c_str(), c.mode);
        CPlugInManager pm;
        Start(pm);
        EXPECT_EQ(pm.decoderTable.GetCount(), c.searched ? 1 : 0) << std::oct << c.mode;
    }
    ::chmod(folder.c_str(), 0755);
    if (::geteuid() == 0)
    {
        // Owned by another user.
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        CPlugInManager pm;
        Start(pm);
        EXPECT_EQ(pm.decoderTable.GetCount(), 0);
    }
}

TEST_F(ManagerTest, theInstallationsFolderIsSearchedWithoutAnySetting)
{
    CSettingsKey(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY).DeleteValue(u"PIFolderV2");
    Install(program + "/PlugIns", Variant("bmp"), "ID_Bmp.lpx");
    Install(program, Variant("tiff"), "ID_Tiff.lpx");
    CPlugInManager pm;
    Start(pm);
    EXPECT_EQ(pm.decoderTable.GetCount(), 2);
    WCHAR buffer[MAX_PATH];
    pm.GetPlugInFolder(buffer);
    EXPECT_EQ(std::u16string(buffer), U(program + "/"));
}

TEST_F(ManagerTest, processPlugInFileFindsABareNameInThePlugInFolders)
{
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    CPlugInManager pm;
    Start(pm, PLUGIN_ENCODERS);
    EXPECT_TRUE(pm.ProcessPlugInFile(PLUGIN_DECODERS, u"id_bmp.LPX"));
    ASSERT_EQ(pm.decoderTable.GetCount(), 1);
    EXPECT_EQ(N(pm.decoderTable.GetAt(0)->path), folder + "/ID_Bmp.lpx");
    // Known already: nothing added, and the application loads it instead.
    EXPECT_FALSE(pm.ProcessPlugInFile(PLUGIN_DECODERS, u"ID_Bmp.lpx"));
    EXPECT_EQ(pm.LoadPlugInByFileName(u"ID_BMP.lpx"), 0);
    EXPECT_EQ(pm.decoderTable.GetAt(0)->loaded.load(), 1);
    // Names in no folder, and paths of nothing.
    EXPECT_FALSE(pm.ProcessPlugInFile(PLUGIN_DECODERS, u"ID_None.lpx"));
    EXPECT_FALSE(pm.ProcessPlugInFile(PLUGIN_DECODERS, U(root + "/nowhere/ID_None.lpx").c_str()));
    EXPECT_FALSE(pm.ProcessPlugInFile(PLUGIN_DECODERS, u"*.lpx"));
    EXPECT_EQ(pm.LoadPlugInByFileName(u"ID_None.lpx"), -1);
}

TEST_F(ManagerTest, aRetiredFileIsInvisibleAndItsRecordsAreGone)
{
    const std::string pcx = Install(folder, Variant("pcx"), "IDE_Pcx.lpx");
    CPlugInManager pm;
    Start(pm);
    ASSERT_NE(pm.FindDecoderForExtension(u"pcx", nullptr), nullptr);
    EXPECT_TRUE(pm.RetirePlugInFile(PLUGIN_DECODERS | PLUGIN_ENCODERS, u"idE_pcx.lpx"));
    EXPECT_EQ(pm.FindDecoderForExtension(u"pcx", nullptr), nullptr);
    EXPECT_EQ(pm.FindEncodersForExtension(u"pcx", nullptr), nullptr);
    DecoderTable snapshot;
    pm.CopyDecoderPlugIns(snapshot);
    EXPECT_EQ(snapshot.GetCount(), 0);
    EXPECT_EQ(pm.decoderTable.GetCount(), 1);
    CSettingsKey decoders(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                          PLUGIN_SETTINGS_KEY u"\\InfoCache\\IDP");
    DWORD size = 0;
    EXPECT_NE(decoders.QueryValue(U(pcx).c_str(), nullptr, &size), ERROR_SUCCESS);
    EXPECT_FALSE(pm.RetirePlugInFile(PLUGIN_ALL_KINDS, u"ID_Other.lpx"));
}

// The snapshots the lookups keep between calls follow every change made
// between two lookups: an added file, an order value moved without a sort,
// a retired file, the manager closed, on the thread that changed the table
// and on one that kept its snapshot across the change.
TEST_F(ManagerTest, keptSnapshotsFollowEveryChangeBetweenTwoLookups)
{
    Install(folder, Variant("bmp"), "ID_A.lpx");
    Install(folder, Variant("kinds"), "XX_Kinds.lpx");
    const std::string b = Install(root + "/later", Variant("bmx"), "ID_B.lpx");
    auto pm = std::make_unique<CPlugInManager>();
    Start(*pm);
    ID_PlugIn* first = pm->FindDecoderForExtension(u"bmp", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FileName(), u"ID_A.lpx");
    const PlugInSnapshotPtr<ID_PlugIn> before = pm->KeptDecoderPlugIns();
    EXPECT_EQ(pm->KeptDecoderPlugIns(), before) << "an unchanged table keeps its snapshot";
    const int decodersBefore = before->GetCount();
    EXPECT_TRUE(pm->IsArchiveExtension(u"zip"));

    // A second thread keeps its own snapshot across a change on this one.
    constexpr uint32_t kSecondBitmapFormat = 0x584D42u; // the added file's format
    std::promise<ID_PlugIn*> firstAnswer, secondAnswer;
    std::promise<void> changed;
    std::thread reader([&] {
        firstAnswer.set_value(pm->FindDecoderPlugIn(kSecondBitmapFormat, nullptr));
        changed.get_future().wait();
        secondAnswer.set_value(pm->FindDecoderPlugIn(kSecondBitmapFormat, nullptr));
    });
    EXPECT_EQ(firstAnswer.get_future().get(), nullptr);

    // A file added.
    const bool processed = pm->ProcessPlugInFile(PLUGIN_ALL_KINDS, U(b).c_str());
    ID_PlugIn* added = pm->FindDecoderPlugIn(kSecondBitmapFormat, nullptr);
    changed.set_value();
    ID_PlugIn* seenByReader = secondAnswer.get_future().get();
    reader.join();
    ASSERT_TRUE(processed);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FileName(), u"ID_B.lpx");
    EXPECT_EQ(seenByReader, added);
    EXPECT_EQ(pm->KeptDecoderPlugIns()->GetCount(), decodersBefore + 1);
    EXPECT_EQ(before->GetCount(), decodersBefore) << "a snapshot held stays as it was made";
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), first);

    // The user's order moved, the table not sorted again: the order values
    // alone decide.
    std::swap(first->orderValue, added->orderValue);
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), added);
    std::swap(first->orderValue, added->orderValue);
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), first);

    // Renumbered: the new file keeps its place after the first.
    pm->RenumberPlugInOrder();
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), first);

    // Retired files.
    EXPECT_TRUE(pm->RetirePlugInFile(PLUGIN_ALL_KINDS, u"ID_A.lpx"));
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), added);
    EXPECT_TRUE(pm->RetirePlugInFile(PLUGIN_ALL_KINDS, u"XX_Kinds.lpx"));
    EXPECT_FALSE(pm->IsArchiveExtension(u"zip"));

    // Closed, and a new manager (perhaps at the same address) on one file.
    pm->Close();
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), nullptr);
    EXPECT_EQ(pm->KeptDecoderPlugIns()->GetCount(), 0);
    pm.reset();
    std::filesystem::remove(folder + "/ID_A.lpx");
    std::filesystem::remove(folder + "/XX_Kinds.lpx");
    pm = std::make_unique<CPlugInManager>();
    Start(*pm);
    EXPECT_EQ(pm->FindDecoderForExtension(u"bmp", nullptr), nullptr);
    EXPECT_FALSE(pm->IsArchiveExtension(u"zip"));
    Install(folder, Variant("bmp"), "ID_A.lpx");
    ASSERT_TRUE(pm->ProcessPlugInFile(PLUGIN_ALL_KINDS, u"ID_A.lpx"));
    ID_PlugIn* again = pm->FindDecoderForExtension(u"bmp", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FileName(), u"ID_A.lpx");
}

TEST_F(ManagerTest, disablingByFileNameSurvivesARestartAndSupersededFilesAreSwitchedOff)
{
    Install(folder, Variant("bmp"), "ID_Old.lpx");
    Install(folder, Variant("bmx"), "ID_Raw2.lpx");
    Install(folder, Variant("tiff"), "ID_Tiff.lpx");
    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_TRUE(pm.DisablePlugInsByFileName(u"id_tiff.lpx"));
        EXPECT_FALSE(pm.CanDecodeExtension(u"tif"));
        const SupersededPlugIn pairs[] = {{u"ID_Old.lpx", u"ID_Missing.lpx"}, {u"", nullptr}};
        pm.DisableSupersededPlugIns(pairs);
        EXPECT_EQ(pm.FindDecoderForExtension(u"bmp", nullptr)->FileName(), u"ID_Old.lpx");
        const SupersededPlugIn present[] = {{u"ID_Old.lpx", u"id_raw2.lpx"}, {u"", nullptr}};
        pm.DisableSupersededPlugIns(present);
        EXPECT_EQ(pm.FindDecoderForExtension(u"bmp", nullptr)->FileName(), u"ID_Raw2.lpx");
    }
    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_FALSE(pm.CanDecodeExtension(u"tif"));
        EXPECT_EQ(pm.FindDecoderForExtension(u"bmp", nullptr)->FileName(), u"ID_Raw2.lpx");
        EXPECT_TRUE(pm.EnablePlugInsByFileName(u"ID_TIFF.lpx"));
    }
    CPlugInManager pm;
    Start(pm);
    EXPECT_TRUE(pm.CanDecodeExtension(u"tif"));
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ManagerTest, theOldCabinetArchiveIsSkipped)
{
    struct Case
    {
        const char* variant;
        bool scanned;
    };
    const Case cases[] = {{"crate_old", false}, {"crate_new", true}, {"crate_newer", true}};
    for (const Case& c : cases)
    {
        Install(folder, Variant(c.variant), "am_crate.lpx");
        CPlugInManager pm;
        Start(pm);
        EXPECT_EQ(pm.archiveTable.GetCount(), c.scanned ? 1 : 0) << c.variant;
        EXPECT_EQ(Loaded().empty(), !c.scanned) << c.variant;
    }
}

TEST_F(ManagerTest, platformStatesRefreshTheMediaAndPostScriptDecoders)
{
    Install(folder, Variant("bmp"), "ID_Clip.LPX");
    Install(folder, Variant("tiff"), "ID_Glyph.LPX");
    CSettingsKey settings(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                          PLUGIN_SETTINGS_KEY);
    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_EQ(Loaded().count("ID_Clip.LPX"), 6u);
        EXPECT_EQ(settings.GetDWORD(u"LAST-QT-STATE", 77), 0u);
        EXPECT_EQ(settings.GetDWORD(u"LAST-DX-STATE", 77), 0u);
        EXPECT_EQ(settings.GetDWORD(u"LAST-GS-STATE", 77), 77u);
    }
    {
        CPlugInManager pm;
        Start(pm);
        EXPECT_TRUE(Loaded().empty());
    }
    // Ghostscript 8.54 appears: the PostScript decoder alone is examined again.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AFPL Ghostscript\\8.54", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    {
        CPlugInManager pm;
        Start(pm);
        auto loads = Loaded();
        EXPECT_EQ(std::set<std::string>(loads.begin(), loads.end()), std::set<std::string>{"ID_Glyph.LPX"});
        EXPECT_EQ(settings.GetDWORD(u"LAST-GS-STATE", 77), 1u);
    }
    CPlugInManager pm;
    Start(pm);
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ManagerTest, closeDeletesEveryObjectAndUnloadsItsLibrary)
{
    Install(folder, Variant("bmp"), "IDE_VorStd.lpx");
    CPlugInManager pm;
    Start(pm);
    ASSERT_EQ(pm.LoadPlugInByFileName(STANDARD_DECODER_FILE), 0);
    trace.clear();
    pm.Close();
    EXPECT_EQ(pm.decoderTable.GetCount(), 0);
    EXPECT_EQ(pm.allPlugIns.GetCount(), 0);
    std::lock_guard<std::mutex> g(shown.m);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], "PIM: Unloading IDE_VorStd.lpx\n");
}

TEST_F(ManagerTest, lookupsOnOtherThreadsWorkOnSnapshotsWhileFilesAreAdded)
{
    const char* variants[] = {"bmp", "tiff", "pcx", "raw", "bmx", "kinds", "dng", "qoi_encoder"};
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(Install(folder, Variant(variants[i]), "ID_" + std::to_string(i) + ".lpx"));
    CPlugInManager pm;
    Start(pm, 0);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done.load())
            {
                ID_PlugIn* d = pm.FindDecoderForExtension(u"tif", nullptr);
                if (d && d->FileName() != u"ID_1.lpx")
                    ++wrong;
                DecoderTable snapshot;
                pm.CopyDecoderPlugIns(snapshot);
                for (int i = 1; i < snapshot.GetCount(); ++i)
                    if (PlugInOrderLess(*snapshot.GetAt(i), *snapshot.GetAt(i - 1)))
                        ++wrong;
                PlugInTable all;
                pm.CopyAllPlugIns(all);
            }
        });
    for (const std::string& f : files)
        pm.ProcessPlugInFile(PLUGIN_ALL_KINDS, U(f).c_str());
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pm.decoderTable.GetCount(), 5);
    EXPECT_EQ(pm.encoderTable.GetCount(), 4);
    EXPECT_EQ(pm.allPlugIns.GetCount(), 13);
}

TEST_F(ManagerTest, renumberingWhileOtherThreadsLookUpDecodersKeepsEveryAnswer)
{
    Install(folder, Variant("bmp"), "ID_A.lpx");
    Install(folder, Variant("bmx"), "ID_B.lpx");
    Install(folder, Variant("tiff"), "ID_C.lpx");
    CPlugInManager pm;
    Start(pm);
    ASSERT_EQ(pm.decoderTable.GetCount(), 3);
    // The user's order, before any thread looks: ID_B, ID_A, ID_C, with
    // gaps that renumbering closes.
    ID_PlugIn* a = pm.FindDecoderForExtension(u"bmp", nullptr);
    ID_PlugIn* c = pm.FindDecoderForExtension(u"tif", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(a->FileName(), u"ID_A.lpx");
    ID_PlugIn* b = nullptr;
    for (int i = 0; i < pm.decoderTable.GetCount(); ++i)
        if (pm.decoderTable.GetAt(i)->FileName() == u"ID_B.lpx")
            b = pm.decoderTable.GetAt(i);
    ASSERT_NE(b, nullptr);
    b->orderValue = 10;
    a->orderValue = 20;
    c->orderValue = 30;
    ASSERT_EQ(pm.FindDecoderForExtension(u"bmp", nullptr), b);

    constexpr int kReaders = 3;
    constexpr int kRenumberings = 200;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> started{0};
    std::promise<void> allStarted;
    std::vector<int> lookups(kReaders, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t)
        readers.emplace_back([&, t] {
            bool first = true;
            while (first || !done.load())
            {
                if (pm.FindDecoderForExtension(u"bmp", nullptr) != b)
                    ++wrong;
                if (pm.FindDecoderForExtension(u"tif", nullptr) != c)
                    ++wrong;
                PlugInTable all;
                pm.CopyAllPlugIns(all);
                ++lookups[static_cast<std::size_t>(t)];
                if (first && started.fetch_add(1) + 1 == kReaders)
                    allStarted.set_value();
                first = false;
            }
        });
    allStarted.get_future().wait();
    for (int i = 0; i < kRenumberings; ++i)
        pm.RenumberPlugInOrder();
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kReaders; ++t)
        EXPECT_GT(lookups[static_cast<std::size_t>(t)], 0) << t;
    EXPECT_EQ(b->orderValue, 0);
    EXPECT_EQ(a->orderValue, 1);
    EXPECT_EQ(c->orderValue, 2);
    EXPECT_EQ(pm.FindDecoderForExtension(u"bmp", nullptr), b);
}

TEST_F(ManagerTest, theStandardPlugInBesideTheProgramIsFoundCachedAndLoaded)
{
    // The program's folder is the one that holds "PlugIns".
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    program = installed.substr(0, installed.find_last_of('/'));
    CSettingsKey(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY).DeleteValue(u"PIFolderV2");
    {
        CPlugInManager pm;
        Start(pm);
        ID_PlugIn* jpeg = pm.FindDecoderForExtension(u"JPG", nullptr);
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(jpeg->FileName(), STANDARD_DECODER_FILE);
        EXPECT_NE(pm.FindDecoderForExtension(u"png", nullptr), nullptr);
    }
    CPlugInManager pm;
    Start(pm);
    EXPECT_TRUE(Loaded().empty());
    ASSERT_EQ(pm.LoadPlugInByFileName(STANDARD_DECODER_FILE), 0);
    ID_PlugIn* jpeg = pm.FindDecoderForExtension(u"jpeg", nullptr);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->loaded.load(), 1);
    // A picture in memory reaches the loaded standard decoder; bytes that are
    // no picture reach nobody.
    IDP_OpenRecord memory{};
    memory.flags = IDP_OPEN_NOT_A_FILE;
    memory.data = "not a picture at all";
    memory.size = 20;
    EXPECT_EQ(pm.FindDecoderForFile(&memory, nullptr, nullptr, false), nullptr);
}

TEST_F(ManagerTest, initializeReadsTheFlagsPerUserThenPerMachine)
{
    struct Case
    {
        const char* what;
        HKEY hive;           // where the values are, or null for nowhere
        BYTE handle, ignore; // their bytes
        int expectHandle, expectIgnore;
    };
    const Case cases[] = {
        {"missing", nullptr, 0, 0, 1, 0},
        {"per user", HKEY_CURRENT_USER, 0, 1, 0, 1},
        {"per machine", HKEY_LOCAL_MACHINE, 0, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        DeleteRegistryTree(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY);
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, PLUGIN_SETTINGS_KEY);
        if (c.hive)
        {
            CSettingsKey key(c.hive, PLUGIN_SETTINGS_KEY);
            key.SetBinary(u"HandleExceptions", &c.handle, 1);
            key.SetBinary(u"IgnoreFileExtension", &c.ignore, 1);
        }
        CPlugInManager pm;
        Start(pm);
        EXPECT_EQ(GetPlugInHostBlock().handleExceptions, c.expectHandle) << c.what;
        EXPECT_EQ(GetPlugInHostBlock().ignoreFileExtension, c.expectIgnore) << c.what;
        EXPECT_EQ(pm.GetIgnoreFileExtension(), c.expectIgnore != 0) << c.what;
    }
    GetPlugInHostBlock().handleExceptions = 1;
    GetPlugInHostBlock().ignoreFileExtension = 0;
}

TEST_F(ManagerTest, onlyExistingFoldersOfShortPathsAreAddedAndEachOnce)
{
    const std::string other = root + "/other";
    Install(other, Variant("tiff"), "ID_Tiff.lpx");
    CPlugInManager pm;
    Start(pm);
    const std::size_t before = pm.folders.size();
    pm.AddPlugInFolder(U(root + "/missing").c_str());
    pm.AddPlugInFolder(U(folder).c_str());
    pm.AddPlugInFolder(U(folder + "/").c_str());
    std::string deep = root + "/" + std::string(250, 'd');
    std::filesystem::create_directories(deep);
    pm.AddPlugInFolder(U(deep).c_str());
    EXPECT_EQ(pm.folders.size(), before);
    EXPECT_EQ(pm.decoderTable.GetCount(), 0);
    pm.AddFolderAndScan(PLUGIN_DECODERS, U(other).c_str());
    EXPECT_EQ(pm.folders.size(), before + 1);
    ASSERT_EQ(pm.decoderTable.GetCount(), 1);
    EXPECT_EQ(N(pm.decoderTable.GetAt(0)->path), other + "/ID_Tiff.lpx");
}

TEST_F(ManagerTest, aDamagedRecordOfAFileThatNoLongerLoadsAddsNothing)
{
    // The record claims information, its format chunk is cut, and the file
    // itself now refuses to initialise.
    const std::string path = Install(folder, Variant("bmp"), "ID_Flaky.lpx");
    {
        CPlugInManager pm;
        Start(pm, PLUGIN_DECODERS);
        ASSERT_EQ(pm.decoderTable.GetCount(), 1);
    }
    CSettingsKey cache(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                       PLUGIN_SETTINGS_KEY u"\\InfoCache\\IDP");
    DWORD size = 0;
    cache.QueryValue(U(path).c_str(), nullptr, &size);
    std::vector<BYTE> bytes(size);
    cache.QueryValue(U(path).c_str(), bytes.data(), &size);
    Install(folder, PlugInFile("init_fails"), "ID_Flaky.lpx");
    // The record now names the new file's size and time; its last chunk is cut.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(U(path).c_str(), GetFileExInfoStandard, &data));
    std::memcpy(bytes.data() + 6, &data.nFileSizeLow, 4);
    std::memcpy(bytes.data() + 10, &data.ftLastWriteTime.dwLowDateTime, 4);
    std::memcpy(bytes.data() + 14, &data.ftLastWriteTime.dwHighDateTime, 4);
    bytes.resize(bytes.size() - 4);
    cache.SetBinary(U(path).c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS);
    EXPECT_EQ(pm.decoderTable.GetCount(), 0);
    EXPECT_EQ(pm.allPlugIns.GetCount(), 0);
}

} // namespace manager_test
