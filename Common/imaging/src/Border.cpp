#include "Common/imaging/Border.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Rotate.h"
#include "FilterSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kMarginScale = 0.00033;
constexpr int kLargestRadius = 248;
constexpr int kTileSide = 100;
constexpr double kDegree = 0.01745329;

int Radius(const CBorderParams& p, int w, int h, double share, int setting, double factor, int lowest)
{
    const int a = static_cast<int>(std::min(p.fullWidth, p.fullHeight) * share);
    const double s = a < kLargestRadius + 1 ? 1.0 : double(kLargestRadius) / a;
    const int r = static_cast<int>(static_cast<int>(std::min(w, h) * share * (setting * factor)) * s);
    return std::clamp(r, lowest, kLargestRadius);
}

CDIBPtr Grey(int w, int h, BYTE value)
{
    CDIBPtr p;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid() && w > 0 && h > 0)
            p = factory->GetGreyDIB(w, h, nullptr);
    }
    if (!p.IsNull() && p->GetBits())
        for (int y = 0; y < h; ++y)
            std::memset(p->GetScanLine(y), value, w);
    return p;
}

bool PasteAt(const CDIBPtr& onto, const CDIBPtr& picture, const CDIBPtr& mask, int x, int y, int opacity = 100)
{
    PasteParams paste;
    paste.x = x;
    paste.y = y;
    paste.opacity = opacity;
    return IP_PasteDIB(onto, CDIBPtr(), picture, mask, paste) != 0;
}

// The mask with a black band of r pixels round it.
CDIBPtr Pad(const CDIBPtr& mask, int r)
{
    CDIBPtr padded = Grey(mask->GetWidth() + 2 * r, mask->GetHeight() + 2 * r, 0);
    if (padded.IsNull() || !PasteAt(padded, mask, CDIBPtr(), r, r))
        return CDIBPtr();
    return padded;
}

// A sub-filter's run with the caller's progress and a slice of its scale.
template <typename Filter>
CDIBPtr RunPart(const CDIBPtr& input, CFilterParams& part, const CFilterParams& caller, double start, double end)
{
    part.progress = caller.progress;
    part.progressData = caller.progressData;
    part.progressStart = start;
    part.progressEnd = end;
    Filter filter;
    return filter.Run(input, part);
}

CDIBPtr Blurred(const CDIBPtr& mask, int radius, const CFilterParams& caller, double start, double end)
{
    CGaussianBlurParams blur;
    blur.radius = radius;
    return RunPart<CGaussianBlur>(mask, blur, caller, start, end);
}

