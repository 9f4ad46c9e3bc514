// Sharpening by the difference between each sample and a blurred copy,
// scaled by an amount, with a threshold that protects small differences by a
// hard cut or a soft ramp. Colour pictures are sharpened on luminance only:
// split into Y, Cb and Cr planes, Y blurred (CGaussianBlur) and sharpened,
// the planes joined back. With caching on (EnableCaching) the blurred plane
// and the planes are kept between runs of the same radius, so that another
// amount or threshold costs one pass; a run on another picture needs caching
// off first. 8-bit grey and 24-bit pictures; pictures of 16 bits per sample
// give an empty result.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CUnsharpMask : public CImageFilter
{
public:
    CUnsharpMask();
    ~CUnsharpMask() override;
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    void EnableCaching(int enable) override;

    // One sharpened 8-bit sample: `original` against its `blurred` value.
    static int Sharpen(int original, int blurred, int amount, int threshold, int softThreshold);

private:
    bool BlurredLuminance(const CDIBPtr& input, const CUnsharpMaskParams& p);
    void ReleasePlanes();

    CDIBPtr lumaPlane, cbPlane, crPlane;
    CDIBPtr blurred; // the blurred luminance (or grey picture) of blurRadius
    int blurRadius = -1;
    double startMark = 0.0, splitEnd = 0.2, blurEnd = 0.8, endMark = 1.0;
};
