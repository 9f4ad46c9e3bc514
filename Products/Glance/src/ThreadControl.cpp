/*
 * Carries the state that a worker thread shares with the code that starts and stops it, for folder
 * listing and for read-ahead decoding. A stop clears keepGoing and may leave a command in action;
 * the thread reports its end through finished and ended. The read-ahead control also holds up to
 * two requests under its lock, which ReadAheadThread works through. Each thread gets a shared_ptr
 * on the heap, frees it at its end and so keeps its control alive while it runs.
 */
#include "Products/Glance/ThreadControl.h"

#include "Common/imaging/Image.h"
#include "Products/Glance/ImageCache.h"
#include "Products/Glance/PView.h"

// ---- the base ---------------------------------------------------------------------------------------

CThreadControlBase::~CThreadControlBase()
{
    delete action.exchange(nullptr);
    ended.Close();
}

// Takes ownership of newAction, which may be null. The exchange hands back the earlier action, so
// a replaced one is deleted just once.
void CThreadControlBase::Stop(DeferredCommand* newAction)
{
    keepGoing = 0;
    delete action.exchange(newAction);
}

void CThreadControlBase::Finish()
{
    // The fields are copied first because a waiter may destroy this object as soon as ended is
    // released. After that, self serves only as a value in the message.
    const HWND target = window;
    const UINT msg = message;
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    finished = 1;
    ended.Unlock();
    PostMessageW(target, msg, 0, self);
}

// Works like the base version but also sends the generation, so the receiver can tell one listing
// from another.
void CDiscoverThreadControl::Finish()
{
    const HWND target = window;
    const UINT msg = message;
    const WPARAM generationWord = generation;
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    finished = 1;
    ended.Unlock();
    PostMessageW(target, msg, generationWord, self);
}

// ---- the read-ahead control ----------------------------------------------------------------------------

CReadAheadRequest::CReadAheadRequest() = default;
CReadAheadRequest::~CReadAheadRequest() = default;

CRAThreadControl::CRAThreadControl(HWND viewWindow) : CThreadControlBase(viewWindow, GLM_READAHEADDONE)
{
    InitializeCriticalSection(&lock);
}

CRAThreadControl::~CRAThreadControl()
{
    // The requests go while the lock still exists; the lock is deleted last.
    current.reset();
    waiting.reset();
    DeleteCriticalSection(&lock);
}

bool CRAThreadControl::IsRunning() const
{
    EnterCriticalSection(&lock);
    const bool running = finished.load() == 0;
    LeaveCriticalSection(&lock);
    return running;
}

bool CRAThreadControl::IsStopRequested() const
{
    EnterCriticalSection(&lock);
    const bool stop = keepGoing.load() == 0;
    LeaveCriticalSection(&lock);
    return stop;
}

// Posts no message, unlike the base version. The critical section is left before ended is
// released, since a waiter may then destroy the control and its lock.
void CRAThreadControl::Finish()
{
    EnterCriticalSection(&lock);
    finished = 1;
    state = Ended;
    LeaveCriticalSection(&lock);
    ended.Unlock();
}

// Leaves keepGoing alone, unlike Reset, so a stop requested before the thread got going still
// holds.
void CRAThreadControl::BeginRun()
{
    EnterCriticalSection(&lock);
    finished = 0;
    state = Running;
    LeaveCriticalSection(&lock);
}

void CRAThreadControl::Reset()
{
    EnterCriticalSection(&lock);
    keepGoing = 1;
    finished = 0;
    state = Running;
    LeaveCriticalSection(&lock);
}

// Returns true only for the first request of a new control, which tells the caller to start the
// thread. Later ones replace whatever is waiting, and after the end a request is dropped.
bool CRAThreadControl::QueueRequest(std::unique_ptr<CReadAheadRequest> request)
{
    EnterCriticalSection(&lock);
    bool start = false;
    if (state == New && !current)
    {
        current = std::move(request);
        start = true;
    }
    else if (state != Ended)
        waiting = std::move(request); // the newest wins
    LeaveCriticalSection(&lock);
    return start;
}

std::unique_ptr<CReadAheadRequest> CRAThreadControl::TakeRequest()
{
    EnterCriticalSection(&lock);
    // The current request goes first. Moving it out leaves null, so the next call takes the
    // waiting one, and then null.
    std::unique_ptr<CReadAheadRequest> taken = current ? std::move(current) : std::move(waiting);
    LeaveCriticalSection(&lock);
    return taken;
}

bool CRAThreadControl::HasRequest()
{
    EnterCriticalSection(&lock);
    const bool has = current || waiting;
    LeaveCriticalSection(&lock);
    return has;
}

void CRAThreadControl::RequestStop(DeferredCommand* newAction, bool tearingDown)
{
    EnterCriticalSection(&lock);
    // An ended thread will not pick up an action any more, so the command, which this method owns,
    // is deleted here.
    if (state == Ended)
    {
        LeaveCriticalSection(&lock);
        delete newAction;
        return;
    }
    keepGoing = 0;
    delete action.exchange(newAction);
    teardown = tearingDown;
    LeaveCriticalSection(&lock);
}

bool CRAThreadControl::IsTeardown()
{
    EnterCriticalSection(&lock);
    const bool t = teardown;
    LeaveCriticalSection(&lock);
    return t;
}

int CRAThreadControl::GetState()
{
    EnterCriticalSection(&lock);
    const int s = state;
    LeaveCriticalSection(&lock);
    return s;
}

void CRAThreadControl::SetLinks(CRACBImageCachingManager* m, PView* v, int raw)
{
    EnterCriticalSection(&lock);
    manager = m;
    view = v;
    rawFlag = raw;
    LeaveCriticalSection(&lock);
}

void CRAThreadControl::CutLinks()
{
    EnterCriticalSection(&lock);
    manager = nullptr;
    view = nullptr;
    LeaveCriticalSection(&lock);
}

int CRAThreadControl::GetRawFlag()
{
    EnterCriticalSection(&lock);
    const int raw = rawFlag;
    LeaveCriticalSection(&lock);
    return raw;
}

// ---- the threads ----------------------------------------------------------------------------------------

unsigned DiscoverThread(void* userData)
{
    std::unique_ptr<std::shared_ptr<CDiscoverThreadControl>> holder(
        static_cast<std::shared_ptr<CDiscoverThreadControl>*>(userData));
    const std::shared_ptr<CDiscoverThreadControl> control = *holder;
    control->BeginRun();
    // Without a view the thread goes straight to Finish, so waiters are still released.
    if (control->view)
        control->view->ListFolder(control.get());
    control->Finish();
    return 0;
}

unsigned ReadAheadThread(void* userData)
{
    std::unique_ptr<std::shared_ptr<CRAThreadControl>> holder(static_cast<std::shared_ptr<CRAThreadControl>*>(userData));
    const std::shared_ptr<CRAThreadControl> control = *holder;
    control->BeginRun();
    // The empty function does no work; the call only tells whether the links are still there.
    if (!control->WithLinks([](CRACBImageCachingManager&, PView&) {}))
    {
        control->Finish();
        return 0;
    }
    while (!control->IsStopRequested())
    {
        CRACBImageCachingManager::DecodeOne(control);
        // A request queued during the decoding keeps the thread going for another round instead of
        // needing a new thread.
        if (control->IsStopRequested() || !control->HasRequest())
            break;
        control->Reset();
    }
    // From here on the thread touches neither manager nor view; the control
    // goes with its last reference.
    control->Finish();
    return 1;
}
