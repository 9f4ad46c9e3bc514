// The frame's window offscreen with the test clock: its layered updates at
// the frame's opacity or fully opaque under the cursor, its buttons shown on
// hover and faded or hidden on leave, and the buttons' own windows (their
// pictures, cursor and tips).

#include "VitrineTestSupport.h"

#include "Products/Vitrine/FrameWnd.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

namespace frame_wnd_test {

using namespace vitrinetest;

namespace
{
constexpr DWORD kPicture = 0xFF204060;

void Save(const win::test::Image& pixels, const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/vitrine";
    fs::create_directories(folder);
    win::test::Image shown = pixels;
    for (int y = 0; y < shown.height; ++y)
    {
        for (int x = 0; x < shown.width; ++x)
        {
            DWORD& p = shown.argb[static_cast<size_t>(y) * shown.width + x];
            const DWORD back = ((x / 8 + y / 8) % 2) ? 0xC0 : 0x80;
            DWORD out = 0;
            for (int shift : {0, 8, 16})
                out |= std::min<DWORD>(255, ((p >> shift) & 0xFF) + back * (255 - (p >> 24)) / 255) << shift;
            p = out;
        }
    }
    EXPECT_TRUE(win::test::SavePng(shown, folder + "/" + name + ".png"));
}

class FrameWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProcess();
        // The buttons' tips come from the language library.
        static const HINSTANCE texts = [] {
            const HINSTANCE module = win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/LumioVT12.lrs");
            win::SetDefaultResourceModule(module);
            return module;
        }();
        ASSERT_NE(texts, nullptr);
        win::test::UseTestClock();
        win::test::MouseMove(POINT{5, 5});
    }
    void TearDown() override
    {
        frame.Destroy();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
    }
    void Create(int opacity)
    {
        FrameWndOptions options;
        options.rect = RECT{200, 100, 400, 260};
        options.style = &style;
        options.opacity = opacity;
        ASSERT_TRUE(frame.Create(options));
        frame.SetPicture(Solid(40, 30, kPicture));
        frame.Render(kAutomaticOpacity);
        win::test::PumpUntilIdle();
    }
    win::test::LayeredUpdate Shown() const { return win::test::LastLayeredUpdate(frame.GetSafeHwnd()); }
    DWORD ShownAt(int x, int y) const
    {
        const auto update = Shown();
        return update.pixels.argb[static_cast<size_t>(y) * update.pixels.width + x];
    }
    // The middle of the Previous button.
    POINT PreviousMiddle() const
    {
        const RECT r = frame.GetButtonRect(BUTTON_PREVIOUS);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Enter()
    {
        win::test::MouseMove(POINT{300, 180});
        win::test::PumpUntilIdle();
    }
    void Leave()
    {
        win::test::MouseMove(POINT{5, 5});
        win::test::AdvanceClock(kHoverPeriodMs);
        win::test::PumpUntilIdle();
    }
    // One tick of the buttons' fade.
    void Tick()
    {
        win::test::AdvanceClock(kButtonFadePeriodMs);
        win::test::PumpUntilIdle();
    }
    STYLERES style = ThemeWithButtons();
    CTFrameWnd frame;
};
} // namespace

TEST_F(FrameWindow, opacityOutsideAndFullyOpaqueUnderTheCursor)
{
    Create(20);
    RECT r{};
    GetWindowRect(frame.GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.bottom, 260);
    EXPECT_EQ(Shown().constantAlpha, 51) << "20 percent";
    EXPECT_EQ(Shown().pixels.width, 200);
    EXPECT_EQ(ShownAt(100, 80), kPicture);
    EXPECT_FALSE(frame.ButtonsShown());
    const POINT button = PreviousMiddle();
    EXPECT_EQ(ShownAt(button.x, button.y), kPicture);
    Save(Shown().pixels, "frame-window-without-buttons");

    Enter();
    EXPECT_TRUE(frame.IsHovered());
    EXPECT_EQ(Shown().constantAlpha, 255);
    EXPECT_TRUE(frame.ButtonsShown());
    EXPECT_EQ(ShownAt(button.x, button.y), kButton);
    Save(Shown().pixels, "frame-window-with-buttons");

    // Below 95 percent the buttons go at once on leave.
    Leave();
    EXPECT_FALSE(frame.IsHovered());
    EXPECT_FALSE(frame.ButtonsShown());
    EXPECT_EQ(Shown().constantAlpha, 51);
    EXPECT_EQ(ShownAt(button.x, button.y), kPicture);
}

