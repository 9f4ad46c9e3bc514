#include "Common/imaging/CloudEffects.h"

#include "Common/imaging/AddNoise.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PasteBlend.h"
#include "Common/imaging/PerlinNoise.h"
#include "Common/imaging/PixelKernels.h"
#include "ArtisticSupport.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <climits>
#include <cstring>
#include <vector>

namespace cloudeffects
{
constexpr int kBlendNormal = 0;     // IP_BlendPixel24's plain colour
constexpr int kBlendLuminosity = 14; // hue and saturation of the one, lightness of the other
constexpr int kWhite = 0xFFFFFF;

// The old photo's clouds: the record the effect always asks the clouds cache for.
CCloudParams OldPhotoClouds(const CFilterParams& caller)
{
    CCloudParams clouds;
    clouds.progress = caller.progress;
    clouds.progressData = caller.progressData;
    clouds.octaves = 10;
    clouds.persistence = 0.54;
    clouds.frequency = 0.014;
    clouds.cover = 62;
    clouds.sharpness = 0.99;
    clouds.colour = kWhite;
    return clouds;
}

// The low byte of a grey level that may lie far outside 0..255 (a sharpness
// above 1 makes it fall without bound): as the processor truncates, a value
// beyond the integers becomes the smallest integer, whose low byte is 0.
BYTE LowByte(double g)
{
    if (!(g > double(INT_MIN) && g < double(INT_MAX)))
        return 0;
    return BYTE(int(g) & 0xFF);
}
} // namespace cloudeffects

// ---- clouds ---------------------------------------------------------------------------------

bool CClouds::Kernel(const CDIBPtr& output, const CDIBPtr& input, CCloudParams& p)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    CPerlinNoise2D noise;
    noise.SetOctaveCount(p.octaves);
    noise.SetFrequency(float(p.frequency));
    noise.SetPersistence(float(p.persistence));
    noise.SetWidth(w);
    noise.SetHeight(h);
    if (!noise.Init())
        return false;
    const double N = CPerlinNoise::GetAmplitudeBound(p.octaves, float(p.persistence));
    return artistic::ParallelRowsReported(h, p, 4, [&](int y) {
        std::vector<float> values(static_cast<size_t>(w));
        noise.GetRow(y, w, values.data());
        BYTE* out = output->GetScanLine(y);
        for (int x = 0; x < w; ++x, out += 3)
        {
            const double v = values[size_t(x)];
            int e = int(255 * (v + N / 2) / N) - p.cover;
            if (e < 0)
                e = 0;
            out[0] = out[1] = out[2] = cloudeffects::LowByte(255 - 255 * std::pow(p.sharpness, e));
        }
    });
}

// ---- glowing edges --------------------------------------------------------------------------

CDIBPtr CGlowingEdges::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    CDIBPtr result = CArtisticFilterOf::RunBasic(input, params);
    if (!cachingEnabled)
        EnableCaching(0);
    return result;
}

bool CGlowingEdges::Kernel(const CDIBPtr& output, const CDIBPtr& input, CGlowingEdgesParams& p)
{
    const CDIBPtr edges = GetSobel(p.progress, p.progressData);
    if (edges.IsNull() || edges->GetWidth() != input->GetWidth() || edges->GetHeight() != input->GetHeight() ||
        edges->GetBitCount() != 24)
        return false;
    const int w = input->GetWidth(), h = input->GetHeight();
    const int b = std::clamp(p.brightness, 1, 1000);
    const artistic::Bgr c = artistic::FromColorRef(p.colour);
    const BYTE colour[3] = {c.b, c.g, c.r};
    const double shift = b * 0.0016 - 2.4;
    // The weight depends on the edge level alone: one table of the 256 levels.
    int weights[256];
    for (int l = 0; l < 256; ++l)
        weights[l] = l + 900 * int(2.4 * std::pow(0.1, -2 * (l / 255.0 + shift)));
    for (int y = 0; y < h; ++y)
    {
        const BYTE* in = input->GetScanLine(y);
        const BYTE* e = edges->GetScanLine(y);
        BYTE* out = output->GetScanLine(y);
        for (int x = 0; x < w; ++x, in += 3, e += 3, out += 3)
        {
            std::memcpy(out, in, 3);
            IP_BlendPixel24(out, colour, weights[(e[0] + e[1] + e[2]) / 3], cloudeffects::kBlendNormal);
        }
        if (!filtersupport::Report(p, y, h))
            return false;
    }
    return true;
}

// ---- old photo ------------------------------------------------------------------------------

CDIBPtr COld::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    CDIBPtr result = CArtisticFilterOf::RunBasic(input, params);
    if (!cachingEnabled)
        EnableCaching(0);
    return result;
}

bool COld::Kernel(const CDIBPtr& output, const CDIBPtr& input, COldParams& p)
{
    const CDIBPtr clouds = GetClouds(cloudeffects::OldPhotoClouds(p));
    if (clouds.IsNull())
        return false;
    CDIBPtr white = filtersupport::AllocateLike(input);
    if (white.IsNull() || !IP_FillDIB(white, cloudeffects::kWhite, 0))
        return false;
    CAddNoiseParams noiseParams;
    noiseParams.density = 900;
    noiseParams.amplitude = 100;
    noiseParams.tint = 0;
    noiseParams.nearColor = 0;
    noiseParams.monochrome = 1;
    noiseParams.seed = 1;
    noiseParams.progress = p.progress;
    noiseParams.progressData = p.progressData;
    CAddNoise noiseFilter;
    const CDIBPtr noise = noiseFilter.Run(white, noiseParams);
    if (noise.IsNull())
        return false;
    IP_PasteParams paste;
    paste.mode = cloudeffects::kBlendNormal;
    paste.opacity = 20;
    const CDIBPtr mix = IP_PasteDIBCopy(clouds, CDIBPtr(), noise, CDIBPtr(), paste, nullptr, nullptr);
    if (mix.IsNull())
        return false;
    CColorizeParams colorizeParams;
    colorizeParams.progress = p.progress;
    colorizeParams.progressData = p.progressData;
    CColorize colorize;
    const CDIBPtr toned = colorize.Run(mix, colorizeParams);
    if (toned.IsNull() || toned->GetBitCount() != 24)
        return false;
    const int w = input->GetWidth(), h = input->GetHeight();
    const int weight = std::clamp(255 - p.strength, 0, 255);
    for (int y = 0; y < h; ++y)
    {
        const BYTE* in = input->GetScanLine(y);
        const BYTE* t = toned->GetScanLine(y);
        BYTE* out = output->GetScanLine(y);
        for (int x = 0; x < w; ++x, in += 3, t += 3, out += 3)
        {
            BYTE pixel[3] = {t[0], t[1], t[2]};
            IP_BlendPixel24(pixel, in, weight, cloudeffects::kBlendLuminosity);
            std::memcpy(out, pixel, 3);
        }
        if (!filtersupport::Report(p, y, h))
            return false;
    }
    return true;
}
