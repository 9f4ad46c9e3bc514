#include "Common/ui/ColorScheme.h"
#include "Common/ui/ProgressDialogs.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/foundation/tests/LanguageModule.h"
#include "Common/foundation/tests/ThreadTestSupport.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <atomic>
#include <functional>

namespace progress_test {

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);

class TheSnake : public uitest::UiTest
{
};

struct Tick
{
    int ticks;
    int head, tail;
    bool atEnd, reversed;
};
} // namespace

TEST_F(TheSnake, runsGrowsRestsAndTurnsTickByTick)
{
    CEZSnakeCtrl snake;
    const Tick cases[] = {
        {1, 1, 0, false, false},    {39, 39, 0, false, false},  {40, 40, 1, false, false},
        {100, 100, 61, false, false}, {101, 100, 61, true, false}, {140, 100, 100, true, false},
        {141, 99, 100, false, true}, {181, 59, 98, false, true},  {241, 0, 39, true, true},
    };
    int done = 0;
    for (const auto& c : cases)
    {
        while (done < c.ticks)
        {
            snake.StepIt();
            ++done;
        }
        EXPECT_EQ(snake.GetPos(), c.head) << c.ticks;
        EXPECT_EQ(snake.GetTailPos(), c.tail) << c.ticks;
        EXPECT_EQ(snake.IsAtEnd() != 0, c.atEnd) << c.ticks;
        EXPECT_EQ(snake.IsReversed() != 0, c.reversed) << c.ticks;
    }
    // After the turn the head colour sits at the left end.
    EXPECT_EQ(snake.GetLeftEndColor(), snake.GetHeadColor());
    EXPECT_EQ(snake.GetRightEndColor(), snake.GetTailColor());
    // Reset brings back the left-to-right run, growing from nothing.
    snake.Reset();
    EXPECT_EQ(snake.GetPos(), 0);
    EXPECT_EQ(snake.GetTailPos(), 0);
    EXPECT_FALSE(snake.IsAtEnd());
    EXPECT_FALSE(snake.IsReversed());
    EXPECT_EQ(snake.GetRightEndColor(), snake.GetHeadColor());
    snake.StepIt();
    EXPECT_EQ(snake.GetPos(), 1);
    EXPECT_EQ(snake.GetTailPos(), 0);
}

TEST_F(TheSnake, jumpsToTheEndWithABigStepAndRefusesAnEmptyRange)
{
    CEZSnakeCtrl snake;
    snake.SetStep(250);
    snake.StepIt();
    EXPECT_EQ(snake.GetPos(), 100);
    for (int bad : {0, -5})
    {
        snake.SetMax(bad);
        EXPECT_EQ(snake.GetMax(), 100) << bad;
    }
    snake.SetMax(150);
    EXPECT_EQ(snake.GetMax(), 150);
}

TEST_F(TheSnake, paintsItsSpanFromTailColourToHeadColour)
{
    CWnd* parent = CWnd::FromHandle(MakeParent(20, 20, 220, 40));
    CEZSnakeCtrl snake;
    ASSERT_TRUE(snake.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), parent, 4039));
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    snake.SetGradientColors(/*tail=*/red, /*head=*/blue);
    snake.SetBackColor(kWhite);
    for (int i = 0; i < 60; ++i)
        snake.StepIt();
    // Tail at 21, head at 60: pixels 42 .. 120 of 200.
    auto img = win::test::RenderWindow(snake.m_hWnd);
    win::test::SavePng(img, uitest::PngPath("snake-running"));
    EXPECT_EQ(img.At(41, 10), kWhite);
    // Narrow bands: the first pixel takes the first band that has width.
    EXPECT_GE(GetRValue(img.At(42, 10)), 250);
    EXPECT_LE(GetBValue(img.At(42, 10)), 5);
    EXPECT_NEAR(GetBValue(img.At(119, 10)), 255, 4);
    EXPECT_LE(GetRValue(img.At(119, 10)), 4);
    EXPECT_EQ(img.At(120, 10), kWhite);
    EXPECT_NEAR(GetRValue(img.At(81, 10)), 128, 4) << "half way";
    for (int x = 43; x < 120; ++x)
        ASSERT_GE(GetBValue(img.At(x, 10)), GetBValue(img.At(x - 1, 10))) << x;

    // Equal end colours fill the span with that colour.
    snake.SetGradientColors(blue, blue);
    snake.Invalidate();
    img = win::test::RenderWindow(snake.m_hWnd);
    EXPECT_EQ(img.At(42, 10), blue);
    EXPECT_EQ(img.At(80, 10), blue);
    EXPECT_EQ(img.At(119, 10), blue);
    EXPECT_EQ(img.At(120, 10), kWhite);
    snake.DestroyWindow();
}

