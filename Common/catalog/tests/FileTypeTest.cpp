// File types and asset types: the extension patterns, names, and the joins
// between the two.
#include "CatalogTestSupport.h"

#include "Common/catalog/FileTypeTables.h"
#include "Platform/xbase/Data4.h"

namespace file_type_test {

using namespace cattest;

class FileTypes : public OpenCatalogTest
{
protected:
    CDBFileTypeTable* Types() { return manager->GetFileTypeTable(); }
    CDBAssetTypeTable* AssetTypes() { return manager->GetAssetTypeTable(); }
    CDBJoinAssetTypeFileTypeTable* Joins() { return manager->GetJoinAssetTypeFileTypeTable(); }
    INT64 AddType(const char16_t* name, const char16_t* list)
    {
        CDBFileTypeRec record;
        record.NAME = name;
        record.EXT_LIST = list;
        EXPECT_EQ(Types()->AddRecord(record), DB_OK);
        return record.FILE_TP_ID;
    }
    INT64 AddAssetType(const char16_t* name)
    {
        CDBAssetTypeRec record;
        record.NAME = name;
        record.DESCR = u"d";
        EXPECT_EQ(AssetTypes()->AddRecord(record), DB_OK);
        return record.ASST_TP_ID;
    }
    std::vector<std::string> Listed(const WCHAR* pattern)
    {
        CollectionClass<CDBFileTypeRec> list;
        EXPECT_EQ(Types()->GetRecordList(pattern, list), DB_OK);
        std::vector<std::string> names;
        for (auto* t : list.Items())
            names.push_back(Utf8(t->NAME));
        return names;
    }
};

TEST_F(FileTypes, listThoseWhoseExtensionsMatchAPatternWithoutCase)
{
    // The two types of a new catalog have no extensions.
    AddType(u"JPEG", u"JPG,JPEG");
    AddType(u"JPEG 2000", u"jpg2k");
    AddType(u"TIFF", u"tif,tiff");
    AddType(u"Empty", u"");
    AddType(u"Sets", u"x[1]");
    const std::vector<std::string> all = {"Folder", "Other file", "JPEG", "JPEG 2000", "TIFF", "Empty", "Sets"};
    struct Case
    {
        const WCHAR* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {u"jpg", {"JPEG", "JPEG 2000"}},
        {u"*jpg*", {"JPEG", "JPEG 2000"}},
        {u"JPG", {"JPEG", "JPEG 2000"}},
        {u"jpeg", {"JPEG"}},
        {u"tif,", {"TIFF"}},
        {u"j?g", {"JPEG", "JPEG 2000"}},
        {u"psd", {}},
        {u"[", {}},       // an unclosed set matches nothing
        {u"x\\[1]", {"Sets"}},
        {u"", all},
        {nullptr, all},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Listed(c.pattern), c.names) << (c.pattern ? Narrow(c.pattern) : "null");
}

TEST_F(FileTypes, areFoundByTheirWholeNameWithoutCase)
{
    const INT64 jpeg = AddType(u"Jpeg picture", u"jpg");
    AddType(u"Jpeg", u"jpe");
    CDBFileTypeRec found;
    ASSERT_EQ(Types()->GetRecordByName(u"JPEG PICTURE", found), DB_OK);
    EXPECT_EQ(found.FILE_TP_ID, jpeg);
    ASSERT_EQ(Types()->GetRecordByName(u"jpeg", found), DB_OK);
    EXPECT_EQ(Utf8(found.NAME), "Jpeg");
    EXPECT_EQ(Types()->GetRecordByName(u"Jpeg pic", found), DB_NOT_FOUND);
    EXPECT_EQ(Types()->GetRecordByName(u"\"", found), DB_NOT_FOUND);
}

TEST_F(FileTypes, joinAssetTypesOnceAndOnlyExistingOnes)
{
    const INT64 pictures = AddAssetType(u"Pictures");
    const INT64 movies = AddAssetType(u"Movies");
    const INT64 jpeg = AddType(u"JPEG", u"jpg");
    const INT64 png = AddType(u"PNG", u"png");
    INT64 join = 0;
    ASSERT_EQ(Joins()->AddRecord(jpeg, pictures, join), DB_OK);
    ASSERT_EQ(Joins()->AddRecord(png, pictures, join), DB_OK);
    const long rows = d4recCount(Joins()->GetData());
    struct Case
    {
        INT64 fileType, assetType;
        int status;
    } cases[] = {
        {jpeg, pictures, DB_EXISTS},
        {jpeg, 9999, DB_REFERENCE_MISSING},
        {9999, movies, DB_REFERENCE_MISSING},
    };
    for (const Case& c : cases)
    {
        INT64 none = 0;
        EXPECT_EQ(Joins()->AddRecord(c.fileType, c.assetType, none), c.status) << c.fileType << " " << c.assetType;
    }
    EXPECT_EQ(d4recCount(Joins()->GetData()), rows);

    CollectionClass<CDBFileTypeRec> ofPictures;
    ASSERT_EQ(Joins()->GetFileTypeListForAssetType(pictures, ofPictures), DB_OK);
    std::vector<INT64> ids;
    for (auto* t : ofPictures.Items())
        ids.push_back(t->FILE_TP_ID);
    EXPECT_EQ(ids, (std::vector<INT64>{jpeg, png}));
    CDBIDVector joins;
    ASSERT_EQ(Joins()->GetIDsForAssetType(pictures, joins), DB_OK);
    EXPECT_EQ(joins.GetCount(), 2);
    joins.RemoveAll();
    ASSERT_EQ(Joins()->GetIDsForFileType(png, joins), DB_OK);
    EXPECT_EQ(joins.GetCount(), 1);

    const INT64 either[] = {movies, pictures};
    const INT64 onlyMovies[] = {movies};
    int found = 0;
    ASSERT_EQ(Joins()->IsFileTypeInAssetTypes(png, either, 2, found), DB_OK);
    EXPECT_EQ(found, 1);
    found = 0;
    ASSERT_EQ(Joins()->IsFileTypeInAssetTypes(png, onlyMovies, 1, found), DB_OK);
    EXPECT_EQ(found, 0);
    // A deleted join no longer counts.
    ASSERT_EQ(Joins()->DeleteRecord(joins.GetAt(0)), DB_OK);
    ASSERT_EQ(Joins()->IsFileTypeInAssetTypes(png, either, 2, found = 0), DB_OK);
    EXPECT_EQ(found, 0);
}

} // namespace file_type_test
