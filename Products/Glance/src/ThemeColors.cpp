/*
 * Works out the bar palette and the menu font from the system's settings and, if a visual-styles
 * library was handed in, from the current theme. The functions in namespace theme do the colour
 * arithmetic, and UpdateColors combines them into the palette after DetectXPScheme has named the
 * scheme. Load adopts the library first, because both the theme handles and the scheme test depend
 * on it. One shared object is made by GetThemeColors on first use and lasts until
 * ReleaseThemeColors.
 */
#include "Products/Glance/ThemeColors.h"

#include "Platform/win32/WideString.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace theme
{
namespace
{
// A COLORREF holds red in its lowest byte, then green, then blue.
int R(COLORREF c) { return static_cast<int>(c & 0xFF); }
int G(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
// Each channel is clamped before it is shifted, so a value such as 300 becomes 255 and cannot
// spill into the next channel.
COLORREF Make(int r, int g, int b)
{
    auto clamp = [](int x) { return static_cast<COLORREF>(std::clamp(x, 0, 255)); };
    return clamp(r) | clamp(g) << 8 | clamp(b) << 16;
}
} // namespace

// Scales each channel by p percent and drops the fraction: 120 percent of 200 is 240, and of 230
// is 276, cut to 255. A colour with one channel at the cap therefore changes its hue a little.
COLORREF Pct(COLORREF c, int p)
{
    auto one = [p](int x) { return std::min(x * p / 100, 255); };
    return Make(one(R(c)), one(G(c)), one(B(c)));
}

// Multiplies each channel by its own factor and rounds to the nearest value, where Pct cuts off.
COLORREF Scale(COLORREF c, double fr, double fg, double fb)
{
    auto one = [](int x, double f) {
        // A zero channel would stay zero under any factor, so a factor above 1 lifts it by its
        // excess instead: 0 with 1.2 becomes 51, which is 0.2 of 255.
        int v = x == 0 && f > 1 ? static_cast<int>((f - 1) * 255 + 0.5) : static_cast<int>(x * f + 0.5);
        return v > 254 ? 255 : v;
    };
    return Make(one(R(c), fr), one(G(c), fg), one(B(c), fb));
}

// Gives the hue in degrees from 0 up to 360, and saturation and value from 0 to 1. Black has no
// hue and gets -1, which FromHsv reads as 0; other greys get 60 with no saturation.
Hsv ToHsv(COLORREF c)
{
    const double r = R(c) / 255.0, g = G(c) / 255.0, b = B(c) / 255.0;
    const double most = std::max({r, g, b}), least = std::min({r, g, b});
    Hsv out{0, 0, most};
    if (most <= 0)
        return Hsv{-1, 0, 0};
    out.s = (most - least) / most;
    const double delta = most - least;
    if (delta <= 0)
    {
        out.h = 60; // grey
        return out;
    }
    // The largest channel picks the third of the colour circle, red winning ties. For RGB(255, 0,
    // 255) red wins and the hue is 60 * (0 - 1) = -60, which the step below turns into 300.
    if (most == r)
        out.h = 60 * (g - b) / delta;
    else if (most == g)
        out.h = 60 * (2 + (b - r) / delta);
    else
        out.h = 60 * (4 + (r - g) / delta);
    if (out.h < 0)
        out.h += 360;
    return out;
}

// Undoes ToHsv, rounding each channel to the nearest value. Hues of 360 and more wrap round.
COLORREF FromHsv(const Hsv& hsv)
{
    auto channel = [](double x) { return static_cast<int>(x * 255 + 0.5); };
    if (hsv.s <= 0)
        return Make(channel(hsv.v), channel(hsv.v), channel(hsv.v));
    double h = hsv.h < 0 ? 0 : std::fmod(hsv.h, 360.0) / 60.0;
    // Six sectors of 60 degrees each, with f the place inside the sector. Hue 300 gives sector 5
    // and f = 0, so red and blue both get v and green gets p.
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    const double v = hsv.v, p = v * (1 - hsv.s), q = v * (1 - hsv.s * f), t = v * (1 - hsv.s * (1 - f));
    double r, g, b;
    switch (sector)
    {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return Make(channel(r), channel(g), channel(b));
}

// Unlike ToHsv, this gives the hue as a fraction of the circle from 0 to 1, so the two results
// cannot be exchanged. Greys get hue and saturation 0.
Hsl ToHsl(COLORREF c)
{
    const double r = R(c) / 255.0, g = G(c) / 255.0, b = B(c) / 255.0;
    const double most = std::max({r, g, b}), least = std::min({r, g, b});
    Hsl out{0, 0, (most + least) / 2};
    const double delta = most - least;
    if (delta <= 0)
        return out;
    // Neither divisor can be zero here: black and white have no delta and have already returned.
    out.s = out.l < 0.5 ? delta / (most + least) : delta / (2 - most - least);
    // Adding 6 when green is below blue keeps the hue from going negative.
    if (most == r)
        out.h = (g - b) / delta + (g < b ? 6 : 0);
    else if (most == g)
        out.h = (b - r) / delta + 2;
    else
        out.h = (r - g) / delta + 4;
    out.h /= 6;
    return out;
}

// Cuts fractions off where FromHsv rounds: 0.5 becomes 127 here and 128 there. A trip through HSL
// can therefore darken a colour by a step.
COLORREF FromHsl(const Hsl& hsl)
{
    auto channel = [](double x) { return static_cast<int>(x * 255); };
    if (hsl.s <= 0)
        return Make(channel(hsl.l), channel(hsl.l), channel(hsl.l));
    const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p = 2 * hsl.l - q;
    // Red, green and blue read the same curve a third of the circle apart. For a hue from 0 to 1,
    // t lies between -1/3 and 4/3, so one wrap either way is enough.
    auto hue = [p, q](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return Make(channel(hue(hsl.h + 1.0 / 3)), channel(hue(hsl.h)), channel(hue(hsl.h - 1.0 / 3)));
}

// Blends c1 and c2 by the weights k1 and k2, but not evenly in all respects. The hue comes from
// the weighted mean, the saturation is weighted between that mean and c2, and the value is c2's
// alone. The order of the colours therefore matters: black mixed 1 to 1 with white gives white,
// and white with black gives black.
COLORREF Mix(COLORREF c1, COLORREF c2, double ratio, int k1, int k2)
{
    // Weights that cancel out give black instead of a division by zero.
    if (k1 + k2 == 0)
        return 0;
    const int k = k1 + k2;
    const COLORREF mean =
        Make((k1 * R(c1) + k2 * R(c2)) / k, (k1 * G(c1) + k2 * G(c2)) / k, (k1 * B(c1) + k2 * B(c2)) / k);
    const Hsv m = ToHsv(mean), second = ToHsv(c2);
    COLORREF out = FromHsv(Hsv{m.h, (k1 * m.s + k2 * second.s) / k, second.v});
    // The ratio scales the lightness, capped at 1. A ratio of 1 skips the HSL trip and the cut-off
    // fractions that come with it.
    if (ratio != 1)
    {
        Hsl l = ToHsl(out);
        l.l = std::min(l.l * ratio, 1.0);
        out = FromHsl(l);
    }
    return out;
}
} // namespace theme

namespace
{
constexpr int kLowColourBits = 8;    // 256 colours or fewer: plain colours
constexpr int kButtonPushPart = 1;   // BP_PUSHBUTTON
constexpr int kButtonRadioPart = 2;  // BP_RADIOBUTTON
constexpr int kWindowPart = 18;      // the window class's part whose fill hint is read
constexpr HRESULT kOk = 0;

// Released by the application's shutdown; never by the process's exit, when
// the GDI objects it holds may already be gone.
CThemeColors* g_colors = nullptr;

// Takes the first window that EnumWindows reports, without checking its process, and ends the
// enumeration by returning FALSE. The result is null if nothing is reported.
HWND FirstTopLevelWindowOfProcess()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            *reinterpret_cast<HWND*>(p) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Gives 0 if there is no screen DC, which UpdateColors then treats as low colour.
int ScreenBits()
{
    HDC screen = GetDC(nullptr);
    const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return bits;
}

// Whether a font family of exactly that name is installed.
bool IsInstalled(LPCWSTR family)
{
    HDC screen = GetDC(nullptr);
    struct Search
    {
        LPCWSTR name;
        bool found = false;
    } search{family};
    EnumFontFamiliesW(
        screen, family,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            // The comparison is exact, so a name that differs only in case does not count.
            // Returning 1 goes on to the next font and 0 ends the search.
            if (wcscmp(lf->lfFaceName, s->name) != 0)
                return 1;
            s->found = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&search));
    ReleaseDC(nullptr, screen);
    return search.found;
}
} // namespace

CThemeColors::CThemeColors(const Options& options) : options(options) {}

CThemeColors::~CThemeColors() { Release(); }

// Makes the height one smaller but never less than 11, and keeps the sign, which tells GDI whether
// character or cell height is meant: -15 becomes -14, 12 becomes 11, and 9 is raised to 11.
LONG CThemeColors::MenuFontHeight(LONG height)
{
    const LONG magnitude = height < 0 ? -height : height;
    const LONG reduced = magnitude <= 12 ? 11 : magnitude - 1;
    return height < 0 ? -reduced : reduced;
}

LOGFONTW CThemeColors::MenuFontDescription(const LOGFONTW& menu, int charset)
{
    LOGFONTW lf{};
    lf.lfCharSet = static_cast<BYTE>(charset);
    lf.lfHeight = MenuFontHeight(menu.lfHeight);
    lf.lfWeight = menu.lfWeight;
    lf.lfItalic = menu.lfItalic;
    std::copy(std::begin(menu.lfFaceName), std::end(menu.lfFaceName), lf.lfFaceName);
    // This tests the menu font's own character set, not the one passed in. ANSI, default and
    // symbol fonts get a face from the chain below; others, such as Japanese ones, keep the menu's
    // face.
    if (menu.lfCharSet <= SYMBOL_CHARSET)
    {
        const char16_t* face = u"MS Sans Serif"; // the last of the chain, installed or not
        if (IsInstalled(u"Segoe UI"))
        {
            face = u"Segoe UI";
            lf.lfQuality = CLEARTYPE_QUALITY;
        }
        else if (IsInstalled(u"Tahoma"))
            face = u"Tahoma";
        // The whole name is zeroed first because copy_n brings no terminator, and the rest of a
        // longer old name would otherwise stay behind.
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
        std::copy_n(face, std::char_traits<char16_t>::length(face), lf.lfFaceName);
    }
    return lf;
}

void CThemeColors::Load()
{
    // The library is adopted on the first call only; the font and the colours are worked out on
    // each call.
    if (!loadAttempted)
    {
        // The visual-styles library: only a library handed in exists here.
        if (options.styles)
        {
            loaded = *options.styles;
            libraryLoaded = true;
        }
        loadAttempted = true;
    }
    CreateMenuFont();
    UpdateColors();
}

void CThemeColors::CreateMenuFont()
{
    NONCLIENTMETRICSW metrics{};
    // The call needs the same size here as in its second argument. If it fails, menuFont stays as
    // it was.
    metrics.cbSize = 500;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0))
        return;
    HDC screen = GetDC(nullptr);
    const int charset = GetTextCharsetInfo(screen, nullptr, 0);
    ReleaseDC(nullptr, screen);
    const LOGFONTW lf = MenuFontDescription(metrics.lfMenuFont, charset);
    menuFont = CreateFontIndirectW(&lf);
}

