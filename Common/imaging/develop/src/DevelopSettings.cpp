/*
 * Turns a set of develop parameters into an XML settings document and back, one group of settings
 * at a time, and copies or turns such sets in memory. A flags object picks the groups to write or
 * copy, and after a read it tells which groups the text held. Writing and reading go through two
 * thin helpers over the XML parser and name the same items separately, so an item added or renamed
 * on one side must be changed on the other. Turning a stored document reads it, adds the quarter
 * turns, moves the crop with them and writes the result again.
 */
#include "Common/imaging/develop/DevelopSettings.h"

#include "Common/imaging/develop/LegacyDevelopSettings.h"
#include "Common/imaging/develop/ParameterDocument.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>

namespace
{
constexpr const WCHAR* kDevelopCommand = u"Develop";
constexpr int kCurveNodes = 256;   // room of every node list and response curve
// Room of the equaliser's two point lists. The writer and the reader both clamp to it, and the
// copy moves this many values whatever the stored count says.
constexpr int kEqualiserPoints = 16;
constexpr int kHSLSliders = 8;
// Size of the text buffer in Reader::Text, counted with the terminator, so the longest name that
// can be read has 259 characters.
constexpr int kProfileNameRoom = 260;

// The stored bit of each group, in the groups' order.
constexpr unsigned kGroupBits[CDevelopSettingsFlags::kGroupCount] = {
    0,  // exposure amount
    1,  // highlight recovery
    2,  // contrast
    3,  // fill light
    6,  // saturation and vibrance
    7,  // white balance
    8,  // colour profile
    9,  // tone curves
    10, // camera curves
    12, // lighting
    13, // sharpening
    14, // noise reduction
    15, // chromatic aberration
    16, // lens distortion
    17, // rotation
    18, // perspective
    19, // crop
    20, // advanced HSL
};

// The channels of a curve set, in the order of its items.
constexpr const WCHAR* kChannels[4] = {u"RGB", u"R", u"G", u"B"};
constexpr const WCHAR* kToneCurves = u"ToneCurves.";
constexpr const WCHAR* kCameraCurves = u"CameraCurves.";

// Brings a count from a file or a parameter set into 0 … room before it is used as an array
// length: with room 16, -3 gives 0 and 20 gives 16.
int Count(int count, int room) { return std::clamp(count, 0, room); }

// Joins a set prefix, a channel and an item into the full name, with no separator added:
// "ToneCurves.", "RGB" and "Gamma" give "ToneCurves.RGBGamma". The dot is part of the prefix
// constants, so a new prefix must bring its own.
std::u16string Id(const WCHAR* a, const WCHAR* b = u"", const WCHAR* c = u"")
{
    return std::u16string(a) + b + c;
}

// ---- writing ------------------------------------------------------------------------------------

class Writer
{
public:
    // Holds the document by reference only, so the document must outlive the writer.
    explicit Writer(CEITCCXMLParser& doc) : doc(doc) {}
    void Int(const std::u16string& id, int value) { doc.SetInt(id.c_str(), value); }
    void Float(const std::u16string& id, double value) { doc.SetFloat(id.c_str(), value); }
    void Floats(const std::u16string& id, const double* values, int count)
    {
        // The node count comes straight from the parameters and may be out of range. Clamping it
        // keeps the parser from being told to read past the 256 values of a list.
        doc.SetFloatArray(id.c_str(), values, Count(count, kCurveNodes));
    }
    // The count is passed on as it is, so callers must give the true array size. Here that is one
    // of the two constants, 256 for curves and 8 for sliders.
    void Ints(const std::u16string& id, const int* values, int count) { doc.SetIntArray(id.c_str(), values, count); }
    void Text(const std::u16string& id, const WCHAR* text, int room)
    {
        // The search stops at room, so a field filled to the brim without a terminator is not read
        // past its end. The text before the terminator is then copied to a string, which gives
        // SetString a terminated text in either case.
        const WCHAR* end = std::find(text, text + room, WCHAR(0));
        doc.SetString(id.c_str(), std::u16string(text, end).c_str());
    }

private:
    CEITCCXMLParser& doc;
};

// Writes one curve set under its prefix; the tone curves and the camera curves share this code and
// differ only in the prefix. The items go out kind by kind, each kind for all four channels, and
// ReadCurveSet reads them in the same sequence.
void WriteCurveSet(Writer& w, const WCHAR* set, int active, const CDevelopCurveChannel (&curves)[4])
{
    w.Int(Id(set, u"Active"), active);
    // The count is written unclamped while the lists below are cut to 256 values. The reader
    // clamps the count again, so a count of 300 comes back as 256 and agrees with the lists.
    for (int c = 0; c < 4; ++c)
        w.Int(Id(set, kChannels[c], u"NodeCount"), curves[c].nodeCount);
    for (int c = 0; c < 4; ++c)
    {
        w.Floats(Id(set, kChannels[c], u"NodesX"), curves[c].nodesX, curves[c].nodeCount);
        w.Floats(Id(set, kChannels[c], u"NodesY"), curves[c].nodesY, curves[c].nodeCount);
    }
    for (int c = 0; c < 4; ++c)
        w.Float(Id(set, kChannels[c], u"Gamma"), curves[c].gamma);
    for (int c = 0; c < 4; ++c)
        w.Int(Id(set, kChannels[c], u"BlackPoint"), curves[c].blackPoint);
    for (int c = 0; c < 4; ++c)
        w.Int(Id(set, kChannels[c], u"WhitePoint"), curves[c].whitePoint);
}

void WriteAdvancedHSL(Writer& w, const CDevelopParams& p)
{
    w.Int(u"AdvancedHSL.Active", p.advancedHSLActive);
    // The response curves and the sliders have a fixed length and are written whole. The node
    // lists further down are written only as far as their node counts reach.
    w.Ints(u"AdvancedHSL.SaturationCurve", p.advancedHSLSaturationCurve, kCurveNodes);
    w.Ints(u"AdvancedHSL.BrightnessCurve", p.advancedHSLBrightnessCurve, kCurveNodes);
    w.Ints(u"AdvancedHSL.HueCurve", p.advancedHSLHueCurve, kCurveNodes);
    w.Ints(u"AdvancedHSL.SaturationSliders", p.advancedHSLSaturationSliders, kHSLSliders);
    w.Ints(u"AdvancedHSL.BrightnessSliders", p.advancedHSLBrightnessSliders, kHSLSliders);
    w.Ints(u"AdvancedHSL.HueSliders", p.advancedHSLHueSliders, kHSLSliders);
    w.Int(u"AdvancedHSL.NumSaturationNodes", p.advancedHSLNumSaturationNodes);
    // Two of the three count items carry an "i" before "Num" and the saturation one does not. The
    // spelling is part of the stored format and ReadAdvancedHSL repeats it; evening it out on one
    // side would lose the item.
    w.Int(u"AdvancedHSL.iNumBrightnessNodes", p.advancedHSLNumBrightnessNodes);
    w.Int(u"AdvancedHSL.iNumHueNodes", p.advancedHSLNumHueNodes);
    w.Floats(u"AdvancedHSL.SaturationNodesX", p.advancedHSLSaturationNodesX, p.advancedHSLNumSaturationNodes);
    w.Floats(u"AdvancedHSL.SaturationNodesY", p.advancedHSLSaturationNodesY, p.advancedHSLNumSaturationNodes);
    w.Floats(u"AdvancedHSL.BrightnessNodesX", p.advancedHSLBrightnessNodesX, p.advancedHSLNumBrightnessNodes);
    w.Floats(u"AdvancedHSL.BrightnessNodesY", p.advancedHSLBrightnessNodesY, p.advancedHSLNumBrightnessNodes);
    w.Floats(u"AdvancedHSL.HueNodesX", p.advancedHSLHueNodesX, p.advancedHSLNumHueNodes);
    w.Floats(u"AdvancedHSL.HueNodesY", p.advancedHSLHueNodesY, p.advancedHSLNumHueNodes);
    w.Int(u"AdvancedHSL.VerticalSaturation", p.advancedHSLVerticalSaturation);
    w.Int(u"AdvancedHSL.VerticalBrightness", p.advancedHSLVerticalBrightness);
    w.Int(u"AdvancedHSL.VerticalHue", p.advancedHSLVerticalHue);
}

void WriteLighting(Writer& w, const CDevelopParams& p)
{
    w.Int(u"Lighting.Active", p.lightingActive);
    w.Int(u"Lighting.Mode", p.lightingMode);
    w.Float(u"Lighting.Simple.Shadows", p.lightingSimpleShadows);
    w.Float(u"Lighting.Simple.Midtones", p.lightingSimpleMidtones);
    w.Float(u"Lighting.Simple.Highlights", p.lightingSimpleHighlights);
    w.Float(u"Lighting.LightTune.Brightening", p.lightTuneBrightening);
    w.Float(u"Lighting.LightTune.Darkening", p.lightTuneDarkening);
    // The lists use the clamped count while the item gets the raw one. With 20 points the item
    // says 20 and each list holds 16; the reader clamps the 20 to 16 and finds that the lists
    // match it.
    const int points = Count(p.lightTuneNumEQPoints, kEqualiserPoints);
    w.Int(u"Lighting.LightTune.NumEQPoints", p.lightTuneNumEQPoints);
    w.Floats(u"Lighting.LightTune.BrighteningEQPoints", p.lightTuneBrighteningEQPoints, points);
    w.Floats(u"Lighting.LightTune.DarkeningEQPoints", p.lightTuneDarkeningEQPoints, points);
    w.Int(u"Lighting.LightTune.IsAutoBrightenCurve", p.lightTuneIsAutoBrightenCurve);
    w.Int(u"Lighting.LightTune.IsAutoDarkenCurve", p.lightTuneIsAutoDarkenCurve);
    w.Int(u"Lighting.Advanced.IsAutoBrightenCurve", p.lightingAdvancedIsAutoBrightenCurve);
    w.Int(u"Lighting.Advanced.IsAutoDarkenCurve", p.lightingAdvancedIsAutoDarkenCurve);
    w.Float(u"Lighting.Advanced.BrighteningComp", p.lightingAdvancedBrighteningComp);
    w.Float(u"Lighting.Advanced.DarkeningComp", p.lightingAdvancedDarkeningComp);
    w.Float(u"Lighting.Advanced.BrighteningAmp", p.lightingAdvancedBrighteningAmp);
    w.Float(u"Lighting.Advanced.DarkeningAmp", p.lightingAdvancedDarkeningAmp);
    // Curves that are not valid are left out altogether, and no item stores the switch itself.
    // ReadLighting works it out again: a document with lighting items but no pair of full curves
    // gives lightingCurvesValid 0.
    if (p.lightingCurvesValid)
    {
        w.Floats(u"Lighting.BrighteningCurve", p.lightingBrighteningCurve, kCurveNodes);
        w.Floats(u"Lighting.DarkeningCurve", p.lightingDarkeningCurve, kCurveNodes);
    }
}

void WriteCrop(Writer& w, const CDevelopParams& p)
{
    w.Int(u"Crop.Active", p.cropActive);
    w.Int(u"Crop.Automatic", p.cropAutomatic);
    w.Float(u"Crop.Left", p.cropLeft);
    w.Float(u"Crop.Top", p.cropTop);
    w.Float(u"Crop.Right", p.cropRight);
    w.Float(u"Crop.Bottom", p.cropBottom);
    w.Int(u"Crop.ProportionConstrained", p.cropProportionConstrained);
    w.Int(u"Crop.ProportionConstrainedOriginal", p.cropProportionConstrainedOriginal);
    w.Int(u"Crop.ProportionNum", p.cropProportionNum);
    w.Int(u"Crop.ProportionDen", p.cropProportionDen);
    w.Int(u"Crop.ProportionOrientation", p.cropProportionOrientation);
}

// ---- reading ------------------------------------------------------------------------------------

// Each read answers whether the item was there under its type; a damaged
// array (fewer values than its count) counts as missing and changes nothing.
class Reader
{
public:
    // Holds the document by reference, so a Reader must not be kept longer than the document it
    // was made from. ReadGroups gets a temporary one that lasts just for the call.
    explicit Reader(const CEITCCXMLParser& doc) : doc(doc) {}
    bool Int(const std::u16string& id, int& out) const { return doc.GetInt(id.c_str(), &out) != 0; }
    bool Float(const std::u16string& id, double& out) const { return doc.GetFloat(id.c_str(), &out) != 0; }
    // At most room values; the count read into count.
    bool Floats(const std::u16string& id, double* out, int room, int& count) const
    {
        // The values go to a local buffer first, so a failed read leaves the caller's array and
        // count as they were. The buffer has 256 places, which is why room is clamped to that
        // number before the parser fills it.
        std::array<double, kCurveNodes> values{};
        int read = 0;
        room = Count(room, kCurveNodes);
        if (!doc.GetFloatArray(id.c_str(), values.data(), &read, room))
            return false;
        // Only the values that were read are copied. With 5 values read into a list of 256, places
        // 5 to 255 keep what they held before, and the count tells the caller where the fresh part
        // ends.
        std::copy_n(values.data(), read, out);
        count = read;
        return true;
    }
    // Works like Floats but does not report how many values came in. A slider item with 5 values
    // changes the first 5 of the 8 sliders, leaves the other 3 alone and still answers true.
    bool Ints(const std::u16string& id, int* out, int room) const
    {
        std::array<int, kCurveNodes> values{};
        int read = 0;
        room = Count(room, kCurveNodes);
        if (!doc.GetIntArray(id.c_str(), values.data(), &read, room))
            return false;
        std::copy_n(values.data(), read, out);
        return true;
    }
    // A text longer than the field holds is refused (the field emptied), never
    // cut into another name.
    bool Text(const std::u16string& id, WCHAR* out, int room) const
    {
        WCHAR buffer[kProfileNameRoom] = {};
        room = Count(room, kProfileNameRoom);
        std::copy_n(out, room, buffer); // an item without text leaves the field
        if (!doc.GetString(id.c_str(), buffer, room))
            return false;
        // The length is taken from the item's own text, because the buffer can hold no more than
        // room characters and would not show that something was cut. The terminator needs one
        // place, so with room 260 a name of 259 characters passes and one of 260 is refused.
        if (const CXMLNode* item = doc.FindParameter(id.c_str(), CEITCCXMLParser::kString, /*create=*/0);
            item && item->GetText() && std::char_traits<WCHAR>::length(item->GetText()) >= std::size_t(room))
            std::fill_n(buffer, room, WCHAR(0));
        // A refused name still gets here and answers true: the field is emptied and the item
        // counts as found, so its group is marked as present in the document.
        std::copy_n(buffer, room, out);
        return true;
    }
    // A float-array item is there, whole or damaged.
    bool Present(const std::u16string& id) const
    {
        return doc.FindParameter(id.c_str(), CEITCCXMLParser::kFloatArray, /*create=*/0) != nullptr;
    }
    // A node count item, kept to the lists' room.
    bool NodeCount(const std::u16string& id, int& out) const
    {
        // Read into a local first, so that out changes only when the item is there. A stored -5
        // becomes 0 and a stored 1000 becomes 256, which keeps later loops over the node lists
        // inside their arrays.
        int count = 0;
        if (!Int(id, count))
            return false;
        out = Count(count, kCurveNodes);
        return true;
    }
    // A node list: its count becomes the curve's node count.
    bool Nodes(const std::u16string& id, double* out, int& nodeCount) const
    {
        return Floats(id, out, kCurveNodes, nodeCount);
    }

private:
    const CEITCCXMLParser& doc;
};

// Reads one curve set into the four channels and answers whether at least one of its items was
// there. Items that are missing leave their fields alone, so a partial set is laid over the values
// the caller already had.
bool ReadCurveSet(const Reader& r, const WCHAR* set, int& active, CDevelopCurveChannel (&curves)[4])
{
    // The results are joined with |= and not with ||, here and in the other group readers. With ||
    // the first item found would stop the reads after it, and the rest of the group would stay at
    // its old values.
    bool found = r.Int(Id(set, u"Active"), active);
    for (int c = 0; c < 4; ++c)
        found |= r.NodeCount(Id(set, kChannels[c], u"NodeCount"), curves[c].nodeCount);
    for (int c = 0; c < 4; ++c)
    {
        // The lists come after the count item on purpose, since each list that is read replaces
        // nodeCount with its own length. When both lists are there the Y list, read last, sets the
        // final count; the count item stands only when neither list can be read.
        found |= r.Nodes(Id(set, kChannels[c], u"NodesX"), curves[c].nodesX, curves[c].nodeCount);
        found |= r.Nodes(Id(set, kChannels[c], u"NodesY"), curves[c].nodesY, curves[c].nodeCount);
    }
    for (int c = 0; c < 4; ++c)
        found |= r.Float(Id(set, kChannels[c], u"Gamma"), curves[c].gamma);
    for (int c = 0; c < 4; ++c)
        found |= r.Int(Id(set, kChannels[c], u"BlackPoint"), curves[c].blackPoint);
    for (int c = 0; c < 4; ++c)
        found |= r.Int(Id(set, kChannels[c], u"WhitePoint"), curves[c].whitePoint);
    return found;
}

bool ReadAdvancedHSL(const Reader& r, CDevelopParams& p)
{
    bool found = r.Int(u"AdvancedHSL.Active", p.advancedHSLActive);
    // The answer covers only whether an item was read, not how long it was. A response curve with
    // fewer than 256 values replaces just its first part.
    found |= r.Ints(u"AdvancedHSL.SaturationCurve", p.advancedHSLSaturationCurve, kCurveNodes);
    found |= r.Ints(u"AdvancedHSL.BrightnessCurve", p.advancedHSLBrightnessCurve, kCurveNodes);
    found |= r.Ints(u"AdvancedHSL.HueCurve", p.advancedHSLHueCurve, kCurveNodes);
    found |= r.Ints(u"AdvancedHSL.SaturationSliders", p.advancedHSLSaturationSliders, kHSLSliders);
    found |= r.Ints(u"AdvancedHSL.BrightnessSliders", p.advancedHSLBrightnessSliders, kHSLSliders);
    found |= r.Ints(u"AdvancedHSL.HueSliders", p.advancedHSLHueSliders, kHSLSliders);
    // As in the curve sets, the counts are read before the node lists, so that the length of a
    // list that is really there overrides the stored number.
    found |= r.NodeCount(u"AdvancedHSL.NumSaturationNodes", p.advancedHSLNumSaturationNodes);
    found |= r.NodeCount(u"AdvancedHSL.iNumBrightnessNodes", p.advancedHSLNumBrightnessNodes);
    found |= r.NodeCount(u"AdvancedHSL.iNumHueNodes", p.advancedHSLNumHueNodes);
    found |= r.Nodes(u"AdvancedHSL.SaturationNodesX", p.advancedHSLSaturationNodesX, p.advancedHSLNumSaturationNodes);
    found |= r.Nodes(u"AdvancedHSL.SaturationNodesY", p.advancedHSLSaturationNodesY, p.advancedHSLNumSaturationNodes);
    found |= r.Nodes(u"AdvancedHSL.BrightnessNodesX", p.advancedHSLBrightnessNodesX, p.advancedHSLNumBrightnessNodes);
    found |= r.Nodes(u"AdvancedHSL.BrightnessNodesY", p.advancedHSLBrightnessNodesY, p.advancedHSLNumBrightnessNodes);
    found |= r.Nodes(u"AdvancedHSL.HueNodesX", p.advancedHSLHueNodesX, p.advancedHSLNumHueNodes);
    found |= r.Nodes(u"AdvancedHSL.HueNodesY", p.advancedHSLHueNodesY, p.advancedHSLNumHueNodes);
    found |= r.Int(u"AdvancedHSL.VerticalSaturation", p.advancedHSLVerticalSaturation);
    found |= r.Int(u"AdvancedHSL.VerticalBrightness", p.advancedHSLVerticalBrightness);
    found |= r.Int(u"AdvancedHSL.VerticalHue", p.advancedHSLVerticalHue);
    return found;
}

bool ReadLighting(const Reader& r, CDevelopParams& p)
{
    bool found = r.Int(u"Lighting.Active", p.lightingActive);
    found |= r.Int(u"Lighting.Mode", p.lightingMode);
    found |= r.Float(u"Lighting.Simple.Shadows", p.lightingSimpleShadows);
    found |= r.Float(u"Lighting.Simple.Midtones", p.lightingSimpleMidtones);
    found |= r.Float(u"Lighting.Simple.Highlights", p.lightingSimpleHighlights);
    found |= r.Float(u"Lighting.LightTune.Brightening", p.lightTuneBrightening);
    found |= r.Float(u"Lighting.LightTune.Darkening", p.lightTuneDarkening);
    // The equaliser: at most 16 points; the two point lists count only when
    // both hold exactly that many.
    int points = 0;
    // The count goes through a local so that it can be clamped before it reaches the parameters.
    // Without the item, the count already in p stays and is the one the lists are compared with
    // below.
    if (r.Int(u"Lighting.LightTune.NumEQPoints", points))
    {
        p.lightTuneNumEQPoints = Count(points, kEqualiserPoints);
        found = true;
    }
    // The start value -1 can never equal a clamped count, so a list that is missing cannot pass
    // the comparison below, not even when the count is 0.
    int brightening = -1, darkening = -1;
    // The single & makes both reads run. With && a missing brightening list would keep the
    // darkening list from being read at all.
    const bool bothPoints =
        r.Floats(u"Lighting.LightTune.BrighteningEQPoints", p.lightTuneBrighteningEQPoints, kEqualiserPoints,
                 brightening) &
        r.Floats(u"Lighting.LightTune.DarkeningEQPoints", p.lightTuneDarkeningEQPoints, kEqualiserPoints, darkening);
    // The comparison decides only whether the lists mark the group as found. With a count of 9 and
    // two lists of 5 values they add nothing to the answer, though the values read are already in
    // p by then.
    found |= bothPoints && brightening == p.lightTuneNumEQPoints && darkening == p.lightTuneNumEQPoints;
    found |= r.Int(u"Lighting.LightTune.IsAutoBrightenCurve", p.lightTuneIsAutoBrightenCurve);
    found |= r.Int(u"Lighting.LightTune.IsAutoDarkenCurve", p.lightTuneIsAutoDarkenCurve);
    found |= r.Int(u"Lighting.Advanced.IsAutoBrightenCurve", p.lightingAdvancedIsAutoBrightenCurve);
    found |= r.Int(u"Lighting.Advanced.IsAutoDarkenCurve", p.lightingAdvancedIsAutoDarkenCurve);
    found |= r.Float(u"Lighting.Advanced.BrighteningComp", p.lightingAdvancedBrighteningComp);
    found |= r.Float(u"Lighting.Advanced.DarkeningComp", p.lightingAdvancedDarkeningComp);
    found |= r.Float(u"Lighting.Advanced.BrighteningAmp", p.lightingAdvancedBrighteningAmp);
    found |= r.Float(u"Lighting.Advanced.DarkeningAmp", p.lightingAdvancedDarkeningAmp);
    // The response curves are valid only as a pair of full curves; a
    // document without lighting items leaves the switch as it was.
    int brighteningCount = 0, darkeningCount = 0;
    // Both curves are read into p before anything is judged, each with its own result and length.
    // Readers of p must therefore look at lightingCurvesValid and not at the curve values.
    const bool brighteningRead =
        r.Floats(u"Lighting.BrighteningCurve", p.lightingBrighteningCurve, kCurveNodes, brighteningCount);
    const bool darkeningRead =
        r.Floats(u"Lighting.DarkeningCurve", p.lightingDarkeningCurve, kCurveNodes, darkeningCount);
    // Any trace of lighting settles the switch anew. Two curves of 256 values give 1; 256 and 100
    // values give 0; a damaged curve item fails its read but is still seen by Present, so it also
    // gives 0 and an old 1 cannot survive next to it.
    if (found || brighteningRead || darkeningRead || r.Present(u"Lighting.BrighteningCurve") ||
        r.Present(u"Lighting.DarkeningCurve"))
        p.lightingCurvesValid = brighteningRead && darkeningRead && brighteningCount == kCurveNodes &&
                                        darkeningCount == kCurveNodes
                                    ? 1
                                    : 0;
    // Curves alone mark the group as found only as a valid pair. A document whose sole lighting
    // item is one curve clears the switch and yet reports no lighting group.
    return found || (brighteningRead && darkeningRead && p.lightingCurvesValid);
}

// Reads the crop frame and its proportion. The frame's edges are stored as they come from the
// item; neither their range nor their order is checked here.
bool ReadCrop(const Reader& r, CDevelopParams& p)
{
    bool found = r.Int(u"Crop.Active", p.cropActive);
    found |= r.Int(u"Crop.Automatic", p.cropAutomatic);
    found |= r.Float(u"Crop.Left", p.cropLeft);
    found |= r.Float(u"Crop.Top", p.cropTop);
    found |= r.Float(u"Crop.Right", p.cropRight);
    found |= r.Float(u"Crop.Bottom", p.cropBottom);
    found |= r.Int(u"Crop.ProportionConstrained", p.cropProportionConstrained);
    found |= r.Int(u"Crop.ProportionConstrainedOriginal", p.cropProportionConstrainedOriginal);
    found |= r.Int(u"Crop.ProportionNum", p.cropProportionNum);
    found |= r.Int(u"Crop.ProportionDen", p.cropProportionDen);
    // Documents older than the orientation item: none chosen.
    if (found)
        p.cropProportionOrientation = -1;
    // Read after the default has been set, so a stored orientation replaces the -1. In a document
    // with no crop item the field keeps the caller's value.
    found |= r.Int(u"Crop.ProportionOrientation", p.cropProportionOrientation);
    return found;
}

// Reads every group and sets its flag to 1 when at least one of its items was there, else to 0.
// Parameters without an item keep their values, so the caller can lay a partial document over a
// complete set.
void ReadGroups(const Reader& r, CDevelopParams& p, CDevelopSettingsFlags& flags)
{
    // Clears what the caller had in the flags, so that on return they speak of this document
    // alone.
    flags.SetAll(0);
    r.Int(u"Exposure.Active", p.exposureActive); // sets no group of its own
    flags.exposureAmount = r.Float(u"Exposure.Exposure", p.exposureExposure);
    flags.highlightRecovery = r.Float(u"Exposure.HighlightRecovery", p.exposureHighlightRecovery);
    flags.fillLight = r.Float(u"Exposure.FillLight", p.exposureFillLight);
    // The reads are joined with a single | so that each one runs; || would skip ContrastAsShot
    // once Contrast had been found. The operands may run in any order, which does no harm because
    // each writes a field of its own.
    flags.contrast = r.Int(u"Exposure.Contrast", p.exposureContrast) |
                     r.Int(u"Exposure.ContrastAsShot", p.exposureContrastAsShot);
    flags.saturationVibrance = r.Int(u"Exposure.Saturation", p.exposureSaturation) |
                               r.Int(u"Exposure.Vibrance", p.exposureVibrance) |
                               r.Int(u"Exposure.VibranceAsShot", p.exposureVibranceAsShot);

    flags.whiteBalance = r.Int(u"WhiteBalance.Active", p.whiteBalanceActive) |
                         r.Int(u"WhiteBalance.AsShot", p.whiteBalanceAsShot) |
                         r.Int(u"WhiteBalance.Temperature", p.whiteBalanceTemperature) |
                         r.Int(u"WhiteBalance.Tint", p.whiteBalanceTint) |
                         r.Int(u"WhiteBalance.Strength", p.whiteBalanceStrength);
    flags.toneCurves = ReadCurveSet(r, kToneCurves, p.toneCurvesActive, p.toneCurves);
    flags.cameraCurves = ReadCurveSet(r, kCameraCurves, p.cameraCurvesActive, p.cameraCurves);
    // The name's room is taken from the array itself, so resizing the field needs no change here
    // as long as it does not exceed the 260 places of the buffer in Reader::Text.
    flags.colorProfile = r.Int(u"ColorProfile.Active", p.colorProfileActive) |
                         r.Int(u"ColorProfile.UseColorProfile", p.colorProfileUseColorProfile) |
                         r.Text(u"ColorProfile.ProfileName", p.colorProfileProfileName,
                                int(std::size(p.colorProfileProfileName)));
    flags.advancedHSL = ReadAdvancedHSL(r, p);
    flags.lighting = ReadLighting(r, p);
    flags.sharpening = r.Int(u"Sharpening.AsShot", p.sharpeningAsShot) |
                       r.Int(u"Sharpening.Active", p.sharpeningActive) |
                       r.Int(u"Sharpening.Amount", p.sharpeningAmount) |
                       r.Int(u"Sharpening.Radius", p.sharpeningRadius) |
                       r.Int(u"Sharpening.Threshold", p.sharpeningThreshold);
    flags.noiseReduction = r.Int(u"NoiseReduction.AsShot", p.noiseReductionAsShot) |
                           r.Int(u"NoiseReduction.Active", p.noiseReductionActive) |
                           r.Float(u"NoiseReduction.Luma", p.noiseReductionLuma) |
                           r.Float(u"NoiseReduction.Color", p.noiseReductionColor);
    flags.chromaticAberration = r.Int(u"ChromaticAberration.bActive", p.chromaticAberrationActive) |
                                r.Int(u"ChromaticAberration.nRedCyan", p.chromaticAberrationRedCyan) |
                                r.Int(u"ChromaticAberration.nBlueYellow", p.chromaticAberrationBlueYellow);
    flags.lensDistortion = r.Int(u"LensDistortion.bActive", p.lensDistortionActive) |
                           r.Int(u"LensDistortion.nCorrection", p.lensDistortionCorrection);
    flags.rotation = r.Int(u"Rotation.Active", p.rotationActive) | r.Int(u"Rotation.Rotate90", p.rotationRotate90) |
                     r.Float(u"Rotation.StraightenAngle", p.rotationStraightenAngle);
    flags.perspective = r.Int(u"Perspective.Active", p.perspectiveActive) |
                        r.Int(u"Perspective.Vertical", p.perspectiveVertical) |
                        r.Int(u"Perspective.Horizontal", p.perspectiveHorizontal) |
                        r.Int(u"Perspective.TrapezoidH", p.perspectiveTrapezoidH) |
                        r.Int(u"Perspective.TrapezoidV", p.perspectiveTrapezoidV);
    flags.crop = ReadCrop(r, p);
}

// A quarter-turn count brought into -1 … 2 (a whole turn is none); any int
// from a file, without overflow.
int QuarterTurns(int turns)
{
    // In C++ the remainder takes the sign of the left side, so 4 is added and the remainder taken
    // again to reach 0 … 3. For -1 the steps are -1, 3, 3 and the result is -1; for 6 they are 2,
    // 6, 2 and the result is 2; -2 also ends at 2.
    const int r = (turns % 4 + 4) % 4;
    return r == 3 ? -1 : r;
}
} // namespace

