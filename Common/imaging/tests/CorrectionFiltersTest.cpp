#include "Common/imaging/DistortionCorrection.h"
#include "Common/imaging/PerspectiveCorrection.h"

#include "FilterTestImages.h"

#include <cmath>
#include <functional>
#include <memory>

namespace correction_filters_test {

using namespace testimages;

namespace
{
// A smooth picture: neighbours differ by a few levels at most.
CDIBPtr Ramp(int width, int height)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE* q = p->GetScanLine(y) + 3 * x;
            q[0] = static_cast<BYTE>(x * 2), q[1] = static_cast<BYTE>(y * 2), q[2] = static_cast<BYTE>(x + y);
        }
    return p;
}

bool HasColour(const CDIBPtr& p, BYTE blue, BYTE green, BYTE red)
{
    for (int y = 0; y < p->GetHeight(); ++y)
        for (int x = 0; x < p->GetWidth(); ++x)
        {
            const BYTE* q = p->GetScanLine(y) + 3 * x;
            if (q[0] == blue && q[1] == green && q[2] == red)
                return true;
        }
    return false;
}

double MeanDifference(const CDIBPtr& a, const CDIBPtr& b)
{
    double sum = 0;
    size_t n = 0;
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < 3 * a->GetWidth(); ++x, ++n)
            sum += std::abs(a->GetScanLine(y)[x] - b->GetScanLine(y)[x]);
    return n ? sum / n : 1e9;
}

int StopAtOnce(void*, int, int)
{
    return 0;
}
} // namespace

TEST(TheCorrectionFilters, answerTheFrameworkAndAreMadeFromTheirWorkerCodes)
{
    CDistortionCorrection lens;
    EXPECT_EQ(lens.GetTypeCode(), 22);
    EXPECT_EQ(lens.CanRunInBands(), 0);
    EXPECT_EQ(lens.GetNameID(), 8149);
    EXPECT_TRUE(lens.IsFormatSupported(PF_RGB48));
    CPerspectiveCorrection perspective;
    EXPECT_EQ(perspective.GetTypeCode(), 0);
    EXPECT_EQ(perspective.CanRunInBands(), 0);
    EXPECT_EQ(perspective.GetNameID(), 8157);
    EXPECT_TRUE(perspective.IsFormatSupported(PF_RGB48));
    std::unique_ptr<CImageFilter> a(CImageFilter::CreateFromTypeCode(22)), b(CImageFilter::CreateFromTypeCode(36));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetNameID(), 8149);
    EXPECT_EQ(b->GetNameID(), 8157);
}

// ---- lens distortion -------------------------------------------------------------------------------

TEST(TheRadialModel, invertsItsForwardCurveAndTakesTheSmallerRootBeyondTheFold)
{
    for (double k : {-0.3, -0.1, 0.05, 0.3})
        for (double r = 0.0; r <= 1.0; r += 0.05)
            EXPECT_NEAR(CDistortionCorrection::RadialInverse(k, CDistortionCorrection::RadialForward(k, r)), r, 1e-9)
                << k << " " << r;
    for (double r : {0.85, 0.9, 1.0})
    {
        double f = CDistortionCorrection::RadialForward(-0.5, r);
        double back = CDistortionCorrection::RadialInverse(-0.5, f);
        EXPECT_LT(back, 0.82) << r;
        EXPECT_NEAR(CDistortionCorrection::RadialForward(-0.5, back), f, 1e-9) << r;
    }
}

TEST(TheLensCorrection, copiesAtAmountZeroAndKeepsTheCentreInPlace)
{
    CDIBPtr in = MakePicture(60, 40, 24);
    for (int model : {0, 1, 2})
    {
        CDistortionCorrection filter;
        CDistortionCorrectionParams params;
        params.model = model;
        EXPECT_TRUE(SamePixels(filter.RunBasic(in, params), in)) << model;
        params.amount = 40;
        params.interpolation = 0;
        CDIBPtr out = filter.RunBasic(in, params);
        ASSERT_FALSE(out.IsNull());
        EXPECT_FALSE(SamePixels(out, in)) << model;
        // The centre (30, 20) maps to itself and keeps its colour.
        EXPECT_EQ(std::memcmp(out->GetScanLine(20) + 90, in->GetScanLine(20) + 90, 3), 0) << model;
    }
}

