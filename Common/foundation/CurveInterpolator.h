// Tone curves: up to 256 integer control points turned into a smooth
// function (natural cubic spline, straight segments or cosine blends) and
// sampled into an integer table, the editable sorted list of control points
// with their square handles, and ApproximateRatio, which turns a proportion
// into a fraction with a bounded denominator.
//
//     CCurveInterpolator curve;
//     const POINT points[] = {{0, 0}, {128, 160}, {255, 255}};
//     curve.SetPoints(points, 3);
//     curve.Prepare();
//     int table[256];
//     curve.Sample(table, 255, 0, 256, 0, 256); // upside down: row 0 is the top
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

class CCurvePointList;

class CCurveInterpolator
{
public:
    enum
    {
        modeStraight = 0,
        modeCosine = 1,
        modeSpline = 2, // and any other value
    };
    static constexpr int kMaxPoints = 256;

    CCurveInterpolator();

    void SetMode(int mode) { this->mode = mode; }
    // Copies the points as doubles; points beyond 256 are left out. The x
    // values must increase strictly.
    void SetPoints(const POINT* points, int count);
    void SetPointsFromList(const CCurvePointList& list);
    // x and y of the list's first GetCount() points.
    void GetPoints(POINT* out, const CCurvePointList& list) const;
    int GetCount() const { return count; }

    // The natural cubic spline's coefficients; nothing in cosine mode. A
    // segment without width gets no curvature.
    void Prepare();
    // The curve at x; 0 outside the points or with fewer than two.
    double Evaluate(double x) const;
    // n entries: entry i is the curve at from + i * (to - from) / n (x kept
    // to the points' range), stored as n - (value - yMinimum) / yRange * n
    // + 0.5 cut to a whole number.
    void Sample(int* out, double yRange, double from, double to, double yMinimum, int n) const;

private:
    double x[kMaxPoints];
    double y[kMaxPoints];
    double d[kMaxPoints];
    double l[kMaxPoints];
    double mu[kMaxPoints];
    double z[kMaxPoints];
    double alpha[kMaxPoints];
    double b[kMaxPoints];
    double h[kMaxPoints];
    double c[kMaxPoints];
    int count;
    int mode;
};

struct CCurvePoint
{
    int x;
    int y;
    int halfSize; // 3
    int left;
    int top;
    int right;
    int bottom;
    int endPoint;
    int selected;

    // Sets x and y and moves the handle square with them.
    void MoveTo(int newX, int newY);
    // The point lies in the handle square (left and top inclusive, right and
    // bottom exclusive), or in it enlarged by 5 on every side.
    bool Contains(POINT p) const;
    bool HitTest(POINT p) const;
};

class CCurvePointList
{
public:
    int Count() const { return static_cast<int>(points.size()); }
    // The point at index (index must lie in 0 .. Count() - 1).
    CCurvePoint& At(int index) { return points.at(static_cast<std::size_t>(index)); }
    const CCurvePoint& At(int index) const { return points.at(static_cast<std::size_t>(index)); }

    // 1: a new point (half-size 3, both flags 0) before the first point with
    // a greater x.
    int Insert(int x, int y);
    // 1, or 0 for an index outside the list.
    int RemoveAt(int index);
    // The first index with that x, else -1.
    int IndexOfX(int x) const;
    // The first index whose enlarged handle holds the point, else -1.
    int HitTest(POINT p) const;
    // Every handle as a square outline drawn with a solid pen one pixel
    // wide: blue for a selected point, else yellow for an end point, else
    // white. The device context's pen and position are kept.
    void Draw(HDC dc) const;

private:
    std::vector<CCurvePoint> points;
};

// The last convergent of x's continued fraction whose denominator does not
// exceed maxDenominator (at least 1): 1.5 gives 3/2, 3.14159265 gives 355/113.
// A value that is not finite gives 0/1.
void ApproximateRatio(double x, int maxDenominator, int* numerator, int* denominator);
