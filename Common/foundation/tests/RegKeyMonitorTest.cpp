#include "Common/foundation/RegKeyMonitor.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/tests/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

using lumio_test::FreshRegistry;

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
    // The worker makes (and renews) its request on its own thread, at a time
    // the test cannot see: write once, give the call ample time to come even
    // on a loaded machine (a second write before a slow call would count
    // twice), and write again only when it did not. True once a call came.
    bool WriteUntilCalled(Calls& calls, const std::u16string& path)
    {
        for (DWORD wait = 1500; wait <= 6000; wait *= 2)
        {
            EXPECT_EQ(WriteValue(path, u"[cmd-line(/v)]", ++ticks), ERROR_SUCCESS);
            if (WaitForSingleObject(calls.called, wait) == WAIT_OBJECT_0)
                return true;
        }
        return false;
    }
    DWORD ticks = 0;
};
} // namespace

TEST_F(ARegKeyMonitor, callsBackOnceForAValueWrittenUnderASubKey)
{
    // The sub-key exists beforehand: creating it would be a change of its own.
    ASSERT_EQ(WriteValue(std::u16string(kWatched) + u"\\Request", u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    RegKeyMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    ASSERT_TRUE(WriteUntilCalled(calls, std::u16string(kWatched) + u"\\Request"));
    Settle();
    monitor.Stop();
    EXPECT_EQ(calls.count.load(), 1);
}

TEST_F(ARegKeyMonitor, callsBackAgainForAChangeAfterTheLastCallReturned)
{
    ASSERT_EQ(WriteValue(kWatched, u"Ready", 1), ERROR_SUCCESS);
    Calls calls;
    RegKeyMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    for (int round = 1; round <= 3; ++round)
        ASSERT_TRUE(WriteUntilCalled(calls, kWatched)) << round;
    Settle();
    monitor.Stop();
    EXPECT_EQ(calls.count.load(), 3);
}

TEST_F(ARegKeyMonitor, watchingAMissingKeyNeverCallsBackEvenAfterItIsCreated)
{
    Calls calls;
    RegKeyMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    // The worker's first look for the key happens on its own thread and
    // cannot be seen from here: give it ample time before the key appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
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
    RegKeyMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    ASSERT_TRUE(WriteUntilCalled(calls, kWatched));
    std::atomic<bool> finishedWhenStopped{false};
    std::thread stopper([&] {
        monitor.Stop();
        finishedWhenStopped = calls.finished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // let the stopper reach its wait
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
    RegKeyMonitor monitor;
    ASSERT_EQ(monitor.Start(HKEY_CURRENT_USER, kWatched, Record, reinterpret_cast<DWORD_PTR>(&calls)), 1);
    ASSERT_TRUE(WriteUntilCalled(calls, kWatched));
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
