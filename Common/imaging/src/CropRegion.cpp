/*
 * Reduces an outline of points to the first and last outline pixel of each row and column, then
 * fits rectangles and points into those extents. Build must succeed before the queries can answer
 * yes; an empty row table marks a region that was not built. Constrain checks and clamps a
 * request, then hands it to the centre, corner or edge routine, and these lean on Contains,
 * LargestRect and MoveInside. The IP_ functions wrap this for callers, building a temporary region
 * on each call. Rectangles are inclusive: right and bottom belong to them.
 */
#include "Common/imaging/CropRegion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{

// Taking a 64-bit parameter widens int distances before they are multiplied: 50000 squared is
// 2,500,000,000, which a 32-bit int cannot hold.
long long Squared(long long v)
{
    return v * v;
}

// The pixels of the segment a → b with an integer Bresenham step: max(|dx|,
// |dy|) pixels, a included and b left to the next segment.
void DrawSegment(POINT a, POINT b, std::vector<POINT>& out)
{
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int n = std::max(adx, ady);
    int x = a.x, y = a.y, error = adx - ady;
    for (int k = 0; k < n; ++k)
    {
        out.push_back(POINT{x, y});
        // Both tests use the error from before either step, so one pass can move diagonally. From
        // (0,0) to (3,1) the error starts at 2 and the pixels are (0,0), (1,0), (2,1); the second
        // pass has twice = 2, which passes both tests. A repeated point gives n = 0 and adds
        // nothing.
        const int twice = 2 * error;
        if (twice > -ady)
        {
            error -= ady;
            x += sx;
        }
        if (twice < adx)
        {
            error += adx;
            y += sy;
        }
    }
}

} // namespace

