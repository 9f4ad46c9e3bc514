// The histogram display's drawing and mouse, and the statistics panel.

#include "Common/ui/HistogramDisplay.h"
#include "Common/ui/ControlsResources.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Draws one or two 256-level histograms with an optional levels curve and a tone strip, turns
// mouse movement into a level or a range of levels, and fills in a panel of statistics. Setters
// store pictures, flags and colours, and several of them invalidate the window; OnPaint then has
// Draw lay out the plot and hand it to DrawCurve and DrawLevelsCurve. Button presses are taken in
// PreTranslateMessage and movement in OnMouseMove, and the two share the selection state that Draw
// reads for its band. The display and the panel both report to their parent window by message.
constexpr int kLevels = 256;
constexpr int kTextEmptyHistogram = 18000;
constexpr double kHeightExponent = 0.625; // lifts small counts against tall peaks
constexpr COLORREF kSelectionBand = RGB(192, 192, 192);
// Floor for values that are later divided by, so a plot without height cannot cause a division by
// zero.
constexpr double kSmallest = 0.0001;
constexpr int kStripDivisor = 30, kStripMinimum = 3, kStripMaximum = 10;

// Curve kinds: the primary's channels even, the secondary's (darker) odd.
enum CurveType
{
    kRed = 0,
    kDarkRed = 1,
    kBlue = 2,
    kDarkBlue = 3,
    kGreen = 4,
    kDarkGreen = 5,
    kGrey = 6,
    kDarkGrey = 7,
};
constexpr BYTE kCurveAlpha = 160, kDarkGreyAlpha = 128;
} // namespace

// The layout of one paint: Draw fills it once and the curve methods only read it, so that curves,
// baseline and strip agree on the same pixels.
struct HistogramDisplay::Plot
{
    RECT rect;
    int strip;
    double height; // K: the curves' height, never 0
    // Horizontal pixel position of each level, kept fractional so that rounding does not build up
    // across the 256 steps.
    double x[kLevels];
    // The row the curves stand on, which is the top edge of the tone strip.
    int Base() const { return rect.bottom - strip; }
};

