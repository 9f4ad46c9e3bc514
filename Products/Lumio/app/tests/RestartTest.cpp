// The built Lumio12 used as a person uses it, ended and started again with
// the same registry and folders: the start folder, the colour scheme and the
// window's place come back; the tray icon follows its option and the tray's
// Exit ends the program; Help says when the help file is not installed; the
// list keeps the selected file when its order reverses and says why a
// rename is refused. Everything is done by real key and mouse input (the
// input harness, through the program's test hooks): its menus opened by Alt
// and a letter or by a click on its notification icon, their items by their
// letters; the program's message boxes go to the frame journal, answered
// with their default button.
#include "ShellTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/app/TrayWnd.h"

namespace restart_test {

using namespace shelltest;
namespace input = win::test::input;

namespace
{
constexpr int kSortBackward = 2402;   // the list's descending order
constexpr DWORD kBrowserPage = 126;   // the Options page of the browser
constexpr int kStartInLastFolderBox = 21888, kSchemeList = 3311, kTrayIconBox = 3205, kRunInTrayBox = 3206;

class Restart : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
    }

    HWND Await(const char16_t* className, const char16_t* title)
    {
        HWND found = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (found = FindWindowW(className, title)) != nullptr; }, kProcessHangGuardMs))
            << JournalText();
        return found;
    }
    HWND Browser() { return Await(LUMIO_BROWSER_CLASS, nullptr); }
    // Starts the program and waits until its browser serves the request.
    pid_t Start(std::vector<std::string> arguments, const std::string& requested)
    {
        const std::size_t before = FileJournal().size();
        const pid_t pid = Launch(program, std::move(arguments));
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto lines = FileJournal();
                for (std::size_t i = before; i < lines.size(); ++i)
                    if (lines[i] == "browser folder " + requested)
                        return true;
                return !Running(pid);
            },
            kProcessHangGuardMs))
            << JournalText();
        return pid;
    }
    // A click in the middle of a control of the program.
    void Click(HWND control)
    {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    }
    // The popup menu of the program, once it shows.
    HWND AwaitMenu(HWND anyWindow)
    {
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            anyWindow, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        EXPECT_NE(menu.hwnd, nullptr) << "the menu opens";
        return menu.hwnd;
    }
    // An item of the browser's menu bar: Alt with the popup's letter, then
    // the item's letter.
    void MenuItem(HWND browser, int popupKey, char16_t itemLetter)
    {
        ASSERT_TRUE(input::KeyClick(browser, popupKey, input::kAlt));
        HWND menu = AwaitMenu(browser);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(input::TypeKeys(menu, std::u16string(1, itemLetter)));
    }
    // A menu command, handled before the call returns.
    void Command(HWND window, int id)
    {
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(SendMessageTimeoutW(window, WM_COMMAND, id, 0, SMTO_NORMAL, kHangGuardMs, &ignored));
    }
    LRESULT Ask(HWND window, UINT message)
    {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, kHangGuardMs, &result));
        return static_cast<LRESULT>(result);
    }
    // Ticks a check box of a dialog with the mouse and sees it ticked.
    void Tick(HWND dialog, int id)
    {
        HWND box = win::GetRemoteDlgItem(dialog, id);
        ASSERT_NE(box, nullptr) << id;
        if (Ask(box, BM_GETCHECK) == BST_CHECKED)
            return;
        Click(box);
        EXPECT_TRUE(WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_CHECKED; })) << id;
    }
    // Tools > Options on its browser page; `change` works the page, then OK.
    void RunOptions(HWND browser, const std::function<void(HWND)>& change)
    {
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"LastOptionPage", kBrowserPage);
        // Tools > Options.
        MenuItem(browser, 'T', u'o');
        HWND dialog = Await(nullptr, u"Options");
        ASSERT_NE(dialog, nullptr);
        change(dialog);
        if (IsWindow(dialog))
            Click(win::GetRemoteDlgItem(dialog, IDOK));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the dialog closed";
    }
    std::string Title(HWND window)
    {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return N(text);
    }
    RECT WindowRect(HWND window)
    {
        RECT r{};
        EXPECT_TRUE(win::GetRemoteWindowRect(window, &r));
        return r;
    }
    // File > Exit through the menu bar's keys: Alt+F, then X.
    void ExitThroughTheMenu(HWND browser) { MenuItem(browser, 'F', u'x'); }
    std::string JournalText() const
    {
        std::string text;
        for (const auto& line : FileJournal())
            text += line + "\n";
        return text;
    }
    bool JournalHasPrefix(const std::string& prefix) const
    {
        for (const auto& line : FileJournal())
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // The place the last frame to close left, as the next start reads it.
    void StorePlacement(UINT showCmd, UINT flags, const RECT& normal)
    {
        WINDOWPLACEMENT stored{};
        stored.length = sizeof stored;
        stored.flags = flags;
        stored.showCmd = showCmd;
        stored.ptMinPosition = POINT{-1, -1};
        stored.ptMaxPosition = POINT{-1, -1};
        stored.rcNormalPosition = normal;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, LUMIO_MODE_WND_POS, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored),
                                 sizeof stored),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    static bool Same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    std::string program;
};

