// The crop frame: zones and cursors, the drag with its handle crossing and
// fixed ratio, the auto-scroll, the panel's operations and the painting.
#include "Products/Lumio/edit/tools/CropTool.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>

#include "CropZones.h"

namespace
{
using namespace cropzones;

// Lets the user draw, move and resize a crop frame over the picture, and paints it. The frame is
// kept in image pixels, while hit zones, drag limits and painting use client coordinates converted
// through the view. A press picks the handle and the limit for the pointer, the moves that follow
// go through DragStep, and the release ends the drag; hovering sets the same handle field. A ratio
// other than 0 means height divided by width and ties the two extents together in drags. The small
// helpers tell which sides a handle number moves.
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool MovesLeft(int h) { return h == 1 || h == 3 || h == 6; }
bool MovesRight(int h) { return h == 2 || h == 4 || h == 7; }
bool MovesTop(int h) { return h == 1 || h == 2 || h == 5; }
bool MovesBottom(int h) { return h == 3 || h == 4 || h == 8; }
bool IsCorner(int h) { return h >= 1 && h <= 4; }
} // namespace

CCropTool::~CCropTool()
{
    // Capture is given back just when a drag is running and the view's window still holds it, so
    // another window's capture is left alone.
    if (dragging && view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
}

// ---- geometry -------------------------------------------------------------------------------------------------

SIZE CCropTool::PictureSize() const
{
    // The tool's own copy of the picture comes first, then the view's image; with neither the size
    // is 0 by 0, so callers must cope with an empty picture.
    if (!image.IsNull())
        return SIZE{image->GetWidth(), image->GetHeight()};
    const CDIBPtr shown = view ? view->GetImage() : CDIBPtr();
    return shown.IsNull() ? SIZE{0, 0} : SIZE{shown->GetWidth(), shown->GetHeight()};
}

RECT CCropTool::PictureClientRect() const
{
    if (!view)
        return RECT{0, 0, 0, 0};
    const SIZE size = PictureSize();
    return view->ImageRectToClient(RECT{0, 0, size.cx, size.cy});
}

RECT CCropTool::FrameClientRect() const { return view ? view->ImageRectToClient(cropRect) : cropRect; }

// Gives a zone in client coordinates. Corners are squares around the frame's corners, and the side
// strips begin where the squares end. With a reach of 5 and a frame of 100..200, the left corners
// cover 95..105 and the top strip runs from 105 to 195.
RECT CCropTool::ZoneRect(int zone) const
{
    const RECT f = FrameClientRect();
    const int d = kCropZoneReach;
    auto square = [d](LONG x, LONG y) { return RECT{x - d, y - d, x + d, y + d}; };
    switch (zone)
    {
    // For kCropNone the result is the area holding all zones: the frame grown by the reach and
    // clipped to the picture. HitTest uses it as its first filter, so a point outside the picture
    // hits nothing, even close to a handle.
    case kCropNone: {
        RECT r = Grown(f, d);
        const RECT p = PictureClientRect();
        RECT clipped{};
        IntersectRect(&clipped, &r, &p);
        return clipped;
    }
    case kCropTopLeft: return square(f.left, f.top);
    case kCropTopRight: return square(f.right, f.top);
    case kCropBottomLeft: return square(f.left, f.bottom);
    case kCropBottomRight: return square(f.right, f.bottom);
    case kCropTop: return RECT{f.left + d, f.top - d, f.right - d, f.top + d};
    case kCropLeft: return RECT{f.left - d, f.top + d, f.left + d, f.bottom - d};
    case kCropRight: return RECT{f.right - d, f.top + d, f.right + d, f.bottom - d};
    case kCropBottom: return RECT{f.left + d, f.bottom - d, f.right - d, f.bottom + d};
    case kCropInside: return RECT{f.left + d, f.top + d, f.right - d, f.bottom - d};
    default: return RECT{0, 0, 0, 0};
    }
}

int CCropTool::HitTest(int x, int y) const
{
    if (!Inside(ZoneRect(kCropNone), x, y))
        return kCropNone;
    // The order decides overlaps: on a small frame the corner squares cover each other, and the
    // lowest zone number wins.
    for (int zone = kCropTopLeft; zone <= kCropInside; ++zone)
        if (Inside(ZoneRect(zone), x, y))
            return zone;
    return kCropNone;
}

RECT CCropTool::DefaultRect() const
{
    RECT v = PictureClientRect();
    RECT k{};
    if (view && view->m_hWnd)
        view->GetClientRect(&k);
    if (v.right - v.left >= k.right - k.left)
    {
        v.left = k.left;
        v.right = k.right;
    }
    if (v.bottom - v.top >= k.bottom - k.top)
    {
        v.top = k.top;
        v.bottom = k.bottom;
    }
    const LONG dx = std::lround((v.right - v.left) * 0.25), dy = std::lround((v.bottom - v.top) * 0.25);
    const RECT middle{v.left + dx, v.top + dy, v.right - dx, v.bottom - dy};
    return view ? view->ClientRectToImage(middle) : middle;
}

// Shrinks the extent that is too large for the ratio and never enlarges one. The handle decides
// which side stays put. At ratio 0.5 a 100 by 80 rect becomes 100 by 50: handle 4 keeps the top,
// handle 1 the bottom. A 100 by 30 rect becomes 60 by 30.
RECT CCropTool::AdjustToRatio(RECT r, int handle) const
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Ratio 0 means a free frame; a width of 0 would divide by zero below.
    if (ratio == 0.0 || w == 0)
        return r;
    const double q = static_cast<double>(h) / w;
    if (q > ratio)
    {
        const LONG height = std::lround(w * ratio);
        if (handle == 3 || handle == 4 || handle == 6 || handle == 8)
            r.bottom = r.top + height;
        else
            r.top = r.bottom - height;
    }
    else if (q < ratio)
    {
        const LONG width = static_cast<LONG>(h / ratio);
        if (handle == 2 || handle == 4 || handle == 7 || handle == 8)
            r.right = r.left + width;
        else
            r.left = r.right - width;
    }
    return r;
}

