// The colour temperature model against the CIE's published values, its
// searches, the tint and cast multipliers, and the picture-wide cast removal
// against libvips.

#include "Common/imaging/develop/ColorTemperature.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/tests/FilterTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace testimages;

// COLORREF keeps red in its low byte, then green, then blue, so the three shifts yield red, green
// and blue in that order. The result is 255 exactly when at least one channel is full.
int Largest(COLORREF c)
{
    return std::max({int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)});
}
} // namespace

TEST(TheColourTemperatureModel, givesTheBlackBodiesOfTheCieIlluminantsAndTheirTemperaturesBack)
{
    CColorTemperature model;
    // Illuminant A is a black body of 2856 K; the 5000 K locus point.
    struct Case
    {
        double kelvin, x, y;
    } cases[] = {{2856, 0.4476, 0.4074}, {5000, 0.3451, 0.3516}};
    for (const Case& c : cases)
    {
        double x = 0, y = 0, z = 0;
        model.BlackBodyChromaticity(c.kelvin, &x, &y, &z);
        // The expected values carry four decimals, so the tolerance allows five units in the last
        // one. All checks on x and y print the temperature, since the loop shares one line for
        // both cases.
        EXPECT_NEAR(x, c.x, 0.0005) << c.kelvin;
        EXPECT_NEAR(y, c.y, 0.0005) << c.kelvin;
        EXPECT_NEAR(x + y + z, 1.0, 1e-12);
    }
    // White is the system's white point: D50 by default, D65 in Rec. 709 with D65.
    EXPECT_NEAR(model.RGBToTemperature(RGB(255, 255, 255)), 5003, 10);
    EXPECT_EQ(model.SystemName(), u"CIE");
    EXPECT_EQ(model.TransferValue(), CColorTemperature::kSRGB);
    // The same object is set up anew after it has already answered queries, so nothing computed
    // for the D50 white may survive the change of system.
    model.SetColorSystem(CColorTemperature::kRec709, CColorTemperature::kD65, CColorTemperature::kTransferSRGB);
    EXPECT_NEAR(model.RGBToTemperature(RGB(255, 255, 255)), 6504, 10);
    EXPECT_EQ(model.RGBToTemperature(RGB(0, 0, 0)), 0) << "black has no temperature";
    EXPECT_EQ(model.RGBToTemperature(RGB(0, 0, 255)), 0) << "pure blue lies beyond every isotemperature line";
    // A number outside the table takes Rec. 709; a white choice outside keeps the system's.
    model.SetColorSystem(42, 99, 0);
    EXPECT_EQ(model.SystemName(), u"CIE REC 709");
    EXPECT_EQ(model.TransferValue(), CColorTemperature::kSRGB);
    // White choice 99 falls back to the D65 of Rec. 709. Had the earlier default of D50 been kept,
    // white would read about 5003 here.
    EXPECT_NEAR(model.RGBToTemperature(RGB(255, 255, 255)), 6504, 10);
}

TEST(TheColourTemperatureModel, paintsBlackBodiesAtFullBrightnessAndReadsThemBackInEverySystem)
{
    for (int system = 0; system <= 8; ++system)
        for (int white : {int(CColorTemperature::kD50), int(CColorTemperature::kD65), -1})
        {
            CColorTemperature model;
            model.SetColorSystem(system, white, CColorTemperature::kTransferSRGB);
            // The range runs well past what an RGB gamut can show: a 1000 K black body lies
            // outside sRGB. Hence only the largest channel is checked here, and the round trip
            // below stays between 3000 and 8000 K.
            for (double kelvin : {1000.0, 2000.0, 2856.0, 4000.0, 5000.0, 6500.0, 9000.0, 20000.0, 50000.0})
            {
                const COLORREF c = model.TemperatureToRGB(kelvin);
                EXPECT_EQ(Largest(c), 255) << system << " " << white << " " << kelvin;
            }
        }
    // Inside the gamut the temperature comes back, to what bytes can hold.
    CColorTemperature model;
    for (int kelvin : {3000, 4000, 5000, 6500, 8000})
    {
        const int back = model.RGBToTemperature(model.TemperatureToRGB(kelvin));
        // The tolerance grows with the temperature, 90 K at 3000 and 240 K at 8000, because the
        // colour shifts less per kelvin as it gets hotter and one byte step then spans more
        // kelvins.
        EXPECT_NEAR(back, kelvin, kelvin * 0.03) << kelvin;
    }
    // Warm is red-heavy, cold blue-heavy.
    const COLORREF warm = model.TemperatureToRGB(2500), cold = model.TemperatureToRGB(12000);
    EXPECT_EQ(int(warm & 0xFF), 255);
    EXPECT_EQ(int((cold >> 16) & 0xFF), 255);
}

