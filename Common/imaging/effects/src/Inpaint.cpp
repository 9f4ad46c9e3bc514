#include "Common/imaging/effects/Inpaint.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/FadingLines.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/effects/PictureStrip.h"
#include "Common/imaging/effects/PixelNeighbourhood.h"
#include "Common/imaging/effects/Repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr BYTE kKnownBelow = 239;   // a mask value below this counts as known in the texture phase
constexpr int kTextureFeather = 5;  // blur radius of the texture squares' soft mask
constexpr int kOutlineSteps = 5;    // steps along the hole's outline for its perpendicular
constexpr BYTE kRimMark[3] = {255, 155, 40};   // blue, green, red of a rim pixel outside the hole
constexpr BYTE kEdgeMark[3] = {0, 255, 0};     // of one on a strong edge
constexpr BYTE kEndMark[3] = {255, 0, 255};    // of a traced edge's end

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// One pixel of the rim, with the summed offsets of its neighbours of the other class.
struct Rim
{
    int x, y, dy, dx;
};

struct Seed
{
    POINT from, to;
};

// The run's pictures, addressed by column and stored row (row 0 at the bottom).
class Work
{
public:
    Work(CDIB& output, CDIB& mask) : width(output.GetWidth()), height(output.GetHeight()), out_(output), mask_(mask) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    BYTE* Pixel(int x, int y) { return out_.GetScanLine(y) + 3 * size_t(x); }
    BYTE& Mask(int x, int y) { return mask_.GetScanLine(y)[x]; }
    BYTE MaskAt(int x, int y) const { return mask_.GetScanLine(y)[x]; }
    void Paint(int x, int y, const BYTE* bgr)
    {
        if (Inside(x, y))
            std::memcpy(Pixel(x, y), bgr, 3);
    }

    // The pixels of `hole` (non-zero mask) or of the rest inside `box` that
    // touch the other class; neighbours outside the picture are not looked at.
    std::vector<Rim> FindRim(const RECT& box, bool hole) const
    {
        std::vector<Rim> rim;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
            {
                if ((MaskAt(x, y) != 0) != hole)
                    continue;
                int dx = 0, dy = 0, others = 0;
                for (int d = 0; d < 8; ++d)
                {
                    const int nx = x + kNeighbourDx[d], ny = y + kNeighbourDy[d];
                    if (!Inside(nx, ny) || (MaskAt(nx, ny) != 0) == hole)
                        continue;
                    dx += kNeighbourDx[d];
                    dy += kNeighbourDy[d];
                    ++others;
                }
                if (others)
                    rim.push_back(Rim{x, y, dy, dx});
            }
        return rim;
    }

    int width, height;

private:
    CDIB& out_;
    CDIB& mask_;
};

// The edge picture of the output: Sobel, threshold, 8-bit grey.
CDIBPtr EdgePicture(const CDIBPtr& output, const CInpaintParams& p)
{
    CSobelParams sobel;
    sobel.progress = p.progress;
    sobel.progressData = p.progressData;
    const CDIBPtr edges = CSobel().Run(output, sobel);
    if (edges.IsNull())
        return CDIBPtr();
    CThresholdParams threshold;
    threshold.threshold = p.edgeThreshold;
    threshold.progress = p.progress;
    threshold.progressData = p.progressData;
    const CDIBPtr strong = CThreshold().Run(edges, threshold);
    if (strong.IsNull())
        return CDIBPtr();
    return IP_ConvertDIB(strong, PF_GREY8, nullptr, nullptr, nullptr, 0);
}

