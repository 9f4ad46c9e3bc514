// Parameter documents: the items, their texts, the serialised form and what
// other XML readers make of it.

#include "Common/imaging/develop/ParameterDocument.h"

#include "DevelopTestSupport.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>

using developtest::Shell;

namespace
{
// A null text is turned into an empty string, because building a std::u16string from a null
// pointer is undefined.
std::u16string Xml(CEITCCXMLParser& doc)
{
    CWideString text;
    doc.GetXML(text, nullptr);
    return std::u16string(text.GetText() ? text.GetText() : u"");
}

// -1 means that the command or its parameters element is absent, which keeps it apart from 0 for
// an empty one.
int ItemCount(CEITCCXMLParser& doc)
{
    CXMLNode* command = doc.GetRoot() ? doc.GetRoot()->FindChild(u"command") : nullptr;
    CXMLNode* parameters = command ? command->FindChild(u"parameters") : nullptr;
    return parameters ? parameters->GetChildCount() : -1;
}

} // namespace

TEST(AParameterDocument, isWrittenOnOneLineAsACommandWithTypedItems)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ChannelMixer");
    EXPECT_EQ(Xml(doc), u"<?xml version=\"1.0\"?><command><name>ChannelMixer</name><parameters /></command>");
    const double curve[] = {0.5, 1};
    const int levels[] = {0, -3, 255};
    EXPECT_EQ(doc.SetInt(u"Red", 30), 1);
    EXPECT_EQ(doc.SetFloat(u"Gain", 1.5), 1);
    EXPECT_EQ(doc.SetFloatArray(u"Curve", curve, 2), 1);
    EXPECT_EQ(doc.SetIntArray(u"Levels", levels, 3), 1);
    EXPECT_EQ(doc.SetString(u"Note", u"a < b & c > d"), 1);
    // Single floats get six decimals, array values only the digits they need. Arrays begin with
    // their count and put a blank after every value, the last included. Items keep the order in
    // which they were set.
    EXPECT_EQ(Xml(doc), u"<?xml version=\"1.0\"?><command><name>ChannelMixer</name><parameters>"
                        u"<int id=\"Red\">30</int><float id=\"Gain\">1.500000</float>"
                        u"<float-array id=\"Curve\">2 0.5 1 </float-array><int-array id=\"Levels\">3 0 -3 255 </int-array>"
                        u"<string id=\"Note\">a &lt; b &amp; c &gt; d</string></parameters></command>");
    EXPECT_STREQ(reinterpret_cast<const char*>(win32::Utf16ToUtf8(doc.GetCommandName()).c_str()), "ChannelMixer");

    // Read back through a parse of the text.
    CEITCCXMLParser back;
    // Starts from the serialised text in a second parser, so the values below can't come from what
    // the first one holds in memory.
    ASSERT_EQ(back.Parse(Xml(doc).c_str()), 1);
    int red = 0, count = 0, got[8] = {};
    double gain = 0, values[8] = {};
    WCHAR note[64] = {};
    EXPECT_EQ(back.GetInt(u"Red", &red), 1);
    EXPECT_EQ(red, 30);
    EXPECT_EQ(back.GetFloat(u"Gain", &gain), 1);
    EXPECT_EQ(gain, 1.5);
    // The 8 is the room in the target; the number of values found comes back through count.
    EXPECT_EQ(back.GetFloatArray(u"Curve", values, &count, 8), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(back.GetIntArray(u"Levels", got, &count, 8), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(got[1], -3);
    EXPECT_EQ(got[2], 255);
    EXPECT_EQ(back.GetString(u"Note", note, 64), 1);
    EXPECT_EQ(std::u16string(note), u"a < b & c > d");
}

TEST(AParameterDocument, findsAnItemOnlyUnderItsOwnTypeAndId)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Develop");
    // "Red" set to 30 twice: one item.
    doc.SetInt(u"Red", 29);
    doc.SetInt(u"Red", 30);
    EXPECT_EQ(ItemCount(doc), 1);
    EXPECT_EQ(std::u16string(doc.FindParameter(u"Red", CEITCCXMLParser::kInt, 0)->GetText()), u"30");
    // An int and a float under one id: two items, each found by its own getter.
    doc.SetFloat(u"Red", 2.25);
    // The type is part of an item's identity, so setting the float adds an item and leaves the int
    // of the same id as it was.
    EXPECT_EQ(ItemCount(doc), 2);
    int i = 0;
    double f = 0;
    EXPECT_EQ(doc.GetInt(u"Red", &i), 1);
    EXPECT_EQ(i, 30);
    EXPECT_EQ(doc.GetFloat(u"Red", &f), 1);
    EXPECT_EQ(f, 2.25);
    // Case matters; an absent item leaves the out value alone.
    i = 77;
    EXPECT_EQ(doc.GetInt(u"red", &i), 0);
    EXPECT_EQ(i, 77);
    // The missing string is noticed before the null buffer could matter.
    EXPECT_EQ(doc.GetString(u"Red", nullptr, 0), 0) << "no string item of that id";
    EXPECT_EQ(ItemCount(doc), 2) << "getters create nothing";
    // Six decimals: 0.1234567 reads back as 0.123457.
    doc.SetFloat(u"Fine", 0.1234567);
    EXPECT_EQ(doc.GetFloat(u"Fine", &f), 1);
    EXPECT_EQ(f, 0.123457);
}

