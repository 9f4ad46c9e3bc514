// The online service's objects (the host-name switch, the managers started
// and stopped with the data manager, the transfer engine's dispatchers), the
// transfer jobs' timing, and the asset's parent entry and local file.
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/OnlineServices.h"
#include "ArchiveFolderFixture.h"

#include "Platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace OnlineServicesTest_test
{
using namespace archivefoldertest;

const WCHAR kKey[] = u"Software\\Vor Systems\\Lumio\\120";

// A registry of the test's own.
class OwnRegistry
{
public:
    OwnRegistry()
    {
        if (const char* old = std::getenv("LUMIO_REGISTRY_DIR"))
            previous = old;
        ::setenv("LUMIO_REGISTRY_DIR", folder.path.c_str(), 1);
    }
    ~OwnRegistry()
    {
        previous ? ::setenv("LUMIO_REGISTRY_DIR", previous->c_str(), 1) : ::unsetenv("LUMIO_REGISTRY_DIR");
    }
    OwnRegistry(const OwnRegistry&) = delete;
    OwnRegistry& operator=(const OwnRegistry&) = delete;

private:
    ScratchFolder folder;
    std::optional<std::string> previous;
};

// The value as stored, or "(none)".
std::string StoredHost()
{
    CSettingsKey key(HKEY_CURRENT_USER, kKey);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes(key.GetStringValue(u"LumioOnlineHostName", &size));
    if (!bytes)
        return "(none)";
    std::u16string text(reinterpret_cast<const char16_t*>(bytes.get()), size / 2);
    if (size_t end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return win32::Utf16ToUtf8(text);
}

TEST(OnlineServices, takeTheHostNameFromTheRegistryOnlyWhenTheSwitchIsOn)
{
    struct Case
    {
        const char* name;
        int useSwitch; // -1: missing
        const char16_t* stored; // null: missing
        std::string host;
        std::string storedAfter;
    };
    const std::string standard = win32::Utf16ToUtf8(kDefaultOnlineHostName);
    const Case cases[] = {
        {"no values", -1, nullptr, standard, "(none)"},
        {"switch off, a value ignored", 0, u"other.example", standard, "other.example"},
        {"switch on, a value used", 1, u"other.example", "other.example", "other.example"},
        {"switch on, an empty value: the default written", 1, u"", standard, standard},
        {"switch on, no value: the default written", 1, nullptr, standard, standard},
        {"any non-zero switch", 7, u"seven.example", "seven.example", "seven.example"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OwnRegistry registry;
        {
            CSettingsKey key(HKEY_CURRENT_USER, kKey);
            if (c.useSwitch >= 0)
                key.SetDWORD(u"UseLumioOnlineHostName", static_cast<DWORD>(c.useSwitch));
            if (c.stored)
                key.SetString(u"LumioOnlineHostName", c.stored);
        }
        COnlineServices services;
        EXPECT_EQ(win32::Utf16ToUtf8(services.GetHostName().GetText()), c.host);
        EXPECT_EQ(N(services.GetProtocolVersion()), "1.0.0");
        EXPECT_EQ(StoredHost(), c.storedAfter);
    }
}

// A job that records the dispatcher thread it ran on and wakes the test.
struct RecordingJob : COnlineTransferJob
{
    void Run() override
    {
        std::lock_guard<std::mutex> g(lock);
        ranOn = std::this_thread::get_id();
        ran = true;
        done.notify_all();
    }
    bool WaitRun()
    {
        std::unique_lock<std::mutex> g(lock);
        return done.wait_for(g, std::chrono::seconds(10), [&] { return ran; });
    }
    std::mutex lock;
    std::condition_variable done;
    bool ran = false;
    std::thread::id ranOn;
};

TEST(OnlineServices, startTheirThreeManagersAndStopThemWhenTheyGo)
{
    OwnRegistry registry;
    auto services = std::make_unique<COnlineServices>();
    EXPECT_EQ(services->GetLoginManager(), nullptr) << "nothing before Start";
    ASSERT_EQ(services->Start(), 1);
    COnlineLoginManager* login = services->GetLoginManager();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->IsRegistered());
    EXPECT_EQ(N(login->GetHostName()), win32::Utf16ToUtf8(kDefaultOnlineHostName));
    EXPECT_EQ(login->GetServices(), services.get());
    ASSERT_NE(services->GetStorageManager(), nullptr);
    COnlineTransferManager* transfers = services->GetTransferManager();
    ASSERT_NE(transfers, nullptr);
    EXPECT_TRUE(transfers->IsStarted());
    EXPECT_EQ(transfers->GetUploadLimit(), 3);
    EXPECT_EQ(transfers->GetDownloadLimit(), 3);
    EXPECT_EQ(transfers->GetTimeout(), 20000u);
    CTransferEngine& engine = transfers->GetEngine();
    EXPECT_TRUE(engine.GetQueue().IsOpen());
    EXPECT_EQ(engine.GetDispatcherCount(), 2);
    EXPECT_FALSE(transfers->Start()) << "started once";

    // A queued job runs on a dispatcher, not on the test's thread.
    RecordingJob job;
    ASSERT_TRUE(engine.Queue(&job));
    ASSERT_TRUE(job.WaitRun());
    EXPECT_NE(job.ranOn, std::this_thread::get_id());

    // Stopped: the queue closed and the dispatchers joined; what is queued
    // now waits, up to the queue's 1000 jobs.
    transfers->Stop();
    EXPECT_FALSE(engine.GetQueue().IsOpen());
    EXPECT_EQ(engine.GetDispatcherCount(), 0);
    RecordingJob waiting;
    for (int i = 0; i < CTransferEngine::kQueueCapacity; ++i)
        ASSERT_TRUE(engine.Queue(&waiting)) << i;
    EXPECT_FALSE(engine.Queue(&waiting)) << "the 1001st";
    EXPECT_FALSE(waiting.ran);
    services.reset(); // stops what is left, without a hang
}

// The storage requests' service runs through the thread registry, which a
// program starts once for good: in a child process of its own.
TEST(OnlineServices, startTheStorageRequestServiceWhereTheThreadRegistryRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OwnRegistry registry;
    {
        COnlineServices withoutRegistry;
        ASSERT_EQ(withoutRegistry.Start(), 1);
        EXPECT_FALSE(withoutRegistry.GetStorageManager()->IsServiceRunning()) << "no registry, no service";
    }
    EXPECT_EXIT(
        {
            if (!ThreadLib::Init(0))
                std::_Exit(2);
            auto services = std::make_unique<COnlineServices>();
            services->Start();
            COnlineStorageManager* storage = services->GetStorageManager();
            if (!storage->IsServiceRunning())
                std::_Exit(3);
            storage->StopService();
            if (storage->IsServiceRunning())
                std::_Exit(4);
            services.reset();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OnlineServices, thatNeverStartedStopNothing)
{
    OwnRegistry registry;
    COnlineServices services; // destroyed unstarted: no manager to stop
    EXPECT_EQ(services.GetStorageManager(), nullptr);
    EXPECT_EQ(services.GetTransferManager(), nullptr);
}

TEST(ADataManager, makesAndStartsItsOnlineServicesWithItsFolderFactory)
{
    OwnRegistry registry;
    CDataManager manager{u"", 0};
    EXPECT_EQ(manager.GetOnlineServices(), nullptr);
    ASSERT_TRUE(manager.Initialize());
    ASSERT_NE(manager.GetFolderFactory(), nullptr);
    COnlineServices* services = manager.GetOnlineServices();
    ASSERT_NE(services, nullptr);
    ASSERT_NE(services->GetTransferManager(), nullptr);
    EXPECT_TRUE(services->GetTransferManager()->IsStarted());
    ASSERT_TRUE(manager.Initialize());
    EXPECT_EQ(manager.GetOnlineServices(), services) << "made once";
}

// The tick counts a test hands the timing.
DWORD g_ticks[2];
int g_next = 0;
DWORD TestTicks() { return g_ticks[g_next++ % 2]; }

TEST(ATransferJob, timesItselfInMillisecondsAndSecondsAcrossAWrapOfTheTickCounter)
{
    struct Case
    {
        DWORD start, end, milliseconds;
    };
    const Case cases[] = {
        {1000, 3500, 2500},
        {0xFFFFFF00u, 0x100u, 0x200u}, // the counter wrapped
        {42, 42, 0},
    };
    for (const Case& c : cases)
    {
        COnlineTransferJob job;
        job.SetTickSource(&TestTicks);
        g_ticks[0] = c.start;
        g_ticks[1] = c.end;
        g_next = 0;
        EXPECT_EQ(job.StartTiming(), c.start);
        EXPECT_EQ(job.StopTiming(), c.milliseconds);
        EXPECT_EQ(job.GetStartTick(), c.start);
        EXPECT_EQ(job.GetEndTick(), c.end);
        EXPECT_EQ(job.GetElapsedMilliseconds(), c.milliseconds);
        EXPECT_DOUBLE_EQ(job.GetElapsedSeconds(), c.milliseconds / 1000.0);
    }
    // The system's clock by default: the start is the tick count then.
    COnlineTransferJob job;
    const DWORD before = GetTickCount();
    const DWORD start = job.StartTiming();
    EXPECT_LE(start - before, 60000u);
}

// ---- the asset's parent entry and local file ---------------------------------------------

using AnAssetsLocalFile = AnArchiveFolder;

TEST_F(AnAssetsLocalFile, isItsOwnPathWithoutAParentAndThePathTheParentsFolderGives)
{
    // Without a parent entry: the own path, even an empty one, and 1.
    CDataManager plain{u"", 0};
    for (const char16_t* path : {u"/nowhere/x.jpg", u""})
    {
        CAsset asset(path, &plain);
        CWideString out(u"before");
        EXPECT_EQ(asset.GetLocalFile(out, 0, 0, nullptr), 1);
        EXPECT_EQ(N(out), win32::Utf16ToUtf8(path));
    }

    // A file of a plain folder: its own path, through the folder.
    const std::string picture = src + "/top.png";
    DirEntryRefCountPtr onDisk = Entry(picture);
    ASSERT_FALSE(onDisk.IsNull());
    CWideString out;
    EXPECT_EQ(onDisk->GetAsset()->GetLocalFile(out, 0, 0, nullptr), 1);
    EXPECT_EQ(N(out), picture);

    // A member of an archive: extracted by the archive's folder; its bytes
    // are the member's.
    const std::string zip = Zip("set.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"}));
    DirEntryRefCountPtr member = Entry(zip + "/top.png");
    ASSERT_FALSE(member.IsNull());
    CWideString local;
    ASSERT_EQ(member->GetAsset()->GetLocalFile(local, 0, 0, nullptr), 1);
    EXPECT_NE(N(local), zip + "/top.png");
    EXPECT_EQ(Bytes(N(local)), Bytes(picture));
    CWideString throughEntry;
    ASSERT_TRUE(member->GetLocalPath(throughEntry, 0));
    EXPECT_EQ(N(throughEntry), N(local));

    // A member the archive lacks: 0, and the output left as it was.
    DirEntryRefCountPtr missing = Entry(zip + "/gone.png");
    ASSERT_FALSE(missing.IsNull());
    CWideString untouched(u"as it was");
    EXPECT_EQ(missing->GetAsset()->GetLocalFile(untouched, 0, 0, nullptr), 0);
    EXPECT_EQ(N(untouched), "as it was");
}

TEST_F(AnAssetsLocalFile, takesItsParentEntryWithoutChangingCountsWhenItIsTheSame)
{
    DirEntryRefCountPtr folder = Entry(src);
    DirEntryRefCountPtr other = Entry(src + "/a");
    DirEntryRefCountPtr file = Entry(src + "/top.png");
    ASSERT_FALSE(folder.IsNull() || other.IsNull() || file.IsNull());
    CAsset* asset = file->GetAsset();
    asset->SetParentEntry(folder);
    const LONG folderCount = folder.GetRefCount();
    const LONG otherCount = other.GetRefCount();
    asset->SetParentEntry(folder);
    EXPECT_EQ(folder.GetRefCount(), folderCount) << "the same handle again";
    EXPECT_EQ(asset->GetParent(), folder);
    asset->SetParentEntry(other);
    EXPECT_EQ(folder.GetRefCount(), folderCount - 1);
    EXPECT_EQ(other.GetRefCount(), otherCount + 1);
    EXPECT_EQ(asset->GetParent(), other);
    // The entry hands its parent to its asset.
    file->SetParent(folder);
    EXPECT_EQ(asset->GetParent(), folder);
    EXPECT_EQ(other.GetRefCount(), otherCount);
}
} // namespace OnlineServicesTest_test