TEST(TheColourTemperatureModel, searchesItsTemperaturesInTheirSteps)
{
    CColorTemperature model;
    const std::vector<int> plain = model.SearchTemperatures(/*camera=*/false);
    // This has to stop the test on failure, as front() and back() below are undefined on an empty
    // list.
    ASSERT_GE(plain.size(), 20u);
    // Gives the entry that follows t, or -1 when t is absent or is the last entry. No listed step
    // expects -1, so a missing temperature fails its check instead of reading past the end.
    auto after = [&](const std::vector<int>& list, int t) {
        auto at = std::find(list.begin(), list.end(), t);
        return at == list.end() || at + 1 == list.end() ? -1 : *(at + 1);
    };
    EXPECT_EQ(plain.front(), 1920);
    // The pairs sit on both sides of each change of step: 50 K from 1920, 10 K from 2520, 500 K
    // from 12000, 1000 K from 21000, 2000 K from 30000 and 5000 K from 40000.
    struct Step
    {
        int at, next;
    } steps[] = {{1920, 1970}, {2470, 2520}, {2520, 2530}, {7790, 7800}, {7800, 7810}, {11990, 12000},
                 {12000, 12500}, {20500, 21000}, {21000, 22000}, {30000, 32000}, {38000, 40000}, {40000, 45000},
                 {45000, 50000}};
    for (const Step& s : steps)
        EXPECT_EQ(after(plain, s.at), s.next) << s.at;
    EXPECT_EQ(plain.back(), 50000) << "the highest is searched";
    const std::vector<int> camera = model.SearchTemperatures(/*camera=*/true);
    EXPECT_EQ(after(camera, 7800), 7850) << "the camera search steps 50 K again";
    EXPECT_EQ(after(camera, 11950), 12000);
    EXPECT_EQ(camera.back(), 45000) << "the camera search stops before the highest";
    // Both ends of a set range are searched: 3000 to 3040 in steps of 10 K gives five
    // temperatures, not four.
    model.SetRanges(3000, 3040, -3, 3);
    EXPECT_EQ(model.SearchTemperatures(false), (std::vector<int>{3000, 3010, 3020, 3030, 3040}));
}