namespace
{
// A worker script: what it posts, after waiting for what.
struct Script : ProgressWorkerContext
{
    std::function<void(Script&)> run;
    std::atomic<bool> sawDialogAfterCancel{false};
};

unsigned RunScript(void* p)
{
    auto* s = static_cast<Script*>(p);
    s->run(*s);
    return 0;
}

// Posts only while the dialog exists, as a worker must.
void Post(Script& s, UINT msg, WPARAM w = 0)
{
    if (IsWindow(s.dialog))
        PostMessageW(s.dialog, msg, w, 0);
}

constexpr UINT WM_SNAPSHOT = WM_APP + 7;

// The dialog under test: counts Cancel, records the bar and renders on request.
class CTestProgressDlg : public CGenericProgressDlg
{
public:
    using CGenericProgressDlg::CGenericProgressDlg;
    int cancels = 0;
    int barAtEnd = -1;
    bool failCreation = false;
    bool hadBar = false, hadVisibleSnake = false;
    std::u16string message, caption;
    std::string picture;
    std::atomic<bool> snapped{false};
    void OnCancel() override
    {
        ++cancels;
        CGenericProgressDlg::OnCancel();
    }

protected:
    DWORD CreateWorkerThread() override { return failCreation ? 0 : CGenericProgressDlg::CreateWorkerThread(); }
    LRESULT WindowProc(UINT message_, WPARAM wParam, LPARAM lParam) override
    {
        if (message_ == WM_PROGRESS_DONE || message_ == WM_PROGRESS_CANCELLED)
        {
            hadBar = m_bar.m_hWnd != nullptr;
            barAtEnd = hadBar ? static_cast<int>(m_bar.SendMessage(PBM_GETPOS)) : -1;
            CWnd* snake = GetDlgItem(IDC_PROGRESS_SNAKE);
            hadVisibleSnake = snake && snake->IsWindowVisible();
            CString m, c;
            GetDlgItemText(IDC_PROGRESS_MESSAGE, m);
            GetWindowText(c);
            message = m.GetString();
            caption = c.GetString();
        }
        if (message_ == WM_SNAPSHOT)
        {
            if (!m_barMode)
            {
                m_snake.Reset();
                for (int i = 0; i < 60; ++i)
                    m_snake.StepIt();
            }
            win::test::SavePng(win::test::RenderWindow(m_hWnd), uitest::PngPath(picture));
            snapped = true;
            return 0;
        }
        return CGenericProgressDlg::WindowProc(message_, wParam, lParam);
    }
};

class ProgressDialogs : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        threadtest::EnsureRegistry();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    LanguageModule texts{uitest::ControlsSource("string 900 \"Sorting pictures\"\nstring 901 \"Please wait\"\n")};
    HINSTANCE previous = nullptr;
};
} // namespace

