// Choosing the import's source on a test mount table of real FAT images as
// drives (a card with pictures, an empty card, a floppy that udev marks),
// "Directory Browse" cameras and SANE's test scanner; the display names of
// sources as a table.

#include "AcquireFixture.h"

#include "Platform/devices/CameraFiles.h"
#include "Platform/devices/DeviceSource.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/acquire/ImportSourceSelection.h"
#include "Products/Lumio/acquire/WIAController.h"
#include "Products/Lumio/app/AppServices.h"

namespace acquiretest
{
namespace
{
// Runs the choice of an import source, and the naming of sources, on a machine made up below the
// test's folder. SetUp writes the FAT images, mount points, removable flags, mount table and udev
// database, and the tests then add or remove files, cameras or a scanner before they call Choose.
// What comes back is the answer code, the kind, path and name, and the message texts gathered in
// boxes. The cameras, the dialog and message box answerers, the udev variable and the SANE
// configuration outlive a test, so TearDown puts them back.
class ImportSource : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        // Drives: each a FAT image mounted at a folder; removable by sysfs.
        std::string table = "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        // Mount IDs of the four drives run from 40 to 43, apart from the root's 21 and the share's
        // 60; the drives name 21 as their parent mount.
        int id = 40;
        for (const char* name : {"cardA", "cardB", "floppy", "bare"})
        {
            const std::string image = dir + "/dev/" + name;
            // cardB and bare get no volume label, so their names must come from somewhere else:
            // the vendor and model in the udev database for cardB, the mount point alone for bare.
            const std::string label = std::string(name) == "cardA" ? " -n CARDA" : std::string(name) == "floppy" ? " -n FLOP" : "";
            // The -C option makes the image file itself, with 1440 blocks of 1024 bytes, the size
            // of a 1.44 MB floppy.
            ASSERT_EQ(std::system(("mkfs.fat -C" + label + " " + Quote(image) + " 1440 >/dev/null 2>&1").c_str()), 0);
            // The image is not really mounted. This plain folder holds the drive's files, while
            // the label is in the image; the table row joins the two.
            fs::create_directories(Media(name));
            table += std::to_string(id++) + " 21 7:" + std::to_string(id) + " / " + Media(name) + " rw - vfat " + image +
                     " rw\n";
            // Every drive is flagged removable, the floppy too, so this flag alone cannot keep the
            // floppy out of the choice.
            fs::create_directories(dir + "/sys/block/" + name);
            std::ofstream(dir + "/sys/block/" + name + "/removable") << "1\n";
        }
        // The share has neither an image nor a removable flag; its source gives the server name
        // that the naming test expects in brackets.
        table += "60 21 0:50 / " + dir + "/share rw - cifs //server/share rw\n";
        fs::create_directories(dir + "/share");
        // The temporary stream closes at the end of the statement, so the complete table is on
        // disk before a test reads it.
        std::ofstream(dir + "/mountinfo") << table;
        // udev: the floppy is one; the empty card's disk has a vendor and model.
        std::ofstream(dir + "/udev.db") << "P: /devices/platform/floppy.0/block/fd0\nN: fd0\nE: DEVNAME=" << dir
                                        << "/dev/floppy\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\nE: ID_DRIVE_FLOPPY=1\n\n"
                                        << "P: /devices/usb1/block/sdb/sdb1\nN: sdb1\nE: DEVNAME=" << dir
                                        << "/dev/cardB\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\n"
                                        << "E: ID_VENDOR=Generic\nE: ID_MODEL=STORAGE-DEVICE\n\n";
        Set(devices::kUdevDatabaseVariable, dir + "/udev.db");
        MakeJpeg(Media("cardA") + "/DCIM/100CANON/IMG_0001.JPG");
        // The floppy has a picture as well. An empty one would be passed over for lack of files,
        // and its udev mark would go untested.
        MakeJpeg(Media("floppy") + "/IMG_0002.JPG");
        devices::SetCamerasForTests(std::vector<devices::CameraEntry>{});
        // Answering at once keeps a message box from blocking the test. The lambda holds this, so
        // it must be removed before the fixture is destroyed.
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        win::SetCommonDialogAnswerer(nullptr);
        CWIAController::ReleaseInstance();
        devices::SetCamerasForTests(std::nullopt);
        ::unsetenv(devices::kUdevDatabaseVariable);
        SaneTestConfig(/*withScanner=*/false);
        AcquireTest::TearDown();
    }
    std::string Media(const std::string& name) const { return dir + "/media/" + name; }
    // The kind goes in as the one asked for and comes back as the one chosen: a request for a
    // drive can end as a camera.
    int Choose(int& kind, std::u16string& path, std::u16string& name)
    {
        return ChooseImportSource(
            {.kind = &kind, .catalog = catalog.get(), .path = &path, .name = &name, .parent = nullptr});
    }
    std::vector<std::string> boxes;
};

