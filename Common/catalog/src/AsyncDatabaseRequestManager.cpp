#include "Common/catalog/AsyncDatabaseRequestManager.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Threads.h"

#include <memory>

namespace
{
constexpr int kRequestWords = 5; // message, handle, callback, user value, arguments
constexpr int kTaken = 513;
constexpr int kRefused = 0;

struct RequestEntry
{
    int message;
    const WCHAR* name;
    void (CProtocols::*operation)(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*);
};

const RequestEntry kRequests[] = {
    {102, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCGETASSETLIST", &CProtocols::AsyncGetAssetList},
    {103, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCFULLTEXTSEARCH", &CProtocols::AsyncFullTextSearch},
    {104, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP",
     &CProtocols::AsyncGetOrphanAssetCheckRecMap},
    {105, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCRESTOREGENERATERESTORERECS",
     &CProtocols::AsyncRestoreGenerateRestoreRecs},
    {106, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCOPTIMIZEDB", &CProtocols::AsyncOptimizeDB},
    {107, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCEXPORTCATALOG", &CProtocols::AsyncExportCatalog},
    {108, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCIMPORTCATALOG", &CProtocols::AsyncImportCatalog},
    {109, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCBACKUPCATALOG", &CProtocols::AsyncBackupCatalog},
    {110, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCRESTORECATALOG", &CProtocols::AsyncRestoreCatalog},
    {111, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCCONVERTDATABASE", &CProtocols::AsyncConvertDatabase},
    {112, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION",
     &CProtocols::AsyncImportCatalogFromConnection},
    {113, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS",
     &CProtocols::AsyncBackupGenerateBackupRecs},
    {114, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCCONVERTSHELFDISC", &CProtocols::AsyncConvertShelfDisc},
    {115, u"CAsyncDatabaseRequestManager::MESSAGE_ASYNCOPTIMIZEWORDTABLE", &CProtocols::AsyncOptimizeWordTable},
};

const RequestEntry* FindRequest(int message)
{
    for (const RequestEntry& entry : kRequests)
        if (entry.message == message)
            return &entry;
    return nullptr;
}

// Registers a poster the thread registry does not know, for one post.
class PosterRegistration
{
public:
    PosterRegistration() : registered(ThreadLib::RegisterCurrentThread() != FALSE) {}
    PosterRegistration(const PosterRegistration&) = delete;
    PosterRegistration& operator=(const PosterRegistration&) = delete;
    ~PosterRegistration()
    {
        if (registered)
            ThreadLib::UnregisterCurrentThread();
    }

private:
    bool registered;
};
} // namespace

CAsyncDatabaseRequestManager::CAsyncDatabaseRequestManager()
    : Service(CWideString(u"CAsynCAsyncDatabaseRequestManager"), SERVICE_MODE, WORKER_COUNT)
{
}

CAsyncDatabaseRequestManager::~CAsyncDatabaseRequestManager() { StopRequests(); }

const WCHAR* CAsyncDatabaseRequestManager::RequestName(int message)
{
    const RequestEntry* entry = FindRequest(message);
    return entry ? entry->name : u"CAsyncDatabaseRequestManager::UNKNOWN";
}

int CAsyncDatabaseRequestManager::StartRequests()
{
    {
        std::lock_guard hold(lock);
        if (started)
            return 0;
        // A restart counts its own workers: the last stop waited until every
        // earlier one had ended.
        workersStarted = 0;
        workersEnded = 0;
    }
    // Not under the lock: the workers starting take it.
    if (!Start(WORKER_TABLE_SIZE))
        return 0;
    std::lock_guard hold(lock);
    started = true;
    accepting = true;
    return 1;
}

void CAsyncDatabaseRequestManager::RefusePosts()
{
    std::lock_guard hold(lock);
    accepting = false;
}

void CAsyncDatabaseRequestManager::StopRequests()
{
    // Workers a pause suspended run again first: one may hold the lock, a
    // request of theirs must end, and one suspended before its loop must
    // start before the stop can end it.
    ResumeWorkers();
    {
        std::unique_lock hold(lock);
        accepting = false;
        idle.wait(hold, [this] { return posting == 0 && running == 0; });
        if (!started)
            return;
        started = false;
        // Every worker is in its loop before the stop: one ended before it
        // ran would never start, and one starting after would find the
        // object gone.
        idle.wait(hold, [this] { return workersStarted == WORKER_COUNT; });
    }
    Stop();
    // The workers leave their loops once the service stopped; the object
    // stays until the last of them is out.
    std::unique_lock hold(lock);
    idle.wait(hold, [this] { return workersEnded == workersStarted; });
}

void CAsyncDatabaseRequestManager::OnWorkerStart()
{
    {
        std::lock_guard hold(lock);
        ++workersStarted;
    }
    idle.notify_all();
}

void CAsyncDatabaseRequestManager::OnWorkerEnd()
{
    std::lock_guard hold(lock);
    ++workersEnded;
    idle.notify_all();
}

int CAsyncDatabaseRequestManager::Post(int message, CAssetDatabase* database, CDBAsyncCallback callback,
                                       void* userValue, const CDBAsyncArguments* arguments)
{
    if (!FindRequest(message))
        return kRefused;
    {
        std::lock_guard hold(lock);
        if (!accepting)
            return kRefused;
        ++posting;
    }
    int answer = kRefused;
    {
        PosterRegistration registration;
        answer = Service::SendRequest(this, kRequestWords, message, database, callback, userValue, arguments);
    }
    {
        // Notified under the lock: a stopper may destroy the object once it
        // sees the count fall.
        std::lock_guard hold(lock);
        --posting;
        idle.notify_all();
    }
    return answer == kTaken ? kTaken : kRefused;
}

int CAsyncDatabaseRequestManager::HandleRequest(DWORD senderId, int wordCount, const ServiceWord* payload)
{
    auto answer = [&](int result) {
        ThreadMessage reply(static_cast<DWORD_PTR>(result), 0);
        ThreadLib::ReplyFor(senderId, GetFrontDeskId(), &reply);
    };
    const int message = wordCount >= 1 ? static_cast<int>(payload[0]) : 0;
    ThreadLib::SetThreadName(::GetCurrentThreadId(), RequestName(message));
    const RequestEntry* entry = FindRequest(message);
    if (!entry || wordCount < kRequestWords)
    {
        answer(kRefused);
        return 1;
    }
    auto* database = reinterpret_cast<CAssetDatabase*>(payload[1]);
    auto callback = reinterpret_cast<CDBAsyncCallback>(payload[2]);
    auto* userValue = reinterpret_cast<void*>(payload[3]);
    const auto* arguments = reinterpret_cast<const CDBAsyncArguments*>(payload[4]);
    {
        std::lock_guard hold(lock);
        ++running;
        if (running > mostRunning)
            mostRunning = running;
    }
    // The poster's arguments may go as soon as it is released: the
    // operation works on the worker's own copy.
    std::unique_ptr<CDBAsyncArguments> copy = arguments ? arguments->Copy() : nullptr;
    std::unique_ptr<CAssetDatabase> handle(database);
    answer(kTaken);
    if (handle)
        (handle->GetOperationSet()->*entry->operation)(handle.get(), callback, userValue, copy.get());
    handle.reset(); // after the operation, never before
    copy.reset();
    {
        std::lock_guard hold(lock);
        --running;
        idle.notify_all();
    }
    return 1;
}

int CAsyncDatabaseRequestManager::GetRunningCount()
{
    std::lock_guard hold(lock);
    return running;
}

int CAsyncDatabaseRequestManager::GetMostRunning()
{
    std::lock_guard hold(lock);
    return mostRunning;
}
