// The light background engine on real task threads: tasks run one at a
// time in their order; the status window stays hidden for a run shorter
// than a second and shows its rows after one; a failed task (or one whose
// thread cannot start) leaves one row of the error log, the run goes on,
// and the log saves as comma-separated text that Python's csv module reads
// back field for field.
#include "ToolTestSupport.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/tools/BackgroundEngineLite.h"

#include <condition_variable>
#include <mutex>

namespace background_engine_lite_test
{
using namespace tooltest;

// Control ids by window: the list kStatusTemplateList sits in the status window, while kErrorList,
// kCloseButton and kSaveButton belong to the log window.
constexpr UINT kStatusTemplateList = 4707, kErrorList = 4708, kCloseButton = 4709, kSaveButton = 4710;

// Opens once; every wait returns after that.
class Gate
{
public:
    // The flag changes under the same lock Wait holds while it tests it, so a waiter cannot find
    // it false and then miss the notification.
    void Open()
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> hold(lock);
        // The predicate lets a wait that comes after Open return at once, and sends a thread that
        // woke without an Open back to sleep.
        changed.wait(hold, [&] { return open; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
};

// What the tasks did, in order ("start 3", "end 3").
class Trace
{
public:
    void Note(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    }
    // Returns a copy made under the lock, since task threads may still be adding lines while the
    // caller compares them.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

// A task on a thread of its own: reports running and 50%, waits for its
// gate when it has one, then reports its result. One that cannot start
// answers 0 from Start.
class ScriptedTask : public CBackgroundTask
{
public:
    struct Script
    {
        std::u16string description;
        int result = kStatusCompleted;
        // Borrowed, not owned: the gate has to live until the task's thread has passed it. Null
        // means the task runs through without waiting.
        Gate* gate = nullptr;
        bool startable = true;
    };
    ScriptedTask(CBackgroundEngineBase* owner, Script s, Trace* trace)
        : CBackgroundTask(owner, DirEntryRefCountPtr(), kTaskRIPGeneration, kModeOnePerType), script(std::move(s)),
          trace(trace)
    {
        name = CString(script.description.c_str());
    }
    // An unstartable task returns before a thread exists, so it leaves no notes in the trace and
    // sends no reports. Otherwise the new thread may already be running before its value is stored
    // in `thread`, which is why Routine does not read that member.
    int Start() override
    {
        if (!script.startable)
            return 0;
        const DWORD created = ThreadLib::CreateThread(Routine, this);
        thread = static_cast<int>(created);
        return static_cast<int>(created);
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
    static unsigned Routine(void* self)
    {
        auto* task = static_cast<ScriptedTask*>(self);
        // What the thread needs after its last report, kept by the thread.
        const TaskQuit myQuit = task->quit;
        // From here to the end `task` is read only to fill these locals. Anything new that the
        // thread needs after its reports has to be copied here as well, because the task object
        // may be gone once its result is reported.
        const int myId = task->id;
        CBackgroundEngineBase* const myOwner = task->owner;
        const Script myScript = task->script;
        Trace* const myTrace = task->trace;
        myTrace->Note("start " + std::to_string(myId));
        myOwner->OnTaskStatus(myId, kStatusStarted);
        // Reported before the gate, so a task held there stays at 50%, the value the status window
        // test waits for.
        myOwner->OnTaskProgress(myId, 50);
        if (myScript.gate)
            myScript.gate->Wait();
        // Noted before the result is reported: that report lets the engine go on to the next task,
        // whose "start" could otherwise land ahead of this "end".
        myTrace->Note("end " + std::to_string(myId));
        myOwner->OnTaskStatus(myId, myScript.result);
        DetachQuit(myQuit);
        return 0;
    }
    Script script;
    Trace* trace;
};

// Watches the modal loops of the run: each message of a dialog's loop
// calls `watch` (MSGF_DIALOGBOX); the windows made meanwhile are counted by
// caption.
class RunWatch
{
public:
    // Both hooks cover the calling thread only, so the watch must be made on the thread that calls
    // Run. `current` is set first because the hook procedures find the object through it. Only one
    // watch may exist at a time, as a second would take over `current` and clear it on its way
    // out.
    explicit RunWatch(std::function<void()> w) : watch(std::move(w))
    {
        current = this;
        filter = SetWindowsHookExW(WH_MSGFILTER, &Filter, nullptr, GetCurrentThreadId());
        cbt = SetWindowsHookExW(WH_CBT, &Made, nullptr, GetCurrentThreadId());
    }
    ~RunWatch()
    {
        UnhookWindowsHookEx(cbt);
        UnhookWindowsHookEx(filter);
        current = nullptr;
    }
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;
    // Counts windows created with exactly this caption, whether or not they were ever made
    // visible.
    int Made(const std::u16string& caption) const
    {
        return static_cast<int>(std::count(made.begin(), made.end(), caption));
    }

private:
    static LRESULT Filter(int code, WPARAM wParam, LPARAM lParam)
    {
        // A watch built from nullptr holds an empty function and is skipped here, so such a
        // RunWatch only counts windows. The message is passed on either way.
        if (code == MSGF_DIALOGBOX && current && current->watch)
            current->watch();
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT Made(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && current)
        {
            const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
            // Child windows are left out, so a control whose text equals a caption is not counted
            // as a window; a window without a name is skipped too.
            if (create && create->lpcs && create->lpcs->lpszName && !(create->lpcs->style & WS_CHILD))
                current->made.emplace_back(create->lpcs->lpszName);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    std::function<void()> watch;
    std::vector<std::u16string> made;
    HHOOK filter = nullptr, cbt = nullptr;
    // Hook procedures receive no user pointer, so the live watch is reached through this static.
    static inline RunWatch* current = nullptr;
};

class BackgroundEngineLite : public ToolTest
{
protected:
    // The id is taken before the task moves into the engine. Ids are stored in queue order, so
    // Started(i) and Ended(i) speak of the i-th task queued.
    void Queue(CBackgroundEngineLite& engine, ScriptedTask::Script script)
    {
        auto task = std::make_unique<ScriptedTask>(&engine, std::move(script), &trace);
        ids.push_back(task->GetId());
        engine.QueueTask(std::move(task));
    }
    std::string Started(size_t i) const { return "start " + std::to_string(ids.at(i)); }
    std::string Ended(size_t i) const { return "end " + std::to_string(ids.at(i)); }
    static std::u16string Cell(HWND list, int row, int column)
    {
        // Zeroed, so a cell the list does not fill reads as empty; text beyond 511 characters
        // would be cut.
        WCHAR text[512] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 512;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    static int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
    static HWND Shown(const std::u16string& caption) { return WizardScript::Dialog(caption); }
    Trace trace;
    std::vector<int> ids;
    const std::u16string statusCaption = u"Generating Previews";
    const std::u16string logCaption = u"Tasks That Failed";
};

TEST_F(BackgroundEngineLite, withAnEmptyQueueShowsNoWindowAtAll)
{
    CBackgroundEngineLite engine(nullptr);
    // A null entry is refused, which leaves the queue empty for the run.
    EXPECT_FALSE(engine.QueueRIPGeneration(DirEntryRefCountPtr(), {1, 2, 3, 4}));
    RunWatch watch(nullptr);
    engine.Run();
    EXPECT_EQ(watch.Made(statusCaption), 0);
    EXPECT_EQ(watch.Made(logCaption), 0);
    EXPECT_TRUE(engine.GetErrorLog().empty());
}

TEST_F(BackgroundEngineLite, runsItsTasksOneAfterTheOtherAndARunUnderASecondNeverShowsItsWindow)
{
    CBackgroundEngineLite engine(nullptr);
    for (const char16_t* name : {u"one", u"two", u"three"})
        Queue(engine, {.description = name});
    bool everShown = false;
    RunWatch watch([&] { everShown = everShown || Shown(statusCaption); });
    engine.Run();
    // The window is created once even in a short run, but hidden; only the visible state differs,
    // so both checks are needed.
    EXPECT_EQ(watch.Made(statusCaption), 1);
    EXPECT_FALSE(everShown);
    // Strict alternation proves that tasks do not overlap: with two at once, a second "start"
    // could come before the first "end".
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string>{Started(0), Ended(0), Started(1), Ended(1), Started(2), Ended(2)}));
    EXPECT_TRUE(engine.GetErrorLog().empty());
    EXPECT_EQ(watch.Made(logCaption), 0);
}

TEST_F(BackgroundEngineLite, showsItsWindowAfterASecondWithARowPerTaskNotYetEnded)
{
    CBackgroundEngineLite engine(nullptr);
    Gate first;
    Queue(engine, {.description = u"first", .gate = &first});
    Queue(engine, {.description = u"second"});
    std::vector<std::u16string> seen;
    // Only this watch opens the gate, so the first task cannot end before its row was read. Once
    // `seen` is filled, later messages return early and the rows are taken a single time.
    RunWatch watch([&] {
        HWND window = Shown(statusCaption);
        HWND list = window ? GetDlgItem(window, kStatusTemplateList) : nullptr;
        // Once the first task's progress arrived, as the user sees it.
        if (!list || !seen.empty() || Rows(list) != 2 || Cell(list, 0, 2) != u"50%")
            return;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                seen.push_back(Cell(list, row, column));
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), Artifact("background-lite-status.png")));
        first.Open();
    });
    engine.Run();
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"first", u"Running", u"50%", u"second", u"Waiting", u"0%"}));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{Started(0), Ended(0), Started(1), Ended(1)}));
}

