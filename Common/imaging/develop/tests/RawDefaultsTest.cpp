// The flat develop parameter text: items by opener, the layout's groups, and
// the per-camera defaults files as other programs write them.

#include "Common/imaging/develop/RawDefaults.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// An append puts two tabs, the item and a newline directly before the closing tag, so the newline
// after the opening tag must already be here for the exact texts compared below.
constexpr const char16_t* kEmpty = u"<parameters>\n</parameters>";

// UTF-8 lets a failure message print the text, and lets a loaded file be compared with the bytes
// it was made from.
std::string Narrow(const std::u16string& s)
{
    return win32::Utf16ToUtf8(s);
}

// How often `what` occurs in the text.
int Count(const std::u16string& text, const std::u16string& what)
{
    int n = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // count separately: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A missing text gives npos, so presence is tested as "not npos" and absence as "equal to npos".
std::size_t At(const std::u16string& text, const std::u16string& what)
{
    return text.find(what);
}
} // namespace

TEST(TheFlatDevelopText, appendsSetsAndReadsItemsByTheirWholeOpener)
{
    CRawDefaults text(kEmpty);
    ASSERT_TRUE(text.AppendInt(u"<int id=\"Rotation\">", 90));
    EXPECT_EQ(text.Text(), u"<parameters>\n\t\t<int id=\"Rotation\">90</int>\n</parameters>");
    ASSERT_TRUE(text.AppendFloat(u"<float id=\"Gamma\">", 1.0f));
    EXPECT_NE(At(text.Text(), u"<float id=\"Gamma\">1.000000</float>"), std::u16string::npos);
    // A real goes through single precision first.
    ASSERT_TRUE(text.SetFloat(u"<float id=\"Gamma\">", 0.1f));
    // Reals are written with six decimals, so the single-precision 0.1 (about 0.1000000015)
    // becomes 0.100000 in the text.
    EXPECT_NE(At(text.Text(), u"<float id=\"Gamma\">0.100000</float>"), std::u16string::npos);
    // The tolerance is tighter than the error of 0.1f, about 1.5e-9, so this passes only if the
    // value is parsed from the text in double precision.
    EXPECT_NEAR(text.GetFloat(u"<float id=\"Gamma\">"), 0.1, 1e-9);
    // An int and a float of one name are two items.
    EXPECT_EQ(text.GetInt(u"<int id=\"Gamma\">"), 0);
    // Set on a missing item changes nothing; Append then adds it.
    const std::u16string before = text.Text();
    EXPECT_FALSE(text.SetInt(u"<int id=\"WBTint\">", 5));
    // A refused Set must not leave half an item behind, so the whole text is compared with the
    // copy taken before the call.
    EXPECT_EQ(text.Text(), before);
    EXPECT_TRUE(text.AppendInt(u"<int id=\"WBTint\">", 5));
    EXPECT_EQ(text.GetInt(u"<int id=\"WBTint\">"), 5);

    // Of two items with one opener the first is read and replaced.
    CRawDefaults twice(u"<parameters>\n\t\t<int id=\"A\">1</int>\n\t\t<int id=\"A\">2</int>\n</parameters>");
    EXPECT_EQ(twice.GetInt(u"<int id=\"A\">"), 1);
    EXPECT_TRUE(twice.SetInt(u"<int id=\"A\">", 7));
    // The later duplicate keeps its 2, which shows that Set replaces one item and does not merge
    // or remove the others.
    EXPECT_EQ(twice.Text(), u"<parameters>\n\t\t<int id=\"A\">7</int>\n\t\t<int id=\"A\">2</int>\n</parameters>");
    // A blank then -12abc reads as -12.
    CRawDefaults messy(u"<parameters>\n\t\t<int id=\"N\"> -12abc</int>\n</parameters>");
    EXPECT_EQ(messy.GetInt(u"<int id=\"N\">"), -12);

    // Texts that take no new item: one character, one that starts with the closing tag, none.
    for (const char16_t* refusing : {u"x", u"</parameters>", u"<parameters>", u""})
    {
        CRawDefaults t(refusing);
        EXPECT_FALSE(t.AppendInt(u"<int id=\"A\">", 1)) << Narrow(refusing);
        // The opening tag alone is refused too, because it has no closing tag to insert before. A
        // refusal leaves the text exactly as it was.
        EXPECT_EQ(t.Text(), refusing);
    }
}

