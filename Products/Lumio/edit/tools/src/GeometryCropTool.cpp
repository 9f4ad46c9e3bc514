// The develop crop frame: its geometry in client, fraction and valid-area
// coordinates, the zones, the drag (new rectangle, handles that turn into the
// mirrored one past the opposite side, the move), the constraint to the
// ratio and the valid area, the crop preview's fade and the painting.
#include "Products/Lumio/edit/tools/GeometryCropTool.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/CropRegion.h"
#include "Common/imaging/Draw.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "CropZones.h"

namespace
{
using namespace cropzones;

// Adding a half and truncating rounds to nearest for values from zero up, such as 2.5 to 3.
// Negative input is pulled towards zero instead, so it suits offsets and sizes that are not below
// zero.
int Rounded(double v) { return static_cast<int>(v + 0.5); }

// The region's handle for a dragged zone: it names the dragged corner and
// the moving edge (CropHandle), so corners keep their number and an edge
// zone (top, left, right, bottom) becomes the region's edge of that side.
int RegionHandleOfZone(int zone)
{
    // Zone 0 (no handle) and zone 9 (the inside) both fall to the default and count as the centre.
    switch (zone)
    {
    case 1: return CROP_HANDLE_TOP_LEFT;
    case 2: return CROP_HANDLE_TOP_RIGHT;
    case 3: return CROP_HANDLE_BOTTOM_LEFT;
    case 4: return CROP_HANDLE_BOTTOM_RIGHT;
    case 5: return CROP_HANDLE_TOP;
    case 6: return CROP_HANDLE_LEFT;
    case 7: return CROP_HANDLE_RIGHT;
    case 8: return CROP_HANDLE_BOTTOM;
    default: return CROP_HANDLE_CENTRE;
    }
}

// Reads the modifiers as they were when the mouse message was made; ShiftOrCtrlHeld asks the
// keyboard state instead, for callers that have no message flags.
bool ShiftOrCtrl(UINT flags) { return (flags & (MK_SHIFT | MK_CONTROL)) != 0; }

bool ShiftOrCtrlHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0 || (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The live tools by the key their fade timer's callback carries.
std::map<DWORD, CGeometryCropTool*>& FadingTools()
{
    // Being local to the function, the map is built on first use, so it exists before the first
    // constructor registers itself.
    static std::map<DWORD, CGeometryCropTool*> tools;
    return tools;
}
// Keys count upwards and are not handed back, so a callback with the key of a destroyed tool finds
// nothing rather than a newer tool.
DWORD nextFadeKey = 1;
} // namespace

// Brings each side into 0..1 on its own and does not put left and right, or top and bottom, in
// order. The negated test also catches a NaN, which ends up as 1.
void NormalizedRect::Clamp()
{
    for (double* side : {&left, &top, &right, &bottom})
        if (!(*side > 0.0 && *side < 1.0))
            *side = *side <= 0.0 ? 0.0 : 1.0;
}

CGeometryCropTool::CGeometryCropTool() : fadeKey(nextFadeKey++)
{
    // The timer carries a key instead of a pointer, and FadeCallback looks the tool up here. The
    // entry has to stay until the destructor removes it.
    FadingTools()[fadeKey] = this;
    fadeTimer.SetCallback(&CGeometryCropTool::FadeCallback, fadeKey);
}

CGeometryCropTool::~CGeometryCropTool()
{
    // The timer stops before the key is erased; a callback that came later would find no entry and
    // do nothing.
    fadeTimer.Stop();
    FadingTools().erase(fadeKey);
    if (cropCursor)
        DestroyCursor(cropCursor);
    // Capture is given up just when this tool's press is still open and the view still holds it,
    // so another window's capture is left alone.
    if (buttonDown && view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
}

// ---- geometry -------------------------------------------------------------------------------------------------

RECT CGeometryCropTool::DisplayRect() const
{
    // Fits the area into the client at its own proportions, centred and never enlarged. An area of
    // 4000 x 3000 in a client of 1000 x 600 gets the smaller of 0.25 and 0.2, hence 800 x 600
    // placed at left 100, top 0. An empty rectangle means there is nothing to show, and callers
    // that divide by its size have to allow for that.
    if (image.IsNull() || !view || !view->m_hWnd || areaWidth <= 0 || areaHeight <= 0)
        return RECT{0, 0, 0, 0};
    RECT client{};
    view->GetClientRect(&client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    double scale = std::min(double(ch) / areaHeight, double(cw) / areaWidth);
    if (scale > 0.9999)
        scale = 1.0;
    const int width = static_cast<int>(scale * areaWidth), height = static_cast<int>(scale * areaHeight);
    const int left = client.left + (cw - width) / 2, top = client.top + (ch - height) / 2;
    return RECT{left, top, left + width, top + height};
}

RECT CGeometryCropTool::FrameRect() const
{
    // Without an image the frame is the whole client, and without a shown crop it is the whole
    // picture. Otherwise the fractions are laid over the picture's rectangle: with the picture at
    // 100..900, a left side of 0.25 comes to 300.
    if (image.IsNull())
    {
        RECT client{0, 0, 0, 0};
        if (view && view->m_hWnd)
            view->GetClientRect(&client);
        return client;
    }
    const RECT p = DisplayRect();
    if (!cropShown)
        return p;
    const int pw = p.right - p.left, ph = p.bottom - p.top;
    return RECT{p.left + Rounded(pw * crop.left), p.top + Rounded(ph * crop.top), p.left + Rounded(pw * crop.right),
                p.top + Rounded(ph * crop.bottom)};
}

void CGeometryCropTool::ToNormalized(int x, int y, double* u, double* v) const
{
    // Divides by the size less one, so the last pixel gives exactly 1.0: in a picture 800 wide,
    // offset 799 is 1.0. Points outside the picture give values below 0 or above 1; DragTo relies
    // on this and clamps later.
    const RECT p = DisplayRect();
    const int pw = p.right - p.left, ph = p.bottom - p.top;
    *u = pw > 1 ? double(x - p.left) / (pw - 1) : 0.0;
    *v = ph > 1 ? double(y - p.top) / (ph - 1) : 0.0;
}

POINT CGeometryCropTool::ToArea(int x, int y) const
{
    // Integer scaling from client to area pixels: offset 400 in a picture 800 wide, over an area
    // of 4000, is 2000. The result is not limited to the area.
    const RECT p = DisplayRect();
    const int pw = p.right - p.left, ph = p.bottom - p.top;
    if (pw <= 0 || ph <= 0)
        return POINT{0, 0};
    return POINT{(x - p.left) * areaWidth / pw, (y - p.top) * areaHeight / ph};
}

RECT CGeometryCropTool::CropInAreaPixels() const
{
    // Fractions run from the first to the last pixel, so 1.0 in an area 4000 wide is pixel 3999.
    // ConstrainCrop and the polygon code use the same size less one, and a change to one has to be
    // made in all.
    const int w1 = areaWidth - 1, h1 = areaHeight - 1;
    return RECT{Rounded(w1 * crop.left), Rounded(h1 * crop.top), Rounded(w1 * crop.right), Rounded(h1 * crop.bottom)};
}

RECT CGeometryCropTool::ZoneRect(int zone) const
{
    // Zones 1 to 4 are the corners, 5 to 8 the top, left, right and bottom edges, 9 the inside,
    // and 0 the outer limit of them all. Edge zones begin one reach in from the corners, so they
    // do not overlap the corner squares.
    const RECT f = FrameRect();
    const int d = kGeometryZoneReach;
    auto square = [d](LONG x, LONG y) { return RECT{x - d, y - d, x + d, y + d}; };
    switch (zone)
    {
    case 0: {
        const RECT grown = Grown(f, d), p = DisplayRect();
        // Clipping to the picture keeps handles from being caught beyond its border, because
        // HitTest asks for zone 0 first.
        RECT clipped{};
        IntersectRect(&clipped, &grown, &p);
        return clipped;
    }
    case 1: return square(f.left, f.top);
    case 2: return square(f.right, f.top);
    case 3: return square(f.left, f.bottom);
    case 4: return square(f.right, f.bottom);
    case 5: return RECT{f.left + d, f.top - d, f.right - d, f.top + d};
    case 6: return RECT{f.left - d, f.top + d, f.left + d, f.bottom - d};
    case 7: return RECT{f.right - d, f.top + d, f.right + d, f.bottom - d};
    case 8: return RECT{f.left + d, f.bottom - d, f.right - d, f.bottom + d};
    case 9: return RECT{f.left + d, f.top + d, f.right - d, f.bottom - d};
    default: return RECT{0, 0, 0, 0};
    }
}

int CGeometryCropTool::HitTest(int x, int y) const
{
    if (!cropShown || !Inside(ZoneRect(0), x, y))
        return 0;
    // The first match wins and corners come first, so on a tiny frame whose corner squares overlap
    // a corner is caught before an edge or the inside.
    for (int zone = 1; zone <= 9; ++zone)
        if (Inside(ZoneRect(zone), x, y))
            return zone;
    return 0;
}

bool CGeometryCropTool::HitPicture(int x, int y) const
{
    if (!PolygonMode())
        return Inside(DisplayRect(), x, y);
    // The polygon is kept in area pixels, so the pointer is converted before the test.
    const POINT a = ToArea(x, y);
    return IP_IsPointInRegion(validArea.data(), int(validArea.size()), a.x, a.y) != 0;
}

// ---- the constraint ---------------------------------------------------------------------------------------------

bool CGeometryCropTool::ConstrainCrop(NormalizedRect* r, const POINT* centre) const
{
    // Returns true when *r was rewritten and false when it was left as it was. The size check also
    // keeps w1 and h1 from being zero, as store divides by them.
    if (image.IsNull() || areaWidth < 2 || areaHeight < 2)
        return false;
    const int w1 = areaWidth - 1, h1 = areaHeight - 1;
    RECT px{Rounded(w1 * r->left), Rounded(h1 * r->top), Rounded(w1 * r->right), Rounded(h1 * r->bottom)};
    const int cx = (px.left + px.right) / 2, cy = (px.top + px.bottom) / 2;
    const int w = px.right - px.left, h = px.bottom - px.top;
    const bool polygon = PolygonMode();
    auto store = [&](const RECT& out) {
        *r = NormalizedRect{double(out.left) / w1, double(out.top) / h1, double(out.right) / w1,
                            double(out.bottom) / h1};
        return true;
    };
    if (!polygon)
    {
        // A free ratio without a valid area keeps the rectangle as dragged.
        if (aspectRatio == 0.0)
            return false;
        // A rectangle already at the ratio keeps its exact fractions instead of being rounded to
        // pixels: 300 x 200 passes at 1.5.
        if (h != 0 && aspectRatio == double(w) / h)
            return false;
    }
    // activeHandle is already set at the press, before any drag, so it counts here just while
    // dragging. Otherwise the rectangle is fitted as a whole.
    const int zone = dragging ? activeHandle : 0;
    if (polygon)
    {
        RECT fitted = px;
        // The region call handles the free ratio too, told by its flag, since the rectangle must
        // stay in the valid area even then. The centre argument plays no part in this branch.
        if (!IP_ConstrainRectToRegion(&fitted, validArea.data(), int(validArea.size()), nullptr,
                                      aspectRatio != 0.0, aspectRatio, RegionHandleOfZone(zone)))
            return false;
        // During a drag an unchanged pixel rectangle leaves the finer fractions alone.
        if (dragging && EqualRect(&fitted, &px))
            return false;
        return store(fitted);
    }
    const double ratio = aspectRatio;
    if (zone >= 1 && zone <= 8)
    {
        // For a handle, the side opposite the moving one stays put. An edge handle has no moving
        // side in the other direction, so there the size changes evenly about the centre.
        const bool movesLeft = zone == 1 || zone == 3 || zone == 6;
        const bool movesRight = zone == 2 || zone == 4 || zone == 7;
        const bool movesTop = zone == 1 || zone == 2 || zone == 5;
        const bool movesBottom = zone == 3 || zone == 4 || zone == 8;
        int maxW = areaWidth, maxH = areaHeight;
        // The room runs from the fixed side to the picture's border. About a centre it is twice
        // the shorter distance: in an area 1000 wide with the centre at 300, at most 600.
        if (movesRight)
            maxW = areaWidth - px.left;
        else if (movesLeft)
            maxW = px.right;
        else
            maxW = 2 * std::min(cx, areaWidth - cx);
        if (movesBottom)
            maxH = areaHeight - px.top;
        else if (movesTop)
            maxH = px.bottom;
        else
            maxH = 2 * std::min(cy, areaHeight - cy);
        int newW = w, newH = h;
        // Top and bottom edges let the height decide, left and right edges the width. A corner
        // lets the side that is larger for the ratio decide, so the frame grows to the pointer: at
        // 1.5, 300 x 100 becomes 300 x 200 and 100 x 200 becomes 300 x 200. The last test takes a
        // height of zero without dividing by it.
        if (zone == 5 || zone == 8)
            newW = Rounded(h * ratio);
        else if (zone == 6 || zone == 7)
            newH = Rounded(w / ratio);
        else if (!(h != 0 && double(w) / h > ratio) && !(h == 0 && w > 0))
            newW = Rounded(h * ratio);
        else
            newH = Rounded(w / ratio);
        // The height is limited after the width. That step can just make the width smaller, so the
        // first limit still holds afterwards.
        if (newW > maxW)
        {
            newW = maxW;
            newH = Rounded(maxW / ratio);
        }
        if (newH > maxH)
        {
            newH = maxH;
            newW = Rounded(maxH * ratio);
        }
        if (movesLeft)
            px.left = px.right - newW;
        else if (movesRight)
            px.right = px.left + newW;
        else
        {
            // For an odd width the extra pixel goes to the left: a width of 5 puts 3 before the
            // centre and 2 after it.
            px.left = cx - (newW + 1) / 2;
            px.right = px.left + newW;
        }
        if (movesTop)
            px.top = px.bottom - newH;
        else if (movesBottom)
            px.bottom = px.top + newH;
        else
        {
            px.top = cy - (newH + 1) / 2;
            px.bottom = px.top + newH;
        }
        return store(px);
    }
    // Not dragging a handle: the area stays at the new ratio, centred, inside the picture.
    int newW = std::min(areaWidth, static_cast<int>(std::sqrt(double(w) * h * ratio)));
    int newH = Rounded(newW / ratio);
    if (newH > areaHeight)
    {
        newH = areaHeight;
        newW = Rounded(areaHeight * ratio);
    }
    const POINT at = centre ? *centre : POINT{cx, cy};
    px.left = at.x - newW / 2;
    px.top = at.y - newH / 2;
    px.right = px.left + newW;
    px.bottom = px.top + newH;
    // The rectangle is pushed back by shifting, not trimming, which keeps the ratio. As it is no
    // larger than the area, the second shift in a direction does not undo the first.
    if (px.left < 0)
        OffsetRect(&px, -px.left, 0);
    if (px.right > areaWidth)
        OffsetRect(&px, areaWidth - px.right, 0);
    if (px.top < 0)
        OffsetRect(&px, 0, -px.top);
    if (px.bottom > areaHeight)
        OffsetRect(&px, 0, areaHeight - px.bottom);
    return store(px);
}

// ---- tool slots ----------------------------------------------------------------------------------------------

void CGeometryCropTool::SetView(CEditDIBView* newView)
{
    // A null view keeps the former one, but the reset below still runs. lastCrop is not touched,
    // so RestoreLastCrop can bring the frame back later.
    if (newView)
        view = newView;
    if (view)
        if (CSelectionMask* selection = view->GetSelection())
            selection->Clear();
    crop = kIdentityCrop;
    cropShown = false;
    fadeTimer.Stop();
    overlayOpacity = cropPreview ? 0.0 : 1.0;
}

void CGeometryCropTool::InvalidateFrame(const RECT& f, bool update)
{
    if (!view || !view->m_hWnd)
        return;
    // Half of each handle sticks out past the frame, so the area is grown by that much plus a
    // margin; otherwise traces of handles would stay behind.
    const RECT r = Grown(f, kGeometryRepaintMargin + kGeometryHandleSize / 2);
    view->InvalidateRect(&r, FALSE);
    if (update)
        view->UpdateWindow();
}

int CGeometryCropTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    const int zone = HitTest(x, y);
    // In polygon mode a handle can lie outside the valid area and may still be grabbed, which is
    // why both tests have to fail before the press is ignored.
    if (!HitPicture(x, y) && zone == 0)
        return 1;
    if (view && view->m_hWnd)
        view->SetCapture();
    // The press just records the start; the crop changes once OnMouseMove sees a real drag. DragTo
    // measures from this crop and this anchor.
    dragStartCrop = crop;
    anchor = POINT{x, y};
    activeHandle = zone;
    buttonDown = true;
    // With the button down PaintInto swaps the grid for the thirds, so the frame needs repainting
    // even if the pointer never moves.
    if (zone != 0)
        InvalidateFrame(FrameRect(), false);
    return 1;
}

int CGeometryCropTool::OnMouseMove(UINT flags, int x, int y)
{
    if (buttonDown && !dragging && (flags & MK_LBUTTON) && (activeHandle != 0 || HitPicture(anchor.x, anchor.y)))
    {
        // The system's drag distance has to be reached in one direction, so that a click with a
        // slight tremble leaves the crop alone.
        if (std::abs(x - anchor.x) >= GetSystemMetrics(SM_CXDRAG) ||
            std::abs(y - anchor.y) >= GetSystemMetrics(SM_CYDRAG))
        {
            dragging = true;
            // Shift or Ctrl starts a new rectangle even when the press was on a handle or inside
            // the frame.
            if (ShiftOrCtrl(flags))
                activeHandle = 0;
            if (activeHandle == 0)
            {
                // A new rectangle from the press point, its bottom-right corner under the pointer.
                InvalidateFrame(FrameRect(), false);
                // The old frame has to be invalidated before this line, because afterwards
                // FrameRect no longer knows where it was.
                crop = NormalizedRect{0, 0, 0, 0};
                double u = 0, v = 0;
                ToNormalized(anchor.x, anchor.y, &u, &v);
                dragStartCrop = NormalizedRect{u, v, u, v};
                // Zone 4 makes DragTo move the right and bottom sides. Going up or left from the
                // anchor works through the mirroring there.
                activeHandle = 4;
                SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
                DragTo(x, y);
                cropShown = true;
                if (view && view->m_hWnd)
                    view->UpdateWindow();
                return 1;
            }
        }
    }
    if (dragging)
        DragTo(x, y);
    return 1;
}

void CGeometryCropTool::DragTo(int x, int y)
{
    // Each step is worked out from the start of the drag, not from the last result, so rounding
    // and constraints do not add up. With the anchor at 0.2 and the pointer at 0.3, a left side
    // that started at 0.25 goes to 0.35.
    double au = 0, av = 0, pu = 0, pv = 0;
    ToNormalized(anchor.x, anchor.y, &au, &av);
    ToNormalized(x, y, &pu, &pv);
    const double dx = pu - au, dy = pv - av;
    NormalizedRect c = dragStartCrop;
    switch (activeHandle)
    {
    case 1: c.left += dx, c.top += dy; break;
    case 2: c.right += dx, c.top += dy; break;
    case 3: c.left += dx, c.bottom += dy; break;
    case 4: c.right += dx, c.bottom += dy; break;
    case 5: c.top += dy; break;
    case 6: c.left += dx; break;
    case 7: c.right += dx; break;
    case 8: c.bottom += dy; break;
    case 9: {
        // This branch returns early: a move cannot turn sides over, and the region call already
        // finds the place. If it finds none, the frame stays where it was.
        if (PolygonMode())
        {
            // The pointer's displacement in client pixels, taken into area
            // pixels, so that the frame keeps pace with the pointer.
            const RECT p = DisplayRect();
            const int pw = std::max<int>(1, p.right - p.left), ph = std::max<int>(1, p.bottom - p.top);
            const int w1 = areaWidth - 1, h1 = areaHeight - 1;
            // With an area of 4000 shown 800 wide, 10 pixels of pointer travel are 50 area pixels.
            const int mx = static_cast<int>(std::lround(double(x - anchor.x) * areaWidth / pw));
            const int my = static_cast<int>(std::lround(double(y - anchor.y) * areaHeight / ph));
            const RECT start{Rounded(dragStartCrop.left * w1), Rounded(dragStartCrop.top * h1),
                             Rounded(dragStartCrop.right * w1), Rounded(dragStartCrop.bottom * h1)};
            RECT placed{};
            if (IP_MoveRectIntoRegion(start.left + mx, start.top + my, start.right + mx, start.bottom + my,
                                      validArea.data(), int(validArea.size()), &placed))
            {
                const NormalizedRect moved{double(placed.left) / w1, double(placed.top) / h1,
                                           double(placed.right) / w1, double(placed.bottom) / h1};
                SetCropRect(&moved, TRUE);
                lastCrop = crop;
            }
            UpdateCursor(x, y);
            return;
        }
        c.left += dx, c.right += dx, c.top += dy, c.bottom += dy;
        // The opposite side is shifted first, by the overhang, so the size is kept: -0.1..0.4
        // becomes 0..0.5. Setting the side to its limit first would lose the overhang.
        if (c.left < 0)
            c.right -= c.left, c.left = 0;
        if (c.right > 1)
            c.left -= c.right - 1, c.right = 1;
        if (c.top < 0)
            c.bottom -= c.top, c.top = 0;
        if (c.bottom > 1)
            c.top -= c.bottom - 1, c.bottom = 1;
        break;
    }
    default: break;
    }
    // A handle dragged past the opposite side becomes the mirrored one; the
    // drag goes on from here with the sides as they now lie.
    if (c.right < c.left)
    {
        if (view && view->m_hWnd)
            view->Invalidate(FALSE);
        std::swap(c.left, c.right);
        // The drag starts afresh from the swapped sides and the present pointer position. Without
        // the new anchor the next step would add the whole distance again. The vertical start is
        // left alone, as that direction is handled separately below.
        dragStartCrop.left = c.left, dragStartCrop.right = c.right;
        anchor.x = x;
        activeHandle = MirroredHorizontally(activeHandle);
    }
    if (c.top > c.bottom)
    {
        if (view && view->m_hWnd)
            view->Invalidate(FALSE);
        std::swap(c.top, c.bottom);
        dragStartCrop.top = c.top, dragStartCrop.bottom = c.bottom;
        anchor.y = y;
        activeHandle = MirroredVertically(activeHandle);
    }
    // Comes after the mirroring, so the cursor matches the handle that is now being dragged.
    UpdateCursor(x, y);
    // Clamping has to come before the constraint, which works out the room left from sides that
    // lie inside the picture.
    c.Clamp();
    ConstrainCrop(&c, nullptr);
    if (activeHandle != 9 && !image.IsNull())
    {
        // A resized frame keeps at least one image pixel each way: 0.00025 for a width of 4000. A
        // move is left out because it does not resize.
        const double w = 1.0 / image->GetWidth(), h = 1.0 / image->GetHeight();
        const double width = c.right - c.left, height = c.bottom - c.top;
        if (width >= 0 && width < w)
            c.right = c.left + w;
        else if (width > -w && width <= 0)
            c.right = c.left - w;
        if (height >= 0 && height < h)
            c.bottom = c.top + h;
        else if (height > -h && height <= 0)
            c.bottom = c.top - h;
    }
    SetCropRect(&c, TRUE);
    // Written here as well because SetCropRect returns early, without storing lastCrop, when
    // nothing differs from the present crop.
    lastCrop = c;
}

int CGeometryCropTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags, (void)x, (void)y;
    if (view && view->m_hWnd && GetCapture() == view->m_hWnd)
        ReleaseCapture();
    // The drag state is cleared before Notify, so a constraint run from the receiver no longer
    // follows the dragged handle.
    activeHandle = 0;
    buttonDown = false;
    if (dragging)
    {
        dragging = false;
        // The receiver gets a copy, so writing to it does not alter the tool's crop. A click that
        // never became a drag sends nothing.
        NormalizedRect ended = crop;
        Notify(kGeometryCropEnded, &ended);
    }
    // The grid comes back and the thirds go: the whole frame is painted again.
    if (view && view->m_hWnd)
        view->Invalidate(FALSE);
    return 1;
}

int CGeometryCropTool::OnLButtonDblClk(UINT flags, int x, int y)
{
    (void)flags;
    // Double clicks count on the handles, the edges and the inside of a shown frame; elsewhere
    // they do nothing.
    if (HitTest(x, y) != 0)
    {
        POINT at{x, y};
        Notify(kGeometryCropDoubleClick, &at);
    }
    return 1;
}

int CGeometryCropTool::OnMouseWheel(UINT flags, short delta, int screenX, int screenY)
{
    (void)screenX, (void)screenY;
    // One notch of 120 is one step, or ten with Shift or Ctrl (1200 / 120). Less than a notch
    // divides to 0 and is still reported.
    int steps = static_cast<short>(ShiftOrCtrl(flags) ? delta * 10 : delta) / WHEEL_DELTA;
    Notify(kGeometryCropWheel, &steps);
    return 1;
}

int CGeometryCropTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd)
        return 0;
    // The message carries no position, so the pointer is asked for and taken into client
    // coordinates, which the hit tests expect.
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(view->m_hWnd, &at);
    UpdateCursor(at.x, at.y);
    return 1;
}

