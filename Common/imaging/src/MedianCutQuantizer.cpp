/*
 * Reduces 24-bit rows to at most 256 palette colours by median cut, then maps rows to palette
 * indexes with or without error diffusion. AddRow counts pixels into a colour histogram, and
 * SelectColors splits its occupied region into boxes and averages each into one colour. The same
 * histogram then serves as an inverse map that LookUp fills on demand for MapRow, so rows must be
 * counted before colours are selected and mapped afterwards. A palette given to the constructor or
 * to SetColorMap takes the place of counting and selecting.
 */
#include "Common/imaging/MedianCutQuantizer.h"

#include "Common/imaging/ColorCubeQuantizer.h"
#include "ErrorDiffusion.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

constexpr int kBlueCells = 32;
constexpr int kGreenCells = 64;
constexpr int kRedCells = 32;

struct Box
{
    int b0, b1, g0, g1, r0, r1; // inclusive cell ranges
    // Squared weighted diagonal, not a product of sides; 0 means a single cell, which cannot be
    // split.
    long long volume;
    int cells;                  // non-empty cells
};

} // namespace

CMedianCutQuantizer::CMedianCutQuantizer(int colors, BOOL dither, int width, const BYTE* colorMap)
    : colors_(0), wanted_(std::clamp(colors, 0, 256)), width_(width < 0 ? 0 : width), dither_(dither),
      histogram_(kBlueCells * kGreenCells * kRedCells, 0),
      errors_((static_cast<size_t>(width_) + 2) * 3, 0)
{
    rangeStore = MakeRangeLimitTable(&range_);
    // Error limit: small errors pass, larger ones grow by one per two steps
    // up to 32, beyond that they stay at ±32.
    errorLimit = errorLimitStore + 255;
    for (int t = 0; t <= 255; ++t)
    {
        int limited = t < 16 ? t : t < 48 ? 16 + (t - 16) / 2 : 32;
        // errorLimit points at the middle of the store, so it takes indexes from -255 to 255: 15
        // stays 15, 20 gives 18, 100 gives 32.
        errorLimitStore[255 + t] = limited;
        errorLimitStore[255 - t] = -limited;
    }
    if (colorMap)
    {
        colors_ = wanted_;
        for (int i = 0; i < colors_; ++i)
            for (int c = 0; c < 3; ++c)
                colorMap_[c][i] = colorMap[3 * i + c];
    }
}

void CMedianCutQuantizer::AddRow(const BYTE* row)
{
    for (int x = 0; x < width_; ++x)
    {
        unsigned short& cell = histogram_[Cell(row[3 * x], row[3 * x + 1], row[3 * x + 2])];
        // The count sticks at 65535; wrapping to 0 would make a crowded cell look empty.
        if (cell != 0xFFFF)
            ++cell;
    }
}

