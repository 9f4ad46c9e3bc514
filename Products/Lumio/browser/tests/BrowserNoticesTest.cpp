// What the browse frame hears and what it is posted: its own notices
// (categories refreshed, a file-list sync from the other browser of its
// group), the background engine's reports (a flood gives one status update;
// the engine's two panes while an import runs), and the heap records posted
// to it, freed also when its window goes before it takes them; the search
// results it is posted go to its list.
#include "FrameTestSupport.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/RequestObjects.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <algorithm>
#include <atomic>

namespace browser_notices_test
{
using namespace shelltest;

// An import that runs until the test lets it end.
class HeldImport : public CBackgroundTask
{
public:
    HeldImport(CBackgroundEngineBase* owner, std::atomic<bool>* release)
        : CBackgroundTask(owner, DirEntryRefCountPtr(), kTaskImport, kModeOnePerType), release(release)
    {
        name = CString(u"Import");
    }
    int Start() override
    {
        return static_cast<int>(ThreadLib::CreateThread(
            [](void* self) -> unsigned {
                static_cast<HeldImport*>(self)->Run();
                return 0;
            },
            this));
    }
    BOOL Query() override { return TRUE; }
    BOOL Pause() override { return TRUE; }
    BOOL Resume() override { return TRUE; }
    int GetProgress() override { return 0; }
    CString GetCurrentItemName() override { return name; }
    BOOL HasEntry() override { return FALSE; }
    BOOL IsPersistent() override { return FALSE; }
    BOOL Save(CSettingsKey&) override { return FALSE; }
    BOOL Load(CSettingsKey&) override { return FALSE; }

private:
    void Run()
    {
        const TaskQuit myQuit = quit;
        const int myId = id;
        CBackgroundEngineBase* myOwner = owner;
        std::atomic<bool>* go = release;
        myOwner->OnTaskStatus(myId, kStatusStarted);
        while (!go->load() && !IsQuitRequested(myQuit))
            Sleep(2);
        myOwner->OnTaskStatus(myId, IsQuitRequested(myQuit) ? kStatusCancelled : kStatusCompleted);
        DetachQuit(myQuit);
    }
    std::atomic<bool>* release;
};

class BrowserNotices : public browsertest::FrameTest
{
protected:
    int Lines(const std::string& line)
    {
        int count = 0;
        for (const std::string& l : Journal())
            count += l == line ? 1 : 0;
        return count;
    }
};

// Ten category changes in a row rebuild the category shortcuts once when
// timer 16 runs out and once more for the changes that came meanwhile; the
// browser answers only the two kinds it handles.
TEST_F(BrowserNotices, rebuildsTheCategoryKeysAtMostTwiceForABurstOfChanges)
{
    win::test::UseTestClock();
    auto frame = Make();
    win::test::PumpUntilIdle();
    Journal();
    for (int i = 0; i < 10; ++i)
    {
        frame->NotifyCategoriesRefresh(i);
        win::test::AdvanceClock(10);
    }
    win::test::PumpUntilIdle();
    EXPECT_EQ(Lines("browser idle update"), 0) << "timer 16 still runs";
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Lines("browser idle update"), 1);
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Lines("browser idle update"), 1) << "once more for the changes meanwhile";
    win::test::AdvanceClock(CLumioFrame::kIdleUpdateDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Lines("browser idle update"), 0);
    // What the browser answers.
    struct Case
    {
        int kind;
        int answer;
    };
    const Case cases[] = {{kUpdateCategoriesRefresh, 1}, {kUpdateListingArrived, 0}, {kUpdateOptions, 0}};
    for (const Case& c : cases)
    {
        UpdateType notice;
        notice.kind = c.kind;
        EXPECT_EQ(frame->OnOwnNotice(&notice), c.answer) << c.kind;
    }
    EXPECT_EQ(frame->OnOwnNotice(nullptr), 0);
    DestroyWindow(frame->GetSafeHwnd());
    win::test::UseRealClock();
}

