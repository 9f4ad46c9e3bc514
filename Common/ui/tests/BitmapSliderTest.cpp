#include "Common/ui/BitmapSlider.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "UiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace bitmap_slider_test {

namespace
{
// Keeps what the slider posts to it.
class CMoves : public CWnd
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> moves;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kBitmapSliderMoved)
            moves.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class BitmapSliders : public uitest::UiTest
{
protected:
    static void SetUpTestSuite() { resources = std::make_unique<LanguageModule>(uitest::ControlsSource()); }
    static void TearDownTestSuite() { resources.reset(); }

    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(resources->module);
        cache = std::filesystem::temp_directory_path() / ("lumio-slider-cache-" + std::to_string(::getpid()));
        std::filesystem::remove_all(cache);
        const char* old = std::getenv("XDG_DATA_HOME");
        savedDataHome = old ? old : "";
        hadDataHome = old != nullptr;
        ::setenv("XDG_DATA_HOME", cache.c_str(), 1);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 400, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(cache);
        UiTest::TearDown();
    }
    // A slider of the common look: channel 3602/3603, thumb 3604/3605, margins 2, 3, 2, 0.
    void Make(CBitmapSlider& slider, int id = 3455, const SliderCacheStyle* style = nullptr)
    {
        ASSERT_TRUE(slider.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 20, 20), &parent, id));
        ASSERT_TRUE(slider.SetChannelBitmaps(3602, 3603, FALSE, kMaskFromPixel, 0, 0, style));
        ASSERT_TRUE(slider.SetThumbBitmaps(3604, 3605, TRUE, kMaskFromPixel, 0, 0));
        slider.SetMargins(2, 3, 2, 0);
        slider.SetRange(0, 100);
    }
    static std::unique_ptr<LanguageModule> resources;
    HINSTANCE previous = nullptr;
    std::filesystem::path cache;
    std::string savedDataHome;
    bool hadDataHome = false;
    CMoves parent;
};
std::unique_ptr<LanguageModule> BitmapSliders::resources;
} // namespace

TEST_F(BitmapSliders, takeTheirChannelsSizeAndMapPositionsAcrossIt)
{
    CBitmapSlider slider;
    Make(slider);
    CRect r;
    slider.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 170);
    EXPECT_EQ(r.Height(), 24);
    // Track 166 pixels from 2; with the thumb kept inside 155 from 2 + 5.
    struct Case
    {
        int position, pixel, inside, back;
    } cases[] = {{0, 2, 7, 0}, {50, 85, 84, 50}, {100, 168, 162, 100}, {25, 43, 45, 24}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(slider.PixelOfPosition(c.position), c.pixel) << c.position;
        EXPECT_EQ(slider.PixelOfPosition(c.position, TRUE), c.inside) << c.position;
        EXPECT_EQ(slider.PositionOfPixel(c.pixel), c.back) << c.pixel << " truncates";
    }
    slider.SetPos(150);
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SetPos(-5);
    EXPECT_EQ(slider.GetPos(), 0);
}

TEST_F(BitmapSliders, mapLogarithmicallyGivingTheLowTenthHalfTheTrack)
{
    CBitmapSlider slider;
    Make(slider);
    slider.SetStep(1, TRUE);
    const int length = 166;
    EXPECT_EQ(slider.PixelOfPosition(0), 0) << "measured from the track's start, margin not added";
    EXPECT_EQ(slider.PixelOfPosition(100), length);
    EXPECT_NEAR(slider.PixelOfPosition(10) / double(length), 0.53, 0.01);
    for (int p : {5, 10, 30, 60, 90})
        EXPECT_NEAR(slider.PositionOfPixel(slider.PixelOfPosition(p) + 2), p, 1) << p;
}

TEST_F(BitmapSliders, mapUpwardsWhenVertical)
{
    CBitmapSlider slider;
    ASSERT_TRUE(slider.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 20, 20), &parent, 3455));
    ASSERT_TRUE(slider.SetChannelBitmaps(19013, 19013, FALSE, kMaskFromPixel, 0, 0));
    ASSERT_TRUE(slider.SetThumbBitmaps(3628, 3629, TRUE, kMaskFromPixel, 0, 0));
    slider.SetVertical(TRUE);
    slider.SetRange(0, 100);
    // Channel 35 high, thumb 9: y = trunc((100 − p) / 100 × 26) + 4.
    struct Case
    {
        int position, pixel;
    } cases[] = {{100, 4}, {0, 30}, {50, 17}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(slider.PixelOfPosition(c.position), c.pixel) << c.position;
        EXPECT_EQ(slider.PositionOfPixel(c.pixel), c.position) << c.pixel;
    }
}

