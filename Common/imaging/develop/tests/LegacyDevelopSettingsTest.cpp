// The older documents: flat develop settings, the camera-curve document and
// the crop quadrangle of the flat layout.

#include "Common/imaging/develop/LegacyDevelopSettings.h"

#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/ParameterDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace
{
// Widens char by char, which is right for ASCII only; a UTF-8 sequence would be split into
// separate units.
std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Int(const std::string& id, int value)
{
    // Neither the id nor the value is escaped, so ids must not contain markup characters.
    return U("<int id=\"" + id + "\">" + std::to_string(value) + "</int>");
}

std::u16string Float(const std::string& id, double value)
{
    // std::to_string writes six decimals: 0.1 becomes "0.100000". Test values with more digits
    // would be rounded before the reader sees them.
    return U("<float id=\"" + id + "\">" + std::to_string(value) + "</float>");
}

// Writes each node as two integer items with the index at the end of the id: the second RGB node
// (100, 50) becomes RGBNodesX1 = 100 and RGBNodesY1 = 50. The count and the control size are
// separate items that the caller has to add.
std::u16string Nodes(const std::string& name, std::initializer_list<std::pair<int, int>> nodes)
{
    std::u16string items;
    int i = 0;
    for (const auto& [x, y] : nodes)
    {
        items += Int(name + "X" + std::to_string(i), x) + Int(name + "Y" + std::to_string(i), y);
        ++i;
    }
    return items;
}

// Wraps items that are already XML in the command frame. Nothing is escaped here, so a string item
// has to arrive well formed.
std::u16string Flat(const std::u16string& items)
{
    return u"<?xml version=\"1.0\"?><command><name>RawProcess</name><parameters>" + items + u"</parameters></command>";
}

// Reads a flat document: ReadLegacyDevelopSettings's answer.
int Read(const std::u16string& text, CDevelopParams& params)
{
    CEITCCXMLParser doc;
    // -1 marks text that did not parse, which keeps it apart from the reader's own answers of 0
    // and 1.
    if (!doc.Parse(text.c_str()))
        return -1;
    return ReadLegacyDevelopSettings(params, doc);
}

// Every item of the flat layout, the curves as tone curves.
std::u16string EveryFlatItem(int curveMode)
{
    // An array item starts with its count, then the values. The single 1.25 at index 128 keeps
    // this curve from being flat, which is what separates it from the darkening curve in the
    // checks.
    std::u16string brightening = u"256 ";
    for (int i = 0; i < 256; ++i)
        brightening += i == 128 ? u"1.25 " : u"1 ";
    // All ones, so the reader treats this curve as flat and flags it as automatic.
    std::u16string darkening = u"256 ";
    for (int i = 0; i < 256; ++i)
        darkening += u"1 ";
    // Two node sets with different control sizes are given: 200 by 100 for the plain items and 100
    // by 50 for the "Ex" ones. Their node counts differ as well (RGB 3 against 2, blue 2 against
    // 3), so a reader that takes the wrong set or divides by the wrong size is caught.
    return Int("ExposureCompensationAmount", 150) + Int("HighlightRecovery", 40) + Int("FillLight", 25) +
           Int("ContrastCompensationAmount", 10) + Int("Saturation", -5) + Int("WBTemperature", 6500) +
           Int("WBTint", 7) + Int("ApplyWB", 1) + Int("UseMultipliersForAsShotWhiteBalance", 0) +
           Int("CurveControlWidth", 200) + Int("CurveControlHeight", 100) + Int("NumRGBNodes", 3) +
           Int("NumRedNodes", 2) + Int("NumGreenNodes", 2) + Int("NumBlueNodes", 2) +
           Nodes("RGBNodes", {{0, 100}, {100, 50}, {200, 0}}) + Nodes("RedNodes", {{0, 100}, {200, 20}}) +
           Nodes("GreenNodes", {{20, 100}, {200, 0}}) + Nodes("BlueNodes", {{0, 100}, {200, 0}}) +
           Float("LuminanceGamma", 1.2) + Float("RedGamma", 0.9) + Float("GreenGamma", 1.0) +
           Float("BlueGamma", 1.1) + Int("LuminanceBlack", 5) + Int("RedBlack", 6) + Int("GreenBlack", 7) +
           Int("BlueBlack", 8) + Int("LuminanceWhite", 250) + Int("RedWhite", 251) + Int("GreenWhite", 252) +
           Int("BlueWhite", 253) + Int("NumRGBNodesEx", 2) + Int("NumRedNodesEx", 2) +
           Int("NumGreenNodesEx", 2) + Int("NumBlueNodesEx", 3) + Int("CurveControlWidthEx", 100) +
           Int("CurveControlHeightEx", 50) + Nodes("RGBNodesEx", {{0, 50}, {100, 0}}) +
           Nodes("RedNodesEx", {{10, 50}, {100, 0}}) + Nodes("GreenNodesEx", {{0, 50}, {90, 0}}) +
           Nodes("BlueNodesEx", {{0, 50}, {50, 20}, {100, 0}}) + Int("CurveMode", curveMode) +
           Int("USMAmount", 80) + Int("USMRadius", 3) + Int("USMThreshold", 4) + Int("NRAmount", 50) +
           Int("NRRadius", 4) + Int("NRColor", 25) + Int("Rotation", 90) + Int("IsCropAreaDefined", 1) +
           Int("ConstrainCroppingProportion", 1) + Int("UseOriginalCroppingProportion", 0) +
           Float("Point0_X", 0.1) + Float("Point0_Y", 0.9) + Float("Point2_X", 0.9) + Float("Point2_Y", 0.9) +
           Float("Point4_X", 0.9) + Float("Point4_Y", 0.2) + Float("Point6_X", 0.1) + Float("Point6_Y", 0.2) +
           Float("CroppingProportion", 1.5) + Int("LCE-UseResponseCurves", 1) +
           u"<float-array id=\"LCE-BrighteningResponseCurve\">" + brightening + u"</float-array>" +
           u"<float-array id=\"LCE-DarkeningResponseCurve\">" + darkening + u"</float-array>" +
           Int("UseColorSpace", 1) + u"<string id=\"ColorSpace\">C:\\Colour\\Profiles\\Wide Gamut.icc</string>";
}
} // namespace