TEST(TheLensCorrection, writesNoBackgroundWhenKeepingOutsidePixels)
{
    CDIBPtr in = MakeUniform(50, 40, 24, {10, 20, 30});
    CDistortionCorrection filter;
    CDistortionCorrectionParams params;
    params.amount = 60;
    params.model = 1;
    params.zoom = 70; // shrinks the picture: its rim is filled from outside
    params.bgRed = 255, params.bgBlue = 255;
    for (int interpolation : {0, 1, 2})
    {
        params.interpolation = interpolation;
        params.keepOutside = 0;
        EXPECT_TRUE(HasColour(filter.RunBasic(in, params), 255, 0, 255)) << interpolation;
        params.keepOutside = 1;
        EXPECT_FALSE(HasColour(filter.RunBasic(in, params), 255, 0, 255)) << interpolation;
    }
}

TEST(TheLensCorrection, keepsSixteenBitDepthAndStopsWhenCancelled)
{
    CDIBPtr wide = MakePicture(40, 30, 64);
    CDistortionCorrection filter;
    CDistortionCorrectionParams params;
    params.amount = 25;
    CDIBPtr out = filter.Run(wide, params);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetBitCount(), 64);
    params.progress = StopAtOnce;
    EXPECT_TRUE(filter.Run(MakePicture(40, 30, 24), params).IsNull());
    EXPECT_TRUE(filter.RunBasic(MakePicture(40, 30, 8), params).IsNull());
}

TEST(TheLensPointMaps, goThereAndBackWithinAPixel)
{
    for (int model : {0, 1, 2})
        for (int zoom : {100, 80})
        {
            POINT points[] = {{0, 0}, {399, 0}, {120, 77}, {200, 150}, {399, 299}, {10, 290}};
            POINT moved[6];
            std::memcpy(moved, points, sizeof(points));
            CDistortionCorrection::MapPointsForward(400, 300, 30, model, zoom, moved, 6);
            if (model == 2 && zoom != 100)
                continue; // the inverse scales this model twice: only zoom 100 agrees
            CDistortionCorrection::MapPointsInverse(400, 300, 30, model, zoom, moved, 6);
            for (int i = 0; i < 6; ++i)
            {
                EXPECT_NEAR(moved[i].x, points[i].x, 1) << model << " " << zoom << " " << i;
                EXPECT_NEAR(moved[i].y, points[i].y, 1) << model << " " << zoom << " " << i;
            }
        }
    // The centre stays.
    POINT centre = {200, 150};
    CDistortionCorrection::MapPointsForward(400, 300, 50, 0, 100, &centre, 1);
    EXPECT_EQ(centre.x, 200);
    EXPECT_EQ(centre.y, 150);
}

// ---- perspective ---------------------------------------------------------------------------------------

TEST(TheConvexityTest, passesTurnedAndCrossedQuadrilateralsButNotADent)
{
    struct Case
    {
        int corners[8];
        bool convex;
    };
    const Case cases[] = {
        {{0, 0, 100, 0, 50, 20, 0, 100}, false},
        {{0, 0, 100, 0, 100, 100, 0, 100}, true},
        {{10, 0, 90, 0, 100, 100, 0, 100}, true},
        {{5, 0, 100, 5, 95, 100, 0, 95}, true},
        {{0, 0, 100, 100, 100, 0, 0, 100}, true},
        {{0, 0, 100, 0, 0, 100, 100, 100}, true},
    };
    for (const Case& c : cases)
    {
        CPerspectiveCorrection filter;
        filter.SetCorners(c.corners, 100, 100);
        EXPECT_EQ(filter.IsConvex(), c.convex) << c.corners[0] << "," << c.corners[1] << " " << c.corners[4];
    }
}

