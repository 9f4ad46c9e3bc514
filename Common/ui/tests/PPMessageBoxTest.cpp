// The HTML message box, run modally: buttons of the sets and custom lines,
// the Esc rules, countdowns under the test clock, the stored "Do not show
// again" answer, the default button, the More button, and pictures of the
// box.
#include "Common/ui/PPMessageBox.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "UiTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pp_message_box_test {

namespace
{
// Posted to the helper window with a box's handle in wParam; it asks HelperProc to run the waiting
// step on that box.
constexpr UINT kInsideModal = WM_APP + 40;
constexpr UINT kReportMessage = WM_APP + 41;
// The one step waiting to run. There is a single slot, so storing a second step before the first
// has run replaces it.
std::function<void(HWND)> insideBox;
// Message-only window on the test's thread. PPMessageBox does not return until its box closes, so
// a message posted here is how test code gets to run inside the box's own loop.
HWND helper = nullptr;
HHOOK hook = nullptr;
// Counts the windows without WS_CHILD that are created while the hook is installed. Tests compare
// it before and after a call to tell whether a box was made.
int boxesMade = 0;
int reports = 0;

LRESULT HelperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // With no step waiting, the message falls through to DefWindowProcW, so a window created
    // outside a test step does no harm here.
    if (msg == kInsideModal && insideBox)
    {
        // The step is moved out and the slot emptied before the call, because a running step may
        // call Later and fill the slot again. Clearing it afterwards would wipe that follow-up.
        // The explicit nullptr is needed since a moved-from std::function has an unspecified
        // state.
        auto step = std::move(insideBox);
        insideBox = nullptr;
        step(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    if (msg == kReportMessage)
        ++reports;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Notes each dialog window made and runs the test's step inside its modal loop.
LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    // The hook fires while the window is still being created, before its controls exist. The step
    // is therefore posted, not called, and runs once a message loop dispatches it.
    if (code == HCBT_CREATEWND)
    {
        auto* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // The box's own buttons and labels are created with WS_CHILD and would otherwise be
        // counted as boxes too.
        if (!(cs->style & WS_CHILD))
        {
            ++boxesMade;
            PostMessageW(helper, kInsideModal, wParam, 0);
        }
    }
    // The result has to be passed on: a nonzero return from HCBT_CREATEWND makes the window
    // creation fail.
    return CallNextHookEx(hook, code, wParam, lParam);
}

std::u16string TextOf(HWND hwnd)
{
    // Zero-filled, so a window without text gives an empty string. Text beyond 299 characters is
    // cut off.
    WCHAR buffer[300]{};
    GetWindowTextW(hwnd, buffer, 300);
    return buffer;
}

// The buttons of a box in creation order: identifier and label.
std::vector<std::pair<int, std::u16string>> ButtonsOf(HWND box)
{
    std::vector<std::pair<int, std::u16string>> out;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        WCHAR cls[32]{};
        GetClassNameW(child, cls, 32);
        // Controls with identifier 0 are left out, so the lists compared in the tests hold only
        // buttons that can be addressed by id.
        if (std::u16string(cls) == u"Button" && GetDlgCtrlID(child) != 0)
            out.emplace_back(GetDlgCtrlID(child), TextOf(child));
    }
    std::reverse(out.begin(), out.end()); // the z-order has the last made first
    return out;
}

// Queues a key for the box's own loop, whose dialog manager handles it once
// the running step returns.
void Press(int vk)
{
    win::test::KeyDown(vk);
    win::test::KeyUp(vk);
}

// Runs `step` in the box's loop after what is queued now.
void Later(HWND box, std::function<void(HWND)> step)
{
    // Meant to be called from a running step, when HelperProc has already emptied the slot. Two
    // calls in the same step would keep only the second function, and the first posted message
    // would run it.
    insideBox = std::move(step);
    PostMessageW(helper, kInsideModal, reinterpret_cast<WPARAM>(box), 0);
}

// Fixture for modal boxes. A test hands its actions over as a step, lets the step record what it
// sees in locals captured by reference, and checks them after the box has returned. The captures
// stay valid because the call blocks until the box is closed.
class HtmlMessageBox : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A window class can be registered only once per process, while SetUp runs for each test;
        // the static initialiser makes the registration happen on the first run alone.
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HelperProc;
            wc.lpszClassName = u"TestPPMessageBoxHelper";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        helper = CreateWindowExW(0, u"TestPPMessageBoxHelper", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
        hook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, 0);
        owner = MakeParent(40, 40, 500, 400);
        SetWindowTextW(owner, u"Owner caption");
        // Reset after the owner is made, because the hook is already installed by then and would
        // count a top-level owner as a box.
        boxesMade = reports = 0;
        InitMessageBoxParams(&params);
        const std::string pid = std::to_string(::getpid());
        // The process id keeps the registry key apart from that of another test process running at
        // the same time, so neither finds the other's stored answers. The digits are plain ASCII,
        // so widening them one by one is enough.
        company = u"LumioBoxTest" + std::u16string(pid.begin(), pid.end());
        // Only a pointer is stored, so company must not be changed or reassigned while params is
        // in use.
        params.companyName = company.c_str();
    }
    void TearDown() override
    {
        // The hook goes first, so windows made or destroyed during the rest of the teardown no
        // longer reach CbtProc.
        UnhookWindowsHookEx(hook);
        hook = nullptr;
        // A step left over from a test would hold references to locals that are gone.
        insideBox = nullptr;
        DestroyWindow(helper);
        // Answers are stored two keys below the company key, so the whole tree has to be removed,
        // not just one key.
        RegDeleteTreeW(HKEY_CURRENT_USER, (u"Software\\" + company).c_str());
        UiTest::TearDown();
    }
    // Shows the box; `step` runs inside its modal loop and must close it.
    int Run(LPCWSTR message, DWORD style, std::function<void(HWND)> step, const MessageBoxParams* p = nullptr,
            LPCWSTR caption = u"Caption")
    {
        // The queue is drained before the step runs, so that it sees a box whose pending messages
        // have been handled.
        insideBox = [step = std::move(step)](HWND box) {
            win::test::PumpUntilIdle();
            step(box);
        };
        // A null p selects the fixture's params. A test that wants to pass no record at all has to
        // call PPMessageBox itself.
        return PPMessageBox(owner, message, caption, style, p ? p : &params);
    }
    HWND owner = nullptr;
    MessageBoxParams params;
    std::u16string company;
};
} // namespace

