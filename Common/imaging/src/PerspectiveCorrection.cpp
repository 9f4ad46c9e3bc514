/*
 * Warps a picture into a quadrilateral by running the projection backwards. The corners are
 * normalised to a unit square with y pointing up, FromCorners derives the square-to-quadrilateral
 * projection, and Adjugate inverts it. RunBasic then takes each output pixel through the inverse
 * to a source position and samples there, so no output pixel is left unset. SetCorners must come
 * before IsConvex and ComputeInverseMatrix, which read the stored corners. The point mappers work
 * from their own arguments and leave that state alone.
 */
#include "Common/imaging/PerspectiveCorrection.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Samplers.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <atomic>
#include <cmath>
#include <cstring>

using namespace filtersupport;

namespace
{
// Square-to-quadrilateral coefficients from normalised corners (x[4], y[4]):
// (u, v) → ((a11 u + a21 v + a31) / Z, (a12 u + a22 v + a32) / Z), Z = g u + h v + 1.
struct Projective
{
    double a11, a21, a31, a12, a22, a32, g, h;
};

Projective FromCorners(const double x[4], const double y[4])
{
    // Corners 0, 1, 2 and 3 are the images of (0, 0), (1, 0), (1, 1) and (0, 1). For a
    // parallelogram sx and sy are 0, so g and h vanish and the map is affine. det is the cross
    // product of the two edges meeting at corner 2, so corners 1, 2 and 3 must not lie on one
    // line.
    const double sx = x[0] - x[1] + x[2] - x[3], sy = y[0] - y[1] + y[2] - y[3];
    const double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
    const double det = dx1 * dy2 - dx2 * dy1;
    Projective p;
    p.g = (sx * dy2 - dx2 * sy) / det;
    p.h = (dx1 * sy - sx * dy1) / det;
    p.a11 = x[1] - x[0] + p.g * x[1];
    p.a21 = x[3] - x[0] + p.h * x[3];
    p.a31 = x[0];
    p.a12 = y[1] - y[0] + p.g * y[1];
    p.a22 = y[3] - y[0] + p.h * y[3];
    p.a32 = y[0];
    return p;
}

// The adjugate of the square-to-quadrilateral matrix, row-major, applied as
// (U, V, Q) = (x, y, 1) × M.
void Adjugate(const Projective& p, double m[9])
{
    // Forward matrix rows: (a11 a12 g), (a21 a22 h), (a31 a32 1).
    const double a = p.a11, b = p.a12, c = p.g, d = p.a21, e = p.a22, f = p.h, g = p.a31, h = p.a32, i = 1.0;
    // There is no division by the determinant: callers divide U and V by Q, which cancels any
    // common factor. The local g and h are a31 and a32 here; the projective terms p.g and p.h are
    // c and f.
    m[0] = e * i - f * h;
    m[1] = c * h - b * i;
    m[2] = b * f - c * e;
    m[3] = f * g - d * i;
    m[4] = a * i - c * g;
    m[5] = c * d - a * f;
    m[6] = d * h - e * g;
    m[7] = b * g - a * h;
    m[8] = a * e - b * d;
}

void Normalise(const int corners[8], double width, double height, double x[4], double y[4])
{
    for (int k = 0; k < 4; ++k)
    {
        // Corners come as x, y pairs with y pointing down: (50, 20) in a 200 by 100 frame becomes
        // (0.25, 0.8).
        x[k] = corners[2 * k] / width;
        y[k] = (height - corners[2 * k + 1]) / height;
    }
}
} // namespace

CPerspectiveCorrection::CPerspectiveCorrection()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

void CPerspectiveCorrection::SetCorners(const int corners[8], double width, double height)
{
    double x[4], y[4];
    Normalise(corners, width, height, x, y);
    for (int k = 0; k < 4; ++k)
    {
        // The y values are stored first and the x values from index 4, an order that IsConvex and
        // ComputeInverseMatrix rely on.
        corners_[k] = y[k];
        corners_[4 + k] = x[k];
    }
}

void CPerspectiveCorrection::ComputeInverseMatrix(double matrix[9]) const
{
    Adjugate(FromCorners(corners_ + 4, corners_), matrix);
}

