// The real Lumio12, started offscreen as the device watcher starts it for a
// memory card ("/detect:" and the card's mount point, the card a folder of
// the test mounted from a FAT image in a test mount table), opens the import
// dialog on the card with the import preset stored for it; Import takes
// every camera JPEG (EXIF orientations 1 to 8) and the Canon raw into the
// preset's destination in a subfolder of their date, turned upright as
// ImageMagick's -auto-orient shows them (the raw untouched), catalogued,
// followed by the progress window, whose "show files" then shows that
// folder in the browser; the preset stays selected with the import's
// settings kept beside it. On the same card the user unchecks a day in the
// group list, renames by template, types keywords into field 358 and ticks
// a category: only that day comes in, renamed, the keywords in the files
// (exiftool) and the category in the catalog. A folder of three thousand
// pictures is listed behind the preparation window and its import cancelled
// from the progress window. A camera ("/detect:wia:" and a Directory Browse
// camera named by LUMIO_CAMERAS) opens the dialog on its files.
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/acquire/ImportSettings.h"

#include <regex>
#include <sys/stat.h>

namespace import_program_test
{
using namespace shelltest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

class ImportProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The card: a folder mounted from a FAT image of serial 1234-ABCD.
        fs::create_directories(Path("dev"));
        fs::create_directories(Path("card"));
        ASSERT_EQ(std::system(("mkfs.fat -C -i 1234ABCD -n CARD '" + Path("dev/card") + "' 1440 >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << "mkfs.fat (dosfstools)";
        std::ofstream(Path("mountinfo")) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         << "32 21 7:3 / " << Path("card") << " rw - vfat " << Path("dev/card")
                                         << " rw\n";
        fs::create_directories(Path("sys/block"));
        Set("LUMIO_MOUNTINFO", Path("mountinfo"));
        Set("LUMIO_SYSFS_ROOT", Path("sys"));
        for (int o = 1; o <= 8; ++o)
            Card("DCIM/100CANON/IMG_000" + std::to_string(o) + ".JPG", kSamples + "f" + std::to_string(o) + "-exif.jpg");
        Card("DCIM/100CANON/IMG_5952.CR2", kCameraRaw);
        // Every file of 3 May 2009, so that they share one dated subfolder.
        ASSERT_EQ(std::system(("find '" + Path("card") + "' -type f -exec touch -d '2009-05-03 12:00' {} +").c_str()),
                  0);
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ImportDestinationFolder", win32::Utf8ToUtf16(Path("elsewhere")));
        // The preset the last import left selected: into the library by each file's date, upright.
        fs::create_directories(Path("library"));
        CImportSettings presets;
        presets.SetLocation(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
        auto trip = std::make_unique<ImportSettings>();
        trip->name = u"Trip";
        trip->selected = true;
        trip->destination.reset(PathToPidl(win32::Utf8ToUtf16(Path("library")).c_str(), nullptr));
        trip->subfoldersOn = true;
        trip->subfolderMode = 3;
        trip->subfolderText = u"yyyy-mm-dd";
        trip->templateName = u"Camera model and number"; // the template the dialog selects
        trip->rotateOn = true;
        presets.Insert(std::move(trip), -1);
        presets.Save();
    }
    // The import's progress window (its title is the template's).
    HWND ProgressWindow() const { return FindWindowW(u"#32770", u"Importing"); }
    // The import dialog once it shows (its title names the source).
    HWND ImportDialog(pid_t pid)
    {
        HWND found = nullptr;
        WaitFor(
            [&] {
                HWND any = FindWindowW(u"#32770", nullptr);
                WCHAR title[256] = {};
                if (any)
                    GetWindowTextW(any, title, 256);
                if (win32::Utf16ToUtf8(title).rfind("Import Pictures from ", 0) == 0)
                    found = any;
                return found != nullptr || !Running(pid);
            },
            kProcessHangGuardMs);
        return found;
    }
    // The dialog's Import: after the file list's first check notices have come in.
    void PressImport(HWND dialog)
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const auto& window : win::test::input::ListRemoteWindows(dialog))
                    if (window.parent == dialog && window.id == IDOK)
                        return window.enabled;
                return false;
            },
            kProcessHangGuardMs));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    std::string RemoteText(HWND window, int id) const
    {
        HWND item = win::GetRemoteDlgItem(window, id);
        WCHAR text[256] = {};
        if (item)
            GetWindowTextW(item, text, 256);
        return win32::Utf16ToUtf8(text);
    }
    void Card(const std::string& relative, const std::string& sample)
    {
        fs::create_directories(fs::path(Path("card/" + relative)).parent_path());
        fs::copy_file(sample, Path("card/" + relative));
    }
};

