#include "Common/foundation/ProgressWindow.h"

#include "Common/foundation/SysVersion.h"

#include "LanguageModule.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace progress_window_test {

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's own progress templates, with a few strings of the tests'.
std::string LanguageSource()
{
    std::string source = ReadText(std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/Progress.lrc");
    EXPECT_NE(source.find("dialog 3003"), std::string::npos);
    source += "\nstring 900 \"Rotating pictures\"\n";
    source += "string 901 \"" + std::string(100, 'x') + "\"\n";
    source += "string 902 \"Rotate\"\n";
    return source;
}

std::u16string TextOf(HWND hwnd)
{
    WCHAR text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// What reaches the bar: range and position messages, in order.
struct BarMessage
{
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const BarMessage&) const = default;
};
std::vector<BarMessage> barMessages;
WNDPROC barProc = nullptr;
LRESULT BarSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == PBM_SETPOS || msg == PBM_SETRANGE || msg == PBM_SETRANGE32)
        barMessages.push_back({msg, wParam, lParam});
    return CallWindowProcW(barProc, hwnd, msg, wParam, lParam);
}
void SpyOnBar(HWND bar)
{
    barMessages.clear();
    barProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarSpy)));
}
std::vector<WPARAM> PositionsSent()
{
    std::vector<WPARAM> positions;
    for (const auto& m : barMessages)
        if (m.msg == PBM_SETPOS)
            positions.push_back(m.wParam);
    return positions;
}

int BarHigh(HWND bar) { return static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)); }

// The rectangle of a control inside a rendering of its dialog.
RECT RectInRendering(HWND dialog, HWND control)
{
    RECT d{}, c{};
    GetWindowRect(dialog, &d);
    GetWindowRect(control, &c);
    OffsetRect(&c, -d.left, -d.top);
    return c;
}

// The rectangle of a template's dialog units on a dialog: position and size
// are converted each on its own, as a template's controls are.
RECT Units(HWND dialog, int x, int y, int cx, int cy)
{
    RECT r{x, y, cx, cy};
    MapDialogRect(dialog, &r);
    return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
}

RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class ProgressWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::RegisterStandardControls();
        owner = CreateWindowExW(0, u"Static", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        SetOSVersionForTests(0, 0, 0);
        DestroyWindow(owner);
        win::test::PumpUntilIdle();
    }

    std::unique_ptr<CProgressWindow> Make(DWORD delay = 0, BOOL detail = FALSE, BOOL large = FALSE,
                                          BOOL minimizeBox = FALSE)
    {
        auto window = CProgressWindow::Create(language.module, owner, delay, 0, detail, large, minimizeBox);
        EXPECT_NE(window->dialog_, nullptr);
        EXPECT_NE(window->bar_, nullptr);
        return window;
    }

    LanguageModule language{LanguageSource()};
    HWND owner = nullptr;
};
} // namespace

TEST_F(ProgressWindows, drawTheBarAt250Of500WithASubRange)
{
    auto window = Make();
    window->SetText(u"Rotating 2 of 5 pictures");
    window->SetSubRange(200, 300, 500);
    window->SetPos(1, 2);

    int position = -1;
    window->GetPos(&position);
    EXPECT_EQ(position, 250);
    EXPECT_EQ(BarHigh(window->bar_), 500);
    EXPECT_EQ(SendMessageW(window->bar_, PBM_GETRANGE, TRUE, 0), 0);

    // The filled part of the bar ends half-way across it.
    auto image = win::test::RenderWindow(window->dialog_);
    ASSERT_GT(image.width, 0);
    RECT bar = RectInRendering(window->dialog_, window->bar_);
    const int y = (bar.top + bar.bottom) / 2;
    const int width = bar.right - bar.left;
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    for (int percent : {10, 30, 46})
        EXPECT_EQ(image.At(bar.left + width * percent / 100, y), fill) << percent << "%";
    for (int percent : {54, 70, 90})
        EXPECT_NE(image.At(bar.left + width * percent / 100, y), fill) << percent << "%";
    // Inside the etched frame, between text and bar, the dialog's face shows.
    RECT inside = Units(window->dialog_, 10, 39, 1, 1);
    RECT client{};
    GetClientRect(window->dialog_, &client);
    MapWindowPoints(window->dialog_, nullptr, reinterpret_cast<POINT*>(&client), 1);
    RECT frame{};
    GetWindowRect(window->dialog_, &frame);
    EXPECT_EQ(image.At(inside.left + client.left - frame.left, inside.top + client.top - frame.top),
              GetSysColor(COLOR_3DFACE));
    win::test::SavePng(image, std::string(LUMIO_BINARY_DIR) + "/progress-window.png");

    // The next item of the batch moves on from there.
    window->SetSubRange(300, 400, 500);
    window->SetPos(1, 2);
    window->GetPos(&position);
    EXPECT_EQ(position, 350);
    window->ClearSubRange();
    window->SetPos(7, 10);
    window->GetPos(&position);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(BarHigh(window->bar_), 10);
    window->Close();
}

