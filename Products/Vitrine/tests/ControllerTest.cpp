// The hidden controller in this process, offscreen on two 1280 x 1024
// screens with the test clock: the first frames, new frames up to sixteen,
// names used again, the hand-over to the controller and to a frame, the
// frames' places (cascade, snap, a vanished monitor, a bottom panel), what
// "Frame1" stores when it closes, and View and Browse.

#include "VitrineTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SessionEnd.h"
#include "Platform/windows/TestChildProcess.h"
#include "Platform/windows/ShellIcon.h"
#include "Products/Vitrine/FrameLayout.h"
#include "Products/Vitrine/HideWnd.h"
#include "Products/Vitrine/PanoplyApp.h"

#include <sys/stat.h>

// Places compare and print as (x,y) (beside the type, where the test
// macros look for them).
static bool operator==(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}
static std::ostream& operator<<(std::ostream& out, POINT p)
{
    return out << "(" << p.x << "," << p.y << ")";
}

namespace controller_test {

using namespace vitrinetest;

namespace
{
const std::string kBin = std::string(LUMIO_BINARY_DIR) + "/bin";

CPanoplyApp& App()
{
    static CPanoplyApp* app = [] {
        LoadDecoders();
        auto* made = new CPanoplyApp;
        HINSTANCE texts = win::LoadResourceModule(kBin + "/1033/LumioVT12.lrs");
        EXPECT_NE(texts, nullptr);
        win::SetDefaultResourceModule(texts);
        made->SetRegistryKey(VITRINE_REGISTRY_KEY);
        EXPECT_TRUE(made->LoadThemes(W(kBin + "/LumioVT Themes/")));
        return made;
    }();
    return *app;
}


void SetInt(const char16_t* section, const char16_t* name, int value)
{
    ASSERT_TRUE(App().WriteProfileInt(section, name, value));
}
void SetText(const char16_t* section, const char16_t* name, const std::string& value)
{
    ASSERT_TRUE(App().WriteProfileString(section, name, W(value).c_str()));
}


POINT TopLeftOf(const CTFrameWnd* frame)
{
    RECT r{};
    GetWindowRect(frame->GetSafeHwnd(), &r);
    return POINT{r.left, r.top};
}

class Controller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
        ASSERT_TRUE(MakeGreyPictures(scratch.path + "/pictures", 1, 2));
        SetText(VITRINE_SETTINGS, u"SourceFolder", scratch.path + "/pictures");
        win::test::UseTestClock();
        win::test::MouseMove(POINT{1270, 1010});
        App().SetNoDefaultFolder(false);
    }
    void TearDown() override
    {
        controller.reset();
        win::test::PumpUntilIdle();
        // The quit the controller posts stays out of the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
        win::test::SetMonitorWorkArea(0, nullptr);
        win::test::UseRealClock();
        win::SetPopupMenuAnswerer(nullptr);
    }
    void Start()
    {
        App().LoadSettings();
        controller = std::make_unique<CHideWnd>(App());
        ASSERT_TRUE(controller->Create());
        win::test::PumpUntilIdle();
    }
    void Send(WPARAM code, LPARAM argument = 0)
    {
        SendMessageW(controller->GetSafeHwnd(), WM_SLIDESHOW, code, argument);
        win::test::PumpUntilIdle();
    }
    std::vector<POINT> Places() const
    {
        std::vector<POINT> out;
        for (int i = 0; i < controller->GetFrameCount(); ++i)
            out.push_back(TopLeftOf(controller->GetFrame(i)));
        return out;
    }
    Scratch scratch;
    std::unique_ptr<CHideWnd> controller;
};
} // namespace

TEST_F(Controller, startOpensTheStoredNumberOfFramesAndAtLeastOne)
{
    struct Row
    {
        int stored; // -100: no value
        int frames;
    };
    for (const Row row : {Row{-100, 1}, Row{0, 1}, Row{-2, 1}, Row{3, 3}})
    {
        SCOPED_TRACE(row.stored);
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12");
        SetText(VITRINE_SETTINGS, u"SourceFolder", scratch.path + "/pictures");
        if (row.stored != -100)
            SetInt(VITRINE_SETTINGS, u"FrameWndCount", row.stored);
        Start();
        ASSERT_EQ(controller->GetFrameCount(), row.frames);
        for (int i = 0; i < row.frames; ++i)
        {
            const HWND window = controller->GetFrame(i)->GetSafeHwnd();
            const std::u16string number = W(std::to_string(i + 1));
            EXPECT_EQ(ClassOf(window), u"Frame" + number);
            EXPECT_EQ(TitleOf(window), u"Lumio Vitrine " + number);
            EXPECT_EQ(controller->GetFrame(i)->CurrentList().size(), 2u) << "the source folder";
        }
        // The controller is found as the main program finds it.
        EXPECT_EQ(FindWindowW(VITRINE_NAME, VITRINE_NAME), controller->GetSafeHwnd());
        NOTIFYICONDATAW icon{};
        ASSERT_TRUE(win::GetNotifyIcon(controller->GetSafeHwnd(), kTrayIconId, &icon));
        EXPECT_EQ(std::u16string(icon.szTip), u"Lumio Vitrine");
        EXPECT_EQ(icon.uCallbackMessage, WM_TRAYNOTIFY);
        controller.reset();
        win::test::PumpUntilIdle();
    }
}