TEST(AFlatDevelopDocument, withEveryItemReadsToTheSettingsItStandsFor)
{
    auto p = std::make_unique<CDevelopParams>();
    p->sharpeningRadius = 9; // reset first
    ASSERT_EQ(Read(Flat(EveryFlatItem(/*curveMode=*/1)), *p), 1);
    // The item holds hundredths: 150 gives 1.5, and a fill light of 25 gives 0.25. Both are exact
    // in binary and can be compared exactly; 0.4 is not, hence the tolerant comparison for the
    // recovery.
    EXPECT_EQ(p->exposureExposure, 1.5);
    EXPECT_DOUBLE_EQ(p->exposureHighlightRecovery, 0.4);
    EXPECT_EQ(p->exposureFillLight, 0.25);
    EXPECT_EQ(p->exposureContrast, 10);
    EXPECT_EQ(p->exposureSaturation, -5);
    EXPECT_EQ(p->exposureContrastAsShot, 0);
    EXPECT_EQ(p->exposureVibranceAsShot, 0);
    EXPECT_EQ(p->exposureActive, 1);

    EXPECT_EQ(p->whiteBalanceAsShot, 0);
    EXPECT_EQ(p->whiteBalanceActive, 1);
    EXPECT_EQ(p->whiteBalanceTemperature, 6500);
    EXPECT_EQ(p->whiteBalanceTint, 7);
    // The document has no item for the strength, so 100 comes from the settings and not from the
    // text.
    EXPECT_EQ(p->whiteBalanceStrength, 100);

    // A node (100, 50) of a 200 by 100 control is (0.5, 0.5).
    EXPECT_EQ(p->toneCurvesActive, 1);
    // Control coordinates run downwards while curve values run upwards, so Y is 1 minus the
    // fraction: (200, 0) gives 1.0, and the red node (200, 20) gives 1 - 20/100 = 0.8. X is the
    // plain fraction, so the green 20 of 200 is 0.1.
    EXPECT_EQ(p->toneCurves[0].nodeCount, 3);
    EXPECT_EQ(p->toneCurves[0].nodesX[1], 0.5);
    EXPECT_EQ(p->toneCurves[0].nodesY[1], 0.5);
    EXPECT_EQ(p->toneCurves[0].nodesY[2], 1.0);
    EXPECT_DOUBLE_EQ(p->toneCurves[1].nodesY[1], 0.8);
    EXPECT_EQ(p->toneCurves[2].nodesX[0], 0.1);
    EXPECT_DOUBLE_EQ(p->toneCurves[0].gamma, 1.2);
    EXPECT_DOUBLE_EQ(p->toneCurves[3].gamma, 1.1);
    EXPECT_EQ(p->toneCurves[2].blackPoint, 7);
    EXPECT_EQ(p->toneCurves[3].whitePoint, 253);
    // In this mode the "Ex" nodes are still read into the camera curves but stay inactive. They
    // scale by their own control: blue (50, 20) of 100 by 50 is (0.5, 1 - 20/50 = 0.6), and red
    // starts at 10/100 = 0.1.
    EXPECT_EQ(p->cameraCurvesActive, 0);
    EXPECT_EQ(p->cameraCurves[3].nodeCount, 3);
    EXPECT_EQ(p->cameraCurves[3].nodesX[1], 0.5);
    EXPECT_DOUBLE_EQ(p->cameraCurves[3].nodesY[1], 0.6);
    EXPECT_EQ(p->cameraCurves[1].nodesX[0], 0.1);

    EXPECT_EQ(p->sharpeningAmount, 80);
    EXPECT_EQ(p->sharpeningRadius, 3);
    EXPECT_EQ(p->sharpeningThreshold, 4);
    EXPECT_EQ(p->sharpeningAsShot, 0);
    EXPECT_EQ(p->sharpeningActive, 1);
    // Amount 50, radius 4, colour 25: 30 over sqrt(80) x 50.
    EXPECT_NEAR(p->noiseReductionLuma, 0.0671, 0.00005);
    EXPECT_DOUBLE_EQ(p->noiseReductionLuma, 30.0 / (std::sqrt(80.0) * 50.0));
    EXPECT_DOUBLE_EQ(p->noiseReductionColor, p->noiseReductionLuma / 2);
    EXPECT_EQ(p->noiseReductionActive, 1);
    EXPECT_EQ(p->noiseReductionAsShot, 0);

    // The item is in degrees, the setting in quarter turns.
    EXPECT_EQ(p->rotationRotate90, 1);
    EXPECT_EQ(p->rotationActive, 1);
    EXPECT_EQ(p->rotationStraightenAngle, 0.0);
    EXPECT_EQ(p->cropActive, 1);
    EXPECT_EQ(p->cropAutomatic, 0);
    // Points 0, 2, 4 and 6 are the corners, with Y measured from the bottom. The top edge at 0.9
    // gives a crop top of 1 - 0.9 = 0.1, and the lower edge at 0.2 gives a bottom of 0.8.
    EXPECT_DOUBLE_EQ(p->cropLeft, 0.1);
    EXPECT_DOUBLE_EQ(p->cropTop, 0.1);
    EXPECT_DOUBLE_EQ(p->cropRight, 0.9);
    EXPECT_DOUBLE_EQ(p->cropBottom, 0.8);
    EXPECT_EQ(p->cropProportionConstrained, 1);
    EXPECT_EQ(p->cropProportionConstrainedOriginal, 0);
    // The single ratio 1.5 is turned into the whole numbers 3 and 2.
    EXPECT_EQ(p->cropProportionNum, 3);
    EXPECT_EQ(p->cropProportionDen, 2);

    EXPECT_EQ(p->lightingActive, 1);
    // Response curves switch on the deferred conversion together with the lighting; no item of its
    // own asks for it.
    EXPECT_EQ(p->deferRawConversion, 1);
    EXPECT_EQ(p->lightingCurvesValid, 1);
    // The mode becomes 2 because at least one curve changes something; the edge cases below show
    // -1 for a document that has the switch but no curves.
    EXPECT_EQ(p->lightingMode, 2);
    EXPECT_EQ(p->lightingBrighteningCurve[128], 1.25);
    EXPECT_EQ(p->lightingAdvancedIsAutoBrightenCurve, 0);
    EXPECT_EQ(p->lightingAdvancedIsAutoDarkenCurve, 1) << "the darkening curve is flat";

    EXPECT_EQ(p->colorProfileUseColorProfile, 1);
    EXPECT_EQ(p->colorProfileActive, 1);
    // Only what follows the last separator is kept; the folders of the stored path are dropped.
    EXPECT_EQ(std::u16string(p->colorProfileProfileName), u"Wide Gamut.icc");

    // Read through the develop-settings reader, the same.
    auto q = std::make_unique<CDevelopParams>();
    // The general reader has to recognise the flat layout itself and end with the same settings as
    // the direct call.
    ASSERT_EQ(DevelopParamsFromXML(Flat(EveryFlatItem(1)).c_str(), *q), 1);
    EXPECT_TRUE(q->IsSameDevelop(*p));
}

