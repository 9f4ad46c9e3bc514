// The catalog search: phrase conditions as exact expression text, user
// values that stay text, and the search's steps (masks, categories,
// uncategorized, tagged, activities, words, folders, batches).
#include "CatalogTestSupport.h"

#include "Common/catalog/ActivityInterface.h"
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/Search.h"
#include "Common/catalog/SubTable.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace search_test {

using namespace cattest;

// A phrase trims its column name, so "  NAME \t" becomes "NAME", and holds its values as one text
// cut by U+0004. Counting and reading follow different rules: the count is the number of
// separators plus one, so an empty list counts 1, while GetValue, numbered from 1, skips empty
// pieces. A caller that loops up to the count must therefore expect empty values at the end.
TEST(AQueryPhrase, keepsItsValuesApartWithTheSeparator)
{
    CDBQueryPhraseRec phrase(u"  NAME \t", QPO_EQUALS, u"", nullptr, nullptr);
    EXPECT_EQ(phrase.column, "NAME");
    EXPECT_EQ(phrase.GetValueCount(), 1) << "an empty list has one empty value";
    EXPECT_TRUE(phrase.GetValue(1).IsEmpty());
    // The first value appended to the empty list gets no separator before it, otherwise the text
    // would begin with U+0004 and the count would be 3.
    phrase.AppendValue(u"a");
    phrase.AppendValue(u"b");
    // The literal is cut after \x04 because a hex escape takes every hex digit that follows:
    // "\x04b" would be the single character 0x4B, not a separator and a "b".
    EXPECT_EQ(Utf8(phrase.values), std::string("a\x04" "b"));
    EXPECT_EQ(phrase.GetValueCount(), 2);
    phrase.values = u"a\x0004\x0004" u"b";
    // Two separators make three values by count. GetValue(2) passes over the empty piece between
    // them and gives "b", which leaves nothing for GetValue(3).
    EXPECT_EQ(phrase.GetValueCount(), 3);
    EXPECT_EQ(Utf8(phrase.GetValue(2)), "b") << "empty values between separators are skipped";
    EXPECT_TRUE(phrase.GetValue(3).IsEmpty());
    phrase.values = u"straße ǆ";
    // The mapping works one character at a time and keeps the length: ß stays as it is instead of
    // becoming "SS", and the one-character digraph ǆ turns into Ǆ.
    phrase.MakeValuesUpper();
    EXPECT_EQ(Utf8(phrase.values), Narrow(u"STRAßE Ǆ")) << "the engine's simple mapping";
    CDBQueryPhraseRec copy(phrase);
    EXPECT_EQ(copy.values, phrase.values);
}

// Runs of blanks, tabs and line ends count as one cut, also at both ends of the text, so no empty
// word comes out. Parse has to run before GetFirst and GetNext, which hand out the words in order
// and then a null pointer. A text of blanks alone gives null at once, not an empty word.
TEST(AKeywordParser, cutsAtBlanksTabsAndLineEnds)
{
    CKeywordParser parser(u"  sea\tsky \r\n sun ");
    parser.Parse();
    std::vector<std::string> words;
    for (const WCHAR* w = parser.GetFirst(); w; w = parser.GetNext())
        words.push_back(Narrow(w));
    EXPECT_EQ(words, (std::vector<std::string>{"sea", "sky", "sun"}));
    CKeywordParser empty(u" \t");
    empty.Parse();
    EXPECT_EQ(empty.GetFirst(), nullptr);
}

// Shared ground for the search tests. A search goes through Init, which takes the criteria and
// where results go, then DoSearch; the helpers here wrap both and hand back sorted asset IDs. They
// check with EXPECT because a Google Test ASSERT can't be used in a function that returns a value.
class Search : public PhotosCatalogTest
{
protected:
    // A search ready to build phrases.
    std::unique_ptr<CDBSearch> NewSearch()
    {
        // The empty mask matters: Init refuses a null mask when no other criterion is given, but
        // accepts u"". No search is run through this object, it only has to be ready for
        // BuildPhraseCondition.
        auto search = std::make_unique<CDBSearch>(Table());
        EXPECT_EQ(search->Init(u"", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found, nullptr),
                  DB_OK);
        return search;
    }
    // The IDs a search finds, sorted.
    std::vector<INT64> Run(CDBSearch& search)
    {
        // Results arrive in the fixture's shared collection. The IDs are copied out before it is
        // emptied, and it is emptied so that the next search of the same test can't be credited
        // with these results. Sorting makes the comparison independent of the order in which the
        // search finds its assets.
        EXPECT_EQ(search.DoSearch(), DB_OK);
        std::vector<INT64> ids;
        for (CDBAssetRec* r : found.Items())
            ids.push_back(r->ASSET_ID);
        std::sort(ids.begin(), ids.end());
        found.RemoveAll();
        return ids;
    }
    // Searches by one phrase alone. Without a status pointer the search must succeed and its IDs
    // come back. With one, the caller expects a failure: DoSearch's result is stored there, the
    // collection is emptied and the returned list is empty, so it says nothing about matches. Init
    // has to succeed either way, since a bad value shows up first in DoSearch.
    std::vector<INT64> ByPhrase(const CDBQueryPhraseRec& phrase, int* status = nullptr)
    {
        CDBSearch search(Table());
        EXPECT_EQ(search.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, &phrase, 1, nullptr, 0, 0, &found, nullptr),
                  DB_OK);
        if (status)
        {
            *status = search.DoSearch();
            found.RemoveAll();
            return {};
        }
        return Run(search);
    }

    // Init is given the address of this collection, so it has to outlive each search that fills
    // it. The searches are locals of the tests and helpers, which end before the fixture does.
    CollectionClass<CDBAssetRec> found;
};

