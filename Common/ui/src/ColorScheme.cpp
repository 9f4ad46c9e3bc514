// The colour-scheme table, the choice of the current scheme and the push of
// scheme colours into the edit panels' colour set.

#include "Common/ui/ColorScheme.h"

#include "Common/ui/PanelColorSet.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kSchemes = 2;
constexpr BYTE kBarFlag[kSchemes] = {0, 1};
constexpr int kUnsetEntry = 133; // never written

// The fixed colours of both schemes, entry by entry (entry 254 is written
// separately: it holds the bar flag).
constexpr COLORREF kFixed[kSchemes][scheme_detail::kEntries] = {
    // scheme 1
    {
        0x00808080, 0x001D1D1D, 0x00BDBDBD, 0x001D1D1D, 0x001D1D1D, 0x00C0C0C0, 0x00B0B0B0, 0x001D1D1D, // 0
        0x00858586, 0x00000000, 0x00F0F0F0, 0x00F0F0F0, 0x001D1D1D, 0x001D1D1D, 0x004F4F4F, 0x00000000, // 8
        0x00B0B0B0, 0x00B0B0B0, 0x00B0B0B0, 0x00F4F4F4, 0x00858586, 0x00D2D2D2, 0x00E2E2E2, 0x00858586, // 16
        0x001D1D1D, 0x00636363, 0x000060BF, 0x00C2EEFF, 0x005FB3FF, 0x00CCCCCC, 0x00ACACAC, 0x00CACACA, // 24
        0x00CACACA, 0x00858585, 0x00666765, 0x00C0C0C0, 0x00DFDFDF, 0x001D1D1D, 0x001D1D1D, 0x00636363, // 32
        0x001D1D1D, 0x00E0E0E0, 0x00858586, 0x00C0C0C0, 0x00C2EEFF, 0x0027A0F9, 0x00EBEBEB, 0x00858586, // 40
        0x00000000, 0x001D1D1D, 0x00CACACA, 0x00CACACA, 0x001D1D1D, 0x00C2EEFF, 0x00FFFFFF, 0x001D1D1D, // 48
        0x001D1D1D, 0x0027A0F9, 0x00E0E0E0, 0x00CACACA, 0x00CACACA, 0x001D1D1D, 0x00186CCD, 0x00858586, // 56
        0x00C0C0C0, 0x00C2EEFF, 0x005BB0FF, 0x001D1D1D, 0x008C8C8C, 0x00B0B0B0, 0x001D1D1D, 0x00858586, // 64
        0x00858586, 0x00858586, 0x00CACACA, 0x001D1D1D, 0x00186CCD, 0x00FFFFFF, 0x00AFAFAF, 0x00000000, // 72
        0x001D1D1D, 0x00636363, 0x00590000, 0x00620808, 0x00FFFFFF, 0x00222222, 0x00808080, 0x00CACACA, // 80
        0x00CACACA, 0x001D1D1D, 0x00DEDEDE, 0x00DEDEDE, 0x00858586, 0x009F9F9F, 0x009F9F9F, 0x00CACACA, // 88
        0x00CACACA, 0x001D1D1D, 0x00E0E0E0, 0x00E0E0E0, 0x00CACACA, 0x00CACACA, 0x001D1D1D, 0x00CACACA, // 96
        0x001D1D1D, 0x001D1D1D, 0x00E0E0E0, 0x00858586, 0x00AAAAAA, 0x001D1D1D, 0x00CACACA, 0x00858586, // 104
        0x00B0B0B0, 0x001D1D1D, 0x001D1D1D, 0x00FFFFFF, 0x00858586, 0x001D1D1D, 0x00AAAAAA, 0x00858586, // 112
        0x00C2EEFF, 0x0027A0F9, 0x00000000, 0x001D1D1D, 0x00636363, 0x00D0D0D0, 0x00DFDFDF, 0x00CACACA, // 120
        0x00CACACA, 0x00C2EEFF, 0x005BB0FF, 0x009F9F9F, 0x009F9F9F, 0x00000000, 0x00CACACA, 0x00D7D7D7, // 128
        0x00AAAAAA, 0x00D7D7D7, 0x00BDBDBD, 0x00BDBDBD, 0x00CACACA, 0x00CACACA, 0x00858586, 0x00AAAAAA, // 136
        0x00D0D0D0, 0x00DFDFDF, 0x00AFAFAF, 0x00AFAFAF, 0x00CCCCCC, 0x00ACACAC, 0x001D1D1D, 0x00C0C0C0, // 144
        0x00CACACA, 0x001D1D1D, 0x00858586, 0x00636363, 0x00898989, 0x00B0B0B0, 0x00CACACA, 0x00CACACA, // 152
        0x00C0C0C0, 0x00E0E0E0, 0x00C0C0C0, 0x001D1D1D, 0x00858586, 0x001D1D1D, 0x00186CCD, 0x00937C41, // 160
        0x00FFFFFF, 0x00A7A7A8, 0x00C8C8C8, 0x008A8A8B, 0x00B0B0B0, 0x00828282, 0x009F9F9F, 0x00CACACA, // 168
        0x001D1D1D, 0x00CACACA, 0x001D1D1D, 0x009F9F9F, 0x00CACACA, 0x00858586, 0x00CACACA, 0x001D1D1D, // 176
        0x009F9F9F, 0x00CACACA, 0x00CACACA, 0x001D1D1D, 0x001D1D1D, 0x001D1D1D, 0x001D1D1D, 0x001D1D1D, // 184
        0x009F9F9F, 0x00D8D8D8, 0x00636363, 0x00C3C3C3, 0x00ADADAD, 0x00969696, 0x007B7B7B, 0x00D4D4D4, // 192
        0x00C3C3C3, 0x00B8B8B8, 0x00A5A5A5, 0x00A6A6A6, 0x00B8B8B8, 0x00C3C3C3, 0x00D5D5D5, 0x00A59D88, // 200
        0x00FFFFFF, 0x00C0C0C0, 0x00C0C0C0, 0x00B0B0B0, 0x001D1D1D, 0x00000000, 0x00000000, 0x00F0F0F0, // 208
        0x00F0F0F0, 0x001D1D1D, 0x001D1D1D, 0x00858586, 0x00858586, 0x00FFFFFF, 0x00000000, 0x00000000, // 216
        0x00000000, 0x00F4F4F4, 0x001D1D1D, 0x00C0C0C0, 0x00858586, 0x00E0E0E0, 0x00186CCD, 0x00CACACA, // 224
        0x00A3A3A3, 0x00CACACA, 0x00A5A5A5, 0x001D1D1D, 0x00BABABA, 0x00898989, 0x00FFFFFF, 0x00CACACA, // 232
        0x009A9A9A, 0x001D1D1D, 0x00737373, 0x001FC8FC, 0x000187F8, 0x00B0B0B0, 0x00646464, 0x00FFFFFF, // 240
        0x00959595, 0x00CACACA, 0x001D1D1D, 0x001D1D1D, 0x003C3C3C, 0x00737373, 0x00000000, 0x00000000, // 248
    },
    // scheme 2
    {
        0x00808080, 0x00D0D0D0, 0x00101010, 0x00FFFFFF, 0x00000000, 0x001D1D1D, 0x005A5A5A, 0x00FFFFFF, // 0
        0x00747474, 0x00000000, 0x00E0E0E0, 0x00808080, 0x00000000, 0x00000000, 0x00FFFFFF, 0x00000000, // 8
        0x00A1A1A1, 0x00404040, 0x007E6931, 0x00808080, 0x00202020, 0x001C1C1C, 0x001C1C1C, 0x003F3F3F, // 16
        0x00FFFFFF, 0x00808080, 0x00F6CF6D, 0x00C1A868, 0x007E6931, 0x00808080, 0x00404040, 0x001C1C1C, // 24
        0x001C1C1C, 0x00A1A1A1, 0x00363636, 0x001C1C1C, 0x00404040, 0x00FFFFFF, 0x00FFFFFF, 0x00808080, // 32
        0x00FFFFFF, 0x005A5A5A, 0x00363636, 0x00363636, 0x004F4424, 0x004F4424, 0x005A5A5A, 0x005A5A5A, // 40
        0x00A1A1A1, 0x00F6CF6D, 0x001C1C1C, 0x001C1C1C, 0x00FFFFFF, 0x00C1A868, 0x00555555, 0x00FFFFFF, // 48
        0x00FFFFFF, 0x00C1A868, 0x00222222, 0x001C1C1C, 0x001C1C1C, 0x00A1A1A1, 0x00A1A1A1, 0x00404040, // 56
        0x00363636, 0x00C1A868, 0x007E6931, 0x00FFFFFF, 0x00363636, 0x00363636, 0x00FFFFFF, 0x00363636, // 64
        0x00363636, 0x00363636, 0x00212121, 0x00FFFFFF, 0x00F6CF6D, 0x005A5A5A, 0x00424242, 0x00FFFFFF, // 72
        0x00D8E9EC, 0x0099A8AC, 0x00A64C4C, 0x00F3CF6F, 0x00363636, 0x00222222, 0x00808080, 0x00363636, // 80
        0x002E2E2E, 0x00A1A1A1, 0x00363636, 0x002E2E2E, 0x004B4B4B, 0x00363636, 0x002E2E2E, 0x001C1C1C, // 88
        0x001C1C1C, 0x00FFFFFF, 0x00222222, 0x00222222, 0x001C1C1C, 0x001C1C1C, 0x009F9F9F, 0x001D1D1D, // 96
        0x00A7A7A7, 0x00FFFFFF, 0x00252525, 0x00363636, 0x001D1D1D, 0x00A1A1A1, 0x001D1D1D, 0x00252525, // 104
        0x000D0D0D, 0x00FFFFFF, 0x00FFFFFF, 0x00252525, 0x00252525, 0x00FFFFFF, 0x002D2D2D, 0x00363636, // 112
        0x00C1A868, 0x007E6931, 0x00000000, 0x00FFFFFF, 0x007A7A7A, 0x00424242, 0x00212121, 0x00424242, // 120
        0x00212121, 0x00C1A868, 0x007E6931, 0x00A1A1A1, 0x00454545, 0x00000000, 0x00404040, 0x00363636, // 128
        0x002D2D2D, 0x002D2D2D, 0x00424242, 0x00212121, 0x00363636, 0x00363636, 0x002E2E2E, 0x002E2E2E, // 136
        0x00424242, 0x00212121, 0x00424242, 0x00424242, 0x00101010, 0x00000000, 0x00FFFFFF, 0x001C1C1C, // 144
        0x00505050, 0x00FFFFFF, 0x00212121, 0x009F9F9F, 0x00ACACAC, 0x00ACACAC, 0x00000000, 0x001D1D1D, // 152
        0x00555555, 0x00252525, 0x00555555, 0x00FFFFFF, 0x002D2D2D, 0x00FFFFFF, 0x00F6CF6D, 0x00937C41, // 160
        0x00FFFFFF, 0x00555555, 0x002D2D2D, 0x00000000, 0x00525252, 0x00121212, 0x001C1C1C, 0x00404040, // 168
        0x00FFFFFF, 0x00404040, 0x00FFFFFF, 0x001C1C1C, 0x00404040, 0x00FFFFFF, 0x00404040, 0x00FFFFFF, // 176
        0x001C1C1C, 0x00404040, 0x00404040, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, // 184
        0x00363636, 0x00A8A8A8, 0x00787878, 0x00404040, 0x002F2F2F, 0x002B2B2B, 0x00222222, 0x00858585, // 192
        0x00606060, 0x00565656, 0x00404040, 0x00424242, 0x00565656, 0x00606060, 0x00858585, 0x00A59D88, // 200
        0x00FFFFFF, 0x001D1D1D, 0x00000000, 0x00404040, 0x00FFFFFF, 0x00000000, 0x00000000, 0x00E0E0E0, // 208
        0x00808080, 0x00000000, 0x00000000, 0x00FFFFFF, 0x00FFFFFF, 0x00C0C0C0, 0x00000000, 0x00000000, // 216
        0x00000000, 0x00808080, 0x00FFFFFF, 0x001D1D1D, 0x00404040, 0x00252525, 0x0000D8FF, 0x00505050, // 224
        0x00151515, 0x00505050, 0x00363636, 0x00FFFFFF, 0x00505050, 0x00151515, 0x007B7B7B, 0x00505050, // 232
        0x006E6E6E, 0x00FFFFFF, 0x003D3D3D, 0x00FBFF69, 0x00F6C331, 0x00404040, 0x00000000, 0x00FFFFFF, // 240
        0x00FDDBA6, 0x00121212, 0x00FFFFFF, 0x00FFFFFF, 0x00B8B8B8, 0x00000000, 0x00000000, 0x00FFFFFF, // 248
    },
};

