// Edit mode's small windows: the credits dialog (its first line after 15
// ticks of the test clock, a line's style by its last character), the
// full-screen preview (its fades on the test clock, a repeated key ignored,
// a second press during the fade-out changing nothing, the picture fitted
// and centred, a profile path over 259 characters refused), and the
// before/after bar's zoom ladder (as one table of steps).
#include "Products/Lumio/edit/ui/Credits.h"
#include "Products/Lumio/edit/ui/EditPreviewZoom.h"
#include "Products/Lumio/edit/ui/FullScreenPreview.h"

#include "Platform/windows/Window.h"

#include "EditTestSupport.h"

namespace edit_mode_windows_test {
namespace
{
using namespace edittest;

// Checks the credits dialog, the full-screen preview and the before/after bar's zoom. The two
// windows run on a test clock: Tick and Run advance it in small steps and pump the messages after
// each, so fades and scrolling do not depend on the machine's speed. The line styles, the
// picture's placing, the colour settings and the zoom ladder are checked without showing a window,
// mostly from tables of inputs and expected results.
class TheCreditsDialog : public EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        // Set before a test creates its window, so the window's timers start on this clock.
        win::test::UseTestClock();
    }
    void Tick(int ticks)
    {
        // One tick at a time, since WM_TIMER messages do not pile up: a single long jump could
        // arrive as one tick.
        for (int i = 0; i < ticks; ++i)
        {
            win::test::AdvanceClock(kCreditsTickMs);
            win::test::PumpUntilIdle();
        }
    }
};

TEST_F(TheCreditsDialog, beginsItsFirstLineAfterFifteenTicksAndScrollsAPixelATick)
{
    CCredits credits(&host);
    ASSERT_TRUE(credits.Create(kCreditsTemplate, &host));
    credits.ShowWindow(SW_SHOW);
    Tick(14);
    EXPECT_TRUE(credits.GetLine().empty()) << "no line yet";
    // The count runs one ahead of the ticks made here: 15 after 14.
    EXPECT_EQ(credits.GetTickCount(), 15);
    Tick(1);
    EXPECT_EQ(credits.GetLine(), kCreditLines[0]);
    EXPECT_EQ(credits.GetLineIndex(), 1);
    EXPECT_EQ(credits.GetScrolled(), 1);
    EXPECT_EQ(credits.GetLineHeight(), 21) << "the first line is a title";
    // The line started with 1 pixel scrolled; 20 more ticks make 21, its full height, and the tick
    // after that brings the next line.
    Tick(20);
    EXPECT_EQ(credits.GetLine(), kCreditLines[0]) << "a title line lasts its 21 ticks";
    Tick(1);
    EXPECT_EQ(credits.GetLine(), kCreditLines[1]);
    win::test::SavePng(win::test::RenderWindow(credits.m_hWnd), edittest::PicturePath("credits"));
    credits.DestroyWindow();
}

TEST(TheCreditLines, takeTheirStyleFromTheirLastCharacter)
{
    const struct
    {
        char16_t last;
        int height;
        // Only 9, 10 and 13 pick a style of their own; the two other rows, a letter and a space,
        // show the plain style of 15 pixels in white.
        COLORREF colour;
    } table[] = {{9, 17, RGB(0, 255, 255)}, {10, 21, RGB(255, 0, 0)}, {13, 19, RGB(255, 255, 0)},
                 {u'x', 15, RGB(255, 255, 255)}, {u' ', 15, RGB(255, 255, 255)}};
    for (const auto& row : table)
    {
        EXPECT_EQ(CCredits::StyleOf(row.last).height, row.height) << int(row.last);
        EXPECT_EQ(CCredits::StyleOf(row.last).colour, row.colour) << int(row.last);
    }
    for (const char16_t* line : kCreditLines)
        EXPECT_GE(std::char_traits<char16_t>::length(line), 1u) << "every line has its style character";
}

class TheFullScreenPreview : public EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        win::test::UseTestClock();
    }
    // The variables start at 0, so a window whose attributes cannot be read counts as fully
    // transparent.
    BYTE Alpha(HWND window)
    {
        BYTE alpha = 0;
        COLORREF key = 0;
        DWORD flags = 0;
        GetLayeredWindowAttributes(window, &key, &alpha, &flags);
        return alpha;
    }
    void Run(int ms)
    {
        // Moves in whole steps of 5 ms: Run(250) makes 50 steps and Run(5) a single one.
        for (int t = 0; t < ms; t += 5)
        {
            win::test::AdvanceClock(5);
            win::test::PumpUntilIdle();
        }
    }
};

