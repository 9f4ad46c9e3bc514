/*
 * Develops a picture from a parameter set: demosaicking and colour conversion for RAW, then
 * tuning, geometry, sharpening and noise removal. The caller hands over a state with
 * InvalidateCaches, then runs the processor; RunBasic compares the parameters with those of the
 * last run, drops the cached pictures they make stale, and branches on the state's mode. The mode
 * methods chain the same Apply steps and differ in what they keep between runs. Lighting maps,
 * curves and tuning tables are shared members, so a processor serves one run at a time.
 */
#include "Common/imaging/develop/DevelopProcessor.h"

#include "Common/imaging/HSLConversion.h"

#include "Common/foundation/Timing.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/DevelopStep.h"
#include "Common/imaging/DistortionCorrection.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Common/imaging/PerspectiveCorrection.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/UnsharpMask.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/LegacyDevelopSettings.h"
#include "Common/imaging/src/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// Indexed by the cache constants, so the order here must follow theirs. An empty entry makes Store
// leave the picture's label alone.
const char16_t* const kCacheLabels[kDevelopCacheCount] = {
    u"DevelopMode.TuneHQDCacheFullRes", u"DevelopMode.TuneHQDemosaikedCache", u"DevelopMode.GeometryCache",
    u"DevelopMode.GeometryLDCache",     u"DevelopMode.DetailCacheViewRes",    u"",
    u""};

bool SameSize(const SIZE& a, const SIZE& b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

// A null picture counts as 0 x 0, the same value ClearCaches puts in the remembered sizes, so a
// missing picture after a clear is not taken for a change of size.
SIZE SizeOf(const CDIBPtr& p)
{
    return p.IsNull() ? SIZE{0, 0} : SIZE{p->GetWidth(), p->GetHeight()};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An inverted rectangle is empty too. Several methods use an empty region to mean the whole
// picture: ApplyDetail is called with four zeros for that, and RunTune and RunDetail replace an
// empty state region by the view's rectangle.
bool EmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}


// The weights of a multi-step run mapped into the caller's window.
struct StepWindow
{
    // The caller must add a step's weight to done after the step, because Apply leaves it as it
    // is. With a window of 0 to 1, total 10 and done 3, a step of weight 1 gets 0.3 to 0.4.
    double start, end, total, done = 0;
    void Apply(CFilterParams& p, double weight) const
    {
        p.progressStart = ProgressAt(start, end, done, total);
        p.progressEnd = ProgressAfter(start, end, done, weight, total);
    }
};

CDIBPtr NewPicture(int w, int h, int bits)
{
    CDIBFactoryLock factory;
    return factory->GetDIB(w, h, bits, 0, nullptr, nullptr, FALSE);
}

CDIBPtr Duplicate(const CDIBPtr& p)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(p);
}

CDIBPtr CropTo(const CDIBPtr& p, const RECT& r, const CFilterParams& params)
{
    // Right and bottom are clamped against the already clamped left and top, so the rectangle
    // cannot turn inside out. If it covers the whole picture, the same picture comes back without
    // a copy, and a caller that writes into the result would then change its source. An empty
    // rectangle gives null.
    RECT c = r;
    c.left = std::clamp<LONG>(c.left, 0, p->GetWidth());
    c.right = std::clamp<LONG>(c.right, c.left, p->GetWidth());
    c.top = std::clamp<LONG>(c.top, 0, p->GetHeight());
    c.bottom = std::clamp<LONG>(c.bottom, c.top, p->GetHeight());
    if (c.left == 0 && c.top == 0 && c.right == p->GetWidth() && c.bottom == p->GetHeight())
        return p;
    if (EmptyRect(c))
        return CDIBPtr();
    return IP_CropDIB(p, c, params.progress, params.progressData, params.progressStart, params.progressEnd);
}

// A 64-bit picture reduced to w x h by area averages of its four samples.
CDIBPtr AreaAverage(const CDIBPtr& full, int vw, int vh)
{
    CDIBPtr scaled = NewPicture(vw, vh, 64);
    if (scaled.IsNull())
        return scaled;
    const int fw = full->GetWidth(), fh = full->GetHeight();
    kernels::ParallelFor(0, vh, 0, [&](int y, int) {
        // The source rows for one output row. With 10 source rows and 4 output rows, row 1
        // averages rows 2 to 4. Taking at least one row keeps the divisor above zero when the
        // target is larger than the source, and the 64-bit product keeps row times height from
        // overflowing.
        const int y0 = int((long long)y * fh / vh), y1 = std::max(y0 + 1, int((long long)(y + 1) * fh / vh));
        uint16_t* out = reinterpret_cast<uint16_t*>(scaled->GetScanLine(y));
        for (int x = 0; x < vw; ++x)
        {
            const int x0 = int((long long)x * fw / vw), x1 = std::max(x0 + 1, int((long long)(x + 1) * fw / vw));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
            {
                const uint16_t* row = reinterpret_cast<const uint16_t*>(full->GetScanLine(yy));
                for (int xx = x0; xx < x1; ++xx)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += row[xx * 4 + k];
            }
            // Adding half the sample count before dividing rounds to the nearest value instead of
            // down.
            const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            for (int k = 0; k < 4; ++k)
                out[x * 4 + k] = uint16_t((sum[k] + n / 2) / n);
        }
    });
    return scaled;
}

// The crop rectangle of a width x height picture (rounded fractions).
RECT CropRect(const CDevelopParams& p, int width, int height)
{
    RECT r;
    // Position and extent are rounded separately: with width 1000 and a crop from 0.1 to 0.9, left
    // is 100 and right is 100 + 800. The limits then keep the rectangle inside the picture, and
    // the last two lines turn reversed fractions into an empty rectangle, not a negative one.
    r.left = std::max(0L, std::lround(width * p.cropLeft));
    r.top = std::max(0L, std::lround(height * p.cropTop));
    r.right = std::min<long>(width, r.left + std::lround(width * (p.cropRight - p.cropLeft)));
    r.bottom = std::min<long>(height, r.top + std::lround(height * (p.cropBottom - p.cropTop)));
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}
} // namespace

// Finds how large an input must be so that its developed output fills the wanted rw x rh. The
// percentage of the full size is tried downwards from 100 until the output fits, and the next
// larger one is returned so that the result is slightly too big, not too small. For a full size of
// 4000 x 3000 with a quarter turn and a target of 600 x 800, 20 percent fits and 840 x 630 is
// returned.
SIZE CDevelopProcessor::InputSizeNeeded(int rw, int rh, int fw, int fh, const CDevelopParams& p,
                                        const CDevelopState& s)
{
    if (!IsGeometryNeeded(p, s))
        return SIZE{rw, rh};
    if (fw <= rw && fh <= rh)
        return SIZE{fw, fh};
    const auto candidate = [&](int k) { return SIZE{fw * k / 100, fh * k / 100}; };
    for (int k = 100; k >= 2; --k)
    {
        const SIZE c = candidate(k);
        const SIZE d = CalcDevelopOutputSize(c.cx, c.cy, DevelopModeStandard, p, s);
        if (d.cx <= rw && d.cy <= rh)
            return candidate(std::min(100, k + 1));
    }
    // Reached when even 2 percent gives an output larger than the target; the smallest candidate
    // the loop could have returned is used.
    return candidate(3);
}

// ---- the processor --------------------------------------------------------------------

CDevelopProcessor::CDevelopProcessor()
{
    supportedFormats = {PF_RGB24, PF_RGB48, PF_GREY8, PF_GREY16};
    // The allocation gives null on failure instead of throwing. The tuning passes test this
    // pointer before they use tone curves, so a failed allocation turns the curves off and the
    // rest still runs.
    toneCurveTable.reset(new (std::nothrow) int[size_t(3) * kChannelEntries]);
    lightCurve.SetPerceptual(1);
}

CDevelopProcessor::~CDevelopProcessor() = default;

void CDevelopProcessor::Store(int which, const CDIBPtr& picture)
{
    caches[which] = picture;
    if (!picture.IsNull() && kCacheLabels[which][0])
        caches[which]->Label() = kCacheLabels[which];
}

void CDevelopProcessor::SetCache(int which, const CDIBPtr& picture)
{
    if (which < 0 || which >= kDevelopCacheCount)
        return;
    // The detail view has a validity flag beside its picture, and RunDetail tests both. Setting
    // the flag here keeps the two in step when a caller supplies or removes that picture.
    Store(which, picture);
    if (which == CacheDetailView)
        detailCacheValid = picture.IsNull() ? 0 : 1;
}

void CDevelopProcessor::ApplyParameterChange(const CDIBPtr& input, const CDevelopParams& p)
{
    // The caches must be compared against the old parameters before these are overwritten.
    // Afterwards a run with the same parameters and input size finds no difference and keeps what
    // is left. The destination picture is released from the stored copy so that the processor does
    // not keep it alive between runs.
    InvalidateForParams(input, p);
    params = p;
    params.dest.Release();
    paramsValid = true;
}

bool CDevelopProcessor::IsMosaicSource() const
{
    // Gates the routes that demosaick state.source at high quality. A mosaic with other than three
    // colours fails the test, and the interactive modes then use the ordinary tuning of the view
    // picture.
    return state.isRaw && (state.rawReady || state.rawMosaic) && state.rawDecodeRecord.mosaicPattern != 0 &&
           state.rawDecodeRecord.colorCount == 3 && !state.source.IsNull();
}

CDIBPtr CDevelopProcessor::To8Bit(const CDIBPtr& picture)
{
    // Pictures of 24 bits or less, and null, come back as they are, so the result may be the very
    // picture passed in. Callers compare it with their input to decide whether later steps may
    // write into it.
    if (picture.IsNull() || picture->GetBitCount() <= 24)
        return picture;
    return IP_ConvertDIB(picture, picture->GetBitCount() == 16 ? PF_GREY8 : PF_RGB24, nullptr, nullptr, nullptr, 0);
}

void CDevelopProcessor::ClearCaches()
{
    for (CDIBPtr& c : caches)
        c.Release();
    ResetLightingPictures();
    // Besides the pictures, the remembered sizes and parameters go. With paramsValid false the
    // next InvalidateForParams treats the settings as changed, whatever they are. The state is
    // kept, so the processor can run again without a new InvalidateCaches call.
    rememberedInputSize = rememberedSourceSize = rememberedLightingSize = SIZE{0, 0};
    params = CDevelopParams();
    paramsValid = false;
    toneCurveBuilt = false;
    detailCacheValid = 0;
}

void CDevelopProcessor::DropFullResCache()
{
    // Both slots may hold the same picture. The comparison has to come before the full-resolution
    // slot is emptied, or the shared picture would stay reachable through the other slot.
    if (caches[CacheTuneDemosaiked] == caches[CacheFullResTune])
        Drop(CacheTuneDemosaiked);
    Drop(CacheFullResTune);
}

