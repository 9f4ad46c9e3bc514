// The resize and crop filters.
#include "Products/Lumio/batch/filters/BatchFilterResize.h"

#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Rotate.h"
#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/settings/BatchPlusResize.h"

// Resizes pictures, with bars where the shape calls for them, and crops them. For a resize,
// TargetSizes works out an outer size for the whole result and an inner one for the picture within
// it; Process then resamples directly if they agree, or places the picture on a background.
// ResamplingMethod turns the stored choice into a kernel number counted from kBox, with a fallback
// for values outside the range. The MapSize methods predict the resulting size without touching
// any pixels.
int CBatchFilterResize::ResamplingMethod(int resampling)
{
    if (resampling >= CBatchPlusResize::kBox && resampling <= CBatchPlusResize::kZarozave)
        return resampling - CBatchPlusResize::kBox;
    return kFallbackMethod;
}

// Returns false if either size can't be computed or has a side that is not positive. The limit
// applies only when the outer size exceeds it on at least one side.
bool CBatchFilterResize::TargetSizes(const CBatchPlusResize& settings, int fullWidth, int fullHeight,
                                     const SIZE* maxSize, SIZE& outer, SIZE& inner)
{
    if (!settings.ComputeSize(fullWidth, fullHeight, &outer, &inner))
        return false;
    if (maxSize && (maxSize->cx < outer.cx || maxSize->cy < outer.cy))
    {
        int w = outer.cx, h = outer.cy;
        FitSizeInto(maxSize->cx, maxSize->cy, w, h);
        // The inner size shrinks by the same ratio, so it must be worked out before outer is
        // overwritten. If 4000 by 3000 is fitted to 1000 by 750, an inner height of 2000 becomes
        // 500.
        inner.cx = MulDiv(inner.cx, w, outer.cx);
        inner.cy = MulDiv(inner.cy, h, outer.cy);
        outer = SIZE{w, h};
    }
    // Shrinking can round a thin side away: 1 pixel at 1000/4000 is 0.25 and becomes 0, which is
    // refused here.
    return outer.cx > 0 && outer.cy > 0 && inner.cx > 0 && inner.cy > 0;
}

int CBatchFilterResize::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int fullWidth,
                                int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr,
                                const CBrowserOptions*)
{
    auto* resize = dynamic_cast<CBatchPlusResize*>(settings);
    if (input.IsNull() || !resize)
        return 0;
    resize->Dump();
    const int method = ResamplingMethod(resize->m_nResampling);
    // The full-size picture's target: the preview, on a reduced copy, comes
    // out as the run does.
    SIZE outer{}, inner{};
    if (!TargetSizes(*resize, fullWidth, fullHeight, maxSize, outer, inner))
        return 0;
    CDIBPtr result;
    // Equal sizes mean no bars, so a plain resample does the work.
    if (outer.cx == inner.cx && outer.cy == inner.cy)
    {
        CResample resample;
        CResampleParams params;
        params.newWidth = inner.cx;
        params.newHeight = inner.cy;
        params.kernelKind = method;
        params.progress = progress;
        params.progressData = progressContext;
        result = resample.Run(input, params);
    }
    else
    {
        // Centres the picture, with an odd spare pixel going to the left or top: 100 outside and
        // 75 inside give 26 / 2 = 13 before and 12 after.
        const int left = (outer.cx - inner.cx + 1) / 2, top = (outer.cy - inner.cy + 1) / 2;
        const RECT rect{left, top, left + inner.cx, top + inner.cy};
        result = IP_ResizeOntoBackground(input, outer.cx, outer.cy, rect, resize->GetBarColor(), method, progress,
                                         progressContext);
    }
    if (result.IsNull())
        return 0;
    output = result;
    return 1;
}

// Reports the outer size, bars included, and applies no maximum. If ComputeSize fails, outer is
// set back to the given size, in case it was already written to.
SIZE CBatchFilterResize::MapSize(int width, int height, const CBatchPlusOperation* settings) const
{
    SIZE outer{width, height}, inner{};
    if (const auto* resize = dynamic_cast<const CBatchPlusResize*>(settings))
        if (!resize->ComputeSize(width, height, &outer, &inner))
            outer = SIZE{width, height};
    return outer;
}

int CBatchFilterCrop::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                              IP_ProgressCallback, void*, CBatchPlusOperation* settings, DirEntryRefCountPtr,
                              const CBrowserOptions*)
{
    auto* crop = dynamic_cast<CBatchCrop*>(settings);
    if (input.IsNull() || !crop)
        return 0;
    crop->Dump();
    RECT rect{};
    // The rectangle is computed from the input's own size, not from the full-size picture as in
    // the resize filter.
    if (!crop->ComputeCropRect(input->GetWidth(), input->GetHeight(), &rect))
        return 0;
    CDIBPtr result = IP_CropDIB(input, rect, nullptr, nullptr, 0.0, 1.0);
    if (result.IsNull())
    {
        BatchTrace(u">>>> [CBatchFilterCrop.cpp 73] can not create output image.");
        return 0;
    }
    output = result;
    return 1;
}

// Shares ComputeCropRect with Process, so both follow the same rule; a left of 100 and a right of
// 500 give a width of 400. With foreign settings or no usable rectangle it returns the given size,
// where Process would return 0.
SIZE CBatchFilterCrop::MapSize(int width, int height, const CBatchPlusOperation* settings) const
{
    RECT rect{};
    if (const auto* crop = dynamic_cast<const CBatchCrop*>(settings))
        if (crop->ComputeCropRect(width, height, &rect))
            return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    return SIZE{width, height};
}