TEST_F(ProgressWindows, takeTheTemplateTheirFlagsChoose)
{
    struct Case
    {
        BOOL detail, large, minimizeBox;
        int cx, cy;                // the dialog
        RECT text, bar, cancel;    // x, y, width, height in dialog units
        bool hasDetail, hasMenu;
    };
    const RECT smallText{16, 13, 172, 24}, detailText{16, 13, 172, 8}, largeText{16, 13, 246, 67};
    const RECT smallBar{16, 41, 172, 8}, largeBar{14, 90, 249, 8};
    const RECT smallCancel{78, 71, 50, 14}, largeCancel{70, 127, 136, 14};
    const Case cases[] = {
        {FALSE, FALSE, FALSE, 206, 93, smallText, smallBar, smallCancel, false, false},  // 3003
        {TRUE, FALSE, FALSE, 206, 93, detailText, smallBar, smallCancel, true, false},   // 3007
        {FALSE, TRUE, FALSE, 271, 158, largeText, largeBar, largeCancel, false, false},  // 3008
        {TRUE, TRUE, FALSE, 271, 158, largeText, largeBar, largeCancel, false, false},   // 3008: large wins
        {FALSE, FALSE, TRUE, 207, 94, smallText, smallBar, smallCancel, false, true},    // 3013
        {FALSE, TRUE, TRUE, 271, 158, largeText, largeBar, largeCancel, false, true},    // 3014
        {TRUE, FALSE, TRUE, 206, 93, detailText, smallBar, smallCancel, true, true},     // 3016
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.detail) + std::to_string(c.large) + std::to_string(c.minimizeBox));
        auto window = Make(0, c.detail, c.large, c.minimizeBox);
        HWND dialog = window->dialog_;
        RECT client{};
        GetClientRect(dialog, &client);
        RECT size = Units(dialog, 0, 0, c.cx, c.cy);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        const struct
        {
            int id;
            RECT units;
        } controls[] = {{IDC_PROGRESS_TEXT, c.text}, {IDC_PROGRESS_BAR, c.bar}, {IDCANCEL, c.cancel}};
        for (const auto& control : controls)
        {
            HWND hwnd = GetDlgItem(dialog, control.id);
            ASSERT_NE(hwnd, nullptr) << control.id;
            RECT expected =
                Units(dialog, control.units.left, control.units.top, control.units.right, control.units.bottom);
            RECT actual = ClientRectOf(dialog, hwnd);
            EXPECT_TRUE(EqualRect(&expected, &actual)) << control.id;
        }
        EXPECT_EQ(GetDlgItem(dialog, IDC_PROGRESS_DETAIL) != nullptr, c.hasDetail);
        EXPECT_EQ(window->bar_, GetDlgItem(dialog, IDC_PROGRESS_BAR));
        DWORD style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
        EXPECT_EQ((style & (WS_SYSMENU | WS_MINIMIZEBOX)) == (WS_SYSMENU | WS_MINIMIZEBOX), c.hasMenu);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), u"Cancel");
        window->Close();
    }
}

