// The free-angle crop quadrilateral and the perspective quadrilateral.
#include "Products/Lumio/edit/tools/QuadTools.h"

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>

namespace
{

// A null result from LoadCursorW would make SetCursor take the pointer off the screen, so the
// system cursor steps in when the module has no cursor with this id. The fallback is loaded
// without an instance, so it must be one of the IDC_ cursors.
void SetResourceCursor(UINT id, LPCWSTR fallback)
{
    HCURSOR cursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, fallback));
}

// Whether a point lies inside a polygon (even-odd rule).
bool InPolygon(const POINT* p, int n, double x, double y)
{
    // Each edge that crosses a ray running from the point towards greater x flips the flag, so an
    // odd number of crossings means inside. j trails i and starts at the last vertex, which brings
    // in the closing edge.
    bool inside = false;
    // The first test passes only when the edge spans y, so the divisor in the second is never zero
    // and horizontal edges are skipped.
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((p[i].y > y) != (p[j].y > y) &&
            x < (p[j].x - p[i].x) * (y - p[i].y) / static_cast<double>(p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    return inside;
}
} // namespace

// ---- the free-angle crop ----------------------------------------------------------------------------------------

void CFreeAngleCropTool::SetOption(int id, const void* value)
{
    // The quad points stay the caller's: only the pointer is kept, so the eight points must
    // outlive its use here. The const is cast away because FindHandle writes the midpoints back.
    // The exists and restart options change the flag alone and leave the points as they are.
    switch (id)
    {
    case kOptionQuadPoints: quad = static_cast<QuadPoint*>(const_cast<void*>(value)); break;
    case kOptionQuadExists: quadStarted = true; break;
    case kOptionQuadRestart: quadStarted = false; break;
    default: break;
    }
}

// Turns a client point into fractions of the picture, with v growing upwards. With a 400 by 200
// picture at zoom 0.5, image point (100, 50) becomes X 50 of 200 and Y 25 of 100, so u is 0.25 and
// v is 0.75. Nothing is clamped here; OnMouseMove tests the range itself.
QuadPoint CFreeAngleCropTool::Normalise(int x, int y) const
{
    const CDIBPtr picture = view ? view->GetImage() : CDIBPtr();
    if (picture.IsNull())
        return QuadPoint{};
    const double z = view->GetZoomFactor();
    const POINT p = view->ClientToImage(POINT{x, y});
    const double X = std::trunc(z * p.x), Y = std::trunc(z * p.y);
    const double W = std::trunc(z * picture->GetWidth()), H = std::trunc(z * picture->GetHeight());
    // A small picture at a low zoom can truncate to zero size, which the divisions below could not
    // take.
    if (W <= 0 || H <= 0)
        return QuadPoint{};
    return QuadPoint{X / W, (H - Y) / H};
}

// Gives zoomed pixels whose y still grows upwards, as v is not flipped back. The results serve to
// compare points with one another, not as client positions. Without a picture every point becomes
// (0, 0).
POINT CFreeAngleCropTool::PixelOf(double u, double v) const
{
    const CDIBPtr picture = view ? view->GetImage() : CDIBPtr();
    if (picture.IsNull())
        return POINT{0, 0};
    const double z = view->GetZoomFactor();
    return POINT{static_cast<LONG>(z * picture->GetWidth() * u), static_cast<LONG>(z * picture->GetHeight() * v)};
}

// Corners sit at the even indices and midpoints at the odd ones. The search refreshes each
// midpoint from its two corners just before testing it, so a hit at a low index leaves the later
// midpoints as they were. Where handles overlap, the lowest index wins.
int CFreeAngleCropTool::FindHandle(double u, double v)
{
    if (!quad)
        return -1;
    const POINT p = PixelOf(u, v);
    for (int i = 0; i < 8; ++i)
    {
        // The remainder takes midpoint 7 back to corner 0. Corners at u 0.2 and 0.6 give a
        // midpoint at 0.4.
        if (i % 2)
            quad[i] = QuadPoint{(quad[i - 1].u + quad[(i + 1) % 8].u) / 2, (quad[i - 1].v + quad[(i + 1) % 8].v) / 2};
        const POINT q = PixelOf(quad[i].u, quad[i].v);
        if (p.x >= q.x - kQuadHitBefore && p.x < q.x + kQuadHitAfter && p.y >= q.y - kQuadHitBefore &&
            p.y < q.y + kQuadHitAfter)
            return i;
    }
    return -1;
}

// Only the even entries are needed, since midpoints add nothing to the outline. Corners and point
// both go through PixelOf, so they share the same upward y.
bool CFreeAngleCropTool::InsideQuad(double u, double v) const
{
    if (!quad)
        return false;
    const POINT corners[4] = {PixelOf(quad[0].u, quad[0].v), PixelOf(quad[2].u, quad[2].v),
                              PixelOf(quad[4].u, quad[4].v), PixelOf(quad[6].u, quad[6].v)};
    const POINT p = PixelOf(u, v);
    return InPolygon(corners, 4, p.x, p.y);
}

// The centre is that of the box around the corners, not their average: u values of 0, 0.2, 0.2 and
// 1 give 0.5, where the average would be 0.35. OnLButtonDown and OnMouseMove both measure the
// turning angle from it.
QuadPoint CFreeAngleCropTool::GetQuadCentre() const
{
    if (!quad)
        return QuadPoint{0.5, 0.5};
    double lu = quad[0].u, hu = quad[0].u, lv = quad[0].v, hv = quad[0].v;
    for (int i = 2; i < 8; i += 2)
    {
        lu = std::min(lu, quad[i].u), hu = std::max(hu, quad[i].u);
        lv = std::min(lv, quad[i].v), hv = std::max(hv, quad[i].v);
    }
    return QuadPoint{(lu + hu) / 2, (lv + hv) / 2};
}

UINT CFreeAngleCropTool::GetRotateCursor(double u, double v) const
{
    const QuadPoint c = GetQuadCentre();
    const double distance = std::hypot(u - c.u, v - c.v);
    // A pointer exactly on the centre would divide zero by zero, so it counts as elevation 0. The
    // angle is cut to whole degrees: 22 still belongs to the level cursors and 23 to the diagonal
    // ones.
    const double e = distance > 0 ? std::trunc(std::asin((v - c.v) / distance) * 180.0 / std::numbers::pi) : 0.0;
    const bool right = u >= c.u, above = v >= c.v;
    if (right)
        return above ? (e < 22.5 ? kCursorRotateEast : e < 67.5 ? kCursorRotateNorthEast : kCursorRotateNorth)
                     : (e > -22.5 ? kCursorRotateEast : e > -67.5 ? kCursorRotateSouthEast : kCursorRotateSouth);
    return above ? (e < 22.5 ? kCursorRotateWest : e < 67.5 ? kCursorRotateNorthWest : kCursorRotateNorth)
                 : (e > -22.5 ? kCursorRotateWest : e > -67.5 ? kCursorRotateSouthWest : kCursorRotateSouth);
}

// The press decides what the whole drag does: start a quadrilateral, pull a handle, move it or
// turn it. Handles are tested before the inside because their hit areas reach into it.
int CFreeAngleCropTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    lastPoint = Normalise(x, y);
    if (!quadStarted)
    {
        // Handle 4 is the corner across from corner 0, so the press that starts the quadrilateral
        // goes straight on to drag that corner.
        activeHandle = 4;
        double first[2] = {lastPoint.u - kQuadStartOffset, lastPoint.v - kQuadStartOffset};
        Notify(kQuadStarted, first);
        quadStarted = true;
    }
    else if (const int h = FindHandle(lastPoint.u, lastPoint.v); h >= 0)
        activeHandle = h;
    else if (InsideQuad(lastPoint.u, lastPoint.v))
        moving = true;
    else
    {
        // The starting angle is kept so that the first move reports only the turn since the press.
        const QuadPoint c = GetQuadCentre();
        lastAngle = std::atan2(lastPoint.v - c.v, lastPoint.u - c.u);
        rotating = true;
    }
    return 0;
}

