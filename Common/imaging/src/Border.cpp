/*
 * Lays a picture on a larger backdrop of plain colour or repeated texture, pasting it through a
 * grey edge mask, with either a blurred drop shadow beneath it or an embossed bevel along its
 * outline. CBorder::RunBasic sizes the backdrop, empties caches whose settings no longer match,
 * and then drives a BorderRun through its stages in a fixed order: background, edge mask, shadow
 * or bevel, final paste. The stages hand their masks on through the filter's four caches, so a
 * later stage reads what an earlier one stored. A stage that fails ends the run with a null
 * picture.
 */
#include "Common/imaging/Border.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/EdgeEffects.h"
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
// Margin settings count in tenths, and one tenth is worth 0.033% of the picture's mean side.
constexpr double kMarginScale = 0.00033;
constexpr int kLargestRadius = 248;
constexpr int kTileSide = 100;
constexpr double kBorderDegree = 0.01745329;
constexpr int kSpoiledKey = -1;
constexpr const char16_t* kSpoiledFile = u"garbage";

// With a borderMode outside these two, neither shadow nor bevel is drawn and the picture is only
// pasted through its edge mask.
enum BorderModeValue
{
    kDropShadowMode = 1,
    kBevelMode = 2,
};
constexpr int kEdgePictureType = 1;

// The radius follows the shorter side of the picture at hand, but the shrink factor s comes from
// the full size, so a reduced copy gets a radius in proportion. Take 4000 × 3000 processed at full
// size with share 0.2, setting 50 and factor 0.01: a = 600, s = 248 / 600, and 300 × s gives about
// 124. Without s, the higher settings of a large picture would all end at the same upper clamp.
int Radius(const CBorderParams& p, int w, int h, double share, int setting, double factor, int lowest)
{
    const int a = static_cast<int>(std::min(p.fullWidth, p.fullHeight) * share);
    const double s = a < kLargestRadius + 1 ? 1.0 : double(kLargestRadius) / a;
    const int r = static_cast<int>(static_cast<int>(std::min(w, h) * share * (setting * factor)) * s);
    return std::clamp(r, lowest, kLargestRadius);
}

// Returns null for an empty size or when the factory gives no picture, so callers test the result.
// Filling goes row by row through GetScanLine and assumes nothing about the space between rows.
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
    // Each side grows by r, so that a blur of that radius has room to fade out. With r = 0 the
    // result is a copy of the same size.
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

// An 8-bit grey copy of a picture of any format.
CDIBPtr AsGrey(const CDIBPtr& picture)
{
    // A picture that is already grey comes back as the same pointer, so treat the result as
    // read-only.
    if (picture.IsNull() || picture->GetPixelFormat() == PF_GREY8)
        return picture;
    return IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
}

// One run of the filter: the picture, its record, the sizes and the stages.
struct BorderRun
{
    // RunBasic fills these members by position, so their order must match the list there. The
    // references lead to the caller's record and to CBorder's own caches: a run must not outlive
    // the call that made it, while the masks it stores do.
    const CDIBPtr& input;
    const CBorderParams& p;
    CDropShadowCache& shadowCache;
    CEdgeCache& edgeCache;
    CBevelBlurredEdgeCache& bevelHeightCache;
    CBevelBlurredEdgeCache& bevelInnerCache;
    CBorder::StageRuns& runs;
    // left and top give the picture's corner within the backdrop; rim is the edge blur's radius in
    // pixels, 0 for a hard edge.
    int w, h, left, top, rim;
    CDIBPtr backdrop;
    COLORREF background = 0;

