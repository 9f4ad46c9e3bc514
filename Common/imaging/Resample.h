// Scaling to a new width and height with a reconstruction kernel (CResampleParams:
// newWidth, newHeight, kernelKind 0-6: box, triangle, Hermite, bell, cubic
// B-spline, Lanczos 3, Mitchell-Netravali; 7 the detail-preserving scaler
// with detailStrength and detailParam, 24- and 64-bit pictures). Never split into bands; the
// kernel's own loops use the kernel threads (KernelThreads.h).
//
// With `dest` set the result is written into that picture, only its rows
// firstRow to lastRow when those are given (lastRow 0 means all rows).
#pragma once

#include "Common/imaging/ImageFilter.h"

class CResample : public CImageFilter
{
public:
    CResample();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 7; }
    int GetNameID() override { return 8162; }
    SIZE GetOutputSize(const CDIBPtr& input, CFilterParams& params) override;
    int GetThreadCount() override { return maxThreads == 1 ? 1 : 2; }
};
