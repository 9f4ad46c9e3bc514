// The asynchronous side of the operation layer: the query service (ids,
// fetches, cancels, the idle countdown), the streaming searches over it, and
// the request service that runs posted operations on its two workers.
#include "AsyncTestSupport.h"

#include "Common/catalog/AsyncDatabaseRequestManager.h"
#include "Common/catalog/AsyncQueryManager.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/Search.h"
#include "Common/foundation/ThreadLib.h"
#include "Watchdog.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace async_request_test {

using namespace cattest;

namespace
{
constexpr DWORD kNoPasses = 3600000; // the timeout thread's passes are run by the test
constexpr DWORD kEventLimit = kAsyncEventLimit;

// What a callback saw, pass by pass.
struct Passes
{
    struct Pass
    {
        int status;
        int percent;
        int records;
        int last;
    };
    std::mutex lock;
    std::vector<Pass> seen;
    std::vector<INT64> assets; // in order of arrival
    int stopAfter = 0; // answer 1 on this pass (1-based); 0 never

    static int Record(void* user, const CDBAsyncReport* report, void* payload, int last)
    {
        auto* self = static_cast<Passes*>(user);
        std::unique_ptr<CDBAssetBatch> batch(static_cast<CDBAssetBatch*>(payload));
        std::lock_guard hold(self->lock);
        self->seen.push_back({report->status, report->progress, batch ? int(batch->GetCount()) : -1, last});
        if (batch)
            for (const CDBAssetRec* record : batch->Items())
                self->assets.push_back(record->ASSET_ID);
        EXPECT_EQ(report->reserved, 0);
        EXPECT_EQ(report->reservedToo, 0);
        return self->stopAfter == int(self->seen.size()) ? 1 : 0;
    }
    std::vector<Pass> Seen()
    {
        std::lock_guard hold(lock);
        return seen;
    }
};

// Writes `count` reports (status 0) then a last one (513), each with a
// CDBAssetBatch payload; counts what it wrote.
struct ScriptedRoutine
{
    int count = 0;
    std::atomic<int> written{0};
    std::atomic<int> refused{0};

    static void Run(CDBConnection*, CQueryResultQueue* queue, void* data)
    {
        auto* self = static_cast<ScriptedRoutine*>(data);
        for (int i = 0; i <= self->count; ++i)
        {
            auto* batch = new CDBAssetBatch;
            const int status = i == self->count ? 513 : 0;
            if (!queue->Push(static_cast<CQueryPayload*>(batch), status, 100 * i / (self->count ? self->count : 1)))
            {
                delete batch;
                ++self->refused;
                return;
            }
            ++self->written;
        }
    }
};

class AQueryService : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("cat");
        if (HasFatalFailure())
            return;
        ASSERT_EQ(connection.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_SHARED), DB_OK);
        ASSERT_EQ(queries.Start([this](CDBConnection*, CDBConnection*, int) { ++completions; }), 1);
    }
    void TearDown() override
    {
        queries.Shutdown();
        connection.Disconnect();
        CatalogTest::TearDown();
    }

    Watchdog watchdog;
    CDBConnection connection;
    CAsyncQueryManager queries{CAsyncQueryManager::Options{.passMilliseconds = kNoPasses, .idlePasses = 3}};
    std::atomic<int> completions{0};
};

TEST_F(AQueryService, handsEveryReportToItsConsumerAndThenForgetsTheQuery)
{
    ScriptedRoutine routine;
    routine.count = 4;
    CAsyncQueryID query = 0;
    ASSERT_EQ(queries.StartQuery(&query, &connection, nullptr, 0, &ScriptedRoutine::Run, &routine, 0),
              CAsyncQueryManager::QUERY_OK);
    EXPECT_NE(query, 0u);
    std::vector<int> statuses;
    for (;;)
    {
        int status = -1, percent = -1;
        void* payload = nullptr;
        ASSERT_EQ(queries.FetchResult(query, &status, &percent, &payload), 1);
        delete static_cast<CQueryPayload*>(payload);
        statuses.push_back(status);
        if (status != 0)
            break;
    }
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, 0, 513}));
    ASSERT_TRUE(queries.WaitUntilIdle(kEventLimit)) << "a finished query is forgotten once its thread ended";
    EXPECT_EQ(completions.load(), 1) << "the completion routine ran once";
    int status = -1, percent = -1;
    void* payload = &status;
    EXPECT_EQ(queries.FetchResult(query, &status, &percent, &payload), 0) << "a late fetch finds nothing";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(queries.CancelQuery(query), 0);
}

