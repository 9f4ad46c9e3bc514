// The table base: literals for expressions, field access, date texts, rows by
// ID, copies of rows and tables, rebuilding from another copy and merging.
#include "CatalogTestSupport.h"

#include "Common/catalog/CatalogTable.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <cstdio>
#include <initializer_list>
#include <set>

namespace table_base_test {

using namespace cattest;

namespace
{
// A small catalog table of every column kind the base reads and writes.
class CTestTable : public CDBCatalogTable
{
public:
    explicit CTestTable(CDBConnectionCore* core, const char* stem = "Test") : CDBCatalogTable(core, stem, "TEST_ID") {}

    // Merges by NAME; a row named "skip" is left out with 1062.
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override
    {
        found = 0;
        sourceID = source->GetInt64("TEST_ID");
        const std::string name = source->GetStringA("NAME");
        if (name == "skip")
            return DB_MERGE_SKIP;
        SelectTag("ID_ND_TAG");
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            if (GetStringA("NAME") == name)
            {
                found = 1;
                targetID = GetInt64("TEST_ID");
                return DB_OK;
            }
        return DB_OK;
    }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int) override
    {
        const int status = source->CopyCurrentRecordTo(this);
        newID = GetInt64("TEST_ID");
        return status;
    }

protected:
    void Columns(CDBFieldList& fields) const override
    {
        fields.Add("NAME", 'C', 5);
        fields.Add("NUM", 'B', 8, 1);
        fields.Add("WHEN", '7', 8);
        fields.Add("NOTE", 'M', 0);
    }
    void Tags(CDBTagList& tags) const override { tags.Add("NAME_TAG", "NAME", ".NOT. DELETED()"); }
};

FILETIME Time(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(m), st.wDay = WORD(d);
    st.wHour = WORD(h), st.wMinute = WORD(mi), st.wSecond = WORD(s), st.wMilliseconds = WORD(ms);
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    return ft;
}

class ATableBase : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        ASSERT_EQ(table.Create(), DB_OK);
        ASSERT_EQ(table.Open(0), DB_OK);
    }
    INT64 Add(const char* name, double number = 0, const char* note = "")
    {
        EXPECT_EQ(d4appendStart(table.GetData()), r4success);
        d4blank(table.GetData());
        table.SetString("NAME", Widen(name));
        f4assignDouble(table.GetField("NUM"), number);
        table.SetMemo("NOTE", Widen(note));
        EXPECT_EQ(d4append(table.GetData()), r4success);
        return table.GetInt64("TEST_ID");
    }
    std::vector<std::string> Names(CDBTableBase& t)
    {
        std::vector<std::string> names;
        t.SelectTag("ID_ND_TAG");
        for (int rc = d4top(t.GetData()); rc == r4success; rc = d4skip(t.GetData(), 1))
            names.push_back(t.GetStringA("NAME"));
        return names;
    }
    CDBConnectionCore core;
    CTestTable table{&core};
};
} // namespace

TEST(QuoteLiteral, writesEachDoubleQuoteAsAOneCharacterLiteral)
{
    std::string literal;
    QuoteLiteral(u"a\"b", literal);
    EXPECT_EQ(literal, "\"a\" + '\"' + \"b\"");
}

TEST_F(ATableBase, quotesTextsThatTheEngineReadsBackAsThemselves)
{
    const std::u16string texts[] = {u"plain",         u"\"quoted\"",    u"it's",  u"$100 .AND. .OR.",
                                    u"a\u0004b\u0004c", u"\"\"\"",       u"",      u"Zoë \"Ω\" + 'x'",
                                    u"NAME = \"x\" .OR. .T."};
    for (const auto& text : texts)
    {
        const std::string literal = QuoteLiteral(text.c_str());
        EXPR4* expr = expr4parse(table.GetData(), literal.c_str());
        ASSERT_NE(expr, nullptr) << literal;
        std::string value;
        ASSERT_EQ(expr4vary(expr, value), r4success) << literal;
        EXPECT_EQ(value, Narrow(text.c_str())) << literal;
        expr4free(expr);
    }
}