TEST_F(ProgressWindows, seeCancelFromTheButtonEscapeAndClosing)
{
    enum class Way
    {
        Click,
        Escape,
        Close,
        Call
    };
    for (Way way : {Way::Click, Way::Escape, Way::Close, Way::Call})
    {
        SCOPED_TRACE(static_cast<int>(way));
        auto window = Make(0, FALSE, FALSE, way == Way::Close);
        win::test::PumpUntilIdle();
        EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 1, 10), 1);
        HWND cancel = GetDlgItem(window->dialog_, IDCANCEL);
        switch (way)
        {
        case Way::Click:
        {
            RECT r{};
            GetClientRect(cancel, &r);
            win::test::Click(win::test::ScreenPoint(cancel, r.right / 2, r.bottom / 2));
            break;
        }
        case Way::Escape:
            EXPECT_TRUE(IsChild(window->dialog_, GetFocus()));
            win::test::KeyDown(VK_ESCAPE);
            win::test::KeyUp(VK_ESCAPE);
            break;
        case Way::Close: PostMessageW(window->dialog_, WM_CLOSE, 0, 0); break;
        case Way::Call: window->Cancel(); break;
        }
        // The operation's next step sees it: the bar still moves, the answer is 0.
        EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 2, 10), 0);
        EXPECT_EQ(window->cancelled_, 1);
        int position = 0;
        window->GetPos(&position);
        EXPECT_EQ(position, 2);
        // And every later pump, until the window is closed.
        EXPECT_EQ(window->PumpMessages(), FALSE);
        EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 3, 10), 0);
        EXPECT_EQ(window->PumpMessages(), FALSE);
        window->Close();
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(ProgressWindows, pickTheRangeMessageByTheRangesSize)
{
    struct Case
    {
        int range;
        BarMessage expected;
    };
    const Case cases[] = {
        {32767, {PBM_SETRANGE, 0, MAKELPARAM(0, 32767)}},
        {32768, {PBM_SETRANGE32, 0, 32768}},
        {100000, {PBM_SETRANGE32, 0, 100000}},
        {50, {PBM_SETRANGE, 0, MAKELPARAM(0, 50)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.range);
        auto window = Make();
        SpyOnBar(window->bar_);
        window->SetPos(1, c.range);
        ASSERT_FALSE(barMessages.empty());
        EXPECT_EQ(barMessages.front(), c.expected);
        EXPECT_EQ(BarHigh(window->bar_), c.range);
        window->Close();
    }
}

TEST_F(ProgressWindows, sendOnlyWhatChanged)
{
    auto window = Make();
    SpyOnBar(window->bar_);
    // The first range of 100 is taken as already sent.
    window->SetPos(5, 100);
    EXPECT_EQ(barMessages.size(), PositionsSent().size());
    EXPECT_FALSE(PositionsSent().empty());

    barMessages.clear();
    window->SetPos(5, 100);
    EXPECT_TRUE(barMessages.empty());

    // A new range with the same position sets the range and nothing else.
    window->SetPos(5, 20);
    ASSERT_EQ(barMessages.size(), 1u);
    EXPECT_EQ(barMessages[0], (BarMessage{PBM_SETRANGE, 0, MAKELPARAM(0, 20)}));
    int position = 0;
    window->GetPos(&position);
    EXPECT_EQ(position, 5);
    window->Close();
}

TEST_F(ProgressWindows, stepTheBarAsTheirSystemVersionWants)
{
    struct Case
    {
        DWORD major, minor;
        int position, range;
        std::vector<WPARAM> sent;
    };
    const Case cases[] = {
        {6, 1, 3, 10, {10, 3}},         // below the range: past it and back
        {6, 0, 10, 10, {10, 9, 10}},    // at the range: from one below
        {6, 1, 12, 10, {10, 9, 10}},    // above it likewise
        {5, 1, 3, 10, {3}},             // earlier systems: once
        {5, 1, 10, 10, {10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " " + std::to_string(c.position));
        SetOSVersionForTests(c.major, c.minor, VER_PLATFORM_WIN32_NT);
        auto window = Make();
        EXPECT_EQ(window->isVistaOrLater, c.major >= 6 ? 1 : 0);
        window->SetPos(0, c.range); // the range first
        SpyOnBar(window->bar_);
        window->SetPos(c.position, c.range);
        EXPECT_EQ(PositionsSent(), c.sent);
        int position = 0;
        window->GetPos(&position);
        EXPECT_EQ(position, std::min(c.position, c.range));
        window->Close();
        SetOSVersionForTests(0, 0, 0);
    }
}

TEST_F(ProgressWindows, withAShowDelayStayHiddenUntilItPassesOrTheyAreShown)
{
    win::test::UseTestClock();
    {
        auto window = Make(1500);
        EXPECT_FALSE(IsWindowVisible(window->dialog_));
        EXPECT_TRUE(IsWindowEnabled(owner));
        win::test::AdvanceClock(1499);
        EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 1, 10), 1);
        EXPECT_FALSE(IsWindowVisible(window->dialog_));
        EXPECT_TRUE(IsWindowEnabled(owner));
        win::test::AdvanceClock(1);
        EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 2, 10), 1);
        EXPECT_TRUE(IsWindowVisible(window->dialog_));
        EXPECT_FALSE(IsWindowEnabled(owner));
        window->Close();
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    {
        // Shown before the delay has passed: at once, and the timer is stopped.
        auto window = Make(1500);
        win::test::AdvanceClock(500);
        window->PumpMessages();
        window->Show();
        EXPECT_TRUE(IsWindowVisible(window->dialog_));
        EXPECT_FALSE(IsWindowEnabled(owner));
        window->Hide();
        EXPECT_TRUE(IsWindowEnabled(owner));
        win::test::AdvanceClock(5000);
        window->PumpMessages();
        EXPECT_FALSE(IsWindowVisible(window->dialog_));
        EXPECT_TRUE(IsWindowEnabled(owner));
        window->Close();
    }
    {
        // A window made inside the dialog shows it at once.
        auto window = Make(1500);
        HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window->dialog_,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(IsWindowVisible(window->dialog_));
        EXPECT_FALSE(IsWindowEnabled(owner));
        win::test::AdvanceClock(5000);
        window->Hide();
        window->PumpMessages();
        EXPECT_FALSE(IsWindowVisible(window->dialog_));
        window->Close();
    }
}

