/*
 * Turns, mirrors and crops pictures, and works out where a turned picture's edges and points land.
 * The exact operations share one pattern: check the input, allocate a picture of the same format,
 * hand the pixel work to a kernel, and return null if that fails. Turns by a free angle work
 * backwards: for each output pixel CFreeAngleRotate finds the source position and samples it, with
 * rows spread over threads. Its output size comes from GetOutputSize, which relies on
 * IP_RotatedSize unless a crop fixes the size.
 */
#include "Common/imaging/Rotate.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FlipCrop.h"
#include "Common/imaging/QuarterTurn.h"
#include "Common/imaging/Samplers.h"
#include "ParallelRows.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// Passes on the depth and palette of the source; the grey flag is needed because a bit count of 16
// alone does not say that the pixels are grey.
CDIBPtr AllocateLike(const CDIBPtr& source, int width, int height)
{
    CDIBFactoryLock factory;
    return factory->GetDIB(width, height, source->GetBitCount(), source->GetNumColors(), source->GetPalette(), nullptr,
                           source->GetPixelFormat() == PF_GREY16);
}
} // namespace

CDIBPtr IP_RotateDIB(const CDIBPtr& source, int angle, IP_ProgressCallback progress, void* data, double start,
                     double end)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    // Brings the angle into 0 to 359: −90 becomes 270 here, while −450 gives −90 and needs the
    // second step.
    int a = (angle + 360) % 360;
    if (a < 0)
        a += 360;
    if (a % 90 != 0)
        return CDIBPtr();
    bool swap = a == 90 || a == 270;
    CDIBPtr target = AllocateLike(source, swap ? source->GetHeight() : source->GetWidth(),
                                  swap ? source->GetWidth() : source->GetHeight());
    if (target.IsNull())
        return target;
    if (!IP_RotateRightAngleKernel(source->GetInfoHeader(), source->GetBits(), target->GetInfoHeader(),
                                   target->GetBits(), a, progress, data, start, end))
        return CDIBPtr();
    return target;
}

SIZE* IP_RotatedSize(SIZE* out, int width, int height, double angle)
{
    if (angle < 0)
        angle += 360.0;
    // Folding into the first quadrant keeps both terms of the sums positive: 120° becomes 60°, and
    // 100 × 50 gives 93 × 111. Angles between 180° and 270° are not folded; there sine and cosine
    // are both negative, and the absolute value below corrects the sign.
    if (angle > 90.0 && angle < 180.0)
        angle = 180.0 - angle;
    else if (angle >= 270.0)
        angle = 360.0 - angle;
    double radians = angle * 3.141592653589793 / 180.0;
    double c = std::cos(radians), s = std::sin(radians);
    // Whole right angles take exact values: sin 180° computed as 1.2e-16
    // would make a 100 × 50 box 100 × 49.
    if (angle == 90.0)
    {
        c = 0.0;
        s = 1.0;
    }
    else if (angle == 180.0 || angle == 0.0)
    {
        c = angle == 0.0 ? 1.0 : -1.0;
        s = 0.0;
    }
    out->cx = std::abs(static_cast<LONG>(std::trunc(c * width + s * height)));
    out->cy = std::abs(static_cast<LONG>(std::trunc(c * height + s * width)));
    return out;
}

// Moves points of a width × height picture, y running down, to their places in the turned box:
// offsets from the picture's centre are rotated and added to the box's centre. For 100 × 50 and
// 90° the box is 50 × 100, and the top right corner (100, 0) goes to the bottom right (50, 100), a
// clockwise turn.
void IP_RotatePoints(int width, int height, double angle, POINT* points, int count)
{
    double a = -angle;
    if (a < 0)
        a += 360.0;
    SIZE box;
    IP_RotatedSize(&box, width, height, a);
    double radians = a * 3.141592653589793 / 180.0;
    double c = std::cos(radians), s = std::sin(radians);
    int cx = (width + 1) / 2, cy = (height + 1) / 2;
    int bx = (box.cx + 1) / 2, by = (box.cy + 1) / 2;
    for (int i = 0; i < count; ++i)
    {
        double dx = points[i].x - cx, dy = points[i].y - cy;
        points[i].x = static_cast<LONG>(bx + c * dx + s * dy + 0.5);
        points[i].y = static_cast<LONG>(by - s * dx + c * dy + 0.5);
    }
}

