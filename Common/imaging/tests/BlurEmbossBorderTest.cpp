#include "Common/imaging/Border.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/KernelThreads.h"

#include "FilterTestImages.h"

#include <cmath>

namespace blur_emboss_border_test {

using namespace testimages;

namespace
{
CDIBPtr Grey(int w, int h, BYTE value)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetGreyDIB(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        std::memset(p->GetScanLine(y), value, w);
    return p;
}

CDIBPtr Blur(const CDIBPtr& in, int radius, int fastMode = 1)
{
    CGaussianBlurParams blur;
    blur.radius = radius;
    blur.fastMode = fastMode;
    return CGaussianBlur().Run(in, blur);
}

BYTE At(const CDIBPtr& p, int x, int row, int c = 0)
{
    return p->GetScanLine(row)[x * (p->GetBitCount() / 8) + c];
}

bool AllBytes(const CDIBPtr& p, BYTE value)
{
    for (int y = 0; y < p->GetHeight(); ++y)
        for (int x = 0; x < p->GetWidth() * (p->GetBitCount() / 8); ++x)
            if (p->GetScanLine(y)[x] != value)
                return false;
    return true;
}
} // namespace

TEST(AGaussianBlur, choosesItsMethodByRadiusDepthAndSize)
{
    struct Case
    {
        int radius, fast, bits, w, h;
        bool box;
    } cases[] = {
        {7, 1, 24, 50, 50, false},  {8, 1, 24, 50, 50, true},   {8, 0, 24, 50, 50, false},
        {248, 0, 24, 50, 50, false}, {249, 0, 24, 50, 50, true}, {46, 0, 16, 50, 50, true},
        {46, 0, 64, 50, 50, true},  {45, 0, 64, 50, 50, false}, {46, 0, 24, 50, 50, false},
        {10, 1, 24, 4, 50, false},  {10, 1, 24, 5, 4, false},   {10, 1, 24, 5, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGaussianBlur::ChoosesBoxMethod(c.radius, c.fast, c.bits, c.w, c.h), c.box)
            << c.radius << " " << c.fast << " " << c.bits << " " << c.w << "x" << c.h;
}

TEST(AGaussianBlur, spreadsADotByTheSquaredTriangle)
{
    // Weights 1, 4, 9, 4, 1 (total 19): 255·9/19 = 120 across, 120·9/19 = 56 down.
    CDIBPtr dot = Grey(9, 9, 0);
    dot->GetScanLine(4)[4] = 255;
    CDIBPtr out = Blur(dot, 2);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(At(out, 4, 4), 56);
    EXPECT_EQ(At(out, 5, 4), 255 * 4 / 19 * 9 / 19);
    EXPECT_EQ(At(out, 4, 5), 255 * 9 / 19 * 4 / 19);
    EXPECT_EQ(At(out, 3, 4), At(out, 5, 4));
    EXPECT_EQ(At(out, 7, 4), 0) << "beyond the radius";
}

TEST(AGaussianBlur, clipsItsKernelAtTheEdgesOfASmallPicture)
{
    // 4 × 4, radius 10: the box averages are off (width below 5). A lit left
    // column: at x = 0 the taps weigh 121, 100, 81, 64.
    CDIBPtr p = Grey(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        p->GetScanLine(y)[0] = 255;
    CDIBPtr out = Blur(p, 10);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(At(out, 0, y), 255 * 121 / 366);
        EXPECT_EQ(At(out, 3, y), 255 * 64 / 366);
    }
}

TEST(AGaussianBlur, keepsFlatPicturesFlatInEveryDepthAndMethod)
{
    struct Case
    {
        int bits;
        BOOL grey16;
        int radius;
    } cases[] = {{8, FALSE, 3}, {8, FALSE, 30}, {24, FALSE, 3}, {24, FALSE, 300},
                 {16, TRUE, 5}, {16, TRUE, 60}, {64, FALSE, 2}, {64, FALSE, 50}};
    for (const Case& c : cases)
    {
        CDIBFactoryLock factory;
        CDIBPtr p = factory->GetDIB(23, 17, c.bits, c.bits == 8 ? 256 : 0, nullptr, nullptr, c.grey16);
        std::memset(p->GetBits(), 0x77, p->GetImageSize());
        CDIBPtr out = Blur(p, c.radius);
        ASSERT_FALSE(out.IsNull()) << c.bits << " " << c.radius;
        EXPECT_TRUE(AllBytes(out, 0x77)) << c.bits << " " << c.radius;
    }
}

TEST(AGaussianBlur, carriesTheFourthSampleOfDeepPixels)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(10, 10, 64, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            WORD* px = reinterpret_cast<WORD*>(p->GetScanLine(y)) + 4 * x;
            px[0] = px[1] = px[2] = static_cast<WORD>(x * 6000);
            px[3] = static_cast<WORD>(y * 1000 + x);
        }
    CDIBPtr out = Blur(p, 2);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(reinterpret_cast<WORD*>(out->GetScanLine(y))[4 * x + 3], y * 1000 + x);
    EXPECT_GT(reinterpret_cast<WORD*>(out->GetScanLine(5))[0], 0) << "the dark edge takes light";
}

TEST(AGaussianBlur, refusesRadiiItsMethodsCannotTake)
{
    CDIBPtr p = MakePicture(12, 12, 24);
    EXPECT_TRUE(Blur(p, 0, 0).IsNull()) << "radius 0 by the kernel";
    EXPECT_TRUE(Blur(MakePicture(5, 3, 24), 300).IsNull()) << "too low for boxes, too wide for the kernel";
    EXPECT_FALSE(Blur(MakePicture(6, 6, 24), 100).IsNull()) << "lowered to the smaller side";
    EXPECT_FALSE(Blur(MakePicture(6, 6, 24), 3, 0).IsNull()) << "the kernel takes small radii";
}

TEST(AGaussianBlur, givesTheSameBytesWhateverTheThreadCountAndStopsWhenAsked)
{
    CDIBPtr p = MakePicture(61, 47, 24);
    for (int radius : {3, 20})
    {
        IP_SetKernelThreads(1);
        CDIBPtr one = Blur(p, radius);
        IP_SetKernelThreads(4);
        CDIBPtr four = Blur(p, radius);
        IP_SetKernelThreads(0);
        ASSERT_FALSE(one.IsNull());
        EXPECT_TRUE(SamePixels(one, four)) << radius;
    }
    CGaussianBlurParams blur;
    blur.radius = 4;
    blur.progress = [](void*, int, int) { return 0; };
    EXPECT_TRUE(CGaussianBlur().Run(p, blur).IsNull());
}

TEST(AnEmboss, lightsFlatPicturesAndBordersAtTheLightsHeight)
{
    CEmbossParams emboss;
    CDIBPtr out = CEmboss().Run(Grey(8, 8, 90), emboss);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(AllBytes(out, 66)) << "trunc(255.9 sin 15°)";
    out = CEmboss().Run(Grey(8, 2, 90), emboss);
    EXPECT_TRUE(AllBytes(out, 66)) << "two rows are both border rows";
    emboss.depth = 0;
    EXPECT_TRUE(CEmboss().Run(Grey(8, 8, 90), emboss).IsNull());
}

TEST(AnEmboss, shadesAnEdgeByWhereTheLightComesFrom)
{
    // Dark left half, bright right half; at the edge Nx = −765, Ny = 0, Nz = 102.
    CDIBPtr p = Grey(6, 5, 0);
    for (int y = 0; y < 5; ++y)
        std::memset(p->GetScanLine(y) + 3, 255, 3);
    struct Case
    {
        int azimuth;
        BYTE edge;
    } cases[] = {{0, 0}, {180, 253}};
    for (const Case& c : cases)
    {
        CEmbossParams emboss;
        emboss.azimuth = c.azimuth;
        CDIBPtr out = CEmboss().Run(p, emboss);
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(At(out, 2, 2), c.edge) << c.azimuth;
        EXPECT_EQ(At(out, 3, 2), c.edge) << c.azimuth;
        EXPECT_EQ(At(out, 1, 2), 66) << "flat";
    }
}

TEST(AnEmboss, turnsColourBackOnlyWhenAsked)
{
    CDIBPtr p = MakePicture(30, 30, 24);
    CEmbossParams emboss;
    EXPECT_EQ(CEmboss().Run(p, emboss)->GetBitCount(), 24);
    emboss.restoreFormat = 0;
    EXPECT_EQ(CEmboss().Run(p, emboss)->GetPixelFormat(), PF_GREY8);
    CDIBPtr tall = MakePicture(40, 300, 24);
    emboss.allowBands = 0;
    CDIBPtr whole = CEmboss().Run(tall, emboss);
    emboss.allowBands = 1;
    CDIBPtr banded = CEmboss().Run(tall, emboss);
    EXPECT_TRUE(SamePixels(whole, banded));
}

namespace
{
CBorderParams Record(int mode, int margin)
{
    CBorderParams b;
    b.borderMode = mode;
    b.backgroundColor = RGB(40, 80, 160);
    b.marginTop = b.marginBottom = b.marginLeft = b.marginRight = margin;
    b.bevelSize = 180;
    b.bevelStrength = 20;
    b.angle = 225;
    b.shadowDistance = 0.3;
    b.shadowOpacity = 60;
    b.shadowBlur = 30;
    return b;
}
} // namespace

TEST(ABorder, leavesThePictureAsItIsWithoutMarginsModeOrRim)
{
    CDIBPtr p = MakePicture(40, 30, 24);
    CBorderParams b = Record(0, 0);
    b.fullWidth = 40;
    b.fullHeight = 30;
    CDIBPtr out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(SamePixels(out, p));
    b.marginLeft = -300;
    b.marginRight = 100;
    out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetWidth(), 40 + CBorder::MarginPixels(40, 30, 100)) << "a negative margin adds nothing";
    EXPECT_EQ(At(out, 0, 0, 0), At(p, 0, 0, 0)) << "nor moves the picture";
}

