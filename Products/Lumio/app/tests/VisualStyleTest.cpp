// The program's visual style: the colours it takes from the current scheme on
// every refresh, the task groups' fold pictures by scheme and resolution, and
// what the kit's bars look like when they paint through it (rendered offscreen,
// pictures in app-pictures/).
#include "OptionsTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/dock/AutoHideBar.h"
#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/StatusBar.h"
#include "Platform/dock/TasksPane.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/LumioVisualStyle.h"

#include <algorithm>
#include <map>

namespace visual_style_test {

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

// The tasks pane's groups as the program paints them: the caption's cut
// corner and gradient (special groups in their own), the tasks' area in its
// gradient with the border inside the frame, and each kind of task's text.
TEST_F(VisualStyle, theTasksPanesGroupsPaintInTheSchemesTaskColours)
{
    RefreshVisualStyle();
    const auto entry = [](int n) { return scheme_detail::Entry(n); };
    for (int a : {1, 124, 132})
        for (int b : {1, 124, 132})
        {
            if (a < b)
            {
                ASSERT_NE(entry(a), entry(b)) << "entries " << a << " and " << b << " tell the tasks apart";
            }
        }
    ASSERT_NE(entry(73), entry(98));
    CBCGPTasksPane pane;
    ASSERT_TRUE(pane.Create(u"Tasks", &frame, CRect(0, 0, 240, 260), 3));
    frame.MoveWindow(20, 20, 260, 280);
    constexpr COLORREF kOwn = RGB(200, 0, 0), kHot = RGB(230, 120, 0);
    const int pictures = pane.AddGroup(0, u"Pictures");
    pane.AddTask(pictures, u"Rotate the pictures", -1, 2022);
    pane.AddSeparator(pictures);
    pane.AddTask(pictures, u"Only a note", -1, 0);
    pane.AddTask(pictures, u"Own colour", -1, 2024);
    pane.SetTaskTextColor(pictures, 3, kOwn, kHot);
    const int online = pane.AddGroup(0, u"Online", FALSE, /*bSpecial=*/TRUE);
    pane.AddTask(online, u"Share", -1, 2025);
    pane.RecalcLayout();
    win::test::PumpUntilIdle();
    auto picture = win::test::RenderWindow(pane.m_hWnd);
    win::test::SavePng(picture, PicturePath("visual-style-tasks-pane"));

    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 10 && std::abs(GetGValue(a) - GetGValue(b)) <= 10 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 10;
    };
    // The colour of the text in a task's line: the commonest colour of the
    // pixels that differ from the line's background at its right end
    // (where no text reaches); the glyphs are smoothed, so it is compared
    // within a few steps.
    auto textColour = [&](const CRect& r) {
        std::map<COLORREF, int> counts;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right - 8; ++x)
                if (picture.At(x, y) != picture.At(r.right - 4, y))
                    ++counts[picture.At(x, y)];
        COLORREF best = CLR_INVALID;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most)
                most = n, best = colour;
        return best;
    };
    const CRect caption = pane.GetGroupCaptionRect(pictures);
    const COLORREF outside = picture.At(2, 2);
    EXPECT_EQ(picture.At(caption.left, caption.top), outside) << "the corner is cut";
    EXPECT_EQ(picture.At(caption.left + 1, caption.top), outside);
    EXPECT_TRUE(near(picture.At(caption.right - 4, caption.top), entry(100))) << std::hex << picture.At(caption.right - 4, caption.top);
    EXPECT_TRUE(near(picture.At(caption.right - 4, caption.bottom - 1), entry(101)));
    const CRect special = pane.GetGroupCaptionRect(online);
    EXPECT_TRUE(near(picture.At(special.right - 4, special.top), entry(95)));
    EXPECT_TRUE(near(picture.At(special.right - 4, special.bottom - 1), entry(96)));

    // The tasks' area: frame 73 outside, border 98 inside it on three sides.
    const CRect last = pane.GetTaskRect(pictures, 3);
    const int top = caption.bottom, bottom = last.bottom + CBCGPTasksPane::kMargin / 2;
    const int middle = (top + bottom) / 2;
    EXPECT_EQ(picture.At(caption.left, middle), entry(73));
    EXPECT_EQ(picture.At(caption.left + 1, middle), entry(98));
    EXPECT_EQ(picture.At(caption.right - 1, middle), entry(73));
    EXPECT_EQ(picture.At(caption.right - 2, middle), entry(98));
    EXPECT_EQ(picture.At(caption.CenterPoint().x, bottom - 1), entry(73));
    EXPECT_EQ(picture.At(caption.CenterPoint().x, bottom - 2), entry(98));
    EXPECT_TRUE(near(picture.At(caption.right - 4, top + 1), entry(68)));
    EXPECT_TRUE(near(picture.At(caption.right - 4, bottom - 3), entry(69)));

    // Texts: a command in entry 124 (its own colour set aside), a note in
    // entry 1, the separator in entry 132.
    EXPECT_TRUE(near(textColour(pane.GetTaskRect(pictures, 0)), entry(124)));
    EXPECT_TRUE(near(textColour(pane.GetTaskRect(pictures, 3)), entry(124))) << "not its own colour";
    EXPECT_TRUE(near(textColour(pane.GetTaskRect(pictures, 2)), entry(1)));
    const CRect separator = pane.GetTaskRect(pictures, 1);
    EXPECT_EQ(picture.At(separator.CenterPoint().x, separator.CenterPoint().y), entry(132));

    // The pointer over the task with its own colours: its hot colour, underlined.
    CPoint over = pane.GetTaskRect(pictures, 3).CenterPoint();
    over.x = pane.GetTaskRect(pictures, 3).left + 40;
    pane.ClientToScreen(&over);
    win::test::MouseMove(over);
    win::test::PumpUntilIdle();
    picture = win::test::RenderWindow(pane.m_hWnd);
    win::test::SavePng(picture, PicturePath("visual-style-tasks-pane-hot"));
    EXPECT_TRUE(near(textColour(pane.GetTaskRect(pictures, 3)), kHot));
    EXPECT_TRUE(near(textColour(pane.GetTaskRect(pictures, 0)), entry(124))) << "the other tasks stay";
    win::test::MouseMove(POINT{0, 0});
    pane.DestroyWindow();
}