// A file-list sync crosses to the other browser of the group, which lays
// its list out again; the browser that raised it leaves its own list alone.
TEST_F(BrowserNotices, takesTheOtherBrowsersListSyncAndNotItsOwn)
{
    fs::create_directories(Path("pics"));
    auto browser = Make();
    auto onlineView = Make();
    onlineView->SetOnlineView(1);
    browser->Navigate(W(Path("pics")));
    onlineView->Navigate(W(Path("pics")));
    browser->LinkCrossMode(onlineView.get());
    win::test::PumpUntilIdle();
    // The syncs the journal saw since the last look (the focus moves too).
    const auto syncs = [&] {
        std::vector<std::string> seen;
        for (const std::string& line : Journal())
            if (line.rfind("browser file list sync ", 0) == 0)
                seen.push_back(line);
        return seen;
    };
    for (const int what : {FileListSyncUT::kSyncViewMode, FileListSyncUT::kSyncItemLayout, FileListSyncUT::kSyncColumns})
    {
        Journal();
        browser->NotifyFileListSync(what);
        EXPECT_EQ(syncs(), std::vector<std::string>{"browser file list sync " + std::to_string(what)}) << what;
        onlineView->NotifyFileListSync(what | FileListSyncUT::kSyncItemLayout);
        EXPECT_EQ(syncs(), std::vector<std::string>{"browser file list sync " +
                                                    std::to_string(what | FileListSyncUT::kSyncItemLayout)});
    }
    // A thumbnail size settled on the browser's strip lays out the other's
    // cells; one still moving does not.
    CFolderListView* view = dynamic_cast<CFolderListView*>(browser->GetFolderView());
    ASSERT_NE(view, nullptr);
    Journal();
    view->GetController().OnThumbSizeChanged(/*committed=*/FALSE);
    EXPECT_TRUE(syncs().empty());
    view->GetController().OnThumbSizeChanged(/*committed=*/TRUE);
    EXPECT_EQ(syncs(), std::vector<std::string>{"browser file list sync 2"});
    // The list after a sync of all three still shows its folder.
    FileListSyncUT all(browser.get(), 7);
    EXPECT_EQ(onlineView->OnOwnNotice(&all), 1);
    EXPECT_EQ(N(onlineView->GetCurrentFolder()), Path("pics"));
    DestroyWindow(onlineView->GetSafeHwnd());
    DestroyWindow(browser->GetSafeHwnd());
}

// Fifty engine reports queued at once give one status update; the engine's
// panes show their images while an import runs and are empty again, 16
// pixels wide, when it is done.
TEST_F(BrowserNotices, updatesTheStatusBarOnceForAFloodOfEngineReports)
{
    app->SetBackgroundEngine(std::make_unique<CBackgroundEngine>());
    CBackgroundEngine* engine = app->GetBackgroundEngine();
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    win::test::PumpUntilIdle();
    CLumioStatusBar* bar = frame->GetLumioStatusBar();
    ASSERT_NE(bar, nullptr);
    const auto image = [&](int pane) { return bar->GetPane(pane) ? bar->GetPane(pane)->hImage : nullptr; };
    const auto width = [&](int pane) { return bar->GetPane(pane) ? bar->GetPane(pane)->cxText : -1; };
    EXPECT_EQ(image(CBrowserFrame::kTasksStatusPane), nullptr);
    EXPECT_EQ(image(CBrowserFrame::kImportStatusPane), nullptr);
    Journal();
    for (int i = 0; i < 50; ++i)
        PostMessageW(window, WM_BGE_TASKSTATUS, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Lines("browser engine status"), 1);

    std::atomic<bool> release{false};
    engine->QueueTask(new HeldImport(engine, &release));
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return image(CBrowserFrame::kTasksStatusPane) && image(CBrowserFrame::kImportStatusPane);
    }));
    EXPECT_EQ(width(CBrowserFrame::kTasksStatusPane), CBCGPStatusBar::kImageSize);
    EXPECT_EQ(width(CBrowserFrame::kImportStatusPane), CBCGPStatusBar::kImageSize);
    // The tasks pane shows its blue image, the import pane its green one.
    // The pixels of a pane that are mostly blue, or mostly green.
    const auto count = [&](const win::test::Image& shot, int pane, bool blue) {
        RECT r{};
        bar->GetItemRect(pane, &r);
        int found = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(shot.height, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(shot.width, int(r.right)); ++x)
            {
                const COLORREF c = shot.At(x, y);
                const int other = std::max(GetRValue(c), blue ? GetGValue(c) : GetBValue(c));
                found += (blue ? GetBValue(c) : GetGValue(c)) > other + 60 ? 1 : 0;
            }
        return found;
    };
    const win::test::Image shot = win::test::RenderWindow(bar->GetSafeHwnd());
    fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(win::test::SavePng(shot, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/browser-status-engine.png"));
    EXPECT_GT(count(shot, CBrowserFrame::kTasksStatusPane, true), 40);
    EXPECT_GT(count(shot, CBrowserFrame::kImportStatusPane, false), 40);
    release = true;
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return !image(CBrowserFrame::kTasksStatusPane) && !image(CBrowserFrame::kImportStatusPane);
    }));
    EXPECT_EQ(width(CBrowserFrame::kTasksStatusPane), CBCGPStatusBar::kImageSize);
    const win::test::Image idle = win::test::RenderWindow(bar->GetSafeHwnd());
    EXPECT_EQ(count(idle, CBrowserFrame::kTasksStatusPane, true), 0);
    EXPECT_EQ(count(idle, CBrowserFrame::kImportStatusPane, false), 0);
    DestroyWindow(window);
    win::test::PumpUntilIdle();
    // The engine no longer posts to the window that went.
    app->SetBackgroundEngine(nullptr);
}

