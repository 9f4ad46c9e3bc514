// The vignette: a clear area of the picture (an ellipse or a rectangle) kept
// as it is, faded out over a soft edge, with everything outside filled by a
// colour or by an effect of the same picture (grey, blurred, clouds, waves,
// pixelated ...), and optionally the clear area's outline drawn for guidance.
// The masks are drawn on a memory device context of the window layer, without
// smoothing, as GDI draws, then blurred; each is kept with the four values it
// was built from and rebuilt only when one changes (a preview dragged in the
// panel reuses them). The effects come from the filter base's caches. Rows are
// laid together on all processors. 24-bit pictures.
#pragma once

#include "Common/imaging/ArtisticFilters.h"

class CVignette : public CArtisticFilterOf<CVignetteParams>
{
public:
    // What fills the outside of the clear area (CVignetteParams::operation).
    enum Operation
    {
        kColour = 0,
        kGrey = 1,
        kBlur = 2,
        kClouds = 3,
        kSobel = 4,
        kRadialWaves = 5,
        kRadialBlur = 6,
        kZoomBlur = 7,
        kCrayon = 8,
        kDauber = 9,
        kPixelate = 10,
        kOldPhoto = 11,
        kGlowingEdges = 12,
        kRipple = 13,
        kOperationCount = 14,
    };

    ~CVignette() override;

    // How often a mask was drawn since the filter was made (the clear area's, the outline's).
    int GetMaskBuilds() const { return maskBuilds_; }
    int GetOutlineBuilds() const { return outlineBuilds_; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CVignetteParams& p) override;

private:
    struct MaskKey
    {
        int width = -1, height = -1, transition = -1, round = -1;
        bool operator==(const MaskKey&) const = default;
    };
    CDIBPtr BuildMask(const MaskKey& key);
    CDIBPtr BuildOutlineMask(const MaskKey& key);
    CDIBPtr FillPicture(const CVignetteParams& p);

    CDIBPtr mask_;
    MaskKey maskKey_;
    CDIBPtr outline_;
    MaskKey outlineKey_;
    int maskBuilds_ = 0;
    int outlineBuilds_ = 0;
};
