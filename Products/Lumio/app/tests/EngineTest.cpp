// The background engine on real task threads: which tasks run together,
// waiting, pausing, cancelling, renames, and the tasks saved at exit and
// queued again at the next start. The preview generator is a stand-in the
// test releases file by file.
#include "ShellTestSupport.h"
#include "ProgramPlugIns.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/src/TaskQuit.h"
#include "Platform/windows/SystemMetrics.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace engine_test {

using namespace shelltest;

namespace
{
// Generates until the test releases the file; stops when told to.
class Generator
{
public:
    // Runs on the task's thread. It notes the start, then reports step after step until the file
    // is released or the callback answers false, which ends it as unfinished. The callback is
    // called without the lock held, so the test can release files and read the starts while a
    // report is under way.
    bool operator()(const RIPGenerationRequest& request, const std::function<bool(int, int)>& progress)
    {
        const std::u16string path = request.entry->GetPath(FALSE).GetText();
        {
            std::lock_guard<std::mutex> hold(lock);
            started.push_back(path);
        }
        for (int step = 1;; ++step)
        {
            // Steps stop at 99 however long the test waits; 100 is reported just once, after the
            // release.
            if (!progress(std::min(step, 99), 100))
                return false;
            std::unique_lock<std::mutex> hold(lock);
            // Looked up under the lock that Release takes, so a release between this check and the
            // wait cannot slip through unnoticed.
            if (released.count(path))
                break;
            // Woken at once by a release; otherwise a step each 20 ms, which keeps
            // the progress posts (one each five steps) slower than a slow build's
            // repaint of the task list, so the window thread can go idle.
            changed.wait_for(hold, std::chrono::milliseconds(20));
        }
        return progress(100, 100);
    }
    void Release(const std::string& path)
    {
        std::lock_guard<std::mutex> hold(lock);
        // A path stays released: a second run of the same file ends after its first step without
        // another call.
        released.insert(W(path));
        changed.notify_all();
    }
    std::vector<std::u16string> Started()
    {
        std::lock_guard<std::mutex> hold(lock);
        return started;
    }
    size_t StartedCount(const std::string& path)
    {
        // Counts starts and not files, so a generation that was replaced, paused or restored shows
        // up as 2.
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<size_t>(std::count(started.begin(), started.end(), W(path)));
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::u16string> released;
    std::vector<std::u16string> started;
};

// An import: runs until released or quit.
class ImportTask : public CBackgroundTask
{
public:
    // The flag is borrowed: it must outlive the thread, which polls it until it ends. The entry is
    // empty, as an import belongs to no single file.
    ImportTask(CBackgroundEngineBase* owner, std::atomic<bool>* release)
        : CBackgroundTask(owner, DirEntryRefCountPtr(), kTaskImport, kModeOnePerType), release(release)
    {
        name = CString(u"Import");
    }
    int Start() override
    {
        const DWORD id = ThreadLib::CreateThread(
            [](void* self) -> unsigned {
                static_cast<ImportTask*>(self)->Run();
                return 0;
            },
            this);
        thread = static_cast<int>(id);
        return static_cast<int>(id);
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
        // What the loop and the reports need is copied to locals first, so that they no longer
        // read the task's members once the owner has heard of the start and may drop the task.
        const TaskQuit myQuit = quit;
        const int myId = id;
        CBackgroundEngineBase* myOwner = owner;
        std::atomic<bool>* go = release;
        myOwner->OnTaskStatus(myId, kStatusStarted);
        while (!go->load() && !IsQuitRequested(myQuit))
            Sleep(2);
        // Quit is asked again here and wins: an import both released and told to quit reports
        // cancelled.
        myOwner->OnTaskStatus(myId, IsQuitRequested(myQuit) ? kStatusCancelled : kStatusCompleted);
        DetachQuit(myQuit);
    }
    std::atomic<bool>* release;
};

// A window that records the engine's messages to listeners.
class Listener
{
public:
    Listener()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The id travels in wParam and the status in lParam. The listener pointer is still
            // null while the window is being created, when the first messages already arrive here.
            if (m == WM_BGE_TASKSTATUS && current)
                current->statuses.emplace_back(static_cast<int>(w), static_cast<int>(l));
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"EngineTestListener";
        // The result is not looked at: a later test's listener finds the class registered already
        // and uses it.
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"EngineTestListener", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
        // The window procedure has no other way to its object, so one listener can be in use at a
        // time.
        current = this;
    }
    ~Listener()
    {
        DestroyWindow(hwnd);
        current = nullptr;
    }
    bool Saw(int id, int status) const
    {
        // Searches the whole history, so a status counts even if others followed it. The list
        // grows while messages are dispatched, so a test must pump before it can see a new one.
        return std::find(statuses.begin(), statuses.end(), std::make_pair(id, status)) != statuses.end();
    }
    HWND hwnd;
    std::vector<std::pair<int, int>> statuses;
    static inline Listener* current = nullptr;
};

// Runs the real engine over real files, with the generator and the asset lookup replaced for the
// process. Tests queue by file name, wait for the generator to note the start, release the file
// and then wait for the status to reach a listener. The generator is shared by the engines of one
// test, so its starts add up across a restart.
class Engine : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The decoders tell a picture (a restored task needs one).
        ScanProgramPlugIns();
        for (const char* name : {"a.cr2", "b.cr2", "c.cr2", "shoot/d.cr2", "shoot/e.cr2", "shoot/f.cr2", "notes.txt",
                                 "clip.mp4"})
            Put(name);
        engine = std::make_unique<CBackgroundEngine>();
        generator = std::make_shared<Generator>();
        // The function holds its own reference to the generator, so a thread inside it keeps a
        // living object even if the fixture lets go.
        SetRIPGenerator([g = generator](const RIPGenerationRequest& r, const std::function<bool(int, int)>& p) {
            return (*g)(r, p);
        });
        // Asset ids are the file's position in this list, plus one.
        SetRIPAssetLookup({[this](const DirEntryRefCountPtr& e) -> DWORD {
                               // Compares full paths, so the entry must lie in the test's folder;
                               // 0 stands for a file without an asset.
                               const std::string path = N(std::u16string(e->GetPath(FALSE).GetText()));
                               for (size_t i = 0; i < names.size(); ++i)
                                   if (Path(names[i]) == path)
                                       return static_cast<DWORD>(i + 1);
                               return 0;
                           },
                           [this](CDataManager*, DWORD id) -> DirEntryRefCountPtr {
                               // Ids start at 1, so 8 is the last valid one here; 0 and anything
                               // above give an empty entry, as for an asset that is gone.
                               if (id == 0 || id > names.size())
                                   return {};
                               return dm.GetDirEntry(W(Path(names[id - 1])).c_str());
                           }});
    }
    void TearDown() override
    {
        // The engine goes first, while the generator and the lookup are still in place: ending it
        // saves the unfinished generations with the asset ids that the lookup gives.
        engine.reset();
        SetRIPGenerator(nullptr);
        SetRIPAssetLookup({});
        ShellTest::TearDown();
    }
    DirEntryRefCountPtr Entry(const std::string& name) { return dm.GetDirEntry(W(Path(name)).c_str()); }
    int Queue(const std::string& name)
    {
        // Exactly one task must have been queued. The call does not return its id, so that is
        // looked up by type and file; it is -1 when no such task is there.
        EXPECT_EQ(engine->QueueRIPGeneration(Entry(name), {1, 2, 3, 4}), 1);
        return engine->GetTaskIdFor(kTaskRIPGeneration, Entry(name));
    }
    bool Started(const std::string& name, size_t times = 1)
    {
        return WaitFor([&] { return generator->StartedCount(Path(name)) >= times; });
    }
    // Pumps until the engine has nothing running and the listener heard of it.
    bool Settled(Listener& listener, int id, int status)
    {
        // Waits for the pair of id and status alone. The engine may have gone on to its next task
        // by then, so a test that needs it idle waits for that state separately.
        return win::test::PumpUntil([&] { return listener.Saw(id, status); }, kHangGuardMs);
    }
    std::vector<std::string> SavedTasks()
    {
        win32::CloseRegistryHives();
        StringTable names;
        CSettingsKey key(HKEY_CURRENT_USER, LUMIO_BGE_TASKS_KEY);
        key.EnumSubKeys(names);
        std::vector<std::string> out;
        for (int i = 0; i < names.GetCount(); ++i)
        {
            CSettingsKey task(key, names.GetAt(i));
            // One line per saved task: subkey, type and asset id, such as "Task00000 1 1" for
            // a.cr2. A missing value reads as 0.
            out.push_back(N(names.GetAt(i)) + " " + std::to_string(task.GetDWORD(u"tasktype", 0)) + " " +
                          std::to_string(task.GetDWORD(u"assetid", 0)));
        }
        return out;
    }

    // The order matters: it gives a.cr2 the id 1, notes.txt 7 and clip.mp4 8, and the tests of
    // saving and restoring spell these numbers out.
    const std::vector<std::string> names = {"a.cr2",       "b.cr2",       "c.cr2",     "shoot/d.cr2",
                                            "shoot/e.cr2", "shoot/f.cr2", "notes.txt", "clip.mp4"};
    // Declared before the engine and so destroyed after it, since tasks hold entries that come
    // from here.
    CDataManager dm{u"", 0};
    std::shared_ptr<Generator> generator;
    // Releases the tests' imports. Their threads may still read it after the
    // test's body: it lives until the engine has ended them.
    std::atomic<bool> importDone{false};
    std::unique_ptr<CBackgroundEngine> engine;
};
} // namespace

