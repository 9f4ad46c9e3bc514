// The display gamma: a table that corrects 8-bit and 5-bit channels on their
// way to the screen (thumbnail painters and the image view), and the filter
// that applies such a table to a whole picture.
//
//     IP_GammaTable table;          // gamma 1: every entry maps to itself
//     table.SetGamma(2.2);
//     table.ApplyRGB24(row, width); // in place
#pragma once

#include "Common/imaging/ImageFilter.h"

class IP_GammaTable
{
public:
    IP_GammaTable();

    // 0 counts as 1; setting the gamma it already has does nothing. Entry i
    // of the 8-bit table is trunc(255 x (i / 255)^(1 / gamma)), entry j of the
    // 5-bit table trunc(31 x (j / 31)^(1 / gamma)).
    void SetGamma(double gamma);
    double GetGamma() const { return gamma_; }

    // Maps the three bytes of `pixels` pixels of a 24-bit row into `out`.
    void ApplyRGB24(const BYTE* in, BYTE* out, int pixels) const;
    // The same in place.
    void ApplyRGB24(BYTE* row, int pixels) const;
    // Maps the three 5-bit channels of `pixels` 5-5-5 words in place.
    void ApplyRGB555(WORD* row, int pixels) const;
    // Maps blue, green and red of `count` table entries in place; the fourth
    // byte is kept.
    void ApplyQuads(RGBQUAD* quads, int count) const;

    BYTE Map(BYTE value) const { return table8[value]; }
    BYTE Map5(int value) const { return table5[value & 31]; }

private:
    double gamma_ = 1.0;
    BYTE table8[256];
    BYTE table5[32];
};

// The name under which the image view and the drawing routines know it.
using GammaTable = IP_GammaTable;

// Applies a display gamma to a picture: 1-, 4- and 8-bit pictures have the
// record's colour table mapped (their pixel indices stay), 5-5-5 pictures
// every word's channels, 24-bit pictures every byte. With the record's
// in-place flag the input's pixels are changed instead of the output's.
class CGamma : public CImageFilter
{
public:
    CGamma();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};