TEST_F(Controller, newFramesGoUpToSixteenAndTheTrayGreysNewFrameThen)
{
    Start();
    for (int i = 1; i < kMostFrames; ++i)
        Send(SLIDESHOW_NEW_FRAME);
    ASSERT_EQ(controller->GetFrameCount(), kMostFrames);
    const int beeps = win::MessageBeepCount();
    Send(SLIDESHOW_NEW_FRAME);
    EXPECT_EQ(controller->GetFrameCount(), kMostFrames);
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);

    // The tray's menu: New frame greyed with sixteen, enabled with fifteen.
    UINT state = 0;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        state = GetMenuState(request.menu, ID_TRAY_NEW_FRAME, MF_BYCOMMAND);
        return 0;
    });
    SendMessageW(controller->GetSafeHwnd(), WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONUP);
    EXPECT_TRUE(state & MF_GRAYED);
    controller->GetFrame(3)->Close();
    win::test::PumpUntilIdle();
    ASSERT_EQ(controller->GetFrameCount(), kMostFrames - 1);
    SendMessageW(controller->GetSafeHwnd(), WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONUP);
    EXPECT_FALSE(state & MF_GRAYED);

    // The tray's New frame makes one; its Exit ends them all.
    SendMessageW(controller->GetSafeHwnd(), WM_COMMAND, ID_TRAY_NEW_FRAME, 0);
    EXPECT_EQ(controller->GetFrameCount(), kMostFrames);
    SendMessageW(controller->GetSafeHwnd(), WM_COMMAND, ID_TRAY_EXIT, 0);
    EXPECT_EQ(controller->GetFrameCount(), 0);
    NOTIFYICONDATAW icon{};
    EXPECT_FALSE(win::GetNotifyIcon(controller->GetSafeHwnd(), kTrayIconId, &icon));
}

TEST_F(Controller, aNameInUseIsUsedAgainAfterAClose)
{
    SetInt(VITRINE_SETTINGS, u"FrameWndCount", 3);
    Start();
    ASSERT_EQ(controller->GetFrameCount(), 3);
    controller->GetFrame(0)->Close();
    win::test::PumpUntilIdle();
    ASSERT_EQ(controller->GetFrameCount(), 2);
    Send(SLIDESHOW_NEW_FRAME);
    ASSERT_EQ(controller->GetFrameCount(), 3);
    EXPECT_EQ(controller->GetFrame(1)->GetName(), u"Frame3");
    EXPECT_EQ(controller->GetFrame(2)->GetName(), u"Frame3");
    EXPECT_EQ(TitleOf(controller->GetFrame(2)->GetSafeHwnd()), u"Lumio Vitrine 3");
}

TEST_F(Controller, aHandOverMakesAFrameOnTheFolderWritesItsWindowAndEmptiesFolder)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path + "/handed", 7, 9));
    Start();
    CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
    ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/handed").c_str()), ERROR_SUCCESS);
    Send(SLIDESHOW_HANDOVER);
    ASSERT_EQ(controller->GetFrameCount(), 2);
    const CTFrameWnd* made = controller->GetFrame(1);
    EXPECT_EQ(made->GetName(), u"Frame2");
    EXPECT_EQ(made->GetFolder(), W(scratch.path + "/handed"));
    EXPECT_EQ(made->CurrentList().size(), 3u);
    EXPECT_EQ(exchange.GetDWORD(u"HWND", 0), static_cast<DWORD>(reinterpret_cast<UINT_PTR>(made->GetSafeHwnd())));
    EXPECT_EQ(ExchangeText(u"Folder"), u"");

    // While a frame shows a dialog: a beep, no frame, Folder stays.
    exchange.DeleteValue(u"HWND");
    ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/handed").c_str()), ERROR_SUCCESS);
    const HWND first = controller->GetFrame(0)->GetSafeHwnd();
    Send(SLIDESHOW_DIALOG_OPENS, reinterpret_cast<LPARAM>(first));
    EXPECT_TRUE(controller->GetFrame(0)->IsMenuEnabled()) << "the frame with the dialog";
    EXPECT_FALSE(controller->GetFrame(1)->IsMenuEnabled()) << "the others";
    int beeps = win::MessageBeepCount();
    Send(SLIDESHOW_HANDOVER);
    EXPECT_EQ(controller->GetFrameCount(), 2);
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
    EXPECT_EQ(ExchangeText(u"Folder"), W(scratch.path + "/handed"));
    EXPECT_EQ(exchange.GetDWORD(u"HWND", 0), 0u);
    Send(SLIDESHOW_DIALOG_CLOSED, reinterpret_cast<LPARAM>(first));
    EXPECT_TRUE(controller->GetFrame(1)->IsMenuEnabled());

    // With sixteen frames: a beep, Folder stays, no HWND.
    for (int i = controller->GetFrameCount(); i < kMostFrames; ++i)
        Send(SLIDESHOW_NEW_FRAME);
    ASSERT_EQ(controller->GetFrameCount(), kMostFrames);
    beeps = win::MessageBeepCount();
    Send(SLIDESHOW_HANDOVER);
    EXPECT_EQ(controller->GetFrameCount(), kMostFrames);
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
    EXPECT_EQ(ExchangeText(u"Folder"), W(scratch.path + "/handed"));
    EXPECT_EQ(exchange.GetDWORD(u"HWND", 0), 0u);
}

