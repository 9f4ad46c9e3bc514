// The browser window as the user first sees it, offscreen in this process:
// its menu bar, tool bar and status bar, the client area naming the folder
// and the catalog folder (rendered to test-artifacts/first-window.png), the
// start folder, and the commands of its bars.
#include "ShellTestSupport.h"

#include "Common/items/ItemIDList.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/StatusBar.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/Workspace.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

namespace browser_window_test {

using namespace shelltest;

namespace
{

// The window of a control id among the descendants of a window.
HWND FindDescendant(HWND parent, int id)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND inner = FindDescendant(child, id))
            return inner;
    }
    return nullptr;
}

constexpr int kMenuBarId = 0xE806;

class BrowserWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The user's pictures folder, as the desktop names it.
        fs::create_directories(root + "/home/Photos");
        std::ofstream(root + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Photos\"\n";
        InitSpecialFolders();
        fs::create_directories(Path("one/two"));
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        ShellTest::TearDown();
    }
    static std::string StatusText(CBrowser* browser, int pane)
    {
        return N(browser->GetLumioStatusBar()->GetPaneText(pane).GetString());
    }
    static std::vector<std::string> ButtonTexts(HWND bar)
    {
        std::vector<std::string> texts;
        const int count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            TBBUTTON button{};
            SendMessageW(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
            WCHAR text[128] = {};
            SendMessageW(bar, TB_GETBUTTONTEXTW, button.idCommand, reinterpret_cast<LPARAM>(text));
            texts.push_back(N(text));
        }
        return texts;
    }
    static std::string Title(HWND window)
    {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return N(text);
    }
    static void Command(CBrowser* browser, UINT id)
    {
        SendMessageW(browser->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
};
} // namespace

TEST_F(BrowserWindow, carriesItsBarsAndNamesTheFolderAndTheCatalog)
{
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    HWND window = browser->GetSafeHwnd();
    const std::string pictures = root + "/home/Photos";
    const std::string catalog = N(App().GetCatalogFolder().c_str());
    ASSERT_FALSE(catalog.empty());
    EXPECT_EQ(N(browser->GetCurrentFolder().c_str()), pictures) << "an empty start goes to the pictures folder";
    EXPECT_EQ(Title(window), "Lumio - " + pictures);

    HWND menuBar = GetDlgItem(window, kMenuBarId);
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(ButtonTexts(menuBar),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Catalog", "&Tools", "C&reate", "&Help"}));
    EXPECT_EQ(GetMenuItemCount(browser->GetMenuBar()->GetMenu()), 7);
    // The mode switch sits at the menu bar's right end, browse current.
    CModeBar& modes = browser->GetMenuBar()->GetModeBar();
    RECT modeRect{}, barRect{};
    GetWindowRect(modes.m_hWnd, &modeRect);
    GetWindowRect(menuBar, &barRect);
    EXPECT_EQ(modeRect.right, barRect.right);
    EXPECT_GT(modeRect.left, barRect.left + 100);
    EXPECT_EQ(modes.GetMode(), CModeBar::kBrowse);
    EXPECT_EQ(ButtonTexts(browser->GetToolBar()), (std::vector<std::string>{"Back", "Forward", "Up", "Refresh"}));
    EXPECT_EQ(StatusText(browser, 0), "Folder: " + pictures);
    EXPECT_EQ(StatusText(browser, 1), "Catalog: " + catalog);

    // The bars take the top and the bottom; the client area lies between.
    RECT client{}, view = browser->GetViewRect(), bar{};
    GetClientRect(window, &client);
    GetWindowRect(browser->GetStatusBar(), &bar);
    EXPECT_GT(view.top, 0);
    EXPECT_EQ(view.bottom, client.bottom - (bar.bottom - bar.top));

    // What the user sees: text on the window colour in the client area.
    const auto picture = win::test::RenderWindow(window);
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/first-window.png";
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(win::test::SavePng(picture, png));
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    int inked = 0, plain = 0;
    for (int y = view.top; y < std::min<int>(view.top + 60, picture.height); ++y)
        for (int x = view.left; x < std::min<int>(view.left + 300, picture.width); ++x)
            (picture.At(x, y) == background ? plain : inked) += 1;
    EXPECT_GT(inked, 50) << "the folder and catalog lines are drawn";
    EXPECT_GT(plain, inked) << "on the window colour";
}

TEST_F(BrowserWindow, theOptionsDefaultFolderIsTheStartFolder)
{
    CBrowser* first = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(first, nullptr);
    {
        DWORD attributes = 0;
        LPITEMIDLIST list = PathToPidl(W(Path("one/two")).c_str(), &attributes);
        ASSERT_NE(list, nullptr);
        first->GetOptions()->GetBrowserOptions().Lock()->SetDefaultFolder(list);
        ShellFree(list);
    }
    EXPECT_EQ(N(first->GetStartFolder().c_str()), Path("one/two"));
    first->Navigate(u"");
    EXPECT_EQ(N(first->GetCurrentFolder().c_str()), Path("one/two"));
    EXPECT_EQ(StatusText(first, 0), "Folder: " + Path("one/two"));
}

TEST_F(BrowserWindow, upBackAndForwardMoveThroughTheFolders)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one/two")), TRUE);
    ASSERT_NE(browser, nullptr);
    auto at = [&] { return N(browser->GetCurrentFolder().c_str()); };
    struct Step
    {
        UINT command;
        std::string folder;
    } steps[] = {
        {2022, Path("one")},     // up
        {2022, root + "/files"}, // up again
        {2222, Path("one")},     // back
        {2222, Path("one/two")}, // back to the start
        {2222, Path("one/two")}, // nothing further back
        {2223, Path("one")},     // forward
        {2224, Path("one")},     // refresh stays
        {2223, root + "/files"}, // forward again
        {2223, root + "/files"}, // nothing further on
    };
    for (const auto& step : steps)
    {
        Command(browser, step.command);
        EXPECT_EQ(at(), step.folder) << "after command " << step.command;
        EXPECT_EQ(StatusText(browser, 0), "Folder: " + step.folder);
    }
    // Up from the root stays at the root.
    browser->Navigate(u"/");
    Command(browser, 2022);
    EXPECT_EQ(at(), "/");
}

