// What the artistic filters share inside the library: the diagonal, colours
// of records as pixel bytes, the seeded draws and their divisors.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/FilterParams.h"
#include "FilterSupport.h"
#include "ParallelRows.h"
#include "Platform/win32/Random.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace artistic
{
inline double Diagonal(const CDIBPtr& picture)
{
    const double w = picture->GetWidth(), h = picture->GetHeight();
    return std::sqrt(w * w + h * h);
}

// A record's COLORREF (red in the low byte) as a pixel's blue, green, red bytes.
struct Bgr
{
    BYTE b, g, r;
};
inline Bgr FromColorRef(int colour)
{
    return Bgr{BYTE((colour >> 16) & 0xFF), BYTE((colour >> 8) & 0xFF), BYTE(colour & 0xFF)};
}
inline void Put(BYTE* pixel, Bgr c)
{
    pixel[0] = c.b, pixel[1] = c.g, pixel[2] = c.r;
}

// 32767 / n for the draws rand() / (32767 / n): n held to 1 .. 32767, so the
// divisor is at least 1 whatever the setting.
inline int DrawDivisor(long long n)
{
    return win32::kRandMax / int(std::clamp<long long>(n, 1, win32::kRandMax));
}

// A count in pixels from a real value, held to 0 .. `most` before it is truncated.
inline int Pixels(double v, int most)
{
    if (!(v > 0))
        return 0;
    return v >= most ? most : int(v);
}

inline BYTE* PixelAt(const CDIBPtr& picture, int x, int y)
{
    return picture->GetScanLine(y) + size_t(x) * 3;
}
inline constexpr int kHalfDraw = 16383;  // a step table's entry is 1 below this draw
inline constexpr int kStrokeMaskSize = 3000;
inline constexpr int kStrokeShapes = 30;
inline constexpr int kShapeDrawDivisor = 1092; // rand() / 1092 picks one of the 30 shapes

inline void CopyPicture(const CDIBPtr& to, const CDIBPtr& from)
{
    const size_t bytes = size_t(from->GetWidth()) * 3;
    for (int y = 0; y < from->GetHeight(); ++y)
        std::memcpy(to->GetScanLine(y), from->GetScanLine(y), bytes);
}

inline void FillPicture(const CDIBPtr& picture, Bgr c)
{
    for (int y = 0; y < picture->GetHeight(); ++y)
    {
        BYTE* p = picture->GetScanLine(y);
        for (int x = 0; x < picture->GetWidth(); ++x, p += 3)
            Put(p, c);
    }
}

// One of the 30 stroke shapes, picked by a draw.
template <class Shapes>
const auto& PickShape(const Shapes& shapes)
{
    return shapes[std::min(win32::Rand() / kShapeDrawDivisor, kStrokeShapes - 1)];
}

// Calls visit(px, py, pixel) for the shape's points offset by (x, y), in
// order, up to the first that falls outside the picture; the count visited.
template <class Shape, class Visit>
int WalkShape(const Shape& shape, int x, int y, const CDIBPtr& picture, Visit&& visit)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    int n = 0;
    for (int i = 0; i < shape.GetCount(); ++i, ++n)
    {
        const auto q = shape.GetPoint(i);
        const int px = x + q.x, py = y + q.y;
        if (px < 0 || py < 0 || px >= w || py >= h)
            break;
        visit(px, py, PixelAt(picture, px, py));
    }
    return n;
}

// Calls row(y) for every row on all processors (runs of `chunk` rows to
// whichever thread is free); the calling thread alone reports (rows done,
// rows) through the record's callback, and a 0 answer stops the rows not yet
// begun. False when cancelled. Rows must write only their own memory.
template <class Row>
bool ParallelRowsReported(int rows, const CFilterParams& params, int chunk, Row&& row)
{
    std::atomic<int> done{0};
    std::atomic<bool> going{true};
    bool heard = false; // by the calling thread only
    kernels::ParallelForDynamic(0, rows, 0, chunk, [&](int y, int thread) {
        if (!going.load(std::memory_order_relaxed))
            return;
        row(y);
        const int finished = done.fetch_add(1) + 1;
        if (thread == 0)
        {
            heard = true;
            if (!filtersupport::Report(params, finished, rows))
                going = false;
        }
    });
    // The workers may have taken every row: the caller still hears once.
    if (!heard && !filtersupport::Report(params, done.load(), rows))
        going = false;
    return going.load();
}
} // namespace artistic