TEST_F(Controller, aFrameWaitingForTheMainProgramShowsTheHandedOverFolder)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path + "/handed", 12, 13));
    App().LoadSettings();
    App().SetNoDefaultFolder(true);
    controller = std::make_unique<CHideWnd>(App());
    ASSERT_TRUE(controller->Create());
    win::test::PumpUntilIdle();
    CTFrameWnd* frame = controller->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->CurrentList().empty()) << "no folder of its own";
    EXPECT_TRUE(frame->GetCurrentPicture().IsNull());

    CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
    ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/handed").c_str()), ERROR_SUCCESS);
    HWND firstFrame = FindWindowW(u"Frame1", u"Lumio Vitrine 1");
    ASSERT_EQ(firstFrame, frame->GetSafeHwnd());
    SendMessageW(firstFrame, WM_SLIDESHOW, SLIDESHOW_HANDOVER, 0);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(App().GetNoDefaultFolder());
    EXPECT_EQ(frame->GetFolder(), W(scratch.path + "/handed"));
    ASSERT_EQ(frame->CurrentList().size(), 2u);
    // The frame shows the first picture (grey 120) in the middle of its area.
    const auto shown = win::test::LastLayeredUpdate(firstFrame);
    ASSERT_GT(shown.pixels.width, 0);
    const DWORD middle = shown.pixels.argb[static_cast<size_t>(shown.pixels.height / 2) * shown.pixels.width +
                                           shown.pixels.width / 2];
    EXPECT_EQ(middle & 0xFFFFFF, 0x787878u);
    {
        const win::test::Image& seen = shown.pixels;
        const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/vitrine";
        fs::create_directories(folder);
        EXPECT_TRUE(win::test::SavePng(seen, folder + "/handed-over-frame.png"));
    }
    EXPECT_EQ(ExchangeText(u"Folder"), W(scratch.path + "/handed")) << "the frame leaves Folder";
}

TEST_F(Controller, closingFrame1StoresItsPlaceAndTheLastCloseEndsTheProgram)
{
    Start();
    Send(SLIDESHOW_NEW_FRAME);
    ASSERT_EQ(controller->GetFrameCount(), 2);
    // The first run opens at the top right of the first work area.
    EXPECT_EQ(TopLeftOf(controller->GetFrame(0)), (POINT{1280 - 320 - 35, 35}));

    controller->GetFrame(1)->Close();
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"FrameWndCount", -1), static_cast<UINT>(-1))
        << "Frame2 stores nothing";
    controller->GetFrame(0)->Close();
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"FrameWndCount", -1), 1u);
    EXPECT_EQ(App().GetProfileString(u"Frame1", u"TopLeft", u"none"), CString(u"925,35"));
    EXPECT_EQ(controller->GetFrameCount(), 0);
    NOTIFYICONDATAW icon{};
    EXPECT_FALSE(win::GetNotifyIcon(controller->GetSafeHwnd(), kTrayIconId, &icon)) << "the tray icon went";
}

TEST_F(Controller, framesCascadeSnapAndStayOnTheWorkAreas)
{
    // A panel of 40 pixels at the bottom of the left screen.
    const RECT work{0, 0, 1280, 984};
    win::test::SetMonitorWorkArea(0, &work);
    SetInt(VITRINE_SETTINGS, u"FrameWndCount", 1);
    SetText(u"Frame1", u"TopLeft", "0,0");
    Start();
    for (int i = 0; i < 3; ++i)
        Send(SLIDESHOW_NEW_FRAME);
    EXPECT_EQ(Places(), (std::vector<POINT>{{0, 0}, {322, 0}, {644, 0}, {0, 242}}))
        << "the third new one starts a row at (10, 242) and snaps to the left side";
    RECT r{};
    GetWindowRect(controller->GetFrame(1)->GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 240);

    // Dragged near a side: 25 pixels snap, 31 do not; the bottom is the panel's top.
    CTFrameWnd* frame = controller->GetFrame(2);
    auto dropAt = [&](int x, int y) {
        MoveWindow(frame->GetSafeHwnd(), x, y, 320, 240, TRUE);
        SendMessageW(frame->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
        return TopLeftOf(frame);
    };
    EXPECT_EQ(dropAt(500, 25), (POINT{500, 0}));
    EXPECT_EQ(dropAt(500, 31), (POINT{500, 31}));
    EXPECT_EQ(dropAt(500, 984 - 240 - 20), (POINT{500, 984 - 240}));
    EXPECT_EQ(dropAt(25, 400), (POINT{0, 400}));
    // Across the two screens: no snap.
    EXPECT_EQ(dropAt(1270, 400), (POINT{1270, 400}));
    // Near the second screen's top left corner.
    EXPECT_EQ(dropAt(1300, 10), (POINT{1280, 0}));
}

TEST_F(Controller, aSavedPlaceOnAMonitorThatIsGoneOpensOnTheFirstWorkArea)
{
    SetInt(VITRINE_SETTINGS, u"FrameWndCount", 1);
    SetText(u"Frame1", u"TopLeft", "5000,3000");
    Start();
    ASSERT_EQ(controller->GetFrameCount(), 1);
    EXPECT_EQ(TopLeftOf(controller->GetFrame(0)), (POINT{0, 0}));
    controller.reset();
    // A text that does not parse counts as "10,10", which snaps to the corner.
    SetText(u"Frame1", u"TopLeft", ",40");
    Start();
    EXPECT_EQ(TopLeftOf(controller->GetFrame(0)), (POINT{0, 0}));
}

TEST_F(Controller, aFrameDraggedByThePointerFollowsItAndSnapsAfterwards)
{
    SetInt(VITRINE_SETTINGS, u"FrameWndCount", 1);
    SetText(u"Frame1", u"TopLeft", "400,300");
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    ASSERT_EQ(TopLeftOf(frame), (POINT{400, 300}));
    // Pressed in the middle (no button there), dragged up and left, let go.
    win::test::MouseMove(POINT{560, 420});
    win::test::PumpUntilIdle();
    win::test::MouseDown(POINT{560, 420});
    win::test::PumpUntilIdle();
    win::test::MouseMove(POINT{400, 340});
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{240, 220})) << "following the pointer";
    win::test::MouseMove(POINT{180, 140});
    win::test::MouseUp(POINT{180, 140});
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{20, 20}));
    // The pointer leaves; the hover timer notices and the frame snaps to the corner.
    win::test::MouseMove(POINT{1270, 1010});
    win::test::AdvanceClock(kHoverPeriodMs);
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{0, 0}));
    // The pointer's messages go to windows again.
    win::test::MouseMove(POINT{100, 100});
    win::test::PumpUntilIdle();
    EXPECT_TRUE(frame->IsHovered());
}

