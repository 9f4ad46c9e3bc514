// The develop working state, the tests that say whether a group has any
// effect, and the heap holder of a parameter set.

#include "Common/imaging/develop/DevelopState.h"

#include "Common/imaging/DIBFactory.h"
#include "DevelopTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
using Change = std::function<void(CDevelopParams&, CDevelopState&)>;
using EffectTest = std::function<bool(const CDevelopParams&, const CDevelopState&)>;

// Adapts a test that needs the parameter set alone to the two-argument EffectTest shape, so one
// table can hold both kinds. The tested function is a template argument, not a stored pointer, so
// WithoutState<IsCropEffective> is an ordinary function of its own that converts straight into the
// std::function of a row.
template <bool (*F)(const CDevelopParams&)>
bool WithoutState(const CDevelopParams& p, const CDevelopState&)
{
    // The state is dropped here, so a row built on this adapter gets its verdict from the
    // parameters alone; a change such a row made to the state could not alter the result.
    return F(p);
}
} // namespace

// Table-driven: a row starts from default parameters and a default state, applies its small change
// and compares the verdict with the expected one. Many rows come in pairs that differ in one
// point, such as a group's switch on and off with the same value set, so a failure points at the
// rule that broke.
TEST(TheEffectTests, answerByTheirGroupsRules)
{
    // Rows fill these members by position, so their order must match the order in the table below.
    struct Case
    {
        // Printed when the row fails; since the rows share one EXPECT line, this text is what
        // tells them apart.
        std::string what;
        EffectTest test;
        // Works on default objects and sets just what the case needs. What it leaves alone counts
        // too: the as-shot sharpening and noise rows rely on the as-shot choice being on by
        // default, and the rows made by hand have to clear it first.
        Change change;
        bool effective;
    };
    // Rules that are easy to miss: sharpening alone does not call for tuning; highlight recovery
    // counts at 0.5 but not at -0.5, whereas vibrance counts at -3; black and white points alone
    // leave a tone curve without effect, but gamma, a third node or a moved end node gives it one;
    // HSL sliders do nothing until the tables hold values; and advanced lighting counts by its
    // mode, with no value set. In the row for noise by hand at zero the camera's level is 1 and
    // the answer is still false, so the manual choice overrides the as-shot level.
    const Case cases[] = {
        {"tuning of a default JPEG", IsTuningNeeded, [](CDevelopParams&, CDevelopState&) {}, false},
        {"tuning of RAW data", IsTuningNeeded, [](CDevelopParams&, CDevelopState& s) { s.isRaw = 1; }, true},
        {"tuning with exposure on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.exposureActive = 1; }, true},
        {"tuning with white balance on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.whiteBalanceActive = 1; }, true},
        {"tuning with a profile on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.colorProfileActive = 1; }, true},
        {"tuning with lighting on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1; }, true},
        {"tuning with tone curves on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1; }, true},
        {"tuning with HSL on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.advancedHSLActive = 1; }, true},
        {"tuning with sharpening on", IsTuningNeeded, [](CDevelopParams& p, CDevelopState&) { p.sharpeningActive = 1; }, false},
        {"highlight recovery of 0.5", WithoutState<IsHighlightRecoveryEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.exposureActive = 1, p.exposureHighlightRecovery = 0.5; }, true},
        {"highlight recovery of -0.5", WithoutState<IsHighlightRecoveryEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.exposureActive = 1, p.exposureHighlightRecovery = -0.5; }, false},
        {"highlight recovery with exposure off", WithoutState<IsHighlightRecoveryEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.exposureHighlightRecovery = 0.5; }, false},
        {"vibrance -3", WithoutState<IsVibranceEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.exposureActive = 1, p.exposureVibrance = -3; }, true},
        {"vibrance 0", WithoutState<IsVibranceEffective>, [](CDevelopParams& p, CDevelopState&) { p.exposureActive = 1; }, false},
        {"simple lighting", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1, p.lightingMode = 0, p.lightingSimpleHighlights = 0.1; }, true},
        {"simple lighting at zero", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1, p.lightingMode = 0; }, false},
        {"the equaliser's 10th point past its count", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) {
             // The count is set to 0 while a point further on is changed, and the row still
             // expects an effect: the test must look at the points themselves and not stop at the
             // count.
             p.lightingActive = 1, p.lightingMode = 1, p.lightTuneNumEQPoints = 0;
             // Index 9 is the tenth point, counted from zero.
             p.lightTuneBrighteningEQPoints[9] = 0.2;
         },
         true},
        {"the equaliser's last darkening point", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1, p.lightingMode = 1, p.lightTuneDarkeningEQPoints[15] = -0.2; }, true},
        {"a flat equaliser", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1, p.lightingMode = 1, p.lightingSimpleShadows = 1; }, false},
        {"advanced lighting", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1, p.lightingMode = 2; }, true},
        {"lighting with no mode", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingActive = 1, p.lightingSimpleShadows = 1; }, false},
        {"advanced lighting switched off", WithoutState<IsLightingEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lightingMode = 2; }, false},
        {"tone curves at the identity", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1; }, false},
        {"a tone curve changed only in its black point", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1, p.toneCurves[2].blackPoint = 20; }, false},
        {"a tone curve's white point", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1, p.toneCurves[0].whitePoint = 200; }, false},
        {"a tone curve's gamma", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1, p.toneCurves[3].gamma = 1.1; }, true},
        {"a third tone node", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1, p.toneCurves[1].nodeCount = 3; }, true},
        {"a raised first node", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1, p.toneCurves[0].nodesY[0] = 0.1; }, true},
        {"a lowered second node", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurvesActive = 1, p.toneCurves[0].nodesY[1] = 0.9; }, true},
        {"a changed tone curve switched off", WithoutState<IsToneCurvesEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.toneCurves[1].nodeCount = 3; }, false},
        {"an HSL hue entry", WithoutState<IsAdvancedHSLEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.advancedHSLActive = 1, p.advancedHSLHueCurve[255] = 4; }, true},
        {"HSL sliders without tables", WithoutState<IsAdvancedHSLEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.advancedHSLActive = 1, p.advancedHSLHueSliders[0] = 4; }, false},
        {"sharpening as shot of RAW data sharpened by the camera", IsSharpeningEffective,
         [](CDevelopParams&, CDevelopState& s) { s.isRaw = 1, s.rawShotLevels.sharpening = 2; }, true},
        {"sharpening as shot of RAW data the camera left", IsSharpeningEffective,
         [](CDevelopParams&, CDevelopState& s) { s.isRaw = 1; }, false},
        {"sharpening as shot of a JPEG", IsSharpeningEffective,
         [](CDevelopParams&, CDevelopState& s) { s.rawShotLevels.sharpening = 2; }, false},
        {"sharpening by hand", IsSharpeningEffective,
         [](CDevelopParams& p, CDevelopState&) { p.sharpeningAsShot = 0, p.sharpeningActive = 1, p.sharpeningAmount = 50; }, true},
        {"sharpening by hand of amount 0", IsSharpeningEffective,
         [](CDevelopParams& p, CDevelopState&) { p.sharpeningAsShot = 0, p.sharpeningActive = 1; }, false},
        {"noise as shot of RAW data", IsNoiseReductionEffective,
         [](CDevelopParams&, CDevelopState& s) { s.isRaw = 1, s.rawShotLevels.noise = 1; }, true},
        {"noise by hand in colour only", IsNoiseReductionEffective,
         [](CDevelopParams& p, CDevelopState&) { p.noiseReductionAsShot = 0, p.noiseReductionActive = 1, p.noiseReductionColor = 0.3; }, true},
        {"noise by hand at zero", IsNoiseReductionEffective,
         [](CDevelopParams& p, CDevelopState& s) { p.noiseReductionAsShot = 0, p.noiseReductionActive = 1, s.isRaw = 1, s.rawShotLevels.noise = 1; }, false},
        {"a quarter turn", WithoutState<IsQuarterTurnEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.rotationActive = 1, p.rotationRotate90 = -1; }, true},
        {"a quarter turn switched off", WithoutState<IsQuarterTurnEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.rotationRotate90 = 1; }, false},
        {"straightening", WithoutState<IsStraightenEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.rotationActive = 1, p.rotationStraightenAngle = -0.5; }, true},
        {"a quarter turn is no straightening", WithoutState<IsStraightenEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.rotationActive = 1, p.rotationRotate90 = 1; }, false},
        {"lens distortion", WithoutState<IsLensDistortionEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lensDistortionActive = 1, p.lensDistortionCorrection = -3; }, true},
        {"lens distortion at zero", WithoutState<IsLensDistortionEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.lensDistortionActive = 1; }, false},
        {"a trapezoid", WithoutState<IsPerspectiveEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.perspectiveActive = 1, p.perspectiveTrapezoidV = 5; }, true},
        {"perspective at zero", WithoutState<IsPerspectiveEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.perspectiveActive = 1; }, false},
        {"a crop of the whole picture", WithoutState<IsCropEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.cropActive = 1; }, false},
        {"a crop of a part", WithoutState<IsCropEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.cropActive = 1, p.cropBottom = 0.9; }, true},
        {"a crop switched off", WithoutState<IsCropEffective>,
         [](CDevelopParams& p, CDevelopState&) { p.cropLeft = 0.1; }, false},
        {"no copy step", WithoutState<IsCopyStepNeeded>, [](CDevelopParams&, CDevelopState&) {}, false},
        {"the first untitled switch", WithoutState<IsCopyStepNeeded>,
         [](CDevelopParams& p, CDevelopState&) { p.untitledSwitch1 = 1; }, true},
        {"the second untitled switch", WithoutState<IsCopyStepNeeded>,
         [](CDevelopParams& p, CDevelopState&) { p.untitledSwitch2 = 1; }, true},
    };
    for (const Case& c : cases)
    {
        // Fresh objects for each row, so that one row's change cannot leak into the next and the
        // order of the rows does not matter.
        auto p = std::make_unique<CDevelopParams>();
        auto s = std::make_unique<CDevelopState>();
        c.change(*p, *s);
        // EXPECT and not ASSERT, so a failing row is reported and the remaining rows still run.
        EXPECT_EQ(c.test(*p, *s), c.effective) << c.what;
    }
}

