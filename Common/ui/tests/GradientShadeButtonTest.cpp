#include "Common/ui/ColorScheme.h"
#include "Common/ui/ShadeButtonST.h"
#include "Common/ui/VorButtonST.h"

#include "Platform/win32/Random.h"
#include "UiTestSupport.h"

#include <cmath>
#include <set>

namespace gradient_shade_button_test {

namespace
{
const COLORREF kFace = RGB(120, 140, 160), kText = RGB(10, 20, 30), kBorder = RGB(60, 60, 60),
               kHighlight = RGB(200, 100, 50);

class CPressListener : public CWnd
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> presses;
    static constexpr UINT kPressMessage = WM_APP + 40;

protected:
    LRESULT OnPress(WPARAM w, LPARAM l)
    {
        presses.emplace_back(w, l);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPressListener, CWnd)
ON_MESSAGE(CPressListener::kPressMessage, OnPress)
END_MESSAGE_MAP()

class GradientButtons : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 30, 30, 300, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    void Make(CButtonST& b, const char16_t* text, CRect rect = CRect(10, 10, 110, 40), UINT id = 500)
    {
        ASSERT_TRUE(b.Create(text, WS_CHILD | WS_VISIBLE, rect, &parent, id));
        win::test::PumpUntilIdle();
    }
    POINT Centre(HWND h) { return win::test::ScreenPoint(h, 50, 15); }
    CPressListener parent;
};

int Luma(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }
} // namespace

TEST(TheHyphenRule, breaksOnlyLongHyphenatedWords)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Jpeg-Compression", u"Jpeg- Compression"},
        {u"Short-Word", u"Short-Word"},
        {u"A-very-long-word-indeed", u"A-very-long-word-indeed"}, // its only first hyphen is at index 1
        {u"Save Jpeg-Compression now", u"Save Jpeg- Compression now"},
        {u"Save Short-Word now", u"Save Short-Word now"},
        {u"Trailing-", u"Trailing-"},
        {u"-Leading-Compression", u"-Leading-Compression"},
        {u"No hyphen at all", u"No hyphen at all"},
        {u"Fifteen-Chars!!", u"Fifteen-Chars!!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(CVorButtonST::ApplyHyphenRule(CString(c.in)).GetString()), c.out)
            << std::string(c.in, c.in + std::char_traits<char16_t>::length(c.in));
}

TEST_F(GradientButtons, deriveTheirShadesFromFourColoursAndRoundTripThem)
{
    CVorButtonST b;
    b.SetButtonColors(kFace, kText, kBorder, kHighlight, FALSE);
    COLORREF shades[10];
    b.GetShadeColors(shades);
    const COLORREF expected[10] = {
        AdjustColorBrightness(kHighlight, 64), AdjustColorBrightness(kHighlight, 32),
        AdjustColorBrightness(kHighlight, -32), AdjustColorBrightness(kHighlight, -32),
        AdjustColorBrightness(kHighlight, 32), AdjustColorBrightness(kFace, 64),
        AdjustColorBrightness(kFace, 32), AdjustColorBrightness(kFace, -32),
        AdjustColorBrightness(kFace, -32), AdjustColorBrightness(kFace, 32)};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(shades[i], expected[i]) << i;
    COLORREF hover = 0;
    b.GetStateColor(kFaceHover, &hover);
    EXPECT_EQ(hover, BlendColor(kHighlight, kFace, 0.5));

    // Unchanged shades written back stay as they were.
    b.SetShadeColors(shades);
    COLORREF again[10];
    b.GetShadeColors(again);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(again[i], shades[i]) << i;

    // Flat palettes: top and bottom equal, pressed 32 steps lighter.
    b.SetShadingMode(0, FALSE);
    b.GetShadeColors(shades);
    EXPECT_EQ(shades[CVorButtonST::kFacePalette + CVorButtonST::kTop], kFace);
    EXPECT_EQ(shades[CVorButtonST::kFacePalette + CVorButtonST::kBottom], kFace);
    EXPECT_EQ(shades[CVorButtonST::kFacePalette + CVorButtonST::kPressedTop], AdjustColorBrightness(kFace, 32));
}

TEST_F(GradientButtons, paintAVerticalGradientOrASolidFace)
{
    CVorButtonST b;
    Make(b, u"");
    b.SetButtonColors(kFace, kText, kBorder, kHighlight);
    auto shaded = win::test::RenderWindow(b.m_hWnd);
    EXPECT_EQ(shaded.At(0, 0), kBorder);
    EXPECT_GT(Luma(shaded.At(50, 2)), Luma(shaded.At(50, 27))) << "lighter at the top";
    EXPECT_NEAR(GetRValue(shaded.At(50, 1)), GetRValue(AdjustColorBrightness(kFace, 32)), 3);
    EXPECT_NEAR(GetRValue(shaded.At(50, 28)), GetRValue(AdjustColorBrightness(kFace, -32)), 3);
    b.SetShadingMode(0);
    auto flat = win::test::RenderWindow(b.m_hWnd);
    EXPECT_EQ(flat.At(50, 1), kFace);
    EXPECT_EQ(flat.At(50, 28), kFace);
    // A rounded border leaves its corner to the parent.
    b.SetRoundedBorder(TRUE);
    EXPECT_NE(win::test::RenderWindow(b.m_hWnd).At(0, 0), kBorder);
}