// Reads the same items twice with only the mode changed and uses the mode 1 result as the
// reference. In mode 0 the plain curves replace what the "Ex" items would give: camera channel 0
// ends with three nodes, although its "Ex" count is 2. The tone curves stay at their two-node
// defaults.
TEST(AFlatDevelopDocument, ofCameraCurveModeMovesItsCurvesToTheCameraCurves)
{
    auto tone = std::make_unique<CDevelopParams>();
    ASSERT_EQ(Read(Flat(EveryFlatItem(/*curveMode=*/1)), *tone), 1);
    auto camera = std::make_unique<CDevelopParams>();
    ASSERT_EQ(Read(Flat(EveryFlatItem(/*curveMode=*/0)), *camera), 1);
    EXPECT_EQ(camera->cameraCurvesActive, 1);
    EXPECT_EQ(camera->toneCurvesActive, 0);
    const auto defaults = std::make_unique<CDevelopParams>();
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(camera->cameraCurves[c].nodeCount, tone->toneCurves[c].nodeCount);
        EXPECT_EQ(camera->cameraCurves[c].nodesY[1], tone->toneCurves[c].nodesY[1]);
        EXPECT_EQ(camera->cameraCurves[c].gamma, tone->toneCurves[c].gamma);
        EXPECT_EQ(camera->toneCurves[c].nodeCount, 2);
        EXPECT_EQ(camera->toneCurves[c].gamma, 1.0);
    }
    // Compares against fresh settings, so a value left behind in the tone curves fails here even
    // if the loop above doesn't look at it.
    EXPECT_TRUE(camera->IsSameToneCurves(*defaults));
    EXPECT_FALSE(camera->IsSameCameraCurves(*defaults));
}

