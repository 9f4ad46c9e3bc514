#include "Platform/mfc/String.h"

#include "Platform/win32/WideString.h"

#include <gtest/gtest.h>

#include <vector>

namespace string_test {

TEST(ACString, isBuiltFromUtf16Utf8AndRepeatedCharacters)
{
    EXPECT_EQ(CString(u"Grüße").str(), u"Grüße");
    EXPECT_EQ(CString("Gr\xC3\xBC\xC3\x9F" "e").str(), u"Grüße");
    EXPECT_EQ(CString("a\xFFz").str(), u"a\uFFFDz"); // malformed UTF-8 is replaced
    EXPECT_EQ(CString(u'x', 3).str(), u"xxx");
    EXPECT_EQ(CString(u"abcdef", 3).str(), u"abc");
    EXPECT_TRUE(CString(static_cast<const WCHAR*>(nullptr)).IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString(u"\U0001F600").GetLength(), 2); // UTF-16 units
    EXPECT_EQ(CString(u"Grüße").ToUtf8(), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST(ACString, passesAsATextPointerAndReadsOnlyInsideItself)
{
    const CString s(u"hello");
    EXPECT_EQ(wcslen(s), 5u);
    const WCHAR* p = s;
    EXPECT_EQ(p[4], u'o');
    EXPECT_EQ(s[1], u'e');
    EXPECT_EQ(s.GetAt(10), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    CString t = s;
    t.SetAt(0, u'j');
    t.SetAt(99, u'x');
    EXPECT_EQ(t, u"jello");
    EXPECT_EQ(s, u"hello");
}

TEST(ACString, comparesByUnitsWithOrWithoutCase)
{
    const CString a(u"Apple"), b(u"apple"), c(u"Banana");
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_EQ(a.CompareNoCase(b), 0);
    EXPECT_LT(b.CompareNoCase(c), 0);
    EXPECT_GT(b.Compare(c), 0); // 'a' (0x61) after 'B' (0x42)
    EXPECT_LT(b.Collate(c), 0); // the locale's order puts apple first
    EXPECT_TRUE(a == u"Apple");
    EXPECT_TRUE(u"Apple" == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(a <= CString(u"Apple"));
    EXPECT_EQ(CString(u"ÄRGER").CompareNoCase(u"ärger"), 0);
}

TEST(ACString, concatenates)
{
    CString s(u"a");
    s += u"b";
    s += CString(u"c");
    s += u'd';
    s += "é";
    EXPECT_EQ(s, u"abcdé");
    EXPECT_EQ(CString(u"x") + u"y", u"xy");
    EXPECT_EQ(u"x" + CString(u"y"), u"xy");
    EXPECT_EQ(CString(u"x") + u'!', u"x!");
    EXPECT_EQ(u'!' + CString(u"x"), u"!x");
    s = u"abc";
    s.Append(s.GetString()); // from its own text
    EXPECT_EQ(s, u"abcabc");
    s.Append(u"xyz", 2);
    EXPECT_EQ(s, u"abcabcxy");
}

TEST(ACString, cutsPiecesWithClampedArguments)
{
    const CString s(u"abcdef");
    struct Case
    {
        CString got;
        const char16_t* expected;
    };
    const Case cases[] = {
        {s.Mid(2), u"cdef"},       {s.Mid(2, 2), u"cd"},     {s.Mid(-3, 2), u"ab"}, {s.Mid(4, 10), u"ef"},
        {s.Mid(10), u""},          {s.Mid(2, -1), u""},      {s.Left(2), u"ab"},    {s.Left(99), u"abcdef"},
        {s.Left(-1), u""},         {s.Right(2), u"ef"},      {s.Right(99), u"abcdef"}, {s.Right(0), u""},
        {s.SpanIncluding(u"cba"), u"abc"}, {s.SpanExcluding(u"dx"), u"abc"}, {s.SpanIncluding(u"x"), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(ACString, findsCharactersAndText)
{
    const CString s(u"one/two/three");
    EXPECT_EQ(s.Find(u'/'), 3);
    EXPECT_EQ(s.Find(u'/', 4), 7);
    EXPECT_EQ(s.Find(u'/', 8), -1);
    EXPECT_EQ(s.Find(u'/', 99), -1);
    EXPECT_EQ(s.Find(u"two"), 4);
    EXPECT_EQ(s.Find(u"two", 5), -1);
    EXPECT_EQ(s.Find(u""), 0);
    EXPECT_EQ(s.ReverseFind(u'/'), 7);
    EXPECT_EQ(s.ReverseFind(u'x'), -1);
    EXPECT_EQ(s.FindOneOf(u"wr"), 5);
    EXPECT_EQ(s.FindOneOf(u"xyz"), -1);
}

TEST(ACString, replacesRemovesInsertsAndDeletes)
{
    CString s(u"a.b.c");
    EXPECT_EQ(s.Replace(u'.', u'/'), 2);
    EXPECT_EQ(s, u"a/b/c");
    EXPECT_EQ(s.Replace(u"/", u"::"), 2);
    EXPECT_EQ(s, u"a::b::c");
    EXPECT_EQ(s.Replace(u"::", nullptr), 2);
    EXPECT_EQ(s, u"abc");
    EXPECT_EQ(s.Replace(u"", u"x"), 0);
    EXPECT_EQ(s.Replace(u"aa", u"a"), 0);
    s = u"aaaa";
    EXPECT_EQ(s.Replace(u"aa", u"a"), 2); // no overlap, no rescan
    EXPECT_EQ(s, u"aa");
    s = u"banana";
    EXPECT_EQ(s.Remove(u'a'), 3);
    EXPECT_EQ(s, u"bnn");
    EXPECT_EQ(s.Insert(1, u'X'), 4);
    EXPECT_EQ(s.Insert(99, u"end"), 7);
    EXPECT_EQ(s.Insert(-5, u"<"), 8);
    EXPECT_EQ(s, u"<bXnnend");
    EXPECT_EQ(s.Delete(1, 2), 6);
    EXPECT_EQ(s, u"<nnend");
    EXPECT_EQ(s.Delete(4, 99), 4);
    EXPECT_EQ(s.Delete(99), 4);
    EXPECT_EQ(s, u"<nne");
}

TEST(ACString, changesCaseByTheUnicodeMapping)
{
    CString s(u"Grüße aus Ísafjörður ǆ \U00010428");
    s.MakeUpper();
    EXPECT_EQ(s, u"GRÜßE AUS ÍSAFJÖRÐUR Ǆ \U00010400");
    s.MakeLower();
    EXPECT_EQ(s, u"grüße aus ísafjörður ǆ \U00010428");
    CString r(u"ab\U0001F600c");
    r.MakeReverse();
    EXPECT_EQ(r, u"c\U0001F600ba"); // the pair keeps its order
}

TEST(ACString, trimsWhiteSpaceOrChosenCharacters)
{
    struct Case
    {
        CString got;
        const char16_t* expected;
    };
    const Case cases[] = {
        {CString(u"  \t a b \r\n").Trim(), u"a b"},
        {CString(u"  a ").TrimLeft(), u"a "},
        {CString(u"  a ").TrimRight(), u"  a"},
        {CString(u"\u3000a\u00A0").Trim(), u"a"},
        {CString(u"xxaxx").Trim(u'x'), u"a"},
        {CString(u"xyaxy").TrimLeft(u"yx"), u"axy"},
        {CString(u"xyaxy").TrimRight(u"yx"), u"xya"},
        {CString(u"   ").Trim(), u""},
        {CString(u"").Trim(u"abc"), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(ACString, tokenizesSkippingRunsOfDelimiters)
{
    const CString s(u" +alpha| beta++gamma|");
    std::vector<CString> tokens;
    int pos = 0;
    for (CString t = s.Tokenize(u" +|", pos); pos != -1; t = s.Tokenize(u" +|", pos))
        tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], u"alpha");
    EXPECT_EQ(tokens[1], u"beta");
    EXPECT_EQ(tokens[2], u"gamma");

    int start = 0;
    EXPECT_TRUE(CString(u"|||").Tokenize(u"|", start).IsEmpty());
    EXPECT_EQ(start, -1);
    start = 0;
    EXPECT_EQ(CString(u"whole").Tokenize(u"", start), u"whole");
    EXPECT_TRUE(CString(u"whole").Tokenize(u"", start).IsEmpty());
    EXPECT_EQ(start, -1);
    start = 99;
    EXPECT_TRUE(CString(u"ab").Tokenize(u",", start).IsEmpty());
    EXPECT_EQ(start, -1);
}

TEST(ACString, formatsThroughTheWideFormatter)
{
    CString s;
    s.Format(u"%s=%d (%.2f) %08x", u"n", 42, 2.5, 255u);
    EXPECT_EQ(s, u"n=42 (2.50) 000000ff");
    const CString name(u"Ærø");
    s.Format(u"[%s]", name.GetString());
    EXPECT_EQ(s, u"[Ærø]");
    s.AppendFormat(u"+%I64d", static_cast<INT64>(1) << 40);
    EXPECT_EQ(s, u"[Ærø]+1099511627776");
}

TEST(ACString, handsOutABufferAndTakesTheLengthBack)
{
    CString s(u"ab");
    WCHAR* p = s.GetBuffer(10);
    wcscpy_s(p, 11, u"0123456789");
    s.ReleaseBuffer();
    EXPECT_EQ(s, u"0123456789");

    p = s.GetBuffer(4);
    p[2] = 0;
    s.ReleaseBuffer(); // up to the first NUL
    EXPECT_EQ(s, u"01");

    p = s.GetBufferSetLength(3);
    p[0] = u'x';
    p[1] = u'y';
    p[2] = u'z';
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, u"xy");
    s.Truncate(1);
    EXPECT_EQ(s, u"x");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

} // namespace string_test
