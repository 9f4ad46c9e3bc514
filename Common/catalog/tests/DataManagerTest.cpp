// The catalog's data manager: one opening of the catalog whatever the number
// of threads asking, the host asked first, a catalog that cannot be opened
// told to the user without ending the program, entries of catalogued assets,
// and the icon caches emptied once.
#include "Common/catalog/CatalogDataManager.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/VirtualFolder.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/windows/Resource.h"

#include "CatalogTestSupport.h"
#include "ThumbnailTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace data_manager_test {

using namespace cattest;

namespace
{
// The local operations with a count of catalog connections.
class ConnectCounting : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;
    int ConnectCatalog(CAssetDatabase* database) override
    {
        ++connects;
        return CLocalProtocols::ConnectCatalog(database);
    }
    std::atomic<int> connects{0};
};

// What the host callbacks saw.
struct HostRecord
{
    std::atomic<int> asked{0};
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::atomic<int> answer{1};
    std::mutex lock;
    std::vector<std::u16string> failures;
};
HostRecord* g_host = nullptr;

void RegisterRecordingHost(HostRecord* record)
{
    g_host = record;
    DataManagerHostCallbacks table{};
    table.connectNotifications = [] { return ++g_host->asked, g_host->answer.load(); };
    table.applyExcludedFolders = [](CDataManager*) { ++g_host->opened; };
    table.closeMainWindow = [] { ++g_host->closed; };
    SetDataManagerHostCallbacks(record ? &table : nullptr);
    CCatalogDataManager::SetCatalogFailureReporter(record ? +[](const WCHAR* message) {
        std::lock_guard<std::mutex> hold(g_host->lock);
        g_host->failures.emplace_back(message);
    }
                                                          : nullptr);
}

class ACatalogDataManager : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        RegisterRecordingHost(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<ConnectCounting>(pool.get());
    }
    void TearDown() override
    {
        RegisterRecordingHost(nullptr);
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CatalogTest::TearDown();
    }
    std::unique_ptr<CCatalogDataManager> Make(const std::string& folder)
    {
        path = Widen(folder);
        return std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = path.GetString(), .mode = 0, .operationSet = operations.get()});
    }

    Watchdog watchdog;
    HostRecord host;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<ConnectCounting> operations;
    CString path;
};

TEST_F(ACatalogDataManager, givesTwoThreadsAskingAtOnceOneAccessObjectAndConnectsOnce)
{
    for (int round = 0; round < 8; ++round)
    {
        const int connectsBefore = operations->connects.load();
        auto manager = Make(Folder("cat" + std::to_string(round)));
        std::latch start(2);
        CCatalogAccess* got[2] = {nullptr, nullptr};
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                start.arrive_and_wait();
                got[i] = manager->GetCatalogAccess();
            });
        for (auto& t : threads)
            t.join();
        ASSERT_NE(got[0], nullptr) << round;
        EXPECT_EQ(got[0], got[1]) << round;
        EXPECT_EQ(operations->connects.load() - connectsBefore, 1) << round;
        EXPECT_TRUE(manager->IsCatalogOpen()) << round;
    }
    EXPECT_EQ(host.opened.load(), 8) << "each new catalog was announced once";
}

TEST_F(ACatalogDataManager, countsACatalogConnectedAlreadyAsOpenWithoutAnnouncingIt)
{
    CreateCatalog("cat");
    auto manager = Make(Folder("cat"));
    EXPECT_EQ(manager->OpenCatalog(), 1);
    EXPECT_TRUE(manager->IsCatalogOpen());
    EXPECT_EQ(host.opened.load(), 0) << "622: nothing announced";
    EXPECT_EQ(manager->OpenCatalog(), 1);
    EXPECT_EQ(operations->connects.load(), 1) << "opened once";
    EXPECT_NE(manager->GetCatalogAccess(), nullptr) << "made by its getter";
}