bool CPerspectiveCorrection::IsConvex() const
{
    const double* y = corners_;
    const double* x = corners_ + 4;
    // A vertical side gets the slope 1000 in place of a division by zero.
    auto slope = [&](int a, int b) { return x[a] == x[b] ? 1000.0 : (y[b] - y[a]) / (x[b] - x[a]); };
    const double s01 = slope(0, 1), s12 = slope(1, 2), s23 = slope(2, 3), s30 = slope(3, 0);
    const double pi = 3.1415927f;
    // This is the angle between two lines, taken from their slopes, so it cannot tell which way a
    // side runs. The comparisons below add pi where the direction calls for it. The unit square
    // has slopes 0, 1000, 0, 1000 and turns of about 1.57 and -1.57, all below pi.
    auto turn = [](double s1, double s2) { return std::atan2(s2 - s1, s1 * s2 + 1); };
    double angles[4] = {turn(s01, s12), turn(s12, s23), turn(s23, s30), turn(s30, s01)};
    if (x[1] < x[2])
        angles[0] += pi;
    if (x[1] > x[2])
        angles[1] += pi;
    if (x[0] < x[3])
        angles[2] += pi;
    if (x[0] > x[3])
        angles[3] += pi;
    for (double a : angles)
        if (!(a < pi))
            return false;
    return true;
}

void CPerspectiveCorrection::MapSquareToQuad(int width, int height, const double quadX[4], const double quadY[4],
                                             double* xs, double* ys, int n)
{
    if (width <= 0 || height <= 0 || !xs || !ys)
        return;
    double x[4], y[4];
    for (int k = 0; k < 4; ++k)
    {
        x[k] = quadX[k] / width;
        y[k] = (height - quadY[k]) / height;
    }
    const Projective p = FromCorners(x, y);
    for (int i = 0; i < n; ++i)
    {
        // Input y is measured upwards and is not flipped, whereas the quadrilateral and the result
        // have y pointing down. In a 200 by 100 frame with corners (0, 100), (100, 100), (100,
        // 50), (0, 50), the point (100, 50) has u = v = 0.5 and lands on (50, 75). The arrays are
        // overwritten in place.
        const double u = xs[i] / width, v = ys[i] / height;
        const double X = p.a11 * u + p.a21 * v + p.a31, Y = p.a12 * u + p.a22 * v + p.a32, Z = p.g * u + p.h * v + 1;
        xs[i] = width * X / Z;
        ys[i] = height - height * Y / Z;
    }
}

void CPerspectiveCorrection::MapSquareToQuadInt(int width, int height, const int corners[8], POINT* points, int count)
{
    if (!corners || !points)
        return;
    double qx[4], qy[4];
    for (int k = 0; k < 4; ++k)
        qx[k] = corners[2 * k], qy[k] = corners[2 * k + 1];
    for (int i = 0; i < count; ++i)
    {
        double x = points[i].x, y = points[i].y;
        MapSquareToQuad(width, height, qx, qy, &x, &y, 1);
        // Adding 0.5 before the truncating cast rounds to the nearest integer for coordinates at
        // or above 0.
        points[i].x = static_cast<int>(x + 0.5);
        points[i].y = static_cast<int>(y + 0.5);
    }
}

void CPerspectiveCorrection::MapQuadToSquareInt(int width, int height, const int corners[8], POINT* points, int count)
{
    if (!corners || !points || width <= 0 || height <= 0)
        return;
    double x[4], y[4];
    Normalise(corners, width, height, x, y);
    double m[9];
    Adjugate(FromCorners(x, y), m);
    for (int i = 0; i < count; ++i)
    {
        // The flip sits on the input side here and the result keeps y pointing up, which makes
        // this the reverse of MapSquareToQuadInt.
        const double u = static_cast<double>(points[i].x) / width;
        const double v = static_cast<double>(height - points[i].y) / height;
        const double U = u * m[0] + v * m[3] + m[6], V = u * m[1] + v * m[4] + m[7], Q = u * m[2] + v * m[5] + m[8];
        points[i].x = static_cast<int>(width * U / Q + 0.5);
        points[i].y = static_cast<int>(height * V / Q + 0.5);
    }
}