TEST_F(ImportProgram, importsACardIntoDatedFoldersTurnedUprightCataloguedAndShowsThem)
{
    const pid_t pid = Launch(program, {"/detect:" + Path("card")});
    HWND dialog = ImportDialog(pid);
    ASSERT_NE(dialog, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("import-program-dialog.png")));
    PressImport(dialog);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser import finished ") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import 9 from " + Path("card") + " to " + Path("library"))) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import finished 9, 0 errors")) << JournalText();
    // The progress window shows its result; its "show files" shows the folder that received them.
    HWND progress = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            progress = ProgressWindow();
            return progress && RemoteText(progress, 21631) == "&Show Files";
        },
        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(RemoteText(progress, 21640), "Import complete");
    EXPECT_TRUE(win::RenderRemoteWindow(progress, Artifact("import-program-result.png")));
    PostMessageW(progress, WM_COMMAND, MAKEWPARAM(21631, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"2009-05-03 - Lumio") != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return ProgressWindow() == nullptr; }, kProcessHangGuardMs));
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
    // The preset stays selected, the import's own settings kept beside it.
    CImportSettings kept;
    kept.SetLocation(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    kept.Load();
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(win32::Utf16ToUtf8(kept.Get(0)->name), "Trip");
    EXPECT_TRUE(kept.Get(0)->selected);
    EXPECT_EQ(win32::Utf16ToUtf8(kept.Get(1)->name), "");
    EXPECT_TRUE(kept.Get(1)->IsEqual(*kept.Get(0), /*ignoreName=*/true));

    const std::string dated = Path("library/2009-05-03/");
    std::vector<std::string> paths;
    for (int o = 1; o <= 8; ++o)
    {
        const std::string imported = dated + "IMG_000" + std::to_string(o) + ".JPG";
        paths.push_back(imported);
        ASSERT_TRUE(fs::exists(imported)) << imported;
        const std::string reference = Path("upright" + std::to_string(o) + ".png");
        ASSERT_EQ(std::system(("/usr/bin/convert '" + kSamples + "f" + std::to_string(o) + "-exif.jpg' -auto-orient '" +
                               reference + "'")
                                  .c_str()),
                  0);
        EXPECT_EQ(lumiotest::PeerOutput("/usr/bin/identify -format '%w %h' '" + imported + "'"),
                  lumiotest::PeerOutput("/usr/bin/identify -format '%w %h' '" + reference + "'"))
            << "orientation " << o;
        const std::string psnr = lumiotest::PeerOutput("/usr/bin/convert '" + imported + "' '" + reference +
                                                       "' -metric PSNR -compare -format '%[distortion]' info:");
        EXPECT_TRUE(psnr == "inf" || std::atof(psnr.c_str()) > 25) << "orientation " << o << ": " << psnr;
    }
    paths.push_back(dated + "IMG_5952.CR2");
    EXPECT_EQ(lumiotest::PeerOutput("cmp '" + dated + "IMG_5952.CR2' '" + std::string(kCameraRaw) + "' && echo same"),
              "same\n");
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), paths,
                        [&](const std::string& path, const DirEntryRefCountPtr& entry) {
                            EXPECT_FALSE(entry.IsNull()) << path;
                            if (!entry.IsNull())
                                EXPECT_GT(entry->GetAssetID(/*mode=*/1), 0) << path << " is catalogued";
                        });
    // The card keeps its files (AcquireDeleteFiles is 0).
    EXPECT_TRUE(fs::exists(Path("card/DCIM/100CANON/IMG_0001.JPG")));
}

