// The lighting curve control: the picture of both curves, the mouse, the hover animation.
#include "Products/Lumio/edit/panels/LightCurveCtl.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Draw.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace light_curve_ctl
{
// p percent of colour a over b, rounded per channel.
COLORREF Mix(COLORREF a, COLORREF b, int p)
{
    // Adding 50 before the division rounds instead of truncating: p=70 of 255 over 0 gives (17850
    // + 50) / 100 = 179. With p=0 the result is exactly b, and with p=100 exactly a.
    const auto one = [p](int x, int y) { return (p * x + (100 - p) * y + 50) / 100; };
    return RGB(one(GetRValue(a), GetRValue(b)), one(GetGValue(a), GetGValue(b)), one(GetBValue(a), GetBValue(b)));
}
int Round(double v) { return int(std::lround(v)); }
} // namespace light_curve_ctl

BEGIN_MESSAGE_MAP(CLCELightCurveCtl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CLCELightCurveCtl::CLCELightCurveCtl()
{
    // The list is positional: each colour lands at the index that the kCurve... constants use, so
    // a reordered constant needs its default moved too. A constant added without a default comes
    // out black.
    const COLORREF defaults[kCurveColorCount] = {
        RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 220, 193), RGB(128, 128, 128), RGB(255, 64, 128),
        RGB(80, 40, 0),     RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(160, 160, 160), RGB(0, 255, 0),     RGB(0, 255, 0),     RGB(0, 192, 0),     RGB(0, 192, 0),
        RGB(192, 192, 255), RGB(192, 192, 255), RGB(0, 255, 0),     RGB(0, 255, 0)};
    std::copy(std::begin(defaults), std::end(defaults), curveColors);
    cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kLightCurveCursor));
}

CLCELightCurveCtl::~CLCELightCurveCtl()
{
    if (cursor)
        ::DestroyCursor(cursor);
    if (m_hWnd)
        DestroyWindow();
}

// Puts the control where a dialog placeholder stands, taking over its rectangle and parent. Once
// past the first check the placeholder is gone even if registration or creation fails, so a FALSE
// result can leave the spot empty.
BOOL CLCELightCurveCtl::CreateInPlace(CWnd* placeholder, int id)
{
    if (!placeholder || !placeholder->m_hWnd)
        return FALSE;
    CWnd* parent = placeholder->GetParent();
    // A child window is created in its parent's client coordinates, so the screen rectangle is
    // mapped as two points, its two corners. This has to happen before the placeholder is
    // destroyed.
    RECT r{};
    ::GetWindowRect(placeholder->m_hWnd, &r);
    ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    placeholder->DestroyWindow();
    WNDCLASSW existing{};
    // Registering the same class name twice fails, so a second control in the process reuses the
    // class that the first one registered.
    if (!GetClassInfoW(AfxGetInstanceHandle(), kLightCurveClass, &existing))
    {
        WNDCLASSW wc{};
        // Without this style Windows sends a second button-down message instead of the
        // double-click messages, and the two pick handlers would not run.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        // With a class cursor Windows would keep restoring it as the mouse moves; OnSetCursor
        // chooses the cursor instead.
        wc.hCursor = nullptr;
        wc.lpszClassName = kLightCurveClass;
        if (!RegisterClassW(&wc))
            return FALSE;
    }
    return CreateEx(0, kLightCurveClass, u"Light Curves", WS_CHILD | WS_VISIBLE, r, parent, UINT(id));
}

// Replaces only the six entries set here; the other colours keep their current values. The
// over-limit colour is halfway between text and red, so black text gives RGB(128, 0, 0).
void CLCELightCurveCtl::ApplySchemeColors()
{
    using light_curve_ctl::Mix;
    const COLORREF text = panelcolors::TextColor();
    curveColors[kCurveBackground] = panelcolors::PageColor();
    curveColors[kCurveLine] = panelcolors::FrameColor();
    curveColors[kCurveFill] = text;
    curveColors[kCurveLimitShade] = text;
    curveColors[kCurveOverLimit] = Mix(text, RGB(255, 0, 0), 50);
    curveColors[kCurveHover] = RGB(255, 255, 128);
    Repaint();
}

