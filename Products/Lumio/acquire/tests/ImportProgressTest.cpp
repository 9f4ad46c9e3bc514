// The progress window on real imports of a card run by the import task on
// its own thread: counts, bar and preview, the collapse and restore frames
// on the test clock, the cancel question answered No and Yes, the close of
// the browser during an import, the result screen and "show imported
// files", and the import state freed only once the task's thread ended.

#include "AcquireFixture.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/devices/CameraFiles.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportBackgroundTask.h"
#include "Products/Lumio/acquire/ImportSmallDlg.h"
#include "Products/Lumio/acquire/WIAController.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/BackgroundTask.h"

#include <condition_variable>
#include <mutex>

namespace acquiretest
{
namespace
{
class EndingOwner : public CBackgroundEngineBase
{
public:
    void OnTaskProgress(int, int) override {}
    void OnTaskStatus(int, int status) override
    {
        std::lock_guard<std::mutex> hold(lock);
        statuses.push_back(status);
    }
    std::mutex lock;
    std::vector<int> statuses;
};

class ImportProgress : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            asked.push_back(N(r.text));
            if (onQuestion)
                onQuestion();
            return answer;
        });
        frame = ::CreateWindowExW(0, u"Static", u"frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
        frameWnd.Attach(frame);
    }
    void TearDown() override
    {
        frameWnd.Detach();
        ::DestroyWindow(frame);
        win::SetMessageBoxAnswerer(nullptr);
        win::test::UseRealClock();
        AcquireTest::TearDown();
    }
    // Twenty camera JPEGs: the eight orientations and twelve of ImageMagick's.
    void MakeCard(int count = 20)
    {
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "DCIM/100CANON/IMG_" + std::to_string(1000 + i) + ".JPG";
            if (i < 8)
                PutOnCard(OrientationSample(i + 1), name);
            else
                MakeJpeg(OnCard(name), "320x240");
        }
    }
    // The window over a new import of the card, its task made, not started.
    CImportSmallDlg* Open(std::unique_ptr<CImportInfo> info, CBackgroundEngineBase* taskOwner = nullptr)
    {
        info->GetFileList()->SetAllChecks(true);
        CImportSmallDlg* window = CImportSmallDlg::Create(
            {.import = std::move(info),
             .frame = frame,
             .showFolders = [this](const std::vector<std::u16string>& f, bool filter) {
                 shown = Texts(f);
                 shownWithFilter = filter;
             },
             .watchFolders = [this](bool watch) { watching.push_back(watch); }});
        if (!window)
            return nullptr;
        task = std::make_unique<CImportBackgroundTask>(taskOwner ? taskOwner : &owner, window->GetImportInfo(),
                                                       window->GetSafeHwnd());
        window->GetImportInfo()->SetTask(task.get());
        task->SetOnThreadEnded(window->ThreadEndedNotice());
        window->ShowWindow(SW_SHOWNOACTIVATE);
        return window;
    }
    void Start()
    {
        const int thread = task->Start();
        ASSERT_NE(thread, 0);
        ThreadLib::ResumeThread(static_cast<DWORD>(thread));
    }
    static std::string Text(HWND window, int id)
    {
        WCHAR text[256] = {};
        ::GetWindowTextW(::GetDlgItem(window, id), text, 256);
        return N(text);
    }
    static bool Shows(HWND window, int id) { return ::IsWindowVisible(::GetDlgItem(window, id)) != 0; }

    HWND frame = nullptr;
    CWnd frameWnd;
    EndingOwner owner;
    std::unique_ptr<CImportBackgroundTask> task;
    std::vector<std::string> asked;
    std::function<void()> onQuestion;
    int answer = IDNO;
    std::vector<std::string> shown;
    bool shownWithFilter = false;
    std::vector<bool> watching;
};

