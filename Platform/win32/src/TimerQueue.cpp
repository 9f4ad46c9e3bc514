/*
 * Implements the Win32 timer queues and multimedia timers on standard threads. Each queue has a
 * thread that sleeps until its earliest timer is due and runs the callback through Fire; while the
 * test clock is on, that thread stands back and AdvanceTestTime fires timers on its caller's
 * thread. Handles are object addresses, so a queue is looked up in the global list and a timer in
 * its queue before use. Callbacks run without the queue's lock. The timeSetEvent calls map ids to
 * timers of one shared queue.
 */
#include "Platform/win32/TimerQueue.h"

#include "Platform/win32/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

std::atomic<bool> g_testTime{false};
std::atomic<std::uint64_t> g_testNow{0};

std::uint64_t RealNowMs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Due times are reckoned on this clock, in milliseconds.
std::uint64_t NowMs() { return g_testTime ? g_testNow.load() : RealNowMs(); }

// The queue's lock guards these fields. Fire reads callback and parameter without it, which works
// because they do not change after Add.
struct Timer
{
    WAITORTIMERCALLBACK callback = nullptr;
    PVOID parameter = nullptr;
    std::uint64_t due = 0;
    DWORD period = 0;
    // False once a one-shot has fired. The timer stays in the queue, and Change can arm it again.
    bool armed = true;
    // Marks a timer whose callback may still be running; Fire removes it when the call ends.
    bool deleted = false;
    int running = 0;
    // Lets Delete notice that it is called from the timer's own callback.
    std::thread::id runner;
};