TEST_F(BackgroundEngineLite, aFailingFirstTaskLeavesOneLogRowTheNextStillRunsAndTheLogSavesAsCsv)
{
    CBackgroundEngineLite engine(nullptr);
    // A description with a comma, quotes and a line break: its columns
    // must stay where they are.
    const std::u16string description = u"Preview of \"Bay, at dusk\".cr2\nsecond line";
    Queue(engine, {.description = description, .result = kStatusFailed});
    Queue(engine, {.description = u"next"});
    const std::string csv = Path("log.csv");
    std::vector<std::u16string> rows;
    int step = 0;
    // Answers the save dialog with the test's own path instead of showing it. The lambda refers to
    // locals of this test, so the previous answerer is put back after the run.
    const win::CommonDialogAnswerer before = win::SetCommonDialogAnswerer(
        [&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
            EXPECT_EQ(request.kind, win::CommonDialogKind::Save);
            EXPECT_EQ(N(request.initialName), "Errors.csv");
            answer.paths = {W(csv)};
            return true;
        });
    RunWatch watch([&] {
        HWND window = Shown(logCaption);
        if (!window)
            return;
        HWND list = GetDlgItem(window, kErrorList);
        if (step == 0 && list && Rows(list) == 1)
        {
            for (int column = 0; column < 3; ++column)
                rows.push_back(Cell(list, 0, column));
            EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), Artifact("background-lite-errors.png")));
            // Raised before the save is sent: if messages pumped during the save call the watch
            // again, step is already 1 and this block is not entered twice.
            ++step;
            // Sent rather than posted, so the save command has been handled before the close is
            // queued. Reaching step 2 shows that the call returned.
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(kSaveButton, BN_CLICKED), 0);
            ++step;
            // Posted, so the window closes from its own loop after this hook call has returned,
            // not in the middle of it.
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(kCloseButton, BN_CLICKED), 0);
        }
    });
    engine.Run();
    win::SetCommonDialogAnswerer(before);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(rows, (std::vector<std::u16string>{description, u"Failed", description}));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{Started(0), Ended(0), Started(1), Ended(1)}));
    // Asserted, so the test stops here rather than going on to the file when the log does not hold
    // exactly one record.
    ASSERT_EQ(engine.GetErrorLog().size(), 1u);

    // Python's csv module reads the header and the one record back whole.
    const std::string read = PeerText("/usr/bin/python3 -c \"import csv,json,sys; print(json.dumps(list(csv.reader("
                                      "open(sys.argv[1], encoding='utf-8', newline='')))))\" " +
                                      Quote(csv));
    EXPECT_EQ(read, "[[\"Task\", \"Status\", \"Error\"], [\"Preview of \\\"Bay, at dusk\\\".cr2\\nsecond line\", "
                    "\"Failed\", \"Preview of \\\"Bay, at dusk\\\".cr2\\nsecond line\"]]\n");
}

