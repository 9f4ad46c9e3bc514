/*
 * Turns black-body temperatures into chromaticities, packed display colours and channel
 * multipliers, and searches the other way for the temperature and tint that best explain a given
 * cast. SetColorSystem fills in the primaries, the white and the transfer choice, and UpdateMatrix
 * derives from them the two matrices the colour conversions read. The forward path runs from
 * spectrum to chromaticity, to linear RGB, to an encoded colour. Both searches run candidates
 * within the limits of SetRanges through parts of that path and keep the closest. The free
 * functions at the end need no object.
 */
#include "Common/imaging/develop/ColorTemperature.h"

#include <algorithm>
#include <cmath>

namespace
{
// The CIE 1931 2-degree standard observer, x-bar, y-bar and z-bar from 380 to
// 780 nm in 5 nm steps, the published values rounded to four decimals.
constexpr double kMatching[81][3] = {
    {0.0014, 0.0000, 0.0065}, // 380 nm
    {0.0022, 0.0001, 0.0105}, // 385 nm
    {0.0042, 0.0001, 0.0201}, // 390 nm
    {0.0076, 0.0002, 0.0362}, // 395 nm
    {0.0143, 0.0004, 0.0679}, // 400 nm
    {0.0232, 0.0006, 0.1102}, // 405 nm
    {0.0435, 0.0012, 0.2074}, // 410 nm
    {0.0776, 0.0022, 0.3713}, // 415 nm
    {0.1344, 0.0040, 0.6456}, // 420 nm
    {0.2148, 0.0073, 1.0391}, // 425 nm
    {0.2839, 0.0116, 1.3856}, // 430 nm
    {0.3285, 0.0168, 1.6230}, // 435 nm
    {0.3483, 0.0230, 1.7471}, // 440 nm
    {0.3481, 0.0298, 1.7826}, // 445 nm
    {0.3362, 0.0380, 1.7721}, // 450 nm
    {0.3187, 0.0480, 1.7441}, // 455 nm
    {0.2908, 0.0600, 1.6692}, // 460 nm
    {0.2511, 0.0739, 1.5281}, // 465 nm
    {0.1954, 0.0910, 1.2876}, // 470 nm
    {0.1421, 0.1126, 1.0419}, // 475 nm
    {0.0956, 0.1390, 0.8130}, // 480 nm
    {0.0580, 0.1693, 0.6162}, // 485 nm
    {0.0320, 0.2080, 0.4652}, // 490 nm
    {0.0147, 0.2586, 0.3533}, // 495 nm
    {0.0049, 0.3230, 0.2720}, // 500 nm
    {0.0024, 0.4073, 0.2123}, // 505 nm
    {0.0093, 0.5030, 0.1582}, // 510 nm
    {0.0291, 0.6082, 0.1117}, // 515 nm
    {0.0633, 0.7100, 0.0782}, // 520 nm
    {0.1096, 0.7932, 0.0573}, // 525 nm
    {0.1655, 0.8620, 0.0422}, // 530 nm
    {0.2257, 0.9149, 0.0298}, // 535 nm
    {0.2904, 0.9540, 0.0203}, // 540 nm
    {0.3597, 0.9803, 0.0134}, // 545 nm
    {0.4334, 0.9950, 0.0087}, // 550 nm
    {0.5121, 1.0000, 0.0057}, // 555 nm
    {0.5945, 0.9950, 0.0039}, // 560 nm
    {0.6784, 0.9786, 0.0027}, // 565 nm
    {0.7621, 0.9520, 0.0021}, // 570 nm
    {0.8425, 0.9154, 0.0018}, // 575 nm
    {0.9163, 0.8700, 0.0017}, // 580 nm
    {0.9786, 0.8163, 0.0014}, // 585 nm
    {1.0263, 0.7570, 0.0011}, // 590 nm
    {1.0567, 0.6949, 0.0010}, // 595 nm
    {1.0622, 0.6310, 0.0008}, // 600 nm
    {1.0456, 0.5668, 0.0006}, // 605 nm
    {1.0026, 0.5030, 0.0003}, // 610 nm
    {0.9384, 0.4412, 0.0002}, // 615 nm
    {0.8544, 0.3810, 0.0002}, // 620 nm
    {0.7514, 0.3210, 0.0001}, // 625 nm
    {0.6424, 0.2650, 0.0000}, // 630 nm
    {0.5419, 0.2170, 0.0000}, // 635 nm
    {0.4479, 0.1750, 0.0000}, // 640 nm
    {0.3608, 0.1382, 0.0000}, // 645 nm
    {0.2835, 0.1070, 0.0000}, // 650 nm
    {0.2187, 0.0816, 0.0000}, // 655 nm
    {0.1649, 0.0610, 0.0000}, // 660 nm
    {0.1212, 0.0446, 0.0000}, // 665 nm
    {0.0874, 0.0320, 0.0000}, // 670 nm
    {0.0636, 0.0232, 0.0000}, // 675 nm
    {0.0468, 0.0170, 0.0000}, // 680 nm
    {0.0329, 0.0119, 0.0000}, // 685 nm
    {0.0227, 0.0082, 0.0000}, // 690 nm
    {0.0158, 0.0057, 0.0000}, // 695 nm
    {0.0114, 0.0041, 0.0000}, // 700 nm
    {0.0081, 0.0029, 0.0000}, // 705 nm
    {0.0058, 0.0021, 0.0000}, // 710 nm
    {0.0041, 0.0015, 0.0000}, // 715 nm
    {0.0029, 0.0010, 0.0000}, // 720 nm
    {0.0020, 0.0007, 0.0000}, // 725 nm
    {0.0014, 0.0005, 0.0000}, // 730 nm
    {0.0010, 0.0004, 0.0000}, // 735 nm
    {0.0007, 0.0002, 0.0000}, // 740 nm
    {0.0005, 0.0002, 0.0000}, // 745 nm
    {0.0003, 0.0001, 0.0000}, // 750 nm
    {0.0002, 0.0001, 0.0000}, // 755 nm
    {0.0002, 0.0001, 0.0000}, // 760 nm
    {0.0001, 0.0000, 0.0000}, // 765 nm
    {0.0001, 0.0000, 0.0000}, // 770 nm
    {0.0001, 0.0000, 0.0000}, // 775 nm
    {0.0000, 0.0000, 0.0000}, // 780 nm
};

struct SystemRow
{
    const char16_t* name;
    double red[2], green[2], blue[2], white[2];
    double transfer;
};

// The position of a row is its system number in SetColorSystem, so rows must not be reordered.
// Each pair is an x, y chromaticity; z is left out because it is 1 - x - y.
constexpr SystemRow kSystems[9] = {
    {u"NTSC", {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}, {0.3101, 0.3162}, 1},
    {u"EBU (PAL/SECAM)", {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}, {0.312713, 0.329016}, 1},
    {u"SMPTE", {0.63, 0.34}, {0.31, 0.595}, {0.155, 0.07}, {0.312713, 0.329016}, 1},
    {u"HDTV", {0.67, 0.33}, {0.21, 0.71}, {0.15, 0.06}, {0.312713, 0.329016}, 1},
    {u"CIE", {0.7355, 0.2645}, {0.2658, 0.7243}, {0.1669, 0.0085}, {0.33333333, 0.33333333}, 1},
    {u"CIE REC 709", {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.312713, 0.329016}, 0.00304},
    {u"ADOBE RGB", {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, {0.312713, 0.329016}, 1},
    {u"CIE RGB", {0.735, 0.265}, {0.274, 0.717}, {0.167, 0.009}, {0.33333333, 0.33333333}, 1},
    {u"WIDE GAMUT RGB", {0.7347, 0.2653}, {0.1152, 0.8264}, {0.1566, 0.0177}, {0.3457, 0.3585}, 1},
};

// White points by choice: B, C, D50, D65, E, A, D55.
constexpr double kWhites[7][2] = {{0.348, 0.3516},         {0.3101, 0.3162}, {0.3457, 0.3585}, {0.312713, 0.329016},
                                  {0.33333333, 0.33333333}, {0.4476, 0.4074}, {0.3324, 0.3474}};

// Robertson's isotemperature lines: mired, u, v and slope.
constexpr double kIsotemperature[31][4] = {
    {0, 0.18006, 0.26352, -0.24341},   {10, 0.18066, 0.26589, -0.25479},  {20, 0.18133, 0.26846, -0.26876},
    {30, 0.18208, 0.27119, -0.28539},  {40, 0.18293, 0.27407, -0.30470},  {50, 0.18388, 0.27709, -0.32675},
    {60, 0.18494, 0.28021, -0.35156},  {70, 0.18611, 0.28342, -0.37915},  {80, 0.18740, 0.28668, -0.40955},
    {90, 0.18880, 0.28997, -0.44278},  {100, 0.19032, 0.29326, -0.47888}, {125, 0.19462, 0.30141, -0.58204},
    {150, 0.19962, 0.30921, -0.70471}, {175, 0.20525, 0.31647, -0.84901}, {200, 0.21142, 0.32312, -1.0182},
    {225, 0.21807, 0.32909, -1.2168},  {250, 0.22511, 0.33439, -1.4512},  {275, 0.23247, 0.33904, -1.7298},
    {300, 0.24010, 0.34308, -2.0637},  {325, 0.24792, 0.34655, -2.4681},  {350, 0.25591, 0.34951, -2.9641},
    {375, 0.26400, 0.35200, -3.5814},  {400, 0.27218, 0.35407, -4.3633},  {425, 0.28039, 0.35577, -5.3762},
    {450, 0.28863, 0.35714, -6.7262},  {475, 0.29685, 0.35823, -8.5955},  {500, 0.30505, 0.35907, -11.324},
    {525, 0.31320, 0.35968, -15.628},  {550, 0.32129, 0.36011, -23.325},  {575, 0.32931, 0.36038, -40.770},
    {600, 0.33724, 0.36051, -116.45},
};

constexpr double kPlanck1 = 3.74183e-16, kPlanck2 = 0.014388;
// Tints are tried in steps of 3 from the lowest, so a tint found by a search is the lowest tint
// plus a multiple of 3.
constexpr int kTintStep = 3;

// The named transfer values are markers compared for exact equality, which holds because they are
// assigned and never computed. Any other value is taken as a gamma.
double Encoded(double c, double transfer)
{
    if (transfer == CColorTemperature::kBT709)
    {
        // The slope of the linear part, about 4.51, is worked out so that it meets the power curve
        // exactly at 0.018 and leaves no step there.
        const double slope = (1.099 * std::pow(0.018, 0.45) - 0.099) / 0.018;
        return c < 0.018 ? c * slope : 1.099 * std::pow(c, 0.45) - 0.099;
    }
    if (transfer == CColorTemperature::kSRGB)
        return c <= 0.00304 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    if (transfer == CColorTemperature::kSRGBDecoding)
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    // A gamma of 1 changes nothing. A negative c with a fractional exponent would give NaN, which
    // is why Encode lifts its components to 0 first.
    return std::pow(c, 1 / transfer);
}

// Packed colour to three-byte (blue, green, red).
void ToBytes(COLORREF packed, BYTE colour[3])
{
    // A packed colour holds red in its lowest byte, while the byte triples here start with blue,
    // so the order is reversed.
    colour[0] = static_cast<BYTE>((packed >> 16) & 0xFF);
    colour[1] = static_cast<BYTE>((packed >> 8) & 0xFF);
    colour[2] = static_cast<BYTE>(packed & 0xFF);
}

// Gauss-Jordan elimination without row exchanges; false at a zero pivot.
bool Invert(const double (&m)[3][3], double (&out)[3][3])
{
    // The work matrix is the input with the identity on its right. Reducing the left half to the
    // identity turns the right half into the inverse.
    double a[3][6];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            a[r][c] = c < 3 ? m[r][c] : (c - 3 == r ? 1 : 0);
    for (int p = 0; p < 3; ++p)
    {
        const double pivot = a[p][p];
        if (pivot == 0)
            return false;
        for (int c = 0; c < 6; ++c)
            a[p][c] /= pivot;
        for (int r = 0; r < 3; ++r)
            if (r != p)
            {
                // The factor is copied first because the loop sets a[r][p] itself to 0 on its way
                // along the row, and the later columns still need the old value.
                const double f = a[r][p];
                for (int c = 0; c < 6; ++c)
                    a[r][c] -= f * a[p][c];
            }
    }
    // The result is written only after all three pivots have passed, so a failed inversion leaves
    // it untouched.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][c + 3];
    return true;
}
} // namespace

CColorTemperature::CColorTemperature()
{
    SetColorSystem(kCIE, kD50, kTransferSRGB);
}

// Only the searches read these limits. If the lowest temperature is above the highest, there are
// no candidates and a search leaves its outputs as they were.
void CColorTemperature::SetRanges(int lowestT, int highestT, int lowestTintValue, int highestTintValue)
{
    lowestTemperature = lowestT, highestTemperature = highestT;
    lowestTint = lowestTintValue, highestTint = highestTintValue;
}

// Choices outside the tables fall back: an unknown system to Rec. 709, an unknown white point to
// the system's own white, an unknown transfer to the system's own value. UpdateMatrix must come
// last, since it reads the primaries and the white set here.
void CColorTemperature::SetColorSystem(int system, int whitePoint, int transferChoice)
{
    const SystemRow& row = kSystems[system >= 0 && system <= 8 ? system : kRec709];
    name = row.name;
    const double* p[3] = {row.red, row.green, row.blue};
    for (int i = 0; i < 3; ++i)
        primaries[i][0] = p[i][0], primaries[i][1] = p[i][1];
    const double* w = whitePoint >= 0 && whitePoint <= 6 ? kWhites[whitePoint] : row.white;
    white[0] = w[0], white[1] = w[1];
    transfer = transferChoice == kTransferBT709 ? kBT709 : transferChoice == kTransferSRGB ? kSRGB : row.transfer;
    UpdateMatrix();
}

// Each row is built to give 0 at the two primaries of the other channels, so a primary lights its
// own channel alone. Dividing by the row's value at the white point then makes white come out as
// equal red, green and blue. Any change to the primaries or the white needs this call again.
void CColorTemperature::UpdateMatrix()
{
    const double xr = primaries[0][0], yr = primaries[0][1], zr = 1 - xr - yr;
    const double xg = primaries[1][0], yg = primaries[1][1], zg = 1 - xg - yg;
    const double xb = primaries[2][0], yb = primaries[2][1], zb = 1 - xb - yb;
    const double xw = white[0], yw = white[1], zw = 1 - xw - yw;
    // The cofactor rows of the primaries, each scaled so that white gives 1.
    double rows[3][3] = {{yg * zb - yb * zg, xb * zg - xg * zb, xg * yb - xb * yg},
                         {yb * zr - yr * zb, xr * zb - xb * zr, xb * yr - xr * yb},
                         {yr * zg - yg * zr, xg * zr - xr * zg, xr * yg - xg * yr}};
    for (auto& row : rows)
    {
        const double atWhite = row[0] * xw + row[1] * yw + row[2] * zw;
        for (double& v : row)
            v /= atWhite;
    }
    std::copy(&rows[0][0], &rows[0][0] + 9, &toRGB[0][0]);
    // With no inverse the matrix is zeroed, so RGBToTemperature sees every colour as black and
    // returns 0.
    if (!Invert(toRGB, toXYZ))
        std::fill(&toXYZ[0][0], &toXYZ[0][0] + 9, 0.0);
}

// Sums the black-body spectrum weighted by the observer at 81 wavelengths, then divides by the
// total so that x + y + z = 1. The constant 5 nm step cancels in that division and is left out.
// Each output pointer may be null.
void CColorTemperature::BlackBodyChromaticity(double temperature, double* x, double* y, double* z) const
{
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 81; ++i)
    {
        const double lambda = (380 + 5 * i) * 1e-9;
        // Planck's law with the wavelength in metres. At 0 K the exponential is infinite, each
        // radiance is 0, and the check on the total below returns zeros instead of dividing by 0.
        const double radiance = kPlanck1 / (std::pow(lambda, 5) * (std::exp(kPlanck2 / (lambda * temperature)) - 1));
        for (int c = 0; c < 3; ++c)
            sum[c] += radiance * kMatching[i][c];
    }
    const double total = sum[0] + sum[1] + sum[2];
    if (x)
        *x = total > 0 ? sum[0] / total : 0;
    if (y)
        *y = total > 0 ? sum[1] / total : 0;
    if (z)
        *z = total > 0 ? sum[2] / total : 0;
}