// Compares the built condition character by character, so a change in spacing, brackets or padding
// fails here even if the query would find the same assets. The form depends on the field's type,
// the operator and the number of values; refused input must leave the condition empty.
TEST_F(Search, buildsEachPhraseAsItsExactCondition)
{
    const std::string kNull = "NULL";
    const CDBFieldSetFieldRec flag = RowField("ISREADONLY");
    const CDBFieldSetFieldRec date = RowField("EXIFDATE");
    const CDBFieldSetFieldRec memo = RowField("CAPTION");
    // The expected texts below differ by data type, so the types of the three fields are pinned
    // first. If the field set changed, these lines would fail instead of a long row of puzzling
    // text differences.
    ASSERT_EQ(flag.DATA_TYPE, FV_BOOLEAN);
    ASSERT_EQ(date.DATA_TYPE, FV_DATETIME);
    ASSERT_EQ(memo.DATA_TYPE, FV_MEMO);
    // A phrase may name its column by the field's ID written in digits as well as by a name such
    // as "NAME" or "AssetID". These three fields are addressed by ID.
    const std::u16string flagID = Widen(std::to_string(flag.FLD_SET_ID)).GetString();
    const std::u16string dateID = Widen(std::to_string(date.FLD_SET_ID)).GetString();
    const std::u16string memoID = Widen(std::to_string(memo.FLD_SET_ID)).GetString();
    // The third member of SYSTEMTIME is the day of the week, left at 0 here; the day of the month
    // is the fourth. The second bound is 30 June 2010, 23:59:58 and 7 milliseconds, so that each
    // part can be told apart in the expected DATETIME text.
    SYSTEMTIME may{2010, 5, 0, 1, 0, 0, 0, 0}, june{2010, 6, 0, 30, 23, 59, 58, 7};
    CDBTimestamp first, second;
    first.FromSystemTime(may);
    second.FromSystemTime(june);
    struct Case
    {
        std::u16string column;
        int oper;
        std::u16string values;
        std::string expected; // "" with a status other than 1013
        int status;
    };
    const std::u16string sep(1, kPhraseValueSeparator);
    // Values of an equality are joined with .OR., those of an inequality with .AND., as "not a and
    // not b" needs. Operators 3 to 6 take one value and refuse two. Operator 7 takes pairs, and
    // NULL leaves one end open: 5, 9, 20, NULL becomes 5 to 9 or from 20 up, while one or three
    // values are refused. Numbers are parsed and written anew, so "007" gives 7 and "1e5" is
    // refused. A quote inside a string is spliced in as '"' between two literals.
    const Case cases[] = {
        // strings (upper-cased, padded to twice the size)
        {u"NAME", 1, u"", R"(((UPPER(NAME) = PADR("",520))))", DB_OK},
        {u"name", 8, u"a" + sep + u"b", R"(((UPPER(NAME) = PADR("A",520)).OR.(UPPER(NAME) = PADR("B",520))))", DB_OK},
        {u"NAME", 2, u"a" + sep + u"b", R"(((UPPER(NAME) <> PADR("A",520)).AND.(UPPER(NAME) <> PADR("B",520))))", DB_OK},
        {u"NAME", 3, u"a", R"((UPPER(NAME) < PADR("A",520)))", DB_OK},
        {u"NAME", 3, u"", "", 1040},
        {u"NAME", 4, u"a", R"((UPPER(NAME) <= PADR("A",520)))", DB_OK},
        {u"NAME", 4, u"", "", 1040},
        {u"NAME", 5, u"", R"((UPPER(NAME) > PADR("",520)))", DB_OK},
        {u"NAME", 6, u"a", R"((UPPER(NAME) >= PADR("A",520)))", DB_OK},
        {u"NAME", 3, u"a" + sep + u"b", "", 1040},
        {u"NAME", 7, u"a" + sep + u"b", R"(((UPPER(NAME) >= PADR("A",520)) .AND. (UPPER(NAME) <= PADR("B",520))))", DB_OK},
        {u"NAME", 7, u"a", "", 1040},
        {u"NAME", 10, u"a" + sep + u"b", R"((("A" $ UPPER(NAME)).OR.("B" $ UPPER(NAME))))", DB_OK},
        {u"NAME", 10, u"", "", 1040},
        {u"NAME", 11, u"a\"b", R"(((UPPER(NAME) = "A" + '"' + "B")))", DB_OK},
        {u"NAME", 9, u"a", "", 1040},
        // numbers: read as numbers and written back
        {u"CRC", 1, u"5", "((CRC = 5))", DB_OK},
        {u"CRC", 8, u" 5 " + sep + u"+6", "((CRC = 5).OR.(CRC = 6))", DB_OK},
        {u"CRC", 2, u"5" + sep + u"6", "((CRC <> 5).AND.(CRC <> 6))", DB_OK},
        {u"SortOrder", 3, u"-2.50", "(SORT_ORDER < -2.5)", DB_OK},
        {u"CRC", 4, u"7", "(CRC <= 7)", DB_OK},
        {u"CRC", 5, u"7", "(CRC > 7)", DB_OK},
        {u"CRC", 6, u"007", "(CRC >= 7)", DB_OK},
        {u"CRC", 3, u"5" + sep + u"6", "", 1040},
        {u"CRC", 7, u"5" + sep + u"NULL", "((CRC >= 5))", DB_OK},
        {u"CRC", 7, u"null" + sep + u"9", "((CRC <= 9))", DB_OK},
        {u"CRC", 7, u"5" + sep + u"9", "(((CRC >= 5) .AND. (CRC <= 9)))", DB_OK},
        {u"CRC", 7, u"5" + sep + u"9" + sep + u"20" + sep + u"NULL",
         "(((CRC >= 5) .AND. (CRC <= 9)).OR.(CRC >= 20))", DB_OK},
        {u"CRC", 7, u"5", "", 1040},
        {u"CRC", 7, u"5" + sep + u"6" + sep + u"7", "", 1040},
        {u"CRC", 1, u"5) .OR. (.T.", "", 1040},
        {u"CRC", 1, u"1e5", "", 1040},
        {u"CRC", 1, u"0x10", "", 1040},
        {u"CRC", 1, u"NULL", "", 1040},
        {u"CRC", 1, u"", "", 1040},
        {u"CRC", 9, u"5", "", 1040},
        {u"AssetID", 1, u"12", "((ASSET_ID = 12))", DB_OK},
        {u"FolderID", 1, u"3", "((FOLDER_ID = 3))", DB_OK},
        {u"FileTypeID", 1, u"2", "((FILE_TP_ID = 2))", DB_OK},
        {u"AssetTypeID", 1, u"1", "((JoinAssetTypeFileType->ASST_TP_ID = 1))", DB_OK},
        // booleans
        {flagID, 1, u"", "(ISREADONLY = 1)", DB_OK},
        {flagID, 2, u"", "(ISREADONLY = -1)", DB_OK},
        {flagID, 3, u"", "", 1040},
        // memos: the value followed by U+0004
        {memoID, 1, u"x", "((UPPER(CAPTION)+'\x04' = UPPER(\"X\x04\")))", DB_OK},
        {memoID, 2, u"x" + sep + u"y",
         "((UPPER(CAPTION)+'\x04' <> UPPER(\"X\x04\")).AND.(UPPER(CAPTION)+'\x04' <> UPPER(\"Y\x04\")))", DB_OK},
        {memoID, 10, u"x", R"(((UPPER("X") $ UPPER(CAPTION))))", DB_OK},
        {memoID, 10, u"", "", 1040},
        {memoID, 11, u"x", R"((UPPER(CAPTION) = UPPER("X")))", DB_OK},
        {memoID, 11, u"x" + sep + u"y", R"(((UPPER(CAPTION) = UPPER("X")).OR.(UPPER(CAPTION) = UPPER("Y"))))", DB_OK},
        {memoID, 3, u"x", "", 1040},
        // bad columns
        {u"Nothing", 1, u"x", "", DB_BAD_ARGUMENT},
        {u"0", 1, u"x", "", DB_BAD_ARGUMENT},
        {u"999999", 1, u"x", "", DB_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new search, so that nothing an earlier phrase set up in the search,
        // such as a related table, can influence the next condition.
        auto search = NewSearch();
        CDBQueryPhraseRec phrase(c.column.c_str(), c.oper, c.values.c_str(), nullptr, nullptr);
        std::string condition;
        EXPECT_EQ(search->BuildPhraseCondition(phrase, condition), c.status)
            << Narrow(c.column.c_str()) << " " << c.oper << " " << Narrow(c.values.c_str());
        // Checked for refused phrases too: the text must still be empty, so a caller never picks
        // up half a condition along with an error status.
        EXPECT_EQ(condition, c.expected) << Narrow(c.column.c_str()) << " " << c.oper << " " << Narrow(c.values.c_str());
    }

    // Dates: operators 4, 6 and 7 over the bounds.
    struct DateCase
    {
        int oper;
        std::string expected;
        int status;
    };
    // Date phrases take their bounds from the two timestamps and leave the value text empty. Both
    // bounds are passed each time, which shows that operators 4 and 6 use the first and ignore the
    // second. Operator 4 also sets a floor at the year 1000, so dates up to that moment don't
    // match "up to 1 May 2010".
    const DateCase dates[] = {
        {4, "(EXIFDATE > DATETIME( 1000, 1, 1, 0, 0, 0, 0) .AND. EXIFDATE <= DATETIME( 2010, 5, 1, 0, 0, 0, 0))", DB_OK},
        {6, "EXIFDATE >= DATETIME( 2010, 5, 1, 0, 0, 0, 0)", DB_OK},
        {7,
         "(EXIFDATE >= DATETIME( 2010, 5, 1, 0, 0, 0, 0) .AND. EXIFDATE <= DATETIME( 2010, 6, 30, 23, 59, 58, 7))",
         DB_OK},
        {1, "", 1040},
    };
    for (const DateCase& d : dates)
    {
        auto search = NewSearch();
        CDBQueryPhraseRec phrase(dateID.c_str(), d.oper, u"", &first, &second);
        std::string condition;
        EXPECT_EQ(search->BuildPhraseCondition(phrase, condition), d.status) << d.oper;
        EXPECT_EQ(condition, d.expected) << d.oper;
    }

    // A field of a side table is named through its table's alias and related.
    const CDBFieldSetFieldRec side =
        FieldWhere([](const CDBFieldSetFieldRec& f) { return f.FS_TABL_ID != 0 && f.DATA_TYPE == FV_STRING; });
    auto search = NewSearch();
    CDBQueryPhraseRec sidePhrase(Widen(std::to_string(side.FLD_SET_ID)).GetString(), 11, u"x", nullptr, nullptr);
    std::string condition;
    ASSERT_EQ(search->BuildPhraseCondition(sidePhrase, condition), DB_OK);
    // The field was picked by its properties, not by name, so the alias is asked of the side table
    // that holds it and the column name is taken from the field record.
    const std::string alias = Table()->GetSideTable(side.FS_TABL_ID)->Alias();
    EXPECT_EQ(condition, "((UPPER(" + alias + "->" + side.COL_NAME + ") = \"X\"))");
}

// Runs texts full of quotes, brackets, operators and line ends through string phrases, memo
// phrases, caption words and masks. Every search must return exactly the one asset that holds the
// text: more would mean that part of it was read as an expression or split, none that it was
// altered on the way.
TEST_F(Search, keepsUserTextAsTextInEveryKindOfValue)
{
    // Each text is held by exactly one asset, in its name and its caption.
    const std::vector<std::u16string> texts = {u"say \"hi\"",  u"it's",      u"cost $5", u"a .AND. b",
                                               u"x) .OR. (y", u"two\nlines", u"a\x0004z"};
    // Runs parallel to texts: ids[i] is the asset that holds texts[i].
    std::vector<INT64> ids;
    for (std::size_t i = 0; i < texts.size(); ++i)
        ids.push_back(MustAdd((u"p" + Digits16(i) + u" " + texts[i]).c_str(), [&](CDBAssetRec& r) {
            // The text sits between "c " and " end", so it is found only by a search that looks
            // inside the caption. The mask bit is or-ed in so that bits already set for the other
            // fields stay.
            r.CAPTION = (u"c " + texts[i] + u" end").c_str();
            r.writeMask[0] |= ASSET_CAPTION;
        }));
    // A decoy whose texts hold the pieces but never a whole text.
    MustAdd(u"decoy hi say it s cost 5 a b x y two lines z", [](CDBAssetRec& r) {
        r.CAPTION = u"AND OR T hi it";
        r.writeMask[0] |= ASSET_CAPTION;
    });
    const std::u16string memoID = Widen(std::to_string(RowField("CAPTION").FLD_SET_ID)).GetString();
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const std::string what = Narrow(texts[i].c_str());
        const std::vector<INT64> one = {ids[i]};
        // The last text holds U+0004. As a phrase value it would fall apart into "a" and "z", and
        // "a" alone occurs in other assets' names, so that text is tried as a word and as a mask
        // but not as a phrase.
        const bool separated = texts[i].find(kPhraseValueSeparator) != std::u16string::npos;
        if (!separated)
        {
            // As string and memo phrase values (the separator would split those).
            CDBQueryPhraseRec byName(u"NAME", QPO_CONTAINS, texts[i].c_str(), nullptr, nullptr);
            EXPECT_EQ(ByPhrase(byName), one) << "string: " << what;
            CDBQueryPhraseRec byCaption(memoID.c_str(), QPO_CONTAINS, texts[i].c_str(), nullptr, nullptr);
            EXPECT_EQ(ByPhrase(byCaption), one) << "memo: " << what;
            // The exact comparison needs the whole name, prefix included. The value starts with
            // "P" where the stored name has "p", so this also shows that case is ignored.
            CDBQueryPhraseRec exact(u"NAME", QPO_EXACTLY_ONE, (u"P" + Digits16(i) + u" " + texts[i]).c_str(),
                                    nullptr, nullptr);
            EXPECT_EQ(ByPhrase(exact), one) << "exact string: " << what;
        }
        // As a search word over the caption.
        CDBSearch words(Table());
        // A word search needs two calls before it runs: Init with the word flags and an empty
        // mask, then InitStringORSearch with the words and the IDs of the fields to look in.
        ASSERT_EQ(words.Init(u"", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                             CDBSearch::WORDS | CDBSearch::WORDS_WITHOUT_RESULT, &found, nullptr),
                  DB_OK);
        const WCHAR* word[] = {texts[i].c_str()};
        const INT64 caption = RowField("CAPTION").FLD_SET_ID;
        ASSERT_EQ(words.InitStringORSearch(word, 1, &caption, 1, 0), DB_OK);
        EXPECT_EQ(Run(words), one) << "word: " << what;
        // As a mask word (quoted where it holds a blank).
        if (texts[i].find(u'"') == std::u16string::npos)
        {
            CDBSearch mask(Table());
            const std::u16string quoted = u"\"" + texts[i] + u"\"";
            ASSERT_EQ(mask.Init(quoted.c_str(), nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found,
                                nullptr),
                      DB_OK);
            EXPECT_EQ(Run(mask), one) << "mask: " << what;
        }
    }
    int status = 0;
    // Pasted in as it stands, this value would give ((CRC = 5) .OR. (.T.)), which is true for
    // every asset. It doesn't parse as a number, so the search ends with 1040 instead of running.
    CDBQueryPhraseRec number(u"CRC", QPO_EQUALS, u"5) .OR. (.T.", nullptr, nullptr);
    ByPhrase(number, &status);
    EXPECT_EQ(status, 1040);
}

TEST_F(Search, splitsItsMaskIntoWordsAndMatchesNamesWithoutCase)
{
    CDBSearch search(Table());
    ASSERT_EQ(search.Init(u"a b;\"c d\"", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found, nullptr),
              DB_OK);
    // Blanks and semicolons both cut the mask, and quotes keep "c d" together while being dropped
    // from the word itself.
    EXPECT_EQ(search.GetMaskWords(), (std::vector<std::u16string>{u"a", u"b", u"c d"}));
    const INT64 jpg = MustAdd(u"Harbour.JPG");
    const INT64 tif = MustAdd(u"harbour.tif");
    MustAdd(u"other.png");
    CDBSearch byExtension(Table());
    ASSERT_EQ(byExtension.Init(u"*.jpg", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found, nullptr),
              DB_OK);
    EXPECT_EQ(Run(byExtension), std::vector<INT64>{jpg});
    CDBSearch byPart(Table());
    // A mask word without a wildcard matches anywhere in the name: "BOUR" lies inside both harbour
    // names, though neither begins or ends with it.
    ASSERT_EQ(byPart.Init(u"BOUR", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found, nullptr), DB_OK);
    // Run returns sorted IDs, while expected lists like this one are written in the order the
    // assets were added. They agree because later assets get higher IDs, so a new expected list
    // has to keep that order.
    EXPECT_EQ(Run(byPart), (std::vector<INT64>{jpg, tif}));
    CDBSearch nothing(Table());
    // A null mask with no folder, category, phrase or activity leaves nothing to search by, and
    // Init itself refuses it. An empty mask is a different case and is accepted.
    EXPECT_EQ(nothing.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found, nullptr),
              DB_BAD_ARGUMENT);
}

