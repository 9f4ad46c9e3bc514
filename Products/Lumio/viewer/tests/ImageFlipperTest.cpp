// The image flipper's settings dialog (template 122): the slider's step for
// a delay (halfway goes up) and the delay's short text as a table; the
// dialog opened on the viewer group's values (a stored order 3 on the third
// button), the slider and the number field following each other as a person
// moves and types, OK writing the values and Cancel none; and in the viewer,
// Tools > Image Flipper flipping with the order, wrap and delay confirmed
// (rendered).
#include "BrowseTestSupport.h"

#include "Common/foundation/PathUtil.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/ImageFlipperDialog.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace image_flipper_test {

using namespace browsetest;
namespace fs = std::filesystem;

namespace
{
// Runs `act` on the dialog with the control `marker` once it shows in a
// modal loop that `start` enters (the modal loop's own timer messages drive it).
std::function<void(HWND)>* g_act = nullptr;
// The control id that the running RunWithDialog looks for. It is a global, like g_act, because a
// captureless lambda serves as the timer procedure and cannot carry it.
UINT g_marker = 0;
// Drives a modal dialog from inside its own loop. `start` blocks until the dialog closes, so a
// thread timer polls for the window every 10 ms and hands it to `act` once. `act` has to close the
// dialog itself, by OK or Cancel, or `start` does not return.
void RunWithDialog(UINT marker, std::function<void(HWND)> act, const std::function<void()>& start)
{
    g_act = &act;
    g_marker = marker;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        // The timer goes on ticking after `act` has been taken, until KillTimer; those ticks end
        // here.
        if (!g_act || !*g_act)
            return;
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM out) {
                // Both conditions count: the viewer's frame is a visible window of this thread
                // too, and only the marker control tells the dialog from it.
                if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, int(g_marker)))
                {
                    *reinterpret_cast<HWND*>(out) = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        // The dialog is not up yet. g_act stays set, so the next tick looks again.
        if (!found)
            return;
        // Taken out and cleared before the call: `act` sends messages that may dispatch another
        // tick, and that tick must not run it a second time.
        const std::function<void(HWND)> once = std::move(*g_act);
        *g_act = nullptr;
        once(found);
    });
    start();
    KillTimer(nullptr, timer);
    // g_act points at this function's own parameter, so it must not outlive the call, even if no
    // dialog ever showed.
    g_act = nullptr;
}

// The text of a dialog's control, cut at 127 characters; the zeroed buffer gives an empty string
// if nothing is read.
std::u16string Text(HWND dialog, int id)
{
    WCHAR text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

// Members go in reverse order, so the viewer is destroyed before the store whose raw pointer it
// holds, and the store before the registry it was made on.
class TheImageFlipper : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        // Without the program's texts neither the dialog nor the expected unit names could be
        // loaded, so the set-up stops before the store is made.
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
    }
    // The unit texts (1002 second ... 1009 days) and the text of no delay.
    static std::u16string Unit(int i) { return LoadAppString(CImageFlipperDlg::kTextFirstUnit + UINT(i)).GetString(); }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Viewer> viewer;
};
} // namespace

