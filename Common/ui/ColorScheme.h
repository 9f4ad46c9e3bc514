// The colour schemes every window of the program paints with.
//
// One process-wide table holds two schemes: 1, light grey with dark text
// (the default of "ColorScheme"), and 2, dark with light text. Windows read
// entry N of the current scheme with GetSchemeColor<N>() whenever they paint;
// SelectColorScheme changes the scheme and pushes its colours into the edit
// panels' colour set (PanelColorSet.h). Everything here runs on the
// user-interface thread and is unguarded.
//
// Entries are COLORREF values (0x00BBGGRR) except entry 254, whose low byte
// is a flag (0 in scheme 1, 1 in scheme 2; GetSchemeBarFlag). Before the
// table is first built every entry reads 0.
#pragma once

#include "Platform/windows/Gdi.h"

namespace scheme_detail
{
inline constexpr int kEntries = 256;
// Entry `entry` of the current scheme.
COLORREF Entry(int entry);
} // namespace scheme_detail

// Entry N of the current scheme; no check, no fallback.
template <int N> COLORREF GetSchemeColor()
{
    static_assert(N >= 0 && N < scheme_detail::kEntries, "a scheme has 256 entries");
    return scheme_detail::Entry(N);
}

// The scheme numbers and the entry of the bar flag.
inline constexpr int kColorSchemeLight = 1;
inline constexpr int kColorSchemeDark = 2;
inline constexpr int kSchemeBarFlagEntry = 254;

// Low byte of entry 254 of the current scheme.
BYTE GetSchemeBarFlag();
// The current scheme number (2 until one is selected).
int GetCurrentColorScheme();
// 1: the scheme when the registry holds no "ColorScheme".
int DefaultColorScheme();
// Makes `scheme` current (1 or 2; anything else selects 1), builds the table
// on first use and pushes the scheme into the edit panels' colour set.
void SelectColorScheme(int scheme);
// The first call probes the visual-styles state and builds the table.
void EnsureColorSchemeTable();
// Fills both schemes, pushes the current one into the edit panels' colour
// set and applies the 1 April rule: with Ctrl held on 1 April before noon
// (local time) every entry becomes a random colour.
void BuildColorSchemeTable();
// Copies entries of the current scheme into the edit panels' colour set.
void ApplySchemeToPanelColors();
// Whether the visual-styles library answered IsThemeActive true at the probe.
bool IsVisualThemeActive();
// False: no scheme follows the system colours.
bool IsSystemColorScheme();

// Red, green and blue each moved by `delta` and kept within 0..255.
COLORREF AdjustColorBrightness(COLORREF color, int delta);
// Per channel trunc(x * a + (1 - x) * b), x from 0 to 1.
COLORREF BlendColor(COLORREF a, COLORREF b, double x);
// The rectangle in one colour (an opaque ExtTextOutW), and a one-pixel frame
// inside it; the DC's background colour is restored.
void FillSolidRectDC(HDC hdc, const RECT* rect, COLORREF color);
void FrameRectDC(HDC hdc, const RECT* rect, COLORREF color);

// Fixed colours of the path bar that do not follow the scheme.
COLORREF GetPathBarColor1();
COLORREF GetPathBarColor2();
COLORREF GetPathBarColor3();
COLORREF GetPathBarColor4();
COLORREF GetPathBarColor5();
COLORREF GetPathBarColor6();
COLORREF GetPathBarColor7();
COLORREF GetPathBarColor8();
COLORREF GetPathBarColor9();
COLORREF GetPathBarColor10();
COLORREF GetPathBarColor11();
COLORREF GetPathBarColor12();
COLORREF GetPathBarColor13();
// The system's COLOR_WINDOW.
COLORREF GetWindowSysColor();
int GetConstant255();

// Tests: the local time the 1 April rule reads (null: the real clock), and
// the state before the first build (empty table, scheme 2, no probe yet).
using SchemeClock = void (*)(SYSTEMTIME* local);
void SetColorSchemeClockForTests(SchemeClock clock);
void ResetColorSchemeTableForTests();