// Records posted to the browser and still queued when its window goes are
// freed with it (the address sanitizer's leak check sees any left behind);
// while a device request is served, or for a drive that is no disc drive,
// the record is freed too.
TEST_F(BrowserNotices, freesTheRecordsPostedToItWhenItsWindowGoesFirst)
{
    fs::create_directories(Path("pics"));
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    DirEntryRefCountPtr folder = frame->GetFolderView()->GetShownFolder();
    ASSERT_FALSE(folder.IsNull());
    const auto table = [&] {
        auto* entries = new CDirRefTable;
        entries->Add(folder);
        return reinterpret_cast<WPARAM>(entries);
    };
    // Served now: a second device request while one runs, and a shelf-disc
    // request for a folder that is no disc drive.
    CBrowser::deviceRequestBusy = true;
    PostMessageW(window, WM_LUMIO_DEVICEREQUEST, 0,
                 reinterpret_cast<LPARAM>(new DeviceRequest{DeviceRequestKind::Drive, W(Path("pics"))}));
    PostMessageW(window, WM_LUMIO_SHELFDISCREQUEST, 0,
                 reinterpret_cast<LPARAM>(new DeviceRequest{DeviceRequestKind::Drive, W(Path("pics"))}));
    win::test::PumpUntilIdle();
    CBrowser::deviceRequestBusy = false;
    // Left queued as the window goes.
    PostMessageW(window, WM_LUMIO_ENTRIESCHANGED, table(), 0);
    PostMessageW(window, WM_LUMIO_ENTRY, table(), 0);
    PostMessageW(window, WM_LUMIO_DEVICEREQUEST, 0,
                 reinterpret_cast<LPARAM>(new DeviceRequest{DeviceRequestKind::Drive, W(Path("pics"))}));
    PostMessageW(window, WM_LUMIO_SHELFDISCREQUEST, 0,
                 reinterpret_cast<LPARAM>(new DeviceRequest{DeviceRequestKind::Drive, W(Path("pics"))}));
    PostMessageW(window, WM_LUMIO_FOLDERCHANGED, 0,
                 reinterpret_cast<LPARAM>(new CFolderChange{W(Path("pics")), 1}));
    auto* size = static_cast<WCHAR*>(std::calloc(CListSizeWorkers::kTextBytes, 1));
    PostMessageW(window, WM_LIST_SIZE_FILELIST, reinterpret_cast<WPARAM>(size), 0);
    PostMessageW(window, WM_LUMIO_SEARCHRESULTS, 0, static_cast<LPARAM>(table()));
    PostMessageW(window, WM_LUMIO_SEARCHRESULTSFINAL, 0, static_cast<LPARAM>(table()));
    folder = DirEntryRefCountPtr();
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    // Nothing of them is left for the loop to hand out.
    MSG left{};
    EXPECT_FALSE(PeekMessageW(&left, window, 0, 0, PM_REMOVE)) << std::hex << left.message;
    win::test::PumpUntilIdle();
}
// The components' requests for the focused entry and the selection are
// answered from the list as the user left it: nothing selected gives no
// selection and a focused-entry answer holding none; two pictures selected,
// the second focused, give those two and the second.
TEST_F(BrowserNotices, answersTheComponentsFromTheListsSelectionAndFocus)
{
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    const char* names[] = {"2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                           "2007-01-01-12-00-00-sep-2007-01-01-12-00-00a.jpg",
                           "2008-06-02-10-03-57-sep-2008-06-02-10-03-57a.jpg"};
    fs::create_directories(Path("pics"));
    for (const char* name : names)
        fs::copy_file(samples + name, Path("pics/") + name);
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    CFolderListView* view = dynamic_cast<CFolderListView*>(frame->GetFolderView());
    ASSERT_NE(view, nullptr);
    const auto pathOf = [](IDirEntry* entry) { return entry ? N(entry->GetPath(FALSE).GetText()) : std::string(); };
    const auto ask = [&](std::vector<std::string>& selected, std::string& focused) {
        selected.clear();
        focused.clear();
        RequestObjectBase* answer = frame->HandleRequest(kRequestSelectedEntries);
        if (auto* tables = dynamic_cast<RequestObjectIDirRefTable*>(answer))
            for (int i = 0; i < tables->GetTable()->GetCount(); ++i)
                selected.push_back(pathOf(tables->GetTable()->At(i)->GetSafe()));
        const bool answered = answer != nullptr;
        if (answer)
            answer->Release();
        RequestObjectBase* focus = frame->HandleRequest(kRequestFocusedEntry);
        EXPECT_NE(focus, nullptr) << "the focused-entry request is always answered";
        if (auto* one = dynamic_cast<RequestObjectIDirEntry*>(focus))
            focused = pathOf(one->entry.GetSafe());
        if (focus)
            focus->Release();
        return answered;
    };
    std::vector<std::string> selected;
    std::string focused;
    view->GetController().SelectNone();
    EXPECT_FALSE(ask(selected, focused)) << "no selection, no answer";
    std::vector<LONG> ids;
    {
        const CDirRefTable shown = view->GetShownEntries();
        ASSERT_EQ(shown.GetCount(), 3);
        ids = {shown.GetAt(0)->GetUniqueID(), shown.GetAt(1)->GetUniqueID()};
    }
    view->GetController().SelectEntriesById(ids, ids[1]);
    ASSERT_TRUE(ask(selected, focused));
    EXPECT_EQ(selected, (std::vector<std::string>{Path("pics/") + names[0], Path("pics/") + names[1]}));
    EXPECT_EQ(focused, Path("pics/") + names[1]);
    int count = 0;
    frame->GetEntryCount(0, &count);
    EXPECT_EQ(count, 2);
    DestroyWindow(frame->GetSafeHwnd());
}

