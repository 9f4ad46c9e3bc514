// The capsule progress bar: gliding position, marquee and the capsule drawing.

#include "Common/ui/VorProgress.h"

#include <algorithm>
#include <cmath>

namespace
{
// Draws a capsule-shaped progress bar into a memory bitmap and copies that to the window, with two
// timers moving it. SetPos stores a goal in m_target and glide ticks bring m_shown up to it; the
// marquee reuses m_shown as its sweep position and shuts out SetPos and SetRange while it runs.
// Setters change the state and call Changed, which asks for a repaint; OnPaint then has Paint turn
// m_shown into a length in pixels and DrawBar fill that much of the capsule. The bitmap must match
// the window, so OnSize rebuilds it.
enum Timer : UINT_PTR
{
    kMarqueeTimer = 0,
    kGlideTimer = 1,
};
constexpr UINT kGlideMs = 100;
constexpr UINT kMarqueeMs = 90;
constexpr int kGlideSteps = 5;    // a fifth of the range per tick
constexpr int kMarqueeRange = 30; // positions of one sweep

// The part of a cap's circle left (or right) of the vertical line at x, as a chord.
void CapSegment(HDC dc, const CRect& box, int x, bool leftPart)
{
    const double r = box.Height() / 2.0, cx = box.left + r, cy = box.top + r;
    // Half the chord's height comes from Pythagoras: for a box 20 high at 0,0 and x at 4, r is 10,
    // dx is -6 and dy is 8, so the chord runs from y 2 to y 18. The clamp and the max keep the
    // root's argument from falling below 0.
    const double dx = std::clamp(x - cx, -r, r);
    const double dy = std::sqrt(std::max(0.0, r * r - dx * dx));
    const POINT top{x, static_cast<int>(std::lround(cy - dy))}, bottom{x, static_cast<int>(std::lround(cy + dy))};
    // Arcs run counter-clockwise: top to bottom passes the left side.
    if (leftPart)
        ::Chord(dc, box.left, box.top, box.right, box.bottom, top.x, top.y, bottom.x, bottom.y);
    else
        ::Chord(dc, box.left, box.top, box.right, box.bottom, bottom.x, bottom.y, top.x, top.y);
}
} // namespace

CVorProgress::Geometry::Geometry(const CRect& client)
{
    // A client of 200 by 20 gives radius 10, caps at 0 to 20 and 180 to 200, and a middle from 10
    // to 190. The middle overlaps the inner half of both cap boxes, so the drawing takes just the
    // outer half of each circle.
    const int h = client.Height();
    radius = h / 2;
    leftCap = CRect(client.left, client.top, client.left + h, client.bottom);
    middle = CRect(client.left + radius, client.top, client.right - radius, client.bottom);
    rightCap = CRect(client.right - h, client.top, client.right, client.bottom);
}