BEGIN_MESSAGE_MAP(HistogramDisplay, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

HistogramDisplay::HistogramDisplay() = default;

// The window is destroyed while this object is still a HistogramDisplay, so messages sent during
// destruction still reach a live handler.
HistogramDisplay::~HistogramDisplay()
{
    if (m_hWnd)
        DestroyWindow();
}

// Works only for an object made with new, and nothing may touch the object afterwards.
void HistogramDisplay::DeleteThis() { delete this; }

// Does nothing before the window exists, so the setters may be called ahead of creation; the first
// paint then picks up the stored state.
void HistogramDisplay::Repaint(bool erase)
{
    if (m_hWnd)
        InvalidateRect(nullptr, erase);
}

bool HistogramDisplay::SetImage(CDIBPtr picture)
{
    // A failed count still leads to a repaint, so the window reflects whatever state primary is
    // left in.
    const bool counted = primary.Calculate(picture) != 0;
    Repaint(true);
    return counted;
}

// The second picture is counted only if the first succeeded; otherwise secondary keeps its former
// contents. Calling this does not change compareMode, which decides in Draw whether secondary is
// shown.
bool HistogramDisplay::SetImages(CDIBPtr first, CDIBPtr second)
{
    bool both = primary.Calculate(first) != 0;
    if (both)
        both = secondary.Calculate(second) != 0;
    Repaint(true);
    return both;
}

void HistogramDisplay::SetDisplay(int channelMode, int showRed, int showGreen, int showBlue, int showLuminance,
                                  const HistogramLevels* levels, int extraValue)
{
    this->channelMode = channelMode;
    SetChannels(showRed, showGreen, showBlue, showLuminance);
    // A null pointer switches the levels curve off but leaves the stored levels as they were. A
    // non-null one is copied, so the caller's structure need not outlive the call.
    curveOn = levels != nullptr;
    if (levels)
        this->levels = *levels;
    this->extraValue = extraValue;
    Repaint(false);
}

void HistogramDisplay::SetExtraValue(int value)
{
    extraValue2 = value;
    Repaint(false);
}

// Stores the flags without a repaint; SetDisplay calls this and then repaints once for the whole
// group of settings.
void HistogramDisplay::SetChannels(int red, int green, int blue, int luminance)
{
    showRed = red;
    showGreen = green;
    showBlue = blue;
    showLuminance = luminance;
}

void HistogramDisplay::SetHistogramData(const CImageHistogram* histogram)
{
    if (histogram)
        primary.CopyFrom(*histogram);
    else
    {
        // Null means an empty histogram: the same 256 zero counts serve for each of the four
        // channels. DrawCurve skips a channel whose counts are all zero.
        const std::vector<DWORD> empty(kLevels, 0);
        primary.SetData(empty.data(), empty.data(), empty.data(), empty.data(), kLevels, 0, -1);
    }
    Repaint(true);
}

// Neither this nor SetTextColor invalidates the window, so a new colour appears with the next
// paint. The two background colours also set the curve colours, as DrawCurve derives its greys
// from their blend.
void HistogramDisplay::SetBackColors(COLORREF top, COLORREF bottom)
{
    backTop = top;
    backBottom = bottom;
}

void HistogramDisplay::SetTextColor(COLORREF colour) { textColor = colour; }

int HistogramDisplay::AutomaticStripHeight(int plotWidth)
{
    // One thirtieth of the width, held to 3 to 10 pixels: a plot 256 wide gets 8, one 60 wide gets
    // 3 rather than 2, and one 600 wide gets 10 rather than 20.
    return std::clamp(plotWidth / kStripDivisor, kStripMinimum, kStripMaximum);
}

// Maps client columns 1 to width onto levels 0 to 255, rounding to the nearest. With width 511,
// column 1 gives 0, column 256 gives 255 * 255 / 510 + 0.5 = 128, and column 511 gives 255.
// Columns outside the range are pulled to the ends, which matters during a captured drag.
int HistogramDisplay::LevelAt(int x, int width)
{
    x = std::clamp(x, 1, width);
    // A width of 1 would divide by zero, so it yields level 0.
    const int level = width > 1 ? static_cast<int>((x - 1) * 255.0 / (width - 1) + 0.5) : 0;
    return std::clamp(level, 0, 255);
}

// ---- mouse ------------------------------------------------------------------

BOOL HistogramDisplay::PreTranslateMessage(MSG* msg)
{
    // Messages for other windows pass through here too; only those for this window are considered.
    if (!msg || msg->hwnd != m_hWnd || !m_hWnd)
        return FALSE;
    if (msg->message == WM_LBUTTONDOWN)
    {
        if (selectionEnabled)
        {
            selecting = 1;
            // The press itself records no level. Clearing startSet makes the first mouse move of
            // the drag set the start, and later moves set the end.
            startSet = 0;
            // With the mouse captured, moves go on arriving after the pointer leaves the window,
            // so a drag can reach the outermost levels.
            SetCapture();
        }
        // The press is swallowed even when selection is disabled, so it is not dispatched to the
        // window procedure.
        return TRUE;
    }
    if (msg->message == WM_LBUTTONUP)
    {
        if (selectionEnabled)
        {
            ReleaseCapture();
            selecting = 0;
            // Leaving selection mode changes the picture: the band goes and the curves are filled
            // again.
            Repaint(false);
        }
        return TRUE;
    }
    return FALSE;
}

// During a drag this moves one end of the range; otherwise both ends follow the pointer, so the
// range is the single level under it. A finished selection therefore lasts only until the next
// move without the button.
void HistogramDisplay::OnMouseMove(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int level = LevelAt(point.x - client.left, client.Width());
    if (selecting)
    {
        if (!startSet)
        {
            selStart = level;
            startSet = 1;
        }
        else
            selEnd = level;
        Repaint(false);
    }
    else
        selStart = selEnd = level;
    CWnd::OnMouseMove(flags, point);
    // Sent synchronously and after the levels are updated, so the parent sees the new range if it
    // asks for it. The message carries no level itself, and it goes out on each move, even if the
    // level stayed the same.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HISTOGRAM_LEVELCHANGED, 0, 0);
}

// ---- drawing ----------------------------------------------------------------

BOOL HistogramDisplay::OnEraseBkgnd(CDC*) { return TRUE; }

void HistogramDisplay::OnPaint()
{
    // Built before the size check because its constructor calls BeginPaint, which validates the
    // window. Returning without it would make Windows send WM_PAINT again and again.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, so its rows run in the same direction as the
    // client area.
    bi.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), client.Width(), -client.Height(), 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(paint.m_hDC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return;
    HDC memory = CreateCompatibleDC(paint.m_hDC);
    HGDIOBJ old = SelectObject(memory, section);
    // The whole picture is composed in memory and copied in one step. As OnEraseBkgnd clears
    // nothing, no half-drawn state reaches the screen.
    Draw(memory, client);
    BitBlt(paint.m_hDC, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the device context before it is deleted, as GDI will not delete a
    // selected bitmap.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

// Paints from back to front: background, frame, selection band, curves or the empty text, levels
// curve, tone strip. The order matters, as later parts cover earlier ones.
void HistogramDisplay::Draw(HDC dc, const RECT& client)
{
    Plot plot{};
    plot.rect = RECT{client.left + margins.left, client.top + margins.top, client.right - margins.right,
                     client.bottom - margins.bottom};
    const int plotW = plot.rect.right - plot.rect.left, plotH = plot.rect.bottom - plot.rect.top;
    // A height of -1 asks for the automatic strip; another value is used as it stands, and 0
    // leaves no strip.
    plot.strip = stripHeight == -1 ? AutomaticStripHeight(plotW) : stripHeight;
    // Levels 0 to 255 run from one pixel inside the left edge to one pixel inside the right edge.
    // A plot 257 wide has a step of 255 / 255 = 1, so level 255 lies 256 pixels from the left
    // edge.
    plot.x[0] = plot.rect.left + 1;
    for (int i = 1; i < kLevels; ++i)
        plot.x[i] = plot.x[i - 1] + (plotW - 2) / 255.0;

    DrawGradientRect(dc, &client, backTop, backBottom, /*horizontal=*/false, /*mirrored=*/false);
    if (border)
    {
        HBRUSH frame = CreateSolidBrush(penColor);
        FrameRect(dc, &client, frame);
        DeleteObject(frame);
    }
    if (selecting)
    {
        // Low and high come from the getters rather than selStart and selEnd because a drag may
        // run from right to left, and FillRect needs ordered edges.
        RECT band{static_cast<int>(plot.x[GetSelectionLow()]), plot.rect.top,
                  static_cast<int>(plot.x[GetSelectionHigh()]), plot.rect.bottom};
        HBRUSH brush = CreateSolidBrush(kSelectionBand);
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }

    const int curveHeight = plotH - plot.strip;
    // DrawCurve and DrawLevelsCurve divide by this height or by a value derived from it, hence the
    // floor.
    plot.height = curveHeight > kSmallest ? curveHeight : kSmallest;
    if (curveHeight != 0)
    {
        const bool grey = primary.IsGrey() != 0;
        const bool red = showRed != 0, green = showGreen != 0, blue = showBlue != 0;
        // A grey picture shows its luminance curve even if the caller switched that channel off.
        const bool luminance = showLuminance != 0 || grey;
        if (baseline)
        {
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
            MoveToEx(dc, plot.rect.left, plot.Base(), nullptr);
            LineTo(dc, plot.rect.right, plot.Base());
            SelectObject(dc, oldPen);
        }
        // While a range is being dragged only outlines are drawn, so the band behind the curves
        // stays visible.
        const bool fill = !selecting;
        if (primary.IsValid() && compareMode == 0)
        {
            // One peak over the shown channels scales them all, so their heights can be compared.
            // Hiding the tallest channel makes the others grow.
            const double top = primary.GetPeak(red, green, blue, luminance);
            if (red)
                DrawCurve(dc, plot, primary.GetRedCounts(), top, kRed, fill);
            if (green)
                DrawCurve(dc, plot, primary.GetGreenCounts(), top, kGreen, fill);
            if (blue)
                DrawCurve(dc, plot, primary.GetBlueCounts(), top, kBlue, fill);
            if (luminance)
                DrawCurve(dc, plot, primary.GetLuminanceCounts(), top, kGrey, fill);
            // The colour outlines are drawn a second time because the fills that came later have
            // covered parts of them. Luminance was drawn last and needs no second pass.
            if (red)
                DrawCurve(dc, plot, primary.GetRedCounts(), top, kRed, false);
            if (green)
                DrawCurve(dc, plot, primary.GetGreenCounts(), top, kGreen, false);
            if (blue)
                DrawCurve(dc, plot, primary.GetBlueCounts(), top, kBlue, false);
        }
        else if (compareMode == 1 && primary.IsValid() && secondary.IsValid())
        {
            // Each picture is scaled by its own peak, so a large and a small picture are compared
            // by the shape of their curves and not by pixel count.
            const double a = primary.GetPeak(red, green, blue, luminance);
            const double b = secondary.GetPeak(red, green, blue, luminance);
            struct Channel
            {
                bool shown;
                // Pointer to the getter, so that one table row serves both primary and secondary.
                const DWORD* (CImageHistogram::*counts)() const;
                int type;
            };
            const Channel order[] = {{luminance, &CImageHistogram::GetLuminanceCounts, kGrey},
                                     {blue, &CImageHistogram::GetBlueCounts, kBlue},
                                     {green, &CImageHistogram::GetGreenCounts, kGreen},
                                     {red, &CImageHistogram::GetRedCounts, kRed}};
            for (const Channel& c : order)
                if (c.shown)
                {
                    DrawCurve(dc, plot, (primary.*c.counts)(), a, c.type, fill);
                    // The secondary's kind is the primary's plus one, for example kRed 0 and
                    // kDarkRed 1. Renumbering CurveType would break this.
                    DrawCurve(dc, plot, (secondary.*c.counts)(), b, c.type + 1, fill);
                    // The primary's outline is repeated so that the secondary's fill does not hide
                    // it.
                    DrawCurve(dc, plot, (primary.*c.counts)(), a, c.type, false);
                }
        }
        else
        {
            WCHAR text[256] = {};
            LoadStringW(ControlsResources(), kTextEmptyHistogram, text, 256);
            // If the string cannot be loaded, the plot area gets only the background gradient.
            if (!text[0])
                DrawGradientRect(dc, &plot.rect, backTop, backBottom, false, false);
            else
            {
                HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
                // The leading :: is needed here, since the member SetTextColor hides the GDI
                // function of that name.
                const COLORREF oldColour = ::SetTextColor(dc, textColor);
                const int oldMode = SetBkMode(dc, TRANSPARENT);
                RECT r = plot.rect;
                DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                SetBkMode(dc, oldMode);
                ::SetTextColor(dc, oldColour);
                SelectObject(dc, oldFont);
            }
        }
    }
    if (curveOn)
        DrawLevelsCurve(dc, plot);

    COLORREF stripColour = RGB(255, 255, 255);
    // A grey picture keeps the black-to-white strip whatever channelMode says, and so does a
    // colour picture in a mode without a case below.
    if (!primary.IsGrey())
        switch (channelMode)
        {
        case kHistogramRed: stripColour = RGB(255, 0, 0); break;
        case kHistogramBlue: stripColour = RGB(0, 0, 255); break;
        case kHistogramGreen: stripColour = RGB(0, 255, 0); break;
        default: break;
        }
    const RECT strip{plot.rect.left, plot.rect.bottom - plot.strip, plot.rect.right, plot.rect.bottom};
    DrawGradientRect(dc, &strip, RGB(0, 0, 0), stripColour, /*horizontal=*/true, /*mirrored=*/false);
}

// Plots output level against input level over the histogram: for each of the 256 inputs it finds a
// fraction v, scales that to the output range and converts it to a pixel row.
void HistogramDisplay::DrawLevelsCurve(HDC dc, const Plot& plot)
{
    // Output levels per pixel. At height 100 this is 2.55, so output 128 lies 128 / 2.55 = 50.2
    // pixels above the base.
    const double s = 255.0 / plot.height > kSmallest ? 255.0 / plot.height : static_cast<double>(1e-4f);
    // Input white equal to input black (or 0) leaves no ramp: a step at input black.
    const bool step = levels.inputWhite == levels.inputBlack || levels.inputWhite == 0;
    std::vector<POINT> points;
    points.reserve(kLevels);
    for (int i = 0; i < kLevels; ++i)
    {
        double v;
        // The order of these tests matters: both ends are settled first, and the step case must
        // come before the power, whose divisors are inputWhite - inputBlack and inputWhite.
        if (i > levels.inputWhite)
            v = 1;
        else if (i < levels.inputBlack)
            v = 0;
        else if (step)
            v = 1;
        else
            v = std::pow(static_cast<double>(i - levels.inputBlack) / (levels.inputWhite - levels.inputBlack) *
                             levels.outputWhite / levels.inputWhite,
                         1 / levels.gamma);
        // The fraction is spread over the distance between the output ends, then capped at
        // outputWhite. With outputs 20 and 220, v = 0.5 gives 0.5 * 200 + 20 = 120.
        const double out = std::min(v * std::abs(levels.outputWhite - levels.outputBlack) + levels.outputBlack,
                                    static_cast<double>(levels.outputWhite));
        points.push_back(POINT{static_cast<int>(plot.x[i]), static_cast<int>(plot.Base() - out / s)});
    }
    HPEN pen = CreatePen(PS_SOLID, 1, penColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Turns 256 counts into a polygon standing on the base and draws it with GDI+ or GDI. The caller
// supplies the peak, so several curves can share one scale.
void HistogramDisplay::DrawCurve(HDC dc, const Plot& plot, const DWORD* bins, double largest, int type, bool fill)
{
    // An all-zero channel is skipped entirely, so it leaves no flat line; a peak of 0 would divide
    // by zero below.
    if (!bins || std::all_of(bins, bins + kLevels, [](DWORD b) { return b == 0; }) || largest <= 0)
        return;
    // A grey that stands out from the background.
    const COLORREF back = BlendColor(backTop, backBottom, 0.5);
    const int luma = (299 * GetRValue(back) + 587 * GetGValue(back) + 114 * GetBValue(back)) / 1000;
    // On a dark background f is full white. On a light one it lies 129 below the background, never
    // under 0: luma 192 gives f = 63, g = 15 and mid = 127.
    const int f = luma <= 127 ? 255 : std::max(luma - 129, 0);
    const int g = f / 4, mid = (luma + f) / 2;
    COLORREF colour;
    switch (type)
    {
    case kRed: colour = RGB(255, g, g); break;
    case kDarkRed: colour = RGB(128, g, g); break;
    case kBlue: colour = RGB(g, g, 255); break;
    case kDarkBlue: colour = RGB(g, g, 128); break;
    case kGreen: colour = RGB(g, 255, g); break;
    case kDarkGreen: colour = RGB(g, 128, g); break;
    case kGrey: colour = RGB(f, f, f); break;
    default: colour = RGB(mid, mid, mid); break;
    }
    const BYTE alpha = type == kDarkGrey ? kDarkGreyAlpha : kCurveAlpha;

    const int base = plot.Base();
    std::vector<POINT> points;
    points.reserve(kLevels + 3);
    points.push_back(POINT{plot.rect.left, base});
    for (int j = 0; j < kLevels; ++j)
    {
        // The count is lifted as a share of the peak. With peak 1000 and height 100, a count of
        // 100 becomes 1000 * 0.1^0.625 = 237 and stands 23 pixels high instead of 10; a count
        // equal to the peak still reaches the full height.
        const double lifted = std::trunc(largest * std::pow(bins[j] / largest, kHeightExponent));
        // Rows grow downwards, so the height is taken off the base. The outer max keeps the clamp
        // range valid when the base itself is negative.
        const int y = std::clamp(base - static_cast<int>(lifted / (largest / plot.height)), 0, std::max(base, 0));
        points.push_back(POINT{static_cast<int>(plot.x[j]), y});
    }
    points.push_back(POINT{plot.rect.right - 1, base});
    // This last point closes the fill along the base. Outlines use outlineCount, which leaves it
    // out, so no line runs back along the bottom.
    points.push_back(POINT{plot.rect.left + 1, base});
    const int outlineCount = static_cast<int>(points.size()) - 1; // P0..P257

    if (smoothCurves)
    {
        Gdiplus::Graphics graphics(dc);
        graphics.SetClip(Gdiplus::Rect(plot.rect.left, plot.rect.top, plot.rect.right - plot.rect.left,
                                       plot.rect.bottom - plot.rect.top));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const int side = std::min(plot.rect.right - plot.rect.left, plot.rect.bottom - plot.rect.top);
        // The pen is 1 pixel wide, or 2 once the plot's shorter side reaches 400 pixels.
        Gdiplus::Pen pen(Gdiplus::Color(alpha, GetRValue(colour), GetGValue(colour), GetBValue(colour)),
                         static_cast<Gdiplus::REAL>(std::clamp(side / 200, 1, 2)));
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        std::vector<Gdiplus::Point> gp;
        gp.reserve(points.size());
        for (const POINT& p : points)
            gp.emplace_back(p.x, p.y);
        if (fill)
        {
            // The fill has half the outline's opacity, 80 against 160, so overlapping channels and
            // their outlines remain readable.
            Gdiplus::SolidBrush brush(
                Gdiplus::Color(static_cast<BYTE>(alpha / 2), GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            graphics.FillPolygon(&brush, gp.data(), static_cast<INT>(gp.size()), Gdiplus::FillModeAlternate);
        }
        graphics.DrawLines(&pen, gp.data(), outlineCount);
    }
    else
    {
        HPEN pen = CreatePen(PS_SOLID, 0, colour);
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // Polygon fills and outlines with the selected brush and pen, so either branch draws the
        // curve's edge.
        if (fill)
            Polygon(dc, points.data(), static_cast<int>(points.size()));
        else
            Polyline(dc, points.data(), outlineCount);
        // Pen and brush must leave the device context before they are deleted.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    // Each curve starts and ends on the base row and so paints over the baseline; it is redrawn
    // after every curve.
    if (baseline)
    {
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
        MoveToEx(dc, plot.rect.left, base, nullptr);
        LineTo(dc, plot.rect.right, base);
        SelectObject(dc, oldPen);
    }
}

// ---- the statistics panel ---------------------------------------------------

namespace
{
constexpr int kLevelText = 17002, kMeanText = 17003, kMedianText = 17004, kWithinText = 17006, kAboveText = 17008,
              kBelowText = 17009, kChannelCombo = 17011;
// Capacity in characters, terminator included, for both buffers in SetFormatted; longer text is
// cut at 49.
constexpr int kStatisticsBuffer = 50;
} // namespace

BEGIN_MESSAGE_MAP(CHistogramDlg, CDialog)
ON_WM_CTLCOLOR()
ON_CONTROL(CBN_SELCHANGE, kChannelCombo, OnChannelChange)
END_MESSAGE_MAP()

CHistogramDlg::CHistogramDlg(CWnd* parent)
    : CDialog(IDD, parent), dialogBack(GetSysColor(COLOR_BTNFACE)), dialogText(GetSysColor(COLOR_WINDOWTEXT)),
      graphBack(GetSysColor(COLOR_BTNFACE)), graphText(GetSysColor(COLOR_WINDOWTEXT))
{
}

// The brush belongs to this object: OnCtlColor leaves the latest one alive for the system to use,
// so it can be freed only here or when it is replaced.
CHistogramDlg::~CHistogramDlg()
{
    if (brush)
        DeleteObject(brush);
}

void CHistogramDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kLevelText, level);
    DDX_Control(pDX, kMeanText, mean);
    DDX_Control(pDX, kMedianText, median);
    DDX_Control(pDX, kWithinText, within);
    DDX_Control(pDX, kAboveText, above);
    DDX_Control(pDX, kBelowText, below);
    DDX_Control(pDX, kChannelCombo, channel);
}

BOOL CHistogramDlg::OnInitDialog()
{
    // The base call runs the data exchange that attaches the combo box, so it must come before
    // AddString.
    CDialog::OnInitDialog();
    // OnChannelChange compares the selected text with these names. Changing one here without
    // changing it there makes that channel report luminance.
    for (LPCWSTR name : {u"Grey", u"Red", u"Green", u"Blue"})
        channel.AddString(name);
    channel.SetCurSel(0);
    return TRUE;
}

void CHistogramDlg::SetGraphBackColor(COLORREF c)
{
    // The colour is remembered even without a display. Passing it as both top and bottom turns the
    // gradient into a flat fill.
    graphBack = c;
    if (display)
        display->SetBackColors(c, c);
}

void CHistogramDlg::SetGraphTextColor(COLORREF c)
{
    graphText = c;
    if (display)
        display->SetTextColor(c);
}

namespace
{
// The arguments must match the format's conversions in type and number, as nothing checks them
// through this layer.
void SetFormatted(CStatic& text, const char16_t* format, auto... values)
{
    WCHAR buffer[kStatisticsBuffer] = {};
    char narrow[kStatisticsBuffer] = {};
    // The formats are plain ASCII: format narrow, widen.
    std::string f;
    for (const char16_t* p = format; *p; ++p)
        f.push_back(static_cast<char>(*p));
    // snprintf cuts overlong text and still terminates it. The wide buffer starts zeroed and has
    // the same size, so its copy is terminated too.
    std::snprintf(narrow, sizeof narrow, f.c_str(), values...);
    for (int i = 0; i < kStatisticsBuffer && narrow[i]; ++i)
        buffer[i] = static_cast<WCHAR>(narrow[i]);
    // Before the dialog's controls are attached there is no window, and the text is dropped rather
    // than kept for later.
    if (text.m_hWnd)
        text.SetWindowText(buffer);
}
} // namespace

// Mind the argument order: the percentages come as within, below, above, but the counts as above,
// below, within. Being of the same type, swapped values would compile. A range 10 to 20 shows as
// "10-20", and 12.5 percent with 340 pixels as "12.50 (340)".
void CHistogramDlg::ShowStatistics(int low, int high, double withinPercent, double belowPercent,
                                   double abovePercent, int meanLevel, int medianLevel, int aboveCount,
                                   int belowCount, int withinCount)
{
    if (low == high)
        SetFormatted(level, u"%d", low);
    else
        SetFormatted(level, u"%d-%d", low, high);
    SetFormatted(within, u"%0.2f (%d)", withinPercent, withinCount);
    SetFormatted(below, u"%0.2f (%d)", belowPercent, belowCount);
    SetFormatted(above, u"%0.2f (%d)", abovePercent, aboveCount);
    SetFormatted(mean, u"%d", meanLevel);
    SetFormatted(median, u"%d", medianLevel);
}

void CHistogramDlg::OnChannelChange()
{
    CString text;
    // Without a selection the index is negative, the text stays empty and the code stays at
    // luminance, as it does for "Grey".
    const int at = channel.GetCurSel();
    if (at >= 0)
        channel.GetLBText(at, text);
    int code = kHistogramLuminance;
    if (text == u"Red")
        code = kHistogramRed;
    else if (text == u"Green")
        code = kHistogramGreen;
    else if (text == u"Blue")
        code = kHistogramBlue;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HISTOGRAM_CHANNELCHANGED, static_cast<WPARAM>(code), 0);
}

HBRUSH CHistogramDlg::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    // Windows uses the returned brush after this handler returns, so it cannot be freed at the end
    // of the call. The one from the previous call is freed instead, and a new one picks up the
    // present dialogBack.
    if (brush)
        DeleteObject(brush);
    brush = CreateSolidBrush(dialogBack);
    pDC->SetBkColor(dialogBack);
    pDC->SetTextColor(dialogText);
    return brush;
}