// Keys as the program's message loop hands them out: first to the
// application's pre-translation (the browser's shortcuts), then to the window.
TEST_F(BrowserWindow, itsShortcutsAndTheMenuKeyRunItsCommands)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one/two")), TRUE);
    ASSERT_NE(browser, nullptr);
    win::test::PumpUntilIdle();
    auto at = [&] { return N(browser->GetCurrentFolder().c_str()); };
    auto pump = [&] {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!App().PreTranslateMessage(&msg))
            {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
    };
    auto press = [&](std::initializer_list<int> keys) {
        for (int key : keys)
            win::test::KeyDown(key);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            win::test::KeyUp(*it);
        pump();
    };
    SetFocus(browser->GetSafeHwnd());
    struct Step
    {
        std::initializer_list<int> keys;
        std::string folder;
    };
    const Step steps[] = {
        {{VK_BACK}, Path("one")},                    // up
        {{VK_MENU, VK_LEFT}, Path("one/two")},       // back
        {{VK_MENU, VK_RIGHT}, Path("one")},          // forward
        {{VK_F5}, Path("one")},                      // refresh stays
    };
    for (const Step& step : steps)
    {
        press(step.keys);
        EXPECT_EQ(at(), step.folder) << "after key " << *step.keys.begin();
    }
    press({VK_CONTROL, 'N'});
    EXPECT_EQ(App().GetFrameRegistry().CollectBrowsers(false).size(), 2u) << "Ctrl+N: a new window";

    // Keys typed into an edit field stay its own.
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, browser->GetSafeHwnd(),
                                nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    press({VK_BACK});
    EXPECT_EQ(at(), Path("one"));
    DestroyWindow(edit);

    // Alt with a menu's mnemonic opens that menu; its command runs here.
    SetFocus(browser->GetSafeHwnd());
    std::vector<int> shown;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        shown.push_back(GetMenuItemCount(request.menu));
        return 2022;
    });
    press({VK_MENU, 'V'});
    EXPECT_EQ(shown, std::vector<int>{33}) << "View";
    EXPECT_EQ(at(), root + "/files");
    // Alt alone gives the menu bar the focus with its first menu hot.
    press({VK_MENU});
    EXPECT_TRUE(browser->GetMenuBar()->IsInKeyboardMode());
    EXPECT_EQ(GetFocus(), browser->GetMenuBar()->m_hWnd);
    press({VK_ESCAPE});
    EXPECT_FALSE(browser->GetMenuBar()->IsInKeyboardMode());
    EXPECT_EQ(GetFocus(), browser->GetSafeHwnd());
}

