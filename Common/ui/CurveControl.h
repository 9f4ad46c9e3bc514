// The window class "CurveControl": the tone-curve editor. The user adds
// control points by clicking, drags them, and removes one by dragging it above
// or below the control; the smooth curve through them is drawn over a black
// or a colour-gradient background, optionally with a histogram, a gamma
// curve, a reference curve and a position marker. The owner talks to it with
// the messages below and reads the curve back as a table. The state lives in
// the window's property "data".
//
//     RegisterCurveControlClass(AfxGetInstanceHandle());    // in the dialog's constructor
//     int table[256];
//     ::SendMessageW(curve, kCurveGetTable, 256, reinterpret_cast<LPARAM>(table));
#pragma once

#include "Platform/windows/Window.h"

inline constexpr LPCWSTR kCurveControlClass = u"CurveControl";

inline constexpr UINT kCurveChanged = WM_USER + 12;         // 1036, to the parent: the user changed the curve
inline constexpr UINT kCurveGetTable = WM_USER + 14;        // 1038: wParam count, lParam int[count]
inline constexpr UINT kCurveSetPoints = WM_USER + 15;       // 1039: wParam count (2..256), lParam POINT[count]
inline constexpr UINT kCurveGetPoints = WM_USER + 16;       // 1040: wParam int* count, lParam POINT[256]
inline constexpr UINT kCurveReset = WM_USER + 17;           // 1041
inline constexpr UINT kCurveSetHistogram = WM_USER + 18;    // 1042: lParam CImageHistogram* (not owned)
inline constexpr UINT kCurveSetChannel = WM_USER + 19;      // 1043: lParam 0 red, 1 blue, 2 green, 3 luminance
inline constexpr UINT kCurveShowHistogram = WM_USER + 20;   // 1044: lParam flag
inline constexpr UINT kCurveSetGamma = WM_USER + 21;        // 1045: lParam const double*
inline constexpr UINT kCurveShowGamma = WM_USER + 22;       // 1046: lParam flag
inline constexpr UINT kCurveMoveOffset = WM_USER + 23;      // 1047: lParam the new vertical offset; moves the points
inline constexpr UINT kCurveSetBackground = WM_USER + 24;   // 1048: lParam a CurveBackground
inline constexpr UINT kCurveSetReference = WM_USER + 25;    // 1049: lParam const int[256]
inline constexpr UINT kCurveShowMarker = WM_USER + 26;      // 1050: lParam flag
inline constexpr UINT kCurveSetMarker = WM_USER + 27;       // 1051: lParam const float* fraction of the width
inline constexpr UINT kCurveSetMode = WM_USER + 28;         // 1052: lParam CCurveInterpolator mode
inline constexpr UINT kCurveSetOffset = WM_USER + 29;       // 1053: lParam the offset; the points stay
inline constexpr UINT kCurveShowReference = WM_USER + 30;   // 1054: wParam flag

enum CurveBackground
{
    kCurveBlack = 0,
    kCurveHueSaturation = 1, // hue across, saturation down
    kCurveHueLightness = 2,  // hue across, lightness down
    kCurveHueShifted = 3,    // hue across with a diagonal shift
};

// Registers the class; again is harmless.
BOOL RegisterCurveControlClass(HINSTANCE instance);