    // Covers the backdrop with copies of one tile and sets background to the colour that stands
    // for it, which DrawBevel may use as a tint. The texture type without a texture picture falls
    // back to the plain colour.
    bool FillBackground()
    {
        CDIBPtr tile;
        if (p.backgroundType == 1 && !p.texturePicture.IsNull())
        {
            tile = IP_ConvertDIB(p.texturePicture, PF_RGB24, nullptr, nullptr, nullptr, 0);
            // The texture shrinks along with the picture, so a reduced copy shows the same
            // pattern: w = 500 with fullWidth = 2000 gives sx = 0.25 and turns a tile 200 wide
            // into one of 50. Differences of up to 5% on both axes are ignored.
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
                    // A failed resample is no reason to stop: the unscaled tile is used instead.
                    CDIBPtr scaled = CResample().Run(tile, resample);
                    if (!scaled.IsNull())
                        tile = scaled;
                }
            }
            if (!tile.IsNull())
                background = IP_AverageColor(tile);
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
        // A tile side of 0 would keep the loops below from ever advancing.
        if (tw <= 0 || th <= 0)
            return true;
        for (int y = 0; y < backdrop->GetHeight(); y += th)
            for (int x = 0; x < backdrop->GetWidth(); x += tw)
                PasteAt(backdrop, tile, CDIBPtr(), x, y);
        return true;
    }

    // The edge mask in the edge cache: W × H, padded by the rim and blurred
    // unless the bevel is drawn.
    bool BuildEdgeMask()
    {
        if (edgeCache.IsValidFor(p, w, h))
            return true;
        const bool bevel = p.borderMode == kBevelMode;
        CDIBPtr mask;
        if (p.edgeType == kEdgePictureType)
        {
            if (p.edgePicture.IsNull())
                return false;
            // The edge picture is stretched to w × h whatever its own proportions are.
            CResampleParams resample;
            resample.newWidth = w;
            resample.newHeight = h;
            mask = AsGrey(RunPart<CResample>(AsGrey(p.edgePicture), resample, p, 0.0, 0.5));
        }
        else if (rim < 1 || bevel)
            mask = Grey(w, h, 255);
        else
        {
            mask = Grey(w, h, 0);
            // The white middle is inset by rim, and the mask is padded by rim again below: w = 100
            // and rim = 10 give a white part 80 wide that starts at 20 in a mask 120 wide. If the
            // rim leaves no middle, Grey returns null and the mask stays black.
            CDIBPtr inner = Grey(w - 2 * rim, h - 2 * rim, 255);
            if (!mask.IsNull() && !inner.IsNull())
                PasteAt(mask, inner, CDIBPtr(), rim, rim);
        }
        if (mask.IsNull())
            return false;
        // The bevel needs the mask at exactly w × h, because DrawBevel places it at (left, top)
        // and does its own blurring.
        if (!bevel)
            mask = Pad(mask, rim);
        if (!mask.IsNull() && rim >= 1 && !bevel)
            mask = Blurred(mask, rim, p, 0.5, 0.3);
        if (mask.IsNull())
            return false;
        // Counts real builds only, since a cache hit has returned by now.
        ++runs.edge;
        edgeCache.Store(mask, p, w, h);
        return true;
    }

    // The shadow mask in the drop-shadow cache: the edge mask padded by the
    // shadow radius and blurred with it.
    bool BuildShadowMask()
    {
        // Testing for a picture is enough here, because RunBasic has already emptied this cache if
        // its keys did not match. That check has to stay ahead of this stage.
        if (!shadowCache.picture.IsNull())
            return true;
        const int t = CBorder::ShadowRadius(p, w, h);
        CDIBPtr shadow;
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                shadow = factory->DuplicateDIB(edgeCache.picture);
        }
        if (shadow.IsNull())
            return false;
        // This second band brings the mask to w + 2 × (rim + t) across; DrawShadow allows for both
        // bands when it places the mask.
        shadow = Pad(shadow, t);
        if (shadow.IsNull())
            return false;
        shadow = Blurred(shadow, t, p, 0.3, 0.5);
        if (shadow.IsNull())
            return false;
        ++runs.shadow;
        shadowCache.Store(shadow, p, w, h);
        return true;
    }

    // Pastes a black picture through the shadow mask. Angle, distance and opacity take effect only
    // here, so changing them reuses the blurred mask.
    bool DrawShadow()
    {
        const CDIBPtr& shadow = shadowCache.picture;
        const int t = CBorder::ShadowRadius(p, w, h);
        CDIBPtr black;
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                black = factory->GetDIB(shadow->GetWidth(), shadow->GetHeight(), 24, 0, nullptr, nullptr, FALSE);
        }
        if (black.IsNull() || !IP_FillDIB(black, 0, 0))
            return false;
        // Angle 90 gives theta = 0, so a positive distance moves the shadow straight down; angle 0
        // moves it to the right. With w = h = 1000 and shadowDistance 0.5, d is 50 pixels.
        const double theta = (p.angle - 90) * kBorderDegree;
        const double d = (w + h) * 0.5 * 0.1 * p.shadowDistance;
        // The mask's corner lies rim + t pixels above and to the left of the picture area it
        // stands for, so x and y can be negative.
        const int x = static_cast<int>(-d * std::sin(theta)) + left - rim - t;
        const int y = static_cast<int>(d * std::cos(theta)) + top - rim - t;
        return PasteAt(backdrop, black, shadow, x, y, p.shadowOpacity);
    }

    // The outline the bevel follows: the edge mask, or the whole picture.
    CDIBPtr Outline() const { return p.edgeType != 0 ? edgeCache.picture : Grey(w, h, 255); }

    // Makes a relief as large as the backdrop and pastes it inside the outline. The final paste in
    // RunBasic then covers its middle through the inner mask, which leaves a band along the
    // outline visible.
    bool DrawBevel()
    {
        const int r = CBorder::BevelRadius(p, w, h);
        const CDIBPtr outline = Outline();
        // Needed even when the height map is cached, because it is also the mask through which the
        // relief is pasted.
        CDIBPtr placed = Grey(backdrop->GetWidth(), backdrop->GetHeight(), 0);
        if (outline.IsNull() || placed.IsNull() || !PasteAt(placed, outline, CDIBPtr(), left, top))
            return false;
        if (!bevelHeightCache.IsValidFor(p, w, h))
        {
            // The blurred outline serves as a height map: its slope near the edge is what the
            // emboss shades.
            CDIBPtr height = Blurred(placed, r, p, 0.5, 0.7);
            if (height.IsNull())
                return false;
            ++runs.bevelHeight;
            bevelHeightCache.Store(height, p, w, h);
        }
        CEmbossParams emboss;
        emboss.azimuth = p.angle;
        // In this mode the shadow distance sets the light's elevation: 0.5 gives about 40, while
        // 0.1 or less gives 0 and anything from 1.1 up gives 100.
        emboss.elevation = std::clamp(static_cast<int>((p.shadowDistance - 0.1) * 100), 0, 100);
        emboss.depth = p.bevelStrength;
        emboss.restoreFormat = 1;
        CDIBPtr relief = RunPart<CEmboss>(bevelHeightCache.picture, emboss, p, 0.7, 0.725);
        if (relief.IsNull())
            return false;
        relief = IP_ConvertDIB(relief, PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (relief.IsNull())
            return false;
        if (p.coloredBevel)
        {
            float hue = 0, saturation = 0, lightness = 0;
            RGBToHSL(GetRValue(background), GetGValue(background), GetBValue(background), &hue, &saturation,
                     &lightness);
            // Hue and saturation go over as whole hundredths with the fraction cut off; the
            // background's lightness is not passed on.
            CColorizeParams colorize;
            colorize.hue = static_cast<int>(hue * 100);
            colorize.saturation = static_cast<int>(saturation * 100);
            relief = RunPart<CColorize>(relief, colorize, p, 0.725, 0.75);
            if (relief.IsNull())
                return false;
        }
        if (!PasteAt(backdrop, relief, placed, 0, 0))
            return false;
        return BuildInnerMask(r);
    }

    // The outline less a band along it as wide as the blurred edge line: the
    // embossed rim stays visible there.
    bool BuildInnerMask(int r)
    {
        if (bevelInnerCache.IsValidFor(p, w, h))
            return true;
        const CDIBPtr outline = Outline();
        if (outline.IsNull())
            return false;
        const int ow = outline->GetWidth(), oh = outline->GetHeight();
        CDIBPtr line;
        if (p.edgeType != 0)
        {
            CEdgeDetectParams edges;
            line = AsGrey(RunPart<CEdgeDetect>(outline, edges, p, 0.75, 0.8));
        }
        else
        {
            // An all-white outline has no step for an edge detector to find, so its edge is drawn
            // directly as a frame one pixel wide.
            line = Grey(ow, oh, 0);
            if (!line.IsNull())
                for (int y = 0; y < oh; ++y)
                {
                    BYTE* row = line->GetScanLine(y);
                    if (y == 0 || y == oh - 1)
                        std::memset(row, 255, ow);
                    row[0] = row[ow - 1] = 255;
                }
        }
        if (line.IsNull())
            return false;
        line = Blurred(line, r, p, 0.8, 0.99);
        // The loop below walks line and inner side by side, so the blurred line must still have
        // the outline's size.
        if (line.IsNull() || line->GetWidth() != ow || line->GetHeight() != oh)
            return false;
        // The outline may be the edge cache's own picture, so the band is cut from a duplicate and
        // the cached mask stays intact.
        CDIBPtr inner;
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                inner = factory->DuplicateDIB(outline);
        }
        if (inner.IsNull())
            return false;
        for (int y = 0; y < oh; ++y)
        {
            const BYTE* l = line->GetScanLine(y);
            BYTE* m = inner->GetScanLine(y);
            // Even the faintest trace of the blurred line clears the pixel, so the band reaches as
            // far as the blur does.
            for (int x = 0; x < ow; ++x)
                if (l[x] != 0)
                    m[x] = 0;
        }
        ++runs.bevelInner;
        bevelInnerCache.Store(inner, p, w, h);
        return true;
    }
};
} // namespace