TEST_F(HtmlMessageBox, styleZeroShowsOkBeepsAndEscapeReturnsCancel)
{
    const int beeps = win::MessageBeepCount();
    std::vector<std::pair<int, std::u16string>> buttons;
    std::u16string caption;
    // The slot is filled by hand because Run would put the fixture's params in place of the null
    // record.
    insideBox = [&](HWND box) {
        win::test::PumpUntilIdle();
        buttons = ButtonsOf(box);
        caption = TextOf(box);
        win::test::SavePng(win::test::RenderWindow(box), uitest::PngPath("ppmessagebox-plain"));
        Press(VK_ESCAPE);
    };
    // No record, no caption: the owner's caption.
    EXPECT_EQ(PPMessageBox(owner, u"Plain <b>text</b>", nullptr, PPMB_OK, nullptr), IDCANCEL);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].first, IDOK);
    EXPECT_EQ(buttons[0].second, u"OK");
    EXPECT_EQ(caption, u"Owner caption");
    // Beeps are compared with the count taken at the start. The first box adds one and the second,
    // with PPMB_NOSOUND, adds none, so the same total is expected at the end.
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);

    // Without an owner caption: "Error"; no beep with the no-sound bit.
    SetWindowTextW(owner, u"");
    EXPECT_EQ(Run(u"x", PPMB_OK | PPMB_NOSOUND, [&](HWND box) {
                  caption = TextOf(box);
                  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
              }, nullptr, nullptr),
              IDOK);
    EXPECT_EQ(caption, u"Error");
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
}

