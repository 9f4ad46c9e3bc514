// The base of every image filter and its one entry point, CImageFilter::Run:
// a picture and a parameter record in, a new picture out (empty on failure or
// cancellation). The base converts inputs to a format the filter lists, runs
// the filter on the calling thread or in horizontal bands on worker threads
// (one per processor), joins the bands and keeps caches of derived pictures
// that composite filters reuse between runs.
//
// A subclass supplies RunBasic and its answers (type code, split kind,
// overlap rows, output size, name number). A filter that splits is re-created
// on each worker from its type code:
//
//     class CMyFilter : public CImageFilter {
//         CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
//         int GetTypeCode() override { return 1001; }
//         int CanRunInBands() override { return 1; }
//     };
//     CImageFilter::RegisterTypeCode(1001, [] () -> CImageFilter* { return new CMyFilter; });
//
// A filter object serves one thread at a time; separate objects may run at
// the same time, each split run with its own stop flag.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Progress.h"

#include <memory>
#include <string>
#include <vector>

class AngledProjection;
class CImageFilter;

// One worker's share of a split run.
struct FilterBandTask
{
    CDIBPtr input;
    CDIBPtr result;
    CFilterParams* params = nullptr; // a clone owned by the calling thread
    int typeCode = -1;
    void* control = nullptr;         // the run's stop flag, for BandProgress
};

// The rows of one band of a band split: the view of the input, and the rows
// of its result that go into the output.
struct FilterBandLayout
{
    int viewStart;   // first input row (storage order) of the view
    int viewHeight;  // rows of the view, overlap included
    int skip;        // leading rows of the band's result that belong to the neighbour
    int outputStart; // first output row the band fills
    int outputRows;  // rows it fills
};

// The output rows [first, last) of one band of a row-range split.
struct FilterRowRange
{
    int first;
    int last;
};

class CImageFilter
{
public:
    using Maker = CImageFilter* (*)();

    CImageFilter();
    virtual ~CImageFilter();
    CImageFilter(const CImageFilter&) = delete;
    CImageFilter& operator=(const CImageFilter&) = delete;

    // Non-zero keeps the caches across runs; zero empties them.
    virtual void EnableCaching(int enable);
    // The filter's work on one picture or band; empty on failure or cancel.
    virtual CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) = 0;
    virtual int GetTypeCode() { return 0; }
    virtual int CanRunInBands() { return 0; }
    // Non-zero: bands are row ranges of one shared output; zero: overlapping input bands.
    virtual int UsesRowRanges() { return 0; }
    virtual SIZE GetOutputSize(const CDIBPtr& input, CFilterParams& params);
    virtual int GetNameID() { return 8134; }
    // The display name: the language library's text GetNameID (empty when it has none).
    std::u16string GetName();
    virtual void ReleaseSource() { source.Release(); }
    virtual int GetOverlapRows(int height, CFilterParams& params);
    // The processor count, or maxThreads when set (not −1) and not above it.
    virtual int GetThreadCount();

    // Runs the filter; the input is not changed.
    CDIBPtr Run(const CDIBPtr& input, CFilterParams& params);

    bool IsFormatSupported(int code) const;
    CDIBPtr ConvertToSupportedFormat(const CDIBPtr& input) const;

    // ---- sub-filter result caches (computed from the current input, `source`) ----
    //
    // Each remembers its last result with the key it was made with and the
    // size and format of the source it was made from, and hands the kept
    // picture back (shared: never write into it) while both are unchanged; a
    // source of another size or format always recomputes. A failed or
    // cancelled sub-filter keeps nothing: the next call runs it again. Callers
    // that switch to another picture of the same size reset the caches first.
    void ResetCaches();
    // `source` through CGaussianBlur of `radius` (or `blurSource` when given),
    // reporting from `start` to `end`.
    CDIBPtr GetGaussianBlur(int radius, IP_ProgressCallback progress, void* data, double start, double end,
                            const CDIBPtr& blurSource = CDIBPtr());
    // Whether GetGaussianBlur would answer from the kept picture: for a source
    // of width × height at bitCount bits, or, without them, for the current input.
    bool HasGaussianBlur(int radius) const;
    bool HasGaussianBlur(int radius, int width, int height, int bitCount) const;
    // Hue, saturation and lightness of every pixel of `source` (24- or 64-bit),
    // three floats per pixel in storage order, hue −1 for grey; null on failure or cancel.
    const float* GetHSLTable(IP_ProgressCallback progress, void* data);
    // The table GetHSLTable keeps for the current input, or null (no work done).
    const float* KeptHSLTable() const;
    // One row of those values from a 24- or 64-bit row of `width` pixels.
    static void HSLRow(const BYTE* row, int bits, int width, float* out);
    // `source` through CConvolve with the record's kernel, as 8-bit grey; kept
    // by every value of the kernel (weights, size, divisor, offset).
    CDIBPtr GetConvolved(const ConvolutionKernel& kernel, IP_ProgressCallback progress, void* data);
    // `source` through CHSL with the three shifts (0, −100, 0: a grey copy).
    CDIBPtr GetHSLAdjusted(int hue, int saturation, int lightness, IP_ProgressCallback progress, void* data);
    // `source` through CSobel, and through CCrayonDrawing, with default records.
    CDIBPtr GetSobel(IP_ProgressCallback progress, void* data);
    CDIBPtr GetCrayonDrawing(IP_ProgressCallback progress, void* data);
    // `source` through the sub-filter of the record's class, kept by the
    // record's own values (its base part never takes part in the key).
    CDIBPtr GetClouds(const CCloudParams& params);
    CDIBPtr GetRadialWaves(const CRadialWavesParams& params);
    CDIBPtr GetRadialBlur(const CRadialBlurParams& params);
    CDIBPtr GetZoomBlur(const CZoomBlurParams& params);
    CDIBPtr GetDauber(const CDauberParams& params);
    CDIBPtr GetPixelate(const CPixelateParams& params);
    CDIBPtr GetOld(const COldParams& params);
    CDIBPtr GetGlowingEdges(const CGlowingEdgesParams& params);
    CDIBPtr GetRipple(const CRippleParams& params);
    // The angled projection of `source` at `angle`, kept while the angle is
    // unchanged (owned by the cache); null when it cannot be made.
    const AngledProjection* GetProjection(int angle, IP_ProgressCallback progress, void* data);
    // Row `row` of √(i² + j²) for i, j below n = trunc(diagonal of `source`) + 1;
    // null when the row is out of range, memory runs out or a cancel.
    const float* GetDistanceTable(int row, IP_ProgressCallback progress, void* data);
    // n of the kept distance table (0 when none is kept).
    int GetDistanceTableSize() const { return distanceSide; }
    // `source` with every tone squeezed into 40-60 % of its range (CCurves);
    // the kept copy while the current input has its width, height and format.
    CDIBPtr LowContrastCached(IP_ProgressCallback progress, void* data);

    // ---- workers ----
    // The filter of a type code (null for a code no filter answers to).
    static CImageFilter* CreateFromTypeCode(int code);
    // Adds a filter class that lives outside this library to the worker table.
    static void RegisterTypeCode(int code, Maker make);
    static void FilterBandThreadProc(FilterBandTask* task);
    // The progress callback of workers: answers whether the run goes on.
    static int BandProgress(void* data, int done, int total);

    // How Run splits: whether it does, the bands of a band split (workers
    // first, the calling thread's band last) and the ranges of a row-range split.
    static bool ShouldSplit(int height, int threads, int overlap);
    static std::vector<FilterBandLayout> PlanBands(int height, int threads, int overlap);
    static std::vector<FilterRowRange> PlanRowRanges(int height, int threads);

    int maxThreads = -1;

