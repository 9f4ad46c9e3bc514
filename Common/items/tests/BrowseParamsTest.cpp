// Browse and scan parameter records: defaults, the stored rotation switch,
// and who owns what in the copies.
#include "Platform/win32/WideString.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Registry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace browse_params_test {

namespace
{
// Every test runs on a registry of its own.
class FreshRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("LUMIO_REGISTRY_DIR");
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("LUMIO_REGISTRY_DIR", scratch.path.c_str(), 1);
        win32::CloseRegistryHives();
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        saved ? ::setenv("LUMIO_REGISTRY_DIR", saved->c_str(), 1) : ::unsetenv("LUMIO_REGISTRY_DIR");
    }
    void StoreExifRotate(DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"ExifRotate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ScratchFolder scratch;
    std::optional<std::string> saved;
};
} // namespace

TEST_F(FreshRegistry, scanParametersTakeTheStoredRotationSwitch)
{
    EXPECT_EQ(CScanParam().exifRotate, 1) << "no value stored";
    struct Case
    {
        DWORD stored;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {7, 1}};
    for (const auto& c : cases)
    {
        StoreExifRotate(c.stored);
        CScanParam p;
        EXPECT_EQ(p.exifRotate, c.expected) << c.stored;
        CScanThreadParam copy(p, nullptr);
        EXPECT_EQ(copy.exifRotate, c.expected);
    }
}

TEST(ABrowseRequest, startsWithItsDefaults)
{
    CBrowseParam p;
    EXPECT_EQ(p.view.sortTag, -1);
    EXPECT_EQ(p.view.groupTag, -1);
    EXPECT_EQ(p.keepShortcutImages, 1);
    EXPECT_EQ(p.recurse, 0);
    EXPECT_EQ(p.source, 0);
    FILETIME t{};
    CCalendarDateRange range;
    range.GetStart(t);
    EXPECT_EQ(t.dwLowDateTime | t.dwHighDateTime, 0u);
}

TEST(ABrowseRequest, leavesTheCallersElementsAliveAndTheThreadCopyOwnsItsOwn)
{
    CBrowseCategory category{42, u"Holiday"};
    CBrowsePhraseRec phrase{3, 1, u"sea"};
    CWideString keyword(u"boat");
    CBrowserThreadParam* copy = nullptr;
    {
        CBrowseParam request;
        request.categories.Add(&category);
        request.phrases.Add(&phrase);
        request.keywords.Add(&keyword);
        auto* search = new CSingleSearchParam; // the request owns its searches
        search->text = u"find me";
        search->keywords.Add(new CWideString(u"k"));
        request.searches.Add(search);
        request.view.columns.Add(new ColumnInfo(/*group=*/3, /*tag=*/8, /*fieldOrder=*/-1));
        request.view.filterTags.push_back(22);
        request.text = u"query";
        request.recurse = 1;
        request.keepShortcutImages = 0;
        CScanParam scan;
        scan.thumbWidth = 160;
        copy = new CBrowserThreadParam(nullptr, request, &scan);
    }
    // The caller's elements were not freed with its record.
    EXPECT_EQ(category.id, 42);
    EXPECT_EQ(N(phrase.value), "sea");
    EXPECT_EQ(N(keyword), "boat");
    ASSERT_EQ(copy->categories.GetCount(), 1);
    EXPECT_NE(copy->categories.GetAt(0), &category) << "the copy holds its own element";
    EXPECT_EQ(N(copy->categories.GetAt(0)->name), "Holiday");
    ASSERT_EQ(copy->searches.GetCount(), 1);
    EXPECT_EQ(N(copy->searches.GetAt(0)->text), "find me");
    EXPECT_EQ(copy->searches.GetAt(0)->keywords.GetCount(), 1);
    EXPECT_EQ(copy->view.columns.GetCount(), 1);
    int32_t tag = 0, group = 0;
    copy->view.columns.GetAt(0)->GetTag(tag);
    copy->view.columns.GetAt(0)->GetGroup(group);
    EXPECT_EQ(tag, 8);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(copy->view.filterTags.at(0), 22);
    EXPECT_EQ(N(copy->text), "query");
    EXPECT_EQ(copy->recurse, 1);
    EXPECT_EQ(copy->keepShortcutImages, 0);
    ASSERT_NE(copy->scanCopy, nullptr);
    EXPECT_EQ(copy->scanCopy->thumbWidth, 160);
    delete copy; // frees its copies (the address sanitiser build checks it)
}

TEST(ABrowseRequest, copiedWithAnEmptyViewKeepsBothTagsUnset)
{
    CBrowseParam request;
    CBrowserThreadParam copy(nullptr, request, nullptr);
    EXPECT_EQ(copy.view.sortTag, -1);
    EXPECT_EQ(copy.view.groupTag, -1);
    EXPECT_EQ(copy.scanCopy, nullptr);
    CBrowserThreadParam empty(nullptr, 2);
    EXPECT_EQ(empty.source, 2);
}