// Takes over a new state and drops what the switch makes useless: caches that belong to another
// mode, pictures made for another region, and lighting maps when the frame they were made in may
// differ. The old state is needed for these comparisons, so it is replaced in the last line. This
// is also how a fresh processor gets its state, so it must be called before the first run.
void CDevelopProcessor::InvalidateCaches(const CDevelopState& next)
{
    const int mode = next.mode;
    if (mode != DevelopModeTune)
        Drop(CacheTuneDemosaiked);
    if (mode != DevelopModeDetail)
    {
        Drop(CacheDetailView);
        Drop(CacheDetailPreview);
        detailCacheValid = 0;
    }
    if (mode != DevelopModeGeometry)
    {
        Drop(CacheGeometry);
        Drop(CacheGeometryLens);
    }
    if (mode != DevelopModeRepair)
        Drop(CacheRepair);
    if (mode != DevelopModeTune && mode != DevelopModeDetail)
        Drop(CacheFullResTune);
    // PerformLCEPreprocessing recognises held maps by their size alone. Maps from the other side
    // of a switch into or out of geometry mode could have a fitting size and be reused for the
    // wrong frame, so they are released here.
    if ((mode == DevelopModeGeometry || state.mode == DevelopModeGeometry) && mode != state.mode)
        ResetLightingPictures();
    const SIZE previousSource = SizeOf(state.viewSource);
    if (!SameSize(previousSource, rememberedSourceSize))
    {
        ResetLightingPictures();
        rememberedSourceSize = previousSource;
    }
    if (!SameRect(next.region, state.region))
    {
        Drop(CacheTuneDemosaiked);
        Drop(CacheDetailView);
        detailCacheValid = 0;
    }
    if (next.statisticsBeforeCurve && !state.statisticsBeforeCurve)
        Drop(CacheTuneDemosaiked);
    // The modes store tuned pictures after their reduction to 8 bits. When 16 bits per channel are
    // wanted from now on and the source has them, those pictures lack the precision, so everything
    // is built again.
    if (!next.output8Bit && state.output8Bit && !next.source.IsNull() && next.source->GetBitCount() == 64)
        ClearCaches();
    state = next;
}

// Drops the caches that the new parameters or input size make stale, by comparing with what the
// previous run left in params. Each cache depends on the steps that went into it, so the
// conditions follow the processing chain: a setting applied after a cache was filled leaves that
// cache alone. A new setting must be added to the condition of the caches it is baked into, or old
// pictures will be shown.
void CDevelopProcessor::InvalidateForParams(const CDIBPtr& input, const CDevelopParams& p)
{
    const SIZE inputSize = SizeOf(input);
    const SIZE lightingSize = state.lightingSource.IsNull() ? inputSize : SizeOf(state.lightingSource);
    const bool sizeChanged = !SameSize(inputSize, rememberedInputSize);
    const bool lightingSizeChanged = !SameSize(lightingSize, rememberedLightingSize);
    const CDevelopParams& old = params;
    const bool tuningChanged = !paramsValid || !TuningSettingsEqual(old, p);
    const bool detailChanged = !paramsValid || !DetailSettingsEqual(old, p);
    const bool geometryChanged = !paramsValid || !GeometrySettingsEqual(old, p);
    if (sizeChanged || detailChanged || geometryChanged)
        Drop(CacheTuneDemosaiked);
    if (lightingSizeChanged || geometryChanged)
        Drop(CacheFullResTune);
    // These settings are applied while sensor values are converted to colours, and the demosaicked
    // cache holds the result of that conversion. Tone curves, saturation and lighting come later,
    // so changing them keeps the cache and spares another demosaicking.
    if (!paramsValid || old.exposureActive != p.exposureActive || old.exposureExposure != p.exposureExposure ||
        old.exposureFillLight != p.exposureFillLight || old.exposureHighlightRecovery != p.exposureHighlightRecovery ||
        !old.IsSameWhiteBalance(p) || !old.IsSameCameraCurves(p) || !old.IsSameColorProfile(p))
    {
        Drop(CacheTuneDemosaiked);
        Drop(CacheFullResTune);
    }
    if (tuningChanged || geometryChanged)
    {
        Drop(CacheDetailView);
        Drop(CacheDetailPreview);
        detailCacheValid = 0;
    }
    if (sizeChanged)
    {
        Drop(CacheDetailView);
        detailCacheValid = 0;
    }
    // CacheGeometry holds the picture before geometry and CacheGeometryLens the one after turn and
    // lens correction. Straightening, perspective and crop are applied after both, so changing
    // them keeps both caches; this is what makes dragging such a setting cheap.
    if (sizeChanged || tuningChanged || detailChanged || !paramsValid || old.rotationActive != p.rotationActive ||
        old.rotationRotate90 != p.rotationRotate90)
    {
        Drop(CacheGeometry);
        Drop(CacheGeometryLens);
    }
    if (!paramsValid || !old.IsSameLensDistortion(p))
        Drop(CacheGeometryLens);
    if (sizeChanged || tuningChanged || detailChanged || geometryChanged)
        Drop(CacheRepair);
    // The maps come from a picture developed with default settings, so tuning changes do not
    // affect them. A new size or geometry does, because they are looked up pixel by pixel.
    if (lightingSizeChanged || geometryChanged)
        ResetLightingPictures();
    rememberedInputSize = inputSize;
    rememberedLightingSize = lightingSize;
}

CDIBPtr CDevelopProcessor::RunBasic(const CDIBPtr& input, CFilterParams& base)
{
    DeltaTimer timer(u"CDevelopProcessor::RunBasic");
    CDevelopParams& p = static_cast<CDevelopParams&>(base);
    // Invalidation comes first, so that a full-resolution picture supplied in the state is stored
    // afterwards and survives the comparison with the old parameters.
    InvalidateForParams(input, p);
    if (!state.cachedFullRes.IsNull())
        Store(CacheFullResTune, state.cachedFullRes);
    // The status starts as failed and the mode methods raise it when they succeed. An early return
    // with a null picture therefore reports failure without further code, as do a null input and
    // an unknown mode.
    status = DevelopStatusFailed;
    CDIBPtr result;
    if (!input.IsNull())
    {
        switch (state.mode)
        {
        case DevelopModeStandard: result = RunStandard(input, p); break;
        case DevelopModeTune: result = RunTune(input, p); break;
        case DevelopModeDetail: result = RunDetail(input, p); break;
        case DevelopModeGeometry: result = RunGeometryMode(input, p); break;
        case DevelopModeRepair: result = RunRepair(input, p); break;
        default: break;
        }
    }
    // The parameters are remembered even when the run failed, since the caches were already
    // adjusted to them. The next run then compares against this set.
    params = p;
    params.dest.Release();
    paramsValid = true;
    if (!result.IsNull())
        result->Label() = u"DevelopMode.Output";
    return result;
}

// Runs the whole chain once from the input, without filling the picture caches. A RAW picture is
// demosaicked and converted before it is turned and cropped; an RGB picture goes through geometry
// first, so that tuning works on the cropped frame. The reduction to 8 bits and the detail step
// are shared by both branches. The first step that gives null ends the run, and the status then
// stays failed.
CDIBPtr CDevelopProcessor::RunStandard(const CDIBPtr& input, const CDevelopParams& given)
{
    CDevelopParams p = given; // its progress window is rewritten for every step
    const bool raw = state.isRaw != 0;
    const bool tune = IsTuningNeeded(p, state);
    const bool demosaic = state.rawMosaic && state.rawDecodeRecord.mosaicPattern != 0;
    const bool geometry = IsGeometryNeeded(p, state);
    const bool lens = IsLensDistortionEffective(p);
    const bool perspectiveOrStraighten = IsPerspectiveEffective(p) || IsStraightenEffective(p);
    const bool sharpen = IsSharpeningEffective(p, state);
    const bool noise = IsNoiseReductionEffective(p, state);
    const bool detail = sharpen || noise;
    const bool copyStep = IsCopyStepNeeded(p);
    // The weights share out the progress window roughly by cost. A mosaic RAW with lens correction
    // but no lighting, detail or copy step has 3 for demosaicking, 1 for tuning and 5 + 1 for
    // geometry, 10 in total: demosaicking then covers 0 to 0.3, tuning 0.3 to 0.4 and geometry the
    // rest. A new step needs its weight in the total and in window.done, or the bar jumps.
    const double geometryWeight = geometry ? 2.0 * perspectiveOrStraighten + 5.0 * lens + 1.0 : 0.0;
    const double tuneWeight = 0.5 * 2;
    const double demosaicWeight = raw && demosaic ? 3.0 : 0.0;
    const double detailWeight = double(sharpen) + 5.0 * noise;
    const bool lighting = IsLightingEffective(p);
    const double lightingWeight = lighting ? (raw ? geometryWeight : 0.0) + 1.0 : 0.0;
    const double quickDemosaicWeight = lighting && raw && demosaic ? 1.0 : 0.0;
    StepWindow window{given.progressStart, given.progressEnd,
                      tuneWeight + demosaicWeight + geometryWeight + detailWeight + lightingWeight +
                          quickDemosaicWeight + (copyStep ? 1.0 : 0.0)};
    CDIBPtr picture = input;
    if (raw)
    {
        if (lighting)
        {
            // The lighting maps of a quick demosaicking of the lighting source.
            CDIBPtr light = state.lightingSource.IsNull() ? input : state.lightingSource;
            if (demosaic)
            {
                window.Apply(p, 1.0);
                light = ApplyLowQualityDemosaiking(light, p, false);
                if (light.IsNull())
                    return {};
                window.done += 1.0;
            }
            window.Apply(p, lightingWeight);
            // Maps made from the input are moved into the developed frame, because the tuning
            // below reads them after ApplyGeometry has run. A separate lighting source is used in
            // the frame it came in.
            if (!PerformLCEPreprocessing(light, p, geometry && state.lightingSource.IsNull()))
                return {};
            window.done += lightingWeight;
        }
        bool alreadyScaled = false;
        if (demosaic)
        {
            window.Apply(p, demosaicWeight);
            picture = ApplyHighQualityDemosaiking(picture, picture->GetRect(), p, /*quality=*/1, false);
            if (picture.IsNull())
                return {};
            window.done += demosaicWeight;
            // The high-quality demosaicking has already sent the samples through the channel
            // tables. The flag keeps RAWApplyTuning from applying them a second time.
            alreadyScaled = true;
        }
        if (lighting && geometry)
        {
            // Colours first, then the frame the maps were made in, then the tuning.
            window.Apply(p, tuneWeight / 2);
            // The two stages are split because the maps are indexed by output pixel: the lighting
            // in the tuning stage has to see the picture after it was turned and cropped. A
            // picture made by an earlier step is also handed in as the target, which saves an
            // allocation; the caller's input is not, since it would be overwritten.
            picture = RAWApplyTuning(picture, picture->GetRect(), p, alreadyScaled, true, true, false, false, 0, 0,
                                     picture == input ? CDIBPtr() : picture);
            if (picture.IsNull())
                return {};
            window.done += tuneWeight / 2;
            window.Apply(p, geometryWeight);
            picture = ApplyGeometry(picture, p, picture != input);
            if (picture.IsNull())
                return {};
            window.done += geometryWeight;
            window.Apply(p, tuneWeight / 2);
            picture = RAWApplyTuning(picture, picture->GetRect(), p, true, !state.collectStatistics, false, true,
                                     false, 0, 0, picture);
            if (picture.IsNull())
                return {};
            window.done += tuneWeight / 2;
            ResetLightingPictures();
        }
        else
        {
            window.Apply(p, tuneWeight);
            picture = RAWApplyTuning(picture, picture->GetRect(), p, alreadyScaled, /*noStatistics=*/true, true, true,
                                     false, 0, 0, picture == input ? CDIBPtr() : picture);
            if (picture.IsNull())
                return {};
            window.done += tuneWeight;
            ResetLightingPictures();
            // In this branch no further RAW pass follows, so the picture can shrink to 8 bits
            // before geometry moves fewer bytes. The split branch above must stay at 64 bits until
            // its second pass, because RAWApplyTuning refuses other depths, and is reduced at the
            // end.
            if (state.output8Bit)
            {
                picture = To8Bit(picture);
                if (picture.IsNull())
                    return {};
            }
            if (geometry)
            {
                window.Apply(p, geometryWeight);
                picture = ApplyGeometry(picture, p, picture != input);
                if (picture.IsNull())
                    return {};
                window.done += geometryWeight;
            }
        }
    }
    else
    {
        if (geometry)
        {
            window.Apply(p, geometryWeight);
            // An RGB picture is turned before its lighting maps are made, so they arise in the
            // right frame and PerformLCEPreprocessing is called without geometry.
            picture = ApplyGeometry(picture, p, false);
            if (picture.IsNull())
                return {};
            window.done += geometryWeight;
        }
        if (lighting)
        {
            window.Apply(p, lightingWeight);
            if (!PerformLCEPreprocessing(picture, p, false))
                return {};
            window.done += lightingWeight;
        }
        if (tune || state.collectStatistics)
        {
            window.Apply(p, tuneWeight);
            picture = ApplyTuning(picture, picture->GetRect(), p, false, !state.collectStatistics);
            if (picture.IsNull())
                return {};
            window.done += tuneWeight;
        }
        ResetLightingPictures();
    }
    if (state.output8Bit)
    {
        picture = To8Bit(picture);
        if (picture.IsNull())
            return {};
    }
    if (detail)
    {
        window.Apply(p, detailWeight);
        // The zero rectangle asks for the whole picture. Writing in place is allowed once some
        // step has made a picture of its own; while picture is still the input, the filters must
        // leave it untouched. The view scale matters if the picture is shown reduced, as it
        // shrinks the filter radius.
        picture = ApplyDetail(picture, RECT{0, 0, 0, 0}, p, state.viewScale != 1.0, picture != input);
        if (picture.IsNull())
            return {};
        window.done += detailWeight;
    }
    status = DevelopStatusDone;
    return picture;
}