// ---- the flags ----------------------------------------------------------------------------------

int& CDevelopSettingsFlags::Group(int index)
{
    // Gives the named members an index, so that loops can run over them. The order must stay the
    // same as in kGroupBits: entry 5 is the white balance in both, and swapping two entries in one
    // table only would store groups under each other's bits.
    int* const groups[kGroupCount] = {&exposureAmount, &highlightRecovery, &contrast,      &fillLight,
                                      &saturationVibrance, &whiteBalance, &colorProfile,  &toneCurves,
                                      &cameraCurves,   &lighting,          &sharpening,    &noiseReduction,
                                      &chromaticAberration, &lensDistortion, &rotation,    &perspective,
                                      &crop,           &advancedHSL};
    // An index out of range is pulled to the first or last group instead of reading past the
    // table, so a wrong index yields a real group and no error.
    return *groups[std::clamp(index, 0, kGroupCount - 1)];
}

// Borrows the other overload to keep a single table of members. The cast does not lead to a write,
// since the value is returned as a copy.
int CDevelopSettingsFlags::Group(int index) const { return const_cast<CDevelopSettingsFlags*>(this)->Group(index); }

// Gives the position of the bit, not a mask; callers have to shift by it themselves. Index 5 gives
// 7, for example, and the mask for that group is 1 shifted left by 7, which is 128.
unsigned CDevelopSettingsFlags::BitOf(int index) { return kGroupBits[std::clamp(index, 0, kGroupCount - 1)]; }