class Queue
{
public:
    Queue() : m_thread([this] { Loop(); }) {}
    ~Queue()
    {
        {
            // Setting the flag under the lock keeps the loop from missing it between its test and
            // its wait.
            std::lock_guard lock(m_lock);
            m_ending = true;
        }
        m_changed.notify_all();
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

    Timer* Add(WAITORTIMERCALLBACK callback, PVOID parameter, DWORD due, DWORD period)
    {
        std::lock_guard lock(m_lock);
        auto timer = std::make_unique<Timer>();
        timer->callback = callback;
        timer->parameter = parameter;
        timer->due = NowMs() + due;
        timer->period = period;
        Timer* made = timer.get();
        m_timers.push_back(std::move(timer));
        // The loop may be asleep until a later timer, so it has to look again.
        m_changed.notify_all();
        return made;
    }

    bool Change(Timer* timer, DWORD due, DWORD period)
    {
        std::lock_guard lock(m_lock);
        if (!Has(timer) || timer->deleted)
            return false;
        timer->due = NowMs() + due;
        timer->period = period;
        timer->armed = true;
        m_changed.notify_all();
        return true;
    }

    bool Delete(Timer* timer, bool wait)
    {
        std::unique_lock lock(m_lock);
        if (!Has(timer))
            return false;
        // From here on Earliest, Loop and Fire pass the timer over.
        timer->deleted = true;
        timer->armed = false;
        // A callback ending meanwhile removes the deleted timer itself: it is
        // looked for again before it is read.
        if (wait)
            m_done.wait(lock, [&] {
                // The last case is a callback deleting its own timer: waiting for itself would
                // never end.
                return !Has(timer) || timer->running == 0 || timer->runner == std::this_thread::get_id();
            });
        // While a call is still running the timer has to stay, because Fire reads it afterwards
        // and then removes it.
        if (Has(timer) && timer->running == 0)
            Remove(timer);
        return true;
    }

    void DeleteAll(bool wait)
    {
        std::vector<Timer*> all;
        {
            // Delete takes the same lock, which is not recursive, so the timers are gathered first
            // and deleted after it is released.
            std::lock_guard lock(m_lock);
            for (auto& t : m_timers)
                all.push_back(t.get());
        }
        for (Timer* t : all)
            Delete(t, wait);
    }

    // The earliest armed timer due at or before `limit` (test clock), or null.
    Timer* Earliest(std::uint64_t limit, std::uint64_t& due)
    {
        std::lock_guard lock(m_lock);
        Timer* best = nullptr;
        // The strict comparison lets the timer added first win when two are due together.
        for (auto& t : m_timers)
            if (t->armed && !t->deleted && t->due <= limit && (!best || t->due < best->due))
                best = t.get();
        if (best)
            due = best->due;
        return best;
    }

    // Runs a due timer's callback on the calling thread.
    void Fire(Timer* timer)
    {
        {
            std::lock_guard lock(m_lock);
            // The timer was chosen under a lock that has been released since, so it may be gone or
            // disarmed by now. Has compares the address without reading through it.
            if (!Has(timer) || !timer->armed || timer->deleted)
                return;
            ++timer->running;
            timer->runner = std::this_thread::get_id();
            // The next due time is counted from the last one, not from now, so delays do not add
            // up: due at 100 with period 50 gives 150 even if this call starts at 120. A one-shot
            // is disarmed before its call, so that the callback can arm it again.
            if (timer->period)
                timer->due += timer->period;
            else
                timer->armed = false;
        }
        // With the lock free, the callback can add, change or delete timers. The running count
        // keeps this timer in the list meanwhile.
        timer->callback(timer->parameter, TRUE);
        std::lock_guard lock(m_lock);
        if (--timer->running == 0)
        {
            timer->runner = std::thread::id();
            if (timer->deleted)
                Remove(timer);
        }
        m_done.notify_all();
    }

    std::mutex& Lock() { return m_lock; }

private:
    bool Has(Timer* timer) const
    {
        return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& t) { return t.get() == timer; });
    }
    void Remove(Timer* timer)
    {
        m_timers.remove_if([&](const auto& t) { return t.get() == timer; });
    }

    void Loop()
    {
        std::unique_lock lock(m_lock);
        while (!m_ending)
        {
            // SetTestTime does not signal the queues, so the loop looks every 50 ms whether the
            // real clock is back.
            if (g_testTime)
            {
                // The test clock fires timers from AdvanceTestTime.
                m_changed.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            // The choice is made anew after each wake-up, so a spurious or early one does no harm.
            Timer* next = nullptr;
            for (auto& t : m_timers)
                if (t->armed && !t->deleted && (!next || t->due < next->due))
                    next = t.get();
            const std::uint64_t now = RealNowMs();
            if (!next)
            {
                m_changed.wait(lock);
                continue;
            }
            if (next->due > now)
            {
                m_changed.wait_for(lock, std::chrono::milliseconds(next->due - now));
                continue;
            }
            lock.unlock();
            Fire(next);
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::condition_variable m_done;
    std::list<std::unique_ptr<Timer>> m_timers;
    bool m_ending = false;
    // Declared last because the thread starts during construction and uses the members above at
    // once.
    std::thread m_thread;
};

// Guards the list of queues. AdvanceTestTime takes a queue's own lock while holding this one, so
// it must not be taken with a queue's lock held.
std::mutex g_queuesLock;
std::vector<Queue*>& Queues()
{
    static std::vector<Queue*> queues;
    return queues;
}

Queue* QueueOf(HANDLE handle)
{
    // Only addresses are compared, so a null handle or one no longer listed gives null without
    // being read.
    std::lock_guard lock(g_queuesLock);
    auto& queues = Queues();
    auto* queue = static_cast<Queue*>(handle);
    return std::find(queues.begin(), queues.end(), queue) != queues.end() ? queue : nullptr;
}

} // namespace

HANDLE CreateTimerQueue()
{
    auto* queue = new Queue();
    std::lock_guard lock(g_queuesLock);
    Queues().push_back(queue);
    return queue;
}

BOOL CreateTimerQueueTimer(LPHANDLE timer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD dueTime,
                           DWORD period, ULONG)
{
    Queue* q = QueueOf(queue);
    if (!timer || !q || !callback)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *timer = q->Add(callback, parameter, dueTime, period);
    return TRUE;
}

BOOL ChangeTimerQueueTimer(HANDLE queue, HANDLE timer, ULONG dueTime, ULONG period)
{
    Queue* q = QueueOf(queue);
    if (!q || !q->Change(static_cast<Timer*>(timer), dueTime, period))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteTimerQueueTimer(HANDLE queue, HANDLE timer, HANDLE completion)
{
    Queue* q = QueueOf(queue);
    // INVALID_HANDLE_VALUE asks to wait for a running callback.
    if (!q || !q->Delete(static_cast<Timer*>(timer), completion == INVALID_HANDLE_VALUE))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteTimerQueueEx(HANDLE queue, HANDLE completion)
{
    Queue* q = QueueOf(queue);
    if (!q)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->DeleteAll(completion == INVALID_HANDLE_VALUE);
    {
        std::lock_guard lock(g_queuesLock);
        auto& queues = Queues();
        // The queue leaves the list before it is freed, so that QueueOf and AdvanceTestTime no
        // longer find it.
        queues.erase(std::remove(queues.begin(), queues.end(), q), queues.end());
    }
    delete q;
    return TRUE;
}

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size)
{
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

// Any period but 0 is accepted, and nothing is stored.
MMRESULT timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

// Follows the test clock while it runs, and wraps to 0 after about 49.7 days.
DWORD timeGetTime() { return static_cast<DWORD>(NowMs()); }

namespace
{
// The multimedia timers: one queue for the process, a record per id.
struct EventRecord
{
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    bool periodic = false;
    HANDLE timer = nullptr;
};
std::mutex g_eventsLock;
std::map<UINT, EventRecord>& Events()
{
    static std::map<UINT, EventRecord> events;
    return events;
}
UINT g_nextEvent = 1;

HANDLE EventQueue()
{
    static HANDLE queue = CreateTimerQueue();
    return queue;
}

// The parameter carries the id rather than a pointer, so an event killed before its call is simply
// not found. The record is copied so that the callback runs without the lock and can set or kill
// events itself.
void FireEvent(PVOID parameter, BOOLEAN)
{
    const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(parameter));
    EventRecord record;
    {
        std::lock_guard lock(g_eventsLock);
        auto it = Events().find(id);
        if (it == Events().end())
            return; // killed meanwhile
        record = it->second;
        if (!record.periodic)
            Events().erase(it); // a one-shot id ends with its call
    }
    record.callback(id, 0, record.user, 0, 0);
}
} // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    // A delay of 0 would also give a periodic event the period 0, which the queue takes as a
    // one-shot.
    if (!callback || delay == 0)
        return 0;
    const HANDLE queue = EventQueue();
    // Held until the record has its timer handle. FireEvent needs the same lock, so even a very
    // short delay cannot show it a half-filled record.
    std::lock_guard lock(g_eventsLock);
    const UINT id = g_nextEvent++;
    // 0 reports failure to the caller, so it is skipped when the counter wraps.
    if (g_nextEvent == 0)
        g_nextEvent = 1;
    EventRecord& record = Events()[id];
    record.callback = callback;
    record.user = user;
    record.periodic = (flags & TIME_PERIODIC) != 0;
    if (!CreateTimerQueueTimer(&record.timer, queue, FireEvent, reinterpret_cast<PVOID>(static_cast<std::uintptr_t>(id)),
                               delay, record.periodic ? delay : 0, WT_EXECUTEDEFAULT))
    {
        Events().erase(id);
        return 0;
    }
    return id;
}

MMRESULT timeKillEvent(UINT timerId)
{
    HANDLE timer = nullptr;
    {
        std::lock_guard lock(g_eventsLock);
        auto it = Events().find(timerId);
        if (it == Events().end())
            return MMSYSERR_INVALPARAM;
        timer = it->second.timer;
        Events().erase(it);
    }
    // This does not wait, so a call that has already copied its record may still be running on
    // return.
    DeleteTimerQueueTimer(EventQueue(), timer, nullptr);
    return TIMERR_NOERROR;
}

namespace win32
{

void SetTestTime(bool on, std::uint64_t nowMs)
{
    // The time is stored before the flag, so that a reader who sees the test clock on also gets
    // its new time.
    g_testNow = nowMs;
    g_testTime = on;
}

bool TestTimeOn() { return g_testTime; }
std::uint64_t TestTimeNow() { return g_testNow; }

// Steps the clock from one due time to the next, so each callback reads the time it was due. From
// 0 to 250, a timer with delay and period 100 fires at 100 and 200, and the clock ends at 250.
// Each round searches again, because a callback may have added or changed timers.
void AdvanceTestTime(std::uint64_t targetMs)
{
    if (!g_testTime)
        return;
    for (;;)
    {
        Queue* queue = nullptr;
        Timer* timer = nullptr;
        std::uint64_t due = 0;
        {
            std::lock_guard lock(g_queuesLock);
            for (Queue* q : Queues())
            {
                std::uint64_t at = 0;
                if (Timer* t = q->Earliest(targetMs, at); t && (!timer || at < due))
                {
                    timer = t;
                    queue = q;
                    due = at;
                }
            }
        }
        if (!timer)
            break;
        // An overdue timer must not turn the clock back.
        g_testNow = std::max(g_testNow.load(), due);
        queue->Fire(timer);
    }
    g_testNow = std::max(g_testNow.load(), targetMs);
}

} // namespace win32