TEST_F(ImportProgram, listsAFolderOfThousandsBehindThePreparationAndCancelsItsImportFromTheProgressWindow)
{
    // Three thousand small pictures and the eight camera JPEGs, in one folder.
    const std::string folder = Path("many");
    fs::create_directories(folder);
    ASSERT_EQ(std::system(("/usr/bin/convert -size 32x24 xc:#4070a0 '" + folder + "/seed.jpg'").c_str()), 0);
    for (int i = 0; i < 3000; ++i)
        fs::copy_file(folder + "/seed.jpg", folder + "/P" + std::to_string(10000 + i) + ".jpg");
    fs::remove(folder + "/seed.jpg");
    for (int o = 1; o <= 8; ++o)
        fs::copy_file(kSamples + "f" + std::to_string(o) + "-exif.jpg", folder + "/camera" + std::to_string(o) + ".jpg");
    const pid_t pid = Launch(program, {"/detect:" + folder});
    HWND dialog = ImportDialog(pid);
    ASSERT_NE(dialog, nullptr) << JournalText();
    PressImport(dialog);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser import 3008 from ") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    // Running: the count goes up; Cancel asks, Yes ends the import quietly.
    HWND progress = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            progress = ProgressWindow();
            const std::string counted = progress ? RemoteText(progress, 21634) : std::string();
            return counted.find(" of 3008") != std::string::npos && std::atoi(counted.c_str()) >= 5;
        },
        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(progress, Artifact("import-program-running.png")));
    PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = FindWindowW(nullptr, u"Lumio")) != nullptr; }, kProcessHangGuardMs));
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser import finished "); }, kProcessHangGuardMs))
        << JournalText();
    const std::string finished = LastLineStarting("browser import finished ");
    const int imported = std::atoi(finished.substr(std::string("browser import finished ").size()).c_str());
    EXPECT_GT(imported, 0) << finished;
    EXPECT_LT(imported, 3008) << finished;
    // The quiet end: the window goes without a result screen.
    EXPECT_TRUE(WaitFor([&] { return ProgressWindow() == nullptr; }, kProcessHangGuardMs));
    EXPECT_FALSE(FileJournalHas("browser import shows"));
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
    // What came in before the cancel stays (a file copied as the cancel came may not be counted yet).
    size_t kept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Path("library")))
        kept += entry.is_regular_file() ? 1 : 0;
    EXPECT_GE(kept, size_t(imported));
    EXPECT_LE(kept, size_t(imported) + 1);
}
TEST_F(ImportProgram, importsOneDayRenamedWithKeywordsAndACategoryChosenInTheDialog)
{
    // Four of the JPEGs are of another day; a category waits in the catalog.
    for (int o = 5; o <= 8; ++o)
        ASSERT_EQ(std::system(("touch -d '2010-07-04 09:00' '" + Path("card/DCIM/100CANON/IMG_000" + std::to_string(o) +
                               ".JPG") + "'").c_str()),
                  0);
    INT64 places = 0;
    WithProgramCatalog(App().GetCatalogFolder().c_str(), [&](CCatalogDataManager& catalog) {
        CDBCategoryRootRec root;
        root.NAME = u"Places";
        ASSERT_TRUE(catalog.GetCatalogAccess()->AddCategoryRoot(&root, &places, /*createTop=*/1));
    });
    ASSERT_GT(places, 0);
    const pid_t pid = Launch(program, {"/detect:" + Path("card")});
    HWND dialog = ImportDialog(pid);
    ASSERT_NE(dialog, nullptr) << JournalText();
    using namespace win::test::input;
    const auto child = [&](int id) {
        for (const auto& window : ListRemoteWindows(dialog))
            if (window.id == id && window.visible)
                return window.hwnd;
        return HWND(nullptr);
    };
    // The group list has the focus's neighbour: Tab into it, the second day
    // (the newer, 2010) unticked with Space.
    ASSERT_TRUE(KeyClick(dialog, VK_TAB));
    ASSERT_TRUE(KeyClick(dialog, VK_DOWN));
    ASSERT_TRUE(KeyClick(dialog, VK_SPACE));
    // Renamed by "Name and number" (the third template by name).
    PostMessageW(child(21467), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(21467, BN_CLICKED), LPARAM(child(21467)));
    PostMessageW(child(21466), CB_SETCURSEL, 2, 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(21466, CBN_SELCHANGE), LPARAM(child(21466)));
    // Keywords typed into field 358: the list's twelfth row.
    HWND list = child(1425);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(MouseClick(list, POINT{40, 26})); // the second row's label
    ASSERT_TRUE(KeyClick(dialog, VK_HOME));
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(KeyClick(dialog, VK_DOWN));
    ASSERT_TRUE(KeyClick(dialog, VK_RETURN));
    ASSERT_TRUE(TypeKeys(dialog, u"Harbour, Boats"));
    ASSERT_TRUE(KeyClick(dialog, VK_RETURN));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("import-program-keywords.png")));
    // The category ticked on the categories tab.
    HWND tabs = child(3913);
    ASSERT_NE(tabs, nullptr);
    RECT strip{};
    GetWindowRect(tabs, &strip);
    ASSERT_TRUE(MouseClick(tabs, POINT{110, (strip.bottom - strip.top) / 2}));
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tree = child(3594)) != nullptr; }, kProcessHangGuardMs));
    ASSERT_TRUE(MouseClick(tree, POINT{60, 8}));
    ASSERT_TRUE(KeyClick(dialog, VK_HOME));
    ASSERT_TRUE(KeyClick(dialog, VK_SPACE));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("import-program-choices.png")));
    PressImport(dialog);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser import finished ") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import 5 from " + Path("card") + " to " + Path("library"))) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import finished 5, 0 errors")) << JournalText();
    // "Show files" shows the day's folder.
    HWND progress = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            progress = ProgressWindow();
            return progress && RemoteText(progress, 21631) == "&Show Files";
        },
        kProcessHangGuardMs));
    PostMessageW(progress, WM_COMMAND, MAKEWPARAM(21631, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"2009-05-03 - Lumio") != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
    // Only the first day, each file under its name and number.
    EXPECT_FALSE(fs::exists(Path("library/2010-07-04")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path("library/2009-05-03")))
        if (entry.path().extension() != ".xmp") // the raw's keywords go into its sidecar
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 5u) << ::testing::PrintToString(names);
    for (const std::string& name : names)
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(IMG_(000[1-4]|5952)_00[1-5]\.(JPG|CR2))"))) << name;
    std::vector<std::string> jpegs;
    for (const std::string& name : names)
        if (name.size() > 4 && name.substr(name.size() - 4) == ".JPG")
            jpegs.push_back(Path("library/2009-05-03/" + name));
    ASSERT_EQ(jpegs.size(), 4u);
    // The keywords are in the files, as exiftool reads them.
    for (const std::string& jpeg : jpegs)
    {
        const std::string json = lumiotest::PeerOutput("exiftool -j -Keywords '" + jpeg + "'");
        EXPECT_NE(json.find("Harbour"), std::string::npos) << jpeg << json;
        EXPECT_NE(json.find("Boats"), std::string::npos) << jpeg << json;
    }
    // The raw's, in its companion beside it.
    const std::string companion = lumiotest::PeerOutput(
        "exiftool -j -XMP:Subject " + Path("library/2009-05-03") + "/IMG_5952_00*.xmp");
    EXPECT_NE(companion.find("Harbour"), std::string::npos) << companion;
    EXPECT_NE(companion.find("Boats"), std::string::npos) << companion;
    // The category is the pictures' in the catalog.
    std::vector<INT64> assets;
    WithProgramCatalog(App().GetCatalogFolder().c_str(), [&](CCatalogDataManager& catalog) {
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        ASSERT_TRUE(catalog.GetCatalogAccess()->GetCategoryAssetJoinList(places, /*includeSubtree=*/0, &joins));
        for (CDBJoinCategoryAssetRec* join = joins.GetFirst(); join; join = joins.GetNext())
            assets.push_back(join->ASSET_ID);
    });
    EXPECT_EQ(assets.size(), 5u);
}

TEST_F(ImportProgram, opensTheDialogOnACameraTheDeviceWatcherNames)
{
    std::ofstream(Path("cameras")) << "Directory Browse\tdisk:" << Path("card") << "\n";
    Set("LUMIO_CAMERAS", Path("cameras"));
    const pid_t pid = Launch(program, {"/detect:wia:disk:" + Path("card")});
    HWND dialog = ImportDialog(pid);
    ASSERT_NE(dialog, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("import-program-camera.png")));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(21693, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser import dialog 0 kind 16"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace import_program_test
