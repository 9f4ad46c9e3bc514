// The crop tool's valid region: after rotation, perspective and lens
// correction only a convex part of the developed picture holds pixels. The
// develop crop group hands that part over as a polygon and the crop tool keeps
// its rectangle inside it: the largest rectangle that fits (with or without a
// fixed aspect ratio), a rectangle moved back inside, a rectangle constrained
// while one of its corners or edges is dragged, and whether a point lies inside.
//
// Points and rectangles are integer pixels, y growing downwards; rectangle
// edges are inclusive (left … right, top … bottom). The polygon is drawn
// from point to point and not closed: a closed outline repeats its first
// point at the end. Each entry point builds a CCropRegion for one question.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

// Which part of the crop rectangle is being dragged (IP_ConstrainRectToRegion).
enum CropHandle
{
    CROP_HANDLE_CENTRE = 0,       // moved or resized about its centre
    CROP_HANDLE_TOP_LEFT = 1,     // corners: this corner is dragged
    CROP_HANDLE_TOP_RIGHT = 2,
    CROP_HANDLE_BOTTOM_LEFT = 3,
    CROP_HANDLE_BOTTOM_RIGHT = 4,
    CROP_HANDLE_BOTTOM = 5,       // edges: this edge moves, the opposite one stays
    CROP_HANDLE_RIGHT = 6,
    CROP_HANDLE_LEFT = 7,
    CROP_HANDLE_TOP = 8,
};

// A polygon turned into the first and last pixel of each row and of each column.
class CCropRegion
{
public:
    struct Extent
    {
        int first;
        int last;
    };

    // Draws the polygon and measures it; false for no points, a bounding box
    // that starts left of or above 0, or one that is a single pixel thin.
    bool Build(const POINT* points, int count);

    // Whether the rectangle lies inside: within 0 … maxX and 0 … maxY, not
    // inverted, and its top and bottom rows both hold [left, right] (enough
    // for a convex region).
    bool Contains(const RECT& rect) const;
    bool ContainsPoint(int x, int y) const;

    // The largest inscribed rectangle (of width / height `ratio` when
    // `keepAspect`), preferring among candidates of nearly the same area (within
    // one perimeter) the one nearer `preferred`; false when none has an area.
    bool LargestRect(POINT preferred, bool keepAspect, double ratio, RECT* out) const;
    // The rectangle itself when inside, else the same size at the nearest
    // position inside; false when it fits nowhere.
    bool MoveInside(const RECT& rect, RECT* out) const;
    // The rectangle with `handle` dragged, kept inside; true when it ends inside.
    bool Constrain(RECT* rect, bool keepAspect, double ratio, int handle) const;

    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<Extent> rows;    // maxY + 1 entries: columns first … last of row y
    std::vector<Extent> columns; // maxX + 1 entries: rows first … last of column x

private:
    // The common span of rows top … bottom (inclusive); first > last when empty.
    Extent CommonSpan(int top, int bottom) const;
    bool ConstrainCorner(RECT* rect, bool keepAspect, double ratio, int handle) const;
    bool ConstrainEdge(RECT* rect, bool keepAspect, double ratio, int handle) const;
    bool ConstrainCentre(RECT* rect, bool keepAspect, double ratio) const;
};

// The largest rectangle in the region, near `preferred` (the region's centre
// when null); 1 with *out set when one of positive area exists, else 0.
int IP_LargestRectInRegion(const POINT* points, int count, const POINT* preferred, int keepAspect, double ratio,
                           RECT* out);
// 1 with *out the rectangle, or the rectangle moved (same size) to the
// nearest place inside; 0 when it fits nowhere or out is null.
int IP_MoveRectIntoRegion(int left, int top, int right, int bottom, const POINT* points, int count, RECT* out);
// The rectangle (changed in place) constrained while `handle` (CropHandle) is
// dragged; 1 when the result lies inside, 0 otherwise or for a null rectangle.
// `reserved` is not read.
int IP_ConstrainRectToRegion(RECT* rect, const POINT* points, int count, const void* reserved, int keepAspect,
                             double ratio, int handle);
// 1 when (x, y) lies inside the region.
int IP_IsPointInRegion(const POINT* points, int count, int x, int y);