TEST_F(ATableBase, cutsTextAtACharacterBoundaryAndRoundsIDsHalfAwayFromZero)
{
    Add("x");
    struct Case
    {
        const WCHAR* text;
        const char* stored;
    };
    const Case cases[] = {{u"\u00e9\u00e9\u00e9", "\u00e9\u00e9"}, {u"abcdefg", "abcde"}, {u"   ", ""},
                          {u"a\u20ac\u20ac", "a\u20ac"}, {u"ab\U0001F600", "ab"}};
    for (const Case& c : cases)
    {
        table.SetString("NAME", c.text);
        EXPECT_EQ(table.GetStringA("NAME"), c.stored);
    }
    for (auto [value, rounded] : {std::pair{2.5, 3LL}, std::pair{-2.5, -3LL}, std::pair{7.0, 7LL}})
    {
        f4assignDouble(table.GetField("NUM"), value);
        EXPECT_EQ(table.GetInt64("NUM"), rounded) << value;
    }
}

TEST_F(ATableBase, writesDateTimesWithMillisecondsAndRefusesImpossibleOnes)
{
    Add("t");
    FILETIME when = Time(2009, 3, 5, 10, 20, 30, 456);
    ASSERT_EQ(table.SetDateTimeByName("WHEN", when), DB_OK);
    FILETIME back{};
    table.GetDateTime(back, table.GetField("WHEN"));
    EXPECT_EQ(::CompareFileTime(&back, &when), 0);
    EXPECT_EQ(table.CompareDateTime(when, table.GetField("WHEN")), 0);
    std::string text;
    EXPECT_EQ(FormatDateTime(FILETIME{}, text), DB_OK);
    EXPECT_EQ(text, "0000000000:00:00.000");
    EXPECT_EQ(FormatDateTime(Time(3001, 1, 1), text), DB_DATE_RANGE);
    FILETIME late = Time(3001, 1, 1);
    EXPECT_EQ(table.SetDateTime(late, table.GetField("WHEN"), 0), DB_DATE_RANGE);
    table.GetDateTime(back, table.GetField("WHEN"));
    EXPECT_EQ(::CompareFileTime(&back, &when), 0) << "nothing is written";
    EXPECT_EQ(table.SetDateTimeByName("WHEN", FILETIME{}), DB_OK);
    table.GetDateTime(back, table.GetField("WHEN"));
    EXPECT_EQ(back.dwLowDateTime | back.dwHighDateTime, 0u);
}

TEST_F(ATableBase, writesADateTimeColumnAsItsTextWouldBeRead)
{
    Add("t");
    FIELD4* column = table.GetField("WHEN");
    const FILETIME times[] = {FILETIME{},
                              Time(1601, 1, 1),
                              Time(1999, 12, 31, 23, 59, 59, 999),
                              Time(2000, 2, 29, 0, 0, 0, 1),
                              Time(2009, 3, 5, 10, 20, 30, 456),
                              Time(3000, 12, 31, 12, 0, 0, 0),
                              FILETIME{1, 0}};
    for (const FILETIME& when : times)
    {
        std::string text;
        ASSERT_EQ(FormatDateTime(when, text), DB_OK);
        f4assign(column, text.c_str());
        const std::string fromText(f4ptr(column), std::size_t(f4len(column)));
        f4assign(column, "20201010 10:10:10");
        FILETIME t = when;
        ASSERT_EQ(table.SetDateTime(t, column, 0), DB_OK);
        EXPECT_EQ(std::string(f4ptr(column), std::size_t(f4len(column))), fromText) << text;
    }
}

TEST(JoinKeys, writeEachValueAsSeventeenDigitsAsTheFormatterDoes)
{
    const INT64 values[] = {0, 1, 42, 99999999999999999LL, 100000000000000000LL, -1, -123456789LL,
                            9223372036854775807LL};
    const auto format = [](std::initializer_list<INT64> each) {
        std::string out;
        for (INT64 v : each)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%017lld", static_cast<long long>(v));
            out += text;
        }
        return out;
    };
    for (INT64 a : values)
        for (INT64 b : values)
        {
            EXPECT_EQ(PairKey17(a, b), format({a, b})) << a << " " << b;
            EXPECT_EQ(TripleKey17(a, b, 18), format({a, b, 18})) << a << " " << b;
            EXPECT_EQ(TripleKey17(7, a, b), format({7, a, b})) << a << " " << b;
        }
}

TEST(JoinKeys, writeEachValueInTheDigitsGivenAsTheFormatterDoes)
{
    const INT64 values[] = {0, 7, 9999999999LL, 10000000000LL, 123456, -1, -999999999LL, 9223372036854775807LL,
                            999999999999999999LL, 1000000000000000000LL};
    for (int digits : {1, 10, 17, 18})
        for (INT64 a : values)
            for (INT64 b : values)
            {
                std::string expected;
                for (INT64 v : {a, b})
                {
                    char text[48];
                    std::snprintf(text, sizeof text, "%0*lld", digits, static_cast<long long>(v));
                    expected += text;
                }
                EXPECT_EQ(ZeroPaddedKey({a, b}, digits), expected) << digits << ": " << a << " " << b;
            }
}

