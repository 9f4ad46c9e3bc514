// The built Lumio12 started offscreen: the list's own drag of a picture onto
// a folder of the list moves the picture (and its sidecar) into it, and Copy
// from the list's menu in one folder with Paste from its menu in another
// copies the picture byte for byte, both through the file-operation engine;
// a drop with the right button gives the drop's menu, whose Create Link Here
// makes a link to the picture in the folder.
#include "ProgramFixture.h"

#include "Common/foundation/ShortcutFile.h"
#include "Platform/windows/Dialog.h"

#include <future>

namespace drop_paste_program_test
{
using namespace fileopstest;

namespace
{
class TheProgramsListTransfers : public ProgramFixture
{
};

TEST_F(TheProgramsListTransfers, aPictureDraggedOntoAFolderOfTheListMovesIntoItWithItsSidecar)
{
    const std::string photos = root + "/photos", sub = photos + "/album";
    fs::create_directories(sub);
    const std::string picture = Picture(photos + "/a.jpg"), bytes = Bytes(picture);
    std::ofstream(picture + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(list, nullptr);
    Command(window, 2011); // the plain list: the folder, then the picture
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-drag.png";
    std::vector<POINT> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = Rows(list, png)).size() == 2; })) << rows.size() << " rows in " << png;
    ASSERT_TRUE(win::test::input::MouseDrag(list, rows[1], rows[0], win::test::Button::Left, 8));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(sub + "/a.jpg") && fs::exists(sub + "/a.jpg.xmp"); }))
        << Bytes(root + "/journal.txt");
    EXPECT_EQ(Bytes(sub + "/a.jpg"), bytes);
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(fs::exists(picture + ".xmp"));
    // The list no longer shows it.
    EXPECT_TRUE(WaitFor([&] { return Rows(list, png).size() == 1; }));
}

TEST_F(TheProgramsListTransfers, aPictureDroppedWithTheRightButtonOnAFolderGetsALinkThereFromTheDropMenu)
{
    const std::string photos = root + "/photos", sub = photos + "/album";
    fs::create_directories(sub);
    const std::string picture = Picture(photos + "/a.jpg"), bytes = Bytes(picture);
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(list, nullptr);
    Command(window, 2011);
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-link-drop.png";
    std::vector<POINT> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = Rows(list, png)).size() == 2; })) << rows.size() << " rows in " << png;
    // The drag ends once its drop's menu is answered: it runs beside the user's answer.
    std::future<bool> dragged = std::async(std::launch::async, [&] {
        return win::test::input::MouseDrag(list, rows[1], rows[0], win::test::Button::Right, 8);
    });
    // The drop's menu: Create Link Here (its key "l").
    const bool menuShown = WaitFor([&] { return !Menus(window).empty(); });
    EXPECT_TRUE(menuShown) << Bytes(root + "/journal.txt");
    if (menuShown)
    {
        EXPECT_TRUE(win::RenderRemoteWindow(Menus(window).back(),
                                            std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-drop-menu-408.png"));
        EXPECT_TRUE(win::test::input::TypeKeys(Menus(window).back(), u"l"));
    }
    ASSERT_TRUE(dragged.get());
    const std::string link = sub + "/a.desktop";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(link); })) << Bytes(root + "/journal.txt");
    ShortcutTarget target;
    ASSERT_TRUE(ResolveShortcut(W(link).c_str(), target));
    EXPECT_EQ(N(target.path.GetText()), picture);
    EXPECT_EQ(std::system(("desktop-file-validate '" + link + "'").c_str()), 0);
    EXPECT_EQ(Bytes(picture), bytes) << "a link leaves the picture";
    std::vector<std::string> inAlbum;
    for (const auto& e : fs::directory_iterator(sub))
        inAlbum.push_back(e.path().filename().string());
    EXPECT_EQ(inAlbum, std::vector<std::string>{"a.desktop"});
}

TEST_F(TheProgramsListTransfers, copyInOneFolderAndPasteInAnotherCopiesThePictureByteForByte)
{
    const std::string photos = root + "/photos", other = photos + "/other";
    fs::create_directories(other);
    const std::string picture = Picture(photos + "/b.jpg");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(list, nullptr);
    Command(window, 2011);
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-copy.png";
    std::vector<POINT> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = Rows(list, png)).size() == 2; })) << rows.size() << " rows in " << png;
    // Copy (its key "c") from the menu of the selected picture.
    ASSERT_TRUE(win::test::input::MouseClick(list, rows[1]));
    RunFromMenu(window, list, rows[1], u"c");
    if (HasFatalFailure())
        return;
    // Into the other folder (Enter on it), then Paste ("p") from the menu of the empty list.
    ASSERT_TRUE(win::test::input::MouseClick(list, rows[0]));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] {
        return FindWindowW(LUMIO_BROWSER_CLASS, u"other - Lumio") != nullptr;
    })) << Bytes(root + "/journal.txt");
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    RunFromMenu(window, list, POINT{(area.right - area.left) / 2, (area.bottom - area.top) / 2}, u"p");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(other + "/b.jpg"); })) << Bytes(root + "/journal.txt");
    EXPECT_EQ(std::system(("cmp -s '" + picture + "' '" + other + "/b.jpg'").c_str()), 0);
    EXPECT_TRUE(fs::exists(picture)) << "a copy leaves the picture";
    EXPECT_TRUE(WaitFor([&] { return Rows(list, png).size() == 1; })) << "the other folder lists the copy";
}
} // namespace
} // namespace drop_paste_program_test
