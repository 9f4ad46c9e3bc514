// The colour, noise removal and vignette settings: their words read in any
// case with the messages of what they refuse, their fresh elements against
// golden texts, and their round trips through profile files that xmllint
// accepts.
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchColorImpl.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemovalImpl.h"
#include "Products/Lumio/batch/settings/BatchVignetteImpl.h"

#include <string>

namespace batch_tone_test
{
using namespace batch_settings_files;

// Exercises three settings classes by comparing text. Each Fields overload joins an object's
// getters into one string, so a single comparison covers every listed value and a failure shows
// them all. The reading tests wrap an element in a numbered profile file, parse it, pass the node
// to the Impl class's Read, and then check both the fields and the debug info. The last test
// starts from setters instead and goes through GetXMLString and back. A node from Written or
// Element lives in the fixture's parsed document, which the next such call replaces, so each node
// must be read before another is fetched.
std::string Fields(const CBatchColor& o)
{
    // The activated flag has to stay first and print as one digit, because the last test cuts it
    // off with substr(2). The other two overloads keep the same rule.
    return std::to_string(o.IsActivated()) + " tab " + std::to_string(o.GetCurrentTab()) + " tint " +
           std::to_string(o.GetTint()) + " cast " + std::to_string(o.GetRed()) + "," + std::to_string(o.GetGreen()) +
           "," + std::to_string(o.GetBlue()) + " strength " + std::to_string(o.GetStrength()) + " white " +
           std::to_string(o.GetWhitePoint()) + " temperature " + std::to_string(o.GetTemperature()) +
           " saturation " + std::to_string(o.GetSaturation());
}
std::string Fields(const CBatchNoiseRemoval& o)
{
    return std::to_string(o.IsActivated()) + " method " + std::to_string(o.GetMethod()) + " amount " +
           std::to_string(o.GetAmount()) + " radius " + std::to_string(o.GetRadius()) + " colour " +
           std::to_string(o.GetColorNoiseReduction());
}
std::string Fields(const CBatchVignette& o)
{
    return std::to_string(o.IsActivated()) + " " + std::to_string(o.GetHorizontal()) + "," +
           std::to_string(o.GetVertical()) + " clear " + std::to_string(o.GetClear()) + " transition " +
           std::to_string(o.GetTransition()) + " round " + std::to_string(o.GetRound()) + " operation " +
           std::to_string(o.GetOperation()) + " colour " + std::to_string(o.GetRed()) + "," +
           std::to_string(o.GetGreen()) + "," + std::to_string(o.GetBlue()) + " outline " +
           std::to_string(o.GetShowOutline()) + " setting " + std::to_string(o.GetSetting());
}

using AToneElement = ProfileFileTest;

// A missing attribute and an unknown word are treated differently: without CurrentTab the held tab
// 8 stays, while the unknown "Hue" sets it to 7 and adds a message.
TEST_F(AToneElement, ofColourReadsItsWhitePointAndTabWordsAndItsCastFromTheChannelsLine)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Color";
    struct Case
    {
        const char* element;
        int tab, whitePoint;
        // One line per refused value, each ended by a line feed. With both words unknown, the
        // tab's line comes before the white point's, so the order is part of the expectation.
        std::string debugInfo;
    };
    const Case cases[] = {
        {"<Color><ColorCast WhitePoint=\"Custom\"/></Color>", 8, 0, ""}, // no tab: the one held
        {"<Color CurrentTab=\"Saturation\"><ColorCast WhitePoint=\"tungsten\"/></Color>", 8, 4, ""},
        {"<Color CurrentTab=\"Hue\"><ColorCast WhitePoint=\"Daylight\"/></Color>", 7, 0,
         "unknown name : " + key + "@CurrentTab = Hue\nunknown name : " + key + ".ColorCast@WhitePoint = Daylight\n"},
        // The tab's word with its prefix is a word of the list all the same.
        {"<Color CurrentTab=\"color cast\"><ColorCast WhitePoint=\"Tab@Saturation\"/></Color>", 7, 8, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        CBatchColor read;
        // Both values are set beforehand so that a result can be told from a fresh one. A fresh
        // tab is 7, so the 8 in the first row can only be the held one.
        read.SetWhitePoint(CBatchColor::kFlash);
        read.SetCurrentTab(CBatchColor::kTabSaturation);
        CBatchColorImpl().Read(&read, Written(CString(c.element) + u"\n", u"Color"));
        EXPECT_EQ(read.GetCurrentTab(), c.tab);
        EXPECT_EQ(read.GetWhitePoint(), c.whitePoint);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
    // "Tab@Saturation" as the white point is written back whole.
    CBatchColor color;
    // Tab words and white points share one list of numbers: the word gives 8 here just as
    // "Saturation" does for the tab. Writing must therefore keep the prefix.
    color.SetWhitePointByName(u"Tab@Saturation");
    EXPECT_NE(Utf8(color.GetXMLString(12)).find("WhitePoint=\"Tab@Saturation\""), std::string::npos);
    // The cast colour comes from the Channels element, wherever its line starts.
    CBatchColor cast;
    // One bad channel does not stop the others: red 1 and blue 3 are taken, green comes out as
    // 255. The message names the child element in its key, and the attributes that are absent
    // cause no message.
    CBatchColorImpl().Read(&cast, Written(u"<Color>\n<Channels red=\"1\" green=\"x\" blue=\"3\"/></Color>\n", u"Color"));
    EXPECT_EQ(Fields(cast), "0 tab 7 tint 5 cast 1,255,3 strength 100 white 0 temperature 4920 saturation 0");
    EXPECT_EQ(Utf8(cast.GetDebugInfo()), "invalid value : " + key + ".Channels@green = x\n");
}

TEST_F(AToneElement, ofNoiseRemovalReadsItsMethodInAnyCaseAndNamesAnUnknownOneTwice)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.NoiseRemoval";
    struct Case
    {
        const char* element;
        std::string fields;
        std::string debugInfo;
    };
    // Numbers are not limited to a range: 150 and -3 come through unchanged and without a message.
    // Text that is no number, such as "wide", is refused and leaves the radius at 15, while the
    // method in the same element is still read.
    const Case cases[] = {
        {"<NoiseRemoval Option=\"despeckle\"/>", "0 method 4 amount 25 radius 15 colour 50", ""},
        {"<NoiseRemoval Option=\"SQUARE\" Amount=\"150\" Radius=\"-3\"/>", "0 method 3 amount 150 radius -3 colour 50",
         ""},
        {"<NoiseRemoval Option=\"Median\" Amount=\"10\" ColorNoiseReduction=\"70\" Activated=\"true\"/>",
         "1 method 0 amount 10 radius 15 colour 70",
         "unknown option: Median\nunknown name : " + key + "@Option = Median\n"},
        {"<NoiseRemoval Option=\"plus\" Radius=\"wide\"/>", "0 method 1 amount 25 radius 15 colour 50",
         "invalid value : " + key + "@Radius = wide\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        // A new object for each row, so the 25, 15 and 50 in the expected fields are what omitted
        // attributes leave behind.
        CBatchNoiseRemoval read;
        CBatchNoiseRemovalImpl().Read(&read, Written(CString(c.element) + u"\n", u"NoiseRemoval"));
        EXPECT_EQ(Fields(read), c.fields);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
    // A method without a word is written empty and reads back as 0 with both lines.
    CBatchNoiseRemoval seven;
    seven.SetMethod(7);
    const std::string line = Utf8(seven.GetXMLString(0));
    // The whole line is compared, which also fixes the order of the attributes.
    EXPECT_EQ(line, "<NoiseRemoval Activated=\"false\" Amount=\"25\" Radius=\"15\" ColorNoiseReduction=\"50\" "
                    "Option=\"\"/>\n");
    CBatchNoiseRemoval read;
    CBatchNoiseRemovalImpl().Read(&read, Written(seven.GetXMLString(12), u"NoiseRemoval"));
    EXPECT_EQ(read.GetMethod(), CBatchNoiseRemoval::kX);
    // The empty word is still put into both messages, so each has a blank before its line feed.
    EXPECT_EQ(Utf8(read.GetDebugInfo()), "unknown option: \nunknown name : " + key + "@Option = \n");
}

TEST_F(AToneElement, ofVignetteReadsItsOperationInAnyCaseAndValuesAsTheyStand)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Vignette";
    struct Case
    {
        const char* element;
        std::string fields;
        std::string debugInfo;
    };
    // Flags are read as words in any case: "FALSE" clears round, but "1" is refused and the
    // outline stays 0. The messages follow the order in which Read takes the attributes, not that
    // of the element: ShowOutline is reported before Operation, although it is written after it.
    const Case cases[] = {
        {"<Vignette Operation=\"color\"/>",
         "0 500,500 clear 216 transition 200 round 1 operation 0 colour 0,0,0 outline 0 setting 200", ""},
        {"<Vignette Operation=\"Radial Blue\" Clear=\"5000\" Horizontal=\"-1\"/>",
         "0 -1,500 clear 5000 transition 200 round 1 operation 6 colour 0,0,0 outline 0 setting 200", ""},
        {"<Vignette Operation=\"sepia\" Round=\"FALSE\" ShowOutline=\"1\"><Filter green=\"9\"/></Vignette>",
         "0 500,500 clear 216 transition 200 round 0 operation 0 colour 0,9,0 outline 0 setting 200",
         "invalid value : " + key + "@ShowOutline = 1\nunknown name : " + key + "@Operation = sepia\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        CBatchVignette read;
        // Operation 0 is the result both for "color" and for an unknown word. Starting from 12
        // shows that Read really set it, and only the debug info tells the two cases apart.
        read.SetOperation(12);
        CBatchVignetteImpl().Read(&read, Written(CString(c.element) + u"\n", u"Vignette"));
        EXPECT_EQ(Fields(read), c.fields);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
    CBatchVignette twenty;
    twenty.SetOperation(20);
    // The blanks around the attribute make the search match it whole, with another attribute or
    // the element's end after it.
    EXPECT_NE(Utf8(twenty.GetXMLString(12)).find(" Operation=\"\" "), std::string::npos);
    CBatchVignette read;
    // Starting from 3 shows that an empty word resets the operation to 0 and does not count as a
    // missing attribute. Unlike the noise removal method, it is reported by one line only.
    read.SetOperation(3);
    CBatchVignetteImpl().Read(&read, Written(twenty.GetXMLString(12), u"Vignette"));
    EXPECT_EQ(read.GetOperation(), CBatchVignette::kOperationColor);
    EXPECT_EQ(Utf8(read.GetDebugInfo()), "unknown name : " + key + "@Operation = \n");
}

TEST_F(AToneElement, ofEachToneOperationIsItsGoldenTextFreshAndReadsBackChanged)
{
    // The golden files are read in binary, so line ends and indentation count too. A file that
    // cannot be opened gives an empty string and fails the comparison.
    EXPECT_EQ(Utf8(CBatchColor().GetXMLString(12)), DataFile("fresh-color.txt"));
    EXPECT_EQ(Utf8(CBatchNoiseRemoval().GetXMLString(12)), DataFile("fresh-noiseremoval.txt"));
    EXPECT_EQ(Utf8(CBatchVignette().GetXMLString(12)), DataFile("fresh-vignette.txt"));

    // The values differ from the fresh ones wherever these are known from the tests above, such as
    // tint -150 against 5. An attribute that was never written would otherwise read back as equal.
    CBatchColor color;
    color.SetActivated(1);
    color.SetCurrentTab(CBatchColor::kTabSaturation);
    color.SetTint(-150);
    color.SetRed(10);
    color.SetGreen(20);
    color.SetBlue(30);
    color.SetStrength(1);
    color.SetWhitePoint(CBatchColor::kFluorescent);
    color.SetTemperature(50000);
    color.SetSaturation(-100);
    CBatchNoiseRemoval noise;
    noise.SetActivated(1);
    noise.SetMethod(CBatchNoiseRemoval::kDespeckle);
    noise.SetAmount(99);
    noise.SetRadius(-3);
    noise.SetColorNoiseReduction(0);
    CBatchVignette vignette;
    vignette.SetActivated(1);
    vignette.SetHorizontal(0);
    vignette.SetVertical(1000);
    vignette.SetClear(5000);
    vignette.SetTransition(-1);
    vignette.SetRound(0);
    vignette.SetOperation(13);
    vignette.SetRed(10);
    vignette.SetGreen(20);
    vignette.SetBlue(30);
    vignette.SetShowOutline(1);
    vignette.SetSetting(999);

    // All three elements go into one file, so each must also be found by its name among the
    // others.
    const fs::path path =
        WriteProfile("Tone.xml", color.GetXMLString(12) + noise.GetXMLString(12) + vignette.GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    CBatchColor colorRead;
    CBatchColorImpl().Read(&colorRead, Element(path, u"Color"));
    CBatchNoiseRemoval noiseRead;
    CBatchNoiseRemovalImpl().Read(&noiseRead, Element(path, u"NoiseRemoval"));
    CBatchVignette vignetteRead;
    CBatchVignetteImpl().Read(&vignetteRead, Element(path, u"Vignette"));
    EXPECT_EQ(Fields(colorRead), Fields(color));
    EXPECT_EQ(Fields(noiseRead), Fields(noise));
    EXPECT_EQ(Fields(vignetteRead), Fields(vignette));
    // The casts give the braced list one element type; three different pointer types would not
    // compile. Empty debug info means that even values such as -1 or 50000 were accepted.
    for (const CBatchPlusOperation* o : {static_cast<CBatchPlusOperation*>(&colorRead),
                                         static_cast<CBatchPlusOperation*>(&noiseRead),
                                         static_cast<CBatchPlusOperation*>(&vignetteRead)})
        EXPECT_EQ(Utf8(o->GetDebugInfo()), "");

    // SetDefaults leaves the activated flag.
    color.SetDefaults();
    noise.SetDefaults();
    vignette.SetDefaults();
    // A fresh object's text starts with "0 ", which substr(2) drops: "0 tab 7 tint 5" becomes "1
    // tab 7 tint 5". Every field but the flag must thus be back at its fresh value.
    EXPECT_EQ(Fields(color), "1 " + Fields(CBatchColor()).substr(2));
    EXPECT_EQ(Fields(noise), "1 " + Fields(CBatchNoiseRemoval()).substr(2));
    EXPECT_EQ(Fields(vignette), "1 " + Fields(CBatchVignette()).substr(2));
}
} // namespace batch_tone_test
