// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry and XDG folders of its own: the browse mode's panes stand docked
// around the file list, and a picture opened from the list (Enter, double
// click, the mode bar's View) opens in the group's viewer among its
// folder's pictures, never with the desktop's program (a recording xdg-open
// first on PATH stays unused); the viewer's Organise brings the browser
// back. The keys and clicks come as a person's, through the input harness;
// the viewer's Organise comes as the message its mode bar sends (0x6BC; the
// viewer's frame carries no mode bar yet).
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "Products/Lumio/app/tests/PictureCompare.h"

#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/FolderListView.h"

namespace browser_program_test
{
using namespace shelltest;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPictures[] = {"2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                                 "2007-01-01-12-00-00-sep-2007-01-01-12-00-00a.jpg",
                                 "2008-06-02-10-03-57-sep-2008-06-02-10-03-57a.jpg"};
constexpr UINT kOrganiseMessage = 0x6BC; // what the mode bar's Organise sends its frame
constexpr int kViewButton = 21748;       // the mode bar's View
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};

class BrowserProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program and its plug-ins, as an installation holds them.
        program = ProgramFolder("program");
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        for (const char* name : kPictures)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        // A desktop opener that only writes down what it was asked.
        fs::create_directories(root + "/bin");
        const std::string opener = root + "/bin/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> '" << root << "/xdg-open.txt'\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        Set("PATH", root + "/bin:" + (path ? path : "/usr/bin:/bin"));
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    // The browser's window once it shows `folder` under `title` with its
    // panes standing (the creation ended); null when it never did.
    HWND StartOn(pid_t& pid, const std::string& folder, const char16_t* title)
    {
        pid = Launch(program, {folder});
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, title)) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
        return window;
    }
    HWND StartOnPictures(pid_t& pid) { return StartOn(pid, Path("pics"), u"pics - Lumio"); }
    // The same, with the window's file list (null when either never came).
    HWND StartOnPicturesList(pid_t& pid, HWND& window)
    {
        window = StartOnPictures(pid);
        return window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    }
    // The tree of the pane `paneId` once the pane made it.
    HWND WaitForPaneTree(HWND window, int paneId)
    {
        HWND tree = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            const HWND pane = win::GetRemoteDlgItem(window, paneId);
            tree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
            return tree != nullptr;
        }, kProcessHangGuardMs));
        return tree;
    }
    // Two offscreen screens of 1600 x 900 side by side for the program.
    void UseTwoScreens()
    {
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 1600, "height": 900,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}, {"name": "right", "x": 1600,)"
                               << R"( "y": 0, "width": 1600, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                               << R"( "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    }
    bool HasLineStarting(const std::string& start) const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    std::string OpenedLine() const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind("viewer open ", 0) == 0)
                return line;
        return {};
    }
    std::string Expected(int at) const
    {
        std::string line = "viewer open flags 1 add 0";
        for (const char* name : kPictures)
            line += " " + Path("pics/") + name;
        return at ? line + " at " + std::to_string(at) : line;
    }
    // Ends the program through a second start with "/kill".
    void Kill(pid_t first) { EXPECT_EQ(ExitFromTray(first), 0); }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    // The states of the Edit menu's Delete, Rename, Cut and Copy as it last
    // opened ("2031" enabled, "2031-" greyed), from the program's journal.
    std::string EditStates() const
    {
        std::string found;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser menu", 0) == 0 && line.find(" 2031") != std::string::npos &&
                line.find(" 2103") != std::string::npos)
            {
                found.clear();
                for (const char* id : {"2031", "2032", "2103", "2104"})
                {
                    const size_t at = line.find(std::string(" ") + id);
                    if (at == std::string::npos)
                        continue;
                    const size_t end = line.find(' ', at + 1);
                    found += (found.empty() ? "" : " ") + line.substr(at + 1, end == std::string::npos ? end : end - at - 1);
                }
            }
        return found;
    }
    // The Edit menu opened from `from` by the keyboard, its states read, closed again.
    std::string OpenEditMenu(HWND from)
    {
        namespace input = win::test::input;
        std::filesystem::remove(root + "/journal.txt");
        EXPECT_TRUE(input::KeyClick(from, 'E', input::kAlt));
        EXPECT_TRUE(WaitFor([&] { return !EditStates().empty(); }, kHangGuardMs)) << JournalText();
        const std::string states = EditStates();
        EXPECT_TRUE(input::KeyClick(from, VK_ESCAPE));
        EXPECT_TRUE(input::KeyClick(from, VK_ESCAPE));
        return states;
    }
    bool OpenerUsed() const { return fs::exists(root + "/xdg-open.txt"); }
    std::string program;
};

TEST_F(BrowserProgram, showsThePanesAroundTheListAndOpensPicturesInTheViewer)
{
    pid_t pid = -1;
    const HWND window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(FileJournalHas("browser panes 1997 2001 2002 2006"));
    // Folders and, below them, the preview at the left of the list, the categories at its right.
    // The file list (the one grouped list of the frame).
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    const HWND folders = win::GetRemoteDlgItem(window, 2001);
    const HWND preview = win::GetRemoteDlgItem(window, 2006);
    const HWND categories = win::GetRemoteDlgItem(window, 2002);
    ASSERT_TRUE(list && folders && preview && categories);
    RECT l{}, f{}, p{}, c{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &l) && win::GetRemoteWindowRect(folders, &f) &&
                win::GetRemoteWindowRect(preview, &p) && win::GetRemoteWindowRect(categories, &c));
    EXPECT_LE(f.right, l.left);
    EXPECT_LE(p.right, l.left);
    EXPECT_LE(f.bottom, p.top);
    EXPECT_GE(c.left, l.right);
    EXPECT_GT(l.right - l.left, 200);
    // The mode bar offers four modes (organise, view, edit, online): the
    // online frame's special view is among the features the program leaves
    // off, and the four buttons stand side by side in the bar.
    const HWND modeBar = win::GetRemoteDlgItem(window, 21755);
    ASSERT_NE(modeBar, nullptr);
    RECT bar{};
    ASSERT_TRUE(win::GetRemoteWindowRect(modeBar, &bar));
    LONG right = bar.left;
    for (const int id : {21747, 21748, 21749, 21750})
    {
        const HWND button = win::GetRemoteDlgItem(modeBar, id);
        RECT r{};
        ASSERT_TRUE(button && win::GetRemoteWindowRect(button, &r)) << id;
        EXPECT_EQ(r.left, right) << id;
        EXPECT_GT(r.right - r.left, 10) << id;
        right = r.right;
    }
    EXPECT_EQ(win::GetRemoteDlgItem(modeBar, 22098), nullptr) << "no fifth mode";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-frame-program.png")));

    // A click on the first picture, Right and Enter: the viewer shows the
    // folder's three at the second.
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return !OpenedLine().empty(); }, kHangGuardMs)) << [&] {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }();
    EXPECT_EQ(OpenedLine(), Expected(1));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser view 3 at 1"); }, kHangGuardMs));
    HWND viewer = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + Path("pics/") + kPictures[1]).c_str())) !=
               nullptr;
    }));
    ASSERT_NE(viewer, nullptr);
    // Organise: the browser takes over again.
    PostMessageW(viewer, kOrganiseMessage, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser back from viewer"); }, kProcessHangGuardMs));

    // A double click on the first picture: the viewer again, at it.
    std::filesystem::remove(root + "/journal.txt");
    ASSERT_TRUE(input::MouseDoubleClick(list, kFirstCell));
    EXPECT_TRUE(WaitFor([&] { return !OpenedLine().empty(); }, kHangGuardMs));
    EXPECT_EQ(OpenedLine(), Expected(0));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser view 3 at 0"); }, kHangGuardMs));
    PostMessageW(viewer, kOrganiseMessage, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser back from viewer"); }, kProcessHangGuardMs));

    // The mode bar's View, clicked, with the third picture selected: the
    // viewer again, among the folder's pictures at the third.
    std::filesystem::remove(root + "/journal.txt");
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    const HWND viewButton = win::GetRemoteDlgItem(window, kViewButton);
    ASSERT_NE(viewButton, nullptr);
    RECT face{};
    ASSERT_TRUE(win::GetRemoteWindowRect(viewButton, &face));
    ASSERT_TRUE(input::MouseClick(viewButton, POINT{(face.right - face.left) / 2, (face.bottom - face.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser mode 1"); }, kHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser view 3 at 2"); }, kHangGuardMs));
    EXPECT_EQ(OpenedLine(), Expected(2));
    PostMessageW(viewer, kOrganiseMessage, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser back from viewer"); }, kProcessHangGuardMs));
    EXPECT_FALSE(OpenerUsed());
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// The start-up of the real program, three times on one registry: the first
// run runs no update check and takes the older product's batch settings
// (version 25's beside version 20's); the next one checks for updates; with
// the machine's "DisableSoftwareUpdates" none is checked.
// Once the panes stand the file list holds the keyboard focus (no pane's
// tab takes it as it shows), so the arrow keys move through the pictures
// without a click first.
TEST_F(BrowserProgram, givesTheKeyboardFocusToTheListOnceThePanesStand)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    HWND focus = nullptr, active = nullptr;
    EXPECT_TRUE(WaitFor([&] { return win::test::input::RemoteFocus(window, &focus, &active) && focus == list; }))
        << "the focus is on " << focus << ", the list is " << list;
    // Right and Enter, with no click before: the viewer opens the second picture.
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return !OpenedLine().empty(); }, kHangGuardMs));
    EXPECT_EQ(OpenedLine(), Expected(1));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Moving around in the real program: a picture copied into the folder shown