CDIBPtr CDevelopProcessor::RunTune(const CDIBPtr& input, CDevelopParams& p)
{
    // With a demosaicked picture already cached, a run that is not of final quality gives null and
    // its own status, by which the caller can tell this case from a failure.
    if (!caches[CacheTuneDemosaiked].IsNull() && state.rawReady && !state.finalQuality)
    {
        status = DevelopStatusNothingNew;
        return {};
    }
    const CDIBPtr view = state.viewSource.IsNull() ? input : state.viewSource;
    if ((IsLightingEffective(p) || state.wantLocalHistograms) && !PerformLCEPreprocessing(view, p, false))
        return {};
    RECT region = EmptyRect(state.region) ? view->GetRect() : state.region;
    CDIBPtr picture = caches[CacheTuneDemosaiked];
    bool rawPicture = !picture.IsNull();
    // The slow part of this mode runs when the cache is empty. The picture is stored converted but
    // not tuned, so later runs apply the tuning stage alone, and it is reduced to the view's size
    // first, so those runs cover no more pixels than are shown.
    if (picture.IsNull() && IsMosaicSource())
    {
        // The whole source demosaicked with high quality and converted to
        // colours (not yet tuned), at view size.
        CDIBPtr full = ApplyHighQualityDemosaiking(state.source, state.source->GetRect(), p, 1, false);
        if (!full.IsNull())
            full = RAWApplyTuning(full, full->GetRect(), p, true, true, /*convertStage=*/true, /*tuneStage=*/false,
                                  false, 0, 0, full);
        if (!full.IsNull() && !SameSize(SizeOf(full), SizeOf(view)))
            full = AreaAverage(full, view->GetWidth(), view->GetHeight());
        if (full.IsNull())
            return {};
        Store(CacheTuneDemosaiked, full);
        picture = full;
        rawPicture = true;
    }
    CDIBPtr result;
    if (rawPicture)
    {
        // If the cached picture and the view differ in size, the view's size is passed explicitly.
        // The region is then checked against both, as it is given in view coordinates while the
        // samples come from the cached picture.
        const bool sizesDiffer = !SameSize(SizeOf(picture), SizeOf(view));
        result = RAWApplyTuning(picture, region, p, true, sizesDiffer || !state.collectStatistics,
                                /*convertStage=*/false, /*tuneStage=*/true, sizesDiffer, view->GetWidth(),
                                view->GetHeight());
    }
    else
        result = ApplyTuning(view, region, p, false, !state.collectStatistics);
    if (result.IsNull())
        return {};
    if (state.output8Bit)
        result = To8Bit(result);
    // The quick pass leaves sharpening and noise removal out. In the other passes the filters may
    // write into result, unless it is one of the pictures that belong to the caller's state.
    if (!result.IsNull() && state.renderPass != DevelopPassQuick && IsDetailNeeded(p, state))
        result = ApplyDetail(result, result->GetRect(), p, true, result != state.source && result != state.viewSource);
    if (result.IsNull())
        return {};
    status = DevelopStatusDone;
    return result;
}

// Keeps the tuned view in a cache, so that a change of sharpening or noise settings repeats the
// detail step alone. ApplyDetail is called without permission to write in place, because its input
// is the cached picture: filtering that would sharpen it again with each run.
CDIBPtr CDevelopProcessor::RunDetail(const CDIBPtr& input, CDevelopParams& p)
{
    const CDIBPtr view = state.viewSource.IsNull() ? input : state.viewSource;
    const RECT region = EmptyRect(state.region) ? view->GetRect() : state.region;
    if (!caches[CacheDetailView].IsNull() && detailCacheValid && IsMosaicSource())
        // Status stays as it is on this path.
        return ApplyDetail(caches[CacheDetailView], RECT{0, 0, 0, 0}, p, true, false);
    if (state.renderPass != DevelopPassQuick && !state.finalQuality && !caches[CacheDetailView].IsNull())
    {
        // Nothing new to show until the complete pass.
    }
    if (caches[CacheDetailView].IsNull())
    {
        if (IsLightingEffective(p) && !PerformLCEPreprocessing(view, p, false))
            return {};
        CDIBPtr tuned = ApplyTuning(view, region, p, false, !state.collectStatistics);
        if (tuned.IsNull())
            return {};
        if (state.output8Bit)
            tuned = To8Bit(tuned);
        if (tuned.IsNull())
            return {};
        Store(CacheDetailView, tuned);
    }
    CDIBPtr result = ApplyDetail(caches[CacheDetailView], RECT{0, 0, 0, 0}, p, true, false);
    if (!result.IsNull())
        status = DevelopStatusDone;
    return result;
}

CDIBPtr CDevelopProcessor::RunGeometryMode(const CDIBPtr& input, CDevelopParams& p)
{
    // The cache holds the picture with tuning and detail applied but before geometry, so a changed
    // angle, perspective or crop starts at ApplyGeometry. That call is not allowed to hand back
    // its input, which gives the caller a picture it can change without harming the cache.
    if (caches[CacheGeometry].IsNull())
    {
        CDIBPtr picture;
        if (IsLightingEffective(p) && !PerformLCEPreprocessing(input, p, false))
            return {};
        if (IsMosaicSource())
        {
            picture = ApplyHighQualityDemosaiking(state.source, state.source->GetRect(), p, 1, false);
            if (!picture.IsNull())
                picture = RAWApplyTuning(picture, picture->GetRect(), p, true, !state.collectStatistics, true, true,
                                         false, 0, 0, picture);
        }
        else
            picture = ApplyTuning(input, input->GetRect(), p, false, !state.collectStatistics);
        if (!picture.IsNull() && state.output8Bit)
            picture = To8Bit(picture);
        if (!picture.IsNull() && IsDetailNeeded(p, state))
            picture = ApplyDetail(picture, RECT{0, 0, 0, 0}, p, true, picture != input);
        if (picture.IsNull())
            return {};
        Store(CacheGeometry, picture);
    }
    CDIBPtr result = ApplyGeometry(caches[CacheGeometry], p, false);
    if (!result.IsNull())
        status = DevelopStatusDone;
    return result;
}

CDIBPtr CDevelopProcessor::RunRepair(const CDIBPtr& input, CDevelopParams& p)
{
    if (!caches[CacheRepair].IsNull())
    {
        status = DevelopStatusDone;
        return state.viewSource.IsNull() ? input : state.viewSource;
    }
    const CDIBPtr view = state.viewSource.IsNull() ? input : state.viewSource;
    if (IsLightingEffective(p) && !PerformLCEPreprocessing(view, p, false))
        return {};
    // The view is tuned and filtered as a whole, whatever region the state names. Because tuning
    // creates its own output, the detail step may work in place unless the picture is still the
    // view itself.
    CDIBPtr picture = ApplyTuning(view, view->GetRect(), p, false, !state.collectStatistics);
    if (!picture.IsNull() && state.output8Bit)
        picture = To8Bit(picture);
    if (!picture.IsNull() && IsDetailNeeded(p, state))
        picture = ApplyDetail(picture, RECT{0, 0, 0, 0}, p, true, picture != view);
    if (picture.IsNull())
        return {};
    caches[CacheRepair] = picture;
    status = DevelopStatusDone;
    return picture;
}

// ---- demosaicking ---------------------------------------------------------------------

namespace
{
void FillDemosaikParams(CDemosaikParams& d, const CDevelopState& s, const CFilterParams& p, int height, int topRow)
{
    d.progress = p.progress;
    d.progressData = p.progressData;
    d.progressStart = p.progressStart;
    d.progressEnd = p.progressEnd;
    const DecoderRawInfo& r = s.rawDecodeRecord;
    // The colour a sensor pixel has depends on its row. Rows are stored from the bottom up and the
    // region may start lower in the picture, so the pattern is adjusted for the height and top
    // row; a wrong value would swap colours.
    d.cfaPattern = StoredRowPattern(r.mosaicPattern, height, topRow);
    d.colorCount = r.colorCount;
    d.rowFactor = std::max(1, r.mosaicRowFactor);
    d.columnFactor = std::max(1, r.mosaicColumnFactor);
    d.layoutFlag = s.mosaicVariant;
    // Rounds down to a whole number of row groups: height 1001 with a factor of 2 gives 1000. The
    // factors were raised to at least 1 above, which also rules out a division by zero here.
    d.lastRow = height / d.rowFactor * d.rowFactor;
}
} // namespace

