// The angle control's window procedure, its two looks and its reports.

#include "Common/ui/AngleControl.h"

#include "Common/imaging/AntialiasAroundCircle.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include "PicturePixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace uipixels;

namespace
{
constexpr LPCWSTR kDataProperty = u"data";
constexpr double kDegreesPerRadian = 57.29577791868205;
// Slightly larger than kDegreesPerRadian and used only to answer kAngleGetDegrees; merging the two
// could shift a value that lies close to a rounding step.
constexpr double kReadDegreesPerRadian = 57.295827908797776;
constexpr double kRadiansPerDegree = 0.0174532925;
// About 0.57 degrees, so a change of one whole degree passes it.
constexpr double kChangeThreshold = 0.01; // radians
constexpr COLORREF kDisabledOutline = RGB(70, 70, 70);
constexpr double kDiscHue = 0.6;

// One record per window: made on WM_CREATE, kept as a window property and deleted on WM_DESTROY.
struct AngleData
{
    int x = 0, y = 0; // the handle, client coordinates
    // Screen y grows downwards, so angles grow clockwise. Values set by the owner normally lie in
    // 0 to 2 pi and those from atan2 in -pi to pi, so readers must accept both.
    double angle = 0; // radians, screen orientation
    bool dragging = false;
    // Zero shows the dial, any other value the disc.
    LPARAM discMode = 0;
    // Set by kAngleSetSpot to make the next disc paint report to the parent even without a drag.
    bool echo = false;
    bool mouseInput = true;
};

// Process-wide: dials report a double's address instead of whole degrees.
LPARAM g_reportAsDouble = 0;

// Null before WM_CREATE has stored the record and after WM_DESTROY has removed it.
AngleData* DataOf(HWND hwnd)
{
    return static_cast<AngleData*>(GetPropW(hwnd, kDataProperty));
}

// Owner degrees (counter-clockwise) and the stored screen angle, both ways.
double ScreenRadians(double degrees)
{
    // Turns the direction round: 90 degrees, up for the owner, becomes 270 on the screen, stored
    // as about 4.71 radians.
    return (degrees != 180 ? 360 - degrees : 180) / kDegreesPerRadian;
}

// Negative angles from atan2 are first brought into the full circle: -90 becomes 270 and is
// returned as 90. Straight right depends on how it was stored: 0 gives 360, while 360 gives 0.
double OwnerDegrees(double screenDegrees)
{
    if (screenDegrees < 0)
        screenDegrees += 360;
    return screenDegrees != 180 ? 360 - screenDegrees : 180;
}

// The new angle is stored even when the change is too small to repaint. The parent is not told,
// and the handle position stays as it was, since it matters to the angle only during a drag or an
// echo.
void SetAngle(HWND hwnd, AngleData& data, double radians)
{
    const bool repaint = std::fabs(radians - data.angle) > kChangeThreshold;
    data.angle = radians;
    if (repaint)
        InvalidateRect(hwnd, nullptr, FALSE);
}

// WM_ERASEBKGND paints nothing, so this is what fills the area around the dial; without a theme
// the plain button face is used.
void FillBackground(HWND hwnd, HDC dc, const RECT& client)
{
    if (FAILED(UxTheme_DrawThemeParentBackground(hwnd, dc, &client)))
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
}

// SendMessageW returns only after the parent has handled the message. The address of the local
// double is therefore valid during the call, but the parent must copy the value and not keep the
// pointer.
void ReportAngle(HWND hwnd, double radians, bool asDouble)
{
    double degrees = OwnerDegrees(radians * kDegreesPerRadian);
    HWND parent = GetParent(hwnd);
    if (asDouble)
        SendMessageW(parent, kAngleChanged, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&degrees));
    else
        SendMessageW(parent, kAngleChanged, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(degrees + 0.5));
}

// Takes the handle's direction from (cx, cy) when it moved by more than the threshold.
bool FollowHandle(AngleData& data, int cx, int cy)
{
    // A handle exactly on the centre gives atan2(0, 0), which is 0, so the pointer then points
    // right.
    const double a = std::atan2(static_cast<double>(data.y - cy), static_cast<double>(data.x - cx));
    if (std::fabs(a - data.angle) <= kChangeThreshold)
        return false;
    data.angle = a;
    return true;
}

