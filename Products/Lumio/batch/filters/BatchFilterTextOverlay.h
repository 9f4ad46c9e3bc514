// The text overlay filter: the operation's settings (text, font, box and
// their effects) laid out in pixels of the working picture as a
// TextOverlayDrawParams record, metadata placeholders of the text expanded
// with the file's values, and drawn by the text overlay renderer.
//
//     TextOverlayDrawParams record;
//     LayoutTextOverlay(settings, record, /*fullWidth=*/3000, /*fullHeight=*/4000, 1500, 2000, entry, options);
//     // a relative size 32 is 32 x 5000 / 1024 = 156 pixels, halved to 78 on the half-size copy
//
// Sizes and places are reckoned on the full-size picture and scaled to the
// working one, so a preview shows what a run writes. The filter holds
// nothing; each call draws with a renderer of its own. It cannot be
// cancelled (the callback is not passed on).
#pragma once

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/filters/TextOverlayRenderer.h"

class CBatchOverlayEffects;
class CBatchTextOverlay;
class CBatchTextOverlayText;

class CBatchFilterTextOverlay : public CBatchBaseFilter
{
public:
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
};

// The record for a full-size picture of F x G drawn on a working copy of w x h.
void LayoutTextOverlay(const CBatchTextOverlay& settings, TextOverlayDrawParams& record, int F, int G, int w, int h,
                       const DirEntryRefCountPtr& entry, const CBrowserOptions* options);
// The font size in pixels: relative sizes per 1024 pixels of the rounded
// diagonal (at least 1), pixel sizes as they are.
int TextOverlayFontSize(const CBatchTextOverlayText& text, int F, int G);
// The box on the full-size picture: each placed edge from its kind and
// value, an edge left of (above) its opposite moved to one pixel beyond it,
// automatic edges around the measured text block.
RECT PlaceTextBox(const TextOverlayDrawParams& record, const CBatchTextOverlayText& text, int F, int G);
// The chosen effect's values; index -1 without a known option.
void CopyEffectParams(OverlayEffectParams& target, const CBatchOverlayEffects& effects);
// A shadow's offsets for its angle (degrees) and distance.
POINT ShadowOffset(int angle, int distance);
// Pixel sizes scaled to the working picture (v: working over full size).
void ScaleDrawParams(TextOverlayDrawParams& record, double v);
