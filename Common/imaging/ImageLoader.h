// What a caller asks of a picture load, the record handed to the page
// decoder, the RAW decode record, and the size rules of loading.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <cstdint>

// No matte: a 32-bit page asked for at 24 bits loses its alpha byte.
inline constexpr COLORREF kNoAlphaMatte = 0xFFFFFFFFu;

// The progress callback a load carries to the decoder plug-in.
using ImageProgressProc = int32_t (*)(void* context, int32_t done, int32_t total);

// A caller fills a default-constructed record and changes what it needs.
struct ImageLoadOptions
{
    int maxWidth = 0, maxHeight = 0; // bounding box; 0 leaves that side free
    int bitsPerPixel = 24;           // 8, 16, 24, or 64 to keep 16 bits per sample
    int ditherMode = 1;              // 0, 1, 2; 3: optimal 236-colour palette in two passes
    double gamma = 1.0;
    bool topDown = false;
    bool fastScaling = false;        // pick source lines instead of filtering
    bool forcePalette = false;       // with 8 bits: convert even when the picture has no more
    bool allPages = false;
    bool renderMetafile = true;      // Image::Load only
    bool decoderFlag4 = false;       // Image::Load only
    int maxPixels = 0;               // pixel budget of a scalable page
    bool supersample = true;
    int mode = 1;                    // decode mode: 0 and 3 let the host fit; 5 takes RAW information
    bool noHostFit = true;           // Image::Load only
    ImageProgressProc progress = nullptr;
    void* progressContext = nullptr;
    bool keepDeep = false;           // Image::Load only
    bool undevelopedDecode = false;
    bool decoderFlag8 = false;
    bool acceptDecoderSize = false;
    // A colour (RGB) a 32-bit page asked for at 24 bits is laid over by its
    // alpha, as a window shows a transparent picture over its background;
    // kNoAlphaMatte keeps the stored colour samples.
    COLORREF alphaMatte = kNoAlphaMatte;
};

// The RAW decode record.
struct ImageLoadParams
{
    ImageLoadParams() { Reset(); }
    void Reset();

    double matrix[4][3];
    double arrays[3][4];
    int32_t g[7];            // g[2] (g3) counts the matrix rows in use
    int32_t scaleExponent;   // 0: a full-size decode
    int32_t h[7];
    WCHAR texts[3][255];
    double values[4];        // not touched by Reset
    int32_t wordK;
    int32_t orientation;     // degrees
    int32_t m[6];
};

// Page decode flags.
#define PDP_TOP_DOWN 0x01u
#define PDP_FORCE_PALETTE 0x02u
#define PDP_RENDER_METAFILE 0x04u
#define PDP_FAST_SCALING 0x08u
#define PDP_SUPERSAMPLE 0x10u
#define PDP_DECODER_FLAG4 0x20u

// Built fresh for every page from the options and the image.
struct PageDecodeParams
{
    PageDecodeParams() = default;
    PageDecodeParams(const PageDecodeParams& other) { *this = other; }
    PageDecodeParams& operator=(const PageDecodeParams& other);
    ~PageDecodeParams();

    int pageNumber = 0;
    int targetWidth = 0, targetHeight = 0;
    int inputWidth = 0, inputHeight = 0;
    int fullWidth = 0, fullHeight = 0;
    int bitsPerPixel = 0;
    int ditherMode = 0;
    double gamma = 0.0;
    unsigned flags = 0;
    int mode = 0;
    bool noHostFit = false;
    ImageProgressProc progress = nullptr;
    void* progressContext = nullptr;
    bool keepDeep = false;
    const WCHAR* developText = nullptr; // borrowed from the image
    int developLength = 0;
    bool undevelopedDecode = false;
    WCHAR* decoderName = nullptr;       // owned: a name the decoder reported
    float cameraValues[4] = {};
    ImageLoadParams rawRecord;
    bool isRaw = false;
    bool decoderFlag8 = false;
    bool acceptDecoderSize = false;
    COLORREF alphaMatte = kNoAlphaMatte;
};

// Fits a picture's width and height into a box without enlarging it: a box
// side of 0 takes the picture's own; a zero width or height is returned
// unchanged; the limiting side is chosen by comparing aspect ratios (ties
// go to the height); each side is at least 1.
void FitSizeInto(int boxWidth, int boxHeight, int& width, int& height);

// A copy of `source` scaled down to fit the box (with `square`, a square of
// `squareSize`); never enlarged. False for an empty source or when the
// scaling fails; `result` is then untouched.
bool ScaleImageToFit(const CDIBPtr& source, int boxWidth, int boxHeight, int squareSize, bool square,
                     CDIBPtr& result);
