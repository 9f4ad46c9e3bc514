// Red eyes: the search that turns one click of the red-eye tool into a
// square around the nearest red pupil, the correction that repaints the
// pupils inside a rectangle (labelling its strongly red pixels, keeping the
// one or two most pupil-like components and blending round them toward a dark
// eye colour), and a second, older remover that recolours the pixels of a
// rectangle's inscribed ellipse whose YIQ "I" stands out.
//
// Pictures come as (header, pixels): 24-bit (bytes blue, green, red) or
// 64-bit (16-bit samples red, green, blue, fourth; the tests below use their
// high bytes), compression 0 or 1001, rows bottom-up and padded to 4 bytes.
// Colours are 0x00BBGGRR (red in the low byte).
#pragma once

#include "Common/imaging/ConnectedComponents.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

#include <memory>

// ---- shared tests -------------------------------------------------------------------------

// Redness of a colour in 0 … 1: (q − 0.1) × 10/9 clamped at 0, with
// q = 0.1 r / (0.1 r + 0.8 g + 0.1 b). Pure red 1, grey 0.
double RedEyeMetric(int r, int g, int b);
// r above g and b and above 60.
bool IsRedDominant(int r, int g, int b);
// Whether the centre of pixel (column, row) of a width × height box lies in
// the box's inscribed ellipse.
bool IsInInscribedEllipse(int column, int row, int width, int height);
bool IsInEllipse(double dx, double dy, double a, double b);

// The largest and the mean redness of the red-dominant pixels in a
// rectangle's inscribed ellipse.
struct RedEyeAreaStats
{
    double maxMetric = 0.0;
    double meanMetric = 0.0;
};

// ---- the search ----------------------------------------------------------------------------

// A square around the red pupil nearest the clicked point (x, y from the
// top), in picture coordinates with y from the top, not clipped to the
// picture; 1 with *out set, 0 (out untouched) for bad arguments, a failed
// crop or blur, or no red pupil near the click. The search looks only at a
// blurred crop of 2R × 2R around the click, R a tenth of the shorter side;
// pictures under 45 pixels that way are never searched.
int IP_RedeyeRectFromPoint(const BITMAPINFOHEADER* header, const BYTE* bits, int x, int y, RECT* out,
                           IP_ProgressCallback progress, void* data);

// ---- the correction -------------------------------------------------------------------------

// The eye colours of CorrectRedEyeInRect's presets 0-4.
constexpr COLORREF kRedEyeColourPresets[5] = {0x101010, 0x302010, 0x002020, 0x203010, 0x202020};

// Repaints the pupils in `rect` (columns left … right − 1, stored rows top …
// bottom − 1, counted from the bottom) from the source into the destination
// (same size and depth); only destination pixels inside the rectangle are
// written. strength 0 … 100 (another value means 50); preset 0-4 picks an eye
// colour, another takes `colour`. The callback gets (data, row, rows) after
// each rectangle row; 0 cancels (rows written stay written). 1 done; 0 for
// bad arguments, a rectangle not inside the picture, a failed blur or
// allocation, no red pixel in the rectangle's ellipse, no component that
// looks like a pupil, or a cancel.
int CorrectRedEyeInRect(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                        BYTE* dstBits, RECT rect, int strength, int preset, COLORREF colour,
                        IP_ProgressCallback progress, void* data);

// The red-eye panel's call: the pupils in `rect` of the picture corrected in
// place (CorrectRedEyeInRect from a copy of it), eye colour preset
// `colourIndex` 0-4 or, for any other index, `customColour`. 1 done, 0 when
// the correction did not run (the picture then unchanged).
int IP_RedeyeDIB(const CDIBPtr& picture, int amount, const RECT& rect, int colourIndex, COLORREF customColour,
                 IP_ProgressCallback progress, void* data);

// The steps of the correction, on a picture of width × height at `bitCount`
// (24 or 64) whose rows are addressed with that shape's stride.
RedEyeAreaStats* GetRedEyeAreaStatistics(const RECT& rect, RedEyeAreaStats* stats, const BYTE* bits, int width,
                                         int height, int bitCount);
// One value a rectangle pixel (row 0 = stored row top): 1 where the redness
// of the full samples exceeds `threshold`.
std::unique_ptr<INT32[]> BuildRedEyeMask(const RECT& rect, const BYTE* bits, int width, int height, int bitCount,
                                         double threshold);
// One flag a component, in label order (1 = treat): the best component by
// roundness × redness × light surroundings, and the second when it reaches
// 0.67 of the best; components under 10 pixels never. `region` is the
// rectangle's first pixel, `stride` the picture's row length. The scores go
// to `scores` when given. Null when there is no component.
std::unique_ptr<INT32[]> GetComponentFlags(const BYTE* region, int stride, int regionWidth, int regionHeight,
                                           int bitCount, const CConnectedComponents& components, double* scores);
// One weight in 0 … 1 a rectangle pixel: redness with an elliptic fall-off
// round each flagged component, times s.
std::unique_ptr<double[]> BuildRedEyeWeights(const BYTE* bits, int width, int height, int bitCount, const RECT& rect,
                                             const CConnectedComponents& components, const INT32* flags, double s);
// Redness of samples in 0 … 1, raised for light pixels, times 7, in 0 … 1.
double RedEyeWeightMetric(double r, double g, double b);
// The source pixel pulled by weight c toward the eye colour (red pulled
// twice: toward the lesser of half itself and the mean of green and blue,
// then toward the colour); 64-bit pixels get 0 as their fourth sample.
void BlendRedEyePixel(int bitCount, double c, COLORREF colour, const BYTE* source, BYTE* destination);
// qsort order of doubles, larger first.
int CompareScoresDescending(const void* a, const void* b);

// ---- removal by YIQ threshold ----------------------------------------------------------------

// How RemoveRedEyeYIQ recolours a marked pixel.
enum RedEyeYIQMethod
{
    REDEYE_YIQ_RAISE_BLUE = 0,   // blue raised to green or by 10; red from the mean of all
    REDEYE_YIQ_DARKEST_BG = 1,   // blue and green their lesser; red from the mean
    REDEYE_YIQ_RAISE_GREEN = 2,  // green raised by 10; red the greater of green and blue
    REDEYE_YIQ_GREY = 3,         // grey of 0.8 × the pixel's lightness
    REDEYE_YIQ_COLOUR = 4,       // (and above) the colour's hue and saturation, lightness scaled by its
};

// Recolours the pixels of the ellipse inscribed in `rect` (y from the top)
// whose I of the cube-rooted colour stands out, after a 3 × 3 clean-up of the
// marks; every other pixel is copied. strength 0 … 255 lowers the threshold.
// The callback gets (data, row, height) after every row of every pass; 0
// cancels. 1 done, 0 for bad arguments (depths other than 24 or 64 or
// differing, sizes differing) or a cancel (the destination partly written).
int RemoveRedEyeYIQ(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, int strength, RECT rect, int method, COLORREF colour,
                    IP_ProgressCallback progress, void* data);
void RGBToYIQ(double r, double g, double b, double* y, double* i, double* q);
