/*
 * Samples a 24-bit picture along parallel lines at a given angle, and keeps bounded lists of
 * points. Build drops the former lines, lays out the new ones from the angle and fills each
 * independently, so an index writes only to its own line. GetLine then hands out pointers into
 * that array, which the next Build makes invalid. A PointList needs Init before Add can store
 * anything.
 */
#include "Common/imaging/AngledProjection.h"

#include "Common/imaging/ReportedIndices.h"
#include "ParallelRows.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
constexpr double kRadiansPerDegree = 0.0174532925;
constexpr double kEighthTurn = 0.7853981625; // 45 degrees in radians
} // namespace

AngledProjection::AngledProjection(IP_ProgressCallback callback, void* data, double start, double end)
    : progress(callback), progressData(data), rangeStart(start), rangeEnd(end)
{
}

int AngledProjection::Build(int a, int b, int c, const BITMAPINFOHEADER* header, const BYTE* pixels)
{
    lines.reset();
    lineCount = 0;
    if (!header || !pixels || header->biBitCount != 24 || a <= 0 || b <= 0)
        return 0;
    const double s = std::sin(kEighthTurn);
    int n = 0, k = 0, g = 0;
    bool alongColumns = true;
    double v = c;
    // From 0 to 360 degrees, each case steps along the axis nearer to the line, so the tangent
    // stays within -1 and 1 and no step skips a pixel. Offsets run from n to g, with room for
    // lines that enter the picture later: width 100, height 50 and 30 degrees give n = -141, g =
    // 50 and 191 lines.
    if (c <= 45)
        direction = kBackward, n = -int(a / s), k = a, alongColumns = true, g = b, v = c;
    else if (c <= 90)
        direction = kBackward, n = -int(b / s), k = b, alongColumns = false, g = a, v = 90 - c;
    else if (c <= 135)
        direction = kBackward, n = 0, k = b, alongColumns = false, g = int(a + b / s), v = 90 - c;
    else if (c <= 180)
        direction = kForward, n = 0, k = a, alongColumns = true, g = int(a / s + b), v = c;
    else if (c <= 225)
        direction = kForward, n = -int(a / s), k = a, alongColumns = true, g = b, v = c;
    else if (c <= 270)
        direction = kForward, n = -int(b / s), k = b, alongColumns = false, g = a, v = 90 - c;
    else if (c <= 315)
        direction = kForward, n = 0, k = b, alongColumns = false, g = int(a + b / s), v = 90 - c;
    else
        direction = kBackward, n = 0, k = a, alongColumns = true, g = int(a / s + b), v = c;

    const double t = std::tan(v * kRadiansPerDegree);
    const int count = g - n;
    entryCount = int(std::sqrt(double(a) * a + double(b) * b) + 0.5);
    if (count <= 0)
        return 1;
    lines.reset(new (std::nothrow) Line[size_t(count)]);
    if (!lines)
        return 0;
    lineCount = count;
    const size_t stride = (size_t(header->biBitCount) * size_t(a) + 31) / 32 * 4;
    // Scales progress to a part of a longer task: 200 lines with rangeEnd 0.5 report against 400.
    const int total = rangeEnd > 0 ? int(count / rangeEnd) : count;
    // One line: its steps inside the picture are one run (the offset moves
    // steadily along it), so the walk ends where it leaves the picture.
    auto build = [&](int i) {
        Line& line = lines[size_t(i)];
        const int o = n + i;
        for (int j = 0; j < k && j < entryCount; ++j)
        {
            const int p = int(o + t * j + 0.5);
            int x, y;
            if (alongColumns)
                x = j, y = p;
            else
                y = j, x = p;
            if (x < 0 || x >= a || y < 0 || y >= b)
            {
                if (line.first != -1)
                    break;
                continue;
            }
            if (line.first == -1)
            {
                // Allocated at the first pixel inside, so a line that misses the picture keeps
                // first at -1 and has no entries. Entries are indexed by step, and only those from
                // first to last are filled.
                line.entries.reset(new (std::nothrow) Entry[size_t(entryCount)]);
                if (!line.entries)
                    return false;
                line.first = j;
            }
            const BYTE* px = pixels + size_t(y) * stride + size_t(x) * 3;
            line.entries[size_t(j)] = Entry{x, y, px[0], px[1], px[2]};
            line.last = j;
        }
        return true;
    };
    const auto report = [&](int finished) { return !progress || progress(progressData, finished - 1, total) != 0; };
    return IP_ForEachReportedIndex(count, kernels::ThreadCountFor(0, count), report, build) ? 1 : 0;
}

// The object keeps ownership; an index out of range gives null.
const AngledProjection::Line* AngledProjection::GetLine(int i) const
{
    if (i < 0 || i >= lineCount || !lines)
        return nullptr;
    return &lines[size_t(i)];
}

int PointList::Init(int n)
{
    points.reset();
    capacity = count = 0;
    if (n < 0 || size_t(n) > std::numeric_limits<size_t>::max() / sizeof(POINT))
        return 0;
    // One spare element keeps the allocation non-empty for n = 0.
    points.reset(new (std::nothrow) POINT[size_t(n) + 1]);
    if (!points)
        return 0;
    capacity = n;
    return 1;
}

int PointList::Add(int x, int y)
{
    // The list never grows: once full, points are refused with 0. Duplicates are accepted, so
    // callers who mind ask Contains first.
    if (count >= capacity)
        return 0;
    points[size_t(count)] = POINT{x, y};
    ++count;
    return 1;
}

int PointList::Contains(int x, int y) const
{
    for (int i = 0; i < count; ++i)
        if (points[size_t(i)].x == x && points[size_t(i)].y == y)
            return 1;
    return 0;
}

// Turns about (0, 0), not about the points' own centre: (10, 0) by 90 degrees becomes (0, 10).
// Results return to whole numbers, so repeated turns add up rounding errors.
void PointList::Rotate(double degrees)
{
    for (int i = 0; i < count; ++i)
    {
        POINT& p = points[size_t(i)];
        const double x = p.x, y = p.y;
        const double r = std::sqrt(x * x + y * y);
        const double q = degrees * kRadiansPerDegree + std::atan2(y, x);
        p.x = int(r * std::cos(q) + 0.5);
        p.y = int(r * std::sin(q) + 0.5);
    }
}

void PointList::Free()
{
    points.reset();
    capacity = count = 0;
}