CDIBPtr IP_TransformDIB(const CDIBPtr& source, int mirror, int flip, IP_ProgressCallback progress, void* data,
                        double start, double end)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    CDIBPtr target = AllocateLike(source, source->GetWidth(), source->GetHeight());
    if (target.IsNull())
        return target;
    if (!IP_MirrorKernel(source->GetInfoHeader(), source->GetBits(), target->GetInfoHeader(), target->GetBits(),
                         mirror, flip, progress, data, start, end))
        return CDIBPtr();
    return target;
}

CDIBPtr IP_CropDIB(const CDIBPtr& source, const RECT& rect, IP_ProgressCallback progress, void* data, double start,
                   double end)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    // Right and bottom are exclusive: left 10 and right 30 give 20 columns, and right may equal
    // the width. An empty or reversed rectangle is refused, not clipped.
    if (rect.left < 0 || rect.top < 0 || rect.right > source->GetWidth() || rect.bottom > source->GetHeight() ||
        rect.left >= rect.right || rect.top >= rect.bottom)
        return CDIBPtr();
    CDIBPtr target = AllocateLike(source, rect.right - rect.left, rect.bottom - rect.top);
    if (target.IsNull())
        return target;
    if (!IP_CropKernel(source->GetInfoHeader(), source->GetBits(), target->GetInfoHeader(), target->GetBits(), rect,
                       progress, data, start, end))
        return CDIBPtr();
    return target;
}

// ---- CFreeAngleRotate --------------------------------------------------------------------------

CFreeAngleRotate::CFreeAngleRotate()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

SIZE CFreeAngleRotate::GetOutputSize(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CFreeAngleRotateParams*>(&params);
    if (!record || input.IsNull())
        return SIZE{0, 0};
    if (record->useCrop)
        return SIZE{record->crop.right - record->crop.left, record->crop.bottom - record->crop.top};
    int w = record->useSourceSize ? record->sourceWidth : input->GetWidth();
    int h = record->useSourceSize ? record->sourceHeight : input->GetHeight();
    // IP_RotatedSize adds a single turn to a negative angle and takes no full turns off, so larger
    // angles are reduced first: 450° becomes 90°.
    double angle = std::fmod(record->angle, 360.0);
    SIZE size;
    IP_RotatedSize(&size, w, h, angle);
    return size;
}

