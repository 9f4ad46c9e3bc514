// The program's visual style: the colours it takes from the current scheme on
// every refresh, the task groups' fold pictures by scheme and resolution, and
// what the kit's bars look like when they paint through it (rendered offscreen,
// pictures in app-pictures/).
#include "OptionsTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/dock/StatusBar.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/LumioVisualStyle.h"

namespace
{
using optionstest::OptionsTest;
using Colors = CBCGPVisualManager::Colors;

class VisualStyle : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        SelectColorScheme(kColorSchemeLight);
        CBCGPVisualManager::SetDefaultManager(&CLumioVisualStyle::Make);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 400, 120, nullptr, nullptr));
        ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
        ASSERT_TRUE(status.Create(&frame, WS_CHILD | WS_VISIBLE, 0xE801));
        bar.MoveWindow(0, 0, 400, 30);
        status.MoveWindow(0, 98, 400, CBCGPStatusBar::kHeight);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        status.DestroyWindow();
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::SetScreenBitsPerPixel(0);
        win::test::SetLogicalDpi(0);
        CBCGPVisualManager::SetDefaultManager(nullptr);
        SelectColorScheme(kColorSchemeLight);
        OptionsTest::TearDown();
    }
    static CLumioVisualStyle* Style() { return dynamic_cast<CLumioVisualStyle*>(CBCGPVisualManager::GetInstance()); }
    // The bar's pixel at (x, y) of its own client area.
    COLORREF BarPixel(CWnd& window, int x, int y)
    {
        win::test::PumpUntilIdle();
        const auto picture = win::test::RenderWindow(window.m_hWnd);
        return picture.At(x, y);
    }
    static std::string PicturePath(const std::string& name)
    {
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
        std::filesystem::create_directories(dir);
        return dir + "/" + name + ".png";
    }
    CWnd frame;
    CLumioToolBar bar;
    CBCGPStatusBar status;
};

TEST_F(VisualStyle, theKitMakesTheProgramsStyleAndEachRefreshTakesTheSchemesColours)
{
    ASSERT_NE(Style(), nullptr) << "the kit's instance is the program's style";
    struct Row
    {
        COLORREF Colors::*field;
        int entry;
        const char* name;
    };
    const Row rows[] = {
        {&Colors::barGradientFirst, 126, "bar gradient, top"},
        {&Colors::barGradientSecond, 125, "bar gradient, bottom"},
        {&Colors::statusBarFill, 143, "status bar"},
        {&Colors::editFrame, 0, "edit frame"},
        {&Colors::taskText, 1, "task text"},
        {&Colors::highlightFirst, 129, "button highlight, top"},
        {&Colors::highlightSecond, 130, "button highlight, bottom"},
        {&Colors::taskCaptionFirst, 100, "task caption, first"},
        {&Colors::taskCaptionSecond, 101, "task caption, second"},
        {&Colors::taskGroupBorder, 98, "task group border"},
        {&Colors::taskSpecialCaptionFirst, 95, "special caption, first"},
        {&Colors::taskSpecialCaptionSecond, 96, "special caption, second"},
        {&Colors::taskGroupBack, 99, "task group"},
        {&Colors::toolBoxFirst, 145, "tool box, first"},
        {&Colors::toolBoxSecond, 144, "tool box, second"},
        {&Colors::barFace, 2, "plain bar"},
        {&Colors::separator, 132, "separator"},
        {&Colors::captionText, 123, "caption text"},
        {&Colors::plainTaskText, 124, "plain task text"},
        {&Colors::menuLight, 120, "menu"},
        {&Colors::menuRarelyUsed, 121, "menu, rarely used"},
        {&Colors::menuBorder, 119, "menu border"},
        {&Colors::menuButtonFrame, 119, "open menu button"},
        {&Colors::popupMenuBack, 118, "popup menu"},
        {&Colors::menuHighlightFirst, 129, "menu highlight, first"},
        {&Colors::menuHighlightSecond, 130, "menu highlight, second"},
        {&Colors::menuHighlightBorder, 131, "menu highlight border"},
        {&Colors::menuShadowBase, 3, "menu shadow"},
    };
    for (const int scheme : {kColorSchemeLight, kColorSchemeDark})
    {
        SelectColorScheme(scheme);
        RefreshVisualStyle();
        const Colors& colors = Style()->GetColors();
        for (const Row& row : rows)
            EXPECT_EQ(colors.*row.field, scheme_detail::Entry(row.entry)) << row.name << ", scheme " << scheme;
        EXPECT_EQ(colors.customizeFrame, RGB(0, 255, 255));
        EXPECT_EQ(colors.checkedBorder, 255u);
    }
    // The two schemes differ where it shows: the status bar and the bars.
    SelectColorScheme(kColorSchemeLight);
    RefreshVisualStyle();
    const COLORREF light = Style()->GetColors().statusBarFill;
    SelectColorScheme(kColorSchemeDark);
    RefreshVisualStyle();
    EXPECT_NE(Style()->GetColors().statusBarFill, light);
}