// The same reduction with the top left corner fixed, for rects that extend right and down.
RECT CCropTool::Cut(RECT r) const
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (ratio == 0.0 || w == 0)
        return r;
    const double q = static_cast<double>(h) / w;
    if (q > ratio)
        r.bottom = r.top + std::lround(w * ratio);
    else if (q < ratio)
        r.right = r.left + static_cast<LONG>(h / ratio);
    return r;
}

// Gives the client rect the pointer may move in during a drag, so that the frame stays in the
// picture. It depends on the present frame and scroll position, and must be taken again when
// either changes under the drag.
RECT CCropTool::HandleLimits(int x, int y, int handle) const
{
    const RECT p = PictureClientRect(), f = FrameClientRect();
    auto moved = [&](LONG dx, LONG dy) { return RECT{p.left + dx, p.top + dy, p.right + dx, p.bottom + dy}; };
    // The grip's distance to each side is kept. With a picture of 0..500, a frame of 100..200 and
    // a press at 150, the pointer may go from 50 to 450, which puts the frame at 0..100 and
    // 400..500.
    if (handle == kCropInside)
        return RECT{p.left + x - f.left, p.top + y - f.top, p.right + x - f.right, p.bottom + y - f.bottom};
    if (ratio == 0.0)
    {
        // Each moved side may reach the picture's edge, corrected by the small distance between
        // pointer and side. The axis a side handle ignores gets no correction.
        switch (handle)
        {
        case 1: return moved(x - f.left, y - f.top);
        case 2: return moved(x - f.right, y - f.top);
        case 3: return moved(x - f.left, y - f.bottom);
        case 4: return moved(x - f.right, y - f.bottom);
        case 5: return moved(0, y - f.top);
        case 6: return moved(x - f.left, 0);
        case 7: return moved(x - f.right, 0);
        case 8: return moved(0, y - f.bottom);
        default: return p;
        }
    }
    switch (handle)
    {
    case 1:
    case 4: {
        // Handles 1 and 4 travel along the falling diagonal: first the largest rect of the ratio
        // that ends at the pointer, then its extension to the right and down.
        const RECT a = AdjustToRatio(RECT{p.left, p.top, x, y}, 1);
        return Cut(RECT{a.left, a.top, p.right, p.bottom});
    }
    case 2:
    case 3: {
        // Handles 2 and 3 travel along the rising diagonal through the frame's top right corner,
        // found first above it and then below.
        const RECT a = AdjustToRatio(RECT{f.right, p.top, p.right, f.top}, 2);
        return AdjustToRatio(RECT{p.left, a.top, a.right, p.bottom}, 3);
    }
    // Side handles get two areas joined: the one on the handle's present side, and the one behind
    // the opposite edge, which it enters after crossing. Both start from the corner that DragStep
    // leaves in place for that handle.
    case 5: return Union(AdjustToRatio(RECT{f.left, p.top, p.right, f.bottom}, 2), Cut(RECT{f.left, f.bottom, p.right, p.bottom}));
    case 6: return Union(AdjustToRatio(RECT{p.left, f.top, f.right, p.bottom}, 3), Cut(RECT{f.right, f.top, p.right, p.bottom}));
    case 7: return Union(Cut(RECT{f.left, f.top, p.right, p.bottom}), AdjustToRatio(RECT{p.left, f.top, f.left, p.bottom}, 3));
    case 8: return Union(Cut(RECT{f.left, f.top, p.right, p.bottom}), AdjustToRatio(RECT{f.left, p.top, p.right, f.top}, 2));
    default: return p;
    }
}