TEST_F(ProgressWindows, disableTheirOwnerOnlyWhileShown)
{
    auto window = Make();
    EXPECT_TRUE(IsWindowVisible(window->dialog_));
    EXPECT_FALSE(IsWindowEnabled(owner));
    window->Hide();
    EXPECT_FALSE(IsWindowVisible(window->dialog_));
    EXPECT_TRUE(IsWindowEnabled(owner));
    window->Show();
    EXPECT_FALSE(IsWindowEnabled(owner));
    HWND dialog = window->dialog_;
    window->Close();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
    window->Close(); // twice does no harm

    // A record freed without Close takes its dialog with it.
    window = Make();
    dialog = window->dialog_;
    window.reset();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ProgressWindows, centreOverTheirOwner)
{
    auto window = Make();
    RECT o{}, d{};
    GetWindowRect(owner, &o);
    GetWindowRect(window->dialog_, &d);
    EXPECT_EQ((o.left + o.right) / 2 - (d.right - d.left + 1) / 2, d.left);
    EXPECT_EQ((o.top + o.bottom) / 2 - (d.bottom - d.top + 1) / 2, d.top);
    window->Close();
}

TEST_F(ProgressWindows, setTheirTextsAndControls)
{
    auto window = Make(0, TRUE);
    HWND dialog = window->dialog_;
    window->SetTitle(u"Rotate");
    EXPECT_EQ(TextOf(dialog), u"Rotate");
    window->SetTitleId(900);
    EXPECT_EQ(TextOf(dialog), u"Rotating pictures");
    window->SetTextId(901); // 100 characters: 80 are kept
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_PROGRESS_TEXT)), std::u16string(80, u'x'));
    window->SetTextId(999); // no such string: empty
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_PROGRESS_TEXT)), u"");
    window->SetText(u"Rotating IMG_0001.JPG");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_PROGRESS_TEXT)), u"Rotating IMG_0001.JPG");
    window->SetDetailText(u"/home/ann/Pictures");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_PROGRESS_DETAIL)), u"/home/ann/Pictures");
    window->SetDetailTextId(902);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_PROGRESS_DETAIL)), u"Rotate");
    window->SetCancelText(u"Stop");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), u"Stop");

    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    window->EnableCancel(FALSE);
    EXPECT_FALSE(IsWindowEnabled(cancel));
    EXPECT_FALSE(IsWindowVisible(cancel));
    window->EnableCancel(TRUE);
    EXPECT_TRUE(IsWindowEnabled(cancel));
    EXPECT_TRUE(IsWindowVisible(cancel));
    window->ShowBar(FALSE);
    EXPECT_FALSE(IsWindowVisible(window->bar_));
    window->ShowBar(TRUE);
    EXPECT_TRUE(IsWindowVisible(window->bar_));
    window->SetSmooth(TRUE);
    EXPECT_TRUE(GetWindowLongW(window->bar_, GWL_STYLE) & PBS_SMOOTH);
    window->SetSmooth(FALSE);
    EXPECT_FALSE(GetWindowLongW(window->bar_, GWL_STYLE) & PBS_SMOOTH);
    window->Close();

    // Without a detail line the detail text goes nowhere.
    window = Make();
    window->SetDetailText(u"/home/ann/Pictures");
    EXPECT_EQ(GetDlgItem(window->dialog_, IDC_PROGRESS_DETAIL), nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(window->dialog_, IDC_PROGRESS_TEXT)), u"");
    window->Close();
}