// Stored days and milliseconds, as other programs may have written them, read
// back as the file time of their date and time, or 0 where it has none.
TEST_F(ATableBase, readsEveryStoredDateTimeAsTheFileTimeOfItsPartsOrZero)
{
    Add("t");
    struct Case
    {
        const char* what;
        long day, ms;
        FILETIME expected;
    };
    const Case cases[] = {
        {"a day and a time", 2454896, 37230456, Time(2009, 3, 5, 10, 20, 30, 456)},
        {"the first day a file time holds", 2305814, 0, FILETIME{}},
        {"its first millisecond", 2305814, 1, Time(1601, 1, 1, 0, 0, 0, 1)},
        {"the day before it", 2305813, 5000, FILETIME{}},
        {"a leap day", 2451604, 86399999, Time(2000, 2, 29, 23, 59, 59, 999)},
        {"the last day of year 9999", 5373484, 86399999, Time(9999, 12, 31, 23, 59, 59, 999)},
        {"the day after it", 5373485, 0, FILETIME{}},
        {"a whole day of milliseconds", 2454896, 86400000, FILETIME{}},
        {"a hundred hours or more count no hours", 2454896, 100 * 3600000 + 61001, Time(2009, 3, 5, 0, 1, 1, 1)},
        {"no day", 0, 37230456, FILETIME{}},
        {"no time", 2454896, 0, Time(2009, 3, 5)},
    };
    for (const Case& c : cases)
    {
        f4assignDateTime(table.GetField("WHEN"), c.day, c.ms);
        FILETIME back{1, 1};
        table.GetDateTime(back, table.GetField("WHEN"));
        EXPECT_EQ(::CompareFileTime(&back, &c.expected), 0) << c.what;
        EXPECT_EQ(CDBTimestamp(table.GetDateTimeByName("WHEN")).value, CDBTimestamp(c.expected).value) << c.what;
    }
    // Blank bytes, as a blank row holds them.
    std::memset(const_cast<char*>(f4ptr(table.GetField("WHEN"))), ' ', 8);
    FILETIME back{1, 1};
    table.GetDateTime(back, table.GetField("WHEN"));
    EXPECT_EQ(back.dwLowDateTime | back.dwHighDateTime, 0u);
}

TEST(CompareFileTimes, comparesUpToTheLevelAndAnswersMinusOneForOtherLevels)
{
    const FILETIME dec31 = Time(2008, 12, 31, 23), jan1 = Time(2009, 1, 1, 1);
    EXPECT_EQ(CompareFileTimes(dec31, jan1, 1), -1);
    EXPECT_EQ(CompareFileTimes(jan1, dec31, 0), 1);
    EXPECT_EQ(CompareFileTimes(Time(2009, 5, 5, 10), Time(2009, 5, 5, 11), 2), 0);
    EXPECT_EQ(CompareFileTimes(Time(2009, 5, 5, 10), Time(2009, 5, 5, 11), 3), -1);
    EXPECT_EQ(CompareFileTimes(jan1, jan1, 4), -1);
}

TEST_F(ATableBase, deletesAndUndeletesRowsByID)
{
    const INT64 a = Add("a"), b = Add("b");
    EXPECT_EQ(table.DeleteRecord(a), DB_OK);
    EXPECT_EQ(table.DeleteRecord(a), DB_NOT_FOUND);
    EXPECT_EQ(table.RecordExists(a), DB_REFERENCE_MISSING);
    EXPECT_EQ(table.RecordExists(b), DB_OK);
    EXPECT_EQ(table.UndeleteRecord(a), DB_OK);
    EXPECT_EQ(table.RecordExists(a), DB_OK);
    EXPECT_EQ(table.UndeleteRecord(b), DB_OK);
    EXPECT_EQ(table.UndeleteRecord(99), DB_NOT_FOUND);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.OpenByName("Test", 0), DB_OK) << "an open table is not reopened";
}

