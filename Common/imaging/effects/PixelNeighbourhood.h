// The 3 × 3 neighbourhood of one pixel of an 8-bit picture, for walks along
// one-pixel-wide lines and outlines: how many neighbours are set, where the
// runs of set neighbours begin and end going round the pixel, which way the
// line goes on, and the mean colour of the unset neighbours in the pixel's
// colour twin.
//
// Directions go round N, NE, E, SE, S, SW, W, NW; N is the next stored row
// (the row above in the picture), E the next column. Neighbours outside the
// picture read as unset.
#pragma once

#include "Platform/win32/Types.h"

// The eight directions, in their order round the pixel.
enum NeighbourDirection
{
    NEIGHBOUR_N = 0,
    NEIGHBOUR_NE = 1,
    NEIGHBOUR_E = 2,
    NEIGHBOUR_SE = 3,
    NEIGHBOUR_S = 4,
    NEIGHBOUR_SW = 5,
    NEIGHBOUR_W = 6,
    NEIGHBOUR_NW = 7,
};

// Column and stored-row offsets of each direction.
constexpr int kNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kNeighbourDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

class CPixelNeighbourhood
{
public:
    // Reads the pixel (x, stored row y) and its neighbours from an 8-bit picture.
    void Load(const BITMAPINFOHEADER* header, const BYTE* bits, int x, int y);

    void ClearTag() { tag = 0; }
    void SetTag(int value) { tag = value; }
    bool IsCentreSet() const { return centre != 0; }
    int GetRunStartCount() const { return runStartCount; }
    int GetRunEndCount() const { return runEndCount; }
    int CountSetNeighbours() const;
    bool HasAnyNeighbour() const;
    // Flags each set neighbour whose predecessor (NW before N) is unset; 1.
    int FindRunStarts();
    // Flags each set neighbour whose successor (N after NW) is unset; 1.
    int FindRunEnds();
    // The position of the last flagged direction, or the pixel's own; 1.
    int LastRunStartPosition(POINT* out) const;
    int LastRunEndPosition(POINT* out) const;
    // The position of the flagged run end whose direction's angle (degrees,
    // −180 … 180, from atan2 of the store offsets) is nearest `angle` (the
    // first on ties), or the pixel's own; 1.
    int ClosestRunEnd(POINT* out, double angle) const;
    // The mean blue, green and red (integer division per channel) of the
    // positions of the unset neighbours in a 24-bit picture of the same size,
    // as 0x00BBGGRR; the pixel's own colour there when every neighbour is set.
    COLORREF AverageUnsetNeighbourColour(const BITMAPINFOHEADER* colourHeader, const BYTE* colourBits) const;

    int x = 0, y = 0;
    BYTE neighbour[8] = {};
    BYTE runStart[8] = {};
    int runStartCount = 0;
    BYTE runEnd[8] = {};
    int runEndCount = 0;
    int tag = 0;
    BYTE centre = 0;
};
