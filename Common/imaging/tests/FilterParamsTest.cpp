#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace filter_params_test {

namespace
{
int NoProgress(void*, int, int)
{
    return 1;
}

std::vector<std::function<std::unique_ptr<CFilterParams>()>> AllRecordClasses()
{
    return {
        [] { return std::unique_ptr<CFilterParams>(new CRadialWavesParams); },
        [] { return std::unique_ptr<CFilterParams>(new COldParams); },
        [] { return std::unique_ptr<CFilterParams>(new CRadialBlurParams); },
        [] { return std::unique_ptr<CFilterParams>(new CZoomBlurParams); },
        [] { return std::unique_ptr<CFilterParams>(new CVignetteParams); },
        [] { return std::unique_ptr<CFilterParams>(new CDauberParams); },
        [] { return std::unique_ptr<CFilterParams>(new CCloudParams); },
        [] { return std::unique_ptr<CFilterParams>(new CWavesParams); },
        [] { return std::unique_ptr<CFilterParams>(new CLinearBlurParams); },
        [] { return std::unique_ptr<CFilterParams>(new CShearParams); },
        [] { return std::unique_ptr<CFilterParams>(new CBulgeParams); },
        [] { return std::unique_ptr<CFilterParams>(new CWaterDropsParams); },
        [] { return std::unique_ptr<CFilterParams>(new CWeaveParams); },
        [] { return std::unique_ptr<CFilterParams>(new CStainedGlassParams); },
        [] { return std::unique_ptr<CFilterParams>(new CThresholdParams); },
        [] { return std::unique_ptr<CFilterParams>(new CUnsharpMaskParams); },
        [] { return std::unique_ptr<CFilterParams>(new CRainParams); },
        [] { return std::unique_ptr<CFilterParams>(new CShiftParams); },
        [] { return std::unique_ptr<CFilterParams>(new COutlineParams); },
        [] { return std::unique_ptr<CFilterParams>(new CPixelateParams); },
        [] { return std::unique_ptr<CFilterParams>(new CGlowingEdgesParams); },
        [] { return std::unique_ptr<CFilterParams>(new CRippleParams); },
        [] { return std::unique_ptr<CFilterParams>(new CInpaintParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSkeletonizeParams); },
        [] { return std::unique_ptr<CFilterParams>(new CHybridMedianNoiseRemovalParams); },
        [] { return std::unique_ptr<CFilterParams>(new CHybridMedianNoiseRemovalForRawProcessorParams); },
        [] { return std::unique_ptr<CFilterParams>(new CPyramidNoiseRemovalParams); },
        [] { return std::unique_ptr<CFilterParams>(new CContoursParams); },
        [] { return std::unique_ptr<CFilterParams>(new CFurryEdgesParams); },
        [] { return std::unique_ptr<CFilterParams>(new CGraniteParams); },
        [] { return std::unique_ptr<CFilterParams>(new CHSLParams); },
        [] { return std::unique_ptr<CFilterParams>(new CConvolveParams); },
        [] { return std::unique_ptr<CFilterParams>(new CScatteredTilesParams); },
        [] { return std::unique_ptr<CFilterParams>(new CBlindsParams); },
        [] { return std::unique_ptr<CFilterParams>(new COilPaintParams); },
        [] { return std::unique_ptr<CFilterParams>(new CMirrorParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSunspotParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSolarizeParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSwirlParams); },
        [] { return std::unique_ptr<CFilterParams>(new CBathroomWindowParams); },
        [] { return std::unique_ptr<CFilterParams>(new CPixelExplosionParams); },
        [] { return std::unique_ptr<CFilterParams>(new CPosterizeParams); },
        [] { return std::unique_ptr<CFilterParams>(new CColoredEdgesParams); },
        [] { return std::unique_ptr<CFilterParams>(new CWindParams); },
        [] { return std::unique_ptr<CFilterParams>(new CWaterParams); },
        [] { return std::unique_ptr<CFilterParams>(new CDropShadowParams); },
        [] { return std::unique_ptr<CFilterParams>(new CColorSwapParams); },
        [] { return std::unique_ptr<CFilterParams>(new CColorizeParams); },
        [] { return std::unique_ptr<CFilterParams>(new CEmbossParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSheetMetalParams); },
        [] { return std::unique_ptr<CFilterParams>(new CResampleParams); },
        [] { return std::unique_ptr<CFilterParams>(new CGaussianBlurParams); },
        [] { return std::unique_ptr<CFilterParams>(new CDemosaikParams); },
        [] { return std::unique_ptr<CFilterParams>(new CFreeAngleCropParams); },
        [] { return std::unique_ptr<CFilterParams>(new CDistortionCorrectionParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSaturationParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSpreadParams); },
        [] { return std::unique_ptr<CFilterParams>(new CAddNoiseParams); },
        [] { return std::unique_ptr<CFilterParams>(new CGammaParams); },
        [] { return std::unique_ptr<CFilterParams>(new CChannelMixerParams); },
        [] { return std::unique_ptr<CFilterParams>(new CDiffuseGlowParams); },
        [] { return std::unique_ptr<CFilterParams>(new CVibranceParams); },
        [] { return std::unique_ptr<CFilterParams>(new CAutoColorParams); },
        [] { return std::unique_ptr<CFilterParams>(new CRGBParams); },
        [] { return std::unique_ptr<CFilterParams>(new CCurvesParams); },
        [] { return std::unique_ptr<CFilterParams>(new CTopographyParams); },
        [] { return std::unique_ptr<CFilterParams>(new CBorderParams); },
        [] { return std::unique_ptr<CFilterParams>(new CSobelParams); },
        [] { return std::unique_ptr<CFilterParams>(new CCrayonDrawingParams); },
        [] { return std::unique_ptr<CFilterParams>(new CNegativeParams); },
        [] { return std::unique_ptr<CFilterParams>(new CPencilParams); },
        [] { return std::unique_ptr<CFilterParams>(new CCrosshatchParams); },
        [] { return std::unique_ptr<CFilterParams>(new CEdgeDetectParams); }
    };
}

std::u16string KernelName(const ConvolutionKernel& k)
{
    return std::u16string(k.name);
}
} // namespace

