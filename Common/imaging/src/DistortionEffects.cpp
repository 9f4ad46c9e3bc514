/*
 * Warps 24-bit pictures in three ways: a round bulge, waves around a centre and a shear. Each
 * filter goes through the rows from target.first to target.last, computes for every output pixel
 * the source position it comes from, and reads the input there or writes the background colour.
 * ChooseOutput supplies both the picture written to and the row range, and a false answer from
 * Report after a row abandons the work with a null result.
 */
#include "Common/imaging/DistortionEffects.h"

#include "Common/imaging/Samplers.h"
#include "FilterSupport.h"

#include <cmath>
#include <cstdlib>

using namespace filtersupport;

void IP_OffsetPixel24(BYTE* pixel, int delta)
{
    // The sum is formed as an int, so it does not wrap around a byte before ClampByte sees it.
    for (int c = 0; c < 3; ++c)
        pixel[c] = ClampByte(pixel[c] + delta);
}

namespace
{
// Interpolation 0 copies the pixel at the truncated position, 1 samples
// bilinearly, 2 and above bicubically (clamped at the edges).
void Sample(const CDIBPtr& input, int interpolation, double x, double y, BYTE* out)
{
    const int width = input->GetWidth(), height = input->GetHeight();
    const int stride = static_cast<int>(input->GetStride());
    if (interpolation <= 0)
    {
        int ix = std::clamp(static_cast<int>(x), 0, width - 1), iy = std::clamp(static_cast<int>(y), 0, height - 1);
        const BYTE* p = input->GetScanLine(iy) + 3 * ix;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
    else if (interpolation == 1)
        IP_SampleBilinear24(input->GetBits(), stride, out, width, height, x, y);
    else
        IP_SampleBicubic24(input->GetBits(), stride, out, width, height, x, y, 0, 0);
}

void Background(BYTE* out, BYTE red, BYTE green, BYTE blue)
{
    out[0] = blue, out[1] = green, out[2] = red;
}

double Diagonal(const CDIBPtr& input)
{
    double w = input->GetWidth(), h = input->GetHeight();
    return std::sqrt(w * w + h * h);
}
} // namespace

// ---- CBulge --------------------------------------------------------------------------------

CDIBPtr CBulge::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CBulgeParams*>(&params);
    if (!record || !IsPlain24(input))
        return CDIBPtr();
    SharedOutput target = ChooseOutput(input, params);
    if (target.picture.IsNull())
        return CDIBPtr();
    const int width = input->GetWidth(), height = input->GetHeight();
    const double cx = width * record->centerX * 0.001, cy = height * record->centerY * 0.001;
    const double R = Diagonal(input) * record->radius * 0.001;
    const double g = std::abs(record->strength) * 0.0003;
    // K is chosen so that both curves below map d = R to R, which joins the warped disc to the
    // untouched picture without a step. With R = 100 and strength ±100, g is 0.03 and K = 100 / ln
    // 4 ≈ 72.1. At d = 50 a positive strength reads at 33.3 and magnifies, while a negative one
    // reads at 66.1 and shrinks.
    const double K = R / std::log(R * g + 1);
    const int icx = static_cast<int>(cx), icy = static_cast<int>(cy), iR = static_cast<int>(R);
    for (int i = target.first; i < target.last; ++i)
    {
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = target.picture->GetScanLine(i);
        for (int j = 0; j < width; ++j)
        {
            BYTE* o = out + 3 * j;
            const double dx = j - cx, dy = i - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Strength 0 must be caught here, because g is then 0 and the curve would divide by
            // it. A radius R below 1 makes iR 0, so the last test fails and no pixel moves.
            if (record->strength == 0 || !(d < R) || !(std::abs(j - icx) < iR || std::abs(i - icy) < iR))
            {
                o[0] = in[3 * j], o[1] = in[3 * j + 1], o[2] = in[3 * j + 2];
                continue;
            }
            const double angle = std::atan2(dy, dx);
            const double e = record->strength < 0 ? K * std::log(g * d + 1) : (std::pow(2.7182818, d / K) - 1) / g;
            // An axis that is switched off keeps the pixel's own coordinate, so the bulge can act
            // along one direction alone.
            double sx = record->horizontal ? cx + e * std::cos(angle) : j;
            double sy = record->vertical ? cy + e * std::sin(angle) : i;
            bool outside = false;
            if (!(sx >= 0 && sx < width))
            {
                if (record->keepOutside)
                    sx = j;
                else
                    outside = true;
            }
            if (!(sy >= 0 && sy < height))
            {
                if (record->keepOutside)
                    sy = i;
                else
                    outside = true;
            }
            if (outside)
                Background(o, record->bgRed, record->bgGreen, record->bgBlue);
            else
                Sample(input, record->interpolation, sx, sy, o);
        }
        if (!Report(params, i, height))
            return CDIBPtr();
    }
    return target.picture;
}

