// The "Develop" document: round trips, what other XML readers see of it,
// the group switches and their stored mask, the groups carried by a
// document, copies of groups and quarter turns of stored settings.

#include "Common/imaging/develop/DevelopSettings.h"

#include "DevelopTestSupport.h"
#include "Common/imaging/develop/DevelopState.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using developtest::ChangedParams;
using developtest::Shell;

namespace
{
// A null text becomes an empty string, since building a u16string from a null pointer is
// undefined.
std::u16string Text(const CWideString& text) { return text.GetText() ? text.GetText() : u""; }

// The items go in unescaped, so callers must pass finished XML elements. Names with "&" or "<"
// would have to be escaped first.
std::u16string Document(const std::u16string& items)
{
    return u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters>" + items + u"</parameters></command>";
}

// The ids of a document's items, in order.
std::vector<std::string> ItemIds(const CWideString& text)
{
    CEITCCXMLParser doc;
    std::vector<std::string> ids;
    // Text that doesn't parse gives an empty list, the same result as a document without items.
    if (!doc.Parse(text.GetText()))
        return ids;
    // GetRoot() stands above the outermost element, so "command" is looked up as its child.
    CXMLNode* command = doc.GetRoot()->FindChild(u"command");
    CXMLNode* parameters = command ? command->FindChild(u"parameters") : nullptr;
    for (int i = 0; parameters && i < parameters->GetChildCount(); ++i)
    {
        const CXMLAttribute* id = parameters->GetChildAt(i)->FindAttribute(u"id");
        // An item without an id is kept as an empty string, so the length of the list is still the
        // number of items.
        ids.push_back(id ? win32::Utf16ToUtf8(id->GetValue()) : "");
    }
    return ids;
}

CDevelopSettingsFlags Only(int group)
{
    CDevelopSettingsFlags flags;
    // A new flags object has every group on, so the others must be cleared before one is set.
    flags.SetAll(0);
    flags.Group(group) = 1;
    return flags;
}

std::vector<int> SetGroups(const CDevelopSettingsFlags& flags)
{
    std::vector<int> groups;
    // Groups come out in ascending order and any non-zero value counts as set, so the result can
    // be compared directly with a literal vector.
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        if (flags.Group(i))
            groups.push_back(i);
    return groups;
}
} // namespace

TEST(ADevelopDocument, withEveryGroupChangedReadsBackEqual)
{
    const auto written = ChangedParams();
    CWideString text;
    ASSERT_EQ(DevelopParamsToXML(*written, text), 1);
    auto read = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    // Starting from no groups means that every bit found set afterwards was put there by the
    // reader.
    carried.SetAll(0);
    ASSERT_EQ(DevelopParamsFromXMLSelective(text.GetText(), *read, carried), 1);
    EXPECT_TRUE(read->IsSameDevelop(*written));
    EXPECT_EQ(carried.ToBits(), CDevelopSettingsFlags{}.ToBits()) << "every group carried";
    // Fields the full comparison leaves out travel too.
    EXPECT_EQ(read->exposureContrastAsShot, 0);
    // These values differ from what a new object holds or are easily missed, so each is compared
    // by itself: the equality test above would pass even if one of them were lost.
    EXPECT_EQ(read->exposureVibranceAsShot, 0);
    EXPECT_EQ(read->sharpeningAsShot, 0);
    EXPECT_EQ(read->noiseReductionAsShot, 0);
    EXPECT_EQ(read->advancedHSLSaturationCurve[10], written->advancedHSLSaturationCurve[10]);
    EXPECT_EQ(read->advancedHSLHueCurve[255], written->advancedHSLHueCurve[255]);
    EXPECT_EQ(read->advancedHSLVerticalHue, 3);
    EXPECT_EQ(read->lightTuneBrightening, 0.75);
    EXPECT_EQ(read->lightTuneNumEQPoints, 6);
    // This value passes through decimal text and is compared with a tolerance, while 0.75 and 0.5
    // above and below are exact in binary.
    EXPECT_NEAR(read->lightTuneDarkeningEQPoints[5], -0.3, 1e-9);
    EXPECT_EQ(read->lightingAdvancedDarkeningAmp, 0.5);
    EXPECT_EQ(read->cropProportionOrientation, 1);
    // The ampersand, the angle brackets and the quotes must be escaped on writing and restored on
    // reading, or the name would break the document.
    EXPECT_EQ(std::u16string(read->colorProfileProfileName), u"Wide & <Gamut> \"RGB\".icc");
    // A second write is the same text.
    CWideString again;
    // Comparing the two texts also catches a field that is written but not read back, even if no
    // comparison above names it.
    DevelopParamsToXML(*read, again);
    EXPECT_EQ(Text(again), Text(text));
}