// ---- the stage caches -------------------------------------------------------------------------------

void CBorderStageCache::Invalidate()
{
    // Releasing the picture is enough to make a cache invalid, since the three IsValidFor methods
    // below test it first; the spoiled keys mark the state as well.
    picture.Release();
    width = height = kSpoiledKey;
    edgeFile = kSpoiledFile;
}

// Notes the settings that the picture was made from. A setting that changes a stage's result must
// be stored here or in the derived Store and compared in IsValidFor, or an outdated mask would be
// reused.
void CBorderStageCache::Store(const CDIBPtr& made, const CBorderParams& p, int w, int h)
{
    picture = made;
    width = w;
    height = h;
    edgeFile = p.edgeFile;
    edgeType = p.edgeType;
}

void CDropShadowCache::Invalidate()
{
    CBorderStageCache::Invalidate();
    shadowBlur = edgeBlur = kSpoiledKey;
}

// borderMode is not a key: the shadow mask is built in drop-shadow mode only, so it still fits
// after a run in bevel mode.
bool CDropShadowCache::IsValidFor(const CBorderParams& p, int w, int h) const
{
    return !picture.IsNull() && SameSize(w, h) && shadowBlur == p.shadowBlur && edgeBlur == p.edgeBlur && SameEdge(p);
}