TEST(AParameterDocument, readsItemTextsAsTheirTypesAllowAndOnlyIntoTheCallersRoom)
{
    struct Case
    {
        const char16_t* text;
        int asInt;
        double asFloat;
    } cases[] = {
        {u"  42", 42, 42},      {u"-7xyz", -7, -7},    {u"+12", 12, 12},      {u"", 0, 0},
        {u"abc", 0, 0},         {u"3.75", 3, 3.75},    {u"1e3", 1, 1000},     {u"99999999999", 2147483647, 99999999999.0},
    };
    // A number is read from the start of the text as far as it fits its type: "1e3" is 1 as an
    // int, stopping at the e, but 1000 as a float. Text without a number gives 0, and 99999999999
    // is held at the largest int.
    for (const Case& c : cases)
    {
        CEITCCXMLParser doc;
        const std::u16string xml = std::u16string(u"<command><name>T</name><parameters><int id=\"i\">") + c.text +
                                   u"</int><float id=\"f\">" + c.text + u"</float></parameters></command>";
        ASSERT_EQ(doc.Parse(xml.c_str()), 1);
        // The -1 shows that a found item with empty or unreadable text does store 0, unlike an
        // absent item, which stores nothing.
        int i = -1;
        double f = -1;
        EXPECT_EQ(doc.GetInt(u"i", &i), 1);
        EXPECT_EQ(i, c.asInt) << win32::Utf16ToUtf8(c.text);
        EXPECT_EQ(doc.GetFloat(u"f", &f), 1);
        EXPECT_DOUBLE_EQ(f, c.asFloat) << win32::Utf16ToUtf8(c.text);
    }

    CEITCCXMLParser doc;
    ASSERT_EQ(doc.Parse(u"<?xml version=\"1.0\"?><command><name>T</name><parameters>"
                        u"<float-array id=\"short\">3 1 2</float-array>"
                        u"<int-array id=\"long\">20 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 </int-array>"
                        u"<string id=\"s\">abcdef</string><string id=\"empty\"></string>"
                        u"</parameters></command>"),
              1);
    // The count 3 with two values: 0, the count and both values stored.
    double values[4] = {-1, -1, -1, -1};
    int count = 0;
    // A failed array read is not free of effects: the caller's buffer and count have already been
    // written, so the answer has to be checked before they are used.
    EXPECT_EQ(doc.GetFloatArray(u"short", values, &count, 4), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    // Twenty values into room for sixteen: the first sixteen, nothing past them.
    int ints[18] = {};
    // Two markers behind the sixteen allowed entries reveal a write past the given room.
    ints[16] = ints[17] = -5;
    EXPECT_EQ(doc.GetIntArray(u"long", ints, &count, 16), 1);
    // The count returned is what was stored, not the 20 that the document claims, so it can safely
    // bound a loop over the buffer.
    EXPECT_EQ(count, 16);
    EXPECT_EQ(ints[15], 16);
    EXPECT_EQ(ints[16], -5);
    // A string cut to the buffer and terminated; an empty item leaves the buffer.
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    // The size includes the terminator: room for 4 holds three characters and the null.
    EXPECT_EQ(doc.GetString(u"s", small, 4), 1);
    EXPECT_EQ(std::u16string(small), u"abc");
    WCHAR kept[4] = {u'k', 0};
    // The answer is 1 because the item exists, even though nothing was copied. A caller can't tell
    // the two apart by the result, so it should initialise its buffer.
    EXPECT_EQ(doc.GetString(u"empty", kept, 4), 1);
    EXPECT_EQ(std::u16string(kept), u"k");
}

TEST(AParameterDocument, readsARootCommandAndADeclaredOneAlikeAndNothingFromOtherDocuments)
{
    const char16_t* items = u"<name>N</name><parameters><int id=\"a\">5</int></parameters>";
    for (const std::u16string& text : {std::u16string(u"<command>") + items + u"</command>",
                                       std::u16string(u"<?xml version=\"1.0\"?><command>") + items + u"</command>"})
    {
        CEITCCXMLParser doc;
        ASSERT_EQ(doc.Parse(text.c_str()), 1);
        int a = 0;
        EXPECT_EQ(doc.GetInt(u"a", &a), 1);
        EXPECT_EQ(a, 5);
    }
    for (const char16_t* other : {u"<settings><parameters><int id=\"a\">5</int></parameters></settings>",
                                  u"<command><name>N</name></command>"})
    {
        CEITCCXMLParser doc;
        // Any well-formed XML parses; it is the lookup that fails when the root is not a command
        // or has no parameters.
        ASSERT_EQ(doc.Parse(other), 1);
        int a = 9;
        EXPECT_EQ(doc.GetInt(u"a", &a), 0);
        EXPECT_EQ(a, 9);
        // A setter doesn't build the missing frame, it reports 0.
        EXPECT_EQ(doc.SetInt(u"a", 1), 0) << "no \"parameters\" to put it in";
        EXPECT_EQ(doc.FindParameter(u"a", CEITCCXMLParser::kInt, 1), nullptr);
    }
    CEITCCXMLParser empty;
    // A parser that has neither parsed nor created a document has no root, and both calls have to
    // cope with that.
    EXPECT_EQ(empty.SetInt(u"a", 1), 0);
    EXPECT_EQ(empty.GetCommandName(), nullptr);
}

TEST(AParameterDocument, writesTheSameNumbersWhateverTheProcesssLocale)
{
    // A locale with a decimal comma must not reach the documents.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale is changed.
    const std::string saved = before ? before : "C";
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"T");
    const double values[] = {0.25};
    doc.SetFloat(u"f", 2.5);
    doc.SetFloatArray(u"a", values, 1);
    double f = 0;
    // Read while the comma locale is still in force: a conversion that follows the locale would
    // stop at the point in "2.500000" and give 2.
    ASSERT_EQ(doc.GetFloat(u"f", &f), 1);
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Looked at only after the old locale is back, because a failing ASSERT leaves the function at
    // once.
    ASSERT_TRUE(german) << "the de_DE.UTF-8 locale is installed by the setup";
    EXPECT_EQ(std::u16string(doc.FindParameter(u"f", CEITCCXMLParser::kFloat, 0)->GetText()), u"2.500000");
    EXPECT_EQ(std::u16string(doc.FindParameter(u"a", CEITCCXMLParser::kFloatArray, 0)->GetText()), u"1 0.25 ");
    EXPECT_EQ(f, 2.5);
}

