/*
 * Bends a picture radially by walking the output pixels and computing for each the source position
 * to sample. Two families of curve are used: a cubic on the radius divided by the frame diagonal,
 * inverted by solving an equation, and for model 2 a tangent, inverted by the arctangent. The two
 * point mappers apply these curves to coordinates in place, one in each direction, around the
 * middle of the frame. The filter runs its rows in parallel, coordinated by an atomic row count
 * and a stop flag.
 */
#include "Common/imaging/DistortionCorrection.h"

#include "Common/imaging/Samplers.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <atomic>
#include <cmath>
#include <cstring>

using namespace filtersupport;

CDistortionCorrection::CDistortionCorrection()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

namespace
{
// Model 1 is the default cubic with its sign turned, while model 2 needs an angle: amount 100
// gives −1 for model 1, 3.14159265 for model 2 and 1 otherwise.
double ModelConstant(int amount, int model)
{
    if (model == 1)
        return -amount * 0.01;
    if (model == 2)
        return amount * 0.0314159265;
    return amount * 0.01;
}

int RoundPoint(double v)
{
    return static_cast<int>(v + 0.5);
}
} // namespace

double CDistortionCorrection::RadialForward(double k, double r)
{
    return r * (1 + k * r * r);
}

// Solves k x³ + x = r for x, which undoes RadialForward; k must not be 0, since p and q divide by
// it. With k = −1 and r = 0.273 the real roots are about 0.816, −1.116 and 0.3, and the last is
// returned as the positive one nearest r: 0.3 × (1 − 0.09) = 0.273.
double CDistortionCorrection::RadialInverse(double k, double r)
{
    // The centre maps to itself; the trigonometric roots below would land a
    // hair beside 0 and move the centre pixel by one.
    if (r == 0)
        return 0.0;
    // x³ + p x + q = 0 with p = 1 / k, q = −r / k (Cardano).
    const double p = 1 / k, q = -r / k;
    const double g = q * q / 4, h = g + p * p * p / 27;
    // A positive h means a single real root, as for every k > 0. cbrt accepts negative terms, for
    // which pow would give NaN.
    if (h > 0)
    {
        const double s = std::sqrt(h);
        return std::cbrt(-q / 2 + s) + std::cbrt(-q / 2 - s);
    }
    const double root = std::sqrt(g - h);
    const double m = std::cbrt(root);
    const double phi = std::acos(-q / (2 * root)) / 3;
    const double r1 = 2 * m * std::cos(phi);
    const double r2 = -m * (std::cos(phi) + std::sqrt(3.0) * std::sin(phi));
    const double r3 = -m * (std::cos(phi) - std::sqrt(3.0) * std::sin(phi));
    double choice = r1, distance = std::abs(r - r1);
    if ((r - r2 < distance && r2 > 0) || r1 < 0)
    {
        choice = r2;
        distance = std::abs(r - r2);
    }
    if ((distance <= r - r3 || r3 <= 0) && r2 >= 0)
        return choice;
    return r3;
}

void CDistortionCorrection::MapPointsForward(int width, int height, int amount, int model, int zoom, POINT* points,
                                             int count)
{
    if (!points || width <= 0 || height <= 0)
        return;
    const double k = ModelConstant(amount, model);
    const double cx = width / 2, cy = height / 2;
    const double D = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    const double t = zoom * 0.01;
    for (int i = 0; i < count; ++i)
    {
        const double dx = points[i].x - cx, dy = points[i].y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (model == 2)
        {
            const double a = (k / width) * r;
            // tan(a) / a tends to 1 near 0, so the centre point and a zero amount take 1 instead
            // of dividing 0 by 0.
            const double u = a == 0 ? 1.0 : std::tan(a) / a;
            points[i].x = RoundPoint(cx + t * u * dx);
            points[i].y = RoundPoint(cy + t * u * dy);
            continue;
        }
        const double v = r / D;
        // The curve of RadialForward, scaled back to pixels. In a 600 × 800 frame D is 1000; with
        // model 1, amount 100 and zoom 100 the point (300, 700) has v = 0.3 and w = 273, so it
        // moves to (300, 673).
        const double w = D * v * (k * v * v + 1);
        const double angle = std::atan2(dy, dx);
        points[i].x = RoundPoint(cx + t * w * std::cos(angle));
        points[i].y = RoundPoint(cy + t * w * std::sin(angle));
    }
}

