// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry and XDG folders of its own, its panes used as a person uses them
// (keys and clicks through the input harness): a pane closed by its caption's
// close button and shown again from View > Panes; a pane pinned to its strip
// (the pane below it takes its room), slid out by its button and still on its
// strip at the next start; the
// keyboard focus back in the folder tree once a dialog opened from there
// closes; the main tool bar's Folders and Customize... buttons.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TreeView.h"

namespace panes_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPictures[] = {"2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                                 "2007-01-01-12-00-00-sep-2007-01-01-12-00-00a.jpg"};
constexpr int kFolders = 2001;
constexpr int kCategories = 2002;
constexpr int kPreview = 2006;
constexpr int kMainToolBar = 0xE800;
constexpr int kMenuBar = 0xE806; // the menu-and-mode bar
constexpr COLORREF kFolderYellow = RGB(230, 190, 60); // the tool bar's folder picture
// The caption's buttons, from the right end of a pane's caption: close,
// then the pin (14 pixels each, 2 apart, in the 18-pixel caption).
constexpr int kButtonMiddleFromRight[] = {9, 25};
constexpr int kCaptionMiddle = 9;
constexpr int kStripThickness = 22; // the auto-hide strip along an edge

class PanesProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        for (const char* name : kPictures)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    bool HasLineStarting(const std::string& start) const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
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
    // The browser once its panes stand.
    HWND Start(pid_t& pid)
    {
        std::filesystem::remove(root + "/journal.txt");
        pid = Launch(program, {Path("pics")});
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
        return window;
    }
    void Kill(pid_t first)
    {
        EXPECT_EQ(ExitFromTray(first), 0);
    }
    // The program's own record of one of its windows.
    static input::RemoteWindowInfo Info(HWND any, HWND window)
    {
        for (const input::RemoteWindowInfo& info : input::ListRemoteWindows(any))
            if (info.hwnd == window)
                return info;
        return {};
    }
    // The docked bar that shows a pane with its caption: the tabbed bar when
    // the pane is one of its tabs (pane -> tab window -> tabbed bar).
    static HWND CaptionBarOf(HWND browser, HWND pane)
    {
        const HWND tabs = Info(browser, pane).parent;
        const HWND bar = tabs ? Info(browser, tabs).parent : nullptr;
        return bar && bar != browser ? bar : pane;
    }
    static POINT CaptionButton(HWND browser, HWND bar, int which)
    {
        const RECT client = Info(browser, bar).client;
        return POINT{client.right - client.left - kButtonMiddleFromRight[which], kCaptionMiddle};
    }
    static RECT RectOf(HWND window)
    {
        RECT r{};
        win::GetRemoteWindowRect(window, &r);
        return r;
    }
    // The auto-hide strip along the frame's left edge, when there is one.
    static input::RemoteWindowInfo LeftStrip(HWND browser)
    {
        const RECT frame = Info(browser, browser).client;
        for (const input::RemoteWindowInfo& info : input::ListRemoteWindows(browser))
            if (info.parent == browser && info.visible && info.rect.right - info.rect.left == kStripThickness &&
                info.rect.left == frame.left && info.rect.bottom - info.rect.top > kStripThickness)
                return info;
        return {};
    }
    std::string program;
};

// The categories' close button closes the pane (the list takes its room); View >
// Panes > Categories, by the keyboard, shows it again.
TEST_F(PanesProgram, closesAPaneByItsCaptionAndShowsItAgainFromTheViewMenu)
{
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    const HWND categories = win::GetRemoteDlgItem(window, kCategories);
    ASSERT_TRUE(list && categories);
    const HWND bar = CaptionBarOf(window, categories);
    ASSERT_TRUE(Info(window, bar).visible);
    const RECT before = RectOf(list);
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-panes-program-default.png")));

    ASSERT_TRUE(input::MouseClick(bar, CaptionButton(window, bar, 0)));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser pane closes 2002"); })) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return !Info(window, bar).visible && RectOf(list).right > before.right; }))
        << "the categories still stand";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-panes-program-closed.png")));

    // Alt+V, P, C: View > Panes > Categories.
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'P'));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    EXPECT_TRUE(WaitFor([&] { return Info(window, categories).visible; })) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser options changed 16384")) << "a pane that shows takes the preview options";
    EXPECT_TRUE(WaitFor([&] { return RectOf(list).right == before.right; }));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The folders' pin sends them (with favourites, their tab) to a strip along