TEST(ADevelopDocument, isReadByXmllintAsWritten)
{
    const auto written = ChangedParams();
    CWideString text;
    DevelopParamsToXML(*written, text);
    lumiotest::TempFolder folder("develop-settings");
    const std::string path = folder.Path("develop.xml");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before xmllint opens it.
    std::ofstream(path) << win32::Utf16ToUtf8(Text(text));
    // The path expression sits in single quotes for the shell, so the id can be in double quotes
    // inside it. The element name is part of the query: an item written under another type would
    // give an empty string. The result pairs the exit code with the output.
    const auto query = [&](const std::string& type, const std::string& id) {
        return Shell("xmllint --xpath 'string(/command/parameters/" + type + "[@id=\"" + id + "\"])' '" + path + "'");
    };
    // Exit code 0 and no output at all mean that the document is well formed.
    EXPECT_EQ(Shell("xmllint --noout '" + path + "'"), std::make_pair(0, std::string()));
    EXPECT_EQ(query("float", "Exposure.Exposure"), std::make_pair(0, std::string("1.250000")));
    EXPECT_EQ(query("float", "Crop.Left"), std::make_pair(0, std::string("0.125000")));
    // An array starts with its own count and has a blank after each value, the last included:
    // three nodes 0, 0.5, 1 are written as "3 0 0.5 1 ".
    EXPECT_EQ(query("float-array", "ToneCurves.RGBNodesX"), std::make_pair(0, std::string("3 0 0.5 1 ")));
    EXPECT_EQ(query("string", "ColorProfile.ProfileName"),
              std::make_pair(0, std::string("Wide & <Gamut> \"RGB\".icc")));
    EXPECT_EQ(query("int", "Rotation.Rotate90"), std::make_pair(0, std::string("-1")));
    // Only the start is compared: the count 256 and the first value, not the whole curve.
    EXPECT_EQ(query("float-array", "Lighting.BrighteningCurve").second.substr(0, 6), "256 1 ");
    // The 139 items follow from the group table further down: the five exposure groups have 2 + 2
    // + 3 + 2 + 4 = 13 items, but share "Exposure.Active", which leaves 9. The other groups add
    // 130. A new item changes this number and the table.
    EXPECT_EQ(Shell("xmllint --xpath 'count(/command/parameters/*)' '" + path + "'"),
              std::make_pair(0, std::string("139")));
}

TEST(TheDevelopSettingsFlags, packEverySetOfGroupsIntoTheMaskAndBack)
{
    // Bits 4, 5 and 11 belong to no group, nor does any bit from 21 up. The 21 low bits less these
    // three leave 18, one for each group.
    constexpr unsigned kNeverSet = (1u << 4) | (1u << 5) | (1u << 11) | ~((1u << 21) - 1);
    // Every combination is tried, 2 to the power of 18 or 262144 sets. ASSERT ends the test at the
    // first failure instead of printing one for each set.
    for (unsigned set = 0; set < (1u << CDevelopSettingsFlags::kGroupCount); ++set)
    {
        CDevelopSettingsFlags flags;
        for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
            flags.Group(i) = (set >> i) & 1u ? 7 : 0; // any non-zero value is on
        const unsigned mask = flags.ToBits();
        ASSERT_EQ(mask & kNeverSet, 0u) << set;
        // Equal bit counts mean that no two groups share a bit and none is dropped. The way back
        // below shows that each bit returns to its own group.
        ASSERT_EQ(std::popcount(mask), std::popcount(set)) << set;
        CDevelopSettingsFlags back;
        // The switches come back as plain 0 or 1, although 7 went in.
        back.FromBits(mask);
        for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
            ASSERT_EQ(back.Group(i), int((set >> i) & 1u)) << set << " group " << i;
    }
    // The table's bits, and bits of no group ignored.
    struct Case
    {
        int group;
        unsigned bit;
    };
    // Groups keep their order in the mask but skip the unused bits: group 4 jumps to bit 6 and
    // group 9 to bit 12. The mask is stored, so these positions must not move.
    const Case table[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 6},   {5, 7},   {6, 8},   {7, 9},   {8, 10},
                          {9, 12},  {10, 13}, {11, 14}, {12, 15}, {13, 16}, {14, 17}, {15, 18}, {16, 19}, {17, 20}};
    for (const Case& c : table)
        EXPECT_EQ(Only(c.group).ToBits(), 1u << c.bit) << c.group;
    CDevelopSettingsFlags none;
    // A mask made only of unassigned bits switches on nothing, so such bits in a stored mask do no
    // harm to the groups.
    none.FromBits(kNeverSet);
    EXPECT_EQ(none.ToBits(), 0u);
    // All 21 low bits are 0x1FFFFF. Without bits 4 and 5 (0x30) and bit 11 (0x800) that leaves
    // 0x1FF7CF, the value of a new object with every group on.
    EXPECT_EQ(CDevelopSettingsFlags{}.ToBits(), 0x1FF7CFu);
    // The named members and the numbered access must reach the same switches, so the order of
    // groups has to agree with the names.
    EXPECT_EQ(Only(16).crop, 1);
    EXPECT_EQ(Only(17).advancedHSL, 1);
    EXPECT_EQ(Only(4).saturationVibrance, 1);
}

