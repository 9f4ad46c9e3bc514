// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry of its own: View > Selective Browsing (Alt+V, C) shows the
// selective browsing pane at the list's left, its folders group listing the
// folder shown, the list beside it; the same item again hides it, and the
// choice is kept for the next start ("ViewFilterMode"); a click on the
// folder in the pane marks its pictures in the list, and its menu takes the
// folder out of the scope.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioApp.h"

#include <set>

namespace selective_browsing_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
constexpr int kPaneId = 112;
constexpr int kTreeId = 1000;
constexpr int kTreeRow = 20; // a row of the tree; a group takes three

class SelectiveBrowsingProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("Garden"));
        for (const char* name : {"a.jpg", "b.jpg"})
            fs::copy_file(kFlower, Path(std::string("Garden/") + name));
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    bool ListShown() const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind("browser list shown", 0) == 0)
                return true;
        return false;
    }
    HWND Start(pid_t& pid)
    {
        std::filesystem::remove(root + "/journal.txt");
        pid = Launch(program, {Path("Garden")});
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"Garden - Lumio")) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        return window;
    }
    void Kill(pid_t first)
    {
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0);
        EXPECT_EQ(Wait(first), 0);
    }
    // A window of the program as it has it now (screen co-ordinates).
    input::RemoteWindowInfo Info(HWND window, HWND which)
    {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(window))
            if (w.hwnd == which)
                return w;
        return {};
    }
    // The pane as the program has it now.
    input::RemoteWindowInfo Pane(HWND window)
    {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(window))
            if (w.id == kPaneId && w.className == u"LumioSelectiveBrowsingPane")
                return w;
        return {};
    }
    std::string program;
};

TEST_F(SelectiveBrowsingProgram, showsThePaneWithTheFolderShownFromTheViewMenuAndHidesItAgain)
{
    pid_t pid = -1;
    HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_FALSE(Pane(window).visible) << "hidden until selective browsing is on";

    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser selective browsing on"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("selective browsing folders Garden"); }, kProcessHangGuardMs))
        << JournalText();
    input::RemoteWindowInfo pane;
    ASSERT_TRUE(WaitFor([&] { return (pane = Pane(window)).visible; }, kProcessHangGuardMs)) << JournalText();
    // At the list's left, the list beside it.
    RECT after{};
    ASSERT_TRUE(WaitFor([&] { return (after = Info(window, list).rect).left >= pane.rect.right; }, kProcessHangGuardMs))
        << after.left << " beside " << pane.rect.right;
    EXPECT_GT(pane.rect.right - pane.rect.left, 7);
    const HWND tree = win::GetRemoteDlgItem(pane.hwnd, kTreeId);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(pane.hwnd, Artifact("selective-browsing-program-pane.png")));
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("selective-browsing-program.png")));

    // Again: hidden, the list back where the pane began.
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser selective browsing off"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return !Pane(window).visible; }, kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return (after = Info(window, list).rect).left == pane.rect.left; }, kProcessHangGuardMs))
        << after.left << " where the pane began at " << pane.rect.left;

    // On once more, kept for the next start: the pane is there at once.
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    ASSERT_TRUE(WaitFor([&] { return Pane(window).visible; }, kProcessHangGuardMs)) << JournalText();
    Kill(pid);
    window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return Pane(window).visible; }, kProcessHangGuardMs)) << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// A click on the folder in the pane marks the list's pictures of it with a
// frame; a click below the rows takes the marks off. The folder's menu
// (menu 416, from a right click) takes it out of the scope: the list then
// shows nothing; the folders group's menu (a click on its title) has its
// clear command greyed then.
TEST_F(SelectiveBrowsingProgram, marksTheFoldersPicturesOnAClickAndItsMenuTakesTheFolderOut)
{
    pid_t pid = -1;
    HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    input::RemoteWindowInfo pane;
    ASSERT_TRUE(WaitFor([&] { return (pane = Pane(window)).visible; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("selective browsing folders Garden"); }, kProcessHangGuardMs))
        << JournalText();
    const HWND tree = win::GetRemoteDlgItem(pane.hwnd, kTreeId);
    ASSERT_NE(tree, nullptr);
    // The list as rendered now, and the colours of the pixels that differ
    // from its first render (none before the marks).
    const auto render = [&](const std::string& name) {
        const std::string png = Artifact(name);
        return win::RenderRemoteWindow(list, png) ? win::test::LoadPng(png) : win::test::Image{};
    };
    const win::test::Image unmarked = render("selective-browsing-program-unmarked.png");
    ASSERT_GT(unmarked.width, 0);
    const auto changedColours = [&](const std::string& name, int& changed) {
        std::set<COLORREF> colours;
        changed = 0;
        const win::test::Image now = render(name);
        if (now.width != unmarked.width || now.height != unmarked.height)
            return std::set<COLORREF>{};
        for (int y = 0; y < now.height; ++y)
            for (int x = 0; x < now.width; ++x)
                if (now.At(x, y) != unmarked.At(x, y))
                    ++changed, colours.insert(now.At(x, y));
        return colours;
    };

    // The folder's row lies below the group's three.
    const POINT garden{80, 3 * kTreeRow + kTreeRow / 2};
    ASSERT_TRUE(input::MouseClick(tree, garden));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("selective browsing marked 3 2"); }, kProcessHangGuardMs))
        << JournalText();
    // The two cells framed in one colour: nothing else changed.
    int changed = 0;
    std::set<COLORREF> colours;
    EXPECT_TRUE(WaitFor(
        [&] { return !(colours = changedColours("selective-browsing-program-marked.png", changed)).empty(); },
        kProcessHangGuardMs));
    EXPECT_EQ(colours.size(), 1u) << "one frame colour";
    EXPECT_GT(changed, 2 * 4 * 80) << "two frames round two cells";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("selective-browsing-program-marked-frame.png")));
    // Below the rows: no marks, the list as it was.
    const RECT treeRect = Info(window, tree).rect;
    ASSERT_GT(treeRect.bottom - treeRect.top, 12 * kTreeRow) << "room below the rows";
    ASSERT_TRUE(input::MouseClick(tree, POINT{80, treeRect.bottom - treeRect.top - kTreeRow}));
    EXPECT_TRUE(WaitFor(
        [&] {
            changedColours("selective-browsing-program-unmarked-again.png", changed);
            return changed == 0;
        },
        kProcessHangGuardMs))
        << changed << " pixels still changed";

    // The folder's menu: "Remove this Folder" (R) takes it out; nothing shows.
    auto menus = [&] {
        return input::ShownRemoteWindows(window,
                                         [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    ASSERT_TRUE(input::MouseClick(tree, garden, win::test::Button::Right));
    ASSERT_TRUE(WaitFor([&] { return !menus().empty(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(FileJournalHas("selective browsing menu 3")) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(menus().back().hwnd, Artifact("selective-browsing-menu-416-folder.png")));
    ASSERT_TRUE(input::TypeKeys(menus().back().hwnd, u"r"));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser folder none"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser selective clear 2447")) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return menus().empty(); }, kProcessHangGuardMs));

    // The folders group's menu below its title: every folder gone, its
    // clear command greyed, the others there.
    ASSERT_TRUE(input::MouseClick(tree, POINT{80, 3 * kTreeRow / 2 + kTreeRow / 2}));
    ASSERT_TRUE(WaitFor([&] { return !menus().empty(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser menu 2438* 2439- 2440"); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::KeyClick(menus().back().hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return menus().empty(); }, kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace selective_browsing_program_test
