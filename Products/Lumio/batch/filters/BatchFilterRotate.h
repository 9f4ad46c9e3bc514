// The rotate filter: quarter turns exactly (no resampling, no background),
// any other angle through the free rotation with the background colour in
// the uncovered corners, then, with automatic cropping, the largest upright
// rectangle inside the turned picture. MapSize follows the same geometry.
//
//     CBatchFilterRotate rotate;
//     rotate.MapSize(1000, 800, &settings); // 90 degrees: 800 x 1000
//
// Angles: the settings' A, and the reverse S = fmod(360 - A, 360) in which
// the right-angle test, the pre-rotation and the crop geometry work. Holds
// its CFreeAngleRotate for its life (its caches go from picture to picture).
#pragma once

#include "Common/imaging/Rotate.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

class CBatchFilterRotate : public CBatchBaseFilter
{
public:
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
    // "No rotation" keeps the size; quarter turns answer the exact size
    // (sides exchanged at 90 and 270); other angles the bounding box of the
    // turned picture, or with automatic cropping the inscribed rectangle
    // where the filter would cut it: always the size Process makes.
    SIZE MapSize(int width, int height, const CBatchPlusOperation* settings) const override;

    // ---- the geometry ----
    static double ReverseAngle(double angle);
    // |fmod(S, 90)| below 0.01.
    static bool IsRightAngle(double reverse);
    // Automatic cropping turns these first by -90 degrees (45 < S < 135, 225 < S < 315).
    static bool NeedsPreRotation(double reverse);
    // (x, y) turned by `radians` about the origin, rounded half away from zero.
    static POINT RotatePoint(int x, int y, double radians);
    // The crossing of the line through (a, b)-(c, d) with the line through
    // (e, f)-(g, h), truncated; false for parallel lines or a crossing at
    // either end of the first segment (t exactly 0 or 1).
    static bool IntersectLines(int a, int b, int c, int d, int e, int f, int g, int h, POINT& at);
    // The box of w x h turned by S, each side truncated (right angles exact).
    static SIZE RotatedBoundingBox(int w, int h, double reverse);
    // The crop rectangle of a w x h picture turned by g (the S form) into W x H.
    static RECT InscribedRect(int w, int h, int W, int H, double reverse);
    // The rectangle is used only when it is more than 2 pixels each way and
    // lies inside the W x H picture.
    static bool IsUsableCrop(const RECT& rect, int W, int H);

    // The free rotation, for tests of its caches.
    CFreeAngleRotate& GetRotation() { return rotation; }

private:
    CFreeAngleRotate rotation;
};