TEST_F(AQueryService, neverReusesAnIdSoALateFetchCannotTakeAnotherQuerysResults)
{
    ScriptedRoutine first;
    CAsyncQueryID old = 0;
    ASSERT_EQ(queries.StartQuery(&old, &connection, nullptr, 0, &ScriptedRoutine::Run, &first, 0),
              CAsyncQueryManager::QUERY_OK);
    int status = 0;
    ASSERT_EQ(queries.FetchResult(old, &status, nullptr, nullptr), 1);
    EXPECT_EQ(status, 513);
    ASSERT_TRUE(queries.WaitUntilIdle(kEventLimit));

    ScriptedRoutine second;
    second.count = 2;
    CAsyncQueryID fresh = 0;
    ASSERT_EQ(queries.StartQuery(&fresh, &connection, nullptr, 0, &ScriptedRoutine::Run, &second, 0),
              CAsyncQueryManager::QUERY_OK);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(queries.FetchResult(old, &status, nullptr, nullptr), 0) << "the old id names nothing";
    EXPECT_EQ(queries.FetchResult(12345678, &status, nullptr, nullptr), 0) << "an unknown id answers at once";
    int taken = 0;
    while (queries.FetchResult(fresh, &status, nullptr, nullptr) == 1)
    {
        ++taken;
        if (status != 0)
            break;
    }
    EXPECT_EQ(taken, 3) << "the new query's reports all reached its own consumer";
    // The routine counts its last report after handing it over: it ends
    // before the routines on this stack go.
    EXPECT_TRUE(queries.WaitUntilIdle(kEventLimit));
}

TEST_F(AQueryService, refusesADisconnectedConnectionOrNoRoutineAndKeepsNothing)
{
    ScriptedRoutine routine;
    CAsyncQueryID query = 99;
    CDBConnection idle;
    EXPECT_EQ(queries.StartQuery(&query, &idle, nullptr, 0, &ScriptedRoutine::Run, &routine, 0),
              CAsyncQueryManager::QUERY_REFUSED);
    EXPECT_EQ(query, 0u);
    EXPECT_EQ(queries.StartQuery(&query, &connection, nullptr, 0, nullptr, &routine, 0),
              CAsyncQueryManager::QUERY_REFUSED);
    EXPECT_EQ(queries.GetQueryCount(), 0);
    EXPECT_EQ(routine.written.load(), 0);
}

TEST_F(AQueryService, cancelsAQueryWhoseConsumerStoppedFetchingButNotOneNeverFetched)
{
    ScriptedRoutine never;
    never.count = 10;
    CAsyncQueryID untouched = 0;
    ASSERT_EQ(queries.StartQuery(&untouched, &connection, nullptr, 0, &ScriptedRoutine::Run, &never, 0),
              CAsyncQueryManager::QUERY_OK);
    ScriptedRoutine once;
    once.count = 10;
    CAsyncQueryID abandoned = 0;
    ASSERT_EQ(queries.StartQuery(&abandoned, &connection, nullptr, 0, &ScriptedRoutine::Run, &once, 0),
              CAsyncQueryManager::QUERY_OK);
    int status = -1;
    ASSERT_EQ(queries.FetchResult(abandoned, &status, nullptr, nullptr), 1);
    EXPECT_EQ(status, 0);
    for (int pass = 0; pass < 3; ++pass)
        queries.RunTimeoutPass();
    // The abandoned query's routine is refused at its next write and ends.
    EXPECT_EQ(queries.FetchResult(abandoned, &status, nullptr, nullptr), 0) << "cancelled after three idle passes";
    for (int pass = 0; pass < 10; ++pass)
        queries.RunTimeoutPass();
    EXPECT_EQ(queries.FetchResult(untouched, &status, nullptr, nullptr), 1)
        << "a query nobody fetched yet never times out";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(queries.CancelQuery(untouched), 1);
    ASSERT_TRUE(queries.WaitUntilIdle(kEventLimit));
    EXPECT_EQ(once.refused.load(), 1);
    EXPECT_LT(once.written.load(), 11);
    EXPECT_EQ(completions.load(), 2);
}

