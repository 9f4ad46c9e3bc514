// Three artistic effects of 24-bit pictures that share one shape (an output
// like the input, a kernel that fills it): CClouds renders grey clouds from
// Perlin noise (the input gives only the size; rows on all processors),
// CGlowingEdges paints a colour over the picture by its edge strength (the
// Sobel picture the filter base keeps), COld gives a photo an aged, toned
// look: clouds (kept by the base), noise and a colourised texture that take
// the photo's own lightness.
#pragma once

#include "Common/imaging/ArtisticFilters.h"

class CClouds : public CArtisticFilterOf<CCloudParams>
{
protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CCloudParams& p) override;
};

class CGlowingEdges : public CArtisticFilterOf<CGlowingEdgesParams>
{
public:
    // Empties the base's caches afterwards unless caching is on.
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 16; }
    int GetOverlapRows(int, CFilterParams&) override { return 3; }
    int GetNameID() override { return 8176; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CGlowingEdgesParams& p) override;
};

class COld : public CArtisticFilterOf<COldParams>
{
public:
    // Empties the base's caches afterwards unless caching is on.
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return 8180; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, COldParams& p) override;
};