TEST(TheColourTemperatureModel, findsTheTemperatureAndTintBehindAPickedCast)
{
    CColorTemperature model;
    // The multipliers of a 4000 K black body under a tint of 21.
    BYTE body[3], tinted[3];
    const COLORREF packed = model.TemperatureToRGB(4000);
    // The cast functions take bytes as blue, green, red, while COLORREF has red lowest, so the
    // order is turned round here. Without this a warm body would be read as a cold one.
    body[0] = BYTE(packed >> 16), body[1] = BYTE(packed >> 8), body[2] = BYTE(packed);
    IP_TintToRGBOffsets(21, tinted);
    float br, bg, bb, tr, tg, tb;
    IP_ColorToMultipliers(body, 100, &br, &bg, &bb);
    IP_ColorToMultipliers(tinted, 100, &tr, &tg, &tb);
    // Neither start value can pass the checks below, so a search that leaves its outputs unwritten
    // is noticed.
    int kelvin = -1, tint = -999;
    // The two casts are combined by multiplying them channel by channel, and the search has to
    // take the product apart again. The tolerances leave room for both colours having been rounded
    // to bytes first.
    model.FindTemperatureAndTint(br * tr, bg * tg, bb * tb, &kelvin, &tint);
    EXPECT_NEAR(kelvin, 4000, 20);
    EXPECT_NEAR(tint, 21, 3);
    // A picked warm grey: a low temperature; a cold one: a high one.
    int warmK = 0, coldK = 0, t = 0;
    const BYTE warm[3] = {150, 190, 230}, cold[3] = {230, 200, 170};
    model.SetFromColorCast(warm, &warmK, &t);
    model.SetFromColorCast(cold, &coldK, &t);
    EXPECT_LT(warmK, 4500);
    EXPECT_GT(coldK, 7000);

    // A camera whose matrix is the identity sees the tinted black body itself.
    const double identity[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    double x = 0, y = 0, z = 0;
    model.BlackBodyChromaticity(5000, &x, &y, &z);
    // The weights for tint 0, worked out by hand: a = b = 0.5, so each channel's factor is 0.5,
    // for example 0.538 × 0.5 + 0.462 × 0.5. The tint then leaves the ratios of x, y and z alone.
    const double a = std::fabs((0 - 150) / 300.0), b = std::fabs((0 + 150) / 300.0);
    const double rgb[3] = {(0.538 * a + 0.462 * b) * x, (0.385 * a + 0.615 * b) * y, (0.8 * a + 0.2 * b) * z};
    const double d = std::max({rgb[0], rgb[1], rgb[2]});
    // Each target is the largest channel over its own, so the smallest target is 1. With x, y, z
    // near 0.345, 0.352, 0.303 they come to about 1.02, 1 and 1.16.
    const double target[4] = {d / rgb[0], d / rgb[1], d / rgb[2], 0};
    kelvin = -1, tint = -999;
    model.FindTemperatureAndTintForCamera(target, identity, 3, &kelvin, &tint);
    EXPECT_NEAR(kelvin, 5000, 50);
    EXPECT_EQ(tint, 0);
}

TEST(TheTintAndCastMultipliers, followTheirTables)
{
    // A positive tint lowers blue and red by its amount: 150 gives 255 - 150 = 105. A negative one
    // lowers green by its amount and red by half of it, without the fraction: -150 gives red 180,
    // while -1 leaves red at 255.
    struct Case
    {
        int tint;
        BYTE b, g, r;
    } tints[] = {{0, 255, 255, 255}, {150, 105, 255, 105}, {-150, 255, 105, 180}, {-1, 255, 254, 255}, {7, 248, 255, 248}};
    for (const Case& c : tints)
    {
        // Filled with values no case expects, so that tint 0 too must write all three bytes.
        BYTE colour[3] = {1, 2, 3};
        IP_TintToRGBOffsets(c.tint, colour);
        EXPECT_EQ(colour[0], c.b) << c.tint;
        EXPECT_EQ(colour[1], c.g) << c.tint;
        EXPECT_EQ(colour[2], c.r) << c.tint;
    }
    double r = 0, g = 0, b = 0;
    IP_TintToMultipliers(0, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, 0.5);
    EXPECT_DOUBLE_EQ(g, 0.5);
    EXPECT_DOUBLE_EQ(b, 0.5);
    // At either end of the range one weight is 1 and the other 0, so the result is a bare table
    // entry. In the middle both are 0.5 and every channel gives 0.5.
    IP_TintToMultipliers(150, &r, &g, &b);
    EXPECT_DOUBLE_EQ(g, 0.615);
    IP_TintToMultipliers(-150, &r, &g, &b);
    EXPECT_DOUBLE_EQ(b, 0.8);

    // A grey has no cast at any strength; no strength leaves any colour alone.
    const BYTE grey[3] = {90, 90, 90}, orange[3] = {40, 140, 240}, black[3] = {0, 0, 0};
    for (int strength : {0, 50, 100})
    {
        float m[3];
        // The luminance weights 306, 601 and 117 add up to 1024, so a grey of 90 has luminance
        // exactly 90 and each ratio is 90 / 90 = 1.
        IP_ColorToMultipliers(grey, strength, &m[0], &m[1], &m[2]);
        for (float v : m)
            EXPECT_FLOAT_EQ(v, 1.0f);
    }
    float m[3];
    IP_ColorToMultipliers(orange, 0, &m[0], &m[1], &m[2]);
    for (float v : m)
        EXPECT_FLOAT_EQ(v, 1.0f);
    // The orange's luminance is (306 × 240 + 601 × 140 + 117 × 40) >> 10 = 158.
    IP_ColorToMultipliers(orange, 100, &m[0], &m[1], &m[2]);
    // The outputs come as red, green, blue although the colour's bytes are blue first. A channel
    // above the luminance gets more than 1, here about 1.52, and removing the cast divides by it.
    EXPECT_FLOAT_EQ(m[0], 240.0f / 158);
    EXPECT_FLOAT_EQ(m[2], 40.0f / 158);
    // Taking the luminance as 1 avoids 0 / 0, but the multiplier itself is then 0, so code that
    // divides by multipliers can meet a zero.
    IP_ColorToMultipliers(black, 100, &m[0], &m[1], &m[2]);
    EXPECT_FLOAT_EQ(m[0], 0.0f) << "black's luminance counts as 1";
    // Neutralised at full strength, a colour becomes its own grey.
    BYTE out[3];
    // Dividing undoes the ratio: red 240 / (240 / 158) = 158, and likewise for the others. The
    // margin of 1 is for rounding to bytes.
    IP_NeutralizeColorCast(out, 100, orange);
    for (BYTE v : out)
        EXPECT_NEAR(v, 158, 1);
    IP_NeutralizeColorCast(out, 0, orange);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), std::vector<BYTE>(orange, orange + 3));
}