// First checks what a new state holds, then gives it a picture and copies it: plain values must be
// carried over, while the picture is shared by reference count and not duplicated.
TEST(ADevelopState, startsInTheStandardModeWithoutSourcesAndCopiesItsPicturesShared)
{
    auto state = std::make_unique<CDevelopState>();
    EXPECT_EQ(state->mode, DevelopModeStandard);
    EXPECT_EQ(state->renderPass, DevelopPassComplete);
    EXPECT_TRUE(state->source.IsNull());
    EXPECT_EQ(state->viewScale, 1.0);
    EXPECT_EQ(state->regionScale, 1.0);
    EXPECT_EQ(state->cameraCurvesValid, 0);
    // A new camera curve is a line of two nodes whose second node lies at (1, 1). The entry at
    // index 2 lies past the node count and must be zero, not left uninitialised.
    for (const CCameraCurve& curve : state->cameraCurves)
    {
        EXPECT_EQ(curve.nodeCount, 2);
        EXPECT_EQ(curve.nodesX[1], 1.0);
        EXPECT_EQ(curve.nodesY[1], 1.0);
        EXPECT_EQ(curve.nodesY[2], 0.0);
    }
    const BYTE* record = reinterpret_cast<const BYTE*>(&state->rawDecodeRecord);
    // Compares raw bytes, so padding between members counts as well; setting the members one by
    // one to zero would not be enough to guarantee this.
    EXPECT_TRUE(std::all_of(record, record + sizeof(DecoderRawInfo), [](BYTE b) { return b == 0; }));

    {
        // The inner block ends the factory lock's life before the picture is used; from there on
        // the state's own reference has to keep the picture alive.
        CDIBFactoryLock factory;
        state->source = factory->GetDIB(8, 8, 24, 0, nullptr, nullptr, FALSE);
    }
    // Fatal on failure, because the reference counts read below would mean nothing without a
    // picture.
    ASSERT_FALSE(state->source.IsNull());
    // The mode and the multiplier are set before copying so that the copy can be told from a newly
    // built state, which would start in the standard mode.
    state->mode = DevelopModeGeometry;
    state->cameraMultipliers[2] = 1.8;
    // Taken before the copy, so the check below measures the difference and does not depend on how
    // many other holders the picture has.
    const LONG references = state->source.GetRefCount();
    auto copy = std::make_unique<CDevelopState>(*state);
    EXPECT_EQ(copy->source, state->source) << "the same picture";
    // One more reference, no more and no less: a deep copy would leave this count unchanged, and
    // so would a bare pointer copied without counting.
    EXPECT_EQ(state->source.GetRefCount(), references + 1);
    EXPECT_EQ(copy->mode, DevelopModeGeometry);
    // Exact comparison works because the value is copied, not computed; it also needs the
    // multiplier stored as a double, since 1.8 rounded to float would no longer equal 1.8.
    EXPECT_EQ(copy->cameraMultipliers[2], 1.8);
}

// Shows the copy from three sides: equal content, a different address, and no reaction when the
// original changes later.
TEST(AParameterSetHolder, ownsACopyOfTheSet)
{
    auto original = developtest::ChangedParams();
    CDevelopParamsHolder holder(*original);
    // Has to run before the original is altered below, while the two sets should still agree.
    EXPECT_TRUE(holder.Get().IsSameDevelop(*original));
    EXPECT_NE(&holder.Get(), original.get());
    // The changed set starts with a left crop of 0.125, so writing 0.0 makes the two sets differ;
    // a holder that merely referred to the original would now return 0.0.
    original->cropLeft = 0.0;
    // 0.125 is a power of two and exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(holder.Get().cropLeft, 0.125);
}
