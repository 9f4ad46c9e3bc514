// The on-screen control window over a full-screen Direct3D show: the delay
// slider's seconds and offsets, fading in by 10 every 10 ms up to 210 and
// out again, a press released outside doing nothing, a release over the
// close text closing the show, the toggles steering the show, and its
// renders.
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/ControlWindow.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/TestHarness.h"

namespace control_test {

using namespace player_test;

namespace
{
const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg"};

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
constexpr POINT kOutside{-40, -40};  // above and left of the control window
constexpr POINT kOffButtons{300, 8}; // inside it, above the buttons
// The render shows the window at its layered alpha over black.
int Shown(int level) { return level * CSlideshowControlWnd::kAlphaMost / 255; }
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
} // namespace

// Gives each test a new full-screen show of four pictures, already playing on the test clock, with
// its control window in reach. Nothing timed happens until a test advances the clock.
class AControlWindow : public ::testing::Test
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
        show = std::make_unique<CD3DSlideShow>();
        for (const char* name : kPictures)
        {
            auto* slide = new CD3DSlideShowItem(W(kGoexif + name), 1);
            slide->SetTransition(1);
            ASSERT_TRUE(show->AddItem(slide));
        }
        // The tests build on both values: 5 seconds puts the slider at -44, and the 750 ms must
        // survive a drag of the slider.
        show->SetDelay(5000);
        show->SetTransitionTime(750);
        ASSERT_TRUE(show->CreateFullScreen(nullptr, 1));
        window = show->m_hWnd;
        control = show->ControlWindow();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(IsWindow(control->m_hWnd));
        show->ShowWindow(SW_SHOW); // starts the show; the control window shows it playing
        win::test::PumpUntilIdle();
        // Where the pointer rests decides the hide check, so it is parked where a fade-out is not
        // held back.
        SetCursorPos(5, 5); // away from the control window
    }
    void TearDown() override
    {
        // The show goes first, and the messages it leaves are handled while the test clock is
        // still in force.
        show.reset();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
    }
    // A mouse message at a client point, the pointer put there first (the
    // window's leave tracking follows the real pointer).
    void Send(UINT message, POINT p, WPARAM wParam = 0)
    {
        // A copy, since ClientToScreen overwrites its argument and the message itself needs the
        // client point.
        POINT screen = p;
        ::ClientToScreen(control->m_hWnd, &screen);
        SetCursorPos(screen.x, screen.y);
        ::SendMessageW(control->m_hWnd, message, wParam, At(p));
        win::test::PumpUntilIdle();
    }
    void Run(int ms)
    {
        // Small steps with a pump after each let every timer be handled near its due time,
        // including one started by an earlier timer. A time that is no multiple of 10 is rounded
        // up: 15 runs 20 ms.
        for (int t = 0; t < ms; t += 10)
        {
            win::test::AdvanceClock(10);
            win::test::PumpUntilIdle();
        }
    }
    win::test::Image Render(const std::string& name)
    {
        // Rendering also makes the window paint, which the close text test needs before it asks
        // for that rectangle.
        const win::test::Image image = win::test::RenderWindow(control->m_hWnd);
        EXPECT_TRUE(win::test::SavePng(image, present_test::ArtifactFolder() + "/" + name + ".png")) << name;
        return image;
    }

    std::unique_ptr<CD3DSlideShow> show;
    CSlideshowControlWnd* control = nullptr;
    HWND window = nullptr;
};