TEST_F(ACatalogDataManager, tellsTheUserOfACatalogThatCannotBeOpenedAndGoesOn)
{
    // A folder path below a plain file can never hold a catalog.
    std::ofstream(root + "/plain") << "x";
    auto manager = Make(root + "/plain/cat/");
    EXPECT_EQ(manager->OpenCatalog(), 0);
    EXPECT_FALSE(manager->IsCatalogOpen());
    std::lock_guard<std::mutex> hold(host.lock);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(Narrow(host.failures[0].c_str()).find("plain/cat"), std::string::npos) << Narrow(host.failures[0].c_str());
    EXPECT_EQ(host.opened.load(), 0);
}

// The program's start-up: its own language library is the default resource
// module, which holds none of the catalog's texts. The first start creates
// the catalog, binds the metadata handler (registering the plug-ins' file
// types) and makes a client's field-set definition; the next start opens it
// again. Every field keeps the catalog's own display name.
TEST_F(ACatalogDataManager, createsAndReopensTheCatalogAtStartUpUnderTheProgramsLanguageLibrary)
{
    HINSTANCE programTexts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    ASSERT_NE(programTexts, nullptr) << LUMIO_APP_RESOURCES;
    win::SetDefaultResourceModule(programTexts);
    struct Restore
    {
        HINSTANCE texts, program;
        ~Restore()
        {
            win::SetDefaultResourceModule(texts);
            win::FreeResourceModule(program);
        }
    } restore{texts, programTexts};
    thumbtest::LoadPlugIns();

    auto fieldNames = [](CCatalogAccess* access) {
        CDBFieldSetFieldRec* fields = nullptr;
        int count = 0;
        EXPECT_TRUE(access->GetFieldSetFieldList(0, &fields, &count));
        std::unique_ptr<CDBFieldSetFieldRec[]> owned(fields);
        std::map<int, std::string> byClient;
        std::multiset<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            names.insert(Narrow(fields[i].DISP_NAME.GetString()));
            if (fields[i].CLIENT_ID)
                byClient[fields[i].CLIENT_ID] = Narrow(fields[i].DISP_NAME.GetString());
        }
        return std::pair{names, byClient};
    };

    const std::string folder = Folder("first");
    std::multiset<std::string> firstNames;
    {
        auto manager = Make(folder);
        ASSERT_NE(manager->GetMetadataHandler(), nullptr);
        ASSERT_TRUE(manager->IsCatalogOpen()) << ErrorLog();
        CCatalogAccess* access = manager->GetCatalogAccess();
        ASSERT_NE(access, nullptr);
        EXPECT_NE(access->FindFileTypeForExtension(u"jpg"), 0) << "the plug-ins' formats were registered";
        std::unique_ptr<CDBFieldSetFieldRec[]> fields(new CDBFieldSetFieldRec[1]);
        fields[0].DISP_NAME = u"Lens";
        fields[0].DATA_TYPE = FV_STRING;
        fields[0].SIZE = 40;
        int count = 1;
        INT64 definition = 0;
        ASSERT_EQ(access->EnsureFieldSetFields(8800, fields, count, nullptr, 0, definition), PROTOCOL_DONE)
            << ErrorLog();
        auto [names, byClient] = fieldNames(access);
        firstNames = names;
        EXPECT_EQ(byClient[TagKeywords], "Keywords") << "the catalog's own text";
        EXPECT_EQ(names.count(""), 0u) << "every field has its display name";
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each name once";
    }
    {
        auto manager = Make(folder);
        EXPECT_EQ(manager->OpenCatalog(), 1) << ErrorLog();
        ASSERT_NE(manager->GetMetadataHandler(), nullptr);
        CCatalogAccess* access = manager->GetCatalogAccess();
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(fieldNames(access).first, firstNames) << "the second start added no field";
    }
    {
        std::lock_guard<std::mutex> hold(host.lock);
        EXPECT_TRUE(host.failures.empty()) << Narrow(host.failures.front().c_str());
    }
    EXPECT_EQ(ErrorLog().find("refused"), std::string::npos) << ErrorLog();

    // A catalog that cannot be opened is told in the catalog's own words.
    std::ofstream(root + "/plain") << "x";
    auto unopenable = Make(root + "/plain/cat/");
    EXPECT_EQ(unopenable->OpenCatalog(), 0);
    std::lock_guard<std::mutex> hold(host.lock);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(Narrow(host.failures[0].c_str()).rfind("The catalog in ", 0), 0u) << Narrow(host.failures[0].c_str());
}