// Adds a category root to the catalog for the tests of the single search steps. SetUp stores the
// root's ID and its top category, which AddCategory and the tests then build on.
class SearchSteps : public Search
{
protected:
    INT64 AddCategory(const char16_t* name, INT64 parent)
    {
        CDBCategoryRec record;
        record.NAME = name;
        record.CAT_ROOTID = categoryRoot;
        EXPECT_EQ(core->GetCategoryInterface()->AddCategory(parent, 0, &record), DB_OK);
        return record.CAT_ID;
    }
    // A fatal failure in the base SetUp returns from that function only, so it is asked for here;
    // otherwise the code below would go on to use a catalog that was not set up.
    void SetUp() override
    {
        Search::SetUp();
        if (HasFatalFailure())
            return;
        CDBCategoryRootRec rootRec;
        rootRec.NAME = u"People";
        ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
        categoryRoot = rootRec.CAT_ROOTID;
    }
    // The mask defaults to null, so the categories or the flags are the whole criterion. With an
    // empty list the count passed is 0, and a flag such as UNCATEGORIZED has to carry the search.
    std::vector<INT64> ByCategories(std::vector<INT64> categories, int flags, const WCHAR* mask = nullptr)
    {
        CDBSearch search(Table());
        EXPECT_EQ(search.Init(mask, nullptr, 0, categories.data(), int(categories.size()), nullptr, 0, 0, nullptr, 0,
                              nullptr, 0, flags, &found, nullptr),
                  DB_OK);
        return Run(search);
    }
    INT64 top = 0, categoryRoot = 0;
};

