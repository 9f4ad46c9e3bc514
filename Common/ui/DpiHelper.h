// Conversions between 96-DPI design units and screen pixels. The screen's
// DPI is read once (LOGPIXELSX/Y of the screen DC) on first need; without a
// screen DC it stays 96.
#pragma once

#include "Platform/windows/Gdi.h"

class CDpiHelper
{
public:
    static int GetDpiX();
    static int GetDpiY();
    // MulDiv(n, dpi, 96): a 96-DPI length in pixels.
    static int ScaleX(int n);
    static int ScaleY(int n);
    // MulDiv(n, 96, dpi): pixels in 96-DPI units.
    static int UnscaleX(int n);
    static int UnscaleY(int n);
    // MulDiv(n, dpiY, 72): a size in points as pixels.
    static int PointsToPixelsY(int n);
    static int GetUnscaledSystemMetricX(int index);
    static int GetUnscaledSystemMetricY(int index);
    static int GetUnscaledScreenWidth();
    static int GetUnscaledScreenHeight();
    // Left and right by ScaleX, top and bottom by ScaleY, in place.
    static void ScaleRect(RECT* rect);
    static bool IsScreenAtLeast(int width, int height);
    // The DPI is read again at the next need.
    static void Reset();

private:
    static void Init();
    static int initialised;
    static int dpiX;
    static int dpiY;
};