COLORREF AverageColour(const CDIBPtr& tile)
{
    const int w = tile->GetWidth(), h = tile->GetHeight();
    unsigned long long sum[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y)
    {
        const BYTE* row = tile->GetScanLine(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += row[3 * x + c];
    }
    const unsigned long long n = static_cast<unsigned long long>(w) * h;
    if (n == 0)
        return 0;
    return RGB(BYTE(sum[2] / n), BYTE(sum[1] / n), BYTE(sum[0] / n));
}

struct BorderRun
{
    const CDIBPtr& input;
    const CBorderParams& p;
    int w, h, left, top, right, bottom, rim;
    CDIBPtr backdrop;
    COLORREF background = 0;

    bool FillBackground()
    {
        CDIBPtr tile;
        if (p.backgroundType == 1 && !p.texturePicture.IsNull())
        {
            tile = IP_ConvertDIB(p.texturePicture, PF_RGB24, nullptr, nullptr, nullptr, 0);
            const double sx = p.fullWidth > 0 ? double(w) / p.fullWidth : 1.0;
            const double sy = p.fullHeight > 0 ? double(h) / p.fullHeight : 1.0;
            if (!tile.IsNull() && (std::fabs(1 - sx) > 0.05 || std::fabs(1 - sy) > 0.05))
            {
                const int tw = static_cast<int>(tile->GetWidth() * sx);
                const int th = static_cast<int>(tile->GetHeight() * sy);
                if (tw != tile->GetWidth() || th != tile->GetHeight())
                {
                    CResampleParams resample;
                    resample.newWidth = tw;
                    resample.newHeight = th;
                    CDIBPtr scaled = CResample().Run(tile, resample);
                    if (!scaled.IsNull())
                        tile = scaled;
                }
            }
            if (!tile.IsNull())
                background = AverageColour(tile);
        }
        else
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                tile = factory->GetDIB(kTileSide, kTileSide, 24, 0, nullptr, nullptr, FALSE);
            if (!tile.IsNull())
                IP_FillDIB(tile, static_cast<COLORREF>(p.backgroundColor), 0);
            background = static_cast<COLORREF>(p.backgroundColor) & 0xFFFFFF;
        }
        if (tile.IsNull())
            return false;
        const int tw = tile->GetWidth(), th = tile->GetHeight();
        if (tw <= 0 || th <= 0)
            return true;
        for (int y = 0; y < backdrop->GetHeight(); y += th)
            for (int x = 0; x < backdrop->GetWidth(); x += tw)
                PasteAt(backdrop, tile, CDIBPtr(), x, y);
        return true;
    }

    CDIBPtr EdgeMask()
    {
        CDIBPtr mask;
        if (rim < 1 || p.borderMode == 2)
            mask = Grey(w, h, 255);
        else
        {
            mask = Grey(w, h, 0);
            CDIBPtr inner = Grey(w - 2 * rim, h - 2 * rim, 255);
            if (!mask.IsNull() && !inner.IsNull())
                PasteAt(mask, inner, CDIBPtr(), rim, rim);
        }
        if (mask.IsNull())
            return CDIBPtr();
        if (p.borderMode != 2)
            mask = Pad(mask, rim);
        if (!mask.IsNull() && rim >= 1 && p.borderMode != 2)
            mask = Blurred(mask, rim, p, 0.5, 0.3);
        return mask;
    }

    bool DropShadow(const CDIBPtr& edge)
    {
        const int t = CBorder::ShadowRadius(p, w, h);
        CDIBPtr shadow = Pad(edge, t);
        if (shadow.IsNull())
            return false;
        shadow = Blurred(shadow, t, p, 0.3, 0.5);
        if (shadow.IsNull())
            return false;
        CDIBPtr black;
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                black = factory->GetDIB(shadow->GetWidth(), shadow->GetHeight(), 24, 0, nullptr, nullptr, FALSE);
        }
        if (black.IsNull() || !IP_FillDIB(black, 0, 0))
            return false;
        const double theta = (p.angle - 90) * kDegree;
        const double d = (w + h) * 0.5 * 0.1 * p.shadowDistance;
        const int x = static_cast<int>(-d * std::sin(theta)) + left - rim - t;
        const int y = static_cast<int>(d * std::cos(theta)) + top - rim - t;
        return PasteAt(backdrop, black, shadow, x, y, p.shadowOpacity);
    }

    // The bevel drawn onto the backdrop; answers the mask the picture goes through.
    CDIBPtr Bevel()
    {
        const int r = CBorder::BevelRadius(p, w, h);
        CDIBPtr outline = Grey(w, h, 255);
        CDIBPtr placed = Grey(backdrop->GetWidth(), backdrop->GetHeight(), 0);
        if (outline.IsNull() || placed.IsNull() || !PasteAt(placed, outline, CDIBPtr(), left, top))
            return CDIBPtr();
        CDIBPtr height = Blurred(placed, r, p, 0.5, 0.7);
        if (height.IsNull())
            return CDIBPtr();
        CEmbossParams emboss;
        emboss.azimuth = p.angle;
        emboss.elevation = std::clamp(static_cast<int>((p.shadowDistance - 0.1) * 100), 0, 100);
        emboss.depth = p.bevelStrength;
        emboss.restoreFormat = 1;
        CDIBPtr relief = RunPart<CEmboss>(height, emboss, p, 0.7, 0.725);
        if (relief.IsNull())
            return CDIBPtr();
        relief = IP_ConvertDIB(relief, PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (relief.IsNull())
            return CDIBPtr();
        if (p.coloredBevel)
        {
            float hue = 0, saturation = 0, lightness = 0;
            RGBToHSL(GetRValue(background), GetGValue(background), GetBValue(background), &hue, &saturation,
                     &lightness);
            CColorizeParams colorize;
            colorize.hue = static_cast<int>(hue * 100);
            colorize.saturation = static_cast<int>(saturation * 100);
            relief = RunPart<CColorize>(relief, colorize, p, 0.725, 0.75);
            if (relief.IsNull())
                return CDIBPtr();
        }
        if (!PasteAt(backdrop, relief, placed, 0, 0))
            return CDIBPtr();
        // The inner mask: the outline less a band along it as wide as the blurred edge line.
        CDIBPtr line = Grey(w, h, 0);
        if (line.IsNull())
            return CDIBPtr();
        for (int y = 0; y < h; ++y)
        {
            BYTE* row = line->GetScanLine(y);
            if (y == 0 || y == h - 1)
                std::memset(row, 255, w);
            row[0] = row[w - 1] = 255;
        }
        line = Blurred(line, r, p, 0.8, 0.99);
        if (line.IsNull())
            return CDIBPtr();
        CDIBPtr inner = Grey(w, h, 255);
        if (inner.IsNull())
            return CDIBPtr();
        for (int y = 0; y < h; ++y)
        {
            const BYTE* l = line->GetScanLine(y);
            BYTE* m = inner->GetScanLine(y);
            for (int x = 0; x < w; ++x)
                if (l[x] != 0)
                    m[x] = 0;
        }
        return inner;
    }
};
} // namespace

