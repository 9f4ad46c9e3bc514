// The curve control's window procedure: its points, its drawing and its mouse.

#include "Common/ui/CurveControl.h"

#include "Common/foundation/CurveInterpolator.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/ImageHistogram.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr LPCWSTR kDataProperty = u"data";
constexpr int kLevels = 256;
constexpr double kHeightExponent = 0.625; // lifts small counts against tall peaks
constexpr COLORREF kGridColour = RGB(100, 100, 100);
constexpr COLORREF kMarkerRim = RGB(200, 200, 200);
constexpr int kMarkerHalfWidth = 7;
constexpr int kMarkerHeight = 14;
constexpr int kGridColumns = 8;

struct CurveData
{
    POINT mouse{};
    int selected = -1;
    bool dragging = false;
    CCurvePointList points;
    CCurveInterpolator curve;
    std::vector<int> table = std::vector<int>(kLevels);
    const CImageHistogram* histogram = nullptr;
    int channel = 3;
    bool showHistogram = false;
    bool showGamma = false;
    double gamma = 1.0;
    int offset = 0;
    int background = kCurveBlack;
    HBITMAP gradient = nullptr; // the colour background as last rendered
    SIZE gradientSize{};
    std::vector<int> reference; // made on first use
    bool showReference = false;
    bool showMarker = false;
    float marker = 0;

    ~CurveData() { DropGradient(); }
    void DropGradient()
    {
        if (gradient)
            DeleteObject(gradient);
        gradient = nullptr;
    }
};

CurveData* DataOf(HWND hwnd) { return static_cast<CurveData*>(GetPropW(hwnd, kDataProperty)); }

RECT ClientOf(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// Only the first and the last point are fixed.
void MarkEnds(CCurvePointList& points)
{
    for (int i = 0; i < points.Count(); ++i)
        points.At(i).endPoint = i == 0 || i == points.Count() - 1;
}

void Rebuild(CurveData& data)
{
    data.curve.SetPointsFromList(data.points);
    data.curve.Prepare();
}

void Notify(HWND hwnd) { SendMessageW(GetParent(hwnd), kCurveChanged, 0, 0); }

void Reset(HWND hwnd, CurveData& data)
{
    const RECT c = ClientOf(hwnd);
    data.offset = 0;
    data.points = CCurvePointList();
    if (data.background == kCurveBlack)
    {
        data.points.Insert(c.left, c.bottom);
        data.points.Insert(c.right, c.top);
    }
    else
    {
        const int middle = (c.bottom - c.top) / 2;
        data.points.Insert(c.left, middle);
        data.points.Insert(c.right, middle);
    }
    MarkEnds(data.points);
    Rebuild(data);
}

// A point may be added where none is hit and none has the same x, while the list has room.
bool AddPointAt(CurveData& data, POINT p)
{
    if (data.points.HitTest(p) >= 0 || data.points.IndexOfX(p.x) >= 0 ||
        data.points.Count() >= CCurveInterpolator::kMaxPoints)
        return false;
    data.points.Insert(p.x, p.y);
    MarkEnds(data.points);
    data.selected = data.points.IndexOfX(p.x);
    data.points.At(data.selected).selected = 1;
    Rebuild(data);
    return true;
}

// ---- drawing ----------------------------------------------------------------

HBITMAP MakeGradient(HDC dc, int mode, int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits)
        return section;
    auto* px = static_cast<DWORD*>(bits);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const double across = static_cast<double>(i) / w, down = static_cast<double>(j) / h;
            double hue = across, saturation = 0.5, lightness = 0.5;
            if (mode == kCurveHueSaturation)
                saturation = 1 - down;
            else if (mode == kCurveHueLightness)
            {
                saturation = 0.9;
                lightness = 1 - down;
            }
            else
            {
                hue = across + 0.5 * (down - 0.5);
                if (hue < 0)
                    hue += 1;
                else if (hue > 1)
                    hue -= 1;
            }
            BYTE r = 0, g = 0, b = 0;
            IP_HSLToRGB(hue, saturation, lightness, &r, &g, &b);
            px[static_cast<std::size_t>(j) * w + i] = (DWORD{r} << 16) | (DWORD{g} << 8) | b;
        }
    return section;
}

