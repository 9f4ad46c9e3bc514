/*
 * Heals a stroke by putting the fine detail of one area on the colours found round another. The
 * healing fills the stroke from its surroundings, reduces the source area to grey detail centred
 * on 128, adds that to the blurred fill and pastes the patch through a feathered mask. The smaller
 * filters work on 24-bit pictures, so a deeper work picture is converted down for them and the
 * patch converted back up. The work picture is changed in place, and the caller gets a duplicate
 * of it.
 */
#include "Common/imaging/effects/Repair.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/Rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// This is 90 degrees in radians: added to and taken from the path's direction, it points square to
// either side.
constexpr double kHalfTurn = 1.570796325;    // the sides of the stroke
constexpr double kSpread = 0.2617993875;     // 15 degrees either way round a side
constexpr double kFullCircle = 6.2831853;    // the spread at the stroke's ends
constexpr double kDegree = 0.0174532925;

bool Is24(const CDIBPtr& p)
{
    return !p.IsNull() && p->GetBits() && p->GetBitCount() == 24;
}

// Asks for the input's size, depth and palette, so that both pictures can be walked with the same
// rows and columns. The result is null if the factory is not available.
CDIBPtr NewLike(const CDIBPtr& input)
{
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    return factory->GetDIB(input->GetWidth(), input->GetHeight(), input->GetBitCount(), input->GetNumColors(),
                           input->GetPalette(), nullptr, FALSE);
}

BYTE Clamp(int v)
{
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

// A plain mean of the channels, rounded down: 10, 20 and 31 give 20.
int Grey(const BYTE* p)
{
    return (p[0] + p[1] + p[2]) / 3;
}

// No callback means carry on; a callback that returns false asks the caller to stop.
bool Report(const CFilterParams& params, int row, int rows)
{
    return !params.progress || params.progress(params.progressData, row, rows);
}

// Passes on the caller's callback but leaves the progress range at the blur record's defaults, so
// successive blurs do not share out one range.
CDIBPtr Blur(const CDIBPtr& picture, int radius, const CFilterParams& caller)
{
    CGaussianBlurParams blur;
    blur.radius = radius;
    blur.progress = caller.progress;
    blur.progressData = caller.progressData;
    return CGaussianBlur().Run(picture, blur);
}

} // namespace

// ---- the detail layer ----------------------------------------------------------------------

CDIBPtr CExtractTexture::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    const auto& texture = static_cast<const CExtractTextureParams&>(params);
    if (!Is24(input))
        return CDIBPtr();
    source = input;
    CDIBPtr output = NewLike(input);
    const int width = input->GetWidth(), height = input->GetHeight();
    // The null test doubles as the way out: releasing output on a stop ends the loop and makes the
    // result null.
    for (int row = 0; !output.IsNull() && row < height; ++row)
    {
        const BYTE* in = input->GetScanLine(row);
        BYTE* out = output->GetScanLine(row);
        // 128 stands for no difference from the mean: grey 130 with mean 100 is stored as 158. The
        // three channels get the same value, which lets CRepair read just one.
        for (int x = 0; x < width; ++x)
            std::memset(out + 3 * x, Clamp(Grey(in + 3 * x) - texture.meanGrey + 128), 3);
        if (!Report(params, row, height))
            output.Release();
    }
    source.Release();
    return output;
}

// ---- detail on a colour base ----------------------------------------------------------------

CDIBPtr CRepair::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    const auto& repair = static_cast<const CRepairParams&>(params);
    if (!Is24(input))
        return CDIBPtr();
    // The texture and the base are walked with the input's rows: they must be its twins.
    auto twin = [&](const CDIBPtr& p) {
        return Is24(p) && p->GetWidth() == input->GetWidth() && p->GetHeight() == input->GetHeight();
    };
    if (!twin(repair.texturePicture) || !twin(repair.basePicture))
        return CDIBPtr();
    source = input;
    // The input supplies only the size and format; the pixels come from the base and the texture.
    CDIBPtr output = NewLike(input);
    const int width = input->GetWidth(), height = input->GetHeight();
    for (int row = 0; !output.IsNull() && row < height; ++row)
    {
        const BYTE* base = repair.basePicture->GetScanLine(row);
        const BYTE* texture = repair.texturePicture->GetScanLine(row);
        BYTE* out = output->GetScanLine(row);
        for (int x = 0; x < width; ++x)
        {
            // Undoes the offset of 128: texture 158 adds 30 to each channel, so base 90 becomes
            // 120, and results outside 0 to 255 are clamped.
            const int delta = texture[3 * x] - 128;
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = Clamp(base[3 * x + c] + delta);
        }
        if (!Report(params, row, height))
            output.Release();
    }
    source.Release();
    return output;
}

