/*
 * Distorts 24-bit pictures by working out, for each output pixel, which source position it shows:
 * one filter turns positions about a centre, the other pushes them in and out along a sine wave.
 * Both RunBasic methods clamp the settings, turn them into pixel distances and hand MapRows a
 * lambda that fills one pixel. MapRows checks the input, picks the output rows and runs the loop,
 * while Along decides per axis what becomes of a position outside the picture. A failed check or a
 * stopped run gives a null picture.
 */
#include "Common/imaging/SwirlRipple.h"

#include "ArtisticSupport.h"
#include "FilterSupport.h"

#include <cmath>
#include <cstring>

namespace swirlripple
{
// Slightly below the true value, so the cosine taken in the swirl stays above zero right up to the
// radius.
constexpr double kHalfPi = 1.570796325;
constexpr double kPi = 3.1415927;

// One axis of a source position: `moved` when the axis moves and it lies in
// 0 .. limit, the pixel's own `own` when it does not move or falls outside
// with keepInside set; false when it falls outside and the pixel takes the
// outside colour.
inline bool Along(bool moves, double moved, int own, int limit, bool keepInside, double& at)
{
    at = own;
    if (!moves)
        return true;
    // With a limit of 100, 99.9 is accepted and later cut to pixel 99, while 100 and -0.2 are
    // outside. The test must come before the cut to int, which would turn -0.2 into 0.
    if (moved >= limit || moved < 0)
        return keepInside;
    at = moved;
    return true;
}

// The shape both filters share: the record's class, a 24-bit input held as
// the source, the rows of the shared output (a band's, or all of a new
// picture's), pixel(x, y, out) for each, and progress after each row.
template <class Params, class Pixel>
CDIBPtr MapRows(CDIBPtr& source, const CDIBPtr& input, CFilterParams& params, Pixel&& pixel)
{
    if (!dynamic_cast<Params*>(&params) || !filtersupport::IsPlain24(input))
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    filtersupport::SharedOutput target = filtersupport::ChooseOutput(input, params);
    if (target.picture.IsNull())
        return CDIBPtr();
    const int w = input->GetWidth(), h = input->GetHeight();
    for (int y = target.first; y < target.last; ++y)
    {
        BYTE* out = target.picture->GetScanLine(y);
        for (int x = 0; x < w; ++x)
            pixel(x, y, out + 3 * x);
        if (!filtersupport::Report(params, y, h))
            return CDIBPtr();
    }
    return target.picture;
}
} // namespace swirlripple

CSwirl::CSwirl()
{
    supportedFormats = {PF_RGB24};
}

CDIBPtr CSwirl::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* p = dynamic_cast<CSwirlParams*>(&params);
    // The size is read below, before MapRows makes its own checks, so a null input has to stop
    // here.
    if (!p || input.IsNull())
        return CDIBPtr();
    const int w = input->GetWidth(), h = input->GetHeight();
    const int centerX = std::clamp(p->centerX, 0, 1000), centerY = std::clamp(p->centerY, 0, 1000);
    const int radius = std::clamp(p->radius, 0, 1000), twist = std::clamp(p->twist, -200, 200);
    const int power = std::clamp(p->power, 1, 100);
    const double D = artistic::Diagonal(input);
    const int u = int(centerX * 0.001 * w), v = int(centerY * 0.001 * h);
    const double R = D * radius * 0.001;
    const int r = int(R);
    // The largest turn, reached at the centre: a twist of 200 gives 200 * 0.005 * pi, half a turn,
    // and 100 gives a quarter.
    const double A = std::abs(twist) * 0.005 * swirlripple::kPi;
    const artistic::Bgr outside = artistic::FromColorRef(p->outsideColour);
    return swirlripple::MapRows<CSwirlParams>(source, input, params, [&](int X, int Y, BYTE* o) {
        const int x = X - u, y = Y - v;
        const double E = std::sqrt(double(x) * x + double(y) * y);
        // A radius of 0 makes r and R 0 and fails this test, so the division by R below never
        // meets a zero.
        if (!((std::abs(x) < r || std::abs(y) < r) && E < R && twist != 0))
        {
            std::memcpy(o, artistic::PixelAt(input, X, Y), 3);
            return;
        }
        // Falls from 1 at the centre towards 0 at the radius, so the swirl meets the untouched
        // pixels without a step. A higher power draws the turn in towards the centre.
        const double F = std::pow(std::cos(E / R * swirlripple::kHalfPi), power);
        const double theta = std::atan2(double(y), double(x)) + (twist > 0 ? A * F : -A * F);
        double sx = X, sy = Y;
        // The 0.5 makes the cut to int below round to the nearest pixel.
        if (!swirlripple::Along(p->moveX, std::cos(theta) * E + u + 0.5, X, w, p->keepInside, sx) ||
            !swirlripple::Along(p->moveY, std::sin(theta) * E + v + 0.5, Y, h, p->keepInside, sy))
            artistic::Put(o, outside);
        else
            std::memcpy(o, artistic::PixelAt(input, int(sx), int(sy)), 3);
    });
}

CRipple::CRipple()
{
    supportedFormats = {PF_RGB24};
}

CDIBPtr CRipple::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* p = dynamic_cast<CRippleParams*>(&params);
    if (!p || input.IsNull())
        return CDIBPtr();
    const int w = input->GetWidth(), h = input->GetHeight();
    const int centerX = std::clamp(p->centerX, 0, 1000), centerY = std::clamp(p->centerY, 0, 1000);
    const int amplitude = std::clamp(p->amplitude, 1, 100), wavelength = std::clamp(p->wavelength, 1, 100);
    const int shading = std::clamp(p->shading, 0, 100);
    const double D = artistic::Diagonal(input);
    const double cx = centerX * 0.001 * w, cy = h * centerY * 0.001;
    // With D at 1000, an amplitude of 10 shifts by up to 20 pixels, and a wavelength of 10 gives
    // Lw = 4, so a full wave spans 2 * pi * 4, about 25 pixels.
    const double Am = D * amplitude * 0.002, Lw = D * wavelength * 0.0004;
    const double s = -shading;
    const artistic::Bgr outside = artistic::FromColorRef(p->outsideColour);
    return swirlripple::MapRows<CRippleParams>(source, input, params, [&](int j, int i, BYTE* o) {
        const double dx = j - cx, dy = i - cy;
        const double F = std::sqrt(dx * dx + dy * dy);
        const double G = std::sin(F * (1 / Lw));
        const double theta = std::atan2(dy, dx);
        // Shading follows the same wave as the shift: at G = 1 a shading of 30 darkens by 30, at G
        // = -1 it brightens by 30.
        const int shade = int(G * s);
        const double F2 = F + G * Am;
        double sx = j, sy = i;
        if (!swirlripple::Along(p->moveX, cx + F2 * std::cos(theta) + 0.5, j, w, p->keepInside, sx) ||
            !swirlripple::Along(p->moveY, cy + F2 * std::sin(theta) + 0.5, i, h, p->keepInside, sy))
        {
            artistic::Put(o, outside);
            return;
        }
        const BYTE* src = artistic::PixelAt(input, int(sx), int(sy));
        for (int c = 0; c < 3; ++c)
            o[c] = filtersupport::ClampByte(src[c] + shade);
    });
}
