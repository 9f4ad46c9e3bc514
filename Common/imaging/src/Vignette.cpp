#include "Common/imaging/Vignette.h"

#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/GdiInterchange.h"
#include "ArtisticSupport.h"
#include "FilterSupport.h"
#include "Platform/windows/Gdi.h"

#include <cstring>
#include <functional>

namespace vignettemasks
{
constexpr int kOutlineBlur = 3;
constexpr float kByteToUnit = 0.003921569f;

// An 8-bit grey picture of width × height drawn on a memory device context:
// all black, then whatever `draw` paints in white (channel values are read
// back from a 24-bit section, so the window layer's colour handling of
// palette pictures does not come in).
CDIBPtr DrawGrey(int width, int height, const std::function<void(HDC)>& draw)
{
    const CDIBPtr colour = IP_DrawOffscreen24(width, height, draw);
    if (colour.IsNull())
        return colour;
    CDIBFactoryLock factory;
    CDIBPtr grey = factory.IsValid() ? factory->GetGreyDIB(width, height, nullptr) : CDIBPtr();
    if (!grey.IsNull())
        for (int y = 0; y < height; ++y)
        {
            const BYTE* row = colour->GetScanLine(y);
            BYTE* out = grey->GetScanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = row[3 * x];
        }
    return grey;
}

CDIBPtr Blurred(const CDIBPtr& picture, int radius)
{
    CGaussianBlur blur;
    CGaussianBlurParams p;
    p.radius = radius;
    return blur.Run(picture, p);
}
} // namespace vignettemasks

CVignette::~CVignette() = default;

CDIBPtr CVignette::BuildMask(const MaskKey& key)
{
    if (!mask_.IsNull() && maskKey_ == key)
        return mask_;
    mask_.Release();
    const int W = key.width, H = key.height, F = key.transition;
    const int mw = W + 2 * F, mh = H + 2 * F;
    const RECT box{mw / 2 - W / 2, mh / 2 - H / 2, mw / 2 + W / 2, mh / 2 + H / 2};
    CDIBPtr mask = vignettemasks::DrawGrey(mw, mh, [&](HDC dc) {
        if (key.round)
        {
            HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
            HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, brush);
            SelectObject(dc, pen);
        }
        else
            FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    });
    if (!mask.IsNull() && F > 0)
        mask = vignettemasks::Blurred(mask, F);
    if (mask.IsNull())
        return mask;
    ++maskBuilds_;
    mask_ = mask;
    maskKey_ = key;
    return mask_;
}

