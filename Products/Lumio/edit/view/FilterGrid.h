// CFilterGrid: the alignment grid the edit view draws over the picture while
// a panel has it on (the engine makes one per view and hands it over with
// CEditDIBView::SetGrid): lines every 50 pixels from the rectangle's edge,
// black, then white one pixel right and below, at the grid's opacity (0.5:
// alpha 127). The view hides it while it scrolls. User-interface thread only.
#pragma once

#include "Platform/mfc/Dc.h"

inline constexpr int kGridSpacing = 50;
inline constexpr double kDefaultGridOpacity = 0.5;

class CFilterGrid
{
public:
    CFilterGrid() = default;
    virtual ~CFilterGrid() = default;
    void SetVisible(BOOL on) { visible = on != FALSE; }
    bool IsVisible() const { return visible; }
    void SetOpacity(double value) { opacity = value; }
    double GetOpacity() const { return opacity; }
    // Draws the lines over the rectangle (client coordinates) while visible.
    void Draw(CDC* dc, const RECT* r) const;

private:
    bool visible = false;
    double opacity = kDefaultGridOpacity;
};