TEST_F(TheFullScreenPreview, fadesInOverHalfASecondAndOutOnTheFirstKeyOnly)
{
    const CDIBPtr picture = LoadWithConvert(kLensInfo, folder);
    ASSERT_FALSE(picture.IsNull());
    CFullScreenPreview preview(&host);
    ASSERT_TRUE(preview.ShowModeless(picture));
    // Kept in a variable so that the handle can still be tested with IsWindow after the window is
    // destroyed.
    const HWND window = preview.m_hWnd;
    EXPECT_LE(Alpha(window), 2) << "transparent at first";
    Run(250);
    // Half of 500 ms gives 255 / 2, about 128; the tolerance of 12 levels is worth about 24 ms of
    // the fade.
    EXPECT_NEAR(Alpha(window), 128, 12) << "half way";
    Run(300);
    EXPECT_EQ(Alpha(window), 255);
    RECT monitor = GetMonitorRect(&host), shown{};
    ::GetWindowRect(window, &shown);
    EXPECT_TRUE(EqualRect(&monitor, &shown)) << "the whole monitor";
    win::test::SavePng(win::test::RenderWindow(window), edittest::PicturePath("full-screen-preview"));
    // Bit 30 of a key message's LPARAM says the key was already down, which marks an auto-repeat,
    // as when the key is still held from before.
    MSG repeat{window, WM_KEYDOWN, VK_SPACE, LPARAM(1) << 30};
    preview.PreTranslateMessage(&repeat);
    EXPECT_FALSE(preview.IsClosing()) << "an auto-repeat does not close it";
    MSG press{window, WM_KEYDOWN, VK_SPACE, 0};
    preview.PreTranslateMessage(&press);
    EXPECT_TRUE(preview.IsClosing());
    Run(250);
    const BYTE halfway = Alpha(window);
    EXPECT_NEAR(halfway, 127, 12);
    preview.PreTranslateMessage(&press); // a second press during the fade changes nothing
    Run(5);
    // A fade started afresh would jump back up towards 255; one that goes on can only be at or
    // below the value read before.
    EXPECT_LE(Alpha(window), halfway);
    // 250 + 5 + 300 ms is past the half second of the fade-out.
    Run(300);
    EXPECT_FALSE(::IsWindow(window)) << "gone once faded out";
}