CDIBPtr CFreeAngleRotate::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    source = input;
    struct Exit
    {
        CDIBPtr& s;
        ~Exit() { s.Release(); }
    } exit{source};
    auto* record = dynamic_cast<CFreeAngleRotateParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    int bits = input->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    SIZE size = GetOutputSize(input, params);
    if (size.cx <= 0 || size.cy <= 0)
        return CDIBPtr();
    CDIBPtr output = params.dest;
    if (output.IsNull())
    {
        CDIBFactoryLock factory;
        output = factory->GetDIB(size.cx, size.cy, bits, 0, nullptr, nullptr, FALSE);
    }
    if (output.IsNull() || output->GetWidth() != size.cx || output->GetHeight() != size.cy ||
        output->GetBitCount() != bits)
        return CDIBPtr();
    const int sw = input->GetWidth(), sh = input->GetHeight();
    const int ow = size.cx, oh = size.cy;
    const double theta = -record->angle * 0.0174532925;
    const double c = std::cos(theta), s = std::sin(theta);
    const double cx = sw / 2.0, cy = sh / 2.0;
    // The rotated box is centred on the source; a crop picks a part of that box.
    SIZE box = size;
    if (record->useCrop)
    {
        CFreeAngleRotateParams whole = *record;
        // With useCrop still set, GetOutputSize would return the crop's size instead of the whole
        // box's.
        whole.useCrop = 0;
        box = GetOutputSize(input, whole);
    }
    const double bx = box.cx / 2.0, by = box.cy / 2.0;
    // Output rows are stored rows (bottom-up), so positive angles turn the
    // picture clockwise as displayed, like the right-angle rotation.
    const double ox = record->useCrop ? record->crop.left : 0;
    // The crop is measured from the top but rows are stored from the bottom: in a box 100 high, a
    // crop whose bottom is 30 starts 70 rows up.
    const double oy = record->useCrop ? box.cy - record->crop.bottom : 0;
    // A source offset moves the positions read by its left and top.
    const double sx0 = record->useSourceOffset ? record->sourceOffset.left : 0;
    const double sy0 = record->useSourceOffset ? record->sourceOffset.top : 0;
    const BYTE* bitsIn = input->GetBits();
    const int strideIn = static_cast<int>(input->GetStride());
    const COLORREF background = RGB(record->background[0], record->background[1], record->background[2]);
    const int method = record->method;
    const int bpp = bits / 8;
    std::atomic<int> rowsDone{0}, stop{0};
    // Each call writes its own output row, so the threads share just the two atomics and data they
    // only read. After a cancel the rows still to come return at once.
    kernels::ParallelFor(0, oh, 0, [&](int row, int thread) {
        if (stop.load(std::memory_order_relaxed))
            return;
        BYTE* out = output->GetScanLine(row);
        for (int x = 0; x < ow; ++x)
        {
            // Pixel centres map onto pixel centres: (u, v) are positions in
            // pixel widths from the picture's left and bottom edges.
            double dx = x + 0.5 + ox - bx, dy = row + 0.5 + oy - by;
            // Going from output to source gives each output pixel a value, so no holes appear. At
            // angle 0 without crop or offset, us is x + 0.5 and xs below is exactly x.
            double us = cx + dx * c + dy * s - sx0;
            double vs = cy - dx * s + dy * c + sy0;
            BYTE* p = out + static_cast<ptrdiff_t>(x) * bpp;
            bool inside = us >= 0 && vs >= 0 && us < sw && vs < sh;
            bool beyond = method == 2 && record->sampleBeyondEdge;
            if (!inside && !beyond)
            {
                if (bits == 24)
                {
                    p[0] = record->background[2];
                    p[1] = record->background[1];
                    p[2] = record->background[0];
                }
                else
                {
                    // The 64-bit layout runs red, green, blue, unlike the 24-bit one; 8-bit levels
                    // are scaled by 256, so 255 becomes 65280.
                    WORD w[4] = {static_cast<WORD>(record->background[0] * 256),
                                 static_cast<WORD>(record->background[1] * 256),
                                 static_cast<WORD>(record->background[2] * 256), 0};
                    std::memcpy(p, w, 8);
                }
                continue;
            }
            double xs = us - 0.5, ys = vs - 0.5; // the samplers' positions: pixel centres at whole numbers
            if (method == 0)
            {
                int ix = std::clamp(static_cast<int>(us), 0, sw - 1);
                int iy = std::clamp(static_cast<int>(vs), 0, sh - 1);
                std::memcpy(p, bitsIn + static_cast<ptrdiff_t>(iy) * strideIn + static_cast<ptrdiff_t>(ix) * bpp,
                            bpp);
            }
            else if (method == 1)
            {
                // Within half a pixel of the left or bottom edge xs or ys falls below 0; raising
                // it to 0 repeats the edge pixel.
                xs = std::max(0.0, xs);
                ys = std::max(0.0, ys);
                if (bits == 24)
                    IP_SampleQuarterBilinear24(bitsIn, strideIn, p, sw, sh, xs, ys);
                else
                    IP_SampleBilinear64(bitsIn, strideIn, p, sw, sh, xs, ys);
            }
            else
            {
                // Edge mode 1 blends the background into pixels near the border; mode 0 takes the
                // missing neighbours from the picture's own edge.
                int edge = record->sampleBeyondEdge ? 0 : 1;
                if (bits == 24)
                    IP_SampleBicubic24(bitsIn, strideIn, p, sw, sh, xs, ys, edge, background);
                else
                {
                    IP_SampleBicubic64(bitsIn, strideIn, p, sw, sh, xs, ys, edge, background);
                    // The bicubic sampler writes three words, so the fourth is cleared here;
                    // otherwise it would keep whatever the output memory held.
                    std::memset(p + 6, 0, 2);
                }
            }
        }
        // Finished rows are counted over all threads, but the callback runs on thread 0 alone, so
        // calls to it do not overlap.
        int done = rowsDone.fetch_add(1) + 1;
        if (thread == 0 && params.progress && !params.progress(params.progressData, done, oh))
            stop = 1;
    });
    if (stop)
        return CDIBPtr();
    return output;
}