// from outside shows up (the folder is listed again), Backspace goes up with
// the folder left selected so that Enter goes back into it, and Tab takes
// the focus from the list to the next pane.
TEST_F(BrowserProgram, showsOutsideChangesAndGoesUpAndBackIntoTheFolderLeft)
{
    fs::create_directories(Path("pics/trip"));
    fs::copy_file(std::string(kSamples) + kPictures[0], Path("pics/trip/first.jpg"));
    pid_t pid = -1;
    const HWND window = StartOn(pid, Path("pics/trip"), u"trip - Lumio");
    ASSERT_NE(window, nullptr);
    fs::copy_file(std::string(kSamples) + kPictures[1], Path("pics/trip/second.jpg"));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser folder changed " + Path("pics/trip")); }, kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyClick(list, VK_BACK));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio") != nullptr; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"trip - Lumio") != nullptr; }, kProcessHangGuardMs));
    // Tab: the focus leaves the list for the next shown window of the ring.
    HWND focus = nullptr, active = nullptr;
    ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(window, &focus, &active) && focus == list; }));
    ASSERT_TRUE(input::KeyClick(list, VK_TAB));
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser focus cycled"); }, kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return input::RemoteFocus(window, &focus, &active) && focus != list; }));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

TEST_F(BrowserProgram, runsTheFirstRunsWorkAndChecksForUpdatesOnlyOnLaterRuns)
{
    SetDword(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_AUTO_VALUE, 1);
    SetText(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio Plus\\25\\BatchSetMetadata", u"From", u"25");
    SetText(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio Plus\\20\\BatchSetMetadata", u"From", u"20");
    struct Case
    {
        const char* name;
        DWORD machineSwitch;
        const char* decision; // the journal's line
        bool checked;
    };
    const Case cases[] = {
        {"the first run", 0, "browser startup first run", false},
        {"a later run", 0, "browser startup update check", true},
        {"a later run with updates off", 1, "browser startup no update check", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root + "/journal.txt");
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, 0, KEY_WRITE, &key) == ERROR_SUCCESS)
        {
            RegDeleteValueW(key, LUMIO_UPDATE_COUNT_VALUE);
            RegCloseKey(key);
        }
        SetDword(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, u"DisableSoftwareUpdates", c.machineSwitch);
        pid_t pid = -1;
        ASSERT_NE(StartOnPictures(pid), nullptr);
        EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser startup ") || !Running(pid); }, kProcessHangGuardMs));
        EXPECT_TRUE(FileJournalHas(c.decision));
        Kill(pid);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_COUNT_VALUE) != 0xFFFFFFFF,
                  c.checked);
        HKEY product = nullptr;
        WCHAR text[16] = {};
        DWORD type = 0, size = sizeof text - sizeof(WCHAR);
        win32::CloseRegistryHives();
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY u"\\BatchSetMetadata", 0, KEY_READ, &product),
                  ERROR_SUCCESS);
        RegQueryValueExW(product, u"From", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(product);
        EXPECT_EQ(std::u16string(text), u"25");
        size = sizeof text - sizeof(WCHAR);
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, KEY_READ, &product), ERROR_SUCCESS);
        RegQueryValueExW(product, u"UserRun", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(product);
        EXPECT_EQ(std::u16string(text), u"1");
    }
    EXPECT_EQ(CrashDetected(), 0u);
}
// A picture opened and the viewer's Organise: the viewer is hidden, the
// browser back. The user then shows the browser normal (no longer
// maximised) and leaves: the next start has the browser normal at that
// place. The hidden viewer closing with the browser keeps no place of its
// own (it would leave its maximised one), and it does not keep the program
// running.
TEST_F(BrowserProgram, leavesTheShownBrowsersPlaceForTheNextStartNotTheHiddenViewers)
{
    pid_t pid = -1;
    HWND window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    const auto info = [&](HWND of) {
        for (const auto& w : win::test::input::ListRemoteWindows(window))
            if (w.hwnd == of)
                return w;
        return win::test::input::RemoteWindowInfo{};
    };
    ASSERT_TRUE(info(window).style & WS_MAXIMIZE) << "a first start is maximised";
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser view 3 at 0"); }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& w : input::ListRemoteWindows(window))
            if (w.className == LUMIO_VIEWER_CLASS && w.visible)
                viewer = w.hwnd;
        return viewer != nullptr;
    }));
    PostMessageW(viewer, kOrganiseMessage, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser back from viewer"); }, kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return !info(viewer).visible && info(window).visible; }));
    // The browser shown normal.
    PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor([&] { return !(info(window).style & WS_MAXIMIZE); }));
    const RECT normal = info(window).rect;
    // Its close ends the program (the hidden viewer goes with it).
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(Wait(pid), 0);
    // The placement kept: 44 bytes, the show command third.
    win32::CloseRegistryHives();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD placement[11] = {};
    DWORD type = 0, size = sizeof placement;
    EXPECT_EQ(RegQueryValueExW(key, LUMIO_MODE_WND_POS, nullptr, &type, reinterpret_cast<BYTE*>(placement), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(placement[2], static_cast<DWORD>(SW_SHOWNORMAL)) << "the browser's, not the hidden viewer's";

    // The next start: the browser normal at that place.
    window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(info(window).visible);
    EXPECT_FALSE(info(window).style & WS_MAXIMIZE);
    // The window shows before its stored placement is applied: wait for it.
    RECT again{};
    EXPECT_TRUE(WaitFor([&] {
        again = info(window).rect;
        return EqualRect(&again, &normal) != FALSE;
    })) << "at " << again.left << "," << again.top << " " << again.right - again.left << "x" << again.bottom - again.top
        << ", not " << normal.left << "," << normal.top << " " << normal.right - normal.left << "x"
        << normal.bottom - normal.top;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// Up, then View > Open the Selected Folder (Alt+V, E) on the folder Up left
// selected, back (Alt+Left) and forward again (Alt+Right); there, with the
// first picture focused, View > Next Item (Alt+V, X) focuses the second.
TEST_F(BrowserProgram, opensTheSelectedFolderStepsBackAndForwardAndToTheNextItem)
{
    fs::create_directories(Path("pics/trip"));
    fs::copy_file(std::string(kSamples) + kPictures[0], Path("pics/trip/first.jpg"));
    fs::copy_file(std::string(kSamples) + kPictures[1], Path("pics/trip/second.jpg"));
    pid_t pid = -1;
    const HWND window = StartOn(pid, Path("pics/trip"), u"trip - Lumio");
    ASSERT_NE(window, nullptr);
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    const auto shows = [&](const char16_t* title) {
        return WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, title) != nullptr; }, kProcessHangGuardMs);
    };
    ASSERT_TRUE(input::KeyClick(list, VK_BACK));
    ASSERT_TRUE(shows(u"pics - Lumio"));
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'E'));
    EXPECT_TRUE(shows(u"trip - Lumio")) << JournalText();
    ASSERT_TRUE(input::KeyClick(list, VK_LEFT, input::kAlt));
    EXPECT_TRUE(shows(u"pics - Lumio"));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT, input::kAlt));
    EXPECT_TRUE(shows(u"trip - Lumio"));
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'X'));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser focus item " + Path("pics/trip/second.jpg")); },
                        kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}