void CDevelopSettingsFlags::SetAll(int value)
{
    for (int i = 0; i < kGroupCount; ++i)
        Group(i) = value;
}

// Packs the flags into one number. Any value other than zero counts as set: exposure amount and
// white balance together give bits 0 and 7, which is 129.
unsigned CDevelopSettingsFlags::ToBits() const
{
    unsigned mask = 0;
    for (int i = 0; i < kGroupCount; ++i)
        if (Group(i))
            mask |= 1u << kGroupBits[i];
    return mask;
}

// The reverse of ToBits: every group is overwritten with 0 or 1, so 129 sets exposure amount and
// white balance and clears the rest. Bits that belong to no group, such as 4, 5 and 11, are
// ignored and do not come back from ToBits.
void CDevelopSettingsFlags::FromBits(unsigned mask)
{
    for (int i = 0; i < kGroupCount; ++i)
        Group(i) = (mask >> kGroupBits[i]) & 1u;
}

// These five groups share the one switch Exposure.Active. Both writing and copying ask here
// whether that switch has to go along.
bool CDevelopSettingsFlags::AnyExposure() const
{
    return exposureAmount || highlightRecovery || contrast || fillLight || saturationVibrance;
}

// ---- the document -------------------------------------------------------------------------------

int DevelopParamsToXMLSelective(const CDevelopParams& p, const CDevelopSettingsFlags& flags, CWideString& text)
{
    // Starts from a fresh document on each call and adds only the chosen groups. A group left out
    // has no items at all, which is how a later read can tell that it was not stored.
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(kDevelopCommand);
    Writer w(doc);
    // The shared switch is written once, as soon as one of the five exposure groups is chosen.
    // Since it does not tell which of them was meant, the reader sets no flag for it.
    if (flags.AnyExposure())
        w.Int(u"Exposure.Active", p.exposureActive);
    if (flags.exposureAmount)
        w.Float(u"Exposure.Exposure", p.exposureExposure);
    if (flags.highlightRecovery)
        w.Float(u"Exposure.HighlightRecovery", p.exposureHighlightRecovery);
    if (flags.fillLight)
        w.Float(u"Exposure.FillLight", p.exposureFillLight);
    if (flags.contrast)
    {
        w.Int(u"Exposure.Contrast", p.exposureContrast);
        w.Int(u"Exposure.ContrastAsShot", p.exposureContrastAsShot);
    }
    if (flags.saturationVibrance)
    {
        w.Int(u"Exposure.Saturation", p.exposureSaturation);
        w.Int(u"Exposure.Vibrance", p.exposureVibrance);
        w.Int(u"Exposure.VibranceAsShot", p.exposureVibranceAsShot);
    }
    if (flags.whiteBalance)
    {
        w.Int(u"WhiteBalance.Active", p.whiteBalanceActive);
        w.Int(u"WhiteBalance.AsShot", p.whiteBalanceAsShot);
        w.Int(u"WhiteBalance.Temperature", p.whiteBalanceTemperature);
        w.Int(u"WhiteBalance.Tint", p.whiteBalanceTint);
        w.Int(u"WhiteBalance.Strength", p.whiteBalanceStrength);
    }
    if (flags.toneCurves)
        WriteCurveSet(w, kToneCurves, p.toneCurvesActive, p.toneCurves);
    if (flags.cameraCurves)
        WriteCurveSet(w, kCameraCurves, p.cameraCurvesActive, p.cameraCurves);
    if (flags.colorProfile)
    {
        w.Int(u"ColorProfile.Active", p.colorProfileActive);
        w.Int(u"ColorProfile.UseColorProfile", p.colorProfileUseColorProfile);
        // The array's size is passed as the limit, so the whole field may be searched for the
        // terminator and nothing beyond it.
        w.Text(u"ColorProfile.ProfileName", p.colorProfileProfileName, int(std::size(p.colorProfileProfileName)));
    }
    if (flags.advancedHSL)
        WriteAdvancedHSL(w, p);
    if (flags.lighting)
        WriteLighting(w, p);
    if (flags.sharpening)
    {
        w.Int(u"Sharpening.AsShot", p.sharpeningAsShot);
        w.Int(u"Sharpening.Active", p.sharpeningActive);
        w.Int(u"Sharpening.Amount", p.sharpeningAmount);
        w.Int(u"Sharpening.Radius", p.sharpeningRadius);
        w.Int(u"Sharpening.Threshold", p.sharpeningThreshold);
    }
    if (flags.noiseReduction)
    {
        w.Int(u"NoiseReduction.AsShot", p.noiseReductionAsShot);
        w.Int(u"NoiseReduction.Active", p.noiseReductionActive);
        w.Float(u"NoiseReduction.Luma", p.noiseReductionLuma);
        w.Float(u"NoiseReduction.Color", p.noiseReductionColor);
    }
    if (flags.chromaticAberration)
    {
        w.Int(u"ChromaticAberration.bActive", p.chromaticAberrationActive);
        w.Int(u"ChromaticAberration.nRedCyan", p.chromaticAberrationRedCyan);
        w.Int(u"ChromaticAberration.nBlueYellow", p.chromaticAberrationBlueYellow);
    }
    if (flags.lensDistortion)
    {
        w.Int(u"LensDistortion.bActive", p.lensDistortionActive);
        w.Int(u"LensDistortion.nCorrection", p.lensDistortionCorrection);
    }
    if (flags.rotation)
    {
        w.Int(u"Rotation.Active", p.rotationActive);
        w.Int(u"Rotation.Rotate90", p.rotationRotate90);
        w.Float(u"Rotation.StraightenAngle", p.rotationStraightenAngle);
    }
    if (flags.perspective)
    {
        w.Int(u"Perspective.Active", p.perspectiveActive);
        w.Int(u"Perspective.Vertical", p.perspectiveVertical);
        w.Int(u"Perspective.Horizontal", p.perspectiveHorizontal);
        w.Int(u"Perspective.TrapezoidH", p.perspectiveTrapezoidH);
        w.Int(u"Perspective.TrapezoidV", p.perspectiveTrapezoidV);
    }
    if (flags.crop)
        WriteCrop(w, p);
    // The text is made only after all groups have been added; items set later would not be in it.
    doc.GetXML(text, nullptr);
    return 1;
}