void CGeometryCropTool::UpdateCursor(int x, int y)
{
    // While dragging, the handle's cursor stays even when the pointer leaves its zone. With Shift
    // or Ctrl held, the handles are ignored, just as OnMouseMove does when it starts a new
    // rectangle.
    const int zone = dragging ? activeHandle : ShiftOrCtrlHeld() ? 0 : HitTest(x, y);
    if (zone != 0)
    {
        SetCursor(LoadCursorW(nullptr, CursorOfZone(zone)));
        return;
    }
    HCURSOR onPicture = HitPicture(x, y) ? GetCropCursor() : nullptr;
    SetCursor(onPicture ? onPicture : LoadCursorW(nullptr, IDC_ARROW));
}

HCURSOR CGeometryCropTool::GetCropCursor()
{
    // Loaded at first need and kept. After a failed load the next call tries again, and
    // UpdateCursor shows the arrow meanwhile.
    if (!cropCursor)
        cropCursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kGeometryCropCursor));
    return cropCursor;
}

// ---- for the panel -------------------------------------------------------------------------------------------

void CGeometryCropTool::SetImage(CDIBPtr picture)
{
    image = picture;
    // The area goes back to the image's own size, so a valid area with another size has to be set
    // after the image. The stored polygon is not cleared here.
    areaWidth = image.IsNull() ? 0 : image->GetWidth();
    areaHeight = image.IsNull() ? 0 : image->GetHeight();
    if (view && view->m_hWnd)
        view->Invalidate(TRUE);
}

