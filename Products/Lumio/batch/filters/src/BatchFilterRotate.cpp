// The rotate filter and its geometry.
#include "Products/Lumio/batch/filters/BatchFilterRotate.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns a picture by the angle in its settings and can crop off the corners a slanted turn leaves
// bare. Process makes the pixels, while MapSize predicts their size from numbers alone. Both
// reverse the angle, test it for a quarter turn, take off 90 degrees when the crop needs it, and
// ask InscribedRect for the crop. Steps and thresholds therefore have to change in both together,
// or the predicted size and the picture part ways.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRightAngleTolerance = 0.01;     // degrees
constexpr int kLeastCropSide = 2;                 // a usable rectangle is wider and higher than this

int RoundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

// The pixel formats the free rotation turns as they are.
bool RotatesNatively(int format)
{
    return format == PF_RGB24 || format == PF_RGB48;
}
} // namespace

// Gives the same turn measured the other way: 30 becomes 330 and -30 becomes 30. fmod keeps the
// sign of its first argument, so 400 gives -40, which InscribedRect lifts by 360.
double CBatchFilterRotate::ReverseAngle(double angle)
{
    return std::fmod(360.0 - angle, 360.0);
}

bool CBatchFilterRotate::IsRightAngle(double reverse)
{
    return std::fabs(std::fmod(reverse, 90.0)) < kRightAngleTolerance;
}

bool CBatchFilterRotate::NeedsPreRotation(double reverse)
{
    // Inside these open ranges the turn lies nearer to 90 or 270 than to level. Taking 90 off
    // leaves it within 45 degrees of level: 60 becomes -30, 240 becomes 150.
    return (reverse > 45 && reverse < 135) || (reverse > 225 && reverse < 315);
}

POINT CBatchFilterRotate::RotatePoint(int x, int y, double radians)
{
    // Adds the turn to the point's direction in polar form. With y running down, positive radians
    // turn clockwise on screen: (10, 0) by a quarter turn lands on (0, 10).
    const double r = std::sqrt(double(x) * x + double(y) * y);
    const double phi = std::atan2(double(y), double(x));
    return POINT{RoundHalfAway(r * std::cos(phi + radians)), RoundHalfAway(r * std::sin(phi + radians))};
}

bool CBatchFilterRotate::IntersectLines(int a, int b, int c, int d, int e, int f, int g, int h, POINT& at)
{
    const double r = double(d - b) * (g - e) - double(c - a) * (h - f);
    if (r == 0)
        return false;
    // The crossing's place along the first line, 0 at (a, b) and 1 at (c, d). The lines count as
    // endless, so t may fall outside that range. (0, 0)-(4, 4) against (0, 2)-(4, 2) gives r = 16,
    // t = 0.5 and the point (2, 2).
    const double t = (double(h - f) * (a - e) + double(g - e) * (f - b)) / r;
    if (t == 0.0 || t == 1.0)
        return false;
    at = POINT{static_cast<LONG>(a + (c - a) * t), static_cast<LONG>(b + (d - b) * t)};
    return true;
}

SIZE CBatchFilterRotate::RotatedBoundingBox(int w, int h, double reverse)
{
    // The free rotation's own box, so that the two always agree.
    SIZE box{};
    IP_RotatedSize(&box, w, h, reverse >= 360 ? std::fmod(reverse, 360.0) : reverse);
    return box;
}