TEST_F(ProgressWindows, letTheCallbackOnlyPumpWhileBarUpdatesAreOff)
{
    auto window = Make();
    window->barUpdates = 0;
    PostMessageW(owner, WM_USER + 5, 0, 0);
    EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 40, 100), 1);
    int position = -1;
    window->GetPos(&position);
    EXPECT_EQ(position, 0);
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, owner, WM_USER + 5, WM_USER + 5, PM_NOREMOVE)); // pumped
    window->barUpdates = 1;
    EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 40, 100), 1);
    window->GetPos(&position);
    EXPECT_EQ(position, 40);
    window->Close();
}

TEST_F(ProgressWindows, leaveAQuitRequestForTheProgramsLoop)
{
    auto window = Make();
    PostQuitMessage(7);
    EXPECT_EQ(window->PumpMessages(), TRUE);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    window->Close();
}

TEST_F(ProgressWindows, withoutTheirTemplateDoNothingVisible)
{
    LanguageModule empty("string 1 \"x\"\n");
    auto window = CProgressWindow::Create(empty.module, owner, 0, 0, FALSE, FALSE, FALSE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->dialog_, nullptr);
    EXPECT_EQ(window->bar_, nullptr);
    window->Show();
    EXPECT_TRUE(IsWindowEnabled(owner)); // never disabled behind nothing
    window->SetText(u"text");
    window->SetTitleId(900);
    window->SetSubRange(200, 300, 500);
    window->SetPos(1, 2);
    int position = -1;
    window->GetPos(&position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 1, 2), 1);
    window->Cancel();
    EXPECT_EQ(CProgressWindow::ProgressCallback(window.get(), 2, 2), 0);
    window->Hide();
    window->Close();
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---- CBasicProgress ------------------------------------------------------------------------

