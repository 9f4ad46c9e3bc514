// Furry edges: short random hairs grown out of a picture's edges. An edge map
// is made with the record's convolution kernel (kept by the filter base,
// GetConvolved), and from edge pixels chosen at random curved hairs are drawn
// that fade from their average colour into the colour underneath. 24-bit
// pictures; one band on the calling thread; seeded from the record.
#pragma once

#include "Common/imaging/ArtisticFilters.h"

class CFurryEdges : public CArtisticFilterOf<CFurryEdgesParams>
{
public:
    int GetNameID() override { return 8175; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CFurryEdgesParams& p) override;
};
