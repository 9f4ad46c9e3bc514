#include "Common/imaging/RedEye.h"

#include "Common/foundation/Timing.h"
#include "FailingAllocations.h"
#include "FilterTestImages.h"

#include <cmath>

namespace red_eye_test {

using namespace testimages;

constexpr BYTE kPupil[3] = {30, 30, 200}; // blue, green, red
constexpr BYTE kRing = 250;

// Paints an eye centred at (cx, cy from the top): a red disc of radius r and a
// light ring out to 2r + 2.
void PaintEye(const CDIBPtr& picture, int cx, int cy, int r, const BYTE* pupil = kPupil)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double d = std::hypot(x - cx, y - cy);
            BYTE* p = picture->GetScanLine(h - 1 - y) + 3 * x;
            if (d <= r)
                std::memcpy(p, pupil, 3);
            else if (d <= 2 * r + 2)
                std::memset(p, kRing, 3);
        }
}

// A cut of the flower as a 24-bit picture.
CDIBPtr Flower(const TempFolder& folder, int width, int height, int x, int y)
{
    const std::string ppm = folder.File("flower.ppm");
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    if (RunPeer("/usr/bin/convert /usr/share/libjxl-testdata/jxl/flower/flower.png -crop " + std::to_string(width) +
                "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 " +
                ppm) != 0 ||
        !ReadPpm(ppm, w, h, rgb))
        return CDIBPtr();
    return FromTopDownRGB(w, h, rgb);
}

CDIBPtr Copy(const CDIBPtr& picture)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(picture);
}

// The correction over a rectangle given with y from the top, clipped to the picture.
int Correct(const CDIBPtr& source, const CDIBPtr& destination, RECT fromTop, int strength = 50, int preset = 0,
            COLORREF colour = 0, IP_ProgressCallback progress = nullptr, void* data = nullptr)
{
    const int h = source->GetHeight();
    fromTop.left = std::max<LONG>(0, fromTop.left), fromTop.top = std::max<LONG>(0, fromTop.top);
    fromTop.right = std::min<LONG>(source->GetWidth(), fromTop.right);
    fromTop.bottom = std::min<LONG>(h, fromTop.bottom);
    const RECT stored{fromTop.left, h - fromTop.bottom, fromTop.right, h - fromTop.top};
    return CorrectRedEyeInRect(source->GetInfoHeader(), source->GetBits(), destination->GetInfoHeader(),
                               destination->GetBits(), stored, strength, preset, colour, progress, data);
}

TEST(ARedEye, onFlowerTonesIsFoundAndCorrectedOnlyRoundItsPupil)
{
    TempFolder folder;
    CDIBPtr flower = Flower(folder, 360, 300, 700, 450);
    ASSERT_FALSE(flower.IsNull());
    struct Case
    {
        int cx, cy, r;
    } cases[] = {{180, 150, 3}, {120, 90, 6}, {200, 160, 10}, {180, 150, 15}, {6, 6, 4}, {352, 290, 5}, {12, 288, 9}};
    for (const Case& c : cases)
    {
        CDIBPtr eye = Copy(flower);
        PaintEye(eye, c.cx, c.cy, c.r);
        RECT found{};
        ASSERT_EQ(IP_RedeyeRectFromPoint(eye->GetInfoHeader(), eye->GetBits(), c.cx + c.r / 2, c.cy - c.r / 3, &found,
                                         nullptr, nullptr),
                  1)
            << "eye of radius " << c.r << " at " << c.cx << "," << c.cy;
        EXPECT_TRUE(found.left <= c.cx - c.r && c.cx + c.r <= found.right && found.top <= c.cy - c.r &&
                    c.cy + c.r <= found.bottom)
            << "radius " << c.r << ": " << found.left << "," << found.top << " - " << found.right << "," << found.bottom;

        CDIBPtr out = Copy(eye);
        ASSERT_EQ(Correct(eye, out, found), 1) << "radius " << c.r;
        double redBefore = 0, redAfter = 0;
        int pupil = 0, changedFar = 0;
        for (int y = 0; y < eye->GetHeight(); ++y)
            for (int x = 0; x < eye->GetWidth(); ++x)
            {
                const double d = std::hypot(x - c.cx, y - c.cy);
                const BYTE* a = eye->GetScanLine(eye->GetHeight() - 1 - y) + 3 * x;
                const BYTE* b = out->GetScanLine(eye->GetHeight() - 1 - y) + 3 * x;
                if (d > 1.4 * c.r)
                    changedFar += std::memcmp(a, b, 3) != 0;
                else if (d <= c.r)
                    redBefore += a[2], redAfter += b[2], ++pupil;
            }
        EXPECT_EQ(changedFar, 0) << "radius " << c.r;
        EXPECT_LT(redAfter / pupil, 0.5 * redBefore / pupil) << "radius " << c.r;
    }
}