TEST_F(ImportSource, namesSourcesByLabelDiskNameServerOrMountPoint)
{
    // This folder lies on no mount but the root, hence "/" in the brackets of its name; the Alps
    // folder below lies on the share and gets "server".
    fs::create_directories(dir + "/Photos/Trip");
    fs::create_directories(dir + "/share/2009/Alps");
    // cardA appears twice, as a drive and as a folder with a trailing slash, and both must give
    // the same name. A bare server and a camera keep their text unchanged.
    const struct
    {
        std::string path;
        int kind;
        std::string name;
    } cases[] = {
        {dir + "/Photos/Trip", kImportSourceFolder, "Trip (/)"},
        {dir + "/share/2009/Alps", kImportSourceFolder, "Alps (server)"},
        {dir + "/share", kImportSourceFolder, "share (server)"},
        {"//server", kImportSourceFolder, "//server"},
        {Media("cardA"), kImportSourceDrive, "CARDA (" + Media("cardA") + "/)"},
        {Media("cardA") + "/", kImportSourceFolder, "CARDA (" + Media("cardA") + "/)"},
        {Media("cardB"), kImportSourceDrive, "Generic STORAGE-DEVICE (" + Media("cardB") + "/)"},
        {Media("bare"), kImportSourceDrive, "(" + Media("bare") + "/)"},
        {"Canon Digital Camera", kImportSourceCamera, "Canon Digital Camera"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(GetImportSourceName(W(c.path), c.kind)), c.name) << c.path;
}

// Of the four removable drives, cardB and bare hold no files and the floppy is ruled out by udev,
// which leaves cardA. With one candidate no dialog opens.
TEST_F(ImportSource, takesTheOneCardWithPicturesWithoutAskingAndNeverAFloppy)
{
    int kind = kImportSourceDrive;
    std::u16string path, name;
    EXPECT_EQ(Choose(kind, path, name), kSourceChosen);
    EXPECT_EQ(kind, kImportSourceDrive);
    EXPECT_EQ(N(path), Media("cardA") + "/");
    EXPECT_EQ(N(name), "CARDA (" + Media("cardA") + "/)");
    EXPECT_TRUE(boxes.empty());
    // Starts as true, so the false expected below must have been written by the call.
    bool devices = true;
    const std::vector<TDevice> all = GatherImportSources(kImportSourceDrive, catalog.get(), &devices);
    ASSERT_EQ(all.size(), 1u) << "the empty card and the floppy are not offered";
    EXPECT_FALSE(devices);
    EXPECT_EQ(all[0].spare, 0);

    // Nothing of the kind asked: message 21427, nothing chosen.
    kind = kImportSourceDisc;
    EXPECT_EQ(Choose(kind, path, name), kNoSourceChosen);
    // Comparing the whole list shows that the second request gave exactly one message and the
    // first gave none.
    EXPECT_EQ(boxes, std::vector<std::string>{N(LoadAppString(IDS_SOURCE_NOTHING_FOUND).GetString())});
}

// cardA still holds its picture here, so a choice that looked at the drives would have a candidate
// to offer.
TEST_F(ImportSource, folderRequestTakesTheFolderAloneWithoutLookingAtDrives)
{
    fs::create_directories(dir + "/Photos/Trip");
    std::string title;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        title = N(r.title);
        a.paths = {W(dir + "/Photos/Trip")};
        return true;
    });
    int kind = kImportSourceFolder;
    std::u16string path, name;
    EXPECT_EQ(Choose(kind, path, name), kSourceChosen);
    EXPECT_EQ(title, N(LoadAppString(IDS_SOURCE_FOLDER_TITLE).GetString()));
    EXPECT_EQ(N(path), dir + "/Photos/Trip");
    EXPECT_EQ(N(name), "Trip (/)");
    EXPECT_TRUE(boxes.empty());
    // A false return stands for the cancelled folder dialog; the true above stood for OK.
    win::SetCommonDialogAnswerer([](const win::CommonDialogRequest&, win::CommonDialogAnswer&) { return false; });
    EXPECT_EQ(Choose(kind, path, name), kNoSourceChosen) << "cancelled";
}

