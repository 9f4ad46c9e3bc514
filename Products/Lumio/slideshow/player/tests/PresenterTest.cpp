// The Direct3D presenter: its transition list with and without the blinds'
// mask, full screen on the monitor it is given, the control window's
// rectangle, the texture cache's rules per display mode, the drawn pan-and-
// zoom rectangles and collage parameters, frames on the timer queue, a
// device reset reloading the slides (also while Close runs), and the timing
// a show ends with stored for the next.
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/ImageTransition.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include "Platform/present/PresentHarness.h"
#include "Platform/win32/TimerQueue.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/TestChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>

namespace presenter_test {

using namespace player_test;

namespace
{
// The frame window a show is made over.
HWND MakeFrame()
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"PresenterTestFrame";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, u"PresenterTestFrame", u"Frame", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
}

const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg",
                                 "f5-exif.jpg", "f6-exif.jpg", "f7-exif.jpg", "f8-exif.jpg"};
} // namespace

class APresenter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        LoadProgram();
    }
    void SetUp() override
    {
        frame = MakeFrame();
        frameObject = std::make_unique<CWnd>();
        frameObject->Attach(frame);
    }
    void TearDown() override
    {
        show.reset();
        frameObject->Detach();
        DestroyWindow(frame);
        win::test::UseRealClock();
        SetCommonProgramFilesFolder(u"");
    }
    // A show of `count` camera JPEGs in a preview of 320 x 240.
    void MakeShow(int count, int mode = kDisplayOnePicture)
    {
        show = std::make_unique<CD3DSlideShow>();
        for (int i = 0; i < count; ++i)
        {
            auto* slide = new CD3DSlideShowItem(W(kGoexif + kPictures[i % 8]), 1);
            slide->SetDelay(3000);
            slide->SetTransitionTime(750);
            slide->SetTransition(1); // the list's second entry: fade
            ASSERT_TRUE(show->AddItem(slide));
        }
        show->SetDisplayMode(mode);
        ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 320, 240}, 320, /*child=*/0));
    }
    std::vector<int> Tags() const
    {
        std::vector<int> tags;
        for (const CTextureCacheEntry& e : show->Cache())
            tags.push_back(e.tag);
        return tags;
    }

    HWND frame = nullptr;
    std::unique_ptr<CWnd> frameObject;
    std::unique_ptr<CD3DSlideShow> show;
};

TEST_F(APresenter, listsNineTransitionsWithTheBlindsMaskAndEightWithout)
{
    CD3DSlideShow withMask;
    std::vector<int> ids;
    for (const auto& t : withMask.Transitions())
        ids.push_back(t.identifier);
    EXPECT_EQ(ids, (std::vector<int>{9, 1, 7, 6, 3, 4, 8, 5, 2}));
    std::vector<std::u16string> names;
    ASSERT_TRUE(withMask.GetTransitionNames(names));
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], u"Cube");
    EXPECT_EQ(names[1], u"Fade");
    EXPECT_EQ(names[8], u"Venetian Blinds");

    const std::string empty = lumiotest::MakeTempFolder("no-mask");
    SetCommonProgramFilesFolder(W(empty));
    CD3DSlideShow withoutMask;
    EXPECT_EQ(withoutMask.Transitions().size(), 8u);
    for (const auto& t : withoutMask.Transitions())
        EXPECT_NE(t.identifier, kTransitionVenetianBlinds);
    lumiotest::RemoveFolder(empty);
}

TEST_F(APresenter, placesTheControlWindowInTheLowerMiddleAtLeast650Wide)
{
    struct Case
    {
        RECT window;
        RECT expected;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {187, 612, 837, 692}},     // 512 wide, widened to 650 about its centre
        {{0, 0, 1920, 1080}, {480, 892, 1440, 972}},   // half the width is enough
        {{1024, 0, 2048, 768}, {1211, 612, 1861, 692}}, // the second monitor
        {{0, 0, 600, 400}, {-25, 280, 600, 360}},      // the right edge kept inside
    };
    for (const Case& c : cases)
    {
        const RECT r = ControlWindowRect(c.window);
        EXPECT_EQ(r.left, c.expected.left) << c.window.right;
        EXPECT_EQ(r.top, c.expected.top) << c.window.right;
        EXPECT_EQ(r.right, c.expected.right) << c.window.right;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.window.right;
    }
}

