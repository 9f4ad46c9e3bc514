// The channel mixer, colour-cast removal, saturation and curves: their rules
// on single pixels in 24 and 64 bits, bands and cancellation, and real
// photographs (the flower in 8 bits, a developed CR2 in 16) against libvips's
// recomb, linear and maplut with the same matrices and tables.
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Levels.h"
#include "FilterTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace colourfilterstest
{
using namespace testimages;

using Rgb = std::array<int, 3>; // red, green, blue

// A one-row picture of the pixels, 24-bit or (with `wide`) 64-bit, the 64-bit
// spare word 0xBEEF.
CDIBPtr Pixels(const std::vector<Rgb>& pixels, bool wide)
{
    CDIBFactoryLock factory;
    const int width = static_cast<int>(pixels.size());
    CDIBPtr picture = factory->GetDIB(width, 1, wide ? 64 : 24, 0, nullptr, nullptr, FALSE);
    BYTE* row = picture->GetScanLine(0);
    for (int x = 0; x < width; ++x)
    {
        const Rgb& p = pixels[static_cast<size_t>(x)];
        if (wide)
        {
            auto* w = reinterpret_cast<std::uint16_t*>(row) + 4 * x;
            w[0] = static_cast<std::uint16_t>(p[0]);
            w[1] = static_cast<std::uint16_t>(p[1]);
            w[2] = static_cast<std::uint16_t>(p[2]);
            w[3] = 0xBEEF;
        }
        else
        {
            row[3 * x] = static_cast<BYTE>(p[2]);
            row[3 * x + 1] = static_cast<BYTE>(p[1]);
            row[3 * x + 2] = static_cast<BYTE>(p[0]);
        }
    }
    return picture;
}

std::vector<Rgb> PixelsOf(const CDIBPtr& picture)
{
    std::vector<Rgb> out;
    for (int x = 0; x < picture->GetWidth(); ++x)
        out.push_back({SampleAt(picture, x, 0, 0), SampleAt(picture, x, 0, 1), SampleAt(picture, x, 0, 2)});
    return out;
}

bool SpareWordsKept(const CDIBPtr& picture)
{
    const auto* w = reinterpret_cast<const std::uint16_t*>(picture->GetScanLine(0));
    for (int x = 0; x < picture->GetWidth(); ++x)
        if (w[4 * x + 3] != 0xBEEF)
            return false;
    return true;
}

// Runs a filter on the pixels and returns what came out (empty when it failed).
template <class Filter, class Params> std::vector<Rgb> Filtered(const std::vector<Rgb>& pixels, bool wide, Params params)
{
    Filter filter;
    CDIBPtr input = Pixels(pixels, wide);
    CDIBPtr output = filter.Run(input, params);
    if (output.IsNull())
        return {};
    EXPECT_EQ(output->GetPixelFormat(), input->GetPixelFormat());
    EXPECT_EQ(PixelsOf(input), pixels) << "the input changed";
    if (wide)
    {
        EXPECT_TRUE(SpareWordsKept(output));
    }
    return PixelsOf(output);
}

CChannelMixerParams Mixer(int red, int green, int blue, int brightness = 0)
{
    CChannelMixerParams p;
    p.red = red, p.green = green, p.blue = blue, p.brightness = brightness;
    return p;
}

TEST(TheChannelMixer, weighsTheChannelsIntoGrey)
{
    struct Case
    {
        const char* what;
        CChannelMixerParams params;
        bool wide;
        Rgb in;
        int grey;
    } cases[] = {
        {"the defaults", CChannelMixerParams{}, false, {200, 100, 50}, 125},
        // 15,420 + 15,163 + 1,413.5 + 0.5
        {"the defaults in 16 bits", CChannelMixerParams{}, true, {200 * 257, 100 * 257, 50 * 257}, 31997},
        {"red alone", Mixer(100, 0, 0), false, {17, 200, 90}, 17},
        {"half red, half green", Mixer(50, 50, 0), false, {100, 50, 0}, 75},
        {"white, all at 100", Mixer(100, 100, 100), false, {255, 255, 255}, 255},
        {"white, all at 100, 16 bits", Mixer(100, 100, 100), true, {65535, 65535, 65535}, 65535},
        {"a negative weight", Mixer(-100, 0, 0), false, {50, 50, 50}, 0},
        {"darker black", Mixer(30, 59, 11, -20), false, {0, 0, 0}, 0},
        {"darker in 16 bits", Mixer(30, 59, 11, -20), true, {10000, 10000, 10000}, 10000 - 5120},
        {"brighter", Mixer(30, 59, 11, 20), false, {100, 100, 100}, 120},
    };
    for (const Case& c : cases)
    {
        const std::vector<Rgb> out = Filtered<CChannelMixer>({c.in}, c.wide, c.params);
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0], (Rgb{c.grey, c.grey, c.grey})) << c.what;
    }
}

