// Plane geometry of the image core, the develop geometry and the edit tools:
// where two lines cross, the distance between two points, the angle of a
// segment, a rectangle clipped to bounds and a point list held inside a
// picture. Pure functions of their arguments.
#pragma once

#include "Platform/win32/Types.h"

// Where the unbounded lines A (a1 → a2) and B (b1 → b2) cross: 1 with *x, *y
// set, or 0 for parallel lines and for a crossing exactly at A's end points
// (position 0 or 1 along A), *x and *y untouched.
int IP_IntersectLines(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
                      double* x, double* y);
// The same on integers; the crossing rounded half up (2.5 → 3, −2.5 → −2)
// into *point, which a 0 result leaves unchanged.
int IP_IntersectLinesInt(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2, POINT* point);

double IP_Distance(double x1, double y1, double x2, double y2);
// arcsin((y2 − y1) / length) in radians, in [−π/2, π/2]: positive when the
// second point lies at a larger y, whichever way x runs. Undefined for a
// segment of length 0.
double IP_SegmentAngle(double x1, double y1, double x2, double y2);

// Left and top raised to the minima, right and bottom lowered to the maxima;
// the rectangle may come out empty (left > right), which callers test.
void IP_ClipRect(RECT* rect, int minX, int maxX, int minY, int maxY);
// Every x held to 0 … width − 1 and every y to 0 … height − 1; returns count.
int IP_ClampPoints(int width, int height, POINT* points, int count);
