/*
 * Turns the older flat settings document into develop parameters, and a camera curve document into
 * curves for the state or a curve set. ReadLegacyDevelopSettings resets the parameters first and
 * then lets one helper per group overwrite what the document holds, so many missing items simply
 * keep their defaults. The helpers share the parameter object and depend on order: the curve mode
 * is settled after both curve sets are read, and the rotation switch after the crop, which may
 * supply a straightening angle. The geometry at the end converts a turned crop quadrilateral into
 * an angle and an upright rectangle.
 */
#include "Common/imaging/develop/LegacyDevelopSettings.h"

#include "Common/foundation/CurveInterpolator.h"
#include "Common/imaging/develop/ParameterDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>

namespace
{
// Capacity assumed for the node arrays and the lighting response curves; counts from a document
// are clamped to it before they index anything.
constexpr int kNodes = 256;
constexpr int kProportionDenominator = 200; // the largest denominator of a crop proportion

// The flat document's names of the four curves, in the order RGB, R, G, B.
struct FlatCurveNames
{
    const WCHAR* count;  // "NumRGBNodes"
    const WCHAR* nodes;  // "RGBNodes": "RGBNodesX0", "RGBNodesY0", …
    const WCHAR* gamma;  // "LuminanceGamma"
    const WCHAR* black;
    const WCHAR* white;
};
constexpr FlatCurveNames kFlatCurves[4] = {
    {u"NumRGBNodes", u"RGBNodes", u"LuminanceGamma", u"LuminanceBlack", u"LuminanceWhite"},
    {u"NumRedNodes", u"RedNodes", u"RedGamma", u"RedBlack", u"RedWhite"},
    {u"NumGreenNodes", u"GreenNodes", u"GreenGamma", u"GreenBlack", u"GreenWhite"},
    {u"NumBlueNodes", u"BlueNodes", u"BlueGamma", u"BlueBlack", u"BlueWhite"},
};
// The second (camera) set: "NumRGBNodesEx", "RGBNodesExX0", …
constexpr const WCHAR* kCameraCounts[4] = {u"NumRGBNodesEx", u"NumRedNodesEx", u"NumGreenNodesEx",
                                           u"NumBlueNodesEx"};
// This set has no names for gamma, black or white, so ReadCameraCurves leaves those fields as they
// were.
constexpr const WCHAR* kCameraNodes[4] = {u"RGBNodesEx", u"RedNodesEx", u"GreenNodesEx", u"BlueNodesEx"};

// Rotation degrees of the flat layout as quarter turns.
int QuarterTurnsOfDegrees(int degrees)
{
    switch (degrees)
    {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        // Three quarter turns one way are stored as one turn the other way. Degrees not listed
        // here, such as 45 or -90, mean no turn.
        return -1;
    default:
        return 0;
    }
}

// A node index as the item names carry it ("RGBNodesX12").
std::u16string IndexText(int index)
{
    const std::string digits = std::to_string(index);
    return std::u16string(digits.begin(), digits.end());
}

// Typed access to the items of one document. It keeps a reference, so the document must outlive
// the reader.
class FlatReader
{
public:
    explicit FlatReader(const CEITCCXMLParser& doc) : doc(doc) {}
    int Int(const std::u16string& id, int fallback) const
    {
        int value = fallback;
        doc.GetInt(id.c_str(), &value);
        return value;
    }
    // Returns whether the item exists. A missing item leaves *out untouched, which is how callers
    // keep a default already in the field.
    bool Int(const std::u16string& id, int* out) const { return doc.GetInt(id.c_str(), out) != 0; }
    bool Float(const std::u16string& id, double* out) const { return doc.GetFloat(id.c_str(), out) != 0; }
    // The raw control-pixel node values of a curve ("<nodes>X<i>", "<nodes>Y<i>").
    bool NodeInts(const WCHAR* nodes, int index, int* x, int* y) const
    {
        const std::u16string at = IndexText(index);
        // Both reads run before the results are combined, so a missing X does not stop Y from
        // being read.
        const bool hasX = Int(std::u16string(nodes) + u"X" + at, x);
        const bool hasY = Int(std::u16string(nodes) + u"Y" + at, y);
        return hasX && hasY;
    }
    // The nodes of a curve in 0 … 1 from a control of width by height (both
    // above 0); a node item that is missing leaves its value.
    void Nodes(const WCHAR* nodes, int count, int width, int height, double* xs, double* ys) const
    {
        // The control counts its ordinates downward and the curve upward, hence the subtraction
        // from 1. On a control 200 wide and 100 high, a node at (50, 25) becomes (0.25, 0.75). X
        // and Y are handled apart, so one can be replaced while the other stays.
        for (int i = 0; i < count; ++i)
        {
            int x = 0, y = 0;
            const std::u16string at = IndexText(i);
            if (Int(std::u16string(nodes) + u"X" + at, &x))
                xs[i] = double(x) / double(width);
            if (Int(std::u16string(nodes) + u"Y" + at, &y))
                ys[i] = 1.0 - double(y) / double(height);
        }
    }

private:
    const CEITCCXMLParser& doc;
};

// The count comes from the document and later bounds array writes: 300 becomes 256 and -5 becomes
// 0.
int NodeCount(int count) { return std::clamp(count, 0, kNodes); }

bool DiffersFromDefault(const CDevelopCurveChannel& c, const CDevelopCurveChannel& d)
{
    if (c.nodeCount != d.nodeCount || c.gamma != d.gamma || c.blackPoint != d.blackPoint ||
        c.whitePoint != d.whitePoint)
        return true;
    // Nodes past the count are unused, so differences there are ignored. The counts are already
    // known to be equal, so one length serves both curves.
    const int n = NodeCount(c.nodeCount);
    return !std::equal(c.nodesX, c.nodesX + n, d.nodesX) || !std::equal(c.nodesY, c.nodesY + n, d.nodesY);
}

void ReadToneCurves(const FlatReader& r, CDevelopParams& p)
{
    const int width = r.Int(u"CurveControlWidth", 0), height = r.Int(u"CurveControlHeight", 0);
    for (int c = 0; c < 4; ++c)
    {
        CDevelopCurveChannel& curve = p.toneCurves[c];
        // Without a control size the nodes mean nothing: the curve keeps its default.
        if (width > 0 && height > 0)
        {
            // A missing count reads as 0, which leaves the curve without nodes rather than with
            // its default ones.
            curve.nodeCount = NodeCount(r.Int(kFlatCurves[c].count, 0));
            r.Nodes(kFlatCurves[c].nodes, curve.nodeCount, width, height, curve.nodesX, curve.nodesY);
        }
    }
    // Gamma, black and white do not depend on the control size, so they are read even when the
    // nodes were passed over.
    for (int c = 0; c < 4; ++c)
    {
        r.Float(kFlatCurves[c].gamma, &p.toneCurves[c].gamma);
        r.Int(kFlatCurves[c].black, &p.toneCurves[c].blackPoint);
        r.Int(kFlatCurves[c].white, &p.toneCurves[c].whitePoint);
    }
}

void ReadCameraCurves(const FlatReader& r, CDevelopParams& p)
{
    int counts[4];
    for (int c = 0; c < 4; ++c)
        counts[c] = NodeCount(r.Int(kCameraCounts[c], 0));
    // The nodes are taken for the four curves together or not at all. If one curve has fewer than
    // two, the counts are still stored below but the node positions stay as they were.
    const bool allCurves = std::all_of(counts, counts + 4, [](int n) { return n >= 2; });
    const int width = r.Int(u"CurveControlWidthEx", 0), height = r.Int(u"CurveControlHeightEx", 0);
    if (allCurves && (width <= 0 || height <= 0))
        return; // nodes without a control size: the curves keep their defaults
    for (int c = 0; c < 4; ++c)
    {
        CDevelopCurveChannel& curve = p.cameraCurves[c];
        curve.nodeCount = counts[c];
        if (allCurves)
            r.Nodes(kCameraNodes[c], curve.nodeCount, width, height, curve.nodesX, curve.nodesY);
    }
}

void ReadCurveMode(const FlatReader& r, CDevelopParams& p)
{
    // A freshly constructed parameter set supplies the curves to restore and the reference that
    // decides whether a curve was changed.
    const auto defaults = std::make_unique<CDevelopParams>();
    // A missing mode reads as 0. The copy then replaces whatever ReadCameraCurves stored, so this
    // function has to run after both curve readers.
    if (r.Int(u"CurveMode", 0) == 0)
    {
        // The first set was the camera's.
        std::copy(std::begin(p.toneCurves), std::end(p.toneCurves), std::begin(p.cameraCurves));
        std::copy(std::begin(defaults->toneCurves), std::end(defaults->toneCurves), std::begin(p.toneCurves));
        p.cameraCurvesActive = 1;
        p.toneCurvesActive = 0;
        return;
    }
    // In the other modes both sets stay where they were read. The tone curves are switched on if
    // at least one of the four differs from its default.
    p.toneCurvesActive = 0;
    for (int c = 0; c < 4; ++c)
        if (DiffersFromDefault(p.toneCurves[c], defaults->toneCurves[c]))
            p.toneCurvesActive = 1;
    p.cameraCurvesActive = 0;
}

void ReadCrop(const FlatReader& r, CDevelopParams& p)
{
    // Both proportion flags are read before the early return, so they are kept even when the
    // document defines no crop area.
    r.Int(u"ConstrainCroppingProportion", &p.cropProportionConstrained);
    r.Int(u"UseOriginalCroppingProportion", &p.cropProportionConstrainedOriginal);
    if (!r.Int(u"IsCropAreaDefined", 0))
        return;
    static constexpr const WCHAR* kCorners[4][2] = {
        {u"Point0_X", u"Point0_Y"}, {u"Point2_X", u"Point2_Y"}, {u"Point4_X", u"Point4_Y"}, {u"Point6_X", u"Point6_Y"}};
    // A coordinate missing from the document stays 0.
    CropCorner corners[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        r.Float(kCorners[i][0], &corners[i].x);
        r.Float(kCorners[i][1], &corners[i].y);
    }
    double angle = 0.0;
    CropCorner leftTop{}, rightBottom{};
    CropQuadToStraightenAndCrop(corners, &angle, &leftTop, &rightBottom);
    p.cropAutomatic = 0;
    // Only the angle is set here; the caller derives rotationActive from it afterwards.
    p.rotationStraightenAngle = angle;
    p.cropActive = 1;
    p.cropLeft = leftTop.x;
    p.cropTop = leftTop.y;
    p.cropRight = rightBottom.x;
    p.cropBottom = rightBottom.y;
    double proportion = 0.0;
    if (r.Float(u"CroppingProportion", &proportion))
        ApproximateRatio(proportion, kProportionDenominator, &p.cropProportionNum, &p.cropProportionDen);
}

void ReadLighting(const CEITCCXMLParser& doc, CDevelopParams& p)
{
    int use = 0;
    // A missing item and a stored 0 both leave the lighting group as the reset left it.
    if (!doc.GetInt(u"LCE-UseResponseCurves", &use) || !use)
        return;
    p.lightingActive = 1;
    p.deferRawConversion = 1;
    // 1.0 is the neutral response. GetFloatArray writes just the values it finds, so a short or
    // missing array leaves the remaining entries neutral.
    std::fill_n(p.lightingBrighteningCurve, kNodes, 1.0);
    std::fill_n(p.lightingDarkeningCurve, kNodes, 1.0);
    int count = 0;
    doc.GetFloatArray(u"LCE-BrighteningResponseCurve", p.lightingBrighteningCurve, &count, kNodes);
    doc.GetFloatArray(u"LCE-DarkeningResponseCurve", p.lightingDarkeningCurve, &count, kNodes);
    const auto changes = [](const double* curve) {
        return std::any_of(curve, curve + kNodes, [](double v) { return v != 1.0; });
    };
    // One changed entry is enough to choose mode 2, the value IsLightingEffective treats as
    // advanced. If both curves are neutral, lighting stays active but the mode keeps its reset
    // value.
    if (changes(p.lightingBrighteningCurve))
    {
        p.lightingActive = 1;
        p.lightingCurvesValid = 1;
        p.lightingMode = 2;
        p.lightingAdvancedIsAutoBrightenCurve = 0;
    }
    if (changes(p.lightingDarkeningCurve))
    {
        p.lightingActive = 1;
        p.lightingCurvesValid = 1;
        p.lightingMode = 2;
        p.lightingAdvancedIsAutoDarkenCurve = 0;
    }
}

void ReadColorProfile(const CEITCCXMLParser& doc, CDevelopParams& p)
{
    doc.GetInt(u"UseColorSpace", &p.colorProfileUseColorProfile);
    // The profile's file name from its whole path; a name the field cannot
    // hold whole is refused (none), never cut into another name.
    const CXMLNode* item = doc.FindParameter(u"ColorSpace", CEITCCXMLParser::kString, /*create=*/0);
    // The node's text is read directly because GetString would cut a long value to its buffer. A
    // missing item or one without text gives an empty view.
    const std::u16string_view whole(item && item->GetText() ? item->GetText() : u"");
    const std::size_t slash = whole.find_last_of(u"\\/");
    // Either kind of slash ends the folder part, so "profiles\a/b.icc" gives "b.icc", and a text
    // without a slash is taken whole.
    const std::u16string_view name = slash == std::u16string_view::npos ? whole : whole.substr(slash + 1);
    // Filling with zeros first supplies the terminator: the strict size test below leaves at least
    // one zero after the copied name.
    std::fill(std::begin(p.colorProfileProfileName), std::end(p.colorProfileProfileName), WCHAR(0));
    if (name.size() < std::size(p.colorProfileProfileName))
        std::copy_n(name.data(), name.size(), p.colorProfileProfileName);
    p.colorProfileActive = p.colorProfileUseColorProfile;
}
} // namespace