// ---- the criteria a catalog search takes from its request ------------------------------------

TEST(ACatalogSearchOfARequest, passesTheTextKeywordsAssetIdsAndArgumentsOnlyWhenItStreams)
{
    CBrowseParam request;
    request.text = CWideString(u"harbour");
    CWideString word(u"boat");
    request.keywords.Add(&word);
    INT64 asset = 42;
    request.assetIds.Add(&asset);
    request.queryArg1 = 7;
    request.queryArg2 = 9;
    request.queryValue = 76;
    request.queryFlags = 0x10;
    CBrowseCategory category{.id = 5, .name = CWideString(u"Trips")};
    request.categories.Add(&category);
    CBrowsePhraseRec phrase{.field = 21, .comparison = 6, .value = CWideString(u"3")};
    request.phrases.Add(&phrase);
    CCalendarDateRange range;
    range.SetStart(FILETIME{1, 2});
    range.SetEnd(FILETIME{3, 4});
    request.dateRanges.Add(&range);
    CBrowseActivityRec activity;
    activity.activity = 3;
    activity.from = FILETIME{5, 6};
    request.activities.Add(&activity);
    request.fullText = CWideString(u"all of it");
    request.textOption = 2;
    for (const bool streamed : {false, true})
    {
        CatalogSearch search;
        search.request = &request;
        search.streamed = streamed;
        FillCatalogSearchCriteria(search);
        const CatalogSearchCriteria& c = search.criteria;
        EXPECT_EQ(std::u16string(c.nameMask.GetText() ? c.nameMask.GetText() : u""), streamed ? u"harbour" : u"") << streamed;
        EXPECT_EQ(c.keywords.size(), streamed ? 1u : 0u) << streamed;
        EXPECT_EQ(c.assetIds, streamed ? std::vector<INT64>{42} : std::vector<INT64>{}) << streamed;
        EXPECT_EQ(c.keywordTextField, streamed ? 7 : 0) << streamed;
        EXPECT_EQ(c.keywordLookupField, streamed ? 9 : 0) << streamed;
        // The rest goes either way.
        EXPECT_EQ(c.categoryIds, std::vector<INT64>{5});
        EXPECT_EQ(c.dateFieldId, 76);
        EXPECT_EQ(c.flags, 0x10);
        ASSERT_EQ(c.conditions.size(), 1u);
        EXPECT_EQ(c.conditions[0].field, 21);
        EXPECT_EQ(c.conditions[0].comparison, 6);
        ASSERT_EQ(c.dateRanges.size(), 1u);
        EXPECT_EQ(c.dateRanges[0].start.dwLowDateTime, 1u);
        EXPECT_EQ(c.dateRanges[0].end.dwHighDateTime, 4u);
        ASSERT_EQ(c.activities.size(), 1u);
        EXPECT_EQ(c.activities[0].activity, 3);
        EXPECT_EQ(c.activities[0].from.dwHighDateTime, 6u);
        EXPECT_EQ(std::u16string(c.fullText.GetText()), u"all of it");
        EXPECT_EQ(c.textOption, 2);
    }
    // A single search of a multi-search brings its own criteria: its words
    // looked for in its first field (the text field) and in its value (the
    // list field), the low 32 bits of each, as a search's query arguments;
    // its fields are no asset ids.
    CSingleSearchParam single;
    single.text = CWideString(u"pier");
    single.flags = 0x2;
    single.value = INT64(18) | (INT64(1) << 32);
    single.keywords.Add(new CWideString(u"dawn"));
    single.assetIds.Add(new INT64(INT64(0x13) | (INT64(1) << 32)));
    single.assetIds.Add(new INT64(0x14));
    CatalogSearch search;
    search.request = &request;
    search.single = &single;
    FillCatalogSearchCriteria(search);
    EXPECT_EQ(std::u16string(search.criteria.nameMask.GetText()), u"pier");
    EXPECT_EQ(search.criteria.flags, 0x2);
    ASSERT_EQ(search.criteria.keywords.size(), 1u);
    EXPECT_EQ(std::u16string(search.criteria.keywords[0].GetText()), u"dawn");
    EXPECT_EQ(search.criteria.keywordTextField, 0x13);
    EXPECT_EQ(search.criteria.keywordLookupField, 18);
    EXPECT_TRUE(search.criteria.assetIds.empty());
    EXPECT_EQ(search.criteria.dateFieldId, 0);
    EXPECT_TRUE(search.criteria.categoryIds.empty()) << "not the request's";
}

} // namespace browse_params_test