TEST(ARedEyeSearch, failsOrSucceedsAtItsEdges)
{
    const BYTE grey[3] = {128, 128, 128}, dimRed[3] = {0, 0, 60}, red[3] = {30, 30, 200};
    struct Case
    {
        const char* what;
        int width, height;
        const BYTE* ground;
        int eyeRadius; // 0: none
        int result;
    } cases[] = {
        {"a grey picture", 200, 200, grey, 0, 0},
        {"red no brighter than 60", 200, 200, dimRed, 0, 0},
        {"44 pixels across", 44, 1000, red, 0, 0},
        {"45 by 45, all red", 45, 45, red, 0, 1},
        {"a red eye", 200, 200, grey, 8, 1},
        {"a red picture", 300, 300, red, 0, 1},
    };
    for (const Case& c : cases)
    {
        CDIBPtr picture = MakeUniform(c.width, c.height, 24, {c.ground[0], c.ground[1], c.ground[2]});
        if (c.eyeRadius)
            PaintEye(picture, c.width / 2, c.height / 2, c.eyeRadius);
        RECT out{-7, -7, -7, -7};
        EXPECT_EQ(IP_RedeyeRectFromPoint(picture->GetInfoHeader(), picture->GetBits(), c.width / 2, c.height / 2, &out,
                                         nullptr, nullptr),
                  c.result)
            << c.what;
        if (!c.result)
        {
            EXPECT_EQ(out.left, -7) << c.what << ": the rectangle stays untouched";
        }
    }
    CDIBPtr picture = MakeUniform(50, 50, 24, {30, 30, 200});
    RECT out{};
    EXPECT_EQ(IP_RedeyeRectFromPoint(nullptr, picture->GetBits(), 5, 5, &out, nullptr, nullptr), 0);
    EXPECT_EQ(IP_RedeyeRectFromPoint(picture->GetInfoHeader(), nullptr, 5, 5, &out, nullptr, nullptr), 0);
    EXPECT_EQ(IP_RedeyeRectFromPoint(picture->GetInfoHeader(), picture->GetBits(), 5, 5, nullptr, nullptr, nullptr), 0);
    CDIBPtr palette = MakePicture(50, 50, 8);
    EXPECT_EQ(IP_RedeyeRectFromPoint(palette->GetInfoHeader(), palette->GetBits(), 5, 5, &out, nullptr, nullptr), 0);
}

std::vector<std::u16string>* g_trace = nullptr;

