#include "Common/foundation/CWideString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c_wide_string_test {

namespace
{
std::u16string Text(const CWideString& s)
{
    return s.GetText() ? std::u16string(s.GetText(), static_cast<size_t>(s.GetLength())) : u"<none>";
}
} // namespace

TEST(AWideString, ownsATerminatedCopyOfWhatItIsMadeFrom)
{
    WCHAR source[] = u"picture";
    CWideString s(source);
    source[0] = u'P';
    EXPECT_EQ(Text(s), u"picture");
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_EQ(s.GetByteLength(), 14);
    EXPECT_EQ(s.GetText()[7], 0);

    struct Case
    {
        CWideString made;
        std::u16string expected;
    };
    const Case cases[] = {
        {CWideString(), u""},
        {CWideString(static_cast<const WCHAR*>(nullptr)), u""},
        {CWideString(u"abcdef", 3), u"abc"},
        {CWideString(u"ab", 10), u"ab"}, // never past the terminator
        {CWideString(u"abc", 0), u""},
        {CWideString(u"abc", -2), u""},
        {CWideString(u'x'), u"x"},
        {CWideString(WCHAR{0}), u""},
        {CWideString("plain"), u"plain"},
        {CWideString("caf\xc3\xa9 \xe2\x82\xac"), u"caf\u00e9 \u20ac"},
        {CWideString(static_cast<const char*>(nullptr)), u""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(c.made), c.expected);
        EXPECT_EQ(c.made.GetLength(), static_cast<int>(c.expected.size()));
        ASSERT_NE(c.made.GetText(), nullptr);
        EXPECT_EQ(c.made.GetText()[c.made.GetLength()], 0);
    }
}

TEST(AWideString, assignsCopiesAndItself)
{
    CWideString a(u"first");
    CWideString b(a);
    EXPECT_NE(a.GetText(), b.GetText());
    b.Assign(u"second");
    EXPECT_EQ(Text(a), u"first");
    EXPECT_EQ(Text(b), u"second");
    a.Assign(a);
    EXPECT_EQ(Text(a), u"first");
    a = a.GetText(); // its own text
    EXPECT_EQ(Text(a), u"first");
    a.Assign(a.GetText() + 2); // a part of its own text
    EXPECT_EQ(Text(a), u"rst");
    a.Assign(u'Q');
    EXPECT_EQ(Text(a), u"Q");
    a = b;
    EXPECT_EQ(Text(a), u"second");
    CWideString moved(std::move(b));
    EXPECT_EQ(Text(moved), u"second");
    EXPECT_EQ(Text(b), u""); // a moved-from string is empty, still usable
    b += u"again";
    EXPECT_EQ(Text(b), u"again");
}

// A text of the length held goes into the buffer held; copies never share
// it, and a text of another length gets a buffer of its own.
TEST(AWideString, takesATextOfTheLengthItHoldsIntoItsOwnBuffer)
{
    CWideString a(u"Ann Lee");
    const WCHAR* held = a.GetText();
    CWideString b(a);
    a.Assign(u"Bob Ray");
    a.Assign(u"Cy Wolf");
    EXPECT_EQ(Text(a), u"Cy Wolf");
    EXPECT_EQ(a.GetText(), held);
    EXPECT_EQ(Text(b), u"Ann Lee") << "the copy keeps its own text";
    b = a;
    EXPECT_EQ(Text(b), u"Cy Wolf");
    EXPECT_NE(b.GetText(), a.GetText());
    a = a.GetText(); // its own text, in place
    EXPECT_EQ(Text(a), u"Cy Wolf");
    a.Assign(u"Di");
    EXPECT_EQ(Text(a), u"Di");
    EXPECT_EQ(a.GetLength(), 2);
    a.Assign(u"Eve Long");
    EXPECT_EQ(Text(a), u"Eve Long");
    EXPECT_EQ(Text(b), u"Cy Wolf");
}

TEST(AWideString, givesTheAddressOfACodeUnitOnlyWithinItsText)
{
    CWideString s(u"abc");
    ASSERT_NE(s.CharAt(1), nullptr);
    EXPECT_EQ(*s.CharAt(1), u'b');
    *s.CharAt(1) = u'B';
    EXPECT_EQ(Text(s), u"aBc");
    ASSERT_NE(s.CharAt(3), nullptr);
    EXPECT_EQ(*s.CharAt(3), 0);
    EXPECT_EQ(s.CharAt(4), nullptr);
    EXPECT_EQ(s.CharAt(-1), nullptr);
}

