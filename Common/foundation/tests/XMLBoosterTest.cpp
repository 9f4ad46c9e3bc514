#include "Common/foundation/XMLBooster.h"

#include <gtest/gtest.h>

#include <string>

namespace xml_booster_test {

namespace
{
std::string N(const std::u16string& s) { return std::string(s.begin(), s.end()); }
} // namespace

TEST(AnXMLBoosterInput, skipsBlanksCommentsAndBalancedDeclarations)
{
    XMLBoosterInput in(u"\uFEFF \t\r\n<!-- a <comment> --><?xml version=\"1.0\"?>"
                       u"<!DOCTYPE x [<!ELEMENT x ANY>]>\x01<Root");
    in.SkipWhiteSpace();
    EXPECT_TRUE(in.LookingAt(u"<Root"));
    EXPECT_FALSE(in.Failed());
}

TEST(AnXMLBoosterInput, takesAStartTagOnlyWhenItsNameEndsThere)
{
    struct Case
    {
        std::u16string text;
        bool isCommand;
    };
    const Case cases[] = {
        {u"<XMLTaskCommand>", true},  {u"<XMLTaskCommand >", true},  {u"<XMLTaskCommand\r>", true},
        {u"<XMLTaskCommand/>", true}, {u"<XMLTaskCommand<", true},   {u"<XMLTaskCommands>", false},
        {u"<XMLTaskCommand", false},  {u"<XMLTaskComman>", false},   {u"XMLTaskCommand>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLBoosterInput(c.text).AtStartTag(u"XMLTaskCommand"), c.isCommand) << N(c.text);
}

TEST(AnXMLBoosterInput, readsTextExactlyWithItsReferencesAndCDataSections)
{
    struct Case
    {
        std::u16string text;
        std::u16string value;
    };
    const Case cases[] = {
        {u" a  b \r<", u" a  b \r"},
        {u"&amp;&lt;&gt;&quot;&apos;&nbsp;<", u"&<>\"' "},
        {u"x<![CDATA[<&amp;>]]>y<", u"x<&amp;>y"},
        {u"to the end", u"to the end"},
    };
    for (const Case& c : cases)
    {
        XMLBoosterInput in(c.text);
        std::u16string value;
        EXPECT_TRUE(in.ReadText(value)) << N(c.text);
        EXPECT_EQ(value, c.value) << N(c.text);
    }
    for (const std::u16string bad : {u"&#65;<", u"&copy;<", u"a & b<", u"<![CDATA[open"})
    {
        XMLBoosterInput in(bad);
        std::u16string value;
        EXPECT_FALSE(in.ReadText(value)) << N(bad);
        EXPECT_TRUE(in.Failed());
    }
}

TEST(AnXMLBoosterInput, readsEveryTruthWordAndRejectsOthers)
{
    for (const std::u16string yes : {u"1", u"TRUE", u"True", u"true", u"ON", u"On", u"on", u"Y", u"YE", u"YES", u"y",
                                     u"ye", u"yes", u" \r yes"})
    {
        XMLBoosterInput in(yes + u"</");
        BOOL value = FALSE;
        EXPECT_TRUE(in.ReadBoolean(value)) << N(yes);
        EXPECT_TRUE(value) << N(yes);
        EXPECT_TRUE(in.LookingAt(u"</")) << N(yes);
    }
    for (const std::u16string no :
         {u"0", u"FALSE", u"False", u"false", u"N", u"NO", u"n", u"no", u"OFF", u"Off", u"off"})
    {
        XMLBoosterInput in(no + u"</");
        BOOL value = TRUE;
        EXPECT_TRUE(in.ReadBoolean(value)) << N(no);
        EXPECT_FALSE(value) << N(no);
        EXPECT_TRUE(in.LookingAt(u"</")) << N(no);
    }
    XMLBoosterInput maybe(u"maybe</");
    BOOL value = FALSE;
    EXPECT_FALSE(maybe.ReadBoolean(value));
    EXPECT_EQ(maybe.Error(), u"Other character expected (137)");
}

TEST(AnXMLBoosterInput, readsQuotedDecimalsInEitherQuote)
{
    struct Case
    {
        std::u16string text;
        double value;
    };
    const Case cases[] = {{u"\"1.0\"", 1.0}, {u"'2,5'", 2.5}, {u"\"-3\"", -3.0}, {u"\"+1.5e2\"", 150.0}, {u"\".5\"", 0.5}};
    for (const Case& c : cases)
    {
        XMLBoosterInput in(c.text);
        double value = 0;
        EXPECT_TRUE(in.ReadQuotedDecimal(value)) << N(c.text);
        EXPECT_DOUBLE_EQ(value, c.value) << N(c.text);
        EXPECT_TRUE(in.AtEnd());
    }
    XMLBoosterInput unquoted(u"1.0");
    double value = 0;
    EXPECT_FALSE(unquoted.ReadQuotedDecimal(value));
    EXPECT_EQ(unquoted.Error(), u"Quote expected");
    XMLBoosterInput mixed(u"\"1.0'");
    EXPECT_FALSE(mixed.ReadQuotedDecimal(value));
    EXPECT_EQ(mixed.Error(), u"Char expected: \"\n");
}

TEST(AnXMLBoosterInput, keepsTheFirstErrorOnly)
{
    XMLBoosterInput in(u"<Other>");
    EXPECT_FALSE(in.ExpectString(u"<Root"));
    EXPECT_FALSE(in.ExpectChar(u'>'));
    EXPECT_EQ(in.Error(), u"String expected: <Root\n");
}

TEST(AnXMLBoosterInput, wantsABareStartTagFollowedDirectlyByItsBracket)
{
    XMLBoosterInput good(u"<Collapsed>");
    EXPECT_TRUE(good.ExpectBareStartTag(u"Collapsed"));
    XMLBoosterInput letter(u"<CollapsedX>");
    EXPECT_FALSE(letter.ExpectBareStartTag(u"Collapsed"));
    EXPECT_EQ(letter.Error(), u"White space expected after TAG");
    XMLBoosterInput space(u"<Collapsed >");
    EXPECT_FALSE(space.ExpectBareStartTag(u"Collapsed"));
    EXPECT_EQ(space.Error(), u"Char expected: >\n");
}

TEST(AnXMLBoosterOutput, escapesTextAndWritesDecimalsWithOneDecimalAtLeast)
{
    XMLBoosterOutput out;
    out.Escaped(u"a\"b&c'd<e>f");
    EXPECT_EQ(out.Text(), u"a&quot;b&amp;c&apos;d&lt;e&gt;f");
    struct Case
    {
        double value;
        std::u16string text;
    };
    for (const Case& c : {Case{1.0, u"1.0"}, Case{2.5, u"2.5"}, Case{0.125, u"0.125"}, Case{10.0, u"10.0"}})
    {
        XMLBoosterOutput number;
        number.Decimal(c.value);
        EXPECT_EQ(number.Text(), c.text);
    }
}

} // namespace xml_booster_test
