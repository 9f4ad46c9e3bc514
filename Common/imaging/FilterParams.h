// Parameter records of the image filters.
//
// Every filter runs with a record of its own class, derived from
// CFilterParams and named after the filter with "Params" appended (CSwirl
// takes CSwirlParams). The base part is what the filter framework and the
// callers share; each class appends its filter's values, with their defaults.
// A record is built with its defaults, adjusted, passed to the filter and
// copied once per worker band with Clone.
//
// Adding a record class: derive from CFilterParams, give every field its
// default in the class, and add LUMIO_FILTER_PARAMS_CLONE(<class>); a class
// whose copy needs more than a member-wise copy (a pointer into itself) writes
// its own copy constructor, as CConvolveParams does.
//
// Fields the filters' own documentation does not name carry neutral names
// (value1, value2, ...) in the order of the record; fields without a default
// start at zero and must be set by the caller before a run.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/FilteredRescale.h"
#include "Common/imaging/Progress.h"

#include <string>
#include <tuple>

// ---- the base record --------------------------------------------------------------

class CFilterParams
{
public:
    CFilterParams() = default;
    // Copies every base field; the copy holds a reference of its own to `dest`.
    CFilterParams(const CFilterParams& other) = default;
    CFilterParams& operator=(const CFilterParams& other) = default;
    // Virtual, so that band clones can be destroyed through the base safely.
    virtual ~CFilterParams() = default;

    // True when `other` is of the same class and every base field is equal
    // (`dest` by the picture it refers to, the callback by address, the
    // doubles bitwise). The class's own fields are not compared.
    virtual bool IsEqual(const CFilterParams* other) const;
    // A new record of the same class with every field of this one; the caller owns it.
    virtual CFilterParams* Clone() const = 0;

    int allowBands = 1;      // non-zero: the run may be split into bands on worker threads
    int allowConvert = 1;    // non-zero: an input of an unlisted pixel format is converted
    CDIBPtr dest;            // when set, the filter writes into this picture
    int firstRow = 0;        // first output row of a row-range band
    int lastRow = 0;         // output row after the last one of a row-range band
    IP_ProgressCallback progress = nullptr;
    void* progressData = nullptr;
    double progressStart = 0.0; // the slice of the caller's progress scale this run covers
    double progressEnd = 1.0;
    int extra1 = 0;
    int extra2 = 0;
};

#define LUMIO_FILTER_PARAMS_CLONE(T)                                                                       \
    CFilterParams* Clone() const override                                                                  \
    {                                                                                                      \
        return new T(*this);                                                                               \
    }

// A named convolution kernel of up to 7 × 7 weights (the first size × size
// used, row by row), as the kernel-carrying records hold it by value.
struct ConvolutionKernel
{
    WCHAR name[260] = {};
    int kernel[49] = {};
    int size = 0;
    int divisor = 0;
    int offset = 0;
    int preset = 0;
};

// The built-in kernels: blur, edge detection, Sobel directions, Laplacian,
// smoothing, high pass, Gauss, outline, crosshatch, emboss, tint and relief.
constexpr int kKernelPresetCount = 33;

// Fills `kernel` with preset `index` (0 "Blur 3X3" ... 32 "Relief 3x3"), its
// name the language library's text (8101-8133) where there is one; 1, or 0
// with the record unchanged for another index.
int IP_SetKernelPreset(ConvolutionKernel* kernel, int index);
// "name,size,the size × size weights,divisor,bias" into `text` of `capacity`
// characters; 1, or 0 when it does not fit.
int IP_KernelToText(const ConvolutionKernel& kernel, WCHAR* text, int capacity);
// A text of IP_KernelToText's form back into the record, its preset index
// kept and its name cut to 259 characters; 0 with the record unchanged when
// the size is outside 1-7 or a part is missing or not a number.
int IP_TextToKernel(const WCHAR* text, ConvolutionKernel* kernel);

// ---- records without values of their own ---------------------------------------------

#define LUMIO_BASE_ONLY_PARAMS(T)                                                                          \
    class T : public CFilterParams                                                                         \
    {                                                                                                      \
    public:                                                                                                \
        LUMIO_FILTER_PARAMS_CLONE(T)                                                                       \
    }

LUMIO_BASE_ONLY_PARAMS(CSobelParams);
LUMIO_BASE_ONLY_PARAMS(CCrayonDrawingParams);
LUMIO_BASE_ONLY_PARAMS(CNegativeParams);
LUMIO_BASE_ONLY_PARAMS(CPencilParams);
LUMIO_BASE_ONLY_PARAMS(CCrosshatchParams);
LUMIO_BASE_ONLY_PARAMS(CEdgeDetectParams);

// ---- records with values ------------------------------------------------------------------

class CRadialWavesParams : public CFilterParams
{
public:
    int centerX = 500, centerY = 500; // thousandths of the width and height (from the bottom)
    int amplitude = 200;              // ten-thousandths of the diagonal
    int frequency = 400, shading = 30;
    int horizontal = 1, vertical = 1, keepOutside = 1;
    BYTE bgRed = 0, bgGreen = 0, bgBlue = 0, bgSpare = 0; // background
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(centerX, centerY, amplitude, frequency, shading, horizontal, vertical, keepOutside, bgRed, bgGreen, bgBlue, bgSpare); }
    LUMIO_FILTER_PARAMS_CLONE(CRadialWavesParams)
};

