// The real Lumio12, started offscreen as the device watcher starts it for a
// memory card ("/detect:" and the card's mount point, the card a folder of
// the test mounted from a FAT image in a test mount table), imports the
// card: every camera JPEG (EXIF orientations 1 to 8) and the Canon raw go
// into the destination folder in a subfolder of their date, turned upright
// as ImageMagick's -auto-orient shows them (the raw untouched), catalogued,
// and the browser then shows that folder.
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/win32/tests/ExiftoolSession.h"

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
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ImportDestinationFolder", win32::Utf8ToUtf16(Path("library")));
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
    EXPECT_TRUE(FileJournalHas("browser import 9 from " + Path("card") + " to " + Path("library"))) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser import finished 9, 0 errors")) << JournalText();
    // The browser shows the folder that received them.
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"2009-05-03 - Lumio") != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);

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
} // namespace import_program_test
