// Placeholders "<Group:Field>" named and expanded into one file's values,
// and catalog information copied between files.
#include "Common/items/MetadataUtility.h"

#include "Common/foundation/TextConvert.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/Resource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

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