// Follows a one-pixel line of `line` (8-bit) from `start` through `first` for
// at most `steps` steps, going on as straight as the line allows; `stop`
// ends the walk before a point it refuses. The last point reached.
template <typename Stop>
POINT FollowLine(const CDIB& line, POINT start, POINT first, int steps, Stop stop, bool* complete = nullptr)
{
    const BITMAPINFOHEADER* header = line.GetInfoHeader();
    POINT previous = start, current = start;
    if (complete)
        *complete = false;
    for (int step = 0; step < steps; ++step)
    {
        POINT next = first;
        if (step > 0)
        {
            CPixelNeighbourhood around;
            around.Load(header, line.GetBits(), current.x, current.y);
            // The set neighbours that do not turn back toward the previous point.
            double heading = std::atan2(double(current.y - previous.y), double(current.x - previous.x)) * 180.0 / kPi;
            double best = 1e300;
            bool found = false;
            for (int d = 0; d < 8; ++d)
            {
                if (!around.neighbour[d])
                    continue;
                const POINT q{current.x + kNeighbourDx[d], current.y + kNeighbourDy[d]};
                if (std::abs(q.x - previous.x) <= 1 && std::abs(q.y - previous.y) <= 1)
                    continue;
                double turn = std::fabs(std::atan2(double(kNeighbourDy[d]), double(kNeighbourDx[d])) * 180.0 / kPi - heading);
                turn = std::min(turn, 360.0 - turn);
                if (turn < best)
                    best = turn, next = q, found = true;
            }
            if (!found)
                return current;
        }
        if (next.x < 0 || next.y < 0 || next.x >= line.GetWidth() || next.y >= line.GetHeight() || stop(next))
            return current;
        previous = current;
        current = next;
    }
    if (complete)
        *complete = true;
    return current;
}

// The two set neighbours that begin the runs round a line pixel: the ways the
// line goes on. False unless there are two runs.
bool TwoWays(const CDIB& line, POINT p, POINT* a, POINT* b)
{
    CPixelNeighbourhood around;
    around.Load(line.GetInfoHeader(), line.GetBits(), p.x, p.y);
    if (around.CountSetNeighbours() < 2)
        return false;
    around.FindRunStarts();
    if (around.GetRunStartCount() != 2)
        return false;
    int found = 0;
    for (int d = 0; d < 8; ++d)
        if (around.runStart[d])
            *(found++ ? b : a) = POINT{p.x + kNeighbourDx[d], p.y + kNeighbourDy[d]};
    return true;
}

// The blend of `source` into `target` by weight m of 255.
void Blend(BYTE* target, const BYTE* source, int m)
{
    for (int c = 0; c < 3; ++c)
        target[c] = static_cast<BYTE>((target[c] * (255 - m) + source[c] * m + 127) / 255);
}

class Inpainter
{
public:
    Inpainter(const CDIBPtr& output, const CDIBPtr& mask, const CInpaintParams& p)
        : output_(output), mask_(mask), p_(p), work_(*output, *mask)
    {
    }

    bool Run()
    {
        if (!FindBox())
            return true; // nothing selected: the copy is the result
        if (!StructurePhase())
            return false;
        {
            CDIBFactoryLock factory;
            maskAfterStructure_ = factory.IsValid() ? factory->DuplicateDIB(mask_) : CDIBPtr();
        }
        if (maskAfterStructure_.IsNull() || !PeelPhase() || !SmoothPhase())
            return false;
        if (p_.seedInterval <= 98)
            TexturePhase();
        if (CPictureStrip* strip = GetPictureStrip())
            strip->Reset();
        return true;
    }

private:
    // The mask's box widened by 2, within the picture.
    bool FindBox()
    {
        int left = work_.width, right = -1, bottom = work_.height, top = -1;
        for (int y = 0; y < work_.height; ++y)
            for (int x = 0; x < work_.width; ++x)
                if (work_.MaskAt(x, y))
                {
                    left = std::min(left, x), right = std::max(right, x);
                    bottom = std::min(bottom, y), top = std::max(top, y);
                }
        if (right < 0)
            return false;
        box_ = RECT{std::max(0, left - 2), std::max(0, bottom - 2), std::min(work_.width, right + 3),
                    std::min(work_.height, top + 3)}; // rows: `top` holds the lowest stored row
        return true;
    }

