// The operation set: the common frame over the pool, the catalog's own
// operations, the remote set that supports nothing, the request manager's
// forwarding, the delivery of notifications, and the families' array
// copies, batch updates and exclusive frame.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/NotificationHandlers.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/ResultArray.h"
#include "Common/foundation/ThreadLib.h"
#include "Watchdog.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <limits>
#include <mutex>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace protocols_test {

using namespace cattest;

namespace
{
constexpr int kPoolPass = 20; // ms between the test pool's passes

template <class T> T& Local()
{
    static T value{};
    return value;
}

int CountCall(void* userValue, const CDBAsyncReport*, void*, int)
{
    ++*static_cast<int*>(userValue);
    return 0;
}

// Records what reaches the owner; tests wait for it.
class RecordingOwner : public CNotificationHandlers
{
public:
    int Notify(CNotification* notification) override
    {
        std::lock_guard<std::mutex> hold(lock);
        if (notification->GetKind() == CDBUpdateNotif::KIND)
            masks.push_back(static_cast<CDBUpdateNotif*>(notification)->GetMask());
        arrived.notify_all();
        return 1;
    }
    std::vector<DWORD> Masks()
    {
        std::lock_guard<std::mutex> hold(lock);
        return masks;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        masks.clear();
    }
    bool WaitFor(std::size_t count, std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, limit, [&] { return masks.size() >= count; });
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<DWORD> masks;
};

// A clock the test moves, so the queue's 500 ms rule is decided by the test.
std::atomic<DWORD> g_now{100000};
DWORD TestNow() { return g_now.load(); }

class AnOperationSet : public PhotosCatalogTest
{
protected:
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        // Operations open their own connections; the fixture's would stand
        // in the way of an exclusive one.
        core.reset();
        manager = nullptr;
        CDBUpdateNotifQueue::Instance().Reset();
        CDBUpdateNotifQueue::SetTickSource(&TestNow);
        pool = std::make_unique<CDBConnectionPool>(
            CDBConnectionPoolOptions{.passMilliseconds = kPoolPass, .shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        catalog = std::make_unique<CLocalDatabase>(Widen(Folder("cat")), operations.get());
    }
    void TearDown() override
    {
        catalog.reset();
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CDBUpdateNotifQueue::SetTickSource(&::GetTickCount);
        PhotosCatalogTest::TearDown();
    }
    void Later() { g_now += 1000; }
    INT64 AddAssetThrough(const char16_t* name)
    {
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = kOtherFile;
        record.NAME = name;
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        EXPECT_EQ(operations->AddAsset(catalog.get(), &record), PROTOCOL_DONE);
        return record.ASSET_ID;
    }

    Watchdog watchdog;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CLocalDatabase> catalog;
    RecordingOwner owner;
};

TEST_F(AnOperationSet, answersDoneForTheCatalogsSuccessAndPassesOtherStatusesOn)
{
    CDBFolderRec record;
    int created = 0;
    EXPECT_EQ(operations->GetFolderInfo(catalog.get(), root, CString(u"Photos"), 0, 0, created, &record),
              PROTOCOL_DONE);
    EXPECT_EQ(record.FOLDER_ID, folder);
    EXPECT_EQ(operations->GetFolderInfo(catalog.get(), folder, nullptr), DB_BAD_ARGUMENT);
    EXPECT_EQ(operations->GetFolderInfo(catalog.get(), 999999, &record), DB_NOT_FOUND);
    EXPECT_EQ(pool->GetConnectionCount(), 1) << "one connection served every call";
    EXPECT_EQ(pool->GetIdleCount(), 1);
}

TEST_F(AnOperationSet, dropsAConnectionThatReportedAnEngineError)
{
    CDBFolderRec record;
    ASSERT_EQ(operations->GetFolderInfo(catalog.get(), folder, &record), PROTOCOL_DONE);
    ASSERT_EQ(pool->GetConnectionCount(), 1);
    // The Folder table's index is overwritten in place under the open
    // connection: the engine fails the next search in it.
    {
        std::ofstream damage(Folder("cat") + "Folder.cdx", std::ios::binary | std::ios::in | std::ios::out);
        const std::string junk(8192, '\xff');
        damage.write(junk.data(), std::streamsize(junk.size()));
    }
    int created = 0;
    INT64 id = 0;
    const int status = operations->GetFolderID(catalog.get(), root, CString(u"Photos/new"), 1, 0, created, id);
    EXPECT_EQ(status, DB_ENGINE_ERROR);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "the failed connection is destroyed, not kept idle";
}

TEST_F(AnOperationSet, answersNotSupportedToEveryRemoteOperationOnCatalogsAndAssets)
{
    CRemoteProtocols operations;
    CLocalDatabase handle(Widen(Folder("cat")), &operations);
    int calls = 0;
    operations.SetOwner(&owner);
    EXPECT_EQ(operations.ReservedOperation(&handle), PROTOCOL_NOT_SUPPORTED) << "ReservedOperation";
    EXPECT_EQ(operations.ConnectCatalog(&handle), PROTOCOL_NOT_SUPPORTED) << "ConnectCatalog";
    EXPECT_EQ(operations.OpenCatalog(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "OpenCatalog";
    EXPECT_EQ(operations.OpenCatalogEx(&handle, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "OpenCatalogEx";
    EXPECT_EQ(operations.CloseCatalog(&handle), PROTOCOL_NOT_SUPPORTED) << "CloseCatalog";
    EXPECT_EQ(operations.CloseCatalogByName(&handle), PROTOCOL_NOT_SUPPORTED) << "CloseCatalogByName";
    EXPECT_EQ(operations.DeleteCatalog(&handle), PROTOCOL_NOT_SUPPORTED) << "DeleteCatalog";
    EXPECT_EQ(operations.RemoveCatalogConnections(CString(u"/nowhere")), PROTOCOL_NOT_SUPPORTED) << "RemoveCatalogConnections";
    EXPECT_EQ(operations.GetAssetInfo(&handle, nullptr, nullptr, CDBIDVector()), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(operations.GetAssetInfo(&handle, nullptr, 0, INT64(0), 0, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(operations.GetAssetInfo(&handle, nullptr, 0, nullptr, 0, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(operations.GetAssetInfo(&handle, nullptr, 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(operations.GetAssetInfo(&handle, INT64(0), nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(operations.GetAssetBasicInfo(&handle, nullptr, 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetBasicInfo";
    EXPECT_EQ(operations.AddAsset(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddAsset";
    EXPECT_EQ(operations.EditAsset(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditAsset";
    EXPECT_EQ(operations.IgnoredAssetRequest(&handle, 0, 0), PROTOCOL_NOT_SUPPORTED) << "IgnoredAssetRequest";
    EXPECT_EQ(operations.UpdateAssets(&handle, 0, 0, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateAssets";
    EXPECT_EQ(operations.UpdateAssets(&handle, nullptr, 0, nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateAssets";
    EXPECT_EQ(operations.DeleteAsset(&handle, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteAsset";
    EXPECT_EQ(operations.SetAssetFolder(&handle, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "SetAssetFolder";
    EXPECT_EQ(operations.InitFields(&handle, INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "InitFields";
    EXPECT_EQ(operations.InitFields(&handle, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "InitFields";
    EXPECT_EQ(operations.CopyAsset(&handle, INT64(0), INT64(0), CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "CopyAsset";
    EXPECT_EQ(operations.UpdateAssets(&handle, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "UpdateAssets";
    EXPECT_EQ(operations.GetScanInfo(&handle, nullptr, nullptr, CDBIDVector(), 0, 0, 0, 0, 0, 0, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetScanInfo";
    EXPECT_EQ(operations.GetRatingStatusList(&handle, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetRatingStatusList";
    EXPECT_EQ(operations.UpdateFileAndImageTypes(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "UpdateFileAndImageTypes";
    operations.AsyncGetAssetList(&handle, &CountCall, &calls, nullptr);
    operations.AsyncFullTextSearch(&handle, &CountCall, &calls, nullptr);
    EXPECT_EQ(operations.GetAssetList(&handle, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, INT64(0), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, INT64(0), 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetList";
    EXPECT_EQ(operations.GetAssetID(&handle, INT64(0), CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetID";
    EXPECT_EQ(operations.GetDateCount(&handle, INT64(0), INT64(0), 0, 0, 0, CDBTimestamp(), CDBTimestamp(), 0, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateCount";
    EXPECT_EQ(operations.GetDateRange(&handle, INT64(0), INT64(0), 0, 0, 0, CDBTimestamp(), CDBTimestamp(), nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateRange";
    EXPECT_EQ(operations.GetNextDate(&handle, INT64(0), INT64(0), 0, 0, 0, nullptr, 0, CDBTimestamp(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetNextDate";
    EXPECT_EQ(operations.GetPreviousDate(&handle, INT64(0), INT64(0), 0, 0, 0, nullptr, 0, CDBTimestamp(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetPreviousDate";
    EXPECT_EQ(operations.GetAssetIDList(&handle, nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetAssetIDList";
    EXPECT_EQ(operations.GetBrowseInfo(&handle, nullptr, 0, nullptr, 0, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetBrowseInfo";
    EXPECT_EQ(operations.AreAssetsInCategories(&handle, CDBIDVector(), nullptr, CDBIDVector(), 0), PROTOCOL_NOT_SUPPORTED) << "AreAssetsInCategories";
    EXPECT_EQ(operations.GetTaggedAssets(&handle, CDBIDVector(), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetTaggedAssets";
    EXPECT_EQ(operations.GetAutoCategoryItems(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAutoCategoryItems";
    EXPECT_EQ(calls, 0) << "a remote asynchronous operation never calls back";
    EXPECT_EQ(pool->GetConnectionCount(), 0);
}

TEST_F(AnOperationSet, answersNotSupportedToEveryRemoteOperationOnFieldSetsAndThumbnails)
{
    CRemoteProtocols operations;
    CLocalDatabase handle(Widen(Folder("cat")), &operations);
    int calls = 0;
    operations.SetOwner(&owner);
    EXPECT_EQ(operations.GetFieldSetDefnList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetDefnList";
    EXPECT_EQ(operations.GetFieldSetDefnIDsOrderByClientID(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetDefnIDsOrderByClientID";
    EXPECT_EQ(operations.AddFieldSetDefn(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFieldSetDefn";
    EXPECT_EQ(operations.EditFieldSetDefn(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFieldSetDefn";
    EXPECT_EQ(operations.DeleteFieldSetDefn(&handle, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteFieldSetDefn";
    EXPECT_EQ(operations.AddFieldSetDefnToFileType(&handle, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFieldSetDefnToFileType";
    EXPECT_EQ(operations.RemoveFieldSetDefnFromFileType(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveFieldSetDefnFromFileType";
    EXPECT_EQ(operations.GetFieldSetDefnListForFileType(&handle, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetDefnListForFileType";
    EXPECT_EQ(operations.GetFieldSetFieldList(&handle, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetFieldList";
    EXPECT_EQ(operations.GetFieldSetFieldIDsOrderByClientID(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetFieldIDsOrderByClientID";
    EXPECT_EQ(operations.GetFieldSetFieldInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetFieldInfo";
    EXPECT_EQ(operations.DeleteFieldSetFields(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "DeleteFieldSetFields";
    EXPECT_EQ(operations.UpdateClientID(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateClientID";
    EXPECT_EQ(operations.AddFieldToFieldDefn(&handle, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFieldToFieldDefn";
    EXPECT_EQ(operations.RemoveFieldFromDefn(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveFieldFromDefn";
    EXPECT_EQ(operations.AddFieldSetFields(&handle, nullptr, 0, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "AddFieldSetFields";
    EXPECT_EQ(operations.RemoveAllFieldSetDefnForFileType(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveAllFieldSetDefnForFileType";
    EXPECT_EQ(operations.GetThumbDefnList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbDefnList";
    EXPECT_EQ(operations.AddThumbDefn(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddThumbDefn";
    EXPECT_EQ(operations.EditThumbDefn(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditThumbDefn";
    EXPECT_EQ(operations.DeleteThumbDefn(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteThumbDefn";
    EXPECT_EQ(operations.GetThumbnailInfo(&handle, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailInfo";
    EXPECT_EQ(operations.GetThumbnailInfo(&handle, INT64(0), INT64(0), CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailInfo";
    EXPECT_EQ(operations.GetThumbnailInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailInfo";
    EXPECT_EQ(operations.AddThumbnail(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddThumbnail";
    EXPECT_EQ(operations.EditThumbnail(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditThumbnail";
    EXPECT_EQ(operations.DeleteThumbnail(&handle, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteThumbnail";
    EXPECT_EQ(operations.DoesThumbnailExist(&handle, INT64(0), INT64(0), Local<int>()), PROTOCOL_NOT_SUPPORTED) << "DoesThumbnailExist";
    EXPECT_EQ(operations.GetTotalThumbnailSize(&handle, nullptr, 0, Local<double>()), PROTOCOL_NOT_SUPPORTED) << "GetTotalThumbnailSize";
    EXPECT_EQ(operations.GetThumbnailBatch(&handle, INT64(0), nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailBatch";
    EXPECT_EQ(operations.SetThumbnailInfo(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "SetThumbnailInfo";
    EXPECT_EQ(operations.DoAnyThumbnailsExistInFolder(&handle, INT64(0), Local<int>(), 0), PROTOCOL_NOT_SUPPORTED) << "DoAnyThumbnailsExistInFolder";
    EXPECT_EQ(operations.DeleteThumbnailsInFolder(&handle, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteThumbnailsInFolder";
    EXPECT_EQ(operations.GetThumbnailCount(&handle, Local<int>(), 0), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailCount";
    EXPECT_EQ(operations.GetThumbnailSizes(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailSizes";
    EXPECT_EQ(calls, 0) << "a remote asynchronous operation never calls back";
    EXPECT_EQ(pool->GetConnectionCount(), 0);
}

TEST_F(AnOperationSet, answersNotSupportedToEveryRemoteOperationOnDatesFoldersAndTypes)
{
    CRemoteProtocols operations;
    CLocalDatabase handle(Widen(Folder("cat")), &operations);
    int calls = 0;
    operations.SetOwner(&owner);
    EXPECT_EQ(operations.GetDateInfoList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoList";
    EXPECT_EQ(operations.GetDateInfoListByDate(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoListByDate";
    EXPECT_EQ(operations.AddDateInfo(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddDateInfo";
    EXPECT_EQ(operations.EditDateInfo(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditDateInfo";
    EXPECT_EQ(operations.DeleteDateInfo(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteDateInfo";
    EXPECT_EQ(operations.UpdateDateInfoByDate(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateDateInfoByDate";
    EXPECT_EQ(operations.DeleteDateInfoByDate(&handle, CDBDate()), PROTOCOL_NOT_SUPPORTED) << "DeleteDateInfoByDate";
    EXPECT_EQ(operations.GetDateInfoByID(&handle, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoByID";
    EXPECT_EQ(operations.GetDateInfoByDate(&handle, CDBDate(), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoByDate";
    EXPECT_EQ(operations.UpdateDateInfoRecs(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateDateInfoRecs";
    EXPECT_EQ(operations.FillCalendarThumbnail(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "FillCalendarThumbnail";
    EXPECT_EQ(operations.GetFolderRootRec(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderRootRec";
    EXPECT_EQ(operations.GetFolderRootList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderRootList";
    EXPECT_EQ(operations.GetFolderRootRecByKey(&handle, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderRootRecByKey";
    EXPECT_EQ(operations.GetShelfDiscRootRec(&handle, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetShelfDiscRootRec";
    EXPECT_EQ(operations.AddFolderRoot(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFolderRoot";
    EXPECT_EQ(operations.EditFolderRoot(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFolderRoot";
    EXPECT_EQ(operations.DeleteFolderRoot(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteFolderRoot";
    EXPECT_EQ(operations.GetLocalFolderRootRecs(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLocalFolderRootRecs";
    EXPECT_EQ(operations.GetFolderID(&handle, INT64(0), CString(), 0, 0, Local<int>(), Local<INT64>()), PROTOCOL_NOT_SUPPORTED) << "GetFolderID";
    EXPECT_EQ(operations.GetFolderInfo(&handle, INT64(0), CString(), 0, 0, Local<int>(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderInfo";
    EXPECT_EQ(operations.GetFolderInfo(&handle, INT64(0), INT64(0), CString(), 0, 0, Local<int>(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderInfo";
    EXPECT_EQ(operations.GetFolderInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderInfo";
    EXPECT_EQ(operations.GetFolderPath(&handle, INT64(0), Local<CString>()), PROTOCOL_NOT_SUPPORTED) << "GetFolderPath";
    EXPECT_EQ(operations.AddFolder(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFolder";
    EXPECT_EQ(operations.EditFolder(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFolder";
    EXPECT_EQ(operations.DeleteFolder(&handle, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteFolder";
    EXPECT_EQ(operations.GetFolderTree(&handle, INT64(0), INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderTree";
    EXPECT_EQ(operations.MoveFolderTree(&handle, INT64(0), INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "MoveFolderTree";
    EXPECT_EQ(operations.GetFolderID(&handle, INT64(0), INT64(0), CString(), 0, 0, Local<int>(), Local<INT64>()), PROTOCOL_NOT_SUPPORTED) << "GetFolderID";
    EXPECT_EQ(operations.SetFolderExclusionState(&handle, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "SetFolderExclusionState";
    EXPECT_EQ(operations.GetChildList(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetChildList";
    EXPECT_EQ(operations.GetExclusionPaths(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetExclusionPaths";
    EXPECT_EQ(operations.RebindFolder(&handle, INT64(0), INT64(0), CString()), PROTOCOL_NOT_SUPPORTED) << "RebindFolder";
    EXPECT_EQ(operations.GetOfflineEditList(&handle, nullptr, 0, nullptr, CDBIDVector()), PROTOCOL_NOT_SUPPORTED) << "GetOfflineEditList";
    EXPECT_EQ(operations.GetFileTypeList(&handle, nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFileTypeList";
    EXPECT_EQ(operations.AddFileType(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFileType";
    EXPECT_EQ(operations.EditFileType(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFileType";
    EXPECT_EQ(operations.DeleteFileType(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteFileType";
    EXPECT_EQ(operations.GetAssetTypeList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetTypeList";
    EXPECT_EQ(operations.AddAssetType(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddAssetType";
    EXPECT_EQ(operations.EditAssetType(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditAssetType";
    EXPECT_EQ(operations.DeleteAssetType(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteAssetType";
    EXPECT_EQ(operations.AddFileTypeToAssetType(&handle, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "AddFileTypeToAssetType";
    EXPECT_EQ(operations.RemoveFileTypeFromAssetType(&handle, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveFileTypeFromAssetType";
    EXPECT_EQ(operations.GetFileTypeListForAssetType(&handle, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFileTypeListForAssetType";
    EXPECT_EQ(calls, 0) << "a remote asynchronous operation never calls back";
    EXPECT_EQ(pool->GetConnectionCount(), 0);
}

TEST_F(AnOperationSet, answersNotSupportedToEveryRemoteOperationOnCategoriesAndLookups)
{
    CRemoteProtocols operations;
    CLocalDatabase handle(Widen(Folder("cat")), &operations);
    int calls = 0;
    operations.SetOwner(&owner);
    EXPECT_EQ(operations.GetCategoryRootList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryRootList";
    EXPECT_EQ(operations.AddCategoryRoot(&handle, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "AddCategoryRoot";
    EXPECT_EQ(operations.EditCategoryRoot(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditCategoryRoot";
    EXPECT_EQ(operations.DeleteCategoryRoot(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteCategoryRoot";
    EXPECT_EQ(operations.GetCategoryIDByRootID(&handle, INT64(0), Local<INT64>()), PROTOCOL_NOT_SUPPORTED) << "GetCategoryIDByRootID";
    EXPECT_EQ(operations.GetCategoryInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryInfo";
    EXPECT_EQ(operations.AddCategory(&handle, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddCategory";
    EXPECT_EQ(operations.EditCategory(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditCategory";
    EXPECT_EQ(operations.DeleteCategory(&handle, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteCategory";
    EXPECT_EQ(operations.GetCategoryTree(&handle, INT64(0), INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryTree";
    EXPECT_EQ(operations.MoveCategoryTree(&handle, INT64(0), INT64(0), INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "MoveCategoryTree";
    EXPECT_EQ(operations.AddAssetsToCategory(&handle, INT64(0), nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "AddAssetsToCategory";
    EXPECT_EQ(operations.RemoveAssetsFromCategory(&handle, INT64(0), nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "RemoveAssetsFromCategory";
    EXPECT_EQ(operations.GetSortOrder(&handle, INT64(0), INT64(0), Local<int>()), PROTOCOL_NOT_SUPPORTED) << "GetSortOrder";
    EXPECT_EQ(operations.SetSortOrder(&handle, INT64(0), INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "SetSortOrder";
    EXPECT_EQ(operations.GetCategoryStatusList(&handle, 0, 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryStatusList";
    EXPECT_EQ(operations.CopyCategoryTree(&handle, INT64(0), INT64(0), INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "CopyCategoryTree";
    EXPECT_EQ(operations.MergeCategories(&handle, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "MergeCategories";
    EXPECT_EQ(operations.IsAssetCategorized(&handle, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "IsAssetCategorized";
    EXPECT_EQ(operations.UncategorizeAssets(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UncategorizeAssets";
    EXPECT_EQ(operations.GetCategoryAssetJoinList(&handle, INT64(0), 0, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryAssetJoinList";
    EXPECT_EQ(operations.GetLookupListList(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListList";
    EXPECT_EQ(operations.AddLookupList(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddLookupList";
    EXPECT_EQ(operations.EditLookupList(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditLookupList";
    EXPECT_EQ(operations.DeleteLookupList(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteLookupList";
    EXPECT_EQ(operations.GetLookupListItemList(&handle, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListItemList";
    EXPECT_EQ(operations.GetLookupListItemList(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListItemList";
    EXPECT_EQ(operations.GetLookupListItemInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListItemInfo";
    EXPECT_EQ(operations.AddLookupListItem(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddLookupListItem";
    EXPECT_EQ(operations.EditLookupListItem(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditLookupListItem";
    EXPECT_EQ(operations.DeleteLookupListItem(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteLookupListItem";
    EXPECT_EQ(calls, 0) << "a remote asynchronous operation never calls back";
    EXPECT_EQ(pool->GetConnectionCount(), 0);
}

TEST_F(AnOperationSet, answersNotSupportedToEveryRemoteOperationOnMaintenance)
{
    CRemoteProtocols operations;
    CLocalDatabase handle(Widen(Folder("cat")), &operations);
    int calls = 0;
    operations.SetOwner(&owner);
    operations.AsyncGetOrphanAssetCheckRecMap(&handle, &CountCall, &calls, nullptr);
    operations.AsyncRestoreGenerateRestoreRecs(&handle, &CountCall, &calls, nullptr);
    operations.AsyncOptimizeDB(&handle, &CountCall, &calls, nullptr);
    operations.AsyncExportCatalog(&handle, &CountCall, &calls, nullptr);
    operations.AsyncImportCatalog(&handle, &CountCall, &calls, nullptr);
    operations.AsyncBackupCatalog(&handle, &CountCall, &calls, nullptr);
    operations.AsyncRestoreCatalog(&handle, &CountCall, &calls, nullptr);
    operations.AsyncConvertDatabase(&handle, &CountCall, &calls, nullptr);
    operations.AsyncImportCatalogFromConnection(&handle, &CountCall, &calls, nullptr);
    operations.AsyncBackupGenerateBackupRecs(&handle, &CountCall, &calls, nullptr);
    operations.AsyncConvertShelfDisc(&handle, &CountCall, &calls, nullptr);
    operations.AsyncOptimizeWordTable(&handle, &CountCall, &calls, nullptr);
    EXPECT_EQ(operations.GetReScanVector(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetReScanVector";
    EXPECT_EQ(operations.SetImageTypeMap(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "SetImageTypeMap";
    EXPECT_EQ(operations.GetShelfDiscVersion(&handle, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetShelfDiscVersion";
    EXPECT_EQ(operations.ConvertDatabase(&handle, CDBMaintenanceInterface::ConvertRequest{}), PROTOCOL_NOT_SUPPORTED) << "ConvertDatabase";
    EXPECT_EQ(operations.BackupInit(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "BackupInit";
    EXPECT_EQ(operations.BackupUninit(&handle, 0), PROTOCOL_NOT_SUPPORTED) << "BackupUninit";
    EXPECT_EQ(operations.BackupCatalog(&handle, INT64(0), CString(), 0), PROTOCOL_NOT_SUPPORTED) << "BackupCatalog";
    EXPECT_EQ(operations.BackupCatalog(&handle, CString(), 0, CString(), 0), PROTOCOL_NOT_SUPPORTED) << "BackupCatalog";
    EXPECT_EQ(operations.ExportCatalog(&handle, CDBMaintenanceInterface::ExportRequest{}), PROTOCOL_NOT_SUPPORTED) << "ExportCatalog";
    EXPECT_EQ(operations.BackupAddAssetBackupRecs(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "BackupAddAssetBackupRecs";
    EXPECT_EQ(operations.BackupGenerateBackupRecs(&handle, CString(), 0, 0, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "BackupGenerateBackupRecs";
    EXPECT_EQ(operations.GetLastFullBackupInfo(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetLastFullBackupInfo";
    EXPECT_EQ(operations.GetLastIncrementalBackupInfo(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetLastIncrementalBackupInfo";
    EXPECT_EQ(operations.OptimizeDB(&handle, 0), PROTOCOL_NOT_SUPPORTED) << "OptimizeDB";
    EXPECT_EQ(operations.RemoveOrphans(&handle, nullptr, 0, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "RemoveOrphans";
    EXPECT_EQ(operations.RestoreCatalog(&handle, CString()), PROTOCOL_NOT_SUPPORTED) << "RestoreCatalog";
    EXPECT_EQ(operations.RestoreCatalog(&handle, CString(), 0), PROTOCOL_NOT_SUPPORTED) << "RestoreCatalog";
    EXPECT_EQ(operations.ImportCatalog(&handle, CDBMaintenanceInterface::ImportRequest{}), PROTOCOL_NOT_SUPPORTED) << "ImportCatalog";
    EXPECT_EQ(operations.GetImportLocalFolderRootList(&handle, 0, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetImportLocalFolderRootList";
    EXPECT_EQ(operations.RunCatalogConverter(&handle, 0, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "RunCatalogConverter";
    EXPECT_EQ(operations.ConvertDatabase(&handle, 0, CString(), CString(), CDBConverterIDs(), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "ConvertDatabase";
    EXPECT_EQ(operations.ImportCatalogFromCD(&handle, CString(), CString(), 0), PROTOCOL_NOT_SUPPORTED) << "ImportCatalogFromCD";
    EXPECT_EQ(operations.RemoveFolderContents(&handle, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "RemoveFolderContents";
    EXPECT_EQ(operations.UpgradeDatabase(&handle), PROTOCOL_NOT_SUPPORTED) << "UpgradeDatabase";
    EXPECT_EQ(operations.GetBackupSize(&handle, Local<CBackupInfo>(), nullptr, nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetBackupSize";
    EXPECT_EQ(operations.GetBackupList(&handle, Local<std::vector<CBackupInfo>>()), PROTOCOL_NOT_SUPPORTED) << "GetBackupList";
    EXPECT_EQ(operations.AddBackupUnit(&handle, INT64(0), Local<CBackupInfo>()), PROTOCOL_NOT_SUPPORTED) << "AddBackupUnit";
    EXPECT_EQ(operations.RemoveBackupUnit(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveBackupUnit";
    EXPECT_EQ(operations.GetBackupAssets(&handle, INT64(0), Local<std::vector<CBackupAsset>>()), PROTOCOL_NOT_SUPPORTED) << "GetBackupAssets";
    EXPECT_EQ(operations.AddBackupAssetInfo(&handle, INT64(0), CBackupAsset()), PROTOCOL_NOT_SUPPORTED) << "AddBackupAssetInfo";
    EXPECT_EQ(operations.GetRestoreAssets(&handle, CDBIDVector(), Local<std::vector<CBackupAsset>>()), PROTOCOL_NOT_SUPPORTED) << "GetRestoreAssets";
    EXPECT_EQ(operations.AddBackupSpanDiscID(&handle, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "AddBackupSpanDiscID";
    EXPECT_EQ(operations.RebindSpecialFolder(&handle, CString(), CString()), PROTOCOL_NOT_SUPPORTED) << "RebindSpecialFolder";
    EXPECT_EQ(operations.ResetRipInfo(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "ResetRipInfo";
    EXPECT_EQ(calls, 0) << "a remote asynchronous operation never calls back";
    EXPECT_EQ(pool->GetConnectionCount(), 0);
}

TEST_F(AnOperationSet, answersNotSupportedToEveryRemoteOperationOnDevicesActivitiesAndConnections)
{
    CRemoteProtocols operations;
    CLocalDatabase handle(Widen(Folder("cat")), &operations);
    int calls = 0;
    operations.SetOwner(&owner);
    EXPECT_EQ(operations.GetSyncDeviceList(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetSyncDeviceList";
    EXPECT_EQ(operations.AddSyncDevice(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddSyncDevice";
    EXPECT_EQ(operations.EditSyncDevice(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditSyncDevice";
    EXPECT_EQ(operations.DeleteSyncDevice(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteSyncDevice";
    EXPECT_EQ(operations.GetJoinSyncDeviceAssetListBySyncDevice(&handle, INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinSyncDeviceAssetListBySyncDevice";
    EXPECT_EQ(operations.GetJoinSyncDeviceAssetInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinSyncDeviceAssetInfo";
    EXPECT_EQ(operations.AddJoinSyncDeviceAsset(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddJoinSyncDeviceAsset";
    EXPECT_EQ(operations.EditJoinSyncDeviceAsset(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditJoinSyncDeviceAsset";
    EXPECT_EQ(operations.DeleteJoinSyncDeviceAsset(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteJoinSyncDeviceAsset";
    EXPECT_EQ(operations.DeleteJoinRecsMarkedForDeletion(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteJoinRecsMarkedForDeletion";
    EXPECT_EQ(operations.GetActivityList(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetActivityList";
    EXPECT_EQ(operations.AddActivity(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddActivity";
    EXPECT_EQ(operations.EditActivity(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditActivity";
    EXPECT_EQ(operations.DeleteActivity(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteActivity";
    EXPECT_EQ(operations.GetJoinActivityAssetInfo(&handle, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinActivityAssetInfo";
    EXPECT_EQ(operations.GetJoinActivityAssetInfo(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinActivityAssetInfo";
    EXPECT_EQ(operations.GetJoinActivityAssetCount(&handle, INT64(0), INT64(0), Local<int>()), PROTOCOL_NOT_SUPPORTED) << "GetJoinActivityAssetCount";
    EXPECT_EQ(operations.AddJoinActivityAsset(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddJoinActivityAsset";
    EXPECT_EQ(operations.EditJoinActivityAsset(&handle, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditJoinActivityAsset";
    EXPECT_EQ(operations.DeleteJoinActivityAsset(&handle, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteJoinActivityAsset";
    EXPECT_EQ(operations.GetActivityDateCount(&handle, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetActivityDateCount";
    EXPECT_EQ(operations.ReservedTextValueOperation(&handle, new CString(u"text"), 0), 0) << "ReservedTextValueOperation";
    EXPECT_EQ(operations.ReservedTextOperation(&handle, new CString(u"text")), 0) << "ReservedTextOperation";
    EXPECT_EQ(operations.HoldPooledConnection(&handle), PROTOCOL_NOT_SUPPORTED) << "HoldPooledConnection";
    EXPECT_EQ(operations.PingOperationSet(&handle), PROTOCOL_NOT_SUPPORTED) << "PingOperationSet";
    EXPECT_EQ(operations.CyclePooledConnection(&handle), PROTOCOL_NOT_SUPPORTED) << "CyclePooledConnection";
    EXPECT_EQ(operations.PingOperationSetEx(&handle, 0, 0), PROTOCOL_NOT_SUPPORTED) << "PingOperationSetEx";
    EXPECT_EQ(operations.CreatePooledConnection(&handle), PROTOCOL_NOT_SUPPORTED) << "CreatePooledConnection";
    EXPECT_EQ(calls, 0) << "a remote asynchronous operation never calls back";
    EXPECT_EQ(pool->GetConnectionCount(), 0);
}

TEST_F(AnOperationSet, answersNotSupportedForANullHandleAtTheRequestManagerOnCatalogsAndAssets)
{
    CDatabaseRequestManager requests(pool.get());
    int calls = 0;
    EXPECT_EQ(requests.ConnectCatalog(nullptr), PROTOCOL_NOT_SUPPORTED) << "ConnectCatalog";
    EXPECT_EQ(requests.OpenCatalog(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "OpenCatalog";
    EXPECT_EQ(requests.OpenCatalogEx(nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "OpenCatalogEx";
    EXPECT_EQ(requests.CloseCatalog(nullptr), PROTOCOL_NOT_SUPPORTED) << "CloseCatalog";
    EXPECT_EQ(requests.CloseCatalogByName(nullptr), PROTOCOL_NOT_SUPPORTED) << "CloseCatalogByName";
    EXPECT_EQ(requests.DeleteCatalog(nullptr), PROTOCOL_NOT_SUPPORTED) << "DeleteCatalog";
    EXPECT_EQ(requests.RemoveCatalogConnections(nullptr), PROTOCOL_NOT_SUPPORTED) << "RemoveCatalogConnections";
    EXPECT_EQ(requests.GetAssetInfo(nullptr, nullptr, nullptr, CDBIDVector()), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(requests.GetAssetInfo(nullptr, nullptr, 0, INT64(0), 0, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(requests.GetAssetInfo(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(requests.GetAssetInfo(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(requests.GetAssetInfo(nullptr, INT64(0), nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetInfo";
    EXPECT_EQ(requests.GetAssetBasicInfo(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetBasicInfo";
    EXPECT_EQ(requests.AddAsset(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddAsset";
    EXPECT_EQ(requests.EditAsset(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditAsset";
    EXPECT_EQ(requests.IgnoredAssetRequest(nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "IgnoredAssetRequest";
    EXPECT_EQ(requests.UpdateAssets(nullptr, 0, 0, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateAssets";
    EXPECT_EQ(requests.UpdateAssets(nullptr, nullptr, 0, nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateAssets";
    EXPECT_EQ(requests.DeleteAsset(nullptr, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteAsset";
    EXPECT_EQ(requests.SetAssetFolder(nullptr, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "SetAssetFolder";
    EXPECT_EQ(requests.InitFields(nullptr, INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "InitFields";
    EXPECT_EQ(requests.InitFields(nullptr, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "InitFields";
    EXPECT_EQ(requests.CopyAsset(nullptr, INT64(0), INT64(0), CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "CopyAsset";
    EXPECT_EQ(requests.UpdateAssets(nullptr, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "UpdateAssets";
    EXPECT_EQ(requests.GetScanInfo(nullptr, nullptr, nullptr, CDBIDVector(), 0, 0, 0, 0, 0, 0, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetScanInfo";
    EXPECT_EQ(requests.GetRatingStatusList(nullptr, nullptr, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetRatingStatusList";
    EXPECT_EQ(requests.UpdateFileAndImageTypes(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "UpdateFileAndImageTypes";
    EXPECT_EQ(requests.AsyncGetAssetList(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncGetAssetList";
    EXPECT_EQ(requests.AsyncFullTextSearch(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncFullTextSearch";
    EXPECT_EQ(requests.GetAssetList(nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, INT64(0), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, INT64(0), 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetList";
    EXPECT_EQ(requests.GetAssetID(nullptr, INT64(0), CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetID";
    EXPECT_EQ(requests.GetDateCount(nullptr, INT64(0), INT64(0), 0, CDBTimestamp(), CDBTimestamp(), 0, nullptr, 0, nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetDateCount";
    EXPECT_EQ(requests.GetDateRange(nullptr, INT64(0), INT64(0), 0, CDBTimestamp(), CDBTimestamp(), nullptr, 0, nullptr, nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetDateRange";
    EXPECT_EQ(requests.GetNextDate(nullptr, INT64(0), INT64(0), 0, nullptr, 0, CDBTimestamp(), nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetNextDate";
    EXPECT_EQ(requests.GetPreviousDate(nullptr, INT64(0), INT64(0), 0, nullptr, 0, CDBTimestamp(), nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetPreviousDate";
    EXPECT_EQ(requests.GetAssetIDList(nullptr, nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "GetAssetIDList";
    EXPECT_EQ(requests.GetBrowseInfo(nullptr, nullptr, 0, nullptr, 0, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetBrowseInfo";
    EXPECT_EQ(requests.AreAssetsInCategories(nullptr, CDBIDVector(), nullptr, CDBIDVector(), 0), PROTOCOL_NOT_SUPPORTED) << "AreAssetsInCategories";
    EXPECT_EQ(requests.GetTaggedAssets(nullptr, CDBIDVector(), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetTaggedAssets";
    EXPECT_EQ(requests.GetAutoCategoryItems(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAutoCategoryItems";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "nothing reached the pool";
}

TEST_F(AnOperationSet, answersNotSupportedForANullHandleAtTheRequestManagerOnFieldSetsAndThumbnails)
{
    CDatabaseRequestManager requests(pool.get());
    int calls = 0;
    EXPECT_EQ(requests.GetFieldSetDefnList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetDefnList";
    EXPECT_EQ(requests.GetFieldSetDefnIDsOrderByClientID(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetDefnIDsOrderByClientID";
    EXPECT_EQ(requests.AddFieldSetDefn(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFieldSetDefn";
    EXPECT_EQ(requests.EditFieldSetDefn(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFieldSetDefn";
    EXPECT_EQ(requests.DeleteFieldSetDefn(nullptr, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteFieldSetDefn";
    EXPECT_EQ(requests.AddFieldSetDefnToFileType(nullptr, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFieldSetDefnToFileType";
    EXPECT_EQ(requests.RemoveFieldSetDefnFromFileType(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveFieldSetDefnFromFileType";
    EXPECT_EQ(requests.GetFieldSetDefnListForFileType(nullptr, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetDefnListForFileType";
    EXPECT_EQ(requests.GetFieldSetFieldList(nullptr, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetFieldList";
    EXPECT_EQ(requests.GetFieldSetFieldIDsOrderByClientID(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetFieldIDsOrderByClientID";
    EXPECT_EQ(requests.GetFieldSetFieldInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFieldSetFieldInfo";
    EXPECT_EQ(requests.DeleteFieldSetFields(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "DeleteFieldSetFields";
    EXPECT_EQ(requests.UpdateClientID(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateClientID";
    EXPECT_EQ(requests.AddFieldToFieldDefn(nullptr, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFieldToFieldDefn";
    EXPECT_EQ(requests.RemoveFieldFromDefn(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveFieldFromDefn";
    EXPECT_EQ(requests.AddFieldSetFields(nullptr, nullptr, 0, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "AddFieldSetFields";
    EXPECT_EQ(requests.RemoveAllFieldSetDefnForFileType(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveAllFieldSetDefnForFileType";
    EXPECT_EQ(requests.GetThumbDefnList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbDefnList";
    EXPECT_EQ(requests.AddThumbDefn(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddThumbDefn";
    EXPECT_EQ(requests.EditThumbDefn(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditThumbDefn";
    EXPECT_EQ(requests.DeleteThumbDefn(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteThumbDefn";
    EXPECT_EQ(requests.GetThumbnailInfo(nullptr, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailInfo";
    EXPECT_EQ(requests.GetThumbnailInfo(nullptr, INT64(0), INT64(0), CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailInfo";
    EXPECT_EQ(requests.GetThumbnailInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailInfo";
    EXPECT_EQ(requests.AddThumbnail(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddThumbnail";
    EXPECT_EQ(requests.EditThumbnail(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditThumbnail";
    EXPECT_EQ(requests.DeleteThumbnail(nullptr, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteThumbnail";
    EXPECT_EQ(requests.DoesThumbnailExist(nullptr, INT64(0), INT64(0), Local<int>()), PROTOCOL_NOT_SUPPORTED) << "DoesThumbnailExist";
    EXPECT_EQ(requests.GetTotalThumbnailSize(nullptr, nullptr, 0, Local<double>()), PROTOCOL_NOT_SUPPORTED) << "GetTotalThumbnailSize";
    EXPECT_EQ(requests.GetThumbnailBatch(nullptr, INT64(0), nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailBatch";
    EXPECT_EQ(requests.SetThumbnailInfo(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "SetThumbnailInfo";
    EXPECT_EQ(requests.DoAnyThumbnailsExistInFolder(nullptr, INT64(0), Local<int>(), 0), PROTOCOL_NOT_SUPPORTED) << "DoAnyThumbnailsExistInFolder";
    EXPECT_EQ(requests.DeleteThumbnailsInFolder(nullptr, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteThumbnailsInFolder";
    EXPECT_EQ(requests.GetThumbnailCount(nullptr, Local<int>(), 0), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailCount";
    EXPECT_EQ(requests.GetThumbnailSizes(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetThumbnailSizes";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "nothing reached the pool";
}

TEST_F(AnOperationSet, answersNotSupportedForANullHandleAtTheRequestManagerOnDatesFoldersAndTypes)
{
    CDatabaseRequestManager requests(pool.get());
    int calls = 0;
    EXPECT_EQ(requests.GetDateInfoList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoList";
    EXPECT_EQ(requests.GetDateInfoListByDate(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoListByDate";
    EXPECT_EQ(requests.AddDateInfo(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddDateInfo";
    EXPECT_EQ(requests.EditDateInfo(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditDateInfo";
    EXPECT_EQ(requests.DeleteDateInfo(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteDateInfo";
    EXPECT_EQ(requests.UpdateDateInfoByDate(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateDateInfoByDate";
    EXPECT_EQ(requests.DeleteDateInfoByDate(nullptr, CDBDate()), PROTOCOL_NOT_SUPPORTED) << "DeleteDateInfoByDate";
    EXPECT_EQ(requests.GetDateInfoByID(nullptr, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoByID";
    EXPECT_EQ(requests.GetDateInfoByDate(nullptr, CDBDate(), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetDateInfoByDate";
    EXPECT_EQ(requests.UpdateDateInfoRecs(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UpdateDateInfoRecs";
    EXPECT_EQ(requests.FillCalendarThumbnail(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "FillCalendarThumbnail";
    EXPECT_EQ(requests.GetFolderRootRec(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderRootRec";
    EXPECT_EQ(requests.GetFolderRootList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderRootList";
    EXPECT_EQ(requests.GetFolderRootRecByKey(nullptr, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderRootRecByKey";
    EXPECT_EQ(requests.GetShelfDiscRootRec(nullptr, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetShelfDiscRootRec";
    EXPECT_EQ(requests.AddFolderRoot(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFolderRoot";
    EXPECT_EQ(requests.EditFolderRoot(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFolderRoot";
    EXPECT_EQ(requests.DeleteFolderRoot(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteFolderRoot";
    EXPECT_EQ(requests.GetLocalFolderRootRecs(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLocalFolderRootRecs";
    EXPECT_EQ(requests.GetFolderID(nullptr, INT64(0), CString(), 0, 0, Local<int>(), Local<INT64>()), PROTOCOL_NOT_SUPPORTED) << "GetFolderID";
    EXPECT_EQ(requests.GetFolderInfo(nullptr, INT64(0), CString(), 0, 0, Local<int>(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderInfo";
    EXPECT_EQ(requests.GetFolderInfo(nullptr, INT64(0), INT64(0), CString(), 0, 0, Local<int>(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderInfo";
    EXPECT_EQ(requests.GetFolderInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderInfo";
    EXPECT_EQ(requests.GetFolderPath(nullptr, INT64(0), Local<CString>()), PROTOCOL_NOT_SUPPORTED) << "GetFolderPath";
    EXPECT_EQ(requests.AddFolder(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFolder";
    EXPECT_EQ(requests.EditFolder(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFolder";
    EXPECT_EQ(requests.DeleteFolder(nullptr, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteFolder";
    EXPECT_EQ(requests.GetFolderTree(nullptr, INT64(0), INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFolderTree";
    EXPECT_EQ(requests.MoveFolderTree(nullptr, INT64(0), INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "MoveFolderTree";
    EXPECT_EQ(requests.GetFolderID(nullptr, INT64(0), INT64(0), CString(), 0, 0, Local<int>(), Local<INT64>()), PROTOCOL_NOT_SUPPORTED) << "GetFolderID";
    EXPECT_EQ(requests.SetFolderExclusionState(nullptr, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "SetFolderExclusionState";
    EXPECT_EQ(requests.GetChildList(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetChildList";
    EXPECT_EQ(requests.GetExclusionPaths(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetExclusionPaths";
    EXPECT_EQ(requests.RebindFolder(nullptr, INT64(0), INT64(0), CString()), PROTOCOL_NOT_SUPPORTED) << "RebindFolder";
    EXPECT_EQ(requests.GetOfflineEditList(nullptr, nullptr, 0, nullptr, CDBIDVector()), PROTOCOL_NOT_SUPPORTED) << "GetOfflineEditList";
    EXPECT_EQ(requests.GetFileTypeList(nullptr, nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFileTypeList";
    EXPECT_EQ(requests.AddFileType(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddFileType";
    EXPECT_EQ(requests.EditFileType(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditFileType";
    EXPECT_EQ(requests.DeleteFileType(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteFileType";
    EXPECT_EQ(requests.GetAssetTypeList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetAssetTypeList";
    EXPECT_EQ(requests.AddAssetType(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddAssetType";
    EXPECT_EQ(requests.EditAssetType(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditAssetType";
    EXPECT_EQ(requests.DeleteAssetType(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteAssetType";
    EXPECT_EQ(requests.AddFileTypeToAssetType(nullptr, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "AddFileTypeToAssetType";
    EXPECT_EQ(requests.RemoveFileTypeFromAssetType(nullptr, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveFileTypeFromAssetType";
    EXPECT_EQ(requests.GetFileTypeListForAssetType(nullptr, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetFileTypeListForAssetType";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "nothing reached the pool";
}

TEST_F(AnOperationSet, answersNotSupportedForANullHandleAtTheRequestManagerOnCategoriesAndLookups)
{
    CDatabaseRequestManager requests(pool.get());
    int calls = 0;
    EXPECT_EQ(requests.GetCategoryRootList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryRootList";
    EXPECT_EQ(requests.AddCategoryRoot(nullptr, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "AddCategoryRoot";
    EXPECT_EQ(requests.EditCategoryRoot(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditCategoryRoot";
    EXPECT_EQ(requests.DeleteCategoryRoot(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteCategoryRoot";
    EXPECT_EQ(requests.GetCategoryIDByRootID(nullptr, INT64(0), Local<INT64>()), PROTOCOL_NOT_SUPPORTED) << "GetCategoryIDByRootID";
    EXPECT_EQ(requests.GetCategoryInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryInfo";
    EXPECT_EQ(requests.AddCategory(nullptr, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "AddCategory";
    EXPECT_EQ(requests.EditCategory(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditCategory";
    EXPECT_EQ(requests.DeleteCategory(nullptr, INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "DeleteCategory";
    EXPECT_EQ(requests.GetCategoryTree(nullptr, INT64(0), INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryTree";
    EXPECT_EQ(requests.MoveCategoryTree(nullptr, INT64(0), INT64(0), INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "MoveCategoryTree";
    EXPECT_EQ(requests.AddAssetsToCategory(nullptr, INT64(0), nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "AddAssetsToCategory";
    EXPECT_EQ(requests.RemoveAssetsFromCategory(nullptr, INT64(0), nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "RemoveAssetsFromCategory";
    EXPECT_EQ(requests.GetSortOrder(nullptr, INT64(0), INT64(0), Local<int>()), PROTOCOL_NOT_SUPPORTED) << "GetSortOrder";
    EXPECT_EQ(requests.SetSortOrder(nullptr, INT64(0), INT64(0), 0), PROTOCOL_NOT_SUPPORTED) << "SetSortOrder";
    EXPECT_EQ(requests.GetCategoryStatusList(nullptr, 0, 0, nullptr, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryStatusList";
    EXPECT_EQ(requests.CopyCategoryTree(nullptr, INT64(0), INT64(0), INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "CopyCategoryTree";
    EXPECT_EQ(requests.MergeCategories(nullptr, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "MergeCategories";
    EXPECT_EQ(requests.IsAssetCategorized(nullptr, nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "IsAssetCategorized";
    EXPECT_EQ(requests.UncategorizeAssets(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "UncategorizeAssets";
    EXPECT_EQ(requests.GetCategoryAssetJoinList(nullptr, INT64(0), 0, 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetCategoryAssetJoinList";
    EXPECT_EQ(requests.GetLookupListList(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListList";
    EXPECT_EQ(requests.AddLookupList(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddLookupList";
    EXPECT_EQ(requests.EditLookupList(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditLookupList";
    EXPECT_EQ(requests.DeleteLookupList(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteLookupList";
    EXPECT_EQ(requests.GetLookupListItemList(nullptr, INT64(0), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListItemList";
    EXPECT_EQ(requests.GetLookupListItemList(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListItemList";
    EXPECT_EQ(requests.GetLookupListItemInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetLookupListItemInfo";
    EXPECT_EQ(requests.AddLookupListItem(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddLookupListItem";
    EXPECT_EQ(requests.EditLookupListItem(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditLookupListItem";
    EXPECT_EQ(requests.DeleteLookupListItem(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteLookupListItem";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "nothing reached the pool";
}

TEST_F(AnOperationSet, answersNotSupportedForANullHandleAtTheRequestManagerOnMaintenance)
{
    CDatabaseRequestManager requests(pool.get());
    int calls = 0;
    EXPECT_EQ(requests.AsyncGetOrphanAssetCheckRecMap(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncGetOrphanAssetCheckRecMap";
    EXPECT_EQ(requests.AsyncRestoreGenerateRestoreRecs(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncRestoreGenerateRestoreRecs";
    EXPECT_EQ(requests.AsyncOptimizeDB(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncOptimizeDB";
    EXPECT_EQ(requests.AsyncExportCatalog(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncExportCatalog";
    EXPECT_EQ(requests.AsyncImportCatalog(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncImportCatalog";
    EXPECT_EQ(requests.AsyncBackupCatalog(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncBackupCatalog";
    EXPECT_EQ(requests.AsyncRestoreCatalog(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncRestoreCatalog";
    EXPECT_EQ(requests.AsyncConvertDatabase(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncConvertDatabase";
    EXPECT_EQ(requests.AsyncImportCatalogFromConnection(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncImportCatalogFromConnection";
    EXPECT_EQ(requests.AsyncBackupGenerateBackupRecs(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncBackupGenerateBackupRecs";
    EXPECT_EQ(requests.AsyncConvertShelfDisc(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncConvertShelfDisc";
    EXPECT_EQ(requests.AsyncOptimizeWordTable(nullptr, &CountCall, &calls, nullptr), PROTOCOL_NOT_SUPPORTED) << "AsyncOptimizeWordTable";
    EXPECT_EQ(requests.GetReScanVector(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetReScanVector";
    EXPECT_EQ(requests.SetImageTypeMap(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "SetImageTypeMap";
    EXPECT_EQ(requests.GetShelfDiscVersion(nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetShelfDiscVersion";
    EXPECT_EQ(requests.ConvertDatabase(nullptr, CDBMaintenanceInterface::ConvertRequest{}), PROTOCOL_NOT_SUPPORTED) << "ConvertDatabase";
    EXPECT_EQ(requests.BackupInit(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "BackupInit";
    EXPECT_EQ(requests.BackupUninit(nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "BackupUninit";
    EXPECT_EQ(requests.BackupCatalog(nullptr, INT64(0), CString(), 0), PROTOCOL_NOT_SUPPORTED) << "BackupCatalog";
    EXPECT_EQ(requests.BackupCatalog(nullptr, CString(), 0, CString(), 0), PROTOCOL_NOT_SUPPORTED) << "BackupCatalog";
    EXPECT_EQ(requests.ExportCatalog(nullptr, CDBMaintenanceInterface::ExportRequest{}), PROTOCOL_NOT_SUPPORTED) << "ExportCatalog";
    EXPECT_EQ(requests.BackupAddAssetBackupRecs(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "BackupAddAssetBackupRecs";
    EXPECT_EQ(requests.BackupGenerateBackupRecs(nullptr, CString(), 0, 0, 0, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "BackupGenerateBackupRecs";
    EXPECT_EQ(requests.GetLastFullBackupInfo(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetLastFullBackupInfo";
    EXPECT_EQ(requests.GetLastIncrementalBackupInfo(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "GetLastIncrementalBackupInfo";
    EXPECT_EQ(requests.OptimizeDB(nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "OptimizeDB";
    EXPECT_EQ(requests.RemoveOrphans(nullptr, nullptr, 0, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "RemoveOrphans";
    EXPECT_EQ(requests.RestoreCatalog(nullptr, CString()), PROTOCOL_NOT_SUPPORTED) << "RestoreCatalog";
    EXPECT_EQ(requests.RestoreCatalog(nullptr, CString(), 0), PROTOCOL_NOT_SUPPORTED) << "RestoreCatalog";
    EXPECT_EQ(requests.ImportCatalog(nullptr, CDBMaintenanceInterface::ImportRequest{}), PROTOCOL_NOT_SUPPORTED) << "ImportCatalog";
    EXPECT_EQ(requests.GetImportLocalFolderRootList(nullptr, 0, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetImportLocalFolderRootList";
    EXPECT_EQ(requests.RunCatalogConverter(nullptr, 0, CString(), nullptr), PROTOCOL_NOT_SUPPORTED) << "RunCatalogConverter";
    EXPECT_EQ(requests.ConvertDatabase(nullptr, 0, CString(), CString(), CDBConverterIDs(), nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "ConvertDatabase";
    EXPECT_EQ(requests.ImportCatalogFromCD(nullptr, CString(), CString(), 0), PROTOCOL_NOT_SUPPORTED) << "ImportCatalogFromCD";
    EXPECT_EQ(requests.RemoveFolderContents(nullptr, nullptr, 0), PROTOCOL_NOT_SUPPORTED) << "RemoveFolderContents";
    EXPECT_EQ(requests.UpgradeDatabase(nullptr), PROTOCOL_NOT_SUPPORTED) << "UpgradeDatabase";
    EXPECT_EQ(requests.GetBackupSize(nullptr, Local<CBackupInfo>(), nullptr, nullptr, nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetBackupSize";
    EXPECT_EQ(requests.GetBackupList(nullptr, Local<std::vector<CBackupInfo>>()), PROTOCOL_NOT_SUPPORTED) << "GetBackupList";
    EXPECT_EQ(requests.AddBackupUnit(nullptr, INT64(0), Local<CBackupInfo>()), PROTOCOL_NOT_SUPPORTED) << "AddBackupUnit";
    EXPECT_EQ(requests.RemoveBackupUnit(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "RemoveBackupUnit";
    EXPECT_EQ(requests.GetBackupAssets(nullptr, INT64(0), Local<std::vector<CBackupAsset>>()), PROTOCOL_NOT_SUPPORTED) << "GetBackupAssets";
    EXPECT_EQ(requests.AddBackupAssetInfo(nullptr, INT64(0), CBackupAsset()), PROTOCOL_NOT_SUPPORTED) << "AddBackupAssetInfo";
    EXPECT_EQ(requests.GetRestoreAssets(nullptr, CDBIDVector(), Local<std::vector<CBackupAsset>>()), PROTOCOL_NOT_SUPPORTED) << "GetRestoreAssets";
    EXPECT_EQ(requests.AddBackupSpanDiscID(nullptr, INT64(0), INT64(0)), PROTOCOL_NOT_SUPPORTED) << "AddBackupSpanDiscID";
    EXPECT_EQ(requests.RebindSpecialFolder(nullptr, CString(), CString()), PROTOCOL_NOT_SUPPORTED) << "RebindSpecialFolder";
    EXPECT_EQ(requests.ResetRipInfo(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "ResetRipInfo";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "nothing reached the pool";
}

TEST_F(AnOperationSet, answersNotSupportedForANullHandleAtTheRequestManagerOnDevicesActivitiesAndConnections)
{
    CDatabaseRequestManager requests(pool.get());
    int calls = 0;
    EXPECT_EQ(requests.GetSyncDeviceList(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetSyncDeviceList";
    EXPECT_EQ(requests.AddSyncDevice(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddSyncDevice";
    EXPECT_EQ(requests.EditSyncDevice(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditSyncDevice";
    EXPECT_EQ(requests.DeleteSyncDevice(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteSyncDevice";
    EXPECT_EQ(requests.GetJoinSyncDeviceAssetListBySyncDevice(nullptr, INT64(0), 0, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinSyncDeviceAssetListBySyncDevice";
    EXPECT_EQ(requests.GetJoinSyncDeviceAssetInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinSyncDeviceAssetInfo";
    EXPECT_EQ(requests.AddJoinSyncDeviceAsset(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddJoinSyncDeviceAsset";
    EXPECT_EQ(requests.EditJoinSyncDeviceAsset(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditJoinSyncDeviceAsset";
    EXPECT_EQ(requests.DeleteJoinSyncDeviceAsset(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteJoinSyncDeviceAsset";
    EXPECT_EQ(requests.DeleteJoinRecsMarkedForDeletion(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteJoinRecsMarkedForDeletion";
    EXPECT_EQ(requests.GetActivityList(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "GetActivityList";
    EXPECT_EQ(requests.AddActivity(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddActivity";
    EXPECT_EQ(requests.EditActivity(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditActivity";
    EXPECT_EQ(requests.DeleteActivity(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteActivity";
    EXPECT_EQ(requests.GetJoinActivityAssetInfo(nullptr, INT64(0), INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinActivityAssetInfo";
    EXPECT_EQ(requests.GetJoinActivityAssetInfo(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetJoinActivityAssetInfo";
    EXPECT_EQ(requests.GetJoinActivityAssetCount(nullptr, INT64(0), INT64(0), Local<int>()), PROTOCOL_NOT_SUPPORTED) << "GetJoinActivityAssetCount";
    EXPECT_EQ(requests.AddJoinActivityAsset(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "AddJoinActivityAsset";
    EXPECT_EQ(requests.EditJoinActivityAsset(nullptr, nullptr), PROTOCOL_NOT_SUPPORTED) << "EditJoinActivityAsset";
    EXPECT_EQ(requests.DeleteJoinActivityAsset(nullptr, INT64(0)), PROTOCOL_NOT_SUPPORTED) << "DeleteJoinActivityAsset";
    EXPECT_EQ(requests.GetActivityDateCount(nullptr, INT64(0), nullptr), PROTOCOL_NOT_SUPPORTED) << "GetActivityDateCount";
    EXPECT_EQ(requests.HoldPooledConnection(nullptr), PROTOCOL_NOT_SUPPORTED) << "HoldPooledConnection";
    EXPECT_EQ(requests.PingOperationSet(nullptr), PROTOCOL_NOT_SUPPORTED) << "PingOperationSet";
    EXPECT_EQ(requests.PingOperationSetEx(nullptr, 0, 0), PROTOCOL_NOT_SUPPORTED) << "PingOperationSetEx";
    EXPECT_EQ(requests.CreatePooledConnection(nullptr), PROTOCOL_NOT_SUPPORTED) << "CreatePooledConnection";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "nothing reached the pool";
}

TEST_F(AnOperationSet, isReachedThroughTheRequestManagerWithTheHandlesOwnSet)
{
    CDatabaseRequestManager requests(pool.get());
    CString path;
    EXPECT_EQ(requests.GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    EXPECT_EQ(Utf8(path), "Photos/");
    CRemoteProtocols remote;
    CLocalDatabase elsewhere(Widen(Folder("cat")), &remote);
    EXPECT_EQ(requests.GetFolderPath(&elsewhere, folder, path), PROTOCOL_NOT_SUPPORTED);
    int calls = 0;
    EXPECT_EQ(requests.AsyncOptimizeDB(catalog.get(), &CountCall, &calls, nullptr), 0)
        << "no asynchronous service takes the request";
    EXPECT_EQ(requests.RemoveCatalogConnections(catalog.get()), PROTOCOL_DONE);
    EXPECT_EQ(pool->GetConnectionCount(), 0);
    requests.StopCatalogLayer();
    EXPECT_EQ(requests.GetFolderPath(catalog.get(), folder, path), CDBConnectionPool::POOL_STOPPING);
}

TEST_F(AnOperationSet, connectsANewCatalogOnceAndThenFindsIt)
{
    std::filesystem::create_directories(Folder("new"));
    CLocalDatabase fresh(Widen(Folder("new")), operations.get());
    EXPECT_EQ(operations->ConnectCatalog(&fresh), PROTOCOL_DONE);
    EXPECT_TRUE(std::filesystem::exists(Folder("new") + "Config.dbf"));
    EXPECT_EQ(operations->ConnectCatalog(&fresh), PROTOCOL_CATALOG_EXISTS);
    CString path;
    EXPECT_EQ(operations->GetFolderPath(&fresh, 1, path), DB_NOT_FOUND) << "an empty catalog, connected";
}

TEST_F(AnOperationSet, neverCreatesACatalogOverOneThatLostItsConfiguration)
{
    std::filesystem::remove(Folder("cat") + "Config.dbf");
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("cat")))
        before[entry.path().filename().string()] = ReadFile(entry.path().string());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(operations->ConnectCatalog(catalog.get()), DB_NO_CATALOG);
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("cat")))
        after[entry.path().filename().string()] = ReadFile(entry.path().string());
    EXPECT_TRUE(before == after) << "every file of the catalog stays as it was";
}

TEST_F(AnOperationSet, deletesACatalogOnlyThroughAnExclusiveConnection)
{
    EXPECT_EQ(operations->DeleteCatalog(catalog.get()), DB_NEEDS_EXCLUSIVE);
    EXPECT_TRUE(std::filesystem::exists(Folder("cat") + "Config.dbf"));
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    EXPECT_EQ(operations->DeleteCatalog(catalog.get()), PROTOCOL_DONE);
    EXPECT_FALSE(std::filesystem::exists(Folder("cat") + "Config.dbf"));
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

TEST_F(AnOperationSet, runsAHandlesOperationsOnItsHeldConnectionUntilItIsClosed)
{
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    CString path;
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    EXPECT_EQ(pool->GetConnectionCount(), 1) << "no pooled connection beside the exclusive one";
    CDBConnection* second = nullptr;
    EXPECT_EQ(operations->OpenCatalog(catalog.get(), &second), CDBConnectionPool::POOL_BUSY);
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), CDBConnectionPool::POOL_STALE)
        << "a handle that still names a closed connection is refused";
    catalog->ClearConnection();
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);

    ASSERT_EQ(operations->OpenCatalogEx(catalog.get(), 1, &second), PROTOCOL_DONE);
    catalog->SetConnection(second);
    EXPECT_TRUE(second->IsOptimizing());
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    EXPECT_EQ(operations->CloseCatalogByName(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

// ---- notifications

TEST_F(AnOperationSet, mergesChangesOfOneKindIntoOneNotification)
{
    operations->SetOwner(&owner);
    auto* first = new CDBUpdateNotif(Widen(Folder("cat")));
    first->SetMask(NOTIFY_CATEGORIES);
    auto* second = new CDBUpdateNotif(Widen(Folder("cat")));
    second->SetMask(NOTIFY_EXIF_DATE);
    CDBUpdateNotifQueue::Instance().Add(first);
    CDBUpdateNotifQueue::Instance().Add(second);
    Later();
    EXPECT_EQ(operations->PingOperationSet(catalog.get()), PROTOCOL_DONE);
    EXPECT_EQ(owner.Masks(), (std::vector<DWORD>{NOTIFY_CATEGORIES | NOTIFY_EXIF_DATE}));
}

TEST_F(AnOperationSet, keepsNotificationsQueuedWithoutAnOwner)
{
    AddAssetThrough(u"a.jpg");
    EXPECT_GE(CDBUpdateNotifQueue::Instance().GetCount(), 1);
    EXPECT_TRUE(owner.Masks().empty());
    Later();
    operations->SetOwner(&owner);
    EXPECT_EQ(operations->PingOperationSet(catalog.get()), PROTOCOL_DONE);
    EXPECT_FALSE(owner.Masks().empty());
    EXPECT_EQ(CDBUpdateNotifQueue::Instance().GetCount(), 0);
}

TEST_F(AnOperationSet, deliversTheChangesOfDeleteFolderWithTheNextFullFrame)
{
    operations->SetOwner(&owner);
    CDBFolderRec record;
    record.NAME = u"gone";
    record.FOLD_RT_ID = root;
    ASSERT_EQ(operations->AddFolder(catalog.get(), folder, &record), PROTOCOL_DONE);
    AddAssetThrough(u"a.jpg"); // in Photos
    CDBAssetRec inside;
    inside.FOLDER_ID = record.FOLDER_ID;
    inside.FILE_TP_ID = kOtherFile;
    inside.NAME = u"b.jpg";
    inside.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
    ASSERT_EQ(operations->AddAsset(catalog.get(), &inside), PROTOCOL_DONE);
    Later();
    operations->PingOperationSet(catalog.get());
    owner.Clear();
    Later();
    ASSERT_EQ(operations->DeleteFolder(catalog.get(), record.FOLDER_ID, /*force=*/1), PROTOCOL_DONE);
    EXPECT_TRUE(owner.Masks().empty()) << "DeleteFolder delivers nothing itself";
    CString path;
    ASSERT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    EXPECT_FALSE(owner.Masks().empty()) << "the next operation delivers what DeleteFolder queued";
}

TEST_F(AnOperationSet, deliversAHeldBackNotificationWithinAboutASecondWithoutAnotherOperation)
{
    CDBUpdateNotifQueue::SetTickSource(&::GetTickCount);
    ThreadLib::Init(0); // the layer's request service runs its threads through the registry
    CDatabaseRequestManager requests(pool.get());
    ASSERT_EQ(requests.StartCatalogLayer(&owner), 1);
    CLocalDatabase handle(Widen(Folder("cat")), requests.GetLocalProtocols());
    auto add = [&](const char16_t* name) {
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = kOtherFile;
        record.NAME = name;
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        return requests.AddAsset(&handle, &record);
    };
    ASSERT_EQ(add(u"one.jpg"), PROTOCOL_DONE);
    ASSERT_TRUE(owner.WaitFor(1, std::chrono::seconds(10)));
    // The same kind of change right after: held back by the 500 ms rule.
    ASSERT_EQ(add(u"two.jpg"), PROTOCOL_DONE);
    EXPECT_TRUE(owner.WaitFor(2, std::chrono::seconds(10))) << "the pool's pass delivers it once due";
    const auto masks = owner.Masks();
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0], masks[1]);
    requests.StopCatalogLayer();
}

// ---- families

TEST_F(AnOperationSet, copiesFolderRootsIntoAnArrayTheCallerFrees)
{
    CDBFolderRootRec* roots = reinterpret_cast<CDBFolderRootRec*>(0x1);
    int count = -1;
    // The fixture's catalog has its one root.
    ASSERT_EQ(operations->GetFolderRootList(catalog.get(), &roots, &count), PROTOCOL_DONE);
    ASSERT_EQ(count, 1);
    delete[] roots;

    std::filesystem::create_directories(Folder("empty"));
    CLocalDatabase empty(Widen(Folder("empty")), operations.get());
    ASSERT_EQ(operations->ConnectCatalog(&empty), PROTOCOL_DONE);
    roots = reinterpret_cast<CDBFolderRootRec*>(0x1);
    EXPECT_EQ(operations->GetFolderRootList(&empty, &roots, &count), PROTOCOL_DONE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(roots, reinterpret_cast<CDBFolderRootRec*>(0x1)) << "no array for no roots";

    for (const char16_t* name : {u"/a", u"/b", u"/c"})
    {
        CDBFolderRootRec record = RootRecord(name, u"Local", name + 1);
        INT64 rootFolder = 0;
        ASSERT_EQ(operations->AddFolderRoot(&empty, &record, &rootFolder), PROTOCOL_DONE);
    }
    ASSERT_EQ(operations->GetFolderRootList(&empty, &roots, &count), PROTOCOL_DONE);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Utf8(roots[0].NAME), "/a");
    EXPECT_EQ(Utf8(roots[2].NAME), "/c");
    EXPECT_LT(roots[0].FOLD_RT_ID, roots[1].FOLD_RT_ID);
    delete[] roots;
}

TEST_F(AnOperationSet, refusesAResultArrayWhoseSizeOverflows)
{
    EXPECT_EQ(AllocateResultArray<CDBFolderRootRec>(std::numeric_limits<std::size_t>::max() / 2), nullptr);
    EXPECT_EQ(AllocateResultArray<INT64>(std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(AllocateResultArray<INT64>(0), nullptr);
    INT64* three = AllocateResultArray<INT64>(3);
    ASSERT_NE(three, nullptr);
    delete[] three;
}

TEST_F(AnOperationSet, givesTheSameChangesToEveryAssetOfATemplateUpdateWithOneNotification)
{
    const INT64 a = AddAssetThrough(u"a.jpg");
    const INT64 b = AddAssetThrough(u"b.jpg");
    Later();
    operations->SetOwner(&owner);
    operations->PingOperationSet(catalog.get());
    owner.Clear();
    Later();

    CDBAssetRec changes;
    changes.CAPTION = u"same caption";
    changes.RATING = 4;
    changes.writeMask[0] = ASSET_CAPTION | ASSET_RATING;
    const INT64 ids[] = {a, 987654, b};
    EXPECT_EQ(operations->UpdateAssets(catalog.get(), ids, 3, &changes), PROTOCOL_DONE);
    EXPECT_EQ(owner.Masks().size(), 1u) << "one notification for the batch";
    EXPECT_EQ(changes.writeMask[0], DWORD(ASSET_CAPTION | ASSET_RATING)) << "the masks come back as given";

    for (INT64 id : {a, b})
    {
        const DWORD mask[2] = {ASSET_CAPTION | ASSET_RATING, 0};
        CDBAssetRec read;
        ASSERT_EQ(operations->GetAssetInfo(catalog.get(), id, nullptr, 0, &read, mask), PROTOCOL_DONE);
        EXPECT_EQ(Utf8(read.CAPTION), "same caption") << id;
        EXPECT_EQ(read.RATING, 4) << id;
    }
    EXPECT_EQ(operations->UpdateAssets(catalog.get(), ids, 0, &changes), PROTOCOL_DONE)
        << "an empty batch is a success like any other";
}

TEST_F(AnOperationSet, setsSortOrdersOfManyAssets)
{
    const INT64 a = AddAssetThrough(u"a.jpg");
    const INT64 b = AddAssetThrough(u"b.jpg");
    const INT64 ids[] = {a, b};
    const int orders[] = {7, 3};
    ASSERT_EQ(operations->UpdateAssets(catalog.get(), 0, 0, ids, orders, 2), PROTOCOL_DONE);
    const INT64 fields[] = {0};
    CDBAssetRec* records = nullptr;
    int count = 0;
    ASSERT_EQ(operations->GetAssetInfo(catalog.get(), ids, 2, fields, 0, /*unused=*/0, &records, &count),
              PROTOCOL_DONE);
    ASSERT_EQ(count, 2);
    std::map<INT64, int> sorted;
    for (int i = 0; i < count; ++i)
        sorted[records[i].ASSET_ID] = records[i].SORT_ORDER;
    delete[] records;
    EXPECT_EQ(sorted[a], 7);
    EXPECT_EQ(sorted[b], 3);
}

TEST_F(AnOperationSet, passesTheScanChecksInTheInterfacesOrder)
{
    constexpr ULONGLONG kScanned = 130000000000000000ULL;
    CDBAssetRec added;
    added.FOLDER_ID = folder;
    added.FILE_TP_ID = kOtherFile;
    added.NAME = u"exif-only.jpg";
    added.HASEXIFSCN = 1;   // its EXIF was read
    added.HASVORDBSC = 0;   // its embedded data was not
    added.LMTSCNCMPL.value = kScanned;
    added.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_HASEXIFSCN | ASSET_LMTSCNCMPL;
    added.writeMask[1] = ASSET2_HASVORDBSC;
    ASSERT_EQ(operations->AddAsset(catalog.get(), &added), PROTOCOL_DONE);

    const struct
    {
        int requireEmbeddedData;
        int requireExifScanned;
        WORD flags;
    } cases[] = {
        {0, 0, 0},
        {0, 1, 0},   // the EXIF scan it has
        {1, 0, 0x1}, // the embedded data it lacks: scan again
    };
    for (const auto& c : cases)
    {
        CollectionClass<CDBAssetRec> records;
        auto* record = new CDBAssetRec;
        record->FOLDER_ID = folder;
        record->NAME = u"exif-only.jpg";
        record->FTMODIFIED.value = kScanned;
        records.Add(1, record);
        const DWORD mask[2] = {ASSET_NAME, 0};
        ASSERT_EQ(operations->GetScanInfo(catalog.get(), &records, mask, CDBIDVector(), /*checkThumbnails=*/0,
                                          c.requireEmbeddedData, /*checkFirstThumbnail=*/0, c.requireExifScanned,
                                          0, 0, 0, 0),
                  PROTOCOL_DONE);
        EXPECT_EQ(record->statusFlags, c.flags) << c.requireEmbeddedData << c.requireExifScanned;
    }
}

TEST_F(AnOperationSet, refusesChangesThroughAReadOnlyHandle)
{
    CString path = catalog->GetPath();
    CDBConnection* readOnly = nullptr;
    ASSERT_EQ(pool->OpenExclusive(path, &readOnly, CDBConnectionCore::ACCESS_READ_ONLY), CDBConnectionPool::POOL_OK);
    catalog->SetConnection(readOnly);
    CDBFolderRec record;
    record.FOLD_RT_ID = root;
    record.NAME = u"refused";
    EXPECT_EQ(operations->AddFolder(catalog.get(), folder, &record), DB_READ_ONLY);
    CDBFolderRootRec rootRecord = RootRecord(u"/x", u"Local", u"X");
    INT64 rootFolder = 0;
    EXPECT_EQ(operations->AddFolderRoot(catalog.get(), &rootRecord, &rootFolder), DB_READ_ONLY);
    CString text;
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, text), PROTOCOL_DONE) << "reading is allowed";
    EXPECT_TRUE(readOnly->IsConnected()) << "a refusal keeps the connection";
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

TEST_F(AnOperationSet, copiesLookupListsAndTheirItemsIntoArrays)
{
    ASSERT_EQ(operations->GetLookupListItemList(catalog.get(), 0, (CollectionClass<CDBLookupListItemRec>*)nullptr),
              DB_BAD_ARGUMENT);
    CDBLookupListRec added;
    added.NAME = u"Moods";
    ASSERT_EQ(operations->AddLookupList(catalog.get(), &added), PROTOCOL_DONE);
    for (const char* key : {"calm", "bright"})
    {
        CDBLookupListItemRec item;
        item.LUL_ID = added.LUL_ID;
        item.KEY = key;
        item.VALUE = Widen(key);
        ASSERT_EQ(operations->AddLookupListItem(catalog.get(), &item), PROTOCOL_DONE);
    }
    CDBLookupListRec* listArray = nullptr;
    int listCount = 0;
    ASSERT_EQ(operations->GetLookupListList(catalog.get(), &listArray, &listCount), PROTOCOL_DONE);
    ASSERT_GT(listCount, 0);
    EXPECT_EQ(Utf8(listArray[listCount - 1].NAME), "Moods");
    delete[] listArray;

    CDBLookupListItemRec* items = nullptr;
    int itemCount = 0;
    ASSERT_EQ(operations->GetLookupListItemList(catalog.get(), added.LUL_ID, &items, &itemCount), PROTOCOL_DONE);
    ASSERT_EQ(itemCount, 2);
    EXPECT_EQ(items[0].KEY, "calm");
    EXPECT_EQ(Utf8(items[1].VALUE), "bright");
    EXPECT_EQ(items[1].LUL_ID, added.LUL_ID);
    delete[] items;

    CDBLookupListRec empty;
    empty.NAME = u"Empty";
    ASSERT_EQ(operations->AddLookupList(catalog.get(), &empty), PROTOCOL_DONE);
    items = reinterpret_cast<CDBLookupListItemRec*>(0x1);
    EXPECT_EQ(operations->GetLookupListItemList(catalog.get(), empty.LUL_ID, &items, &itemCount), PROTOCOL_DONE);
    EXPECT_EQ(itemCount, 0);
    EXPECT_EQ(items, reinterpret_cast<CDBLookupListItemRec*>(0x1)) << "no array for no items";
    CollectionClass<CDBLookupListItemRec> collection;
    EXPECT_EQ(operations->GetLookupListItemList(catalog.get(), empty.LUL_ID, &collection), PROTOCOL_DONE);
    EXPECT_EQ(collection.GetCount(), 0u);
}

TEST_F(AnOperationSet, copiesEveryMemberOfTheFieldsOfAFieldList)
{
    CDBFieldSetFieldRec* fields = nullptr;
    int count = 0;
    ASSERT_EQ(operations->GetFieldSetFieldList(catalog.get(), 0, &fields, &count), PROTOCOL_DONE);
    ASSERT_GT(count, 0);
    CollectionClass<CDBFieldSetFieldRec> direct;
    {
        CDBConnectionCore reader;
        ASSERT_EQ(reader.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        ASSERT_EQ(reader.GetFieldSetInterface()->GetFieldSetFieldList(0, &direct), DB_OK);
    }
    ASSERT_EQ(unsigned(count), direct.GetCount());
    int sideTableFields = 0;
    for (int i = 0; i < count; ++i)
    {
        const CDBFieldSetFieldRec* same = direct.Items()[std::size_t(i)];
        EXPECT_EQ(fields[i].FLD_SET_ID, same->FLD_SET_ID);
        EXPECT_EQ(fields[i].FS_TABL_ID, same->FS_TABL_ID) << same->COL_NAME;
        sideTableFields += fields[i].FS_TABL_ID != 0;
    }
    EXPECT_GT(sideTableFields, 0) << "fields of side tables keep their table";
    delete[] fields;
}

TEST_F(AnOperationSet, listsTheTwoThumbnailDefinitionsOfANewCatalog)
{
    CDBThumbDefnRec* definitions = nullptr;
    unsigned count = 0;
    ASSERT_EQ(operations->GetThumbDefnList(catalog.get(), &definitions, &count), PROTOCOL_DONE);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(definitions[0].WIDTH, 240);
    EXPECT_EQ(definitions[1].WIDTH, 120);
    delete[] definitions;
    EXPECT_EQ(operations->GetThumbnailBatch(catalog.get(), 1, nullptr, 0), PROTOCOL_NOT_SUPPORTED);
    EXPECT_EQ(pool->GetConnectionCount(), 1) << "a batch of none takes no connection";
}

TEST_F(AnOperationSet, opensAndEndsAnExclusiveConnectionAroundAFieldStructureChange)
{
    const INT64 none[] = {0};
    const int status = operations->DeleteFieldSetFields(catalog.get(), none, 0);
    EXPECT_NE(status, CDBConnectionPool::POOL_BUSY);
    CString path = catalog->GetPath();
    EXPECT_EQ(pool->GetLending(path), 0) << "the frame ended its own lending";
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE) << "nothing is left lent";
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), CDBConnectionPool::POOL_STALE)
        << "this handle does not hold it";
    EXPECT_EQ(pool->CloseExclusive(path, exclusive), CDBConnectionPool::POOL_OK);

    CDBConnection* optimised = nullptr;
    ASSERT_EQ(operations->OpenCatalogEx(catalog.get(), 1, &optimised), PROTOCOL_DONE);
    catalog->SetConnection(optimised);
    CDBFieldSetFieldRec field;
    EXPECT_EQ(operations->AddFieldSetFields(catalog.get(), &field, 1, nullptr, 0), CDBConnectionPool::POOL_NEEDS_MODE)
        << "no field structure change inside an optimisation bracket";
    EXPECT_EQ(operations->CloseCatalogByName(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

TEST_F(AnOperationSet, givesEveryConnectionBackAfterManyThreadsRunRandomOperationsOnTwoCatalogs)
{
    std::filesystem::create_directories(Folder("other"));
    CLocalDatabase setup(Widen(Folder("other")), operations.get());
    ASSERT_EQ(operations->ConnectCatalog(&setup), PROTOCOL_DONE);
    // More threads than the pool's ten connections, so that some wait (the
    // pool's own volume is bench/catalogpool.cpp's).
    constexpr int kThreads = 12;
    constexpr int kRounds = 30;
    std::atomic<int> unexpected{0};
    std::atomic<int> done{0};
    std::mutex seenLock;
    std::vector<std::string> seen; // what each unexpected answer was, for the failure message
    auto note = [&](const std::string& what) {
        ++unexpected;
        std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back(what);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(t) * 104729u + 3u);
            CLocalDatabase mine(Widen(Folder("cat")), operations.get());
            CLocalDatabase other(Widen(Folder("other")), operations.get());
            for (int round = 0; round < kRounds; ++round)
            {
                CLocalDatabase& handle = random() % 2 ? mine : other;
                const unsigned what = random() % 10;
                int status = PROTOCOL_DONE;
                if (what == 0)
                {
                    // An exclusive opening, one operation on it, its close.
                    CDBConnection* held = nullptr;
                    status = operations->OpenCatalog(&handle, &held);
                    if (status == CDBConnectionPool::POOL_BUSY)
                        continue;
                    if (status == PROTOCOL_DONE)
                    {
                        handle.SetConnection(held);
                        CDBFolderRootRec* roots = nullptr;
                        int count = 0;
                        status = operations->GetFolderRootList(&handle, &roots, &count);
                        if (count > 0)
                            delete[] roots;
                        if (const int closed = operations->CloseCatalog(&handle); closed != PROTOCOL_DONE)
                            note("close " + std::to_string(closed));
                        handle.ClearConnection();
                    }
                }
                else if (what < 4 && &handle == &mine)
                {
                    CDBFolderRec record;
                    record.FOLD_RT_ID = root;
                    record.NAME = Widen("t" + std::to_string(t) + "r" + std::to_string(round));
                    status = operations->AddFolder(&handle, folder, &record);
                }
                else
                {
                    CDBThumbDefnRec* definitions = nullptr;
                    unsigned count = 0;
                    status = operations->GetThumbDefnList(&handle, &definitions, &count);
                    if (count != 2)
                        note("definitions " + std::to_string(count));
                    delete[] definitions;
                }
                if (status == PROTOCOL_DONE)
                    ++done;
                else
                    note("kind " + std::to_string(what) + " status " + std::to_string(status));
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(unexpected, 0) << ::testing::PrintToString(seen);
    EXPECT_GT(done, kThreads * kRounds / 2);
    EXPECT_EQ(pool->GetWaiterCount(), 0);
    EXPECT_EQ(pool->GetConnectionCount(), pool->GetIdleCount()) << "every connection is back";
    EXPECT_LE(pool->GetConnectionCount(), 10);
    for (const char* name : {"cat", "other"})
    {
        CString folderText = Widen(Folder(name));
        EXPECT_EQ(pool->GetLending(folderText), 0) << name;
    }
}

TEST_F(AnOperationSet, runsABackupOnTheHoldItsInitTook)
{
    // Without a hold of its own the handle cannot end or feed a run.
    EXPECT_EQ(operations->BackupUninit(catalog.get(), /*endHold=*/1), CDBConnectionPool::POOL_STALE);
    EXPECT_EQ(operations->BackupAddAssetBackupRecs(catalog.get(), nullptr, 0), CDBConnectionPool::POOL_STALE);

    CDBConnection* hold = reinterpret_cast<CDBConnection*>(0x1);
    ASSERT_EQ(operations->BackupInit(catalog.get(), &hold), PROTOCOL_DONE);
    ASSERT_NE(hold, nullptr) << "the run's hold is handed to the caller";
    catalog->SetConnection(hold);
    EXPECT_EQ(operations->BackupAddAssetBackupRecs(catalog.get(), nullptr, 0), PROTOCOL_DONE);
    CDBBackupAssetRec saved;
    saved.ASSET_ID = 5;
    saved.TARGET_LOC = u"/backup/a.jpg";
    EXPECT_EQ(operations->BackupAddAssetBackupRecs(catalog.get(), &saved, 1), PROTOCOL_DONE);
    CBackupInfo unit;
    ULONGLONG catalogSize = 0, thumbnailSize = 0, assetSize = 0;
    int assetCount = 0;
    EXPECT_EQ(operations->GetBackupSize(catalog.get(), unit, &catalogSize, &thumbnailSize, &assetSize, &assetCount),
              CDBConnectionPool::POOL_BUSY)
        << "an operation that needs its own exclusive connection waits for no run of its own handle";

    // Another handle's operation waits for the run and then runs.
    CLocalDatabase other(Widen(Folder("cat")), operations.get());
    std::atomic<bool> ran{false};
    auto waiting = std::async(std::launch::async, [&] {
        CString path;
        const int status = operations->GetFolderPath(&other, folder, path);
        ran = true;
        return status;
    });
    ASSERT_TRUE(pool->WaitForExclusiveWaiters(1, 20000));
    EXPECT_FALSE(ran);
    EXPECT_EQ(operations->BackupUninit(catalog.get(), /*endHold=*/1), PROTOCOL_DONE);
    catalog->ClearConnection();
    EXPECT_EQ(waiting.get(), PROTOCOL_DONE);

    // A run on a handle that already holds the catalog keeps that hold.
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    hold = reinterpret_cast<CDBConnection*>(0x1);
    ASSERT_EQ(operations->BackupInit(catalog.get(), &hold), PROTOCOL_DONE);
    EXPECT_EQ(hold, nullptr) << "no new hold was taken";
    EXPECT_EQ(operations->BackupUninit(catalog.get(), /*endHold=*/0), PROTOCOL_DONE);
    CString path;
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE) << "still held";
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

TEST_F(AnOperationSet, answersTheModeAndStubStatusesOfMaintenance)
{
    EXPECT_EQ(operations->UpgradeDatabase(catalog.get()), DB_NEEDS_EXCLUSIVE)
        << "an exclusive connection opened for the call is not the mode an upgrade needs";
    CString path = catalog->GetPath();
    EXPECT_EQ(pool->GetLending(path), 0) << "the frame ended the hold it took";
    CBackupInfo info;
    EXPECT_EQ(operations->GetLastFullBackupInfo(catalog.get(), &info, 0), DB_NOT_SUPPORTED);
    EXPECT_EQ(operations->GetLastIncrementalBackupInfo(catalog.get(), &info, 0), DB_NOT_SUPPORTED);
    std::vector<CBackupInfo> units;
    EXPECT_EQ(operations->GetBackupList(catalog.get(), units), PROTOCOL_DONE);
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(operations->OptimizeDB(catalog.get(), 0), PROTOCOL_DONE);
    EXPECT_EQ(pool->GetLending(path), 0);
}

TEST_F(AnOperationSet, upgradesOnlyOnAHeldConnectionThatOpensNoTables)
{
    // An optimised opening (flags 3: asset and folder tables) shares the
    // catalog: no upgrade on it.
    CDBConnection* optimised = nullptr;
    ASSERT_EQ(operations->OpenCatalogEx(catalog.get(), /*optimizationFlags=*/3, &optimised), PROTOCOL_DONE);
    ASSERT_NE(optimised, nullptr);
    EXPECT_EQ(optimised->GetAccessMode(), CDBConnectionCore::ACCESS_SHARED);
    catalog->SetConnection(optimised);
    EXPECT_EQ(operations->UpgradeDatabase(catalog.get()), DB_NEEDS_EXCLUSIVE);
    EXPECT_EQ(operations->CloseCatalogByName(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();

    // Held in the mode that opens no tables, the upgrade runs and rewrites
    // the version file.
    CString folder = catalog->GetPath();
    const std::string versionFile = Folder("cat") + "ver.bin";
    std::remove(versionFile.c_str());
    CDBConnection* bare = nullptr;
    ASSERT_EQ(pool->OpenExclusive(folder, &bare, CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES),
              CDBConnectionPool::POOL_OK);
    catalog->SetConnection(bare);
    EXPECT_EQ(operations->UpgradeDatabase(catalog.get()), PROTOCOL_DONE);
    EXPECT_TRUE(std::filesystem::exists(versionFile));
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
    EXPECT_EQ(pool->GetLending(folder), 0);
}

TEST_F(AnOperationSet, refusesOperationsWhileAnotherProcessHoldsTheCatalog)
{
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const std::string folderText = Folder("cat");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        CDBConnectionPool childPool(CDBConnectionPoolOptions{.shutdownPauses = 0});
        CLocalProtocols childOperations(&childPool);
        CLocalDatabase held(Widen(folderText), &childOperations);
        CDBConnection* exclusive = nullptr;
        const char opened = childOperations.OpenCatalog(&held, &exclusive) == PROTOCOL_DONE ? 'y' : 'n';
        held.SetConnection(exclusive);
        (void)!::write(ready[1], &opened, 1);
        char go = 0;
        (void)!::read(done[0], &go, 1);
        const int closed = childOperations.CloseCatalog(&held);
        held.ClearConnection();
        (void)!::write(ready[1], closed == PROTOCOL_DONE ? "y" : "n", 1);
        ::_exit(0);
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 'y');
    CString path;
    const int refused = operations->GetFolderPath(catalog.get(), folder, path);
    EXPECT_NE(refused, PROTOCOL_DONE) << "the other process has the catalog to itself";
    CDBFolderRec record;
    record.NAME = u"while held";
    record.FOLD_RT_ID = root;
    EXPECT_NE(operations->AddFolder(catalog.get(), folder, &record), PROTOCOL_DONE);
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    char closed = 0;
    ASSERT_EQ(::read(ready[0], &closed, 1), 1);
    EXPECT_EQ(closed, 'y');
    int exitStatus = 0;
    ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    EXPECT_EQ(Utf8(path), "Photos/");
    int created = 0;
    EXPECT_EQ(operations->GetFolderInfo(catalog.get(), root, CString(u"Photos/while held"), 0, 0, created, &record),
              DB_NOT_FOUND)
        << "the refused change left nothing";
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}
} // namespace

} // namespace protocols_test