RECT CBatchFilterRotate::InscribedRect(int w, int h, int W, int H, double g)
{
    // The source's corners about the centre.
    const int left = -((w + 1) / 2), right = w + left - 1;
    const int top = -((h + 1) / 2), bottom = h + top - 1;
    if (g < 0)
        g += 360;
    if (g > 360)
        g = std::fmod(g, 360.0);
    // A half turn leaves the outline as it was, so two quarters fold onto the other two: 200
    // becomes 20 and 120 becomes 300.
    if (g > 180 && g < 270)
        g -= 180;
    if (g > 90 && g < 180)
        g += 180;
    RECT rect{0, 0, W, H};
    const bool firstQuarter = g > 0 && g < 90;
    if (firstQuarter || g > 270)
    {
        const double a = (firstQuarter ? g : g - 360) * kPi / 180;
        const POINT tl = RotatePoint(left, top, a), tr = RotatePoint(right, top, a);
        const POINT bl = RotatePoint(left, bottom, a), br = RotatePoint(right, bottom, a);
        // Each corner's line from the centre, crossed with one turned edge.
        POINT p[4];
        bool found[4];
        struct Edge
        {
            POINT from, to;
        };
        const POINT corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        const Edge first[4] = {{bl, tl}, {tl, tr}, {bl, br}, {tr, br}};
        const Edge fourth[4] = {{tl, tr}, {tr, br}, {tl, bl}, {bl, br}};
        const Edge* pairs = firstQuarter ? first : fourth;
        // A 200 x 100 source at g = 30 gets (-89, -44) on the top-left line and (53, -26) on the
        // top-right one. The larger y, -26, becomes the top, because the crop has to clear both
        // turned edges. The other sides follow the same inward rule.
        for (int i = 0; i < 4; ++i)
            found[i] = IntersectLines(0, 0, corners[i].x, corners[i].y, pairs[i].from.x, pairs[i].from.y,
                                      pairs[i].to.x, pairs[i].to.y, p[i]);
        // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
        if (found[0] || found[1])
            rect.top = found[0] && found[1] ? std::max(p[0].y, p[1].y) : (found[0] ? p[0].y : p[1].y);
        if (found[2] || found[3])
            rect.bottom = found[2] && found[3] ? std::min(p[2].y, p[3].y) : (found[2] ? p[2].y : p[3].y);
        if (found[0] || found[2])
            rect.left = found[0] && found[2] ? std::max(p[0].x, p[2].x) : (found[0] ? p[0].x : p[2].x);
        if (found[1] || found[3])
            rect.right = found[1] && found[3] ? std::min(p[1].x, p[3].x) : (found[1] ? p[1].x : p[3].x);
    }
    // Moves the origin from the centre to the result's top-left corner. At an exact multiple of 90
    // no crossing was kept, so the full W x H rectangle is pushed past the far edges and
    // IsUsableCrop refuses it.
    const int dx = (W + 1) / 2, dy = (H + 1) / 2;
    rect.left += dx, rect.right += dx, rect.top += dy, rect.bottom += dy;
    return rect;
}

bool CBatchFilterRotate::IsUsableCrop(const RECT& r, int W, int H)
{
    return r.right - r.left > kLeastCropSide && r.bottom - r.top > kLeastCropSide && r.left < r.right &&
           r.top < r.bottom && r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H;
}

