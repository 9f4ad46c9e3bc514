// The built Lumio12 started offscreen on a folder of everyday files, with a
// registry and desktop folders of its own: the file list's Delete puts a
// picture with its XMP sidecar into the desktop's trash (trash-list reads
// both back), Shift+Delete removes both for good, Rename takes a movie's
// camera thumbnail along, and the list's menu puts a changed picture's kept
// original back.
#include "ProgramFixture.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Products/Lumio/fileops/Originals.h"

namespace program_test {

using namespace fileopstest;

namespace
{
using TheProgram = ProgramFixture;

TEST_F(TheProgram, deletesAPictureWithItsSidecarToTheTrashAndWithShiftForGood)
{
    struct Case
    {
        const char* folder;
        bool shift;
    };
    for (const Case& c : {Case{"trashed", false}, Case{"gone", true}})
    {
        const std::string folder = root + "/" + c.folder;
        fs::create_directories(folder);
        const std::string picture = Picture(folder + "/a.jpg");
        std::ofstream(picture + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        HWND window = Start(folder);
        ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
        // The list may still be filling: the command is given until the picture goes.
        EXPECT_TRUE(WaitFor([&] {
            // A click into the list gives it the focus; the keys as a user presses them.
            HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
            if (!list)
                return false;
            win::test::input::MouseClick(list, POINT{8, 8});
            Command(window, kSelectAllImages);
            win::test::input::KeyClick(list, VK_DELETE, c.shift ? win::test::input::kShift
                                                                : win::test::input::kNoModifier);
            return !fs::exists(picture);
        }));
        // The sidecar goes after the picture, within the same command.
        EXPECT_TRUE(WaitFor([&] { return !fs::exists(picture + ".xmp"); })) << c.folder;
        const std::string listed = TrashList();
        for (const std::string& path : {picture, picture + ".xmp"})
            EXPECT_EQ(listed.find(" " + path + "\n") != std::string::npos, !c.shift) << path << "\n" << listed;
        for (pid_t pid : started)
            ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
        started.clear();
    }
}
// (The list shows pictures: a camera's raw file carries the thumbnail here.)
TEST_F(TheProgram, renamesACameraRawInTheListAndItsThumbnailAndSidecarFollow)
{
    const std::string folder = root + "/camera";
    fs::create_directories(folder);
    fs::copy_file(kCameraRaw, folder + "/a.crw");
    std::ofstream(folder + "/a.thm") << "the camera's thumbnail";
    std::ofstream(folder + "/a.xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    HWND window = Start(folder);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // The panes stand and the list shows its items: only then is the list's rectangle its last.
    const auto journal = [&] { return Bytes(root + "/journal.txt"); };
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = journal();
        return text.find("browser panes") != std::string::npos && text.find("browser list size") != std::string::npos &&
               text.find("browser list size 0 bytes") == std::string::npos;
    })) << journal();
    // A click on the list's empty part gives it the focus; Home selects the
    // raw file (the only picture), F2 edits its name, the new name is typed over it.
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    ASSERT_TRUE(win::test::input::MouseClick(list, POINT{area.right - area.left - 20, area.bottom - area.top - 20}));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return win::test::input::RemoteFocus(window, &focus, &active) && focus == list;
    }));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(win::test::input::KeyClick(window, VK_F2));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") != nullptr; })) << journal();
    ASSERT_TRUE(win::test::input::TypeKeys(window, u"b.crw"));
    ASSERT_TRUE(win::test::input::KeyClick(window, VK_RETURN));
    // The side files are renamed after the picture, within the same command.
    EXPECT_TRUE(WaitFor([&] {
        return fs::exists(folder + "/b.crw") && fs::exists(folder + "/b.thm") && fs::exists(folder + "/b.xmp");
    })) << journal();
    EXPECT_EQ(Bytes(folder + "/b.thm"), "the camera's thumbnail");
    EXPECT_TRUE(fs::exists(folder + "/b.xmp")) << [&] {
        std::string names;
        for (const auto& file : fs::directory_iterator(folder))
            names += file.path().filename().string() + " ";
        return names;
    }();
    for (const char* gone : {"a.crw", "a.thm", "a.xmp"})
        EXPECT_FALSE(fs::exists(folder + "/" + gone)) << gone;
}

// A typed rename that changes the extension asks first; its default
// answer (No, as the program's journal gives it) keeps the picture and its
// sidecar as they were.
TEST_F(TheProgram, asksBeforeATypedRenameChangesAPicturesExtension)
{
    const std::string folder = root + "/renamed";
    fs::create_directories(folder);
    Picture(folder + "/a.jpg");
    std::ofstream(folder + "/a.jpg.xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    HWND window = Start(folder);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    const auto journal = [&] { return Bytes(root + "/journal.txt"); };
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = journal();
        return text.find("browser panes") != std::string::npos && text.find("browser list size") != std::string::npos &&
               text.find("browser list size 0 bytes") == std::string::npos;
    })) << journal();
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    ASSERT_TRUE(win::test::input::MouseClick(list, POINT{area.right - area.left - 20, area.bottom - area.top - 20}));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return win::test::input::RemoteFocus(window, &focus, &active) && focus == list;
    }));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(win::test::input::KeyClick(window, VK_F2));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") != nullptr; })) << journal();
    ASSERT_TRUE(win::test::input::TypeKeys(window, u"a.png"));
    ASSERT_TRUE(win::test::input::KeyClick(window, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return journal().find("message If you change a file name extension") != std::string::npos; }))
        << journal();
    // The editor closed before the question; answered No, it opens again on the kept name for another try
    // (as after any rename not made), so only its coming back is a settled state to wait for.
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") != nullptr; })) << journal();
    std::string names;
    for (const auto& file : fs::directory_iterator(folder))
        names += file.path().filename().string() + " ";
    EXPECT_TRUE(fs::exists(folder + "/a.jpg") && fs::exists(folder + "/a.jpg.xmp")) << names;
    EXPECT_FALSE(fs::exists(folder + "/a.png") || fs::exists(folder + "/a.png.xmp")) << names;
    // No second box says why the name was not taken.
    EXPECT_EQ(journal().find("cannot be renamed"), std::string::npos) << journal();
}