TEST_F(APresenter, coversTheSecondMonitorFullScreenWhenGivenIt)
{
    const char* child = std::getenv("LUMIO_PLAYER_SECOND_SCREEN");
    if (!child)
    {
        // Run this very test again on two offscreen screens side by side.
        const std::string folder = lumiotest::MakeTempFolder("screens");
        const std::string config = folder + "/screens.json";
        std::ofstream(config)
            << R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},)"
            << R"( {"name": "right", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96}]})";
        const std::string kept = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        setenv("LUMIO_PLAYER_SECOND_SCREEN", "1", 1);
        const pid_t pid = win::test::SpawnProgram(
            "/proc/self/exe", {"--gtest_filter=APresenter.coversTheSecondMonitorFullScreenWhenGivenIt"});
        unsetenv("LUMIO_PLAYER_SECOND_SCREEN");
        setenv("QT_QPA_PLATFORM", kept.c_str(), 1);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run on two screens failed";
        lumiotest::RemoveFolder(folder);
        return;
    }
    // On two screens: the show covers the one it is given, its device on that adapter.
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, LPRECT, LPARAM data) {
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(m);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    ASSERT_EQ(monitors.size(), 2u);
    show = std::make_unique<CD3DSlideShow>();
    for (int i = 0; i < 2; ++i)
        show->AddItem(new CD3DSlideShowItem(W(kGoexif + kPictures[i]), 1));
    show->SetMonitor(monitors[1]);
    ASSERT_TRUE(show->CreateFullScreen(frameObject.get(), 1));
    RECT r{};
    GetWindowRect(show->m_hWnd, &r);
    EXPECT_EQ(r.left, 1024);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1824);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_EQ(GetWindowLongW(show->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    IDirect3D9* d3d = nullptr;
    ASSERT_EQ(show->Device()->GetDirect3D(&d3d), D3D_OK);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->GetAdapterMonitor(1), monitors[1]);
    d3d->Release();
    const present::test::Frame none = present::test::LastPresented(show->Device());
    EXPECT_EQ(none.count, 0u);
    show->ShowWindow(SW_SHOW); // starts the show
    win::test::PumpUntil([&] { return present::test::LastPresented(show->Device()).count > 0; });
    EXPECT_EQ(present::test::LastPresented(show->Device()).width, 800);
}