TEST(AFilterRecord, comparesOnlyTheBasePartOfTheSameClass)
{
    CSobelParams sobel;
    CNegativeParams negative;
    EXPECT_FALSE(sobel.IsEqual(&negative));
    EXPECT_FALSE(negative.IsEqual(&sobel));
    EXPECT_FALSE(sobel.IsEqual(nullptr));
    CSobelParams other;
    EXPECT_TRUE(sobel.IsEqual(&other));

    CSwirlParams a, b;
    b.radius = 1500;
    b.power = 0;
    EXPECT_TRUE(a.IsEqual(&b)); // the class's own fields are not compared
}

TEST(AFilterRecord, differsInEveryBaseField)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(2, 2, 24, 0, nullptr, nullptr, FALSE);
    int data = 0;
    struct Case
    {
        const char* field;
        std::function<void(CFilterParams&)> change;
    };
    const Case cases[] = {
        {"allowBands", [](CFilterParams& p) { p.allowBands = 0; }},
        {"allowConvert", [](CFilterParams& p) { p.allowConvert = 0; }},
        {"dest", [&](CFilterParams& p) { p.dest = picture; }},
        {"firstRow", [](CFilterParams& p) { p.firstRow = 3; }},
        {"lastRow", [](CFilterParams& p) { p.lastRow = 4; }},
        {"progress", [](CFilterParams& p) { p.progress = NoProgress; }},
        {"progressData", [&](CFilterParams& p) { p.progressData = &data; }},
        {"progressStart", [](CFilterParams& p) { p.progressStart = -0.0; }}, // bitwise, not by value
        {"progressEnd", [](CFilterParams& p) { p.progressEnd = 0.5; }},
        {"extra1", [](CFilterParams& p) { p.extra1 = 1; }},
        {"extra2", [](CFilterParams& p) { p.extra2 = 1; }},
    };
    for (const auto& c : cases)
    {
        CThresholdParams a, b;
        c.change(b);
        EXPECT_FALSE(a.IsEqual(&b)) << c.field;
        EXPECT_FALSE(b.IsEqual(&a)) << c.field;
        c.change(a);
        EXPECT_TRUE(a.IsEqual(&b)) << c.field;
    }
    // Two handles of one picture compare equal.
    CThresholdParams a, b;
    a.dest = picture;
    b.dest = CDIBPtr(picture);
    EXPECT_TRUE(a.IsEqual(&b));
}

TEST(AFilterRecord, clonesEveryClassIntoItsOwnClass)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(2, 2, 24, 0, nullptr, nullptr, FALSE);
    for (const auto& make : AllRecordClasses())
    {
        std::unique_ptr<CFilterParams> record = make();
        record->dest = picture;
        record->extra2 = 7;
        record->progressStart = 0.25;
        const LONG before = picture.GetRefCount();
        std::unique_ptr<CFilterParams> clone(record->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(typeid(*clone), typeid(*record)) << typeid(*record).name();
        EXPECT_TRUE(clone->IsEqual(record.get())) << typeid(*record).name();
        EXPECT_EQ(picture.GetRefCount(), before + 1) << typeid(*record).name();
        record.reset(); // the clone outlives its source
        EXPECT_TRUE(clone->dest == picture);
        EXPECT_EQ(clone->extra2, 7);
    }
}