TEST_F(SearchSteps, findAssetsInEveryCategoryOrTreeAndThoseInNone)
{
    const INT64 a = AddCategory(u"Anna", top), b = AddCategory(u"Ben", top);
    const INT64 aChild = AddCategory(u"Anna at school", a), bChild = AddCategory(u"Ben at work", b);
    const INT64 both = MustAdd(u"both.jpg"), onlyA = MustAdd(u"a.jpg"), deep = MustAdd(u"deep.jpg");
    const INT64 none = MustAdd(u"none.jpg");
    const INT64 entry = MustAdd(u"entry", {}, 0);
    CDBCategoryInterface* categories = core->GetCategoryInterface();
    for (auto [category, asset] : {std::pair{a, both}, {b, both}, {a, onlyA}, {aChild, deep}, {bChild, deep}})
        ASSERT_EQ(categories->AddAssetsToCategory(category, &asset, 1), DB_OK);
    // Without flags an asset in either category is found. CATEGORY_ALL demands both, which drops
    // a.jpg.
    EXPECT_EQ(ByCategories({a, b}, 0), (std::vector<INT64>{both, onlyA}));
    EXPECT_EQ(ByCategories({a, b}, CDBSearch::CATEGORY_ALL), std::vector<INT64>{both});
    // With subcategories, "every category" means every tree: deep.jpg is in neither Anna nor Ben
    // but in a child of each, so it counts for both. a.jpg has nothing in Ben's tree and stays
    // out.
    EXPECT_EQ(ByCategories({a, b}, CDBSearch::CATEGORY_ALL | CDBSearch::CATEGORY_SUBCATEGORIES),
              (std::vector<INT64>{both, deep}));
    EXPECT_EQ(ByCategories({a}, CDBSearch::CATEGORY_SUBCATEGORIES), (std::vector<INT64>{both, onlyA, deep}));
    auto has = [](const std::vector<INT64>& ids, INT64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // Tested by membership, not as an exact list, so that other uncategorized assets in the
    // catalog don't disturb the result.
    const std::vector<INT64> loose = ByCategories({}, CDBSearch::UNCATEGORIZED);
    EXPECT_TRUE(has(loose, none) && has(loose, entry));
    EXPECT_FALSE(has(loose, both) || has(loose, onlyA) || has(loose, deep));
    // Made a folder entry (file type 1), it is left out with 0x400.
    CDBAssetRec record;
    const DWORD mask[2] = {ASSET_FILE_TP_ID | ASSET_NAME, 0};
    ASSERT_EQ(core->GetAssetInterface()->GetAssetInfo(entry, mask, CDBIDVector(), &record), DB_OK);
    record.FILE_TP_ID = 1;
    // The mask is replaced, not added to, so the edit writes the file type alone and leaves the
    // name that was read with it untouched.
    record.writeMask[0] = ASSET_FILE_TP_ID;
    ASSERT_EQ(core->GetAssetInterface()->EditAsset(&record), DB_OK);
    const std::vector<INT64> files = ByCategories({}, CDBSearch::UNCATEGORIZED | CDBSearch::SKIP_FILE_TYPE_1);
    EXPECT_TRUE(has(files, none));
    EXPECT_FALSE(has(files, entry));
    CDBSearch lost(Table());
    // Init doesn't look the category up, so it accepts the unknown ID. The lookup happens in
    // DoSearch, which reports DB_NOT_FOUND instead of an empty result.
    const INT64 missing = 999999;
    ASSERT_EQ(lost.Init(nullptr, nullptr, 0, &missing, 1, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                        CDBSearch::CATEGORY_SUBCATEGORIES, &found, nullptr),
              DB_OK);
    EXPECT_EQ(lost.DoSearch(), DB_NOT_FOUND);
}

TEST_F(SearchSteps, takeTaggedStateActivitiesFoldersAndWords)
{
    const INT64 tagged = MustAdd(u"tagged.jpg", [](CDBAssetRec& r) {
        r.TAGGED = 1;
        r.CAPTION = u"one two three four five six seven eight nine ten eleven twelve";
        r.writeMask[0] |= ASSET_CAPTION;
        r.writeMask[1] |= ASSET2_TAGGED;
    });
    const INT64 plain = MustAdd(u"plain.jpg", [](CDBAssetRec& r) {
        r.CAPTION = u"twelve";
        r.writeMask[0] |= ASSET_CAPTION;
    });
    // Tagged only with a mask does not take the mask-only path.
    CDBSearch taggedSearch(Table());
    // Both assets match "*.jpg", so the mask can't tell them apart and the tagged state alone
    // decides the result.
    ASSERT_EQ(taggedSearch.Init(u"*.jpg", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                                CDBSearch::TAGGED_ONLY, &found, nullptr),
              DB_OK);
    EXPECT_EQ(Run(taggedSearch), std::vector<INT64>{tagged});
    CDBSearch untaggedSearch(Table());
    ASSERT_EQ(untaggedSearch.Init(u"*.jpg", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                                  CDBSearch::UNTAGGED_ONLY, &found, nullptr),
              DB_OK);
    EXPECT_EQ(Run(untaggedSearch), std::vector<INT64>{plain});

    // December activity dates run to 1 January 00:00 of the next year.
    CDBActivityRec share;
    share.DESCR = u"Shared";
    ASSERT_EQ(core->GetActivityInterface()->AddActivity(&share), DB_OK);
    auto join = [&](INT64 asset, WORD year, WORD month, WORD day, WORD hour) {
        CDBJoinActivityAssetRec record;
        record.ACT_ID = share.ACT_ID;
        record.ASSET_ID = asset;
        SYSTEMTIME st{year, month, 0, day, hour, 0, 0, 0};
        CDBTimestamp when;
        when.FromSystemTime(st);
        record.ACT_DATE = when;
        EXPECT_EQ(core->GetActivityInterface()->AddJoinActivityAsset(&record), DB_OK);
    };
    const INT64 late = MustAdd(u"late.jpg"), newYear = MustAdd(u"newyear.jpg"), after = MustAdd(u"after.jpg");
    join(late, 2009, 12, 31, 23);
    join(newYear, 2010, 1, 1, 0);
    join(after, 2010, 1, 1, 1);
    // The range includes its upper end: 31 December 23:00 and 1 January 00:00 are found, 1 January
    // 01:00 is not. December is the month to test because its end falls in the next year.
    const CDBActivityQueryRec december(2009, 12, share.ACT_ID);
    CDBSearch activitySearch(Table());
    ASSERT_EQ(activitySearch.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, &december, 1, 0, &found,
                                  nullptr),
              DB_OK);
    EXPECT_EQ(Run(activitySearch), (std::vector<INT64>{late, newYear}));

    // Twelve words: the conditions take ten, whole words weigh all twelve.
    const std::vector<std::u16string> twelve = {u"one", u"two", u"three", u"four",   u"five",  u"six",
                                                u"seven", u"eight", u"nine", u"ten", u"eleven", u"twelve"};
    std::vector<const WCHAR*> words;
    for (const auto& w : twelve)
        words.push_back(w.c_str());
    const INT64 caption = RowField("CAPTION").FLD_SET_ID;
    CDBSearch firstTen(Table());
    ASSERT_EQ(firstTen.Init(u"", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                            CDBSearch::WORDS | CDBSearch::WORDS_WITHOUT_RESULT, &found, nullptr),
              DB_OK);
    // All twelve words are handed over and the call succeeds; the last two are dropped without an
    // error. Any one word is enough here, so plain.jpg, whose caption is just "twelve", would be
    // found if the twelfth word still counted.
    ASSERT_EQ(firstTen.InitStringORSearch(words.data(), 12, &caption, 1, 0), DB_OK);
    EXPECT_EQ(Run(firstTen), std::vector<INT64>{tagged}) << "\"twelve\" alone is past the tenth word";
    CDBSearch whole(Table());
    ASSERT_EQ(whole.Init(u"", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                         CDBSearch::WORDS | CDBSearch::WORDS_WITHOUT_RESULT | CDBSearch::WORDS_ALL | CDBSearch::WORDS_WHOLE,
                         &found, nullptr),
              DB_OK);
    // Now every word must occur as a whole word. The caption with all twelve passes; "twelve"
    // alone lacks the other eleven.
    ASSERT_EQ(whole.InitStringORSearch(words.data(), 12, &caption, 1, 0), DB_OK);
    EXPECT_EQ(Run(whole), std::vector<INT64>{tagged});

    // Folders with their subfolders; a missing one is 1017.
    int created = 0;
    INT64 sub = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Trip", 1, 0, created, sub, Table()), DB_OK);
    const INT64 inSub = MustAdd(u"sub.jpg", {}, sub);
    CDBSearch folders(Table());
    ASSERT_EQ(folders.Init(nullptr, &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                           CDBSearch::FOLDER_SUBFOLDERS, &found, nullptr),
              DB_OK);
    // The tree can hold more than the files added here, such as the entry of the new subfolder, so
    // the two assets are looked for instead of comparing the whole list.
    const std::vector<INT64> all = Run(folders);
    EXPECT_TRUE(std::find(all.begin(), all.end(), inSub) != all.end());
    EXPECT_TRUE(std::find(all.begin(), all.end(), tagged) != all.end());
    CDBSearch onlyTop(Table());
    ASSERT_EQ(onlyTop.Init(nullptr, &sub, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, &found, nullptr), DB_OK);
    EXPECT_EQ(Run(onlyTop), std::vector<INT64>{inSub});
    const INT64 missing = 999999;
    CDBSearch lost(Table());
    ASSERT_EQ(lost.Init(nullptr, &missing, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                        CDBSearch::FOLDER_SUBFOLDERS, &found, nullptr),
              DB_OK);
    // As with categories, an unknown folder is accepted by Init and reported by DoSearch once its
    // subfolders are asked for.
    EXPECT_EQ(lost.DoSearch(), DB_NOT_FOUND);
}