TEST_F(APresenter, keepsItsTextureCacheByTheRulesOfEachDisplayMode)
{
    struct Case
    {
        int mode;
        std::vector<std::vector<int>> tags; // after Start, then after each change
    };
    const Case cases[] = {
        {kDisplayOnePicture, {{1, 2}, {2, 1}, {1, 1}, {1, 1}}},
        {kDisplayPanAndZoom, {{1, 2}, {2, 1}, {1, 1}, {1, 1}}},
        {kDisplayTwoPictures, {{1, 2}, {1, 2, 1}, {2, 1, 2}, {1, 2, 1}}},
        {kDisplayFourPictures, {{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 1}, {2, 3, 4, 1, 2}, {3, 4, 1, 2, 3}}},
        // The fifth picture starts a new collage: the cache is trimmed to it (tag 1) and the next.
        {kDisplayCollage, {{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 1}, {1, 2}, {1, 2, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        win::test::UseTestClock();
        MakeShow(8, c.mode);
        ASSERT_TRUE(show->Start());
        EXPECT_EQ(show->DisplayModeInUse(), c.mode);
        EXPECT_EQ(Tags(), c.tags[0]);
        for (size_t change = 1; change < c.tags.size(); ++change)
        {
            show->BeginTransition();
            EXPECT_TRUE(show->InTransition());
            win::test::AdvanceClock(100); // frames of the transition on the timer queue
            show->EndTransition();
            EXPECT_EQ(Tags(), c.tags[change]) << "change " << change;
            EXPECT_EQ(show->CurrentSlide(), static_cast<int>(change % 8));
        }
        show.reset();
        win::test::UseRealClock();
    }
}

TEST_F(APresenter, drawsPanAndZoomRectanglesAndCollageParametersInTheirRanges)
{
    MakeShow(2, kDisplayPanAndZoom);
    const float W = 320, H = 240;
    for (int seed = 0; seed < 200; ++seed)
    {
        show->MakePanZoomRects(seed % 2 == 1);
        const CPanZoomRect rects[3] = {show->PanZoomStart(), show->PanZoomEnd(), show->PanZoomLeadIn()};
        for (const CPanZoomRect& r : rects)
        {
            const float w = r.right - r.left, h = r.bottom - r.top;
            ASSERT_GE(r.left, 0.0f);
            ASSERT_GE(r.top, 0.0f);
            ASSERT_LE(r.right, W + 1e-3f);
            ASSERT_LE(r.bottom, H + 1e-3f);
            ASSERT_GE(w, 0.6f * W - 1e-3f);
            ASSERT_NEAR(w / h, W / H, 1e-3);
        }
        // One of the two is the large rectangle (0.95 .. 1 of the screen).
        const float ws = rects[0].right - rects[0].left, we = rects[1].right - rects[1].left;
        ASSERT_GE(std::max(ws, we), 0.95f * W - 1e-3f);
        // The lead-in lies between the start and the end.
        ASSERT_GE(rects[2].left, std::min(rects[0].left, rects[1].left) - 1e-3f);
        ASSERT_LE(rects[2].left, std::max(rects[0].left, rects[1].left) + 1e-3f);

        show->MakeCollageParameters();
        for (int i = 0; i < 4; ++i)
        {
            const CCollageRecord& r = show->CollageParameters()[i];
            ASSERT_GE(r.endAngle, -0.3f);
            ASSERT_LT(r.endAngle, 0.3f);
            ASSERT_GE(r.startAngle, r.endAngle - 0.3f);
            ASSERT_LT(r.startAngle, r.endAngle + 0.3f);
            ASSERT_GE(r.endSize, 0.5f);
            ASSERT_LT(r.endSize, 0.75f);
            ASSERT_GE(r.startSize, r.endSize);
            ASSERT_LT(r.startSize, r.endSize + 0.25f);
        }
    }
}

TEST_F(APresenter, drawsAFrameEveryTenMillisecondsOnTheTimerQueue)
{
    win::test::UseTestClock();
    MakeShow(3);
    ASSERT_TRUE(show->Start());
    EXPECT_FALSE(show->RenderTimerArmed()) << "playing begins with Play";
    ASSERT_TRUE(show->Play(1));
    const unsigned long long before = present::test::LastPresented(show->Device()).count;
    win::test::AdvanceClock(100);
    EXPECT_EQ(present::test::LastPresented(show->Device()).count - before, 10u);
    // The frame shows the first picture (40 x 80, centred, kept at its size)
    // on the first slide's background, the window colour.
    const present::test::Frame f = present::test::LastPresented(show->Device());
    EXPECT_EQ(f.width, 320);
    int picture = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const bool inside = x >= 140 && x < 180 && y >= 80 && y < 160;
            if (!inside)
                ASSERT_EQ(f.At(x, y), 0xFFFFFFFFu) << x << "," << y;
            else
                picture += f.At(x, y) != 0xFFFFFFFFu;
        }
    EXPECT_GT(picture, 200);
}

TEST_F(APresenter, closesAtStartWithFewerThanTwoSlides)
{
    MakeShow(1);
    const HWND window = show->m_hWnd;
    EXPECT_FALSE(show->Start());
    EXPECT_TRUE(show->IsClosing());
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(APresenter, reloadsTheCurrentAndNextSlideAfterADeviceReset)
{
    win::test::UseTestClock();
    MakeShow(4);
    ASSERT_TRUE(show->Start());
    ASSERT_TRUE(show->Play(1));
    show->BeginTransition();
    win::test::AdvanceClock(50);
    show->EndTransition();
    const int current = show->CurrentSlide(), next = show->NextSlide();
    IDirect3DTexture9* before = show->Cache()[0].texture;
    present::test::SetDeviceState(show->Device(), D3DERR_DEVICENOTRESET);
    const unsigned long long frames = present::test::LastPresented(show->Device()).count;
    win::test::AdvanceClock(50); // five frames find the device needing a reset
    EXPECT_TRUE(show->ResetPending());
    EXPECT_EQ(present::test::LastPresented(show->Device()).count, frames) << "no frame drawn meanwhile";
    win::test::PumpUntilIdle(); // the one posted request, on the window thread
    EXPECT_FALSE(show->ResetPending());
    EXPECT_EQ(show->Device()->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(show->Cache().size(), 2u);
    EXPECT_EQ(show->Cache()[0].tag, 1);
    EXPECT_EQ(show->Cache()[1].tag, 2);
    EXPECT_NE(show->Cache()[0].texture, nullptr);
    EXPECT_NE(show->Cache()[1].texture, nullptr);
    (void)before;
    EXPECT_EQ(show->CurrentSlide(), current);
    EXPECT_EQ(show->NextSlide(), next);
    EXPECT_NE(show->DisplayAnimation(), nullptr);
    win::test::AdvanceClock(30);
    EXPECT_EQ(present::test::LastPresented(show->Device()).count, frames + 3) << "frames again after the reset";
}

TEST_F(APresenter, storesTheFirstSlidesDelayItsDirectionAndRepeatUnderItsKeyOnClose)
{
    const std::u16string key = u"Software\\Vor Systems\\Lumio\\PresenterCloseTest";
    struct Case
    {
        unsigned firstDelayMs;
        int direction;
        int repeat;
        int storedDelay; // seconds
    };
    const Case cases[] = {
        {7000, kPlayReverse, 0, 7},
        {3000, kPlayForward, 1, 3},
        {2500, kPlayForward, 0, 2}, // whole seconds, cut
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstDelayMs);
        {
            CSlideShowOptions before(key, u"SlideShow");
            before.SetDelay(11);
            before.SetDirection(c.direction == kPlayForward ? kPlayReverse : kPlayForward);
            before.SetRepeat(!c.repeat);
        } // stored
        MakeShow(2);
        show->SlideForTests(0)->SetDelay(c.firstDelayMs);
        show->SetRegistryKey(key);
        show->SetDirection(c.direction);
        show->SetRepeat(c.repeat);
        ASSERT_TRUE(show->Start());
        show->Close();
        show.reset();
        const CSlideShowOptions after(key, u"SlideShow");
        EXPECT_EQ(after.GetDelay(), c.storedDelay);
        EXPECT_EQ(after.GetDirection(), c.direction);
        EXPECT_EQ(after.GetRepeat(), c.repeat);
    }
    // A show without a key stores nothing.
    MakeShow(2);
    show->SlideForTests(0)->SetDelay(9000);
    ASSERT_TRUE(show->Start());
    show->Close();
    EXPECT_EQ(CSlideShowOptions(key, u"SlideShow").GetDelay(), 2);
}

TEST_F(APresenter, endsCloseWhileADeviceResetIsPending)
{
    // Real threads: the render timer runs on the queue's thread while Close
    // waits for it; the frame that finds the device needing a reset only
    // posts its request, so Close never waits on the window thread.
    for (int round = 0; round < 5; ++round)
    {
        MakeShow(2);
        ASSERT_TRUE(show->Start());
        ASSERT_TRUE(show->Play(1));
        present::test::SetDeviceState(show->Device(), D3DERR_DEVICENOTRESET);
        // Without pumping: the posted request waits in the queue while Close runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!show->ResetPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(show->ResetPending());
        const HWND window = show->m_hWnd;
        show->Close();
        EXPECT_TRUE(show->CleanedUp());
        EXPECT_FALSE(IsWindow(window));
        win::test::PumpUntilIdle(); // the request arrives after the window went: nothing happens
        show.reset();
    }
}

} // namespace presenter_test