void CDropShadowCache::Store(const CDIBPtr& made, const CBorderParams& p, int w, int h)
{
    CBorderStageCache::Store(made, p, w, h);
    shadowBlur = p.shadowBlur;
    edgeBlur = p.edgeBlur;
}

void CEdgeCache::Invalidate()
{
    CBorderStageCache::Invalidate();
    edgeBlur = kSpoiledKey;
    borderMode = 0;
}

// borderMode is a key because the bevel's edge mask is neither padded nor blurred with the rim,
// unlike that of the other modes.
bool CEdgeCache::IsValidFor(const CBorderParams& p, int w, int h) const
{
    return !picture.IsNull() && SameSize(w, h) && edgeBlur == p.edgeBlur && borderMode == p.borderMode && SameEdge(p);
}

void CEdgeCache::Store(const CDIBPtr& made, const CBorderParams& p, int w, int h)
{
    CBorderStageCache::Store(made, p, w, h);
    edgeBlur = p.edgeBlur;
    borderMode = p.borderMode;
}

void CBevelBlurredEdgeCache::Invalidate()
{
    CBorderStageCache::Invalidate();
    bevelSize = marginTop = marginBottom = marginLeft = marginRight = kSpoiledKey;
    borderMode = 0;
}

// The margins are keys because the height map is laid out in backdrop coordinates. The inner mask
// does not depend on them but shares this class, so a new margin rebuilds both. edgeBlur is left
// out, as the bevel's masks make no use of the rim.
bool CBevelBlurredEdgeCache::IsValidFor(const CBorderParams& p, int w, int h) const
{
    return !picture.IsNull() && SameSize(w, h) && bevelSize == p.bevelSize && marginTop == p.marginTop &&
           marginBottom == p.marginBottom && marginLeft == p.marginLeft && marginRight == p.marginRight &&
           borderMode == p.borderMode && SameEdge(p);
}

void CBevelBlurredEdgeCache::Store(const CDIBPtr& made, const CBorderParams& p, int w, int h)
{
    CBorderStageCache::Store(made, p, w, h);
    bevelSize = p.bevelSize;
    marginTop = p.marginTop, marginBottom = p.marginBottom, marginLeft = p.marginLeft, marginRight = p.marginRight;
    borderMode = p.borderMode;
}

// ---- the filter -------------------------------------------------------------------------------------

CBorder::CBorder()
{
    // The tiles, the shadow's black fill and the relief are made as 24-bit colour too.
    supportedFormats = {PF_RGB24};
}

// Switching caching off drops the kept masks at once. Later runs still pass their results from
// stage to stage through the same caches.
void CBorder::EnableCaching(int enable)
{
    CImageFilter::EnableCaching(enable);
    if (!enable)
    {
        shadowCache.Invalidate();
        edgeCache.Invalidate();
        bevelHeightCache.Invalidate();
        bevelInnerCache.Invalidate();
    }
}

