// The exposure settings and the tone curves' cache: the words of the tab,
// the automatic option and the channels with their prefixes, the level
// gammas put right silently, the curves' points in document order, the
// fresh element against its golden text and a round trip through a profile
// file that xmllint accepts; the cache rebuilding only on change; and the
// point lists replaced on one thread while another copies them and builds
// the caches (run under ThreadSanitizer as well).
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchExposureImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace batch_exposure_test
{
using namespace batch_settings_files;
using E = CBatchExposure;

// Reals as the profiles write them.
std::string Real(double value) { return Utf8(DoubleToText(value)); }

// Puts the points one behind the other without sorting or merging them, and gives "" for an empty
// list. Comparing two such texts therefore also checks the order and the duplicates.
std::string Points(const CBatchPointList& points)
{
    std::string text;
    for (const POINT& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// Joins the values into one text, so one comparison covers them and a failure prints both sides.
// Reals pass through Real and count to six decimals. GetAutoStrengthReal is not part of the text:
// the profile does not carry that value, so an object and its copy read back may differ there.
std::string Fields(const E& o)
{
    std::string text = std::to_string(o.IsActivated()) + " tab " + std::to_string(o.GetCurrentTab()) + " auto " +
                       std::to_string(o.GetAutoStrength()) + "/" + std::to_string(o.GetAutoOption()) + "/" +
                       std::to_string(o.GetAutoWarning()) + " bright " + std::to_string(o.GetExposure()) + "," +
                       std::to_string(o.GetFillLight()) + "," + std::to_string(o.GetBrightness()) + "," +
                       std::to_string(o.GetContrast()) + "," + std::to_string(o.GetGamma()) + "," +
                       Real(o.GetGammaReal()) + "," + std::to_string(o.GetBrightnessWarning()) + " level " +
                       std::to_string(o.GetLevelChannel()) + "/" + std::to_string(o.GetLevelWarning());
    // This loop and the one over the curves count through the constants, so these must keep
    // consecutive numbers.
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
    // The numbers are the tab, the automatic option, the level channel and the curve channel.
    // Absent attributes leave the fresh 11, 1, 3 and 7, but an unknown tab word such as "Levels"
    // gives 13, the number of "Auto Exposure", and not 11. Messages come in the reader's order and
    // not in document order: in the last case Level stands before Curve, yet the message about
    // Curve comes first.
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
    // Green's gamma in the profile is unreadable, so the read itself leaves the held -2. It still
    // ends as 1, because the correction applies to what the object holds after the read and not
    // just to what was parsed.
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

// The automatic strength's clip percentage is not written: the reader
// derives it from the strength, so a copy of a profile applies the same.
TEST_F(AnExposureElement, derivesTheStrengthsClipPercentageFromTheStrength)
{
    // The expected values fit two pieces that meet at 0.5: a straight line from -50 to 0, so -25
    // gives 0.25, and above 0 the power 0.5 × 20^(strength / 50), so 50 gives 0.5 × 20 = 10.
    const struct
    {
        const char16_t* strength;
        double factor;
    } cases[] = {{u"-50", 0.0}, {u"-25", 0.25}, {u"0", 0.5}, {u"50", 10.0}};
    for (const auto& c : cases)
    {
        E read;
        CBatchExposureImpl().Read(&read, Written(CString(u"<Exposure><AutoExposure Strength=\"") + c.strength +
                                                     u"\"/></Exposure>\n",
                                                 u"Exposure"));
        EXPECT_NEAR(read.GetAutoStrengthReal(), c.factor, 1e-12) << Utf8(CString(c.strength));
    }
    E written;
    // 25 is half way up the power piece: 20^(25 / 50) is the square root of 20 and the result
    // about 2.236, where a straight line would give 5.25.
    written.SetAutoStrength(25);
    E back;
    CBatchExposureImpl().Read(&back, Written(written.GetXMLString(0), u"Exposure"));
    EXPECT_NEAR(back.GetAutoStrengthReal(), 0.5 * std::sqrt(20.0), 1e-12);
}

TEST_F(AnExposureElement, readsEachCurvesPointsInDocumentOrderAndReplacesEveryList)
{
    E read;
    read.ReplacePointList(E::kCurveBlue, {{1, 1}, {2, 2}});
    // A missing y and an unreadable y both count as 0, and the order of the attributes does not
    // matter: x="100" alone becomes (100,0), and y="197" x="191" becomes (191,197).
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
    // If a child such as </BlueCurve> had been written, its "Curve>" would stand right before the
    // end of Curve. Finding no such place shows that the empty lists left no elements behind.
    EXPECT_EQ(text.find("Curve>\n    </Curve>"), std::string::npos);
    EXPECT_NE(text.find("Channel=\"RGB\">\n    </Curve>\n</Exposure>\n"), std::string::npos) << text;
}

TEST_F(AnExposureElement, isItsGoldenTextFreshAndReadsBackChangedWithItsPoints)
{
    EXPECT_EQ(Utf8(E().GetXMLString(12)), DataFile("fresh-exposure.txt"));

    E exposure;
    exposure.SetActivated(1);
    exposure.SetCurrentTab(E::kTabCurve);
    // A strength of -50 derives exactly 0.0, so the check after the read can use EXPECT_EQ, and
    // the 7.5 set next would show if it travelled with the profile.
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
    // The red list is not set, so the round trip covers lists of three, two and one points and an
    // empty one among them.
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
    // Only the flag and the three filled lists are set here. The rest is as constructed, so the
    // comparison shows that SetDefaults goes back to the values of a new object.
    E fresh;
    fresh.SetActivated(1);
    fresh.ReplacePointList(E::kCurveRGB, exposure.GetPointList(E::kCurveRGB));
    fresh.ReplacePointList(E::kCurveGreen, exposure.GetPointList(E::kCurveGreen));
    fresh.ReplacePointList(E::kCurveBlue, exposure.GetPointList(E::kCurveBlue));
    EXPECT_EQ(Fields(exposure), Fields(fresh));
}

// The natural cubic spline of R (splinefun, method "natural"), the peer of
// the curve: its values at x = i × width / length for each table entry.
std::vector<double> PeerSpline(const CBatchPointList& points, int width, int length)
{
    // Builds two R vectors from the points: {{0, 197}, {191, 0}} gives x<-c(0,191) and
    // y<-c(197,0). They go over in list order, since splinefun sorts by x itself.
    std::string xs, ys;
    for (const POINT& p : points)
    {
        xs += (xs.empty() ? "" : ",") + std::to_string(p.x);
        ys += (ys.empty() ? "" : ",") + std::to_string(p.y);
    }
    // The R program stands in single quotes for the shell and so must not contain one itself. pmin
    // and pmax hold the sample positions between the smallest and the largest x, so beyond the
    // outer points the peer stays at its end values instead of extrapolating.
    const std::string command = "/usr/bin/Rscript -e 'x<-c(" + xs + ");y<-c(" + ys +
                                ");f<-splinefun(x,y,method=\"natural\");at<-pmin(pmax((0:" +
                                std::to_string(length - 1) + ")*" + std::to_string(width) + "/" +
                                std::to_string(length) + ",min(x)),max(x));cat(sprintf(\"%.12f\",f(at)),sep=\"\\n\")'";
    std::vector<double> values;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        double v = 0;
        // Reading ends at the first text that is not a number. Without a working Rscript the
        // result is empty, so a caller has to check the size before indexing.
        while (std::fscanf(pipe, "%lf", &v) == 1)
            values.push_back(v);
        ::pclose(pipe);
    }
    return values;
}

TEST(ACubicCurve, samplesTheIdentityAndTheTopEdgeAndKeepsItsTableForTheSameKey)
{
    BatchCubicCurve curve;
    EXPECT_EQ(curve.GetValues(), nullptr);
    const CBatchPointList identity = {{0, 197}, {191, 0}};
    // y counts downwards from the top of the control, so a table value is length - y × length /
    // height + 0.5 with the fraction cut off. For i = 64, x is 64 × 191 / 256 = 47.75, y on the
    // line is 147.75, and 256 - 192 + 0.5 gives 64.
    curve.Compute(191, 197, 256, identity);
    ASSERT_NE(curve.GetValues(), nullptr);
    ASSERT_EQ(curve.GetLength(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(curve.GetValues()[i], i) << "the editor's two default points are the identity";
    EXPECT_EQ(curve.GetBuildCount(), 1);
    // The address is kept to show that the next call leaves the table in place and does not just
    // produce equal numbers again.
    const int* table = curve.GetValues();
    curve.Compute(191, 197, 256, identity);
    EXPECT_EQ(curve.GetBuildCount(), 1) << "the same points, sizes and length build nothing";
    EXPECT_EQ(curve.GetValues(), table);

    // The same points for a picture of 16 bits a channel: a table of its length.
    curve.Compute(191, 197, 65536, identity);
    EXPECT_EQ(curve.GetBuildCount(), 2);
    ASSERT_EQ(curve.GetLength(), 65536);
    ASSERT_NE(curve.GetValues(), nullptr);
    EXPECT_EQ(curve.GetValues()[0], 0);
    EXPECT_EQ(curve.GetValues()[32768], 32768);
    EXPECT_EQ(curve.GetValues()[65535], 65535);

    // Every point at the top edge: L, one past the last level, everywhere.
    curve.Compute(191, 197, 256, {{0, 0}, {60, 0}, {191, 0}});
    // y is 0 throughout, so an entry is 256 - 0 + 0.5, cut to 256. Code that uses an entry as a
    // level has to expect this value outside 0 to 255.
    ASSERT_NE(curve.GetValues(), nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(curve.GetValues()[i], 256) << i;

    // Equal x: the later point goes after the earlier one, as in the editor.
    curve.Compute(100, 100, 100, {{0, 100}, {50, 20}, {50, 60}, {100, 0}});
    EXPECT_EQ(curve.GetPoints().size(), 4u) << "the points are kept as given";
    ASSERT_NE(curve.GetValues(), nullptr);

    struct Case
    {
        const char* what;
        int width, height, length;
        CBatchPointList points;
    };
    const Case clears[] = {
        {"a width of 0", 0, 197, 256, identity},
        {"a height below 0", 191, -1, 256, identity},
        {"no length", 191, 197, 0, identity},
        {"no points", 191, 197, 256, {}},
    };
    for (const Case& c : clears)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from an existing table, so the null pointer afterwards shows that
        // Compute dropped it.
        curve.Compute(191, 197, 256, identity);
        ASSERT_NE(curve.GetValues(), nullptr);
        curve.Compute(c.width, c.height, c.length, c.points);
        EXPECT_EQ(curve.GetValues(), nullptr);
        // Unusable input clears the points and the length too, unlike the length limit below,
        // where the length stays in the key.
        EXPECT_TRUE(curve.GetPoints().empty());
        EXPECT_EQ(curve.GetLength(), 0);
    }
    // A length of 2^30 is refused: no table, the key kept.
    curve.Compute(191, 197, BatchCubicCurve::kLengthLimit, identity);
    EXPECT_EQ(curve.GetValues(), nullptr);
    EXPECT_EQ(curve.GetLength(), BatchCubicCurve::kLengthLimit);
    curve.Compute(191, 197, 256, identity);
    EXPECT_NE(curve.GetValues(), nullptr) << "a usable length builds again";
}

TEST(ACubicCurve, followsRsNaturalSplineThroughRandomPoints)
{
    std::srand(140);
    for (int round = 0; round < 6; ++round)
    {
        const int width = 150 + std::rand() % 100, height = 150 + std::rand() % 100;
        const int length = round % 2 ? 4096 : 256;
        // Two to nine points of distinct x, both ends included.
        CBatchPointList points = {{0, height - std::rand() % 40}, {width, std::rand() % 40}};
        // Inner points are appended behind the right end, so the list is then out of order in x
        // and the curve has to sort it, as R does.
        const int inner = std::rand() % 8;
        for (int i = 0; i < inner; ++i)
        {
            const int x = 1 + std::rand() % (width - 1);
            // A second point at the same x is dropped: splinefun averages the y values of ties,
            // while the curve keeps both points, so the two could not be compared.
            if (std::none_of(points.begin(), points.end(), [x](const POINT& p) { return p.x == x; }))
                points.push_back(POINT{x, std::rand() % height});
        }
        SCOPED_TRACE(Points(points) + " " + std::to_string(width) + "x" + std::to_string(height));
        BatchCubicCurve curve;
        curve.Compute(width, height, length, points);
        ASSERT_NE(curve.GetValues(), nullptr);
        const std::vector<double> peer = PeerSpline(points, width, length);
        ASSERT_EQ(peer.size(), static_cast<size_t>(length)) << "Rscript answered";
        for (int i = 0; i < length; ++i)
        {
            // The peer gives y from the top in control units, the table holds levels from the
            // bottom. With a height of 200 and a length of 256, y = 50 gives 256 - 64 + 0.5 =
            // 192.5, cut to 192.
            const double row = length - peer[static_cast<size_t>(i)] * length / height + 0.5;
            // Where the two splines' last bits could round either way, either whole number is right.
            if (std::fabs(row - std::round(row)) < 1e-6)
                ASSERT_NEAR(curve.GetValues()[i], static_cast<int>(row), 1) << i;
            else
                ASSERT_EQ(curve.GetValues()[i], static_cast<int>(row)) << i;
        }
    }
}

TEST(AnExposure, buildsItsFourTablesFromTheListsOrTheIdentityForFewerThanTwoPoints)
{
    E exposure;
    exposure.SetControlWidth(255);
    exposure.SetControlHeight(255);
    // Top left to bottom right falls where the identity rises: at entry 10, y is 10 × 255 / 256,
    // so 256 - 10 + 0.5 is cut to 246.
    exposure.ReplacePointList(E::kCurveRed, {{0, 0}, {255, 255}}); // inverted
    exposure.ReplacePointList(E::kCurveGreen, {{100, 100}});       // one point: the identity
    std::array<std::vector<int>, 4> tables;
    ASSERT_TRUE(exposure.BuildCurveTables(256, tables));
    for (const std::vector<int>& t : tables)
        ASSERT_EQ(t.size(), 256u);
    // The tables come in the order of the curve constants: RGB, red, green, blue. RGB and blue
    // have no points and green has one, so these three are the identity.
    EXPECT_EQ(tables[0][10], 10);
    EXPECT_EQ(tables[1][10], 246);
    EXPECT_EQ(tables[2][10], 10);
    EXPECT_EQ(tables[3][200], 200);
    const int builds = exposure.GetCurveBuildCount();
    ASSERT_TRUE(exposure.BuildCurveTables(256, tables));
    EXPECT_EQ(exposure.GetCurveBuildCount(), builds) << "unchanged lists build nothing";
    ASSERT_TRUE(exposure.BuildCurveTables(65536, tables));
    EXPECT_EQ(tables[0].size(), 65536u) << "another length builds anew";
    // A control without size gives no tables, and the filter fails.
    exposure.SetControlWidth(0);
    // A failed call must not leave the tables of the call before in the array, where they could be
    // taken for new ones.
    EXPECT_FALSE(exposure.BuildCurveTables(256, tables));
    EXPECT_TRUE(tables[0].empty());
}

TEST(AnExposure, letsOneThreadReplaceItsListsWhileAnotherCopiesThemAndBuildsTheCaches)
{
    E exposure;
    // The sizes are set before the thread starts. From then on the lists are what changes in the
    // exposure while both threads use it.
    exposure.SetControlWidth(255);
    exposure.SetControlHeight(255);
    std::atomic<int> replaced{0};
    std::atomic<bool> stop{false};
    // The page and the reader on one thread: lists of changing lengths.
    std::thread page([&] {
        // Runs for at least 200 rounds and then until stop is set, so the lists keep changing for
        // as long as the main thread builds.
        for (int round = 0; !stop.load() || round < 200; ++round)
        {
            CBatchPointList points;
            // Between 2 and 41 points, so count - 1 is never 0 in the division below. Even with 41
            // points the steps in x are at least 6, which keeps the x values distinct.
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
    // Both counts must reach 200, so a fast thread cannot end the test before the other has done
    // its share.
    while (replaced.load() < 200 || builds < 200)
    {
        const int levels = builds % 8 == 7 ? 65536 : 256; // now and then a 16-bit picture
        ASSERT_TRUE(exposure.BuildCurveTables(levels, tables));
        for (const std::vector<int>& t : tables)
            ASSERT_EQ(t.size(), static_cast<size_t>(levels));
        ++builds;
    }
    // The stop has to come before the join, which would otherwise wait for ever: the page's loop
    // does not end by itself.
    stop.store(true);
    page.join();
    EXPECT_GE(replaced.load(), 200);
}
} // namespace batch_exposure_test
