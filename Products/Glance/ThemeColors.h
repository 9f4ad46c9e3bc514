// CThemeColors: the colours and the menu font the viewer's own bars and menus
// are drawn with.
//
// A palette of 31 bar colours is derived from the system colours and, when a
// visual-styles library is loaded and its theme is one of the "Luna" schemes,
// from that theme's colour hints. This platform has no visual-styles library:
// the load finds none, the scheme kind is -1 and the palette follows the
// plain rules; tests hand in a library's functions to check the themed rules.
// Without visual styles, at 256 colours or fewer, or in a high-contrast black
// scheme, the face and highlight colours fall back to plain system colours.
// The palette is recomputed on WM_SYSCOLORCHANGE (UpdateColors); the menu
// font is made once. Entry 0 is also the picture view's default background.
//
// Used on the user-interface thread only.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Theme.h"

#define TMT_FILLCOLORHINT 3821
#define TMT_ACCENTCOLORHINT 3823

// The colour operations of the palette (colours are RGB triples of 0-255).
namespace theme
{
// Each channel × p / 100 (integer division), at most 255.
COLORREF Pct(COLORREF c, int p);
// Each channel x × f + 0.5, truncated; a zero channel with a factor above 1
// becomes (f - 1) × 255 + 0.5; above 254 becomes 255.
COLORREF Scale(COLORREF c, double fr, double fg, double fb);
// The weighted mean's hue, the weighted saturation and c2's value; then,
// when ratio is not 1, its HSL lightness times ratio (at most 1). Black when
// k1 + k2 is 0.
COLORREF Mix(COLORREF c1, COLORREF c2, double ratio, int k1, int k2);

struct Hsv
{
    double h, s, v; // hue in degrees (60 for grey, -1 for black), saturation and value 0-1
};
struct Hsl
{
    double h, s, l; // all 0-1
};
Hsv ToHsv(COLORREF c);
COLORREF FromHsv(const Hsv& hsv);
Hsl ToHsl(COLORREF c);
COLORREF FromHsl(const Hsl& hsl);
} // namespace theme

class CThemeColors
{
public:
    // The visual-styles library's functions, each null when missing.
    struct VisualStyles
    {
        HTHEME (*OpenThemeData)(HWND window, LPCWSTR classes) = nullptr;
        HRESULT (*CloseThemeData)(HTHEME theme) = nullptr;
        HRESULT (*DrawThemeBackground)(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                       const RECT* clip) = nullptr;
        HRESULT (*GetThemeColor)(HTHEME theme, int part, int state, int property, COLORREF* color) = nullptr;
        COLORREF (*GetThemeSysColor)(HTHEME theme, int index) = nullptr;
        HRESULT (*GetCurrentThemeName)(LPWSTR file, int fileChars, LPWSTR colour, int colourChars, LPWSTR size,
                                       int sizeChars) = nullptr;
        HTHEME (*GetWindowTheme)(HWND window) = nullptr;
    };
    struct Options
    {
        const VisualStyles* styles = nullptr; // null: load "UxTheme.dll" (there is none here)
        int screenBits = 0;                   // 0: the screen's
    };

    enum SchemeKind
    {
        NoThemeName = -1,
        OtherTheme = 0,
        LunaBlue = 1,    // "normalcolor"
        LunaOlive = 2,   // "homestead"
        LunaSilver = 3,  // "metallic"
    };
    static constexpr int kBarColorCount = 31;

    explicit CThemeColors(const Options& options);
    ~CThemeColors();
    CThemeColors(const CThemeColors&) = delete;
    CThemeColors& operator=(const CThemeColors&) = delete;

    void Load();
    void UpdateColors();
    void Release();
    // GetThemeSysColor for the theme when both exist, else GetSysColor.
    COLORREF ThemeSysColor(HTHEME theme, int index) const;

    COLORREF GetBarColor(int entry) const { return entry >= 0 && entry < kBarColorCount ? bar[entry] : 0; }
    HFONT GetMenuFont() const { return menuFont; }
    int GetSchemeKind() const { return schemeKind; }

    // The menu font's description: the system menu font with its height
    // brought down (see MenuFontHeight), the character set given, and a face
    // from "Segoe UI", "Tahoma", "MS Sans Serif" for the ANSI, default and
    // symbol sets.
    static LOGFONTW MenuFontDescription(const LOGFONTW& menuFont, int charset);
    // A magnitude of 12 or less becomes 11, a larger one is reduced by 1; the sign stays.
    static LONG MenuFontHeight(LONG height);

private:
    int DetectXPScheme();
    void CreateMenuFont();
    void CloseThemes();

    Options options;
    VisualStyles loaded;
    bool loadAttempted = false;
    bool libraryLoaded = false;
    HFONT menuFont = nullptr;
    HTHEME buttonTheme = nullptr;
    HTHEME windowTheme = nullptr;
    int schemeKind = NoThemeName;
    COLORREF bar[kBarColorCount] = {};
};

// The process's object, made (and loaded) on first use.
CThemeColors* GetThemeColors();
// Releases and destroys the process's object (the next call makes a new one).
void ReleaseThemeColors();