std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
} // namespace

// The options the user set in the Options dialog, the folder last looked at
// and the window's size all come back; a maximised window comes back
// maximised, and one stored for a monitor that is gone opens on this one.
TEST_F(Restart, theStartFolderTheColourSchemeAndTheWindowComeBack)
{
    fs::create_directories(Path("holiday/day2"));
    // A user who had the dark scheme.
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorScheme", kColorSchemeDark);
    pid_t pid = Start({Path("holiday/day2")}, Path("holiday/day2"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);

    RunOptions(browser, [&](HWND dialog) {
        Tick(dialog, kStartInLastFolderBox);
        // The light scheme, the first of the list, chosen with the keyboard.
        HWND schemes = win::GetRemoteDlgItem(dialog, kSchemeList);
        ASSERT_NE(schemes, nullptr);
        Click(schemes);
        ASSERT_TRUE(input::KeyClick(schemes, VK_HOME));
        EXPECT_TRUE(WaitFor([&] { return Ask(schemes, CB_GETCURSEL) == 0; }));
        ASSERT_TRUE(input::KeyClick(schemes, VK_RETURN));
    });
    // Up one folder with Backspace: the folder last looked at.
    ASSERT_TRUE(input::KeyClick(browser, VK_BACK));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser folder " + Path("holiday")); })) << JournalText();
    // The user makes the window smaller, as the window manager does (the
    // browser is never smaller than 700 x 500).
    ShowWindow(browser, SW_RESTORE);
    const RECT chosen{60, 40, 60 + 720, 40 + 520};
    ASSERT_TRUE(win::MoveRemoteWindow(browser, chosen));
    ExitThroughTheMenu(browser);
    EXPECT_EQ(Wait(pid), 0) << JournalText();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorScheme"), DWORD(kColorSchemeLight));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"StartInLastDir"), 1u);

    // The next start, without a folder: the last one, light, the same size.
    // The title names the folder by its whole path.
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowFullPathInTitle", 1);
    pid = Start({}, "");
    browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Title(browser), Path("holiday") + " - Lumio");
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorScheme"), DWORD(kColorSchemeLight))
        << "the start keeps the scheme";
    EXPECT_TRUE(Same(WindowRect(browser), chosen)) << Describe(WindowRect(browser));

    // Maximised it comes back maximised, and restores to its size.
    ShowWindow(browser, SW_MAXIMIZE);
    RECT maximised{};
    ASSERT_TRUE(WaitFor([&] { return !Same(maximised = WindowRect(browser), chosen); })) << Describe(maximised);
    ExitThroughTheMenu(browser);
    EXPECT_EQ(Wait(pid), 0);
    pid = Start({}, "");
    browser = Browser();
    EXPECT_TRUE(Same(WindowRect(browser), maximised)) << Describe(WindowRect(browser));
    ShowWindow(browser, SW_RESTORE);
    EXPECT_TRUE(WaitFor([&] { return Same(WindowRect(browser), chosen); })) << Describe(WindowRect(browser));
    ExitThroughTheMenu(browser);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorScheme"), DWORD(kColorSchemeLight));

    // A place stored while a monitor far to the right was attached.
    StorePlacement(SW_SHOWNORMAL, 0, RECT{5000, 300, 5000 + 720, 300 + 520});
    pid = Start({}, "");
    browser = Browser();
    const RECT back = WindowRect(browser);
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &screen));
    EXPECT_GE(back.left, screen.rcWork.left) << Describe(back);
    EXPECT_LE(back.right, screen.rcWork.right) << Describe(back);
    EXPECT_EQ(back.right - back.left, 720);
    EXPECT_EQ(back.bottom - back.top, 520);
    ExitThroughTheMenu(browser);
    EXPECT_EQ(Wait(pid), 0);
}

