// The border filter: the picture on a larger backdrop filled with a solid
// colour or a tiled texture, its outline a plain rectangle with a soft rim
// or a grey edge picture (white inside), optionally with a drop shadow
// (mode 1) or an embossed bevel rim tinted with the backdrop's colour
// (mode 2). Built from the Gaussian blur, the emboss, the edge detection,
// the colourise and resample filters and the paste.
//
// The panel renders its preview on every slider move, so the masks are kept
// in four stage caches (the edge mask, the blurred shadow mask, the bevel's
// height map and its inner mask), each with the settings it was made from
// and the picture's size: a stage runs again only when one of its settings
// or the size changes, and a preview's mask is never laid on the full
// picture. EnableCaching(0) empties all four.
//
//     CBorderParams border;
//     border.borderMode = 2;
//     border.backgroundColor = RGB(40, 80, 160);
//     border.marginTop = border.marginBottom = border.marginLeft = border.marginRight = 285;
//     border.bevelSize = 180;
//     border.bevelStrength = 20;
//     border.angle = 225;
//     border.shadowDistance = 0.3;
//     border.fullWidth = picture->GetWidth();
//     border.fullHeight = picture->GetHeight();
//     CDIBPtr framed = CBorder().Run(picture, border);
#pragma once

#include "Common/imaging/ImageFilter.h"

#include <string>

// One stage's kept picture and the settings (and picture size) it was made from.
class CBorderStageCache
{
public:
    virtual ~CBorderStageCache() = default;
    // Empties the picture and spoils the key (edgeType keeps its value).
    virtual void Invalidate();
    // True when the picture is kept and was made from these settings at this size.
    virtual bool IsValidFor(const CBorderParams& p, int width, int height) const = 0;
    // Keeps the picture (shared, never copied) with the settings' key.
    virtual void Store(const CDIBPtr& made, const CBorderParams& p, int width, int height);

    CDIBPtr picture;
    int width = -1, height = -1;

protected:
    bool SameEdge(const CBorderParams& p) const { return edgeType == p.edgeType && (p.edgeType != 1 || edgeFile == p.edgeFile); }
    bool SameSize(int w, int h) const { return width == w && height == h; }
    std::u16string edgeFile = u"garbage";
    int edgeType = 0;
};

class CDropShadowCache : public CBorderStageCache
{
public:
    void Invalidate() override;
    bool IsValidFor(const CBorderParams& p, int width, int height) const override;
    void Store(const CDIBPtr& made, const CBorderParams& p, int width, int height) override;

private:
    int shadowBlur = -1, edgeBlur = -1;
};

class CEdgeCache : public CBorderStageCache
{
public:
    void Invalidate() override;
    bool IsValidFor(const CBorderParams& p, int width, int height) const override;
    void Store(const CDIBPtr& made, const CBorderParams& p, int width, int height) override;

private:
    int edgeBlur = -1, borderMode = 0;
};

class CBevelBlurredEdgeCache : public CBorderStageCache
{
public:
    void Invalidate() override;
    bool IsValidFor(const CBorderParams& p, int width, int height) const override;
    void Store(const CDIBPtr& made, const CBorderParams& p, int width, int height) override;

private:
    int bevelSize = -1, marginTop = -1, marginBottom = -1, marginLeft = -1, marginRight = -1, borderMode = 0;
};

class CBorder : public CImageFilter
{
public:
    // How often each stage made its picture (rather than taking the kept one).
    struct StageRuns
    {
        int edge = 0, shadow = 0, bevelHeight = 0, bevelInner = 0;
    };

    CBorder();
    void EnableCaching(int enable) override;
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 9; }

    // The backdrop's size for a picture: the picture plus the four margins.
    static SIZE GetBackdropSize(const CDIBPtr& input, const CBorderParams& params);
    // Margin in pixels of a side whose field is `tenths`, for a W × H picture.
    static int MarginPixels(int width, int height, int tenths);
    // The bevel, shadow and rim radii of a W × H picture.
    static int BevelRadius(const CBorderParams& params, int width, int height);
    static int ShadowRadius(const CBorderParams& params, int width, int height);
    static int RimRadius(const CBorderParams& params, int width, int height);

    const StageRuns& GetStageRuns() const { return runs; }

private:
    CDropShadowCache shadowCache;
    CEdgeCache edgeCache;
    CBevelBlurredEdgeCache bevelHeightCache; // the bevel's height map
    CBevelBlurredEdgeCache bevelInnerCache;  // the bevel's inner mask
    StageRuns runs;
};