// ---- the edit-view tool slots ---------------------------------------------------------------------------------

void CCropTool::SetView(CEditDIBView* newView)
{
    if (!newView)
        return;
    view = newView;
    image = CDIBPtr();
    if (IEditEngine* engine = view->GetEditMgr())
        image = engine->GetWorkingImage(/*convert16=*/TRUE);
    if (image.IsNull())
        image = view->GetImage();
    // 64 bits per pixel means 16 per channel; drawing and scaling here work on the 24-bit form.
    if (!image.IsNull() && image->GetBitCount() == 64)
        image = IP_ConvertRGB16To24(image, nullptr, nullptr);
    scaledImage = CDIBPtr();
    CSelectionMask* selection = view->GetSelection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{0, 0, 0, 0};
    if (selection && bounds.right > bounds.left && bounds.bottom > bounds.top)
    {
        // An existing selection becomes the first frame and is then cleared, so the two are not
        // shown together. DefaultRect relies on the view and picture set above.
        cropRect = bounds;
        selection->Clear();
    }
    else
        cropRect = DefaultRect();
    if (view->m_hWnd)
        view->Invalidate(FALSE);
}

void CCropTool::InvalidateFrames(const RECT& oldRect, const RECT& newRect)
{
    if (!view || !view->m_hWnd)
        return;
    // One area covers the old and new frame; the margin takes in the handles and wide lines drawn
    // outside the rect. UpdateWindow paints at once, so the frame keeps up with the pointer.
    const RECT area = Grown(Union(view->ImageRectToClient(oldRect), view->ImageRectToClient(newRect)),
                            kCropInvalidateMargin);
    view->InvalidateRect(&area, FALSE);
    view->UpdateWindow();
}

// Snaps the sides owned by the active handle to the pointer at the press. The inside zone owns
// none and leaves the frame unchanged.
void CCropTool::StartHandleDrag(int x, int y)
{
    const RECT old = cropRect;
    const POINT q = view->ClientToImage(POINT{x, y});
    const int h = activeHandle;
    if (MovesTop(h))
        cropRect.top = q.y;
    if (MovesBottom(h))
        cropRect.bottom = q.y;
    if (MovesRight(h))
        cropRect.right = q.x;
    if (MovesLeft(h))
        cropRect.left = q.x;
    // A side that lands past its opposite takes that one along, which gives an empty extent and
    // not an inverted one: a top snapped to 120 over a bottom of 100 yields 120..120.
    if (cropRect.bottom < cropRect.top)
    {
        if (MovesTop(h))
            cropRect.bottom = cropRect.top;
        else if (MovesBottom(h))
            cropRect.top = cropRect.bottom;
    }
    if (cropRect.right < cropRect.left)
    {
        if (MovesLeft(h))
            cropRect.right = cropRect.left;
        else if (MovesRight(h))
            cropRect.left = cropRect.right;
    }
    InvalidateFrames(old, cropRect);
}

int CCropTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    if (!view)
        return 1;
    if (!Inside(PictureClientRect(), x, y))
        return 1;
    // A press acts on what lies under it: the hover's zone may be stale
    // when no cursor query came since the pointer last moved.
    activeHandle = HitTest(x, y);
    if (activeHandle != kCropNone)
    {
        StartHandleDrag(x, y);
        // Must follow the snap, because the limit is measured from the frame's new sides.
        limitRect = HandleLimits(x, y, activeHandle);
    }
    else
    {
        if (view->m_hWnd)
        {
            // The old frame has to be invalidated before it is overwritten, since StartHandleDrag
            // will know just the new empty one.
            const RECT old = Grown(FrameClientRect(), kCropInvalidateMargin);
            view->InvalidateRect(&old, FALSE);
        }
        const POINT q = view->ClientToImage(POINT{x, y});
        cropRect = RECT{q.x, q.y, q.x, q.y};
        // A new frame starts empty at the press and is drawn out by its bottom right handle;
        // drawing it the other way is handled by the crossing in DragStep.
        activeHandle = kCropBottomRight;
        SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
        StartHandleDrag(x, y);
        limitRect = PictureClientRect();
        Notify(kCropChanged, &cropRect);
    }
    dragging = true;
    lastX = x;
    lastY = y;
    // With capture the moves and the release arrive even when the pointer leaves the window.
    if (view->m_hWnd)
        ::SetCapture(view->m_hWnd);
    return 1;
}

int CCropTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags, (void)x, (void)y;
    if (activeHandle != kCropNone)
    {
        dragging = false;
        if (view && view->m_hWnd && GetCapture() == view->m_hWnd)
            ReleaseCapture();
    }
    return 1;
}

int CCropTool::OnLButtonDblClk(UINT flags, int x, int y)
{
    (void)flags;
    if (HitTest(x, y) != kCropInside)
        return 0;
    Notify(kCropApply, nullptr);
    return 1;
}

int CCropTool::OnMouseMove(UINT flags, int x, int y)
{
    (void)flags;
    if (dragging && view)
        DragStep(x, y);
    return 1;
}