BEGIN_MESSAGE_MAP(CVorProgress, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVorProgress::CVorProgress() = default;

CVorProgress::~CVorProgress()
{
    // The window has to go while the object is still a CVorProgress; in the base destructor its
    // messages would no longer reach this class's map, and OnDestroy would be missed.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CVorProgress::Create(const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, u"", WS_CHILD, rect, parent, id))
        return FALSE;
    // This timer keeps ticking until OnDestroy, even with nothing to move, so SetPos need not
    // start it.
    SetTimer(kGlideTimer, kGlideMs, nullptr);
    PrepareBuffer();
    return TRUE;
}

void CVorProgress::PrepareBuffer()
{
    // The DC goes before the bitmap, because a bitmap cannot be deleted while it is selected into
    // a DC.
    if (m_bufferDC.m_hDC)
        m_bufferDC.DeleteDC();
    m_buffer.DeleteObject();
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    CClientDC window(this);
    m_bufferDC.CreateCompatibleDC(&window);
    m_buffer.CreateCompatibleBitmap(&window, std::max(1, client.Width()), std::max(1, client.Height()));
    m_bufferDC.SelectObject(&m_buffer);
}

void CVorProgress::Changed()
{
    if (m_hWnd)
        InvalidateRect(nullptr, FALSE);
}

void CVorProgress::SetBarColor(COLORREF colour)
{
    m_barColour = colour;
    Changed();
}

void CVorProgress::SetTrackColor(COLORREF colour)
{
    m_trackColour = colour;
    Changed();
}

void CVorProgress::SetRange(int minimum, int maximum)
{
    if (m_marquee || maximum < minimum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    // A lower maximum pulls both positions down: with goal and bar at 80, a new maximum of 50
    // leaves both at 50.
    m_target = std::min(m_target, m_maximum);
    m_shown = std::min(m_shown, m_target);
    Changed();
}

void CVorProgress::SetPos(int position, bool immediate)
{
    if (m_marquee)
        return;
    position = std::clamp(position, m_minimum, m_maximum);
    if (position <= m_shown || immediate)
    {
        // Backward and immediate moves skip the glide. The goal moves too, or the next tick would
        // glide back towards the old one.
        m_shown = m_target = position;
        Changed();
    }
    else
        m_target = position;
}

void CVorProgress::StartMarquee()
{
    // Starting again during a marquee restarts the sweep but leaves its timer and range alone.
    m_shown = 0;
    if (!m_marquee)
    {
        m_marquee = true;
        m_minimum = 0;
        m_maximum = kMarqueeRange;
        if (m_hWnd)
            SetTimer(kMarqueeTimer, kMarqueeMs, nullptr);
    }
    Changed();
}

void CVorProgress::StopMarquee()
{
    if (!m_marquee)
        return;
    // The marquee's range of 0 to kMarqueeRange stays in force, so a caller sets its own again
    // after this.
    m_marquee = false;
    m_shown = 0;
    if (m_hWnd)
        KillTimer(kMarqueeTimer);
    Changed();
}

void CVorProgress::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kGlideTimer && !m_marquee)
    {
        if (m_shown < m_target)
        {
            // At least a step of 1, or a range narrower than 5 would never arrive.
            const int step = std::max(1, (m_maximum - m_minimum + 1) / kGlideSteps);
            // For a range of 0 to 100 the step is 101 / 5 = 20, so a goal of 50 is reached from 0
            // through 20, 40 and 50.
            m_shown = std::min(m_target, m_shown + step);
            Changed();
        }
        return;
    }
    if (nIDEvent == kMarqueeTimer && m_marquee)
    {
        m_shown = m_shown + 1 > m_maximum ? m_minimum : m_shown + 1;
        Changed();
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

void CVorProgress::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    PrepareBuffer();
}

void CVorProgress::OnDestroy()
{
    if (m_marquee)
        KillTimer(kMarqueeTimer);
    KillTimer(kGlideTimer);
    CWnd::OnDestroy();
}

// OnPaint covers the whole client area from the buffer; erasing first would only add flicker.
BOOL CVorProgress::OnEraseBkgnd(CDC*) { return TRUE; }

void CVorProgress::DrawBar(const Geometry& g, CDC* dc, double length)
{
    if (length <= 0)
        return;
    // The length is in pixels from the capsule's left edge and is used up by left cap, middle and
    // right cap in turn. For a 200 by 20 client, 195 fills 10 in the left cap, 180 in the middle
    // and 5 in the right cap.
    const int r = g.radius;
    // The left cap, from its left edge.
    const double inCap = std::min(length, static_cast<double>(r));
    CapSegment(dc->m_hDC, g.leftCap, g.leftCap.left + static_cast<int>(inCap), /*leftPart=*/true);
    // The middle, from its left edge.
    double rest = length - r;
    if (rest <= 0)
        return;
    const double inMiddle = std::min(rest, static_cast<double>(g.middle.Width()));
    if (inMiddle > 0)
        ::Rectangle(dc->m_hDC, g.middle.left, g.middle.top, g.middle.left + static_cast<int>(inMiddle) + 1,
                    g.middle.bottom);
    rest -= g.middle.Width();
    if (rest <= 0)
        return;
    // The right cap's right half; what the length does not reach goes back to the track.
    const int centre = g.rightCap.left + r;
    CapSegment(dc->m_hDC, g.rightCap, centre, /*leftPart=*/false);
    if (rest < r)
    {
        CPen pen(PS_SOLID, 1, m_trackColour);
        CBrush brush(m_trackColour);
        // The caller's pen and brush are selected at this point and are put back afterwards.
        HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc->m_hDC, brush);
        CapSegment(dc->m_hDC, g.rightCap, centre + static_cast<int>(rest), /*leftPart=*/false);
        ::SelectObject(dc->m_hDC, oldBrush);
        ::SelectObject(dc->m_hDC, oldPen);
    }
}

void CVorProgress::Paint(CDC* dc, const CRect& client)
{
    HBRUSH background = nullptr;
    if (CWnd* parent = GetParent())
        background = reinterpret_cast<HBRUSH>(
            parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc->m_hDC), reinterpret_cast<LPARAM>(m_hWnd)));
    ::FillRect(dc->m_hDC, &client, background ? background : static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));

    const Geometry g(client);
    // The old pen and brush return to the DC before the new ones are destroyed, since GDI objects
    // must not be deleted while selected.
    const auto withColour = [&](COLORREF colour, auto draw) {
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc->m_hDC, brush);
        draw();
        ::SelectObject(dc->m_hDC, oldBrush);
        ::SelectObject(dc->m_hDC, oldPen);
    };
    withColour(m_trackColour, [&] {
        CapSegment(dc->m_hDC, g.leftCap, g.leftCap.left + g.radius, true);
        ::Rectangle(dc->m_hDC, g.middle.left, g.middle.top, g.middle.right + 1, g.middle.bottom);
        CapSegment(dc->m_hDC, g.rightCap, g.rightCap.left + g.radius, false);
    });
    // A maximum of 0 or less has nothing to measure against: an empty bar.
    if (m_maximum <= 0)
        return;
    const double w = client.Width();
    double length = w * m_shown / m_maximum;
    double start = 0;
    if (m_marquee)
    {
        const double segment = w / 3;
        // The sweep is one segment longer than the bar, so the segment enters and leaves
        // completely. At width 300 and position 15 of 30, v is 200 and the segment spans 100 to
        // 200; at 30 both ends are 300 and nothing shows.
        const double v = m_shown * (w + segment) / m_maximum;
        length = std::min(w, v);
        start = std::max(0.0, v - segment);
    }
    withColour(m_barColour, [&] { DrawBar(g, dc, length); });
    // Painting the track over the part before start leaves just the moving segment in the bar's
    // colour.
    if (m_marquee)
        withColour(m_trackColour, [&] { DrawBar(g, dc, start); });
}

void CVorProgress::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (!m_bufferDC.m_hDC)
        PrepareBuffer();
    if (!m_bufferDC.m_hDC)
        return;
    Paint(&m_bufferDC, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &m_bufferDC, 0, 0, SRCCOPY);
}