void CDistortionCorrection::MapPointsInverse(int width, int height, int amount, int model, int zoom, POINT* points,
                                             int count)
{
    // Zoom 0 is refused here, unlike in the forward direction, because s divides by it.
    if (!points || width <= 0 || height <= 0 || zoom == 0)
        return;
    const double k = ModelConstant(amount, model);
    const double cx = width / 2, cy = height / 2;
    const double D = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    const double s = 100.0 / zoom;
    for (int i = 0; i < count; ++i)
    {
        double dx = s * (points[i].x - cx), dy = s * (points[i].y - cy);
        if (model == 2)
        {
            // This model applies the scale a second time.
            dx *= s;
            dy *= s;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double y = (k / width) * r;
            const double u = y == 0 ? 1.0 : std::atan(y) / y;
            points[i].x = static_cast<int>(0.5 + cx + u * dx);
            points[i].y = static_cast<int>(0.5 + cy + u * dy);
            continue;
        }
        if (k == 0)
        {
            points[i].x = RoundPoint(cx + dx);
            points[i].y = RoundPoint(cy + dy);
            continue;
        }
        const double r = std::sqrt(dx * dx + dy * dy);
        const double v = RadialInverse(k, r / D);
        const double angle = std::atan2(dy, dx);
        points[i].x = RoundPoint(cx + D * v * std::cos(angle));
        points[i].y = RoundPoint(cy + D * v * std::sin(angle));
    }
}

CDIBPtr CDistortionCorrection::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CDistortionCorrectionParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    const int bits = input->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    CDIBPtr output = params.dest;
    if (output.IsNull())
        output = AllocateLike(input);
    // A destination supplied by the caller must match the input, since rows are written with the
    // input's width and pixel size.
    if (output.IsNull() || output->GetWidth() != input->GetWidth() || output->GetHeight() != input->GetHeight() ||
        output->GetBitCount() != bits || !output->GetBits())
        return CDIBPtr();
    const int width = input->GetWidth(), height = input->GetHeight();
    double W = width, H = height;
    RECT part = {0, 0, width, height};
    // With useFullFrame the input is one part of a larger picture; centre and diagonal then come
    // from the whole frame, so parts processed separately follow one curve.
    if (record->useFullFrame)
    {
        W = record->fullWidth;
        H = record->fullHeight;
        part = record->partRect;
    }
    if (W <= 0 || H <= 0 || record->zoom == 0)
        return CDIBPtr();
    const double cx = record->centerX * 0.001 * W, cy = record->centerY * 0.001 * H;
    const double D = std::sqrt(W * W + H * H);
    const double k = ModelConstant(record->amount, record->model);
    const double s = 100.0 / record->zoom;
    // Turns a bottom edge measured from the frame's top into a row offset from its bottom: in a
    // frame 1000 high, a part ending at 400 has its row 0 at frame row 600.
    const double rowShift = H - part.bottom;
    const int stride = static_cast<int>(input->GetStride());
    const int bytes = bits / 8;
    const bool smooth = record->interpolation >= 2 && record->smoothEdges && !record->keepOutside;
    const COLORREF background = record->bgRed | (record->bgGreen << 8) | (record->bgBlue << 16);
    std::atomic<int> rowsDone{0};
    std::atomic<int> goOn{1};
    kernels::ParallelFor(0, height, 0, [&](int i, int thread) {
        if (!goOn.load(std::memory_order_relaxed))
            return;
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = output->GetScanLine(i);
        for (int j = 0; j < width; ++j)
        {
            BYTE* o = out + bytes * j;
            // Zero amount copies the pixel whatever the zoom, and also keeps k = 0 away from the
            // division in RadialInverse.
            if (record->amount == 0)
            {
                std::memcpy(o, in + bytes * j, bytes);
                continue;
            }
            double x = (j + part.left - cx) * s, y = (rowShift + i - cy) * s;
            double sx, sy;
            if (record->model == 2)
            {
                // At zoom 50 s is 2, so offsets grow fourfold in all, as in MapPointsInverse.
                x *= s;
                y *= s;
                const double r = std::sqrt(x * x + y * y);
                const double a = r * k / W;
                const double u = a == 0 ? 1.0 : std::atan(a) / a;
                sx = u * x + cx - part.left;
                sy = u * y + cy - rowShift;
            }
            else
            {
                const double angle = std::atan2(y, x);
                const double r = std::sqrt(x * x + y * y);
                const double v = RadialInverse(k, r / D);
                sx = D * v * std::cos(angle) + cx - part.left;
                sy = D * v * std::sin(angle) + cy - rowShift;
            }
            bool outside = false;
            // The negated test also counts a NaN position as outside. keepOutside resets just the
            // failing coordinate, so the other one stays distorted.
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
            if (!outside || smooth)
                SampleAt(input, bits, stride, width, height, record->interpolation, smooth, background, sx, sy, o);
            else if (bits == 24)
            {
                o[0] = record->bgBlue, o[1] = record->bgGreen, o[2] = record->bgRed;
            }
            else
            {
                // Here red comes first, the reverse of the 24-bit branch; 255 becomes 65280, and
                // the fourth word of the 8-byte pixel is not written.
                WORD w[3] = {static_cast<WORD>(record->bgRed * 256), static_cast<WORD>(record->bgGreen * 256),
                             static_cast<WORD>(record->bgBlue * 256)};
                std::memcpy(o, w, 6);
            }
        }
        // Rows finish in no fixed order, so progress is a count of finished rows and not the index
        // i.
        int done = rowsDone.fetch_add(1) + 1;
        // Only the first thread reports; a zero answer stops every later row.
        if (thread == 0 && !Report(params, done, height))
            goOn = 0;
    });
    if (!goOn)
        return CDIBPtr();
    return output;
}
