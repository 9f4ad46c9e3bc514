// The fallback presenter's play control bar over a full-screen show on the
// test clock: its gradient and the two rows over it, the buttons' states
// through resume, pause and stop, pointer jitter of 3 pixels not
// restarting the hide timer, auto-hide off never showing a hidden bar, the
// go-to menu ("%d %s", opened below the button, no choice resuming a
// playing show, a paused show staying paused, a choice going there), the
// volume slider, the grey icon formula, and its render.
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/OldSlideShow.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <cmath>

namespace bar_test {

using namespace player_test;

namespace
{
const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg"};

// The menu the go-to button opens: its items read, then the key the test chose.
std::vector<std::u16string> g_items;
WPARAM g_key = VK_ESCAPE;
int g_downs = 0;
HHOOK g_hook = nullptr;
LRESULT MenuFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_MENU && g_items.empty())
    {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        (void)msg;
        g_items.push_back(u"open");
        HWND menu = FindWindowW(u"#32768", nullptr);
        for (int i = 0; i < g_downs; ++i)
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, g_key, 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}
} // namespace

// The presenter, keeping the annotation volume the bar hands it.
class RecordingShow : public COldSlideShow
{
public:
    using COldSlideShow::COldSlideShow;
    void SetAnnotationVolume(unsigned volume) override
    {
        annotationVolume = static_cast<int>(volume);
        COldSlideShow::SetAnnotationVolume(volume);
    }
    int annotationVolume = -1;
};

class ABar : public ::testing::Test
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
        show = std::make_unique<RecordingShow>(0);
        for (const char* name : kPictures)
        {
            auto* slide = new COldSlideShowItem(W(kGoexif + name), 1);
            slide->SetTransitions({}, -1);
            ASSERT_TRUE(show->AddItem(slide));
        }
        show->SetDelay(20000);
        show->ShowVolumeSlider(1);
        ASSERT_TRUE(show->CreateFullScreen(nullptr, 1));
        window = show->m_hWnd;
        show->ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
        SetCursorPos(500, 500); // below the bar
    }
    void TearDown() override
    {
        show.reset();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
    }
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            win::test::AdvanceClock(10);
            win::test::PumpUntilIdle();
        }
    }
    bool BarShown() { return IsWindowVisible(show->Bar().m_hWnd) != 0; }

    std::unique_ptr<COldSlideShow> show;
    HWND window = nullptr;
};

TEST_F(ABar, paintsItsGradientUnderTwoRowsOfTheButtonFace)
{
    const win::test::Image bar = win::test::RenderWindow(show->Bar().m_hWnd);
    ASSERT_EQ(bar.height, 34);
    EXPECT_TRUE(win::test::SavePng(bar, present_test::ArtifactFolder() + "/bar.png"));
    const COLORREF face = GetSysColor(COLOR_BTNFACE), top = GetSysColor(COLOR_WINDOW),
                   bottom = GetSysColor(COLOR_3DDKSHADOW);
    const int x = 600; // clear of the buttons and the slider
    EXPECT_EQ(bar.At(x, 0), face);
    EXPECT_EQ(bar.At(x, 1), face);
    for (int y : {2, 10, 20, 33})
    {
        const double t = y / 34.0;
        const COLORREF want = RGB(static_cast<int>(GetRValue(top) * (1 - t) + GetRValue(bottom) * t),
                                  static_cast<int>(GetGValue(top) * (1 - t) + GetGValue(bottom) * t),
                                  static_cast<int>(GetBValue(top) * (1 - t) + GetBValue(bottom) * t));
        EXPECT_EQ(bar.At(x, y), want) << y;
    }
    // The play icon drawn over the bar's background at the centre of its button.
    int blue = 0;
    for (int y = 5; y < 29; ++y)
        for (int xx = 5; xx < 29; ++xx)
            blue += GetBValue(bar.At(xx, y)) > GetRValue(bar.At(xx, y)) + 40;
    EXPECT_GT(blue, 60);
}

TEST_F(ABar, swapsPlayAndPauseAndEnablesStopByItsActions)
{
    CPlayControlBar& bar = show->Bar();
    EXPECT_EQ(show->PlayState(), kStatePlaying) << "the start resumed the show";
    EXPECT_FALSE(IsWindowVisible(bar.PlayButton().m_hWnd));
    EXPECT_TRUE(IsWindowVisible(bar.PauseButton().m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(bar.StopButton().m_hWnd));
    bar.PauseAction(true);
    EXPECT_EQ(show->PlayState(), kStatePaused);
    EXPECT_TRUE(IsWindowVisible(bar.PlayButton().m_hWnd));
    EXPECT_FALSE(IsWindowVisible(bar.PauseButton().m_hWnd));
    bar.StopAction(false);
    EXPECT_EQ(show->PlayState(), kStateStopped);
    EXPECT_FALSE(IsWindowEnabled(bar.StopButton().m_hWnd));
    EXPECT_TRUE(IsWindowVisible(bar.PlayButton().m_hWnd));
    // The commands from the buttons.
    ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(kCommandBarPlay, BN_CLICKED),
                   reinterpret_cast<LPARAM>(bar.PlayButton().m_hWnd));
    EXPECT_EQ(show->PlayState(), kStatePlaying);
    ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(kCommandBarNext, BN_CLICKED), 0);
    Run(60);
    EXPECT_EQ(show->CurrentItem(), 1);
    EXPECT_EQ(show->PlayState(), kStatePlaying) << "Next keeps it playing";
}

