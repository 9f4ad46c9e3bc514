// The develop processor's modes, caches and statuses, its geometry, tuning
// and detail rules as tables of cases on small pictures, cancellation, and
// one development (ApplyDevelopProcessing).
#include "DevelopTestSupport.h"
#include "SensorSource.h"

#include "Common/foundation/Timing.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/ColorTemperature.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/LegacyDevelopSettings.h"
#include "Common/imaging/UnsharpMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace develop_modes_test
{
// The bytes come from a generator seeded with `seed`, so two calls with the same arguments give
// the same picture and a failure can be repeated. A row gets w * 8 bytes at 64 bits (four 16-bit
// samples a pixel) and w * 3 otherwise, so 24 and 64 are the depths it can fill. Bytes that pad a
// row beyond that are left as the factory made them.
CDIBPtr Rgb(int w, int h, int bits = 24, unsigned seed = 1)
{
    CDIBFactoryLock factory;
    CDIBPtr dib = factory->GetDIB(w, h, bits, 0, nullptr, nullptr, FALSE);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
    {
        BYTE* row = dib->GetScanLine(y);
        const int bytes = bits == 64 ? w * 8 : w * 3;
        for (int i = 0; i < bytes; ++i)
            row[i] = BYTE(random() & 0xFF);
    }
    return dib;
}

// A null picture on either side gives false, so two failed developments do not pass as equal. The
// sizes are compared before memcmp, which would otherwise read past the end of the smaller
// picture. The comparison covers the whole buffer, padding at the row ends included.
bool SameBytes(const CDIBPtr& a, const CDIBPtr& b)
{
    return !a.IsNull() && !b.IsNull() && a->GetImageSize() == b->GetImageSize() &&
           std::memcmp(a->GetBits(), b->GetBits(), a->GetImageSize()) == 0;
}

// The full-size sensor picture, because the cuts below need the mosaic pattern itself. A sample
// that could not be read shows as a width of 0, with the reason in `error`, so a test has to check
// the width or the cut's picture before it goes on.
const developtest::SensorSource& Sensor()
{
    return developtest::SampleSensor(/*half=*/false);
}

// A cut of the sample raw's sensor picture with its record (the pattern
// kept: the cut starts on a cell).
struct RawCut
{
    CDIBPtr picture;
    DecoderRawInfo info{};
};
// Takes w x h pixels from the middle of the sensor picture. Without the sample it returns a null
// picture, which the tests assert against. The cut must fit inside the sensor picture, since the
// rows are copied without a bounds check.
RawCut Cut(int w, int h)
{
    const developtest::SensorSource& s = Sensor();
    RawCut cut;
    if (s.width == 0)
        return cut;
    // Clearing the lowest bit moves the corner to an even column and row, so the 2 x 2 colour
    // pattern keeps its phase. With a sensor 1002 wide and w = 128, 501 - 64 = 437 becomes 436;
    // starting at 437 would swap the colours of neighbouring photosites.
    const int left = (s.width / 2 - w / 2) & ~1, top = (s.height / 2 - h / 2) & ~1;
    CDIBFactoryLock factory;
    cut.picture = factory->GetDIB(w, h, 64, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < h; ++y)
        std::memcpy(cut.picture->GetScanLine(h - 1 - y), s.At(left, top + y), size_t(w) * 8);
    cut.info = s.info;
    return cut;
}

// Describes the cut as a decoded camera raw that is still a mosaic, in the form the processor
// takes it. `source` is the same picture that the tests pass to Run. The camera's curves are read
// by the sample's name after the raw fields are set, so the state is complete when it reaches
// InvalidateCaches.
CDevelopState RawState(const RawCut& cut, int mode = DevelopModeStandard)
{
    CDevelopState state;
    state.mode = mode;
    state.isRaw = 1;
    state.rawDecodeRecord = cut.info;
    state.rawReady = state.rawMosaic = 1;
    state.source = cut.picture;
    ReadCameraCurveDocument(Sensor().name.c_str(), &state, nullptr);
    return state;
}

// ---- geometry calculations ---------------------------------------------------------------------

TEST(TheDevelopGeometry, computesSizesAndQuadrilateralsByItsRules)
{
    auto p = std::make_unique<CDevelopParams>();
    // A default state is no camera raw, so no orientation from a decode record adds to the turns
    // set in the parameters.
    const CDevelopState plain;
    // Quarter turn -1 and a crop of the middle quarter.
    p->rotationActive = 1, p->rotationRotate90 = -1;
    EXPECT_EQ(CalcDevelopOutputSize(4000, 3000, DevelopModeStandard, *p, plain).cx, 3000);
    EXPECT_EQ(CalcDevelopOutputSize(4000, 3000, DevelopModeStandard, *p, plain).cy, 4000);
    // The quarter turn stays at -1 but its group is off, so it must not count any more. The crop
    // edges are fractions of the picture: (0.75 - 0.25) * 4000 = 2000 wide and 0.5 * 3000 = 1500
    // high.
    p->rotationActive = 0;
    p->cropActive = 1, p->cropLeft = 0.25, p->cropTop = 0.25, p->cropRight = 0.75, p->cropBottom = 0.75;
    const SIZE quarter = CalcDevelopOutputSize(4000, 3000, DevelopModeStandard, *p, plain);
    EXPECT_EQ(quarter.cx, 2000);
    EXPECT_EQ(quarter.cy, 1500);
    // Tune mode gives the size unchanged.
    EXPECT_EQ(CalcDevelopOutputSize(4000, 3000, DevelopModeTune, *p, plain).cx, 4000);
    // A RAW source's orientation turns the developed size too.
    CDevelopState raw;
    raw.isRaw = 1;
    raw.rawDecodeRecord.orientation = 90;
    // With crop and rotation both off, the record's 90 degrees is the one thing left that can swap
    // 4000 x 3000 to a width of 3000.
    p->cropActive = 0;
    EXPECT_EQ(CalcDevelopOutputSize(4000, 3000, DevelopModeStandard, *p, raw).cx, 3000);

    // The input size a decode needs.
    auto none = std::make_unique<CDevelopParams>();
    EXPECT_EQ(CDevelopProcessor::InputSizeNeeded(1000, 1000, 4000, 4000, *none, plain).cx, 1000);
    auto left = std::make_unique<CDevelopParams>();
    left->cropActive = 1, left->cropLeft = 0, left->cropTop = 0, left->cropRight = 0.5, left->cropBottom = 1;
    // The left half of 4000 x 4000 is 2000 x 4000, which fits a 1000 x 1000 box at a scale of
    // 0.25. The whole picture at that scale is 1000 x 1000, and the size expected is 4 percent
    // more, 1040.
    const SIZE needed = CDevelopProcessor::InputSizeNeeded(1000, 1000, 4000, 4000, *left, plain);
    EXPECT_EQ(needed.cx, 1040);
    EXPECT_EQ(needed.cy, 1040);
    // A request larger than the source is held to the source's own 4000, so a decode is not asked
    // to enlarge.
    EXPECT_EQ(CDevelopProcessor::InputSizeNeeded(5000, 5000, 4000, 4000, *left, plain).cx, 4000);

    // Perspective: all zeros give the corners and the size; a horizontal 10
    // on a picture 1000 high the target ys of the rule.
    auto flat = std::make_unique<CDevelopParams>();
    POINT quad[4];
    SIZE size;
    // Index 2 is the corner diagonally opposite the origin, so the untouched quadrilateral has
    // (800, 600) there. The size comes back through the last argument.
    PerspectiveQuad(quad, 800, 600, *flat, &size);
    EXPECT_EQ(size.cx, 800);
    EXPECT_EQ(size.cy, 600);
    EXPECT_EQ(quad[2].x, 800);
    EXPECT_EQ(quad[2].y, 600);
    double xs[4], ys[4];
    // Entries 0 and 1 are the upper corners, 2 and 3 the lower ones. The side of corners 0 and 3
    // grows to 1000 + 20/3, about 1006.7, while the side of corners 1 and 2 shrinks to 1000 -
    // 220/3, about 926.7. The two sides move by different amounts, so a mix-up of the corner order
    // shows.
    ApplyPerspectiveAmounts(xs, ys, 1000, 1000, 10, 0, 0, 0);
    EXPECT_NEAR(ys[0], -10.0 / 3, 1e-9);
    EXPECT_NEAR(ys[1], 110.0 / 3, 1e-9);
    EXPECT_NEAR(ys[2], 1000 - 110.0 / 3, 1e-9);
    EXPECT_NEAR(ys[3], 1000 + 10.0 / 3, 1e-9);
    // The developed size of a perspective correction is its quadrilateral's.
    auto perspective = std::make_unique<CDevelopParams>();
    perspective->perspectiveActive = 1, perspective->perspectiveVertical = 20;
    PerspectiveQuad(quad, 1000, 800, *perspective, &size);
    // The size calculated ahead and the size of the quadrilateral come from separate calls and
    // have to agree, or a caller that prepares for the calculated size would get a picture of
    // another one.
    const SIZE developed = CalcDevelopOutputSize(1000, 800, DevelopModeStandard, *perspective, plain);
    EXPECT_EQ(developed.cx, size.cx);
    EXPECT_EQ(developed.cy, size.cy);

    // Progress windows and mosaic alignment.
    EXPECT_EQ(ProgressAt(0.2, 0.8, 3, 0), 0.2);
    // The end of the window is compared exactly, as its start is above: neighbouring steps share
    // these bounds, and a rounding error would show as a small jump. The value halfway needs just
    // a tolerance.
    EXPECT_EQ(ProgressAfter(0.2, 0.8, 3, 1, 0), 0.8);
    EXPECT_NEAR(ProgressAfter(0.0, 1.0, 1, 1, 4), 0.5, 1e-12);
    CDevelopState rawState;
    rawState.isRaw = 1;
    RECT r{0, 10, 50, 40}, inner;
    // `r` is changed in place to meet the mosaic, and `inner` tells where the rectangle asked for
    // lies inside it. An inner top of 3 means that three rows were added above row 10. The bottom
    // edge is checked by its distance from the picture's height, which has to be even for the
    // pattern to keep its phase.
    AlignToMosaic(rawState, 100, 100, &r, &inner);
    EXPECT_EQ(r.left, 0) << "no room to the left";
    EXPECT_EQ(inner.left, 0);
    EXPECT_EQ(inner.top, 3);
    EXPECT_EQ((100 - r.bottom) % 2, 0);
}

// ---- tables ----------------------------------------------------------------------------------------

TEST(TheTuningTables, followTheirRules)
{
    std::vector<int> table(65536);
    std::vector<double> xs(257), ys(257);
    for (int i = 0; i < 257; ++i)
        xs[size_t(i)] = ys[size_t(i)] = i / 256.0;
    // The nodes rise evenly from 0 to 1 and would make a valid curve, so it is their number that
    // gets the 0. The two-node call below shows the return value of 1 for a table that was built.
    EXPECT_EQ(BuildCurveTable(257, xs.data(), ys.data(), table.data(), 65536), 0) << "257 nodes";
    const double ends[2] = {0.0, 1.0};
    ASSERT_EQ(BuildCurveTable(2, ends, ends, table.data(), 65536), 1);
    // Differences are counted and checked once, so a wrong table gives one message instead of up
    // to 65536.
    int off = 0;
    for (int i = 0; i < 65536; ++i)
        off += table[size_t(i)] != i;
    EXPECT_EQ(off, 0) << "the identity for 65536 entries";

    CRawTuningTables tables;
    auto p = std::make_unique<CDevelopParams>();
    p->exposureActive = 1;
    p->exposureFillLight = 0;
    tables.BuildFillLightTable(*p, 65535, 65536);
    EXPECT_FALSE(tables.fillLightOn) << "no fill light leaves the table alone";
    p->exposureFillLight = 1;
    // The call uses a top value of 1000 in a table of 2000 entries, so the fixed end is checked at
    // the value passed and not at the table's last entry. Black and the top value stay put while a
    // shadow such as 100 rises. The same object was used for the zero case, so the flag must also
    // switch on again.
    tables.BuildFillLightTable(*p, 1000, 2000);
    ASSERT_TRUE(tables.fillLightOn);
    EXPECT_EQ(tables.fillLight[0], 0);
    EXPECT_EQ(tables.fillLight[1000], 1000);
    EXPECT_GT(tables.fillLight[100], 100) << "fill light raises the shadows";

    // Contrast: 1 gives k = 0.02, -1 gives -0.01, 0 no table.
    const CDevelopState state;
    // Zero comes last on purpose for the check: the table made for -1 is still held then, and
    // building with no contrast has to drop it, not leave the old one in force.
    for (const int a : {1, -1, 0})
    {
        p->exposureContrast = a;
        tables.BuildContrastTable(*p, state, 65535, 65536);
        if (a == 0)
        {
            EXPECT_FALSE(tables.contrast);
            continue;
        }
        ASSERT_TRUE(tables.contrast);
        // For x = 10000 and m = 32767 the sine is about -0.887, so the curve's target is about
        // 3694. At contrast 1 the entry is 10000 - 0.02 * 6306, cut to 9873: shadows darken. At -1
        // it is 10000 + 0.01 * 6306, cut to 10063: shadows lighten at half the rate.
        const double k = a < 1 ? a * 0.01 : a * 0.02;
        const int x = 10000, m = 65535 / 2;
        EXPECT_EQ(tables.contrast[size_t(x)], int(x + k * (m * (1 + std::sin(3.14159265358979323846 * (x - m) / 65535)) - x)));
    }

    // Starting from 0 makes a call that leaves its outputs untouched fail. Temperature 0 with tint
    // 0 has to give multipliers of exactly 1, though the group is on and not as shot.
    double r = 0, g = 0, b = 0;
    auto wb = std::make_unique<CDevelopParams>();
    wb->whiteBalanceActive = 1, wb->whiteBalanceAsShot = 0, wb->whiteBalanceTemperature = 0, wb->whiteBalanceTint = 0;
    WhiteBalanceMultipliers(*wb, &r, &g, &b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 1.0);
    const double matrix[4][3] = {{0.6257, -0.0303, -0.1}, {-0.788, 1.5621, 0.2396}, {-0.1714, 0.1904, 0.7046}};
    const double previous[4] = {2, 1, 1.5, 1};
    // The sweep pairs low and high temperatures with both extreme tints, where a multiplier is
    // likeliest to run negative or grow without limit. The two comparisons also fail on a NaN, as
    // no ordered comparison with a NaN is true.
    for (const double t : {1000.0, 2500.0, 6500.0, 20000.0, 50000.0})
        for (const int tint : {-150, 0, 150})
        {
            double m[4];
            CameraWhiteBalanceMultipliers(m, t, tint, 100, matrix, 3, previous);
            for (const double v : m)
            {
                EXPECT_GE(v, 0.0);
                EXPECT_LE(v, 4.0);
            }
        }

    float h = 0, s = 0, l = 0;
    // Hue runs round a circle from 0 to 1, and pure red comes out at 1.0, not at 0. A table
    // indexed by hue therefore needs a fitting value at its top end for reds.
    RGBToHSL8(255, 0, 0, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    RGBToHSL8(0, 255, 0, &h, &s, &l);
    EXPECT_NEAR(h, 1.0 / 3, 1e-6);
    RGBToHSL16(30000, 30000, 30000, &h, &s, &l);
    // A grey has no hue, and -1 marks that. Code that turns a hue into a table index has to catch
    // this value first, or it would read before the table.
    EXPECT_EQ(h, -1.0f);
    EXPECT_EQ(s, 0.0f);
}

// The camera's white balance found from its own values and made again.
TEST(TheCameraWhiteBalance, givesTheAsShotMultipliersBackFromTheirTemperatureAndTint)
{
    const developtest::SensorSource& s = Sensor();
    ASSERT_GT(s.width, 0) << s.error;
    // The camera's values are divided by the green one, so the search works on ratios: green is 1
    // by definition, and the common scale of the recorded numbers drops out.
    const double shot[4] = {s.info.cameraValues[0] / s.info.cameraValues[1], 1.0,
                            s.info.cameraValues[2] / s.info.cameraValues[1], 1.0};
    CColorTemperature model;
    int temperature = 0, tint = 0;
    model.FindTemperatureAndTintForCamera(shot, s.info.matrix, 3, &temperature, &tint);
    ASSERT_GT(temperature, 0);
    const double start[4] = {1, 1, 1, 1};
    double back[4];
    // The way back starts from multipliers of 1, so the result depends on the temperature and tint
    // found and not on the shot's own values. Dividing by green again below makes the two sets
    // comparable. The 2 percent leaves room for temperature and tint being whole numbers.
    CameraWhiteBalanceMultipliers(back, temperature, tint, 100, s.info.matrix, 3, start);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c] / back[1], shot[c], 0.02 * shot[c]) << c << " at " << temperature << " K, tint " << tint;
    double warm[4], cold[4];
    CameraWhiteBalanceMultipliers(warm, 3000, 0, 100, s.info.matrix, 3, start);
    CameraWhiteBalanceMultipliers(cold, 6500, 0, 100, s.info.matrix, 3, start);
    // Light at 3000 K is redder than at 6500 K, so neutralising it takes more blue in relation to
    // red. This catches a temperature scale that runs the wrong way, which the round trip above
    // could miss.
    EXPECT_GT(warm[2] / warm[0], cold[2] / cold[0]);
}