// The cursor is chosen only while no handle is held and the pointer is over the picture. The
// gesture that OnLButtonDown chose then goes on, inside the picture or out.
int CFreeAngleCropTool::OnMouseMove(UINT flags, int x, int y)
{
    const QuadPoint p = Normalise(x, y);
    if (activeHandle < 0 && p.u >= 0 && p.u < 1 && p.v >= 0 && p.v < 1)
    {
        if (FindHandle(p.u, p.v) >= 0)
            SetCursor(LoadCursorW(nullptr, IDC_CROSS));
        else if (InsideQuad(p.u, p.v))
        {
            if (quadStarted)
                SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
            else
                SetResourceCursor(kCursorNewQuad, IDC_CROSS);
        }
        else
            SetResourceCursor(GetRotateCursor(p.u, p.v), IDC_SIZEALL);
    }
    if (flags & MK_LBUTTON)
    {
        if (rotating)
        {
            // The centre is worked out anew at each move, because the points belong to the caller
            // and may have changed after the last notice.
            const QuadPoint c = GetQuadCentre();
            const double a = std::atan2(p.v - c.v, p.u - c.u);
            // The step the pointer turned, also across the half turn where
            // atan2 jumps from pi to -pi.
            double step = a - lastAngle;
            // Going from 3.1 to -3.1 gives a raw step of -6.2; adding a full turn makes it about
            // 0.083, the small turn really made.
            if (step > std::numbers::pi)
                step -= 2 * std::numbers::pi;
            else if (step <= -std::numbers::pi)
                step += 2 * std::numbers::pi;
            // The step is relative to the previous move, so the receiver has to add the steps up.
            Notify(kQuadRotated, &step);
            lastAngle = a;
        }
        else if (moving)
        {
            // Moves are sent as differences too, which is why lastPoint advances with each one
            // that is sent.
            double d[2] = {p.u - lastPoint.u, p.v - lastPoint.v};
            if (d[0] != 0 || d[1] != 0)
            {
                Notify(kQuadMoved, d);
                lastPoint = p;
            }
        }
        else if (activeHandle >= 0)
        {
            // Unlike turning and moving, a handle drag sends the new position itself along with
            // the handle's index.
            QuadPointMove move{p.u, p.v, activeHandle};
            Notify(kQuadPointMoved, &move);
        }
    }
    return active ? 1 : 0;
}

