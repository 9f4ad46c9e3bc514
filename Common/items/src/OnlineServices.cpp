#include "Common/items/OnlineServices.h"

#include "Common/foundation/Service.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"

#include <cstring>

const WCHAR kDefaultOnlineHostName[] = u"online.vorsystems.com";

namespace onlineservices
{
const WCHAR kSettingsKey[] = u"Software\\Vor Systems\\Lumio\\120";
const WCHAR kUseHostValue[] = u"UseLumioOnlineHostName";
const WCHAR kHostValue[] = u"LumioOnlineHostName";
const WCHAR kProtocolVersion[] = u"1.0.0";

// The storage requests' service: the front desk serves each request itself.
constexpr int kFrontDeskOnly = 0;

class StorageRequestService : public Service
{
public:
    StorageRequestService() : Service(CWideString(u"COnlineStorageManager"), kFrontDeskOnly, /*maxWorkers=*/0) {}
};

CWideString ReadHostName()
{
    CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
    if (key.GetDWORD(kUseHostValue, 0) == 0)
        return CWideString(kDefaultOnlineHostName);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> stored(key.GetStringValue(kHostValue, &size));
    std::u16string text;
    if (stored && size >= sizeof(WCHAR))
    {
        text.assign(reinterpret_cast<const WCHAR*>(stored.get()), size / sizeof(WCHAR));
        if (const size_t end = text.find(u'\0'); end != std::u16string::npos)
            text.resize(end);
    }
    if (text.empty())
    {
        key.SetString(kHostValue, kDefaultOnlineHostName);
        return CWideString(kDefaultOnlineHostName);
    }
    return CWideString(text.c_str());
}
} // namespace onlineservices

// ---- the jobs' timing ---------------------------------------------------------------------------

DWORD COnlineTransferJob::StartTiming()
{
    startTick = tickSource ? tickSource() : GetTickCount();
    return startTick;
}

DWORD COnlineTransferJob::StopTiming()
{
    endTick = tickSource ? tickSource() : GetTickCount();
    elapsedMilliseconds = endTick - startTick;
    elapsedSeconds = elapsedMilliseconds / 1000.0;
    return elapsedMilliseconds;
}

// ---- the transfer engine ------------------------------------------------------------------------

bool CTransferEngine::Start()
{
    if (!queue.Open(kQueueCapacity))
        return false;
    for (int i = 0; i < kDispatcherCount; ++i)
        dispatchers.emplace_back([this] { Dispatch(); });
    return true;
}

void CTransferEngine::Stop()
{
    // Closing wakes every waiting dispatcher, each of which then ends.
    queue.Close();
    for (std::thread& t : dispatchers)
        if (t.joinable())
            t.join();
    dispatchers.clear();
}

void CTransferEngine::Dispatch()
{
    while (void* item = queue.Pop())
        static_cast<COnlineTransferJob*>(item)->Run();
}

// ---- the managers -------------------------------------------------------------------------------

COnlineLoginManager::COnlineLoginManager(COnlineServices* services)
    : services(services), hostName(services->GetHostName()), protocolVersion(services->GetProtocolVersion())
{
}

COnlineStorageManager::COnlineStorageManager(COnlineServices* services) : services(services) {}

COnlineStorageManager::~COnlineStorageManager()
{
    StopService();
    StopWorkers();
}

int COnlineStorageManager::StartService(DWORD bucketCount)
{
    // The request service sends through the thread registry, which waits
    // for ever where nobody started it.
    if (!ThreadLib::IsInitialized())
        return 0;
    if (!service)
        service = std::make_unique<onlineservices::StorageRequestService>();
    return service->Start(bucketCount);
}

void COnlineStorageManager::StopService()
{
    if (service && service->IsRunning() && ThreadLib::IsInitialized())
        service->Stop();
}

void COnlineStorageManager::StopWorkers()
{
    if (service && ThreadLib::IsInitialized())
        service->TerminateWorkers();
}

bool COnlineStorageManager::IsServiceRunning() const { return service && service->IsRunning(); }

bool COnlineTransferManager::Start(int uploadLimit, int downloadLimit, DWORD timeoutMs)
{
    if (started || !engine.Start())
        return false;
    uploads = uploadLimit;
    downloads = downloadLimit;
    timeout = timeoutMs;
    started = true;
    return true;
}

void COnlineTransferManager::Stop()
{
    engine.Stop();
    started = false;
}

// ---- the holder ---------------------------------------------------------------------------------

COnlineServices::COnlineServices() : hostName(onlineservices::ReadHostName()), protocolVersion(onlineservices::kProtocolVersion) {}

COnlineServices::~COnlineServices()
{
    if (loginManager)
    {
        loginManager->Shutdown();
        loginManager.reset();
    }
    if (storageManager)
    {
        storageManager->StopService();
        storageManager->StopWorkers();
        storageManager.reset();
    }
    if (transferManager)
    {
        transferManager->Stop();
        transferManager.reset();
    }
}

int COnlineServices::Start()
{
    // No socket library needs starting on this platform.
    loginManager = std::make_unique<COnlineLoginManager>(this);
    loginManager->Register();
    storageManager = std::make_unique<COnlineStorageManager>(this);
    storageManager->StartService(kStorageServiceBuckets);
    transferManager = std::make_unique<COnlineTransferManager>(this);
    transferManager->Start();
    return 1;
}