CDIBPtr CPerspectiveCorrection::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CPerspectiveCorrectionParams*>(&params);
    if (!record || !record->corners || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    const RECT& ref = record->referenceRect;
    const double Wr = ref.right - ref.left, Hr = ref.bottom - ref.top;
    // An empty reference rectangle cannot normalise the corners.
    if (Wr <= 0 || Hr <= 0)
        return CDIBPtr();
    // The corners are scaled by the reference rectangle, not by the input: x = 50 in a reference
    // 200 wide means 0.25, which is column 500 of an input 2000 wide unless useFullFrame is set.
    SetCorners(record->corners, Wr, Hr);
    if (!record->skipConvexCheck && !IsConvex())
    {
        CDIBFactoryLock factory;
        return factory.IsValid() ? factory->DuplicateDIB(input) : CDIBPtr();
    }
    const int bits = input->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    int outWidth = input->GetWidth(), outHeight = input->GetHeight();
    if (record->useFullFrame)
    {
        outWidth = record->outputRect.right - record->outputRect.left;
        outHeight = record->outputRect.bottom - record->outputRect.top;
    }
    else if (record->outputWidth && record->outputHeight)
    {
        outWidth = record->outputWidth;
        outHeight = record->outputHeight;
    }
    if (outWidth <= 0 || outHeight <= 0)
        return CDIBPtr();
    CDIBPtr output;
    {
        CDIBFactoryLock factory;
        if (!factory.IsValid())
            return CDIBPtr();
        output = factory->GetDIB(outWidth, outHeight, bits, input->GetNumColors(), input->GetPalette(), nullptr,
                                 FALSE);
    }
    if (output.IsNull())
        return output;
    double m[9];
    ComputeInverseMatrix(m);
    const int width = input->GetWidth(), height = input->GetHeight();
    // Without useFullFrame the input size is the unit. An output 80 rows high on an input 100 high
    // gives v = 0.2 for row 0 and 0.99 for row 79, so the two line up at the v = 1 edge. With it,
    // the reference rectangle is the unit, and the output and input rectangles are placed inside
    // that frame.
    double A = width, B = height, columnOffset = 0, rowOffset = height - outHeight, sourceX = 0, sourceBottom = height;
    if (record->useFullFrame)
    {
        A = Wr;
        B = Hr;
        columnOffset = record->outputRect.left;
        rowOffset = Hr - record->outputRect.bottom;
        sourceX = -record->inputRect.left;
        sourceBottom = record->inputRect.bottom;
    }
    const int stride = static_cast<int>(input->GetStride());
    const int bytes = bits / 8;
    // With smooth set, positions outside the source also go to SampleAt together with the
    // background colour; otherwise they are filled directly below.
    const bool smooth = record->interpolation >= 2 && record->smoothEdges && !record->keepOutside;
    const COLORREF background = record->bgRed | (record->bgGreen << 8) | (record->bgBlue << 16);
    std::atomic<int> rowsDone{0};
    std::atomic<int> goOn{1};
    kernels::ParallelFor(0, outHeight, 0, [&](int i, int thread) {
        if (!goOn.load(std::memory_order_relaxed))
            return;
        BYTE* out = output->GetScanLine(i);
        const double v = (i + rowOffset) / B;
        for (int j = 0; j < outWidth; ++j)
        {
            BYTE* o = out + bytes * j;
            const double u = (j + columnOffset) / A;
            const double U = u * m[0] + v * m[3] + m[6], V = u * m[1] + v * m[4] + m[7], Q = u * m[2] + v * m[5] + m[8];
            double sx = A * U / Q + sourceX, sy = sourceBottom - B * V / Q;
            bool outside = false;
            // The negated test also catches NaN, which arises when Q is 0. With keepOutside only
            // the coordinate that left the source is replaced, by the pixel's own column or row.
            if (!(sx >= 0 && sx < width))
            {
                if (record->keepOutside)
                    sx = std::min(j, width - 1);
                else
                    outside = true;
            }
            if (!(sy >= 0 && sy < height))
            {
                if (record->keepOutside)
                    sy = std::min(i, height - 1);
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
                // The 64-bit layout takes red first, unlike the 24-bit one, and scales 8-bit
                // values by 256: 255 becomes 65280.
                WORD w[4] = {static_cast<WORD>(record->bgRed * 256), static_cast<WORD>(record->bgGreen * 256),
                             static_cast<WORD>(record->bgBlue * 256), 0};
                std::memcpy(o, w, 8);
            }
        }
        int done = rowsDone.fetch_add(1) + 1;
        // Only thread 0 calls Report, but the count covers rows from all threads. With progress
        // running from 0.2 to 0.6, half of the rows done gives 40 percent. A refusal makes the
        // remaining rows return at once, and the partial output is dropped.
        if (thread == 0)
        {
            double p = 100 * (params.progressStart + (params.progressEnd - params.progressStart) * done / outHeight);
            int percent = p >= 0 ? static_cast<int>(p + 0.5) : static_cast<int>(p - 0.5);
            if (!Report(params, percent, 100))
                goOn = 0;
        }
    });
    if (!goOn)
        return CDIBPtr();
    return output;
}
