#include "Common/imaging/DetailScaler.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Scale.h"

#include "FilterTestImages.h"

#include <cmath>

namespace detail_scaler_test {

using namespace testimages;

namespace
{
CDIBPtr Blank(int width, int height, int bits)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(width, height, bits, 0, nullptr, nullptr, FALSE);
    std::memset(p->GetBits(), 0x5A, p->GetImageSize());
    return p;
}

struct Calls
{
    int largest = 0;
    int total = 0;
    int count = 0;
    int stopAt = -1;
};

int Record(void* data, int done, int total)
{
    auto* c = static_cast<Calls*>(data);
    c->largest = std::max(c->largest, done);
    c->total = total;
    return ++c->count != c->stopAt;
}

int TwoPass(const CDIBPtr& src, const CDIBPtr& dst, double s, int skin = 0, Calls* calls = nullptr)
{
    return IP_ResampleTwoPass(src->GetInfoHeader(), src->GetBits(), dst->GetInfoHeader(), dst->GetBits(), s, skin,
                              calls ? Record : nullptr, calls);
}

bool AllBytes(const CDIBPtr& p, BYTE value)
{
    for (DWORD i = 0; i < p->GetImageSize(); ++i)
        if (p->GetBits()[i] != value)
            return false;
    return true;
}

double MeanAbsoluteDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}
} // namespace

TEST(TheDetailScaler, refusesEqualSizesAndMismatchedDepthsWithoutWriting)
{
    CDIBPtr src = MakePicture(20, 20, 24);
    CDIBPtr same = Blank(20, 20, 24);
    EXPECT_EQ(TwoPass(src, same, 1.0), 0);
    EXPECT_TRUE(AllBytes(same, 0x5A));
    CDIBPtr wide = Blank(30, 30, 64);
    EXPECT_EQ(TwoPass(src, wide, 1.0), 0);
    CDIBPtr grey = MakePicture(20, 20, 8), greyOut = Blank(30, 30, 8);
    EXPECT_EQ(TwoPass(grey, greyOut, 1.0), 0);
    // Below 8 pixels, or a sharpness outside 0 … 1.5: success, nothing written.
    CDIBPtr out = Blank(30, 30, 24);
    EXPECT_EQ(TwoPass(MakePicture(7, 20, 24), out, 1.0), 1);
    EXPECT_TRUE(AllBytes(out, 0x5A));
    EXPECT_EQ(TwoPass(src, out, 1.6), 1);
    EXPECT_TRUE(AllBytes(out, 0x5A));
}

TEST(TheDetailScaler, keepsAUniformPictureUniformThroughEveryPath)
{
    struct Case
    {
        int width, height, bits;
    };
    const Case cases[] = {{45, 37, 24}, {24, 20, 24}, {10, 8, 24}, {17, 30, 24}, {45, 37, 64}, {12, 10, 64}};
    for (const Case& c : cases)
    {
        std::vector<BYTE> pixel = c.bits == 24 ? std::vector<BYTE>{30, 140, 220}
                                               : std::vector<BYTE>{0x10, 0x27, 0x34, 0x12, 0x00, 0xA0, 0, 0};
        CDIBPtr src = MakeUniform(30, 20, c.bits, pixel);
        for (double s : {0.0, 1.0, 1.5})
        {
            CDIBPtr out = Blank(c.width, c.height, c.bits);
            ASSERT_EQ(TwoPass(src, out, s), 1);
            const int bytes = c.bits / 8, colours = c.bits == 24 ? 3 : 6;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(std::memcmp(out->GetScanLine(y) + bytes * x, pixel.data(), colours), 0)
                        << c.width << "x" << c.height << " " << c.bits << " s " << s << " at " << x << "," << y;
        }
    }
}

TEST(TheDetailScaler, runsTheEdgePassOnlyWhenThePictureGrows)
{
    CDIBPtr src = MakePicture(40, 30, 24);
    struct Case
    {
        int width, height;
        bool second;
        int total; // 5 × height for the cubic mode, the height for averaging
    };
    const Case cases[] = {{80, 60, true, 300}, {60, 30, true, 150}, {40, 45, true, 225}, {32, 24, false, 120},
                          {20, 15, false, 15}};
    for (const Case& c : cases)
    {
        Calls calls;
        CDIBPtr out = Blank(c.width, c.height, 24);
        ASSERT_EQ(TwoPass(src, out, 1.0, 0, &calls), 1);
        EXPECT_EQ(calls.total, c.total) << c.width << "x" << c.height;
        // The first pass reports rows below the height; the second pass from 5 × height − 4 × row.
        EXPECT_EQ(calls.largest > c.height, c.second) << c.width << "x" << c.height;
    }
    // A cancel at the first report stops the run, which still answers 1.
    Calls stop;
    stop.stopAt = 1;
    CDIBPtr out = Blank(80, 60, 24);
    EXPECT_EQ(TwoPass(src, out, 1.0, 0, &stop), 1);
    EXPECT_EQ(stop.count, 1);
    EXPECT_EQ(out->GetScanLine(59)[0], 0x5A);
}