TEST(ABorder, measuresMarginsAndRadiiFromThePicture)
{
    CBorderParams b = Record(2, 285);
    b.fullWidth = 170;
    b.fullHeight = 24;
    EXPECT_EQ(CBorder::MarginPixels(510, 72, 285), 27);
    EXPECT_EQ(CBorder::BevelRadius(b, 510, 72), 12);
    EXPECT_EQ(CBorder::RimRadius(b, 510, 72), 0);
    b.bevelSize = 0;
    EXPECT_EQ(CBorder::BevelRadius(b, 510, 72), 1) << "at least 1";
    b.bevelSize = 100000;
    b.fullWidth = b.fullHeight = 5000;
    EXPECT_EQ(CBorder::BevelRadius(b, 5000, 5000), 248) << "at most 248";
    b.edgeType = 1;
    EXPECT_TRUE(CBorder().Run(MakePicture(10, 10, 24), b).IsNull()) << "no edge picture";
}

TEST(ABorder, bevelsThePictureOnItsColour)
{
    CDIBPtr p = MakeUniform(120, 60, 24, {200, 200, 200});
    CBorderParams b = Record(2, 285);
    b.fullWidth = 120;
    b.fullHeight = 60;
    CDIBPtr out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    const int m = CBorder::MarginPixels(120, 60, 285);
    EXPECT_EQ(out->GetWidth(), 120 + 2 * m);
    EXPECT_EQ(out->GetHeight(), 60 + 2 * m);
    // The backdrop keeps its colour in the corner; the middle is the picture.
    EXPECT_EQ(At(out, 0, 0, 2), 40);
    EXPECT_EQ(At(out, 0, 0, 0), 160);
    const int cx = m + 60, row = m + 30;
    EXPECT_EQ(At(out, cx, row, 0), 200);
    // The rim is tinted: bluer than red somewhere on the picture's edge.
    bool tinted = false;
    for (int x = m; x < m + 120; ++x)
        tinted = tinted || At(out, x, m + 1, 0) > At(out, x, m + 1, 2) + 10;
    EXPECT_TRUE(tinted);
}

TEST(ABorder, dropsAShadowAwayFromTheLight)
{
    CDIBPtr p = MakeUniform(60, 60, 24, {255, 255, 255});
    CBorderParams b = Record(1, 400);
    b.fullWidth = b.fullHeight = 60;
    b.backgroundColor = RGB(255, 255, 255);
    b.shadowOpacity = 100;
    b.shadowDistance = 1.0;
    b.angle = 90;
    CDIBPtr out = CBorder().Run(p, b);
    ASSERT_FALSE(out.IsNull());
    // Angle 90: θ = 0, the shadow moves d = 6 pixels down the rows (trunc(d cos θ)).
    const int m = CBorder::MarginPixels(60, 60, 400);
    int darkest = 255;
    for (int x = 0; x < out->GetWidth(); ++x)
    {
        const int top = out->GetHeight() - 1 - (m + 60 + 3); // just under the picture
        darkest = std::min<int>(darkest, At(out, x, top, 0));
    }
    EXPECT_LT(darkest, 200);
}

} // namespace blur_emboss_border_test