TEST_F(ProgressDialogs, showASnakeForAnUnknownAmountAndEndWhenTheWorkerIsDone)
{
    Script s;
    s.quit.Reset(new CThreadStore::CQuitThread);
    CTestProgressDlg* dialog = nullptr;
    s.run = [&](Script& me) {
        Post(me, WM_PROGRESS_STEP); // harmless in snake mode
        dialog->picture = "progress-snake";
        Post(me, WM_SNAPSHOT);
        threadtest::WaitFor([&] { return dialog->snapped.load(); });
        Post(me, WM_PROGRESS_DONE);
    };
    CTestProgressDlg dlg(nullptr, 900, 901, RunScript, &s, /*range=*/0);
    dialog = &dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.hadBar);
    EXPECT_TRUE(dlg.hadVisibleSnake);
    EXPECT_EQ(dlg.message, u"Sorting pictures");
    EXPECT_EQ(dlg.caption, u"Please wait");
    EXPECT_NE(s.dialog, nullptr);
}

TEST_F(ProgressDialogs, moveTheirBarByTheWorkersStepsAndCountAZeroStepAsOne)
{
    struct Case
    {
        UINT range;
        std::vector<std::pair<UINT, WPARAM>> posts;
        int barAtEnd;
    } cases[] = {
        {1, {}, 0},
        {10, {{WM_PROGRESS_STEP, 0}, {WM_PROGRESS_STEPBY, 0}, {WM_PROGRESS_STEPBY, 5}}, 7},
        {100000, {{WM_PROGRESS_STEPBY, 70000}}, 70000},
    };
    for (const auto& c : cases)
    {
        Script s;
        CTestProgressDlg* dialog = nullptr;
        s.run = [&](Script& me) {
            for (auto [msg, w] : c.posts)
                Post(me, msg, w);
            if (c.range == 10)
            {
                dialog->picture = "progress-bar";
                Post(me, WM_SNAPSHOT);
                threadtest::WaitFor([&] { return dialog->snapped.load(); });
            }
            Post(me, WM_PROGRESS_DONE);
        };
        CTestProgressDlg dlg(nullptr, 900, 0, RunScript, &s, c.range);
        dialog = &dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(dlg.hadBar) << c.range;
        EXPECT_FALSE(dlg.hadVisibleSnake);
        EXPECT_EQ(dlg.barAtEnd, c.barAtEnd) << c.range;
        EXPECT_EQ(dlg.caption, u"") << "caption 0: empty";
    }
}

TEST_F(ProgressDialogs, stayOpenOnCancelUntilTheWorkerAnswers)
{
    for (UINT final : {WM_PROGRESS_CANCELLED, WM_PROGRESS_DONE})
    {
        Script s;
        s.quit.Reset(new CThreadStore::CQuitThread);
        s.run = [&](Script& me) {
            Post(me, WM_COMMAND, IDCANCEL);
            Post(me, WM_COMMAND, IDCANCEL);
            threadtest::WaitFor([&] { return me.quit->IsQuitRequested(); });
            me.sawDialogAfterCancel = IsWindow(me.dialog) && IsWindowVisible(me.dialog);
            Post(me, final);
        };
        CTestProgressDlg dlg(nullptr, 900, 901, RunScript, &s, 0);
        EXPECT_EQ(dlg.DoModal(), final == WM_PROGRESS_DONE ? IDOK : IDCANCEL);
        EXPECT_TRUE(s.sawDialogAfterCancel);
        EXPECT_EQ(dlg.cancels, 2);
        EXPECT_TRUE(s.quit->IsQuitRequested());
    }
}

TEST_F(ProgressDialogs, endWithCancelWhenTheWorkerCannotBeStarted)
{
    Script s;
    bool ran = false;
    s.run = [&](Script&) { ran = true; };
    CTestProgressDlg dlg(nullptr, 900, 901, RunScript, &s, 0);
    dlg.failCreation = true;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(ran);
}