int DevelopParamsToXML(const CDevelopParams& params, CWideString& text)
{
    // The flags are default-built, so the default values of CDevelopSettingsFlags decide which
    // groups go into the document. Changing those defaults changes what is stored here and by
    // RotateDevelopSettingsXML.
    return DevelopParamsToXMLSelective(params, CDevelopSettingsFlags{}, text);
}

// Answers 0 for a null, empty or unusable text, before params or flags have been touched. In the
// present format it answers 1 even if no group was found, so a caller that needs to know must look
// at the flags.
int DevelopParamsFromXMLSelective(const WCHAR* text, CDevelopParams& params, CDevelopSettingsFlags& flags)
{
    CEITCCXMLParser doc;
    // The foundation's reader takes plain words for a text node: a text
    // without "command" and "parameters" is no settings document either.
    if (!text || !*text || !doc.Parse(text) || !doc.GetParameters())
        return 0;
    // A document with the legacy mark goes to its own reader, and that reader's answer is
    // returned. The flags are not handed to it, so on this path they keep what the caller put in
    // them.
    if (doc.FindParameter(kLegacyDocumentMark, CEITCCXMLParser::kInt, /*create=*/0))
        return ReadLegacyDevelopSettings(params, doc);
    ReadGroups(Reader(doc), params, flags);
    return 1;
}

