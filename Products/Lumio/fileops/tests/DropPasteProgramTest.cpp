// The built Lumio12 started offscreen: the list's own drag of a picture onto
// a folder of the list moves the picture (and its sidecar) into it, and Copy
// from the list's menu in one folder with Paste from its menu in another
// copies the picture byte for byte, both through the file-operation engine.
#include "ProgramFixture.h"

#include "Platform/windows/Dialog.h"

namespace drop_paste_program_test
{
using namespace fileopstest;

namespace
{
class TheProgramsListTransfers : public ProgramFixture
{
protected:
    // The program on `folder` once its list shows every picture it holds.
    HWND StartShowing(const std::string& folder, HWND& list)
    {
        HWND window = Start(folder);
        EXPECT_NE(window, nullptr) << Bytes(root + "/output.txt");
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] {
            const std::string text = Bytes(root + "/journal.txt");
            return text.find("browser list size") != std::string::npos &&
                   text.find("browser list shown") != std::string::npos;
        })) << Bytes(root + "/journal.txt");
        list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
        EXPECT_NE(list, nullptr);
        return window;
    }
    // The rows of the list in its plain list style, top to bottom: the
    // middle of each band of rows the list drew ink in (its labels and icons).
    std::vector<POINT> Rows(HWND list, const std::string& png)
    {
        std::vector<POINT> rows;
        if (!win::RenderRemoteWindow(list, png))
            return rows;
        const win::test::Image shot = win::test::LoadPng(png);
        if (shot.width <= 0)
            return rows;
        const uint32_t background = shot.argb[size_t(shot.height - 1) * shot.width + shot.width - 1];
        int start = -1;
        for (int y = 0; y <= shot.height; ++y)
        {
            bool ink = false;
            for (int x = 0; y < shot.height && x < shot.width / 2 && !ink; ++x)
                ink = shot.argb[size_t(y) * shot.width + x] != background;
            if (ink && start < 0)
                start = y;
            else if (!ink && start >= 0)
            {
                if (y - start >= 8)
                    rows.push_back(POINT{24, (start + y) / 2});
                start = -1;
            }
        }
        return rows;
    }
    std::vector<HWND> Menus(HWND window)
    {
        std::vector<HWND> menus;
        for (const auto& w : win::test::input::ShownRemoteWindows(
                 window, [](const win::test::input::RemoteWindowInfo& w) { return w.className == u"#32768"; }))
            menus.push_back(w.hwnd);
        return menus;
    }
    // A right click at the point opens the list's menu; the key of one of its commands runs it.
    void RunFromMenu(HWND window, HWND list, POINT at, const std::u16string& key)
    {
        ASSERT_TRUE(win::test::input::MouseClick(list, at, win::test::Button::Right));
        ASSERT_TRUE(WaitFor([&] { return !Menus(window).empty(); })) << Bytes(root + "/journal.txt");
        ASSERT_TRUE(win::test::input::TypeKeys(Menus(window).back(), key));
        ASSERT_TRUE(WaitFor([&] { return Menus(window).empty(); }));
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
