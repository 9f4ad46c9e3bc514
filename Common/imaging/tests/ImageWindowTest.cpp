// The image window over pictures of the page-test decoder, offscreen: its
// tool bar from the main program's texts, paging through files and pages, the
// zoom steps, fitting, full screen, and the owner disabled while it is open.
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/ImageWindow.h"
#include "ImageTestSupport.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/TestHarness.h"

#include <atomic>
#include <filesystem>

namespace image_window_test {

using namespace imagetest;

namespace
{
// A top-level window standing for the list that opens the image window.
class OwnerWnd : public CWnd
{
public:
    OwnerWnd()
    {
        CreateEx(0, AfxRegisterWndClass(0), u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                 nullptr);
    }
    ~OwnerWnd() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
};

class AnImageWindow : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        win::test::InitGui();
        static HINSTANCE texts = win::LoadResourceModule(LUMIO_MAIN_RESOURCES);
        ASSERT_NE(texts, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts);
        owner = std::make_unique<OwnerWnd>();
    }
    void TearDown() override
    {
        if (frame && IsWindow(frameWindow))
            ::DestroyWindow(frameWindow);
        win::test::PumpUntilIdle();
        owner.reset();
        AfxSetResourceHandle(previous);
        PagesTest::TearDown();
    }

    // The window over `paths`, its first picture decoded.
    void Open(const std::vector<std::u16string>& paths)
    {
        frame = OpenImageWindow(owner.get(), 1.0, paths);
        ASSERT_NE(frame, nullptr);
        frameWindow = frame->GetSafeHwnd();
        WaitDecoded();
    }
    void WaitDecoded()
    {
        ASSERT_TRUE(win::test::PumpUntil(
            [&] {
                Image* image = View().GetImage();
                return image && image->IsComplete() && !View().GetImageView()->IsDecoding();
            },
            10000));
    }
    CImageViewWnd2& View() { return *frame->GetViewWnd(); }
    void Key(UINT key)
    {
        ::SendMessageW(frameWindow, WM_KEYDOWN, key, 0);
        win::test::PumpUntilIdle();
    }
    std::string Title()
    {
        WCHAR text[400] = {};
        GetWindowTextW(frameWindow, text, 400);
        return win32::Utf16ToUtf8(text);
    }
    bool ButtonEnabled(UINT command) { return frame->GetToolBar().IsButtonEnabled(int(command)) != FALSE; }

    HINSTANCE previous = nullptr;
    std::unique_ptr<OwnerWnd> owner;
    CImageViewFrame* frame = nullptr;
    HWND frameWindow = nullptr;
};

