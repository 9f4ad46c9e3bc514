// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry of its own: the list's menu adds the selected pictures to the
// image basket (its pane shows them), the basket is saved as the program
// ends and is there again at the next start; the list's own basket button
// adds the chosen picture; Delete in the basket asks whether the files go
// from the disk or only from the basket; two of five pictures dragged to
// the end of the basket keep their order there.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/win32/Registry.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioApp.h"

namespace image_basket_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
constexpr int kBasketPane = 2008;
constexpr int kBasketList = 100;
constexpr POINT kFirstCell{56, 48};
constexpr int kCellPitch = 118; // the thumbnail cells' width and spacing
constexpr POINT kBasketFirstCell{40, 40};
constexpr int kBasketCellPitch = 117; // the basket's cells: 112 wide, 5 apart
// The list's second bar (21810: slide show, compare, add to the basket |
// ...): its buttons 23 pixels wide (16-pixel images and 7 around them) from
// its left edge, the basket's the third.
constexpr int kBottomBar = 59399;
constexpr POINT kBasketButton{2 * 23 + 23 / 2, 11};
const std::u16string kFilesKey = std::u16string(LUMIO_PRODUCT_KEY) + u"\\Image Basket\\Files";

class ImageBasketProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            fs::copy_file(kFlower, Path(std::string("pics/") + name));
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    bool ListShown() const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind("browser list shown", 0) == 0)
                return true;
        return false;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    HWND Start(pid_t& pid)
    {
        std::filesystem::remove(root + "/journal.txt");
        pid = Launch(program, {Path("pics")});
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        return window;
    }
    void Kill(pid_t first)
    {
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0);
        EXPECT_EQ(Wait(first), 0);
    }
    // The saved basket's paths, in order.
    std::vector<std::string> Saved()
    {
        win32::CloseRegistryHives();
        std::vector<std::string> paths;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kFilesKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return paths;
        DWORD count = 0, type = 0, size = sizeof count;
        if (RegQueryValueExW(key, u"ImgCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) == ERROR_SUCCESS)
            for (DWORD i = 0; i < count; ++i)
            {
                char16_t text[1024] = {};
                DWORD bytes = sizeof text - sizeof(char16_t);
                if (RegQueryValueExW(key, W(std::to_string(i)).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text),
                                     &bytes) == ERROR_SUCCESS)
                    paths.push_back(N(text));
            }
        RegCloseKey(key);
        return paths;
    }
    std::string OpenFromTheBasketsMenu(const std::u16string& keys);
    std::string program;
};

TEST_F(ImageBasketProgram, addsTheSelectedPicturesFromTheListsMenuAndHasThemAtTheNextStart)
{
    pid_t pid = -1;
    HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    // The list's first screen painted with its pictures, before any click.
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    // The first and the third (below it: two cells a row) selected by
    // Ctrl+click, then the list's menu's Add to Image Basket (I).
    constexpr POINT kThirdCell{kFirstCell.x, kFirstCell.y + 122};
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::MouseClick(list, kThirdCell, win::test::Button::Left, input::kControl));
    ASSERT_TRUE(input::MouseClick(list, kThirdCell, win::test::Button::Right));
    const auto popup = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(popup.hwnd, u'I'));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 2"); }, kProcessHangGuardMs)) << JournalText();
    // Its pane shows the two.
    HWND basket = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const HWND pane = win::GetRemoteDlgItem(window, kBasketPane);
            basket = pane ? win::GetRemoteDlgItem(pane, kBasketList) : nullptr;
            return basket && input::ListRemoteWindows(window).size() > 0;
        },
        kProcessHangGuardMs));
    // Both cells show the flower's thumbnail (its pink petals), side by side.
    const std::string png = Artifact("browser-image-basket-program-list.png");
    int pink[2] = {0, 0};
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(basket, png))
                return false;
            const win::test::Image shot = win::test::LoadPng(png);
            pink[0] = pink[1] = 0;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < std::min(shot.width, 2 * kCellPitch); ++x)
                    if (const COLORREF c = shot.At(x, y); GetRValue(c) > 170 && GetBValue(c) > 150 && GetGValue(c) < 120)
                        ++pink[x / kCellPitch];
            return pink[0] > 100 && pink[1] > 100;
        },
        kProcessHangGuardMs))
        << pink[0] << " and " << pink[1] << " pink pixels";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-image-basket-program.png")));
    Kill(pid);
    EXPECT_EQ(Saved(), (std::vector<std::string>{Path("pics/a.jpg"), Path("pics/c.jpg")}));

    // The next start: the basket is read back with its pane.
    pid = -1;
    window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser basket loaded 2"); }, kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// The list's own basket button (its second bar) adds the focused picture,