// The gesture state is cleared before the notice goes out, so whoever receives it finds the tool
// idle.
int CFreeAngleCropTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags, (void)x, (void)y;
    rotating = moving = false;
    activeHandle = -1;
    Notify(kQuadGestureEnded, nullptr);
    return 0;
}

// With a started quadrilateral and the tool not active, this returns 1 without setting a cursor,
// so the one OnMouseMove chose stays.
int CFreeAngleCropTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT)
        return 0;
    if (active)
        SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    else if (!quadStarted)
        SetResourceCursor(kCursorNewQuad, IDC_CROSS);
    return 1;
}

// ---- the perspective quadrilateral ------------------------------------------------------------------------------

CPerspectiveTool::~CPerspectiveTool() { EndDrag(); }

// The movable flag set here on the corners is what later tells OnMouseMove to drag a single
// corner; midpoints carry false and drag an edge.
void CPerspectiveTool::SetCornersFrom(const RECT& r)
{
    points[kTopLeft] = {static_cast<int>(r.left), static_cast<int>(r.top), true};
    points[kTopRight] = {static_cast<int>(r.right), static_cast<int>(r.top), true};
    points[kBottomRight] = {static_cast<int>(r.right), static_cast<int>(r.bottom), true};
    points[kBottomLeft] = {static_cast<int>(r.left), static_cast<int>(r.bottom), true};
    RecomputeMidpoints();
}

// Relies on the points running round the outline with corners at even indices; index 7 wraps to
// corner 0. Halves are cut off: 10 and 15 give 12. It must run after every change of a corner.
void CPerspectiveTool::RecomputeMidpoints()
{
    for (int i = 1; i < 8; i += 2)
    {
        const PerspectivePoint& a = points[i - 1];
        const PerspectivePoint& b = points[(i + 1) % 8];
        points[i] = {(a.x + b.x) / 2, (a.y + b.y) / 2, false};
    }
}

// A null view is ignored and the former one stays. The quadrilateral starts on the selection's
// bounds, or on the whole picture when there is no selection or its bounds are empty.
void CPerspectiveTool::SetView(CEditDIBView* newView)
{
    if (!newView)
        return;
    view = newView;
    fromSelection = false;
    RECT r{0, 0, view->GetImageWidth(), view->GetImageHeight()};
    if (CSelectionMask* selection = view->GetSelection())
    {
        // The bounds have to be read before Clear, which drops the selection they describe.
        const RECT bounds = selection->GetBounds();
        selection->Clear();
        if (bounds.right > bounds.left && bounds.bottom > bounds.top)
        {
            r = bounds;
            fromSelection = true;
        }
    }
    SetCornersFrom(r);
}

// The points are held in image pixels but compared in client pixels, so a handle is as easy to
// grab at every zoom.
int CPerspectiveTool::HitPoint(int x, int y) const
{
    if (!view)
        return -1;
    for (int i = 0; i < 8; ++i)
    {
        const POINT c = view->ImageToClient(POINT{points[i].x, points[i].y});
        if (x >= c.x - kPerspectiveHitHalf && x < c.x + kPerspectiveHitHalf && y >= c.y - kPerspectiveHitHalf &&
            y < c.y + kPerspectiveHitHalf)
            return i;
    }
    return -1;
}

