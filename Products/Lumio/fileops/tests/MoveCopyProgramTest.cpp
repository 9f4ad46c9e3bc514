// The built Lumio12 started offscreen: the list's Copy to Folder opens the
// destination dialog (111) and copies the selected pictures into the folder
// typed there, byte for byte, through the progress window, and a name there
// already brings the overwrite question (221), whose Rename keeps both;
// Move to Folder takes a picture's XMP sidecar along and leaves nothing behind;
// both reached from the menu of a clicked picture as well; the menu of a zip
// archive's Extract to Folder writes its pictures into the folder typed, and
// of a damaged one tells which it could not write out (21703).
#include "ProgramFixture.h"
#include "DialogFixture.h"

#include "Platform/windows/Dialog.h"

namespace move_copy_program_test
{
using namespace fileopstest;

namespace
{
class TheProgramsFolderCommands : public ProgramFixture
{
protected:
    static constexpr UINT kCopyToFolder = 2033;
    static constexpr UINT kMoveToFolder = 2034;

    // The program on `folder`, its list ready and all its pictures selected.
    HWND StartWithPicturesSelected(const std::string& folder)
    {
        HWND window = Start(folder);
        EXPECT_NE(window, nullptr) << Bytes(root + "/output.txt");
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] {
            const std::string text = Bytes(root + "/journal.txt");
            // "list shown": its pictures show, so the list knows them as pictures (Select All Images
            // before that selects nothing, and the command then opens no dialog).
            return text.find("browser panes") != std::string::npos &&
                   text.find("browser list size") != std::string::npos &&
                   text.find("browser list size 0 bytes") == std::string::npos &&
                   text.find("browser list shown") != std::string::npos;
        })) << Bytes(root + "/journal.txt");
        HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
        EXPECT_NE(list, nullptr);
        // The program gives its list the focus when it starts ("browser focus list"); no click is
        // needed, and none is made: a click's own messages could come after the command and take
        // the selection away again.
        EXPECT_TRUE(WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return win::test::input::RemoteFocus(window, &focus, &active) && focus == list;
        }));
        Command(window, kSelectAllImages);
        return window;
    }
    // The command's dialog once it shows (the command runs it modally, so it is posted).
    HWND OpenDialog(HWND window, UINT command, const std::u16string& title)
    {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = FindWindowW(WC_DIALOG, title.c_str())) != nullptr; });
        return dialog;
    }
    // The dialog a command of the list's menu opened, once it shows.
    HWND DialogShown(const std::u16string& title)
    {
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = FindWindowW(WC_DIALOG, title.c_str())) != nullptr; });
        return dialog;
    }
    // The program on `folder` in the plain list style with `count` rows shown.
    HWND StartWithRows(const std::string& folder, size_t count, HWND& list, std::vector<POINT>& rows,
                       const std::string& png)
    {
        HWND window = StartShowing(folder, list);
        if (!window || !list)
            return nullptr;
        Command(window, 2011);
        EXPECT_TRUE(WaitFor([&] { return (rows = Rows(list, png)).size() == count; }))
            << rows.size() << " rows in " << png;
        return window;
    }
    void TransferFromTheMenu(const std::u16string& key, const std::u16string& title, bool move);
    // The program on `photos`, which holds one zip archive: its menu's
    // Extract to Folder ("x") into `destination`, typed into dialog 111.
    void ExtractWithTheZipsMenu(const std::string& photos, const std::string& destination, const std::string& png,
                                const std::string& menuPng = {})
    {
        HWND list = nullptr;
        std::vector<POINT> rows;
        HWND window = StartWithRows(photos, 1, list, rows, std::string(LUMIO_FILEOPS_BUILD_TREE) + "/" + png);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_TRUE(win::test::input::MouseClick(list, rows[0]));
        RunFromMenu(window, list, rows[0], u"x",
                    menuPng.empty() ? std::string() : std::string(LUMIO_FILEOPS_BUILD_TREE) + "/" + menuPng);
        if (HasFatalFailure())
            return;
        HWND dialog = DialogShown(u"Extract to Folder");
        ASSERT_NE(dialog, nullptr) << Bytes(root + "/journal.txt");
        ChooseDestination(dialog, destination);
    }
    // Types the destination into the dialog's combo box (it has the focus) and presses OK.
    void ChooseDestination(HWND dialog, const std::string& folder, const std::string& png = {})
    {
        HWND combo = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (combo = win::GetRemoteDlgItem(dialog, 3062)) != nullptr; }));
        // A click into the combo's edit gives it the focus; the keys go there.
        RECT area{};
        ASSERT_TRUE(win::GetRemoteWindowRect(combo, &area));
        ASSERT_TRUE(win::test::input::MouseClick(combo, POINT{20, (area.bottom - area.top) / 2}));
        ASSERT_TRUE(WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return win::test::input::RemoteFocus(dialog, &focus, &active) && focus != nullptr &&
                   (focus == combo || focus == win::GetRemoteChildOfClass(combo, u"Edit"));
        }));
        // What the combo shows already (the last destination) is typed over.
        ASSERT_TRUE(win::test::input::KeyClick(dialog, VK_END));
        ASSERT_TRUE(win::test::input::KeyClick(dialog, VK_HOME, win::test::input::kShift));
        ASSERT_TRUE(win::test::input::TypeKeys(dialog, W(folder)));
        // OK only once every key has arrived: the combo shows the whole path.
        std::u16string shown;
        ASSERT_TRUE(WaitFor([&] {
            WCHAR text[MAX_PATH + 1] = {};
            GetWindowTextW(combo, text, MAX_PATH + 1);
            shown = text;
            return shown == W(folder);
        })) << N(shown);
        if (!png.empty())
            EXPECT_TRUE(win::RenderRemoteWindow(dialog, png));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
};