TEST(TheFlatDevelopText, writesRealArraysOfTwoHundredFiftySixValuesAndReadsThemOnlyWhole)
{
    double values[256], back[256];
    // A ramp from 0 to 1: index 1 is 1/255, written as 0.003922, and index 255 is 1.000000.
    for (int i = 0; i < 256; ++i)
        values[i] = i / 255.0;
    CRawDefaults text(kEmpty);
    const char16_t* opener = u"<float-array id=\"LCE-BrighteningResponseCurve\">";
    ASSERT_TRUE(text.AppendFloatArray(opener, values));
    const std::u16string& t = text.Text();
    // The number of values comes first inside the item, and the values follow it, each after a
    // blank.
    EXPECT_NE(At(t, std::u16string(opener) + u"256 0.000000 0.003922 "), std::u16string::npos);
    EXPECT_NE(At(t, u" 1.000000 </float-array>\n"), std::u16string::npos);
    // The sum is 258. It holds only because the starting text has no blanks of its own.
    EXPECT_EQ(Count(t, u" "), 1 + 256 + 1) << "the opener's blank, one before each value, one at the end";
    // Turning the ramp round makes the first and last values swap, so reading back the old array
    // could not pass the checks below.
    for (double& v : values)
        v = 1 - v;
    ASSERT_TRUE(text.SetFloatArray(opener, values));
    EXPECT_TRUE(text.GetFloatArray(opener, back, 256));
    // Six decimals round a value by at most 0.0000005, which this tolerance allows.
    EXPECT_NEAR(back[0], 1.0, 1e-6);
    EXPECT_NEAR(back[255], 0.0, 1e-6);
    EXPECT_EQ(Count(text.Text(), u"<float-array"), 1) << "replaced in place";
    // Another expected count: false, nothing read.
    double untouched[100];
    std::fill(std::begin(untouched), std::end(untouched), -7.0);
    EXPECT_FALSE(text.GetFloatArray(opener, untouched, 100));
    // The sentinel -7 survives, so the count in the item is compared with the expected one before
    // a value is stored.
    EXPECT_EQ(untouched[0], -7.0);
    // A cut item stops at its end, the values before kept.
    CRawDefaults cut(u"<parameters>\n\t\t<float-array id=\"C\">3 0.5 0.25</float-array>\n</parameters>");
    double three[3] = {-1, -1, -1};
    // The count of 3 matches here, so reading starts. It stores 0.5 and 0.25, then meets the
    // closing tag: the result is false and the third value keeps its -1.
    EXPECT_FALSE(cut.GetFloatArray(u"<float-array id=\"C\">", three, 3));
    EXPECT_EQ(three[0], 0.5);
    EXPECT_EQ(three[2], -1);
    // On a caller's text, without touching the object's own.
    CRawDefaults other(kEmpty);
    // The object itself has no such item, so a true result can only come from the text passed in.
    EXPECT_TRUE(other.GetFloatArrayFromText(text.Text().c_str(), opener, back, 256));
    EXPECT_EQ(other.Text(), kEmpty);
}

