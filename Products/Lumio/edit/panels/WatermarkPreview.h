// "WkDibViewWndClass": the watermark's preview and eyedropper. The owner
// hands it a picture and the rectangle it may take; it paints the picture
// stretched over itself and, on a left-button release, tells its parent the
// colour under the pointer.
//
//     RegisterWatermarkPreviewClass(AfxGetInstanceHandle());
//     ::SendMessageW(preview, kWatermarkPreviewSetImage, WPARAM(header), LPARAM(bits));
//     ::SendMessageW(preview, kWatermarkPreviewPlace, 0, LPARAM(&rect)); // centred, at most the picture's size + 4
//     ::SendMessageW(preview, kWatermarkPreviewSetPickImage, WPARAM(header), LPARAM(bits)); // optional
//
// The picture's memory stays the sender's and must outlive its showing.
// User-interface thread only.
#pragma once

#include "Platform/windows/Window.h"

inline constexpr LPCWSTR kWatermarkPreviewClass = u"WkDibViewWndClass";
inline constexpr UINT kWatermarkPreviewSetImage = WM_USER + 1; // 1025: wParam header, lParam bits
inline constexpr UINT kWatermarkPreviewPlace = WM_USER + 2;    // 1026: lParam RECT* in the parent's coordinates
inline constexpr UINT kWatermarkPreviewColour = WM_USER + 3;   // 1027, to the parent: wParam 0, lParam 0x00BBGGRR
// The picture the eyedropper reads when it is not the one shown (the same
// size; header and bits as for 1025, none: the shown one).
inline constexpr UINT kWatermarkPreviewSetPickImage = WM_USER + 4; // 1028
inline constexpr UINT kEyedropperIcon = 26101;
inline constexpr POINT kEyedropperHotSpot{5, 25};

// Registers the class (its cursor the eyedropper of the module's icon 26101); again is harmless.
BOOL RegisterWatermarkPreviewClass(HINSTANCE instance);