// ---- filling from outside in ----------------------------------------------------------------

namespace
{

// The central disc takes the mean colour of what lies outside it.
bool FillDisc(const CDIB& input, CDIB& output, const CFilterParams& params)
{
    const int w = input.GetWidth(), h = input.GetHeight();
    const int cx = w / 2, cy = h / 2;
    // The limit is 80 percent of half the diagonal, rounded down: 800 by 600 gives 400, while the
    // corners lie 500 from the centre.
    const int limit = static_cast<int>(std::trunc(std::sqrt(double(w) * w + double(h) * h) * 0.5 * 0.8));
    auto distance = [&](int x, int y) { return static_cast<int>(std::hypot(double(x - cx), double(y - cy))); };
    long long sum[3] = {0, 0, 0}, count = 0;
    for (int y = 0; y < h; ++y)
    {
        const BYTE* in = input.GetScanLine(y);
        // Distances are whole numbers, and a pixel exactly at the limit is neither averaged here
        // nor painted later.
        for (int x = 0; x < w; ++x)
            if (distance(x, y) > limit)
            {
                for (int c = 0; c < 3; ++c)
                    sum[c] += in[3 * x + c];
                ++count;
            }
        if (!Report(params, y, h))
            return false;
    }
    // Pixels outside the disc keep this copy. It relies on the output having the input's layout,
    // which NewLike asks for.
    std::memcpy(output.GetBits(), input.GetBits(), input.GetImageSize());
    // A tiny picture may have nothing outside the limit: at 1 by 1 both distance and limit are 0.
    // The copy is then the answer, and the division below is avoided.
    if (count == 0)
        return true;
    const BYTE mean[3] = {BYTE(sum[0] / count), BYTE(sum[1] / count), BYTE(sum[2] / count)};
    for (int y = 0; y < h; ++y)
    {
        BYTE* out = output.GetScanLine(y);
        for (int x = 0; x < w; ++x)
            if (distance(x, y) < limit)
                std::memcpy(out + 3 * x, mean, 3);
        if (!Report(params, y, h))
            return false;
    }
    return true;
}

// The band of half the radius either side of the path takes the ring just
// beyond it, stretched inwards.
bool FillPath(const CDIB& input, CDIB& output, const COutsideInParams& params)
{
    // Pixels the band does not reach keep the copy, and an empty path returns it whole. Sampling
    // below reads the input, so pixels already filled are not picked up again.
    std::memcpy(output.GetBits(), input.GetBits(), input.GetImageSize());
    const int w = input.GetWidth(), h = input.GetHeight();
    const double half = params.radius * 0.5;
    const int n = static_cast<int>(params.path.size());
    // Points in columns and stored rows: the row of y from the top is h − 1 − y
    // (h − y would fill the band one row below the stroke).
    auto at = [&](int k) { return POINT{params.path[k].x, h - 1 - params.path[k].y}; };
    for (int k = 0; k < n; ++k)
    {
        const POINT p = at(k);
        double phi = 0.0;
        // Away from the ends, the direction is taken across two points on either side, which evens
        // out jitter in the path. Near the ends, the next point is used instead.
        if (k >= 3 && k + 2 < n)
            phi = std::atan2(double(at(k + 2).y - at(k - 2).y), double(at(k + 2).x - at(k - 2).x));
        else if (k + 1 < n)
            phi = std::atan2(double(at(k + 1).y - p.y), double(at(k + 1).x - p.x));
        // The last point has no next one and keeps phi at 0, which does not matter because both
        // ends sweep the full circle. A path of one point is treated the same way.
        const double spread = k == 0 || k == n - 1 ? kFullCircle : kSpread;
        for (double side : {phi - kHalfTurn, phi + kHalfTurn})
            for (double a = -spread; a < spread; a += kDegree)
            {
                const double ux = std::cos(side + a), uy = std::sin(side + a);
                // c is the distance from the path. With radius 20, half is 10: c runs from 0 to 9
                // and reads from distances 10 to 14.5, so the source moves at half the pace of the
                // target.
                for (int c = 0; c < half; ++c)
                {
                    const int dx = p.x + static_cast<int>(std::trunc(c * ux));
                    const int dy = p.y + static_cast<int>(std::trunc(c * uy));
                    const int sx = p.x + static_cast<int>(std::trunc((half + c * 0.5) * ux));
                    const int sy = p.y + static_cast<int>(std::trunc((half + c * 0.5) * uy));
                    // Both points move outward along the ray, so from a path point inside the
                    // picture the later steps would stay outside too. Targets left over keep the
                    // copied input.
                    if (dx < 0 || dy < 0 || dx >= w || dy >= h || sx < 0 || sy < 0 || sx >= w || sy >= h)
                        break;
                    std::memcpy(output.GetScanLine(dy) + 3 * dx, input.GetScanLine(sy) + 3 * sx, 3);
                }
            }
        if (!Report(params, k, n))
            return false;
    }
    return true;
}

} // namespace