void CGeometryCropTool::SetValidArea(const POINT* points, int count, const POINT* centre, int width, int height)
{
    areaWidth = width;
    areaHeight = height;
    // A null pointer or a count of zero removes the valid area. No repaint is asked for here; that
    // is left to the caller.
    validArea.clear();
    if (points && count > 0)
    {
        // Negative coordinates are raised to 0. Four separate corners are stored as five points,
        // the last repeating the first.
        for (int i = 0; i < count; ++i)
            validArea.push_back(POINT{std::max<LONG>(points[i].x, 0), std::max<LONG>(points[i].y, 0)});
        // The region is drawn from point to point: an open outline is closed here.
        if (validArea.front().x != validArea.back().x || validArea.front().y != validArea.back().y)
            validArea.push_back(validArea.front());
    }
    validCentre = centre ? *centre : POINT{0, 0};
}

void CGeometryCropTool::SetCropRect(const NormalizedRect* r, BOOL repaint)
{
    // An equal rectangle changes nothing at all, not even cropShown, so a hidden frame stays
    // hidden.
    if (!r || !r->Differs(crop))
        return;
    // The old frame is read before crop changes, and the union with the new one is repainted, so
    // the old lines vanish in the same step.
    const RECT before = FrameRect();
    crop = *r;
    ConstrainCrop(&crop, nullptr);
    lastCrop = crop;
    cropShown = true;
    if (repaint && view && view->m_hWnd)
    {
        const RECT after = FrameRect();
        RECT both{};
        UnionRect(&both, &before, &after);
        InvalidateFrame(both, true);
    }
}