void CLCELightCurveCtl::Repaint()
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// SetTimer with an id already in use restarts that timer, so repeated calls don't pile up timers.
// OnTimer stops it once the shown values have reached their targets.
void CLCELightCurveCtl::StartAnimation()
{
    if (m_hWnd)
        SetTimer(kCurveAnimationTimer, kCurveAnimationMs, nullptr);
}

void CLCELightCurveCtl::OnCurvesChanged()
{
    Repaint();
    StartAnimation();
}

// The fitting itself happens in OnPaint, which is why switching on asks for a repaint. Switching
// off leaves the last fitted scales in place.
void CLCELightCurveCtl::SetAutoScale(BOOL on)
{
    autoScale = on ? 1 : 0;
    if (autoScale)
    {
        Repaint();
        StartAnimation();
    }
}

// Sets only the target; the picture is drawn with shownBrighteningScale, which the timer moves
// towards it. With autoScale on, the next paint may replace this value.
void CLCELightCurveCtl::SetBrighteningScale(double gain)
{
    brighteningScale = gain;
    Repaint();
    StartAnimation();
}

void CLCELightCurveCtl::SetDarkeningScale(double gain)
{
    darkeningScale = gain;
    Repaint();
    StartAnimation();
}

void CLCELightCurveCtl::SetHover(int brighteningLevel, int darkeningLevel)
{
    // Clamping also keeps a real level from going negative, which the animation and the drawing
    // take to mean that there is no mark.
    brighteningLevel = std::clamp(brighteningLevel, 0, 255);
    darkeningLevel = std::clamp(darkeningLevel, 0, 255);
    // A section without a mark takes the new level at once; later ones glide.
    if (hoverBrightening == kNoHover)
        shownHoverBrightening = brighteningLevel;
    if (hoverDarkening == kNoHover)
        shownHoverDarkening = darkeningLevel;
    hoverBrightening = brighteningLevel;
    hoverDarkening = darkeningLevel;
    Repaint();
    StartAnimation();
    // Takes the first step at once, so the mark follows the mouse without waiting for a timer
    // tick.
    AnimationStep();
}

void CLCELightCurveCtl::ClearHover()
{
    hoverBrightening = hoverDarkening = kNoHover;
    // These positions have no meaning without a mark; the next SetHover sets them outright.
    shownHoverBrightening = shownHoverDarkening = 0;
    Repaint();
}

void CLCELightCurveCtl::SetShowAuxHistograms(BOOL on)
{
    showAuxHistograms = on ? 1 : 0;
    Repaint();
}

void CLCELightCurveCtl::SetShowHistograms(BOOL on)
{
    showHistograms = on ? 1 : 0;
    Repaint();
}

void CLCELightCurveCtl::SetShowStatistics(BOOL on)
{
    showStatistics = on ? 1 : 0;
    Repaint();
}

// Moves each shown value about a third of the remaining way to its target, so motion slows as it
// arrives. Returns whether anything changed, including a final snap; OnTimer stops on the first
// call that changes nothing.
bool CLCELightCurveCtl::AnimationStep()
{
    bool moved = false;
    const auto scale = [&](double& shown, double target) {
        const double step = (target - shown) / 3.0;
        // Snaps when less than 0.03 remains, since thirds alone would creep on without arriving.
        // The comparison comes before the assignment, so the snap still counts as movement.
        if (std::fabs(step) < 0.01)
            moved = moved || shown != target, shown = target;
        else
            shown += step, moved = true;
    };
    scale(shownBrighteningScale, brighteningScale);
    scale(shownDarkeningScale, darkeningScale);
    const auto hover = [&](int& shown, int target) {
        if (target < 0)
            return;
        // Integer division truncates towards zero, and a zero step snaps. From 90 to 100 the
        // positions are 93, 95, 97, 98, 99, 100; from 100 to 90 they are 97, 95, 94, 93, 90.
        const int step = (target - shown + 1) / 3;
        if (step == 0)
            moved = moved || shown != target, shown = target;
        else
            shown += step, moved = true;
    };
    hover(shownHoverBrightening, hoverBrightening);
    hover(shownHoverDarkening, hoverDarkening);
    return moved;
}

