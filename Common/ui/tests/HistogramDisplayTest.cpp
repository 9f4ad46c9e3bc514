#include "Common/ui/HistogramDisplay.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <cmath>

namespace histogram_display_test {

namespace
{
// Keeps what the display and the panel tell their parent.
class CHistogramParent : public CWnd
{
public:
    int levelChanges = 0;
    std::vector<WPARAM> channels;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HISTOGRAM_LEVELCHANGED)
            ++levelChanges;
        if (message == WM_HISTOGRAM_CHANNELCHANGED)
            channels.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A picture of one grey level, 24-bit or converted to 8-bit grey.
CDIBPtr Picture(int width, int height, BYTE r, BYTE g, BYTE b, bool grey = false)
{
    CDIBPtr picture;
    {
        CDIBFactoryLock factory;
        picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    }
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return grey ? IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0) : picture;
}

bool Bright(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }
bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 40; }

// The box of strongly magenta pixels (antialiased text has few of its exact
// colour; no curve is magenta).
RECT MagentaInk(const win::test::Image& img)
{
    RECT r{img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            const COLORREF c = img.At(x, y);
            if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) > 200)
            {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
        }
    return r;
}

class HistogramDisplays : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 700, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (display)
            display->Release();
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    HistogramDisplay* Make(int width, int height)
    {
        display = new HistogramDisplay;
        EXPECT_TRUE(display->Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, width, height),
                                    &parent, 123));
        return display;
    }
    win::test::Image Render()
    {
        display->Invalidate(FALSE);
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(display->m_hWnd);
    }
    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = nullptr;
    CHistogramParent parent;
    HistogramDisplay* display = nullptr;
};
} // namespace

TEST_F(HistogramDisplays, theAutomaticStripIsAThirtiethOfThePlotFrom3To10)
{
    EXPECT_EQ(HistogramDisplay::AutomaticStripHeight(60), 3);
    EXPECT_EQ(HistogramDisplay::AutomaticStripHeight(600), 10);
    EXPECT_EQ(HistogramDisplay::AutomaticStripHeight(150), 5);

    // 152 wide: a plot of 150, a strip of 5 rows above the bottom margin.
    Make(152, 60);
    win::test::Image img = Render();
    const int x = 148; // near the strip's white end
    for (int y = 54; y <= 58; ++y)
        EXPECT_TRUE(Bright(img.At(x, y))) << y;
    EXPECT_EQ(img.At(x, 53), RGB(192, 192, 192)) << "background above the strip";
    EXPECT_LT(GetRValue(img.At(2, 56)), 8) << "the strip starts black";

    display->SetStripHeight(8);
    img = Render();
    EXPECT_TRUE(Bright(img.At(x, 51)));
    EXPECT_EQ(img.At(x, 50), RGB(192, 192, 192));
}

TEST_F(HistogramDisplays, mouseLevelsRunFrom0AtTheLeftTo255AtTheRightAndAreReported)
{
    Make(200, 60);
    EXPECT_EQ(HistogramDisplay::LevelAt(0, 200), 0);
    EXPECT_EQ(HistogramDisplay::LevelAt(200, 200), 255);
    EXPECT_EQ(HistogramDisplay::LevelAt(500, 200), 255);
    display->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(0, 10));
    EXPECT_EQ(display->GetSelectionLow(), 0);
    EXPECT_EQ(display->GetSelectionHigh(), 0);
    display->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 10));
    EXPECT_EQ(display->GetSelectionLow(), 255);
    display->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(display->GetSelectionLow(), HistogramDisplay::LevelAt(100, 200));
    EXPECT_EQ(parent.levelChanges, 3) << "every move is reported";
}

TEST_F(HistogramDisplays, aDragFromRightToLeftSelectsFromTheLowerToTheHigherLevel)
{
    Make(258, 80);
    display->SetBackColors(RGB(255, 255, 255), RGB(255, 255, 255));
    display->SetHistogramData(nullptr);
    const auto at = [&](int x) { return win::test::ScreenPoint(display->m_hWnd, x, 30); };
    win::test::MouseMove(at(200));
    uitest::PumpAsProgram();
    win::test::MouseDown(at(200));
    uitest::PumpAsProgram();
    win::test::MouseMove(at(190));
    uitest::PumpAsProgram();
    win::test::MouseMove(at(60));
    uitest::PumpAsProgram();
    EXPECT_EQ(display->GetSelectionLow(), HistogramDisplay::LevelAt(60, 258));
    EXPECT_EQ(display->GetSelectionHigh(), HistogramDisplay::LevelAt(190, 258));
    win::test::Image dragging = Render();
    EXPECT_EQ(dragging.At(120, 20), RGB(192, 192, 192)) << "the band while dragging";
    EXPECT_EQ(dragging.At(30, 20), RGB(255, 255, 255));
    win::test::MouseUp(at(60));
    uitest::PumpAsProgram();
    win::test::Image after = Render();
    EXPECT_EQ(after.At(120, 20), RGB(255, 255, 255)) << "no band once released";
    EXPECT_LE(display->GetSelectionLow(), display->GetSelectionHigh());

    // With selection off a press starts nothing: moves follow the cursor.
    display->EnableSelection(false);
    win::test::MouseDown(at(100));
    uitest::PumpAsProgram();
    win::test::MouseMove(at(150));
    uitest::PumpAsProgram();
    EXPECT_EQ(display->GetSelectionLow(), display->GetSelectionHigh());
    win::test::MouseUp(at(150));
    uitest::PumpAsProgram();
}

