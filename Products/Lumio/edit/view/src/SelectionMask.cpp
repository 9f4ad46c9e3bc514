// The selection mask: shapes and polygons drawn with GDI on a DIB-section copy
// of the mask, the outline runs derived from the mask, and the animated
// outline drawn from the runs.

#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/effects/MagicWandSelector.h"

#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cstring>

namespace
{
// Starting reserve for the point list and both run lists; they grow past it as needed.
constexpr size_t kInitialCapacity = 500;
// Upper limit for one DrawAnts call, applied to the horizontal and the vertical runs separately,
// so a long outline is spread over several calls.
constexpr size_t kRunsPerCall = 300;
// Least number of DrawAnts calls between two shifts of the dash pattern; an outline that needs
// more calls to draw stretches it.
constexpr int kStepsPerPhase = 26;
// The pattern tests bit 4 of a running sum and so repeats after 8 pixels; wrapping the phase at 8
// makes the movement seamless.
constexpr int kPhases = 8;

// BITMAPINFO declares room for a single colour, but GetDIBits writes a full colour table behind
// the header of an 8-bit bitmap, hence the 256 entries.
struct GreyInfo
{
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
} // namespace

CSelectionMask::CSelectionMask(int w, int h) : width(std::max(0, w)), height(std::max(0, h))
{
    Allocate();
}

// Takes the pixels of an 8-bit image as the mask and derives the runs from them. An image of
// another depth gives a zeroed mask of the same size without runs, and a null one a mask of size 0
// by 0.
CSelectionMask::CSelectionMask(const CDIBPtr& image)
    : width(image.IsNull() ? 0 : image->GetWidth()), height(image.IsNull() ? 0 : image->GetHeight())
{
    Allocate();
    if (!mask.IsNull() && !image.IsNull() && image->GetBitCount() == 8)
    {
        std::memcpy(mask->GetBits(), image->GetBits(), std::min(mask->GetImageSize(), image->GetImageSize()));
        BuildOutline(kOutlineThreshold);
    }
}

CSelectionMask::CSelectionMask(const CSelectionMask& other) : width(other.width), height(other.height)
{
    Allocate();
    // Pixels, runs and bounds are copied only when the source has an outline; otherwise the new
    // mask stays zeroed as Allocate left it. The mode is copied either way.
    if (!other.hRuns.empty() || !other.vRuns.empty())
    {
        if (!mask.IsNull() && !other.mask.IsNull())
            std::memcpy(mask->GetBits(), other.mask->GetBits(), mask->GetImageSize());
        hRuns = other.hRuns;
        vRuns = other.vRuns;
        bounds = other.bounds;
    }
    mode = other.mode;
}

CSelectionMask::~CSelectionMask() { Free(); }

// Leaves the mask null when a side is 0 or the factory gives no bitmap, so the other methods test
// for that before they touch pixels.
void CSelectionMask::Allocate()
{
    points.reserve(kInitialCapacity);
    hRuns.reserve(kInitialCapacity);
    vRuns.reserve(kInitialCapacity);
    if (width <= 0 || height <= 0)
        return;
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return;
    mask = factory->GetGreyDIB(width, height, nullptr);
    if (mask.IsNull())
        return;
    std::memset(mask->GetBits(), 0, mask->GetImageSize());
    mask->Label() = u"Selection Mask";
}

void CSelectionMask::Free()
{
    points.clear();
    points.shrink_to_fit();
    hRuns.clear();
    hRuns.shrink_to_fit();
    vRuns.clear();
    vRuns.shrink_to_fit();
    mask.Release();
}

// An inside-out rectangle that the min and max steps can grow from: after it, AddPoint(10, 20)
// gives left 10, top 20, right 11, bottom 21. BuildOutline takes it as a sign to scan the whole
// mask.
void CSelectionMask::UnsetBounds() { bounds = RECT{0xFFFF, 0xFFFF, 0, 0}; }

BYTE* CSelectionMask::Row(int y) const { return mask->GetScanLine(height - 1 - y); }

BYTE CSelectionMask::ValueAt(int x, int y) const
{
    if (mask.IsNull() || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return Row(y)[x];
}

BOOL CSelectionMask::GetMaskCopy(CDIBPtr& out, BOOL flipRows) const
{
    out.Release();
    if (mask.IsNull())
        return FALSE;
    CDIBFactoryLock factory;
    out = factory->GetDIB(width, height, 8, mask->GetNumColors(), mask->GetPalette(), nullptr, FALSE);
    if (out.IsNull())
        return FALSE;
    const DWORD stride = mask->GetStride();
    for (int r = 0; r < height; ++r)
        std::memcpy(out->GetScanLine(flipRows ? height - 1 - r : r), mask->GetScanLine(r), stride);
    return TRUE;
}

// Any non-zero value counts, even one at or below the threshold used for the outline; points
// outside the mask are not contained.
bool CSelectionMask::Contains(int x, int y) const { return ValueAt(x, y) != 0; }

// Without runs the answer is the empty rectangle whatever the field holds, because BuildOutline
// leaves the bounds spanning the full mask when it finds no pixel set.
RECT CSelectionMask::GetBounds() const
{
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom || hRuns.empty() || vRuns.empty())
        return RECT{0, 0, 0, 0};
    return bounds;
}

void CSelectionMask::Clear()
{
    points.clear();
    hRuns.clear();
    vRuns.clear();
    UnsetBounds();
    if (!mask.IsNull())
        std::memset(mask->GetBits(), 0, mask->GetImageSize());
}

// Starts a polygon: Begin, then AddPoint for the corners, then ClosePolygon, which draws them in
// the mode stored here. The mask pixels stay untouched until then.
void CSelectionMask::Begin(int newMode)
{
    mode = newMode;
    // This must look at the runs before they are cleared below. When an existing selection is
    // added to or cut, its bounds are kept so that the later scan still covers the old pixels.
    if (newMode == kSelectReplace || (hRuns.empty() && vRuns.empty()))
        UnsetBounds();
    points.clear();
    hRuns.clear();
    vRuns.clear();
}

// Right and bottom are exclusive, hence the + 1. The bounds grow with the corners because
// ClosePolygon relies on them to tell BuildOutline where to scan.
void CSelectionMask::AddPoint(int x, int y)
{
    points.push_back(POINT{x, y});
    bounds.left = std::min<LONG>(bounds.left, x);
    bounds.top = std::min<LONG>(bounds.top, y);
    bounds.right = std::max<LONG>(bounds.right, x + 1);
    bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
}

// Runs the callback on a GDI bitmap made from the mask and reads the result back into the mask.
// White pen and brush are preselected, so a callback that only adds need not choose a colour. If
// the mask is null or a GDI object can't be made, the callback isn't run and the mask keeps its
// pixels.
template <class Draw> void CSelectionMask::DrawWithGdi(Draw draw)
{
    if (mask.IsNull())
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = mask->CreateHBITMAP(FALSE);
    if (!dc || !section)
    {
        if (section)
            DeleteObject(section);
        if (dc)
            DeleteDC(dc);
        return;
    }
    HGDIOBJ oldObject = SelectObject(dc, section);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    draw(dc);
    // The callback may have selected other stock objects; putting back the DC's first ones undoes
    // that too. The bitmap must leave the DC before GetDIBits, which requires a bitmap that is not
    // selected, and before DeleteObject.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldObject);
    GreyInfo info{};
    info.header = *mask->GetInfoHeader();
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    GetDIBits(dc, section, 0, static_cast<UINT>(height), mask->GetBits(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(section);
}

namespace
{
// White marks selected pixels and black unselected ones. Pen and brush change together so that a
// shape's border gets the same value as its inside. Stock objects need no deleting, and
// DrawWithGdi restores the previous ones.
void UseColour(HDC dc, bool white)
{
    SelectObject(dc, GetStockObject(white ? WHITE_PEN : BLACK_PEN));
    SelectObject(dc, GetStockObject(white ? WHITE_BRUSH : BLACK_BRUSH));
}
} // namespace

// Draws a rectangle or ellipse into the mask at once, without Begin or ClosePolygon, and rebuilds
// the runs. Corners may come in either order. An unknown mode changes nothing, unless there is no
// outline yet, when any mode is treated as replace.
void CSelectionMask::SelectShape(int left, int top, int right, int bottom, int newMode, int shape)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (hRuns.empty() && vRuns.empty())
        newMode = kSelectReplace;
    auto drawShape = [&](HDC dc, int l, int t, int r, int b) {
        if (shape == kShapeEllipse)
            Ellipse(dc, l, t, r, b);
        else
            Rectangle(dc, l, t, r, b);
    };
    switch (newMode)
    {
    case kSelectReplace:
        UnsetBounds();
        mode = kSelectReplace;
        hRuns.clear();
        vRuns.clear();
        points.clear();
        // An ellipse reaching past the mask is reshaped to fit inside it: at width 100, left -5
        // becomes 1 and right 120 becomes 99. A rectangle keeps its coordinates and GDI cuts it
        // off at the edge.
        if (shape == kShapeEllipse)
        {
            if (left < 0)
                left = 1;
            if (top < 0)
                top = 1;
            if (right > width)
                right = width - 1;
            if (bottom > height)
                bottom = height - 1;
        }
        DrawWithGdi([&](HDC dc) {
            UseColour(dc, false);
            Rectangle(dc, 0, 0, width, height);
            UseColour(dc, true);
            drawShape(dc, left, top, right, bottom);
        });
        // These may still reach outside the mask for a rectangle; BuildOutline clamps both the
        // area it scans and the final bounds.
        bounds = RECT{left, top, right, bottom};
        break;
    case kSelectAdd:
        DrawWithGdi([&](HDC dc) { drawShape(dc, left, top, right, bottom); });
        // The bounds become the union of old selection and new shape, since BuildOutline looks
        // only inside valid bounds and would find no runs for pixels beyond them.
        bounds.left = std::min<LONG>(bounds.left, left);
        bounds.top = std::min<LONG>(bounds.top, top);
        bounds.right = std::max<LONG>(bounds.right, right + 1);
        bounds.bottom = std::max<LONG>(bounds.bottom, bottom + 1);
        break;
    case kSelectSubtract:
        // Removing pixels can't reach beyond the old bounds, so they stay as they are.
        // BuildOutline doesn't narrow valid bounds, so they may end up wider than what is left.
        DrawWithGdi([&](HDC dc) {
            UseColour(dc, false);
            drawShape(dc, left, top, right, bottom);
        });
        break;
    default: return;
    }
    BuildOutline(kOutlineThreshold);
}

// Fills the polygon from the collected points in the mode given to Begin. The bounds already cover
// the points through AddPoint, and the points themselves are kept afterwards.
void CSelectionMask::ClosePolygon()
{
    const int count = static_cast<int>(points.size());
    switch (mode)
    {
    case kSelectReplace:
        DrawWithGdi([&](HDC dc) {
            UseColour(dc, false);
            Rectangle(dc, 0, 0, width, height);
            UseColour(dc, true);
            // With no points a replace still blackens the mask, which leaves an empty selection.
            if (count > 0)
                Polygon(dc, points.data(), count);
        });
        break;
    case kSelectAdd:
        DrawWithGdi([&](HDC dc) {
            if (count > 0)
                Polygon(dc, points.data(), count);
        });
        break;
    case kSelectSubtract:
        DrawWithGdi([&](HDC dc) {
            UseColour(dc, false);
            if (count > 0)
                Polygon(dc, points.data(), count);
        });
        break;
    default: return;
    }
    BuildOutline(kOutlineThreshold);
}

// Selects by colour from a seed point and merges the result into the mask. A null mask or picture,
// or a seed outside the picture, returns before the current selection is changed.
void CSelectionMask::MagicWand(const CDIBPtr& picture, int x, int y, const BYTE colour[3], int tolerance,
                               int newMode, int distanceMode, int contiguous)
{
    if (mask.IsNull() || picture.IsNull() || !picture->IsInside(x, y))
        return;
    // Decided before Begin, which clears the runs this test depends on.
    if (hRuns.empty() && vRuns.empty())
        newMode = kSelectReplace;
    Begin(newMode);
    if (newMode == kSelectReplace)
        std::memset(mask->GetBits(), 0, mask->GetImageSize());
    CMagicWandSelectorParams params;
    params.seedColor[0] = colour[0];
    params.seedColor[1] = colour[1];
    params.seedColor[2] = colour[2];
    params.tolerance = tolerance;
    params.seedX = x;
    params.seedY = y;
    params.mode = distanceMode;
    params.contiguous = contiguous;
    const CDIBPtr region = CMagicWandSelector().Run(picture, params);
    // If the selector gives no usable region, the merge is skipped and the runs Begin cleared are
    // rebuilt from the mask: the old selection when adding or subtracting, nothing when replacing.
    if (!region.IsNull() && region->GetBitCount() == 8 && region->GetWidth() == width &&
        region->GetHeight() == height)
    {
        // The region pasted through itself: where it is 255 it takes over
        // (its value when adding, its negative when taking away).
        for (int row = 0; row < height; ++row)
        {
            BYTE* m = mask->GetScanLine(row);
            const BYTE* r = region->GetScanLine(row);
            for (int i = 0; i < width; ++i)
            {
                const int weight = r[i];
                const int top = newMode == kSelectSubtract ? 255 - r[i] : r[i];
                // A weighted mean, with 127 added to round to nearest. Region value 0 keeps the
                // mask value. Adding 128 to an empty pixel gives (128 * 128 + 127) / 255 = 64;
                // subtracting 255 gives 0 whatever was there.
                m[i] = static_cast<BYTE>((top * weight + m[i] * (255 - weight) + 127) / 255);
            }
        }
        // The region may have set pixels anywhere, so the old bounds no longer limit the scan. In
        // replace mode they were unset by Begin, which also leads to a full scan.
        if (newMode == kSelectAdd)
            bounds = RECT{0, 0, width, height};
    }
    BuildOutline(kOutlineThreshold);
}

void CSelectionMask::Invert()
{
    if (mask.IsNull())
        return;
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<BYTE>(255 - row[x]);
    }
    // Pixels outside the old bounds have just become selected, so the scan has to cover the whole
    // mask.
    bounds = RECT{0, 0, width, height};
    BuildOutline(kOutlineThreshold);
}

// Shifts the selection right by dx and down by dy. The pixels go into a fresh zeroed bitmap, so no
// row is overwritten before it is read and the uncovered strip is unselected. If that bitmap can't
// be made, the selection stays where it was.
void CSelectionMask::Offset(int dx, int dy)
{
    if (mask.IsNull())
        return;
    CDIBFactoryLock factory;
    CDIBPtr moved = factory->GetGreyDIB(width, height, nullptr);
    if (moved.IsNull())
        return;
    std::memset(moved->GetBits(), 0, moved->GetImageSize());
    moved->Label() = u"Selection Mask";
    for (int y = 0; y < height; ++y)
    {
        const int ty = y + dy;
        if (ty < 0 || ty >= height)
            continue;
        // The source columns that still land inside the mask. At width 10, dx = 3 copies columns 0
        // to 6 to 3 to 9, and dx = -3 copies 3 to 9 to 0 to 6; a shift of the full width or more
        // leaves none.
        const int from = std::max(0, -dx), to = std::min(width, width - dx);
        if (from >= to)
            continue;
        std::memcpy(moved->GetScanLine(height - 1 - ty) + from + dx, Row(y) + from, static_cast<size_t>(to - from));
    }
    mask = moved;
    // The bounds move with the pixels, clamped to the mask; the runs are
    // built again from the moved pixels, so none of them lies outside the
    // picture and a selection moved wholly out is empty.
    RECT b = bounds;
    if (b.left < b.right && b.top < b.bottom)
    {
        b.left = std::clamp<LONG>(b.left + dx, 0, width);
        b.right = std::clamp<LONG>(b.right + dx, 0, width);
        b.top = std::clamp<LONG>(b.top + dy, 0, height);
        b.bottom = std::clamp<LONG>(b.bottom + dy, 0, height);
    }
    if (b.left < b.right && b.top < b.bottom)
        bounds = b;
    else
        UnsetBounds();
    BuildOutline(kOutlineThreshold);
}

// Derives the runs from the pixels above the threshold. Each horizontal run spans selected pixels
// in a row, each vertical run those in a column, with an exclusive end: a row 0 255 255 255 0
// gives left 1, right 4. Only the area inside valid bounds is scanned, so whoever changes pixels
// must first widen or unset the bounds.
void CSelectionMask::BuildOutline(int threshold)
{
    hRuns.clear();
    vRuns.clear();
    if (mask.IsNull())
        return;
    for (;;)
    {
        RECT area = bounds.left < bounds.right && bounds.top < bounds.bottom ? bounds : RECT{0, 0, width, height};
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, width);
        area.bottom = std::min<LONG>(area.bottom, height);
        for (int y = area.top; y < area.bottom; ++y)
        {
            const BYTE* row = Row(y);
            int x = area.left;
            while (x < area.right)
            {
                // Bounds follow any non-zero pixel, so they also take in faint ones that are too
                // weak for a run.
                if (row[x])
                    bounds.left = std::min<LONG>(bounds.left, x);
                if (row[x] > threshold)
                {
                    const int x0 = x;
                    while (x < area.right && row[x] > threshold)
                    {
                        if (row[x])
                            bounds.left = std::min<LONG>(bounds.left, x);
                        ++x;
                    }
                    hRuns.push_back(RECT{x0, y, x, y});
                    continue;
                }
                ++x;
            }
            if (!hRuns.empty())
                for (int r = area.right - 1; r >= area.left; --r)
                    if (row[r])
                    {
                        bounds.right = std::max<LONG>(bounds.right, r + 1);
                        break;
                    }
        }
        for (int x = area.left; x < area.right; ++x)
        {
            int y = area.top;
            while (y < area.bottom)
            {
                const BYTE v = Row(y)[x];
                if (v)
                    bounds.top = std::min<LONG>(bounds.top, y);
                if (v > threshold)
                {
                    const int y0 = y;
                    while (y < area.bottom && Row(y)[x] > threshold)
                        ++y;
                    vRuns.push_back(RECT{x, y0, x, y});
                    continue;
                }
                ++y;
            }
            if (!vRuns.empty())
                for (int r = area.bottom - 1; r >= area.top; --r)
                    if (Row(r)[x])
                    {
                        bounds.bottom = std::max<LONG>(bounds.bottom, r + 1);
                        break;
                    }
        }
        // A mask with only faint values yields no run at first; a second pass at threshold 0 then
        // outlines any non-zero pixel. As the threshold is 0 by then, there is no third pass.
        if ((hRuns.empty() || vRuns.empty()) && threshold > 0)
        {
            hRuns.clear();
            vRuns.clear();
            threshold = 0;
            continue;
        }
        break;
    }
    // Unset bounds that met no pixel are still inside out. For a 100 by 80 mask, 65535, 65535, 0,
    // 0 is swapped and clamped to 0, 0, 100, 80.
    if (bounds.left > bounds.right)
        std::swap(bounds.left, bounds.right);
    if (bounds.top > bounds.bottom)
        std::swap(bounds.top, bounds.bottom);
    bounds.left = std::clamp<LONG>(bounds.left, 0, width);
    bounds.right = std::clamp<LONG>(bounds.right, 0, width);
    bounds.top = std::clamp<LONG>(bounds.top, 0, height);
    bounds.bottom = std::clamp<LONG>(bounds.bottom, 0, height);
    // The drawing positions belong to the old lists, so DrawAnts has to start again at the first
    // run.
    hIndex = vIndex = 0;
}