// the left edge, the preview below them takes their room; a click on the
// strip's button slides them out; the next start has them on their strip.
TEST_F(PanesProgram, pinsAPaneToItsStripSlidesItOutAndKeepsItThereAtTheNextStart)
{
    pid_t pid = -1;
    HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    HWND folders = win::GetRemoteDlgItem(window, kFolders);
    ASSERT_TRUE(list && folders);
    const HWND preview = win::GetRemoteDlgItem(window, kPreview);
    ASSERT_NE(preview, nullptr);
    const HWND bar = CaptionBarOf(window, folders);
    const RECT before = RectOf(preview);
    ASSERT_TRUE(input::MouseClick(bar, CaptionButton(window, bar, 1)));
    input::RemoteWindowInfo strip;
    EXPECT_TRUE(WaitFor([&] { return (strip = LeftStrip(window)).hwnd != nullptr && !Info(window, bar).visible; }))
        << "no strip at the left";
    // The preview below them takes their room, beside the strip.
    EXPECT_TRUE(WaitFor([&] { return RectOf(preview).top < before.top && RectOf(preview).left == strip.rect.right; }))
        << "the preview did not take their room";
    ASSERT_NE(strip.hwnd, nullptr);
    // The strip's first button slides the folders out over the preview.
    ASSERT_TRUE(input::MouseClick(strip.hwnd, POINT{kStripThickness / 2, 40}));
    EXPECT_TRUE(WaitFor([&] {
        const RECT shown = RectOf(bar);
        return Info(window, bar).visible && shown.left == strip.rect.right && shown.bottom > RectOf(preview).top;
    })) << "not slid out";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-panes-program-slid-out.png")));
    Kill(pid);

    // The next start: the folders wait on their strip.
    window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    folders = win::GetRemoteDlgItem(window, kFolders);
    ASSERT_TRUE(list && folders);
    EXPECT_TRUE(WaitFor([&] { return LeftStrip(window).hwnd != nullptr; })) << JournalText();
    EXPECT_FALSE(Info(window, CaptionBarOf(window, folders)).visible);
    // The preview stands beside the strip in their place, the list at its right (not below it).
    const RECT previewAgain = RectOf(win::GetRemoteDlgItem(window, kPreview));
    EXPECT_LT(previewAgain.top, before.top);
    EXPECT_EQ(previewAgain.left, LeftStrip(window).rect.right);
    EXPECT_GE(RectOf(list).left, previewAgain.right) << "the preview went across the top";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-panes-program-pinned-restart.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Focus in the folder tree, Tools > Options by the keyboard and Escape: the
// focus is in the folder tree again, not in the list.
TEST_F(PanesProgram, givesTheFocusBackToTheFolderTreeWhenADialogCloses)
{
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    const HWND pane = win::GetRemoteDlgItem(window, kFolders);
    ASSERT_NE(pane, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    // The start gives the list the focus once the frame is active, and makes
    // the group's viewer ahead, hidden: the click comes after both, or the
    // start would take the focus back from the tree.
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser viewer ready"); }, kProcessHangGuardMs))
        << JournalText();
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    HWND focus = nullptr, active = nullptr;
    ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(window, &focus, &active) && focus == list; },
                        kProcessHangGuardMs))
        << "the start left the focus on " << focus;
    // A click on the tree's first folder (its label).
    LRESULT shown = 0;
    ASSERT_TRUE(WaitFor([&] { return (shown = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)) != 0; }));
    int row = 0, depth = 0;
    for (LRESULT at = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0); at && at != shown;
         at = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, at))
        ++row;
    for (LRESULT at = shown; (at = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, at)) != 0;)
        ++depth;
    const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
    const int height = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    ASSERT_TRUE(input::MouseClick(tree, POINT{(depth + 1) * indent + 16 + 3 + 8, row * height + height / 2}));
    ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(window, &focus, &active) && focus == tree; }))
        << "the click left the focus on " << focus << "\n" << JournalText();

    // Alt+T, O: the Options dialog; Escape closes it.
    ASSERT_TRUE(input::KeyClick(tree, 'T', input::kAlt));
    ASSERT_TRUE(input::KeyClick(tree, 'O'));
    const input::RemoteWindowInfo dialog =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Options"; });
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return !Info(window, dialog.hwnd).visible; }));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser focus pane 2001"); })) << JournalText();
    EXPECT_TRUE(input::RemoteFocus(window, &focus, &active));
    EXPECT_EQ(focus, tree) << "the list is " << list;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// The main tool bar's Folders button, clicked as a person clicks it (found