TEST_F(ACatalogDataManager, asksTheHostFirstAndAgainAfterARefusal)
{
    host.answer = 0;
    auto manager = Make(Folder("cat"));
    EXPECT_EQ(manager->OpenCatalog(), 0);
    EXPECT_EQ(manager->OpenCatalog(), 0);
    EXPECT_EQ(host.asked.load(), 2);
    EXPECT_EQ(host.closed.load(), 2);
    EXPECT_EQ(operations->connects.load(), 0);
    host.answer = 1;
    EXPECT_EQ(manager->OpenCatalog(), 1);
    EXPECT_EQ(operations->connects.load(), 1);
}

TEST_F(ACatalogDataManager, makesTheEntryOfACataloguedAssetFromItsRootFolderAndName)
{
    CreateCatalog("cat");
    INT64 asset = 0;
    {
        auto core = std::make_unique<CDBConnectionCore>();
        ASSERT_EQ(core->Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        CDBTableManager* manager = core->GetTableManager();
        const INT64 rootID = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
        INT64 folder = 0;
        int created = 0;
        ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(rootID, u"Photos/2024", 1, 0, created, folder,
                                                             manager->GetAssetTable()),
                  DB_OK);
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = 2;
        record.NAME = u"tulip.jpg";
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        ASSERT_EQ(manager->GetAssetTable()->AddRecord(record), DB_OK);
        asset = record.ASSET_ID;
    }
    auto manager = Make(Folder("cat"));
    const DirEntryRefCountPtr entry = manager->GetDirEntryForAssetID(asset);
    ASSERT_FALSE(entry.IsNull());
    EXPECT_EQ(Narrow(entry->GetPath(FALSE).GetText()), "/Photos/2024/tulip.jpg");
    EXPECT_TRUE(manager->GetDirEntryForAssetID(asset + 1000).IsNull()) << "no such asset";
}

TEST_F(ACatalogDataManager, findsOnlyAVolumeRootTheCatalogHoldsAndAddsTheOthersWithTheirIds)
{
    CreateCatalog("cat");
    auto manager = Make(Folder("cat"));
    CEntryFolderRootRec volume;
    volume.name = u"/media/card";
    volume.systemPath = u"/media/card";
    volume.discId = u"1234ABCD";
    volume.rootType = u"Removable";
    CEntryFolderRootRec probe = volume;
    EXPECT_FALSE(manager->FindCatalogRoot(probe)) << "a volume the catalog does not hold";
    EXPECT_EQ(probe.rootId, 0);
    ASSERT_TRUE(manager->AddCatalogRoot(volume));
    ASSERT_GT(volume.rootId, 0);
    probe = volume;
    probe.rootId = 0;
    ASSERT_TRUE(manager->FindCatalogRoot(probe));
    EXPECT_EQ(probe.rootId, volume.rootId);
    CEntryFolderRootRec other = volume;
    other.discId = u"5678EF01";
    EXPECT_FALSE(manager->FindCatalogRoot(other)) << "another disc of the same kind";
}

// Icons handed out by the test's icon maker, and how often each was destroyed.
std::mutex g_iconLock;
std::map<HICON, int>* g_destroyed = nullptr;