TEST_F(GradientButtons, glowOnHoverUnlessTheHighlightPaletteHasNoEffects)
{
    CVorButtonST b;
    Make(b, u"");
    b.SetButtonColors(kFace, kText, kBorder, kHighlight);
    auto rest = win::test::RenderWindow(b.m_hWnd);
    win::test::MouseMove(Centre(b.m_hWnd));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(b.IsMouseOver());
    auto hovered = win::test::RenderWindow(b.m_hWnd);
    EXPECT_GT(Luma(hovered.At(1, 15)), Luma(rest.At(1, 15))) << "the glow at the left edge";
    EXPECT_EQ(hovered.At(50, 15), rest.At(50, 15)) << "the middle keeps the gradient";

    b.m_useHighlightPalette = TRUE;
    b.SetHighlightEffects(FALSE);
    auto plainHover = win::test::RenderWindow(b.m_hWnd);
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
    ASSERT_FALSE(b.IsMouseOver());
    auto plainRest = win::test::RenderWindow(b.m_hWnd);
    for (int x : {1, 3, 50, 98})
        EXPECT_EQ(plainHover.At(x, 15), plainRest.At(x, 15)) << x;
    EXPECT_NEAR(GetRValue(plainRest.At(50, 1)), GetRValue(AdjustColorBrightness(kHighlight, 32)), 3);
}

TEST_F(GradientButtons, drawADisabledTitleInTheMidColourAndTellThePress)
{
    CVorButtonST b;
    Make(b, u"Export");
    b.SetButtonColors(kFace, RGB(0, 0, 0), kBorder, kHighlight);
    b.SetShadingMode(0);
    b.EnableWindow(FALSE);
    auto disabled = win::test::RenderWindow(b.m_hWnd);
    EXPECT_GT(uitest::InkOf(disabled, BlendColor(RGB(0, 0, 0), kFace, 0.5)).right, 0);
    EXPECT_EQ(uitest::InkOf(disabled, RGB(0, 0, 0)).right, 0) << "no full-strength text";
    EXPECT_EQ(uitest::InkOf(disabled, GetSysColor(COLOR_3DHILIGHT)).right, 0) << "not embossed";
    b.EnableWindow(TRUE);

    b.m_pressNotifyMessage = CPressListener::kPressMessage;
    win::test::Click(Centre(b.m_hWnd));
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.presses.size(), 2u);
    EXPECT_EQ(parent.presses[0], std::make_pair(WPARAM{500}, LPARAM{1}));
    EXPECT_EQ(parent.presses[1], std::make_pair(WPARAM{500}, LPARAM{0}));
}

