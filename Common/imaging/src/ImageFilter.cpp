/*
 * Runs an image filter on one thread or many, and keeps the results of helper filters that other
 * filters build on. Run converts the input if needed, settles the thread count, then hands
 * RunBasic the whole picture, row ranges of one shared output, or overlapping bands stitched
 * together afterwards. Each worker thread builds its own filter object from a type code, so
 * members are not shared between threads. The cached getters work on the member source and match
 * by its shape and the settings, not by pixels, so ResetCaches must run when source gets new
 * pixels of the same shape.
 */
#include "Common/imaging/ImageFilter.h"

#include "Common/imaging/AddNoise.h"
#include "Common/imaging/AngledProjection.h"
#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CentreBlurs.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/SwirlRipple.h"
#include "Common/imaging/AntialiasAroundCircle.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/Convolve.h"
#include "Common/imaging/DistortionCorrection.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/HSL.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/HybridNoiseRemoval.h"
#include "Common/imaging/Median.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/PerspectiveCorrection.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/imaging/UnsharpMask.h"
#include "ParallelRows.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <new>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// The stop flag of one split run, handed to the workers' BandProgress.
struct BandRunControl
{
    // Stays 1 until the calling thread's own part comes back null, then turns 0. A failing worker
    // does not touch it, so the other parts run to their end in that case. It is atomic because
    // workers read it while the calling thread may write it.
    std::atomic<int> bandsContinue{1};
};

// The mutex and the map below are function-local statics, so they are constructed on first use.
// RegisterTypeCode therefore also works when called from a static initialiser in another source
// file.
std::mutex& MakerLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, CImageFilter::Maker>& Makers()
{
    static std::map<int, CImageFilter::Maker> makers;
    return makers;
}

// A null result passes through as null, so a failed run stays a failure. A failed conversion shows
// up the same way.
CDIBPtr ConvertBack(const CDIBPtr& result, int format)
{
    if (result.IsNull() || result->GetPixelFormat() == format)
        return result;
    return IP_ConvertDIB(result, format, nullptr, nullptr, nullptr, 0);
}
} // namespace

CImageFilter::CImageFilter() : supportedFormats{PF_RGB24} {}

CImageFilter::~CImageFilter() = default;

// Switching off empties the caches before the flag drops, so no kept picture outlives the setting.
void CImageFilter::EnableCaching(int enable)
{
    if (enable)
        cachingEnabled = 1;
    else
    {
        ResetCaches();
        cachingEnabled = 0;
    }
}

// Base answer: the output is as large as the input. RunRowRanges allocates its shared output from
// this size and plans its rows on the height, so a filter that changes the size and uses row
// ranges has to answer for itself.
SIZE CImageFilter::GetOutputSize(const CDIBPtr& input, CFilterParams&)
{
    return input.IsNull() ? SIZE{0, 0} : SIZE{input->GetWidth(), input->GetHeight()};
}

// Zero means a row can be computed without its neighbours in another band. A filter that reads
// rows above or below must report how many, or its band edges show as seams.
int CImageFilter::GetOverlapRows(int, CFilterParams&)
{
    return 0;
}