TEST_F(Controller, aDisplayChangeKeepsEachFrameOnTheWorkAreas)
{
    SetInt(VITRINE_SETTINGS, u"FrameWndCount", 1);
    SetText(u"Frame1", u"TopLeft", "900,100");
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    ASSERT_EQ(TopLeftOf(frame), (POINT{900, 100}));
    // A panel now takes the right 280 pixels of the left screen.
    const RECT work{0, 0, 1000, 1024};
    win::test::SetMonitorWorkArea(0, &work);
    SendMessageW(frame->GetSafeHwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{1000 - 320, 100})) << "moved left onto the work area";
    RECT r{};
    GetWindowRect(frame->GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_FALSE(frame->ButtonsShown());
}

TEST_F(Controller, aScreenChangeQtReportsReachesTheFramesWhichStayOnTheWorkAreas)
{
    SetInt(VITRINE_SETTINGS, u"FrameWndCount", 1);
    SetText(u"Frame1", u"TopLeft", "900,100");
    Start();
    ASSERT_TRUE(win::WatchDisplayChanges());
    CTFrameWnd* frame = controller->GetFrame(0);
    ASSERT_EQ(TopLeftOf(frame), (POINT{900, 100}));
    // Nothing moves before the screen says it changed.
    const RECT work{0, 0, 1000, 1024};
    win::test::SetMonitorWorkArea(0, &work);
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{900, 100}));
    ASSERT_TRUE(win::test::AnnounceScreenChange(0));
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{1000 - 320, 100})) << "moved left onto the work area";
    // The other screen's change is heard as well: a panel takes its right 260 pixels.
    const RECT right{1280, 0, 2300, 1024};
    win::test::SetMonitorWorkArea(0, nullptr);
    win::test::SetMonitorWorkArea(1, &right);
    SetWindowPos(frame->GetSafeHwnd(), nullptr, 2000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(TopLeftOf(frame), (POINT{2000, 100}));
    ASSERT_TRUE(win::test::AnnounceScreenChange(1));
    win::test::PumpUntilIdle();
    EXPECT_EQ(TopLeftOf(frame), (POINT{2300 - 320, 100})) << "kept beside the second screen's panel";
    win::test::SetMonitorWorkArea(1, nullptr);
}

TEST_F(Controller, theSessionManagersSaveRequestClosesTheFramesWhichStoreTheirPlace)
{
    Start();
    ASSERT_TRUE(win::WatchSessionEnd());
    ASSERT_EQ(controller->GetFrameCount(), 1);
    EXPECT_EQ(App().GetProfileString(u"Frame1", u"TopLeft", u"none"), CString(u"none"));
    ASSERT_TRUE(win::test::RequestSessionSave()) << "Qt's session manager";
    win::test::PumpUntilIdle();
    EXPECT_EQ(controller->GetFrameCount(), 0);
    EXPECT_EQ(App().GetProfileString(u"Frame1", u"TopLeft", u"none"), CString(u"925,35"));
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"FrameWndCount", -1), 1u);
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the program's loop is told to end";
}

TEST_F(Controller, viewAndBrowseStartTheQuickViewerWithThePicture)
{
    // The quick viewer lies where the main program's key says.
    const std::string install = scratch.path + "/install/";
    fs::create_directories(install);
    WriteText(install + "LumioGL12", "#!/bin/sh\n");
    ::chmod((install + "LumioGL12").c_str(), 0755);
    {
        CSettingsKey product(HKEY_LOCAL_MACHINE, VITRINE_PRODUCT_KEY);
        ASSERT_EQ(product.SetString(u"InstallDir", W(install).c_str()), ERROR_SUCCESS);
    }
    std::vector<std::vector<std::string>> started;
    const auto previous = win32::SetProgramStarter([&](const std::vector<std::string>& argv, const std::string&) {
        started.push_back(argv);
        return 0;
    });
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    const std::string picture = scratch.path + "/pictures/p1.png";
    frame->OnCommand(ID_FRAME_VIEW_OFFERED);
    frame->OnCommand(ID_FRAME_BROWSE_OFFERED);
    win32::SetProgramStarter(previous);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{install + "LumioGL12", picture}));
    EXPECT_EQ(started[1], (std::vector<std::string>{install + "LumioGL12", "/si", picture}));
    CSettingsKey product(HKEY_LOCAL_MACHINE, VITRINE_PRODUCT_KEY);
    product.DeleteValue(u"InstallDir");
    EXPECT_EQ(App().GetGlancePath(), u"");
}