// The parameters live in this frame for the whole call; the qualified name selects the
// two-argument Run.
CDIBPtr CBulge::Run(const CDIBPtr& input)
{
    CBulgeParams params;
    return CImageFilter::Run(input, params);
}

// ---- CRadialWaves ----------------------------------------------------------------------------

CDIBPtr CRadialWaves::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CRadialWavesParams*>(&params);
    if (!record || !IsPlain24(input))
        return CDIBPtr();
    SharedOutput target = ChooseOutput(input, params);
    if (target.picture.IsNull())
        return CDIBPtr();
    const int width = input->GetWidth(), height = input->GetHeight();
    const float D = static_cast<float>(Diagonal(input));
    const float cx = width * record->centerX * 0.001f, cy = height * record->centerY * 0.001f;
    const float A = D * record->amplitude * 0.0001f;
    // A higher frequency value means fewer waves around the circle: 480 gives 20, and 500 gives
    // none, since z is then 0 everywhere. With a whole number of turns the wave is 0 at both −π
    // and π, so no seam shows where atan2 jumps.
    const float turns = static_cast<float>(500 - record->frequency);
    for (int i = target.first; i < target.last; ++i)
    {
        BYTE* out = target.picture->GetScanLine(i);
        for (int j = 0; j < width; ++j)
        {
            BYTE* o = out + 3 * j;
            const float dx = j - cx, dy = i - cy;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            const float q = r / D;
            const float z = std::sin(angle * turns);
            // The shift grows with distance from the centre. With D = 1000 and amplitude 200, A is
            // 20, so a wave peak halfway out (q = 0.5) reads 10 pixels further from the centre.
            const float r2 = r + q * z * A;
            // Shading follows the same wave: with shading 40, z = 1 and q = 0.5 the pixel is
            // darkened by 20, and with z = −1 it is lightened by 20.
            const int s = static_cast<int>(q * static_cast<int>(z * -record->shading));
            // The added half turns the truncating casts at the pixel read into rounding to the
            // nearest pixel.
            float sx = record->horizontal ? cx + r2 * std::cos(angle) + 0.5f : static_cast<float>(j);
            float sy = record->vertical ? cy + r2 * std::sin(angle) + 0.5f : static_cast<float>(i);
            bool outside = false;
            if (!(sx >= 0 && sx < width))
            {
                if (record->keepOutside)
                    sx = static_cast<float>(j);
                else
                    outside = true;
            }
            if (!(sy >= 0 && sy < height))
            {
                if (record->keepOutside)
                    sy = static_cast<float>(i);
                else
                    outside = true;
            }
            if (outside)
            {
                Background(o, record->bgRed, record->bgGreen, record->bgBlue);
                continue;
            }
            // This direct read relies on the tests above having brought sx and sy inside the
            // picture.
            const BYTE* p = input->GetScanLine(static_cast<int>(sy)) + 3 * static_cast<int>(sx);
            o[0] = p[0], o[1] = p[1], o[2] = p[2];
            IP_OffsetPixel24(o, s);
        }
        if (!Report(params, i, height))
            return CDIBPtr();
    }
    return target.picture;
}

CDIBPtr CRadialWaves::Run(const CDIBPtr& input)
{
    CRadialWavesParams params;
    return CImageFilter::Run(input, params);
}

// ---- CShear ------------------------------------------------------------------------------------

CDIBPtr CShear::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CShearParams*>(&params);
    if (!record || !IsPlain24(input))
        return CDIBPtr();
    SharedOutput target = ChooseOutput(input, params);
    if (target.picture.IsNull())
        return CDIBPtr();
    const int width = input->GetWidth(), height = input->GetHeight();
    // The pivot runs from one edge to the other as the value goes from −500 to 500: in a picture
    // 400 high, −500 gives row 0, 0 gives row 200 and 500 gives row 400. The pivot line itself
    // does not move.
    const double e = 1 + record->pivot * 0.002;
    const int pr = static_cast<int>(e * height * 0.5), pc = static_cast<int>(e * width * 0.5);
    const double f = record->amount * 0.003;
    for (int i = target.first; i < target.last; ++i)
    {
        BYTE* out = target.picture->GetScanLine(i);
        for (int j = 0; j < width; ++j)
        {
            BYTE* o = out + 3 * j;
            double sx = j, sy = i;
            // Only one coordinate changes per mode. With amount 100, f is 0.3, so row 300 with its
            // pivot at 200 reads 30 pixels to the right and its content appears shifted left.
            if (record->verticalShear)
                sy = i + (j - pc) * f;
            else
                sx = j + (i - pr) * f;
            if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                Sample(input, record->interpolation, sx, sy, o);
            else
                Background(o, record->bgRed, record->bgGreen, record->bgBlue);
        }
        if (!Report(params, i, target.picture->GetHeight()))
            return CDIBPtr();
    }
    return target.picture;
}

CDIBPtr CShear::Run(const CDIBPtr& input)
{
    CShearParams params;
    return CImageFilter::Run(input, params);
}