TEST_F(Engine, tasksTakeConsecutiveIdsAndAnEmptyEntryMatchesNothing)
{
    // Neither task is queued or started; ids are given at construction, which is why they can be
    // compared here.
    ImportTask first(engine.get(), &importDone), second(engine.get(), &importDone);
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    EXPECT_FALSE(first.IsFor(kTaskImport, Entry("a.cr2")));
    // Both sides are empty here and still do not match. Otherwise a search with an empty entry
    // would hit the first import.
    EXPECT_FALSE(first.IsFor(kTaskImport, DirEntryRefCountPtr()));
    CRIPGenerationTask rip(engine.get(), Entry("a.cr2"), {});
    EXPECT_TRUE(rip.IsFor(kTaskRIPGeneration, Entry("a.cr2")));
    EXPECT_FALSE(rip.IsFor(kTaskImport, Entry("a.cr2")));
    EXPECT_FALSE(rip.IsFor(kTaskRIPGeneration, Entry("b.cr2")));
    // Empty entries do nothing.
    EXPECT_EQ(engine->QueueRIPGeneration(DirEntryRefCountPtr(), {}), 0);
    engine->CancelTasksUnder(kTaskRIPGeneration, DirEntryRefCountPtr());
    engine->DuplicateRIPTasks(DirEntryRefCountPtr(), Entry("shoot"));
    EXPECT_EQ(engine->GetState(), CBackgroundEngine::kIdle);
    // A null task is turned down with 0 instead of being queued.
    EXPECT_EQ(engine->QueueTask(nullptr), 0);
}