// Moves the frame by one pointer step. The order matters: limit, scroll, conversion to image
// pixels, ratio, crossing, and at last the change to the frame, as each stage works on the values
// left by the one before.
void CCropTool::DragStep(int x, int y)
{
    // 1. The pointer held in the limit.
    int cx = std::clamp<int>(x, limitRect.left, std::max(limitRect.left, limitRect.right));
    // The inner max keeps the clamp's bounds in order if the limit is inverted; the pointer is
    // then held at its top.
    int cy = std::clamp<int>(y, limitRect.top, std::max(limitRect.top, limitRect.bottom));
    // 2. Near the window's edge the view scrolls by the overshoot.
    bool scrolled = false;
    if (view->m_hWnd)
    {
        RECT k{};
        view->GetClientRect(&k);
        const int m = kCropAutoScrollMargin;
        // The overshoot carries a sign. With a window 800 wide and a margin of 20, x = 790 gives
        // 10 and x = 5 gives -15; between the margins it is 0.
        const int ex = cx > k.right - m ? cx - (k.right - m) : cx < k.left + m ? cx - (k.left + m) : 0;
        const int ey = cy > k.bottom - m ? cy - (k.bottom - m) : cy < k.top + m ? cy - (k.top + m) : 0;
        if (ex || ey)
        {
            RECT before{}, after{};
            view->GetVisibleImageRect(&before);
            view->ScrollBy(ex, ey, FALSE);
            view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            view->GetVisibleImageRect(&after);
            // The view may already be at its end, so the visible area before and after tells
            // whether the scroll took effect.
            const bool movedX = ex && (after.left != before.left || after.right != before.right);
            const bool movedY = ey && (after.top != before.top || after.bottom != before.bottom);
            if (movedX)
            {
                // The picture has moved under the window by ex, so the last point is shifted to
                // stay on the same image pixel. The pointer shifts as well and comes to rest at
                // the margin.
                lastX -= ex;
                cx -= ex;
            }
            if (movedY)
            {
                lastY -= ey;
                cy -= ey;
            }
            if (movedX || movedY)
            {
                scrolled = true;
                // The frame's client position changed with the scroll, which makes the old limit
                // useless; the pointer is then held in the new one.
                limitRect = HandleLimits(cx, cy, activeHandle);
            }
            cx = std::clamp<int>(cx, limitRect.left, std::max(limitRect.left, limitRect.right));
            cy = std::clamp<int>(cy, limitRect.top, std::max(limitRect.top, limitRect.bottom));
        }
    }
    // 3. The step in image pixels.
    const POINT q = view->ClientToImage(POINT{cx, cy}), last = view->ClientToImage(POINT{lastX, lastY});
    int h = activeHandle;
    // Both points are converted first and then subtracted, so rounding at odd zooms does not add
    // up over many steps.
    int dx = q.x - last.x, dy = q.y - last.y;
    if (h == kCropTop || h == kCropBottom)
        dx = 0;
    if (h == kCropLeft || h == kCropRight)
        dy = 0;
    const RECT old = cropRect;
    const int w0 = cropRect.right - cropRect.left, h0 = cropRect.bottom - cropRect.top;
    // With a ratio the free step is replaced. Corners fit a rect between the fixed corner and the
    // pointer and take the step from it; sides keep their own movement and derive the other axis.
    if (ratio != 0.0)
    {
        switch (h)
        {
        case 1: {
            const RECT a = AdjustToRatio(RECT{q.x, q.y, cropRect.right, cropRect.bottom}, 1);
            dx = a.left - cropRect.left;
            dy = a.top - cropRect.top;
            break;
        }
        case 2: {
            const RECT a = AdjustToRatio(RECT{cropRect.left, q.y, q.x, cropRect.bottom}, 2);
            dx = a.right - cropRect.right;
            dy = a.top - cropRect.top;
            break;
        }
        case 3: {
            const RECT a = AdjustToRatio(RECT{q.x, cropRect.top, cropRect.right, q.y}, 3);
            dx = a.left - cropRect.left;
            dy = a.bottom - cropRect.bottom;
            break;
        }
        case 4: {
            const RECT a = AdjustToRatio(RECT{cropRect.left, cropRect.top, q.x, q.y}, 4);
            dx = a.right - cropRect.right;
            dy = a.bottom - cropRect.bottom;
            break;
        }
        // Here dx is the old width less the new, and it is subtracted from the right side later. A
        // 100 by 50 frame at ratio 0.5 with its top raised by 10 becomes 60 high and 120 wide: dx
        // is -20 and the right side moves out by 20.
        case 5: dx = w0 - static_cast<int>(std::lround((h0 - dy) / ratio)); break;
        case 8: dx = static_cast<int>(std::lround((h0 + dy) / ratio)) - w0; break;
        case 6: dy = static_cast<int>(std::lround((w0 - dx) * ratio)) - h0; break;
        // The same reversed sign for the height: 100 by 50 widened by 20 gives dy = -10, and the
        // bottom goes down by 10.
        case 7: dy = h0 - static_cast<int>(std::lround((w0 + dx) * ratio)); break;
        default: break;
        }
    }
    // 4. A handle carried past the opposite edge becomes the mirrored one.
    bool crossedX = false, crossedY = false;
    if (h != kCropInside)
    {
        // For the top left handle the computed step is not enough: the pointer itself must have
        // passed the opposite edge as well.
        const bool pointerRule = h == kCropTopLeft;
        if (MovesLeft(h) && cropRect.left + dx > cropRect.right && (!pointerRule || q.x > cropRect.right))
        {
            // The step is split at the opposite edge. With a frame of 100..200 and dx = 130, 100
            // is spent collapsing it to 200..200, and the remaining 30 moves the right side,
            // giving 200..230.
            dx -= cropRect.right - cropRect.left;
            cropRect.left = cropRect.right;
            crossedX = true;
        }
        else if (MovesRight(h) && cropRect.right + dx < cropRect.left)
        {
            // The mirror case: 100..200 with dx = -130 collapses to 100..100, and the remaining
            // -30 moves the left side to 70.
            dx += cropRect.right - cropRect.left;
            cropRect.right = cropRect.left;
            crossedX = true;
        }
        if (MovesTop(h) && cropRect.top + dy > cropRect.bottom && (!pointerRule || q.y > cropRect.bottom))
        {
            dy -= cropRect.bottom - cropRect.top;
            cropRect.top = cropRect.bottom;
            crossedY = true;
        }
        else if (MovesBottom(h) && cropRect.bottom + dy < cropRect.top)
        {
            dy += cropRect.bottom - cropRect.top;
            cropRect.bottom = cropRect.top;
            crossedY = true;
        }
        if (crossedX)
            h = MirroredHorizontally(h);
        if (crossedY)
            h = MirroredVertically(h);
        // Crossing one axis turns a corner's diagonal, while crossing both restores it, and side
        // handles keep their cursor. It is set here because Windows sends no cursor query while
        // the mouse is captured.
        if ((crossedX || crossedY) && IsCorner(h) && crossedX != crossedY)
            SetCursor(LoadCursorW(nullptr, CursorOfZone(h)));
        activeHandle = h;
        if ((crossedX || crossedY) && ratio != 0.0 && IsCorner(h))
        {
            // From the collapsed edge to the pointer, the extent too large for the ratio reduced.
            const LONG ax = MovesLeft(h) ? cropRect.right : cropRect.left;
            const LONG ay = MovesTop(h) ? cropRect.bottom : cropRect.top;
            LONG w = std::abs(q.x - ax), hh = std::abs(q.y - ay);
            // At ratio 0.5 a reach of 40 by 40 is cut to 40 by 20, and 40 by 10 to 20 by 10. With
            // no width the height alone sets the size.
            if (w > 0 && static_cast<double>(hh) / w > ratio)
                hh = std::lround(w * ratio);
            else if (hh > 0)
                w = std::lround(hh / ratio);
            // Turned back into steps from the collapsed sides, because the switch below adds them.
            dx = MovesLeft(h) ? (ax - w) - cropRect.left : (ax + w) - cropRect.right;
            dy = MovesTop(h) ? (ay - hh) - cropRect.top : (ay + hh) - cropRect.bottom;
        }
    }
    // 5. The step applied.
    switch (h)
    {
    case 1: cropRect.left += dx; cropRect.top += dy; break;
    case 2: cropRect.top += dy; cropRect.right += dx; break;
    case 3:
    case 6: cropRect.left += dx; cropRect.bottom += dy; break;
    case 4:
    case 8: cropRect.right += dx; cropRect.bottom += dy; break;
    // Handles 5 and 7 subtract the dependent step, matching the sign given to it in the ratio
    // part. In a free drag that step is 0.
    case 5: cropRect.top += dy; cropRect.right -= dx; break;
    case 7: cropRect.right += dx; cropRect.bottom -= dy; break;
    case 9: OffsetRect(&cropRect, dx, dy); break;
    default: break;
    }
    // 6. Repaint and tell the panel.
    if (!EqualRect(&old, &cropRect) || crossedX || crossedY)
    {
        // The limit taken right after the scroll still rested on the frame before this step.
        if (scrolled)
            limitRect = HandleLimits(cx, cy, activeHandle);
        else
            InvalidateFrames(old, cropRect);
        Notify(kCropChanged, &cropRect);
    }
    // The held position is stored, not the raw one, so movement beyond the limit is not carried
    // into the next step.
    lastX = cx;
    lastY = cy;
}

int CCropTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd)
        return 0;
    // Where the pointer is now (the cursor query comes before the move's
    // message is taken from the queue).
    POINT p{};
    GetCursorPos(&p);
    view->ScreenToClient(&p);
    // Hovering writes the field that a drag uses. During a drag the capture keeps these queries
    // away, so the dragged handle is not overwritten.
    activeHandle = HitTest(p.x, p.y);
    SetCursor(LoadCursorW(nullptr, CursorOfZone(activeHandle)));
    return 1;
}

// ---- for the panel -------------------------------------------------------------------------------------------

void CCropTool::SetCropRect(int left, int top, int right, int bottom)
{
    const SIZE size = PictureSize();
    // Left and top are held at 0 or more, right and bottom at the picture's size. The order of the
    // sides is the caller's duty, and the panel gets no notice.
    cropRect = RECT{std::max(left, 0), std::max(top, 0), std::min<int>(right, size.cx), std::min<int>(bottom, size.cy)};
    if (view && view->m_hWnd)
        view->Invalidate(FALSE);
}

bool CCropTool::IsOutsidePicture(int left, int top, int right, int bottom) const
{
    const SIZE size = PictureSize();
    return left < 0 || top < 0 || right >= size.cx || bottom >= size.cy;
}

// Changes the frame to the given size in image pixels, keeping its centre where the picture's
// edges allow. Returns FALSE and leaves the frame untouched if the size does not fit the picture.
BOOL CCropTool::ResizeAroundCentre(int width, int height)
{
    const SIZE size = PictureSize();
    RECT r = cropRect;
    // An odd growth gives its extra pixel to the low side: 5 becomes 2 and 3. A frame past an edge
    // is shifted back: in a picture 100 wide, 60..90 grown by 30 becomes 45..105 and then 40..100.
    auto split = [](LONG& low, LONG& high, int growth, LONG most) {
        high += growth / 2;
        low -= growth - growth / 2;
        if (high > most)
        {
            low -= high - most;
            high = most;
        }
        if (low < 0)
        {
            high += -low;
            low = 0;
        }
    };
    split(r.left, r.right, width - (cropRect.right - cropRect.left), size.cx);
    split(r.top, r.bottom, height - (cropRect.bottom - cropRect.top), size.cy);
    // After the shift to 0 the high side may lie past the picture again, which means the size is
    // too large for it.
    if (r.left < 0 || r.top < 0 || r.right > size.cx || r.bottom > size.cy)
        return FALSE;
    const RECT old = cropRect;
    cropRect = r;
    InvalidateFrames(old, cropRect);
    return TRUE;
}

