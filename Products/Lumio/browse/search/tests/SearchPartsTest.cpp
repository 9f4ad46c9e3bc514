// The quick, basic and advanced searches' shares of a search request:
// the quick search's option bits, words, word fields and picture phrase as
// a table, its saved part, its history lists (read back with sqlite3 from
// registry.db); the basic lists and the advanced criteria keeping one row
// per category and per field by their whole 64-bit ids (message 1236),
// the criteria's phrases last first, the question about an empty one.
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace search_parts_test
{
// The criteria hand back the very pointer they were given (GetField() equals rating.get() further
// down), so the caller must keep the returned owner alive as long as any list that uses the field.
std::unique_ptr<MetadataField> Field(int tag, int dataType, DWORD queryLow, DWORD queryHigh)
{
    auto field = std::make_unique<MetadataField>(tag, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    field->SetDataType(dataType);
    // The low and high halves make one 64-bit query id. A search phrase names its column by that
    // id in decimal, so 0x10005 with a high half of 0 appears as "65541".
    field->SetQueryId(queryLow, queryHigh);
    return field;
}

// Message boxes never wait for a user here: the answerer records each text in asked and returns
// answer at once. A test can therefore count the questions and choose the reply beforehand.
class SearchParts : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        // The lambda holds this, so it must not outlive the fixture. The answerer it replaces is
        // kept for TearDown to put back.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            asked.push_back(box.text);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previous);
        OptionsTest::TearDown();
    }
    // Reads the expected message from the same string resources the program uses, so a reworded
    // text does not break the test. A missing id fails the expectation and gives an empty string,
    // and a text over 511 characters would be cut.
    static std::u16string Text(UINT id)
    {
        WCHAR buffer[512] = {};
        EXPECT_GT(LoadStringW(AfxGetResourceHandle(), id, buffer, 512), 0) << "text " << id;
        return buffer;
    }
    // Grows over the whole test unless cleared, so the size checks count every box shown so far.
    std::vector<std::u16string> asked;
    // Read when a box is shown, not when the answerer is installed, so a test may change it
    // between two calls.
    int answer = IDOK;
    win::MessageBoxAnswerer previous;
};

