// The fallback presenter on the test clock (its multimedia timers follow
// it; the frame worker is a real thread, waited for by its message): the
// cache size's limits, the transition list with and without Random
// dissolve, one item closing at Start, slides changing through rendered
// frames, a change without a transition 50 ms after Next, the end screen
// (3000 ms after the last picture, at once by Next, left by Previous, its
// links), the top captions following the bar, new surfaces after a resize,
// the display kept on at each preparation, Close met on the timer thread,
// the input table, Next while a transition's frames show, the top captions
// of the coming picture drawn again at a transition's end after the bar
// changed, the end of the play order under each music mode, and video
// slides placed by their size and moving the show on at their end.
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/OldSlideShow.h"

#include "Platform/media/FilterGraph.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/PowerEvents.h"
#include "Platform/windows/TestHarness.h"

#include <cstdlib>
#include <functional>

namespace old_presenter_test {

using namespace player_test;

namespace
{
const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg"};

HWND MakeFrame()
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"OldPresenterTestFrame";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, u"OldPresenterTestFrame", u"Frame", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
}
} // namespace

class AnOldPresenter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        LoadProgram();
    }
    void SetUp() override
    {
        win::test::UseTestClock();
        frame = MakeFrame();
        frameObject = std::make_unique<CWnd>();
        frameObject->Attach(frame);
    }
    void TearDown() override
    {
        show.reset();
        frameObject->Detach();
        DestroyWindow(frame);
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        media::test::RefuseVideoWindow(false);
    }
    // `count` camera JPEGs (fade, `transitions` false: none) in a 200 x 150 window.
    void MakeShow(int count, unsigned delay, unsigned transition, bool transitions = true,
                  const std::function<void(COldSlideShow&)>& setUp = {})
    {
        show = std::make_unique<COldSlideShow>(0);
        for (int i = 0; i < count; ++i)
        {
            auto* slide = new COldSlideShowItem(W(kGoexif + kPictures[i % 4]), 1);
            if (transitions)
                slide->SetTransition(2); // fade
            else
                slide->SetTransitions({}, -1);
            slide->SetBackgroundColor(RGB(0, 0, 0));
            ASSERT_TRUE(show->AddItem(slide));
        }
        show->SetDelay(delay);
        show->SetTransitionTime(transition);
        show->SetCacheSize(5);
        if (setUp)
            setUp(*show);
        ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
        window = show->m_hWnd;
    }
    void ShowIt()
    {
        show->ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            win::test::AdvanceClock(10);
            win::test::PumpUntilIdle();
            if (!IsWindow(window))
                return;
        }
    }
    // The frames of the coming transition, rendered by the worker.
    bool FramesReady() { return win::test::PumpUntil([&] { return show->FramesReady(); }); }
    bool Closed() const { return !IsWindow(window); }

    HWND frame = nullptr, window = nullptr;
    std::unique_ptr<CWnd> frameObject;
    std::unique_ptr<COldSlideShow> show;
};

TEST_F(AnOldPresenter, clampsItsCacheSizeAndListsItsTransitions)
{
    COldSlideShow plain(0), withDissolve(1);
    struct Case
    {
        int asked, kept;
    };
    for (const Case c : {Case{0, 3}, Case{2, 3}, Case{3, 3}, Case{10, 10}, Case{50, 50}, Case{200, 50}})
    {
        plain.SetCacheSize(c.asked);
        EXPECT_EQ(plain.CacheSize(), c.kept) << c.asked;
    }
    EXPECT_EQ(plain.GetMaxCacheSize(), 50);
    std::vector<std::u16string> a, b;
    plain.GetTransitionNames(a);
    withDissolve.GetTransitionNames(b);
    ASSERT_EQ(a.size(), 13u);
    ASSERT_EQ(b.size(), 14u);
    EXPECT_EQ(a[7], u"Slide");
    EXPECT_EQ(b[8], u"Random Dissolve");
    // The five after the plain slide are one higher with Random dissolve.
    for (int i = 8; i < 13; ++i)
        EXPECT_EQ(a[static_cast<size_t>(i)], b[static_cast<size_t>(i + 1)]) << i;
    EXPECT_EQ(a[8], u"Slide (Push)");
    const auto& push = plain.Transitions()[8];
    ASSERT_EQ(push.properties.size(), 1u);
    EXPECT_EQ(push.properties[0].name, u"slideStyle");
    EXPECT_EQ(std::u16string(push.properties[0].values[0].bstrVal), u"PUSH");
    EXPECT_TRUE(plain.Transitions()[7].properties.empty());
}

