// The frame's window offscreen with the test clock: its layered updates at
// the frame's opacity or fully opaque under the cursor, and its buttons
// shown on hover and faded or hidden on leave.

#include "VitrineTestSupport.h"

#include "Products/Vitrine/FrameWnd.h"
#include "Platform/windows/Input.h"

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
