// The colour filters: colour (a colour cast removed in two passes, the
// settings' cast colour and then the tint's, or a saturation change),
// channel mixer (a grey mix of the three channels) and sepia (a fixed
// toning). Each fills one image filter's record from its settings; none
// changes the size.
//
//     CBatchFilterColor colour; // CBatchColor's tab 8: saturation, else the cast
//
// Saturation, channel mixer and sepia run without the progress callback
// (they cannot be cancelled); the colour cast passes it on. No members but
// the mixer's unused CChannelMixer; no state.
#pragma once

#include "Common/imaging/ColourFilters.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

class CBatchFilterColor : public CBatchBaseFilter
{
public:
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
};

class CBatchFilterChannelMixer : public CBatchBaseFilter
{
public:
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;

private:
    CChannelMixer unused; // each call mixes with a fresh one
};

class CBatchFilterSepia : public CBatchBaseFilter
{
public:
    // The colourise values of sepia (the filter's defaults).
    static constexpr int kSepiaHue = 8;
    static constexpr int kSepiaSaturation = 24;

    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
};
