// The lighting filter: brightens pixels whose neighbourhood is dark and
// darkens pixels whose neighbourhood is bright. It works from two 8-bit
// maps of local levels (IP_LocalMinMax, LocalMeans.h: the minimum map from
// each pixel's darkest channel, the maximum map from its brightest) and two
// 256-entry curves, the brightening curve indexed by the maximum-map level
// and the darkening curve by the minimum-map level (normally shaped by a
// CLCELightCurve, LightCurve.h).
//
// A typical client calls Prepare (the maps and, after SetMode(true), the
// two 256 × 256 histograms of (map level, pixel statistic) pairs), hands
// the histograms to a CLCELightCurve, shapes the curves there and runs the
// filter through Run with a CLCEParams; the maps kept from Prepare are used
// again while the radii and kinds are the same and the picture has their
// size, so only the tone pass (ApplyFilter) runs.
//
//     CLocalContrastEnhancement lce;
//     lce.SetMode(true);
//     lce.Prepare(picture, m / 2, m / 10, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f);
//     curve.SetHistograms(lce.GetBrighteningHistogram(), lce.GetDarkeningHistogram());
//     curve.SetSimple(1.0, 0.5, -0.5);
//     CLCEParams params; ... (curves, the same radii)
//     CDIBPtr lit = lce.Run(picture, params);
//
// The kept maps do not identify the picture: a client that changes it
// calls SetCaching(false) or ReleaseMaps before the next run.
//
// Tuning file (LocalMeansTuningFile(), section "LocalLevels", read on every
// call): "Debug" 1/2 returns the minimum/maximum map instead of a picture,
// other non-zero values an empty picture; "BlackClippingType" (1) and
// "WhiteClippingType" (3) choose the statistic each histogram counts.
//
// Threads: an object serves one thread at a time and holds no lock; the
// map build and the tone pass run parallel loops inside one call.
#pragma once

#include "Common/imaging/ImageFilter.h"

#include <memory>

// The statistic a pixel adds to a histogram row ("BlackClippingType",
// "WhiteClippingType").
enum LCEClippingType : int
{
    LCE_CLIP_MIN_CHANNEL = 0, // the darkest channel
    LCE_CLIP_MAX_CHANNEL = 1, // the brightest channel
    LCE_CLIP_LUMINANCE = 2,   // (306 R + 601 G + 117 B + 512) / 1024
    LCE_CLIP_EACH_CHANNEL = 3, // one count at each channel (counts then (n + 2) / 3)
};

// What "Debug" makes RunBasic return.
enum LCEDebugOutput : int
{
    LCE_DEBUG_OFF = 0,
    LCE_DEBUG_MINIMUM_MAP = 1,
    LCE_DEBUG_MAXIMUM_MAP = 2,
};

// A 256 × 256 table for the perceptual mode: entry [j × 256 + i] the level
// i brightened by curve[j] in a perceptual tone space,
// 255 × ∛(ln(1 + t_i × 49 × curve[j]³) / ln 50), t_i = (50^((i/255)³) − 1) / 49
// (the identity where curve[j] is 1). With gainForm each entry is that
// level divided by i, a gain for 16-bit samples of high byte i; the entry of
// i = 0 is the gain of level 1. The cube roots take the SSE approximation
// (a guess from the float's bits, refined by Newton steps) when the
// processor offers SSE, else pow; the two differ in the last digits only.
std::unique_ptr<float[]> CreatePerceptualTable(const double curve[256], bool gainForm);
// The table by the portable cube root alone (no SSE), for comparison.
std::unique_ptr<float[]> CreatePerceptualTablePortable(const double curve[256], bool gainForm);

class CLocalContrastEnhancement : public CImageFilter
{
public:
    static constexpr int kHistogramSize = 256 * 256; // counts of a histogram block, [level × 256 + statistic]
    static constexpr int kNoKey = -9999;             // the radii of the key before the first build

    CLocalContrastEnhancement();
    ~CLocalContrastEnhancement() override;