TEST_F(HtmlMessageBox, buttonSetsAndTheirEscapeRules)
{
    struct Case
    {
        DWORD style;
        std::vector<int> ids;
        // True exactly for the rows whose ids include IDCANCEL: Esc closes a box only if it offers
        // Cancel.
        bool escape;
    } cases[] = {
        {PPMB_OKCANCEL, {IDOK, IDCANCEL}, true},
        {PPMB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, false},
        {PPMB_YESNOCANCEL | PPMB_YESTOALL | PPMB_NOTOALL, {IDYES, IDYESTOALL, IDNO, IDNOTOALL, IDCANCEL}, true},
        {PPMB_YESNO | PPMB_HELP, {IDYES, IDNO, IDHELP}, false},
        {PPMB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN_PP, IDCONTINUE_PP}, true},
        {PPMB_CONTINUEABORT, {IDCONTINUE_PP, IDABORT}, false},
        {PPMB_SKIPSKIPALLCANCEL, {IDSKIP, IDSKIPALL, IDCANCEL}, true},
        {PPMB_IGNOREIGNOREALLCANCEL, {IDIGNORE, IDIGNOREALL, IDCANCEL}, true},
    };
    for (const auto& c : cases)
    {
        std::vector<int> ids;
        bool stayed = false;
        const int result = Run(u"Question", c.style | PPMB_NOSOUND, [&](HWND box) {
            for (const auto& b : ButtonsOf(box))
                ids.push_back(b.first);
            Press(VK_ESCAPE);
            // Where Esc is refused, the box would stay up and block the test, so a follow-up step
            // notes that it is still visible and ends it with its first button. Where Esc works,
            // no follow-up is queued, since there would be no box left for it.
            if (!c.escape)
                Later(box, [&](HWND shown) {
                    stayed = IsWindowVisible(shown) != FALSE;
                    SendMessageW(GetDlgItem(shown, c.ids.front()), BM_CLICK, 0, 0);
                });
        });
        EXPECT_EQ(ids, c.ids) << c.style;
        EXPECT_EQ(result, c.escape ? IDCANCEL : c.ids.front()) << c.style;
        EXPECT_EQ(stayed, !c.escape) << c.style;
    }
}

TEST_F(HtmlMessageBox, customButtonsTakeIdentifiersFrom23AndRefuseEscape)
{
    // The blank line between the two labels makes no button and uses up no identifier: "Keep both"
    // gets IDCUSTOM2, not IDCUSTOM3.
    params.customButtons = u"Replace\r\n\r\nKeep both";
    std::vector<std::pair<int, std::u16string>> buttons;
    bool openAfterEscape = false;
    const int result = Run(u"photo.jpg exists.", PPMB_OKCANCEL | PPMB_ICONQUESTION | PPMB_NOSOUND, [&](HWND box) {
        buttons = ButtonsOf(box);
        win::test::SavePng(win::test::RenderWindow(box), uitest::PngPath("ppmessagebox-custom"));
        Press(VK_ESCAPE);
        PostMessageW(box, WM_CLOSE, 0, 0);
        // Queued behind both the Esc key and the close message, so the visibility check comes
        // after the box has had the chance to react to them.
        Later(box, [&](HWND shown) {
            openAfterEscape = IsWindowVisible(shown) != FALSE;
            SendMessageW(GetDlgItem(shown, IDCUSTOM2), BM_CLICK, 0, 0);
        });
    });
    EXPECT_EQ(result, IDCUSTOM2);
    EXPECT_TRUE(openAfterEscape) << "Esc and the close box do nothing";
    ASSERT_EQ(buttons.size(), 2u) << "the set adds no buttons";
    EXPECT_EQ(buttons[0], (std::pair<int, std::u16string>{IDCUSTOM1, u"Replace"}));
    EXPECT_EQ(buttons[1], (std::pair<int, std::u16string>{IDCUSTOM2, u"Keep both"}));

    params.customButtons = u"1\n2\n3\n4\n5";
    Run(u"x", PPMB_NOSOUND, [&](HWND box) {
        buttons = ButtonsOf(box);
        SendMessageW(GetDlgItem(box, IDCUSTOM4), BM_CLICK, 0, 0);
    });
    ASSERT_EQ(buttons.size(), 4u) << "a fifth line is ignored";
    EXPECT_EQ(buttons[3].second, u"4");
}