TEST_F(AnOldPresenter, closesAtStartWithOneItem)
{
    MakeShow(1, 1000, 500);
    ShowIt();
    EXPECT_TRUE(Closed());
}

TEST_F(AnOldPresenter, changesSlidesThroughTheFramesItsWorkerRendered)
{
    const int kept = COldSlideShow::DisplayKeptOn();
    MakeShow(3, 1000, 500);
    ShowIt();
    EXPECT_EQ(show->PlayState(), kStatePlaying);
    EXPECT_EQ(show->CurrentItem(), 0);
    EXPECT_FALSE(show->FramesReady());
    Run(300); // the first transition is prepared 300 ms after the start
    ASSERT_TRUE(FramesReady());
    EXPECT_EQ(COldSlideShow::DisplayKeptOn(), kept + 1) << "the display kept on at the preparation";
    Run(680);
    EXPECT_FALSE(show->InTransition());
    Run(20); // the slide's second: the frames play at 500 / 5 ms each
    EXPECT_TRUE(show->InTransition());
    Run(500);
    EXPECT_TRUE(show->InTransition()) << "the tick after the last frame completes it";
    Run(100);
    EXPECT_FALSE(show->InTransition());
    EXPECT_EQ(show->CurrentItem(), 1);
    EXPECT_EQ(show->NextItem(), 2);
    ASSERT_TRUE(FramesReady()) << "the following pair prepared";
    EXPECT_EQ(COldSlideShow::DisplayKeptOn(), kept + 2);
    const win::test::Image shown = win::test::RenderWindow(window);
    EXPECT_TRUE(win::test::SavePng(shown, present_test::ArtifactFolder() + "/old-presenter-second.png"));
}

TEST_F(AnOldPresenter, changesWithoutATransition50msAfterNext)
{
    MakeShow(3, 20000, 500, /*transitions=*/false);
    ShowIt();
    ASSERT_TRUE(show->Next());
    Run(40);
    EXPECT_EQ(show->CurrentItem(), 0);
    Run(20);
    EXPECT_EQ(show->CurrentItem(), 1);
}

TEST_F(AnOldPresenter, showsTheEndScreenAndLeavesItByPreviousOrItsLinks)
{
    struct Case
    {
        const char* what;
        bool byNext;
    };
    for (const Case c : {Case{"3000 ms after the last picture", false}, Case{"Next on the last picture", true}})
    {
        SCOPED_TRACE(c.what);
        MakeShow(2, 1000, 500, /*transitions=*/false, [](COldSlideShow& s) { s.SetRepeat(0); });
        ShowIt();
        ASSERT_TRUE(show->Next());
        Run(60);
        ASSERT_EQ(show->CurrentItem(), 1);
        if (c.byNext)
        {
            ASSERT_TRUE(show->Next());
            EXPECT_TRUE(show->EndScreenShown()) << "at once";
        }
        else
        {
            Run(2980);
            EXPECT_FALSE(show->EndScreenShown());
            Run(40);
            EXPECT_TRUE(show->EndScreenShown());
        }
        show.reset();
    }
    // The end screen's links and Previous.
    MakeShow(3, 1000, 500, /*transitions=*/false, [](COldSlideShow& s) { s.SetRepeat(0); });
    ShowIt();
    for (int i = 0; i < 2; ++i)
    {
        show->Next();
        Run(60);
    }
    ASSERT_EQ(show->CurrentItem(), 2);
    show->Next();
    ASSERT_TRUE(show->EndScreenShown());
    const win::test::Image end = win::test::RenderWindow(window);
    EXPECT_TRUE(win::test::SavePng(end, present_test::ArtifactFolder() + "/old-presenter-end-screen.png"));
    const RECT replay = show->ReplayLink(), close = show->CloseLink();
    ASSERT_FALSE(IsRectEmpty(&replay));
    EXPECT_LT(replay.bottom, close.bottom) << "replay above close";
    int linkPixels = 0;
    for (LONG y = replay.top; y < replay.bottom; ++y)
        for (LONG x = replay.left; x < replay.right; ++x)
            linkPixels += end.At(x, y) == RGB(0, 0, 0xEE);
    EXPECT_GT(linkPixels, 10) << "the link in its blue";
    show->Previous();
    Run(60);
    EXPECT_FALSE(show->EndScreenShown());
    EXPECT_EQ(show->CurrentItem(), 2) << "back to the last picture";
    // Link 2 closes; pressing it and releasing elsewhere does nothing.
    show->Next();
    ASSERT_TRUE(show->EndScreenShown());
    const POINT inClose{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
    ::SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(inClose.x, inClose.y));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(Closed());
    ::SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(inClose.x, inClose.y));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(inClose.x, inClose.y));
    EXPECT_TRUE(Closed());
}

