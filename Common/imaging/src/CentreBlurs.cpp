/*
 * Blurs a picture around a chosen centre, either along the rays that lead to it or along the
 * circles round it. Both kernels gather the input pixels of one ray or circle into a list, slide
 * an averaging window over that list and write each average back at the sample's own position.
 * They read colours from the input only, so pixels already blurred never feed into later averages.
 * A list that cannot be allocated, or a false answer from the progress report, ends a kernel with
 * false.
 */
#include "Common/imaging/CentreBlurs.h"

#include "ArtisticSupport.h"
#include "FilterSupport.h"

#include <cmath>
#include <new>
#include <vector>

namespace centreblurs
{
constexpr double kRadiansPerDegree = 0.0174532925;
constexpr double kFullTurn = 6.2831855;
constexpr double kArcStep = 0.4; // pixels of arc between two samples of a circle

// Position and colour are kept together, so a window can add and remove samples without going back
// to the picture.
struct Sample
{
    int x, y;
    BYTE b, g, r;
    int mark; // the radial list: 1 after a stretch of the circle outside the picture
};

struct Sums
{
    long long b = 0, g = 0, r = 0;
    int n = 0;
    void Add(const Sample& s) { b += s.b, g += s.g, r += s.r, ++n; }
    void Remove(const Sample& s) { b -= s.b, g -= s.g, r -= s.r, --n; }
    // Needs at least one sample, since it divides by n. The averages are cut to whole values, not
    // rounded.
    void Write(BYTE* out) const
    {
        out[0] = BYTE(b / n), out[1] = BYTE(g / n), out[2] = BYTE(r / n);
    }
};
} // namespace centreblurs