TEST_F(ACatalogDataManager, destroysEveryCachedIconOnceWithTheManager)
{
    std::map<HICON, int> destroyed;
    g_destroyed = &destroyed;
    CDataManager::SetIconMaker(nullptr, [](HICON icon) {
        std::lock_guard<std::mutex> hold(g_iconLock);
        ++(*g_destroyed)[icon];
    });
    static int marks[4];
    const HICON icons[4] = {HICON(&marks[0]), HICON(&marks[1]), HICON(&marks[2]), HICON(&marks[3])};
    {
        auto manager = Make(Folder("cat"));
        EXPECT_EQ(manager->StoreIcon(u".jpg", true, icons[0]), icons[0]);
        EXPECT_EQ(manager->StoreIcon(u".jpg", false, icons[1]), icons[1]);
        EXPECT_EQ(manager->StoreIcon(u".png", true, icons[2]), icons[2]);
        // A second icon for a cached extension loses and goes at once.
        EXPECT_EQ(manager->StoreIcon(u".jpg", true, icons[3]), icons[0]);
        std::lock_guard<std::mutex> hold(g_iconLock);
        EXPECT_EQ(destroyed.size(), 1u);
        EXPECT_EQ(destroyed[icons[3]], 1);
    }
    CDataManager::SetIconMaker(nullptr, nullptr);
    std::lock_guard<std::mutex> hold(g_iconLock);
    ASSERT_EQ(destroyed.size(), 4u);
    for (const auto& [icon, times] : destroyed)
        EXPECT_EQ(times, 1);
    g_destroyed = nullptr;
}
} // namespace

namespace
{
TEST_F(ACatalogDataManager, findsAFileTypeByAnyFormOfItsExtensionAndAddsOneWithTheFieldSetsOfOtherFiles)
{
    auto manager = Make(Folder("cat"));
    ASSERT_EQ(manager->OpenCatalog(), 1);
    CCatalogAccess* access = manager->GetCatalogAccess();
    // "Other file" gets a field set, as file-type registration gives it.
    CDBFieldSetDefnRec* definitions = nullptr;
    int definitionCount = 0;
    ASSERT_EQ(CDatabaseRequestManager::Instance().GetFieldSetDefnList(access->GetHandle(), &definitions,
                                                                      &definitionCount),
              PROTOCOL_DONE);
    std::unique_ptr<CDBFieldSetDefnRec[]> ownedDefinitions(definitions);
    ASSERT_GT(definitionCount, 0);
    ASSERT_EQ(access->AddFieldSetDefnToFileType(definitions[0].FSD_ID, 2), PROTOCOL_DONE);
    EXPECT_EQ(manager->FindFileTypeID(u"jpg"), 0);
    const INT64 made = manager->AddFileType(u"jpg Files", u".JPG");
    ASSERT_GT(made, 0);
    for (const char16_t* form : {u"jpg", u".jpg", u"JPG"})
        EXPECT_EQ(manager->FindFileTypeID(form), made) << Narrow(form);
    EXPECT_EQ(manager->FindFileTypeID(u"jp"), 0) << "a whole extension only";
    INT64* ours = nullptr;
    INT64* others = nullptr;
    int ourCount = 0, otherCount = 0;
    ASSERT_EQ(access->GetFieldSetDefnListForFileType(made, &ours, &ourCount), PROTOCOL_DONE);
    ASSERT_EQ(access->GetFieldSetDefnListForFileType(2, &others, &otherCount), PROTOCOL_DONE);
    std::unique_ptr<INT64[]> a(ours), b(others);
    ASSERT_EQ(otherCount, 1);
    ASSERT_EQ(ourCount, 1);
    EXPECT_EQ(ours[0], definitions[0].FSD_ID);
}
} // namespace

// ---- file operations, removals and moves ---------------------------------------------------

namespace
{
// A target folder that answers a chosen code and records the request.
class CodeFolder : public CVirtualFolder
{
public:
    CodeFolder(CDataManager* owner, int code) : CVirtualFolder(owner, /*kind=*/1), code(code) {}
    int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder*,
                             DirEntryRefCountPtr, IShellFolder*) override
    {
        ++calls;
        seenOperation = operation;
        seenTarget = targetPath ? Narrow(targetPath) : "";
        return code;
    }
    int code;
    int calls = 0;
    CFileOperation* seenOperation = nullptr;
    std::string seenTarget;
};

// A catalog data manager whose containers all get one code folder.
class CodeFolderManager : public CCatalogDataManager
{
public:
    CodeFolderManager(const CatalogDataManagerOptions& options, int code)
        : CCatalogDataManager(options), folder(new CodeFolder(this, code)), held(folder)
    {
    }
    CVirtualFolderPtr GetFolderForEntry(const WCHAR*, const WCHAR*, const DirEntryRefCountPtr&, BOOL, int,
                                        const DirEntryRefCountPtr&) override
    {
        return held;
    }
    CodeFolder* folder; // owned by held
    CVirtualFolderPtr held;
};

