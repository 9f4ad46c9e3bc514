// The border filter: the picture on a larger backdrop filled with a solid
// colour or a tiled texture, its outline a plain rectangle with a soft rim,
// optionally with a drop shadow (mode 1) or an embossed bevel rim tinted
// with the backdrop's colour (mode 2). Built from the Gaussian blur, the
// emboss, the colourise and resample filters and the paste.
//
// What is here: plain rectangular outlines (edge type 0) with every
// backdrop and mode. Outlines from an edge picture (edge type 1) are
// refused with an empty result, and every run computes its masks afresh
// (EnableCaching keeps only the base's caches).
//
//     CBorderParams border;
//     border.borderMode = 2;
//     border.backgroundColor = RGB(40, 80, 160);
//     border.marginTop = border.marginBottom = border.marginLeft = border.marginRight = 285;
//     border.bevelSize = 180;
//     border.bevelStrength = 20;
//     border.angle = 225;
//     border.shadowDistance = 0.3;
//     border.fullWidth = picture->GetWidth();
//     border.fullHeight = picture->GetHeight();
//     CDIBPtr framed = CBorder().Run(picture, border);
#pragma once

#include "Common/imaging/ImageFilter.h"

class CBorder : public CImageFilter
{
public:
    CBorder();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

    // The backdrop's size for a picture: the picture plus the four margins.
    static SIZE GetBackdropSize(const CDIBPtr& input, const CBorderParams& params);
    // Margin in pixels of a side whose field is `tenths`, for a W × H picture.
    static int MarginPixels(int width, int height, int tenths);
    // The bevel, shadow and rim radii of a W × H picture.
    static int BevelRadius(const CBorderParams& params, int width, int height);
    static int ShadowRadius(const CBorderParams& params, int width, int height);
    static int RimRadius(const CBorderParams& params, int width, int height);
};