TEST_F(AControlWindow, turnsSliderOffsetsIntoSecondsAndDelaysIntoOffsets)
{
    struct Case
    {
        int offset;
        int seconds;
    };
    // The cases agree with (offset + 65) * 30 / 130, cut to whole seconds and never below 1: 13
    // gives 78 * 30 / 130 = 18, and -61 gives 0.92, raised to 1.
    for (const Case& c : {Case{-65, 1}, Case{-61, 1}, Case{0, 15}, Case{13, 18}, Case{65, 30}})
        EXPECT_EQ(CSlideshowControlWnd::SecondsOfOffset(c.offset), c.seconds) << c.offset;
    // The other way, 5 seconds give 5 * 130 / 30 = 21.67, cut to 21, and 21 - 65 = -44.
    EXPECT_EQ(CSlideshowControlWnd::OffsetOfDelay(5000), -44);
    EXPECT_EQ(CSlideshowControlWnd::OffsetOfDelay(30000), 65);
    EXPECT_EQ(control->SliderOffset(), -44) << "synchronised from the show's 5-s delay";
    // Dragging the thumb sets the show's speed.
    const RECT track = control->SliderTrack();
    // The middle of the track is offset 0, so a press there must give 15 seconds at once, before
    // any movement.
    const int middle = (track.left + track.right) / 2;
    Send(WM_LBUTTONDOWN, POINT{middle, track.top + 5});
    EXPECT_TRUE(control->IsDragging());
    EXPECT_EQ(show->GetCurrentDelay(), 15000u);
    // Far past the right end, the offset is held at 65. The next move lies 40 pixels below the
    // track's top and still counts, since a drag follows only the horizontal position.
    Send(WM_MOUSEMOVE, POINT{middle + 200, track.top + 5});
    EXPECT_EQ(control->SliderOffset(), 65);
    EXPECT_EQ(show->GetCurrentDelay(), 30000u);
    Send(WM_MOUSEMOVE, POINT{middle - 65, track.top + 40});
    EXPECT_EQ(show->GetCurrentDelay(), 1000u);
    Send(WM_LBUTTONUP, POINT{middle - 65, track.top + 40});
    EXPECT_FALSE(control->IsDragging());
    EXPECT_EQ(show->SlideForTests(3)->GetTransitionTime(), 750u);
}

TEST_F(AControlWindow, fadesInByTenEveryTenMillisecondsUpTo210AndOutWhenThePointerIsAway)
{
    EXPECT_EQ(control->Alpha(), 0) << "created invisible";
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)); // a movement over the show fades it in
    std::vector<int> alphas;
    // Reaching 210 takes 21 steps of 10. Even if the first step comes one sample late, 26 samples
    // leave several that show the level being held.
    for (int i = 0; i < 26; ++i)
    {
        win::test::AdvanceClock(10);
        win::test::PumpUntilIdle();
        alphas.push_back(control->Alpha());
    }
    // From its first step on, 10 more every 10 ms, holding at 210.
    const size_t first = static_cast<size_t>(std::find_if(alphas.begin(), alphas.end(), [](int a) { return a > 0; }) -
                                             alphas.begin());
    // If the window never faded in, first would be 26 and the loop below would check nothing, so
    // this has to stop the test.
    ASSERT_LE(first, 1u);
    for (size_t i = first; i < alphas.size(); ++i)
        EXPECT_EQ(alphas[i], std::min(10 * static_cast<int>(i - first + 1), 210)) << i;
    EXPECT_EQ(alphas.back(), 210) << "never 255";
    // The hide check after 2000 ms finds the pointer away: it fades out.
    Run(2000);
    EXPECT_LT(control->Alpha(), 210);
    // Fading out from 210 takes 21 steps, about 210 ms, so 300 ms is enough to reach 0.
    Run(300);
    EXPECT_EQ(control->Alpha(), 0);
}

TEST_F(AControlWindow, staysShownWithAutoHideOff)
{
    show->SetAutoHide(0);
    control->FadeIn();
    // Well past the 2000 ms after which the window would otherwise start to fade out.
    Run(3000);
    EXPECT_EQ(control->Alpha(), 210);
}