int DevelopParamsFromXML(const WCHAR* text, CDevelopParams& params)
{
    // The flags are needed for the call but dropped afterwards; callers who must know which groups
    // were stored use the selective function.
    CDevelopSettingsFlags found;
    return DevelopParamsFromXMLSelective(text, params, found);
}

// ---- copying and turning ------------------------------------------------------------------------

void CopyDevelopSettings(const CDevelopParams& from, CDevelopParams& to, const CDevelopSettingsFlags& flags)
{
    // Each chosen group is copied as a whole and the others are left alone in the target. A new
    // field has to be added to its group here as well as to the writer and the reader, or it will
    // be lost when settings are copied.
    if (flags.exposureAmount)
        to.exposureExposure = from.exposureExposure;
    if (flags.highlightRecovery)
        to.exposureHighlightRecovery = from.exposureHighlightRecovery;
    if (flags.fillLight)
        to.exposureFillLight = from.exposureFillLight;
    if (flags.contrast)
    {
        to.exposureContrast = from.exposureContrast;
        to.exposureContrastAsShot = from.exposureContrastAsShot;
    }
    if (flags.saturationVibrance)
    {
        to.exposureSaturation = from.exposureSaturation;
        to.exposureVibrance = from.exposureVibrance;
        to.exposureVibranceAsShot = from.exposureVibranceAsShot;
    }
    // The switch follows if any of the five groups above was copied. Without it, a copied exposure
    // value could land in a target whose exposure settings are switched off.
    if (flags.AnyExposure())
        to.exposureActive = from.exposureActive;
    if (flags.whiteBalance)
    {
        to.whiteBalanceActive = from.whiteBalanceActive;
        to.whiteBalanceAsShot = from.whiteBalanceAsShot;
        to.whiteBalanceTemperature = from.whiteBalanceTemperature;
        to.whiteBalanceTint = from.whiteBalanceTint;
        to.whiteBalanceStrength = from.whiteBalanceStrength;
    }
    if (flags.toneCurves)
    {
        to.toneCurvesActive = from.toneCurvesActive;
        // Assigns whole channels, so nodes, counts, gamma and the black and white points of a
        // curve stay together.
        std::copy(std::begin(from.toneCurves), std::end(from.toneCurves), std::begin(to.toneCurves));
    }
    if (flags.cameraCurves)
    {
        to.cameraCurvesActive = from.cameraCurvesActive;
        std::copy(std::begin(from.cameraCurves), std::end(from.cameraCurves), std::begin(to.cameraCurves));
    }
    if (flags.advancedHSL)
    {
        to.advancedHSLActive = from.advancedHSLActive;
        std::copy(std::begin(from.advancedHSLSaturationCurve), std::end(from.advancedHSLSaturationCurve),
                  to.advancedHSLSaturationCurve);
        std::copy(std::begin(from.advancedHSLHueCurve), std::end(from.advancedHSLHueCurve), to.advancedHSLHueCurve);
        std::copy(std::begin(from.advancedHSLBrightnessCurve), std::end(from.advancedHSLBrightnessCurve),
                  to.advancedHSLBrightnessCurve);
        std::copy(std::begin(from.advancedHSLSaturationSliders), std::end(from.advancedHSLSaturationSliders),
                  to.advancedHSLSaturationSliders);
        std::copy(std::begin(from.advancedHSLBrightnessSliders), std::end(from.advancedHSLBrightnessSliders),
                  to.advancedHSLBrightnessSliders);
        std::copy(std::begin(from.advancedHSLHueSliders), std::end(from.advancedHSLHueSliders),
                  to.advancedHSLHueSliders);
        to.advancedHSLNumSaturationNodes = from.advancedHSLNumSaturationNodes;
        to.advancedHSLNumBrightnessNodes = from.advancedHSLNumBrightnessNodes;
        to.advancedHSLNumHueNodes = from.advancedHSLNumHueNodes;
        // The lists are copied at their full 256 places and not just up to the node count. This
        // needs no check of the counts, and what lies past them arrives unchanged too.
        std::copy_n(from.advancedHSLSaturationNodesX, kCurveNodes, to.advancedHSLSaturationNodesX);
        std::copy_n(from.advancedHSLSaturationNodesY, kCurveNodes, to.advancedHSLSaturationNodesY);
        std::copy_n(from.advancedHSLBrightnessNodesX, kCurveNodes, to.advancedHSLBrightnessNodesX);
        std::copy_n(from.advancedHSLBrightnessNodesY, kCurveNodes, to.advancedHSLBrightnessNodesY);
        std::copy_n(from.advancedHSLHueNodesX, kCurveNodes, to.advancedHSLHueNodesX);
        std::copy_n(from.advancedHSLHueNodesY, kCurveNodes, to.advancedHSLHueNodesY);
        to.advancedHSLVerticalSaturation = from.advancedHSLVerticalSaturation;
        to.advancedHSLVerticalBrightness = from.advancedHSLVerticalBrightness;
        to.advancedHSLVerticalHue = from.advancedHSLVerticalHue;
    }
    if (flags.colorProfile)
    {
        to.colorProfileActive = from.colorProfileActive;
        to.colorProfileUseColorProfile = from.colorProfileUseColorProfile;
        std::copy(std::begin(from.colorProfileProfileName), std::end(from.colorProfileProfileName),
                  to.colorProfileProfileName);
    }
    if (flags.lighting)
    {
        to.lightingActive = from.lightingActive;
        to.lightingMode = from.lightingMode;
        // The switch and both curves must be copied together, because it tells whether the curve
        // values may be used.
        to.lightingCurvesValid = from.lightingCurvesValid;
        std::copy_n(from.lightingBrighteningCurve, kCurveNodes, to.lightingBrighteningCurve);
        std::copy_n(from.lightingDarkeningCurve, kCurveNodes, to.lightingDarkeningCurve);
        // This field travels with the lighting group only when settings are copied in memory;
        // WriteLighting and ReadLighting have no item for it.
        to.deferRawConversion = from.deferRawConversion;
        to.lightingSimpleShadows = from.lightingSimpleShadows;
        to.lightingSimpleMidtones = from.lightingSimpleMidtones;
        to.lightingSimpleHighlights = from.lightingSimpleHighlights;
        to.lightTuneBrightening = from.lightTuneBrightening;
        to.lightTuneDarkening = from.lightTuneDarkening;
        to.lightTuneNumEQPoints = from.lightTuneNumEQPoints;
        std::copy_n(from.lightTuneBrighteningEQPoints, kEqualiserPoints, to.lightTuneBrighteningEQPoints);
        std::copy_n(from.lightTuneDarkeningEQPoints, kEqualiserPoints, to.lightTuneDarkeningEQPoints);
        to.lightTuneIsAutoBrightenCurve = from.lightTuneIsAutoBrightenCurve;
        to.lightTuneIsAutoDarkenCurve = from.lightTuneIsAutoDarkenCurve;
        to.lightingAdvancedBrighteningComp = from.lightingAdvancedBrighteningComp;
        to.lightingAdvancedDarkeningComp = from.lightingAdvancedDarkeningComp;
        to.lightingAdvancedBrighteningAmp = from.lightingAdvancedBrighteningAmp;
        to.lightingAdvancedDarkeningAmp = from.lightingAdvancedDarkeningAmp;
        to.lightingAdvancedIsAutoBrightenCurve = from.lightingAdvancedIsAutoBrightenCurve;
        to.lightingAdvancedIsAutoDarkenCurve = from.lightingAdvancedIsAutoDarkenCurve;
    }
    if (flags.sharpening)
    {
        to.sharpeningActive = from.sharpeningActive;
        to.sharpeningAsShot = from.sharpeningAsShot;
        to.sharpeningAmount = from.sharpeningAmount;
        to.sharpeningRadius = from.sharpeningRadius;
        to.sharpeningThreshold = from.sharpeningThreshold;
    }
    if (flags.noiseReduction)
    {
        to.noiseReductionActive = from.noiseReductionActive;
        to.noiseReductionAsShot = from.noiseReductionAsShot;
        to.noiseReductionLuma = from.noiseReductionLuma;
        to.noiseReductionColor = from.noiseReductionColor;
        // Like deferRawConversion, this one is copied but has no item in the document, so it does
        // not survive writing and reading back.
        to.noisePyramid = from.noisePyramid;
    }
    if (flags.chromaticAberration)
    {
        to.chromaticAberrationActive = from.chromaticAberrationActive;
        to.chromaticAberrationRedCyan = from.chromaticAberrationRedCyan;
        to.chromaticAberrationBlueYellow = from.chromaticAberrationBlueYellow;
    }
    if (flags.lensDistortion)
    {
        to.lensDistortionActive = from.lensDistortionActive;
        to.lensDistortionCorrection = from.lensDistortionCorrection;
    }
    if (flags.rotation)
    {
        to.rotationActive = from.rotationActive;
        to.rotationRotate90 = from.rotationRotate90;
        to.rotationStraightenAngle = from.rotationStraightenAngle;
    }
    if (flags.perspective)
    {
        to.perspectiveActive = from.perspectiveActive;
        to.perspectiveVertical = from.perspectiveVertical;
        to.perspectiveHorizontal = from.perspectiveHorizontal;
        to.perspectiveTrapezoidH = from.perspectiveTrapezoidH;
        to.perspectiveTrapezoidV = from.perspectiveTrapezoidV;
    }
    if (flags.crop)
    {
        to.cropActive = from.cropActive;
        to.cropAutomatic = from.cropAutomatic;
        to.cropLeft = from.cropLeft;
        to.cropTop = from.cropTop;
        to.cropRight = from.cropRight;
        to.cropBottom = from.cropBottom;
        to.cropProportionConstrained = from.cropProportionConstrained;
        to.cropProportionConstrainedOriginal = from.cropProportionConstrainedOriginal;
        to.cropProportionOrientation = from.cropProportionOrientation;
        to.cropProportionNum = from.cropProportionNum;
        to.cropProportionDen = from.cropProportionDen;
    }
}