TEST_F(Engine, aSecondGenerationForTheSameFileReplacesTheFirst)
{
    Listener listener;
    // Registered before anything is queued, so that no status is sent out while nobody listens.
    engine->AddListener(listener.hwnd);
    const int first = Queue("a.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    const int second = Queue("a.cr2");
    EXPECT_NE(second, first);
    // Two starts of the same path: the first run has to give way without a release, because its
    // progress callback answers false.
    ASSERT_TRUE(Started("a.cr2", 2));
    EXPECT_TRUE(Settled(listener, first, kStatusCancelled));
    // The cancelled run must not leave the engine idle, as its replacement is still generating.
    EXPECT_EQ(engine->GetState(), CBackgroundEngine::kBusy);
    generator->Release(Path("a.cr2"));
    EXPECT_TRUE(Settled(listener, second, kStatusCompleted));
    EXPECT_TRUE(WaitFor([&] { return engine->GetState() == CBackgroundEngine::kIdle; }));
    EXPECT_FALSE(engine->HasTasks(kMaskAllTasks));
}

TEST_F(Engine, oneGenerationAndOneImportRunTogetherAndTheNextWaits)
{
    Listener listener;
    engine->AddListener(listener.hwnd);
    const int a = Queue("a.cr2");
    engine->QueueTask(new ImportTask(engine.get(), &importDone));
    const int b = Queue("b.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    EXPECT_TRUE(engine->HasTasks(kMaskImports));
    // Only b.cr2 waits: the import and the first generation are of different types and run side by
    // side, while a second generation has to wait for the first.
    EXPECT_EQ(engine->GetPendingCount(), 1);
    std::vector<int> running;
    engine->GetRunningTaskIds(kMaskAllButImports, running);
    EXPECT_EQ(running, std::vector<int>{a});
    generator->Release(Path("a.cr2"));
    EXPECT_TRUE(Settled(listener, a, kStatusCompleted));
    EXPECT_TRUE(Started("b.cr2"));
    EXPECT_EQ(engine->GetPendingCount(), 0);
    // The vector still holds a's id from the call above, so expecting b alone also checks that the
    // call replaces the contents and does not append.
    engine->GetRunningTaskIds(kMaskAllButImports, running);
    EXPECT_EQ(running, std::vector<int>{b});
    importDone = true;
    generator->Release(Path("b.cr2"));
    EXPECT_TRUE(Settled(listener, b, kStatusCompleted));
}

TEST_F(Engine, aPausedGenerationIsHeldAndStartsAgainFromTheBeginning)
{
    Listener listener;
    engine->AddListener(listener.hwnd);
    const int a = Queue("a.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    engine->Pause();
    // The pause is complete once the task has reported it; the checks below rely on the thread
    // having let go of the task.
    EXPECT_TRUE(Settled(listener, a, kStatusPaused));
    EXPECT_EQ(engine->GetState(), CBackgroundEngine::kPaused);
    EXPECT_TRUE(engine->HasTasks(kMaskAllTasks));
    EXPECT_TRUE(engine->IsTaskRunning(a));
    // The paused task keeps its place among the running ones but has no thread. That is why b.cr2,
    // queued next, has to wait.
    EXPECT_EQ(engine->GetRunningTask(a)->GetThread(), 0);
    // Queued while paused: it waits.
    Queue("b.cr2");
    EXPECT_EQ(engine->GetPendingCount(), 1);
    // Two pauses, one resume: resumed.
    engine->Pause();
    // Pauses are not counted: if they were, this one resume would leave the engine paused.
    engine->Resume();
    EXPECT_NE(engine->GetState(), CBackgroundEngine::kPaused);
    // The second start shows that the work begins anew and is not continued from the step where it
    // stopped.
    EXPECT_TRUE(Started("a.cr2", 2));
    generator->Release(Path("a.cr2"));
    EXPECT_TRUE(Settled(listener, a, kStatusCompleted));
    EXPECT_TRUE(Started("b.cr2"));
    generator->Release(Path("b.cr2"));
}

TEST_F(Engine, cancelAllKeepsTheImportsAndStopsTheRest)
{
    engine->QueueTask(new ImportTask(engine.get(), &importDone));
    auto* waitingImport = new ImportTask(engine.get(), &importDone);
    // Read before the task is handed over, because from then on the engine decides how long the
    // object lives.
    const int waitingImportId = waitingImport->GetId();
    engine->QueueTask(waitingImport);
    Queue("a.cr2");
    Queue("b.cr2");
    Queue("c.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    // Waiting are the second import, b.cr2 and c.cr2; the first import and a.cr2 are running.
    // Cancelling takes away b.cr2 and c.cr2, which leaves 1.
    EXPECT_EQ(engine->GetPendingCount(), 3);
    engine->CancelAll();
    EXPECT_EQ(engine->GetPendingCount(), 1);
    EXPECT_FALSE(engine->HasTasks(kMaskAllButImports));
    EXPECT_TRUE(engine->HasTasks(kMaskImports));
    importDone = true;
    // With the flag set the second import ends almost as soon as it starts, so a poll may miss it
    // running; finding no import left counts as well.
    EXPECT_TRUE(WaitFor([&] { return engine->IsTaskRunning(waitingImportId) || !engine->HasTasks(kMaskImports); }));
}

TEST_F(Engine, deletingAFolderCancelsEveryGenerationBelowIt)
{
    Listener listener;
    engine->AddListener(listener.hwnd);
    const int d = Queue("shoot/d.cr2");
    const int e = Queue("shoot/e.cr2");
    const int f = Queue("shoot/f.cr2");
    const int a = Queue("a.cr2");
    ASSERT_TRUE(Started("shoot/d.cr2"));
    // Lets the first posted statuses arrive before the folder is cancelled. The outcome is not
    // checked, since the expectations below do their own waiting.
    win::test::PumpUntil([&] {
        return engine->GetStatusWindow() && !listener.statuses.empty();
    });
    engine->CancelTasksUnder(kTaskRIPGeneration, Entry("shoot"));
    EXPECT_TRUE(Settled(listener, d, kStatusCancelled));
    // The two waiting generations must be gone as soon as the call returns; just the running one
    // needs time to report that it was cancelled.
    EXPECT_EQ(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("shoot/e.cr2")), -1);
    EXPECT_EQ(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("shoot/f.cr2")), -1);
    // It lies outside the folder and was queued last, so it starts once the three before it are
    // out of the way.
    EXPECT_TRUE(Started("a.cr2"));
    generator->Release(Path("a.cr2"));
    EXPECT_TRUE(Settled(listener, a, kStatusCompleted));
    (void)e, (void)f;
}

TEST_F(Engine, unfinishedGenerationsAreSavedAtExitAndQueuedAgainAtStart)
{
    Queue("a.cr2");
    Queue("b.cr2");
    Queue("c.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    // Ends the engine with one generation running and two waiting. The running one is saved too,
    // and first, so the order of the queue survives.
    engine.reset();
    EXPECT_EQ(SavedTasks(), (std::vector<std::string>{"Task00000 1 1", "Task00001 1 2", "Task00002 1 3"}));

    engine = std::make_unique<CBackgroundEngine>();
    engine->RestoreSavedTasks(&dm);
    // Restoring empties the key, so tasks that finish now are not queued once more at a later
    // start.
    EXPECT_TRUE(SavedTasks().empty());
    EXPECT_NE(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("a.cr2")), -1);
    EXPECT_NE(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("b.cr2")), -1);
    EXPECT_NE(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("c.cr2")), -1);
    // The first start was under the old engine, the second under the new one.
    EXPECT_TRUE(Started("a.cr2", 2));
}