TEST(NearestZoomStep, findsTheClosestStepTheFirstOfTwoAndOnOlderSystemsOnlyUpTo1000)
{
    struct Case
    {
        int percent;
        DWORD platform;
        int step;
    } cases[] = {
        {100, 2, 7}, {12, 2, 1}, {125, 2, 7}, {1, 2, 0}, {20000, 2, 19}, {20000, 1, 13}, {1250, 2, 13}, {1300, 2, 14},
        {1300, 1, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestZoomStep(c.percent, c.platform), c.step) << c.percent << " on " << c.platform;
    EXPECT_EQ(kImageWindowZoomSteps[NearestZoomStep(20000)], 10000); // this system counts as the NT family
}

TEST_F(AnImageWindow, loadsItsToolBarDisablesItsOwnerAndGivesItBackOnClose)
{
    Open({PagesFile(60, 40, 1)});
    EXPECT_TRUE(IsWindowVisible(frameWindow));
    EXPECT_FALSE(IsWindowEnabled(owner->GetSafeHwnd()));
    EXPECT_EQ(GetWindowLongW(frameWindow, GWL_STYLE) & WS_MINIMIZEBOX, 0);
    imaging::CLumioToolBar& bar = frame->GetToolBar();
    ASSERT_EQ(bar.GetButtonCount(), 9);
    const UINT ids[9] = {ID_IMAGEWND_PREVIOUS_FILE, ID_IMAGEWND_NEXT_FILE, 0, ID_IMAGEWND_PREVIOUS_PAGE,
                         ID_IMAGEWND_NEXT_PAGE, 0, ID_IMAGEWND_ZOOM_IN, ID_IMAGEWND_ZOOM_OUT,
                         ID_IMAGEWND_ACTUAL_SIZE};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
    // The bar takes the top 30 pixels, the view the rest.
    RECT client{}, barRect{}, viewRect{};
    GetClientRect(frameWindow, &client);
    GetWindowRect(bar.GetSafeHwnd(), &barRect);
    GetWindowRect(View().GetSafeHwnd(), &viewRect);
    EXPECT_EQ(barRect.bottom - barRect.top, 30);
    EXPECT_EQ(barRect.right - barRect.left, client.right);
    EXPECT_EQ(viewRect.top, barRect.bottom);
    EXPECT_EQ(viewRect.bottom - viewRect.top, client.bottom - 30);
    EXPECT_EQ(GetDlgCtrlID(View().GetSafeHwnd()), int(IDC_IMAGEWND_VIEW));
    // The 60 x 40 picture at 100 %: the view holds it whole (the width at least 200 with the frame).
    EXPECT_EQ(viewRect.bottom - viewRect.top, 40);
    // No decoder of the plug-in manager knows the test format: its name is "unknown".
    EXPECT_EQ(Title(), "Lumio - p.tpg (60x40x24b unknown) @ 100%");
    win::test::SavePng(win::test::RenderWindow(frameWindow),
                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/image-window.png");

    // A double click in the picture closes the window and gives the owner back.
    SendMessageW(View().GetImageView()->GetWindow(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(frameWindow); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(owner->GetSafeHwnd()));
    frame = nullptr;
}

TEST_F(AnImageWindow, isNotOpenedForFoldersOnly)
{
    const std::string sub = folder.File("sub");
    std::filesystem::create_directory(sub);
    EXPECT_EQ(OpenImageWindow(owner.get(), 1.0, {Wide(sub), Wide(folder.path)}), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner->GetSafeHwnd()));
}

TEST_F(AnImageWindow, stepsThroughItsFilesWrappingOnlyWithSpaceAndBackspace)
{
    const std::vector<std::u16string> files = {PagesFile(30, 20, 1, 24, "a.tpg"), PagesFile(40, 20, 1, 24, "b.tpg"),
                                               PagesFile(50, 20, 1, 24, "c.tpg")};
    Open(files);
    EXPECT_FALSE(ButtonEnabled(ID_IMAGEWND_PREVIOUS_FILE));
    EXPECT_TRUE(ButtonEnabled(ID_IMAGEWND_NEXT_FILE));
    struct Step
    {
        UINT key;
        int index;
    } steps[] = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_SPACE, 0}, {VK_BACK, 2}, {VK_BACK, 1}};
    for (const Step& s : steps)
    {
        Key(s.key);
        EXPECT_EQ(View().GetFileIndex(), s.index) << s.key;
        EXPECT_EQ(View().GetCurrentPath(), files[size_t(s.index)]) << s.key;
        WaitDecoded();
        EXPECT_EQ(View().GetImage()->GetOriginalWidth(0), 30 + 10 * s.index);
        EXPECT_EQ(ButtonEnabled(ID_IMAGEWND_PREVIOUS_FILE), s.index > 0) << s.key;
        EXPECT_EQ(ButtonEnabled(ID_IMAGEWND_NEXT_FILE), s.index < 2) << s.key;
    }
    // The buttons step as the arrows do.
    SendMessageW(frameWindow, WM_COMMAND, ID_IMAGEWND_NEXT_FILE, 0);
    EXPECT_EQ(View().GetFileIndex(), 2);
}

