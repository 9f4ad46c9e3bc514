// The keyword owner on a catalog the test makes: typed text parsed as a
// table of cases (letter case makes new values, each value once, commas
// and semicolons, spaces trimmed, partial names), new values sorted in
// without regard to case, a rename refused while the text holds a
// separator, deletes, and value ids compared whole (an id that differs
// only above its low 32 bits names no value).
#include "ScratchFolder.h"
#include "TestCatalog.h"

#include "Common/items/DataManager.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace multi_value_owner_test
{
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

class TheKeywordOwner : public ::testing::Test
{
protected:
    static constexpr int kKeywords = 22;
    void SetUp() override
    {
        std::ofstream(folder.Path("a.jpg")) << "x";
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, {"a"}, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        owner.Reload(manager);
    }
    std::vector<std::string> Values()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < owner.GetCount(); ++i)
            texts.push_back(N(owner.GetValueText(i)));
        return texts;
    }
    // The assignment as "text" or "text*" (partial), in its order.
    std::vector<std::string> Named(const std::vector<AssignedMultiValue>& assignment)
    {
        std::vector<std::string> named;
        for (const AssignedMultiValue& a : assignment)
            for (int i = 0; i < owner.GetCount(); ++i)
                if (owner.GetValueId(i) == a.valueId)
                    named.push_back(N(owner.GetValueText(i)) + (a.partial ? "*" : ""));
        return named;
    }

    browsetest::ScratchFolder folder;
    browsetest::TestCatalogPtr catalog;
    CDataManager* manager = nullptr;
    CMultiValueOwner owner{kKeywords};
};

TEST_F(TheKeywordOwner, parsesTypedTextIntoAnAssignmentAddingWhatIsNew)
{
    const std::vector<std::u16string> partial = {u"sky"};
    struct Case
    {
        const char* what;
        std::u16string typed;
        const std::vector<std::u16string>* partialNames;
        std::vector<std::string> assignment;
        std::vector<std::string> values; // the owner's list afterwards
    } cases[] = {
        {"letter case makes two values", u"Sea, sea", nullptr, {"Sea", "sea"}, {"Sea", "sea"}},
        {"each value once, spaces trimmed", u"  sky;sky,, sky ;", nullptr, {"sky"}, {"Sea", "sea", "sky"}},
        {"separators only", u" ,; ,", nullptr, {}, {"Sea", "sea", "sky"}},
        {"a partial name", u"sea; sky", &partial, {"sea", "sky*"}, {"Sea", "sea", "sky"}},
        {"new values sorted in without case", u"beta, Alpha", nullptr, {"beta", "Alpha"},
         {"Alpha", "beta", "Sea", "sea", "sky"}},
        {"a space is part of a value", u"blue sky", nullptr, {"blue sky"},
         {"Alpha", "beta", "blue sky", "Sea", "sea", "sky"}},
    };
    for (const Case& c : cases)
    {
        std::vector<AssignedMultiValue> assignment;
        owner.ParseText(c.typed, c.partialNames, assignment, manager, u",;");
        EXPECT_EQ(Named(assignment), c.assignment) << c.what;
        EXPECT_EQ(Values(), c.values) << c.what;
    }
    // Another owner of the tag reads the same list from the catalog.
    CMultiValueOwner again(kKeywords);
    again.Reload(manager);
    EXPECT_EQ(again.GetCount(), owner.GetCount());
}

TEST_F(TheKeywordOwner, refusesARenameToATextTypedTextWouldSplit)
{
    const INT64 id = owner.AddValue(u"sea", manager);
    ASSERT_NE(id, 0);
    struct Case
    {
        std::u16string text;
        int result;
        std::string shown;
    } cases[] = {
        {u"sea, sky", CMultiValueOwner::kRefusedSeparator, "sea"},
        {u"sea;sky", CMultiValueOwner::kRefusedSeparator, "sea"},
        {u"ocean", 1, "ocean"},
        {u"deep ocean", 1, "deep ocean"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(owner.RenameValue(id, c.text, manager), c.result) << N(c.text);
        CMultiValueOwner fresh(kKeywords);
        fresh.Reload(manager);
        ASSERT_EQ(fresh.GetCount(), 1);
        EXPECT_EQ(N(fresh.GetValueText(0)), c.shown) << N(c.text);
        EXPECT_EQ(fresh.GetValueId(0), id);
    }
    EXPECT_EQ(owner.DeleteValue(id, manager), 1);
    EXPECT_EQ(owner.GetCount(), 0);
}

TEST_F(TheKeywordOwner, comparesValueIdsWhole)
{
    const INT64 id = owner.AddValue(u"sea", manager);
    ASSERT_NE(id, 0);
    const INT64 sameLowWord = id + (INT64(1) << 32);
    const std::vector<CMetaLookupItemRec> records =
        owner.BuildRecordsFor({{id, 0, 0}, {sameLowWord, 0, 0}});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].itemId, id);
    EXPECT_EQ(N(MetadataItemList::TextOf(records[0]).GetText()), "sea");
    // Not the value whose low word it shares: an empty record.
    EXPECT_EQ(records[1].itemId, 0);
    // No records for several entries with partial values, nor for none.
    CDirRefTable two;
    two.Add(manager->GetDirEntry(win32::Utf8ToUtf16(folder.Path("a.jpg")).c_str()));
    two.Add(manager->GetDirEntry(win32::Utf8ToUtf16(folder.Path("a.jpg")).c_str()));
    EXPECT_TRUE(owner.BuildRecords(two, TRUE, {{id, 0, 1}}).empty());
    EXPECT_TRUE(owner.BuildRecords(two, FALSE, {}).empty());
    EXPECT_EQ(owner.BuildRecords(two, FALSE, {{id, 0, 0}}).size(), 1u);
}
TEST_F(TheKeywordOwner, findsAValueUnusedOnlyWhenNoCataloguedFileCarriesItAskingForTheWholeId)
{
    const INT64 beach = owner.AddValue(u"beach", manager);
    const INT64 sea = owner.AddValue(u"sea", manager);
    ASSERT_NE(beach, 0);
    ASSERT_NE(sea, 0);
    CDirRefTable file;
    file.Add(manager->GetDirEntry(win32::Utf8ToUtf16(folder.Path("a.jpg")).c_str()));
    ASSERT_EQ(owner.ApplyToEntries(FALSE, file, {{beach, 0, 0}}, nullptr, manager), 1);
    struct Case
    {
        const char* what;
        CDataManager* dataManager;
        INT64 id;
        bool unused;
    } cases[] = {
        {"a value a file carries", manager, beach, false},
        {"a value no file carries", manager, sea, true},
        {"a value not yet in the catalog", manager, 0, true},
        {"an id sharing the carried value's low word", manager, beach + (INT64(1) << 32), true},
        {"no data manager", nullptr, sea, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(owner.IsValueUnused(c.dataManager, c.id), c.unused) << c.what;
    // The file's keywords cleared: beach is free again.
    ASSERT_EQ(owner.ApplyToEntries(FALSE, file, {}, nullptr, manager), 1);
    EXPECT_TRUE(owner.IsValueUnused(manager, beach));
}
} // namespace multi_value_owner_test