// Checks the two static helpers alone, with no dialog open; the later tests rely on the same steps
// and texts.
TEST_F(TheImageFlipper, findsTheSlidersStepForADelayAndTellsTheDelayShortly)
{
    // Pairs of a delay in milliseconds and its expected step. 2400 is nearer to 2000 and stays on
    // step 5, 2500 is halfway to 3000 and goes to 6. A delay beyond the longest, such as
    // 900000000, stays on the last step, 36.
    const std::pair<int, int> steps[] = {
        {0, 0},       {15, 1},      {14, 0},       {2500, 6},    {2400, 5},      {2000, 5},
        {5000, 8},    {12500, 14},  {864000000, 36}, {900000000, 36}, {500000000, 36}, {450000000, 35},
    };
    for (const auto& [delay, step] : steps)
        EXPECT_EQ(CImageFlipperDlg::NearestDelayStep(delay), step) << delay;
    // Each step's own delay has to lead back to that step, which also means that no two entries of
    // kDelaySteps may be equal.
    for (int i = 0; i <= CImageFlipperDlg::kLastStep; ++i)
        EXPECT_EQ(CImageFlipperDlg::NearestDelayStep(CImageFlipperDlg::kDelaySteps[size_t(i)]), i);

    // An empty unit name would weaken the table below, whose expected texts are built from these
    // strings.
    ASSERT_FALSE(Unit(0).empty());
    // Even units are singular, odd ones plural. The unit is picked from the delay before rounding:
    // 59999 is still below a minute and reads 60 seconds, not 1 minute. The number is rounded with
    // halves going up: 1499 gives 1 second, 1500 gives 2, 90000 is 1.5 minutes and gives 2. Below
    // 1000 there is no text, except for 0, which has its own.
    const std::pair<int, std::u16string> texts[] = {
        {0, LoadAppString(CImageFlipperDlg::kTextNoDelay).GetString()},
        {30, u""},
        {999, u""},
        {1499, u"(1 " + Unit(0) + u")"},
        {1500, u"(2 " + Unit(1) + u")"},
        {59999, u"(60 " + Unit(1) + u")"},
        {60000, u"(1 " + Unit(2) + u")"},
        {90000, u"(2 " + Unit(3) + u")"},
        {5400000, u"(2 " + Unit(5) + u")"},
        {3600000, u"(1 " + Unit(4) + u")"},
        {86400000, u"(1 " + Unit(6) + u")"},
        {864000000, u"(10 " + Unit(7) + u")"},
    };
    for (const auto& [delay, text] : texts)
        EXPECT_EQ(CImageFlipperDlg::FormatDelayText(delay), text) << delay;
}