TEST_F(TheProgramsFolderCommands, copyToFolderCopiesTheSelectedPicturesIntoTheTypedFolder)
{
    const std::string photos = root + "/photos", destination = root + "/copies";
    fs::create_directories(photos);
    fs::create_directories(destination);
    Picture(photos + "/a.jpg");
    EXPECT_EQ(std::system(("/usr/bin/convert -size 80x60 plasma:fractal '" + photos + "/b.jpg'").c_str()), 0);
    HWND window = StartWithPicturesSelected(photos);
    ASSERT_NE(window, nullptr);
    HWND dialog = OpenDialog(window, kCopyToFolder, u"Copy to Folder");
    ASSERT_NE(dialog, nullptr) << Bytes(root + "/journal.txt");
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-copy-to-folder-111.png";
    ChooseDestination(dialog, destination, png);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(destination + "/a.jpg") && fs::exists(destination + "/b.jpg"); }));
    for (const char* name : {"a.jpg", "b.jpg"})
    {
        EXPECT_EQ(Bytes(destination + "/" + name), Bytes(photos + "/" + name)) << name;
        EXPECT_TRUE(fs::exists(photos + "/" + name)) << name;
    }
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(WC_DIALOG, u"Copy to Folder") == nullptr; }));
    const win::test::Image shot = win::test::LoadPng(png);
    EXPECT_GT(shot.width, 300);
}

// A picture rated 4 in the catalog, copied by Copy to Folder: the copy's
// catalog record carries the rating while the file-operation option
// "CopyPreserveDBInfo" is on (the default), and the copy has none while it
// is off (the catalog read back by a connection of the test's own).
TEST_F(TheProgramsFolderCommands, copyToFolderCarriesTheCatalogRecordOnlyWhileTheOptionsSaySo)
{
    constexpr UINT kRateFour = 2118;
    struct Case
    {
        DWORD preserve;
        const char* folder;
        int rating; // the copy's; 0: none
    } cases[] = {{1, "kept", 4}, {0, "bare", 0}};
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    Picture(photos + "/a.jpg");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        SetValue(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"CopyPreserveDBInfo", c.preserve);
        const std::string destination = root + "/" + c.folder;
        fs::create_directories(destination);
        HWND window = StartWithPicturesSelected(photos);
        ASSERT_NE(window, nullptr);
        Command(window, kRateFour);
        HWND dialog = OpenDialog(window, kCopyToFolder, u"Copy to Folder");
        ASSERT_NE(dialog, nullptr) << Bytes(root + "/journal.txt");
        ChooseDestination(dialog, destination);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(destination + "/a.jpg"); })) << Bytes(root + "/journal.txt");
        EXPECT_TRUE(WaitFor([&] { return FindWindowW(WC_DIALOG, u"Copy to Folder") == nullptr; }));
        Close(window);
        EXPECT_EQ(CatalogRating(photos, "a.jpg"), 4);
        if (c.rating)
            EXPECT_EQ(CatalogRating(destination, "a.jpg"), c.rating);
        else
            EXPECT_LE(CatalogRating(destination, "a.jpg"), 0);
        fs::remove(root + "/journal.txt");
    }
}

