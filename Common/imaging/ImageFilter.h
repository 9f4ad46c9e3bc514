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

    // ---- derived-picture caches (computed from `source`) ----
    void EmptyCaches();
    // Hue, saturation and lightness of every pixel of `source` (24- or 64-bit),
    // three floats per pixel in storage order, hue −1 for grey; null on failure or cancel.
    const float* GetHSLBuffer(IP_ProgressCallback progress, void* data);
    // The buffer GetHSLBuffer keeps, or null when none is made (no work done).
    const float* KeptHSLBuffer() const { return hslBuffer.get(); }
    // One row of those values from a 24- or 64-bit row of `width` pixels.
    static void HSLRow(const BYTE* row, int bits, int width, float* out);
    // `source` through CHSL with the three shifts.
    CDIBPtr GetCachedHSL(int hueShift, int saturationShift, int lightnessShift, IP_ProgressCallback progress,
                         void* data);
    // `source` through CConvolve with the record's kernel; recomputed when a
    // value of the kernel record (weights, size, divisor, offset, edge copy) differs.
    CDIBPtr GetCachedConvolution(const CConvolveParams& kernel);
    // `source` through CSobel, and through CCrayonDrawing, with default records.
    CDIBPtr GetCachedSobel();
    CDIBPtr GetCachedCrayonDrawing();
    // `source` through CRadialWaves; recomputed when a value of the record differs.
    CDIBPtr GetCachedRadialWaves(const CRadialWavesParams& waves);
    // `blurSource` (the current input when empty) through CGaussianBlur of
    // `radius`, reporting from `start` to `end`; the kept picture when the last
    // blur had this radius and a source of the same size and depth.
    CDIBPtr GetGaussianBlur(int radius, IP_ProgressCallback progress, void* data, double start, double end,
                            const CDIBPtr& blurSource = CDIBPtr());
    // Whether GetGaussianBlur would answer from the kept picture: for a source
    // of width × height at bitCount bits, or, without them, for the current input.
    bool HasGaussianBlur(int radius) const;
    bool HasGaussianBlur(int radius, int width, int height, int bitCount) const;
    // `source` with every tone squeezed into 40-60 % of its range (CCurves);
    // the kept copy while the current input has its width, height and format.
    CDIBPtr LowContrastCached(IP_ProgressCallback progress, void* data);
    // √(i² + j²) for i, j up to the diagonal of `source`, row by row; null when cancelled.
    const float* GetDistanceTable(IP_ProgressCallback progress, void* data, int* side = nullptr);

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

    std::unique_ptr<float[]> hslBuffer; // three floats a pixel of the source, not cleared first
    CDIBPtr hslCache;
    int hslKey[3] = {0, 0, 0};
    CDIBPtr convolutionCache;
    std::vector<int> convolutionKey; // size, divisor, offset, edge copy, then the weights
    CDIBPtr sobelCache;
    CDIBPtr crayonCache;
    CDIBPtr radialWavesCache;
    std::vector<int> radialWavesKey;
    std::vector<float> distanceTable;
    int distanceSide = 0;
    static constexpr int kNoBlur = -99999;
    CDIBPtr gaussianCache;
    CDIBPtr lowContrastCache;
    int gaussianKey[4] = {kNoBlur, 0, 0, 0}; // radius, then the blurred source's width, height, bit count
};
