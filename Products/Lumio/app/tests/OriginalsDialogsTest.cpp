// The worker behind the progress dialog of putting originals back: the
// dialog shows what the worker reports and ends with its result when the
// worker is done; Cancel and closing the window stop the worker and answer 0.
// The test's side runs from the dialog's modal loop, posting itself until
// the dialog shows what it waits for; the worker waits on the test's signals.
#include "OptionsTestSupport.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/app/OriginalsDialogs.h"

#include <functional>
#include <future>
#include <thread>

namespace originals_dialogs_test {

namespace
{
// The worker's block: the head the dialog fills, then what the test gives it.
struct Job : WorkerBlockHead
{
    std::vector<std::u16string> files;
    std::intptr_t answer = 0;
    std::promise<void> proceed;       // the test saw what it waited for
    std::shared_future<void> proceedSeen{proceed.get_future().share()};
    bool stopAfterFirst = false;      // wait for the user instead of finishing
    int stepsAfterCancel = 0;
};

unsigned JobWorker(void* block)
{
    Job& job = *static_cast<Job*>(block);
    job.progress->Begin(static_cast<int>(job.files.size()), 0, 1);
    for (std::size_t i = 0; i < job.files.size(); ++i)
    {
        if (job.running.load() == 0)
            break;
        job.progress->Step(job.files[i].c_str());
        if (job.stopAfterFirst)
        {
            // The user ends the dialog now; the worker sees its word cleared.
            job.proceedSeen.wait();
            while (job.running.load() != 0)
                std::this_thread::yield();
            job.progress->Step(u"late.jpg"); // ignored once cancelled
            ++job.stepsAfterCancel;
            job.result = 99; // written after the cancel: never answered
            return 0;
        }
    }
    job.proceedSeen.wait();
    job.result = job.answer;
    HWND window = job.progress->GetWindow();
    job.running.store(0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

// What the test does from inside the dialog's loop once the dialog shows
// `text`: it notes the bar and the text and then acts.
struct Look
{
    std::u16string text;
    std::function<void(HWND dialog)> act;
    int position = -1;
    int range = -1;
    std::u16string shown;
    bool done = false;
};
Look* pendingLook = nullptr;
constexpr UINT kLookMessage = WM_APP + 61;

BOOL FindProgressDialog(HWND hwnd, LPARAM out)
{
    if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, CRestoreProgressDlg::kProgress))
    {
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
    }
    return TRUE;
}

LRESULT LookerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kLookMessage || !pendingLook)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindProgressDialog, reinterpret_cast<LPARAM>(&dialog));
    WCHAR text[256] = {};
    if (dialog)
        GetDlgItemTextW(dialog, CRestoreProgressDlg::kText, text, 256);
    if (!dialog || pendingLook->text != text)
    {
        PostMessageW(hwnd, kLookMessage, 0, 0);
        return 0;
    }
    Look& look = *pendingLook;
    pendingLook = nullptr;
    look.shown = text;
    look.position = static_cast<int>(SendDlgItemMessageW(dialog, CRestoreProgressDlg::kProgress, PBM_GETPOS, 0, 0));
    look.range = static_cast<int>(
        SendDlgItemMessageW(dialog, CRestoreProgressDlg::kProgress, PBM_GETRANGE, FALSE, 0));
    look.done = true;
    look.act(dialog);
    return 0;
}

class WorkerDialog : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (!GetClassInfoExW(nullptr, u"WorkerDialogLooker", &wc))
        {
            wc.lpfnWndProc = LookerProc;
            wc.lpszClassName = u"WorkerDialogLooker";
            ASSERT_NE(RegisterClassExW(&wc), 0);
        }
        looker = CreateWindowExW(0, u"WorkerDialogLooker", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(looker, nullptr);
    }
    void TearDown() override
    {
        pendingLook = nullptr;
        DestroyWindow(looker);
        OptionsTest::TearDown();
    }
    void LookFor(Look& look)
    {
        pendingLook = &look;
        PostMessageW(looker, kLookMessage, 0, 0);
    }
    HWND looker = nullptr;
};
} // namespace

TEST_F(WorkerDialog, withoutAWorkerOrABlockNothingRuns)
{
    Job job;
    EXPECT_EQ(RunWorkerBehindDialog(nullptr, &job), 0);
    EXPECT_EQ(RunWorkerBehindDialog(&JobWorker, nullptr), 0);
    EXPECT_EQ(job.progress, nullptr);
}