TEST_F(BitmapSliders, snapTowardsZeroToTheirStepAndPutAnEmptyRangeAtTheStart)
{
    CBitmapSlider slider;
    Make(slider);
    slider.SetRange(-50, 50);
    int at13 = -1, atMinus13 = -1;
    for (int x = 2; x <= 168; ++x)
    {
        if (slider.PositionOfPixel(x) == 13 && at13 < 0)
            at13 = x;
        if (slider.PositionOfPixel(x) == -13 && atMinus13 < 0)
            atMinus13 = x;
    }
    ASSERT_GT(at13, 0);
    ASSERT_GT(atMinus13, 0);
    slider.SetStep(5, FALSE);
    EXPECT_EQ(slider.PositionOfPixel(at13), 10);
    EXPECT_EQ(slider.PositionOfPixel(atMinus13), -10);

    slider.SetStep(1, FALSE);
    slider.SetRange(7, 7);
    EXPECT_EQ(slider.PixelOfPosition(7), 2) << "no division by an empty range";
    EXPECT_EQ(slider.PositionOfPixel(100), 7);
    slider.SetStep(1, TRUE);
    EXPECT_EQ(slider.PixelOfPosition(7), 0);
    slider.Invalidate();
    (void)win::test::RenderWindow(slider.m_hWnd);
}

TEST_F(BitmapSliders, moveByKeysAndTellTheirParent)
{
    CBitmapSlider slider;
    Make(slider, 3455);
    slider.SetPos(50);
    slider.SetFocus();
    win::test::PumpUntilIdle();
    struct Case
    {
        int key, position;
    } cases[] = {{VK_PRIOR, 70}, {VK_NEXT, 50}, {VK_RIGHT, 51}, {VK_UP, 52}, {VK_LEFT, 51},
                 {VK_DOWN, 50},  {VK_END, 100}, {VK_PRIOR, 100}, {VK_HOME, 0}, {VK_NEXT, 0}};
    for (const Case& c : cases)
    {
        parent.moves.clear();
        win::test::KeyDown(c.key);
        win::test::KeyUp(c.key);
        win::test::PumpUntilIdle();
        EXPECT_EQ(slider.GetPos(), c.position) << c.key;
        ASSERT_EQ(parent.moves.size(), 1u) << c.key;
        EXPECT_EQ(parent.moves[0].first, 3455u);
        EXPECT_EQ(parent.moves[0].second, c.position);
    }
    slider.EnableSlider(FALSE);
    parent.moves.clear();
    win::test::KeyDown(VK_END);
    win::test::KeyUp(VK_END);
    win::test::PumpUntilIdle();
    EXPECT_EQ(slider.GetPos(), 0) << "a disabled slider ignores keys";
    EXPECT_TRUE(parent.moves.empty());
}

TEST_F(BitmapSliders, followTheMouseWhileDraggingAndReportTheEnd)
{
    CBitmapSlider slider;
    Make(slider, 3456);
    slider.SetPos(0);
    win::test::MouseDown(win::test::ScreenPoint(slider.m_hWnd, 85, 12));
    win::test::PumpUntilIdle();
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_EQ(GetCapture(), slider.m_hWnd);
    win::test::MouseMove(win::test::ScreenPoint(slider.m_hWnd, 400, 12));
    win::test::PumpUntilIdle();
    EXPECT_EQ(slider.GetPos(), 100) << "clamped to the track's end";
    parent.moves.clear();
    win::test::MouseUp(win::test::ScreenPoint(slider.m_hWnd, 400, 12));
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.moves.size(), 1u);
    EXPECT_EQ(parent.moves[0].second, 100);
    EXPECT_EQ(GetCapture(), nullptr);

    slider.EnableSlider(FALSE);
    parent.moves.clear();
    win::test::Click(win::test::ScreenPoint(slider.m_hWnd, 20, 12));
    win::test::PumpUntilIdle();
    EXPECT_EQ(slider.GetPos(), 100) << "a disabled slider ignores the mouse";
    EXPECT_TRUE(parent.moves.empty());
}

TEST_F(BitmapSliders, writeTheirCaptionWithTheValue)
{
    CBitmapSlider slider;
    Make(slider);
    slider.SetCaption(u"Name");
    slider.SetPos(25);
    struct Case
    {
        BOOL show;
        int divisor;
        const char16_t* text;
    } cases[] = {{FALSE, 100, u"Name"}, {TRUE, 1, u"Name = 25"}, {TRUE, 100, u"Name = 0.25"}, {TRUE, 0, u""},
                 {TRUE, -4, u"Name = -6.25"}};
    for (const Case& c : cases)
    {
        slider.SetShowValue(c.show);
        slider.SetValueDivisor(c.divisor);
        EXPECT_EQ(std::u16string(slider.GetCaptionText().GetString()), c.text) << c.divisor;
    }
    slider.SetValueDivisor(100);
    slider.Invalidate();
    auto img = win::test::RenderWindow(slider.m_hWnd);
    const RECT ink = uitest::DarkInkOf(img, 80);
    EXPECT_LT(ink.top, 12) << "text in the top-left corner";
    EXPECT_LT(ink.left, 6);
    EXPECT_GT(ink.right, 40);
}