TEST(AFlatDevelopDocument, readsItsEdgeCasesByTheirRules)
{
    // One row per rule: the items to read, the answer expected from Read, and a check of the
    // settings afterwards. Nearly every row carries an exposure item, because without one the
    // reader answers 0 and takes nothing from the document.
    struct Case
    {
        std::string what;
        std::u16string items;
        int result;
        std::function<void(const CDevelopParams&)> check;
    };
    // Claims 400 nodes but supplies none: only the limit on the count is of interest, and the
    // stored count has to be 256.
    std::u16string manyNodes = Int("ExposureCompensationAmount", 0) + Int("CurveControlWidth", 10) +
                               Int("CurveControlHeight", 10) + Int("NumRGBNodes", 400) + Int("CurveMode", 1);
    const Case cases[] = {
        {"1.5 EV", Int("ExposureCompensationAmount", 150), 1,
         [](const CDevelopParams& p) {
             EXPECT_EQ(p.exposureExposure, 1.5);
             EXPECT_EQ(p.exposureActive, 1);
         }},
        {"no exposure change", Int("ExposureCompensationAmount", 0) + Int("Saturation", 0), 1,
         [](const CDevelopParams& p) { EXPECT_EQ(p.exposureActive, 0); }},
        {"fill light alone", Int("ExposureCompensationAmount", 0) + Int("FillLight", 30), 1,
         [](const CDevelopParams& p) { EXPECT_EQ(p.exposureActive, 1); }},
        {"no exposure item", Int("Rotation", 90), 0,
         [](const CDevelopParams& p) { EXPECT_EQ(p.rotationRotate90, 0) << "reset, then nothing read"; }},
        {"45 degrees", Int("ExposureCompensationAmount", 0) + Int("Rotation", 45), 1,
         [](const CDevelopParams& p) {
             // 45 is no multiple of 90, so it is ignored as a whole and not rounded to a
             // neighbouring quarter turn.
             EXPECT_EQ(p.rotationRotate90, 0);
             EXPECT_EQ(p.rotationActive, 0);
         }},
        {"180 degrees", Int("ExposureCompensationAmount", 0) + Int("Rotation", 180), 1,
         [](const CDevelopParams& p) { EXPECT_EQ(p.rotationRotate90, 2); }},
        {"270 degrees", Int("ExposureCompensationAmount", 0) + Int("Rotation", 270), 1,
         [](const CDevelopParams& p) { EXPECT_EQ(p.rotationRotate90, -1); }},
        {"white balance as shot", Int("ExposureCompensationAmount", 0) + Int("UseMultipliersForAsShotWhiteBalance", 1) +
                                      Int("WBTemperature", 3000),
         1,
         [](const CDevelopParams& p) {
             // With the as-shot flag set, the 3000 in the document is not taken: the temperature
             // is 4990 and the group is inactive.
             EXPECT_EQ(p.whiteBalanceActive, 0);
             EXPECT_EQ(p.whiteBalanceTemperature, 4990);
         }},
        {"white balance without a temperature", Int("ExposureCompensationAmount", 0), 1,
         [](const CDevelopParams& p) {
             // A missing flag counts as "not as shot", so the group becomes active, and a missing
             // temperature reads as 5000, not as the 4990 of the row above.
             EXPECT_EQ(p.whiteBalanceActive, 1);
             EXPECT_EQ(p.whiteBalanceTemperature, 5000);
         }},
        {"nodes without a control size",
         Int("ExposureCompensationAmount", 0) + Int("NumRGBNodes", 3) + Nodes("RGBNodes", {{0, 9}, {5, 5}, {9, 0}}) +
             Int("CurveMode", 1),
         1,
         [](const CDevelopParams& p) {
             // Without a width and height there is nothing to divide by. The three nodes and their
             // count are dropped, the two-node curve up to X = 1 stays, and no infinite or
             // undefined value gets in.
             EXPECT_EQ(p.toneCurves[0].nodeCount, 2);
             EXPECT_EQ(p.toneCurves[0].nodesX[1], 1.0);
             EXPECT_TRUE(std::isfinite(p.toneCurves[0].nodesY[0]));
             EXPECT_EQ(p.toneCurvesActive, 0);
         }},
        {"camera nodes without a control size",
         Int("ExposureCompensationAmount", 0) + Int("NumRGBNodesEx", 2) + Int("NumRedNodesEx", 2) +
             Int("NumGreenNodesEx", 2) + Int("NumBlueNodesEx", 2) + Nodes("RGBNodesEx", {{0, 9}, {9, 0}}) +
             Int("CurveMode", 1),
         1,
         [](const CDevelopParams& p) {
             // The camera set behaves differently from the tone set here: it doesn't keep a
             // default curve but ends with a count of 0 and zeroed nodes.
             EXPECT_EQ(p.cameraCurves[0].nodeCount, 0);
             EXPECT_EQ(p.cameraCurves[0].nodesX[1], 0.0);
         }},
        {"camera counts below 2: stored, no nodes read",
         Int("ExposureCompensationAmount", 0) + Int("NumRGBNodesEx", 3) + Int("CurveControlWidthEx", 10) +
             Int("CurveControlHeightEx", 10) + Nodes("RGBNodesEx", {{0, 9}, {5, 5}, {9, 0}}) + Int("CurveMode", 1),
         1,
         [](const CDevelopParams& p) {
             // Only the RGB count is given, so the other three fall below 2 and the nodes are not
             // read for any channel. Had they been, X of node 1 would be 5/10 = 0.5.
             EXPECT_EQ(p.cameraCurves[0].nodeCount, 3);
             EXPECT_EQ(p.cameraCurves[0].nodesX[1], 0.0);
         }},
        {"400 nodes", manyNodes, 1, [](const CDevelopParams& p) { EXPECT_EQ(p.toneCurves[0].nodeCount, 256); }},
        {"a profile path with forward slashes",
         Int("ExposureCompensationAmount", 0) + Int("UseColorSpace", 0) +
             u"<string id=\"ColorSpace\">/usr/share/color/icc/sRGB.icc</string>",
         1,
         [](const CDevelopParams& p) {
             // A forward slash separates folders just as a backslash does.
             EXPECT_EQ(std::u16string(p.colorProfileProfileName), u"sRGB.icc");
             // The name is stored even when the switch is 0; the switch alone decides whether the
             // profile is active.
             EXPECT_EQ(p.colorProfileActive, 0);
         }},
        {"a long folder before a short profile name: the name",
         Int("ExposureCompensationAmount", 0) + Int("UseColorSpace", 1) + u"<string id=\"ColorSpace\">/" +
             std::u16string(300, u'f') + u"/Wide.icc</string>",
         1,
         [](const CDevelopParams& p) { EXPECT_EQ(std::u16string(p.colorProfileProfileName), u"Wide.icc"); }},
        {"a profile name longer than its room: refused, not cut into another name",
         Int("ExposureCompensationAmount", 0) + Int("UseColorSpace", 1) + u"<string id=\"ColorSpace\">C:\\" +
             std::u16string(300, u'w') + u".icc</string>",
         1,
         [](const CDevelopParams& p) { EXPECT_EQ(std::u16string(p.colorProfileProfileName), u""); }},
        {"response curves that change nothing", Int("ExposureCompensationAmount", 0) + Int("LCE-UseResponseCurves", 1),
         1,
         [](const CDevelopParams& p) {
             // The switch alone activates the lighting and the deferred conversion, even though no
             // curve is present and the mode stays at -1.
             EXPECT_EQ(p.lightingActive, 1);
             EXPECT_EQ(p.deferRawConversion, 1);
             EXPECT_EQ(p.lightingMode, -1);
         }},
    };
    for (const Case& c : cases)
    {
        auto p = std::make_unique<CDevelopParams>();
        // A mismatch is only recorded, so the check still runs. That matters for the row that
        // expects 0, whose settings are looked at too.
        EXPECT_EQ(Read(Flat(c.items), *p), c.result) << c.what;
        c.check(*p);
    }
}