class COldParams : public CFilterParams
{
public:
    int strength = 180; // 255 keeps the texture's own lightness, 0 or less the photo's
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(strength); }
    LUMIO_FILTER_PARAMS_CLONE(COldParams)
};

class CRadialBlurParams : public CFilterParams
{
public:
    int centerX = 500; // thousandths of the width
    int centerY = 500; // thousandths of the height (stored rows)
    int angle = 45;    // degrees of arc each window spans
    int forward = 1;   // non-zero: windows run with the angle, else against it
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(centerX, centerY, angle, forward); }
    LUMIO_FILTER_PARAMS_CLONE(CRadialBlurParams)
};

class CZoomBlurParams : public CFilterParams
{
public:
    int centerX = 500; // thousandths of the width
    int centerY = 500; // thousandths of the height (stored rows)
    int amount = 500;  // window length, thousandths of a fifth of the diagonal
    int outward = 1;   // non-zero: windows reach toward the border, else toward the centre
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(centerX, centerY, amount, outward); }
    LUMIO_FILTER_PARAMS_CLONE(CZoomBlurParams)
};

class CVignetteParams : public CFilterParams
{
public:
    int centerX = 500;    // "HPos": centre of the clear area, thousandths of the width
    int centerY = 500;    // "VPos": thousandths of the height
    int size = 40;        // "Clear": thousandths of the diagonal
    int transition = 200; // "Transition": soft edge, thousandths of half the diagonal
    int round = 1;        // "Round": 1 ellipse, 0 rectangle
    int showOutline = 0;  // "ShowOutline": 1 draws the clear area's outline
    int color = 0;        // "Color": COLORREF of the outside (operation 0)
    int operation = 0;    // "Operation": 0 the colour, 1-13 an effect of the picture (CVignette::Operation)
    int stretch = 0;      // "Stretch": below 0 widens, above 0 heightens the clear area
    int setting = 200;    // "Setting1": the amount handed to the effect
    LUMIO_FILTER_PARAMS_CLONE(CVignetteParams)
};

class CDauberParams : public CFilterParams
{
public:
    int strokeLength = 500;   // units of 0.05 % of the diagonal
    int density = 200;        // stroke frequency
    int startFromPicture = 1; // 1: strokes over a copy of the picture, 0: over backgroundColour
    int backgroundColour = 0; // COLORREF
    int seed = 1;
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(strokeLength, density, startFromPicture, backgroundColour, seed); }
    LUMIO_FILTER_PARAMS_CLONE(CDauberParams)
};

class CCloudParams : public CFilterParams
{
public:
    int octaves = 4;
    double persistence = 80.0; // amplitude factor per octave (the panel's position / 100)
    double frequency = 33.0;   // base frequency (the panel's position / 1000)
    int cover = 20;            // subtracted from the density index
    double sharpness = 99.0;   // base of the density curve (0.9 + the panel's position / 1000)
    int unused1 = 0, unused2 = 0, unused3 = 0; // not read
    int colour = 0xFFFFFF;     // not read
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(octaves, persistence, frequency, cover, sharpness, unused1, unused2, unused3, colour); }
    LUMIO_FILTER_PARAMS_CLONE(CCloudParams)
};

class CWavesParams : public CFilterParams
{
public:
    int angle = 0;       // direction of the lines, degrees
    int wavelength = 10; // lines per radian of the sine
    int amplitude = 20;  // largest shift along a line, pixels
    int keepEdges = 0;   // non-zero: a shift from beyond the line keeps the pixel's own colour
    BYTE fillRed = 0, fillGreen = 0, fillBlue = 0, fillSpare = 0; // colour otherwise
    LUMIO_FILTER_PARAMS_CLONE(CWavesParams)
};

class CLinearBlurParams : public CFilterParams
{
public:
    int angle = 0;     // direction of the lines, degrees
    int distance = 50; // positions averaged along the line
    LUMIO_FILTER_PARAMS_CLONE(CLinearBlurParams)
};

class CShearParams : public CFilterParams
{
public:
    int amount = 200, pivot = 0, verticalShear = 0, interpolation = 1;
    BYTE bgRed = 0, bgGreen = 0, bgBlue = 0, bgSpare = 0; // background
    LUMIO_FILTER_PARAMS_CLONE(CShearParams)
};

class CBulgeParams : public CFilterParams
{
public:
    int centerX = 500, centerY = 500; // thousandths of the width and height (from the bottom)
    int radius = 300;                 // thousandths of the diagonal
    int strength = 100, horizontal = 1, vertical = 1, keepOutside = 0;
    BYTE bgRed = 0, bgGreen = 0, bgBlue = 0, bgSpare = 0; // background
    int interpolation = 1;
    LUMIO_FILTER_PARAMS_CLONE(CBulgeParams)
};