TEST_F(AQueryService, endsAConsumerWhoseRoutineWroteNoLastReport)
{
    CAsyncQueryID query = 0;
    ASSERT_EQ(queries.StartQuery(&query, &connection, nullptr, 0, [](CDBConnection*, CQueryResultQueue*, void*) {},
                                 nullptr, 0),
              CAsyncQueryManager::QUERY_OK);
    int status = 0;
    ASSERT_EQ(queries.FetchResult(query, &status, nullptr, nullptr), 1);
    EXPECT_EQ(status, CAsyncQueryManager::QUERY_REFUSED);
    EXPECT_EQ(queries.FetchResult(query, &status, nullptr, nullptr), 0);
}

TEST_F(AQueryService, answersNothingOnceShutDownAndReleasesWhatNobodyTook)
{
    ScriptedRoutine routine;
    routine.count = 50;
    CAsyncQueryID query = 0;
    ASSERT_EQ(queries.StartQuery(&query, &connection, nullptr, 0, &ScriptedRoutine::Run, &routine, 0),
              CAsyncQueryManager::QUERY_OK);
    queries.Shutdown();
    EXPECT_EQ(queries.GetState(), CAsyncQueryManager::STATE_STOPPED);
    EXPECT_EQ(queries.GetQueryCount(), 0);
    EXPECT_EQ(completions.load(), 1) << "the routine ended and gave its connection back";
    int status = 77;
    EXPECT_EQ(queries.FetchResult(query, &status, nullptr, nullptr), 0);
    EXPECT_EQ(status, 77) << "after the shutdown the outputs stay untouched";
    CAsyncQueryID next = 0;
    EXPECT_EQ(queries.StartQuery(&next, &connection, nullptr, 0, &ScriptedRoutine::Run, &routine, 0),
              CAsyncQueryManager::QUERY_REFUSED);
}

// ---- the streaming searches ----------------------------------------------------------------

class AnAsynchronousSearch : public AsyncLayerTest
{
protected:
    static constexpr int kAssets = 300;

    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < kAssets; ++i)
            ASSERT_EQ(Add(CString(u"p") + CString(Digits16(i).c_str()) + CString(u".jpg")), DB_OK);
        StartLayer();
        arguments.mask = u"*";
    }

    CDBAssetListQueryArgs arguments;
};

TEST_F(AnAsynchronousSearch, deliversThreeHundredAssetsInBatchesOfAHundredAndALastOne)
{
    Passes passes;
    operations->AsyncGetAssetList(catalog.get(), &Passes::Record, &passes, &arguments);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 4u);
    int total = 0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(seen[i].status, PROTOCOL_DONE);
        EXPECT_EQ(seen[i].records, 100) << i;
        EXPECT_EQ(seen[i].last, 0) << i;
        total += seen[i].records;
    }
    EXPECT_EQ(seen[3].status, PROTOCOL_DONE);
    EXPECT_EQ(seen[3].last, 1);
    EXPECT_EQ(seen[3].percent, 100);
    total += seen[3].records;
    // The same assets as the synchronous search, each once.
    CollectionClass<CDBAssetRec> direct;
    ASSERT_EQ(operations->GetAssetList(catalog.get(), u"*", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr,
                                       0, nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, &direct),
              PROTOCOL_DONE);
    EXPECT_EQ(total, int(direct.GetCount()));
    EXPECT_GE(total, kAssets);
    std::set<INT64> unique(passes.assets.begin(), passes.assets.end());
    EXPECT_EQ(unique.size(), passes.assets.size()) << "no asset twice";
    for (const CDBAssetRec* record : direct.Items())
        EXPECT_EQ(unique.count(record->ASSET_ID), 1u) << record->ASSET_ID;
    ExpectEverythingBack();
}

