// Saved searches made into search requests again over a real catalog's
// category tree: category paths found again (letter case and runs of
// separators), a search whose categories and folders are all gone left
// out, one valid folder keeping it, and the criteria sending what the
// advanced search sends (the rating's "below 4" as 1 to 3, a real range).
#include "Products/Lumio/browse/search/SavedSearchRun.h"

#include "Common/items/BrowseParams.h"
#include "Products/Lumio/browse/search/SavedSearchFolder.h"

#include "Common/catalog/Category.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/tests/TestCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace saved_search_run_test
{
// A field with nothing set but its tag, data type and the low half of its query id. The tests here
// pass the same number twice, once as tag and once in hex: 21 is 0x15, 41 is 0x29 and 19 is 0x13.
std::unique_ptr<MetadataField> Field(int tag, int dataType, DWORD queryLow)
{
    auto field = std::make_unique<MetadataField>(tag, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    field->SetDataType(dataType);
    field->SetQueryId(queryLow, 0);
    return field;
}

// Gives each test a catalog with one photo folder and the category Places\Coast, and the category
// tree built from it. The tests only read the tree; the saved searches they need are made in their
// own bodies.
class SavedSearchRun : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        // The folder has to be on disk before the catalog is made over it. It is also the one
        // valid folder of the scope cases further down.
        std::filesystem::create_directories(dir + "/photos");
        std::string error;
        catalog = browsetest::MakeTestCatalog(dir + "/photos", {"sea"}, error);
        ASSERT_TRUE(catalog) << error;
        // Made before the tree is built, so that the tree holds it. Its path is Places\Coast,
        // although only the last part is named here.
        coast = browsetest::MakeTestCategory(*catalog, u"Coast");
        ASSERT_GT(coast, 0);
        tree = CCategoryTree::Build(browsetest::GetTestCatalogManager(*catalog));
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override
    {
        // The tree goes before the catalog whose category manager it was built from, the reverse
        // of the order in SetUp.
        tree.reset();
        catalog.reset();
        OptionsTest::TearDown();
    }
    browsetest::TestCatalogPtr catalog;
    INT64 coast = 0;
    std::unique_ptr<CCategoryTree> tree;
};

TEST_F(SavedSearchRun, findsCategoriesByTheirPathsAndLeavesOutSearchesWhoseScopeIsGone)
{
    // Case, doubled separators and separators at either end make no difference to a path. One that
    // is empty or made of separators alone names no category.
    const struct
    {
        const char16_t* path;
        INT64 found; // 0: none
    } paths[] = {{u"Places\\Coast", coast},
                 {u"places\\\\COAST", coast},
                 {u"\\Places\\Coast\\", coast},
                 {u"Places\\Old name", 0},
                 {u"", 0},
                 {u"\\\\", 0}};
    for (const auto& p : paths)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(p.path));
        const CCategory* category = FindCategoryByPath(*tree, p.path);
        // No category counts as id 0. That cannot pass for the real one, because SetUp has
        // asserted that its id is above 0.
        EXPECT_EQ(category ? category->GetID() : 0, p.found);
    }

    CDataManager data(u"", 0);
    data.Initialize();
    // The context has no field lookup, which will do here because none of these saved searches
    // carries a criterion.
    const SavedSearchRunContext context{.categories = tree.get(), .data = &data};
    struct Case
    {
        const char* name;
        std::vector<std::u16string> categories, folders;
        // What ToSearchRequest must return. The two counts after it are compared only for a search
        // that is kept.
        bool kept;
        size_t categoriesSent, foldersSent;
    };
    const std::u16string photos = win32::Utf8ToUtf16(dir + "/photos");
    // With scope 1 a search needs at least one category or folder that can still be found. Entries
    // that are gone are dropped one by one, so the second case sends 0 categories and 1 folder and
    // still runs.
    const Case cases[] = {
        {"a two-level path whose lower category has another name now", {u"Places\\Old name"}, {}, false, 0, 0},
        {"the same with one valid folder", {u"Places\\Old name"}, {photos}, true, 0, 1},
        {"a folder gone", {}, {photos + u"/gone"}, false, 0, 0},
        {"the category found", {u"Places\\Coast"}, {}, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SavedSearch saved;
        saved.scope = 1;
        // These two bits come out as kSubCategories and kSubFolders in the request, both of them
        // even when only a folder or only a category is sent.
        saved.basicOptions = kBasicCategoryEntry | kBasicFolderEntry;
        saved.categories = c.categories;
        saved.folders = c.folders;
        SearchUpdatedUT request;
        EXPECT_EQ(ToSearchRequest(saved, context, request), c.kept);
        if (!c.kept)
            continue;
        EXPECT_EQ(request.categories.size(), c.categoriesSent);
        EXPECT_EQ(size_t(request.folders.GetCount()), c.foldersSent);
        EXPECT_EQ(request.optionBits, SearchUpdatedUT::kSubCategories | SearchUpdatedUT::kSubFolders);
    }
    // Scope 0: anywhere, whatever it lists.
    SavedSearch anywhere;
    // The same lost category that refuses a search of scope 1 does no harm here, since the scope
    // is left at its default.
    anywhere.categories = {u"Places\\Old name"};
    anywhere.words = {u"sea"};
    anywhere.quickFlags = kQuickNames;
    SearchUpdatedUT request;
    EXPECT_TRUE(ToSearchRequest(anywhere, context, request));
    // The whole value is compared, so a stray bit for subcategories or subfolders would fail the
    // test as well.
    EXPECT_EQ(request.optionBits, SearchUpdatedUT::kNotRestricted | SearchUpdatedUT::kWordsInNames);
    EXPECT_EQ(request.words, std::vector<std::u16string>{u"sea"});
}