TEST(ACameraCurveDocument, readsTheCamerasCurvesIntoTheStateAndACurveSet)
{
    // Has no exposure item: unlike the flat reader, this one needs only the control size, the four
    // counts and the nodes.
    const std::u16string good =
        Flat(Int("CurveControlWidthEx", 200) + Int("CurveControlHeightEx", 100) + Int("NumRGBNodesEx", 3) +
             Int("NumRedNodesEx", 2) + Int("NumGreenNodesEx", 2) + Int("NumBlueNodesEx", 2) +
             Nodes("RGBNodesEx", {{10, 100}, {100, 50}, {190, 0}}) + Nodes("RedNodesEx", {{0, 100}, {200, 0}}) +
             Nodes("GreenNodesEx", {{0, 100}, {200, 0}}) + Nodes("BlueNodesEx", {{0, 100}, {200, 10}}));
    auto state = std::make_unique<CDevelopState>();
    auto set = std::make_unique<CDevelopCurveSet>();
    // Set beforehand, so the 0 expected after a successful read proves that the reader clears it.
    set->active = 1;
    ASSERT_EQ(ReadCameraCurveDocument(good.c_str(), state.get(), set.get()), 1);
    EXPECT_EQ(state->cameraCurvesValid, 1);
    EXPECT_EQ(state->cameraCurves[0].nodeCount, 3);
    EXPECT_EQ(state->cameraCurves[0].nodesX[1], 0.5);
    EXPECT_EQ(state->cameraCurves[0].nodesY[1], 0.5);
    // The lower right blue node sits 10 above the control's bottom edge: 1 - 10/100 = 0.9.
    EXPECT_DOUBLE_EQ(state->cameraCurves[3].nodesY[1], 0.9);
    EXPECT_EQ(set->active, 0);
    EXPECT_EQ(set->curves[0].nodeCount, 3);
    EXPECT_EQ(set->curves[0].nodesX[2], 0.95);
    // The first and last nodes also set the black and white points, in integer arithmetic that
    // cuts off: 10 * 255 / 200 is 12 (from 12.75) and 190 * 255 / 200 is 242 (from 242.25).
    EXPECT_EQ(set->curves[0].blackPoint, 10 * 255 / 200);
    EXPECT_EQ(set->curves[0].whitePoint, 190 * 255 / 200);
    EXPECT_EQ(set->curves[1].whitePoint, 255);
    // Either destination alone.
    auto alone = std::make_unique<CDevelopState>();
    EXPECT_EQ(ReadCameraCurveDocument(good.c_str(), alone.get(), nullptr), 1);
    EXPECT_EQ(alone->cameraCurvesValid, 1);
    // With both destinations null the call still parses and judges the document, so it can serve
    // as a plain check.
    EXPECT_EQ(ReadCameraCurveDocument(good.c_str(), nullptr, nullptr), 1);

    // Node values from the file beyond the control: end points kept to 0 … 255.
    const std::u16string wide =
        Flat(Int("CurveControlWidthEx", 1) + Int("CurveControlHeightEx", 1) + Int("NumRGBNodesEx", 2) +
             Int("NumRedNodesEx", 2) + Int("NumGreenNodesEx", 2) + Int("NumBlueNodesEx", 2) +
             Nodes("RGBNodesEx", {{-2147483647, 0}, {2147483647, 0}}));
    auto far = std::make_unique<CDevelopCurveSet>();
    // Only the RGB nodes are present, yet the answer is 1: the counts decide about success, not
    // the node items.
    ASSERT_EQ(ReadCameraCurveDocument(wide.c_str(), nullptr, far.get()), 1);
    // With a width of 1 the scaled value would be 2147483647 * 255, far beyond an int, so the
    // limit has to be applied without overflowing on the way.
    EXPECT_EQ(far->curves[0].blackPoint, 0);
    EXPECT_EQ(far->curves[0].whitePoint, 255);

    struct Case
    {
        std::string what;
        std::u16string text;
    };
    // Any single channel with fewer than two nodes fails the whole document, and a missing count
    // is treated the same way. A width of 0 fails as well, since positions are divided by it.
    const Case failures[] = {
        {"one red node",
         Flat(Int("CurveControlWidthEx", 200) + Int("CurveControlHeightEx", 100) + Int("NumRGBNodesEx", 2) +
              Int("NumRedNodesEx", 1) + Int("NumGreenNodesEx", 2) + Int("NumBlueNodesEx", 2))},
        {"no blue count",
         Flat(Int("CurveControlWidthEx", 200) + Int("CurveControlHeightEx", 100) + Int("NumRGBNodesEx", 2) +
              Int("NumRedNodesEx", 2) + Int("NumGreenNodesEx", 2))},
        {"a control of width 0",
         Flat(Int("CurveControlWidthEx", 0) + Int("CurveControlHeightEx", 100) + Int("NumRGBNodesEx", 2) +
              Int("NumRedNodesEx", 2) + Int("NumGreenNodesEx", 2) + Int("NumBlueNodesEx", 2))},
        {"no text", u""},
        {"no document", u"not xml <"},
    };
    for (const Case& c : failures)
    {
        auto failed = std::make_unique<CDevelopState>();
        // Both flags start at 1, so finding 0 shows that a failed read withdraws the earlier state
        // and doesn't leave stale curves marked as usable.
        failed->cameraCurvesValid = 1;
        auto curves = std::make_unique<CDevelopCurveSet>();
        curves->active = 1;
        EXPECT_EQ(ReadCameraCurveDocument(c.text.c_str(), failed.get(), curves.get()), 0) << c.what;
        EXPECT_EQ(failed->cameraCurvesValid, 0) << c.what;
        EXPECT_EQ(curves->active, 0) << c.what;
    }
}