TEST_F(VisualStyle, schemeTwoLoadsItsOwnTaskImagesAndAnswersThree)
{
    struct Case
    {
        int scheme;
        int dpi;
        UINT resource;
        int borderSize;
    } cases[] = {
        {kColorSchemeLight, 96, CLumioVisualStyle::kTaskImagesLight, 1},
        {kColorSchemeDark, 96, CLumioVisualStyle::kTaskImagesDark, 3},
        {kColorSchemeDark, 144, CLumioVisualStyle::kTaskImagesDarkLarge, 3},
        {kColorSchemeLight, 144, CLumioVisualStyle::kTaskImagesLightLarge, 1},
        {kColorSchemeLight, 143, CLumioVisualStyle::kTaskImagesLight, 1},
    };
    for (const Case& c : cases)
    {
        win::test::SetLogicalDpi(c.dpi);
        SelectColorScheme(c.scheme);
        RefreshVisualStyle();
        EXPECT_EQ(Style()->GetTaskImagesResource(), c.resource) << "scheme " << c.scheme << " at " << c.dpi;
        ASSERT_NE(Style()->GetTaskImages(), nullptr);
        EXPECT_EQ(ImageList_GetImageCount(Style()->GetTaskImages()), 2) << "collapsed and expanded";
        EXPECT_EQ(Style()->GetMenuBorderSize(), c.borderSize);
    }
    EXPECT_EQ(Style()->GetImagesTransparentColor(), RGB(255, 0, 255));
}

TEST_F(VisualStyle, toolBarsFillWithTheirStyleColourOrTheSchemesGradient)
{
    RefreshVisualStyle();
    // Style 0 to 2 take entries 134 to 136, any other 137, as a solid fill.
    const struct
    {
        int style;
        int entry;
    } styles[] = {{0, 134}, {1, 135}, {2, 136}, {3, 137}};
    for (const auto& s : styles)
    {
        bar.SetStyle(s.style);
        bar.Invalidate();
        EXPECT_EQ(BarPixel(bar, 390, 2), scheme_detail::Entry(s.entry)) << "style " << s.style;
        EXPECT_EQ(BarPixel(bar, 390, 27), scheme_detail::Entry(s.entry)) << "style " << s.style;
    }
    // Without the style colour: entry 126 at the top to 125 at the bottom.
    bar.SetStyleColor(0);
    bar.Invalidate();
    win::test::PumpUntilIdle();
    const auto picture = win::test::RenderWindow(bar.m_hWnd);
    win::test::SavePng(picture, PicturePath("visual-style-gradient-bar"));
    const COLORREF top = scheme_detail::Entry(126), bottom = scheme_detail::Entry(125);
    ASSERT_NE(top, bottom) << "the scheme's two bar colours differ";
    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 8;
    };
    EXPECT_TRUE(near(picture.At(390, 0), top)) << std::hex << picture.At(390, 0) << " vs " << top;
    EXPECT_TRUE(near(picture.At(390, 29), bottom)) << std::hex << picture.At(390, 29) << " vs " << bottom;

    // The status bar is solid entry 143.
    EXPECT_EQ(BarPixel(status, 200, 10), scheme_detail::Entry(143));
}

TEST_F(VisualStyle, aHotButtonIsFilledWithTheHighlightAndFramedInEntry73)
{
    SelectColorScheme(kColorSchemeDark);
    RefreshVisualStyle();
    bar.InsertButton(CBCGPToolbarButton(2022, -1, u"Up"));
    bar.InsertButton(CBCGPToolbarButton(2024, -1, u"New"));
    RECT button{};
    ASSERT_TRUE(bar.GetItemRect(1, &button));
    const COLORREF plain = BarPixel(bar, button.left + 2, button.top + 2);
    EXPECT_EQ(plain, scheme_detail::Entry(136)) << "a button at rest shows the bar";
    bar.SendMessage(TB_SETHOTITEM, 1);
    win::test::PumpUntilIdle();
    const auto picture = win::test::RenderWindow(bar.m_hWnd);
    win::test::SavePng(picture, PicturePath("visual-style-hot-button"));
    EXPECT_EQ(picture.At(button.left, button.top), scheme_detail::Entry(73)) << "the frame";
    EXPECT_EQ(picture.At(button.right - 2, button.top + 3), scheme_detail::Entry(73));
    const COLORREF inside = picture.At(button.left + 2, button.top + 1);
    EXPECT_NE(inside, scheme_detail::Entry(136)) << "the interior is no longer the bar";
    const COLORREF first = scheme_detail::Entry(129);
    EXPECT_LE(std::abs(GetRValue(inside) - GetRValue(first)), 16);
    // The first button stays as it was.
    RECT other{};
    bar.GetItemRect(0, &other);
    EXPECT_EQ(picture.At(other.left, other.top + 2), scheme_detail::Entry(136));
}

TEST_F(VisualStyle, onAPaletteDisplayTheBarsPaintTheKitsWay)
{
    RefreshVisualStyle();
    bar.SetStyle(3);
    bar.SetStyleColor(1);
    win::test::SetScreenBitsPerPixel(8);
    bar.Invalidate();
    status.Invalidate();
    EXPECT_EQ(BarPixel(bar, 390, 10), Style()->GetColors().barFace);
    EXPECT_EQ(Style()->GetColors().barFace, scheme_detail::Entry(2));
    win::test::SetScreenBitsPerPixel(0);
    bar.Invalidate();
    EXPECT_EQ(BarPixel(bar, 390, 10), scheme_detail::Entry(137));
}
} // namespace