// The longer side of the frame becomes the leading extent. A 300 by 200 frame in a large picture
// becomes 200 by 300 at ratio 1.5 and 300 by 150 at 0.5. If the resize is refused the frame stays,
// and the returned size is the one in force.
SIZE CCropTool::ApplyRatio(double newRatio, BOOL fromWholePicture, BOOL keepRatio)
{
    ratio = newRatio;
    const SIZE size = PictureSize();
    if (fromWholePicture)
        cropRect = RECT{0, 0, size.cx, size.cy};
    const int longer = std::max(cropRect.right - cropRect.left, cropRect.bottom - cropRect.top);
    int width = 0, height = 0;
    if (newRatio > 1)
    {
        height = std::min<int>(longer, size.cy);
        width = static_cast<int>(height / newRatio);
    }
    else
    {
        width = std::min<int>(longer, size.cx);
        height = static_cast<int>(width * newRatio);
    }
    ResizeAroundCentre(width, height);
    // The ratio then shaped the frame once, and later drags are free again.
    if (!keepRatio)
        ratio = 0.0;
    return GetCropSize();
}

void CCropTool::SetShadeAmount(int amount)
{
    if (amount == shadeAmount)
        return;
    shadeAmount = amount;
    if (!image.IsNull() && view && view->m_hWnd)
        view->Invalidate(FALSE);
}

// ---- painting --------------------------------------------------------------------------------------------------