CDIBPtr COutsideIn::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    const auto& fill = static_cast<const COutsideInParams&>(params);
    if (!Is24(input))
        return CDIBPtr();
    source = input;
    CDIBPtr output = NewLike(input);
    // The fills return false when the progress callback stops them, and the partly painted output
    // is then dropped.
    if (!output.IsNull() && !(fill.mode ? FillPath(*input, *output, fill) : FillDisc(*input, *output, params)))
        output.Release();
    source.Release();
    return output;
}

// ---- the healing --------------------------------------------------------------------------------

CRepairBrush::CRepairBrush()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

namespace
{

// The healing itself, on the record's work picture.
CDIBPtr HealStroke(CRepairBrushParams& heal)
{
    const CDIBPtr& work = heal.workPicture;
    const CDIBPtr& stroke = heal.strokeMask;
    const CFilterParams& params = heal;
    const bool wide = work->GetBitCount() == 64;
    const int W = work->GetWidth(), H = work->GetHeight();

    // 1. The destination and its source, both inside the picture, of one size.
    RECT d = *heal.destRect;
    RECT s{d.left + heal.sourceOffset[0], d.top + heal.sourceOffset[1], d.right + heal.sourceOffset[0],
           d.bottom + heal.sourceOffset[1]};
    // Moving both rectangles by the same amount keeps them paired: left 5 with offset -20 puts the
    // source at -15, so the source becomes 0 and the destination 20.
    if (s.left < 0)
        d.left += -s.left, s.left = 0;
    if (s.top < 0)
        d.top += -s.top, s.top = 0;
    d.left = std::max<LONG>(d.left, 0), d.top = std::max<LONG>(d.top, 0);
    d.right = std::min<LONG>(d.right, W), s.right = std::min<LONG>(s.right, W);
    d.bottom = std::min<LONG>(d.bottom, H), s.bottom = std::min<LONG>(s.bottom, H);
    // The smaller extent of the two wins, and both rectangles are then cut to it so that the crops
    // agree in size.
    const LONG width = std::min(d.right - d.left, s.right - s.left);
    const LONG height = std::min(d.bottom - d.top, s.bottom - s.top);
    // 2. Nothing to heal.
    if (width <= 0 || height <= 0)
        return CDIBPtr();
    d.right = d.left + width, d.bottom = d.top + height;
    s.right = s.left + width, s.bottom = s.top + height;

    // 3. The stroke's part of the mask, and the source area in 24 bits.
    const CDIBPtr mask = IP_CropDIB(stroke, d, nullptr, nullptr);
    // The fill and detail filters refuse anything but 24 bits, so a wide picture goes through them
    // as a converted copy.
    const CDIBPtr work24 = wide ? IP_ConvertDIB(work, PF_RGB24, nullptr, nullptr, nullptr, 0) : work;
    const CDIBPtr src = work24.IsNull() ? CDIBPtr() : IP_CropDIB(work24, s, nullptr, nullptr);
    if (mask.IsNull() || src.IsNull())
        return CDIBPtr();
    // 4. The colour from round the stroke.
    COutsideInParams outsideIn;
    outsideIn.radius = heal.fillRadius;
    outsideIn.mode = OUTSIDE_IN_PATH;
    outsideIn.path = heal.path;
    // The fill runs on the whole picture because the path is in its coordinates and samples may
    // lie outside the destination; only afterwards is it cropped.
    const CDIBPtr fill = COutsideIn().Run(work24, outsideIn);
    const CDIBPtr fillD = fill.IsNull() ? CDIBPtr() : IP_CropDIB(fill, d, nullptr, nullptr);
    if (fillD.IsNull())
        return CDIBPtr();
    // 5. The feathered mask.
    CDIBPtr feather;
    if (heal.featherRadius < 1)
    {
        CDIBFactoryLock factory;
        // Without feathering a copy is used, so the mask itself stays available for the mean
        // below.
        feather = factory.IsValid() ? factory->DuplicateDIB(mask) : CDIBPtr();
    }
    else
    {
        feather = Blur(mask, heal.featherRadius, params);
    }
    if (feather.IsNull())
        return CDIBPtr();
    // 6.-8. The detail of the source: grey less its local mean, round 128.
    const int mean = IP_AverageGrey(src, mask);
    // A negative mean is taken as failure and ends the healing.
    if (mean < 0)
        return CDIBPtr();
    CExtractTextureParams texture;
    texture.meanGrey = mean;
    CDIBPtr detail = CExtractTexture().Run(src, texture);
    if (detail.IsNull())
        return CDIBPtr();
    const CDIBPtr local = Blur(src, 30, params);
    // The local mean is a refinement: if this blur fails, the detail stays relative to the overall
    // mean.
    if (!local.IsNull())
        for (int row = 0; row < height; ++row)
        {
            const BYTE* l = local->GetScanLine(row);
            BYTE* t = detail->GetScanLine(row);
            for (int x = 0; x < width; ++x)
            {
                // Swaps the overall mean for the local one. With grey 130, mean 100 and local mean
                // 120, the stored 158 moves by -20 to 138, which is 128 plus the local difference
                // of 10.
                const int shift = mean - Grey(l + 3 * x);
                for (int c = 0; c < 3; ++c)
                    t[3 * x + c] = Clamp(t[3 * x + c] + shift);
            }
        }
    // 9.-10. The detail on the blurred colour from round the stroke.
    const CDIBPtr base = Blur(fillD, 20, params);
    if (base.IsNull())
        return CDIBPtr();
    CRepairParams repair;
    repair.mode = 1;
    repair.texturePicture = detail;
    repair.basePicture = base;
    CDIBPtr patch = CRepair().Run(base, repair);
    if (patch.IsNull())
        return CDIBPtr();
    // 11.-12. Pasted into the work picture through the feathered mask.
    feather = IP_ConvertDIB(feather, wide ? PF_GREY16 : PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (wide)
        patch = IP_ConvertDIB(patch, PF_RGB48, nullptr, nullptr, nullptr, 0);
    if (feather.IsNull() || patch.IsNull())
        return CDIBPtr();
    IP_PasteParams at;
    at.x = d.left;
    at.y = d.top;
    // This is the first step that alters the work picture; the failures above leave it as it was.
    if (!IP_PasteDIB(work, CDIBPtr(), patch, feather, at))
        return CDIBPtr();
    // 13. A copy of the healed picture.
    CDIBFactoryLock factory;
    // The duplicate keeps the result apart from the work picture. If it cannot be made, null is
    // returned although the work picture has already been healed.
    return factory.IsValid() ? factory->DuplicateDIB(work) : CDIBPtr();
}

} // namespace

CDIBPtr CRepairBrush::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto& heal = static_cast<CRepairBrushParams&>(params);
    // The input is only checked and held as source; the healing itself reads and changes
    // heal.workPicture.
    if (input.IsNull() || (input->GetBitCount() != 24 && input->GetBitCount() != 64))
        return CDIBPtr();
    const CDIBPtr& work = heal.workPicture;
    if (work.IsNull() || !work->GetBits() || (work->GetBitCount() != 24 && work->GetBitCount() != 64) ||
        heal.strokeMask.IsNull() || !heal.destRect || !heal.sourceOffset)
        return CDIBPtr();
    source = input;
    CDIBPtr result = HealStroke(heal);
    source.Release();
    return result;
}
