// Row kernels behind mirroring, flipping, cropping, texture overlay, tone
// mapping through a gamma table and white/black replacement, a tone-curve
// estimate between two pictures, and small pixel helpers.
//
// Each kernel takes bitmap info headers and pixel pointers (rows bottom-up,
// padded to 4 bytes) and writes into a destination the caller allocated.
#pragma once

#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

#include <string>

// Settings of BlendTexture.
struct OverlaySettings
{
    int opacity;           // percent of the texture
    int tile;              // repeat the texture over the picture
    int useKey;            // texture pixels of the key colour leave the picture alone
    int keyFromTexture;    // the key is the texture's top-left pixel
    int keyRed, keyGreen, keyBlue;
    int offsetX, offsetY;  // texture position (columns, stored rows) when not tiling
};

// Mirror reverses every row, flip reverses the row order. Depths 1, 4, 8, 16,
// 24, 64; 0 for another depth or a cancel.
int FlipMirrorRows(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                   BYTE* dstBits, int mirror, int flip, IP_ProgressCallback progress, void* data, double start,
                   double end);

// Copies rectangle (left, top, right, bottom; y from the top, right and bottom
// exclusive) of the source into the destination of the rectangle's size.
// 0 for a rectangle outside the source or a cancel.
int CropRows(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
             BYTE* dstBits, const RECT& rect, IP_ProgressCallback progress, void* data, double start, double end);

// Texture over the source (both 8- or 24-bit) into the destination.
int BlendTexture(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, const BITMAPINFOHEADER* texHeader, const BYTE* texBits,
                 const OverlaySettings& settings, IP_ProgressCallback progress, void* data);

// 24-bit source through one 256-entry gamma table into 24-bit destination rows.
int MapThroughGammaTable(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                         const BYTE* srcBits, float gamma, int high, int low, IP_ProgressCallback progress,
                         void* data);

// Per pixel: template white over a non-white source → white replacement;
// template not black, or both black → template; else the black replacement.
int ReplaceWhiteAndBlack(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                         const BYTE* srcBits, const BITMAPINFOHEADER* tplHeader, const BYTE* tplBits,
                         COLORREF whiteReplacement, COLORREF blackReplacement, IP_ProgressCallback progress,
                         void* data);

// The mean grey of the second picture for every grey level of the first (255
// values). The text form ("Curve.txt": one decimal value and "\n" per level)
// goes to `curvePath`; nothing is written when it is empty, and never into the
// current folder by default. 1 when the curve was computed (and written when
// asked), 0 otherwise. `curve` (optional) receives the 255 values.
int EstimateToneCurve(const BITMAPINFOHEADER* firstHeader, const BYTE* firstBits,
                      const BITMAPINFOHEADER* secondHeader, const BYTE* secondBits, IP_ProgressCallback progress,
                      void* data, const std::string& curvePath = std::string(), int* curve = nullptr);

inline bool IsWhitePixel(const BYTE* p)
{
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}
inline bool IsBlackPixel(const BYTE* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}
int MinOfRGB8(const BYTE* p);
int MaxOfRGB8(const BYTE* p);
int MinOfRGB16(const WORD* p);
int MaxOfRGB16(const WORD* p);
int Luma8(const BYTE* p);
int Luma16(const WORD* p);
int MedianOfThree8(BYTE* p);

// The names image core's mirroring and crop call the kernels by.
inline int IP_MirrorKernel(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                           BYTE* dstBits, int mirror, int flip, IP_ProgressCallback progress, void* data,
                           double start, double end)
{
    return FlipMirrorRows(srcHeader, srcBits, dstHeader, dstBits, mirror, flip, progress, data, start, end);
}
inline int IP_CropKernel(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                         BYTE* dstBits, const RECT& rect, IP_ProgressCallback progress, void* data, double start,
                         double end)
{
    return CropRows(srcHeader, srcBits, dstHeader, dstBits, rect, progress, data, start, end);
}