TEST_F(HistogramDisplays, aHalfMaximumBinStandsAt0648OfTheCurveHeight)
{
    // 259 wide: plot 257, one pixel per level from x = 2; 110 high with a
    // strip of 8: curve height 100, base at y = 101.
    Make(259, 110);
    display->SetStripHeight(8);
    display->SetSmoothCurves(false);
    std::vector<DWORD> red(256, 0), none(256, 0);
    red[100] = 1000;
    red[200] = 500;
    CImageHistogram h;
    ASSERT_TRUE(h.SetData(red.data(), none.data(), none.data(), none.data(), 256, 1500, 0));
    display->SetHistogramData(&h);
    display->SetDisplay(kHistogramRed, 1, 0, 0, 0, nullptr, 0);
    win::test::Image img = Render();
    const auto topOf = [&](int x) {
        for (int y = 0; y < img.height; ++y)
            if (Reddish(img.At(x, y)))
                return y;
        return -1;
    };
    EXPECT_NEAR(topOf(102), 1, 1) << "the largest bin reaches the top";
    EXPECT_NEAR(101 - topOf(202), 64.8, 1.5) << "0.5^0.625 of 100 rows";
    EXPECT_EQ(img.At(150, 60), RGB(192, 192, 192)) << "empty bins stay at the base";
    EXPECT_GT(GetRValue(img.At(256, 106)), 240) << "a red strip for channel 0";
    EXPECT_EQ(GetGValue(img.At(256, 106)), 0);

    display->SetSmoothCurves(true);
    win::test::Image smooth = Render();
    img = smooth;
    EXPECT_NEAR(101 - topOf(202), 64.8, 2.5) << "antialiased alike";
    win::test::SavePng(uitest::Row({smooth}), uitest::PngPath("histogram-half"));
}

TEST_F(HistogramDisplays, aGreyPictureShowsLuminanceAndAWhiteStripWhateverTheChannel)
{
    Make(259, 110);
    display->SetStripHeight(8);
    ASSERT_TRUE(display->SetImage(Picture(16, 16, 100, 100, 100, /*grey=*/true)));
    ASSERT_TRUE(display->GetHistogram()->IsGrey());
    display->SetDisplay(kHistogramRed, 1, 1, 1, /*showLuminance=*/0, nullptr, 0);
    win::test::Image img = Render();
    EXPECT_TRUE(Bright(img.At(256, 106))) << "white strip, not red";
    // Level 100 at x = 102: the luminance curve (grey 63 over 0xC0) rises there.
    const COLORREF spike = img.At(102, 50);
    EXPECT_NE(spike, RGB(192, 192, 192));
    EXPECT_EQ(GetRValue(spike), GetBValue(spike)) << "grey, not a colour";

    EXPECT_FALSE(display->SetImage(CDIBPtr())) << "no picture, no histogram";
    EXPECT_FALSE(display->GetHistogram()->IsValid());
}

