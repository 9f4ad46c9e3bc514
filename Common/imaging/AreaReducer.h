// Streaming area-average reduction in 12-bit fixed point (4096 = one output
// pixel): source rows go in from the first stored row to the last, output
// rows come out as they complete. Output is 24-bit, or 8-bit grey from a grey
// palette source. With `sharpen` the output rows pass a 3 × 3 sharpener and
// come out one row late; one more call flushes the last row.
//
// Reduction only (target not larger than the source in either direction);
// source depths 1, 4, 8 (with palette), 16 (5-5-5) and 24.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

// Sharpens rows that arrive one at a time, keeping three rows.
class RowSharpener
{
public:
    void Start(int width, int height, int bitCount);
    // 1 when a row was written to `destination`; the call after the last row flushes it.
    int Push(const BYTE* source, BYTE* destination);

private:
    int width = 0;
    int height = 0;
    int bitCount = 24;
    int rowBytes = 0;
    std::vector<BYTE> buffer;
    BYTE* previous = nullptr;
    BYTE* current = nullptr;
    BYTE* next = nullptr;
    int received = 0;
};

class AreaReducer
{
public:
    AreaReducer() = default;
    AreaReducer(const AreaReducer&) = delete;
    AreaReducer& operator=(const AreaReducer&) = delete;

    // Returns 0; throws std::bad_alloc. A source depth other than 1, 4, 8, 16,
    // 24 or a target larger than the source gives −1 and nothing is set up.
    int Setup(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int srcBitCount, int grey,
              const RGBQUAD* palette, int sharpen);
    // Feeds one source row (repeat the last one when the source is exhausted);
    // 1 when an output row was written into `destination`.
    int ProcessRow(const BYTE* source, BYTE* destination);
    // One source row reduced horizontally only.
    void ConvertRow(const BYTE* source, BYTE* destination);

    int GetRowsDone() const { return rowsDone; }
    int GetDstBitCount() const { return dstBitCount; }

private:
    void Prepare();
    void ReduceRowGrey(const BYTE* in, BYTE* out);
    void ReduceRowRGB(const BYTE* in, BYTE* out);
    void EmitRow(const BYTE* source);
    void AccumulateRow(const BYTE* source);
    // Pixel x of a source row as (blue, green, red) or grey in `out`.
    void PixelOf(const BYTE* row, int x, int out[3]) const;

    int srcWidth = 0;
    int srcHeight = 0;
    int dstWidth = 0;
    int dstHeight = 0;
    int srcBitCount = 0;
    int dstBitCount = 24;
    int grey = 0;
    std::vector<RGBQUAD> palette;
    std::vector<BYTE> convertRow;
    std::vector<BYTE> verticalRow;
    std::vector<BYTE> sharpenRow;
    int xStep = 0;
    int yStep = 0;
    std::vector<unsigned> accRed, accGreen, accBlue;
    int yNeed = 2048;
    int yHave = 0;
    int rowsDone = 0;
    int srcStride = 0;
    int dstStride = 0;
    int sharpen = 1;
    RowSharpener sharpener;
};

// The name image core's area scaling uses.
using IP_AreaScaler = AreaReducer;