TEST(AFilterRecord, carriesTheDefaultsOfItsClass)
{
    CFilterParams* base = new CNegativeParams;
    EXPECT_EQ(base->allowBands, 1);
    EXPECT_EQ(base->allowConvert, 1);
    EXPECT_TRUE(base->dest.IsNull());
    EXPECT_EQ(base->progress, nullptr);
    EXPECT_EQ(base->progressStart, 0.0);
    EXPECT_EQ(base->progressEnd, 1.0);
    delete base; // through the base

    CSwirlParams swirl;
    EXPECT_EQ(swirl.centerX, 500);
    EXPECT_EQ(swirl.radius, 600);
    EXPECT_EQ(swirl.twist, 100);
    EXPECT_EQ(swirl.power, 6);
    EXPECT_EQ(CRainParams().rainColor, 0xC8C8C8);
    EXPECT_EQ(CCloudParams().colour, 0xFFFFFF);
    EXPECT_EQ(CCloudParams().sharpness, 99.0);
    EXPECT_EQ(CResampleParams().kernelKind, 5);
    EXPECT_EQ(CResampleParams().allowVectorPath, 1);
    EXPECT_EQ(CSolarizeParams().threshold, 180);
    EXPECT_EQ(CColorizeParams().saturation, 24);
    EXPECT_EQ(COilPaintParams().radius, 2);
    EXPECT_EQ(CFreeAngleCropParams().value4, 1.0);
    EXPECT_EQ(CDistortionCorrectionParams().zoom, 100);

    CPyramidNoiseRemovalParams pyramid;
    EXPECT_EQ(pyramid.pyramid.blend, 0.5);
    EXPECT_EQ(pyramid.pyramid.levels[1].coringThreshold, 50.0);
    EXPECT_EQ(pyramid.pyramid.levels[7].sigma, 0.2);
    EXPECT_EQ(pyramid.pyramid.levels[5].passes, 5);

    struct Case
    {
        const ConvolutionKernel* kernel;
        int preset;
        const char16_t* name;
        int centre;
        int first;
    };
    CFurryEdgesParams furry;
    CColoredEdgesParams coloured;
    CWindParams wind;
    for (Case c : {Case{&furry.kernel, 8, u"Sobel North 3x3", 0, -1}, Case{&coloured.Edge_Filters, 8, u"Sobel North 3x3", 0, -1},
                   Case{&coloured.Blur_Filters, 0, u"Blur 3X3", 1, 1}, Case{&wind.EdgeDetectFilter, 3, u"Edge Detect 3x3", 8, -1}})
    {
        EXPECT_EQ(c.kernel->preset, c.preset);
        EXPECT_EQ(KernelName(*c.kernel), c.name);
        EXPECT_EQ(c.kernel->size, 3);
        EXPECT_EQ(c.kernel->divisor, 1);
        EXPECT_EQ(c.kernel->kernel[4], c.centre);
        EXPECT_EQ(c.kernel->kernel[0], c.first);
    }
    ConvolutionKernel unknown;
    unknown.size = 5;
    EXPECT_EQ(IP_SetKernelPreset(&unknown, kKernelPresetCount), 0);
    EXPECT_EQ(IP_SetKernelPreset(&unknown, -1), 0);
    EXPECT_EQ(unknown.size, 5) << "an unknown preset leaves the record as it was";
}

TEST(AConvolveRecord, clonesItsOwnKernelAsItsOwn)
{
    CConvolveParams own;
    own.inlineKernel[4] = 9;
    std::unique_ptr<CFilterParams> copy(own.Clone());
    auto* clone = static_cast<CConvolveParams*>(copy.get());
    EXPECT_EQ(clone->kernel, clone->inlineKernel);
    EXPECT_NE(clone->kernel, own.inlineKernel);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(clone->kernel[i], own.inlineKernel[i]);

    const int elsewhere[25] = {1, 2, 3};
    CConvolveParams shared;
    shared.kernel = elsewhere;
    shared.kernelSize = 5;
    std::unique_ptr<CFilterParams> second(shared.Clone());
    EXPECT_EQ(static_cast<CConvolveParams*>(second.get())->kernel, elsewhere);
    EXPECT_EQ(static_cast<CConvolveParams*>(second.get())->kernelSize, 5);
}

TEST(ABorderRecord, keepsItsPicturesAndTextsInAClone)
{
    CDIBFactoryLock factory;
    auto* border = new CBorderParams;
    border->texturePicture = factory->GetDIB(3, 3, 24, 0, nullptr, nullptr, FALSE);
    border->edgeFile = u"frame";
    CDIBPtr kept = border->texturePicture;
    std::unique_ptr<CFilterParams> clone(border->Clone());
    delete border;
    auto* copy = static_cast<CBorderParams*>(clone.get());
    EXPECT_TRUE(copy->texturePicture == kept);
    EXPECT_EQ(copy->edgeFile, u"frame");
    EXPECT_EQ(copy->coloredBevel, 1);
}

} // namespace filter_params_test