TEST_F(AControlWindow, doesNothingForAPressReleasedOutside)
{
    // No fade-in is needed: Send delivers straight to the window, so the buttons answer whatever
    // its alpha is.
    const POINT play = Centre(control->ButtonRect(CSlideshowControlWnd::kPlayPause));
    Send(WM_LBUTTONDOWN, play);
    EXPECT_EQ(control->ButtonState(CSlideshowControlWnd::kPlayPause), CSlideshowControlWnd::kPressed);
    // Play/pause drops its pressed look as soon as the pointer leaves, unlike Previous further
    // down, which keeps it until the release.
    Send(WM_MOUSEMOVE, kOffButtons);
    EXPECT_EQ(control->ButtonState(CSlideshowControlWnd::kPlayPause), CSlideshowControlWnd::kNormal);
    Send(WM_LBUTTONUP, kOffButtons);
    EXPECT_FALSE(control->IsPaused());
    EXPECT_EQ(show->PlayState(), kStatePlaying);
    // Coming back shows hover and not pressed, which proves that the release outside ended the
    // press.
    Send(WM_MOUSEMOVE, play);
    EXPECT_EQ(control->ButtonState(CSlideshowControlWnd::kPlayPause), CSlideshowControlWnd::kHover);
    // Previous stays pressed while the pointer is out, and its release outside does nothing.
    const POINT previous = Centre(control->ButtonRect(CSlideshowControlWnd::kPrevious));
    Send(WM_LBUTTONDOWN, previous);
    Send(WM_MOUSEMOVE, kOffButtons);
    EXPECT_EQ(control->ButtonState(CSlideshowControlWnd::kPrevious), CSlideshowControlWnd::kPressed);
    Send(WM_LBUTTONUP, kOffButtons);
    EXPECT_EQ(control->ButtonState(CSlideshowControlWnd::kPrevious), CSlideshowControlWnd::kNormal);
    // Both are checked because a step to another slide would first show as a transition while the
    // current slide is still 0.
    EXPECT_FALSE(show->InTransition());
    EXPECT_EQ(show->CurrentSlide(), 0);
}

TEST_F(AControlWindow, steersTheShowWithItsButtons)
{
    struct Case
    {
        CSlideshowControlWnd::Button button;
        // Tests the state the click should leave behind, in the show and, where the window keeps
        // its own copy, in the window too.
        std::function<bool(CD3DSlideShow&, CSlideshowControlWnd&)> done;
    };
    // The order matters, as all cases click on the same show: the second click on play/pause
    // undoes the first, so Next meets a playing show. The clock stands still between clicks, so
    // the transition that Next starts is still under way when it is checked.
    const Case cases[] = {
        {CSlideshowControlWnd::kPlayPause,
         [](CD3DSlideShow& s, CSlideshowControlWnd& c) { return s.PlayState() == kStatePaused && c.IsPaused(); }},
        {CSlideshowControlWnd::kPlayPause,
         [](CD3DSlideShow& s, CSlideshowControlWnd& c) { return s.PlayState() == kStatePlaying && !c.IsPaused(); }},
        {CSlideshowControlWnd::kNext,
         [](CD3DSlideShow& s, CSlideshowControlWnd&) { return s.InTransition() && s.NextSlide() == 1; }},
        {CSlideshowControlWnd::kMute, [](CD3DSlideShow& s, CSlideshowControlWnd& c) { return s.IsMuted() && c.IsMutedShown(); }},
        {CSlideshowControlWnd::kRepeat, [](CD3DSlideShow& s, CSlideshowControlWnd&) { return !s.IsRepeat(); }},
        {CSlideshowControlWnd::kRandom,
         [](CD3DSlideShow& s, CSlideshowControlWnd&) { return s.GetDirection() == kPlayRandom; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.button));
        const POINT p = Centre(control->ButtonRect(c.button));
        // Moves, presses and releases at one point, so the pointer is still over the button at the
        // end and its state must return to hover.
        Send(WM_MOUSEMOVE, p);
        Send(WM_LBUTTONDOWN, p);
        Send(WM_LBUTTONUP, p);
        EXPECT_TRUE(c.done(*show, *control));
        EXPECT_EQ(control->ButtonState(c.button), CSlideshowControlWnd::kHover);
    }
}

