// The real Lumio12, started offscreen as the device watcher starts it for a
// memory card ("/detect:" and the card's mount point, the card a folder of
// the test mounted from a FAT image in a test mount table), imports the
// card with the import preset stored for it: the source listed behind the
// preparation window, every camera JPEG (EXIF orientations 1 to 8) and the
// Canon raw into the preset's destination in a subfolder of their date,
// turned upright as ImageMagick's -auto-orient shows them (the raw
// untouched), catalogued, followed by the progress window, whose "show
// files" then shows that folder in the browser; the preset stays selected
// with the import's settings kept beside it. A folder of three thousand
// pictures is listed behind the preparation window and its import
// cancelled from the progress window.
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/acquire/ImportSettings.h"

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
        trip->rotateOn = true;
        presets.Insert(std::move(trip), -1);
        presets.Save();
    }
    // The import's progress window (its title is the template's).
    HWND ProgressWindow() const { return FindWindowW(u"#32770", u"Importing"); }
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
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser import finished ") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import prepared 1")) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import preset Trip")) << JournalText();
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
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser import 3008 from ") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import prepared 1")) << JournalText();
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
} // namespace import_program_test
