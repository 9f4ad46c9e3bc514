// The lighting filter's run, its local-level maps (built through
// IP_LocalMinMax and kept by a four-value key) and the two-dimensional
// histograms the curve model predicts clipping from. The tone pass is in
// LocalToneMapping.cpp.

#include "Common/imaging/LocalContrastEnhancement.h"

#include "Common/foundation/Timing.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/LocalMeans.h"
#include "FilterSupport.h"
#include "Platform/win32/Profile.h"

#include <algorithm>
#include <cstring>

namespace lcemaps
{
// The tone pass gets the last tenth of the range when the maps are built in the same run, and the
// whole range when they are reused.
constexpr float kMapShare = 0.9f; // of a run's progress range, when the maps are built in it

// A "LocalLevels" key of the tuning file, read afresh.
int LocalLevelsValue(const char16_t* key, int fallback)
{
    const std::u16string file = LocalMeansTuningFile();
    return static_cast<int>(GetPrivateProfileIntW(u"LocalLevels", key, fallback, file.c_str()));
}

// Makes one 8-bit map of the given size with an identity grey palette, so it can be shown as a
// picture as well as read as levels. The result is null when the factory lock or the allocation
// fails, and the caller has to test for that.
CDIBPtr NewMap(int width, int height, const char16_t* name)
{
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    CDIBPtr map = factory->GetDIB(width, height, 8, 256, ramp, nullptr, FALSE);
    if (!map.IsNull())
        map->Label() = name;
    return map;
}

// Every pixel of an 8-bit map through a table.
void MapThrough(const CDIBPtr& map, const BYTE table[256])
{
    const int width = map->GetWidth();
    for (int y = 0; y < map->GetHeight(); ++y)
    {
        BYTE* row = map->GetScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = table[row[x]];
    }
}

// Finds the darkest and brightest level present. The bounds start inverted so that the first pixel
// sets both; a map without pixels would leave them at 255 and 0.
void LevelRange(const CDIBPtr& map, int& lowest, int& highest)
{
    lowest = 255;
    highest = 0;
    const int width = map->GetWidth();
    for (int y = 0; y < map->GetHeight(); ++y)
    {
        const BYTE* row = map->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            lowest = std::min<int>(lowest, row[x]);
            highest = std::max<int>(highest, row[x]);
        }
    }
}

// Builds a linear table that sends the lowest level to 0 and the highest to 255. With a range of
// 50 to 200, level 125 becomes 255 * 75 / 150 = 127. A flat map has no range to divide by, so it
// maps to mid-grey 128.
void StretchTable(int lowest, int highest, BYTE table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = lowest == highest ? 128 : filtersupport::ClampByte(255 * (i - lowest) / (highest - lowest));
}
} // namespace lcemaps

CLocalContrastEnhancement::CLocalContrastEnhancement()
{
    supportedFormats = {PF_GREY8, PF_GREY16, PF_RGB24, PF_RGB48};
    // MapsMatch refuses reuse while this is 0, so caching starts switched on.
    cachingEnabled = 1;
}

CLocalContrastEnhancement::~CLocalContrastEnhancement()
{
    ReleaseMaps();
}

// Switching caching off drops the maps at once instead of leaving them in memory until the next
// run.
void CLocalContrastEnhancement::EnableCaching(int enable)
{
    CImageFilter::EnableCaching(enable);
    if (!enable)
        ReleaseMaps();
}

// The key fields keep their old values, which does no harm: MapsMatch tests the map pointers
// before it looks at the key.
void CLocalContrastEnhancement::ReleaseMaps()
{
    minimumMap_.Release();
    maximumMap_.Release();
}

bool CLocalContrastEnhancement::MapsMatch(const CDIBPtr& source, int maxMapRadius, int minMapRadius, int channelMode,
                                          int kernelMode) const
{
    // The tone pass reads the maps at the source's positions: maps of
    // another size are never used for it, whatever their key.
    return cachingEnabled && !minimumMap_.IsNull() && !maximumMap_.IsNull() && !source.IsNull() &&
           minimumMap_->GetWidth() == source->GetWidth() && minimumMap_->GetHeight() == source->GetHeight() &&
           maximumMap_->GetWidth() == source->GetWidth() && maximumMap_->GetHeight() == source->GetHeight() &&
           keyMaxMapRadius_ == maxMapRadius && keyMinMapRadius_ == minMapRadius && keyChannelMode_ == channelMode &&
           keyKernelMode_ == kernelMode;
}