TEST_F(ImportProgress, followsARealImportToItsResultAndShowsTheImportedFiles)
{
    MakeCard();
    auto info = NewImport(Card());
    info->SetOrganise(1);
    info->SetSubfolder(u"yyyy-mm-dd", 1, kSubfolderFileDate);
    CImportSmallDlg* window = Open(std::move(info));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->GetSafeHwnd();
    EXPECT_EQ(watching, std::vector<bool>{false});
    EXPECT_FALSE(Shows(hwnd, CImportSmallDlg::kFinishTitle));
    SaveRender(hwnd, "import-progress-start.png");
    // Half way: a question stops the import at the next file; its preview and counts show.
    int seenAtQuestion = -1;
    CImportInfo* state = window->GetImportInfo();
    onQuestion = [&] { seenAtQuestion = window->GetProgressCount(); };
    Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return window->GetProgressCount() >= 10; }, 60000));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Shows(hwnd, CImportSmallDlg::kProgressText));
    const std::string counted = Text(hwnd, CImportSmallDlg::kProgressText);
    EXPECT_NE(counted.find(" of 20"), std::string::npos) << counted;
    EXPECT_GT(window->GetLastPreviewSize().cx, 0) << "a file's preview was drawn";
    SaveRender(hwnd, "import-progress-running.png");
    answer = IDNO;
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(asked, std::vector<std::string>{N(LoadAppString(CImportSmallDlg::IDS_PROGRESS_ASK_CANCEL).GetString())});
    EXPECT_FALSE(state->IsCancelled()) << "No: the import runs on";
    // The end: the result screen, the state kept until the thread ended.
    ASSERT_TRUE(win::test::PumpUntil([&] { return window->IsFinished(); }, 60000));
    EXPECT_EQ(window->GetImportInfo()->GetImportedCount(), 20);
    EXPECT_EQ(window->GetProgressCount(), 20);
    EXPECT_TRUE(Shows(hwnd, CImportSmallDlg::kFinishTitle));
    EXPECT_TRUE(Shows(hwnd, CImportSmallDlg::kFinishText));
    EXPECT_FALSE(Shows(hwnd, CImportSmallDlg::kProgressText));
    EXPECT_FALSE(Shows(hwnd, CImportSmallDlg::kPreview));
    EXPECT_EQ(Text(hwnd, CImportSmallDlg::kCollapseOrShow),
              N(LoadAppString(CImportSmallDlg::IDS_PROGRESS_SHOW_FILES).GetString()));
    EXPECT_EQ(Text(hwnd, IDCANCEL), N(LoadAppString(CImportSmallDlg::IDS_PROGRESS_CLOSE).GetString()));
    EXPECT_EQ(watching, (std::vector<bool>{false, true}));
    SaveRender(hwnd, "import-progress-result.png");
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(CImportSmallDlg::kCollapseOrShow, BN_CLICKED), 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return CImportSmallDlg::LiveCount() == 0; }, 60000))
        << "the window and its state go once the thread has ended";
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(shown, std::vector<std::string>{Library() + "/" + [] {
                         // Every file's own date: the folder of today's files.
                         SYSTEMTIME now{};
                         GetLocalTime(&now);
                         char day[32];
                         std::snprintf(day, sizeof day, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
                         return std::string(day);
                     }()});
    EXPECT_FALSE(shownWithFilter);
    EXPECT_EQ(Tree(Library()).size(), 20u);
}

TEST_F(ImportProgress, cancelledWithYesEndsQuietlyShowingTheErrorsAndFreesTheStateAfterTheThread)
{
    MakeCard(6);
    // One file that cannot be read: an error to show at the end.
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0000.JPG"));
    auto info = NewImport(Card());
    CImportSmallDlg* window = Open(std::move(info));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->GetSafeHwnd();
    // Gone after it was listed: it cannot be copied.
    fs::remove(OnCard("DCIM/100CANON/IMG_0000.JPG"));
    answer = IDYES;
    static bool errorListShown;
    errorListShown = false;
    static std::function<void()> watchErrors;
    // The thread is held past the first file (the one that fails) so that
    // the import cannot end before the cancel, however slow this thread is.
    ImportGate gate;
    window->GetImportInfo()->Attach(&gate);
    Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.IsWaiting(); }, 60000));
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_EQ(asked.size(), 1u);
    // The error dialog comes up modally at the end: a timer of this thread,
    // which fires in the dialog's own loop too, closes it once it is there.
    watchErrors = [this, hwnd] {
        HWND errors = ::GetActiveWindow();
        errorListShown = true;
        EXPECT_FALSE(::IsWindowVisible(hwnd)) << "the quiet end hides the window first";
        HWND list = ::GetDlgItem(errors, 11155);
        EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
        SaveRender(errors, "import-progress-errors.png");
        ::PostMessageW(errors, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND active = ::GetActiveWindow();
        if (active && ::GetDlgItem(active, 11155))
        {
            ::KillTimer(nullptr, id);
            watchErrors();
        }
    });
    gate.Open();
    ASSERT_TRUE(win::test::PumpUntil([&] { return CImportSmallDlg::LiveCount() == 0; }, 60000));
    EXPECT_TRUE(errorListShown);
    std::lock_guard<std::mutex> hold(owner.lock);
    ASSERT_FALSE(owner.statuses.empty());
    EXPECT_EQ(owner.statuses.back(), kStatusCompleted);
}

