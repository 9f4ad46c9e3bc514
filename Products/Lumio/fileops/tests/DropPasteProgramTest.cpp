// The built Lumio12 started offscreen: the list's own drag of a picture onto
// a folder of the list moves the picture (and its sidecar) into it, and Copy
// from the list's menu in one folder with Paste from its menu in another
// copies the picture byte for byte, both through the file-operation engine;
// a drop with the right button gives the drop's menu, whose Create Link Here
// makes a link to the picture in the folder; a folder of pictures with
// their sidecars dropped from the desktop is copied with them, and dropped
// again asks about each name there through the overwrite question, whose
// Rename keeps both; the same for such a folder copied and pasted from the
// list's menus.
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
protected:
    // Answers each overwrite question (221) of the copy running beside it
    // with Rename, the first one rendered into `png` while the progress
    // window shows; how many were asked, up to `expected`.
    int RenameAtEachQuestion(int expected, const std::string& png)
    {
        int asked = 0;
        while (asked < expected)
        {
            HWND question = nullptr;
            if (!WaitFor([&] { return (question = FindWindowW(WC_DIALOG, u"Confirm File Replace")) != nullptr; }))
                break;
            if (asked == 0)
            {
                EXPECT_NE(FindWindowW(WC_DIALOG, u"Copying"), nullptr);
                EXPECT_TRUE(win::RenderRemoteWindow(question, std::string(LUMIO_FILEOPS_BUILD_TREE) + "/" + png));
            }
            PostMessageW(question, WM_COMMAND, MAKEWPARAM(3749, BN_CLICKED), 0); // Rename
            ++asked;
            WaitFor([&] { return !IsWindow(question); });
        }
        return asked;
    }
    // "a_2.jpg" and "b_2.jpg" with their sidecars beside the first copies
    // in `copied`, all byte for byte those of `source`.
    void ExpectRenamedCopies(const std::string& copied, const std::string& source)
    {
        for (const char* stem : {"a", "b"})
        {
            const std::string copy = copied + "/" + stem + "_2.jpg", from = source + "/" + stem + ".jpg";
            EXPECT_TRUE(WaitFor([&] { return fs::exists(copy + ".xmp"); })) << copy;
            EXPECT_EQ(Bytes(copy), Bytes(from)) << copy;
            EXPECT_EQ(Bytes(copy + ".xmp"), Bytes(from + ".xmp")) << copy;
            EXPECT_EQ(Bytes(copied + "/" + stem + ".jpg"), Bytes(from)) << "the first copy stays";
        }
    }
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
TEST_F(TheProgramsListTransfers, aFolderDroppedFromTheDesktopComesWithItsSidecarsAndAgainAsksForEachName)
{
    const std::string desktop = root + "/home/Desktop", trip = desktop + "/trip", photos = root + "/photos";
    fs::create_directories(trip);
    fs::create_directories(photos);
    const char* const pictures[] = {"a.jpg", "b.jpg"};
    for (const char* name : pictures)
    {
        Picture(trip + "/" + name);
        std::ofstream(trip + "/" + name + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><n>" << name
                                                  << "</n></x:xmpmeta>";
    }
    Picture(photos + "/p.jpg");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(list, nullptr);
    Command(window, 2011);
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    // Away from the list's first row, where the folder will show.
    const POINT empty{(area.right - area.left) / 2, (area.bottom - area.top) - 20};
    EXPECT_EQ(win::test::DropFromDesktop(list, empty, {W(trip)}, DROPEFFECT_COPY), DWORD(DROPEFFECT_COPY))
        << Bytes(root + "/journal.txt");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(photos + "/trip/b.jpg.xmp"); })) << Bytes(root + "/journal.txt");
    for (const char* name : pictures)
        for (const std::string file : {std::string(name), std::string(name) + ".xmp"})
        {
            EXPECT_EQ(Bytes(photos + "/trip/" + file), Bytes(trip + "/" + file)) << file;
            EXPECT_TRUE(fs::exists(trip + "/" + file)) << "a copy leaves " << file;
        }
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-folder-dropped.png";
    EXPECT_TRUE(WaitFor([&] { return Rows(list, png).size() == 2; })) << png << ": the folder and p.jpg";
    // Again: each picture's name is there; the question (221) comes from the
    // progress window, and Rename puts the copy beside it with its sidecar.
    std::future<DWORD> dropped = std::async(std::launch::async, [&] {
        return win::test::DropFromDesktop(list, empty, {W(trip)}, DROPEFFECT_COPY);
    });
    const int asked = RenameAtEachQuestion(2, "lumio12-folder-drop-again-221.png");
    EXPECT_EQ(asked, 2) << [&] {
        std::string t;
        for (auto& e : fs::recursive_directory_iterator(photos))
            t += e.path().string() + "\n";
        return t + Bytes(root + "/journal.txt");
    }();
    // The drop ends once its questions are answered, with its effect: the
    // folder merged into the one there already was copied.
    EXPECT_EQ(dropped.get(), DWORD(DROPEFFECT_COPY));
    ExpectRenamedCopies(photos + "/trip", trip);
}