void CColorTemperature::XYZToLinear(double x, double y, double z, double rgb[3]) const
{
    for (int r = 0; r < 3; ++r)
        rgb[r] = toRGB[r][0] * x + toRGB[r][1] * y + toRGB[r][2] * z;
}

// Works on the caller's array in place: lift, encode, scale to the largest component, then pack.
// The order matters, because the transfer curve needs values of at least 0 and the scaling has to
// act on the encoded ones.
COLORREF CColorTemperature::Encode(double rgb[3]) const
{
    // Out of gamut below: the most negative component lifted to 0.
    const double least = std::min({0.0, rgb[0], rgb[1], rgb[2]});
    // The same amount is added to all three, which mixes in white. For example (1.2, 0.9, -0.1)
    // becomes (1.3, 1.0, 0.0).
    for (int c = 0; c < 3; ++c)
        rgb[c] -= least;
    if (transfer != kNoTransfer)
        for (int c = 0; c < 3; ++c)
            rgb[c] = Encoded(rgb[c], transfer);
    // The brightest channel always ends at 255, so the result carries hue and saturation but no
    // brightness. Black is skipped to avoid dividing by 0.
    const double largest = std::max({rgb[0], rgb[1], rgb[2]});
    if (largest > 0)
        for (int c = 0; c < 3; ++c)
            rgb[c] /= largest;
    BYTE bytes[3];
    // The conversion cuts the fraction off: 0.5 gives 127.5 and is stored as 127.
    for (int c = 0; c < 3; ++c)
        bytes[c] = static_cast<BYTE>(std::clamp(rgb[c] * 255, 0.0, 255.0));
    return static_cast<COLORREF>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
}