// Capturing the mouse keeps the moves and the release coming when the pointer leaves the window
// during a drag.
int CPerspectiveTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    dragIndex = HitPoint(x, y);
    dragPoint = dragIndex >= 0 ? &points[dragIndex] : nullptr;
    if (dragPoint)
    {
        dragging = true;
        if (view->m_hWnd)
            ::SetCapture(view->m_hWnd);
    }
    return 0;
}

// Keeps a corner at least one pixel on its own side of its two neighbours. With the top right
// corner at x 100, a top left corner pulled to 120 stops at 99. An index that is not a corner
// passes through unchanged.
POINT CPerspectiveTool::ClampCorner(int corner, POINT pt) const
{
    const PerspectivePoint &tl = points[kTopLeft], &tr = points[kTopRight], &br = points[kBottomRight],
                           &bl = points[kBottomLeft];
    switch (corner)
    {
    case kTopLeft:
        pt.x = std::min<LONG>(pt.x, tr.x - 1);
        pt.y = std::min<LONG>(pt.y, bl.y - 1);
        break;
    case kTopRight:
        pt.x = std::max<LONG>(pt.x, tl.x + 1);
        pt.y = std::min<LONG>(pt.y, br.y - 1);
        break;
    case kBottomRight:
        pt.x = std::max<LONG>(pt.x, bl.x + 1);
        pt.y = std::max<LONG>(pt.y, tr.y + 1);
        break;
    case kBottomLeft:
        pt.x = std::min<LONG>(pt.x, br.x - 1);
        pt.y = std::max<LONG>(pt.y, tl.y + 1);
        break;
    default: break;
    }
    return pt;
}

// Tries the position on a copy and compares the slopes of the two diagonals. With y growing
// downwards, a square of 100 has slopes 1 and -1 and passes; the position is refused only when
// both signs are reversed.
bool CPerspectiveTool::IsQuadValid(int corner, POINT pt) const
{
    POINT c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = POINT{points[i].x, points[i].y};
    c[corner] = pt;
    const POINT tl = c[kTopLeft], tr = c[kTopRight], br = c[kBottomRight], bl = c[kBottomLeft];
    // An upright diagonal has no finite slope, so it is accepted before the divisions.
    if (tl.x == br.x || tr.x == bl.x)
        return true;
    const double down = static_cast<double>(br.y - tl.y) / (br.x - tl.x);
    const double up = static_cast<double>(bl.y - tr.y) / (bl.x - tr.x);
    return !(down < 0 && up > 0);
}

// Shifts both corners of an edge by the distance its midpoint would travel: from y 10 to 25 moves
// each by 15. Top and bottom edges move only up or down, side edges only sideways. The index must
// be odd, and the caller recomputes the midpoints afterwards.
void CPerspectiveTool::MoveEdge(int index, int x, int y)
{
    PerspectivePoint& a = points[index - 1];
    PerspectivePoint& b = points[(index + 1) % 8];
    if (index == kTopMiddle || index == kBottomMiddle)
    {
        const int dy = y - points[index].y;
        a.y += dy;
        b.y += dy;
    }
    else if (index == kRightMiddle || index == kLeftMiddle)
    {
        const int dx = x - points[index].x;
        a.x += dx;
        b.x += dx;
    }
}

int CPerspectiveTool::OnMouseMove(UINT flags, int x, int y)
{
    (void)flags;
    if (!dragging || !dragPoint || !view)
        return 1;
    const POINT p = view->ClientToImage(POINT{x, y});
    // When zoomed in, several pointer moves fall on one image pixel; these end here without a
    // repaint or a notice.
    if (p.x == dragPoint->x && p.y == dragPoint->y)
        return 1;
    if (dragPoint->movable)
    {
        const POINT q = ClampCorner(dragIndex, p);
        if (IsQuadValid(dragIndex, q))
        {
            dragPoint->x = q.x;
            dragPoint->y = q.y;
        }
    }
    else
        MoveEdge(dragIndex, p.x, p.y);
    // The midpoints must be current before the repaint and the notice, since both may lead to the
    // points being read.
    RecomputeMidpoints();
    if (view->m_hWnd)
        view->Invalidate(FALSE);
    Notify(kPerspectiveChanged, nullptr);
    return 1;
}

// The capture is released only if this view's window still holds it, so another window's capture
// is left alone. Repeated calls do no harm, which lets the destructor, the button release and the
// loss of focus share it.
void CPerspectiveTool::EndDrag()
{
    if (dragging && view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
    dragging = false;
    dragPoint = nullptr;
    dragIndex = -1;
}

int CPerspectiveTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags, (void)x, (void)y;
    EndDrag();
    return 0;
}

