/*
 * Draws thin grey lines that are brightest in the middle and fade to half at the ends, straight
 * into a buffer of three bytes a pixel. Horizontal and vertical lines set one pixel a step;
 * sloping lines step along their longer axis and split the light between two neighbouring pixels.
 * Pixels are overwritten, not blended, and those outside the buffer are skipped.
 */
#include "Common/imaging/FadingLines.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace
{
constexpr int kFixedOne = 65536; // 16.16 fixed point

// 1 at the middle m of a run of length L, 0.5 at its ends.
double FadeWeight(int i, int m, int L)
{
    // L must not be 0. For a run from 0 with L = 10 and m = 5, i = 0 gives 0.5, i = 5 gives 1 and
    // i = 9 gives 0.6.
    return 1.0 - double(std::abs(m - i)) / double(L);
}

void PlotAxisGrey(int x, int y, double weight, BYTE* pixels, int stride, int rows, int columns)
{
    if (x < 0 || y < 0 || x >= columns || y >= rows)
        return;
    BYTE* p = pixels + size_t(y) * size_t(stride) + size_t(x) * 3;
    p[0] = p[1] = p[2] = BYTE(int(weight * 255));
}
} // namespace

void IP_PlotGrey(int x, int y, int c, BYTE* pixels, int stride, int rows, int columns, double weight)
{
    if (x < 0 || y < 0 || x >= columns || y >= rows)
        return;
    // c is the share of light withheld: 0 gives the full weight and 255 gives black.
    const int g = int(double(255 - c) * (1.0 / 255.0) * 255.0 * weight);
    BYTE* p = pixels + size_t(y) * size_t(stride) + size_t(x) * 3;
    p[0] = p[1] = p[2] = BYTE(g);
}

void IP_DrawFadingLine(FadingLine* line, BYTE* pixels, int stride, int rows, int columns, int thick,
                       FadingLineBlend)
{
    // Only a thick of 0 draws; the blend argument is ignored.
    if (!line || !pixels || thick)
        return;
    int dx = line->x2 - line->x1, dy = line->y2 - line->y1;
    if (dx == 0 || dy == 0)
    {
        if (dx == 0 && dy == 0)
            return;
        if (dx == 0)
        {
            // Sorting the ends makes the direction irrelevant. The loop leaves out hi, so the far
            // end is not drawn.
            const int lo = std::min(line->y1, line->y2), hi = std::max(line->y1, line->y2);
            const int L = hi - lo, m = lo + L / 2;
            for (int i = lo; i < hi; ++i)
                PlotAxisGrey(line->x1, i, FadeWeight(i, m, L), pixels, stride, rows, columns);
        }
        else
        {
            const int lo = std::min(line->x1, line->x2), hi = std::max(line->x1, line->x2);
            const int L = hi - lo, m = lo + L / 2;
            for (int i = lo; i < hi; ++i)
                PlotAxisGrey(i, line->y1, FadeWeight(i, m, L), pixels, stride, rows, columns);
        }
        return;
    }
    // Stepping along the longer axis leaves no gaps. An exact diagonal goes to the branch that
    // steps in y.
    if (std::abs(dy) < std::abs(dx))
    {
        if (dx < 0)
        {
            // The loop only counts upwards, so the ends are exchanged in the caller's own record
            // and stay exchanged after the call.
            std::swap(line->x1, line->x2);
            std::swap(line->y1, line->y2);
            dx = -dx;
            dy = -dy;
        }
        const int slope = dy * kFixedOne / dx;
        int y = line->y1 * kFixedOne;
        const int L = std::abs(line->x2 - line->x1), m = std::min(line->x1, line->x2) + L / 2;
        for (int x = line->x1; x < line->x2; ++x, y += slope)
        {
            const double w = FadeWeight(x, m, L);
            // The high part is the pixel row, the next 8 bits the fraction towards the row after
            // it. At y = 2.5, h is 2 and c is 128, so rows 2 and 3 share the light almost evenly.
            const int h = y >> 16, c = (y >> 8) & 255;
            IP_PlotGrey(x, h, c, pixels, stride, rows, columns, w);
            IP_PlotGrey(x, h + 1, 255 - c, pixels, stride, rows, columns, w);
        }
        return;
    }
    if (dy < 0)
    {
        std::swap(line->x1, line->x2);
        std::swap(line->y1, line->y2);
        dx = -dx;
        dy = -dy;
    }
    // dy is above 0 here: zero was handled earlier and a negative value was just turned round. The
    // rest mirrors the other branch with x and y exchanged.
    const int slope = dx * kFixedOne / dy;
    int x = line->x1 * kFixedOne;
    const int L = std::abs(line->y2 - line->y1), m = std::min(line->y1, line->y2) + L / 2;
    for (int y = line->y1; y < line->y2; ++y, x += slope)
    {
        const double w = FadeWeight(y, m, L);
        const int h = x >> 16, c = (x >> 8) & 255;
        IP_PlotGrey(h, y, c, pixels, stride, rows, columns, w);
        IP_PlotGrey(h + 1, y, 255 - c, pixels, stride, rows, columns, w);
    }
}
