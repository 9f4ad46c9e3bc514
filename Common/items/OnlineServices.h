// The online storage service's long-lived objects, held by the data manager:
// the sign-in manager, the storage requests and the transfers
// (COnlineServices), with the host name of the service and the version of
// its protocol; and the timing every transfer job carries.
//
// The data manager makes its COnlineServices right after its folder factory
// and starts it at once; the managers are stopped and freed, in the order
// sign-in, storage, transfers, when it goes.
//
// The host name comes from HKEY_CURRENT_USER "Software\Vor Systems\Lumio\120":
// with "UseLumioOnlineHostName" non-zero, "LumioOnlineHostName" (written with
// the default host when empty or missing); otherwise the default host,
// without touching the registry. A change takes effect at the next start.
//
// What the managers do here: the sign-in manager keeps the host name and
// whether it is registered; the storage manager's request service (a
// Service) runs where the thread registry runs (the programs start it);
// the transfer manager's engine drains its dispatching queue (capacity
// 1000) with two dispatcher threads. There is no socket library to start:
// Start always succeeds. The sign-in and transfer protocols themselves are
// not built (no network service is spoken to).
//
// Threads: made, started and destroyed on the data manager's thread; the
// dispatcher threads take the queued jobs; stopping closes the queue and
// joins both.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/DispatchQueue.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <thread>
#include <vector>

class COnlineServices;
class Service;

// The default host of the online storage service.
extern const WCHAR kDefaultOnlineHostName[];

// What every transfer job records of its time.
class COnlineTransferJob
{
public:
    virtual ~COnlineTransferJob() = default;
    // Runs the job on a dispatcher thread.
    virtual void Run() {}

    // The tick count as the start tick; returns it.
    DWORD StartTiming();
    // The tick count as the end tick; the milliseconds since the start
    // (unsigned 32-bit, so a wrap of the counter still gives the right
    // difference) and the seconds they make; returns the milliseconds.
    DWORD StopTiming();

    DWORD GetStartTick() const { return startTick; }
    DWORD GetEndTick() const { return endTick; }
    DWORD GetElapsedMilliseconds() const { return elapsedMilliseconds; }
    double GetElapsedSeconds() const { return elapsedSeconds; }
    // The clock the timing reads (GetTickCount unless a test sets another).
    void SetTickSource(DWORD (*source)()) { tickSource = source; }

private:
    DWORD (*tickSource)() = nullptr;
    DWORD startTick = 0;
    DWORD endTick = 0;
    DWORD elapsedMilliseconds = 0;
    double elapsedSeconds = 0.0;
};

// The engine of the transfers: a dispatching queue of jobs and the threads
// that run them.
class CTransferEngine
{
public:
    static constexpr int kQueueCapacity = 1000;
    static constexpr int kDispatcherCount = 2;

    CTransferEngine() = default;
    ~CTransferEngine() { Stop(); }
    CTransferEngine(const CTransferEngine&) = delete;
    CTransferEngine& operator=(const CTransferEngine&) = delete;

    // Opens the queue and starts the dispatcher threads; false when running.
    bool Start();
    // Closes the queue (the jobs still queued are not run) and joins the
    // dispatchers.
    void Stop();
    // Queues a job (not owned: its owner frees it after it ran); false when
    // the queue is full.
    bool Queue(COnlineTransferJob* job) { return queue.Push(job) != 0; }
    CDispatchingQueue& GetQueue() { return queue; }
    int GetDispatcherCount() const { return static_cast<int>(dispatchers.size()); }

private:
    void Dispatch();

    CDispatchingQueue queue;
    std::vector<std::thread> dispatchers;
};

// The sign-ins to the online service.
class COnlineLoginManager
{
public:
    explicit COnlineLoginManager(COnlineServices* services);
    // The start-up registration and the shut-down step that ends the
    // sign-ins before the manager goes.
    void Register() { registered = true; }
    void Shutdown() { registered = false; }
    bool IsRegistered() const { return registered; }
    COnlineServices* GetServices() const { return services; }
    const CWideString& GetHostName() const { return hostName; }
    const CWideString& GetProtocolVersion() const { return protocolVersion; }

private:
    COnlineServices* services;
    CWideString hostName;
    CWideString protocolVersion;
    bool registered = false;
};

// The storage requests, served by a request service of their own.
class COnlineStorageManager
{
public:
    explicit COnlineStorageManager(COnlineServices* services);
    ~COnlineStorageManager();
    COnlineStorageManager(const COnlineStorageManager&) = delete;
    COnlineStorageManager& operator=(const COnlineStorageManager&) = delete;

    // Starts the request service with that many table buckets (4999); it
    // runs only where the thread registry runs. The service's answer, 0
    // without the registry.
    int StartService(DWORD bucketCount);
    // The two stop steps: the request service, then its workers.
    void StopService();
    void StopWorkers();
    bool IsServiceRunning() const;
    COnlineServices* GetServices() const { return services; }

private:
    COnlineServices* services;
    std::unique_ptr<Service> service;
};

// The uploads and downloads.
class COnlineTransferManager
{
public:
    static constexpr int kDefaultUploads = 3;
    static constexpr int kDefaultDownloads = 3;
    static constexpr DWORD kDefaultTimeout = 20000; // ms

    explicit COnlineTransferManager(COnlineServices* services) : services(services) {}
    // Starts the transfer engine with the given limits; false when running.
    bool Start(int uploads = kDefaultUploads, int downloads = kDefaultDownloads, DWORD timeout = kDefaultTimeout);
    void Stop();
    bool IsStarted() const { return started; }
    COnlineServices* GetServices() const { return services; }
    int GetUploadLimit() const { return uploads; }
    int GetDownloadLimit() const { return downloads; }
    DWORD GetTimeout() const { return timeout; }
    CTransferEngine& GetEngine() { return engine; }

private:
    COnlineServices* services;
    CTransferEngine engine;
    bool started = false;
    int uploads = 0;
    int downloads = 0;
    DWORD timeout = 0;
};

class COnlineServices
{
public:
    static constexpr DWORD kStorageServiceBuckets = 4999;

    // Reads the host name (see above); no manager yet.
    COnlineServices();
    // Stops and frees the managers that exist: sign-in, storage, transfers.
    ~COnlineServices();
    COnlineServices(const COnlineServices&) = delete;
    COnlineServices& operator=(const COnlineServices&) = delete;

    // Makes and starts the three managers; 1 when started.
    int Start();

    CWideString GetHostName() const { return hostName; }
    const CWideString& GetProtocolVersion() const { return protocolVersion; }
    COnlineLoginManager* GetLoginManager() const { return loginManager.get(); }
    COnlineStorageManager* GetStorageManager() const { return storageManager.get(); }
    COnlineTransferManager* GetTransferManager() const { return transferManager.get(); }

private:
    std::unique_ptr<COnlineLoginManager> loginManager;
    std::unique_ptr<COnlineStorageManager> storageManager;
    std::unique_ptr<COnlineTransferManager> transferManager;
    CWideString hostName;
    CWideString protocolVersion;
};
