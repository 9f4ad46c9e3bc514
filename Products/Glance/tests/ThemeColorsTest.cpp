// The bar palette: the colour operations, the plain (classic and
// high-contrast) rules this platform takes, the themed rules with a
// visual-styles library handed in, and the menu font.
#include "Products/Glance/ThemeColors.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace theme_colors_test {

using namespace theme;

namespace
{
std::string Hex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", c);
    return text;
}

// A Luna theme as a visual-styles library reports it.
struct FakeLuna
{
    static inline const char16_t* colour = u"NormalColor";
    static inline const char16_t* file = u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles";
    static inline COLORREF pushHint = RGB(0, 60, 116);
    static HTHEME Open(HWND, LPCWSTR classes)
    {
        return reinterpret_cast<HTHEME>(std::u16string(classes) == u"BUTTON" ? 1 : 2);
    }
    static HRESULT Close(HTHEME) { return 0; }
    static HRESULT Draw(HTHEME, HDC, int, int, const RECT*, const RECT*) { return 0; }
    static HRESULT Color(HTHEME theme, int part, int, int property, COLORREF* out)
    {
        if (theme == reinterpret_cast<HTHEME>(1) && part == 1 && property == TMT_ACCENTCOLORHINT)
            *out = pushHint;
        else if (theme == reinterpret_cast<HTHEME>(1) && part == 2 && property == TMT_ACCENTCOLORHINT)
            *out = RGB(34, 132, 68);
        else if (theme == reinterpret_cast<HTHEME>(2) && part == 18 && property == TMT_FILLCOLORHINT)
            *out = RGB(210, 220, 240);
        else
            return -1;
        return 0;
    }
    static COLORREF SysColor(HTHEME, int index)
    {
        switch (index)
        {
        case COLOR_MENUHILIGHT: return RGB(49, 106, 197);
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_BTNFACE: return RGB(236, 233, 216);
        case COLOR_BTNSHADOW: return RGB(172, 168, 153);
        case COLOR_3DLIGHT: return RGB(241, 239, 226);
        default: return GetSysColor(index);
        }
    }
    static HRESULT Name(LPWSTR f, int fileChars, LPWSTR c, int colourChars, LPWSTR, int)
    {
        if (!file)
            return -1;
        std::u16string(file).copy(f, static_cast<std::size_t>(fileChars));
        f[std::u16string(file).size()] = 0;
        std::u16string(colour).copy(c, static_cast<std::size_t>(colourChars));
        c[std::u16string(colour).size()] = 0;
        return 0;
    }
    static CThemeColors::VisualStyles Styles()
    {
        CThemeColors::VisualStyles s;
        s.OpenThemeData = Open;
        s.CloseThemeData = Close;
        s.DrawThemeBackground = Draw;
        s.GetThemeColor = Color;
        s.GetThemeSysColor = SysColor;
        s.GetCurrentThemeName = Name;
        return s;
    }
};

class Palette : public ::testing::Test
{
protected:
    void SetUp() override { win::test::InitGui(); }
    void TearDown() override
    {
        const INT elements[] = {COLOR_BTNFACE, COLOR_3DLIGHT, COLOR_WINDOW};
        SetSysColors(3, elements, saved);
        FakeLuna::colour = u"NormalColor";
        FakeLuna::file = u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles";
        FakeLuna::pushHint = RGB(0, 60, 116);
    }
    COLORREF saved[3] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_WINDOW)};
};
} // namespace

