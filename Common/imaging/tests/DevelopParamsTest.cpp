/*
 * Pins down which parts of a develop record count when two records are compared, and what a new,
 * reset or cloned record holds. The tests start from default CDevelopParams objects, change one
 * thing and ask IsSameDevelop, often from both sides, because the answer can depend on which
 * record is asked. IsEqual is tested apart from it, since it looks at the base part and ignores
 * the develop fields. The remaining tests cover the real-number tolerance of NearlyEqual and the
 * raw byte comparison of BlocksDiffer.
 */
#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/DIBFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <memory>

namespace develop_params_test {

TEST(ANearlyEqualReal, allowsOnlyTinyDifferences)
{
    struct Case
    {
        double a, b;
        bool same;
    };
    // The tolerance is relative with a tiny absolute floor. The 1e300 pair differs by 1e294, which
    // no fixed tolerance would accept, yet it is only one part in a million. Next to zero a
    // relative rule cannot help, so 1e-38 passes as zero while 1e-36 does not.
    const Case cases[] = {{1.0, 1.000001, true}, {1.0, 1.0001, false}, {0.0, 1e-36, false}, {0.0, 1e-38, true},
                          {-2.5, -2.5, true},    {1e300, 1.000001e300, true}, {5.0, -5.0, false}, {0.0, -0.0, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(NearlyEqual(c.a, c.b), c.same) << c.a << " " << c.b;
        // The swapped call shows that the tolerance does not depend on which argument supplies the
        // scale.
        EXPECT_EQ(NearlyEqual(c.b, c.a), c.same) << c.b << " " << c.a;
    }
}

TEST(ADevelopRecord, startsWithItsDefaults)
{
    auto p = std::make_unique<CDevelopParams>();
    EXPECT_EQ(p->allowBands, 1);
    EXPECT_EQ(p->inputWhiteLevel, 255);
    EXPECT_EQ(p->whiteBalanceTemperature, 4990);
    EXPECT_EQ(p->whiteBalanceStrength, 100);
    EXPECT_EQ(p->advancedHSLNumHueNodes, 2);
    EXPECT_EQ(p->advancedHSLHueNodesX[1], 1.0);
    EXPECT_EQ(p->advancedHSLHueNodesY[0], 0.5);
    // Only two hue nodes are in use by default, so index 2 lies beyond the count and starts at
    // zero.
    EXPECT_EQ(p->advancedHSLHueNodesY[2], 0.0);
    EXPECT_EQ(p->toneCurves[2].nodeCount, 2);
    EXPECT_EQ(p->toneCurves[2].nodesY[1], 1.0);
    // Camera curves start without nodes, unlike the tone curves above, which start with two nodes
    // ending at 1.0.
    EXPECT_EQ(p->cameraCurves[0].nodeCount, 0);
    EXPECT_EQ(p->cameraCurves[3].whitePoint, 255);
    EXPECT_EQ(p->cameraCurves[3].gamma, 1.0);
    // The value −1 matters when two records disagree on having lighting curves; the comparison by
    // switches below depends on it.
    EXPECT_EQ(p->lightingMode, -1);
    EXPECT_EQ(p->lightingDarkeningCurve[255], 1.0);
    EXPECT_EQ(p->lightingAdvancedDarkeningAmp, 1.0);
    EXPECT_EQ(p->sharpeningThreshold, 5);
    EXPECT_EQ(p->noisePyramid.blend, 0.5);
    EXPECT_EQ(p->noisePyramid.levels[0].coringThreshold, 200.0);
    EXPECT_EQ(p->cropRight, 1.0);
    EXPECT_EQ(p->cropProportionOrientation, 2);

    // ResetDevelop restores the develop fields and leaves the base part alone.
    p->extra2 = 1;
    p->sharpeningAmount = 40;
    // Node 5 lies past the default count of two, a place that IsSameDevelop does not look at.
    p->toneCurves[1].nodesX[5] = 0.3;
    p->ResetDevelop();
    EXPECT_EQ(p->extra2, 1);
    CDevelopParams fresh;
    EXPECT_TRUE(p->IsSameDevelop(fresh));
    // The comparison above would pass even if 0.3 were still stored here, so the reset of unused
    // nodes needs this direct look.
    EXPECT_EQ(p->toneCurves[1].nodesX[5], 0.0);
}

TEST(ADevelopRecord, comparesFieldsByTheirRules)
{
    struct Case
    {
        const char* what;
        // Applied to one of two default records; same is the answer expected from both directions.
        std::function<void(CDevelopParams&)> change;
        bool same;
    };
    // The starting point is a default record, so the switches decide what a change means: white
    // balance is as shot, lighting uses curves and the crop proportion is the original one. Values
    // governed by a switch in that state are expected to be ignored, as are nodes past a curve's
    // count. Adding a field to the comparison means adding a case here for it.
    const Case cases[] = {
        {"nothing", [](CDevelopParams&) {}, true},
        {"saturation curve", [](CDevelopParams& p) { p.advancedHSLSaturationCurve[7] = 3; }, true},
        {"sharpening as shot", [](CDevelopParams& p) { p.sharpeningAsShot = 0; }, true},
        {"vibrance as shot", [](CDevelopParams& p) { p.exposureVibranceAsShot = 0; }, true},
        {"temperature while as shot", [](CDevelopParams& p) { p.whiteBalanceTemperature = 6500; }, true},
        {"tint while as shot", [](CDevelopParams& p) { p.whiteBalanceTint = 3; }, true},
        {"temperature not as shot",
         [](CDevelopParams& p) {
             p.whiteBalanceAsShot = 0;
             p.whiteBalanceTemperature = 6500;
         },
         false},
        {"as shot", [](CDevelopParams& p) { p.whiteBalanceAsShot = 0; }, false},
        {"exposure by a hair", [](CDevelopParams& p) { p.exposureExposure = 1e-38; }, true},
        {"exposure", [](CDevelopParams& p) { p.exposureExposure = 0.5; }, false},
        {"hue node beyond the count", [](CDevelopParams& p) { p.advancedHSLHueNodesX[2] = 0.7; }, true},
        {"hue node within the count", [](CDevelopParams& p) { p.advancedHSLHueNodesY[1] = 0.7; }, false},
        {"hue node count", [](CDevelopParams& p) { p.advancedHSLNumHueNodes = 3; }, false},
        {"slider", [](CDevelopParams& p) { p.advancedHSLBrightnessSliders[7] = 1; }, false},
        {"profile name unused", [](CDevelopParams& p) { p.colorProfileProfileName[0] = u'x'; }, true},
        {"tone node beyond the count", [](CDevelopParams& p) { p.toneCurves[3].nodesY[2] = 0.4; }, true},
        {"tone gamma", [](CDevelopParams& p) { p.toneCurves[3].gamma = 1.2; }, false},
        {"camera black point", [](CDevelopParams& p) { p.cameraCurves[1].blackPoint = 4; }, false},
        {"simple shadows while curves", [](CDevelopParams& p) { p.lightingSimpleShadows = 0.3; }, true},
        {"brightening curve", [](CDevelopParams& p) { p.lightingBrighteningCurve[200] = 1.5; }, false},
        {"light tune", [](CDevelopParams& p) { p.lightTuneBrightening = 2.0; }, true},
        {"lighting state", [](CDevelopParams& p) { p.deferRawConversion = 1; }, false},
        {"pyramid", [](CDevelopParams& p) { p.noisePyramid.levels[3].passRadius = 9; }, true},
        {"noise luma", [](CDevelopParams& p) { p.noiseReductionLuma = 0.2; }, false},
        {"proportion while original", [](CDevelopParams& p) { p.cropProportionNum = 3; }, true},
        {"proportion when not original",
         [](CDevelopParams& p) {
             p.cropProportionConstrainedOriginal = 0;
             p.cropProportionNum = 3;
         },
         false},
        {"crop right", [](CDevelopParams& p) { p.cropRight = 0.9; }, false},
        {"develop flag", [](CDevelopParams& p) { p.untitledSwitch2 = 1; }, false},
        {"base part", [](CDevelopParams& p) { p.extra1 = 5; }, true},
    };
    for (const auto& c : cases)
    {
        // A new pair for every case keeps an earlier change from leaking into a later one.
        auto a = std::make_unique<CDevelopParams>();
        auto b = std::make_unique<CDevelopParams>();
        c.change(*b);
        EXPECT_EQ(a->IsSameDevelop(*b), c.same) << c.what;
        EXPECT_EQ(b->IsSameDevelop(*a), c.same) << c.what;
    }
}

TEST(ADevelopRecord, comparesProfileNamesAndLightingModesByTheirSwitches)
{
    auto a = std::make_unique<CDevelopParams>();
    auto b = std::make_unique<CDevelopParams>();
    // With the default switch the name is ignored, as the table above shows; turning it on in both
    // records leaves the name as the only difference.
    a->colorProfileUseColorProfile = b->colorProfileUseColorProfile = 1;
    std::u16string name = u"sRGB Profile";
    // Copies the twelve characters without a terminator, so the rest of the array stays as
    // construction left it, alike in both records.
    std::copy(name.begin(), name.end(), a->colorProfileProfileName);
    EXPECT_FALSE(a->IsSameDevelop(*b));
    std::copy(name.begin(), name.end(), b->colorProfileProfileName);
    EXPECT_TRUE(a->IsSameDevelop(*b));
    b->colorProfileProfileName[0] = u'S'; // case counts
    EXPECT_FALSE(a->IsSameDevelop(*b));

    // Records that differ in whether they have curves: the same only while the
    // other record's mode is −1, and then by this record's kind of values.
    auto c = std::make_unique<CDevelopParams>();
    auto d = std::make_unique<CDevelopParams>();
    d->lightingCurvesValid = 0;
    EXPECT_TRUE(c->IsSameDevelop(*d)); // d's mode is −1
    d->lightingMode = 2;
    EXPECT_FALSE(c->IsSameDevelop(*d));
    d->lightingMode = -1;
    d->lightingSimpleMidtones = 0.4; // read only by a record without curves
    EXPECT_TRUE(c->IsSameDevelop(*d));
    // The comparison is not symmetric here. Asked through c, which has curves, the simple midtones
    // are skipped; asked through d, which has none, 0.4 is compared with c's default and differs.
    // Code that swaps the two records can therefore get another answer.
    EXPECT_FALSE(d->IsSameDevelop(*c));
}

TEST(ADevelopRecord, clonesDeeplyAndComparesItsBaseOnlyThroughIsEqual)
{
    // Declared first, so it is destroyed last, after the records and picture handles below have
    // gone.
    CDIBFactoryLock factory;
    auto a = std::make_unique<CDevelopParams>();
    a->dest = factory->GetDIB(2, 2, 24, 0, nullptr, nullptr, FALSE);
    a->toneCurves[0].nodesX[1] = 0.75;
    a->colorProfileProfileName[0] = u'A';
    CDIBPtr picture = a->dest;
    // Clone returns a raw pointer that the caller owns; here it is deleted through the base class.
    std::unique_ptr<CFilterParams> clone(a->Clone());
    // The cast fails if Clone built only the base part, which would lose the develop fields.
    auto* copy = dynamic_cast<CDevelopParams*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSameDevelop(*a));
    EXPECT_TRUE(copy->IsEqual(a.get()));
    // With the source gone, the curve nodes and the name must live in the clone's own storage. The
    // picture is different: dest still has to be the same handle, so the pixels are shared and not
    // duplicated.
    a.reset();
    EXPECT_TRUE(copy->dest == picture);
    EXPECT_EQ(copy->toneCurves[0].nodesX[1], 0.75);
    EXPECT_EQ(copy->colorProfileProfileName[0], u'A');

    auto e = std::make_unique<CDevelopParams>();
    e->sharpeningAmount = 80;
    CDevelopParams f;
    EXPECT_TRUE(e->IsEqual(&f)); // develop fields are not part of IsEqual
    EXPECT_FALSE(e->IsSameDevelop(f));
    CThresholdParams other;
    // Both records hold default base values, so it is the differing filter type that makes them
    // unequal.
    EXPECT_FALSE(f.IsEqual(&other));
}

TEST(AToneTableComparison, findsADifferenceInAnyWordOfTheBlockAndNoneBeyondIt)
{
    std::vector<BYTE> a(kToneTableBlockBytes + 8, 7), b(kToneTableBlockBytes + 8, 7);
    EXPECT_EQ(BlocksDiffer(a.data(), b.data()), 0);
    // Covers the first bytes, one well inside and the very last of the block. Flipping bit 0x40
    // turns 7 into 71, and only zero or non-zero is promised, not a particular result.
    for (int at : {0, 3, 8200, kToneTableBlockBytes - 1})
    {
        std::vector<BYTE> c = b;
        c[at] ^= 0x40;
        EXPECT_NE(BlocksDiffer(a.data(), c.data()), 0) << at;
    }
    b[kToneTableBlockBytes] = 99; // past the block: not compared
    EXPECT_EQ(BlocksDiffer(a.data(), b.data()), 0);
    // A missing first block counts as no difference.
    EXPECT_EQ(BlocksDiffer(nullptr, b.data()), 0);
}

} // namespace develop_params_test
