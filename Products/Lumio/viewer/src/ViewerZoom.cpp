// The viewer's zoom arithmetic.
#include "Products/Lumio/viewer/ViewerZoom.h"

#include <algorithm>

namespace viewer
{
int ZoomStepPercent(double factor, bool up)
{
    const int percent = int(factor * 100.0 + 0.5);
    if (up)
    {
        for (int step : kZoomSteps)
            if (step > percent)
                return step;
        return kZoomSteps.back();
    }
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < percent)
            return *it;
    return kZoomSteps.front();
}

double FitFactor(const FitRequest& r)
{
    if (r.picture.cx <= 0 || r.picture.cy <= 0 || r.area.cx <= 0 || r.area.cy <= 0)
        return 0;
    const double gx = double(r.area.cx) / r.picture.cx, gy = double(r.area.cy) / r.picture.cy;
    double f = 1.0;
    switch (r.mode)
    {
    case ZoomMode::FitWidth: f = std::clamp(gx, kLeastFit, kMostFit); break;
    case ZoomMode::FitHeight: f = std::clamp(gy, kLeastFit, kMostFit); break;
    case ZoomMode::FitWhole: f = std::clamp(std::min(gx, gy), kLeastFit, kMostFit); break;
    default: break;
    }
    // Without auto-shrink a large picture is not reduced below the present
    // zoom (nor below 100 % of a zoom above it); without auto-zoom a small
    // one is not enlarged beyond 100 % (or the present zoom when larger).
    if (!r.autoShrink && std::min(1.0, r.present) > f)
        f = std::min(1.0, r.present);
    if (!r.autoZoom && std::max(1.0, r.present) < f)
        f = std::max(1.0, r.present);
    return f;
}

SIZE DecodeBoundingSize(const DecodeSizeRequest& r)
{
    SIZE box{0, 0};
    const bool fitting = IsFitMode(r.mode);
    if (fitting)
        box = r.area;
    if (r.mode == ZoomMode::Lock || (r.panLock && !(fitting && !r.userZoomed)))
        box = SIZE{LONG(r.picture.cx * r.zoom + 0.5), LONG(r.picture.cy * r.zoom + 0.5)};
    if (r.magnifier)
        box = r.picture;
    return box;
}
} // namespace viewer