CDIBPtr CDevelopProcessor::ApplyLowQualityDemosaiking(const CDIBPtr& input, CDevelopParams& p, bool inPlace)
{
    // The engine works inside the picture it is given, so a copy is made unless the caller gives
    // its picture up. The channel tables are not applied on this route, so the result still has to
    // be tuned as unscaled data.
    CDIBPtr target = inPlace ? input : Duplicate(input);
    if (target.IsNull())
        return {};
    CDemosaikParams d;
    FillDemosaikParams(d, state, p, target->GetHeight(), 0);
    d.method = DemosaikBasic;
    return demosaicEngine.Demosaik(target, d) ? target : CDIBPtr();
}

// Scales the region's samples through the channel tables into a new picture and then demosaicks
// that picture in place. Interpolation thus works on balanced channels, and callers must tell
// RAWApplyTuning that the data is already scaled. Gives null for an empty region, a failed
// allocation or a cancelled run.
CDIBPtr CDevelopProcessor::ApplyHighQualityDemosaiking(const CDIBPtr& input, const RECT& region, CDevelopParams& p,
                                                       int quality, bool inPlace)
{
    if (input.IsNull() || EmptyRect(region))
        return {};
    const int w = region.right - region.left, h = region.bottom - region.top;
    CDIBPtr target = inPlace ? input : NewPicture(w, h, input->GetBitCount());
    if (target.IsNull())
        return {};
    const bool deep = input->GetBitCount() == 64;
    const int maxValue = deep ? 65535 : 255, entries = deep ? 65536 : 256;
    CRawTuningTables tables;
    tables.BuildChannelTables(p, state, maxValue, entries);
    if (!tables.channel[0])
        return {};
    std::atomic<int> cancel{0}, rows{0};
    const int fullHeight = input->GetHeight();
    kernels::ParallelFor(0, h, 0, [&](int y, int t) {
        if (cancel)
            return;
        // Stored rows: region rows count from the top of the picture.
        const int sourceRow = fullHeight - 1 - (region.top + y);
        const uint16_t* in = reinterpret_cast<const uint16_t*>(input->GetScanLine(sourceRow)) + region.left * 4;
        uint16_t* out = reinterpret_cast<uint16_t*>(target->GetScanLine(h - 1 - y));
        if (deep)
            for (int x = 0; x < w * 4; x += 4)
                for (int k = 0; k < 4; ++k)
                    out[x + k] = uint16_t(tables.channel[k][in[x + k]]);
        const int done = ++rows;
        // Reports come from worker 0 alone, so the callback is not entered by several threads at
        // once. A zero return sets the shared flag; rows that start later return at once, and the
        // half-filled target is thrown away.
        if (t == 0 && done % 100 == 0 && p.progress &&
            !p.progress(p.progressData, int(std::lround(p.progressStart * 100.0)), 100))
            cancel = 1;
    });
    if (cancel)
        return {};
    CDemosaikParams d;
    FillDemosaikParams(d, state, p, h, region.top);
    d.method = std::clamp(quality, 0, 2);
    return demosaicEngine.Demosaik(target, d) ? target : CDIBPtr();
}

// ---- lighting ------------------------------------------------------------------------

void CDevelopProcessor::ResetLightingPictures()
{
    lce.ReleaseMaps();
}

bool CDevelopProcessor::GetLightingPictures(CDIBPtr* minimumMap, CDIBPtr* maximumMap) const
{
    // The outputs are set even when a map is missing, so a caller may get one null picture; the
    // return value says whether the pair is complete.
    const CDIBPtr lo = lce.GetMinimumMap(), hi = lce.GetMaximumMap();
    if (minimumMap)
        *minimumMap = lo;
    if (maximumMap)
        *maximumMap = hi;
    return !lo.IsNull() && !hi.IsNull();
}

// Makes the minimum and maximum maps that the lighting step looks up, and keeps them in lce for
// the tuning pass that follows. A RAW picture is first developed with default settings, then
// reduced to 8 bits and, if asked, brought into the developed frame. Callers must run this before
// a tuning pass with lighting, since that pass fails without maps.
bool CDevelopProcessor::PerformLCEPreprocessing(const CDIBPtr& input, CDevelopParams& p, bool withGeometry)
{
    DeltaTimer timer(u"CDevelopProcessor::PerformLCEPreprocessing");
    if (input.IsNull())
        return false;
    const CDIBPtr held = lce.GetMaximumMap();
    const bool geometry = withGeometry && IsGeometryNeeded(p, state);
    if (!held.IsNull())
    {
        // Maps made of this picture, or of its developed frame.
        const SIZE frame = geometry ? CalcDevelopOutputSize(input->GetWidth(), input->GetHeight(), DevelopModeStandard,
                                                            p, state)
                                    : SizeOf(input);
        // A matching size is taken as proof that the held maps fit. This costs nothing but cannot
        // see a change of content, so code that switches to another picture has to call
        // ResetLightingPictures first.
        if (SameSize(SizeOf(held), frame))
            return true;
    }
    const double total = (state.isRaw ? 1.0 : 0.0) + (geometry ? 5.0 : 0.0) + 5.0;
    double done = 0;
    CDIBPtr picture = input;
    if (state.isRaw)
    {
        // Default settings make the maps independent of the user's tuning, so moving a tuning
        // control does not require new ones. The call also builds the shared tuning tables for
        // these defaults; the real pass builds them again for its own parameters.
        CDevelopParams defaults;
        defaults.progress = p.progress;
        defaults.progressData = p.progressData;
        defaults.progressStart = ProgressAt(p.progressStart, p.progressEnd, done, total);
        defaults.progressEnd = ProgressAfter(p.progressStart, p.progressEnd, done, 1.0, total);
        picture = ApplyTuning(picture, picture->GetRect(), defaults, false, true);
        if (picture.IsNull())
            return false;
        done += 1.0;
    }
    picture = To8Bit(picture);
    if (picture.IsNull())
        return false;
    if (geometry)
    {
        // A copy of the parameters carries the progress window of this part, because the caller
        // still needs its own window for the steps that follow.
        CDevelopParams copy = p;
        copy.progressStart = ProgressAt(p.progressStart, p.progressEnd, done, total);
        copy.progressEnd = ProgressAfter(p.progressStart, p.progressEnd, done, 5.0, total);
        picture = ApplyGeometry(picture, copy, true);
        if (picture.IsNull())
            return false;
        done += 5.0;
    }
    const int m = std::min(picture->GetWidth(), picture->GetHeight());
    lce.SetCaching(true);
    lce.SetMode(false);
    lce.SetCollectOutputHistogram(false);
    // The two extents come from the shorter side, so the effect scales with the picture. For 3000
    // x 2000 they are 1000 and 200, or 1000 twice when RAW conversion is deferred.
    return lce.Prepare(picture, m / 2, p.deferRawConversion ? m / 2 : m / 10, p.deferRawConversion ? 0 : 1, 2, 0,
                       p.progress, p.progressData, float(ProgressAt(p.progressStart, p.progressEnd, done, total)),
                       float(p.progressEnd));
}

// Sets up lightCurve for the coming pass. Ready-made curves in the parameters win over the mode;
// otherwise the mode selects simple, equaliser or automatic curves. False means that no curves can
// be built, and the tuning passes then give no picture instead of an unlit one.
bool CDevelopProcessor::CreateLightingCurves(const CDevelopParams& p)
{
    if (p.lightingCurvesValid)
    {
        lightCurve.SetBrighteningCurve(p.lightingBrighteningCurve);
        lightCurve.SetDarkeningCurve(p.lightingDarkeningCurve);
        return true;
    }
    switch (p.lightingMode)
    {
    case 0:
        lightCurve.SetSimple(p.lightingSimpleShadows, p.lightingSimpleMidtones, p.lightingSimpleHighlights);
        return true;
    case 1:
    {
        lightCurve.ResetBrighteningCurve();
        lightCurve.ResetDarkeningCurve();
        // The count is limited to the 16 entries the arrays hold, so a larger number in the
        // parameters cannot lead past them. Zero points are allowed; the spacing of 150 / n is
        // then passed as 0 instead of dividing by zero. Five points give a spacing of 30.
        const int n = std::clamp(p.lightTuneNumEQPoints, 0, 16);
        double bright[16], dark[16];
        std::copy(p.lightTuneBrighteningEQPoints, p.lightTuneBrighteningEQPoints + 16, bright);
        std::copy(p.lightTuneDarkeningEQPoints, p.lightTuneDarkeningEQPoints + 16, dark);
        lightCurve.SetLightTune(n, bright, dark, 0, n > 0 ? 150.0 / n : 0.0, 3.5, 1.5);
        return true;
    }
    case 2:
        // The automatic curves need the local histograms of the picture.
        if (!lightCurve.HasBrighteningHistogram() || !lightCurve.HasDarkeningHistogram())
            return false;
        return lightCurve.SetAdvancedBrightening(p.lightingAdvancedBrighteningComp, 0.001,
                                                 p.lightingAdvancedBrighteningAmp) &&
               lightCurve.SetAdvancedDarkening(p.lightingAdvancedDarkeningComp, 0.01, p.lightingAdvancedDarkeningAmp);
    default: return false;
    }
}

namespace
{
// The lighting of one pass: the maps and the curves' tables.
struct LightingPass
{
    CDIBPtr minimumMap, maximumMap;
    std::unique_ptr<float[]> gain; // [maximum level x 256 + sample level]
    double darkening[256];
    int height = 0;
    // Map lines are stored from the bottom up like the pictures, while y counts from the top.
    // height must be set before these are called, which PrepareLighting does once both maps are
    // accepted.
    const BYTE* MinRow(int y) const { return minimumMap->GetScanLine(height - 1 - y); }
    const BYTE* MaxRow(int y) const { return maximumMap->GetScanLine(height - 1 - y); }
    // One channel lit: the sample level is c >> shift; a channel whose level
    // is 0 stays black (for 8-bit pictures only c = 0).
    int Light(int c, int minLevel, int maxLevel, int shift, int maxValue) const
    {
        // Limiting c first keeps the level within 0 to 255 and so inside the gain table, also for
        // 16-bit samples, where 65535 >> 8 is 255.
        c = std::min(c, maxValue);
        const int level = c >> shift;
        if (level == 0)
            return 0;
        const double w = darkening[minLevel];
        // The gain brightens the sample, and the darkening weight mixes the result with white. For
        // an 8-bit sample of 100 with gain 1.2 and weight 0.8 this is 51 + 0.5 + 96, so 147. A
        // weight of 1 leaves the gain alone to act.
        const double v = (1.0 - w) * maxValue + 0.5 + w * (gain[size_t(maxLevel) * 256 + size_t(level)] * c);
        return std::clamp(int(v), 0, maxValue);
    }
};

// Lighting maps covering the region, and the curves' tables; false (and the
// pass without lighting) when either is missing.
bool PrepareLighting(LightingPass& pass, const CLocalContrastEnhancement& lce, CLCELightCurve& curve,
                     const RECT& region)
{
    pass.minimumMap = lce.GetMinimumMap();
    pass.maximumMap = lce.GetMaximumMap();
    // The lookups have no bounds check of their own, so the maps must reach at least to the
    // region's right and bottom edge and be of equal size. Maps made for another frame are turned
    // away here.
    if (pass.minimumMap.IsNull() || pass.maximumMap.IsNull() || pass.maximumMap->GetWidth() < region.right ||
        pass.maximumMap->GetHeight() < region.bottom || pass.minimumMap->GetWidth() != pass.maximumMap->GetWidth() ||
        pass.minimumMap->GetHeight() != pass.maximumMap->GetHeight())
        return false;
    pass.height = pass.maximumMap->GetHeight();
    double brightening[256];
    curve.GetBrighteningCurve(brightening);
    curve.GetDarkeningCurve(pass.darkening);
    pass.gain = CreatePerceptualTable(brightening, /*gainForm=*/true);
    return pass.gain != nullptr;
}
} // namespace