TEST_F(TheProgramsFolderCommands, copyToFolderOntoANameThereAsksAndRenameKeepsBoth)
{
    const std::string photos = root + "/shots", destination = root + "/album";
    fs::create_directories(photos);
    fs::create_directories(destination);
    Picture(photos + "/x.jpg");
    EXPECT_EQ(std::system(("/usr/bin/convert -size 80x60 plasma:fractal '" + photos + "/y.jpg'").c_str()), 0);
    EXPECT_EQ(std::system(("/usr/bin/convert -size 40x30 xc:green '" + destination + "/x.jpg'").c_str()), 0);
    const std::string there = Bytes(destination + "/x.jpg");
    HWND window = StartWithPicturesSelected(photos);
    ASSERT_NE(window, nullptr);
    HWND dialog = OpenDialog(window, kCopyToFolder, u"Copy to Folder");
    ASSERT_NE(dialog, nullptr) << Bytes(root + "/journal.txt");
    ChooseDestination(dialog, destination);
    // The progress window, then the question with both pictures.
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = FindWindowW(WC_DIALOG, u"Confirm File Replace")) != nullptr; }));
    EXPECT_NE(FindWindowW(WC_DIALOG, u"Copying"), nullptr);
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(question, 3767) != nullptr; })) << "template 221";
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-replace-221.png";
    EXPECT_TRUE(win::RenderRemoteWindow(question, png));
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(3749, BN_CLICKED), 0); // Rename
    EXPECT_TRUE(WaitFor([&] { return fs::exists(destination + "/x_2.jpg") && fs::exists(destination + "/y.jpg"); }));
    EXPECT_EQ(Bytes(destination + "/x_2.jpg"), Bytes(photos + "/x.jpg"));
    EXPECT_EQ(Bytes(destination + "/x.jpg"), there);
    EXPECT_EQ(Bytes(destination + "/y.jpg"), Bytes(photos + "/y.jpg"));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(WC_DIALOG, u"Copying") == nullptr; }));
}

TEST_F(TheProgramsFolderCommands, moveToFolderTakesTheSidecarAlong)
{
    const std::string photos = root + "/camera", destination = root + "/moved";
    fs::create_directories(photos);
    fs::create_directories(destination);
    const std::string picture = Picture(photos + "/c.jpg");
    const std::string bytes = Bytes(picture);
    std::ofstream(picture + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    HWND window = StartWithPicturesSelected(photos);
    ASSERT_NE(window, nullptr);
    HWND dialog = OpenDialog(window, kMoveToFolder, u"Move to Folder");
    ASSERT_NE(dialog, nullptr) << Bytes(root + "/journal.txt");
    ChooseDestination(dialog, destination);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(destination + "/c.jpg.xmp") && !fs::exists(picture + ".xmp"); })) << [&] { std::string t; for (auto& e : fs::recursive_directory_iterator(root)) t += e.path().string() + "\n"; return t + Bytes(root + "/journal.txt") + Bytes(root + "/output.txt"); }();
    EXPECT_EQ(Bytes(destination + "/c.jpg"), bytes);
    EXPECT_EQ(Bytes(destination + "/c.jpg.xmp"), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    EXPECT_FALSE(fs::exists(picture));
}
// Copy to Folder ("f") or Move to Folder ("m") from the menu of a clicked
// picture, into a folder typed into the dialog: the picture and its sidecar
// arrive there, and stay behind only for a copy.
void TheProgramsFolderCommands::TransferFromTheMenu(const std::u16string& key, const std::u16string& title, bool move)
{
    const std::string photos = root + "/shots", destination = root + "/album";
    fs::create_directories(photos);
    fs::create_directories(destination);
    const std::string picture = Picture(photos + "/p.jpg"), bytes = Bytes(picture);
    std::ofstream(picture + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    HWND list = nullptr;
    std::vector<POINT> rows;
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-menu-" + N(key) + ".png";
    HWND window = StartWithRows(photos, 1, list, rows, png);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    // The picture clicked, then its menu's command.
    ASSERT_TRUE(win::test::input::MouseClick(list, rows[0]));
    RunFromMenu(window, list, rows[0], key,
                std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-menu-pictures-" + N(key) + ".png");
    if (HasFatalFailure())
        return;
    HWND dialog = DialogShown(title);
    ASSERT_NE(dialog, nullptr) << N(title) << Bytes(root + "/journal.txt");
    ChooseDestination(dialog, destination);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(destination + "/p.jpg") && fs::exists(destination + "/p.jpg.xmp"); }));
    EXPECT_EQ(Bytes(destination + "/p.jpg"), bytes);
    EXPECT_EQ(Bytes(destination + "/p.jpg.xmp"), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    EXPECT_EQ(fs::exists(picture), !move);
    EXPECT_EQ(fs::exists(picture + ".xmp"), !move);
}