// Draws the next portion of the outline at zoom num/den and advances the animation. The ends of
// horizontal runs give the vertical edges and the ends of vertical runs the horizontal ones. With
// 700 runs in a list, three calls draw it and later calls add nothing until the phase changes.
void CSelectionMask::DrawAnts(HDC dc, int num, int den, int offsetX, int offsetY)
{
    ++antsStep;
    // The phase moves on only when enough calls have passed and both lists are fully drawn, so one
    // pass over the outline uses a single phase. This call then already draws the first runs of
    // the new pass.
    if (antsStep >= kStepsPerPhase && hIndex >= hRuns.size() && vIndex >= vRuns.size())
    {
        hIndex = vIndex = 0;
        antsStep = 0;
        antsPhase = (antsPhase + 1) % kPhases;
        antsCycleDone = true;
    }
    else
        antsCycleDone = false;
    if (!dc || den == 0)
        return;
    // Length of one mask pixel's edge on screen, rounded and at least 1: zoom 3/2 gives 2, and
    // zoom 1/4 gives 1.
    int c = static_cast<int>(static_cast<double>(num) / den + 0.5);
    c = std::max(c, 1);
    RECT clip{};
    GetClipBox(dc, &clip);
    auto inside = [&](int X, int Y) { return X >= clip.left && X < clip.right && Y >= clip.top && Y < clip.bottom; };
    auto segment = [&](int X, int Y, bool down) {
        if (!inside(X, Y))
            return;
        for (int i = 0; i < c; ++i)
        {
            // Sums whose last three bits are 0 to 3 take colour A, 4 to 7 colour B, so dashes are
            // four pixels long. Using X + Y lets the pattern run on across neighbouring segments,
            // and a phase one higher moves it one pixel up or left.
            const COLORREF colour = ((i + antsPhase + X + Y) & 4) ? antsColourB : antsColourA;
            SetPixelV(dc, down ? X : X + i, down ? Y + i : Y, colour);
        }
    };
    for (size_t n = 0; n < kRunsPerCall && hIndex < hRuns.size(); ++n, ++hIndex)
    {
        const RECT& r = hRuns[hIndex];
        const int Y = MulDiv(r.top, num, den) + offsetY;
        segment(MulDiv(r.left, num, den) + offsetX, Y, true);
        segment(MulDiv(r.right, num, den) + offsetX, Y, true);
    }
    for (size_t n = 0; n < kRunsPerCall && vIndex < vRuns.size(); ++n, ++vIndex)
    {
        const RECT& r = vRuns[vIndex];
        const int X = MulDiv(r.left, num, den) + offsetX;
        segment(X, MulDiv(r.top, num, den) + offsetY, false);
        segment(X, MulDiv(r.bottom, num, den) + offsetY, false);
    }
}