void CLCELightCurveCtl::OnTimer(UINT_PTR id)
{
    if (id != kCurveAnimationTimer)
        return;
    if (!AnimationStep())
        KillTimer(kCurveAnimationTimer);
    Repaint();
    // Paints now rather than when the message queue runs empty, so each animation step gets shown.
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
}

// Picks each section's full-scale gain so that the curve's peak lies halfway along the logarithmic
// axis. The scale is left alone while the peak stays from 25 to 99 percent, so small edits don't
// make the picture jump.
void CLCELightCurveCtl::FitScale()
{
    double b[256], d[256];
    GetBrighteningCurve(b);
    GetDarkeningCurve(d);
    const auto fit = [](const double* curve, double& scale) {
        // The floor of 1.05 keeps a fitted scale at 1.1025 or more for a flat curve. The scale
        // must stay above 1, because its logarithm is the divisor in the next line.
        const double m = std::max(*std::max_element(curve, curve + 256), 1.05);
        const int p = int(std::lround(100.0 * std::log(m) / std::log(scale)));
        // On a logarithmic axis the square of the peak puts the peak at 50 percent. With scale 4,
        // a peak of 2 gives p=50 and stays; a peak of 4 gives 100 and sets 16; a peak of 1.4 gives
        // 24 and sets 1.96.
        if (p >= 100 || p < 25)
            scale = m * m;
    };
    fit(b, brighteningScale);
    fit(d, darkeningScale);
}

// Maps a client x to a level, rounded: in a 510 pixel wide window x=100 gives 50. The result isn't
// clamped, so an x outside the window, as during a captured drag, gives a level outside 0..255.
int CLCELightCurveCtl::LevelAt(int x) const
{
    RECT c{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &c);
    return c.right > 0 ? MulDiv(x, 255, c.right) : 0;
}