// Follows saved criteria through the field lookup to phrases. The scope stays at 0, so the context
// can do without a tree and a data manager.
TEST_F(SavedSearchRun, sendsTheCriteriaAsTheAdvancedSearchDoesAndPassesOverFieldsGone)
{
    const auto rating = Field(21, 0, 0x15);
    const auto exposure = Field(41, 2, 0x29);
    // Null for an unknown tag is how the lookup says that a field is gone. The lambda refers to
    // the two fields above, which therefore have to outlive the context.
    const SavedSearchRunContext context{.fieldOf = [&](int tag) -> const MetadataField* {
        return tag == 21 ? rating.get() : tag == 41 ? exposure.get() : nullptr;
    }};
    SavedSearch saved;
    auto below = std::make_unique<SavedUnsignedCriterion>(21, QPO_LESS, kSavedUnsigned);
    // Below 4 on the rating field must not bring in unrated items, whose value is 0. So the phrase
    // goes out as a range from 1 to 4 - 1, that is 1|3, and its operator changes from less to
    // between.
    below->values = {4};
    saved.criteria.push_back(std::move(below));
    auto range = std::make_unique<SavedRealCriterion>(41, QPO_BETWEEN, kSavedReal);
    range->values = {1.5, 2.25};
    saved.criteria.push_back(std::move(range));
    // No field has tag 99. The criterion is passed over and the search still runs, which leaves
    // two phrases out of three.
    auto gone = std::make_unique<SavedUnsignedCriterion>(99, QPO_EQUALS, kSavedUnsigned);
    gone->values = {1};
    saved.criteria.push_back(std::move(gone));
    SearchUpdatedUT request;
    ASSERT_TRUE(ToSearchRequest(saved, context, request));
    ASSERT_EQ(request.phrases.size(), 2u);
    // Shows the separator as a bar so that the expected texts can be read. It works on a copy and
    // leaves the phrase as it was.
    const auto values = [](const CDBQueryPhraseRec& p) {
        std::u16string v = p.values.GetString();
        for (char16_t& c : v)
            if (c == kPhraseValueSeparator)
                c = u'|';
        return v;
    };
    EXPECT_EQ(request.phrases[0].column, "21");
    EXPECT_EQ(request.phrases[0].oper, QPO_BETWEEN);
    EXPECT_EQ(values(request.phrases[0]), u"1|3");
    EXPECT_EQ(request.phrases[1].column, "41");
    EXPECT_EQ(values(request.phrases[1]), u"1.500000|2.250000");
}