TEST(TheDevelopSettingsFlags, chooseExactlyTheItemsOfTheirGroupAndAreFoundAgain)
{
    struct Case
    {
        int group;
        std::string prefix;           // every item of the group but "Exposure.Active"
        size_t items;                 // with "Exposure.Active" for the exposure groups
        std::vector<std::string> ids; // exactly these, when given
    };
    // The five exposure groups share one prefix, so the prefix alone can't tell them apart and
    // their ids are listed in full. The order of the ids is the order in the document.
    const Case cases[] = {
        {0, "Exposure.", 2, {"Exposure.Active", "Exposure.Exposure"}},
        {1, "Exposure.", 2, {"Exposure.Active", "Exposure.HighlightRecovery"}},
        {2, "Exposure.", 3, {"Exposure.Active", "Exposure.Contrast", "Exposure.ContrastAsShot"}},
        {3, "Exposure.", 2, {"Exposure.Active", "Exposure.FillLight"}},
        {4, "Exposure.", 4, {"Exposure.Active", "Exposure.Saturation", "Exposure.Vibrance", "Exposure.VibranceAsShot"}},
        {5, "WhiteBalance.", 5, {}},
        {6, "ColorProfile.", 3, {"ColorProfile.Active", "ColorProfile.UseColorProfile", "ColorProfile.ProfileName"}},
        {7, "ToneCurves.", 25, {}},
        {8, "CameraCurves.", 25, {}},
        {9, "Lighting.", 20, {}},
        {10, "Sharpening.", 5, {}},
        {11, "NoiseReduction.", 4, {}},
        {12, "ChromaticAberration.", 3, {}},
        {13, "LensDistortion.", 2, {}},
        {14, "Rotation.", 3, {"Rotation.Active", "Rotation.Rotate90", "Rotation.StraightenAngle"}},
        {15, "Perspective.", 5, {}},
        {16, "Crop.", 11, {}},
        {17, "AdvancedHSL.", 19, {}},
    };
    const auto written = ChangedParams();
    std::set<std::string> all;
    for (const Case& c : cases)
    {
        CWideString text;
        // One group is written alone, then read back to see whether its items are enough to
        // recognise it.
        DevelopParamsToXMLSelective(*written, Only(c.group), text);
        const std::vector<std::string> ids = ItemIds(text);
        EXPECT_EQ(ids.size(), c.items) << c.prefix;
        // rfind with position 0 can match only at the very start, so the result is 0 exactly when
        // the id begins with the prefix.
        for (const std::string& id : ids)
            EXPECT_EQ(id.rfind(c.prefix, 0), 0u) << id;
        if (!c.ids.empty())
        {
            EXPECT_EQ(ids, c.ids);
        }
        // The set drops repeated ids, so the "Exposure.Active" of five documents is counted once.
        all.insert(ids.begin(), ids.end());
        auto read = std::make_unique<CDevelopParams>();
        CDevelopSettingsFlags carried;
        ASSERT_EQ(DevelopParamsFromXMLSelective(text.GetText(), *read, carried), 1);
        // The flags were all on before the read, so this also shows that the reader clears them
        // first. "Exposure.Active" appears in five groups and must not mark one, or group 0 would
        // come back with four others.
        EXPECT_EQ(SetGroups(carried), std::vector<int>{c.group}) << c.prefix;
    }
    CWideString full;
    DevelopParamsToXML(*written, full);
    // If an id outside the shared "Exposure.Active" stood in two groups, the set would be smaller
    // than the full document's 139 items. An item in no group would make it smaller as well.
    EXPECT_EQ(all.size(), ItemIds(full).size()) << "no item belongs to two groups";
    // No group: a document without items, which carries none.
    CDevelopSettingsFlags none;
    none.SetAll(0);
    CWideString empty;
    DevelopParamsToXMLSelective(*written, none, empty);
    // The parameters element stays even when empty. Without it the text would be refused as no
    // settings document.
    EXPECT_EQ(Text(empty), u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters /></command>");
}

TEST(ADevelopDocument, readsItsEdgeCasesByTheirRules)
{
    std::u16string ones255 = u"255 ", ones256 = u"256 ";
    for (int i = 0; i < 255; ++i)
        ones255 += u"1.5 ";
    // The first four characters, "255 ", are replaced by the new count and one value is added, so
    // count and values agree again at 256.
    ones256 = u"256 " + ones255.substr(4) + u"1.5 ";
    std::u16string twentyPoints = u"20 ", sixteenPoints = u"16 ";
    for (int i = 0; i < 20; ++i)
        twentyPoints += u"0.5 ";
    for (int i = 0; i < 16; ++i)
        sixteenPoints += u"0.5 ";
    // 300 values are more than the 256 nodes a curve has room for, so the reader has to stop
    // early.
    std::u16string threeHundred = u"300 ";
    for (int i = 0; i < 300; ++i)
        threeHundred += u"1 ";
    struct Case
    {
        std::string what;
        std::u16string items;
        // The exact groups the reader must report, in ascending order. Empty means that the items
        // were read as a document but none of them marked a group.
        std::vector<int> groups;
        std::function<void(const CDevelopParams&)> check;
    };
    // Some items are ignored without an error. A float setting written as an int is not taken and
    // doesn't mark its group, while "Exposure.Active" alone is taken but marks none of the five
    // groups that share it.
    const Case cases[] = {
        {"a brightening curve of 255 values alone",
         u"<float-array id=\"Lighting.BrighteningCurve\">" + ones255 + u"</float-array>"
             u"<float-array id=\"Lighting.DarkeningCurve\">" + ones256 + u"</float-array>",
         {},
         [](const CDevelopParams& p) { EXPECT_EQ(p.lightingCurvesValid, 0); }},
        {"a curve of 255 values beside another lighting item",
         u"<int id=\"Lighting.Active\">1</int><float-array id=\"Lighting.BrighteningCurve\">" + ones255 +
             u"</float-array>",
         {9},
         [](const CDevelopParams& p) { EXPECT_EQ(p.lightingCurvesValid, 0); }},
        {"two full response curves",
         u"<float-array id=\"Lighting.BrighteningCurve\">" + ones256 + u"</float-array>"
             u"<float-array id=\"Lighting.DarkeningCurve\">" + ones256 + u"</float-array>",
         {9},
         [](const CDevelopParams& p) {
             // Both curves must have exactly 256 values to count as valid. In the first case one
             // curve is a value short, so the pair is ignored and the lighting group isn't marked,
             // although the other curve is complete.
             EXPECT_EQ(p.lightingCurvesValid, 1);
             EXPECT_EQ(p.lightingDarkeningCurve[255], 1.5);
         }},
        {"twenty equaliser points",
         u"<int id=\"Lighting.LightTune.NumEQPoints\">20</int>"
             u"<float-array id=\"Lighting.LightTune.BrighteningEQPoints\">" + twentyPoints + u"</float-array>"
             u"<float-array id=\"Lighting.LightTune.DarkeningEQPoints\">" + sixteenPoints + u"</float-array>",
         {9},
         [](const CDevelopParams& p) {
             // The count of 20 is cut to the 16 points there is room for. The list of 20 values is
             // still used up to index 15, the last one.
             EXPECT_EQ(p.lightTuneNumEQPoints, 16);
             EXPECT_EQ(p.lightTuneBrighteningEQPoints[15], 0.5);
         }},
        {"equaliser points that do not match their count",
         u"<float-array id=\"Lighting.LightTune.BrighteningEQPoints\">2 1 1 </float-array>"
             u"<float-array id=\"Lighting.LightTune.DarkeningEQPoints\">2 1 1 </float-array>",
         {},
         [](const CDevelopParams& p) { EXPECT_EQ(p.lightTuneNumEQPoints, 0); }},
        {"a crop without its orientation",
         u"<float id=\"Crop.Left\">0.2</float>",
         {16},
         [](const CDevelopParams& p) {
             // Any crop item without an orientation sets it to -1. The case without a crop item
             // leaves the 5 stored before the read, which tells "not given" from "not touched".
             EXPECT_EQ(p.cropProportionOrientation, -1);
             EXPECT_EQ(p.cropLeft, 0.2);
         }},
        {"a crop with its orientation",
         u"<float id=\"Crop.Left\">0.2</float><int id=\"Crop.ProportionOrientation\">0</int>",
         {16},
         [](const CDevelopParams& p) { EXPECT_EQ(p.cropProportionOrientation, 0); }},
        {"no crop item",
         u"<int id=\"Rotation.Rotate90\">1</int>",
         {14},
         [](const CDevelopParams& p) { EXPECT_EQ(p.cropProportionOrientation, 5); }},
        {"a node list overriding its count",
         u"<int id=\"ToneCurves.GNodeCount\">5</int><float-array id=\"ToneCurves.GNodesX\">3 0 0.5 1 </float-array>",
         {7},
         [](const CDevelopParams& p) { EXPECT_EQ(p.toneCurves[2].nodeCount, 3); }},
        {"a node list longer than its room",
         u"<float-array id=\"ToneCurves.RNodesY\">" + threeHundred + u"</float-array>",
         {7},
         [](const CDevelopParams& p) {
             // toneCurves holds RGB, R, G and B in this order, so "RNodesY" lands at index 1 and
             // "GNodesX" at index 2.
             EXPECT_EQ(p.toneCurves[1].nodeCount, 256);
             EXPECT_EQ(p.toneCurves[1].gamma, 1.0) << "nothing written past the nodes";
         }},
        {"an exposure written as an int",
         u"<int id=\"Exposure.Exposure\">2</int>",
         {},
         [](const CDevelopParams& p) { EXPECT_EQ(p.exposureExposure, 0.0); }},
        {"\"Exposure.Active\" alone",
         u"<int id=\"Exposure.Active\">1</int>",
         {},
         [](const CDevelopParams& p) { EXPECT_EQ(p.exposureActive, 1); }},
        {"vibrance as shot",
         u"<int id=\"Exposure.VibranceAsShot\">0</int>",
         {4},
         [](const CDevelopParams& p) { EXPECT_EQ(p.exposureVibranceAsShot, 0); }},
        {"a profile name longer than its room: refused, not cut into another name",
         u"<string id=\"ColorProfile.ProfileName\">" + std::u16string(300, u'p') + u"</string>",
         {6},
         [](const CDevelopParams& p) { EXPECT_EQ(std::u16string(p.colorProfileProfileName), u""); }},
    };
    for (const Case& c : cases)
    {
        auto p = std::make_unique<CDevelopParams>();
        // None of the documents writes 5, so finding it afterwards proves that the reader left the
        // orientation alone.
        p->cropProportionOrientation = 5;
        CDevelopSettingsFlags carried;
        // The result is 1 in every case: an item that is ignored or cut down doesn't make the
        // document fail.
        ASSERT_EQ(DevelopParamsFromXMLSelective(Document(c.items).c_str(), *p, carried), 1) << c.what;
        // The flags start with every group on here, so an expected empty list means the reader
        // cleared them.
        EXPECT_EQ(SetGroups(carried), c.groups) << c.what;
        c.check(*p);
    }
}

TEST(ADevelopDocument, leavesEverythingAsItWasWhenItIsNoSettingsDocument)
{
    const auto p = ChangedParams();
    // A second, equal set of settings serves as the snapshot to compare with, since a failed read
    // must not change the first.
    const auto before = ChangedParams();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    // With crop set, flags left alone differ both from cleared ones and from a full set.
    carried.crop = 1;
    // The last text is well formed and even names the command, but has no parameters element. That
    // is enough to refuse it.
    for (const char16_t* text : {u"", u"<command", u"not xml <", u"plain words", u"<picture/>",
                                 u"<command><name>Develop</name></command>"})
    {
        EXPECT_EQ(DevelopParamsFromXMLSelective(text, *p, carried), 0);
        EXPECT_TRUE(p->IsSameDevelop(*before));
        EXPECT_EQ(SetGroups(carried), std::vector<int>{16});
    }
    // A null text is allowed and gives 0, like unreadable text.
    EXPECT_EQ(DevelopParamsFromXML(nullptr, *p), 0);
    // A command document without items carries nothing and changes nothing.
    EXPECT_EQ(DevelopParamsFromXMLSelective(Document(u"").c_str(), *p, carried), 1);
    // In contrast to the refused texts above, an empty but valid document does clear the flags,
    // crop included.
    EXPECT_TRUE(SetGroups(carried).empty());
    EXPECT_TRUE(p->IsSameDevelop(*before));
}

TEST(ADevelopDocument, keepsCountsAndTurnsFromAFileWithinTheirRoom)
{
    // Each number lies outside what its field can hold: too large, negative, or, in the last item,
    // a negative count at the head of an array.
    const std::u16string text = Document(
        u"<int id=\"ToneCurves.RGBNodeCount\">2147483647</int><int id=\"ToneCurves.RNodeCount\">-5</int>"
        u"<int id=\"CameraCurves.BNodeCount\">300</int><int id=\"AdvancedHSL.iNumHueNodes\">99999</int>"
        u"<int id=\"AdvancedHSL.NumSaturationNodes\">-1</int><int id=\"Lighting.LightTune.NumEQPoints\">-3</int>"
        u"<int id=\"Rotation.Rotate90\">2147483647</int><float-array id=\"ToneCurves.GNodesX\">-4 </float-array>");
    auto p = std::make_unique<CDevelopParams>();
    ASSERT_EQ(DevelopParamsFromXML(text.c_str(), *p), 1);
    // Counts above 256 become 256 and negative ones 0. Other code can then use a count as a loop
    // limit over the node arrays without running past their end.
    EXPECT_EQ(p->toneCurves[0].nodeCount, 256);
    EXPECT_EQ(p->toneCurves[1].nodeCount, 0);
    // The array's leading -4 is its count, so this curve ends with no nodes rather than with an
    // odd size.
    EXPECT_EQ(p->toneCurves[2].nodeCount, 0);
    EXPECT_EQ(p->cameraCurves[3].nodeCount, 256);
    EXPECT_EQ(p->advancedHSLNumHueNodes, 256);
    EXPECT_EQ(p->advancedHSLNumSaturationNodes, 0);
    // The equaliser has its own upper limit of 16, shown in the edge cases above, but the same
    // lower limit of 0.
    EXPECT_EQ(p->lightTuneNumEQPoints, 0);
    // 2147483647 quarter turns are three, that is -1; one more is none.
    auto turn = std::make_unique<CDevelopParams>();
    turn->rotationRotate90 = 1;
    // 2147483647 is 4 * 536870911 + 3, so one more quarter turn completes a full turn and leaves
    // 0. A plain int sum of the two numbers would overflow.
    EXPECT_EQ(AddDevelopRotation(*turn, *p), 1);
    EXPECT_EQ(p->rotationRotate90, 0);
    // Written as a subtraction because 2147483648 doesn't fit an int, so its negative can't be
    // written directly. The value is divisible by 4, so adding it changes nothing.
    turn->rotationRotate90 = -2147483647 - 1; // a whole number of turns
    EXPECT_EQ(AddDevelopRotation(*turn, *p), 1);
    EXPECT_EQ(p->rotationRotate90, 0);
    // Written again, every list within its room, and read back the same.
    CWideString again;
    DevelopParamsToXML(*p, again);
    auto back = std::make_unique<CDevelopParams>();
    ASSERT_EQ(DevelopParamsFromXML(again.GetText(), *back), 1);
    // The limited values must survive another write and read unchanged, or settings would drift
    // each time they are saved.
    EXPECT_TRUE(back->IsSameDevelop(*p));
}

TEST(ADevelopDocument, refusesAProfileNameLongerThanItsFieldInsteadOfCuttingIt)
{
    // 259 characters fit the field; 260 would be cut into the name of another
    // file: such a name is refused, so no output profile is used.
    const std::u16string fits = std::u16string(255, u'p') + u".icc";
    const std::u16string tooLong = u"x" + fits;
    for (const auto& [name, expected] : {std::pair{fits, fits}, std::pair{tooLong, std::u16string()}})
    {
        SCOPED_TRACE(name.size());
        const std::u16string text = Document(u"<int id=\"ColorProfile.Active\">1</int>"
                                             u"<int id=\"ColorProfile.UseColorProfile\">1</int>"
                                             u"<string id=\"ColorProfile.ProfileName\">" + name + u"</string>");
        auto p = std::make_unique<CDevelopParams>();
        // Eleven units are the ten characters and the terminating zero. With a name already in
        // place, the test can tell a refused name, which clears the field, from one that is
        // skipped and leaves the old name standing.
        std::copy_n(u"before.icc", 11, p->colorProfileProfileName);
        CDevelopSettingsFlags carried;
        carried.SetAll(0);
        ASSERT_EQ(DevelopParamsFromXMLSelective(text.c_str(), *p, carried), 1);
        EXPECT_EQ(std::u16string(p->colorProfileProfileName), expected);
        // The group is marked even though its name was refused, so a caller going by the flags
        // still takes the now empty name over.
        EXPECT_EQ(carried.colorProfile, 1) << "the item was there";
    }
}

TEST(ADevelopDocument, ofTheFlatLayoutGoesToTheLegacyReaderEvenBesideDottedIds)
{
    // Settings that are all changed make the reset visible: an amount that was set comes back as
    // 0.
    auto p = ChangedParams();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    // One group is marked beforehand to show that this path doesn't touch the flags, unlike the
    // reader of dotted ids, which clears them.
    carried.rotation = 1;
    // One flat id is enough to choose the legacy reader for the whole document. The dotted
    // exposure of 2.0 is then ignored, and the flat amount of 150 gives 1.5, hundredths turned
    // into units.
    const std::u16string text = Document(u"<float id=\"Exposure.Exposure\">2.0</float>"
                                         u"<int id=\"ExposureCompensationAmount\">150</int>");
    ASSERT_EQ(DevelopParamsFromXMLSelective(text.c_str(), *p, carried), 1);
    EXPECT_EQ(p->exposureExposure, 1.5);
    EXPECT_EQ(p->sharpeningAmount, 0) << "the settings were reset first";
    EXPECT_EQ(SetGroups(carried), std::vector<int>{14}) << "the groups out are left alone";
}

TEST(CopyingDevelopSettings, ofEachGroupChangesExactlyThatGroup)
{
    using Same = bool (CDevelopParams::*)(const CDevelopParams&) const;
    // Pointers to the comparison methods, so the loop below can call each by number. The order
    // must match the comparison numbers in the table of cases.
    const Same comparisons[] = {
        &CDevelopParams::IsSameExposure,       &CDevelopParams::IsSameWhiteBalance,
        &CDevelopParams::IsSameColorProfile,   &CDevelopParams::IsSameToneCurves,
        &CDevelopParams::IsSameCameraCurves,   &CDevelopParams::IsSameLighting,
        &CDevelopParams::IsSameSharpening,     &CDevelopParams::IsSameNoiseReduction,
        &CDevelopParams::IsSameChromaticAberration, &CDevelopParams::IsSameLensDistortion,
        &CDevelopParams::IsSameRotation,       &CDevelopParams::IsSamePerspective,
        &CDevelopParams::IsSameCrop,           &CDevelopParams::IsSameAdvancedHSL,
    };
    struct Case
    {
        int group;
        // The five exposure groups all use comparison 0, as one method covers all exposure
        // settings. What tells them apart is the check in "copied".
        int comparison; // the index into comparisons that must differ
        // True means that copying the group leaves this comparison equal to the defaults.
        bool tuning, detail, geometry; // whether the three comparisons of the processor still hold
        std::function<bool(const CDevelopParams&)> copied;
    };
    const auto from = ChangedParams();
    // The exposure rows test one value that must arrive and one of a neighbouring group that must
    // still be 0. Camera curves (group 8) change none of the three processor comparisons.
    const Case cases[] = {
        {0, 0, false, true, true, [](const CDevelopParams& p) { return p.exposureExposure == 1.25 && p.exposureContrast == 0; }},
        {1, 0, false, true, true, [](const CDevelopParams& p) { return p.exposureHighlightRecovery == 0.5 && p.exposureExposure == 0; }},
        {2, 0, false, true, true, [](const CDevelopParams& p) { return p.exposureContrast == 12 && p.exposureContrastAsShot == 0; }},
        {3, 0, false, true, true, [](const CDevelopParams& p) { return p.exposureFillLight == 0.375 && p.exposureSaturation == 0; }},
        {4, 0, false, true, true, [](const CDevelopParams& p) { return p.exposureVibrance == 9 && p.exposureVibranceAsShot == 0; }},
        {5, 1, false, true, true, [](const CDevelopParams& p) { return p.whiteBalanceTemperature == 6500; }},
        {6, 2, false, true, true, [](const CDevelopParams& p) { return p.colorProfileProfileName[0] == u'W'; }},
        {7, 3, false, true, true, [](const CDevelopParams& p) { return p.toneCurves[3].nodeCount == 6; }},
        {8, 4, true, true, true, [](const CDevelopParams& p) { return p.cameraCurves[0].nodeCount == 3; }},
        {9, 5, false, true, true, [](const CDevelopParams& p) { return p.lightTuneDarkeningEQPoints[5] != 0 && p.lightingDarkeningCurve[0] == 2.0; }},
        {10, 6, true, false, true, [](const CDevelopParams& p) { return p.sharpeningAsShot == 0 && p.sharpeningAmount == 120; }},
        {11, 7, true, false, true, [](const CDevelopParams& p) { return p.noiseReductionColor == 0.6; }},
        {12, 8, true, true, false, [](const CDevelopParams& p) { return p.chromaticAberrationBlueYellow == -5; }},
        {13, 9, true, true, false, [](const CDevelopParams& p) { return p.lensDistortionCorrection == -17; }},
        {14, 10, true, true, false, [](const CDevelopParams& p) { return p.rotationRotate90 == -1; }},
        {15, 11, true, true, false, [](const CDevelopParams& p) { return p.perspectiveTrapezoidV == -40; }},
        {16, 12, true, true, false, [](const CDevelopParams& p) { return p.cropProportionDen == 9; }},
        {17, 13, false, true, true, [](const CDevelopParams& p) { return p.advancedHSLHueCurve[2] == 1 && p.advancedHSLVerticalHue == 3; }},
    };
    const auto defaults = std::make_unique<CDevelopParams>();
    for (const Case& c : cases)
    {
        auto to = std::make_unique<CDevelopParams>();
        CopyDevelopSettings(*from, *to, Only(c.group));
        EXPECT_TRUE(c.copied(*to)) << c.group;
        // Exactly one comparison may differ from the defaults after the copy. A group that also
        // copied a field of another would fail at a second index.
        for (int k = 0; k < int(std::size(comparisons)); ++k)
            EXPECT_EQ((to.get()->*comparisons[k])(*defaults), k != c.comparison) << c.group << " against " << k;
        EXPECT_EQ(TuningSettingsEqual(*to, *defaults), c.tuning) << c.group;
        EXPECT_EQ(DetailSettingsEqual(*to, *defaults), c.detail) << c.group;
        EXPECT_EQ(GeometrySettingsEqual(*to, *defaults), c.geometry) << c.group;
    }
    auto all = std::make_unique<CDevelopParams>();
    CopyDevelopSettings(*from, *all, CDevelopSettingsFlags{});
    EXPECT_TRUE(all->IsSameDevelop(*from));
    // The pyramid's blend is no item in the table of groups, so it is checked separately: copying
    // with every group on takes it along.
    EXPECT_EQ(all->noisePyramid.blend, from->noisePyramid.blend);
    // A paste takes the groups both the user chose and the document carried.
    CDevelopSettingsFlags chosen, carried;
    // Group 16 is bit 19, group 5 bit 7 and group 10 bit 13. The bitwise AND of the two masks
    // leaves only bit 19, so just the crop is pasted.
    chosen.FromBits(Only(16).ToBits() | Only(5).ToBits());
    carried.FromBits(Only(16).ToBits() | Only(10).ToBits());
    CDevelopSettingsFlags pasted;
    pasted.FromBits(chosen.ToBits() & carried.ToBits());
    EXPECT_EQ(SetGroups(pasted), std::vector<int>{16});
}

TEST(TurningDevelopSettings, addsQuarterTurnsAndTurnsTheCrop)
{
    // The settings returned carry nothing but the rotation. The temporary lives to the end of the
    // statement that dereferences it, so it may be passed by reference into the call.
    const auto turn = [](int quarters) {
        auto t = std::make_unique<CDevelopParams>();
        t->rotationRotate90 = quarters;
        return t;
    };
    struct Case
    {
        int start, added, result;
    };
    // Sums are folded into -1 to 2: 2 + 1 = 3 becomes -1, and -1 - 1 = -2 becomes 2. Each
    // orientation so has a single number, and a half turn is 2, not -2.
    const Case sums[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, -1}, {2, 2, 0}, {-1, -1, 2}, {-1, 1, 0}, {0, -1, -1}, {1, 2, -1}};
    for (const Case& c : sums)
    {
        auto p = std::make_unique<CDevelopParams>();
        p->rotationRotate90 = c.start;
        EXPECT_EQ(AddDevelopRotation(*turn(c.added), *p), 1);
        EXPECT_EQ(p->rotationRotate90, c.result) << c.start << " + " << c.added;
        // The rotation is switched on even when the sum is 0, as in {2, 2, 0}.
        EXPECT_EQ(p->rotationActive, 1);
    }
    // The crop turns with the added turn.
    struct Crop
    {
        int added;
        double l, t, r, b;
    };
    // For one added turn the edges become (1 - bottom, left, 1 - top, right): (0.1, 0.2, 0.5, 0.6)
    // gives (0.4, 0.1, 0.8, 0.5), so the old left edge is the new top. Minus one gives (top, 1 -
    // right, bottom, 1 - left), and two turns mirror both axes.
    const Crop crops[] = {{1, 0.4, 0.1, 0.8, 0.5}, {-1, 0.2, 0.5, 0.6, 0.9}, {2, 0.5, 0.4, 0.9, 0.8}, {0, 0.1, 0.2, 0.5, 0.6}};
    for (const Crop& c : crops)
    {
        auto p = std::make_unique<CDevelopParams>();
        p->cropActive = 1;
        // The distances to the four sides, 0.1, 0.2, 0.5 and 0.4, all differ, so swapped edges
        // can't go unnoticed.
        p->cropLeft = 0.1, p->cropTop = 0.2, p->cropRight = 0.5, p->cropBottom = 0.6;
        AddDevelopRotation(*turn(c.added), *p);
        // Differences such as 1 - 0.6 are not exact in binary, hence the tolerance.
        EXPECT_NEAR(p->cropLeft, c.l, 1e-12) << c.added;
        EXPECT_NEAR(p->cropTop, c.t, 1e-12) << c.added;
        EXPECT_NEAR(p->cropRight, c.r, 1e-12) << c.added;
        EXPECT_NEAR(p->cropBottom, c.b, 1e-12) << c.added;
    }
    // Four turns give back the crop.
    auto round = std::make_unique<CDevelopParams>();
    round->cropActive = 1;
    round->cropLeft = 0.1, round->cropTop = 0.2, round->cropRight = 0.5, round->cropBottom = 0.6;
    // Each pass works on the crop left by the one before, so a wrong edge in a single turn would
    // carry on to the end.
    for (int i = 0; i < 4; ++i)
        AddDevelopRotation(*turn(1), *round);
    EXPECT_EQ(round->rotationRotate90, 0);
    EXPECT_NEAR(round->cropLeft, 0.1, 1e-12);
    EXPECT_NEAR(round->cropBottom, 0.6, 1e-12);
    // A perspective correction is dropped with the crop.
    auto corrected = std::make_unique<CDevelopParams>();
    corrected->perspectiveActive = 1;
    corrected->perspectiveVertical = 12;
    corrected->cropActive = 1;
    corrected->cropLeft = 0.3;
    // The result 0 reports that the correction was lost, not that nothing happened: the rotation
    // below has still been added.
    EXPECT_EQ(AddDevelopRotation(*turn(1), *corrected), 0);
    EXPECT_EQ(corrected->perspectiveActive, 0);
    EXPECT_EQ(corrected->perspectiveVertical, 0);
    EXPECT_EQ(corrected->cropActive, 0);
    // Left 0 and right 1 are the full picture. A crop chosen on the corrected picture would not
    // fit the uncorrected one.
    EXPECT_EQ(corrected->cropLeft, 0.0);
    EXPECT_EQ(corrected->cropRight, 1.0);
    EXPECT_EQ(corrected->rotationRotate90, 1);
}