    bool RebuildEdges()
    {
        edges_ = EdgePicture(output_, p_);
        return !edges_.IsNull();
    }

    bool EdgeAt(int x, int y) const { return edges_->GetScanLine(y)[x] > 128; }

    // Whether the point or one of its neighbours lies in the hole.
    bool NearHole(POINT q)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (work_.Inside(q.x + dx, q.y + dy) && work_.MaskAt(q.x + dx, q.y + dy))
                    return true;
        return false;
    }

    bool StructurePhase()
    {
        for (int pass = 0; pass < p_.structurePasses; ++pass)
        {
            if (!RebuildEdges())
                return false;
            for (const Rim& r : work_.FindRim(box_, /*hole=*/false))
            {
                if (p_.showMarks)
                    work_.Paint(r.x, r.y, kRimMark);
                if (EdgeAt(r.x, r.y))
                {
                    edgePoints_.push_back(POINT{r.x, r.y});
                    if (p_.showMarks)
                        work_.Paint(r.x, r.y, kEdgeMark);
                }
            }
            for (const POINT& e : edgePoints_)
                ContinueEdge(e);
        }
        return true;
    }

    // Traces the edge away from the point both ways and copies the square
    // round the farther end over the point.
    void ContinueEdge(POINT e)
    {
        POINT a{}, b{};
        CPixelNeighbourhood around;
        around.Load(edges_->GetInfoHeader(), edges_->GetBits(), e.x, e.y);
        if (!around.HasAnyNeighbour())
            return;
        around.FindRunStarts();
        around.FindRunEnds();
        around.LastRunStartPosition(&a);
        around.LastRunEndPosition(&b);
        auto stop = [&](POINT q) { return NearHole(q); };
        const POINT endA = FollowLine(*edges_, e, a, p_.traceLength, stop);
        const POINT endB = FollowLine(*edges_, e, b, p_.traceLength, stop);
        auto distance = [&](POINT q) { return std::hypot(double(q.x - e.x), double(q.y - e.y)); };
        const POINT end = distance(endA) >= distance(endB) ? endA : endB;
        if (distance(end) <= 0.75 * p_.traceLength)
            return;
        const int w = p_.structurePatchSize / 2;
        if (p_.showMarks)
        {
            // The end marked and the square round it outlined, in place of the copy.
            work_.Paint(end.x, end.y, kEndMark);
            const int l = end.x - w, r = end.x + w, b = end.y - w, t = end.y + w;
            FadingLine sides[4] = {{l, b, r + 1, b}, {l, t, r + 1, t}, {l, b, l, t + 1}, {r, b, r, t + 1}};
            for (FadingLine& side : sides)
                IP_DrawFadingLine(&side, output_->GetBits(), int(output_->GetStride()), work_.height, work_.width);
            return;
        }
        // Hole pixels of the square round the point take the known pixels of
        // the square round the end, and then count as known.
        for (int dy = -w; dy <= w; ++dy)
            for (int dx = -w; dx <= w; ++dx)
            {
                const int tx = e.x + dx, ty = e.y + dy, sx = end.x + dx, sy = end.y + dy;
                if (!work_.Inside(tx, ty) || !work_.Inside(sx, sy))
                    continue;
                BYTE& m = work_.Mask(tx, ty);
                if (!m || work_.MaskAt(sx, sy) >= 128)
                    continue;
                Blend(work_.Pixel(tx, ty), work_.Pixel(sx, sy), m);
                m = static_cast<BYTE>(m * (255 - m) / 255);
            }
    }

    bool PeelPhase()
    {
        CDIBPtr outline;
        {
            CDIBFactoryLock factory;
            outline = factory.IsValid() ? factory->GetGreyDIB(work_.width, work_.height, nullptr) : CDIBPtr();
        }
        if (outline.IsNull())
            return false;
        std::memset(outline->GetBits(), 0, outline->GetImageSize());
        filled_.assign(size_t(work_.width) * work_.height, 0);
        for (int pass = 1; pass <= p_.peelPasses; ++pass)
        {
            if (p_.traceLength > 0 && pass % p_.traceLength == 0 && !RebuildEdges())
                return false;
            const std::vector<Rim> rim = work_.FindRim(box_, /*hole=*/true);
            if (rim.empty())
                break;
            const bool seeding = p_.seedInterval > 0 && p_.seedInterval <= 98 && p_.seedPassInterval > 0 &&
                                 pass % p_.seedPassInterval == 1;
            if (seeding)
                for (const Rim& r : rim)
                    outline->GetScanLine(r.y)[r.x] = 255;
            for (size_t k = 0; k < rim.size(); ++k)
            {
                const Rim& r = rim[k];
                if (seeding && k % p_.seedInterval == 0)
                    AddSeed(*outline, r, pass + p_.texturePatchSize / 2);
                Peel(r);
                filled_[size_t(r.y) * work_.width + r.x] = 1;
                if (p_.progress)
                    p_.progress(p_.progressData, 10, 100);
            }
            for (const Rim& r : rim)
            {
                work_.Mask(r.x, r.y) = 0;
                outline->GetScanLine(r.y)[r.x] = 0;
                filled_[size_t(r.y) * work_.width + r.x] = 0;
            }
        }
        return true;
    }

    // A rim pixel takes its neighbour toward the known side, which is known
    // or was filled earlier in this pass. Where the known neighbours lie on
    // opposite sides (their offsets cancel), or that neighbour is still
    // hole, it takes the mean of its known neighbours instead: the hole's own
    // content never stays or spreads.
    void Peel(const Rim& r)
    {
        const int sx = r.x + Sign(r.dx), sy = r.y + Sign(r.dy);
        const bool toward = (sx != r.x || sy != r.y) && work_.Inside(sx, sy);
        if (toward && (work_.MaskAt(sx, sy) == 0 || filled_[size_t(sy) * work_.width + sx]))
        {
            std::memcpy(work_.Pixel(r.x, r.y), work_.Pixel(sx, sy), 3);
            return;
        }
        CPixelNeighbourhood around;
        around.Load(mask_->GetInfoHeader(), mask_->GetBits(), r.x, r.y);
        const COLORREF mean = around.AverageUnsetNeighbourColour(output_->GetInfoHeader(), output_->GetBits());
        const BYTE bgr[3] = {GetBValue(mean), GetGValue(mean), GetRValue(mean)};
        if (around.CountSetNeighbours() < 8)
            std::memcpy(work_.Pixel(r.x, r.y), bgr, 3);
    }

    // A texture seed: the known point `d` from the rim pixel across the
    // hole's outline, and the rim pixel (pushed on by targetOffset) as target.
    void AddSeed(const CDIB& outline, const Rim& r, int d)
    {
        const POINT p{r.x, r.y};
        POINT a{}, b{};
        if (!TwoWays(outline, p, &a, &b))
            return;
        auto onOutline = [&](POINT q) { return outline.GetScanLine(q.y)[q.x] == 0; };
        bool fullA = false, fullB = false;
        const POINT endA = FollowLine(outline, p, a, kOutlineSteps, onOutline, &fullA);
        const POINT endB = FollowLine(outline, p, b, kOutlineSteps, onOutline, &fullB);
        const int dx = endB.x - endA.x, dy = endB.y - endA.y;
        if (!fullA || !fullB || dx == 0 || dy == 0)
            return;
        const double angle = std::atan2(double(dy), double(dx)) - kPi / 2;
        // The side of the outline that is known (the other one is the hole).
        for (double turn : {0.0, kPi})
        {
            const POINT from{r.x + static_cast<int>(std::trunc(d * std::cos(angle + turn) + 0.5)),
                             r.y + static_cast<int>(std::trunc(d * std::sin(angle + turn) + 0.5))};
            if (!work_.Inside(from.x, from.y) || work_.MaskAt(from.x, from.y))
                continue;
            POINT to = p;
            if (p_.targetOffset > 0)
            {
                const double length = std::hypot(double(p.x - from.x), double(p.y - from.y));
                if (length > 0)
                {
                    to.x += static_cast<int>(std::trunc((p.x - from.x) / length * p_.targetOffset + 0.5));
                    to.y += static_cast<int>(std::trunc((p.y - from.y) / length * p_.targetOffset + 0.5));
                }
            }
            seeds_.push_back(Seed{from, to});
            return;
        }
    }

    bool SmoothPhase()
    {
        if (p_.blurRadius <= 0)
            return true;
        CDIBPtr blurred;
        {
            CDIBFactoryLock factory;
            blurred = factory.IsValid() ? factory->GetDIB(work_.width, work_.height, 24, 0, nullptr, nullptr, FALSE)
                                        : CDIBPtr();
        }
        if (blurred.IsNull() ||
            !IP_QuadraticBlur(output_->GetInfoHeader(), output_->GetBits(), blurred->GetInfoHeader(),
                              blurred->GetBits(), p_.blurRadius, p_.progress, p_.progressData, 0.0, 1.0))
            return false;
        // Only the filled part takes the blur, as far as the mask after the structure phase says.
        for (int y = 0; y < work_.height; ++y)
        {
            const BYTE* m = maskAfterStructure_->GetScanLine(y);
            const BYTE* b = blurred->GetScanLine(y);
            for (int x = 0; x < work_.width; ++x)
                if (m[x])
                    Blend(work_.Pixel(x, y), b + 3 * x, m[x]);
        }
        return true;
    }

    // The square of half-size h round a point (column, stored row) as a
    // rectangle with rows from the top, its left and top held at 0.
    RECT Square(POINT c, int h) const
    {
        const int left = std::max(0, int(c.x) - h), right = std::min(work_.width, int(c.x) + h + 1);
        const int topRow = work_.height - 1 - (c.y + h);
        const int top = std::max(0, topRow), bottom = std::min(work_.height, work_.height - (c.y - h));
        return RECT{left, top, right, bottom};
    }

    void TexturePhase()
    {
        const int h = p_.texturePatchSize / 2;
        std::vector<BYTE> known(size_t(work_.width) * work_.height);
        for (int y = 0; y < work_.height; ++y)
            for (int x = 0; x < work_.width; ++x)
                known[size_t(y) * work_.width + x] = maskAfterStructure_->GetScanLine(y)[x] < kKnownBelow;
        CDIBPtr copy;
        for (size_t k = 0; k < seeds_.size(); ++k)
        {
            if (p_.progress && !p_.progress(p_.progressData, int(k), int(seeds_.size())))
                return; // a cancel keeps what was filled
            if (copy.IsNull() || (p_.seedPassInterval > 0 && k % p_.seedPassInterval == 0))
            {
                CDIBFactoryLock factory;
                copy = factory.IsValid() ? factory->DuplicateDIB(output_) : CDIBPtr();
                if (copy.IsNull())
                    return;
            }
            const RECT from = Square(seeds_[k].from, h), to = Square(seeds_[k].to, h);
            const CDIBPtr source = IP_CropDIB(copy, from, nullptr, nullptr);
            const CDIBPtr target = IP_CropDIB(copy, to, nullptr, nullptr);
            if (source.IsNull() || target.IsNull())
                continue;
            const int mean = IP_AverageGrey(source);
            CExtractTextureParams extract;
            extract.meanGrey = mean;
            const CDIBPtr texture = CExtractTexture().Run(source, extract);
            CRepairParams repair;
            repair.texturePicture = texture;
            repair.basePicture = target;
            const CDIBPtr repaired = texture.IsNull() ? CDIBPtr() : CRepair().Run(target, repair);
            if (repaired.IsNull())
                continue; // squares cut by the border differ in size
            BlendSquare(repaired, to, known);
        }
    }

    // Lays the repaired square over the output where the target square is
    // not yet known, through a mask softened by a blur, and marks it known.
    void BlendSquare(const CDIBPtr& repaired, const RECT& to, std::vector<BYTE>& known)
    {
        const int margin = 3 * kTextureFeather;
        const RECT area{std::max(0, int(to.left) - margin), std::max(0, int(to.top) - margin),
                        std::min(work_.width, int(to.right) + margin), std::min(work_.height, int(to.bottom) + margin)};
        const int aw = area.right - area.left, ah = area.bottom - area.top;
        CDIBPtr soft;
        {
            CDIBFactoryLock factory;
            soft = factory.IsValid() ? factory->GetGreyDIB(aw, ah, nullptr) : CDIBPtr();
        }
        if (soft.IsNull())
            return;
        for (int r = 0; r < ah; ++r) // r: rows of the area from the top
        {
            BYTE* row = soft->GetScanLine(ah - 1 - r);
            for (int c = 0; c < aw; ++c)
            {
                const int x = area.left + c, top = area.top + r, y = work_.height - 1 - top;
                const bool inSquare = x >= to.left && x < to.right && top >= to.top && top < to.bottom;
                row[c] = inSquare && !known[size_t(y) * work_.width + x] ? 255 : 0;
            }
        }
        CGaussianBlurParams blur;
        blur.radius = kTextureFeather;
        const CDIBPtr feathered = CGaussianBlur().Run(soft, blur);
        if (feathered.IsNull())
            return;
        for (int top = to.top; top < to.bottom; ++top)
            for (int x = to.left; x < to.right; ++x)
            {
                const int y = work_.height - 1 - top;
                const BYTE m = feathered->GetScanLine(ah - 1 - (top - area.top))[x - area.left];
                if (m)
                    Blend(work_.Pixel(x, y),
                          repaired->GetScanLine(repaired->GetHeight() - 1 - (top - to.top)) + 3 * (x - to.left), m);
                known[size_t(y) * work_.width + x] = 1;
            }
    }

    CDIBPtr output_, mask_, edges_, maskAfterStructure_;
    const CInpaintParams& p_;
    Work work_;
    RECT box_{};
    std::vector<POINT> edgePoints_;
    std::vector<Seed> seeds_;
    std::vector<BYTE> filled_; // a pixel: 1 for the rim pixels of the current pass already filled
};

} // namespace

