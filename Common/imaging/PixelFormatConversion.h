// Conversion of pictures between the pixel formats of DIB.h.
//
// Three layers: a chooser that rates how well one format stands in for another;
// a converter on raw bitmap data (a header block and a pixel buffer); and the
// DIB-level converter with the direct conversions between the 16-bit-per-sample
// formats and their 8-bit counterparts. All are stateless and may run on any
// thread at once. Rows are reported to the progress callback as they are done;
// a callback answer of 0 cancels, and the routine then fails.
//
//     CDIBPtr grey = IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
//     if (grey.IsNull()) ... // refused, out of memory or cancelled
//
// Sources and targets (codes of DIB.h): 37, 40, 48, 65, 68, 72, 80, 129, 132,
// 136; nothing converts into 296.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

// 0 for the same format, 1..9 for a usable conversion (smaller is better), −1
// when `to` cannot stand in for `from`; *lossy (may be null) is set to 1 when
// the conversion loses information, else 0.
int IP_FormatDistance(int from, int to, int* lossy);

// The code of `list` that best stands in for `wanted` (among equals, the one
// nearest the list's end), or −1.
int IP_PickBestFormat(int wanted, const int* list, int count);

// Converts raw bitmap data. On success (1) *outHeader (header and palette) and
// *outBits are new blocks from AllocDIBMemory that the caller owns, except
// when source and target are the same format and the source has more than 8
// bits per pixel or no palette is given: then they are the source's own
// pointers and must not be freed. 0 on failure or cancel, nothing left allocated.
// palette/paletteCount: the palette to map 4- and 8-bit palette targets to.
int IP_ConvertBits(int fromCode, const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, int toCode,
                   BITMAPINFOHEADER** outHeader, BYTE** outBits, IP_ProgressCallback progress, void* progressData,
                   const RGBQUAD* palette, int paletteCount);

// The picture in format `toCode`: the source handle itself when no conversion
// is needed, an empty handle on failure or cancel.
CDIBPtr IP_ConvertDIB(const CDIBPtr& source, int toCode, IP_ProgressCallback progress, void* progressData,
                      const RGBQUAD* palette, int paletteCount);

// Direct conversions; each gives a new picture, empty on failure, cancel or a
// source of the wrong format.
CDIBPtr IP_ConvertRGB16To24(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertRGB24ToRGB16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertGrey8ToGrey16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertRGB24ToGrey16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertGrey16To24(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertGrey16ToGrey8(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertGrey16ToRGB16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);
CDIBPtr IP_ConvertRGB16ToGrey16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData);

// Replaces a 16-bit-per-sample picture in `picture` by its 8-bit counterpart;
// other pictures are left alone (1). 0 for an empty handle or a failed
// conversion, the handle then unchanged.
int IP_ReduceSampleDepth(CDIBPtr& picture, IP_ProgressCallback progress, void* progressData);

// Makes a picture drawable at 8 bits a sample: a 16-bit-per-sample colour
// picture or a 16-bit grey one is replaced by its 24-bit conversion; others
// stay as they are. FALSE without a picture or when a needed conversion
// fails (the handle then unchanged), TRUE otherwise.
BOOL IP_MakeDisplayable(CDIBPtr& picture, IP_ProgressCallback progress, void* progressData);

// Copies blue, green and red of `count` 32-bit pixels, dropping the fourth byte.
void IP_Row32To24(const BYTE* in, BYTE* out, int count);

// Lays `count` 32-bit pixels (blue, green, red, straight alpha) over an
// opaque colour (RGB), as they show over a background: each sample becomes
// (sample × alpha + matte × (255 − alpha) + 127) / 255.
void IP_Row32OverColour(const BYTE* in, BYTE* out, int count, COLORREF matte);
// One such pixel's sample.
inline BYTE IP_SampleOverColour(BYTE sample, BYTE alpha, BYTE matte)
{
    return BYTE((unsigned(sample) * alpha + unsigned(matte) * (255u - alpha) + 127u) / 255u);
}

// A 24-bit copy of a 32-bit picture laid over the colour; other formats
// are converted to 24 bits as IP_ConvertDIB does. Empty on failure.
CDIBPtr IP_FlattenOverColour(const CDIBPtr& source, COLORREF matte);

// A 32-bit picture split into its colour samples as stored (24-bit, the
// picture's resolution kept) and its alpha (8-bit grey). FALSE, the outputs
// untouched, for any other format or when memory runs out.
BOOL IP_SplitAlphaDIB(const CDIBPtr& rgba, CDIBPtr* colour, CDIBPtr* alpha);
// The other way: a 24-bit picture and an 8-bit alpha of the same size joined
// into a 32-bit picture with the colour's resolution. Empty when a format
// or the sizes do not fit, or memory runs out.
CDIBPtr IP_JoinAlphaDIB(const CDIBPtr& colour, const CDIBPtr& alpha);
// TRUE when an 8-bit alpha picture holds 255 everywhere.
BOOL IP_IsOpaqueAlpha(const CDIBPtr& alpha);
// The colour samples of a picture with alpha after an edit of it laid over
// the matte (IP_FlattenOverColour): where `edited` still shows `straight`
// over the matte the stored samples stay; elsewhere they are taken back
// from the edited ones through the alpha (clear pixels keep theirs). All
// three of one size, 24-bit, 24-bit and 8-bit; empty otherwise.
CDIBPtr IP_StraightAfterMatteEdit(const CDIBPtr& edited, const CDIBPtr& straight, const CDIBPtr& alpha,
                                  COLORREF matte);