TEST(AWideString, convertsToNarrowOnlyWhenItFits)
{
    struct Case
    {
        std::u16string text;
        int size;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {u"abc", 4, true, "abc"},      {u"abc", 3, false, ""},     {u"", 1, true, ""},
        {u"\u00e9t\u00e9", 6, true, "\xc3\xa9t\xc3\xa9"},         // 3 units, 5 bytes
        {u"\u00e9t\u00e9", 5, false, ""},                         // room for the units, not the bytes
        {u"abc", 0, false, ""},
    };
    for (const Case& c : cases)
    {
        CWideString s(c.text.c_str());
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), 'Z');
        EXPECT_EQ(s.ToNarrow(buffer, c.size), c.ok) << c.size;
        if (c.size > 0)
        {
            EXPECT_EQ(std::string(buffer), c.expected) << c.size;
            EXPECT_EQ(buffer[c.size - 1], 0) << c.size;
        }
        for (int i = c.size; i < 16; ++i)
            EXPECT_EQ(buffer[i], 'Z') << "written past size " << c.size;
    }
    EXPECT_FALSE(CWideString(u"a").ToNarrow(nullptr, 8));
}

TEST(AWideString, comparesByCodeUnitWithTheShorterPrefixFirst)
{
    struct Case
    {
        std::u16string a;
        std::u16string b;
        int order; // -1, 0, 1
    };
    const Case cases[] = {
        {u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"ab", u"abc", -1},     {u"", u"a", -1},
        {u"B", u"a", -1},    {u"\uffff", u"a", 1}, {u"\u00e9", u"z", 1},    {u"abd", u"abc", 1},
    };
    for (const Case& c : cases)
    {
        CWideString a(c.a.c_str()), b(c.b.c_str());
        const WCHAR* bt = c.b.c_str();
        std::string label(c.a.begin(), c.a.end());
        EXPECT_EQ(a == b, c.order == 0) << label;
        EXPECT_EQ(a == bt, c.order == 0) << label;
        EXPECT_EQ(a != b, c.order != 0) << label;
        EXPECT_EQ(a < b, c.order < 0) << label;
        EXPECT_EQ(a < bt, c.order < 0) << label;
        EXPECT_EQ(a <= b, c.order <= 0) << label;
        EXPECT_EQ(a <= bt, c.order <= 0) << label;
        EXPECT_EQ(a > b, c.order > 0) << label;
        EXPECT_EQ(a > bt, c.order > 0) << label;
        EXPECT_EQ(a >= b, c.order >= 0) << label;
        EXPECT_EQ(a >= bt, c.order >= 0) << label;
    }
    EXPECT_FALSE(CWideString(u"") == static_cast<const WCHAR*>(nullptr));
}

TEST(AWideString, equalsIgnoringCase)
{
    EXPECT_TRUE(CWideString(u"Photo.JPG").EqualsNoCase(CWideString(u"photo.jpg")));
    EXPECT_TRUE(CWideString(u"\u00c9T\u00c9").EqualsNoCase(CWideString(u"\u00e9t\u00e9")));
    EXPECT_FALSE(CWideString(u"photo").EqualsNoCase(CWideString(u"photos")));
}

TEST(AWideString, findsTheFirstOccurrence)
{
    struct Case
    {
        std::u16string text;
        std::u16string find;
        int at;
    };
    const Case cases[] = {
        {u"abcabc", u"abc", 0}, {u"abcabc", u"cab", 2}, {u"abcabc", u"x", -1},
        {u"ab", u"abc", -1},    {u"abc", u"", 0},       {u"", u"a", -1},
    };
    for (const Case& c : cases)
    {
        CWideString s(c.text.c_str());
        CWideString f(c.find.c_str());
        EXPECT_EQ(s.Find(f), c.at);
        EXPECT_EQ(s.Contains(f), c.at >= 0);
    }
}