TEST_F(TheProgramsListTransfers, aFolderCopiedAndPastedComesWithItsSidecarsAndPastedAgainAsksForEachName)
{
    const std::string photos = root + "/photos", other = photos + "/other", trip = photos + "/trip";
    fs::create_directories(other);
    fs::create_directories(trip);
    const char* const pictures[] = {"a.jpg", "b.jpg"};
    for (const char* name : pictures)
    {
        Picture(trip + "/" + name);
        std::ofstream(trip + "/" + name + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><n>" << name
                                                  << "</n></x:xmpmeta>";
    }
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(list, nullptr);
    Command(window, 2011); // the plain list: "other", then "trip"
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-before-folder-copy.png";
    std::vector<POINT> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = Rows(list, png)).size() == 2; })) << rows.size() << " rows in " << png;
    // Copy ("c") from the menu of the selected folder "trip".
    ASSERT_TRUE(win::test::input::MouseClick(list, rows[1]));
    RunFromMenu(window, list, rows[1], u"c");
    if (HasFatalFailure())
        return;
    // Into "other" (Enter on it), then Paste ("p") from the menu of the empty list.
    ASSERT_TRUE(win::test::input::MouseClick(list, rows[0]));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"other - Lumio") != nullptr; }))
        << Bytes(root + "/journal.txt");
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    const POINT empty{(area.right - area.left) / 2, (area.bottom - area.top) - 20};
    RunFromMenu(window, list, empty, u"p");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(other + "/trip/b.jpg.xmp"); })) << Bytes(root + "/journal.txt");
    for (const char* name : pictures)
        for (const std::string file : {std::string(name), std::string(name) + ".xmp"})
        {
            EXPECT_EQ(Bytes(other + "/trip/" + file), Bytes(trip + "/" + file)) << file;
            EXPECT_TRUE(fs::exists(trip + "/" + file)) << "a copy leaves " << file;
        }
    const std::string pastedPng = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-folder-pasted.png";
    EXPECT_TRUE(WaitFor([&] { return Rows(list, pastedPng).size() == 1; })) << pastedPng << ": the folder pasted";
    // Pasted again: each picture's name is there; the progress window asks
    // (221), and Rename puts the copy beside it with its sidecar.
    std::future<void> pasted =
        std::async(std::launch::async, [&] { RunFromMenu(window, list, empty, u"p"); });
    const int asked = RenameAtEachQuestion(2, "lumio12-folder-paste-again-221.png");
    pasted.wait();
    EXPECT_EQ(asked, 2) << Bytes(root + "/journal.txt");
    ExpectRenamedCopies(other + "/trip", trip);
}

} // namespace
} // namespace drop_paste_program_test