// Returns 0 when the document lacks the marking item; the parameters have then already been reset,
// so earlier values are gone in either case.
int ReadLegacyDevelopSettings(CDevelopParams& p, const CEITCCXMLParser& doc)
{
    p.ResetDevelop();
    const FlatReader r(doc);
    int amount = 0;
    // The marking item is also the exposure amount: a stored 150 becomes 1.5 EV below, and a
    // stored 0 still marks the document.
    if (!r.Int(kLegacyDocumentMark, &amount))
        return 0;

    // Exposure, in hundredths of EV.
    const int highlight = r.Int(u"HighlightRecovery", 0), fill = r.Int(u"FillLight", 0);
    // Unlike the other exposure values, contrast and saturation are taken over without division by
    // 100.
    const int contrast = r.Int(u"ContrastCompensationAmount", 0), saturation = r.Int(u"Saturation", 0);
    p.exposureExposure = amount / 100.0;
    p.exposureHighlightRecovery = highlight / 100.0;
    p.exposureFillLight = fill / 100.0;
    p.exposureContrast = contrast;
    p.exposureContrastAsShot = 0;
    p.exposureSaturation = saturation;
    p.exposureVibrance = 0;
    p.exposureVibranceAsShot = 0;
    p.exposureActive = amount || highlight || saturation || fill || contrast ? 1 : 0;

    // White balance.
    p.whiteBalanceAsShot = r.Int(u"UseMultipliersForAsShotWhiteBalance", 0);
    // With as-shot set, temperature and tint keep their reset values and the group is switched
    // off. Otherwise missing items fall back to 5000 and 0.
    if (!p.whiteBalanceAsShot)
    {
        p.whiteBalanceTemperature = r.Int(u"WBTemperature", 5000);
        p.whiteBalanceTint = r.Int(u"WBTint", 0);
    }
    p.whiteBalanceStrength = 100;
    p.whiteBalanceActive = p.whiteBalanceAsShot ? 0 : 1;

    ReadToneCurves(r, p);
    ReadCameraCurves(r, p);
    ReadCurveMode(r, p);

    // Sharpening.
    r.Int(u"USMAmount", &p.sharpeningAmount);
    r.Int(u"USMRadius", &p.sharpeningRadius);
    r.Int(u"USMThreshold", &p.sharpeningThreshold);
    p.sharpeningAsShot = 0;
    p.sharpeningActive = p.sharpeningAmount != 0 ? 1 : 0;

    // Noise reduction: the old amount, radius and colour share as the two strengths.
    const int nrAmount = r.Int(u"NRAmount", 0), nrRadius = r.Int(u"NRRadius", 0), nrColor = r.Int(u"NRColor", 0);
    // A negative radius is raised to 0, since its square root would be NaN and spread into both
    // strengths.
    const double strength = std::sqrt(double(std::max(0, nrRadius))) * nrAmount * 0.3;
    // The divisor scales the old product to a strength capped at 1. Radius 80 with amount 100
    // gives sqrt(80) * 30 / (sqrt(80) * 50) = 0.6.
    p.noiseReductionLuma = std::min(1.0, strength / (std::sqrt(80.0) * 50.0));
    // The colour strength is a share of the luma strength: an nrColor of 50 makes them equal, 25
    // gives half, and larger shares are capped at 1.
    p.noiseReductionColor = std::min(1.0, p.noiseReductionLuma * nrColor / 50.0);
    p.noiseReductionAsShot = 0;
    p.noiseReductionActive = nrAmount != 0 ? 1 : 0;

    p.rotationRotate90 = QuarterTurnsOfDegrees(r.Int(u"Rotation", 0));
    ReadCrop(r, p);
    // Has to follow ReadCrop, which may have set the straightening angle from a turned crop area.
    p.rotationActive = p.rotationStraightenAngle != 0.0 || p.rotationRotate90 != 0 ? 1 : 0;

    ReadLighting(doc, p);
    ReadColorProfile(doc, p);
    return 1;
}

