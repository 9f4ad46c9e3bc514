// Separable filtered rescaling with seven numbered reconstruction filters
// (RescaleFilter below).
//
// Each destination position has a list of (source index, 16.16 weight) pairs,
// mirrored at the picture edges; a horizontal pass filters source rows into a
// column buffer, a vertical pass filters that into the destination. Columns are
// shared out among threads; every column is computed alone, so the result is
// the same bytes whatever the number of threads.
#pragma once

#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

#include <vector>

// The reconstruction filters, by the numbers callers pass (IP_ScaleDIB's
// method, the resampling record's kernel kind).
enum class RescaleFilter : int
{
    Box = 0,
    Triangle = 1,
    Hermite = 2,
    Bell = 3,
    BSpline = 4,  // cubic B-spline
    Lanczos3 = 5, // Lanczos, 3 lobes
    Mitchell = 6, // Mitchell-Netravali, B = C = 1/3
};
constexpr int kRescaleFilterCount = 7;
constexpr bool IsRescaleFilter(int number)
{
    return number >= 0 && number < kRescaleFilterCount;
}
// The method number after the filters: the detail-preserving scaler
// (DetailScaler.h), which scaling and resampling accept besides them.
constexpr int kDetailScaleMethod = 7;

// ScaleWithFilter's answers.
enum ScaleWithFilterResult : int
{
    SWF_NO_LISTS = -1, // the contribution lists cannot be allocated
    SWF_FAILED = 0,    // failed, refused or cancelled
    SWF_DONE = 1,
};

// A filter's value at x and its support (half-width in source pixels).
double RescaleFilterValue(RescaleFilter filter, double x);
double RescaleFilterSupport(RescaleFilter filter);
double Sinc(double x);

// One destination position's weights.
struct ContributionList
{
    std::vector<int> index;  // source positions, mirrored into the picture
    std::vector<int> weight; // 65536 = 1
};

// Fills `list` for destination position `d` along an axis of `sourceSize`
// samples scaled by `scale` (destination / source) with the filter and
// support. 0, or −1 when the list cannot be allocated.
int BuildContributions(ContributionList& list, double scale, double support, int sourceSize,
                       RescaleFilter filter, int d);

// Resamples the source into the destination, whose header fixes size and
// depth (8, 16, 24 or 64 bits; an 8-bit destination gets the 256 greys in its
// palette). Accepted source biCompression: 0, 1000, 1001. A destination
// narrower or lower than the filter's support uses the box filter. `filter`
// is a RescaleFilter number; the answer a ScaleWithFilterResult.
int ScaleWithFilter(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, int filter, IP_ProgressCallback progress, void* data);

// The engine behind ScaleWithFilter and the resampling filter: with
// firstRow/lastRow only those destination stored rows are written (the rest of
// the destination is not touched); `threads` caps the worker count (0: all).
struct RescaleJob
{
    const BITMAPINFOHEADER* srcHeader = nullptr;
    const BYTE* srcBits = nullptr;
    BITMAPINFOHEADER* dstHeader = nullptr;
    BYTE* dstBits = nullptr;
    RescaleFilter filter = RescaleFilter::Lanczos3;
    int firstRow = 0;
    int lastRow = -1; // −1: to the last row
    int threads = 0;
    IP_ProgressCallback progress = nullptr;
    void* data = nullptr;
};
int RunFilteredRescale(const RescaleJob& job); // a ScaleWithFilterResult

// The name image core's scaling calls the kernel by.
inline int IP_FilteredRescale(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, BITMAPINFOHEADER* dstHeader,
                              BYTE* dstBits, int method, IP_ProgressCallback progress, void* data)
{
    return ScaleWithFilter(srcHeader, srcBits, dstHeader, dstBits, method, progress, data);
}