CBorder::CBorder()
{
    supportedFormats = {PF_RGB24};
}

int CBorder::MarginPixels(int width, int height, int tenths)
{
    if (tenths < 0)
        return 0;
    return static_cast<int>((width + height) * 0.5 * tenths * kMarginScale);
}

SIZE CBorder::GetBackdropSize(const CDIBPtr& input, const CBorderParams& p)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    return SIZE{w + MarginPixels(w, h, p.marginLeft) + MarginPixels(w, h, p.marginRight),
                h + MarginPixels(w, h, p.marginTop) + MarginPixels(w, h, p.marginBottom)};
}

int CBorder::BevelRadius(const CBorderParams& p, int w, int h)
{
    return Radius(p, w, h, 0.1, p.bevelSize, 0.01, 1);
}

int CBorder::ShadowRadius(const CBorderParams& p, int w, int h)
{
    return Radius(p, w, h, 0.2, p.shadowBlur, 0.01, 1);
}

int CBorder::RimRadius(const CBorderParams& p, int w, int h)
{
    return Radius(p, w, h, 0.2, p.edgeBlur, 0.02, 0);
}

CDIBPtr CBorder::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    filtersupport::SourceScope scope(source, input);
    auto* record = dynamic_cast<CBorderParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits() || record->edgeType == 1)
        return CDIBPtr();
    const int w = input->GetWidth(), h = input->GetHeight();
    BorderRun run{input,
            *record,
            w,
            h,
            MarginPixels(w, h, record->marginLeft),
            MarginPixels(w, h, record->marginTop),
            MarginPixels(w, h, record->marginRight),
            MarginPixels(w, h, record->marginBottom),
            RimRadius(*record, w, h),
            CDIBPtr()};
    const SIZE size = GetBackdropSize(input, *record);
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            run.backdrop = factory->GetDIB(size.cx, size.cy, input->GetBitCount(), input->GetNumColors(),
                                           input->GetPalette(), nullptr, FALSE);
    }
    if (run.backdrop.IsNull() || !run.FillBackground())
        return CDIBPtr();
    CDIBPtr mask = run.EdgeMask();
    if (mask.IsNull())
        return CDIBPtr();
    if (record->borderMode == 1 && !run.DropShadow(mask))
        return CDIBPtr();
    if (record->borderMode == 2)
    {
        mask = run.Bevel();
        if (mask.IsNull())
            return CDIBPtr();
    }
    if (run.rim >= 1 && record->borderMode != 2)
    {
        mask = IP_CropDIB(mask, RECT{run.rim, run.rim, w + run.rim, h + run.rim}, nullptr, nullptr);
        if (mask.IsNull())
            return CDIBPtr();
    }
    if (!PasteAt(run.backdrop, input, mask, run.left, run.top))
        return CDIBPtr();
    return run.backdrop;
}