// Falls back to the system colour when there is no theme handle or the library lacks the function,
// so callers may pass a null theme.
COLORREF CThemeColors::ThemeSysColor(HTHEME theme, int index) const
{
    return theme && loaded.GetThemeSysColor ? loaded.GetThemeSysColor(theme, index) : GetSysColor(index);
}

// Names the scheme from the theme's file and colour names. It reads buttonTheme, so UpdateColors
// opens the handles before calling it.
int CThemeColors::DetectXPScheme()
{
    WCHAR file[256] = {}, colour[256] = {};
    if (!loaded.GetCurrentThemeName || loaded.GetCurrentThemeName(file, 255, colour, 255, nullptr, 0) != kOk)
        return NoThemeName;
    std::u16string base(file);
    // Cuts the path down to the bare file name: "C:\Themes\Luna.msstyles" becomes "Luna". A name
    // without a separator is taken from its start.
    base = base.substr(base.find_last_of(u"\\/") == std::u16string::npos ? 0 : base.find_last_of(u"\\/") + 1);
    base = base.substr(0, base.find_last_of(u'.'));
    if (_wcsicmp(base.c_str(), u"Luna") != 0)
        return OtherTheme;
    if (loaded.GetThemeColor && buttonTheme)
    {
        COLORREF hint = 0;
        // Even a theme file called Luna counts as OtherTheme if its push button gives no accent
        // hint or gives the value 1. Without a button theme this check is skipped.
        if (loaded.GetThemeColor(buttonTheme, kButtonPushPart, 0, TMT_ACCENTCOLORHINT, &hint) != kOk || hint == 1)
            return OtherTheme;
    }
    if (_wcsicmp(colour, u"normalcolor") == 0)
        return LunaBlue;
    if (_wcsicmp(colour, u"homestead") == 0)
        return LunaOlive;
    if (_wcsicmp(colour, u"metallic") == 0)
        return LunaSilver;
    return OtherTheme;
}