TEST(TurningDevelopSettings, rotatesAStoredDocument)
{
    auto plus = std::make_unique<CDevelopParams>();
    plus->rotationRotate90 = 1;
    CWideString once, twice, thrice;
    // Nothing stored: the turn's own document.
    ASSERT_EQ(RotateDevelopSettingsXML(u"", once, *plus), 1);
    auto read = std::make_unique<CDevelopParams>();
    ASSERT_EQ(DevelopParamsFromXML(once.GetText(), *read), 1);
    // Empty text is refused by the reader but accepted here: it stands for a picture without
    // settings, and the added turn becomes the whole result.
    EXPECT_TRUE(read->IsSameDevelop(*plus));
    // Twice from 0 quarter turns gives 2, once more -1.
    const std::u16string atZero = Document(u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">0</int>"
                                           u"<float id=\"Exposure.Exposure\">0.5</float>");
    ASSERT_EQ(RotateDevelopSettingsXML(atZero.c_str(), once, *plus), 1);
    // The output of one call is the input of the next, so this also shows that the written
    // document can be turned again.
    ASSERT_EQ(RotateDevelopSettingsXML(once.GetText(), twice, *plus), 1);
    ASSERT_EQ(DevelopParamsFromXML(twice.GetText(), *read), 1);
    EXPECT_EQ(read->rotationRotate90, 2);
    EXPECT_EQ(read->exposureExposure, 0.5) << "the other settings stay";
    // 2 + 1 = 3 quarter turns are stored as -1, the same folding as for settings in memory.
    ASSERT_EQ(RotateDevelopSettingsXML(twice.GetText(), thrice, *plus), 1);
    ASSERT_EQ(DevelopParamsFromXML(thrice.GetText(), *read), 1);
    EXPECT_EQ(read->rotationRotate90, -1);
    // Two half turns are none.
    auto half = std::make_unique<CDevelopParams>();
    half->rotationRotate90 = 2;
    CWideString none;
    // "twice" still holds 2 quarter turns, and 2 + 2 = 4 is a full turn, stored as 0.
    ASSERT_EQ(RotateDevelopSettingsXML(twice.GetText(), none, *half), 1);
    ASSERT_EQ(DevelopParamsFromXML(none.GetText(), *read), 1);
    EXPECT_EQ(read->rotationRotate90, 0);
    // Settings with a perspective correction report its loss.
    const std::u16string corrected = Document(u"<int id=\"Perspective.Active\">1</int>"
                                              u"<int id=\"Perspective.Horizontal\">9</int>");
    CWideString out;
    // The result is 0 although a complete document is written to "out". A caller must not take 0
    // here as a sign that there is nothing to store.
    EXPECT_EQ(RotateDevelopSettingsXML(corrected.c_str(), out, *plus), 0);
    ASSERT_EQ(DevelopParamsFromXML(out.GetText(), *read), 1);
    EXPECT_EQ(read->perspectiveActive, 0);
    EXPECT_EQ(read->perspectiveHorizontal, 0);
}