TEST_F(HistogramDisplays, compareModeNeedsAValidSecondElseShowsTheEmptyText)
{
    Make(259, 110);
    CHistogramDlg panel(&parent);
    panel.SetHistogramDisplay(display);
    panel.SetGraphTextColor(RGB(255, 0, 255));

    display->SetDisplay(kHistogramLuminance, 1, 1, 1, 1, nullptr, 0);
    ASSERT_TRUE(display->SetImage(Picture(8, 8, 200, 50, 50)));
    display->SetCompareMode(1);
    win::test::Image empty = Render();
    const RECT ink = MagentaInk(empty);
    ASSERT_NE(ink.right, 0) << "text 18000 in the graph text colour";
    EXPECT_LT(std::abs((ink.left + ink.right) / 2 - 129), 6) << "centred";

    EXPECT_TRUE(display->SetImages(Picture(8, 8, 200, 50, 50), Picture(8, 8, 40, 120, 220)));
    win::test::Image both = Render();
    EXPECT_EQ(MagentaInk(both).right, 0) << "no text with both histograms";
    EXPECT_TRUE(Bright(both.At(256, 106))) << "a white strip for luminance";
    EXPECT_FALSE(display->SetImages(CDIBPtr(), Picture(8, 8, 1, 2, 3)));
    EXPECT_FALSE(display->GetSecondary()->IsValid() && display->GetHistogram()->IsValid());

    // Levels curve with input white equal to input black: a step at input black.
    EXPECT_TRUE(display->SetImages(Picture(8, 8, 200, 50, 50), Picture(8, 8, 40, 120, 220)));
    const HistogramLevels step{1.0, 100, 100, 255, 0};
    display->SetDisplay(kHistogramLuminance, 1, 1, 1, 1, &step, 0);
    win::test::Image levels = Render();
    const COLORREF pen = RGB(180, 180, 180);
    EXPECT_NE(levels.At(52, 1), pen) << "below input black the curve lies at the base (under the strip)";
    EXPECT_EQ(levels.At(152, 1), pen) << "at the top above it";
    win::test::SavePng(uitest::Row({empty, both, levels}), uitest::PngPath("histogram-compare"));
}

TEST_F(HistogramDisplays, theLastReferenceDestroysTheWindow)
{
    Make(100, 100);
    IHistogramView* view = display;
    HWND hwnd = view->GetWindowHandle();
    ASSERT_TRUE(IsWindow(hwnd));
    view->AddRef();
    EXPECT_EQ(view->Release(), 1);
    EXPECT_TRUE(IsWindow(hwnd));
    display = nullptr;
    EXPECT_EQ(view->Release(), 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(HistogramDisplays, thePanelSendsChannelCodesAndFormatsItsTexts)
{
    Make(259, 110);
    CHistogramDlg panel(&parent);
    ASSERT_TRUE(panel.Create(CHistogramDlg::IDD, &parent));
    HWND combo = panel.GetDlgItem(17011)->m_hWnd;
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "Grey first";
    struct Case
    {
        int index;
        WPARAM code;
    };
    for (const Case c : {Case{3, 1}, Case{2, 2}, Case{1, 0}, Case{0, 3}})
    {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(17011, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    EXPECT_EQ(parent.channels, (std::vector<WPARAM>{1, 2, 0, 3})) << "Blue 1, Green 2, Red 0, Grey 3";

    const auto text = [&](int id) {
        CString s;
        panel.GetDlgItem(id)->GetWindowText(s);
        return std::u16string(static_cast<LPCWSTR>(s));
    };
    panel.ShowStatistics(40, 40, 12.345, 50.0, 37.655, 97, 101, 30, 40, 10);
    EXPECT_EQ(text(17002), u"40");
    EXPECT_EQ(text(17006), u"12.35 (10)");
    EXPECT_EQ(text(17009), u"50.00 (40)");
    EXPECT_EQ(text(17008), u"37.66 (30)");
    EXPECT_EQ(text(17003), u"97");
    EXPECT_EQ(text(17004), u"101");
    panel.ShowStatistics(10, 200, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(text(17002), u"10-200");

    // Statistics of a real histogram, as the viewer's bar passes them.
    ASSERT_TRUE(display->SetImage(Picture(10, 10, 120, 120, 120)));
    double below = 0, within = 0, above = 0;
    int nb = 0, nw = 0, na = 0, mean = 0, median = 0;
    display->GetHistogram()->GetStatistics(kHistogramLuminance, 0, 119, &below, &nb, &within, &nw, &above, &na, &mean,
                                           &median);
    panel.ShowStatistics(0, 119, within, below, above, mean, median, na, nb, nw);
    EXPECT_EQ(text(17008), u"100.00 (100)") << "every pixel at 120, above 0..119";

    // The panel colours its controls with its own colours.
    panel.SetDialogBackColor(RGB(10, 20, 30));
    panel.SetDialogTextColor(RGB(200, 210, 220));
    HDC dc = GetDC(panel.m_hWnd);
    auto brush = reinterpret_cast<HBRUSH>(
        panel.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(combo)));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
    EXPECT_EQ(GetTextColor(dc), RGB(200, 210, 220));
    ReleaseDC(panel.m_hWnd, dc);
    win::test::SavePng(win::test::RenderWindow(panel.m_hWnd), uitest::PngPath("histogram-panel"));
    panel.DestroyWindow();
}

} // namespace histogram_display_test
