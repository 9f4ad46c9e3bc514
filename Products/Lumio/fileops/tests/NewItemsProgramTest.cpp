// The built Lumio12 started offscreen: New Folder from the menu of the list
// with nothing selected makes the next free new-folder name beside "New
// Folder" and "New Folder (2)"; New Shortcut from the same menu opens the
// wizard, and the picture typed there gets a link in the folder shown, which
// the list then shows.
#include "ProgramFixture.h"

#include "Common/foundation/ShortcutFile.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Dialog.h"

namespace new_items_program_test
{
using namespace fileopstest;

namespace
{
class TheProgramsNewItems : public ProgramFixture
{
protected:
    // The program on `folder` in the plain list style, its `count` rows shown
    // and nothing selected (a click below them).
    HWND StartWithRows(const std::string& folder, size_t count, HWND& list, std::vector<POINT>& rows,
                       const std::string& png)
    {
        HWND window = StartShowing(folder, list);
        if (!window || !list)
            return nullptr;
        Command(window, 2011);
        EXPECT_TRUE(WaitFor([&] { return (rows = Rows(list, png)).size() == count; }))
            << rows.size() << " rows in " << png;
        EXPECT_TRUE(win::test::input::MouseClick(list, BelowRows(list, rows)));
        return window;
    }
};

TEST_F(TheProgramsNewItems, newFolderFromTheListsMenuMakesTheNextFreeName)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos + "/New Folder");
    fs::create_directories(photos + "/New Folder (2)");
    Picture(photos + "/a.jpg");
    HWND list = nullptr;
    std::vector<POINT> rows;
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-new-folder.png";
    HWND window = StartWithRows(photos, 3, list, rows, png);
    ASSERT_NE(window, nullptr);
    RunFromMenu(window, list, BelowRows(list, rows), u"f",
                std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-menu-nothing-selected.png");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitFor([&] { return fs::is_directory(photos + "/New Folder (3)"); })) << Bytes(root + "/journal.txt");
    EXPECT_TRUE(fs::is_empty(photos + "/New Folder (3)"));
    EXPECT_TRUE(fs::is_empty(photos + "/New Folder")) << "the folders there are left as they were";
    // The list shows it (and starts its renaming: Escape keeps the name).
    EXPECT_TRUE(WaitFor([&] { return Rows(list, png).size() == 4; }));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_ESCAPE));
    EXPECT_TRUE(fs::is_directory(photos + "/New Folder (3)"));
}

TEST_F(TheProgramsNewItems, newShortcutFromTheListsMenuLinksThePictureChosenInTheWizard)
{
    const std::string photos = root + "/photos", elsewhere = root + "/elsewhere";
    fs::create_directories(photos);
    fs::create_directories(elsewhere);
    Picture(photos + "/a.jpg");
    const std::string picture = Picture(elsewhere + "/b.jpg");
    HWND list = nullptr;
    std::vector<POINT> rows;
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-new-shortcut.png";
    HWND window = StartWithRows(photos, 1, list, rows, png);
    ASSERT_NE(window, nullptr);
    RunFromMenu(window, list, BelowRows(list, rows), u"s");
    if (HasFatalFailure())
        return;
    // The wizard: the open dialog asking for the target.
    const win::test::input::RemoteWindowInfo wizard = win::test::input::WaitForRemoteWindow(
        window, [](const win::test::input::RemoteWindowInfo& w) { return w.text == u"Create Shortcut" && !w.parent; },
        DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(kHangGuard).count()));
    ASSERT_NE(wizard.hwnd, nullptr) << Bytes(root + "/journal.txt");
    HWND name = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (name = win::GetRemoteDlgItem(wizard.hwnd, edt1)) != nullptr; }));
    EXPECT_TRUE(fs::exists(photos + "/New Shortcut.desktop")) << "the empty file the wizard fills";
    EXPECT_EQ(Bytes(photos + "/New Shortcut.desktop"), "");
    EXPECT_TRUE(win::RenderRemoteWindow(wizard.hwnd, std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-new-shortcut-wizard.png"));
    ASSERT_TRUE(win::test::input::TypeKeys(name, W(picture)));
    ASSERT_TRUE(WaitFor([&] {
        WCHAR text[MAX_PATH + 1] = {};
        GetWindowTextW(name, text, MAX_PATH + 1);
        return N(text) == picture;
    }));
    PostMessageW(wizard.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const std::string link = photos + "/b.desktop";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(link) && !fs::exists(photos + "/New Shortcut.desktop"); }))
        << Bytes(root + "/journal.txt");
    ShortcutTarget target;
    ASSERT_TRUE(ResolveShortcut(W(link).c_str(), target));
    EXPECT_EQ(N(target.path.GetText()), picture);
    EXPECT_EQ(std::system(("desktop-file-validate '" + link + "'").c_str()), 0);
    EXPECT_TRUE(WaitFor([&] { return Rows(list, png).size() == 2; })) << "the list shows the link";
}
} // namespace
} // namespace new_items_program_test