TEST(ACropQuadrangle, givesAStraightenAngleAndACropOfTheStraightenedPicture)
{
    // Upright.
    const CropCorner upright[4] = {{0.1, 0.9}, {0.9, 0.9}, {0.9, 0.2}, {0.1, 0.2}};
    // 99 is a marker: an angle that was never written would not pass for the 0 expected below. The
    // corners go upper left, upper right, lower right, lower left with Y upwards, while the
    // resulting crop has Y downwards.
    double angle = 99;
    CropCorner leftTop{}, rightBottom{};
    ASSERT_EQ(CropQuadToStraightenAndCrop(upright, &angle, &leftTop, &rightBottom), 1);
    EXPECT_EQ(angle, 0.0);
    EXPECT_DOUBLE_EQ(leftTop.x, 0.1);
    EXPECT_DOUBLE_EQ(leftTop.y, 0.1);
    EXPECT_DOUBLE_EQ(rightBottom.x, 0.9);
    EXPECT_DOUBLE_EQ(rightBottom.y, 0.8);

    // A 4:3 rectangle of 0.6 of a 4:3 picture, turned about the centre.
    for (const double degrees : {5.0, -5.0, 12.0})
    {
        const double a = degrees * std::numbers::pi / 180.0;
        // Turns an offset from the centre (2, 1.5) of a 4 by 3 picture, counterclockwise for
        // positive angles as Y points up. The half sides 1.2 and 0.9 used below are 0.6 of the
        // picture's half sides 2 and 1.5.
        const auto corner = [&](double dx, double dy) {
            const double x = 2.0 + dx * std::cos(a) - dy * std::sin(a);
            const double y = 1.5 + dx * std::sin(a) + dy * std::cos(a);
            // Turning is done in picture units and only then divided by width and height. Turning
            // the fractions themselves would skew the rectangle, since the two axes have different
            // scales.
            return CropCorner{x / 4.0, y / 3.0};
        };
        const CropCorner turned[4] = {corner(-1.2, 0.9), corner(1.2, 0.9), corner(1.2, -0.9), corner(-1.2, -0.9)};
        ASSERT_EQ(CropQuadToStraightenAndCrop(turned, &angle, &leftTop, &rightBottom), 1);
        // The angle is only held to a hundredth of a degree, whereas the crop edges below are held
        // to 1e-9.
        EXPECT_NEAR(angle, degrees, 0.01);
        // The extent is the same for both directions of turning, so the absolute angle is used; a
        // negative sine would shrink it.
        const double c = 4.0 / 3.0, r = std::fabs(a);
        // Size of the upright box around the turned picture, with the picture's height as 1. For 5
        // degrees w is about 1.415 and h about 1.112.
        const double w = c * std::cos(r) + std::sin(r), h = c * std::sin(r) + std::cos(r);
        // The crop is a fraction of that larger box, centred in it. Its half width is 0.6 * (4/3)
        // / 2 = 0.4 and its half height 0.3, so 5 degrees gives a left edge of 0.5 - 0.4/1.415,
        // about 0.217, and a top of about 0.230.
        EXPECT_NEAR(leftTop.x, 0.5 - 0.4 / w, 1e-9) << degrees;
        EXPECT_NEAR(rightBottom.x, 0.5 + 0.4 / w, 1e-9) << degrees;
        EXPECT_NEAR(leftTop.y, 0.5 - 0.3 / h, 1e-9) << degrees;
        EXPECT_NEAR(rightBottom.y, 0.5 + 0.3 / h, 1e-9) << degrees;
        EXPECT_GT(leftTop.x, 0.0);
        EXPECT_GT(leftTop.y, 0.0);
        EXPECT_LT(rightBottom.x, 1.0);
        EXPECT_LT(rightBottom.y, 1.0);
    }
}