TEST_F(Engine, aRenamedFileKeepsItsTaskAndTheStatusWindowHearsTheName)
{
    const int a = Queue("a.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    fs::rename(Path("a.cr2"), Path("renamed.cr2"));
    // The file is renamed on disk first, as the new entry is looked up by its new path. The engine
    // gets the old path as text because no entry for it is left to match.
    engine->OnEntryRenamed(CString(W(Path("a.cr2"))), Entry("renamed.cr2"));
    EXPECT_EQ(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("renamed.cr2")), a);
    EXPECT_EQ(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("a.cr2")), -1);
    // The generator read the path when it started and waits under the old name, so that is the one
    // to release.
    generator->Release(Path("a.cr2"));
}

TEST_F(Engine, aWorkerQueuesWithoutTheWindowThread)
{
    // The window thread does not pump while the worker queues: the new
    // task's record reaches the status window by a post.
    std::thread worker([this] { Queue("a.cr2"); });
    // This thread is blocked until the worker ends. If queueing sent its message and waited for
    // the answer, both threads would wait for each other here.
    worker.join();
    ASSERT_TRUE(Started("a.cr2"));
    generator->Release(Path("a.cr2"));
}

TEST_F(Engine, theStatusWindowListsTheTasksAndCancelsTheSelectedOne)
{
    Listener listener;
    engine->AddListener(listener.hwnd);
    const HWND window = engine->GetStatusWindow();
    ASSERT_NE(window, nullptr);
    HWND list = GetDlgItem(window, 4670);
    ASSERT_NE(list, nullptr) << "dialog 4669 with its task list";
    // Column 0 holds the name, 1 the status and 2 the progress.
    auto cell = [&](int row, int column) {
        WCHAR text[260] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return N(text);
    };
    auto rows = [&] { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };

    const int a = Queue("a.cr2");
    Queue("b.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    // Waits for the rows and the status together, since they reach the list by separate messages
    // and may be seen half done.
    ASSERT_TRUE(win::test::PumpUntil([&] { return rows() == 2 && cell(0, 1) == "Running"; }, kHangGuardMs));
    EXPECT_NE(cell(0, 0).find("a.cr2"), std::string::npos) << cell(0, 0);
    EXPECT_NE(cell(1, 0).find("b.cr2"), std::string::npos) << cell(1, 0);
    EXPECT_EQ(cell(1, 1), "Waiting");
    EXPECT_EQ(cell(1, 2), "0%");
    // The generator steps about every 20 ms and one call in five is reported, so the figure leaves
    // 0% after a few reports, without a release.
    ASSERT_TRUE(win::test::PumpUntil([&] { return cell(0, 2) != "0%"; }, kHangGuardMs)) << "a's progress";

    // The window shown, as the user sees it.
    ShowWindow(window, SW_SHOW);
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/background-tasks.png";
    fs::create_directories(fs::path(png).parent_path());
    const auto picture = win::test::RenderWindow(window);
    EXPECT_GT(picture.width, 0);
    EXPECT_TRUE(win::test::SavePng(picture, png));

    // Cancel Task cancels the selected row only.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    // Row 1 is b.cr2, the waiting task. The running one in row 0 stays unselected and must survive
    // the command.
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(4672, BN_CLICKED), 0);
    EXPECT_EQ(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("b.cr2")), -1);
    EXPECT_EQ(engine->GetTaskIdFor(kTaskRIPGeneration, Entry("a.cr2")), a);
    ASSERT_TRUE(win::test::PumpUntil([&] { return rows() == 1; }, kHangGuardMs));
    EXPECT_NE(cell(0, 0).find("a.cr2"), std::string::npos);

    // Cancel All, then Close hides the window.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(4671, BN_CLICKED), 0);
    // The generation was never released, so cancelling is what ends it.
    EXPECT_TRUE(Settled(listener, a, kStatusCancelled));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The engine keeps the window and merely hides it, so its handle is still valid for this
    // question.
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Engine, theStatusBarsTaskPanesShowTheCurrentTaskInATipAndOpenTheTaskWindow)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 600, 60, nullptr, nullptr));
    CLumioStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE, 0xE801));
    const UINT panes[] = {0, CLumioStatusBar::kTasksPane, CLumioStatusBar::kImportPane};
    bar.SetIndicators(panes, 3);
    bar.SetPaneStyle(0, SBPS_STRETCH);
    bar.SetPaneWidth(1, 100);
    bar.SetPaneWidth(2, 100);
    bar.MoveWindow(0, 30, 600, CBCGPStatusBar::kHeight);
    bar.SetBackgroundEngine(engine.get());
    // The middle of a pane in the bar's own coordinates, packed as a mouse message carries them.
    // It is asked for anew at each use, so it follows the layout.
    auto centre = [&](int index) {
        RECT r{};
        bar.GetItemRect(index, &r);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };

    // Nothing runs: no tip.
    bar.SendMessage(WM_MOUSEHOVER, 0, centre(1));
    // The tip window is not made ahead of time: with nothing to show there is no object at all.
    EXPECT_EQ(bar.GetTaskTip(), nullptr);

    Queue("a.cr2");
    ASSERT_TRUE(Started("a.cr2"));
    bar.SendMessage(WM_MOUSEHOVER, 0, centre(1));
    CThumbnailInfoTips* tip = bar.GetTaskTip();
    ASSERT_NE(tip, nullptr) << "the generation's tip";
    EXPECT_EQ(tip->GetKind(), CThumbnailInfoTips::kEntryTip);
    EXPECT_TRUE(IsWindowVisible(tip->m_hWnd));
    EXPECT_EQ(GetWindow(tip->m_hWnd, GW_OWNER), frame.m_hWnd) << "owned by the bar's top-level window";
    const RECT placed = tip->GetTipRect();
    EXPECT_EQ(placed.right - placed.left, 218);
    // At least one layered update means that the tip was drawn and not just shown empty.
    EXPECT_GT(win::test::LastLayeredUpdate(tip->m_hWnd).count, 0);
    win::test::SavePng(win::test::LastLayeredUpdate(tip->m_hWnd).pixels,
                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/status-task-tip.png");

    // Over the import pane there is no import: the tip goes; so it does elsewhere.
    bar.SendMessage(WM_MOUSEHOVER, 0, centre(2));
    // The tip is hidden and not destroyed, which is why the same pointer can be used for the rest
    // of the test.
    EXPECT_FALSE(IsWindowVisible(tip->m_hWnd));
    bar.SendMessage(WM_MOUSEHOVER, 0, centre(1));
    EXPECT_TRUE(IsWindowVisible(tip->m_hWnd));
    bar.SendMessage(WM_MOUSEHOVER, 0, centre(0));
    EXPECT_FALSE(IsWindowVisible(tip->m_hWnd));
    // Brought back first, so that leaving the bar has a visible tip to hide.
    bar.SendMessage(WM_MOUSEHOVER, 0, centre(1));
    bar.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip->m_hWnd)) << "leaving the bar hides it";

    // A click on the tasks pane shows the engine's task window.
    // Pumped until it shows, not until idle: the running task keeps the list
    // repainting, which under a slow build may never leave the queue empty.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre(1));
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return engine->GetStatusWindow() != nullptr && IsWindowVisible(engine->GetStatusWindow());
    }));
    ASSERT_NE(engine->GetStatusWindow(), nullptr);

    generator->Release(Path("a.cr2"));
    EXPECT_TRUE(WaitFor([&] { return engine->GetState() == CBackgroundEngine::kIdle; }));
    // The bar was given a plain pointer to the engine, so it goes while the engine is still alive;
    // the fixture ends that one later.
    bar.DestroyWindow();
    frame.DestroyWindow();
}

