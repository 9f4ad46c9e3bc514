// Placeholders "<Group:Field>" named and expanded into one file's values,
// and catalog information copied between files.
#include "Common/items/MetadataUtility.h"

#include "Common/foundation/TextConvert.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/Resource.h"
#include "RowCatalog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace metadata_utility_test {

namespace
{
constexpr int kCaption = 19;
constexpr int kNotes = 20;

class AMetadataUtility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm.Initialize();
        texts = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        handler = dm.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        entry = dm.GetDirEntry(W(scratch.File("sunset.jpg")).c_str());
        MetadataValue caption;
        ASSERT_TRUE(caption.SetString(handler->GetTagField(kCaption), u"Sunset"));
        entry->SetMetadataValue(kCaption, caption, 0, 0);
    }
    void TearDown() override
    {
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        if (texts)
            win::FreeResourceModule(texts);
    }
    std::string Placeholder(int tag)
    {
        CWideString text;
        CMetadataUtility::FormatFieldPlaceholder(text, handler, handler->GetTagGroup(tag), tag);
        return N(text);
    }
    std::string Expand(const std::string& text, const MetadataExpansion& how = {})
    {
        CWideString out(u"left over");
        CMetadataUtility::ExpandMetadataTags(handler, W(text).c_str(), out, entry, how);
        return N(out);
    }
    std::string Name(int tag)
    {
        CWideString name;
        handler->GetTagDisplayName(tag, name);
        return N(name);
    }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
    CMetadataHandler* handler = nullptr;
    DirEntryRefCountPtr entry;
};
} // namespace

TEST_F(AMetadataUtility, namesAFieldAsAPlaceholderOfItsDisplayNames)
{
    const std::string caption = Placeholder(kCaption);
    CWideString group;
    handler->GetGroupName(handler->GetTagGroup(kCaption), group);
    ASSERT_FALSE(Name(kCaption).empty());
    EXPECT_EQ(caption, "<" + N(group) + ":" + Name(kCaption) + ">");
    CWideString list;
    CMetadataUtility::FormatFieldList(list, handler, {handler->GetTagGroup(kCaption), handler->GetTagGroup(kNotes)},
                                      {kCaption, kNotes});
    EXPECT_EQ(N(list), caption + Placeholder(kNotes));
}

TEST_F(AMetadataUtility, expandsKnownPlaceholdersAndKeepsEverythingElse)
{
    const std::string caption = Placeholder(kCaption);
    struct Case
    {
        std::string text, expanded;
    };
    const Case cases[] = {
        {"Taken " + caption + " at dusk", "Taken Sunset at dusk"},
        {"<Nowhere:" + Name(kCaption) + ">", "<Nowhere:" + Name(kCaption) + ">"},
        {"a<>b", "a<>b"},
        {"a<b", "ab"},
        {"x>y", "xy"},
        {"<:Field>", "<:Field>"},
        {"<A:B:C>", "<A:B:C>"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

TEST_F(AMetadataUtility, putsTheLabelAndSuffixAroundEveryPiece)
{
    const std::string caption = Placeholder(kCaption);
    const std::string label = Name(kCaption);
    MetadataExpansion plain;
    plain.suffix = u"\n";
    MetadataExpansion labelled = plain;
    labelled.withLabels = true;
    EXPECT_EQ(Expand("Title " + caption, plain), "Title \nSunset\n");
    EXPECT_EQ(Expand("Title " + caption, labelled), "Title \n" + label + ":\nSunset\n");
    // A field the file has no value of: the label and the suffix, or only
    // the suffix.
    EXPECT_EQ(Expand(Placeholder(kNotes), labelled), Name(kNotes) + ":\n\n");
    EXPECT_EQ(Expand(Placeholder(kNotes), plain), "\n");
}

namespace
{
// A catalog that records the category changes of its entries.
class CategoryCatalog : public RowCatalog
{
public:
    BOOL SetEntryCategory(const DirEntryRefCountPtr& entry, INT64 categoryId, BOOL assign) override
    {
        const INT64 asset = entry.IsNull() ? 0 : entry->GetAsset()->GetAssetID();
        if (asset == 0)
            return FALSE;
        std::vector<INT64>& held = categories[asset];
        const auto found = std::find(held.begin(), held.end(), categoryId);
        changes.push_back((assign ? "+" : "-") + std::to_string(categoryId));
        if (assign && found == held.end())
            held.push_back(categoryId);
        else if (!assign && found != held.end())
            held.erase(found);
        else
            return FALSE;
        return TRUE;
    }
    std::vector<std::string> changes;
};
} // namespace

TEST(ACatalogInfoCopy, changesNoCategoryForTheSameSetInAnotherOrderAndReplacesAnyOther)
{
    struct Case
    {
        const char* name;
        std::vector<INT64> current; // the target's categories
        std::vector<INT64> record;  // the categories the information carries
        std::vector<std::string> changes;
        bool markedNewer;
    };
    const Case cases[] = {
        {"same set, another order", {3, 5, 9}, {9, 3, 5}, {}, false},
        {"one more", {3, 5}, {5, 3, 9}, {"-3", "-5", "+5", "+3", "+9"}, false},
        {"one other", {3, 5}, {3, 7}, {"-3", "-5", "+3", "+7"}, false},
        {"into none", {}, {4}, {"+4"}, false},
        {"out of all", {3}, {}, {"-3"}, true},
        {"none and none", {}, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        CategoryCatalog catalog;
        catalog.Initialize();
        const std::string name = "target.jpg";
        scratch.File(name);
        const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        catalog.categories[id] = c.current;
        DirEntryRefCountPtr target = catalog.GetDirEntry(W(scratch.Path(name)).c_str());
        ASSERT_FALSE(target.IsNull());
        ASSERT_EQ(target->GetAsset()->GetAssetID(1), id);
        CatalogInfo info;
        info.categories = c.record;
        ASSERT_TRUE(CMetadataUtility::SetCatalogInfo(target, info));
        EXPECT_EQ(catalog.changes, c.changes);
        std::vector<INT64> now = catalog.categories[id];
        std::vector<INT64> wanted = c.record;
        std::sort(now.begin(), now.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(now, wanted);
        bool newer = false;
        target->GetAsset()->GetCatalogNewer(newer, AccessCached);
        EXPECT_EQ(newer, c.markedNewer);
    }
    // Reading gives the categories the catalog lists.
    ScratchFolder scratch;
    CategoryCatalog catalog;
    catalog.Initialize();
    scratch.File("source.jpg");
    const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), "source.jpg");
    catalog.categories[id] = {8, 2};
    DirEntryRefCountPtr source = catalog.GetDirEntry(W(scratch.Path("source.jpg")).c_str());
    CatalogInfo info;
    ASSERT_TRUE(CMetadataUtility::GetCatalogInfo(source, info));
    std::sort(info.categories.begin(), info.categories.end());
    EXPECT_EQ(info.categories, (std::vector<INT64>{2, 8}));
}

} // namespace metadata_utility_test