void Disc(HDC dc, int cx, int cy, int radius, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Without the null pen the current pen would draw an outline round the disc.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void PaintDial(HWND hwnd, AngleData& data, HDC dc, const RECT& client)
{
    const int width = client.right - client.left, height = client.bottom - client.top;
    const int s = std::min(width, height);
    // A tenth of the smaller side is kept for the shadow's offset. On a 100 by 100 client m is 10,
    // the dial's diameter d is 90 and its radius r is 45.
    const int m = static_cast<int>(s * 2 * 0.05);
    const int d = s - m;
    const int r = d / 2;
    const bool enabled = IsWindowEnabled(hwnd);

    if (enabled)
    {
        HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldBrush = SelectObject(dc, shadow);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        // Drawn first and shifted by m, so that the face drawn next covers all but its lower right
        // edge.
        Ellipse(dc, client.left + m, client.top + m, client.left + m + d, client.top + m + d);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        SelectObject(dc, face);
        Ellipse(dc, client.left, client.top, client.left + d, client.top + d);
        // Putting the old objects back takes the face brush out of the DC; the shadow brush left
        // it when face was selected. Only then can both be deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(face);
        DeleteObject(shadow);
    }
    else
    {
        HPEN outline = CreatePen(PS_SOLID, 1, kDisabledOutline);
        HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_INACTIVECAPTION));
        // With an opaque background mode the gaps of the hatch would be filled instead of showing
        // what lies below.
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldPen = SelectObject(dc, outline);
        HGDIOBJ oldBrush = SelectObject(dc, hatch);
        Ellipse(dc, client.left, client.top, client.left + d, client.top + d);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        SetBkMode(dc, oldMode);
        DeleteObject(hatch);
        DeleteObject(outline);
    }

    HBRUSH indicator = CreateSolidBrush(GetSysColor(enabled ? COLOR_SCROLLBAR : COLOR_ACTIVECAPTION));
    HGDIOBJ oldBrush = SelectObject(dc, indicator);
    // The hub grows with the dial: for d = 90, k is 2.
    const int k = static_cast<int>(d * 0.025);
    Ellipse(dc, r - k, r - k, r + k, r + k);

    bool changed = false;
    // Mouse messages only store the position and invalidate. The angle is worked out here, where
    // the dial's centre is known, so several moves before one paint lead to a single report.
    if (data.dragging)
        changed = FollowHandle(data, r, r);
    const double a = data.angle;
    const POINT tip{r + static_cast<int>(std::cos(a) * r), r + static_cast<int>(std::sin(a) * r)};
    MoveToEx(dc, r, r, nullptr);
    LineTo(dc, tip.x, tip.y);
    // The arrowhead's base points lie 0.25 radians to either side of the pointer and nearer the
    // centre than its tip: with d = 90 and m = 10 they are 25 pixels out, the tip 45.
    const double barb = (d - 4 * m) / 2.0;
    const POINT head[3] = {tip,
                           {r + static_cast<int>(std::cos(a - 0.25) * barb), r + static_cast<int>(std::sin(a - 0.25) * barb)},
                           {r + static_cast<int>(std::cos(a + 0.25) * barb), r + static_cast<int>(std::sin(a + 0.25) * barb)}};
    Polygon(dc, head, 3);
    SelectObject(dc, oldBrush);
    DeleteObject(indicator);

    // Sent last, when this function's own brushes are out of the DC and deleted, because the
    // parent's handler runs before the paint is finished.
    if (changed)
        ReportAngle(hwnd, a, g_reportAsDouble != 0);
}

// All shades of the disc share one hue and differ only in saturation and lightness.
COLORREF HslColour(double saturation, double lightness)
{
    BYTE r = 0, g = 0, b = 0;
    IP_HSLToRGB(kDiscHue, saturation, lightness, &r, &g, &b);
    return RGB(r, g, b);
}

