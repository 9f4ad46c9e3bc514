// The develop processor: a camera's sensor picture (or an RGB picture) and
// a parameter set in, the developed picture out, through demosaicking,
// tuning (white balance, exposure, highlights, fill light, contrast,
// saturation, curves, the lighting step's local gains), geometry (the camera's orientation, quarter
// turns, lens distortion, perspective, straightening, crop) and detail
// (sharpening, noise reduction).
//
//     CDevelopState state;              // standard mode
//     state.isRaw = 1;
//     state.rawDecodeRecord = record;   // as the RAW plug-in filled it
//     state.rawReady = state.rawMosaic = 1;
//     CDevelopProcessor processor;
//     processor.InvalidateCaches(state);
//     CDIBPtr developed = processor.Run(sensorPicture, params);
//     if (developed.IsNull()) ... // failed or cancelled: nothing partial is kept
//
// Between runs the processor keeps the pictures of its stages in named caches
// (a slider moved re-runs only the steps after the cached stage); a change of
// parameters or working state drops the caches it makes stale.
//
// Threads: one thread at a time runs a processor; no lock. Its pixel loops
// run on the kernels' workers.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/ImageFilter.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/LightCurve.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Common/imaging/develop/Demosaik.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopState.h"
#include "Common/imaging/develop/RawTuningTables.h"

#include <memory>

// Outcomes of a run (GetStatus).
enum DevelopStatus : int
{
    DevelopStatusDone = 1,      // a picture was produced
    DevelopStatusNothingNew = 2, // the mode found nothing to render; the picture on display stays valid
    DevelopStatusFailed = 3,    // running, or failed
};

// The stage caches.
enum DevelopCache : int
{
    CacheFullResTune = 0,     // "DevelopMode.TuneHQDCacheFullRes"
    CacheTuneDemosaiked = 1,  // "DevelopMode.TuneHQDemosaikedCache"
    CacheGeometry = 2,        // "DevelopMode.GeometryCache"
    CacheGeometryLens = 3,    // "DevelopMode.GeometryLDCache"
    CacheDetailView = 4,      // "DevelopMode.DetailCacheViewRes"
    CacheDetailPreview = 5,
    CacheRepair = 6,
    kDevelopCacheCount = 7,
};

class CDevelopProcessor : public CImageFilter
{
public:
    CDevelopProcessor();
    ~CDevelopProcessor() override;

    // Installs a working state, dropping the caches it makes stale.
    void InvalidateCaches(const CDevelopState& state);
    void ClearCaches();
    void GetState(CDevelopState* out) const { *out = state; }
    const CDevelopState& State() const { return state; }
    CDIBPtr GetFullResCache() const { return caches[CacheFullResTune]; }
    void DropFullResCache();
    int GetStatus() const { return status; }
    // The cache's picture (for tests and the develop page).
    CDIBPtr GetCache(int which) const { return which >= 0 && which < kDevelopCacheCount ? caches[which] : CDIBPtr(); }
    // Fills a cache (with its label); the detail view's is then valid for
    // the current region.
    void SetCache(int which, const CDIBPtr& picture);
    // The first step of a run: drops the caches the change from the last
    // run's parameters makes stale, and takes these as the last run's.
    void ApplyParameterChange(const CDIBPtr& input, const CDevelopParams& params);

    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 0; }

    // Tuning of the region of a 64-bit sensor picture (demosaicked): the
    // conversion stage (channel tables unless alreadyScaled, highlights,
    // fill light, the camera's matrix, camera curves) and the tuning stage
    // (saturation, vibrance, tone curves, contrast). Empty for another
    // depth, a region beyond the full size or a failed allocation; a
    // cancelled pass gives an empty picture too.
    CDIBPtr RAWApplyTuning(const CDIBPtr& input, const RECT& region, CDevelopParams& params, bool alreadyScaled,
                           bool noStatistics, bool convertStage, bool tuneStage, bool explicitSize, int fullWidth,
                           int fullHeight, const CDIBPtr& output = CDIBPtr());
    // Tuning of a region: a RAW source goes to RAWApplyTuning with both
    // stages; any other picture through the RGB tables, in its own format.
    CDIBPtr ApplyTuning(const CDIBPtr& input, const RECT& region, CDevelopParams& params, bool alreadyScaled,
                        bool noStatistics);
    CDIBPtr ApplyLowQualityDemosaiking(const CDIBPtr& input, CDevelopParams& params, bool inPlace);
    CDIBPtr ApplyHighQualityDemosaiking(const CDIBPtr& input, const RECT& region, CDevelopParams& params, int quality,
                                        bool inPlace);
    CDIBPtr ApplyGeometry(const CDIBPtr& input, CDevelopParams& params, bool inPlace);
    CDIBPtr ApplyDetail(const CDIBPtr& input, const RECT& region, CDevelopParams& params, bool zoomed, bool inPlace);
    // The lighting step's preparation: the local contrast engine's minimum
    // and maximum maps of the picture (a RAW picture developed with the
    // defaults first, at 8 bits, through the geometry when asked); true at
    // once while maps of the picture's size are held.
    bool PerformLCEPreprocessing(const CDIBPtr& picture, CDevelopParams& params, bool withGeometry);
    // The brightening and darkening curves of "Lighting.Mode" (or the
    // stored ones) on the light curve; false for an unknown mode, or the
    // advanced mode without the engine's histograms.
    bool CreateLightingCurves(const CDevelopParams& params);
    // Copies of the engine's two maps; true when both exist.
    bool GetLightingPictures(CDIBPtr* minimumMap, CDIBPtr* maximumMap) const;
    // The engine's brightening and darkening histograms (256 x 256 blocks,
    // level x 256 + pixel level), valid until its next preparation; true
    // when both exist.
    bool GetLightingHistograms(const DWORD** brightening, const DWORD** darkening) const
    {
        *brightening = lce.GetBrighteningHistogram();
        *darkening = lce.GetDarkeningHistogram();
        return *brightening && *darkening;
    }
    // Empties the engine's maps (the picture or its frame changed).
    void ResetLightingPictures();
    // The smallest decode size worth decoding for a requested output size.
    static SIZE InputSizeNeeded(int requestedWidth, int requestedHeight, int fullWidth, int fullHeight,
                                const CDevelopParams& params, const CDevelopState& state);