TEST(ColourOperations, followTheirDefinitions)
{
    struct Case
    {
        const char* what;
        COLORREF got, expected;
    } cases[] = {
        {"Pct of 230 at 120 is limited to 255", Pct(RGB(230, 100, 10), 120), RGB(255, 120, 12)},
        {"Pct truncates", Pct(RGB(99, 50, 1), 50), RGB(49, 25, 0)},
        {"Scale rounds", Scale(RGB(200, 100, 255), 0.976, 0.973, 0.969), RGB(195, 97, 247)},
        {"Scale lifts a zero channel above 1", Scale(RGB(0, 10, 0), 1.5, 1.5, 0.5), RGB(128, 15, 0)},
        {"Scale above 254 is 255", Scale(RGB(250, 0, 0), 1.019, 1, 1), RGB(255, 0, 0)},
        {"Mix with no weights is black", Mix(RGB(200, 100, 50), RGB(10, 20, 30), 1, 0, 0), RGB(0, 0, 0)},
        {"Mix of a colour with itself", Mix(RGB(49, 106, 197), RGB(49, 106, 197), 1, 1, 1), RGB(49, 106, 197)},
        {"Mix takes the second colour's value", Mix(RGB(255, 0, 0), RGB(0, 0, 128), 1, 1, 1),
         FromHsv(Hsv{ToHsv(RGB(127, 0, 64)).h, (ToHsv(RGB(127, 0, 64)).s + 1.0) / 2, 128 / 255.0})},
        {"Mix brightens by its ratio, at most white", Mix(RGB(255, 255, 255), RGB(255, 255, 255), 1.5, 1, 1),
         RGB(255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.got), Hex(c.expected)) << c.what;
    EXPECT_EQ(ToHsv(RGB(128, 128, 128)).h, 60) << "grey";
    EXPECT_EQ(ToHsv(RGB(0, 0, 0)).h, -1) << "black";
    EXPECT_EQ(ToHsv(RGB(0, 0, 0)).s, 0);
    for (COLORREF c : {RGB(0, 0, 255), RGB(10, 200, 30), RGB(255, 128, 0), RGB(77, 77, 78), RGB(1, 2, 3)})
    {
        EXPECT_EQ(Hex(FromHsv(ToHsv(c))), Hex(c)) << "HSV round trip";
        const COLORREF back = FromHsl(ToHsl(c)); // HSL truncates: at most one below
        for (int shift : {0, 8, 16})
            EXPECT_LE(int((c >> shift) & 0xFF) - int((back >> shift) & 0xFF), 1) << Hex(c);
    }
}

TEST_F(Palette, theClassicSchemeTakesThePlainRules)
{
    CThemeColors colors(CThemeColors::Options{});
    colors.Load();
    EXPECT_EQ(colors.GetSchemeKind(), CThemeColors::NoThemeName) << "no visual-styles library here";
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF dark = Mix(face, GetSysColor(COLOR_BTNFACE), 0.93, 2, 1);
    const COLORREF light = Mix(face, GetSysColor(COLOR_WINDOW), 1.03, 1, 1);
    const COLORREF w = Scale(GetSysColor(COLOR_WINDOW), 0.976, 0.973, 0.969);
    const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF q = RGB(((hl & 0xFF) + 2 * (w & 0xFF)) / 3, (((hl >> 8) & 0xFF) + 2 * ((w >> 8) & 0xFF)) / 3,
                           (((hl >> 16) & 0xFF) + 2 * ((w >> 16) & 0xFF)) / 3);
    const COLORREF h1 = Pct(q, 105), h2 = Scale(h1, 0.87, 0.87, 0.87), frame = Pct(face, 55);
    const COLORREF expected[CThemeColors::kBarColorCount] = {
        GetSysColor(COLOR_WINDOW), dark, light, h2, h1, frame, GetSysColor(COLOR_MENUTEXT), RGB(219, 233, 255), dark,
        light, frame, frame, h1, GetSysColor(COLOR_MENU), frame, GetSysColor(COLOR_MENUTEXT),
        GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_GRAYTEXT), light, dark, h1, h2, frame,
        GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_MENUTEXT),
        GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),
        GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW)};
    for (int i = 0; i < CThemeColors::kBarColorCount; ++i)
        EXPECT_EQ(Hex(colors.GetBarColor(i)), Hex(expected[i])) << "entry " << i;
}

TEST_F(Palette, aHighContrastBlackSchemeUsesTheHighlightAndTheDarkShadow)
{
    const INT elements[] = {COLOR_3DLIGHT, COLOR_BTNFACE};
    const COLORREF values[] = {RGB(255, 255, 255), RGB(0, 0, 0)};
    SetSysColors(2, elements, values);
    CThemeColors colors(CThemeColors::Options{});
    colors.Load();
    for (int accent : {3, 4, 12, 20, 21})
        EXPECT_EQ(Hex(colors.GetBarColor(accent)), Hex(GetSysColor(COLOR_HIGHLIGHT))) << "entry " << accent;
    for (int frame : {5, 10, 11, 14, 22})
        EXPECT_EQ(Hex(colors.GetBarColor(frame)), Hex(GetSysColor(COLOR_3DDKSHADOW))) << "entry " << frame;
}

TEST_F(Palette, isComputedAgainWhenTheSystemColoursChange)
{
    CThemeColors colors(CThemeColors::Options{});
    colors.Load();
    const INT element = COLOR_WINDOW;
    const COLORREF pale = RGB(250, 240, 200);
    SetSysColors(1, &element, &pale);
    EXPECT_NE(colors.GetBarColor(0), pale);
    colors.UpdateColors();
    EXPECT_EQ(colors.GetBarColor(0), pale);
}