// The window destroyed under a running import (its owner went): the state
// stays with the thread, which frees it at its end.
TEST_F(ImportProgress, aWindowGoneUnderARunningImportLeavesTheStateToTheThreadWhichFreesIt)
{
    MakeCard(3);
    const int statesBefore = CImportInfo::LiveCount();
    CImportSmallDlg* window = Open(NewImport(Card()));
    ASSERT_NE(window, nullptr);
    // The thread is held after the import, while it still holds the state.
    ImportGate gate;
    task->SetOnFinished([&](CImportInfo&) { gate.Hold(); });
    Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.IsWaiting(); }, 60000));
    ::DestroyWindow(window->GetSafeHwnd());
    EXPECT_EQ(CImportSmallDlg::LiveCount(), 0);
    EXPECT_EQ(CImportInfo::LiveCount(), statesBefore + 1) << "the thread still uses the state";
    gate.Open();
    EXPECT_TRUE(win::test::PumpUntil([&] { return CImportInfo::LiveCount() == statesBefore; }, 60000))
        << "the state is freed once the thread has ended";
    std::lock_guard<std::mutex> hold(owner.lock);
    ASSERT_FALSE(owner.statuses.empty());
    EXPECT_EQ(owner.statuses.back(), kStatusCompleted);
}

// An import waiting in the background engine behind another (a paused
// engine starts no waiting task when one ends) has no thread to end:
// cancelled there, or left when the engine stops, its window closes quietly
// and its state is freed, also when the window went first.
TEST_F(ImportProgress, aWaitingImportCancelledOrLeftByTheStoppingEngineFreesItsWindowAndState)
{
    MakeCard(3);
    enum class End
    {
        kCancelled,
        kEngineStops,
        kWindowThenEngine,
    };
    for (const End end : {End::kCancelled, End::kEngineStops, End::kWindowThenEngine})
    {
        SCOPED_TRACE(static_cast<int>(end));
        watching.clear();
        const int statesBefore = CImportInfo::LiveCount();
        auto engine = std::make_unique<CBackgroundEngine>();
        engine->Pause();
        // The first import runs and is held at its end until the second waits.
        ImportGate first;
        {
            std::unique_ptr<CImportInfo> state = NewImport(Card());
            state->GetFileList()->SetAllChecks(true);
            auto* running = new CImportBackgroundTask(engine.get(), state.get(), nullptr);
            running->OwnImport(std::move(state));
            running->SetOnFinished([&](CImportInfo&) { first.Hold(); });
            engine->QueueTask(running);
        }
        ASSERT_TRUE(win::test::PumpUntil([&] { return first.IsWaiting(); }, 60000));
        CImportSmallDlg* window = Open(NewImport(Card()), engine.get());
        ASSERT_NE(window, nullptr);
        const HWND hwnd = window->GetSafeHwnd();
        const int id = task->GetId();
        engine->QueueTask(task.release());
        EXPECT_EQ(engine->GetPendingCount(), 1);
        first.Open();
        ASSERT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
        EXPECT_EQ(engine->GetPendingCount(), 1) << "the second import still waits";
        EXPECT_EQ(CImportInfo::LiveCount(), statesBefore + 1);
        EXPECT_EQ(watching, std::vector<bool>{false}) << "the host stops watching its folders";
        switch (end)
        {
        case End::kCancelled:
            engine->CancelTask(id);
            break;
        case End::kEngineStops:
            engine.reset();
            break;
        case End::kWindowThenEngine:
            ::DestroyWindow(hwnd);
            EXPECT_EQ(CImportInfo::LiveCount(), statesBefore + 1) << "kept until the task is gone";
            engine.reset();
            break;
        }
        EXPECT_TRUE(win::test::PumpUntil([&] { return !::IsWindow(hwnd); }, 60000)) << "the window closes";
        EXPECT_TRUE(win::test::PumpUntil([&] { return CImportInfo::LiveCount() == statesBefore; }, 60000))
            << "the state is freed";
        if (end != End::kWindowThenEngine)
            EXPECT_EQ(watching, (std::vector<bool>{false, true})) << "and watches them again";
        EXPECT_TRUE(asked.empty()) << "nothing is asked";
        engine.reset();
    }
}

TEST_F(ImportProgress, collapsesInFifteenFramesOnTheTestClockAndComesBackByItself)
{
    MakeCard(3);
    auto info = NewImport(Card());
    CImportSmallDlg* window = Open(std::move(info));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->GetSafeHwnd();
    win::test::PumpUntilIdle();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    win::test::UseTestClock();
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(CImportSmallDlg::kCollapseOrShow, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    HWND animation = window->GetAnimationWindow();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(window->IsAnimating());
    std::vector<int> widths;
    for (int frameIndex = 0; frameIndex <= CImportSmallDlg::kAnimationSteps; ++frameIndex)
    {
        const win::test::LayeredUpdate shownFrame = win::test::LastLayeredUpdate(animation);
        widths.push_back(shownFrame.pixels.width);
        win::test::AdvanceClock(CImportSmallDlg::kAnimationPeriodMs);
        win::test::PumpUntilIdle();
    }
    EXPECT_FALSE(window->IsAnimating());
    EXPECT_FALSE(::IsWindow(animation));
    ASSERT_EQ(widths.size(), 16u);
    EXPECT_EQ(widths.front(), client.right) << "the first frame is the whole client area";
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_LE(widths[i], widths[i - 1]) << i;
    EXPECT_LE(widths.back(), 1);
    // The import ends while collapsed: the window comes back by itself.
    win::test::UseRealClock();
    Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return window->IsFinished() || CImportSmallDlg::LiveCount() == 0; }, 60000));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !window->IsAnimating() && ::IsWindowVisible(hwnd); }, 60000));
    SaveRender(hwnd, "import-progress-restored.png");
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return CImportSmallDlg::LiveCount() == 0; }, 60000));
}

