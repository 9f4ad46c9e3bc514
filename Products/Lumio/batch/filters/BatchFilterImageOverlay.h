// The image overlay (watermark) filter: the operation's picture pasted onto
// every picture of the batch at the place its anchors and offsets give, in
// the size stored with it, with its opacity, blend mode and either its own
// alpha channel or a transparent colour.
//
//     CWatermarkParams record;
//     BuildWatermarkPlacement(record, settings, scaledPicture, /*F=*/1000, /*G=*/800);
//     ClampRect(1000, 800, record.rect); // a 200 x 100 picture 10 px from right and bottom:
//                                        // (790, 690)-(990, 790)
//
// The rectangle is reckoned on the full-size picture, kept inside it and
// scaled to the working picture, so a half-size preview shows the half-size
// rectangle. The overlay itself is built by the watermark image of edit mode
// (CWatermarkImage), as the watermark page's tool on the preview builds it.
// The filter keeps the scaled watermark and its mask from call to call; one
// call at a time per object.
#pragma once

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

class CBatchImageOverlay;
struct CWatermarkParams;

class CBatchFilterImageOverlay : public CBatchBaseFilter
{
public:
    // 0 for an empty input or foreign settings; otherwise 1 with a copy of
    // the input carrying the watermark (without a watermark picture, the
    // copy alone). 24- and 64-bit pictures keep their depth, others come
    // back as 24-bit.
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;

private:
    CDIBPtr scaledPicture, scaledMask;
};

// The watermark record for a full-size picture of F x G: the rectangle of a
// picture of `scaled`'s size placed by the settings' anchors and values
// (options 3, 5, 7 and 9 anchor the right or bottom edge, 1 centres, 4 and
// 8 are percent of the side rounded half up, 2 and 6 pixels), the opacity,
// blend mode, transparent colour, alpha and aspect switches of the
// settings, the picture `scaled` and the mask `scaledMask`.
void BuildWatermarkPlacement(CWatermarkParams& record, const CBatchImageOverlay& settings, const CDIBPtr& scaled,
                             const CDIBPtr& scaledMask, int F, int G);
// Moves the rectangle into a W x H picture: a left or top edge outside
// moves it in keeping its size; a right edge past W - 1 ends on W with
// its left moved as much (not below 0), the same for the bottom. True when
// anything changed.
bool ClampRect(int W, int H, RECT& rect);