TEST(TheFlatDevelopText, keepsStringsAsTheyWereGivenAndCutsThemToTheCallersRoom)
{
    CRawDefaults text(kEmpty);
    ASSERT_TRUE(text.AppendColorSpace(nullptr));
    std::u16string name;
    EXPECT_TRUE(text.GetString(u"<string id=\"ColorSpace\">", name));
    // A null name is stored as this literal word, and the item exists afterwards, which the Set
    // calls below depend on.
    EXPECT_EQ(name, u"(null)");
    EXPECT_TRUE(text.SetColorSpace(u""));
    EXPECT_TRUE(text.SetColorSpace(u"Adobe RGB (1998) <wide> & co"));
    EXPECT_NE(At(text.Text(), u"Adobe RGB (1998) &lt;wide&gt; &amp; co</string>"), std::u16string::npos)
        << "the text stays an XML document";
    int use = -1;
    // Reading turns the escaped characters back, so a caller gets the name as it was given.
    EXPECT_EQ(text.ReadColorSpace(&use), u"Adobe RGB (1998) <wide> & co");
    // No UseColorSpace item has been written yet, so the missing flag replaces the -1 with 0.
    EXPECT_EQ(use, 0);
    EXPECT_TRUE(text.WriteColorSpace(5, u"sRGB"));
    EXPECT_EQ(text.GetInt(u"<int id=\"UseColorSpace\">"), 1) << "a flag of 5 is 1";

    const std::u16string source = u"<parameters>\n\t\t<string id=\"DefaultRPP\">Canon EOS 5D.rpp</string>\n</parameters>";
    WCHAR buffer[8] = {u'x', u'x'};
    EXPECT_TRUE(text.GetStringFromText(source.c_str(), u"<string id=\"DefaultRPP\">", buffer, 8));
    // Room for 8 characters holds 7 and the terminating zero, so the name is cut after "Canon E".
    EXPECT_EQ(std::u16string(buffer), u"Canon E");
    EXPECT_FALSE(text.GetStringFromText(source.c_str(), u"<string id=\"Other\">", buffer, 8));
    // A miss empties the caller's buffer, wiping the earlier "Canon E". GetString, below, instead
    // leaves its string alone on a miss.
    EXPECT_EQ(std::u16string(buffer), u"");
    std::u16string untouched = u"kept";
    EXPECT_FALSE(text.GetString(u"<string id=\"Missing\">", untouched));
    EXPECT_EQ(untouched, u"kept");
}