class CWaterDropsParams : public CFilterParams
{
public:
    int dropCount = 300;     // drops tried
    int dropSize = 150;      // a third of it in thousandths of the diagonal is the largest radius
    int magnification = 25;  // below 0: drops neither refract nor shade
    int seed = 1;
    int quality = 1;         // 0 no refraction sampling, 1 bilinear, other values bicubic
    LUMIO_FILTER_PARAMS_CLONE(CWaterDropsParams)
};

class CWeaveParams : public CFilterParams
{
public:
    int stripWidth = 100; // thousandths of the smaller side
    int gapWidth = 100;   // units of 0.4 % of the strip width
    int gapColour = 0;    // COLORREF
    LUMIO_FILTER_PARAMS_CLONE(CWeaveParams)
};

class CStainedGlassParams : public CFilterParams
{
public:
    int cellSize = 35; // thousandths of the width and of the height
    int seed = 1;
    LUMIO_FILTER_PARAMS_CLONE(CStainedGlassParams)
};

class CThresholdParams : public CFilterParams
{
public:
    int threshold = 128;
    LUMIO_FILTER_PARAMS_CLONE(CThresholdParams)
};

class CUnsharpMaskParams : public CFilterParams
{
public:
    int amount = 200;        // percent of the difference added
    int radius = 4;          // of the blur, pixels
    int threshold = 10;      // 8-bit levels
    int softThreshold = 1;   // non-zero: a soft ramp around the threshold; 0: a hard cut
    int reserved = 0;
    int streamingPath = 0;   // non-zero allows the row-streaming path of 64-bit pictures
    int inPlace = 0;         // non-zero: the input itself is sharpened
    LUMIO_FILTER_PARAMS_CLONE(CUnsharpMaskParams)
};

class CRainParams : public CFilterParams
{
public:
    int angle = 280;           // mean direction of the streaks, degrees (90: toward higher stored rows)
    int length = 500;          // thousandths of 0.3 diagonals
    int opacity = 50;          // of 255; held to 0-255
    int amount = 500;          // streaks / 10
    int angleVariation = 10;   // degrees either way
    int lengthVariation = 25;  // percent of the length either way
    int blurRadius = 3;        // of the background; below 1 no blur
    int rainColor = 0xC8C8C8;  // colour value of the streaks
    LUMIO_FILTER_PARAMS_CLONE(CRainParams)
};

class CShiftParams : public CFilterParams
{
public:
    int angle = 45;        // direction of the lines, degrees 0-359
    int shiftAmount = 150; // largest shift, thousandths of 0.3 × the diagonal, 1-1000
    int bandWidth = 80;    // lines sharing one shift, thousandths of 0.3 × the diagonal, 1-1000
    int keepOwnColour = 0; // 1: pixels shifted in from outside keep their own colour
    int fillColour = 0;    // COLORREF used otherwise
    int seed = 10;
    LUMIO_FILTER_PARAMS_CLONE(CShiftParams)
};

class COutlineParams : public CFilterParams
{
public:
    int blurRadius = 20;           // of the grey copy
    int threshold = 50;            // smallest difference, exclusive, that makes an edge
    int keepColorOnEdges = 1;      // non-zero: edge pixels keep their colour
    int edgeColor = 0;             // colour value of edge pixels otherwise
    int keepColorElsewhere = 0;    // non-zero: other pixels keep their colour
    int backgroundColor = 0;       // colour value of the other pixels otherwise
    LUMIO_FILTER_PARAMS_CLONE(COutlineParams)
};

class CPixelateParams : public CFilterParams
{
public:
    int cellWidth = 80;  // hundredths of 0.1 × the diagonal, 1-100
    int cellHeight = 80; // hundredths of 0.1 × the diagonal, 1-100
    int squareCells = 1; // 1: cell height equals cell width
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(cellWidth, cellHeight, squareCells); }
    LUMIO_FILTER_PARAMS_CLONE(CPixelateParams)
};

class CGlowingEdgesParams : public CFilterParams
{
public:
    int brightness = 500; // 1-1000
    int colour = 0;       // COLORREF painted by edge strength
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(brightness, colour); }
    LUMIO_FILTER_PARAMS_CLONE(CGlowingEdgesParams)
};

class CRippleParams : public CFilterParams
{
public:
    int centerX = 500;     // thousandths of the width, 0-1000
    int centerY = 500;     // thousandths of the height, 0-1000
    int amplitude = 8;     // units of 0.2 % of the diagonal, 1-100
    int wavelength = 20;   // units of 0.04 % of the diagonal, 1-100
    int shading = 30;      // 0-100
    int moveX = 1;         // 1: the horizontal source coordinate moves
    int moveY = 1;         // 1: the vertical source coordinate moves
    int keepInside = 1;    // 1: a source outside the picture falls back to the pixel's own
    int outsideColour = 0; // COLORREF used when keepInside is 0 and a source lies outside
    // The record's own values, which key the filter base's kept results.
    auto Settings() const { return std::tie(centerX, centerY, amplitude, wavelength, shading, moveX, moveY, keepInside, outsideColour); }
    LUMIO_FILTER_PARAMS_CLONE(CRippleParams)
};

