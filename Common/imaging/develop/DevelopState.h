// The develop processor's working state (which mode to run, which source
// pictures exist, what the RAW decoder delivered), the tests that say
// whether a settings group has any effect (steps without one are skipped),
// the group comparisons that say which caches a change makes stale, and a
// heap holder of a parameter set.
//
//     CDevelopState state;               // standard mode, no sources yet
//     state.isRaw = 1;
//     if (IsSharpeningEffective(params, state)) ...
//     if (!GeometrySettingsEqual(before, after)) ...  // the geometry cache is stale
//
// Plain records and functions; a state belongs to one thread at a time.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/DecoderRawInfo.h"
#include "Common/imaging/DevelopParams.h"
#include "Platform/win32/Types.h"

#include <memory>

// What the develop processor is asked to do.
enum DevelopMode : int
{
    DevelopModeStandard = 0, // the developed picture
    DevelopModeTune = 1,     // tuning only (exposure, colour, curves, lighting)
    DevelopModeDetail = 2,   // sharpening and noise
    DevelopModeGeometry = 3, // turns, straightening, perspective, crop
    DevelopModeRepair = 4,
};

// Passes of a render: the complete render, and the two interactive ones.
enum DevelopRenderPass : int
{
    DevelopPassQuick = 0,
    DevelopPassInteractive = 1,
    DevelopPassComplete = 2,
};

constexpr int kCameraCurveNodes = 256;

// One of the camera's own tone curves (RGB, R, G, B), in 0 … 1.
struct CCameraCurve
{
    int nodeCount = 2;
    double nodesX[kCameraCurveNodes] = {0.0, 1.0};
    double nodesY[kCameraCurveNodes] = {0.0, 1.0};
};

// The camera's as-shot levels that come with the RAW decode record.
struct CRawShotLevels
{
    int contrast = 0;
    int vibrance = 0;
    int sharpening = 0; // 0: the camera did not sharpen
    int noise = 0;      // 0: the camera did not reduce noise
};

class CDevelopState
{
public:
    CDevelopState() = default;
    // Copies every field; pictures are shared, not duplicated.
    CDevelopState(const CDevelopState&) = default;
    CDevelopState& operator=(const CDevelopState&) = default;

    int mode = DevelopModeStandard;
    int finalQuality = 0;                  // a full render is asked for
    int renderPass = DevelopPassComplete;
    CDIBPtr source;                        // the full-resolution source
    CDIBPtr lightingSource;                // reduced, for the lighting preparation
    CDIBPtr viewSource;                    // at the view's resolution
    int showClipping = 0;                  // tuning paints clipped pixels
    RECT region = {0, 0, 0, 0};            // the part to render; empty: all
    double regionScale = 1.0;              // of the full-resolution region render
    double viewScale = 1.0;
    int collectStatistics = 0;
    int wantLocalHistograms = 0;
    DWORD correctorOption = 0;             // a packed colour the geometry correctors fill outside pixels with
    int output8Bit = 0;
    int isRaw = 0;                         // the source is RAW sensor data
    DecoderRawInfo rawDecodeRecord{};      // as the RAW decoder filled it
    CRawShotLevels rawShotLevels;
    double cameraMultipliers[4] = {0.0, 0.0, 0.0, 0.0};
    int rawReady = 0;
    int rawMosaic = 0;
    int mosaicVariant = 0;
    int statisticsBeforeCurve = 0;
    int keepFullRes = 0;                   // keep a whole-picture full-resolution render
    CDIBPtr cachedFullRes;                 // a full-resolution developed picture the caller has
    int cameraCurvesValid = 0;
    CCameraCurve cameraCurves[4];          // RGB, R, G, B
};

// Effect tests: true when the group changes the picture.
bool IsTuningNeeded(const CDevelopParams& params, const CDevelopState& state);
bool IsHighlightRecoveryEffective(const CDevelopParams& params);
bool IsVibranceEffective(const CDevelopParams& params);
bool IsLightingEffective(const CDevelopParams& params);
bool IsToneCurvesEffective(const CDevelopParams& params);
bool IsAdvancedHSLEffective(const CDevelopParams& params);
bool IsSharpeningEffective(const CDevelopParams& params, const CDevelopState& state);
bool IsNoiseReductionEffective(const CDevelopParams& params, const CDevelopState& state);
bool IsQuarterTurnEffective(const CDevelopParams& params);
bool IsStraightenEffective(const CDevelopParams& params);
bool IsLensDistortionEffective(const CDevelopParams& params);
bool IsPerspectiveEffective(const CDevelopParams& params);
bool IsCropEffective(const CDevelopParams& params);
// Either untitled switch is set.
bool IsCopyStepNeeded(const CDevelopParams& params);
// Sharpening or noise reduction has an effect.
bool IsDetailNeeded(const CDevelopParams& params, const CDevelopState& state);

// Group comparisons (true when equal).
// Exposure, colour profile, white balance, tone curves, lighting, advanced HSL.
bool TuningSettingsEqual(const CDevelopParams& a, const CDevelopParams& b);
// Sharpening and noise reduction.
bool DetailSettingsEqual(const CDevelopParams& a, const CDevelopParams& b);
// Chromatic aberration, rotation, lens distortion, perspective, crop.
bool GeometrySettingsEqual(const CDevelopParams& a, const CDevelopParams& b);

// Owns a copy of a parameter set and deletes it with itself.
class CDevelopParamsHolder
{
public:
    explicit CDevelopParamsHolder(const CDevelopParams& params) : params(std::make_unique<CDevelopParams>(params)) {}
    CDevelopParams& Get() { return *params; }
    const CDevelopParams& Get() const { return *params; }

private:
    std::unique_ptr<CDevelopParams> params;
};