TEST(TheDetailScaler, sparesSoftSkinDetailUnderTheSkinGuard)
{
    // Skin colour (220, 170, 140) with a soft texture of ±6 levels: its 3 × 3
    // range lies between the usual threshold 8 and the skin threshold 24.
    CDIBFactoryLock factory;
    CDIBPtr skin = factory->GetDIB(24, 24, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            int d = ((x / 2 + y / 3) % 3 - 1) * 6;
            BYTE* p = skin->GetScanLine(y) + 3 * x;
            p[0] = static_cast<BYTE>(140 + d), p[1] = static_cast<BYTE>(170 + d), p[2] = static_cast<BYTE>(220 + d);
        }
    CDIBPtr firstOnly = Blank(60, 60, 24), guarded = Blank(60, 60, 24), plain = Blank(60, 60, 24);
    ASSERT_EQ(IP_DetailScaler(skin->GetInfoHeader(), skin->GetBits(), firstOnly->GetInfoHeader(), firstOnly->GetBits(),
                              1.0, 0, nullptr, nullptr),
              1);
    ASSERT_EQ(TwoPass(skin, guarded, 1.0, 1), 1);
    ASSERT_EQ(TwoPass(skin, plain, 1.0, 0), 1);
    EXPECT_TRUE(SamePixels(guarded, firstOnly));
    EXPECT_FALSE(SamePixels(plain, firstOnly));
}

TEST(TheDetailScaler, resizesAPhotographLikeImageMagick)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 160, 120);
    ASSERT_FALSE(photo.IsNull());
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 160, 120, TopDownRGB(photo)));
    struct Case
    {
        int width, height;
        const char* filter;
        double limit;
    };
    // Enlarged: the edge pass sharpens edges, so the peer's plain cubic is a looser match.
    const Case cases[] = {{80, 60, "Catrom", 3.0}, {130, 98, "Mitchell", 3.0}, {320, 240, "Mitchell", 4.0}};
    for (const Case& c : cases)
    {
        std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + "!";
        ASSERT_EQ(RunPeer("/usr/bin/convert " + folder.File("in.ppm") + " -filter " + c.filter + " -resize " + size +
                          " -depth 8 " + folder.File("out.ppm")),
                  0);
        int w = 0, h = 0;
        std::vector<BYTE> theirs;
        ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
        CDIBPtr ours;
        ASSERT_EQ(IP_ScaleDIB(photo, ours, c.width, c.height, 7, nullptr, nullptr), 0);
        double mad = MeanAbsoluteDifference(TopDownRGB(ours), theirs);
        std::printf("%dx%d: mean absolute difference from ImageMagick: %.3f\n", c.width, c.height, mad);
        EXPECT_LE(mad, c.limit) << c.width;
    }
}

TEST(TheDetailScaler, servesMethodSevenAndKindSevenAndFailsOnACancel)
{
    CDIBPtr photo = MakePicture(40, 30, 24);
    CDIBPtr target;
    EXPECT_EQ(IP_ScaleDIB(photo, target, 40, 30, 7, nullptr, nullptr), 2); // its own size
    EXPECT_EQ(IP_ScaleDIB(photo, target, 40000, 20000, 7, nullptr, nullptr), 1);
    Calls stop;
    stop.stopAt = 1;
    EXPECT_EQ(IP_ScaleDIB(photo, target, 80, 60, 7, Record, &stop), 2);
    stop.count = 0;
    EXPECT_TRUE(IP_ScaleDIBCopy(photo, 80, 60, 7, Record, &stop).IsNull());
    for (int bits : {24, 64})
    {
        CResample filter;
        CResampleParams params;
        params.newWidth = 70;
        params.newHeight = 50;
        params.kernelKind = 7;
        params.detailStrength = 1.0f;
        CDIBPtr out = filter.Run(MakePicture(40, 30, bits), params);
        ASSERT_FALSE(out.IsNull()) << bits;
        EXPECT_EQ(out->GetBitCount(), bits);
        Calls cancel;
        cancel.stopAt = 1;
        params.progress = Record;
        params.progressData = &cancel;
        EXPECT_TRUE(filter.Run(MakePicture(40, 30, bits), params).IsNull()) << bits << " calls " << cancel.count;
    }
}

TEST(TheHypotenuse, agreesWithTheLibraryAndShortCutsTinyValues)
{
    for (double a : {0.0, 1.0, -3.0, 12.5, 1000.0})
        for (double b : {0.02, 4.0, -7.0, 250.0})
            // The iteration stops once (q / p)² < 0.01: within half a percent.
            EXPECT_NEAR(IP_Hypot(a, b), std::hypot(a, b), 5e-3 * std::hypot(a, b)) << a << " " << b;
    EXPECT_EQ(IP_Hypot(0.005, 0.003), 0.003);
}

} // namespace detail_scaler_test
