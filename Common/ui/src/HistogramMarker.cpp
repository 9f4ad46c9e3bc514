// The levels strip: marker arithmetic, the mouse and painting.

#include "Common/ui/HistogramMarker.h"

#include "Common/ui/MemDC.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Shows three triangular markers, black, middle and white, on a horizontal track and lets the user
// drag them to set levels. OnCreate fixes the geometry, XOfValue and ValueAtX convert between
// values and pixels, and HitTest finds the marker under the pointer. A press picks dragMarker,
// moves feed SetMarker, which keeps the markers apart through Clamp, and each change is reported
// to the parent. The middle marker stands for gamma on a logarithmic scale, and midRatio remembers
// its relative place so that it can follow the outer two.
BEGIN_MESSAGE_MAP(CHistogramMarker, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace
{
constexpr COLORREF kMiddleFill = RGB(127, 127, 127);
} // namespace

CHistogramMarker::CHistogramMarker() = default;

BOOL CHistogramMarker::CreateInPlaceOf(CWnd* placeholder, UINT id)
{
    if (!placeholder || !placeholder->m_hWnd)
        return FALSE;
    CWnd* parent = placeholder->GetParent();
    CRect place;
    // The rectangle and the parent must be read before the placeholder is destroyed. It comes in
    // screen coordinates, while a child window is placed in its parent's.
    placeholder->GetWindowRect(&place);
    if (parent)
        parent->ScreenToClient(&place);
    placeholder->DestroyWindow();
    // Without CS_DBLCLKS the window would receive no double-click messages, and OnLButtonDblClk
    // would not run.
    return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW)), u"Test",
                        WS_CHILD | WS_VISIBLE, place, parent, id);
}

// Half a marker's base equals trackLeft, so a marker at either end of the track just fits. A strip
// of 300 by 20 gives height 19, base 37, left 18 and width 264: the track ends at 282, and 282 +
// 18 = 300.
int CHistogramMarker::OnCreate(LPCREATESTRUCTW create)
{
    const int w = create->cx;
    const int h = create->cy;
    markerHeight = h - 1;
    markerBase = 2 * h - 3;
    trackLeft = h - 2;
    trackWidth = w - 2 * h + 4;
    // No room for a track: every value would map to one pixel and the
    // mapping back would divide by nothing.
    return trackWidth > 0 ? 0 : -1;
}

// Returns a reference that callers read or write through. A value other than kBlack or kWhite,
// kNone included, selects the middle, so callers rule kNone out first.
int& CHistogramMarker::ValueOf(int marker)
{
    return marker == kBlack ? blackValue : marker == kWhite ? whiteValue : midValue;
}

// Brings one marker back into range against the others: black and white stay at least 2 apart,
// which leaves a level for the middle strictly between them. The result is the last bound tested,
// even if the value already met it. With white at 200, black set to 199 becomes 198.
int CHistogramMarker::Clamp(int marker)
{
    int bound = 0;
    switch (marker)
    {
    case kBlack:
        if (blackValue < 0)
            blackValue = 0;
        bound = whiteValue - 2;
        if (blackValue > bound)
            blackValue = bound;
        break;
    case kMiddle:
        bound = blackValue + 1;
        if (midValue < bound)
            midValue = bound;
        if (midValue >= whiteValue)
        {
            bound = whiteValue - 1;
            midValue = bound;
        }
        break;
    case kWhite:
        bound = maxValue;
        if (whiteValue > bound)
            whiteValue = bound;
        bound = blackValue + 2;
        if (whiteValue < bound)
            whiteValue = bound;
        break;
    default:
        break;
    }
    return bound;
}

int CHistogramMarker::SetMarker(int marker, int value)
{
    if (marker < kBlack || marker > kWhite)
        return 0;
    ValueOf(marker) = value;
    int bound = Clamp(marker);
    if (keepRatio && marker != kMiddle)
    {
        // The middle moves with the outer markers at its remembered share of the span. With ratio
        // 0.5 and white 200, moving black from 0 to 100 takes the middle from 100 to 150.
        // Truncation could put it on a neighbour, so it is clamped as well.
        midValue = static_cast<int>((whiteValue - blackValue) * midRatio + blackValue);
        bound = Clamp(kMiddle);
    }
    return bound;
}