TEST_F(WorkerDialog, showsTheWorkersProgressAndAnswersItsResult)
{
    Job job;
    job.files = {u"a.jpg", u"b.jpg"};
    job.answer = 42;
    Look look;
    look.text = u"b.jpg";
    look.act = [&](HWND dialog) {
        win::test::PumpUntilIdle();
        win::test::SavePng(win::test::RenderWindow(dialog), std::string(LUMIO_BINARY_DIR) + "/app-pictures/restore-progress.png");
        job.proceed.set_value();
    };
    LookFor(look);
    EXPECT_EQ(RunWorkerBehindDialog(&JobWorker, &job), 42);
    EXPECT_TRUE(look.done);
    EXPECT_EQ(look.position, 2);
    EXPECT_EQ(look.range, 2);
    EXPECT_EQ(job.running.load(), 0);
    EXPECT_NE(job.progress, nullptr);
}

TEST_F(WorkerDialog, aWorkerThatFinishesAtOnceStillEndsTheDialog)
{
    Job job;
    job.answer = 5;
    job.proceed.set_value(); // nothing to wait for
    EXPECT_EQ(RunWorkerBehindDialog(&JobWorker, &job), 5);
}

TEST_F(WorkerDialog, cancelOrClosingTheWindowStopsTheWorkerAndAnswersNothing)
{
    for (UINT how : {UINT(IDCANCEL), UINT(WM_CLOSE)})
    {
        SCOPED_TRACE(how == IDCANCEL ? "Cancel" : "closing the window");
        Job job;
        job.files = {u"one.jpg", u"two.jpg", u"three.jpg"};
        job.answer = 7;
        job.stopAfterFirst = true;
        Look look;
        look.text = u"one.jpg";
        look.act = [&](HWND dialog) {
            if (how == IDCANCEL)
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            else
                SendMessageW(dialog, WM_CLOSE, 0, 0);
            job.proceed.set_value();
        };
        LookFor(look);
        EXPECT_EQ(RunWorkerBehindDialog(&JobWorker, &job), 0);
        EXPECT_TRUE(look.done);
        EXPECT_EQ(look.position, 1);
        EXPECT_EQ(look.range, 3);
        EXPECT_EQ(job.running.load(), 0);
        EXPECT_EQ(job.stepsAfterCancel, 1) << "the worker went on after the cancel and ended";
        EXPECT_EQ(job.result, 99);
    }
}

TEST_F(WorkerDialog, stepsAdvanceByTheStepUpToTheTotal)
{
    CRestoreProgressDlg dialog;
    dialog.Begin(5, 1, 2);
    EXPECT_EQ(dialog.GetPosition(), 1);
    dialog.Step(u"x");
    EXPECT_EQ(dialog.GetPosition(), 3);
    dialog.Step(u"y");
    EXPECT_EQ(dialog.GetPosition(), 5);
    dialog.Step(u"z");
    EXPECT_EQ(dialog.GetPosition(), 5) << "clamped at the total";
    EXPECT_EQ(dialog.GetState(), CRestoreProgressDlg::kRunning);
    EXPECT_EQ(dialog.GetWindow(), nullptr) << "no window before the dialog runs";
}

namespace
{
// Answers the question from inside its loop with `button`, noting its icon.
UINT confirmButton = IDOK;
HICON confirmIcon = nullptr;
int confirmSeen = 0;
constexpr UINT kAnswerMessage = WM_APP + 62;

BOOL FindConfirmDialog(HWND hwnd, LPARAM out)
{
    if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, COriginalsConfirmDlg::kWarningIcon))
    {
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
    }
    return TRUE;
}

LRESULT AnswerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kAnswerMessage)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindConfirmDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
    {
        PostMessageW(hwnd, kAnswerMessage, 0, 0);
        return 0;
    }
    ++confirmSeen;
    confirmIcon = reinterpret_cast<HICON>(
        SendDlgItemMessageW(dialog, COriginalsConfirmDlg::kWarningIcon, STM_GETICON, 0, 0));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(confirmButton, BN_CLICKED), 0);
    return 0;
}
} // namespace

TEST_F(WorkerDialog, theQuestionBeforeARestoreAnswersOkOnly)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(nullptr, u"WorkerDialogAnswer", &wc))
    {
        wc.lpfnWndProc = AnswerProc;
        wc.lpszClassName = u"WorkerDialogAnswer";
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    HWND answerer = CreateWindowExW(0, u"WorkerDialogAnswer", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(answerer, nullptr);
    confirmSeen = 0;
    for (UINT button : {UINT(IDOK), UINT(IDCANCEL)})
    {
        confirmButton = button;
        confirmIcon = nullptr;
        PostMessageW(answerer, kAnswerMessage, 0, 0);
        EXPECT_EQ(ConfirmRestoreOriginal(nullptr), button == IDOK ? TRUE : FALSE);
        EXPECT_NE(confirmIcon, nullptr) << "the warning icon";
    }
    EXPECT_EQ(confirmSeen, 2);
    DestroyWindow(answerer);
}

} // namespace originals_dialogs_test
