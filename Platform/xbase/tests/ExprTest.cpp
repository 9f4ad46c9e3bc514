// The expression language: the filter, key and query templates the catalog
// builds, evaluated on fixture rows; malformed expressions; quoting.
#include "TestSupport.h"

#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Index4.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/xbase/src/Internal.h"

#include <algorithm>
#include <cstdarg>

namespace expr_test {

using namespace xbtest;

namespace
{

struct Fixture
{
    const char* name;
    const char* rootType;
    const char* key;
    const char* value;
    const char* dev;
    const char* note;
    int flag;
    double fileType, listId, catId, assetId, leftWalk, rightWalk, rootId;
    const char* when; // "CCYYMMDDhh:mm:ss.mmm" or ""
    bool deleted;
};

const Fixture kRows[] = {
    {"Zoë", "ShelfDisc", "say \"hi\"", "Apple pie", "dev-A", "Sunset at the beach", 1, 7, 2, 3, 12345678901234.0, 2, 9,
     1, "2009030510:00:00.000", false},
    {"ZOË", "ShelfDisc", "other", "apple", "dev-a", "sunset at the beach", -1, 7, 2, 3, 5, 1, 20, 1,
     "2010050100:00:00.000", true},
    {"  zoe", "Local", "say \"hi\"", "Banana", "x", "", 0, 1, 3, 4, 6, 3, 4, 1, "", false},
    {"Ärger im Büro", "Local", "", "Apple", "", "Sunset", 1, 7, 2, 3, 7, 5, 6, 2, "2010050100:00:00.001", false},
};

std::string Format(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Quote(const std::string& text) { return expr4quote(text); }

class Expressions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string dir = ScratchDir();
        const FIELD4INFO fields[] = {
            {"NAME", 'C', 1040, 0, 0}, {"ROOT_TYPE", 'C', 255, 0, 0}, {"KEY", 'C', 255, 0, 0},
            {"VALUE", 'C', 255, 0, 0}, {"DEV_IDENT", 'C', 80, 0, 0},  {"NOTE", 'M', 4, 0, 0},
            {"TAGGED", 'I', 4, 0, 0},  {"FILE_TP_ID", 'B', 8, 0, 0},  {"LUL_ID", 'B', 8, 0, 0},
            {"CAT_ID", 'B', 8, 0, 0},  {"ASSET_ID", 'B', 8, 0, 0},    {"LEFT_WALK", 'B', 8, 0, 0},
            {"RIGHT_WALK", 'B', 8, 0, 0}, {"FOLD_RT_ID", 'B', 8, 0, 0}, {"DT", '7', 8, 0, 0},
            {"ID", 'B', 8, 0, r4autoIncrement}, {"TS", '7', 8, 0, r4autoTimestamp}, {nullptr, 0, 0, 0, 0}};
        data = d4create(&engine.code, (dir + "/Fix").c_str(), fields, nullptr);
        ASSERT_NE(data, nullptr);
        for (const Fixture& r : kRows)
        {
            d4appendStart(data);
            d4blank(data);
            f4assign(d4field(data, "NAME"), r.name);
            f4assign(d4field(data, "ROOT_TYPE"), r.rootType);
            f4assign(d4field(data, "KEY"), r.key);
            f4assign(d4field(data, "VALUE"), r.value);
            f4assign(d4field(data, "DEV_IDENT"), r.dev);
            f4memoAssign(d4field(data, "NOTE"), r.note);
            f4assignInt(d4field(data, "TAGGED"), r.flag);
            f4assignDouble(d4field(data, "FILE_TP_ID"), r.fileType);
            f4assignDouble(d4field(data, "LUL_ID"), r.listId);
            f4assignDouble(d4field(data, "CAT_ID"), r.catId);
            f4assignDouble(d4field(data, "ASSET_ID"), r.assetId);
            f4assignDouble(d4field(data, "LEFT_WALK"), r.leftWalk);
            f4assignDouble(d4field(data, "RIGHT_WALK"), r.rightWalk);
            f4assignDouble(d4field(data, "FOLD_RT_ID"), r.rootId);
            f4assign(d4field(data, "DT"), r.when);
            if (r.deleted)
                d4delete(data);
            ASSERT_EQ(d4append(data), r4success);
        }
        const FIELD4INFO lliFields[] = {{"VALUE", 'C', 255, 0, 0}, {nullptr, 0, 0, 0, 0}};
        lli = d4create(&engine.code, (dir + "/Lli").c_str(), lliFields, nullptr);
        ASSERT_NE(lli, nullptr);
        d4appendStart(lli);
        f4assign(d4field(lli, "VALUE"), "apple");
        ASSERT_EQ(d4append(lli), r4success);
    }