void CHistogramMarker::RecomputeRatio()
{
    const int span = whiteValue - blackValue;
    // Skipped for an empty span, which would divide by zero; the former ratio is then kept.
    if (span != 0)
        midRatio = static_cast<double>(midValue - blackValue) / span;
}

void CHistogramMarker::SetMarkers(int black, int white, double gamma)
{
    // Written as a negation so that NaN is refused along with zero and negative values, before the
    // logarithm.
    if (!(gamma > 0.0))
        return;
    blackValue = black;
    whiteValue = white;
    // Gamma 10 puts the middle just above black, gamma 0.1 just below white. For black 0, white
    // 255 and gamma 1 this gives 253 * 0.5 + 1 = 127.5, cut to 127.
    midValue = static_cast<int>((1.0 - std::log10(gamma)) * (whiteValue - blackValue - 2) * 0.5 + blackValue + 1);
    RecomputeRatio();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CHistogramMarker::SetGamma(double gamma)
{
    if (!(gamma > 0.0))
        return;
    midValue = static_cast<int>((1.0 - std::log10(gamma)) * (whiteValue - blackValue - 2) * 0.5 + blackValue + 1);
    // A gamma beyond 0.1 to 10 would fall outside the outer markers, so the middle stops one level
    // short of them.
    if (midValue <= blackValue)
        midValue = blackValue + 1;
    if (midValue >= whiteValue)
        midValue = whiteValue - 1;
    RecomputeRatio();
    if (m_hWnd)
        Invalidate(FALSE);
}

// The inverse of the formula in SetGamma, up to the truncation there: middle 127 between 0 and 255
// gives about 1.009 where gamma 1 was set.
double CHistogramMarker::GetGamma() const
{
    int d = whiteValue - blackValue - 2;
    // With the outer markers exactly 2 apart there is one place for the middle and no scale to
    // divide by.
    if (d == 0)
        d = 1;
    return std::pow(10.0, -(2.0 * (midValue - blackValue - 1) / d - 1.0));
}

int CHistogramMarker::XOfValue(int value) const
{
    return trackLeft + static_cast<int>(static_cast<double>(value) / maxValue * trackWidth);
}

// Undoes XOfValue, but both cut fractions, so a round trip may lose a level: with left 18, width
// 264 and maximum 255, value 100 lies at 121, and 121 maps back to 99.
int CHistogramMarker::ValueAtX(int x, int marker) const
{
    if (trackWidth <= 0)
        return 0;
    int value = static_cast<int>(static_cast<double>(x - trackLeft) / trackWidth * maxValue);
    if (limitsOn)
    {
        // The limits are exclusive: black stops one below blackLimit, white at whiteLimit + 3 or
        // higher.
        if (marker == kBlack && value >= blackLimit)
            value = blackLimit - 1;
        if (marker == kWhite && value <= whiteLimit + 2)
            value = whiteLimit + 3;
    }
    return std::clamp(value, 0, maxValue);
}

int CHistogramMarker::HitTest(CPoint point) const
{
    // Tested in the reverse of the painting order, so where markers overlap the one seen on top is
    // hit.
    for (int marker : {kWhite, kMiddle, kBlack})
    {
        const int c = XOfValue(marker == kBlack ? blackValue : marker == kWhite ? whiteValue : midValue);
        // The tip is at row 1 and the sides slope at 45 degrees. For a marker at 100, point (105,
        // 6) is inside because 5 >= 5, and (105, 5) is outside.
        if (c - markerHeight < point.x && point.x < c + markerHeight && point.y - 1 >= std::abs(point.x - c))
            return marker;
    }
    return kNone;
}

void CHistogramMarker::Report(UINT message, int marker, int value)
{
    // Each pair is packed into two 16-bit halves: keepRatio low and midValue high, then marker low
    // and value high. The receiver must unpack them in that order.
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, MAKEWPARAM(keepRatio, midValue), MAKELPARAM(marker, value));
}

