#include "Common/foundation/RegKeyMonitor.h"

#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/WideString.h"

#include <algorithm>

RegKeyMonitor::RegKeyMonitor() = default;

RegKeyMonitor::~RegKeyMonitor()
{
    // A worker left running would use this object after it is gone.
    Stop();
}

int RegKeyMonitor::Start(HKEY rootKey, LPCWSTR keyPath, Callback callback, DWORD_PTR userValue)
{
    if (!rootKey || !keyPath || thread_)
        return 0;
    std::size_t length = wcslen(keyPath);
    if (length > 259)
        return 0;
    std::copy(keyPath, keyPath + length + 1, keyPath_);
    rootKey_ = rootKey;
    callback_ = callback;
    userValue_ = userValue;
    stopFlag = 0;
    stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!stopEvent)
        return 0;
    thread_ = CreateThread(nullptr, 0, &RegKeyMonitor::WorkerThread, this, 0, nullptr);
    if (!thread_)
    {
        CloseHandle(stopEvent);
        stopEvent = nullptr;
        return 0;
    }
    return 1;
}

void RegKeyMonitor::Stop()
{
    if (!thread_)
        return;
    stopFlag = 1;
    SetEvent(stopEvent);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    CloseHandle(stopEvent);
    stopEvent = nullptr;
}

DWORD RegKeyMonitor::WorkerThread(LPVOID monitor)
{
    static_cast<RegKeyMonitor*>(monitor)->Work();
    return 0;
}

void RegKeyMonitor::Work()
{
    HANDLE change = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!change)
        return;
    HKEY key = nullptr;
    for (;;)
    {
        // Watch the key and everything below it; a missing key gives
        // nothing to watch in this pass.
        if (RegOpenKeyExW(rootKey_, keyPath_, 0, KEY_NOTIFY, &key) == ERROR_SUCCESS)
            RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, change, TRUE);
        else
            key = nullptr;
        OnKeyLooked(key != nullptr);
        HANDLE waits[2] = {change, stopEvent};
        DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0)
        {
            // Closed before the callback: the next request is made after it
            // returns.
            if (key)
                RegCloseKey(key);
            key = nullptr;
            if (callback_)
            {
                try
                {
                    callback_(userValue_);
                }
                catch (...)
                {
                    break;
                }
            }
            continue;
        }
        // A wait that fails would fail again at once: end rather than spin.
        if (stopFlag == 1 || woke == WAIT_FAILED)
            break;
        if (key)
            RegCloseKey(key);
        key = nullptr;
    }
    if (key)
        RegCloseKey(key);
    CloseHandle(change);
}