TEST_F(ProgressWindows, basicProgressStepsTheBarOverItsRun)
{
    CBasicProgress progress(language.module, owner);
    CProgressWindow* window = progress.Window();
    EXPECT_TRUE(IsWindowVisible(window->dialog_));
    EXPECT_FALSE(IsWindowEnabled(owner));

    progress.Begin(u"Upload", 0, 3, 1, u"Sending pictures", TRUE);
    EXPECT_EQ(TextOf(window->dialog_), u"Upload");
    EXPECT_EQ(TextOf(GetDlgItem(window->dialog_, IDC_PROGRESS_TEXT)), u"Sending pictures");
    for (int step = 1; step <= 3; ++step)
    {
        EXPECT_EQ(progress.GetFraction(), 0.0);
        EXPECT_EQ(progress.Step(1), TRUE);
        int position = -1;
        window->GetPos(&position);
        EXPECT_EQ(position, step);
        EXPECT_EQ(BarHigh(window->bar_), 4);
    }
    EXPECT_EQ(progress.GetFraction(), 1.0);

    // A run that does not start at 0, with a step of 5.
    progress.Begin(u"Upload", 10, 30, 5, u"Again", FALSE);
    EXPECT_EQ(progress.SetMessageAndStep(u"Two", 2), TRUE);
    int position = -1;
    window->GetPos(&position);
    EXPECT_EQ(position, 20);
    EXPECT_EQ(BarHigh(window->bar_), 31);
    EXPECT_EQ(TextOf(GetDlgItem(window->dialog_, IDC_PROGRESS_TEXT)), u"Two");
    EXPECT_EQ(progress.Complete(), TRUE);
    window->GetPos(&position);
    EXPECT_EQ(position, 30);
    EXPECT_EQ(progress.SetPosition(15), TRUE);
    window->GetPos(&position);
    EXPECT_EQ(position, 15);
}

TEST_F(ProgressWindows, basicProgressShowsCancelOnlyWhenItCanBeUsed)
{
    CBasicProgress progress(language.module, owner);
    HWND cancel = GetDlgItem(progress.Window()->dialog_, IDCANCEL);
    for (BOOL canCancel : {FALSE, TRUE, FALSE})
    {
        progress.Begin(u"t", 0, 2, 1, u"m", canCancel);
        EXPECT_EQ(IsWindowVisible(cancel) != FALSE, canCancel != FALSE);
        EXPECT_EQ(IsWindowEnabled(cancel) != FALSE, canCancel != FALSE);
    }
}

TEST_F(ProgressWindows, basicProgressAnswersZeroEverywhereOnceCancelled)
{
    CBasicProgress progress(language.module, owner);
    progress.Begin(u"t", 0, 6, 1, u"m", TRUE);
    EXPECT_EQ(progress.IsCancelled(), FALSE);
    HWND dialog = progress.Window()->dialog_;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The click waits in the queue until a pump takes it.
    EXPECT_EQ(progress.Window()->cancelled_, 0);
    EXPECT_EQ(progress.IsCancelled(), TRUE);
    EXPECT_EQ(progress.Step(1), FALSE);
    EXPECT_EQ(progress.SetMessage(u"x"), FALSE);
    EXPECT_EQ(progress.SetMessageAndStep(u"x", 1), FALSE);
    EXPECT_EQ(progress.SetPosition(3), FALSE);
    EXPECT_EQ(progress.Complete(), FALSE);
    progress.Show();
    EXPECT_EQ(progress.IsCancelled(), TRUE);
    EXPECT_EQ(CProgressWindow::ProgressCallback(progress.Window(), 4, 6), 0);
}

TEST_F(ProgressWindows, basicProgressFractionIsZeroForAnEndOfZero)
{
    CBasicProgress progress(language.module, owner);
    progress.Begin(u"t", 0, 0, 1, u"m", TRUE);
    EXPECT_EQ(progress.GetFraction(), 0.0);
    progress.SetPosition(5);
    EXPECT_EQ(progress.GetFraction(), 0.0);
}

TEST_F(ProgressWindows, basicProgressGivesTheOwnerBackWhenItGoes)
{
    HWND dialog = nullptr;
    {
        // Used as the online-service code does: through the interface only.
        std::unique_ptr<IProgress> progress = std::make_unique<CBasicProgress>(language.module, owner);
        dialog = static_cast<CBasicProgress*>(progress.get())->Window()->dialog_;
        progress->Begin(u"Sign in", 0, 2, 1, u"Connecting", TRUE);
        progress->Show();
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(progress->Step(1), TRUE);
        progress->Hide();
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_TRUE(IsWindowEnabled(owner));
        progress->Show();
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_FALSE(IsWindowEnabled(owner));
    }
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace progress_window_test