// The table and its state: empty until first built, scheme 2 current.
DWORD table[kSchemes][scheme_detail::kEntries] = {};
int currentScheme = kColorSchemeDark;
bool built = false;
BOOL themeActive = FALSE;
SchemeClock schemeClock = nullptr;

int Record() { return currentScheme == kColorSchemeLight ? 0 : 1; }

void LocalNow(SYSTEMTIME* now)
{
    if (schemeClock)
        schemeClock(now);
    else
        GetLocalTime(now);
}

// The visual-styles state, as the library found by name answers it.
void ProbeVisualStyles()
{
    HMODULE library = win::LoadLayerLibrary(u"UXTheme.dll");
    if (!library)
        return;
    auto isThemeActive = reinterpret_cast<PFN_IsThemeActive>(win::GetLayerProcAddress(library, "IsThemeActive"));
    if (isThemeActive)
        themeActive = isThemeActive();
    win::FreeLayerLibrary(library);
}

constexpr WORD kAprilMonth = 4, kFoolsDay = 1, kNoon = 12;

// With Ctrl held on 1 April before noon every entry becomes a random colour.
void ApplyAprilRule()
{
    if (!(GetKeyState(VK_CONTROL) & 0x8000))
        return;
    SYSTEMTIME now{};
    LocalNow(&now);
    if (now.wMonth != kAprilMonth || now.wDay != kFoolsDay || now.wHour >= kNoon)
        return;
    for (auto& record : table)
        for (DWORD& entry : record)
        {
            const BYTE blue = static_cast<BYTE>(win32::Rand() % 256);
            const BYTE green = static_cast<BYTE>(win32::Rand() % 256);
            const BYTE red = static_cast<BYTE>(win32::Rand() % 256);
            entry = RGB(red, green, blue);
        }
}
} // namespace