// ---- tuning --------------------------------------------------------------------------------------------

TEST(TheTuning, followsItsRulesOnSmallPictures)
{
    // White balance at 4990 K with no tint leaves an RGB picture unchanged.
    const CDIBPtr rgb = Rgb(32, 16);
    CDevelopProcessor processor;
    // The processor receives its state through InvalidateCaches, so the call comes before any work
    // even on a new processor, and again whenever a test moves to another state.
    processor.InvalidateCaches(CDevelopState());
    auto wb = std::make_unique<CDevelopParams>();
    wb->whiteBalanceActive = 1, wb->whiteBalanceAsShot = 0, wb->whiteBalanceTemperature = 4990, wb->whiteBalanceTint = 0;
    EXPECT_TRUE(SameBytes(processor.ApplyTuning(rgb, rgb->GetRect(), *wb, false, true), rgb));

    // RAW pixels: one colour copies its first sample; show-clipping paints
    // all three channels above 65280 pure red; below the clip level the
    // matrix applies directly.
    CDIBFactoryLock factory;
    CDIBPtr raw = factory->GetDIB(2, 1, 64, 0, nullptr, nullptr, FALSE);
    uint16_t* px = reinterpret_cast<uint16_t*>(raw->GetScanLine(0));
    // Two pixels of four samples each. The first has different values, so a channel taken from the
    // wrong sample shows; the second is at the top in every sample and serves the clipping case.
    const uint16_t values[8] = {20000, 30000, 40000, 30000, 65535, 65535, 65535, 65535};
    std::memcpy(px, values, sizeof values);
    CDevelopState mono;
    mono.isRaw = 1;
    mono.rawDecodeRecord.colorCount = 1;
    mono.rawDecodeRecord.whiteLevel = 65535;
    processor.InvalidateCaches(mono);
    auto p = std::make_unique<CDevelopParams>();
    CDIBPtr out = processor.RAWApplyTuning(raw, raw->GetRect(), *p, true, true, true, true, false, 0, 0);
    ASSERT_FALSE(out.IsNull());
    const uint16_t* o = reinterpret_cast<const uint16_t*>(out->GetScanLine(0));
    EXPECT_EQ(o[0], 20000);
    EXPECT_EQ(o[1], 20000);
    EXPECT_EQ(o[2], 20000);

    CDevelopState colour;
    colour.isRaw = 1;
    colour.rawDecodeRecord.colorCount = 3;
    colour.rawDecodeRecord.whiteLevel = 65535;
    // Each row adds up to 1, so an unclipped grey stays grey. The first pixel (20000, 30000,
    // 40000) becomes 30000 - 12000 - 4000 = 14000 for red, -4000 + 42000 - 8000 = 30000 for green
    // and -15000 + 60000 = 45000 for blue.
    const double m[3][3] = {{1.5, -0.4, -0.1}, {-0.2, 1.4, -0.2}, {0.0, -0.5, 1.5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            colour.rawDecodeRecord.cameraMatrix[i][j] = m[i][j];
    colour.showClipping = 1;
    // The state has changed from one colour to three, so it is handed over again before the same
    // raw pixels are tuned a second time.
    processor.InvalidateCaches(colour);
    out = processor.RAWApplyTuning(raw, raw->GetRect(), *p, true, true, true, true, false, 0, 0);
    ASSERT_FALSE(out.IsNull());
    o = reinterpret_cast<const uint16_t*>(out->GetScanLine(0));
    const int direct[3] = {int(1.5 * 20000 - 0.4 * 30000 - 0.1 * 40000), int(-0.2 * 20000 + 1.4 * 30000 - 0.2 * 40000),
                           int(-0.5 * 30000 + 1.5 * 40000)};
    EXPECT_EQ(o[0], direct[0]);
    EXPECT_EQ(o[1], direct[1]);
    EXPECT_EQ(o[2], direct[2]);
    // Samples 4 to 6 are the second pixel, since a pixel takes four samples. The matrix alone
    // would map its equal channels to white, so red here can come just from the clipping display.
    EXPECT_EQ(o[4], 65535) << "clipped: pure red";
    EXPECT_EQ(o[5], 0);
    EXPECT_EQ(o[6], 0);
}

// A cancelled tuning pass gives nothing: never its partly written picture.
TEST(TheTuning, givesAnEmptyPictureWhenCancelled)
{
    struct Case
    {
        const char* what;
        bool raw;
        int bits;
    } cases[] = {{"RGB 24", false, 24}, {"RGB 64", false, 64}, {"RAW", true, 64}};
    for (const Case& c : cases)
    {
        // The picture is 300 rows high, so that a pass makes enough progress reports for the
        // cancel at the third one to fall inside it.
        const CDIBPtr picture = Rgb(64, 300, c.bits, 5);
        CDevelopState state;
        state.isRaw = c.raw ? 1 : 0;
        state.rawDecodeRecord.colorCount = 3;
        state.rawDecodeRecord.whiteLevel = 65535;
        // An identity matrix keeps the raw colours as they are, so the raw case differs from the
        // RGB ones in its path through the code and not in its arithmetic.
        state.rawDecodeRecord.cameraMatrix[0][0] = state.rawDecodeRecord.cameraMatrix[1][1] =
            state.rawDecodeRecord.cameraMatrix[2][2] = 1.0;
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        auto p = std::make_unique<CDevelopParams>();
        p->exposureActive = 1, p->exposureExposure = 0.5;
        int calls = 0;
        p->progressData = &calls;
        // The callback returns 1 to go on and 0 to cancel, so the first two reports pass and the
        // third stops the work. The counter is a local of this loop pass and has to outlive the
        // call that uses it.
        p->progress = [](void* data, int, int) { return ++*static_cast<int*>(data) < 3 ? 1 : 0; };
        EXPECT_TRUE(processor.ApplyTuning(picture, picture->GetRect(), *p, false, true).IsNull()) << c.what;
        // An empty result could also come from some other failure; three or more calls prove that
        // the cancelling report was reached.
        EXPECT_GE(calls, 3) << c.what;
    }
}

// ---- detail ---------------------------------------------------------------------------------------------

TEST(TheDetailStep, scalesSharpeningByTheZoomAndSkipsWhatHasNoEffect)
{
    // The filters' own results, run as the step must run them.
    const CDIBPtr picture = Rgb(64, 64);
    // At zoom 0.25 the amount and the radius are both halved, not quartered: 100 becomes 50 and 2
    // becomes 1. At zoom 0.1 an amount of 2 comes to nothing, and the step must hand the pixels
    // back unchanged. At zoom 1 the values pass through as set.
    struct Case
    {
        const char* what;
        double zoom;
        int amount, radius;
        int wantAmount, wantRadius; // 0: no sharpening
    } cases[] = {
        {"radius 2, amount 100, zoom 0.25", 0.25, 100, 2, 50, 1},
        {"amount 2 at zoom 0.1", 0.1, 2, 2, 0, 0},
        {"zoom 1", 1.0, 80, 3, 80, 3},
    };
    for (const Case& c : cases)
    {
        CDevelopState state;
        state.viewScale = c.zoom;
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        auto p = std::make_unique<CDevelopParams>();
        p->sharpeningActive = 1, p->sharpeningAsShot = 0;
        p->sharpeningAmount = c.amount, p->sharpeningRadius = c.radius, p->sharpeningThreshold = 0;
        // The rectangle of zeros stands for the whole picture, which is why the result can be
        // compared with the filter run over all of it.
        const CDIBPtr got = processor.ApplyDetail(picture, RECT{0, 0, 0, 0}, *p, true, false);
        ASSERT_FALSE(got.IsNull()) << c.what;
        if (c.wantAmount == 0)
        {
            EXPECT_TRUE(SameBytes(got, picture)) << c.what;
            continue;
        }
        // The expected picture is made by the same filter on the same input, so equal bytes prove
        // which amount and radius the step passed on, whatever the filter does with them.
        CUnsharpMaskParams u;
        u.amount = c.wantAmount, u.radius = c.wantRadius, u.threshold = 0;
        CUnsharpMask filter;
        EXPECT_TRUE(SameBytes(got, filter.Run(picture, u))) << c.what;
    }
    // Noise reduction as shot does nothing on a picture that is no camera raw.
    CDevelopProcessor processor;
    processor.InvalidateCaches(CDevelopState());
    auto p = std::make_unique<CDevelopParams>();
    // A luma strength of 0.5 is set as well, so the test would see a change if the step used that
    // value in spite of the as-shot flag.
    p->noiseReductionActive = 1, p->noiseReductionAsShot = 1, p->noiseReductionLuma = 0.5;
    EXPECT_TRUE(SameBytes(processor.ApplyDetail(picture, RECT{0, 0, 0, 0}, *p, false, false), picture));
}

// ---- modes, statuses and caches ------------------------------------------------------------------

TEST(TheDevelopProcessor, answersEachModesEdgeCases)
{
    const CDIBPtr rgb = Rgb(40, 30);
    auto defaults = std::make_unique<CDevelopParams>();
    {
        CDevelopProcessor processor;
        processor.InvalidateCaches(CDevelopState());
        // A null input gives a null picture and a failed status. Each block here makes its own
        // processor, so neither a status nor a cache carries over from the case before.
        EXPECT_TRUE(processor.Run(CDIBPtr(), *defaults).IsNull());
        EXPECT_EQ(processor.GetStatus(), DevelopStatusFailed) << "an empty input";
    }
    {
        CDevelopState state;
        state.mode = 7;
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        EXPECT_TRUE(processor.Run(rgb, *defaults).IsNull()) << "mode 7";
        EXPECT_EQ(processor.GetStatus(), DevelopStatusFailed);
    }
    {
        // Standard mode on an RGB picture with nothing to do: the picture itself.
        CDevelopProcessor processor;
        processor.InvalidateCaches(CDevelopState());
        // The result is the input object, not a copy, and its label is set all the same, so the
        // caller's own picture ends up with the output label. Writing into the result of such a
        // run would change the input.
        const CDIBPtr same = processor.Run(rgb, *defaults);
        EXPECT_EQ(same, rgb);
        EXPECT_EQ(same->Label(), u"DevelopMode.Output");
        EXPECT_EQ(processor.GetStatus(), DevelopStatusDone);
    }
    {
        // Repair mode: the developed view stored first, then the view itself.
        CDevelopState state;
        state.mode = DevelopModeRepair;
        state.viewSource = rgb;
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        auto p = std::make_unique<CDevelopParams>();
        p->exposureActive = 1, p->exposureExposure = 0.5;
        // The first run develops the picture and keeps the result in the repair cache. The second,
        // with the same parameters, finds that cache filled and returns `viewSource`, which here
        // is the same object as the input.
        const CDIBPtr first = processor.Run(rgb, *p);
        ASSERT_FALSE(first.IsNull());
        EXPECT_NE(first, rgb);
        EXPECT_EQ(processor.GetCache(CacheRepair), first);
        EXPECT_EQ(processor.GetStatus(), DevelopStatusDone);
        const CDIBPtr second = processor.Run(rgb, *p);
        EXPECT_EQ(second, rgb);
        EXPECT_EQ(processor.GetStatus(), DevelopStatusDone);
    }
    const RawCut cut = Cut(128, 96);
    ASSERT_FALSE(cut.picture.IsNull()) << "rawtran-doc's IMG_5952.CR2";
    {
        // Tune mode with its cache filled, the RAW data ready, no final
        // quality: nothing new to render.
        CDevelopState state = RawState(cut, DevelopModeTune);
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        // The parameters are applied before the cache is filled, because applying new ones drops
        // the caches they make stale. Run then sees the same parameters and finds the cache still
        // valid. A null result with this status means that there is nothing to redraw, so callers
        // have to tell it from a failure by the status.
        processor.ApplyParameterChange(cut.picture, *defaults);
        processor.SetCache(CacheTuneDemosaiked, rgb);
        EXPECT_TRUE(processor.Run(cut.picture, *defaults).IsNull());
        EXPECT_EQ(processor.GetStatus(), DevelopStatusNothingNew);
    }
    {
        // Detail mode on a mosaic source whose view cache is filled and valid:
        // only its detail runs, and the status stays.
        CDevelopState state = RawState(cut, DevelopModeDetail);
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        auto p = std::make_unique<CDevelopParams>();
        p->sharpeningActive = 1, p->sharpeningAsShot = 0, p->sharpeningAmount = 60, p->sharpeningRadius = 1;
        processor.ApplyParameterChange(cut.picture, *p);
        // The stored view is noise unrelated to the raw cut. A result equal to that noise
        // sharpened proves that the cached view was used and the raw data was not developed again.
        const CDIBPtr tuned = Rgb(128, 96, 24, 9);
        processor.SetCache(CacheDetailView, tuned);
        const CDIBPtr got = processor.Run(cut.picture, *p);
        ASSERT_FALSE(got.IsNull());
        // This path returns a picture without setting the status, so the value is the one the
        // processor had before the run.
        EXPECT_EQ(processor.GetStatus(), DevelopStatusFailed);
        EXPECT_TRUE(SameBytes(got, processor.ApplyDetail(tuned, RECT{0, 0, 0, 0}, *p, true, false)));
    }
}

TEST(TheDevelopProcessorsCaches, dropWhatEachChangeMakesStale)
{
    const CDIBPtr input = Rgb(40, 30);
    const CDIBPtr filler = Rgb(8, 8);
    using Change = std::function<void(CDevelopParams&)>;
    // `kept` lists the cache numbers that survive, in rising order. For the sharpening amount, "0
    // 4 5" means that 1, 2, 3 and 6 are dropped; an empty text means that the change drops them
    // all. The unchanged case has to keep all seven, which guards against dropping too much.
    struct Case
    {
        const char* what;
        Change change;
        bool other; // an input of another size
        const char* kept; // the caches left, by number
    } cases[] = {
        {"sharpening amount", [](CDevelopParams& p) { p.sharpeningAmount += 10; }, false, "0 4 5"},
        {"exposure", [](CDevelopParams& p) { p.exposureExposure += 0.5; }, false, ""},
        {"crop", [](CDevelopParams& p) { p.cropRight = 0.8; }, false, "2 3"},
        {"lens distortion", [](CDevelopParams& p) { p.lensDistortionCorrection = 20; }, false, "2"},
        {"quarter turn", [](CDevelopParams& p) { p.rotationRotate90 = 1; }, false, ""},
        {"input size", [](CDevelopParams&) {}, true, "5"},
        {"nothing", [](CDevelopParams&) {}, false, "0 1 2 3 4 5 6"},
    };
    for (const Case& c : cases)
    {
        // The groups that the cases alter are switched on beforehand, so a changed value belongs
        // to a group in effect. `after` is a copy with one change, which ties the caches lost to
        // that change alone.
        auto before = std::make_unique<CDevelopParams>();
        before->exposureActive = 1;
        before->sharpeningActive = 1, before->sharpeningAmount = 50;
        before->cropActive = 1, before->cropRight = 0.9;
        before->lensDistortionActive = 1;
        before->rotationActive = 1;
        auto after = std::make_unique<CDevelopParams>(*before);
        c.change(*after);
        CDevelopProcessor processor;
        processor.InvalidateCaches(CDevelopState());
        // The first call sets the parameters and input size to compare with, and the caches are
        // filled after it. Filled earlier, they could be dropped by this call, and the one under
        // test would have nothing left to show.
        processor.ApplyParameterChange(input, *before);
        for (int k = 0; k < kDevelopCacheCount; ++k)
            processor.SetCache(k, filler);
        processor.ApplyParameterChange(c.other ? Rgb(41, 30) : input, *after);
        std::string kept;
        for (int k = 0; k < kDevelopCacheCount; ++k)
            if (!processor.GetCache(k).IsNull())
                kept += (kept.empty() ? "" : " ") + std::to_string(k);
        EXPECT_EQ(kept, c.kept) << c.what;
    }

    // State changes: the region drops the tune and detail-view caches, not
    // the geometry cache; another mode drops the caches of the others.
    CDevelopState geometry;
    geometry.mode = DevelopModeGeometry;
    CDevelopProcessor processor;
    processor.InvalidateCaches(geometry);
    for (int k = 0; k < kDevelopCacheCount; ++k)
        processor.SetCache(k, filler);
    // Just the region differs from the state given before, so what is lost in this call is due to
    // it. The geometry cache is shown to survive here, which ties its loss further down to the
    // change of mode.
    geometry.region = RECT{0, 0, 10, 10};
    processor.InvalidateCaches(geometry);
    EXPECT_TRUE(processor.GetCache(CacheTuneDemosaiked).IsNull());
    EXPECT_TRUE(processor.GetCache(CacheDetailView).IsNull());
    EXPECT_FALSE(processor.GetCache(CacheGeometry).IsNull());
    CDevelopState repair;
    repair.mode = DevelopModeRepair;
    processor.InvalidateCaches(repair);
    EXPECT_TRUE(processor.GetCache(CacheGeometry).IsNull());
    EXPECT_TRUE(processor.GetCache(CacheGeometryLens).IsNull());
    EXPECT_TRUE(processor.GetCache(CacheFullResTune).IsNull());
}

// ---- one development ---------------------------------------------------------------------------------

struct TraceCapture
{
    // The sink is a lambda without captures, so it cannot reach the capture object and writes to
    // this shared text instead. Two captures alive at once would therefore mix their lines.
    static std::u16string& Text()
    {
        static std::u16string text;
        return text;
    }
    // The new sink is installed as the member is initialised, and the constructor's body then
    // empties the text. The sink that was there before is held here and put back by the
    // destructor, also when a failed assertion leaves the scope early.
    TraceSink kept = SetTraceSinkForTests([](const WCHAR* line) { Text() += line; });
    TraceCapture() { Text().clear(); }
    ~TraceCapture() { SetTraceSinkForTests(kept); }
};

TEST(OneDevelopment, withEveryGroupOnGivesTheCalculatedSize)
{
    auto p = developtest::ChangedParams();
    p->lightingActive = 0;
    CWideString text;
    DevelopParamsToXML(*p, text);
    // The wanted size is calculated from the parameters read back from the text, because the
    // development is given that text as well. Any rounding in the written numbers then affects
    // both sides alike.
    auto read = std::make_unique<CDevelopParams>();
    ASSERT_TRUE(DevelopParamsFromXML(text.GetText(), *read));
    const CDIBPtr picture = Rgb(400, 300);
    const ImageLoadParams record;
    const float values[4] = {1, 1, 1, 1};
    const CDIBPtr developed = ApplyDevelopProcessing(picture, false, values, record, nullptr, text.GetText(), 1.0,
                                                     nullptr, nullptr, 1, true);
    ASSERT_FALSE(developed.IsNull());
    const SIZE want = CalcDevelopOutputSize(400, 300, DevelopModeStandard, *read, CDevelopState());
    EXPECT_EQ(developed->GetWidth(), want.cx);
    EXPECT_EQ(developed->GetHeight(), want.cy);
}

TEST(OneDevelopment, ofAnUnreadableTextDevelopsWithTheDefaults)
{
    const RawCut cut = Cut(96, 64);
    ASSERT_FALSE(cut.picture.IsNull()) << "rawtran-doc's IMG_5952.CR2";
    const CDIBPtr defaults = ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(), nullptr, 1.0,
                                                    nullptr, nullptr, 1, false);
    // The text breaks off inside a tag, so it cannot be parsed. It has to give the same bytes as
    // passing no settings, and since SameBytes refuses null pictures, a development that fails on
    // both sides does not pass.
    const CDIBPtr broken = ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(),
                                                  u"<command><name>Develop</name><parameters><float id=", 1.0,
                                                  nullptr, nullptr, 1, false);
    EXPECT_TRUE(SameBytes(defaults, broken));
}

