// The catalog's file types brought in line with the loaded plug-ins: a new
// format registered with the field sets of its metadata kinds and entered in
// the image-type list, nothing new the second time, automatically named file
// types merged into the format that now handles their extensions (their
// assets moved), the media plug-in's formats joined to the Media type, and
// the metadata handler of the catalog's data manager bound to the catalog.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTypes.h"

#include "CatalogTestSupport.h"
#include "ThumbnailTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <set>

using namespace cattest;

namespace
{
constexpr DWORD kTestFormat = 0x54534554; // "TEST"

class AFileTypeRegistration : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        access = std::make_unique<CCatalogAccess>(CatalogAccessOptions{
            .catalogPath = Widen(Folder("cat")), .operationSet = operations.get()});
        std::map<int, INT64> groups;
        ASSERT_EQ(Requests().GetFieldSetDefnIDsOrderByClientID(access->GetHandle(), &groups), PROTOCOL_DONE);
        for (const auto& [client, id] : groups)
            if (client > 0 && client < int(definitions.size()))
                definitions[size_t(client)] = id;
        std::map<int, CDBFieldIDAndType> fields;
        std::vector<std::pair<int, INT64>> lists;
        ASSERT_EQ(Requests().GetFieldSetFieldIDsOrderByClientID(access->GetHandle(), &fields, &lists), PROTOCOL_DONE);
        for (const auto& [client, list] : lists)
            if (client == TagImageType)
                imageTypes = list;
        ASSERT_NE(definitions[1], 0);
        ASSERT_NE(imageTypes, 0);
    }
    void TearDown() override
    {
        access.reset();
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CatalogTest::TearDown();
    }
    static CDatabaseRequestManager& Requests() { return CDatabaseRequestManager::Instance(); }

    std::vector<CDBFileTypeRec> FileTypes()
    {
        CDBFileTypeRec* list = nullptr;
        unsigned count = 0;
        EXPECT_TRUE(access->GetFileTypeList(&list, &count));
        std::unique_ptr<CDBFileTypeRec[]> owned(list);
        return std::vector<CDBFileTypeRec>(list, list + count);
    }
    const CDBFileTypeRec* Named(const std::vector<CDBFileTypeRec>& types, const char* name)
    {
        for (const CDBFileTypeRec& type : types)
            if (Utf8(type.NAME) == name)
                return &type;
        return nullptr;
    }
    std::set<INT64> Joined(INT64 fileType)
    {
        INT64* ids = nullptr;
        int count = 0;
        access->GetFieldSetDefnListForFileType(fileType, &ids, &count);
        std::unique_ptr<INT64[]> owned(ids);
        return std::set<INT64>(ids, ids + std::max(count, 0));
    }
    std::set<INT64> TypesOf(INT64 assetType)
    {
        CDBFileTypeRec* list = nullptr;
        unsigned count = 0;
        std::set<INT64> ids;
        if (access->GetFileTypeListForAssetType(assetType, &list, &count))
        {
            std::unique_ptr<CDBFileTypeRec[]> owned(list);
            for (unsigned i = 0; i < count; ++i)
                ids.insert(list[i].FILE_TP_ID);
        }
        return ids;
    }
    std::vector<CDBLookupListItemRec> ImageTypeItems()
    {
        CollectionClass<CDBLookupListItemRec> items;
        EXPECT_TRUE(access->GetLookupListItemList(imageTypes, &items));
        std::vector<CDBLookupListItemRec> out;
        for (const CDBLookupListItemRec* item : items.Items())
            out.push_back(*item);
        return out;
    }
    static CatalogPlugInFormats PlugIn(const char16_t* fileName, std::vector<CatalogFormat> formats)
    {
        CatalogPlugInFormats plugIn;
        plugIn.fileName = fileName;
        plugIn.formats = std::move(formats);
        return plugIn;
    }
    bool Sync(const std::vector<CatalogPlugInFormats>& decoders, const std::vector<CatalogPlugInFormats>& archives = {})
    {
        return access->SyncFileTypesWithPlugIns(definitions, imageTypes, decoders, archives) != FALSE;
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogAccess> access;
    CatalogFieldSetDefinitions definitions{};
    INT64 imageTypes = 0;
};