// Either output may be null. The flags are cleared before anything can fail, so a return of 0
// leaves no earlier curves marked as usable. Failure means no text, a text that does not parse, no
// control size, or a curve with fewer than two nodes.
int ReadCameraCurveDocument(const WCHAR* text, CDevelopState* state, CDevelopCurveSet* curves)
{
    if (state)
        state->cameraCurvesValid = 0;
    if (curves)
        curves->active = 0;
    CEITCCXMLParser doc;
    if (!text || !*text || !doc.Parse(text))
        return 0;
    const FlatReader r(doc);
    const int width = r.Int(u"CurveControlWidthEx", 0), height = r.Int(u"CurveControlHeightEx", 0);
    if (width <= 0 || height <= 0)
        return 0;
    int counts[4];
    for (int c = 0; c < 4; ++c)
        counts[c] = NodeCount(r.Int(kCameraCounts[c], 0));
    // Cleared before the node counts are judged, so a document with too few nodes leaves the
    // state's curves empty. The earlier failures return before this and leave the old counts in
    // place.
    if (state)
        for (int c = 0; c < 4; ++c)
            state->cameraCurves[c].nodeCount = 0;
    if (std::any_of(counts, counts + 4, [](int n) { return n < 2; }))
        return 0;
    if (state)
    {
        for (int c = 0; c < 4; ++c)
        {
            CCameraCurve& curve = state->cameraCurves[c];
            curve.nodeCount = counts[c];
            r.Nodes(kCameraNodes[c], counts[c], width, height, curve.nodesX, curve.nodesY);
        }
        state->cameraCurvesValid = 1;
    }
    if (curves)
    {
        for (int c = 0; c < 4; ++c)
        {
            CDevelopCurveChannel& curve = curves->curves[c];
            curve.nodeCount = counts[c];
            r.Nodes(kCameraNodes[c], counts[c], width, height, curve.nodesX, curve.nodesY);
            // The end points in 0 … 255 of the control's width (node values
            // from the file kept to that range).
            int x = 0, y = 0;
            r.NodeInts(kCameraNodes[c], 0, &x, &y);
            // On a control 200 wide, x = 100 gives 100 * 255 / 200 = 127, the fraction being
            // dropped. The 64-bit product keeps a large x from overflowing before the clamp.
            curve.blackPoint = int(std::clamp<std::int64_t>(std::int64_t(x) * 255 / width, 0, 255));
            // Reset so that a missing last node yields 0 instead of repeating the first node's
            // position.
            x = 0;
            r.NodeInts(kCameraNodes[c], counts[c] - 1, &x, &y);
            curve.whitePoint = int(std::clamp<std::int64_t>(std::int64_t(x) * 255 / width, 0, 255));
        }
        // Stays 0 on success as well: the curves are filled but not switched on, and the return
        // value tells that they were read.
        curves->active = 0;
    }
    return 1;
}