TEST(ARedEyeSearch, runsOneFirstWindowOnFortyFivePixelsAndStopsAtItsFirstSecondWindow)
{
    std::vector<std::u16string> lines;
    g_trace = &lines;
    TraceSink previous = SetTraceSinkForTests([](const WCHAR* line) { g_trace->push_back(line); });
    CDIBPtr small = MakeUniform(45, 45, 24, {30, 30, 200});
    RECT out{};
    const int found = IP_RedeyeRectFromPoint(small->GetInfoHeader(), small->GetBits(), 22, 22, &out, nullptr, nullptr);
    const auto count = [&](const char16_t* prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::u16string& l) { return l.rfind(prefix, 0) == 0; });
    };
    const long firstWindows = count(u"IP_RedeyeRectFromPoint Stage 1");

    // A 3 × 3 red blob in grey: the first second-stage window is mostly grey.
    lines.clear();
    CDIBPtr blob = MakeUniform(200, 200, 24, {128, 128, 128});
    for (int y = 99; y <= 101; ++y)
        for (int x = 99; x <= 101; ++x)
            std::memcpy(blob->GetScanLine(y) + 3 * x, kPupil, 3);
    RECT rect{};
    const int blobFound = IP_RedeyeRectFromPoint(blob->GetInfoHeader(), blob->GetBits(), 100, 100, &rect, nullptr, nullptr);
    const long secondWindows = count(u"IP_RedeyeRectFromPoint Stage 2");
    SetTraceSinkForTests(previous);
    g_trace = nullptr;

    EXPECT_EQ(found, 1);
    EXPECT_EQ(firstWindows, 1);
    ASSERT_EQ(blobFound, 1);
    EXPECT_EQ(secondWindows, 1);
    EXPECT_EQ(rect.right - rect.left, 12);
    EXPECT_EQ(rect.bottom - rect.top, 12);
    EXPECT_EQ(rect.left, 100 - 6);
}