TEST_F(FrameWindow, buttonsFadeInSixStepsFromOpacity95AndGoAtOnceAt94)
{
    Create(95);
    Enter();
    ASSERT_TRUE(frame.ButtonsShown());
    const POINT button = PreviousMiddle();
    Leave();
    EXPECT_EQ(Shown().constantAlpha, 95 * 255 / 100);
    EXPECT_TRUE(frame.ButtonsShown()) << "still there while they fade";
    std::vector<int> alphas{frame.GetButtonAlpha()};
    std::vector<DWORD> reds{(ShownAt(button.x, button.y) >> 16) & 0xFF};
    while (frame.ButtonsShown() && alphas.size() < 10)
    {
        Tick();
        alphas.push_back(frame.GetButtonAlpha());
        reds.push_back((ShownAt(button.x, button.y) >> 16) & 0xFF);
    }
    // Six steps, then gone (the drawing after the fade takes full strength again).
    EXPECT_EQ(alphas, (std::vector<int>{255, 205, 155, 105, 55, 5, 255}));
    EXPECT_FALSE(frame.ButtonsShown());
    // Red over the picture's 0x20 at each strength, then the picture alone.
    std::vector<DWORD> expected;
    for (int a : {255, 205, 155, 105, 55, 5})
        expected.push_back((a * 255u + (255u - a) * 0x20u) / 255u);
    expected.push_back(0x20);
    EXPECT_EQ(reds, expected);
    frame.Destroy();

    Create(94);
    Enter();
    ASSERT_TRUE(frame.ButtonsShown());
    Leave();
    EXPECT_FALSE(frame.ButtonsShown());
    EXPECT_EQ(frame.GetButtonAlpha(), 255) << "no fade ran";
}