TEST(ARotatedExtent, isTheBoundingSizeOfTheTurnedRectangle)
{
    struct Case
    {
        double angle, width, height;
    };
    // Quarter turns swap the sides and half turns keep them. -90 and 450 lie outside one full turn
    // and must give the same as 270 and 90.
    const Case cases[] = {{0, 4, 3}, {90, 3, 4}, {180, 4, 3}, {270, 3, 4}, {-90, 3, 4}, {450, 3, 4}};
    for (const Case& c : cases)
    {
        double height = 3, width = 4;
        // The height comes before the width in this call, and both are replaced in place, so they
        // need fresh values for every case.
        RotatedExtent(c.angle, &height, &width);
        // The cosine of 90 degrees isn't exactly 0 in floating point, hence the small tolerance
        // even for whole numbers.
        EXPECT_NEAR(width, c.width, 1e-12) << c.angle;
        EXPECT_NEAR(height, c.height, 1e-12) << c.angle;
    }
    double height = 3, width = 4;
    RotatedExtent(30, &height, &width);
    // Each side adds its projection: the width is 4 cos 30 + 3 sin 30, about 4.964, and the height
    // 4 sin 30 + 3 cos 30, about 4.598.
    EXPECT_NEAR(width, 4 * std::cos(std::numbers::pi / 6) + 3 * 0.5, 1e-12);
    EXPECT_NEAR(height, 4 * 0.5 + 3 * std::cos(std::numbers::pi / 6), 1e-12);
}