TEST_F(ABar, hidesAfterItsDelayAndIgnoresJitterOfThreePixels)
{
    EXPECT_TRUE(BarShown());
    win::test::PumpUntilIdle(); // the pointer put below the bar counts as a movement
    Run(1990);
    EXPECT_TRUE(BarShown());
    Run(30);
    EXPECT_FALSE(BarShown()) << "the pointer is away: hidden after 2000 ms";
    EXPECT_FALSE(show->ControlsVisible());
    CPlayControlBar& bar = show->Bar();
    bar.PointerMoved(520, 500); // 20 pixels from where the pointer was put
    EXPECT_TRUE(BarShown());
    Run(2020);
    ASSERT_FALSE(BarShown());
    bar.PointerMoved(523, 497);
    EXPECT_FALSE(BarShown()) << "3 pixels are jitter";
    bar.PointerMoved(527, 497);
    EXPECT_TRUE(BarShown());
    EXPECT_TRUE(show->ControlsVisible());
    // With auto-hide off a hidden bar never shows.
    Run(2020);
    ASSERT_FALSE(BarShown());
    show->SetAutoHide(0);
    bar.PointerMoved(100, 100);
    bar.PointerMoved(300, 400);
    EXPECT_FALSE(BarShown());
}

TEST_F(ABar, opensTheGoToMenuBelowItsButtonAndResumesOrStaysPaused)
{
    struct Case
    {
        const char* what;
        bool paused;
        int downs;
        WPARAM key;
        int item;  // the item shown afterwards
        int state; // the play state afterwards
    };
    const Case cases[] = {
        {"no choice resumes", false, 0, VK_ESCAPE, 0, kStatePlaying},
        {"a paused show stays paused", true, 0, VK_ESCAPE, 0, kStatePaused},
        {"the third entry goes there", false, 3, VK_RETURN, 2, kStatePlaying},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.paused)
            show->Bar().PauseAction(false);
        g_items.clear();
        g_key = c.key;
        g_downs = c.downs;
        g_hook = SetWindowsHookExW(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
        ::SendMessageW(show->Bar().m_hWnd, WM_COMMAND, MAKEWPARAM(kCommandBarGoTo, BN_CLICKED), 0);
        UnhookWindowsHookEx(g_hook);
        const auto& menu = show->Bar().LastMenu();
        ASSERT_EQ(menu.size(), 4u);
        EXPECT_EQ(menu[0], u"1 f1-exif.jpg");
        EXPECT_EQ(menu[3], u"4 f4-exif.jpg");
        EXPECT_EQ(show->Bar().LastMenuFlags(), static_cast<UINT>(TPM_RETURNCMD | TPM_VERTICAL)) << "below the button";
        EXPECT_EQ(show->Bar().LastMenuPoint().y, 0);
        Run(60);
        EXPECT_EQ(show->CurrentItem(), c.item);
        EXPECT_EQ(show->PlayState(), c.state);
        if (c.paused)
            show->Bar().ResumeAction(false);
    }
}

TEST_F(ABar, setsTheMusicVolumeAndTheAnnotationVolumeFromItsSlider)
{
    CPlayControlBar& bar = show->Bar();
    EXPECT_EQ(bar.Slider().GetPos(), 50) << "the music volume at the start";
    bar.Slider().SetPos(30);
    ::SendMessageW(bar.m_hWnd, WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar.Slider().m_hWnd));
    EXPECT_EQ(show->Volume(), 30);
    EXPECT_EQ(static_cast<RecordingShow&>(*show).annotationVolume, 70) << "the group audio gets the rest";
}

TEST_F(ABar, greysADisabledIconByItsFormulaAndScalesByAlpha)
{
    // b, g, r, a = 40, 200, 100, 128.
    const std::uint32_t pixel = 128u << 24 | 100u << 16 | 200u << 8 | 40u;
    const std::vector<std::uint32_t> plain = CCustomDrawButton::Prepared({pixel}, false);
    EXPECT_EQ(plain[0], 128u << 24 | static_cast<std::uint32_t>(MulDiv(100, 128, 255)) << 16 |
                            static_cast<std::uint32_t>(MulDiv(200, 128, 255)) << 8 |
                            static_cast<std::uint32_t>(MulDiv(40, 128, 255)));
    const int grey = static_cast<int>(255 * std::sqrt((0.587 * 200 + 0.299 * 100 + 0.114 * 40) / 255));
    const std::vector<std::uint32_t> greyed = CCustomDrawButton::Prepared({pixel}, true);
    const std::uint32_t g = static_cast<std::uint32_t>(MulDiv(grey, 128, 255));
    EXPECT_EQ(greyed[0], 128u << 24 | g << 16 | g << 8 | g);
}

} // namespace bar_test