TEST_F(AnOldPresenter, playsOnFromItsReplayLinkOrJumpsToTheFirstItemInManualAdvance)
{
    for (int manual : {0, 1})
    {
        SCOPED_TRACE(manual);
        MakeShow(2, 1000, 500, /*transitions=*/false, [&](COldSlideShow& s) {
            s.SetRepeat(0);
            s.SetManualAdvance(manual);
        });
        ShowIt();
        show->Next();
        Run(60);
        show->Next();
        ASSERT_TRUE(show->EndScreenShown());
        const RECT replay = show->ReplayLink();
        const LPARAM at = MAKELPARAM((replay.left + replay.right) / 2, (replay.top + replay.bottom) / 2);
        ::SendMessageW(window, WM_LBUTTONDOWN, 0, at);
        ::SendMessageW(window, WM_LBUTTONUP, 0, at);
        EXPECT_FALSE(show->EndScreenShown());
        EXPECT_FALSE(Closed());
        if (manual)
        {
            Run(60);
            EXPECT_EQ(show->CurrentItem(), 0) << "jumped to item 0";
        }
        else
            EXPECT_EQ(show->PlayState(), kStatePlaying);
        show.reset();
    }
}

TEST_F(AnOldPresenter, movesTheTopCaptionsWithTheBar)
{
    MakeShow(3, 20000, 500, true, [](COldSlideShow& s) {
        LOGFONTW font{};
        font.lfHeight = -16;
        for (int i = 0; i < 3; ++i)
        {
            auto* item = s.ItemForTests(i);
            item->SetHeaderFont(font, RGB(255, 255, 255));
            item->SetHeader(u"Header", 0, 0, 0);
        }
    });
    ShowIt();
    EXPECT_EQ(show->ItemForTests(0)->HeaderBox().top, 42) << "below the bar";
    show->SetBarVisible(0);
    EXPECT_EQ(show->ItemForTests(0)->HeaderBox().top, 8) << "at once";
    show->SetBarVisible(1);
    EXPECT_EQ(show->ItemForTests(0)->HeaderBox().top, 42);
}

TEST_F(AnOldPresenter, makesNewSurfacesAtTheNextChangeAfterAResize)
{
    MakeShow(3, 20000, 500, /*transitions=*/false);
    ShowIt();
    const int before = show->SurfaceGeneration();
    ::SetWindowPos(window, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
    win::test::PumpUntilIdle();
    EXPECT_EQ(show->SurfaceGeneration(), before) << "not at the resize itself";
    show->Next();
    Run(60);
    EXPECT_EQ(show->SurfaceGeneration(), before + 1);
}

TEST_F(AnOldPresenter, keepsTheDisplayOnOnlyWithoutExitOnInput)
{
    const int kept = COldSlideShow::DisplayKeptOn();
    MakeShow(3, 1000, 500, true, [](COldSlideShow& s) { s.SetExitOnInput(1); });
    ShowIt();
    Run(300);
    ASSERT_TRUE(FramesReady());
    EXPECT_EQ(COldSlideShow::DisplayKeptOn(), kept);
}

// The multimedia timers' longest period is 1,000,000 ms: a display of
// 2,500,000 ms is armed again twice and moves on at its end, not at the
// first expiry.
TEST_F(AnOldPresenter, armsADisplayLongerThanTheTimersLongestPeriodAgain)
{
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), UINT(TIMERR_NOERROR));
    const unsigned longest = caps.wPeriodMax;
    MakeShow(3, 2 * longest + longest / 2, 500);
    ShowIt();
    Run(300);
    ASSERT_TRUE(FramesReady());
    // Past the first and the second expiry: still the first picture.
    for (unsigned step : {longest - 300, longest, longest / 2 - 1000})
    {
        win::test::AdvanceClock(step);
        win::test::PumpUntilIdle();
        EXPECT_FALSE(show->InTransition());
        EXPECT_EQ(show->CurrentItem(), 0);
    }
    Run(1100);
    EXPECT_TRUE(show->InTransition() || show->CurrentItem() == 1) << "the display's end moved on";
}