TEST_F(Controller, theFramesMenuGreysWhatNeedsAPictureAndTogglesPause)
{
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    std::vector<UINT> states;
    std::u16string pauseText;
    UINT choose = 0;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        states.clear();
        for (UINT id : {ID_FRAME_VIEW_OFFERED, ID_FRAME_BROWSE_OFFERED, ID_FRAME_WALLPAPER, ID_FRAME_NEW})
            states.push_back(GetMenuState(request.menu, id, MF_BYCOMMAND));
        states.push_back(GetMenuState(request.menu, ID_FRAME_VIEW, MF_BYCOMMAND));
        WCHAR text[64] = {};
        GetMenuStringW(request.menu, ID_FRAME_PAUSE_PLAY, text, 64, MF_BYCOMMAND);
        pauseText = text;
        return static_cast<int>(choose);
    });
    frame->ShowContextMenu();
    ASSERT_EQ(states.size(), 5u);
    EXPECT_FALSE(states[0] & MF_GRAYED);
    EXPECT_FALSE(states[2] & MF_GRAYED);
    EXPECT_FALSE(states[3] & MF_GRAYED);
    EXPECT_EQ(states[4], static_cast<UINT>(-1)) << "the other View ids are removed";
    EXPECT_EQ(pauseText, u"&Pause");

    // Choosing Pause / Play toggles; the item then reads Play.
    choose = ID_FRAME_PAUSE_PLAY;
    frame->ShowContextMenu();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(frame->IsPaused());
    choose = 0;
    frame->ShowContextMenu();
    EXPECT_EQ(pauseText, u"&Play");

    // The shown picture deleted: View, Browse and the wallpaper are greyed.
    fs::remove(scratch.path + "/pictures/p1.png");
    frame->ShowContextMenu();
    EXPECT_TRUE(states[0] & MF_GRAYED);
    EXPECT_TRUE(states[1] & MF_GRAYED);
    EXPECT_TRUE(states[2] & MF_GRAYED);

    // While another frame shows a dialog there is no menu.
    states.clear();
    Send(SLIDESHOW_DIALOG_OPENS, 12345);
    frame->ShowContextMenu();
    EXPECT_TRUE(states.empty());
    Send(SLIDESHOW_DIALOG_CLOSED, 12345);
}

// ---- the wallpaper -------------------------------------------------------------

} // namespace controller_test

#include "Platform/win32/UserFolders.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

namespace controller_test {

namespace
{
std::string DesktopValue(const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    WCHAR text[300] = {};
    DWORD size = sizeof text - sizeof(WCHAR), type = 0;
    const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? N(text) : "<missing>";
}

class Wallpaper : public Controller
{
protected:
    void SetUp() override
    {
        Controller::SetUp();
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Control Panel\\desktop");
        bmp = win32::UserDataDir() + "/Vor Systems/Lumio/Vor Wallpaper.bmp";
        fs::remove(bmp);
        previousSetter = win::SetWallpaperSetter([this](const std::u16string& path) {
            given.push_back(N(path));
            return desktopTakesIt;
        });
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            said.push_back(N(request.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetWallpaperSetter(previousSetter);
        win::SetMessageBoxAnswerer(previousAnswerer);
        fs::remove(bmp);
        Controller::TearDown();
    }
    std::string bmp;
    std::vector<std::string> given;
    std::vector<std::string> said;
    bool desktopTakesIt = true;
    win::WallpaperSetter previousSetter;
    win::MessageBoxAnswerer previousAnswerer;
};
} // namespace

TEST_F(Wallpaper, theShownPictureFittedToTheScreenBecomesTheDesktopsWallpaper)
{
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    ASSERT_EQ(frame->GetCurrentIndex(), 0);
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, ID_FRAME_WALLPAPER, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_EQ(given, std::vector<std::string>{bmp});
    EXPECT_EQ(DesktopValue(u"Wallpaper"), bmp);
    // The 40 x 30 picture in grey 10, fitted to the screen keeping its proportions, as ImageMagick reads it.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(sw, 0);
    const double factor = std::min(sw / 40.0, sh / 30.0);
    const std::string size = std::to_string(int(40 * factor + 0.5)) + " " + std::to_string(int(30 * factor + 0.5));
    EXPECT_EQ(Output("identify -format '%w %h %[fx:int(255*p{20,20}.r+0.5)]' '" + bmp + "' 2>&1"), size + " 10");
    EXPECT_EQ(frame->GetCurrentIndex(), 0) << "the frame goes on with its picture";
}

TEST_F(Wallpaper, aDesktopThatRefusesIsToldAndNothingIsDoneWithoutAPicture)
{
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    desktopTakesIt = false;
    frame->OnCommand(ID_FRAME_WALLPAPER);
    win::test::PumpUntilIdle();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "The wallpaper could not be set. The desktop may not offer to change it.");
    EXPECT_EQ(DesktopValue(u"Wallpaper"), "<missing>");
    EXPECT_TRUE(IsWindow(frame->GetSafeHwnd()));

