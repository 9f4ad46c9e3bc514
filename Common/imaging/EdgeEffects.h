// Effects that find or draw edges, on 24-bit pictures: the Sobel edge
// picture (which the filter base also keeps as a derived picture), edge
// detection, pencil, crayon drawing and crosshatch. Pencil and crayon turn
// their edges dark on white through CNegative.
#pragma once

#include "Common/imaging/ImageFilter.h"

// Per channel the larger of the absolute horizontal and vertical Sobel
// responses, clamped to 255; the picture's outermost pixels are black. Fails
// below 3 x 3. Runs in row ranges of one shared output.
class CSobel : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 2; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8167; }
};

// CConvolve with 1 1 1 / 1 -8 1 / 1 1 1.
class CEdgeDetect : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return 8196; }
};

// CConvolve with 0 -1 0 / -1 4 -1 / 0 -1 0, then the negative.
class CPencil : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return 8182; }
};

// The Sobel edges, then the negative.
class CCrayonDrawing : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 3; }
    int GetNameID() override { return 8143; }
};

// CConvolve with a 5 x 5 crosshatch kernel; runs in bands that overlap by 3 rows.
class CCrosshatch : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 12; }
    int CanRunInBands() override { return 1; }
    int GetOverlapRows(int, CFilterParams&) override { return 3; }
    int GetNameID() override { return 8144; }
};
