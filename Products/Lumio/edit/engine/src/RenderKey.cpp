/*
 * Decides whether an earlier render can still serve a new view. Store records the settings of a
 * finished render and sets valid; NeedsRender compares a request with them and asks for a render
 * while valid is unset. Different parameters or flags decide at once, and zoom and visible area
 * count only after that.
 */
#include "Products/Lumio/edit/engine/RenderKey.h"

namespace
{
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

void RenderKey::Store(const std::u16string& params, BOOL clip, BOOL scale, double zoomFactor, const RECT& visible,
                      BOOL whole, BOOL wasCropped)
{
    paramString = params;
    clipToView = clip ? TRUE : FALSE;
    scaleToZoom = scale ? TRUE : FALSE;
    zoom = zoomFactor;
    rect = visible;
    wholeImage = whole ? TRUE : FALSE;
    cropped = wasCropped ? TRUE : FALSE;
    valid = TRUE;
}

BOOL RenderKey::NeedsRender(const std::u16string& params, BOOL clip, BOOL scale, double zoomFactor,
                            const RECT& visible) const
{
    if (!valid || params != paramString || (clip != FALSE) != (clipToView != FALSE) ||
        (scale != FALSE) != (scaleToZoom != FALSE))
        return TRUE;
    if (wholeImage)
        return FALSE;
    if (clip)
    {
        if (cropped && zoomFactor > zoom)
            return TRUE;
        if (Same(visible, rect) && zoomFactor == zoom)
            return FALSE;
        if (zoom >= 1.0 && zoomFactor < zoom)
            return TRUE;
        // Stored zoom 0.5, asked 0.8, area inside: with scale on the render is kept, with it off
        // the test below asks for a new one.
        if (scale && Inside(visible, rect))
            return FALSE;
    }
    // Without clipping, only zooming in from below 1.0 matters: 0.5 to 0.75 renders, 0.5 to 0.25
    // does not.
    return (zoom < 1.0 && zoomFactor > zoom) || (clip && zoom > 1.0 && zoomFactor < zoom) ||
                   (clipToView && !Inside(visible, rect))
               ? TRUE
               : FALSE;
}