// The status window's buttons follow the list and its kept tasks (those
// whose picture cannot be written back): none with no rows; Cancel All
// while no kept task is listed; Cancel Task while rows are selected and
// none of them is kept. The status and progress columns are 60 wide, the
// name takes the rest but a scroll bar's width and 120.
TEST_F(Engine, aKeptTaskDisablesCancelAllAndCancelTaskWhileItIsSelected)
{
    const HWND window = engine->GetStatusWindow();
    ASSERT_NE(window, nullptr);
    const HWND list = GetDlgItem(window, 4670);
    ASSERT_NE(list, nullptr);
    const HWND cancelAll = GetDlgItem(window, 4671), cancelTask = GetDlgItem(window, 4672);
    // Puts a row straight into the window, without a task behind it: 901 and 902 are unknown to
    // the engine. The record is handed over with the message and not freed here. Sending, unlike
    // posting, returns after the window has dealt with it, so the buttons can be checked at once.
    auto add = [&](int id, int keep) {
        auto* record = new BackgroundTaskRecord{u"task " + W(std::to_string(id)), keep ? 0 : 1, keep};
        SendMessageW(window, WM_BGE_ADDTASK, reinterpret_cast<WPARAM>(record), id);
    };
    auto select = [&](int row, bool on) {
        LVITEMW state{};
        // The mask limits the change to the selection of this one row, so rows selected earlier
        // stay selected and the test can build up a selection of two.
        state.stateMask = LVIS_SELECTED;
        state.state = on ? LVIS_SELECTED : 0;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    };
    // Cancel All comes first in the pair, Cancel Task second.
    auto buttons = [&] { return std::make_pair(IsWindowEnabled(cancelAll) != 0, IsWindowEnabled(cancelTask) != 0); };
    using B = std::pair<bool, bool>;

    std::vector<int> widths;
    for (int i = 0; i < 3; ++i)
        widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0)));
    RECT client{};
    GetClientRect(list, &client);
    // For example, a client width of 400 and a scroll bar of 17 leave 263 for the name; with 60
    // and 60 and the bar that makes 400 again, so no horizontal scrolling is needed.
    EXPECT_EQ(widths, (std::vector<int>{client.right - client.left - GetSystemMetrics(SM_CXVSCROLL) - 120, 60, 60}));

    EXPECT_EQ(buttons(), (B{false, false})) << "no rows";
    add(901, /*keep=*/0);
    EXPECT_EQ(buttons(), (B{true, false})) << "one row, none selected";
    select(0, true);
    EXPECT_EQ(buttons(), (B{true, true})) << "a task that may go, selected";
    add(902, /*keep=*/1);
    EXPECT_TRUE(engine->GetStatusWindow() == window);
    // The two buttons follow different rules: the kept row is listed, which stops Cancel All, but
    // row 0 alone is selected, so Cancel Task stays enabled.
    EXPECT_EQ(buttons(), (B{false, true})) << "a kept task listed";
    select(1, true);
    EXPECT_EQ(buttons(), (B{false, false})) << "the kept task among the selected";
    select(0, false);
    EXPECT_EQ(buttons(), (B{false, false})) << "the kept task selected";
    SendMessageW(window, WM_BGE_REMOVETASK, 902, 0);
    // The selected row went with its task, so nothing is selected and Cancel Task stays off, while
    // the remaining row allows Cancel All again.
    EXPECT_EQ(buttons(), (B{true, false})) << "the kept task gone";
    SendMessageW(window, WM_BGE_REMOVETASK, 901, 0);
    EXPECT_EQ(buttons(), (B{false, false})) << "no rows again";
}