// which the pane then shows and the registry keeps.
TEST_F(ImageBasketProgram, addsTheSelectedPictureByTheListsBasketButton)
{
    pid_t pid = -1;
    HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    // The second picture chosen, then the button clicked as the user clicks it.
    ASSERT_TRUE(input::MouseClick(list, POINT{kFirstCell.x + kCellPitch, kFirstCell.y}));
    const auto bar = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.id == kBottomBar; }, kHangGuardMs);
    ASSERT_NE(bar.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(bar.hwnd, Artifact("browser-image-basket-button-bar.png")));
    ASSERT_TRUE(input::MouseClick(bar.hwnd, kBasketButton));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 1"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor(
        [&] {
            const HWND pane = win::GetRemoteDlgItem(window, kBasketPane);
            return pane && win::GetRemoteDlgItem(pane, kBasketList);
        },
        kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-image-basket-button.png")));
    Kill(pid);
    EXPECT_EQ(Saved(), (std::vector<std::string>{Path("pics/b.jpg")}));
    EXPECT_EQ(CrashDetected(), 0u);
}
// Delete in the basket asks first (dialog 10082). The first time it opens
// on "only from the basket" (10086): OK takes the picture out and leaves its
// file. The next time the user picks "from the disk" (10085): the file goes
// to the trash and out of the basket. The basket's menu's Delete then opens
// on that choice, which Cancel leaves as it was; the choice is kept in the
// browser option "ImageBasketDeleteFromFileSystem".
TEST_F(ImageBasketProgram, deletesFromTheDiskOrOnlyFromTheBasketAsTheDeleteDialogChooses)
{
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    // All three into the basket: Ctrl+A, then the list's menu's I.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
    const auto menu = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(menu.hwnd, u'I'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 3"); }, kProcessHangGuardMs)) << JournalText();
    HWND basket = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const HWND pane = win::GetRemoteDlgItem(window, kBasketPane);
            return (basket = pane ? win::GetRemoteDlgItem(pane, kBasketList) : nullptr) != nullptr;
        },
        kProcessHangGuardMs));
    const auto click = [](HWND control) {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    };
    const auto dialogShown = [&] {
        return input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.text == u"Delete" && !w.parent; },
            kProcessHangGuardMs);
    };
    const auto checked = [](HWND dialog, int id) {
        return SendMessageW(win::GetRemoteDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };

    // The first picture chosen in the basket, the Delete key: "only from the basket".
    ASSERT_TRUE(input::MouseClick(basket, kBasketFirstCell));
    ASSERT_TRUE(input::KeyClick(basket, VK_DELETE));
    auto dialog = dialogShown();
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser basket delete dialog basket")) << JournalText();
    EXPECT_TRUE(checked(dialog.hwnd, 10086));
    EXPECT_FALSE(checked(dialog.hwnd, 10085));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("browser-image-basket-delete-dialog.png")));
    click(win::GetRemoteDlgItem(dialog.hwnd, IDOK));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 2"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(fs::exists(Path("pics/a.jpg")));

    // Again on the one now first (b): "from the disk" picked. The question
    // of the delete is answered by the program's journal (Yes).
    ASSERT_TRUE(input::MouseClick(basket, kBasketFirstCell));
    ASSERT_TRUE(input::KeyClick(basket, VK_DELETE));
    dialog = dialogShown();
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    const HWND fromDisk = win::GetRemoteDlgItem(dialog.hwnd, 10085);
    click(fromDisk);
    ASSERT_TRUE(WaitFor([&] { return checked(dialog.hwnd, 10085) && !checked(dialog.hwnd, 10086); }, kHangGuardMs));
    click(win::GetRemoteDlgItem(dialog.hwnd, IDOK));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 1"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_FALSE(fs::exists(Path("pics/b.jpg")));
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/b.jpg")) << "in the trash";
    EXPECT_TRUE(fs::exists(Path("pics/a.jpg")));
    EXPECT_TRUE(fs::exists(Path("pics/c.jpg")));

    // The basket's menu (a right click on c): Delete opens on "from the
    // disk" now; Cancel changes nothing.
    ASSERT_TRUE(input::MouseClick(basket, kBasketFirstCell));
    ASSERT_TRUE(input::MouseClick(basket, kBasketFirstCell, win::test::Button::Right));
    const auto basketMenu = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(basketMenu.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(basketMenu.hwnd, Artifact("browser-image-basket-menu.png")));
    ASSERT_TRUE(input::KeyClick(basketMenu.hwnd, u'D'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser basket delete dialog files"); }, kProcessHangGuardMs))
        << JournalText();
    dialog = dialogShown();
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(checked(dialog.hwnd, 10085));
    click(win::GetRemoteDlgItem(dialog.hwnd, IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }, kHangGuardMs));
    EXPECT_TRUE(fs::exists(Path("pics/c.jpg")));
    Kill(pid);
    EXPECT_EQ(Saved(), (std::vector<std::string>{Path("pics/c.jpg")}));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ImageBasketDeleteFromFileSystem"), 1u);
    EXPECT_EQ(CrashDetected(), 0u);
}
// Five pictures in the basket; the first two chosen (a click, a Ctrl+click)
// and dragged by the first onto the empty space after the last row's
// cells: the insertion point is the end, so the two follow the other three
// in their order, as the registry keeps them.
TEST_F(ImageBasketProgram, dragsTwoOfFivePicturesToTheEndKeepingTheirOrder)
{
    for (const char* name : {"d.jpg", "e.jpg"})
        fs::copy_file(kFlower, Path(std::string("pics/") + name));
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
    const auto menu = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(menu.hwnd, u'I'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 5"); }, kProcessHangGuardMs)) << JournalText();
    HWND basket = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const HWND pane = win::GetRemoteDlgItem(window, kBasketPane);
            return (basket = pane ? win::GetRemoteDlgItem(pane, kBasketList) : nullptr) != nullptr;
        },
        kProcessHangGuardMs));
    const POINT second{kBasketFirstCell.x + kBasketCellPitch, kBasketFirstCell.y};
    const POINT afterTheRow{kBasketFirstCell.x + 2 * kBasketCellPitch + 20, kBasketFirstCell.y};
    ASSERT_TRUE(input::MouseClick(basket, kBasketFirstCell));
    ASSERT_TRUE(input::MouseClick(basket, second, win::test::Button::Left, input::kControl));
    EXPECT_TRUE(win::RenderRemoteWindow(basket, Artifact("browser-image-basket-two-chosen.png")));
    ASSERT_TRUE(input::MouseDrag(basket, kBasketFirstCell, afterTheRow));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser basket moved to 5"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(basket, Artifact("browser-image-basket-dragged.png")));
    Kill(pid);
    EXPECT_EQ(Saved(), (std::vector<std::string>{Path("pics/c.jpg"), Path("pics/d.jpg"), Path("pics/e.jpg"),
                                                 Path("pics/a.jpg"), Path("pics/b.jpg")}));
    EXPECT_EQ(CrashDetected(), 0u);
}