void CGeometryCropTool::ResetCrop()
{
    // lastCrop is kept, so RestoreLastCrop can undo this.
    crop = kIdentityCrop;
    cropShown = false;
    if (view && view->m_hWnd)
        view->Invalidate(FALSE);
}

void CGeometryCropTool::RestoreLastCrop()
{
    crop = lastCrop;
    // The ratio or valid area may have changed since lastCrop was stored, so it is constrained
    // again. An identity crop does not switch the frame on, and repainting is left to the caller.
    ConstrainCrop(&crop, nullptr);
    if (crop.Differs(kIdentityCrop))
        cropShown = true;
}

void CGeometryCropTool::SetAspectRatio(double ratio, BOOL fit, BOOL repaint)
{
    aspectRatio = ratio;
    if (cropShown)
    {
        // The shown frame is adapted first and fitted afterwards, so FitCrop takes its centre from
        // the adapted frame.
        NormalizedRect copy = crop;
        if (ConstrainCrop(&copy, nullptr) && copy.Differs(crop))
        {
            crop = copy;
            ConstrainCrop(&crop, nullptr);
            lastCrop = crop;
        }
    }
    if (fit)
        FitCrop(repaint);
    if (repaint && view && view->m_hWnd)
        view->Invalidate(FALSE);
}