TEST_F(ATableBase, createsOverOldFilesAndCopiesWithAndWithoutNumbering)
{
    Add("a", 1, "first");
    CTestTable again(&core, "Again");
    WriteFile(Folder("cat") + "Again.fpt", "stale");
    ASSERT_EQ(again.Create(), DB_OK);
    ASSERT_EQ(again.Open(0), DB_OK);
    EXPECT_NE(ReadFile(Folder("cat") + "Again.fpt"), "stale");

    const std::string copies = root + "/copies/";
    std::filesystem::create_directories(copies);
    ASSERT_EQ(table.CreateEmptyCopy((copies + "Empty").c_str(), 1), DB_OK);
    ASSERT_EQ(again.CopyToFolder(copies.c_str(), "EmptyKept", nullptr, 0), DB_OK);
    ASSERT_EQ(table.CopyToFolder(copies.c_str(), "Full", nullptr, 0), DB_OK);
    CODE4 code;
    code4init(&code);
    for (const char* name : {"Empty", "EmptyKept", "Full"})
    {
        DATA4* copy = d4open(&code, (copies + name).c_str());
        ASSERT_NE(copy, nullptr) << name;
        const bool numbered = std::string(name) != "Empty";
        EXPECT_EQ(f4nulls(d4field(copy, "TEST_ID")), numbered ? r4autoIncrement : 0) << name;
        EXPECT_EQ(f4nulls(d4field(copy, "TS")), numbered ? r4autoTimestamp : 0) << name;
        EXPECT_NE(d4tag(copy, "NAME_TAG"), nullptr) << name;
        EXPECT_EQ(d4recCount(copy), std::string(name) == "Full" ? 1 : 0) << name;
    }
    code4initUndo(&code);
}

TEST_F(ATableBase, rebuildsFromAnotherCopyKeepingIDsAndTheCounterAfterThem)
{
    Add("old");
    CTestTable source(&core, "Source");
    ASSERT_EQ(source.Create(), DB_OK);
    ASSERT_EQ(source.Open(0), DB_OK);
    for (const char* name : {"a", "b", "c"})
    {
        d4appendStart(source.GetData());
        d4blank(source.GetData());
        source.SetString("NAME", Widen(name));
        d4append(source.GetData());
    }
    ASSERT_EQ(source.DeleteRecord(2), DB_OK);
    ASSERT_EQ(table.RebuildFrom(&source, 0, nullptr), DB_OK);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "c"}));
    CTestTable reopened(&core, "Test");
    ASSERT_EQ(table.Close(), DB_OK);
    ASSERT_EQ(reopened.Open(0), DB_OK);
    EXPECT_EQ(d4autoIncrementNext(reopened.GetData()), 4.0);

    CTestTable empty(&core, "Empty");
    ASSERT_EQ(empty.Create(), DB_OK);
    ASSERT_EQ(empty.Open(0), DB_OK);
    ASSERT_EQ(reopened.RebuildFrom(&empty, 0, nullptr), DB_OK);
    EXPECT_EQ(d4recCount(reopened.GetData()), 0);
    EXPECT_EQ(d4autoIncrementNext(reopened.GetData()), 1.0);
}

TEST_F(ATableBase, keepsItsRowsWhenTheSourceOfARebuildCannotBeRead)
{
    Add("keep1");
    Add("keep2");
    CTestTable source(&core, "Source");
    ASSERT_EQ(source.Create(), DB_OK);
    ASSERT_EQ(source.Open(0), DB_OK);
    for (int i = 0; i < 6; ++i)
    {
        d4appendStart(source.GetData());
        d4blank(source.GetData());
        source.SetString("NAME", u"s");
        d4append(source.GetData());
    }
    // The source's file loses its last rows behind the engine's back.
    const std::string dbf = Folder("cat") + "Source.dbf";
    std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) - 3 * 40);
    EXPECT_NE(table.RebuildFrom(&source, 0, nullptr), DB_OK);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"keep1", "keep2"}));
}

TEST_F(ATableBase, mergesAnotherCopyMappingItsIDsAndLeavingOutRowsThatAskSo)
{
    Add("a");
    CTestTable source(&core, "Source");
    ASSERT_EQ(source.Create(), DB_OK);
    ASSERT_EQ(source.Open(0), DB_OK);
    for (const char* name : {"skip", "a", "b"})
    {
        d4appendStart(source.GetData());
        d4blank(source.GetData());
        source.SetString("NAME", Widen(name));
        d4append(source.GetData());
    }
    ASSERT_EQ(table.MergeFrom(&source, 0, nullptr), DB_OK);
    EXPECT_EQ(table.LookupMergeID(1), -1);
    EXPECT_EQ(table.LookupMergeID(2), 1);
    EXPECT_EQ(table.LookupMergeID(3), 2);
    EXPECT_EQ(table.LookupMergeID(99), 0);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "b"}));
}

} // namespace table_base_test