TEST_F(AnAsynchronousSearch, stopsAtOnceWhenTheCallbackAsksAndGivesTheConnectionBack)
{
    Passes passes;
    passes.stopAfter = 1;
    operations->AsyncGetAssetList(catalog.get(), &Passes::Record, &passes, &arguments);
    EXPECT_EQ(passes.Seen().size(), 1u) << "no second call after the callback answered 1";
    ExpectEverythingBack();
    CDBConnection* exclusive = nullptr;
    CString folderText = Widen(Folder("cat"));
    ASSERT_EQ(pool->OpenExclusive(folderText, &exclusive, CDBConnectionCore::ACCESS_EXCLUSIVE),
              CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool->CloseExclusive(folderText, exclusive), CDBConnectionPool::POOL_OK);
}

TEST_F(AnAsynchronousSearch, runsToItsEndWithoutACallback)
{
    operations->AsyncGetAssetList(catalog.get(), nullptr, nullptr, &arguments);
    ExpectEverythingBack();
}

TEST_F(AnAsynchronousSearch, givesBackTheConnectionWhenTheQueryCannotStart)
{
    queries->Shutdown();
    Passes passes;
    operations->AsyncGetAssetList(catalog.get(), &Passes::Record, &passes, &arguments);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, CAsyncQueryManager::QUERY_REFUSED);
    EXPECT_EQ(seen[0].last, 1);
    EXPECT_EQ(pool->GetIdleCount(), pool->GetConnectionCount()) << "nothing stays lent";
    CDBConnection* exclusive = nullptr;
    CString folderText = Widen(Folder("cat"));
    ASSERT_EQ(pool->OpenExclusive(folderText, &exclusive, CDBConnectionCore::ACCESS_EXCLUSIVE),
              CDBConnectionPool::POOL_OK)
        << "no shared hold is left behind";
    EXPECT_EQ(pool->CloseExclusive(folderText, exclusive), CDBConnectionPool::POOL_OK);
}

TEST_F(AnAsynchronousSearch, refusesAHeldConnectionThatIsNoLongerLent)
{
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    ASSERT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    Passes passes;
    operations->AsyncGetAssetList(catalog.get(), &Passes::Record, &passes, &arguments);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, CDBConnectionPool::POOL_STALE);
    EXPECT_EQ(seen[0].last, 1);
    catalog->ClearConnection();
}

TEST_F(AnAsynchronousSearch, findsByNameThroughTheFullTextSearchToo)
{
    CDBFullTextQueryArgs text;
    text.text = u"p17.jpg";
    Passes passes;
    operations->AsyncFullTextSearch(catalog.get(), &Passes::Record, &passes, &text);
    const auto seen = passes.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().last, 1);
    EXPECT_EQ(seen.back().status, PROTOCOL_DONE);
    ExpectEverythingBack();
}

TEST_F(AnAsynchronousSearch, reportsAMissingArgumentObjectAsOutOfMemory)
{
    Passes passes;
    operations->AsyncGetAssetList(catalog.get(), &Passes::Record, &passes, nullptr);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, CAsyncQueryManager::QUERY_NO_MEMORY);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "no connection was taken";
}

// ---- the request service --------------------------------------------------------------------

// Text arguments, as an import passes its file.
struct TextArgs : CDBAsyncArgumentsOf<TextArgs>
{
    std::u16string text;
};

// An operation set whose asynchronous operations record what they got and
// wait while the test holds them.
class RecordingOperations : public CProtocols
{
public:
    void AsyncImportCatalog(CAssetDatabase*, CDBAsyncCallback callback, void* userValue,
                            CDBAsyncArguments* arguments) override
    {
        Enter();
        {
            std::lock_guard hold(lock);
            auto* args = dynamic_cast<TextArgs*>(arguments);
            texts.push_back(args ? args->text : u"<none>");
        }
        if (callback)
        {
            const CDBAsyncReport report{PROTOCOL_DONE, 0, 0, 100};
            callback(userValue, &report, nullptr, 1);
        }
        Leave();
    }
    void AsyncOptimizeDB(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) override
    {
        Enter();
        Leave();
    }

