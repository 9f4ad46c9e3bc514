// White balance as a colour temperature in kelvin and a green-magenta tint:
// the colour of a black body of a temperature, the correlated temperature of
// a colour (Robertson's isotemperature lines), and the temperature and tint
// that best explain a picked grey; free functions for tint and cast
// multipliers.
//
// Colours cross in two byte forms: a packed colour with red in the low byte,
// then green, then blue (COLORREF), and a three-byte colour in picture
// order blue, green, red. The picture-wide cast removal is
// IP_NeutraliseCastKernel (Common/imaging/Adjustments.h), dividing by the
// same multipliers as IP_ColorToMultipliers.
//
// No locks: an object belongs to one thread at a time; each user makes its own.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class CColorTemperature
{
public:
    // The colour systems (a number outside 0..8 selects kRec709).
    enum System
    {
        kNTSC = 0,
        kEBU = 1,
        kSMPTE = 2,
        kHDTV = 3,
        kCIE = 4,
        kRec709 = 5,
        kAdobeRGB = 6,
        kCIERGB = 7,
        kWideGamut = 8,
    };
    // The white points that replace a system's own (another value keeps it).
    enum WhitePoint
    {
        kIlluminantB = 0,
        kIlluminantC = 1,
        kD50 = 2,
        kD65 = 3,
        kIlluminantE = 4,
        kIlluminantA = 5,
        kD55 = 6,
    };
    // The transfer choices (another value keeps the system's).
    enum TransferChoice
    {
        kTransferBT709 = 1,
        kTransferSRGB = 2,
    };
    // Transfer values: none, the BT.709 curve, the sRGB curve and its decoding.
    static constexpr double kNoTransfer = 0, kBT709 = 1, kSRGB = 0.00304, kSRGBDecoding = -0.00304;

    // The "CIE" system with the D50 white point and the sRGB transfer;
    // temperatures 1920 to 50000 K, tints -150 to 150.
    CColorTemperature();

    void SetRanges(int lowestTemperature, int highestTemperature, int lowestTint, int highestTint);
    void SetColorSystem(int system, int whitePoint, int transfer);

    // The chromaticity of a black body of the temperature (kelvin).
    void BlackBodyChromaticity(double temperature, double* x, double* y, double* z) const;
    // Packed colours (red in the low byte), the largest component 255 unless all are 0.
    COLORREF TemperatureToRGB(double temperature) const;
    COLORREF ChromaticityToRGB(double x, double y, double z) const;
    // The correlated colour temperature of a packed colour, whole kelvin; 0
    // when the colour lies outside the isotemperature lines.
    int RGBToTemperature(COLORREF colour) const;

    // The temperature and tint whose multipliers come nearest red, green,
    // blue; a picked three-byte colour's (strength 100) taken as that target.
    void FindTemperatureAndTint(double red, double green, double blue, int* temperature, int* tint) const;
    void SetFromColorCast(const BYTE colour[3], int* temperature, int* tint) const;
    // The same against a camera's values: `matrix` rows of three (four rows
    // when channels is 4, else three) applied to the tinted black body.
    void FindTemperatureAndTintForCamera(const double target[4], const double matrix[4][3], int channels,
                                         int* temperature, int* tint) const;

    // The temperatures the searches visit, in order: from the lowest up to
    // and including the highest, 50 K apart, 10 K within 2500..7799 K, 500,
    // 1000, 2000 and 5000 K from exactly 12000, 21000, 30000 and 40000 K; the
    // camera search stops before the highest and steps 50 K again from 7800 K.
    std::vector<int> SearchTemperatures(bool camera) const;

    const std::u16string& SystemName() const { return name; }
    double TransferValue() const { return transfer; }

private:
    void UpdateMatrix();
    void XYZToLinear(double x, double y, double z, double rgb[3]) const;
    COLORREF Encode(double rgb[3]) const;

    std::u16string name;
    double primaries[3][2] = {}; // red, green, blue (x, y)
    double white[2] = {};
    double transfer = kSRGB;
    double toRGB[3][3] = {};  // XYZ to linear RGB
    double toXYZ[3][3] = {};  // its inverse
    int lowestTemperature = 1920, highestTemperature = 50000;
    int lowestTint = -150, highestTint = 150;
};

// A tint as a three-byte colour (blue, green, red): 0 white, above 0 a
// green (255 - t, 255, 255 - t), below 0 a magenta (255, 255 - |t|, 255 - |t| / 2).
void IP_TintToRGBOffsets(int tint, BYTE colour[3]);
// A tint's red, green and blue multipliers (0.5 each at 0).
void IP_TintToMultipliers(int tint, double* red, double* green, double* blue);
// Each channel's 1 + strength / 100 × (channel / Y − 1), Y the colour's
// luminance (306 R + 601 G + 117 B) >> 10, 1 where that is 0.
void IP_ColorToMultipliers(const BYTE colour[3], int strength, float* red, float* green, float* blue);
// The colour divided by its own multipliers, clamped to 0..255.
void IP_NeutralizeColorCast(BYTE out[3], int strength, const BYTE colour[3]);