    // An empty frame asks nothing of the desktop (no putting back of an older wallpaper).
    desktopTakesIt = true;
    given.clear();
    said.clear();
    ASSERT_TRUE(frame->SetFolderOptions(W(scratch.path + "/empty"), true, true));
    ASSERT_TRUE(frame->CurrentList().empty());
    frame->OnCommand(ID_FRAME_WALLPAPER);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(given.empty());
    EXPECT_TRUE(said.empty());
}

// ---- the options dialog ------------------------------------------------------

} // namespace controller_test

#include "Platform/windows/CommonControls.h"
#include "Products/Vitrine/OptionsDlg.h"

namespace controller_test {

namespace
{
std::u16string DialogText(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

void Slide(HWND dialog, int id, int position)
{
    const HWND slider = GetDlgItem(dialog, id);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider));
}

void Tick(HWND dialog, int id, bool on)
{
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The entries of a drop-down list of the dialog.
std::vector<std::u16string> Entries(HWND dialog, int id)
{
    std::vector<std::u16string> out;
    const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        WCHAR text[64] = {};
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}
} // namespace

TEST(OptionsDuration, positionsAreSecondsUpToSixtyThenMinutes)
{
    struct Row
    {
        int position;
        int seconds;
    };
    for (const Row row : {Row{1, 1}, Row{59, 59}, Row{60, 60}, Row{61, 120}, Row{74, 900}})
    {
        EXPECT_EQ(vitrine::SliderPosToSeconds(row.position), row.seconds) << row.position;
        EXPECT_EQ(vitrine::SecondsToSliderPos(row.seconds), row.position) << row.seconds;
    }
    EXPECT_EQ(vitrine::SecondsToSliderPos(90), 60) << "61 to 119 seconds open at 60";
    EXPECT_EQ(vitrine::SecondsToSliderPos(119), 60);
    EXPECT_EQ(vitrine::SecondsToSliderPos(1800), 89) << "past the slider's end";
}

TEST_F(Controller, optionsShowTheDurationInWordsAndOkStoresWhatTheSliderSays)
{
    SetInt(VITRINE_SETTINGS, u"SlideDuration", 90);
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    ASSERT_EQ(frame->GetSlideSeconds(), 90);
    vitrine::COptionsDlg dialog(*frame, *controller, App());
    ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
    const HWND h = dialog.GetSafeHwnd();
    EXPECT_EQ(TitleOf(h), u"Lumio Vitrine Options") << "found by a second start by this title";
    EXPECT_EQ(SendDlgItemMessageW(h, vitrine::IDC_OPTIONS_DURATION, TBM_GETPOS, 0, 0), 60);
    EXPECT_EQ(DialogText(h, vitrine::IDC_OPTIONS_DURATION_TEXT), u"1 minute");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, vitrine::IDC_OPTIONS_SLIDE_TO_ALL))) << "one frame only";
    EXPECT_FALSE(IsWindowEnabled(frame->GetSafeHwnd())) << "the frame waits for the dialog";
    EXPECT_TRUE(frame->IsPaused());
    using Texts = std::vector<std::u16string>;
    EXPECT_EQ(Entries(h, vitrine::IDC_OPTIONS_SEQUENCE), (Texts{u"In folder order", u"At random"}));
    EXPECT_EQ(Entries(h, vitrine::IDC_OPTIONS_TRANSITION), (Texts{u"None", u"Slide", u"Fade"}));
    EXPECT_EQ(Entries(h, vitrine::IDC_OPTIONS_SIZE), (Texts{u"Small", u"Medium", u"Large"}));
    struct Row
    {
        int position;
        const char16_t* words;
    };
    for (const Row row : {Row{1, u"1 second"}, Row{2, u"2 seconds"}, Row{61, u"2 minutes"}, Row{74, u"15 minutes"},
                          Row{60, u"1 minute"}})
    {
        Slide(h, vitrine::IDC_OPTIONS_DURATION, row.position);
        EXPECT_EQ(DialogText(h, vitrine::IDC_OPTIONS_DURATION_TEXT), row.words);
    }
    SendMessageW(h, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(frame->GetSlideSeconds(), 60) << "90 seconds opened at one minute";
    EXPECT_TRUE(IsWindowEnabled(frame->GetSafeHwnd()));
    EXPECT_FALSE(frame->IsPaused()) << "the frame's own pause state again";
    dialog.DestroyWindow();
}

TEST_F(Controller, aSecondStartBringsTheOpenOptionsDialogForwardAndFlashesIt)
{
    // This process plays the running copy: it holds the mutex and shows the dialog.
    Start();
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, VITRINE_MUTEX);
    ASSERT_NE(mutex, nullptr);
    // Released also when a check below stops the test: later starts must find it free.
    struct Release
    {
        HANDLE held;
        ~Release()
        {
            ReleaseMutex(held);
            CloseHandle(held);
        }
    } release{mutex};
    CTFrameWnd* frame = controller->GetFrame(0);
    vitrine::COptionsDlg dialog(*frame, *controller, App());
    ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
    const HWND h = dialog.GetSafeHwnd();
    SetForegroundWindow(controller->GetSafeHwnd());
    win::test::PumpUntilIdle();
    ASSERT_NE(GetForegroundWindow(), h);
    const int flashes = win::FlashCount(h);
    const pid_t second = win::test::SpawnProgram(kBin + "/LumioVT12", {});
    ASSERT_GT(second, 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return win::FlashCount(h) > flashes; }, 30000))
        << "the second start found the dialog by its title";
    EXPECT_EQ(GetForegroundWindow(), h);
    EXPECT_EQ(win::test::WaitForProgram(second, 30000), 0) << "the second start ends at once";
    dialog.DestroyWindow();
}

TEST_F(Controller, optionsOkAppliesToOneFrameOrTheTickedPartsToAll)
{
    Start();
    Send(SLIDESHOW_NEW_FRAME);
    ASSERT_EQ(controller->GetFrameCount(), 2);
    CTFrameWnd* first = controller->GetFrame(0);
    CTFrameWnd* second = controller->GetFrame(1);
    {
        vitrine::COptionsDlg dialog(*first, *controller, App());
        ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
        const HWND h = dialog.GetSafeHwnd();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, vitrine::IDC_OPTIONS_SLIDE_TO_ALL)));
        Slide(h, vitrine::IDC_OPTIONS_DURATION, 5);
        Slide(h, vitrine::IDC_OPTIONS_OPACITY, 50);
        Tick(h, vitrine::IDC_OPTIONS_SLIDE_TO_ALL, true);
        SendMessageW(h, WM_COMMAND, IDOK, 0);
        dialog.DestroyWindow();
    }
    EXPECT_EQ(first->GetSlideSeconds(), 5);
    EXPECT_EQ(second->GetSlideSeconds(), 5) << "the slide settings went to every frame";
    EXPECT_EQ(first->GetOpacity(), 50);
    EXPECT_EQ(second->GetOpacity(), 95) << "the look only to this frame";
    {
        vitrine::COptionsDlg dialog(*first, *controller, App());
        ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
        const HWND h = dialog.GetSafeHwnd();
        Slide(h, vitrine::IDC_OPTIONS_DURATION, 7);
        Slide(h, vitrine::IDC_OPTIONS_OPACITY, 60);
        Tick(h, vitrine::IDC_OPTIONS_LOOK_TO_ALL, true);
        SendDlgItemMessageW(h, vitrine::IDC_OPTIONS_SIZE, CB_SETCURSEL, 0, 0);
        SendMessageW(h, WM_COMMAND, IDOK, 0);
        dialog.DestroyWindow();
    }
    EXPECT_EQ(first->GetSlideSeconds(), 7);
    EXPECT_EQ(second->GetSlideSeconds(), 5);
    EXPECT_EQ(second->GetOpacity(), 60);
    EXPECT_EQ(second->GetSizeClass(), 0);
    RECT r{};
    GetWindowRect(second->GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 213);
    EXPECT_EQ(r.bottom - r.top, 159);
}