// Stands for an engine beside one preview generation: what the task
// reports, in order.
class RecordingOwner : public CBackgroundEngineBase
{
public:
    // Called on the task's thread while the test reads from its own, hence the lock. Nobody is
    // woken, as the test waits for statuses alone.
    void OnTaskProgress(int id, int percentage) override
    {
        std::lock_guard<std::mutex> hold(lock);
        progress.emplace_back(id, percentage);
    }
    void OnTaskStatus(int id, int status) override
    {
        std::lock_guard<std::mutex> hold(lock);
        statuses.emplace_back(id, status);
        changed.notify_all();
    }
    // Waits (bounded) until `count` statuses arrived.
    std::vector<std::pair<int, int>> Statuses(size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        // When the time runs out it returns what has arrived, so the caller's comparison fails
        // with the list shown instead of hanging.
        changed.wait_for(hold, std::chrono::milliseconds(kHangGuardMs), [&] { return statuses.size() >= count; });
        return statuses;
    }
    std::vector<std::pair<int, int>> Progress()
    {
        std::lock_guard<std::mutex> hold(lock);
        return progress;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> statuses, progress;
};

TEST_F(Engine, aGenerationAskedToQuitBeforeItBeganReportsCancelledWithoutGenerating)
{
    RecordingOwner owner;
    CRIPGenerationTask task(&owner, Entry("a.cr2"), {1, 2, 3, 4});
    const int thread = task.Start();
    ASSERT_NE(thread, 0);
    CThreadStore store;
    // The quit record has to be in the store under its thread id before QuitThread can find it by
    // that id.
    store.Add(task.GetQuit()->record, thread);
    // The thread does not run until the resume below, so waiting for its end here would never
    // finish. Asking now makes sure that the request is in place before its first instruction.
    store.QuitThread(thread, /*wait=*/false);
    ThreadLib::ResumeThread(static_cast<DWORD>(thread));
    // The start is reported even though nothing is generated, so an owner gets a start before
    // every end.
    EXPECT_EQ(owner.Statuses(2), (std::vector<std::pair<int, int>>{{task.GetId(), kStatusStarted},
                                                                   {task.GetId(), kStatusCancelled}}));
    EXPECT_EQ(generator->StartedCount(Path("a.cr2")), 0u);
}

TEST_F(Engine, aGenerationPausedMidwayFinishesReportsPausedAndRunsAgainOnItsNextStart)
{
    RecordingOwner owner;
    CRIPGenerationTask task(&owner, Entry("a.cr2"), {1, 2, 3, 4});
    int thread = task.Start();
    ASSERT_NE(thread, 0);
    ThreadLib::ResumeThread(static_cast<DWORD>(thread));
    ASSERT_TRUE(Started("a.cr2"));
    // The pause does not interrupt a generator that is already at work: its progress callback goes
    // on answering true, and the pause decides which status is reported at the end.
    EXPECT_TRUE(task.Pause());
    generator->Release(Path("a.cr2"));
    const int id = task.GetId();
    EXPECT_EQ(owner.Statuses(2), (std::vector<std::pair<int, int>>{{id, kStatusStarted}, {id, kStatusPaused}}));
    // It ran to its end: the last progress it reported is 100.
    ASSERT_FALSE(owner.Progress().empty());
    // The last progress comes before the final status, so once the statuses have arrived this list
    // is complete.
    EXPECT_EQ(owner.Progress().back(), std::make_pair(id, 100));
    EXPECT_EQ(task.GetThread(), 0);

    EXPECT_TRUE(task.Resume());
    thread = task.Start();
    ASSERT_NE(thread, 0);
    // No release is needed this time, because the path is still in the generator's set from the
    // first run.
    ThreadLib::ResumeThread(static_cast<DWORD>(thread));
    EXPECT_EQ(owner.Statuses(4).back(), std::make_pair(id, static_cast<int>(kStatusCompleted)));
    EXPECT_EQ(generator->StartedCount(Path("a.cr2")), 2u);
}

TEST_F(Engine, aGenerationReportsEveryFifthProgressCallAndAlwaysAHundred)
{
    RecordingOwner owner;
    CRIPGenerationTask task(&owner, Entry("a.cr2"), {1, 2, 3, 4});
    const TaskQuit quit = task.GetQuit();
    // Ten calls report twice, whatever the process-wide count stood at.
    std::vector<std::pair<int, int>> calls = {{1, 3}, {2, 3}, {3, 3}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}};
    std::set<int> allowed;
    for (const auto& [done, total] : calls)
    {
        EXPECT_TRUE(task.OnGenerationProgress(quit, done, total));
        // Whole percentages, rounded down: 1 of 3 gives 33 and 2 of 7 gives 28.
        allowed.insert(done * 100 / total);
    }
    const auto reported = owner.Progress();
    // Any ten calls in a row hold two that are multiples of five: from a count of 3 they are
    // numbers 4 to 13, with 5 and 10 reported. Which percentages these are depends on the count,
    // hence the set. Exactly two also means that 3 of 3 and 7 of 7 earn no report out of turn.
    ASSERT_EQ(reported.size(), 2u);
    for (const auto& [id, percentage] : reported)
        EXPECT_TRUE(allowed.count(percentage)) << percentage;
    // Nothing done or nothing to do: answered, never reported.
    for (const auto& [done, total] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-1, 5}, {5, -1}})
        EXPECT_TRUE(task.OnGenerationProgress(quit, done, total));
    // Calls without a usable percentage answer true, so they do not stop the generator, and they
    // add nothing to the list.
    EXPECT_EQ(owner.Progress().size(), 2u);
    EXPECT_TRUE(task.OnGenerationProgress(quit, 100, 100));
    // Reported whatever the count stands at, so an owner sees the end even when no fifth call
    // falls on it.
    EXPECT_EQ(owner.Progress().back(), std::make_pair(task.GetId(), 100));
}