TEST_F(SearchSteps, findTheAssetsOfAFewFoldersByConditionAsThroughATableOfThem)
{
    // Twelve folders under "Photos/Sets", three assets in each; one of
    // each folder's assets is tagged.
    int created = 0;
    INT64 parent = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Sets", 1, 0, created, parent, Table()), DB_OK);
    std::vector<INT64> sets;
    std::map<INT64, std::vector<INT64>> held, taggedIn;
    for (int i = 0; i < 12; ++i)
    {
        INT64 id = 0;
        ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, (u"Photos/Sets/S" + Digits16(i)).c_str(), 1, 0,
                                                             created, id, Table()),
                  DB_OK);
        sets.push_back(id);
        for (int k = 0; k < 3; ++k)
        {
            const INT64 asset = MustAdd((u"s" + Digits16(i) + u"-" + Digits16(k) + u".jpg").c_str(),
                                        [k](CDBAssetRec& r) {
                                            if (k == 1)
                                                r.TAGGED = 1, r.writeMask[1] |= ASSET2_TAGGED;
                                        },
                                        id);
            held[id].push_back(asset);
            if (k == 1)
                taggedIn[id].push_back(asset);
        }
    }
    // Builds the expected IDs through a set, which sorts them as Run does and counts a folder
    // named twice once. The map is not const because its [] adds an empty list for a folder it
    // doesn't know.
    const auto expect = [](std::map<INT64, std::vector<INT64>>& from, const std::vector<INT64>& folders) {
        std::set<INT64> ids;
        for (INT64 f : folders)
            ids.insert(from[f].begin(), from[f].end());
        return std::vector<INT64>(ids.begin(), ids.end());
    };
    const auto byFolders = [&](const std::vector<INT64>& ids, int flags) {
        CDBSearch search(Table());
        EXPECT_EQ(search.Init(nullptr, ids.data(), int(ids.size()), nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                              flags, &found, nullptr),
                  DB_OK);
        return Run(search);
    };
    // A few folders go into the query's condition; with IDs of folders no
    // asset is in added, more than the condition takes, into a table.
    const std::vector<INT64> few = {sets[7], sets[2], sets[7]};
    std::vector<INT64> many = few;
    // Twice the limit is added, so the list is too long for the condition whatever the constant
    // is. The added IDs match no asset, so both ways must find the same ones.
    for (INT64 i = 0; i < 2 * CDBSearch::MAX_CONDITION_FOLDERS; ++i)
        many.push_back(900000 + i);
    const std::vector<INT64> twoSets = expect(held, {sets[2], sets[7]});
    // Two folders of three assets make six. Checked first, so that the comparisons below can't
    // pass by matching one empty list with another.
    ASSERT_EQ(twoSets.size(), 6u);
    EXPECT_EQ(byFolders(few, 0), twoSets);
    EXPECT_EQ(byFolders(many, 0), twoSets);
    EXPECT_EQ(byFolders(few, CDBSearch::TAGGED_ONLY), expect(taggedIn, {sets[2], sets[7]}));
    EXPECT_EQ(byFolders(many, CDBSearch::TAGGED_ONLY), expect(taggedIn, {sets[2], sets[7]}));
    // Without FOLDER_SUBFOLDERS an unknown folder is no error: the search succeeds and finds
    // nothing.
    EXPECT_TRUE(byFolders({900001}, 0).empty());
    // With subfolders: a leaf is one folder, the parent's tree thirteen
    // (the parent holds the entries of its twelve).
    EXPECT_EQ(byFolders({sets[4]}, CDBSearch::FOLDER_SUBFOLDERS), expect(held, {sets[4]}));
    std::vector<INT64> tree = sets;
    tree.push_back(parent);
    const std::vector<INT64> inTree = byFolders(tree, 0), inSets = expect(held, sets);
    // Twelve sets of three assets give 36, and the parent adds the twelve entries of its
    // subfolders, 48 in all. Naming the thirteen folders one by one must give the same list as
    // asking for the parent with its subfolders.
    EXPECT_EQ(inTree.size(), inSets.size() + sets.size());
    // std::includes needs both ranges sorted; inTree is sorted by Run and inSets by the set it was
    // built from.
    EXPECT_TRUE(std::includes(inTree.begin(), inTree.end(), inSets.begin(), inSets.end()));
    EXPECT_EQ(byFolders({parent}, CDBSearch::FOLDER_SUBFOLDERS), inTree);
    EXPECT_EQ(CDBSearch::FolderCondition({3, 7}), "(FOLDER_ID = 3 .OR. FOLDER_ID = 7)");
}