void CMedianCutQuantizer::SelectColors()
{
    const unsigned short* h = histogram_.data();
    auto at = [h](int b, int g, int r) { return h[(b * kGreenCells + g) * kRedCells + r]; };

    auto shrink = [&](Box& box) {
        int b0 = INT_MAX, b1 = -1, g0 = INT_MAX, g1 = -1, r0 = INT_MAX, r1 = -1, cells = 0;
        for (int b = box.b0; b <= box.b1; ++b)
            for (int g = box.g0; g <= box.g1; ++g)
                for (int r = box.r0; r <= box.r1; ++r)
                    if (at(b, g, r))
                    {
                        ++cells;
                        b0 = std::min(b0, b);
                        b1 = std::max(b1, b);
                        g0 = std::min(g0, g);
                        g1 = std::max(g1, g);
                        r0 = std::min(r0, r);
                        r1 = std::max(r1, r);
                    }
        box.cells = cells;
        if (!cells)
        {
            box.volume = 0;
            return;
        }
        box.b0 = b0, box.b1 = b1, box.g0 = g0, box.g1 = g1, box.r0 = r0, box.r1 = r1;
        // Cell steps of 8, 4 and 8 levels times the weights 2 for red, 3 for green and 1 for blue,
        // the weighting FillBlock uses for its distances.
        const long long rs = (r1 - r0) * 16LL, gs = (g1 - g0) * 12LL, bs = (b1 - b0) * 8LL;
        box.volume = rs * rs + gs * gs + bs * bs;
    };

    std::vector<Box> boxes;
    Box all{0, kBlueCells - 1, 0, kGreenCells - 1, 0, kRedCells - 1, 0, 0};
    shrink(all);
    if (all.cells)
        boxes.push_back(all);

    while (static_cast<int>(boxes.size()) < wanted_ && !boxes.empty())
    {
        Box* pick = nullptr;
        // With 256 colours wanted, the box with the most occupied cells is split while there are
        // up to 128 boxes; after that the one with the longest diagonal is.
        if (static_cast<int>(boxes.size()) * 2 <= wanted_)
        {
            for (Box& b : boxes)
                if (b.volume > 0 && (!pick || b.cells > pick->cells))
                    pick = &b;
        }
        else
        {
            for (Box& b : boxes)
                if (b.volume > 0 && (!pick || b.volume > pick->volume))
                    pick = &b;
        }
        // Every box is down to one cell, so the palette stays smaller than wanted.
        if (!pick)
            break;
        Box first = *pick;
        Box second = *pick;
        const long long bl = (pick->b1 - pick->b0) * 8LL, gl = (pick->g1 - pick->g0) * 12LL,
                        rl = (pick->r1 - pick->r0) * 16LL;
        // The longest weighted side is cut; ties go to green first, then red. Because shrink left
        // both end planes occupied, a midpoint cut such as 3..8 into 3..5 and 6..8 leaves neither
        // half empty.
        if (bl > gl && bl > rl)
        {
            const int mid = (pick->b0 + pick->b1) / 2;
            first.b1 = mid;
            second.b0 = mid + 1;
        }
        else if (rl > gl)
        {
            const int mid = (pick->r0 + pick->r1) / 2;
            first.r1 = mid;
            second.r0 = mid + 1;
        }
        else
        {
            const int mid = (pick->g0 + pick->g1) / 2;
            first.g1 = mid;
            second.g0 = mid + 1;
        }
        shrink(first);
        shrink(second);
        *pick = first;
        // Must follow the write through pick, since push_back may reallocate the vector and leave
        // pick dangling.
        boxes.push_back(second);
    }

    colors_ = static_cast<int>(boxes.size());
    for (int i = 0; i < colors_; ++i)
    {
        const Box& box = boxes[i];
        long long total = 0, sb = 0, sg = 0, sr = 0;
        for (int b = box.b0; b <= box.b1; ++b)
            for (int g = box.g0; g <= box.g1; ++g)
                for (int r = box.r0; r <= box.r1; ++r)
                    if (long long n = at(b, g, r))
                    {
                        total += n;
                        // Each cell stands for its centre: blue cell 3 covers 24..31 and counts as
                        // 28.
                        sb += n * (b * 8 + 4);
                        sg += n * (g * 4 + 2);
                        sr += n * (r * 8 + 4);
                    }
        // total is at least 1 because no box is empty; adding half of it rounds to the nearest
        // value.
        colorMap_[0][i] = static_cast<BYTE>((sb + total / 2) / total);
        colorMap_[1][i] = static_cast<BYTE>((sg + total / 2) / total);
        colorMap_[2][i] = static_cast<BYTE>((sr + total / 2) / total);
    }
    // Leftover counts would be taken by LookUp for finished palette indexes; 0 marks a cell as not
    // yet mapped.
    std::fill(histogram_.begin(), histogram_.end(), 0);
}

// The caller's array must have room for colors_ entries, 256 at the most.
int CMedianCutQuantizer::GetColorMap(RGBQUAD* map) const
{
    for (int i = 0; i < colors_; ++i)
        map[i] = RGBQUAD{colorMap_[0][i], colorMap_[1][i], colorMap_[2][i], 0};
    return colors_;
}

void CMedianCutQuantizer::SetColorMap(const RGBQUAD* map, int colors)
{
    colors_ = std::clamp(colors, 0, 256);
    for (int i = 0; i < colors_; ++i)
    {
        colorMap_[0][i] = map[i].rgbBlue;
        colorMap_[1][i] = map[i].rgbGreen;
        colorMap_[2][i] = map[i].rgbRed;
    }
    // Cells mapped for the previous palette would point at the wrong colours.
    std::fill(histogram_.begin(), histogram_.end(), 0);
}