void CGeometryCropTool::FitCrop(BOOL repaint)
{
    // The centre has to be taken before crop is reset to the identity below. It is used when there
    // is no polygon; with one, validCentre takes its place.
    const RECT now = CropInAreaPixels();
    const POINT centre{(now.left + now.right) / 2, (now.top + now.bottom) / 2};
    crop = kIdentityCrop;
    if (PolygonMode())
    {
        RECT largest{};
        const int w1 = areaWidth - 1, h1 = areaHeight - 1;
        // If the area is too small or no rectangle is found, crop stays the identity.
        if (w1 > 0 && h1 > 0 &&
            IP_LargestRectInRegion(validArea.data(), int(validArea.size()), &validCentre, aspectRatio != 0.0,
                                   aspectRatio, &largest))
            crop = NormalizedRect{double(largest.left) / w1, double(largest.top) / h1, double(largest.right) / w1,
                                  double(largest.bottom) / h1};
    }
    else
        ConstrainCrop(&crop, &centre);
    cropShown = true;
    if (repaint && view && view->m_hWnd)
        view->Invalidate(FALSE);
}

void CGeometryCropTool::SetCropPreview(BOOL on, BOOL repaint)
{
    cropPreview = on != FALSE;
    // The opacity belongs to the frame and guides: 1 shows them, 0 is the finished preview, in
    // which the shading has become opaque.
    const double target = cropPreview ? 0.0 : 1.0;
    if (dragging)
    {
        fadeTimer.Stop();
        overlayOpacity = target;
        if (repaint && view && view->m_hWnd)
            view->Invalidate(FALSE);
        return;
    }
    if (overlayOpacity == target)
        return;
    // The fade starts from the present opacity, so switching back halfway goes on from there
    // without a jump.
    fadeTimer.Start(kGeometryFadeSeconds, kGeometryFadeStep, overlayOpacity, target, nullptr);
}

