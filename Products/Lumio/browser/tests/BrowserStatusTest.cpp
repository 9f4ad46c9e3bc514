// The browse frame's status bar: its texts, the list's total size from a
// worker (the newest request's total wins), and what it shows for a real
// folder of camera pictures with a sub-folder; and moving around the list's
// folders: the history, Up, Refresh, the selected file's folder.
#include "FrameTestSupport.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <cstdlib>
#include <cstring>

namespace browser_status_test
{
using namespace shelltest;

std::string Repeat(char c, int n) { return std::string(std::size_t(n), c); }

TEST(BrowserStatusTexts, followTheirRules)
{
    win::test::InitGui();
    static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    ASSERT_NE(texts, nullptr);
    AfxSetResourceHandle(texts);
    UseLanguageLibraryStrings();
    using namespace browserstatus;
    // The count: one item, several, with the size, cut at 99 characters.
    EXPECT_EQ(N(CountText(1, u"")), "1 item");
    EXPECT_EQ(N(CountText(0, u"")), "0 items");
    EXPECT_EQ(N(CountText(3, u"1.5 KB")), "3 items (1.5 KB)");
    EXPECT_EQ(CountText(3, W(Repeat('x', 200))).size(), 99u);
    struct Case
    {
        int length;
        bool marked;
        std::string expected; // in x's and marks
    };
    const Case names[] = {
        {60, false, Repeat('x', 60)},
        {61, false, Repeat('x', 56) + "..."},
        {59, true, Repeat('x', 59) + "*"},
        {60, true, Repeat('x', 55) + "...*"},
        {10, true, Repeat('x', 10) + "*"},
    };
    for (const Case& c : names)
        EXPECT_EQ(N(NameText(W(Repeat('x', c.length)), u"", c.marked)), c.expected) << c.length << " " << c.marked;
    // A shortcut names its target after " -> ".
    EXPECT_EQ(N(NameText(u"holiday.desktop", u"/home/me/Pictures/holiday.jpg", false)),
              "holiday.desktop -> /home/me/Pictures/holiday.jpg");
    EXPECT_EQ(N(SelectionText(2, 2048)), "2 files selected (2.0 KB)");
}

class BrowserStatus : public browsertest::FrameTest
{
protected:
    void MakeApp()
    {
        if (!app)
            app = std::make_unique<CLumioApp>();
    }
    // The list's selected items and focused item by path.
    static std::vector<std::string> SelectedPaths(CBrowserFrame& frame)
    {
        std::vector<std::string> paths;
        const CDirRefTable selected = frame.GetFolderView()->GetSelectedEntries();
        for (int i = 0; i < selected.GetCount(); ++i)
            paths.push_back(N(selected.GetAt(i)->GetPath(FALSE).GetText()));
        return paths;
    }
    static std::string FocusedPath(CBrowserFrame& frame)
    {
        const DirEntryRefCountPtr focused = frame.GetFolderView()->GetFocusedEntry();
        return focused.IsNull() ? std::string() : N(focused->GetPath(FALSE).GetText());
    }
    static std::string Pane(CBrowserFrame& frame, int index)
    {
        return N(frame.GetLumioStatusBar()->GetPaneText(index).GetString());
    }
};

// A total that an older request's worker posts late (it had finished
// before it was asked to quit) does not replace the newer request's.
TEST_F(BrowserStatus, keepsTheNewerOfTwoQuickTotals)
{
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    const DWORD older = frame->UpdateTotalSize(CListSizeWorkers::kFileList);
    const DWORD newer = frame->UpdateTotalSize(CListSizeWorkers::kFileList);
    ASSERT_GT(newer, older);
    // The real workers (an empty list) are done and their totals taken.
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetSizeWorkers().GetRunning() == 0; }));
    win::test::PumpUntilIdle();
    auto post = [&](DWORD request, const char16_t* text) {
        auto* buffer = static_cast<WCHAR*>(std::calloc(CListSizeWorkers::kTextBytes, 1));
        std::memcpy(buffer, text, std::char_traits<char16_t>::length(text) * sizeof(WCHAR));
        PostMessageW(window, WM_LIST_SIZE_FILELIST, reinterpret_cast<WPARAM>(buffer), static_cast<LPARAM>(request));
    };
    post(newer, u"7.0 KB");
    post(older, u"3.0 KB");
    win::test::PumpUntilIdle();
    EXPECT_EQ(N(frame->GetListSizeText()), "7.0 KB");
    DestroyWindow(window);
}