TEST(TheColourCast, dividesEachChannelByItsFactor)
{
    auto cast = [](int strength, int red, int green, int blue) {
        CColorCastParams p;
        p.strength = strength;
        p.castColor = RGBQUAD{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
        return p;
    };
    const std::vector<Rgb> pixels = {{0, 0, 0}, {10, 100, 200}, {128, 128, 128}, {255, 1, 60}};
    struct Case
    {
        const char* what;
        CColorCastParams params;
        std::vector<Rgb> expected;
    } cases[] = {
        {"a grey reference changes nothing", cast(100, 90, 90, 90), pixels},
        {"no strength changes nothing", cast(0, 250, 10, 10), pixels},
        // A black reference counts as luminance 1: every factor is 1 - 0.5.
        {"a black reference", cast(50, 0, 0, 0), {{0, 0, 0}, {20, 200, 255}, {255, 255, 255}, {255, 2, 120}}},
        // Red 0 at full strength: red's factor is 0 (0 stays, all else tops out); the
        // others' are 200 / 140 (luminance (601 + 117) × 200 >> 10).
        {"a factor of 0", cast(100, 0, 200, 200), {{0, 0, 0}, {255, 70, 140}, {255, 89, 89}, {255, 0, 42}}},
        // Twice the strength: red's factor is -1, which sends every value to 0; the
        // others' 2 × (200 / 140 - 1) + 1.
        {"a negative factor", cast(200, 0, 200, 200), {{0, 0, 0}, {0, 53, 107}, {0, 68, 68}, {0, 0, 32}}},
        // A reddish reference: red falls, green and blue rise (luminance 107,010 >> 10
        // = 104; factors 150/104, 90/104, 60/104 at full strength).
        {"a warm cast", cast(100, 150, 90, 60), {{0, 0, 0}, {6, 115, 255}, {88, 147, 221}, {176, 1, 104}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Filtered<CColorCast>(pixels, false, c.params), c.expected) << c.what;
    // 16 bits use tables of 65,536: a black reference at half strength doubles.
    EXPECT_EQ(Filtered<CColorCast>({{1000, 30000, 40000}}, true, cast(50, 0, 0, 0)), (std::vector<Rgb>{{2000, 60000, 65535}}));
}

TEST(TheSaturation, scalesEachChannelsDistanceFromALuminance)
{
    auto saturation = [](int value) {
        CSaturationParams p;
        p.saturation = value;
        return p;
    };
    const std::vector<Rgb> pixels = {{200, 100, 50}, {0, 255, 0}, {12, 12, 12}, {255, 255, 255}};
    const std::vector<Rgb> wide = {{51400, 25700, 12850}, {0, 65535, 0}, {3084, 3084, 3084}};
    for (bool w : {false, true})
    {
        const std::vector<Rgb>& in = w ? wide : pixels;
        EXPECT_EQ(Filtered<CSaturation>(in, w, saturation(0)), in) << "0 is an exact copy";
        std::vector<Rgb> grey;
        for (const Rgb& p : in)
        {
            const int u = (79 * p[0] + 156 * p[1] + 21 * p[2]) / 256;
            grey.push_back({u, u, u});
        }
        EXPECT_EQ(Filtered<CSaturation>(in, w, saturation(-100)), grey) << "-100 is grey";
    }
    // +100: each channel twice as far from the luminance, clamped; (200, 100, 50)
    // has u = -32,450 >> 8 = -127 (rounded down), so 273, 73 and -27 before the clamp.
    EXPECT_EQ(Filtered<CSaturation>(pixels, false, saturation(100)),
              (std::vector<Rgb>{{255, 73, 0}, {0, 255, 0}, {12, 12, 12}, {255, 255, 255}}));
    EXPECT_EQ(Filtered<CSaturation>({{200, 100, 50}}, false, saturation(50)), (std::vector<Rgb>{{237, 87, 12}}));
}

struct Curves
{
    std::vector<int> master, red, green, blue;
    explicit Curves(int size) : master(size), red(size), green(size), blue(size)
    {
        for (int i = 0; i < size; ++i)
            master[i] = red[i] = green[i] = blue[i] = i;
    }
    CCurvesParams Params(int showClipping = 0) const
    {
        CCurvesParams p;
        p.masterCurve = master.data();
        p.redCurve = red.data();
        p.greenCurve = green.data();
        p.blueCurve = blue.data();
        p.showClipping = showClipping;
        return p;
    }
};

TEST(TheCurves, shiftEachChannelsCurveByTheMasters)
{
    const std::vector<Rgb> pixels = {{0, 0, 0}, {255, 255, 255}, {10, 128, 250}, {200, 5, 100}};
    for (bool wide : {false, true})
    {
        const int size = wide ? 65536 : 256;
        std::vector<Rgb> in = pixels;
        if (wide)
            for (Rgb& p : in)
                for (int& v : p)
                    v *= 257;
        Curves identity(size);
        EXPECT_EQ(Filtered<CCurves>(in, wide, identity.Params()), in) << wide;
        // Identity curves mark nothing, not even samples already at 0 or the top.
        EXPECT_EQ(Filtered<CCurves>(in, wide, identity.Params(1)), in) << wide;
    }
    Curves curves(256);
    for (int i = 0; i < 256; ++i)
    {
        curves.master[i] = std::min(255, i + 10); // everything 10 brighter
        curves.red[i] = 255 - i;                  // red inverted
        curves.blue[i] = i / 2;                   // blue halved
    }
    // The master's deviation, min(255, i + 10) - i, is added to each channel's curve:
    // 10 up to 245, then less (0 at 255).
    EXPECT_EQ(Filtered<CCurves>(pixels, false, curves.Params()),
              (std::vector<Rgb>{{255, 10, 10}, {0, 255, 127}, {255, 138, 130}, {65, 15, 60}}));
    // Marks: red where a channel reached the top from below it, else green where one
    // reached 0 from above it.
    Curves clipping(256);
    for (int i = 0; i < 256; ++i)
        clipping.green[i] = std::min(255, i * 2), clipping.blue[i] = std::max(0, i - 100);
    // (255, 255, 255): green was at the top already, blue falls only to 155: no mark.
    EXPECT_EQ(Filtered<CCurves>(pixels, false, clipping.Params(1)),
              (std::vector<Rgb>{{0, 0, 0}, {255, 255, 155}, {255, 0, 0}, {0, 255, 0}}));
    EXPECT_EQ(Filtered<CCurves>(pixels, false, clipping.Params(0)),
              (std::vector<Rgb>{{0, 0, 0}, {255, 255, 155}, {10, 255, 150}, {200, 10, 0}}));
    // A missing table is refused.
    CCurvesParams missing = curves.Params();
    missing.greenCurve = nullptr;
    EXPECT_TRUE(Filtered<CCurves>(pixels, false, missing).empty());
}

// Progress and cancellation: a zero answer at the first report gives no picture,
// at one thread and at eight; and the same bytes at one thread and at eight.
TEST(TheColourFilters, giveTheSameBytesOnAnyThreadsAndStopWhenTold)
{
    CDIBPtr narrow = MakePicture(203, 157, 24), wide = MakePicture(97, 61, 64);
    Curves curves8(256), curves16(65536);
    for (int i = 0; i < 256; ++i)
        curves8.red[i] = 255 - i;
    for (int i = 0; i < 65536; ++i)
        curves16.blue[i] = i / 3;
    CColorCastParams cast;
    cast.strength = 70;
    cast.castColor = RGBQUAD{40, 160, 220, 0};
    CSaturationParams saturation;
    saturation.saturation = 35;
    auto check = [&](CImageFilter& filter, CFilterParams& params, const CDIBPtr& input, const char* what) {
        filter.maxThreads = 1;
        CDIBPtr one = filter.Run(input, params);
        ASSERT_FALSE(one.IsNull()) << what;
        filter.maxThreads = 8;
        EXPECT_TRUE(SamePixels(one, filter.Run(input, params))) << what;
        for (int threads : {1, 8})
        {
            filter.maxThreads = threads;
            int calls = 0;
            params.progressData = &calls;
            params.progress = [](void* data, int, int) {
                ++*static_cast<int*>(data);
                return 0;
            };
            EXPECT_TRUE(filter.Run(input, params).IsNull()) << what << " at " << threads;
            EXPECT_GE(calls, 1) << what;
            params.progress = nullptr;
        }
    };
    for (const CDIBPtr& input : {narrow, wide})
    {
        CChannelMixer mixer;
        CChannelMixerParams mix;
        check(mixer, mix, input, "channel mixer");
        CColorCast caster;
        check(caster, cast, input, "colour cast");
        CSaturation saturate;
        check(saturate, saturation, input, "saturation");
        CCurves curves;
        CCurvesParams params = (input == narrow ? curves8 : curves16).Params(1);
        check(curves, params, input, "curves");
    }
}

// ---- real photographs against libvips ------------------------------------------------------

// The largest difference between a picture's samples and a PPM's.
int LargestDifference(const CDIBPtr& picture, const Ppm& peer)
{
    int largest = 0;
    for (int y = 0; y < peer.height; ++y)
        for (int x = 0; x < peer.width; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(SampleAt(picture, x, y, c) - peer.At(x, y, c)));
    return largest;
}

// The samples that differ between a picture and a PPM.
int Differences(const CDIBPtr& picture, const Ppm& peer)
{
    int differ = 0;
    for (int y = 0; y < peer.height; ++y)
        for (int x = 0; x < peer.width; ++x)
            for (int c = 0; c < 3; ++c)
                differ += SampleAt(picture, x, y, c) != peer.At(x, y, c);
    return differ;
}

bool WriteMatrix(const std::string& path, const double (&m)[3][3])
{
    std::ofstream out(path);
    out << "3 3\n";
    for (const auto& row : m)
        out << row[0] << ' ' << row[1] << ' ' << row[2] << '\n';
    return static_cast<bool>(out);
}

// A maplut table of the three curves: a one-row PPM of `size` pixels.
bool WriteTable(const std::string& path, const std::vector<int> (&curves)[3], int size)
{
    Ppm table;
    table.width = size, table.height = 1, table.maxValue = size - 1;
    for (int i = 0; i < size; ++i)
        for (int c = 0; c < 3; ++c)
            table.samples.push_back(curves[c][static_cast<size_t>(i)]);
    return WriteAnyPpm(path, table);
}

TEST(TheColourFilters, agreeWithLibvipsOnRealPhotographs)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        const char* depth = wide ? "16 bits" : "8 bits";
        const std::string in = folder.File(wide ? "photo16.ppm" : "photo8.ppm");
        Ppm photo;
        ASSERT_TRUE(PeerPhotograph(folder, wide, in, photo)) << depth;
        CDIBPtr picture = FromPpm(photo);
        const std::string type = wide ? "ushort" : "uchar";
        const int top = wide ? 65535 : 255;
        auto peer = [&](const std::string& command, const std::string& name, Ppm& out) {
            const std::string result = folder.File(name);
            return RunPeer(command + " && vips cast " + folder.File("step.v") + " " + result + " " + type) == 0 &&
                   ReadAnyPpm(result, out);
        };
        const std::string step = folder.File("step.v"), first = folder.File("first.v");

        // The channel mixer: one row of weights for every output band, then the offset.
        {
            CChannelMixerParams params = Mixer(45, 40, 25, -12);
            const double m[3][3] = {{0.45, 0.40, 0.25}, {0.45, 0.40, 0.25}, {0.45, 0.40, 0.25}};
            const std::string mat = folder.File("mix.mat");
            ASSERT_TRUE(WriteMatrix(mat, m));
            const std::string offset = std::to_string(wide ? -12 * 256 : -12);
            Ppm theirs;
            ASSERT_TRUE(peer("vips recomb " + in + " " + first + " " + mat + " && vips linear " + first + " " + step +
                                 " 1 \" " + offset + "\"",
                             "mix.ppm", theirs))
                << depth;
            CChannelMixer mixer;
            CDIBPtr ours = mixer.Run(picture, params);
            ASSERT_FALSE(ours.IsNull());
            EXPECT_LE(LargestDifference(ours, theirs), 2) << depth << ": channel mixer against recomb";
        }
        // The saturation: the luminance weights (truncated, over 256) in every row,
        // plus the scale on the diagonal.
        for (int value : {-60, 45})
        {
            const double g = (value + 100) * 0.01;
            const double w[3] = {static_cast<int>(79 * (1 - g)) / 256.0, static_cast<int>(156 * (1 - g)) / 256.0,
                                 static_cast<int>(21 * (1 - g)) / 256.0};
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m[r][c] = w[c] + (r == c ? g : 0.0);
            const std::string mat = folder.File("saturation.mat");
            ASSERT_TRUE(WriteMatrix(mat, m));
            Ppm theirs;
            ASSERT_TRUE(peer("vips recomb " + in + " " + step + " " + mat, "saturation.ppm", theirs)) << depth;
            CSaturation saturation;
            CSaturationParams params;
            params.saturation = value;
            CDIBPtr ours = saturation.Run(picture, params);
            ASSERT_FALSE(ours.IsNull());
            EXPECT_LE(LargestDifference(ours, theirs), 2) << depth << ": saturation " << value << " against recomb";
            EXPECT_GT(Differences(picture, theirs), photo.width * photo.height) << "the photograph changed";
        }
        // The colour cast: each channel times 1 / its factor.
        {
            CColorCastParams params;
            params.strength = 80;
            params.castColor = RGBQUAD{70, 140, 190, 0};
            const int lum = (306 * 190 + 601 * 140 + 117 * 70) >> 10;
            const double s = 0.8;
            auto inverse = [&](int channel) { return std::to_string(1.0 / (s * (double(channel) / lum - 1) + 1)); };
            Ppm theirs;
            ASSERT_TRUE(peer("vips linear " + in + " " + step + " \"" + inverse(190) + " " + inverse(140) + " " +
                                 inverse(70) + "\" \"0 0 0\"",
                             "cast.ppm", theirs))
                << depth;
            CColorCast cast;
            CDIBPtr ours = cast.Run(picture, params);
            ASSERT_FALSE(ours.IsNull());
            EXPECT_LE(LargestDifference(ours, theirs), 2) << depth << ": colour cast against linear";
        }
        // The curves: maplut with the combined tables gives the same samples.
        {
            const int size = top + 1;
            Curves curves(size);
            for (int i = 0; i < size; ++i)
            {
                const double t = double(i) / top;
                curves.master[i] = static_cast<int>(top * t * t * (3 - 2 * t)); // an S curve
                curves.red[i] = std::min(top, i + size / 16);
                curves.blue[i] = static_cast<int>(top * std::sqrt(t));
            }
            std::vector<int> combined[3];
            const std::vector<int>* channels[3] = {&curves.red, &curves.green, &curves.blue};
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < size; ++i)
                    combined[c].push_back(std::clamp((*channels[c])[i] + curves.master[i] - i, 0, top));
            const std::string table = folder.File("curves.ppm"), result = folder.File("mapped.ppm");
            ASSERT_TRUE(WriteTable(table, combined, size));
            ASSERT_EQ(RunPeer("vips maplut " + in + " " + result + " " + table), 0) << depth;
            Ppm theirs;
            ASSERT_TRUE(ReadAnyPpm(result, theirs)) << depth;
            CCurves filter;
            CCurvesParams params = curves.Params();
            CDIBPtr ours = filter.Run(picture, params);
            ASSERT_FALSE(ours.IsNull());
            EXPECT_EQ(Differences(ours, theirs), 0) << depth << ": curves against maplut";
            EXPECT_GT(Differences(picture, theirs), photo.width * photo.height) << "the photograph changed";
        }
    }
}