// Renders strip and curves into a 24-bit picture that OnPaint scales to the window. Returns an
// empty pointer if the client area is too low or no picture can be made. Each Mix lays a colour
// over what p already holds, so the order of the steps is the stacking order.
CDIBPtr CLCELightCurveCtl::MakePicture()
{
    using light_curve_ctl::Mix;
    using light_curve_ctl::Round;
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    // Twice the height inside the one-pixel frame, so scaling down smooths the edges. The width is
    // fixed at two columns per level.
    const int H = 2 * client.bottom - 4, W = 512;
    if (H <= 0)
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr picture = factory.IsValid() ? factory->GetDIB(W, H, 24, 0, nullptr, nullptr, FALSE) : CDIBPtr();
    if (picture.IsNull())
        return picture;
    double bright[256], dark[256];
    GetBrighteningCurve(bright);
    GetDarkeningCurve(dark);
    const double* brightLimit = GetBrighteningClipGains();
    const double* darkLimit = GetDarkeningClipGains();
    // Hover weights.
    std::vector<int> wB(256, 0), wD(256, 0);
    // A bell of at most 25 percent around the marked level, with the level itself raised to 100.
    // At a distance of hoverSigma the weight is 25 * exp(-0.5), rounded to 15.
    const auto weights = [this](std::vector<int>& w, int h) {
        for (int i = 0; i < 256; ++i)
            w[size_t(i)] = Round(25.0 * std::exp(-double(i - h) * (i - h) / (2.0 * hoverSigma * hoverSigma)));
        w[size_t(std::clamp(h, 0, 255))] = 100;
    };
    if (hoverBrightening >= 0)
        weights(wB, shownHoverBrightening);
    if (hoverDarkening >= 0)
        weights(wD, shownHoverDarkening);
    // Layout.
    const bool strip = showLevelRamp || showAuxHistograms || showHistograms || showStatistics;
    const int S = strip ? H / 4 : 0;
    const int n = (showBrightening ? 1 : 0) + (showDarkening ? 1 : 0);
    const int Y = n ? (H - S) / n : 0;
    // Q is the row of gain 1.0, from which brightening grows with rising row numbers and darkening
    // with falling ones. With H=400, the strip and both sections, S=100, Y=150 and Q=250. With
    // darkening alone Q equals H, just past the last row.
    const int Q = showDarkening ? S + Y : S;
    // The gain each row stands for, 0 where the row is outside the section. Steps are exponential:
    // with scale 4 and Y=150, the row 75 away from Q stands for gain 2.
    std::vector<double> gainB(size_t(H), 0.0), gainD(size_t(H), 0.0);
    for (int r = 0; r < H && Y > 0; ++r)
    {
        if (showBrightening && r >= Q)
            gainB[size_t(r)] = std::pow(shownBrighteningScale, double(r - Q) / Y);
        if (showDarkening && r <= Q)
            gainD[size_t(r)] = std::pow(shownDarkeningScale, double(Q - r) / Y);
    }
    const auto gainOf = [&](const std::vector<double>& gains, int r) { return r < 0 || r >= H ? 1.0 : gains[size_t(r)]; };
    std::vector<int> levelOf(W);
    for (int c = 0; c < W; ++c)
        levelOf[size_t(c)] = MulDiv(c, 255, 511);
    const COLORREF* col = curveColors;
    // The strip's data.
    const int* totalA = GetBrighteningRowTotals();
    const int* totalB = GetDarkeningRowTotals();
    double tmax = 0;
    // Both histograms share one maximum, so their heights can be compared.
    for (int i = 0; i < 256; ++i)
        tmax = std::max({tmax, double(totalA[i]), double(totalB[i])});
    const int* auxA = GetLuminanceHistogramBefore();
    const int* auxB = GetLuminanceHistogramAfter();
    double auxMax = 0;
    for (int i = 0; i < 256; ++i)
        auxMax = std::max({auxMax, double(auxA[i]), double(auxB[i])});
    // Statistics are worked out only when shown and stale, and before the values are read below.
    if (showStatistics && !StatisticsValid())
        ComputeStatistics();
    double meanMax = 0, devMax = 0, meanMin = 0, devMin = 0;
    GetGlobalStatistics(&meanMax, &devMax, &meanMin, &devMin);
    // The inverse of levelOf: level 255 gives column 511. A mean minus deviation below the range
    // gives a column that no pixel matches, so that line is simply not drawn.
    const auto column = [](double level) { return Round(level * 511.0 / 255.0); };

    for (int r = 0; r < H; ++r)
    {
        BYTE* row = picture->GetScanLine(r);
        for (int c = 0; c < W; ++c)
        {
            const int M = levelOf[size_t(c)];
            COLORREF p = col[kCurveBackground];
            if (r >= S)
            {
                const double g = gainB[size_t(r)];
                // Rows outside the section hold 0 and fail this test, so it also decides whether
                // the row belongs to brightening.
                if (g >= 1.0)
                {
                    const double V = bright[M], L = brightLimit[M];
                    if (V >= g)
                    {
                        // The over-limit colour marks the part of the fill beyond the clip gain. A
                        // clip gain below 1.0 counts as no limit here; the darkening section
                        // accepts any positive one.
                        p = Mix(showOverLimit && L >= 1.0 && L < g ? col[kCurveOverLimit] : col[kCurveFill], p, 70);
                        if (hoverBrightening >= 0)
                            p = Mix(col[kCurveHover], p, wB[size_t(M)]);
                        // The curve line falls on a filled pixel whose neighbouring row is no
                        // longer below the curve: with V=2.0 and rows at 1.99 and 2.01, the 1.99
                        // row gets it. Testing both neighbours suits either direction of growth.
                        if (V <= gainOf(gainB, r - 1) || V <= gainOf(gainB, r + 1))
                            p = Mix(col[kCurveLine], p, 40);
                    }
                    if (showLimitShading && L >= 1.0 && L <= g)
                        p = Mix(col[kCurveLimitShade], p, 20);
                    // The mark is strongest at the level itself and weaker one level to each side;
                    // at distance 2 the weight 0 leaves p unchanged.
                    if (hoverBrightening >= 0 && std::abs(M - shownHoverBrightening) <= 2)
                        p = Mix(col[kCurveHover], p, std::abs(M - shownHoverBrightening) == 0 ? 60
                                                     : std::abs(M - shownHoverBrightening) == 1 ? 30
                                                                                                : 0);
                }
                const double h = gainD[size_t(r)];
                // Strictly above 1.0, unlike the brightening test, because with both sections
                // shown row Q has gain 1.0 in each and would be filled twice.
                if (h > 1.0)
                {
                    const double V = dark[M], L = darkLimit[M];
                    if (V >= h)
                    {
                        p = Mix(showOverLimit && L > 0 && L < h ? col[kCurveOverLimit] : col[kCurveFill], p, 70);
                        if (hoverDarkening >= 0)
                            p = Mix(col[kCurveHover], p, wD[size_t(M)]);
                        if (V <= gainOf(gainD, r - 1) || V <= gainOf(gainD, r + 1))
                            p = Mix(col[kCurveLine], p, 40);
                    }
                    if (showLimitShading && L > 0 && L <= h)
                        p = Mix(col[kCurveLimitShade], p, 20);
                }
                if (h >= 1.0 && hoverDarkening >= 0 && std::abs(M - shownHoverDarkening) <= 2)
                    p = Mix(col[kCurveHover], p, std::abs(M - shownHoverDarkening) == 0 ? 60
                                                 : std::abs(M - shownHoverDarkening) == 1 ? 30
                                                                                           : 0);
                if (S > 0 && r == S)
                    p = col[kCurveLine];
                if (n == 2 && r == Q)
                    p = Mix(col[kCurveLine], p, 50);
            }
            else
            {
                p = showLevelRamp ? RGB(M, M, M) : col[kCurveStrip];
                if (showHistograms && tmax > 0)
                {
                    // The exponent lifts small counts so they stay visible: a tenth of the maximum
                    // reaches about 24 of 100 rows rather than 10.
                    const int hA = Round(S * std::pow(totalA[M] / tmax, 0.625));
                    const int hB = Round(S * std::pow(totalB[M] / tmax, 0.625));
                    if (r < hB)
                        p = Mix(col[kCurveHistogramB], p, 50);
                    if (r < hA)
                        p = Mix(col[kCurveHistogramA], p, 70);
                }
                if (showStatistics)
                {
                    // The strip is split in two: rows before the middle show the minimum and
                    // darkening figures, the rest the maximum and brightening ones.
                    const int middle = S / 2;
                    const bool lower = r < middle;
                    const double mean = lower ? meanMin : meanMax, dev = lower ? devMin : devMax;
                    if (c == column(mean))
                        p = Mix(col[lower ? kCurveMeanB : kCurveMeanA], p, 75);
                    else if (c == column(mean - dev) || c == column(mean + dev))
                        p = Mix(col[lower ? kCurveSpreadB : kCurveSpreadA], p, 50);
                    // Bars grow from the middle outwards, and a deviation of 64 fills its half.
                    // With S=100, a deviation of 32 covers 25 rows. Levels whose mean is 0 get no
                    // bar.
                    const double down = GetDarkeningDeviations()[M] * S / 128.0;
                    const double up = GetBrighteningDeviations()[M] * S / 128.0;
                    if (GetDarkeningMeans()[M] > 0 && r < middle && r >= middle - down)
                        p = Mix(col[kCurveDeviationB], p, 50);
                    if (GetBrighteningMeans()[M] > 0 && r >= middle && r <= middle + up)
                        p = Mix(col[kCurveDeviationA], p, 50);
                }
                if (showAuxHistograms && auxMax > 0)
                {
                    const int hA = Round(S * std::pow(auxA[M] / auxMax, 0.625));
                    const int hB = Round(S * std::pow(auxB[M] / auxMax, 0.625));
                    if (r < hA)
                        p = Mix(col[kCurveAuxA], p, 50);
                    if (r < hB)
                        p = Mix(col[kCurveAuxB], p, 70);
                }
            }
            BYTE* px = row + 3 * c;
            // A 24-bit DIB stores its bytes as blue, green, red.
            px[0] = GetBValue(p), px[1] = GetGValue(p), px[2] = GetRValue(p);
        }
    }
    return picture;
}

