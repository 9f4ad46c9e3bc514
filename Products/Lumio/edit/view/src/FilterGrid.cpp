/*
 * Draws a two-tone grid over a rectangle of a device context: a black pass, then a white pass one
 * pixel further right and down, so the lines stand out on dark and light pictures alike.
 */
#include "Products/Lumio/edit/view/FilterGrid.h"

#include "Platform/windows/GdiPlus.h"

void CFilterGrid::Draw(CDC* dc, const RECT* r) const
{
    if (!visible || !dc || !r)
        return;
    // An opacity of 0.5 gives 127, since the product 127.5 is truncated.
    const BYTE alpha = static_cast<BYTE>(static_cast<int>(opacity * 255));
    Gdiplus::Graphics g(dc->GetSafeHdc());
    for (int pass = 0; pass < 2; ++pass)
    {
        Gdiplus::Pen pen(pass == 0 ? Gdiplus::Color(alpha, 0, 0, 0) : Gdiplus::Color(alpha, 255, 255, 255), 1.0f);
        const LONG shift = pass;
        for (LONG x = r->left + shift; x < r->right; x += kGridSpacing)
            g.DrawLine(&pen, static_cast<INT>(x), static_cast<INT>(r->top), static_cast<INT>(x),
                       static_cast<INT>(r->bottom));
        for (LONG y = r->top + shift; y < r->bottom; y += kGridSpacing)
            g.DrawLine(&pen, static_cast<INT>(r->left), static_cast<INT>(y), static_cast<INT>(r->right),
                       static_cast<INT>(y));
    }
}