// ---- tuning --------------------------------------------------------------------------

namespace
{
// The per-hue adjustment of "AdvancedHSL": the saturation curve scales a
// pixel's saturation (lowered: blended towards luminance; raised: rebuilt
// with the hue moved by the hue curve), the brightness curve adds to its
// channels. Grey pixels are left alone.
void AdvancedHSLPixel(int& R, int& G, int& B, int maxValue, const CDevelopParams& p)
{
    R = std::clamp(R, 0, maxValue), G = std::clamp(G, 0, maxValue), B = std::clamp(B, 0, maxValue);
    float hue = 0, s0 = 0, lightness = 0;
    if (maxValue == 255)
        RGBToHSL8(R, G, B, &hue, &s0, &lightness);
    else
        RGBToHSL16(R, G, B, &hue, &s0, &lightness);
    // A negative hue marks a pixel without colour. It has no entry in the hue-indexed curves, so
    // none of the three adjustments applies.
    if (hue < 0.0f)
        return;
    const int i = std::clamp(int(hue * 255.0f), 0, 255);
    const int a = p.advancedHSLSaturationCurve[i];
    const int hueShift = p.advancedHSLHueCurve[i];
    // Lowering is counted in hundredths and raising in 64ths: a curve value of -50 halves the
    // saturation, and 32 raises it to 1.5 times.
    double saturation = s0 * (a < 0 ? 1.0 + a * 0.01 : 1.0 + a / 64.0);
    // The colour from the hue moved by the hue table, a saturation and the lightness.
    const auto rebuild = [&](double sat) {
        double h = hue + hueShift * 0.5 / 128.0;
        // Hue is a circle from 0 to 1, so a shift past one end comes in at the other: 0.9 with a
        // shift of 64 becomes 1.15 and then 0.15.
        h = std::clamp(h < 0 ? h + 1 : h > 1 ? h - 1 : h, 0.0, 1.0);
        if (maxValue == 255)
        {
            BYTE r = 0, g = 0, b = 0;
            IP_HSLToRGB(h, sat, lightness, &r, &g, &b);
            R = r, G = g, B = b;
        }
        else
        {
            WORD r = 0, g = 0, b = 0;
            IP_HSLToRGB16(h, sat, lightness, &r, &g, &b);
            R = r, G = g, B = b;
        }
    };
    if (saturation < s0)
    {
        saturation = std::clamp(saturation, 0.0, 2.0);
        // Blending towards grey keeps the hue, so a hue shift has to be built in first, at the
        // original saturation. The blend below then lowers the saturation of the shifted colour.
        if (hueShift != 0)
            rebuild(s0);
        const double r = s0 > 0 ? saturation / s0 : 1.0;
        const int w1 = int((1 - r) * 79), w2 = int((1 - r) * 156), w3 = int((1 - r) * 21);
        const int l = (R * w1 + G * w2 + B * w3) / 256;
        R = std::clamp(int(l + r * R), 0, maxValue);
        G = std::clamp(int(l + r * G), 0, maxValue);
        B = std::clamp(int(l + r * B), 0, maxValue);
    }
    else if (saturation > s0 || hueShift != 0)
    {
        rebuild(std::clamp(saturation, 0.0, 1.0));
    }
    const int bright = p.advancedHSLBrightnessCurve[i];
    if (bright != 0)
    {
        const double amount = maxValue == 255 ? bright * 2.0 : bright * 256.0 * 2.0;
        const double L = lightness > 0.5 ? 1.0 - lightness : lightness;
        // The change grows with saturation, so nearly grey pixels hardly move. It also fades
        // towards black and white: at a lightness of 0.4 the factor is 0.8, while close to 0 it is
        // about zero. An 8-bit curve value of 10 at saturation 0.5 thus adds about 8 at the first
        // and almost nothing at the second.
        const int delta = int((1.0 - 0.2 * std::pow(4.8, -2.6 * (L - 0.4))) * amount * s0);
        R = std::clamp(R + delta, 0, maxValue);
        G = std::clamp(G + delta, 0, maxValue);
        B = std::clamp(B + delta, 0, maxValue);
    }
}
} // namespace

// Turns 64-bit sensor samples into tuned RGB. The convert stage applies channel tables, highlight
// recovery, fill light, the camera matrix and camera curves; the tune stage applies lighting,
// saturation, hue adjustments, tone curves and contrast. Either can run alone, so that a converted
// picture can be cached or turned before it is tuned. Without the convert stage the first three
// samples are taken as R, G and B, so such input must come from an earlier convert pass.
CDIBPtr CDevelopProcessor::RAWApplyTuning(const CDIBPtr& input, const RECT& region, CDevelopParams& p,
                                          bool alreadyScaled, bool /*noStatistics*/, bool convertStage, bool tuneStage,
                                          bool explicitSize, int fullWidth, int fullHeight, const CDIBPtr& given)
{
    if (input.IsNull() || input->GetBitCount() != 64)
        return {};
    constexpr int maxValue = 65535, entries = 65536;
    const int fw = explicitSize ? fullWidth : input->GetWidth(), fh = explicitSize ? fullHeight : input->GetHeight();
    if (region.left < 0 || region.top < 0 || region.right > fw || region.bottom > fh || EmptyRect(region) ||
        region.right > input->GetWidth() || region.bottom > input->GetHeight())
        return {};
    const int w = region.right - region.left, h = region.bottom - region.top;
    CDIBPtr output = given;
    // A target of the wrong size or depth is replaced by a new picture. The target may be the
    // input itself when the region is the whole picture: each pixel is then read before it is
    // written at the same place.
    if (output.IsNull() || output->GetWidth() != w || output->GetHeight() != h || output->GetBitCount() != 64)
        output = NewPicture(w, h, 64);
    if (output.IsNull())
        return {};
    const double e = p.exposureActive ? std::pow(2.0, p.exposureExposure) : 1.0;
    const double hRecovery = p.exposureActive ? p.exposureHighlightRecovery : 0.0;
    const int saturation = p.exposureActive ? p.exposureSaturation : 0;
    tuningTables.BuildAllTables(p, state, maxValue, entries);
    const double s = (saturation + 100) * 0.01;
    // At saturation -100, s is 0 and the weights are 79, 156 and 21, which add up to 256, so the
    // pixel becomes its own luminance. At +50 they turn negative and subtract about half the
    // luminance from 1.5 times the colour, which leaves greys roughly where they were.
    const int wR = int((1 - s) * 79), wG = int((1 - s) * 156), wB = int((1 - s) * 21);
    // Tone curves, rebuilt when their group changed.
    const bool toneCurves = p.toneCurvesActive && IsToneCurvesEffective(p) && toneCurveTable;
    // The 16-bit tables are kept between runs because building them costs 3 x kChannelEntries
    // evaluations. If building fails, toneCurveBuilt is false: this pass goes without tone curves
    // and the next one tries again.
    if (toneCurves && (!toneCurveBuilt || !toneCurveParams.IsSameToneCurves(p)))
    {
        CCameraCurve curves[4];
        double gammas[4];
        for (int c = 0; c < 4; ++c)
        {
            curves[c].nodeCount = std::min(p.toneCurves[c].nodeCount, kCameraCurveNodes);
            std::copy(p.toneCurves[c].nodesX, p.toneCurves[c].nodesX + curves[c].nodeCount, curves[c].nodesX);
            std::copy(p.toneCurves[c].nodesY, p.toneCurves[c].nodesY + curves[c].nodeCount, curves[c].nodesY);
            gammas[c] = p.toneCurves[c].gamma > 0 ? p.toneCurves[c].gamma : 1.0;
        }
        int* out[3] = {toneCurveTable.get(), toneCurveTable.get() + kChannelEntries,
                       toneCurveTable.get() + 2 * kChannelEntries};
        toneCurveBuilt = BuildCurveTables(entries, false, curves, gammas, out) != 0;
        toneCurveParams = p;
        toneCurveParams.dest.Release();
    }
    const CRawTuningTables& t = tuningTables;
    const DecoderRawInfo& record = state.rawDecodeRecord;
    const int colours = record.colorCount;
    const double g = t.HighlightCompress(maxValue, hRecovery);
    const double clip = double(maxValue) * e; // the white level through the channel tables
    const bool cameraCurves = t.cameraCurvesBuilt;
    const bool fill = t.fillLightOn && t.fillLight;
    const int* contrast = t.contrast.get();
    const int* tone = toneCurves && toneCurveBuilt ? toneCurveTable.get() : nullptr;
    double matrix[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            matrix[i][j] = j < colours ? record.cameraMatrix[i][j] : 0.0;
    // Columns beyond the sensor's colour count were set to zero above, so a sample it does not
    // have adds nothing. With one colour or none there is no matrix to apply, and the first sample
    // becomes a grey pixel.
    const bool identityMatrix = colours <= 1;
    const bool lighting = IsLightingEffective(p) && tuneStage;
    const bool advancedHSL = IsAdvancedHSLEffective(p);
    LightingPass light;
    if (lighting && (!CreateLightingCurves(p) || !PrepareLighting(light, lce, lightCurve, region)))
        return {};
    std::atomic<int> cancel{0}, rowsDone{0};
    const int inHeight = input->GetHeight();
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (cancel)
            return;
        const uint16_t* in =
            reinterpret_cast<const uint16_t*>(input->GetScanLine(inHeight - 1 - (region.top + y))) + region.left * 4;
        uint16_t* out = reinterpret_cast<uint16_t*>(output->GetScanLine(h - 1 - y));
        for (int x = 0; x < w; ++x, in += 4, out += 4)
        {
            int R, G, B;
            if (convertStage)
            {
                int v[4];
                for (int k = 0; k < 4; ++k)
                    v[k] = alreadyScaled ? in[k] : t.channel[k][in[k]];
                // v2 takes highlight recovery and fill light, while v keeps the plain scaled
                // samples. Both are needed: v2 decides how bright the pixel becomes, and v tells
                // whether a channel was clipped and what colour it had.
                int v2[4] = {v[0], v[1], v[2], v[3]};
                if (hRecovery > 0 && t.highlightCompressed)
                    for (int& c : v2)
                        c = t.highlightCompressed[std::clamp(c, 0, maxValue)];
                if (fill)
                    for (int& c : v2)
                        c = t.fillLight[std::clamp(c, 0, maxValue)];
                if (identityMatrix)
                    R = G = B = std::clamp(v2[0], 0, maxValue);
                else
                {
                    double o[3];
                    for (int i = 0; i < 3; ++i)
                        o[i] = matrix[i][0] * v2[0] + matrix[i][1] * v2[1] + matrix[i][2] * v2[2] +
                               matrix[i][3] * v2[3];
                    // A channel above the scaled white level would tint highlights, because the
                    // others still carry detail. The colour is therefore recomputed from samples
                    // limited to that level.
                    const bool over = v[0] > clip || v[1] > clip || v[2] > clip || v[3] > clip;
                    if (hRecovery > 0 || over)
                    {
                        const double S = std::max(0.0, o[0]) + std::max(0.0, o[1]) + std::max(0.0, o[2]);
                        double c4[4];
                        for (int k = 0; k < 4; ++k)
                            c4[k] = std::min(hRecovery > 0 ? std::round(v[k] * maxValue / g) : double(v[k]), clip);
                        double q[3], sum = 0;
                        for (int i = 0; i < 3; ++i)
                        {
                            q[i] = std::max(0.0, matrix[i][0] * c4[0] + matrix[i][1] * c4[1] + matrix[i][2] * c4[2] +
                                                     matrix[i][3] * c4[3]);
                            sum += q[i];
                        }
                        // The recomputed colour is scaled to the channel sum of the first result.
                        // If that sum is 60000 and the new colour is 30000, 10000, 10000, f is 1.2
                        // and the pixel becomes 36000, 12000, 12000. A sum of zero gives black
                        // instead of a division by zero.
                        const double f = sum > 0 ? S / sum : 0.0;
                        R = int(std::clamp(std::round(q[0] * f), 0.0, double(maxValue)));
                        G = int(std::clamp(std::round(q[1] * f), 0.0, double(maxValue)));
                        B = int(std::clamp(std::round(q[2] * f), 0.0, double(maxValue)));
                    }
                    else
                    {
                        R = int(std::clamp(o[0], 0.0, double(maxValue)));
                        G = int(std::clamp(o[1], 0.0, double(maxValue)));
                        B = int(std::clamp(o[2], 0.0, double(maxValue)));
                    }
                }
                if (cameraCurves)
                {
                    // R, G and B index the tables directly, which works because the code above has
                    // clamped them to 0 to 65535. A step added before this point has to keep that
                    // range.
                    R = t.cameraCurve[0][R];
                    G = t.cameraCurve[1][G];
                    B = t.cameraCurve[2][B];
                }
            }
            else
            {
                R = in[0], G = in[1], B = in[2];
            }
            if (tuneStage)
            {
                if (lighting)
                {
                    const int lo = light.MinRow(region.top + y)[region.left + x];
                    const int hi = light.MaxRow(region.top + y)[region.left + x];
                    R = light.Light(R, lo, hi, 8, maxValue);
                    G = light.Light(G, lo, hi, 8, maxValue);
                    B = light.Light(B, lo, hi, 8, maxValue);
                }
                if (saturation != 0)
                {
                    const int l = (wR * R + wG * G + wB * B) / 256;
                    R = std::clamp(int(l + R * s), 0, maxValue);
                    G = std::clamp(int(l + G * s), 0, maxValue);
                    B = std::clamp(int(l + B * s), 0, maxValue);
                }
                if (advancedHSL)
                    AdvancedHSLPixel(R, G, B, maxValue, p);
                if (tone)
                {
                    R = tone[R];
                    G = tone[kChannelEntries + G];
                    B = tone[2 * kChannelEntries + B];
                }
                if (contrast)
                {
                    R = contrast[R];
                    G = contrast[G];
                    B = contrast[B];
                }
            }
            if (state.showClipping)
            {
                const int high = (R > 65280) + (G > 65280) + (B > 65280);
                const int low = (R < 255) + (G < 255) + (B < 255);
                if (high > 0)
                {
                    // The mark grows with the number of channels beyond the limit: one gives a
                    // third of full red, three give pure red. Dark pixels are marked in green in
                    // the same way, and a pixel with both kinds shows the red one.
                    const double r = high * 0.33333334;
                    G = int(G * (1 - r)), B = int(B * (1 - r)), R = int(R * (1 - r) + r * 65535);
                }
                else if (low > 0)
                {
                    const double r = low * 0.33333334;
                    R = int(R * (1 - r)), B = int(B * (1 - r)), G = int(G * (1 - r) + r * 65535);
                }
            }
            out[0] = uint16_t(R);
            out[1] = uint16_t(G);
            out[2] = uint16_t(B);
            out[3] = 0;
        }
        const int done = ++rowsDone;
        // The share of finished rows is mapped into the step's window: with a window of 0.4 to 0.6
        // and half of the rows done, the callback gets 50. Rows finish out of order, so the count
        // is used and not y.
        if (thread == 0 && p.progress &&
            !p.progress(p.progressData,
                        int((p.progressStart + double(done) / h * (p.progressEnd - p.progressStart)) * 100.0), 100))
            cancel = 1;
    });
    // A cancelled pass gives nothing: its partly written picture is never
    // shown or cached.
    if (cancel)
        return {};
    return output;
}

