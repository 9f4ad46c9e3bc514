// The viewer's zoom arithmetic: the five zoom modes, the table of zoom steps
// the zoom in and out commands walk (1 % to 10000 %), the fit of a picture
// to the room it has with the auto-shrink and auto-zoom rules, and the size
// the loader is asked to decode at.
//
// Plain functions of their arguments: the frame calls them on the
// user-interface thread.
#pragma once

#include "Platform/win32/Types.h"

#include <array>

namespace viewer
{
enum class ZoomMode : int
{
    ActualSize = 0, // 100 %
    FitWidth = 1,
    FitHeight = 2,
    FitWhole = 3,
    Lock = 4, // the zoom kept from picture to picture
};

inline bool IsFitMode(ZoomMode mode) { return mode == ZoomMode::FitWidth || mode == ZoomMode::FitHeight || mode == ZoomMode::FitWhole; }

// The zoom steps in percent, ascending; the zoom-to dialog lists them too.
inline constexpr std::array<int, 23> kZoomSteps = {1,   2,   3,    5,    7,    10,   15,   20,   30,   50,   70,  100,
                                                   150, 200, 300,  500,  700,  1000, 2000, 3000, 5000, 7000, 10000};
inline constexpr int kLeastZoomPercent = 1;
inline constexpr int kMostZoomPercent = 10000;
// A fit never goes below 1 % nor above 10000 %.
inline constexpr double kLeastFit = 0.01, kMostFit = 100.0;

// The table's neighbour of a zoom factor, in percent: upward the first step
// above it (the last step when none is), downward the last step below it
// (the first when none is). The factor is rounded to a whole percent first.
int ZoomStepPercent(double factor, bool up);

struct FitRequest
{
    ZoomMode mode = ZoomMode::FitWhole;
    SIZE picture{};       // the picture's full size
    SIZE area{};          // the room it has
    double present = 1.0; // the view's zoom now
    bool autoShrink = true;  // "ViewerAutoShrink": a large picture is reduced to fit
    bool autoZoom = false;   // "ViewerAutoZoom": a small picture is enlarged to fit
};
// The fit factor; 0 when there is nothing to fit (no picture, no room). A
// mode that does not fit gives 1.
double FitFactor(const FitRequest& request);

struct DecodeSizeRequest
{
    ZoomMode mode = ZoomMode::FitWhole;
    bool panLock = false;
    bool userZoomed = false;
    SIZE area{};      // the display area
    SIZE picture{};   // the picture's full size
    double zoom = 1.0; // the view's zoom
    bool magnifier = false; // the magnifier pane needs every pixel
};
// The bounding size the loader decodes within; (0, 0) for the full size.
SIZE DecodeBoundingSize(const DecodeSizeRequest& request);
} // namespace viewer