private:
    CDIBPtr RunStandard(const CDIBPtr& input, const CDevelopParams& params);
    CDIBPtr RunTune(const CDIBPtr& input, CDevelopParams& params);
    CDIBPtr RunDetail(const CDIBPtr& input, CDevelopParams& params);
    CDIBPtr RunGeometryMode(const CDIBPtr& input, CDevelopParams& params);
    CDIBPtr RunRepair(const CDIBPtr& input, CDevelopParams& params);
    void InvalidateForParams(const CDIBPtr& input, const CDevelopParams& params);
    void Drop(int which) { caches[which].Release(); }
    void Store(int which, const CDIBPtr& picture);
    bool IsMosaicSource() const;
    CDIBPtr To8Bit(const CDIBPtr& picture);

    CDevelopState state;
    CDevelopParams params;
    SIZE rememberedInputSize = {0, 0};
    SIZE rememberedSourceSize = {0, 0};
    SIZE rememberedLightingSize = {0, 0};
    int status = DevelopStatusFailed;
    RECT previewRegion = {0, 0, 0, 0};
    CDIBPtr caches[kDevelopCacheCount];
    int detailCacheValid = 0;
    std::unique_ptr<int[]> toneCurveTable; // 3 x 65536: R, G, B
    CDevelopParams toneCurveParams;
    bool toneCurveBuilt = false;
    CDemosaikEngine demosaicEngine;
    CLocalContrastEnhancement lce;
    CLCELightCurve lightCurve;
    CRawTuningTables tuningTables;
    bool paramsValid = false;
};

// One development: a default parameter set read from `developText` (an
// unreadable text develops with the defaults), a fresh standard-mode state,
// for a RAW picture its multipliers, decode record and camera-curve document
// (`decoderName`), through a processor. Empty on failure or cancellation,
// when "ApplyDevelopProcessing: Failed!\n" goes to the debug output.
CDIBPtr ApplyDevelopProcessing(const CDIBPtr& picture, bool isRaw, const float cameraValues[4],
                               const ImageLoadParams& record, const WCHAR* decoderName, const WCHAR* developText,
                               double scale, IP_ProgressCallback progress, void* context, int inPlace,
                               bool output8Bit);
// The same with the decoder's own record (tests, the develop page).
CDIBPtr ApplyDevelopProcessing(const CDIBPtr& picture, bool isRaw, const DecoderRawInfo& record,
                               const WCHAR* decoderName, const WCHAR* developText, double scale,
                               IP_ProgressCallback progress, void* context, int inPlace, bool output8Bit);
// The RAW decode record a page decode kept, as the decoder filled it.
DecoderRawInfo RawInfoFromRecord(const ImageLoadParams& record, const float cameraValues[4]);

// Installs the develop step of the image decoders (Image::Load's input size
// and the page decoder's development); the program calls it once at start.
void InstallDevelopProcessing();