TEST_F(Controller, optionsPreviewTheOpacityAndCancelBringsItBack)
{
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    const HWND window = frame->GetSafeHwnd();
    ASSERT_EQ(win::test::LastLayeredUpdate(window).constantAlpha, 95 * 255 / 100);
    vitrine::COptionsDlg dialog(*frame, *controller, App());
    ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
    const HWND h = dialog.GetSafeHwnd();
    Slide(h, vitrine::IDC_OPTIONS_OPACITY, 40);
    EXPECT_EQ(DialogText(h, vitrine::IDC_OPTIONS_OPACITY_TEXT), u"40%");
    EXPECT_EQ(win::test::LastLayeredUpdate(window).constantAlpha, 40 * 255 / 100) << "shown at once";
    SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(win::test::LastLayeredUpdate(window).constantAlpha, 95 * 255 / 100);
    EXPECT_EQ(frame->GetOpacity(), 95);
    EXPECT_TRUE(IsWindowEnabled(window));
    dialog.DestroyWindow();
}

TEST_F(Controller, saveAsDefaultStoresTheSettingsAfterAYes)
{
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    int asked = 0, answer = IDNO;
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& request) {
        ++asked;
        EXPECT_EQ(request.caption, u"Lumio Vitrine");
        return answer;
    });
    vitrine::COptionsDlg dialog(*frame, *controller, App());
    ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
    const HWND h = dialog.GetSafeHwnd();
    Slide(h, vitrine::IDC_OPTIONS_OPACITY, 70);
    Slide(h, vitrine::IDC_OPTIONS_DURATION, 62);
    SendDlgItemMessageW(h, vitrine::IDC_OPTIONS_TRANSITION, CB_SETCURSEL, TRANSITION_FADE, 0);
    SendDlgItemMessageW(h, vitrine::IDC_OPTIONS_SIZE, CB_SETCURSEL, FRAME_LARGE, 0);
    SetDlgItemTextW(h, vitrine::IDC_OPTIONS_FOLDER, u"/pictures/elsewhere");
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(vitrine::IDC_OPTIONS_SAVE_DEFAULT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(h, vitrine::IDC_OPTIONS_SAVE_DEFAULT)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"FrameOpacity", -1), static_cast<UINT>(-1)) << "No stores nothing";

    answer = IDYES;
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(vitrine::IDC_OPTIONS_SAVE_DEFAULT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(h, vitrine::IDC_OPTIONS_SAVE_DEFAULT)));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"FrameOpacity", -1), 70u);
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"SlideDuration", -1), 180u) << "position 62 is 3 minutes";
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"Transition", -1), static_cast<UINT>(TRANSITION_FADE));
    EXPECT_EQ(App().GetProfileInt(VITRINE_SETTINGS, u"FrameSize", -1), static_cast<UINT>(FRAME_LARGE));
    EXPECT_EQ(App().GetProfileString(VITRINE_SETTINGS, u"ImageFolder", u""), CString(u"/pictures/elsewhere"));
    EXPECT_EQ(App().GetProfileString(VITRINE_SETTINGS, u"StyleName", u""), CString(frame->GetStyle()->name.c_str()));
    EXPECT_EQ(App().Settings().frameOpacity, 70);
    EXPECT_EQ(frame->GetOpacity(), 95) << "the frame itself does not change";
    EXPECT_TRUE(IsWindow(h)) << "the dialog stays open";
    win::SetMessageBoxAnswerer(previous);
    SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    dialog.DestroyWindow();
}

// ---- the about box and the options' help -------------------------------------------------------------

} // namespace controller_test

#include "Common/ui/AboutBox.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Vitrine/OptionsDlg.h"

#include <functional>