// The colour of the brush the parent gives buttons; the button face when it gives none.
COLORREF ParentButtonColour(HWND hwnd, HDC dc)
{
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hwnd), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    LOGBRUSH lb{};
    // Only a solid brush has one colour to hand on; a pattern or hatch falls through to the button
    // face. The brush stays the parent's and is not deleted here.
    if (brush && GetObjectW(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
        return lb.lbColor;
    return GetSysColor(COLOR_BTNFACE);
}

// Draws the pad and spot into `dc` (a section of the client's size) and
// smooths it; returns the section to show (the caller's when filters fail).
HBITMAP PaintDisc(HWND hwnd, AngleData& data, HDC dc, HBITMAP section, const RECT& client)
{
    const int width = client.right - client.left, height = client.bottom - client.top;
    const int s = std::min(width, height);
    const int R = s / 2;
    // With mouse input off the disc turns almost grey, which shows that it cannot be dragged.
    const double saturation = data.mouseInput ? 0.9 : 0.1;

    HBRUSH pad = CreateSolidBrush(HslColour(saturation, 0.15));
    FillRect(dc, &client, pad);
    DeleteObject(pad);

    // The spot's centre, pulled back onto the pad.
    double sx = data.x - R, sy = data.y - R;
    // A drag can leave the pad, so the offset is scaled back to length R and keeps its direction.
    // With R = 50, an offset of 60, 80 has length 100 and becomes 30, 40.
    const double reach = std::hypot(sx, sy);
    if (reach > R)
    {
        sx = sx * R / reach;
        sy = sy * R / reach;
    }
    const int cx = R + static_cast<int>(sx), cy = R + static_cast<int>(sy);
    // Painted from the largest and darkest to the smallest and lightest, so each disc stays
    // visible under the next. For s = 100 the radii are 42, 25 and 12.
    Disc(dc, cx, cy, static_cast<int>(s * 0.85 * 0.5), HslColour(saturation, 0.3));
    Disc(dc, cx, cy, static_cast<int>(s * 0.5 * 0.5), HslColour(saturation, 0.6));
    Disc(dc, cx, cy, static_cast<int>(s * 0.25 * 0.5), HslColour(saturation, 0.99));

    // Stays null if any step below fails; Paint then shows its own section with the unfiltered
    // drawing.
    HBITMAP shown = nullptr;
    CDIBPtr picture = PictureOf(section);
    if (!picture.IsNull())
    {
        CGaussianBlurParams blur;
        // A quarter of the width, rounded: 90 pixels give 23.
        blur.radius = static_cast<int>(width * 0.25 + 0.5);
        CDIBPtr blurred = CGaussianBlur().Run(picture, blur);
        if (!blurred.IsNull())
        {
            CAntialiasAroundCircleParams circle;
            const COLORREF rim = ParentButtonColour(hwnd, dc);
            circle.color = static_cast<int>(rim & 0xFFFFFF); // COLORREF is red in the low byte, as the filter wants
            CDIBPtr round = CAntialiasAroundCircle().Run(blurred, circle);
            if (!round.IsNull())
                shown = SectionOfPicture(round);
        }
    }

    bool changed = false;
    // An echo takes the angle from the spot just as a drag does, so a spot set by the owner also
    // updates the stored angle.
    if (data.dragging || data.echo)
        changed = FollowHandle(data, R, R);
    if (changed || data.echo)
    {
        // Keeps the division below valid when the client is just one pixel wide or high and R is
        // 0.
        const int limit = std::max(R, 1);
        // Each axis is limited by itself, so the fraction can exceed 1 towards the corners:
        // offsets of 50 and 50 with R = 50 give about 1.41.
        const double dx = std::clamp(data.x - R, -R, R), dy = std::clamp(data.y - R, -R, R);
        float fraction = static_cast<float>(std::sqrt(dx * dx + dy * dy) / limit);
        // The disc reports a double whatever g_reportAsDouble says. The angle goes first and the
        // distance after it; both pointers are valid only during their message.
        ReportAngle(hwnd, data.angle, /*asDouble=*/true);
        SendMessageW(GetParent(hwnd), kAngleDistance, reinterpret_cast<WPARAM>(hwnd),
                     reinterpret_cast<LPARAM>(&fraction));
    }
    // Cleared after the reports, so a parent that answers them with kAngleSetSpot does not set off
    // an endless exchange.
    data.echo = false;
    return shown;
}

void Paint(HWND hwnd, AngleData& data)
{
    PAINTSTRUCT ps{};
    HDC screen = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // An empty client draws nothing, but BeginPaint and EndPaint still run, because without them
    // WM_PAINT would keep coming.
    if (width > 0 && height > 0)
    {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, section);
        FillBackground(hwnd, memory, client);
        HBITMAP shown = nullptr;
        if (data.discMode)
            shown = PaintDisc(hwnd, data, memory, section, client);
        else
            PaintDial(hwnd, data, memory, client);
        // Selecting the filtered section pushes the drawn one out of the DC, and the copy to the
        // screen below takes whichever is selected.
        if (shown)
            SelectObject(memory, shown);
        BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // The DC must let go of its section before either section is deleted; shown belongs to
        // this function once PaintDisc returns it.
        SelectObject(memory, old);
        DeleteDC(memory);
        if (shown)
            DeleteObject(shown);
        DeleteObject(section);
    }
    EndPaint(hwnd, &ps);
}