    void Hold(bool on)
    {
        {
            std::lock_guard hold(lock);
            held = on;
        }
        changed.notify_all();
    }
    bool WaitForInside(int count)
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(kEventLimit), [&] { return inside >= count; });
    }
    int Entered()
    {
        std::lock_guard hold(lock);
        return entered;
    }
    int MostInside()
    {
        std::lock_guard hold(lock);
        return mostInside;
    }
    bool WaitForRuns(int count)
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(kEventLimit), [&] { return finished >= count; });
    }
    std::vector<std::u16string> Texts()
    {
        std::lock_guard hold(lock);
        return texts;
    }
    std::atomic<int> handlesAlive{0};
    std::atomic<int> handlesDeletedEarly{0};

private:
    void Enter()
    {
        std::unique_lock hold(lock);
        ++entered;
        ++inside;
        mostInside = std::max(mostInside, inside);
        changed.notify_all();
        changed.wait(hold, [&] { return !held; });
    }
    void Leave()
    {
        std::lock_guard hold(lock);
        --inside;
        ++finished;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    int entered = 0;
    int inside = 0;
    int mostInside = 0;
    int finished = 0;
    std::vector<std::u16string> texts;
};

// A handle that tells its operation set when it is deleted.
class TrackedHandle : public CLocalDatabase
{
public:
    TrackedHandle(const CString& folder, RecordingOperations* operations, std::atomic<int>* deleted)
        : CLocalDatabase(folder, operations), operations(operations), deleted(deleted)
    {
        ++operations->handlesAlive;
    }
    ~TrackedHandle() override
    {
        --operations->handlesAlive;
        ++*deleted;
    }

private:
    RecordingOperations* operations;
    std::atomic<int>* deleted;
};

class ARequestService : public CatalogTest
{
protected:
    static void SetUpTestSuite() { ThreadLib::Init(0); }
    void SetUp() override
    {
        CatalogTest::SetUp();
        registered = ThreadLib::RegisterCurrentThread() != FALSE;
    }
    void TearDown() override
    {
        operations.Hold(false);
        service.reset();
        if (registered)
            ThreadLib::UnregisterCurrentThread();
        CatalogTest::TearDown();
    }

    bool registered = false;
    Watchdog watchdog;
    RecordingOperations operations;
    std::atomic<int> deleted{0};
    std::unique_ptr<CAsyncDatabaseRequestManager> service = std::make_unique<CAsyncDatabaseRequestManager>();
};

