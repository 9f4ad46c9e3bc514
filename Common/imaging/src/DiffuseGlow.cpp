/*
 * Adds a glow by blurring the whole input with a radius scaled to its shorter side, then screening
 * the blurred picture over the input at full opacity. Parameters of the wrong type, an input
 * without pixels or a failed blur give a null result.
 */
#include "Common/imaging/DiffuseGlow.h"

#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Paste.h"
#include "FilterSupport.h"

#include <algorithm>

namespace
{
constexpr int kLargestGlowRadius = 240;
constexpr int kScreenMode = 1; // the paste's blend mode: a + b - a × b / 255
constexpr int kFullOpacity = 100;
} // namespace

CDiffuseGlow::CDiffuseGlow()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

int CDiffuseGlow::GlowRadius(int width, int height, const CDiffuseGlowParams& params)
{
    // A 1000 × 800 picture at glowAmount 50 gets 800 × 0.2 × 0.5 = 80; the lower clamp keeps tiny
    // pictures from a zero radius.
    const int radius = static_cast<int>(std::min(width, height) * 0.2 * params.glowAmount * 0.01);
    return std::clamp(radius, 1, kLargestGlowRadius);
}

CDIBPtr CDiffuseGlow::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CDiffuseGlowParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    CGaussianBlurParams blur;
    blur.radius = GlowRadius(input->GetWidth(), input->GetHeight(), *record);
    blur.progress = params.progress;
    blur.progressData = params.progressData;
    CGaussianBlur blurring;
    blurring.maxThreads = maxThreads;
    CDIBPtr blurred = blurring.Run(input, blur);
    if (blurred.IsNull())
        return CDIBPtr();
    IP_PasteParams paste;
    paste.mode = kScreenMode;
    paste.opacity = kFullOpacity;
    return IP_PasteDIBCopy(input, CDIBPtr(), blurred, CDIBPtr(), paste, nullptr, nullptr);
}