void CCropTool::PaintInto(HDC dc, const RECT& client)
{
    // Around the picture and the frame: the view's background.
    HBRUSH background = CreateSolidBrush(view ? view->GetViewOptions().backgroundColour : RGB(0, 0, 0));
    FillRect(dc, &client, background);
    DeleteObject(background);
    const RECT p = PictureClientRect(), f = FrameClientRect();
    const SIZE size = PictureSize();
    // 1. The picture, resampled to its size on screen while shown reduced.
    if (!image.IsNull())
    {
        const int pw = p.right - p.left, ph = p.bottom - p.top;
        // The reduced copy is cached and made again just when the size on screen changes. At full
        // size or enlarged it is dropped and the picture itself is stretched.
        if (pw < size.cx || ph < size.cy)
        {
            if (pw > 0 && ph > 0 &&
                (scaledImage.IsNull() || scaledImage->GetWidth() != pw || scaledImage->GetHeight() != ph))
                scaledImage = IP_ResizeDIB(image, pw, ph);
        }
        else
            scaledImage = CDIBPtr();
        IP_StretchDrawDIB(scaledImage.IsNull() ? image : scaledImage, dc, p, COLORONCOLOR);
    }
    Gdiplus::Graphics g(dc);
    // 2. The shading outside the frame.
    if (shadeAmount != 0)
    {
        // The amount is scaled so that kCropOpaqueShade gives full black; larger or negative
        // amounts are held at the ends before the cast to a byte.
        const BYTE alpha = static_cast<BYTE>(std::clamp(MulDiv(shadeAmount, 255, kCropOpaqueShade), 0, 255));
        Gdiplus::SolidBrush shade(Gdiplus::Color(alpha, 0, 0, 0));
        const LONG top = std::clamp(f.top, p.top, p.bottom), bottom = std::clamp(f.bottom, p.top, p.bottom);
        const LONG left = std::clamp(f.left, p.left, p.right), right = std::clamp(f.right, p.left, p.right);
        // The upper and lower strips take the full width and the side strips fill just the height
        // between them. They must not overlap, or the translucent black would show darker there.
        const RECT parts[4] = {{p.left, p.top, p.right, top},
                               {p.left, bottom, p.right, p.bottom},
                               {p.left, top, left, bottom},
                               {right, top, p.right, bottom}};
        for (const RECT& r : parts)
            if (r.right > r.left && r.bottom > r.top)
                g.FillRectangle(&shade, static_cast<INT>(r.left), static_cast<INT>(r.top),
                                static_cast<INT>(r.right - r.left), static_cast<INT>(r.bottom - r.top));
    }
    // 3. The rule-of-thirds guides: a dark line below or right, a white one on it.
    const LONG tw = (f.right - f.left) / 3, th = (f.bottom - f.top) / 3;
    Gdiplus::Pen darkGuide(Gdiplus::Color(50, 0, 0, 0), 2.0f), lightGuide(Gdiplus::Color(100, 255, 255, 255), 1.0f);
    // Measured from both ends, so the remainder falls in the middle: a width of 100 gives guides
    // at 33 and 67.
    const LONG rows[2] = {f.top + th, f.bottom - th}, columns[2] = {f.left + tw, f.right - tw};
    for (LONG y : rows)
        g.DrawLine(&darkGuide, static_cast<INT>(f.left), static_cast<INT>(y + 1), static_cast<INT>(f.right - 1),
                   static_cast<INT>(y + 1));
    for (LONG x : columns)
        g.DrawLine(&darkGuide, static_cast<INT>(x + 1), static_cast<INT>(f.top), static_cast<INT>(x + 1),
                   static_cast<INT>(f.bottom - 1));
    for (LONG y : rows)
        g.DrawLine(&lightGuide, static_cast<INT>(f.left), static_cast<INT>(y), static_cast<INT>(f.right - 1),
                   static_cast<INT>(y));
    for (LONG x : columns)
        g.DrawLine(&lightGuide, static_cast<INT>(x), static_cast<INT>(f.top), static_cast<INT>(x),
                   static_cast<INT>(f.bottom - 1));
    // 4. The frame: dark and wide, then white on it.
    Gdiplus::Pen darkFrame(Gdiplus::Color(100, 0, 0, 0), 3.0f), lightFrame(Gdiplus::Color(200, 255, 255, 255), 1.0f);
    const INT fw = static_cast<INT>(f.right - f.left), fh = static_cast<INT>(f.bottom - f.top);
    g.DrawRectangle(&darkFrame, static_cast<INT>(f.left), static_cast<INT>(f.top), fw, fh);
    g.DrawRectangle(&lightFrame, static_cast<INT>(f.left), static_cast<INT>(f.top), fw, fh);
    // 5. The eight handles.
    const LONG mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
    const POINT handles[8] = {{f.left, f.top},  {mx, f.top},      {f.right, f.top}, {f.left, my},
                              {f.right, my},    {f.left, f.bottom}, {mx, f.bottom}, {f.right, f.bottom}};
    HBRUSH fill = CreateSolidBrush(kCropHandleFill);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // GDI leaves out the right and bottom edge of a rectangle, so a half size of 3 covers -3 to +2
    // around the point.
    for (const POINT& c : handles)
        Rectangle(dc, c.x - kCropHandleHalf, c.y - kCropHandleHalf, c.x + kCropHandleHalf, c.y + kCropHandleHalf);
    // The old objects go back first, since a brush still selected into a DC must not be deleted.
    // The stock pen needs no deletion.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
}

int CCropTool::OnPaint()
{
    if (!view || !view->m_hWnd)
        return 0;
    // The layers of the drawing are built off screen, so the filled background does not flicker
    // through during a drag.
    PaintViewOffscreen(view->m_hWnd, [this](HDC dc, const RECT& client) { PaintInto(dc, client); });
    return 1;
}
