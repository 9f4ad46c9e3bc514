// An asset's typed field values (the keywords and the fields above 48)
// against a catalog that records its calls: the kind gate, what each access
// mode reads from the map, the catalog or the file (a file exiftool wrote),
// the values of every data type kept and given back, the keyword list's
// change mark, read-only media fields and lookup lists.
#include "Common/imaging/DIBFactory.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "Common/metadata/tests/MetadataTestSupport.h"
#include "RowCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace asset_field_value_test {

namespace
{
enum : int
{
    kKeywords = 22,
    kMake = 54, // EXIF, text
    kIsoSpeed = 73,
    kFNumber = 70, // rational
    kMediaField = 160,
    kIptcCity = 366, // IPTC 2:90
};

class AnAssetsFieldValues : public ::testing::Test
{
protected:
    AnAssetsFieldValues()
    {
        CreateDIBFactory();
        LoadStandardPlugIns();
        catalog.Initialize();
        handler = catalog.GetMetadataHandler();
    }

    const MetadataField* Field(int id) const { return handler->GetTagField(id); }
    INT64 QueryId(int id) const { return Field(id) ? Field(id)->GetQueryId() : 0; }

    // A picture of the given name that ImageMagick made and the catalog
    // holds a row of (with the given EXIF-scanned state); exifArgs are
    // written into it by exiftool first.
    DirEntryRefCountPtr Picture(const std::string& name, BYTE exifScanned, const std::string& exifArgs = "")
    {
        const std::string file = scratch.Path(name);
        EXPECT_EQ(Shell("convert -size 16x12 xc:teal " + Quote(file)), 0);
        if (!exifArgs.empty())
        {
            EXPECT_EQ(Shell("exiftool -q -overwrite_original " + exifArgs + " " + Quote(file)), 0);
        }
        const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        catalog.Row(id).hasExifScan = exifScanned;
        DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
        e->GetAsset()->GetAssetID(1);
        catalog.ClearCalls();
        return e;
    }
    // Stores a value in the catalog's row of the picture, as read before.
    void Stored(const DirEntryRefCountPtr& e, int field, const CEntryFieldValue& value)
    {
        CEntryAssetRec& row = catalog.Row(e->GetAsset()->GetAssetID());
        if (!row.fieldValues)
            row.fieldValues = std::make_unique<CEntryFieldValueMap>();
        (*row.fieldValues)[QueryId(field)] = value;
    }
    static CEntryFieldValue Text(const char16_t* text)
    {
        CEntryFieldValue v;
        v.typeCode = CEntryFieldValue::TypeMemo;
        v.status = CEntryFieldValue::StatusRead;
        v.hasValue = true;
        v.text = CWideString(text);
        return v;
    }
    static std::string TextOf(MetadataValue& v)
    {
        CWideString text;
        return v.GetString(text) ? N(text) : std::string("<none>");
    }
    // Whether the asset's EXIF state is known: a scan of the file makes it
    // known, and so does a catalog read of it.
    static bool ExifStateKnown(CAsset* asset)
    {
        asset->Lock();
        const bool known = asset->GetRecord()->IsKnown(AssetColumn::HasExifScan);
        asset->Unlock();
        return known;
    }
    // Whether the asset holds the make its file has (only a scan gives it).
    static bool HoldsTheFilesMake(CAsset* asset)
    {
        MetadataValue v;
        return asset->GetMetadataValue(kMake, v, AccessCached) && TextOf(v) == "Nikon";
    }
    // A keyword value of the given lookup item ids.
    MetadataValue Keywords(const std::vector<INT64>& ids) const
    {
        MetadataItemList list;
        for (INT64 id : ids)
        {
            CMetaLookupItemRec item;
            item.itemId = id;
            item.key = "word" + std::to_string(id);
            list.items.push_back(item);
        }
        MetadataValue v;
        EXPECT_TRUE(v.SetList(Field(kKeywords), list));
        return v;
    }