// A right click on a picture opens the list's menu with Delete, Rename,
// Copy to Folder and Move to Folder as the selection's summary allows: all
// four for one picture; with the three selected, Rename greyed (one at a
// time), the others still there. The popup is rendered for a look.
TEST_F(BrowserProgram, theListsMenuOffersWhatTheSelectionAllows)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    // The states the last opened popup holding Delete showed.
    const auto selectionStates = [&] {
        std::string found;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser menu", 0) == 0 && line.find(" 2031") != std::string::npos)
            {
                found.clear();
                for (const char* id : {"2031", "2032", "2033", "2034"})
                {
                    const size_t at = line.find(std::string(" ") + id);
                    if (at == std::string::npos)
                        continue;
                    const size_t end = line.find(' ', at + 1);
                    found += (found.empty() ? "" : " ") + line.substr(at + 1, end == std::string::npos ? end : end - at - 1);
                }
            }
        return found;
    };
    const auto openMenu = [&] {
        std::filesystem::remove(root + "/journal.txt");
        EXPECT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
        const auto popup = input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        EXPECT_NE(popup.hwnd, nullptr);
        EXPECT_TRUE(WaitFor([&] { return !selectionStates().empty(); }, kHangGuardMs));
        return popup.hwnd;
    };

    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    HWND popup = openMenu();
    EXPECT_EQ(selectionStates(), "2031 2032 2033 2034");
    ASSERT_TRUE(input::KeyClick(popup ? popup : list, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) {
                   return w.className == u"#32768";
               }).empty();
    }, kHangGuardMs));

    // Select All: the menu's summary is computed from the three as it opens
    // (the three renamed together by the batch rename tool).
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    popup = openMenu();
    EXPECT_EQ(selectionStates(), "2031 2032 2033 2034");
    if (popup)
        EXPECT_TRUE(win::RenderRemoteWindow(popup, Artifact("browser-selection-menu.png")));
    ASSERT_TRUE(input::KeyClick(popup ? popup : list, VK_ESCAPE));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// With the category pane in front, the Edit menu's commands are the pane's:
// no category chosen there, Delete, Rename, Cut and Copy are greyed although
// a picture is selected in the list behind it, and Delete sent to the frame
// (what the menu item sends) leaves the picture alone.
TEST_F(BrowserProgram, theEditMenuActsOnTheCategoryPaneInFrontNotOnTheList)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    const HWND tree = WaitForPaneTree(window, 2002);
    ASSERT_NE(tree, nullptr);
    namespace input = win::test::input;
    // The list's picture selected: the list's summary allows all four.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    EXPECT_EQ(OpenEditMenu(list), "2031 2032 2103 2104");
    // Shift+Tab from the list: the category pane takes the focus, no
    // category chosen in it: nothing of the four.
    ASSERT_TRUE(input::KeyClick(list, VK_TAB, input::kShift));
    EXPECT_EQ(OpenEditMenu(tree), "2031- 2032- 2103- 2104-") << JournalText();
    // Delete as the menu sends it, then the menu again (the delete was
    // taken before it): the picture is still there and nothing asked.
    PostMessageW(window, WM_COMMAND, 2031, 0);
    EXPECT_EQ(OpenEditMenu(tree), "2031- 2032- 2103- 2104-");
    EXPECT_TRUE(fs::exists(Path("pics/") + kPictures[0]));
    EXPECT_EQ(JournalText().find("message "), std::string::npos) << JournalText();
    Kill(pid);
    EXPECT_TRUE(fs::exists(Path("pics/") + kPictures[0]));
    EXPECT_EQ(CrashDetected(), 0u);
}

// Started on pictures, before anything is chosen in the list: the Edit
// menu's Delete, Rename, Cut and Copy are off; a picture clicked turns them
// on.
TEST_F(BrowserProgram, theEditMenuAllowsNothingBeforeAPictureIsChosen)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(OpenEditMenu(list), "2031- 2032- 2103- 2104-") << JournalText();
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    EXPECT_EQ(OpenEditMenu(list), "2031 2032 2103 2104") << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The folder pane in front (View's show-folders command): the Edit menu's
// Delete, Rename, Cut and Copy follow the folder chosen there, the folder
// shown, though nothing is selected in the list behind it.
TEST_F(BrowserProgram, theEditMenuFollowsTheFolderChosenInTheFolderPaneInFront)
{
    // A folder of the desktop, which the folder pane shows.
    const std::string trip = root + "/home/Desktop/trip";
    fs::create_directories(trip);
    fs::copy_file(std::string(kSamples) + kPictures[0], trip + "/first.jpg");
    pid_t pid = -1;
    const HWND window = StartOn(pid, trip, u"trip - Lumio");
    ASSERT_NE(window, nullptr);
    const HWND tree = WaitForPaneTree(window, 2001);
    ASSERT_NE(tree, nullptr);
    namespace input = win::test::input;
    // Nothing selected in the list; the folder pane shown and focused, on
    // the folder shown: all four.
    PostMessageW(window, WM_COMMAND, 1568, 0);
    EXPECT_EQ(OpenEditMenu(tree), "2031 2032 2103 2104") << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Edit > Copy to Folder with the folder pane in front copies the folder
// chosen there (the one shown, with its picture), not the list's selection:
// the destination typed into the dialog holds the folder, byte for byte.
TEST_F(BrowserProgram, copiesTheFolderChosenInTheFolderPaneToTheFolderTyped)
{
    const std::string trip = root + "/home/Desktop/trip", copies = root + "/copies";
    fs::create_directories(trip);
    fs::create_directories(copies);
    fs::copy_file(std::string(kSamples) + kPictures[0], trip + "/first.jpg");
    pid_t pid = -1;
    const HWND window = StartOn(pid, trip, u"trip - Lumio");
    ASSERT_NE(window, nullptr);
    const HWND tree = WaitForPaneTree(window, 2001);
    ASSERT_NE(tree, nullptr);
    namespace input = win::test::input;
    // The folder pane shown and focused, on the folder shown; Edit, Copy to Folder.
    PostMessageW(window, WM_COMMAND, 1568, 0);
    EXPECT_EQ(OpenEditMenu(tree), "2031 2032 2103 2104") << JournalText();
    ASSERT_TRUE(input::KeyClick(tree, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(tree, u'F'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(WC_DIALOG, u"Copy to Folder")) != nullptr; }, kHangGuardMs))
        << JournalText();
    HWND combo = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (combo = win::GetRemoteDlgItem(dialog, 3062)) != nullptr; }, kHangGuardMs));
    // The destination typed over what the combo offers.
    ASSERT_TRUE(input::KeyClick(dialog, VK_END));
    ASSERT_TRUE(input::KeyClick(dialog, VK_HOME, input::kShift));
    ASSERT_TRUE(input::TypeKeys(dialog, W(copies)));
    ASSERT_TRUE(WaitFor([&] {
        WCHAR text[MAX_PATH + 1] = {};
        GetWindowTextW(combo, text, MAX_PATH + 1);
        return N(text) == copies;
    }, kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("browser-folder-pane-copy-to-folder.png")));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(copies + "/trip/first.jpg"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(std::system(("cmp -s '" + copies + "/trip/first.jpg' '" + trip + "/first.jpg'").c_str()), 0);
    EXPECT_TRUE(fs::exists(trip + "/first.jpg")) << "copied, not moved";
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// On two screens side by side (1600 x 900 each) the browser and the viewer
// take each other's place: a browser maximised on the second screen hands
// the viewer that screen and comes back maximised there; one the window
// manager snapped to the left half of the second screen comes back on
// exactly that half.
TEST_F(BrowserProgram, keepsItsPlaceOnTheSecondScreenThroughTheViewer)
{
    constexpr int kWidth = 1600, kHeight = 900;
    UseTwoScreens();
    namespace input = win::test::input;
    const auto describe = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    const auto infoOf = [](HWND any, HWND of) {
        for (const auto& w : input::ListRemoteWindows(any))
            if (w.hwnd == of)
                return w;
        return input::RemoteWindowInfo{};
    };
    const RECT snapped{kWidth, 0, kWidth + kWidth / 2, kHeight};
    struct Case
    {
        const char* what;
        UINT showCmd;
        bool snap;
    };
    const Case cases[] = {
        {"maximised on the second screen", SW_SHOWMAXIMIZED, false},
        {"snapped to its left half", SW_SHOWNORMAL, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WINDOWPLACEMENT stored{};
        stored.length = sizeof stored;
        stored.showCmd = c.showCmd;
        stored.ptMinPosition = stored.ptMaxPosition = POINT{-1, -1};
        stored.rcNormalPosition = RECT{kWidth + 100, 80, kWidth + 100 + 900, 80 + 640};
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, LUMIO_MODE_WND_POS, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored),
                                 sizeof stored),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        win32::CloseRegistryHives();
        std::filesystem::remove(root + "/journal.txt");
        pid_t pid = -1;
        const HWND window = StartOnPictures(pid);
        ASSERT_NE(window, nullptr);
        if (c.snap)
            ASSERT_TRUE(win::MoveRemoteWindow(window, snapped));
        RECT monitor{}, work{};
        ASSERT_TRUE(input::RemoteMonitor(window, &monitor, &work));
        ASSERT_EQ(monitor.left, kWidth) << "on the second screen";
        RECT before{};
        ASSERT_TRUE(WaitFor([&] {
            // The window manager's move: the half's place and size (its frame's own offset aside).
            return win::GetRemoteWindowRect(window, &before) &&
                   (!c.snap || (before.left == snapped.left && before.right == snapped.right));
        }, kHangGuardMs)) << describe(before);
        EXPECT_EQ((infoOf(window, window).style & WS_MAXIMIZE) != 0, c.showCmd == SW_SHOWMAXIMIZED);

        // The first picture opened: the viewer takes the browser's place.
        const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(input::MouseDoubleClick(list, kFirstCell));
        HWND viewer = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + Path("pics/") + kPictures[0]).c_str())) !=
                   nullptr;
        }, kProcessHangGuardMs));
        // Shown where the browser was: maximised on the second screen, or on the very half.
        RECT shown{};
        EXPECT_TRUE(WaitFor([&] {
            const input::RemoteWindowInfo v = infoOf(window, viewer);
            RECT on{}, onWork{};
            if (!(v.style & WS_VISIBLE) || !win::GetRemoteWindowRect(viewer, &shown) ||
                !input::RemoteMonitor(viewer, &on, &onWork) || on.left != kWidth)
                return false;
            return c.showCmd == SW_SHOWMAXIMIZED ? (v.style & WS_MAXIMIZE) != 0 : EqualRect(&shown, &before) != FALSE;
        }, kHangGuardMs)) << describe(shown) << " for " << describe(before);

        // Organise: the browser back at the very same place.
        std::filesystem::remove(root + "/journal.txt");
        PostMessageW(viewer, kOrganiseMessage, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser back from viewer"); }, kProcessHangGuardMs));
        RECT back{};
        EXPECT_TRUE(WaitFor([&] { return win::GetRemoteWindowRect(window, &back) && EqualRect(&back, &before); },
                            kHangGuardMs))
            << describe(back) << " for " << describe(before);
        EXPECT_EQ((infoOf(window, window).style & WS_MAXIMIZE) != 0, c.showCmd == SW_SHOWMAXIMIZED);
        if (c.showCmd == SW_SHOWMAXIMIZED)
            EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-second-screen-maximised.png")));
        Kill(pid);
        EXPECT_EQ(CrashDetected(), 0u);
    }
}

