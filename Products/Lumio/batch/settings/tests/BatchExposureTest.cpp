// The exposure settings and the tone curves' cache: the words of the tab,
// the automatic option and the channels with their prefixes, the level
// gammas put right silently, the curves' points in document order, the
// fresh element against its golden text and a round trip through a profile
// file that xmllint accepts; the cache rebuilding only on change; and the
// point lists replaced on one thread while another copies them and builds
// the caches (run under ThreadSanitizer as well).
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchExposureImpl.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace batch_exposure_test
{
using namespace batch_settings_files;
using E = CBatchExposure;

// Reals as the profiles write them.
std::string Real(double value) { return Utf8(DoubleToText(value)); }

std::string Points(const CBatchPointList& points)
{
    std::string text;
    for (const POINT& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

std::string Fields(const E& o)
{
    std::string text = std::to_string(o.IsActivated()) + " tab " + std::to_string(o.GetCurrentTab()) + " auto " +
                       std::to_string(o.GetAutoStrength()) + "/" + std::to_string(o.GetAutoOption()) + "/" +
                       std::to_string(o.GetAutoWarning()) + " bright " + std::to_string(o.GetExposure()) + "," +
                       std::to_string(o.GetFillLight()) + "," + std::to_string(o.GetBrightness()) + "," +
                       std::to_string(o.GetContrast()) + "," + std::to_string(o.GetGamma()) + "," +
                       Real(o.GetGammaReal()) + "," + std::to_string(o.GetBrightnessWarning()) + " level " +
                       std::to_string(o.GetLevelChannel()) + "/" + std::to_string(o.GetLevelWarning());
    for (int c = E::kLuminance; c <= E::kChannelBlue; ++c)
        text += " [" + std::to_string(o.GetLevel(c).black) + " " + Real(o.GetLevel(c).gamma) + " " +
                std::to_string(o.GetLevel(c).white) + "]";
    text += " curve " + std::to_string(o.GetCurveChannel()) + "/" + std::to_string(o.GetShowHistogram()) + "/" +
            std::to_string(o.GetCurveWarning()) + " " + std::to_string(o.GetControlWidth()) + "x" +
            std::to_string(o.GetControlHeight());
    for (int c = E::kCurveRGB; c <= E::kCurveBlue; ++c)
        text += " " + Points(o.GetPointList(c));
    return text;
}

using AnExposureElement = ProfileFileTest;

TEST_F(AnExposureElement, readsItsWordsWithTheirPrefixesIgnoringCase)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Exposure";
    struct Case
    {
        const char* element;
        int tab, autoOption, levelChannel, curveChannel;
        std::string debugInfo;
    };
    const Case cases[] = {
        {"<Exposure CurrentTab=\"Auto Exposure\"/>", 13, 1, 3, 7, ""},
        {"<Exposure CurrentTab=\"level\"/>", 12, 1, 3, 7, ""},
        {"<Exposure CurrentTab=\"Levels\"/>", 13, 1, 3, 7, "unknown name : " + key + "@CurrentTab = Levels\n"},
        {"<Exposure CurrentTab=\"CURVE\"><AutoExposure Option=\"Red\"/><Level Channel=\"blue\"/>"
         "<Curve Channel=\"Green\"/></Exposure>",
         14, 4, 6, 9, ""},
        // A word of another field is no word of this one.
        {"<Exposure><AutoExposure Option=\"Luminance\"/><Curve Channel=\"Auto Contrast\"/></Exposure>", 11, 1, 3, 7,
         "unknown name : " + key + ".AutoExposure@Option = Luminance\nunknown name : " + key +
             ".Curve@Channel = Auto Contrast\n"},
        {"<Exposure><Level Warning=\"TRUE\" Channel=\"Tab@Level\"/><Curve Warning=\"yes\"/></Exposure>", 11, 1, 3, 7,
         "invalid value : " + key + ".Curve@Warning = yes\nunknown name : " + key + ".Level@Channel = Tab@Level\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        E read;
        CBatchExposureImpl().Read(&read, Written(CString(c.element) + u"\n", u"Exposure"));
        EXPECT_EQ(read.GetCurrentTab(), c.tab);
        EXPECT_EQ(read.GetAutoOption(), c.autoOption);
        EXPECT_EQ(read.GetLevelChannel(), c.levelChannel);
        EXPECT_EQ(read.GetCurveChannel(), c.curveChannel);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
    // Number 4 is written "Red" whichever field holds it.
    E four;
    four.SetLevelChannel(E::kRed);
    four.SetAutoOption(E::kRed);
    const std::string text = Utf8(four.GetXMLString(12));
    EXPECT_NE(text.find("<Level Warning=\"false\" Channel=\"Red\">"), std::string::npos) << text;
    EXPECT_NE(text.find("Option=\"Red\"/>"), std::string::npos) << text;
    EXPECT_EQ(Utf8(four.GetShortWordOfNumber(99)), "");
}

TEST_F(AnExposureElement, turnsLevelGammasThatAreNotAboveZeroIntoOneWithoutAMessage)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Exposure.Level.Channels";
    E read;
    read.SetLevelGamma(E::kChannelGreen, -2.0); // held before the read
    read.SetLevelGamma(E::kChannelBlue, 2.5);
    CBatchExposureImpl().Read(&read, Written(u"<Exposure><Level><Channels><Luminance gamma=\"0\" black=\"3\"/>"
                                             u"<Red gamma=\"-1\" white=\"200\"/><Green gamma=\"steep\"/>"
                                             u"<Blue gamma=\"abc\"/></Channels></Level></Exposure>\n",
                                             u"Exposure"));
    EXPECT_EQ(Real(read.GetLevel(E::kLuminance).gamma), "1.000000");
    EXPECT_EQ(read.GetLevel(E::kLuminance).black, 3);
    EXPECT_EQ(Real(read.GetLevel(E::kChannelRed).gamma), "1.000000");
    EXPECT_EQ(read.GetLevel(E::kChannelRed).white, 200);
    EXPECT_EQ(Real(read.GetLevel(E::kChannelGreen).gamma), "1.000000") << "the held -2 put right";
    EXPECT_EQ(Real(read.GetLevel(E::kChannelBlue).gamma), "2.500000") << "the held 2.5 kept";
    // Only the values that do not read are named; the put-right ones are not.
    EXPECT_EQ(Utf8(read.GetDebugInfo()),
              "invalid value : " + key + ".Green@gamma = steep\ninvalid value : " + key + ".Blue@gamma = abc\n");
}

TEST_F(AnExposureElement, readsEachCurvesPointsInDocumentOrderAndReplacesEveryList)
{
    E read;
    read.ReplacePointList(E::kCurveBlue, {{1, 1}, {2, 2}});
    CBatchExposureImpl().Read(
        &read, Written(u"<Exposure><Curve><RGBCurve><Point x=\"0\" y=\"0\"/><Point x=\"100\"/>"
                       u"<Point y=\"197\" x=\"191\"/></RGBCurve><RedCurve><Point x=\"50\" y=\"x\"/>"
                       u"<Point x=\"10\" y=\"20\"/><Point x=\"10\" y=\"20\"/></RedCurve></Curve></Exposure>\n",
                       u"Exposure"));
    EXPECT_EQ(Points(read.GetPointList(E::kCurveRGB)), "(0,0)(100,0)(191,197)");
    EXPECT_EQ(Points(read.GetPointList(E::kCurveRed)), "(50,0)(10,20)(10,20)") << "unsorted, twice, kept";
    EXPECT_EQ(Points(read.GetPointList(E::kCurveGreen)), "");
    EXPECT_EQ(Points(read.GetPointList(E::kCurveBlue)), "") << "a curve absent from the profile ends up empty";
    EXPECT_EQ(Utf8(read.GetDebugInfo()), "") << "coordinates are read without messages";

    // A curve without points writes nothing and reads back empty.
    E none;
    const std::string text = Utf8(none.GetXMLString(0));
    EXPECT_EQ(text.find("Curve>\n    </Curve>"), std::string::npos);
    EXPECT_NE(text.find("Channel=\"RGB\">\n    </Curve>\n</Exposure>\n"), std::string::npos) << text;
}

TEST_F(AnExposureElement, isItsGoldenTextFreshAndReadsBackChangedWithItsPoints)
{
    EXPECT_EQ(Utf8(E().GetXMLString(12)), DataFile("fresh-exposure.txt"));

    E exposure;
    exposure.SetActivated(1);
    exposure.SetCurrentTab(E::kTabCurve);
    exposure.SetAutoStrength(-50);
    exposure.SetAutoStrengthReal(7.5); // not carried
    exposure.SetAutoOption(E::kAutoContrast);
    exposure.SetAutoWarning(1);
    exposure.SetExposure(-300);
    exposure.SetFillLight(100);
    exposure.SetBrightness(-100);
    exposure.SetContrast(55);
    exposure.SetGamma(0);
    exposure.SetGammaReal(0.1234567);
    exposure.SetBrightnessWarning(1);
    exposure.SetLevelChannel(E::kLevelGreen);
    exposure.SetLevelWarning(1);
    exposure.SetLevel(E::kLuminance, {5, 0.45, 250});
    exposure.SetLevel(E::kChannelRed, {1, 2.2, 254});
    exposure.SetLevel(E::kChannelGreen, {2, 9.99, 253});
    exposure.SetLevel(E::kChannelBlue, {3, 0.1, 252});
    exposure.SetCurveChannel(E::kCurveBlue);
    exposure.SetShowHistogram(0);
    exposure.SetCurveWarning(1);
    exposure.SetControlWidth(255);
    exposure.SetControlHeight(128);
    exposure.ReplacePointList(E::kCurveRGB, {{0, 0}, {128, 90}, {255, 128}});
    exposure.ReplacePointList(E::kCurveGreen, {{0, 10}, {255, 100}});
    exposure.ReplacePointList(E::kCurveBlue, {{7, 7}});

    const fs::path path = WriteProfile("Exposure.xml", exposure.GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    E read;
    CBatchExposureImpl().Read(&read, Element(path, u"Exposure"));
    EXPECT_EQ(Utf8(read.GetDebugInfo()), "");
    EXPECT_EQ(read.GetAutoStrengthReal(), 0.0);
    exposure.SetGammaReal(0.123457); // reals to six decimals
    EXPECT_EQ(Fields(read), Fields(exposure));

    // SetDefaults keeps the flag and the points.
    exposure.SetDefaults();
    E fresh;
    fresh.SetActivated(1);
    fresh.ReplacePointList(E::kCurveRGB, exposure.GetPointList(E::kCurveRGB));
    fresh.ReplacePointList(E::kCurveGreen, exposure.GetPointList(E::kCurveGreen));
    fresh.ReplacePointList(E::kCurveBlue, exposure.GetPointList(E::kCurveBlue));
    EXPECT_EQ(Fields(exposure), Fields(fresh));
}

TEST(ACubicCurve, buildsItsTableOnceForTheSamePointsAndSizesAndReleasesItForNone)
{
    const CBatchPointList line = {{0, 0}, {191, 197}};
    CBatchCubicCurve curve;
    EXPECT_EQ(curve.GetTable(), nullptr);
    curve.Compute(191, 197, 256, line);
    ASSERT_NE(curve.GetTable(), nullptr);
    EXPECT_EQ(curve.GetLevels(), 256);
    EXPECT_EQ(curve.GetTable()[0], 0);
    EXPECT_EQ(curve.GetTable()[128], 128) << "the straight line is the identity";
    EXPECT_EQ(curve.GetTable()[255], 255);
    EXPECT_EQ(curve.GetBuildCount(), 1);
    const int* table = curve.GetTable();
    curve.Compute(191, 197, 256, line);
    EXPECT_EQ(curve.GetBuildCount(), 1) << "the same points and sizes rebuild nothing";
    EXPECT_EQ(curve.GetTable(), table);

    // A 16-bit picture's levels: a table of its own size.
    curve.Compute(191, 197, 65536, line);
    EXPECT_EQ(curve.GetBuildCount(), 2);
    ASSERT_NE(curve.GetTable(), nullptr);
    EXPECT_EQ(curve.GetTable()[65535], 65535);
    EXPECT_EQ(curve.GetTable()[32768], 32768);

    // A bent curve: through its points, held to the levels.
    curve.Compute(100, 100, 101, {{0, 0}, {50, 80}, {100, 100}});
    ASSERT_NE(curve.GetTable(), nullptr);
    EXPECT_EQ(curve.GetTable()[50], 80);
    EXPECT_GT(curve.GetTable()[25], 25);
    for (int i = 1; i <= 100; ++i)
        EXPECT_GE(curve.GetTable()[i], curve.GetTable()[i - 1]) << i;
    curve.Compute(100, 100, 101, {{0, 100}, {50, 130}, {100, 0}}); // above the height: held
    EXPECT_EQ(curve.GetTable()[50], 100);

    struct Case
    {
        const char* what;
        int width, height, levels;
        CBatchPointList points;
    };
    const Case releases[] = {
        {"a width of 0", 0, 197, 256, line},
        {"a height below 0", 191, -1, 256, line},
        {"no levels", 191, 197, 0, line},
        {"no points", 191, 197, 256, {}},
    };
    for (const Case& c : releases)
    {
        SCOPED_TRACE(c.what);
        curve.Compute(191, 197, 256, line);
        ASSERT_NE(curve.GetTable(), nullptr);
        curve.Compute(c.width, c.height, c.levels, c.points);
        EXPECT_EQ(curve.GetTable(), nullptr);
        EXPECT_TRUE(curve.GetPoints().empty());
    }
}

TEST(AnExposure, buildsItsFourTablesFromTheListsOrTheStraightLineForFewerThanTwoPoints)
{
    E exposure;
    exposure.SetControlWidth(255);
    exposure.SetControlHeight(255);
    exposure.ReplacePointList(E::kCurveRed, {{0, 255}, {255, 0}}); // inverted
    exposure.ReplacePointList(E::kCurveGreen, {{100, 100}});       // one point: the straight line
    std::array<std::vector<int>, 4> tables;
    ASSERT_TRUE(exposure.BuildCurveTables(256, tables));
    for (const std::vector<int>& t : tables)
        ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(tables[0][10], 10);
    EXPECT_EQ(tables[1][10], 245);
    EXPECT_EQ(tables[2][10], 10);
    EXPECT_EQ(tables[3][200], 200);
    const int builds = exposure.GetCurveBuildCount();
    ASSERT_TRUE(exposure.BuildCurveTables(256, tables));
    EXPECT_EQ(exposure.GetCurveBuildCount(), builds) << "unchanged lists build nothing";
    // A control without size gives no tables, and the filter fails.
    exposure.SetControlWidth(0);
    EXPECT_FALSE(exposure.BuildCurveTables(256, tables));
    EXPECT_TRUE(tables[0].empty());
}

TEST(AnExposure, letsOneThreadReplaceItsListsWhileAnotherCopiesThemAndBuildsTheCaches)
{
    E exposure;
    exposure.SetControlWidth(255);
    exposure.SetControlHeight(255);
    std::atomic<int> replaced{0};
    std::atomic<bool> stop{false};
    // The page and the reader on one thread: lists of changing lengths.
    std::thread page([&] {
        for (int round = 0; !stop.load() || round < 200; ++round)
        {
            CBatchPointList points;
            const int count = 2 + round % 40;
            for (int i = 0; i < count; ++i)
                points.push_back(POINT{i * 255 / (count - 1), (i * 255 / (count - 1) + round) % 256});
            exposure.ReplacePointList(E::kCurveRGB + round % 4, std::move(points));
            replaced.fetch_add(1);
        }
    });
    // The preview thread: copies and builds, the tables always whole.
    int builds = 0;
    std::array<std::vector<int>, 4> tables;
    while (replaced.load() < 200 || builds < 200)
    {
        const int levels = builds % 8 == 7 ? 65536 : 256; // now and then a 16-bit picture
        ASSERT_TRUE(exposure.BuildCurveTables(levels, tables));
        for (const std::vector<int>& t : tables)
            ASSERT_EQ(t.size(), static_cast<size_t>(levels));
        ++builds;
    }
    stop.store(true);
    page.join();
    EXPECT_GE(replaced.load(), 200);
}
} // namespace batch_exposure_test