TEST_F(AControlWindow, closesTheShowOnAReleaseOverTheCloseTextWhereverThePressBegan)
{
    control->FadeIn();
    Run(300);
    Render("control-window"); // the first paint places the close text
    const RECT close = control->ButtonRect(CSlideshowControlWnd::kCloseText);
    // An empty rectangle would mean the text was never placed, and the release below would then
    // prove nothing.
    ASSERT_FALSE(IsRectEmpty(&close));
    RECT client{};
    ::GetClientRect(control->m_hWnd, &client);
    EXPECT_EQ(client.right - close.right, 25);
    // The press lands away from the close text. The release is then sent directly, without moving
    // the real pointer, so the point in the message alone must close the show.
    Send(WM_LBUTTONDOWN, POINT{30, 10});
    ::SendMessageW(control->m_hWnd, WM_LBUTTONUP, 0, At(Centre(close)));
    // The show object outlives its window until TearDown, so it can still be asked.
    EXPECT_TRUE(show->IsClosing());
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(AControlWindow, rendersItsButtonsCounterSliderAndLabels)
{
    control->FadeIn();
    Run(300);
    // Set before the render, so that the picture holds the text 3/12 looked for below.
    control->SetCounter(3, 12);
    const win::test::Image plain = Render("control-window-counter");
    const COLORREF fill = plain.At(plain.width / 2, 8);
    // The picture is dimmed by the window's alpha: at a top alpha of 210, a grey of 150 appears as
    // 150 * 210 / 255 = 123. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(GetRValue(fill), Shown(150), 1) << "the grey fill";
    EXPECT_EQ(GetRValue(fill), GetBValue(fill));
    // Each button's picture at its rectangle.
    for (auto b : {CSlideshowControlWnd::kPlayPause, CSlideshowControlWnd::kPrevious, CSlideshowControlWnd::kNext,
                   CSlideshowControlWnd::kMute, CSlideshowControlWnd::kRepeat, CSlideshowControlWnd::kRandom})
    {
        const RECT r = control->ButtonRect(b);
        EXPECT_GE(r.right - r.left, 32) << b;
        int dark = 0;
        // Counts pixels clearly darker than the fill: at alpha 210 the limit is 90 against the
        // fill's 123, so bare background adds nothing.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                dark += GetRValue(plain.At(x, y)) < Shown(110);
        EXPECT_GT(dark, 100) << "button " << b;
    }
    // The counter and the slider caption in light text, the track black.
    auto light = [&](const win::test::Image& image, int left, int top, int right, int bottom) {
        int n = 0;
        // Red and green must both pass the limit, 164 at alpha 210, which the grey fill at 123
        // stays below.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += GetRValue(image.At(x, y)) > Shown(200) && GetGValue(image.At(x, y)) > Shown(200);
        return n;
    };
    RECT client{};
    ::GetClientRect(control->m_hWnd, &client);
    const int cy = client.bottom / 2;
    EXPECT_GT(light(plain, 20, cy - 15, 110, cy + 20), 20) << "3/12";
    const RECT track = control->SliderTrack();
    EXPECT_GT(light(plain, track.left, track.top - 27, track.right, track.top - 7), 20) << "the caption";
    // Taken near the right end, clear of the thumb, which a 5-second delay puts left of the
    // middle.
    EXPECT_EQ(plain.At(track.right - 10, track.top + 5), RGB(0, 0, 0)) << "the track";
    // Hovering the repeat toggle writes its label at the top, centred on the random button.
    const POINT repeat = Centre(control->ButtonRect(CSlideshowControlWnd::kRepeat));
    Send(WM_MOUSEMOVE, repeat);
    ASSERT_EQ(control->ButtonState(CSlideshowControlWnd::kRepeat), CSlideshowControlWnd::kHover);
    const win::test::Image hover = Render("control-window-repeat-hover");
    EXPECT_EQ(control->ButtonState(CSlideshowControlWnd::kRepeat), CSlideshowControlWnd::kHover) << "after the render";
    const RECT random = control->ButtonRect(CSlideshowControlWnd::kRandom);
    const int centre = (random.left + random.right) / 2;
    EXPECT_GT(light(hover, centre - 60, 5, centre + 60, 22), 20);
    // The same strip without a hover holds no light pixel, so the text counted above can only be
    // the label.
    EXPECT_EQ(light(plain, centre - 60, 5, centre + 60, 22), 0);
}

} // namespace control_test