TEST(AWideString, containsIgnoringTheCaseOfAToZOnly)
{
    CWideString s(u"My Pictures \u00c9t\u00e9");
    EXPECT_TRUE(s.ContainsNoCase(CWideString(u"PICTURES")));
    EXPECT_TRUE(s.ContainsNoCase(CWideString(u"my pic")));
    EXPECT_FALSE(s.ContainsNoCase(CWideString(u"\u00e9t\u00e9"))); // accented capitals stay
    EXPECT_TRUE(s.ContainsNoCase(CWideString(u"\u00c9T\u00e9")));
    EXPECT_FALSE(s.Contains(CWideString(u"PICTURES")));
}

TEST(AWideString, concatenatesInEveryForm)
{
    CWideString a(u"ab");
    CWideString b(u"cd");
    EXPECT_EQ(Text(a + b), u"abcd");
    EXPECT_EQ(Text(a + u"xy"), u"abxy");
    EXPECT_EQ(Text(a + u'z'), u"abz");
    EXPECT_EQ(Text(u"xy" + a), u"xyab");
    EXPECT_EQ(Text(u'z' + a), u"zab");
    EXPECT_EQ(Text(a + static_cast<const WCHAR*>(nullptr)), u"ab");
    CWideString c;
    c += a;
    c += u"-";
    c += u'!';
    c += c;
    EXPECT_EQ(Text(c), u"ab-!ab-!");
    EXPECT_EQ(c.GetLength(), 8);
}

TEST(AWideString, lowersOnlyAToZ)
{
    CWideString s(u"ABC xyz \u00c9\u00c0 Z[");
    EXPECT_EQ(Text(s.ToLowerAscii()), u"abc xyz \u00c9\u00c0 z[");
    EXPECT_EQ(Text(s), u"ABC xyz \u00c9\u00c0 Z[");
}

TEST(AWideString, trimsRunsAtBothEnds)
{
    struct Case
    {
        std::u16string text;
        std::u16string trimmed;
    };
    const Case cases[] = {{u"xxaxbxx", u"axb"}, {u"xxxx", u""}, {u"abc", u"abc"}, {u"", u""}, {u"x", u""}};
    for (const Case& c : cases)
        EXPECT_EQ(Text(CWideString(c.text.c_str()).Trim(u'x')), c.trimmed);

    CWideString padded(u" \t\r\nname\t \r\n");
    EXPECT_EQ(Text(padded.TrimAny(u" \t\r\n")), u"name");
    EXPECT_EQ(Text(padded.TrimAny(u"")), u" \t\r\nname\t \r\n");
    EXPECT_EQ(Text(padded.TrimAny(nullptr)), u" \t\r\nname\t \r\n");
    EXPECT_EQ(Text(CWideString(u"a, b;").TrimAny(u",; a")), u"b");
}

TEST(AWideString, collapsesRunsOfSeparators)
{
    struct Case
    {
        std::u16string text;
        std::u16string collapsed;
    };
    const Case cases[] = {{u"   two   words  ", u"two words"},
                          {u"one", u"one"},
                          {u"    ", u""},
                          {u"", u""},
                          {u"a b  c   d", u"a b c d"}};
    for (const Case& c : cases)
        EXPECT_EQ(Text(CWideString(c.text.c_str()).CollapseSeparators(u' ')), c.collapsed);
    EXPECT_EQ(Text(CWideString(u"//usr//share/").CollapseSeparators(u'/')), u"usr/share");
}

TEST(AWideString, replacesEveryOccurrenceWithoutOverlap)
{
    struct Case
    {
        std::u16string text;
        std::u16string find;
        std::u16string with;
        int count;
        std::u16string result;
    };
    const Case cases[] = {
        {u"aaaa", u"aa", u"b", 2, u"bb"},
        {u"aaa", u"aa", u"b", 1, u"ba"},
        {u"abcabc", u"b", u"", 2, u"acac"},
        {u"abc", u"x", u"y", 0, u"abc"},
        {u"abc", u"", u"y", 0, u"abc"},
        {u"a.b.c", u".", u"...", 2, u"a...b...c"},
        {u"ab", u"ab", u"abab", 1, u"abab"},
    };
    for (const Case& c : cases)
    {
        CWideString s(c.text.c_str());
        EXPECT_EQ(s.ReplaceAll(CWideString(c.find.c_str()), CWideString(c.with.c_str())), c.count);
        EXPECT_EQ(Text(s), c.result);
        EXPECT_EQ(s.GetText()[s.GetLength()], 0);
    }
}

} // namespace c_wide_string_test