TEST_F(AnOldPresenter, closesFromItsTimerThreadThroughTheWindowThread)
{
    // A video slide whose graph offers no video window, reached by the slide
    // timer: the show closes from inside the timer's callback.
    show = std::make_unique<COldSlideShow>(0);
    show->AddItem(new COldSlideShowItem(W(kGoexif + kPictures[0]), 1));
    auto* video = new COldSlideShowItem(W(kGoexif + kPictures[1]), 1);
    video->SetIsPicture(0);
    show->AddItem(video);
    for (int i = 0; i < 2; ++i)
        show->ItemForTests(i)->SetTransitions({}, -1);
    show->SetDelay(500);
    ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
    window = show->m_hWnd;
    media::test::RefuseVideoWindow(true);
    ShowIt();
    win::test::AdvanceClock(500); // the slide timer fires: the change reaches the video
    EXPECT_TRUE(show->IsClosing());
    EXPECT_TRUE(IsWindow(window)) << "destroyed by the window thread, not the callback";
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(show->CleanedUp());
}

TEST_F(AnOldPresenter, answersTheInputTable)
{
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        int next; // the item coming in (-1: none)
        int state;
        bool closes;
    };
    const LPARAM at = MAKELPARAM(20, 20);
    const Case cases[] = {
        {"space", WM_CHAR, u' ', 1, kStatePlaying, false},
        {"backspace", WM_CHAR, u'\b', 3, kStatePlaying, false},
        {"escape", WM_CHAR, VK_ESCAPE, -1, kStatePlaying, true},
        {"p", WM_CHAR, u'p', -1, kStatePaused, false},
        {"pause key", WM_KEYDOWN, VK_PAUSE, -1, kStatePaused, false},
        {"right", WM_KEYDOWN, VK_RIGHT, 1, kStatePlaying, false},
        {"page up", WM_KEYDOWN, VK_PRIOR, 3, kStatePlaying, false},
        {"wheel towards", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 1, kStatePlaying, false},
        {"wheel away", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 3, kStatePlaying, false},
        {"left click", WM_LBUTTONUP, 0, 1, kStatePlaying, false},
        {"right click", WM_RBUTTONUP, 0, 3, kStatePlaying, false},
        {"middle button", WM_MBUTTONDOWN, 0, -1, kStatePaused, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeShow(4, 20000, 500, /*transitions=*/false);
        ShowIt();
        ::SendMessageW(window, c.message, c.wParam, at);
        win::test::PumpUntilIdle();
        EXPECT_EQ(Closed(), c.closes);
        if (!c.closes)
        {
            if (c.next >= 0)
            {
                EXPECT_EQ(show->NextItem(), c.next);
            }
            EXPECT_EQ(show->PlayState(), c.state);
        }
        show.reset();
    }
    // Exit on input: the first position is kept, a key character closes.
    MakeShow(4, 20000, 500, false, [](COldSlideShow& s) { s.SetExitOnInput(1); });
    ShowIt();
    ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
    EXPECT_FALSE(Closed());
    ::SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(Closed()) << "keys keep their meaning";
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_TRUE(Closed());
}

// Next while the frames of a transition show: the picture coming in becomes
// the current one, and the show goes on to the one after it through its own
// transition, as soon as its frames are rendered.
TEST_F(AnOldPresenter, nextWhileATransitionShowsGoesOnFromThePictureComingIn)
{
    MakeShow(4, 1000, 500);
    ShowIt();
    Run(300);
    ASSERT_TRUE(FramesReady());
    Run(800); // the display over: the frames show
    ASSERT_TRUE(show->InTransition());
    EXPECT_EQ(show->CurrentItem(), 0);
    ASSERT_TRUE(show->Next());
    EXPECT_EQ(show->CurrentItem(), 1) << "the picture coming in";
    EXPECT_EQ(show->NextItem(), 2);
    ASSERT_TRUE(FramesReady()) << "the transition to the one after it rendered";
    Run(10);
    EXPECT_TRUE(show->InTransition()) << "played at once";
    Run(600);
    EXPECT_FALSE(show->InTransition());
    EXPECT_EQ(show->CurrentItem(), 2);
    EXPECT_EQ(show->NextItem(), 3);
}