COLORREF CColorTemperature::ChromaticityToRGB(double x, double y, double z) const
{
    double rgb[3];
    XYZToLinear(x, y, z, rgb);
    return Encode(rgb);
}

COLORREF CColorTemperature::TemperatureToRGB(double temperature) const
{
    double x = 0, y = 0, z = 0;
    BlackBodyChromaticity(temperature, &x, &y, &z);
    return ChromaticityToRGB(x, y, z);
}

// Finds the two neighbouring isotemperature lines the colour lies between and interpolates in
// mired (a million divided by kelvin). The result is 0 for black and for a colour that no pair of
// lines encloses.
int CColorTemperature::RGBToTemperature(COLORREF colour) const
{
    // The bytes are decoded as sRGB whatever transfer the object has, but the matrix applied next
    // belongs to the current colour system.
    const double rgb[3] = {Encoded((colour & 0xFF) / 255.0, kSRGBDecoding),
                           Encoded(((colour >> 8) & 0xFF) / 255.0, kSRGBDecoding),
                           Encoded(((colour >> 16) & 0xFF) / 255.0, kSRGBDecoding)};
    double xyz[3];
    for (int r = 0; r < 3; ++r)
        xyz[r] = toXYZ[r][0] * rgb[0] + toXYZ[r][1] * rgb[1] + toXYZ[r][2] * rgb[2];
    const double d = xyz[0] + 15 * xyz[1] + 3 * xyz[2];
    if (!(d > 0))
        return 0; // black has no temperature
    const double u = 4 * xyz[0] / d, v = 6 * xyz[1] / d;
    double before = 0;
    for (int i = 0; i < 31; ++i)
    {
        const double* line = kIsotemperature[i];
        // The signed distance from the colour to the line in the u, v plane. A change of sign from
        // one line to the next means the colour lies between them.
        const double distance = ((v - line[2]) - line[3] * (u - line[1])) / std::sqrt(1 + line[3] * line[3]);
        if (i > 0 && ((distance < 0) != (before < 0)))
        {
            const double* last = kIsotemperature[i - 1];
            // The signs differ, so the divisor cannot be 0. With distances 0.002 at 150 mired and
            // -0.001 at 175, the result is 150 + 25 * 2/3 = 166.7 mired, about 6000 K.
            const double mired = last[0] + (line[0] - last[0]) * before / (before - distance);
            return mired > 0 ? static_cast<int>(1e6 / mired) : 0;
        }
        before = distance;
    }
    return 0;
}