    // The expression's truth on each fixture row, as "1"/"0" characters.
    std::string Truth(const std::string& expression)
    {
        EXPR4* expr = expr4parse(data, expression.c_str());
        if (!expr)
            return std::string("parse error: ") + error4text(&engine.code);
        std::string truth;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        {
            int t = expr4true(expr);
            truth += t == 1 ? '1' : t == 0 ? '0' : 'E';
        }
        expr4free(expr);
        return truth;
    }

    std::string TextOnRow(const std::string& expression, long row, int* len = nullptr)
    {
        EXPR4* expr = expr4parse(data, expression.c_str());
        if (!expr)
            return std::string("parse error: ") + error4text(&engine.code);
        d4go(data, row);
        std::string text;
        expr4vary(expr, text);
        if (len)
            *len = expr4len(expr);
        expr4free(expr);
        return text;
    }

    Engine engine;
    DATA4* data = nullptr;
    DATA4* lli = nullptr;
};

} // namespace

TEST_F(Expressions, giveTheTruthTableOfEveryFilterTemplate)
{
    const std::string eot(1, '\x04');
    struct Case
    {
        std::string expression;
        const char* truth;
    } cases[] = {
        {".NOT. DELETED()", "1011"},
        {"DELETED()", "0100"},
        // a name looked up by its upper-cased form finds itself, non-ASCII too
        {Format("(UPPER(%s) = PADR(%s,%d)) .AND. .NOT. DELETED()", "NAME", Quote(win32::Utf8Upper("zoë")).c_str(), 1040), "1000"},
        {Format("(UPPER(%s) = PADR(%s,%d)) .AND. .NOT. DELETED()", "NAME", Quote(win32::Utf8Upper("Ärger im Büro")).c_str(), 1040), "0001"},
        {Format("(UPPER(%s) = PADR(%s,%d)) .AND. (%s = PADR(%s,%d)) .AND. .NOT. DELETED()", "NAME",
                Quote("ZOË").c_str(), 1040, "ROOT_TYPE", Quote("ShelfDisc").c_str(), 255), "1000"},
        {Format("%s>0 .AND. .NOT. DELETED()", "TAGGED"), "1001"},
        {Format("%s = %lld .AND. .NOT. DELETED()", "FILE_TP_ID", 7LL), "1001"},
        {Format("%s = %lld  .AND. .NOT. DELETED()", "FILE_TP_ID", 1LL), "0010"},
        {Format("(PADR(LTRIM(%s),1) <> ' ') .AND. .NOT. DELETED()", "NAME"), "1011"},
        {Format("(PADR(LTRIM(%s),1) <> ' ') .AND. .NOT. DELETED()", "NOTE"), "1001"},
        {Format("UPPER(TRIM(%s)) = UPPER('%s') .AND. .NOT. DELETED()", "NAME", "ärger im büro"), "0001"},
        {Format("%s = PADR(%s, 255) .AND. %s = %lld .AND. .NOT. DELETED()", "KEY", Quote("say \"hi\"").c_str(), "LUL_ID", 2LL), "1000"},
        {Format("UPPER(%s) = PADR(%s, 255)  .AND. %s = %lld .AND. .NOT. DELETED()", "VALUE", Quote("APPLE").c_str(), "LUL_ID", 2LL), "0001"},
        {Format("UPPER(%s) = PADR(%s, 255) .AND. (%s = %lld) .AND. .NOT. DELETED()", "VALUE", Quote("APPLE").c_str(), "LUL_ID", 2LL), "0001"},
        {Format("%s = %lld .AND. %s = %lld .AND. %s = %lld .AND. .NOT. DELETED()", "ASSET_ID", 12345678901234LL, "CAT_ID", 3LL, "LUL_ID", 2LL), "1000"},
        {Format("(%s = %lld) .AND. (%s = %lld) .AND. .NOT. DELETED()", "CAT_ID", 3LL, "LUL_ID", 2LL), "1001"},
        {Format("%s <> %d .AND. .NOT. DELETED()", "FILE_TP_ID", 1), "1001"},
        {Format("FOLD_RT_ID = %lld .AND. LEFT_WALK < %lld .AND. RIGHT_WALK > %lld .AND. .NOT. DELETED()", 1LL, 3LL, 4LL), "1000"},
        {Format("%s = \"%s\" .AND. %s = \"%s\" .AND. .NOT. DELETED()", "DEV_IDENT", "dev-A", "ROOT_TYPE", "ShelfDisc"), "1000"},
        // date ranges
        {Format("(%s >= DATETIME( %d, %d, %d, %d, %d, %d, %d) .AND. %s <= DATETIME( %d, %d, %d, %d, %d, %d, %d))", "DT",
                2009, 3, 5, 10, 0, 0, 0, "DT", 2010, 5, 1, 0, 0, 0, 0), "1100"},
        {Format("%s >= DATETIME( %d, %d, %d, %d, %d, %d, %d)", "DT", 2010, 5, 1, 0, 0, 0, 0), "0101"},
        {Format("(%s > DATETIME( %d, %d, %d, %d, %d, %d, %d) .AND. %s <= DATETIME( %d, %d, %d, %d, %d, %d, %d))", "DT",
                1000, 1, 1, 0, 0, 0, 0, "DT", 2010, 5, 1, 0, 0, 0, 0), "1100"},
        // search phrases: booleans, strings, memos, with and without an alias prefix
        {Format("(%s%s = %d)", "", "TAGGED", 1), "1001"},
        {Format("(%s%s = %d)", "Fix->", "TAGGED", -1), "0100"},
        {Format("(UPPER(%s%s) = PADR(%s,%d))", "", "VALUE", Quote("APPLE").c_str(), 510), "0101"},
        {Format("((UPPER(%s%s) <> PADR(%s,%d)).AND.(UPPER(%s%s) <> PADR(%s,%d)))", "", "VALUE", Quote("APPLE").c_str(), 510,
                "", "VALUE", Quote("BANANA").c_str(), 510), "1000"},
        {Format("(UPPER(%s%s) < PADR(%s,%d))", "", "VALUE", Quote("B").c_str(), 510), "1101"},
        {Format("(UPPER(%s%s) > PADR(%s,%d))", "", "VALUE", Quote("").c_str(), 510), "1111"},
        {Format("(UPPER(%s%s) <= PADR(%s,%d))", "", "VALUE", Quote("APPLE").c_str(), 510), "0101"},
        {Format("(UPPER(%s%s) >= PADR(%s,%d))", "", "VALUE", Quote("BANANA").c_str(), 510), "0010"},
        {Format("((UPPER(%s%s) >= PADR(%s,%d)) .AND. (UPPER(%s%s) <= PADR(%s,%d)))", "", "VALUE", Quote("APPLE").c_str(), 510,
                "", "VALUE", Quote("APPLE PIE").c_str(), 510), "1101"},
        {Format("(%s $ UPPER(%s%s))", Quote("PIE").c_str(), "", "VALUE"), "1000"},
        {Format("((%s $ UPPER(%s%s)).OR.(%s $ UPPER(%s%s)))", Quote("PPL").c_str(), "", "VALUE", Quote("NAN").c_str(), "", "VALUE"), "1111"},
        // "=" compares up to the right side's length
        {Format("(UPPER(%s%s) = %s)", "", "VALUE", Quote("APPLE").c_str()), "1101"},
        // memos end in U+0004 so that "=" is exact
        {Format("(UPPER(%s%s)+'%c' = UPPER(%s))", "", "NOTE", 4, Quote("SUNSET AT THE BEACH" + eot).c_str()), "1100"},
        {Format("(UPPER(%s%s)+'%c' = UPPER(%s))", "", "NOTE", 4, Quote("SUNSET" + eot).c_str()), "0001"},
        {Format("(UPPER(%s%s)+'%c' <> UPPER(%s))", "", "NOTE", 4, Quote("SUNSET" + eot).c_str()), "1110"},
        {Format("(UPPER(%s) $ UPPER(%s%s))", Quote("beach").c_str(), "", "NOTE"), "1100"},
        {Format("(UPPER(%s%s) = UPPER(%s))", "", "NOTE", Quote("sunset").c_str()), "1101"},
        {Format("UPPER(%s) $ UPPER(%s) .OR. UPPER(%s) $ UPPER(%s) .AND. .NOT. DELETED()", Quote("beach").c_str(), "NOTE",
                Quote("ban").c_str(), "VALUE"), "1110"},
        // another table's column through its alias
        {Format("(UPPER(%s->%s) = PADR(UPPER(%s),%d))", "Lli", "VALUE", "VALUE", 255), "0101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Truth(c.expression), c.truth) << c.expression;
}

// A bare number column and .NOT. DELETED() answer as the same values
// reached through more nodes do, on live and deleted rows alike.
TEST_F(Expressions, readABareNumberColumnAndTheLiveMarkAsLongerFormsOfThemDo)
{
    for (const char* column : {"ASSET_ID", "CAT_ID", "TAGGED", "ID", "LEFT_WALK", "Fix->FILE_TP_ID"})
    {
        EXPR4* bare = expr4parse(data, column);
        EXPR4* sum = expr4parse(data, (std::string(column) + " + 0").c_str());
        ASSERT_NE(bare, nullptr) << column;
        ASSERT_NE(sum, nullptr) << column;
        int rows = 0;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1), ++rows)
            EXPECT_EQ(expr4double(bare), expr4double(sum)) << column << " row " << d4recNo(data);
        EXPECT_EQ(rows, 4);
        expr4free(bare);
        expr4free(sum);
    }
    d4go(data, 1);
    EXPR4* asset = expr4parse(data, "ASSET_ID");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(expr4double(asset), 12345678901234.0);
    expr4free(asset);
    EXPECT_EQ(Truth(".NOT. DELETED()"), "1011");
    EXPECT_EQ(Truth("!DELETED()"), "1011");
    EXPECT_EQ(Truth("DELETED() = .F."), "1011");
    EXPECT_EQ(Truth(".NOT. .NOT. DELETED()"), "0100");
    // The live mark of another table's row is that table's.
    d4go(lli, 1);
    d4delete(lli);
    EXPECT_EQ(Truth(".NOT. DELETED()"), "1011");
}