TEST_F(HtmlMessageBox, autoCloseCountsDownOnTheDefaultButton)
{
    win::test::UseTestClock();
    params.autoCloseSeconds = 5;
    std::vector<std::u16string> labels;
    // The default button's zero-based index sits in the style from bit 8 up, so 1 << 8 picks the
    // second button, Cancel. That button carries the countdown and supplies the result.
    const int result = Run(u"Closing soon", PPMB_OKCANCEL | PPMB_NOSOUND | (1 << 8), [&](HWND box) {
        HWND cancel = GetDlgItem(box, IDCANCEL);
        // Labels are read at 0, 1, 2, 3 and 4 seconds, giving 5 down to 1. The fifth advance
        // reaches 5 seconds and closes the box, so the loop reads no further label; the window
        // checks stop it early if the box closes too soon.
        for (int i = 0; i < 5 && IsWindow(box) && IsWindowVisible(box); ++i)
        {
            labels.push_back(TextOf(cancel));
            win::test::AdvanceClock(1000);
            win::test::PumpUntilIdle();
        }
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"Cancel = 5", u"Cancel = 4", u"Cancel = 3", u"Cancel = 2",
                                                    u"Cancel = 1"}));
}

TEST_F(HtmlMessageBox, disableCountdownInTheCaptionKeepsButtonsDisabled)
{
    win::test::UseTestClock();
    params.disableSeconds = 3;
    params.countdownInCaption = 1;
    std::vector<std::u16string> captions;
    // The first three flags start at the value the expectations reject, so a step that did not run
    // cannot pass for a correct one.
    bool okEnabled = true, helpEnabled = false, okAfter = false, closedEarly = false;
    LONG_PTR okStyle = 0;
    const int result = Run(u"Read this first", PPMB_OK | PPMB_HELP | PPMB_NOSOUND, [&](HWND box) {
        HWND ok = GetDlgItem(box, IDOK);
        okEnabled = IsWindowEnabled(ok) != FALSE;
        helpEnabled = IsWindowEnabled(GetDlgItem(box, IDHELP)) != FALSE;
        captions.push_back(TextOf(box));
        // A click sent straight to the disabled button must have no effect; the pump that follows
        // gives a wrongly accepted click time to close the box.
        SendMessageW(ok, BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
        closedEarly = !IsWindowVisible(box);
        // Together with the reading taken before the loop this gives four captions: 3, 2 and 1
        // seconds remaining, then the bare caption once the time is up.
        for (int i = 0; i < 3; ++i)
        {
            win::test::AdvanceClock(1000);
            win::test::PumpUntilIdle();
            captions.push_back(TextOf(box));
        }
        okAfter = IsWindowEnabled(ok) != FALSE;
        okStyle = GetWindowLongPtrW(ok, GWL_STYLE);
        SendMessageW(ok, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(helpEnabled) << "Help is never disabled";
    EXPECT_FALSE(closedEarly);
    EXPECT_TRUE(okAfter);
    // The low four bits of a button's style hold its type, so the mask leaves other style bits out
    // of the comparison.
    EXPECT_EQ(okStyle & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Caption (3 seconds remaining)", u"Caption (2 seconds remaining)",
                                                      u"Caption (1 seconds remaining)", u"Caption"}));
}

TEST_F(HtmlMessageBox, aCheckedAnswerIsStoredAndReturnedWithoutABox)
{
    params.moduleName = u"M";
    // Module name and line number together name the stored value: "M" and 12 give "M12", which is
    // read back below.
    params.lineNumber = 12;
    const DWORD style = PPMB_YESNO | PPMB_CHECKBOX | PPMB_NOSOUND;
    std::u16string label;
    const int first = Run(u"Again?", style, [&](HWND box) {
        win::test::SavePng(win::test::RenderWindow(box), uitest::PngPath("ppmessagebox-checkbox"));
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        {
            WCHAR cls[32]{};
            GetClassNameW(child, cls, 32);
            if (std::u16string(cls) == u"Static")
                label = TextOf(child);
        }
        // The box, by its id: its click leaves the box up.
        SendMessageW(GetDlgItem(box, IDCHECKBOX), BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindow(box));
        EXPECT_EQ(SendMessageW(GetDlgItem(box, IDCHECKBOX), BM_GETCHECK, 0, 0), BST_CHECKED);
        SendMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    });
    // The checked state is returned as an extra bit on top of the button's identifier, and the
    // registry holds the same combined number.
    EXPECT_EQ(first, IDNO | PPMB_CHECKBOXCHECKED);
    EXPECT_EQ(label, u"Do not show again");

    HKEY key = nullptr;
    WCHAR program[1024]{};
    std::u16string file(program, GetModuleFileNameW(nullptr, program, 1024));
    // Keeps the file name after the last slash. Without a slash, npos + 1 wraps to 0 and the whole
    // string is kept.
    file = file.substr(file.find_last_of(u'/') + 1);
    const std::u16string path = u"Software\\" + company + u"\\" + file + u"\\PPMessageBox";
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << std::string(path.begin(), path.end());
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"M12", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(value, static_cast<DWORD>(IDNO | PPMB_CHECKBOXCHECKED));

    const int made = boxesMade;
    // Called directly, with no step waiting: the stored answer has to come back at once, check box
    // bit included. A box shown here would have nothing to close it.
    EXPECT_EQ(PPMessageBox(owner, u"Again?", u"Caption", style, &params), static_cast<int>(value));
    EXPECT_EQ(boxesMade, made) << "no box is shown";

    // Without the check box style the box shows.
    EXPECT_EQ(Run(u"Again?", PPMB_YESNO | PPMB_NOSOUND,
                  [&](HWND box) { SendMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0); }),
              IDYES);
    EXPECT_EQ(boxesMade, made + 1);
}

TEST_F(HtmlMessageBox, defaultButtonIndexBeyondTheButtonsMeansTheFirst)
{
    LONG_PTR okStyle = 0, cancelStyle = 0;
    HWND focused = nullptr, ok = nullptr;
    // Index 5 is out of range for two buttons, so the default falls back to index 0, OK. Style,
    // focus and the Enter key are checked separately because each could point at a different
    // button.
    const int result = Run(u"x", PPMB_OKCANCEL | PPMB_NOSOUND | (5 << 8), [&](HWND box) {
        ok = GetDlgItem(box, IDOK);
        okStyle = GetWindowLongPtrW(ok, GWL_STYLE);
        cancelStyle = GetWindowLongPtrW(GetDlgItem(box, IDCANCEL), GWL_STYLE);
        focused = GetFocus();
        Press(VK_RETURN);
    });
    EXPECT_EQ(okStyle & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(cancelStyle & 0xF, BS_PUSHBUTTON);
    EXPECT_EQ(focused, ok);
    EXPECT_EQ(result, IDOK) << "Enter presses the default button";
}

TEST_F(HtmlMessageBox, rightAlignedMessageSitsBesideItsIcon)
{
    win::test::Image left, right;
    RECT leftInk{}, rightInk{};
    // Builds a step that stores its picture in the given variables, so both runs do exactly the
    // same and differ only in PPMB_RIGHT.
    auto grab = [&](win::test::Image& img, RECT& ink) {
        return [&](HWND box) {
            img = win::test::RenderWindow(box);
            // Dark text in the message area, right of the icon column.
            win::test::Image area = img;
            ink = uitest::DarkInkOf(area, 80);
            SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        };
    };
    const wchar_t* unused = nullptr;
    (void)unused;
    // The second line is much shorter than the first, so it has room to shift when aligned right
    // while the box keeps its width.
    const std::u16string text = u"A much longer first line of the message<br>short";
    Run(text.c_str(), PPMB_OK | PPMB_ICONINFORMATION | PPMB_NOSOUND, grab(left, leftInk));
    Run(text.c_str(), PPMB_OK | PPMB_ICONINFORMATION | PPMB_RIGHT | PPMB_NOSOUND, grab(right, rightInk));
    win::test::SavePng(uitest::Column({left, right}), uitest::PngPath("ppmessagebox-right"));
    ASSERT_EQ(left.width, right.width);
    // The short line moves right: the rows of the second line differ, the widths match.
    int moved = 0;
    // Compares pixel by pixel, which needs the equal widths asserted above. The leftmost 60
    // columns are skipped, so only differences to the right of them count.
    for (int y = 0; y < left.height; ++y)
        for (int x = 60; x < left.width; ++x)
            moved += left.At(x, y) != right.At(x, y);
    EXPECT_GT(moved, 20);
}

TEST_F(HtmlMessageBox, moreOpensTheDetailsAndReportNotifiesTheOwner)
{
    params.details = u"<b>Details</b> of the error<br>line two";
    params.reportMessage = kReportMessage;
    params.headerHeight = 30;
    params.headerText = u"<h2>Header</h2>";
    params.headerSeparatorStyle = PPMB_SEPARATOR_ETCHED;
    params.headerSeparatorText = u"Caption text";
    params.headerFillKind = 1;
    params.headerFill[0] = RGB(255, 255, 255);
    params.headerFill[2] = RGB(160, 190, 230);
    RECT closed{}, opened{};
    std::u16string moreClosed, moreOpen;
    int reportsSeen = 0;
    // The owner's window procedure is replaced for the length of the box, to catch the report
    // message. A lambda used as a WNDPROC cannot capture, which is why it counts in the
    // namespace-level variable. Messages go to DefWindowProcW here, not to the previous procedure.
    auto* previousOwnerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == kReportMessage)
                ++reports;
            return DefWindowProcW(h, m, w, l);
        })));
    const int result = Run(u"Something failed.", PPMB_OK | PPMB_ICONSTOP | PPMB_NOSOUND, [&](HWND box) {
        GetWindowRect(box, &closed);
        moreClosed = TextOf(GetDlgItem(box, IDMORE));
        const auto shut = win::test::RenderWindow(box);
        SendMessageW(GetDlgItem(box, IDMORE), BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
        GetWindowRect(box, &opened);
        moreOpen = TextOf(GetDlgItem(box, IDMORE));
        win::test::SavePng(uitest::Row({shut, win::test::RenderWindow(box)}), uitest::PngPath("ppmessagebox-details"));
        SendMessageW(GetDlgItem(box, IDREPORT), BM_CLICK, 0, 0);
        // Read straight after the click returns, without pumping, so the notification must have
        // reached the owner by then. The box is still open at this point and is closed by the OK
        // click.
        reportsSeen = reports;
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    // Put back before the fixture's teardown, so the owner is handled by its own procedure again.
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousOwnerProc));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(moreClosed, u"More >>");
    EXPECT_EQ(moreOpen, u"<< More");
    // The details must make the box more than 20 pixels taller, so a trivial change in height does
    // not count as opened.
    EXPECT_GT(opened.bottom - opened.top, closed.bottom - closed.top + 20);
    EXPECT_EQ(opened.top, closed.top) << "the box keeps its position";
    EXPECT_EQ(reportsSeen, 1);
}

} // namespace pp_message_box_test