CDIBPtr CVignette::BuildOutlineMask(const MaskKey& key)
{
    if (!outline_.IsNull() && outlineKey_ == key)
        return outline_;
    outline_.Release();
    const int W = key.width, H = key.height, F = key.transition;
    const int k = F / 2, gx = (W + 2 * F) / 2, gy = (H + 2 * F) / 2;
    CDIBPtr sharp = vignettemasks::DrawGrey(W + 2 * F, H + 2 * F, [&](HDC dc) {
        HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
        HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        auto shape = [&](int l, int t, int r, int b) {
            if (key.round)
                Arc(dc, l, t, r, b, r, (t + b) / 2, r, (t + b) / 2);
            else
            {
                const POINT points[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
                Polyline(dc, points, 5);
            }
        };
        shape(k, k, 2 * gx - k, 2 * gy - k);
        if (3 * k < 2 * gx - 3 * k && 3 * k < 2 * gy - 3 * k)
            shape(3 * k, 3 * k, 2 * gx - 3 * k, 2 * gy - 3 * k);
        SelectObject(dc, brush);
        SelectObject(dc, pen);
    });
    if (sharp.IsNull())
        return sharp;
    CDIBPtr soft = vignettemasks::Blurred(sharp, vignettemasks::kOutlineBlur);
    ++outlineBuilds_;
    outline_ = soft.IsNull() ? sharp : soft;
    outlineKey_ = key;
    return outline_;
}

CDIBPtr CVignette::FillPicture(const CVignetteParams& p)
{
    auto withProgress = [&](auto record) {
        record.progress = p.progress;
        record.progressData = p.progressData;
        return record;
    };
    switch (p.operation)
    {
    case kGrey:
        return GetHSLAdjusted(0, -100, 0, p.progress, p.progressData);
    case kBlur:
        return GetGaussianBlur(p.setting, p.progress, p.progressData, 0.0, 1.0);
    case kClouds:
    {
        CCloudParams c = withProgress(CCloudParams());
        c.octaves = 8, c.persistence = 0.78, c.frequency = 0.015, c.cover = p.setting, c.sharpness = 0.98;
        c.unused1 = c.unused2 = 0, c.unused3 = 0, c.colour = 0xFFFFFF;
        return GetClouds(c);
    }
    case kSobel:
        return GetSobel(p.progress, p.progressData);
    case kRadialWaves:
    {
        CRadialWavesParams r = withProgress(CRadialWavesParams());
        r.centerX = p.centerX, r.centerY = p.centerY, r.amplitude = p.setting, r.frequency = 430, r.shading = 40;
        r.horizontal = r.vertical = r.keepOutside = 1;
        r.bgRed = r.bgGreen = r.bgBlue = r.bgSpare = 0;
        return GetRadialWaves(r);
    }
    case kRadialBlur:
    {
        CRadialBlurParams r = withProgress(CRadialBlurParams());
        r.centerX = p.centerX, r.centerY = p.centerY, r.angle = p.setting, r.forward = 1;
        return GetRadialBlur(r);
    }
    case kZoomBlur:
    {
        CZoomBlurParams z = withProgress(CZoomBlurParams());
        z.centerX = p.centerX, z.centerY = p.centerY, z.amount = p.setting, z.outward = 1;
        return GetZoomBlur(z);
    }
    case kCrayon:
        return GetCrayonDrawing(p.progress, p.progressData);
    case kDauber:
    {
        CDauberParams d = withProgress(CDauberParams());
        d.strokeLength = p.setting, d.density = 200, d.startFromPicture = 1, d.backgroundColour = 0, d.seed = 1;
        return GetDauber(d);
    }
    case kPixelate:
    {
        CPixelateParams c = withProgress(CPixelateParams());
        c.cellWidth = p.setting;
        return GetPixelate(c);
    }
    case kOldPhoto:
    {
        COldParams o = withProgress(COldParams());
        o.strength = p.setting;
        return GetOld(o);
    }
    case kGlowingEdges:
    {
        CGlowingEdgesParams g = withProgress(CGlowingEdgesParams());
        g.brightness = p.setting;
        return GetGlowingEdges(g);
    }
    case kRipple:
    {
        CRippleParams r = withProgress(CRippleParams());
        r.centerX = p.centerX, r.centerY = p.centerY, r.wavelength = p.setting, r.keepInside = 0, r.outsideColour = 0;
        return GetRipple(r);
    }
    default:
        return CDIBPtr();
    }
}

bool CVignette::Kernel(const CDIBPtr& output, const CDIBPtr& input, CVignetteParams& p)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    const double D = artistic::Diagonal(input);
    const int limit = 4 * (w + h) + 4; // no shape is drawn larger than a few pictures
    const int cx = int(p.centerX * 0.001 * w), cy = int(p.centerY * 0.001 * h);
    const int R = artistic::Pixels(p.size * 0.001 * D + 0.5, limit);
    int W = R, H = R;
    if (p.stretch < 0)
        W = artistic::Pixels(R * (1000.0 - p.stretch) * 0.001, limit);
    else
        H = artistic::Pixels(R * (1000.0 + p.stretch) * 0.001, limit);
    W = std::max(W, 1), H = std::max(H, 1);
    const int F = artistic::Pixels(p.transition * 0.001 * D * 0.5, limit);
    const MaskKey key{W, H, F, p.round ? 1 : 0};

    CDIBPtr fill;
    if (p.operation != kColour)
    {
        fill = FillPicture(p);
        if (fill.IsNull() || fill->GetWidth() != w || fill->GetHeight() != h || fill->GetBitCount() != 24)
            return false;
    }
    const CDIBPtr mask = BuildMask(key);
    if (mask.IsNull())
        return false;
    const CDIBPtr outline = p.showOutline ? BuildOutlineMask(key) : CDIBPtr();
    if (p.showOutline && outline.IsNull())
        return false;

    float a[256], b[256];
    for (int i = 0; i < 256; ++i)
    {
        a[i] = float(i) * vignettemasks::kByteToUnit;
        b[i] = 1.0f - a[i];
    }
    const artistic::Bgr colour = artistic::FromColorRef(p.color);
    const int Wm = mask->GetWidth(), Hm = mask->GetHeight();
    const int left = cx - Wm / 2;
    const int top = std::clamp(cy - Hm / 2, 0, h);
    const int rowSkip = cy < Hm / 2 ? Hm / 2 - cy : 0;
    const int columnSkip = cx < Wm / 2 ? Wm / 2 - cx : 0;
    const int firstColumn = std::max(left + 1, 0);
    // A cancelled run gives no picture, never a partly filled one.
    return artistic::ParallelRowsReported(h, p, 8, [&](int y) {
        const BYTE* in = input->GetScanLine(y);
        const BYTE* f = fill.IsNull() ? nullptr : fill->GetScanLine(y);
        BYTE* out = output->GetScanLine(y);
        const int maskRow = y - top + rowSkip;
        const bool rowUses = top < y && y < cy + Hm / 2 && maskRow < Hm;
        const BYTE* m = rowUses ? mask->GetScanLine(maskRow) : nullptr;
        const BYTE* o = rowUses && !outline.IsNull() ? outline->GetScanLine(maskRow) : nullptr;
        for (int x = 0; x < w; ++x)
        {
            BYTE* px = out + 3 * x;
            const BYTE fb = f ? f[3 * x] : colour.b, fg = f ? f[3 * x + 1] : colour.g, fr = f ? f[3 * x + 2] : colour.r;
            const int s = columnSkip + (x - firstColumn);
            if (!m || !(left < x && x < left + Wm) || s < 0 || s >= Wm)
            {
                px[0] = fb, px[1] = fg, px[2] = fr;
                continue;
            }
            const int v = m[s];
            px[0] = BYTE(int(fb * b[v] + in[3 * x] * a[v]));
            px[1] = BYTE(int(fg * b[v] + in[3 * x + 1] * a[v]));
            px[2] = BYTE(int(fr * b[v] + in[3 * x + 2] * a[v]));
            if (o && o[s])
                px[0] = px[1] = px[2] = o[s];
        }
    });
}