// On a desktop of two screens side by side the program makes its frame on
// the first: a frame that was maximised on the second, or minimised from
// there while maximised, comes back maximised on the second, and restores
// to its place there; one left normal there comes back at that place.
TEST_F(Restart, aFrameMaximisedOnTheSecondScreenComesBackMaximisedThere)
{
    constexpr int kScreenWidth = 800, kScreenHeight = 600;
    const std::string screens = root + "/screens.json";
    std::ofstream(screens) << R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 800, "height": 600,)"
                           << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}, {"name": "right", "x": 800,)"
                           << R"( "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                           << R"( "dpr": 1}]})" << "\n";
    Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    fs::create_directories(Path("holiday"));
    // (The browser is never smaller than 700 x 500.)
    const RECT normal{kScreenWidth + 50, 40, kScreenWidth + 50 + 720, 40 + 520};
    struct Case
    {
        const char* what;
        UINT showCmd;
        UINT flags;
        bool maximised;
    };
    const Case cases[] = {
        {"maximised", SW_SHOWMAXIMIZED, 0, true},
        {"minimised from maximised", SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, true},
        {"normal", SW_SHOWNORMAL, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StorePlacement(c.showCmd, c.flags, normal);
        const pid_t pid = Start({Path("holiday")}, Path("holiday"));
        HWND browser = Browser();
        ASSERT_NE(browser, nullptr);
        // The frame as the program sees it, once it shows.
        const input::RemoteWindowInfo frame = input::WaitForRemoteWindow(
            browser, [&](const input::RemoteWindowInfo& w) { return w.hwnd == browser; }, kHangGuardMs);
        ASSERT_EQ(frame.hwnd, browser) << JournalText();
        RECT monitor{}, work{};
        ASSERT_TRUE(input::RemoteMonitor(browser, &monitor, &work));
        EXPECT_EQ(monitor.left, kScreenWidth) << "on the second screen: " << Describe(frame.rect);
        EXPECT_EQ((frame.style & WS_MAXIMIZE) != 0, c.maximised) << Describe(frame.rect);
        if (c.maximised)
        {
            // It fills the second screen's work area.
            EXPECT_GE(frame.rect.left, work.left - 8) << Describe(frame.rect);
            EXPECT_LE(frame.rect.right, work.right + 8) << Describe(frame.rect);
            EXPECT_GT(frame.rect.right - frame.rect.left, kScreenWidth * 3 / 4) << Describe(frame.rect);
            EXPECT_GT(frame.rect.bottom - frame.rect.top, kScreenHeight * 3 / 4) << Describe(frame.rect);
            ShowWindow(browser, SW_RESTORE);
        }
        EXPECT_TRUE(WaitFor([&] { return Same(WindowRect(browser), normal); })) << Describe(WindowRect(browser));
        ExitThroughTheMenu(browser);
        EXPECT_EQ(Wait(pid), 0) << JournalText();
    }
}

// Ticked in the Options dialog, the icon shows at once; File > Exit then
// leaves the program in the tray with its icon, and the tray's Exit ends it.
TEST_F(Restart, theTrayIconFollowsItsOptionAndTheTraysExitEndsTheProgram)
{
    fs::create_directories(Path("holiday"));
    const pid_t pid = Start({Path("holiday")}, Path("holiday"));
    HWND browser = Browser();
    HWND tray = Await(nullptr, LUMIO_TRAY_TITLE);
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(win::GetRemoteNotifyIcon(tray, kTrayIconId));
    RunOptions(browser, [&](HWND dialog) {
        Tick(dialog, kTrayIconBox);
        Tick(dialog, kRunInTrayBox);
    });
    std::u16string tip;
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteNotifyIcon(tray, kTrayIconId, &tip); })) << "the icon shows";
    EXPECT_EQ(N(tip), "Lumio");

    ExitThroughTheMenu(browser);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(browser); }));
    EXPECT_TRUE(Running(pid)) << "it stays in the tray";
    EXPECT_TRUE(win::GetRemoteNotifyIcon(tray, kTrayIconId)) << "with its icon, the way back";
    // The tray menu's Exit: a right click on the icon, then X.
    ASSERT_TRUE(input::ClickNotifyIcon(tray, kTrayIconId, win::NotifyClick::Context));
    HWND menu = AwaitMenu(tray);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(input::TypeKeys(menu, u"x"));
    EXPECT_EQ(Wait(pid), 0) << "the process is gone";
}

// F1 in the browser, and Help > Contents, with no help file beside the
// program, say so.
TEST_F(Restart, helpSaysWhenTheHelpFileIsNotInstalled)
{
    fs::create_directories(Path("holiday"));
    const pid_t pid = Start({Path("holiday")}, Path("holiday"));
    HWND browser = Browser();
    auto said = [&] {
        int n = 0;
        for (const auto& line : FileJournal())
            n += line.rfind("message The help file \"Lumio12.chm\" is not installed.", 0) == 0;
        return n;
    };
    ASSERT_TRUE(input::KeyClick(browser, VK_F1));
    EXPECT_TRUE(WaitFor([&] { return said() == 1; })) << JournalText();
    MenuItem(browser, 'H', u'c');
    EXPECT_TRUE(WaitFor([&] { return said() == 2; })) << JournalText();
    ExitThroughTheMenu(browser);
    EXPECT_EQ(Wait(pid), 0);
}

