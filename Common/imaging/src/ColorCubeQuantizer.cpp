#include "Common/imaging/ColorCubeQuantizer.h"
#include "ErrorDiffusion.h"

#include <algorithm>
#include <cstring>

namespace
{

// Three 8 × 8 dither matrices of values 0..63, one per table component.
// Matrix 0 is the standard Bayer matrix, matrix 1 the same with its rows
// rotated by five, matrix 2 a matrix of its own.
const BYTE kDitherMatrix[3][8][8] = {
    {{0, 32, 8, 40, 2, 34, 10, 42},
     {48, 16, 56, 24, 50, 18, 58, 26},
     {12, 44, 4, 36, 14, 46, 6, 38},
     {60, 28, 52, 20, 62, 30, 54, 22},
     {3, 35, 11, 43, 1, 33, 9, 41},
     {51, 19, 59, 27, 49, 17, 57, 25},
     {15, 47, 7, 39, 13, 45, 5, 37},
     {63, 31, 55, 23, 61, 29, 53, 21}},
    {{51, 19, 59, 27, 49, 17, 57, 25},
     {15, 47, 7, 39, 13, 45, 5, 37},
     {63, 31, 55, 23, 61, 29, 53, 21},
     {0, 32, 8, 40, 2, 34, 10, 42},
     {48, 16, 56, 24, 50, 18, 58, 26},
     {12, 44, 4, 36, 14, 46, 6, 38},
     {60, 28, 52, 20, 62, 30, 54, 22},
     {3, 35, 11, 43, 1, 33, 9, 41}},
    {{44, 28, 35, 19, 47, 31, 32, 16},
     {4, 52, 11, 59, 7, 55, 8, 56},
     {36, 20, 43, 27, 39, 23, 50, 24},
     {14, 62, 1, 49, 13, 61, 2, 50},
     {46, 30, 33, 17, 45, 29, 34, 18},
     {6, 54, 9, 57, 5, 53, 10, 58},
     {38, 22, 41, 26, 37, 21, 42, 26},
     {12, 60, 3, 51, 15, 63, 0, 48}},
};

} // namespace

std::vector<BYTE> MakeRangeLimitTable(const BYTE** origin)
{
    std::vector<BYTE> t;
    t.reserve(256 + 256 + 384 + 384 + 128);
    t.insert(t.end(), 256, 0);
    for (int v = 0; v < 256; ++v)
        t.push_back(static_cast<BYTE>(v));
    t.insert(t.end(), 384, 255);
    t.insert(t.end(), 384, 0);
    for (int v = 0; v < 128; ++v)
        t.push_back(static_cast<BYTE>(v));
    *origin = t.data() + 256;
    return t;
}

CColorCubeQuantizer::CColorCubeQuantizer(int requestedColors, int mode, int width, int inputDepth,
                                         const RGBQUAD* inputPalette)
    : mode_(mode), width_(width < 0 ? 0 : width), requestedColors_(requestedColors), inputDepth_(inputDepth)
{
    rangeStore = MakeRangeLimitTable(&range_);
    if (inputPalette)
    {
        hasPalette = true;
        for (int i = 0; i < 256; ++i)
        {
            palette_[0][i] = inputPalette[i].rgbBlue;
            palette_[1][i] = inputPalette[i].rgbGreen;
            palette_[2][i] = inputPalette[i].rgbRed;
        }
    }
    BuildCube();
    if (mode_ == 1 || mode_ == 3 || mode_ == 4)
        BuildOrderedTables();
    if (mode_ == 2)
        errors_.assign((static_cast<size_t>(width_) + 2) * 3, 0);
}

void CColorCubeQuantizer::BuildCube()
{
    const int n = requestedColors_;
    if (n < 2 || n > 256)
        return;
    int& blue = levels_[0];
    int& green = levels_[1];
    int& red = levels_[2];
    if (n == 240)
    {
        blue = 5;
        green = 8;
        red = 6;
    }
    else
    {
        int k = 1;
        while ((k + 1) * (k + 1) * (k + 1) <= n)
            ++k;
        if (k < 2)
            return;
        blue = green = red = k;
        // One more level for green, then red, then blue, while the product fits.
        for (int* c : {&green, &red, &blue})
        {
            ++*c;
            if (blue * green * red > n)
            {
                --*c;
                break;
            }
        }
    }
    actualColors = blue * green * red;
    const int stride[3] = {green * red, red, 1};
    for (int c = 0; c < 3; ++c)
    {
        const int levels = levels_[c];
        for (int i = 0; i < actualColors; ++i)
        {
            int j = (i / stride[c]) % levels;
            colorMap_[c][i] = static_cast<BYTE>((j * 255 + (levels - 1) / 2) / (levels - 1));
        }
        int* table = indexTable[c] + 255;
        int j = 0;
        for (int v = 0; v < 256; ++v)
        {
            while (v > ((2 * j + 1) * 255 + (levels - 1)) / (2 * (levels - 1)))
                ++j;
            table[v] = j * stride[c];
        }
        for (int v = 1; v <= 255; ++v)
        {
            table[-v] = table[0];
            table[255 + v] = table[255];
        }
    }
}