// A worker's total still queued when the frame goes with its object (the
// window destroyed after the frame's own handlers are gone, so the frame's
// WM_DESTROY takes nothing out of the queue): the window never takes it and
// the text goes with the window (a leak under LeakSanitizer before); nothing
// of it is handed out after.
TEST_F(BrowserStatus, freesATotalStillQueuedWhenTheFrameGoesWithItsObject)
{
    auto frame = Make();
    win::test::PumpUntilIdle();
    const HWND window = frame->GetSafeHwnd();
    frame->UpdateTotalSize(CListSizeWorkers::kFileList);
    // An empty list's worker posts its total however soon it is asked to
    // quit; this waits for its end without taking messages.
    frame->GetSizeWorkers().StopAll();
    MSG waiting{};
    ASSERT_TRUE(PeekMessageW(&waiting, window, WM_LIST_SIZE_FILELIST, WM_LIST_SIZE_FILELIST, PM_NOREMOVE));
    ASSERT_NE(waiting.wParam, 0u);
    frame.reset();
    EXPECT_FALSE(IsWindow(window));
    MSG left{};
    EXPECT_FALSE(PeekMessageW(&left, window, WM_LIST_SIZE_FILELIST, WM_LIST_SIZE_BURNBASKET, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_LIST_SIZE_FILELIST, WM_LIST_SIZE_BURNBASKET, PM_REMOVE));
    win::test::PumpUntilIdle();
}

// A folder of three camera pictures and a sub-folder: the list's count and
// total, then the selection's files (the folder not counted) and size.
TEST_F(BrowserStatus, countsTheListAndTheSelectedFilesOfARealFolder)
{
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    const char* names[] = {"2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                           "2007-01-01-12-00-00-sep-2007-01-01-12-00-00a.jpg"};
    fs::create_directories(Path("pics/sub"));
    std::uintmax_t bytes = 0;
    for (const char* name : names)
    {
        fs::copy_file(samples + name, Path("pics/") + name);
        bytes += fs::file_size(Path("pics/") + name);
    }
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    const std::string total = N(browserstatus::ByteSizeText(LONGLONG(bytes)));
    EXPECT_TRUE(win::test::PumpUntil([&] { return N(frame->GetListSizeText()) == total; }));
    EXPECT_EQ(Pane(*frame, 0), "3 items (" + total + ")");
    // Everything selected: two files, the folder left out.
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 2037, 0); // EDIT_SELECTALL
    // The list tells its selection once it is idle.
    EXPECT_TRUE(win::test::PumpUntil([&] { return Pane(*frame, 1) == "2 files selected (" + total + ")"; }))
        << Pane(*frame, 1);
    DestroyWindow(frame->GetSafeHwnd());
}
// Enter on a picture of a browser that has no group (so no viewer to take
// the pictures): the browser stays the shown frame, with no message.
TEST_F(BrowserStatus, staysTheShownFrameWhenTheViewerRefuses)
{
    fs::create_directories(Path("pics"));
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/"
                  "2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                  Path("pics/a.jpg"));
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    ASSERT_EQ(frame->IsActive(), 1);
    const HWND list = CFolderListView::FindListWindow(frame->GetSafeHwnd());
    ASSERT_NE(list, nullptr);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(frame->IsActive(), 1);
    EXPECT_TRUE(IsWindowVisible(frame->GetSafeHwnd()));
    EXPECT_TRUE(boxes.empty());
    for (const std::string& line : Journal())
        EXPECT_NE(line.rfind("browser view", 0), 0u) << line;
    DestroyWindow(frame->GetSafeHwnd());
}
// The mouse's first side button and the keyboard's back key step back in
// the history, the second button and the forward key forward.
TEST_F(BrowserStatus, stepsThroughTheHistoryWithTheBrowserKeysAndButtons)
{
    fs::create_directories(Path("pics/inner"));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics/inner")));
    SendMessageW(window, WM_COMMAND, 2022, 0); // Up
    ASSERT_EQ(N(frame->GetCurrentFolder()), Path("pics"));
    SendMessageW(window, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0);
    EXPECT_EQ(N(frame->GetCurrentFolder()), Path("pics/inner"));
    SendMessageW(window, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 0);
    EXPECT_EQ(N(frame->GetCurrentFolder()), Path("pics"));
    const HWND list = CFolderListView::FindListWindow(window);
    ASSERT_NE(list, nullptr);
    SendMessageW(list, WM_KEYDOWN, VK_BROWSER_BACK, 0);
    EXPECT_EQ(N(frame->GetCurrentFolder()), Path("pics/inner"));
    SendMessageW(list, WM_KEYDOWN, VK_BROWSER_FORWARD, 0);
    EXPECT_EQ(N(frame->GetCurrentFolder()), Path("pics"));
    DestroyWindow(window);
}