// Both sides enter through their mean, so equal settings give equal margins all round. For 1000 ×
// 2000 and a setting of 50, 1500 × 50 × 0.00033 = 24.75 is cut to 24. A negative setting counts as
// no margin.
int CBorder::MarginPixels(int width, int height, int tenths)
{
    if (tenths < 0)
        return 0;
    return static_cast<int>((width + height) * 0.5 * tenths * kMarginScale);
}

// Each margin is cut to whole pixels before the sum, as RunBasic does for left and top, so exactly
// the right and bottom margins remain beyond the pasted picture.
SIZE CBorder::GetBackdropSize(const CDIBPtr& input, const CBorderParams& p)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    return SIZE{w + MarginPixels(w, h, p.marginLeft) + MarginPixels(w, h, p.marginRight),
                h + MarginPixels(w, h, p.marginTop) + MarginPixels(w, h, p.marginBottom)};
}

// A bevelSize of 100 stands for a tenth of the shorter side, before the reduction for large
// pictures.
int CBorder::BevelRadius(const CBorderParams& p, int w, int h)
{
    return Radius(p, w, h, 0.1, p.bevelSize, 0.01, 1);
}

// A shadowBlur of 100 stands for a fifth of the shorter side before that reduction. The lower
// bound of 1 keeps a slight blur even at setting 0.
int CBorder::ShadowRadius(const CBorderParams& p, int w, int h)
{
    return Radius(p, w, h, 0.2, p.shadowBlur, 0.01, 1);
}

// The factor is twice the shadow's: edgeBlur 10 on a shorter side of 1000 gives 200 × 0.2 = 40.
// The lower bound of 0 allows a hard edge, which the other stages recognise by rim < 1.
int CBorder::RimRadius(const CBorderParams& p, int w, int h)
{
    return Radius(p, w, h, 0.2, p.edgeBlur, 0.02, 0);
}

// A record of another type, a null input or an input without pixels gives a null result before a
// backdrop is made.
CDIBPtr CBorder::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    filtersupport::SourceScope scope(source, input);
    auto* record = dynamic_cast<CBorderParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    const int w = input->GetWidth(), h = input->GetHeight();
    BorderRun run{input,
                  *record,
                  shadowCache,
                  edgeCache,
                  bevelHeightCache,
                  bevelInnerCache,
                  runs,
                  w,
                  h,
                  MarginPixels(w, h, record->marginLeft),
                  MarginPixels(w, h, record->marginTop),
                  RimRadius(*record, w, h),
                  CDIBPtr()};
    const SIZE size = GetBackdropSize(input, *record);
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            run.backdrop = factory->GetDIB(size.cx, size.cy, input->GetBitCount(), input->GetNumColors(),
                                           input->GetPalette(), nullptr, FALSE);
    }
    if (run.backdrop.IsNull())
        return CDIBPtr();
    // A stage whose settings (or the picture's size) changed starts again.
    for (CBorderStageCache* cache :
         std::initializer_list<CBorderStageCache*>{&shadowCache, &edgeCache, &bevelHeightCache, &bevelInnerCache})
        if (!cache->IsValidFor(*record, w, h))
            cache->Invalidate();
    // The edge mask comes first in every mode, because the shadow mask is made from it and the
    // bevel may take it as its outline.
    if (!run.FillBackground() || !run.BuildEdgeMask())
        return CDIBPtr();
    if (record->borderMode == kDropShadowMode && (!run.BuildShadowMask() || !run.DrawShadow()))
        return CDIBPtr();
    if (record->borderMode == kBevelMode && !run.DrawBevel())
        return CDIBPtr();
    CDIBPtr mask = record->borderMode == kBevelMode ? bevelInnerCache.picture : edgeCache.picture;
    if (mask.IsNull())
        return CDIBPtr();
    if (run.rim >= 1 && record->borderMode != kBevelMode)
    {
        // Cuts the padding off again, so that mask and picture are both w × h and line up at
        // (left, top).
        mask = IP_CropDIB(mask, RECT{run.rim, run.rim, w + run.rim, h + run.rim}, nullptr, nullptr);
        if (mask.IsNull())
            return CDIBPtr();
    }
    if (!PasteAt(run.backdrop, input, mask, run.left, run.top))
        return CDIBPtr();
    return run.backdrop;
}