TEST_F(AnImageWindow, zoomsByItsStepsAndStopsAtBothEnds)
{
    Open({PagesFile(80, 60, 1)});
    struct Case
    {
        int from;
        UINT command;
        int to;
    } cases[] = {
        {15, ID_IMAGEWND_ZOOM_OUT, 10},     {10, ID_IMAGEWND_ZOOM_OUT, 5},    {5, ID_IMAGEWND_ZOOM_OUT, 5},
        {10000, ID_IMAGEWND_ZOOM_IN, 10000}, {100, ID_IMAGEWND_ZOOM_IN, 150}, {120, ID_IMAGEWND_ZOOM_IN, 150},
        {120, ID_IMAGEWND_ZOOM_OUT, 100},    {250, ID_IMAGEWND_ACTUAL_SIZE, 100},
    };
    for (const Case& c : cases)
    {
        View().SetZoomPercent(c.from);
        SendMessageW(frameWindow, WM_COMMAND, c.command, 0);
        EXPECT_EQ(View().GetZoomPercent(), c.to) << c.from << " " << c.command;
        EXPECT_DOUBLE_EQ(View().GetImageView()->GetZoom(), c.to / 100.0) << c.from << " " << c.command;
        EXPECT_EQ(kImageWindowZoomSteps[View().GetZoomStep()], c.to);
        const std::string tail = " @ " + std::to_string(c.to) + "%";
        EXPECT_EQ(Title().substr(Title().size() - tail.size()), tail) << Title();
    }
    // The keys: + and - on the pad and the main keys, 8 and * for 100 %.
    View().SetZoomPercent(100);
    Key(VK_ADD);
    EXPECT_EQ(View().GetZoomPercent(), 150);
    Key(VK_OEM_MINUS);
    EXPECT_EQ(View().GetZoomPercent(), 100);
    Key(VK_SUBTRACT);
    EXPECT_EQ(View().GetZoomPercent(), 70);
    Key('8');
    EXPECT_EQ(View().GetZoomPercent(), 100);
    Key(VK_OEM_PLUS);
    Key(VK_MULTIPLY);
    EXPECT_EQ(View().GetZoomPercent(), 100);

    // Fit to screen fills the work area's height or width, whichever is closer.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    SendMessageW(View().GetSafeHwnd(), WM_COMMAND, ID_IMAGEWND_FIT_TO_SCREEN, 0);
    const int bx = GetSystemMetrics(SM_CXSIZEFRAME), by = GetSystemMetrics(SM_CYSIZEFRAME);
    const int expected = std::min((work.right - work.left - 4 * bx) * 100 / 80,
                                  (work.bottom - work.top - 4 * by - GetSystemMetrics(SM_CYCAPTION)) * 100 / 60);
    EXPECT_EQ(View().GetZoomPercent(), std::min(expected, 10000));
}