// OnPaint draws picture and frame over the client area, so erasing first would only cause flicker.
BOOL CLCELightCurveCtl::OnEraseBkgnd(CDC*) { return TRUE; }

void CLCELightCurveCtl::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    // Changes only the target scales. The picture below still uses the shown ones, so a new fit
    // appears as the timer steps towards it.
    if (autoScale)
        FitScale();
    const CDIBPtr picture = MakePicture();
    if (!picture.IsNull())
    {
        const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        IP_StretchDrawDIB(picture, dc.m_hDC, inner, HALFTONE);
    }
    HBRUSH frame = ::CreateSolidBrush(curveColors[kCurveLine]);
    ::FrameRect(dc.m_hDC, &client, frame);
    ::DeleteObject(frame);
}

// ---- the mouse ----

void CLCELightCurveCtl::Press(CPoint point)
{
    // A second button pressed during a drag must not move the starting point, because the drag
    // amount is measured from it.
    if (!interactive || dragging)
        return;
    downX = point.x, downY = point.y;
}

void CLCELightCurveCtl::Release()
{
    if (!interactive)
        return;
    // Runs after a plain click too, where no BeginEdit came before, so an override has to cope
    // with an end that has no beginning.
    EndEdit();
    dragging = 0;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CLCELightCurveCtl::OnLButtonDown(UINT, CPoint point) { Press(point); }
void CLCELightCurveCtl::OnRButtonDown(UINT, CPoint point) { Press(point); }
void CLCELightCurveCtl::OnLButtonUp(UINT, CPoint) { Release(); }
void CLCELightCurveCtl::OnRButtonUp(UINT, CPoint) { Release(); }

// Moves the hover mark and drives the drag. The first move with a button held only starts the drag
// and calls BeginEdit; later moves call Adjust and then notify the parent.
void CLCELightCurveCtl::OnMouseMove(UINT flags, CPoint point)
{
    if (!interactive)
        return;
    if (!leaveTracking)
    {
        // A leave request is used up once WM_MOUSELEAVE arrives. OnMouseLeave clears the flag so
        // that the next move asks again.
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
        leaveTracking = 1;
    }
    const int level = std::clamp(LevelAt(point.x), 0, 255);
    SetHover(level, level);
    if (dragging)
    {
        // Read afresh on each move, so pressing or releasing Shift during a left-button drag
        // switches curves.
        const int darkening = (flags & (MK_RBUTTON | MK_SHIFT)) ? 1 : 0;
        if (flags & (MK_RBUTTON | MK_SHIFT | MK_LBUTTON))
        {
            // The amount is the whole distance from the press point, not the change since the last
            // move: 12 pixels above it gives 600 each time the mouse is there.
            Adjust(darkening, level, (downY - point.y) * 50);
            GetParent()->SendMessage(WM_LCECURVE_EDIT, WPARAM(darkening), 0);
        }
    }
    else if ((flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) &&
             (std::abs(point.x - downX) >= 1 || std::abs(point.y - downY) >= 1))
    {
        dragging = 1;
        // Capture keeps the moves and the button release coming when the mouse leaves the window.
        SetCapture();
        BeginEdit();
    }
}

void CLCELightCurveCtl::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!interactive)
        return;
    RECT c{};
    GetClientRect(&c);
    const int level = c.right > 0 ? MulDiv(point.x, 255, c.right) : 0;
    // The second press of a double click arrives here instead of as a button-down, so Press isn't
    // called for it.
    GetParent()->SendMessage((flags & MK_SHIFT) ? WM_LCECURVE_PICK_DARKENING : WM_LCECURVE_PICK_BRIGHTENING,
                             WPARAM(level), 0);
}

