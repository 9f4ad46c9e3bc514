// CPoint, CSize and CRect: the framework's geometry over POINT, SIZE, RECT.
//
// They add no data to the Windows records, so a CRect can be passed where a
// RECT* is taken and TopLeft()/BottomRight() are the rectangle's own corners.
// A rectangle holds the points with left <= x < right and top <= y < bottom;
// it is empty when its width or height is not positive.
#pragma once

#include "Platform/win32/Types.h"

#include <algorithm>

// Does the arithmetic of points, sizes and rectangles: the named methods and compound assignments
// change the object, the binary operators return a new one. The operand's type picks the meaning
// for a rectangle: a point or size moves it, while a RECT pointer gives four amounts by which its
// sides go out or in. Most rectangle changes end in the four-sided InflateRect or in
// OffsetRect(int, int), so the sign rules sit there. Operators that return a class defined later
// are only declared in their class, and their bodies follow at the end, where the three classes
// are complete.
class CSize;
class CRect;

class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT p) : POINT(p) {}
    // Explicit, so that a size does not become a position unnoticed.
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // From packed coordinates, as in a mouse message's LPARAM.
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int newX, int newY)
    {
        x = newX;
        y = newY;
    }

    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    // The difference of two points is a distance and so a CSize: (10, 20) minus (4, 5) gives 6 by
    // 15.
    inline CSize operator-(POINT p) const;
    inline CRect operator+(const RECT* r) const;
    inline CRect operator-(const RECT* r) const;
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE s) : SIZE(s) {}
    explicit CSize(POINT p) : SIZE{p.x, p.y} {}
    // Each half goes through SHORT to keep its sign: 0xFFFE0003 gives cx 3 and cy -2, where the
    // bare high word would give 65534.
    explicit CSize(DWORD packed)
        : SIZE{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))}
    {
    }

    void SetSize(int newCX, int newCY)
    {
        cx = newCX;
        cy = newCY;
    }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    void operator+=(SIZE s)
    {
        cx += s.cx;
        cy += s.cy;
    }
    void operator-=(SIZE s)
    {
        cx -= s.cx;
        cy -= s.cy;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
    // The point is taken from the size, not the other way round: 10 by 10 minus (3, 4) gives (7,
    // 6).
    CPoint operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
    inline CRect operator+(const RECT* r) const;
    inline CRect operator-(const RECT* r) const;
};

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Null gives the all-zero rectangle, which lets IntersectRect and UnionRect take a null
    // argument as an empty one.
    CRect(const RECT* r) : RECT(r != nullptr ? *r : RECT{0, 0, 0, 0}) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    // The corners are stored as given. If they are the wrong way round the width or height is
    // negative until NormalizeRect is called.
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // A view of left and top, not a copy: writing through it moves this corner alone and so
    // changes the size. It works because the two fields lie next to each other just as in a POINT;
    // a data member or virtual method added to CPoint would break that.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // The division rounds toward zero: 0 and 5 give 2, -5 and 0 give -2. The sums must fit in an
    // int.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    BOOL IsRectEmpty() const { return (right <= left || bottom <= top) ? TRUE : FALSE; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    BOOL IsRectNull() const { return (left == 0 && top == 0 && right == 0 && bottom == 0) ? TRUE : FALSE; }
    BOOL PtInRect(POINT p) const
    {
        // With left and right or top and bottom swapped no point can pass, so normalize such a
        // rectangle first.
        return (p.x >= left && p.x < right && p.y >= top && p.y < bottom) ? TRUE : FALSE;
    }
    BOOL EqualRect(const RECT* r) const
    {
        return (r != nullptr && left == r->left && top == r->top && right == r->right && bottom == r->bottom) ? TRUE
                                                                                                            : FALSE;
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // Null leaves the rectangle as it was, unlike the constructor from a pointer, which zeroes it.
    void CopyRect(const RECT* r)
    {
        if (r != nullptr)
            *static_cast<RECT*>(this) = *r;
    }

    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(const RECT* r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    // Positive amounts push each side outward, hence the minus for left and top. (10, 10, 20, 20)
    // inflated by 2, 3, 2, 3 becomes (8, 7, 22, 23), so the width grows by both side amounts
    // together.
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the sides from crossing: (0, 0, 10, 10) deflated by 6 becomes (6, 6, 4, 4),
    // which counts as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* r) { InflateRect(-r->left, -r->top, -r->right, -r->bottom); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToX(int x)
    {
        // The right side must be set first, since Width() still needs the old left. Moving 10..30
        // to 50 gives right 70, then left 50; the other order would leave right at 30.
        right = Width() + x;
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = Height() + y;
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

    void NormalizeRect()
    {
        // Sides that are out of order trade places: (30, 5, 10, 25) becomes (10, 5, 30, 25).
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    void SwapLeftRight() { std::swap(left, right); }

    // The common part of a and b; empty (all zero) and FALSE when they do not
    // overlap.
    BOOL IntersectRect(const RECT* a, const RECT* b)
    {
        // Working on copies lets a or b be this rectangle, as operator&= passes it.
        const CRect ra(a), rb(b);
        // The larger of the near sides and the smaller of the far ones. Rectangles that only
        // touch, 0..10 and 10..20, give 10..10, which is empty and so no overlap.
        CRect r(std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
                std::min(ra.bottom, rb.bottom));
        if (ra.IsRectEmpty() || rb.IsRectEmpty() || r.IsRectEmpty())
        {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The smallest rectangle holding a and b; an empty one adds nothing.
    // Empty (all zero) and FALSE when both are empty.
    BOOL UnionRect(const RECT* a, const RECT* b)
    {
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty() && rb.IsRectEmpty())
        {
            SetRectEmpty();
            return FALSE;
        }
        // An empty rectangle is left out of the minimum and maximum, or its coordinates would
        // stretch the result: (50, 50, 60, 60) joined with all zeros would become (0, 0, 60, 60).
        if (ra.IsRectEmpty())
            *this = rb;
        else if (rb.IsRectEmpty())
            *this = ra;
        else
            SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                    std::max(ra.bottom, rb.bottom));
        return TRUE;
    }

    // Compares the four sides, so two empty rectangles at different places are not equal.
    bool operator==(const RECT& r) const { return EqualRect(&r) != FALSE; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator+=(const RECT* r) { InflateRect(r); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator-=(const RECT* r) { DeflateRect(r); }
    // Without an overlap this rectangle becomes all zero, and the FALSE is dropped; test
    // IsRectEmpty afterwards.
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator+(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    // A CRect operand converts to a pointer and lands here, so adding two rectangles widens the
    // first by the other's four values. For the rectangle around both use operator|.
    CRect operator+(const RECT* other) const
    {
        CRect r(*this);
        r.InflateRect(other);
        return r;
    }
    CRect operator-(const RECT* other) const
    {
        CRect r(*this);
        r.DeflateRect(other);
        return r;
    }
    CRect operator&(const RECT& other) const
    {
        CRect r;
        r.IntersectRect(this, &other);
        return r;
    }
    CRect operator|(const RECT& other) const
    {
        CRect r;
        r.UnionRect(this, &other);
        return r;
    }
};

inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
// Moves a copy of the rectangle by the point. A null r counts as all zero and gives the empty
// rectangle (x, y, x, y).
inline CRect CPoint::operator+(const RECT* r) const
{
    CRect out(r);
    out.OffsetRect(x, y);
    return out;
}
// Although the point stands on the left, it is taken from the rectangle: (5, 5) minus (20, 20, 30,
// 30) gives (15, 15, 25, 25).
inline CRect CPoint::operator-(const RECT* r) const
{
    CRect out(r);
    out.OffsetRect(-x, -y);
    return out;
}
// The size acts as a distance and moves the rectangle without enlarging it: 5 by 5 plus (0, 0, 10,
// 10) gives (5, 5, 15, 15).
inline CRect CSize::operator+(const RECT* r) const
{
    CRect out(r);
    out.OffsetRect(cx, cy);
    return out;
}
inline CRect CSize::operator-(const RECT* r) const
{
    CRect out(r);
    out.OffsetRect(-cx, -cy);
    return out;
}