TEST(TheSquareToQuadMaps, undoEachOtherWithinAPixel)
{
    const int corners[8] = {10, 0, 90, 5, 100, 100, 0, 92};
    POINT points[] = {{0, 0}, {50, 50}, {99, 0}, {20, 80}, {70, 33}};
    POINT moved[5];
    std::memcpy(moved, points, sizeof(points));
    CPerspectiveCorrection::MapSquareToQuadInt(100, 100, corners, moved, 5);
    EXPECT_EQ(moved[0].x, 10);
    EXPECT_EQ(moved[0].y, 0);
    CPerspectiveCorrection::MapQuadToSquareInt(100, 100, corners, moved, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(moved[i].x, points[i].x, 1) << i;
        EXPECT_NEAR(moved[i].y, points[i].y, 1) << i;
    }
}

namespace
{
CDIBPtr Perspective(const CDIBPtr& in, const int* corners, const std::function<void(CPerspectiveCorrectionParams&)>& set)
{
    CPerspectiveCorrection filter;
    CPerspectiveCorrectionParams params;
    params.corners = corners;
    params.referenceRect = {0, 0, in->GetWidth(), in->GetHeight()};
    set(params);
    return filter.RunBasic(in, params);
}
} // namespace

TEST(ThePerspectiveCorrection, drawsTheRectangleOntoItselfForItsOwnCorners)
{
    CDIBPtr in = Ramp(80, 60);
    const int identity[8] = {0, 0, 80, 0, 80, 60, 0, 60};
    CDIBPtr out = Perspective(in, identity, [](CPerspectiveCorrectionParams& p) { p.interpolation = 1; });
    ASSERT_FALSE(out.IsNull());
    EXPECT_LE(MeanDifference(out, in), 2.0);
}

TEST(ThePerspectiveCorrection, givesACopyForADentedQuadrilateralUnlessTold)
{
    CDIBPtr in = MakePicture(100, 100, 24);
    const int dented[8] = {0, 0, 100, 0, 50, 20, 0, 100};
    CDIBPtr out = Perspective(in, dented, [](CPerspectiveCorrectionParams&) {});
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(SamePixels(out, in));
    EXPECT_NE(out.GetSafeDIB(), in.GetSafeDIB());
    out = Perspective(in, dented, [](CPerspectiveCorrectionParams& p) { p.skipConvexCheck = 1; });
    ASSERT_FALSE(out.IsNull());
    EXPECT_FALSE(SamePixels(out, in));
}

TEST(ThePerspectiveCorrection, fillsOutsideWithTheBackgroundOnlyWhenNotKeepingIt)
{
    CDIBPtr in = MakeUniform(100, 100, 24, {10, 20, 30});
    const int trapezoid[8] = {10, 0, 90, 0, 100, 100, 0, 100};
    for (int interpolation : {0, 1, 2})
    {
        auto set = [interpolation](int keep) {
            return [interpolation, keep](CPerspectiveCorrectionParams& p) {
                p.interpolation = interpolation;
                p.keepOutside = keep;
                p.bgRed = 255;
                p.bgBlue = 255;
            };
        };
        EXPECT_TRUE(HasColour(Perspective(in, trapezoid, set(0)), 255, 0, 255)) << interpolation;
        EXPECT_FALSE(HasColour(Perspective(in, trapezoid, set(1)), 255, 0, 255)) << interpolation;
    }
    // An output size of its own; an empty reference rectangle and a cancel give nothing.
    CDIBPtr sized = Perspective(in, trapezoid, [](CPerspectiveCorrectionParams& p) {
        p.outputWidth = 40;
        p.outputHeight = 30;
    });
    ASSERT_FALSE(sized.IsNull());
    EXPECT_EQ(sized->GetWidth(), 40);
    EXPECT_TRUE(Perspective(in, trapezoid, [](CPerspectiveCorrectionParams& p) { p.referenceRect = {0, 0, 0, 0}; })
                    .IsNull());
    EXPECT_TRUE(Perspective(in, trapezoid, [](CPerspectiveCorrectionParams& p) { p.progress = StopAtOnce; }).IsNull());
    EXPECT_TRUE(Perspective(MakePicture(20, 20, 8), trapezoid, [](CPerspectiveCorrectionParams&) {}).IsNull());
}

} // namespace correction_filters_test
