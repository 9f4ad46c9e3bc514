// The DPI converter.

#include "Common/ui/DpiHelper.h"

#include "Platform/windows/SystemMetrics.h"

int CDpiHelper::initialised = 0;
int CDpiHelper::dpiX = 96;
int CDpiHelper::dpiY = 96;

// The screen is asked once and the answer kept until Reset; 96 stands when no screen DC can be
// had.
void CDpiHelper::Init()
{
    if (initialised)
        return;
    dpiX = dpiY = 96;
    if (HDC screen = GetDC(nullptr))
    {
        dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    initialised = 1;
}

int CDpiHelper::GetDpiX()
{
    Init();
    return dpiX;
}
int CDpiHelper::GetDpiY()
{
    Init();
    return dpiY;
}
// MulDiv multiplies in 64 bits and rounds to the nearest: at 144 DPI, ScaleX turns 10 into 15 and
// UnscaleX turns 15 back into 10.
int CDpiHelper::ScaleX(int n) { return MulDiv(n, GetDpiX(), 96); }
int CDpiHelper::ScaleY(int n) { return MulDiv(n, GetDpiY(), 96); }
int CDpiHelper::UnscaleX(int n) { return MulDiv(n, 96, GetDpiX()); }
int CDpiHelper::UnscaleY(int n) { return MulDiv(n, 96, GetDpiY()); }
// A point is 1/72 inch, so 9 points at 96 DPI are 12 pixels.
int CDpiHelper::PointsToPixelsY(int n) { return MulDiv(n, GetDpiY(), 72); }
int CDpiHelper::GetUnscaledSystemMetricX(int index) { return UnscaleX(GetSystemMetrics(index)); }
int CDpiHelper::GetUnscaledSystemMetricY(int index) { return UnscaleY(GetSystemMetrics(index)); }
int CDpiHelper::GetUnscaledScreenWidth() { return GetUnscaledSystemMetricX(SM_CXSCREEN); }
int CDpiHelper::GetUnscaledScreenHeight() { return GetUnscaledSystemMetricY(SM_CYSCREEN); }

void CDpiHelper::ScaleRect(RECT* rect)
{
    rect->left = ScaleX(rect->left);
    rect->right = ScaleX(rect->right);
    rect->top = ScaleY(rect->top);
    rect->bottom = ScaleY(rect->bottom);
}

// Compares in 96-DPI units, so a screen 1920 pixels wide at 144 DPI counts as 1280.
bool CDpiHelper::IsScreenAtLeast(int width, int height)
{
    return GetUnscaledScreenWidth() >= width && GetUnscaledScreenHeight() >= height;
}

void CDpiHelper::Reset() { initialised = 0; }