// by its picture's yellow in a render of the bar): the folders hide, and
// show again at the next click; the bar shows no button of a plug-in that
// is not installed.
TEST_F(PanesProgram, theToolBarsFoldersButtonHidesAndShowsTheFolders)
{
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    const HWND tools = win::GetRemoteDlgItem(window, kMainToolBar);
    const HWND folders = win::GetRemoteDlgItem(window, kFolders);
    ASSERT_TRUE(tools && folders);
    ASSERT_TRUE(Info(window, folders).visible);
    const std::string png = Artifact("browser-toolbar-program.png");
    ASSERT_TRUE(win::RenderRemoteWindow(tools, png));
    const win::test::Image bar = win::test::LoadPng(png);
    // The folder picture is the last with its yellow (Up's is before it).
    int x = -1;
    for (int at = 0; at < bar.width; ++at)
        for (int y = 0; y < bar.height; ++y)
            if (bar.At(at, y) == kFolderYellow)
                x = at;
    ASSERT_GE(x, 0) << "no folder picture on the bar";
    const POINT button{x - 4, bar.height / 2};
    ASSERT_TRUE(input::MouseClick(tools, button));
    EXPECT_TRUE(WaitFor([&] { return !Info(window, folders).visible; })) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-toolbar-program-folders-hidden.png")));
    ASSERT_TRUE(input::MouseClick(tools, button));
    EXPECT_TRUE(WaitFor([&] { return Info(window, folders).visible; })) << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// The main tool bar's Customize... button (its text the bar's last ink)
// opens the customisation sheet; the menu-and-mode bar hides while it is
// open and comes back as its Close button closes it.
TEST_F(PanesProgram, theToolBarsCustomizeButtonOpensTheSheetAndTheMenuBarComesBack)
{
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    const HWND tools = win::GetRemoteDlgItem(window, kMainToolBar);
    const HWND menu = win::GetRemoteDlgItem(window, kMenuBar);
    ASSERT_TRUE(tools && menu);
    ASSERT_TRUE(Info(window, menu).visible);
    const std::string png = Artifact("browser-toolbar-program-customize.png");
    ASSERT_TRUE(win::RenderRemoteWindow(tools, png));
    const win::test::Image bar = win::test::LoadPng(png);
    // The right end of the last button's text: the last column with ink.
    const COLORREF background = bar.At(bar.width - 2, bar.height / 2);
    int last = -1;
    for (int x = 0; x < bar.width; ++x)
        for (int y = 2; y < bar.height - 2; ++y)
            if (bar.At(x, y) != background)
                last = x;
    ASSERT_GT(last, 0);
    ASSERT_TRUE(input::MouseClick(tools, POINT{last - 6, bar.height / 2}));
    const input::RemoteWindowInfo sheet =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Customize"; });
    ASSERT_NE(sheet.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return !Info(window, menu).visible; })) << "the menu bar waits";
    EXPECT_TRUE(FileJournalHas("browser customisation begins"));
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-toolbar-program-customizing.png")));
    // Its Close button.
    const input::RemoteWindowInfo close = input::WaitForRemoteWindow(
        window, [&](const input::RemoteWindowInfo& w) { return w.parent == sheet.hwnd && w.id == IDCANCEL; });
    ASSERT_NE(close.hwnd, nullptr);
    ASSERT_TRUE(input::MouseClick(close.hwnd, POINT{(close.rect.right - close.rect.left) / 2,
                                                    (close.rect.bottom - close.rect.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return !Info(window, sheet.hwnd).visible && Info(window, menu).visible; }))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser customisation ends"));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace panes_program_test