    MetadataTexts texts;
    ScratchFolder scratch;
    RowCatalog catalog;
    CMetadataHandler* handler = nullptr;
};
} // namespace

TEST_F(AnAssetsFieldValues, haveTheCatalogsQueryIdsAndTypes)
{
    // The map is keyed by the catalog's ids: every field the tests use has one.
    for (int id : {kKeywords, kMake, kIsoSpeed, kFNumber, kMediaField, kIptcCity})
    {
        EXPECT_NE(QueryId(id), 0) << id;
    }
    EXPECT_EQ(Field(kKeywords)->GetDataType(), MetadataMultiStringList);
    EXPECT_EQ(Field(kFNumber)->GetDataType(), MetadataRational);
}

TEST_F(AnAssetsFieldValues, answerAFieldOnlyForAFormatThatCarriesItsKind)
{
    // A PNG carries EXIF but no IPTC; a JPEG carries both.
    const DirEntryRefCountPtr png = Picture("city.png", RowNo);
    MetadataValue v;
    EXPECT_FALSE(png->GetAsset()->GetMetadataValue(kIptcCity, v, AccessDefault));
    EXPECT_TRUE(catalog.Calls().empty()) << "neither the catalog";
    EXPECT_FALSE(ExifStateKnown(png->GetAsset())) << "nor the file";

    const DirEntryRefCountPtr jpg = Picture("city.jpg", RowNo, "-IPTC:City=Lyon");
    EXPECT_TRUE(jpg->GetAsset()->GetMetadataValue(kIptcCity, v, AccessDefault));
    EXPECT_EQ(TextOf(v), "Lyon");
    EXPECT_GE(catalog.Count("fetch"), 1);
}