// ---- automatic colour and the white-balance estimates ----------------------------------------

// A picture of the rows of pixels (top row first), 24-bit or 64-bit.
CDIBPtr Picture(const std::vector<std::vector<Rgb>>& rows, bool wide)
{
    CDIBFactoryLock factory;
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    CDIBPtr picture = factory->GetDIB(width, height, wide ? 64 : 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
    {
        CDIBPtr row = Pixels(rows[static_cast<size_t>(y)], wide);
        std::memcpy(picture->GetScanLine(height - 1 - y), row->GetScanLine(0), picture->GetStride());
    }
    return picture;
}

CDIBPtr AutoColour(const CDIBPtr& input, int showClipping = 0, double clip = 0.0, IP_Histogram* given = nullptr)
{
    IP_Histogram histogram;
    EXPECT_EQ(histogram.Calculate(input, nullptr, nullptr), 1);
    CAutoColorParams params;
    params.shadowClipPercent = params.highlightClipPercent = clip;
    params.histogram = given ? given : &histogram;
    params.showClipping = showClipping;
    CAutoColor filter;
    return filter.Run(input, params);
}

TEST(TheAutomaticColour, stretchesEachChannelAndGivesTheBrightnessBack)
{
    for (bool wide : {false, true})
    {
        const int top = wide ? 65535 : 255;
        // Every channel already spans the whole range: nothing to stretch.
        std::vector<Rgb> full;
        for (int i = 0; i <= 255; i += 15)
            full.push_back({i * top / 255, (255 - i) * top / 255, (i * 7 % 256) * top / 255});
        full.push_back({top, 0, top});
        full.push_back({0, top, 0});
        CDIBPtr input = Picture({full, full}, wide);
        CDIBPtr out = AutoColour(input);
        ASSERT_FALSE(out.IsNull()) << wide;
        int largest = 0;
        for (int x = 0; x < input->GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(SampleAt(out, x, 0, c) - SampleAt(input, x, 0, c)));
        EXPECT_LE(largest, 1) << wide << ": rounding only";
        // A flat channel cannot be stretched.
        EXPECT_TRUE(AutoColour(Picture({{{10, 50, 90}, {10, 60, 200}}}, wide)).IsNull()) << wide;
    }
    // Red spans 50..200 only: stretched from its clip points, one level inside
    // (51..199), to 0..255; then every channel gives back the luminance the stretch
    // added, in the luminance's own weights.
    std::vector<Rgb> narrow = {{50, 0, 0}, {200, 255, 255}, {125, 128, 128}};
    CDIBPtr out = AutoColour(Picture({narrow}, false));
    ASSERT_FALSE(out.IsNull());
    // (125, 128, 128): red to trunc(74 × 255 / 148 + 0.5) = 128, so dY = 0.30 × 3 = 0.9,
    // red 128 + trunc(-0.27) = 128, green and blue (1..254 to 0..255) stay 128.
    EXPECT_EQ(PixelsOf(out)[2], (Rgb{128, 128, 128}));
    // (50, 0, 0): red below its black point, to 0; dY = -15, so red + 4, green + 8, blue + 1.
    EXPECT_EQ(PixelsOf(out)[0], (Rgb{4, 8, 1}));
    // The caller's histogram is required.
    CAutoColorParams none;
    CAutoColor filter;
    EXPECT_TRUE(filter.Run(Picture({narrow}, false), none).IsNull());
}

TEST(TheAutomaticColour, marksOnlyWhatItClipped)
{
    // Red and blue span the whole range, green 100..200. The brightness given back
    // after green's stretch pushes the others past the ends.
    const std::vector<Rgb> row = {
        {0, 100, 0},     {255, 200, 255},
        {250, 100, 128}, // green to 0, dY -59: red past the top from 250: red
        {5, 200, 128},   // green to the top, dY +32: red to 0 from 5: green
        {255, 150, 255}, // red and blue reach the top, but were there: no mark
        {128, 150, 128},
    };
    CDIBPtr input = Picture({row}, false);
    const std::vector<Rgb> plain = PixelsOf(AutoColour(input, 0));
    ASSERT_EQ(plain.size(), row.size());
    // The clip points lie one level inside each channel's extremes (red and blue
    // 1..254, green 101..199). (250, 100, 128): red 251, green 0, blue 128, dY about
    // -59; (5, 200, 128): red 4, green 255, blue 128, dY 32.15.
    EXPECT_EQ(plain[2], (Rgb{255, 34, 134}));
    EXPECT_EQ(plain[3], (Rgb{0, 237, 125}));
    const std::vector<Rgb> marked = PixelsOf(AutoColour(input, 1));
    EXPECT_EQ(marked[2], (Rgb{255, 0, 0}));
    EXPECT_EQ(marked[3], (Rgb{0, 255, 0}));
    EXPECT_EQ(marked[4], plain[4]);
    EXPECT_EQ(marked[5], plain[5]);
}

TEST(TheAutomaticColour, givesBackTheLargestChangesWhole)
{
    // Every channel spans 100..103 only (clip points 101..102): a pixel at 103
    // stretches to 255 in all three, at 100 to 0, the largest luminance changes a
    // picture can have (dY +152 and -100). (103, 103, 103): red
    // 255 - trunc(45.6), green 255 - trunc(89.68), blue 255 - trunc(16.72);
    // (100, 100, 100): dY -100 gives back exactly 30, 59 and 11.
    const std::vector<Rgb> row = {{100, 100, 100}, {103, 103, 103}, {100, 103, 100}};
    const std::vector<Rgb> bytes = PixelsOf(AutoColour(Picture({row}, false)));
    ASSERT_EQ(bytes.size(), row.size());
    EXPECT_EQ(bytes[0], (Rgb{30, 59, 11}));
    EXPECT_EQ(bytes[1], (Rgb{210, 166, 239}));
    // (100, 103, 100): green up by 152, red and blue down by 100, dY 48.68: green
    // 255 - trunc(28.72); red and blue 0 + trunc(-14.6) and trunc(-5.35) clamp to 0.
    EXPECT_EQ(bytes[2], (Rgb{0, 227, 0}));
}

TEST(TheWhiteBalanceEstimates, findTheBrightGreysAndTheChannelMeans)
{
    // One colour everywhere: both luminance levels are its own, no pixel lies
    // strictly between them, and the estimate falls back to grey.
    CDIBPtr flat = Picture(std::vector<std::vector<Rgb>>(4, std::vector<Rgb>(5, Rgb{200, 180, 150})), false);
    float r = 0, g = 0, b = 0;
    ASSERT_EQ(IP_EstimateWhitePoint(flat->GetInfoHeader(), flat->GetBits(), &r, &g, &b), 1);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    // 60 dark pixels, 30 of a warm grey and 10 nearly white: the 80 % level is the
    // warm grey's, the top one the near white's, and only the warm grey lies between.
    std::vector<std::vector<Rgb>> rows(10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            rows[static_cast<size_t>(y)].push_back(y < 6 ? Rgb{40, 50, 60} : y < 9 ? Rgb{210, 195, 165} : Rgb{250, 250, 250});
    CDIBPtr lit = Picture(rows, false);
    ASSERT_EQ(IP_EstimateWhitePoint(lit->GetInfoHeader(), lit->GetBits(), &r, &g, &b), 1);
    const double Y = 0.299 * 210 + 0.587 * 195 + 0.114 * 165;
    EXPECT_NEAR(r, 210 / Y, 1e-4);
    EXPECT_NEAR(g, 195 / Y, 1e-4);
    EXPECT_NEAR(b, 165 / Y, 1e-4);

    // Channel means 100, 50 and 25: gains 1, 2 and 4. A channel without light keeps 1.
    double gains[4] = {};
    CDIBPtr means = Picture({{{100, 50, 25}, {100, 50, 25}}}, false);
    ASSERT_EQ(IP_ChannelGains(means->GetInfoHeader(), means->GetBits(), gains, 0), 1);
    EXPECT_DOUBLE_EQ(gains[0], 1.0);
    EXPECT_DOUBLE_EQ(gains[1], 2.0);
    EXPECT_DOUBLE_EQ(gains[2], 4.0);
    CDIBPtr noBlue = Picture({{{100 * 257, 50 * 257, 0}}}, true);
    ASSERT_EQ(IP_ChannelGains(noBlue->GetInfoHeader(), noBlue->GetBits(), gains, 0), 1);
    EXPECT_DOUBLE_EQ(gains[1], 2.0) << "16-bit samples by their high byte";
    EXPECT_DOUBLE_EQ(gains[2], 1.0) << "no light in blue: no infinite gain";
    EXPECT_DOUBLE_EQ(gains[3], 1.0);
}

} // namespace colourfilterstest