void CGeometryCropTool::FadeCallback(DWORD key, double value)
{
    // Uses find because the index operator would add a null entry for a key that is gone.
    const auto found = FadingTools().find(key);
    if (found != FadingTools().end())
        found->second->OnFadeStep(value);
}

void CGeometryCropTool::OnFadeStep(double value)
{
    overlayOpacity = value;
    if (view && view->m_hWnd)
    {
        // Painting at once, not when the queue is empty, makes each fade step visible.
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
}

void CGeometryCropTool::SetGridVisible(BOOL on)
{
    const bool shown = on != FALSE;
    if (shown == gridVisible)
        return;
    gridVisible = shown;
    if (view && view->m_hWnd)
        view->Invalidate(FALSE);
}

// ---- painting --------------------------------------------------------------------------------------------------

void CGeometryCropTool::PaintInto(HDC dc, const RECT& client)
{
    // The order of drawing matters: background, picture, grid, shading, guides, then frame and
    // handles on top.
    view->FillBackground(dc, client);
    const ViewOptions& options = view->GetViewOptions();
    const RECT p = DisplayRect(), f = FrameRect();
    const int pw = p.right - p.left, ph = p.bottom - p.top;

    // 1. The picture, clipped to the crop (crop preview) or to the valid area
    //    when something other than one colour lies around it.
    HRGN clip = nullptr;
    if (options.backgroundPattern || view->IsColorManaged())
    {
        if (cropPreview)
            clip = CreateRectRgn(f.left, f.top, f.right, f.bottom);
        else if (PolygonMode())
        {
            std::vector<POINT> scaled;
            // The polygon is stretched by 6 pixels and shifted back by 2 and 3, so its outline
            // lies slightly outside the picture. With pw 800, a point at x 0 lands 2 pixels before
            // the left side and one at areaWidth 4 pixels past the right.
            for (const POINT& a : validArea)
                scaled.push_back(POINT{MulDiv(a.x, pw + 6, areaWidth) + p.left - 2,
                                       MulDiv(a.y, ph + 6, areaHeight) + p.top - 3});
            clip = CreatePolygonRgn(scaled.data(), int(scaled.size()), ALTERNATE);
        }
        // Selecting a region copies it, so the handle still has to be deleted further down.
        if (clip)
            SelectClipRgn(dc, clip);
    }
    view->ApplyColorManagement(dc);
    IP_DrawDIB(image, dc, p);
    // Colour management is switched off again before the overlay is drawn; it is meant for the
    // picture.
    SetICMMode(dc, ICM_OFF);

    Gdiplus::Graphics g(dc);
    // 2. The grid, while the button is up.
    if (gridVisible && !buttonDown && overlayOpacity != 0.0)
    {
        const BYTE alpha = static_cast<BYTE>(overlayOpacity * 50);
        // The spacing is at most a sixth of the picture's shorter side but not below the least
        // size. A frame with room for fewer than three cells gets no grid.
        const int s = std::max(kGeometryLeastGridSize, std::min(gridSize, std::min(pw, ph) / 6));
        const int shorter = std::min(f.right - f.left, f.bottom - f.top);
        if (s > 0 && shorter / s > 2)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                // A black line one pixel further right and down goes under the white one, so the
                // grid shows on light and dark pictures alike.
                const int offset = pass == 0 ? 1 : 0;
                Gdiplus::Pen pen(pass == 0 ? Gdiplus::Color(alpha, 0, 0, 0) : Gdiplus::Color(alpha, 255, 255, 255),
                                 1.0f);
                // Lines are counted from the client's corner, not the frame's, so the grid stands
                // still when the frame is moved or resized.
                for (int xk = client.left + offset; xk <= f.right; xk += s)
                    if (xk >= f.left)
                        g.DrawLine(&pen, xk, static_cast<INT>(f.top + offset), xk, static_cast<INT>(f.bottom));
                for (int yk = client.top + offset; yk <= f.bottom; yk += s)
                    if (yk >= f.top)
                        g.DrawLine(&pen, static_cast<INT>(f.left + offset), yk, static_cast<INT>(f.right), yk);
            }
        }
    }
    if (cropShown)
    {
        // 3. The shading outside the crop.
        if (shadeAmount != 0 && (!cropPreview || !options.backgroundPattern))
        {
            // The shading runs from m at full opacity to 255 in the finished preview. With m 128
            // and an opacity of 0.5 it is 63.5 + 128, cut to 191.
            const int m = MulDiv(shadeAmount, 255, kGeometryOpaqueShade);
            const BYTE alpha = static_cast<BYTE>(std::clamp(int((1.0 - overlayOpacity) * (255 - m) + m), 0, 255));
            const COLORREF back = options.backgroundColour;
            Gdiplus::SolidBrush shade(Gdiplus::Color(alpha, GetRValue(back), GetGValue(back), GetBValue(back)));
            // The top and bottom strips take the full width and the side strips just the height
            // between them. No spot is covered twice, which would show as darker corners.
            const RECT parts[4] = {{p.left, p.top, p.right, f.top},
                                   {p.left, f.bottom, p.right, p.bottom},
                                   {p.left, f.top, f.left, f.bottom},
                                   {f.right, f.top, p.right, f.bottom}};
            // A crop that touches the picture's border leaves an empty strip there, which is
            // skipped.
            for (const RECT& r : parts)
                if (r.right > r.left && r.bottom > r.top)
                    g.FillRectangle(&shade, static_cast<INT>(r.left), static_cast<INT>(r.top),
                                    static_cast<INT>(r.right - r.left), static_cast<INT>(r.bottom - r.top));
        }
        // The clip goes before the guides and frame are drawn, since the handles reach past the
        // crop. Setting it to null keeps the block at the end from deleting it again.
        if (clip)
        {
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
            clip = nullptr;
        }
        const int fw = f.right - f.left, fh = f.bottom - f.top;
        // 4. The rule-of-thirds guides and a centre cross while the button is held.
        if (buttonDown && fw > 0 && fh > 0 && overlayOpacity != 0.0)
        {
            // Rounds a third to the nearest pixel: 301 gives 100, 302 gives 101. The lines are
            // measured from both sides, so the outer parts are equal and the middle one takes the
            // remainder.
            const int tw = static_cast<int>((fw + 1.5) / 3), th = static_cast<int>((fh + 1.5) / 3);
            const int shorter = std::min(fw, fh);
            const int arm = std::min(shorter / 10, 16);
            int alpha = static_cast<int>(overlayOpacity * 100);
            // On frames under 100 pixels the guides grow fainter: with a shorter side of 50, an
            // alpha of 100 drops to 50.
            if (shorter < 100)
                alpha = alpha * shorter / 100;
            const int mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
            for (int pass = 0; pass < 2; ++pass)
            {
                const int o = pass == 0 ? 1 : 0;
                Gdiplus::Pen pen(pass == 0 ? Gdiplus::Color(BYTE(alpha), 0, 0, 0)
                                           : Gdiplus::Color(BYTE(alpha), 255, 255, 255),
                                 1.0f);
                for (int yk : {int(f.top) + th, int(f.bottom) - th})
                    g.DrawLine(&pen, INT(f.left + o), yk + o, INT(f.right - 1 + o), yk + o);
                for (int xk : {int(f.left) + tw, int(f.right) - tw})
                    g.DrawLine(&pen, xk + o, INT(f.top + o), xk + o, INT(f.bottom - 1 + o));
                g.DrawLine(&pen, mx - arm + o, my + o, mx + arm + o, my + o);
                g.DrawLine(&pen, mx + o, my - arm + o, mx + o, my + arm + o);
            }
        }
        // 5. The frame and the eight handles.
        const BYTE frameAlpha = static_cast<BYTE>(overlayOpacity * 255);
        if (frameAlpha != 0)
        {
            Gdiplus::Pen black(Gdiplus::Color(frameAlpha, 0, 0, 0), 1.0f),
                white(Gdiplus::Color(frameAlpha, 255, 255, 255), 1.0f);
            g.DrawRectangle(&black, INT(f.left), INT(f.top), fw, fh);
            g.DrawRectangle(&white, INT(f.left), INT(f.top), fw, fh);
            const LONG mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
            // The points stand in the order of zones 1 to 8.
            const POINT handles[8] = {{f.left, f.top}, {f.right, f.top}, {f.left, f.bottom}, {f.right, f.bottom},
                                      {mx, f.top},     {f.left, my},     {f.right, my},      {mx, f.bottom}};
            Gdiplus::SolidBrush fill(Gdiplus::Color(frameAlpha, GetRValue(kGeometryHandleFill),
                                                    GetGValue(kGeometryHandleFill), GetBValue(kGeometryHandleFill)));
            const int half = kGeometryHandleSize / 2;
            for (const POINT& c : handles)
            {
                g.FillRectangle(&fill, INT(c.x - half), INT(c.y - half), kGeometryHandleSize, kGeometryHandleSize);
                // GDI+ outlines cover one pixel more than the given size, so one less keeps the
                // border on the edge of the filled square.
                g.DrawRectangle(&black, INT(c.x - half), INT(c.y - half), kGeometryHandleSize - 1,
                                kGeometryHandleSize - 1);
            }
        }
    }
    // Reached with a region still selected when no crop is shown, as the block above releases it
    // otherwise.
    if (clip)
    {
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
}

int CGeometryCropTool::OnPaint()
{
    if (!view || !view->m_hWnd)
        return 0;
    // Without a picture the window is only validated.
    if (image.IsNull())
        PaintViewOffscreen(view->m_hWnd, nullptr);
    else
        PaintViewOffscreen(view->m_hWnd, [this](HDC dc, const RECT& client) { PaintInto(dc, client); });
    return 1;
}