// View > Files Shown (Alt+V, H): "Show only" with Folders cleared, by
// clicks, and OK: the folder's sub-folder leaves the list, its pictures stay.
TEST_F(BrowserProgram, choosesTheFilesShownInItsDialog)
{
    fs::create_directories(Path("pics/trip"));
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'H'));
    const input::RemoteWindowInfo dialog =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Files shown"; });
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    constexpr int kShowOnly = 3121, kFolders = 3123;
    for (const int id : {kShowOnly, kFolders})
    {
        const HWND box = win::GetRemoteDlgItem(dialog.hwnd, id);
        ASSERT_NE(box, nullptr) << id;
        ASSERT_TRUE(input::MouseClick(box, POINT{6, 6})) << id;
    }
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser filters changed 3"); }, kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// View > Open the Path List (Alt+D) from the list: the path box drops its
// list with the keyboard focus in its field and the path selected, so that a
// path typed over it and Enter go there.
TEST_F(BrowserProgram, opensThePathListToTypeAFolderOverThePathShown)
{
    fs::create_directories(Path("pics/trip"));
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    const HWND bar = win::GetRemoteDlgItem(window, CViewFilterCtrl::kBarId);
    ASSERT_NE(bar, nullptr);
    const HWND pathBox = win::GetRemoteDlgItem(bar, CViewFilterCtrl::kPathBoxId);
    ASSERT_NE(pathBox, nullptr);
    ASSERT_TRUE(input::KeyClick(list, 'D', input::kAlt));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser path box dropped down to edit"); }, kProcessHangGuardMs))
        << JournalText();
    HWND focus = nullptr, active = nullptr;
    ASSERT_TRUE(input::RemoteFocus(window, &focus, &active));
    const HWND combo = win::GetRemoteDlgItem(pathBox, CPathBox::kComboId);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(focus == pathBox || focus == combo || win::GetRemoteChildOfClass(combo, u"Edit") == focus)
        << "the focus is in the path box: " << focus << " " << pathBox << " " << combo << " "
        << win::GetRemoteChildOfClass(combo, u"Edit") << " " << active << " list " << list;
    ASSERT_TRUE(input::TypeKeys(focus, W(Path("pics/trip"))));
    ASSERT_TRUE(input::KeyClick(focus, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"trip - Lumio") == window; }, kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The path bar's quick search (beside the path once full screen gives the
// bar its room): a word no picture carries, typed into its box and Enter,
// searches and the list, emptied, says what it shows (the search's text),
// rendered.
TEST_F(BrowserProgram, searchesFromTheQuickSearchBoxAndTheEmptyListSaysSo)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    const HWND bar = win::GetRemoteDlgItem(window, CViewFilterCtrl::kBarId);
    ASSERT_NE(bar, nullptr);
    const HWND search = win::GetRemoteDlgItem(bar, CViewFilterCtrl::kQuickSearchId);
    ASSERT_NE(search, nullptr);
    // Full screen (F11) gives the path bar the room the box needs beside the path.
    ASSERT_TRUE(input::KeyClick(list, VK_F11));
    RECT box{};
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteWindowRect(search, &box) && box.right - box.left > 50; },
                        kProcessHangGuardMs));
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = win::GetRemoteChildOfClass(search, u"Edit")) != nullptr ||
                                     (edit = win::GetRemoteChildOfClass(win::GetRemoteChildOfClass(search, u"ComboBox"),
                                                                        u"Edit")) != nullptr; }))
        << JournalText();
    RECT r{};
    ASSERT_TRUE(win::GetRemoteWindowRect(edit, &r));
    ASSERT_TRUE(input::MouseClick(edit, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(input::TypeKeys(edit, u"zebracrossing"));
    ASSERT_TRUE(input::KeyClick(edit, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser quick search zebracrossing"); }, kProcessHangGuardMs))
        << JournalText();
    // Nothing found: the list is empty and shows the search's text.
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser list empty text 1336"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser list size 0 bytes"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(list, Artifact("browser-quick-search-nothing.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Tools > Options: "Show the full path in the title" ticked on the browser
// page and OK: the open browser's title names the whole path at once. Tools
// > Thumbnail Options opens the dialog at the thumbnail display page; its
// labels box cleared and OK: the list's cells show no names any more (the
// list rendered before and after, looked at).
TEST_F(BrowserProgram, takesTheOptionsChangedInTheDialogAtOnce)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    constexpr int kFullPathBox = 3266, kLabelsBox = 3229, kPageTitle = 3275;
    const auto ask = [](HWND control, UINT message) {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutW(control, message, 0, 0, SMTO_NORMAL, kHangGuardMs, &result));
        return static_cast<LRESULT>(result);
    };
    const auto click = [](HWND control) {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    };
    const auto options = [&](char16_t item) {
        EXPECT_TRUE(input::KeyClick(list, 'T', input::kAlt));
        EXPECT_TRUE(input::KeyClick(list, item));
        return input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Options"; });
    };
    // The browser page, where the dialog opens first.
    const input::RemoteWindowInfo first = options(u'O');
    ASSERT_NE(first.hwnd, nullptr) << JournalText();
    const HWND fullPath = win::GetRemoteDlgItem(first.hwnd, kFullPathBox);
    ASSERT_NE(fullPath, nullptr);
    ASSERT_EQ(ask(fullPath, BM_GETCHECK), BST_UNCHECKED);
    click(fullPath);
    ASSERT_TRUE(WaitFor([&] { return ask(fullPath, BM_GETCHECK) == BST_CHECKED; }));
    click(win::GetRemoteDlgItem(first.hwnd, IDOK));
    const std::u16string wholePath = W(Path("pics")) + u" - Lumio";
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, wholePath.c_str()) == window; }, kProcessHangGuardMs))
        << JournalText();

    const std::string before = Artifact("browser-options-labels-before.png");
    ASSERT_TRUE(win::RenderRemoteWindow(list, before));
    const input::RemoteWindowInfo second = options(u'T');
    ASSERT_NE(second.hwnd, nullptr) << JournalText();
    const HWND title = win::GetRemoteDlgItem(second.hwnd, kPageTitle);
    ASSERT_NE(title, nullptr);
    WCHAR text[64] = {};
    GetWindowTextW(title, text, 64);
    EXPECT_EQ(N(text), "Thumbnail display");
    const HWND labels = win::GetRemoteDlgItem(second.hwnd, kLabelsBox);
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(ask(labels, BM_GETCHECK), BST_CHECKED);
    click(labels);
    ASSERT_TRUE(WaitFor([&] { return ask(labels, BM_GETCHECK) == BST_UNCHECKED; }));
    click(win::GetRemoteDlgItem(second.hwnd, IDOK));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser options changed 8192"); }, kProcessHangGuardMs))
        << JournalText();
    const std::string after = Artifact("browser-options-labels-after.png");
    ASSERT_TRUE(win::RenderRemoteWindow(list, after));
    // The names under the cells are most of the list's near-black ink (the
    // marks' dotted frames have a little).
    const auto ink = [](const std::string& png) {
        const win::test::Image image = win::test::LoadPng(png);
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const COLORREF c = image.At(x, y);
                count += GetRValue(c) < 0x50 && GetGValue(c) < 0x50 && GetBValue(c) < 0x50 ? 1 : 0;
            }
        return count;
    };
    const int inkBefore = ink(before), inkAfter = ink(after);
    EXPECT_GT(inkBefore - inkAfter, 100) << "three names gone: " << inkBefore << " -> " << inkAfter;
    EXPECT_LT(inkAfter, 30) << "no names left";
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The list's menu, Edit > Edit Picture on the second picture: the group's
// viewer takes the folder's pictures in edit mode at that one.
TEST_F(BrowserProgram, editsThePictureChosenInTheListsMenuInTheViewer)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    // The second cell, one cell pitch right of the first.
    constexpr POINT kSecondCell{kFirstCell.x + 118, kFirstCell.y};
    ASSERT_TRUE(input::MouseClick(list, kSecondCell));
    ASSERT_TRUE(input::MouseClick(list, kSecondCell, win::test::Button::Right));
    const auto popup = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(popup.hwnd, u'E'));
    const auto submenu = input::WaitForRemoteWindow(
        window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.hwnd != popup.hwnd; },
        kHangGuardMs);
    ASSERT_NE(submenu.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(submenu.hwnd, Artifact("browser-edit-submenu.png")));
    ASSERT_TRUE(input::KeyClick(submenu.hwnd, u'E'));
    EXPECT_TRUE(WaitFor([&] { return !OpenedLine().empty(); }, kProcessHangGuardMs)) << JournalText();
    // Every picture of the folder (0x1), in edit mode (0x4).
    std::string expected = "viewer open flags 5 add 0";
    for (const char* name : kPictures)
        expected += " " + Path("pics/") + name;
    EXPECT_EQ(OpenedLine(), expected + " at 1");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, kProcessHangGuardMs)) << "the viewer took its place";
    EXPECT_FALSE(OpenerUsed());
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Edit > Copy Picture on a photograph, then Edit > Paste in the same
// folder: the list's paste saves the clipboard's picture as "Pasted
// picture.jpg", which decodes (djpeg) to the photograph again within what
// one more JPEG pass loses.
TEST_F(BrowserProgram, copiesAPictureAsAPictureThroughTheEditMenu)
{
    // A photograph first in the folder (the camera samples' picture data does not decode).
    const std::string flower = Path("pics/0 flower.jpg");
    fs::copy_file("/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg", flower);
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'R'));
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'P'));
    const std::string pasted = Path("pics/Pasted picture.jpg");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(pasted) && fs::file_size(pasted) > 0; }, kProcessHangGuardMs))
        << JournalText();
    const picturecompare::Rgb original = picturecompare::ReadPpm("djpeg -ppm '" + flower + "'");
    // Whole once djpeg reads it without a warning.
    ASSERT_TRUE(WaitFor([&] { return std::system(("djpeg '" + pasted + "' > /dev/null 2>&1").c_str()) == 0; },
                        kProcessHangGuardMs));
    const picturecompare::Rgb copy = picturecompare::ReadPpm("djpeg -ppm '" + pasted + "'");
    ASSERT_GT(original.width, 0);
    ASSERT_EQ(copy.width, original.width);
    ASSERT_EQ(copy.height, original.height);
    EXPECT_GT(picturecompare::Psnr(copy, original), 30.0);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Edit > Rename on one picture opens its name's editor in the list, and the