// A cancel at any progress report: an empty result, the debug line, and no
// cache holding a partial picture.
TEST(OneDevelopment, cancelledAnywhereGivesNothingAndSaysSo)
{
    const RawCut cut = Cut(256, 192);
    ASSERT_FALSE(cut.picture.IsNull()) << "rawtran-doc's IMG_5952.CR2";
    auto p = std::make_unique<CDevelopParams>();
    // Exposure, straightening and sharpening are all on, so the reports come from different steps
    // and the cancels below fall in more than one of them.
    p->exposureActive = 1, p->exposureExposure = 0.3;
    p->rotationActive = 1, p->rotationStraightenAngle = 3;
    p->sharpeningActive = 1, p->sharpeningAsShot = 0, p->sharpeningAmount = 80, p->sharpeningRadius = 2;
    CWideString text;
    DevelopParamsToXML(*p, text);
    struct Count
    {
        int calls = 0, stopAt = 0;
    };
    // How many reports a whole run makes.
    Count whole{0, 1 << 30};
    const auto counting = [](void* data, int, int) {
        Count& c = *static_cast<Count*>(data);
        return ++c.calls < c.stopAt ? 1 : 0;
    };
    ASSERT_FALSE(ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(), text.GetText(), 1.0,
                                        counting, &whole, 1, false)
                     .IsNull());
    ASSERT_GT(whole.calls, 5);
    // About a dozen stopping points are spread over the run. With 100 reports the step is 8 and
    // the stops are 1, 9, 17 and so on to 97. The lower bound of 1 matters for fewer than 12
    // reports, where the division gives 0 and the loop would not advance.
    const int step = std::max(1, whole.calls / 12);
    for (int stop = 1; stop <= whole.calls; stop += step)
    {
        // A new capture for each stop empties the text, so the failure line found below was
        // written by this run and not by an earlier one.
        TraceCapture trace;
        Count c{0, stop};
        EXPECT_TRUE(ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(), text.GetText(), 1.0,
                                           counting, &c, 1, false)
                        .IsNull())
            << "stopped at report " << stop;
        EXPECT_NE(TraceCapture::Text().find(u"ApplyDevelopProcessing: Failed!\n"), std::u16string::npos) << stop;
    }
    // Tune mode cancelled in its demosaicking keeps no picture in its cache.
    CDevelopState state = RawState(cut, DevelopModeTune);
    state.viewSource = ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(), nullptr, 1.0,
                                              nullptr, nullptr, 1, false);
    CDevelopProcessor processor;
    processor.InvalidateCaches(state);
    // The cancel comes at the second report, after the work has begun. A partial picture left in
    // the cache would make the next run take it for a finished one and answer that nothing is new.
    // The failed status tells this null result from that case.
    Count c{0, 2};
    p->progress = counting;
    p->progressData = &c;
    EXPECT_TRUE(processor.Run(cut.picture, *p).IsNull());
    EXPECT_TRUE(processor.GetCache(CacheTuneDemosaiked).IsNull());
    EXPECT_EQ(processor.GetStatus(), DevelopStatusFailed);
}