void CLCELightCurveCtl::OnRButtonDblClk(UINT, CPoint point)
{
    if (!interactive)
        return;
    RECT c{};
    GetClientRect(&c);
    const int level = c.right > 0 ? MulDiv(point.x, 255, c.right) : 0;
    GetParent()->SendMessage(WM_LCECURVE_PICK_DARKENING, WPARAM(level), 0);
}

BOOL CLCELightCurveCtl::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!interactive)
        return FALSE;
    // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
    POINT at = point;
    ::ScreenToClient(m_hWnd, &at);
    RECT c{};
    GetClientRect(&c);
    const int level = c.right > 0 ? MulDiv(at.x, 255, c.right) : 0;
    const int darkening = (flags & MK_SHIFT) ? 1 : 0;
    // The raw wheel delta goes through, 120 for one notch, without BeginEdit or EndEdit around it.
    Adjust(darkening, level, delta);
    GetParent()->SendMessage(WM_LCECURVE_EDIT, WPARAM(darkening), 0);
    return TRUE;
}

BOOL CLCELightCurveCtl::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    if (interactive && hitTest == HTCLIENT && cursor)
    {
        ::SetCursor(cursor);
        // TRUE tells Windows that the cursor is set and stops further processing.
        return TRUE;
    }
    return FALSE;
}