// Opens the dialog four times on one store: defaults cancelled, changes cancelled, the same
// changes confirmed, and an untouched 3 confirmed. The order matters, as each run starts from what
// the one before left stored.
TEST_F(TheImageFlipper, opensOnTheStoredValuesTiesItsSliderToItsFieldAndWritesOnlyOnOK)
{
    // A snapshot of the dialog's controls. It is copied out while the dialog is open, since the
    // windows are gone by the time DoModal returns and the expectations run.
    struct Seen
    {
        bool radios[3] = {};
        bool wrap = false, sound = false;
        // No slider position is -1, so a snapshot that was never taken fails the checks.
        int position = -1;
        std::u16string field, text;
    };
    const auto look = [](HWND d) {
        Seen s;
        s.radios[0] = IsDlgButtonChecked(d, CImageFlipperDlg::kForward) == BST_CHECKED;
        s.radios[1] = IsDlgButtonChecked(d, CImageFlipperDlg::kReverse) == BST_CHECKED;
        s.radios[2] = IsDlgButtonChecked(d, CImageFlipperDlg::kRandom) == BST_CHECKED;
        s.wrap = IsDlgButtonChecked(d, CImageFlipperDlg::kWrap) == BST_CHECKED;
        s.sound = IsDlgButtonChecked(d, CImageFlipperDlg::kPlaySound) == BST_CHECKED;
        s.position = int(SendDlgItemMessageW(d, CImageFlipperDlg::kSlider, TBM_GETPOS, 0, 0));
        s.field = Text(d, CImageFlipperDlg::kDelayField);
        s.text = Text(d, CImageFlipperDlg::kDelayText);
        return s;
    };

    // The group's defaults: forward, wrapping, 2000 ms, with sound.
    Seen first;
    RunWithDialog(CImageFlipperDlg::kSlider, [&](HWND d) {
        first = look(d);
        win::test::SavePng(win::test::RenderWindow(d),
                           std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-image-flipper.png");
        // Sent and not posted, so the click is handled before `act` returns.
        SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
    }, [&] { EXPECT_EQ(CImageFlipperDlg(store->GetViewerOptions(), nullptr).DoModal(), IDCANCEL); });
    EXPECT_TRUE(first.radios[0]);
    EXPECT_FALSE(first.radios[1] || first.radios[2]);
    EXPECT_TRUE(first.wrap);
    EXPECT_TRUE(first.sound);
    EXPECT_EQ(first.position, 5);
    EXPECT_EQ(first.field, u"2000");
    EXPECT_EQ(first.text, u"(2 " + Unit(1) + u")");

    // A stored order of 3 on the third button; typed and moved, then cancelled: nothing written.
    {
        // The block ends the lock before the dialog is opened on the same group.
        auto locked = store->GetViewerOptions().Lock();
        locked->ssSequenceMode = 3;
        locked->ssWrap = 0;
        // Halfway between two steps, so the slider has to round while the stored number stays
        // 2500.
        locked->ssFlipDelay = 2500;
        locked->Save();
    }
    Seen stored, typed, junk, moved;
    // Shared by the cancelled and the confirmed run, so that the closing button is the only
    // difference between them. Both start from order 3, no wrap, 2500 ms and sound on, because
    // Cancel must have left those in place.
    const auto change = [&](HWND d) {
        stored = look(d);
        // The field's text as typed (the field tells its dialog of each change).
        SetDlgItemTextW(d, CImageFlipperDlg::kDelayField, u"90000");
        typed = look(d);
        SetDlgItemTextW(d, CImageFlipperDlg::kDelayField, u"90000x"); // no number: nothing changes
        junk = look(d);
        // One step right, as the arrow key moves the slider.
        HWND slider = GetDlgItem(d, CImageFlipperDlg::kSlider);
        // The slider gets the key directly, so the test does not depend on which control has the
        // focus.
        SendMessageW(slider, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageW(slider, WM_KEYUP, VK_RIGHT, 0);
        moved = look(d);
        // These three clicks turn the order to 1, the wrap from 0 to 1 and the sound from 1 to 0,
        // so each stored value would differ if it were written.
        SendMessageW(GetDlgItem(d, CImageFlipperDlg::kReverse), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(d, CImageFlipperDlg::kWrap), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(d, CImageFlipperDlg::kPlaySound), BM_CLICK, 0, 0);
    };
    RunWithDialog(CImageFlipperDlg::kSlider, [&](HWND d) {
        change(d);
        SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
    }, [&] { EXPECT_EQ(CImageFlipperDlg(store->GetViewerOptions(), nullptr).DoModal(), IDCANCEL); });
    EXPECT_TRUE(stored.radios[2]);
    EXPECT_FALSE(stored.wrap);
    EXPECT_EQ(stored.position, 6) << "2500 halfway between 2000 and 3000 goes up";
    EXPECT_EQ(typed.position, 19) << "90000 halfway between 60000 and 120000 goes up";
    EXPECT_EQ(typed.text, u"(2 " + Unit(3) + u")");
    EXPECT_EQ(junk.position, typed.position);
    EXPECT_EQ(junk.text, typed.text);
    EXPECT_EQ(junk.field, u"90000x");
    // The move starts from the slider's step and not from the field's junk: 90000 had put it on
    // step 19 (120000 ms), one step right is 20, and the field is overwritten with that step's own
    // 180000.
    EXPECT_EQ(moved.position, typed.position + 1);
    EXPECT_EQ(moved.field, u"180000");
    EXPECT_EQ(moved.text, u"(3 " + Unit(3) + u")");
    {
        auto locked = store->GetViewerOptions().Lock();
        EXPECT_EQ(locked->ssSequenceMode, 3) << "Cancel writes nothing";
        EXPECT_EQ(locked->ssWrap, 0);
        EXPECT_EQ(locked->ssFlipDelay, 2500);
        // Never set in this test, so the 1 is the group's default and shows that the click on the
        // sound box was dropped.
        EXPECT_EQ(locked->ssPlayAudio, 1);
    }

    // The same, confirmed.
    RunWithDialog(CImageFlipperDlg::kSlider, [&](HWND d) {
        change(d);
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    }, [&] { EXPECT_EQ(CImageFlipperDlg(store->GetViewerOptions(), nullptr).DoModal(), IDOK); });
    // A second store on the same key, loaded afresh, so the values come from what OK saved and not
    // from the first store's memory.
    COptions reread{CString(kProductKeyPath)};
    reread.GetViewerOptions().Lock()->Load();
    auto locked = reread.GetViewerOptions().Lock();
    EXPECT_EQ(locked->ssSequenceMode, 1);
    EXPECT_EQ(locked->ssWrap, 1);
    // The delay of the step the slider was moved to; neither the typed 90000 nor the stored 2500
    // survives.
    EXPECT_EQ(locked->ssFlipDelay, 180000);
    EXPECT_EQ(locked->ssPlayAudio, 0);

    // A stored order of 3 confirmed untouched is saved as the third button's 2.
    {
        auto options = store->GetViewerOptions().Lock();
        options->ssSequenceMode = 3;
        options->Save();
    }
    RunWithDialog(CImageFlipperDlg::kSlider, [&](HWND d) { SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); },
                  [&] { EXPECT_EQ(CImageFlipperDlg(store->GetViewerOptions(), nullptr).DoModal(), IDOK); });
    COptions again{CString(kProductKeyPath)};
    again.GetViewerOptions().Lock()->Load();
    // The buttons stand for 0, 1 and 2 in their order; 3 selects the third one as well, but
    // reading the buttons back can only give 2.
    EXPECT_EQ(again.GetViewerOptions().Lock()->ssSequenceMode, 2);
}

// Goes through the viewer's own command, so it covers the path from the menu command through the
// dialog to the running slide show.
TEST_F(TheImageFlipper, startsTheViewersFlippingWithTheOrderWrapAndDelayConfirmed)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(MakePicture("-size 64x48 xc:gray -quality 90", folder.Path(name)));
    // Makes the viewer create a CViewerFrame as its view, which the cast further down depends on;
    // the last line of the test takes it back for the tests that follow.
    InstallViewerFrame();
    viewer = std::make_unique<Viewer>(store.get());
    ASSERT_TRUE(viewer->Create());
    ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
    MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
    StringTable paths;
    paths.SetOwnsItems(1);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        paths.Add(DupStringW(W(folder.Path(name)).c_str()));
    OpenFilesRequest request;
    request.paths = &paths;
    // The request and its table live on this stack. That is enough because SendMessage returns
    // only after the viewer has handled them.
    ASSERT_NE(SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)), 0);
    auto* view = dynamic_cast<CViewerFrame*>(viewer->GetView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetCommandState(CViewerFrame::kImageFlipper).enabled);

    // Cancel: no flipping.
    RunWithDialog(CImageFlipperDlg::kSlider, [](HWND d) { SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); },
                  [&] { SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, CViewerFrame::kImageFlipper, 0); });
    EXPECT_FALSE(view->IsSlideShowRunning());
    // Random order every 30 ms, wrapping: it flips by itself in that order.
    RunWithDialog(CImageFlipperDlg::kSlider, [](HWND d) {
        SendMessageW(GetDlgItem(d, CImageFlipperDlg::kRandom), BM_CLICK, 0, 0);
        // A short delay, so that the random order has time to reach all three pictures while the
        // test waits.
        SetDlgItemTextW(d, CImageFlipperDlg::kDelayField, u"30");
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    }, [&] { SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, CViewerFrame::kImageFlipper, 0); });
    // The command returns only after the dialog has closed and its values have been applied, so
    // the show must be running already.
    EXPECT_TRUE(view->IsSlideShowRunning());
    EXPECT_EQ(view->GetSequenceKind(), CViewerFrame::kSequenceRandom);
    // It flips by itself: every picture of the list comes on show.
    std::vector<bool> seen(3, false);
    EXPECT_TRUE(win::test::PumpUntil([&] {
        // Marks add up over the polls, so the order of the pictures does not matter. A negative
        // index, when no picture is current, is taken as 0 to stay inside the vector.
        seen[size_t(std::max(0, view->GetCurrentIndex()))] = true;
        return seen[0] && seen[1] && seen[2];
    }));
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()),
                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-image-flipper-flipping.png");
    // Stopped while the view still exists; the window and then the viewer object go after it.
    view->StopSlideShow();
    DestroyWindow(viewer->GetSafeHwnd());
    viewer.reset();
    SetViewerViewMaker(nullptr);
}
} // namespace image_flipper_test