// Two candidates, cardA and the second camera, make the choice open its dialog. Choose does not
// return until that closes, so a timer set beforehand runs the script from the dialog's message
// loop.
TEST_F(ImportSource, listsTheCardAndTheCameraWithFilesAndImportsFromTheOneChosen)
{
    // This camera has no files and must be left out, which is why two rows are expected and not
    // three.
    fs::create_directories(dir + "/cam1");
    MakeJpeg(dir + "/cam2/DCIM/100CANON/IMG_0009.JPG", "160x120");
    // Both cameras bear the same name, so the name alone cannot tell which of them was chosen.
    devices::SetCamerasForTests(std::vector<devices::CameraEntry>{{"Directory Browse", "disk:" + dir + "/cam1"},
                                                                   {"Directory Browse", "disk:" + dir + "/cam2"}});
    // Static because the timer callback must be a plain function pointer and so cannot capture a
    // local variable.
    static std::function<void()> script;
    std::vector<std::string> listed;
    script = [&] {
        HWND dialog = ::GetActiveWindow();
        HWND list = ::GetDlgItem(dialog, CImportDeviceSelectDlg::kList);
        ASSERT_NE(list, nullptr);
        const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[256] = {};
            ::SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
            listed.push_back(N(text));
        }
        EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
        // Pending paint messages are handled first, so that the picture shows the finished dialog.
        win::test::PumpUntilIdle();
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(dialog),
                                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/import-source-choice.png"));
        ::SendMessageW(list, LB_SETCURSEL, 1, 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CImportDeviceSelectDlg::kList, LBN_DBLCLK), LPARAM(list));
    };
    // The folder has to exist before Choose, since the script saves its picture while the dialog
    // is open.
    fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        // Runs after KillTimer: the script pumps messages, and a timer still alive could fire
        // again and enter it a second time.
        script();
    });
    int kind = kImportSourceDrive;
    std::u16string path, name;
    EXPECT_EQ(Choose(kind, path, name), kSourceChosen);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], "CARDA (" + Media("cardA") + "/)");
    EXPECT_EQ(kind, kImportSourceCamera);
    EXPECT_EQ(N(name), listed[1]);
    // The chosen camera is the second, the one with the file: its list has it.
    auto info = std::make_unique<CImportInfo>(&host, path);
    info->SetSourceKind(kImportSourceCamera);
    ASSERT_NE(info->GetFileList(), nullptr);
    // One file, where the first camera has none, shows that the returned path leads to the second
    // camera in spite of the equal names.
    ASSERT_EQ(info->GetFileList()->GetItemCount(), 1);
    EXPECT_EQ(N(info->GetFileList()->GetItemFileName(0)), "IMG_0009.JPG");
}

TEST_F(ImportSource, offersACardThatHoldsOnlyMovies)
{
    // The card with pictures emptied; the other holds one camera movie (and a
    // text file the import would not list).
    fs::remove_all(Media("cardA") + "/DCIM");
    const std::string movie = Media("cardB") + "/DCIM/100CANON/MVI_0001.MOV";
    fs::create_directories(fs::path(movie).parent_path());
    // A real movie of one second at 5 frames per second, so five frames of 160x120.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=5 -t 1 -y " + Quote(movie))
                              .c_str()),
              0);
    // A drive with a file on it, but none that an import takes. Were it offered, there would be
    // two candidates and a dialog.
    std::ofstream(Media("bare") + "/notes.txt") << "not a picture\n";
    int kind = kImportSourceDrive;
    std::u16string path, name;
    EXPECT_EQ(Choose(kind, path, name), kSourceChosen);
    EXPECT_EQ(N(path), Media("cardB") + "/");
    EXPECT_EQ(kind, kImportSourceDrive);
    EXPECT_TRUE(boxes.empty());
    // And the import lists the movie.
    auto info = std::make_unique<CImportInfo>(&host, path);
    ASSERT_NE(info->GetFileList(), nullptr);
    ASSERT_EQ(info->GetFileList()->GetItemCount(), 1);
    EXPECT_EQ(N(info->GetFileList()->GetItemFileName(0)), "MVI_0001.MOV");
}

TEST_F(ImportSource, answers2WhenOnlyAScannerWithoutItemsIsThere)
{
    // Now no drive has pictures, and SetUp has set an empty camera list, so the scanner is the one
    // device left.
    fs::remove_all(Media("cardA") + "/DCIM");
    SaneTestConfig(/*withScanner=*/true);
    int kind = kImportSourceDrive;
    std::u16string path, name;
    // This answer differs from kNoSourceChosen, which comes with a message when nothing of the
    // kind is found.
    EXPECT_EQ(Choose(kind, path, name), kDevicesWithoutFiles);
    EXPECT_TRUE(boxes.empty()) << "no message: the caller acquires another way";
}
} // namespace
} // namespace acquiretest