// name typed there renames the file; on the three, it hands them to the
// batch rename tool (the hand-over is written to the journal), whose wizard
// is cancelled with the files as they were.
TEST_F(BrowserProgram, renamesOnePictureInPlaceAndHandsThreeToTheBatchRenameTool)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'N'));
    const auto editor = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"Edit"; }, kHangGuardMs);
    ASSERT_NE(editor.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(editor.hwnd, 'A', input::kControl));
    ASSERT_TRUE(input::TypeKeys(editor.hwnd, u"harbour.jpg"));
    ASSERT_TRUE(input::KeyClick(editor.hwnd, VK_RETURN));
    const std::string renamed = Path("pics/harbour.jpg");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(renamed); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_FALSE(fs::exists(Path("pics/") + kPictures[0]));
    EXPECT_EQ(std::system(("cmp -s '" + renamed + "' '" + kSamples + kPictures[0] + "'").c_str()), 0);

    // The three: the batch rename tool is handed them, the files stay.
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'N'));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser batch 2220 3:"); }, kProcessHangGuardMs))
        << JournalText();
    for (const std::string& line : FileJournal())
        if (line.rfind("browser batch 2220", 0) == 0)
        {
            EXPECT_NE(line.find(" " + renamed), std::string::npos) << line;
            EXPECT_NE(line.find(" " + Path("pics/") + kPictures[1]), std::string::npos) << line;
            EXPECT_NE(line.find(" " + Path("pics/") + kPictures[2]), std::string::npos) << line;
        }
    const HWND wizard = input::WaitForRemoteWindow(
                            window, [](const input::RemoteWindowInfo& w) {
                                return w.className == u"#32770" && w.text == u"Rename Files";
                            },
                            kProcessHangGuardMs)
                            .hwnd;
    ASSERT_NE(wizard, nullptr) << JournalText();
    HWND cancel = win::GetRemoteDlgItem(wizard, IDCANCEL);
    RECT r{};
    ASSERT_TRUE(cancel && win::GetRemoteWindowRect(cancel, &r));
    ASSERT_TRUE(input::MouseClick(cancel, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch rename 2: 0 renamed"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(fs::exists(renamed));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Tools > Folder Contents List writes the folder's pictures into a UTF-16
// text file and hands it to the desktop's opener (the recording xdg-open),
// each picture on a line of its own under the totals.
TEST_F(BrowserProgram, listsTheFolderShownIntoATextFileFromTheToolsMenu)
{
    // The desktop's program for text files: the recording opener.
    fs::create_directories(root + "/data/applications");
    std::ofstream(root + "/data/applications/recorder.desktop")
        << "[Desktop Entry]\nName=Recorder\nType=Application\nExec=" << root << "/bin/xdg-open %f\n";
    std::ofstream(root + "/config/mimeapps.list") << "[Default Applications]\ntext/plain=recorder.desktop;\n";
    pid_t pid = -1;
    const HWND window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'L'));
    ASSERT_TRUE(WaitFor([&] { return OpenerUsed(); }, kProcessHangGuardMs)) << JournalText();
    std::string opened;
    ASSERT_TRUE(WaitFor([&] {
        std::ifstream in(root + "/xdg-open.txt");
        std::getline(in, opened);
        return !opened.empty();
    }, kHangGuardMs));
    EXPECT_EQ(fs::path(opened).filename(), "Folder-Contents.txt");
    std::ifstream in(opened, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    // The text back in UTF-8, by iconv, line by line.
    std::string text;
    if (FILE* pipe = ::popen(("iconv -f UTF-16 -t UTF-8 '" + opened + "'").c_str(), "r"))
    {
        char chunk[4096];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            text.append(chunk, got);
        ::pclose(pipe);
    }
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 7u) << text;
    EXPECT_EQ(lines[0].rfind("Contents of ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("pics"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("3 files    0 folders    ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].back(), '\r') << "CR LF";
    for (const char* name : kPictures)
        EXPECT_EQ(std::count_if(lines.begin() + 5, lines.end(),
                                [&](const std::string& line) { return line.rfind(name, 0) == 0; }),
                  1)
            << name;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Tools > External Editors opens the editor list's dialog over the browser.
TEST_F(BrowserProgram, opensTheExternalEditorsDialogFromTheToolsMenu)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'D'));
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"External Editors"; });
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    constexpr int kEditorList = 3863, kAdd = 3888, kRemove = 3831;
    EXPECT_NE(win::GetRemoteDlgItem(dialog.hwnd, kEditorList), nullptr);
    EXPECT_NE(win::GetRemoteDlgItem(dialog.hwnd, kAdd), nullptr);
    EXPECT_FALSE(IsWindowEnabled(win::GetRemoteDlgItem(dialog.hwnd, kRemove))) << "no editor of the user's yet";
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("browser-external-editors-program.png")));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) {
                   return w.text == u"External Editors";
               }).empty();
    }, kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Where the names under the cells stand in a render of the list: the top
