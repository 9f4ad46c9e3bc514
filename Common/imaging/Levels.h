// Tone adjustment by lookup tables: black and white points, contrast,
// brightness, exposure, gamma and fill light; per-channel levels; automatic
// levels from histogram clip percentages; automatic exposure; and the
// four-channel histogram they use. The maximum level M is 255 for 8- and
// 24-bit pictures and 65535 for 64-bit pictures.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

#include <vector>

struct IP_LevelsRecord
{
    int black = 0;
    int white = 255;       // 65535 for 64-bit pictures
    int contrast = 0;      // weight contrast × 0.02 toward an S-curve
    int brightness = 0;    // percent of M added
    double exposure = 0.0; // stops
    double gamma = 1.0;
    double fill = 0.0;     // fill light (> 0) or darkening (< 0), with a saturation change
};

// Red, green, blue and luminance counts (256 bins, 65536 for 64-bit
// pictures) and the size they were counted for.
class IP_Histogram
{
public:
    bool IsValidFor(int width, int height, bool ignoreSize) const;
    // 1, or 0 for an empty picture, another depth or a cancel.
    int Calculate(const CDIBPtr& picture, IP_ProgressCallback progress, void* data);
    void Free();

    std::vector<DWORD> red, green, blue, luminance;
    int width = 0;
    int height = 0;
    int bins = 0;
};

// The exposure curve: M × (ln(1 + factor × (500^(x³) − 1)) / ln 500)^(1/3) for x in 0..1, times M.
double IP_ExposureCurve(double x, double factor);

// The table of M + 1 entries of a record (for 8-bit pictures through the
// palette's green bytes when `palette` is given); empty when white ≤ black.
std::vector<int> IP_LevelsTable(const IP_LevelsRecord& record, int maxLevel, const RGBQUAD* palette = nullptr);

// 8-, 24- and 64-bit pictures; with `clipDisplay` pixels pushed to M show
// red and pixels pushed to 0 show green. Empty on failure or cancel.
CDIBPtr IP_ApplyLevels(const CDIBPtr& source, const IP_LevelsRecord& record, IP_ProgressCallback progress,
                       void* data, int clipDisplay = 0);
// Black, white and gamma of each channel; 24- and 64-bit pictures.
CDIBPtr IP_ApplyChannelLevels(const CDIBPtr& source, const IP_LevelsRecord& red, const IP_LevelsRecord& green,
                              const IP_LevelsRecord& blue, IP_ProgressCallback progress, void* data,
                              int clipDisplay = 0);

int IP_FindLevelClipPoints(const BITMAPINFOHEADER* header, const BYTE* bits, int* black, int* white,
                           const IP_Histogram* histogram, double darkClip, double brightClip,
                           IP_ProgressCallback progress, void* data);
int IP_FindChannelClipPoints(const BITMAPINFOHEADER* header, const BYTE* bits, int* blackRed, int* whiteRed,
                             int* blackGreen, int* whiteGreen, int* blackBlue, int* whiteBlue,
                             const IP_Histogram* histogram, double darkClip, double brightClip,
                             IP_ProgressCallback progress, void* data);

// The luminance's clip points of a picture of 8, 24 or 64 bits a pixel,
// counted here: black is the first level after the darkest `darkClip`
// percent of the pixels, white the last before the brightest `brightClip`
// percent (levels 0 .. 65535 for 64-bit pictures). 1, or 0 for another
// depth, an empty picture or a cancel.
int IP_FindLuminanceClipPoints(const CDIBPtr& picture, int* black, int* white, double darkClip, double brightClip,
                               IP_ProgressCallback progress, void* data);
// Black and white points of red, green and blue from the average colours
// at the two ends: the pixels binned by R + G + B (766 bins, 196,606 for
// 64-bit pictures; a grey pixel counts its value thrice) with each bin's
// channel sums; from the dark end the bin where the running count reaches
// `darkClip` percent of the pixels gives its mean R, G, B as the black
// points, from the bright end likewise the white points. 1, or 0 for
// another depth, an empty picture or a cancel.
int IP_FindAverageColorClipPoints(const CDIBPtr& picture, int black[3], int white[3], double darkClip,
                                  double brightClip, IP_ProgressCallback progress, void* data);

// IP_FindChannelClipPoints on the histogram of the picture itself (8-, 24-
// and 64-bit pictures): the levels panel's automatic levels "from the picture".
int IP_FindChannelClipPointsFromImage(const CDIBPtr& picture, int* blackRed, int* whiteRed, int* blackGreen,
                                      int* whiteGreen, int* blackBlue, int* whiteBlue, double darkClip,
                                      double brightClip, IP_ProgressCallback progress, void* data);

CDIBPtr IP_AutoLevels(const CDIBPtr& source, double darkClip, double brightClip, IP_ProgressCallback progress,
                      void* data);
CDIBPtr IP_AutoLevelsWithHistogram(const CDIBPtr& source, double darkClip, double brightClip,
                                   const IP_Histogram& histogram, IP_ProgressCallback progress, void* data,
                                   int clipDisplay = 0);
CDIBPtr IP_AutoLevelsGrey(const CDIBPtr& source, double darkClip, double brightClip, IP_ProgressCallback progress,
                          void* data);

// One black and one white point for all channels together (the clip points
// of the red, green and blue counts summed; the luminance's for 8-bit
// pictures), gamma 1, applied with IP_ApplyLevels. Empty on failure.
CDIBPtr IP_AutoContrastWithHistogram(const CDIBPtr& source, double darkClip, double brightClip,
                                     const IP_Histogram& histogram, IP_ProgressCallback progress, void* data,
                                     int clipDisplay = 0);
// The same, counting the picture itself (8- and 24-bit pictures).
CDIBPtr IP_AutoContrast(const CDIBPtr& source, double darkClip, double brightClip, IP_ProgressCallback progress,
                        void* data);
// The automatic brightness proposal of the exposure panel: the exposure in
// stops (IP_AutoExposure at the bright clip fraction) and a contrast of 0 to
// 100 that grows as the luminance between its clip points covers less of
// the range: round((1 - (white - black) / M) x 100). `reserved` is unused.
// 1, or 0 when the picture cannot be counted.
int IP_FindAutoExposure(const BITMAPINFOHEADER* header, const BYTE* bits, double* exposure, int* contrast,
                        const void* reserved, double darkClip, double brightClip, IP_ProgressCallback progress,
                        void* data);

// Exposure in stops that brings the level reached by all but `clipPercent`
// of the pixels to white; 0 when no picture can be made or it is black.
int IP_AutoExposure(const BITMAPINFOHEADER* header, const BYTE* bits, double* exposure, double* second,
                    const IP_Histogram* histogram, double clipPercent, IP_ProgressCallback progress, void* data);
