// RegKeyMonitor: a worker thread that calls a function each time something
// below a registry key changes (values set or deleted, keys added or deleted,
// at any depth, by this process or another one).
//
//     static void OnRequest(DWORD_PTR frame) { ... read and delete the waiting values ... }
//     RegKeyMonitor monitor;
//     monitor.Start(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\XCH", OnRequest, frameValue);
//     ...
//     monitor.Stop();
//
// The callback runs on the worker thread. Changes made while it runs raise no
// further call, so it reads everything waiting under the key each time. A key
// that is missing when the worker starts is never watched, even once it is
// created. An exception thrown by the callback ends the worker.
#pragma once

#include "Platform/win32/Registry.h"

#include <atomic>

class RegKeyMonitor
{
public:
    using Callback = void (*)(DWORD_PTR userValue);

    RegKeyMonitor();
    // Stops a worker that is still running.
    virtual ~RegKeyMonitor();
    RegKeyMonitor(const RegKeyMonitor&) = delete;
    RegKeyMonitor& operator=(const RegKeyMonitor&) = delete;

    // 1 when the worker was started; 0 without a root or path, for a path of
    // more than 259 characters, when the monitor is already running, or when
    // the stop event or the thread cannot be made.
    int Start(HKEY rootKey, LPCWSTR keyPath, Callback callback, DWORD_PTR userValue);
    // Asks the worker to end and waits for it (and for a callback in
    // progress). Does nothing when the monitor is not running.
    void Stop();

protected:
    // Called on the worker each time it has looked for the key: `watched`
    // when it found it and its change request is in place, so that a change
    // from now on raises a call. Does nothing here; tests wait on it. A
    // class that overrides it stops the monitor in its own destructor.
    virtual void OnKeyLooked(bool watched) { (void)watched; }

private:
    static DWORD WorkerThread(LPVOID monitor);
    void Work();

    HANDLE thread_ = nullptr;
    HANDLE stopEvent = nullptr;
    std::atomic<LONG> stopFlag{0};
    HKEY rootKey_ = nullptr;
    WCHAR keyPath_[260] = {};
    Callback callback_ = nullptr;
    DWORD_PTR userValue_ = 0;
};
