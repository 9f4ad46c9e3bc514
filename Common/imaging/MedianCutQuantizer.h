// Two-pass colour reduction by median cut.
//
// The caller feeds every 24-bit row into a colour histogram (AddRow), lets the
// quantizer pick a palette (SelectColors), and maps every row to indices of
// that palette (MapRow), optionally with Floyd-Steinberg error diffusion whose
// running direction alternates on every MapRow call. Given a colour map at
// construction (or through SetColorMap) the first pass is skipped.
//
//     CMedianCutQuantizer q(256, TRUE, width, nullptr);
//     for (each row) q.AddRow(row);
//     q.SelectColors();
//     RGBQUAD map[256];
//     int n = q.GetColorMap(map);
//     for (each row) q.MapRow(row, indices);
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

class CMedianCutQuantizer
{
public:
    // colorMap: `colors` entries of three bytes blue, green, red, used as the
    // palette as is; null to choose one with SelectColors.
    CMedianCutQuantizer(int colors, BOOL dither, int width, const BYTE* colorMap);

    // Counts a 24-bit row into the histogram (cells saturate at 65535).
    void AddRow(const BYTE* row);
    // Median cut to at most the wanted number of colours; the count becomes
    // the number found. The histogram then serves as the inverse colour map.
    void SelectColors();
    // Writes the palette (blue, green, red, 0) and returns its length.
    int GetColorMap(RGBQUAD* map) const;
    // Takes `colors` entries as the palette and clears the inverse map.
    void SetColorMap(const RGBQUAD* map, int colors);
    // Maps a 24-bit row to one index byte per pixel.
    void MapRow(const BYTE* in, BYTE* out);

    int GetColorCount() const { return colors_; }
    // Histogram cell of (blue >> 3, green >> 2, red >> 3), for tests.
    unsigned GetHistogramCell(int blue, int green, int red) const { return histogram_[Cell(blue, green, red)]; }
    // Direction of the last diffused row: true when it ran right to left.
    bool LastRowWasReversed() const { return reversed; }

private:
    static int Cell(int b, int g, int r) { return ((b >> 3) * 64 + (g >> 2)) * 32 + (r >> 3); }
    int LookUp(int b, int g, int r);
    void FillBlock(int bc, int gc, int rc);

    BYTE colorMap_[3][256] = {}; // [0] blue, [1] green, [2] red
    int colors_;
    int wanted_;
    int width_;
    BOOL dither_;
    std::vector<unsigned short> histogram_; // 32 × 64 × 32 cells
    std::vector<short> errors_;             // (width + 2) × 3
    int errorLimitStore[511];
    const int* errorLimit;                 // addressed −255..255
    std::vector<BYTE> rangeStore;
    const BYTE* range_;
    bool reversed = true;                  // the first row runs left to right
};