// An auto-hidden pane's button names it in entry 70.
TEST_F(VisualStyle, anAutoHiddenPanesButtonNamesItInEntry70)
{
    // The scheme whose entry 70 is far from the kit's own button text.
    auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    if (distance(scheme_detail::Entry(70), GetSysColor(COLOR_BTNTEXT)) <= 90)
        SelectColorScheme(kColorSchemeDark);
    ASSERT_GT(distance(scheme_detail::Entry(70), GetSysColor(COLOR_BTNTEXT)), 90);
    RefreshVisualStyle();
    CWnd site;
    ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 30, 400, 98), &frame, 5));
    CBCGPDockingControlBar pane;
    ASSERT_TRUE(pane.Create(u"Histogram", &site, CRect(0, 0, 400, 30), 6));
    ASSERT_TRUE(pane.SetAutoHideMode(TRUE));
    CBCGPAutoHideToolBar* strip = pane.GetAutoHideBar();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetEdge(), CBCGPDockingControlBar::kEdgeTop) << "wider than high, at the top";
    win::test::PumpUntilIdle();
    const auto picture = win::test::RenderWindow(strip->m_hWnd);
    win::test::SavePng(picture, PicturePath("visual-style-auto-hide-button"));
    const CRect button = strip->GetButtonRect(0);
    const COLORREF background = picture.At(button.right - 3, button.top + 3);
    std::map<COLORREF, int> counts;
    for (int y = button.top + 2; y < button.bottom - 2; ++y)
        for (int x = button.left + 2; x < button.right - 2; ++x)
            if (picture.At(x, y) != background)
                ++counts[picture.At(x, y)];
    ASSERT_FALSE(counts.empty()) << "the button shows its pane's name";
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const COLORREF want = scheme_detail::Entry(70);
    EXPECT_LE(distance(commonest->first, want), 30) << std::hex << commonest->first << " vs " << want;
    ASSERT_TRUE(pane.SetAutoHideMode(FALSE));
    pane.DestroyWindow();
    site.DestroyWindow();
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

} // namespace visual_style_test
