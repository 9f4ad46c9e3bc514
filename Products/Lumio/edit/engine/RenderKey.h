// The preview renderer's bookkeeping records: RenderKey, one per view, holds
// what the view's last render was made from, so that a request that cannot
// look different renders nothing; MaskSettings holds the selection's feather,
// blend mode, opacity and use switch with the copy last applied.
//
//     if (key.NeedsRender(params, clip, scale, zoom, visible)) ... render ...
//     key.Store(params, clip, scale, zoom, visible, whole, cropped);
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

struct RenderKey
{
    std::u16string paramString;
    BOOL clipToView = FALSE;  // the group renders only the visible region
    BOOL scaleToZoom = FALSE; // below 100 % it renders on a copy scaled to the view
    double zoom = 0.0;
    RECT rect{};              // visible image rectangle of the render
    BOOL wholeImage = FALSE;  // the render covered the whole source at full size
    BOOL cropped = FALSE;     // the input was cropped at a zoom below 100 %
    BOOL valid = FALSE;

    void Reset() { *this = RenderKey(); }
    void Store(const std::u16string& params, BOOL clip, BOOL scale, double zoomFactor, const RECT& visible,
               BOOL whole, BOOL wasCropped);
    // Whether a view showing `visible` at `zoomFactor` with these parameters
    // needs a new render.
    BOOL NeedsRender(const std::u16string& params, BOOL clip, BOOL scale, double zoomFactor,
                     const RECT& visible) const;
};

struct MaskSettings
{
    struct Values
    {
        int featherRadius = 0; // pixels of the full picture
        int blendMode = 0;     // the blend modes of IP_PasteDIB; 0 normal
        int opacity = 100;     // percent
        int useSelection = 1;
        bool operator==(const Values&) const = default;
    };
    Values current, committed;

    BOOL HasBlend() const { return current.blendMode != 0 || current.opacity != 100; }
    BOOL HasChanged() const { return !(current == committed); }
    void Commit() { committed = current; }
};
