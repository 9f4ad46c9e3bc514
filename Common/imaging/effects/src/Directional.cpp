/*
 * Two effects that work along parallel lines at an angle, which AngledProjection supplies as
 * entries holding a position and a colour. Wind picks random starts on the edges of the picture,
 * spreads fading light from them along each line and blends a streak colour over the background by
 * that light. Linear blur replaces a pixel by the mean of a run of entries on its line, or of its
 * row at angle 0. Wind stays on the calling thread because its random draws form one sequence,
 * while the blur shares its lines or rows among runners.
 */
#include "Common/imaging/effects/Directional.h"

#include "Common/imaging/AngledProjection.h"
#include "Common/imaging/Convolve.h"
#include "Platform/win32/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace effects;

namespace
{
// Turns the projection's direction into the index step along a line, so that the loops can always
// walk entries upwards and use the sign only to choose which neighbours count.
int LineStep(const AngledProjection& lines)
{
    return lines.GetDirection() == AngledProjection::kForward ? 1 : -1;
}
} // namespace

bool CWind::Compute(const EffectPicture& out, const EffectPicture& in, CWindParams& p)
{
    const int angle = std::clamp(p.Angle, 0, 359);
    const int strength = std::clamp(p.Strength, 1, 100);
    const int threshold = std::clamp(p.Threshold, 1, 255);
    const int chance = std::clamp(p.ChanceOfWind, 1, 100);
    // Seeding on each run makes the starts repeat for the same seed, picture and settings, as long
    // as the lines and their entries are visited in the same order.
    win32::Srand(unsigned(std::clamp(p.RandomSeed, 1, 999)));
    const int w = in.Width(), h = in.Height();
    const double D = std::sqrt(double(w) * w + double(h) * h);
    // Streak length in entries, at most a fifth of the diagonal: strength 50 on a 300 × 400
    // picture gives 0.5 × 500 × 0.2 = 50. The minimum of 1 keeps the weight table from being
    // empty.
    const int L = std::max(1, int(strength * 0.01 * D * 0.2));
    const double s = chance * 0.01;
    // A draw must exceed this to start a streak, so a chance of 25 lets about a quarter of the
    // draws through.
    const double startAbove = (1 - s) * win32::kRandMax;
    if (source.IsNull())
        return false;

    CConvolveParams convolve;
    convolve.kernel = p.EdgeDetectFilter.kernel;
    convolve.kernelSize = p.EdgeDetectFilter.size;
    convolve.divisor = p.EdgeDetectFilter.divisor;
    convolve.offset = p.EdgeDetectFilter.offset;
    const CDIBPtr edges = CConvolve().Run(source, convolve);
    // An edge picture that could not be made fails the effect instead of being read.
    if (edges.IsNull() || !edges->GetBits() || edges->GetBitCount() != 24 || edges->GetWidth() != w ||
        edges->GetHeight() != h)
        return false;
    const EffectPicture edge = View(edges);

    AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
    if (!lines.Build(w, h, angle, in.header, in.bits))
        return false;
    const int step = LineStep(lines);
    const size_t length = size_t(std::max(lines.GetLineLength(), 1)) + 1;
    // Both buffers are indexed by entry number and reused for every line, so the first pass over a
    // line has to clear its range.
    std::vector<int> value(length);
    std::vector<long long> light(length);
    std::vector<double> weight(static_cast<size_t>(L));
    for (int i = 0; i < L; ++i)
        weight[size_t(i)] = double(L) / (i + 1);

    const Bgr windColor = FromColorValue(p.WindColor), bgColor = FromColorValue(p.BGColor);
    // A line can hold entries beyond the picture's edges; these must be filtered out before their
    // position is used to reach a pixel.
    auto inside = [&](const AngledProjection::Entry& e) { return e.x >= 0 && e.x < w && e.y >= 0 && e.y < h; };
    for (int li = 0; li < lines.GetLineCount(); ++li)
    {
        const AngledProjection::Line* line = lines.GetLine(li);
        if (!line)
            return false;
        // The first and last entries inside the picture; -1 means that the line misses it and
        // nothing is drawn.
        int first = -1, last = -1;
        if (line->first >= 0)
            for (int k = line->first; k <= line->last; ++k)
            {
                const AngledProjection::Entry& e = line->entries[size_t(k)];
                value[size_t(k)] = 0;
                light[size_t(k)] = 0;
                if (!inside(e))
                    continue;
                if (first < 0)
                    first = k;
                last = k;
                const BYTE* q = edge.At(e.x, e.y);
                const int v = (q[0] + q[1] + q[2]) / 3;
                // The order of the tests matters: a number is drawn only for pixels that reach the
                // threshold, and border pixels use up their draw before being rejected. Reordering
                // them would give other streaks for the same seed.
                if (v >= threshold && win32::Rand() > startAbove && e.x != 0 && e.x != w - 1 && e.y != 0 &&
                    e.y != h - 1)
                    value[size_t(k)] = v;
            }
        if (first >= 0)
        {
            // Each start's light falls as 1 / (i + 1) against the line's direction.
            for (int m = first; m <= last; ++m)
            {
                const int v = value[size_t(m)];
                if (v == 0)
                    continue;
                for (int i = 0; i < L; ++i)
                {
                    const int j = m - i * step;
                    // Later steps only move further out, so the streak can end here.
                    if (j < first || j > last)
                        break;
                    light[size_t(j)] += (long long)(v * weight[size_t(i)]);
                }
            }
            // Until a start is met, a streak in original colours uses the line's first inside
            // pixel.
            Bgr streak = windColor;
            if (p.UseOriginalWindColor)
            {
                const AngledProjection::Entry& e = line->entries[size_t(first)];
                streak = Bgr{e.blue, e.green, e.red};
            }
            for (int j = first; j <= last; ++j)
            {
                const AngledProjection::Entry& e = line->entries[size_t(j)];
                if (!inside(e))
                    continue;
                // Only starts hold a value at or above the threshold, which is at least 1, so the
                // colour changes at starts alone and lasts until the next one.
                if (p.UseOriginalWindColor && value[size_t(j)] >= threshold)
                    streak = Bgr{e.blue, e.green, e.red};
                // Counts the entries whose light could reach j: those from j to the line's end in
                // the step's direction, at most L. With L and n both 50, a lone start of 255 has
                // light 255 × 50 and a = 1, and the next entry it lights has a = 0.5. Overlapping
                // streaks can push a above 1, which ClampByte absorbs.
                const int n = std::min(L, step > 0 ? last - j + 1 : j - first + 1);
                const double a = double(light[size_t(j)]) / (double(n) * 255);
                const Bgr c = p.UseOriginalBGColor ? Bgr{e.blue, e.green, e.red} : bgColor;
                BYTE* d = out.At(e.x, e.y);
                d[0] = ClampByte(c.b * (1 - a) + streak.b * a);
                d[1] = ClampByte(c.g * (1 - a) + streak.g * a);
                d[2] = ClampByte(c.r * (1 - a) + streak.r * a);
            }
        }
        // A false answer ends the effect with the lines so far already written to the output.
        if (!ReportRow(p, li, h))
            return false;
    }
    return true;
}