// What the file-operation host callbacks and the notice saw, in order.
std::mutex g_eventLock;
std::vector<std::string>* g_events = nullptr;
void Event(const std::string& what)
{
    std::lock_guard<std::mutex> hold(g_eventLock);
    if (g_events)
        g_events->push_back(what);
}

class FileOperations : public ACatalogDataManager
{
protected:
    void SetUp() override
    {
        ACatalogDataManager::SetUp();
        g_events = &events;
        DataManagerHostCallbacks table{};
        table.connectNotifications = [] { return 1; };
        table.suspendFolderListing = [] { Event("begin"); };
        table.resumeFolderListing = [] { Event("end"); };
        table.showUnicodeError = [](HWND window) {
            Event("unicode " + std::to_string(reinterpret_cast<std::uintptr_t>(window)));
        };
        table.broadcastEntriesDeleted = [](const CDirRefTable& entries) {
            std::string text = "deleted";
            for (int i = 0; i < entries.GetCount(); ++i)
                text += " " + Narrow(entries.GetAt(i)->GetPath(FALSE).GetText());
            Event(text);
        };
        table.postEntriesChanged = [](const CDirRefTable& entries, int noBackgroundWork) {
            std::string text = "changed " + std::to_string(noBackgroundWork);
            for (int i = 0; i < entries.GetCount(); ++i)
                text += " " + Narrow(entries.GetAt(i)->GetPath(FALSE).GetText());
            Event(text);
        };
        SetDataManagerHostCallbacks(&table);
        CCatalogDataManager::SetFileOperationNotice([](HWND window, const WCHAR* message) {
            Event("notice " + std::to_string(reinterpret_cast<std::uintptr_t>(window)) + " " + Narrow(message));
        });
    }
    void TearDown() override
    {
        CCatalogDataManager::SetFileOperationNotice(nullptr);
        SetDataManagerHostCallbacks(nullptr);
        g_events = nullptr;
        ACatalogDataManager::TearDown();
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> hold(g_eventLock);
        return events;
    }
    std::vector<std::string> events;
};

TEST_F(FileOperations, tellTheUserOfEachCodeOfTheTargetByTheTable)
{
    const HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x4242});
    const std::string ownerText = std::to_string(0x4242);
    const std::string refused = "notice " + ownerText + " The item could not be copied or moved there";
    struct Case
    {
        int code;
        int kind;
        int answer;
        std::vector<std::string> events; // between prepare and complete, then after
    };
    const Case cases[] = {
        {0, CFileOperation::kCopy, 1, {"prepare", "complete"}},
        {0, CFileOperation::kMove, 1, {"begin", "prepare", "complete", "end"}},
        {-18, CFileOperation::kCopy, 0, {"prepare", "complete", "unicode " + ownerText}},
        {-15, CFileOperation::kCopy, 0, {"prepare", "complete", refused}},
        {-16, CFileOperation::kMove, 0, {"begin", "prepare", "complete", "end", refused}},
        {-19, CFileOperation::kCopy, 0, {"prepare", "complete", refused}},
        {-9, CFileOperation::kMove, 0, {"begin", "prepare", "complete", "end"}},
        {-7, CFileOperation::kCopy, 0, {"prepare", "complete"}},
        {5, CFileOperation::kCopy, 0, {"prepare", "complete"}},
    };
    const std::string target = Folder("target");
    std::filesystem::create_directories(target);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.code) + " kind " + std::to_string(c.kind));
        CodeFolderManager manager(CatalogDataManagerOptions{.catalogPath = u"", .operationSet = operations.get()},
                                  c.code);
        CFileOperation job;
        job.kind = c.kind;
        job.host.owner = owner;
        job.targetEntry = manager.GetDirEntry(Widen(target).GetString());
        ASSERT_FALSE(job.targetEntry.IsNull());
        {
            std::lock_guard<std::mutex> hold(g_eventLock);
            events.clear();
        }
        CDataManager* preparedWith = nullptr;
        int result = 12345;
        const int answer = manager.RunFileOperation(
            job,
            FileOperationSteps{.prepare =
                                   [&](CFileOperation& prepared, CDataManager* dm) {
                                       EXPECT_EQ(&prepared, &job);
                                       preparedWith = dm;
                                       Event("prepare");
                                   },
                               .complete = [] { Event("complete"); }},
            &result);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(result, c.code);
        EXPECT_EQ(preparedWith, &manager);
        EXPECT_EQ(manager.folder->calls, 1);
        EXPECT_EQ(manager.folder->seenOperation, &job);
        EXPECT_EQ(manager.folder->seenTarget, target);
        const std::vector<std::string> seen = Events();
        ASSERT_EQ(seen.size(), c.events.size()) << ::testing::PrintToString(seen);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].substr(0, c.events[i].size()), c.events[i]) << seen[i];
    }
}