// Both handles are set to null, so a second call closes nothing twice.
void CThemeColors::CloseThemes()
{
    if (loaded.CloseThemeData)
    {
        if (buttonTheme)
            loaded.CloseThemeData(buttonTheme);
        if (windowTheme)
            loaded.CloseThemeData(windowTheme);
    }
    buttonTheme = windowTheme = nullptr;
}

// Rebuilds the palette in steps: theme handles, scheme, face and shadow, plain highlights, the
// dark and light tones, accents, then the table. Later steps use earlier results, so their order
// matters. It can be run again, since it closes the old handles first.
void CThemeColors::UpdateColors()
{
    using namespace theme;
    CloseThemes();
    if (libraryLoaded && loaded.OpenThemeData && loaded.CloseThemeData && loaded.DrawThemeBackground)
    {
        HWND window = FirstTopLevelWindowOfProcess();
        buttonTheme = loaded.OpenThemeData(window, u"BUTTON");
        windowTheme = loaded.OpenThemeData(window, u"WINDOW");
    }
    schemeKind = DetectXPScheme();
    // This relies on the order of the enumerators: the Luna schemes must not lie below LunaBlue,
    // nor the two other results reach it.
    const bool s = schemeKind >= LunaBlue;
    // A nonzero screenBits in the options overrides the real screen's depth.
    const int depth = options.screenBits ? options.screenBits : ScreenBits();
    // High contrast is recognised by its colours: a white light edge together with a black button
    // face.
    const bool highContrast = GetSysColor(COLOR_3DLIGHT) == RGB(255, 255, 255) && GetSysColor(COLOR_BTNFACE) == 0;
    auto tsc = [this](HTHEME theme, int index) { return ThemeSysColor(theme, index); };

    // Face and shadow.
    COLORREF face, shadow;
    if (depth <= kLowColourBits || !s || highContrast)
    {
        face = tsc(buttonTheme, COLOR_BTNFACE);
        shadow = tsc(buttonTheme, COLOR_BTNSHADOW);
    }
    else
    {
        // The mixes for a Luna scheme start from the menu highlight, or from the button face if
        // the window theme did not open.
        const COLORREF b0 = windowTheme ? tsc(windowTheme, COLOR_MENUHILIGHT) : GetSysColor(COLOR_BTNFACE);
        if (schemeKind == LunaOlive)
            face = Mix(Pct(b0, 120), Mix(b0, tsc(windowTheme, COLOR_WINDOW), 1, 2, 1), 1, 2, 1);
        else if (schemeKind == LunaSilver)
            face = Pct(Mix(Mix(b0, tsc(windowTheme, COLOR_BTNFACE), 0.75, 2, 1),
                           Mix(b0, tsc(windowTheme, COLOR_WINDOW), 1.03, 1, 1), 1, 1, 1),
                       95);
        else
            face = Mix(tsc(windowTheme, COLOR_MENUHILIGHT), tsc(windowTheme, COLOR_WINDOW), 1, 1, 1);
        shadow = Pct(face, 70);
    }

    // Plain highlights and frame (used only without a scheme).
    COLORREF h1, h2, frameColour;
    if (depth > kLowColourBits && !highContrast)
    {
        const COLORREF w = Scale(GetSysColor(COLOR_WINDOW), 0.976, 0.973, 0.969);
        const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
        auto third = [](int h, int x) { return (h + 2 * x) / 3; };
        // One third highlight and two thirds toned-down window colour. With a white window, red is
        // 249 after scaling; a highlight without red gives (0 + 498) / 3 = 166, then h1 has 174
        // and h2 151.
        const COLORREF q = RGB(third(hl & 0xFF, w & 0xFF), third((hl >> 8) & 0xFF, (w >> 8) & 0xFF),
                               third((hl >> 16) & 0xFF, (w >> 16) & 0xFF));
        h1 = Pct(q, 105);
        h2 = Scale(h1, 0.87, 0.87, 0.87);
        frameColour = Pct(face, 55);
    }
    else
    {
        // With few colours or high contrast, mixed shades are avoided and both highlights are the
        // same system colour.
        h1 = h2 = highContrast ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
        frameColour = GetSysColor(COLOR_3DDKSHADOW);
    }

    // Base and tones.
    const COLORREF base = s && windowTheme ? tsc(windowTheme, COLOR_MENUHILIGHT) : face;
    COLORREF dark, light;
    if (schemeKind == LunaOlive)
    {
        dark = Pct(base, 120);
        light = Mix(base, tsc(windowTheme, COLOR_3DLIGHT), 0.99, 2, 1);
    }
    else if (schemeKind == LunaSilver)
    {
        dark = Mix(base, tsc(windowTheme, COLOR_BTNFACE), 0.75, 2, 1);
        light = Mix(base, tsc(windowTheme, COLOR_WINDOW), 1.03, 1, 1);
    }
    else
    {
        // Mix takes the value from its second colour, so dark follows the button face, lowered by
        // 7 percent in lightness, and light follows the window colour, raised by 3 percent.
        dark = Mix(base, tsc(windowTheme, COLOR_BTNFACE), 0.93, 2, 1);
        light = Mix(base, tsc(windowTheme, COLOR_WINDOW), 1.03, 1, 1);
    }

    // Accents and lines. A hint the theme does not give counts as black.
    COLORREF accentA, accentB, accentC, line, frame;
    if (s)
    {
        auto hint = [this](HTHEME theme, int part, int property) {
            COLORREF c = 0;
            if (theme && loaded.GetThemeColor)
                loaded.GetThemeColor(theme, part, 0, property, &c);
            return c;
        };
        const COLORREF a1 = hint(buttonTheme, kButtonPushPart, TMT_ACCENTCOLORHINT);
        const COLORREF a2 = hint(buttonTheme, kButtonRadioPart, TMT_ACCENTCOLORHINT);
        const COLORREF a3 = hint(windowTheme, kWindowPart, TMT_FILLCOLORHINT);
        // The second hint sets the brightness of each accent, so swapping the arguments would
        // change the result. The ratios then raise the lightness, by 30 percent here.
        accentA = Mix(a1, a2, 1.3, 1, 1);
        accentB = Mix(a1, a3, 1.55, 2, 1);
        accentC = Mix(a1, a2, 1.03, 2, 1);
        // Two cuts in a row: a channel of 200 becomes 196 and then 78.
        line = Pct(Pct(dark, 98), 40);
        frame = Pct(base, 80);
    }
    else
    {
        accentA = accentB = h1;
        accentC = h2;
        line = shadow;
        frame = frameColour;
    }

    // Users find a colour by its position, as the status bar does with entries 26 to 30, so an
    // entry cannot move without changing them too.
    const COLORREF palette[kBarColorCount] = {
        GetSysColor(COLOR_WINDOW),        // 0
        dark,                             // 1
        light,                            // 2
        accentC,                          // 3
        accentB,                          // 4
        frame,                            // 5
        GetSysColor(COLOR_MENUTEXT),      // 6
        RGB(219, 233, 255),               // 7
        dark,                             // 8
        light,                            // 9
        frame,                            // 10
        frame,                            // 11
        accentA,                          // 12
        GetSysColor(COLOR_MENU),          // 13
        frame,                            // 14
        GetSysColor(COLOR_MENUTEXT),      // 15
        GetSysColor(COLOR_MENUTEXT),      // 16
        GetSysColor(COLOR_GRAYTEXT),      // 17
        light,                            // 18
        dark,                             // 19
        accentB,                          // 20
        accentC,                          // 21
        frame,                            // 22
        GetSysColor(COLOR_HIGHLIGHTTEXT), // 23
        GetSysColor(COLOR_GRAYTEXT),      // 24
        GetSysColor(COLOR_MENUTEXT),      // 25
        GetSysColor(COLOR_BTNFACE),       // 26
        GetSysColor(COLOR_BTNHIGHLIGHT),  // 27
        GetSysColor(COLOR_BTNSHADOW),     // 28
        GetSysColor(COLOR_BTNTEXT),       // 29
        line,                             // 30
    };
    std::copy(std::begin(palette), std::end(palette), bar);
}

// The themes are closed before loaded is emptied, because closing needs its CloseThemeData. A
// second call finds nothing left to free, so the destructor may follow an explicit Release.
void CThemeColors::Release()
{
    if (menuFont)
        DeleteObject(menuFont);
    menuFont = nullptr;
    if (libraryLoaded)
        CloseThemes();
    libraryLoaded = false;
    loaded = VisualStyles{};
}

// Load runs before the object is first returned, so callers get a palette that is already filled.
// After ReleaseThemeColors the next call builds a new object.
CThemeColors* GetThemeColors()
{
    if (!g_colors)
    {
        g_colors = new CThemeColors(CThemeColors::Options{});
        g_colors->Load();
    }
    return g_colors;
}

void ReleaseThemeColors()
{
    delete g_colors;
    g_colors = nullptr;
}