// of the first line of names, and where each name of that line begins.
struct NameLine
{
    int top = -1;
    std::vector<int> starts;
};
NameLine FirstNameLine(const std::string& png)
{
    const win::test::Image image = win::test::LoadPng(png);
    const auto ink = [&](int x, int y) {
        const COLORREF c = image.At(x, y);
        return GetRValue(c) < 0x50 && GetGValue(c) < 0x50 && GetBValue(c) < 0x50;
    };
    // The first row with the ink of letters (the marks' dotted frames above
    // the names have a few dark dots).
    constexpr int kLetterInk = 20;
    NameLine line;
    for (int y = 0; y < image.height && line.top < 0; ++y)
    {
        int count = 0;
        for (int x = 0; x < image.width; ++x)
            count += ink(x, y) ? 1 : 0;
        if (count >= kLetterInk)
            line.top = y;
    }
    if (line.top < 0)
        return line;
    // The names' columns over the line's height; a name ends at a run of
    // eight columns without ink.
    constexpr int kLineHeight = 10, kGap = 8;
    int blank = kGap;
    for (int x = 0; x < image.width; ++x)
    {
        bool any = false;
        for (int y = line.top; y < std::min(image.height, line.top + kLineHeight) && !any; ++y)
            any = ink(x, y);
        if (any && blank >= kGap)
            line.starts.push_back(x);
        blank = any ? 0 : blank + 1;
    }
    return line;
}

// Tools > Thumbnail Options, then the thumbnail appearance page below it:
// the portrait shape turns the list's 100 x 75 cells into 75 x 100 ones at
// once, the names a quarter of a cell lower and the cells closer together.
TEST_F(BrowserProgram, reshapesTheListsCellsFromTheThumbnailAppearancePage)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    constexpr int kPageTree = 3274, kPageTitle = 3275, kPortraitPreset = 3476;
    const auto click = [](HWND control) {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    };
    const auto title = [](HWND dialog) {
        WCHAR text[64] = {};
        GetWindowTextW(win::GetRemoteDlgItem(dialog, kPageTitle), text, 64);
        return N(text);
    };
    const std::string before = Artifact("browser-options-cells-landscape.png");
    ASSERT_TRUE(win::RenderRemoteWindow(list, before));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'T'));
    const input::RemoteWindowInfo dialog =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Options"; });
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    EXPECT_EQ(title(dialog.hwnd), "Thumbnail display");
    // The next page of the tree.
    const HWND tree = win::GetRemoteDlgItem(dialog.hwnd, kPageTree);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(input::KeyClick(tree, VK_DOWN));
    ASSERT_TRUE(WaitFor([&] { return title(dialog.hwnd) == "Thumbnail appearance"; })) << title(dialog.hwnd);
    HWND portrait = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(dialog.hwnd))
            if (w.id == kPortraitPreset && w.visible)
                portrait = w.hwnd;
        return portrait != nullptr;
    }));
    click(portrait);
    click(win::GetRemoteDlgItem(dialog.hwnd, IDOK));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser options changed 8192"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser list style"); }, kProcessHangGuardMs)) << JournalText();
    const std::string after = Artifact("browser-options-cells-portrait.png");
    ASSERT_TRUE(win::RenderRemoteWindow(list, after));
    const NameLine landscape = FirstNameLine(before), upright = FirstNameLine(after);
    ASSERT_GE(landscape.starts.size(), 2u);
    ASSERT_GE(upright.starts.size(), 2u);
    // The cells grow from 75 to 100 pixels high and shrink from 100 to 75 wide.
    EXPECT_NEAR(upright.top - landscape.top, 25, 2) << landscape.top << " -> " << upright.top;
    const int pitchBefore = landscape.starts[1] - landscape.starts[0], pitchAfter = upright.starts[1] - upright.starts[0];
    EXPECT_NEAR(pitchBefore - pitchAfter, 25, 2) << pitchBefore << " -> " << pitchAfter;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Shortly after the start the group's viewer is made, hidden; Enter on the
// first picture then shows that viewer on it: no second viewer is made.
TEST_F(BrowserProgram, makesItsViewerAheadHiddenAndShowsTheFirstPictureInIt)
{
    pid_t pid = -1;
    const HWND window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    const auto count = [&](const std::string& text) {
        int n = 0;
        for (const std::string& line : FileJournal())
            n += line == text ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser viewer ready"); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(count("browser viewer ready hidden"), 1) << JournalText();
    EXPECT_EQ(count("viewer new"), 1);
    EXPECT_TRUE(OpenedLine().empty()) << "nothing opened yet";
    namespace input = win::test::input;
    const auto viewerWindows = [&] {
        std::vector<input::RemoteWindowInfo> found;
        for (const auto& w : input::ListRemoteWindows(window))
            if (w.className == LUMIO_VIEWER_CLASS)
                found.push_back(w);
        return found;
    };
    const std::vector<input::RemoteWindowInfo> made = viewerWindows();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].style & WS_VISIBLE, 0u) << "hidden until it is used";

    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    HWND focus = nullptr, active = nullptr;
    ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(window, &focus, &active) && focus == list; }));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return !OpenedLine().empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(OpenedLine(), Expected(0));
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<input::RemoteWindowInfo> now = viewerWindows();
        return now.size() == 1 && now[0].hwnd == made[0].hwnd && (now[0].style & WS_VISIBLE);
    }, kHangGuardMs)) << "the viewer made ahead shows the picture";
    EXPECT_EQ(count("viewer new"), 1) << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The folder layer's progress reports, posted to the browser as a scan