bool CZoomBlur::Kernel(const CDIBPtr& output, const CDIBPtr& input, CZoomBlurParams& p)
{
    using centreblurs::Sample;
    const int W = input->GetWidth(), H = input->GetHeight();
    const double D = artistic::Diagonal(input);
    // The centre is given in thousandths of the picture's size: 500 on a width of 800 is x = 400.
    const int cx = int(p.centerX * 0.001 * W), cy = int(p.centerY * 0.001 * H);
    // The window length in samples: an amount of 1000 stands for about a fifth of the diagonal.
    // The lower bound of 1 keeps at least the pixel itself in the window.
    const int L = std::max(1, artistic::Pixels(p.amount * 0.001 * D * 0.2, 1 << 30));
    artistic::CopyPicture(output, input);
    const size_t capacity = size_t(2 * D);
    std::vector<Sample> list;
    try
    {
        list.reserve(capacity);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    const bool outward = p.outward != 0;
    for (int e = 0; e < 4; ++e)
    {
        // The edges x = 0 and x = W are walked along the height, the other two along the width.
        const int positions = (e % 2 == 0) ? H + 1 : W + 1;
        for (int k = 0; k < positions; ++k)
        {
            // The left edge, the edge y = H, the edge x = W, the edge y = 0.
            const int sx = e == 0 ? 0 : e == 2 ? W : k;
            const int sy = e == 1 ? H : e == 3 ? 0 : k;
            const double dx = sx - cx, dy = sy - cy;
            double r = std::sqrt(dx * dx + dy * dy);
            const double theta = std::atan2(dy, dx);
            const double c = std::cos(theta), s = std::sin(theta);
            list.clear();
            // Walks from the border to the centre one pixel at a time, so the list starts with the
            // outermost sample. Rays crowd together near the centre, and a pixel met by several of
            // them keeps the value written last.
            while (r > 0 && list.size() < capacity)
            {
                const int x = int(r * c) + cx, y = int(r * s) + cy;
                if (x >= 0 && x < W && y >= 0 && y < H)
                {
                    const BYTE* px = artistic::PixelAt(input, x, y);
                    list.push_back(Sample{x, y, px[0], px[1], px[2], 0});
                }
                r -= 1;
            }
            const int n = int(list.size());
            // The running window: positions i − L + 1 .. i (outward) or
            // i .. i + L − 1 (inward), clipped to the list.
            centreblurs::Sums sums;
            if (outward)
                for (int i = 0; i < n; ++i)
                {
                    sums.Add(list[size_t(i)]);
                    // With L = 3 and i = 5, sample 5 comes in and sample 2 goes out, which leaves
                    // 3, 4 and 5. The first L - 1 pixels average fewer samples.
                    if (i - L >= 0)
                        sums.Remove(list[size_t(i - L)]);
                    sums.Write(artistic::PixelAt(output, list[size_t(i)].x, list[size_t(i)].y));
                }
            else
            {
                // The first window is filled beforehand; after that each step drops one sample
                // behind and takes in one ahead while any are left. Sample i itself stays in, so
                // the count never reaches 0.
                for (int i = 0; i < std::min(L, n); ++i)
                    sums.Add(list[size_t(i)]);
                for (int i = 0; i < n; ++i)
                {
                    if (i > 0)
                    {
                        sums.Remove(list[size_t(i - 1)]);
                        if (i + L - 1 < n)
                            sums.Add(list[size_t(i + L - 1)]);
                    }
                    sums.Write(artistic::PixelAt(output, list[size_t(i)].x, list[size_t(i)].y));
                }
            }
            if (!filtersupport::Report(p, n * (e + 1), 4 * n))
                return false;
        }
    }
    return true;
}

bool CRadialBlur::Kernel(const CDIBPtr& output, const CDIBPtr& input, CRadialBlurParams& p)
{
    using centreblurs::Sample;
    const int W = input->GetWidth(), H = input->GetHeight();
    const int cx = int(p.centerX * 0.001 * W), cy = int(p.centerY * 0.001 * H);
    auto corner = [](double a, double b) { return int(std::sqrt(a * a + b * b)); };
    // The distance from the centre to the farthest corner. It is cut to a whole number, which is
    // why the loop over the circles runs on to Q + 1.
    const int Q = std::max({corner(H - cy, cx), corner(H - cy, W - cx), corner(W - cx, cy), corner(cx, cy)});
    const double a = p.angle * centreblurs::kRadiansPerDegree;
    // Pixels no circle reaches keep the input's colour.
    artistic::CopyPicture(output, input);
    // Samples lie about 0.4 pixels apart, or 2.5 to a pixel of arc, so three per pixel leave room
    // to spare.
    const size_t capacity = 3 + 3 * size_t(centreblurs::kFullTurn * (Q + 2));
    std::vector<Sample> list;
    try
    {
        list.reserve(capacity + 1);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    const bool forward = p.forward != 0;
    for (int i = 0; i <= Q + 1; ++i)
    {
        // The angle shrinks as the radius grows, which keeps the arc between samples nearly
        // constant. At radius 0 it is a quarter turn, and all samples fall on the centre.
        const double step = std::atan2(centreblurs::kArcStep, double(i));
        list.clear();
        int pendingMark = 0;
        for (double theta = 0; theta < centreblurs::kFullTurn && list.size() <= capacity; theta += step)
        {
            const int x = cx + int(std::cos(theta) * i), y = cy + int(std::sin(theta) * i);
            if (x < 0 || x >= W || y < 0 || y >= H)
            {
                // Remembers the gap until the circle is back inside; the next sample then carries
                // the mark.
                pendingMark = 1;
                continue;
            }
            const BYTE* px = artistic::PixelAt(input, x, y);
            list.push_back(Sample{x, y, px[0], px[1], px[2], pendingMark});
            pendingMark = 0;
        }
        const int j = int(list.size());
        // A window never takes more than the circle's samples.
        const int n = int(std::min<double>(double(i) * a + 1, double(j)));
        if (j > 0 && n > 0)
        {
            // Wraps the index round the circle, also for negative k: with j = 10, -1 becomes 9.
            auto at = [&](long long k) -> const Sample& { return list[size_t(((k % j) + j) % j)]; };
            centreblurs::Sums sums;
            bool previousFull = false; // the last window held n samples and took no mark
            for (int k = 0; k < j; ++k)
            {
                const Sample& here = list[size_t(k)];
                // Sliding is right only if the last window was complete and no gap lies at this
                // sample; otherwise the sum is built afresh.
                if (previousFull && !here.mark && n > 1)
                {
                    // The window moves on by one sample.
                    if (forward)
                    {
                        sums.Remove(at(k - 1));
                        sums.Add(at(k + n - 1));
                        // A marked sample entering at the front ends this window, so the next one
                        // must be rebuilt.
                        previousFull = !at(k + n - 1).mark;
                    }
                    else
                    {
                        sums.Remove(at(k - n));
                        sums.Add(here);
                    }
                }
                else
                {
                    sums = centreblurs::Sums();
                    bool marked = false;
                    // The window stops once it has taken a marked sample, so that it does not run
                    // on across a stretch outside the picture.
                    for (int t = 0; t < n; ++t)
                    {
                        const Sample& s = at(forward ? k + t : k - t);
                        sums.Add(s);
                        if (s.mark)
                        {
                            marked = true;
                            break;
                        }
                    }
                    previousFull = !marked && sums.n == n;
                }
                sums.Write(artistic::PixelAt(output, here.x, here.y));
            }
        }
        if (!filtersupport::Report(p, i, Q + 2))
            return false;
    }
    return true;
}