TEST_F(BackgroundEngineLite, aTaskWhoseThreadCannotStartIsLoggedFailedAndTheRunGoesOn)
{
    struct Case
    {
        const char* what;
        std::vector<bool> startable;
        size_t failed;
    };
    for (const Case& c : {Case{"the first cannot start", {false, true}, 1}, Case{"the last cannot start", {true, false}, 1},
                          Case{"none can start", {false, false}, 2}})
    {
        SCOPED_TRACE(c.what);
        CBackgroundEngineLite engine(nullptr);
        // Indexes start at 0 again for each case, but the trace keeps growing; `before` marks
        // where this case's notes begin.
        ids.clear();
        const std::vector<std::string> before = trace.Lines();
        for (bool startable : c.startable)
            Queue(engine, {.description = u"task", .startable = startable});
        // The log window closes at once.
        RunWatch watch([&] {
            if (HWND window = Shown(logCaption))
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(kCloseButton, BN_CLICKED), 0);
        });
        engine.Run();
        EXPECT_EQ(engine.GetErrorLog().size(), c.failed);
        const std::vector<std::string> all = trace.Lines();
        // Only this case's notes. The first two cases add two lines each, so the third skips four
        // and expects nothing after them.
        const std::vector<std::string> ran(all.begin() + static_cast<long>(before.size()), all.end());
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.startable.size(); ++i)
            if (c.startable[i])
                expected.insert(expected.end(), {Started(i), Ended(i)});
        EXPECT_EQ(ran, expected);
        // One log window for the whole run, even when both tasks failed.
        EXPECT_EQ(watch.Made(logCaption), 1);
    }
}

TEST(ALiteEngineErrorLog, quotesTheFieldsThatHoldACommaAQuoteOrALineBreak)
{
    struct Case
    {
        std::u16string field;
        std::string written;
    };
    // Quoting wraps the field and doubles each quote inside it, so say "hi" is written as "say
    // ""hi""". A line break stays a real break within the quotes, and ë becomes the two UTF-8
    // bytes C3 AB without needing quotes.
    const Case cases[] = {
        {u"plain", "plain"},
        {u"a, b", "\"a, b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"two\nlines", "\"two\nlines\""},
        {u"Zoë", "Zo\xc3\xab"},
    };
    const std::u16string titles[3] = {u"Task", u"Status", u"Error"};
    for (const Case& c : cases)
    {
        // Only the first field varies; the plain status and path beside it must stay unquoted, and
        // the last record ends with a line break too.
        const std::string text = CBackgroundEngineLite::FormatErrorLog({{c.field, u"Failed", u"/p/x.cr2"}}, titles);
        EXPECT_EQ(text, "Task,Status,Error\n" + c.written + ",Failed,/p/x.cr2\n") << N(c.field);
    }
}
} // namespace background_engine_lite_test