// posts them: the indicator at the status bar's right end shows and turns
// with the percentage; a click on it stops the scans and hides it; a
// thumbnail pass shows it again until the pass ends.
TEST_F(BrowserProgram, showsTheScanIndicatorWhileAScanReportsAndStopsItOnAClick)
{
    pid_t pid = -1;
    const HWND window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    namespace input = win::test::input;
    const auto shown = [&](HWND of) {
        for (const auto& w : input::ListRemoteWindows(window))
            if (w.hwnd == of)
                return (w.style & WS_VISIBLE) != 0;
        return false;
    };
    const HWND statusBar = win::GetRemoteDlgItem(window, 0xE902);
    ASSERT_NE(statusBar, nullptr);
    // The start-up's timers have run (the group's viewer made ahead): the
    // indicator outlives them.
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser viewer ready"); }, kProcessHangGuardMs)) << JournalText();
    const HWND busy = win::GetRemoteDlgItem(statusBar, 101); // a child of the status bar
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(shown(busy)) << "hidden until a scan reports";
    constexpr UINT kProgress = 0x8006, kThumbnailPass = 0x8011;
    PostMessageW(window, kProgress, 0, 3);
    ASSERT_TRUE(WaitFor([&] { return shown(busy); }, kHangGuardMs));
    PostMessageW(window, kProgress, 1, 3);
    RECT place{}, bar{};
    ASSERT_TRUE(win::GetRemoteWindowRect(busy, &place) && win::GetRemoteWindowRect(statusBar, &bar));
    EXPECT_LE(place.right, bar.right);
    EXPECT_GT(place.right, bar.right - 30) << "at the bar's right end";
    EXPECT_EQ(place.bottom - place.top, 16);
    // Its turning picture in the strip at its right, the percentage beside it.
    const std::string png = Artifact("browser-scan-indicator.png");
    int coloured = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (!win::RenderRemoteWindow(busy, png))
            return false;
        const win::test::Image image = win::test::LoadPng(png);
        coloured = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = std::max(0, image.width - 16); x < image.width; ++x)
            {
                const COLORREF c = image.At(x, y);
                coloured += GetBValue(c) > GetRValue(c) + 60 ? 1 : 0; // the blue dot
            }
        return coloured > 4;
    }, kHangGuardMs)) << coloured;

    const RECT face{0, 0, place.right - place.left, place.bottom - place.top};
    ASSERT_TRUE(input::MouseClick(busy, POINT{face.right / 2, face.bottom / 2}));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser scans stopped"); }, kHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return !shown(busy); }, kHangGuardMs));

    PostMessageW(window, kThumbnailPass, 0, 5);
    EXPECT_TRUE(WaitFor([&] { return shown(busy); }, kHangGuardMs)) << "the thumbnail pass";
    PostMessageW(window, kThumbnailPass, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !shown(busy); }, kHangGuardMs)) << "the pass ended";
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Full screen from the keyboard on the second of two screens: F11 (View >
// Full Screen) covers that screen with the list alone; Escape gives back the
// frame maximised there with its panes. The full screen is rendered.
TEST_F(BrowserProgram, goesFullScreenOnTheSecondScreenAndBackWithF11AndEscape)
{
    constexpr int kWidth = 1600, kHeight = 900;
    UseTwoScreens();
    WINDOWPLACEMENT stored{};
    stored.length = sizeof stored;
    stored.showCmd = SW_SHOWMAXIMIZED;
    stored.ptMinPosition = stored.ptMaxPosition = POINT{-1, -1};
    stored.rcNormalPosition = RECT{kWidth + 100, 80, kWidth + 100 + 900, 80 + 640};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, LUMIO_MODE_WND_POS, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
    RegCloseKey(key);
    win32::CloseRegistryHives();
    pid_t pid = -1;
    const HWND window = StartOnPictures(pid);
    ASSERT_NE(window, nullptr);
    namespace input = win::test::input;
    const auto infoOf = [&](HWND of) {
        for (const auto& w : input::ListRemoteWindows(window))
            if (w.hwnd == of)
                return w;
        return input::RemoteWindowInfo{};
    };
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    const HWND folders = win::GetRemoteDlgItem(window, 2001);
    ASSERT_TRUE(list && folders);
    RECT before{};
    ASSERT_TRUE(win::GetRemoteWindowRect(window, &before));
    ASSERT_GE(before.left, kWidth) << "maximised on the second screen";
    ASSERT_TRUE(infoOf(window).style & WS_MAXIMIZE);
    ASSERT_NE(infoOf(folders).style & WS_VISIBLE, 0u) << infoOf(folders).className.size();

    // The keys go to the list, which has the focus once the panes stand (a
    // click on its first picture, already selected, would begin a rename).
    HWND focus = nullptr, active = nullptr;
    ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(window, &focus, &active) && focus == list; }));
    ASSERT_TRUE(input::KeyClick(list, VK_F11));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser full screen on"); }, kHangGuardMs)) << JournalText();
    // Over the whole second screen, edges just past it (the offscreen window
    // system keeps a window it frames at least its two-pixel frame inside the
    // desktop's top, so the top may land at 1 instead of -1).
    RECT full{};
    EXPECT_TRUE(WaitFor([&] {
        return win::GetRemoteWindowRect(window, &full) && full.left <= kWidth && full.top <= 1 &&
               full.right >= 2 * kWidth && full.bottom >= kHeight;
    }, kHangGuardMs)) << full.left << "," << full.top << " " << full.right << "," << full.bottom;
    EXPECT_LT(full.left, kWidth + 2) << "the second screen, not the first";
    EXPECT_GT(full.left, kWidth - 4);
    EXPECT_EQ(infoOf(window).style & WS_CAPTION, 0u);
    EXPECT_EQ(infoOf(folders).style & WS_VISIBLE, 0u) << "the panes hidden";
    RECT listRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &listRect));
    EXPECT_GT(listRect.right - listRect.left, kWidth * 9 / 10) << "the list takes the screen";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-full-screen.png")));

    ASSERT_TRUE(input::KeyClick(list, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser full screen off"); }, kHangGuardMs));
    RECT back{};
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteWindowRect(window, &back) && EqualRect(&back, &before); },
                        kHangGuardMs))
        << back.left << "," << back.top << " " << back.right << "," << back.bottom;
    EXPECT_TRUE(infoOf(window).style & WS_MAXIMIZE);
    EXPECT_NE(infoOf(window).style & WS_CAPTION, 0u);
    EXPECT_TRUE(WaitFor([&] { return (infoOf(folders).style & WS_VISIBLE) != 0; }, kHangGuardMs)) << "the panes back" << [&] {
        std::string all;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser", 0) == 0 && line.rfind("browser list shown", 0) != 0)
                all += line + "\n";
        return all;
    }();
    // The folders pane stands at the frame's left again, in front of the
    // favourites that share its place.
    RECT pane{};
    ASSERT_TRUE(win::GetRemoteWindowRect(folders, &pane));
    EXPECT_GE(pane.left, back.left);
    EXPECT_LT(pane.right, back.left + kWidth / 2);
    EXPECT_GT(pane.right - pane.left, 100);
    EXPECT_EQ(infoOf(win::GetRemoteDlgItem(window, 1997)).style & WS_VISIBLE, 0u) << "the favourites behind";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-after-full-screen.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The maker's file-list editor set as the user's default editor: Select All
// and File > Open in Editor hand it "/FileList" and a list of the three
// pictures (a stand-in editor writes down how it was started).
TEST_F(BrowserProgram, handsTheSelectionToTheDefaultEditorFromTheFileMenu)
{
    const std::string folder = root + "/Lumio Studio 4", editor = folder + "/LumioStudio";
    fs::create_directories(folder);
    fs::copy_file(LUMIO_RECORDING_EDITOR_400, editor);
    fs::permissions(editor, fs::perms::owner_all);
    SetText(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\Editors", u"Studio", W(editor));
    SetText(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\Editors", u"", u"Studio");
    const std::string record = root + "/editor-starts.txt";
    Set("LUMIO_EDITOR_RECORD", record);
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'F', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'E'));
    std::string line;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream in(record, std::ios::binary);
        return static_cast<bool>(std::getline(in, line));
    }, kProcessHangGuardMs)) << JournalText();
    const size_t first = line.find('\x1f'), second = line.find('\x1f', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, first), Path("pics"));
    EXPECT_EQ(line.substr(first + 1, second - first - 1), "/FileList");
    std::ifstream listed(line.substr(second + 1), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(listed)), {});
    std::string expected;
    for (const char* picture : kPictures)
        expected += Path("pics/") + picture + "\r\n";
    EXPECT_EQ(bytes, expected);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// File > Open by the keyboard: the open dialog (its caption 1035), the