TEST_F(AnAssetsFieldValues, readTheCatalogThenTheFileByAccessMode)
{
    struct Case
    {
        const char* name;
        int access;
        BYTE exifScanned;    // the catalog's HASEXIFSCN
        bool catalogHolds;   // the catalog has the make "Canon"
        bool result;
        const char* text;
        bool scanned;        // the file was read (it holds "Nikon")
        int valueWrites;     // updates that carried the value
    };
    const Case cases[] = {
        {"default-catalog", AccessDefault, RowNo, true, true, "Canon", false, 0},
        {"default-file", AccessDefault, RowNo, false, true, "Nikon", true, 0},
        {"default-scanned", AccessDefault, RowYes, false, false, "<none>", false, 0},
        {"catalog-only", AccessCatalog, RowNo, false, false, "<none>", false, 0},
        {"reload", AccessReload, RowNo, true, true, "Canon", false, 0},
        {"cached", AccessCached, RowNo, true, false, "<none>", false, 0},
        {"file-and-store", AccessFileAndStore, RowNo, true, true, "Nikon", true, 1},
        {"file", AccessFile, RowNo, true, true, "Nikon", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DirEntryRefCountPtr e = Picture(std::string(c.name) + ".jpg", c.exifScanned, "-EXIF:Make=Nikon");
        if (c.catalogHolds)
            Stored(e, kMake, Text(u"Canon"));
        MetadataValue v;
        EXPECT_EQ(e->GetAsset()->GetMetadataValue(kMake, v, c.access), c.result);
        EXPECT_EQ(TextOf(v), c.text);
        EXPECT_EQ(HoldsTheFilesMake(e->GetAsset()), c.scanned);
        int valueWrites = 0;
        for (const RowCatalog::Call& call : catalog.Calls())
            for (INT64 id : call.values)
                valueWrites += call.kind == "update" && id == QueryId(kMake);
        EXPECT_EQ(valueWrites, c.valueWrites);
        if (c.access == AccessCached)
        {
            EXPECT_TRUE(catalog.Calls().empty());
        }
    }
}

TEST_F(AnAssetsFieldValues, askTheCatalogOnceWithAccessOneAndAgainWithAccessTwo)
{
    const DirEntryRefCountPtr e = Picture("once.jpg", RowNo);
    Stored(e, kMake, Text(u"Canon"));
    CAsset* asset = e->GetAsset();
    MetadataValue v;
    ASSERT_TRUE(asset->GetMetadataValue(kMake, v, AccessCatalog));
    EXPECT_EQ(TextOf(v), "Canon");
    EXPECT_EQ(catalog.Count("fetch"), 1);
    ASSERT_TRUE(asset->GetMetadataValue(kMake, v, AccessCatalog));
    ASSERT_TRUE(asset->GetMetadataValue(kMake, v, AccessDefault));
    EXPECT_EQ(catalog.Count("fetch"), 1) << "a value read before is answered at once";
    Stored(e, kMake, Text(u"Pentax"));
    ASSERT_TRUE(asset->GetMetadataValue(kMake, v, AccessReload));
    EXPECT_EQ(TextOf(v), "Pentax");
    EXPECT_EQ(catalog.Count("fetch"), 2);
}

TEST_F(AnAssetsFieldValues, keepAndGiveBackAValueOfEveryDataType)
{
    const DirEntryRefCountPtr e = Picture("types.jpg", RowNo);
    CAsset* asset = e->GetAsset();
    MetadataValue make, iso, fNumber, city;
    ASSERT_TRUE(make.SetString(Field(kMake), u"Fujifilm"));
    ASSERT_TRUE(iso.SetInteger(Field(kIsoSpeed), 400));
    ASSERT_TRUE(fNumber.SetRational(Field(kFNumber), 28, 10));
    ASSERT_TRUE(city.SetString(Field(kIptcCity), u"Genève"));
    // Access 2 keeps the values in the row only.
    for (auto* pair : {&make, &iso, &fNumber, &city})
    {
        int tag = 0;
        pair->GetTag(&tag);
        EXPECT_TRUE(asset->SetMetadataValue(tag, *pair, AccessReload, false)) << tag;
    }
    EXPECT_EQ(catalog.Count("update"), 0);
    MetadataValue v;
    ASSERT_TRUE(asset->GetMetadataValue(kMake, v, AccessCached));
    EXPECT_EQ(TextOf(v), "Fujifilm");
    int n = 0, d = 0, i = 0;
    ASSERT_TRUE(asset->GetMetadataValue(kIsoSpeed, v, AccessCached));
    EXPECT_TRUE(v.GetInteger(&i));
    EXPECT_EQ(i, 400);
    ASSERT_TRUE(asset->GetMetadataValue(kFNumber, v, AccessCached));
    EXPECT_TRUE(v.GetRational(&n, &d));
    EXPECT_EQ(n, 28);
    EXPECT_EQ(d, 10);
    ASSERT_TRUE(asset->GetMetadataValue(kIptcCity, v, AccessCached));
    EXPECT_EQ(TextOf(v), "Genève");
    // The next write carries them all, and the catalog then answers them.
    ASSERT_TRUE(asset->SetMetadataValue(kMake, make, AccessCatalog, false));
    ASSERT_EQ(catalog.Count("update"), 1);
    EXPECT_EQ(catalog.Calls().back().values.size(), 4u);
    const DirEntryRefCountPtr again = Picture("again.jpg", RowNo);
    catalog.Row(again->GetAsset()->GetAssetID()).fieldValues =
        std::make_unique<CEntryFieldValueMap>(*catalog.Row(asset->GetAssetID()).fieldValues);
    ASSERT_TRUE(again->GetAsset()->GetMetadataValue(kFNumber, v, AccessCatalog));
    EXPECT_TRUE(v.GetRational(&n, &d));
    EXPECT_EQ(n * 10, d * 28);
}

TEST_F(AnAssetsFieldValues, refuseAMediaFieldInTheFileAndKeepItInTheRowWithAccessTwo)
{
    const DirEntryRefCountPtr e = Picture("media.jpg", RowNo);
    CAsset* asset = e->GetAsset();
    MetadataValue v;
    ASSERT_TRUE(v.SetNumber(Field(kMediaField), 3));
    const std::vector<uint8_t> before = ReadAll(N(asset->GetPath()));
    EXPECT_FALSE(asset->SetMetadataValue(kMediaField, v, AccessDefault, false));
    EXPECT_EQ(ReadAll(N(asset->GetPath())), before);
    asset->Lock();
    EXPECT_TRUE(!asset->GetRecord()->fieldValues || !asset->GetRecord()->fieldValues->count(QueryId(kMediaField)));
    asset->Unlock();
    EXPECT_TRUE(asset->SetMetadataValue(kMediaField, v, AccessReload, false));
    asset->Lock();
    EXPECT_TRUE(asset->GetRecord()->fieldValues && asset->GetRecord()->fieldValues->count(QueryId(kMediaField)));
    asset->Unlock();
    EXPECT_EQ(catalog.Count("update"), 0);
}

TEST_F(AnAssetsFieldValues, markTheCatalogNewerOnlyWhenTheKeywordListChanges)
{
    struct Case
    {
        const char* name;
        std::vector<INT64> before;
        std::vector<INT64> after;
        bool marked;
    };
    const Case cases[] = {
        {"reordered", {11, 12, 13}, {13, 11, 12}, false},
        {"one-more", {11, 12}, {11, 12, 13}, true},
        {"swapped", {11, 12}, {11, 14}, true},
        {"first", {}, {11}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DirEntryRefCountPtr e = Picture(std::string(c.name) + ".jpg", RowNo);
        if (!c.before.empty())
        {
            CEntryFieldValue stored;
            stored.typeCode = CEntryFieldValue::TypeMultiText;
            stored.status = CEntryFieldValue::StatusRead;
            stored.hasValue = true;
            stored.ids = c.before;
            stored.texts.resize(c.before.size());
            Stored(e, kKeywords, stored);
        }
        CAsset* asset = e->GetAsset();
        ASSERT_TRUE(asset->SetMetadataValue(kKeywords, Keywords(c.after), AccessDefault, false));
        ASSERT_EQ(catalog.Count("update"), 1);
        const RowCatalog::Call write = catalog.Calls().back();
        EXPECT_EQ((write.mask[1] & AssetColumn2::CatalogNewer) != 0, c.marked);
        EXPECT_EQ(write.values, std::vector<INT64>{QueryId(kKeywords)});
        EXPECT_FALSE(ExifStateKnown(asset)) << "the keywords never come from the file";
        asset->Lock();
        EXPECT_FALSE(asset->GetRecord()->IsKnown(AssetColumn::HasText));
        asset->Unlock();
    }
}

TEST_F(AnAssetsFieldValues, giveALookupListTheCatalogsItemsAndAnEmptyListNoValue)
{
    const DirEntryRefCountPtr e = Picture("words.jpg", RowNo);
    CAsset* asset = e->GetAsset();
    CMetaLookupItemRec harbour;
    harbour.itemId = 21;
    harbour.listId = 5;
    harbour.value = CWideString(u"harbour");
    catalog.items[21] = harbour;
    CEntryFieldValue list;
    list.typeCode = CEntryFieldValue::TypeMultiText;
    list.hasValue = true;
    list.ids = {21, 0};
    list.texts = {CWideString(), CWideString(u"dusk")};
    MetadataValue v;
    ASSERT_TRUE(asset->LookupListToValue(list, v, kKeywords));
    MetadataItemList items;
    ASSERT_TRUE(v.GetList(items));
    ASSERT_EQ(items.GetCount(), 2);
    EXPECT_EQ(N(MetadataItemList::TextOf(items.items[0])), "harbour");
    EXPECT_EQ(items.items[0].itemId, 21);
    EXPECT_EQ(N(MetadataItemList::TextOf(items.items[1])), "dusk");
    EXPECT_EQ(catalog.Count("item"), 1) << "an item without id is not asked for";

    CEntryFieldValue empty;
    empty.typeCode = CEntryFieldValue::TypeMultiText;
    empty.hasValue = true;
    MetadataValue none;
    EXPECT_TRUE(asset->LookupListToValue(empty, none, kKeywords));
    EXPECT_FALSE(none.IsValid());

    CEntryFieldValue single;
    single.typeCode = CEntryFieldValue::TypeSingleLookup;
    single.hasValue = true;
    single.ids = {21};
    ASSERT_TRUE(asset->LookupToValue(single, v, kKeywords));
    ASSERT_TRUE(v.GetList(items));
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.items[0].itemId, 21);
}

TEST_F(AnAssetsFieldValues, giveTheCategoriesOfTheCatalogsStatusListLookingTheRowUpButNeverAddingIt)
{
    constexpr int kCategories = 23;
    const auto categoriesOf = [](const MetadataValue& value) {
        std::vector<MetadataCategoryEntry> entries;
        std::string seen;
        if (value.GetCategories(entries))
            for (const MetadataCategoryEntry& e : entries)
                seen += std::to_string(e.categoryId) + ":" + std::to_string(e.word) + " ";
        return seen;
    };
    // A catalogued picture whose asset does not know its id yet: looked up.
    const std::string file = scratch.Path("tulip.png");
    ASSERT_EQ(Shell("convert -size 4x4 xc:red " + Quote(file)), 0);
    const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), "tulip.png");
    catalog.categories[id] = {31, 47};
    catalog.ClearCalls();
    DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
    MetadataValue value;
    ASSERT_TRUE(e->GetAsset()->GetMetadataValue(kCategories, value, AccessCached));
    EXPECT_EQ(categoriesOf(value), "31:2 47:2 ");
    EXPECT_EQ(e->GetAsset()->GetAssetID(), id);
    EXPECT_EQ(catalog.Count("lookup"), 1);
    EXPECT_EQ(catalog.Count("categories"), 1);

    // An uncatalogued picture is looked up, never added.
    ASSERT_EQ(Shell("convert -size 4x4 xc:red " + Quote(scratch.Path("new.png"))), 0);
    catalog.ClearCalls();
    DirEntryRefCountPtr fresh = catalog.GetDirEntry(W(scratch.Path("new.png")).c_str());
    MetadataValue none;
    EXPECT_FALSE(fresh->GetAsset()->GetMetadataValue(kCategories, none, AccessDefault));
    EXPECT_EQ(catalog.Count("lookup"), 1);
    EXPECT_EQ(catalog.Count("update"), 0);
    EXPECT_EQ(catalog.Count("categories"), 0);
    EXPECT_EQ(fresh->GetAsset()->GetAssetID(), 0);

    // A picture of a folder kept out of the catalog asks nothing.
    const std::string kept = scratch.Path("private");
    std::filesystem::create_directory(kept);
    catalog.folderIds.excluded.insert("private");
    ASSERT_EQ(Shell("convert -size 4x4 xc:red " + Quote(kept + "/secret.png")), 0);
    const INT64 keptId = catalog.AddRow(catalog.FolderIdOf(kept), "secret.png");
    catalog.categories[keptId] = {31};
    catalog.ClearCalls();
    DirEntryRefCountPtr vetoed = catalog.GetDirEntry(W(kept + "/secret.png").c_str());
    MetadataValue refused;
    EXPECT_FALSE(vetoed->GetAsset()->GetMetadataValue(kCategories, refused, AccessDefault));
    EXPECT_EQ(catalog.Count("categories"), 0);
    EXPECT_EQ(catalog.Count("lookup"), 0);
}

} // namespace asset_field_value_test