namespace
{
class ShadeButtons : public GradientButtons
{
protected:
    // Every index of a face's pixels.
    static std::vector<BYTE> Bits(const CCeXDib& face)
    {
        const BYTE* bits = face.GetBits();
        std::vector<BYTE> out;
        for (DWORD y = 0; y < face.GetHeight(); ++y)
            for (DWORD x = 0; x < face.GetWidth(); ++x)
                out.push_back(bits[y * face.GetLineWidth() + x]);
        return out;
    }
    static COLORREF Entry(const CCeXDib& face, int i)
    {
        RGBQUAD q = face.GetPaletteEntry(static_cast<BYTE>(i));
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // The middle row's pixel at x (row H / 2 from the bottom).
    static BYTE Middle(const CCeXDib& face, int x)
    {
        return face.GetBits()[(face.GetHeight() / 2) * face.GetLineWidth() + x];
    }
};
} // namespace

TEST_F(ShadeButtons, areFreeOfNoiseWithoutGranularityAndTreatUnknownTypesAsNoise)
{
    win32::Srand(3);
    for (int type : {0, 9, 200})
    {
        CShadeButtonST b;
        Make(b, u"");
        b.SetShade(type, /*granularity=*/0, /*highlight=*/10, /*coloring=*/0, 0);
        auto bits = Bits(b.GetNormalFace());
        ASSERT_EQ(bits.size(), 100u * 30u);
        EXPECT_EQ(std::set<BYTE>(bits.begin(), bits.end()), std::set<BYTE>{128}) << type;
        b.DestroyWindow();
    }
    // With granularity the noise stays within -g..g of the middle.
    CShadeButtonST noisy;
    Make(noisy, u"");
    noisy.SetShade(kShadeNoise, 8, 10, 0, 0);
    auto bits = Bits(noisy.GetNormalFace());
    EXPECT_GE(*std::min_element(bits.begin(), bits.end()), 120);
    EXPECT_LE(*std::max_element(bits.begin(), bits.end()), 136);
    EXPECT_GT(std::set<BYTE>(bits.begin(), bits.end()).size(), 10u);
}

TEST_F(ShadeButtons, rampFromShadowThroughFaceToHighlightAndColourByPercent)
{
    const COLORREF lo = GetSysColor(COLOR_BTNSHADOW), mid = GetSysColor(COLOR_BTNFACE), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    CShadeButtonST b;
    Make(b, u"");
    b.SetShade(kShadeSoftBump, 8, 10, /*coloring=*/0, RGB(255, 0, 0));
    auto ramp = [&](int i) {
        auto m = [](int a, int c, int wa, int wc) { return (a * wa + c * wc) / 128; };
        if (i <= 127)
            return RGB(m(GetRValue(mid), GetRValue(lo), i, 128 - i), m(GetGValue(mid), GetGValue(lo), i, 128 - i),
                       m(GetBValue(mid), GetBValue(lo), i, 128 - i));
        const int v = i - 127;
        return RGB(m(GetRValue(hi), GetRValue(mid), v, 128 - v), m(GetGValue(hi), GetGValue(mid), v, 128 - v),
                   m(GetBValue(hi), GetBValue(mid), v, 128 - v));
    };
    for (int i : {0, 1, 64, 127, 128, 200, 255})
        EXPECT_EQ(Entry(b.GetNormalFace(), i), ramp(i)) << i;
    for (int coloring : {100, 150})
    {
        b.SetShade(kShadeSoftBump, 8, 10, static_cast<BYTE>(coloring), RGB(255, 0, 0));
        for (int i : {0, 128, 255})
            EXPECT_EQ(Entry(b.GetNormalFace(), i), RGB(255, 0, 0)) << coloring << " " << i;
    }
}

TEST_F(ShadeButtons, hardBumpEdgesFollowTheWidth)
{
    struct Case
    {
        int width;
        int edge;
    } cases[] = {{96, 16}, {60, 10}, {300, 16}};
    for (const auto& c : cases)
    {
        CShadeButtonST b;
        Make(b, u"", CRect(0, 0, c.width, 30));
        b.SetShade(kShadeHardBump, 0, 10, 0, 0);
        // In the middle row the left edge is T - 128 x / e, the right (128 (W - x)) / e.
        EXPECT_EQ(Middle(b.GetNormalFace(), 1), static_cast<BYTE>(255 - 128 / c.edge)) << c.width;
        EXPECT_EQ(Middle(b.GetNormalFace(), c.width - 1), static_cast<BYTE>(128 / c.edge)) << c.width;
        b.DestroyWindow();
    }
}

TEST_F(ShadeButtons, differOnHoverOnlyInPaletteAndSurviveTinySizes)
{
    CShadeButtonST b;
    Make(b, u"");
    b.SetShade(kShadeHardBump, 8, 10, 0, 0);
    EXPECT_EQ(Bits(b.GetNormalFace()), Bits(b.GetHoverFace()));
    EXPECT_NE(Entry(b.GetNormalFace(), 200), Entry(b.GetHoverFace(), 200));
    b.DestroyWindow();
    struct Size
    {
        int w, h;
    } sizes[] = {{1, 30}, {30, 1}, {3, 10}, {5, 5}, {2, 2}};
    for (int type : {kShadeHardBump, kShadeMetal, kShadeSoftBump})
        for (const auto& s : sizes)
        {
            CShadeButtonST tiny;
            Make(tiny, u"", CRect(0, 0, s.w, s.h));
            tiny.SetShade(type, 8, 10, 0, 0);
            EXPECT_EQ(tiny.GetNormalFace().GetWidth(), static_cast<DWORD>(s.w));
            if (s.w < 2 || s.h < 2)
            {
                auto bits = Bits(tiny.GetNormalFace());
                EXPECT_EQ(std::set<BYTE>(bits.begin(), bits.end()), std::set<BYTE>{128}) << "no pattern";
            }
            tiny.DestroyWindow();
        }
}

TEST_F(ShadeButtons, showTheHoverFaceWhileHovered)
{
    CShadeButtonST b;
    Make(b, u"");
    b.SetShade(kShadeSoftBump, 0, 60, 0, 0);
    auto rest = win::test::RenderWindow(b.m_hWnd);
    win::test::MouseMove(Centre(b.m_hWnd));
    win::test::PumpUntilIdle();
    auto hovered = win::test::RenderWindow(b.m_hWnd);
    EXPECT_NE(rest.At(50, 15), hovered.At(50, 15));
    const COLORREF expected = Entry(b.GetHoverFace(), b.GetHoverFace().GetBits()[14 * b.GetHoverFace().GetLineWidth() + 50]);
    EXPECT_EQ(hovered.At(50, 15), expected);
}

} // namespace gradient_shade_button_test