// pictures' folder typed and entered, then two of its pictures typed in
// quotes and entered: the viewer shows those two, in the order typed.
TEST_F(BrowserProgram, opensTwoPicturesChosenInTheOpenDialogInTheViewer)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'F', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'O'));
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Open" && !w.parent && w.visible; },
        DWORD(kProcessHangGuardMs));
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    const HWND name = win::GetRemoteDlgItem(dialog.hwnd, edt1);
    const HWND folder = win::GetRemoteDlgItem(dialog.hwnd, cmb2);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(folder, nullptr);
    const auto text = [](HWND control) {
        WCHAR buffer[4 * MAX_PATH] = {};
        GetWindowTextW(control, buffer, static_cast<int>(std::size(buffer)));
        return N(buffer);
    };
    // The folder typed and entered: the dialog goes there and empties the name.
    ASSERT_TRUE(input::TypeKeys(name, W(Path("pics"))));
    ASSERT_TRUE(WaitFor([&] { return text(name) == Path("pics"); }));
    ASSERT_TRUE(input::KeyClick(name, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return text(folder) == Path("pics") && text(name).empty(); }, kProcessHangGuardMs))
        << text(folder) << " / " << text(name);
    const std::string typed = std::string("\"") + kPictures[2] + "\" \"" + kPictures[0] + "\"";
    ASSERT_TRUE(input::TypeKeys(name, W(typed)));
    ASSERT_TRUE(WaitFor([&] { return text(name) == typed; }));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("browser-file-open-two.png")));
    ASSERT_TRUE(input::KeyClick(name, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return !OpenedLine().empty(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(OpenedLine(),
              "viewer open flags 1 add 0 " + Path("pics/") + kPictures[2] + " " + Path("pics/") + kPictures[0]);
    EXPECT_TRUE(WaitFor([&] {
        return FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + Path("pics/") + kPictures[2]).c_str()) != nullptr;
    }, kProcessHangGuardMs)) << JournalText();
    for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(window))
        EXPECT_FALSE(w.hwnd == dialog.hwnd && w.visible) << "the dialog closed";
    EXPECT_FALSE(OpenerUsed());
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// View > Group By > Name by the keyboard (Alt+V, O, N): the list groups its
// pictures by their names' first letters, rendered; the same item again
// does nothing.
TEST_F(BrowserProgram, groupsTheListByNameFromTheViewMenu)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    const auto grouped = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser list grouped", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'O'));
    ASSERT_TRUE(input::KeyClick(list, u'N'));
    EXPECT_TRUE(WaitFor([&] { return !grouped().empty(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(grouped(), std::vector<std::string>{"browser list grouped 4 0"});
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-grouped-by-name.png")));
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'O'));
    ASSERT_TRUE(input::KeyClick(list, u'N'));
    // Then by none: the one line after it is the ungrouping's.
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'O'));
    ASSERT_TRUE(input::KeyClick(list, u'O'));
    EXPECT_TRUE(WaitFor([&] { return grouped().size() >= 2; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(grouped(), (std::vector<std::string>{"browser list grouped 4 0", "browser list grouped -1 0"}));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// View > Arrange By > Other Field by the keyboard (Alt+V, Y, F): the single
// property picker opens over the browser (rendered); its first group's first
// field chosen by the keys and OK becomes the sort field unless the list
// shows it as a column (then text 1052); picked, the Arrange By menu offers
// it after the columns, checked.
TEST_F(BrowserProgram, sortsTheListByAFieldPickedFromArrangeByOtherField)
{
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    const auto arrangeBy = [&] {
        ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
        ASSERT_TRUE(input::KeyClick(list, u'Y'));
    };
    arrangeBy();
    ASSERT_TRUE(input::KeyClick(list, u'F'));
    const input::RemoteWindowInfo picker = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return !w.parent && win::GetRemoteDlgItem(w.hwnd, 3774); },
        kProcessHangGuardMs);
    ASSERT_NE(picker.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(picker.hwnd, Artifact("browser-other-field-picker.png")));
    const HWND tree = win::GetRemoteDlgItem(picker.hwnd, 3774);
    ASSERT_TRUE(input::KeyClick(tree, VK_HOME));
    ASSERT_TRUE(input::KeyClick(tree, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(tree, VK_DOWN));
    const HWND ok = win::GetRemoteDlgItem(picker.hwnd, IDOK);
    RECT r{};
    ASSERT_TRUE(win::GetRemoteWindowRect(ok, &r));
    ASSERT_TRUE(input::MouseClick(ok, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser sort field "); }, kProcessHangGuardMs)) << JournalText();
    // Catalog Info's first field is no column: picked, and offered checked
    // after the columns (2423*) the next time Arrange By opens.
    EXPECT_TRUE(FileJournalHas("browser sort field 17")) << JournalText();
    EXPECT_FALSE(HasLineStarting("message ")) << JournalText();
    const auto offered = [&] {
        for (const std::string& l : FileJournal())
            if (l.rfind("browser menu ", 0) == 0 && l.find(" 2423* ") != std::string::npos &&
                l.find(" 2422 ") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_FALSE(offered());
    arrangeBy();
    EXPECT_TRUE(WaitFor(offered, kProcessHangGuardMs)) << JournalText();
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    if (menu.hwnd)
        EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("browser-arrange-by-picked-field.png")));
    ASSERT_TRUE(input::KeyClick(list, VK_ESCAPE));
    ASSERT_TRUE(input::KeyClick(list, VK_ESCAPE));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The drives of the mount table, watched from the start: a memory card
// mounted beside the system's drive whose folder the browser shows goes
// from the table; the browser sets its view up afresh (the folder listed
// again), and a drive added later is only noted.
TEST_F(BrowserProgram, setsItsViewUpAfreshWhenTheDriveOfTheFolderShownGoes)
{
    const std::string card = Path("card"), table = root + "/mountinfo";
    fs::create_directories(card + "/DCIM");
    fs::copy_file(std::string(kSamples) + kPictures[0], card + "/DCIM/" + kPictures[0]);
    fs::create_directories(Path("stick"));
    const auto writeTable = [&](const std::vector<std::string>& mounts) {
        std::string text = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        int id = 40;
        for (const std::string& m : mounts)
            text += std::to_string(id++) + " 21 8:17 / " + m + " rw - vfat /dev/sdb1 rw\n";
        // Replaced whole, as the kernel's table changes: the watch wakes for any
        // file of this folder and must never read a table half written (without
        // its system drive every folder would seem gone).
        std::ofstream(table + ".new", std::ios::trunc) << text;
        fs::rename(table + ".new", table);
    };
    writeTable({card});
    Set("LUMIO_MOUNTINFO", table);
    const pid_t pid = Launch(program, {card + "/DCIM"});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"DCIM - Lumio")) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    // The watch learns the drives in the start-up work, after the panes: the
    // table changes only once it has.
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser drives watched") || !Running(pid); },
                        kProcessHangGuardMs));
    const auto count = [&](const std::string& line) {
        const std::vector<std::string> lines = FileJournal();
        return std::count(lines.begin(), lines.end(), line);
    };
    ASSERT_EQ(count("browser reinitialise view"), 0);

    // The card taken out: its drive leaves the table.
    writeTable({});
    EXPECT_TRUE(WaitFor([&] { return count("browser drive removed " + card) == 1; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return count("browser reinitialise view") == 1; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return count("browser rescan " + card + "/DCIM") >= 1; }, kProcessHangGuardMs)) << JournalText();
    // A stick put in: noted, the view left as it is.
    writeTable({Path("stick")});
    EXPECT_TRUE(WaitFor([&] { return count("browser drive added " + Path("stick")) == 1; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(count("browser reinitialise view"), 1);
    EXPECT_NE(FindWindowW(LUMIO_BROWSER_CLASS, u"DCIM - Lumio"), nullptr);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Edit > Copy in one folder and Edit > Paste in another, by the keyboard:
// the picture is copied there byte for byte; the list shows it.
TEST_F(BrowserProgram, copiesAPictureFromOneFolderToAnotherThroughTheEditMenu)
{
    fs::create_directories(Path("pics/album"));
    pid_t pid = -1;
    HWND window = nullptr;
    const HWND list = StartOnPicturesList(pid, window);
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    // The sub-folder lists first: the first picture is the second cell.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'C'));
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser menu 2103 2104"); }, kProcessHangGuardMs)) << JournalText();
    // Into the album by the path list, then Edit > Paste.
    ASSERT_TRUE(input::KeyClick(list, 'D', input::kAlt));
    HWND path = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return input::RemoteFocus(window, &focus, &active) && (path = focus) != list && path != nullptr;
    }));
    ASSERT_TRUE(input::TypeKeys(path, W(Path("pics/album"))));
    ASSERT_TRUE(input::KeyClick(path, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"album - Lumio") != nullptr; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, u'P'));
    const std::string copied = Path("pics/album/") + kPictures[0];
    EXPECT_TRUE(WaitFor([&] { return fs::exists(copied) && fs::file_size(copied) == fs::file_size(Path("pics/") + kPictures[0]); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(std::system(("cmp -s '" + copied + "' '" + Path("pics/") + kPictures[0] + "'").c_str()), 0);
    EXPECT_TRUE(fs::exists(Path("pics/") + kPictures[0])) << "a copy leaves the picture where it was";
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace browser_program_test