// A restored generation finds its picture by "assetid"; without one, or
// when the asset is gone or is no picture, it is refused.
TEST_F(Engine, restoringAGenerationWithoutAnAssetIdOrAPictureFails)
{
    struct Case
    {
        const char* what;
        bool write;
        DWORD assetId;
        BOOL loads;
    };
    // The ids follow the fixture's list: 7 is notes.txt and 8 is clip.mp4, which exist but are no
    // pictures, while 99 lies past its end and gives an empty entry.
    for (const Case& c : {Case{"absent", false, 0, FALSE}, Case{"0", true, 0, FALSE}, Case{"gone", true, 99, FALSE},
                          Case{"not a picture", true, 7, FALSE}, Case{"a movie", true, 8, FALSE},
                          Case{"a.cr2's", true, 1, TRUE}})
    {
        SCOPED_TRACE(c.what);
        CSettingsKey key(HKEY_CURRENT_USER, LUMIO_BGE_TASKS_KEY u"\\Restore");
        // The cases share one key, so the value of the case before is removed; "absent" and "0"
        // would otherwise not be told apart.
        key.DeleteValue(u"assetid");
        if (c.write)
            key.SetDWORD(u"assetid", c.assetId);
        RecordingOwner owner;
        // The task starts without an entry, as at a program start, and gets the data manager,
        // through which Load turns the id into a file.
        CRIPGenerationTask task(&owner, DirEntryRefCountPtr(), {0, 0, 0, 0}, &dm);
        EXPECT_EQ(task.Load(key), c.loads);
    }
}

} // namespace engine_test
