// The catalog's file types brought in line with the loaded plug-ins: a new
// format registered with the field sets of its metadata kinds and entered in
// the image-type list, nothing new the second time, automatically named file
// types merged into the format that now handles their extensions (their
// assets moved), the media plug-in's formats joined to the Media type, and
// the metadata handler of the catalog's data manager bound to the catalog.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTypes.h"

#include "CatalogTestSupport.h"
#include "ThumbnailTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace file_type_registration_test {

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
    // Two file types made for files without a format, "tif Files" and
    // "tiff Files", each named after its extension list.
    void AddAutomaticTiffTypes(CDBFileTypeRec& first, CDBFileTypeRec& second)
    {
        first.NAME = u"tif Files";
        first.EXT_LIST = u"tif";
        second.NAME = u"tiff Files";
        second.EXT_LIST = u"tiff";
        ASSERT_EQ(access->AddFileType(&first), PROTOCOL_DONE);
        ASSERT_EQ(access->AddFileType(&second), PROTOCOL_DONE);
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

    Watchdog watchdog;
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
    AddAutomaticTiffTypes(first, second);
    ASSERT_FALSE(HasFatalFailure());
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

// Records which connection each registration step ran on.
class RecordingOperations : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;

    struct Step
    {
        std::string what;
        CDBConnection* held = nullptr;
        bool optimising = false;
    };
    std::vector<Step> steps;
    std::vector<int> openFlags;
    int closes = 0;
    CDBConnection* opened = nullptr;

    int OpenCatalogEx(CAssetDatabase* database, int flags, CDBConnection** connection) override
    {
        openFlags.push_back(flags);
        const int status = CLocalProtocols::OpenCatalogEx(database, flags, connection);
        if (status == PROTOCOL_DONE && connection)
            opened = *connection;
        return status;
    }
    int CloseCatalogByName(CAssetDatabase* database) override
    {
        ++closes;
        return CLocalProtocols::CloseCatalogByName(database);
    }
    int GetAssetTypeList(CAssetDatabase* d, CDBAssetTypeRec** r, unsigned* c) override
    {
        Note("GetAssetTypeList", d);
        return CLocalProtocols::GetAssetTypeList(d, r, c);
    }
    int GetFileTypeList(CAssetDatabase* d, const WCHAR* f, CDBFileTypeRec** r, unsigned* c) override
    {
        Note("GetFileTypeList", d);
        return CLocalProtocols::GetFileTypeList(d, f, r, c);
    }
    int AddFileType(CAssetDatabase* d, CDBFileTypeRec* r) override
    {
        Note("AddFileType", d);
        return CLocalProtocols::AddFileType(d, r);
    }
    int EditFileType(CAssetDatabase* d, CDBFileTypeRec* r) override
    {
        Note("EditFileType", d);
        return CLocalProtocols::EditFileType(d, r);
    }
    int DeleteFileType(CAssetDatabase* d, INT64 id) override
    {
        Note("DeleteFileType", d);
        return CLocalProtocols::DeleteFileType(d, id);
    }
    int AddFileTypeToAssetType(CAssetDatabase* d, INT64 f, INT64 a) override
    {
        Note("AddFileTypeToAssetType", d);
        return CLocalProtocols::AddFileTypeToAssetType(d, f, a);
    }
    int AddFieldSetDefnToFileType(CAssetDatabase* d, INT64 def, INT64 f, INT64* j) override
    {
        Note("AddFieldSetDefnToFileType", d);
        return CLocalProtocols::AddFieldSetDefnToFileType(d, def, f, j);
    }
    int AddLookupListItem(CAssetDatabase* d, CDBLookupListItemRec* r) override
    {
        Note("AddLookupListItem", d);
        return CLocalProtocols::AddLookupListItem(d, r);
    }
    int UpdateFileAndImageTypes(CAssetDatabase* d, CollectionClass<CDBUpdateFileAndImageTypeRec>* c) override
    {
        Note("UpdateFileAndImageTypes", d);
        return CLocalProtocols::UpdateFileAndImageTypes(d, c);
    }

private:
    void Note(const char* what, CAssetDatabase* database)
    {
        auto* local = dynamic_cast<CLocalDatabase*>(database);
        CDBConnection* held = local ? local->GetConnection() : nullptr;
        steps.push_back(Step{what, held, held && held->IsOptimizing()});
    }
};