// The first switch handles creation and destruction, which must work without a record or end its
// life; the second may rely on data being there.
LRESULT AngleControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AngleData* data = DataOf(hwnd);
    switch (message)
    {
    case WM_CREATE:
    {
        auto made = std::make_unique<AngleData>();
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        RECT client{0, 0, create->cx, create->cy};
        // Starts the handle close to the middle: 47, 52 on a 100 by 100 client. The disc draws its
        // spot there, while the dial goes by the angle alone.
        made->x = client.left + static_cast<int>(create->cx / 2.1);
        made->y = client.top + static_cast<int>(create->cy / 1.9);
        SetPropW(hwnd, kDataProperty, made.release());
        return 0;
    }
    case WM_DESTROY:
        // Removing the property returns the record for deletion, so later messages find null and
        // go to DefWindowProcW.
        delete static_cast<AngleData*>(RemovePropW(hwnd, kDataProperty));
        return 0;
    default:
        break;
    }
    if (!data)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message)
    {
    case WM_PAINT:
        Paint(hwnd, *data);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole client from an off-screen bitmap, so erasing first would only
        // cause flicker.
        return 1;
    case WM_LBUTTONDOWN:
        if (data->mouseInput)
        {
            // Capture keeps the moves and the button release coming when the pointer leaves the
            // window.
            SetCapture(hwnd);
            data->x = GET_X_LPARAM(lParam);
            data->y = GET_Y_LPARAM(lParam);
            data->dragging = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (data->dragging)
        {
            data->x = GET_X_LPARAM(lParam);
            data->y = GET_Y_LPARAM(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (data->dragging)
        {
            ReleaseCapture();
            data->dragging = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case kAngleSetDegrees:
        SetAngle(hwnd, *data, ScreenRadians(static_cast<double>(static_cast<int>(lParam))));
        return 0;
    case kAngleGetDegrees:
    {
        // Adds a half and cuts off to round: a stored 4.712 gives 270, which is returned as 90.
        int degrees = static_cast<int>(data->angle * kReadDegreesPerRadian + 0.5);
        if (degrees < 0)
            degrees += 360;
        return degrees != 180 ? 360 - degrees : 180;
    }
    case kAngleSetDouble:
        // A null pointer is ignored and the angle stays.
        if (const auto* degrees = reinterpret_cast<const double*>(lParam))
            SetAngle(hwnd, *data, ScreenRadians(*degrees));
        return 0;
    case kAngleGetDouble:
        if (auto* out = reinterpret_cast<double*>(lParam))
            *out = OwnerDegrees(data->angle * 180 / 3.1415927);
        return 0;
    case kAngleReportAsDouble:
        g_reportAsDouble = lParam;
        return 0;
    case kAngleSetDiscMode:
        data->discMode = lParam;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case kAngleEnableMouse:
        data->mouseInput = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // Here wParam is in screen degrees, clockwise, without the turn that kAngleSetDegrees makes.
    // On a 100 by 100 client, 90 degrees with a fraction of 0.5 puts the spot at 50, 75, below the
    // centre, and it is reported back as 270. A null lParam puts it in the centre.
    case kAngleSetSpot:
    {
        RECT client{};
        GetClientRect(hwnd, &client);
        const int w = (client.right - client.left) / 2, h = (client.bottom - client.top) / 2;
        const float fraction = lParam ? *reinterpret_cast<const float*>(lParam) : 0.0f;
        const double radius = w * fraction;
        const double a = static_cast<int>(wParam) * kRadiansPerDegree;
        data->x = static_cast<int>(client.left + w + std::cos(a) * radius);
        data->y = static_cast<int>(client.top + h + std::sin(a) * radius);
        // Only a disc paint clears this; in dial mode the flag stays set and has no effect.
        data->echo = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
} // namespace

// May be called repeatedly: a class that is already registered counts as success.
BOOL RegisterAngleControlClass(HINSTANCE instance)
{
    WNDCLASSW existing{};
    if (GetClassInfoW(instance, kAngleControlClass, &existing))
        return TRUE;
    WNDCLASSW wc{};
    // The drawing depends on the whole client size, so any resize has to repaint all of it.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = AngleControlProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kAngleControlClass;
    return RegisterClassW(&wc) != 0;
}