std::u16string CImageFilter::GetName()
{
    constexpr int kNameCapacity = 260;
    WCHAR text[kNameCapacity] = {};
    // LoadStringW returns the number of characters copied, or 0 when the string is not found,
    // which yields an empty name.
    const int length = LoadStringW(AfxGetResourceHandle(), static_cast<UINT>(GetNameID()), text, kNameCapacity);
    return std::u16string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

int CImageFilter::GetThreadCount()
{
    // hardware_concurrency may return 0 when the count is unknown; that is taken as one processor.
    unsigned processors = std::thread::hardware_concurrency();
    int count = processors ? static_cast<int>(processors) : 1;
    // A limit of -1 means no limit, and a limit above the processor count has no effect: with 8
    // processors, 4 gives 4 and 16 gives 8.
    if (maxThreads != -1 && maxThreads <= count)
        return maxThreads;
    return count;
}

bool CImageFilter::IsFormatSupported(int code) const
{
    for (int f : supportedFormats)
        if (f == code)
            return true;
    return false;
}

// Null means that no supported format can take this input or that the conversion failed; Run then
// gives up before any filtering.
CDIBPtr CImageFilter::ConvertToSupportedFormat(const CDIBPtr& input) const
{
    if (supportedFormats.empty() || input.IsNull())
        return CDIBPtr();
    int target = IP_PickBestFormat(input->GetPixelFormat(), supportedFormats.data(),
                                   static_cast<int>(supportedFormats.size()));
    if (target < 0)
        return CDIBPtr();
    return IP_ConvertDIB(input, target, nullptr, nullptr, nullptr, 0);
}

// ---- splitting ------------------------------------------------------------------------

bool CImageFilter::ShouldSplit(int height, int threads, int overlap)
{
    if (threads < 2 || height < 20)
        return false;
    // Splitting pays only while the overlap is at most about 40% of the height. With 100 rows, an
    // overlap of 30 leaves 40, which is not below 20, so it splits; an overlap of 41 leaves 18 and
    // the picture runs whole.
    return !(0.2 * height > height - 2.0 * overlap);
}

// Cuts the output into equal bands, the last taking the remainder, and widens each view by the
// overlap. For 103 rows, 4 threads and overlap 5, band 1 outputs rows 25 to 49 from a view of rows
// 20 to 54 with 5 rows to skip; the last outputs 28 rows from 75 on, from a view starting at row
// 70. The output rows of all bands together cover the picture exactly once.
std::vector<FilterBandLayout> CImageFilter::PlanBands(int height, int threads, int overlap)
{
    std::vector<FilterBandLayout> bands;
    int rows = height / threads, n = threads - 1;
    for (int i = 0; i <= n; ++i)
    {
        int outStart = i * rows;
        int outRows = i < n ? rows : height - n * rows;
        int start = i == 0 ? 0 : outStart - overlap;
        int end = i < n ? outStart + rows + overlap : height;
        // Views never reach outside the picture, whatever the overlap.
        start = std::max(0, start);
        end = std::min(height, end);
        bands.push_back(FilterBandLayout{start, end - start, outStart - start, outStart, outRows});
    }
    return bands;
}

// Ranges are half-open: the last row is not included. 100 rows on 4 threads give 0-26, 26-52,
// 52-78 and 78-100. Rounding up can use the rows before the threads run out: 20 rows on 8 threads
// end with 18-20 and then an empty 20-20, which the clamps keep inside the picture.
std::vector<FilterRowRange> CImageFilter::PlanRowRanges(int height, int threads)
{
    std::vector<FilterRowRange> ranges;
    int rows = height / threads + 1, n = threads - 1;
    for (int i = 0; i < n; ++i)
    {
        int first = std::min(height, i * rows);
        int last = std::min(height, first + rows);
        ranges.push_back(FilterRowRange{first, last});
    }
    // The calling thread takes the rows after the last worker's, so that no
    // row is written by two threads.
    ranges.push_back(FilterRowRange{std::min(height, n * rows), height});
    return ranges;
}

// ---- workers -----------------------------------------------------------------------------

CImageFilter* CImageFilter::CreateFromTypeCode(int code)
{
    // The caller owns the new filter. Workers pass in what GetTypeCode returned, so a code here
    // and the one its class reports must change together, or a split run would use another filter
    // in its workers.
    switch (code)
    {
    case 1:
        return new CHSL;
    case 2:
        return new CSobel;
    case 3:
        return new CCrayonDrawing;
    case 4:
        return new CConvolve;
    case 5:
        return new CDauber;
    case 6:
        return new CRipple;
    case 9:
        return new CHybridNoiseRemoval;
    case 10:
        return new CGaussianBlur;
    case 11:
        return new CSolarize;
    case 12:
        return new CCrosshatch;
    case 13:
        return new CEmboss;
    case 14:
        return new CThreshold;
    case 17:
        return new COilPaint;
    case 16:
        return new CGlowingEdges;
    case 18:
        return new CColorize;
    case 19:
        return new CSwirl;
    case 20:
        return new CBulge;
    case 22:
        return new CDistortionCorrection;
    case 23:
        return new CRadialWaves;
    case 24:
        return new CShear;
    case 26:
        return new CChannelMixer;
    case 29:
        return new CSaturation;
    case 30:
        return new CAddNoise;
    case 31:
        return new CMedian;
    case 32:
        return new CAntialiasAroundCircle;
    case 33:
        return new CPosterize;
    case 34:
        return new CScatteredTiles;
    case 35:
        return new CWeave;
    case 36: // the perspective correction answers 0 itself; workers know it by 36
        return new CPerspectiveCorrection;
    case 37:
        return new CPyramidNoiseRemoval;
    case 38:
        return new CAutoColor;
    case 39:
        return new CRGB;
    case 40:
        return new CUnsharpMask;
    default:
        break;
    }
    // Codes the switch does not know go to the registered makers; a code registered under a number
    // listed above is never reached. The lock is still held while the maker runs, so a maker must
    // not call RegisterTypeCode or ask for another registered code, since std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> guard(MakerLock());
    auto it = Makers().find(code);
    return it == Makers().end() ? nullptr : it->second();
}

void CImageFilter::RegisterTypeCode(int code, Maker make)
{
    std::lock_guard<std::mutex> guard(MakerLock());
    // Registering a code again replaces its earlier maker.
    Makers()[code] = make;
}

// Takes the place of the caller's callback in the workers' parameters, so the caller's own
// callback is not called from worker threads. The progress numbers are ignored; the return value
// only passes on the stop flag, where 0 asks the filter to stop.
int CImageFilter::BandProgress(void* data, int, int)
{
    auto* control = static_cast<BandRunControl*>(data);
    return control ? control->bandsContinue.load() : 1;
}

// Leaves the result null when the input, the parameters or a filter for the code is missing, and
// the join loop reads null as failure. It calls RunBasic rather than Run, so a worker does not
// split its part again.
void CImageFilter::FilterBandThreadProc(FilterBandTask* task)
{
    if (task->input.IsNull() || !task->params)
        return;
    std::unique_ptr<CImageFilter> filter(CreateFromTypeCode(task->typeCode));
    if (!filter)
        return;
    // An exception that left a thread function would end the whole process through std::terminate,
    // so all are caught here.
    try
    {
        task->result = filter->RunBasic(task->input, *task->params);
    }
    catch (...)
    {
        // A band that throws fails the run at the join.
        task->result.Release();
    }
}

// ---- Run ------------------------------------------------------------------------------------

CDIBPtr CImageFilter::Run(const CDIBPtr& input, CFilterParams& params)
{
    CDIBFactoryLock factory;
    if (input.IsNull() || !factory.IsValid())
        return CDIBPtr();
    CDIBPtr work = input;
    int inputFormat = input->GetPixelFormat();
    bool converted = false;
    // Without allowConvert an unsupported format goes to the filter as it is, and RunBasic has to
    // cope with it or fail.
    if (params.allowConvert && !IsFormatSupported(inputFormat))
    {
        work = ConvertToSupportedFormat(input);
        if (work.IsNull())
            return CDIBPtr();
        converted = true;
    }
    int threads = GetThreadCount();
    int overlap = GetOverlapRows(work->GetHeight(), params);
    int height = input->GetHeight();
    // Each overlapping band gives at least `overlap` rows of its own, so the view a
    // filter gets is at least twice its overlap tall (a 5 x 5 kernel on a short
    // picture split across many processors saw 4 rows and failed).
    if (overlap > 0 && !UsesRowRanges())
        threads = std::min(threads, std::max(1, height / overlap));
    // The thread count must be capped before this test. With 40 rows, overlap 12 and 16 processors
    // the cap gives 3 threads and the picture is split; with overlap 25 it gives 1, and the
    // picture runs whole.
    bool split = params.allowBands && CanRunInBands() && ShouldSplit(height, threads, overlap);
    CDIBPtr result;
    if (!split)
        result = RunSingle(work, params);
    else if (UsesRowRanges())
        result = RunRowRanges(work, params, threads);
    else
        result = RunBands(work, params, threads, overlap);
    // The result goes back to the input's format only if the input was converted on the way in;
    // otherwise the filter's own choice of output format stands.
    return converted ? ConvertBack(result, inputFormat) : result;
}

// Turns an exception into a null result and drops the object's hold on source, after which the
// cached getters find no source and return null.
CDIBPtr CImageFilter::RunSingle(const CDIBPtr& work, CFilterParams& params)
{
    try
    {
        return RunBasic(work, params);
    }
    catch (...)
    {
        source.Release();
        return CDIBPtr();
    }
}

// All threads read the whole picture and write their own rows into one output, so nothing is
// copied together at the end. What is returned is the picture the calling thread's RunBasic hands
// back, so a filter using row ranges must write into dest and return it.
CDIBPtr CImageFilter::RunRowRanges(const CDIBPtr& work, CFilterParams& params, int threads)
{
    CDIBFactoryLock factory;
    SIZE size = GetOutputSize(work, params);
    CDIBPtr output = factory->GetDIB(size.cx, size.cy, work->GetBitCount(), work->GetNumColors(), work->GetPalette(),
                                     nullptr, work->GetPixelFormat() == PF_GREY16);
    if (output.IsNull())
        return CDIBPtr();
    std::vector<FilterRowRange> ranges = PlanRowRanges(size.cy, threads);
    int n = threads - 1;
    // Works on a copy so that dest and the row limits do not stay behind in the caller's
    // parameters. dest is set before the workers' copies are made below, which is how they all
    // receive the same output.
    std::unique_ptr<CFilterParams> main(params.Clone());
    main->dest = output;
    BandRunControl control;
    // Sized once and not grown afterwards: each running thread holds a pointer to its element, and
    // a reallocation would leave it dangling.
    std::vector<FilterBandTask> tasks(n);
    std::vector<std::unique_ptr<CFilterParams>> clones;
    std::vector<std::thread> workers;
    for (int i = 0; i < n; ++i)
    {
        // The vector may move its unique_ptrs as it grows, but the parameter objects stay where
        // they are, so the raw pointers given to the tasks remain valid until after the joins.
        clones.emplace_back(main->Clone());
        CFilterParams* clone = clones.back().get();
        clone->firstRow = ranges[i].first;
        clone->lastRow = ranges[i].last;
        clone->progress = BandProgress;
        clone->progressData = &control;
        tasks[i].input = work;
        tasks[i].params = clone;
        tasks[i].typeCode = GetTypeCode();
        tasks[i].control = &control;
        // One entry is added whether or not the thread starts, so workers[i] keeps belonging to
        // tasks[i] and the join loop can index both.
        try
        {
            workers.emplace_back(FilterBandThreadProc, &tasks[i]);
        }
        catch (...)
        {
            workers.emplace_back(); // not started: its empty result fails the run
        }
    }
    main->firstRow = ranges[n].first;
    main->lastRow = ranges[n].last;
    // The calling thread does the last range while the workers run. It must go through RunSingle:
    // an exception passing this point would destroy threads that have not been joined, and that
    // ends the process.
    CDIBPtr mine = RunSingle(work, *main);
    // Set before the joins, so workers whose filter polls its progress callback can stop early
    // instead of finishing a run that is already lost.
    if (mine.IsNull())
        control.bandsContinue = 0;
    bool failed = mine.IsNull();
    // Goes through every worker even after a failure, since the tasks, clones and control on this
    // stack frame must outlive all threads.
    for (int i = 0; i < n; ++i)
    {
        if (workers[i].joinable())
            workers[i].join();
        failed = failed || tasks[i].result.IsNull();
        tasks[i].result.Release();
        tasks[i].input.Release();
    }
    if (failed)
        return CDIBPtr();
    return mine;
}

// Each thread filters its own view and produces a separate picture; the rows that had full
// surroundings are then copied into one output. Extra memory is therefore needed for the band
// results as well as the output.
CDIBPtr CImageFilter::RunBands(const CDIBPtr& work, CFilterParams& params, int threads, int overlap)
{
    CDIBFactoryLock factory;
    int height = work->GetHeight();
    std::vector<FilterBandLayout> bands = PlanBands(height, threads, overlap);
    int n = threads - 1;
    DWORD stride = work->GetStride();
    BOOL grey16 = work->GetPixelFormat() == PF_GREY16;
    std::vector<CDIBPtr> views;
    for (const FilterBandLayout& b : bands)
    {
        CDIBPtr view = factory->CreateBandView(work->GetWidth(), b.viewHeight, work->GetBitCount(),
                                               work->GetNumColors(), work->GetPalette(), grey16, work,
                                               static_cast<SIZE_T>(b.viewStart) * stride);
        // All views are made before the first thread starts, so returning here leaves nothing to
        // join.
        if (view.IsNull())
            return CDIBPtr();
        views.push_back(view);
    }
    BandRunControl control;
    std::vector<FilterBandTask> tasks(n);
    std::vector<std::unique_ptr<CFilterParams>> clones;
    std::vector<std::thread> workers;
    for (int i = 0; i < n; ++i)
    {
        clones.emplace_back(params.Clone());
        // Only the workers' copies get BandProgress. The calling thread runs the last band with
        // the caller's own parameters, so the caller sees the progress of that band alone.
        clones.back()->progress = BandProgress;
        clones.back()->progressData = &control;
        tasks[i].input = views[i];
        tasks[i].params = clones.back().get();
        tasks[i].typeCode = GetTypeCode();
        tasks[i].control = &control;
        try
        {
            workers.emplace_back(FilterBandThreadProc, &tasks[i]);
        }
        catch (...)
        {
            workers.emplace_back();
        }
    }
    CDIBPtr mine = RunSingle(views[n], params);
    if (mine.IsNull())
        control.bandsContinue = 0;
    bool failed = mine.IsNull();
    for (int i = 0; i < n; ++i)
    {
        if (workers[i].joinable())
            workers[i].join();
        failed = failed || tasks[i].result.IsNull();
    }
    // Every band result must have its view's height and one shape.
    for (int i = 0; i <= n && !failed; ++i)
    {
        // The copy below relies on these checks: a result shorter than its view would be read past
        // its end, and another width or pixel size would not fit the output's rows.
        const CDIBPtr& r = i < n ? tasks[i].result : mine;
        failed = r->GetHeight() != bands[i].viewHeight || r->GetWidth() != mine->GetWidth() ||
                 r->GetBitCount() != mine->GetBitCount();
    }
    CDIBPtr output;
    if (!failed)
        output = factory->GetDIB(mine->GetWidth(), height, mine->GetBitCount(), mine->GetNumColors(),
                                 mine->GetPalette(), nullptr, mine->GetPixelFormat() == PF_GREY16);
    if (!output.IsNull())
    {
        DWORD outStride = output->GetStride();
        for (int i = 0; i <= n; ++i)
        {
            const CDIBPtr& r = i < n ? tasks[i].result : mine;
            const FilterBandLayout& b = bands[i];
            // Drops the overlap rows above the band and copies only its own rows; the overlap
            // below is left out by the row count. For 103 rows, 4 threads and overlap 5, band 1
            // copies 25 rows from row 5 of its result to row 25 of the output.
            std::memcpy(output->GetScanLine(0) + static_cast<size_t>(b.outputStart) * outStride,
                        r->GetBits() + static_cast<size_t>(b.skip) * r->GetStride(),
                        static_cast<size_t>(b.outputRows) * outStride);
        }
    }
    for (FilterBandTask& t : tasks)
    {
        t.result.Release();
        t.input.Release();
    }
    return output;
}

// ---- caches ------------------------------------------------------------------------------------

CImageFilter::SourceShape CImageFilter::ShapeOf(const CDIBPtr& picture)
{
    // A null picture gives the default shape. Two pictures of equal size and format have equal
    // shapes even when their pixels differ.
    if (picture.IsNull())
        return SourceShape{};
    return SourceShape{picture->GetWidth(), picture->GetHeight(), picture->GetBitCount(), picture->GetPixelFormat()};
}

// Without a source nothing matches, so a kept picture is not handed out once source has been
// released.
bool CImageFilter::FromSource(const CDIBPtr& kept, const SourceShape& shape) const
{
    return !kept.IsNull() && !source.IsNull() && shape == ShapeOf(source);
}

// Where a cache is tested through its picture or pointer, emptying that is enough to make the next
// lookup miss; the stored settings and shapes may stay.
void CImageFilter::ResetCaches()
{
    gaussianCache.Release();
    gaussianKey[0] = kNoKey;
    hslTable.reset();
    convolveCache.Release();
    convolveKey.clear();
    hslCache.Release();
    hslKey[0] = hslKey[1] = hslKey[2] = kNoKey;
    sobelCache.Release();
    cloudsCache.result.Release();
    radialWavesCache.result.Release();
    radialBlurCache.result.Release();
    zoomBlurCache.result.Release();
    crayonCache.Release();
    dauberCache.result.Release();
    pixelateCache.result.Release();
    oldCache.result.Release();
    glowingEdgesCache.result.Release();
    rippleCache.result.Release();
    projectionCache.reset();
    projectionAngle = kNoKey;
    // Swapping with an empty vector gives the memory back, while clear() would keep the capacity,
    // and this table can be large.
    std::vector<float>().swap(distanceTable);
    distanceSide = 0;
    lowContrastCache.Release();
}

// Returns the kept picture when the source's shape and the Settings() of both parameter sets
// agree; otherwise runs a fresh Filter on source. The old picture is released first, so a failed
// run leaves the cache empty and the next call tries again.
template <class Filter, class Params>
CDIBPtr CImageFilter::GetOrRun(CParamsResultCache<Params>& cache, const Params& params)
{
    if (FromSource(cache.result, cache.shape) && cache.stored.Settings() == params.Settings())
        return cache.result;
    cache.result.Release();
    if (source.IsNull())
        return CDIBPtr();
    Params run(params);
    run.dest.Release(); // the kept picture is the sub-filter's own
    // Row limits set for a split run of the outer filter must not reach the sub-filter, because
    // the kept picture has to cover the whole source.
    run.firstRow = run.lastRow = 0;
    Filter filter;
    CDIBPtr result = filter.Run(source, run);
    cache.result = result;
    if (!result.IsNull())
    {
        cache.stored = params;
        // Keeping dest would hold the caller's output picture in memory for as long as the cache
        // lives.
        cache.stored.dest.Release();
        cache.shape = ShapeOf(source);
    }
    return result;
}

// This getter and those down to GetRipple name only the filter class; Params is deduced from both
// arguments, so pairing a cache with another filter's parameters does not compile.
CDIBPtr CImageFilter::GetClouds(const CCloudParams& p)
{
    return GetOrRun<CClouds>(cloudsCache, p);
}
CDIBPtr CImageFilter::GetRadialWaves(const CRadialWavesParams& p)
{
    return GetOrRun<CRadialWaves>(radialWavesCache, p);
}
CDIBPtr CImageFilter::GetRadialBlur(const CRadialBlurParams& p)
{
    return GetOrRun<CRadialBlur>(radialBlurCache, p);
}
CDIBPtr CImageFilter::GetZoomBlur(const CZoomBlurParams& p)
{
    return GetOrRun<CZoomBlur>(zoomBlurCache, p);
}
CDIBPtr CImageFilter::GetDauber(const CDauberParams& p)
{
    return GetOrRun<CDauber>(dauberCache, p);
}
CDIBPtr CImageFilter::GetPixelate(const CPixelateParams& p)
{
    return GetOrRun<CPixelate>(pixelateCache, p);
}
CDIBPtr CImageFilter::GetOld(const COldParams& p)
{
    return GetOrRun<COld>(oldCache, p);
}
CDIBPtr CImageFilter::GetGlowingEdges(const CGlowingEdgesParams& p)
{
    return GetOrRun<CGlowingEdges>(glowingEdgesCache, p);
}
CDIBPtr CImageFilter::GetRipple(const CRippleParams& p)
{
    return GetOrRun<CRipple>(rippleCache, p);
}

// The curve is fixed, so the source's size and format are the whole key.
CDIBPtr CImageFilter::LowContrastCached(IP_ProgressCallback progress, void* data)
{
    if (source.IsNull())
        return CDIBPtr();
    if (!lowContrastCache.IsNull() && lowContrastCache->GetWidth() == source->GetWidth() &&
        lowContrastCache->GetHeight() == source->GetHeight() &&
        lowContrastCache->GetPixelFormat() == source->GetPixelFormat())
        return lowContrastCache;
    // The curve needs one entry per channel value: 65536 for 64-bit pictures with 16-bit channels,
    // otherwise 256.
    const int n = source->GetBitCount() == 64 ? 65536 : 256;
    const int low = static_cast<int>(0.4 * n), high = static_cast<int>(0.6 * n);
    std::vector<int> master(n), identity(n);
    for (int i = 0; i < n; ++i)
    {
        // Squeezes the full range into its middle fifth. With n = 256, low is 102 and high 153, so
        // 0 maps to 102, 128 to 127 and 255 to 153.
        master[i] = static_cast<int>(0.4 * n + double(i) * (high - low) / n);
        identity[i] = i;
    }
    CCurves filter;
    CCurvesParams p;
    // The parameters hold plain pointers into these vectors, which must stay alive and unresized
    // until Run returns.
    p.masterCurve = master.data();
    p.redCurve = p.greenCurve = p.blueCurve = identity.data();
    p.progress = progress;
    p.progressData = data;
    CDIBPtr result = filter.Run(source, p);
    if (!result.IsNull())
        lowContrastCache = result;
    return result;
}

bool CImageFilter::HasGaussianBlur(int radius, int width, int height, int bitCount) const
{
    // Keyed by the source's shape as well as the radius: a kept blur of
    // another size would be read past its end.
    return !gaussianCache.IsNull() && gaussianKey[0] == radius && gaussianKey[1] == width &&
           gaussianKey[2] == height && gaussianKey[3] == bitCount;
}

// Tells whether GetGaussianBlur would answer at once for source; it starts no blur itself.
bool CImageFilter::HasGaussianBlur(int radius) const
{
    return !source.IsNull() &&
           HasGaussianBlur(radius, source->GetWidth(), source->GetHeight(), source->GetBitCount());
}

CDIBPtr CImageFilter::GetGaussianBlur(int radius, IP_ProgressCallback progress, void* data, double start,
                                      double end, const CDIBPtr& blurSource)
{
    // A given blurSource takes the place of source for both the lookup and the blur.
    const CDIBPtr& from = blurSource.IsNull() ? source : blurSource;
    if (from.IsNull())
        return CDIBPtr();
    if (HasGaussianBlur(radius, from->GetWidth(), from->GetHeight(), from->GetBitCount()))
        return gaussianCache;
    gaussianCache.Release();
    gaussianKey[0] = kNoKey;
    CGaussianBlur filter;
    CGaussianBlurParams p;
    p.radius = radius;
    p.progress = progress;
    p.progressData = data;
    p.progressStart = start;
    p.progressEnd = end;
    CDIBPtr result = filter.Run(from, p);
    if (!result.IsNull())
    {
        // The key is written only together with a valid picture; after a failed blur it stays at
        // kNoKey.
        gaussianCache = result;
        gaussianKey[0] = radius;
        gaussianKey[1] = from->GetWidth();
        gaussianKey[2] = from->GetHeight();
        gaussianKey[3] = from->GetBitCount();
    }
    return result;
}

// For filters run with default settings, where the source's shape alone decides a match. The shape
// is stored even when the run fails, which does no harm because FromSource rejects a null picture.
// A cache hit does not call progress.
template <class Filter, class Params>
CDIBPtr CImageFilter::RunOnce(CDIBPtr& kept, SourceShape& shape, IP_ProgressCallback progress, void* data)
{
    if (source.IsNull())
        return CDIBPtr();
    if (FromSource(kept, shape))
        return kept;
    Filter filter;
    Params p;
    p.progress = progress;
    p.progressData = data;
    kept = filter.Run(source, p);
    shape = ShapeOf(source);
    return kept;
}

CDIBPtr CImageFilter::GetSobel(IP_ProgressCallback progress, void* data)
{
    return RunOnce<CSobel, CSobelParams>(sobelCache, sobelShape, progress, data);
}

CDIBPtr CImageFilter::GetCrayonDrawing(IP_ProgressCallback progress, void* data)
{
    return RunOnce<CCrayonDrawing, CCrayonDrawingParams>(crayonCache, crayonShape, progress, data);
}

// Writes three floats per pixel. 24-bit pixels lie in memory as blue, green, red, so pixel 2
// passes bytes 8, 7 and 6. Any other depth is read as four 16-bit words with the fourth ignored,
// so callers must let only 24 and 64 bits through.
void CImageFilter::HSLRow(const BYTE* row, int bits, int width, float* out)
{
    for (int x = 0; x < width; ++x, out += 3)
    {
        if (bits == 24)
            RGBToHSL(row[3 * x + 2], row[3 * x + 1], row[3 * x], out, out + 1, out + 2);
        else
        {
            WORD s[4];
            // Copying the eight bytes avoids reading words through a byte pointer that may not be
            // aligned for them.
            std::memcpy(s, row + 8 * x, 8);
            RGB16ToHSL(s[0], s[1], s[2], out, out + 1, out + 2);
        }
    }
}

const float* CImageFilter::KeptHSLTable() const
{
    return hslTable && !source.IsNull() && hslTableShape == ShapeOf(source) ? hslTable.get() : nullptr;
}

// The table holds width * 3 floats per row without padding and belongs to this object; the pointer
// is good until the table is reset or rebuilt. Null covers an unsupported depth, too large a
// picture, lack of memory and a cancelled run.
const float* CImageFilter::GetHSLTable(IP_ProgressCallback progress, void* data)
{
    if (const float* kept = KeptHSLTable())
        return kept;
    hslTable.reset();
    if (source.IsNull() || !source->GetBits())
        return nullptr;
    int bits = source->GetBitCount();
    if (bits != 24 && bits != 64)
        return nullptr;
    int width = source->GetWidth(), height = source->GetHeight();
    // Twelve bytes a pixel: a table past the 32-bit byte count is refused.
    constexpr long long kMostPixels = 357913942;
    // The largest picture accepted has 357913941 pixels, or 4294967292 bytes, just below 2^32. The
    // product is widened first so that it cannot overflow here; once this has passed, the int
    // product further down fits too.
    if ((long long)width * height >= kMostPixels)
        return nullptr;
    // Every float is written below: a cleared buffer would cost a serial pass over it.
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[static_cast<size_t>(width) * height * 3]);
    if (!buffer)
        return nullptr;
    std::atomic<int> rowsDone{0}, stop{0};
    bool reported = false; // by the calling thread only
    const CDIB& pic = *source;
    constexpr int kRowsARun = 8; // runs of rows to whichever thread is free
    kernels::ParallelForDynamic(0, height, height * width < 65536 ? 1 : 0, kRowsARun, [&](int y, int thread) {
        // The parallel loop cannot be left early, so after a stop the remaining rows simply return
        // without work.
        if (stop.load(std::memory_order_relaxed))
            return;
        HSLRow(pic.GetScanLine(y), bits, width, buffer.get() + static_cast<size_t>(y) * width * 3);
        // Rows finish in no fixed order, so progress reports how many are done and not which row
        // this is. Only thread 0 calls the callback, which keeps it from being entered by several
        // threads at once.
        int done = rowsDone.fetch_add(1) + 1;
        if (thread == 0 && progress)
        {
            reported = true;
            if (!progress(data, done, height))
                stop = 1;
        }
    });
    // The workers may have taken every run: the caller still hears once.
    if (!reported && progress && !progress(data, rowsDone.load(), height))
        stop = 1;
    // A stopped run leaves rows unwritten, so the buffer is dropped; only a complete table is
    // kept.
    if (stop)
        return nullptr;
    hslTable = std::move(buffer);
    hslTableShape = ShapeOf(source);
    return hslTable.get();
}