// A search's results posted to the browser reach its list: the first piece
// replaces what the folder showed, the pieces after it add to it, the final
// ones end the search, and the next piece starts over; the browser tells
// the journal of each and frees the tables (a null table adds nothing).
TEST_F(BrowserNotices, showsTheSearchResultsPostedToItInTheList)
{
    fs::create_directories(Path("pics"));
    // Everyday pictures under short names.
    const std::string sample =
        "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg";
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        fs::copy_file(sample, Path("pics/") + name);
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    const auto shown = [&] {
        std::vector<std::string> names;
        const CDirRefTable entries = frame->GetFolderView()->GetShownEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            names.push_back(fs::path(N(entries.GetAt(i)->GetPath(FALSE).GetText())).filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(shown(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    const auto byName = [&](const char* name) {
        const CDirRefTable entries = frame->GetFolderView()->GetShownEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            if (fs::path(N(entries.GetAt(i)->GetPath(FALSE).GetText())).filename() == name)
                return entries.GetAt(i);
        ADD_FAILURE() << name;
        return DirEntryRefCountPtr();
    };
    const DirEntryRefCountPtr a = byName("a.jpg"), b = byName("b.jpg"), c = byName("c.jpg"), d = byName("d.jpg");
    struct Case
    {
        UINT message;
        std::vector<DirEntryRefCountPtr> results; // empty: a null table
        std::vector<std::string> listed;
        std::string noted;
    };
    const Case cases[] = {
        {WM_LUMIO_SEARCHRESULTS, {b}, {"b.jpg"}, "browser search results 1"},
        {WM_LUMIO_SEARCHRESULTS, {c, d}, {"b.jpg", "c.jpg", "d.jpg"}, "browser search results 2"},
        {WM_LUMIO_SEARCHRESULTS, {}, {"b.jpg", "c.jpg", "d.jpg"}, "browser search results 0"},
        {WM_LUMIO_SEARCHRESULTSFINAL, {a}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "browser search results final 1"},
        // A new search: its first piece replaces the last one's results.
        {WM_LUMIO_SEARCHRESULTS, {d}, {"d.jpg"}, "browser search results 1"},
        {WM_LUMIO_SEARCHRESULTSFINAL, {}, {"d.jpg"}, "browser search results final 0"},
        // Final results with no piece before them replace the list too.
        {WM_LUMIO_SEARCHRESULTSFINAL, {c}, {"c.jpg"}, "browser search results final 1"},
    };
    for (const Case& step : cases)
    {
        Journal();
        CDirRefTable* table = nullptr;
        if (!step.results.empty())
        {
            table = new CDirRefTable;
            for (const DirEntryRefCountPtr& entry : step.results)
                table->Add(entry);
        }
        ASSERT_TRUE(PostMessageW(window, step.message, 0, reinterpret_cast<LPARAM>(table)));
        win::test::PumpUntilIdle();
        EXPECT_EQ(shown(), step.listed) << step.noted;
        EXPECT_EQ(Lines(step.noted), 1) << step.noted;
    }
    DestroyWindow(window);
}
} // namespace browser_notices_test