void CHistogramMarker::OnLButtonDown(UINT, CPoint point)
{
    SetCapture();
    dragMarker = HitTest(point);
    const int value = ValueAtX(point.x, dragMarker);
    int marker = dragMarker;
    if (marker == kNone)
    {
        // The nearest marker; ties go to white, then middle, then black.
        marker = kWhite;
        // The strict comparisons below give the tie rule: with markers at 0, 100 and 200, a press
        // at 150 is 50 from both middle and white, and white keeps it.
        int best = std::abs(whiteValue - value);
        if (std::abs(midValue - value) < best)
        {
            marker = kMiddle;
            best = std::abs(midValue - value);
        }
        if (std::abs(blackValue - value) < best)
            marker = kBlack;
        dragMarker = marker;
    }
    // An unchanged value is not reported, but dragMarker stays set, so the drag still begins.
    if (ValueOf(marker) == value)
        return;
    SetMarker(marker, value);
    // Only a move of the middle marker itself changes the ratio. Recomputing it after black or
    // white moves would let truncation errors build up.
    if (marker == kMiddle)
        RecomputeRatio();
    Report(WM_MARKER_MOVED, marker, ValueOf(marker));
    Invalidate(FALSE);
}

void CHistogramMarker::OnMouseMove(UINT, CPoint point)
{
    if (dragMarker == kNone)
        return;
    SetMarker(dragMarker, ValueAtX(point.x, dragMarker));
    if (dragMarker == kMiddle)
        RecomputeRatio();
    // The value is read back because SetMarker may have clamped it; the parent gets the value
    // actually in force.
    Report(WM_MARKER_MOVED, dragMarker, ValueOf(dragMarker));
    Invalidate(FALSE);
}

void CHistogramMarker::OnLButtonUp(UINT, CPoint)
{
    dragMarker = kNone;
    if (GetCapture() == this)
        ReleaseCapture();
}

void CHistogramMarker::OnLButtonDblClk(UINT, CPoint point)
{
    const int marker = HitTest(point);
    Report(WM_MARKER_DBLCLK, marker, marker == kNone ? 0 : ValueOf(marker));
}

void CHistogramMarker::OnContextMenu(CWnd*, CPoint point)
{
    // This message brings screen coordinates, unlike the button messages, and HitTest expects
    // client ones.
    ScreenToClient(&point);
    const int marker = HitTest(point);
    Report(WM_MARKER_CONTEXTMENU, marker, marker == kNone ? 0 : ValueOf(marker));
}

BOOL CHistogramMarker::OnEraseBkgnd(CDC*)
{
    // Claims the erase as done: OnPaint covers the whole client area itself, and clearing it
    // beforehand would flicker.
    return TRUE;
}

void CHistogramMarker::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CBufferMemDC dc(&paint, client, GetSysColor(COLOR_BTNFACE));
    UxTheme_DrawThemeParentBackground(m_hWnd, dc.m_hDC, &client);

    dc.MoveTo(trackLeft, 0);
    // LineTo leaves out its end point, hence the extra pixel to reach the end of the track.
    dc.LineTo(trackLeft + trackWidth + 1, 0);

    const struct
    {
        int value;
        COLORREF fill;
    } markers[] = {{blackValue, RGB(0, 0, 0)}, {midValue, kMiddleFill}, {whiteValue, RGB(255, 255, 255)}};
    // White is painted last and ends up on top, the order HitTest relies on.
    for (const auto& m : markers)
    {
        const int x = XOfValue(m.value);
        const POINT triangle[3] = {{x, 1}, {x - markerBase / 2, markerHeight}, {x + markerBase / 2, markerHeight}};
        CBrush brush(m.fill);
        CBrush* old = dc.SelectObject(&brush);
        dc.Polygon(triangle, 3);
        // The brush is destroyed at the end of each pass and must be out of the device context by
        // then.
        dc.SelectObject(old);
    }
}