void CColorCubeQuantizer::BuildOrderedTables()
{
    dither_.assign(64 * 3 * 256, 0);
    for (int cell = 0; cell < 64; ++cell)
        for (int c = 0; c < 3; ++c)
        {
            const int m = kDitherMatrix[c][cell / 8][cell % 8];
            BYTE* table = &dither_[(cell * 3 + c) * 256];
            if (mode_ == 1)
            {
                if (levels_[c] < 2)
                    continue;
                const int offset = (16575 - 510 * m) / (130 * (levels_[c] - 1));
                // Contributions fit a byte: the largest index is below 256.
                for (int v = 0; v < 256; ++v)
                    table[v] = static_cast<BYTE>(indexTable[c][v + offset + 255]);
            }
            else
            {
                for (int v = 0; v < 256; ++v)
                {
                    const int u = 63 * (v & 7) > 7 * (m - 1) ? 1 : 0;
                    table[v] = range_[((v >> 3) + u) << 3];
                }
            }
        }
}

int CColorCubeQuantizer::GetColorMap(RGBQUAD* map) const
{
    for (int i = 0; i < actualColors; ++i)
        map[i] = RGBQUAD{colorMap_[0][i], colorMap_[1][i], colorMap_[2][i], 0};
    return actualColors;
}

void CColorCubeQuantizer::ReadPixel(const BYTE* in, int x, int bgr[3]) const
{
    int index;
    switch (inputDepth_)
    {
    case 16: {
        unsigned w = in[2 * x] | (in[2 * x + 1] << 8);
        bgr[0] = (w & 31) << 3;
        bgr[1] = ((w >> 5) & 31) << 3;
        bgr[2] = ((w >> 10) & 31) << 3;
        return;
    }
    case 8:
        index = in[x];
        break;
    case 4:
        index = (x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4);
        break;
    case 1:
        index = (in[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    default:
        bgr[0] = in[3 * x];
        bgr[1] = in[3 * x + 1];
        bgr[2] = in[3 * x + 2];
        return;
    }
    bgr[0] = palette_[0][index];
    bgr[1] = palette_[1][index];
    bgr[2] = palette_[2][index];
}

void CColorCubeQuantizer::MapRow(const BYTE* in, BYTE* out, int row, int firstColumn, int lastColumn)
{
    if (lastColumn < 0 || lastColumn >= width_)
        lastColumn = width_ - 1;
    if (firstColumn < 0)
        firstColumn = 0;
    if (firstColumn > lastColumn)
        return;
    switch (mode_)
    {
    case 0:
        MapNearest(in, out, firstColumn, lastColumn);
        break;
    case 1:
        if (actualColors)
            MapOrdered(in, out, row, firstColumn, lastColumn);
        break;
    case 2:
        if (actualColors)
            MapDiffused(in, out, row, firstColumn, lastColumn);
        break;
    case 3:
        MapOrdered555(in, out, row, firstColumn, lastColumn, true);
        break;
    case 4:
        MapOrdered555(in, out, row, firstColumn, lastColumn, false);
        break;
    default:
        break;
    }
}

void CColorCubeQuantizer::MapNearest(const BYTE* in, BYTE* out, int first, int last)
{
    if (requestedColors_ > 256)
    {
        for (int x = first; x <= last; ++x)
        {
            const BYTE* p = in + 3 * x;
            unsigned w = ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3);
            out[2 * x] = static_cast<BYTE>(w & 0xFF);
            out[2 * x + 1] = static_cast<BYTE>(w >> 8);
        }
        return;
    }
    if (!actualColors)
        return;
    const int* b = indexTable[0] + 255;
    const int* g = indexTable[1] + 255;
    const int* r = indexTable[2] + 255;
    for (int x = first; x <= last; ++x)
    {
        const BYTE* p = in + 3 * x;
        out[x] = static_cast<BYTE>(b[p[0]] + g[p[1]] + r[p[2]]);
    }
}

void CColorCubeQuantizer::MapOrdered(const BYTE* in, BYTE* out, int row, int first, int last)
{
    const int cellRow = (row & 7) * 8;
    for (int x = first; x <= last; ++x)
    {
        int bgr[3];
        ReadPixel(in, x, bgr);
        const BYTE* cell = &dither_[((cellRow + (x & 7)) * 3) * 256];
        out[x] = static_cast<BYTE>(cell[bgr[0]] + cell[256 + bgr[1]] + cell[512 + bgr[2]]);
    }
}

void CColorCubeQuantizer::MapDiffused(const BYTE* in, BYTE* out, int row, int first, int last)
{
    // Odd rows run right to left; the cube's index is the sum of the three
    // components' table entries.
    errordiffusion::DiffuseRow(
        errors_, first, last, (row & 1) != 0, colorMap_, out,
        [&](int x, const int* error, int* corrected)
        {
            int bgr[3];
            ReadPixel(in, x, bgr);
            for (int c = 0; c < 3; ++c)
                corrected[c] = range_[bgr[c] + ((error[c] + 8) >> 4)];
        },
        [&](const int* corrected)
        {
            int index = 0;
            for (int c = 0; c < 3; ++c)
                index += indexTable[c][corrected[c] + 255];
            return index;
        });
}

void CColorCubeQuantizer::MapOrdered555(const BYTE* in, BYTE* out, int row, int first, int last, bool packed)
{
    const int cellRow = ((row + 1) & 7) * 8;
    for (int x = first; x <= last; ++x)
    {
        const BYTE* p = in + 3 * x;
        const BYTE* cell = &dither_[((cellRow + (x & 7)) * 3) * 256];
        const int red = cell[p[2]];
        const int green = cell[256 + p[1]];
        const int blue = cell[512 + p[0]];
        if (packed)
        {
            unsigned w = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
            out[2 * x] = static_cast<BYTE>(w & 0xFF);
            out[2 * x + 1] = static_cast<BYTE>(w >> 8);
        }
        else
        {
            out[3 * x] = static_cast<BYTE>(blue);
            out[3 * x + 1] = static_cast<BYTE>(green);
            out[3 * x + 2] = static_cast<BYTE>(red);
        }
    }
}
