// The effects browser's previews.
#include "Products/Lumio/viewer/EffectPreview.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Negative.h"

#include <memory>

namespace viewer
{
namespace
{
// Colorize's preview: hue 8 %, saturation 24 %.
constexpr int kPreviewHue = 8, kPreviewSaturation = 24;

// Runs a fresh filter object on the source. Without a params argument the parameter type must be
// named in the call and its default values are used; Colorize passes its own, and the type is
// deduced.
template <class Filter, class Params> CDIBPtr Run(const CDIBPtr& source, Params params = {})
{
    Filter filter;
    return filter.Run(source, params);
}
} // namespace

// The source must not be the same variable as out, because out is emptied before the source is
// read.
bool MakeEffectPreview(CDIBPtr& out, int group, int effect, const CDIBPtr& source)
{
    out.Release();
    if (source.IsNull())
        return false;
    const auto is = [&](int g, int e) { return group == g && effect == e; };
    if (is(kEffectGroupEdges, 1))
        out = Run<CEdgeDetect, CEdgeDetectParams>(source);
    else if (is(kEffectGroupEdges, 2))
        out = Run<CSobel, CSobelParams>(source);
    else if (is(kEffectGroupColour, 2))
        out = Run<CNegative, CNegativeParams>(source);
    else if (is(kEffectGroupColour, 3))
    {
        CColorizeParams params;
        params.hue = kPreviewHue;
        params.saturation = kPreviewSaturation;
        out = Run<CColorize>(source, params);
    }
    else if (is(kEffectGroupTexture, 14))
        out = Run<CCrosshatch, CCrosshatchParams>(source);
    else if (is(kEffectGroupDrawing, 2))
        out = Run<CPencil, CPencilParams>(source);
    else if (is(kEffectGroupDrawing, 3))
        out = Run<CCrayonDrawing, CCrayonDrawingParams>(source);
    // An unlisted pair of group and effect leaves out empty, just as a filter without a result
    // does, so both give false.
    return !out.IsNull();
}
} // namespace viewer
