// The controls shared by the picture view's worker threads and its window
// thread: the discovery thread that lists the folder and the read-ahead
// thread that decodes the picture expected next.
//
// A control carries the stop request, the running state, the window and
// message that report completion, and (for discovery) the command the window
// thread wants done once the thread has finished. Threads are made through
// ThreadLib, suspended first, given a priority, then resumed. Flags are
// atomics.
//
// Both controls are shared (std::shared_ptr) between the window thread and
// the worker, so neither frees one the other still reads. A worker signals
// its end semaphore once it no longer touches the view or the manager; the
// view and the manager wait on it before they go. The read-ahead control's
// links to its manager and view are cut, under its lock, when the manager
// gives up waiting; the thread then reaches neither.
#pragma once

#include "Common/foundation/Semaphore.h"
#include "Common/imaging/ImageLoader.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Message.h"

#include <atomic>
#include <memory>
#include <string>

class PView;
class Image;
class CRACBImageCachingManager;

// The view's private messages.
#define GLM_READAHEADDONE 1123 // the read-ahead control's message (never posted)
#define GLM_DISCOVERYDONE 1125 // 0x465: wParam the view's generation, lParam the control

// What the frame wants done once a running discovery has stopped.
struct DeferredCommand
{
    enum Kind : int
    {
        CloseViewer = 4,   // post WM_DESTROY to the frame
        ReopenCommand = 5, // post frame command 32781
        OpenRequest = 6,   // post GLM_OPENREQUEST with wParam = value
        Nothing = 7,
        OpenPath = 8,      // post GLM_OPENPATH with lParam = path (the receiver frees it with delete[])
    };
    int kind = Nothing;
    WCHAR* path = nullptr; // new WCHAR[], owned until handed on
    int value = 0;
    DeferredCommand(int kind, WCHAR* path, int value) : kind(kind), path(path), value(value) {}
    ~DeferredCommand() { delete[] path; }
    DeferredCommand(const DeferredCommand&) = delete;
    DeferredCommand& operator=(const DeferredCommand&) = delete;
};

class CThreadControlBase
{
public:
    CThreadControlBase(HWND window, UINT message) : window(window), message(message) {}
    virtual ~CThreadControlBase();
    CThreadControlBase(const CThreadControlBase&) = delete;
    CThreadControlBase& operator=(const CThreadControlBase&) = delete;

    // Asks the thread to stop and keeps the action (owned from now on; a
    // previous one is deleted).
    virtual void Stop(DeferredCommand* action);
    virtual bool IsRunning() const { return finished.load() == 0; }
    virtual bool IsStopRequested() const { return keepGoing.load() == 0; }
    // Marks the thread ended, signals the end semaphore and posts the
    // completion message (wParam 0, lParam the control). Touches nothing of
    // the control after the semaphore.
    virtual void Finish();
    // Hands over the stored action (the caller owns it).
    virtual DeferredCommand* GetAction() { return action.exchange(nullptr); }
    virtual void BeginRun() { finished = 0; }
    virtual void Reset()
    {
        keepGoing = 1;
        finished = 0;
    }

    HWND GetWindow() const { return window; }
    // Waits until the worker no longer touches the view or the manager; false after `milliseconds`.
    bool WaitForEnd(DWORD milliseconds) { return ended.Lock(milliseconds); }

protected:
    std::atomic<int> keepGoing{1};
    std::atomic<int> finished{1};
    std::atomic<DeferredCommand*> action{nullptr};
    HWND window;
    UINT message;
    CSemaphore ended{0, 1};
};

// The discovery thread's control, made per listing.
class CDiscoverThreadControl : public CThreadControlBase
{
public:
    CDiscoverThreadControl(HWND viewWindow, WORD generation)
        : CThreadControlBase(viewWindow, GLM_DISCOVERYDONE), generation(generation)
    {
    }
    // As the base, with wParam the view's generation.
    void Finish() override;
    PView* view = nullptr;

private:
    WORD generation;
};

// One queued decode: a picture object of its own over the entry's file.
struct CReadAheadRequest
{
    int ownsPicture = 1;
    int index = -1;
    ImageLoadOptions options;
    std::unique_ptr<Image> picture;
    HWND window = nullptr;
    int rawFlag = 0;
    int stepState = 0; // 0 made, 1 started, 2 stepping, 3 ended
    int decoded = 0;
    std::u16string path; // the entry's path when it was queued
    CReadAheadRequest();
    ~CReadAheadRequest();
};

class CRAThreadControl : public CThreadControlBase
{
public:
    enum State
    {
        New = 0,
        Running = 1,
        Ended = 2,
    };
    explicit CRAThreadControl(HWND viewWindow);
    ~CRAThreadControl() override;

    bool IsRunning() const override;
    bool IsStopRequested() const override;
    void Finish() override; // ended, state 2, the end semaphore; no message
    void BeginRun() override;
    void Reset() override;

    // Queues a request: the current one of a new control (true: the caller
    // starts the thread), else the waiting one (replacing an older waiting
    // request); dropped by an ended control (false).
    bool QueueRequest(std::unique_ptr<CReadAheadRequest> request);
    // The current request, else the waiting one, else null.
    std::unique_ptr<CReadAheadRequest> TakeRequest();
    bool HasRequest();
    // Ignored once ended.
    void RequestStop(DeferredCommand* action, bool teardown);
    bool IsTeardown();
    int GetState();

    void SetLinks(CRACBImageCachingManager* manager, PView* view, int rawFlag);
    // The manager gave up waiting: the thread reaches neither any more.
    void CutLinks();
    int GetRawFlag();
    DWORD threadId = 0;

    // Runs `work` with the links under the control's lock (nothing when cut).
    template <class Work> bool WithLinks(Work work)
    {
        EnterCriticalSection(&lock);
        const bool linked = manager && view;
        if (linked)
            work(*manager, *view);
        LeaveCriticalSection(&lock);
        return linked;
    }

private:
    mutable CRITICAL_SECTION lock;
    CRACBImageCachingManager* manager = nullptr;
    PView* view = nullptr;
    int rawFlag = 0;
    std::unique_ptr<CReadAheadRequest> current;
    std::unique_ptr<CReadAheadRequest> waiting;
    bool teardown = false;
    int state = New;
};

// The thread routines; user data is a new std::shared_ptr to the control,
// which the routine takes over.
unsigned DiscoverThread(void* userData);
unsigned ReadAheadThread(void* userData);