TEST_F(BrowserWindow, theMenuBarOpensItsPopupsAndTheirCommandsRun)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    std::vector<int> shown;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        shown.push_back(GetMenuItemCount(request.menu));
        return 2024; // File > New Window
    });
    browser->GetMenuBar()->OpenPopup(0);
    ASSERT_EQ(shown, std::vector<int>{16})
        << "File: Open, Open in Editor, a separator, New Window, Add to Favourites, a separator, Import, a separator, "
           "Move to the Private Folder, Restore from the Private Folder, a separator, Print, Print As, Create a "
           "Contact Sheet, a separator, Exit";
    ASSERT_EQ(App().GetFrameRegistry().CollectBrowsers(false).size(), 2u);
    CBrowser* second = App().GetFrameRegistry().CollectBrowsers(false).back();
    EXPECT_EQ(N(second->GetCurrentFolder().c_str()), Path("one")) << "the new window shows the same folder";

    // View's popup: its Up runs in the browser that opened it.
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        shown.push_back(GetMenuItemCount(request.menu));
        return 2022;
    });
    second->GetMenuBar()->OpenPopup(2);
    EXPECT_EQ(shown.back(), 33) << "View: Back, Forward, Up, Open the Selected Folder, Go to the File's Folder, Default Folder, Open the Path List, Next Item, Previous Item, View As, Arrange By, Group By, Filter, Files Shown, Selective Browsing, Refresh, Check for New Files, Watch for New Files, Panes, Toolbar, Status Bar, Workspaces, Reset the Layout, Full Screen, Maximise File List, Customize and seven separators";
    EXPECT_EQ(N(second->GetCurrentFolder().c_str()), root + "/files");
    EXPECT_EQ(N(browser->GetCurrentFolder().c_str()), Path("one"));

    // File > Exit closes that browser only.
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return 2030; });
    HWND closing = second->GetSafeHwnd();
    second->GetMenuBar()->OpenPopup(0);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(closing));
    EXPECT_TRUE(IsWindow(browser->GetSafeHwnd()));
    // A cancelled popup runs nothing.
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return 0; });
    browser->GetMenuBar()->OpenPopup(0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(browser->GetSafeHwnd()));
    EXPECT_EQ(App().GetFrameRegistry().CollectBrowsers(false).size(), 1u);
}

TEST_F(BrowserWindow, toolsOptionsRunsTheOptionsDialogOverTheBrowser)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    Journal();
    LaterStep later;
    constexpr UINT kToolsOptions = 2050;
    constexpr int kFullPathInTitle = 3266; // a check box of the browser page

    // Cancel: nothing is kept.
    std::string caption;
    HWND owner = nullptr;
    later.Post([&] {
        HWND dialog = GetActiveWindow();
        WCHAR text[64] = {};
        GetWindowTextW(dialog, text, 64);
        caption = N(text);
        owner = GetWindow(dialog, GW_OWNER);
        if (HWND box = FindDescendant(dialog, kFullPathInTitle))
            SendMessageW(box, BM_CLICK, 0, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Command(browser, kToolsOptions);
    EXPECT_EQ(caption, "Options");
    EXPECT_EQ(owner, browser->GetSafeHwnd()) << "the dialog is the browser's";
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser options cancel 0 page last"}));
    EXPECT_EQ(browser->GetOptions()->GetBrowserOptions().Lock()->showFullPathInTitle, 0);

    // OK after a change: the store keeps it and the change flags come back.
    bool clicked = false;
    later.Post([&] {
        HWND dialog = GetActiveWindow();
        if (HWND box = FindDescendant(dialog, kFullPathInTitle))
        {
            SendMessageW(box, BM_CLICK, 0, 0);
            clicked = true;
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Command(browser, kToolsOptions);
    ASSERT_TRUE(clicked);
    // The browser page's change (0x40) reaches the observers, and the
    // folder is listed again once.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser options ok 64 page last", "browser options changed 64",
                                                   "browser rescan " + Path("one")}));
    EXPECT_EQ(browser->GetOptions()->GetBrowserOptions().Lock()->showFullPathInTitle, 1);
}

// A change made in the Options dialog closes the group's viewer, which is
// made again with the new options when it is next needed; a viewer in the
// middle of an edit stays (its changes would go).
TEST_F(BrowserWindow, optionsChangedCloseTheGroupsViewerUnlessItEdits)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    Viewer* viewer = App().GetViewer(browser, /*create=*/TRUE);
    ASSERT_NE(viewer, nullptr);
    const HWND viewerWindow = viewer->GetSafeHwnd();
    LaterStep later;
    constexpr UINT kToolsOptions = 2050;
    constexpr int kFullPathInTitle = 3266; // a check box of the browser page
    const auto change = [&] {
        bool clicked = false;
        later.Post([&] {
            HWND dialog = GetActiveWindow();
            if (HWND box = FindDescendant(dialog, kFullPathInTitle))
            {
                SendMessageW(box, BM_CLICK, 0, 0);
                clicked = true;
            }
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Command(browser, kToolsOptions);
        return clicked;
    };
    viewer->SetEditState(Viewer::Editing);
    ASSERT_TRUE(change());
    EXPECT_TRUE(IsWindow(viewerWindow)) << "an editing viewer stays";
    EXPECT_EQ(App().GetViewer(browser, /*create=*/FALSE), viewer);
    viewer->SetEditState(Viewer::NotEditing);
    ASSERT_TRUE(change());
    EXPECT_FALSE(IsWindow(viewerWindow)) << "the viewer closed";
    EXPECT_EQ(App().GetViewer(browser, /*create=*/FALSE), nullptr);
    EXPECT_TRUE(IsWindow(browser->GetSafeHwnd()));
}

TEST_F(BrowserWindow, aNewBrowserStartsTheAutomaticUpdateCheckOncePerCount)
{
    // The update service: a listening socket of this test on the loopback.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string service = "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/check";
    SetText(HKEY_LOCAL_MACHINE, LUMIO_UPDATE_SERVICE_KEY, LUMIO_UPDATE_SERVICE_VALUE, W(service));
    SetDword(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_AUTO_VALUE, 1);

    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    win::test::PumpUntilIdle(); // the browser's end-of-creation message
    ASSERT_NE(GetCurrentUpdateChecker(), nullptr) << "the browser started a check";

    // The check's request arrives (a bound on a hang, not a pause).
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 30000), 1);
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(client, 0);
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos)
    {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(request.rfind("GET /check?pid=", 0), 0u) << request;
    const std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 14\r\n\r\nnum_updates=0\n";
    EXPECT_EQ(::send(client, answer.data(), answer.size(), MSG_NOSIGNAL), static_cast<ssize_t>(answer.size()));
    ::close(client);
    EndUpdateCheck();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_COUNT_VALUE),
              App().GetUsageCount())
        << "the check keeps the application's count";

    // A second browser of the same run: the count has not moved on by two.
    ASSERT_NE(App().CreateBrowser(W(Path("one")), TRUE), nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(GetCurrentUpdateChecker(), nullptr) << "no second check";
    ::close(listener);
}