// The inpainting's settings come from its panel; they start at 0 here.
class CInpaintParams : public CFilterParams
{
public:
    int peelPasses = 0;         // most rim layers peeled
    int seedInterval = 0;       // a texture seed at every n-th rim pixel; above 98 no texture phase
    int seedPassInterval = 0;   // seeds in passes whose number modulo this is 1; texture refreshes per this many seeds
    int traceLength = 0;        // steps traced along an edge; the edge picture is rebuilt every this many passes
    int blurRadius = 0;         // of the smoothing phase; 0 skips it
    int targetOffset = 0;       // how far a texture target is pushed past its rim pixel
    int texturePatchSize = 0;   // side of the texture squares
    int edgeThreshold = 0;      // threshold level of the edge picture
    int structurePatchSize = 0; // side of the structure squares
    int structurePasses = 0;    // passes of the structure phase
    CDIBPtr selectionMask;      // 8-bit, the picture's size; non-zero = to be filled
    int showMarks = 0;          // non-zero paints diagnostic marks into the result
    LUMIO_FILTER_PARAMS_CLONE(CInpaintParams)
};

// The skeleton reads only the base's progress callback.
LUMIO_BASE_ONLY_PARAMS(CSkeletonizeParams);

// The median's window (CMedian).
enum MedianMode
{
    MEDIAN_SQUARE = 0,         // the nine samples of columns and rows -1..1
    MEDIAN_CROSS = 1,          // the centre and its four edge neighbours
    MEDIAN_DIAGONAL_CROSS = 2, // the centre and its four corner neighbours
};

class CMedianParams : public CFilterParams
{
public:
    int mode = MEDIAN_SQUARE; // no default: the caller always sets it
    LUMIO_FILTER_PARAMS_CLONE(CMedianParams)
};

LUMIO_BASE_ONLY_PARAMS(CDespeckleParams);

class CHybridMedianNoiseRemovalParams : public CFilterParams
{
public:
    int windowSize = 0;              // no default; the band overlap is windowSize / 2 + 1
    double luminanceThreshold = 0.0; // no default; hundredths of a level
    double chromaThreshold = 0.0;    // no default
    LUMIO_FILTER_PARAMS_CLONE(CHybridMedianNoiseRemovalParams)
};

class CHybridMedianNoiseRemovalForRawProcessorParams : public CFilterParams
{
public:
    BYTE value1[16] = {}; // no default
    LUMIO_FILTER_PARAMS_CLONE(CHybridMedianNoiseRemovalForRawProcessorParams)
};

// One scale of the pyramid noise removal.
struct CPyramidNoiseLevel
{
    double strength;        // blend strength of the coring and of the range-weighted pass (0 off, 1 full)
    double coringThreshold; // in 8-bit levels
    double medianStrength;  // blend strength of the multistage median, at most 1
    double reserved;        // not read
    double sigma;           // range sigma of the range-weighted pass
    int passRadius;         // disk radius of the range-weighted pass, pixels
    int passes;             // range-weighted passes at this scale
};

// The tail of the pyramid record that the develop record copies: the blend
// and the eight levels (luminance or grey 0-3, finest first; then Cb and Cr
// 0-3), with their defaults.
struct CPyramidNoiseLevels
{
    static constexpr int kLevels = 4; // detail levels per table
    double blend = 0.5;               // scales the luminance strengths and median strengths
    // Luminance: coring falling from 200 to 6 levels, the median at the finest
    // level only; chrominance: range-weighted passes at levels 1-3. (With the
    // median at every level and coring at every chroma level, amounts of 1
    // took more detail than noise: a noised photograph lost 1.5 dB.)
    CPyramidNoiseLevel levels[2 * kLevels] = {
        {0.8, 200.0, 1.0, 0.0, 0.0, 3, 3}, {0.8, 50.0, 0.0, 0.0, 0.0, 3, 3}, {0.8, 12.0, 0.0, 0.0, 0.0, 3, 3},
        {0.8, 6.0, 0.0, 0.0, 0.0, 3, 3},   {0.0, 0.0, 0.0, 0.0, 0.0, 0, 0},  {1.0, 0.0, 0.0, 0.0, 0.8, 2, 5},
        {1.0, 0.0, 0.0, 0.0, 0.4, 2, 5},   {1.0, 0.0, 0.0, 0.0, 0.2, 2, 5},
    };
    CPyramidNoiseLevel* LumaLevels() { return levels; }
    CPyramidNoiseLevel* ChromaLevels() { return levels + kLevels; }
    const CPyramidNoiseLevel* LumaLevels() const { return levels; }
    const CPyramidNoiseLevel* ChromaLevels() const { return levels + kLevels; }
};

class CPyramidNoiseRemovalParams : public CFilterParams
{
public:
    double scale = 1.0;           // the picture's size relative to the full-size picture it stands for
    double luminanceAmount = 0.0; // scales the luminance coring thresholds and range sigmas
    double colorAmount = 0.0;     // scales the chrominance thresholds, sigmas and pass counts
    CPyramidNoiseLevels pyramid;
    int inPlace = 0;              // non-zero: the input (or its planes) may be overwritten
    LUMIO_FILTER_PARAMS_CLONE(CPyramidNoiseRemovalParams)
};

