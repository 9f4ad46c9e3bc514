// Perspective correction: the whole input rectangle is drawn into a
// quadrilateral of four corner points (top-left, top-right, bottom-right,
// bottom-left of the input land on corners 0 … 3) by a projective mapping.
// A quadrilateral that is not convex gives back a copy of the input unless
// the record skips the test. 24- and 64-bit pictures; never split into bands
// (its rows run in parallel inside the run). The point maps serve callers
// that move points between the source and the corrected picture.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CPerspectiveCorrection : public CImageFilter
{
public:
    CPerspectiveCorrection();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return 8157; }

    // Normalised corners: the four y values (from the bottom, fractions of the
    // height), then the four x values (fractions of the width).
    void SetCorners(const int corners[8], double width, double height);
    // The 3 × 3 matrix (row-major) from quadrilateral to unit-square coordinates.
    void ComputeInverseMatrix(double matrix[9]) const;
    bool IsConvex() const;

    // Points of a width × height picture (top-down pixels) to where they land
    // in the quadrilateral given in pixels, in place.
    static void MapSquareToQuad(int width, int height, const double quadX[4], const double quadY[4], double* xs,
                                double* ys, int n);
    static void MapSquareToQuadInt(int width, int height, const int corners[8], POINT* points, int count);
    // The inverse: from output positions back to input positions.
    static void MapQuadToSquareInt(int width, int height, const int corners[8], POINT* points, int count);

private:
    double corners_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
