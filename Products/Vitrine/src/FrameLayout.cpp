// Placing picture frames on the monitors.

#include "Products/Vitrine/FrameLayout.h"

#include "Products/Vitrine/Themes.h"

#include <cstdlib>

namespace
{
constexpr SIZE kFrameSizes[] = {{213, 159}, {320, 240}, {640, 480}};

bool Near(LONG a, LONG b)
{
    return std::abs(a - b) <= kSnapDistance;
}
} // namespace

SIZE GetFrameSize(int sizeClass)
{
    if (sizeClass < FRAME_SMALL || sizeClass > FRAME_LARGE)
        sizeClass = FRAME_MEDIUM;
    return kFrameSizes[sizeClass];
}

POINT ParseTopLeft(const std::u16string& text)
{
    const size_t comma = text.find(u',');
    if (text.empty() || comma == std::u16string::npos || comma == 0)
        return kDefaultTopLeft;
    return POINT{ProfileInteger(text.substr(0, comma)), ProfileInteger(text.substr(comma + 1))};
}

std::u16string FormatTopLeft(POINT at)
{
    const std::string text = std::to_string(at.x) + "," + std::to_string(at.y);
    return std::u16string(text.begin(), text.end());
}

POINT FirstRunPosition(const std::vector<RECT>& workAreas, SIZE size)
{
    const LONG right = workAreas.empty() ? kReferenceWidth : workAreas.front().right;
    return POINT{right - size.cx - kFirstRunMargin, kFirstRunMargin};
}

POINT Cascade(POINT at, SIZE size, const std::vector<RECT>& frames)
{
    if (at.x != kDefaultTopLeft.x || at.y != kDefaultTopLeft.y || frames.empty())
        return at;
    const POINT corners[] = {{at.x, at.y}, {at.x + size.cx, at.y}, {at.x + size.cx, at.y + size.cy},
                             {at.x, at.y + size.cy}};
    bool covered = false;
    for (const RECT& frame : frames)
        for (const POINT& corner : corners)
            covered = covered || PtInRect(&frame, corner);
    if (!covered)
        return at;
    const RECT& last = frames.back();
    if (kReferenceWidth < last.right + size.cx + kCascadeGap)
        return POINT{kDefaultTopLeft.x, last.bottom + kCascadeGap};
    return POINT{last.right + kCascadeGap, last.top};
}

POINT PlaceApart(POINT at, SIZE size, const std::vector<RECT>& frames, const std::vector<RECT>& workAreas)
{
    auto covers = [&](POINT p) {
        const RECT r{p.x, p.y, p.x + size.cx, p.y + size.cy};
        for (const RECT& frame : frames)
            if (r.left < frame.right && frame.left < r.right && r.top < frame.bottom && frame.top < r.bottom)
                return true;
        return false;
    };
    if (!covers(at))
        return at;
    for (const RECT& area : workAreas)
    {
        // From the first run's place: the area's top right, then leftwards
        // and down, row by row.
        const LONG firstX = area.right - size.cx - kFirstRunMargin;
        for (LONG y = area.top + kFirstRunMargin; y + size.cy <= area.bottom; y += size.cy + kCascadeGap)
            for (LONG x = firstX; x >= area.left; x -= size.cx + kCascadeGap)
                if (!covers(POINT{x, y}))
                    return POINT{x, y};
    }
    return at;
}

RECT KeepOnMonitors(RECT r, const std::vector<RECT>& workAreas)
{
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    const RECT* topLeft = nullptr;
    const RECT* bottomRight = nullptr;
    for (const RECT& area : workAreas)
    {
        if (PtInRect(&area, POINT{r.left, r.top}))
            topLeft = &area;
        if (PtInRect(&area, POINT{r.right, r.bottom}))
            bottomRight = &area;
        if (topLeft && bottomRight)
            break;
    }
    if (topLeft && topLeft == bottomRight)
        return r;
    if (!topLeft && !bottomRight)
    {
        if (workAreas.empty())
            return r;
        const RECT& first = workAreas.front();
        return RECT{first.left, first.top, first.left + w, first.top + h};
    }
    if (!topLeft)
        return RECT{bottomRight->left, r.top, bottomRight->left + w, r.bottom};
    if (!bottomRight)
        return RECT{topLeft->right - w, r.top, topLeft->right, r.bottom};
    return r; // across two monitors
}

std::optional<POINT> SnapToMonitorEdges(const RECT& r, const std::vector<RECT>& workAreas)
{
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    for (const RECT& m : workAreas)
    {
        if (!PtInRect(&m, POINT{r.left, r.top}) || !PtInRect(&m, POINT{r.right, r.bottom}))
            continue;
        const bool left = Near(r.left, m.left), top = Near(r.top, m.top);
        const bool right = Near(r.right, m.right), bottom = Near(r.bottom, m.bottom);
        if (left && top)
            return POINT{m.left, m.top};
        if (left && bottom)
            return POINT{m.left, m.bottom - h};
        if (top && right)
            return POINT{m.right - w, m.top};
        if (bottom && right)
            return POINT{m.right - w, m.bottom - h};
        if (left)
            return POINT{m.left, r.top};
        if (top)
            return POINT{r.left, m.top};
        if (right)
            return POINT{m.right - w, r.top};
        if (bottom)
            return POINT{r.left, m.bottom - h};
        return std::nullopt;
    }
    return std::nullopt;
}

bool GetTaskbarPosition(const RECT& monitor, const RECT& work, RECT* bar)
{
    struct Strip
    {
        RECT rect;
        LONG size;
    };
    const Strip strips[] = {
        {{monitor.left, monitor.top, monitor.right, work.top}, work.top - monitor.top},
        {{monitor.left, work.bottom, monitor.right, monitor.bottom}, monitor.bottom - work.bottom},
        {{monitor.left, monitor.top, work.left, monitor.bottom}, work.left - monitor.left},
        {{work.right, monitor.top, monitor.right, monitor.bottom}, monitor.right - work.right},
    };
    const Strip* widest = nullptr;
    for (const Strip& s : strips)
    {
        if (s.size > 0 && (!widest || s.size > widest->size))
            widest = &s;
    }
    if (!widest)
        return false;
    if (bar)
        *bar = widest->rect;
    return true;
}