// The list: the file selected stays selected when the order reverses (F2
// then renames that file), and a rename to a name the folder holds is
// refused with the reason.
TEST_F(Restart, theListKeepsTheSelectedFileWhenItsOrderReversesAndSaysWhyARenameIsRefused)
{
    // Four different pictures; the program reads them through the standard plug-in.
    const std::string folder = program.substr(0, program.find_last_of('/'));
    fs::create_directories(folder + "/PlugIns");
    fs::create_symlink(std::string(LUMIO_BINARY_DIR) + "/bin/PlugIns/IDE_VorStd.lpx", folder + "/PlugIns/IDE_VorStd.lpx");
    const std::string flowers = "/usr/share/libjxl-testdata/jxl/flower/";
    const char* sources[] = {"flower_small.q85_420_non_interleaved.jpg", "flower_small.q85_444_non_interleaved.jpg",
                             "flower_small.q85_420_partially_interleaved.jpg",
                             "flower_small.q85_444_partially_interleaved.jpg"};
    fs::create_directories(Path("holiday"));
    const char* names[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    for (int i = 0; i < 4; ++i)
        fs::copy_file(flowers + sources[i], Path(std::string("holiday/") + names[i]));
    const pid_t pid = Start({Path("holiday")}, Path("holiday"));
    HWND browser = Browser();
    HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // The panes stand around the list and the list shows its four pictures:
    // only then is the list's rectangle its last (the docked panes make it
    // narrower: a click placed by an earlier rectangle misses the list), and
    // the panes' first showing, which gives the pane of an activated tab the
    // focus, is over.
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser panes") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 3 of 4 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(Running(pid)) << JournalText();
    const RECT area = WindowRect(list);
    // The name F2 opens for editing: the selected file's.
    auto editedName = [&] {
        HWND editor = nullptr;
        if (!WaitFor([&] { return (editor = win::GetRemoteChildOfClass(list, u"Edit")) != nullptr; }))
            return std::string();
        return Title(editor);
    };
    // A click on the list's empty part gives it the keyboard focus; Home and
    // Right select b.jpg (the second), F2 edits its name.
    ASSERT_TRUE(input::MouseClick(list, POINT{area.right - area.left - 20, area.bottom - area.top - 20}));
    // The list takes the focus when it handles the click.
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return input::RemoteFocus(browser, &focus, &active) && focus == list;
    })) << "the click on the list's empty part focuses the list";
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(browser, VK_F2));
    const std::string selected = editedName();
    ASSERT_EQ(selected.rfind("b", 0), 0u) << selected << JournalText();
    ASSERT_TRUE(input::KeyClick(browser, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") == nullptr; }));
    Command(browser, kSortBackward);
    ASSERT_TRUE(input::KeyClick(browser, VK_F2));
    EXPECT_EQ(editedName().rfind("b", 0), 0u) << "the file selected before the order reversed";
    ASSERT_TRUE(input::TypeKeys(browser, u"picked.jpg"));
    ASSERT_TRUE(input::KeyClick(browser, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Path("holiday/picked.jpg")); })) << JournalText() << [&] {
        std::string names;
        for (const auto& file : fs::directory_iterator(Path("holiday")))
            names += file.path().filename().string() + " ";
        return names;
    }();
    EXPECT_EQ(fs::file_size(Path("holiday/picked.jpg")), fs::file_size(flowers + sources[1]))
        << "the file selected before the order reversed";
    EXPECT_TRUE(fs::exists(Path("holiday/a.jpg")) && fs::exists(Path("holiday/c.jpg")) &&
                fs::exists(Path("holiday/d.jpg")));

    // The focused file renamed to a name the folder holds: refused, and why.
    ASSERT_TRUE(input::KeyClick(browser, VK_F2));
    ASSERT_TRUE(input::TypeKeys(browser, u"a.jpg"));
    ASSERT_TRUE(input::KeyClick(browser, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("message \"picked.jpg\" cannot be renamed: this folder already holds an item named \"a.jpg\"."); }))
        << JournalText();
    EXPECT_TRUE(fs::exists(Path("holiday/picked.jpg")));
    // The list opens the editor again just after a rename it did not make:
    // Escape closes it once it is back (sent before, Escape closed nothing
    // and the editor then took Alt+F).
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") != nullptr; })) << JournalText();
    ASSERT_TRUE(input::KeyClick(browser, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") == nullptr; }));
    ExitThroughTheMenu(browser);
    EXPECT_EQ(Wait(pid), 0);
}

} // namespace restart_test