TEST_F(ImportProgress, aBrowserCloseDuringTheImportAsksAndClosesTheBrowserAtTheEnd)
{
    MakeCard(4);
    auto info = NewImport(Card());
    CImportSmallDlg* window = Open(std::move(info));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->GetSafeHwnd();
    answer = IDYES;
    Start();
    // The browser passes its close to the import's window.
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, std::vector<std::string>{N(LoadAppString(CImportSmallDlg::IDS_PROGRESS_ASK_CANCEL).GetString())});
    // The frame gets its close once the import has ended and the window gone.
    ASSERT_TRUE(win::test::PumpUntil([&] { return !::IsWindow(frame); }, 60000));
    EXPECT_EQ(CImportSmallDlg::LiveCount(), 0);
    std::lock_guard<std::mutex> hold(owner.lock);
    ASSERT_FALSE(owner.statuses.empty());
    EXPECT_EQ(owner.statuses.back(), kStatusCompleted);
}

TEST_F(ImportProgress, showsTheDestinationThroughTheViewFilterWhenFilesKeptTheirSourceFolders)
{
    MakeCard(3);
    auto info = NewImport(Card());
    info->SetOrganise(1);
    info->SetSubfolder(u"", 0, kSubfolderSourceFolder);
    CImportSmallDlg* window = Open(std::move(info));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->GetSafeHwnd();
    Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return window->IsFinished(); }, 60000));
    EXPECT_EQ(Tree(Library()), (std::vector<std::string>{"DCIM/100CANON/IMG_1000.JPG", "DCIM/100CANON/IMG_1001.JPG",
                                                         "DCIM/100CANON/IMG_1002.JPG"}));
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(CImportSmallDlg::kCollapseOrShow, BN_CLICKED), 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return CImportSmallDlg::LiveCount() == 0; }, 60000));
    // The destination itself, as the browser's view filter, not the folders below it.
    EXPECT_EQ(shown, std::vector<std::string>{Library()});
    EXPECT_TRUE(shownWithFilter);
}

TEST_F(ImportProgress, previewsACameraItemByTheCamerasOwnThumbnail)
{
    // Two 640 x 480 camera pictures whose EXIF previews are square: a square
    // preview is the camera's thumbnail, not a decode of the picture.
    const std::string camera = dir + "/camera";
    const std::string thumb = dir + "/thumb.jpg";
    MakeJpeg(thumb, "160x160");
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"})
    {
        const std::string file = camera + "/DCIM/100CANON/" + name;
        MakeJpeg(file, "640x480");
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' " + Quote(file))
                                  .c_str()),
                  0);
    }
    devices::SetCamerasForTests(std::vector<devices::CameraEntry>{{"Directory Browse", "disk:" + camera}});
    auto info = NewImport("disk:" + camera, kImportSourceCamera);
    ASSERT_EQ(info->GetFileList()->GetItemCount(), 2);
    CImportSmallDlg* window = Open(std::move(info));
    ASSERT_NE(window, nullptr);
    // The import thread waits at the first file's progress until this thread
    // has drawn that file's preview (the end would hide it).
    ImportGate gate;
    CImportInfo* state = window->GetImportInfo();
    state->Attach(&gate);
    Start();
    ASSERT_TRUE(
        win::test::PumpUntil([&] { return gate.IsWaiting() && window->GetLastPreviewSize().cx > 0; }, 60000));
    const SIZE shownSize = window->GetLastPreviewSize();
    SaveRender(window->GetSafeHwnd(), "import-progress-camera.png");
    gate.Open();
    ASSERT_TRUE(win::test::PumpUntil([&] { return window->IsFinished(); }, 60000));
    state->Detach(&gate);
    EXPECT_LE(std::abs(shownSize.cx - shownSize.cy), 1) << shownSize.cx << " x " << shownSize.cy;
    EXPECT_EQ(window->GetImportInfo()->GetImportedCount(), 2);
    ::SendMessageW(window->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return CImportSmallDlg::LiveCount() == 0; }, 60000));
    CWIAController::ReleaseInstance();
    devices::SetCamerasForTests(std::nullopt);
}
} // namespace
} // namespace acquiretest
