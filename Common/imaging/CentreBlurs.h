// Two blurs about a centre point of 24-bit pictures. CZoomBlur averages along
// straight rays from every border position to the centre, as if the camera
// zoomed during the exposure; CRadialBlur averages along circles about the
// centre, as if the picture spun. Each collects one ray or circle into a list
// and slides a window of fixed length over it with running sums, so the cost
// grows with the samples and not with the window. Pixels no ray or circle
// reaches keep the input's colour. One band on the calling thread.
#pragma once

#include "Common/imaging/ArtisticFilters.h"

class CZoomBlur : public CArtisticFilterOf<CZoomBlurParams>
{
protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CZoomBlurParams& p) override;
};

class CRadialBlur : public CArtisticFilterOf<CRadialBlurParams>
{
public:
    int GetNameID() override { return 8160; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CRadialBlurParams& p) override;
};