// Lists the candidate temperatures, spaced finely where the colour changes quickly and coarsely
// above. The step is 50 at first, 10 from 2500 on, and grows again from 12000. For a camera it
// returns to 50 at 7800, and the highest temperature is left out.
std::vector<int> CColorTemperature::SearchTemperatures(bool camera) const
{
    std::vector<int> out;
    int step = 50;
    for (int t = lowestTemperature; camera ? t < highestTemperature : t <= highestTemperature; t += step)
    {
        out.push_back(t);
        if (t >= 2500 && t <= 7799)
            step = 10;
        if (camera && t == 7800)
            step = 50;
        // These tests need the walk to land exactly on the value. Starting from a multiple of 50
        // ensures that; a start of 2003 would miss them all and keep the small step.
        if (t == 12000)
            step = 500;
        else if (t == 21000)
            step = 1000;
        else if (t == 30000)
            step = 2000;
        else if (t == 40000)
            step = 5000;
    }
    return out;
}

// Tries each temperature with each tint and compares the product of their multipliers with the
// wanted ones by root mean square. The outputs may be null, and are not written when no candidate
// comes within 100.
void CColorTemperature::FindTemperatureAndTint(double red, double green, double blue, int* temperature,
                                               int* tint) const
{
    double best = 100;
    for (int t : SearchTemperatures(/*camera=*/false))
    {
        // The body's multipliers do not depend on the tint, so they are worked out once for each
        // temperature, outside the inner loop.
        BYTE body[3];
        ToBytes(TemperatureToRGB(t), body);
        float bodyR, bodyG, bodyB;
        IP_ColorToMultipliers(body, 100, &bodyR, &bodyG, &bodyB);
        for (int k = lowestTint; k <= highestTint; k += kTintStep)
        {
            BYTE tinted[3];
            IP_TintToRGBOffsets(k, tinted);
            float tintR, tintG, tintB;
            IP_ColorToMultipliers(tinted, 100, &tintR, &tintG, &tintB);
            const double dr = double(bodyR) * tintR - red, dg = double(bodyG) * tintG - green,
                         db = double(bodyB) * tintB - blue;
            const double distance = std::sqrt((dr * dr + dg * dg + db * db) / 3);
            if (distance <= best) // ties go to the later candidate
            {
                best = distance;
                if (temperature)
                    *temperature = t;
                if (tint)
                    *tint = k;
            }
        }
    }
}