namespace
{
// RGB tuning tables of one run over levels 0 … maxValue.
struct RgbTables
{
    // exposure is applied before lighting and tone after it, so they cannot be merged into one
    // table. protection stays empty unless white balance is on and must not be read otherwise.
    std::vector<int> exposure, tone, protection;
    double wb[3] = {1, 1, 1};
    bool whiteBalance = false;
};

RgbTables BuildRgbTables(const CDevelopParams& p, int maxValue)
{
    RgbTables t;
    const bool active = p.exposureActive != 0;
    const double e = active ? std::pow(2.0, p.exposureExposure) : 1.0;
    const double h = active ? p.exposureHighlightRecovery : 0.0;
    const double fill = active ? p.exposureFillLight * p.exposureFillLight : 0.0;
    const double k = !active ? 0.0 : p.exposureContrast < 1 ? p.exposureContrast * 0.01 : p.exposureContrast * 0.02;
    // Levels are given in 8-bit units and turned into fractions, so the same setting fits both
    // depths. With black 51 and white 204, an 8-bit level of 102 becomes (0.4 - 0.2) / 0.6, so 85.
    // When the adjustments are inactive, 0 and 255 leave the tones unchanged.
    const double black = (active ? p.inputBlackLevel : 0) / 255.0, white = (active ? p.inputWhiteLevel : 255) / 255.0;
    t.exposure.resize(size_t(maxValue) + 1);
    t.tone.resize(size_t(maxValue) + 1);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= maxValue; ++i)
    {
        double x = double(i) / maxValue;
        if (h > 0)
            x = x + h * ((std::log(1 - 0.99 * x) - std::log(1.0)) / (std::log(0.01) - std::log(1.0)) - x) * 0.3;
        if (e != 1)
            x = IP_ExposureCurve(x, e);
        t.exposure[size_t(i)] = int(x * maxValue + 0.5);
        double y = double(i) / maxValue;
        if (black != white)
            y = (y - black) / (white - black);
        if (k != 0)
            y = std::clamp(y + k * ((std::sin((i - maxValue / 2.0) / maxValue * pi) + 1) / 2 - y), 0.0, 1.0);
        if (fill != 0)
        {
            // A logarithmic curve through 0 and 1 that lifts the shadows most. A fill light of 0.5
            // gives fill 0.25 and f = 6, which raises 0.1 to about 0.23. With a fill of 0, log(f)
            // would be zero, so that case is skipped.
            const double f = fill * 20 + 1;
            y = std::log(y * (f - 1) + 1) / std::log(f);
        }
        t.tone[size_t(i)] = int(std::clamp(y, 0.0, 1.0) * maxValue + 0.5);
    }
    t.whiteBalance = p.whiteBalanceActive && !p.whiteBalanceAsShot &&
                     !(p.whiteBalanceTemperature == 4990 && p.whiteBalanceTint == 0);
    if (t.whiteBalance)
    {
        WhiteBalanceMultipliers(p, &t.wb[0], &t.wb[1], &t.wb[2]);
        t.protection.resize(size_t(maxValue) + 1);
        for (int i = 0; i <= maxValue; ++i)
            t.protection[size_t(i)] = int(std::lround((1 - std::pow(double(i) / maxValue, 8)) * 16384));
    }
    return t;
}
} // namespace

