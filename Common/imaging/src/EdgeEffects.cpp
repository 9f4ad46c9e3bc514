// The edge and drawing effects.

#include "Common/imaging/EdgeEffects.h"

#include "Common/imaging/Convolve.h"
#include "Common/imaging/Negative.h"
#include "FilterSupport.h"

#include <algorithm>
#include <cstdlib>

using namespace filtersupport;

namespace
{
// The edge and pencil weights sum to 0, so a flat area sums to nothing and only changes in
// brightness count. The crosshatch weights sum to 5.
constexpr int kEdgeDetectKernel[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
constexpr int kPencilKernel[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
constexpr int kCrosshatchKernel[25] = {1, 0, -1, 0, 1,  0, 0, 1, 0, 0, -1, 1, 1,
                                       1, -1, 0, 0, 1, 0, 0, 1, 0, -1, 0, 1};

// CConvolve with a fixed kernel and the caller's progress.
CDIBPtr Convolve(const CDIBPtr& input, const CFilterParams& caller, const int* kernel, int size, bool progressRange)
{
    CConvolveParams p;
    p.kernel = kernel;
    p.kernelSize = size;
    p.progress = caller.progress;
    p.progressData = caller.progressData;
    // Only the callback and, on request, its range are carried over. The caller's dest and row
    // band are not, so they have no effect on the convolution.
    if (progressRange)
    {
        p.progressStart = caller.progressStart;
        p.progressEnd = caller.progressEnd;
    }
    CConvolve filter;
    return filter.Run(input, p);
}

CDIBPtr Negative(const CDIBPtr& input, const CFilterParams& caller)
{
    // A failed or cancelled first step arrives here as null and is passed on, so the two-step
    // effects return null as well.
    if (input.IsNull())
        return input;
    CNegativeParams p;
    p.progress = caller.progress;
    p.progressData = caller.progressData;
    CNegative filter;
    return filter.Run(input, p);
}
} // namespace

CDIBPtr CSobel::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    // The scope releases source on each way out, including the early returns below.
    SourceScope scope(source, input);
    if (!IsPlain24(input))
        return CDIBPtr();
    SharedOutput out = ChooseOutput(input, params);
    if (out.picture.IsNull())
        return CDIBPtr();
    const int width = input->GetWidth(), height = input->GetHeight();
    if (width < 3 || height < 3)
        return CDIBPtr();
    const CDIB& in = *input;
    for (int y = out.first; y < out.last; ++y)
    {
        BYTE* o = out.picture->GetScanLine(y);
        // The outermost pixels lack a full 3x3 neighbourhood, so the border is written as black,
        // which also fills rows the new picture has not set.
        if (y == 0 || y == height - 1)
            std::fill(o, o + 3 * width, BYTE(0));
        else
        {
            const BYTE* above = in.GetScanLine(y - 1);
            const BYTE* row = in.GetScanLine(y);
            const BYTE* below = in.GetScanLine(y + 1);
            o[0] = o[1] = o[2] = 0;
            o[3 * (width - 1)] = o[3 * (width - 1) + 1] = o[3 * (width - 1) + 2] = 0;
            for (int x = 1; x < width - 1; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    // Offsets of the same colour component in the left, middle and right pixel;
                    // each component gets its own edge strength.
                    const int l = 3 * (x - 1) + c, m = 3 * x + c, r = 3 * (x + 1) + c;
                    // K0 (and its negative K1) across the rows, K2 (and K3) across the columns.
                    const int across = (below[l] + 2 * below[m] + below[r]) - (above[l] + 2 * above[m] + above[r]);
                    // The absolute values cover the two opposite directions. With 10 throughout
                    // the row above and 50 below, across is 200 - 40 = 160; with 100 below it is
                    // 360, stored as 255.
                    const int along = (above[l] + 2 * row[l] + below[l]) - (above[r] + 2 * row[r] + below[r]);
                    o[m] = ClampByte(std::max(std::abs(across), std::abs(along)));
                }
        }
        // The count is the row's place in the whole picture, even for a band. An answer of 0 ends
        // the run with a null result.
        if (!Report(params, y + 1, height))
            return CDIBPtr();
    }
    return out.picture;
}

CDIBPtr CEdgeDetect::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    return Convolve(input, params, kEdgeDetectKernel, 3, true);
}

CDIBPtr CCrosshatch::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    return Convolve(input, params, kCrosshatchKernel, 5, false);
}

CDIBPtr CPencil::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    return Negative(Convolve(input, params, kPencilKernel, 3, false), params);
}

CDIBPtr CCrayonDrawing::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    // A fresh record leaves out the caller's dest and rows, so the intermediate edge picture stays
    // apart from them. Both steps receive the same callback.
    CSobelParams p;
    p.progress = params.progress;
    p.progressData = params.progressData;
    CSobel sobel;
    return Negative(sobel.Run(input, p), params);
}