class CContoursParams : public CFilterParams
{
public:
    int blurRadius = 10;
    int levels = 8;        // posterize levels
    int plainEdges = 0;    // non-zero: plain edge detection; 0: coloured edges
    int edgeStrength = 45; // of the coloured edges
    int edgeColor = 0;     // colour value of the coloured edges
    LUMIO_FILTER_PARAMS_CLONE(CContoursParams)
};

class CFurryEdgesParams : public CFilterParams
{
public:
    CFurryEdgesParams();
    int frequency = 200;  // "Frequency": how many edge pixels grow hair, 1-1000
    int threshold = 60;   // "Threshold": edge strength a pixel must exceed, 1-255
    int furLength = 350;  // "FurLength": thousandths of 0.2 × the diagonal, 1-1000
    ConvolutionKernel kernel; // "EdgeDetectFilter": preset 8
    int useOriginalFurColour = 0;     // "UseOriginalFurryEdgesColor"
    int furColour = 0;                // "FurryEdgesColor": COLORREF
    int useOriginalBackground = 1;    // "UseOriginalBGColor"
    int backgroundColour = 0xFFFFFF;  // "BGColor": COLORREF
    int furAngle = 0;     // "Angle": degrees 0-359
    int variance = 25;    // "Variance": degrees 1-359
    int randomSeed = 1;   // "RandomSeed": 1-999
    LUMIO_FILTER_PARAMS_CLONE(CFurryEdgesParams)
};

class CGraniteParams : public CFilterParams
{
public:
    int lightAngle = 0;              // the relief's light, degrees
    int unused1 = 1, unused2 = 0;    // carried, not read
    LUMIO_FILTER_PARAMS_CLONE(CGraniteParams)
};

class CHSLParams : public CFilterParams
{
public:
    int hueShift = 0;        // percent
    int saturationShift = 0; // percent
    int lightnessShift = 0;  // percent
    LUMIO_FILTER_PARAMS_CLONE(CHSLParams)
};

class CConvolveParams : public CFilterParams
{
public:
    CConvolveParams() = default;
    // A kernel pointing at this record's own values points at the copy's own.
    CConvolveParams(const CConvolveParams& other);
    CConvolveParams& operator=(const CConvolveParams& other);