// Tune mode on a view a quarter of the source's size against the standard
// result reduced to that size.
TEST(TheTuneMode, onAQuarterSizeViewMatchesTheStandardResultScaledDown)
{
    const RawCut cut = Cut(1024, 768);
    ASSERT_FALSE(cut.picture.IsNull()) << "rawtran-doc's IMG_5952.CR2";
    auto p = std::make_unique<CDevelopParams>();
    p->exposureActive = 1, p->exposureExposure = 0.3, p->exposureContrast = 20, p->exposureSaturation = 10;
    const CDIBPtr standard = ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(), nullptr,
                                                    1.0, nullptr, nullptr, 1, false);
    ASSERT_FALSE(standard.IsNull());
    CWideString text;
    DevelopParamsToXML(*p, text);
    const CDIBPtr full = ApplyDevelopProcessing(cut.picture, true, cut.info, Sensor().name.c_str(), text.GetText(), 1.0,
                                                nullptr, nullptr, 1, false);
    ASSERT_FALSE(full.IsNull());
    CDevelopState state = RawState(cut, DevelopModeTune);
    // The view is noise and gives the run its size, 1024 / 4 by 768 / 4. Since the result must
    // still match the developed raw, the tune mode cannot be taking its pixels from the view.
    state.viewSource = Rgb(256, 192, 64);
    CDevelopProcessor processor;
    processor.InvalidateCaches(state);
    const CDIBPtr tuned = processor.Run(cut.picture, *p);
    ASSERT_FALSE(tuned.IsNull());
    ASSERT_EQ(tuned->GetWidth(), 256);
    ASSERT_EQ(tuned->GetHeight(), 192);
    EXPECT_EQ(processor.GetStatus(), DevelopStatusDone);
    EXPECT_FALSE(processor.GetCache(CacheTuneDemosaiked).IsNull());
    // The standard result's 4 x 4 means.
    double sum = 0;
    long n = 0;
    for (int y = 0; y < 192; ++y)
    {
        const uint16_t* t = reinterpret_cast<const uint16_t*>(tuned->GetScanLine(y));
        for (int x = 0; x < 256; ++x)
            for (int k = 0; k < 3; ++k)
            {
                double mean = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        mean += reinterpret_cast<const uint16_t*>(full->GetScanLine(4 * y + dy))[(4 * x + dx) * 4 + k];
                mean /= 16;
                const double d = mean - t[x * 4 + k];
                sum += d * d;
                ++n;
            }
    }
    // The peak is the 16-bit maximum and n is 256 * 192 * 3 = 147456 samples. The limit of 40 dB
    // allows a root mean square difference of about 655 levels, 1 percent of the range; the two
    // paths reduce the picture at different stages, so they cannot agree exactly.
    const double psnr = 10 * std::log10(65535.0 * 65535.0 / (sum / n));
    EXPECT_GE(psnr, 40.0);
    // A second run with nothing changed renders nothing new.
    EXPECT_TRUE(processor.Run(cut.picture, *p).IsNull());
    EXPECT_EQ(processor.GetStatus(), DevelopStatusNothingNew);
}
} // namespace develop_modes_test