// Builds the maps ahead of a run. With caching on, a later RunBasic with the same size, radii and
// modes finds them through MapsMatch and goes straight to the tone pass.
bool CLocalContrastEnhancement::Prepare(const CDIBPtr& source, int maxMapRadius, int minMapRadius, int channelMode,
                                        int kernelMode, int stretchMaps, IP_ProgressCallback progress,
                                        void* progressData, float progressStart, float progressEnd)
{
    return CreateMinMaxDIBs(source, maxMapRadius, minMapRadius, channelMode, kernelMode, stretchMaps, progress,
                            progressData, progressStart, progressEnd);
}

// Reads both maps at one position. Either output pointer may be null, and neither target is
// written when the result is false.
bool CLocalContrastEnhancement::GetLocalMinMax(int x, int y, int* maxLevel, int* minLevel) const
{
    if (minimumMap_.IsNull() || maximumMap_.IsNull())
        return false;
    const int width = minimumMap_->GetWidth(), height = minimumMap_->GetHeight();
    if (x < 0 || y < 0 || x >= width || y >= height || maximumMap_->GetWidth() != width ||
        maximumMap_->GetHeight() != height)
        return false;
    if (maxLevel)
        *maxLevel = maximumMap_->GetScanLine(height - y - 1)[x];
    if (minLevel)
        *minLevel = minimumMap_->GetScanLine(height - y - 1)[x];
    return true;
}