// The basket's menu opens what the basket chose, not what the list chose:
// all three pictures in the basket and selected in the list, the second
// one clicked in the basket, its menu opened and `keys` typed (the item's
// letter, then the sub-menu's). What the viewer was handed, by its account.
std::string ImageBasketProgram::OpenFromTheBasketsMenu(const std::u16string& keys)
{
    std::string line;
    pid_t pid = -1;
    const HWND window = Start(pid);
    EXPECT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    if (!window ||
        !WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                 kProcessHangGuardMs))
        return line;
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    const auto popup = [&](HWND other) {
        return input::WaitForRemoteWindow(
            window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.hwnd != other; },
            kHangGuardMs);
    };
    EXPECT_TRUE(input::MouseClick(list, kFirstCell));
    EXPECT_TRUE(input::KeyClick(list, 'A', input::kControl));
    EXPECT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
    const auto menu = popup(nullptr);
    EXPECT_NE(menu.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(menu.hwnd && input::KeyClick(menu.hwnd, u'I'));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser basket 3"); }, kProcessHangGuardMs))
        << JournalText();
    HWND basket = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            const HWND pane = win::GetRemoteDlgItem(window, kBasketPane);
            return (basket = pane ? win::GetRemoteDlgItem(pane, kBasketList) : nullptr) != nullptr;
        },
        kProcessHangGuardMs));
    const POINT second{kBasketFirstCell.x + kBasketCellPitch, kBasketFirstCell.y};
    EXPECT_TRUE(basket && input::MouseClick(basket, second));
    EXPECT_TRUE(basket && input::MouseClick(basket, second, win::test::Button::Right));
    HWND shown = nullptr;
    for (const char16_t key : keys)
    {
        const auto opened = popup(shown);
        EXPECT_NE(opened.hwnd, nullptr) << JournalText();
        shown = opened.hwnd;
        EXPECT_TRUE(shown && input::KeyClick(shown, key));
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const std::string& l : FileJournal())
                if (l.rfind("viewer open ", 0) == 0)
                    line = l;
            return !line.empty();
        },
        kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
    return line;
}

// View (V) shows the basket's pictures, at the one chosen there.
TEST_F(ImageBasketProgram, viewsThePicturesOfTheBasketAtTheOneChosenThere)
{
    EXPECT_EQ(OpenFromTheBasketsMenu(u"V"), "viewer open flags 1 add 0 " + Path("pics/a.jpg") + " " +
                                                       Path("pics/b.jpg") + " " + Path("pics/c.jpg") + " at 1");
}

// Edit > Edit Picture (E, E) edits the one chosen in the basket alone.
TEST_F(ImageBasketProgram, editsThePictureChosenInTheBasketAlone)
{
    EXPECT_EQ(OpenFromTheBasketsMenu(u"EE"), "viewer open flags 5 add 0 " + Path("pics/b.jpg"));
}
} // namespace image_basket_program_test