// The mode bar's buttons by the feature flags: organise and view always,
// editing with flag 2, online with flag 0, the online frame's special view
// with flag 1; with the flags the program starts with, four.
TEST_F(BrowserWindow, theModeBarOffersTheModesOfTheFeaturesAndTellsTheFrame)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> flags; // {feature, on}
        std::vector<int> modes;                 // the buttons there, by mode
    } cases[] = {
        {"the program's start flags (1 and 3 off)",
         {{1, 0}, {3, 0}},
         {CModeBar::kBrowse, CModeBar::kView, CModeBar::kEdit, CModeBar::kOnline}},
        {"no editing", {{1, 0}, {2, 0}}, {CModeBar::kBrowse, CModeBar::kView, CModeBar::kOnline}},
        {"no online", {{1, 0}, {0, 0}}, {CModeBar::kBrowse, CModeBar::kView, CModeBar::kEdit}},
        {"every flag on",
         {},
         {CModeBar::kBrowse, CModeBar::kView, CModeBar::kEdit, CModeBar::kOnline, CModeBar::kOnlineSpecial}},
    };
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    for (const Case& c : cases)
    {
        ResetFeatures();
        for (const auto& [feature, on] : c.flags)
            SetFeatureAvailable(feature, on);
        CModeBar bar;
        ASSERT_TRUE(bar.Create(browser->GetMenuBar())) << c.what;
        std::vector<int> shown;
        for (int mode = 0; mode < CModeBar::kModeCount; ++mode)
            if (CModeSwitchingButton* button = bar.GetButton(mode))
            {
                shown.push_back(mode);
                EXPECT_EQ(::GetDlgCtrlID(button->m_hWnd), int(CModeBar::kButtonIds[mode])) << c.what;
            }
        EXPECT_EQ(shown, c.modes) << c.what;
        if (CModeSwitchingButton* edit = bar.GetButton(CModeBar::kEdit))
        {
            WCHAR text[64] = {};
            GetWindowTextW(edit->m_hWnd, text, 64);
            // Text 21779 while developing (flag 3) is offered, else 22113.
            EXPECT_EQ(std::u16string(text), LoadAppString(IsFeatureAvailable(3) ? 21779 : 22113).GetString()) << c.what;
        }
        // SetMode marks only an offered mode's button current.
        bar.SetMode(CModeBar::kEdit);
        for (int mode : shown)
            EXPECT_EQ(bar.GetButton(mode)->IsCurrentMode(), mode == CModeBar::kEdit) << c.what << " " << mode;
        bar.DestroyWindow();
    }
    ResetFeatures();

    // A click on View: the frame hears of it; Organise, the current mode, is quiet.
    CModeBar& modes = browser->GetMenuBar()->GetModeBar();
    Journal();
    const auto click = [&](int mode) {
        CModeSwitchingButton* button = modes.GetButton(mode);
        ASSERT_NE(button, nullptr);
        RECT face{};
        GetClientRect(button->m_hWnd, &face);
        win::test::Click(win::test::ScreenPoint(button->m_hWnd, face.right / 2, face.bottom / 2));
        win::test::PumpUntilIdle();
    };
    click(CModeBar::kView);
    click(CModeBar::kBrowse);
    click(CModeBar::kOnline);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser mode 1", "browser mode 3"}));
    // Editing while a viewer of the program edits a picture: warning 298, no
    // switch. (The button's click as it tells the bar: the viewer's window
    // may lie over the bar.)
    Viewer* viewer = App().GetViewer(browser, /*create=*/TRUE);
    ASSERT_NE(viewer, nullptr);
    viewer->SetEditState(Viewer::Editing);
    Journal();
    const auto clickEdit = [&] {
        const HWND button = modes.GetButton(CModeBar::kEdit)->m_hWnd;
        SendMessageW(modes.m_hWnd, WM_COMMAND, MAKEWPARAM(CModeBar::kButtonIds[CModeBar::kEdit], BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        win::test::PumpUntilIdle();
    };
    clickEdit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadAppString(298).GetString());
    EXPECT_EQ(Journal(), std::vector<std::string>{"message " + N(LoadAppString(298).GetString())});
    viewer->SetEditState(Viewer::NotEditing);
    clickEdit();
    EXPECT_EQ(Journal(), std::vector<std::string>{"browser mode 2"});
    const auto picture = win::test::RenderWindow(browser->GetMenuBar()->m_hWnd);
    win::test::SavePng(picture, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/menu-and-mode-bar.png");
}

// A browser's docking panes come back where the last browser left them: the
// layout goes into the workspace when the window goes, and a later browser
// whose panes entered during its creation takes it at the end of it.
TEST_F(BrowserWindow, aLaterBrowsersPanesTakeTheLayoutTheLastOneLeft)
{
    fs::create_directories(Path("one"));
    constexpr UINT kFolders = 0x7101, kSearch = 0x7102, kAlbums = 0x7103;
    const RECT floatAt{500, 120, 720, 330};
    struct Panes
    {
        CLumioDockingControlBar folders, search, albums;
    };
    auto InParent = [](HWND pane) {
        RECT r{};
        ::GetWindowRect(pane, &r);
        ::MapWindowPoints(nullptr, ::GetParent(pane), reinterpret_cast<POINT*>(&r), 2);
        return CRect(r);
    };
    auto open = [&](Panes& panes) -> CBrowser* {
        CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
        if (!browser)
            return nullptr;
        CWnd* site = CWnd::FromHandle(browser->GetSafeHwnd());
        EXPECT_TRUE(panes.folders.Create(u"Folders", site, CRect(0, 60, 180, 400), kFolders));
        EXPECT_TRUE(panes.search.Create(u"Search", site, CRect(0, 400, 180, 560), kSearch));
        EXPECT_TRUE(panes.albums.Create(u"Albums", site, CRect(600, 60, 800, 400), kAlbums));
        for (CBCGPDockingControlBar* pane : {static_cast<CBCGPDockingControlBar*>(&panes.folders),
                                             static_cast<CBCGPDockingControlBar*>(&panes.search),
                                             static_cast<CBCGPDockingControlBar*>(&panes.albums)})
            browser->GetDockManager()->AddControlBar(pane);
        win::test::PumpUntilIdle(); // the end of the creation
        return browser;
    };
    {
        Panes panes;
        CBrowser* first = open(panes);
        ASSERT_NE(first, nullptr);
        // Nothing saved yet: the panes stay docked where they were made, laid
        // along their edges of the room between the bars (folders above
        // search in one row at the left).
        const RECT room = first->GetDockingRoom();
        EXPECT_FALSE(panes.folders.IsFloating());
        const CRect folders = InParent(panes.folders.m_hWnd), search = InParent(panes.search.m_hWnd);
        EXPECT_EQ(folders.left, 0);
        EXPECT_EQ(folders.Width(), 180);
        EXPECT_EQ(folders.top, room.top);
        EXPECT_EQ(search.top, folders.bottom);
        EXPECT_EQ(search.bottom, room.bottom);
        EXPECT_EQ(search.Width(), 180);
        ASSERT_TRUE(panes.search.FloatPane(floatAt));
        panes.albums.ShowWindow(SW_HIDE);
        SendMessageW(first->GetSafeHwnd(), WM_CLOSE, 0, 0);
        win::test::PumpUntilIdle();
    }
    {
        Panes panes;
        CBrowser* second = open(panes);
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(panes.folders.IsFloating());
        const RECT room = second->GetDockingRoom();
        EXPECT_EQ(InParent(panes.folders.m_hWnd), CRect(0, room.top, 180, room.bottom))
            << "docked at the left, alone in its row now";
        ASSERT_TRUE(panes.search.IsFloating()) << "floating where the last browser left it";
        RECT at{};
        ::GetWindowRect(panes.search.GetRootWindow(), &at);
        EXPECT_EQ(CRect(at), CRect(floatAt));
        EXPECT_FALSE(panes.albums.IsWindowVisible()) << "hidden as it was";
        SendMessageW(second->GetSafeHwnd(), WM_CLOSE, 0, 0);
        win::test::PumpUntilIdle();
    }
}

TEST_F(BrowserWindow, itsDockedPanesTakeTheirEdgesRoomAndTheViewGetsTheCentre)
{
    constexpr UINT kFolders = 0x7111, kPreview = 0x7112;
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    HWND frame = browser->GetSafeHwnd();
    CWnd* site = CWnd::FromHandle(frame);
    CLumioDockingControlBar folders, preview;
    const RECT room = browser->GetDockingRoom();
    ASSERT_TRUE(folders.Create(u"Folders", site, CRect(0, room.top, 200, room.bottom), kFolders));
    ASSERT_TRUE(preview.Create(u"Preview", site, CRect(200, room.bottom - 150, room.right, room.bottom), kPreview));
    browser->GetDockManager()->AddControlBar(&folders);
    browser->GetDockManager()->AddControlBar(&preview);
    // The frame lays them out as it is sized.
    RECT client{};
    GetClientRect(frame, &client);
    SendMessageW(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    win::test::PumpUntilIdle();
    auto InParent = [](HWND pane) {
        RECT r{};
        ::GetWindowRect(pane, &r);
        ::MapWindowPoints(nullptr, ::GetParent(pane), reinterpret_cast<POINT*>(&r), 2);
        return CRect(r);
    };
    EXPECT_EQ(InParent(folders.m_hWnd), CRect(0, room.top, 200, room.bottom));
    EXPECT_EQ(InParent(preview.m_hWnd), CRect(200, room.bottom - 150, room.right, room.bottom));
    const CRect view(browser->GetViewRect());
    EXPECT_EQ(view, CRect(200, room.top, room.right, room.bottom - 150));
    const auto picture = win::test::RenderWindow(frame);
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/browser-docked-panes.png";
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(win::test::SavePng(picture, png));
    // The view's background fills the centre; the panes keep theirs.
    EXPECT_EQ(picture.At(view.right - 5, view.bottom - 5), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(picture.At(view.left + 1, view.top + 40), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(picture.At(100, room.top + 9), GetSysColor(COLOR_WINDOW)) << "the folders pane's caption";
    EXPECT_NE(picture.At(view.left + 100, room.bottom - 150 + 9), GetSysColor(COLOR_WINDOW)) << "the preview's caption";

    // Floated, the folders pane gives its room back to the view.
    ASSERT_TRUE(folders.FloatPane(CRect(900, 100, 1100, 400)));
    EXPECT_EQ(CRect(browser->GetViewRect()), CRect(0, room.top, room.right, room.bottom - 150));
    EXPECT_EQ(InParent(preview.m_hWnd), CRect(0, room.bottom - 150, room.right, room.bottom))
        << "the preview is now as wide as the room";
    ASSERT_TRUE(folders.DockToEdge(CBCGPDockingControlBar::kEdgeLeft));
    EXPECT_EQ(InParent(folders.m_hWnd).left, 0);
    EXPECT_EQ(InParent(folders.m_hWnd).top, room.top) << "docked to the edge: as high as the room";
    EXPECT_EQ(InParent(folders.m_hWnd).bottom, room.bottom);
    EXPECT_EQ(CRect(browser->GetViewRect()).left, InParent(folders.m_hWnd).right);
    browser->GetDockManager()->RemoveControlBar(&folders);
    browser->GetDockManager()->RemoveControlBar(&preview);
    SendMessageW(frame, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
}

TEST_F(BrowserWindow, theViewerAndTheOnlineFrameKeepTheirOwnLayoutsAndShortcuts)
{
    constexpr UINT kHistogram = 0x7121, kMagnifier = 0x7122;
    const RECT floatAt{520, 140, 700, 320};
    struct Panes
    {
        CLumioDockingControlBar histogram, magnifier;
    };
    auto enter = [](CLumioFrame& frame, Panes& panes) {
        CWnd* site = CWnd::FromHandle(frame.GetSafeHwnd());
        EXPECT_TRUE(panes.histogram.Create(u"Histogram", site, CRect(0, 0, 180, 300), kHistogram));
        EXPECT_TRUE(panes.magnifier.Create(u"Magnifier", site, CRect(600, 0, 800, 300), kMagnifier));
        frame.GetDockManager()->AddControlBar(&panes.histogram);
        frame.GetDockManager()->AddControlBar(&panes.magnifier);
    };
    const ACCEL viewerKeys[] = {{FVIRTKEY | FCONTROL, 'H', 0x7201}};
    App().InitKeyboardManager(); // as the start-up does
    {
        Panes panes;
        Viewer* viewer = App().OpenViewer(TRUE);
        ASSERT_NE(viewer, nullptr);
        enter(*viewer, panes);
        win::test::PumpUntilIdle(); // the end of the creation: nothing saved yet
        EXPECT_FALSE(panes.histogram.IsFloating());
        ASSERT_TRUE(panes.histogram.FloatPane(floatAt));
        viewer->SetAccelerators(viewerKeys, 1);
        SendMessageW(viewer->GetSafeHwnd(), WM_CLOSE, 0, 0);
        win::test::PumpUntilIdle();
    }
    // Each kind keeps its own section: "Viewer\DockManager-552" and its keyboard.
    const CString viewerSection = CBCGPWorkspace::GetWorkspace()->GetRegSectionPath(u"Viewer");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (viewerSection + u"\\DockManager-552").GetString(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (viewerSection + u"\\Keyboard-552").GetString(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER,
                            (CBCGPWorkspace::GetWorkspace()->GetRegSectionPath(u"Browser") + u"\\DockManager-2").GetString(),
                            0, KEY_READ, &key),
              ERROR_SUCCESS)
        << "the browser's layout is not the viewer's";
    {
        // The next viewer: its panes go where the last viewer left them, its shortcuts come back.
        Panes panes;
        Viewer* viewer = App().OpenViewer(TRUE);
        ASSERT_NE(viewer, nullptr);
        enter(*viewer, panes);
        win::test::PumpUntilIdle();
        ASSERT_TRUE(panes.histogram.IsFloating()) << "floating where the last viewer left it";
        RECT at{};
        ::GetWindowRect(panes.histogram.GetRootWindow(), &at);
        EXPECT_EQ(CRect(at), CRect(floatAt));
        EXPECT_FALSE(panes.magnifier.IsFloating());
        HACCEL keys = viewer->GetAccelerators();
        ASSERT_NE(keys, nullptr);
        ACCEL back[4] = {};
        ASSERT_EQ(CopyAcceleratorTableW(keys, back, 4), 1);
        EXPECT_EQ(back[0].cmd, 0x7201);
        SendMessageW(viewer->GetSafeHwnd(), WM_CLOSE, 0, 0);
        win::test::PumpUntilIdle();
    }
    {
        // An online frame keeps its own ("OnlineBrowser"): nothing of the viewer's.
        Panes panes;
        COnlineFrameWnd online(nullptr);
        ASSERT_TRUE(online.Create());
        enter(online, panes);
        win::test::PumpUntilIdle();
        EXPECT_FALSE(panes.histogram.IsFloating());
        EXPECT_EQ(online.GetAccelerators(), nullptr);
        ASSERT_TRUE(panes.magnifier.FloatPane(floatAt));
        SendMessageW(online.GetSafeHwnd(), WM_CLOSE, 0, 0);
        win::test::PumpUntilIdle();
    }
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                            (CBCGPWorkspace::GetWorkspace()->GetRegSectionPath(u"OnlineBrowser") + u"\\DockManager-21800")
                                .GetString(),
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

namespace
{
// A pop-up's commands and whether each is ticked.
std::map<UINT, bool> MenuItems(HMENU menu)
{
    std::map<UINT, bool> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (!(state & MF_SEPARATOR) && !GetSubMenu(menu, i))
            items[GetMenuItemID(menu, i)] = (state & MF_CHECKED) != 0;
    }
    return items;
}
} // namespace

TEST_F(BrowserWindow, theBarsMenuShowsAndHidesTheMenuBarTheStatusBarAndThePanesAndTicksThem)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    const HWND frame = browser->GetSafeHwnd();
    CWnd* site = CWnd::FromHandle(frame);
    // Two of the panes the toggles name: the folders shown, the search hidden.
    constexpr UINT kFolders = 2001, kSearch = 2007;
    CLumioDockingControlBar folders, search;
    const RECT room = browser->GetDockingRoom();
    ASSERT_TRUE(folders.Create(u"Folders", site, CRect(0, room.top, 200, room.bottom), kFolders));
    ASSERT_TRUE(search.Create(u"Search", site, CRect(room.right - 200, room.top, room.right, room.bottom), kSearch,
                              WS_CHILD | WS_CLIPCHILDREN));
    browser->GetDockManager()->AddControlBar(&folders);
    browser->GetDockManager()->AddControlBar(&search);
    std::vector<std::map<UINT, bool>> shown;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        shown.push_back(MenuItems(request.menu));
        return 0;
    });
    // A right click on the main tool bar asks its frame for the bars' menu.
    const UINT menuMessage = RegisterWindowMessageW(u"BCGTOOLBAR_POPUPMENU");
    auto rightClickOnToolBar = [&] {
        RECT bar{};
        GetWindowRect(browser->GetToolBar(), &bar);
        SendMessageW(frame, menuMessage, reinterpret_cast<WPARAM>(browser->GetToolBar()),
                     MAKELPARAM(bar.left + 5, bar.top + 5));
    };
    rightClickOnToolBar();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].at(2001)) << "the folders pane shows";
    EXPECT_FALSE(shown[0].at(2007)) << "the search pane is hidden";
    EXPECT_FALSE(shown[0].at(2002)) << "no categories pane";
    EXPECT_TRUE(shown[0].at(2149));
    EXPECT_TRUE(shown[0].at(2154));
    EXPECT_TRUE(shown[0].at(2151));
    EXPECT_EQ(shown[0].count(2016), 1u) << "customising, over the shown tool bar";

    // The menu-and-mode bar and the status bar go; the view takes their room.
    const RECT before = browser->GetDockingRoom();
    Command(browser, 2149);
    EXPECT_FALSE(IsWindowVisible(browser->GetMenuBar()->m_hWnd));
    Command(browser, 2151);
    EXPECT_FALSE(IsWindowVisible(browser->GetStatusBar()));
    const RECT after = browser->GetDockingRoom();
    EXPECT_LT(after.top, before.top);
    EXPECT_GT(after.bottom, before.bottom);
    // The folders pane hides, the search pane shows, 2004 has no pane.
    Command(browser, 2001);
    Command(browser, 2007);
    Command(browser, 2004);
    EXPECT_FALSE(IsWindowVisible(folders.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(search.m_hWnd));
    rightClickOnToolBar();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].at(2001));
    EXPECT_TRUE(shown[1].at(2007));
    EXPECT_FALSE(shown[1].at(2149));
    EXPECT_FALSE(shown[1].at(2151));
    EXPECT_TRUE(shown[1].at(2154));

    // Auto-hidden, a pane counts as shown.
    ASSERT_TRUE(search.SetAutoHideMode(TRUE));
    // Without the main tool bar, or away from the window, no customising.
    Command(browser, 2154);
    rightClickOnToolBar();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[2].at(2007)) << "auto-hidden";
    EXPECT_FALSE(shown[2].at(2154));
    EXPECT_EQ(shown[2].count(2016), 0u);

    // Everything back.
    for (UINT id : {2149u, 2151u, 2154u, 2001u})
        Command(browser, id);
    EXPECT_TRUE(IsWindowVisible(browser->GetMenuBar()->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(browser->GetStatusBar()));
    EXPECT_TRUE(IsWindowVisible(browser->GetToolBar()));
    EXPECT_TRUE(IsWindowVisible(folders.m_hWnd));
    EXPECT_EQ(CRect(browser->GetDockingRoom()), CRect(before));
    win::SetPopupMenuAnswerer(nullptr);
    browser->GetDockManager()->RemoveControlBar(&folders);
    browser->GetDockManager()->RemoveControlBar(&search);
    SendMessageW(frame, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
}

} // namespace browser_window_test