// Makes sure of the maps, then allocates an output of the area's size and lets ApplyFilter fill
// it. Wrong parameters, a bad area, failed maps and a failed tone pass all come back as a null
// picture.
CDIBPtr CLocalContrastEnhancement::RunBasic(const CDIBPtr& input, CFilterParams& base)
{
    CLCEParams* params = dynamic_cast<CLCEParams*>(&base);
    if (!params || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    const int width = input->GetWidth(), height = input->GetHeight();
    // (0, 0, 0, 0) is the whole picture; anything else must lie inside it
    // and cover at least one pixel.
    RECT area = params->area;
    if (area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0)
        area = RECT{0, 0, width, height};
    // Right and bottom are exclusive: in a picture 100 wide, left 99 with right 100 is a valid
    // single column, while left 100 fails.
    if (area.left < 0 || area.left >= area.right || area.right > width || area.top < 0 || area.top >= area.bottom ||
        area.bottom > height)
        return CDIBPtr();

    // A debug value in the tuning file replaces the filter's result with one of the maps, at full
    // picture size whatever the area. A value that names neither map gives a null result.
    if (const int debug = lcemaps::LocalLevelsValue(u"Debug", LCE_DEBUG_OFF); debug != LCE_DEBUG_OFF)
    {
        if (!CreateMinMaxDIBs(input, params->maxMapRadius, params->minMapRadius, params->channelMode,
                              params->kernelMode, params->stretchMaps, params->progress, params->progressData,
                              float(params->progressStart), float(params->progressEnd)))
            return CDIBPtr();
        // The local pointer is taken before ReleaseMaps clears the members, so the chosen map
        // outlives them. The next run then has to build its maps again.
        CDIBPtr result = debug == LCE_DEBUG_MINIMUM_MAP   ? minimumMap_
                         : debug == LCE_DEBUG_MAXIMUM_MAP ? maximumMap_
                                                          : CDIBPtr();
        ReleaseMaps();
        return result;
    }

    const float s = float(params->progressStart), e = float(params->progressEnd);
    float toneStart = s;
    if (!MapsMatch(input, params->maxMapRadius, params->minMapRadius, params->channelMode, params->kernelMode))
    {
        // For a run reporting from 0.2 to 0.7, the maps use 0.2 to 0.65 and the tone pass
        // continues from 0.65.
        toneStart = s + lcemaps::kMapShare * (e - s);
        if (!CreateMinMaxDIBs(input, params->maxMapRadius, params->minMapRadius, params->channelMode,
                              params->kernelMode, params->stretchMaps, params->progress, params->progressData, s,
                              toneStart))
            return CDIBPtr();
    }

    CDIBPtr output;
    {
        // The inner block ends the factory lock's life before the tone pass, so it is not held
        // during the long part of the run.
        CDIBFactoryLock factory;
        if (!factory.IsValid())
            return CDIBPtr();
        output = factory->GetDIB(area.right - area.left, area.bottom - area.top, input->GetBitCount(),
                                 input->GetNumColors(), input->GetPalette(), nullptr,
                                 input->GetPixelFormat() == PF_GREY16);
    }
    if (output.IsNull())
        return output;
    // The whole input goes in together with the area, while the output covers just the area.
    if (!ApplyFilter(output->GetInfoHeader(), output->GetBits(), input->GetInfoHeader(), input->GetBits(),
                     params->brighteningCurve, params->darkeningCurve, params->channelMix, params->logCurve,
                     params->sCurve, params->scaleDarkening, params->perceptual, params->shadowLift, params->contrast,
                     params->showClipping, area, params->progress, params->progressData, toneStart, e))
        return CDIBPtr();
    return output;
}

// Fills the two maps for these settings, records their key, then stretches them and counts the
// histograms if asked. On failure both maps are released, so the pair is either complete or
// absent.
bool CLocalContrastEnhancement::CreateMinMaxDIBs(CDIBPtr input, int maxMapRadius, int minMapRadius, int channelMode,
                                                 int kernelMode, int stretchMaps, IP_ProgressCallback progress,
                                                 void* progressData, float progressStart, float progressEnd)
{
    if (input.IsNull() || !input->GetBits())
        return false;
    // Matching maps end the call here, with no progress report, no new histograms and no change to
    // the build count.
    if (MapsMatch(input, maxMapRadius, minMapRadius, channelMode, kernelMode))
        return true;
    DeltaTimer timer(u"LocalContrastEnhancement::CreateMinMaxDIBs()");
    timer.Report(u"Get luminance image", TRUE, TRUE);
    // The old maps are let go before the new ones are allocated, which keeps peak memory down.
    ReleaseMaps();
    const int width = input->GetWidth(), height = input->GetHeight();
    minimumMap_ = lcemaps::NewMap(width, height, u"LCE.LocalToneMapMin");
    maximumMap_ = lcemaps::NewMap(width, height, u"LCE.LocalToneMapMax");
    // One of the two allocations may have succeeded, so both are released to keep the pair
    // together.
    if (minimumMap_.IsNull() || maximumMap_.IsNull())
    {
        ReleaseMaps();
        return false;
    }
    // Counted before the work starts, so a build that is stopped or fails is included.
    ++mapBuilds_;
    // The minimum map and its radius come first here, the reverse of this method's own parameter
    // order. Swapping one pair without the other would build each map with the wrong radius.
    const int built = IP_LocalMinMax(*input->GetInfoHeader(), input->GetBits(), minimumMap_->GetBits(),
                                      maximumMap_->GetBits(), minMapRadius, maxMapRadius, channelMode, kernelMode,
                                      progress, progressData, progressStart, progressEnd);
    timer.Report(u"IP_LocalMinMax     ", TRUE, TRUE);
    keyMaxMapRadius_ = maxMapRadius;
    keyMinMapRadius_ = minMapRadius;
    keyChannelMode_ = channelMode;
    keyKernelMode_ = kernelMode;
    // The key has already been written at this point, but releasing the maps keeps MapsMatch from
    // accepting it.
    if (!built)
    {
        ReleaseMaps();
        return false;
    }
    if (stretchMaps)
    {
        int minLow, minHigh, maxLow, maxHigh;
        lcemaps::LevelRange(minimumMap_, minLow, minHigh);
        lcemaps::LevelRange(maximumMap_, maxLow, maxHigh);
        // The tables are skipped when both maps already run from 0 to 255. If just one does, its
        // table is the identity, since 255 * i / 255 = i.
        if (!(minLow <= 0 && minHigh >= 255 && maxLow <= 0 && maxHigh >= 255))
        {
            BYTE minTable[256], maxTable[256];
            lcemaps::StretchTable(minLow, minHigh, minTable);
            lcemaps::StretchTable(maxLow, maxHigh, maxTable);
            lcemaps::MapThrough(minimumMap_, minTable);
            lcemaps::MapThrough(maximumMap_, maxTable);
        }
    }
    // Counting comes after stretching because the map levels choose the histogram rows. Its result
    // is not checked: maps without histograms still count as a success.
    if (makeHistograms_)
        CreateMinMaxHistograms(input);
    return true;
}

// Counts how often each pixel level occurs at each map level. A cell's index is map level * 256 +
// pixel level, so a pixel of 200 over a minimum of 10 lands in cell 2760 of the darkening
// histogram.
bool CLocalContrastEnhancement::CreateMinMaxHistograms(const CDIBPtr& input)
{
    DeltaTimer timer(u"CLocalContrastEnhancement::CreateMinMaxHistograms");
    const int blackType = lcemaps::LocalLevelsValue(u"BlackClippingType", LCE_CLIP_MAX_CHANNEL);
    const int whiteType = lcemaps::LocalLevelsValue(u"WhiteClippingType", LCE_CLIP_EACH_CHANNEL);
    if (input.IsNull() || !input->GetBits() || minimumMap_.IsNull() || maximumMap_.IsNull())
        return false;
    const int width = input->GetWidth(), height = input->GetHeight();
    if (minimumMap_->GetWidth() != width || minimumMap_->GetHeight() != height ||
        maximumMap_->GetWidth() != width || maximumMap_->GetHeight() != height)
        return false;
    // make_unique clears the arrays, so each call counts from zero; the fixed luminance array has
    // to be cleared by hand.
    darkeningHistogram_ = std::make_unique<DWORD[]>(kHistogramSize);
    brighteningHistogram_ = std::make_unique<DWORD[]>(kHistogramSize);
    std::fill_n(luminanceHistogram_, 256, 0);
    DWORD* dark = darkeningHistogram_.get();
    DWORD* bright = brighteningHistogram_.get();
    const int bits = input->GetBitCount();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 64)
        return false;

    // One statistic of a colour pixel into a histogram row.
    const auto count = [](DWORD* row, int type, int r, int g, int b, int y) {
        // The each-channel type adds three counts for one pixel, which the division after the loop
        // makes up for. An unknown type from the tuning file counts nothing.
        switch (type)
        {
        case LCE_CLIP_MIN_CHANNEL: ++row[std::min({r, g, b})]; break;
        case LCE_CLIP_MAX_CHANNEL: ++row[std::max({r, g, b})]; break;
        case LCE_CLIP_LUMINANCE: ++row[y]; break;
        case LCE_CLIP_EACH_CHANNEL:
            ++row[r];
            ++row[g];
            ++row[b];
            break;
        default: break;
        }
    };
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = input->GetScanLine(y);
        const BYTE* mins = minimumMap_->GetScanLine(y);
        const BYTE* maxes = maximumMap_->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            DWORD* darkRow = dark + size_t(mins[x]) * 256;
            DWORD* brightRow = bright + size_t(maxes[x]) * 256;
            int r, g, b;
            if (bits == 8 || bits == 16)
            {
                // The high byte of a little-endian 16-bit sample stands for its level: 0x1234
                // counts as 0x12.
                const int v = bits == 8 ? row[x] : row[2 * x + 1];
                ++darkRow[v];
                ++brightRow[v];
                ++luminanceHistogram_[v];
                // A grey pixel is counted once whatever the clipping types say, which is why the
                // division by three is limited to colour depths.
                continue;
            }
            if (bits == 24)
            {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            }
            else
            {
                // Words red, green, blue: their high bytes.
                r = row[8 * x + 1];
                g = row[8 * x + 3];
                b = row[8 * x + 5];
            }
            // The weights add up to 1024 and 512 rounds to nearest. White gives (255 * 1024 + 512)
            // / 1024 = 255, so the value stays a valid index.
            const int lum = (306 * r + 601 * g + 117 * b + 512) / 1024;
            count(darkRow, blackType, r, g, b, lum);
            count(brightRow, whiteType, r, g, b, lum);
            ++luminanceHistogram_[lum];
        }
    }
    // Adding 2 rounds up: counts of 1 and 3 become 1, and 4 becomes 2. A cell that was hit at all
    // therefore never drops to zero.
    if (bits >= 24)
    {
        // A pixel counted at each of its channels counts about once.
        if (blackType == LCE_CLIP_EACH_CHANNEL)
            for (int i = 0; i < kHistogramSize; ++i)
                dark[i] = (dark[i] + 2) / 3;
        if (whiteType == LCE_CLIP_EACH_CHANNEL)
            for (int i = 0; i < kHistogramSize; ++i)
                bright[i] = (bright[i] + 2) / 3;
    }
    return true;
}