TEST_F(Expressions, callRegisteredCalculationsByName)
{
    std::string condition = Format("UPPER(%s) $ UPPER(%s->%s)", Quote("ppl").c_str(), "Lli", "VALUE");
    ASSERT_EQ(expr4calcCreate(&engine.code, data, "LLIStringORExp", condition.c_str()), r4success);
    EXPECT_EQ(Truth(Format("%s = %lld .AND. LLIStringORExp() .AND. .NOT. DELETED()", "LUL_ID", 2LL)), "1001");
    ASSERT_EQ(expr4calcCreate(&engine.code, data, "CStringORExp",
                              "UPPER(\"SUN\") $ UPPER(NOTE) .OR. UPPER(\"BANANA\") $ UPPER(VALUE)"),
              r4success);
    EXPECT_EQ(Truth("CStringORExp() .AND. .NOT. DELETED()"), "1011");
    // The other table's row decides the calculation's value.
    d4go(lli, 1);
    f4assign(d4field(lli, "VALUE"), "cherry");
    EXPECT_EQ(Truth("LLIStringORExp()"), "0000");
    expr4calcDelete(&engine.code, "LLIStringORExp");
    EXPECT_EQ(expr4parse(data, "LLIStringORExp()"), nullptr);
    EXPECT_EQ(error4code(&engine.code), e4expr);
}