TEST_F(AFileTypeRegistration, registersANewFormatWithTheFieldSetsOfItsKindsOnce)
{
    CatalogFormat format{.formatId = kTestFormat, .name = "Test picture", .extensions = {"tst", "tsx"}, .exif = true};
    CatalogFormat plain{.formatId = kTestFormat + 1, .name = "Plain picture", .extensions = {"pln"}, .iptc = true};
    ASSERT_TRUE(Sync({PlugIn(u"IDF_Test.lpx", {format, plain})}));
    const std::vector<CDBFileTypeRec> types = FileTypes();
    const CDBFileTypeRec* made = Named(types, "Test picture");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Utf8(made->EXT_LIST), "tst,tsx");
    std::set<INT64> expected = {definitions[1], definitions[2], definitions[3], definitions[4]};
    for (int d = 6; d <= 20; ++d)
        expected.insert(definitions[size_t(d)]);
    expected.erase(0);
    EXPECT_EQ(Joined(made->FILE_TP_ID), expected) << "the common and the EXIF field sets";
    const CDBFileTypeRec* other = Named(types, "Plain picture");
    ASSERT_NE(other, nullptr);
    std::set<INT64> iptc = {definitions[1], definitions[2], definitions[3], definitions[21]};
    iptc.erase(0);
    EXPECT_EQ(Joined(other->FILE_TP_ID), iptc);
    ASSERT_NE(access->GetImageAssetTypeID(), 0);
    EXPECT_TRUE(TypesOf(access->GetImageAssetTypeID()).count(made->FILE_TP_ID));
    EXPECT_EQ(access->FindFileTypeForExtension(u"tsx"), made->FILE_TP_ID);
    int listed = 0;
    for (const CDBLookupListItemRec& item : ImageTypeItems())
        listed += item.KEY == std::to_string(kTestFormat) && Utf8(item.VALUE) == "Test picture";
    EXPECT_EQ(listed, 1);

    // A second opening registers nothing new.
    const size_t typeCount = types.size(), itemCount = ImageTypeItems().size();
    ASSERT_TRUE(Sync({PlugIn(u"IDF_Test.lpx", {format, plain})}));
    EXPECT_EQ(FileTypes().size(), typeCount);
    EXPECT_EQ(ImageTypeItems().size(), itemCount);
}

TEST_F(AFileTypeRegistration, mergesAutomaticallyNamedTypesIntoTheFormatThatHandlesTheirExtensions)
{
    CDBFileTypeRec first, second;
    first.NAME = u"tif Files";
    first.EXT_LIST = u"tif";
    second.NAME = u"tiff Files";
    second.EXT_LIST = u"tiff";
    ASSERT_EQ(access->AddFileType(&first), PROTOCOL_DONE);
    ASSERT_EQ(access->AddFileType(&second), PROTOCOL_DONE);
    // An asset of the second type.
    INT64 folder = 0, asset = 0;
    {
        CDBFolderRootRec root = RootRecord(u"/", u"Local", u"A");
        INT64 rootFolder = 0;
        ASSERT_EQ(access->AddFolderRoot(&root, &rootFolder), PROTOCOL_DONE);
        ASSERT_TRUE(access->GetFolderID(root.FOLD_RT_ID, u"Scans", 1, 0, folder));
        access->AddAsset(u"page.tiff", second.FILE_TP_ID, asset, folder);
        ASSERT_GT(asset, 0);
    }
    CatalogFormat tiff{.formatId = 0x464954, .name = "TIFF", .extensions = {"tif", "tiff"}};
    ASSERT_TRUE(Sync({PlugIn(u"IDF_Tiff.lpx", {tiff})}));
    const std::vector<CDBFileTypeRec> types = FileTypes();
    const CDBFileTypeRec* merged = Named(types, "TIFF");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->FILE_TP_ID, first.FILE_TP_ID) << "the first took the format's name";
    EXPECT_EQ(Utf8(merged->EXT_LIST), "tif,tiff");
    EXPECT_EQ(Named(types, "tiff Files"), nullptr) << "the second is deleted";
    for (const CDBFileTypeRec& type : types)
        EXPECT_NE(type.FILE_TP_ID, second.FILE_TP_ID);
    CDBAssetRec record;
    const DWORD mask[2] = {0xC7FFFFFF, 0x1EF};
    ASSERT_TRUE(access->GetAssetInfo(asset, nullptr, 0, &record, mask));
    EXPECT_EQ(record.FILE_TP_ID, first.FILE_TP_ID) << "its asset moved";
}

