// The small previews of the effects browser: one filter, run with its
// default parameters on a source bitmap, for each (group, effect) pair the
// browser shows a preview of.
//
// Any thread: each call builds its own filter.
#pragma once

#include "Common/imaging/DIB.h"

namespace viewer
{
// The pairs that have a preview, with their filters.
inline constexpr int kEffectGroupEdges = 13;     // 1 edge detection, 2 Sobel edges
inline constexpr int kEffectGroupColour = 15;    // 2 negative, 3 colorize
inline constexpr int kEffectGroupTexture = 12;   // 14 crosshatch
inline constexpr int kEffectGroupDrawing = 18;   // 2 pencil, 3 crayon drawing

// `out` is the filtered source, or empty for a pair without a preview and
// when the filter fails; true when it holds a preview.
bool MakeEffectPreview(CDIBPtr& out, int group, int effect, const CDIBPtr& source);
} // namespace viewer