TEST_F(AFileTypeRegistration, runsOnOneHeldConnectionWithTheAssetTablesBracketAndGivesItBack)
{
    CDBFileTypeRec first, second;
    AddAutomaticTiffTypes(first, second);
    ASSERT_FALSE(HasFatalFailure());

    RecordingOperations recording(pool.get());
    CCatalogAccess registering(
        CatalogAccessOptions{.catalogPath = access->GetCatalogPath(), .operationSet = &recording});
    CatalogFormat tiff{.formatId = 0x464954, .name = "TIFF", .extensions = {"tif", "tiff"}};
    CatalogFormat fresh{.formatId = kTestFormat, .name = "Test picture", .extensions = {"tst"}};
    CatalogFormat zip{.formatId = 0x50495A, .name = "ZIP archive", .extensions = {"zip"}};
    ASSERT_TRUE(registering.SyncFileTypesWithPlugIns(definitions, imageTypes,
                                                     {PlugIn(u"IDF_Test.lpx", {tiff, fresh})},
                                                     {PlugIn(u"AMF_Zip.lpx", {zip})}));

    ASSERT_EQ(recording.openFlags, std::vector<int>{CDBConnectionCore::OPTIMIZE_ASSETS});
    ASSERT_NE(recording.opened, nullptr);
    EXPECT_EQ(recording.closes, 1);
    std::set<std::string> kinds;
    for (const RecordingOperations::Step& step : recording.steps)
    {
        kinds.insert(step.what);
        EXPECT_EQ(step.held, recording.opened) << step.what << " ran on the registration's connection";
        EXPECT_TRUE(step.optimising) << step.what << " ran inside the bracket";
    }
    for (const char* kind : {"GetAssetTypeList", "GetFileTypeList", "AddFileType", "EditFileType", "DeleteFileType",
                             "AddFileTypeToAssetType", "AddFieldSetDefnToFileType", "AddLookupListItem",
                             "UpdateFileAndImageTypes"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " was part of the registration";
    EXPECT_EQ(registering.GetHandle()->GetConnection(), nullptr) << "the object's own handle never held it";
    CString path = access->GetCatalogPath();
    EXPECT_EQ(pool->GetLending(path), 0) << "the lending ended with the registration";
    EXPECT_NE(registering.GetImageAssetTypeID(), 0);
    EXPECT_NE(registering.GetArchiveAssetTypeID(), 0);
    EXPECT_NE(access->FindFileTypeForExtension(u"tst"), 0);
}

TEST_F(AFileTypeRegistration, registersWithoutAHeldConnectionWhileAnotherLendingLasts)
{
    // Another handle holds the catalog's optimised lending.
    CLocalDatabase other(access->GetCatalogPath(), operations.get());
    CDBConnection* lent = nullptr;
    ASSERT_EQ(Requests().OpenCatalogEx(&other, CDBConnectionCore::OPTIMIZE_ASSETS, &lent), PROTOCOL_DONE);
    other.SetConnection(lent);
    CatalogFormat fresh{.formatId = kTestFormat, .name = "Test picture", .extensions = {"tst"}};
    EXPECT_TRUE(Sync({PlugIn(u"IDF_Test.lpx", {fresh})}));
    EXPECT_NE(access->FindFileTypeForExtension(u"tst"), 0) << "the registration ran on pooled connections";
    EXPECT_EQ(Requests().CloseCatalogByName(&other), PROTOCOL_DONE) << "the other lending was left alone";
    other.ClearConnection();
}

TEST_F(AFileTypeRegistration, addsThePlugInsFormatItemsWithTheMediaFormatsLast)
{
    // Keys given by the caller (a list with flag 1 numbers its keys itself).
    const INT64 list = access->AddLookupList(9100, 9101, 255);
    ASSERT_NE(list, 0);
    CatalogFormat clip{.formatId = 0x49564F4D, .name = "Movie clip", .extensions = {"mov"}, .media = true};
    CatalogFormat first{.formatId = 0x31, .name = "First", .extensions = {"fst"}};
    CatalogFormat second{.formatId = 0x32, .name = "Zweite Ä", .extensions = {"snd"}};
    CatalogFormat never{.formatId = 0x33, .name = "Never", .extensions = {"nev"}};
    CatalogPlugInFormats unusable = PlugIn(u"IDF_Never.lpx", {never});
    unusable.usable = false;
    EXPECT_EQ(access->RegisterPlugInFormatItems(
                  list, access->GetCatalogPath(),
                  {PlugIn(u"ID_CLIP.lpx", {clip}), PlugIn(u"IDF_Two.lpx", {first, second}), unusable}),
              3);
    CollectionClass<CDBLookupListItemRec> items;
    ASSERT_TRUE(access->GetLookupListItemList(list, &items));
    std::vector<CDBLookupListItemRec> added;
    for (const CDBLookupListItemRec* item : items.Items())
        added.push_back(*item);
    std::sort(added.begin(), added.end(),
              [](const CDBLookupListItemRec& a, const CDBLookupListItemRec& b) { return a.LLITEM_ID < b.LLITEM_ID; });
    ASSERT_EQ(added.size(), 3u);
    const std::pair<std::string, std::string> expected[] = {
        {"49", "First"}, {"50", "Zweite Ä"}, {std::to_string(0x49564F4D), "Movie clip"}};
    for (size_t i = 0; i < added.size(); ++i)
    {
        EXPECT_EQ(added[i].KEY, expected[i].first) << i;
        EXPECT_EQ(Utf8(added[i].VALUE), expected[i].second) << i;
    }
    EXPECT_EQ(access->RegisterPlugInFormatItems(list, Widen(Folder("missing")), {PlugIn(u"IDF_Two.lpx", {first})}),
              0)
        << "a folder without a catalog takes nothing";
}

TEST_F(AFileTypeRegistration, findsListsAndDefinitionsByTheClientNumberTheyWereAddedWith)
{
    const INT64 list = access->AddLookupList(7001, 7002, 1);
    ASSERT_NE(list, 0);
    const INT64 later = access->AddLookupList(7001, 7003, 255);
    ASSERT_NE(later, 0);
    EXPECT_EQ(access->FindLookupListByClientID(7001), std::min(list, later)) << "the first of that name";
    EXPECT_EQ(access->FindLookupListByClientID(7002), 0) << "the key name is not the list's client number";
    EXPECT_EQ(access->FindLookupListByClientID(-7001), 0);
    CDBLookupListRec* lists = nullptr;
    int count = 0;
    ASSERT_EQ(Requests().GetLookupListList(access->GetHandle(), &lists, &count), PROTOCOL_DONE);
    std::unique_ptr<CDBLookupListRec[]> owned(lists);
    bool seen = false;
    for (int i = 0; i < count; ++i)
        if (lists[i].LUL_ID == list)
        {
            seen = true;
            EXPECT_EQ(Utf8(lists[i].NAME), "7001");
            EXPECT_EQ(Utf8(lists[i].KEY_NAME), "7002");
            EXPECT_EQ(lists[i].IS_KEY_HD, 1);
            EXPECT_EQ(lists[i].IS_KEY_AT, 1);
        }
    EXPECT_TRUE(seen);

    const INT64 definition = access->AddFieldSetDefn(-42);
    ASSERT_NE(definition, 0);
    EXPECT_EQ(access->FindFieldSetDefnByClientID(-42), definition);
    EXPECT_EQ(access->FindFieldSetDefnByClientID(42), 0);
    std::map<int, INT64> byClient;
    ASSERT_EQ(Requests().GetFieldSetDefnIDsOrderByClientID(access->GetHandle(), &byClient), PROTOCOL_DONE);
    EXPECT_EQ(byClient[-42], definition) << "its client ID is the number too";

    CCatalogAccess nowhere(CatalogAccessOptions{.catalogPath = Widen(Folder("missing")), .operationSet = operations.get()});
    EXPECT_EQ(nowhere.AddLookupList(1, 2, 1), 0);
    EXPECT_EQ(nowhere.AddFieldSetDefn(1), 0);
    EXPECT_EQ(nowhere.FindLookupListByClientID(7001), 0);
    EXPECT_EQ(nowhere.FindFieldSetDefnByClientID(-42), 0);
}

TEST_F(AFileTypeRegistration, makesAClientNumbersDefinitionWithItsFieldsOnceAndReadsThemAfter)
{
    auto field = [](const char16_t* name, int type, int size) {
        CDBFieldSetFieldRec record;
        record.DISP_NAME = name;
        record.DATA_TYPE = type;
        record.SIZE = size;
        return record;
    };
    std::unique_ptr<CDBFieldSetFieldRec[]> fields(new CDBFieldSetFieldRec[2]);
    fields[0] = field(u"Lens", FV_STRING, 40);
    fields[1] = field(u"Shots", FV_INTEGER, 0);
    int count = 2;
    INT64 definition = 0;
    ASSERT_EQ(access->EnsureFieldSetFields(8800, fields, count, nullptr, 0, definition), PROTOCOL_DONE);
    ASSERT_NE(definition, 0);
    EXPECT_EQ(access->FindFieldSetDefnByClientID(8800), definition);
    ASSERT_EQ(count, 2);
    std::set<INT64> made = {fields[0].FLD_SET_ID, fields[1].FLD_SET_ID};
    EXPECT_FALSE(made.count(0)) << "the fields were added";

    // The definition holds exactly those fields.
    CDBFieldSetFieldRec* joined = nullptr;
    int joinedCount = 0;
    ASSERT_TRUE(access->GetFieldSetFieldList(definition, &joined, &joinedCount));
    std::unique_ptr<CDBFieldSetFieldRec[]> ownedJoined(joined);
    std::set<INT64> listed;
    for (int i = 0; i < joinedCount; ++i)
        listed.insert(joined[i].FLD_SET_ID);
    EXPECT_EQ(listed, made);

    // With its ID the definition is only read: the caller's array is replaced.
    std::unique_ptr<CDBFieldSetFieldRec[]> again(new CDBFieldSetFieldRec[1]);
    again[0] = field(u"Never added", FV_STRING, 10);
    int againCount = 1;
    INT64 known = definition;
    ASSERT_EQ(access->EnsureFieldSetFields(8800, again, againCount, nullptr, 0, known), PROTOCOL_DONE);
    EXPECT_EQ(known, definition);
    ASSERT_EQ(againCount, 2);
    EXPECT_EQ((std::set<INT64>{again[0].FLD_SET_ID, again[1].FLD_SET_ID}), made);
    EXPECT_EQ(access->FindFieldSetDefnByClientID(8801), 0);

    // A definition that cannot be made answers 0 and adds nothing.
    CCatalogAccess nowhere(CatalogAccessOptions{.catalogPath = Widen(Folder("missing")), .operationSet = operations.get()});
    INT64 none = 0;
    std::unique_ptr<CDBFieldSetFieldRec[]> lost(new CDBFieldSetFieldRec[1]);
    lost[0] = field(u"Lost", FV_STRING, 10);
    int lostCount = 1;
    EXPECT_EQ(nowhere.EnsureFieldSetFields(8802, lost, lostCount, nullptr, 0, none), 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(lost[0].FLD_SET_ID, 0);
}

TEST(AnExtensionList, isJoinedWithCommasUpToTheFirstEmptyName)
{
    EXPECT_EQ(Narrow(JoinExtensionList({"jpg", "jpeg"}).GetString()), "jpg,jpeg");
    EXPECT_EQ(Narrow(JoinExtensionList({"", "jpeg"}).GetString()), "");
    EXPECT_EQ(Narrow(JoinExtensionList({}).GetString()), "");
}
} // namespace

} // namespace file_type_registration_test
