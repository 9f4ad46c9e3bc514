// The window classes "ColorPicker" and "ColorPalette": a small push button
// showing the current colour as a swatch with a drop arrow at its right end.
// A click on the swatch opens the system colour dialog; a click on the arrow
// opens a 256 × 64 pop-up palette (hues down, dark to light across) in which
// the colour follows the mouse until the user clicks. The parent hears of
// every new colour with kColorPickerChanged.
//
//     RegisterColorPickerClasses(AfxGetInstanceHandle());   // in the dialog's constructor
//     ::SendMessageW(picker, kColorPickerSetColor, 0, RGB(255, 0, 0));
#pragma once

#include "Platform/windows/Window.h"

inline constexpr LPCWSTR kColorPickerClass = u"ColorPicker";
inline constexpr LPCWSTR kColorPaletteClass = u"ColorPalette";

inline constexpr UINT kColorPickerSetColor = WM_USER + 10;   // 1034: wParam non-zero keeps the old colour as previous
inline constexpr UINT kColorPickerGetColor = WM_USER + 11;   // 1035: returns the colour
inline constexpr UINT kColorPickerChanged = WM_USER + 112;   // 1136, to the parent: lParam the colour
inline constexpr UINT kColorPickerEnable = WM_USER + 113;    // 1137: lParam the flag
inline constexpr UINT kColorPickerRestore = WM_USER + 114;   // 1138: back to the colour the palette opened with

inline constexpr int kColorPickerArrowWidth = 12; // a release right of width − 12 opens the palette
inline constexpr int kColorPaletteWidth = 256;
inline constexpr int kColorPaletteHeight = 64;

// Registers both classes; again is harmless.
BOOL RegisterColorPickerClasses(HINSTANCE instance);

// The palette window a picker has open (null when none), for tests and owners.
HWND GetColorPickerPalette(HWND picker);