TEST(TheFullScreenPicture, isFittedWhenLargerAndCentred)
{
    const struct
    {
        SIZE client, picture;
        // Row by row: 200x100 keeps its size, with left (1000 - 200) / 2 = 400; 2000x800 is halved
        // to 1000x400, with top 200; 500x1600 is halved to 250x800, with left 375. In the last row
        // the odd remainders are dropped: 901 / 2 gives 450 and 701 / 2 gives 350.
        RECT expected;
    } table[] = {
        {{1000, 800}, {200, 100}, {400, 350, 600, 450}},
        {{1000, 800}, {2000, 800}, {0, 200, 1000, 600}},
        {{1000, 800}, {500, 1600}, {375, 0, 625, 800}},
        {{1001, 801}, {100, 100}, {450, 350, 550, 450}},
    };
    for (const auto& row : table)
    {
        const RECT r = CFullScreenPreview::PictureRect(row.client, row.picture);
        EXPECT_TRUE(EqualRect(&r, &row.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(TheFullScreenColours, refuseAProfilePathOver259Characters)
{
    CFullScreenPreview preview(nullptr);
    // 259 characters and the closing null fill MAX_PATH, which is 260.
    const std::u16string fits(259, u'p'), over(260, u'p');
    preview.SetColorManagement(TRUE, nullptr, fits.c_str(), u"", FALSE);
    EXPECT_EQ(preview.GetColorManagement().enabled, 1);
    EXPECT_EQ(preview.GetColorManagement().monitorProfile, fits);
    // The path accepted before is given up as well: the stored profile ends up empty, not left at
    // the earlier value.
    preview.SetColorManagement(TRUE, nullptr, over.c_str(), u"", FALSE);
    EXPECT_EQ(preview.GetColorManagement().enabled, 0) << "the preview draws unmanaged";
    EXPECT_TRUE(preview.GetColorManagement().monitorProfile.empty()) << "never cut into another path";
    // The second path alone being too long is enough to turn colour management off.
    preview.SetColorManagement(TRUE, nullptr, u"", over.c_str(), TRUE);
    EXPECT_EQ(preview.GetColorManagement().enabled, 0);
}

TEST(TheBeforeAfterZoom, stepsAlongItsLadderAsTheTableSays)
{
    // Step 17 is 100 %, but a fit of exactly 1.0 does not count as below itself, so 16 is chosen.
    // When no step lies below the fit the result stays at 0, and a huge fit stops at the last
    // step, 34.
    EXPECT_EQ(CEditPreviewZoom::FitStep(1.0), 16) << "strictly below the fit: 2/3";
    EXPECT_EQ(CEditPreviewZoom::FitStep(1.0 / 17), 0);
    EXPECT_EQ(CEditPreviewZoom::FitStep(0.01), 0);
    EXPECT_EQ(CEditPreviewZoom::FitStep(0.5), 14);
    EXPECT_EQ(CEditPreviewZoom::FitStep(100), 34);
    struct Step
    {
        const char* what;
        void (*act)(CEditPreviewZoom&);
        int step, index;
        bool actual, fit;
    };
    // The rows act on one object in turn, each starting where the one before ended, so their order
    // matters. Fitting at 0.5 sets the index to 999999 but leaves the step at 14, which is why
    // zooming in then gives 15. Indexes beyond the ladder are clamped: 40 becomes 34 and -3
    // becomes 0.
    const Step steps[] = {
        {"fit at 0.5", [](CEditPreviewZoom& z) { z.Fit(0.5); }, 14, 999999, false, true},
        {"in", [](CEditPreviewZoom& z) { z.ZoomIn(); }, 15, 15, false, false},
        {"100 %", [](CEditPreviewZoom& z) { z.ActualSize(); }, 17, 17, true, false},
        {"SetZoomIndex(40)", [](CEditPreviewZoom& z) { z.SetZoomIndex(40, 0.5); }, 34, 34, false, false},
        {"in at 34", [](CEditPreviewZoom& z) { z.ZoomIn(); }, 34, 34, false, false},
        {"SetZoomIndex(-3)", [](CEditPreviewZoom& z) { z.SetZoomIndex(-3, 0.5); }, 0, 0, false, false},
        {"out at 0", [](CEditPreviewZoom& z) { z.ZoomOut(); }, 0, 0, false, false},
        {"SetZoomIndex(17)", [](CEditPreviewZoom& z) { z.SetZoomIndex(17, 0.5); }, 17, 17, true, false},
        {"SetZoomIndex(999999)", [](CEditPreviewZoom& z) { z.SetZoomIndex(999999, 1.0); }, 16, 999999, false, true},
        {"out from fit", [](CEditPreviewZoom& z) { z.ZoomOut(); }, 15, 15, false, false},
    };
    CEditPreviewZoom zoom;
    EXPECT_EQ(zoom.GetZoomIndex(), 999999) << "fitting at first";
    // Before any call to Fit the step is a plain starting value, not one worked out from a
    // picture.
    EXPECT_EQ(zoom.GetStep(), 10);
    for (const Step& s : steps)
    {
        s.act(zoom);
        EXPECT_EQ(zoom.GetStep(), s.step) << s.what;
        EXPECT_EQ(zoom.GetZoomIndex(), s.index) << s.what;
        EXPECT_EQ(zoom.IsActualSizeChecked(), s.actual) << s.what;
        EXPECT_EQ(zoom.IsFitChecked(), s.fit) << s.what;
    }
    // Multiplied crosswise in place of a division, so 2/3 is compared without rounding; 1.5 below
    // has an exact binary value and can be compared directly.
    EXPECT_EQ(kZoomLadder[16].numerator * 3, kZoomLadder[16].denominator * 2);
    EXPECT_EQ(kZoomLadder[18].Value(), 1.5);
}
} // namespace
} // namespace edit_mode_windows_test