// Draws the points as one open line, so a closing side exists only if the caller repeats the first
// point at the end. The line has no gaps, hence every row from minY to maxY and every column from
// minX to maxX receives at least one pixel. ConstrainCorner relies on that when it clamps to an
// extent.
bool CCropRegion::Build(const POINT* points, int count)
{
    rows.clear();
    columns.clear();
    if (!points || count <= 0)
        return false;
    std::vector<POINT> outline;
    outline.reserve(32);
    for (int i = 0; i + 1 < count; ++i)
        DrawSegment(points[i], points[i + 1], outline);
    // Each segment leaves out its end point, so the last one is added here. It also keeps the
    // outline non-empty for the reads of outline[0] when count is 1.
    outline.push_back(points[count - 1]);

    minX = maxX = outline[0].x;
    minY = maxY = outline[0].y;
    for (const POINT& p : outline)
    {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    // Coordinates serve directly as table indices, so negative ones are refused, as is an outline
    // only one column or one row wide. Both tables are still empty at this point, which is how the
    // other methods recognise the failure.
    if (minX < 0 || minY < 0 || minX >= maxX || minY >= maxY)
        return false;
    // Unused entries start inverted, for example {11, -1} with maxX = 10. The min and max below
    // then work from the first pixel on, and rows above minY hold no column at all.
    rows.assign(size_t(maxY) + 1, Extent{maxX + 1, -1});
    columns.assign(size_t(maxX) + 1, Extent{maxY + 1, -1});
    for (const POINT& p : outline)
    {
        const int x = std::clamp<int>(p.x, 0, maxX), y = std::clamp<int>(p.y, 0, maxY);
        rows[y].first = std::min(rows[y].first, x);
        rows[y].last = std::max(rows[y].last, x);
        columns[x].first = std::min(columns[x].first, y);
        columns[x].last = std::max(columns[x].last, y);
    }
    return true;
}

// Compares only the top and bottom rows with the rectangle's sides, in effect its four corners;
// the rows between are not consulted. A rectangle of a single pixel is valid. A top above minY
// fails through the inverted extents, without a test of its own.
bool CCropRegion::Contains(const RECT& r) const
{
    if (rows.empty() || r.left < 0 || r.left > r.right || r.right > maxX || r.top < 0 || r.top > r.bottom ||
        r.bottom > maxY)
        return false;
    const Extent& top = rows[r.top];
    const Extent& bottom = rows[r.bottom];
    return top.first <= r.left && r.right <= top.last && bottom.first <= r.left && r.right <= bottom.last;
}

bool CCropRegion::ContainsPoint(int x, int y) const
{
    return !rows.empty() && minY <= y && y <= maxY && minX <= x && x <= maxX && rows[y].first <= x &&
           x <= rows[y].last;
}

// Intersects the extents of rows top to bottom, both included and both required to be valid
// indices. With no shared column, first comes back greater than last, so callers must compare the
// two before using the span.
CCropRegion::Extent CCropRegion::CommonSpan(int top, int bottom) const
{
    Extent span{INT_MIN, INT_MAX};
    for (int y = top; y <= bottom; ++y)
    {
        span.first = std::max(span.first, rows[y].first);
        span.last = std::min(span.last, rows[y].last);
    }
    return span;
}

// Tries each pair of top and bottom rows, narrowing the shared span a to b as bottom moves down,
// so the work grows with the square of the region's height. Without an aspect the whole span is
// taken; with one, the width follows from the height. *out is written only on success.
bool CCropRegion::LargestRect(POINT preferred, bool keepAspect, double ratio, RECT* out) const
{
    if (rows.empty())
        return false;
    const long long cx = preferred.x, cy = preferred.y;
    long long bestArea = 0;                  // the largest area taken so far
    // Starts well below LLONG_MAX because the comparison further down adds 1 to it.
    long long bestDistance = LLONG_MAX / 4;  // squared distance of the kept rectangle's centre
    bool found = false;
    RECT best{};
    for (int top = minY; top <= maxY; ++top)
    {
        int a = INT_MIN, b = INT_MAX;
        for (int bottom = top; bottom <= maxY; ++bottom)
        {
            a = std::max(a, rows[bottom].first);
            b = std::min(b, rows[bottom].last);
            if (b < a)
                break; // lower rows only narrow the span further
            const int h = bottom - top + 1;
            const int span = b - a + 1;
            int left = a, width = span;
            if (keepAspect)
            {
                int wanted = static_cast<int>(std::trunc(h * ratio + 0.5));
                // One missing column is forgiven: height 4 at ratio 1.5 wants 6 columns, and a
                // span of 5 is still accepted with width 5.
                if (wanted == span + 1)
                    --wanted;
                // This must go on to the next bottom row rather than stop, since a small ratio can
                // round to no width at first: at 0.1, height 4 gives 0 but height 5 gives 1.
                if (wanted < 1 || span < wanted)
                    continue;
                width = wanted;
                left = static_cast<int>(cx) - (width + 1) / 2;
                // The width fits the span by now, so a is no greater than b - width + 1 and the
                // second clamp cannot undo the first.
                left = std::max(left, a);
                left = std::min(left, b - width + 1);
            }
            const int right = left + width - 1;
            const long long area = static_cast<long long>(width) * h;
            const long long perimeter = 2LL * h + 2LL * width;
            const long long distance = Squared((left + right) / 2 - cx) + Squared((2 * top + h - 1) / 2 - cy);
            // A clearly larger rectangle always wins; among those of nearly the
            // same area (within one perimeter) the nearer one.
            const bool better = area > bestArea + perimeter || (area > bestArea && bestDistance + 1 >= distance) ||
                                (std::llabs(area - bestArea) < perimeter && distance < bestDistance - 1);
            if (better)
            {
                best = RECT{left, top, right, bottom};
                // The area never drops, even when a nearer but smaller rectangle is kept. After
                // 100 cells give way to a nearer 99, later candidates are still measured against
                // 100, so a chain of small concessions cannot shrink the result step by step.
                bestArea = std::max(bestArea, area);
                bestDistance = distance;
                found = true;
            }
        }
    }
    if (!found || bestArea <= 0)
        return false;
    *out = best;
    return true;
}

// Shifts the rectangle without resizing it, choosing the smallest squared displacement. Each
// possible top row is tried with the least sideways shift that fits all the rows covered. On equal
// cost the upper position stays, because only a strictly lower cost replaces it.
bool CCropRegion::MoveInside(const RECT& rect, RECT* out) const
{
    if (Contains(rect))
    {
        *out = rect;
        return true;
    }
    // These are coordinate differences, one less than the pixel counts, which is why i + height is
    // the bottom row itself and the span is compared without adding 1.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (rows.empty() || width < 0 || height < 0)
        return false;
    bool found = false;
    long long bestCost = LLONG_MAX;
    RECT best{};
    for (int i = 0; i + height <= maxY; ++i)
    {
        const Extent span = CommonSpan(i, i + height);
        if (span.last - span.first < width)
            continue;
        // One side's correction is enough, as the width is known to fit: columns 2 to 6 in a span
        // of 4 to 9 shift by 2 to become 4 to 8.
        const int sx = rect.left < span.first ? span.first - rect.left
                       : span.last < rect.right ? span.last - rect.right
                                                : 0;
        const int sy = i - rect.top;
        const long long cost = Squared(sx) + Squared(sy);
        if (cost < bestCost)
        {
            bestCost = cost;
            best = RECT{rect.left + sx, rect.top + sy, rect.right + sx, rect.bottom + sy};
            found = true;
        }
    }
    if (!found || !Contains(best))
        return false;
    *out = best;
    return true;
}

// Snaps the dragged corner into the region and holds it there, then looks for the opposite corner
// nearest to where it was asked to be. Expects the clamped rectangle and non-empty tables that
// Constrain provides.
bool CCropRegion::ConstrainCorner(RECT* rect, bool keepAspect, double ratio, int handle) const
{
    // The dragged corner and the corner opposite it, as asked.
    const bool draggedLeft = handle == CROP_HANDLE_TOP_LEFT || handle == CROP_HANDLE_BOTTOM_LEFT;
    const bool draggedTop = handle == CROP_HANDLE_TOP_LEFT || handle == CROP_HANDLE_TOP_RIGHT;
    int x = draggedLeft ? rect->left : rect->right;
    int y = draggedTop ? rect->top : rect->bottom;
    const int askedX = draggedLeft ? rect->right : rect->left;
    const int askedY = draggedTop ? rect->bottom : rect->top;

    // The dragged corner onto its row's extent, then onto its column's.
    y = std::clamp(y, minY, maxY);
    x = std::clamp(x, rows[y].first, rows[y].last);
    // If this moves y, it lands on an outline pixel of column x, so the corner still lies within
    // its row's extent.
    y = std::clamp(y, columns[x].first, columns[x].last);

    auto make = [&](int ox, int oy) {
        return RECT{std::min(x, ox), std::min(y, oy), std::max(x, ox), std::max(y, oy)};
    };
    bool found = false;
    long long bestCost = LLONG_MAX;
    RECT best = make(askedX, askedY);
    if (keepAspect)
    {
        // Points from the dragged corner to the opposite one. When the two share a coordinate the
        // handle decides, so a left corner grows rightwards.
        const int dirX = askedX != x ? (askedX > x ? 1 : -1) : (draggedLeft ? 1 : -1);
        const int dirY = askedY != y ? (askedY > y ? 1 : -1) : (draggedTop ? 1 : -1);
        // Width 0 gives height 0, the dragged corner alone, so the search ends with at least that
        // one pixel.
        for (int w = std::abs(askedX - x); w >= 0; --w)
        {
            const int h = static_cast<int>(std::trunc(w / ratio + 0.5));
            const int ox = x + dirX * w, oy = y + dirY * h;
            const RECT candidate = make(ox, oy);
            if (!Contains(candidate))
                continue;
            const long long cost = Squared(ox - askedX) + Squared(oy - askedY);
            if (cost < bestCost)
                bestCost = cost, best = candidate, found = true;
        }
    }
    else
    {
        // Every opposite corner between the dragged one and the asked one: for
        // each row the nearest column that keeps both the top and the bottom
        // row holding the rectangle.
        const int stepY = askedY >= y ? 1 : -1;
        // Constrain has clamped askedY to 0 through maxY, so walking from y towards it keeps the
        // row indices in range.
        for (int oy = y;; oy += stepY)
        {
            const Extent& a = rows[std::min(y, oy)];
            const Extent& b = rows[std::max(y, oy)];
            const int first = std::max({a.first, b.first, std::min(x, askedX)});
            const int last = std::min({a.last, b.last, std::max(x, askedX)});
            if (first <= x && x <= last && first <= last && oy >= 0 && oy <= maxY)
            {
                // With x = 2, askedX = 9 and rows that end at column 7, the nearest usable column
                // is 7.
                const int ox = std::clamp(askedX, first, last);
                const long long cost = Squared(ox - askedX) + Squared(oy - askedY);
                if (cost < bestCost)
                    bestCost = cost, best = make(ox, oy), found = true;
            }
            if (oy == askedY || oy < 0 || oy > maxY)
                break;
        }
    }
    *rect = found ? best : make(askedX, askedY);
    return Contains(*rect);
}

// Pulls the dragged edge in one pixel per pass until the rectangle fits, while the opposite edge
// stays put. It gives up once the two edges meet, and *rect then keeps its shrunken state.
bool CCropRegion::ConstrainEdge(RECT* rect, bool keepAspect, double ratio, int handle) const
{
    const bool vertical = handle == CROP_HANDLE_BOTTOM || handle == CROP_HANDLE_TOP; // the height changes
    // Taken once, before the loop, so that the dependent dimension stays centred on the same line
    // as the rectangle shrinks.
    const int midX = (rect->left + rect->right) / 2, midY = (rect->top + rect->bottom) / 2;
    for (;;)
    {
        if (keepAspect)
        {
            // The other dimension follows the ratio, about the rectangle's middle.
            const double size = vertical ? (rect->bottom - rect->top) * ratio : (rect->right - rect->left) / ratio;
            // A height difference of 20 at ratio 1.5 gives size 30, so the columns run from midX -
            // 15 to midX + 15.
            const int start = (vertical ? midX : midY) - static_cast<int>(std::trunc((size + 1) * 0.5));
            const int end = start + static_cast<int>(std::trunc(size + 0.5));
            if (vertical)
                rect->left = start, rect->right = end;
            else
                rect->top = start, rect->bottom = end;
        }
        if (Contains(*rect))
            return true;
        switch (handle)
        {
        case CROP_HANDLE_BOTTOM:
            if (rect->bottom <= rect->top)
                return false;
            --rect->bottom;
            break;
        case CROP_HANDLE_TOP:
            if (rect->top >= rect->bottom)
                return false;
            ++rect->top;
            break;
        case CROP_HANDLE_RIGHT:
            if (rect->right <= rect->left)
                return false;
            --rect->right;
            break;
        default: // CROP_HANDLE_LEFT
            if (rect->left >= rect->right)
                return false;
            ++rect->left;
            break;
        }
    }
}

// Uses the largest rectangle near the asked centre only as a limit on size, then places the result
// about that centre and lets MoveInside shift it if needed.
bool CCropRegion::ConstrainCentre(RECT* rect, bool keepAspect, double ratio) const
{
    const int cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
    RECT largest{};
    if (!LargestRect(POINT{cx, cy}, keepAspect, ratio, &largest))
        return false;
    const int largestWidth = largest.right - largest.left + 1, largestHeight = largest.bottom - largest.top + 1;
    // Constrain does not order the sides for the centre handle, so abs accepts swapped ones.
    const int askedWidth = std::abs(rect->right - rect->left) + 1, askedHeight = std::abs(rect->bottom - rect->top) + 1;
    int width = 0, height = 0;
    if (keepAspect)
    {
        const double area = std::min(double(largestWidth) * largestHeight, double(askedWidth) * askedHeight);
        // Width and height are recovered from the area: ratio 2 and area 200 give the root of 400,
        // a width of 20 and a height of 10.
        width = std::min(static_cast<int>(std::trunc(std::sqrt(ratio * area) + 0.5)), largestWidth);
        height = static_cast<int>(std::trunc(width / ratio + 0.5));
    }
    else
    {
        width = std::min(askedWidth, largestWidth);
        height = std::min(askedHeight, largestHeight);
    }
    const int left = cx - width / 2, top = cy - height / 2;
    const RECT centred{left, top, left + width - 1, top + height - 1};
    RECT moved{};
    *rect = MoveInside(centred, &moved) ? moved : centred;
    return Contains(*rect);
}

bool CCropRegion::Constrain(RECT* rect, bool keepAspect, double ratio, int handle) const
{
    // The range test depends on CROP_HANDLE_CENTRE being the lowest handle value and
    // CROP_HANDLE_TOP the highest.
    if (handle < CROP_HANDLE_CENTRE || handle > CROP_HANDLE_TOP || rows.empty())
        return false;
    // With an aspect to keep, even a contained rectangle goes on, since its proportions may still
    // have to change.
    if (!keepAspect && Contains(*rect))
        return true;
    // Written as a negation so that NaN is refused along with zero and negative ratios, before
    // anything divides by it.
    if (keepAspect && !(ratio > 0.0))
        return false;
    // The centre handle skips this, because clamping single sides would change the size and centre
    // that were asked for.
    if (handle != CROP_HANDLE_CENTRE)
    {
        rect->left = std::clamp<LONG>(rect->left, 0, maxX);
        rect->right = std::clamp<LONG>(rect->right, 0, maxX);
        rect->top = std::clamp<LONG>(rect->top, 0, maxY);
        rect->bottom = std::clamp<LONG>(rect->bottom, 0, maxY);
        // Crossed sides collapse instead of swapping: left 12 and right 8 become 8 and 8.
        if (rect->left > rect->right)
            rect->left = rect->right;
        if (rect->top > rect->bottom)
            rect->top = rect->bottom;
    }
    switch (handle)
    {
    case CROP_HANDLE_CENTRE: return ConstrainCentre(rect, keepAspect, ratio);
    case CROP_HANDLE_TOP_LEFT:
    case CROP_HANDLE_TOP_RIGHT:
    case CROP_HANDLE_BOTTOM_LEFT:
    case CROP_HANDLE_BOTTOM_RIGHT: return ConstrainCorner(rect, keepAspect, ratio, handle);
    default: return ConstrainEdge(rect, keepAspect, ratio, handle);
    }
}

int IP_LargestRectInRegion(const POINT* points, int count, const POINT* preferred, int keepAspect, double ratio,
                           RECT* out)
{
    CCropRegion region;
    if (!out || !region.Build(points, count))
        return 0;
    if (keepAspect && !(ratio > 0.0))
        return 0;
    // Without a preferred point, the middle of the outline's bounds decides between rectangles of
    // similar area.
    const POINT centre = preferred ? *preferred
                                   : POINT{(region.minX + region.maxX) / 2, (region.minY + region.maxY) / 2};
    return region.LargestRect(centre, keepAspect != 0, ratio, out) ? 1 : 0;
}

int IP_MoveRectIntoRegion(int left, int top, int right, int bottom, const POINT* points, int count, RECT* out)
{
    CCropRegion region;
    if (!out || !region.Build(points, count))
        return 0;
    return region.MoveInside(RECT{left, top, right, bottom}, out) ? 1 : 0;
}

// Returns 1 when the adjusted rectangle passes Contains. *rect is edited in place and may have
// changed even when the answer is 0; reserved is not read.
int IP_ConstrainRectToRegion(RECT* rect, const POINT* points, int count, const void* reserved, int keepAspect,
                             double ratio, int handle)
{
    CCropRegion region;
    if (!rect || !region.Build(points, count))
        return 0;
    return region.Constrain(rect, keepAspect != 0, ratio, handle) ? 1 : 0;
}

// Pixels on the outline count as inside, as does everything between a row's first and last outline
// pixel.
int IP_IsPointInRegion(const POINT* points, int count, int x, int y)
{
    CCropRegion region;
    if (!region.Build(points, count))
        return 0;
    return region.ContainsPoint(x, y) ? 1 : 0;
}
