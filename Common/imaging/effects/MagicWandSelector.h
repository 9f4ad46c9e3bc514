// The magic wand: a click on the picture becomes a selection mask of every
// pixel whose colour is like the clicked one, anywhere in the picture or only
// in the region connected to the clicked point. Edit mode's magic-wand tool
// fills the record and runs the filter; the result is an 8-bit grey mask of
// the picture's size, 255 where selected and 0 elsewhere.
//
//     CMagicWandSelectorParams wand;
//     wand.seedColor[0] = blue, wand.seedColor[1] = green, wand.seedColor[2] = red;
//     wand.tolerance = 32;
//     wand.seedX = x, wand.seedY = y; // y from the top
//     wand.mode = MAGIC_WAND_CHANNELS;
//     wand.contiguous = 1;
//     CDIBPtr mask = CMagicWandSelector().Run(picture, wand);
#pragma once

#include "Common/imaging/ImageFilter.h"

// What "like the clicked colour" means (CMagicWandSelectorParams::mode).
enum MagicWandMode
{
    MAGIC_WAND_HUE = 0,        // hues closer than tolerance × 0.002 of a turn; grey pixels never
    MAGIC_WAND_BRIGHTNESS = 1, // grey levels (0.59 G + 0.30 R + 0.11 B) closer than tolerance
    MAGIC_WAND_CHANNELS = 2,   // red, green and blue each within tolerance
};

class CMagicWandSelectorParams : public CFilterParams
{
public:
    BYTE seedColor[4] = {0, 0, 0, 0}; // blue, green, red of the clicked pixel, then 0
    int tolerance = 0;                // its unit depends on the mode
    int seedX = 0;                    // the clicked point, y from the top
    int seedY = 0;
    int mode = MAGIC_WAND_HUE;        // MagicWandMode; another value selects nothing
    int contiguous = 0;               // non-zero: only the similar region connected to the seed
    LUMIO_FILTER_PARAMS_CLONE(CMagicWandSelectorParams)
};

// The clicked colour as one run compares against it.
struct MagicWandSeed
{
    BYTE blue, green, red;
    float hue; // −1 for grey
    int grey;  // trunc(0.59 G + 0.30 R + 0.11 B)
};

// 24-bit input; runs as one band, the
// whole-picture mode sharing its rows among the kernel threads (the same
// bytes whatever their number). An input of another depth is refused (empty
// result); a connected-region seed outside the picture selects nothing.
// Callers hand over 24-bit pictures: Run converts another input to 24 bits
// but then converts the mask back to that input's format.
class CMagicWandSelector : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

    static MagicWandSeed MakeSeed(const BYTE seedColor[3]);
    // Whether the pixel (bytes blue, green, red) is like the seed.
    static bool IsSimilar(const BYTE* pixel, const MagicWandSeed& seed, int tolerance, int mode);
};