TEST_F(SearchParts, theQuickSearchAddsItsBitsWordsFieldsAndThePicturePhrase)
{
    // Each id has bits above the low 32. A group id cut to 32 bits on its way into the request
    // would fail the comparisons, while the picture type is expected cut, 0x500000007 becoming 7.
    const QuickSearchIds ids{.group19 = 0x100000013LL, .group20 = 0x100000014LL, .group22 = 0x100000016LL,
                             .imageAssetType = 0x500000007LL};
    struct Case
    {
        const char* name;
        QuickSearchInput input;
        WORD bits;
        std::vector<std::u16string> words;
        std::vector<INT64> fields;
        INT64 single;
        bool picturePhrase;
    };
    // Each input lists text, file name, choices and scope. Scope 0 adds 0x200. Names alone give
    // 0x810 and keywords with names 0x830, so the keywords account for 0x20. Two words under the
    // default choices with scope 1 give 0x40 | 0x10 = 0x50, both group fields and the single
    // field.
    const Case cases[] = {
        {"blanks only: no word bits whatever the choices", {u"   ", u"", 0xFF, 0}, 0x200 | 0x40 | 0x80, {}, {}, 0,
         true},
        {"the default choices on two words", {u"  harbour   dawn ", u"IMG_*", kQuickDefault, 1}, 0x40 | 0x10,
         {u"harbour", u"dawn"}, {ids.group19, ids.group20}, ids.group22, true},
        {"names alone", {u"boat", u"", kQuickNames, 0}, 0x200 | 0x810, {u"boat"}, {}, 0, false},
        {"keywords and names", {u"boat", u"", kQuickKeywords | kQuickNames, 1}, 0x830, {u"boat"}, {}, 0, false},
        {"scope 1 carries no 0x200", {u"", u"", 0, 1}, 0, {}, {}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new request for each case, so nothing left by the case before can satisfy the
        // comparisons.
        SearchUpdatedUT request;
        BuildQuickSearch(c.input, ids, request);
        EXPECT_EQ(request.kind, 30);
        EXPECT_EQ(request.optionBits, c.bits);
        EXPECT_EQ(request.words, c.words);
        EXPECT_EQ(request.fieldIds, c.fields);
        EXPECT_EQ(request.singleFieldId, c.single);
        EXPECT_EQ(request.fileName, c.input.fileName);
        // This has to stop the test on a wrong count, because phrases[0] is read next and an empty
        // vector has no such element.
        ASSERT_EQ(request.phrases.size(), c.picturePhrase ? 1u : 0u);
        if (c.picturePhrase)
        {
            EXPECT_EQ(request.phrases[0].column, "AssetTypeID");
            EXPECT_EQ(request.phrases[0].oper, 1);
            EXPECT_EQ(std::u16string(request.phrases[0].values.GetString()), u"7") << "the id's low 32 bits";
        }
    }
    // Its saved part: the words of the text; back, the non-empty ones by blanks.
    SavedSearch saved;
    // Leading, trailing and doubled blanks leave no empty words: " a  b " is saved as two entries.
    // The choices 0x41 and the scope 1 go over unchanged.
    WriteQuickSearch({u" a  b ", u"x.jpg", 0x41, 1}, saved);
    EXPECT_EQ(saved.words, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(saved.quickFlags, 0x41u);
    EXPECT_EQ(saved.scope, 1u);
    // The empty word is put in by hand, since writing never produced one above. Joining must skip
    // it, otherwise the text would come back with two blanks between a and b.
    saved.words = {u"a", u"", u"b"};
    const QuickSearchInput back = ReadQuickSearch(saved);
    EXPECT_EQ(back.text, u"a b");
    EXPECT_EQ(back.fileName, u"x.jpg");
}

TEST_F(SearchParts, theHistoriesKeepAHundredEntriesMostRecentFirstAsBinaryLists)
{
    std::vector<std::u16string> history = {u"cat", u"dog"};
    // "Cat" matches "cat" without regard to case, so the old entry goes and the new spelling takes
    // the top. The list stays at two entries.
    PutFirstInHistory(history, u"Cat");
    EXPECT_EQ(history, (std::vector<std::u16string>{u"Cat", u"dog"})) << "one entry, at the top, as typed now";
    // An empty text is not entered and leaves the list as it was.
    PutFirstInHistory(history, u"");
    EXPECT_EQ(history.size(), 2u);
    WriteSearchHistory(u"HistSearchQuickText", history);
    // The hives are closed between the write and Dump, which looks at the stored values rather
    // than at the list in memory.
    win32::CloseRegistryHives();
    bool found = false;
    for (const optionstest::Stored& value : Dump(kProduct))
        if (value.name == "HistSearchQuickText")
        {
            found = true;
            EXPECT_EQ(value.type, 3); // REG_BINARY
            // Each entry is stored as two-byte UTF-16 units, low byte first, with its own ending
            // zero, and one more zero unit ends the list. "Cat" and "dog" take 8 bytes each and
            // the end 2, which makes 18.
            EXPECT_EQ(value.hex, "430061007400000064006F00670000000000");
        }
    // Without this flag a value that was never stored would pass unnoticed, as the loop would
    // simply find nothing to compare.
    EXPECT_TRUE(found);
    EXPECT_EQ(ReadSearchHistory(u"HistSearchQuickText"), history);
    // The 101st distinct text pushes the oldest out.
    std::vector<std::u16string> many;
    // Puts in "text 0" to "text 100", each at the top, so "text 0" is the oldest and the one that
    // must be missing later.
    for (int i = 0; i < 101; ++i)
        PutFirstInHistory(many, u"text " + win32::Utf8ToUtf16(std::to_string(i)));
    WriteSearchHistory(u"HistSearchFileName", many);
    // The limit is checked on what comes back from storage, so it holds for the whole way through
    // putting, writing and reading.
    const std::vector<std::u16string> kept = ReadSearchHistory(u"HistSearchFileName");
    ASSERT_EQ(kept.size(), kSearchHistoryLimit);
    EXPECT_EQ(kept.front(), u"text 100");
    EXPECT_EQ(kept.back(), u"text 1");
    // A name with nothing stored reads as an empty list, so a first run needs no special case.
    EXPECT_TRUE(ReadSearchHistory(u"HistNeverWritten").empty());
}

TEST_F(SearchParts, theBasicListsKeepOneRowPerCategoryByItsWholeIdAndPerFolder)
{
    CBasicSearchLists lists;
    SearchUpdatedUT empty;
    EXPECT_FALSE(lists.BuildSearch(kBasicCategoryEntry | kBasicFolderEntry, empty)) << "no rows: 1339 follows";
    // Two categories whose ids share their low 32 bits are two rows.
    const CCategory coast(CString(u"Coast"), 0, 0x100000005LL, 0), hills(CString(u"Hills"), 0, 0x200000005LL, 0);
    // AddCategory returns the new row's index, or -1 when the category is already listed. The
    // second argument decides whether a refusal also shows the message.
    EXPECT_EQ(lists.AddCategory(coast, true, nullptr), 0);
    EXPECT_EQ(lists.AddCategory(hills, true, nullptr), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(lists.AddCategory(coast, true, nullptr), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Text(CBasicSearchLists::kTextAlreadyListed));
    EXPECT_EQ(lists.AddCategory(coast, false, nullptr), -1);
    EXPECT_EQ(asked.size(), 1u) << "no message when filling";

    // The folder is created on disk before the data manager is asked for its entry, which must not
    // come back null.
    std::filesystem::create_directories(dir + "/photos");
    CDataManager data(u"", 0);
    data.Initialize();
    const DirEntryRefCountPtr photos = data.GetDirEntry(win32::Utf8ToUtf16(dir + "/photos").c_str());
    ASSERT_FALSE(photos.IsNull());
    EXPECT_EQ(lists.AddFolder(photos, true, nullptr), 0);
    // The same path looked up again counts as the same folder: it is refused, and the second
    // message box brings the count to 2.
    EXPECT_EQ(lists.AddFolder(data.GetDirEntry(win32::Utf8ToUtf16(dir + "/photos").c_str()), true, nullptr), -1);
    EXPECT_EQ(asked.size(), 2u);

    // The option bits trade places: the folder entry sends 0x1, the category entry 0x2.
    const struct
    {
        uint32_t flags;
        WORD bits;
    } cases[] = {{kBasicCategoryEntry, 0x2}, {kBasicFolderEntry, 0x1}, {kBasicFastSearch, 0}};
    for (const auto& c : cases)
    {
        SearchUpdatedUT request;
        // The rows are sent whatever the flags say. Even the fast search with no bits carries both
        // categories and the folder, as the flags only change optionBits.
        EXPECT_TRUE(lists.BuildSearch(c.flags, request));
        EXPECT_EQ(request.optionBits, c.bits);
        ASSERT_EQ(request.categories.size(), 2u);
        // The row's whole id must arrive. Its low 32 bits alone are 5, which would be the same as
        // the other category's.
        EXPECT_EQ(request.categories[1].GetID(), 0x200000005LL);
        EXPECT_EQ(request.folders.GetCount(), 1);
    }
    lists.RemoveCategory(0);
    // Removing row 0 moved the other category up to index 0, so the one added again lands at index
    // 1.
    EXPECT_EQ(lists.AddCategory(coast, true, nullptr), 1) << "listed again once removed";
}

TEST_F(SearchParts, theAdvancedCriteriaKeepOneRowPerFieldAndSendTheirPhrasesLastFirst)
{
    // Two fields whose query ids share their low 16 bits are two criteria.
    const auto rating = Field(21, 0, 0x10005, 0);
    const auto caption = Field(5, 5, 0x20005, 0);
    const auto keywords = Field(60, 9, 0x30007, 0);
    CAdvancedSearchCriteria criteria;
    EXPECT_EQ(criteria.Add(nullptr, rating.get(), true, nullptr), 0);
    EXPECT_EQ(criteria.Add(nullptr, caption.get(), true, nullptr), 1);
    EXPECT_EQ(criteria.Add(nullptr, keywords.get(), true, nullptr), 2);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(criteria.Add(nullptr, caption.get(), true, nullptr), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Text(CAdvancedSearchCriteria::kTextAlreadyListed));
    // These unchecked casts rely on data type 0 making an integer criterion and data type 9 a list
    // criterion. If the types given to Field change, the casts must change too.
    static_cast<CIntSearchProperty*>(criteria.GetAt(0))->low = 4;
    static_cast<CListSearchProperty*>(criteria.GetAt(2))->items = {3};

    // The caption's text is empty: the question, then by the answer.
    const struct
    {
        int answer;
        bool runs;
        // The query ids in decimal, last criterion first: 0x30007 is 196615, 0x20005 is 131077 and
        // 0x10005 is 65541.
        std::vector<std::string> columns; // of the phrases sent
        size_t left;                      // criteria afterwards
    } cases[] = {
        {IDCANCEL, false, {}, 3},
        {IDYES, true, {"196615", "131077", "65541"}, 3},
        {IDNO, true, {"196615", "65541"}, 2},
    };
    // The cases share one criteria list, so their order matters. Cancel and Yes leave all three
    // criteria in place, but No removes the empty one for good and must come last.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        asked.clear();
        answer = c.answer;
        SearchUpdatedUT request;
        EXPECT_EQ(criteria.BuildQueryPhrases(request, nullptr), c.runs);
        std::vector<std::string> columns;
        for (const CDBQueryPhraseRec& phrase : request.phrases)
            columns.push_back(phrase.column);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(criteria.GetCount(), c.left);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], win32::Format(Text(CAdvancedSearchCriteria::kTextEmptyCriterion).c_str(), u"")) << "the question names the field";
    }
    // Saved and read back; two saved criteria of one field: the first wins.
    SavedSearch saved;
    criteria.WriteCriteria(saved);
    // The No answer above left two criteria, the rating and the keywords, and these are what is
    // saved.
    ASSERT_EQ(saved.criteria.size(), 2u);
    // A second criterion for tag 21 with the value 1 goes behind the saved one with the value 4,
    // so the value read back tells which of them was kept.
    auto second = std::make_unique<SavedUnsignedCriterion>(21, 5, kSavedUnsigned);
    second->values = {1};
    saved.criteria.push_back(std::move(second));
    CAdvancedSearchCriteria read;
    // Saved criteria know their field only by tag, and this callback turns the tag into the field,
    // or null for a tag it does not know.
    read.ReadCriteria(saved, nullptr, [&](int tag) -> const MetadataField* {
        return tag == 21 ? rating.get() : tag == 60 ? keywords.get() : nullptr;
    });
    // Three saved criteria become two rows, because the later one of tag 21 is dropped and not
    // merged.
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetAt(0)->GetOperator(), QPO_EQUALS);
    EXPECT_EQ(static_cast<CIntSearchProperty*>(read.GetAt(0))->low, 4);
}