int CBatchFilterRotate::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                                IP_ProgressCallback progress, void* progressContext, CBatchPlusOperation* settings,
                                DirEntryRefCountPtr, const CBrowserOptions*)
{
    // Returns 1 for success and 0 for failure. The output is assigned only right before a
    // successful return, so a failure leaves the caller's picture alone.
    auto* rotate = dynamic_cast<CBatchPlusRotate*>(settings);
    if (input.IsNull() || !rotate)
        return 0;
    if (rotate->GetOption() == CBatchPlusRotate::kNoRotation)
    {
        CDIBPtr copy = DuplicatePicture(input);
        if (copy.IsNull())
        {
            BatchTrace(u">>>> [CBatchFilterRotate.cpp 73] **** can not create output image.");
            return 0;
        }
        output = copy;
        return 1;
    }
    const double angle = rotate->GetAngle();
    double reverse = ReverseAngle(angle);
    const bool cropping = rotate->GetAutomaticCropping() != 0;
    CDIBPtr work = input, result;
    const bool right = IsRightAngle(reverse);
    bool preRotated = false;
    if (right)
        result = IP_RotateDIB(input, RoundHalfAway(std::fmod(angle + 360, 360.0)), progress, progressContext, 0.0, 1.0);
    else
    {
        if (cropping && NeedsPreRotation(reverse))
        {
            BatchTrace(u">>>> [CBatchFilterRotate.cpp 73] Pre-rotating");
            // An angle of 300 has reverse 60; after this turn the reverse is -30 and work has its
            // sides exchanged, the pair InscribedRect needs.
            work = IP_RotateDIB(work, -90, progress, progressContext, 0.0, 1.0);
            if (work.IsNull())
                return 0;
            reverse -= 90;
            preRotated = true;
        }
        CFreeAngleRotateParams params;
        params.background[0] = static_cast<BYTE>(rotate->GetBackgroundRed());
        params.background[1] = static_cast<BYTE>(rotate->GetBackgroundGreen());
        params.background[2] = static_cast<BYTE>(rotate->GetBackgroundBlue());
        params.progress = progress;
        params.progressData = progressContext;
        const int format = work->GetPixelFormat();
        if (RotatesNatively(format))
        {
            // The untouched input turned by the whole angle is the
            // pre-rotated picture turned by the rest.
            params.angle = std::fmod(angle + 360, 360.0);
            result = rotation.Run(input, params);
        }
        else
        {
            // Another depth turns as its colour copy does, then goes back:
            // 16-bit grey through 48-bit colour, the rest through 24-bit.
            const int through = format == PF_GREY16 ? PF_RGB48 : PF_RGB24;
            CDIBPtr colour = IP_ConvertDIB(work, through, progress, progressContext, nullptr, 0);
            if (colour.IsNull())
                return 0;
            // Makes up for the quarter turn already in the pixels: 300 + 90 comes to 30, and 30
            // after -90 is the full 300.
            params.angle = std::fmod(angle + (preRotated ? 90 : 0) + 360, 360.0);
            CDIBPtr turned = rotation.Run(colour, params);
            if (turned.IsNull())
                return 0;
            result = IP_ConvertDIB(turned, format, progress, progressContext, nullptr, 0);
        }
    }
    if (result.IsNull())
    {
        BatchTrace(u">>>> [CBatchFilterRotate.cpp 73] **** can not create output image.");
        return 0;
    }
    // The size of work and the reduced reverse angle belong together; the input's size would
    // describe another shape after a pre-rotation. An unusable rectangle is no error: the whole
    // turned picture stays.
    if (cropping && !right)
    {
        const RECT rect = InscribedRect(work->GetWidth(), work->GetHeight(), result->GetWidth(), result->GetHeight(),
                                        reverse);
        if (IsUsableCrop(rect, result->GetWidth(), result->GetHeight()))
        {
            result = IP_CropDIB(result, rect, nullptr, nullptr, 0.0, 1.0);
            if (result.IsNull())
                return 0;
        }
    }
    output = result;
    return 1;
}

SIZE CBatchFilterRotate::MapSize(int width, int height, const CBatchPlusOperation* settings) const
{
    const auto* rotate = dynamic_cast<const CBatchPlusRotate*>(settings);
    if (!rotate || rotate->GetOption() == CBatchPlusRotate::kNoRotation)
        return SIZE{width, height};
    double reverse = ReverseAngle(rotate->GetAngle());
    // The double fmod brings negative angles into range: -90 becomes 270, three quarters, which
    // swaps the sides. Rounding precedes the division because 89.995 cut to 89 would count as no
    // quarter.
    if (IsRightAngle(reverse))
    {
        // Exactly what the quarter turn makes.
        const int quarters = RoundHalfAway(std::fmod(std::fmod(rotate->GetAngle(), 360.0) + 360, 360.0)) / 90;
        return quarters % 2 ? SIZE{height, width} : SIZE{width, height};
    }
    const SIZE box = RotatedBoundingBox(width, height, reverse);
    if (!rotate->GetAutomaticCropping())
        return box;
    if (NeedsPreRotation(reverse))
    {
        reverse -= 90;
        std::swap(width, height);
    }
    const RECT rect = InscribedRect(width, height, box.cx, box.cy, reverse);
    // As the filter does: a rectangle too small or outside leaves the box.
    if (!IsUsableCrop(rect, box.cx, box.cy))
        return box;
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