    const int* kernel = inlineKernel; // the weights, row by row
    int kernelSize = 3;
    int divisor = 1;
    int offset = 0;    // added after the division
    int copyEdges = 0; // non-zero: the border of size / 2 pixels is copied from the input
    int inlineKernel[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    LUMIO_FILTER_PARAMS_CLONE(CConvolveParams)
};

class CScatteredTilesParams : public CFilterParams
{
public:
    int tileWidth = 600; // thousandths of 0.1 × the diagonal, 1-1000
    int tileHeight = 1;  // thousandths of 0.1 × the diagonal, 1-1000
    int squareTiles = 1; // 1: tile height equals tile width
    int scatter = 80;    // largest displacement, thousandths of 0.3 × the diagonal, 1-1000
    int gapColour = 0;   // COLORREF of gaps and tile borders
    int seed = 1;        // 1-999
    LUMIO_FILTER_PARAMS_CLONE(CScatteredTilesParams)
};

class CBlindsParams : public CFilterParams
{
public:
    int angle = 0;      // direction of the slats, degrees 0-359
    int slatWidth = 30; // thousandths of the diagonal, 1-1000
    int opacity = 68;   // 1-99; 50 is neutral
    int colour = 0;     // COLORREF of the slats
    LUMIO_FILTER_PARAMS_CLONE(CBlindsParams)
};

class COilPaintParams : public CFilterParams
{
public:
    int radius = 2; // also the band overlap
    int levels = 20, boost = 2;
    LUMIO_FILTER_PARAMS_CLONE(COilPaintParams)
};

class CMirrorParams : public CFilterParams
{
public:
    int position = 500;   // the mirror line, thousandths of the width (or height), 1-1000
    int verticalLine = 1; // non-zero: columns are reflected; 0: rows
    LUMIO_FILTER_PARAMS_CLONE(CMirrorParams)
};

class CSunspotParams : public CFilterParams
{
public:
    int horizontalPosition = 200; // thousandths of the width, 0-1000
    int verticalPosition = 800;   // thousandths of the height from the bottom, 0-1000
    int size = 45;                // radius in tenths of the diagonal per unit, 0-100
    LUMIO_FILTER_PARAMS_CLONE(CSunspotParams)
};

class CSolarizeParams : public CFilterParams
{
public:
    int threshold = 180;  // clamped to 0..255 by the filter
    int invertAbove = 1;  // non-zero: pixels above the threshold are inverted
    LUMIO_FILTER_PARAMS_CLONE(CSolarizeParams)
};

class CSwirlParams : public CFilterParams
{
public:
    int centerX = 500; // thousandths of the width, 0..1000
    int centerY = 500; // thousandths of the height, 0..1000
    int radius = 600;  // thousandths of the diagonal, 0..1000
    int twist = 100;   // −200..200
    int power = 6;     // 1..100
    int moveX = 1;         // 1: the horizontal source coordinate is turned
    int moveY = 1;         // 1: the vertical source coordinate is turned
    int keepInside = 1;    // 1: a source outside the picture falls back to the pixel's own
    int outsideColour = 0; // COLORREF used when keepInside is 0 and a source lies outside
    LUMIO_FILTER_PARAMS_CLONE(CSwirlParams)
};

class CBathroomWindowParams : public CFilterParams
{
public:
    int stripSize = 9;        // percent of the width (or height), 1-20
    int horizontalStrips = 0; // non-zero: rows are shifted; 0: columns
    LUMIO_FILTER_PARAMS_CLONE(CBathroomWindowParams)
};

class CPixelExplosionParams : public CFilterParams
{
public:
    int centerX = 500;             // thousandths of the width, 1-1000
    int centerY = 500;             // thousandths of the height from the bottom, 1-1000
    int strength = 45;             // 1-100: the scatter is diagonal × strength × 0.00125
    int scatterHorizontally = 1;
    int scatterVertically = 1;
    int randomSeed = 0;            // 1-999 (0 seeds 1)
    LUMIO_FILTER_PARAMS_CLONE(CPixelExplosionParams)
};

class CPosterizeParams : public CFilterParams
{
public:
    int levels = 5;
    LUMIO_FILTER_PARAMS_CLONE(CPosterizeParams)
};

class CColoredEdgesParams : public CFilterParams
{
public:
    CColoredEdgesParams();
    int Intensity = 20;            // edge gain, 1-100
    int Color = 0;                 // colour value the edges are pulled toward
    ConvolutionKernel Edge_Filters; // preset 8
    ConvolutionKernel Blur_Filters; // preset 0
    int Use_Blur = 1;              // non-zero: the second kernel runs on the first one's result
    LUMIO_FILTER_PARAMS_CLONE(CColoredEdgesParams)
};

class CWindParams : public CFilterParams
{
public:
    CWindParams();
    int Angle = 160;               // direction of the lines, 0-359
    int Strength = 20;             // streak length, 1-100
    int Threshold = 60;            // smallest edge that starts a streak, 1-255
    int WindColor = 0xFFFFFF;      // colour value of the streaks
    int ChanceOfWind = 50;         // percent, 1-100
    int UseOriginalWindColor = 0;  // non-zero: streaks take the colour where they start
    int UseOriginalBGColor = 1;    // non-zero: the background is the picture
    int BGColor = 0;               // colour value of the background otherwise
    ConvolutionKernel EdgeDetectFilter; // preset 3
    int RandomSeed = 0;            // 1-999 (0 seeds 1)
    LUMIO_FILTER_PARAMS_CLONE(CWindParams)
};

class CWaterParams : public CFilterParams
{
public:
    int waterHeight = 20;                        // percent of the height
    int unused1 = 5, unused2 = 7, unused3 = 5;   // carried, not read
    int amplitude = 7;
    int waveLength = 5;
    int waveDensity = 7;
    int darkness = 7;                            // extra darkening of the troughs
    LUMIO_FILTER_PARAMS_CLONE(CWaterParams)
};

class CDropShadowParams : public CFilterParams
{
public:
    int value1 = 0, value2 = 0;
    LUMIO_FILTER_PARAMS_CLONE(CDropShadowParams)
};

class CColorSwapParams : public CFilterParams
{
public:
    int targetColor = 0;      // colour value whose hue selects the pixels
    int hueShift = 50;        // -100-100, steps of 0.005 of a turn
    int saturationShift = 0;  // -100-100, steps of 0.01
    int lightnessShift = 0;   // -100-100, steps of 0.01
    int tolerance = 500;      // 0-1000, half-width of the hue band in thousandths of a turn
    LUMIO_FILTER_PARAMS_CLONE(CColorSwapParams)
};

class CColorizeParams : public CFilterParams
{
public:
    int hue = 8;         // percent
    int saturation = 24; // percent
    LUMIO_FILTER_PARAMS_CLONE(CColorizeParams)
};

class CEmbossParams : public CFilterParams
{
public:
    int azimuth = 0;       // direction of the light in the picture's plane, degrees
    int elevation = 15;    // height of the light above the plane, degrees
    int depth = 15;        // relief depth, at least 1
    int restoreFormat = 1; // 1: the grey relief goes back to the input's pixel format
    LUMIO_FILTER_PARAMS_CLONE(CEmbossParams)
};

class CSheetMetalParams : public CFilterParams
{
public:
    int blurRadius = 4;          // 1-248
    int levels = 5;              // posterize levels
    int angle = 45;              // direction of the scan lines, 0-359
    int metalColorAtEnds = 0;    // non-zero: the metal colour at both ends of a band
    int metalColor = 0;          // colour value of the metal
    LUMIO_FILTER_PARAMS_CLONE(CSheetMetalParams)
};

class CResampleParams : public CFilterParams
{
public:
    int newWidth = 0;
    int newHeight = 0;
    int kernelKind = static_cast<int>(RescaleFilter::Lanczos3); // or kDetailScaleMethod
    float detailStrength = 0.0f; // no default
    int detailParam = 0;         // no default
    int allowVectorPath = 1;
    LUMIO_FILTER_PARAMS_CLONE(CResampleParams)
};

class CGaussianBlurParams : public CFilterParams
{
public:
    int radius = 0;   // pixels; callers always set it
    int fastMode = 1; // non-zero: box averages above radius 7
    LUMIO_FILTER_PARAMS_CLONE(CGaussianBlurParams)
};

// The record of a Bayer demosaicking run (develop/Demosaik.h).
class CDemosaikParams : public CFilterParams
{
public:
    uint32_t cfaPattern = 0; // 16 two-bit colour codes of an 8 x 2 tile, by stored row; 0: no filter array
    int layoutFlag = 0;      // must be 0
    int method = 1;          // 0 basic, 1 refined with a 3 x 3 median, 2 refined with a 5 x 5 median
    int rowFactor = 1;       // binning: every rowFactor-th row is demosaicked
    int columnFactor = 1;
    int colorCount = 3;      // must be 3
    LUMIO_FILTER_PARAMS_CLONE(CDemosaikParams)
};

class CFreeAngleCropParams : public CFilterParams
{
public:
    double value1[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int value2 = 1, value3 = 0;
    double value4 = 1.0;
    int value5 = 0, value6 = 0, value7 = 1, value8 = 1, value9 = 0;
    LUMIO_FILTER_PARAMS_CLONE(CFreeAngleCropParams)
};

class CDistortionCorrectionParams : public CFilterParams
{
public:
    int centerX = 500, centerY = 500; // thousandths of the full picture (from the bottom)
    int amount = 0, model = 0, keepOutside = 0, smoothEdges = 0;
    BYTE bgRed = 0, bgGreen = 0, bgBlue = 0, bgSpare = 0; // background
    int interpolation = 2, zoom = 100;
    int useFullFrame = 0, fullWidth = 0, fullHeight = 0;
    RECT partRect = {0, 0, 0, 0}; // the input's place in the full picture, top-down
    LUMIO_FILTER_PARAMS_CLONE(CDistortionCorrectionParams)
};

class CSaturationParams : public CFilterParams
{
public:
    int saturation = 0; // -100 grey, 0 unchanged, above 0 more saturated
    LUMIO_FILTER_PARAMS_CLONE(CSaturationParams)
};

class CColorCastParams : public CFilterParams
{
public:
    int strength = 0;       // percent of the cast removed; no default
    RGBQUAD castColor = {}; // the colour that should have been neutral; no default
    LUMIO_FILTER_PARAMS_CLONE(CColorCastParams)
};

class CSpreadParams : public CFilterParams
{
public:
    int horizontalSpread = 300; // ten-thousandths of the diagonal, 1-1000
    int verticalSpread = 300;   // ten-thousandths of the diagonal, 1-1000
    int seed = 0;               // no default: callers set it
    LUMIO_FILTER_PARAMS_CLONE(CSpreadParams)
};

class CAddNoiseParams : public CFilterParams
{
public:
    int density = 100, amplitude = 200, tint = 0, nearColor = 0, monochrome = 1;
    BYTE tintRed = 0, tintGreen = 0, tintBlue = 0, tintSpare = 0;
    BYTE refRed = 0, refGreen = 0, refBlue = 0, refSpare = 0;
    int seed = 97;
    LUMIO_FILTER_PARAMS_CLONE(CAddNoiseParams)
};

class CGammaParams : public CFilterParams
{
public:
    double gamma = 0.0;          // no default; 0 counts as 1
    int inPlace = 0;             // non-zero: the input's pixels are changed
    int paletteCount = 0;        // entries of `palette`
    RGBQUAD* palette = nullptr;  // the caller's colour table that 1-, 4- and 8-bit runs map
    LUMIO_FILTER_PARAMS_CLONE(CGammaParams)
};

class CChannelMixerParams : public CFilterParams
{
public:
    int red = 30, blue = 11, green = 59; // weights, percent (may be negative or above 100)
    int brightness = 0;                  // grey levels of an 8-bit picture
    LUMIO_FILTER_PARAMS_CLONE(CChannelMixerParams)
};

class CDiffuseGlowParams : public CFilterParams
{
public:
    int glowAmount = 15; // percent of a fifth of the picture's smaller side: the blur's radius
    LUMIO_FILTER_PARAMS_CLONE(CDiffuseGlowParams)
};

class CVibranceParams : public CFilterParams
{
public:
    int vibranceStrength = 0;           // -100 .. 100; no default
    int panelValue = 0;                 // set by the panel; not read
    int unused = 0;
    const int* saturationTable = nullptr; // 256 entries per hue index; null: all zero
    const int* hueTable = nullptr;
    const int* lightnessTable = nullptr;
    int tableLength = 0;                // the kernel always reads 256 entries
    int skinRange = 50, lipRange = 50, skinStrength = 85, lipStrength = 85; // the tone mask's shaping values
    LUMIO_FILTER_PARAMS_CLONE(CVibranceParams)
};

class IP_Histogram;

class CAutoColorParams : public CFilterParams
{
public:
    double shadowClipPercent = 0.1;        // share of pixels allowed below each channel's black point
    double highlightClipPercent = 0.1;     // and above its white point
    const IP_Histogram* histogram = nullptr; // the input's; required, the caller's
    int showClipping = 0;                  // non-zero: newly clipped pixels show pure red (top) or green (0)
    LUMIO_FILTER_PARAMS_CLONE(CAutoColorParams)
};

class CRGBParams : public CFilterParams
{
public:
    int red = 0, green = 0, blue = 0; // percent change
    LUMIO_FILTER_PARAMS_CLONE(CRGBParams)
};

// Tone curves as tables of the caller's, which outlive the run: 256 entries
// for a 24-bit picture, 65,536 for a 64-bit one; entry i is the output for i.
class CCurvesParams : public CFilterParams
{
public:
    const int* masterCurve = nullptr; // applied to all three channels
    const int* redCurve = nullptr;
    const int* greenCurve = nullptr;
    const int* blueCurve = nullptr;
    int showClipping = 0; // non-zero: clipped pixels show pure red (at the top) or green (at 0)
    LUMIO_FILTER_PARAMS_CLONE(CCurvesParams)
};

class CTopographyParams : public CFilterParams
{
public:
    int blurRadius = 5;
    int levels = 7;
    LUMIO_FILTER_PARAMS_CLONE(CTopographyParams)
};

class CBorderParams : public CFilterParams
{
public:
    int backgroundType = 0;  // 1: the texture picture tiled over the backdrop; else a solid colour
    int backgroundColor = 0; // red in bits 0-7, green 8-15, blue 16-23
    std::u16string textureFile;
    int edgeType = 0;        // 1: the outline comes from the edge picture; else a plain rectangle
    std::u16string edgeFile;
    int marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0; // tenths of the panel's units
    int shadowBlur = 0;      // percent
    int shadowOpacity = 0;   // percent
    int angle = 0;           // degrees: the shadow's direction, the bevel's light
    int edgeBlur = 0;        // percent
    int bevelSize = 0;       // percent
    int bevelStrength = 0;
    double shadowDistance = 0.0; // the bevel's light elevation too
    int coloredBevel = 1;
    int borderMode = 0;      // 1: drop shadow, 2: bevel, else neither
    int fullWidth = 0, fullHeight = 0; // the full picture of which the input may be a preview
    CDIBPtr texturePicture;
    CDIBPtr edgePicture;     // 8-bit grey, white inside
    LUMIO_FILTER_PARAMS_CLONE(CBorderParams)
};

class CAntialiasAroundCircleParams : public CFilterParams
{
public:
    int color = 0; // no default: red in bits 0-7, green 8-15, blue 16-23
    LUMIO_FILTER_PARAMS_CLONE(CAntialiasAroundCircleParams)
};

class CPerspectiveCorrectionParams : public CFilterParams
{
public:
    const int* corners = nullptr; // x0, y0 … x3, y3 in pixels of referenceRect, top-down; not owned
    int keepOutside = 0, smoothEdges = 0;
    BYTE bgRed = 0, bgGreen = 0, bgBlue = 0, bgSpare = 0; // background
    int interpolation = 2;
    RECT referenceRect = {0, 0, 0, 0};
    int outputWidth = 0, outputHeight = 0;
    int useFullFrame = 0;
    RECT inputRect = {0, 0, 0, 0};
    RECT outputRect = {0, 0, 0, 0};
    int skipConvexCheck = 0;
    LUMIO_FILTER_PARAMS_CLONE(CPerspectiveCorrectionParams)
};

// The lighting filter's record (CLocalContrastEnhancement,
// LocalContrastEnhancement.h): the two curves, the local-level maps' radii
// and kinds, and the tone pass's shaping.
class CLCEParams : public CFilterParams
{
public:
    const double* brighteningCurve = nullptr; // 256 gains by local-maximum level, each at least 1; not owned
    const double* darkeningCurve = nullptr;   // 256 factors by local-minimum level, each at least 1; not owned
    int maxMapRadius = 0, minMapRadius = 0;   // pixels
    int channelMix = 67;                      // percent: 100 gains each channel alone, 0 by the luminance
    int logCurve = 1, sCurve = 1;             // tone curves blended in where the picture is brightened
    int perceptual = 1;                       // brighten in a perceptual tone space
    int channelMode = 1;                      // the maps' planes (IP_LocalMinMax's plane mode)
    int scaleDarkening = 1;                   // the darkening grows with the brightening gain
    int kernelMode = 2;                       // the maps' smoothing kind (IP_LocalMinMax)
    int shadowLift = 0;                       // 0-100
    int contrast = 0;                         // signed percent
    int showClipping = 0;                     // clipped pixels in green (black) and red (white)
    RECT area = {0, 0, 0, 0};                 // the part produced, top-down; empty: the whole picture
    int stretchMaps = 0;                      // the maps stretched to the full range
    LUMIO_FILTER_PARAMS_CLONE(CLCEParams)
};