    // Non-zero keeps the maps between runs; zero releases them (and the base's caches).
    void EnableCaching(int enable) override;
    void SetCaching(bool enable) { EnableCaching(enable ? 1 : 0); }
    // The filtered picture of params' area (a CLCEParams), or empty on a bad
    // area, a failed map build or a cancel.
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

    // Builds the maps (and the histograms when SetMode(true)) without
    // filtering, or keeps the maps held when caching is on, both exist with
    // the source's size and the four key values match. Progress from
    // progressStart to progressEnd (fractions of 1) in percent of 100.
    bool Prepare(const CDIBPtr& source, int maxMapRadius, int minMapRadius, int channelMode, int kernelMode,
                 int stretchMaps, IP_ProgressCallback progress, void* progressData, float progressStart,
                 float progressEnd);
    // True: the map build also fills the three histograms.
    void SetMode(bool makeHistograms) { makeHistograms_ = makeHistograms; }
    // True: the tone pass counts its output into the output histogram.
    void SetCollectOutputHistogram(bool collect) { collectOutputHistogram_ = collect; }

    // The 256 × 256 blocks [map level × 256 + statistic]; null before the first build.
    const DWORD* GetBrighteningHistogram() const { return brighteningHistogram_.get(); }
    const DWORD* GetDarkeningHistogram() const { return darkeningHistogram_.get(); }
    // 256 counts each: the source's luminance (a histogram build) and the tone pass's output.
    const int* GetLuminanceHistogram() const { return luminanceHistogram_; }
    const int* GetOutputHistogram() const { return outputHistogram_; }

    // The maximum-map and minimum-map levels at column x, row y from the top
    // (either pointer may be null); false without both maps or outside them.
    bool GetLocalMinMax(int x, int y, int* maxLevel, int* minLevel) const;
    // Shared handles of the maps (8-bit grey, the source's size; empty when none).
    CDIBPtr GetMinimumMap() const { return minimumMap_; }
    CDIBPtr GetMaximumMap() const { return maximumMap_; }
    // Empties both maps; the key stays, and the next build runs in full.
    void ReleaseMaps();

    // The builders behind Prepare: the maps (the source's planes through
    // IP_LocalMinMax, stretched on request, then the histograms when asked)
    // and the histograms of the source against the maps held.
    bool CreateMinMaxDIBs(CDIBPtr source, int maxMapRadius, int minMapRadius, int channelMode, int kernelMode,
                          int stretchMaps, IP_ProgressCallback progress, void* progressData, float progressStart,
                          float progressEnd);
    bool CreateMinMaxHistograms(const CDIBPtr& source);

    // The tone pass: the source's area through the maps and curves into the
    // destination (area width × height, the source's bit count: 8, 16, 24
    // or 64). False when a pointer is null, the bit counts differ or are
    // not taken, the maps are missing or not of the source's size, or the
    // callback cancelled (rows written stay).
    bool ApplyFilter(BITMAPINFOHEADER* destHeader, BYTE* destBits, const BITMAPINFOHEADER* sourceHeader,
                     const BYTE* sourceBits, const double* brighteningCurve, const double* darkeningCurve,
                     int channelMix, int logCurve, int sCurve, int scaleDarkening, int perceptual, int shadowLift,
                     int contrast, int showClipping, RECT area, IP_ProgressCallback progress, void* progressData,
                     float progressStart, float progressEnd);

    // How many times the maps were built (a diagnostic for callers and tests).
    int MapBuildCount() const { return mapBuilds_; }

private:
    bool MapsMatch(const CDIBPtr& source, int maxMapRadius, int minMapRadius, int channelMode,
                   int kernelMode) const;

    CDIBPtr minimumMap_;
    CDIBPtr maximumMap_;
    int keyMaxMapRadius_ = kNoKey;
    int keyMinMapRadius_ = kNoKey;
    int keyChannelMode_ = 1;
    int keyKernelMode_ = -1;
    std::unique_ptr<DWORD[]> darkeningHistogram_;
    std::unique_ptr<DWORD[]> brighteningHistogram_;
    int luminanceHistogram_[256] = {};
    int outputHistogram_[256] = {};
    bool makeHistograms_ = false;
    bool collectOutputHistogram_ = false;
    int mapBuilds_ = 0;
};