namespace develop_modes_test
{
// Colour by hue: the saturation table lowers a red pixel's saturation (a
// blend towards its luminance) and raises it elsewhere, the hue table turns
// a raised colour, and a grey pixel is left alone.
TEST(TheTuning, changesColoursByTheirHueAndLeavesGreyAlone)
{
    CDIBFactoryLock factory;
    CDIBPtr rgb = factory->GetDIB(3, 1, 24, 0, nullptr, nullptr, FALSE);
    BYTE* px = rgb->GetScanLine(0);
    // The bytes lie in blue, green, red order, so the first pixel is red (200, 50, 50). The calls
    // to RGBToHSL8 take red first, which is why they read o[2], o[1], o[0].
    const BYTE pixels[9] = {50, 50, 200, /*grey*/ 120, 120, 120, /*green*/ 60, 160, 60}; // blue, green, red
    std::memcpy(px, pixels, sizeof pixels);
    CDevelopProcessor processor;
    processor.InvalidateCaches(CDevelopState());
    auto p = std::make_unique<CDevelopParams>();
    p->advancedHSLActive = 1;
    p->advancedHSLSaturationCurve[0] = -50;  // red, at both ends of the hue circle: half the saturation
    p->advancedHSLSaturationCurve[255] = -50;
    p->advancedHSLSaturationCurve[85] = 32;  // green (hue 1/3): half as much again
    p->advancedHSLHueCurve[85] = 20;
    const CDIBPtr out = processor.ApplyTuning(rgb, rgb->GetRect(), *p, false, true);
    ASSERT_FALSE(out.IsNull());
    const BYTE* o = out->GetScanLine(0);
    float h0 = 0, s0 = 0, l0 = 0, h1 = 0, s1 = 0, l1 = 0;
    RGBToHSL8(200, 50, 50, &h0, &s0, &l0);
    RGBToHSL8(o[2], o[1], o[0], &h1, &s1, &l1);
    // The red pixel starts with a saturation of (200 - 50) / (200 + 50) = 0.6, so about 0.3 is
    // expected. The tolerance covers rounding to 8 bits and the blend, which works towards the
    // luminance and not on the saturation itself.
    EXPECT_NEAR(s1, s0 * 0.5, 0.08) << int(o[2]) << " " << int(o[1]) << " " << int(o[0]);
    EXPECT_GT(o[2], o[1]) << "still red";
    EXPECT_EQ(o[3], 120);
    EXPECT_EQ(o[4], 120);
    EXPECT_EQ(o[5], 120);
    float hg = 0, sg = 0, lg = 0, hg1 = 0, sg1 = 0, lg1 = 0;
    RGBToHSL8(60, 160, 60, &hg, &sg, &lg);
    RGBToHSL8(o[8], o[7], o[6], &hg1, &sg1, &lg1);
    EXPECT_GT(sg1, sg);
    // The hue entry of 20 turns the colour by 20 * 0.5 / 128, about 0.078 of the circle, so green
    // moves from 0.333 to about 0.411, towards cyan.
    EXPECT_NEAR(hg1, hg + 20 * 0.5 / 128, 0.01) << "turned by the hue table";
    // Off, or every table 0: nothing changes.
    p->advancedHSLActive = 0;
    // The curves keep their values and just the group is switched off, so unchanged pixels prove
    // that the flag alone decides. Nine bytes are compared, the three pixels without any padding
    // of the row.
    const CDIBPtr off = processor.ApplyTuning(rgb, rgb->GetRect(), *p, false, true);
    ASSERT_FALSE(off.IsNull());
    EXPECT_EQ(std::memcmp(off->GetScanLine(0), pixels, sizeof pixels), 0);
}
} // namespace develop_modes_test