CDIBPtr CImageFilter::GetHSLAdjusted(int hue, int saturation, int lightness, IP_ProgressCallback progress,
                                     void* data)
{
    int key[3] = {hue, saturation, lightness};
    if (FromSource(hslCache, hslShape) && std::memcmp(key, hslKey, sizeof(key)) == 0)
        return hslCache;
    // Picture and key are cleared before the run, so a failure cannot leave an old picture to be
    // found later.
    hslCache.Release();
    hslKey[0] = hslKey[1] = hslKey[2] = kNoKey;
    if (source.IsNull())
        return CDIBPtr();
    CHSL filter;
    CHSLParams p;
    p.hueShift = hue;
    p.saturationShift = saturation;
    p.lightnessShift = lightness;
    p.progress = progress;
    p.progressData = data;
    CDIBPtr result = filter.Run(source, p);
    if (!result.IsNull())
    {
        hslCache = result;
        std::memcpy(hslKey, key, sizeof(key));
        hslShape = ShapeOf(source);
    }
    return result;
}

CDIBPtr CImageFilter::GetConvolved(const ConvolutionKernel& kernel, IP_ProgressCallback progress, void* data)
{
    constexpr int kLargestKernel = 7;
    // Bounds the number of weights read to 7 * 7 = 49, and turns a negative size into 0, which is
    // refused below.
    const int size = std::clamp(kernel.size, 0, kLargestKernel);
    // The key carries the weights themselves, so editing one in place causes a new run. A 3 x 3
    // kernel gives 3 + 9 = 12 numbers.
    std::vector<int> key = {kernel.size, kernel.divisor, kernel.offset};
    key.insert(key.end(), kernel.kernel, kernel.kernel + size * size);
    if (FromSource(convolveCache, convolveShape) && key == convolveKey)
        return convolveCache;
    convolveCache.Release();
    convolveKey.clear();
    if (source.IsNull() || size < 1)
        return CDIBPtr();
    ConvolutionKernel weights = kernel; // the record the run points into
    CConvolve filter;
    CConvolveParams p;
    p.kernel = weights.kernel;
    p.kernelSize = size;
    p.divisor = kernel.divisor;
    p.offset = kernel.offset;
    p.progress = progress;
    p.progressData = data;
    CDIBPtr result = filter.Run(source, p);
    // The kept picture is always 8-bit grey, whatever the source's format. If this conversion
    // fails, nothing is cached.
    if (!result.IsNull())
        result = IP_ConvertDIB(result, PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (!result.IsNull())
    {
        convolveCache = result;
        convolveKey = std::move(key);
        convolveShape = ShapeOf(source);
    }
    return result;
}

// Null is returned only when memory runs out. Without a source, or when Build fails, the caller
// gets an object that was not built, and the angle stays unset so that the next call tries again.
// The pointer lasts until a call that has to rebuild.
const AngledProjection* CImageFilter::GetProjection(int angle, IP_ProgressCallback, void*)
{
    if (projectionCache && projectionAngle == angle && !source.IsNull() && projectionShape == ShapeOf(source))
        return projectionCache.get();
    projectionCache.reset(new (std::nothrow) AngledProjection(nullptr, nullptr, 0.0, 1.0));
    projectionAngle = kNoKey;
    if (!projectionCache)
        return nullptr;
    if (!source.IsNull() && projectionCache->Build(source->GetWidth(), source->GetHeight(), angle,
                                                   source->GetInfoHeader(), source->GetBits()))
    {
        projectionAngle = angle;
        projectionShape = ShapeOf(source);
    }
    return projectionCache.get();
}

// Row i, column j holds the square root of i * i + j * j, so distances can be looked up instead of
// computed: row 3, column 4 gives 5. The result points at distanceSide floats and is valid until
// the table is rebuilt or reset.
const float* CImageFilter::GetDistanceTable(int row, IP_ProgressCallback progress, void* data)
{
    const bool kept = !distanceTable.empty() && !source.IsNull() && distanceShape == ShapeOf(source);
    if (!kept)
    {
        std::vector<float>().swap(distanceTable);
        distanceSide = 0;
        if (source.IsNull())
            return nullptr;
        double w = source->GetWidth(), h = source->GetHeight();
        // The side reaches the picture's diagonal: 30 x 40 has a diagonal of 50, giving 51 entries
        // a side for distances 0 to 50, and 2601 floats in all.
        int n = static_cast<int>(std::floor(std::sqrt(w * w + h * h))) + 1;
        std::vector<float> table;
        try
        {
            table.resize(static_cast<size_t>(n) * n);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
                table[static_cast<size_t>(i) * n + j] = static_cast<float>(std::sqrt(double(i) * i + double(j) * j));
            if (progress && !progress(data, i + 1, n))
                return nullptr;
        }
        // The table is filled in a local vector and moved in only when complete, so a cancelled
        // build leaves the cache empty.
        distanceTable.swap(table);
        distanceSide = n;
        distanceShape = ShapeOf(source);
    }
    // Checked on kept tables as well as new ones; a row outside the side has no data and gives
    // null.
    if (row < 0 || row >= distanceSide)
        return nullptr;
    return distanceTable.data() + static_cast<size_t>(row) * distanceSide;
}