TEST_F(ARequestService, refusesPostsBeforeItStartsAndAfterItStops)
{
    auto handle = std::make_unique<TrackedHandle>(u"/nowhere/", &operations, &deleted);
    EXPECT_EQ(service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, handle.get(), nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(service->StartRequests(), 1);
    service->StopRequests();
    EXPECT_EQ(service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, handle.get(), nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(operations.Entered(), 0) << "nothing ran";
    EXPECT_EQ(deleted.load(), 0) << "the handle stays the caller's";
}

TEST_F(ARequestService, refusesAMessageOutsideItsTable)
{
    ASSERT_EQ(service->StartRequests(), 1);
    auto handle = std::make_unique<TrackedHandle>(u"/nowhere/", &operations, &deleted);
    EXPECT_EQ(service->Post(120, handle.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(service->Post(101, handle.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(CAsyncDatabaseRequestManager::RequestName(120)),
                 reinterpret_cast<const char*>(u"CAsyncDatabaseRequestManager::UNKNOWN"));
    EXPECT_EQ(deleted.load(), 0);
}

TEST_F(ARequestService, runsOnACopyOfThePostersArgumentsAndDeletesTheHandleAfterwards)
{
    ASSERT_EQ(service->StartRequests(), 1);
    operations.Hold(true);
    TextArgs args;
    args.text = u"/home/me/catalog.xml";
    int calls = 0;
    auto callback = [](void* user, const CDBAsyncReport* report, void*, int last) {
        EXPECT_EQ(report->status, PROTOCOL_DONE);
        EXPECT_EQ(last, 1);
        ++*static_cast<int*>(user);
        return 0;
    };
    auto* handle = new TrackedHandle(u"/nowhere/", &operations, &deleted);
    ASSERT_EQ(service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_IMPORTCATALOG, handle, callback, &calls, &args),
              PROTOCOL_DONE);
    args.text = u"changed after the post";
    ASSERT_TRUE(operations.WaitForInside(1));
    EXPECT_EQ(deleted.load(), 0) << "the handle lives while its operation runs";
    operations.Hold(false);
    ASSERT_TRUE(operations.WaitForRuns(1));
    service->StopRequests();
    EXPECT_EQ(deleted.load(), 1) << "deleted once the operation returned";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(operations.Texts(), (std::vector<std::u16string>{u"/home/me/catalog.xml"}));
}

TEST_F(ARequestService, runsAtMostTwoOperationsAtOnce)
{
    ASSERT_EQ(service->StartRequests(), 1);
    operations.Hold(true);
    constexpr int kPosters = 4;
    std::atomic<int> taken{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < kPosters; ++i)
        posters.emplace_back([&] {
            auto* handle = new TrackedHandle(u"/nowhere/", &operations, &deleted);
            if (service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, handle, nullptr, nullptr, nullptr) ==
                PROTOCOL_DONE)
                ++taken;
            else
                delete handle;
        });
    ASSERT_TRUE(operations.WaitForInside(2));
    EXPECT_EQ(service->GetRunningCount(), 2);
    operations.Hold(false);
    for (auto& poster : posters)
        poster.join();
    ASSERT_TRUE(operations.WaitForRuns(kPosters));
    service->StopRequests();
    EXPECT_EQ(taken.load(), kPosters);
    EXPECT_EQ(operations.MostInside(), 2);
    EXPECT_EQ(service->GetMostRunning(), 2);
    EXPECT_EQ(deleted.load(), kPosters);
}

TEST_F(ARequestService, runsRequestsAgainAfterARestartAndStopsOnceMore)
{
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_EQ(service->StartRequests(), 1) << "round " << round;
        auto* handle = new TrackedHandle(u"/nowhere/", &operations, &deleted);
        ASSERT_EQ(service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, handle, nullptr, nullptr, nullptr),
                  PROTOCOL_DONE)
            << "round " << round;
        ASSERT_TRUE(operations.WaitForRuns(round));
        service->StopRequests(); // returns only once its own workers ended
        EXPECT_EQ(deleted.load(), round);
        std::atomic<int> refusedDeleted{0};
        auto refused = std::make_unique<TrackedHandle>(u"/nowhere/", &operations, &refusedDeleted);
        EXPECT_EQ(
            service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, refused.get(), nullptr, nullptr, nullptr),
            0);
        EXPECT_EQ(refusedDeleted.load(), 0) << "a refused handle stays the caller's";
    }
    EXPECT_EQ(operations.Entered(), 3);
}

TEST_F(ARequestService, stopsAfterAPauseThatSuspendedARunningRequest)
{
    ASSERT_EQ(service->StartRequests(), 1);
    operations.Hold(true);
    auto* handle = new TrackedHandle(u"/nowhere/", &operations, &deleted);
    ASSERT_EQ(service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, handle, nullptr, nullptr, nullptr),
              PROTOCOL_DONE);
    ASSERT_TRUE(operations.WaitForInside(1));
    EXPECT_EQ(service->Quiesce(), 1);
    auto refused = std::make_unique<TrackedHandle>(u"/nowhere/", &operations, &deleted);
    EXPECT_EQ(
        service->Post(CDatabaseRequestManager::ASYNC_MESSAGE_OPTIMIZEDB, refused.get(), nullptr, nullptr, nullptr), 0)
        << "a paused service takes nothing";
    // The stop runs beside the test, which lets the request go: the worker
    // may have been suspended holding the operations' lock, so the test can
    // take that lock only once the stop has resumed the worker.
    std::thread stopper([&] {
        const bool registered = ThreadLib::RegisterCurrentThread() != FALSE;
        service->StopRequests();
        if (registered)
            ThreadLib::UnregisterCurrentThread();
    });
    operations.Hold(false);
    stopper.join();
    EXPECT_EQ(operations.Entered(), 1);
    EXPECT_EQ(deleted.load(), 1) << "the suspended request ran to its end and deleted its handle";
    EXPECT_EQ(service->GetRunningCount(), 0);
}