// The bar shown or hidden during a transition: the picture coming in was
// drawn with its header where the bar was; it is drawn again at the end of
// the transition, its header where the bar is now.
TEST_F(AnOldPresenter, drawsTheComingPicturesCaptionsAgainAtTheTransitionsEnd)
{
    MakeShow(3, 1000, 500, true, [](COldSlideShow& s) {
        LOGFONTW font{};
        font.lfHeight = -16;
        for (int i = 0; i < 3; ++i)
        {
            s.ItemForTests(i)->SetHeaderFont(font, RGB(255, 255, 255));
            s.ItemForTests(i)->SetHeader(u"Header", 0, 0, 0);
        }
    });
    ShowIt();
    Run(300);
    ASSERT_TRUE(FramesReady());
    Run(800);
    ASSERT_TRUE(show->InTransition());
    EXPECT_EQ(show->ItemForTests(1)->HeaderBox().top, 42) << "drawn below the bar";
    show->SetBarVisible(0);
    EXPECT_EQ(show->ItemForTests(1)->HeaderBox().top, 42) << "not while the frames show";
    Run(600);
    ASSERT_FALSE(show->InTransition());
    ASSERT_EQ(show->CurrentItem(), 1);
    EXPECT_EQ(show->ItemForTests(1)->HeaderBox().top, 8) << "drawn again at the end";
}

// The end of the play order under each music mode (the music a long tone,
// far from its own end): the folder's music ends the show after the end
// delay unless it repeats, the slides' music always ends it, the music's
// own length makes the show wait, and the looping show wraps.
TEST_F(AnOldPresenter, endsOrWrapsAtTheEndOfThePlayOrderByItsMusicMode)
{
    const std::string folder = lumiotest::MakeTempFolder("old-presenter-music");
    const std::string music = folder + "/tone.wav";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=22050:duration=30' -ac 1 '" +
                           music + "'")
                              .c_str()),
              0);
    struct Case
    {
        int mode, repeat;
        int currentAfterDisplay; // the item shown once the last one's display is over
        bool endScreen;          // shown 3000 ms after the end was reached
        int state;
    };
    const Case cases[] = {
        {kMusicFolder, 0, 1, true, kStateStopped},
        {kMusicFolder, 1, 0, false, kStatePlaying},
        {kMusicUntilSlides, 0, 1, true, kStateStopped},
        {kMusicUntilSlides, 1, 1, false, kStateStopped},
        {kMusicUntilMusic, 0, 1, false, kStatePlaying},
        {kMusicLoopShow, 0, 0, false, kStatePlaying},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " repeat " << c.repeat);
        MakeShow(2, 1000, 500, /*transitions=*/false, [&](COldSlideShow& s) {
            s.SetRepeat(c.repeat);
            s.SetMusic(c.mode, W(music));
        });
        ShowIt();
        ASSERT_NE(show->Graph(), nullptr) << "the music's graph";
        ASSERT_TRUE(show->Next());
        Run(60); // the last picture: the end of the play order reached
        ASSERT_EQ(show->CurrentItem(), 1);
        Run(1100);
        EXPECT_EQ(show->CurrentItem(), c.currentAfterDisplay);
        Run(2000);
        EXPECT_EQ(show->EndScreenShown(), c.endScreen);
        EXPECT_EQ(show->PlayState(), c.state);
        show.reset();
    }
    lumiotest::RemoveFolder(folder);
}

