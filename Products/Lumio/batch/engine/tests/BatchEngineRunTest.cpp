// Batch runs on real files through the installed plug-ins and the
// program's batch filters, reported to an offscreen progress window that
// records every 0x401: the action sequences of a table of runs (no files,
// no operations, a crop that fails before a resize, a file gone before the
// run, a stop answered to a file's start, a new run started from inside a
// notification, the engine destroyed or stopped while its worker waits in
// a notification), one file listed twice, the pixel formats a load keeps
// or converts, the display size of a wide picture; and the writer: the
// temporary file beside the output (a user's file of that name kept), the
// names it keeps, the sub-folder it makes, the four existing-file options
// (the all-files answer holding into the next run), the unique name of
// text 695, a replacement that fails or that the originals keeper
// refuses (the old file kept), the print resolution and orientation that
// exiftool reads, metadata left out, the source's date and catalog
// information carried over; the folder message shown on the window thread.
#include "Products/Lumio/batch/engine/BatchEngine.h"

#include "Common/foundation/TextConvert.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/OriginalsController.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/MessageWait.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/tests/ToolTestSupport.h"
#include "RowCatalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace batch_engine_run_test
{
using namespace tooltest;
using Action = CBatchEngineCallbackParam;

// The progress page's stand-in: a window of the test's thread that records
// each notification and answers it (1, or what the test's answer gives).
class ProgressWindow
{
public:
    ProgressWindow()
    {
        // A static initialiser runs once per process, so later windows reuse the class;
        // registering the same name again would fail.
        static const ATOM atom = []
        {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ProgressWindow::Proc;
            wc.lpszClassName = u"BatchEngineTestProgress";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        hwnd = CreateWindowExW(0, u"BatchEngineTestProgress", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
        // Set after creation, so messages that arrive while the window is being made find no
        // object and go to DefWindowProcW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window.m_hWnd = hwnd;
    }
    ~ProgressWindow()
    {
        // The handle was put into the CWnd by hand, so it is taken out before the window is
        // destroyed and window does not keep a dead handle.
        window.m_hWnd = nullptr;
        DestroyWindow(hwnd);
    }
    // The window stores this object's address, and a copy would destroy the same handle a second
    // time.
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The action numbers in order of arrival, progress reports included. Proc runs on the thread
    // that made the window, so the tests read this without a lock.
    std::vector<int> actions;
    std::vector<std::string> fileNames; // the in-file name at each 6
    // Left empty, each notification is answered with 1. It gets the record by reference and runs
    // after the recording, so a stop or a restart made here still has its own notification in the
    // list.
    std::function<LRESULT(CBatchEngineCallbackParam& record)> answer;
    HWND hwnd = nullptr;
    CWnd window;

private:
    // A window procedure has to be a plain function, so the object is found again through the
    // window's user data.
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (msg == CBatchEngine::kNotifyMessage && self && wParam)
        {
            // The names are copied out as UTF-8, because the record is reached through the
            // message's pointer and the tests look at the texts after the run.
            auto& record = *reinterpret_cast<CBatchEngineCallbackParam*>(wParam);
            self->actions.push_back(record.m_nActionId);
            if (record.m_nActionId == Action::ID_ABOUT_TO_PROCESS_FILE)
                self->fileNames.push_back(record.m_strInFileName.ToUtf8());
            return self->answer ? self->answer(record) : 1;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

// Control takes a callback as well as a window; this one agrees to everything, and the tests judge
// by what the window recorded.
int Callback(CBatchEngineCallbackParam*)
{
    return 1;
}

// Holds one engine, one profile and one progress window per test. A test changes options first,
// then the profile, then calls Run; the engine is built at its first use and later runs share it,
// which the tests of answers that last into the next run depend on.
class ABatchRun : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // The output options' words and the log's texts are the program's.
        previousModule = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(AfxGetResourceHandle());
        SetStringResourceLoader(&LoadStringW);
        profile = std::make_unique<CBatchProfile>();
        profile->m_outputOption.SetOutputExistOption(
            CBatchOutputOption::kExistThird); // a new name, no question
    }
    void TearDown() override
    {
        // The engine was given a bare pointer to the profile, so it goes first. The loader and the
        // module are process-wide and are put back for the tests that follow.
        engine.reset();
        profile.reset();
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previousModule);
        ToolTest::TearDown();
    }
    // Copies options when it builds the engine, so a later change to them has no effect until
    // engine.reset(). It also replaces host and data with the fixture's own, so a test that needs
    // another data manager has to build its engine itself.
    CBatchEngine& Engine()
    {
        if (!engine)
        {
            BatchEngineOptions o = options;
            o.host = &host;
            o.data = &data;
            engine = std::make_unique<CBatchEngine>(o);
        }
        return *engine;
    }
    // A run over the files, to its end.
    void Run(const std::vector<std::string>& files)
    {
        std::vector<DirEntryRefCountPtr> entries;
        for (const std::string& f : files)
            entries.push_back(Entry(f));
        Run(entries);
    }
    // Can be called again on the same engine: the old list is dropped first, and the profile is
    // handed over anew because a test may have replaced it. A failed wait ends this function, not
    // the test that called it.
    void Run(const std::vector<DirEntryRefCountPtr>& entries)
    {
        CBatchEngine& e = Engine();
        e.RemoveAllFiles();
        for (const DirEntryRefCountPtr& entry : entries)
            e.AddFile(entry);
        e.SetProfile(profile.get());
        e.Control(CBatchEngine::kModeRun, &Callback, &progress.window);
        // The worker's notifications go to a window of this thread, so they are answered during
        // this wait.
        ASSERT_TRUE(e.WaitForWorkers(kHangGuardMs));
    }
    // A picture made by ImageMagick.
    std::string Picture(const std::string& name, const std::string& spec)
    {
        const std::string path = Path(name);
        // Names such as "seq/a.jpg" bring their own folder, which keeps the outputs of one test
        // apart from another's.
        fs::create_directories(fs::path(path).parent_path());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function gives
        // back a path.
        EXPECT_EQ(Shell("/usr/bin/convert " + spec + " " + Quote(path)), 0);
        return path;
    }
    std::string Jpeg(const std::string& name) { return Picture(name, "-size 64x48 gradient:red-blue"); }
    // One line per log entry, made of its source, category and message. Tests compare the whole
    // string, so it checks the order and the number of entries as well.
    std::string Log() const
    {
        std::string all;
        for (const auto& item : profile->m_outputOption.GetLog())
            all += item->texts[2].ToUtf8() + " | " + item->texts[3].ToUtf8() + " | " +
                   item->texts[4].ToUtf8() + "\n";
        return all;
    }
    // Starts at -1 so that a lookup that leaves the code alone is not taken for a result of 0.
    int Code(const std::string& source) const
    {
        int code = -1;
        profile->m_outputOption.GetRecordCode(CString(source.c_str()), &code);
        return code;
    }
    // Asks for bare numeric values, such as 6 for an orientation instead of its description, and
    // cuts the line end so they compare directly. A missing tag gives an empty string.
    std::string Exif(const std::string& file, const std::string& tag) const
    {
        std::string text = PeerText("exiftool -n -s3 -" + tag + " " + Quote(file));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
    // Expected log lines take their words from the same resources as the engine, so a test names a
    // text's number and not its wording.
    static std::string Text(int number) { return N(LoadResourceString(nullptr, number).GetText()); }

    HINSTANCE previousModule = nullptr;
    // Has to be filled in before the first Engine() or Run of a test.
    BatchEngineOptions options;
    std::unique_ptr<CBatchEngine> engine;
    std::unique_ptr<CBatchProfile> profile;
    ProgressWindow progress;
};

// ---- the action sequences ----

TEST_F(ABatchRun, sendsTheActionsOfEachKindOfRunInOrder)
{
    // Made once for the whole table; the last case is the one that deletes gone.jpg.
    const std::string a = Jpeg("seq/a.jpg"), b = Jpeg("seq/b.jpg"), gone = Jpeg("seq/gone.jpg");
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        std::function<void(CBatchProfile&)> set;
        std::vector<int> actions;
    };
    // In these sequences 4 opens a run and 9 closes it, while 6 and 7 enclose a file. An operation
    // that works gives 2, 13, 3; the failing crop gives 2 without a 3, and the resize after it
    // does not start. A missing file has 6 and 7 with nothing between.
    const std::vector<Case> cases = {
        {"no files", {}, nullptr, {4, 9}},
        {"no operations", {a}, nullptr, {4, 6, 5, 18, 7, 9}},
        {"crop failing before resize",
         {a},
         [](CBatchProfile& p)
         {
             // Without a proportion the crop fails. The resize is switched on to show that a
             // failure skips the operations behind it.
             p.m_crop.SetActivated(1);
             p.m_crop.SetProportion(CBatchCrop::kProportionUndefined);
             p.m_resize.SetActivated(1);
         },
         {4, 6, 14, 2, 18, 7, 9}},
        {"crop and resize",
         {a},
         [](CBatchProfile& p)
         {
             p.m_crop.SetActivated(1);
             p.m_resize.SetActivated(1);
         },
         {4, 6, 14, 2, 13, 3, 13, 2, 13, 3, 13, 18, 7, 9}},
        {"a file gone before the run, between two",
         {a, gone, b},
         nullptr,
         {4, 6, 5, 18, 7, 6, 7, 6, 5, 18, 7, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new profile drops the operations of the case before. It does not go through SetUp, so
        // the existing-file option has to be set again.
        profile = std::make_unique<CBatchProfile>();
        profile->m_outputOption.SetOutputExistOption(CBatchOutputOption::kExistThird);
        if (c.set)
            c.set(*profile);
        progress.actions.clear();
        std::vector<DirEntryRefCountPtr> entries; // chosen while every file was there
        for (const std::string& f : c.files)
            entries.push_back(Entry(f));
        // Deleted after the entries are made, so the engine receives a valid entry whose file is
        // gone.
        if (std::string(c.what).find("gone") != std::string::npos)
            fs::remove(gone);
        Run(entries);
        // Progress reports (1) come as often as a filter makes them: the
        // sequence is compared without them, and the resize gave some.
        std::vector<int> steps;
        // How often a filter reports is its own affair, so an exact list with the 1s in it would
        // break on a change of picture size or filter.
        for (int action : progress.actions)
            if (action != Action::ID_PROGRESS_UPDATED)
                steps.push_back(action);
        EXPECT_EQ(steps, c.actions);
        if (std::string(c.what) == "crop and resize")
            EXPECT_NE(
                std::find(progress.actions.begin(), progress.actions.end(), Action::ID_PROGRESS_UPDATED),
                progress.actions.end());
    }
}

TEST_F(ABatchRun, writesAFileWhoseCropFailedUncroppedWithTheCropsLogLineBeforeTheWritersOwn)
{
    // A PNG source, so its output a.JPG has a different name and needs no numbered one.
    const std::string a = Picture("crop/a.png", "-size 120x80 xc:orange");
    profile->m_crop.SetActivated(1);
    profile->m_crop.SetProportion(CBatchCrop::kProportionUndefined);
    profile->m_resize.SetActivated(1);
    Run({a});
    const std::string out = Path("crop/a.JPG");
    // The full 120x80 shows that neither the crop nor the resize behind it touched the written
    // picture.
    EXPECT_EQ(PeerText("identify -format '%wx%h' " + Quote(out)), "120x80");
    // The file is written and the result is still a failure: one failed operation decides the
    // code.
    EXPECT_EQ(Code(a), CBatchEngine::kResultFailed);
    EXPECT_EQ(Log(), a + " | Crop | " + Text(21024) + "\n" + a + " | " + Text(21013) + " | " + out + "\n")
        << "the crop's failure, then the written file";
}

TEST_F(ABatchRun, leavesAMissingFileUnwrittenAndGoesOnWithTheNext)
{
    const std::string a = Picture("gone/a.png", "-size 30x20 xc:red"),
                      b = Picture("gone/b.png", "-size 30x20 xc:blue");
    const std::string c = Picture("gone/c.png", "-size 30x20 xc:green");
    // The entries are taken while the three files exist; b is deleted between choosing and
    // running.
    const std::vector<DirEntryRefCountPtr> chosen = {Entry(a), Entry(b), Entry(c)};
    fs::remove(b);
    Run(chosen);
    EXPECT_TRUE(fs::exists(Path("gone/a.JPG")));
    EXPECT_FALSE(fs::exists(Path("gone/b.JPG"))) << "not the picture before it under its name";
    EXPECT_TRUE(fs::exists(Path("gone/c.JPG")));
    // The missing file fails with the source category and the empty-source text, and the file
    // after it is still recorded as new.
    EXPECT_EQ(Code(b), CBatchEngine::kResultFailed);
    EXPECT_NE(Log().find(b + " | " + Text(21019) + " | " + Text(21022)), std::string::npos) << Log();
    EXPECT_EQ(Code(c), CBatchEngine::kResultNew);
}

TEST_F(ABatchRun, stopsBeforeLoadingAFileWhenItsStartIsAnsweredWithSeven)
{
    const std::string a = Jpeg("stop/a.jpg"), b = Jpeg("stop/b.jpg");
    // Answers the start of a file with the stop value and the other notifications with 1.
    progress.answer = [](CBatchEngineCallbackParam& r)
    { return r.m_nActionId == Action::ID_ABOUT_TO_PROCESS_FILE ? CBatchEngine::kAnswerStop : 1; };
    Run({a, b});
    // Nothing follows the 6: no end of file, no end of run, and b is not announced.
    EXPECT_EQ(progress.actions, (std::vector<int>{4, 6}));
    EXPECT_FALSE(fs::exists(Path("stop/a.JPG")));
    EXPECT_EQ(Engine().GetDecodeCount(), 0);
}

TEST_F(ABatchRun, startsANewRunFromInsideANotificationOnceTheOldWorkerHasLetGo)
{
    const std::string a = Picture("again/a.png", "-size 30x20 xc:red");
    // The second run announces the same file and comes through this answer too; without the flag
    // it would start a third run, and so on.
    bool restarted = false;
    progress.answer = [&](CBatchEngineCallbackParam& r)
    {
        if (r.m_nActionId == Action::ID_ABOUT_TO_PROCESS_FILE && !restarted)
        {
            restarted = true;
            // Must not wait for the old worker: that worker is itself waiting for this
            // notification's answer, so both would stand still.
            engine->Control(CBatchEngine::kModeRun, &Callback, &progress.window); // returns at once
        }
        return LRESULT(1);
    };
    Run({a});
    EXPECT_TRUE(restarted);
    EXPECT_EQ(progress.actions, (std::vector<int>{4, 6, 4, 6, 5, 18, 7, 9}))
        << "the old run ends at its quit check, the new one runs whole";
    EXPECT_TRUE(fs::exists(Path("again/a.JPG")));
    // If the old run had written a.JPG as well, the new one would have had to take this name.
    EXPECT_FALSE(fs::exists(Path("again/a (2).JPG")));
}

// A rotate filter that waits at its start until the test lets it go, then
// reports progress: its notification reaches a window thread that is by
// then stopping or destroying the engine.
class GateFilter : public CBatchBaseFilter
{
public:
    // Borrows both events; the test that made them closes them.
    GateFilter(HANDLE entered, HANDLE released) : entered(entered), released(released) {}
    int Process(const CDIBPtr&, CDIBPtr&, int, int, const void*, int, int, const SIZE*,
                IP_ProgressCallback progress, void* context, CBatchPlusOperation*, DirEntryRefCountPtr,
                const CBrowserOptions*) override
    {
        // Tells the test that the worker is inside the filter, before the filter blocks. In the
        // other order the test would wait in vain.
        SetEvent(entered);
        WaitForSingleObject(released, INFINITE);
        return progress(context, 1, 2) ? 1 : 0; // 0: asked to stop
    }

private:
    HANDLE entered, released;
};

// Waits for the event, answering what other threads send this thread.
bool WaitHandlingSent(HANDLE event)
{
    // Returns true once the event is set and false on a timeout or an error. The time limit starts
    // again after each message handled, so it bounds the silence and not the whole wait.
    for (;;)
    {
        // Wakes for sent messages but not for posted ones. With one handle, WAIT_OBJECT_0 is the
        // event and WAIT_OBJECT_0 + 1 a message.
        const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, kHangGuardMs, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0)
            return true;
        if (r != WAIT_OBJECT_0 + 1)
            return false;
        MSG msg;
        // Looking at the queue makes Windows deliver waiting sent messages to their window
        // procedure. PM_NOREMOVE leaves posted messages where they are.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
}

TEST_F(ABatchRun, endsWithoutHangingWhenDestroyedOrStoppedWhileItsWorkerWaitsInANotification)
{
    const std::string a = Picture("wait/a.png", "-size 30x20 xc:red");
    // entered resets itself when a wait takes it, so the second turn starts clean. released stays
    // set until ResetEvent, so the filter passes however late it begins to wait.
    HANDLE entered = CreateEventW(nullptr, FALSE, FALSE, nullptr),
           released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Keeps the program's filters and swaps the one in the rotate slot, which is why the profile
    // activates rotate below.
    options.makeFilters = [&]
    {
        std::vector<std::unique_ptr<CBatchBaseFilter>> filters = CreateBatchFilters();
        filters.resize(CBatchEngine::kFilterCount);
        filters[kBatchRotate] = std::make_unique<GateFilter>(entered, released);
        return filters;
    };
    profile->m_rotate.SetActivated(1);
    for (const bool destroy : {true, false})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        progress.actions.clear();
        // Still set from the turn before; without this the second filter would run straight
        // through.
        ResetEvent(released);
        // Run's steps written out, because Run would wait for the end and this test has to step in
        // halfway.
        CBatchEngine& e = Engine();
        e.RemoveAllFiles();
        e.AddFile(Entry(a));
        e.SetProfile(profile.get());
        e.Control(CBatchEngine::kModeRun, &Callback, &progress.window);
        // The worker sends 4, 6, 14 and 2 before it reaches the filter, and this thread must
        // answer them. A plain wait on the event would block both threads.
        ASSERT_TRUE(WaitHandlingSent(entered));
        // From here this thread handles nothing until it stops or destroys
        // the engine: the filter's progress report waits for it there.
        SetEvent(released);
        if (destroy)
            engine.reset();
        else
        {
            // Stopping and destroying have to answer the worker's pending report themselves, or
            // the worker would not come back to see the stop.
            e.Control(CBatchEngine::kModeStop, &Callback, &progress.window);
            EXPECT_TRUE(e.WaitForWorkers(kHangGuardMs));
            engine.reset();
        }
        // The filter's report is the 1, and a 10 comes in place of the 18, 7 and 9 of a full run.
        EXPECT_EQ(progress.actions, (std::vector<int>{4, 6, 14, 2, 1, 10}))
            << "the report answered while stopping, then the quit seen";
        EXPECT_FALSE(fs::exists(Path("wait/a.JPG")));
    }
    // Both engines are gone by now, so no filter is still waiting on these handles.
    CloseHandle(entered);
    CloseHandle(released);
}

TEST_F(ABatchRun, decodesAFileListedTwiceOnceAndDatesBothOutputsAsTheSource)
{
    const std::string a = Jpeg("twice/a.jpg");
    // Serves as a success flag: the path if exiftool wrote the tag, empty if it failed.
    const std::string exif = Shell("exiftool -q -overwrite_original -Artist=Twice " + Quote(a)) == 0 ? a : "";
    ASSERT_FALSE(exif.empty());
    // 400 days back, so an output that simply has today's date cannot pass for a dated one.
    fs::last_write_time(a, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    profile->m_outputOption.SetPreserveModifiedDate(1);
    Run({a, a});
    // The second entry for the same path uses the picture already loaded.
    EXPECT_EQ(Engine().GetDecodeCount(), 1);
    // The word struct is needed because stat is also the name of a function.
    struct stat source
    {
    }, first{}, second{};
    ASSERT_EQ(::stat(a.c_str(), &source), 0);
    // A JPEG kept as JPEG keeps its name, the source's own: new names by text 695.
    ASSERT_EQ(::stat(Path("twice/a (2).jpg").c_str(), &first), 0);
    // The first output has taken "(2)" by then, so the second moves on to "(3)".
    ASSERT_EQ(::stat(Path("twice/a (3).jpg").c_str(), &second), 0);
    EXPECT_EQ(first.st_mtime, source.st_mtime);
    EXPECT_EQ(second.st_mtime, source.st_mtime) << "the second output is dated as the source too";
    EXPECT_EQ(Exif(Path("twice/a (3).jpg"), "Artist"), "Twice") << "and keeps its metadata";
}

TEST_F(ABatchRun, keepsSixteenBitsConvertsGreyAndPaletteAndFitsTheDisplaySize)
{
    const std::string deep = Picture("formats/deep.tif", "-size 40x30 gradient:red-blue -depth 16");
    const std::string wide = Picture("formats/wide.png", "-size 4000x1000 xc:teal");
    // PngSuite's grey and palette pictures, copied: the outputs go beside them.
    const std::string pngsuite = Path("formats/");
    for (const char* name : {"ct1n0g04.png", "ccwn3p08.png"})
        fs::copy_file(std::string("/usr/share/libjxl-testdata/external/pngsuite/") + name, pngsuite + name);
    struct Case
    {
        std::string file;
        int format;
    };
    // The 16-bit picture keeps its depth as RGB48; grey and palette pictures arrive as RGB24.
    for (const Case& c : {Case{deep, PF_RGB48}, Case{pngsuite + "ct1n0g04.png", PF_RGB24},
                          Case{pngsuite + "ccwn3p08.png", PF_RGB24}})
    {
        SCOPED_TRACE(c.file);
        Run({c.file});
        // The engine still holds the last file's source picture after the run, in the format it
        // was loaded in.
        const CDIBPtr source = Engine().GetSourceImage();
        ASSERT_FALSE(source.IsNull());
        EXPECT_EQ(source->GetPixelFormat(), c.format);
        EXPECT_EQ(Code(c.file), CBatchEngine::kResultNew) << Log();
    }
    EXPECT_EQ(PeerText("identify -format '%m %wx%h' " + Quote(Path("formats/deep.JPG"))), "JPEG 40x30")
        << "16 bits per sample written as 8 to an encoder without 16";
    Run({wide});
    const CBatchProcessPreviewInfo& info = Engine().GetPreviewInfo();
    EXPECT_EQ(info.m_nLoadedWidth, 4000);
    EXPECT_EQ(info.m_nLoadedHeight, 1000);
    // The longer side comes down from 4000 to 2048, a factor of 0.512, and 1000 times 0.512 is
    // 512.
    EXPECT_EQ(info.m_nDisplayWidth, 2048);
    EXPECT_EQ(info.m_nDisplayHeight, 512);
    EXPECT_EQ(info.m_nZoomX, 100);
    EXPECT_EQ(info.m_nZoomY, 100);
}

// ---- the writer ----

// A keeper of originals that refuses every replacement.
class Refusing : public COriginalsController
{
public:
    // Notes what it was asked and answers 0, which refuses the replacement. The other overrides do
    // nothing but satisfy the base class.
    int BeforeReplace(const WCHAR* target, int, int existing, int isSource) override
    {
        asked.push_back(N(target) + " " + std::to_string(existing) + " " + std::to_string(isSource));
        return 0;
    }
    // Counts calls so the test can show that a refused replacement is not reported as done.
    void AfterReplace(const WCHAR*, int) override { ++after; }
    int SaveOriginal(const WCHAR*, HWND, BOOL) override { return 1; }
    BOOL CreateOriginalsFolder(const WCHAR*, CWideString&, BOOL*) override { return FALSE; }
    BOOL MakeOriginalsFolder(const WCHAR*, CWideString&) override { return FALSE; }
    int RestoreOriginal(const DirEntryRefCountPtr&, CDataCache*) override { return 0; }
    int DiscardOriginal(const DirEntryRefCountPtr&) override { return 0; }
    void RemoveOriginalsFolderIfEmpty(const DirEntryRefCountPtr&) override {}
    int RestoreOriginals(const CDirRefTable&, CDataCache*) override { return 0; }
    BOOL InvokeHook(HWND) override { return FALSE; }
    // Static, because the engine gets its keeper from a maker function and the test has no object
    // of its own to question.
    static inline std::vector<std::string> asked;
    static inline int after = 0;
};

TEST_F(ABatchRun, writesThroughATemporaryFileBesideTheOutputAndKeepsAUsersFileOfThatName)
{
    const std::string a = Picture("pics/a.png", "-size 30x20 xc:red");
    std::vector<std::string> temporaries;
    // Runs while the temporary file is complete and still under its own name, the one moment at
    // which its size can be checked.
    options.onTemporaryWritten = [&](const CString& temporary, const CString&)
    {
        temporaries.push_back(temporary.ToUtf8());
        EXPECT_GT(fs::file_size(temporary.ToUtf8()), 0u);
    };
    Run({a});
    EXPECT_EQ(temporaries, std::vector<std::string>{Path("pics/a.tmp")});
    EXPECT_FALSE(fs::exists(Path("pics/a.tmp")));
    EXPECT_EQ(PeerText("identify -format '%m %wx%h' " + Quote(Path("pics/a.JPG"))), "JPEG 30x20");

    // A user's own a.tmp stays as it was; the temporary takes a free name.
    std::ofstream(Path("pics/a.tmp")) << "mine";
    // With the old output left in place, the unique-name option would write "a (2).JPG" and the
    // last check would prove nothing.
    fs::remove(Path("pics/a.JPG"));
    Run({a});
    EXPECT_EQ(temporaries.back(), Path("pics/a_2.tmp"));
    EXPECT_EQ(Bytes(Path("pics/a.tmp")), "mine");
    EXPECT_FALSE(fs::exists(Path("pics/a_2.tmp")));
    EXPECT_TRUE(fs::exists(Path("pics/a.JPG")));
}

TEST_F(ABatchRun, namesTheTemporaryAfterTheOutputsFileNameInADottedFolderAndMakesTheSubFolder)
{
    // A JPEG kept as JPEG in "v1.0": its output is its own name, so the
    // existing-file rule gives "IMG (2).jpg"; the temporary is "IMG.tmp"
    // beside it, never "v1.tmp" in the folder above, whose file stays.
    const std::string img = Jpeg("photos/v1.0/IMG.jpg");
    // The file that would be hit if the name were cut at the last dot of the whole path instead of
    // the file name.
    std::ofstream(Path("photos/v1.tmp")) << "the user's";
    std::vector<std::string> temporaries;
    options.onTemporaryWritten = [&](const CString& temporary, const CString&)
    { temporaries.push_back(temporary.ToUtf8()); };
    Run({img});
    EXPECT_EQ(temporaries, std::vector<std::string>{Path("photos/v1.0/IMG.tmp")}) << Log();
    EXPECT_EQ(PeerText("identify -format '%m' " + Quote(Path("photos/v1.0/IMG (2).jpg"))), "JPEG");
    EXPECT_EQ(Bytes(Path("photos/v1.tmp")), "the user's");
    EXPECT_FALSE(fs::exists(Path("photos/v1.0/IMG.tmp")));

    // The same engine sees this change, since Run hands it the profile again. The new folder holds
    // no IMG.jpg, so the name stays without a number.
    profile->m_outputOption.m_bCreateSubFolder = 1;
    profile->m_outputOption.SetSubFolderName(u"out");
    Run({img});
    EXPECT_EQ(PeerText("identify -format '%m' " + Quote(Path("photos/v1.0/out/IMG.jpg"))), "JPEG");
    EXPECT_EQ(profile->m_outputOption.GetRecordValue(CString(img.c_str())).ToUtf8(),
              Path("photos/v1.0/out/IMG.jpg"));
}

TEST_F(ABatchRun, handlesAnExistingOutputByEachOptionAndKeepsTheAllFilesAnswerIntoTheNextRun)
{
    const std::string a = Picture("exist/a.png", "-size 30x20 xc:red");
    const std::string out = Path("exist/a.JPG");
    // Ten bytes that are no picture, so a kept output and a replaced one cannot be confused.
    auto existing = [&] { std::ofstream(out, std::ios::binary) << "old output"; };
    struct Case
    {
        int option;
        const char* kept;   // the old output's bytes afterwards, or null when replaced
        const char* unique; // the unique name written, or null
        int message;
    };
    // The three options that do not ask: skip, replace, and write under a new name.
    for (const Case c : {Case{CBatchOutputOption::kExistFirst, "old output", nullptr, 21017},
                         Case{CBatchOutputOption::kExistSecond, nullptr, nullptr, 21016},
                         Case{CBatchOutputOption::kExistThird, "old output", "exist/a (2).JPG", 21018}})
    {
        SCOPED_TRACE(c.option);
        // Clears away what the previous option wrote, so the expected "a (2).JPG" depends on the
        // old output alone.
        for (const auto& f : fs::directory_iterator(Path("exist")))
            if (f.path() != fs::path(a))
                fs::remove(f.path());
        existing();
        // The profile lasts through the loop and the log is compared whole, so earlier lines have
        // to go.
        profile->m_outputOption.ClearLog();
        profile->m_outputOption.SetOutputExistOption(c.option);
        Run({a});
        if (c.kept)
            EXPECT_EQ(Bytes(out), c.kept);
        else
            EXPECT_EQ(PeerText("identify -format '%m' " + Quote(out)), "JPEG");
        if (c.unique)
        {
            EXPECT_EQ(PeerText("identify -format '%m' " + Quote(Path(c.unique))), "JPEG");
            EXPECT_EQ(profile->m_outputOption.GetRecordValue(CString(a.c_str())).ToUtf8(), Path(c.unique));
        }
        // Skipped, replaced or renamed, the result code is the same; the log message tells them
        // apart.
        EXPECT_EQ(Code(a), CBatchEngine::kResultExisting);
        CString message = CString(Text(c.message).c_str());
        // Text 21018 has a place for the new path; the other two messages are used as they are.
        if (c.unique)
            message.Format(CString(Text(c.message).c_str()).GetString(),
                           CString(Path(c.unique).c_str()).GetString());
        EXPECT_EQ(Log(), a + " | " + Text(21013) + " | " + message.ToUtf8() + "\n");
    }

    // Asked: skip for all files; the next run of this engine asks nothing.
    int asked = 0;
    // Stored in options, so it reaches an engine built afterwards, hence the reset below.
    options.askIfExists = [&](CWnd*, const CString& text, bool* forAll)
    {
        ++asked;
        EXPECT_EQ(text.ToUtf8(), "a.JPG\n");
        *forAll = true;
        return 2; // cancel: skip
    };
    engine.reset();
    existing();
    profile->m_outputOption.SetOutputExistOption(CBatchOutputOption::kExistAsk);
    Run({a});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Bytes(out), "old output");
    // Answering for all files switches the engine's question off, and the engine keeps that, which
    // is why the next run has to use the same one.
    EXPECT_EQ(Engine().m_bAskIfExists, 0);
    Run({a});
    EXPECT_EQ(asked, 1) << "the answer for all files holds into the next run";
    EXPECT_EQ(Bytes(out), "old output");
}

TEST_F(ABatchRun, keepsTheOldOutputWhenTheReplacementFailsOrTheOriginalsKeeperRefuses)
{
    const std::string a = Picture("keep/a.png", "-size 30x20 xc:red");
    const std::string out = Path("keep/a.JPG");
    profile->m_outputOption.SetOutputExistOption(CBatchOutputOption::kExistSecond);
    // A replacement that cannot be made: a folder holds the name.
    fs::create_directories(out);
    // The file inside shows afterwards that the folder in the way was not emptied or replaced.
    std::ofstream(out + "/inside") << "kept";
    Run({a});
    EXPECT_EQ(Bytes(out + "/inside"), "kept");
    EXPECT_EQ(Code(a), CBatchEngine::kResultFailed);
    EXPECT_NE(Log().find(Text(21015)), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Path("keep/a.tmp")));
    fs::remove_all(out);

    // The keeper of originals says no: the old file stays, text 22006.
    const OriginalsControllerMaker before = GetOriginalsControllerMaker();
    SetOriginalsControllerMaker(
        [](CDataManager*) { return std::unique_ptr<COriginalsController>(std::make_unique<Refusing>()); });
    // Puts the process-wide maker back when the test ends, also when it leaves early.
    struct Restore
    {
        OriginalsControllerMaker maker;
        ~Restore() { SetOriginalsControllerMaker(maker); }
    } restore{before};
    std::ofstream(out, std::ios::binary) << "old output";
    profile->m_outputOption.ClearLog();
    Run({a});
    EXPECT_EQ(Bytes(out), "old output");
    // Asked once: a file exists there (1) and it is not the source itself (0).
    EXPECT_EQ(Refusing::asked, std::vector<std::string>{out + " 1 0"});
    EXPECT_EQ(Refusing::after, 0);
    EXPECT_EQ(Code(a), CBatchEngine::kResultFailed);
    EXPECT_EQ(Log(), a + " | " + Text(21013) + " | " + Text(22006) + "\n");
    EXPECT_FALSE(fs::exists(Path("keep/a.tmp")));
}
TEST_F(ABatchRun, writesThePrintResolutionAndTheOrientationExiftoolReadsAndLeavesMetadataOutWhenAsked)
{
    // A camera-like JPEG: EXIF with orientation 6.
    const std::string a = Jpeg("meta/a.jpg");
    // Unit 3 is centimetres and the resolution is 72, so the expected inches (2) and 300 must both
    // have been written by the run.
    ASSERT_EQ(
        Shell("exiftool -q -overwrite_original -n -Orientation=6 -Make=Lumio -XResolution=72 -YResolution=72 "
              "-ResolutionUnit=3 " +
              Quote(a)),
        0);
    profile->m_resize.SetActivated(1);
    profile->m_resize.m_nType = CBatchPlusResize::kPrintDimensions;
    profile->m_resize.SetDpi(300);
    // A folder of its own lets the output keep the name a.jpg instead of being numbered beside the
    // source.
    profile->m_outputOption.SetSpecificFolder(CString(Path("meta/out").c_str()));
    profile->m_outputOption.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    Run({a});
    const std::string out = Path("meta/out/a.jpg");
    ASSERT_TRUE(fs::exists(out)) << Log();
    EXPECT_EQ(Exif(out, "ResolutionUnit"), "2");
    EXPECT_EQ(Exif(out, "XResolution"), "300");
    EXPECT_EQ(Exif(out, "YResolution"), "300");
    EXPECT_EQ(Exif(out, "Make"), "Lumio");
    EXPECT_EQ(Exif(out, "Orientation"), "1") << "the standard decoder turns by EXIF unless told not to";

    // "ExifRotate" 0: a JPEG keeps its orientation, a raw file's output is upright.
    SetDword(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", u"ExifRotate", 0);
    profile->m_resize.SetActivated(0);
    // Otherwise the next run would write a numbered name and the check would read the old file.
    fs::remove(out);
    Run({a});
    EXPECT_EQ(Exif(out, "Orientation"), "6");
    const std::string raw = Path("meta/IMG_5952.CR2");
    fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", raw);
    // A sideways value to begin with, so that the 1 in the output is a change and not the raw
    // file's own setting.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=8 " + Quote(raw)), 0);
    ASSERT_EQ(Exif(raw, "Orientation"), "8");
    Run({raw});
    const std::string developed = Path("meta/out/IMG_5952.JPG");
    ASSERT_TRUE(fs::exists(developed)) << Log();
    EXPECT_EQ(Exif(developed, "Orientation"), "1");
    EXPECT_EQ(Exif(developed, "Model"), Exif(raw, "Model"));

    // No metadata bits: no EXIF at all.
    profile->m_outputOption.SetMetadata(0);
    fs::remove(out);
    Run({a});
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(PeerText("exiftool -s3 -EXIF:all " + Quote(out)), "");
}

TEST_F(ABatchRun, carriesTheSourcesCatalogInformationOverToItsOutput)
{
    const std::string a = Picture("catalog/a.png", "-size 30x20 xc:red");
    RowCatalog catalog;
    catalog.Initialize();
    options.data = &catalog;
    const DirEntryRefCountPtr source = catalog.GetDirEntry(W(a).c_str());
    ASSERT_FALSE(source.IsNull());
    CatalogInfo info;
    ASSERT_TRUE(CMetadataUtility::GetCatalogInfo(source, info));
    // The existing record is read first and two of its fields changed, so the rest goes back as it
    // was.
    info.caption = CWideString(u"Harbour at dusk");
    info.rating = 4;
    ASSERT_TRUE(CMetadataUtility::SetCatalogInfo(source, info));
    // Engine() would put the fixture's data in place of the catalog, so this test builds its own
    // engine. Being declared after the catalog it points to, it is destroyed before it.
    BatchEngineOptions o = options;
    o.host = &host;
    CBatchEngine own(o);
    own.AddFile(source);
    own.SetProfile(profile.get());
    own.Control(CBatchEngine::kModeRun, &Callback, &progress.window);
    ASSERT_TRUE(own.WaitForWorkers(kHangGuardMs));
    // Looked up in the same catalog, where the run must have stored the copied record.
    const DirEntryRefCountPtr written = catalog.GetDirEntry(W(Path("catalog/a.JPG")).c_str());
    ASSERT_FALSE(written.IsNull()) << Log();
    CatalogInfo copied;
    ASSERT_TRUE(CMetadataUtility::GetCatalogInfo(written, copied));
    // An empty caption may give a null text, which could not be turned into a string.
    EXPECT_EQ(N(copied.caption.GetText() ? copied.caption.GetText() : u""), "Harbour at dusk");
    EXPECT_EQ(copied.rating, 4);
}

TEST_F(ABatchRun, reportsAnOutputFolderThatCannotBeMadeOnTheWindowThreadAndWritesNothing)
{
    const std::string a = Picture("nofolder/a.png", "-size 30x20 xc:red");
    // A plain file where a parent folder is needed, so "blocker/out" cannot be made.
    std::ofstream(Path("nofolder/blocker")) << "a file, not a folder";
    profile->m_outputOption.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    profile->m_outputOption.SetSpecificFolder(CString(Path("nofolder/blocker/out").c_str()));
    std::vector<DWORD> threads;
    std::vector<std::string> texts;
    // Answers the message box in code and notes the thread it came up on. It holds references to
    // the local lists, so it is taken out again right after the run.
    const auto before = win::SetMessageBoxAnswerer(
        [&](const win::MessageBoxRequest& box)
        {
            threads.push_back(GetCurrentThreadId());
            texts.push_back(N(box.caption));
            return IDOK;
        });
    Run({a});
    win::SetMessageBoxAnswerer(before);
    EXPECT_EQ(threads, std::vector<DWORD>{GetCurrentThreadId()}) << "one message, on the window thread";
    EXPECT_EQ(texts, std::vector<std::string>{"New Folder Failed"});
    EXPECT_EQ(Code(a), CBatchEngine::kResultFailed);
    // The log has the general write failure under the writer's category; the folder trouble itself
    // is told by the message box.
    EXPECT_EQ(Log(), a + " | " + Text(21013) + " | " + Text(21015) + "\n");
    EXPECT_FALSE(fs::exists(Path("nofolder/blocker/out")));
}

} // namespace batch_engine_run_test