namespace scheme_detail
{
COLORREF Entry(int entry) { return table[Record()][entry]; }
} // namespace scheme_detail

BYTE GetSchemeBarFlag() { return static_cast<BYTE>(table[Record()][kSchemeBarFlagEntry] & 0xFF); }
int GetCurrentColorScheme() { return currentScheme; }
int DefaultColorScheme() { return kColorSchemeLight; }

void SelectColorScheme(int scheme)
{
    currentScheme = scheme == kColorSchemeLight || scheme == kColorSchemeDark ? scheme : kColorSchemeLight;
    EnsureColorSchemeTable();
    ApplySchemeToPanelColors();
}

void EnsureColorSchemeTable()
{
    if (built)
        return;
    ProbeVisualStyles();
    BuildColorSchemeTable();
    built = true;
}

void BuildColorSchemeTable()
{
    for (int s = 0; s < kSchemes; ++s)
        for (int e = 0; e < scheme_detail::kEntries; ++e)
        {
            if (e == kUnsetEntry)
                continue;
            table[s][e] = e == kSchemeBarFlagEntry ? kBarFlag[s] : kFixed[s][e];
        }
    ApplySchemeToPanelColors();
    ApplyAprilRule();
}

void ApplySchemeToPanelColors()
{
    PanelColorSet& set = GetPanelColorSet();
    const DWORD* e = table[Record()];
    // Brush slots go through the setters (which count a change only when the
    // colour changes); the plain slots raise the count as they are written.
    set.SetPanelBackground(e[158]);
    set.SetShade40(e[159]);
    set.colors[2] = e[169];
    set.changeCount += 1;
    set.SetShade70(e[160]);
    set.SetShade30(e[161]);
    const int plain5to10[] = {164, 165, 166, 167, 168, 158};
    for (int i = 0; i < 6; ++i)
        set.colors[5 + i] = e[plain5to10[i]];
    set.changeCount += 4;
    set.SetDesktop(e[162]);
    set.colors[12] = e[163];
    set.changeCount += 1;
    set.SetFace(e[135]);
    set.colors[14] = currentScheme == kColorSchemeDark ? 1 : 0;
    const int plain15to28[] = {85, 86, 152, 154, 153, 155, 0, 156, 157, 255, 171, 170, 172, 173};
    for (int i = 0; i < 14; ++i)
        set.colors[15 + i] = e[plain15to28[i]];
}

