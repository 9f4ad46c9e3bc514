// The built Lumio12 used by hand: started as a child with a registry, data,
// runtime and temporary folder of its own, then driven only by real key and
// mouse events (the input harness, through the child's test hooks): a
// picture renamed in the file list to a name with shifted characters, a
// drop-down of the Options dialog opened and its last entry picked, the
// dialog's page tree scrolled, every dialog on the screen with its title
// bar. Renders go to test-artifacts/by-hand-*.png.
#include "ShellTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/TreeView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"

using namespace shelltest;
namespace input = win::test::input;

namespace
{
constexpr UINT kToolsOptions = 2050;

class ByHand : public ShellTest
{
protected:
    using Info = input::RemoteWindowInfo;

    std::vector<Info> Windows(const std::function<bool(const Info&)>& pick)
    {
        return input::ShownRemoteWindows(browser, pick);
    }
    Info WaitForWindow(const std::function<bool(const Info&)>& pick)
    {
        return input::WaitForRemoteWindow(browser, pick, kProcessHangGuardMs);
    }
    static POINT Middle(const RECT& r) { return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}; }
    // A dialog lies wholly on its monitor's work area, its title bar too.
    static void ExpectOnScreen(const Info& dialog)
    {
        EXPECT_TRUE(input::LiesOnWorkArea(dialog)) << N(dialog.text);
        EXPECT_TRUE(dialog.style & WS_CAPTION) << "a title bar, on the work area with the window";
    }
    void Render(HWND hwnd, const std::string& name)
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        EXPECT_TRUE(win::RenderRemoteWindow(hwnd, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/by-hand-" + name +
                                                      ".png"));
    }
    HWND browser = nullptr;
};
} // namespace

