// Metadata assigned before an import: the keywords merged into the file's
// own, the file's fields written as exiftool reads them, the catalog's own
// fields (17 to 38) kept out of the file and put into the record, and the
// object's own bookkeeping (replace in place, copies appended).

#include "AcquireFixture.h"

#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Common/items/AssetRecord.h"
#include "Common/metadata/MetadataHandler.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"

namespace acquiretest
{
namespace
{
// The field number comes from the import code's own constant, so these tests follow it if the
// merged field changes.
constexpr int kKeywords = CImportFileMetadata::kMergedListField;
constexpr int kCaption = 19; // the catalog's caption
constexpr int kAuthor = 17;  // the catalog's author

class ImportMetadata : public AcquireTest
{
protected:
    CMetadataHandler* Handler() { return catalog->GetMetadataHandler(); }
    // Builds a list value for the keywords field. Each word serves as both key and value of its
    // item. A failed SetList is recorded as a test failure, but the value is still returned and
    // the test runs on.
    MetadataValue Keywords(std::initializer_list<const char*> words)
    {
        MetadataItemList list;
        for (const char* word : words)
        {
            CMetaLookupItemRec item;
            item.key = word;
            item.value = CWideString(W(word).c_str());
            list.items.push_back(item);
        }
        MetadataValue value;
        EXPECT_TRUE(value.SetList(Handler()->GetTagField(kKeywords), list));
        return value;
    }
    // Builds a text value for one field. The field number is added to the failure message because
    // several fields pass through here.
    MetadataValue Text(int field, const char16_t* text)
    {
        MetadataValue value;
        EXPECT_TRUE(value.SetString(Handler()->GetTagField(field), text)) << field;
        return value;
    }
    // exiftool's keywords of the imported file, as one text.
    std::string KeywordsOf(const std::string& file)
    {
        return Capture("exiftool -s -s -s -sep ',' -IPTC:Keywords " + Quote(file));
    }
};

TEST_F(ImportMetadata, mergesKeywordsIntoTheFilesOwnAndKeepsCatalogFieldsOutOfTheFile)
{
    const std::string source = MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    // The file starts with A and B, so the assigned B and E overlap it in one word and the merge
    // has a duplicate to drop. The option -overwrite_original keeps exiftool from leaving a second
    // copy of the picture in the card folder.
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -IPTC:Keywords=A -IPTC:Keywords=B " + Quote(source)).c_str()),
              0);
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0002.JPG"));
    // The card is filled before NewImport, because the file list is expected to hold both pictures
    // straight afterwards.
    auto info = NewImport(Card());
    CImportFLController& list = *info->GetFileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    // Both objects get the same values, so the two results can differ only through what each file
    // already held.
    for (int i = 0; i < 2; ++i)
    {
        CImportFileMetadata* object = list.GetItemMetadata(i);
        ASSERT_NE(object, nullptr);
        object->SetValue(Keywords({"B", "E"}));
        object->SetValue(Text(kCaption, u"Harbour at dusk"));
    }
    ImportAll(*info);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    EXPECT_EQ(KeywordsOf(Library() + "/IMG_0001.JPG"), "A,B,E\n") << "the file's own first, then the new";
    EXPECT_EQ(KeywordsOf(Library() + "/IMG_0002.JPG"), "B,E\n") << "exactly the assigned";
    // Three possible homes of a caption are asked for at once. With -s -s -s exiftool prints bare
    // values and nothing for an absent tag, so empty output means that none of the three was
    // written.
    EXPECT_EQ(Capture("exiftool -s -s -s -Caption-Abstract -ImageDescription -XMP:Description " +
                      Quote(Library() + "/IMG_0001.JPG")),
              "")
        << "a catalog field stays out of the file";
    const DirEntryRefCountPtr entry = catalog->GetDirEntry(W(Library() + "/IMG_0001.JPG").c_str());
    ASSERT_FALSE(entry.IsNull());
    CWideString caption;
    ASSERT_TRUE(entry->GetCaption(caption, AccessReload));
    EXPECT_EQ(N(caption.GetText()), "Harbour at dusk") << "it is in the catalog record";
}

// A camera raw is never written: its assigned keywords go into the XMP
// companion beside it, where exiftool reads them, and the raw stays as it was.
TEST_F(ImportMetadata, writesARawsKeywordsIntoItsCompanion)
{
    PutOnCard(kCameraRaw, "DCIM/100CANON/IMG_5952.CR2");
    auto info = NewImport(Card());
    CImportFLController& list = *info->GetFileList();
    ASSERT_EQ(list.GetItemCount(), 1);
    CImportFileMetadata* object = list.GetItemMetadata(0);
    ASSERT_NE(object, nullptr);
    object->SetValue(Keywords({"Harbour", "Dusk"}));
    ImportAll(*info);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    // kCameraRaw is the sample the card file was copied from, so this compares the imported raw
    // with its source byte for byte.
    EXPECT_EQ(Bytes(Library() + "/IMG_5952.CR2"), Bytes(kCameraRaw)) << "the raw is never written";
    const std::string companion = Library() + "/IMG_5952.xmp";
    ASSERT_TRUE(fs::exists(companion)) << "no companion beside the raw";
    EXPECT_EQ(Capture("exiftool -s -s -s -sep ',' -XMP:Subject " + Quote(companion)), "Harbour,Dusk\n");
}

// An object with categories and no values still assigns them and commits
// the record.
TEST_F(ImportMetadata, assignsItsCategoriesToTheCataloguedFile)
{
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    // The root comes first: this call fills top, which both categories below are added with.
    ASSERT_TRUE(Access()->AddCategoryRoot(&root, &top, /*createTop=*/1));
    INT64 flowers = 0, harbours = 0;
    ASSERT_TRUE(Access()->AddCategory(top, root.CAT_ROOTID, u"Flowers", flowers));
    ASSERT_TRUE(Access()->AddCategory(top, root.CAT_ROOTID, u"Harbours", harbours));
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0002.JPG"));
    auto info = NewImport(Card());
    // Only the first object gets categories, and neither gets a value. The second file is the
    // control.
    info->GetFileList()->GetItemMetadata(0)->SetCategories({flowers, harbours});
    ImportAll(*info);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    const DirEntryRefCountPtr first = catalog->GetDirEntry(W(Library() + "/IMG_0001.JPG").c_str());
    const DirEntryRefCountPtr second = catalog->GetDirEntry(W(Library() + "/IMG_0002.JPG").c_str());
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    const INT64 asset = first->GetAssetID(/*mode=*/1);
    // Without a real asset id the comparison below would prove nothing.
    ASSERT_GT(asset, 0);
    for (const INT64 category : {flowers, harbours})
    {
        // The join list is read afresh for each category. Comparing the whole list with one id
        // rules out both a join for the second file and a repeated join for the first.
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        ASSERT_TRUE(Access()->GetCategoryAssetJoinList(category, /*includeSubtree=*/0, &joins));
        std::vector<INT64> assets;
        for (CDBJoinCategoryAssetRec* join = joins.GetFirst(); join; join = joins.GetNext())
            assets.push_back(join->ASSET_ID);
        EXPECT_EQ(assets, std::vector<INT64>{asset}) << "only the first file is in category " << category;
    }
}

TEST_F(ImportMetadata, replacesAValueInPlaceAndAppendsCopiesAfterItsOwn)
{
    // No import runs here. The objects are built directly on the info, so what is checked is their
    // own bookkeeping in memory.
    CImportInfo info(&host, W(Card()));
    CImportFileMetadata object(&info);
    object.SetValue(Text(kAuthor, u"Ann"));
    object.SetValue(Text(kAuthor, u"Bea"));
    ASSERT_EQ(object.GetValues().size(), 1u) << "replaced in place";
    CWideString text;
    object.GetValues()[0]->GetString(text);
    EXPECT_EQ(N(text.GetText()), "Bea");
    object.RemoveField(kCaption);
    EXPECT_EQ(object.GetValues().size(), 1u) << "an absent field changes nothing";
    CImportFileMetadata other(&info);
    other.SetValue(Text(kAuthor, u"Cy"));
    other.SetCategories({7, 9});
    // CopyFrom does not replace by field as SetValue does: Bea stays at index 0 and Cy is added at
    // index 1. FindField then returns the first match, 0.
    object.CopyFrom(other);
    ASSERT_EQ(object.GetValues().size(), 2u) << "two values of field 17";
    EXPECT_EQ(object.FindField(kAuthor), 0) << "the older one is found";
    std::vector<INT64> categories;
    object.GetCategories(categories);
    EXPECT_EQ(categories, (std::vector<INT64>{7, 9}));
    // Setting the same categories again must replace them; appending would give 7, 9, 7, 9.
    // GetCategories also has to replace what the vector already holds, since it is passed in
    // filled.
    object.SetCategories(categories);
    object.GetCategories(categories);
    EXPECT_EQ(categories, (std::vector<INT64>{7, 9}));
}
} // namespace
} // namespace acquiretest