bool IsVisualThemeActive()
{
    EnsureColorSchemeTable();
    return themeActive != FALSE;
}

bool IsSystemColorScheme() { return false; }

COLORREF AdjustColorBrightness(COLORREF color, int delta)
{
    auto shift = [delta](int c) { return static_cast<BYTE>(std::clamp(c + delta, 0, 255)); };
    return RGB(shift(GetRValue(color)), shift(GetGValue(color)), shift(GetBValue(color)));
}

COLORREF BlendColor(COLORREF a, COLORREF b, double x)
{
    auto mix = [x](int ca, int cb) { return static_cast<BYTE>(std::trunc(x * ca + (1.0 - x) * cb)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void FillSolidRectDC(HDC hdc, const RECT* rect, COLORREF color)
{
    COLORREF old = SetBkColor(hdc, color);
    ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    SetBkColor(hdc, old);
}

void FrameRectDC(HDC hdc, const RECT* rect, COLORREF color)
{
    COLORREF old = SetBkColor(hdc, color);
    const RECT strips[] = {
        {rect->left, rect->top, rect->right, rect->top + 1},
        {rect->left, rect->bottom - 1, rect->right, rect->bottom},
        {rect->left, rect->top, rect->left + 1, rect->bottom},
        {rect->right - 1, rect->top, rect->right, rect->bottom},
    };
    for (const RECT& r : strips)
        ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(hdc, old);
}

COLORREF GetPathBarColor1() { return 0x00FCEFD7; }
COLORREF GetPathBarColor2() { return 0x00F7D89D; }
COLORREF GetPathBarColor3() { return 0x00EBEBEB; }
COLORREF GetPathBarColor4() { return 0x00CBCBCB; }
COLORREF GetPathBarColor5() { return 0x00E5D1AD; }
COLORREF GetPathBarColor6() { return 0x00CFAB6B; }
COLORREF GetPathBarColor7() { return 0x00B17F3C; }
COLORREF GetPathBarColor8() { return 0x008E8E8E; }
COLORREF GetPathBarColor9() { return 0x00FCEFD6; }
COLORREF GetPathBarColor10() { return 0x00FDFDFD; }
COLORREF GetPathBarColor11() { return 0x00F1F1F1; }
COLORREF GetPathBarColor12() { return 0x00E2E2E2; }
COLORREF GetPathBarColor13() { return 0x00FFFFFF; }
COLORREF GetWindowSysColor() { return GetSysColor(COLOR_WINDOW); }
int GetConstant255() { return 255; }

void SetColorSchemeClockForTests(SchemeClock c) { schemeClock = c; }

void ResetColorSchemeTableForTests()
{
    std::memset(table, 0, sizeof table);
    currentScheme = kColorSchemeDark;
    built = false;
    themeActive = FALSE;
}