// The focused picture's panes: its size and the date the option
// "StatusbarDateType" chooses, its dimensions, its type; a sub-folder shows
// no size.
TEST_F(BrowserStatus, describesTheFocusedEntryInPanesTwoToFour)
{
    // A camera-sized JPEG (2268 x 1512, 24 bits).
    const std::string sample = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
    fs::create_directories(Path("pics/sub"));
    fs::copy_file(sample, Path("pics/a.jpg"));
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    const std::string size = N(browserstatus::ByteSizeText(LONGLONG(fs::file_size(Path("pics/a.jpg")))));
    FILETIME modified{};
    {
        HANDLE file = CreateFileW(W(Path("pics/a.jpg")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        GetFileTime(file, nullptr, nullptr, &modified);
        CloseHandle(file);
    }
    const std::string date = N(browserstatus::DateText(browserstatus::kModified, &modified));
    ASSERT_EQ(date.rfind("Modified: ", 0), 0u) << date;
    frame->GetFolderView()->SelectPath(W(Path("pics/a.jpg")));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Pane(*frame, 1) == "a.jpg"; })) << Pane(*frame, 1);
    EXPECT_EQ(Pane(*frame, 2), size + ", " + date);
    // Its width, height and depth.
    EXPECT_NE(Pane(*frame, 3).find("2268"), std::string::npos) << Pane(*frame, 3);
    EXPECT_NE(Pane(*frame, 3).find("1512"), std::string::npos) << Pane(*frame, 3);
    EXPECT_NE(Pane(*frame, 4), "");
    EXPECT_EQ(Pane(*frame, 4), N(frame->GetFolderView()->GetFocusedEntry()->GetTypeName().GetText()));
    // The catalog's date of a file it does not hold: the label and text 860.
    store.GetBrowserOptions().Lock()->statusbarDateType = browserstatus::kCatalogDate;
    frame->OnListChanged(FALSE);
    EXPECT_EQ(Pane(*frame, 2), size + ", Catalog Date: " + N(LoadAppString(860).GetString()));
    // A folder: no size, no picture information.
    store.GetBrowserOptions().Lock()->statusbarDateType = browserstatus::kModified;
    frame->GetFolderView()->SelectPath(W(Path("pics/sub")));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Pane(*frame, 1) == "sub"; })) << Pane(*frame, 1);
    EXPECT_EQ(Pane(*frame, 2).rfind("Modified: ", 0), 0u) << Pane(*frame, 2);
    EXPECT_EQ(Pane(*frame, 3), "");
    DestroyWindow(frame->GetSafeHwnd());
}

// Up goes to the parent folder and selects the folder it left there, so
// that Enter goes back in. (The parent holds a ".jpg" that is no picture:
// the list's report of it, 0x8004 to the list with an entry id, may still
// wait as the browser closes, and is no folder-watch report to free.)
TEST_F(BrowserStatus, goesUpWithTheFolderLeftSelected)
{
    fs::create_directories(Path("pics/inner"));
    fs::create_directories(Path("pics/another"));
    Put("pics/a.jpg", "not really a picture");
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics/inner")));
    SendMessageW(window, WM_COMMAND, 2022, 0); // Up
    ASSERT_EQ(N(frame->GetCurrentFolder()), Path("pics"));
    EXPECT_EQ(SelectedPaths(*frame), std::vector<std::string>{Path("pics/inner")});
    EXPECT_EQ(FocusedPath(*frame), Path("pics/inner"));
    // Up from the root goes nowhere.
    frame->Navigate(u"/");
    EXPECT_FALSE(frame->CanGoUp());
    DestroyWindow(window);
}