CDIBPtr CInpaint::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    const auto& p = static_cast<const CInpaintParams&>(params);
    if (input.IsNull() || !input->GetBits() || input->GetBitCount() != 24 || p.selectionMask.IsNull() ||
        !p.selectionMask->GetBits())
        return CDIBPtr();
    if (p.selectionMask->GetWidth() != input->GetWidth() || p.selectionMask->GetHeight() != input->GetHeight())
        return CDIBPtr();
    source = input;
    if (CPictureStrip* strip = GetPictureStrip())
        strip->Draw(p.selectionMask, u"Selection mask");
    CDIBPtr output, mask;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
        {
            output = factory->DuplicateDIB(input);
            mask = p.selectionMask->GetBitCount() == 8 && p.selectionMask->GetPixelFormat() == PF_GREY8
                       ? factory->DuplicateDIB(p.selectionMask)
                       : IP_ConvertDIB(p.selectionMask, PF_GREY8, nullptr, nullptr, nullptr, 0);
            if (!mask.IsNull() && mask.GetSafeDIB() == p.selectionMask.GetSafeDIB())
                mask = factory->DuplicateDIB(mask);
        }
    }
    if (output.IsNull() || mask.IsNull() || !Inpainter(output, mask, p).Run())
        output.Release();
    source.Release();
    return output;
}
