/*
 * Feathers an 8-bit mask by blurring only the area that holds non-zero pixels. The box round those
 * pixels is widened by the radius, cropped, blurred and pasted into a zeroed picture of the
 * input's size. A mask with no set pixel has no box and gives a null picture, as does a failed
 * step, so callers must test the result.
 */
#include "Common/imaging/effects/MaskBlur.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/PlaneGeometry.h"
#include "Common/imaging/Rotate.h"

#include <algorithm>

CMaskBlur::CMaskBlur()
{
    supportedFormats = {PF_GREY8};
}

// Right and bottom come back exclusive, and box is left untouched when the answer is false.
bool CMaskBlur::SelectedBox(const CDIB& mask, RECT* box)
{
    const int width = mask.GetWidth(), height = mask.GetHeight();
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
    {
        // y counts from the top while scan lines are stored bottom up, so y 0 reads the last one.
        const BYTE* row = mask.GetScanLine(height - 1 - y);
        int first = 0;
        while (first < width && !row[first])
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        // Needs no lower bound: the scan from the left has already found a non-zero pixel in this
        // row.
        while (!row[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return false;
    *box = RECT{left, top, right + 1, bottom + 1};
    return true;
}

CDIBPtr CMaskBlur::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto& feather = static_cast<CMaskBlurParams&>(params);
    if (input.IsNull() || !input->GetBits() || input->GetBitCount() != 8)
        return CDIBPtr();
    source = input;
    CDIBPtr result;
    RECT box{};
    if (SelectedBox(*input, &box))
    {
        const int r = std::max(0, feather.radius);
        // Leaves room for the blur to spread: columns 10 to 19 (right 20) with radius 5 become
        // left 5, right 25 before clipping.
        box = RECT{box.left - r, box.top - r, box.right + r, box.bottom + r};
        IP_ClipRect(&box, /*minX=*/0, /*maxX=*/input->GetWidth(), /*minY=*/0, /*maxY=*/input->GetHeight());
        CDIBPtr crop = IP_CropDIB(input, box, nullptr, nullptr);
        CDIBPtr blurred;
        if (!crop.IsNull())
        {
            CGaussianBlurParams blur;
            blur.radius = feather.radius;
            blur.progress = feather.progress;
            blur.progressData = feather.progressData;
            blur.progressStart = feather.progressStart;
            blur.progressEnd = feather.progressEnd;
            blurred = CGaussianBlur().Run(crop, blur);
        }
        if (!blurred.IsNull())
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                result = factory->GetGreyDIB(input->GetWidth(), input->GetHeight(), nullptr);
            IP_PasteParams at;
            at.x = box.left;
            at.y = box.top;
            // A result that could not be both cleared and pasted is dropped, not returned half
            // done.
            if (!result.IsNull() &&
                !(IP_FillDIB(result, /*colour=*/0, /*alpha=*/0) && IP_PasteDIB(result, CDIBPtr(), blurred, CDIBPtr(), at)))
                result.Release();
        }
    }
    source.Release();
    return result;
}