// Two refreshes 200 ms apart list the folder once; one after the gate
// opened again (500 ms) lists it again.
TEST_F(BrowserStatus, refreshesOnceForTwoRequestsCloserThanHalfASecond)
{
    fs::create_directories(Path("pics"));
    win::test::UseTestClock();
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    Journal();
    const auto listings = [&] {
        win::test::PumpUntilIdle();
        int count = 0;
        for (const std::string& line : Journal())
            count += line == "browser folder " + Path("pics") ? 1 : 0;
        return count;
    };
    SendMessageW(window, WM_COMMAND, 2224, 0); // Refresh
    win::test::AdvanceClock(200);
    SendMessageW(window, WM_COMMAND, 2224, 0);
    EXPECT_EQ(listings(), 1);
    win::test::AdvanceClock(CBrowser::kRefreshSpacing - 200);
    EXPECT_EQ(listings(), 0);
    SendMessageW(window, WM_COMMAND, 2224, 0);
    EXPECT_EQ(listings(), 1);
    DestroyWindow(window);
    win::test::UseRealClock();
}

// The selected file's folder: a link's (a desktop link file) is its
// target's folder, with the target selected there; in a folder's own list a
// plain file's folder is where the list is already, so the command is off.
TEST_F(BrowserStatus, goesToTheFolderOfALinksTargetWithTheTargetSelected)
{
    fs::create_directories(Path("pics"));
    fs::create_directories(Path("elsewhere"));
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/"
                  "2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                  Path("elsewhere/target.jpg"));
    fs::copy_file(Path("elsewhere/target.jpg"), Path("pics/own.jpg"));
    Put("pics/link.desktop", "[Desktop Entry]\nType=Link\nName=target\nURL=file://" + Path("elsewhere/target.jpg") + "\n");
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    frame->GetFolderView()->SelectPath(W(Path("pics/own.jpg")));
    EXPECT_FALSE(frame->CanGoToSelectedFile());
    frame->GetFolderView()->SelectPath(W(Path("pics/link.desktop")));
    ASSERT_EQ(SelectedPaths(*frame), std::vector<std::string>{Path("pics/link.desktop")}) << "the link is listed";
    EXPECT_TRUE(frame->CanGoToSelectedFile());
    SendMessageW(window, WM_COMMAND, 2064, 0); // FILE_GOTOFILE
    EXPECT_EQ(N(frame->GetCurrentFolder()), Path("elsewhere"));
    EXPECT_EQ(SelectedPaths(*frame), std::vector<std::string>{Path("elsewhere/target.jpg")});
    // Back returns to the link's folder.
    SendMessageW(window, WM_COMMAND, 2222, 0);
    EXPECT_EQ(N(frame->GetCurrentFolder()), Path("pics"));
    DestroyWindow(window);
}