// Tunes a picture of either kind into a new one, leaving the input unchanged. RAW pictures go to
// RAWApplyTuning with both stages; the rest of the method handles RGB and grey ones. There a pixel
// passes through exposure, lighting, levels with contrast and fill light, white balance,
// saturation, hue adjustments and tone curves, in that order. An unsupported depth, or a region
// that is empty or reaches outside the picture, gives null.
CDIBPtr CDevelopProcessor::ApplyTuning(const CDIBPtr& input, const RECT& region, CDevelopParams& p,
                                       bool alreadyScaled, bool noStatistics)
{
    if (state.isRaw)
        return RAWApplyTuning(input, region, p, alreadyScaled, noStatistics, true, true, false, 0, 0);
    if (input.IsNull())
        return {};
    const int bits = input->GetBitCount();
    if (bits != 24 && bits != 64 && bits != 8 && bits != 16)
        return {};
    if (region.left < 0 || region.top < 0 || region.right > input->GetWidth() || region.bottom > input->GetHeight() ||
        EmptyRect(region))
        return {};
    const bool deep = bits == 64 || bits == 16;
    const int maxValue = deep ? 65535 : 255;
    const RgbTables t = BuildRgbTables(p, maxValue);
    const int effectiveSaturation =
        p.exposureActive ? int(std::lround(p.exposureHighlightRecovery * 20)) + p.exposureSaturation : 0;
    const double s = (effectiveSaturation + 100) * 0.01;
    const int wR = int((1 - s) * 79), wG = int((1 - s) * 156), wB = int((1 - s) * 21);
    const bool toneCurves = p.toneCurvesActive && IsToneCurvesEffective(p) && toneCurveTable;
    const int entries = maxValue + 1;
    std::vector<int> tone;
    if (toneCurves)
    {
        CCameraCurve curves[4];
        double gammas[4];
        for (int c = 0; c < 4; ++c)
        {
            curves[c].nodeCount = std::min(p.toneCurves[c].nodeCount, kCameraCurveNodes);
            std::copy(p.toneCurves[c].nodesX, p.toneCurves[c].nodesX + curves[c].nodeCount, curves[c].nodesX);
            std::copy(p.toneCurves[c].nodesY, p.toneCurves[c].nodesY + curves[c].nodeCount, curves[c].nodesY);
            gammas[c] = p.toneCurves[c].gamma > 0 ? p.toneCurves[c].gamma : 1.0;
        }
        tone.resize(size_t(3) * entries);
        int* out[3] = {tone.data(), tone.data() + entries, tone.data() + 2 * entries};
        if (!BuildCurveTables(entries, false, curves, gammas, out))
            tone.clear();
    }
    const int w = region.right - region.left, h = region.bottom - region.top;
    CDIBPtr output;
    {
        CDIBFactoryLock factory;
        output = factory->GetDIB(w, h, bits, input->GetNumColors(), input->GetPalette(), nullptr,
                                 input->GetPixelFormat() == PF_GREY16);
    }
    if (output.IsNull())
        return {};
    const int channels = bits == 64 ? 4 : bits == 24 ? 3 : 1;
    const bool palette = bits == 8;
    const bool lighting = IsLightingEffective(p);
    const bool advancedHSL = IsAdvancedHSLEffective(p) && !palette;
    LightingPass light;
    if (lighting && (!CreateLightingCurves(p) || !PrepareLighting(light, lce, lightCurve, region)))
        return {};
    const int shift = deep ? 8 : 0;
    std::atomic<int> cancel{0}, rowsDone{0};
    const int inHeight = input->GetHeight();
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (cancel)
            return;
        const BYTE* inRow = input->GetScanLine(inHeight - 1 - (region.top + y));
        BYTE* outRow = output->GetScanLine(h - 1 - y);
        for (int x = 0; x < w; ++x)
        {
            const int ix = region.left + x;
            int c[3];
            if (bits == 64)
            {
                const uint16_t* px = reinterpret_cast<const uint16_t*>(inRow) + ix * 4;
                c[0] = px[0], c[1] = px[1], c[2] = px[2];
            }
            else if (bits == 24)
            {
                const BYTE* px = inRow + ix * 3;
                // 24-bit pixels are stored as blue, green, red, while 64-bit ones are red, green,
                // blue. The loop works on c in the order R, G, B for both, and the writing code
                // below has to swap back in the same way.
                c[0] = px[2], c[1] = px[1], c[2] = px[0];
            }
            else if (bits == 16)
                c[0] = c[1] = c[2] = reinterpret_cast<const uint16_t*>(inRow)[ix];
            else
                c[0] = c[1] = c[2] = inRow[ix];
            for (int& v : c)
                v = t.exposure[size_t(v)];
            if (lighting)
            {
                // 8-bit samples are their own levels (c >> 0): only black stays black.
                const int lo = light.MinRow(region.top + y)[ix];
                const int hi = light.MaxRow(region.top + y)[ix];
                for (int& v : c)
                    v = light.Light(v, lo, hi, shift, maxValue);
            }
            for (int& v : c)
            {
                // The value is about to index the tone table, so it must lie within 0 to maxValue
                // whatever the exposure curve or the lighting returned.
                v = v < 1 ? 0 : v >= maxValue ? maxValue : v;
                v = t.tone[size_t(v)];
            }
            if (t.whiteBalance)
            {
                const int lum = std::clamp((306 * c[0] + 601 * c[1] + 117 * c[2] + 512) / 1024, 0, maxValue);
                // The factors add up to 1024, so lum is a weighted mean of the three channels and
                // stays in range as an index into protection.
                const int pr = t.protection[size_t(lum)];
                for (int k = 0; k < 3; ++k)
                    c[k] = std::clamp(int((int64_t(c[k] * pr * t.wb[k]) + int64_t(16384 - pr) * c[k]) >> 14), 0,
                                      maxValue);
            }
            if (effectiveSaturation != 0)
            {
                const int l = (wB * c[2] + wG * c[1] + wR * c[0] + 127) / 256;
                for (int& v : c)
                    v = std::clamp(int(l + v * s + 0.5), 0, maxValue);
            }
            if (advancedHSL && channels >= 3)
                AdvancedHSLPixel(c[0], c[1], c[2], maxValue, p);
            if (!tone.empty())
                for (int k = 0; k < 3; ++k)
                    c[k] = tone[size_t(k) * entries + c[k]];
            if (bits == 64)
            {
                uint16_t* px = reinterpret_cast<uint16_t*>(outRow) + x * 4;
                px[0] = uint16_t(c[0]), px[1] = uint16_t(c[1]), px[2] = uint16_t(c[2]);
                // The fourth sample takes no part in tuning and is carried over from the input, as
                // the new picture would otherwise hold undefined values there.
                px[3] = reinterpret_cast<const uint16_t*>(inRow)[ix * 4 + 3];
            }
            else if (bits == 24)
            {
                BYTE* px = outRow + x * 3;
                px[0] = BYTE(c[2]), px[1] = BYTE(c[1]), px[2] = BYTE(c[0]);
            }
            else if (bits == 16)
                reinterpret_cast<uint16_t*>(outRow)[x] = uint16_t((306 * c[0] + 601 * c[1] + 117 * c[2]) >> 10);
            else
                outRow[x] = palette ? inRow[ix] : BYTE((306 * c[0] + 601 * c[1] + 117 * c[2]) >> 10);
        }
        (void)channels;
        const int done = ++rowsDone;
        if (thread == 0 && p.progress &&
            !p.progress(p.progressData,
                        int((p.progressStart + double(done) / h * (p.progressEnd - p.progressStart)) * 100.0), 100))
            cancel = 1;
    });
    if (cancel)
        return {};
    return output;
}

// ---- geometry ------------------------------------------------------------------------

CDIBPtr CDevelopProcessor::ApplyGeometry(const CDIBPtr& input, CDevelopParams& p, bool inPlace)
{
    if (input.IsNull())
        return {};
    const bool geometryMode = state.mode == DevelopModeGeometry;
    if (!geometryMode)
        Drop(CacheGeometryLens);
    const bool fast = geometryMode && !state.finalQuality;
    const int quality = geometryMode ? (state.renderPass == 1 ? 2 : state.renderPass) : 2;
    const bool orientationAndCrop = !fast;
    const int q = QuarterTurnAngle(p, state, orientationAndCrop);
    const bool flip = state.isRaw && state.rawDecodeRecord.flipVertical && orientationAndCrop;
    const bool lens = IsLensDistortionEffective(p);
    const bool perspective = IsPerspectiveEffective(p);
    const bool straighten = !perspective && IsStraightenEffective(p);
    const bool crop = IsCropEffective(p) && orientationAndCrop;
    // A crop after perspective or straightening gets no weight of its own: the rotator does it
    // within its pass, and after perspective it is given a window of zero length.
    const double total = (q ? 0.3 : 0) + (flip ? 0.2 : 0) + (lens ? 5.0 : 0) + (perspective || straighten ? 1.0 : 0) +
                         (crop && !perspective && !straighten ? 0.1 : 0);
    StepWindow window{p.progressStart, p.progressEnd, total};
    const auto windowOf = [&](double weight, double& from, double& to) {
        from = ProgressAt(window.start, window.end, window.done, total);
        to = ProgressAfter(window.start, window.end, window.done, weight, total);
        window.done += weight;
    };
    CDIBPtr picture = input;
    const CDIBPtr& lensCache = caches[CacheGeometryLens];
    // The cached picture already contains flip, turn and lens correction, so a hit jumps straight
    // to the steps behind them. The depth has to match the input, since a picture of another depth
    // would change the format of the result.
    if (!lensCache.IsNull() && lensCache->GetBitCount() == input->GetBitCount())
        picture = lensCache;
    else
    {
        double from = 0, to = 1;
        if (flip)
        {
            windowOf(0.2, from, to);
            picture = IP_TransformDIB(picture, 0, 1, p.progress, p.progressData, from, to);
            if (picture.IsNull())
                return {};
        }
        if (q)
        {
            windowOf(0.3, from, to);
            picture = IP_RotateDIB(picture, q, p.progress, p.progressData, from, to);
            if (picture.IsNull())
                return {};
        }
        if (lens)
        {
            windowOf(5.0, from, to);
            const int c = p.lensDistortionCorrection;
            CDistortionCorrectionParams d;
            d.centerX = 500;
            d.centerY = 500;
            d.amount = std::abs(c);
            d.model = c < 0 ? 1 : 0;
            // Corrects the zoom for the change in extent, in percent, with integer division: a
            // correction of 42 gives 97, and one of -50 gives 105 with the other model.
            d.zoom = c >= 0 ? 100 - c / 14 : 100 + std::abs(c) / 10;
            d.interpolation = quality;
            d.keepOutside = fast ? 0 : 1;
            d.bgRed = BYTE(state.correctorOption & 0xFF);
            d.bgGreen = BYTE((state.correctorOption >> 8) & 0xFF);
            d.bgBlue = BYTE((state.correctorOption >> 16) & 0xFF);
            d.progress = p.progress;
            d.progressData = p.progressData;
            d.progressStart = from;
            d.progressEnd = to;
            CDistortionCorrection corrector;
            picture = corrector.Run(picture, d);
            if (picture.IsNull())
                return {};
            // Lens correction is the most heavily weighted step here, so its result is kept for
            // the next run in geometry mode, but not when it was made at a lower interpolation
            // quality.
            if (geometryMode && quality == 2)
                Store(CacheGeometryLens, picture);
        }
    }
    bool cropped = false;
    if (perspective)
    {
        double from = 0, to = 1;
        windowOf(1.0, from, to);
        POINT quad[4];
        SIZE size;
        // The same function supplies the size in CalcDevelopOutputSize, so the picture made here
        // has the size forecast for it. The corners are relative to the bounding box, which
        // becomes the output frame.
        PerspectiveQuad(quad, picture->GetWidth(), picture->GetHeight(), p, &size);
        int corners[8];
        for (int i = 0; i < 4; ++i)
            corners[2 * i] = quad[i].x, corners[2 * i + 1] = quad[i].y;
        CPerspectiveCorrectionParams c;
        c.corners = corners;
        c.keepOutside = fast ? 0 : 1;
        c.interpolation = quality;
        c.referenceRect = RECT{0, 0, size.cx, size.cy};
        c.outputWidth = size.cx;
        c.outputHeight = size.cy;
        c.bgRed = BYTE(state.correctorOption & 0xFF);
        c.bgGreen = BYTE((state.correctorOption >> 8) & 0xFF);
        c.bgBlue = BYTE((state.correctorOption >> 16) & 0xFF);
        c.progress = p.progress;
        c.progressData = p.progressData;
        c.progressStart = from;
        c.progressEnd = to;
        CPerspectiveCorrection corrector;
        picture = corrector.Run(picture, c);
        if (picture.IsNull())
            return {};
    }
    else if (straighten)
    {
        double from = 0, to = 1;
        windowOf(1.0, from, to);
        // The rotator gets an angle from 0 upwards, so -5 is passed as 355. IP_RotatedSize below
        // takes the signed angle, as it does in CalcDevelopOutputSize.
        const double angle = p.rotationStraightenAngle < 0 ? p.rotationStraightenAngle + 360 : p.rotationStraightenAngle;
        CFreeAngleRotateParams r;
        r.angle = angle;
        r.method = fast ? 1 : 2;
        r.background[0] = BYTE(state.correctorOption & 0xFF);
        r.background[1] = BYTE((state.correctorOption >> 8) & 0xFF);
        r.background[2] = BYTE((state.correctorOption >> 16) & 0xFF);
        r.sampleBeyondEdge = fast ? 0 : 1;
        if (crop)
        {
            SIZE rotated;
            IP_RotatedSize(&rotated, picture->GetWidth(), picture->GetHeight(), p.rotationStraightenAngle);
            r.useCrop = 1;
            // The crop refers to the rotated frame, whose size must be worked out first. The
            // rotator then computes just the pixels inside it, and cropped keeps the general crop
            // below from cutting a second time.
            r.crop = CropRect(p, rotated.cx, rotated.cy);
            cropped = true;
        }
        r.progress = p.progress;
        r.progressData = p.progressData;
        r.progressStart = from;
        r.progressEnd = to;
        CFreeAngleRotate rotator;
        picture = rotator.Run(picture, r);
        if (picture.IsNull())
            return {};
    }
    if (crop && !cropped)
    {
        double from = 0, to = 1;
        windowOf(perspective ? 0.0 : 0.1, from, to);
        CDevelopParams window2 = p;
        window2.progressStart = from;
        window2.progressEnd = to;
        picture = CropTo(picture, CropRect(p, picture->GetWidth(), picture->GetHeight()), window2);
        if (picture.IsNull())
            return {};
    }
    if (picture == input && !inPlace)
        picture = Duplicate(input);
    return picture;
}