bool CLinearBlur::Compute(const EffectPicture& out, const EffectPicture& in, CLinearBlurParams& p)
{
    if (p.angle == 0)
        return AlongRows(out, in, p);
    const AngledProjection* lines = GetProjection(p.angle, p.progress, p.progressData);
    if (!lines)
        return false;
    // Pixels that the loop below does not write keep their original colour.
    CopyRows(out, in);
    const int count = lines->GetLineCount();
    if (count <= 0)
        return true;
    const int distance = std::max(1, p.distance);
    const int step = LineStep(*lines);
    const int w = in.Width(), h = in.Height();
    // Progress for the lines runs from count to twice count, the second half of the total; the cap
    // keeps the doubling within an int.
    const int total = int(std::min<long long>(2LL * count, 0x7FFFFFFF));
    // Each pixel lies on one line: the lines are shared among the runners.
    return ForEachIndex(count, RunnersOf(*this), p, count, total, [&](int i) {
        const AngledProjection::Line* line = lines->GetLine(i);
        if (line && line->first >= 0)
        {
            const int first = line->first, last = line->last;
            const AngledProjection::Entry* entries = line->entries.get();
            long long sb = 0, sg = 0, sr = 0;
            int n = 0;
            for (int j = first; j <= last; ++j)
            {
                const AngledProjection::Entry& e = entries[j];
                if (e.x < 0 || e.x >= w || e.y < 0 || e.y >= h)
                    continue;
                // A full window slides by one entry instead of being summed again. With distance 3
                // and step -1, entry 10 adds itself and drops entry 7, leaving 8 to 10. With step
                // 1 the window lies ahead: entry 10 adds 12 and drops 9.
                if (n == distance && step < 0 && j > first + distance)
                {
                    const AngledProjection::Entry& gone = entries[j - distance];
                    sb += e.blue - gone.blue, sg += e.green - gone.green, sr += e.red - gone.red;
                }
                else if (n == distance && step > 0 && j + distance < last)
                {
                    const AngledProjection::Entry& come = entries[j + distance - 1];
                    const AngledProjection::Entry& gone = entries[j - 1];
                    sb += come.blue - gone.blue, sg += come.green - gone.green, sr += come.red - gone.red;
                }
                else
                {
                    // Near the line's ends, and for the first window, the sums are rebuilt from
                    // the taps that exist. Dividing by their number n rather than by distance
                    // keeps the ends from darkening.
                    sb = sg = sr = 0;
                    n = 0;
                    for (int t = 0; t < distance; ++t)
                    {
                        const long long v = j + (long long)t * step;
                        if (v < first || v > last)
                            continue;
                        const AngledProjection::Entry& tap = entries[v];
                        sb += tap.blue, sg += tap.green, sr += tap.red;
                        ++n;
                    }
                }
                // An entry that the next line holds too is left to that line, so two runners do
                // not write the same pixel.
                if (n > 0 && !lines->NextLineHolds(i, j))
                {
                    BYTE* d = out.At(e.x, e.y);
                    d[0] = BYTE(sb / n), d[1] = BYTE(sg / n), d[2] = BYTE(sr / n);
                }
            }
        }
    });
}

bool CLinearBlur::AlongRows(const EffectPicture& out, const EffectPicture& in, const CLinearBlurParams& p)
{
    // At 0° the lines are the rows, walked against their direction: each
    // pixel is the mean of itself and the distance - 1 pixels to its left
    // that lie in the row (the sums slide along the row).
    const int distance = std::max(1, p.distance);
    const int w = in.Width(), h = in.Height();
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        BYTE* d = out.Row(y);
        long long sum[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x)
        {
            for (int c = 0; c < 3; ++c)
                sum[c] += s[3 * x + c];
            // With distance 3, pixel 5 adds itself and drops pixel 2, leaving 3 to 5. The input
            // must not share memory with the output, since pixel x - distance has already been
            // written when it is subtracted.
            if (x >= distance)
                for (int c = 0; c < 3; ++c)
                    sum[c] -= s[3 * (x - distance) + c];
            // The first pixels have fewer neighbours to their left: pixel 0 is divided by 1, pixel
            // 1 by 2.
            const long long n = std::min(x + 1, distance);
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = BYTE(sum[c] / n);
        }
    });
}
