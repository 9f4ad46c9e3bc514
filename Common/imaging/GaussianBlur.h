// The Gaussian blur with a radius in pixels. Small radii take a direct
// weighted average with a squared-triangle kernel (w(k) = (r + 1 − |k|)²),
// large ones four successive box averages, which come close to a Gaussian at
// a cost that does not grow with the radius. Both are separable: rows first,
// then columns, each pass shared among the kernel threads. 8-bit grey,
// 24-bit colour, 16-bit grey and 16-bit-per-sample colour (the fourth sample
// of a 64-bit pixel is carried).
//
//     CGaussianBlurParams blur;
//     blur.radius = 6;
//     CDIBPtr soft = CGaussianBlur().Run(picture, blur);
#pragma once

#include "Common/imaging/ImageFilter.h"

class CGaussianBlur : public CImageFilter
{
public:
    CGaussianBlur();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 10; }
    int GetNameID() override { return 8152; }

    // The method a run takes for radius, bit count and size: true for the box averages.
    static bool ChoosesBoxMethod(int radius, int fastMode, int bitCount, int width, int height);
};

// The squared-triangle blur of radius 1-248 (the blur filter's kernel method)
// from one picture into another of the same size and depth (8, 16, 24 or 64
// bits; the fourth sample of a 64-bit pixel becomes 0). Each stage takes half
// of the progress range; 0 for a refused radius or depth, or when the callback
// answers 0, else 1.
int IP_QuadraticBlur(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int radius, IP_ProgressCallback progress, void* data, double progressStart,
                     double progressEnd);