// ---- detail --------------------------------------------------------------------------

CDIBPtr CDevelopProcessor::ApplyDetail(const CDIBPtr& input, const RECT& region, CDevelopParams& p, bool zoomed,
                                       bool inPlace)
{
    if (input.IsNull())
        return {};
    CDIBPtr picture = input;
    if (!EmptyRect(region) && !SameRect(region, input->GetRect()))
    {
        picture = CropTo(input, region, p);
        if (picture.IsNull())
            return {};
        // Cropping gave a picture of its own, so the filters may overwrite it even if the caller's
        // picture had to be preserved.
        inPlace = true;
    }
    const double zoom = zoomed ? state.viewScale : 1.0;
    const bool sharpen = IsSharpeningEffective(p, state);
    const bool noise = IsNoiseReductionEffective(p, state);
    const double total = (sharpen ? 1.0 : 0.0) + (noise ? 10.0 : 0.0);
    double done = 0;
    if (sharpen)
    {
        int radius = p.sharpeningRadius, amount = p.sharpeningAmount, threshold = p.sharpeningThreshold;
        if (p.sharpeningAsShot)
        {
            radius = 2;
            threshold = 5;
            // The as-shot amount comes from the camera's setting. An RGB picture has no such
            // record and gets 0, which the test of a2 below turns into no sharpening.
            amount = state.isRaw ? 3 * state.rawDecodeRecord.cameraSharpening : 0;
        }
        const int r2 = std::max<long>(1, std::lround(radius * zoom));
        // The radius cannot go below 1, so what rounding adds to it is taken from the amount.
        // Radius 2 and amount 100 at a scale of 0.1 give radius 1 and amount 20, where the scaled
        // radius would have been 0.2.
        const int a2 = int(std::lround(double(amount) * zoom * radius / r2));
        if (a2 >= 1)
        {
            CUnsharpMaskParams u;
            u.amount = a2;
            u.radius = r2;
            u.threshold = threshold;
            // If an earlier step made a new picture, it can be overwritten; the comparison with
            // input finds that out without a separate flag.
            u.inPlace = inPlace || picture != input ? 1 : 0;
            u.progress = p.progress;
            u.progressData = p.progressData;
            u.progressStart = ProgressAt(p.progressStart, p.progressEnd, done, total);
            u.progressEnd = ProgressAfter(p.progressStart, p.progressEnd, done, 1.0, total);
            CUnsharpMask filter;
            picture = filter.Run(picture, u);
            if (picture.IsNull())
                return {};
        }
        done += 1.0;
    }
    if (noise && !(p.noiseReductionAsShot && !state.isRaw))
    {
        double luma = p.noiseReductionLuma, colour = p.noiseReductionColor;
        if (p.noiseReductionAsShot)
        {
            luma = 0;
            // As shot, colour noise alone is removed: a camera value of 25 becomes 0.25. When both
            // amounts are zero the filter is not run at all.
            colour = state.rawDecodeRecord.cameraNoise * 0.01;
        }
        if (luma > 0 || colour > 0)
        {
            CPyramidNoiseRemovalParams n;
            n.scale = zoom;
            n.luminanceAmount = luma;
            n.colorAmount = colour;
            n.pyramid = p.noisePyramid;
            n.inPlace = inPlace || picture != input ? 1 : 0;
            n.progress = p.progress;
            n.progressData = p.progressData;
            n.progressStart = ProgressAt(p.progressStart, p.progressEnd, done, total);
            n.progressEnd = ProgressAfter(p.progressStart, p.progressEnd, done, 10.0, total);
            CPyramidNoiseRemoval filter;
            picture = filter.Run(picture, n);
            if (picture.IsNull())
                return {};
        }
    }
    return picture;
}

// ---- one development -----------------------------------------------------------------

DecoderRawInfo RawInfoFromRecord(const ImageLoadParams& rec, const float cameraValues[4])
{
    DecoderRawInfo info{};
    info.flags = RAWINFO_CAMERA | RAWINFO_MATRIX | RAWINFO_TEXTS | RAWINFO_ORIENTATION | RAWINFO_MORE;
    // Missing camera values become zeros. ApplyDevelopProcessing takes multipliers over only if
    // the first three are positive, so zeros leave the defaults of the state in force.
    for (int c = 0; c < 4; ++c)
        info.cameraValues[c] = cameraValues ? cameraValues[c] : 0.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            info.matrix[i][j] = rec.matrix[i][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            info.cameraMatrix[i][j] = rec.arrays[i][j];
    info.g1 = rec.g[0];
    info.mosaicPattern = uint32_t(rec.g[1]);
    info.colorCount = rec.g[2];
    info.whiteLevel = rec.g[3];
    info.flipVertical = rec.g[4];
    info.mosaicRowFactor = rec.g[5];
    info.mosaicColumnFactor = rec.g[6];
    info.scaleExponent = rec.scaleExponent;
    info.cameraContrast = rec.h[2];
    info.cameraVibrance = rec.h[3];
    info.cameraSharpening = rec.h[4];
    info.cameraNoise = rec.h[5];
    info.h7 = rec.h[6];
    info.wordK = rec.wordK;
    info.orientation = rec.orientation;
    info.m1 = rec.m[0];
    for (int i = 0; i < 5; ++i)
        info.mWords[i] = rec.m[i + 1];
    return info;
}

// Runs one development from start to end with a processor of its own, so no cache outlives the
// call. The develop text is optional; without it the default parameters apply. A RAW picture is
// marked as a ready mosaic and set as the source. A null result is traced and passed on, so the
// caller has to check for it.
CDIBPtr ApplyDevelopProcessing(const CDIBPtr& picture, bool isRaw, const DecoderRawInfo& record,
                               const WCHAR* decoderName, const WCHAR* developText, double scale,
                               IP_ProgressCallback progress, void* context, int /*inPlace*/, bool output8Bit)
{
    CDevelopParams params;
    if (developText && *developText)
        DevelopParamsFromXML(developText, params);
    CDevelopState state;
    state.viewScale = scale;
    state.output8Bit = output8Bit ? 1 : 0;
    state.isRaw = isRaw ? 1 : 0;
    if (isRaw)
    {
        if (record.cameraValues[0] > 0 && record.cameraValues[1] > 0 && record.cameraValues[2] > 0)
            for (int c = 0; c < 4; ++c)
                state.cameraMultipliers[c] = record.cameraValues[c];
        state.rawDecodeRecord = record;
        // The stored record drops the pointer to the decoder's name, so the state does not depend
        // on the lifetime of that string. The name itself is passed separately to the camera curve
        // lookup below.
        state.rawDecodeRecord.decoderName = nullptr;
        state.rawReady = 1;
        state.rawMosaic = 1;
        ReadCameraCurveDocument(decoderName, &state, nullptr);
        state.source = picture;
    }
    auto processor = std::make_unique<CDevelopProcessor>();
    // Hands the state to the processor. It has to come before Run, which reads mode, RAW record
    // and output depth from the processor's own copy.
    processor->InvalidateCaches(state);
    params.progress = progress;
    params.progressData = context;
    CDIBPtr result = processor->Run(picture, params);
    if (result.IsNull())
        DebugTrace(u"ApplyDevelopProcessing: Failed!\n");
    return result;
}

CDIBPtr ApplyDevelopProcessing(const CDIBPtr& picture, bool isRaw, const float cameraValues[4],
                               const ImageLoadParams& record, const WCHAR* decoderName, const WCHAR* developText,
                               double scale, IP_ProgressCallback progress, void* context, int inPlace, bool output8Bit)
{
    return ApplyDevelopProcessing(picture, isRaw, RawInfoFromRecord(record, cameraValues), decoderName, developText,
                                  scale, progress, context, inPlace, output8Bit);
}

namespace
{
// Decides between the two routes by four signs together: the RAW flag, at least one sensor colour,
// 64 bits per pixel and a decoder name with the expected mark. If one is missing, the RAW record
// is ignored. The picture must not be null, as its depth is read here.
CDIBPtr DevelopStep(const CDIBPtr& picture, bool isRaw, const float cameraValues[4], const ImageLoadParams& record,
                    const WCHAR* decoderName, const WCHAR* developText, double scale, IP_ProgressCallback progress,
                    void* context, int inPlace, bool output8Bit)
{
    // A RAW page that is no sensor picture (the decoder developed it) is
    // developed as an RGB picture.
    const bool sensor = isRaw && record.g[2] >= 1 && picture->GetBitCount() == 64 && decoderName &&
                        std::u16string_view(decoderName).find(u"NumRGBNodesEx") != std::u16string_view::npos;
    return ApplyDevelopProcessing(picture, sensor, cameraValues, record, sensor ? decoderName : nullptr, developText,
                                  scale, progress, context, inPlace, output8Bit);
}

bool InputSizeStep(const WCHAR* text, int targetWidth, int targetHeight, int fullWidth, int fullHeight, int* width,
                   int* height)
{
    CDevelopParams params;
    if (!text || !*text || !DevelopParamsFromXML(text, params))
        return false;
    // A default state has no RAW record, so the camera's orientation does not enter into the size.
    // On false the outputs are not written, and the caller must not read them.
    const CDevelopState state;
    if (!IsGeometryNeeded(params, state))
        return false;
    const SIZE s = CDevelopProcessor::InputSizeNeeded(targetWidth, targetHeight, fullWidth, fullHeight, params, state);
    *width = s.cx;
    *height = s.cy;
    return true;
}
} // namespace

// Registers the two functions above with the imaging library, which reaches this module through
// the pointers and needs no direct dependency on it. Until this has run, these routines are not in
// place.
void InstallDevelopProcessing()
{
    DevelopStepRoutines routines;
    routines.develop = &DevelopStep;
    routines.inputSize = &InputSizeStep;
    IP_SetDevelopStep(routines);
}
