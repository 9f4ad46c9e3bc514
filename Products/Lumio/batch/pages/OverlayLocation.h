// Where an overlay's edge or anchor sits, as the text overlay's and the
// watermark's pages keep it: a kind (1 automatic or centred; 2 pixels from
// left, 3 pixels from right, 4 percent from left, 5 percent from right; 6
// to 9 the same from top and bottom) and a value in that kind's unit.
//
//     ConvertLocation(900, kLocationPixelsFromLeft, kLocationPercentFromRight, 1000); // 10
//
// Every percent-to-pixel or pixel-to-percent step adds 0.5 and truncates.
// No state; any thread.
#pragma once

enum OverlayLocationKind : int
{
    kLocationAutomatic = 1, // the text's automatic edge; the watermark's centre
    kLocationPixelsFromLeft = 2,
    kLocationPixelsFromRight = 3,
    kLocationPercentFromLeft = 4,
    kLocationPercentFromRight = 5,
    kLocationPixelsFromTop = 6,
    kLocationPixelsFromBottom = 7,
    kLocationPercentFromTop = 8,
    kLocationPercentFromBottom = 9,
};

// The value v of kind `from` in kind `to` along a side of `extent` pixels;
// vertical kinds count as their horizontal twins. An automatic kind at
// either end gives v unchanged.
int ConvertLocation(int v, int from, int to, int extent);
// True for the kinds measured from the left or top (2, 4, 6, 8).
bool IsStartAnchored(int kind);
// True for the pixel kinds (2, 3, 6, 7).
bool IsPixelKind(int kind);