// Once the focus has gone, the button release may not reach this window, so the drag ends now.
int CPerspectiveTool::OnKillFocus(CWnd* newFocus)
{
    (void)newFocus;
    if (dragging)
        EndDrag();
    return 0;
}

int CPerspectiveTool::GetCursorZone(int x, int y)
{
    switch (HitPoint(x, y))
    {
    case kTopMiddle: cursorZone = 1; break;
    case kLeftMiddle: cursorZone = 2; break;
    case kRightMiddle: cursorZone = 3; break;
    case kBottomMiddle: cursorZone = 4; break;
    case kTopLeft:
    case kTopRight:
    case kBottomRight:
    case kBottomLeft: cursorZone = 5; break;
    default: cursorZone = 0; break;
    }
    return cursorZone;
}

// The message brings no pointer position, so it is fetched in screen coordinates and converted to
// the client ones HitPoint expects.
int CPerspectiveTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd)
        return 0;
    POINT at{};
    GetCursorPos(&at);
    view->ScreenToClient(&at);
    const int zone = GetCursorZone(at.x, at.y);
    SetCursor(LoadCursorW(nullptr, zone == 1 || zone == 4   ? IDC_SIZENS
                                   : zone == 2 || zone == 3 ? IDC_SIZEWE
                                   : zone == 5              ? IDC_SIZEALL
                                                            : IDC_ARROW));
    return 1;
}

void CPerspectiveTool::DrawOverlay(CDC* dc)
{
    if (!dc || !view)
        return;
    HDC h = dc->GetSafeHdc();
    HGDIOBJ oldPen = SelectObject(h, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(h, GetStockObject(NULL_BRUSH));
    // The first corner is repeated at the end so that four lines close the outline.
    const int order[5] = {kTopLeft, kTopRight, kBottomRight, kBottomLeft, kTopLeft};
    for (int i = 0; i < 4; ++i)
    {
        const POINT a = view->ImageToClient(POINT{points[order[i]].x, points[order[i]].y});
        const POINT b = view->ImageToClient(POINT{points[order[i + 1]].x, points[order[i + 1]].y});
        MoveToEx(h, a.x, a.y - 1, nullptr);
        LineTo(h, b.x, b.y - 1);
    }
    SelectObject(h, GetStockObject(BLACK_PEN));
    HBRUSH fill = CreateSolidBrush(kPerspectiveHandleFill);
    SelectObject(h, fill);
    // The handles are painted opaque whatever raster mode the device context came with; that mode
    // is put back afterwards.
    const int oldRop = SetROP2(h, R2_COPYPEN);
    for (const PerspectivePoint& p : points)
    {
        const POINT c = view->ImageToClient(POINT{p.x, p.y});
        // Rectangle leaves out the right and bottom edges, so the box drawn covers the same pixels
        // that HitPoint accepts.
        Rectangle(h, c.x - kPerspectiveHitHalf, c.y - kPerspectiveHitHalf, c.x + kPerspectiveHitHalf,
                  c.y + kPerspectiveHitHalf);
    }
    SetROP2(h, oldRop);
    SelectObject(h, oldBrush);
    SelectObject(h, oldPen);
    // A brush cannot be deleted properly while selected, so the old one goes back into the context
    // first.
    DeleteObject(fill);
}

void CPerspectiveTool::Reset()
{
    const int w = view ? view->GetImageWidth() : 0, h = view ? view->GetImageHeight() : 0;
    SetCornersFrom(RECT{0, 0, w, h});
    Notify(kPerspectiveChanged, nullptr);
}

// The reference is to a member refilled at each call, so a caller wanting to keep older corners
// must copy them. They run clockwise from the top left.
const std::array<POINT, 4>& CPerspectiveTool::GetCorners()
{
    const int order[4] = {kTopLeft, kTopRight, kBottomRight, kBottomLeft};
    for (int i = 0; i < 4; ++i)
        corners[i] = POINT{points[order[i]].x, points[order[i]].y};
    return corners;
}

// The empty rectangle is written first, so a missing view, engine or picture leaves that as the
// answer.
void CPerspectiveTool::GetImageRect(RECT* out) const
{
    *out = RECT{0, 0, 0, 0};
    IEditEngine* engine = view ? view->GetEditMgr() : nullptr;
    const CDIBPtr source = engine ? engine->GetWorkingImage(FALSE) : CDIBPtr();
    if (!source.IsNull())
        *out = RECT{0, 0, source->GetWidth(), source->GetHeight()};
}