// The category tree's marks with saved searches: the tree's own categories
// first (required, with the tree's options), then each saved search that
// loads and still has a scope, required by the tree's switch; without
// categories marked, the ratings and the tagged item go into every saved
// search; a name that cannot be loaded or whose scope is gone is left out;
// no names, no searches.
TEST_F(SavedSearchRun, makesOneSearchForTheTreesCategoriesAndOnePerSavedSearchThatCanRun)
{
    const auto rating = Field(21, 0, 0x15);
    const auto caption = Field(19, 0, 0x13);
    // Runs the whole way: searches are saved to files, picked by name in a tree selection and
    // turned into search parameters, whose order, flags and contents are then compared.
    CDataManager data(u"", 0);
    data.Initialize();
    const SavedSearchRunContext context{
        .categories = tree.get(),
        .data = &data,
        .fieldOf = [&](int tag) -> const MetadataField* { return tag == 21 ? rating.get() : nullptr; },
        .ids = {.group19 = caption->GetQueryId()}};
    const CSavedSearchFolder folder(SavedSearchFolderOptions{.folder = win32::Utf8ToUtf16(dir + "/searches")});
    SavedSearch words;
    words.words = {u"sea", u"dune"};
    words.quickFlags = kQuickGroup19;
    ASSERT_TRUE(folder.Save(u"Sea words", words));
    SavedSearch coastOnly;
    coastOnly.scope = 1;
    coastOnly.categories = {u"Places\\Coast"};
    ASSERT_TRUE(folder.Save(u"On the coast", coastOnly));
    // Saving does not check the scope, so this one is stored like the others. It drops out only
    // when the searches are built.
    SavedSearch gone;
    gone.scope = 1;
    gone.categories = {u"Places\\Old name"};
    ASSERT_TRUE(folder.Save(u"Renamed away", gone));
    const CCategory* found = FindCategoryByPath(*tree, u"Places\\Coast");
    ASSERT_NE(found, nullptr);
    const CCategory coastCategory = *found;

    // One search as it should come out, in output order. The tree's own categories give 1 for
    // required; a saved search gives 1 or 0 by savedSearchesMatchAll.
    struct Expected
    {
        int required;
        WORD flags;
        size_t categories, words, phrases;
    };
    struct Case
    {
        const char* what;
        TreeSearchSelection selection;
        std::vector<Expected> searches;
    };
    const WORD anywhere = SearchUpdatedUT::kNotRestricted | SearchUpdatedUT::kLeaveOutFolderEntries;
    const WORD kept = SearchUpdatedUT::kLeaveOutFolderEntries;
    // In the second case the tree's search comes first and the saved ones follow in the order of
    // their names. In the third no category is marked, so the tagged flag and one rating phrase
    // are added to both saved searches. In the last, three names give a single search and the two
    // that fail leave no gap.
    const Case cases[] = {
        {"no saved search marked", {.categories = {coastCategory}}, {}},
        {"a category (the categories all to match) and two saved searches, any of them",
         {.names = {u"Sea words", u"On the coast"}, .categories = {coastCategory}, .matchAll = true},
         {{1, WORD(kept | SearchUpdatedUT::kMatchAllCategories), 1, 0, 0},
          {0, WORD(anywhere | SearchUpdatedUT::kWordFields), 0, 2, 0},
          {0, kept, 1, 0, 0}}},
        {"two saved searches, all of them, with ratings and the tagged item",
         {.names = {u"Sea words", u"On the coast"}, .ratings = {4, 5}, .tagged = true, .savedSearchesMatchAll = true},
         {{1, WORD(anywhere | SearchUpdatedUT::kWordFields | SearchUpdatedUT::kTagged), 0, 2, 1},
          {1, WORD(kept | SearchUpdatedUT::kTagged), 1, 0, 1}}},
        {"a search whose category is gone and a name never saved",
         {.names = {u"Renamed away", u"Never saved", u"Sea words"}},
         {{0, WORD(anywhere | SearchUpdatedUT::kWordFields), 0, 2, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordTable<CSingleSearchParam> out(true);
        BuildSearchParams(folder, c.selection, context, out);
        // Has to stop the case on a mismatch, because the loop below uses the expected count to
        // index the output.
        ASSERT_EQ(size_t(out.GetCount()), c.searches.size());
        for (size_t i = 0; i < c.searches.size(); ++i)
        {
            SCOPED_TRACE(i);
            const CSingleSearchParam& got = *out.GetAt(int(i));
            const Expected& want = c.searches[i];
            EXPECT_EQ(got.required, want.required);
            EXPECT_EQ(got.flags, want.flags);
            EXPECT_EQ(size_t(got.categories.GetCount()), want.categories);
            EXPECT_EQ(size_t(got.keywords.GetCount()), want.words);
            ASSERT_EQ(size_t(got.phrases.GetCount()), want.phrases);
            if (want.categories)
            {
                EXPECT_EQ(got.categories.GetAt(0)->id, coast);
            }
            if (want.words)
            {
                // The words' field: the caption's (its whole id), looked for in the text field.
                ASSERT_EQ(got.assetIds.GetCount(), 1);
                EXPECT_EQ(*got.assetIds.GetAt(0), caption->GetQueryId());
            }
            if (want.phrases)
            {
                // The ratings: field 21 "in list", its values apart by the catalog's separator.
                const CBrowsePhraseRec& phrase = *got.phrases.GetAt(0);
                EXPECT_EQ(phrase.field, 0x15);
                // 8 is the number of the "one of" operator, so ratings 4 and 5 travel as one
                // phrase with two values and not as two phrases.
                EXPECT_EQ(phrase.comparison, 8);
                EXPECT_EQ(std::u16string(phrase.value.GetText()), std::u16string(u"4") + kPhraseValueSeparator + u"5");
            }
        }
    }
}
} // namespace saved_search_run_test