void CColorTemperature::SetFromColorCast(const BYTE colour[3], int* temperature, int* tint) const
{
    float r, g, b;
    IP_ColorToMultipliers(colour, 100, &r, &g, &b);
    FindTemperatureAndTint(r, g, b, temperature, tint);
}

// Compares in the camera's own channels: the black body's colour is tinted, taken through the
// matrix and turned into the multipliers that would neutralise it. Any channel count other than 4
// is treated as 3. Unlike the search above, ties go to the earlier candidate and the highest tint
// is not tried.
void CColorTemperature::FindTemperatureAndTintForCamera(const double target[4], const double matrix[4][3],
                                                        int channels, int* temperature, int* tint) const
{
    const int rows = channels == 4 ? 4 : 3;
    double best = 10000;
    for (int t : SearchTemperatures(/*camera=*/true))
    {
        double x = 0, y = 0, z = 0;
        BlackBodyChromaticity(t, &x, &y, &z);
        for (int k = lowestTint; k < highestTint; k += kTintStep)
        {
            // The weights of IP_TintToMultipliers, applied here to x, y and z. Tint 0 gives 0.5
            // for all three, which cancels in the ratio taken below.
            const double a = std::fabs((k - 150) / 300.0), b = std::fabs((k + 150) / 300.0);
            const double rgb[3] = {(0.538 * a + 0.462 * b) * x, (0.385 * a + 0.615 * b) * y, (0.8 * a + 0.2 * b) * z};
            double values[4] = {0, 0, 0, 0}, largest = 0;
            for (int r = 0; r < rows; ++r)
            {
                values[r] = matrix[r][0] * rgb[0] + matrix[r][1] * rgb[1] + matrix[r][2] * rgb[2];
                largest = std::max(largest, values[r]);
            }
            double sum = 0;
            bool usable = true;
            for (int r = 0; r < rows && usable; ++r)
            {
                // A channel of 0 has no finite multiplier, so the whole candidate is dropped
                // before the division.
                usable = values[r] != 0;
                // The strongest channel gets multiplier 1 and the others more: values 0.5, 1.0,
                // 0.4 give 2, 1, 2.5. The target must be scaled the same way to match.
                const double e = usable ? target[r] - largest / values[r] : 0;
                sum += e * e;
            }
            const double distance = std::sqrt(sum);
            if (usable && distance < best)
            {
                best = distance;
                if (temperature)
                    *temperature = t;
                if (tint)
                    *tint = k;
            }
        }
    }
}

