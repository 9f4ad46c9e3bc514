// Moving around in the browse frame, in this process on real folders of
// camera pictures: the history's two stacks as the folders change (Enter on
// a folder, Up, Open the Selected Folder, Back, Forward), which selections
// Open the Selected Folder takes, the next and previous item of the list,
// and the focus area the commands act on while the task pane holds the focus.
#include "FrameTestSupport.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <map>

namespace browser_navigation_test
{
using namespace shelltest;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPictures[] = {"2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                                 "2007-01-01-12-00-00-sep-2007-01-01-12-00-00a.jpg",
                                 "2008-06-02-10-03-57-sep-2008-06-02-10-03-57a.jpg"};

// The commands, by the menus' and the tool bar's ids.
enum : UINT
{
    kNext = 1992,
    kPrevious = 1993,
    kForward = 2021,
    kUp = 2022,
    kOpenFolder = 2139,
    kBackspace = 2157,
    kBack = 2172,
    kBarBack = 2222,
    kBarForward = 2223,
};

class BrowserNavigation : public browsertest::FrameTest
{
protected:
    void Pictures(const std::string& folder)
    {
        fs::create_directories(Path(folder));
        for (const char* name : kPictures)
            fs::copy_file(std::string(kSamples) + name, Path(folder + "/") + name);
    }
    // Which of the commands the menus would offer now.
    static std::map<UINT, bool> Enabled(CBrowserFrame& frame, std::initializer_list<UINT> ids)
    {
        HMENU menu = CreatePopupMenu();
        for (const UINT id : ids)
            AppendMenuW(menu, MF_STRING, id, u"x");
        // The list's states first, then the browser's, as the menu bar asks.
        CCmdTarget* view = frame.GetFolderView()->GetCommandStates();
        AfxUpdateMenuCommands(view ? view : frame.GetCommandStates(), menu);
        std::map<UINT, bool> enabled;
        for (const UINT id : ids)
            enabled[id] = !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
        DestroyMenu(menu);
        return enabled;
    }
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
};

// Three folder changes (Enter on a folder of the list, Up, Open the Selected
// Folder), back twice, forward past the end, then a new change: the forward
// stack is empty and Back returns to the folder the change left.
TEST_F(BrowserNavigation, stacksTheFoldersLeftForBackAndForward)
{
    for (const char* name : {"pics/a", "pics/b", "pics/c"})
        fs::create_directories(Path(name));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    const HWND list = CFolderListView::FindListWindow(window);
    ASSERT_NE(list, nullptr);
    enum Action
    {
        kEnterOn,  // the item selected, then Enter in the list
        kSelectThen, // the item selected, then the command
        kCommand,
    };
    struct Step
    {
        Action action;
        std::string item; // under pics
        UINT command;
        std::string shown; // under the test's root
        bool back, forward;
    };
    const Step steps[] = {
        {kEnterOn, "a", 0, "pics/a", true, false},
        {kCommand, "", kUp, "pics", true, false},
        {kSelectThen, "b", kOpenFolder, "pics/b", true, false},
        {kCommand, "", kBack, "pics", true, true},
        {kCommand, "", kBarBack, "pics/a", true, true},
        {kCommand, "", kForward, "pics", true, true},
        {kCommand, "", kBarForward, "pics/b", true, false},
        {kCommand, "", kForward, "pics/b", true, false}, // nothing ahead
        {kCommand, "", kBack, "pics", true, true},
        {kEnterOn, "c", 0, "pics/c", true, false}, // a new change forgets what lay ahead
        {kCommand, "", kBack, "pics", true, true},
        {kCommand, "", kBack, "pics/a", true, true},
        {kCommand, "", kBack, "pics", false, true}, // where it started
        {kCommand, "", kBack, "pics", false, true},
    };
    int at = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE("step " + std::to_string(at++));
        if (step.action != kCommand)
        {
            frame->GetFolderView()->SelectPath(W(Path("pics/" + step.item)));
            ASSERT_EQ(SelectedPaths(*frame), std::vector<std::string>{Path("pics/" + step.item)});
        }
        if (step.action == kEnterOn)
            SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
        else
            SendMessageW(window, WM_COMMAND, step.command, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(N(frame->GetCurrentFolder()), Path(step.shown));
        EXPECT_EQ(frame->CanGoBack() != FALSE, step.back);
        EXPECT_EQ(frame->CanGoForward() != FALSE, step.forward);
        // The menus' and the tool bar's Back and Forward say the same.
        const auto enabled = Enabled(*frame, {kBack, kBarBack, kForward, kBarForward});
        EXPECT_EQ(enabled.at(kBack), step.back);
        EXPECT_EQ(enabled.at(kBarBack), step.back);
        EXPECT_EQ(enabled.at(kForward), step.forward);
        EXPECT_EQ(enabled.at(kBarForward), step.forward);
    }
    DestroyWindow(window);
}

// Open the Selected Folder takes one selected folder; a picture, two
// folders, a folder with a picture or nothing leave it off.
TEST_F(BrowserNavigation, opensOnlyOneSelectedFolder)
{
    Pictures("pics");
    fs::create_directories(Path("pics/sub"));
    fs::create_directories(Path("pics/other"));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    CFolderListView* view = dynamic_cast<CFolderListView*>(frame->GetFolderView());
    ASSERT_NE(view, nullptr);
    struct Case
    {
        const char* what;
        std::vector<std::string> selected; // under pics
        std::string goesTo;                // empty: the command is off
    };
    const Case cases[] = {
        {"one folder", {"sub"}, "pics/sub"},
        {"a picture", {kPictures[0]}, ""},
        {"two folders", {"sub", "other"}, ""},
        {"a folder and a picture", {"sub", kPictures[1]}, ""},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->Navigate(W(Path("pics")));
        win::test::PumpUntilIdle();
        view->GetController().SelectNone();
        CDirRefTable shown = view->GetShownEntries();
        std::vector<LONG> ids;
        for (const std::string& name : c.selected)
            for (int i = 0; i < shown.GetCount(); ++i)
                if (N(shown.GetAt(i)->GetPath(FALSE).GetText()) == Path("pics/" + name))
                    ids.push_back(shown.GetAt(i)->GetUniqueID());
        std::string listed;
        for (int i = 0; i < shown.GetCount(); ++i)
            listed += N(shown.GetAt(i)->GetPath(FALSE).GetText()) + " ";
        ASSERT_EQ(ids.size(), c.selected.size()) << "every item is listed: " << listed;
        view->GetController().SelectEntriesById(ids);
        ASSERT_EQ(SelectedPaths(*frame).size(), c.selected.size());
        EXPECT_EQ(Enabled(*frame, {kOpenFolder}).at(kOpenFolder), !c.goesTo.empty());
        SendMessageW(window, WM_COMMAND, kOpenFolder, 0);
        EXPECT_EQ(N(frame->GetCurrentFolder()), Path(c.goesTo.empty() ? "pics" : c.goesTo));
    }
    DestroyWindow(window);
}

// Next and Previous Item move the list's focus and selection one item on or
// back, and are off at the last and the first item.
TEST_F(BrowserNavigation, stepsToTheNextAndPreviousItemWithinTheList)
{
    Pictures("pics");
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    std::vector<std::string> order;
    {
        // The entries go before the window (and the data manager behind them).
        const CDirRefTable shown = frame->GetFolderView()->GetShownEntries();
        for (int i = 0; i < shown.GetCount(); ++i)
            order.push_back(N(shown.GetAt(i)->GetPath(FALSE).GetText()));
    }
    ASSERT_EQ(order.size(), 3u);
    frame->GetFolderView()->SelectPath(W(order[0]));
    struct Step
    {
        UINT command;
        int focused; // index in the list's order
        bool next, previous;
    };
    const Step steps[] = {
        {0, 0, true, false},        {kNext, 1, true, true},     {kNext, 2, false, true},
        {kNext, 2, false, true},    {kPrevious, 1, true, true}, {kPrevious, 0, true, false},
        {kPrevious, 0, true, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.command) + " to " + std::to_string(step.focused));
        if (step.command)
            SendMessageW(window, WM_COMMAND, step.command, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(FocusedPath(*frame), order[size_t(step.focused)]);
        EXPECT_EQ(SelectedPaths(*frame), std::vector<std::string>{order[size_t(step.focused)]});
        const auto enabled = Enabled(*frame, {kNext, kPrevious});
        EXPECT_EQ(enabled.at(kNext), step.next);
        EXPECT_EQ(enabled.at(kPrevious), step.previous);
    }
    DestroyWindow(window);
}

// While the task pane holds the focus, the commands act on the area found
// last: the pane or the list the focus was in before. Backspace goes up
// only from the list.
TEST_F(BrowserNavigation, keepsTheLastFocusAreaWhileTheTaskPaneHoldsTheFocusAndGoesUpFromTheListOnly)
{
    fs::create_directories(Path("pics"));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(CBrowserFrame::kFolders) != FALSE; }));
    CLumioDockingControlBar* tasks = frame->GetPane(CBrowserFrame::kTaskPane);
    ASSERT_NE(tasks, nullptr);
    SendMessageW(window, WM_COMMAND, CBrowserFrame::kTaskPane, 0);
    ASSERT_TRUE(tasks->IsVisible());
    // A control in each to hold the focus (the panes stand in empty here).
    const auto control = [](CLumioDockingControlBar* pane) {
        return CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 30, 60, 20,
                               pane->GetSafeHwnd(), nullptr, nullptr, nullptr);
    };
    const HWND inTasks = control(tasks);
    const HWND inFolders = control(frame->GetPane(CBrowserFrame::kFolders));
    const HWND list = frame->GetFolderView()->GetListWindow();
    struct Step
    {
        HWND focus;
        int area;
    };
    const Step steps[] = {
        {list, CBrowserFrame::kFocusList},       {inTasks, CBrowserFrame::kFocusList},
        {inFolders, CBrowserFrame::kFocusFolders}, {inTasks, CBrowserFrame::kFocusFolders},
        {tasks->GetSafeHwnd(), CBrowserFrame::kFocusFolders},
        {list, CBrowserFrame::kFocusList},       {inTasks, CBrowserFrame::kFocusList},
    };
    for (const Step& step : steps)
    {
        SetFocus(step.focus);
        ASSERT_EQ(GetFocus(), step.focus);
        EXPECT_EQ(frame->GetCurrentFocusArea(), step.area);
    }
    // Backspace goes up from the list (or from the task pane after it), not
    // from a pane; Up goes from anywhere.
    fs::create_directories(Path("pics/inner"));
    struct Press
    {
        HWND focus;
        UINT command;
        bool goesUp;
    };
    const Press presses[] = {
        {inFolders, kBackspace, false}, {inTasks, kBackspace, false}, {list, kBackspace, true},
        {inTasks, kBackspace, true},    {inFolders, kUp, true},
    };
    for (const Press& press : presses)
    {
        frame->Navigate(W(Path("pics/inner")));
        SetFocus(press.focus);
        ASSERT_EQ(GetFocus(), press.focus);
        EXPECT_EQ(Enabled(*frame, {press.command}).at(press.command), press.goesUp) << press.command;
        SendMessageW(window, WM_COMMAND, press.command, 0);
        EXPECT_EQ(N(frame->GetCurrentFolder()), Path(press.goesUp ? "pics" : "pics/inner")) << press.command;
    }
    DestroyWindow(window);
}
// The file-list filters decide what the list shows: with "ShowAllFiles" on
// the folders and pictures whatever the kind boxes say, with it off only the
// kinds ticked; hidden items only with "ShowHiddenFiles".
TEST_F(BrowserNavigation, listsTheKindsTheFiltersLet)
{
    Pictures("pics");
    fs::create_directories(Path("pics/sub"));
    fs::create_directories(Path("pics/.kept"));
    fs::copy_file(std::string(kSamples) + kPictures[0], Path("pics/.secret.jpg"));
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    struct Case
    {
        const char* what;
        int all, folders, images, hidden;
        std::vector<std::string> shown; // under pics, in the list's order
    };
    const std::vector<std::string> pictures(std::begin(kPictures), std::end(kPictures));
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"every file", 1, 1, 1, 0, join({"sub"}, pictures)},
        {"every file, the kind boxes off", 1, 0, 0, 0, join({"sub"}, pictures)},
        {"hidden ones too", 1, 1, 1, 1, join(join({".kept", "sub"}, pictures), {".secret.jpg"})},
        {"only pictures", 0, 0, 1, 0, pictures},
        {"only folders", 0, 1, 0, 0, {"sub"}},
        {"only folders, hidden ones too", 0, 1, 0, 1, {".kept", "sub"}},
        {"nothing ticked", 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            auto held = store.GetFileListOptions().Lock();
            held->showAllFiles = c.all;
            held->showFolders = c.folders;
            held->showImageFiles = c.images;
            held->showHiddenFiles = c.hidden;
        }
        frame->Rescan();
        std::vector<std::string> shown;
        {
            const CDirRefTable entries = frame->GetFolderView()->GetShownEntries();
            for (int i = 0; i < entries.GetCount(); ++i)
                shown.push_back(fs::path(N(entries.GetAt(i)->GetPath(FALSE).GetText())).filename().string());
        }
        EXPECT_EQ(shown, c.shown);
    }
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace browser_navigation_test