TEST_F(TheProgramsFolderCommands, copyToFolderFromThePicturesMenuCopiesItWithItsSidecar)
{
    TransferFromTheMenu(u"f", u"Copy to Folder", /*move=*/false);
}

TEST_F(TheProgramsFolderCommands, moveToFolderFromThePicturesMenuMovesItWithItsSidecar)
{
    TransferFromTheMenu(u"m", u"Move to Folder", /*move=*/true);
}

TEST_F(TheProgramsFolderCommands, extractToFolderFromTheMenuOfAZipWritesItsPicturesIntoTheTypedFolder)
{
    const std::string photos = root + "/photos", packed = root + "/packed", destination = root + "/unpacked";
    fs::create_directories(photos);
    fs::create_directories(packed);
    fs::create_directories(destination);
    Picture(packed + "/a.jpg");
    EXPECT_EQ(std::system(("/usr/bin/convert -size 80x60 plasma:fractal '" + packed + "/b.jpg'").c_str()), 0);
    ASSERT_EQ(std::system(("cd '" + packed + "' && zip -q '" + photos + "/pictures.zip' a.jpg b.jpg").c_str()), 0);
    ExtractWithTheZipsMenu(photos, destination, "lumio12-list-before-extract.png", "lumio12-list-menu-folders.png");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitFor([&] { return fs::exists(destination + "/a.jpg") && fs::exists(destination + "/b.jpg"); }))
        << Bytes(root + "/journal.txt");
    for (const char* name : {"a.jpg", "b.jpg"})
        EXPECT_EQ(Bytes(destination + "/" + name), Bytes(packed + "/" + name)) << name;
    EXPECT_EQ(Output("unzip -Z1 '" + photos + "/pictures.zip'"), "a.jpg\nb.jpg\n") << "the archive stays";
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(WC_DIALOG, u"Extract to Folder") == nullptr; }));
}

TEST_F(TheProgramsFolderCommands, extractToFolderTellsWhichPicturesOfADamagedZipItCouldNotWriteOut)
{
    const std::string photos = root + "/photos", packed = root + "/packed", destination = root + "/unpacked";
    fs::create_directories(photos);
    fs::create_directories(packed);
    fs::create_directories(destination);
    Picture(packed + "/a.jpg");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 80x60 plasma:fractal '" + packed + "/b.jpg'").c_str()), 0);
    Picture(packed + "/c.jpg");
    const std::string zip = photos + "/damaged.zip";
    ASSERT_EQ(std::system(("cd '" + packed + "' && zip -q -0 '" + zip + "' a.jpg b.jpg c.jpg").c_str()), 0);
    {
        // b.jpg's stored bytes no longer match its checksum.
        std::string bytes = Bytes(zip);
        const std::string b = Bytes(packed + "/b.jpg");
        const size_t at = bytes.find(b);
        ASSERT_NE(at, std::string::npos);
        bytes[at + b.size() / 2] = char(bytes[at + b.size() / 2] ^ 0x5a);
        std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    }
    ASSERT_NE(Output("unzip -t '" + zip + "' 2>&1").find("b.jpg"), std::string::npos);
    ExtractWithTheZipsMenu(photos, destination, "lumio12-list-before-damaged-extract.png");
    if (HasFatalFailure())
        return;
    // Once the extraction is over, the window of what it could not write out.
    HWND errors = nullptr, edit = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        errors = FindWindowW(WC_DIALOG, u"Extract to Folder");
        return errors && (edit = win::GetRemoteDlgItem(errors, 21702)) != nullptr;
    })) << Bytes(root + "/journal.txt");
    WCHAR text[1024] = {};
    GetWindowTextW(edit, text, 1024);
    EXPECT_EQ(N(text), "b.jpg: " + ProgramText(17125) + "\r\n");
    EXPECT_TRUE(win::RenderRemoteWindow(errors, std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-extract-errors-21703.png"));
    for (const char* name : {"a.jpg", "c.jpg"})
        EXPECT_EQ(Bytes(destination + "/" + name), Bytes(packed + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(destination + "/b.jpg")) << "nothing half-written under its name";
    PostMessageW(errors, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(errors); }));
}
} // namespace

} // namespace move_copy_program_test