// Follows results sent through a queue instead of a collection. DoSearch fills the queue on the
// test's thread while a second thread takes the batches out. It also shows that closing the queue
// on the receiving side is how a running search is cancelled.
TEST_F(SearchSteps, streamBatchesOfAHundredAndStopWhenTheQueueRefuses)
{
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    for (int i = 0; i < 250; ++i)
        MustAdd((u"n" + Digits16(i) + u".jpg").c_str());
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    struct Batch
    {
        unsigned count;
        int status, percent;
    };
    CQueryResultQueue queue(QRQ_PAYLOAD_OBJECT);
    std::vector<Batch> batches;
    // Only this thread touches batches until it is joined, so the checks after the join can read
    // the list without a lock.
    std::thread consumer([&] {
        void* payload = nullptr;
        int status = 0, percent = 0;
        while (queue.GetNext(&payload, &status, &percent))
        {
            // The queue hands out a plain pointer, which must first be turned back into
            // CQueryPayload because a dynamic_cast can't start from void*. The receiver owns the
            // payload and deletes it; for another kind of payload the cast gives null and a count
            // of 0 is recorded.
            auto* batch = dynamic_cast<CDBAssetBatch*>(static_cast<CQueryPayload*>(payload));
            batches.push_back({batch ? batch->GetCount() : 0, status, percent});
            delete batch;
            // Nothing in this test closes the queue, so the last batch's status is what ends the
            // loop.
            if (status == CDBSearch::BATCH_LAST)
                break;
        }
    });
    CDBSearch search(Table());
    // The collection is null and the queue is given in its place, so the assets go out in batches.
    ASSERT_EQ(search.Init(nullptr, &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, &queue),
              DB_OK);
    // The status is kept and checked after the join. A failing ASSERT returns from the test at
    // once, and destroying a thread that has not been joined ends the whole program.
    const int status = search.DoSearch();
    consumer.join();
    ASSERT_EQ(status, DB_OK);
    // 250 assets make batches of 100, 100 and 50. The percentage is the share sent so far: 100 of
    // 250 is 40, 200 of 250 is 80, and the last batch brings it to 100.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].count, 100u);
    EXPECT_EQ(batches[0].status, 0);
    EXPECT_EQ(batches[0].percent, 40);
    EXPECT_EQ(batches[1].count, 100u);
    EXPECT_EQ(batches[1].percent, 80);
    EXPECT_EQ(batches[2].count, 50u);
    EXPECT_EQ(batches[2].status, CDBSearch::BATCH_LAST);
    EXPECT_EQ(batches[2].percent, 100);

    // A consumer that takes one batch and goes away: a later batch is refused.
    CQueryResultQueue leaving(QRQ_PAYLOAD_OBJECT);
    // With 350 assets there are four batches, so three are still to come after the one the taker
    // accepts.
    for (int i = 250; i < 350; ++i)
        MustAdd((u"n" + Digits16(i) + u".jpg").c_str());
    std::thread taker([&] {
        void* payload = nullptr;
        int batchStatus = 0, percent = 0;
        if (leaving.GetNext(&payload, &batchStatus, &percent))
            delete dynamic_cast<CDBAssetBatch*>(static_cast<CQueryPayload*>(payload));
        leaving.Close();
    });
    CDBSearch refused(Table());
    ASSERT_EQ(refused.Init(nullptr, &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, &leaving),
              DB_OK);
    // EXPECT and not ASSERT, so that the join below is reached even if the status is wrong.
    EXPECT_EQ(refused.DoSearch(), DB_CANCELLED);
    taker.join();

    // A closed queue refuses the first batch.
    CQueryResultQueue closed(QRQ_PAYLOAD_OBJECT);
    closed.Close();
    CDBSearch first(Table());
    // No second thread is needed: the queue is closed before the search begins, so the first batch
    // is refused at once. This search goes by mask where the one above goes by folder, and both
    // report DB_CANCELLED.
    ASSERT_EQ(first.Init(u"n1*", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, &closed), DB_OK);
    EXPECT_EQ(first.DoSearch(), DB_CANCELLED);
}