// The groups start from texts of their own, so item counts and positions in one are not disturbed
// by the items of another.
TEST(TheFlatDevelopText, writesEachGroupsItemsInOrderAndReadsThemBack)
{
    CRawDefaults text(kEmpty);
    EXPECT_FALSE(text.WriteCurveMode(3));
    // The refused mode 3 must not leave an item behind.
    EXPECT_EQ(text.Text(), kEmpty);
    EXPECT_TRUE(text.WriteCurveMode(2));
    EXPECT_EQ(text.GetInt(u"<int id=\"CurveMode\">"), 2);

    // Levels of channel 1 are blue's; of channel 7 only the luminance flag.
    CRawDefaults levels(kEmpty);
    EXPECT_TRUE(levels.WriteLevels(kRawBlue, 250, 5, 1.25f));
    const std::u16string& l = levels.Text();
    // Comparing positions pairwise fixes the order of the items: luminance flag, white, black,
    // gamma.
    EXPECT_LT(At(l, u"\"Luminance\">1<"), At(l, u"\"BlueWhite\">250<"));
    EXPECT_LT(At(l, u"\"BlueWhite\">250<"), At(l, u"\"BlueBlack\">5<"));
    EXPECT_LT(At(l, u"\"BlueBlack\">5<"), At(l, u"<float id=\"BlueGamma\">1.250000<"));
    CRawDefaults only(kEmpty);
    only.WriteLevels(7, 1, 2, 3);
    EXPECT_EQ(Count(only.Text(), u"<int"), 1);
    EXPECT_EQ(only.GetInt(u"<int id=\"Luminance\">"), 1);

    // Three level-equalisation points: each brightening directly followed by its darkening.
    CRawLevelEqualisation leq;
    leq.brightening = {10, 20, 30};
    leq.darkening = {1, 2, 3};
    leq.useResponseCurves = 1;
    CRawDefaults tune(kEmpty);
    EXPECT_TRUE(tune.WriteLightTune(40, 50, leq));
    const std::u16string& t = tune.Text();
    // Points are numbered from 00 with two digits, so 01 is the second one, with 20 and 2. Three
    // points end at 02.
    EXPECT_NE(At(t, u"<int id=\"LCE-LEQ-Brightening01\">20</int>\n\t\t<int id=\"LCE-LEQ-Darkening01\">2</int>"),
              std::u16string::npos);
    EXPECT_NE(At(t, u"LCE-LEQ-Darkening02"), std::u16string::npos);
    EXPECT_EQ(At(t, u"LCE-LEQ-Brightening03"), std::u16string::npos);
    EXPECT_EQ(Count(t, u"<float-array id=\"LCE-"), 2);

    // Ex curves: a red count of 0 writes no red nodes; the nodes read back.
    CRawCurveSet ex;
    ex.count[kRawRed] = 0;
    ex.count[kRawGreen] = 2;
    ex.nodes[kRawGreen][0] = {0, 255};
    ex.nodes[kRawGreen][1] = {255, 0};
    CRawDefaults curves(kEmpty);
    curves.WriteCurveNodesEx(ex);
    EXPECT_EQ(curves.GetInt(u"<int id=\"NumRedNodesEx\">"), 0);
    EXPECT_EQ(At(curves.Text(), u"RedNodesExX0"), std::u16string::npos);
    CRawCurveSet back;
    // A stale count of 9 shows that the 0 below was really read from the text.
    back.count[kRawRed] = 9;
    curves.ReadCurveNodesEx(back);
    EXPECT_EQ(back.count[kRawRed], 0);
    EXPECT_EQ(back.count[kRawGreen], 2);
    // The two nodes mirror each other, so swapped coordinates or swapped nodes would give 0 here.
    EXPECT_EQ(back.nodes[kRawGreen][1].x, 255);
    EXPECT_EQ(back.nodes[kRawGreen][0].y, 255);

    // Geometry reset: a present point replaced where it stands, the rest appended.
    CRawDefaults geometry(u"<parameters>\n\t\t<float id=\"Point3_X\">0.250000</float>\n</parameters>");
    geometry.ResetGeometry();
    const std::u16string& g = geometry.Text();
    // Position 15 is the 12 characters of the opening tag, one newline and two tabs.
    EXPECT_EQ(g.find(u"<float id=\"Point3_X\">0.500000</float>"), 15u) << "in place";
    // The point that was already there counts once. Had it been appended again, there would be 17.
    EXPECT_EQ(Count(g, u"<float id=\"Point"), 16);
    EXPECT_NE(At(g, u"<float id=\"Point2_Y\">1.000000</float>"), std::u16string::npos);
    EXPECT_NE(At(g, u"<int id=\"CroppedRotatedHeight\">0</int>"), std::u16string::npos);

    // White balance and size readers.
    CRawDefaults wb(kEmpty);
    int temperature = -1, tint = -1, width = -1, height = -1;
    EXPECT_FALSE(wb.ReadWhiteBalance(&temperature, &tint));
    // Even when the read fails, both outputs are set to 0 and do not keep the caller's -1.
    EXPECT_EQ(temperature, 0);
    EXPECT_EQ(tint, 0);
    wb.WriteWhiteBalance(5200, -8);
    EXPECT_TRUE(wb.ReadWhiteBalance(&temperature, &tint));
    EXPECT_EQ(temperature, 5200);
    EXPECT_EQ(tint, -8);
    EXPECT_EQ(wb.ReadUseMultipliers(), 0);
    CRawDefaults size(u"<parameters>\n\t\t<int id=\"CroppedRotatedWidth\">3522</int>\n</parameters>");
    // The width alone is not enough: the read succeeds only once the height is there as well.
    EXPECT_FALSE(size.ReadCroppedRotatedSize(&width, &height));
    size.WriteCroppedRotatedSize(3522, 2348);
    EXPECT_TRUE(size.ReadCroppedRotatedSize(&width, &height));
    EXPECT_EQ(height, 2348);

    // A crop record and control sizes.
    CRawCrop crop;
    crop.points[5] = {0.75, 0.5};
    crop.areaDefined = 1;
    CRawDefaults cropped(kEmpty);
    EXPECT_TRUE(cropped.WriteCrop(crop));
    // The array index is the number in the item's name. 0.75 is exact in binary and in six
    // decimals, so plain equality works.
    EXPECT_EQ(cropped.GetFloat(u"<float id=\"Point5_X\">"), 0.75);
    EXPECT_EQ(cropped.GetInt(u"<int id=\"IsCropAreaDefined\">"), 1);
    cropped.WriteCurveControlSizes(256, 256, 300, 200);
    CRawCurveControlSize control;
    cropped.ReadCurveControlSizeEx(control);
    // The Ex reader returns the second pair given to the writer, 300 by 200, not the first.
    EXPECT_EQ(control.width, 300);
    EXPECT_EQ(control.height, 200);
}