TEST_F(AnImageWindow, sizesItselfToThePictureWithinTheWorkAreaCountingAtMost32000Pixels)
{
    Open({PagesFile(400, 100, 1)});
    View().SetZoomPercent(50);
    View().FitWindow();
    RECT client{};
    GetClientRect(frameWindow, &client);
    EXPECT_EQ(client.bottom, 50 + 30);
    EXPECT_EQ(client.right, 200);
    // Centred on where it was, inside the work area.
    RECT work{}, outer{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(frameWindow, &outer);
    EXPECT_GE(outer.left, work.left);
    EXPECT_LE(outer.right, work.right);
    // Enlarged past the work area: as large as the work area.
    View().SetZoomPercent(5000);
    View().FitWindow();
    GetWindowRect(frameWindow, &outer);
    EXPECT_EQ(outer.right - outer.left, work.right - work.left);
    EXPECT_EQ(outer.bottom - outer.top, work.bottom - work.top);
    EXPECT_EQ(outer.left, work.left);
    EXPECT_EQ(outer.top, work.top);
    // 400 pixels at 10000 % count as 32000, 100 as 10000.
    View().SetZoomPercent(10000);
    EXPECT_EQ(View().GetFittedPictureSize().cx, 32000);
    EXPECT_EQ(View().GetFittedPictureSize().cy, 10000);
    // Maximised, the window keeps its size.
    ShowWindow(frameWindow, SW_MAXIMIZE);
    win::test::PumpUntilIdle();
    GetWindowRect(frameWindow, &work);
    View().SetZoomPercent(5);
    View().FitWindow();
    GetWindowRect(frameWindow, &outer);
    EXPECT_EQ(outer.right - outer.left, work.right - work.left);
}

TEST_F(AnImageWindow, pagesThroughADocumentAtActualSizeAndCountsItsPages)
{
    controls.Set(PAGES_DOCUMENT, 1);
    Open({PagesFile(60, 40, 3)});
    EXPECT_TRUE(View().HasNavigablePages());
    EXPECT_NE(Title().find(" [1/3] @ 100%"), std::string::npos) << Title();
    EXPECT_FALSE(ButtonEnabled(ID_IMAGEWND_PREVIOUS_PAGE));
    EXPECT_TRUE(ButtonEnabled(ID_IMAGEWND_NEXT_PAGE));
    View().SetZoomPercent(300);
    Key(VK_NEXT);
    EXPECT_EQ(View().GetCurrentPage(), 1);
    // A page change shows the page at 100 %, scrolled to its corner.
    EXPECT_EQ(View().GetZoomPercent(), 100);
    EXPECT_NE(Title().find(" [2/3] @ 100%"), std::string::npos) << Title();
    EXPECT_TRUE(ButtonEnabled(ID_IMAGEWND_PREVIOUS_PAGE));
    ASSERT_TRUE(win::test::PumpUntil(
        [&] { return View().GetImage()->IsPageDecoded(1) && !View().GetImageView()->IsDecoding(); }, 10000));
    EXPECT_EQ(FirstWrongTestPixel(*View().GetImage()->GetPageDIB(1), 1, 24), "");
    Key(VK_NEXT);
    EXPECT_EQ(View().GetCurrentPage(), 2);
    EXPECT_FALSE(ButtonEnabled(ID_IMAGEWND_NEXT_PAGE));
    Key(VK_NEXT); // past the last: nothing
    EXPECT_EQ(View().GetCurrentPage(), 2);
    SendMessageW(View().GetSafeHwnd(), WM_COMMAND, ID_IMAGEWND_VIEW_FIRST_PAGE, 0);
    EXPECT_EQ(View().GetCurrentPage(), 0);
    SendMessageW(View().GetSafeHwnd(), WM_COMMAND, ID_IMAGEWND_VIEW_LAST_PAGE, 0);
    EXPECT_EQ(View().GetCurrentPage(), 2);
    Key(VK_PRIOR);
    EXPECT_EQ(View().GetCurrentPage(), 1);
}

TEST_F(AnImageWindow, showsNoPageCounterAndNoPageCommandsForAnAnimation)
{
    Open({PagesFile(60, 40, 3)});
    EXPECT_TRUE(View().GetImage()->IsMultiPage());
    EXPECT_FALSE(View().HasNavigablePages());
    EXPECT_EQ(Title().find('['), std::string::npos) << Title();
    EXPECT_FALSE(ButtonEnabled(ID_IMAGEWND_PREVIOUS_PAGE));
    EXPECT_FALSE(ButtonEnabled(ID_IMAGEWND_NEXT_PAGE));
    const int page = View().GetCurrentPage();
    SendMessageW(View().GetSafeHwnd(), WM_COMMAND, ID_IMAGEWND_VIEW_NEXT_PAGE, 0);
    EXPECT_EQ(View().GetCurrentPage(), page);
}

// The animation moves on to decoded pages while the decode thread is still
// reading the later ones: the thread keeps its own page, so every page ends
// with its own pixels and the decode comes to its end.
TEST_F(AnImageWindow, playsAnAnimationWhileItsLastPageDecodesAndEveryPageKeepsItsPixels)
{
    constexpr int kPages = 3;
    Open({PagesFile(60, 40, kPages)});
    ImageView* view = View().GetImageView();
    Image* image = View().GetImage();
    // The first frame shown, the frame timer off: frames move only when told below.
    view->StartAnimation();
    view->StopAnimation();
    view->StopRenderThread();
    image->Unload(false);
    image->SetCurrentPage(0);
    controls.Reset();
    controls.Set(PAGES_BAND_LINES, 4);
    // Held once the last page's decode has begun (a stepwise start per page).
    struct Gate
    {
        HANDLE paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> held{false};
        ~Gate()
        {
            SetEvent(release);
            ImageView::SetDecodeSliceHookForTests(nullptr);
            CloseHandle(paused);
            CloseHandle(release);
        }
    } gate;
    ImageView::SetDecodeSliceHookForTests([&](HANDLE cancel) {
        if (gate.held || controls.Counter(PAGES_COUNT_START) < kPages)
            return;
        gate.held = true;
        SetEvent(gate.paused);
        const HANDLE wake[2] = {gate.release, cancel};
        WaitForMultipleObjects(2, wake, FALSE, INFINITE);
    });
    view->StartRenderThread(0, /*rows=*/1);
    ASSERT_TRUE(win::test::PumpUntil([&] { return WaitForSingleObject(gate.paused, 0) == WAIT_OBJECT_0; }, 60000));
    ASSERT_EQ(image->GetCurrentPage(), kPages - 1);
    ASSERT_FALSE(image->IsPageDecoded(kPages - 1));
    // The next frame, the second page, shown meanwhile.
    SendMessageW(view->GetWindow(), WM_TIMER, ImageView::kAnimationTimer, 0);
    EXPECT_EQ(view->GetCurrentPage(), 1);
    SetEvent(gate.release);
    ASSERT_TRUE(win::test::PumpUntil([&] { return image->IsComplete() && !view->IsDecoding(); }, 20000));
    for (int page = 0; page < kPages; ++page)
    {
        ASSERT_TRUE(image->IsPageDecoded(page)) << page;
        EXPECT_EQ(FirstWrongTestPixel(*image->GetPageDIB(page), page, 24), "");
    }
}

TEST_F(AnImageWindow, goesToFullScreenWithoutFrameOrBarAndComesBack)
{
    Open({PagesFile(120, 90, 1)});
    RECT before{};
    GetWindowRect(frameWindow, &before);
    Key('F');
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_EQ(GetWindowLongW(frameWindow, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
    EXPECT_FALSE(IsWindowVisible(frame->GetToolBar().GetSafeHwnd()));
    RECT full{};
    GetWindowRect(frameWindow, &full);
    // Over the whole screen (the window system keeps its corner on the screen), the view filling it.
    EXPECT_LE(full.left, 0);
    EXPECT_LE(full.top, 0);
    EXPECT_GE(full.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(full.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN) + 2 * GetSystemMetrics(SM_CXSIZEFRAME));
    RECT shown{};
    GetWindowRect(View().GetSafeHwnd(), &shown);
    EXPECT_EQ(shown.right - shown.left, full.right - full.left);
    EXPECT_EQ(shown.top, full.top);
    // Fitting leaves a full-screen window alone.
    View().FitWindow();
    RECT still{};
    GetWindowRect(frameWindow, &still);
    EXPECT_EQ(still.right - still.left, full.right - full.left);
    Key('F');
    EXPECT_FALSE(frame->IsFullScreen());
    RECT after{};
    GetWindowRect(frameWindow, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_NE(GetWindowLongW(frameWindow, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(IsWindowVisible(frame->GetToolBar().GetSafeHwnd()));
    // A command while full screen: back in the frame, the window fits the new zoom.
    Key('F');
    Key(VK_ADD);
    Key('F');
    RECT client{};
    GetClientRect(frameWindow, &client);
    EXPECT_EQ(client.bottom, 135 + 30);
    // Escape closes.
    Key(VK_ESCAPE);
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(frameWindow); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(owner->GetSafeHwnd()));
    frame = nullptr;
}
} // namespace

namespace
{
TEST_F(AnImageWindow, namesItsButtonsAndMovesThePointerOntoTheButtonOfACommandFromTheBar)
{
    Open({PagesFile(80, 60, 1)});
    NMTTDISPINFOW tip{};
    tip.hdr.hwndFrom = frame->GetToolBar().GetSafeHwnd();
    tip.hdr.idFrom = ID_IMAGEWND_ZOOM_IN;
    tip.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(frameWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(std::u16string(tip.szText), u"Zoom In");

    // From the bar: the window fits the new zoom and the pointer follows the button.
    SetCursorPos(0, 0);
    SendMessageW(frameWindow, WM_COMMAND, ID_IMAGEWND_ZOOM_IN, 0);
    RECT button{};
    ASSERT_TRUE(frame->GetToolBar().GetItemRect(6, &button));
    POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(frame->GetToolBar().GetSafeHwnd(), &centre);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, centre.x);
    EXPECT_EQ(at.y, centre.y);
    // From a key: the pointer stays.
    SetCursorPos(1, 1);
    Key(VK_ADD);
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(at.y, 1);
    EXPECT_EQ(View().GetZoomPercent(), 200);
}
} // namespace

} // namespace image_window_test
