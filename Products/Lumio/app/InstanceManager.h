// CInstanceManager: one copy of the main program per user.
//
// The first copy to start owns the mutex "Lumio120-Instance" and watches the
// request key HKCU "<product key>\XCH". A later start takes the write token
// (the semaphore "Lumio120-AllowWrite"), writes its command line there as
// one value, "<tick>" = "[cmd-line(<command line>)]", and ends. The first
// copy takes each value out (giving the token back), queues the requests
// that arrive while it is still starting and runs them in arrival order once
// its tray window exists; after that each request travels to the tray window
// as message 0x464 and runs there. Other programs of the maker may drop
// "[open...(...)]" and "[edit(...)]" requests into the same key.
//
// Threads: the key watcher runs OnRequestKeyChanged on its own thread;
// ExecuteRequest, ReleaseQueue and Shutdown run on the user-interface thread.
// One lock serialises the queue with the ready state, so that no request is
// queued after the queue was emptied. Requests run outside that lock.
#pragma once

#include "Common/foundation/RegKeyMonitor.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#define LUMIO_INSTANCE_MUTEX u"Lumio120-Instance"
#define LUMIO_ALLOW_WRITE_SEMAPHORE u"Lumio120-AllowWrite"

class CInstanceManager
{
public:
    // How long a later start waits for the write token (and, when the first
    // copy is still starting, for the token to exist).
    static constexpr DWORD kWriteWaitMs = 5000;
    // Request names hold at most this many characters.
    static constexpr std::size_t kMostNameChars = 29;

    CInstanceManager() = default;
    ~CInstanceManager();
    CInstanceManager(const CInstanceManager&) = delete;
    CInstanceManager& operator=(const CInstanceManager&) = delete;

    // Decides between first and later copy; a later copy hands its command
    // line over (or gives up after the wait).
    void Initialize(const std::u16string& productKey, const std::u16string& commandLine);
    BOOL IsFirstInstance() const { return firstInstance; }
    void SetBusy(BOOL busy) { this->busy = busy; }
    BOOL IsBusy() const { return busy; }
    // From now on requests go to `mainWindow` as message 0x464; the queued
    // ones run now, in order.
    void ReleaseQueue(HWND mainWindow);
    // The main window is gone: later requests are dropped.
    void ForgetMainWindow() { mainWindow = nullptr; }
    // 1 when a request was carried out; 0 when it was refused, malformed,
    // ignored or found nothing to do. User-interface thread.
    int ExecuteRequest(const std::u16string& request);
    // Stops the watcher and closes the shared objects. Requests still queued
    // (the program never got its main window) are dropped, not run.
    void Shutdown();

    // The request key's path (product key + "\XCH").
    const std::u16string& GetRequestKeyPath() const { return requestKeyPath; }
    // How many requests wait in the queue.
    std::size_t QueuedCount();

private:
    static void OnRequestKeyChanged(DWORD_PTR self);
    void TakeRequests();
    void HandOver(const std::u16string& commandLine);
    int RunOpenRequest(const std::u16string& name, const std::u16string& argument);

    HANDLE instanceMutex = nullptr;
    HANDLE writeToken = nullptr;
    HANDLE readyEvent = nullptr;
    BOOL firstInstance = FALSE;
    std::atomic<BOOL> busy{FALSE};
    std::u16string requestKeyPath;
    std::unique_ptr<RegKeyMonitor> watcherObject;
    bool watching = false;
    std::mutex queueLock;
    bool ready = false; // under queueLock, with the ready event
    std::deque<std::u16string> queue;
    std::atomic<HWND> mainWindow{nullptr};
};