// The word step finds a word anywhere in the caption, author and notes
// texts, in any case, inside longer words and past the 40 bytes the word
// index keeps of a word; it reads those texts' rows only where the word
// index says they may hold one of the words. A word holding a character
// the index splits or trims at is looked for through every row: both ways
// must agree with a plain search of the texts.
TEST_F(SearchSteps, findWordsAnywhereInTheTextsAsAWalkThroughEveryRowDoes)
{
    struct Texts
    {
        const char16_t* caption;
        const char16_t* author;
        const char16_t* notes;
    };
    const std::vector<Texts> rows = {
        {u"Lagoons at dusk", u"", u""},
        {u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxlagoonside", u"", u""}, // past the kept 40 bytes
        {u"lag+oon and lag oon", u"", u""},                              // split: no word holds it
        {u"(LAGOON)", u"", u""},                                          // trimmed punctuation
        {u"\u00C5LAGOON caf\u00E9", u"", u""},                            // a word outside ASCII
        {u"meadow", u"Summit Team", u""},
        {u"", u"", u"first line\nsummit-lagoon second"},
        {u"harbour", u"", u""},
        {u"", u"", u""},
        {u"p\u0131cnic", u"", u""},                                      // upper-cased, an ASCII word
    };
    std::vector<INT64> ids;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ids.push_back(MustAdd((u"w" + std::u16string(1, char16_t(u'a' + i)) + u".jpg").c_str(), [&](CDBAssetRec& r) {
            r.CAPTION = rows[i].caption;
            r.AUTHOR = rows[i].author;
            r.NOTES = rows[i].notes;
            r.writeMask[0] |= ASSET_CAPTION | ASSET_AUTHOR | ASSET_NOTES;
        }));
    // A caption changed later: its words change in the index too.
    CDBAssetRec edited;
    const DWORD read[2] = {ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_CAPTION, 0};
    ASSERT_EQ(core->GetAssetInterface()->GetAssetInfo(ids[7], read, CDBIDVector(), &edited), DB_OK);
    edited.CAPTION = u"harbour with a lagoon";
    // The caption alone is written back, although the file type, folder and name were read too.
    // From here on row 7 differs from the table above, which the expected texts have to allow for.
    edited.writeMask[0] = ASSET_CAPTION;
    ASSERT_EQ(core->GetAssetInterface()->EditAsset(&edited), DB_OK);
    std::vector<std::u16string> texts;
    // One text per asset to search in, with the edited caption for row 7. The line ends between
    // the three fields keep a word from matching across the end of one field and the start of the
    // next.
    for (std::size_t i = 0; i < rows.size(); ++i)
        texts.push_back(std::u16string(i == 7 ? edited.CAPTION.GetString() : rows[i].caption) + u"\n" +
                        rows[i].author + u"\n" + rows[i].notes);
    // The plain search's case folding: ASCII's, and the dotless i, which
    // upper-cases to an ASCII "I" (its word in the index is not ASCII).
    const auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
            else if (c == u'\u0131')
                c = u'i';
        return s;
    };
    const INT64 fields[] = {RowField("CAPTION").FLD_SET_ID, RowField("AUTHOR").FLD_SET_ID,
                            RowField("NOTES").FLD_SET_ID};
    const INT64 category = AddCategory(u"Some", top);
    // Rows 0, 3 and 6 hold "lagoon" and row 8 is empty, so within the category "lagoon" finds
    // three assets while rows 1, 4 and 7 match but lie outside. "line" leaves row 6 alone.
    const std::vector<INT64> inCategory = {ids[0], ids[3], ids[6], ids[8]};
    for (INT64 asset : inCategory)
        ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(category, &asset, 1), DB_OK);

    struct Case
    {
        std::vector<std::u16string> words;
        bool all;
        bool withinCategory;
    };
    // For "lagoon" the rows are 0, 1, 3, 4, 6 and 7; row 2 has its letters only in pieces.
    // "summit" is in rows 5 and 6, so asking for both words leaves row 6, and asking for either
    // adds row 5 to the six.
    const std::vector<Case> cases = {
        {{u"lagoon"}, false, false},          {{u"LaGoOn"}, false, false},
        {{u"summit"}, false, false},          {{u"meadow"}, false, false},
        {{u"lagoon", u"summit"}, false, false}, {{u"lagoon", u"summit"}, true, false},
        {{u"oonside"}, false, false},         {{u"lagoon"}, false, true},
        {{u"line"}, false, true},             {{u"nothing"}, false, false}, {{u"picnic"}, false, false},
    };
    for (const Case& c : cases)
    {
        std::vector<INT64> expected;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const std::u16string text = lower(texts[i]);
            const auto holds = [&](const std::u16string& w) { return text.find(lower(w)) != std::u16string::npos; };
            // The words are weighed against the joined text of the asset, so when all are required
            // they may come from different fields.
            const bool match = c.all ? std::all_of(c.words.begin(), c.words.end(), holds)
                                     : std::any_of(c.words.begin(), c.words.end(), holds);
            const bool scoped = !c.withinCategory ||
                                std::find(inCategory.begin(), inCategory.end(), ids[i]) != inCategory.end();
            if (match && scoped)
                expected.push_back(ids[i]);
        }
        std::sort(expected.begin(), expected.end());
        // Through the word index, then with a word that matches nothing and
        // holds a "-" (a walk through every row).
        for (bool walk : {false, true})
        {
            std::vector<std::u16string> words = c.words;
            // The extra word can't add a match when any word will do. Where all words are required
            // it would empty the result, so there the words stay as they are.
            if (walk && !c.all)
                words.push_back(u"no-such-word");
            // The search gets bare pointers into these strings, so they are collected after the
            // last word is added and the list is left alone until the search has run.
            std::vector<const WCHAR*> pointers;
            for (const auto& w : words)
                pointers.push_back(w.c_str());
            CDBSearch search(Table());
            const int flags = CDBSearch::WORDS | CDBSearch::WORDS_WITHOUT_RESULT | (c.all ? CDBSearch::WORDS_ALL : 0);
            ASSERT_EQ(search.Init(u"", nullptr, 0, c.withinCategory ? &category : nullptr, c.withinCategory ? 1 : 0,
                                  nullptr, 0, 0, nullptr, 0, nullptr, 0, flags, &found, nullptr),
                      DB_OK);
            ASSERT_EQ(search.InitStringORSearch(pointers.data(), int(pointers.size()), fields, 3, 0), DB_OK);
            EXPECT_EQ(Run(search), expected) << "\"" << win32::Utf16ToUtf8(words[0]) << "\" and " << words.size() - 1
                                             << " more, " << (walk ? "every row" : "indexed")
                                             << (c.withinCategory ? ", within the category" : "");
        }
    }
}

} // namespace search_test