TEST_F(FrameWindow, eachButtonIsAChildWindowShowingItsStateWithAHandCursorAndATip)
{
    Create(100);
    const HWND window = frame.GetSafeHwnd();
    for (int b = BUTTON_PREVIOUS; b <= BUTTON_CLOSE; ++b)
    {
        const HWND button = frame.GetButtonWindow(b);
        ASSERT_NE(button, nullptr) << b;
        EXPECT_EQ(ClassOf(button), u"TButton");
        EXPECT_EQ(TitleOf(button), u"Button");
        EXPECT_EQ(GetParent(button), window);
        EXPECT_FALSE(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) << "hidden until the pointer comes";
    }
    const HWND tip = frame.GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), BUTTON_NAMED);

    Enter();
    for (int b : {BUTTON_PREVIOUS, BUTTON_PAUSE, BUTTON_NEXT, BUTTON_CLOSE})
        EXPECT_TRUE(GetWindowLongW(frame.GetButtonWindow(b), GWL_STYLE) & WS_VISIBLE) << b;
    EXPECT_FALSE(GetWindowLongW(frame.GetButtonWindow(BUTTON_PLAY), GWL_STYLE) & WS_VISIBLE);
    // The window lies where the button is drawn, as large as its picture.
    RECT r{};
    GetWindowRect(frame.GetButtonWindow(BUTTON_NEXT), &r);
    const RECT drawn = frame.GetButtonRect(BUTTON_NEXT);
    const POINT origin = win::test::ScreenPoint(window, 0, 0);
    EXPECT_EQ(r.left - origin.x, drawn.left);
    EXPECT_EQ(r.top - origin.y, drawn.top);
    EXPECT_EQ(r.right - r.left, 16);
    EXPECT_EQ(r.bottom - r.top, 14);

    // Over Previous: its Hover picture, the hand, and after the delay its tip.
    const POINT previous = PreviousMiddle();
    const POINT over = win::test::ScreenPoint(window, previous.x, previous.y);
    win::test::MouseMove(over);
    win::test::PumpUntilIdle();
    EXPECT_EQ(WindowFromPoint(over), frame.GetButtonWindow(BUTTON_PREVIOUS));
    EXPECT_EQ(ShownAt(previous.x, previous.y), 0xFF0000FFu) << "Hover";
    EXPECT_EQ(Shown().constantAlpha, 255);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_FALSE(IsWindowVisible(tip));
    win::test::AdvanceClock(static_cast<DWORD>(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TitleOf(tip), u"Previous picture");

    // Pressed: Down; released: Normal again, and the frame acts (no picture: a beep).
    const int beeps = win::MessageBeepCount();
    win::test::MouseDown(over);
    win::test::PumpUntilIdle();
    EXPECT_EQ(ShownAt(previous.x, previous.y), 0xFF00FF00u) << "Down";
    win::test::MouseUp(over);
    win::test::PumpUntilIdle();
    EXPECT_EQ(ShownAt(previous.x, previous.y), kButton) << "Normal";
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1) << "Previous with nothing before";

    // Pause: its own tip; a click pauses and Play takes its place.
    const RECT pause = frame.GetButtonRect(BUTTON_PAUSE);
    const POINT overPause = win::test::ScreenPoint(window, (pause.left + pause.right) / 2, (pause.top + pause.bottom) / 2);
    win::test::MouseMove(overPause);
    win::test::PumpUntilIdle();
    EXPECT_EQ(ShownAt(previous.x, previous.y), kButton) << "Previous left: Normal";
    win::test::AdvanceClock(static_cast<DWORD>(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)));
    win::test::PumpUntilIdle();
    EXPECT_EQ(TitleOf(tip), u"Pause the slide show");
    win::test::Click(overPause);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(frame.IsPaused());
    EXPECT_FALSE(GetWindowLongW(frame.GetButtonWindow(BUTTON_PAUSE), GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongW(frame.GetButtonWindow(BUTTON_PLAY), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(WindowFromPoint(overPause), frame.GetButtonWindow(BUTTON_PLAY));

    // Leaving the frame hides them (opacity 100 fades them first).
    Leave();
    for (int i = 0; i < 10 && frame.ButtonsShown(); ++i)
        Tick();
    EXPECT_FALSE(frame.ButtonsShown());
    for (int b = BUTTON_PREVIOUS; b <= BUTTON_CLOSE; ++b)
        EXPECT_FALSE(GetWindowLongW(frame.GetButtonWindow(b), GWL_STYLE) & WS_VISIBLE) << b;
}

TEST_F(FrameWindow, theCloseButtonClosesTheFrame)
{
    Create(100);
    Enter();
    const RECT close = frame.GetButtonRect(BUTTON_CLOSE);
    const HWND window = frame.GetSafeHwnd();
    win::test::Click(win::test::ScreenPoint(window, (close.left + close.right) / 2, (close.top + close.bottom) / 2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(FrameWindow, theKeyboardFocusShowsTheButtonsWhichTheNextDrawingPaints)
{
    Create(60);
    const HWND window = frame.GetSafeHwnd();
    const POINT button = PreviousMiddle();
    ASSERT_FALSE(frame.ButtonsShown());
    const int updates = Shown().count;

    // The focus comes with the cursor elsewhere (from the keyboard).
    SetFocus(window);
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetFocus(), window);
    EXPECT_FALSE(frame.IsHovered());
    EXPECT_TRUE(frame.ButtonsShown());
    for (int b : {BUTTON_PREVIOUS, BUTTON_PAUSE, BUTTON_NEXT, BUTTON_CLOSE})
        EXPECT_TRUE(IsWindowVisible(frame.GetButtonWindow(b))) << b;
    EXPECT_FALSE(IsWindowVisible(frame.GetButtonWindow(BUTTON_PLAY)));
    EXPECT_EQ(Shown().count, updates) << "the focus itself draws nothing";
    EXPECT_EQ(ShownAt(button.x, button.y), kPicture);

    // The next drawing paints them, at the frame's own opacity.
    frame.Render(kAutomaticOpacity);
    EXPECT_EQ(Shown().constantAlpha, 60 * 255 / 100);
    EXPECT_EQ(ShownAt(button.x, button.y), kButton);
    Save(Shown().pixels, "frame-window-focused");

    // Losing the focus leaves them; the cursor's leave hides them.
    SetFocus(nullptr);
    win::test::PumpUntilIdle();
    EXPECT_NE(GetFocus(), window);
    EXPECT_TRUE(frame.ButtonsShown());
    EXPECT_TRUE(IsWindowVisible(frame.GetButtonWindow(BUTTON_PREVIOUS)));
    Enter();
    Leave();
    EXPECT_FALSE(frame.ButtonsShown());
    EXPECT_FALSE(IsWindowVisible(frame.GetButtonWindow(BUTTON_PREVIOUS)));
    EXPECT_EQ(ShownAt(button.x, button.y), kPicture);
}

TEST_F(FrameWindow, aNewSizeRedrawsTheFrameAtItsSize)
{
    Create(60);
    const HWND window = frame.GetSafeHwnd();
    const int updates = Shown().count;
    MoveWindow(window, 200, 100, 320, 240, TRUE);
    win::test::PumpUntilIdle();
    EXPECT_GT(Shown().count, updates);
    EXPECT_EQ(Shown().pixels.width, 320);
    EXPECT_EQ(Shown().pixels.height, 240);
    EXPECT_EQ(Shown().constantAlpha, 60 * 255 / 100) << "the cursor is outside";
    EXPECT_EQ(ShownAt(160, 120), kPicture);
}

TEST_F(FrameWindow, pausingShowsPlayInPausesPlaceAlsoWhileTheOtherButtonsAreHidden)
{
    Create(100);
    ASSERT_FALSE(frame.ButtonsShown());
    const RECT play = frame.GetButtonRect(BUTTON_PLAY);
    const POINT playMiddle{(play.left + play.right) / 2, (play.top + play.bottom) / 2};
    const POINT previous = PreviousMiddle();

    frame.OnCommand(ID_FRAME_PAUSE_PLAY);
    EXPECT_TRUE(frame.IsPaused());
    EXPECT_FALSE(frame.SlideTimerRunning());
    EXPECT_TRUE(IsWindowVisible(frame.GetButtonWindow(BUTTON_PLAY)));
    for (int b : {BUTTON_PREVIOUS, BUTTON_PAUSE, BUTTON_NEXT, BUTTON_CLOSE})
        EXPECT_FALSE(IsWindowVisible(frame.GetButtonWindow(b))) << b;
    EXPECT_EQ(ShownAt(playMiddle.x, playMiddle.y), kButton) << "Play alone is drawn";
    EXPECT_EQ(ShownAt(previous.x, previous.y), kPicture);

    frame.OnCommand(ID_FRAME_PAUSE_PLAY);
    EXPECT_FALSE(frame.IsPaused());
    EXPECT_TRUE(frame.SlideTimerRunning());
    EXPECT_TRUE(IsWindowVisible(frame.GetButtonWindow(BUTTON_PAUSE)));
    EXPECT_FALSE(IsWindowVisible(frame.GetButtonWindow(BUTTON_PLAY)));

    // The cursor's leave hides it with the rest (after the fade at 100 percent).
    Enter();
    Leave();
    for (int i = 0; i < 10 && frame.ButtonsShown(); ++i)
        Tick();
    for (int b = BUTTON_PREVIOUS; b <= BUTTON_CLOSE; ++b)
        EXPECT_FALSE(IsWindowVisible(frame.GetButtonWindow(b))) << b;
}

} // namespace frame_wnd_test