// Replaces a size with that of the upright box around it once turned by angle degrees. Note the
// parameter order, height before width. A size 2 wide and 1 high turned by 90 degrees becomes 1
// wide and 2 high.
void RotatedExtent(double angle, double* height, double* width)
{
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    // Folds the angle so that sine and cosine have the same sign and the terms below add up: 120
    // becomes 60 and 350 becomes 10. Between 180 and 270 both are negative, and the absolute value
    // takes care of that.
    if (a > 90.0 && a < 180.0)
        a = 180.0 - a;
    else if (a >= 270.0)
        a = 360.0 - a;
    const double r = a * std::numbers::pi / 180.0;
    // Copies of both sizes, because the new height still needs the old width after *width is
    // overwritten.
    const double w = *width, h = *height;
    *width = std::fabs(std::cos(r) * w + std::sin(r) * h);
    *height = std::fabs(std::sin(r) * w + std::cos(r) * h);
}

// The corners follow one another around the quadrilateral, as fractions of the picture with
// ordinates growing upward. The result is an angle in degrees and a rectangle in fractions of the
// turned picture, ordinates growing downward. Output pointers may be null, and the return value is
// 1 on each path.
int CropQuadToStraightenAndCrop(const CropCorner (&corners)[4], double* angle, CropCorner* leftTop,
                                CropCorner* rightBottom)
{
    const CropCorner& p0 = corners[0];
    CropCorner leftTopOut{}, rightBottomOut{};
    double degrees = 0.0;
    double c = 0.0;
    // A corner straight above or below P0 is taken as a sign of an upright crop. The test also
    // keeps zero out of the divisor below.
    if (corners[1].x != p0.x && corners[2].x != p0.x && corners[3].x != p0.x)
    {
        // The width-to-height proportion that makes the corner at P0 a right angle.
        const double squared =
            -((corners[1].y - p0.y) * (corners[3].y - p0.y)) / ((corners[1].x - p0.x) * (corners[3].x - p0.x));
        // Stretching abscissas by c makes the edges from P0 perpendicular when c² * dx1 * dx3 +
        // dy1 * dy3 = 0. Edges (0.2, 0.4) and (-0.1, 0.2) give c² = 0.08 / 0.02 = 4, so c = 2. A
        // value that is negative, zero or not finite has no usable root and leaves c at 0, which
        // selects the bounding box.
        if (std::isfinite(squared) && squared > 0.0)
            c = std::sqrt(squared);
    }
    if (c == 0.0)
    {
        // Upright (or corners that make no rectangle at any proportion):
        // the bounding box, ordinates turned downward.
        leftTopOut = {1.0, 1.0};
        rightBottomOut = {0.0, 0.0};
        for (const CropCorner& k : corners)
        {
            leftTopOut.x = std::min(leftTopOut.x, k.x);
            // Turning the ordinate over swaps the ends: corners between 0.2 and 0.9 give a top of
            // 0.1 and a bottom of 0.8.
            leftTopOut.y = std::min(leftTopOut.y, 1.0 - k.y);
            rightBottomOut.x = std::max(rightBottomOut.x, k.x);
            rightBottomOut.y = std::max(rightBottomOut.y, 1.0 - k.y);
        }
    }
    else
    {
        // From here the picture is c wide and 1 high, so lengths and angles are measured in one
        // unit.
        CropCorner k[4];
        for (int i = 0; i < 4; ++i)
            k[i] = {corners[i].x * c, corners[i].y};
        // The lowest corner; on ties P2, then P4, P6 and P0.
        int lowest = 1;
        for (int i : {2, 3, 0})
            if (k[i].y < k[lowest].y)
                lowest = i;
        // Of its two edges, the flatter one gives the angle.
        const auto edgeAngle = [&](int to) {
            // Seen from the lowest corner dy is never negative, so the angle lies between 0 and 90
            // degrees. Coinciding corners give 0 instead of a division by zero.
            const double dx = k[to].x - k[lowest].x, dy = k[to].y - k[lowest].y;
            const double length = std::hypot(dx, dy);
            return length > 0.0 ? std::asin(dy / length) : 0.0;
        };
        const int previous = (lowest + 3) % 4, next = (lowest + 1) % 4;
        const double previousAngle = edgeAngle(previous), nextAngle = edgeAngle(next);
        // On equal angles the previous corner wins, because the comparison is strict.
        const int winner = std::fabs(nextAngle) < std::fabs(previousAngle) ? next : previous;
        double radians = winner == next ? nextAngle : previousAngle;
        // The arcsine loses the horizontal direction, so an edge running left gets its sign here:
        // dx = -0.3 and dy = 0.1 give about -18.4 degrees.
        if (k[winner].x < k[lowest].x)
            radians = -radians;
        degrees = radians * 180.0 / std::numbers::pi;

        // Centred, turned back by the angle, then placed in the turned picture.
        const double cosA = std::cos(-radians), sinA = std::sin(-radians);
        double extentH = 1.0, extentW = c;
        // The picture's own size goes in and the size of the box around the turned picture comes
        // out; the fractions below are taken of that box.
        RotatedExtent(degrees, &extentH, &extentW);
        leftTopOut = {1.0, 1.0};
        rightBottomOut = {0.0, 0.0};
        for (const CropCorner& corner : k)
        {
            // The turn is about the picture's centre, so the centre moves to the origin first;
            // half the extent added back afterwards puts the origin at the box's corner.
            const double x = corner.x - c / 2, y = corner.y - 0.5;
            const double tx = x * cosA - y * sinA, ty = x * sinA + y * cosA;
            const double u = (tx + extentW / 2) / extentW, v = 1.0 - (ty + extentH / 2) / extentH;
            leftTopOut.x = std::min(leftTopOut.x, u);
            leftTopOut.y = std::min(leftTopOut.y, v);
            rightBottomOut.x = std::max(rightBottomOut.x, u);
            rightBottomOut.y = std::max(rightBottomOut.y, v);
        }
    }
    if (angle)
        *angle = degrees;
    if (leftTop)
        *leftTop = leftTopOut;
    if (rightBottom)
        *rightBottom = rightBottomOut;
    return 1;
}