TEST(AParameterDocument, isWellFormedXmlThatXmllintReadsItemByItem)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Develop & Co");
    doc.SetFloat(u"Exposure.Exposure", -0.75);
    doc.SetString(u"Note", u"<\"quoted\"> & more");
    const double x[] = {0, 0.25, 1};
    doc.SetFloatArray(u"ToneCurves.RGBNodesX", x, 3);
    lumiotest::TempFolder folder("develop-doc");
    const std::string path = folder.Path("doc.xml");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before xmllint opens it.
    std::ofstream(path) << win32::Utf16ToUtf8(Xml(doc));
    const auto lint = Shell("xmllint --noout '" + path + "'");
    // A missing xmllint fails here too, with the shell's message in the output.
    EXPECT_EQ(lint.first, 0) << lint.second;
    // The string() function returns the text with its entities resolved, so the results are
    // compared with the original characters, not the escaped ones.
    const auto exposure = Shell("xmllint --xpath 'string(/command/parameters/float[@id=\"Exposure.Exposure\"])' '" + path + "'");
    EXPECT_EQ(exposure.second, "-0.750000");
    const auto note = Shell("xmllint --xpath 'string(/command/parameters/string[@id=\"Note\"])' '" + path + "'");
    EXPECT_EQ(note.second, "<\"quoted\"> & more");
    const auto name = Shell("xmllint --xpath 'string(/command/name)' '" + path + "'");
    EXPECT_EQ(name.second, "Develop & Co");
    const auto nodes =
        Shell("xmllint --xpath 'string(/command/parameters/float-array[@id=\"ToneCurves.RGBNodesX\"])' '" + path + "'");
    // The blank after the last value survives, since Shell removes nothing but the line break.
    EXPECT_EQ(nodes.second, "3 0 0.25 1 ");
}