// A picture changed after its original was kept (the read-only copy in the
// hidden "[Originals]" beside it, as a keep leaves it): the list's menu,
// Edit > Restore Original, asks, then puts the original's pixels back with
// the caption the picture has now, and the changed picture goes to the trash.
TEST_F(TheProgram, restoresAChangedPicturesOriginalFromTheListsMenu)
{
    const std::string folder = root + "/edited";
    fs::create_directories(folder);
    const std::string picture = Picture(folder + "/a.jpg");
    ASSERT_EQ(fileops::MakeOriginalsController(nullptr)->SaveOriginal(W(picture).c_str(), nullptr, TRUE), 1);
    const std::string original = folder + "/[Originals]/a.jpg";
    const std::string originalPixels = Output("djpeg -pnm '" + original + "'");
    ASSERT_FALSE(originalPixels.empty());
    const std::string changed = root + "/changed.jpg";
    ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/convert -size 64x48 gradient:green-yellow '" + changed + "' && exiftool -q "
                           "-overwrite_original -XMP-dc:Description='Harbour at dawn' '" + changed + "'", /*quiet=*/false),
              0);
    fs::rename(changed, picture);
    const std::string changedBytes = Bytes(picture);
    HWND window = Start(folder);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    const auto journal = [&] { return Bytes(root + "/journal.txt"); };
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = journal();
        return text.find("browser panes") != std::string::npos && text.find("browser list size") != std::string::npos &&
               text.find("browser list size 0 bytes") == std::string::npos;
    })) << journal();
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    ASSERT_TRUE(win::test::input::MouseClick(list, POINT{area.right - area.left - 20, area.bottom - area.top - 20}));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return win::test::input::RemoteFocus(window, &focus, &active) && focus == list;
    }));
    // Home selects the picture (the first cell); a right click on it opens the list's menu of pictures.
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(win::test::input::MouseClick(list, POINT{40, 40}, win::test::Button::Right));
    const auto menus = [&] {
        return win::test::input::ShownRemoteWindows(
            window, [](const win::test::input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    const auto menuOpen = [&](size_t count) { return WaitFor([&] { return menus().size() >= count; }); };
    const auto lastMenu = [&] { return menus().back().hwnd; };
    const std::string shot = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/test-artifacts/restore-original-list.png";
    fs::create_directories(fs::path(shot).parent_path());
    const bool opened = menuOpen(1);
    win::RenderRemoteWindow(window, shot);
    ASSERT_TRUE(opened) << journal();
    EXPECT_TRUE(win::RenderRemoteWindow(lastMenu(), std::string(LUMIO_FILEOPS_BUILD_TREE) +
                                                        "/test-artifacts/restore-original-menu.png"));
    const HWND pictureMenu = lastMenu();
    ASSERT_TRUE(win::test::input::TypeKeys(pictureMenu, u"e"));
    ASSERT_TRUE(menuOpen(2)) << "the Edit sub-menu opens";
    HWND editMenu = nullptr;
    for (const auto& m : menus())
        if (m.hwnd != pictureMenu)
            editMenu = m.hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(editMenu, std::string(LUMIO_FILEOPS_BUILD_TREE) +
                                                      "/test-artifacts/restore-original-edit-menu.png"));
    ASSERT_TRUE(win::test::input::TypeKeys(editMenu, u"o"));
    // The question before the restore: yes.
    const auto question = win::test::input::WaitForRemoteWindow(
        // The OK button of a shown dialog: a pane's child with control id 1 (the folder tree's) is no question.
        window,
        [](const win::test::input::RemoteWindowInfo& w) {
            return w.id == IDOK && w.parent && w.className == u"Button" && w.visible;
        },
        DWORD(std::chrono::milliseconds(kHangGuard).count()));
    ASSERT_NE(question.hwnd, nullptr) << journal();
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/test-artifacts/restore-original-question.png";
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(win::RenderRemoteWindow(question.parent, png));
    // OK, clicked until the question goes (a click before it takes input is lost); then the restore.
    EXPECT_TRUE(WaitFor([&] {
        RECT ok{};
        if (win::GetRemoteWindowRect(question.hwnd, &ok))
            win::test::input::MouseClick(question.hwnd, POINT{(ok.right - ok.left) / 2, (ok.bottom - ok.top) / 2});
        return !fs::exists(original) && Output("djpeg -pnm '" + picture + "'") == originalPixels;
    })) << journal();
    EXPECT_EQ(Output("exiftool -s3 -XMP-dc:Description '" + picture + "'"), "Harbour at dawn\n");
    EXPECT_TRUE(Bytes(root + "/data/Trash/files/a.jpg") == changedBytes) << "the changed picture in the trash";
    EXPECT_NE(TrashList().find(" " + picture + "\n"), std::string::npos) << TrashList();
}
} // namespace

} // namespace program_test