TEST_F(FileOperations, withoutATargetRunTheStepsAndAnswerMinusOne)
{
    CodeFolderManager manager(CatalogDataManagerOptions{.catalogPath = u"", .operationSet = operations.get()}, 0);
    CFileOperation job;
    job.kind = CFileOperation::kMove;
    int result = 0;
    EXPECT_EQ(manager.RunFileOperation(job,
                                       FileOperationSteps{.prepare = [](CFileOperation&, CDataManager*) {
                                                              Event("prepare");
                                                          },
                                                          .complete = [] { Event("complete"); }},
                                       &result),
              0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(manager.folder->calls, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"begin", "prepare", "complete", "end"}));
    // No result asked for and no steps: nothing breaks.
    EXPECT_EQ(manager.RunFileOperation(job, FileOperationSteps{}, nullptr), 0);
}

// A catalog data manager whose entries under "/Photos" lie in one catalog folder.
class PhotosManager : public CCatalogDataManager
{
public:
    using CCatalogDataManager::CCatalogDataManager;
    INT64 photosFolder = 0;

protected:
    INT64 EntryFolderID(const DirEntryRefCountPtr& entry, BOOL) override
    {
        return Narrow(entry->GetPath(FALSE).GetText()).rfind("/Photos/", 0) == 0 ? photosFolder : 0;
    }
};

TEST_F(FileOperations, removeAnAssetOrACatalogFolderWithTheEntryAndTellTheFramesWhenAsked)
{
    CreateCatalog("cat");
    INT64 photos = 0, sub = 0;
    std::map<std::string, INT64> assets;
    {
        auto core = std::make_unique<CDBConnectionCore>();
        ASSERT_EQ(core->Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        CDBTableManager* tables = core->GetTableManager();
        const INT64 rootID = AddRoot(tables, RootRecord(u"/", u"Local", u"A"));
        int created = 0;
        ASSERT_EQ(tables->GetFolderTable()->GetFolderByPath(rootID, u"Photos", 1, 0, created, photos,
                                                            tables->GetAssetTable()),
                  DB_OK);
        ASSERT_EQ(tables->GetFolderTable()->GetFolderByPath(rootID, u"Photos/sub", 1, 0, created, sub,
                                                            tables->GetAssetTable()),
                  DB_OK);
        for (const auto& [name, folder] : {std::pair{u"a.jpg", photos}, {u"kept.jpg", photos}, {u"b.jpg", sub}})
            assets[Narrow(name)] = AddAssetRow(tables, folder, name);
    }
    path = Widen(Folder("cat"));
    PhotosManager manager(CatalogDataManagerOptions{.catalogPath = path.GetString(), .operationSet = operations.get()});
    manager.photosFolder = photos;
    CCatalogAccess* access = manager.GetCatalogAccess();
    ASSERT_TRUE(manager.IsCatalogOpen());
    const DWORD mask[2] = {0xC7FFFFFF, 0x1EF};
    auto assetKnown = [&](INT64 id) {
        CDBAssetRec record;
        return access->GetAssetInfo(id, nullptr, 0, &record, mask) != FALSE;
    };
    const DirEntryRefCountPtr file = manager.GetDirEntry(u"/Photos/a.jpg");
    const DirEntryRefCountPtr kept = manager.GetDirEntry(u"/Photos/kept.jpg");
    const DirEntryRefCountPtr folder = manager.GetDirEntry(u"/Photos/sub");
    ASSERT_EQ(manager.FindCatalogAssetID(file, /*mode=*/1), assets["a.jpg"]);

    // Without the catalog only the cached entries go.
    CDirRefTable first;
    EXPECT_EQ(manager.RemoveEntry(kept, /*updateCatalog=*/FALSE, /*notifyHost=*/FALSE, 0, &first), 1);
    EXPECT_TRUE(assetKnown(assets["kept.jpg"]));
    EXPECT_TRUE(Events().empty());

    CDirRefTable removed;
    EXPECT_EQ(manager.RemoveEntry(file, /*updateCatalog=*/TRUE, /*notifyHost=*/TRUE, 0, &removed), 1);
    EXPECT_FALSE(assetKnown(assets["a.jpg"]));
    EXPECT_TRUE(assetKnown(assets["kept.jpg"]));
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0], "deleted /Photos/a.jpg");
    ASSERT_EQ(removed.GetCount(), 1);
    CDBFolderRec stillThere;
    EXPECT_TRUE(access->GetFolderInfo(sub, &stillThere));

    // A folder's catalog folder goes with what it holds.
    EXPECT_EQ(manager.RemoveEntry(folder, /*updateCatalog=*/TRUE, /*notifyHost=*/FALSE, 0, nullptr), 1);
    CDBFolderRec gone;
    EXPECT_FALSE(access->GetFolderInfo(sub, &gone)) << "the catalog folder went";
    EXPECT_FALSE(assetKnown(assets["b.jpg"])) << "with what it held";
    EXPECT_EQ(Events().size(), 1u) << "the frames were not told";
}