TEST_F(Palette, lunaSchemesTakeTheThemedRules)
{
    const CThemeColors::VisualStyles styles = FakeLuna::Styles();
    struct Case
    {
        const char16_t* file;
        const char16_t* colour;
        COLORREF pushHint;
        int kind;
    } cases[] = {
        {u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles", u"NormalColor", RGB(0, 60, 116), CThemeColors::LunaBlue},
        {u"C:\\WINDOWS\\resources\\Themes\\Luna\\luna.msstyles", u"HomeStead", RGB(0, 60, 116), CThemeColors::LunaOlive},
        {u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles", u"Metallic", RGB(0, 60, 116), CThemeColors::LunaSilver},
        {u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles", u"Other", RGB(0, 60, 116), CThemeColors::OtherTheme},
        {u"C:\\WINDOWS\\resources\\Themes\\Royale\\Royale.msstyles", u"NormalColor", RGB(0, 60, 116), CThemeColors::OtherTheme},
        {u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles", u"NormalColor", 1, CThemeColors::OtherTheme},
        {nullptr, u"", 0, CThemeColors::NoThemeName},
    };
    for (const auto& c : cases)
    {
        FakeLuna::file = c.file;
        FakeLuna::colour = c.colour;
        FakeLuna::pushHint = c.pushHint;
        CThemeColors colors(CThemeColors::Options{&styles, 32});
        colors.Load();
        EXPECT_EQ(colors.GetSchemeKind(), c.kind) << (c.colour ? std::string(c.colour, c.colour + 3) : "");
    }
    // Luna blue on a true-colour screen.
    FakeLuna::file = u"C:\\WINDOWS\\resources\\Themes\\Luna\\Luna.msstyles";
    FakeLuna::colour = u"NormalColor";
    FakeLuna::pushHint = RGB(0, 60, 116);
    CThemeColors blue(CThemeColors::Options{&styles, 32});
    blue.Load();
    const COLORREF base = RGB(49, 106, 197);
    const COLORREF dark = Mix(base, RGB(236, 233, 216), 0.93, 2, 1);
    const COLORREF light = Mix(base, RGB(255, 255, 255), 1.03, 1, 1);
    const COLORREF a1 = RGB(0, 60, 116), a2 = RGB(34, 132, 68), a3 = RGB(210, 220, 240);
    EXPECT_EQ(Hex(blue.GetBarColor(1)), Hex(dark));
    EXPECT_EQ(Hex(blue.GetBarColor(2)), Hex(light));
    EXPECT_EQ(Hex(blue.GetBarColor(12)), Hex(Mix(a1, a2, 1.3, 1, 1)));
    EXPECT_EQ(Hex(blue.GetBarColor(4)), Hex(Mix(a1, a3, 1.55, 2, 1)));
    EXPECT_EQ(Hex(blue.GetBarColor(3)), Hex(Mix(a1, a2, 1.03, 2, 1)));
    EXPECT_EQ(Hex(blue.GetBarColor(30)), Hex(Pct(Pct(dark, 98), 40)));
    EXPECT_EQ(Hex(blue.GetBarColor(5)), Hex(Pct(base, 80)));
    // The same scheme at 256 colours: face and shadow are the plain button colours,
    // which the palette shows only through the tones, which still come from the theme.
    CThemeColors low(CThemeColors::Options{&styles, 8});
    low.Load();
    EXPECT_EQ(low.GetSchemeKind(), CThemeColors::LunaBlue);
    EXPECT_EQ(Hex(low.GetBarColor(1)), Hex(dark));
    EXPECT_EQ(Hex(low.GetBarColor(12)), Hex(Mix(a1, a2, 1.3, 1, 1)));
}

TEST(MenuFont, isTheSystemMenuFontBroughtDown)
{
    win::test::InitGui();
    struct Case
    {
        LONG height, expected;
    } cases[] = {{-12, -11}, {-15, -14}, {12, 11}, {-8, -11}, {20, 19}, {0, 11}, {-13, -12}};
    for (const auto& c : cases)
        EXPECT_EQ(CThemeColors::MenuFontHeight(c.height), c.expected) << c.height;

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0));
    // Neither "Segoe UI" nor "Tahoma" is installed here: the chain ends at its last name.
    const LOGFONTW western = CThemeColors::MenuFontDescription(metrics.lfMenuFont, ANSI_CHARSET);
    EXPECT_EQ(std::u16string(western.lfFaceName), u"MS Sans Serif");
    EXPECT_EQ(western.lfHeight, -11);
    EXPECT_EQ(western.lfWeight, metrics.lfMenuFont.lfWeight);
    LOGFONTW asian = metrics.lfMenuFont;
    asian.lfCharSet = 128;
    const LOGFONTW kept = CThemeColors::MenuFontDescription(asian, 128);
    EXPECT_EQ(std::u16string(kept.lfFaceName), u"Segoe UI") << "other character sets keep the menu font's face";
    EXPECT_EQ(kept.lfCharSet, 128);
    CThemeColors* process = GetThemeColors();
    EXPECT_NE(process->GetMenuFont(), nullptr);
    EXPECT_EQ(GetThemeColors(), process);
    ReleaseThemeColors();
}

} // namespace theme_colors_test