TEST_F(ProgressDialogs, waitWithAStatusDialogTheOwnerEnds)
{
    CGenericStatusDlg* dialog = nullptr;
    class CEndingStatusDlg : public CGenericStatusDlg
    {
    public:
        using CGenericStatusDlg::CGenericStatusDlg;
        std::u16string text;
        BOOL OnInitDialog() override
        {
            BOOL r = CGenericStatusDlg::OnInitDialog();
            PostMessage(WM_SNAPSHOT);
            return r;
        }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_SNAPSHOT)
            {
                CString t;
                GetDlgItemText(IDC_STATUS_MESSAGE, t);
                text = t.GetString();
                for (int i = 0; i < 60; ++i)
                    m_snake.StepIt();
                win::test::SavePng(win::test::RenderWindow(m_hWnd), uitest::PngPath("progress-status"));
                EndDialog(IDOK); // as the owner does when its operation ends
                return 0;
            }
            return CGenericStatusDlg::WindowProc(message, wParam, lParam);
        }
    } dlg(nullptr, 900, 901);
    dialog = &dlg;
    EXPECT_EQ(dialog->DoModal(), IDOK);
    EXPECT_EQ(dlg.text, u"Sorting pictures");
}

namespace
{
class CTestIndefiniteDlg : public CIndefiniteProgressDialog
{
public:
    using CIndefiniteProgressDialog::CIndefiniteProgressDialog;
    std::function<void(CTestIndefiniteDlg&)> onStart; // runs once the dialog shows
    bool cancelVisible = true;
    BOOL OnInitDialog() override
    {
        BOOL r = CIndefiniteProgressDialog::OnInitDialog();
        CWnd* cancel = GetDlgItem(IDCANCEL);
        cancelVisible = cancel && (cancel->GetStyle() & WS_VISIBLE);
        if (onStart)
            PostMessage(WM_SNAPSHOT);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SNAPSHOT)
        {
            onStart(*this);
            return 0;
        }
        return CIndefiniteProgressDialog::WindowProc(message, wParam, lParam);
    }
    void Snapshot()
    {
        for (int i = 0; i < 60; ++i)
            m_snake.StepIt();
        win::test::SavePng(win::test::RenderWindow(m_hWnd), uitest::PngPath("progress-indefinite"));
    }
};

unsigned RaiseWhenAsked(void* p)
{
    auto* pair = static_cast<std::pair<ThreadRecord, std::atomic<bool>*>*>(p);
    threadtest::WaitFor([&] { return pair->second->load(); });
    pair->first->SetQuitRequested(true);
    delete pair;
    return 0;
}
} // namespace

TEST_F(ProgressDialogs, closeTheIndefiniteDialogOnTheTickAfterTheWorkerEnds)
{
    // Finished before the first tick: closed on that tick with result 0.
    CTestIndefiniteDlg early(CString(u"Searching"), CString(u"Looking for pictures"), nullptr, FALSE);
    early.GetQuitRecord()->SetQuitRequested(true);
    EXPECT_EQ(early.DoModal(), 0);

    // A worker on its own thread that ends after the user's Cancel was refused.
    std::atomic<bool> go{false};
    CTestIndefiniteDlg hidden(CString(u"Searching"), CString(u"Looking for pictures"), nullptr, TRUE);
    hidden.onStart = [&](CTestIndefiniteDlg& d) {
        d.Snapshot();
        d.SendMessage(WM_COMMAND, IDCANCEL); // refused: Cancel is hidden
        EXPECT_TRUE(::IsWindow(d.m_hWnd));
        DWORD id = ThreadLib::CreateThread(RaiseWhenAsked, new std::pair<ThreadRecord, std::atomic<bool>*>(
                                                               d.GetQuitRecord(), &go),
                                           FALSE);
        ThreadLib::ResumeThread(id);
        go = true;
    };
    EXPECT_EQ(hidden.DoModal(), 0);
    EXPECT_FALSE(hidden.cancelVisible);
}

TEST_F(ProgressDialogs, tellTheWorkerToStopWhenTheIndefiniteDialogIsCancelled)
{
    CTestIndefiniteDlg dlg(CString(u"Searching"), CString(u"Looking for pictures"), nullptr, FALSE);
    ThreadRecord seenByWorker = dlg.GetQuitRecord();
    dlg.onStart = [](CTestIndefiniteDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.cancelVisible);
    EXPECT_TRUE(seenByWorker->IsQuitRequested());
}

} // namespace progress_test