TEST(TheCastRemoval, dividesAPhotographAsLibvipsDoesAndKeepsTheFourthSample)
{
    TempFolder folder;
    Ppm flower;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower));
    const CDIBPtr picture = FromPpm(flower);
    const BYTE picked[3] = {120, 150, 200}; // blue, green, red: a warm cast
    float m[3];
    IP_ColorToMultipliers(picked, 80, &m[0], &m[1], &m[2]);
    const CDIBPtr ours = IP_NeutraliseCastDIB(picture, 80, picked, nullptr, nullptr);
    ASSERT_FALSE(ours.IsNull());
    char factors[128];
    // Nine significant digits are enough to carry a float through text unchanged, so libvips works
    // with the same factors. It multiplies, hence the reciprocals, given in the red, green, blue
    // order of the PPM's bands.
    std::snprintf(factors, sizeof factors, "%.9g %.9g %.9g", 1 / m[0], 1 / m[1], 1 / m[2]);
    // The scaled picture is held as floats in linear.v and only the cast brings it back to bytes,
    // clipping at 255. The && makes a failure of either command show in the result.
    ASSERT_EQ(RunPeer("vips linear " + folder.File("flower.ppm") + " " + folder.File("linear.v") + " '" + factors +
                      "' '0 0 0' && vips cast " + folder.File("linear.v") + " " + folder.File("theirs.ppm") +
                      " uchar"),
              0);
    Ppm theirs;
    ASSERT_TRUE(ReadAnyPpm(folder.File("theirs.ppm"), theirs));
    int worst = 0, changed = 0;
    for (int y = 0; y < flower.height; ++y)
        for (int x = 0; x < flower.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                worst = std::max(worst, std::abs(SampleAt(ours, x, y, c) - std::min(theirs.At(x, y, c), 255)));
                changed += SampleAt(ours, x, y, c) != flower.At(x, y, c);
            }
    EXPECT_LE(worst, 1);
    // There are three samples per pixel, so more than a third of them must differ from the source.
    EXPECT_GT(changed, flower.width * flower.height) << "the cast was removed";

    // A 64-bit picture keeps its fourth sample.
    CDIBFactoryLock factory;
    CDIBPtr wide = factory->GetDIB(4, 2, 64, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            auto* p = reinterpret_cast<WORD*>(wide->GetScanLine(y)) + 4 * x;
            // The fourth sample is different in every pixel, from 1234 to 1247, so a value that
            // was scaled, made constant or taken from a neighbour would show.
            p[0] = 30000, p[1] = 20000, p[2] = 10000, p[3] = static_cast<WORD>(1234 + x + 10 * y);
        }
    const CDIBPtr out = IP_NeutraliseCastDIB(wide, 100, picked, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(reinterpret_cast<const WORD*>(out->GetScanLine(y))[4 * x + 3], 1234 + x + 10 * y);
}