// A video slide in the window of the presenter: kept at its size and
// centred when it fits, scaled down keeping its shape (each side rounded,
// halves up) when it does not, the whole client with stretch video; its end
// moves the show on through the next transition.
TEST_F(AnOldPresenter, placesAVideoSlideByItsSizeAndMovesOnAtItsEnd)
{
    const std::string folder = lumiotest::MakeTempFolder("old-presenter-video");
    ASSERT_NO_FATAL_FAILURE(MakeTestVideos(folder));
    for (const VideoPlacement& c : kVideoPlacements)
    {
        SCOPED_TRACE(c.file);
        show = std::make_unique<COldSlideShow>(0);
        auto* video = new COldSlideShowItem(W(folder + "/" + c.file), 1);
        video->SetIsPicture(0);
        video->SetTransition(2); // fade
        video->SetBackgroundColor(RGB(0, 0, 128));
        show->AddItem(video);
        for (int i = 0; i < 2; ++i)
        {
            auto* slide = new COldSlideShowItem(W(kGoexif + kPictures[i]), 1);
            slide->SetTransition(2);
            show->AddItem(slide);
        }
        show->SetDelay(20000);
        show->SetTransitionTime(500);
        show->SetCacheSize(5);
        show->SetStretchVideo(c.stretch);
        ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
        window = show->m_hWnd;
        ShowIt();
        const media::FilterGraph* graph = show->Graph();
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(graph->HasVideo());
        EXPECT_EQ(graph->GetState(), media::FilterGraph::State::Running);
        EXPECT_EQ(GetParent(graph->VideoWindow()), window);
        EXPECT_EQ(graph->BorderColor(), RGB(0, 0, 128));
        EXPECT_EQ(graph->MessageDrain(), window);
        long l = 0, t = 0, w = 0, h = 0;
        ASSERT_TRUE(graph->GetWindowPosition(&l, &t, &w, &h));
        EXPECT_EQ((std::vector<long>{l, t, l + w, t + h}),
                  (std::vector<long>{c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}));
        EXPECT_FALSE(show->SlideTimerArmed()) << "the video's end moves the show on";
        Run(300);
        ASSERT_TRUE(FramesReady());
        Run(600);
        EXPECT_FALSE(show->InTransition());
        EXPECT_EQ(show->CurrentItem(), 0);
        Run(200);
        EXPECT_TRUE(show->InTransition()) << "at the video's end";
        Run(700);
        EXPECT_EQ(show->CurrentItem(), 1);
        show.reset();
    }
    lumiotest::RemoveFolder(folder);
}

// On a session bus of the test's own: keeping the display on is the screen
// saver service's SimulateUserActivity, asked at each preparation of a
// transition, never by a show that input ends.
class AnOldPresenterOnTheBus : public AnOldPresenter
{
protected:
    static void SetUpTestSuite()
    {
        bus = new win::test::PrivateBus;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        AnOldPresenter::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }
    static std::size_t Asked()
    {
        std::size_t n = 0;
        for (const std::string& call : bus->RecordedCalls())
            n += call == "org.freedesktop.ScreenSaver.SimulateUserActivity";
        return n;
    }
    static win::test::PrivateBus* bus;
};
win::test::PrivateBus* AnOldPresenterOnTheBus::bus = nullptr;

TEST_F(AnOldPresenterOnTheBus, asksTheSessionToKeepTheDisplayOnAtEachPreparation)
{
    ASSERT_FALSE(bus->Address().empty()) << "no dbus-daemon";
    ASSERT_TRUE(bus->RecordCalls("org.freedesktop.ScreenSaver"));
    MakeShow(3, 1000, 500);
    ShowIt();
    Run(300);
    ASSERT_TRUE(FramesReady());
    EXPECT_TRUE(win::test::PumpUntil([] { return Asked() == 1; })) << Asked();
    Run(1300); // the first transition played; the next pair prepared
    ASSERT_TRUE(FramesReady());
    EXPECT_TRUE(win::test::PumpUntil([] { return Asked() == 2; })) << Asked();
    show.reset();
    win::test::PumpUntilIdle();

    // A show that input ends asks nothing (the screen saver's own shows).
    MakeShow(3, 1000, 500, true, [](COldSlideShow& s) { s.SetExitOnInput(1); });
    ShowIt();
    Run(300);
    ASSERT_TRUE(FramesReady());
    Run(1300);
    ASSERT_TRUE(FramesReady());
    // One call of the test's own on the same connection: calls arrive in
    // the order they were sent, so any of the show's would be there first.
    SetThreadExecutionState(ES_DISPLAY_REQUIRED);
    EXPECT_TRUE(win::test::PumpUntil([] { return Asked() >= 3; }));
    EXPECT_EQ(Asked(), 3u) << "a show that input ends asked to keep the display on";
}

} // namespace old_presenter_test
