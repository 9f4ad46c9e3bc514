// The effects that draw a picture's edges: coloured edges (every pixel
// pulled toward an edge colour as strongly as one or two convolutions find
// an edge there), contours (blurred, posterised into flat bands, the band
// borders drawn plainly or as coloured edges), topography (contours with
// plain edges) and outline (each pixel against a blurred grey copy: edge and
// other pixels painted in colours of choice or kept).
//
// Contours and topography build their pictures from the Gaussian blur (kept
// by the filter base), the posterize filter and the edge filters; a failed
// stage gives an empty picture.
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

class CColoredEdges : public CEffectFilterOf<CColoredEdgesParams>
{
public:
    static constexpr int kOverlapRows = 4;
    int GetTypeCode() override { return 15; }
    int GetNameID() override { return 8140; }
    int GetOverlapRows(int, CFilterParams&) override { return kOverlapRows; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CColoredEdgesParams& p) override;
};

class CContours : public CImageFilter
{
public:
    int GetNameID() override { return 8174; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    CDIBPtr RunWithDefaults(const CDIBPtr& input);
};

class CTopography : public CImageFilter
{
public:
    int GetTypeCode() override { return 42; }
    int GetNameID() override { return 8171; }
    // A record of another class stands for a missing one: an empty picture.
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    CDIBPtr RunWithDefaults(const CDIBPtr& input);
};

class COutline : public CEffectFilterOf<COutlineParams>
{
public:
    int GetNameID() override { return 8181; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, COutlineParams& p) override;
};
