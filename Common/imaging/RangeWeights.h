// The edge-preserving pieces of the noise removal: the multistage median of a
// sample's row, column and diagonals within two pixels, and the range-weighted
// mean of a disk around it (neighbours weighted by how close their value is to
// the centre's, from a RangeWeightTable).
//
// Rows are passed as a pointer to the centre row's entry of an array of row
// pointers in storage order: rows[k] is the row k rows after it (negative k
// before it); only rows inside the picture are read.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

// The median of the sample at column x of rows[0] and the medians of five of
// its row, column and two diagonals (rows and columns beyond the picture
// replaced by the nearest ones).
int IP_NeighbourhoodMedian8(const BYTE* const* rows, int x, int y, int width, int height);
int IP_NeighbourhoodMedian16(const WORD* const* rows, int x, int y, int width, int height);
// The same for every sample of the row y, into out[0 .. width).
void IP_NeighbourhoodMedianRow8(const BYTE* const* rows, int y, int width, int height, int* out);
void IP_NeighbourhoodMedianRow16(const WORD* const* rows, int y, int width, int height, int* out);

// Weights by value difference d for d from −n to n (both ends: a difference
// of 255 or 65535 has its own weight), or a two-dimensional table of such rows
// by spatial distance.
class RangeWeightTable
{
public:
    static constexpr int kOneDimensional = 0, kTwoDimensional = 1;

    void Init(int n);
    void Free();
    int Weight(int a, int b) const { return weights[a - b]; }
    // 1 within ±radius, else 0.
    void SetStep(int radius);
    // 2^shift at 0, trunc((|d| / b + 1)^−c · 2^shift) elsewhere.
    void SetPower(int shift, double b, double c);
    // trunc(base^(−(d / n)² / sigma²) · 2^shift).
    void SetGaussian(int shift, double base, double sigma);
    // rows for spatial offsets i, j in 0..size:
    // trunc(base^(−(i² + j²) / size² / (2c²) − (d / n)² / b²) · 2^shift).
    void SetGaussian2D(int shift, double base, double b, double c, int size);
    const int* Row2D(int i, int j) const { return rows2D[static_cast<size_t>(i) * (size2D + 1) + j].data() + n; }

    // The weighted mean (rounded) of the positions of the (2r + 1)² `mask`
    // (row-major, non-zero: taking part) around (x, y) inside the picture;
    // the neighbourhood median when every weight is 0.
    int WeightedMean8(const BYTE* const* rows, int x, int y, int width, int height, int r, const int* mask) const;
    int WeightedMean16(const WORD* const* rows, int x, int y, int width, int height, int r, const int* mask) const;
    // The same for every sample of the row y, into out[0 .. width).
    void WeightedMeanRow8(const BYTE* const* rows, int y, int width, int height, int r, const int* mask,
                          int* out) const;
    void WeightedMeanRow16(const WORD* const* rows, int y, int width, int height, int r, const int* mask,
                           int* out) const;

    int kind = kOneDimensional;
    int n = 0;
    int size2D = 0;

private:
    template <typename Sample>
    int WeightedMean(const Sample* const* rows, int x, int y, int width, int height, int r, const int* mask) const;
    template <typename Sample>
    void WeightedMeanRow(const Sample* const* rows, int y, int width, int height, int r, const int* mask,
                         int* out) const;

    std::vector<int> storage;
    const int* weights = nullptr; // storage + n
    std::vector<std::vector<int>> rows2D;
};