TEST_F(AFileTypeRegistration, joinsTheMediaPlugInsFormatsToMediaAndSkipsUnusablePlugIns)
{
    CatalogFormat clip{.formatId = 0x49564F4D, .name = "Movie clip", .extensions = {"mov"}, .media = true};
    CatalogFormat never{.formatId = 0x5645454E, .name = "Never", .extensions = {"nev"}};
    CatalogPlugInFormats unusable = PlugIn(u"IDF_Never.lpx", {never});
    unusable.usable = false;
    CatalogFormat zip{.formatId = 0x50495A, .name = "ZIP archive", .extensions = {"zip"}};
    ASSERT_TRUE(Sync({PlugIn(u"id_clip.LPX", {clip}), unusable}, {PlugIn(u"AMF_Zip.lpx", {zip})}));
    const std::vector<CDBFileTypeRec> types = FileTypes();
    const CDBFileTypeRec* movie = Named(types, "Movie clip");
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(access->GetMediaAssetTypeID(), 0);
    EXPECT_TRUE(TypesOf(access->GetMediaAssetTypeID()).count(movie->FILE_TP_ID));
    EXPECT_FALSE(TypesOf(access->GetImageAssetTypeID()).count(movie->FILE_TP_ID));
    std::set<INT64> media = {definitions[1], definitions[2], definitions[3], definitions[5]};
    media.erase(0);
    EXPECT_EQ(Joined(movie->FILE_TP_ID), media);
    EXPECT_EQ(Named(types, "Never"), nullptr);
    const CDBFileTypeRec* archive = Named(types, "ZIP archive");
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(TypesOf(access->GetArchiveAssetTypeID()).count(archive->FILE_TP_ID));
}

TEST_F(AFileTypeRegistration, registersTheFormatsOfTheLoadedPlugIns)
{
    thumbtest::LoadPlugIns();
    std::vector<CatalogPlugInFormats> decoders, archives;
    CollectPlugInFormats(decoders, archives);
    ASSERT_FALSE(decoders.empty());
    bool jpeg = false;
    for (const CatalogPlugInFormats& plugIn : decoders)
        for (const CatalogFormat& format : plugIn.formats)
            for (const std::string& e : format.extensions)
                jpeg |= e == "jpg" && !format.name.empty();
    ASSERT_TRUE(jpeg) << "the standard plug-in reads JPEG";
    ASSERT_TRUE(Sync(decoders, archives));
    EXPECT_NE(access->FindFileTypeForExtension(u"jpg"), 0);
}

TEST_F(AFileTypeRegistration, bindsTheCatalogDataManagersMetadataHandlerToTheCatalog)
{
    thumbtest::LoadPlugIns();
    DataManagerHostCallbacks host{};
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);
    {
        const CString path = Widen(Folder("cat"));
        CCatalogDataManager manager(
            CatalogDataManagerOptions{.catalogPath = path.GetString(), .operationSet = operations.get()});
        CMetadataHandler* handler = manager.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        EXPECT_TRUE(manager.IsCatalogOpen()) << "the handler opened the catalog";
        EXPECT_NE(handler->GetCatalog(), nullptr);
        for (int group = 1; group <= 21; ++group)
        {
            INT64 id = -1;
            handler->GetGroupId(group, &id);
            EXPECT_EQ(id, definitions[size_t(group)]) << "group " << group;
        }
        INT64 list = 0;
        ASSERT_TRUE(handler->GetTagLookupListId(TagImageType, &list));
        EXPECT_EQ(list, imageTypes);
        EXPECT_NE(access->FindFileTypeForExtension(u"jpg"), 0) << "binding registered the plug-ins' formats";
    }
    SetDataManagerHostCallbacks(nullptr);
}

TEST(AnExtensionList, isJoinedWithCommasUpToTheFirstEmptyName)
{
    EXPECT_EQ(Narrow(JoinExtensionList({"jpg", "jpeg"}).GetString()), "jpg,jpeg");
    EXPECT_EQ(Narrow(JoinExtensionList({"", "jpeg"}).GetString()), "");
    EXPECT_EQ(Narrow(JoinExtensionList({}).GetString()), "");
}
} // namespace