protected:
    CDIBPtr source;
    int cachingEnabled = 0;
    std::vector<int> supportedFormats;

private:
    CDIBPtr RunSingle(const CDIBPtr& work, CFilterParams& params);
    CDIBPtr RunRowRanges(const CDIBPtr& work, CFilterParams& params, int threads);
    CDIBPtr RunBands(const CDIBPtr& work, CFilterParams& params, int threads, int overlap);

    // The size and format of the source a kept result was made from.
    struct SourceShape
    {
        int width = 0, height = 0, bitCount = 0, format = 0;
        bool operator==(const SourceShape&) const = default;
    };
    static SourceShape ShapeOf(const CDIBPtr& picture);
    bool FromSource(const CDIBPtr& kept, const SourceShape& shape) const;
    // A result kept with the whole parameter record it was made with.
    template <class Params>
    struct CParamsResultCache
    {
        CDIBPtr result;
        Params stored;
        SourceShape shape;
    };
    template <class Filter, class Params>
    CDIBPtr GetOrRun(CParamsResultCache<Params>& cache, const Params& params);
    // A cache without a key: the sub-filter with its default record, run while nothing is kept.
    template <class Filter, class Params>
    CDIBPtr RunOnce(CDIBPtr& kept, SourceShape& shape, IP_ProgressCallback progress, void* data);

    static constexpr int kNoKey = -99999;
    CDIBPtr gaussianCache;
    int gaussianKey[4] = {kNoKey, 0, 0, 0}; // radius, then the blurred source's width, height, bit count
    std::unique_ptr<float[]> hslTable;      // three floats a pixel of the source, not cleared first
    SourceShape hslTableShape;
    CDIBPtr convolveCache;
    std::vector<int> convolveKey; // size, divisor, offset, then the weights
    SourceShape convolveShape;
    CDIBPtr hslCache;
    int hslKey[3] = {kNoKey, kNoKey, kNoKey};
    SourceShape hslShape;
    CDIBPtr sobelCache;
    SourceShape sobelShape;
    CParamsResultCache<CCloudParams> cloudsCache;
    CParamsResultCache<CRadialWavesParams> radialWavesCache;
    CParamsResultCache<CRadialBlurParams> radialBlurCache;
    CParamsResultCache<CZoomBlurParams> zoomBlurCache;
    CDIBPtr crayonCache;
    SourceShape crayonShape;
    CParamsResultCache<CDauberParams> dauberCache;
    CParamsResultCache<CPixelateParams> pixelateCache;
    CParamsResultCache<COldParams> oldCache;
    CParamsResultCache<CGlowingEdgesParams> glowingEdgesCache;
    CParamsResultCache<CRippleParams> rippleCache;
    std::unique_ptr<AngledProjection> projectionCache;
    int projectionAngle = kNoKey;
    SourceShape projectionShape;
    std::vector<float> distanceTable;
    int distanceSide = 0;
    SourceShape distanceShape;
    CDIBPtr lowContrastCache;
};
