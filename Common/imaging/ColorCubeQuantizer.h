// One-pass colour reduction of pixel rows over a fixed colour cube.
//
// Modes:
//   0  24-bit rows to the index of the nearest cube colour, no dithering; with
//      more than 256 colours requested, rows are packed to 16-bit 5-5-5 instead
//   1  24-bit, 16-bit 5-5-5 or 1/4/8-bit rows (with the input palette) to
//      indices with 8 × 8 ordered dithering
//   2  as mode 1, with Floyd-Steinberg error diffusion (odd rows right to left)
//   3  24-bit rows to 16-bit 5-5-5 pixels with ordered dithering
//   4  24-bit rows to 24-bit pixels of 5 significant bits, ordered dithering
//
// Within a pixel, component 0 is blue, 1 green, 2 red.
//
//     CColorCubeQuantizer cube(240, 1, width, 24, nullptr);
//     RGBQUAD map[256];
//     int n = cube.GetColorMap(map);        // 240 entries
//     cube.MapRow(in, out, row, 0, -1);      // one index byte per pixel
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

class CColorCubeQuantizer
{
public:
    // requestedColors: the cube holds at most this many colours (2..256);
    // inputDepth: 1, 4, 8, 16 or 24; inputPalette: the table of 1/4/8-bit rows.
    CColorCubeQuantizer(int requestedColors, int mode, int width, int inputDepth, const RGBQUAD* inputPalette);

    // Maps columns firstColumn..lastColumn (−1: width − 1) of one row.
    void MapRow(const BYTE* in, BYTE* out, int row, int firstColumn, int lastColumn);
    // Writes the cube's colours (blue, green, red, 0) and returns their number.
    int GetColorMap(RGBQUAD* map) const;

    int GetColorCount() const { return actualColors; }
    // Level count of a component (0 blue, 1 green, 2 red).
    int GetLevels(int component) const { return levels_[component]; }
    // Output value of colour index `index` for a component.
    BYTE GetMapValue(int component, int index) const { return colorMap_[component][index]; }
    // Contribution to the colour index of input value v (−255..510) of a component.
    int GetIndexContribution(int component, int v) const { return indexTable[component][v + 255]; }

private:
    void BuildCube();
    void BuildOrderedTables();
    void ReadPixel(const BYTE* in, int x, int bgr[3]) const;
    void MapNearest(const BYTE* in, BYTE* out, int first, int last);
    void MapOrdered(const BYTE* in, BYTE* out, int row, int first, int last);
    void MapDiffused(const BYTE* in, BYTE* out, int row, int first, int last);
    void MapOrdered555(const BYTE* in, BYTE* out, int row, int first, int last, bool packed);

    int mode_;
    int width_;
    int requestedColors_;
    int actualColors = 0;
    int components = 3;
    int levels_[3] = {0, 0, 0};
    BYTE colorMap_[3][256] = {};
    int indexTable[3][256 + 2 * 255] = {};
    bool hasPalette = false;
    BYTE palette_[3][256] = {};
    int inputDepth_;
    std::vector<BYTE> dither_;   // [64 cells][3 tables][256]
    std::vector<short> errors_;  // (width + 2) × 3, one slot before and after the row
    std::vector<BYTE> rangeStore;
    const BYTE* range_;          // addressed from the start of the 0..255 run
};

// The range-limit table both quantizers use: range_[v] clamps v in
// −256..639 to 0..255. Returns the table store; *origin points at value 0.
std::vector<BYTE> MakeRangeLimitTable(const BYTE** origin);
