// The window class "AngleControl": a direction set by dragging. Two looks:
// the dial (a round face with a needle; the angle is the result) and the
// light disc (a glowing spot on a round pad; the spot's direction and its
// distance from the centre are the result). Angles exchanged with the owner
// are degrees counter-clockwise from east (north 90, south 270; east is
// reported as 360). The state lives in the window's property "data".
//
//     RegisterAngleControlClass(AfxGetInstanceHandle());   // in the dialog's constructor
//     ::SendMessageW(angle, kAngleSetDegrees, 0, 90);      // needle up
//
// The addresses sent with kAngleChanged (as a double) and kAngleDistance
// point at values that live only while the message is being handled.
#pragma once

#include "Platform/windows/Window.h"

inline constexpr LPCWSTR kAngleControlClass = u"AngleControl";

inline constexpr UINT kAngleSetDegrees = WM_USER + 10;    // 1034: lParam whole degrees
inline constexpr UINT kAngleGetDegrees = WM_USER + 11;    // 1035: returns whole degrees
inline constexpr UINT kAngleChanged = WM_USER + 12;       // 1036, to the parent: wParam the control, lParam degrees or double*
inline constexpr UINT kAngleSetDouble = WM_USER + 13;     // 1037: lParam const double* degrees
inline constexpr UINT kAngleGetDouble = WM_USER + 14;     // 1038: lParam double* receiving degrees
inline constexpr UINT kAngleReportAsDouble = WM_USER + 15; // 1039: lParam the process-wide switch
inline constexpr UINT kAngleDistance = WM_USER + 16;      // 1040, to the parent: lParam float* fraction of the radius
inline constexpr UINT kAngleSetDiscMode = WM_USER + 17;   // 1041: lParam non-zero for the light disc
inline constexpr UINT kAngleEnableMouse = WM_USER + 18;   // 1042: wParam the flag
inline constexpr UINT kAngleSetSpot = WM_USER + 19;       // 1043: wParam degrees (screen), lParam float* fraction

// Registers the class; again is harmless.
BOOL RegisterAngleControlClass(HINSTANCE instance);