// A positive tint lowers blue and red and so leaves green; a negative one lowers green fully and
// red by half. Tint 100 gives blue, green, red 155, 255, 155, and -100 gives 255, 155, 205. The
// clamp keeps each result within a byte.
void IP_TintToRGBOffsets(int tint, BYTE colour[3])
{
    const int t = std::clamp(tint, -255, 255);
    if (t > 0)
        colour[0] = static_cast<BYTE>(255 - t), colour[1] = 255, colour[2] = static_cast<BYTE>(255 - t);
    else if (t < 0)
        colour[0] = 255, colour[1] = static_cast<BYTE>(255 + t), colour[2] = static_cast<BYTE>(255 + t / 2);
    else
        colour[0] = colour[1] = colour[2] = 255;
}

// Blends two sets of weights, reached purely at -150 and 150. Tint 0 gives 0.5 in each channel and
// 150 gives 0.462, 0.615, 0.2. Beyond those ends the two shares add up to more than 1.
void IP_TintToMultipliers(int tint, double* red, double* green, double* blue)
{
    const double a = std::fabs((tint - 150) / 300.0), b = std::fabs((tint + 150) / 300.0);
    if (red)
        *red = 0.538 * a + 0.462 * b;
    if (green)
        *green = 0.385 * a + 0.615 * b;
    if (blue)
        *blue = 0.8 * a + 0.2 * b;
}