TEST(TheRawDefaultsFiles, loadAsTextFilesWrittenByIconvAndOnlyByPlainName)
{
    lumiotest::TempFolder folder("raw-defaults");
    // Callers pass the parent folder, and the loader looks in this subfolder of it.
    std::filesystem::create_directories(folder.Path("RAW Defaults"));
    const std::string body = "<parameters>\n\t\t<int id=\"WBTint\">4</int>\n</parameters>";
    std::ofstream(folder.Path("body.txt")) << body;
    // As "UTF-16", iconv puts a byte-order mark first; as "UTF-16LE", below, it writes none. The
    // quotes keep the blanks in the file names together for the shell.
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t UTF-16 '" + folder.Path("body.txt") + "' > '" +
                           folder.Path("RAW Defaults/Canon EOS 5D.rpp") + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t UTF-16LE '" + folder.Path("body.txt") + "' > '" +
                           folder.Path("RAW Defaults/plain.rpp") + "'")
                              .c_str()),
              0);
    std::ofstream(folder.Path("RAW Defaults/empty.rpp")).close();
    // This file lies one level above the defaults folder, so the names refused below point at
    // something that does exist.
    std::ofstream(folder.Path("secret.rpp")) << "x";

    CRawDefaults defaults;
    const std::u16string& withMark = defaults.LoadDefaultsFile(u"Canon EOS 5D.rpp", folder.path);
    EXPECT_EQ(Narrow(withMark), body) << "the byte-order mark dropped";
    // The loaded text is returned to the caller, so its items are read through the FromText
    // methods.
    EXPECT_EQ(defaults.GetIntFromText(withMark.c_str(), u"<int id=\"WBTint\">"), 4);
    EXPECT_EQ(Narrow(defaults.LoadDefaultsFile(u"plain.rpp", folder.path)), body) << "no mark: the first character kept";
    EXPECT_TRUE(defaults.LoadDefaultsFile(u"empty.rpp", folder.path).empty());
    EXPECT_TRUE(defaults.LoadDefaultsFile(u"missing.rpp", folder.path).empty());
    // A null name, a missing file and an empty file all give the same empty text.
    EXPECT_TRUE(defaults.LoadDefaultsFile(nullptr, folder.path).empty());
    // The name comes from picture files: nothing outside the folder.
    const std::u16string outside = win32::Utf8ToUtf16(folder.Path("secret.rpp"));
    // The names cover a step upward with either separator, a subfolder, the full path of the
    // existing file and a line break.
    for (const std::u16string& name : {std::u16string(u"../secret.rpp"), std::u16string(u"a/b"), outside,
                                       std::u16string(u"..\\secret.rpp"), std::u16string(u"x\nrpp")})
        EXPECT_TRUE(defaults.LoadDefaultsFile(name.c_str(), folder.path).empty()) << Narrow(name);
    // An odd last byte is no character.
    std::ofstream(folder.Path("RAW Defaults/odd.rpp"), std::ios::binary) << std::string("\xFF\xFE" "A\0B\0C", 7);
    // Seven bytes are the mark, A and B with two bytes each, and half of a C, which is dropped.
    // The length is passed explicitly because the bytes contain zeros.
    EXPECT_EQ(defaults.LoadDefaultsFile(u"odd.rpp", folder.path), u"AB");
}