TEST_F(SearchParts, theCalendarRangeKeepsOneDateCriterionAndMovesItsBoundsAndGoesAloneWhenAskedTo)
{
    const auto rating = Field(21, 0, 0x10005, 0);
    // Data type 4 makes a date criterion, as the cast below confirms. The caption's type 5 does
    // not, and so its range is refused later.
    const auto taken = Field(76, 4, 0x4004C, 0);
    const auto caption = Field(5, 5, 0x20005, 0);
    CAdvancedSearchCriteria criteria;
    // The rating takes index 0, so the calendar's criterion has to appear at index 1 and there is
    // another row that its removal must spare.
    ASSERT_EQ(criteria.Add(nullptr, rating.get(), false, nullptr), 0);
    // Taken twice: one criterion between the bounds given last.
    EXPECT_EQ(criteria.TakeCalendarRange(nullptr, taken.get(), COleDateTime(2012, 6, 1, 0, 0, 0),
                                         COleDateTime(2012, 6, 30, 23, 59, 59), nullptr),
              1);
    EXPECT_TRUE(criteria.HasChanges());
    EXPECT_EQ(criteria.TakeCalendarRange(nullptr, taken.get(), COleDateTime(2012, 6, 2, 0, 0, 0),
                                         COleDateTime(2012, 6, 2, 23, 59, 59), nullptr),
              1);
    ASSERT_EQ(criteria.GetCount(), 2u);
    // The pointer is used again after the next TakeCalendarRange, which works only because the
    // call changes the existing criterion and does not replace it.
    auto* date = dynamic_cast<CDateSearchProperty*>(criteria.GetAt(1));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetOperator(), QPO_BETWEEN);
    EXPECT_EQ(std::u16string(date->low.Format(u"%Y%m%d%H%M%S").GetString()), u"20120602000000");
    EXPECT_EQ(std::u16string(date->high.Format(u"%Y%m%d%H%M%S").GetString()), u"20120602235959");
    // An end before the start is put in order.
    criteria.TakeCalendarRange(nullptr, taken.get(), COleDateTime(2014, 4, 26, 0, 0, 0),
                               COleDateTime(2014, 4, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(std::u16string(date->high.Format(u"%Y%m%d%H%M%S").GetString()), u"20140426000000");
    // A field that takes no date criterion is refused.
    EXPECT_EQ(criteria.TakeCalendarRange(nullptr, caption.get(), COleDateTime(2012, 6, 2, 0, 0, 0),
                                         COleDateTime(2012, 6, 2, 23, 59, 59), nullptr),
              -1);
    // The refusal changed nothing: the rating and the date criterion are both still listed.
    EXPECT_EQ(criteria.GetCount(), 2u);
    // The calendar's criterion alone goes; again: nothing but the flags.
    criteria.RemoveCalendarCriterion();
    ASSERT_EQ(criteria.GetCount(), 1u);
    EXPECT_EQ(criteria.GetAt(0)->GetField(), rating.get());
    EXPECT_FALSE(criteria.HasChanges());
    // The flag is set by hand because the first removal already cleared it. Otherwise the second
    // call would have nothing to reset and the check below would prove little.
    criteria.SetEdited(true);
    criteria.RemoveCalendarCriterion();
    EXPECT_EQ(criteria.GetCount(), 1u);
    EXPECT_FALSE(criteria.HasChanges());

    // The date field added by hand first: the range goes into that criterion.
    CAdvancedSearchCriteria byHand;
    ASSERT_EQ(byHand.Add(nullptr, taken.get(), false, nullptr), 0);
    // Starts from another operator, so the QPO_BETWEEN found afterwards can only come from taking
    // the range.
    byHand.GetAt(0)->SetOperator(QPO_AT_MOST);
    EXPECT_EQ(byHand.TakeCalendarRange(nullptr, taken.get(), COleDateTime(2012, 6, 20, 0, 0, 0),
                                       COleDateTime(2012, 6, 20, 23, 59, 59), nullptr),
              0);
    ASSERT_EQ(byHand.GetCount(), 1u);
    EXPECT_EQ(byHand.GetAt(0)->GetOperator(), QPO_BETWEEN);
    // Its phrase: the date column between the two bounds.
    SearchUpdatedUT request;
    ASSERT_TRUE(byHand.BuildQueryPhrases(request, nullptr));
    ASSERT_EQ(request.phrases.size(), 1u);
    // The column is the query id in decimal, here 262220, and not the field's tag 76.
    EXPECT_EQ(request.phrases.front().column, std::to_string(0x4004C));
    EXPECT_EQ(request.phrases.front().oper, QPO_BETWEEN);
}
} // namespace search_parts_test