TEST_F(FileOperations, followAMovedItemAndTellTheFramesOfIt)
{
    auto manager = Make(Folder("cat"));
    ASSERT_TRUE(manager->Initialize());
    const std::string photos = root + "/photos";
    std::filesystem::create_directories(photos);
    std::ofstream(photos + "/a.jpg") << "a";
    const DirEntryRefCountPtr entry = manager->GetDirEntry(Widen(photos + "/a.jpg").GetString());
    ASSERT_FALSE(entry.IsNull());
    std::filesystem::rename(photos + "/a.jpg", photos + "/b.jpg");
    EXPECT_EQ(manager->NotifyItemMoved(entry, Widen(photos + "/a.jpg").GetString(),
                                       Widen(photos + "/b.jpg").GetString(), 0, /*notifyHost=*/TRUE),
              1);
    EXPECT_EQ(manager->GetDirEntry(Widen(photos + "/b.jpg").GetString()).Get(), entry.Get())
        << "the cached entry is found under its new name";
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].rfind("changed 1 ", 0), 0u) << Events()[0];
    EXPECT_EQ(manager->NotifyItemMoved(entry, Widen(photos + "/b.jpg").GetString(),
                                       Widen(photos + "/c.jpg").GetString(), 0, /*notifyHost=*/FALSE),
              1);
    EXPECT_EQ(Events().size(), 1u);
}

TEST(APathRoot, losesTrailingSlashesButTheRootKeepsItsOwn)
{
    struct Case
    {
        const char16_t* in;
        const char* out;
    };
    const Case cases[] = {
        {u"/", "/"},           {u"//", "/"},        {u"/photos/", "/photos"}, {u"/photos//", "/photos"},
        {u"/photos", "/photos"}, {u"", ""},         {u"C:", "C:"},            {u"relative/", "relative"},
    };
    for (const Case& c : cases)
    {
        WCHAR out[MAX_PATH] = {u'x'};
        NormalisePathRoot(c.in, out);
        EXPECT_EQ(Narrow(out), c.out) << Narrow(c.in);
    }
    // A path longer than the buffer is cut at its last character.
    const std::u16string longPath(400, u'a');
    WCHAR out[MAX_PATH];
    NormalisePathRoot(longPath.c_str(), out);
    EXPECT_EQ(std::u16string(out).size(), size_t(MAX_PATH - 1));
}
} // namespace

} // namespace data_manager_test
