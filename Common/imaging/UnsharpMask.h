// Sharpening by the difference between each sample and a blurred copy,
// scaled by an amount, with a threshold that protects small differences by a
// hard cut or a soft ramp. Colour pictures are sharpened on luminance only:
// split into Y, Cb and Cr planes, Y blurred (the base's blur cache) and
// sharpened, the planes joined back. With caching on (EnableCaching) the
// blurred plane and the planes are kept between runs of the same radius on a
// picture of the same size, so that another amount or threshold costs one
// pass; a run on another picture of that size needs caching off first.
// 8-bit grey, 24-bit, 16-bit grey and 64-bit pictures. 64-bit pictures in
// soft mode with a radius below 16 may take the streaming path
// (`streamingPath`): each worker blurs the few rows around its own and the
// output may be the input itself (`inPlace`).
#pragma once

#include "Common/imaging/ImageFilter.h"

class CUnsharpMask : public CImageFilter
{
public:
    CUnsharpMask();
    ~CUnsharpMask() override;
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    void EnableCaching(int enable) override;
    int GetTypeCode() override { return 40; }

    // One sharpened 8-bit sample: `original` against its `blurred` value.
    static int Sharpen(int original, int blurred, int amount, int threshold, int softThreshold);
    // The same on 16-bit samples (the threshold still in 8-bit levels).
    static int Sharpen16(int original, int blurred, int amount, int threshold, int softThreshold);

    // The largest radius the streaming path takes.
    static constexpr int kLargestStreamingRadius = 15;

private:
    template <typename Sample>
    bool BlurredLuminance(const CDIBPtr& input, const CUnsharpMaskParams& p, CDIBPtr& blurred);
    template <typename Sample>
    bool Driver(const CDIBPtr& input, const CDIBPtr& output, const CUnsharpMaskParams& p);
    bool Streaming(const CDIBPtr& input, const CDIBPtr& output, const CUnsharpMaskParams& p);
    void ReleasePlanes();

    CDIBPtr lumaPlane, cbPlane, crPlane;
    double startMark = 0.0, splitEnd = 0.2, blurEnd = 0.8, endMark = 1.0;
};