namespace controller_test {

namespace
{
// Runs an action from whichever message loop takes its posted message next:
// a modal dialog's loop, when one runs by then.
class LoopAction
{
public:
    explicit LoopAction(std::function<void()> run) : action(std::move(run))
    {
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m == WM_APP)
                    if (auto* self = reinterpret_cast<LoopAction*>(GetWindowLongPtrW(h, GWLP_USERDATA)))
                    {
                        self->action();
                        self->ran = true;
                        return 0;
                    }
                return DefWindowProcW(h, m, w, l);
            };
            wc.lpszClassName = u"VitrineTestLoopAction";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        window = CreateWindowExW(0, u"VitrineTestLoopAction", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~LoopAction() { DestroyWindow(window); }
    LoopAction(const LoopAction&) = delete;
    LoopAction& operator=(const LoopAction&) = delete;
    void Post() { PostMessageW(window, WM_APP, 0, 0); }
    bool ran = false;

private:
    std::function<void()> action;
    HWND window = nullptr;
};

HWND OwnerOf(HWND hwnd) { return GetWindow(hwnd, GW_OWNER); }
} // namespace

TEST_F(Controller, aFramesAboutBoxIsFoundByItsTitleAndBroughtForwardByAHandOver)
{
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    HWND box = nullptr;
    std::u16string title, product;
    int kind = -1, framesDuring = 0, beepsDuring = 0, flashes = 0;
    bool openDuring = false, otherMenuEnabled = true;
    LoopAction during([&] {
        box = App().FindAboutDialog();
        ASSERT_NE(box, nullptr);
        title = TitleOf(box);
        product = DialogText(box, 6602);
        kind = controller->GetOpenDialogKind();
        openDuring = controller->IsDialogOpen();
        EXPECT_EQ(OwnerOf(box), frame->GetSafeHwnd());
        const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/vitrine";
        fs::create_directories(folder);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(box), folder + "/about-box.png"));
        // A hand-over now beeps, makes no frame and flashes the box.
        const int beeps = win::MessageBeepCount();
        SendMessageW(controller->GetSafeHwnd(), WM_SLIDESHOW, SLIDESHOW_NEW_FRAME, 0);
        beepsDuring = win::MessageBeepCount() - beeps;
        framesDuring = controller->GetFrameCount();
        flashes = win::FlashCount(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    // A second frame whose menu the box disables meanwhile.
    Send(SLIDESHOW_NEW_FRAME);
    ASSERT_EQ(controller->GetFrameCount(), 2);
    CTFrameWnd* other = controller->GetFrame(1);
    LoopAction watchOther([&] { otherMenuEnabled = other->IsMenuEnabled(); });
    PostMessageW(frame->GetSafeHwnd(), WM_COMMAND, ID_FRAME_ABOUT, 0);
    watchOther.Post();
    during.Post();
    win::test::PumpUntilIdle();
    ASSERT_TRUE(during.ran);
    EXPECT_EQ(title, u"About Lumio Vitrine") << "text 149, which a second start looks for";
    EXPECT_EQ(product, u"Lumio Vitrine");
    EXPECT_EQ(kind, DIALOG_ABOUT);
    EXPECT_TRUE(openDuring);
    EXPECT_FALSE(otherMenuEnabled);
    EXPECT_EQ(beepsDuring, 1);
    EXPECT_EQ(framesDuring, 2);
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(App().FindAboutDialog(), nullptr);
    EXPECT_EQ(controller->GetOpenDialogKind(), DIALOG_NONE);
    EXPECT_FALSE(controller->IsDialogOpen());
    EXPECT_TRUE(other->IsMenuEnabled());
}

TEST_F(Controller, theTraysAboutBoxKeepsTheKindAtNoneAndTheEndClosesIt)
{
    Start();
    HWND box = nullptr;
    int kind = -1;
    bool openDuring = false;
    LoopAction during([&] {
        box = App().FindAboutDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(OwnerOf(box), controller->GetSafeHwnd());
        kind = controller->GetOpenDialogKind();
        openDuring = controller->IsDialogOpen();
        // The program ends while the box is open: the box goes, then the frames.
        controller->Destroy();
        EXPECT_EQ(controller->GetFrameCount(), 1) << "the frames wait for the box to close";
    });
    PostMessageW(controller->GetSafeHwnd(), WM_COMMAND, ID_TRAY_ABOUT, 0);
    during.Post();
    win::test::PumpUntilIdle();
    ASSERT_TRUE(during.ran);
    EXPECT_EQ(kind, DIALOG_NONE) << "the controller's own box";
    EXPECT_TRUE(openDuring);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(controller->GetFrameCount(), 0);
}

TEST_F(Controller, optionsHelpOpensTheTopicAndF1TheControlsPopUpHelp)
{
    struct Call
    {
        HWND caller;
        std::u16string file;
        UINT command;
        std::vector<DWORD> pairs;
        DWORD_PTR data;
    };
    static std::vector<Call> calls;
    calls.clear();
    const auto previous = win::SetHtmlHelpHandler([](HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
        Call c{caller, file ? file : u"", command, {}, data};
        if (command == HH_TP_HELP_WM_HELP)
            for (auto* p = reinterpret_cast<const DWORD*>(data); p[0] || p[1]; p += 2)
                c.pairs.insert(c.pairs.end(), {p[0], p[1]});
        calls.push_back(c);
        return caller;
    });
    Start();
    CTFrameWnd* frame = controller->GetFrame(0);
    vitrine::COptionsDlg dialog(*frame, *controller, App());
    ASSERT_TRUE(dialog.Create(vitrine::IDD_VITRINE_OPTIONS));
    const HWND h = dialog.GetSafeHwnd();
    const HWND durationSlider = GetDlgItem(h, vitrine::IDC_OPTIONS_DURATION);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(vitrine::IDC_OPTIONS_HELP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(h, vitrine::IDC_OPTIONS_HELP)));
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = vitrine::IDC_OPTIONS_DURATION;
    info.hItemHandle = GetDlgItem(h, vitrine::IDC_OPTIONS_DURATION);
    SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    info.iContextType = HELPINFO_MENUITEM;
    SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    win::SetHtmlHelpHandler(previous);
    SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    dialog.DestroyWindow();
    ASSERT_EQ(calls.size(), 2u) << "a menu's help request opens nothing";
    EXPECT_EQ(calls[0].caller, h);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, 11980u);
    EXPECT_EQ(N(calls[0].file), kBin + "/Lumio12.chm");
    EXPECT_EQ(calls[1].caller, durationSlider);
    EXPECT_EQ(calls[1].command, static_cast<UINT>(HH_TP_HELP_WM_HELP));
    ASSERT_EQ(calls[1].pairs.size(), 28u) << "fourteen controls";
    DWORD durationTopic = 0;
    for (std::size_t i = 0; i < calls[1].pairs.size(); i += 2)
        if (calls[1].pairs[i] == vitrine::IDC_OPTIONS_DURATION)
            durationTopic = calls[1].pairs[i + 1];
    EXPECT_EQ(durationTopic, 11984u);
}

} // namespace controller_test