void CLCELightCurveCtl::OnMouseLeave()
{
    hoverBrightening = hoverDarkening = kNoHover;
    shownHoverBrightening = shownHoverDarkening = 0;
    Repaint();
    leaveTracking = 0;
}

// ---- the edit steps ----

void CLCELightCurveCtl::BeginEdit() { SaveCurves(); }

void CLCELightCurveCtl::EndEdit() { ForgetSavedCurves(); }

// A positive delta, from dragging or wheeling up, adds a positive bump to brightening and a
// negative one to darkening; the other curve gets amount 0. The width is the hoverSigma that also
// shapes the hover highlight.
void CLCELightCurveCtl::Adjust(int darkening, int level, int delta)
{
    if (darkening)
        AddBumpAt(0, 0, level, -delta, hoverSigma);
    else
        AddBumpAt(level, delta, 0, 0, hoverSigma);
}

// This control leaves the curves alone and hands each edit to its parent. The record is a
// temporary that lives only during the SendMessage call, so the parent must copy what it keeps.
// The inherited mouse handlers send the same message with a null lParam, so the parent has to tell
// the two apart.
void CLCELightTuneCurveCtl::Send(const LCECurveEdit& edit)
{
    if (CWnd* parent = m_hWnd ? GetParent() : nullptr)
        parent->SendMessage(WM_LCECURVE_EDIT, 0, reinterpret_cast<LPARAM>(&edit));
}

void CLCELightTuneCurveCtl::BeginEdit() { Send(LCECurveEdit{kCurveEditBegin, 0, 0, 0}); }

void CLCELightTuneCurveCtl::EndEdit() { Send(LCECurveEdit{kCurveEditEnd, 0, 0, 0}); }

// Turns the raw amount into whole steps, truncated towards zero. A drag gives 50 per pixel, so 1,
// 2 and 3 pixels make 1, 3 and 5 steps; one wheel notch makes 1, and a smaller wheel delta still
// sends a step of 0.
void CLCELightTuneCurveCtl::Adjust(int darkening, int level, int delta)
{
    const bool drag = dragging != 0;
    int step = drag ? delta / 30 : delta / 120;
    if (darkening)
        step = -step;
    // The two kinds count differently: a drag step is the total since the press, a wheel step is
    // an increment of its own.
    Send(LCECurveEdit{drag ? kCurveEditStep : kCurveEditWheel, darkening, level, step});
}
