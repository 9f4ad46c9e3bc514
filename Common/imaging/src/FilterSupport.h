// Small pieces the filter classes share: the current-input scope, outputs
// shaped like the input, the shared output of row-range bands, and progress.
#pragma once

#include <atomic>

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Samplers.h"

#include <algorithm>
#include <cstring>

namespace filtersupport
{
// Holds the input as the filter's current source for the length of a run.
struct SourceScope
{
    CDIBPtr& source;
    SourceScope(CDIBPtr& s, const CDIBPtr& input) : source(s) { source = input; }
    ~SourceScope() { source.Release(); }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;
};

// A picture of the input's size, depth and palette; empty when it cannot be had.
inline CDIBPtr AllocateLike(const CDIBPtr& like)
{
    CDIBFactoryLock factory;
    if (like.IsNull() || !factory.IsValid())
        return CDIBPtr();
    return factory->GetDIB(like->GetWidth(), like->GetHeight(), like->GetBitCount(), like->GetNumColors(),
                           like->GetPalette(), nullptr, like->GetPixelFormat() == PF_GREY16);
}

// The output rows [first, last) a run writes and the picture it writes them
// to: the record's `dest` (a row-range band) when set, else a new picture of
// the input's shape and all its rows.
struct SharedOutput
{
    CDIBPtr picture;
    int first = 0;
    int last = 0;
};

inline SharedOutput ChooseOutput(const CDIBPtr& input, const CFilterParams& params)
{
    SharedOutput out;
    if (!params.dest.IsNull())
    {
        const CDIBPtr& d = params.dest;
        // A destination of another shape cannot take these rows.
        if (d->GetWidth() != input->GetWidth() || d->GetHeight() != input->GetHeight() ||
            d->GetBitCount() != input->GetBitCount() || !d->GetBits())
            return out;
        out.picture = d;
        int height = d->GetHeight();
        out.first = std::clamp(params.firstRow, 0, height);
        out.last = params.lastRow <= 0 ? height : std::clamp(params.lastRow, out.first, height);
        return out;
    }
    out.picture = AllocateLike(input);
    out.first = 0;
    out.last = input->GetHeight();
    return out;
}

// A parallel step's finished rows: an atomic count, thread 0 alone reports
// (start + done / rows · (end − start)) · 100 of 100, and a 0 answer stops
// the rows not yet begun.
class RowProgress
{
public:
    RowProgress(IP_ProgressCallback progress, void* data, double start, double end, int rows)
        : progress_(progress), data_(data), start_(start), end_(end), rows_(rows)
    {
    }
    bool Going() const { return going_.load(std::memory_order_relaxed); }
    void Done(int thread)
    {
        const int done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (thread != 0 || !progress_)
            return;
        if (!progress_(data_, static_cast<int>((start_ + double(done) / rows_ * (end_ - start_)) * 100), 100))
            going_.store(false, std::memory_order_relaxed);
    }

private:
    IP_ProgressCallback progress_;
    void* data_;
    double start_, end_;
    int rows_;
    std::atomic<int> done_{0};
    std::atomic<bool> going_{true};
};

// The record's progress callback; true when the run goes on.
inline bool Report(const CFilterParams& params, int done, int total)
{
    return !params.progress || params.progress(params.progressData, done, total) != 0;
}

inline bool IsPlain24(const CDIBPtr& p)
{
    return !p.IsNull() && p->GetBits() && p->GetBitCount() == 24 && p->GetInfoHeader()->biCompression == BI_RGB;
}

inline BYTE ClampByte(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
// One output pixel of a 24- or 64-bit input (`width` by `height`, rows
// `stride` bytes apart) sampled at (x, y): the nearest pixel for an
// interpolation of 0 or less, bilinear for 1, bicubic above that, whose edges
// blend towards `background` when `smooth`.
inline void SampleAt(const CDIBPtr& input, int bits, int stride, int width, int height, int interpolation,
                     bool smooth, COLORREF background, double x, double y, BYTE* out)
{
    if (interpolation <= 0)
    {
        int ix = std::clamp(static_cast<int>(x), 0, width - 1);
        int iy = std::clamp(static_cast<int>(y), 0, height - 1);
        std::memcpy(out, input->GetScanLine(iy) + bits / 8 * ix, bits / 8);
    }
    else if (interpolation == 1)
    {
        if (bits == 24)
            IP_SampleQuarterBilinear24(input->GetBits(), stride, out, width, height, x, y);
        else
            IP_SampleBilinear64(input->GetBits(), stride, out, width, height, x, y);
    }
    else if (bits == 24)
        IP_SampleBicubic24(input->GetBits(), stride, out, width, height, x, y, smooth ? 1 : 0, background);
    else
        IP_SampleBicubic64(input->GetBits(), stride, out, width, height, x, y, smooth ? 1 : 0, background);
}
} // namespace filtersupport