TEST(RedEyeTests, answerAsTheirFormulasSay)
{
    EXPECT_DOUBLE_EQ(RedEyeMetric(255, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(RedEyeMetric(90, 90, 90), 0.0);
    EXPECT_NEAR(RedEyeMetric(200, 0, 200), 0.4444444, 1e-6);
    EXPECT_DOUBLE_EQ(RedEyeMetric(0, 0, 0), 0.0);
    struct Dominance
    {
        int r, g, b;
        bool dominant;
    } dominance[] = {{61, 60, 60}, {60, 0, 0}, {200, 200, 0}, {200, 0, 200}, {255, 254, 254}};
    const bool expected[] = {true, false, false, false, true};
    for (size_t i = 0; i < std::size(dominance); ++i)
        EXPECT_EQ(IsRedDominant(dominance[i].r, dominance[i].g, dominance[i].b), expected[i]) << i;
    struct Ellipse
    {
        int column, row, width, height;
        bool inside;
    } ellipses[] = {{0, 0, 10, 10, false}, {5, 5, 10, 10, true}, {0, 5, 10, 10, true}, {0, 4, 10, 10, true},
                    {1, 1, 10, 10, true},  {0, 1, 10, 10, false}, {0, 0, 1, 1, true},  {0, 0, 5, 1, true}};
    for (const Ellipse& e : ellipses)
        EXPECT_EQ(IsInInscribedEllipse(e.column, e.row, e.width, e.height), e.inside)
            << e.column << "," << e.row << " in " << e.width << "x" << e.height;
    EXPECT_TRUE(IsInEllipse(3, 0, 3, 1));
    EXPECT_FALSE(IsInEllipse(3, 0.1, 3, 1));
    EXPECT_DOUBLE_EQ(RedEyeWeightMetric(0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(RedEyeWeightMetric(1, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(RedEyeWeightMetric(0.5, 0.5, 0.5), 0.0);
    double scores[] = {0.2, 0.9, 0.5, 0.9};
    std::qsort(scores, 4, sizeof(double), CompareScoresDescending);
    EXPECT_EQ(std::vector<double>(scores, scores + 4), (std::vector<double>{0.9, 0.9, 0.5, 0.2}));
}

// A 40 × 20 region with two discs of radius 3 at columns 10 and 30, in the
// ring colour, the left one in `left` and the right one in `right`; the mask
// labels both (8-connected).
struct TwoPupils
{
    CDIBPtr picture;
    CConnectedComponents components;
};

void MakeTwoPupils(TwoPupils& two, const BYTE* left, const BYTE* right, int radius = 3)
{
    two.picture = MakeUniform(40, 20, 24, {kRing, kRing, kRing});
    std::vector<INT32> mask(40 * 20, 0);
    for (int row = 0; row < 20; ++row)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 2; ++k)
                if (std::hypot(x - (10 + 20 * k), row - 10) <= radius)
                {
                    std::memcpy(two.picture->GetScanLine(row) + 3 * x, k ? right : left, 3);
                    mask[row * 40 + x] = 1;
                }
    ASSERT_EQ(two.components.SetMask(mask.data(), 40, 20), 1);
    ASSERT_EQ(two.components.Label(TRUE), 1);
}

TEST(RedEyeComponentFlags, treatTheBestAndTheSecondOnlyWithinTwoThirdsOfIt)
{
    // Redness 0.362 on the left; 0.256 (0.708 of it) or 0.217 (0.600) on the right.
    const BYTE second[3] = {45, 45, 200}, third[3] = {53, 53, 200};
    struct Case
    {
        const BYTE* right;
        std::vector<INT32> flags;
    } cases[] = {{kPupil, {1, 1}}, {second, {1, 1}}, {third, {1, 0}}};
    for (const Case& c : cases)
    {
        TwoPupils two;
        MakeTwoPupils(two, kPupil, c.right);
        ASSERT_EQ(two.components.GetComponentCount(), 2);
        double scores[2] = {};
        auto flags = GetComponentFlags(two.picture->GetBits(), two.picture->GetStride(), 40, 20, 24, two.components,
                                       scores);
        ASSERT_TRUE(flags);
        EXPECT_EQ(std::vector<INT32>(flags.get(), flags.get() + 2), c.flags) << scores[1] / scores[0];
        EXPECT_GT(scores[0], 0.3);
    }
    // Pupils under 10 pixels are never treated (radius 1: 5 pixels); of 13 they are.
    TwoPupils small;
    MakeTwoPupils(small, kPupil, kPupil, 1);
    ASSERT_EQ(small.components.GetComponent(1)->pixelCount, 5);
    auto none = GetComponentFlags(small.picture->GetBits(), small.picture->GetStride(), 40, 20, 24, small.components,
                                  nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none[0] + none[1], 0);
    TwoPupils ten;
    MakeTwoPupils(ten, kPupil, kPupil, 2);
    ASSERT_EQ(ten.components.GetComponent(1)->pixelCount, 13);
    auto both = GetComponentFlags(ten.picture->GetBits(), ten.picture->GetStride(), 40, 20, 24, ten.components, nullptr);
    EXPECT_EQ(both[0] + both[1], 2);
    // A 3 × 3 block of 9 pixels is not treated; one pixel more and it is.
    for (int extra = 0; extra <= 1; ++extra)
    {
        CDIBPtr picture = MakeUniform(20, 20, 24, {kRing, kRing, kRing});
        std::vector<INT32> mask(20 * 20, 0);
        for (int row = 9; row <= 11; ++row)
            for (int x = 9; x <= 11 + (row == 10 ? extra : 0); ++x)
            {
                std::memcpy(picture->GetScanLine(row) + 3 * x, kPupil, 3);
                mask[row * 20 + x] = 1;
            }
        CConnectedComponents block;
        ASSERT_EQ(block.SetMask(mask.data(), 20, 20), 1);
        ASSERT_EQ(block.Label(TRUE), 1);
        ASSERT_EQ(block.GetComponent(1)->pixelCount, 9 + extra);
        auto flag = GetComponentFlags(picture->GetBits(), picture->GetStride(), 20, 20, 24, block, nullptr);
        ASSERT_TRUE(flag);
        EXPECT_EQ(flag[0], extra) << 9 + extra << " pixels";
    }
    CConnectedComponents empty;
    std::vector<INT32> zero(16, 0);
    empty.SetMask(zero.data(), 4, 4);
    empty.Label(TRUE);
    EXPECT_FALSE(GetComponentFlags(small.picture->GetBits(), small.picture->GetStride(), 4, 4, 24, empty, nullptr));
}

TEST(ARedEyeCorrection, followsItsStrengthPresetAndCancelRules)
{
    CDIBPtr eye = MakeUniform(60, 60, 24, {90, 120, 170});
    PaintEye(eye, 30, 30, 6);
    const RECT all{0, 0, 60, 60};
    auto corrected = [&](int strength, int preset, COLORREF colour) {
        CDIBPtr out = MakeUniform(60, 60, 24, {1, 2, 3});
        EXPECT_EQ(Correct(eye, out, all, strength, preset, colour), 1) << strength << " " << preset;
        return out;
    };
    EXPECT_TRUE(SamePixels(corrected(0, 0, 0), eye)) << "strength 0 copies the rectangle";
    CDIBPtr fifty = corrected(50, 0, 0);
    EXPECT_FALSE(SamePixels(fifty, eye));
    EXPECT_TRUE(SamePixels(corrected(-1, 0, 0), fifty));
    EXPECT_TRUE(SamePixels(corrected(101, 0, 0), fifty));

    // At full strength the pupil's middle takes the eye colour itself.
    struct Colour
    {
        int preset;
        COLORREF colour;
        BYTE bgr[3];
    } colours[] = {{7, RGB(1, 200, 3), {3, 200, 1}}, {2, RGB(9, 9, 9), {0, 32, 32}}, {1, 0, {48, 32, 16}}};
    for (const Colour& c : colours)
    {
        CDIBPtr full = corrected(100, c.preset, c.colour);
        const BYTE* middle = full->GetScanLine(29) + 3 * 30;
        EXPECT_EQ(std::vector<BYTE>(middle, middle + 3), std::vector<BYTE>(c.bgr, c.bgr + 3)) << "preset " << c.preset;
    }

    // A cancel after the first row leaves only that row written.
    CDIBPtr cancelled = MakeUniform(60, 60, 24, {1, 2, 3});
    int calls = 0;
    EXPECT_EQ(Correct(eye, cancelled, all, 50, 0, 0,
                      [](void* d, int, int) {
                          ++*static_cast<int*>(d);
                          return 0;
                      },
                      &calls),
              0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::memcmp(cancelled->GetScanLine(0), fifty->GetScanLine(0), 180), 0);
    EXPECT_EQ(cancelled->GetScanLine(1)[0], 1);

    // Nothing red in the rectangle, a rectangle outside the picture, another depth.
    CDIBPtr grey = MakeUniform(60, 60, 24, {128, 128, 128});
    CDIBPtr out = Copy(grey);
    EXPECT_EQ(Correct(grey, out, all), 0);
    EXPECT_EQ(CorrectRedEyeInRect(eye->GetInfoHeader(), eye->GetBits(), out->GetInfoHeader(), out->GetBits(),
                                  RECT{0, 0, 61, 60}, 50, 0, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(CorrectRedEyeInRect(eye->GetInfoHeader(), eye->GetBits(), out->GetInfoHeader(), out->GetBits(),
                                  RECT{10, 10, 10, 20}, 50, 0, 0, nullptr, nullptr),
              0)
        << "an empty rectangle";
    CDIBPtr palette = MakePicture(60, 60, 8);
    EXPECT_EQ(CorrectRedEyeInRect(palette->GetInfoHeader(), palette->GetBits(), out->GetInfoHeader(), out->GetBits(),
                                  RECT{0, 0, 60, 60}, 50, 0, 0, nullptr, nullptr),
              0);
}

// Memory running out at any allocation of the correction: it answers 0, no
// exception leaves it and the destination is untouched; with enough memory
// it corrects as usual.
TEST(ARedEyeCorrection, answersZeroWhenMemoryRunsOutAtAnyStep)
{
    CDIBPtr eye = MakeUniform(60, 60, 24, {90, 120, 170});
    PaintEye(eye, 30, 30, 6);
    const RECT all{0, 0, 60, 60};
    CDIBPtr expected = MakeUniform(60, 60, 24, {1, 2, 3});
    ASSERT_EQ(Correct(eye, expected, all), 1);
    const CDIBPtr untouched = MakeUniform(60, 60, 24, {1, 2, 3});
    long failures = 0;
    for (long allowed = 0;; ++allowed)
    {
        ASSERT_LT(allowed, 100000) << "the correction should end once it has the memory it needs";
        CDIBPtr out = MakeUniform(60, 60, 24, {1, 2, 3});
        int result = -1;
        bool threw = false;
        FailAllocationsFrom(allowed);
        try
        {
            result = Correct(eye, out, all);
        }
        catch (...)
        {
            threw = true;
        }
        StopFailingAllocations();
        ASSERT_FALSE(threw) << "allocation " << allowed;
        if (result == 1)
        {
            EXPECT_TRUE(SamePixels(out, expected));
            break;
        }
        ASSERT_EQ(result, 0) << "allocation " << allowed;
        EXPECT_TRUE(SamePixels(out, untouched)) << "allocation " << allowed;
        ++failures;
    }
    EXPECT_GT(failures, 3) << "the correction allocates on its way";
}

TEST(ARedEyeCorrection, ofSixtyFourBitPicturesClearsTheFourthSampleOnlyWhereItTreats)
{
    CDIBPtr eye8 = MakeUniform(60, 60, 24, {90, 120, 170});
    PaintEye(eye8, 30, 30, 6);
    CDIBPtr eye = Widened(eye8, 1234);
    CDIBPtr out = Widened(MakeUniform(60, 60, 24, {0, 0, 0}), 99);
    ASSERT_EQ(Correct(eye, out, RECT{0, 0, 60, 60}), 1);
    int treated = 0, kept = 0;
    for (int row = 0; row < 60; ++row)
        for (int x = 0; x < 60; ++x)
        {
            const WORD* a = reinterpret_cast<const WORD*>(eye->GetScanLine(row)) + 4 * x;
            const WORD* b = reinterpret_cast<const WORD*>(out->GetScanLine(row)) + 4 * x;
            if (std::memcmp(a, b, 6) != 0)
            {
                EXPECT_EQ(b[3], 0);
                ++treated;
            }
            else
            {
                EXPECT_EQ(b[3], 1234);
                ++kept;
            }
        }
    EXPECT_GT(treated, 100);
    EXPECT_GT(kept, 2000);
}

// ---- removal by YIQ threshold ----

CDIBPtr YIQScene(const BYTE* pupil)
{
    CDIBPtr picture = MakeUniform(40, 40, 24, {255, 255, 255});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (std::hypot(x - 20, y - 20) <= 7)
                std::memcpy(picture->GetScanLine(y) + 3 * x, pupil, 3);
    return picture;
}

TEST(ARedEyeRemovalByYIQ, recoloursTheMarkedPixelsWithinTheSampleRange)
{
    // Bytes blue, green, red of the pupil and of its recoloured middle.
    struct Case
    {
        const char* what;
        BYTE pupil[3];
        int method;
        BYTE expected[3];
    } cases[] = {
        {"raised blue stops at 255", {250, 0, 255}, REDEYE_YIQ_RAISE_BLUE, {255, 0, 151}},
        {"blue takes green when that is more", {0, 120, 255}, REDEYE_YIQ_RAISE_BLUE, {120, 120, 99}},
        {"blue and green their lesser", {40, 0, 255}, REDEYE_YIQ_DARKEST_BG, {0, 0, 67}},
        {"raised green stops at 255", {0, 250, 255}, REDEYE_YIQ_RAISE_GREEN, {0, 255, 250}},
        {"grey of 0.8 the lightness", {0, 0, 255}, REDEYE_YIQ_GREY, {102, 102, 102}},
    };
    for (const Case& c : cases)
    {
        CDIBPtr source = YIQScene(c.pupil);
        CDIBPtr out = MakeUniform(40, 40, 24, {1, 1, 1});
        ASSERT_EQ(RemoveRedEyeYIQ(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), 128,
                                  RECT{8, 8, 32, 32}, c.method, 0, nullptr, nullptr),
                  1)
            << c.what;
        const BYTE* middle = out->GetScanLine(20) + 3 * 20;
        EXPECT_EQ(std::vector<BYTE>(middle, middle + 3), std::vector<BYTE>(c.expected, c.expected + 3)) << c.what;
        // Outside the ellipse everything is copied.
        EXPECT_EQ(std::memcmp(out->GetScanLine(2), source->GetScanLine(2), 120), 0) << c.what;
        EXPECT_EQ(std::memcmp(out->GetScanLine(20), source->GetScanLine(20), 3 * 8), 0) << c.what;
    }

    // In 16 bits the steps stay 10 and the sums stop at 65535.
    const BYTE yellow[3] = {0, 250, 255};
    CDIBPtr wide = Widened(YIQScene(yellow), 7);
    for (int row = 0; row < 40; ++row)
        for (int x = 0; x < 40; ++x)
        {
            WORD* p = reinterpret_cast<WORD*>(wide->GetScanLine(row)) + 4 * x;
            if (p[1] == 250 * 257)
                p[1] = 65530;
        }
    CDIBPtr wideOut = Widened(MakeUniform(40, 40, 24, {0, 0, 0}), 0);
    ASSERT_EQ(RemoveRedEyeYIQ(wide->GetInfoHeader(), wide->GetBits(), wideOut->GetInfoHeader(), wideOut->GetBits(), 128,
                              RECT{8, 8, 32, 32}, REDEYE_YIQ_RAISE_GREEN, 0, nullptr, nullptr),
              1);
    const WORD* middle = reinterpret_cast<const WORD*>(wideOut->GetScanLine(20)) + 4 * 20;
    EXPECT_EQ(middle[1], 65535);
    EXPECT_EQ(middle[0], 65530);
    EXPECT_EQ(middle[3], 7);
}

TEST(ARedEyeRemovalByYIQ, refusesBadPicturesAndStopsWhenCancelled)
{
    const BYTE red[3] = {0, 0, 255};
    CDIBPtr source = YIQScene(red);
    CDIBPtr out = MakeUniform(40, 40, 24, {1, 1, 1});
    CDIBPtr other = MakeUniform(30, 40, 24, {1, 1, 1});
    CDIBPtr palette = MakePicture(40, 40, 8);
    const RECT rect{8, 8, 32, 32};
    EXPECT_EQ(RemoveRedEyeYIQ(palette->GetInfoHeader(), palette->GetBits(), out->GetInfoHeader(), out->GetBits(), 128,
                              rect, 0, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(RemoveRedEyeYIQ(source->GetInfoHeader(), source->GetBits(), nullptr, out->GetBits(), 128, rect, 0, 0,
                              nullptr, nullptr),
              0);
    EXPECT_EQ(RemoveRedEyeYIQ(source->GetInfoHeader(), source->GetBits(), other->GetInfoHeader(), other->GetBits(), 128,
                              rect, 0, 0, nullptr, nullptr),
              0);
    int calls = 0;
    EXPECT_EQ(RemoveRedEyeYIQ(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), 128,
                              rect, 0, 0,
                              [](void* d, int, int) {
                                  ++*static_cast<int*>(d);
                                  return 0;
                              },
                              &calls),
              0);
    EXPECT_EQ(calls, 1);
    // A rectangle reaching past the picture is cut to it.
    EXPECT_EQ(RemoveRedEyeYIQ(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), 128,
                              RECT{-20, -20, 60, 60}, 0, 0, nullptr, nullptr),
              1);
}

} // namespace red_eye_test