// Fills the inverse map of one block of 4 × 8 × 4 cells: only colours that
// can be nearest to some cell of the block are compared per cell.
void CMedianCutQuantizer::FillBlock(int bb, int gb, int rb)
{
    // Bounds are the centres of the block's first and last cells, as cells are matched by centre:
    // blue block 1 runs from 36 to 60.
    const int bmin = bb * 32 + 4, bmax = bb * 32 + 28;
    const int gmin = gb * 32 + 2, gmax = gb * 32 + 30;
    const int rmin = rb * 32 + 4, rmax = rb * 32 + 28;
    auto axis = [](int v, int lo, int hi, int& near, int& far) {
        near = v < lo ? lo - v : v > hi ? v - hi : 0;
        far = std::max(std::abs(v - lo), std::abs(v - hi));
    };
    long long minDist[256], maxDist[256];
    long long smallestMax = LLONG_MAX;
    for (int i = 0; i < colors_; ++i)
    {
        int nb, fb, ng, fg, nr, fr;
        axis(colorMap_[0][i], bmin, bmax, nb, fb);
        axis(colorMap_[1][i], gmin, gmax, ng, fg);
        axis(colorMap_[2][i], rmin, rmax, nr, fr);
        minDist[i] = 4LL * nr * nr + 9LL * ng * ng + 1LL * nb * nb;
        maxDist[i] = 4LL * fr * fr + 9LL * fg * fg + 1LL * fb * fb;
        // Every cell of the block has some colour within smallestMax, so a colour whose minimum
        // distance exceeds it cannot be nearest anywhere in the block. The colour that set the
        // limit passes its own test, so there is at least one candidate.
        smallestMax = std::min(smallestMax, maxDist[i]);
    }
    int candidates[256];
    int count = 0;
    for (int i = 0; i < colors_; ++i)
        if (minDist[i] <= smallestMax)
            candidates[count++] = i;

    for (int b = bb * 4; b < bb * 4 + 4; ++b)
        for (int g = gb * 8; g < gb * 8 + 8; ++g)
            for (int r = rb * 4; r < rb * 4 + 4; ++r)
            {
                const int cb = b * 8 + 4, cg = g * 4 + 2, cr = r * 8 + 4;
                long long best = LLONG_MAX;
                int bestIndex = 0;
                for (int k = 0; k < count; ++k)
                {
                    const int i = candidates[k];
                    const long long db = cb - colorMap_[0][i], dg = cg - colorMap_[1][i],
                                    dr = cr - colorMap_[2][i];
                    const long long d = 4 * dr * dr + 9 * dg * dg + db * db;
                    if (d < best)
                    {
                        best = d;
                        bestIndex = i;
                    }
                }
                // Stored plus one to keep 0 free for unmapped cells; index 255 becomes 256, which
                // is why a byte would not do.
                histogram_[(b * kGreenCells + g) * kRedCells + r] = static_cast<unsigned short>(bestIndex + 1);
            }
}

int CMedianCutQuantizer::LookUp(int b, int g, int r)
{
    if (colors_ <= 0)
        return 0;
    unsigned short& cell = histogram_[Cell(b, g, r)];
    // FillBlock maps 128 cells at once, this one among them; cell is a reference into the
    // histogram, so the return below reads the new value.
    if (!cell)
        FillBlock(b >> 5, g >> 5, r >> 5);
    return cell - 1;
}

void CMedianCutQuantizer::MapRow(const BYTE* in, BYTE* out)
{
    if (!dither_)
    {
        for (int x = 0; x < width_; ++x)
            out[x] = static_cast<BYTE>(LookUp(in[3 * x], in[3 * x + 1], in[3 * x + 2]));
        return;
    }
    // The direction flips with each dithered row and errors_ persists between calls, so rows must
    // be passed in picture order.
    reversed = !reversed;
    // Errors are limited before they are added (errorLimit).
    errordiffusion::DiffuseRow(
        errors_, 0, width_ - 1, reversed, colorMap_, out,
        [&](int x, const int* error, int* corrected)
        {
            // Errors are in sixteenths and rounded here, so 40 becomes 3. With the limit of 32,
            // range_ is indexed from -32 to 287.
            for (int c = 0; c < 3; ++c)
                corrected[c] = range_[in[3 * x + c] + errorLimit[(error[c] + 8) >> 4]];
        },
        [&](const int* corrected) { return LookUp(corrected[0], corrected[1], corrected[2]); });
}