TEST_F(ByHand, aPictureIsRenamedAndAnOptionsDropDownPicksItsLastEntry)
{
    const std::string program = ProgramFolder("program");
    Set("LUMIO_TEST_HOOKS", "1");
    // The program's plug-ins beside it, as an installation holds them: the list shows what they decode.
    const std::string installed = program.substr(0, program.find_last_of('/')) + "/PlugIns";
    fs::create_directories(installed);
    for (const auto& file : fs::directory_iterator(std::string(LUMIO_BINARY_DIR) + "/bin/PlugIns"))
        if (file.is_regular_file())
            fs::create_hard_link(file.path(), installed + "/" + file.path().filename().string());
    fs::create_directories(Path("pics"));
    fs::copy_file("/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg", Path("pics/photo.JPG"));
    fs::copy_file("/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg", Path("pics/zoo.JPG"));
    const pid_t pid = Launch(program, {Path("pics")});
    ASSERT_TRUE(WaitFor([&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_NE(browser, nullptr);

    // The file list: a click on the first picture, F2, the name typed, Enter.
    const Info list = WaitForWindow([](const Info& w) { return w.className == u"VorGroupingList"; });
    ASSERT_NE(list.hwnd, nullptr);
    // The list fills once the folder is scanned: the click and F2 are made
    // again until the editor comes, each time waiting for it.
    Info editor;
    for (int attempt = 0; attempt < 30 && !editor.hwnd; ++attempt)
    {
        input::MouseClick(list.hwnd, POINT{40, 40});
        input::KeyClick(list.hwnd, VK_F2);
        editor = input::WaitForRemoteWindow(
            browser, [&](const Info& w) { return w.className == u"Edit" && w.parent == list.hwnd; }, 2000);
    }
    ASSERT_NE(editor.hwnd, nullptr) << "the picture's name opens for editing";
    HWND focus = nullptr;
    ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(browser, &focus, nullptr) && focus == editor.hwnd; }))
        << "the editor takes the keys";
    input::KeyClick(editor.hwnd, 'A', input::kControl);
    input::TypeKeys(editor.hwnd, u"Renamed_one (2)!.JPG");
    input::KeyClick(editor.hwnd, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Path("pics/Renamed_one (2)!.JPG")); }))
        << "renamed exactly as typed";
    EXPECT_FALSE(fs::exists(Path("pics/photo.JPG")));

    // Ctrl+A in the list selects every picture: the list, once it stands
    // still, is drawn again with the second one selected too.
    auto listPixels = [&] {
        const std::string png = root + "/list.png";
        win::RenderRemoteWindow(list.hwnd, png);
        return win::test::LoadPng(png).argb;
    };
    input::MouseClick(list.hwnd, POINT{40, 40});
    std::vector<DWORD> before = listPixels();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<DWORD> now = listPixels();
        const bool still = now == before && !now.empty();
        before = now;
        return still;
    }));
    input::KeyClick(list.hwnd, 'A', input::kControl);
    EXPECT_TRUE(WaitFor([&] { return listPixels() != before; })) << "Ctrl+A selected more";
    Render(list.hwnd, "all-selected");

    // The Options dialog: on the screen, a drop-down of its first page that
    // has one opened by its arrow and its last entry clicked.
    PostMessageW(browser, WM_COMMAND, kToolsOptions, 0);
    const Info dialog = WaitForWindow([](const Info& w) { return !w.parent && w.className == u"#32770"; });
    ASSERT_NE(dialog.hwnd, nullptr);
    ExpectOnScreen(dialog);
    const Info tree = WaitForWindow([&](const Info& w) { return w.className == u"SysTreeView32"; });
    ASSERT_NE(tree.hwnd, nullptr);
    Info combo;
    ASSERT_TRUE(WaitFor([&] {
        const auto combos = Windows([&](const Info& w) {
            return w.className == u"ComboBox" && w.enabled && SendMessageW(w.hwnd, CB_GETCOUNT, 0, 0) > 1;
        });
        if (!combos.empty())
        {
            combo = combos.front();
            return true;
        }
        // The next page of the tree.
        input::KeyClick(tree.hwnd, VK_DOWN);
        return false;
    })) << "a page with a drop-down";
    const int count = static_cast<int>(SendMessageW(combo.hwnd, CB_GETCOUNT, 0, 0));
    const RECT box{0, 0, combo.client.right - combo.client.left, combo.client.bottom - combo.client.top};
    ASSERT_TRUE(input::MouseClick(combo.hwnd, POINT{box.right - 6, box.bottom / 2}));
    const Info dropped = WaitForWindow([](const Info& w) { return w.className == u"ComboLBox"; });
    ASSERT_NE(dropped.hwnd, nullptr) << "the list opens";
    EXPECT_EQ(dropped.rect.top, combo.rect.bottom);
    Render(dialog.hwnd, "options");
    Render(dropped.hwnd, "options-drop-down");
    const int rowHeight = static_cast<int>(SendMessageW(combo.hwnd, CB_GETITEMHEIGHT, 0, 0));
    const int listHeight = dropped.client.bottom - dropped.client.top;
    ASSERT_GT(rowHeight, 0);
    ASSERT_GE(listHeight, count * rowHeight) << "every entry shows";
    input::MouseClick(dropped.hwnd, POINT{10, (count - 1) * rowHeight + rowHeight / 2});
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(combo.hwnd, CB_GETCURSEL, 0, 0) == count - 1; }))
        << "the last entry picked";
    EXPECT_TRUE(WaitFor([&] { return Windows([](const Info& w) { return w.className == u"ComboLBox"; }).empty(); }));

    // With rows twice their height the pages do not fit (at the program's
    // own height they may just fit): the tree has its own bar, whose down
    // arrow and the wheel scroll it (the first entry shown changes each time).
    const LRESULT treeRow = SendMessageW(tree.hwnd, TVM_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(treeRow, 0);
    SendMessageW(tree.hwnd, TVM_SETITEMHEIGHT, static_cast<WPARAM>(treeRow * 2), 0);
    const Info shownTree =
        WaitForWindow([&](const Info& w) { return w.hwnd == tree.hwnd && (w.style & WS_VSCROLL); });
    ASSERT_TRUE(shownTree.style & WS_VSCROLL) << "the page tree shows its scroll bar";
    const auto firstShown = [&] { return SendMessageW(tree.hwnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0); };
    const LRESULT atTop = firstShown();
    ASSERT_NE(atTop, 0);
    const POINT arrow{shownTree.rect.right - 9 - shownTree.client.left, shownTree.rect.bottom - 9 - shownTree.client.top};
    for (int i = 0; i < 3; ++i)
        input::MouseClick(tree.hwnd, arrow);
    EXPECT_TRUE(WaitFor([&] { return firstShown() != atTop; })) << "the bar's arrow scrolls the tree";
    const LRESULT afterArrow = firstShown();
    // The arrow may have reached the end of the few pages that did not fit: the wheel turned up scrolls back.
    input::WheelAt(tree.hwnd, POINT{20, 20}, WHEEL_DELTA);
    EXPECT_TRUE(WaitFor([&] { return firstShown() != afterArrow; })) << "the wheel scrolls it";
    Render(dialog.hwnd, "options-tree-scrolled");

    // Cancel, clicked, closes the dialog; the program ends on WM_CLOSE.
    const Info cancel = WaitForWindow([&](const Info& w) { return w.parent == dialog.hwnd && w.id == IDCANCEL; });
    ASSERT_NE(cancel.hwnd, nullptr);
    input::MouseClick(cancel.hwnd, Middle(cancel.rect));
    EXPECT_TRUE(WaitFor([&] { return Windows([&](const Info& w) { return w.hwnd == dialog.hwnd; }).empty(); }));
    PostMessageW(browser, WM_CLOSE, 0, 0);
    EXPECT_NE(Wait(pid), -1);
}