// The whole layer: a search posted through the front door.
class TheCatalogLayer : public PhotosCatalogTest
{
protected:
    static void SetUpTestSuite() { ThreadLib::Init(0); }
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 120; ++i)
            ASSERT_EQ(Add(CString(u"q") + CString(Digits16(i).c_str()) + CString(u".jpg")), DB_OK);
        core.reset();
        manager = nullptr;
        registered = ThreadLib::RegisterCurrentThread() != FALSE;
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.passMilliseconds = 20, .shutdownPauses = 0});
        requests = std::make_unique<CDatabaseRequestManager>(pool.get());
    }
    void TearDown() override
    {
        requests.reset();
        pool.reset();
        if (registered)
            ThreadLib::UnregisterCurrentThread();
        PhotosCatalogTest::TearDown();
    }

    bool registered = false;
    Watchdog watchdog;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CDatabaseRequestManager> requests;
};

// Counts batches and wakes the test at the last one.
struct Arrivals
{
    std::mutex lock;
    std::condition_variable done;
    int records = 0;
    int calls = 0;
    bool last = false;

    static int Record(void* user, const CDBAsyncReport*, void* payload, int last)
    {
        auto* self = static_cast<Arrivals*>(user);
        std::unique_ptr<CDBAssetBatch> batch(static_cast<CDBAssetBatch*>(payload));
        std::lock_guard hold(self->lock);
        ++self->calls;
        self->records += batch ? int(batch->GetCount()) : 0;
        if (last)
        {
            self->last = true;
            self->done.notify_all();
        }
        return 0;
    }
};

TEST_F(TheCatalogLayer, runsAPostedSearchOnAWorkerAndRefusesPostsOnceStopped)
{
    ASSERT_EQ(requests->StartCatalogLayer(nullptr), 1);
    Arrivals arrivals;
    CDBAssetListQueryArgs args;
    args.mask = u"*";
    CollectionClass<CDBAssetRec> direct;
    CLocalDatabase reader(Widen(Folder("cat")), requests->GetLocalProtocols());
    ASSERT_EQ(requests->GetAssetList(&reader, u"*", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                                     nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, &direct),
              PROTOCOL_DONE);
    ASSERT_GE(direct.GetCount(), 120u);
    auto* handle = new CLocalDatabase(Widen(Folder("cat")), requests->GetLocalProtocols());
    ASSERT_EQ(requests->AsyncGetAssetList(handle, &Arrivals::Record, &arrivals, &args), PROTOCOL_DONE);
    {
        std::unique_lock hold(arrivals.lock);
        ASSERT_TRUE(arrivals.done.wait_for(hold, std::chrono::milliseconds(kEventLimit), [&] { return arrivals.last; }));
        EXPECT_EQ(arrivals.records, int(direct.GetCount())) << "the same assets as the synchronous search";
        EXPECT_EQ(arrivals.calls, 2);
    }
    requests->StopCatalogLayer();
    CLocalDatabase kept(Widen(Folder("cat")), requests->GetLocalProtocols());
    EXPECT_EQ(requests->AsyncGetAssetList(&kept, &Arrivals::Record, &arrivals, &args), 0);
    EXPECT_EQ(requests->GetQueryManager()->GetQueryCount(), 0);
    // Stopped for good: a second start fails, and posts stay refused.
    EXPECT_EQ(requests->StartCatalogLayer(nullptr), 0);
    EXPECT_EQ(requests->AsyncGetAssetList(&kept, &Arrivals::Record, &arrivals, &args), 0);
}
} // namespace

} // namespace async_request_test
