#include "Common/foundation/RegKeyMonitor.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/win32/tests/WaitTestSupport.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace reg_key_monitor_test {

using lumiotest::FreshRegistry;

namespace
{
constexpr DWORD kPatience = 10000; // only a lost change should ever reach it
const WCHAR kWatched[] = u"Software\\Vor Systems\\Lumio\\120\\XCH";

// What the callbacks saw; the user value points at it.
struct Calls
{
    std::atomic<int> count{0};
    HANDLE called = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE release = nullptr; // when set, the callback waits for it
    std::atomic<bool> finished{false};
    bool throwOnCall = false;
    ~Calls() { CloseHandle(called); }
};

void Record(DWORD_PTR user)
{
    auto* calls = reinterpret_cast<Calls*>(user);
    ++calls->count;
    SetEvent(calls->called);
    if (calls->release)
        WaitForSingleObject(calls->release, kPatience);
    calls->finished = true;
    if (calls->throwOnCall)
        throw std::runtime_error("callback failed");
}

LONG WriteValue(const std::u16string& path, const WCHAR* name, DWORD v)
{
    HKEY key = nullptr;
    LONG r = RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), &key);
    if (r == ERROR_SUCCESS)
    {
        r = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        RegCloseKey(key);
    }
    return r;
}

// A monitor that tells when its worker has looked for the key (and, where
// it found it, made its change request): only changes after that are seen.
class CLookingMonitor : public RegKeyMonitor
{
public:
    ~CLookingMonitor() override
    {
        Stop();
        CloseHandle(looked);
    }
    // True once the worker has looked again since the last call.
    bool LookedAgain() { return WaitForSingleObject(looked, kPatience) == WAIT_OBJECT_0; }
    std::atomic<bool> watched{false};

protected:
    void OnKeyLooked(bool found) override
    {
        watched = found;
        SetEvent(looked);
    }

private:
    HANDLE looked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

class ARegKeyMonitor : public FreshRegistry
{
protected:
    // Every change made so far has reached the change requests once a
    // request on another key, changed after them, has fired.
    void Settle()
    {
        HKEY other = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Elsewhere", &other), ERROR_SUCCESS);
        HANDLE sentinel = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_EQ(RegNotifyChangeKeyValue(other, FALSE, REG_NOTIFY_CHANGE_LAST_SET, sentinel, TRUE), ERROR_SUCCESS);
        DWORD v = ++ticks;
        ASSERT_EQ(RegSetValueExW(other, u"Tick", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
        EXPECT_EQ(WaitForSingleObject(sentinel, kPatience), WAIT_OBJECT_0);
        CloseHandle(sentinel);
        RegCloseKey(other);
    }
    // The worker makes its change request (and renews it after each call)
    // on its own thread: wait until it has, then write once and wait for the
    // call. True once the call came.
    bool WriteWhenWatched(CLookingMonitor& monitor, Calls& calls, const std::u16string& path)
    {
        if (!monitor.LookedAgain() || !monitor.watched)
            return false;
        EXPECT_EQ(WriteValue(path, u"[cmd-line(/v)]", ++ticks), ERROR_SUCCESS);
        return WaitForSingleObject(calls.called, kPatience) == WAIT_OBJECT_0;
    }
    DWORD ticks = 0;
};
} // namespace

TEST_F(ARegKeyMonitor, callsBackOnceForAValueWrittenUnderASubKey)
{
    // The sub-key exists beforehand: creating it would be a change of its own.
    ASSERT_EQ(WriteValue(std::u16string(kWatched) + u"\\Request", u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    CLookingMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    ASSERT_TRUE(WriteWhenWatched(monitor, calls, std::u16string(kWatched) + u"\\Request"));
    Settle();
    monitor.Stop();
    EXPECT_EQ(calls.count.load(), 1);
}

TEST_F(ARegKeyMonitor, callsBackAgainForAChangeAfterTheLastCallReturned)
{
    ASSERT_EQ(WriteValue(kWatched, u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    CLookingMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    for (int round = 1; round <= 3; ++round)
        ASSERT_TRUE(WriteWhenWatched(monitor, calls, kWatched)) << round;
    Settle();
    monitor.Stop();
    EXPECT_EQ(calls.count.load(), 3);
}

TEST_F(ARegKeyMonitor, watchingAMissingKeyNeverCallsBackEvenAfterItIsCreated)
{
    Calls calls;
    CLookingMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    // The key appears only after the worker's first look found nothing.
    ASSERT_TRUE(monitor.LookedAgain());
    EXPECT_FALSE(monitor.watched.load());
    ASSERT_EQ(WriteValue(kWatched, u"Late", 1), ERROR_SUCCESS);
    ASSERT_EQ(WriteValue(kWatched, u"Later", 2), ERROR_SUCCESS);
    Settle();
    monitor.Stop();
    EXPECT_EQ(calls.count.load(), 0);
}

TEST_F(ARegKeyMonitor, refusesToStartWithoutAUsablePath)
{
    Calls calls;
    RegKeyMonitor monitor;
    std::size_t handles = win32::OpenHandleCount();
    std::u16string tooLong(260, u'k');
    std::u16string longest(259, u'k');
    EXPECT_EQ(monitor.Start(HKEY_CURRENT_USER, nullptr, Record, 0), 0);
    EXPECT_EQ(monitor.Start(nullptr, kWatched, Record, 0), 0);
    EXPECT_EQ(monitor.Start(HKEY_CURRENT_USER, tooLong.c_str(), Record, 0), 0);
    EXPECT_EQ(win32::OpenHandleCount(), handles) << "nothing was started";
    EXPECT_EQ(monitor.Start(HKEY_CURRENT_USER, longest.c_str(), Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    EXPECT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, 0), 0) << "already running";
    monitor.Stop();
    monitor.Stop(); // a second stop does nothing
    EXPECT_EQ(win32::OpenHandleCount(), handles);
}

TEST_F(ARegKeyMonitor, stopWaitsForTheCallbackInProgress)
{
    ASSERT_EQ(WriteValue(kWatched, u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    calls.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CLookingMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    ASSERT_TRUE(WriteWhenWatched(monitor, calls, kWatched));
    std::atomic<bool> finishedWhenStopped{false}, stopReturned{false};
    std::atomic<DWORD> stopperId{0};
    std::thread stopper([&] {
        stopperId = GetCurrentThreadId();
        monitor.Stop();
        finishedWhenStopped = calls.finished.load();
        stopReturned = true;
    });
    // The callback goes on only once the stop waits for the worker; a stop
    // that does not wait returns meanwhile, with the callback unfinished.
    EXPECT_TRUE(lumiotest::PollUntil([&] { return stopReturned || lumiotest::AsleepInWait(stopperId); }));
    SetEvent(calls.release);
    stopper.join();
    EXPECT_TRUE(finishedWhenStopped.load());
    CloseHandle(calls.release);
}

TEST_F(ARegKeyMonitor, endsItsWorkerWhenTheCallbackThrows)
{
    ASSERT_EQ(WriteValue(kWatched, u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    calls.throwOnCall = true;
    CLookingMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    ASSERT_TRUE(WriteWhenWatched(monitor, calls, kWatched));
    int after = calls.count;
    ASSERT_EQ(WriteValue(kWatched, u"Ignored", 1), ERROR_SUCCESS);
    Settle();
    monitor.Stop(); // returns: the worker has ended
    EXPECT_EQ(calls.count.load(), after);
}

TEST_F(ARegKeyMonitor, destroyedWhileRunningStopsItsWorker)
{
    ASSERT_EQ(WriteValue(kWatched, u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    std::size_t handles = win32::OpenHandleCount();
    {
        RegKeyMonitor monitor;
        ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    }
    EXPECT_EQ(win32::OpenHandleCount(), handles) << "thread, events and key are all closed";
    ASSERT_EQ(WriteValue(kWatched, u"AfterDeath", 1), ERROR_SUCCESS);
    Settle();
    EXPECT_EQ(calls.count.load(), 0);
}

} // namespace reg_key_monitor_test