// Each multiplier is the channel divided by the luminance, moved from 1 by the strength in
// percent. The weights add up to 1024, hence the shift by 10, and a grey gives 1 throughout. Blue,
// green, red 100, 150, 200 has luminance 159, so red gets 1.258 at strength 100 and 1.129 at 50.
void IP_ColorToMultipliers(const BYTE colour[3], int strength, float* red, float* green, float* blue)
{
    int luminance = (306 * colour[2] + 601 * colour[1] + 117 * colour[0]) >> 10;
    if (luminance == 0)
        luminance = 1;
    const double s = strength / 100.0;
    auto of = [&](int channel) { return static_cast<float>(1 + s * (double(channel) / luminance - 1)); };
    if (red)
        *red = of(colour[2]);
    if (green)
        *green = of(colour[1]);
    if (blue)
        *blue = of(colour[0]);
}

// Divides each channel by its own multiplier, which at strength 100 brings all of them to about
// the luminance. The multipliers are complete before the first write, so out and colour may be the
// same array.
void IP_NeutralizeColorCast(BYTE out[3], int strength, const BYTE colour[3])
{
    float m[3]; // red, green, blue
    IP_ColorToMultipliers(colour, strength, &m[0], &m[1], &m[2]);
    for (int c = 0; c < 3; ++c) // c over blue, green, red
    {
        const float k = m[2 - c];
        const double v = k != 0 ? colour[c] / double(k) : 255.0; // as the picture-wide removal
        out[c] = static_cast<BYTE>(std::clamp(v, 0.0, 255.0));
    }
}