// Tab and Shift+Tab move the focus around the shown panes, the list and its
// path bar, in the ring's order, skipping what is hidden; from outside them
// all the list takes it.
TEST_F(BrowserStatus, cyclesTheFocusThroughTheShownPanesWithTab)
{
    fs::create_directories(Path("pics/sub"));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(CBrowserFrame::kCategories) != FALSE; }));
    const HWND folders = frame->GetPane(CBrowserFrame::kFolders)->GetSafeHwnd();
    const HWND categories = frame->GetPane(CBrowserFrame::kCategories)->GetSafeHwnd();
    const HWND pathBar = CFolderListView::FindPathBar(window);
    ASSERT_TRUE(pathBar && IsWindowVisible(pathBar));
    frame->GetFolderView()->TakeFocus();
    const HWND list = frame->GetFocusedPaneWindow();
    ASSERT_NE(list, nullptr);
    // Tab as the program's loop hands it to the browser.
    const auto tab = [&](bool shift) {
        if (shift)
        {
            win::test::KeyDown(VK_SHIFT);
            win::test::PumpUntilIdle();
        }
        MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        const BOOL taken = frame->TranslateKeys(&msg);
        if (shift)
            win::test::KeyUp(VK_SHIFT);
        win::test::PumpUntilIdle();
        EXPECT_TRUE(taken);
        return frame->GetFocusedPaneWindow();
    };
    EXPECT_EQ(tab(false), pathBar);
    EXPECT_EQ(tab(false), folders);
    EXPECT_EQ(tab(false), categories) << "favourites behind the folders and the calendar are skipped";
    EXPECT_EQ(tab(false), list);
    EXPECT_EQ(tab(true), categories);
    EXPECT_EQ(tab(true), folders);
    // The folders pane closed: the favourites, in front in its place, take
    // their turn, and Shift+Tab from the categories goes past the folders.
    SendMessageW(window, WM_COMMAND, CBrowserFrame::kFolders, 0);
    ASSERT_FALSE(frame->IsPaneVisible(CBrowserFrame::kFolders));
    win::test::PumpUntilIdle();
    const HWND favourites = frame->GetPane(CBrowserFrame::kFavourites)->GetSafeHwnd();
    ASSERT_TRUE(IsWindowVisible(favourites));
    SetFocus(categories);
    EXPECT_EQ(tab(false), favourites);
    EXPECT_EQ(tab(false), list);
    EXPECT_EQ(tab(true), favourites);
    EXPECT_EQ(tab(true), categories);
    EXPECT_EQ(tab(true), pathBar);
    // From outside every one of them (the menu bar): the list.
    SetFocus(frame->GetMenuBar()->m_hWnd);
    ASSERT_EQ(frame->GetFocusedPaneWindow(), nullptr);
    SendMessageW(window, WM_COMMAND, CBrowserFrame::kCycleFocusForward, 0);
    EXPECT_EQ(frame->GetFocusedPaneWindow(), list);
    DestroyWindow(window);
}

// View > Watch for New Files switches the watch of the folders shown off and
// on again (the file-list option "AutoRefresh", checked while on); Check for
// New Files lists them again; Default Folder goes to the pictures folder
// when the options name none.
TEST_F(BrowserStatus, switchesTheWatchOffAndOnAndChecksForNewFilesOnRequest)
{
    fs::create_directories(Path("pics"));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    const auto checked = [&] {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 2399, u"Watch");
        AfxUpdateMenuCommands(frame->GetCommandStates(), menu);
        const bool on = (GetMenuState(menu, 2399, MF_BYCOMMAND) & MF_CHECKED) != 0;
        DestroyMenu(menu);
        return on;
    };
    ASSERT_TRUE(frame->IsWatchingFolder(W(Path("pics"))));
    EXPECT_TRUE(checked());
    SendMessageW(window, WM_COMMAND, 2399, 0);
    EXPECT_FALSE(frame->IsWatchingFolder(W(Path("pics"))));
    EXPECT_EQ(store.GetFileListOptions().Lock()->autoRefresh, 0);
    EXPECT_FALSE(checked());
    // A listing while it is off watches nothing either.
    frame->Navigate(W(Path("pics")));
    EXPECT_FALSE(frame->IsWatchingFolder(W(Path("pics"))));
    SendMessageW(window, WM_COMMAND, 2399, 0);
    EXPECT_TRUE(frame->IsWatchingFolder(W(Path("pics"))));
    EXPECT_TRUE(checked());
    // A file made while nothing looks shows after Check for New Files.
    SendMessageW(window, WM_COMMAND, 2399, 0);
    fs::copy_file("/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg", Path("pics/new.jpg"));
    EXPECT_EQ(frame->GetFolderView()->GetShownEntries().GetCount(), 0);
    Journal();
    SendMessageW(window, WM_COMMAND, 2398, 0);
    EXPECT_EQ(frame->GetFolderView()->GetShownEntries().GetCount(), 1);
    const std::vector<std::string> lines = Journal();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "browser check for new files " + Path("pics")), 1);
    SendMessageW(window, WM_COMMAND, 2399, 0);
    // Default Folder.
    CWideString name, parsing;
    GetPicturesFolderInfo(name, parsing);
    SendMessageW(window, WM_COMMAND, 21777, 0);
    EXPECT_EQ(N(frame->GetCurrentFolder()), N(parsing.GetText()));
    DestroyWindow(window);
}
} // namespace browser_status_test