void DrawBackground(CurveData& data, HDC dc, const RECT& c)
{
    const int w = c.right - c.left, h = c.bottom - c.top;
    if (data.background == kCurveBlack)
    {
        FillRect(dc, &c, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    if (data.gradient && (data.gradientSize.cx != w || data.gradientSize.cy != h))
        data.DropGradient();
    if (!data.gradient)
    {
        data.gradient = MakeGradient(dc, data.background, w, h);
        data.gradientSize = SIZE{w, h};
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, data.gradient);
    BitBlt(dc, c.left, c.top, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void DrawGrid(HDC dc, const RECT& c)
{
    const int w = c.right - c.left, h = c.bottom - c.top;
    HPEN pen = CreatePen(PS_SOLID, 1, kGridColour);
    HGDIOBJ old = SelectObject(dc, pen);
    const double step = static_cast<double>(w) / kGridColumns;
    for (int i = 0; i <= kGridColumns; ++i)
    {
        const int x = std::min(static_cast<int>(std::lround(i * step)), static_cast<int>(c.right - 1));
        MoveToEx(dc, x, c.top, nullptr);
        LineTo(dc, x, c.bottom - 1);
    }
    const int rows = step > 0 ? static_cast<int>(std::lround(h / step)) : 0;
    for (int i = 0; rows > 0 && i <= rows; ++i)
    {
        const int y = std::min(static_cast<int>(std::lround(static_cast<double>(i) * h / rows)),
                               static_cast<int>(c.bottom - 1));
        MoveToEx(dc, c.left, y, nullptr);
        LineTo(dc, c.right - 1, y);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawMarker(const CurveData& data, HDC dc, const RECT& c)
{
    const int x = static_cast<int>(c.right * data.marker);
    const POINT corners[3] = {{x - kMarkerHalfWidth, 0}, {x, kMarkerHeight}, {x + kMarkerHalfWidth, 0}};
    HPEN pen = CreatePen(PS_SOLID, 1, kMarkerRim);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, corners, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The channel's counts and colour: 0 red, 1 blue, 2 green, anything else luminance.
const DWORD* CountsOf(const CImageHistogram& h, int channel, COLORREF* colour)
{
    switch (channel)
    {
    case 0: *colour = RGB(215, 0, 0); return h.GetRedCounts();
    case 1: *colour = RGB(0, 0, 215); return h.GetBlueCounts();
    case 2: *colour = RGB(0, 215, 0); return h.GetGreenCounts();
    default: *colour = RGB(128, 128, 128); return h.GetLuminanceCounts();
    }
}

void DrawHistogram(const CurveData& data, HDC dc, const RECT& c)
{
    if (!data.histogram || !data.histogram->IsValid() || data.histogram->GetBinCount() != kLevels)
        return;
    COLORREF colour = 0;
    const DWORD* counts = CountsOf(*data.histogram, data.channel, &colour);
    const double top = *std::max_element(counts, counts + kLevels);
    const int w = c.right - c.left, h = c.bottom - c.top;
    if (top <= 0 || h <= 0)
        return;
    const double scale = top / h;
    std::vector<POINT> outline;
    outline.reserve(kLevels + 2);
    double x = c.left + 1;
    const double step = (w - 2) / 255.0;
    for (int i = 0; i < kLevels; ++i, x += step)
    {
        const double lifted = std::trunc(std::pow(counts[i] / top, kHeightExponent) * top);
        outline.push_back(POINT{static_cast<int>(x), static_cast<int>(h - lifted / scale)});
    }
    outline.push_back(POINT{c.right - 1, c.bottom - 1});
    outline.push_back(POINT{c.left + 1, c.bottom - 1});
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Polygon(dc, outline.data(), static_cast<int>(outline.size()));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// A dark halo under a light line, both anti-aliased.
void DrawHaloLine(Gdiplus::Graphics& g, const std::vector<Gdiplus::PointF>& line, const Gdiplus::Color& light)
{
    if (line.size() < 2)
        return;
    Gdiplus::Pen halo(Gdiplus::Color(128, 0, 0, 0), 3.0f);
    Gdiplus::Pen pen(light, 2.0f);
    g.DrawLines(&halo, line.data(), static_cast<INT>(line.size()));
    g.DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
}

void DrawCurves(const CurveData& data, HDC dc, const RECT& c)
{
    const int w = c.right - c.left, h = c.bottom - c.top;
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    if (data.showGamma && data.gamma > 0 && w > 0)
    {
        std::vector<Gdiplus::PointF> line{{0.0f, static_cast<float>(c.bottom)}};
        for (int x = 0; x < w; ++x)
            line.emplace_back(static_cast<float>(x),
                              static_cast<float>(c.bottom - std::pow(static_cast<double>(x) / w, 1 / data.gamma) * h));
        Gdiplus::Pen yellow(Gdiplus::Color(255, 255, 255, 0), 1.0f);
        g.DrawLines(&yellow, line.data(), static_cast<INT>(line.size()));
    }
    if (data.showReference && !data.reference.empty())
    {
        std::vector<Gdiplus::PointF> line;
        for (int i = 0; i < kLevels; ++i)
            line.emplace_back(static_cast<float>(w * i / 255.0),
                              static_cast<float>(h / 2.0 * (1 + (data.reference[static_cast<std::size_t>(i)] - 128) / 128.0)));
        DrawHaloLine(g, line, Gdiplus::Color(255, 160, 160, 160));
    }
    if (data.points.Count() >= 2)
    {
        const double first = data.points.At(0).x, last = data.points.At(data.points.Count() - 1).x;
        std::vector<Gdiplus::PointF> line;
        for (int x = 0; x < w; ++x)
            line.emplace_back(static_cast<float>(x),
                              static_cast<float>(data.curve.Evaluate(std::clamp(static_cast<double>(x), first, last))));
        DrawHaloLine(g, line, Gdiplus::Color(255, 255, 255, 255));
    }
}

void Paint(HWND hwnd, CurveData& data)
{
    PAINTSTRUCT ps{};
    HDC screen = BeginPaint(hwnd, &ps);
    const RECT c = ClientOf(hwnd);
    const int w = c.right - c.left, h = c.bottom - c.top;
    if (w > 0 && h > 0)
    {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, bitmap);
        FillRect(memory, &c, GetSysColorBrush(COLOR_BTNFACE));
        DrawBackground(data, memory, c);
        DrawGrid(memory, c);
        if (data.showMarker)
            DrawMarker(data, memory, c);
        if (data.showHistogram)
            DrawHistogram(data, memory, c);
        DrawCurves(data, memory, c);
        data.points.Draw(memory);
        BitBlt(screen, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    EndPaint(hwnd, &ps);
}

// ---- mouse ------------------------------------------------------------------

void OnButtonDown(HWND hwnd, CurveData& data, POINT p)
{
    SetCapture(hwnd);
    data.mouse = p;
    const int hit = data.points.HitTest(p);
    if (hit >= 0)
    {
        data.selected = hit;
        data.points.At(hit).selected = 1;
        data.dragging = true;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    else if (AddPointAt(data, p))
    {
        data.dragging = true;
        Notify(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void OnMouseMove(HWND hwnd, CurveData& data, POINT p)
{
    data.mouse = p;
    if (!data.dragging || data.selected < 0 || data.selected >= data.points.Count())
    {
        SetCursor(LoadCursorW(nullptr, data.points.HitTest(p) >= 0 ? IDC_CROSS : IDC_ARROW));
        return;
    }
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    const RECT c = ClientOf(hwnd);
    const int i = data.selected, last = data.points.Count() - 1;
    // Strictly between the neighbours; the ends may reach the edges.
    const int low = (i == 0 ? c.left - 1 : data.points.At(i - 1).x) + 1;
    const int high = (i == last ? c.right + 1 : data.points.At(i + 1).x) - 1;
    const int x = std::clamp(static_cast<int>(p.x), low, std::max(low, high));
    const int y = std::clamp(static_cast<int>(p.y), static_cast<int>(c.top), static_cast<int>(c.bottom));
    data.points.At(i).MoveTo(x, y);
    // The colour backgrounds wrap round: both ends stay at one height.
    if (data.background != kCurveBlack && last > 0)
    {
        if (i == 0)
            data.points.At(last).MoveTo(data.points.At(last).x, y);
        else if (i == last)
            data.points.At(0).MoveTo(data.points.At(0).x, y);
    }
    Rebuild(data);
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd);
}

void OnButtonUp(HWND hwnd, CurveData& data, POINT p)
{
    ReleaseCapture();
    const RECT c = ClientOf(hwnd);
    if (data.dragging)
    {
        const int i = data.selected;
        if (i >= 0 && i < data.points.Count())
        {
            data.points.At(i).selected = 0;
            if ((p.y < c.top || p.y > c.bottom) && !data.points.At(i).endPoint)
            {
                data.points.RemoveAt(i);
                Rebuild(data);
                Notify(hwnd);
            }
        }
    }
    else if (AddPointAt(data, p))
    {
        data.points.At(data.selected).selected = 0;
        Notify(hwnd);
    }
    data.selected = -1;
    data.dragging = false;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- messages ---------------------------------------------------------------

LRESULT GetTable(HWND hwnd, CurveData& data, int count, int* out)
{
    if (!out || count <= 0)
        return 0;
    const RECT c = ClientOf(hwnd);
    Rebuild(data);
    data.curve.Sample(out, c.bottom - c.top, c.left, c.right, c.top, count);
    return 1;
}

// Two to 256 points, in x order; the ends are fixed.
LRESULT SetPoints(HWND hwnd, CurveData& data, int count, const POINT* in)
{
    if (!in || count < 2 || count > CCurveInterpolator::kMaxPoints)
        return 0;
    data.points = CCurvePointList();
    for (int i = 0; i < count; ++i)
        data.points.Insert(in[i].x, in[i].y);
    MarkEnds(data.points);
    data.selected = -1;
    data.dragging = false;
    Rebuild(data);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 1;
}

LRESULT GetPoints(CurveData& data, int* count, POINT* out)
{
    if (!count || !out)
        return 0;
    data.curve.GetPoints(out, data.points);
    *count = data.points.Count();
    return 1;
}

LRESULT MoveOffset(HWND hwnd, CurveData& data, int offset)
{
    if (offset == data.offset)
        return 0;
    for (int i = 0; i < data.points.Count(); ++i)
    {
        CCurvePoint& point = data.points.At(i);
        point.MoveTo(point.x, point.y + data.offset - offset);
    }
    data.offset = offset;
    Rebuild(data);
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd);
    return 1;
}

LRESULT RepaintCurve(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT CurveControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        auto made = std::make_unique<CurveData>();
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        made->points.Insert(0, create->cy);
        made->points.Insert(create->cx, 0);
        MarkEnds(made->points);
        Rebuild(*made);
        SetPropW(hwnd, kDataProperty, made.release());
        return 0;
    }
    if (message == WM_DESTROY)
    {
        delete static_cast<CurveData*>(RemovePropW(hwnd, kDataProperty));
        return 0;
    }
    CurveData* data = DataOf(hwnd);
    if (!data)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_PAINT: Paint(hwnd, *data); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(hwnd, *data, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *data, at); return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, *data, at); return 0;
    case WM_SETCURSOR: return 1; // the mouse handlers choose it
    case kCurveGetTable: return GetTable(hwnd, *data, static_cast<int>(wParam), reinterpret_cast<int*>(lParam));
    case kCurveSetPoints:
        return SetPoints(hwnd, *data, static_cast<int>(wParam), reinterpret_cast<const POINT*>(lParam));
    case kCurveGetPoints: return GetPoints(*data, reinterpret_cast<int*>(wParam), reinterpret_cast<POINT*>(lParam));
    case kCurveReset:
        Reset(hwnd, *data);
        return RepaintCurve(hwnd);
    case kCurveSetHistogram: data->histogram = reinterpret_cast<const CImageHistogram*>(lParam); return 0;
    case kCurveSetChannel:
        data->channel = static_cast<int>(lParam);
        return RepaintCurve(hwnd);
    case kCurveShowHistogram:
        data->showHistogram = lParam != 0;
        return RepaintCurve(hwnd);
    case kCurveSetGamma:
        if (lParam)
            data->gamma = *reinterpret_cast<const double*>(lParam);
        return RepaintCurve(hwnd);
    case kCurveShowGamma:
        data->showGamma = lParam != 0;
        return RepaintCurve(hwnd);
    case kCurveMoveOffset: return MoveOffset(hwnd, *data, static_cast<int>(lParam));
    case kCurveSetBackground:
        data->background = static_cast<int>(lParam);
        data->DropGradient();
        return RepaintCurve(hwnd);
    case kCurveSetReference:
        if (lParam)
        {
            const auto* values = reinterpret_cast<const int*>(lParam);
            data->reference.assign(values, values + kLevels);
        }
        return RepaintCurve(hwnd);
    case kCurveShowMarker:
        data->showMarker = lParam != 0;
        return RepaintCurve(hwnd);
    case kCurveSetMarker:
        if (lParam)
            data->marker = *reinterpret_cast<const float*>(lParam);
        return RepaintCurve(hwnd);
    case kCurveSetMode:
        data->curve.SetMode(static_cast<int>(lParam));
        Rebuild(*data);
        return RepaintCurve(hwnd);
    case kCurveSetOffset:
        data->offset = static_cast<int>(lParam);
        return RepaintCurve(hwnd);
    case kCurveShowReference:
        data->showReference = wParam != 0;
        return RepaintCurve(hwnd);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
} // namespace

BOOL RegisterCurveControlClass(HINSTANCE instance)
{
    WNDCLASSW existing{};
    if (GetClassInfoW(instance, kCurveControlClass, &existing))
        return TRUE;
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = CurveControlProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kCurveControlClass;
    return RegisterClassW(&wc) != 0;
}
