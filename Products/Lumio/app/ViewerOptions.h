// CViewerOptions: the viewer frame (fitting and zoom, background, full
// screen, slide-show timing and order, panes and bars, magnifier and
// histogram, the decoding thread's time slices). Product key. Its
// destructor does not save: changes reach the registry through the store's
// SaveAll.
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <utility>

class CViewerOptions : public COptionsTemplate
{
public:
    static constexpr int kBackgroundImageFeature = 11;
    static constexpr int kHistogramFeature = 30;
    static constexpr int kMagnifierFeature = 31;
    static constexpr int kExposureWarningFeature = 10;
    enum BackgroundStyle : int32_t
    {
        kSchemeBackground = 0,
        kCustomColour = 1,
        kBackgroundImage = 2
    };
    enum Pane
    {
        kToolbar = 0,
        kStatusbar,
        kPageView,
        kHistogram,
        kSurvey,
        kMagnifier,
        kProperties,
        kFilmstrip,
        kPaneCount
    };
    // Pan positions are stored as fractions times this.
    static constexpr double kPanScale = 10000.0;

    explicit CViewerOptions(const CString& keyPath);
    ~CViewerOptions() override = default;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    CString GetBackgroundImage() const { return backgroundImage; }
    void SetBackgroundImage(const CString& path) { backgroundImage = path; }
    std::pair<double, double> GetPanLockPosition() const { return {panLockX, panLockY}; }
    void SetPanLockPosition(double x, double y)
    {
        panLockX = x;
        panLockY = y;
    }
    int32_t IsPaneVisible(int pane) const;
    void SetPaneVisible(int pane, int32_t value);

    int32_t alwaysOnTop = 0;
    int32_t autoShrink = 1;
    int32_t autoZoom = 0;
    int32_t stickyZoom = 0;
    int32_t fullScreenMode = 0;
    int32_t blankCursor = 1;
    int32_t exitAfterDelete = 0;
    int32_t showFullPath = 0;
    int32_t viewAll = 1;
    CString backgroundImage;
    int32_t backgroundStyle = kSchemeBackground;
    int32_t backgroundColour = 0;
    int32_t zoomMode = 3;
    int32_t startupMode = 1;
    int32_t dropTargetMode = 2;
    int32_t panLock = 0;
    double panLockX = 0.5;
    double panLockY = 0.5;
    int32_t syncShowNewImmed = 1;
    int32_t syncIgnoreOpen = 1;
    int32_t syncSort = 1;
    int32_t showPlaceHolder = 1;
    int32_t sharpen = 0;
    int32_t ssFlipDelay = 2000;
    int32_t ssWrap = 1;
    int32_t ssReadAhead = 1;
    int32_t ssCacheBehind = 1;
    int32_t ssPlayAudio = 1;
    int32_t autoFlipReady = 1;
    int32_t ssAuto = 1;
    int32_t ssSequenceMode = 0;
    // The panes, in pane order (IsPaneVisible).
    int32_t showToolbar = 1;
    int32_t showStatusbar = 1;
    int32_t showPageView = 1;
    int32_t showHistogram = 0;
    int32_t showSurvey = 0;
    int32_t showMagnify = 0;
    int32_t showProperties = 0;
    int32_t showFilmstrip = 1;
    int32_t magnifyingGlassPower = 4;
    int32_t magnifyingGlassSmoothing = 1;
    int32_t magnifyingGlassFixed = 1;
    int32_t showRawProcessingThumbs = 1;
    int32_t histRed = 1, histGreen = 1, histBlue = 1, histGrey = 0;
    int32_t showHistValues = 1;
    int32_t decodeThreadInitialQuanta = 20;
    int32_t decodeThreadPaintQuanta = 10;
    int32_t decodeThreadStepQuanta = 10;
    int32_t viewTool = 0;
    int32_t showExposureWarning = 0;
    int32_t useGlance = 1;
    int32_t enableAutoFadeFloatingWindows = 0;
};