TEST_F(BitmapSliders, drawTheirActiveChannelUpToTheThumbAndGreyWhenDisabled)
{
    CBitmapSlider slider;
    Make(slider);
    slider.SetPos(50);
    slider.Invalidate();
    auto on = win::test::RenderWindow(slider.m_hWnd);
    const COLORREF accent = RGB(51, 153, 255);
    // The track's middle row: active left of the thumb, plain right of it.
    const int row = 3 + (24 - 3 - 6) / 2 + 1;
    EXPECT_EQ(on.At(30, row), accent);
    EXPECT_EQ(on.At(140, row), RGB(255, 255, 255));
    EXPECT_NE(on.At(85, 12), on.At(140, 12)) << "the thumb";
    EXPECT_EQ(on.At(79, 3), RGB(240, 240, 240)) << "the thumb's black corners are transparent";

    slider.EnableSlider(FALSE);
    auto off = win::test::RenderWindow(slider.m_hWnd);
    bool grey = true;
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x)
        {
            const COLORREF c = off.At(x, y);
            grey = grey && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
        }
    EXPECT_TRUE(grey) << "grey channel";
    EXPECT_EQ(off.At(85, 12), off.At(140, 12)) << "no thumb";
    std::vector<win::test::Image> shots{on, off};
    ASSERT_TRUE(win::test::SavePng(uitest::Scaled(uitest::Column(shots), 3), uitest::PngPath("bitmap-slider")));
}

TEST_F(BitmapSliders, generateBevelledChannelsOnceAndReadThemAfterwards)
{
    const SliderCacheStyle style{1, RGB(70, 90, 140)};
    const int before = CBitmapSlider::GetGeneratedChannelCount();
    win::test::Image first, second;
    {
        CBitmapSlider slider;
        Make(slider, 3455, &style);
        EXPECT_EQ(CBitmapSlider::GetGeneratedChannelCount(), before + 2) << "channel and active channel";
        slider.Invalidate();
        first = win::test::RenderWindow(slider.m_hWnd);
        slider.DestroyWindow();
    }
    const std::filesystem::path folder = cache / "Vor Systems" / "SliderCache" / "Lumio" / "12.0";
    const std::string colour = std::to_string(static_cast<int>(style.colour));
    EXPECT_TRUE(std::filesystem::exists(folder / ("3602_1_" + colour + ".bmp")));
    EXPECT_TRUE(std::filesystem::exists(folder / ("3603_1_" + colour + ".bmp")));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".bmp") << "no temporary left";
    }
    EXPECT_EQ(files, 2);
    {
        CBitmapSlider slider;
        Make(slider, 3455, &style);
        EXPECT_EQ(CBitmapSlider::GetGeneratedChannelCount(), before + 2) << "read from the cache";
        slider.Invalidate();
        second = win::test::RenderWindow(slider.m_hWnd);
        slider.DestroyWindow();
    }
    ASSERT_EQ(first.argb.size(), second.argb.size());
    EXPECT_TRUE(first.argb == second.argb);
    // The bevel tints the channel's rim towards the colour.
    EXPECT_NE(first.At(0, 0), RGB(240, 240, 240));
    ASSERT_TRUE(win::test::SavePng(uitest::Scaled(first, 4), uitest::PngPath("bitmap-slider-bevelled")));
}

TEST_F(BitmapSliders, keepChannelsOfRunTogetherNumbersApart)
{
    const CString a = CBitmapSlider::CachePath(3602, 1, 0);
    const CString b = CBitmapSlider::CachePath(360, 2, 10);
    EXPECT_NE(std::u16string(a.GetString()), std::u16string(b.GetString()));
    EXPECT_EQ(std::filesystem::path(win32::Utf16ToUtf8(a.GetString())).filename(), "3602_1_0.bmp");
    // Kind 2 keeps the resource and switches frame lines on only when it stores it.
    const SliderCacheStyle framed{2, 0};
    {
        CBitmapSlider slider;
        Make(slider, 3455, &framed);
        EXPECT_TRUE(slider.HasFrameLines());
    }
    {
        CBitmapSlider slider;
        Make(slider, 3455, &framed);
        EXPECT_FALSE(slider.HasFrameLines()) << "read from the cache";
    }
}

TEST_F(BitmapSliders, refuseMissingBitmapsAndDropTheirChannel)
{
    CBitmapSlider slider;
    Make(slider);
    EXPECT_FALSE(slider.SetChannelBitmaps(3602, 1, FALSE, kMaskFromPixel, 0, 0)) << "no bitmap 1";
    EXPECT_TRUE(slider.HasChannel()) << "the old channel stays";
    EXPECT_FALSE(slider.SetThumbBitmaps(2, 0, FALSE, 0, 0, 0));
    EXPECT_TRUE(slider.HasThumb());
    EXPECT_TRUE(slider.SetChannelBitmaps(0, 0, FALSE, 0, 0, 0));
    EXPECT_FALSE(slider.HasChannel());
    EXPECT_TRUE(slider.SetThumbBitmaps(0, 0, FALSE, 0, 0, 0));
    EXPECT_FALSE(slider.HasThumb());
}

} // namespace bitmap_slider_test