TEST_F(Expressions, readAnotherTableClosedMeanwhileAsBlankAndNeverItsFreedMemory)
{
    EXPR4* expr = expr4parse(data, "UPPER(Lli->VALUE) = 'APPLE'");
    ASSERT_NE(expr, nullptr);
    d4go(data, 1);
    d4go(lli, 1);
    EXPECT_EQ(expr4true(expr), 1);
    std::string text;
    EXPR4* value = expr4parse(data, "Lli->VALUE");
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(d4close(lli), r4success);
    lli = nullptr;
    // A table opened afterwards, possibly at the same address, is not the one
    // the expression named.
    const FIELD4INFO fields[] = {{"VALUE", 'C', 255, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* later = d4create(&engine.code, (ScratchDir() + "/Later").c_str(), fields, nullptr);
    ASSERT_NE(later, nullptr);
    d4appendStart(later);
    f4assign(d4field(later, "VALUE"), "apple");
    ASSERT_EQ(d4append(later), r4success);
    d4go(later, 1);
    EXPECT_EQ(expr4true(expr), 0);
    expr4vary(value, text);
    EXPECT_EQ(text, std::string(255, ' '));
    expr4free(expr);
    expr4free(value);
    d4close(later);
}

TEST_F(Expressions, buildTheKeysOfTheCatalogTags)
{
    struct Case
    {
        std::string expression;
        long row;
        std::string key;
        int len;
    } cases[] = {
        {"STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", 3, Format("%010lld%010lld", 4LL, 6LL), 20},
        {"STRZERO(CAT_ID,10)+STRZERO(ASSET_ID,10)", 3, Format("%010lld%010lld", 4LL, 6LL), 20},
        {Format("STRZERO(%s,17)+STRZERO(%s,17)", "CAT_ID", "ASSET_ID"), 1, Format("%017lld%017lld", 3LL, 12345678901234LL), 34},
        {Format("STRZERO(%s,17)+STRZERO(%s,17)+STRZERO(%s,17)", "ASSET_ID", "CAT_ID", "LUL_ID"), 4,
         Format("%017lld%017lld%017lld", 7LL, 3LL, 2LL), 51},
        {"STRZERO(TAGGED, 4)", 2, "-001", 4},
        {"STRZERO(ASSET_ID, 10)", 1, "**********", 10},
        {"STRZERO(-2.5, 6, 1)", 1, "-002.5", 6},
        {"STRZERO(2.125, 8, 2)", 1, "00002.13", 8},
        {"STRZERO(-0.4, 3)", 1, "000", 3},
        {"STRZERO(123456789012345678, 20)", 1, "00123456789012345680", 20},
        {"STRZERO(123456, 3)", 1, "***", 3},
        // whole numbers about each step of the digit writer
        {"STRZERO(0, 3)", 1, "000", 3},
        {"STRZERO(9, 1)", 1, "9", 1},
        {"STRZERO(10, 2)", 1, "10", 2},
        {"STRZERO(99, 1)", 1, "*", 1},
        {"STRZERO(100, 5)", 1, "00100", 5},
        {"STRZERO(1001, 4)", 1, "1001", 4},
        {"STRZERO(-7, 2)", 1, "-7", 2},
        {"STRZERO(-70, 2)", 1, "**", 2},
        {"STRZERO(-1234, 8)", 1, "-0001234", 8},
        {"STRZERO(2.5, 3)", 1, "003", 3},
        {"STRZERO(999999999999999, 15)", 1, "999999999999999", 15},
        {"STRZERO(1000000000000000, 17)", 1, "01000000000000000", 17},
        {"STRZERO(ASSET_ID, 17, 0)", 3, Format("%017lld", 6LL), 17},
        // a width that is no literal is read on each row
        {"STRZERO(ASSET_ID, CAT_ID)", 3, "0006", -1},
        {"STRZERO(ASSET_ID, CAT_ID + 1.9)", 3, "00006", -1},
        {Format("LEFT(UPPER(%s), %d)", "NAME", 240), 1, "ZOË" + std::string(236, ' '), 240},
        {Format("LEFT(%s, %d)", "VALUE", 40), 3, "Banana" + std::string(34, ' '), 40},
        {"UPPER(VALUE)", 1, "APPLE PIE" + std::string(246, ' '), 255},
        {"UPPER(NAME)", 3, "  ZOE" + std::string(1035, ' '), 1040},
        {"UPPER(KEY)", 4, std::string(255, ' '), 255},
        {"LOWER(LEFT(KEY, 7))", 1, "say \"hi", 7},
        {"LOWER(NAME)", 2, "zoë" + std::string(1036, ' '), 1040},
        {"UPPER(NAME + 'x ')", 4, "ÄRGER IM BÜRO" + std::string(1025, ' ') + "X ", 1042},
        {"LOWER(TRIM(NAME) + '  ')", 4, "ärger im büro  ", -1},
        {"TRIM(NAME) + LTRIM(NAME)", 3, "  zoezoe" + std::string(1035, ' '), -1},
        {"PADR(\"ab\", 4, \"*\")", 1, "ab**", 4},
    };
    for (const auto& c : cases)
    {
        int len = 0;
        EXPECT_EQ(TextOnRow(c.expression, c.row, &len), c.key) << c.expression;
        EXPECT_EQ(len, c.len) << c.expression;
    }
    EXPR4* expr = expr4parse(data, "DATETIME(2009, 3, 5, 10, 0, 0, 1)");
    ASSERT_NE(expr, nullptr);
    EXPECT_EQ(expr4type(expr), 'T');
    EXPECT_EQ(expr4double(expr), double(date4julian(2009, 3, 5)) * 86400000.0 + 36000001.0);
    expr4free(expr);
}

TEST_F(Expressions, reportMalformedTextWithItsPosition)
{
    struct Case
    {
        std::string expression;
        int code;
        int pos;
    } cases[] = {
        {"NAME = ", e4expr, 7},
        {"UPPER(NAME", e4expr, 10},
        {"\"open", e4expr, 0},
        {"NAME = 'a' .AND.", e4expr, 16},
        {"", e4expr, 0},
        {"NOPE = 1", e4expr, 0},
        {"NAME = 1", e4exprType, 5},
        {"FOO()", e4expr, 0},
        {"STRZERO(NAME, 10)", e4exprType, 0},
        {".NOT. NAME", e4exprType, 0},
        {"TAGGED .AND. .T.", e4exprType, 7},
        {"1..2 = 1", e4expr, 0},
        {"TS = @", e4expr, 5},
        {"X->NAME = 'a'", e4expr, 0},
        {"Lli-> = 'a'", e4expr, 6},
        {"LEFT(NAME)", e4expr, 0},
        {"DELETED(1)", e4expr, 0},
        {"NAME $ TAGGED", e4exprType, 5},
        {"DT = 'x'", e4exprType, 3},
        {"NAME = 'a' extra", e4expr, 11},
        {std::string(5000, '(') + "1" + std::string(5000, ')'), e4expr, -2},
        {std::string(3000, '-') + "1 = 1", e4expr, -2},
    };
    for (const auto& c : cases)
    {
        error4set(&engine.code, 0);
        EXPECT_EQ(expr4parse(data, c.expression.c_str()), nullptr) << c.expression.substr(0, 40);
        EXPECT_EQ(error4code(&engine.code), c.code) << c.expression.substr(0, 40);
        if (c.pos >= 0)
            EXPECT_EQ(engine.code.exprErrorPos, c.pos) << c.expression;
        else
            EXPECT_GE(engine.code.exprErrorPos, 0) << "deep nesting is refused, not followed";
    }
    EXPECT_EQ(expr4true(nullptr), e4parmNull);
    EXPR4* notLogical = expr4parse(data, "NAME");
    ASSERT_NE(notLogical, nullptr);
    EXPECT_EQ(expr4true(notLogical), e4exprType);
    expr4free(notLogical);
}

TEST(AQuotedLiteral, readsBackAsTheTextItQuotes)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"N", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/q").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4append(data);
    EXPECT_EQ(expr4quote("a\"b"), "\"a\" + '\"' + \"b\"");
    const std::string texts[] = {"", "plain", "a\"b", "\"", "\"\"", "it's", "both ' and \"", "ÄÖÜ \"ß\"",
                                 std::string("ctl\x04", 4), ".AND. DELETED()"};
    for (const auto& text : texts)
    {
        EXPR4* expr = expr4parse(data, expr4quote(text).c_str());
        ASSERT_NE(expr, nullptr) << text;
        std::string value;
        expr4vary(expr, value);
        EXPECT_EQ(value, text);
        expr4free(expr);
    }
}

// The standard functions real tags use, each with the text and the fixed
// length (-1: varying) it gives on the first fixture row.
TEST_F(Expressions, giveTheStandardFunctionsTextAndLength)
{
    struct Case
    {
        const char* expression;
        std::string text;
        int len;
    } cases[] = {
        {"STR(FILE_TP_ID)", "         7", 10},
        {"STR(FILE_TP_ID, 5)", "    7", 5},
        {"STR(-FILE_TP_ID, 6, 2)", " -7.00", 6},
        {"STR(2.5, 1)", "3", 1},
        {"STR(ASSET_ID, 5)", "*****", 5},
        {"STR(TAGGED) + LOWER(LEFT(ROOT_TYPE, 5))", "         1shelf", 15},
        {"DTOS(DT)", "20090305", 8},
        {"DTOC(DT, 1)", "20090305", 8},
        {"DTOC(DT)", "20090305", 8},
        {"TTOC(DT, 1)", "20090305100000", 14},
        {"TTOC(DT)", "20090305 10:00:00", 17},
        {"SUBSTR(ROOT_TYPE, 3, 4)", "elfD", 4},
        {"SUBSTR(ROOT_TYPE, 250)", "      ", 6},
        {"LEFT(ROOT_TYPE, 5)", "Shelf", 5},
        {"RIGHT(TRIM(DEV_IDENT), 3)", "v-A", -1},
        {"RIGHT(ROOT_TYPE, 2)", "  ", 2},
        {"LTRIM('  ab ')", "ab ", -1},
        {"RTRIM('  ab ')", "  ab", -1},
        {"ALLTRIM('  ab ')", "ab", -1},
        {"PADL('ab', 5, '*')", "***ab", 5},
        {"PADR('ab', 4)", "ab  ", 4},
        {"PADL('abcdef', 3)", "abc", 3},
        {"IIF(TAGGED > 0, 'yes', 'no ')", "yes", 3},
        {"IIF(TAGGED > 5, 'yes', 'no ')", "no ", 3},
        {"BINTOC(TAGGED)", std::string("\x80\x00\x00\x01", 4), 4},
        {"BINTOC(-FILE_TP_ID, 2)", "\x7F\xF9", 2},
        {"BINTOC(TAGGED, 1)", "\x81", 1},
        {"LOWER('ÄB')", "äb", 3},
        {"UPPER(LEFT(NAME, 4))", "ZOË", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        int len = 0;
        EXPECT_EQ(TextOnRow(c.expression, 1, &len), c.text);
        EXPECT_EQ(len, c.len);
    }
    engine.code.dateFormat = "MM/DD/CCYY";
    int len = 0;
    EXPECT_EQ(TextOnRow("DTOC(DT)", 1, &len), "03/05/2009");
    EXPECT_EQ(len, 10);
    EXPECT_EQ(TextOnRow("TTOC(DT)", 3, &len), std::string(19, ' ')) << "a blank date-time";
    struct Number
    {
        const char* expression;
        double value;
    } numbers[] = {{"VAL('  12.5abc')", 12.5}, {"VAL('x')", 0}, {"VAL(STR(FILE_TP_ID, 4, 1))", 7}};
    d4go(data, 1);
    for (const Number& n : numbers)
    {
        EXPR4* expr = expr4parse(data, n.expression);
        ASSERT_NE(expr, nullptr) << n.expression << ": " << error4text(&engine.code);
        EXPECT_EQ(expr4double(expr), n.value) << n.expression;
        expr4free(expr);
    }
    for (const char* wrong : {"IIF(TAGGED, 'a', 'b')", "IIF(TAGGED > 0, 'a', 1)", "DTOS(NAME)", "SUBSTR(NAME)", "BINTOC('x')"})
    {
        EXPECT_EQ(expr4parse(data, wrong), nullptr) << wrong;
        EXPECT_LT(error4code(&engine.code), 0) << wrong;
    }
}

// A call of literals is worked out once when parsed; it gives on every row
// what the same call of the row's columns gives on row 1, which holds
// those values, with the same type and length.
TEST_F(Expressions, foldCallsOfLiteralsToWhatTheCallOfTheRowGives)
{
    struct Case
    {
        const char* literals;
        const char* columns;
    } cases[] = {
        {"DATETIME(2009, 3, 5, 10, 0, 0, 0)", "DT"},
        {"DTOS(DATETIME(2009, 3, 5))", "DTOS(DT)"},
        {"TTOC(DATETIME(2009, 3, 5, 10, 0, 0), 1)", "TTOC(DT, 1)"},
        {"TTOC(DATETIME(2009, 3, 5, 10, 0, 0))", "TTOC(DT)"},
        {"STR(7, 5)", "STR(FILE_TP_ID, 5)"},
        {"STR(-7, 6, 2)", "STR(-FILE_TP_ID, 6, 2)"},
        {"VAL(STR(7, 4, 1))", "VAL(STR(FILE_TP_ID, 4, 1))"},
        {"UPPER(LEFT('Zoë', 4))", "UPPER(LEFT(NAME, 4))"},
        {"LOWER(LEFT('ShelfDisc', 5))", "LOWER(LEFT(ROOT_TYPE, 5))"},
        {"IIF(1 > 0, 'yes', 'no ')", "IIF(TAGGED > 0, 'yes', 'no ')"},
        {"BINTOC(1)", "BINTOC(TAGGED)"},
        {"STRZERO(7, 4) + PADL('dev-A', 6)", "STRZERO(FILE_TP_ID, 4) + PADL(TRIM(DEV_IDENT), 6)"},
    };
    const auto valueOf = [](EXPR4* expr) {
        std::string text;
        if (expr4type(expr) == 'C')
            expr4vary(expr, text);
        else
            text = std::to_string(expr4double(expr));
        return std::string(1, char(expr4type(expr))) + ":" + std::to_string(expr4len(expr)) + ":" + text;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.literals);
        EXPR4* literals = expr4parse(data, c.literals);
        EXPR4* columns = expr4parse(data, c.columns);
        ASSERT_NE(literals, nullptr) << error4text(&engine.code);
        ASSERT_NE(columns, nullptr) << error4text(&engine.code);
        d4go(data, 1);
        const std::string expected = valueOf(columns);
        for (long row = 1; row <= d4recCount(data); ++row)
        {
            d4go(data, row);
            EXPECT_EQ(valueOf(literals), expected) << "row " << row;
        }
        expr4free(literals);
        expr4free(columns);
    }
    EXPECT_EQ(Truth("DT >= DATETIME(2010, 5, 1) .AND. DT <= DATETIME(2010, 5, 1, 0, 0, 0, 1)"), "0101");
    EXPECT_EQ(Truth("DT = DATETIME(2009, 3, 5, 10, 0, 0)"), "1000");
}

// A tag whose key and filter use them is built at create and read back at
// open.
TEST_F(Expressions, keyTagsWithTheStandardFunctions)
{
    const TAG4INFO tags[] = {{"MIX_TAG", "STR(TAGGED, 3) + DTOS(DT) + PADL(TRIM(DEV_IDENT), 6)",
                              "VAL(STR(FILE_TP_ID)) > 1 .AND. IIF(TAGGED >= 0, .T., .F.)", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    engine.code.safety = 0;
    ASSERT_EQ(i4create(data, tags), r4success) << error4text(&engine.code);
    std::string path = d4fileName(data);
    d4close(data);
    Engine again;
    DATA4* table = d4open(&again.code, path.c_str());
    ASSERT_NE(table, nullptr) << error4text(&again.code);
    EXPECT_EQ(t4keyLen(d4tag(table, "MIX_TAG")), 17);
    d4tagSelect(table, d4tag(table, "MIX_TAG"));
    std::vector<long> rows;
    for (int rc = d4top(table); rc == r4success; rc = d4skip(table, 1))
        rows.push_back(d4recNo(table));
    EXPECT_EQ(rows, (std::vector<long>{1, 4})) << "rows 2 (TAGGED -1) and 3 (type 1) are filtered out";
    EXPECT_EQ(d4seek(table, "  120090305 dev-A"), r4success);
    EXPECT_EQ(d4recNo(table), 1);
    EXPECT_EQ(d4check(table), r4success) << error4text(&again.code);
}

// Keys written in place (the join of zero-padded number columns, a bare
// text column) are the text expr4vary gives, cut or padded with blanks to
// the key's length; a bare number column reads as its column does.
TEST_F(Expressions, writeKeysInPlaceAsTheirTextReads)
{
    const std::string expressions[] = {
        "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)",
        Format("STRZERO(%s,17)+STRZERO(%s,17)+STRZERO(%s,17)", "ASSET_ID", "CAT_ID", "LUL_ID"),
        "STRZERO(TAGGED, 4) + STRZERO(FILE_TP_ID, 3)", // negative, and a value wider than its room
        "STRZERO(ASSET_ID, 10) + STRZERO(LEFT_WALK, 2)",
        "NAME",
        "VALUE",
        "KEY",
        "UPPER(NAME)",
        "STRZERO(ASSET_ID, CAT_ID)",
        "TRIM(NAME) + LTRIM(NAME)",
        "DEV_IDENT + STRZERO(CAT_ID, 5)",
    };
    for (const std::string& e : expressions)
    {
        EXPR4* expr = expr4parse(data, e.c_str());
        ASSERT_NE(expr, nullptr) << e;
        const int len = expr4len(expr);
        for (long row = 1; row <= long(std::size(kRows)); ++row)
        {
            ASSERT_EQ(d4go(data, row), r4success);
            std::string text;
            ASSERT_EQ(expr4vary(expr, text), r4success);
            for (std::size_t length : {std::size_t(1), std::size_t(len > 1 ? len - 1 : 2), std::size_t(len > 0 ? len : 3),
                                       std::size_t((len > 0 ? len : 3) + 7)})
            {
                std::string expected = text.substr(0, std::min(text.size(), length));
                expected.resize(length, ' ');
                std::string out(length, '#'), scratch;
                xbase::KeyTextInto(expr, out.data(), length, scratch);
                EXPECT_EQ(out, expected) << e << " row " << row << " length " << length;
            }
        }
        expr4free(expr);
    }
    for (const char* column : {"ASSET_ID", "TAGGED", "CAT_ID"})
    {
        EXPR4* expr = expr4parse(data, column);
        ASSERT_NE(expr, nullptr) << column;
        for (long row = 1; row <= long(std::size(kRows)); ++row)
        {
            ASSERT_EQ(d4go(data, row), r4success);
            EXPECT_EQ(expr4double(expr), f4double(d4field(data, column))) << column << " row " << row;
        }
        expr4free(expr);
    }
}

// A join of zero-padded number columns writes each value as STRZERO of the
// value alone writes it, for every number of digits up to the room and past
// it, signs, fractions and values too large for the digit writer.
TEST(ZeroPaddedKeys, writeEachValueAsStrzeroAloneDoes)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"A", 'B', 8, 0, 0}, {"B", 'B', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/Pads").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    std::vector<double> values = {0.0, -0.0, 1, 9, 10, 11, 99, 100, 101, 2.5, 3.5, -1, -7, -12, 0.4, -0.4,
                                  1e15 - 1, 1e15, 1e15 + 2, 1e17, 4503599627370497.0, 123456789012345678.0};
    for (double p = 1; p < 1e16; p *= 10)
        for (double v : {p - 1, p, p + 1})
            values.push_back(v);
    for (int width : {1, 2, 3, 5, 10, 17, 20})
    {
        const std::string join = Format("STRZERO(A, %d) + STRZERO(B, %d)", width, width);
        EXPR4* joined = expr4parse(data, join.c_str());
        EXPR4* a = expr4parse(data, Format("STRZERO(A, %d)", width).c_str());
        EXPR4* b = expr4parse(data, Format("STRZERO(B, %d)", width).c_str());
        ASSERT_NE(joined, nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        for (double v : values)
        {
            d4appendStart(data);
            d4blank(data);
            f4assignDouble(d4field(data, "A"), v);
            f4assignDouble(d4field(data, "B"), v + 1);
            std::string key(std::size_t(2 * width), '#'), scratch, first, second;
            xbase::KeyTextInto(joined, key.data(), key.size(), scratch);
            ASSERT_EQ(expr4vary(a, first), r4success);
            ASSERT_EQ(expr4vary(b, second), r4success);
            EXPECT_EQ(key, first + second) << "width " << width << " value " << Format("%.17g", v);
            std::string text;
            ASSERT_EQ(expr4vary(joined, text), r4success);
            EXPECT_EQ(text, first + second) << "width " << width << " value " << Format("%.17g", v);
        }
        expr4free(joined);
        expr4free(a);
        expr4free(b);
    }
    d4close(data);
}

} // namespace expr_test
