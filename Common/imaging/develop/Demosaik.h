// Bayer demosaicking: a sensor picture, every pixel holding the sample of its
// own filter colour, turned in place into a full-colour picture.
//
//     CDemosaikParams p;
//     p.cfaPattern = StoredRowPattern(0x94949494, height); // RGGB, rows from the top
//     p.method = 1;                                        // refined, 3 x 3 median
//     CDemosaikEngine engine;
//     if (!engine.Demosaik(picture, p)) ... // refused or cancelled
//
// The picture is 64 bits a pixel (pixel format 48): sample k holds colour k
// of the filter array (0 and 2 the two non-green colours, 1 green, 3 the
// cell's second green). Rows are addressed as stored (row 0 first in the
// buffer, the bottom of the picture). The colour of stored row r, column c
// is (cfaPattern >> ((((r mod 8) x 2) + (c mod 2)) x 2)) & 3; a pattern of 0
// marks a picture without a filter array.
//
// Threads: the stages are row-parallel loops on the kernels' workers (the
// same bytes whatever the count, IP_SetKernelThreads); the binned and split
// form runs one piece on a worker thread of its own and waits for it. An
// engine serves one run at a time.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/FilterParams.h"

#include <cstdint>

// Demosaicking methods (CDemosaikParams::method).
enum DemosaikMethod : int
{
    DemosaikBasic = 0,         // green, colours, border
    DemosaikRefined3x3 = 1,    // refined green, then a three-by-three multistage median of the differences
    DemosaikRefined5x5 = 2,    // refined green, then a five-by-five median of the differences
};

// The filter colour of a stored row and column.
inline int MosaicColour(uint32_t pattern, int row, int column)
{
    return int((pattern >> ((((row & 7) << 1) + (column & 1)) << 1)) & 3u);
}

// A filter pattern whose rows count from the top of a picture `height` rows
// high (as camera files give it; `topRow` the picture's first row in the
// sensor's rows) for that picture's stored rows, which count from the bottom.
uint32_t StoredRowPattern(uint32_t topDownPattern, int height, int topRow = 0);

// The 13th smallest of 25 values, found by a fixed network of
// compare-exchange steps; the values are left partly sorted.
int32_t MedianOf25(int32_t values[25]);

class CDemosaikEngine
{
public:
    CDemosaikEngine() = default;
    CDemosaikEngine(const CDemosaikEngine&) = delete;
    CDemosaikEngine& operator=(const CDemosaikEngine&) = delete;

    // Demosaicks the picture in place: 1 done, 0 refused (no pattern, a
    // layout flag, not three colours, an unknown method, no memory) or
    // cancelled by the progress callback. A row or column factor above 1
    // goes to CBinnedDemosaicer.
    int Demosaik(const CDIBPtr& picture, CDemosaikParams& params);
    // The stage pipeline over the parameters' rows (firstRow to lastRow; a
    // lastRow of 0 is the picture's height) with the caller's zeroed
    // colour-difference planes: width x height pairs (green minus colour 0,
    // green minus colour 2).
    int RunStages(const CDIBPtr& picture, CDemosaikParams& params, int32_t* differences);

private:
    int width = 0;
    int height = 0;
    CDIBPtr picture;
    uint16_t* pixels = nullptr;
    int32_t* differences = nullptr;
    uint32_t pattern = 0;
    CDemosaikParams* params = nullptr;
};

// The binned and split form: every rowFactor-th row demosaicked and spread
// back over the rows it stands for; a picture above 160 rows on a machine of
// two or more processors is cut in two halves, one on a worker thread, with
// the seam taken from a band demosaicked alone.
class CBinnedDemosaicer
{
public:
    CBinnedDemosaicer() = default;
    CBinnedDemosaicer(const CBinnedDemosaicer&) = delete;
    CBinnedDemosaicer& operator=(const CBinnedDemosaicer&) = delete;

    // 1 done, 0 failed or cancelled; the picture is changed in place.
    int DemosaicBinned(const CDIBPtr& picture, CDemosaikParams& params);
    // The stage pipeline on the calling thread, row by row (the medians work
    // in place on the difference planes, then a recomposition).
    int RunSerial(const CDIBPtr& picture, CDemosaikParams& params, int32_t* differences);

private:
    int32_t* differences = nullptr;
    uint32_t pattern = 0;
    CDemosaikParams* params = nullptr;
    int width = 0;
    int height = 0;
    CDIBPtr picture;
    uint16_t* pixels = nullptr;
};