// Adds the quarter turns of one set to another and keeps the crop on the same part of the picture.
// Only rotationRotate90 is taken from turn. The answer is 1, or 0 when an active perspective
// correction had to be dropped and the crop with it.
int AddDevelopRotation(const CDevelopParams& turn, CDevelopParams& p)
{
    p.rotationActive = 1;
    const int added = QuarterTurns(turn.rotationRotate90);
    // Both counts are reduced before they are added, so the sum stays between -2 and 4 and cannot
    // overflow. A stored 1 and an added 2 make 3, which is kept as -1.
    const int turns = QuarterTurns(QuarterTurns(p.rotationRotate90) + added);
    int result = 1;
    if (p.perspectiveActive)
    {
        // The correction's amounts belong to the old orientation.
        p.perspectiveActive = 0;
        p.perspectiveVertical = p.perspectiveHorizontal = p.perspectiveTrapezoidH = p.perspectiveTrapezoidV = 0;
        // The crop is reset to the whole frame, 0 to 1 on both axes, along with the perspective.
        // With the switch off, the block that turns the crop is skipped as well.
        p.cropActive = 0;
        p.cropLeft = p.cropTop = 0.0;
        p.cropRight = p.cropBottom = 1.0;
        result = 0;
    }
    if (p.cropActive)
    {
        // The edges are copied first because each new edge is made from a different old one.
        // Working on the fields directly would use edges that had already been replaced.
        const double l = p.cropLeft, t = p.cropTop, r = p.cropRight, b = p.cropBottom;
        // Goes by the added turn and not by the new total, since the stored edges already fit the
        // picture as it was turned before.
        switch (added)
        {
        case 1:
            // One turn clockwise takes a point (x, y) to (1 - y, x). A crop with left 0.1, top
            // 0.2, right 0.5 and bottom 0.9 becomes left 0.1, top 0.1, right 0.8 and bottom 0.5,
            // so its width and height change places.
            p.cropLeft = 1 - b, p.cropTop = l, p.cropRight = 1 - t, p.cropBottom = r;
            break;
        case -1:
            // One turn the other way takes (x, y) to (y, 1 - x). The same crop becomes left 0.2,
            // top 0.5, right 0.9 and bottom 0.9.
            p.cropLeft = t, p.cropTop = 1 - r, p.cropRight = b, p.cropBottom = 1 - l;
            break;
        case 2:
            // A half turn mirrors both axes. Opposite edges change places so that left stays below
            // right and top below bottom: the same crop becomes left 0.5, top 0.1, right 0.9 and
            // bottom 0.8.
            p.cropLeft = 1 - r, p.cropTop = 1 - b, p.cropRight = 1 - l, p.cropBottom = 1 - t;
            break;
        default:
            break;
        }
    }
    p.rotationRotate90 = turns;
    return result;
}

int RotateDevelopSettingsXML(const WCHAR* stored, CWideString& output, const CDevelopParams& turn)
{
    // With nothing stored there is nothing to add to, so the turn's own parameters become the
    // document and the answer is the writer's 1.
    if (!stored || !*stored)
        return DevelopParamsToXML(turn, output);
    // The set is made on the heap because it is big: the eight curve channels alone hold 16 lists
    // of 256 doubles, which is 32 KB with 8-byte doubles.
    auto params = std::make_unique<CDevelopParams>();
    // Items missing from the stored text keep the values of the freshly made set. The answer is
    // not looked at, so a text that cannot be read leaves that fresh set to be turned and written.
    DevelopParamsFromXML(stored, *params);
    const int result = AddDevelopRotation(turn, *params);
    // Writes with the default-built flags and not with the groups found in the stored text, so the
    // new document may hold groups that the old one did not. The answer returned is the one from
    // the turn, where 0 means that perspective and crop were reset.
    DevelopParamsToXML(*params, output);
    return result;
}
